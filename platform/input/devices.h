#pragma once
// The input devices as the input manager reads them: a keyboard, a mouse and
// joysticks, each acquired for a window with a cooperative level, delivering
// buffered 16-byte records (offset, data, stamp, sequence) and an immediate
// state. Joysticks come through a second, polled interface; one that lacks
// it is read through the multimedia joystick services instead (ids 0 and 1).
//
// The headless back end (devices_headless.cpp) is scripted by tests; the SDL
// one (devices_sdl.cpp) reads the events of the window module's event pump.
// Records are stamped with the clock the caller installs, so that the stamps
// and the caller's tick count are one clock. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace wnd {
struct Node;
}

namespace inp {

// Results of the device operations, with the values their callers know.
enum class Result : int32_t {
    Ok = 0,
    BufferOverflow = 1,
    Failed = -1,
    InputLost = -2,
    NotAcquired = -3,
};

// Cooperative levels.
constexpr uint32_t kCoopExclusive = 0x1;
constexpr uint32_t kCoopNonExclusive = 0x2;
constexpr uint32_t kCoopForeground = 0x4;
constexpr uint32_t kCoopBackground = 0x8;

// Data bit of a buffered record: the key or button went down.
constexpr uint32_t kPressed = 0x80;

struct BufferedRecord {
    uint32_t offset = 0;   // scan code, or the field offset in MouseState
    uint32_t data = 0;     // kPressed when down
    uint32_t stamp = 0;    // milliseconds of the installed clock
    uint32_t sequence = 0; // grows by one per record of the device
};
static_assert(sizeof(BufferedRecord) == 16);

struct MouseState {
    int32_t x = 0, y = 0, z = 0; // relative motion; z is the wheel, 120 a notch
    uint8_t buttons[4] = {};     // 0x80 = down: left, right, middle, fourth
};
static_assert(sizeof(MouseState) == 16);
constexpr uint32_t kMouseButtonOffset = 12;

struct JoystickState {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {};
    uint32_t hats[4] = {}; // hundredths of a degree; low word 0xFFFF = centred
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80);

struct AxisRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual Result SetCooperativeLevel(wnd::Node *window, uint32_t level) = 0;
    virtual Result SetBufferSize(uint32_t records) = 0;
    virtual Result GetBufferSize(uint32_t &records) = 0;
    // Mouse axes as relative motion.
    virtual Result SetRelativeAxes() = 0;
    virtual Result Acquire() = 0;
    virtual Result Unacquire() = 0;
    // Moves up to count records out of the buffer; count becomes the number
    // moved. BufferOverflow when records were lost since the last read.
    virtual Result GetBufferedData(BufferedRecord *records, uint32_t &count) = 0;
    virtual Result GetMouseState(MouseState &state) = 0;
    virtual Result GetJoystickState(JoystickState &state) = 0;
    // The range of the joystick axis at a field offset of JoystickState.
    virtual Result GetRange(uint32_t offset, AxisRange &range) = 0;
    virtual Result Poll() = 0;
};

// The multimedia joystick services' records.
struct MultimediaCaps {
    uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    uint32_t rMin = 0, rMax = 0, uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};
struct MultimediaPosition {
    uint32_t x = 0, y = 0, z = 0, r = 0, u = 0, v = 0;
    uint32_t buttons = 0;
    uint32_t pov = 0xFFFF; // 65535 when centred
};

// A joystick found by the enumeration: its polled device, or none when only
// the first interface exists.
struct JoystickInstance {
    std::unique_ptr<Device> device;
};

class DeviceSystem {
public:
    virtual ~DeviceSystem() = default;
    // Prepares the services in the given version (0x0700, 0x0500, 0x0300);
    // false when that version cannot be had.
    virtual bool Initialise(uint32_t version) = 0;
    virtual std::unique_ptr<Device> CreateKeyboard() = 0;
    virtual std::unique_ptr<Device> CreateMouse() = 0;
    virtual std::vector<JoystickInstance> EnumerateJoysticks() = 0;
    virtual bool MultimediaGetCaps(int32_t id, MultimediaCaps &caps) = 0;
    virtual bool MultimediaGetPosition(int32_t id, MultimediaPosition &position) = 0;
    // The cursor in screen pixels.
    virtual void GetCursorPosition(int32_t &x, int32_t &y) = 0;
    // The system's keyboard delay (0 to 3) and speed (0 to 31); false when
    // the system cannot tell.
    virtual bool GetKeyboardRepeat(uint32_t &delay, uint32_t &speed) = 0;
};

// The back end's device system (headless unless the SDL one was chosen with
// SelectBackend).
DeviceSystem *Devices();

// The clock that stamps the records; milliseconds.
using Clock = uint32_t (*)();
void SetClock(Clock clock);
uint32_t Now();

} // namespace inp
