// Video Loader and Video Player: they follow the video's state frame by
// frame, as the engine moves it, until the asked-for state is reached.

#include "blocks/video/VideoBlocks.h"
#include "blocks/video/VideoBlocks_internal.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "plugins/managers/ZMVideoManager.h"

namespace Video {

namespace {

constexpr ZMDWORD kAttachedOrLoaded = 0x204;
// The error text is parameter 1 here, while the other blocks keep it at 0. That is why these two
// blocks report through Step and not through ReportPinError or ReportSuccess.
enum { kStateParameter, kErrorParameter };

// One activation of the loader or the player: the video, its state S and
// the state P that the block showed before.
struct Step {
    ZMBehavior *behavior;
    ZMVideo *video;
    ZM_VIDEO_STATE state;
    // Comes from the "State" output parameter, which serves as the memory between activations.
    // Comparing it with the current state shows whether a load or unload has just ended.
    ZM_VIDEO_STATE previous;
    // Differs per block: 2 for the loader and 4 for the player.
    int errorOutput;

    bool Was(ZM_VIDEO_STATE iState) const { return previous == iState; }
    // True when the last shown state was a transition. Together with the video's last error it
    // tells a load or unload that failed from a request that has only just arrived.
    bool WasChanging() const { return Was(ZM_VIDEO_LOADING) || Was(ZM_VIDEO_UNLOADING); }
    // The input runs again next frame.
    int Rearm(int iInput) const {
        // TakeActiveInput has already cleared the input, so it must be set again. Without this the
        // next frame would find no active input and the request would be lost.
        behavior->ActivateInput(iInput, TRUE);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    void ReportCode(ZMERROR iCode) const {
        Report(behavior, kErrorParameter, errorOutput, video->GetErrorDescrition(iCode).CStr());
    }
    void Succeed(int iOutput) const { Report(behavior, kErrorParameter, iOutput, "Success"); }
    // Undoes the write made by Begin, so that the next activation compares with the older state
    // again.
    void RestorePrevious() const {
        behavior->SetOutputParameterValue(kStateParameter, &previous, sizeof(previous));
    }
};

// Resets the remembered state, so a transition shown earlier is not taken for one that has just
// ended.
int ShowUnloaded(const ZMBehaviorContext &iContext) {
    const ZMDWORD unloaded = ZM_VIDEO_INVALID;
    iContext.Behavior->SetOutputParameterValue(kStateParameter, &unloaded, sizeof(unloaded));
    return ZMBR_OK;
}

// The common start: null when there is no video (reported), else the step
// with the state shown.
bool Begin(ZMBehavior *iBehavior, int iErrorOutput, Step &oStep) {
    oStep = {iBehavior, TargetVideo(iBehavior), ZM_VIDEO_STATE(0), ZM_VIDEO_STATE(0), iErrorOutput};
    if (!oStep.video) {
        // This path returns before TakeActiveInput, so the inputs are cleared here; otherwise they
        // would remain active.
        for (int i = 0; i < iBehavior->GetInputCount(); ++i)
            iBehavior->ActivateInput(i, FALSE);
        Report(iBehavior, kErrorParameter, iErrorOutput, "Invalid Video");
        return false;
    }
    oStep.state = oStep.video->GetState();
    // The old value has to be read before the next line overwrites it, since the parameter is its
    // only store.
    iBehavior->GetOutputParameterValue(kStateParameter, &oStep.previous);
    iBehavior->SetOutputParameterValue(kStateParameter, &oStep.state, sizeof(oStep.state));
    return true;
}

// The first active input, deactivated; -1 when none is.
int TakeActiveInput(ZMBehavior *iBehavior) {
    // The lowest index wins and the others stay active for a later activation. If Play and Stop
    // arrive together, Play is taken first, and again in each frame in which it is rearmed; Stop
    // follows once Play is no longer set.
    for (int i = 0; i < iBehavior->GetInputCount(); ++i)
        if (iBehavior->IsInputActive(i)) {
            iBehavior->ActivateInput(i, FALSE);
            return i;
        }
    return -1;
}

// ---------------------------------------------------------------------------
// Video Loader: inputs Load, Unload; outputs Loaded, Unloaded, Error.

enum { kLoadInput, kUnloadInput };
enum { kLoadedOutput, kUnloadedOutput, kLoaderError };

// A normal load takes several frames: unloaded calls Load and rearms, loading rearms, and any
// loaded state activates "Loaded". A video that is already loaded goes straight to the last step.
int LoaderLoad(const Step &iStep) {
    switch (iStep.state) {
    case ZM_VIDEO_INVALID:
        // Back at unloaded after a transition with an error pending, the attempt has failed.
        // Ending here keeps the block from calling Load again in an endless loop.
        if (iStep.WasChanging() && iStep.video->GetLastError()) {
            iStep.ReportCode(iStep.video->GetLastError());
            return ZMBR_OK;
        }
        if (ZMERROR result = iStep.video->Load()) {
            iStep.ReportCode(result);
            return ZMBR_OK;
        }
        return iStep.Rearm(kLoadInput);
    case ZM_VIDEO_LOADING:
        return iStep.Rearm(kLoadInput);
    case ZM_VIDEO_UNLOADING:
        iStep.ReportCode(ZMVIDEOERR_UNLOADING);
        // If the block was already following a transition it keeps waiting, and reports the error
        // in each such frame. Otherwise the request ends and the shown state is put back.
        if (iStep.WasChanging())
            return iStep.Rearm(kLoadInput);
        iStep.RestorePrevious();
        return ZMBR_OK;
    default:
        iStep.Succeed(kLoadedOutput);
        return ZMBR_OK;
    }
}

// The mirror of LoaderLoad: a loaded video gets Unload, unloading rearms, and unloaded activates
// "Unloaded". An unloaded video succeeds at once.
int LoaderUnload(const Step &iStep) {
    switch (iStep.state) {
    case ZM_VIDEO_INVALID:
        iStep.Succeed(kUnloadedOutput);
        return ZMBR_OK;
    case ZM_VIDEO_LOADING:
        iStep.ReportCode(ZMVIDEOERR_LOADING);
        if (iStep.WasChanging())
            return iStep.Rearm(kUnloadInput);
        iStep.RestorePrevious();
        return ZMBR_OK;
    case ZM_VIDEO_UNLOADING:
        return iStep.Rearm(kUnloadInput);
    default:
        if (iStep.WasChanging()) {
            iStep.RestorePrevious();
            // Still loaded after a transition with an error pending: the error is reported and the
            // request ends, without a further call to Unload.
            if (iStep.video->GetLastError()) {
                iStep.ReportCode(iStep.video->GetLastError());
                return ZMBR_OK;
            }
        }
        if (ZMERROR result = iStep.video->Unload(FALSE)) {
            iStep.ReportCode(result);
            return ZMBR_OK;
        }
        return iStep.Rearm(kUnloadInput);
    }
}

int Loader(const ZMBehaviorContext &iContext) {
    Step step;
    if (!Begin(iContext.Behavior, kLoaderError, step))
        return ZMBR_OK;
    switch (TakeActiveInput(iContext.Behavior)) {
    case kLoadInput:
        return LoaderLoad(step);
    case kUnloadInput:
        return LoaderUnload(step);
    default:
        // With no input active the block stays alive, and Begin refreshes the "State" parameter
        // each frame.
        return ZMBR_ACTIVATENEXTFRAME;
    }
}

// ---------------------------------------------------------------------------
// Video Player: inputs Play, Stop, Pause/Resume; outputs Start Playing,
// Stop Playing, Paused, Resumed, Error.

enum { kPlayInput, kStopInput, kPauseResumeInput };
enum { kStartPlayingOutput, kStopPlayingOutput, kPausedOutput, kResumedOutput, kPlayerError };

BOOL ManagesLoading(ZMBehavior *iBehavior) {
    return SettingFlags(iBehavior, 0) != 0;
}

// Reports the call's failure, or succeeds on the output; the block stays active.
int Playing(const Step &iStep, ZMERROR iResult, int iOutput) {
    if (iResult)
        iStep.ReportCode(iResult);
    else
        iStep.Succeed(iOutput);
    // The block remains active after a failure too, so it goes on watching the video.
    return ZMBR_ACTIVATENEXTFRAME;
}

// With managed loading, Play on an unloaded video calls Load, rearms while it loads, then calls
// Play and activates "Start Playing".
int PlayerPlay(const Step &iStep) {
    switch (iStep.state) {
    case ZM_VIDEO_INVALID:
        if (iStep.Was(ZM_VIDEO_LOADING) && iStep.video->GetLastError()) {
            iStep.ReportCode(iStep.video->GetLastError());
            return ZMBR_OK;
        }
        // Without managed loading an unloaded video is an error, and the block ends.
        if (!ManagesLoading(iStep.behavior)) {
            iStep.ReportCode(ZMVIDEOERR_NOTLOADED);
            return ZMBR_OK;
        }
        if (ZMERROR result = iStep.video->Load()) {
            iStep.ReportCode(result);
            return ZMBR_OK;
        }
        return iStep.Rearm(kPlayInput);
    case ZM_VIDEO_LOADING:
        return iStep.Rearm(kPlayInput);
    case ZM_VIDEO_UNLOADING:
        iStep.ReportCode(ZMVIDEOERR_UNLOADING);
        return ZMBR_ACTIVATENEXTFRAME;
    case ZM_VIDEO_PLAYING:
        // Already playing counts as success, so the output fires without another call to Play.
        return Playing(iStep, ZMERR_OK, kStartPlayingOutput);
    default:
        return Playing(iStep, iStep.video->Play(), kStartPlayingOutput);
    }
}

// From playing, Stop is called and the input rearmed. Once stopped, an unmanaged video is done; a
// managed one is unloaded, followed while unloading, and reaches "Stop Playing" when it is
// unloaded.
int PlayerStop(const Step &iStep) {
    switch (iStep.state) {
    case ZM_VIDEO_INVALID:
        iStep.Succeed(kStopPlayingOutput);
        return ZMBR_OK;
    case ZM_VIDEO_LOADING:
        iStep.ReportCode(ZMVIDEOERR_LOADING);
        return ZMBR_ACTIVATENEXTFRAME;
    case ZM_VIDEO_UNLOADING:
        return iStep.Rearm(kStopInput);
    case ZM_VIDEO_STOPPED:
        if (iStep.Was(ZM_VIDEO_UNLOADING))
            iStep.ReportCode(ZMVIDEOERR_GENERIC);
        if (!ManagesLoading(iStep.behavior)) {
            iStep.Succeed(kStopPlayingOutput);
            return ZMBR_OK;
        }
        break;
    default:
        if (ZMERROR result = iStep.video->Stop()) {
            iStep.ReportCode(result);
            return ZMBR_ACTIVATENEXTFRAME;
        }
        return iStep.Rearm(kStopInput);
    }
    // Reached only from the stopped state with managed loading; the other cases return inside the
    // switch.
    if (ZMERROR result = iStep.video->Unload(FALSE)) {
        iStep.ReportCode(result);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    return iStep.Rearm(kStopInput);
}

int PlayerPauseResume(const Step &iStep) {
    switch (iStep.state) {
    case ZM_VIDEO_INVALID:
        iStep.ReportCode(ZMVIDEOERR_NOTLOADED);
        return ZMBR_OK;
    case ZM_VIDEO_LOADING:
        iStep.ReportCode(ZMVIDEOERR_LOADING);
        return ZMBR_ACTIVATENEXTFRAME;
    case ZM_VIDEO_UNLOADING:
        iStep.ReportCode(ZMVIDEOERR_UNLOADING);
        return ZMBR_ACTIVATENEXTFRAME;
    case ZM_VIDEO_PLAYING:
        return Playing(iStep, iStep.video->Pause(), kPausedOutput);
    default:
        // Any other loaded state, stopped included, is started with Play and reported as
        // "Resumed".
        return Playing(iStep, iStep.video->Play(), kResumedOutput);
    }
}

int Player(const ZMBehaviorContext &iContext) {
    Step step;
    if (!Begin(iContext.Behavior, kPlayerError, step))
        return ZMBR_OK;
    switch (TakeActiveInput(iContext.Behavior)) {
    case kPlayInput:
        return PlayerPlay(step);
    case kStopInput:
        return PlayerStop(step);
    case kPauseResumeInput:
        return PlayerPauseResume(step);
    default:
        // A video that ended by itself goes through the stop handling.
        if (step.state == ZM_VIDEO_INVALID || step.state == ZM_VIDEO_STOPPED)
            iContext.Behavior->ActivateInput(kStopInput, TRUE);
        // The stop input set above is handled in the next frame, so the block must ask to be run
        // again.
        return ZMBR_ACTIVATENEXTFRAME;
    }
}

} // namespace

ZMERROR CreateLoaderProto(ZMBehaviorPrototype **oPrototype) {
    // The names must stay in the order of the loader's input and output enums, which index them.
    ZMBehaviorPrototype *prototype =
        NewPrototype("Video Loader", {"Load", "Unload"}, {"Loaded", "Unloaded", "Error"});
    prototype->DeclareOutParameter("State", ZM_VIDEOSTATE_GUID, "Unloaded");
    prototype->DeclareOutParameter("Error", GUID_STRING);
    prototype->SetFunction(Loader);
    prototype->SetCallbackFunction(ShowUnloaded, kAttachedOrLoaded);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreatePlayerProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype =
        NewPrototype("Video Player", {"Play", "Stop", "Pause/Resume"},
                     {"Start Playing", "Stop Playing", "Paused", "Resumed", "Error"});
    // "State" before "Error" matches kStateParameter and kErrorParameter. The initial text agrees
    // with the value ShowUnloaded writes.
    prototype->DeclareOutParameter("State", ZM_VIDEOSTATE_GUID, "Unloaded");
    prototype->DeclareOutParameter("Error", GUID_STRING, "");
    // Setting 0, read by ManagesLoading: by default Play loads the video and Stop unloads it.
    prototype->DeclareSetting("Manage Load / Unload", GUID_BOOL, "TRUE");
    prototype->SetFunction(Player);
    prototype->SetCallbackFunction(ShowUnloaded, kAttachedOrLoaded);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Video
