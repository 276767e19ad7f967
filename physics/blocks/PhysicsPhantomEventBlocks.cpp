// The blocks that watch a phantom: "Is Inside Phantom" asks whether an
// object is inside now; "Phantom Event" tells, one per activation, the
// objects that entered and left since the previous frame, keeping the
// phantom's record's contact list as the previous frame's content.

#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

namespace Physics {

namespace {

constexpr ZMGUID kIsInsidePhantomGuid(0x70B950B6, 0x5025770E);
constexpr ZMGUID kPhantomEventGuid(0x45D81EAC, 0x00330159);

// These values double as output indexes: they follow the order of the outputs in the prototype,
// "No Event", "Entering Object", "Leaving Object", so the two must be reordered together.
constexpr int kNoEvent = 0;
constexpr int kEntering = 1;
constexpr int kLeaving = 2;

// Each "Phantom Event" block's next slot of the object set to look at.
BlockRecords<int> g_PhantomEventIndexes;

// The phantom the record's body was made, null when it is none.
const kit::Phantom *PhantomOf(PhysicsManager *iManager, const PhysicsObject *iRecord) {
    // Tested before iManager is touched. TargetRecord gives null when there is no manager, so
    // callers may pass a null manager along with that null record.
    if (!iRecord)
        return nullptr;
    kit::World *world = iManager->GetWorld();
    kit::Id phantom = kit::kNoId;
    world->GetPhantom(iRecord->m_Body, phantom);
    return world->FindPhantom(phantom);
}

// Null when there is no manager, no target or no record for the target; callers handle the three
// cases as one.
PhysicsObject *TargetRecord(ZMBehavior *iBlock, PhysicsManager *iManager) {
    ZM3dEntity *target = TargetEntity(iBlock);
    return iManager && target ? iManager->GetPhysicsObject(target, TRUE) : nullptr;
}

// Every failure ends on "False" rather than in an error: no manager, a target that is no phantom,
// or an "Object" without a record. The object is looked up only once the phantom is known.
int IsInsidePhantomFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    const kit::Phantom *phantom = PhantomOf(manager, TargetRecord(block, manager));
    bool inside = false;
    if (phantom) {
        const PhysicsObject *object = manager->GetPhysicsObject(ReadEntity(block, 0), TRUE);
        inside = object && phantom->Objects().Contains(object->m_Body);
    }
    block->ActivateOutput(inside ? 0 : 1);
    return ZMBR_OK;
}

// The record's contact list made the set's content, the next frame's stamp.
int Rebuild(ZMBehavior *iBlock, PhysicsManager *iManager, PhysicsObject *iRecord,
            const kit::PhantomSet &iObjects, int iFrame, int &oIndex) {
    // The cast comes before the subtraction, so an empty set gives -1 and the loop is skipped,
    // where unsigned arithmetic would wrap. The index is left on the last slot, ready for a new
    // scan.
    oIndex = int(iObjects.SlotCount()) - 1;
    for (int slot = oIndex; slot >= 0; --slot)
        if (const kit::Id object = iObjects.Slot(size_t(slot)))
            iRecord->LinkContactByBody(object, iManager, TRUE);
    // Rebuilding in frame 10 stamps 11: "In" during frame 11 compares against this list, while
    // "In" during frame 12 finds a mismatch and starts over without events.
    iRecord->m_PhantomStamp = iFrame + 1;
    iBlock->ActivateOutput(kNoEvent);
    return ZMBR_OK;
}

int Report(ZMBehavior *iBlock, ZM3dEntity *iObject, int iOutput) {
    iBlock->SetOutputParameterObject(0, iObject);
    iBlock->ActivateOutput(iOutput);
    return ZMBR_OK;
}

// Compares the phantom's set with the record's list by striking out matches. With A and B listed
// and B and C now inside, scanning from the last slot, C is not listed and is reported as
// entering; the next activation strikes out B and reports A as leaving; the one after finds
// nothing left, relists B and C and fires "No Event".
int PhantomEventFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Sampled before the inputs are cleared, as it alone tells "In", which starts a scan, from
    // "Next Event", which resumes one.
    const BOOL start = block->IsInputActive(0);
    block->ActivateInput(0, FALSE);
    block->ActivateInput(1, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    int *index = g_PhantomEventIndexes.Of(block);
    PhysicsObject *record = index ? TargetRecord(block, manager) : nullptr;
    const kit::Phantom *phantom = PhantomOf(manager, record);
    if (!phantom) {
        block->ActivateOutput(kNoEvent);
        return ZMBR_OK;
    }
    const kit::PhantomSet &objects = phantom->Objects();
    ZMTimeManager *time = block->GetContext()->GetTimeManager();
    const int frame = time ? time->m_FrameNumber : 0;
    if (start) {
        // First run, or a frame went by unwatched: the list is not last frame's.
        if (frame != record->m_PhantomStamp) {
            record->ClearContacts(manager);
            return Rebuild(block, manager, record, objects, frame, *index);
        }
        *index = int(objects.SlotCount()) - 1;
    }
    ZM3dEntity *entity = nullptr;
    // The index lives in the block's record, not on the stack, so the scan survives the return
    // after each event.
    while (*index >= 0) {
        // The decrement happens before any return, so the next activation begins at the following
        // slot and an entering object is not reported twice in one scan.
        const kit::Id object = objects.Slot(size_t((*index)--));
        if (object != kit::kNoId && !record->UnlinkContactByBody(object, manager, &entity))
            return Report(block, entity, kEntering);
    }
    // What is still listed was inside last frame and is not now.
    if (record->m_BodiesInContact.Size() > 0) {
        record->UnlinkContactByBody(record->m_BodiesInContact[0], manager, &entity);
        return Report(block, entity, kLeaving);
    }
    return Rebuild(block, manager, record, objects, frame, *index);
}

// The index exists from creation or loading until deletion. If local parameter 0 is not a pointer,
// none is made, and the block's function answers "No Event" to the null index.
int PhantomEventCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int message = iContext.CallbackMessage;
    if (message == ZMBEHAVIOR_CALLBACK_DELETE)
        g_PhantomEventIndexes.Free(block, 0);
    // Below 0 scans nothing until "In" has run.
    if ((message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_LOAD) &&
        IsOfType(block->GetContext(), block->GetLocalParameter(0), GUID_POINTER))
        g_PhantomEventIndexes.New(block, 0, -1);
    return ZMBR_OK;
}

ZMERROR CreateIsInsidePhantomPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Is Inside Phantom",
                                 {"In"},
                                 {"True", "False"},
                                 {{kInput, "Object", GUID_3DENTITY}},
                                 kTargetable,
                                 IsInsidePhantomFunction},
                                oPrototype);
}

ZMERROR CreatePhantomEventPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Phantom Event",
                                 {"In", "Next Event"},
                                 {"No Event", "Entering Object", "Leaving Object"},
                                 {{kOutput, "Object", GUID_3DENTITY}, {kLocal, nullptr, GUID_POINTER}},
                                 kTargetable,
                                 PhantomEventFunction,
                                 PhantomEventCallback},
                                oPrototype);
}

} // namespace

ZMObjectDeclaration *IsInsidePhantomDeclaration() {
    return DeclarePhysicsBlock("Is Inside Phantom", kIsInsidePhantomGuid, "TRUE if Object is inside Phantom",
                               "Physics/Control", ZMCID_3DENTITY, CreateIsInsidePhantomPrototype);
}

ZMObjectDeclaration *PhantomEventDeclaration() {
    return DeclarePhysicsBlock("Phantom Event", kPhantomEventGuid,
                               "Reacts each time a physics objects penetrate the phantom object.",
                               "Physics/Control", ZMCID_BEOBJECT, CreatePhantomEventPrototype);
}

} // namespace Physics
