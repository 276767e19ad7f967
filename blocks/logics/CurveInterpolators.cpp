// The curve interpolators step a float from Min to Max along a 2D curve,
// one loop turn a frame: "Time Bezier Interpolator" by the time manager's
// behavioral clock over a duration, "Bezier Interpolator" over a number of
// steps. Without a curve there is nothing to follow: the walk ends at once
// by "Out".

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"

#include <algorithm>
#include <cstring>

namespace Logics {

namespace {

enum CurvePins { kIn = 0, kLoopIn = 1, kOut = 0, kLoopOut = 1 };
enum CurveInputs { kLength = 0, kCurve = 1, kMin = 2, kMax = 3 };
enum CurveOutputs { kValue = 0, kDelta = 1 };
// The start time, or the step.
constexpr int kState = 0;
constexpr int kFinished = -1;

struct Walk {
    const ZM2dCurve *curve;
    float min, max;

    float At(float iX) const { return min + curve->GetY(iX) * (max - min); }
};

// The curve's value holds its address: only a source of the curve type
// gives one.
const ZM2dCurve *InputCurve(ZMBehavior *iBlock) {
    ZMParameterIn *input = iBlock->GetInputParameter(kCurve);
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    if (!source || source->GetGUID() != GUID_2DCURVE)
        return nullptr;
    ZM2dCurve *curve = nullptr;
    ReadInputBytes(iBlock, kCurve, &curve, sizeof(curve));
    return curve;
}

float PreviousValue(ZMBehavior *iBlock) {
    float value = 0.0f;
    ZMParameterOut *output = iBlock->GetOutputParameter(kValue);
    if (const void *bytes = output ? output->GetReadDataPtr(FALSE) : nullptr)
        std::memcpy(&value, bytes, std::min<std::size_t>(sizeof(value), std::size_t(output->GetDataSize())));
    return value;
}

void WriteStep(ZMBehavior *iBlock, float iValue) {
    const float previous = PreviousValue(iBlock);
    WriteOutput<float>(iBlock, kValue, iValue);
    WriteOutput<float>(iBlock, kDelta, iValue - previous);
}

void Leave(ZMBehavior *iBlock, int iOutput) {
    iBlock->ActivateOutput(iOutput == kOut ? kLoopOut : kOut, FALSE);
    iBlock->ActivateOutput(iOutput);
}

// "In" starts the walk at the curve's beginning; the walk is null without
// a curve, when the block has already left by "Out".
bool StartTurn(ZMBehavior *iBlock, Walk &oWalk, bool &oStarting) {
    oStarting = TakeInput(iBlock, kIn);
    if (!oStarting)
        TakeInput(iBlock, kLoopIn);
    oWalk = {InputCurve(iBlock), ReadInputAs(iBlock, kMin, 0.0f), ReadInputAs(iBlock, kMax, 1.0f)};
    if (!oWalk.curve) {
        Leave(iBlock, kOut);
        return false;
    }
    if (oStarting)
        WriteOutput<float>(iBlock, kValue, oWalk.At(0.0f));
    return true;
}

// Milliseconds; an input retyped to a float type is read as a float.
int Duration(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterIn *input = block->GetInputParameter(kLength);
    if (input && iContext.Context->GetParameterManager()->IsDerivedFromGuid(input->GetGUID(), GUID_FLOAT))
        return TruncateToInt(ReadInputAs(block, kLength, 3000.0f));
    return ReadInputAs(block, kLength, 3000);
}

// A duration of 0 or less is over at the first step.
int TimeBezierInterpolatorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int duration = Duration(iContext);
    Walk walk;
    bool starting;
    if (!StartTurn(block, walk, starting))
        return ZMBR_OK;
    const float clock = iContext.Context->GetTimeManager()->m_AbsoluteTime;
    int start = ReadLocal<int>(block, kState, kFinished);
    if (starting) {
        start = TruncateToInt(clock);
        WriteLocal<int>(block, kState, start);
    }
    if (start == kFinished) {
        Leave(block, kOut);
        return ZMBR_OK;
    }
    const float elapsed = clock - float(start);
    float x = 1.0f;
    if (elapsed > float(duration) || duration <= 0)
        WriteLocal<int>(block, kState, kFinished);
    else
        x = elapsed / float(duration);
    WriteStep(block, walk.At(x));
    Leave(block, kLoopOut);
    return ZMBR_OK;
}

// Fewer than two steps make one, at the curve's beginning.
int BezierInterpolatorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int steps = ReadInputAs(block, kLength, 100);
    Walk walk;
    bool starting;
    if (!StartTurn(block, walk, starting))
        return ZMBR_OK;
    if (starting)
        WriteLocal<int>(block, kState, 0);
    const int step = ReadLocal<int>(block, kState, 0);
    WriteStep(block, walk.At(steps > 1 ? float(step) / float(steps - 1) : 0.0f));
    if (static_cast<long long>(step) + 1 < steps) {
        WriteLocal<int>(block, kState, step + 1);
        block->ActivateOutput(kLoopOut);
    } else {
        block->ActivateOutput(kOut);
    }
    return ZMBR_OK;
}

const std::vector<const char *> kLoopInputs = {"In", "Loop In"};
const std::vector<const char *> kLoopOutputs = {"Out", "Loop Out"};

ZMERROR MakeCurveInterpolator(const char *iName, ParameterDescription iLength, const char *iCurve,
                              ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    PrototypeDescription prototype = {iName,
                                      kLoopInputs,
                                      kLoopOutputs,
                                      {iLength,
                                       {kInput, iCurve, GUID_2DCURVE},
                                       {kInput, "Min", GUID_FLOAT, "0.0"},
                                       {kInput, "Max", GUID_FLOAT, "1.0"},
                                       {kOutput, "Value", GUID_FLOAT, "0.0"},
                                       {kOutput, "Delta", GUID_FLOAT, "0.0"},
                                       {kLocal, nullptr, GUID_INT, "0"}},
                                      0,
                                      iFunction};
    prototype.prototypeFlags = 4;
    return MakePrototype(prototype, oPrototype);
}

} // namespace

ZMERROR CreateTimeBezierInterpolatorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeCurveInterpolator("Time Bezier Interpolator", {kInput, "Time (ms)", GUID_INT, "3000"}, "Curve",
                                 TimeBezierInterpolatorBehavior, oPrototype);
}

ZMERROR CreateBezierInterpolatorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeCurveInterpolator("Bezier Interpolator", {kInput, "Number of steps", GUID_INT, "100"},
                                 "Progression Curve", BezierInterpolatorBehavior, oPrototype);
}

} // namespace Logics
