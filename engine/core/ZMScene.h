#pragma once
// A selection of a level's objects with, for each, how it behaves when the
// scene is launched: whether it is activated, deactivated or left alone,
// whether it is reset to a stored initial value, and whether it is active
// now. A scene also carries environment settings (background, ambient
// light, fog, starting camera) that it applies to render contexts. The
// scene keeps one entry per member; on the member's side membership is the
// bit of the scene's index, and both change together. A scene belongs to
// itself. Main thread only.

#include "engine/core/ZMBeObject.h"

// Entry flags.
constexpr ZMDWORD ZM_SCENEENTRY_ACTIVATE = 0x01;
constexpr ZMDWORD ZM_SCENEENTRY_ACTIVE = 0x08;
constexpr ZMDWORD ZM_SCENEENTRY_DEACTIVATE = 0x10;
constexpr ZMDWORD ZM_SCENEENTRY_LEAVE = 0x20;
constexpr ZMDWORD ZM_SCENEENTRY_RESET = 0x40;
constexpr ZMDWORD ZM_SCENEENTRY_NEW = ZM_SCENEENTRY_ACTIVATE | ZM_SCENEENTRY_RESET;
// Only in the object manager's single-activity records: the object's state
// when it joins a scene becomes its initial value there.
constexpr ZMDWORD ZM_SCENEENTRY_TAKESTATE = 0x80;

// Scene flags.
constexpr ZMDWORD ZM_SCENE_STARTED = 0x1;
constexpr ZMDWORD ZM_SCENE_APPLYENVIRONMENT = 0x2;

// How the objects of a launched scene are activated.
enum ZM_SCENEOBJECTACTIVITY_FLAGS : ZMDWORD {
    // As each object's scene entry says.
    ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT = 0,
    ZM_SCENEOBJECTACTIVITY_ACTIVATE = 1,
    ZM_SCENEOBJECTACTIVITY_DEACTIVATE = 2,
    ZM_SCENEOBJECTACTIVITY_DONOTHING = 3,
};

// Whether the objects of a launched scene are reset to their initial values.
enum ZM_SCENEOBJECTRESET_FLAGS : ZMDWORD {
    ZM_SCENEOBJECTRESET_SCENEDEFAULT = 0,
    ZM_SCENEOBJECTRESET_RESET = 1,
    ZM_SCENEOBJECTRESET_DONOTHING = 2,
};

// A scene's entry for one member. The initial value belongs to the entry.
struct ZMSceneObjectDesc {
    ZM_ID m_Object;
    ZMStateChunk *m_InitialValue;
    ZMDWORD m_Flags;

    // The object's id (0 for none), no initial value, flags 0x41.
    void Init(ZMObject *iObject);
    // Deletes the initial value, then as Init without object.
    void Clear();
    int GetMemoryOccupation() const;
};

class ZMScene : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMScene *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_SCENE) ? static_cast<ZMScene *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMScene)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // Takes the lowest free scene index; a scene belongs to itself.
    explicit ZMScene(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMScene() override;

    int GetSceneIndex() const { return m_SceneIndex; }

    // Membership.
    // One object without its dependencies; a member stays as it is.
    // ZMERR_INVALIDPARAMETER for none or a scene.
    ZMERROR AddObject(ZMSceneObject *iObject);
    // A behavioral object through its AddToScene, so that its scripts (and a
    // group's members, with dependencies) follow.
    void AddObjectToScene(ZMSceneObject *iObject, BOOL iDependencies = TRUE);
    void RemoveObjectFromScene(ZMSceneObject *iObject, BOOL iDependencies = TRUE);
    void RemoveObject(ZMSceneObject *iObject);
    BOOL IsObjectHere(ZMObject *iObject) const;
    int GetObjectCount() const { return m_Entries.Size(); }
    // The member of the n-th entry, null past the end or for a missing object.
    ZMSceneObject *GetObject(int iPosition) const;
    // Entry flags: 0 (or none) for an object without entry.
    ZMDWORD GetObjectFlags(ZMObject *iObject) const;
    void SetObjectFlags(ZMObject *iObject, ZMDWORD iFlags);
    // (flags OR add) AND NOT remove; the new flags.
    ZMDWORD ModifyObjectFlags(ZMObject *iObject, ZMDWORD iAdd, ZMDWORD iRemove);
    ZMStateChunk *GetObjectInitialValue(ZMObject *iObject) const;
    // The scene takes the chunk and deletes the old one; FALSE without entry.
    BOOL SetObjectInitialValue(ZMObject *iObject, ZMStateChunk *iValue);
    // TRUE for the scene itself.
    BOOL IsObjectActive(ZMObject *iObject) const;
    // Behavioral objects and scripts; 1 for a building block, else 0.
    ZMERROR Activate(ZMSceneObject *iObject, BOOL iReset);
    ZMERROR DeActivate(ZMSceneObject *iObject);

    // Additions (removals) reported to the managers together when the
    // outermost sequence ends.
    void BeginAddSequence(BOOL iBegin);
    void BeginRemoveSequence(BOOL iBegin);

    // Members of the class (or of classes derived from it), in entry order,
    // in a list the scene reuses at every call.
    const XObjectPointerArray &ComputeObjectList(ZM_CLASSID iClass, BOOL iDerived = TRUE);
    // Appends them; ZMERR_INVALIDPARAMETER without a list.
    ZMERROR FillObjectList(XObjectPointerArray *oList, ZM_CLASSID iClass, BOOL iDerived = TRUE);

    // Launching. The render contexts (objects of ZMCID_RENDERCONTEXT) are
    // those of the scene's level. Every member's activity and reset come
    // from the options, or from its entry with the scene defaults.
    void Start(const XObjectPointerArray *iRenderContexts, ZMDWORD iActivity, ZMDWORD iReset);
    // The render objects leave the render contexts; entries stay as they are.
    void Stop(const XObjectPointerArray *iRenderContexts, BOOL iSceneChanges);
    // Starting camera, background, fog and ambient light on every render
    // context given; without a list on those of the scene's level.
    void ApplyEnvironment(const XObjectPointerArray *iRenderContexts);
    // The other scene's scripts, attributes and members (with their entries)
    // come to this one, and references to it become references to this one.
    ZMERROR Merge(ZMScene *iOther, ZMObject *iLevel = nullptr);

    // Environment. A camera that is no member leaves the starting camera as it is.
    ZMERROR SetStartingCamera(ZMObject *iCamera);
    ZMObject *GetStartingCamera() const;
    void SetBackgroundColor(ZMDWORD iColor) { m_BackgroundColor = iColor; }
    ZMDWORD GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundTexture(ZMObject *iTexture) { m_BackgroundTexture = iTexture ? iTexture->GetID() : 0; }
    ZMObject *GetBackgroundTexture() const;
    void SetAmbientLightColor(ZMDWORD iColor) { m_AmbientLightColor = iColor; }
    ZMDWORD GetAmbientLightColor() const { return m_AmbientLightColor; }
    void SetFogColor(ZMDWORD iColor) { m_FogColor = iColor; }
    ZMDWORD GetFogColor() const { return m_FogColor; }
    void SetFogMode(int iMode) { m_FogMode = iMode; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogStart(float iStart) { m_FogStart = iStart; }
    float GetFogStart() const { return m_FogStart; }
    void SetFogEnd(float iEnd) { m_FogEnd = iEnd; }
    float GetFogEnd() const { return m_FogEnd; }
    void SetFogDensity(float iDensity) { m_FogDensity = iDensity; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetEnvironmentSettings(BOOL iApply);
    BOOL UseEnvironmentSettings() const { return (m_SceneFlags & ZM_SCENE_APPLYENVIRONMENT) != 0; }
    ZMDWORD GetSceneFlags() const { return m_SceneFlags; }
    ZM_ID GetLevel() const { return m_Level; }
    void SetLevel(ZMObject *iLevel) { m_Level = iLevel ? iLevel->GetID() : 0; }

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void PreDelete() override;
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    // Members are no dependencies of a scene: the behavioral-object part
    // alone is collected, and the copy's entries name the source's members.
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

private:
    typedef XHashTable<ZM_ID, ZMSceneObjectDesc> EntryTable;

    ZMSceneObjectDesc *FindEntry(const ZMObject *iObject) const;
    // The entry of a new member (its scene bit set); null when refused.
    ZMSceneObjectDesc *CreateEntry(ZMSceneObject *iObject);
    void TakeSingleActivity(ZMSceneObject *iObject, ZMSceneObjectDesc *iEntry);
    void ReportAdded(ZM_ID iObject);
    void ReportRemoved(ZM_ID iObject);
    BOOL IsCurrentScene() const;
    ZMERROR SetActivity(ZMSceneObject *iObject, BOOL iActivate, BOOL iReset);
    ZMERROR SetBehaviorActivity(ZMSceneObject *iBehavior, ZMSceneObjectDesc *iEntry, BOOL iActivate,
                                BOOL iReset);
    void SetObjectActivity(ZMBeObject *iObject, ZMSceneObjectDesc *iEntry, BOOL iActivate, BOOL iReset);
    void StartEntry(ZMSceneObjectDesc &ioEntry, const XObjectPointerArray *iRenderContexts, ZMDWORD iActivity,
                    ZMDWORD iReset);
    // Removes every entry, freeing the initial values and clearing the bits.
    void ClearEntries();
    void RemoveEntriesOfMissingObjects();
    // Every script of the scene gets an entry.
    void AddOwnScripts();

    // Saving and loading.
    void SaveEntries(ZMStateChunk *iChunk);
    void LoadEntries(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadEnvironment(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadOlderLayout(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadEntryList(ZMStateChunk *iChunk, ZMFile *iFile);
    // Inserts a loaded entry for an existing scene object; FALSE (the
    // initial value deleted) for others.
    BOOL InsertLoadedEntry(const ZMSceneObjectDesc &iEntry);

    int m_SceneIndex = 0;
    EntryTable m_Entries;
    ZMDWORD m_SceneFlags = ZM_SCENE_APPLYENVIRONMENT;
    ZM_ID m_Level = 0;
    ZMDWORD m_BackgroundColor = 0;
    ZM_ID m_BackgroundTexture = 0;
    ZM_ID m_StartingCamera = 0;
    ZMDWORD m_AmbientLightColor = 0x0F0F0F;
    ZMDWORD m_FogColor = 0;
    int m_FogMode = 0;
    float m_FogStart = 1.0f;
    float m_FogEnd = 100.0f;
    float m_FogDensity = 1.0f;
    int m_AddSequenceDepth = 0;
    int m_RemoveSequenceDepth = 0;
    XArray<ZM_ID> m_PendingAdded;
    XArray<ZM_ID> m_PendingRemoved;
    XObjectPointerArray m_ComputedList;
};

// Whether the scene is the level scene of the context's current level.
BOOL ZMIsCurrentLevelScene(const ZMScene *iScene);
