// The headless device system: devices that deliver what the tests queued.

#include "platform/input/devices_headless.h"
#include "platform/input/input_internal.h"

namespace inp {

namespace {

HeadlessDevices g_Script;

class ScriptedDevice : public Device {
public:
    explicit ScriptedDevice(HeadlessDevice &script) : m_Script(script) {}

    Result SetCooperativeLevel(wnd::Node *, uint32_t level) override {
        m_Script.cooperativeLevel = level;
        return Result::Ok;
    }
    Result SetBufferSize(uint32_t records) override {
        m_Script.bufferSize = records;
        return Result::Ok;
    }
    Result GetBufferSize(uint32_t &records) override {
        records = m_Script.bufferSize;
        return Result::Ok;
    }
    Result SetRelativeAxes() override {
        m_Script.relativeAxes = true;
        return Result::Ok;
    }
    Result Acquire() override {
        ++m_Script.acquireCount;
        m_Script.acquired = true;
        return Result::Ok;
    }
    Result Unacquire() override {
        ++m_Script.unacquireCount;
        m_Script.acquired = false;
        return Result::Ok;
    }
    Result GetBufferedData(BufferedRecord *records, uint32_t &count) override {
        Result failure = TakeFailure();
        if (failure != Result::Ok) {
            count = 0;
            return failure;
        }
        uint32_t moved = 0;
        while (moved < count && !m_Script.queue.empty()) {
            records[moved++] = m_Script.queue.front();
            m_Script.queue.pop_front();
        }
        count = moved;
        Result result = m_Script.overflowed ? Result::BufferOverflow : Result::Ok;
        m_Script.overflowed = false;
        return result;
    }
    Result GetMouseState(MouseState &state) override {
        Result failure = TakeFailure();
        if (failure == Result::Ok)
            state = m_Script.mouse;
        return failure;
    }
    Result GetJoystickState(JoystickState &state) override {
        ++m_Script.stateReads;
        Result failure = TakeFailure();
        if (failure == Result::Ok)
            state = m_Script.joystick;
        return failure;
    }
    Result GetRange(uint32_t offset, AxisRange &range) override {
        if (offset % 4 != 0 || offset / 4 >= 8 || (m_Script.failedRanges & (1u << (offset / 4))))
            return Result::Failed;
        range = m_Script.ranges[offset / 4];
        return Result::Ok;
    }
    Result Poll() override {
        ++m_Script.pollCount;
        return Result::Ok;
    }

private:
    // An unacquired device answers NotAcquired, as a real one does.
    Result TakeFailure() {
        if (!m_Script.failures.empty()) {
            Result failure = m_Script.failures.front();
            m_Script.failures.pop_front();
            return failure;
        }
        return m_Script.acquired ? Result::Ok : Result::NotAcquired;
    }

    HeadlessDevice &m_Script;
};

class HeadlessSystem : public DeviceSystem {
public:
    bool Initialise(uint32_t version) override {
        g_Script.versionsTried.push_back(version);
        return (g_Script.refusedVersions & (1u << (version >> 8))) == 0;
    }
    std::unique_ptr<Device> CreateKeyboard() override {
        return Create(g_Script.keyboardPresent, g_Script.keyboard);
    }
    std::unique_ptr<Device> CreateMouse() override { return Create(g_Script.mousePresent, g_Script.mouse); }
    std::vector<JoystickInstance> EnumerateJoysticks() override {
        std::vector<JoystickInstance> found(g_Script.joysticks.size());
        for (size_t i = 0; i < found.size(); ++i)
            found[i].device = Create(g_Script.joysticks[i].polledInterface, g_Script.joysticks[i].device);
        return found;
    }
    bool MultimediaGetCaps(int32_t id, MultimediaCaps &caps) override {
        HeadlessJoystick *joystick = Multimedia(id);
        if (joystick)
            caps = joystick->caps;
        return joystick != nullptr;
    }
    bool MultimediaGetPosition(int32_t id, MultimediaPosition &position) override {
        HeadlessJoystick *joystick = Multimedia(id);
        if (!joystick)
            return false;
        ++joystick->positionReads;
        position = joystick->position;
        return true;
    }
    void GetCursorPosition(int32_t &x, int32_t &y) override {
        x = g_Script.cursorX;
        y = g_Script.cursorY;
    }
    bool GetKeyboardRepeat(uint32_t &delay, uint32_t &speed) override {
        delay = g_Script.repeatDelay;
        speed = g_Script.repeatSpeed;
        return g_Script.repeatKnown;
    }

private:
    static std::unique_ptr<Device> Create(bool present, HeadlessDevice &script) {
        return present ? std::make_unique<ScriptedDevice>(script) : nullptr;
    }
    // The multimedia services number the joysticks they see from 0.
    static HeadlessJoystick *Multimedia(int32_t id) {
        int32_t seen = 0;
        for (HeadlessJoystick &joystick : g_Script.joysticks)
            if (joystick.multimediaPresent && seen++ == id)
                return &joystick;
        return nullptr;
    }
};

} // namespace

namespace internal {

DeviceSystem *HeadlessDeviceSystem() {
    static HeadlessSystem system;
    return &system;
}

} // namespace internal

HeadlessDevices &Headless() {
    return g_Script;
}

void ResetHeadless() {
    g_Script = HeadlessDevices();
}

void PushRecord(HeadlessDevice &device, uint32_t offset, bool pressed) {
    if (device.queue.size() >= device.bufferSize) {
        device.overflowed = true;
        return;
    }
    device.queue.push_back({offset, pressed ? kPressed : 0u, Now(), device.sequence++});
}

void PushKey(uint32_t scanCode, bool pressed) {
    PushRecord(g_Script.keyboard, scanCode, pressed);
}

void PushMouseButton(int button, bool pressed) {
    g_Script.mouse.mouse.buttons[button] = pressed ? kPressed : 0;
    PushRecord(g_Script.mouse, kMouseButtonOffset + uint32_t(button), pressed);
}

} // namespace inp
