// The progressions move a float from A to B in steps of their loop, over
// a duration or a number of frames: linearly, along a 2D curve or along the
// library's noise. Their "Time Based" setting, and for old blocks the type
// of their duration, pick how a step advances: by the behavioral delta,
// by that delta in whole milliseconds, or by one frame; the duration and
// elapsed pins are retyped and renamed to match. "IBCQ" walks a curve in
// steps of its own size.

#include "blocks/logics/LogicsNoise.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

#include <algorithm>

namespace Logics {

namespace {

enum ProgressionPins { kOut = 0, kLoopOut = 1, kIn = 0, kLoopIn = 1 };
// kAlpha and kCurve share position 3 because the noise block and the curve block each put their
// own extra inputs after "B".
enum ProgressionInputs { kDuration = 0, kA = 1, kB = 2, kAlpha = 3, kCurve = 3, kBeta = 4, kHarmonics = 5 };
enum ProgressionOutputs { kElapsed = 0, kValue = 1, kDelta = 2, kProgression = 3 };

enum class Shape { Linear, Noise, Bezier };
// Decides the type of the duration and elapsed pins as well as the step: float for Time, int for
// the other two.
enum class Pace { Time, WholeMilliseconds, Frames };

// The "Elapsed" output is also the memory between steps. A start counts from 0 but adds its own
// step at once: over 3 frames the count runs 1, 2, 3 in the loop, and 4 leaves through "Out".
float Advance(Pace iPace, const ZMBehaviorContext &iContext, ZMBehavior *iBlock, bool iStarting) {
    if (iPace == Pace::Time) {
        const float elapsed = iStarting ? 0.0f : ReadOutput<float>(iBlock, kElapsed, 0.0f);
        WriteOutput<float>(iBlock, kElapsed, elapsed + iContext.DeltaTime);
        return elapsed + iContext.DeltaTime;
    }
    // The cast drops the fraction: a delta of 16.7 counts as 16, and one below 1 adds nothing.
    const int step = iPace == Pace::Frames ? 1 : static_cast<int>(iContext.DeltaTime);
    const int elapsed = (iStarting ? 0 : ReadOutput<int>(iBlock, kElapsed, 0)) + step;
    WriteOutput<int>(iBlock, kElapsed, elapsed);
    return static_cast<float>(elapsed);
}

// Must read the type that Retype gives the pin for the same pace. The fallback is 3000
// milliseconds for a time and 0 for an int.
float Duration(Pace iPace, ZMBehavior *iBlock) {
    if (iPace == Pace::Time)
        return ReadInput<float>(iBlock, kDuration, 3000.0f);
    return static_cast<float>(ReadInput<int>(iBlock, kDuration, 0));
}

// Shifts the noise so that -1 becomes 0, 0 becomes 0.5 and 1 becomes 1, which lets the caller use
// it as a blend factor between A and B.
float NoiseAt(ZMBehavior *iBlock, float t) {
    return (FractalNoise1D(t, ReadInput<float>(iBlock, kAlpha, 2.0f), ReadInput<float>(iBlock, kBeta, 2.0f),
                           ReadInput<int>(iBlock, kHarmonics, 4)) +
            1.0f) *
           0.5f;
}

// Shape and pace are fixed at compile time, so each pair is a function of its own, and
// ProgressionCallback installs the one that suits the settings.
template <Shape S, Pace P> int ProgressionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZM2dCurve *curve = S == Shape::Bezier ? ReadInput<ZM2dCurve *>(block, kCurve, nullptr) : nullptr;
    const bool starting = TakeInput(block, kIn);
    if (!starting)
        TakeInput(block, kLoopIn);
    // The active input is already taken at this point, so a missing curve ends the run with no
    // output activated and the loop stops.
    if (S == Shape::Bezier && !curve)
        return ZMBR_OK;
    const float a = ReadInput<float>(block, kA, 0.0f);
    const float b = ReadInput<float>(block, kB, 1.0f);
    // Puts the start value on the output before it is read back as the previous one; otherwise the
    // first delta would be measured from where the last run ended.
    if (starting) {
        WriteOutput<float>(block, kValue, S == Shape::Bezier ? a + curve->GetY(0.0f) * (b - a) : a);
        if (S == Shape::Bezier) {
            WriteOutput<float>(block, kDelta, 0.0f);
            WriteOutput<float>(block, kProgression, 0.0f);
        }
    }
    const float previous = ReadOutput<float>(block, kValue, a);
    const float elapsed = Advance(P, iContext, block, starting);
    const float duration = Duration(P, block);
    // A duration of 0 with a positive elapsed gives infinity, but goesOn is then false, so the
    // linear shape writes B and leaves at once.
    float t = elapsed / duration;
    // A step that lands exactly on the duration still loops; "Out" fires on the step after it.
    const bool goesOn = elapsed <= duration;
    // Only the curve is evaluated on the closing step too, so its t is capped at 1. The linear
    // shape writes B there, and the noise keeps its previous value.
    if (S == Shape::Bezier)
        t = std::min(t, 1.0f);
    float value = previous;
    if (S == Shape::Linear)
        value = goesOn ? a + (b - a) * t : b;
    else if (S == Shape::Noise && goesOn)
        value = a + NoiseAt(block, t) * (b - a);
    else if (S == Shape::Bezier)
        value = a + curve->GetY(t) * (b - a);
    block->ActivateOutput(goesOn ? kLoopOut : kOut);
    WriteOutput<float>(block, kValue, value);
    // Uses the value read before the line above replaced it, so the deltas of a run add up to the
    // distance from its start value.
    WriteOutput<float>(block, kDelta, value - previous);
    WriteOutput<float>(block, kProgression, t);
    return ZMBR_OK;
}

struct PaceRecord {
    ZMGUID type;
    const char *duration;
    const char *elapsed;
};

// Whole milliseconds and frames share the int type and differ only in their names.
PaceRecord PacePins(Pace iPace) {
    switch (iPace) {
    case Pace::Time:
        return {GUID_TIME, "Duration", "Elapsed Time"};
    case Pace::WholeMilliseconds:
        return {GUID_INT, "Duration (ms)", "Elapsed Time"};
    case Pace::Frames:
        break;
    }
    return {GUID_INT, "Number of Frame", "Current Frame"};
}

void Retype(ZMBehavior *iBlock, Pace iPace) {
    const PaceRecord pins = PacePins(iPace);
    if (ZMParameterIn *duration = iBlock->GetInputParameter(kDuration)) {
        // When the type already fits, as in a change between the two int paces, the pin is still
        // renamed.
        if (duration->GetGUID() != pins.type)
            duration->SetGUID(pins.type, TRUE, pins.duration);
        else
            duration->SetName(pins.duration);
    }
    if (ZMParameterOut *elapsed = iBlock->GetOutputParameter(kElapsed)) {
        elapsed->SetName(pins.elapsed);
        if (elapsed->GetGUID() != pins.type)
            elapsed->SetGUID(pins.type);
    }
}

// Below this version the type of the duration pin, not the setting alone, tells a time from whole
// milliseconds.
constexpr ZMDWORD kTimeDurationVersion = 0x00010005;

// The pace of the block's settings and, for an old block, its duration's type.
template <Shape S> Pace ChoosePace(ZMBehavior *iBlock) {
    if (!ReadLocal<BOOL>(iBlock, 0, S == Shape::Bezier ? TRUE : FALSE))
        return Pace::Frames;
    // The noise never runs in whole milliseconds, so neither version nor duration type matters to
    // it.
    if (S == Shape::Noise)
        return Pace::Time;
    ZMParameterIn *duration = iBlock->GetInputParameter(kDuration);
    const bool time = duration && duration->GetGUID() == GUID_TIME;
    // A block at 0x00010004 with an int duration gets WholeMilliseconds; with a time duration it
    // falls through to Time.
    if (iBlock->GetVersion() < kTimeDurationVersion && !time)
        return Pace::WholeMilliseconds;
    // Raising the version makes the choice last: once frame pacing has turned the duration into an
    // int, switching back to time would otherwise look like an old millisecond block.
    if (iBlock->GetVersion() < kTimeDurationVersion)
        iBlock->SetVersion(kTimeDurationVersion);
    return Pace::Time;
}

template <Shape S> ZMBEHAVIORFCT FunctionOf(Pace iPace) {
    switch (iPace) {
    case Pace::Time:
        return ProgressionBehavior<S, Pace::Time>;
    case Pace::WholeMilliseconds:
        return ProgressionBehavior<S, Pace::WholeMilliseconds>;
    case Pace::Frames:
        break;
    }
    return ProgressionBehavior<S, Pace::Frames>;
}

template <Shape S> int ProgressionCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_LOAD && message != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    // The pace has to be chosen before Retype runs, as the choice for an old block looks at the
    // duration's present type. Function and pins then change together, because the function reads
    // the pins as float or int.
    const Pace pace = ChoosePace<S>(block);
    block->SetFunction(FunctionOf<S>(pace));
    Retype(block, pace);
    return ZMBR_OK;
}

// Left open by the curve's owner: without a curve the walk has nowhere to
// go, so it closes at once.
int IbcqBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool starting = TakeInput(block, kIn);
    if (!starting)
        TakeInput(block, kLoopIn);
    const ZM2dCurve *curve = ReadInput<ZM2dCurve *>(block, 1, nullptr);
    if (!curve) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    // Puts the position at 0 and the curve's start on "Value", so the first delta is measured from
    // there.
    if (starting) {
        WriteLocal<float>(block, 0, 0.0f);
        WriteOutput<float>(block, 1, curve->GetY(0.0f));
    }
    // With a step of 0.25 the loop visits 0.25, 0.5, 0.75 and 1; the next position, 1.25, is past
    // the end and closes the block.
    const float position = ReadLocal<float>(block, 0, 0.0f) + ReadInput<float>(block, 0, 0.1f);
    const float previous = ReadOutput<float>(block, 1, 0.0f);
    // The closing step leaves "Delta_Out" and "Progression" as the last loop step wrote them.
    if (position > 1.0f) {
        WriteOutput<float>(block, 1, 1.0f);
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    const float y = curve->GetY(position);
    WriteOutput<float>(block, 0, y - previous);
    WriteOutput<float>(block, 1, y);
    WriteOutput<float>(block, 2, position);
    WriteLocal<float>(block, 0, position);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// The order of these two lists is that of ProgressionPins, and all four blocks rely on it.
const std::vector<const char *> kLoopInputs = {"In", "Loop In"};
const std::vector<const char *> kLoopOutputs = {"Out", "Loop Out"};
const ParameterDescription kThreeSeconds = {kInput, "Time", GUID_TIME, "0m 3s 0ms"};
const ParameterDescription kStart = {kInput, "A", GUID_FLOAT, "0.0"};
const ParameterDescription kEnd = {kInput, "B", GUID_FLOAT, "1.0"};
// The only local parameter of a progression, so ChoosePace finds it at position 0.
const ParameterDescription kTimeBased = {kSetting, "Time Based", GUID_BOOL, "TRUE"};

std::vector<ParameterDescription> ProgressionOutputs() {
    return {{kOutput, "Elapsed Time", GUID_TIME, "0m 0s 0ms"},
            {kOutput, "Value", GUID_FLOAT, "0.0"},
            {kOutput, "Delta", GUID_FLOAT, "0.0"},
            {kOutput, "Progression", GUID_PERCENTAGE, "0"}};
}

template <Shape S>
ZMERROR MakeProgression(const char *iName, std::vector<ParameterDescription> iInputs,
                        ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = std::move(iInputs);
    for (const ParameterDescription &output : ProgressionOutputs())
        parameters.push_back(output);
    parameters.push_back(kTimeBased);
    // Starts with the time function, in line with the "TRUE" default of "Time Based" and the
    // time-typed pins, so a new block is consistent before any callback has run.
    return MakePrototype({iName, kLoopInputs, kLoopOutputs, parameters, 0, ProgressionBehavior<S, Pace::Time>,
                          ProgressionCallback<S>},
                         oPrototype);
}

} // namespace

ZMERROR CreateNoiseProgressionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeProgression<Shape::Noise>("Noise Progression",
                                         {kThreeSeconds,
                                          kStart,
                                          kEnd,
                                          {kInput, "Alpha", GUID_FLOAT, "2.0"},
                                          {kInput, "Beta", GUID_FLOAT, "2.0"},
                                          {kInput, "Harmonics", GUID_INT, "4"}},
                                         oPrototype);
}

ZMERROR CreateLinearProgressionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeProgression<Shape::Linear>("Linear Progression", {kThreeSeconds, kStart, kEnd}, oPrototype);
}

ZMERROR CreateBezierProgressionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeProgression<Shape::Bezier>("Bezier Progression",
                                          {{kInput, "Duration", GUID_TIME, "0m 3s 0ms"},
                                           kStart,
                                           kEnd,
                                           {kInput, "Progression Curve", GUID_2DCURVE}},
                                          oPrototype);
}

// Takes no callback, since it has no pace to choose. Its single local keeps the position between
// loop steps.
ZMERROR CreateIbcqPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"IBCQ",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Delta_In", GUID_PERCENTAGE, "0.1"},
                           {kInput, "Curve", GUID_2DCURVE},
                           {kOutput, "Delta_Out", GUID_PERCENTAGE, "0.1"},
                           {kOutput, "Value", GUID_PERCENTAGE, "0"},
                           {kOutput, "Progression", GUID_PERCENTAGE, "0"},
                           {kLocal, nullptr, GUID_FLOAT}},
                          0,
                          IbcqBehavior},
                         oPrototype);
}

} // namespace Logics
