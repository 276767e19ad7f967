// The engine as a host runs it: started, a context with a level, played
// frame by frame, paused, reset, cleared and shut down.

#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/ZMRecordingManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr ZMGUID kCounterGuid(0x5A1E0001, 0x5A1E0002);
constexpr ZMGUID kRecorderGuid(0x5A1E0003, 0x5A1E0004);
constexpr ZMDWORD kRecordedCallbacks =
    ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS | ZM_MANAGER_ONPLAY | ZM_MANAGER_ONPAUSE |
    ZM_MANAGER_PRELAUNCHSCENE | ZM_MANAGER_POSTLAUNCHSCENE | ZM_MANAGER_ONRESET | ZM_MANAGER_ONPOSTRESET;

int g_Frames = 0;
// The recording manager's lines and the counter's, in one order.
std::vector<std::string> *g_Lines = nullptr;

void Note(const std::string &iLine) {
    if (g_Lines)
        g_Lines->push_back(iLine);
}

int CountFrame(const ZMBehaviorContext &) {
    ++g_Frames;
    Note("Execute");
    return ZMBR_ACTIVATENEXTFRAME;
}

int NoteCallback(const ZMBehaviorContext &iContext) {
    Note("Callback " + std::to_string(iContext.CallbackMessage));
    return 0;
}

ZMERROR CreateCounter(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Frame Counter");
    prototype->DeclareInput("In");
    prototype->SetFunction(CountFrame);
    prototype->SetCallbackFunction(NoteCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

class PlayTest : public ::testing::Test {
protected:
    PlayTest() {
        g_Frames = 0;
        ZMStartUp();
        ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Frame Counter");
        declaration->SetGuid(kCounterGuid);
        declaration->SetCreationFunction(CreateCounter);
        declaration->SetCompatibleClassId(ZMCID_BEOBJECT);
        ZMInsertObjectDeclaration(declaration);
        ZMCreateContext(&m_Context);
    }
    ~PlayTest() override {
        g_Lines = nullptr;
        EXPECT_EQ(ZMCloseContext(m_Context), ZMERR_OK);
        ZMShutdown();
    }

    template <class T> T *Create(ZM_CLASSID iClass, const char *iName) {
        return static_cast<T *>(m_Context->CreateObject(iClass, iName));
    }

    // A level with a further scene and, in both, a behavioral object whose
    // script starts the frame counter.
    void BuildLevel() {
        m_Level = Create<ZMLevel>(ZMCID_LEVEL, "Level");
        m_Context->SetCurrentLevel(m_Level);
        ZMScene *room = Create<ZMScene>(ZMCID_SCENE, "Room");
        m_Level->AddScene(room);
        m_Hero = Create<ZMBeObject>(ZMCID_BEOBJECT, "Hero");
        m_Level->AddObject(m_Hero);
        room->AddObjectToScene(m_Hero);
        ZMBehavior *script = Create<ZMBehavior>(ZMCID_BEHAVIOR, "Script");
        script->UseGraph();
        script->AddInput("Start");
        ZMBehavior *counter = Create<ZMBehavior>(ZMCID_BEHAVIOR, "Counter");
        counter->InitFromGuid(kCounterGuid);
        script->AddSubBehavior(counter);
        ZMBehaviorLink *link = Create<ZMBehaviorLink>(ZMCID_BEHAVIORLINK, nullptr);
        link->SetActivationDelay(0);
        link->SetCountdown(0);
        link->SetInBehaviorIO(script->GetInput(0));
        link->SetOutBehaviorIO(counter->GetInput(0));
        script->AddSubBehaviorLink(link);
        script->SetType(ZMBEHAVIORTYPE_SCRIPT);
        ASSERT_EQ(m_Hero->AddScript(script), ZMERR_OK);
    }

    // What the scene's start does for an active member with scripts.
    void ExecuteHero() { ZMGetBehaviorManager(m_Context)->AddObject(m_Hero); }

    // The recording manager writes until the context is closed.
    ZMManagerCallLog m_Log;
    std::vector<std::string> m_Lines;
    ZMContext *m_Context = nullptr;
    ZMLevel *m_Level = nullptr;
    ZMBeObject *m_Hero = nullptr;
};

TEST_F(PlayTest, AHeadlessEngineRunsALevelFrameByFrame) {
    BuildLevel();
    EXPECT_TRUE(m_Context->IsReseted());
    ASSERT_EQ(m_Context->Play(), ZMERR_OK);
    EXPECT_TRUE(m_Context->IsPlaying());
    EXPECT_FALSE(m_Context->IsReseted());
    EXPECT_EQ(m_Context->GetCurrentScene(), m_Level->GetLevelScene());
    ExecuteHero();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(m_Context->Process(), ZMERR_OK);
    EXPECT_EQ(g_Frames, 5);

    m_Context->Pause();
    m_Context->Process();
    EXPECT_EQ(g_Frames, 5) << "a paused context runs nothing";
    m_Context->Play();
    m_Context->Process();
    EXPECT_EQ(g_Frames, 6) << "a resume keeps the level as it was";

    EXPECT_EQ(m_Context->ClearAll(), ZMERR_OK);
    EXPECT_EQ(m_Context->GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_Context->GetCurrentScene(), nullptr);
}

TEST_F(PlayTest, WithoutALevelPlayAndResetFail) {
    EXPECT_EQ(m_Context->Reset(), ZMERR_NOCURRENTLEVEL);
    EXPECT_EQ(m_Context->Play(), ZMERR_NOCURRENTLEVEL);
    EXPECT_TRUE(m_Context->IsReseted()) << "it stays reseted";
    EXPECT_EQ(m_Context->EndDebugStepping(), ZMERR_PAUSED);
}

TEST_F(PlayTest, ManagersAndBehaviorsAreCalledInTheirOrder) {
    std::vector<std::string> &lines = m_Lines;
    ZMRecordingManager *recorder =
        new ZMRecordingManager(m_Context, kRecorderGuid, "Recorder", kRecordedCallbacks, &m_Log);
    recorder->WriteLinesTo(&lines);
    m_Context->RegisterNewManager(recorder);
    BuildLevel();
    g_Lines = &lines;
    const std::vector<std::string> reset = {"OnReset",     "Callback 9",      "PreLaunchScene",
                                            "Callback 15", "PostLaunchScene", "OnPostReset"};
    const std::vector<std::string> start = {"PreLaunchScene", "Callback 15", "PostLaunchScene"};
    const std::vector<std::string> resume = {"Callback 6", "OnPlay"};
    auto join = [](std::initializer_list<std::vector<std::string>> iParts) {
        std::vector<std::string> all;
        for (const std::vector<std::string> &part : iParts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::string> frame = {"PreProcess", "Execute", "PostProcess"};
    ZMContext &c = *m_Context;
    auto stepFrame = [&] {
        ExecuteHero();
        EXPECT_EQ(c.BeginDebugStepping(20), ZMERR_OK);
        int units = 0;
        while (c.DebugStepOnce() && units < 100)
            ++units;
        EXPECT_TRUE(c.GetDebugStepState()->m_Pending);
        EXPECT_EQ(c.EndDebugStepping(), ZMERR_OK);
        EXPECT_EQ(c.EndDebugStepping(), ZMERR_PAUSED) << "nothing is pending any more";
    };
    const struct {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> expected;
    } steps[] = {
        {"a first play resets, then starts the level", [&] { c.Play(); }, join({reset, start, resume})},
        {"a second play does nothing", [&] { c.Play(); }, {}},
        {"a frame",
         [&] {
             ExecuteHero();
             c.Process();
         },
         frame},
        {"pause", [&] { c.Pause(); }, {"Callback 5", "OnPause"}},
        {"a frame while paused", [&] { c.Process(); }, {}},
        {"a resume", [&] { c.Play(); }, resume},
        {"a stepped frame", stepFrame, frame},
        {"reset", [&] { c.Reset(); }, reset},
        {"a play after a reset does not reset again", [&] { c.Play(); }, join({start, resume})},
        {"a reset during the interface callback waits for the end of the step",
         [&] {
             c.SetInsideProcessing(TRUE);
             EXPECT_EQ(c.Reset(), ZMERR_OK);
             c.Pause();
             c.SetInsideProcessing(FALSE);
             EXPECT_TRUE(c.IsPlaying());
             ExecuteHero();
             c.Process();
             EXPECT_FALSE(c.IsResetRequested());
         },
         join({frame, reset})},
    };
    for (const auto &step : steps) {
        lines.clear();
        step.run();
        EXPECT_EQ(lines, step.expected) << step.what;
    }
}

} // namespace
