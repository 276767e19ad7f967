/*
 * Runs the same input manager over the SDL backends, so that real SDL events and a virtual
 * joystick travel the whole way to its answers. Events are pushed into SDL's queue, the window's
 * message loop takes them out, and PreProcess reads what reached the input devices. Frame keeps
 * that order. The backends are global choices, so SetUp selects them before the manager is made
 * and TearDown puts the headless ones back.
 */
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "platform/input/input.h"
#include "platform/testing/DummyVideo.h"
#include "platform/window/window.h"
#include "plugins/managers/DX5InputManager.h"

namespace {

class SdlInputManager : public DummyVideo {
protected:
    void SetUp() override {
        DummyVideo::SetUp();
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Sdl));
        ASSERT_TRUE(inp::SelectBackend(inp::Backend::Sdl));
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        // A virtual joystick with two axes, two buttons and no hats, attached before the manager
        // is made so that it is there to be found.
        m_Joystick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
        ASSERT_GE(m_Joystick, 0) << SDL_GetError();
        m_Parameters = std::make_unique<ZMTestParameterContext>();
        m_Input = std::make_unique<DX5InputManager>(&m_Parameters->Context());
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the manager
        // may not exist. It is ended and destroyed before the context it was made on.
        if (m_Input)
            m_Input->OnZMEnd();
        m_Input.reset();
        m_Parameters.reset();
        SDL_JoystickDetachVirtual(m_Joystick);
        wnd::SetSdlEventObserver(nullptr);
        inp::SelectBackend(inp::Backend::Headless);
        inp::SetClock(nullptr);
        wnd::SelectBackend(wnd::Backend::Headless);
        DummyVideo::TearDown();
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    // A frame of the player: the window messages, then the input.
    void Frame() {
        wnd::Message message;
        // The body is empty because taking the messages is the purpose: it runs until none is
        // left.
        while (wnd::PeekMessage(message)) {
        }
        m_Input->PreProcess();
    }

    int m_Joystick = -1;
    std::unique_ptr<ZMTestParameterContext> m_Parameters;
    std::unique_ptr<DX5InputManager> m_Input;
};

TEST_F(SdlInputManager, KeysAndButtonsFromSdlsQueue) {
    ASSERT_TRUE(m_Input->IsKeyboardAttached());
    ASSERT_TRUE(m_Input->IsMouseAttached());
    Frame(); // the mouse is acquired by its first read
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    // SDL names the key by its scancode; the manager reports it as 0x1E.
    key.key.keysym.scancode = SDL_SCANCODE_A;
    Push(key);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.state = SDL_PRESSED;
    Push(button);
    Frame();
    EXPECT_TRUE(m_Input->IsKeyDown(0x1E));
    EXPECT_TRUE(m_Input->IsMouseClicked(ZM_MOUSEBUTTON_RIGHT));
    EXPECT_FALSE(m_Input->IsMouseButtonDown(ZM_MOUSEBUTTON_MIDDLE));
    // Ends the frame of the press, so the release below is read in a frame of its own.
    m_Input->PostProcess();

    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    Push(key);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.state = SDL_RELEASED;
    Push(button);
    Frame();
    EXPECT_TRUE(m_Input->IsKeyToggled(0x1E));
    EXPECT_TRUE(m_Input->IsMouseToggled(ZM_MOUSEBUTTON_RIGHT));
}

TEST_F(SdlInputManager, AVirtualJoystickIsRead) {
    ASSERT_EQ(m_Input->GetJoystickCount(), 1);
    // SDL finds a joystick by instance only once it is open, so a pointer here also shows that the
    // manager opened the device.
    SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(m_Joystick));
    ASSERT_NE(joystick, nullptr);
    // The top of the axis range reads as 1.0. Button 1 sets bit 1, hence 0x2 in the buttons'
    // state.
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 1, 0);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    Frame();
    YxVector position;
    m_Input->GetJoystickPosition(0, &position);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 0.0f) << "the centre is within the dead zone";
    EXPECT_EQ(position.z, 0.0f) << "an axis the joystick lacks";
    EXPECT_EQ(m_Input->GetJoystickButtonsState(0), 0x2u);
}

} // namespace
