// The blocks that make scripts wait for each other: a critical section
// entered and left by the block's target, a rendezvous of a given number of
// objects, and "Wait For All", which waits for all of its own inputs.

#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMStateObjects.h"

namespace Logics {

namespace {

// These blocks hold a script back until a condition is met. The entering, rendezvous and "Wait For
// All" behaviors return ZMBR_ACTIVATENEXTFRAME while they must wait, and activate output 0 with
// ZMBR_OK once they may go on. For the first two the shared state lies in the object read from
// input 0, which is handed the block's target, so scripts meet by naming the same object.
// InputSection gives both section blocks that object, or null when it is of another class.
ZMCriticalSectionObject *InputSection(ZMBehavior *iBlock) {
    ZMObject *object = iBlock->GetInputParameterObject(0);
    return ZMIsChildClassOf(object, ZMCID_CRITICALSECTION) ? static_cast<ZMCriticalSectionObject *>(object)
                                                           : nullptr;
}

// A section already held, even by the target itself, makes it wait.
int EnterCriticalSectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_OK;
    // Cleared even on a run that goes on to wait: the return code, not the input, brings the block
    // back next frame.
    block->ActivateInput(0, FALSE);
    ZMCriticalSectionObject *section = InputSection(block);
    // Without a section the block ends quietly, with no output and no waiting, while the leaving
    // block reports the lack through FailBlock.
    if (!section)
        return ZMBR_OK;
    if (!section->Enter(target))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int LeaveCriticalSectionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_OK;
    // Comes before the section is looked up, so it has run even when the block then fails for want
    // of one.
    PassOn(block);
    ZMCriticalSectionObject *section = InputSection(block);
    if (!section)
        return FailBlock(block, "You didn(t provide a Critical Section...");
    section->Leave(target);
    return ZMBR_OK;
}

int RendezvousBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_OK;
    block->ActivateInput(0, FALSE);
    ZMObject *object = block->GetInputParameterObject(0);
    auto *rendezvous =
        ZMIsChildClassOf(object, ZMCID_SYNCHRO) ? static_cast<ZMSynchroObject *>(object) : nullptr;
    if (!rendezvous)
        return FailBlock(block, "You didn't provide a valid Rendez Vous");
    // Read before this run's own call to Rendezvous, and written again on each frame of waiting.
    WriteOutput<int>(block, 0, rendezvous->GetArrivedCount());
    if (!rendezvous->Rendezvous(target))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int WaitForAllBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The first inactive input ends the run and leaves the active ones as they are, so arrivals
    // add up over frames. With "In 0" active from frame 1 and "In 1" from frame 3, the first two
    // runs stop at i = 1 and the third passes.
    for (int i = 0; i < block->GetInputCount(); ++i)
        if (!block->IsInputActive(i))
            return ZMBR_ACTIVATENEXTFRAME;
    // Cleared together once none is missing; clearing them earlier would forget those that had
    // already arrived.
    for (int i = 0; i < block->GetInputCount(); ++i)
        block->ActivateInput(i, FALSE);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateEnterCriticalSectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Enter Critical Section",
                          {"In"},
                          {"Out"},
                          {{kInput, "CriticalSection", GUID_CRITICALSECTION}},
                          0x00040000,
                          EnterCriticalSectionBehavior},
                         oPrototype);
}

ZMERROR CreateLeaveCriticalSectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Leave Critical Section",
                          {"In"},
                          {"Out"},
                          {{kInput, "Critical Section", GUID_CRITICALSECTION}},
                          0x00040000,
                          LeaveCriticalSectionBehavior},
                         oPrototype);
}

ZMERROR CreateRendezvousPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Rendezvous",
         {"In"},
         {"Out"},
         {{kInput, "Rendezvous", GUID_SYNCHRO}, {kOutput, "Number already arrived", GUID_INT, "0"}},
         0x00040000,
         RendezvousBehavior},
        oPrototype);
}

ZMERROR CreateWaitForAllPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Wait For All", {"In 0", "In 1"}, {"Out"}, {}, 0x00000080, WaitForAllBehavior},
                         oPrototype);
}

} // namespace Logics
