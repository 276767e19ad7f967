/*
 * Runs the input module's SDL back end against SDL's own event queue and a virtual joystick. The
 * fixture selects the SDL back ends of the window and input modules, and its helpers push
 * hand-made events with Push, let the window pump hand them over with Pump, and fetch the buffered
 * records with Read. A test has to call Pump between pushing and reading, since that is when the
 * events reach the devices. The keyboard and mouse tests compare record offsets, data and
 * accumulated motion. The joystick test bypasses the queue and sets the virtual device's state
 * directly before polling it.
 */
#include "platform/input/devices.h"
#include "platform/input/input.h"
#include "platform/testing/DummyVideo.h"
#include "platform/window/window.h"

#include <SDL.h>

namespace {

class SdlDevices : public DummyVideo {
protected:
    void SetUp() override {
        DummyVideo::SetUp();
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Sdl));
        ASSERT_TRUE(inp::SelectBackend(inp::Backend::Sdl));
        ASSERT_TRUE(inp::Devices()->Initialise(0x0700));
        // Events left from start-up are collected and thrown away, so that a test's pump sees just
        // what the test pushed.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The observer goes first, while the SDL back ends are still selected; the headless ones
        // then replace them before the base class tears down.
        wnd::SetSdlEventObserver(nullptr);
        inp::SelectBackend(inp::Backend::Headless);
        wnd::SelectBackend(wnd::Backend::Headless);
        DummyVideo::TearDown();
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error, so only 1 passes. SDL copies the event, which may therefore be a local.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static void PushKey(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = code;
        Push(event);
    }
    static void PushButton(uint8_t button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }
    // The window module's pump hands the events over.
    static void Pump() {
        wnd::Message message;
        // PeekMessage is called until it reports nothing more; the messages themselves are not
        // looked at.
        while (wnd::PeekMessage(message)) {
        }
    }
    static std::vector<inp::BufferedRecord> Read(inp::Device &device,
                                                 inp::Result expected = inp::Result::Ok) {
        std::vector<inp::BufferedRecord> records(64);
        // The count goes in as the room in the array and comes back as the number of records
        // written, which the resize below relies on.
        uint32_t count = 64;
        EXPECT_EQ(device.GetBufferedData(records.data(), count), expected);
        records.resize(count);
        return records;
    }
};

TEST_F(SdlDevices, KeysBecomeRecordsOfTheirScanCodes) {
    std::unique_ptr<inp::Device> keyboard = inp::Devices()->CreateKeyboard();
    keyboard->SetBufferSize(2);
    PushKey(SDL_SCANCODE_A, true);
    Pump();
    keyboard->Acquire();
    EXPECT_TRUE(Read(*keyboard).empty()) << "nothing is kept before the keyboard is acquired";

    // Four events meet a buffer of two: A's press is kept, its repeat is skipped, the release of
    // Right takes the second place, and Space finds no room, which gives the overflow result.
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, true, true);
    PushKey(SDL_SCANCODE_RIGHT, false);
    PushKey(SDL_SCANCODE_SPACE, true);
    Pump();
    std::vector<inp::BufferedRecord> records = Read(*keyboard, inp::Result::BufferOverflow);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].offset, 0x1Eu);
    EXPECT_EQ(records[0].data, inp::kPressed);
    EXPECT_EQ(records[1].offset, 0xCDu) << "SDL's repeats are left out";
    EXPECT_EQ(records[1].data, 0u);
}

TEST_F(SdlDevices, MouseButtonsWheelAndMotion) {
    std::unique_ptr<inp::Device> mouse = inp::Devices()->CreateMouse();
    mouse->SetBufferSize(64);
    mouse->Acquire();
    // SDL numbers the middle button 2 and the right one 3, while the record offsets run left 12,
    // right 13, middle 14, so the two orders cross here.
    const struct {
        uint8_t sdl;
        uint32_t offset;
    } buttons[] = {
        {SDL_BUTTON_LEFT, 12}, {SDL_BUTTON_MIDDLE, 14}, {SDL_BUTTON_RIGHT, 13}, {SDL_BUTTON_X1, 15}};
    for (const auto &b : buttons)
        PushButton(b.sdl, true);
    PushButton(SDL_BUTTON_MIDDLE, false);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    Push(wheel);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -7;
    Push(motion);
    Pump();

    std::vector<inp::BufferedRecord> records = Read(*mouse);
    // Four presses and the release of the middle button make five records; the wheel and the
    // motion show up in the mouse state alone.
    ASSERT_EQ(records.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].offset, buttons[i].offset);
        EXPECT_EQ(records[i].data, inp::kPressed);
    }
    EXPECT_EQ(records[4].offset, 14u);
    EXPECT_EQ(records[4].data, 0u);
    inp::MouseState state;
    ASSERT_EQ(mouse->GetMouseState(state), inp::Result::Ok);
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.y, -7);
    // A wheel step counts 120, so two steps towards the user give -240.
    EXPECT_EQ(state.z, -240);
    EXPECT_EQ(state.buttons[0], inp::kPressed);
    // Index 2 is offset 14 less 12, the middle button, which was released again.
    EXPECT_EQ(state.buttons[2], 0);
    ASSERT_EQ(mouse->GetMouseState(state), inp::Result::Ok);
    EXPECT_EQ(state.x, 0) << "motion is counted from the last read";
}

TEST_F(SdlDevices, AVirtualJoystickIsFoundAndRead) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Three axes, four buttons and one hat; the checks below depend on these counts.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::vector<inp::JoystickInstance> found = inp::Devices()->EnumerateJoysticks();
    ASSERT_EQ(found.size(), 1u);
    inp::Device &device = *found[0].device;
    // SDL finds a joystick by instance only while it is open, so the enumeration above has to come
    // first.
    SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 2, -32768);
    SDL_JoystickSetVirtualButton(joystick, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_LEFT);
    // Values set on a virtual joystick take effect at SDL's next joystick update, so the device is
    // polled before its state is read.
    device.Poll();
    inp::JoystickState state;
    ASSERT_EQ(device.GetJoystickState(state), inp::Result::Ok);
    EXPECT_EQ(state.x, 32767);
    EXPECT_EQ(state.z, -32768);
    EXPECT_EQ(state.buttons[3], inp::kPressed);
    EXPECT_EQ(state.buttons[0], 0);
    // Hats are given in hundredths of a degree clockwise from up: left is 270 degrees, hence
    // 27000. The second hat does not exist and reads as centred, 0xFFFF.
    EXPECT_EQ(state.hats[0], 27000u);
    EXPECT_EQ(state.hats[1], 0xFFFFu);
    inp::AxisRange range;
    // Axis offsets go in steps of four bytes, so 8 is the third axis and 12 would be a fourth.
    EXPECT_EQ(device.GetRange(8, range), inp::Result::Ok);
    EXPECT_EQ(range.minimum, -32768);
    EXPECT_EQ(range.maximum, 32767);
    EXPECT_EQ(device.GetRange(12, range), inp::Result::Failed) << "the joystick has three axes";
    // The device is released before its virtual joystick is detached; the reference taken above is
    // dead from here on.
    found.clear();
    SDL_JoystickDetachVirtual(index);
}

} // namespace
