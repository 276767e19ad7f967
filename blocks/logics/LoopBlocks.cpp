// The loop blocks that step through values or objects: "In" starts the
// loop, each "Loop In" takes the next step through "Loop Out", and "Out"
// closes it. Their state lives in their output parameters, so that "In"
// restarts a loop at any time.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMObjectArrays.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

namespace Logics {

namespace {

enum LoopPins { kOut = 0, kLoopOut = 1, kIn = 0, kLoopIn = 1 };

const std::vector<const char *> kLoopInputs = {"In", "Loop In"};
const std::vector<const char *> kLoopOutputs = {"Out", "Loop Out"};

// Whether the loop starts ("In") rather than goes on ("Loop In"); both go off.
bool Starting(ZMBehavior *iBlock) {
    if (TakeInput(iBlock, kIn))
        return true;
    TakeInput(iBlock, kLoopIn);
    return false;
}

int CollectionIteratorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool starting = Starting(block);
    const XObjectArray *collection = ReadInput<XObjectArray *>(block, 0, nullptr);
    if (!collection) {
        block->ActivateOutput(kOut);
        return ZMBR_PARAMETERERROR;
    }
    const int index = starting ? 0 : ReadOutput<int>(block, 1, -1) + 1;
    if (index < 0 || index >= collection->Size()) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    block->SetOutputParameterObject(0, collection->GetObject(iContext.Context, index));
    WriteOutput<int>(block, 1, index);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

int WhileBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Starting(block);
    block->ActivateOutput(ReadInput<BOOL>(block, 0, TRUE) ? kLoopOut : kOut);
    return ZMBR_OK;
}

struct CounterInputs {
    int count;
    int start;
    int step;
};

CounterInputs ReadCounter(ZMBehavior *iBlock) {
    return {ReadInput<int>(iBlock, 0, 10), ReadInput<int>(iBlock, 1, 1), ReadInput<int>(iBlock, 2, 1)};
}

// "Value" changes in place and is then pushed to whatever reads it.
int CounterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool starting = Starting(block);
    CounterInputs in = ReadCounter(block);
    if (in.step == 0)
        in.step = 1;
    int *value = static_cast<int *>(block->GetOutputParameterWriteDataPtr(0));
    if (!value)
        return ZMBR_PARAMETERERROR;
    if (starting)
        *value = in.start - in.step;
    *value += in.step;
    block->GetOutputParameter(0)->DataChanged();
    block->ActivateOutput((*value - in.start) / in.step < in.count ? kLoopOut : kOut);
    return ZMBR_OK;
}

// Counters saved before the current version: a step of 0 stays 0, and the
// value that would close the loop is never written.
int CounterFirstBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool starting = Starting(block);
    const CounterInputs in = ReadCounter(block);
    const int value = starting ? in.start : ReadOutput<int>(block, 0, in.start) + in.step;
    const bool ended =
        in.step <= 0 ? in.start - value >= -in.step * in.count : value > in.start + in.count - 1;
    if (ended) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    WriteOutput<int>(block, 0, value);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

constexpr ZMDWORD kCounterVersion = 0x00020000;

int CounterCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(block->GetVersion() == kCounterVersion ? CounterBehavior : CounterFirstBehavior);
    return ZMBR_OK;
}

// A character's hierarchy starts at its root body part.
ZM3dEntity *HierarchyRoot(ZMBehavior *iBlock) {
    ZM3dEntity *root = TargetEntity(iBlock);
    if (ZMCharacter *character = ZMCharacter::Cast(root))
        return character->GetRootBodyPart();
    return root;
}

int ChildPosition(const ZM3dEntity *iParent, const ZM3dEntity *iChild) {
    for (int i = 0; i < iParent->GetChildrenCount(); ++i)
        if (iParent->GetChild(i) == iChild)
            return i;
    return -1;
}

struct WalkStep {
    ZM3dEntity *current;
    int depth;
    // The root's subtree is done.
    bool done;
};

// The next sibling of the entity or of its nearest ancestor that has one,
// without climbing above the root's children.
WalkStep NextSibling(ZM3dEntity *iCurrent, int iDepth) {
    for (;;) {
        ZM3dEntity *parent = iCurrent->GetParent();
        if (!parent)
            return {nullptr, iDepth, false};
        const int position = ChildPosition(parent, iCurrent);
        if (position + 1 < parent->GetChildrenCount())
            return {parent->GetChild(position + 1), iDepth, false};
        if (iDepth <= 1)
            return {nullptr, iDepth, true};
        --iDepth;
        iCurrent = parent;
    }
}

// Depth first, parents before their children, children in index order;
// a "Max Depth" of n visits the levels 0 to n − 1 (0: every level).
int HierarchyParserBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool starting = Starting(block);
    ZM3dEntity *root = HierarchyRoot(block);
    WalkStep step = {root, 0, false};
    if (!root) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    if (!starting) {
        step.current = ZM3dEntity::Cast(block->GetOutputParameterObject(0));
        step.depth = ReadOutput<int>(block, 1, 0);
        const int maxDepth = ReadInput<int>(block, 0, 0);
        if (!step.current)
            step.done = true;
        else if ((maxDepth != 0 && step.depth >= maxDepth - 1) || step.current->GetChildrenCount() == 0)
            step = step.current == root ? WalkStep{nullptr, 0, true} : NextSibling(step.current, step.depth);
        else
            step = {step.current->GetChild(0), step.depth + 1, false};
    }
    if (step.done || !step.current) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    block->SetOutputParameterObject(0, step.current);
    WriteOutput<int>(block, 1, step.depth);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateCollectionIteratorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Collection Iterator",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Collection", GUID_OBJECTARRAY},
                           {kOutput, "Element", GUID_OBJECT},
                           {kOutput, "Index", GUID_INT, "0"}},
                          0,
                          CollectionIteratorBehavior},
                         oPrototype);
}

ZMERROR CreateHierarchyParserPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Hierarchy Parser",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Max Depth", GUID_INT, "0"},
                           {kOutput, "Current", GUID_3DENTITY},
                           {kOutput, "Depth", GUID_INT, "0"}},
                          0x00040000,
                          HierarchyParserBehavior},
                         oPrototype);
}

ZMERROR CreateWhilePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"While", kLoopInputs, kLoopOutputs, {{kInput, "Condition", GUID_BOOL, "TRUE"}}, 0, WhileBehavior},
        oPrototype);
}

ZMERROR CreateCounterPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Counter",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Count", GUID_INT, "10"},
                           {kInput, "Start Index", GUID_INT, "1"},
                           {kInput, "Step", GUID_INT, "1"},
                           {kOutput, "Value", GUID_INT, "0"}},
                          0,
                          CounterBehavior,
                          CounterCallback},
                         oPrototype);
}

} // namespace Logics
