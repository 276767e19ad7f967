/*
 * Carries parameters through the copying, collecting and deleting of linked objects. A copy is
 * made in two steps: CopyFrom takes over the source's owner, sources and destinations as they are,
 * and RemapDependencies then exchanges them for what the context maps them to, so until the remap
 * a copy still points at the original's neighbours. ZMParameterIn calls the ZMObject versions
 * directly, because it is no ZMParameter and holds no value.
 */
#include "engine/behavior/parameters/ZMParameter.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterTypeFunctions.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObjectArrays.h"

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
        // The delete function must run while the type is still set; clearing the type afterwards
        // keeps a second pass from running it again.
        if (m_ParamType && m_ParamType->m_DeleteFunction)
            m_ParamType->m_DeleteFunction(this);
        m_ParamType = nullptr;
    } else if (iContext.m_Mode == ZM_DEPENDENCIES_COLLECT) {
        // A collection passes the call on itself; otherwise only a type with a class id leads to
        // an object.
        if (XObjectArray *collection = ZMGetCollection(this))
            collection->PrepareDependencies(iContext);
        else if (ZMObject *object = GetParameterClassID() ? GetValueObject(FALSE) : nullptr)
            object->PrepareCopyDependencies(iContext, TRUE);
    }
    return ZMERR_OK;
}

ZMERROR ZMParameter::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    // SetOwner is virtual: a "myself" local rewrites its id from the new owner here. Its
    // GetWriteDataPtr then returns null, so the RemapID below leaves that id alone.
    SetOwner(iContext.Remap(m_Owner));
    if (XObjectArray *collection = ZMGetCollection(this))
        collection->Remap(iContext);
    else if (ZM_ID *id = GetParameterClassID() ? static_cast<ZM_ID *>(GetWriteDataPtr()) : nullptr)
        iContext.RemapID(*id);
    return result;
}

ZMERROR ZMParameterOut::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMParameter::RemapDependencies(iContext);
    for (int i = 0; i < m_Destinations.Size(); ++i)
        m_Destinations[i] = static_cast<ZMParameter *>(iContext.Remap(m_Destinations[i]));
    return result;
}

ZMERROR ZMParameterIn::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    m_Owner = iContext.Remap(m_Owner);
    m_Source = iContext.Remap(m_Source);
    return result;
}

ZMERROR ZMParameter::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    // The class test guards the cast below; a source of another kind leaves the copy with just
    // what ZMObject::CopyFrom did.
    if (result != ZMERR_OK || !IsKindOf(iSource, ZMCID_PARAMETER))
        return result;
    ZMParameter *source = static_cast<ZMParameter *>(iSource);
    // Only the ZM_OBJECT_PARAMMASK bits come from the source; the copy keeps its other flags.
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
