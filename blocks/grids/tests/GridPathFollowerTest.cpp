// Followers walking joystick characters along kept paths: to the end of a
// path across two grids, through the teleporter phases on the fake clock,
// back and forth, with their settings brought into range, and silent once
// blocked.

#include "GridFollowerFixture.h"

#include "engine/core/ZMMessage.h"
#include "foundation/math/YxRandom.h"

#include <cmath>
#include <string>

namespace {

// m_A and m_B stay null until TwoGrids has run, so a test that reads them or m_Goal has to call it
// first.
class GridPathFollowerTest : public GridFollowerFixture {
protected:
    // Grid A at the origin with a Start linker at (6, 3), grid B beside it
    // with the End linker at (1, 4); the kept path walks from (1, 3) in A
    // to (6, 4) in B.
    GridPath TwoGrids() {
        m_A = NamedGrid("A", 8, 8, YxVector(0, 0, 0));
        m_B = NamedGrid("B", 8, 8, YxVector(20, 0, 0));
        Set(Layer(m_A, m_LinkA), 6, 3, GRIDLINKER_START);
        Set(Layer(m_B, m_LinkA), 1, 4, GRIDLINKER_END);
        m_Goal = Centre(m_B, 6, 4);
        GridPath path = Keep({Centre(m_A, 1, 3), m_Goal}, {{m_LinkA, 1.0f}});
        // An EXPECT rather than an ASSERT, since a failing ASSERT leaves with a plain return,
        // which a function that returns a value cannot contain.
        EXPECT_EQ(path.GetSegmentCount(), 2);
        return path;
    }
    // Frames until the follower leaves its state or the count runs out; the
    // frames it took.
    int RunWhile(GridPathFollower &iFollower, int iState, int iFrames = 3000) {
        int frame = 0;
        // If the state never changes the result is iFrames, which is how a test shows that the
        // follower waits. The limit also keeps a stuck follower from hanging the run.
        while (iFollower.GetState() == iState && frame < iFrames) {
            Frame();
            ++frame;
        }
        return frame;
    }

    ZMGrid *m_A = nullptr;
    ZMGrid *m_B = nullptr;
    YxVector m_Goal;
};

TEST_F(GridPathFollowerTest, WalksAcrossTwoGridsToTheEnd) {
    GridPath path = TwoGrids();
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 3));
    ZMBehavior *block = Block(7);
    GridFollowerSetup setup;
    setup.changeDirectionFactor = 0.3f;
    setup.behavior = block;
    GridPathFollower &follower = Follow(joy, path, setup);
    EXPECT_EQ(path.GetSegmentCount(), 0) << "the follower took the segments";
    int outputs = 0;
    bool sawB = false;
    for (int frame = 0; frame < 3000 && follower.GetState() != GRIDFOLLOWER_FINISHED; ++frame) {
        Frame();
        // Taking the outputs clears them, so they are gathered with OR over all frames. Otherwise
        // only those of the last frame would be left to check.
        outputs |= TakeOutputs(block);
        sawB |= follower.GetGrid() == m_B;
    }
    ASSERT_EQ(follower.GetState(), GRIDFOLLOWER_FINISHED);
    EXPECT_TRUE(sawB);
    // The follower finishes once the character is inside the reach radius of the goal, so its
    // position is not compared for equality.
    EXPECT_LT(FlatDistance(PositionOf(joy.Character()), m_Goal), follower.GetReachRadius());
    // The exact value, 16 + 32 + 64 = 112, also shows that none of the outputs 0 to 3 fired on the
    // way.
    EXPECT_EQ(outputs, (1 << 4) | (1 << 5) | (1 << 6)) << "the teleporter's three outputs";
    EXPECT_GT(joy.Steps(), 0);
    EXPECT_GT(joy.Turns(), 0);
}

TEST_F(GridPathFollowerTest, MessagesComeFromTheCharacterToItselfAndStopWhenBlocked) {
    GridPath path = TwoGrids();
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 3));
    const YxVector back(0, 0, -1), up(0, 1, 0);
    // Turned before the first frame runs, so that this frame holds turn messages alone and no step
    // forward.
    joy.Character()->SetOrientation(&back, &up);
    GridPathFollower &follower = Follow(joy, path);
    Frame();
    ZMCharacter *character = joy.Character();
    ZMMessageManager *messages = Context().GetMessageManager();
    // Without this check a frame with no messages at all would skip the loop below and pass.
    ASSERT_GT(character->GetLastFrameMessageCount(), 0);
    for (int at = 0; at < character->GetLastFrameMessageCount(); ++at) {
        ZMMessage *message = character->GetLastFrameMessage(at);
        const std::string name = messages->GetMessageTypeName(message->GetType());
        EXPECT_TRUE(name == "Joy_Left" || name == "Joy_Right") << name << ": facing away, it only turns";
        EXPECT_EQ(message->GetRecipient(), character);
        EXPECT_EQ(message->GetSenderID(), character->GetID());
    }
    EXPECT_GE(messages->AddMessageType("Joy_Down"), 0);
    // The count is that of the last frame, so one more frame has to run before the messages sent
    // earlier drop out of it.
    follower.SetState(GRIDFOLLOWER_BLOCKED);
    Frame();
    EXPECT_EQ(character->GetLastFrameMessageCount(), 0) << "no message in state 3";
}

TEST_F(GridPathFollowerTest, TeleporterPhasesRunOnTheClockAndWaitForAnOccupiedLinker) {
    GridPath path = TwoGrids();
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 3));
    ZMBehavior *block = Block(7);
    GridFollowerSetup setup;
    setup.changeDirectionFactor = 0.3f;
    setup.behavior = block;
    // The frame counts expected below fit a clock that moves 20 per frame: 100 / 20 = 5 frames to
    // enter, 200 / 20 = 10 to travel and 60 / 20 = 3 to leave.
    setup.enterTime = 100;
    setup.travelTime = 200;
    setup.exitTime = 60;
    GridPathFollower &follower = Follow(joy, path, setup);
    GridLinker *end = FindLinker(m_B, 1, 4);
    // Set by hand, as if another character were using the End linker. It has to be in place before
    // the follower reaches the Start linker.
    end->occupied = true;
    RunWhile(follower, GRIDFOLLOWER_FOLLOWING);
    ASSERT_EQ(follower.GetState(), GRIDFOLLOWER_ENTERING);
    // The mask 0x70 keeps bits 4 to 6, the teleporter's outputs, whatever else the block has put
    // out while walking.
    EXPECT_EQ(TakeOutputs(block) & 0x70, 1 << 4);
    // Getting the whole limit back means the state did not change in 30 frames, six times the 5
    // that entering needs.
    EXPECT_EQ(RunWhile(follower, GRIDFOLLOWER_ENTERING, 30), 30) << "waits while the End linker is occupied";
    end->occupied = false;
    // The stopwatch restarted every frame of the wait: the whole enter time again.
    EXPECT_EQ(RunWhile(follower, GRIDFOLLOWER_ENTERING), 5);
    EXPECT_EQ(follower.GetState(), GRIDFOLLOWER_TRAVELLING);
    // The test cleared this flag above, so the follower must have set it: the End linker is
    // claimed as the travel begins, not on arrival.
    EXPECT_TRUE(end->occupied);
    EXPECT_TRUE(follower.IsHidden());
    EXPECT_FALSE(joy.Character()->IsVisible());
    EXPECT_EQ(TakeOutputs(block) & 0x70, 1 << 5);
    EXPECT_EQ(RunWhile(follower, GRIDFOLLOWER_TRAVELLING), 10);
    EXPECT_EQ(follower.GetState(), GRIDFOLLOWER_LEAVING);
    EXPECT_TRUE(joy.Character()->IsVisible());
    // Exact equality holds because the character is placed on the square here rather than walked
    // to it.
    EXPECT_EQ(PositionOf(joy.Character()), Centre(m_B, 1, 4)) << "out on the End linker";
    EXPECT_EQ(TakeOutputs(block) & 0x70, 1 << 6);
    EXPECT_EQ(RunWhile(follower, GRIDFOLLOWER_LEAVING), 3);
    EXPECT_EQ(follower.GetState(), GRIDFOLLOWER_FOLLOWING);
    // The claim on the linker is held through the leaving phase and given up with the return to
    // following.
    EXPECT_FALSE(end->occupied);
}

TEST_F(GridPathFollowerTest, TeleporterOutputsOnlyOnABlockWithSevenOutputs) {
    GridPath path = TwoGrids();
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 3));
    // With four outputs the bits 4 to 6 do not exist on this block. The walk must still reach its
    // end, only without any output.
    ZMBehavior *block = Block(4);
    GridFollowerSetup setup;
    setup.behavior = block;
    GridPathFollower &follower = Follow(joy, path, setup);
    int outputs = 0;
    for (int frame = 0; frame < 3000 && follower.GetState() != GRIDFOLLOWER_FINISHED; ++frame) {
        Frame();
        outputs |= TakeOutputs(block);
    }
    EXPECT_EQ(follower.GetState(), GRIDFOLLOWER_FINISHED);
    EXPECT_EQ(outputs, 0);
}

TEST_F(GridPathFollowerTest, ToAndFroWalksTheLastSegmentBackAndForth) {
    GridPath path = TwoGrids();
    ZMJoyCharacter &joy = Joy(Centre(m_A, 1, 3));
    GridFollowerSetup setup;
    setup.changeDirectionFactor = 0.3f;
    setup.toAndFro = true;
    GridPathFollower &follower = Follow(joy, path, setup);
    int nearEnd = 0, nearGoal = 0;
    bool onB = false, wasNearEnd = false, wasNearGoal = false;
    const YxVector endSquare = Centre(m_B, 1, 4);
    for (int frame = 0; frame < 4000; ++frame) {
        Frame();
        ASSERT_NE(follower.GetState(), GRIDFOLLOWER_FINISHED);
        // onB latches, so frames are skipped only before the first arrival on B. A later return to
        // A fails the check below instead of being skipped.
        if (!onB && follower.GetGrid() != m_B)
            continue;
        onB = true;
        EXPECT_EQ(follower.GetGrid(), m_B) << "once on B it stays there";
        const YxVector at = PositionOf(joy.Character());
        const bool isNearEnd = FlatDistance(at, endSquare) < 0.6f,
                   isNearGoal = FlatDistance(at, m_Goal) < 0.6f;
        // Counts arrivals, not frames: a bool adds 0 or 1, and only the change from far to near
        // adds 1. Near flags of 0, 1, 1, 0, 1 count as 2.
        nearEnd += isNearEnd && !wasNearEnd;
        nearGoal += isNearGoal && !wasNearGoal;
        wasNearEnd = isNearEnd;
        wasNearGoal = isNearGoal;
    }
    // Coming out of the teleporter can already count as the first arrival at the End square, so
    // the second one needs a real walk back from the goal.
    EXPECT_GE(nearEnd, 2);
    EXPECT_GE(nearGoal, 2);
}

TEST_F(GridPathFollowerTest, SettingsAreBroughtIntoRange) {
    ZMGrid *grid = NamedGrid("A", 8, 8, YxVector(0, 0, 0));
    YxVector scale;
    grid->GetScale(&scale, TRUE);
    // The reach radius is this length times the factor, after the factor is held between 0.0001
    // and 1. With a scale of 1 by 1 the unit is about 1.414, so 0.5 gives 0.707, and 5 gives the
    // same as 1.
    const float unit = std::hypot(scale.x, scale.z);
    struct Case {
        float factor;
        float reach;
    } cases[] = {{5.0f, unit}, {-1.0f, unit * 0.0001f}, {0.5f, unit * 0.5f}, {1.0f, unit}};
    for (const Case &c : cases) {
        // Each case needs a path of its own, because the follower takes the segments and leaves
        // the path empty.
        GridPath path = Keep({Centre(grid, 1, 1), Centre(grid, 6, 1), false});
        GridFollowerSetup setup;
        setup.changeDirectionFactor = c.factor;
        EXPECT_FLOAT_EQ(Follow(Joy(Centre(grid, 1, 1)), path, setup).GetReachRadius(), c.reach) << c.factor;
    }
}

TEST_F(GridPathFollowerTest, FuzzyTargetsStayWithinHalfASquareDrawnFromTheGenerator) {
    ZMGrid *grid = NamedGrid("A", 16, 4, YxVector(0, 0, 0));
    GridPath path = Keep({Centre(grid, 0, 1), Centre(grid, 15, 1), false});
    const int squares = path.GetSegment(0)->GetSquareCount();
    ASSERT_EQ(squares, 16);
    GridFollowerSetup setup;
    setup.fuzzyness = 3.0f;
    // The two offsets are drawn here first, x before z, in the order the follower draws them. A
    // draw of 0 gives -0.5 and one of 32767 gives 0.5.
    YxSrand(77);
    const float first = YxRand() / 32767.0f - 0.5f, second = YxRand() / 32767.0f - 0.5f;
    // The same seed again, so the follower gets the same two numbers. Nothing between here and
    // Follow may draw from the generator.
    YxSrand(77);
    ZMJoyCharacter &joy = Joy(Centre(grid, 0, 1));
    GridPathFollower &follower = Follow(joy, path, setup);
    // The first target is square 1, since the character already stands on square 0.
    const YxVector centre = Centre(grid, 1, 1);
    EXPECT_NEAR(follower.GetTarget().x, centre.x + first, 1e-5);
    EXPECT_NEAR(follower.GetTarget().z, centre.z + second, 1e-5);
    float largest = 0.0f;
    for (int frame = 0; frame < 2000 && follower.GetState() == GRIDFOLLOWER_FOLLOWING; ++frame) {
        const int square = follower.GetSquareIndex();
        Frame();
        // A new target is looked at once, on the frame that moves to the next square. The last
        // square is left out, so this test says nothing about its target.
        if (follower.GetSquareIndex() == square || follower.GetSquareIndex() >= squares - 1)
            continue;
        const YxVector target = follower.GetTarget();
        // The path runs straight along row 1 from x = 0, so the square index is also the x
        // coordinate. The check for 16 squares above guards this.
        const YxVector aimed = Centre(grid, follower.GetSquareIndex(), 1);
        EXPECT_LE(std::fabs(target.x - aimed.x), 0.5f);
        EXPECT_LE(std::fabs(target.z - aimed.z), 0.5f);
        largest = std::max({largest, std::fabs(target.x - aimed.x), std::fabs(target.z - aimed.z)});
    }
    // The bounds in the loop alone would also pass with no fuzz at all; this shows that the
    // offsets really spread.
    EXPECT_GT(largest, 0.25f) << "a fuzz of 3 acts as 1: up to half a square";
}

TEST_F(GridPathFollowerTest, CharacterDirectionChoosesTheForwardAxis) {
    ZMGrid *grid = NamedGrid("A", 8, 8, YxVector(0, 0, 0));
    ZMJoyCharacter &joy = Joy(Centre(grid, 1, 1));
    YxVector dir, up, right;
    joy.Character()->GetOrientation(&dir, &up, &right);
    // The order of the cases matters: 9 follows 2 and so expects the axis that 2 left behind.
    struct Case {
        int direction;
        YxVector forward;
    } cases[] = {{0, dir}, {1, right}, {2, -right}, {9, -right}, {3, up}, {4, -up}, {5, dir}, {6, -dir}};
    GridPath path;
    GridFollowerSetup setup;
    // One follower serves all cases, as the axis kept for an unknown direction lives in it. It is
    // made here directly so that Setup can be called on it again and again.
    auto &follower = *m_Followers.emplace_back(std::make_unique<GridPathFollower>(
        Context().GetMessageManager(), Attributes(), &m_Paths.GetSquareNodes(), &m_Followers));
    for (const Case &c : cases) {
        // Setup takes the segments, so the path is filled anew for each case.
        path = Keep({Centre(grid, 1, 1), Centre(grid, 6, 6), false});
        setup.character = joy.Character();
        setup.characterDirection = c.direction;
        follower.Setup(setup, path, m_ObstacleAttribute);
        follower.StartSegment(0);
        follower.RunMessage();
        EXPECT_EQ(follower.GetForward(), c.forward) << c.direction << " (out of range keeps the last one)";
    }
}

} // namespace
