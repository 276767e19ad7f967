#include "engine/core/ZMScene.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"

namespace {

constexpr int kScenePriority = 30000;

} // namespace

ZM_DEFINE_CLASS(ZMScene, ZMCID_SCENE, "Scene");

void ZMScene::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, ZM_GUID_SCENE);
}

ZMScene::ZMScene(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {
    ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
    m_SceneIndex = objects ? objects->AllocateSceneIndex() : 0;
    SetPriority(kScenePriority);
    m_Scenes.Set(m_SceneIndex);
}

ZMScene::~ZMScene() {
    if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
        objects->ReleaseSceneIndex(m_SceneIndex);
}

ZMERROR ZMScene::AddObject(ZMSceneObject *iObject) {
    if (!iObject)
        return ZMERR_INVALIDPARAMETER;
    if (!m_Entries.Insert(iObject->GetID(), ZM_SCENEENTRY_NEW).added)
        return ZMERR_OK;
    iObject->SetSceneBit(this);
    if (m_Context) {
        ZM_ID id = iObject->GetID();
        m_Context->ExecuteManagersSequenceAddedToScene(this, &id, 1);
    }
    return ZMERR_OK;
}

void ZMScene::AddObjectToScene(ZMSceneObject *iObject, BOOL iDependencies) {
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        iObject->AddToScene(this, iDependencies);
    else
        AddObject(iObject);
}

void ZMScene::RemoveObjectFromScene(ZMSceneObject *iObject, BOOL iDependencies) {
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        iObject->RemoveFromScene(this, iDependencies);
    else
        RemoveObject(iObject);
}

void ZMScene::RemoveObject(ZMSceneObject *iObject) {
    if (!iObject || !m_Entries.Remove(iObject->GetID()))
        return;
    iObject->ClearSceneBit(this);
    if (m_Context) {
        ZM_ID id = iObject->GetID();
        m_Context->ExecuteManagersSequenceRemovedFromScene(this, &id, 1);
    }
}

BOOL ZMScene::IsObjectHere(ZMObject *iObject) const {
    return ZMIsChildClassOf(iObject, ZMCID_SCENEOBJECT) &&
           static_cast<ZMSceneObject *>(iObject)->IsInScene(const_cast<ZMScene *>(this));
}

ZMDWORD ZMScene::GetObjectFlags(ZMObject *iObject) const {
    const ZMDWORD *flags = iObject ? m_Entries.FindPtr(iObject->GetID()) : nullptr;
    return flags ? *flags : 0;
}

void ZMScene::SetObjectFlags(ZMObject *iObject, ZMDWORD iFlags) {
    if (ZMDWORD *flags = iObject ? m_Entries.FindPtr(iObject->GetID()) : nullptr)
        *flags = iFlags;
}

BOOL ZMScene::IsObjectActive(ZMObject *iObject) const {
    return iObject == this || (GetObjectFlags(iObject) & ZM_SCENEENTRY_ACTIVE) != 0;
}
