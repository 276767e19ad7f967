// The constraint blocks pull the entity they target toward a relation with
// another entity or a point, once per activation, and the axis alignment
// that "Look At" and "Position On Curve" share.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace Transfo3D {

namespace {

// Moves, turns or scales a target entity part of the way toward a goal on each activation, so
// repeated calls make it follow. The behaviors read their goal and speed, turn the speed into a
// blend factor or a step, scaled by the frame time where "Time Based" is set, and write the result
// to the entity. "Look At" leaves the turning to AlignAxisToDirection, which blends one local axis
// and rebuilds the other two around it. Where an orientation is written, the local scale is saved
// before and restored after. Inputs and settings are found by index, so prototypes and behaviors
// must change together.
constexpr ZMDWORD kFlags = 1;
constexpr ZMDWORD kFlags4 = 4;
// Speeds are per frame of 1 / 0.07 ms when the block is time based.
constexpr float kTimeScale = 0.07f;
// Below this squared length a vector gives no direction.
constexpr float kNoLength = 1e-12f;
// The entity on the point: the distance and direction taken instead.
constexpr float kLeastDistance = 0.001f;
const YxVector kOrigin(0, 0, 0);

// The factor is not limited here: 1 lands on the goal and more than 1 goes past it, so callers
// that must not overshoot clamp it first.
YxVector Lerp(const YxVector &iFrom, const YxVector &iTo, float iFactor) {
    return iFrom + (iTo - iFrom) * iFactor;
}

BOOL HasLength(const YxVector &iVector) {
    // The threshold applies to the squared length, so vectors of length 1e-6 or less count as
    // having no direction.
    return SquareMagnitude(iVector) > kNoLength;
}

// The unit part of the reference perpendicular to the unit axis; FALSE
// when the reference lies along it.
BOOL PerpendicularPart(const YxVector &iAxis, const YxVector &iReference, YxVector &oPart) {
    // Subtracting the share along the axis leaves the perpendicular rest: axis (0,0,1) and
    // reference (0,1,1) give (0,1,0). The axis must have unit length for this to hold, and oPart
    // is left untouched on FALSE.
    const YxVector part = iReference - iAxis * DotProduct(iAxis, iReference);
    if (!HasLength(part))
        return FALSE;
    oPart = Normalize(part);
    return TRUE;
}

ZMObjectDeclaration *DeclareConstraint(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock(
        {iName, iGuid, iDescription, "3D Transformations/Constraint", ZMCID_3DENTITY, iCreate});
}

BOOL TimeBased(ZMBehavior *iBlock) {
    // Settings are read as locals, and "Time Based" is the first setting in the prototypes that
    // have it, hence index 0. A block without it reads FALSE.
    return ReadLocal<BOOL>(iBlock, 0, FALSE);
}

// The point in the referential's frame carried to the world; the point
// itself without a referential.
YxVector ToWorld(ZM3dEntity *iReferential, const YxVector &iPoint) {
    if (!iReferential)
        return iPoint;
    YxVector world;
    iReferential->Transform(&world, &iPoint);
    return world;
}

YxVector WorldPosition(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

} // namespace

// Codes run in pairs, the positive axis odd and the negative one even. Code 4 gives index (4 - 1)
// / 2 = 1 and an even remainder, so (0,-1,0) when signed and (0,1,0) when not.
YxVector AxisOfCode(int iAxis, BOOL iSigned) {
    const float sign = iSigned && iAxis % 2 == 0 ? -1.0f : 1.0f;
    const int index = (iAxis - 1) / 2;
    return YxVector(index == 0 ? sign : 0.0f, index == 1 ? sign : 0.0f, index == 2 ? sign : 0.0f);
}

// Blends the chosen axis toward iDirection by iFactor and takes the remaining turn about that axis
// from iReference. iDirection should have unit length, since it is mixed with a unit axis and a
// longer one would weigh too much. Returns the reference actually used: the perpendicular unit
// vector if the entity was oriented, otherwise the adjusted input.
YxVector AlignAxisToDirection(ZM3dEntity *iEntity, YxVector iDirection, int iAxis, float iRoll,
                              YxVector iReference, float iFactor, BOOL iKeepChildren, BOOL iScaleFlag) {
    YxVector scale;
    // Unless iScaleFlag is set, the local scale is kept aside here and written back at the end, so
    // turning the entity leaves it as it was.
    if (!iScaleFlag)
        iEntity->GetScale(&scale, TRUE);
    // Pointing a negative axis at something is the same as pointing its positive one away from it,
    // so the rest of the function deals with positive axes only.
    if (iAxis % 2 == 0)
        iDirection = -iDirection;
    // Halving x and z leaves a vertical unit reference as it is and keeps x of other unit
    // references at 0.5 or below. Only a deliberately long one passes the 1.5 test further down:
    // (4,0,0) from "Look At" becomes (2,0,0).
    YxVector reference(iReference.x * 0.5f, iReference.y, iReference.z * 0.5f);
    if (iAxis >= kAxisX && iAxis <= kAxisMinusZ) {
        YxVector dir, up, right;
        iEntity->GetOrientation(&dir, &up, &right);
        const BOOL yAxis = iAxis == kAxisY || iAxis == kAxisMinusY;
        // A reference this long is a marker for a nearly vertical aim, not a direction. The
        // entity's own up then serves, except for the Y axes, where up is the very axis being
        // aimed and world X takes its place.
        if (reference.x > 1.5f)
            reference = yAxis ? YxVector(1, 0, 0) : up;
        const YxVector &current = iAxis <= kAxisMinusX ? right : (yAxis ? up : dir);
        // The blend follows the straight line between the two directions, so its length shrinks on
        // wide turns. For opposite directions and a factor of 0.5 it is zero; the length test then
        // leaves the orientation alone.
        YxVector aimed = Lerp(current, iDirection, iFactor), side;
        // A reference along the aimed axis gives way to the entity's own
        // axes, one of which is never along it.
        if (HasLength(aimed)) {
            aimed = Normalize(aimed);
            // The candidates are tried in order and the first that is not along the aimed axis
            // fills side, so the caller's reference wins whenever it is usable.
            if (PerpendicularPart(aimed, reference, side) || PerpendicularPart(aimed, up, side) ||
                PerpendicularPart(aimed, right, side) || PerpendicularPart(aimed, dir, side)) {
                reference = side;
                if (iAxis <= kAxisMinusX) {
                    // The order of the factors keeps the frame's handedness, right x up = dir and
                    // up x dir = right, in all three branches; swapping them would mirror the
                    // entity. The reference becomes up when aiming X or Z, and right when aiming
                    // Y.
                    const YxVector newDir = CrossProduct(aimed, side);
                    iEntity->SetOrientation(&newDir, &side, &aimed, nullptr, iKeepChildren);
                } else if (yAxis) {
                    const YxVector newDir = CrossProduct(side, aimed);
                    iEntity->SetOrientation(&newDir, &aimed, &side, nullptr, iKeepChildren);
                } else {
                    const YxVector newRight = CrossProduct(side, aimed);
                    iEntity->SetOrientation(&aimed, &side, &newRight, nullptr, iKeepChildren);
                }
            }
        }
        // The roll comes after the orientation is set, which would otherwise overwrite it. The
        // axis is unsigned and in the entity's own frame, so -Z rolls about +Z.
        if (iRoll != 0.0f) {
            const YxVector axis = AxisOfCode(iAxis, FALSE);
            iEntity->Rotate(&axis, iRoll, iEntity, iKeepChildren);
        }
    }
    if (!iScaleFlag)
        iEntity->SetScale(&scale, FALSE, TRUE);
    return reference;
}

// "Mimic": copies another entity's placement at its speeds.

ZMObjectDeclaration *MimicDeclaration() {
    return DeclareConstraint("Mimic", ZMGUID(0x12DB7B06, 0x74C514C3),
                             "Makes a 3D Entity copy the motion of another one.", CreateMimicPrototype);
}

// MimicBehavior expects each copy switch to be followed directly by its speed, at inputs 1 and 2,
// 3 and 4, 5 and 6, with "Hierarchy" last at 7.
ZMERROR CreateMimicPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mimic",
                          {{kInput, "Object", GUID_3DENTITY},
                           {kInput, "Copy Position", GUID_BOOL, "TRUE"},
                           {kInput, "Position Speed", GUID_PERCENTAGE, "100"},
                           {kInput, "Copy Orientation", GUID_BOOL, "TRUE"},
                           {kInput, "Orientation Speed", GUID_PERCENTAGE, "100"},
                           {kInput, "Copy Scale", GUID_BOOL, "TRUE"},
                           {kInput, "Scale Speed", GUID_PERCENTAGE, "100"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          MimicBehavior},
                         oPrototype);
}

int MimicBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    ZM3dEntity *model = InputEntity(block, 0);
    if (!model)
        return ZMBR_OK;
    const BOOL timeBased = TimeBased(block);
    const BOOL keepChildren = KeepChildren(block, 7);
    // The speed of a copy; none when it is off.
    auto speed = [&](int iCopy) -> std::optional<float> {
        if (!ReadInput<BOOL>(block, iCopy, TRUE))
            return std::nullopt;
        const float k = ReadInput(block, iCopy + 1, 1.0f);
        // A speed of 0.5 over 20 ms gives 0.5 * 20 * 0.07 = 0.7 of the gap. Full speed over the
        // same time would give 1.4, so the clamp stops the entity from passing its model. Without
        // time scaling the speed is used as given.
        return timeBased ? std::min(k * iContext.DeltaTime * kTimeScale, 1.0f) : k;
    };
    if (const std::optional<float> k = speed(1)) {
        const YxVector position = Lerp(WorldPosition(entity), WorldPosition(model), *k);
        entity->SetPosition(&position, nullptr, keepChildren);
    }
    if (const std::optional<float> k = speed(3)) {
        YxVector scale;
        // The scale is read before the quaternion is set and restored after it, so copying the
        // orientation does not alter the scale, even when "Copy Scale" is off.
        entity->GetScale(&scale, TRUE);
        YxQuaternion own, other, turned;
        entity->GetQuaternion(&own);
        model->GetQuaternion(&other);
        YxQuaternionSlerp(turned, *k, own, other);
        entity->SetQuaternion(&turned, nullptr, keepChildren, FALSE);
        entity->SetScale(&scale, FALSE, TRUE);
    }
    if (const std::optional<float> k = speed(5)) {
        YxVector own, other;
        // Local scales are blended, so each entity's scale counts relative to its own parent,
        // while position and orientation are taken in the world.
        entity->GetScale(&own, TRUE);
        model->GetScale(&other, TRUE);
        const YxVector scale = Lerp(own, other, *k);
        entity->SetScale(&scale, keepChildren, TRUE);
    }
    return ZMBR_OK;
}

// "Look At Pos": the older way to turn the Z axis toward a point.

ZMObjectDeclaration *LookAtPosDeclaration() {
    return DeclareConstraint("Look At Pos", ZMGUID(0xEE6E5E6E, 0xE6E6E6E6),
                             "OBSOLETE - please see 'Look At' instead.", CreateLookAtPosPrototype);
}

ZMERROR CreateLookAtPosPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Look At Pos",
                          {{kInput, "Target Position", GUID_VECTOR},
                           {kInput, "Following Speed", GUID_PERCENTAGE, "100"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags4,
                          kTargetable,
                          LookAtPosBehavior},
                         oPrototype);
}

int LookAtPosBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    YxVector toTarget = ReadInput(block, 0, kOrigin) - WorldPosition(entity);
    // An entity exactly on the point has no direction to turn to, and normalizing a zero vector
    // must be avoided.
    if (toTarget == kOrigin)
        return ZMBR_OK;
    toTarget.Normalize();
    const YxMatrix &world = entity->GetWorldMatrix();
    // Row 2 of the world matrix is the entity's Z axis, and normalizing it removes the scale
    // before it is blended with a unit vector.
    const YxVector z = Normalize(YxVector(world[2].x, world[2].y, world[2].z));
    YxVector dir = Lerp(z, toTarget, ReadInput(block, 1, 1.0f));
    // This is world up crossed with dir, written out: dir (0,0,1) gives (1,0,0). It has no y, so
    // the entity stays level, without any roll.
    YxVector right(dir.z, 0, -dir.x);
    // Straight above or below there is no right to build: the entity stays.
    if (!HasLength(right))
        return ZMBR_OK;
    // Both factors are still unnormalized here, which affects only the length of up and not its
    // direction; the three are brought to unit length next.
    YxVector up = CrossProduct(dir, right);
    dir.Normalize();
    right.Normalize();
    up.Normalize();
    YxVector scale;
    entity->GetScale(&scale, TRUE);
    entity->SetOrientation(&dir, &up, &right, nullptr, KeepChildren(block, 2));
    entity->SetScale(&scale, FALSE, TRUE);
    return ZMBR_OK;
}

// "Look At": turns the axis of its "Direction" toward a point.

ZMObjectDeclaration *LookAtDeclaration() {
    return DeclareConstraint("Look At", ZMGUID(0x26843971, 0x86249317),
                             "Makes a 3D Entity's local Z axis point to a given position.",
                             CreateLookAtPrototype);
}

ZMERROR CreateLookAtPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Look At",
                          {{kInput, "Position", GUID_VECTOR},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Following Speed", GUID_PERCENTAGE, "10"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"},
                           {kSetting, "Direction", GUID_DIRECTION, "Z"},
                           {kSetting, "Roll", GUID_ANGLE, "0:0"}},
                          kFlags,
                          kTargetable,
                          LookAtBehavior},
                         oPrototype);
}

int LookAtBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Older behaviors look at an object: input 0, speed 1, "Hierarchy" 2.
    const BOOL current = block->GetInputParameterCount() == 4;
    YxVector aimed = kOrigin;
    if (current)
        aimed = ToWorld(InputEntity(block, 1), ReadInput(block, 0, kOrigin));
    else if (ZM3dEntity *object = InputEntity(block, 0))
        aimed = WorldPosition(object);
    float k = ReadInput(block, current ? 2 : 1, 1.0f);
    // Frame time turns the speed into a share of this frame: 0.1 over 20 ms gives 0.14. The clamp
    // that follows holds for both modes, so a long frame ends on the point instead of swinging
    // past it.
    if (TimeBased(block))
        k *= iContext.DeltaTime * kTimeScale;
    k = std::min(k, 1.0f);
    YxVector toPoint = aimed - WorldPosition(entity);
    if (!(toPoint == kOrigin)) {
        toPoint.Normalize();
        const YxVector up(0, 1, 0);
        // Above 0.99 the aim is within about 8 degrees of vertical, where world up is a poor
        // reference. The length of 4 is what AlignAxisToDirection recognizes after halving it.
        const YxVector reference = std::fabs(DotProduct(up, toPoint)) > 0.99f ? YxVector(4, 0, 0) : up;
        // Locals 1 and 2 are the "Direction" and "Roll" settings, in prototype order after "Time
        // Based"; an absent direction means Z.
        AlignAxisToDirection(entity, toPoint, ReadLocal<int>(block, 1, kAxisZ), ReadLocal(block, 2, 0.0f),
                             reference, k, KeepChildren(block, current ? 3 : 2), FALSE);
    }
    PassOn(block);
    return ZMBR_OK;
}

// "Keep At Constant Distance": moves along the line to a point until it
// lies at the distance, damped by the attenuation.

ZMObjectDeclaration *KeepAtConstantDistanceDeclaration() {
    return DeclareConstraint("Keep At Constant Distance", ZMGUID(0xB7E6398A, 0x113C66DD),
                             "Selected object will follow another object wherever it goes, keeping the same "
                             "distance between them.",
                             CreateKeepAtConstantDistancePrototype);
}

ZMERROR CreateKeepAtConstantDistancePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Keep At Constant Distance",
                          {{kInput, "Position", GUID_VECTOR},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Distance", GUID_FLOAT},
                           {kInput, "Attenuation", GUID_FLOAT, "0.0"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kSetting, "Time Based", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          KeepAtConstantDistanceBehavior},
                         oPrototype);
}

int KeepAtConstantDistanceBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Older behaviors have no "Position": everything moves up by one.
    const ZMParameterIn *first = block->GetInputParameter(0);
    // With a shift of -1 the referential, distance, attenuation and "Hierarchy" are read at 0 to 3
    // instead of 1 to 4.
    const int shift = first && first->GetGUID() == GUID_VECTOR ? 0 : -1;
    const YxVector point = shift ? kOrigin : ReadInput(block, 0, kOrigin);
    YxVector target = point;
    if (ZM3dEntity *referential = InputEntity(block, 1 + shift))
        target = point == kOrigin ? WorldPosition(referential) : ToWorld(referential, point);
    YxVector toTarget = target - WorldPosition(entity);
    float length = Magnitude(toTarget);
    // The replacement keeps the division by length defined and, with a positive distance above
    // this minimum, gives an entity sitting on the point a way out, along the world Z axis.
    if (length < kLeastDistance) {
        length = kLeastDistance;
        toTarget = YxVector(0, 0, kLeastDistance);
    }
    // Negative attenuation counts as none, which keeps the divisor 1 + attenuation at 1 or more,
    // so the step never exceeds the gap.
    float attenuation = std::max(ReadInput(block, 3 + shift, 0.0f), 0.0f);
    if (TimeBased(block)) {
        // No time has passed, so nothing moves, and the division below cannot be by zero.
        if (iContext.DeltaTime <= FLT_EPSILON)
            return ZMBR_OK;
        // Longer frames weaken the damping: an attenuation of 4 stays 4 at 10 ms and becomes 2 at
        // 20 ms, so the step grows from a fifth to a third of the gap.
        attenuation /= 0.1f * iContext.DeltaTime;
    }
    const float distance = ReadInput(block, 2 + shift, 1.0f);
    // Dividing by length makes toTarget a unit direction. At length 10 and distance 4 the entity
    // moves 6 closer without attenuation and 3 with an attenuation of 1. When it is nearer than
    // the distance the factor is negative and it backs away.
    const YxVector step = toTarget * ((length - distance) / ((1 + attenuation) * length));
    entity->Translate(&step, nullptr, KeepChildren(block, 4 + shift));
    return ZMBR_OK;
}

} // namespace Transfo3D
