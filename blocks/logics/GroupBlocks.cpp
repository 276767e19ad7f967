// The group blocks: membership changed and tested, groups cleared and
// walked, the member nearest to a point, a group filled with the objects
// of a class, and groups combined with other groups and with the holders
// of attributes. The group itself refuses what cannot be a member (no
// behavioral object, itself, a group holding it, a member already there).

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMScene.h"
#include "render/entities/ZM3dEntity.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

namespace Logics {

namespace {

// Group blocks find their group in one of two ways: as an input pin, or as the target the block is
// applied to. A behavior looks the group up, changes or reads its membership, and then activates
// an output to hand control on. None of them keeps state of its own except the iterator, which
// reads its place back from its "Index" output. The group operator is the one block with a
// variable number of pins: its callback keeps their types in the alternation that its behavior
// reads in pairs. The creators at the end tie pin order to the positions the behaviors use, so the
// two must change together.
enum GroupPins { kIn = 0, kLoopIn = 1, kOut = 0, kLoopOut = 1, kTrue = 0, kFalse = 1 };

// The highest class id the fill scans: the engine's own fixed ids lie
// below the first allocated one.
constexpr ZM_CLASSID kLastScannedClass = ZMCID_MAXCLASSID - 1;

// A null result makes the add, remove, iterator and nearest blocks return ZMBR_PARAMETERERROR,
// while CombineWithGroup takes it as nothing to combine.
ZMGroup *InputGroup(ZMBehavior *iBlock, int iPosition) {
    return ZMGroup::Cast(iBlock->GetInputParameterObject(iPosition));
}

// The result may be null, and IsInGroupBehavior tests for that before it calls a method on it.
ZMBeObject *InputObject(ZMBehavior *iBlock, int iPosition) {
    return ZMBeObject::Cast(iBlock->GetInputParameterObject(iPosition));
}

// The group comes from pin 0 and the new member is the block's target. Without a group the
// function returns before PassOn, so the error path does not pass control on.
int AddToGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMGroup *group = InputGroup(block, 0);
    if (!group)
        return ZMBR_PARAMETERERROR;
    group->AddObject(ZMBeObject::Cast(block->GetTarget()));
    PassOn(block);
    return ZMBR_OK;
}

// Differs from AddToGroupBehavior in the source of the member, which is pin 1 instead of the
// target; the pin order group, object is fixed by the creator.
int AddObjectToGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMGroup *group = InputGroup(block, 0);
    if (!group)
        return ZMBR_PARAMETERERROR;
    group->AddObject(InputObject(block, 1));
    PassOn(block);
    return ZMBR_OK;
}

int RemoveFromGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Control is passed on before the group is looked up, so the flow continues even when the
    // function returns ZMBR_PARAMETERERROR. RemoveObjectFromGroupBehavior does it the other way
    // round and returns first.
    PassOn(block);
    ZMGroup *group = InputGroup(block, 0);
    if (!group)
        return ZMBR_PARAMETERERROR;
    group->RemoveObject(ZMBeObject::Cast(block->GetTarget()));
    return ZMBR_OK;
}

int RemoveObjectFromGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMGroup *group = InputGroup(block, 0);
    if (!group)
        return ZMBR_PARAMETERERROR;
    // This passes an object, whereas RemoveMembers calls RemoveObject with a position; the
    // argument's type picks the overload.
    group->RemoveObject(InputObject(block, 1));
    PassOn(block);
    return ZMBR_OK;
}

int IsInGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The input is switched off by hand instead of through PassOn, because the output to activate
    // depends on the test.
    block->ActivateInput(kIn, FALSE);
    ZMBeObject *object = InputObject(block, 0);
    // A missing object answers "False" without asking for the group. The pins are in the order
    // object, group here, the reverse of the add and remove blocks.
    block->ActivateOutput(object && object->IsInGroup(InputGroup(block, 1)) ? kTrue : kFalse);
    return ZMBR_OK;
}

// The group to empty is the target, not a pin, and control is passed on whether or not there is
// one.
int GroupClearBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *group = ZMGroup::Cast(block->GetTarget());
    if (!group)
        return ZMBR_PARAMETERERROR;
    group->Clear();
    return ZMBR_OK;
}

// One activation yields one member: "In" restarts at position 0, and "Loop In" goes on from the
// position after the one held in the "Index" output. With three members the positions 0, 1 and 2
// leave by "Loop Out", and the next turn computes 3 and leaves by "Out". The outputs then still
// hold the last member and its index.
int GroupIteratorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMGroup *group = InputGroup(block, 0);
    if (!group) {
        block->ActivateOutput(kOut);
        return ZMBR_PARAMETERERROR;
    }
    long long index = 0;
    if (!TakeInput(block, kIn)) {
        TakeInput(block, kLoopIn);
        // The fallback of -1 makes a walk with no readable index begin at 0. The sum is done in
        // long long because an index of INT_MAX plus one would overflow an int.
        index = ReadOutput<int>(block, 1, -1) + 1LL;
    }
    // The count is read afresh on each turn, so the group may grow or shrink during a walk. A
    // removal moves later members down one position, so removing the current member inside the
    // loop makes the walk step over the one after it. The lower bound catches an "Index" that was
    // set below -1.
    if (index >= 0 && index < group->GetObjectCount()) {
        block->SetOutputParameterObject(0, group->GetObject(int(index)));
        WriteOutput<int>(block, 1, int(index));
        block->ActivateOutput(kLoopOut);
    } else {
        block->ActivateOutput(kOut);
    }
    return ZMBR_OK;
}

// A linear search over the members that are 3D entities; other members are passed over, and so is
// the referential itself, which would otherwise often win with a distance near 0.
int GetNearestInGroupBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *group = InputGroup(block, 0);
    if (!group)
        return ZMBR_PARAMETERERROR;
    YxVector point = ReadInputAs(block, 1, YxVector(0.0f, 0.0f, 0.0f));
    ZM3dEntity *referential = InputEntity(block, 2);
    // The point is given in the referential's space and is moved out of it here, so that it can be
    // compared with positions that are read with a null reference.
    if (referential)
        referential->Transform(&point, &point, nullptr);
    block->SetOutputParameterObject(0, nullptr);
    float best = FLT_MAX;
    ZM3dEntity *nearest = nullptr;
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        ZM3dEntity *entity = ZM3dEntity::Cast(group->GetObject(i));
        if (!entity || entity == referential)
            continue;
        YxVector position;
        entity->GetPosition(&position, nullptr);
        const float dx = position.x - point.x, dy = position.y - point.y, dz = position.z - point.z;
        // Squared distances order the members the same way as true ones, so the square root is
        // taken once, after the loop. An offset of (3, 4, 0) gives 25 here and 5 at the output.
        const float distance = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the earlier member when two are equally near.
        if (distance < best) {
            best = distance;
            nearest = entity;
        }
    }
    block->SetOutputParameterObject(0, nearest);
    // When no member qualifies, best is still FLT_MAX and the output becomes its square root,
    // about 1.8e19, together with a null object.
    WriteOutput<float>(block, 1, std::sqrt(best));
    return ZMBR_OK;
}

// The class ids whose objects the fill takes, in increasing order.
std::vector<ZM_CLASSID> FilledClasses(ZM_CLASSID iClass, BOOL iDerived) {
    // Without derived classes the id is returned as it is, even if it lies above the range that
    // the scan covers.
    if (!iDerived)
        return {iClass};
    std::vector<ZM_CLASSID> classes;
    for (ZM_CLASSID id = 0; id <= kLastScannedClass; ++id)
        if (ZMClassIsChildOf(id, iClass))
            classes.push_back(id);
    return classes;
}

// Adds to what the target group already holds; it does not clear the group first, so a fresh
// selection needs "Group Clear" before it. Private objects are left out.
int FillGroupByClassBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *group = ZMGroup::Cast(block->GetTarget());
    if (!group)
        return ZMBR_PARAMETERERROR;
    const ZM_CLASSID filled = ReadInputAs<ZM_CLASSID>(block, 0, 0);
    const BOOL derived = ReadInputAs<BOOL>(block, 1, FALSE);
    const BOOL onlyInScene = ReadInputAs<BOOL>(block, 2, TRUE);
    ZMContext *context = iContext.Context;
    for (ZM_CLASSID id : FilledClasses(filled, derived)) {
        const XArray<ZM_ID> *objects = context->GetObjectsListByClassID(id);
        // The list may be null for a class id, which the loop condition treats as empty.
        for (int i = 0; objects && i < objects->Size(); ++i) {
            ZMObject *object = context->GetObject((*objects)[i]);
            if (!object || object->IsPrivate())
                continue;
            // With the scene restriction on and no current scene, every object is skipped and the
            // group stays as it was.
            if (onlyInScene && !(iContext.CurrentScene && iContext.CurrentScene->IsObjectHere(object)))
                continue;
            group->AddObject(ZMBeObject::Cast(object));
        }
    }
    return ZMBR_OK;
}

enum SetOperator { kUnion = 1, kIntersection = 2, kSubtraction = 3 };

// Removes, by position, every member the test picks; a removal brings the
// next member to the same position, which is examined again.
void RemoveMembers(ZMGroup *ioGroup, const std::function<bool(ZMBeObject *)> &iRemoved) {
    // The position advances only when a member is kept. For members A, B, C with A and B picked,
    // position 0 removes A, then B, then keeps C, and the walk ends at position 1. Advancing after
    // a removal would leave B in the group.
    for (int i = 0; i < ioGroup->GetObjectCount();)
        if (iRemoved(ioGroup->GetObject(i)))
            ioGroup->RemoveObject(i);
        else
            ++i;
}

// A pin naming no group leaves the result as it is, whatever the operator.
void CombineWithGroup(ZMGroup *ioResult, int iOperator, ZMGroup *iSet) {
    if (!iSet)
        return;
    // An operator other than the three falls through and changes nothing. A union of the group
    // with itself also ends, since members already there are refused and the count does not grow.
    // A null member is dropped by an intersection but kept by a subtraction.
    if (iOperator == kUnion)
        for (int i = 0; i < iSet->GetObjectCount(); ++i)
            ioResult->AddObject(iSet->GetObject(i));
    else if (iOperator == kIntersection)
        RemoveMembers(ioResult,
                      [iSet](ZMBeObject *iMember) { return !iMember || !iMember->IsInGroup(iSet); });
    else if (iOperator == kSubtraction)
        RemoveMembers(ioResult, [iSet](ZMBeObject *iMember) { return iMember && iMember->IsInGroup(iSet); });
}

void CombineWithAttribute(const ZMBehaviorContext &iContext, ZMGroup *ioResult, int iOperator,
                          int iAttribute) {
    if (iOperator == kUnion) {
        const XObjectPointerArray &holders =
            iContext.Context->GetAttributeManager()->GetAttributeListPtr(iAttribute);
        // The holders are copied first because the list is the attribute manager's own, held by
        // reference; the walk then does not depend on that list staying unchanged while objects
        // are added.
        const std::vector<ZMObject *> copied(holders.Begin(), holders.End());
        for (ZMObject *holder : copied)
            ioResult->AddObject(ZMBeObject::Cast(holder));
    } else if (iOperator == kIntersection) {
        RemoveMembers(ioResult, [iAttribute](ZMBeObject *iMember) {
            return !iMember || !iMember->HasAttribute(iAttribute);
        });
    } else if (iOperator == kSubtraction) {
        RemoveMembers(ioResult, [iAttribute](ZMBeObject *iMember) {
            return iMember && iMember->HasAttribute(iAttribute);
        });
    }
}

// The target is both the starting set and the result, so its present members take part. Pins are
// read as pairs of operator and set and applied from left to right: "Union G, Subtraction A" gives
// the target joined with G, less the holders of A. Swapping the pairs can give another result.
int GroupOperatorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *result = ZMGroup::Cast(block->GetTarget());
    if (!result)
        return ZMBR_PARAMETERERROR;
    // A last operator without its set is ignored: with three pins the pair at 0 is applied, and
    // position 2 fails the test because 3 is not below 3.
    for (int position = 0; position + 1 < block->GetInputParameterCount(); position += 2) {
        const int op = ReadInputAs(block, position, 0);
        const ZMGUID setType = block->GetInputParameter(position + 1)->GetGUID();
        if (setType == GUID_GROUP)
            CombineWithGroup(result, op, InputGroup(block, position + 1));
        else if (setType == GUID_ATTRIBUTE)
            CombineWithAttribute(iContext, result, op, ReadInputAs(block, position + 1, -1));
    }
    return ZMBR_OK;
}

// Restores the alternation after an edit: even positions become operators, and odd ones become
// attributes unless they already are a group or an attribute. GroupOperatorBehavior depends on
// this, since it reads even pins as operators without checking their type.
int GroupOperatorCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    for (int position = 0; position < block->GetInputParameterCount(); ++position) {
        ZMParameterIn *pin = block->GetInputParameter(position);
        const ZMGUID type = pin->GetGUID();
        if (position % 2 == 0 && type != GUID_SETOPERATOR)
            pin->SetGUID(GUID_SETOPERATOR);
        else if (position % 2 == 1 && type != GUID_GROUP && type != GUID_ATTRIBUTE)
            pin->SetGUID(GUID_ATTRIBUTE);
    }
    return ZMBR_OK;
}

// These vectors are filled during static initialization, so the creators may be called only after
// it has finished.
const std::vector<const char *> kInOnly = {"In"};
const std::vector<const char *> kOutOnly = {"Out"};
// Given to the blocks whose behavior calls GetTarget; "Group Operator" has the same bit inside its
// own flag word.
constexpr ZMDWORD kHasTarget = 0x00040000;
const ParameterDescription kGroupPin = {kInput, "Group", GUID_GROUP};
const ParameterDescription kObjectPin = {kInput, "Object", GUID_BEOBJECT};

// Covers the blocks with a single input and output. Blocks with more of either, or with a
// callback, call MakePrototype directly.
ZMERROR MakeGroupBlock(const char *iName, std::vector<ParameterDescription> iParameters, ZMDWORD iFlags,
                       ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype,
                       ZMDWORD iPrototypeFlags = 1) {
    PrototypeDescription prototype = {iName, kInOnly, kOutOnly, std::move(iParameters), iFlags, iFunction};
    prototype.prototypeFlags = iPrototypeFlags;
    return MakePrototype(prototype, oPrototype);
}

} // namespace

ZMERROR CreateRemoveObjectFromGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Remove Object From Group", {kGroupPin, kObjectPin}, 0,
                          RemoveObjectFromGroupBehavior, oPrototype, 4);
}

ZMERROR CreateRemoveFromGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Remove From Group", {kGroupPin}, kHasTarget, RemoveFromGroupBehavior, oPrototype);
}

ZMERROR CreateIsInGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Is In Group", kInOnly, {"True", "False"}, {kObjectPin, kGroupPin}, 0, IsInGroupBehavior},
        oPrototype);
}

// Inputs and outputs are numbered separately: "Element" is output 0 and "Index" output 1, although
// they stand second and third in the list.
ZMERROR CreateGroupIteratorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Group Iterator",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {kGroupPin, {kOutput, "Element", GUID_BEOBJECT}, {kOutput, "Index", GUID_INT, "0"}},
                          0,
                          GroupIteratorBehavior},
                         oPrototype);
}

ZMERROR CreateGetNearestInGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Get Nearest In Group",
                          {kGroupPin,
                           {kInput, "Position", GUID_VECTOR, "0,0,0"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kOutput, "Nearest Object", GUID_3DENTITY},
                           {kOutput, "Distance", GUID_FLOAT, "0"}},
                          0, GetNearestInGroupBehavior, oPrototype);
}

ZMERROR CreateGroupClearPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Group Clear", {}, kHasTarget, GroupClearBehavior, oPrototype);
}

// Starts with one pair of pins; GroupOperatorCallback types those added later.
ZMERROR CreateGroupOperatorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Group Operator",
                          kInOnly,
                          kOutOnly,
                          {{kInput, "Operator", GUID_SETOPERATOR, "Union"}, {kInput, "Set", GUID_ATTRIBUTE}},
                          0x04040200,
                          GroupOperatorBehavior,
                          GroupOperatorCallback},
                         oPrototype);
}

ZMERROR CreateFillGroupByClassPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Fill Group By Class",
                          {{kInput, "Class", GUID_CLASSID, "Behavioral Object"},
                           {kInput, "Derived Classes", GUID_BOOL, "FALSE"},
                           {kInput, "Only In Current Scene", GUID_BOOL, "TRUE"}},
                          kHasTarget, FillGroupByClassBehavior, oPrototype);
}

ZMERROR CreateAddToGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Add To Group", {kGroupPin}, kHasTarget, AddToGroupBehavior, oPrototype);
}

ZMERROR CreateAddObjectToGroupPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeGroupBlock("Add Object To Group", {kGroupPin, kObjectPin}, 0, AddObjectToGroupBehavior,
                          oPrototype, 4);
}

} // namespace Logics
