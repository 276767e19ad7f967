// The state and scene blocks: global states, object states and initial
// conditions, objects moved between scenes, scenes launched and reported.

#include "blocks/narratives/Narratives_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMStateObjects.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"

namespace Narratives {

namespace {

// A mask with all 32 bits set. SaveState and SetIC share it, so a chunk kept by a composition and
// an initial condition kept by a scene are asked for with the same scope.
constexpr ZMDWORD kEveryState = 0xFFFFFFFF;
constexpr const char *kNoValidState = "You didn't provide a valide State...";
constexpr const char *kNoState = "You didn't provide a State...";
// AddObjectToScene clears this whole mask before it sets the one flag chosen. A start flag that
// StartFlag can return has to be in the mask too, or an earlier choice would survive beside the
// new one.
constexpr ZMDWORD kStartFlags = ZM_SCENEENTRY_ACTIVATE | ZM_SCENEENTRY_DEACTIVATE | ZM_SCENEENTRY_LEAVE;

// The State of input 0; a missing one fails the block with the text, which
// the behavior manager's guard reports.
ZMStateObject *InputState(ZMBehavior *iBehavior, const char *iMissing) {
    ZMObject *state = iBehavior->GetInputParameterObject(0);
    // The class test guards the cast below. An object of another class fails the block just as a
    // missing one does, so callers use the result without a null test.
    if (!ZMIsChildClassOf(state, ZMCID_STATE))
        throw iMissing;
    return static_cast<ZMStateObject *>(state);
}

// Null stands for a target that is not a scene object. Callers answer it differently: SetIC and
// RestoreIC return ZMBR_TARGETERROR, while the blocks that add and remove objects do nothing and
// return ZMBR_OK.
ZMSceneObject *TargetSceneObject(ZMBehavior *iBehavior) {
    ZMObject *target = iBehavior->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_SCENEOBJECT) ? static_cast<ZMSceneObject *>(target) : nullptr;
}

// The Scene of the input, else the current scene.
ZMScene *InputSceneOrCurrent(const ZMBehaviorContext &iContext, int iInput) {
    ZMObject *scene = iContext.Behavior->GetInputParameterObject(iInput);
    return ZMIsChildClassOf(scene, ZMCID_SCENE) ? static_cast<ZMScene *>(scene) : CurrentScene(iContext);
}

// Null when the context has no current level, so a caller that dereferences the result must test
// it first, as CopyActivation does.
ZMScene *LevelScene(const ZMBehaviorContext &iContext) {
    ZMLevel *level = iContext.Context->GetCurrentLevel();
    return level ? level->GetLevelScene() : nullptr;
}

// ---------------------------------------------------------------------------
// Global states

int DeactivateGlobalState(const ZMBehaviorContext &iContext) {
    PassThrough(iContext.Behavior);
    InputState(iContext.Behavior, kNoValidState)->Deactivate();
    return ZMBR_OK;
}

int ActivateGlobalState(const ZMBehaviorContext &iContext) {
    PassThrough(iContext.Behavior);
    InputState(iContext.Behavior, kNoState)->Activate();
    return ZMBR_OK;
}

int IsGlobalStateActive(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // The input is switched off by hand instead of through PassThrough, because the output depends
    // on the answer: 0 is "True" and 1 is "False". InputState runs before ActivateOutput, so a
    // missing state throws with neither output activated.
    behavior->ActivateInput(0, FALSE);
    behavior->ActivateOutput(InputState(behavior, kNoValidState)->IsActive() ? 0 : 1);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Object states and initial conditions

int ReadState(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMObject *target = behavior->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    // An empty or unreadable input gives null and leaves the target as it is, with ZMBR_OK. The
    // chunk stays with whoever supplied it and is not deleted here, so one saved state can be read
    // many times.
    if (ZMStateChunk *chunk = InputValue<ZMStateChunk *>(behavior, 0, nullptr))
        ZMReadObjectState(target, chunk);
    return ZMBR_OK;
}

int SaveState(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMObject *target = behavior->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    ZMStateChunk *state = ZMSaveObjectState(target, kEveryState);
    ZMParameterOut *output = behavior->GetOutputParameter(0);
    ZMStateChunk **held = output ? static_cast<ZMStateChunk **>(output->GetWriteDataPtr()) : nullptr;
    // With nowhere to store the chunk, nobody would own it, so it is deleted here. When the save
    // gave no chunk, the one already held by the output stays in place.
    if (!held || !state) {
        ZMDeleteStateChunk(state);
        return ZMBR_OK;
    }
    // The output parameter owns its chunk. The previous one is deleted before the pointer is
    // overwritten, so running the block in a loop keeps one chunk alive per output. DataChanged
    // comes last, once the new pointer is in place.
    ZMDeleteStateChunk(*held);
    *held = state;
    output->DataChanged();
    return ZMBR_OK;
}

int SetIC(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMSceneObject *target = TargetSceneObject(behavior);
    if (!target)
        return ZMBR_TARGETERROR;
    ZMScene *scene = CurrentScene(iContext);
    if (!scene)
        return ZMBR_GENERICERROR;
    // The initial value is kept per scene, so an object that is not in the playing scene is
    // skipped and the block still returns ZMBR_OK. The new chunk is handed to the scene and not
    // deleted here.
    if (scene->IsObjectHere(target))
        scene->SetObjectInitialValue(target, ZMSaveObjectState(target, kEveryState));
    return ZMBR_OK;
}

int RestoreIC(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMSceneObject *target = TargetSceneObject(behavior);
    if (!target)
        return ZMBR_TARGETERROR;
    ZMScene *scene = CurrentScene(iContext);
    if (!scene)
        return ZMBR_GENERICERROR;
    // Mirrors SetIC: the same scene and the same membership test. An object without an initial
    // value there keeps its present state. The chunk remains the scene's, so the restore can be
    // repeated.
    if (scene->IsObjectHere(target))
        if (ZMStateChunk *initial = scene->GetObjectInitialValue(target))
            ZMReadObjectState(target, initial);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Scenes

int RemoveObjectFromScene(const ZMBehaviorContext &iContext) {
    PassThrough(iContext.Behavior);
    ZMSceneObject *target = TargetSceneObject(iContext.Behavior);
    // An empty "Scene" input means the scene being played here, unlike in LaunchScene, where it
    // means the level scene.
    ZMScene *scene = InputSceneOrCurrent(iContext, 0);
    if (target && scene)
        scene->RemoveObjectFromScene(target, TRUE);
    return ZMBR_OK;
}

// Gives the target in iScene the flags it has where it lives now, and does the same for its
// scripts. The target must already have been added to iScene.
void CopyActivation(const ZMBehaviorContext &iContext, ZMSceneObject *iTarget, ZMScene *iScene) {
    ZMScene *current = CurrentScene(iContext);
    // The playing scene is the source when it holds the target, otherwise the level scene. With
    // neither, the flags given by the addition stand.
    ZMScene *from = current && current->IsObjectHere(iTarget) ? current : LevelScene(iContext);
    if (!from)
        return;
    iScene->SetObjectFlags(iTarget, from->GetObjectFlags(iTarget));
    if (!ZMIsChildClassOf(iTarget, ZMCID_BEOBJECT))
        return;
    ZMBeObject *object = static_cast<ZMBeObject *>(iTarget);
    // Scripts carry scene flags of their own. Copying the object's flags alone would leave each
    // script with the start setting it got when the object was added.
    for (int i = 0; i < object->GetScriptCount(); ++i)
        iScene->SetObjectFlags(object->GetScript(i), from->GetObjectFlags(object->GetScript(i)));
}

// Translates an activity option into the matching scene entry flag. Another value gives 0, and
// since AddObjectToScene has cleared kStartFlags by then, the object ends up with none of the
// three.
ZMDWORD StartFlag(int iActivity) {
    switch (iActivity) {
    case ZM_SCENEOBJECTACTIVITY_ACTIVATE:
        return ZM_SCENEENTRY_ACTIVATE;
    case ZM_SCENEOBJECTACTIVITY_DEACTIVATE:
        return ZM_SCENEENTRY_DEACTIVATE;
    case ZM_SCENEOBJECTACTIVITY_DONOTHING:
        return ZM_SCENEENTRY_LEAVE;
    default:
        return 0;
    }
}

int AddObjectToScene(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMSceneObject *target = TargetSceneObject(behavior);
    ZMScene *scene = InputSceneOrCurrent(iContext, 0);
    if (!target || !scene)
        return ZMBR_OK;
    // The addition comes first because the flags set below belong to the object's entry in this
    // scene.
    scene->AddObjectToScene(target, TRUE);
    const int activity = InputValue<int>(behavior, 2, 0);
    // A copy wins over the activity option, which is then ignored. When the scene is the playing
    // one there is nothing to copy from elsewhere, so the option applies even with the copy input
    // TRUE. For example, ZM_SCENEOBJECTACTIVITY_DEACTIVATE on an entry flagged
    // ZM_SCENEENTRY_ACTIVATE removes that flag, sets ZM_SCENEENTRY_DEACTIVATE and keeps the
    // unrelated bits. Option 0 leaves the flags alone.
    if (InputValue<BOOL>(behavior, 1, FALSE) && scene != CurrentScene(iContext))
        CopyActivation(iContext, target, scene);
    else if (activity != 0)
        scene->SetObjectFlags(target, (scene->GetObjectFlags(target) & ~kStartFlags) | StartFlag(activity));
    return ZMBR_OK;
}

int LaunchScene(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMLevel *level = iContext.Context->GetCurrentLevel();
    if (!level)
        return ZMBR_OK;
    ZMObject *input = behavior->GetInputParameterObject(0);
    ZMScene *scene =
        ZMIsChildClassOf(input, ZMCID_SCENE) ? static_cast<ZMScene *>(input) : level->GetLevelScene();
    ZMDWORD activity = ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT;
    ZMDWORD reset = ZM_SCENEOBJECTRESET_SCENEDEFAULT;
    // The prototype declares input 1 as activity flags, so a BOOL found there identifies the other
    // layout. Activity then stays at the scene default, and FALSE or an unreadable value turns the
    // reset off.
    if (IsInputOfType(behavior, 1, GUID_BOOL)) {
        // The older layout: a reset flag alone.
        if (!InputValue<BOOL>(behavior, 1, FALSE))
            reset = ZM_SCENEOBJECTRESET_DONOTHING;
    } else {
        activity = InputValue<ZMDWORD>(behavior, 1, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT);
        reset = InputValue<ZMDWORD>(behavior, 2, ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    }
    // The level is only told which scene comes next. Naming the scene that already plays does
    // nothing unless a reset is asked for explicitly, so a block triggered on each frame does not
    // keep relaunching it.
    if (scene != level->GetCurrentScene() || reset == ZM_SCENEOBJECTRESET_RESET)
        level->SetNextActiveScene(scene, activity, reset);
    return ZMBR_OK;
}

int GetCurrentScene(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMScene *scene = CurrentScene(iContext);
    // The level scene is reported as null. Fed into the "Scene" input of Launch Scene, that null
    // selects the level scene again, so the two blocks agree.
    behavior->SetOutputParameterObject(0, scene == LevelScene(iContext) ? nullptr : scene);
    return ZMBR_OK;
}

// Last step of the creation functions below. Flags of 0 mean that SetBehaviorFlags is not called,
// which leaves the prototype's behavior flags as NewPrototype made them.
ZMERROR MakeProto(ZMBehaviorPrototype **oPrototype, ZMBehaviorPrototype *iPrototype, ZMBEHAVIORFCT iFunction,
                  ZMDWORD iBehaviorFlags = 0) {
    iPrototype->SetFunction(iFunction);
    if (iBehaviorFlags)
        iPrototype->SetBehaviorFlags(iBehaviorFlags);
    *oPrototype = iPrototype;
    return ZMERR_OK;
}

} // namespace

ZMERROR CreateDeactivateGlobalStateProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Deactivate Global State");
    prototype->DeclareInParameter("State", GUID_STATE);
    return MakeProto(oPrototype, prototype, DeactivateGlobalState);
}

ZMERROR CreateIsGlobalStateActiveProto(ZMBehaviorPrototype **oPrototype) {
    // The output order is fixed by IsGlobalStateActive, which activates position 0 for an active
    // state and 1 otherwise.
    ZMBehaviorPrototype *prototype = NewPrototype("Is Global State Active", {"In"}, {"True", "False"});
    prototype->DeclareInParameter("State", GUID_STATE);
    return MakeProto(oPrototype, prototype, IsGlobalStateActive);
}

ZMERROR CreateActivateGlobalStateProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Activate Global State");
    prototype->DeclareInParameter("State", GUID_STATE);
    return MakeProto(oPrototype, prototype, ActivateGlobalState);
}

ZMERROR CreateReadStateProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Read State");
    prototype->DeclareInParameter("Object State", GUID_STATECHUNK);
    // ZMBEHAVIOR_TARGETABLE goes with the blocks whose function calls GetTarget. The global state
    // blocks, Launch Scene and Get Current Scene work without a target and omit it.
    return MakeProto(oPrototype, prototype, ReadState, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateSaveStateProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Save State");
    prototype->DeclareOutParameter("Object State", GUID_STATECHUNK);
    return MakeProto(oPrototype, prototype, SaveState, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateRestoreICProto(ZMBehaviorPrototype **oPrototype) {
    return MakeProto(oPrototype, NewPrototype("Restore IC"), RestoreIC, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateSetICProto(ZMBehaviorPrototype **oPrototype) {
    return MakeProto(oPrototype, NewPrototype("Set IC"), SetIC, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateRemoveObjectFromSceneProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Remove Object From Scene");
    prototype->DeclareInParameter("Scene", GUID_SCENE);
    return MakeProto(oPrototype, prototype, RemoveObjectFromScene, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateAddObjectToSceneProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Add Object To Scene");
    // AddObjectToScene reads these by position: scene 0, copy 1, activity 2. Reordering the
    // declarations would make it read the wrong values.
    prototype->DeclareInParameter("Scene", GUID_SCENE);
    prototype->DeclareInParameter("Copy Current Scene Activation", GUID_BOOL);
    prototype->DeclareInParameter("Activity Options", GUID_SCENEACTIVITYFLAGS, "0");
    return MakeProto(oPrototype, prototype, AddObjectToScene, ZMBEHAVIOR_TARGETABLE);
}

ZMERROR CreateLaunchSceneProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Launch Scene");
    prototype->DeclareInParameter("Scene", GUID_SCENE);
    prototype->DeclareInParameter("Activity Options", GUID_SCENEACTIVITYFLAGS, "0");
    prototype->DeclareInParameter("Reset Options", GUID_SCENERESETFLAGS, "0");
    return MakeProto(oPrototype, prototype, LaunchScene);
}

ZMERROR CreateGetCurrentSceneProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Get Current Scene");
    prototype->DeclareOutParameter("Scene", GUID_SCENE);
    return MakeProto(oPrototype, prototype, GetCurrentScene);
}

} // namespace Narratives
