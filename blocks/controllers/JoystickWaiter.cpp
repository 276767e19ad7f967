// "Joystick Waiter": one output per selected axis that moved, per selected
// button held and for the hat, or "Joystick Idle" when none of them fired.
// The outputs follow the settings; blocks saved before the settings
// existed keep their fixed layout and their older function.

#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxVector.h"
#include "plugins/managers/InputManager.h"

#include <cmath>
#include <cstdio>

namespace Controllers {

namespace {

// Blocks below this version get the older function on load; the declaration gives the same number
// to new blocks.
constexpr ZMDWORD kSettingsVersion = 0x20000;
// Component i belongs to bit i of the axis masks. Component and kAxisOutputs follow the same
// order, so the three have to change together.
constexpr int kAnalogComponents = 8;
// Bit 8, just above the eight analog components.
constexpr ZMDWORD kPov = 0x100;
constexpr ZMDWORD kDefaultAxes = 0x3;
constexpr ZMDWORD kDefaultButtons = 0x1;
// Bits 6, 7 and 8: both sliders and the hat, as in the default of the "Relative Moves" setting.
constexpr ZMDWORD kDefaultRelative = 0x1C0;
const char *const kAxisOutputs[kAnalogComponents] = {
    "Axis X Moved",     "Axis Y Moved",     "Axis Z Moved",   "Rotation X Moved",
    "Rotation Y Moved", "Rotation Z Moved", "Slider 1 Moved", "Slider 2 Moved"};
// The fixed outputs of the older blocks.
enum OldOutput { kOldUp, kOldDown, kOldLeft, kOldRight, kOldButton0 };
// Their outputs are 4 to 9, after the four directions.
constexpr int kOldButtons = 6;

// The joystick's analog state, as the output parameters publish it.
struct Analog {
    YxVector position = YxVector(0, 0, 0);
    YxVector rotation = YxVector(0, 0, 0);
    Yx2DVector sliders;
    // A negative angle means a centered hat, and this is what remains if the read writes nothing.
    float pov = -1;

    // iIndex must be 0 to 7 and is not checked. Index 6, mask bit 0x40, is the first slider.
    float Component(int iIndex) const {
        const float values[kAnalogComponents] = {position.x, position.y, position.z, rotation.x,
                                                 rotation.y, rotation.z, sliders.x,  sliders.y};
        return values[iIndex];
    }
};

Analog ReadJoystick(InputManager *iInput, int iJoystick) {
    Analog analog;
    iInput->GetJoystickPosition(iJoystick, &analog.position);
    iInput->GetJoystickRotation(iJoystick, &analog.rotation);
    iInput->GetJoystickSliders(iJoystick, &analog.sliders);
    iInput->GetJoystickPointOfViewAngle(iJoystick, &analog.pov);
    return analog;
}

// The output parameters double as the block's memory of the last frame. Another writer to them
// would change what counts as a relative move.
Analog ReadPublished(ZMBehavior *iBlock) {
    Analog analog;
    analog.position = ReadOutput(iBlock, 0, analog.position);
    analog.rotation = ReadOutput(iBlock, 1, analog.rotation);
    analog.sliders = ReadOutput(iBlock, 2, analog.sliders);
    analog.pov = ReadOutput(iBlock, 3, analog.pov);
    return analog;
}

// Uses the same indexes as ReadPublished; the two must stay matched, or a frame would be compared
// with the wrong values.
void Publish(ZMBehavior *iBlock, const Analog &iAnalog) {
    iBlock->SetOutputParameterValue(0, &iAnalog.position);
    iBlock->SetOutputParameterValue(1, &iAnalog.rotation);
    iBlock->SetOutputParameterValue(2, &iAnalog.sliders);
    iBlock->SetOutputParameterValue(3, &iAnalog.pov);
}

// Has to differ from each result Prepare returns, since the callers pass anything else on as their
// own result.
constexpr int kGoOn = -1;

// "Off", the owner, the input manager and the joystick, whose analog state
// is published; kGoOn with the joystick read, else the block's result.
int Prepare(const ZMBehaviorContext &iContext, InputManager *&oInput, int &oJoystick, Analog &oAnalog) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 1))
        return ZMBR_OK;
    if (!block->GetOwner())
        return ZMBR_TARGETERROR;
    oInput = FindInputManager(iContext);
    if (!oInput)
        return kNoInputManager;
    // Read each frame, so the block can be pointed at another joystick while it runs.
    oJoystick = ReadInput(block, 0, 0);
    if (!oInput->IsJoystickAttached(oJoystick)) {
        iContext.Context->OutputToConsole("Joystick not attached", FALSE);
        return ZMBR_GENERICERROR;
    }
    oAnalog = ReadJoystick(oInput, oJoystick);
    // Overwrites the previous frame's values, so a caller that needs them reads them before
    // calling Prepare. The early returns above leave them as they were.
    Publish(block, oAnalog);
    return kGoOn;
}

// Lays the outputs out in the order in which JoystickWaiterBehavior counts them: axes, hat,
// buttons. A change to one order needs the same change in the other.
void BuildOutputs(ZMBehavior *iBlock) {
    const ZMDWORD axes = ReadLocal(iBlock, 1, kDefaultAxes);
    const ZMDWORD buttons = ReadLocal(iBlock, 2, kDefaultButtons);
    // Output 0 stays "Joystick Idle". With the default masks 0x3 and 0x1, outputs 1 and 2 are axes
    // X and Y, output 3 is "Button 1 Pressed" and the deletion starts at 4.
    int position = 1;
    for (int i = 0; i < kAnalogComponents; ++i)
        if (axes & (1u << i))
            NameOutput(iBlock, position++, kAxisOutputs[i]);
    // One mask bit, but two positions, so whatever follows shifts by two.
    if (axes & kPov) {
        NameOutput(iBlock, position++, "Point Of View Moved");
        NameOutput(iBlock, position++, "Point Of View Centered");
    }
    for (int n = 0; n < 32; ++n)
        if (buttons & (1u << n)) {
            char name[32];
            std::snprintf(name, sizeof(name), "Button %d Pressed", n + 1);
            NameOutput(iBlock, position++, name);
        }
    // Drops what a larger earlier selection left behind.
    DeleteOutputsFrom(iBlock, position);
}

int OldJoystickWaiterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    InputManager *input = nullptr;
    int joystick = 0;
    Analog analog;
    if (const int result = Prepare(iContext, input, joystick, analog); result != kGoOn)
        return result;
    // Here x and y are the thresholds of their own axes; the current function takes x for absolute
    // and y for relative moves.
    const YxVector sensitivity = ReadLocal(block, 0, YxVector(0.5f, 0.1f, 0.5f));
    const ZMDWORD buttons = input->GetJoystickButtonsState(joystick);
    for (int n = 0; n < kOldButtons; ++n)
        if ((buttons >> n) & 1)
            block->ActivateOutput(kOldButton0 + n);
    const YxVector &p = analog.position;
    // Negative y is up. A diagonal activates two outputs, and a stick at rest none, as this layout
    // has no idle output.
    if (p.y < -sensitivity.y)
        block->ActivateOutput(kOldUp);
    if (p.y > sensitivity.y)
        block->ActivateOutput(kOldDown);
    if (p.x < -sensitivity.x)
        block->ActivateOutput(kOldLeft);
    if (p.x > sensitivity.x)
        block->ActivateOutput(kOldRight);
    return ZMBR_ACTIVATENEXTFRAME;
}

int JoystickWaiterCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    const bool current = block->GetVersion() >= kSettingsVersion;
    // The layout depends on the masks, so it is rebuilt whenever they can have changed. Older
    // blocks are left out: a rebuild would rename and delete outputs that their function addresses
    // by fixed number.
    if (current && (message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED))
        BuildOutputs(block);
    if (!current && message == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(OldJoystickWaiterBehavior);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *JoystickWaiterDeclaration() {
    return DeclareBlock("Joystick Waiter", "Controllers/Joystick", ZMGUID(0x012D010B, 0x013D010B),
                        "Activates different outputs according to Joystick commands.",
                        CreateJoystickWaiterPrototype, kSettingsVersion);
}

ZMERROR CreateJoystickWaiterPrototype(ZMBehaviorPrototype **oPrototype) {
    // The create callback rebuilds the outputs listed here from the settings, which adds the one
    // for the default button. The four settings are local parameters 0 to 3 in this order.
    return MakePrototype({"Joystick Waiter",
                          {"On", "Off"},
                          {"Joystick Idle", "Axis X Moved", "Axis Y Moved"},
                          {{kInput, "Joystick Number", GUID_INT, "0"},
                           {kOutput, "Analog Position", GUID_VECTOR, "0,0,0"},
                           {kOutput, "Rotation", GUID_VECTOR, "0,0,0"},
                           {kOutput, "Sliders", GUID_2DVECTOR, "0,0"},
                           {kOutput, "Point Of View", GUID_ANGLE},
                           {kSetting, "Axis Sensitivity", GUID_VECTOR, "0.5,0.1,0.5"},
                           {kSetting, "Axis Outputs", ZM_JOYAXIS_GUID, "Axis X,Axis Y"},
                           {kSetting, "Button Outputs", GUID_FILTER, "1"},
                           {kSetting, "Relative Moves", ZM_JOYAXIS_GUID, "Slider 1,Slider 2,POV"}},
                          0x2000000,
                          JoystickWaiterBehavior,
                          JoystickWaiterCallback},
                         oPrototype);
}

int JoystickWaiterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Must come before Prepare, which publishes the new state over the old one. Read afterwards,
    // both would be equal and no relative move could fire.
    const Analog previous = ReadPublished(block);
    InputManager *input = nullptr;
    int joystick = 0;
    Analog now;
    if (const int result = Prepare(iContext, input, joystick, now); result != kGoOn)
        return result;
    const YxVector sensitivity = ReadLocal(block, 0, YxVector(0.5f, 0.1f, 0.5f));
    const ZMDWORD axes = ReadLocal(block, 1, kDefaultAxes);
    const ZMDWORD buttons = ReadLocal(block, 2, kDefaultButtons);
    const ZMDWORD relative = ReadLocal(block, 3, kDefaultRelative);

    bool fired = false;
    // Activations go through here so that the idle output at the end knows whether there were any.
    auto fire = [&](int iOutput) {
        block->ActivateOutput(iOutput);
        fired = true;
    };
    // Counts through the selected outputs as BuildOutputs numbered them. It advances for each
    // selected item, fired or not; otherwise the later ones would activate the wrong output.
    int output = 1;
    for (int i = 0; i < kAnalogComponents; ++i) {
        const ZMDWORD bit = 1u << i;
        if (!(axes & bit))
            continue;
        // A relative axis compares with the last frame: a slider going from 0.2 to 0.35 passes 0.1
        // and fires once, then is quiet while it rests there. An absolute axis fires each frame it
        // is away from zero, as X does at 0.6 with a threshold of 0.5.
        const bool moved = (relative & bit)
                               ? std::fabs(now.Component(i) - previous.Component(i)) > sensitivity.y
                               : std::fabs(now.Component(i)) > sensitivity.x;
        if (moved)
            fire(output);
        ++output;
    }
    if (axes & kPov) {
        // A relative hat fires only when its angle changes: going from 0 to -1 activates the
        // second, "Centered" output. An absolute one activates one of the two each frame, which
        // keeps the idle output silent.
        if (!(relative & kPov) || now.pov != previous.pov)
            fire(now.pov >= 0 ? output : output + 1);
        output += 2;
    }
    const ZMDWORD held = input->GetJoystickButtonsState(joystick);
    // Selected buttons take consecutive outputs. With mask 0x5 and no hat or axes, button 1 is
    // output 1 and button 3 is output 2.
    for (int n = 0; n < 32; ++n)
        if (buttons & (1u << n)) {
            if ((held >> n) & 1)
                fire(output);
            ++output;
        }
    if (!fired)
        block->ActivateOutput(0);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Controllers
