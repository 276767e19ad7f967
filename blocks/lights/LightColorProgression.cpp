// "Light Color Progression": the light's colour moves along a 2D curve,
// one step per activation of "In" or "Loop In", either over a number of
// steps or over a duration.

#include "blocks/lights/Lights_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"

#include <bit>

namespace Lights {
namespace {

// The values are positions in the lists of the prototype below, so both must keep the same order.
enum Input { kIn, kLoopIn };
enum Output { kOut, kLoopOut };
enum Parameter { kDuration, kCurve, kStartColor, kEndColor };
// The setting "Time Based" is numbered after the unnamed local, so both are read by position
// through ReadLocal.
enum Local { kProgress, kTimeBased };

// Blocks of this version and later keep the duration as a time.
constexpr ZMDWORD kTimeVersion = 0x10005;

// What the three ways share: the light, the curve, the start colour and
// the step or elapsed time reached.
struct Progression {
    ZMLight *light = nullptr;
    ZM2dCurve *curve = nullptr;
    YxColor start;
    // A step count in step mode. In the timed modes it holds the bits of a float with the elapsed
    // time, so the one integer local serves all three ways.
    int progress = 0;
};

// 0 with the progression read; an error code without a light or a curve.
int Begin(ZMBehavior *iBlock, Progression &oProgression) {
    oProgression.light = TargetLight(iBlock);
    if (!oProgression.light)
        return ZMBR_PARAMETERERROR;
    // "In" restarts from 0, which is right for every mode because the integer 0 has the same bits
    // as 0.0f. Otherwise the block was entered by "Loop In", which is cleared here by hand, and
    // goes on from the stored progress.
    if (TakeInput(iBlock, kIn)) {
        oProgression.progress = 0;
    } else {
        oProgression.progress = ReadLocal(iBlock, kProgress, 0);
        iBlock->ActivateInput(kLoopIn, FALSE);
    }
    iBlock->GetInputParameterValue(kCurve, &oProgression.curve);
    oProgression.start = ReadInput(iBlock, kStartColor, YxColor());
    // A composition without a curve has nothing to read the colour from.
    return oProgression.curve ? ZMBR_OK : ZMBR_PARAMETERERROR;
}

// Shared by both timed modes, so duration and delta must be in the same unit. The curve is read at
// the time before this frame's delta is added. With a duration of 100 and a delta of 40 it is read
// at 0, 0.4 and 0.8, and the third call fires "Out" since 120 is past the end.
int Timed(const ZMBehaviorContext &iContext, float iDuration, float iDelta) {
    ZMBehavior *block = iContext.Behavior;
    Progression p;
    if (const int error = Begin(block, p))
        return error;
    const float elapsed = std::bit_cast<float>(p.progress);
    const YxColor end = ReadInput(block, kEndColor, YxColor());
    const float x = p.curve->GetY(elapsed / iDuration);
    // Each of red, green and blue moves from start to end by the curve's value: from 0.2 to 1.0
    // with x at 0.5 gives 0.6. Alpha stays that of the start colour.
    p.light->SetColor(YxColor(p.start.r + x * (end.r - p.start.r), p.start.g + x * (end.g - p.start.g),
                              p.start.b + x * (end.b - p.start.b), p.start.a));
    const float now = elapsed + iDelta;
    // At the end the local is left as it is, since the next "In" starts from 0 anyway. Otherwise
    // the time is stored and "Loop Out" asks for another activation.
    if (now >= iDuration) {
        block->ActivateOutput(kOut);
    } else {
        WriteLocal(block, kProgress, std::bit_cast<int>(now));
        block->ActivateOutput(kLoopOut);
    }
    return ZMBR_OK;
}

// Switches the block's function together with the type and name of its duration input. They must
// change as one, because each function reads that input as its own type. With no such input only
// the function is set.
void Retype(ZMBehavior *iBlock, ZMBEHAVIORFCT iFunction, ZMGUID iType, const char *iName) {
    iBlock->SetFunction(iFunction);
    ZMParameterIn *duration = iBlock->GetInputParameter(kDuration);
    if (!duration)
        return;
    // A parameter of the type already keeps its name through the retyping.
    duration->SetGUID(iType, TRUE, iName);
    duration->SetName(iName);
}

ZMERROR CreateLightColorProgressionPrototype(ZMBehaviorPrototype **oPrototype) {
    // A new block starts time based, and its function, duration type and "Time Based" default
    // agree with each other. The callback keeps them in step when a setting is edited.
    return MakePrototype({"Light Color Progression",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kInput, "Duration", GUID_TIME, "0m 0s 100ms"},
                           {kInput, "Progression Curve", GUID_2DCURVE},
                           {kInput, "Start Color", GUID_COLOR, "0,0,0,255"},
                           {kInput, "End Color", GUID_COLOR, "255,255,255,255"},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"}},
                          0x40000,
                          ZMLightColorProgressionTime,
                          ZMLightColorProgressionCallback,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

} // namespace

// Declares the same version that the callback tests for.
ZMObjectDeclaration *LightColorProgressionDeclaration() {
    return DeclareBlock({"Light Color Progression", ZMGUID(0x20171e01, 0x234a1b62),
                         "Moves the color of a light from a start color to an end color along a curve.",
                         "Lights/FX", ZMCID_LIGHT, CreateLightColorProgressionPrototype, kTimeVersion});
}

// Step mode scales the start colour by the curve's value and does not read the end colour. With 4
// steps the curve is read at 0, 0.25, 0.5 and 0.75, and the fourth call fires "Out".
int ZMLightColorProgressionStep(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Progression p;
    if (const int error = Begin(block, p))
        return error;
    const int steps = ReadInput(block, kDuration, 0);
    const float x = p.curve->GetY(float(p.progress) / float(steps));
    p.light->SetColor(YxColor(p.start.r * x, p.start.g * x, p.start.b * x, p.start.a));
    // The sum is made in 64 bits, so a progress at the largest int cannot overflow.
    if (p.progress + 1LL < steps) {
        WriteLocal(block, kProgress, p.progress + 1);
        block->ActivateOutput(kLoopOut);
    } else {
        block->ActivateOutput(kOut);
    }
    return ZMBR_OK;
}

// The duration input is a time here and is read as a float, in the unit of DeltaTime.
int ZMLightColorProgressionTime(const ZMBehaviorContext &iContext) {
    return Timed(iContext, ReadInput(iContext.Behavior, kDuration, 0.0f), iContext.DeltaTime);
}

// Here the duration is an integer, and the frame's delta loses its fraction: 16.7 counts as 16, so
// the elapsed time stays a whole number.
int ZMLightColorProgressionMilliseconds(const ZMBehaviorContext &iContext) {
    return Timed(iContext, float(ReadInput(iContext.Behavior, kDuration, 0)), float(int(iContext.DeltaTime)));
}

// Runs on loading and after a settings edit and picks one of the three functions from the "Time
// Based" setting, the block's version and the type of its duration. Other messages leave the block
// alone.
int ZMLightColorProgressionCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_LOAD &&
        iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const BOOL timeBased = ReadLocal<BOOL>(block, kTimeBased, TRUE);
    ZMParameterIn *duration = block->GetInputParameter(kDuration);
    const BOOL current = block->GetVersion() >= kTimeVersion;
    // A current block always uses a time. An older one does so only if its duration already has
    // that type. If it is an integer, the next branch keeps reading it as milliseconds, so the
    // stored value keeps its meaning.
    if (timeBased && (current || (duration && duration->GetGUID() == GUID_TIME))) {
        Retype(block, ZMLightColorProgressionTime, GUID_TIME, "Duration");
        // Raising the version makes the next load take this branch by version alone.
        if (!current)
            block->SetVersion(kTimeVersion);
    } else if (timeBased) {
        Retype(block, ZMLightColorProgressionMilliseconds, GUID_INT, "Duration (ms)");
    } else {
        Retype(block, ZMLightColorProgressionStep, GUID_INT, "Steps");
    }
    return ZMBR_OK;
}

} // namespace Lights
