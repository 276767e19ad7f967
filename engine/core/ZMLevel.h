#pragma once
// The root of a playable composition. A level owns a level scene holding
// every object of the level and a list of further scenes, each a subset of
// its objects; exactly one scene is current. It keeps the render contexts
// attached to it, switches scenes at once (LaunchScene) or at the start of
// the next frame's behaviors (SetNextActiveScene), and starts its scripts
// when the context starts playing. The level is itself a behavioral object
// and belongs to each of its scenes. Main thread only.

#include "engine/core/ZMScene.h"

constexpr ZMGUID ZM_GUID_LEVEL(0x10584787, 0x76932F77);

class ZMLevel : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMLevel *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_LEVEL) ? static_cast<ZMLevel *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMLevel)
    // Levels offer no dependency options: what they hold is always followed.
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // Creates the level scene (dynamic when the level is being created as a
    // dynamic object), which is also the current scene.
    explicit ZMLevel(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // The context forgets it as its current level.
    ~ZMLevel() override;

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Without a file nothing is read (0).
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;

    ZMScene *GetLevelScene() const;
    ZMScene *GetCurrentScene() const;
    int GetSceneCount() const { return m_Scenes.Size(); }
    // Null outside 0..count - 1.
    ZMScene *GetScene(int iIndex) const;
    // The level joins the scene; the interface callback hears of a scene new
    // to the list (reason 12). -1 for none.
    ZMERROR AddScene(ZMScene *iScene);
    // -1 for none, ZMERR_NOTFOUND when not one of its scenes.
    ZMERROR RemoveScene(ZMScene *iScene);

    // Into or out of the level scene, with dependencies. -1 for an object
    // that is no scene object, or (adding) is a level.
    ZMERROR AddObject(ZMSceneObject *iObject);
    ZMERROR RemoveObject(ZMSceneObject *iObject);
    ZMERROR RemoveObject(ZM_ID iObject);

    // The other level's scenes join this level; its level scene, scripts and
    // attributes merge into this one's, and references to it become
    // references to this level. The other level is left empty of scenes, to
    // be destroyed by the caller. ZMERR_INVALIDPARAMETER for none or itself.
    ZMERROR Merge(ZMLevel *iOther);
    // The level scene's add sequence (ZMScene::BeginAddSequence).
    void BeginAddSequence(BOOL iBegin);

    // The places (objects of ZMCID_PLACE or derived) of the level scene, in
    // its order; null outside 0..count - 1.
    int GetPlaceCount() const;
    ZMObject *GetPlace(int iIndex) const;

    int GetRenderContextCount() const { return m_RenderContexts.Size(); }
    // Null past the end.
    ZMRenderContext *GetRenderContext(int iIndex) const;
    // The main one goes first, flagged ZM_RENDERCONTEXT_MAIN, and becomes the
    // context's main render context; others are appended without the flag.
    // Nothing for none or one already attached.
    void AddRenderContext(ZMRenderContext *iRenderContext, BOOL iMain = FALSE);
    // When it was the context's main render context, the first remaining
    // one (or none) takes over.
    void RemoveRenderContext(ZMRenderContext *iRenderContext);

    // The switch happens in ProcessPendingSceneChange. 0.
    ZMERROR SetNextActiveScene(ZMScene *iScene, ZMDWORD iActivity = ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
                               ZMDWORD iReset = ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    ZMScene *GetNextActiveScene() const;
    // Called by the context's behavior step before the behaviors run.
    void ProcessPendingSceneChange();
    // Makes the scene (the level scene for none) current, between the
    // managers' PreLaunchScene and PostLaunchScene; once the scene has
    // started the render engine hears of it (ZMEntityLibraryLink::
    // SceneLaunched). -1 without any scene.
    ZMERROR LaunchScene(ZMScene *iScene, ZMDWORD iActivity = ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
                        ZMDWORD iReset = ZM_SCENEOBJECTRESET_SCENEDEFAULT);

    // Set by the context's reset, cleared when play starts.
    void SetResetPending() { m_ResetPending = TRUE; }
    BOOL IsResetPending() const { return m_ResetPending; }
    // Called by the context when it starts playing after a reset: every
    // script of the level scene's behavioral objects (in the scene's
    // order), of the scenes and of the level is reset and activated, then
    // the current scene launched again with its objects reset.
    void StartPlay();

private:
    // The render objects of the current scene (or the level scene) go into
    // the render context, and the scene's environment to every context.
    void ShowSceneIn(ZMRenderContext *iRenderContext);

    void CreateLevelScene();
    XObjectPointerArray Places() const;
    ZMScene *SceneOf(ZM_ID iID) const;
    void ResetAndActivateScripts(ZMBeObject *iObject);
    void SaveInactiveManagers(ZMStateChunk *iChunk);
    void LoadInactiveManagers(ZMStateChunk *iChunk);

    XObjectPointerArray m_Scenes;
    XObjectPointerArray m_RenderContexts;
    ZM_ID m_CurrentScene = 0;
    ZM_ID m_LevelScene = 0;
    ZM_ID m_NextActiveScene = 0;
    ZMDWORD m_NextActivity = ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT;
    ZMDWORD m_NextReset = ZM_SCENEOBJECTRESET_SCENEDEFAULT;
    BOOL m_ResetPending = FALSE;
};
