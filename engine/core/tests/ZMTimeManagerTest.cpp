/*
 * Tests the frame clock: how long the loop should wait, how much time each frame counts, and how
 * its settings are stored. Time moves only through the fake clock, so waits and deltas can be
 * compared with exact sums. ComputeWaitTimes reports the time left for rendering and behaviors,
 * and RestartChronometers records which of them ran. PreProcess measures a frame, but only after
 * OnPlay, since a new manager is paused. The last tests write chunks by hand or through SaveData
 * and check what LoadData accepts.
 */
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMFakeClock.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// In milliseconds for the times compared below.
constexpr float kEpsilon = 0.001f;

class TimeManager : public ::testing::Test {
protected:
    TimeManager() : m_Context(new ZMTestContext), m_Time(m_Context->GetTimeManager()) {}

    // The frame loop's turn: how long to wait for each, restarting what ran.
    void Waits(float &oRender, float &oBehavior) { m_Time->ComputeWaitTimes(oRender, oBehavior); }

    // Declared first, so the fake clock is in place before the context creates its time manager
    // and remains until that is gone.
    ZMFakeClock m_Clock;
    std::unique_ptr<ZMTestContext> m_Context;
    // Borrowed from the context, which owns it.
    ZMTimeManager *m_Time;
};

TEST_F(TimeManager, IsACoreManagerOfTheContext) {
    ASSERT_NE(m_Time, nullptr);
    EXPECT_EQ(m_Context->GetManagerByGuid(ZM_TIMEMANAGER_GUID), m_Time);
    EXPECT_STREQ(m_Time->GetName(), "Time Manager");
    EXPECT_EQ(m_Context->GetBehaviorContext().TimeManager, m_Time);
    EXPECT_EQ(m_Time->GetValidFunctionsMask(), 0x4324u);
    EXPECT_EQ(m_Time->GetFunctionPriority(ZM_MANAGER_PREPROCESS), 30000);
    EXPECT_EQ(m_Time->GetFunctionPriority(ZM_MANAGER_ONPLAY), 0);
    EXPECT_TRUE(m_Time->IsPaused());
    // One mode in each half: the high hex digit is for rendering, the low one for behaviors.
    EXPECT_EQ(m_Time->m_LimitModes, 0x11u);
    EXPECT_FLOAT_EQ(m_Time->GetFrameRateLimit(), 60);
    EXPECT_FLOAT_EQ(m_Time->GetMinimumDeltaTime(), 1);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 200);
}

// Sees the frame number at its pre-process, which asks for a high priority.
class FrameWatcher : public ZMBaseManager {
public:
    FrameWatcher(ZMContext *iContext, ZMTimeManager *iTime)
        : ZMBaseManager(iContext, ZMGUID(0x51, 0), "Watcher"), m_Time(iTime) {}
    ZMERROR PreProcess() override {
        m_Seen = m_Time->m_FrameNumber;
        return ZMERR_OK;
    }
    // One below the time manager's 30000. The higher priority runs first, so this is the closest
    // follower there can be.
    int GetFunctionPriority(ZMDWORD) override { return 29999; }
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_PREPROCESS; }

    ZMTimeManager *m_Time;
    // Neither 0 nor 1, so a watcher that was not called differs from one called before the clock
    // advanced.
    int m_Seen = -1;
};

TEST_F(TimeManager, TheClockAdvancesBeforeEveryOtherPreProcess) {
    FrameWatcher *watcher = new FrameWatcher(m_Context.get(), m_Time);
    m_Context->RegisterNewManager(watcher);
    // Without this the clock is paused and the frame number would stay at 0.
    m_Time->OnPlay();
    m_Clock.Advance(16);
    m_Context->ExecuteManagersPreProcess();
    EXPECT_EQ(watcher->m_Seen, 1);
}

TEST_F(TimeManager, WaitsFollowTheRateModes) {
    struct Case {
        int frameMode, behaviorMode;
        float frameRate, behaviorRate;
        // Milliseconds since both chronometers restarted.
        float elapsed;
        float render, behavior;
    };
    // A limited wait is 1000 / rate minus the elapsed time: at 50 per second and 5 ms it is 20 - 5
    // = 15, and at 25 ms it is -5, meaning overdue. A synchronised behavior takes the rendering's
    // wait and ignores its own rate.
    const Case cases[] = {
        // The defaults: both run on every turn.
        {ZM_FRAMERATE_SYNC, ZM_BEHRATE_SYNC, 60, 60, 5, 0, 0},
        {ZM_FRAMERATE_FREE, ZM_BEHRATE_SYNC, 60, 60, 5, 0, 0},
        // Behaviors with each rendering, rendering limited.
        {ZM_FRAMERATE_LIMIT, ZM_BEHRATE_SYNC, 50, 60, 5, 15, 15},
        {ZM_FRAMERATE_LIMIT, ZM_BEHRATE_SYNC, 50, 60, 25, -5, -5},
        // Both limited, independently.
        {ZM_FRAMERATE_LIMIT, ZM_BEHRATE_LIMIT, 50, 25, 5, 15, 35},
        // Rendering free, behaviors limited.
        {ZM_FRAMERATE_FREE, ZM_BEHRATE_LIMIT, 50, 100, 4, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMode << "+" << c.behaviorMode << " after " << c.elapsed);
        m_Time->SetLimitModes(c.frameMode, c.behaviorMode);
        m_Time->SetFrameRateLimit(c.frameRate);
        m_Time->SetBehaviorRateLimit(c.behaviorRate);
        // No fake time passes between the two restarts, so c.elapsed counts from both.
        m_Time->RestartChronometers(TRUE, TRUE);
        m_Time->RestartChronometers(TRUE, FALSE);
        m_Clock.Advance(c.elapsed);
        // No case expects 99, so an output that is left unwritten shows up.
        float render = 99, behavior = 99;
        Waits(render, behavior);
        EXPECT_NEAR(render, c.render, kEpsilon);
        EXPECT_NEAR(behavior, c.behavior, kEpsilon);
    }
}

TEST_F(TimeManager, WithBehaviorsSynchronisedOnlyABehavioralStepRestartsTheChronometers) {
    m_Time->SetLimitModes(ZM_FRAMERATE_LIMIT, ZM_BEHRATE_SYNC);
    m_Time->SetFrameRateLimit(50);
    m_Time->RestartChronometers(FALSE, TRUE);
    m_Clock.Advance(12);
    // A rendering alone does not restart the count in this mode: 12 ms of the 20 ms are gone, so 8
    // are left.
    m_Time->RestartChronometers(TRUE, FALSE);
    float render, behavior;
    Waits(render, behavior);
    EXPECT_NEAR(render, 8, kEpsilon);
    // The behavioral step does restart it, and both waits return to the full 20 ms.
    m_Time->RestartChronometers(FALSE, TRUE);
    Waits(render, behavior);
    EXPECT_NEAR(render, 20, kEpsilon);
    EXPECT_NEAR(behavior, 20, kEpsilon);
}

TEST_F(TimeManager, LimitedRatesRestartOnlyTheirOwnChronometer) {
    m_Time->SetLimitModes(ZM_FRAMERATE_LIMIT, ZM_BEHRATE_LIMIT);
    m_Time->SetFrameRateLimit(50);
    m_Time->SetBehaviorRateLimit(20);
    m_Time->RestartChronometers(TRUE, TRUE);
    m_Clock.Advance(30);
    // The periods are 20 ms and 50 ms. At 30 ms only the rendering restarts, so it waits its full
    // 20 while behaviors have 50 - 30 = 20 left.
    m_Time->RestartChronometers(TRUE, FALSE);
    float render, behavior;
    Waits(render, behavior);
    EXPECT_NEAR(render, 20, kEpsilon);
    EXPECT_NEAR(behavior, 20, kEpsilon);
    m_Clock.Advance(10);
    // 10 ms later only the behaviors restart: they wait 50 again, and the rendering has 20 - 10 =
    // 10 left.
    m_Time->RestartChronometers(FALSE, TRUE);
    Waits(render, behavior);
    EXPECT_NEAR(render, 10, kEpsilon);
    EXPECT_NEAR(behavior, 50, kEpsilon);
}

// A frame loop on the fake clock: every turn of the loop is 1 ms; the
// steps and renderings counted over one second follow the limits.
TEST_F(TimeManager, AFrameLoopRunsAtTheLimitedRates) {
    struct Case {
        int frameMode, behaviorMode;
        float frameRate, behaviorRate;
        int renders, steps;
    };
    // Over 1000 ms, a limit of 50 means one run every 20 turns and so 50 runs; 25 gives 25 and 100
    // gives 100. Modes without a limit run on each of the 1000 turns.
    const Case cases[] = {
        {ZM_FRAMERATE_SYNC, ZM_BEHRATE_SYNC, 60, 60, 1000, 1000},
        {ZM_FRAMERATE_LIMIT, ZM_BEHRATE_SYNC, 50, 60, 50, 50},
        {ZM_FRAMERATE_LIMIT, ZM_BEHRATE_LIMIT, 50, 25, 50, 25},
        {ZM_FRAMERATE_FREE, ZM_BEHRATE_LIMIT, 60, 100, 1000, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMode << "+" << c.behaviorMode);
        m_Time->m_LimitModes = 0;
        m_Time->SetLimitModes(c.frameMode, c.behaviorMode);
        m_Time->SetFrameRateLimit(c.frameRate);
        m_Time->SetBehaviorRateLimit(c.behaviorRate);
        m_Time->RestartChronometers(TRUE, TRUE);
        m_Time->RestartChronometers(TRUE, FALSE);
        int renders = 0, steps = 0;
        for (int turn = 0; turn < 1000; ++turn) {
            m_Clock.Advance(1);
            float render, behavior;
            // Both waits are read once, before either restart. With synchronised behaviors the
            // step below restarts the shared count, and a wait read after it would be 20 again and
            // lose the rendering due in this turn.
            Waits(render, behavior);
            if (behavior <= 0) {
                m_Time->RestartChronometers(FALSE, TRUE);
                ++steps;
            }
            if (render <= 0) {
                m_Time->RestartChronometers(TRUE, FALSE);
                ++renders;
            }
        }
        EXPECT_EQ(renders, c.renders);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(TimeManager, EachFrameIsClampedThenScaled) {
    struct Case {
        float elapsed, scale, minimum, maximum;
        float delta;
    };
    // The delta is limited to the range first and scaled afterwards. So 500 becomes 200 and then
    // 400, beyond the maximum, and 0.3 becomes 1 and then 0.5, below the minimum.
    const Case cases[] = {
        {16, 1, 1, 200, 16},
        {500, 2, 1, 200, 400},
        {0.3f, 1, 1, 200, 1},
        {0.3f, 0.5f, 1, 200, 0.5f},
        // The lower clamp comes first: a minimum above the maximum yields the maximum.
        {10, 1, 50, 20, 20},
    };
    // Both totals run across the cases, because one manager plays through them all; the deltas add
    // up to 437.5 ms over 5 frames.
    float absolute = 0;
    int frame = 0;
    m_Time->OnPlay();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        m_Time->m_TimeScaleFactor = c.scale;
        m_Time->SetMinimumDeltaTime(c.minimum);
        m_Time->SetMaximumDeltaTime(c.maximum);
        m_Clock.Advance(c.elapsed);
        EXPECT_EQ(m_Time->PreProcess(), ZMERR_OK);
        absolute += c.delta;
        // The raw delta keeps the measured time, before clamping and scaling.
        EXPECT_NEAR(m_Time->m_LastRawDelta, c.elapsed, kEpsilon);
        EXPECT_NEAR(m_Time->m_LastDeltaTime, c.delta, kEpsilon);
        EXPECT_NEAR(m_Time->m_AbsoluteTime, absolute, kEpsilon);
        EXPECT_EQ(m_Time->m_FrameNumber, ++frame);
    }
}

TEST_F(TimeManager, PlayPauseAndReset) {
    // Paused at creation: the clock stands still.
    m_Clock.Advance(100);
    EXPECT_EQ(m_Time->PreProcess(), ZMERR_PAUSED);
    EXPECT_EQ(m_Time->m_FrameNumber, 0);
    EXPECT_EQ(m_Time->m_LastDeltaTime, 0);
    // The first frame after play measures only the time since play.
    m_Time->OnPlay();
    EXPECT_FALSE(m_Time->IsPaused());
    m_Clock.Advance(30);
    m_Time->PreProcess();
    EXPECT_NEAR(m_Time->m_LastRawDelta, 30, kEpsilon);
    m_Time->OnPause();
    EXPECT_TRUE(m_Time->IsPaused());
    m_Clock.Advance(70);
    EXPECT_EQ(m_Time->PreProcess(), ZMERR_PAUSED);
    m_Time->OnPlay();
    // The 70 ms spent paused are not made up: the raw delta is 10, not 80, and the absolute time
    // is 30 + 10 = 40.
    m_Clock.Advance(10);
    m_Time->PreProcess();
    EXPECT_NEAR(m_Time->m_LastRawDelta, 10, kEpsilon);
    EXPECT_NEAR(m_Time->m_AbsoluteTime, 40, kEpsilon);
    // Reset: paused, absolute time back to 0, frames and delta go on.
    m_Time->OnReset();
    EXPECT_TRUE(m_Time->IsPaused());
    EXPECT_EQ(m_Time->m_AbsoluteTime, 0);
    // Two of the four PreProcess calls found the clock playing, and only those were counted as
    // frames.
    EXPECT_EQ(m_Time->m_FrameNumber, 2);
    EXPECT_NEAR(m_Time->m_LastDeltaTime, 10, kEpsilon);
    EXPECT_EQ(m_Time->PostClearAll(), ZMERR_OK);
}

TEST_F(TimeManager, EveryPreProcessRollsTheProfileOver) {
    // Times are collected for the current frame; GetProfileStats returns the frame closed by the
    // last PreProcess.
    m_Context->AddProfileTime(0, 30);
    m_Context->AddProfileTime(2, 8);
    m_Context->AddProfileTime(3, 12);
    m_Context->AddProfileTime(5, 4);
    m_Context->UserProfileStart(0);
    m_Context->UserProfileEnd(0);
    // Even while paused.
    EXPECT_EQ(m_Time->PreProcess(), ZMERR_PAUSED);
    ZMProfileStats previous;
    m_Context->GetProfileStats(previous);
    EXPECT_FLOAT_EQ(previous.values[0], 30);
    // Value 1 is derived as what remains of value 0 after values 2 and 3: 30 - (8 + 12) = 10.
    // Value 5 is not subtracted, or this would be 6.
    EXPECT_FLOAT_EQ(previous.values[1], 10);
    EXPECT_FLOAT_EQ(previous.values[5], 4);
    // Values 2 on start again; value 0 is the process step's.
    m_Context->AddProfileTime(2, 40);
    m_Time->PreProcess();
    m_Context->GetProfileStats(previous);
    EXPECT_FLOAT_EQ(previous.values[0], 30);
    // 30 - 40 would be negative, so the remainder stops at 0.
    EXPECT_FLOAT_EQ(previous.values[1], 0);
    EXPECT_FLOAT_EQ(previous.values[5], 0);
    EXPECT_EQ(m_Context->GetUserProfileTime(0), 0);
}

TEST_F(TimeManager, SettersIgnoreValuesThatAreNotAboveZero) {
    // NaN compares false with everything, so a setter has to accept on "above zero"; rejecting on
    // "zero or less" would let NaN through.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        m_Time->SetFrameRateLimit(bad);
        m_Time->SetBehaviorRateLimit(bad);
        m_Time->SetMinimumDeltaTime(bad);
        m_Time->SetMaximumDeltaTime(bad);
    }
    EXPECT_FLOAT_EQ(m_Time->GetFrameRateLimit(), 60);
    EXPECT_FLOAT_EQ(m_Time->GetBehaviorRateLimit(), 60);
    EXPECT_FLOAT_EQ(m_Time->GetMinimumDeltaTime(), 1);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 200);
    // The frame duration stayed with the rate.
    m_Time->SetLimitModes(ZM_FRAMERATE_LIMIT, 0);
    m_Time->RestartChronometers(TRUE, TRUE);
    float render, behavior;
    m_Time->ComputeWaitTimes(render, behavior);
    // Right after a restart the wait is the whole frame duration, 1000 / 60 or about 16.67 ms. A
    // refused rate must not have altered it.
    EXPECT_NEAR(render, 1000.0f / 60, kEpsilon);
}

TEST_F(TimeManager, LimitModesReplaceOnlyTheHalfGiven) {
    // Zero means "leave this half as it is": 0x11 becomes 0x41 here, then 0x44 with the behavior
    // limit.
    m_Time->SetLimitModes(ZM_FRAMERATE_LIMIT, 0);
    EXPECT_EQ(m_Time->m_LimitModes, 0x41u);
    m_Time->SetLimitModes(0, ZM_BEHRATE_LIMIT);
    EXPECT_EQ(m_Time->m_LimitModes, 0x44u);
    m_Time->SetLimitModes(0, 0);
    EXPECT_EQ(m_Time->m_LimitModes, 0x44u);
    // Not masked: a frame-rate argument with low bits sets them too.
    m_Time->SetLimitModes(0x21, 0);
    // The old low half 0x04 is kept and 0x21 is merged in: 0x04 | 0x21 = 0x25.
    EXPECT_EQ(m_Time->m_LimitModes, 0x25u);
}

class TimeManagerData : public TimeManager {
protected:
    // A chunk of the manager's layout with the given floats and modes.
    std::unique_ptr<ZMStateChunk> Chunk(std::initializer_list<float> iFloats, int iModesAt, DWORD iModes) {
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(1, nullptr));
        chunk->StartWrite();
        chunk->WriteIdentifier(128);
        int position = 0;
        for (float value : iFloats) {
            // Compares the index of this float and then advances, so the modes go in just before
            // float iModesAt.
            if (position++ == iModesAt)
                chunk->WriteDword(iModes);
            chunk->WriteFloat(value);
        }
        // Here position equals the number of floats; the loop could not place modes that follow
        // the last one.
        if (position == iModesAt)
            chunk->WriteDword(iModes);
        chunk->CloseChunk();
        return chunk;
    }

    ZMTestFileLink m_Link;
};

TEST_F(TimeManagerData, IsSavedOnlyWithALevel) {
    ZMTestFile file;
    // The file lists no level yet, so there is nothing to save and the result is null, just as for
    // a null file.
    EXPECT_EQ(m_Time->SaveData(file.AsFile()), nullptr);
    EXPECT_EQ(m_Time->SaveData(nullptr), nullptr);
    file.classCounts[ZMCID_LEVEL] = 1;
    m_Time->SetFrameRateLimit(50);
    m_Time->SetBehaviorRateLimit(25);
    m_Time->SetMinimumDeltaTime(2);
    m_Time->m_TimeScaleFactor = 0.5f;
    m_Time->SetLimitModes(ZM_FRAMERATE_LIMIT, ZM_BEHRATE_LIMIT);
    // The returned chunk is the caller's to free, hence the unique_ptr.
    std::unique_ptr<ZMStateChunk> chunk(m_Time->SaveData(file.AsFile()));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), 1);
    chunk->StartRead();
    // Five floats and one modes word of 4 bytes each. The reads below fix their order, which
    // stored data relies on.
    EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(128), 24);
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 50);
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 25);
    // The maximum delta is stored as its rate.
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 5);
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 0.5f);
    EXPECT_EQ(chunk->ReadDword(), 0x44u);
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 2);

    // A fresh context starts from the defaults, so the values checked below can only have come
    // from the chunk.
    ZMTestContext other;
    ZMTimeManager *loaded = other.GetTimeManager();
    // The chunk was just read to its end; LoadData has to find the start of the data again by
    // itself.
    ASSERT_EQ(loaded->LoadData(chunk.get(), file.AsFile()), ZMERR_OK);
    EXPECT_FLOAT_EQ(loaded->GetFrameRateLimit(), 50);
    EXPECT_FLOAT_EQ(loaded->GetBehaviorRateLimit(), 25);
    // 1000 / 5 turns the stored rate back into 200 ms.
    EXPECT_FLOAT_EQ(loaded->GetMaximumDeltaTime(), 200);
    EXPECT_FLOAT_EQ(loaded->GetMinimumDeltaTime(), 2);
    EXPECT_FLOAT_EQ(loaded->m_TimeScaleFactor, 0.5f);
    EXPECT_EQ(loaded->m_LimitModes, 0x44u);
}

TEST_F(TimeManagerData, OlderChunksKeepTheMinimumAndMissingDataChangesNothing) {
    m_Time->SetMinimumDeltaTime(3);
    // Four floats and then the modes, with no minimum delta, so the 3 set above stays. The stored
    // 10 becomes a maximum of 1000 / 10 = 100 ms. The temporary chunk lives until the whole
    // statement ends, so the raw pointer is good during the load.
    EXPECT_EQ(m_Time->LoadData(Chunk({40, 30, 10, 1.5f}, 4, 0x41).get(), nullptr), ZMERR_OK);
    EXPECT_FLOAT_EQ(m_Time->GetFrameRateLimit(), 40);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 100);
    EXPECT_FLOAT_EQ(m_Time->GetMinimumDeltaTime(), 3);
    EXPECT_FLOAT_EQ(m_Time->m_TimeScaleFactor, 1.5f);

    EXPECT_EQ(m_Time->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    // A valid chunk without identifier 128. That counts as success, unlike a null chunk, and the
    // 40 loaded before remains.
    std::unique_ptr<ZMStateChunk> empty(ZMCreateStateChunk(1, nullptr));
    empty->StartWrite();
    empty->WriteIdentifier(7);
    empty->WriteInt(1);
    empty->CloseChunk();
    EXPECT_EQ(m_Time->LoadData(empty.get(), nullptr), ZMERR_OK);
    EXPECT_FLOAT_EQ(m_Time->GetFrameRateLimit(), 40);
}

// A stored rate of 0 would make the maximum delta infinite and the clock
// unclamped; stored values that are not usable are ignored one by one.
TEST_F(TimeManagerData, UnusableStoredValuesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinity is above zero but just as unusable: as a stored rate it would make the maximum
    // delta 1000 / infinity = 0.
    for (float bad : {0.0f, -2.0f, nan, infinity}) {
        SCOPED_TRACE(bad);
        // New for each value, so that the defaults checked below were not put there by an earlier
        // round.
        ZMTestContext context;
        ZMTimeManager *time = context.GetTimeManager();
        // Scale and modes are valid in this chunk; only the other four values are bad, and the
        // load as a whole still succeeds.
        EXPECT_EQ(time->LoadData(Chunk({bad, bad, bad, 1, bad}, 4, 0x11).get(), nullptr), ZMERR_OK);
        EXPECT_FLOAT_EQ(time->GetFrameRateLimit(), 60);
        EXPECT_FLOAT_EQ(time->GetBehaviorRateLimit(), 60);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 200);
        EXPECT_FLOAT_EQ(time->GetMinimumDeltaTime(), 1);
        // The clock stays clamped.
        time->OnPlay();
        m_Clock.Advance(1000);
        time->PreProcess();
        EXPECT_FLOAT_EQ(time->m_LastDeltaTime, 200);
    }
    // A frozen clock is a usable scale; a scale that is no number is not.
    EXPECT_EQ(m_Time->LoadData(Chunk({60, 60, 5, 0, 1}, 4, 0x11).get(), nullptr), ZMERR_OK);
    EXPECT_EQ(m_Time->m_TimeScaleFactor, 0);
    EXPECT_EQ(m_Time->LoadData(Chunk({60, 60, 5, nan, 1}, 4, 0x11).get(), nullptr), ZMERR_OK);
    // The 0 comes from the load before: a NaN scale keeps the current value and does not bring
    // back the default.
    EXPECT_EQ(m_Time->m_TimeScaleFactor, 0);
}

} // namespace
