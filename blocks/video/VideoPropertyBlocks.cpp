// The property blocks: the source and output settings of an unloaded video.

#include "blocks/video/VideoBlocks.h"
#include "blocks/video/VideoBlocks_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/ZMVideoManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace Video {

namespace {

constexpr ZMDWORD kCreatedOrEdited = 0x840;

// Output Properties: 1 texture, 2 best video format, 4 non power of two.
constexpr ZMDWORD kOutTexture = 1, kOutBestFormat = 2, kOutNonPow2 = 4;
// Input Properties' live devices: 1 video, 2 audio.
constexpr ZMDWORD kLiveVideo = 1, kLiveAudio = 2;
// Basic Properties: 1 input type, 2 enable audio, 4 output type.
constexpr ZMDWORD kBasicInput = 1, kBasicAudio = 2, kBasicOutput = 4;

// A bit's place in the list is the index of the input it governs, so the list follows the order of
// the declared inputs, not the values of the bits. Flags of 5 with {1, 2, 4} enable inputs 0 and 2
// and disable input 1.
void EnableBy(ZMBehavior *iBehavior, ZMDWORD iFlags, std::initializer_list<ZMDWORD> iBits) {
    int input = 0;
    for (ZMDWORD bit : iBits)
        iBehavior->EnableInputParameter(input++, (iFlags & bit) != 0);
}

// An object of another class gives null, so SetTexture gets either a real texture or null, not a
// miscast pointer.
ZMTexture *InputTexture(ZMBehavior *iBehavior, int iInput) {
    ZMObject *object = iBehavior->GetInputParameterObject(iInput);
    return ZMIsChildClassOf(object, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(object) : nullptr;
}

// A null data pointer is read as empty text; otherwise the data must end with a zero byte, as it
// is taken as a C string.
XString InputText(ZMBehavior *iBehavior, int iInput) {
    const char *text = static_cast<const char *>(iBehavior->GetInputParameterReadDataPtr(iInput));
    return XString(text ? text : "");
}

// ---------------------------------------------------------------------------
// Video Output Properties

int OutputPropertiesCallback(const ZMBehaviorContext &iContext) {
    EnableBy(iContext.Behavior, SettingFlags(iContext.Behavior, 0),
             {kOutTexture, kOutBestFormat, kOutNonPow2});
    return ZMBR_OK;
}

int OutputProperties(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // The input is switched off before anything can fail, so the early returns below leave it
    // inactive too.
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    const ZMDWORD flags = SettingFlags(behavior, 0);
    // The texture goes first: when it is refused, the block stops here and the two options stay as
    // they were.
    if (flags & kOutTexture)
        if (ZMERROR result = video->SetTexture(InputTexture(behavior, 0))) {
            // A failure is told by ReportPinError, not by the returned value, which is ZMBR_OK as
            // on success.
            ReportPinError(behavior, video, 0, result);
            return ZMBR_OK;
        }
    if (flags & (kOutBestFormat | kOutNonPow2)) {
        // SetTextureOptions takes both options at once, so the current pair is read first and the
        // one not selected is written back unchanged. With flags 2, a current pair of (0, 1) and
        // TRUE on input 1, the call gets (true, true).
        int bestFormat = 0, nonPow2 = 0;
        video->GetTextureOptions(bestFormat, nonPow2);
        if (flags & kOutBestFormat)
            bestFormat = InputValue<BOOL>(behavior, 1, bestFormat != 0);
        if (flags & kOutNonPow2)
            nonPow2 = InputValue<BOOL>(behavior, 2, nonPow2 != 0);
        if (ZMERROR result = video->SetTextureOptions(bestFormat != 0, nonPow2 != 0)) {
            ReportPinError(behavior, video, 1, result);
            return ZMBR_OK;
        }
    }
    ReportSuccess(behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Video Input Properties

int InputPropertiesCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // The first setting is one value compared as a whole; the second is a mask and counts only for
    // live input.
    const ZMDWORD type = SettingFlags(behavior, 0);
    const ZMDWORD live = SettingFlags(behavior, 1);
    ZMParameterIn *source = behavior->GetInputParameter(0);
    if (type == ZM_VIDEO_LIVE) {
        behavior->EnableInputParameter(0, FALSE);
        behavior->EnableInputParameter(1, (live & kLiveVideo) != 0);
        behavior->EnableInputParameter(2, (live & kLiveAudio) != 0);
        return ZMBR_OK;
    }
    // Input 0 serves both files and streams, so its name is changed to match. A type that is
    // neither live nor stream counts as a file here, as it does in InputProperties.
    if (source)
        source->SetName(type == ZM_VIDEO_STREAM ? "Url" : "File");
    behavior->EnableInputParameter(0, TRUE);
    behavior->EnableInputParameter(1, FALSE);
    behavior->EnableInputParameter(2, FALSE);
    return ZMBR_OK;
}

int InputProperties(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    const ZMDWORD type = SettingFlags(behavior, 0);
    if (type == ZM_VIDEO_LIVE) {
        const ZMDWORD live = SettingFlags(behavior, 1);
        // Both devices are set before either result is looked at, so a refused video device does
        // not keep the audio device from being set. A device whose bit is off is not touched and
        // counts as ZMERR_OK.
        const ZMERROR videoResult =
            (live & kLiveVideo) ? video->SetVideoInputID(InputValue<int>(behavior, 1, 0)) : ZMERR_OK;
        const ZMERROR audioResult =
            (live & kLiveAudio) ? video->SetAudioInputID(InputValue<int>(behavior, 2, 0)) : ZMERR_OK;
        if (videoResult || audioResult) {
            // One error is reported: the video's on input 1 if there is one, else the audio's on
            // input 2.
            ReportPinError(behavior, video, videoResult ? 1 : 2, videoResult ? videoResult : audioResult);
            return ZMBR_OK;
        }
    } else {
        const XString text = InputText(behavior, 0);
        const ZMERROR result = type == ZM_VIDEO_STREAM ? video->SetUrl(text) : video->SetFileName(text);
        if (result) {
            ReportPinError(behavior, video, 0, result);
            return ZMBR_OK;
        }
    }
    ReportSuccess(behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Video Basic Properties

int BasicPropertiesCallback(const ZMBehaviorContext &iContext) {
    // The list follows the inputs (type, output, audio), while the bits run 1, 4, 2. Flags of 2
    // thus enable input 2, the audio; a list sorted by value would enable input 1 instead.
    EnableBy(iContext.Behavior, SettingFlags(iContext.Behavior, 0), {kBasicInput, kBasicOutput, kBasicAudio});
    return ZMBR_OK;
}

// The failure goes to the console, with a beep: the block goes on.
void TellConsole(const ZMBehaviorContext &iContext, ZMVideo *iVideo, int iInput, ZMERROR iCode) {
    ZMParameterIn *input = iContext.Behavior->GetInputParameter(iInput);
    const char *name = input && input->GetName() ? input->GetName() : "";
    XString text = XString("Pin '") + name + "' - " + iVideo->GetErrorDescrition(iCode);
    if (iContext.Context)
        iContext.Context->OutputToConsole(text.CStr(), TRUE);
}

int BasicProperties(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    const ZMDWORD flags = SettingFlags(behavior, 0);
    if (flags & kBasicInput) {
        const ZMDWORD type = InputValue<ZMDWORD>(behavior, 0, ZM_VIDEO_FILE);
        // The input type alone can stop the block: when it is refused, the output type and the
        // audio are not tried.
        if (ZMERROR result = video->SetType(ZM_VIDEO_TYPE(type))) {
            ReportPinError(behavior, video, 0, result);
            return ZMBR_OK;
        }
    }
    if (flags & kBasicOutput) {
        const ZMDWORD mode = InputValue<ZMDWORD>(behavior, 1, ZM_VIDEO_SCREEN);
        if (ZMERROR result = video->SetDisplayMode(ZM_VIDEO_DISPLAY(mode)))
            TellConsole(iContext, video, 1, result);
    }
    if (flags & kBasicAudio)
        if (ZMERROR result = video->EnableAudio(InputValue<BOOL>(behavior, 2, TRUE)))
            TellConsole(iContext, video, 2, result);
    // Reached also when the output type or the audio was refused: those two are told to the
    // console only.
    ReportSuccess(behavior);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateOutputPropertiesProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Output Properties");
    // The order of these calls fixes the indices used above: OutputProperties reads inputs 0, 1
    // and 2, and the list in OutputPropertiesCallback counts the same way.
    prototype->DeclareInParameter("Texture", GUID_TEXTURE);
    prototype->DeclareInParameter("Best Video Format", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Non Pow2 Conditional Texture", GUID_BOOL, "TRUE");
    prototype->DeclareOutParameter("Error", GUID_STRING);
    prototype->DeclareSetting("Output Properties", ZM_VIDEOOUTPUTPROPERTIES_FLAGS_GUID,
                              "Texture,Best Video Format,Non Pow2 Texture");
    prototype->SetFunction(OutputProperties);
    prototype->SetCallbackFunction(OutputPropertiesCallback, kCreatedOrEdited);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateInputPropertiesProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Input Properties");
    prototype->DeclareInParameter("File", GUID_STRING);
    prototype->DeclareInParameter("Video ID", ZM_VIDEOCAPTUREID_GUID);
    prototype->DeclareInParameter("Audio ID", ZM_AUDIOCAPTUREID_GUID);
    prototype->DeclareOutParameter("Error", GUID_STRING);
    // Setting 0 is the type and setting 1 the mask of live devices; InputProperties and its
    // callback read them by these positions.
    prototype->DeclareSetting("Input Type", ZM_VIDEOINPUTTYPE_GUID, "File");
    prototype->DeclareSetting("Live Properties", ZM_VIDEOLIVEPROPERTIES_FLAGS_GUID, "Video ID,Audio ID");
    prototype->SetFunction(InputProperties);
    prototype->SetCallbackFunction(InputPropertiesCallback, kCreatedOrEdited);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateBasicPropertiesProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Basic Properties");
    // Output Type stands before Enable Audio here, which is the order that the list in
    // BasicPropertiesCallback and the indices in BasicProperties rely on.
    prototype->DeclareInParameter("Input Type", ZM_VIDEOINPUTTYPE_GUID, "File");
    prototype->DeclareInParameter("Output Type", ZM_VIDEOOUTPUTTYPE_GUID, "Screen");
    prototype->DeclareInParameter("Enable Audio", GUID_BOOL, "TRUE");
    prototype->DeclareOutParameter("Error", GUID_STRING);
    prototype->DeclareSetting("Properties", ZM_VIDEOPROPERTIES_FLAGS_GUID,
                              "Input Type,Output Type,Enable Audio");
    prototype->SetFunction(BasicProperties);
    prototype->SetCallbackFunction(BasicPropertiesCallback, kCreatedOrEdited);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Video
