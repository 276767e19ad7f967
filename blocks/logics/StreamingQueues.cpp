// The streaming blocks that order activations over time: a sequencer that
// uses its outputs in turn, a priority that swallows lower inputs, the last
// input kept until a reset, and stacks and queues of inputs.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace Logics {

namespace {

// Picks which output fires from state kept in the block's own parameters, so the functions hold
// nothing between calls. Each block pairs a behavior, which takes the active inputs and fires
// outputs, with a callback that sets the stored state back and either matches the outputs to the
// inputs or, for the sequencer, picks the behavior by block version. The Create functions at the
// end bind each pair to a prototype. The behaviors address pins and parameters by position, so
// they depend on the order listed there.
enum SequencerPins { kExitReset = 0, kSequencerReset = 0, kSequencerIn = 1 };

// "Current" is the position among the outputs after "Exit Reset".
int SequencerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kSequencerIn)) {
        const int last = ReadOutput<int>(block, 0, 0);
        // "Current" runs from 0 to the output count minus 2, since output 0 is "Exit Reset". With
        // three outputs, 0 becomes 1 and fires output 2, then 1 wraps to 0 and fires output 1.
        // After a reset the stored -1 becomes 0, so the sequence starts at output 1.
        const int current = last >= block->GetOutputCount() - 2 ? 0 : last + 1;
        WriteOutput<int>(block, 0, current);
        block->ActivateOutput(current + 1);
    }
    // Handled after "In": when both come in one call, a step fires first and the sequence still
    // ends up reset.
    if (TakeInput(block, kSequencerReset)) {
        WriteOutput<int>(block, 0, -1);
        block->ActivateOutput(kExitReset);
    }
    return ZMBR_OK;
}

// Blocks saved before "Current": local 0 is the next output, input 1 restarts at output 0.
int SequencerFirstBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 0)) {
        const int next = ReadLocal<int>(block, 0, 0);
        block->ActivateOutput(next);
        // The local holds the output to fire next, not the last one fired. With three outputs it
        // goes 0, 1, 2, 0.
        WriteLocal<int>(block, 0, next >= block->GetOutputCount() - 1 ? 0 : next + 1);
    }
    if (TakeInput(block, 1)) {
        // The restart fires output 0 itself, so the next one due is 1.
        WriteLocal<int>(block, 0, 1);
        block->ActivateOutput(0);
    }
    return ZMBR_OK;
}

constexpr ZMDWORD kLastFirstSequencer = 0x00010000;

int SequencerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The two versions keep their position in different places, a local or the "Current" output,
    // so the reset and the choice of function must use the same test.
    const bool first = block->GetVersion() <= kLastFirstSequencer;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_RESET) {
        if (first)
            WriteLocal<int>(block, 0, 0);
        else
            WriteOutput<int>(block, 0, -1);
    }
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(first ? SequencerFirstBehavior : SequencerBehavior);
    return ZMBR_OK;
}

// Local 0 is the level: inputs below it are swallowed until "Reset".
int PriorityBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    int level = ReadLocal<int>(block, 0, 0);
    if (TakeInput(block, 0)) {
        level = 0;
        block->ActivateOutput(0);
    }
    // Searches from the highest input down, so the highest active one wins and becomes the new
    // level. At level 2, input 1 is swallowed, while input 2 fires again because the level itself
    // still passes. The max keeps a negative stored level from giving a negative index.
    for (int i = block->GetInputCount() - 1; i >= std::max(level, 0); --i)
        if (block->IsInputActive(i)) {
            block->ActivateOutput(i);
            level = i;
            break;
        }
    // Clears the swallowed inputs along with the one that fired. Nothing above the level can still
    // be active, as the search would have chosen it. The second bound matters when the stored
    // level exceeds the inputs the block has now.
    for (int i = 0; i <= level && i < block->GetInputCount(); ++i)
        block->ActivateInput(i, FALSE);
    WriteLocal<int>(block, 0, level);
    return ZMBR_OK;
}

int PriorityCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    // The level goes back to 0 on load too, so a saved level is not carried over.
    if (message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_RESET ||
        message == ZMBEHAVIOR_CALLBACK_LOAD)
        WriteLocal<int>(iContext.Behavior, 0, 0);
    if (message == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepOutputsInStep(iContext.Behavior, "Out %d");
    return ZMBR_OK;
}

// Local 0 is the last input that came; a reset fires its output.
int OneAtATimeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The lowest active input is recorded, and the later ones active in the same call are cleared
    // without being remembered.
    for (int i = 1; i < block->GetInputCount(); ++i)
        if (block->IsInputActive(i)) {
            WriteLocal<int>(block, 0, i);
            for (int j = i; j < block->GetInputCount(); ++j)
                block->ActivateInput(j, FALSE);
            break;
        }
    // Comes after the recording, so an input arriving together with "Reset" is the one fired. The
    // local is not cleared here: another "Reset" fires the same output again, and with 0 stored
    // only output 0 fires.
    if (TakeInput(block, 0)) {
        block->ActivateOutput(0);
        block->ActivateOutput(ReadLocal<int>(block, 0, 0));
    }
    return ZMBR_OK;
}

int OneAtATimeCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_RESET)
        WriteLocal<int>(iContext.Behavior, 0, 0);
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepOutputsInStep(iContext.Behavior, "Out %d");
    return ZMBR_OK;
}

enum StackLocals { kStack = 0, kEntries = 1, kStackSize = 2 };
constexpr int kDefaultStackSize = 8;

// The entries of local 0, never more than its bytes hold nor than "Stack Size".
struct Stack {
    // Points into the block's local, so pushes are stored at once; count is a copy that must be
    // written back.
    int *entries;
    int capacity;
    int count;
};

Stack OpenStack(ZMBehavior *iBlock) {
    ZMParameterLocal *local = iBlock->GetLocalParameter(kStack);
    int *entries = static_cast<int *>(iBlock->GetLocalParameterWriteDataPtr(kStack));
    const int held = entries && local ? local->GetDataSize() / int(sizeof(int)) : 0;
    // Bounds the setting by the bytes really held. With 32 bytes and a "Stack Size" of 5, the
    // capacity is 5 and a stored count of 7 is cut to 5. Without a buffer the capacity is 0, so
    // nothing is pushed or popped.
    const int capacity = std::clamp(ReadLocal<int>(iBlock, kStackSize, kDefaultStackSize), 0, held);
    return {entries, capacity, std::clamp(ReadLocal<int>(iBlock, kEntries, 0), 0, capacity)};
}

// Input i pushes i; "Unstack" pops the newest entry (LIFO) or the oldest
// (FIFO) and fires its output.
template <bool FirstIn> int QueueBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // An entry is an input number used later as an output number, so the counts must agree.
    if (block->GetInputCount() != block->GetOutputCount())
        return FailBlock(block, "Wrong number of Input/Output");
    Stack stack = OpenStack(block);
    // Pushes come before the pop, so an entry pushed in this call can be popped in it. TakeInput
    // stands first in the test so that a full stack still consumes the input and drops it.
    for (int i = 1; i < block->GetInputCount(); ++i)
        if (TakeInput(block, i) && stack.count < stack.capacity)
            stack.entries[stack.count++] = i;
    if (TakeInput(block, 0)) {
        // Fires even when the stack is empty.
        block->ActivateOutput(0);
        if (stack.count > 0) {
            if (FirstIn) {
                block->ActivateOutput(stack.entries[0]);
                // Shifts the rest down one place: 1, 2, 1 becomes 2, 1. The ranges overlap, which
                // memmove allows and memcpy does not.
                std::memmove(stack.entries, stack.entries + 1, (stack.count - 1) * sizeof(int));
            } else {
                block->ActivateOutput(stack.entries[stack.count - 1]);
            }
            --stack.count;
        }
    }
    WriteLocal<int>(block, kEntries, stack.count);
    return ZMBR_OK;
}

// An empty stack of "Stack Size" entries.
void MakeStack(ZMBehavior *iBlock) {
    const int size =
        std::clamp(ReadLocal<int>(iBlock, kStackSize, kDefaultStackSize), 0, int(INT_MAX / sizeof(int)));
    WriteLocal<int>(iBlock, kEntries, 0);
    std::vector<int> entries(size, 0);
    iBlock->SetLocalParameterValue(kStack, entries.data(), size * int(sizeof(int)));
}

template <bool FirstIn> int QueueCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    // An edited "Stack Size" needs a new buffer, as OpenStack caps the capacity at the bytes held.
    // Any waiting entries are dropped.
    if (message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_LOAD ||
        message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        MakeStack(iContext.Behavior);
    if (message == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepOutputsInStep(iContext.Behavior, FirstIn ? "Out %d" : "out%d");
    return ZMBR_OK;
}

template <bool FirstIn> ZMERROR MakeQueuePrototype(const char *iName, ZMBehaviorPrototype **oPrototype) {
    // The three locals must stay in the order of StackLocals, the setting being local 2, and the
    // "8" matches kDefaultStackSize.
    return MakePrototype({iName,
                          {"Unstack", "In 1", "In 2"},
                          {"Out Unstack", "Out 1", "Out 2"},
                          {{kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_INT},
                           {kSetting, "Stack Size", GUID_INT, "8"}},
                          0x02000080,
                          QueueBehavior<FirstIn>,
                          QueueCallback<FirstIn>},
                         oPrototype);
}

} // namespace

// Pin order follows SequencerPins, and "Current" must stay output parameter 0.
ZMERROR CreateSequencerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Sequencer",
                          {"Reset", "In"},
                          {"Exit Reset", "Out 1"},
                          {{kOutput, "Current", GUID_INT}},
                          0x00000100,
                          SequencerBehavior,
                          SequencerCallback},
                         oPrototype);
}

// "In n" and "Out n" share an index, which PriorityBehavior uses to go from one to the other.
ZMERROR CreatePriorityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Priority",
                          {"Reset", "In 1", "In 2"},
                          {"OutReset", "Out 1", "Out 2"},
                          {{kLocal, nullptr, GUID_INT}},
                          0x02000080,
                          PriorityBehavior,
                          PriorityCallback},
                         oPrototype);
}

ZMERROR CreateOneAtATimePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"One At A Time",
                          {"Reset", "In 1", "In 2"},
                          {"Out Reset", "Out 1", "Out 2"},
                          {{kLocal, nullptr, GUID_INT}},
                          0x02000080,
                          OneAtATimeBehavior,
                          OneAtATimeCallback},
                         oPrototype);
}

ZMERROR CreateLifoPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeQueuePrototype<false>("LIFO", oPrototype);
}

ZMERROR CreateFifoPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeQueuePrototype<true>("FIFO", oPrototype);
}

} // namespace Logics
