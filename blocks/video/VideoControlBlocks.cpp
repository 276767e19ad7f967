// The control blocks: the playing controls of a video, seeking and capturing.

#include "blocks/video/VideoBlocks.h"
#include "blocks/video/VideoBlocks_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace Video {

namespace {

constexpr ZMDWORD kCreatedOrEdited = 0x840;

// Basic Control's settings bits, in the order of its inputs.
constexpr ZMDWORD kLoop = 1, kStartTime = 4, kStopTime = 16, kSpeed = 2, kGain = 8, kPan = 32;
// These are parameter indices, so they must follow the order of the DeclareInParameter calls in
// CreateBasicControlProto. That order differs from the order of the bit values: Speed is bit 2 but
// input 3.
enum { kLoopInput, kStartInput, kStopInput, kSpeedInput, kGainInput, kPanInput };

// Reports a refused state, else TRUE for a loaded video.
BOOL CheckLoaded(ZMBehavior *iBehavior, ZMVideo *iVideo) {
    if (ZMERROR refused = NotLoadedError(iVideo->GetState())) {
        // Input 0 gives the message its pin name, "Target" for Capture and "Position" for Seek,
        // although the cause is the state of the video.
        ReportPinError(iBehavior, iVideo, 0, refused);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Video Output Control

int OutputControl(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // The input is cleared before anything can fail, so each return path leaves it inactive and
    // the block runs once per activation.
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    // A rectangle that cannot be read is replaced by a default-constructed one, which is still
    // passed to the video.
    const YxRect destination = InputValue<YxRect>(behavior, 0, YxRect());
    if (ZMERROR result = video->SetDestination(destination))
        ReportPinError(behavior, video, 0, result);
    else
        ReportSuccess(behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Video Basic Control

int BasicControlCallback(const ZMBehaviorContext &iContext) {
    // Keeps the visible inputs in step with the "Controls" setting: an input is enabled exactly
    // when its bit is set.
    const ZMDWORD flags = SettingFlags(iContext.Behavior, 0);
    int input = 0;
    // The bits are listed in input order, not by value, because the counter walks the inputs.
    // Flags 5, which is Loop 1 plus Start Time 4, enable inputs 0 and 1 and disable 2 to 5.
    for (ZMDWORD bit : {kLoop, kStartTime, kStopTime, kSpeed, kGain, kPan})
        iContext.Behavior->EnableInputParameter(input++, (flags & bit) != 0);
    return ZMBR_OK;
}

// Applies all the selected controls first and looks at the results afterwards, so a refused
// control does not keep the later ones from being applied. Controls whose bit is clear are left
// alone on the video.
int BasicControl(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    const ZMDWORD flags = SettingFlags(behavior, 0);
    // Five slots are enough for six controls, because Start Time and Stop Time share one call and
    // one result. A control with a call of its own would need another slot.
    struct Result {
        int input;
        ZMERROR code;
    } results[5] = {};
    int count = 0;
    if (flags & kLoop)
        results[count++] = {kLoopInput, video->SetLoop(InputValue<BOOL>(behavior, kLoopInput, TRUE))};
    if (flags & (kStartTime | kStopTime)) {
        // A bound that is not selected is passed as -1. With only Start Time set and a value of
        // 2000, the call is SetLimitTimes(2000, -1).
        const float start = (flags & kStartTime) ? InputValue<float>(behavior, kStartInput, 0) : -1.0f;
        const float stop = (flags & kStopTime) ? InputValue<float>(behavior, kStopInput, 0) : -1.0f;
        // The window's failure is told on the first of its inputs in use.
        results[count++] = {(flags & kStartTime) ? kStartInput : kStopInput,
                            video->SetLimitTimes(start, stop)};
    }
    if (flags & kSpeed)
        results[count++] = {kSpeedInput, video->SetSpeed(InputValue<float>(behavior, kSpeedInput, 1))};
    if (flags & kGain)
        results[count++] = {kGainInput, video->SetVolume(InputValue<float>(behavior, kGainInput, 1))};
    if (flags & kPan)
        results[count++] = {kPanInput, video->SetBalance(InputValue<float>(behavior, kPanInput, 0))};
    // Only the first failure is reported, in the order the calls were made. If both Speed and Pan
    // fail, the message names "Speed" and Pan's code is dropped.
    for (int i = 0; i < count; ++i)
        if (results[i].code) {
            ReportPinError(behavior, video, results[i].input, results[i].code);
            return ZMBR_OK;
        }
    ReportSuccess(behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Video Capture and Video Seek

int Capture(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    // CheckLoaded has already reported the refusal, so there is nothing left to do but return.
    if (!CheckLoaded(behavior, video))
        return ZMBR_OK;
    ZMObject *target = behavior->GetInputParameterObject(0);
    // The cast to ZMTexture below depends on this check. The message is a fixed text, since no
    // error code from the video is involved.
    if (!ZMIsChildClassOf(target, ZMCID_TEXTURE)) {
        Report(behavior, 0, 1, "Invalid Texture");
        return ZMBR_OK;
    }
    if (ZMERROR result = video->CaptureImage(static_cast<ZMTexture *>(target)))
        ReportPinError(behavior, video, 0, result);
    else
        ReportSuccess(behavior);
    return ZMBR_OK;
}

// Changes the type of the "Position" input to match the setting: a percentage when homogeneous, a
// time otherwise. Seek reads the same setting, so the value and the flag it passes agree on the
// unit.
int SeekCallback(const ZMBehaviorContext &iContext) {
    const BOOL homogeneous = SettingFlags(iContext.Behavior, 0) != 0;
    if (ZMParameterIn *position = iContext.Behavior->GetInputParameter(0))
        position->SetGUID(homogeneous ? GUID_PERCENTAGE : GUID_TIME);
    return ZMBR_OK;
}

int Seek(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    behavior->ActivateInput(0, FALSE);
    ZMVideo *video = TargetVideo(behavior);
    if (!video)
        return ReportInvalidVideo(behavior);
    if (!CheckLoaded(behavior, video))
        return ZMBR_OK;
    const BOOL homogeneous = SettingFlags(behavior, 0) != 0;
    // The number goes to the video unconverted; the flag tells how to read it. A position that
    // cannot be read seeks to 0.
    if (ZMERROR result = video->Seek(InputValue<float>(behavior, 0, 0), homogeneous))
        ReportPinError(behavior, video, 0, result);
    else
        ReportSuccess(behavior);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateOutputControlProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Output Control");
    prototype->DeclareInParameter("Destination", GUID_RECT);
    // "Error" has to be the first output parameter, because the shared reports write to index 0.
    prototype->DeclareOutParameter("Error", GUID_STRING);
    prototype->SetFunction(OutputControl);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateBasicControlProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Basic Control");
    prototype->DeclareInParameter("Loop", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Start Time", GUID_TIME);
    prototype->DeclareInParameter("Stop Time", GUID_TIME);
    prototype->DeclareInParameter("Speed", GUID_FLOAT, "1");
    prototype->DeclareInParameter("Gain", GUID_PERCENTAGE, "100%");
    prototype->DeclareInParameter("Pan", GUID_FLOAT, "0");
    prototype->DeclareOutParameter("Error", GUID_STRING);
    // The default names all six controls, which is 1+4+16+2+8+32 = 63, so a new block starts with
    // each input enabled. As the first setting it is the index 0 that SettingFlags reads.
    prototype->DeclareSetting("Controls", ZM_VIDEOCONTROLS_FLAGS_GUID,
                              "Loop,Start Time,Stop Time,Speed,Gain,Pan");
    prototype->SetFunction(BasicControl);
    prototype->SetCallbackFunction(BasicControlCallback, kCreatedOrEdited);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateCaptureProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Capture");
    prototype->DeclareInParameter("Target", GUID_TEXTURE);
    prototype->DeclareOutParameter("Error", GUID_STRING);
    prototype->SetFunction(Capture);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateSeekProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Video Seek");
    prototype->DeclareInParameter("Position", GUID_TIME);
    prototype->DeclareOutParameter("Error", GUID_STRING);
    // The default FALSE matches the time type that "Position" is declared with, so the two agree
    // before the callback has ever run.
    prototype->DeclareSetting("Homogeneous", GUID_BOOL, "FALSE");
    prototype->SetFunction(Seek);
    prototype->SetCallbackFunction(SeekCallback, kCreatedOrEdited);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Video
