// The blocks that read the game input manager's controller state, and the
// quit block.

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMContext.h"
#include "platform/window/window.h"
#include "player/blocks/CRilmInputManager.h"
#include "player/blocks/QuorpInputBlocks_internal.h"

#include <cmath>

namespace {

CRilmInputManager *FindManager(const ZMBehaviorContext &iContext) {
    auto *manager =
        static_cast<CRilmInputManager *>(iContext.Context->GetManagerByGuid(ZM_RILMINPUTMANAGER_GUID));
    // The message goes out here, so callers only have to turn the null into ZMBR_GENERICERROR.
    if (!manager)
        iContext.Context->OutputToConsole("Can't get the Rilm Input Manager", FALSE);
    return manager;
}

int ButtonId(ZMBehavior *iBlock, int iPosition) {
    // Set beforehand so that the id is 0, not an undefined value, if the call writes nothing.
    int id = 0;
    iBlock->GetInputParameterValue(iPosition, &id);
    return id;
}

void SetFlag(ZMBehavior *iBlock, int iPosition, BOOL iValue) {
    iBlock->SetOutputParameterValue(iPosition, &iValue);
}

// The frame the blocks with "On" (0) and "Off" (1) share: "Off" stops the
// block, "On" clears its boolean output; the step runs every frame between.
template <class Step> int OnOffFrame(const ZMBehaviorContext &iContext, Step iStep) {
    ZMBehavior *block = iContext.Behavior;
    // "Off" is tested first, so it wins when both inputs are active. Returning ZMBR_OK instead of
    // ZMBR_ACTIVATENEXTFRAME is what ends the run from frame to frame.
    if (block->IsInputActive(1)) {
        block->ActivateInput(1, FALSE);
        return ZMBR_OK;
    }
    // This is passed once for each "On". In the frames that follow neither input is active, and
    // control goes straight to the step.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        SetFlag(block, 0, FALSE);
    }
    CRilmInputManager *manager = FindManager(iContext);
    if (!manager)
        return ZMBR_GENERICERROR;
    iStep(block, *manager);
    // Asks for another call in the next frame, which keeps the step polling until "Off" arrives or
    // the manager is not found.
    return ZMBR_ACTIVATENEXTFRAME;
}

// Activates the output when the test holds.
void ActivateWhen(ZMBehavior *iBlock, int iOutput, BOOL iTest) {
    if (iTest)
        iBlock->ActivateOutput(iOutput);
}

} // namespace

int RilmControllerBtnEvent(const ZMBehaviorContext &iContext) {
    return OnOffFrame(iContext, [](ZMBehavior *block, CRilmInputManager &manager) {
        const int id = ButtonId(block, 0);
        // Read once, because it drives both the second output and the boolean, which therefore
        // agree within a frame.
        const BOOL held = manager.GetHeld().IsSet(id);
        // The three tests are independent, so a single frame can activate more than one output.
        ActivateWhen(block, 0, manager.GetPressed().IsSet(id));
        ActivateWhen(block, 1, held);
        ActivateWhen(block, 2, manager.GetReleased().IsSet(id));
        SetFlag(block, 0, held);
    });
}

int RilmStickMovementEvent(const ZMBehaviorContext &iContext) {
    return OnOffFrame(iContext, [](ZMBehavior *block, CRilmInputManager &manager) {
        float sensitivity = 0;
        block->GetInputParameterValue(0, &sensitivity);
        const Yx2DVector now = manager.GetStick();
        const Yx2DVector before = manager.GetPreviousStick();
        // Each axis is compared on its own and has to exceed the sensitivity. With 0.1, a move of
        // 0.15 along x counts, while 0.08 along both axes does not, although the distance is about
        // 0.113.
        const BOOL moved =
            sensitivity < std::fabs(now.x - before.x) || sensitivity < std::fabs(now.y - before.y);
        ActivateWhen(block, 0, moved);
        SetFlag(block, 0, moved);
    });
}

int RilmMultiBtnEvent(const ZMBehaviorContext &iContext) {
    return OnOffFrame(iContext, [](ZMBehavior *block, CRilmInputManager &manager) {
        // Starts as TRUE and the loop stops at the first button that is not held, so a block with
        // no input parameters counts as all held.
        BOOL all = TRUE;
        for (int i = 0; i < block->GetInputParameterCount() && all; ++i)
            all = manager.GetHeld().IsSet(ButtonId(block, i));
        // One of the two outputs fires in every frame the step runs, not only when the state
        // changes.
        block->ActivateOutput(all ? 0 : 1);
        SetFlag(block, 0, all);
    });
}

int RilmMultiBtnEventCallback(const ZMBehaviorContext &iContext) {
    // Other messages leave the parameters alone; only an edit of the parameter list can bring in
    // new ones.
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    for (int i = 0; i < block->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = block->GetInputParameter(i);
        // Parameters that already have the button type keep their names, so repeated edits only
        // touch those of another type.
        if (input->GetGUID() == ZM_DALWYKBUTTONS_GUID)
            continue;
        XString name;
        // The number is the position counted from 0. The table's own "Button Waited" is at 0, so
        // the first parameter added after it becomes "Button Waited 1".
        name.Format("Button Waited %d", i);
        input->SetGUID(ZM_DALWYKBUTTONS_GUID, FALSE, name.CStr());
    }
    return ZMBR_OK;
}

int RilmGetControllerState(const ZMBehaviorContext &iContext) {
    CRilmInputManager *manager = FindManager(iContext);
    if (!manager)
        return ZMBR_GENERICERROR;
    DWORD pressed, held, released, current, current2;
    manager->GetButtonMasks(&pressed, &held, &released, &current, &current2);
    ZMBehavior *block = iContext.Behavior;
    const Yx2DVector stick = manager->GetStick();
    // The shift brings the wanted bit down to bit 0 and the mask drops the rest, so the integer
    // output is exactly 0 or 1.
    const int controller = (current >> DALWYK_BTN_CONTROL_PRESENT) & 1;
    const int cartridge = (current >> DALWYK_BTN_CARTRIDGE_PRESENT) & 1;
    // The positions follow the output pins of this block's entry in the module's table, so the two
    // have to change together.
    block->SetOutputParameterValue(0, &stick);
    block->SetOutputParameterValue(1, &pressed);
    block->SetOutputParameterValue(2, &held);
    block->SetOutputParameterValue(3, &released);
    block->SetOutputParameterValue(4, &controller);
    block->SetOutputParameterValue(5, &cartridge);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "In" stays active: the block recomputes every frame. Ids count modulo
// 32, a negative one too (-1 is bit 31).
int RilmBtnMaskOp(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    int bits = 0;
    block->GetInputParameterValue(0, &bits);
    // The conversion to unsigned comes before the remainder: -1 % 32 as int would stay -1, which
    // is no valid shift count, while the unsigned value gives 31.
    const unsigned bit = unsigned(ButtonId(block, 1)) % 32;
    // With bits 6 (binary 110), id 1 gives 1 and id 0 gives 0.
    SetFlag(block, 0, (DWORD(bits) >> bit) & 1);
    return ZMBR_ACTIVATENEXTFRAME;
}

int RilmQuitEvent(const ZMBehaviorContext &iContext) {
    // Cleared first, so one activation posts one quit message.
    iContext.Behavior->ActivateInput(0, FALSE);
    wnd::PostQuitMessage(0);
    return ZMBR_OK;
}

int RilmNoCallback(const ZMBehaviorContext &) {
    return ZMBR_OK;
}
