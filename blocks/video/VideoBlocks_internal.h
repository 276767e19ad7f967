#pragma once
// What the video blocks share: the prototype every declaration starts
// from, the target video and the reports in the "Error" output parameter.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "plugins/managers/ZMVideo.h"

namespace Video {

// A prototype of flags 1 acting on its target, with the inputs and outputs
// given (the property and control blocks: "In"; "Out" and "Error").
ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs = {"In"},
                                  std::initializer_list<const char *> iOutputs = {"Out", "Error"});

// The behavior's target when it is a video.
ZMVideo *TargetVideo(const ZMBehavior *iBehavior);
// The text into the output parameter, the output activated.
void Report(ZMBehavior *iBehavior, int iErrorParameter, int iOutput, const char *iText);
// "Pin '<input's name>': <description>" into output parameter 0 and output 1.
void ReportPinError(ZMBehavior *iBehavior, ZMVideo *iVideo, int iInput, ZMERROR iCode);
// "Success" and output 0.
void ReportSuccess(ZMBehavior *iBehavior);
// "Invalid Video" and output 1, the active input deactivated.
int ReportInvalidVideo(ZMBehavior *iBehavior);
// The setting's flags, 0 when it cannot be read.
ZMDWORD SettingFlags(ZMBehavior *iBehavior, int iSetting);
// The input's value, or the fallback when it has none.
template <class T> T InputValue(ZMBehavior *iBehavior, int iInput, T iFallback) {
    T value = iFallback;
    if (iBehavior->GetInputParameterValue(iInput, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// The states Capture and Seek refuse (unloaded, loading, unloading) as their
// error codes; 0 for a loaded video.
ZMERROR NotLoadedError(ZM_VIDEO_STATE iState);

// Prototype creation functions.
ZMERROR CreateOutputPropertiesProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateInputPropertiesProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateBasicPropertiesProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateOutputControlProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateBasicControlProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateCaptureProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSeekProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateLoaderProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreatePlayerProto(ZMBehaviorPrototype **oPrototype);

// The operations: registered at initialisation; the exit unregisters the
// operation types the library introduced.
void RegisterOperations(ZMParameterManager *iTypes);
void UnregisterOperations(ZMParameterManager *iTypes);

} // namespace Video
