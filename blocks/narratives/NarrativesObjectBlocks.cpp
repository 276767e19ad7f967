// The object blocks: create, load, copy, rename and delete objects.

#include "blocks/narratives/Narratives_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMVariableManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <cstring>

namespace Narratives {

namespace {

// Pairs the functions that run a block with the Create...Proto functions that declare its inputs,
// outputs and settings. The run functions read parameters and settings by index, so the order of
// the declarations in a Proto function is a contract with its run function. Object Load is the one
// block split over several steps: ObjectLoad hands over to UnloadFile and LoadFile, which share
// the list of object IDs kept in output parameter 0 from one call to the next. Object Create and
// Object Load also enter their objects into the current level, when there is one.
constexpr ZMDWORD kEveryMessage = 0xFFFFFFFF;
// Option bit that ObjectCopy adds for CopyObjects, independently of ZM_CREATION_DYNAMIC.
constexpr ZMDWORD kAwake = 0x20;
constexpr ZMDWORD kCopyCallbackMask = 0x400;
// Load options of the files Object Load reads.
constexpr ZMDWORD kLoadOptions = 0x23;
// kLoadOptions with one more bit, 0x23 | 0x10 = 0x33; LoadFile picks it when the Dynamic setting
// is on.
constexpr ZMDWORD kDynamicLoadOptions = 0x33;
// Load mode passed for meshes and for materials when their reuse input is on; 0 is passed when it
// is off.
constexpr int kReuse = 3;
// Context variable that LoadFile overwrites for the length of one load and then writes back.
constexpr const char *kKeepStartingActivity = "Compatibility/KeepSAS";

ZMDependencies *InputDependencies(ZMBehavior *iBehavior, int iInput) {
    return InputValue<ZMDependencies *>(iBehavior, iInput, nullptr);
}

// ---------------------------------------------------------------------------
// Delete Dynamic Objects, Object Rename, Object Delete

int DeleteDynamicObjects(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMObject *scene = behavior->GetInputParameterObject(0);
    // An input that is not a scene becomes nullptr, so the cleanup is requested without naming a
    // scene.
    iContext.Context->RequestDynamicObjectsCleanup(
        ZMIsChildClassOf(scene, ZMCID_SCENE) ? static_cast<ZMScene *>(scene) : nullptr);
    return ZMBR_OK;
}

// PassThrough comes before the check, so it is also done when the object is missing; only the
// return code differs then.
int ObjectRename(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMObject *object = behavior->GetInputParameterObject(0);
    if (!object)
        return ZMBR_PARAMETERERROR;
    object->SetName(InputText(behavior, 1));
    return ZMBR_OK;
}

// Works on the block's target, so the name is input 0 here and not input 1 as in ObjectRename.
int TargetRename(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMObject *target = behavior->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    target->SetName(InputText(behavior, 0));
    return ZMBR_OK;
}

int ObjectDelete(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    // Two parameter layouts are told apart by their count. With two or more inputs, input 0 is the
    // object and input 1 the dependencies; with fewer, the target is deleted and input 0 holds the
    // dependencies. The same flag must pick both, or the object would be read as dependencies.
    const BOOL current = behavior->GetInputParameterCount() >= 2;
    ZMObject *victim = current ? behavior->GetInputParameterObject(0) : behavior->GetTarget();
    if (!victim)
        return ZMBR_TARGETERROR;
    iContext.Context->DestroyObjectByID(victim->GetID(), 0, InputDependencies(behavior, current ? 1 : 0));
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Object Copy

int ObjectCopy(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    // The two arrays grow in step: the copy of originals[n] belongs to output outputs[n]. Skipped
    // inputs make the indices drift apart. With A, nothing and B on inputs 1 to 3, originals is
    // {A, B} and outputs is {0, 2}, so the copy of B goes to output 2 and not to output 1.
    XObjectPointerArray originals;
    XArray<int> outputs;
    for (int i = 1; i < behavior->GetInputParameterCount(); ++i) {
        ZMObject *original = behavior->GetInputParameterObject(i);
        // IsHere keeps an object given on two inputs from being copied twice; only the output of
        // its first input is written then.
        if (original && !ZMIsChildClassOf(original, ZMCID_LEVEL) && !originals.IsHere(original)) {
            originals.PushBack(original);
            outputs.PushBack(i - 1);
        }
    }
    if (originals.Size() == 0)
        return ZMBR_OK;
    ZMDWORD options = 0;
    // A block with a version below 0x20000 gets kAwake whatever its setting says.
    if (LocalValue<BOOL>(behavior, 1, TRUE) || behavior->GetVersion() < 0x20000)
        options |= kAwake;
    if (LocalValue<BOOL>(behavior, 0, TRUE))
        options |= ZM_CREATION_DYNAMIC;
    const XArray<ZM_ID> &copies =
        iContext.Context->CopyObjects(originals, InputDependencies(behavior, 0), options);
    // Relies on the IDs coming back in the order of the originals. Both sizes bound the loop, so a
    // shorter result leaves the remaining outputs as they were.
    for (int i = 0; i < originals.Size() && i < copies.Size(); ++i)
        behavior->SetOutputParameterObject(outputs[i], iContext.Context->GetObject(copies[i]));
    return ZMBR_OK;
}

// Each original has an output before its position, of its type and name.
int ObjectCopyCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    // Input 0 holds the dependency options, hence the offset: inputs 1 and 2 belong to outputs 0
    // and 1. ObjectCopy uses the same offset, so the two have to change together. Missing outputs
    // are added, but none is removed when there are fewer inputs.
    for (int i = 1; i < behavior->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = behavior->GetInputParameter(i);
        ZMParameterOut *output = behavior->GetOutputParameter(i - 1);
        if (!output)
            output = behavior->CreateOutputParameterByType(input->GetName(), input->GetType());
        if (!output)
            continue;
        // Compared first, so an output that already has the right type is not set again.
        if (output->GetType() != input->GetType())
            output->SetType(input->GetType());
        output->SetName(input->GetName());
    }
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Object Load

enum { kLoadInput, kUnloadInput };
// Follows the order of the output names in CreateObjectLoadProto, as the enum above follows its
// input names.
enum { kLoadedOutput, kUnloadedOutput, kFailedOutput };
// Follows the order of the DeclareInParameter calls in CreateObjectLoadProto; a parameter inserted
// there needs its entry at the same place here.
enum {
    kFileInput,
    kMasterNameInput,
    kFilterInput,
    kAddToSceneInput,
    kReuseMeshesInput,
    kReuseMaterialsInput
};

// Hands out the array pointer stored in output 0, so what TakeLoadedObjects writes there can be
// found by a later UnloadFile. Null when the value cannot be read, which callers have to check.
XObjectArray *LoadedObjects(ZMBehavior *iBehavior) {
    XObjectArray *objects = nullptr;
    if (iBehavior->GetOutputParameterValue(0, &objects) != ZMERR_OK)
        return nullptr;
    return objects;
}

// The list is edited through its pointer, without going through the output parameter, so the
// change is announced explicitly.
void NotifyLoadedObjects(ZMBehavior *iBehavior) {
    if (ZMParameterOut *output = iBehavior->GetOutputParameter(0))
        output->DataChanged();
}

// Whether the object can be the master: its name when one is given, else
// the last 3D or 2D entity without a parent.
BOOL IsMasterCandidate(ZMObject *iObject, ZM_CLASSID iFilter, const char *iMasterName) {
    // The filter holds for both ways of choosing: an object with the right name but of another
    // class is refused.
    if (!ZMIsChildClassOf(iObject, iFilter))
        return FALSE;
    // iMasterName must not be null, since its first character is read. When a name is given the
    // parent plays no part, and an object without a name cannot match; GetName is tested first
    // because strcmp does not accept null.
    if (*iMasterName)
        return iObject->GetName() && std::strcmp(iObject->GetName(), iMasterName) == 0;
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        return !static_cast<ZM3dEntity *>(iObject)->GetParent();
    if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY))
        return !static_cast<ZM2dEntity *>(iObject)->GetParent();
    return FALSE;
}

// Compositions carry native code: only local files are loaded. The file
// resolved in the data category; FALSE for a name that would be fetched.
BOOL ResolveLocalFile(ZMContext *iContext, const char *iName, XString &oFile) {
    ZMPathManager *paths = iContext->GetPathManager();
    oFile = iName;
    if (!paths || !*iName || paths->IsURL(iName))
        return FALSE;
    paths->ResolveFileName(oFile, 1);
    // Resolving rewrites oFile, so the URL test is repeated on the result. Callers should use
    // oFile only after TRUE.
    return !paths->IsURL(oFile.CStr());
}

void AddLoadedObjects(const ZMBehaviorContext &iContext, ZMLevel *iLevel, XObjectArray &iLoaded,
                      ZMScene *iScene) {
    // This call and the one with FALSE below bracket the additions. The loop skips objects with
    // continue, so the sequence is closed in every case; an early return would leave it open.
    iLevel->BeginAddSequence(TRUE);
    for (int i = 0; i < iLoaded.Size(); ++i) {
        ZMObject *object = iContext.Context->GetObject(iLoaded[i]);
        if (!object || ZMIsChildClassOf(object, ZMCID_BEHAVIOR))
            continue;
        // Scenes go to the level only and are not put into iScene, even when one is given.
        if (ZMIsChildClassOf(object, ZMCID_SCENE)) {
            iLevel->AddScene(static_cast<ZMScene *>(object));
            continue;
        }
        if (!ZMIsChildClassOf(object, ZMCID_SCENEOBJECT))
            continue;
        iLevel->AddObject(static_cast<ZMSceneObject *>(object));
        // A null iScene means that the object is added to the level alone.
        if (iScene && !ZMIsChildClassOf(object, ZMCID_LEVEL))
            iScene->AddObjectToScene(static_cast<ZMSceneObject *>(object), TRUE);
    }
    iLevel->BeginAddSequence(FALSE);
}

// Walks what was loaded into "Loaded Objects": the master found, a loaded
// level merged into the current one and destroyed, the rest added.
ZMObject *TakeLoadedObjects(const ZMBehaviorContext &iContext, ZMObjectArray &iObjects, BOOL iAddToScene) {
    ZMBehavior *behavior = iContext.Behavior;
    XObjectArray *loaded = LoadedObjects(behavior);
    const ZM_CLASSID filter = InputValue<ZM_CLASSID>(behavior, kFilterInput, ZMCID_3DOBJECT);
    const char *masterName = InputText(behavior, kMasterNameInput);
    ZMObject *master = nullptr;
    ZMLevel *loadedLevel = nullptr;
    // Used when the output has no array, so the code below needs no second path. The IDs are then
    // gone on return, and UnloadFile has nothing to destroy.
    XObjectArray scratch;
    XObjectArray &ids = loaded ? *loaded : scratch;
    // The list describes a single load. A second Load without an Unload between them replaces the
    // IDs, and Unload then destroys only the objects of the latest load.
    ids.Resize(0);
    for (iObjects.Reset(); !iObjects.EndOfList(); iObjects.Next()) {
        ZMObject *object = iObjects.GetData(iContext.Context);
        if (!object)
            continue;
        ids.PushBack(object->GetID());
        if (ZMIsChildClassOf(object, ZMCID_LEVEL))
            loadedLevel = static_cast<ZMLevel *>(object);
        // There is no break, so a later candidate replaces an earlier one: with parentless
        // entities A and then B and no name given, B becomes the master.
        if (IsMasterCandidate(object, filter, masterName))
            master = object;
    }
    ZMLevel *level = iContext.Context->GetCurrentLevel();
    // The comparison with the current level keeps it from being merged into itself and then
    // destroyed.
    if (loadedLevel && level && loadedLevel != level) {
        level->Merge(loadedLevel);
        // The ID and the master pointer are dropped before the level is destroyed; otherwise the
        // list and the Master Object output would refer to an object that no longer exists.
        ids.Remove(loadedLevel->GetID());
        if (master == loadedLevel)
            master = nullptr;
        iContext.Context->DestroyObject(loadedLevel);
    } else if (level) {
        // Runs when no merge took place. After a merge iAddToScene has no effect, because only
        // this path uses it.
        AddLoadedObjects(iContext, level, ids, iAddToScene ? CurrentScene(iContext) : nullptr);
    }
    return master;
}

void LoadFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMContext *context = iContext.Context;
    behavior->ActivateInput(kLoadInput, FALSE);
    const BOOL dynamic = LocalValue<BOOL>(behavior, 0, TRUE);
    ZMVariableManager *variables = context->GetVariableManager();
    // Starts at 0, which is the value written back if GetValue does not supply one.
    int keepActivity = 0;
    if (variables) {
        variables->GetValue(kKeepStartingActivity, keepActivity);
        variables->SetValue(kKeepStartingActivity, LocalValue<BOOL>(behavior, 1, FALSE) ? 1 : 0);
    }
    ZMLevel *level = context->GetCurrentLevel();
    // The level's own scene is excluded: when it is the current one, the objects are added through
    // the level alone. Without a current scene the result is FALSE as well.
    const BOOL addToScene = InputValue<BOOL>(behavior, kAddToSceneInput, TRUE) && CurrentScene(iContext) &&
                            !(level && CurrentScene(iContext) == level->GetLevelScene());
    // The first two modes are read and passed back unchanged; only the last two follow the inputs.
    context->SetAutomaticLoadMode(context->GetAutomaticLoadMode(0), context->GetAutomaticLoadMode(1),
                                  InputValue<BOOL>(behavior, kReuseMeshesInput, TRUE) ? kReuse : 0,
                                  InputValue<BOOL>(behavior, kReuseMaterialsInput, TRUE) ? kReuse : 0);
    XString file;
    ZMObjectArray objects;
    ZMObject *master = nullptr;
    // The order matters: Load is not reached for a name that ResolveLocalFile refuses. Both kinds
    // of failure end at the Failed output and leave the list of loaded objects as it was.
    if (!ResolveLocalFile(context, InputText(behavior, kFileInput), file) ||
        context->Load(file.CStr(), &objects, dynamic ? kDynamicLoadOptions : kLoadOptions) != ZMERR_OK) {
        behavior->ActivateOutput(kFailedOutput);
    } else {
        behavior->ActivateOutput(kLoadedOutput);
        master = TakeLoadedObjects(iContext, objects, addToScene);
    }
    // Restored after TakeLoadedObjects, so merging and adding still run under the temporary value,
    // and restored after a failed load too.
    if (variables)
        variables->SetValue(kKeepStartingActivity, keepActivity);
    // Also written after a failure, with null, so the master of an earlier load does not stay in
    // the output.
    behavior->SetOutputParameterObject(1, master);
}

void UnloadFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(kUnloadInput, FALSE);
    // Activated before the list is looked at, so Unloaded is signalled even when there is nothing
    // to destroy.
    behavior->ActivateOutput(kUnloadedOutput);
    XObjectArray *loaded = LoadedObjects(behavior);
    if (!loaded)
        return;
    // The IDs are needed for this call, so the list is emptied only afterwards; a second Unload
    // then does not pass the same IDs again.
    iContext.Context->DestroyObjects(loaded->Begin(), loaded->Size());
    loaded->Resize(0);
}

int ObjectLoad(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // Unload is handled before Load. When both inputs are active the earlier objects go first and
    // the new file comes in after them; the other order would destroy what had just been loaded.
    if (behavior->IsInputActive(kUnloadInput))
        UnloadFile(iContext);
    if (behavior->IsInputActive(kLoadInput))
        LoadFile(iContext);
    NotifyLoadedObjects(behavior);
    return ZMBR_OK;
}

int ObjectLoadCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_RESET)
        return ZMBR_OK;
    // A reset only forgets the IDs; the objects themselves are not destroyed here.
    if (XObjectArray *loaded = LoadedObjects(iContext.Behavior))
        loaded->Resize(0);
    NotifyLoadedObjects(iContext.Behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Object Create

int ObjectCreate(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMContext *context = iContext.Context;
    PassThrough(behavior);
    const ZM_CLASSID type = InputValue<ZM_CLASSID>(behavior, 0, ZMCID_3DENTITY);
    // Tested on the class before anything is created. The block still returns ZMBR_OK, and its
    // output keeps the value it had, as it does when CreateObject fails.
    if (ZMClassIsChildOf(type, ZMCID_LEVEL)) {
        context->OutputToConsole("Cannot create a level", FALSE);
        return ZMBR_OK;
    }
    const ZMDWORD options = LocalValue<BOOL>(behavior, 0, TRUE) ? ZM_CREATION_DYNAMIC : 0;
    ZMObject *object = context->CreateObject(type, InputText(behavior, 1), options);
    if (!object)
        return ZMBR_OK;
    // An exact comparison, unlike the other class tests: classes derived from the 3D entity do not
    // get the frame flag. The flags already set are kept.
    if (object->GetClassID() == ZMCID_3DENTITY) {
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(object);
        entity->SetFlags(entity->GetFlags() | ZM_3DENTITY_FRAME);
    }
    // An object that is neither a scene nor a scene object is not added to the level, but is still
    // handed out through the output.
    if (ZMLevel *level = context->GetCurrentLevel()) {
        if (ZMIsChildClassOf(object, ZMCID_SCENE))
            level->AddScene(static_cast<ZMScene *>(object));
        else if (ZMIsChildClassOf(object, ZMCID_SCENEOBJECT))
            level->AddObject(static_cast<ZMSceneObject *>(object));
    }
    behavior->SetOutputParameterObject(0, object);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateDeleteDynamicObjectsProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Delete Dynamic Objects");
    prototype->DeclareInParameter("Scene", GUID_SCENE);
    prototype->SetFunction(DeleteDynamicObjects);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateObjectRenameProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Object Rename");
    prototype->DeclareInParameter("Object", GUID_OBJECT);
    prototype->DeclareInParameter("Name", GUID_STRING);
    prototype->SetFunction(ObjectRename);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// Carries the same block name as CreateObjectRenameProto but declares no Object input, because
// TargetRename takes the target and reads Name as input 0.
ZMERROR CreateTargetRenameProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Object Rename");
    prototype->DeclareInParameter("Name", GUID_STRING);
    prototype->SetFlags(4);
    prototype->SetBehaviorFlags(ZMBEHAVIOR_TARGETABLE);
    prototype->SetFunction(TargetRename);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateObjectDeleteProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Object Delete");
    prototype->DeclareInParameter("Object", GUID_OBJECT);
    prototype->DeclareInParameter("Dependency Options", GUID_DELETEDEPENDENCIES);
    prototype->SetFunction(ObjectDelete);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// Declares one original and one copy; ObjectCopy handles as many as the block has, and the
// callback supplies the further outputs. Dynamic and Awake Object are settings 0 and 1 in
// ObjectCopy.
ZMERROR CreateObjectCopyProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Object Copy");
    prototype->DeclareInParameter("Dependency Options", GUID_COPYDEPENDENCIES);
    prototype->DeclareInParameter("Original", GUID_BEOBJECT);
    prototype->DeclareOutParameter("Copy", GUID_BEOBJECT);
    prototype->DeclareSetting("Dynamic", GUID_BOOL, "TRUE");
    prototype->DeclareSetting("Awake Object", GUID_BOOL, "TRUE");
    prototype->SetBehaviorFlags(0x200);
    prototype->SetFunction(ObjectCopy);
    prototype->SetCallbackFunction(ObjectCopyCallback, kCopyCallbackMask);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// The names in braces and the input parameters are addressed through the enums above ObjectLoad,
// the two settings by plain index: 0 for Dynamic, 1 for Keep Starting Activity Status.
ZMERROR CreateObjectLoadProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype =
        NewPrototype("Object Load", {"Load", "Unload"}, {"Loaded", "Unloaded", "Failed"});
    prototype->DeclareInParameter("File", GUID_STRING);
    prototype->DeclareInParameter("Master Object Name", GUID_STRING);
    prototype->DeclareInParameter("Filter Class", GUID_CLASSID, "3D Object");
    prototype->DeclareInParameter("Add To Current Scene", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Reuse Meshes", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Reuse Materials/Textures", GUID_BOOL, "TRUE");
    prototype->DeclareOutParameter("Loaded Objects", GUID_OBJECTARRAY);
    prototype->DeclareOutParameter("Master Object", GUID_OBJECT);
    prototype->DeclareSetting("Dynamic", GUID_BOOL, "TRUE");
    prototype->DeclareSetting("Keep Starting Activity Status", GUID_BOOL, "FALSE");
    prototype->SetFunction(ObjectLoad);
    prototype->SetCallbackFunction(ObjectLoadCallback, kEveryMessage);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateObjectCreateProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Object Create");
    prototype->DeclareInParameter("Class", GUID_CLASSID, "3D Entity");
    prototype->DeclareInParameter("Name", GUID_STRING, "New Object");
    prototype->DeclareOutParameter("Object", GUID_OBJECT);
    prototype->DeclareSetting("Dynamic", GUID_BOOL, "TRUE");
    prototype->SetFunction(ObjectCreate);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Narratives
