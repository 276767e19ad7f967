// The library's record, declarations, parameter type and shared helpers.

#include "blocks/sounds/SoundsLibrary.h"

#include "blocks/sounds/SoundsBlocks.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMWaveSound.h"
#include "render/entities/ZM3dEntity.h"

namespace {

const ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
// One record with static lifetime, so the pointer that ZMGetPluginInfo returns stays valid after
// the call.
ZMPluginInfo g_Info;

} // namespace

// The common path of the library's declarations: it fills in the author and version and makes the
// block depend on the sound manager, so a block's own function supplies just what differs.
ZMObjectDeclaration *ZMDeclareSoundBlock(const char *iName, ZMGUID iGuid, const char *iCategory,
                                         ZM_CLASSID iClass, const char *iDescription,
                                         ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = ZMCreateBlockDeclaration(
        {kAuthorGuid, "Zormanel", 0x10000}, iName, iDescription, iCategory, iGuid, iClass, iCreate);
    declaration->NeedManager(ZM_SOUNDMANAGER_GUID);
    return declaration;
}

// Null comes back when there is no context, no manager under that GUID, or one of another class.
// The global blocks test for it before each use.
ZMSoundManager *ZMBlockSoundManager(const ZMBehaviorContext &iContext) {
    return iContext.Context
               ? dynamic_cast<ZMSoundManager *>(iContext.Context->GetManagerByGuid(ZM_SOUNDMANAGER_GUID))
               : nullptr;
}

// A missing target and a target that is no wave sound both come back as null, so callers need a
// single test.
ZMWaveSound *ZMBlockTarget(ZMBehavior *iBlock) {
    return dynamic_cast<ZMWaveSound *>(iBlock->GetTarget());
}

// Serves the layouts that carry their sound in an input parameter instead of the target.
ZMWaveSound *ZMInputSound(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMWaveSound *>(iBlock->GetInputParameterObject(iPosition));
}

ZM3dEntity *ZMInputEntity(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetInputParameterObject(iPosition));
}

// For blocks that finish within one execution. A block that returns without coming here leaves its
// input active.
void ZMPassThrough(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(0);
}

// The type must exist before a parameter can use its GUID, so the tests call this ahead of
// RegisterBehaviorDeclarations. SoundsPluginExit takes the type away again under the same GUID.
ZMERROR SoundsPluginInit(ZMContext *iContext) {
    iContext->GetParameterManager()->RegisterEnumType(ZM_SOUNDTYPE_GUID, "Sound Type",
                                                      "Background=1,Point=2");
    return ZMERR_OK;
}

ZMERROR SoundsPluginExit(ZMContext *iContext) {
    iContext->GetParameterManager()->UnregisterParameterType(ZM_SOUNDTYPE_GUID);
    return ZMERR_OK;
}

namespace Sounds {

int ZMGetPluginInfoCount() {
    return 1;
}

// The position is ignored, as there is one record: position 3 gives the same pointer as 0. Its
// fields are assigned anew on each call.
ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Info = {ZM_SOUNDSLIBRARY_GUID, ZMFileExtension(""),    "Sound building blocks", "Zormanel", "Sounds", 1,
              SoundsPluginInit,      ZM_PLUGIN_BEHAVIOR_DLL, SoundsPluginExit};
    return &g_Info;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // The declarations are created in this order, which the tests compare name by name. A new
    // block needs an entry here to be registered, and its name at the same place in the tests'
    // list.
    ZMObjectDeclaration *(*const declare[])() = {ZMDeclareCDPlayer,
                                                 ZMDeclareWavePlayer,
                                                 ZMDeclarePlaySoundInstance,
                                                 ZMDeclareSoundManagerSetup,
                                                 ZMDeclarePositionSound,
                                                 ZMDeclareSetPriority,
                                                 ZMDeclareSetSoundRange,
                                                 ZMDeclareSetSoundConeValues,
                                                 ZMDeclareSetSoundType,
                                                 ZMDeclarePanningControl,
                                                 ZMDeclareVolumeControl,
                                                 ZMDeclarePitchControl,
                                                 ZMDeclareFadeIn,
                                                 ZMDeclareFadeOut,
                                                 ZMDeclareSetListener,
                                                 ZMDeclareGetSoundSpectrum};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

} // namespace Sounds
