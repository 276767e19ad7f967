#pragma once
// The input manager: keyboard, mouse and up to four joysticks, read once per
// frame before behaviors run. Building blocks, operations, scripts and the
// player find it through the context by ZM_INPUTMANAGER_GUID.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/containers/XString.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstdint>

// Mouse buttons, as the input manager numbers them.
enum ZM_MOUSEBUTTON {
    ZM_MOUSEBUTTON_LEFT = 0,
    ZM_MOUSEBUTTON_RIGHT = 1,
    ZM_MOUSEBUTTON_MIDDLE = 2,
    ZM_MOUSEBUTTON_4 = 3,
};

// Key and button flags: down, and released during the current frame.
constexpr uint8_t ZM_KEY_DOWN = 1;
constexpr uint8_t ZM_KEY_RELEASED = 2;

class InputManager : public ZMBaseManager {
public:
    InputManager(ZMContext *iContext, const char *iName);

    virtual void EnableKeyboardRepetition(BOOL iEnable = TRUE) = 0;
    virtual BOOL IsKeyboardRepetitionEnabled() = 0;
    // Keys are scan codes, 0 to 255.
    virtual BOOL IsKeyDown(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) = 0;
    virtual BOOL IsKeyUp(ZMDWORD iKey) = 0;
    virtual BOOL IsKeyToggled(ZMDWORD iKey, ZMDWORD *oStamp = nullptr) = 0;
    virtual void GetKeyName(ZMDWORD iKey, XString &oName) = 0;
    virtual ZMDWORD GetKeyFromName(XString &iName) = 0;
    virtual uint8_t *GetKeyboardStateArray() = 0;
    virtual BOOL IsKeyboardAttached() = 0;
    virtual int GetNumberOfKeyInBuffer() = 0;
    // 1 for a press, 2 for a release, 0 for an index outside the buffer.
    virtual int GetKeyFromBuffer(int iIndex, ZMDWORD &oKey, ZMDWORD *oStamp = nullptr) = 0;
    virtual BOOL IsMouseButtonDown(ZM_MOUSEBUTTON iButton) = 0;
    virtual BOOL IsMouseClicked(ZM_MOUSEBUTTON iButton) = 0;
    virtual BOOL IsMouseToggled(ZM_MOUSEBUTTON iButton) = 0;
    virtual void GetMouseButtonsState(uint8_t oStates[4]) = 0;
    virtual void GetMousePosition(Yx2DVector &oPosition, BOOL iAbsolute = TRUE) = 0;
    virtual void GetMouseRelativePosition(YxVector &oMotion) = 0;
    virtual BOOL IsMouseAttached() = 0;
    virtual BOOL IsJoystickAttached(int iJoystick) = 0;
    virtual void GetJoystickPosition(int iJoystick, YxVector *oPosition) = 0;
    virtual void GetJoystickRotation(int iJoystick, YxVector *oRotation) = 0;
    virtual void GetJoystickSliders(int iJoystick, Yx2DVector *oSliders) = 0;
    virtual void GetJoystickPointOfViewAngle(int iJoystick, float *oAngle) = 0;
    virtual ZMDWORD GetJoystickButtonsState(int iJoystick) = 0;
    virtual BOOL IsJoystickButtonDown(int iJoystick, int iButton) = 0;
    virtual void Pause(BOOL iPause) = 0;
    virtual void ShowCursor(BOOL iShow) = 0;
    virtual BOOL GetCursorVisibility() = 0;
    virtual YXCURSOR_POINTER GetSystemCursor() = 0;
    virtual void SetSystemCursor(YXCURSOR_POINTER iKind) = 0;
};
