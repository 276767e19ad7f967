// The module's record, its declarations and the parts every block shares.

#include "blocks/narratives/NarrativesLibrary.h"
#include "blocks/narratives/Narratives_internal.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMRenderClassIds.h"

namespace Narratives {

namespace {

// Builds the module's static face to the engine: one plug-in record and a table from which each
// building block's declaration is made. RegisterBehaviorDeclarations walks the table and registers
// a declaration per row, handing over the row's creation function, which builds the block's
// prototype. The creation functions of the real blocks come from the module's other sources, and
// only the dummy's is defined here. The second half holds small helpers that block functions call
// while running, to build prototypes, pass control through, read inputs and wake an object's
// scripts. Apart from the plug-in record, nothing here changes after start-up.
constexpr ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
// The Interface building-block library, which "Dummy0" names as needed.
constexpr ZMGUID kInterfaceLibraryGuid(0x44700134, 0x553862C0);
// Every declaration carries this same version, whichever block it describes.
constexpr ZMDWORD kVersion = 0x10000;
constexpr const char *kScenes = "Narratives/Scene Management";
constexpr const char *kStates = "Narratives/States";
constexpr const char *kObjects = "Narratives/Object Management";
constexpr const char *kScripts = "Narratives/Script Management";

// The one record behind ZMGetPluginInfo. It has static lifetime because callers receive its
// address.
ZMPluginInfo g_Info;

// The prototype's own name is "yop", while the declaration calls the block "Dummy0". It gets flags
// 4 where NewPrototype sets 1, and it declares no input, output or function.
ZMERROR CreateDummyProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("yop");
    prototype->SetFlags(4);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// One row of the table. The strings are held as bare pointers, so they must outlive registration,
// which string literals do.
struct BlockDeclaration {
    const char *name;
    ZMGUID guid;
    const char *category;
    const char *description;
    // The three loader rows narrow this to a texture, a sprite or a wave sound, matching the
    // target checks the loaders make when they run. The other rows use ZMCID_BEOBJECT.
    ZM_CLASSID compatibleClass;
    ZMPROTOTYPECREATIONFCT create;
};

// Rows are registered in this order, and the GUID is what identifies a block, not the name:
// "Object Rename" stands here twice, with different GUIDs and creation functions. A new block
// needs a row here, a GUID in the header and a creation function, and the count in the header's
// comment then changes too.
const BlockDeclaration kBlocks[] = {
    {"Get Current Scene", ZM_GETCURRENTSCENE_GUID, kScenes,
     "Returns the scene that is currently being played.", ZMCID_BEOBJECT, CreateGetCurrentSceneProto},
    {"Launch Scene", ZM_LAUNCHSCENE_GUID, kScenes, "Launches a specified scene.", ZMCID_BEOBJECT,
     CreateLaunchSceneProto},
    {"Add Object To Scene", ZM_ADDOBJECTTOSCENE_GUID, kScenes, "Add an object to a specified scene.",
     ZMCID_BEOBJECT, CreateAddObjectToSceneProto},
    {"Remove Object From Scene", ZM_REMOVEOBJECTFROMSCENE_GUID, kScenes,
     "Remove an object from a specified scene.", ZMCID_BEOBJECT, CreateRemoveObjectFromSceneProto},
    {"Set IC", ZM_SETIC_GUID, kStates, "Saves an object's Initial Condition in the scene being played.",
     ZMCID_BEOBJECT, CreateSetICProto},
    {"Restore IC", ZM_RESTOREIC_GUID, kStates,
     "Restores an object's Initial Condition for the scene being played.", ZMCID_BEOBJECT,
     CreateRestoreICProto},
    {"Save State", ZM_SAVESTATE_GUID, kStates, "Saves an object state.", ZMCID_BEOBJECT,
     CreateSaveStateProto},
    {"Read State", ZM_READSTATE_GUID, kStates, "Read an object state.", ZMCID_BEOBJECT, CreateReadStateProto},
    {"Activate Global State", ZM_ACTIVATEGLOBALSTATE_GUID, kStates,
     "Enters the system in the given global state.", ZMCID_BEOBJECT, CreateActivateGlobalStateProto},
    {"Is Global State Active", ZM_ISGLOBALSTATEACTIVE_GUID, kStates,
     "Checks to see if the system is in a specified global state.", ZMCID_BEOBJECT,
     CreateIsGlobalStateActiveProto},
    {"Deactivate Global State", ZM_DEACTIVATEGLOBALSTATE_GUID, kStates,
     "Exit the system from the given global state.", ZMCID_BEOBJECT, CreateDeactivateGlobalStateProto},
    {"Object Create", ZM_OBJECTCREATE_GUID, kObjects, "Creates an object", ZMCID_BEOBJECT,
     CreateObjectCreateProto},
    {"Object Load", ZM_OBJECTLOAD_GUID, kObjects, "Loads a local file, containing one or more objects",
     ZMCID_BEOBJECT, CreateObjectLoadProto},
    {"Object Copy", ZM_OBJECTCOPY_GUID, kObjects, "Duplicates objects", ZMCID_BEOBJECT,
     CreateObjectCopyProto},
    {"Object Delete", ZM_OBJECTDELETE_GUID, kObjects, "Deletes an object", ZMCID_BEOBJECT,
     CreateObjectDeleteProto},
    {"Object Rename", ZM_OBJECTRENAME_GUID, kObjects, "Renames an object", ZMCID_BEOBJECT,
     CreateObjectRenameProto},
    {"Object Rename", ZM_TARGETRENAME_GUID, kObjects, "Renames an object", ZMCID_BEOBJECT,
     CreateTargetRenameProto},
    {"Delete Dynamic Objects", ZM_DELETEDYNAMICOBJECTS_GUID, kObjects,
     "Deletes all the dynamic objects in memory", ZMCID_BEOBJECT, CreateDeleteDynamicObjectsProto},
    {"Texture Load", ZM_TEXTURELOAD_GUID, kObjects, "Loads a texture file into a texture or a Sprite.",
     ZMCID_TEXTURE, CreateTextureLoadProto},
    {"Sprite Load", ZM_SPRITELOAD_GUID, kObjects, "Loads a sprite file into a sprite or a ABPosFinder.",
     ZMCID_SPRITE, CreateSpriteLoadProto},
    {"Sound Load", ZM_SOUNDLOAD_GUID, kObjects, "Loads a sound file into a sound object", ZMCID_WAVESOUND,
     CreateSoundLoadProto},
    {"Activate Object", ZM_ACTIVATEOBJECT_GUID, kScripts,
     "Activates all the scripts of an object, either in the state they were before deactivation or once "
     "reset.",
     ZMCID_BEOBJECT, CreateActivateObjectProto},
    {"Activate Script", ZM_ACTIVATESCRIPT_GUID, kScripts,
     "Activates a script, either in the state it was before deactivation or once reset.", ZMCID_BEOBJECT,
     CreateActivateScriptProto},
    {"Deactivate Object", ZM_DEACTIVATEOBJECT_GUID, kScripts,
     "De-activates all the scripts of an object in the current scene.", ZMCID_BEOBJECT,
     CreateDeactivateObjectProto},
    {"Deactivate Script", ZM_DEACTIVATESCRIPT_GUID, kScripts, "Deactivates a Script.", ZMCID_BEOBJECT,
     CreateDeactivateScriptProto},
    {"Execute Script", ZM_EXECUTESCRIPT_GUID, kScripts, "Executes a script.", ZMCID_BEOBJECT,
     CreateExecuteScriptProto},
    {"Call Script", ZM_CALLSCRIPT_GUID, kScripts, "Calls immediatly a script.", ZMCID_BEOBJECT,
     CreateCallScriptProto},
    {"Attach Script", ZM_ATTACHSCRIPT_GUID, kScripts, "Attach a script on an entity.", ZMCID_BEOBJECT,
     CreateAttachScriptProto},
    {"Dummy0", ZM_DUMMY0_GUID, "", "", ZMCID_BEOBJECT, CreateDummyProto},
};

} // namespace

int ZMGetPluginInfoCount() {
    return 1;
}

// The position is ignored because ZMGetPluginInfoCount reports a single record. Each call refills
// the same static object and returns the same address, so a pointer from an earlier call stays
// valid.
ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Info = {ZM_NARRATIVES_GUID,
              ZMFileExtension(""),
              "Narratives Building Blocks",
              "Zormanel",
              "Narratives Building Blocks",
              1,
              nullptr,
              ZM_PLUGIN_BEHAVIOR_DLL,
              nullptr};
    return &g_Info;
}

// Turns each table row into a declaration and adds it to the caller's array. Author and version
// are common to all rows and the rest comes from the row itself.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (const BlockDeclaration &block : kBlocks) {
        ZMObjectDeclaration *declaration =
            ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", kVersion}, block.name, block.description,
                                     block.category, block.guid, block.compatibleClass, block.create);
        // The dependency is attached before the declaration is registered, and only this one row
        // has it. The comparison goes by GUID, so renaming the row does not break it.
        if (block.guid == ZM_DUMMY0_GUID)
            declaration->NeedManager(kInterfaceLibraryGuid);
        ZMRegisterBehavior(*oDeclarations, declaration);
    }
}

// ---------------------------------------------------------------------------
// What the blocks share

ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs,
                                  std::initializer_list<const char *> iOutputs) {
    // Inputs and outputs are declared in list order, and that order fixes their indices. For
    // {"Out", "Failed"} the output "Out" is 0 and "Failed" is 1, which is what index constants
    // such as kDoneOutput count on.
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    for (const char *input : iInputs)
        prototype->DeclareInput(input);
    for (const char *output : iOutputs)
        prototype->DeclareOutput(output);
    prototype->SetFlags(1);
    return prototype;
}

// For blocks that finish in one go: input 0 is switched off so that the block does not start again
// from the same signal, then output 0 passes control on. It needs at least one input and one
// output.
void PassThrough(ZMBehavior *iBehavior) {
    iBehavior->ActivateInput(0, FALSE);
    iBehavior->ActivateOutput(0);
}

// Gives the text of an input parameter, with an empty string in place of a null pointer so that
// callers can build an XString without a check. The text is not copied here; the loaders put it in
// an XString before they resolve or keep it.
const char *InputText(ZMBehavior *iBehavior, int iInput) {
    const char *text = static_cast<const char *>(iBehavior->GetInputParameterReadDataPtr(iInput));
    return text ? text : "";
}

// Compares the parameter's type with the type the parameter manager has for the GUID. A missing
// parameter, context or manager gives FALSE rather than a failure, and the match is exact: no
// derived or compatible type is looked for.
BOOL IsInputOfType(ZMBehavior *iBehavior, int iInput, ZMGUID iType) {
    ZMParameterIn *input = iBehavior->GetInputParameter(iInput);
    ZMParameterManager *types =
        iBehavior->GetContext() ? iBehavior->GetContext()->GetParameterManager() : nullptr;
    return input && types && input->GetType() == types->GuidToType(iType);
}

ZMScene *CurrentScene(const ZMBehaviorContext &iContext) {
    return iContext.CurrentScene;
}

// Makes the object active in the current scene unless it already is, so an object that is already
// running is left untouched. Without a current scene nothing happens.
void AwakeOwner(const ZMBehaviorContext &iContext, ZMObject *iObject) {
    ZMScene *scene = CurrentScene(iContext);
    // The class check has to come before the cast below, since the caller may pass an object of
    // any class.
    if (!scene || !ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        return;
    ZMBeObject *object = static_cast<ZMBeObject *>(iObject);
    if (!scene->IsObjectActive(object))
        scene->Activate(object, FALSE);
}

} // namespace Narratives
