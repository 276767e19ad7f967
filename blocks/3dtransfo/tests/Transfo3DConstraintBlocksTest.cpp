// The constraint blocks run in graphs frame by frame, and the axis
// alignment they share.

#include "Transfo3DFixture.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMUtilities.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Runs constraint blocks on small scenes and compares the entity's resulting axes, position or
// scale with values worked out by hand. The usual path is to make an entity, build a block on it,
// feed inputs by index and local parameters by index, run one frame and read the entity back.
// Three tests skip the graph and call AlignAxisToDirection directly, since it returns a vector
// that a caller can pass in again. Inputs and settings must be written before the frame runs, and
// an index counts from the block's current layout, so removing an input shifts the ones behind it.
struct Axes {
    YxVector dir, up, right;
};

Axes Orientation(ZM3dEntity *iEntity) {
    Axes axes;
    iEntity->GetOrientation(&axes.dir, &axes.up, &axes.right);
    return axes;
}

// The unit vector of (x, y, z), in double.
YxVector Unit(double iX, double iY, double iZ) {
    // The arithmetic stays in double until the last conversion, so expected values carry only one
    // float rounding. The vector must not be zero, as the length divides. Unit(0, 1, 1) has length
    // 1.4142 and gives about (0, 0.7071, 0.7071).
    const double length = std::sqrt(iX * iX + iY * iY + iZ * iZ);
    return YxVector(float(iX / length), float(iY / length), float(iZ / length));
}

double Dot(const YxVector &iA, const YxVector &iB) {
    // Widening the first factor of each product makes the whole sum double, which keeps rounding
    // well below the 1e-5 tolerance used with it.
    return double(iA.x) * iB.x + double(iA.y) * iB.y + double(iA.z) * iB.z;
}

// Unit axes, at right angles, right = up x dir.
void ExpectOrthonormal(const Axes &iAxes) {
    // The dot product of an axis with itself is its squared length, so no square root is needed:
    // within 1e-5 of 1 means a length within about 5e-6 of 1.
    for (const YxVector *axis : {&iAxes.dir, &iAxes.up, &iAxes.right})
        EXPECT_NEAR(Dot(*axis, *axis), 1.0, 1e-5);
    EXPECT_NEAR(Dot(iAxes.dir, iAxes.up), 0.0, 1e-5);
    EXPECT_NEAR(Dot(iAxes.dir, iAxes.right), 0.0, 1e-5);
    EXPECT_NEAR(Dot(iAxes.up, iAxes.right), 0.0, 1e-5);
    const YxVector &u = iAxes.up, &d = iAxes.dir;
    // Unit length and right angles also hold for a mirrored frame; this cross product rejects it.
    // With up (0, 1, 0) and dir (0, 0, 1) it gives (1, 0, 0), while a flipped right axis would be
    // (-1, 0, 0).
    ExpectNear(iAxes.right, YxVector(u.y * d.z - u.z * d.y, u.z * d.x - u.x * d.z, u.x * d.y - u.y * d.x));
}

class Transfo3DConstraints : public Transfo3DFixture {
protected:
    // "Look At" aimed at the point with the speed, time based or not.
    ZMBehavior *LookAt(ZM3dEntity *iEntity, const YxVector &iPoint, float iSpeed, BOOL iTimeBased,
                       int iDirection = Transfo3D::kAxisZ) {
        // Input 1, the referential, gets no object, so the tests state their points in world
        // coordinates. Local 0 is the time-based switch and local 1 the axis code; they are
        // written as raw bytes, so the sizes must match BOOL and int.
        ZMBehavior *block = NewBlock("Look At", iEntity);
        SetInput(block, 0, iPoint);
        SetInput(block, 2, iSpeed);
        block->SetLocalParameterValue(0, &iTimeBased, sizeof(BOOL));
        block->SetLocalParameterValue(1, &iDirection, sizeof(int));
        return block;
    }
};

TEST_F(Transfo3DConstraints, LookAtTimeBasedMovesTheAxisAlongTheLerpOfTheFrame) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    const ZMFrameRecord &record = Run(LookAt(entity, YxVector(3, 0, 0), 0.1f, TRUE));
    // 10 % at 20 ms: 0.1 * 20 * 0.07 of the way from (0, 0, 1) to (1, 0, 0).
    const double k = 0.1 * 20 * 0.07;
    // k is 0.14, so the blend is (0.14, 0, 0.86) with a length of about 0.871. Normalised, the
    // expected axis is about (0.161, 0, 0.987).
    ExpectNear(Orientation(entity).dir, Unit(k, 0, 1 - k));
    ExpectNear(Orientation(entity).up, YxVector(0, 1, 0));
    EXPECT_TRUE(Fired(record, "Out"));
}

TEST_F(Transfo3DConstraints, LookAtClampsItsSpeedWhereMimicOvershoots) {
    ZM3dEntity *looking = m_Kit.MakeEntity("Looking");
    // Without a clamp, 2.5 times the way from (0, 0, 1) to (1, 0, 0) would be (2.5, 0, -1.5).
    // Landing exactly on (1, 0, 0) shows that the speed was held at 1.
    Run(LookAt(looking, YxVector(2, 0, 0), 2.5f, FALSE));
    ExpectNear(Orientation(looking).dir, YxVector(1, 0, 0));

    ZM3dEntity *mimic = m_Kit.MakeEntity("Mimic");
    ZM3dEntity *model = m_Kit.MakeEntity("Model", YxVector(1, 0, 0));
    ZMBehavior *block = NewBlock("Mimic", mimic);
    SetObject(block, 0, model);
    SetInput(block, 2, 2.5f);
    const BOOL timeBased = FALSE;
    block->SetLocalParameterValue(0, &timeBased, sizeof(BOOL));
    Run(block);
    // The model is 1 unit away, so 0 + (1 - 0) * 2.5 puts the entity at 2.5, beyond the model.
    // Adding a clamp to this block would change what existing graphs do.
    ExpectNear(Position(mimic), YxVector(2.5f, 0, 0));
}

TEST_F(Transfo3DConstraints, LookAtMinusZTurnsTheBackToThePoint) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(1, 1, 1));
    // The point lies 4 units along +Z, so aiming the back axis at it turns dir to -Z. At full
    // speed the axis lands on its target; halfway between two opposite directions the blend would
    // be a zero vector.
    Run(LookAt(entity, YxVector(1, 1, 5), 1.0f, FALSE, Transfo3D::kAxisMinusZ));
    ExpectNear(Orientation(entity).dir, YxVector(0, 0, -1));
    ExpectNear(Orientation(entity).up, YxVector(0, 1, 0));
}

TEST_F(Transfo3DConstraints, LookAtAPointStraightAboveTakesTheEntitysUpAsReference) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    entity->Rotate(0, 0, 1, std::numbers::pi_v<float> / 2);
    // Checks the sense of the quarter turn before the block runs: up goes from Y to X while dir
    // stays on Z. The last expectation depends on this start.
    ExpectNear(Orientation(entity).up, YxVector(1, 0, 0));
    // The direction to the point is parallel to the world's Y, which therefore cannot settle the
    // roll. The entity's up, (1, 0, 0), is at right angles to both the old and the new dir, so it
    // can stay as it is.
    Run(LookAt(entity, YxVector(0, 4, 0), 0.5f, FALSE));
    // Halfway from (0, 0, 1) to (0, 1, 0); the world's Y would have tilted the up axis.
    ExpectNear(Orientation(entity).dir, Unit(0, 1, 1));
    ExpectNear(Orientation(entity).up, YxVector(1, 0, 0));
}

TEST_F(Transfo3DConstraints, LookAtAPointOnTheEntityChangesNothingAndStillFinishes) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(2, 3, 4));
    // The point equals the entity's position, so there is no direction to aim at. The rotation
    // makes the start differ from the identity, so that a block resetting the orientation would be
    // noticed.
    entity->Rotate(1, 1, 0, 0.4f);
    const Axes before = Orientation(entity);
    ZMBehavior *block = LookAt(entity, YxVector(2, 3, 4), 1.0f, FALSE);
    const ZMFrameRecord &record = Run(block);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_TRUE(Fired(record, "Out"));
    ExpectNear(Orientation(entity).dir, before.dir);
    ExpectNear(Orientation(entity).up, before.up);
}

TEST_F(Transfo3DConstraints, LookAtWithoutTargetTouchesNeitherInNorOut) {
    ZMBehavior *block = NewBlock("Look At", nullptr);
    const ZMFrameRecord &record = Run(block);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
    // The target is checked before the input is switched off, so a failed run leaves the input
    // active and fires no output.
    EXPECT_TRUE(block->IsInputActive(0));
    EXPECT_FALSE(Fired(record, "Out"));
}

TEST_F(Transfo3DConstraints, LookAtOfTheOlderLayoutLooksAtAnObject) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *object = m_Kit.MakeEntity("Object", YxVector(0, 0, -7));
    ZMBehavior *block = NewBlock("Look At", entity);
    // Removing the position input gives the older layout: the object moves to input 0, the speed
    // to 1 and the hierarchy switch to 2. The removed parameter is handed back, and the caller has
    // to destroy it.
    ZMDestroyObject(block->RemoveInputParameter(0));
    ASSERT_EQ(block->GetInputParameterCount(), 3);
    SetObject(block, 0, object);
    SetInput(block, 1, 1.0f);
    const BOOL timeBased = FALSE;
    block->SetLocalParameterValue(0, &timeBased, sizeof(BOOL));
    Run(block);
    ExpectNear(Orientation(entity).dir, YxVector(0, 0, -1));
}

TEST_F(Transfo3DConstraints, AlignAxisToDirectionLeavesAnOrthonormalFrameAndTheScale) {
    const YxVector direction = Unit(1, -2, 0.5);
    // The expectations below read codes 1 and 2 as the right axis, 3 and 4 as up, 5 and 6 as dir,
    // with odd codes positive and even ones negative. One reference, (99, 0, 0), is the vector
    // that "Position On Curve" stores on reset.
    for (int code = Transfo3D::kAxisX; code <= Transfo3D::kAxisMinusZ; ++code)
        for (const YxVector &reference : {YxVector(0, 1, 0), YxVector(99, 0, 0), YxVector(0.2f, 0, 1)}) {
            // A new entity for each pair of code and reference gives all 18 cases the same rotated
            // start. The three scale factors differ, so swapped or lost factors show.
            ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
            entity->Rotate(1, 2, 3, 0.8f);
            entity->SetScale(2, 3, 4);
            const Axes before = Orientation(entity);
            const YxVector kept =
                Transfo3D::AlignAxisToDirection(entity, direction, code, 0, reference, 0.6f, FALSE, FALSE);
            SCOPED_TRACE("code " + std::to_string(code) + " reference x " + std::to_string(reference.x));
            const Axes after = Orientation(entity);
            ExpectOrthonormal(after);
            ExpectNear(LocalScale(entity), YxVector(2, 3, 4));
            // The aimed axis: 60 % of the way from where it was, toward the
            // direction (against it for the even codes).
            const double sign = code % 2 ? 1 : -1;
            const YxVector &was = code <= 2 ? before.right : (code <= 4 ? before.up : before.dir);
            const YxVector &now = code <= 2 ? after.right : (code <= 4 ? after.up : after.dir);
            // The blend is made per component and normalised afterwards. A component at 0.5 with a
            // target of -0.436 becomes 0.5 - 0.936 * 0.6, about -0.062, before the normalisation.
            ExpectNear(now, Unit(was.x + (sign * direction.x - was.x) * 0.6,
                                 was.y + (sign * direction.y - was.y) * 0.6,
                                 was.z + (sign * direction.z - was.z) * 0.6));
            // The returned vector is the axis that holds the roll. It is up, except when up itself
            // is being aimed; then right takes its place.
            ExpectNear(kept, code == 3 || code == 4 ? after.right : after.up);
        }
}

TEST_F(Transfo3DConstraints, AlignAxisToDirectionCarriesTheYReferenceStably) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    YxVector reference(0, 0, 1);
    YxVector first;
    for (int call = 0; call < 3; ++call) {
        // The result of one call is the reference of the next, so the frame must not drift once it
        // is aligned. The direction (1, 1, 0) is not a unit vector, yet the up axis has to come
        // out as one.
        reference = Transfo3D::AlignAxisToDirection(entity, YxVector(0, 1, 0) + YxVector(1, 0, 0), 3, 0,
                                                    reference, 1, FALSE, FALSE);
        if (call == 0)
            first = reference;
        ExpectNear(reference, first);
        ExpectNear(Orientation(entity).right, reference);
    }
    ExpectNear(Orientation(entity).up, Unit(1, 1, 0));
}

TEST_F(Transfo3DConstraints, AlignAxisToDirectionAlongTheReferenceStillBuildsAFrame) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    // Direction and reference are parallel, so their cross product is zero and gives no side axis.
    // The test asks for a proper frame with the right dir and leaves the roll open.
    Transfo3D::AlignAxisToDirection(entity, YxVector(0, 1, 0), Transfo3D::kAxisZ, 0, YxVector(0, 1, 0), 1,
                                    FALSE, FALSE);
    ExpectOrthonormal(Orientation(entity));
    ExpectNear(Orientation(entity).dir, YxVector(0, 1, 0));
}

TEST_F(Transfo3DConstraints, KeepAtConstantDistanceLandsAtTheDistanceWithoutAttenuation) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(0, 0, 10));
    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(1, 0, 0));
    ZMBehavior *block = NewBlock("Keep At Constant Distance", entity);
    SetObject(block, 1, referential);
    SetInput(block, 0, YxVector(0, 0, 0));
    SetInput(block, 2, 4.0f);
    Run(block);
    SCOPED_TRACE("toward the referential's position");
    const YxVector along = Unit(-1, 0, 10);
    // The point is the referential's origin in its own frame, (1, 0, 0) in the world. The offset
    // (-1, 0, 10) is about 10.05 long; 4 units along it end near (0.602, 0, 3.980). With no
    // attenuation one frame covers the whole way.
    ExpectNear(Position(entity), YxVector(1, 0, 0) + along * 4.0f, 1e-4f);
}

TEST_F(Transfo3DConstraints, KeepAtConstantDistanceOnThePointMovesAlongZDamped) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(1, 2, 3));
    ZMBehavior *block = NewBlock("Keep At Constant Distance", entity);
    SetInput(block, 0, YxVector(1, 2, 3));
    SetInput(block, 2, 2.0f);
    SetInput(block, 3, 1.0f);
    const BOOL timeBased = FALSE;
    block->SetLocalParameterValue(0, &timeBased, sizeof(BOOL));
    Run(block);
    // The entity sits on the point, so there is no offset to follow. The expected value takes a
    // distance of 0.001 along Z instead: the error is 0.001 - 2 = -1.999, the attenuation of 1
    // halves it, and z ends at 2.0005.
    ExpectNear(Position(entity), YxVector(1, 2, 3 + (0.001f - 2.0f) / 2));
}

TEST_F(Transfo3DConstraints, KeepAtConstantDistanceTimeBasedAtNoTimeDoesNotMove) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(0, 0, 10));
    ZMBehavior *block = NewBlock("Keep At Constant Distance", entity);
    SetInput(block, 0, YxVector(0, 0, 0));
    SetInput(block, 2, 1.0f);
    block->ActivateInput(0);
    ZMBehaviorContext &context = m_Kit.Context().GetBehaviorContext();
    // The block is executed by hand here because the test needs a frame of no length, so the time
    // step is written straight into the shared context.
    context.DeltaTime = 0;
    EXPECT_EQ(block->Execute(0), ZMBR_OK);
    ExpectNear(Position(entity), YxVector(0, 0, 10));
    EXPECT_TRUE(block->IsOutputActive(0));
    SCOPED_TRACE("an attenuation of 1 halves the step at 10 ms");
    SetInput(block, 3, 1.0f);
    context.DeltaTime = 10;
    block->Execute(10);
    // The entity is 10 from the point and should be 1 from it. Half of the error of 9 is 4.5,
    // which leaves z at 5.5.
    ExpectNear(Position(entity), YxVector(0, 0, 5.5f));
}

TEST_F(Transfo3DConstraints, KeepAtConstantDistanceOfTheOlderLayoutFollowsItsFirstInput) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(0, 0, 10));
    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(0, 0, 2));
    ZMBehavior *block = NewBlock("Keep At Constant Distance", entity);
    ZMDestroyObject(block->RemoveInputParameter(0));
    SetObject(block, 0, referential);
    SetInput(block, 1, 3.0f);
    Run(block);
    // The referential is at z = 2 and the entity on its +Z side, so a distance of 3 gives 2 + 3 =
    // 5.
    ExpectNear(Position(entity), YxVector(0, 0, 5));
}

TEST_F(Transfo3DConstraints, MimicCopiesPositionOrientationAndScaleAtTheirSpeeds) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *model = m_Kit.MakeEntity("Model", YxVector(4, 0, 0));
    model->Rotate(0, 1, 0, 1.0f);
    model->SetScale(3, 3, 3);
    ZMBehavior *block = NewBlock("Mimic", entity);
    SetObject(block, 0, model);
    SetInput(block, 2, 0.25f);
    SetInput(block, 4, 0.5f);
    SetInput(block, 6, 1.0f);
    SetInput<BOOL>(block, 5, TRUE);
    const BOOL timeBased = FALSE;
    block->SetLocalParameterValue(0, &timeBased, sizeof(BOOL));
    Run(block);
    // Each part moves by its own speed: a quarter of the 4 units gives x = 1, and the scale at
    // speed 1 reaches 3 at once.
    ExpectNear(Position(entity), YxVector(1, 0, 0));
    ExpectNear(LocalScale(entity), YxVector(3, 3, 3));
    // A second entity turned by half of the model's angle gives the expected axis, so the test
    // needs no assumption about the sense of a rotation around Y.
    ZM3dEntity *halfway = m_Kit.MakeEntity("Halfway");
    halfway->Rotate(0, 1, 0, 0.5f);
    ExpectNear(Orientation(entity).dir, Orientation(halfway).dir);
}

TEST_F(Transfo3DConstraints, MimicWithoutAnObjectIsDoneWithNothingMoved) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(1, 1, 1));
    ZMBehavior *block = NewBlock("Mimic", entity);
    const ZMFrameRecord &record = Run(block);
    // A missing object is not an error here, unlike the missing target of "Look At": the block
    // reports success and the graph flows on.
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_TRUE(Fired(record, "Out"));
    ExpectNear(Position(entity), YxVector(1, 1, 1));
}

TEST_F(Transfo3DConstraints, LookAtPosTurnsTheZAxisByItsSpeedAndSkipsAPointStraightAbove) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    entity->SetScale(2, 2, 2);
    ZMBehavior *block = NewBlock("Look At Pos", entity);
    SetInput(block, 0, YxVector(5, 0, 0));
    SetInput(block, 1, 0.5f);
    Run(block);
    // Half the way is covered in a single default frame; the speed is taken per frame and not
    // scaled by time.
    ExpectNear(Orientation(entity).dir, Unit(1, 0, 1));
    ExpectNear(LocalScale(entity), YxVector(2, 2, 2));

    ZM3dEntity *below = m_Kit.MakeEntity("Below");
    ZMBehavior *above = NewBlock("Look At Pos", below);
    SetInput(above, 0, YxVector(0, 3, 0));
    SetInput(above, 1, 1.0f);
    Run(above);
    // Even at full speed the entity keeps its dir when the point is straight above, where "Look
    // At" would turn to it.
    ExpectNear(Orientation(below).dir, YxVector(0, 0, 1));
}

} // namespace
