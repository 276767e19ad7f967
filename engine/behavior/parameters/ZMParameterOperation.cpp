#include "engine/behavior/parameters/ZMParameterOperation.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"

#include <cstring>

namespace {

const char *const kInput1Name = "Pin 0";
const char *const kInput2Name = "Pin 1";
const char *const kOutputName = "Pout 0";

// Unnamed parameters, and those named like the default, share the default text.
void NameAfterDefault(ZMObject *iParameter, const char *iName) {
    const char *name = iParameter->GetName();
    if (!name || strcmp(name, iName) == 0)
        iParameter->SetName(iName, TRUE);
}

} // namespace

ZM_DEFINE_CLASS(ZMParameterOperation, ZMCID_PARAMETEROPERATION, "Parameter Operation");

ZMParameterOperation::ZMParameterOperation(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

void ZMParameterOperation::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

void ZMParameterOperation::Setup(ZMGUID iOperation, ZMGUID iResultType, ZMGUID iInput1Type, ZMGUID iInput2Type) {
    m_OperationGuid = iOperation;
    m_Function = nullptr;
    m_Swapped = FALSE;
    BOOL dynamic = IsDynamic();
    ZMParameterIn **inputs[2] = {&m_In1, &m_In2};
    ZMGUID types[2] = {iInput1Type, iInput2Type};
    for (int i = 0; i < 2; ++i) {
        if (*inputs[i])
            (*inputs[i])->SetGUID(types[i]);
        else
            *inputs[i] = m_Context ? m_Context->CreateParameterIn(nullptr, types[i], dynamic) : nullptr;
    }
    if (m_Out)
        m_Out->SetGUID(iResultType);
    else
        m_Out = m_Context ? m_Context->CreateParameterOut(nullptr, iResultType, dynamic) : nullptr;
    Reconstruct();
}

void ZMParameterOperation::Reconstruct() {
    m_Swapped = FALSE;
    if (m_In1) {
        m_In1->SetOwner(this);
        NameAfterDefault(m_In1, kInput1Name);
    }
    if (m_In2) {
        m_In2->SetOwner(this);
        NameAfterDefault(m_In2, kInput2Name);
    }
    if (m_Out) {
        m_Out->SetOwner(this);
        m_Out->ModifyObjectFlags(ZM_PARAMETEROUT_PARAMOP, 0);
        NameAfterDefault(m_Out, kOutputName);
    }
}

ZMERROR ZMParameterOperation::DoOperation() {
    if (m_Running)
        return ZMERR_OK;
    m_Running = TRUE;
    ZMERROR result = ZMERR_OK;
    if (!m_Function) {
        ZMParameter *source = m_In1 ? m_In1->GetRealSource() : nullptr;
        if (source && m_Out)
            m_Out->CopyValue(source, TRUE);
        result = ZMERR_NOTINITIALIZED;
    } else {
        if (m_Swapped)
            m_Function(m_Context, m_Out, m_In2, m_In1);
        else
            m_Function(m_Context, m_Out, m_In1, m_In2);
        if (m_Out)
            m_Out->DataChanged();
    }
    m_Running = FALSE;
    return result;
}

void ZMParameterOperation::ForgetParameter(ZMObject *iParameter) {
    if (iParameter == m_In1)
        m_In1 = nullptr;
    if (iParameter == m_In2)
        m_In2 = nullptr;
    if (iParameter == m_Out)
        m_Out = nullptr;
}
