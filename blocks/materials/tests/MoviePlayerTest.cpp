// "Movie Player" on a texture of ten slots, run frame by frame in 20 ms
// steps: which slot it shows when, over its range forwards or backwards,
// looping or stopping, and what ends it.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fired = std::vector<std::string>;
using Shown = std::vector<std::pair<int, int>>;

// Positions in the block's list of input parameters, in the order of its row in the prototype
// table. They are passed to SetInput as plain indices, so they must follow any reordering there.
enum MovieInput { kDuration, kLoop, kStartingSlot, kEndingSlot };

// Player builds a graph with the block, Run plays frames and records what the block fired, and the
// tests compare the two records. Both records grow from one Run to the next, so a test that runs
// several players clears them in between.
class MoviePlayerTest : public MaterialsFixture {
protected:
    MoviePlayerTest() : m_Texture(NewTexture("Movie")) { m_Texture->GetBitmapData().SetSlotCount(10); }

    // A start and end of 0 stand for the whole texture, whereas any other equal pair tested, such
    // as 3 and 3, is an empty range. The default of 5000 ms makes 250 frames of 20 ms.
    ZMBehavior *Player(int iStart, int iEnd, BOOL iLoop = TRUE, float iDuration = 5000) {
        ZMBehavior *block = Graph("Movie Player", m_Texture);
        m_Graph->SetInput(block, kDuration, iDuration);
        m_Graph->SetInput(block, kLoop, iLoop);
        m_Graph->SetInput(block, kStartingSlot, iStart);
        m_Graph->SetInput(block, kEndingSlot, iEnd);
        m_Graph->AttachTo(m_Kit.MakeObject("Owner"));
        return block;
    }
    // Starts the block with "On" and runs that many frames in all: the
    // frames that showed a slot with the slot, and those that ended a loop.
    void Run(ZMBehavior *iBlock, int iFrames) {
        for (int frame = 0; frame < iFrames; ++frame) {
            // Play takes the index of the input to activate: 0 is "On", 1 is "Off" and -1
            // activates none. Only the first frame starts the block, so a second Run on the same
            // block would restart it.
            const Fired fired = Play(frame == 0 ? 0 : -1);
            if (std::ranges::count(fired, "Synchro Out")) {
                m_Shown.emplace_back(frame, m_Graph->Output<int>(iBlock, 0));
                // The output parameter and the texture itself must agree in the very frame that
                // fires "Synchro Out".
                EXPECT_EQ(m_Texture->GetBitmapData().GetCurrentSlot(), m_Shown.back().second);
            }
            // Tested apart from "Synchro Out" because one frame can fire both: at frame 250 a
            // looping player ends its loop and shows its first slot again.
            if (std::ranges::count(fired, "One Loop Played"))
                m_Loops.push_back(frame);
        }
    }
    std::vector<int> Slots() const {
        std::vector<int> slots;
        for (const auto &[frame, slot] : m_Shown)
            slots.push_back(slot);
        return slots;
    }

    ZMTexture *m_Texture;
    // Pairs of frame and slot, one for each change shown: {25, 1} means that slot 1 appeared in
    // frame 25.
    Shown m_Shown;
    std::vector<int> m_Loops;
};

// Ten slots share 5000 ms, so slot n appears in frame 25 * n. The 260 frames go past the loop's
// end at 250 but stop before slot 1 would return at 275.
TEST_F(MoviePlayerTest, TheWholeTextureShowsEachSlotForItsShareOfTheDurationAndLoops) {
    ZMBehavior *block = Player(0, 0);
    Run(block, 260);
    Shown expected;
    for (int slot = 0; slot < 10; ++slot)
        expected.emplace_back(25 * slot, slot);
    expected.emplace_back(250, 0);
    EXPECT_EQ(m_Shown, expected) << "500 ms = 25 frames each";
    EXPECT_EQ(m_Loops, std::vector<int>{250}) << "after 5 s";
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_ACTIVATENEXTFRAME);
}

// The end slot is not shown: 2 to 6 gives 2, 3, 4, 5, and 6 to 2 gives the same slots in reverse.
// Bounds outside the texture are cut to its ten slots.
TEST_F(MoviePlayerTest, ARangeShowsItsSlotsForwardsOrBackwards) {
    struct Range {
        int start, end;
        std::vector<int> slots;
    };
    const Range ranges[] = {
        {2, 6, {2, 3, 4, 5}},
        {6, 2, {5, 4, 3, 2}},
        {0, 99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-4, 3, {0, 1, 2}},
    };
    for (const Range &range : ranges) {
        SCOPED_TRACE(std::to_string(range.start) + " to " + std::to_string(range.end));
        m_Shown.clear();
        m_Loops.clear();
        // Frames 0 to 249 stop just short of the loop's end at frame 250, hence the empty m_Loops
        // below.
        Run(Player(range.start, range.end), 250);
        EXPECT_EQ(Slots(), range.slots);
        ASSERT_GE(m_Shown.size(), 2u);
        // The division rounds up, since a slot changes in the first frame at or after its time.
        // Four slots get 1250 ms or 62.5 frames each, and (250 + 3) / 4 gives 63.
        EXPECT_EQ(m_Shown[1].first, (250 + int(range.slots.size()) - 1) / int(range.slots.size()))
            << "each slot a share of the 5 s";
        EXPECT_EQ(m_Loops, std::vector<int>{});
    }
}

// The loop's end at frame 250 is still reported, but without a new slot, and the remaining frames
// up to 300 show that nothing follows.
TEST_F(MoviePlayerTest, WithoutLoopItStopsOnTheLastSlot) {
    ZMBehavior *block = Player(0, 0, FALSE);
    Run(block, 300);
    EXPECT_EQ(m_Shown.back(), std::make_pair(225, 9));
    EXPECT_EQ(m_Shown.size(), 10u);
    EXPECT_EQ(m_Loops, std::vector<int>{250});
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
    EXPECT_EQ(m_Texture->GetBitmapData().GetCurrentSlot(), 9);
}

// With no slot to change to, the wrap at the end of a loop fires no "Synchro Out"; the time still
// runs, so loops end at frames 250 and 500.
TEST_F(MoviePlayerTest, AnEmptyRangeShowsItsStartOnceAndThenOnlyLoops) {
    Run(Player(3, 3), 510);
    EXPECT_EQ(m_Shown, (Shown{{0, 3}}));
    EXPECT_EQ(m_Loops, (std::vector<int>{250, 500}));
}

TEST_F(MoviePlayerTest, OnRestartsItFromTheFirstSlotOfTheRange) {
    ZMBehavior *block = Player(4, 8);
    Run(block, 130);
    EXPECT_EQ(Slots(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Play(0), Fired{"Synchro Out"});
    EXPECT_EQ(m_Graph->Output<int>(block, 0), 4);
    // Local 0 holds the elapsed milliseconds; the frame that receives "On" leaves it at zero.
    EXPECT_EQ(m_Graph->Local<float>(block, 0), 0.0f);
}

TEST_F(MoviePlayerTest, OffStopsItWhereItIs) {
    ZMBehavior *block = Player(0, 0);
    Run(block, 60);
    EXPECT_EQ(Play(1), Fired{});
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
    // Thirty frames are more than the 25 a slot lasts, so a player still running would have moved
    // on to slot 3.
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_EQ(Play(-1), Fired{});
    EXPECT_EQ(m_Texture->GetBitmapData().GetCurrentSlot(), 2);
}

TEST_F(MoviePlayerTest, AnOlderCompositionsWholeMillisecondsAreItsDuration) {
    ZMBehavior *block = Graph("Movie Player", m_Texture);
    // The type is changed before the value is set, so that 1000 is written as an integer. Player
    // is not used because it passes the duration as a float.
    block->GetInputParameter(kDuration)->SetGUID(GUID_INT);
    m_Graph->SetInput(block, kDuration, 1000);
    m_Graph->AttachTo(m_Kit.MakeObject("Owner"));
    Run(block, 51);
    EXPECT_EQ(m_Shown[1], std::make_pair(5, 1)) << "100 ms each";
    EXPECT_EQ(m_Loops, std::vector<int>{50});
}

TEST_F(MoviePlayerTest, WithoutTargetDurationOrSlotsItPlaysNothing) {
    struct Case {
        const char *label;
        bool target;
        float duration;
        int slots;
        int result;
    };
    const Case cases[] = {
        {"no target", false, 5000, 10, ZMBR_TARGETERROR},
        {"zero duration", true, 0, 10, ZMBR_OK},
        {"negative duration", true, -5000, 10, ZMBR_OK},
        {"no slots", true, 5000, 0, ZMBR_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The texture is shared by the cases, so each one sets its own slot count.
        m_Texture->GetBitmapData().SetSlotCount(c.slots);
        ZMBehavior *block = Graph("Movie Player", c.target ? m_Texture : nullptr);
        m_Graph->SetInput(block, kDuration, c.duration);
        m_Graph->AttachTo(m_Kit.MakeObject("Owner"));
        EXPECT_EQ(Play(0), Fired{});
        EXPECT_EQ(m_Loop->LastResult(block), c.result);
    }
}

TEST_F(MoviePlayerTest, ANonFiniteSavedTimeStartsTheLoopAgain) {
    ZMBehavior *block = Player(0, 0);
    Run(block, 30);
    // Setting 0 is the elapsed time read back below. The next frame starts again from zero and
    // adds its 20 ms; 23 more frames reach 480 ms, and the one after reaches 500 ms, where slot 1
    // is due.
    m_Graph->SetSetting(block, 0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Play(-1), Fired{});
    EXPECT_EQ(m_Graph->Local<float>(block, 0), 20.0f);
    for (int frame = 0; frame < 23; ++frame)
        EXPECT_EQ(Play(-1), Fired{});
    EXPECT_EQ(Play(-1), Fired{"Synchro Out"}) << "the next slot 500 ms later";
    EXPECT_EQ(m_Graph->Output<int>(block, 0), 1);
}

} // namespace
