// The mouse blocks: "Mouse Waiter" fires one output per selected mouse
// event, and keeps the previous button states in its own output
// parameters; the two others read the mouse once per activation.

#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxOperatingSystem.h"
#include "plugins/managers/InputManager.h"

namespace Controllers {

namespace {

constexpr int kMouseEvents = 8;
constexpr ZMDWORD kMove = 0x1;
constexpr ZMDWORD kRoll = 0x80;
constexpr ZMDWORD kAllEvents = 0xFF;
const char *const kReceivedOutputs[kMouseEvents] = {"Move Received",
                                                    "Left Button Down Received",
                                                    "Left Button Up Received",
                                                    "Right Button Down Received",
                                                    "Right Button Up Received",
                                                    "Middle Button Down Received",
                                                    "Middle Button Up Received",
                                                    "Roll Received"};
enum WaiterOutput { kPosition, kWheel, kLeft, kMiddle, kRight, kSwapped };
enum WaiterSetting { kStayActive, kOutputs, kInsideOnly, kNotifySwapping };

struct ButtonWatch {
    ZM_MOUSEBUTTON button;
    int parameter;
    // The "Mouse Event" bit of its press; its release is the next bit.
    ZMDWORD down;
};
const ButtonWatch kButtons[] = {{ZM_MOUSEBUTTON_LEFT, kLeft, 0x2},
                                {ZM_MOUSEBUTTON_MIDDLE, kMiddle, 0x20},
                                {ZM_MOUSEBUTTON_RIGHT, kRight, 0x8}};

void NameInput(ZMBehavior *iBlock, int iPosition, const char *iName) {
    if (ZMBehaviorIO *input = iBlock->GetInput(iPosition))
        input->SetName(iName);
    else
        iBlock->AddInput(iName);
}

// Inputs "On" and "Off" for a block that stays active, "In" alone
// otherwise; one output per selected event.
void ShapeMouseWaiter(ZMBehavior *iBlock) {
    if (ReadLocal<BOOL>(iBlock, kStayActive, TRUE)) {
        NameInput(iBlock, 0, "On");
        NameInput(iBlock, 1, "Off");
    } else {
        NameInput(iBlock, 0, "In");
        while (iBlock->GetInputCount() > 1)
            iBlock->DeleteInput(iBlock->GetInputCount() - 1);
    }
    const ZMDWORD selected = ReadLocal(iBlock, kOutputs, kAllEvents);
    int position = 0;
    for (int i = 0; i < kMouseEvents; ++i)
        if (selected & (1u << i))
            NameOutput(iBlock, position++, kReceivedOutputs[i]);
    DeleteOutputsFrom(iBlock, position);
}

int MouseWaiterCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    if (message == ZMBEHAVIOR_CALLBACK_RESUME || message == ZMBEHAVIOR_CALLBACK_RESET) {
        const BOOL up = FALSE;
        for (const ButtonWatch &watch : kButtons)
            block->SetOutputParameterValue(watch.parameter, &up);
    }
    if (message == ZMBEHAVIOR_CALLBACK_RESUME || message == ZMBEHAVIOR_CALLBACK_RESET ||
        message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        ShapeMouseWaiter(block);
    return ZMBR_OK;
}

bool OutsideWindow(const ZMBehaviorContext &iContext, const Yx2DVector &iPosition) {
    ZMRenderContext *render = iContext.Context->GetPlayerRenderContext();
    if (!render)
        return false;
    YxRect window;
    render->GetWindowRect(window, TRUE);
    return !window.IsInside(iPosition);
}

// The "Mouse Event" bits of what happened this frame.
ZMDWORD MouseEvents(ZMBehavior *iBlock, InputManager *iInput, const YxVector &iMotion) {
    ZMDWORD events = 0;
    if (int(iMotion.x) != 0 || int(iMotion.y) != 0)
        events |= kMove;
    if (iMotion.z != 0)
        events |= kRoll;
    for (const ButtonWatch &watch : kButtons) {
        const BOOL before = ReadOutput<BOOL>(iBlock, watch.parameter, FALSE);
        const BOOL now = iInput->IsMouseButtonDown(watch.button);
        iBlock->SetOutputParameterValue(watch.parameter, &now);
        if (!before && now)
            events |= watch.down;
        if (before && !now)
            events |= watch.down << 1;
    }
    return events;
}

// A one-shot read: "In" goes off and "Out" on, then "X" and "Y" get the
// point the reading gives, truncated toward zero, and the last output the
// point itself.
int ReadOnce(const ZMBehaviorContext &iContext, Yx2DVector (*iRead)(ZMBehavior *, InputManager *)) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    block->ActivateOutput(0);
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    const Yx2DVector point = iRead(block, input);
    const int x = int(point.x);
    const int y = int(point.y);
    block->SetOutputParameterValue(0, &x);
    block->SetOutputParameterValue(1, &y);
    block->SetOutputParameterValue(2, &point);
    return ZMBR_OK;
}

} // namespace

// "Mouse Waiter"

ZMObjectDeclaration *MouseWaiterDeclaration() {
    return DeclareBlock("Mouse Waiter", "Controllers/Mouse", ZMGUID(0x014D010B, 0x015D010B),
                        "Activates different outputs according to mouse actions.",
                        CreateMouseWaiterPrototype);
}

ZMERROR CreateMouseWaiterPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mouse Waiter",
                          {"On", "Off"},
                          {"Move", "Left Button Down", "Left Button Up", "Right Button Down",
                           "Right Button Up", "Middle Button Down", "Middle Button Up", "Roll Received"},
                          {{kOutput, "Mouse Position", GUID_2DVECTOR},
                           {kOutput, "Wheel Direction", GUID_FLOAT, "0"},
                           {kOutput, "Left Button", GUID_BOOL, "FALSE"},
                           {kOutput, "Middle Button", GUID_BOOL, "FALSE"},
                           {kOutput, "Right Button", GUID_BOOL, "FALSE"},
                           {kOutput, "Mouse Buttons Swapped", GUID_BOOL, "FALSE"},
                           {kSetting, "Stay Active", GUID_BOOL, "TRUE"},
                           {kSetting, "Outputs", ZM_MOUSEEVENT_GUID,
                            "Move,Left Button Down,Left Button Up,Right Button Down,Right Button Up,Middle "
                            "Button Down,Middle Button Up,Roll Received"},
                           {kSetting, "Notify Only if Action Inside 3D Window", GUID_BOOL, "FALSE"},
                           {kSetting, "Notify Mouse Buttons Swapping", GUID_BOOL, "FALSE"}},
                          0xB000000,
                          MouseWaiterBehavior,
                          MouseWaiterCallback},
                         oPrototype);
}

int MouseWaiterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL stayActive = ReadLocal<BOOL>(block, kStayActive, TRUE);
    TakeInput(block, 0);
    if (stayActive && TakeInput(block, 1))
        return ZMBR_OK;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    Yx2DVector position;
    input->GetMousePosition(position, TRUE);
    block->SetOutputParameterValue(kPosition, &position);
    const bool suppressed = ReadLocal<BOOL>(block, kInsideOnly, FALSE) && OutsideWindow(iContext, position);
    YxVector motion(0, 0, 0);
    input->GetMouseRelativePosition(motion);
    block->SetOutputParameterValue(kWheel, &motion.z);
    ZMDWORD events = MouseEvents(block, input, motion);
    const BOOL swapped = ReadLocal<BOOL>(block, kNotifySwapping, FALSE) ? YxAreMouseButtonsSwapped() : FALSE;
    block->SetOutputParameterValue(kSwapped, &swapped);
    if (suppressed)
        events &= kMove;
    const ZMDWORD selected = ReadLocal(block, kOutputs, kAllEvents);
    bool fired = false;
    int output = 0;
    for (int i = 0; i < kMouseEvents; ++i) {
        const ZMDWORD bit = 1u << i;
        if (!(selected & bit))
            continue;
        if (events & bit) {
            block->ActivateOutput(output);
            fired = true;
        }
        ++output;
    }
    return stayActive || !fired ? ZMBR_ACTIVATENEXTFRAME : ZMBR_OK;
}

// "Get Mouse Displacement"

ZMObjectDeclaration *GetMouseDisplacementDeclaration() {
    return DeclareBlock("Get Mouse Displacement", "Controllers/Mouse", ZMGUID(0x32D26C84, 0x3C741F89),
                        "Gets the mouse relative movement.", CreateGetMouseDisplacementPrototype);
}

ZMERROR CreateGetMouseDisplacementPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Mouse Displacement",
                          {"In"},
                          {"Out"},
                          {{kOutput, "X", GUID_INT, "0"},
                           {kOutput, "Y", GUID_INT, "0"},
                           {kOutput, "Displacement Vector", GUID_2DVECTOR}},
                          0,
                          GetMouseDisplacementBehavior},
                         oPrototype);
}

int GetMouseDisplacementBehavior(const ZMBehaviorContext &iContext) {
    return ReadOnce(iContext, [](ZMBehavior *, InputManager *iInput) {
        YxVector motion(0, 0, 0);
        iInput->GetMouseRelativePosition(motion);
        return Yx2DVector(motion.x, motion.y);
    });
}

// "Get Mouse Position"

ZMObjectDeclaration *GetMousePositionDeclaration() {
    return DeclareBlock("Get Mouse Position", "Controllers/Mouse", ZMGUID(0x5B1F1381, 0x5C640372),
                        "Gets the position of the mouse.", CreateGetMousePositionPrototype);
}

ZMERROR CreateGetMousePositionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Mouse Position",
                          {"In"},
                          {"Out"},
                          {{kOutput, "X", GUID_INT, "0"},
                           {kOutput, "Y", GUID_INT, "0"},
                           {kOutput, "Position", GUID_2DVECTOR},
                           {kSetting, "Windowed Mode", GUID_BOOL, "FALSE"}},
                          0,
                          GetMousePositionBehavior},
                         oPrototype);
}

int GetMousePositionBehavior(const ZMBehaviorContext &iContext) {
    return ReadOnce(iContext, [](ZMBehavior *iBlock, InputManager *iInput) {
        Yx2DVector position;
        iInput->GetMousePosition(position, !ReadLocal<BOOL>(iBlock, 0, FALSE));
        return position;
    });
}

} // namespace Controllers
