// The blocks that wait or measure time: "Delayer" and "Chrono" keep
// themselves running from frame to frame, "Timer" steps with its loop.
// All but "Chrono" count the behavioral delta (clamped and scaled by the
// time manager); "Chrono" counts the real time between frames.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMTimeManager.h"

namespace Logics {

namespace {

// Blocks that add up frame times and act when a duration is reached or an input arrives. Each
// keeps its running count in its own output 0 and reads it back on the next run, so whatever else
// writes there shifts the count. "Delayer" and "Chrono" ask for the next frame by their return
// code, while "Timer" ends each step and needs its "Loop Out" led back to "Loop In". TimerCallback
// picks, on load, the number type in which a timer counts.
constexpr const char *kNoTime = "0m 0s 0ms";
constexpr const char *kThreeSeconds = "0m 3s 0ms";

int DelayerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "In" arriving during a wait starts the count again from zero.
    if (TakeInput(block, 0))
        WriteOutput<float>(block, 0, 0.0f);
    const float elapsed = ReadOutput<float>(block, 0, 0.0f) + iContext.DeltaTime;
    WriteOutput<float>(block, 0, elapsed);
    // The duration is read anew each frame, so a change takes effect during the wait. At 20 ms a
    // frame, 3000 ms is reached in the 150th run, the starting one included.
    if (elapsed < ReadInput<float>(block, 0, 3000.0f))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The frame in which "On" arrives already counts.
int ChronoBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 0)) {
        block->ActivateOutput(0);
        WriteOutput<float>(block, 0, 0.0f);
    }
    // Without a time manager the count stands still.
    const float frame = iContext.TimeManager ? iContext.TimeManager->m_LastRawDelta : 0.0f;
    WriteOutput<float>(block, 0, ReadOutput<float>(block, 0, 0.0f) + frame);
    // Checked after the frame is added, so the frame in which "Off" arrives counts as well.
    if (!TakeInput(block, 1))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(1);
    return ZMBR_OK;
}

// T is the type of the durations: float milliseconds, or whole ones for
// timers saved before the "Time" duration.
template <class T> int TimerStep(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "In" takes precedence: "Loop In" is looked at just when "In" has not arrived.
    const bool starting = TakeInput(block, 0);
    if (!starting)
        TakeInput(block, 1);
    // For whole milliseconds the cast drops the fraction at each step: 60 steps of 16.7 ms count
    // 960, not 1002.
    const T delta = static_cast<T>(iContext.DeltaTime);
    const T elapsed = (starting ? T(0) : ReadOutput<T>(block, 0, T(0))) + delta;
    WriteOutput<T>(block, 0, elapsed);
    WriteOutput<T>(block, 1, delta);
    // "Loop Out" is output 1 and "Out" output 0; a count equal to the duration already leaves by
    // "Out".
    block->ActivateOutput(elapsed < ReadInput<T>(block, 0, T(3000)) ? 1 : 0);
    return ZMBR_OK;
}

int TimerBehavior(const ZMBehaviorContext &iContext) {
    return TimerStep<float>(iContext);
}

int TimerFirstBehavior(const ZMBehaviorContext &iContext) {
    return TimerStep<int>(iContext);
}

constexpr ZMDWORD kTimeDurationVersion = 0x00010005;

int TimerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_LOAD)
        return ZMBR_OK;
    ZMParameterIn *duration = block->GetInputParameter(0);
    const bool integer = duration && duration->GetGUID() == GUID_INT;
    // A timer of an older version whose duration is no longer an integer counts in floats, and its
    // version is raised to match.
    if (block->GetVersion() >= kTimeDurationVersion || !integer) {
        block->SetFunction(TimerBehavior);
        if (block->GetVersion() < kTimeDurationVersion)
            block->SetVersion(kTimeDurationVersion);
    } else {
        // The version stays old here, so a later load makes the same choice while the duration is
        // an integer. The step must use the type in which the parameters are stored.
        block->SetFunction(TimerFirstBehavior);
    }
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateChronoPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Chrono",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kOutput, "Elapsed Time", GUID_TIME, kNoTime}},
                          0,
                          ChronoBehavior},
                         oPrototype);
}

ZMERROR CreateDelayerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Delayer",
         {"In"},
         {"Out"},
         {{kInput, "Time to Wait", GUID_TIME, kThreeSeconds}, {kOutput, "Elapsed Time", GUID_TIME, kNoTime}},
         0,
         DelayerBehavior},
        oPrototype);
}

ZMERROR CreateTimerPrototype(ZMBehaviorPrototype **oPrototype) {
    // New timers start with the float step, which suits their GUID_TIME parameters; the callback
    // may replace it on load.
    return MakePrototype({"Timer",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kInput, "Duration", GUID_TIME, kThreeSeconds},
                           {kOutput, "Elapsed Time", GUID_TIME, kNoTime},
                           {kOutput, "Delta Time", GUID_TIME, kNoTime}},
                          0,
                          TimerBehavior,
                          TimerCallback},
                         oPrototype);
}

} // namespace Logics
