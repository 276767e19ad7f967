#pragma once
// The base of every object that can belong to scenes. The object keeps the
// scenes it belongs to as bits indexed by scene index; the scene keeps the
// per-object data. Both sides change together, through the scene's add and
// remove operations. Main thread only.

#include "engine/core/ZMObject.h"
#include "foundation/containers/XBitArray.h"

// Copy option: a copy joins every scene of its source, not only the level scene.
constexpr ZMDWORD ZM_SCENEOBJECT_COPYSCENES = 1;

class ZMSceneObject : public ZMObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMSceneObject *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_SCENEOBJECT) ? static_cast<ZMSceneObject *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMSceneObject)
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMSceneObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMSceneObject() override;

    int GetMemoryOccupation() override;
    // The dependencies flag is for derived classes.
    virtual void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE);
    // ZMERR_OK.
    virtual ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE);

    // FALSE for no scene.
    BOOL IsInScene(ZMScene *iScene) const;
    int GetSceneCount() const { return m_Scenes.BitSet(); }
    // The scene of the n-th set bit, or null.
    ZMScene *GetScene(int iPosition) const;
    BOOL IsActiveInCurrentScene() const;
    // The scene's side of adding and removing: a newly set bit tells the
    // attribute manager that the object entered the scene.
    void SetSceneBit(ZMScene *iScene);
    // TRUE when the bit was set.
    BOOL ClearSceneBit(ZMScene *iScene);
    void RemoveFromAllScenes();

protected:
    XBitArray m_Scenes;
};
