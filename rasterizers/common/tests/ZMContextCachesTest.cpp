/*
 * Checks the context's caches of render states, texture stage states and stage textures, mostly
 * through a recording context that logs each call and whether it reached the device. A set is
 * compared with the cached value: an equal valid value is a hit and stops there, a change is
 * stored and passed on. Ignored flags, invalidation and out-of-range codes alter that path, and
 * the tests check the answer, the log and the counters for them. Many tests clear the log after
 * their setup, so that the entries they look at come from the calls under test.
 */
#include "rasterizers/common/tests/ZMRecordingContextFixture.h"

namespace {

using StateCaches = RecordingContextTest;

// How many of the logged state sets reached the device.
int Reached(const std::vector<const ZMRasterizerCall *> &iCalls) {
    // Adds up the flag itself, so the sum is a count as long as the flag is 0 or 1.
    int reached = 0;
    for (const ZMRasterizerCall *call : iCalls)
        reached += call->reachedDevice;
    return reached;
}

TEST_F(StateCaches, ASetReachesTheDeviceOnlyWhenTheValueChanges) {
    // Rows build on the ones before them. The first set of FOGCOLOR to 0 has to reach the device
    // although 0 is what an empty cache reads as, because validity counts and not just the value.
    // The three repeats are the hits and the other five rows the misses.
    const struct {
        DWORD state, value;
        BOOL reaches;
    } sets[] = {
        {YXRENDERSTATE_ZFUNC, YXCMP_LESS, TRUE},
        {YXRENDERSTATE_ZFUNC, YXCMP_LESS, FALSE},
        {YXRENDERSTATE_ZFUNC, YXCMP_EQUAL, TRUE},
        {YXRENDERSTATE_FOGCOLOR, 0, TRUE},
        {YXRENDERSTATE_FOGCOLOR, 0, FALSE},
        {255, 7, TRUE},
        {255, 7, FALSE},
        {0, 0, TRUE},
    };
    for (const auto &set : sets) {
        m_Context->SetRenderState(set.state, set.value);
        EXPECT_EQ(m_Log.Last("SetRenderState")->reachedDevice, set.reaches) << set.state << " " << set.value;
    }
    EXPECT_EQ(m_Context->GetCacheHits(), 3u);
    EXPECT_EQ(m_Context->GetCacheMisses(), 5u);
    m_Context->ResetCacheCounters();
    EXPECT_EQ(m_Context->GetCacheHits() + m_Context->GetCacheMisses(), 0u);
}

TEST(StateCacheBase, AnswersTrueForAHitAndFalseForAChange) {
    ZMRasterizer rasterizer;
    ZMRasterizerDriver *driver = new ZMRasterizerDriver(&rasterizer);
    rasterizer.AddDriver(driver);
    ZMRasterizerContext *context = driver->CreateContext();
    // FALSE is no error here: it tells a derived context that the value changed and still has to
    // go to the device.
    EXPECT_FALSE(context->SetRenderState(YXRENDERSTATE_ZENABLE, 1)) << "never set: not valid yet";
    EXPECT_TRUE(context->SetRenderState(YXRENDERSTATE_ZENABLE, 1));
    EXPECT_EQ(context->GetCacheHits(), 1u);
    EXPECT_FALSE(context->SetTextureStageState(7, YXTSS_ALPHAOP, 2));
    EXPECT_TRUE(context->SetTextureStageState(7, YXTSS_ALPHAOP, 2));
    EXPECT_EQ(context->GetCacheHits(), 2u) << "both caches count";
    EXPECT_EQ(context->GetCacheMisses(), 2u);
}

TEST_F(StateCaches, DefaultsAreWrittenWithoutReachingTheDevice) {
    m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    m_Log.Clear();
    m_Context->SetRenderStateDefaults();
    // The single entry shows that no separate SetRenderState call was logged for a default.
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"SetRenderStateDefaults"}));
    DWORD value = 0;
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_CULLMODE, &value)) << "values are untouched";
    EXPECT_EQ(value, DWORD(YXCULL_NONE));
}

TEST_F(StateCaches, InvalidationMakesEveryNextSetReachTheDevice) {
    const DWORD texture = NewTexture();
    m_Context->SetTexture(texture, 1);
    m_Context->SetRenderState(YXRENDERSTATE_ALPHAREF, 9);
    m_Context->SetTextureStageState(3, YXTSS_MAGFILTER, 2);
    m_Context->SetRenderStateIgnored(YXRENDERSTATE_DITHERENABLE, TRUE);
    m_Context->InvalidateStateCache();
    // Starts at 1 so that the 0 expected below proves the failed read writes its output.
    DWORD value = 1;
    EXPECT_FALSE(m_Context->GetRenderState(YXRENDERSTATE_ALPHAREF, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(m_Context->GetStageTexture(1), nullptr);
    m_Log.Clear();
    // The same values as before the invalidation; with the cache intact both sets would be hits
    // and stay off the device.
    m_Context->SetRenderState(YXRENDERSTATE_ALPHAREF, 9);
    m_Context->SetTextureStageState(3, YXTSS_MAGFILTER, 2);
    m_Context->SetRenderState(YXRENDERSTATE_DITHERENABLE, 1);
    EXPECT_TRUE(m_Log.GetCalls()[0].reachedDevice);
    EXPECT_TRUE(m_Log.GetCalls()[1].reachedDevice);
    EXPECT_FALSE(m_Log.GetCalls()[2].reachedDevice) << "an ignored state stays ignored";
}

TEST_F(StateCaches, IgnoredStatesAnswerTrueAndKeepTheirValue) {
    m_Context->SetRenderState(YXRENDERSTATE_FOGENABLE, 1);
    m_Context->SetRenderStateIgnored(YXRENDERSTATE_FOGENABLE, TRUE);
    m_Log.Clear();
    // The answer looks like a hit, but the new value is dropped, not cached. The cache keeps 1, so
    // setting 0 once the state is free again counts as a change; had 0 been stored, that set would
    // be a hit and never reach the device.
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_FOGENABLE, 0));
    EXPECT_FALSE(m_Log.Last("SetRenderState")->reachedDevice);
    DWORD value = 0;
    m_Context->GetRenderState(YXRENDERSTATE_FOGENABLE, &value);
    EXPECT_EQ(value, 1u);
    m_Context->SetRenderStateIgnored(YXRENDERSTATE_FOGENABLE, FALSE);
    m_Context->SetRenderState(YXRENDERSTATE_FOGENABLE, 0);
    EXPECT_TRUE(m_Log.Last("SetRenderState")->reachedDevice);
}

TEST_F(StateCaches, IgnoredStageStatesAnswerTrueOnTheirStageOnly) {
    m_Context->SetTextureStageState(0, YXTSS_MAGFILTER, 1);
    m_Context->SetTextureStageStateIgnored(0, YXTSS_MAGFILTER, TRUE);
    // Neither stage 9 nor state 999 exists; both calls have to be dropped without marking another
    // entry.
    m_Context->SetTextureStageStateIgnored(9, YXTSS_MAGFILTER, TRUE);
    m_Context->SetTextureStageStateIgnored(0, 999, TRUE);
    EXPECT_EQ(m_Context->GetTextureStageStateFlags(0, YXTSS_MAGFILTER) & ZMSTATE_IGNORED,
              DWORD(ZMSTATE_IGNORED));
    EXPECT_EQ(m_Context->GetTextureStageStateFlags(1, YXTSS_MAGFILTER), 0u);
    EXPECT_EQ(m_Context->GetTextureStageStateFlags(9, YXTSS_MAGFILTER), 0u) << "no such stage";
    m_Log.Clear();
    EXPECT_TRUE(m_Context->SetTextureStageState(0, YXTSS_MAGFILTER, 2));
    EXPECT_FALSE(m_Log.Last("SetTextureStageState")->reachedDevice);
    m_Context->SetTextureStageState(1, YXTSS_MAGFILTER, 2);
    EXPECT_TRUE(m_Log.Last("SetTextureStageState")->reachedDevice) << "other stages are free";
    m_Context->SetTextureStageStateIgnored(0, YXTSS_MAGFILTER, FALSE);
    m_Context->SetTextureStageState(0, YXTSS_MAGFILTER, 2);
    EXPECT_TRUE(m_Log.Last("SetTextureStageState")->reachedDevice) << "the value was kept as 1";
}

TEST_F(StateCaches, HandledFlagsAreKeptPerState) {
    EXPECT_EQ(m_Context->GetRenderStateFlags(YXRENDERSTATE_LOCKMATERIAL) & ZMSTATE_HANDLED,
              DWORD(ZMSTATE_HANDLED));
    m_Context->SetRenderStateHandled(YXRENDERSTATE_CLIPPING, TRUE);
    EXPECT_EQ(m_Context->GetRenderStateFlags(YXRENDERSTATE_CLIPPING), DWORD(ZMSTATE_HANDLED));
    m_Context->SetRenderStateHandled(YXRENDERSTATE_CLIPPING, FALSE);
    EXPECT_EQ(m_Context->GetRenderStateFlags(YXRENDERSTATE_CLIPPING), 0u);
    m_Context->InvalidateStateCache();
    EXPECT_EQ(m_Context->GetRenderStateFlags(YXRENDERSTATE_LOCKMATERIAL), DWORD(ZMSTATE_HANDLED))
        << "invalidation forgets values, not how states are handled";
}

// Render states end at 255. Out-of-range codes answer FALSE, but a stage outside 0 to 7 answers
// TRUE, as an ignored state does. None of these calls moves a counter or marks a stage as touched,
// hence the final -1.
TEST_F(StateCaches, CodesBeyondTheTablesChangeNothing) {
    m_Context->SetRenderStateIgnored(256, TRUE);
    m_Context->SetRenderStateHandled(1000, TRUE);
    EXPECT_EQ(m_Context->GetRenderStateFlags(256), 0u);
    EXPECT_FALSE(m_Context->SetRenderState(256, 1));
    EXPECT_FALSE(m_Context->SetTextureStageState(0, 41, 1));
    EXPECT_TRUE(m_Context->SetTextureStageState(8, YXTSS_COLOROP, 1)) << "stages from 8 are ignored";
    EXPECT_TRUE(m_Context->SetTextureStageState(-1, YXTSS_COLOROP, 1));
    EXPECT_EQ(m_Context->GetCacheHits() + m_Context->GetCacheMisses(), 0u);
    EXPECT_EQ(Reached(Calls("SetRenderState")) + Reached(Calls("SetTextureStageState")), 0);
    EXPECT_EQ(m_Context->DisableTextureStages(), -1);
}

TEST_F(StateCaches, StageBindingsFollowSetTexture) {
    const DWORD texture = NewTexture();
    EXPECT_TRUE(m_Context->SetTexture(texture, 2));
    EXPECT_EQ(m_Context->GetStageTexture(2), m_Context->GetTextureData(texture));
    // A failed bind leaves the former texture in place; binding 0 is the way to empty a stage.
    EXPECT_FALSE(m_Context->SetTexture(texture + 1, 2)) << "an unknown texture";
    EXPECT_EQ(m_Context->GetStageTexture(2), m_Context->GetTextureData(texture));
    EXPECT_FALSE(m_Context->SetTexture(texture, 8));
    EXPECT_TRUE(m_Context->SetTexture(0, 2));
    EXPECT_EQ(m_Context->GetStageTexture(2), nullptr);
}

TEST_F(StateCaches, DisablingStagesAfterStagesZeroAndTwoResetsZeroToTwo) {
    EXPECT_EQ(m_Context->DisableTextureStages(), -1);
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"DisableTextureStages"})) << "nothing touched";
    m_Context->SetTextureStageState(0, YXTSS_COLOROP, 4);
    m_Context->SetTextureStageState(2, YXTSS_COLOROP, 4);
    m_Log.Clear();
    // Returns the highest stage touched, or -1 for none. Stages 0 up to it are reset, including
    // stage 1, which was never set, hence three SetTexture calls.
    EXPECT_EQ(m_Context->DisableTextureStages(), 2);
    EXPECT_EQ(Calls("SetTexture").size(), 3u);
    m_Log.Clear();
    for (DWORD stage = 0; stage < 4; ++stage) {
        m_Context->SetTextureStageState(int(stage), YXTSS_TEXCOORDINDEX, stage);
        m_Context->SetTextureStageState(int(stage), YXTSS_COMBINEPRESET, 0);
    }
    // Two sets per stage in stage order: entries 0 to 5 belong to stages 0 to 2 and entries 6 and
    // 7 to stage 3. The first six are hits because the reset left the stage's own number as
    // coordinate index and 0 as preset.
    const std::vector<const ZMRasterizerCall *> sets = Calls("SetTextureStageState");
    EXPECT_EQ(Reached({sets.begin(), sets.begin() + 6}), 0) << "stages 0 to 2 hold their reset values";
    EXPECT_EQ(Reached({sets.begin() + 6, sets.end()}), 2) << "stage 3 was not reset";
}

} // namespace
