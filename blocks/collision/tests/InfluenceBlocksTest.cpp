// "Home on Entity" and "Avoid Obstacles" steer their targets, one step per
// activation.

#include "CollisionBlocksFixture.h"

#include <cmath>

namespace {

// Input positions handed to Run. The first activation of a homing goes in through kIn, and the
// steps after it through kLoopIn.
enum { kIn, kLoopIn };

YxVector DirectionOf(ZM3dEntity *iEntity) {
    YxVector direction, up;
    iEntity->GetOrientation(&direction, &up);
    return direction;
}

// A zero-length vector that gets normalised shows up as NaN or infinity in some component, so all
// three are checked.
bool Finite(const YxVector &iVector) {
    return std::isfinite(iVector.x) && std::isfinite(iVector.y) && std::isfinite(iVector.z);
}

// A unit box at the origin heading along +z, and a destination ahead.
class HomeOnEntity : public CollisionBlocksFixture {
protected:
    // The destination is the block's input object 0. The homer comes from the block's target, so
    // the two are wired in different ways.
    HomeOnEntity() {
        m_Homer = MakeBox("Homer", Cube(YxVector(0, 0, 0)));
        m_Destination = MakeBox("Destination", Cube(YxVector(0, 0, 5)));
        m_Block = NewBlock("Home on Entity", m_Homer);
        LastGraph().SetObject(m_Block, 0, m_Destination);
    }
    const ZMFrameRecord &Step() { return Run(m_Block, kLoopIn); }

    ZM3dEntity *m_Homer = nullptr;
    ZM3dEntity *m_Destination = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(HomeOnEntity, StepsStraightToTheDestinationAndReachesItBeforeItsObstacle) {
    // The destination is also registered as an obstacle, so one box could answer for both outputs.
    // The end of the test settles which one fires.
    m_Collisions->AddObstacle(m_Destination);
    for (int step = 1; step <= 3; ++step) {
        // Only the first pass enters by kIn. With the default step length each activation moves
        // the homer by 1, so z is 1, 2 and 3 after the three passes.
        const ZMFrameRecord &record = step == 1 ? Run(m_Block, kIn) : Step();
        EXPECT_TRUE(Fired(record, "Loop Out")) << step;
        ExpectNear(PositionOf(m_Homer), YxVector(0, 0, float(step)));
        ExpectNear(DirectionOf(m_Homer), YxVector(0, 0, 1));
    }
    // At z = 4 the destination pushes back as hard as it pulls; the heading stays.
    EXPECT_TRUE(Fired(Step(), "Loop Out"));
    ExpectNear(DirectionOf(m_Homer), YxVector(0, 0, 1));
    // This is the fifth activation. Reaching the destination takes precedence over reaching the
    // same box as an obstacle, and output 0 names the entity that was reached.
    const ZMFrameRecord &reach = Step();
    EXPECT_TRUE(Fired(reach, "Target Reach"));
    EXPECT_FALSE(Fired(reach, "Obstacle Reach"));
    EXPECT_EQ(LastGraph().Output<ZM_ID>(m_Block, 0), m_Destination->GetID());
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
}

TEST_F(HomeOnEntity, TheHeadingTurnsATenthOfTheWayWhileTheStepFollowsTheOldDirection) {
    Place(m_Destination, Cube(YxVector(10, 0, 0)));
    // The destination lies along +x while the homer faces +z. With inertia 0 the new heading is
    // 0.9 of the old one plus 0.1 of the wanted one, (0.1, 0, 0.9) before normalising. With
    // inertia 1 the old heading stays.
    const struct {
        float inertia;
        YxVector direction;
    } cases[] = {
        {0, Normalize(YxVector(0.1f, 0, 0.9f))},
        {1, YxVector(0, 0, 1)},
    };
    for (const auto &c : cases) {
        // The second case expects +z and (0, 0, 2) again, so it relies on Place undoing both the
        // move and the turn of the first.
        Place(m_Homer, Cube(YxVector(0, 0, 0)));
        // Input 1 is the length of a step and input 2 the inertia. A step of 2 along the old +z
        // ends at z = 2 in both cases, whatever the new heading is.
        LastGraph().SetInput(m_Block, 1, 2.0f);
        LastGraph().SetInput(m_Block, 2, c.inertia);
        EXPECT_TRUE(Fired(Run(m_Block, kIn), "Loop Out"));
        ExpectNear(PositionOf(m_Homer), YxVector(0, 0, 2));
        ExpectNear(DirectionOf(m_Homer), c.direction);
        // Turning the homer rewrites its orientation, which must not stretch or shrink it.
        YxVector scale;
        m_Homer->GetScale(&scale);
        ExpectNear(scale, YxVector(1, 1, 1));
    }
}

TEST_F(HomeOnEntity, AnObstacleInReachTurnsTheHeadingAndOneReachedStopsIt) {
    // The rock spans x from -1.3 to -0.3 and the homer from -0.5 to 0.5, so the boxes already
    // overlap by 0.2. The first activation still loops out: overlapping at the side does not count
    // as reaching.
    ZM3dEntity *rock = MakeBox("Rock", Cube(YxVector(-0.8f, 0, 0.5f)));
    m_Collisions->AddObstacle(rock);
    LastGraph().SetInput(m_Block, 2, 0.0f);
    const ZMFrameRecord &first = Run(m_Block, kIn);
    EXPECT_TRUE(Fired(first, "Loop Out"));
    // The destination is straight ahead and adds nothing along x, so a positive x can only come
    // from the rock at negative x. The bound tests the side and a minimum size, not an exact
    // angle.
    EXPECT_GT(DirectionOf(m_Homer).x, 0.05f) << "pushed away from the rock";
    // Now the rock's centre is exactly 1 ahead along +z, one default step away, so this step runs
    // into it.
    Place(m_Homer, Cube(YxVector(-0.8f, 0, -0.5f)));
    const ZMFrameRecord &hit = Step();
    EXPECT_TRUE(Fired(hit, "Obstacle Reach"));
    EXPECT_EQ(LastGraph().Output<ZM_ID>(m_Block, 0), rock->GetID());
}

TEST_F(HomeOnEntity, ATargetThatIsAnObstacleOrStandsOnItsDestinationStaysFinite) {
    m_Collisions->AddObstacle(m_Homer);
    // Both centres coincide, so the way to the destination has zero length, and the homer, an
    // obstacle itself, is at zero distance from itself. The step length of 0 keeps it there. The
    // heading has to stay +z instead of turning into NaN.
    Place(m_Destination, Cube(YxVector(0, 0, 0), 0.1f));
    LastGraph().SetInput(m_Block, 1, 0.0f);
    Run(m_Block, kIn);
    EXPECT_TRUE(Finite(PositionOf(m_Homer)));
    ExpectNear(DirectionOf(m_Homer), YxVector(0, 0, 1));
}

TEST_F(CollisionBlocksFixture, HomeOnEntityWithoutTargetOrDestinationStops) {
    // The first block has a target but no destination, the second a destination but no usable
    // target. Both consume their input, fire no output and report ZMBR_TARGETERROR.
    ZMBehavior *homeless = NewBlock("Home on Entity", MakeBox("Homer", Cube(YxVector(0, 0, 0))));
    ZMBehavior *aimless = NewBlock("Home on Entity", m_Owner);
    GraphOf(aimless).SetObject(aimless, 0, MakeBox("Destination", Cube(YxVector(0, 0, 5))));
    for (ZMBehavior *block : {homeless, aimless}) {
        const ZMFrameRecord &record = Run(block);
        EXPECT_TRUE(record.fired.empty());
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
        EXPECT_FALSE(block->IsInputActive(0));
    }
}

// "Avoid Obstacles": a unit box at the origin.

class AvoidObstacles : public CollisionBlocksFixture {
protected:
    AvoidObstacles() {
        m_Walker = MakeBox("Walker", Cube(YxVector(0, 0, 0)));
        m_Block = NewBlock("Avoid Obstacles", m_Walker);
    }
    // Runs the block once and returns the direction from output 0. It also expects "Loop Out" and
    // ZMBR_OK, so it suits only a block that has a target. Inputs 0, 2 and 4 are set afresh on
    // each call, so no value lingers from an earlier one.
    YxVector Ask(const YxVector &iDirection, float iInertia = 0.5f, BOOL iKeepOnFloor = TRUE) {
        LastGraph().SetInput(m_Block, 0, iDirection);
        LastGraph().SetInput(m_Block, 2, iInertia);
        LastGraph().SetInput(m_Block, 4, iKeepOnFloor);
        EXPECT_TRUE(Fired(Run(m_Block), "Loop Out"));
        EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
        return LastGraph().Output<YxVector>(m_Block, 0);
    }

    ZM3dEntity *m_Walker = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(AvoidObstacles, NothingInReachGivesTheNormalisedDirectionInTheReferential) {
    ExpectNear(Ask(YxVector(0, 0, 2)), YxVector(0, 0, 1));
    SCOPED_TRACE("no inertia and no push");
    // With inertia 0 and no obstacle there is neither a kept direction nor a push to mix, and the
    // asked direction must still come back with length 1.
    ExpectNear(Ask(YxVector(0, 0, 2), 0), YxVector(0, 0, 1));
    ZM3dEntity *turned = m_Kit.MakeEntity("Turned");
    const YxVector dir(1, 0, 0), up(0, 1, 0);
    // The referential's forward axis now points along world x. The answer is still (1, 0, 0)
    // because it is given in the referential's own axes; in world axes it would lie along z.
    turned->SetOrientation(&dir, &up);
    LastGraph().SetObject(m_Block, 1, turned);
    ExpectNear(Ask(YxVector(3, 0, 0)), YxVector(1, 0, 0));
    ExpectNear(Ask(YxVector(3, 0, 0), 0), YxVector(1, 0, 0));
    SCOPED_TRACE("it never moves along the direction");
    ExpectNear(PositionOf(m_Walker), YxVector(0, 0, 0));
}

TEST_F(AvoidObstacles, AnObstacleBesidePushesAndOneStraightAboveOnlyWithoutTheFloor) {
    // The gap between the boxes is 0.5. At inertia 0.5 the push along -x weighs as much as the
    // direction along +z, which gives (-1, 0, 1) before normalising.
    ZM3dEntity *beside = MakeBox("Beside", Cube(YxVector(1.5f, 0, 0)));
    m_Collisions->AddObstacle(beside);
    ExpectNear(Ask(YxVector(0, 0, 1)), Normalize(YxVector(-1, 0, 1)));

    Place(beside, Cube(YxVector(0, 1.5f, 0)));
    SCOPED_TRACE("pushes stay horizontal on a floor");
    ExpectNear(Ask(YxVector(0, 0, 1)), YxVector(0, 0, 1));
    // The push from above points along -y. Keeping on the floor drops it, and without that flag it
    // mixes in as the sideways push did.
    ExpectNear(Ask(YxVector(0, 0, 1), 0.5f, FALSE), Normalize(YxVector(0, -1, 1)));
}

TEST_F(AvoidObstacles, TheTargetIsLiftedOntoTheUpperFloorThoughTheLowerIsNearer) {
    // The walker's bottom is at -0.5, so the ground is 0.1 below it and the deck 0.7 above. It
    // goes to the deck, and its centre ends at 0.2 + 0.5 = 0.7.
    MakeSquareFloor("Ground", -0.6f);
    MakeSquareFloor("Deck", 0.2f);
    Ask(YxVector(0, 0, 1));
    ExpectNear(PositionOf(m_Walker), YxVector(0, 0.7f, 0));
    MakeBox("Far", Cube(YxVector(50, 0, 0)));
    // From y = 3 the bottom is at 2.5 with both floors below. The deck is met first, so the result
    // is 0.7 again.
    Place(m_Walker, Cube(YxVector(0, 3, 0)));
    Ask(YxVector(0, 0, 1));
    SCOPED_TRACE("down onto the floor below");
    ExpectNear(PositionOf(m_Walker), YxVector(0, 0.7f, 0));
}

TEST_F(AvoidObstacles, ATargetDeclaredAnObstacleAddsNoPushOfItsOwn) {
    m_Collisions->AddObstacle(m_Walker);
    // Inertia 0 gives the asked direction no weight against a push, so a push from the walker's
    // own box would show in full.
    const YxVector direction = Ask(YxVector(0, 0, 1), 0);
    EXPECT_TRUE(Finite(direction));
    ExpectNear(direction, YxVector(0, 0, 1));
}

TEST_F(CollisionBlocksFixture, AvoidObstaclesWithoutATargetLoopsOut) {
    ZMBehavior *block = NewBlock("Avoid Obstacles", m_Owner);
    // Unlike "Home on Entity", this block keeps its loop going without a target and reports the
    // error only through its result.
    EXPECT_TRUE(Fired(Run(block), "Loop Out"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
}

} // namespace
