// The module's record, its declarations, its types and the parts every
// block shares.

#include "blocks/video/VideoBlocks.h"
#include "blocks/video/VideoBlocks_internal.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"

#include <cstring>

namespace Video {

namespace {

// Every declaration carries this author GUID together with kVersion; the GUID that identifies a
// block comes from its row in the table.
constexpr ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
constexpr ZMDWORD kVersion = 0x10000;
constexpr ZMDWORD kTypeFlagHidden = 4;

// Static storage, because ZMGetPluginInfo hands out its address and the caller reads the record
// after the call has returned.
ZMPluginInfo g_Info;

struct BlockDeclaration {
    const char *name;
    ZMGUID guid;
    const char *category;
    const char *description;
    ZMPROTOTYPECREATIONFCT create;
};

// One row per block. RegisterBehaviorDeclarations turns each row into a declaration, so a new
// block needs a row here, a GUID in the public header and a creation function in the internal one.
const BlockDeclaration kBlocks[] = {
    {"Video Player", ZM_VIDEOPLAYER_GUID, "Video/Basic", "Expose playing control on a video.",
     CreatePlayerProto},
    {"Video Loader", ZM_VIDEOLOADER_GUID, "Video/Basic", "Expose loading control on a video.",
     CreateLoaderProto},
    {"Video Seek", ZM_VIDEOSEEK_GUID, "Video/Basic", "Seek in a video.", CreateSeekProto},
    {"Video Capture", ZM_VIDEOCAPTURE_GUID, "Video/Basic", "Capture the current image of a video.",
     CreateCaptureProto},
    {"Video Basic Control", ZM_VIDEOBASICCONTROL_GUID, "Video/Controls",
     "Modify a video's global controls (runtime parameters).", CreateBasicControlProto},
    {"Video Output Control", ZM_VIDEOOUTPUTCONTROL_GUID, "Video/Controls",
     "Modify a video's output controls (runtime parameters).", CreateOutputControlProto},
    {"Video Basic Properties", ZM_VIDEOBASICPROPERTIES_GUID, "Video/Properties",
     "Modify a video's global properties (static parameters).", CreateBasicPropertiesProto},
    {"Video Input Properties", ZM_VIDEOINPUTPROPERTIES_GUID, "Video/Properties",
     "Modify a video's input properties (static parameters).", CreateInputPropertiesProto},
    {"Video Output Properties", ZM_VIDEOOUTPUTPROPERTIES_GUID, "Video/Properties",
     "Modify a video's output properties (static parameters).", CreateOutputPropertiesProto},
};

// The flags member picks the registration call: TRUE for values that combine as bits, FALSE for
// values that exclude each other.
struct NamelessType {
    ZMGUID guid;
    const char *values;
    BOOL flags;
};

// The numbers are a contract with the blocks that read the settings. In the controls row, Start
// Time=4 and Stop Time=16 are the same bits that Basic Control tests as kStartTime and kStopTime,
// so a change here needs the same change there.
const NamelessType kTypes[] = {
    {ZM_VIDEOPROPERTYKIND_GUID, "All=0,Properties Only=1,Controls Only=2", FALSE},
    {ZM_VIDEOOUTPUTPROPERTIES_FLAGS_GUID, "Texture=1,Best Video Format=2,Non Pow2 Texture=4", TRUE},
    {ZM_VIDEOLIVEPROPERTIES_FLAGS_GUID, "Video ID=1,Audio ID=2", TRUE},
    {ZM_VIDEOPROPERTIES_FLAGS_GUID, "Input Type=1,Enable Audio=2,Output Type=4", TRUE},
    {ZM_VIDEOCONTROLS_FLAGS_GUID, "Loop=1,Speed=2,Start Time=4,Gain=8,Stop Time=16,Pan=32", TRUE},
};

} // namespace

int ZMGetPluginInfoCount() {
    return 1;
}

// The position is ignored, as there is a single record. The record is filled again on each call,
// with the same contents.
ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Info = {ZM_VIDEOBLOCKS_GUID, ZMFileExtension(""),          "BBs for ZMVideo Management",
              "Zormanel",          "BBs for ZMVideo Management", kVersion,
              InitInstance,        ZM_PLUGIN_BEHAVIOR_DLL,       ExitInstance};
    return &g_Info;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (const BlockDeclaration &block : kBlocks) {
        // ZMCID_VIDEO is the class the block applies to; the blocks still check their target at
        // run time through TargetVideo.
        ZMObjectDeclaration *declaration =
            ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", kVersion}, block.name, block.description,
                                     block.category, block.guid, ZMCID_VIDEO, block.create);
        ZMRegisterBehavior(*oDeclarations, declaration);
    }
}

// Registers the types first, then the operations. ExitInstance takes both away again by the same
// GUIDs.
ZMERROR InitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    for (const NamelessType &type : kTypes) {
        if (type.flags)
            types->RegisterFlagsType(type.guid, "", type.values);
        else
            types->RegisterEnumType(type.guid, "", type.values);
        // The description can only be looked up once the type is registered. The flag is added
        // with an OR, so flags that registration set are kept.
        if (ZMParameterTypeDesc *desc = types->GetParameterTypeDescriptionByGuid(type.guid))
            desc->m_TypeFlags |= kTypeFlagHidden;
    }
    RegisterOperations(types);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    for (const NamelessType &type : kTypes)
        types->UnregisterParameterType(type.guid);
    UnregisterOperations(types);
    return ZMERR_OK;
}

// ---------------------------------------------------------------------------
// What the blocks share

ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs,
                                  std::initializer_list<const char *> iOutputs) {
    // The order of both lists fixes the indices the blocks use later. With the default lists "In"
    // is input 0, "Out" is output 0 and "Error" is output 1, which ReportSuccess and
    // ReportPinError rely on.
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iName);
    for (const char *input : iInputs)
        prototype->DeclareInput(input);
    for (const char *output : iOutputs)
        prototype->DeclareOutput(output);
    prototype->SetFlags(1);
    prototype->SetBehaviorFlags(ZMBEHAVIOR_TARGETABLE);
    return prototype;
}

// The class check comes before the downcast, so a target of another class gives null and callers
// must test for it.
ZMVideo *TargetVideo(const ZMBehavior *iBehavior) {
    ZMObject *target = iBehavior->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_VIDEO) ? static_cast<ZMVideo *>(target) : nullptr;
}

void Report(ZMBehavior *iBehavior, int iErrorParameter, int iOutput, const char *iText) {
    // The length counts the terminating zero. The text is stored before the output is activated,
    // so it is in place when the output fires.
    iBehavior->SetOutputParameterValue(iErrorParameter, iText, int(std::strlen(iText) + 1));
    iBehavior->ActivateOutput(iOutput);
}

// The video must not be null, as it supplies the description. A refused rectangle in Output
// Control reads "Pin 'Destination': " followed by that description.
void ReportPinError(ZMBehavior *iBehavior, ZMVideo *iVideo, int iInput, ZMERROR iCode) {
    ZMParameterIn *input = iBehavior->GetInputParameter(iInput);
    const char *name = input && input->GetName() ? input->GetName() : "";
    XString text = XString("Pin '") + name + "': " + iVideo->GetErrorDescrition(iCode);
    Report(iBehavior, 0, 1, text.CStr());
}

void ReportSuccess(ZMBehavior *iBehavior) {
    Report(iBehavior, 0, 0, "Success");
}

// Returns the block's result code, so a caller can return it directly. The input is not touched
// here: callers have deactivated input 0 beforehand.
int ReportInvalidVideo(ZMBehavior *iBehavior) {
    Report(iBehavior, 0, 1, "Invalid Video");
    return ZMBR_OK;
}

ZMDWORD SettingFlags(ZMBehavior *iBehavior, int iSetting) {
    ZMDWORD flags = 0;
    // The reset in the failure branch discards anything a failed read may have left in the
    // variable.
    if (iBehavior->GetLocalParameterValue(iSetting, &flags) != ZMERR_OK)
        flags = 0;
    return flags;
}

// The result is tested as a condition by CheckLoaded. States other than these three, such as
// playing or stopped, count as loaded.
ZMERROR NotLoadedError(ZM_VIDEO_STATE iState) {
    switch (iState) {
    case ZM_VIDEO_INVALID:
        return ZMVIDEOERR_NOTLOADED;
    case ZM_VIDEO_LOADING:
        return ZMVIDEOERR_LOADING;
    case ZM_VIDEO_UNLOADING:
        return ZMVIDEOERR_UNLOADING;
    default:
        return ZMERR_OK;
    }
}

} // namespace Video
