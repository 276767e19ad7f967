// Blocks that talk to the system rather than to the scene: the console, the
// sound listener, the time manager's rates and the display driver's level.

#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/bbaddons/SystemBlocks_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMSoundManager.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <cmath>

namespace BBAddons {

namespace {

constexpr const char *kNoTarget = "No Target";

// Mask bits of the listener settings, in the order of the block's parameters.
constexpr ZMDWORD kListenerBits[] = {0x1000000, 0x400000, 0x200000, 0x100000};

// Values of the "Frame Rate" and "Behavioral Rate" enums.
constexpr int kFrameRateFree = 1;
// Also the default in the prototype and the fallback in ZMTimeSettings. Any value other than this
// one and kFrameRateFree selects the limited mode.
constexpr int kFrameRateSync = 2;
constexpr int kBehaviorRateLinked = 1;

// ZMTimeSettings reads its inputs by these positions, so they must follow the order in
// CreateTimeSettingsPrototype.
enum { kFrameRate, kFrameLimit, kTimeScale, kBehaviorRate, kBehaviorLimit, kMinDelta, kMaxDelta };
// Output positions of the hardware block, in the order of its prototype.
enum { kTL, kHardware, kSoftware };

// Values of the "Rasterizer Api" enum.
enum { kApiUnknown, kApiOpenGL, kApiDirectX5, kApiDirectX7, kApiDirectX8, kApiDirectX9 };
constexpr DWORD kHardwareTL = 0x40;
// Capability bits telling a DirectX driver's level, lowest level first.
constexpr DWORD kDirectXLevels[][2] = {
    {0x100, kApiDirectX5}, {0x200, kApiDirectX7}, {0x400, kApiDirectX8}, {0x800, kApiDirectX9}};
constexpr DWORD kOpenGLFamily = 1;

ZMERROR CreateOutputToConsolePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Output To Console",
                          {"In"},
                          {"Out"},
                          {{kInput, "String", GUID_STRING},
                           {kInput, "Output Target?", GUID_BOOL, "FALSE"},
                           {kInput, "Beep?", GUID_BOOL, "FALSE"}},
                          0x40000,
                          ZMOutputToConsole},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// The four inputs stand in the same order as kListenerBits and as the pointer table in
// ZMSetListenerProperties. Moving one of them means moving it in all three places.
ZMERROR CreateSetListenerPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Listener Properties",
                          {"In"},
                          {"Out"},
                          {{kInput, "Global Gain", GUID_FLOAT, "1.0"},
                           {kInput, "RollOff Factor", GUID_FLOAT, "1.0"},
                           {kInput, "Doppler Factor", GUID_FLOAT, "1.0"},
                           {kInput, "Distance Factor", GUID_FLOAT, "1.0"}},
                          0,
                          ZMSetListenerProperties},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// The default texts repeat the fallback values that ZMTimeSettings passes to ReadInput, so an
// input that cannot be read acts like an untouched one. Change both together.
ZMERROR CreateTimeSettingsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Time Settings",
                          {"In"},
                          {"out"},
                          {{kInput, "Frame Rate", ZM_FRAMERATE_GUID, "2"},
                           {kInput, "Frame Limit Value", GUID_INT, "60"},
                           {kInput, "Scale Time Value", GUID_FLOAT, "1"},
                           {kInput, "Behavior Rate", ZM_BEHAVIORALRATE_GUID, "1"},
                           {kInput, "Behavior Limit Value", GUID_INT, "60"},
                           {kInput, "Min Delta Time", GUID_FLOAT, "1"},
                           {kInput, "Max Delta Time", GUID_FLOAT, "200"}},
                          0,
                          ZMTimeSettings},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMERROR CreateHardwareLevelPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Hardware Level",
                          {"In"},
                          {"TL", "Hardware", "Software"},
                          {{kOutput, "Current Api", ZM_RASTERIZERAPI_GUID}},
                          0x1,
                          ZMHardwareLevel},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// The 2D family decides first: if it is not 0, the driver is either OpenGL or unknown, and its 3D
// bits are not looked at. Only family 0 goes on to the DirectX table.
int ApiOf(const ZMDriverDesc &iDriver) {
    if (iDriver.Caps2D.Family != 0)
        return iDriver.Caps2D.Family == kOpenGLFamily ? kApiOpenGL : kApiUnknown;
    // The first matching bit ends the search, so the order of the table matters: capabilities of
    // 0x600 hold the bits 0x200 and 0x400 and give kApiDirectX7.
    for (const auto &[bit, api] : kDirectXLevels)
        if (iDriver.Caps3D.RasterizerCaps & bit)
            return int(api);
    return kApiUnknown;
}

} // namespace

ZMObjectDeclaration *OutputToConsoleDeclaration() {
    return DeclareBlock({"Output To Console", ZMGUID(0x18655b3f, 0x68291dc3), "Prints a text on the console.",
                         "Logics/Strings", ZMCID_BEOBJECT, CreateOutputToConsolePrototype});
}

ZMObjectDeclaration *SetListenerPropertiesDeclaration() {
    return DeclareBlock({"Set Listener Properties", ZMGUID(0xbcfde546, 0xfeefd18b),
                         "Sets the gain and the 3D factors of the sound listener.", "Sounds/Global",
                         ZMCID_BEOBJECT, CreateSetListenerPropertiesPrototype, 0x10000,
                         ZM_SOUNDMANAGER_GUID});
}

ZMObjectDeclaration *TimeSettingsDeclaration() {
    return DeclareBlock({"Time Settings", ZMGUID(0x060a0f8c, 0x09203b5f),
                         "Sets the frame and behavioral rates, the time scale and the delta time bounds.",
                         "Optimizations/System", ZMCID_BEOBJECT, CreateTimeSettingsPrototype});
}

ZMObjectDeclaration *HardwareLevelDeclaration() {
    return DeclareBlock({"Hardware Level", ZMGUID(0x1b241485, 0x1f572aac),
                         "Tells the interface and the hardware level of the display driver.",
                         "Optimizations/System", ZMCID_BEOBJECT, CreateHardwareLevelPrototype});
}

// Prints the text alone, or with the target's name in front when the second input is set. The
// inputs are read by position: text, target switch, beep.
int ZMOutputToConsole(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Done first, so that both ways out of the function have passed control on.
    PassOn(block);
    const auto *stored = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    // An unset string input may yield a null pointer, which must not reach the console calls or a
    // %s.
    const char *text = stored ? stored : "";
    const BOOL beep = ReadInput<BOOL>(block, 2, FALSE);
    if (!ReadInput<BOOL>(block, 1, FALSE)) {
        iContext.Context->OutputToConsole(text, beep);
        return ZMBR_OK;
    }
    ZMObject *target = block->GetTarget();
    // Covers a missing target as well as a target without a name, since %s needs a valid string in
    // both cases.
    const char *name = target && target->GetName() ? target->GetName() : kNoTarget;
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    if (beep)
        iContext.Context->OutputToConsoleExBeep("%s : %s", name, text);
    else
        iContext.Context->OutputToConsoleEx("%s : %s", name, text);
    return ZMBR_OK;
}

// Collects the inputs that can be read into one settings object, notes each in a mask, and hands
// both to the sound manager in a single update.
int ZMSetListenerProperties(const ZMBehaviorContext &iContext) {
    auto *sound = dynamic_cast<ZMSoundManager *>(iContext.Context->GetManagerByGuid(ZM_SOUNDMANAGER_GUID));
    if (!sound)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    ZMListenerSettings settings;
    // Pointers into settings, so the loop can read each input straight into its field. Their order
    // must match kListenerBits.
    float *const values[] = {&settings.m_GlobalGain, &settings.m_RollOff, &settings.m_DopplerFactor,
                             &settings.m_DistanceFactor};
    ZMDWORD mask = 0;
    // An input that cannot be read gets the neutral 1.0 and leaves its bit out of the mask. If
    // only the first and third inputs are read, the mask is 0x1000000 | 0x200000 = 0x1200000.
    for (int i = 0; i < 4; ++i)
        if (block->GetInputParameterValue(i, values[i]) == ZMERR_OK)
            mask |= kListenerBits[i];
        else
            *values[i] = 1.0f;
    // An empty mask means that no input could be read, and the listener is then left alone.
    if (mask)
        sound->UpdateListenerSettings(mask, &settings, TRUE);
    PassOn(block);
    return ZMBR_OK;
}

// Reads all seven inputs first and then writes them to the time manager. The rates are turned into
// modes, with a limit value set only where a limited mode is chosen.
int ZMTimeSettings(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The manager given in the behavior context is preferred; the one from the engine context
    // serves as the fallback.
    ZMTimeManager *time = iContext.TimeManager ? iContext.TimeManager : iContext.Context->GetTimeManager();
    const int frameRate = ReadInput<int>(block, kFrameRate, kFrameRateSync);
    // Negative input counts by its size here and for the scale, the other limit and the bounds
    // below: -30 gives a limit of 30.
    const float frameLimit = float(std::abs(ReadInput<int>(block, kFrameLimit, 60)));
    const float timeScale = std::fabs(ReadInput<float>(block, kTimeScale, 1));
    const int behaviorRate = ReadInput<int>(block, kBehaviorRate, kBehaviorRateLinked);
    const float behaviorLimit = float(std::abs(ReadInput<int>(block, kBehaviorLimit, 60)));
    const float minDelta = std::fabs(ReadInput<float>(block, kMinDelta, 1));
    const float maxDelta = std::fabs(ReadInput<float>(block, kMaxDelta, 200));

    // Limited mode is the starting value and stays for any input that is neither free nor
    // synchronized. Only then is the limit value written, so in the other two modes the manager's
    // limit is not touched.
    int frameMode = ZM_FRAMERATE_LIMIT;
    if (frameRate == kFrameRateFree)
        frameMode = ZM_FRAMERATE_FREE;
    else if (frameRate == kFrameRateSync)
        frameMode = ZM_FRAMERATE_SYNC;
    else
        time->SetFrameRateLimit(frameLimit);
    time->m_TimeScaleFactor = timeScale;
    int behaviorMode = ZM_BEHRATE_SYNC;
    // Linked behaviors run in step with the frames and need no limit; any other value turns the
    // limit on.
    if (behaviorRate != kBehaviorRateLinked) {
        behaviorMode = ZM_BEHRATE_LIMIT;
        time->SetBehaviorRateLimit(behaviorLimit);
    }
    // Both modes go in one call, which is why they are gathered in local variables first.
    time->SetLimitModes(frameMode, behaviorMode);
    time->SetMinimumDeltaTime(minDelta);
    time->SetMaximumDeltaTime(maxDelta);
    PassOn(block);
    return ZMBR_OK;
}

// Looks up the driver behind render context 0 and reports it in two ways: the interface as an
// output value, the hardware level through the outputs it activates.
int ZMHardwareLevel(const ZMBehaviorContext &iContext) {
    auto *renders = dynamic_cast<ZMRenderManager *>(iContext.Context->GetRenderManager());
    ZMRenderContext *render = renders ? renders->GetRenderContext(0) : nullptr;
    if (!render)
        return ZMBR_MISSINGOBJECT;
    // The description may be null. The interface is then unknown and the level is Software, so
    // each use below tests the pointer.
    ZMDriverDesc *driver = renders->GetRenderDriverDescription(render->GetDriverIndex());
    ZMBehavior *block = iContext.Behavior;
    const int api = driver ? ApiOf(*driver) : kApiUnknown;
    WriteOutput(block, 0, api);
    block->ActivateInput(0, FALSE);
    // This output comes in addition to the one below: a hardware driver with this bit activates
    // both TL and Hardware.
    if (driver && (driver->Caps3D.RasterizerCaps & kHardwareTL))
        block->ActivateOutput(kTL);
    block->ActivateOutput(driver && driver->Hardware ? kHardware : kSoftware);
    return ZMBR_OK;
}

} // namespace BBAddons
