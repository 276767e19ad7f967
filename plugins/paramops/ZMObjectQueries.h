#pragma once
// The operation functions that test the engine core's objects and boxes
// (activity, derivation, equal contents, box overlaps) and read numbers,
// flags and texts out of its sounds, arrays, groups and behavioral objects,
// in the contract of ZMParamOpContract.h. An object that does not resolve
// leaves the output as it was.

#include "engine/behavior/parameters/ZMParameterOperation.h"

struct YxBbox;

namespace ZMParamOp {

// Intervals overlap on every axis, bounds included. (Testing only A's
// corners against B's range would miss an A that spans B.)
bool BoxesOverlap(const YxBbox &a, const YxBbox &b);

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Tests.
ZM_PARAMOP_FUNCTION(ScriptIsActive);
ZM_PARAMOP_FUNCTION(BeObjectIsActive);
ZM_PARAMOP_FUNCTION(ObjectIsDerivedFrom);
ZM_PARAMOP_FUNCTION(ArrayIsContentEqual);
ZM_PARAMOP_FUNCTION(GroupIsContentEqual);
ZM_PARAMOP_FUNCTION(BoxIsCollisionBox);
ZM_PARAMOP_FUNCTION(BoxIsCollisionPoint);
// Readings of wave sounds.
ZM_PARAMOP_FUNCTION(SoundGetSamplingRate);
ZM_PARAMOP_FUNCTION(SoundGetGain);
ZM_PARAMOP_FUNCTION(SoundGetPlayedTime);
ZM_PARAMOP_FUNCTION(SoundGetLength);
ZM_PARAMOP_FUNCTION(SoundGetFileName);
ZM_PARAMOP_FUNCTION(SoundIsLooping);
ZM_PARAMOP_FUNCTION(SoundIsStreaming);
ZM_PARAMOP_FUNCTION(SoundIsPlaying);
ZM_PARAMOP_FUNCTION(SoundIsPaused);
ZM_PARAMOP_FUNCTION(SoundGetPitch);
ZM_PARAMOP_FUNCTION(SoundGetPan);
ZM_PARAMOP_FUNCTION(SoundGetRelativePosition);
ZM_PARAMOP_FUNCTION(SoundGetRelativeDirection);
ZM_PARAMOP_FUNCTION(SoundGetDistance);
ZM_PARAMOP_FUNCTION(SoundGetCone);
ZM_PARAMOP_FUNCTION(SoundGetMinMax);
ZM_PARAMOP_FUNCTION(SoundGetVelocity);
// Classes and counts.
ZM_PARAMOP_FUNCTION(ObjectGetType);
ZM_PARAMOP_FUNCTION(CollectionGetCount);
ZM_PARAMOP_FUNCTION(ArrayGetRowCount);
ZM_PARAMOP_FUNCTION(ArrayGetColumnCount);
ZM_PARAMOP_FUNCTION(GroupGetCount);
ZM_PARAMOP_FUNCTION(BeObjectGetScriptCount);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
