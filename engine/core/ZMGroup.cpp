#include "engine/core/ZMGroup.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"

ZM_DEFINE_CLASS(ZMGroup, ZMCID_GROUP, "Group");

void ZMGroup::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, ZM_GUID_GROUP);
}

ZMGroup::ZMGroup(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {
    ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
    m_GroupIndex = objects ? objects->AllocateGroupIndex() : 0;
}

ZMGroup::~ZMGroup() {
    if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
        objects->ReleaseGroupIndex(m_GroupIndex);
}

ZMERROR ZMGroup::AddObject(ZMBeObject *iObject) {
    if (!iObject || iObject == this || !ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    if (iObject->IsInGroup(this))
        return ZMERR_ALREADYPRESENT;
    iObject->m_Groups.Set(m_GroupIndex);
    m_Objects.PushBack(iObject);
    m_CommonClassValid = FALSE;
    return ZMERR_OK;
}

void ZMGroup::RemoveObject(ZMBeObject *iObject) {
    if (!iObject || !m_Objects.Erase(iObject))
        return;
    iObject->m_Groups.Unset(m_GroupIndex);
    m_CommonClassValid = FALSE;
}

ZMBeObject *ZMGroup::GetObject(int iPosition) const {
    return iPosition >= 0 && iPosition < m_Objects.Size() ? static_cast<ZMBeObject *>(m_Objects[iPosition])
                                                          : nullptr;
}
