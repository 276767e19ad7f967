// The blocks that pace work with time run frame by frame on the fake
// clock, whose steps the time manager clamps and scales into the
// behavioral delta.

#include "LogicsFixture.h"
#include "blocks/logics/LogicsNoise.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

namespace {

// Positions of the outputs the progression blocks share, as passed to Out. The Timer, Delayer,
// Chrono and IBCQ tests use plain numbers because their outputs are laid out differently.
enum ProgressionOutputs { kElapsed, kValue, kDelta, kProgression };

// A step of a loop: what fired and the value and progression it left.
struct LoopStep {
    std::string fired;
    float value;
    float progression;
};

// The helpers build on the fixture's Frame, which advances the clock by one step and returns the
// names of the outputs that fired.
class TimeBlocks : public LogicsFixture {
protected:
    // Frames of the step in milliseconds, scaled by the factor.
    void Pace(float iStep, float iScale = 1.0f) {
        m_Loop.SetStep(iStep);
        ZMTimeManager *time = Context().GetTimeManager();
        // The limit lies far above the largest step used here, 1000 ms, so the delta reaches the
        // blocks uncut. With a step of 20 and a factor of 2 the scaled delta is 40 while real time
        // still moves by 20.
        time->SetMaximumDeltaTime(10000);
        time->m_TimeScaleFactor = iScale;
    }
    // "In", then "Loop In" after each "Loop Out", until "Out".
    std::vector<LoopStep> Loop(ZMBehavior *iBlock, int iValue, int iProgression) {
        std::vector<LoopStep> steps;
        Names fired = Frame(iBlock, {"In"});
        // The walk ends when a frame fires nothing or more than one output. The bound of 32 keeps
        // a block that goes on firing "Loop Out" from hanging the test.
        for (int i = 0; i < 32 && fired.size() == 1; ++i) {
            // The outputs are read before the next frame can overwrite them, and the frame that
            // fires "Out" is recorded as the last step.
            steps.push_back({fired[0], Out<float>(iBlock, iValue), Out<float>(iBlock, iProgression)});
            if (fired[0] == "Out")
                break;
            fired = Frame(iBlock, {"Loop In"});
        }
        return steps;
    }
    template <class T> T Out(ZMBehavior *iBlock, int iPosition) {
        return GraphOf(iBlock).Output<T>(iBlock, iPosition);
    }
    // Gives the input a curve of its own: a local parameter is created, its curve is filled in
    // place through the pointer GetValue hands out, and the local becomes the direct source of the
    // input. Update comes after the last point, once the curve is complete. The local is returned
    // so that CurveOf can reach the same curve.
    ZMParameterLocal *Curve(ZMBehavior *iBlock, int iPosition, std::initializer_list<Yx2DVector> iPoints) {
        ZMParameterLocal *local = Context().CreateParameterLocal("Curve", GUID_2DCURVE);
        ZM2dCurve *curve = nullptr;
        local->GetValue(&curve);
        for (const Yx2DVector &point : iPoints)
            curve->AddControlPoint(point);
        curve->Update();
        iBlock->GetInputParameter(iPosition)->SetDirectSource(local);
        return local;
    }
    // Lets a test compute its expected values with GetY on the very curve the block reads, so the
    // interpolation between points need not be known here.
    static ZM2dCurve *CurveOf(ZMParameterLocal *iLocal) {
        ZM2dCurve *curve = nullptr;
        iLocal->GetValue(&curve);
        return curve;
    }
};

void ExpectSteps(const std::vector<LoopStep> &iSteps, const std::vector<LoopStep> &iExpected) {
    // A wrong number of steps leaves this helper at once, which keeps the indexing below in range.
    // The calling test still goes on to its next line.
    ASSERT_EQ(iSteps.size(), iExpected.size());
    for (size_t i = 0; i < iSteps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(iSteps[i].fired, iExpected[i].fired);
        EXPECT_NEAR(iSteps[i].value, iExpected[i].value, 1e-5f);
        EXPECT_NEAR(iSteps[i].progression, iExpected[i].progression, 1e-5f);
    }
}

// With A = 2, B = 5 and 3000 ms, the first second gives 2 + 3 * 1/3 = 3. Landing exactly on the
// duration still fires "Loop Out"; it takes a fourth frame, 4000 ms, to fire "Out". By then the
// progression is 4/3 but the value is held at 5, so the last delta is 0.
TEST_F(TimeBlocks, LinearProgressionReachesBAndOverrunsItsProgression) {
    Pace(1000);
    ZMBehavior *block = NewBlock("Linear Progression");
    SetInput(block, 0, 3000.0f);
    SetInput(block, 1, 2.0f);
    SetInput(block, 2, 5.0f);
    ExpectSteps(Loop(block, kValue, kProgression), {{"Loop Out", 3.0f, 1.0f / 3},
                                                    {"Loop Out", 4.0f, 2.0f / 3},
                                                    {"Loop Out", 5.0f, 1.0f},
                                                    {"Out", 5.0f, 4.0f / 3}});
    EXPECT_EQ(Out<float>(block, kDelta), 0.0f);
    EXPECT_EQ(Out<float>(block, kElapsed), 4000.0f);
}

TEST_F(TimeBlocks, NoiseProgressionFollowsTheNoiseAndKeepsItsLastValue) {
    Pace(500);
    ZMBehavior *block = NewBlock("Noise Progression");
    SetInput(block, 0, 1000.0f);
    SetInput(block, 1, -1.0f);
    SetInput(block, 2, 3.0f);
    SetInput(block, 3, 1.5f);
    SetInput(block, 4, 3.0f);
    SetInput(block, 5, 2);
    // Maps noise from [-1, 1] onto the range between the two bounds, -1 and 3: a noise of 0 gives
    // -1 + 1 * 0.5 * 4 = 1. The three constants repeat inputs 3 to 5 and have to change with them.
    auto at = [](float t) { return -1.0f + (Logics::FractalNoise1D(t, 1.5f, 3.0f, 2) + 1.0f) * 0.5f * 4.0f; };
    // The last frame runs past the duration, to 1.5, yet the value stays the one at 1.0, hence the
    // delta of 0.
    ExpectSteps(Loop(block, kValue, kProgression),
                {{"Loop Out", at(0.5f), 0.5f}, {"Loop Out", at(1.0f), 1.0f}, {"Out", at(1.0f), 1.5f}});
    EXPECT_EQ(Out<float>(block, kDelta), 0.0f);
}

TEST_F(TimeBlocks, BezierProgressionFollowsItsCurveAndNeedsOne) {
    Pace(1000);
    ZMBehavior *block = NewBlock("Bezier Progression");
    SetInput(block, 0, 2000.0f);
    SetInput(block, 2, 10.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{}) << "no curve, no output";
    // The curve arrives after a frame that produced nothing. The walk below still starts at 1000 /
    // 2000 = 0.5, so that frame left no elapsed time behind.
    const ZM2dCurve *curve = CurveOf(Curve(block, 3, {{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}}));
    // Input 1 is left unset and the expected values start from 0. Unlike the linear and noise
    // blocks, this one holds its progression at 1.0 on "Out".
    ExpectSteps(Loop(block, kValue, kProgression), {{"Loop Out", 10 * curve->GetY(0.5f), 0.5f},
                                                    {"Loop Out", 10 * curve->GetY(1.0f), 1.0f},
                                                    {"Out", 10 * curve->GetY(1.0f), 1.0f}});
}

// Each row is a block as it might be loaded: its version, the type saved for its duration and
// whether it is paced by time. Without time pacing the duration becomes an integer count of
// frames. With it, the linear and Bezier blocks keep a saved integer and their version, while a
// saved time raises the version to 0x00010005. The noise block turns a saved integer into a time
// and leaves its version alone.
TEST_F(TimeBlocks, ProgressionsRetypeTheirDurationWithTheirPace) {
    const struct {
        const char *block;
        ZMDWORD version;
        ZMGUID savedType;
        BOOL timeBased;
        ZMGUID type;
        const char *duration;
        const char *elapsed;
        ZMDWORD versionAfter;
    } cases[] = {
        {"Linear Progression", 0x00010005, GUID_TIME, FALSE, GUID_INT, "Number of Frame", "Current Frame",
         0x00010005},
        {"Linear Progression", 0x00010004, GUID_INT, TRUE, GUID_INT, "Duration (ms)", "Elapsed Time",
         0x00010004},
        {"Linear Progression", 0x00010004, GUID_TIME, TRUE, GUID_TIME, "Duration", "Elapsed Time",
         0x00010005},
        {"Bezier Progression", 0x00010004, GUID_INT, TRUE, GUID_INT, "Duration (ms)", "Elapsed Time",
         0x00010004},
        {"Bezier Progression", 0x00010001, GUID_TIME, TRUE, GUID_TIME, "Duration", "Elapsed Time",
         0x00010005},
        {"Noise Progression", 0x00010004, GUID_INT, TRUE, GUID_TIME, "Duration", "Elapsed Time", 0x00010004},
        {"Noise Progression", 0x00010005, GUID_TIME, FALSE, GUID_INT, "Number of Frame", "Current Frame",
         0x00010005},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " " << std::hex << c.version << " " << c.duration);
        ZMBehavior *block = NewBlock(c.block);
        // Version, type and pacing have to be in place before the load callback, which works out
        // the names, types and version from them.
        block->SetVersion(c.version);
        block->GetInputParameter(0)->SetGUID(c.savedType, TRUE);
        block->SetLocalParameterValue(0, &c.timeBased, sizeof(BOOL));
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), c.type);
        EXPECT_STREQ(block->GetInputParameter(0)->GetName(), c.duration);
        // The elapsed output follows the type of the duration, so the two can be compared in the
        // same unit.
        EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), c.type);
        EXPECT_STREQ(block->GetOutputParameter(0)->GetName(), c.elapsed);
        EXPECT_EQ(block->GetVersion(), c.versionAfter);
    }
}

TEST_F(TimeBlocks, FrameBasedAndWholeMillisecondProgressionsCountTheirOwnWay) {
    Pace(20.5f);
    // Paced by frames, the 20.5 ms step plays no part: two frames make 1/2 and 2/2, and the third
    // gives 3/2 with a count of 3.
    ZMBehavior *frames = NewBlock("Linear Progression");
    ZMSetSetting(frames, 0, BOOL(FALSE));
    SetInput(frames, 0, 2);
    ExpectSteps(Loop(frames, kValue, kProgression),
                {{"Loop Out", 0.5f, 0.5f}, {"Loop Out", 1.0f, 1.0f}, {"Out", 1.0f, 1.5f}});
    EXPECT_EQ(Out<int>(frames, kElapsed), 3);

    ZMBehavior *whole = NewBlock("Linear Progression");
    whole->SetVersion(0x00010004);
    whole->GetInputParameter(0)->SetGUID(GUID_INT, TRUE);
    GraphOf(whole).SendCallback(whole, ZMBEHAVIOR_CALLBACK_LOAD);
    // The duration is set after the input became an integer. Each frame adds 20, so 40 ms is
    // reached exactly on the second step and passed on the third: 20/40, 40/40, 60/40. Had the
    // fraction been kept, the second step would stand at 41 and already be past the end.
    SetInput(whole, 0, 40);
    ExpectSteps(Loop(whole, kValue, kProgression),
                {{"Loop Out", 0.5f, 0.5f}, {"Loop Out", 1.0f, 1.0f}, {"Out", 1.0f, 1.5f}});
    EXPECT_EQ(Out<int>(whole, kElapsed), 60) << "20.5 ms count as 20";
}

// Every Frame call moves the clock for the blocks already running, whichever block it is given.
// The chrono runs from its "On" through its "Off", four frames of 20 real ms. The delayer starts
// one frame later and gets three frames of 20 * 2 = 40 ms.
TEST_F(TimeBlocks, ChronoCountsRealTimeWhileTheOthersCountTheScaledDelta) {
    Pace(20, 2.0f);
    ZMBehavior *chrono = NewBlock("Chrono");
    ZMBehavior *timer = NewBlock("Timer");
    ZMBehavior *delayer = NewBlock("Delayer");
    SetInput(timer, 0, 1000.0f);
    SetInput(delayer, 0, 1000.0f);
    Frame(timer, {"In"});
    EXPECT_EQ(Out<float>(timer, 0), 40.0f);
    EXPECT_EQ(Out<float>(timer, 1), 40.0f);
    EXPECT_EQ(Frame(chrono, {"On"}), Names{"Exit On"});
    Frame(delayer, {"In"});
    Frame(chrono);
    EXPECT_EQ(Frame(chrono, {"Off"}), Names{"Exit Off"});
    EXPECT_EQ(Out<float>(chrono, 0), 80.0f) << "four frames, the first and the last counted";
    EXPECT_EQ(Out<float>(delayer, 0), 120.0f) << "three scaled frames";
    Frame(chrono);
    EXPECT_EQ(Out<float>(chrono, 0), 80.0f) << "stopped";
}

TEST_F(TimeBlocks, DelayerRestartsWhenInComesAgain) {
    Pace(20);
    ZMBehavior *block = NewBlock("Delayer");
    // Five frames of 20 ms make up the delay. The second "In" comes after 60 ms and throws that
    // time away, so the count starts again at 20. "Out" fires on reaching 100 exactly, and the
    // frame after it neither counts nor fires.
    SetInput(block, 0, 100.0f);
    const struct {
        std::vector<const char *> inputs;
        float elapsed;
        Names fired;
    } steps[] = {{{"In"}, 20, {}}, {{}, 40, {}}, {{}, 60, {}},       {{"In"}, 20, {}}, {{}, 40, {}},
                 {{}, 60, {}},     {{}, 80, {}}, {{}, 100, {"Out"}}, {{}, 100, {}}};
    for (const auto &step : steps) {
        EXPECT_EQ(Frame(block, step.inputs), step.fired);
        EXPECT_EQ(Out<float>(block, 0), step.elapsed);
    }
}

TEST_F(TimeBlocks, TimerLoopsUntilItsDurationAndAnOldTimerCountsWholeMilliseconds) {
    Pace(20.5f);
    ZMBehavior *timer = NewBlock("Timer");
    SetInput(timer, 0, 50.0f);
    // 41 ms is still below 50, so it takes a third frame, at 61.5, to end the loop. The second
    // output is the frame's own delta, not a progression.
    ExpectSteps(Loop(timer, 0, 1),
                {{"Loop Out", 20.5f, 20.5f}, {"Loop Out", 41.0f, 20.5f}, {"Out", 61.5f, 20.5f}});

    ZMBehavior *old = NewBlock("Timer");
    old->SetVersion(0x00010004);
    old->GetInputParameter(0)->SetGUID(GUID_INT, TRUE);
    GraphOf(old).SendCallback(old, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(old->GetVersion(), 0x00010004u);
    SetInput(old, 0, 40);
    std::vector<int> elapsed;
    Names fired = Frame(old, {"In"});
    // Here 20 + 20 reaches the 40 ms exactly and that ends the loop, so a single "Loop Out" is
    // collected. The elapsed time of 40 is then read from the frame that fired "Out".
    for (int i = 0; i < 8 && fired == Names{"Loop Out"}; ++i) {
        elapsed.push_back(Out<int>(old, 0));
        fired = Frame(old, {"Loop In"});
    }
    EXPECT_EQ(elapsed, (std::vector<int>{20}));
    EXPECT_EQ(Out<int>(old, 0), 40);
    EXPECT_EQ(Out<int>(old, 1), 20);

    ZMBehavior *raised = NewBlock("Timer");
    raised->SetVersion(0x00010002);
    GraphOf(raised).SendCallback(raised, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(raised->GetVersion(), 0x00010005u) << "a \"Time\" duration is the current function's";
}

// No pace is set because the walk advances by input 0 per frame, not by the clock: 0.5, then 1.0,
// then "Out".
TEST_F(TimeBlocks, IbcqWalksItsCurveInStepsOfDeltaIn) {
    ZMBehavior *block = NewBlock("IBCQ");
    SetInput(block, 0, 0.5f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"}) << "no curve: the walk ends";
    const ZM2dCurve *curve = CurveOf(Curve(block, 1, {{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, 1.0f}}));
    ExpectSteps(
        Loop(block, 1, 2),
        {{"Loop Out", curve->GetY(0.5f), 0.5f}, {"Loop Out", curve->GetY(1.0f), 1.0f}, {"Out", 1.0f, 1.0f}});
    // The frame that fires "Out" leaves the delta as it was, where the linear and noise
    // progressions end on 0.
    EXPECT_NEAR(Out<float>(block, 0), curve->GetY(1.0f) - curve->GetY(0.5f), 1e-6f)
        << "the last step's delta";
}

} // namespace
