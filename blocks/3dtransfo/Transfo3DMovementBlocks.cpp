// "Move To": carries a 3D entity to a destination over a duration or a
// number of frames, one step per activation, shaped by a progression curve.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "render/entities/ZM3dEntity.h"

namespace Transfo3D {

namespace {

constexpr ZMDWORD kFlags = 1;
// Serves as the fallback for vector reads, and as the value Destination compares with to skip a
// transformation.
const YxVector kOrigin(0, 0, 0);

// Older behaviors lack "Destination Referential": what follows it sits
// one position lower. 1 when it is there.
int ReferentialShift(ZMBehavior *iBlock) {
    // With the referential present, the duration, progression curve and hierarchy are inputs 2, 3
    // and 4; without it they are 1, 2 and 3. A missing input 1 counts as the older layout.
    const ZMParameterIn *referential = iBlock->GetInputParameter(1);
    return referential && referential->GetGUID() == GUID_3DENTITY ? 1 : 0;
}

// The destination in the world, from the referential as it is now.
YxVector Destination(ZMBehavior *iBlock, int iShift) {
    const YxVector point = ReadInput(iBlock, 0, kOrigin);
    // With a shift of 0, input 1 is the duration and must not be read as an entity.
    ZM3dEntity *referential = iShift ? InputEntity(iBlock, 1) : nullptr;
    if (!referential)
        return point;
    YxVector world;
    // The origin of the referential's frame is the referential's own position, so no
    // transformation is needed for it.
    if (point == kOrigin)
        referential->GetPosition(&world);
    else
        referential->Transform(&world, &point);
    return world;
}

// The Time function on float milliseconds, the Integer one on whole ones:
// from the start position toward the destination as it is at each step.
template <class T> int MoveOverTime(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const int shift = ReferentialShift(block);
    const YxVector destination = Destination(block, shift);
    ZM2dCurve *shape = InputShape(block, 2 + shift);
    const BOOL keepChildren = KeepChildren(block, 3 + shift);
    const TimedStep<T> step = StepTime<T>(block, iContext.DeltaTime, 1 + shift);
    // The start is recorded only on the step that begins the move. Later steps read it back from
    // local 3, since the entity has moved on by then.
    if (step.started) {
        YxVector start;
        entity->GetPosition(&start);
        WriteLocal(block, 3, start);
    }
    const YxVector start = ReadLocal(block, 3, kOrigin);
    const float value = Shape(shape, step.progress);
    // Worked out from the stored start and not from the present position, so rounding doesn't add
    // up and a move made by something else in between is overwritten. From (0,0,0) to (10,0,0), a
    // value of 0.25 gives (2.5,0,0). The entity arrives exactly only if the progression curve ends
    // at 1.
    const YxVector position = start + (destination - start) * value;
    entity->SetPosition(&position, nullptr, keepChildren);
    if (step.Over()) {
        block->ActivateOutput(0);
        return ZMBR_OK;
    }
    block->ActivateOutput(1);
    WriteLocal(block, 0, step.elapsed);
    WriteOutput(block, 0, step.progress);
    WriteOutput(block, 1, value);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *MoveToDeclaration() {
    return DeclareBlock({"Move To", ZMGUID(0x010D010B, 0x011D010B),
                         "Makes a 3D Entity move to a specified position.", "3D Transformations/Movement",
                         ZMCID_3DENTITY, CreateMoveToPrototype, 0x10005});
}

ZMERROR CreateMoveToPrototype(ZMBehaviorPrototype **oPrototype) {
    // The four unnamed locals put "Time Based" at 4, the number MoveToCallback passes. Local 3 has
    // two uses: the timed functions keep the start position in it, the frame function the whole
    // displacement.
    return MakePrototype({"Move To",
                          {{kInPin, "In"},
                           {kInPin, "Loop In"},
                           {kOutPin, "Out"},
                           {kOutPin, "Loop Out"},
                           {kInput, "Destination Point", GUID_VECTOR},
                           {kInput, "Destination Referential", GUID_3DENTITY},
                           {kInput, "Duration (ms)", GUID_TIME, "0m 3s 0ms"},
                           {kInput, "Progression Curve", GUID_2DCURVE},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kOutput, "Progression", GUID_PERCENTAGE, "0"},
                           {kOutput, "Value", GUID_FLOAT, "0"},
                           {kLocal, nullptr, GUID_INT},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_VECTOR},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable | kChangesItsParameters,
                          MoveToBehavior,
                          MoveToCallback},
                         oPrototype);
}

int MoveToBehavior(const ZMBehaviorContext &iContext) {
    return MoveOverTime<float>(iContext);
}

int MoveToIntegerBehavior(const ZMBehaviorContext &iContext) {
    return MoveOverTime<int>(iContext);
}

// The duration input is a number of frames: the entity moves by the
// differences of the progression curve, in the referential's frame.
int MoveToFrameBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const int shift = ReferentialShift(block);
    ZM3dEntity *referential = shift ? InputEntity(block, 1) : nullptr;
    ZM2dCurve *shape = InputShape(block, 2 + shift);
    // The start only prepares the locals and doesn't move the entity. With 4 frames the step is
    // 0.25, and four "Loop In" activations do the moving.
    if (block->IsInputActive(0)) {
        const YxVector destination = ReadInput(block, 0, kOrigin);
        const int frames = ReadInput(block, 1 + shift, 10);
        block->ActivateInput(0, FALSE);
        // No frames would never end.
        if (frames <= 0)
            return ZMBR_PARAMETERERROR;
        YxVector start;
        entity->GetPosition(&start, referential);
        WriteOutput(block, 0, 0.0f);
        WriteOutput(block, 1, Shape(shape, 0.0f));
        WriteLocal(block, 0, frames);
        WriteLocal(block, 1, 0.0f);
        WriteLocal(block, 2, 1.0f / float(frames));
        // The displacement is fixed here, in the referential's frame. Later changes of the
        // destination input have no effect on this run, but the direction turns with the
        // referential, since Translate is given the same one.
        WriteLocal(block, 3, destination - start);
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    const int count = ReadLocal(block, 0, 0) - 1;
    const float current = ReadLocal(block, 1, 0.0f);
    const float next = current + ReadLocal(block, 2, 0.0f);
    // The differences add up to the curve's value at the end less that at the start, so a curve
    // from 0 to 1 covers the whole displacement. For (8,0,0) in 4 frames with an even progression,
    // each step moves by (2,0,0). Moves made by other blocks are kept, as each step is relative.
    const float from = Shape(shape, current), to = Shape(shape, next);
    WriteOutput(block, 0, next);
    WriteOutput(block, 1, to);
    const YxVector move = ReadLocal(block, 3, kOrigin) * (to - from);
    entity->Translate(&move, referential, KeepChildren(block, 3 + shift));
    WriteLocal(block, 0, count);
    WriteLocal(block, 1, next);
    block->ActivateInput(1, FALSE);
    // The count ends the move, not the progress, which is a rounded sum. From 4 it goes to 3, 2
    // and 1 with "Loop Out", then to 0 with "Out".
    block->ActivateOutput(count > 0 ? 1 : 0);
    return ZMBR_OK;
}

int MoveToCallback(const ZMBehaviorContext &iContext) {
    // The test is needed because ReferentialShift uses the behavior at once. The shift keeps the
    // duration's position right for both layouts, and GUID_INT fits the frame function, which
    // reads that input as an int.
    if (iContext.Behavior)
        ChooseTimedFunction(
            iContext, 1 + ReferentialShift(iContext.Behavior), 4,
            {MoveToBehavior, MoveToIntegerBehavior, MoveToFrameBehavior, GUID_INT, "Number of Frame"});
    return ZMBR_OK;
}

} // namespace Transfo3D
