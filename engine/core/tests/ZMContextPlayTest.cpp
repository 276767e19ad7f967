/*
 * Drives a context through resets, playing, single stepping and clearing, and checks what its
 * managers and current scene show afterwards. The fixture registers the classes, builds a test
 * context and gives it a level and a recording manager. That manager reports its callbacks to a
 * log and a list of lines, so a test clears one of them just before the call it measures and then
 * compares what arrived.
 */
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ZMGUID kRecorderGuid(0x9E7A0001, 0x9E7A0002);

class ContextPlay : public ::testing::Test {
protected:
    ContextPlay() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
        m_Recorder = new ZMRecordingManager(m_Context.get(), kRecorderGuid, "Recorder",
                                            ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS |
                                                ZM_MANAGER_PRELAUNCHSCENE | ZM_MANAGER_ONRESET,
                                            &m_Log);
        m_Recorder->WriteLinesTo(&m_Lines);
        m_Context->RegisterNewManager(m_Recorder);
        m_Level = static_cast<ZMLevel *>(m_Context->CreateObject(ZMCID_LEVEL, "Level"));
        m_Context->SetCurrentLevel(m_Level);
    }

    // Members are destroyed in reverse order, so the context goes first, while the registry, log
    // and lines it was set up with still exist. Keep m_Context declared after them.
    ZMTestClassRegistry m_Registry;
    ZMManagerCallLog m_Log;
    std::vector<std::string> m_Lines;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMRecordingManager *m_Recorder;
    ZMLevel *m_Level;
};

TEST_F(ContextPlay, ANewContextIsReseted) {
    ZMContext context;
    EXPECT_TRUE(context.IsReseted());
    EXPECT_FALSE(context.IsPlaying());
    EXPECT_EQ(context.GetCurrentLevel(), nullptr);
    EXPECT_EQ(context.GetCurrentScene(), nullptr);
    ASSERT_NE(context.GetDebugStepState(), nullptr);
    EXPECT_FALSE(context.GetDebugStepState()->m_Pending);
    char *first = context.GetPathBuffer(0);
    char *second = context.GetPathBuffer(1);
    ASSERT_NE(first, second);
    // Both buffers are filled to their full size. If the second began inside the first, the last
    // byte of the first would read 'y'.
    memset(first, 'x', ZM_CONTEXT_PATHBUFFERSIZE);
    memset(second, 'y', ZM_CONTEXT_PATHBUFFERSIZE);
    EXPECT_EQ(first[ZM_CONTEXT_PATHBUFFERSIZE - 1], 'x');
}

TEST_F(ContextPlay, AResetWithTheFlagLaunchesTheLevelScene) {
    ZMScene *room = static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE, "Room"));
    m_Level->AddScene(room);
    m_Level->LaunchScene(room);
    // Reset(FALSE) launches the current scene again, so room stays; only Reset(TRUE) goes back to
    // the level scene.
    EXPECT_EQ(m_Context->Reset(FALSE), ZMERR_OK);
    EXPECT_EQ(m_Context->GetCurrentScene(), room) << "the current scene again";
    EXPECT_EQ(m_Context->Reset(TRUE), ZMERR_OK);
    EXPECT_EQ(m_Context->GetCurrentScene(), m_Level->GetLevelScene());
    EXPECT_TRUE(m_Level->IsResetPending());
}

TEST_F(ContextPlay, NothingRunsWhileNotPlaying) {
    m_Lines.clear();
    ZMProfileStats before;
    m_Context->StartProfileFrame();
    EXPECT_EQ(m_Context->Process(), ZMERR_OK);
    EXPECT_EQ(m_Context->DebugStepOnce(), 0);
    EXPECT_EQ(m_Context->EndDebugStepping(), ZMERR_PAUSED);
    EXPECT_TRUE(m_Lines.empty());
    // Figures become readable when the next frame starts, so this second call closes the frame in
    // which Process ran.
    m_Context->StartProfileFrame();
    m_Context->GetProfileStats(before);
    EXPECT_EQ(before.values[0], 0.0f) << "no frame time was recorded";
    EXPECT_EQ(before.values[2], 0.0f);
}

TEST_F(ContextPlay, APendingSceneChangeHappensAtTheNextStep) {
    ZMScene *room = static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE, "Room"));
    m_Level->AddScene(room);
    ASSERT_EQ(m_Context->Play(), ZMERR_OK);
    // This only notes the scene. The switch happens inside the next step, after PreProcess and
    // before PostProcess.
    m_Level->SetNextActiveScene(room);
    m_Lines.clear();
    m_Context->Process();
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"PreProcess", "PreLaunchScene", "PostProcess"}));
    EXPECT_EQ(m_Context->GetCurrentScene(), room);

    m_Level->SetNextActiveScene(m_Level->GetLevelScene());
    m_Lines.clear();
    // Beginning a debug step runs its opening part, scene change included, and stops there, which
    // is why PostProcess is absent from the lines.
    EXPECT_EQ(m_Context->BeginDebugStepping(20), ZMERR_OK);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"PreProcess", "PreLaunchScene"}));
    EXPECT_EQ(m_Context->GetCurrentScene(), m_Level->GetLevelScene());
}

TEST_F(ContextPlay, ClearingAllForgetsTheLevelAndWakesInactiveManagers) {
    ZMRecordingManager *twin =
        new ZMRecordingManager(m_Context.get(), ZMGUID(7, 7), "Twin", ZM_MANAGER_ONZMINIT, &m_Log);
    m_Context->RegisterNewManager(twin);
    m_Context->ActivateManager(twin, FALSE);
    m_Context->FinishCreation();
    m_Context->SetRunTimeBehaviorsLoaded(TRUE);
    // Drops earlier calls, so the single OnZMInit counted below comes from ClearAll, which
    // activates the twin again.
    m_Log.Clear();
    EXPECT_EQ(m_Context->ClearAll(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetCurrentLevel(), nullptr);
    EXPECT_FALSE(m_Context->IsRunTimeBehaviorsLoaded());
    EXPECT_FALSE(m_Context->IsInClearAll());
    EXPECT_TRUE(m_Context->IsManagerActive(twin));
    EXPECT_EQ(m_Log.Count("Twin", "OnZMInit"), 1);
}

} // namespace
