// The blocks that react to keys held down: one output per key, a wait for
// one key or any key, and the moment a set of keys becomes held and stops
// being held.

#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/InputManager.h"

#include <cstdio>
#include <string>

namespace Controllers {

namespace {

// The event GetKeyFromBuffer must report for the any-key wait to end; other events leave it
// waiting.
constexpr int kKeyPress = 1;

// A parameter that can't be read counts as a key that is up, so the input manager is not asked
// about it.
BOOL KeyDown(InputManager *iInput, ZMBehavior *iBlock, int iPosition) {
    ZMDWORD key = 0;
    return iBlock->GetInputParameterValue(iPosition, &key) == ZMERR_OK && iInput->IsKeyDown(key);
}

// iFormat needs exactly one %d. A result longer than 31 characters is cut to fit.
std::string NumberedName(const char *iFormat, int iPosition) {
    char name[32];
    std::snprintf(name, sizeof(name), iFormat, iPosition);
    return name;
}

// As many "Key %d" input parameters as outputs.
int SwitchOnKeyCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    // New keys are numbered by position: with four outputs and two keys this adds "Key 2" and "Key
    // 3". The break matters because a failed creation leaves the count unchanged and the loop
    // would not end.
    while (block->GetInputParameterCount() < block->GetOutputCount())
        if (!block->CreateInputParameter(NumberedName("Key %d", block->GetInputParameterCount()).c_str(),
                                         GUID_KEY))
            break;
    // Takes keys off the end, so the remaining ones keep their index and with it their output.
    // Removal and destruction are separate steps.
    while (block->GetInputParameterCount() > block->GetOutputCount())
        iContext.Context->DestroyObject(block->RemoveInputParameter(block->GetInputParameterCount() - 1));
    return ZMBR_OK;
}

int KeyWaiterAnyKeyBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    ZMDWORD key = 0;
    // The count is tested first, so entry 0 is requested only when the buffer has one.
    if (input->GetNumberOfKeyInBuffer() == 0 || input->GetKeyFromBuffer(0, key) != kKeyPress)
        return ZMBR_ACTIVATENEXTFRAME;
    // The input is cleared only once a press has arrived; with ZMBR_OK below, the wait is then
    // over.
    block->ActivateInput(0, FALSE);
    block->ActivateOutput(0);
    block->SetOutputParameterValue(0, &key, sizeof(key));
    return ZMBR_OK;
}

// The "Key" parameter an input for one key, an output for any key; the
// function to match.
void ShapeKeyWaiter(ZMContext *iContext, ZMBehavior *iBlock, BOOL iAnyKey) {
    // Each step checks the parameter counts first, so running this again on a block already in
    // shape changes no parameters. That matters because it runs on each load and each settings
    // edit.
    if (iAnyKey) {
        if (iBlock->GetInputParameterCount() > 0)
            iContext->DestroyObject(iBlock->RemoveInputParameter(0));
        if (iBlock->GetOutputParameterCount() == 0)
            iBlock->CreateOutputParameter("Key", GUID_KEY);
        // Goes with the parameter change: this function writes the key to output parameter 0,
        // whereas KeyWaiterBehavior reads it from input parameter 0.
        iBlock->SetFunction(KeyWaiterAnyKeyBehavior);
        return;
    }
    if (iBlock->GetOutputParameterCount() > 0)
        iContext->DestroyObject(iBlock->RemoveOutputParameter(0));
    if (iBlock->GetInputParameterCount() == 0)
        iBlock->CreateInputParameter("Key", GUID_KEY);
    iBlock->SetFunction(KeyWaiterBehavior);
}

// Loading is handled as well as editing because the prototype names the one-key function, and a
// block with "Wait For Any Key" set needs the other one.
int KeyWaiterCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message == ZMBEHAVIOR_CALLBACK_LOAD || message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        ShapeKeyWaiter(iContext.Context, iContext.Behavior, ReadLocal<BOOL>(iContext.Behavior, 0, FALSE));
    return ZMBR_OK;
}

// Every input parameter a Keyboard Key, those that were not renamed by position.
int KeyEventCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    for (int i = 0; i < block->GetInputParameterCount(); ++i) {
        ZMParameterIn *parameter = block->GetInputParameter(i);
        // A parameter that is already a key is skipped, which keeps its name. One added at index 1
        // with another type becomes "Key Waited 1".
        if (parameter->GetGUID() != GUID_KEY)
            parameter->SetGUID(GUID_KEY, FALSE, NumberedName("Key Waited %d", i).c_str());
    }
    return ZMBR_OK;
}

} // namespace

// "Switch On Key"

ZMObjectDeclaration *SwitchOnKeyDeclaration() {
    return DeclareBlock("Switch On Key", "Controllers/Keyboard", ZMGUID(0x1F49612E, 0x6CD63DE0),
                        "Activates the appropriate output when receiving a Key.", CreateSwitchOnKeyPrototype);
}

ZMERROR CreateSwitchOnKeyPrototype(ZMBehaviorPrototype **oPrototype) {
    // Key i belongs to output i. The pairs start out matched, and the callback keeps them so when
    // the block is edited.
    return MakePrototype({"Switch On Key",
                          {"On", "Off"},
                          {"Out 0", "Out 1"},
                          {{kInput, "Key 0", GUID_KEY}, {kInput, "Key 1", GUID_KEY}},
                          0x4000100,
                          SwitchOnKeyBehavior,
                          SwitchOnKeyCallback},
                         oPrototype);
}

int SwitchOnKeyBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 1))
        return ZMBR_OK;
    // Keys and outputs pair by index, so unequal counts stop the block before any output is
    // activated.
    if (block->GetInputParameterCount() != block->GetOutputCount())
        throw "Input parameter / Output mismatch";
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // Held keys are tested independently: several can activate their outputs in one frame, and a
    // key kept down does so again each frame.
    for (int i = 0; i < block->GetInputParameterCount(); ++i)
        if (KeyDown(input, block, i))
            block->ActivateOutput(i);
    return ZMBR_ACTIVATENEXTFRAME;
}

// "Key Waiter"

ZMObjectDeclaration *KeyWaiterDeclaration() {
    return DeclareBlock("Key Waiter", "Controllers/Keyboard", ZMGUID(0x016D010B, 0x017D010B),
                        "Waits for a key to be pressed.", CreateKeyWaiterPrototype);
}

ZMERROR CreateKeyWaiterPrototype(ZMBehaviorPrototype **oPrototype) {
    // There is no "Off" input: the wait ends when the key is found down.
    return MakePrototype({"Key Waiter",
                          {"In"},
                          {"Out"},
                          {{kInput, "Key", GUID_KEY}, {kSetting, "Wait For Any Key", GUID_BOOL, "FALSE"}},
                          0xC000000,
                          KeyWaiterBehavior,
                          KeyWaiterCallback},
                         oPrototype);
}

int KeyWaiterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // While the key is up, "In" is left active and the block asks for another frame.
    if (!KeyDown(input, block, 0))
        return ZMBR_ACTIVATENEXTFRAME;
    // Consumes "In" before leaving through "Out", so one activation gives one output. A key
    // already down when the block starts ends the wait at once.
    block->ActivateInput(0, FALSE);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Key Event"

ZMObjectDeclaration *KeyEventDeclaration() {
    return DeclareBlock("Key Event", "Controllers/Keyboard", ZMGUID(0x1AF2274B, 0x6B8C1524),
                        "Activates one output when a specific key is pressed and a different output when the "
                        "released.",
                        CreateKeyEventPrototype);
}

ZMERROR CreateKeyEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Key Event",
                          {"On", "Off"},
                          {"Pressed", "Released"},
                          {{kInput, "Key Waited", GUID_KEY}, {kOutput, "Key State", GUID_BOOL}},
                          0x200,
                          KeyEventBehavior,
                          KeyEventCallback},
                         oPrototype);
}

int KeyEventBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 1))
        return ZMBR_OK;
    // Forgets the state of an earlier run, so keys already held when "On" arrives count as newly
    // pressed.
    if (TakeInput(block, 0)) {
        const BOOL released = FALSE;
        block->SetOutputParameterValue(0, &released);
    }
    // "Key State" is both the published result and the memory from one frame to the next.
    BOOL state = ReadOutput<BOOL>(block, 0, FALSE);
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // Stops at the first key that is up. With no input parameters the loop does not run and the
    // set counts as held.
    BOOL allHeld = TRUE;
    for (int i = 0; allHeld && i < block->GetInputParameterCount(); ++i)
        allHeld = KeyDown(input, block, i);
    // Outputs fire on changes only. With two keys, the first alone does nothing, the second going
    // down activates "Pressed", and letting go of either one activates "Released".
    if (allHeld && !state) {
        state = TRUE;
        block->ActivateOutput(0);
    } else if (!allHeld && state) {
        state = FALSE;
        block->ActivateOutput(1);
    }
    // Saved for the next frame's comparison; without it, held keys would activate "Pressed" again
    // each frame.
    block->SetOutputParameterValue(0, &state);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Controllers
