#include "engine/behavior/parameters/ZMParameter.h"

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/core/ZMContext.h"

#include <cstring>
#include <vector>

ZM_DEFINE_CLASS(ZMParameter, ZMCID_PARAMETER, "Parameter");

void ZMParameter::Register() {}

ZMParameter::ZMParameter(ZMContext *iContext, const char *iName)
    : ZMObject(iContext, iName), m_Buffer(nullptr) {}

ZMParameter::~ZMParameter() {
    if (m_ParamType && m_ParamType->m_DeleteFunction)
        m_ParamType->m_DeleteFunction(this);
    FreeValue();
}

ZMParameterManager *ZMParameter::GetParameterManager() const {
    return ZMGetParameterManager(m_Context);
}

void ZMParameter::FreeValue() {
    if (!m_InPlace)
        delete[] m_Buffer;
    m_Buffer = nullptr;
}

ZMERROR ZMParameter::ReadValue(void *oBuffer) {
    if (!oBuffer)
        return ZMERR_INVALIDPARAMETER;
    if (m_InPlace) {
        memcpy(oBuffer, &m_Value, sizeof(m_Value));
        return ZMERR_OK;
    }
    if (!m_Buffer || m_Size <= 0)
        return ZMERR_NOTINITIALIZED;
    memcpy(oBuffer, m_Buffer, m_Size);
    return ZMERR_OK;
}

ZMERROR ZMParameter::WriteValue(const void *iBuffer, int iSize) {
    if (m_InPlace) {
        if (iBuffer)
            memcpy(&m_Value, iBuffer, sizeof(m_Value));
        return ZMERR_OK;
    }
    if (iSize > 0 && iSize != m_Size) {
        FreeValue();
        m_Buffer = new BYTE[iSize]();
        m_Size = iSize;
    }
    if (!m_Buffer || m_Size <= 0)
        return ZMERR_NOTINITIALIZED;
    if (iBuffer)
        memcpy(m_Buffer, iBuffer, m_Size);
    return ZMERR_OK;
}

ZMERROR ZMParameter::GetValue(void *oBuffer, BOOL) {
    return ReadValue(oBuffer);
}

ZMERROR ZMParameter::SetValue(const void *iBuffer, int iSize) {
    return WriteValue(iBuffer, iSize);
}

ZMERROR ZMParameter::CopyValue(ZMParameter *iSource, BOOL iUpdate) {
    if (!iSource)
        return ZMERR_INVALIDPARAMETER;
    if (!IsCompatibleWith(iSource))
        return ZMERR_INVALIDARGUMENT;
    if (iUpdate && (iSource->GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP))
        iSource->ExecuteOwnerOperation();
    if (m_ParamType && m_ParamType->m_CopyFunction)
        m_ParamType->m_CopyFunction(this, iSource);
    return ZMERR_OK;
}

void *ZMParameter::GetReadDataPtr(BOOL) {
    return ValuePointer();
}

void *ZMParameter::GetWriteDataPtr() {
    return ValuePointer();
}

ZMERROR ZMParameter::SetStringValue(const char *iText) {
    if (!m_ParamType || !m_ParamType->m_Valid || !m_ParamType->m_StringFunction)
        return ZMERR_INVALIDPARAMETER;
    return m_ParamType->m_StringFunction(this, const_cast<char *>(iText), TRUE);
}

int ZMParameter::GetStringValue(char *oBuffer, BOOL) {
    if (!m_ParamType || !m_ParamType->m_Valid || !m_ParamType->m_StringFunction) {
        if (oBuffer)
            *oBuffer = 0;
        return 0;
    }
    return m_ParamType->m_StringFunction(this, oBuffer, FALSE);
}

void ZMParameter::SelectValueAccess(ZMParameterTypeDesc *iNewType) {
    m_InPlace = ZMIsInPlaceType(iNewType);
}

// Keeps what it can of the value: a type that derives from the old one (or
// the reverse) and whose values need no creation nor release takes the old
// bytes; when both hold values the same way, only the type changes.
void ZMParameter::SetType(int iType) {
    ZMParameterManager *manager = GetParameterManager();
    ZMParameterTypeDesc *newType = manager ? manager->GetParameterTypeDescription(iType) : nullptr;
    ZMParameterTypeDesc *oldType = m_ParamType;
    BOOL keep = FALSE;
    if (newType && oldType && !newType->m_CreateDefaultFunction && !oldType->m_DeleteFunction &&
        (manager->IsDerivedFrom(oldType->m_Index, newType->m_Index) ||
         manager->IsDerivedFrom(newType->m_Index, oldType->m_Index))) {
        keep = TRUE;
        BOOL sameKind = oldType->m_Cid ? ZMClassIsChildOf(oldType->m_Cid, newType->m_Cid)
                                       : oldType->m_DefaultSize == newType->m_DefaultSize;
        if (sameKind && ZMIsInPlaceType(oldType) == ZMIsInPlaceType(newType)) {
            m_ParamType = newType;
            return;
        }
    }
    std::vector<BYTE> kept;
    if (keep && m_Size > 0) {
        const BYTE *old = static_cast<const BYTE *>(GetReadDataPtr(FALSE));
        if (old)
            kept.assign(old, old + m_Size);
    }
    if (oldType && oldType->m_DeleteFunction)
        oldType->m_DeleteFunction(this);
    FreeValue();
    m_ParamType = nullptr;
    m_Size = 0;
    if (!newType)
        return;
    SelectValueAccess(newType);
    m_ParamType = newType;
    m_Size = newType->m_DefaultSize;
    if (!m_InPlace && m_Size > 0)
        m_Buffer = new BYTE[m_Size]();
    if (newType->m_CreateDefaultFunction)
        newType->m_CreateDefaultFunction(this);
    BYTE *value = static_cast<BYTE *>(GetWriteDataPtr());
    if (!kept.empty() && value)
        memcpy(value, kept.data(), std::min<size_t>(kept.size(), m_Size));
}

void ZMParameter::SetGUID(ZMGUID iGuid) {
    ZMParameterManager *manager = GetParameterManager();
    SetType(manager ? manager->GuidToType(iGuid) : -1);
}

BOOL ZMParameter::IsCompatibleWith(ZMParameter *iParameter) {
    if (!iParameter)
        return FALSE;
    ZMParameterManager *manager = GetParameterManager();
    if (!manager)
        return GetType() == iParameter->GetType();
    return manager->IsTypeCompatible(GetType(), iParameter->GetType());
}

ZMObject *ZMParameter::GetValueObject(BOOL iUpdate) {
    const ZM_ID *id = static_cast<const ZM_ID *>(GetReadDataPtr(iUpdate));
    return id && m_Context ? m_Context->GetObject(*id) : nullptr;
}

void ZMParameter::ExecuteOwnerOperation() {
    if ((GetObjectFlags() & ZM_OBJECT_TOBEDELETED) || !m_Owner ||
        m_Owner->GetClassID() != ZMCID_PARAMETEROPERATION)
        return;
    static_cast<ZMParameterOperation *>(m_Owner)->DoOperation();
}

ZMERROR ZMParameter::CreateDefaultValue() {
    if (!m_ParamType || !m_ParamType->m_CreateDefaultFunction)
        return ZMERR_INVALIDPARAMETER;
    return m_ParamType->m_CreateDefaultFunction(this);
}

void ZMParameter::SetDeleteAfterUse(BOOL iDelete) {
    if (iDelete)
        ModifyObjectFlags(ZM_PARAMETEROUT_DELETEAFTERUSE, 0);
    else
        ModifyObjectFlags(0, ZM_PARAMETEROUT_DELETEAFTERUSE);
}

void ZMParameter::CheckPostDeletion() {
    ZMObject::CheckPostDeletion();
    if (m_ParamType && m_ParamType->m_CheckFunction)
        m_ParamType->m_CheckFunction(this);
}

int ZMParameter::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + m_Size + 16;
}
