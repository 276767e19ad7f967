#pragma once
// An input manager whose devices a test scripts frame by frame. Frames are
// counted from 0 at its first PreProcess; each shows what the test wrote
// for it, and a frame the test left alone shows nothing at all: no key or
// button down, no event, no motion, no joystick attached. The manager
// registers itself under the input manager's GUID, and the "Keyboard Key"
// parameter type when no one did; the context deletes it.

#include "plugins/managers/InputManager.h"

#include <map>
#include <vector>

constexpr int ZM_FAKEINPUT_JOYSTICKS = 4;

struct ZMFakeKeyEvent {
    ZMDWORD key;
    // 1 a press, 2 a release, as the key buffer reports them.
    int kind;
    ZMDWORD stamp;
};

struct ZMFakeJoystick {
    BOOL attached = FALSE;
    YxVector axes = YxVector(0, 0, 0);
    YxVector rotations = YxVector(0, 0, 0);
    Yx2DVector sliders;
    // The hat's angle; -1 when centred.
    float hat = -1;
    ZMDWORD buttons = 0;
};

struct ZMFakeInputFrame {
    std::vector<ZMDWORD> keysDown;
    std::vector<ZMFakeKeyEvent> keyBuffer;
    Yx2DVector mousePosition;
    // x, y the movement, z the wheel.
    YxVector mouseMotion = YxVector(0, 0, 0);
    // Bit i: button i (ZM_MOUSEBUTTON) down.
    ZMDWORD mouseButtons = 0;
    ZMFakeJoystick joysticks[ZM_FAKEINPUT_JOYSTICKS];
};

class ZMFakeInputManager : public InputManager {
public:
    explicit ZMFakeInputManager(ZMContext *iContext);

    // What frame iFrame shows; the test fills it before the frame runs.
    ZMFakeInputFrame &Script(int iFrame) { return m_Script[iFrame]; }
    // The frame being shown, -1 before the first.
    int GetFrame() const { return m_Frame; }

    ZMERROR PreProcess() override;
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_PREPROCESS; }

    void EnableKeyboardRepetition(BOOL iEnable = TRUE) override { m_Repetition = iEnable; }
    BOOL IsKeyboardRepetitionEnabled() override { return m_Repetition; }
    BOOL IsKeyDown(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) override;
    BOOL IsKeyUp(ZMDWORD iKey) override;
    BOOL IsKeyToggled(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) override;
    // Keys have no names here: the empty name, and key 0 for any name.
    void GetKeyName(ZMDWORD, XString &oName) override { oName = ""; }
    ZMDWORD GetKeyFromName(XString &) override { return 0; }
    uint8_t *GetKeyboardStateArray() override { return m_Keys; }
    BOOL IsKeyboardAttached() override { return TRUE; }
    int GetNumberOfKeyInBuffer() override { return int(m_Current.keyBuffer.size()); }
    int GetKeyFromBuffer(int iIndex, ZMDWORD &oKey, ZMDWORD *oStamp = nullptr) override;
    BOOL IsMouseButtonDown(ZM_MOUSEBUTTON iButton) override;
    // Pressed in this frame.
    BOOL IsMouseClicked(ZM_MOUSEBUTTON iButton) override;
    // Released in this frame.
    BOOL IsMouseToggled(ZM_MOUSEBUTTON iButton) override;
    void GetMouseButtonsState(uint8_t oStates[4]) override;
    // The scripted position is the window's client position; an absolute
    // one is on the screen, moved by the client origin of the window given
    // to SetScreenWindow (none: the same).
    void GetMousePosition(Yx2DVector &oPosition, BOOL iAbsolute = TRUE) override;
    void SetScreenWindow(YxWindowHandle iWindow) { m_ScreenWindow = iWindow; }
    void GetMouseRelativePosition(YxVector &oMotion) override { oMotion = m_Current.mouseMotion; }
    BOOL IsMouseAttached() override { return TRUE; }
    BOOL IsJoystickAttached(int iJoystick) override;
    void GetJoystickPosition(int iJoystick, YxVector *oPosition) override;
    void GetJoystickRotation(int iJoystick, YxVector *oRotation) override;
    void GetJoystickSliders(int iJoystick, Yx2DVector *oSliders) override;
    void GetJoystickPointOfViewAngle(int iJoystick, float *oAngle) override;
    ZMDWORD GetJoystickButtonsState(int iJoystick) override;
    BOOL IsJoystickButtonDown(int iJoystick, int iButton) override;
    void Pause(BOOL iPause) override { m_Paused = iPause; }
    void ShowCursor(BOOL iShow) override {
        m_CursorVisible = iShow;
        m_CursorCalls.push_back(iShow);
    }
    // Every ShowCursor argument, in order.
    const std::vector<BOOL> &GetCursorCalls() const { return m_CursorCalls; }
    void ClearCursorCalls() { m_CursorCalls.clear(); }
    BOOL GetCursorVisibility() override { return m_CursorVisible; }
    YXCURSOR_POINTER GetSystemCursor() override { return m_Cursor; }
    void SetSystemCursor(YXCURSOR_POINTER iKind) override { m_Cursor = iKind; }
    BOOL IsPaused() const { return m_Paused; }

private:
    // Null outside the four joysticks.
    const ZMFakeJoystick *Joystick(int iJoystick) const;
    uint8_t ButtonFlags(int iButton) const;

    std::map<int, ZMFakeInputFrame> m_Script;
    ZMFakeInputFrame m_Current;
    ZMDWORD m_PreviousButtons = 0;
    int m_Frame = -1;
    uint8_t m_Keys[256] = {};
    BOOL m_Repetition = FALSE;
    BOOL m_Paused = FALSE;
    BOOL m_CursorVisible = TRUE;
    std::vector<BOOL> m_CursorCalls;
    YxWindowHandle m_ScreenWindow = nullptr;
    YXCURSOR_POINTER m_Cursor = YXCURSOR_NORMALSELECT;
};
