// A follower's checks against the others, the path-finding obstacles and
// the blocked squares of its grid, and its blocked detection, each from
// set positions and headings.

#include "GridFollowerFixture.h"

#include <cmath>

namespace {

// Sets walkers on an empty 16 by 16 grid at the origin, so world x and z can be read directly as
// squares. All walkers report to one shared block unless a setup brings its own, so outputs must
// be taken before the follower under test is sensed.
class GridFollowerDetectTest : public GridFollowerFixture {
protected:
    GridFollowerDetectTest() : m_Grid(NamedGrid("A", 16, 16, YxVector(0, 0, 0))) {}

    // A follower of a straight path along its row, its character at the
    // position facing the heading, with the obstacle attribute unless the
    // radius is negative.
    GridPathFollower &Walker(const YxVector &iAt, const YxVector &iHeading, int iMask = 1,
                             float iRadius = 0.5f, float iAvoid = 1.0f, GridFollowerSetup iSetup = {}) {
        ZMJoyCharacter &joy = Joy(iAt);
        const YxVector up(0, 1, 0);
        joy.Character()->SetOrientation(&iHeading, &up);
        if (iRadius >= 0.0f)
            Obstacle(joy.Character(), iMask, iRadius, iAvoid);
        // The path stays in the walker's row and runs to the far side: from (4.5, 8.5) to column
        // 15 of row 8, but from x = 8.5 to column 0. The heading is set separately and may point
        // against the path.
        const int row = static_cast<int>(iAt.z);
        GridPath path = Keep({iAt, Centre(m_Grid, iAt.x < 8 ? 15 : 0, row), false});
        if (!iSetup.behavior)
            iSetup.behavior = m_Block;
        return Follow(joy, path, iSetup);
    }
    // Every follower knows its place and heading, as after a frame.
    void Prime() {
        for (auto &follower : m_Followers) {
            follower->RunPhase();
            follower->RunMessage();
        }
    }
    // Runs one follower only, so outputs and pushes seen afterwards are its own. No message step
    // follows, which keeps the character from walking on and blurring the expected positions.
    void Sense(GridPathFollower &ioFollower) {
        ioFollower.RunPhase();
        ioFollower.Detect();
    }
    static YxVector RightOf(ZM3dEntity *iEntity) {
        YxVector dir, up, right;
        iEntity->GetOrientation(&dir, &up, &right);
        return right;
    }

    ZMGrid *m_Grid;
    ZMBehavior *m_Block = Block(7);
};

const YxVector kEast(1, 0, 0);
const YxVector kWest(-1, 0, 0);

TEST_F(GridFollowerDetectTest, FollowersWithinBothCollisionRadiiAreCollidedAndPushedApart) {
    struct Case {
        float distance;
        int otherMask;
        bool collides;
        // How far self is moved back. Both collision radii are 0.5, so at distance 0.8 the overlap
        // is 1.0 - 0.8 = 0.2, and at exactly 1.0 they touch, which counts as a collision without a
        // push. Self has mask 1: mask 3 shares a bit with it and collides, mask 2 shares none and
        // is ignored.
        float push;
    } cases[] = {
        {1.0f, 1, true, 0.0f}, {0.8f, 3, true, 0.2f}, {1.2f, 1, false, 0.0f}, {0.8f, 2, false, 0.0f}};
    for (const Case &c : cases) {
        ClearWalkers();
        const YxVector at(4.5f, 0, 8.5f);
        GridPathFollower &self = Walker(at, kEast);
        GridPathFollower &other = Walker(at + YxVector(c.distance, 0, 0), kEast, c.otherMask, 0.5f, 0.2f);
        Prime();
        // Drops whatever setting up and priming left active on the shared block.
        TakeOutputs(m_Block);
        Sense(self);
        const int outputs = TakeOutputs(m_Block);
        // Looks at the collision bit alone, as other outputs may be active in the same step.
        EXPECT_EQ((outputs & (1 << GRIDFOLLOWER_OUT_COLLISION)) != 0, c.collides) << c.distance;
        if (c.collides) {
            EXPECT_EQ(m_Block->GetOutputParameterObject(GRIDFOLLOWER_PARAM_COLLISION), other.GetCharacter());
        }
        const YxVector now = PositionOf(self.GetCharacter());
        EXPECT_NEAR(now.x, at.x - c.push, 1e-5) << "pushed away from the other by the overlap";
        EXPECT_NEAR(now.z, at.z, 1e-5);
    }
}

TEST_F(GridFollowerDetectTest, AnAvoidedFollowerComingTowardsCausesASideStep) {
    struct Case {
        YxVector otherHeading;
        bool sideStep;
    } cases[] = {{kEast, false}, {kWest, true}};
    for (const Case &c : cases) {
        ClearWalkers();
        GridPathFollower &self = Walker(YxVector(4.5f, 0, 8.5f), kEast);
        // At distance 1.3 the pair is outside the collision radii, 0.5 + 0.5, but inside the avoid
        // radii, 1.0 + 1.0. The other's path leads east in both cases, so only its heading decides
        // whether it is coming closer.
        GridPathFollower &other = Walker(YxVector(5.8f, 0, 8.5f), c.otherHeading);
        Prime();
        TakeOutputs(m_Block);
        Sense(self);
        const int outputs = TakeOutputs(m_Block);
        EXPECT_EQ(outputs, 1 << GRIDFOLLOWER_OUT_AVOID) << "avoided in any case, not collided";
        EXPECT_EQ(m_Block->GetOutputParameterObject(GRIDFOLLOWER_PARAM_AVOID), other.GetCharacter());
        EXPECT_EQ(self.GetTurnCountdown(), c.sideStep ? 10 : 0);
        if (c.sideStep) {
            EXPECT_EQ(self.GetDesiredDirection(), RightOf(self.GetCharacter()));
        }
    }
}

TEST_F(GridFollowerDetectTest, AnObstacleAheadCausesASideStepOneBehindOnlyTheOutput) {
    struct Case {
        float offset;
        bool sideStep;
    } cases[] = {{1.0f, true}, {-1.0f, false}};
    for (const Case &c : cases) {
        ClearWalkers();
        GridPathFollower &self = Walker(YxVector(4.5f, 0, 8.5f), kEast);
        ZM3dEntity *obstacle = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Post"));
        m_Level->AddObject(obstacle);
        Context().GetCurrentScene()->Activate(obstacle, FALSE);
        // About 1.02 away in both cases, beyond the collision radii of 0.5 + 0.3, so only the
        // avoid output is expected. The offset of 0.2 in z puts the post to one side, which gives
        // the step a definite direction.
        obstacle->SetPosition(4.5f + c.offset, 0, 8.7f);
        Obstacle(obstacle, 1, 0.3f, 0.0f);
        Prime();
        TakeOutputs(m_Block);
        Sense(self);
        EXPECT_EQ(TakeOutputs(m_Block), 1 << GRIDFOLLOWER_OUT_AVOID) << c.offset;
        EXPECT_EQ(m_Block->GetOutputParameterObject(GRIDFOLLOWER_PARAM_AVOID), obstacle);
        // Ten times the countdown that an oncoming follower causes.
        EXPECT_EQ(self.GetTurnCountdown(), c.sideStep ? 100 : 0);
        if (c.sideStep) {
            // Facing +x, its right is -z: away from the obstacle at z + 0.2.
            EXPECT_EQ(self.GetDesiredDirection(), RightOf(self.GetCharacter()));
        }
        // ClearWalkers destroys characters only. Without this the post would still count as an
        // obstacle in the next case.
        obstacle->RemoveAttribute(m_ObstacleAttribute);
    }
}

TEST_F(GridFollowerDetectTest, ACharacterWithoutTheObstacleAttributeGetsNoChecks) {
    GridFollowerSetup setup;
    // Each frame lasts 100 ms, so a walker that was being checked for standing still would be
    // blocked early in the loop.
    setup.maxBlockedTime = 10;
    GridPathFollower &self = Walker(YxVector(4.5f, 0, 8.5f), kEast, 1, -1.0f, 1.0f, setup);
    Walker(YxVector(4.9f, 0, 8.5f), kEast);
    // Gives the square check something to find next to the walker, as the second walker 0.4 away
    // does for the collision check. Neither may have an effect.
    Set(Layer(m_Grid, m_Walk), 4, 9, 255);
    Prime();
    for (int frame = 0; frame < 10; ++frame) {
        m_Clock.Advance(100.0);
        Sense(self);
        EXPECT_EQ(TakeOutputs(m_Block), 0);
        EXPECT_EQ(self.GetState(), GRIDFOLLOWER_FOLLOWING);
    }
    EXPECT_EQ(PositionOf(self.GetCharacter()), YxVector(4.5f, 0, 8.5f));
}

TEST_F(GridFollowerDetectTest, StandingStillForTheMaxBlockedTimeBlocks) {
    GridFollowerSetup setup;
    setup.maxBlockedTime = 500;
    // The two moves below lie on either side of 0.5: 0.6 counts as having moved on, 0.4 does not.
    setup.blockedDistance = -0.5f;
    GridPathFollower &self = Walker(YxVector(4.5f, 0, 8.5f), kEast, 1, 0.2f, 0.2f, setup);
    Sense(self);
    m_Clock.Advance(300.0);
    Sense(self);
    EXPECT_EQ(self.GetState(), GRIDFOLLOWER_FOLLOWING);
    self.GetCharacter()->Translate(0.6f, 0, 0);
    // Restarts the time at 300 ms. The check at 600 ms then sees only 300 ms of standing; counted
    // from the start it would be 600, over the limit of 500.
    Sense(self);
    m_Clock.Advance(300.0);
    Sense(self);
    EXPECT_EQ(self.GetState(), GRIDFOLLOWER_FOLLOWING) << "moving farther restarted the time";
    self.GetCharacter()->Translate(0.4f, 0, 0);
    // Now at 850 ms, 550 after the restart. Had the move of 0.4 restarted the time as well, the
    // follower would still be following.
    m_Clock.Advance(250.0);
    Sense(self);
    EXPECT_EQ(self.GetState(), GRIDFOLLOWER_BLOCKED) << "within the blocked distance of where it was";
}

TEST_F(GridFollowerDetectTest, BlockedSquaresPushOutOnlyWithinTheSquareRadius) {
    struct Case {
        YxVector at;
        int wallX, wallZ;
        // The square radius is 0.4, and a push moves the character out to just that distance from
        // the wall's edge. In the first case the wall begins at z = 9, so 8.7 is 0.3 away and
        // moves to 9 - 0.4 = 8.6.
        YxVector expected;
    } cases[] = {
        {{8.5f, 0, 8.7f}, 8, 9, {8.5f, 0, 8.6f}}, // below the wall, 0.3 from it
        {{8.5f, 0, 8.5f}, 8, 9, {8.5f, 0, 8.5f}}, // 0.5 from it: outside the radius
        {{8.7f, 0, 8.5f}, 9, 8, {8.6f, 0, 8.5f}}, // beside the wall
        {{8.5f, 0, 9.3f}, 8, 8, {8.5f, 0, 9.4f}}, // above the wall
        {{9.3f, 0, 8.5f}, 8, 8, {9.4f, 0, 8.5f}}, // right of the wall
    };
    for (const Case &c : cases) {
        ClearWalkers();
        ZMLayer *walk = Layer(m_Grid, m_Walk);
        // Mask 0 shares no bit with other objects, so only the squares can move this walker.
        GridPathFollower &self = Walker(c.at, kEast, 0, 0.4f);
        // Placed after the path has been solved, so the wall takes no part in the search and acts
        // on the detection alone.
        Set(walk, c.wallX, c.wallZ, 255);
        Sense(self);
        const YxVector now = PositionOf(self.GetCharacter());
        EXPECT_NEAR(now.x, c.expected.x, 1e-5) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(now.z, c.expected.z, 1e-5) << c.at.x << "," << c.at.z;
        // The grid is shared by the cases; a wall left standing could push the next walker too.
        Set(walk, c.wallX, c.wallZ, 0);
    }
}

} // namespace
