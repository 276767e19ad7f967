/*
 * Keeps an operation wired to its two inputs and its output, finds the registered function for
 * their types and runs it on demand. Setup and RemapDependencies both end in Reconstruct, which
 * claims and names the parameters and then looks the function up. DoOperation does not repeat that
 * lookup: it calls the pointer kept in m_Function and lets m_Swapped decide the order of the
 * operands. These two fields describe one lookup and have to change together.
 */
#include "engine/behavior/parameters/ZMParameterOperation.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "foundation/system/YxProfiler.h"

#include <cstring>

namespace {

const char *const kInput1Name = "Pin 0";
const char *const kInput2Name = "Pin 1";
const char *const kOutputName = "Pout 0";

// Unnamed parameters, and those named like the default, share the default text.
void NameAfterDefault(ZMObject *iParameter, const char *iName) {
    // A name that differs from the default is left alone, so repeated reconstruction does not undo
    // a rename.
    const char *name = iParameter->GetName();
    if (!name || strcmp(name, iName) == 0)
        iParameter->SetName(iName, TRUE);
}

// A missing parameter counts as GUID_NONE, so an operation lacking an input can still be looked
// up.
template <class T> ZMGUID TypeOf(const T *iParameter) {
    return iParameter ? iParameter->GetGUID() : GUID_NONE;
}

} // namespace

ZM_DEFINE_CLASS(ZMParameterOperation, ZMCID_PARAMETEROPERATION, "Parameter Operation");

ZMParameterOperation::ZMParameterOperation(ZMContext *iContext, const char *iName)
    : ZMObject(iContext, iName) {}

void ZMParameterOperation::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

void ZMParameterOperation::Setup(ZMGUID iOperation, ZMGUID iResultType, ZMGUID iInput1Type,
                                 ZMGUID iInput2Type) {
    m_OperationGuid = iOperation;
    m_Function = nullptr;
    m_Swapped = FALSE;
    BOOL dynamic = IsDynamic();
    ZMParameterIn **inputs[2] = {&m_In1, &m_In2};
    ZMGUID types[2] = {iInput1Type, iInput2Type};
    for (int i = 0; i < 2; ++i) {
        // An existing parameter is retyped in place instead of being replaced, so pointers held to
        // it still lead to the same object. Without a context nothing can be created and a missing
        // parameter stays null.
        if (*inputs[i])
            (*inputs[i])->SetGUID(types[i]);
        else
            *inputs[i] = m_Context ? m_Context->CreateParameterIn(nullptr, types[i], dynamic) : nullptr;
    }
    if (m_Out)
        m_Out->SetGUID(iResultType);
    else
        m_Out = m_Context ? m_Context->CreateParameterOut(nullptr, iResultType, dynamic) : nullptr;
    // Has to come last: the function lookup reads the types from the parameters, not from the
    // arguments.
    Reconstruct();
}

// The registry's names move when its table grows: the operation keeps a
// copy of its name rather than pointing into the table.
void ZMParameterOperation::Reconstruct() {
    // Cleared here because ResolveFunction leaves the field untouched when its first lookup
    // succeeds; a TRUE from an earlier reconstruction would then exchange the operands wrongly.
    m_Swapped = FALSE;
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    if (const char *name = manager ? manager->OperationGuidToName(m_OperationGuid) : nullptr)
        SetName(name);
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
        // This flag makes an updating read of the output run the operation first. Without it
        // readers would get whatever value was stored last.
        m_Out->ModifyObjectFlags(ZM_PARAMETEROUT_PARAMOP, 0);
        NameAfterDefault(m_Out, kOutputName);
    }
    ResolveFunction();
}

void ZMParameterOperation::ResolveFunction() {
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    m_Function = nullptr;
    if (!manager)
        return;
    // The given operand order is tried first and wins. If the only function takes (float, vector),
    // two types not derived from each other, and the inputs are vector and float, the first lookup
    // finds nothing, the second succeeds, and DoOperation passes Pin 1 before Pin 0.
    ZMGUID result = TypeOf(m_Out);
    ZMGUID first = TypeOf(m_In1);
    ZMGUID second = TypeOf(m_In2);
    m_Function = manager->GetOperationFunction(m_OperationGuid, result, first, second);
    if (m_Function)
        return;
    m_Function = manager->GetOperationFunction(m_OperationGuid, result, second, first);
    m_Swapped = m_Function != nullptr;
}

ZMERROR ZMParameterOperation::DoOperation() {
    // A nested call reports success and leaves the output as it stands, so a reader inside a cycle
    // gets the value present at that moment.
    if (m_Running)
        return ZMERR_OK;
    m_Running = TRUE;
    YxTimeProfiler profiler;
    ZMERROR result = ZMERR_OK;
    if (!m_Function) {
        // CopyValue pushes to the output's destinations itself, so this branch needs no
        // DataChanged. The error is returned even when a value was copied.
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
    if (m_Context && m_Context->IsProfilingEnabled())
        m_Context->AddParameterOperationTime(profiler.Current());
    // Every path past the guard has to reach this line; a return added in between would keep the
    // operation from ever running again.
    m_Running = FALSE;
    return result;
}

void ZMParameterOperation::ForgetParameter(ZMObject *iParameter) {
    // Only the pointers are cleared; the resolved function stays until the next Reconstruct.
    if (iParameter == m_In1)
        m_In1 = nullptr;
    if (iParameter == m_In2)
        m_In2 = nullptr;
    if (iParameter == m_Out)
        m_Out = nullptr;
}

void ZMParameterOperation::PreDelete() {
    ZMObject::PreDelete();
    if (m_Owner && !(m_Owner->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) && m_Owner->GetGraphData())
        m_Owner->GetGraphData()->m_Operations.Remove(this);
}

int ZMParameterOperation::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + 32;
}

BOOL ZMParameterOperation::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iObject && (iObject == m_In1 || iObject == m_In2 || iObject == m_Out))
        return TRUE;
    return ZMObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMParameterOperation::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    ZMObject *parameters[3] = {m_In1, m_In2, m_Out};
    for (ZMObject *parameter : parameters)
        if (parameter)
            parameter->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMParameterOperation::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    // After CopyFrom these pointers still name the source's objects; here they are exchanged for
    // the copies. Reconstruct must follow the remapping, since it makes this operation the owner
    // of whatever the pointers name.
    m_In1 = static_cast<ZMParameterIn *>(iContext.Remap(m_In1));
    m_In2 = static_cast<ZMParameterIn *>(iContext.Remap(m_In2));
    m_Out = static_cast<ZMParameterOut *>(iContext.Remap(m_Out));
    m_Owner = static_cast<ZMBehavior *>(iContext.Remap(m_Owner));
    Reconstruct();
    return result;
}

ZMERROR ZMParameterOperation::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK || !ZMIsChildClassOf(iSource, ZMCID_PARAMETEROPERATION))
        return result;
    ZMParameterOperation *source = static_cast<ZMParameterOperation *>(iSource);
    // A shallow copy: both operations share the same parameters until RemapDependencies has run.
    m_In1 = source->m_In1;
    m_In2 = source->m_In2;
    m_Out = source->m_Out;
    m_Owner = source->m_Owner;
    m_OperationGuid = source->m_OperationGuid;
    m_Function = source->m_Function;
    m_Swapped = source->m_Swapped;
    return ZMERR_OK;
}
