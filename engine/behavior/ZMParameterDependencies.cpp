#include "engine/behavior/ZMParameter.h"

#include "engine/core/ZMDependencyContext.h"

namespace {

BOOL IsKindOf(ZMObject *iObject, ZM_CLASSID iClass) {
    return iObject && ZMClassIsChildOf(iObject->GetClassID(), iClass);
}

ZMDWORD ParameterBits(ZMObject *iObject) {
    return iObject->GetObjectFlags() & ZM_OBJECT_PARAMMASK;
}

} // namespace

ZMERROR ZMParameter::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    if (iContext.m_Mode == ZM_DEPENDENCIES_DELETE) {
        if (m_ParamType && m_ParamType->m_DeleteFunction)
            m_ParamType->m_DeleteFunction(this);
        m_ParamType = nullptr;
    } else if (iContext.m_Mode == ZM_DEPENDENCIES_COLLECT && GetParameterClassID()) {
        if (ZMObject *object = GetValueObject(FALSE))
            object->PrepareCopyDependencies(iContext, TRUE);
    }
    return ZMERR_OK;
}

ZMERROR ZMParameter::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK || !IsKindOf(iSource, ZMCID_PARAMETER))
        return result;
    ZMParameter *source = static_cast<ZMParameter *>(iSource);
    m_ObjectFlags = (m_ObjectFlags & ~ZM_OBJECT_PARAMMASK) | ParameterBits(source);
    m_Owner = source->m_Owner;
    SetType(source->GetType());
    CopyValue(source, FALSE);
    return ZMERR_OK;
}

ZMERROR ZMParameterOut::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMParameter::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK || !IsKindOf(iSource, ZMCID_PARAMETEROUT))
        return result;
    ZMParameterOut *source = static_cast<ZMParameterOut *>(iSource);
    for (int i = 0; i < source->GetDestinationCount(); ++i)
        AddDestination(source->GetDestination(i), TRUE);
    return ZMERR_OK;
}

ZMERROR ZMParameterIn::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK || !IsKindOf(iSource, ZMCID_PARAMETERIN))
        return result;
    ZMParameterIn *source = static_cast<ZMParameterIn *>(iSource);
    m_ParamType = source->m_ParamType;
    m_Owner = source->m_Owner;
    m_Source = source->m_Source;
    m_ObjectFlags = (m_ObjectFlags & ~ZM_OBJECT_PARAMMASK) | ParameterBits(source);
    return ZMERR_OK;
}
