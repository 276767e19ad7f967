// The path blocks on a character of the kit: the curve followers pin it
// onto a curve as far as it walked (the test walks it between runs), and
// "Character Go To" steers it with the joystick messages it sends.

#include "CharacterFixture.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCurve.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// These strings both create the blocks and look up their declarations, so they must match the
// registered names exactly.
const char *const kFollow = "Character Curve Follow";
const char *const kEnhanced = "Enhanced Character Curve Follow";
const char *const kGoTo = "Character Go To";

class PathBlocks : public ::testing::Test {
protected:
    // The test walks the character itself: its animation stays in place.
    PathBlocks() : m_Kit({{"Walk", 20, YxVector(0, 0, 0)}}) {}

    // Input 0 takes the curve, which may be null, and input 1 the start of the walk as a fraction
    // of the curve. Other inputs are left unset, so tests that need an end or an animation build
    // their block themselves.
    ZMBehavior *NewFollower(const char *iName, ZMCurve *iCurve) {
        return m_Kit.NewBlock(iName, m_Kit.Hero(), [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
            ioGraph.SetObject(iBlock, 0, iCurve);
            ioGraph.SetInput(iBlock, 1, 0.0f);
        });
    }
    // A straight curve along x, walked at an even pace.
    ZMCurve *MakeLine(float iLength = 10) {
        // With each control point linear, a fraction of the curve is the same fraction of its
        // length: on the default line of 10, progress 0.3 lies at x = 3. The position checks rely
        // on this.
        ZMCurve *line = m_Kit.m_Kit.MakeCurve("Line", {YxVector(0, 0, 0), YxVector(iLength, 0, 0)});
        for (int i = 0; i < line->GetControlPointCount(); ++i)
            line->GetControlPoint(i)->SetLinear(TRUE);
        return line;
    }
    // The graph's outputs that fired in a run of the input.
    std::vector<std::string> Run(ZMBehavior *iBlock, int iInput) { return m_Kit.Start(iBlock, iInput).fired; }
    // The character walks by moving its root, where aligning puts it.
    void WalkRoot(float iX) { m_Kit.Hero()->GetRootBodyPart()->Translate(iX, 0, 0, nullptr, FALSE); }
    // Output 0 is the progress as a fraction from 0 to 1, not a number up to 100.
    float Percentage(ZMBehavior *iBlock) { return m_Kit.GraphOf(iBlock).Output<float>(iBlock, 0); }
    // The messages the last run's block sent.
    std::vector<std::string> Sent() {
        // One more frame passes before the recorder is read. Frames count from 0, so the newest is
        // FrameCount() - 1 and the run before it FrameCount() - 2. Call this once, directly after
        // Run; a second call would look at the extra frame instead.
        m_Kit.Frame();
        return m_Kit.MessagesAt(m_Kit.FrameCount() - 2);
    }
    YxVector Direction() {
        YxVector direction, up;
        m_Kit.Hero()->GetOrientation(&direction, &up);
        return direction;
    }

    CharacterKit m_Kit;
};

using Fired = std::vector<std::string>;
using Names = std::vector<std::string>;

// A missing curve is no error for this block: the result stays 0. Only input 0 leaves through
// "Out"; input 1 fires nothing.
TEST_F(PathBlocks, CurveFollowWithoutCurveGoesOutOnInAndIgnoresLoopIn) {
    ZMBehavior *block = NewFollower(kFollow, nullptr);
    EXPECT_EQ(Run(block, 0), Fired{"Out"});
    EXPECT_EQ(m_Kit.Result(block), 0);
    EXPECT_EQ(Run(block, 1), Fired{});
}

TEST_F(PathBlocks, CurveFollowPinsTheCharacterWhereItWalkedAndEndsAtOne) {
    ZMCurve *line = MakeLine();
    ASSERT_NEAR(line->GetLength(), 10, 1e-3f);
    // Input 0 starts the walk and input 1 carries it on. "Loop Out" means the end is not reached
    // yet, "Out" that it is.
    ZMBehavior *block = NewFollower(kFollow, line);
    EXPECT_EQ(Run(block, 0), Fired{"Loop Out"});
    EXPECT_EQ(Sent(), Names{"Joy_Up"});
    EXPECT_FLOAT_EQ(Percentage(block), 0);
    // Heading +x with "Character Direction" (1,0,0): the direction is D x up.
    ExpectNear(Direction(), CrossProduct(YxVector(1, 0, 0), YxVector(0, 1, 0)));
    // Each pass adds 3 to the root's x, and the block turns that into progress: 3, 6 and 9 of 10
    // give 0.3, 0.6 and 0.9. The character must then stand at that point of the curve.
    for (float walked : {3.0f, 6.0f, 9.0f}) {
        WalkRoot(3);
        EXPECT_EQ(Run(block, 1), Fired{"Loop Out"}) << walked;
        EXPECT_NEAR(Percentage(block), walked / 10, 1e-4f);
        ExpectNear(m_Kit.Position(), YxVector(walked, 0, 0), 1e-3f);
        EXPECT_EQ(Sent(), Names{"Joy_Up"});
    }
    // The fourth step brings the root to x = 12, past the length of 10, so progress is held at
    // exactly 1 instead of 1.2.
    WalkRoot(3);
    EXPECT_EQ(Run(block, 1), Fired{"Out"});
    EXPECT_EQ(Percentage(block), 1.0f);
    // Not pinned in the last run: it stands where its root does.
    ExpectNear(m_Kit.Position(), YxVector(12, 0, 0), 1e-3f);
}

// Catches both NaN and infinity, which a division by a zero length or the normalizing of a zero
// vector could leave in a position or direction.
bool Finite(const YxVector &iVector) {
    return std::isfinite(iVector.x) && std::isfinite(iVector.y) && std::isfinite(iVector.z);
}

TEST_F(PathBlocks, ACurveWithoutLengthIsFinishedAtOnce) {
    // Two control points on the same spot give a curve of length 0. The start still fires "Loop
    // Out"; it is the first loop run that ends the walk.
    ZMCurve *dot = m_Kit.m_Kit.MakeCurve("Dot", {YxVector(2, 0, 0), YxVector(2, 0, 0)});
    ZMBehavior *follow = NewFollower(kFollow, dot);
    EXPECT_EQ(Run(follow, 0), Fired{"Loop Out"});
    EXPECT_EQ(Run(follow, 1), Fired{"Out"});
    EXPECT_EQ(Percentage(follow), 1.0f);
    EXPECT_TRUE(Finite(Direction()));
    // Backwards the distance left would be 0 / 0.
    ZMBehavior *enhanced =
        m_Kit.NewBlock(kEnhanced, m_Kit.Hero(), [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
            ioGraph.SetObject(iBlock, 0, dot);
            // A start of 0.8 above an end of 0.2 makes the block run backwards, so its finished
            // value is 0 where the forward follower above reports 1.
            ioGraph.SetInput(iBlock, 1, 0.8f);
            ioGraph.SetInput(iBlock, 2, 0.2f);
        });
    EXPECT_EQ(Run(enhanced, 0), Fired{"Loop Out"});
    EXPECT_EQ(Run(enhanced, 1), Fired{"Out"});
    EXPECT_EQ(Percentage(enhanced), 0.0f);
    EXPECT_TRUE(Finite(m_Kit.Position()));
    EXPECT_TRUE(Finite(Direction()));
}

TEST_F(PathBlocks, AFollowerOnAVerticalCurveKeepsItsOrientation) {
    ZMCurve *pole = m_Kit.m_Kit.MakeCurve("Pole", {YxVector(0, 0, 0), YxVector(0, 10, 0)});
    // Taken before the block runs, since the run is what could turn the character. The curve's
    // tangent is parallel to the up vector, so it offers no horizontal heading to turn to.
    const YxVector before = Direction();
    ZMBehavior *block = NewFollower(kEnhanced, pole);
    EXPECT_EQ(Run(block, 0), Fired{"Loop Out"});
    ExpectNear(Direction(), before);
}

TEST_F(PathBlocks, EnhancedFollowerWithoutCurveGoesOutWithAParameterError) {
    ZMBehavior *block = NewFollower(kEnhanced, nullptr);
    EXPECT_EQ(Run(block, 0), Fired{"Out"});
    // Unlike the plain follower, which reports 0 for a missing curve, this one returns an error
    // although it leaves through "Out" as well.
    EXPECT_EQ(m_Kit.Result(block), 0xA008);
}

TEST_F(PathBlocks, EnhancedFollowerRunsBackwardsFromEightyToTwentyPercent) {
    // Both passes share one character, so the second starts from the state the first left. Each
    // pass makes its own line and block.
    for (BOOL loop : {FALSE, TRUE}) {
        CharacterKit &kit = m_Kit;
        ZMCurve *line = MakeLine();
        ZMBehavior *block =
            kit.NewBlock(kEnhanced, kit.Hero(), [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
                ioGraph.SetObject(iBlock, 0, line);
                ioGraph.SetInput(iBlock, 1, 0.8f);
                ioGraph.SetInput(iBlock, 2, 0.2f);
                ioGraph.SetObject(iBlock, 4, kit.Animation(0));
                ioGraph.SetInput(iBlock, 5, loop);
            });
        EXPECT_EQ(Run(block, 0), Fired{"Loop Out"});
        // The start is applied at once: 0.8 of the length 10 puts the character at x = 8.
        ExpectNear(kit.Position(), YxVector(8, 0, 0), 1e-3f);
        EXPECT_EQ(kit.Hero()->GetNextActiveAnimation(), kit.Animation(0));
        // Both points lie before the end at 0.2, which is x = 2: 5 gives progress 0.5 and 2.5
        // gives 0.25, so the walk goes on.
        for (float x : {5.0f, 2.5f}) {
            const YxVector at(x, 0, 0);
            kit.Hero()->SetPosition(&at);
            EXPECT_EQ(Run(block, 1), Fired{"Loop Out"}) << x;
            EXPECT_NEAR(Percentage(block), x / 10, 1e-4f);
        }
        // x = 1 is progress 0.1, already past the end at 0.2. The output then reads 0, neither 0.1
        // nor 0.2.
        const YxVector past(1, 0, 0);
        kit.Hero()->SetPosition(&past);
        EXPECT_EQ(Run(block, 1), Fired{"Out"});
        EXPECT_EQ(Percentage(block), 0.0f);
        // The walk goes on only with "Loop".
        ZMAnimation *next = kit.Hero()->GetNextActiveAnimation();
        // A pending animation counts first, and the active one only when none is pending. Without
        // the loop input both must be gone, which gives null.
        EXPECT_EQ(next ? next : kit.Hero()->GetActiveAnimation(), loop ? kit.Animation(0) : nullptr) << loop;
        // Switches the graph's first input off before the next pass attaches another graph to the
        // same character.
        kit.GraphOf(block).Graph()->ActivateInput(0, FALSE);
    }
}

TEST_F(PathBlocks, EnhancedFollowerForwardsEndsAtOne) {
    ZMCurve *line = MakeLine();
    ZMBehavior *block = NewFollower(kEnhanced, line);
    EXPECT_EQ(Run(block, 0), Fired{"Loop Out"});
    // Past the line's end at 10, so the progress is held at 1 and does not become 1.05.
    const YxVector at(10.5f, 0, 0);
    m_Kit.Hero()->SetPosition(&at);
    EXPECT_EQ(Run(block, 1), Fired{"Out"});
    EXPECT_EQ(Percentage(block), 1.0f);
}

class GoTo : public PathBlocks {
protected:
    // Input 0 is the goal and input 1 the distance within which the character counts as arrived.
    // Later calls move the same goal entity, so blocks made earlier would see it move too.
    ZMBehavior *NewGoTo(const YxVector &iGoal, float iDistance = 12) {
        // One goal at a time.
        if (m_Goal)
            m_Goal->SetPosition(&iGoal);
        else
            m_Goal = m_Kit.m_Kit.MakeEntity("Goal", iGoal);
        return m_Kit.NewBlock(kGoTo, m_Kit.Hero(), [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
            ioGraph.SetObject(iBlock, 0, m_Goal);
            ioGraph.SetInput(iBlock, 1, iDistance);
        });
    }

    ZM3dEntity *m_Goal = nullptr;
};

TEST_F(GoTo, SteersTheCharacterWithJoystickMessages) {
    // The character looks along +z, its right (the X direction) along +x.
    const struct {
        // The block steers by the character's X direction: a goal along +x needs only "Joy_Up",
        // and 5 aside at 50 ahead, about 6 degrees, still counts as straight on. For a goal
        // behind, the sign of z picks the side. Arriving does not rule out a turn: (-5, 0, 1) is
        // about 5.1 away, within 12, yet sends "Joy_Left".
        YxVector goal;
        Fired fired;
        Names sent;
        float distance = 12;
    } kCases[] = {
        {YxVector(50, 0, 0), {"Loop Out"}, {"Joy_Up"}},
        {YxVector(50, 0, 5), {"Loop Out"}, {"Joy_Up"}},
        {YxVector(-50, 0, 5), {"Loop Out"}, {"Joy_Left"}},
        {YxVector(-50, 0, -5), {"Loop Out"}, {"Joy_Right"}},
        {YxVector(5, 0, 0), {"Arrived"}, {}},
        {YxVector(-5, 0, 1), {"Arrived"}, {"Joy_Left"}},
        // On the goal there is no way to it: arrived.
        {YxVector(0, 0, 0), {"Arrived"}, {}},
        {YxVector(0, 0, 0), {"Arrived"}, {}, -1},
    };
    for (const auto &c : kCases) {
        ZMBehavior *block = NewGoTo(c.goal, c.distance);
        // The run number is also the input: 0 starts the block, 1 loops it. Nothing moves the
        // character between them, so both must give the same outputs and messages.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(Run(block, run), c.fired) << c.goal.x << " " << c.goal.z;
            EXPECT_EQ(Sent(), c.sent) << c.goal.x << " " << c.goal.z << " run " << run;
        }
        m_Kit.GraphOf(block).Graph()->ActivateInput(0, FALSE);
    }
}

TEST_F(GoTo, WithoutAnObjectSaysSo) {
    ZMBehavior *block = m_Kit.NewBlock(kGoTo, m_Kit.Hero());
    EXPECT_EQ(Run(block, 0), Fired{"No Object"});
    EXPECT_EQ(Sent(), Names{});
}

TEST_F(GoTo, ReverseWalksBackwardsAway) {
    ZMBehavior *block = NewGoTo(YxVector(-50, 0, 0));
    // The goal lies straight behind the X direction. With input 4 on, the block sends "Joy_Down"
    // where goals behind otherwise bring a turn to the left or right.
    m_Kit.GraphOf(block).SetInput(block, 4, TRUE);
    EXPECT_EQ(Run(block, 0), Fired{"Loop Out"});
    EXPECT_EQ(Sent(), Names{"Joy_Down"});
}

// Reads a local parameter as 32-bit integers, one for each message type kept there. Bytes beyond a
// multiple of four are dropped.
std::vector<int32_t> Words(ZMBehavior *iBlock, int iLocal) {
    const int size = iBlock->GetLocalParameter(iLocal)->GetDataSize();
    std::vector<int32_t> words(size / 4);
    std::memcpy(words.data(), iBlock->GetLocalParameterReadDataPtr(iLocal), words.size() * 4);
    return words;
}

TEST(PathBlockCallbacks, KeepTheTypesOfTheMessagesTheySendAndNeedATarget) {
    CharacterKit kit;
    const struct {
        const char *block;
        std::vector<const char *> messages;
    } kCases[] = {{kFollow, {"Joy_Up"}}, {kGoTo, {"Joy_Up", "Joy_Down", "Joy_Left", "Joy_Right"}}};
    for (const auto &c : kCases) {
        // These blocks stand alone, without a graph, so the test can call their callbacks
        // directly. The kit must exist first, as it registers the declarations looked up here.
        ZMBehavior *block = ZMNewBlock(kit.Context(), FindDeclaration(c.block)->GetGuid(), c.block);
        std::vector<int32_t> types;
        for (const char *name : c.messages)
            types.push_back(kit.MessageType(name));
        // Local parameter 0 must hold the types in the order listed in the case, already filled
        // when the block is created.
        EXPECT_EQ(Words(block, 0), types) << c.block;
        // The delete callback clears the kept types, and the read-state callback must fetch them
        // again; otherwise the block would be left with type 0 for its messages.
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DELETE);
        EXPECT_EQ(Words(block, 0)[0], 0) << c.block;
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_READSTATE);
        EXPECT_EQ(Words(block, 0), types) << c.block;
    }
    for (const char *name : {kFollow, kEnhanced, kGoTo}) {
        ZMBehavior *block = ZMNewBlock(kit.Context(), FindDeclaration(name)->GetGuid(), name);
        // A null target must make each block stop with an error code before it does its work.
        ZMSetBlockTarget(kit.Context(), block, nullptr);
        EXPECT_EQ(ZMRunBlock(block), 0xA004) << name;
    }
}

} // namespace
