// The contact blocks: "Physics Is Contact" reads a record's contact list;
// "Physics Collision Event" walks the collisions of the frame through its
// filters, one match per activation, with "Next Collision" going on.

#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMTimeManager.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

namespace Physics {

namespace {

constexpr ZMGUID kIsContactGuid(0x469200FE, 0x63BC7EF0);
constexpr ZMGUID kCollisionEventGuid(0x655645E2, 0x003F6620);

// Values of the "Collision Filter" settings.
constexpr int kSingleObject = 1;
constexpr int kGroupOfObjects = 2;
constexpr int kEveryObjects = 3;

// Settings of "Physics Collision Event" after its state (local 0).
constexpr int kFilterSettings = 1;
// Settings are read by local position: 0 is the state, 1 and 2 are the two filters, 3 is this one.
constexpr int kInsideGroupSetting = 3;
// These two are output positions and have to match the order of the outputs in
// CreateCollisionEventPrototype.
constexpr int kNoCollision = 0;
constexpr int kCollision = 1;

// A missing manager, target or physics object is not an error: the block answers "False". The
// input is switched off first, so each activation gives one answer.
int IsContactFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    ZM3dEntity *target = TargetEntity(block);
    PhysicsObject *record = manager && target ? manager->GetPhysicsObject(target) : nullptr;
    BOOL touching = FALSE;
    if (record && record->m_BodiesInContact.Size() > 0) {
        // With no second object given, touching anything at all is enough.
        if (ZM3dEntity *other = ReadEntity(block, 0)) {
            PhysicsObject *second = manager->GetPhysicsObject(other, TRUE);
            touching = second && record->m_BodiesInContact.IsHere(second->m_Body);
        } else {
            touching = TRUE;
        }
    }
    block->ActivateOutput(touching ? 0 : 1);
    return ZMBR_OK;
}

} // namespace

// Where "Physics Collision Event" stands in the frame's collisions and which
// of its two object inputs (and filter settings) it reads first.
struct PhysicsCollisionEventState {
    // The position to look at next. It counts through the entity's own index list in ScanSingle
    // and through the whole frame's records in the other scans, so it has no meaning across a
    // change of filters.
    int m_Scan = 0;
    // An input position, an output position and, after adding kFilterSettings, a setting position
    // all at once. ShapeInputs sets it together with the two fields below.
    int m_Primary = 1;
    int m_Secondary = 0;
    // Not zero when the second input is scanned first; CollisionEventEmit then turns the vectors'
    // signs to match.
    int m_Swap = 1;
};

namespace {

// Kept by block: the "Pointer" local only mirrors the address, and what a
// copy, a file or a script left there is never followed or freed.
BlockRecords<PhysicsCollisionEventState> g_CollisionEvents;

// Null when the callback made no state for this block; callers test for it.
PhysicsCollisionEventState *StateOf(ZMBehavior *iBlock) {
    return g_CollisionEvents.Of(iBlock);
}

YxVector FloatVector(const float (&iValues)[3], float iSign) {
    return YxVector(iValues[0] * iSign, iValues[1] * iSign, iValues[2] * iSign);
}

// What one scan reads: the filters, the bodies and groups they name.
struct CollisionScan {
    // Built anew for each activation. The scans get it as const but still move m_Scan on, since
    // the state is reached through a pointer and outlives the scan.
    ZMBehavior *block;
    PhysicsManager *manager;
    PhysicsCollisionEventState *state;
    float minimum;
    int primaryFilter, secondaryFilter;
    BOOL insideGroup;
    // Scan fills this field or the group below according to the secondary filter; the other one
    // keeps its empty value.
    kit::Id secondaryBody = kit::kNoId;
    ZMGroup *secondaryGroup = nullptr;
};

// Hands one collision out when its frontal shock reaches the minimum.
int CollisionEventEmit(const CollisionScan &iScan, BOOL iFlip, kit::Id iFirst, kit::Id iSecond,
                       const PhysicsCollisionRecord &iRecord) {
    float speedSign = 1;
    // The shock is the part of the speed along the normal, taken as positive. Speed (0, -3, 4)
    // with normal (0, 1, 0) gives -3, so the shock is 3 and speedSign is -1.
    float shock = iRecord.m_Speed[0] * iRecord.m_Normal[0] + iRecord.m_Speed[1] * iRecord.m_Normal[1] +
                  iRecord.m_Speed[2] * iRecord.m_Normal[2];
    if (shock < 0) {
        shock = -shock;
        speedSign = -1;
    }
    // A shock equal to the minimum passes. Returning 0 lets the scan go on to the next record,
    // with the outputs unchanged.
    if (shock < iScan.minimum)
        return 0;
    ZMBehavior *block = iScan.block;
    // Output positions follow the input positions, so the entity that matched "Object 2" comes out
    // as "Object 2" even when it was scanned first.
    block->SetOutputParameterObject(iScan.state->m_Primary, iScan.manager->GetBodyEntity(iFirst));
    block->SetOutputParameterObject(iScan.state->m_Secondary, iScan.manager->GetBodyEntity(iSecond));
    // Either a flip or a swap alone reverses the direction; both together cancel out. With flip
    // true and m_Swap 1 the sign stays 1.
    const float sign = (iFlip != FALSE) != (iScan.state->m_Swap != 0) ? -1.0f : 1.0f;
    WritePin(block, 2, GUID_VECTOR, FloatVector(iRecord.m_Normal, sign));
    // With speedSign included, the output speed and the output normal always have a dot product
    // equal to the positive shock.
    WritePin(block, 3, GUID_VECTOR, FloatVector(iRecord.m_Speed, sign * speedSign));
    WritePin(block, 4, GUID_VECTOR,
             YxVector(float(iRecord.m_Point[0]), float(iRecord.m_Point[1]), float(iRecord.m_Point[2])));
    WritePin(block, 5, GUID_FLOAT, shock);
    block->ActivateOutput(kCollision);
    return 1;
}

ZMGroup *ReadGroup(ZMBehavior *iBlock, int iPosition) {
    ZMObject *group = iBlock->GetInputParameterObject(iPosition);
    // The class is checked before the cast, so an object of another kind is treated as no group.
    return ZMIsChildClassOf(group, ZMCID_GROUP) ? static_cast<ZMGroup *>(group) : nullptr;
}

bool InGroup(PhysicsManager *iManager, kit::Id iBody, ZMGroup *iGroup) {
    // A body without an entity belongs to no group, and a null group has no members.
    ZM3dEntity *entity = iManager->GetBodyEntity(iBody);
    return iGroup && entity && entity->IsInGroup(iGroup);
}

const std::vector<PhysicsCollisionRecord> &Records(PhysicsManager *iManager) {
    // An empty list that lives as long as the program, so a reference can be returned even when
    // there is no listener.
    static const std::vector<PhysicsCollisionRecord> none;
    PhysicsCollisionListener *listener = iManager->GetCollisionListener();
    return listener ? listener->m_Records : none;
}

// Primary filter "Single Object": the collisions listed in its record.
int ScanSingle(const CollisionScan &iScan) {
    ZM3dEntity *entity = ReadEntity(iScan.block, iScan.state->m_Primary);
    PhysicsObject *record = entity ? iScan.manager->GetPhysicsObject(entity, TRUE) : nullptr;
    ZMTimeManager *time = iScan.block->GetContext()->GetTimeManager();
    // The entity's indexes point into the records of the frame in its stamp. With an older stamp
    // they would pick unrelated collisions of the current frame, so the scan ends at once.
    if (!record || !time || record->m_CollisionStamp != time->m_FrameNumber)
        return 0;
    const std::vector<PhysicsCollisionRecord> &records = Records(iScan.manager);
    const kit::Id primary = record->m_Body;
    while (iScan.state->m_Scan < record->m_CollisionIndexes.Size()) {
        // The position moves on before the record is tested. After a match, "Next Collision"
        // therefore starts with the following one instead of finding the same again.
        const int index = record->m_CollisionIndexes[iScan.state->m_Scan++];
        // An index outside the current records is skipped, not treated as the end of the list.
        if (index < 0 || size_t(index) >= records.size())
            continue;
        const PhysicsCollisionRecord &r = records[size_t(index)];
        // The primary body can be on either side of the record, so the other side is what the
        // secondary filter tests.
        const kit::Id other = r.m_BodyA == primary ? r.m_BodyB : r.m_BodyA;
        const bool match =
            iScan.secondaryFilter == kEveryObjects ||
            (iScan.secondaryFilter == kSingleObject && other == iScan.secondaryBody) ||
            (iScan.secondaryFilter == kGroupOfObjects && InGroup(iScan.manager, other, iScan.secondaryGroup));
        // Flipped when the primary body is side B, because the record's normal and speed are given
        // for the order A, B.
        if (match && CollisionEventEmit(iScan, primary == r.m_BodyB, primary, other, r))
            return 1;
    }
    return 0;
}

// Primary filter "A Group of Objects": every collision of the frame with a
// member on the side the secondary filter asks for.
int ScanGroup(const CollisionScan &iScan) {
    // A null group is allowed: no body is in it, so the loop runs through the records and finds
    // nothing.
    ZMGroup *group = ReadGroup(iScan.block, iScan.state->m_Primary);
    const std::vector<PhysicsCollisionRecord> &records = Records(iScan.manager);
    while (size_t(iScan.state->m_Scan) < records.size()) {
        // As in ScanSingle, the position is advanced first so that a later activation goes on
        // after this record.
        const PhysicsCollisionRecord &r = records[size_t(iScan.state->m_Scan++)];
        const bool aIn = InGroup(iScan.manager, r.m_BodyA, group);
        const bool bIn = InGroup(iScan.manager, r.m_BodyB, group);
        int emitted = 0;
        if (iScan.secondaryFilter == kEveryObjects) {
            // With both bodies in the group, the collision counts only when "Inside Group
            // Collision" is on, and A is then handed out first. With the setting off, neither
            // branch takes it.
            if (aIn && !(bIn && !iScan.insideGroup))
                emitted = CollisionEventEmit(iScan, FALSE, r.m_BodyA, r.m_BodyB, r);
            else if (!aIn && bIn)
                emitted = CollisionEventEmit(iScan, TRUE, r.m_BodyB, r.m_BodyA, r);
        } else if (iScan.secondaryFilter == kGroupOfObjects) {
            // Both orders are tried, since either body may be the member of the primary group.
            // When both orders fit, A stays first and nothing is flipped.
            if (aIn && InGroup(iScan.manager, r.m_BodyB, iScan.secondaryGroup))
                emitted = CollisionEventEmit(iScan, FALSE, r.m_BodyA, r.m_BodyB, r);
            else if (bIn && InGroup(iScan.manager, r.m_BodyA, iScan.secondaryGroup))
                emitted = CollisionEventEmit(iScan, TRUE, r.m_BodyB, r.m_BodyA, r);
        }
        // One match ends the activation; a record whose shock was too small gives 0 and the loop
        // goes on.
        if (emitted)
            return 1;
    }
    return 0;
}

// Primary filter "Every Objects": every collision of the frame as it is.
int ScanEvery(const CollisionScan &iScan) {
    // The secondary filter is not consulted: ShapeInputs puts "Every Objects" first only when both
    // filters have that value.
    const std::vector<PhysicsCollisionRecord> &records = Records(iScan.manager);
    while (size_t(iScan.state->m_Scan) < records.size()) {
        const PhysicsCollisionRecord &r = records[size_t(iScan.state->m_Scan++)];
        if (CollisionEventEmit(iScan, FALSE, r.m_BodyA, r.m_BodyB, r))
            return 1;
    }
    return 0;
}

// Resolves the secondary side once, before the loop over the records, then picks the scan by the
// primary filter. Returns 1 when a collision was handed out.
int Scan(CollisionScan &ioScan) {
    ZMBehavior *block = ioScan.block;
    const int secondary = ioScan.state->m_Secondary;
    if (ioScan.secondaryFilter == kSingleObject) {
        ZM3dEntity *entity = ReadEntity(block, secondary);
        PhysicsObject *record = entity ? ioScan.manager->GetPhysicsObject(entity, TRUE) : nullptr;
        // Without a physics object the single entity can match no collision, so the scan is
        // skipped.
        if (!record)
            return 0;
        ioScan.secondaryBody = record->m_Body;
    } else if (ioScan.secondaryFilter == kGroupOfObjects) {
        ioScan.secondaryGroup = ReadGroup(block, secondary);
    }
    switch (ioScan.primaryFilter) {
    case kSingleObject:
        return ScanSingle(ioScan);
    case kGroupOfObjects:
        return ScanGroup(ioScan);
    case kEveryObjects:
        return ScanEvery(ioScan);
    // An unknown filter value finds nothing and so leads to "No Collision".
    default:
        return 0;
    }
}

int CollisionEventFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PhysicsCollisionEventState *state = StateOf(block);
    // "In" starts again from the first collision, while "Next Collision" keeps the position. When
    // both are active the scan starts over and still hands out one match.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        if (state)
            state->m_Scan = 0;
    }
    if (block->IsInputActive(1))
        block->ActivateInput(1, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    // Without a state or a manager the block still activates an output, so the graph behind it is
    // not left waiting.
    if (!state || !manager) {
        block->ActivateOutput(kNoCollision);
        return ZMBR_OK;
    }
    // The filters are read through m_Primary and m_Secondary: with m_Primary 1 the primary filter
    // is setting 2, "and". The minimum shock falls back to 1, the same as the prototype's default.
    CollisionScan scan{block,
                       manager,
                       state,
                       ReadPin(block, 2, GUID_FLOAT, 1.0f),
                       ReadSetting(block, kFilterSettings + state->m_Primary, GUID_INT, kSingleObject),
                       ReadSetting(block, kFilterSettings + state->m_Secondary, GUID_INT, kSingleObject),
                       ReadSetting<BOOL>(block, kInsideGroupSetting, GUID_BOOL, TRUE)};
    // CollisionEventEmit has already activated "Collision" on a match, so only the miss is left to
    // report.
    if (!Scan(scan))
        block->ActivateOutput(kNoCollision);
    return ZMBR_OK;
}

// Input i follows filter setting i + 1: an entity, a group, or nothing.
void ShapeInputs(ZMBehavior *iBlock) {
    const char *const entityNames[2] = {"Object 1", "Object 2"};
    const char *const groupNames[2] = {"Group 1", "Group 2"};
    int filters[2];
    for (int i = 0; i < 2; ++i) {
        filters[i] = ReadSetting(iBlock, kFilterSettings + i, GUID_INT, kSingleObject);
        ZMParameterIn *input = iBlock->GetInputParameter(i);
        // A missing input is passed over, but its filter has been read and still counts for the
        // scan order below.
        if (!input)
            continue;
        if (filters[i] == kSingleObject || filters[i] == kGroupOfObjects) {
            const bool single = filters[i] == kSingleObject;
            // Type, name and enabling change together, so a input switched back from "Every
            // Objects" becomes usable again.
            input->SetGUID(single ? GUID_3DENTITY : GUID_GROUP);
            input->SetName(single ? entityNames[i] : groupNames[i]);
            iBlock->EnableInputParameter(i, TRUE);
        } else if (filters[i] == kEveryObjects) {
            // There is nothing to name with this filter, so the input is disabled.
            iBlock->EnableInputParameter(i, FALSE);
        }
    }
    // The inputs above are shaped even without a state; only the scan order needs one.
    PhysicsCollisionEventState *state = StateOf(iBlock);
    if (!state)
        return;
    // The wider filter is scanned first.
    const bool swap = (filters[0] == kEveryObjects && filters[1] != kEveryObjects) ||
                      (filters[0] == kGroupOfObjects && filters[1] == kSingleObject);
    // "Group" then "Single" swaps: the primary is input 1, the single object, and ScanSingle runs
    // with the group as secondary. This is why ScanGroup needs no case for a single secondary
    // object.
    state->m_Primary = swap ? 1 : 0;
    state->m_Secondary = swap ? 0 : 1;
    state->m_Swap = swap ? 1 : 0;
}

int CollisionEventCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int message = iContext.CallbackMessage;
    // The state is freed with its block, through the table and not through the address in the
    // local.
    if (message == ZMBEHAVIOR_CALLBACK_DELETE)
        g_CollisionEvents.Free(block, 0);
    // A state is made only when local 0 really has the pointer type, as the table writes its
    // address there.
    if ((message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_LOAD) &&
        IsOfType(block->GetContext(), block->GetLocalParameter(0), GUID_POINTER))
        g_CollisionEvents.New(block, 0);
    // On loading, this must come after the state is made, or the scan order would not be stored.
    // Editing the settings comes here too, so inputs and order follow the filters.
    if (message == ZMBEHAVIOR_CALLBACK_ATTACH || message == ZMBEHAVIOR_CALLBACK_LOAD ||
        message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        ShapeInputs(block);
    return ZMBR_OK;
}

ZMERROR CreateIsContactPrototype(ZMBehaviorPrototype **oPrototype) {
    // "True" has to stay output 0 and "False" output 1, the positions IsContactFunction activates.
    return MakePhysicsPrototype({"Physics Is Contact",
                                 {"In"},
                                 {"True", "False"},
                                 {{kInput, "Object 2", GUID_3DENTITY}},
                                 kTargetable,
                                 IsContactFunction},
                                oPrototype);
}

ZMERROR CreateCollisionEventPrototype(ZMBehaviorPrototype **oPrototype) {
    // The code reads pins by position, so the order of this list matters: inputs 0 to 2, outputs 0
    // to 5, then the pointer as local 0 with the settings at 1 to 3. An entry put in between
    // shifts those after it.
    return MakePhysicsPrototype(
        {"Physics Collision Event",
         {"In", "Next Collision"},
         {"No Collision", "Collision"},
         {{kInput, "Object1", GUID_3DENTITY},
          {kInput, "Object2", GUID_3DENTITY},
          {kInput, "Min Frontal Shock Value", GUID_FLOAT, "1"},
          {kOutput, "Object1", GUID_3DENTITY},
          {kOutput, "Object2", GUID_3DENTITY},
          {kOutput, "Normal", GUID_VECTOR},
          {kOutput, "Speed", GUID_VECTOR},
          {kOutput, "Contact Point", GUID_VECTOR},
          {kOutput, "Frontal Shock Value", GUID_FLOAT},
          {kLocal, nullptr, GUID_POINTER},
          {kSetting, "Collision Between", PHYSICS_COLLISIONFILTER_GUID, "Single Object"},
          {kSetting, "and", PHYSICS_COLLISIONFILTER_GUID, "Single Object"},
          {kSetting, "Inside Group Collision", GUID_BOOL, "TRUE"}},
         kPhysicalizeFlags,
         CollisionEventFunction,
         CollisionEventCallback},
        oPrototype);
}

} // namespace

ZMObjectDeclaration *PhysicsIsContactDeclaration() {
    // Declared for 3D entities because the block's target is itself the first object of the test.
    return DeclarePhysicsBlock("Physics Is Contact", kIsContactGuid,
                               "TRUE if Object 1 is in contact with Object 2", "Physics/Control",
                               ZMCID_3DENTITY, CreateIsContactPrototype);
}

ZMObjectDeclaration *PhysicsCollisionEventDeclaration() {
    // Declared for the wider behavioral object class: both colliding sides come from the inputs,
    // so the owner need not be a 3D entity.
    return DeclarePhysicsBlock("Physics Collision Event", kCollisionEventGuid,
                               "Reacts on a collision between one object and some other...",
                               "Physics/Control", ZMCID_BEOBJECT, CreateCollisionEventPrototype);
}

} // namespace Physics
