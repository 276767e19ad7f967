/*
 * Plays back scripted input one frame at a time. PreProcess is where the state moves: it steps the
 * frame counter, keeps the last mouse buttons, copies in the frame's script and derives the key
 * flags. The query methods below read that state, so their answers hold until the next PreProcess.
 * Key releases come from flags carried over between frames, mouse releases from comparing two
 * button masks, while joystick queries look at the current frame alone.
 */
#include "engine/testing/blocks/ZMFakeInputManager.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "foundation/system/YxOperatingSystem.h"
#include "plugins/managers/DX5InputPlugin.h"

ZMFakeInputManager::ZMFakeInputManager(ZMContext *iContext) : InputManager(iContext, "Fake Input Manager") {
    iContext->RegisterNewManager(this);
    // Key parameters need the type that the input plug-in would register.
    ZMParameterManager *types = iContext->GetParameterManager();
    // A type that is already registered is kept, and a context without a parameter manager skips
    // this step. The key is declared as a four-byte integer type.
    if (types && !types->GetParameterTypeDescriptionByGuid(ZM_KEYBOARDKEY_GUID)) {
        ZMParameterTypeDesc desc;
        desc.m_Guid = ZM_KEYBOARDKEY_GUID;
        desc.m_DerivedFrom = GUID_INT;
        desc.m_TypeName = "Keyboard Key";
        desc.m_DefaultSize = 4;
        types->RegisterParameterType(desc);
    }
}

ZMERROR ZMFakeInputManager::PreProcess() {
    ++m_Frame;
    // This has to come before m_Current is replaced, or clicks and releases would compare the new
    // frame with itself.
    m_PreviousButtons = m_Current.mouseButtons;
    auto scripted = m_Script.find(m_Frame);
    // The script is copied, so editing a frame that has already begun changes nothing. Looking it
    // up with find adds no entry for a frame nobody scripted.
    m_Current = scripted != m_Script.end() ? scripted->second : ZMFakeInputFrame();
    // A key that was down and is no longer, or that the buffer says went up,
    // was released in this frame.
    for (uint8_t &flags : m_Keys)
        flags = flags & ZM_KEY_DOWN ? ZM_KEY_RELEASED : 0;
    for (const ZMFakeKeyEvent &event : m_Current.keyBuffer)
        if (event.key < 256 && event.kind == 2)
            m_Keys[event.key] |= ZM_KEY_RELEASED;
    // Runs last so that a key listed as down wins over any release. A key down in frames 3 and 4
    // is first marked released in frame 4, then set back to down here. Missing from frame 5, it
    // stays released for that frame, and in frame 6 its flags are 0.
    for (ZMDWORD key : m_Current.keysDown)
        if (key < 256)
            m_Keys[key] = (m_Keys[key] & ~ZM_KEY_RELEASED) | ZM_KEY_DOWN;
    return ZMERR_OK;
}

BOOL ZMFakeInputManager::IsKeyDown(ZMDWORD iKey, ZMDWORD *oStamp) {
    if (iKey > 255 || !(m_Keys[iKey] & ZM_KEY_DOWN))
        return FALSE;
    if (oStamp)
        *oStamp = 0;
    return TRUE;
}

// Up means no flag at all: in the frame of its release a key is toggled, but neither down nor up.
BOOL ZMFakeInputManager::IsKeyUp(ZMDWORD iKey) {
    return iKey < 256 && m_Keys[iKey] == 0;
}

BOOL ZMFakeInputManager::IsKeyToggled(ZMDWORD iKey, ZMDWORD *oStamp) {
    if (iKey > 255 || !(m_Keys[iKey] & ZM_KEY_RELEASED))
        return FALSE;
    if (oStamp)
        *oStamp = 0;
    return TRUE;
}

// Returns the kind of the event, or 0 for an index outside the buffer, in which case oKey and
// oStamp are left untouched.
int ZMFakeInputManager::GetKeyFromBuffer(int iIndex, ZMDWORD &oKey, ZMDWORD *oStamp) {
    if (iIndex < 0 || iIndex >= GetNumberOfKeyInBuffer())
        return 0;
    const ZMFakeKeyEvent &event = m_Current.keyBuffer[iIndex];
    oKey = event.key;
    if (oStamp)
        *oStamp = event.stamp;
    return event.kind;
}

// With button 0 held in the previous frame and only button 1 in this one, button 0 gives released
// and button 1 down. The shift needs a small, non-negative index; the callers keep it within 0 to
// 3.
uint8_t ZMFakeInputManager::ButtonFlags(int iButton) const {
    const ZMDWORD bit = 1u << iButton;
    if (m_Current.mouseButtons & bit)
        return ZM_KEY_DOWN;
    return m_PreviousButtons & bit ? ZM_KEY_RELEASED : 0;
}

BOOL ZMFakeInputManager::IsMouseButtonDown(ZM_MOUSEBUTTON iButton) {
    // The unsigned cast turns a negative button into a huge number, so one comparison rejects both
    // ends of the range.
    return unsigned(iButton) < 4 && ButtonFlags(iButton) == ZM_KEY_DOWN;
}

BOOL ZMFakeInputManager::IsMouseClicked(ZM_MOUSEBUTTON iButton) {
    // The down test comes first because it also rejects buttons out of range before the shift.
    return IsMouseButtonDown(iButton) && !(m_PreviousButtons & (1u << iButton));
}

BOOL ZMFakeInputManager::IsMouseToggled(ZM_MOUSEBUTTON iButton) {
    return unsigned(iButton) < 4 && ButtonFlags(iButton) == ZM_KEY_RELEASED;
}

void ZMFakeInputManager::GetMouseButtonsState(uint8_t oStates[4]) {
    for (int i = 0; i < 4; ++i)
        oStates[i] = ButtonFlags(i);
}

const ZMFakeJoystick *ZMFakeInputManager::Joystick(int iJoystick) const {
    return iJoystick >= 0 && iJoystick < ZM_FAKEINPUT_JOYSTICKS ? &m_Current.joysticks[iJoystick] : nullptr;
}

BOOL ZMFakeInputManager::IsJoystickAttached(int iJoystick) {
    const ZMFakeJoystick *joystick = Joystick(iJoystick);
    return joystick && joystick->attached;
}

// An index out of range leaves the output as it was, here and in the three getters that follow.
// The attached flag is not consulted.
void ZMFakeInputManager::GetJoystickPosition(int iJoystick, YxVector *oPosition) {
    if (const ZMFakeJoystick *joystick = Joystick(iJoystick); joystick && oPosition)
        *oPosition = joystick->axes;
}

void ZMFakeInputManager::GetJoystickRotation(int iJoystick, YxVector *oRotation) {
    if (const ZMFakeJoystick *joystick = Joystick(iJoystick); joystick && oRotation)
        *oRotation = joystick->rotations;
}

void ZMFakeInputManager::GetJoystickSliders(int iJoystick, Yx2DVector *oSliders) {
    if (const ZMFakeJoystick *joystick = Joystick(iJoystick); joystick && oSliders)
        *oSliders = joystick->sliders;
}

void ZMFakeInputManager::GetJoystickPointOfViewAngle(int iJoystick, float *oAngle) {
    if (const ZMFakeJoystick *joystick = Joystick(iJoystick); joystick && oAngle)
        *oAngle = joystick->hat;
}

ZMDWORD ZMFakeInputManager::GetJoystickButtonsState(int iJoystick) {
    const ZMFakeJoystick *joystick = Joystick(iJoystick);
    return joystick ? joystick->buttons : 0;
}

BOOL ZMFakeInputManager::IsJoystickButtonDown(int iJoystick, int iButton) {
    return iButton >= 0 && iButton < 32 && (GetJoystickButtonsState(iJoystick) >> iButton) & 1;
}

// A client position of (10, 20) in a window whose client origin is at (100, 50) on the screen
// gives (110, 70). If the conversion fails, the client position is returned.
void ZMFakeInputManager::GetMousePosition(Yx2DVector &oPosition, BOOL iAbsolute) {
    oPosition = m_Current.mousePosition;
    YxPoint origin{0, 0};
    if (iAbsolute && m_ScreenWindow && YxClientToScreen(m_ScreenWindow, origin))
        oPosition = Yx2DVector(oPosition.x + float(origin.x), oPosition.y + float(origin.y));
}
