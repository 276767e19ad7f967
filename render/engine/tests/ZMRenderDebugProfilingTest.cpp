/*
 * Tests the profiling bar and histogram that the manager draws after rendering. SetProfile feeds
 * made-up times to the engine as its previous frame, and Frame fixes the frame duration, runs
 * OnPostRender and returns the draws, so no real clock is involved. Components computes the ten
 * expected values from the same profile. The tests then compare the draws and the state kept
 * between frames with them, which makes the order and number of Frame calls part of each
 * expectation.
 */
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/tests/ZMRenderDebugFixture.h"

#include <algorithm>

namespace {

// In the order of Components: entry k colours the quad of component k in the bar and in the
// histogram.
constexpr DWORD kComponentColors[10] = {0xFF00AEEF, 0xFFBA1319, 0xFFEC7828, 0xFFEC3C28, 0xFFFFF200,
                                        0xFF00A651, 0xFF78A651, 0xFFD7DF23, 0xFF39B54A, 0xFF007951};

// The previous frame's profile as the context hands it out: frame time,
// then the categories that the components read.
struct Profile {
    // The digit in a name is the category index that SetProfile passes to AddProfileTime; frame
    // goes to category 0.
    float frame, v2, v3, v4, v6, v8;
};

class Profiling : public DebugDrawTest {
protected:
    void SetUp() override {
        Engine().SetProfilingEnabled(TRUE);
        // In the unit of the frame durations: a sample begins once more than 1000 has accumulated.
        Manager()->GetSettings().ProfilingHistogramRate = 1000.0f;
        // The expected positions below start from this corner: the bar at 10 + 4 and 20 + 4.
        Context()->SetViewRect(YxRect(10, 20, 60, 60));
    }
    ZMTestContext &Engine() { return m_Recording.Context(); }
    // The level has to be current before playing starts. A failing ASSERT here leaves only this
    // helper, not the test that called it.
    void Play() {
        auto *level = static_cast<ZMLevel *>(Engine().CreateObject(ZMCID_LEVEL, "Level"));
        Engine().SetCurrentLevel(level);
        ASSERT_EQ(Engine().Play(), ZMERR_OK);
    }
    // The context's previous profile becomes the one given.
    void SetProfile(const Profile &iProfile) {
        ZMProfileStats previous;
        Engine().GetProfileStats(previous);
        // Category 0 carries its value over between frames, so just the difference is added: going
        // from 20 to 40 adds 20. The other categories are added whole.
        Engine().AddProfileTime(0, iProfile.frame - previous.values[0]);
        const std::pair<int, float> values[] = {
            {2, iProfile.v2}, {3, iProfile.v3}, {4, iProfile.v4}, {6, iProfile.v6}, {8, iProfile.v8}};
        for (const auto &[category, ms] : values)
            Engine().AddProfileTime(category, ms);
        // Closes the frame, which turns the times just added into the previous profile that the
        // displays read.
        Engine().StartProfileFrame();
    }
    // The ten components of the profile, the render context's statistics
    // being zero.
    static std::vector<float> Components(const Profile &iProfile) {
        // The part of the frame outside categories 2 and 3, held at zero when those exceed the
        // frame time.
        const float cx1 = std::max(0.0f, iProfile.frame - iProfile.v2 - iProfile.v3);
        return {cx1,         iProfile.v8,
                iProfile.v4, std::max(0.0f, iProfile.v2 - iProfile.v6 - iProfile.v8 - iProfile.v4),
                iProfile.v6, 0,
                0,           0,
                0,           iProfile.v3};
    }
    std::vector<RecordedDraw> Frame(float iRawDuration) {
        ZMTimeManager *time = Engine().GetTimeManager();
        // Both durations are overwritten directly, so the test decides how far the sample time
        // advances.
        time->m_LastDeltaTime = iRawDuration;
        time->m_LastRawDelta = iRawDuration;
        Log().Clear();
        Manager()->OnPostRender(Context());
        return Draws();
    }
    const ZMProfilingState &State() { return Manager()->GetDebugDrawState().Profiling; }

    // Catches the infinities and NaNs that a division by a zero sum, frame time or rate range
    // would put into the vertices.
    static void ExpectFinite(const std::vector<RecordedDraw> &iDraws) {
        for (const RecordedDraw &draw : iDraws)
            for (const YxVector4 &p : draw.positions) {
                EXPECT_TRUE(std::isfinite(p.x));
                EXPECT_TRUE(std::isfinite(p.y));
            }
    }
};

// Gives the components 6, 1.5, 1, 3.5, 2, four zeros and 6. They sum to the frame time of 20,
// which is a rate of 1000 / 20 = 50.
const Profile kProfile{20, 8, 6, 1, 2, 1.5f};

TEST_F(Profiling, WithProfilingOffNeitherDisplayIsDrawn) {
    Play();
    SetProfile(kProfile);
    Manager()->GetSettings().ProfilingBar = 1;
    Manager()->GetSettings().ProfilingHistogram = 1;
    Engine().SetProfilingEnabled(FALSE);
    // Four frames of 400 make 1600, enough to pass the rate of 1000 and begin a sample if
    // profiling were on.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_TRUE(Frame(400).empty());
    EXPECT_EQ(State().SampleTime, 0.0f) << "nor are the records kept";
    EXPECT_EQ(State().Bar.Components[0], 0.0f);
}

TEST_F(Profiling, TheBarSplitsTwoHundredUnitsInTheComponentsShares) {
    SetProfile(kProfile);
    Manager()->GetSettings().ProfilingBar = 1;
    const std::vector<float> c = Components(kProfile);
    float sum = 0;
    for (float v : c)
        sum += v;
    // The components are smoothed from zero by the same factor, so their shares, and with them the
    // quads, are the same in each of the three frames.
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<RecordedDraw> draws = Frame(16);
        ASSERT_EQ(draws.size(), 1u);
        const RecordedDraw &bar = draws[0];
        EXPECT_EQ(bar.type, DWORD(YXPRIMITIVE_TRIANGLELIST));
        // Components of zero keep their quad with no width, so there are ten quads of 4 vertices
        // and 6 indices each.
        ASSERT_EQ(bar.positions.size(), 40u);
        EXPECT_EQ(bar.indices.size(), 60u);
        EXPECT_EQ(bar.flags, 0x14u);
        float left = 14.0f;
        for (int k = 0; k < 10; ++k) {
            // The first component takes 200 * 6 / 20 = 60 units and spans 14 to 74; the next one
            // starts where it ends.
            const float right = left + 200.0f * c[k] / sum;
            const YxVector4 *quad = &bar.positions[4 * k];
            EXPECT_NEAR(quad[0].x, left, 1e-3f) << "component " << k;
            EXPECT_NEAR(quad[2].x, right, 1e-3f) << "component " << k;
            EXPECT_EQ(quad[0].y, 24.0f);
            EXPECT_GT(quad[2].y, quad[0].y);
            EXPECT_EQ(bar.colors[4 * k], kComponentColors[k]);
            left = right;
        }
    }
    // Each frame keeps 0.9 of the old value and adds 0.1 of the new one. After three frames 6 * (1
    // - 0.729) = 1.626 is reached.
    EXPECT_NEAR(State().Bar.Components[0], c[0] * (1.0f - 0.9f * 0.9f * 0.9f), 1e-4f) << "smoothed";
}

TEST_F(Profiling, TheBarIsNotDrawnWhileItsComponentsSumToZero) {
    Manager()->GetSettings().ProfilingBar = 1;
    // No profile has been set, and shares of a zero sum cannot be computed.
    const std::vector<RecordedDraw> draws = Frame(16);
    EXPECT_TRUE(draws.empty());
}

TEST_F(Profiling, TheHistogramNeedsTheContextPlaying) {
    SetProfile(kProfile);
    Manager()->GetSettings().ProfilingHistogram = 1;
    // 1500 would pass the rate, but without Play the sample time does not even start to run.
    EXPECT_TRUE(Frame(1500).empty());
    EXPECT_EQ(State().SampleTime, 0.0f);
}

TEST_F(Profiling, TheHistogramShiftsWhenTheSampleTimePassesTheRate) {
    Play();
    Manager()->GetSettings().ProfilingHistogram = 1;
    SetProfile(kProfile);
    Frame(400);
    Frame(400);
    EXPECT_EQ(State().SampleTime, 800.0f);
    EXPECT_EQ(State().Histogram[0].FrameRate, 0.0f) << "no sample begun yet";
    Frame(400);
    // The total of 1200 passes 1000, and the remainder of 200 carries into the next sample instead
    // of being dropped.
    EXPECT_FLOAT_EQ(State().SampleTime, 200.0f);
    const std::vector<float> c = Components(kProfile);
    EXPECT_FLOAT_EQ(State().Histogram[0].FrameRate, 50.0f);
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(State().Histogram[0].Components[k], c[k]) << k;

    // A slower frame of the same sample adds its components.
    const Profile slower{40, 8, 6, 1, 2, 1.5f};
    SetProfile(slower);
    // 200 + 400 stays below the rate, so this frame falls into the same sample.
    const std::vector<RecordedDraw> draws = Frame(400);
    // The record takes the rate of the slower frame, 1000 / 40 = 25, while LargestRate still
    // remembers the 50.
    EXPECT_FLOAT_EQ(State().Histogram[0].FrameRate, 25.0f);
    const std::vector<float> c2 = Components(slower);
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(State().Histogram[0].Components[k], c[k] + c2[k]) << k;
    EXPECT_FLOAT_EQ(State().SmallestRate, 25.0f);
    EXPECT_FLOAT_EQ(State().LargestRate, 50.0f);

    // One column (the only record with components) and the curve.
    ASSERT_EQ(draws.size(), 2u);
    const RecordedDraw &columns = draws[0];
    ASSERT_EQ(columns.positions.size(), 40u);
    float sum = 0;
    for (int k = 0; k < 10; ++k)
        sum += c[k] + c2[k];
    // The columns begin 24 below the bar's top and are 100 high, ending at 148. The first
    // component takes 100 * 32 / 60, about 53.3.
    float top = 48.0f;
    for (int k = 0; k < 10; ++k) {
        const float bottom = top + 100.0f * (c[k] + c2[k]) / sum;
        const YxVector4 *quad = &columns.positions[4 * k];
        EXPECT_EQ(quad[0].x, 14.0f);
        EXPECT_EQ(quad[2].x, 22.0f);
        EXPECT_NEAR(quad[0].y, top, 1e-3f);
        EXPECT_NEAR(quad[2].y, bottom, 1e-3f);
        EXPECT_EQ(columns.colors[4 * k], kComponentColors[k]);
        top = bottom;
    }
    const RecordedDraw &curve = draws[1];
    EXPECT_EQ(curve.type, DWORD(YXPRIMITIVE_LINESTRIP));
    ASSERT_EQ(curve.positions.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const float rate = State().Histogram[i].FrameRate;
        // 18 is the middle of the first column, 14 to 22, and each record is 8 further right.
        EXPECT_EQ(curve.positions[i].x, 18.0f + 8.0f * float(i));
        // The smallest rate lies at 148 and the largest at 48. Records not yet filled have rate 0
        // and fall to 248, below the columns.
        EXPECT_NEAR(curve.positions[i].y, 148.0f - 100.0f * (rate - 25.0f) / 25.0f, 1e-3f);
        EXPECT_EQ(curve.colors[i], 0xFF000000u);
    }

    // The older records move one place at the next sample.
    SetProfile(kProfile);
    // 600 + 900 passes the rate again, so a new sample begins and the record of 25 moves to place
    // 1.
    Frame(900);
    EXPECT_FLOAT_EQ(State().Histogram[1].FrameRate, 25.0f);
    EXPECT_FLOAT_EQ(State().Histogram[0].FrameRate, 50.0f);
}

TEST_F(Profiling, TheHistogramStaysFiniteOnTheFirstFrameAndWithEqualRates) {
    Play();
    Manager()->GetSettings().ProfilingHistogram = 1;
    Manager()->GetSettings().ProfilingBar = 1;
    // Each 1500 frame begins a sample, here with a frame time of zero, from which no rate can be
    // divided out.
    ExpectFinite(Frame(1500)); // no frame time yet
    SetProfile(kProfile);
    ExpectFinite(Frame(1500));
    SetProfile(kProfile);
    const std::vector<RecordedDraw> draws = Frame(1500);
    ExpectFinite(draws);
    // The range between the rates is zero here, the divisor that the curve would otherwise use.
    EXPECT_EQ(State().SmallestRate, State().LargestRate);
    ASSERT_FALSE(draws.empty());
    // The curve is drawn last, so it is the final entry even with the bar switched on.
    for (const YxVector4 &p : draws.back().positions)
        EXPECT_EQ(p.y, 148.0f) << "equal rates lie on the base line";
}

TEST_F(Profiling, AHistogramRateOfZeroMakesEveryFrameASample) {
    Play();
    Manager()->GetSettings().ProfilingHistogram = 1;
    Manager()->GetSettings().ProfilingHistogramRate = 0.0f;
    SetProfile(kProfile);
    Frame(16);
    Frame(16);
    EXPECT_FLOAT_EQ(State().Histogram[0].FrameRate, 50.0f);
    EXPECT_FLOAT_EQ(State().Histogram[1].FrameRate, 50.0f);
    // With a rate of zero no remainder is kept, so the sample time does not build up from frame to
    // frame.
    EXPECT_EQ(State().SampleTime, 0.0f);
}

} // namespace
