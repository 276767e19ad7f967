// The four orbit blocks: each is the shared orbit with its own reader of
// behavior inputs, joystick, mouse or keys.

#include "blocks/cameras/CameraOrbit_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "plugins/managers/InputManager.h"

#include <cmath>

namespace Cameras {

namespace {

// The frame time comes in milliseconds, while the speeds count per second.
constexpr float kToSeconds = 0.001f;
// The mouse wheel zooms ten times slower per unit than the other members.
constexpr float kWheelFactor = 0.0001f;

// The offset for one frame at full deflection: a speed of 100 over 20 ms gives 2. Keys and
// behavior inputs use it whole; joystick and mouse multiply it by their reading.
float MoveStep(const OrbitSettings &iSettings, float iDeltaTime) {
    return iSettings.moveSpeed * iDeltaTime * kToSeconds;
}

// "Generic Camera Orbit": behavior inputs 2 to 7 move and zoom.
enum GenericInput { kMoveLeft = 2, kMoveRight, kMoveUp, kMoveDown, kZoomIn, kZoomOut };
// The block's own locals come after those shared by the orbit blocks, and this is its first. The
// other members use the same index for settings of their own, so it has this meaning for the
// generic block alone.
constexpr int kReturning = kFirstMemberLocal;

// Changes the offsets in ioRotation: x is the horizontal angle, y the vertical one and z the zoom.
// A frame either moves, returns toward the start, or marks the end of a stop; the zoom inputs come
// after that. The input manager goes unused, as the commands arrive as activations.
void ReadGeneric(YxVector &ioRotation, ZMBehavior *iBlock, InputManager *, float iDeltaTime, BOOL iReturns,
                 BOOL &ioStopping) {
    const OrbitSettings settings = ReadOrbitSettings(iBlock);
    const float step = MoveStep(settings, iDeltaTime);
    // Looks at the four inputs without taking them; that is left to the branch that uses them. The
    // loop needs the four move values to stay consecutive in GenericInput.
    bool moving = false;
    for (int input = kMoveLeft; input <= kMoveDown; ++input)
        moving = moving || iBlock->IsInputActive(input);
    if (!ioStopping && moving) {
        // A move ends a return in progress, so the next idle spell begins again with its waiting
        // frame.
        BOOL returning = FALSE;
        iBlock->SetLocalParameterValue(kReturning, &returning, sizeof(returning));
        // Both inputs of a pair are taken even if the first is active, and together they give 0.
        // Left and up count as positive here, the reverse of ReadKeyboard.
        const float h =
            (TakeInput(iBlock, kMoveLeft) ? step : 0) - (TakeInput(iBlock, kMoveRight) ? step : 0);
        const float v = (TakeInput(iBlock, kMoveUp) ? step : 0) - (TakeInput(iBlock, kMoveDown) ? step : 0);
        DigitalMove(ioRotation.x, h, settings.minH, settings.maxH, settings.limits);
        DigitalMove(ioRotation.y, v, settings.minV, settings.maxV, settings.limits);
    } else if (ReturningDue(ioRotation, iReturns)) {
        // The first idle frame only notes that returning starts.
        if (!ReadLocal<BOOL>(iBlock, kReturning, FALSE)) {
            // The wait bridges a gap of one frame between activations, so a single missed one does
            // not start pulling the camera back. The return statement also skips the zoom part,
            // whose inputs are not taken in this frame.
            BOOL returning = TRUE;
            iBlock->SetLocalParameterValue(kReturning, &returning, sizeof(returning));
            return;
        }
        ReturnOffsets(ioRotation, settings, iDeltaTime, iReturns);
    } else if (ioStopping) {
        // Reached when the block is stopping and no return is due. The sentinel takes the place of
        // the horizontal angle, so x must not be used as an angle after this; the zoom below is
        // skipped because ioStopping is set.
        ioRotation.x = kOrbitSentinel;
    }
    // Both are taken before the test for stopping, so an activation that arrives during a stop is
    // used up and not applied later.
    const bool in = TakeInput(iBlock, kZoomIn);
    const bool out = TakeInput(iBlock, kZoomOut);
    if (!ioStopping)
        Zoom(ioRotation, settings, iDeltaTime, in, out);
}

// "Joystick Camera Orbit"
enum JoystickSetting {
    // The settings start at the first index after the shared ones and follow the order in
    // CreateJoystickCameraOrbitPrototype.
    kJoystickNumber = kFirstMemberLocal,
    kZoomInButton,
    kZoomOutButton,
    kInverse,
    kThreshold
};

// Moves in proportion to the stick while it is deflected, and otherwise, or while stopping, hands
// the offsets to ReturnOffsets. It uses iInput without testing it, so OrbitStep has to supply a
// manager.
void ReadJoystick(YxVector &ioRotation, ZMBehavior *iBlock, InputManager *iInput, float iDeltaTime,
                  BOOL iReturns, BOOL &ioStopping) {
    const OrbitSettings settings = ReadOrbitSettings(iBlock);
    const int joystick = ReadLocal(iBlock, kJoystickNumber, 0);
    YxVector stick(0, 0, 0);
    iInput->GetJoystickPosition(joystick, &stick);
    const float threshold = ReadLocal(iBlock, kThreshold, 0.1f);
    // One axis beyond the threshold lets both through with their full reading. With a threshold of
    // 0.1, a stick at (0.5, 0.05) moves both angles, while (0.05, 0.05) counts as idle.
    if (!ioStopping && (std::fabs(stick.x) > threshold || std::fabs(stick.y) > threshold)) {
        const float step = MoveStep(settings, iDeltaTime);
        // Inverts the vertical axis and leaves the horizontal one as it is.
        const float s = ReadLocal<BOOL>(iBlock, kInverse, FALSE) ? -1.0f : 1.0f;
        AnalogMove(ioRotation.x, step * stick.x, settings.minH, settings.maxH, settings.limits);
        AnalogMove(ioRotation.y, step * stick.y * s, settings.minV, settings.maxV, settings.limits);
    } else {
        ReturnOffsets(ioRotation, settings, iDeltaTime, iReturns);
    }
    // Zooming does not depend on the stick, so the buttons also work while the angles are
    // returning, but not during a stop.
    if (!ioStopping)
        Zoom(ioRotation, settings, iDeltaTime,
             iInput->IsJoystickButtonDown(joystick, ReadLocal(iBlock, kZoomInButton, 1)),
             iInput->IsJoystickButtonDown(joystick, ReadLocal(iBlock, kZoomOutButton, 2)));
}

// "Mouse Camera Orbit"
constexpr int kResume = 2;

// Differs from the other readers in that a mouse at rest does not bring the offsets back: they
// return while the block is stopping and otherwise stay where the last motion left them.
void ReadMouse(YxVector &ioRotation, ZMBehavior *iBlock, InputManager *iInput, float iDeltaTime,
               BOOL iReturns, BOOL &ioStopping) {
    // The input is looked at just when iReturns is set, since the block has "Resume" in that case
    // alone. This must precede the stopping test below, so that the mouse takes over again in the
    // same frame.
    if (iReturns && iBlock->IsInputActive(kResume)) {
        iBlock->ActivateInput(kResume, FALSE);
        iBlock->ActivateOutput(kResume);
        ioStopping = FALSE;
        // Stored as well as changed through the reference: the reference serves the present frame,
        // the local keeps the stop cancelled for the following ones.
        iBlock->SetLocalParameterValue(kStopping, &ioStopping, sizeof(ioStopping));
    }
    const OrbitSettings settings = ReadOrbitSettings(iBlock);
    if (ioStopping) {
        ReturnOffsets(ioRotation, settings, iDeltaTime, iReturns);
        return;
    }
    YxVector motion(0, 0, 0);
    iInput->GetMouseRelativePosition(motion);
    const float step = MoveStep(settings, iDeltaTime);
    // Motion is negated on both axes. With a speed of 100 and 20 ms, a motion of 3 to the right
    // changes the angle by -6, within the limits if those are on.
    AnalogMove(ioRotation.x, -motion.x * step, settings.minH, settings.maxH, settings.limits);
    AnalogMove(ioRotation.y, -motion.y * step, settings.minV, settings.maxV, settings.limits);
    // The wheel changes z directly instead of going through Zoom. As z has the opposite sign of
    // the zoom settings, the limits are negated and change places: a zoom from -40 to 10 lets z
    // run from -10 to 40. A still wheel leaves z untouched.
    if (motion.z != 0)
        AnalogMove(ioRotation.z, -motion.z * settings.zoomSpeed * iDeltaTime * kWheelFactor,
                   -settings.zoomMax, -settings.zoomMin, settings.limits);
}

// "Keyboard Camera Orbit": a key setting holding 0 stands for these keys.
enum KeyboardSetting { kKeyLeft = kFirstMemberLocal, kKeyRight, kKeyUp, kKeyDown, kKeyZoomIn, kKeyZoomOut };
// In the order of KeyboardSetting, because KeyDown finds the default by the distance from
// kKeyLeft. A new key setting needs an entry at the same place here.
constexpr ZMDWORD kDefaultKeys[] = {0xCB, 0xCD, 0xC8, 0xD0, 0xC9, 0xD1};

bool KeyDown(ZMBehavior *iBlock, InputManager *iInput, int iSetting) {
    ZMDWORD key = ReadLocal<ZMDWORD>(iBlock, iSetting, 0);
    if (!key)
        key = kDefaultKeys[iSetting - kKeyLeft];
    return iInput->IsKeyDown(key);
}

// Moves at a fixed rate while an arrow key is held, and otherwise, or while stopping, hands the
// offsets to ReturnOffsets.
void ReadKeyboard(YxVector &ioRotation, ZMBehavior *iBlock, InputManager *iInput, float iDeltaTime,
                  BOOL iReturns, BOOL &ioStopping) {
    const OrbitSettings settings = ReadOrbitSettings(iBlock);
    const bool left = KeyDown(iBlock, iInput, kKeyLeft);
    const bool right = KeyDown(iBlock, iInput, kKeyRight);
    const bool up = KeyDown(iBlock, iInput, kKeyUp);
    const bool down = KeyDown(iBlock, iInput, kKeyDown);
    // Two opposite keys held together cancel to a move of 0 but still count as input, so the
    // offsets do not start to return.
    if (!ioStopping && (left || right || up || down)) {
        const float step = MoveStep(settings, iDeltaTime);
        DigitalMove(ioRotation.x, (right ? step : 0) - (left ? step : 0), settings.minH, settings.maxH,
                    settings.limits);
        DigitalMove(ioRotation.y, (down ? step : 0) - (up ? step : 0), settings.minV, settings.maxV,
                    settings.limits);
    } else {
        ReturnOffsets(ioRotation, settings, iDeltaTime, iReturns);
    }
    // The zoom keys are read after the angles are settled and are ignored during a stop.
    if (!ioStopping)
        Zoom(ioRotation, settings, iDeltaTime, KeyDown(iBlock, iInput, kKeyZoomIn),
             KeyDown(iBlock, iInput, kKeyZoomOut));
}

} // namespace

// "Generic Camera Orbit"

ZMObjectDeclaration *GenericCameraOrbitDeclaration() {
    return DeclareOrbit("Generic Camera Orbit", ZMGUID(0x104D0913, 0x766563DD),
                        "Makes a Camera orbit round a 3D Entity using input activation.",
                        CreateGenericCameraOrbitPrototype);
}

ZMERROR CreateGenericCameraOrbitPrototype(ZMBehaviorPrototype **oPrototype) {
    // The names listed here are the block's own additions. MakeOrbitPrototype puts the shared pins
    // and locals before them, which is why "Move Left" is input 2 and "Returning" has the index
    // kFirstMemberLocal.
    return MakeOrbitPrototype({"Generic Camera Orbit",
                               {"Move Left", "Move Right", "Move Up", "Move Down", "Zoom In", "Zoom Out"},
                               {},
                               {{kLocal, "Returning", GUID_BOOL, "FALSE"}},
                               kTargetable,
                               GenericCameraOrbitBehavior,
                               OrbitCallback},
                              oPrototype);
}

int GenericCameraOrbitBehavior(const ZMBehaviorContext &iContext) {
    // Passes false where the joystick, mouse and keyboard blocks pass true; ReadGeneric is also
    // the one reader that makes no use of the input manager.
    return OrbitStep(iContext, ReadGeneric, false);
}

// "Joystick Camera Orbit"

ZMObjectDeclaration *JoystickCameraOrbitDeclaration() {
    return DeclareOrbit("Joystick Camera Orbit", ZMGUID(0x400F0E6F, 0x72822162),
                        "Makes a Camera orbit round a 3D Entity using Joystick.",
                        CreateJoystickCameraOrbitPrototype);
}

ZMERROR CreateJoystickCameraOrbitPrototype(ZMBehaviorPrototype **oPrototype) {
    // The defaults given as text match the fallbacks in ReadJoystick: joystick 0, buttons 1 and 2,
    // not inverted, threshold 0.1. Change them in both places.
    return MakeOrbitPrototype({"Joystick Camera Orbit",
                               {},
                               {},
                               {{kSetting, "Joystick Number", GUID_INT, "0"},
                                {kSetting, "Zoom In Button", GUID_INT, "1"},
                                {kSetting, "Zoom Out Button", GUID_INT, "2"},
                                {kSetting, "Inverse Up / Down", GUID_BOOL, "FALSE"},
                                {kSetting, "Threshold", GUID_FLOAT, "0.1"}},
                               kTargetable,
                               JoystickCameraOrbitBehavior,
                               OrbitCallback},
                              oPrototype);
}

int JoystickCameraOrbitBehavior(const ZMBehaviorContext &iContext) {
    return OrbitStep(iContext, ReadJoystick, true);
}

// "Mouse Camera Orbit": "Returns" decides whether it has "Resume".

ZMObjectDeclaration *MouseCameraOrbitDeclaration() {
    return DeclareOrbit("Mouse Camera Orbit", ZMGUID(0x2356342F, 0x9542674F),
                        "Makes a Camera orbit round a 3D Entity using Mouse.",
                        CreateMouseCameraOrbitPrototype);
}

ZMERROR CreateMouseCameraOrbitPrototype(ZMBehaviorPrototype **oPrototype) {
    // Besides the target, its callback changes its own pins.
    return MakeOrbitPrototype({"Mouse Camera Orbit",
                               {"Resume"},
                               {"Exit Resume"},
                               {},
                               0x3040000,
                               MouseCameraOrbitBehavior,
                               MouseOrbitCallback},
                              oPrototype);
}

int MouseCameraOrbitBehavior(const ZMBehaviorContext &iContext) {
    // Stopping is carried out inside ReadMouse, so the step function gets no special treatment for
    // "Resume".
    return OrbitStep(iContext, ReadMouse, true);
}

// "Keyboard Camera Orbit"

ZMObjectDeclaration *KeyboardCameraOrbitDeclaration() {
    return DeclareOrbit("Keyboard Camera Orbit", ZMGUID(0x07610F4D, 0x69747B9D),
                        "Makes a Camera orbit round a 3D Entity using keyboard with limited angles.",
                        CreateKeyboardCameraOrbitPrototype);
}

ZMERROR CreateKeyboardCameraOrbitPrototype(ZMBehaviorPrototype **oPrototype) {
    // The six settings must stay in the order of KeyboardSetting, as both the reading and the
    // default keys depend on it.
    return MakeOrbitPrototype({"Keyboard Camera Orbit",
                               {},
                               {},
                               {{kSetting, "Key Rotate Left", GUID_KEY, "Left Arrow"},
                                {kSetting, "Key Rotate Right", GUID_KEY, "Right Arrow"},
                                {kSetting, "Key Rotate Up", GUID_KEY, "Up Arrow"},
                                {kSetting, "Key Rotate Down", GUID_KEY, "Down Arrow"},
                                {kSetting, "Key Zoom In", GUID_KEY, "PREVIOUS"},
                                {kSetting, "Key Zoom Out", GUID_KEY, "NEXT"}},
                               kTargetable,
                               KeyboardCameraOrbitBehavior,
                               OrbitCallback},
                              oPrototype);
}

int KeyboardCameraOrbitBehavior(const ZMBehaviorContext &iContext) {
    return OrbitStep(iContext, ReadKeyboard, true);
}

} // namespace Cameras
