/*
 * Runs the blocks that launch scenes, enter objects into scenes, switch global states and save or
 * restore object states, and checks their result codes, outputs and effects on the engine's
 * objects. The fixture adds a second scene and a hero object to the level supplied by its base;
 * each test builds blocks for that hero, sets parameters by index, runs them and inspects what
 * changed. Within a test the steps build on each other, so an expectation may depend on the scene,
 * flags or visibility left by the step before.
 */
#include "NarrativesFixture.h"

#include "engine/core/ZMScene.h"
#include "engine/core/ZMStateObjects.h"

namespace {

class StateBlocksTest : public NarrativesFixture {
protected:
    StateBlocksTest() {
        m_Room = Create<ZMScene>(ZMCID_SCENE, "Room");
        m_Level->AddScene(m_Room);
        m_Hero = NewObject("Hero");
    }

    ZMScene *m_Room = nullptr;
    ZMBeObject *m_Hero = nullptr;
};

// A null scene stands for the playing one. Launching the playing scene schedules nothing unless
// the reset flag forces it, in which case the scene is scheduled to follow itself.
TEST_F(StateBlocksTest, LaunchSceneSchedulesAnotherSceneOrAForcedReset) {
    const struct {
        const char *what;
        ZMScene *scene;
        ZM_SCENEOBJECTRESET_FLAGS reset;
        ZMScene *scheduled;
    } cases[] = {{"the playing scene", nullptr, ZM_SCENEOBJECTRESET_SCENEDEFAULT, nullptr},
                 {"the playing scene, named", LevelScene(), ZM_SCENEOBJECTRESET_DONOTHING, nullptr},
                 {"the playing scene, reset", LevelScene(), ZM_SCENEOBJECTRESET_RESET, LevelScene()},
                 {"another scene", m_Room, ZM_SCENEOBJECTRESET_SCENEDEFAULT, m_Room}};
    for (const auto &c : cases) {
        // Clears what the previous row scheduled, so that each row is judged alone.
        m_Level->SetNextActiveScene(nullptr);
        ZMBehavior *launch = NewBlock(ZM_LAUNCHSCENE_GUID, m_Hero);
        SetObject(launch, 0, c.scene);
        SetInput<ZMDWORD>(launch, 2, c.reset);
        EXPECT_EQ(Run(launch), ZMBR_OK) << c.what;
        EXPECT_EQ(TakeOutputs(launch), std::vector<int>{0}) << c.what;
        EXPECT_EQ(m_Level->GetNextActiveScene(), c.scheduled) << c.what;
    }
}

TEST_F(StateBlocksTest, GetCurrentSceneGivesNoneForTheLevelScene) {
    ZMBehavior *get = NewBlock(ZM_GETCURRENTSCENE_GUID, m_Hero);
    // Preloads the output with a scene, so that the null read below proves the block wrote it.
    get->SetOutputParameterObject(0, m_Room);
    EXPECT_EQ(Run(get), ZMBR_OK);
    EXPECT_EQ(get->GetOutputParameterObject(0), nullptr);
    m_Level->LaunchScene(m_Room);
    EXPECT_EQ(Run(get), ZMBR_OK);
    EXPECT_EQ(get->GetOutputParameterObject(0), m_Room);
}

TEST_F(StateBlocksTest, AddObjectToSceneSetsTheStartFlag) {
    // Options 1 to 3 each select one start flag; 7 matches none of them and must leave the masked
    // bits at 0.
    const struct {
        int options;
        ZMDWORD flag;
    } cases[] = {
        {1, ZM_SCENEENTRY_ACTIVATE}, {2, ZM_SCENEENTRY_DEACTIVATE}, {3, ZM_SCENEENTRY_LEAVE}, {7, 0}};
    for (const auto &c : cases) {
        // Removes the entry of the previous round, so that the block has to create a new one each
        // time.
        m_Room->RemoveObjectFromScene(m_Hero);
        ZMBehavior *add = NewTargetedBlock(ZM_ADDOBJECTTOSCENE_GUID, m_Hero);
        SetObject(add, 0, m_Room);
        SetInput<int>(add, 2, c.options);
        EXPECT_EQ(Run(add), ZMBR_OK) << c.options;
        ASSERT_TRUE(m_Room->IsObjectHere(m_Hero));
        EXPECT_EQ(m_Room->GetObjectFlags(m_Hero) & 0x31, c.flag)
            << c.options << ": the new entry's 0x1 is replaced";
    }

    // The playing scene says deactivate while the options passed below say activate, so the result
    // shows which source the block followed.
    LevelScene()->SetObjectFlags(m_Hero, ZM_SCENEENTRY_DEACTIVATE | ZM_SCENEENTRY_RESET);
    m_Room->RemoveObjectFromScene(m_Hero);
    ZMBehavior *copy = NewTargetedBlock(ZM_ADDOBJECTTOSCENE_GUID, m_Hero);
    SetObject(copy, 0, m_Room);
    SetInput<BOOL>(copy, 1, TRUE);
    SetInput<int>(copy, 2, 1);
    EXPECT_EQ(Run(copy), ZMBR_OK);
    EXPECT_EQ(m_Room->GetObjectFlags(m_Hero), LevelScene()->GetObjectFlags(m_Hero))
        << "the activation of the playing scene, not the options";

    ZMBehavior *remove = NewTargetedBlock(ZM_REMOVEOBJECTFROMSCENE_GUID, m_Hero);
    SetObject(remove, 0, m_Room);
    EXPECT_EQ(Run(remove), ZMBR_OK);
    EXPECT_FALSE(m_Room->IsObjectHere(m_Hero));
    // A missing target is accepted here, unlike in the state blocks of the last test.
    EXPECT_EQ(Run(NewTargetedBlock(ZM_ADDOBJECTTOSCENE_GUID, nullptr)), ZMBR_OK) << "no target";
}

TEST_F(StateBlocksTest, GlobalStates) {
    auto *state = Create<ZMStateObject>(ZMCID_STATE, "Night");
    ZMBehavior *activate = NewBlock(ZM_ACTIVATEGLOBALSTATE_GUID, m_Hero);
    ZMBehavior *test = NewBlock(ZM_ISGLOBALSTATEACTIVE_GUID, m_Hero);
    ZMBehavior *deactivate = NewBlock(ZM_DEACTIVATEGLOBALSTATE_GUID, m_Hero);
    for (ZMBehavior *block : {activate, test, deactivate})
        SetObject(block, 0, state);
    Run(activate);
    EXPECT_TRUE(state->IsActive());
    Run(test);
    EXPECT_EQ(TakeOutputs(test), std::vector<int>{0});
    Run(deactivate);
    EXPECT_FALSE(state->IsActive());
    Run(test);
    EXPECT_EQ(TakeOutputs(test), std::vector<int>{1});
    EXPECT_TRUE(Console().empty());

    // The texts are compared letter for letter, spelling included, so a reworded message in a
    // block has to be changed here too.
    const struct {
        ZMGUID block;
        const char *text;
    } missing[] = {{ZM_ACTIVATEGLOBALSTATE_GUID, "You didn't provide a State..."},
                   {ZM_DEACTIVATEGLOBALSTATE_GUID, "You didn't provide a valide State..."},
                   {ZM_ISGLOBALSTATEACTIVE_GUID, "You didn't provide a valide State..."}};
    for (const auto &m : missing) {
        ZMBehavior *block = NewBlock(m.block, m_Hero);
        Run(block);
        const std::vector<std::string> lines = Console();
        ASSERT_EQ(lines.size(), 1u) << m.text;
        const std::string name = block->GetName();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the line may continue after the bracket.
        EXPECT_EQ(lines[0].rfind(name + "=>Error(" + m.text + ")", 0), 0u) << lines[0];
        EXPECT_FALSE(block->IsActive());
    }
}

TEST_F(StateBlocksTest, InitialConditionsAndStatesRoundTrip) {
    ZMBehavior *setIC = NewTargetedBlock(ZM_SETIC_GUID, m_Hero);
    ZMBehavior *restoreIC = NewTargetedBlock(ZM_RESTOREIC_GUID, m_Hero);
    m_Hero->Show(ZMHIDE);
    EXPECT_EQ(Run(setIC), ZMBR_OK);
    ASSERT_NE(LevelScene()->GetObjectInitialValue(m_Hero), nullptr);
    m_Hero->Show(ZMSHOW);
    EXPECT_EQ(Run(restoreIC), ZMBR_OK);
    EXPECT_FALSE(m_Hero->IsVisible()) << "back to the initial condition";

    ZMBehavior *save = NewTargetedBlock(ZM_SAVESTATE_GUID, m_Hero);
    ZMBehavior *read = NewTargetedBlock(ZM_READSTATE_GUID, m_Hero);
    // Wires the saved state straight from one block's output to the other's input.
    read->GetInputParameter(0)->SetDirectSource(save->GetOutputParameter(0));
    // The restore above left the hero hidden, so it is shown again before saving; otherwise the
    // hide that follows would change nothing.
    m_Hero->Show(ZMSHOW);
    EXPECT_EQ(Run(save), ZMBR_OK);
    m_Hero->Show(ZMHIDE);
    EXPECT_EQ(Run(read), ZMBR_OK);
    EXPECT_TRUE(m_Hero->IsVisible()) << "the saved state is read back";

    for (ZMGUID block : {ZM_SETIC_GUID, ZM_RESTOREIC_GUID, ZM_SAVESTATE_GUID, ZM_READSTATE_GUID})
        EXPECT_EQ(Run(NewTargetedBlock(block, nullptr)), ZMBR_TARGETERROR);
    // These blocks still have their target, so the missing scene alone accounts for the error.
    // Nothing in this test puts the scene back, hence its place at the end.
    Context().GetBehaviorContext().CurrentScene = nullptr;
    EXPECT_EQ(Run(setIC), ZMBR_GENERICERROR);
    EXPECT_EQ(Run(restoreIC), ZMBR_GENERICERROR);
}

} // namespace
