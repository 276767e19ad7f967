// The SDL2 device system: keyboard and mouse records come from the events
// the window module's pump takes from SDL's queue; joysticks are SDL's,
// read directly. SDL offers no second joystick service and cannot tell the
// keyboard's repeat settings.

#include "platform/input/input_internal.h"
#include "platform/system/system.h"
#include "platform/window/window.h"

#include <SDL.h>

#include <deque>

namespace inp::internal {

namespace {

constexpr int kWheelNotch = 120;
constexpr int32_t kAxisMinimum = -32768;
constexpr int32_t kAxisMaximum = 32767;

// What one keyboard or mouse receives between two reads.
struct EventSink {
    bool acquired = false;
    uint32_t bufferSize = 0;
    std::deque<BufferedRecord> queue;
    bool overflowed = false;
    uint32_t sequence = 0;
    MouseState state; // mouse: motion since the last read, buttons now
};

EventSink g_Keyboard;
EventSink g_Mouse;

void Record(EventSink &sink, uint32_t offset, bool pressed) {
    if (!sink.acquired)
        return;
    if (sink.queue.size() >= sink.bufferSize) {
        sink.overflowed = true;
        return;
    }
    sink.queue.push_back({offset, pressed ? kPressed : 0u, Now(), sink.sequence++});
}

// SDL numbers the buttons left 1, middle 2, right 3, X1 4; the devices
// left 0, right 1, middle 2, fourth 3.
int ButtonOfSdl(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

void OnButton(const SDL_MouseButtonEvent &event) {
    const int button = ButtonOfSdl(event.button);
    if (button < 0)
        return;
    const bool pressed = event.state == SDL_PRESSED;
    g_Mouse.state.buttons[button] = pressed ? kPressed : 0;
    Record(g_Mouse, kMouseButtonOffset + uint32_t(button), pressed);
}

void Observe(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The device reports presses and releases; repeats are the manager's.
        if (event.key.repeat)
            return;
        if (uint32_t code = inp::ScanCodeFromSdl(event.key.keysym.scancode))
            Record(g_Keyboard, code, event.type == SDL_KEYDOWN);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnButton(event.button);
        return;
    case SDL_MOUSEMOTION:
        g_Mouse.state.x += event.motion.xrel;
        g_Mouse.state.y += event.motion.yrel;
        return;
    case SDL_MOUSEWHEEL:
        g_Mouse.state.z += event.wheel.y * kWheelNotch;
        return;
    default:
        return;
    }
}

class SinkDevice : public Device {
public:
    explicit SinkDevice(EventSink &sink) : m_Sink(sink) {}
    ~SinkDevice() override { m_Sink = EventSink(); }

    Result SetCooperativeLevel(wnd::Node *, uint32_t) override { return Result::Ok; }
    Result SetBufferSize(uint32_t records) override {
        m_Sink.bufferSize = records;
        return Result::Ok;
    }
    Result GetBufferSize(uint32_t &records) override {
        records = m_Sink.bufferSize;
        return Result::Ok;
    }
    Result SetRelativeAxes() override { return Result::Ok; }
    Result Acquire() override {
        m_Sink.acquired = true;
        return Result::Ok;
    }
    Result Unacquire() override {
        m_Sink.acquired = false;
        m_Sink.queue.clear();
        return Result::Ok;
    }
    Result GetBufferedData(BufferedRecord *records, uint32_t &count) override {
        if (!m_Sink.acquired) {
            count = 0;
            return Result::NotAcquired;
        }
        uint32_t moved = 0;
        while (moved < count && !m_Sink.queue.empty()) {
            records[moved++] = m_Sink.queue.front();
            m_Sink.queue.pop_front();
        }
        count = moved;
        const bool overflowed = m_Sink.overflowed;
        m_Sink.overflowed = false;
        return overflowed ? Result::BufferOverflow : Result::Ok;
    }
    Result GetMouseState(MouseState &state) override {
        if (!m_Sink.acquired)
            return Result::NotAcquired;
        state = m_Sink.state;
        m_Sink.state.x = m_Sink.state.y = m_Sink.state.z = 0;
        return Result::Ok;
    }
    Result GetJoystickState(JoystickState &) override { return Result::Failed; }
    Result GetRange(uint32_t, AxisRange &) override { return Result::Failed; }
    Result Poll() override { return Result::Ok; }

private:
    EventSink &m_Sink;
};

// Hundredths of a degree clockwise from up; centred reads 0xFFFF.
uint32_t HatAngle(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFF;
    }
}

class JoystickDevice : public Device {
public:
    explicit JoystickDevice(SDL_Joystick *joystick) : m_Joystick(joystick) {}
    ~JoystickDevice() override { SDL_JoystickClose(m_Joystick); }

    Result SetCooperativeLevel(wnd::Node *, uint32_t) override { return Result::Ok; }
    Result SetBufferSize(uint32_t) override { return Result::Failed; }
    Result GetBufferSize(uint32_t &) override { return Result::Failed; }
    Result SetRelativeAxes() override { return Result::Failed; }
    Result Acquire() override { return Result::Ok; }
    Result Unacquire() override { return Result::Ok; }
    Result GetBufferedData(BufferedRecord *, uint32_t &count) override {
        count = 0;
        return Result::Failed;
    }
    Result GetMouseState(MouseState &) override { return Result::Failed; }
    Result GetJoystickState(JoystickState &state) override {
        if (!SDL_JoystickGetAttached(m_Joystick))
            return Result::InputLost;
        int32_t *axes[8] = {&state.x,  &state.y,  &state.z,          &state.rx,
                            &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
        const int axisCount = SDL_JoystickNumAxes(m_Joystick);
        for (int i = 0; i < 8 && i < axisCount; ++i)
            *axes[i] = SDL_JoystickGetAxis(m_Joystick, i);
        const int hatCount = SDL_JoystickNumHats(m_Joystick);
        for (int i = 0; i < 4; ++i)
            state.hats[i] = i < hatCount ? HatAngle(SDL_JoystickGetHat(m_Joystick, i)) : 0xFFFF;
        const int buttonCount = SDL_JoystickNumButtons(m_Joystick);
        for (int i = 0; i < 32 && i < buttonCount; ++i)
            state.buttons[i] = SDL_JoystickGetButton(m_Joystick, i) ? kPressed : 0;
        return Result::Ok;
    }
    Result GetRange(uint32_t offset, AxisRange &range) override {
        if (offset % 4 != 0 || int(offset / 4) >= SDL_JoystickNumAxes(m_Joystick) || offset / 4 >= 8)
            return Result::Failed;
        range = {kAxisMinimum, kAxisMaximum};
        return Result::Ok;
    }
    Result Poll() override {
        SDL_JoystickUpdate();
        return Result::Ok;
    }

private:
    SDL_Joystick *m_Joystick;
};

class SdlSystem : public DeviceSystem {
public:
    bool Initialise(uint32_t) override {
        wnd::SetSdlEventObserver(Observe);
        return SDL_WasInit(SDL_INIT_EVENTS) != 0;
    }
    std::unique_ptr<Device> CreateKeyboard() override { return std::make_unique<SinkDevice>(g_Keyboard); }
    std::unique_ptr<Device> CreateMouse() override { return std::make_unique<SinkDevice>(g_Mouse); }
    std::vector<JoystickInstance> EnumerateJoysticks() override {
        std::vector<JoystickInstance> found;
        // Joysticks are read in the background, as their cooperative level says.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return found;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_Joystick *joystick = SDL_JoystickOpen(i))
                found.push_back({std::make_unique<JoystickDevice>(joystick)});
        return found;
    }
    bool MultimediaGetCaps(int32_t, MultimediaCaps &) override { return false; }
    bool MultimediaGetPosition(int32_t, MultimediaPosition &) override { return false; }
    void GetCursorPosition(int32_t &x, int32_t &y) override {
        int cx = 0, cy = 0;
        SDL_GetGlobalMouseState(&cx, &cy);
        x = cx;
        y = cy;
    }
    bool GetKeyboardRepeat(uint32_t &, uint32_t &) override { return false; }
};

} // namespace

DeviceSystem *SdlDeviceSystem() {
    static SdlSystem system;
    return &system;
}

} // namespace inp::internal
