// "Edit File" and "Get Host Platform": the system's editor for a file, and
// the platform the engine reports.

#include "blocks/bbaddons2/BBAddons2_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/system/YxLibrary.h"
#include "foundation/system/YxShell.h"

#include <string>

namespace BBAddons2 {

namespace {

enum { kOK, kError };

ZMERROR CreateEditFilePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Edit File", {"In"}, {"OK", "Error"}, {{kInput, "File", GUID_STRING}}, 0, ZMEditFile}, oPrototype,
        ZMCreateRuntimeBehaviorPrototype);
}

ZMERROR CreateGetHostPlatformPrototype(ZMBehaviorPrototype **oPrototype) {
    PrototypeDescription block = {
        "Get Host Platform", {"On"}, {"Exit On"}, {{kOutput, "Platform", GUID_HOSTPLATFORM}}, 0,
        ZMGetHostPlatform};
    // Zero takes the place of the description's default, and the prototype then keeps the flags it
    // was made with.
    block.prototypeFlags = 0;
    return MakePrototype(block, oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// A name that is not absolute lies in the folder of the last composition
// loaded; before any load it stays as it is.
std::string EditedPath(ZMContext *iContext, const char *iFile) {
    if (iContext->GetPathManager()->IsAbsolutePath(iFile))
        return iFile;
    // With c:/demo/show.zco loaded last, notes.txt is looked for in c:/demo. The extension
    // argument is null because iFile carries its own. The std::string is made within the return
    // statement, while the YxPathMaker still exists.
    const YxPathSplitter last(iContext->GetLastZcoLoaded());
    return YxPathMaker(last.GetDrive(), last.GetDir(), iFile, nullptr).GetFileName();
}

} // namespace

ZMObjectDeclaration *EditFileDeclaration() {
    return DeclareBlock({"Edit File", ZMGUID(0x0c0a728d, 0x21ad1a13), "Edits the file", "Narratives/Files",
                         ZMCID_BEOBJECT, CreateEditFilePrototype});
}

ZMObjectDeclaration *GetHostPlatformDeclaration() {
    return DeclareBlock({"Get Host Platform", ZMGUID(0x1f8a51cd, 0xa5a28e7c), "Gets the  host platform",
                         "Optimizations/System", ZMCID_BEOBJECT, CreateGetHostPlatformPrototype});
}

int ZMEditFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    // Null when the block has no such value. It is replaced by an empty name, since EditedPath
    // turns its argument into a std::string, which must not be built from null.
    const auto *stored = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    const std::string path = EditedPath(iContext.Context, stored ? stored : "");
    // A failure shows in the Error output alone; the block itself still returns ZMBR_OK.
    block->ActivateOutput(YxEditFile(path.c_str()) ? kOK : kError);
    return ZMBR_OK;
}

int ZMGetHostPlatform(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        block->ActivateOutput(0);
    }
    const int platform = YxGetPlatform();
    // The platform is written at each call, while Exit On is activated only when On was.
    block->SetOutputParameterValue(0, &platform, 0);
    return ZMBR_OK;
}

} // namespace BBAddons2
