/*
 * Turns device records into key and button states that hold for one frame. PreProcess empties the
 * keyboard and mouse buffers into flag arrays, adds made-up key repeats and marks the joysticks
 * for a new poll; keyboard and mouse queries then read these arrays, and PostProcess clears what
 * was released, so a release is seen for one frame only. The constructor opens the devices,
 * OnZMEnd closes them and OnZMInit reopens them when there is no keyboard. Pause discards input
 * while the manager runs on, whereas OnPause and OnPlay follow the player and look after the
 * cursor.
 */
#pragma once
// The input manager over the platform's input devices: keyboard and mouse
// read as buffered events plus the mouse's immediate state, joysticks
// polled once per frame. The platform's device system is chosen at start-up
// (platform/input/devices.h); without devices every query answers "not
// attached", FALSE or 0.

#include "platform/input/devices.h"
#include "plugins/managers/InputManager.h"

#include <memory>

// The clock of key times and record stamps: milliseconds since start, from
// the foundation's counter so that a test's fake clock moves it.
ZMDWORD ZMInputClock();

// Scripts see this class through a table of method pointers and signature texts in
// DX5InputScript.cpp; changing a listed method means changing its text there as well.
class DX5InputManager : public InputManager {
public:
    // One size for the device buffers, the arrays and each read, so a single read can take a full
    // device buffer.
    static constexpr int kBufferSize = 64;
    static constexpr int kMaxJoysticks = 4;

    struct MouseRecord {
        std::unique_ptr<inp::Device> device;
        float x = 0.0f, y = 0.0f;
        float dx = 0.0f, dy = 0.0f, dz = 0.0f;
        // Flags as of this frame, with those of the frame before in previousButtons; a press is
        // new when only the first has the down bit.
        uint8_t buttons[4] = {};
        uint8_t previousButtons[4] = {};
        inp::BufferedRecord buffer[kBufferSize];
        ZMDWORD count = 0;
    };

    struct JoystickRecord {
        std::unique_ptr<inp::Device> device;
        int32_t multimediaId = -1;
        BOOL polled = FALSE;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float rx = 0.0f, ry = 0.0f, rz = 0.0f;
        float sliders[2] = {};
        int32_t pointOfView = 0;
        ZMDWORD buttons = 0;
        inp::AxisRange ranges[8];
    };

    explicit DX5InputManager(ZMContext *iContext);

    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnReset() override;
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;
    ZMDWORD GetValidFunctionsMask() override;

    void EnableKeyboardRepetition(BOOL iEnable = TRUE) override;
    BOOL IsKeyboardRepetitionEnabled() override;
    BOOL IsKeyDown(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) override;
    BOOL IsKeyUp(ZMDWORD iKey) override;
    BOOL IsKeyToggled(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) override;
    void GetKeyName(ZMDWORD iKey, XString &oName) override;
    ZMDWORD GetKeyFromName(XString &iName) override;
    uint8_t *GetKeyboardStateArray() override;
    BOOL IsKeyboardAttached() override;
    int GetNumberOfKeyInBuffer() override;
    int GetKeyFromBuffer(int iIndex, ZMDWORD &oKey, ZMDWORD *oStamp = nullptr) override;
    BOOL IsMouseButtonDown(ZM_MOUSEBUTTON iButton) override;
    BOOL IsMouseClicked(ZM_MOUSEBUTTON iButton) override;
    BOOL IsMouseToggled(ZM_MOUSEBUTTON iButton) override;
    void GetMouseButtonsState(uint8_t oStates[4]) override;
    void GetMousePosition(Yx2DVector &oPosition, BOOL iAbsolute = TRUE) override;
    void GetMouseRelativePosition(YxVector &oMotion) override;
    BOOL IsMouseAttached() override;
    BOOL IsJoystickAttached(int iJoystick) override;
    void GetJoystickPosition(int iJoystick, YxVector *oPosition) override;
    void GetJoystickRotation(int iJoystick, YxVector *oRotation) override;
    void GetJoystickSliders(int iJoystick, Yx2DVector *oSliders) override;
    void GetJoystickPointOfViewAngle(int iJoystick, float *oAngle) override;
    ZMDWORD GetJoystickButtonsState(int iJoystick) override;
    BOOL IsJoystickButtonDown(int iJoystick, int iButton) override;
    void Pause(BOOL iPause) override;
    void ShowCursor(BOOL iShow) override;
    BOOL GetCursorVisibility() override;
    YXCURSOR_POINTER GetSystemCursor() override;
    void SetSystemCursor(YXCURSOR_POINTER iKind) override;

    virtual char GetKeyChar(ZMDWORD iKey);
    virtual int GetJoystickCount();
    virtual inp::Device *GetJoystickDevice(int iIndex);

    ZMDWORD GetRepetitionDelay() const { return m_RepetitionDelay; }
    ZMDWORD GetRepetitionInterval() const { return m_RepetitionInterval; }

private:
    void SetUpDevices();
    void ConfigureKeyboard();
    void ConfigureMouse();
    void ReleaseDevices();
    void ReadKeyboard();
    void ApplyKeyRecords();
    void RepeatKeys();
    void PollMouse();
    void ResetMouse();
    void DrainKeyboard();
    void FlushInput();
    void ReacquireInBackground(inp::Device *iDevice);
    void DeclareToScripts();

    void EnumerateJoysticks();
    void ConfigureJoystick(JoystickRecord &ioJoystick);
    JoystickRecord *ReadJoystick(int iJoystick);
    void PollDevice(JoystickRecord &ioJoystick);
    void PollMultimedia(JoystickRecord &ioJoystick);

    // Obtained from inp::Devices() and not deleted here, unlike the devices it creates, which the
    // unique_ptr members own.
    inp::DeviceSystem *m_Devices = nullptr;
    std::unique_ptr<inp::Device> m_Keyboard;
    YXCURSOR_POINTER m_SystemCursor = YXCURSOR_NORMALSELECT;
    MouseRecord m_Mouse;
    JoystickRecord m_Joysticks[kMaxJoysticks];
    int m_JoystickCount = 0;
    // Indexed by key code: 0 is up, the down bit stays while the key is held, and the released bit
    // lasts until PostProcess.
    uint8_t m_KeyFlags[256] = {};
    // For a held key, the press stamp while positive, or minus the stamp of the latest repeat
    // while negative. Releasing a key with a positive stamp leaves the time it was held.
    int32_t m_KeyTimes[256] = {};
    inp::BufferedRecord m_KeyBuffer[kBufferSize];
    ZMDWORD m_KeyCount = 0;
    // Starts as a failure so that no records are applied before a first successful read.
    inp::Result m_KeyResult = inp::Result::Failed;
    BOOL m_Paused = FALSE;
    BOOL m_Repetition = FALSE;
    // Both in milliseconds, computed once in the constructor from the system's keyboard settings.
    ZMDWORD m_RepetitionDelay = 0;
    ZMDWORD m_RepetitionInterval = 0;
    // What the program asked for, which can differ from what is on screen: OnPause shows a hidden
    // cursor without changing this.
    BOOL m_CursorVisible = TRUE;
};
