// The blocks that drive a 3D entity along a 3D curve: placed at a fraction
// of it, turned and banked along the path, or run over the whole curve
// frame after frame.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "render/entities/ZMCurve.h"

#include <algorithm>
#include <cmath>

namespace Transfo3D {

namespace {

constexpr ZMDWORD kFlags = 1;
// Either side of the progression where the path's direction is read.
constexpr float kAround = 0.01f;
// Fallback for the reference vector in local 0 of "Position On Curve". It equals the "0,1,0"
// default given in that prototype, so change the two together.
const YxVector kUp(0, 1, 0);

ZMObjectDeclaration *DeclareCurveBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion = 0x10000) {
    return DeclareBlock(
        {iName, iGuid, iDescription, "3D Transformations/Curve", ZMCID_3DENTITY, iCreate, iVersion});
}

// The cast gives null both for an empty input and for an object of another class, so callers need
// a single null test.
ZMCurve *InputCurve(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMCurve *>(iBlock->GetInputParameterObject(iPosition));
}

// The target and the curve of input 0; 0, or the error for a missing one.
int TargetAndCurve(ZMBehavior *iBlock, ZM3dEntity *&oEntity, ZMCurve *&oCurve) {
    // The target is tested first, so its error wins when both are missing. oCurve is then left
    // unset, and callers must return on a non-zero result before they use it.
    oEntity = TargetEntity(iBlock);
    if (!oEntity)
        return ZMBR_TARGETERROR;
    oCurve = InputCurve(iBlock, 0);
    return oCurve ? ZMBR_OK : ZMBR_PARAMETERERROR;
}

// The entity at the curve's position of that step, in the curve's frame;
// nothing where the curve gives none.
void PlaceOnCurve(ZM3dEntity *iEntity, ZMCurve *iCurve, float iStep, BOOL iKeepChildren) {
    YxVector position;
    // GetLocalPos answers in the curve's own frame, so the curve has to be passed as the
    // referential. With a null referential, a moved or turned curve would put the entity in the
    // wrong place.
    if (iCurve->GetLocalPos(iStep, &position) == ZMERR_OK)
        iEntity->SetPosition(&position, iCurve, iKeepChildren);
}

// The axis code of "Direction"; older behaviors give a vector, whose first
// non-zero component names a positive axis (Z for none).
int DirectionCode(ZMBehavior *iBlock) {
    // The type of input 5 tells the two layouts apart. Anything that isn't a vector, a missing
    // parameter included, is read as an axis code with kAxisZ as the fallback.
    const ZMParameterIn *direction = iBlock->GetInputParameter(5);
    if (!direction || direction->GetGUID() != GUID_VECTOR)
        return ReadInput<int>(iBlock, 5, kAxisZ);
    const YxVector vector = ReadInput(iBlock, 5, YxVector(0, 0, 1));
    // The codes made here are 1 for X, 3 for Y and 5 for Z. The sign and the later components are
    // ignored: (0, -2, 7) stops at i = 1 and gives 3.
    for (int i = 0; i < 3; ++i)
        if (vector[i] != 0.0f)
            return 2 * i + 1;
    return kAxisZ;
}

// The turn about the entity's axis that banks it into the horizontal bend
// of the path between the points before and after; 0 on a straight or
// vertical stretch.
float BankAngle(const YxVector &iPosition, const YxVector &iAfter, const YxVector &iBefore,
                const YxVector &iReference, float iAmount) {
    // Both neighbours are taken relative to the position and flattened to y = 0, so climbing or
    // falling along the path has no part in the bank.
    YxVector after = iAfter - iPosition, before = iBefore - iPosition;
    after.y = 0;
    before.y = 0;
    // This has to come before Normalize, which can't give a direction for a zero vector. A
    // vertical stretch ends up here once y is dropped, and so do neighbours that coincide with the
    // position.
    if (SquareMagnitude(after) == 0.0f || SquareMagnitude(before) == 0.0f)
        return 0.0f;
    // Both vectors lie in the horizontal plane, so the product points straight up or down. Its
    // length is the sine of the angle between them, and only the y component of iReference counts
    // in the sign test below.
    const YxVector bend = CrossProduct(Normalize(after), Normalize(before));
    // Rounding can push the length of the product just above 1, where asin returns NaN, hence the
    // min. The angle is in radians, from 0 to a quarter turn: a path that turns by 30 degrees
    // gives a sine of 0.5 and about 0.52, before iAmount scales it.
    const float angle = std::asin(std::min(Magnitude(bend), 1.0f));
    return DotProduct(iReference, bend) > 0.0f ? angle * iAmount : -angle * iAmount;
}

} // namespace

// "Position On Curve".

ZMObjectDeclaration *PositionOnCurveDeclaration() {
    return DeclareCurveBlock("Position On Curve", ZMGUID(0x676776D0, 0x20D457BD),
                             "Places a 3D Entity at a specific position on a 3D Curve.",
                             CreatePositionOnCurvePrototype);
}

ZMERROR CreatePositionOnCurvePrototype(ZMBehaviorPrototype **oPrototype) {
    // No pins are listed, so MakePrototype adds "In" and "Out". The behavior reads the inputs by
    // their order here, 0 for "Curve" to 6 for "Hierarchy". The setting is numbered after the
    // unnamed local, so ReadLocal finds the reference vector at 0 and "Roll" at 1. Moving an entry
    // means changing those numbers too.
    return MakePrototype({"Position On Curve",
                          {{kInput, "Curve", GUID_CURVE},
                           {kInput, "Progression", GUID_PERCENTAGE, "50"},
                           {kInput, "Follow", GUID_BOOL, "FALSE"},
                           {kInput, "Bank", GUID_BOOL, "FALSE"},
                           {kInput, "Bank Amount", GUID_FLOAT, "1.0"},
                           {kInput, "Direction", GUID_DIRECTION, "Z"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kLocal, nullptr, GUID_VECTOR, "0,1,0"},
                           {kSetting, "Roll", GUID_ANGLE, "0:0"}},
                          kFlags,
                          kTargetable,
                          PositionOnCurveBehavior,
                          PositionOnCurveCallback},
                         oPrototype);
}

// The activation is passed on first, so a missing target or curve doesn't hold up the blocks that
// come after. The work then goes in a fixed order: place, align, bank.
int PositionOnCurveBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity;
    ZMCurve *curve;
    if (const int result = TargetAndCurve(block, entity, curve))
        return result;
    const float progression = ReadInput(block, 1, 0.5f);
    const BOOL follow = ReadInput<BOOL>(block, 2, FALSE), bank = ReadInput<BOOL>(block, 3, FALSE);
    const BOOL keepChildren = KeepChildren(block, 6);
    YxVector position, after, before;
    // A curve that gives no position isn't treated as an error: the entity stays where it was.
    if (curve->GetPos(progression, &position) != ZMERR_OK)
        return ZMBR_OK;
    // GetPos goes with a null referential, a world position, where PlaceOnCurve pairs GetLocalPos
    // with the curve.
    entity->SetPosition(&position, nullptr, keepChildren);
    if (!follow && !bank)
        return ZMBR_OK;
    const int code = DirectionCode(block);
    // At a progression of 0.5 the direction is read between 0.49 and 0.51. Near the ends one of
    // the two lies outside 0 to 1, for instance -0.01 at progression 0. If the curve gives no
    // point there, the entity is already placed and just keeps its orientation.
    if (curve->GetPos(progression + kAround, &after) != ZMERR_OK ||
        curve->GetPos(progression - kAround, &before) != ZMERR_OK)
        return ZMBR_OK;
    YxVector reference = ReadLocal(block, 0, kUp);
    // The alignment takes the reference of the previous activation and returns a new one, which is
    // stored for the next. That makes the result depend on earlier activations until a reset.
    // Banking alone reads the stored vector but doesn't change it.
    if (follow) {
        reference = AlignAxisToDirection(entity, after - before, code, ReadLocal(block, 1, 0.0f), reference,
                                         1.0f, keepChildren, FALSE);
        WriteLocal(block, 0, reference);
    }
    // Banking comes after the alignment because it turns about the entity's own axis, which the
    // alignment has just set, and because its sign is taken from the reference the alignment
    // returned.
    if (bank) {
        const float angle = BankAngle(position, after, before, reference, ReadInput(block, 4, 1.0f));
        const YxVector axis = AxisOfCode(code, TRUE);
        if (angle != 0.0f)
            entity->Rotate(&axis, angle, entity, keepChildren);
    }
    return ZMBR_OK;
}

// Messages other than the reset leave the block as it is. The reset overwrites local 0, so the
// reference of the last run isn't carried into the next one.
int PositionOnCurveCallback(const ZMBehaviorContext &iContext) {
    // The next "Follow" starts again from the entity's own axes.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_RESET && iContext.Behavior)
        WriteLocal(iContext.Behavior, 0, YxVector(99, 0, 0));
    return ZMBR_OK;
}

// "Curve Follow": one step per activation, "Loop Out" until the end.

ZMObjectDeclaration *CurveFollowDeclaration() {
    return DeclareCurveBlock("Curve Follow", ZMGUID(0x00ED010B, 0x00FD010B),
                             "Moves a 3D Entity along a path.", CreateCurveFollowPrototype, 0x10005);
}

ZMERROR CreateCurveFollowPrototype(ZMBehaviorPrototype **oPrototype) {
    // The three unnamed locals come before the setting, which puts "Time Based" at 3, the number
    // CurveFollowCallback passes. The timed functions keep the elapsed time in local 0. The frame
    // function uses the same three locals for the steps left, the progress and the progress per
    // step.
    return MakePrototype({"Curve Follow",
                          {{kInPin, "In"},
                           {kInPin, "Loop In"},
                           {kOutPin, "Out"},
                           {kOutPin, "Loop Out"},
                           {kInput, "Curve to cover", GUID_CURVE},
                           {kInput, "Duration", GUID_TIME, "0m 3s 0ms"},
                           {kInput, "Progression Curve", GUID_2DCURVE},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kOutput, "Progression", GUID_PERCENTAGE, "0"},
                           {kOutput, "Value", GUID_FLOAT, "0"},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable | kChangesItsParameters,
                          CurveFollowBehavior,
                          CurveFollowCallback},
                         oPrototype);
}

namespace {

// The Time function on float milliseconds, the Integer one on whole ones.
template <class T> int FollowOverTime(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity;
    ZMCurve *curve;
    // An error returns before StepTime is called, so no time is counted while the target or the
    // curve is missing.
    if (const int result = TargetAndCurve(block, entity, curve))
        return result;
    const TimedStep<T> step = StepTime<T>(block, iContext.DeltaTime, 1);
    // The entity is placed by the shaped value and not by the raw progress. If the progression
    // curve gives 0.25 at progress 0.5, the entity stands at a quarter of the path at half time.
    const float value = Shape(InputShape(block, 2), step.progress);
    // Both outputs are written ahead of the end test, so the last step reports its values as well.
    WriteOutput(block, 0, step.progress);
    WriteOutput(block, 1, value);
    PlaceOnCurve(entity, curve, value, KeepChildren(block, 3));
    if (step.Over()) {
        block->ActivateOutput(0);
        return ZMBR_OK;
    }
    block->ActivateOutput(1);
    WriteLocal(block, 0, step.elapsed);
    return ZMBR_OK;
}

} // namespace

int CurveFollowBehavior(const ZMBehaviorContext &iContext) {
    return FollowOverTime<float>(iContext);
}

int CurveFollowIntegerBehavior(const ZMBehaviorContext &iContext) {
    return FollowOverTime<int>(iContext);
}

// The duration input is a number of frames.
int CurveFollowFrameBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // The curve is fetched without TargetAndCurve because the start branch sets up its counters
    // before it reports a missing curve.
    ZMCurve *curve = InputCurve(block, 0);
    const BOOL keepChildren = KeepChildren(block, 3);
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        const float frames = ReadInput(block, 1, 10.0f);
        // Written as a negation so that NaN is refused along with zero and negative numbers. The
        // input pin is already off, so the refused activation is used up.
        if (!(frames > 0.0f))
            return ZMBR_PARAMETERERROR;
        // The start itself places the entity once, so one step fewer remains. Ten frames give a
        // count of 9 and a step of 1/9: one placement at 0, then nine "Loop In" steps up to 1.
        const int count = int(frames - 1);
        // Fewer than two frames: one step to the end.
        WriteLocal(block, 0, count);
        WriteLocal(block, 1, 0.0f);
        WriteLocal(block, 2, count > 0 ? 1.0f / float(count) : 1.0f);
        if (!curve)
            return ZMBR_PARAMETERERROR;
        // The start uses 0 directly, without asking the progression curve for its value there.
        PlaceOnCurve(entity, curve, 0.0f, keepChildren);
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    if (!block->IsInputActive(1))
        return ZMBR_OK;
    block->ActivateInput(1, FALSE);
    ZM2dCurve *shape = InputShape(block, 2);
    // The progression curve is required here because GetY is called on it directly. With the pin
    // already off and no output activated, a missing curve stops the loop.
    if (!curve || !shape)
        return ZMBR_PARAMETERERROR;
    const int count = ReadLocal(block, 0, 0) - 1;
    const float progress = ReadLocal(block, 1, 0.0f) + ReadLocal(block, 2, 0.0f);
    const float value = shape->GetY(progress);
    WriteOutput(block, 0, progress);
    WriteOutput(block, 1, value);
    PlaceOnCurve(entity, curve, value, keepChildren);
    WriteLocal(block, 0, count);
    WriteLocal(block, 1, progress);
    // The count decides the end, since the added-up progress may miss 1 by a rounding error. Three
    // frames store a count of 2 and a step of 0.5: the first step leaves 1 and takes "Loop Out" at
    // 0.5, the second leaves 0 and takes "Out" at 1.
    block->ActivateOutput(count > 0 ? 1 : 0);
    return ZMBR_OK;
}

int CurveFollowCallback(const ZMBehaviorContext &iContext) {
    // 1 is the position of the duration input and 3 that of "Time Based" among the locals.
    // GUID_FLOAT fits the frame function, which reads input 1 as a float.
    ChooseTimedFunction(
        iContext, 1, 3,
        {CurveFollowBehavior, CurveFollowIntegerBehavior, CurveFollowFrameBehavior, GUID_FLOAT, "Velocity"});
    return ZMBR_OK;
}

} // namespace Transfo3D
