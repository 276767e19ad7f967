#pragma once
// The headless device system, scripted by tests: which devices exist, the
// events they deliver, their immediate states, ranges and failures.

#include "platform/input/devices.h"

#include <deque>

namespace inp {

struct HeadlessDevice {
    bool acquired = false;
    uint32_t cooperativeLevel = 0;
    uint32_t bufferSize = 0;
    bool relativeAxes = false;
    int acquireCount = 0;
    int unacquireCount = 0;
    int pollCount = 0;
    int stateReads = 0;
    std::deque<BufferedRecord> queue;
    bool overflowed = false;
    uint32_t sequence = 0;
    // The results the next reads give instead of their own, first first.
    std::deque<Result> failures;
    MouseState mouse;
    JoystickState joystick;
    AxisRange ranges[8];
    // Bit i: the range of axis i cannot be read.
    uint32_t failedRanges = 0;
};

struct HeadlessJoystick {
    bool polledInterface = true;
    HeadlessDevice device;
    // The multimedia services' view of the joystick, read when it has no
    // polled interface.
    bool multimediaPresent = true;
    MultimediaCaps caps;
    MultimediaPosition position;
    int positionReads = 0;
};

struct HeadlessDevices {
    bool keyboardPresent = true;
    bool mousePresent = true;
    // Bit n refuses the version whose high byte is n (bit 7 = 0x0700).
    uint32_t refusedVersions = 0;
    std::vector<uint32_t> versionsTried;
    HeadlessDevice keyboard;
    HeadlessDevice mouse;
    std::vector<HeadlessJoystick> joysticks;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    bool repeatKnown = false;
    uint32_t repeatDelay = 0;
    uint32_t repeatSpeed = 0;
};

// The script, and back to devices that exist and are quiet.
HeadlessDevices &Headless();
void ResetHeadless();

// An event queued on a device, stamped now; lost (and the overflow noted)
// beyond the device's buffer size.
void PushRecord(HeadlessDevice &device, uint32_t offset, bool pressed);
void PushKey(uint32_t scanCode, bool pressed);
void PushMouseButton(int button, bool pressed);

} // namespace inp
