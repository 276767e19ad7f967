/*
 * Keeps the object's half of scene membership, a bit per scene index in m_Scenes, and translates
 * between those bits and the scenes of the context. Adding and removing are forwarded to the
 * scene, which is expected to call back into SetSceneBit and ClearSceneBit so that both halves
 * agree. Queries by position go from set bit to scene index to scene, and depend on the context to
 * find the scene.
 */
#include "engine/core/ZMSceneObject.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMScene.h"

namespace {

constexpr ZMGUID kParameterType(0x5BDF2D37, 0x64EA731F);

} // namespace

ZM_DEFINE_CLASS(ZMSceneObject, ZMCID_SCENEOBJECT, "Scene Object");

ZMSceneObject::ZMSceneObject(ZMContext *iContext, const char *iName)
    : ZMObject(iContext, iName), m_Scenes(1) {}

ZMSceneObject::~ZMSceneObject() = default;

// Counts whole 32-bit words of the bit array plus 8 bytes: 64 bits give 64 / 32 * 4 + 8 = 16 on
// top of the base size.
int ZMSceneObject::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + m_Scenes.Size() / 32 * 4 + 8;
}

void ZMSceneObject::AddToScene(ZMScene *iScene, BOOL) {
    if (iScene)
        iScene->AddObject(this);
}

ZMERROR ZMSceneObject::RemoveFromScene(ZMScene *iScene, BOOL) {
    if (iScene)
        iScene->RemoveObject(this);
    return ZMERR_OK;
}

BOOL ZMSceneObject::IsInScene(ZMScene *iScene) const {
    return iScene && m_Scenes.IsSet(iScene->GetSceneIndex());
}

// With bits 2 and 5 set, position 1 yields index 5, and the context's scenes are searched for the
// one with that index. A position without a set bit gives a negative index and null.
ZMScene *ZMSceneObject::GetScene(int iPosition) const {
    int index = m_Scenes.GetSetBitPosition(iPosition);
    const XArray<ZM_ID> *scenes =
        index >= 0 && m_Context ? m_Context->GetObjectsListByClassID(ZMCID_SCENE) : nullptr;
    if (!scenes)
        return nullptr;
    for (int i = 0; i < scenes->Size(); ++i) {
        ZMScene *scene = static_cast<ZMScene *>(m_Context->GetObject((*scenes)[i]));
        if (scene && scene->GetSceneIndex() == index)
            return scene;
    }
    return nullptr;
}

BOOL ZMSceneObject::IsActiveInCurrentScene() const {
    ZMScene *scene = m_Context ? m_Context->GetBehaviorContext().CurrentScene : nullptr;
    return scene && scene->IsObjectActive(const_cast<ZMSceneObject *>(this));
}

void ZMSceneObject::SetSceneBit(ZMScene *iScene) {
    // TestSet fails on a bit already set, so adding the object again does not notify the attribute
    // manager twice.
    if (!iScene || !m_Scenes.TestSet(iScene->GetSceneIndex()))
        return;
    if (ZMAttributeManager *attributes = m_Context ? m_Context->GetAttributeManager() : nullptr)
        attributes->ObjectAddedToScene(this, iScene);
}

BOOL ZMSceneObject::ClearSceneBit(ZMScene *iScene) {
    return iScene && m_Scenes.TestUnset(iScene->GetSceneIndex());
}

void ZMSceneObject::RemoveFromAllScenes() {
    // Counts down because each removal clears a bit and shifts the positions of the set bits above
    // it.
    for (int n = GetSceneCount() - 1; n >= 0; --n)
        if (ZMScene *scene = GetScene(n))
            scene->RemoveObject(this);
}

void ZMSceneObject::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
    ZMClassRegisterDefaultDependencies(m_ClassID, ZM_SCENEOBJECT_COPYSCENES, ZM_DEPENDENCIES_COPY);
}

const char *ZMSceneObject::GetDependencies(int iOption, int iMode) {
    return iOption == 0 && iMode == ZM_DEPENDENCIES_COPY ? "Scenes Belonging" : nullptr;
}

int ZMSceneObject::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 1 : 0;
}
