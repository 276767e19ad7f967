/*
 * Guards a local's value while ZM_PARAMETERIN_THIS is set: the overridden ways of writing refuse
 * or return null, and SetAsMyselfParameter fills in the value instead. A change of owner runs that
 * method again, so type and id follow the new owner.
 */
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"

ZM_DEFINE_CLASS(ZMParameterLocal, ZMCID_PARAMETERLOCAL, "Parameter Local");

void ZMParameterLocal::Register() {}

ZMParameterLocal::ZMParameterLocal(ZMContext *iContext, const char *iName) : ZMParameter(iContext, iName) {}

void ZMParameterLocal::SetAsMyselfParameter(BOOL iEnable) {
    // Type and id stay as they are; the local merely accepts writes again.
    if (!iEnable) {
        ModifyObjectFlags(0, ZM_PARAMETERIN_THIS);
        return;
    }
    ZMBehavior *behavior = ZMAsBehavior(m_Owner);
    ZMObject *object = behavior ? behavior->GetOwner() : m_Owner;
    ZMParameterManager *manager = GetParameterManager();
    int type = object && manager ? manager->ClassIDToType(object->GetClassID()) : -1;
    // A class without a type of its own gets GUID_BEOBJECT.
    if (type > 0)
        SetType(type);
    else
        SetGUID(GUID_BEOBJECT);
    // Without an object the id is 0. SetValue would not do here: it refuses once the flag is set,
    // as on the call from SetOwner.
    ZM_ID id = object ? object->GetID() : 0;
    WriteValue(&id, sizeof(id));
    ModifyObjectFlags(ZM_PARAMETERIN_THIS, 0);
}

ZMERROR ZMParameterLocal::SetValue(const void *iBuffer, int iSize) {
    if (IsMyselfParameter())
        return ZMERR_INVALIDPARAMETER;
    return ZMParameter::SetValue(iBuffer, iSize);
}

ZMERROR ZMParameterLocal::CopyValue(ZMParameter *iSource, BOOL iUpdate) {
    if (IsMyselfParameter())
        return ZMERR_INVALIDPARAMETER;
    return ZMParameter::CopyValue(iSource, iUpdate);
}

// Callers must expect null, as ZMParameter::RemapDependencies does.
void *ZMParameterLocal::GetWriteDataPtr() {
    return IsMyselfParameter() ? nullptr : ZMParameter::GetWriteDataPtr();
}

ZMERROR ZMParameterLocal::SetStringValue(const char *iText) {
    if (IsMyselfParameter())
        return ZMERR_INVALIDPARAMETER;
    return ZMParameter::SetStringValue(iText);
}

void ZMParameterLocal::PreDelete() {
    ZMParameter::PreDelete();
    ZMBehavior *behavior = ZMAsBehavior(m_Owner);
    if (behavior && !(behavior->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        behavior->RemoveLocalParameter(behavior->GetLocalParameterPosition(this));
}

void ZMParameterLocal::SetOwner(ZMObject *iOwner) {
    ZMParameter::SetOwner(iOwner);
    if (IsMyselfParameter())
        SetAsMyselfParameter(TRUE);
}
