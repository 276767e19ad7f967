// The streaming blocks that react to the activation of their inputs or to
// a boolean value: joins, edges of an activation, changes of a value, and
// the outputs that an input picks or leaves out.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"

namespace Logics {

namespace {

constexpr const char *kCategory = "Logics/Streaming";

bool IsFrom(ZMDWORD iMessage, std::initializer_list<ZMDWORD> iMessages) {
    for (ZMDWORD message : iMessages)
        if (message == iMessage)
            return true;
    return false;
}

// The memory of an edge or value block forgotten when it is made, reset or loaded.
int ForgetFlagCallback(const ZMBehaviorContext &iContext) {
    // With the flag at FALSE, the next activation or true value counts as a change even if the
    // block was active before.
    if (IsFrom(iContext.CallbackMessage,
               {ZMBEHAVIOR_CALLBACK_CREATE, ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_LOAD}))
        WriteLocal<BOOL>(iContext.Behavior, 0, FALSE);
    return ZMBR_OK;
}

// Outputs named "Out n" follow the inputs.
int OutputsFollowInputsCallback(const ZMBehaviorContext &iContext) {
    // The behaviors address an output by the index of its input, so an added input needs its
    // output.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepOutputsInStep(iContext.Behavior, "Out %d");
    return ZMBR_OK;
}

int TriggerEventBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL wasActive = ReadLocal<BOOL>(block, 0, FALSE);
    // The block has asked to run again while its input was active, so finding it inactive here
    // marks the falling edge. Input active in frames 1 to 3 gives "Activate" in frame 1, nothing
    // in 2 and 3, and "Deactivate" in 4.
    if (!block->IsInputActive(0)) {
        block->ActivateOutput(1);
        WriteLocal<BOOL>(block, 0, FALSE);
        return ZMBR_OK;
    }
    if (!wasActive) {
        block->ActivateOutput(0);
        WriteLocal<BOOL>(block, 0, TRUE);
    }
    // Clearing the input lets the next frame show whether it was activated anew; left set, it
    // would never look inactive.
    block->ActivateInput(0, FALSE);
    return ZMBR_ACTIVATENEXTFRAME;
}

int NopBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Any input fires all outputs, and the two counts need not match.
    for (int i = 0; i < block->GetInputCount(); ++i)
        block->ActivateInput(i, FALSE);
    for (int i = 0; i < block->GetOutputCount(); ++i)
        block->ActivateOutput(i);
    return ZMBR_OK;
}

// Local 1 is the input that was taken over last when only one at a time keeps firing.
int KeepActiveBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "Reset" outranks the other inputs: it clears them all, forgets the current one and returns
    // without asking for the next frame, so the block falls silent.
    if (block->IsInputActive(0)) {
        WriteLocal<int>(block, 1, 0);
        for (int i = 0; i < block->GetInputCount(); ++i)
            block->ActivateInput(i, FALSE);
        block->ActivateOutput(0);
        return ZMBR_OK;
    }
    // Inputs are read but not cleared in this mode, so each one that was activated keeps firing
    // its output every frame until "Reset".
    if (!ReadLocal<BOOL>(block, 0, FALSE)) {
        for (int i = 1; i < block->GetInputCount(); ++i)
            if (block->IsInputActive(i))
                block->ActivateOutput(i);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    const int current = ReadLocal<int>(block, 1, 0);
    // The current input is still active, hence the i != current test. If inputs 2 and 3 arrive
    // together while 1 is current, this run switches 1 off and takes 2, and the next run switches
    // 2 off and takes 3.
    for (int i = 1; i < block->GetInputCount(); ++i)
        if (i != current && block->IsInputActive(i)) {
            block->ActivateInput(current, FALSE);
            WriteLocal<int>(block, 1, i);
            break;
        }
    // Read again because the loop may just have changed it.
    block->ActivateOutput(ReadLocal<int>(block, 1, 0));
    return ZMBR_ACTIVATENEXTFRAME;
}

// Local 0 holds bit (i mod 32) while input i stays active.
int StreamingEventBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDWORD mask = ReadLocal<ZMDWORD>(block, 0, 0);
    for (int i = 0; i < block->GetInputCount(); ++i) {
        const ZMDWORD bit = 1u << (i % 32);
        // An input that is inactive in a run loses its bit, so its next activation fires again.
        if (!TakeInput(block, i)) {
            mask &= ~bit;
            continue;
        }
        // Runs with inputs 0, then 0 and 1, then 1, then 0 fire outputs 0, 1, none and 0, with the
        // mask at 1, 3, 2 and 1.
        if (!(mask & bit)) {
            mask |= bit;
            WriteOutput<int>(block, 0, i);
            block->ActivateOutput(i);
        }
    }
    WriteLocal<ZMDWORD>(block, 0, mask);
    return ZMBR_OK;
}

// Blocks saved before the mask: an input fires once, until another one has.
int StreamingEventFirstBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The output parameter doubles as the memory here. Inputs 0, 0, 1, 0 in successive runs fire
    // 0, nothing, 1 and 0.
    const int last = ReadOutput<int>(block, 0, -1);
    for (int i = 0; i < block->GetInputCount(); ++i) {
        if (!TakeInput(block, i))
            continue;
        if (i != last) {
            WriteOutput<int>(block, 0, i);
            block->ActivateOutput(i);
            // At most one output fires per run.
            break;
        }
    }
    return ZMBR_OK;
}

constexpr ZMDWORD kStreamingEventMaskVersion = 0x00020000;

int StreamingEventCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    // Only a loaded block can need the older function; a new one keeps the mask function of its
    // prototype.
    if (message == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(block->GetVersion() < kStreamingEventMaskVersion ? StreamingEventFirstBehavior
                                                                            : StreamingEventBehavior);
    // -1 matches no input, so in either function the first activation fires.
    if (IsFrom(message, {ZMBEHAVIOR_CALLBACK_CREATE, ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_LOAD})) {
        WriteOutput<int>(block, 0, -1);
        WriteLocal<ZMDWORD>(block, 0, 0);
    }
    return OutputsFollowInputsCallback(iContext);
}

int StopAndGoBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Taking "In" only books another run for the next frame, and the output fires in the first run
    // that finds no new "In". An input activated every frame therefore holds the output back until
    // it stops.
    if (TakeInput(block, 0))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Steps 1 and 2 of both bool events: "Reset" forgets the previous value;
// whether "In" came, with the value it brings.
bool TakeBoolEvent(ZMBehavior *iBlock, int &oValue) {
    // "Reset" comes before "In", so when both arrive together the new value is compared with
    // FALSE.
    if (TakeInput(iBlock, 1))
        WriteLocal<BOOL>(iBlock, 0, FALSE);
    // Without "In" the value is not read and the callers activate nothing.
    if (!TakeInput(iBlock, 0))
        return false;
    oValue = ReadInput<BOOL>(iBlock, 0, FALSE);
    return true;
}

// The order of the outputs in the "Specific Bool Event" prototype.
enum SpecificBoolOutput { kTrueToFalse, kFalseToTrue, kStillTrue, kStillFalse };

int SpecificBoolEventBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    int current = FALSE;
    if (!TakeBoolEvent(block, current))
        return ZMBR_OK;
    // Turned into a bool, so every non-zero value counts as true: going from 1 to 2 is "Still
    // True" here but a change in BoolEventBehavior.
    const bool previous = ReadLocal<BOOL>(block, 0, FALSE);
    if (previous)
        block->ActivateOutput(current ? kStillTrue : kTrueToFalse);
    else
        block->ActivateOutput(current ? kFalseToTrue : kStillFalse);
    // Stored last, after the comparison has used the old value.
    WriteLocal<BOOL>(block, 0, current);
    return ZMBR_OK;
}

// The stored values are compared: two different non-zero values are a change.
int BoolEventBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    int current = FALSE;
    if (!TakeBoolEvent(block, current))
        return ZMBR_OK;
    block->ActivateOutput(current == ReadLocal<BOOL>(block, 0, FALSE) ? 1 : 0);
    WriteLocal<BOOL>(block, 0, current);
    return ZMBR_OK;
}

int BinarySwitchBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    // A condition that cannot be read counts as TRUE and picks output 0.
    block->ActivateOutput(ReadInput<BOOL>(block, 0, TRUE) ? 0 : 1);
    return ZMBR_OK;
}

int BinaryMemoryBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "In 0" wins when both are active. "State" is TRUE after it and FALSE after "In 1".
    const BOOL first = TakeInput(block, 0);
    if (!first)
        block->ActivateInput(1, FALSE);
    block->ActivateOutput(first ? 0 : 1);
    WriteOutput<BOOL>(block, 0, first);
    return ZMBR_OK;
}

int AllButOneBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    for (int i = 0; i < block->GetInputCount(); ++i) {
        if (!TakeInput(block, i))
            continue;
        // With three pins, input 1 fires outputs 0 and 2. Two active inputs together fire every
        // output, as each one supplies the output the other leaves out.
        for (int o = 0; o < block->GetOutputCount(); ++o)
            if (o != i)
                block->ActivateOutput(o);
    }
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateTriggerEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Trigger Event",
                          {"In"},
                          {"Activate", "Deactivate"},
                          {{kLocal, nullptr, GUID_BOOL, "FALSE"}},
                          0,
                          TriggerEventBehavior,
                          ForgetFlagCallback},
                         oPrototype);
}

ZMERROR CreateNopPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Nop", {"In 0"}, {"Out 0"}, {}, 0x00000180, NopBehavior}, oPrototype);
}

// The setting is local 0 and the unnamed int local 1, the positions KeepActiveBehavior reads.
// "Reset" must stay input 0, since the loops over the kept inputs start at 1.
ZMERROR CreateKeepActivePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Keep Active",
         {"Reset", "In 1"},
         {"Out Reset", "Out 1"},
         {{kSetting, "One at a time ?", GUID_BOOL, "FALSE"}, {kLocal, nullptr, GUID_INT, "0"}},
         0x02000080,
         KeepActiveBehavior,
         OutputsFollowInputsCallback},
        oPrototype);
}

// "Last Activated Output" starts at -1, the same value the callback writes back on a reset.
ZMERROR CreateStreamingEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Streaming Event",
                          {"In 0", "In 1"},
                          {"Out 0", "Out 1"},
                          {{kOutput, "Last Activated Output", GUID_INT, "-1"}, {kLocal, "", GUID_INT, "0"}},
                          0x02000080,
                          StreamingEventBehavior,
                          StreamingEventCallback},
                         oPrototype);
}

ZMERROR CreateStopAndGoPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Stop & Go", {"In"}, {"Out"}, {}, 0, StopAndGoBehavior}, oPrototype);
}

ZMERROR CreateSpecificBoolEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Specific Bool Event",
                          {"In", "Reset"},
                          {"True -> False", "False -> True", "Still True", "STill False"},
                          {{kInput, "Value", GUID_BOOL, "FALSE"}, {kLocal, nullptr, GUID_BOOL, "FALSE"}},
                          0,
                          SpecificBoolEventBehavior,
                          ForgetFlagCallback},
                         oPrototype);
}

ZMERROR CreateBoolEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Bool Event",
                          {"In", "Reset"},
                          {"Change Detected", "No Change"},
                          {{kInput, "Value", GUID_BOOL, "FALSE"}, {kLocal, nullptr, GUID_BOOL, "FALSE"}},
                          0,
                          BoolEventBehavior},
                         oPrototype);
}

ZMERROR CreateBinarySwitchPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Binary Switch",
                          {"In"},
                          {"True", "False"},
                          {{kInput, "Condition", GUID_BOOL, "TRUE"}},
                          0,
                          BinarySwitchBehavior},
                         oPrototype);
}

ZMERROR CreateBinaryMemoryPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Binary Memory",
                          {"In 0", "In 1"},
                          {"Out 0", "Out 1"},
                          {{kOutput, "State", GUID_BOOL, "FALSE"}},
                          0,
                          BinaryMemoryBehavior},
                         oPrototype);
}

// The callback adds outputs along with inputs, so each input has an output of its own to leave
// out.
ZMERROR CreateAllButOnePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"All But One",
                          {"In 0", "In 1"},
                          {"Out 0", "Out 1"},
                          {},
                          0x02000080,
                          AllButOneBehavior,
                          OutputsFollowInputsCallback},
                         oPrototype);
}

} // namespace Logics
