// "Modify Physics Properties", "Get Physics Properties", "Modify Physics
// Globals" and "Physics Debug Rendering" on bodies the "Physicalize" block made.

#include "PhysicsBlocksFixture.h"

#include <cmath>

namespace {

// Each bit stands for the input of "Modify Physics Properties" at the same position: kFriction |
// kMass is 2 + 8 = 10 and chooses inputs 1 and 3. The setting holds the sum, so the order of these
// values must follow the order of the inputs.
constexpr ZMDWORD kFixed = 1, kFriction = 2, kElasticity = 4, kMass = 8, kGroup = 16;

// Bodies are made through the "Physicalize" block, then read straight from the kit's world, so a
// check sees what the simulation holds and not what a block reports.
class PhysicsProperties : public PhysicsBlocksFixture {
protected:
    // Checks with EXPECT because a function that returns a value cannot use ASSERT: after a failed
    // "Physicalize" the test goes on with whatever record the manager gives. The entity is stored
    // in call order, so the second body made is m_Entities[1].
    PhysicsObject *Body(const char *iName, const YxVector &iAt) {
        ZM3dEntity *cube = Cube(iName, iAt);
        EXPECT_EQ(PhysicalizeWithBlock(cube), 0);
        m_Entities.push_back(cube);
        return Manager()->GetPhysicsObject(cube);
    }
    kit::World *World() { return Manager()->GetWorld(); }
    double Mass(const PhysicsObject *iRecord) {
        double mass = 0;
        World()->GetMass(iRecord->m_Body, mass);
        return mass;
    }
    // The rotation speed a push at a corner leaves the body with, at once.
    double TurnAfterPush(const PhysicsObject *iRecord, const YxVector &iAt) {
        // The push goes along z at (0.5, 0.5) beside iAt, off the centre of mass, so it turns the
        // body as well as moving it. iAt is not read from the body: the caller must pass the place
        // where the body still stands.
        World()->Push(iRecord->m_Body, {iAt.x + 0.5, iAt.y + 0.5, iAt.z}, {0, 0, 1});
        kit::RotationSpeed speed;
        World()->GetRotationSpeed(iRecord->m_Body, speed);
        return speed.length;
    }

    std::vector<ZM3dEntity *> m_Entities;
};

// Runs one block three times with different settings over the same inputs, so a difference between
// the runs comes from the chosen entries.
TEST_F(PhysicsProperties, JustChangeAppliesOnlyItsEntriesAndAMassChangeScalesTheTurn) {
    PhysicsObject *kept = Body("Kept", YxVector(-5, 10, 0));
    PhysicsObject *changed = Body("Changed", YxVector(5, 10, 0));
    // Without gravity neither body gains speed of its own, and both stay where the pushes further
    // down aim.
    World()->SetGravity({0, 0, 0});
    ZMBehavior *block = NewBlock("Modify Physics Properties", ModifyPropertiesPins(), m_Entities[1]);
    // All five inputs get values that differ from the body's own, also those the first run leaves
    // out. An entry applied without its bit would show as a fixed body or a mass of 4.
    Feed<BOOL>(block, 0, TRUE);
    Feed(block, 1, 0.9f);
    Feed(block, 2, 0.1f);
    Feed(block, 3, 4.0f);
    FeedText(block, 4, "Crates");

    // 2 + 4 + 16 = 22, which leaves out bits 1 (fixed) and 8 (mass).
    SetSettingQuietly<ZMDWORD>(block, 0, kFriction | kElasticity | kGroup);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_DOUBLE_EQ(Mass(changed), 1.0) << "without the Mass entry the mass stays";
    // Starts as true so that the false expected below has to come from the world.
    bool fixed = true;
    World()->IsFixed(changed->m_Body, fixed);
    EXPECT_FALSE(fixed);
    kit::Material material;
    World()->GetMaterial(changed->m_Body, material);
    // The input is a float: 0.9f widened to double is about 2e-8 off 0.9, so an exact comparison
    // would fail.
    EXPECT_NEAR(material.friction, 0.9, 1e-6);
    EXPECT_NEAR(material.elasticity, 0.1, 1e-6);
    char group[kit::kCollisionGroupSize];
    World()->GetCollisionGroup(changed->m_Body, group);
    // The length is given so that the check does not rely on a zero at the end of the group.
    EXPECT_EQ(std::string(group, 6), "Crates");

    // Now the mass alone: the 4.0 fed at the start is taken without feeding it again.
    SetSettingQuietly<ZMDWORD>(block, 0, kMass);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_DOUBLE_EQ(Mass(changed), 4.0);
    // Both bodies get the same push relative to their centres, and the kept one, still at its
    // first mass, is the measure for the other.
    const double keptTurn = TurnAfterPush(kept, YxVector(-5, 10, 0));
    const double changedTurn = TurnAfterPush(changed, YxVector(5, 10, 0));
    ASSERT_GT(keptTurn, 0);
    // An equal push on four times the inertia gives a quarter of the turn. If only the mass were
    // changed and the inertia kept, the ratio would stay 1.
    EXPECT_NEAR(changedTurn / keptTurn, 1.0 / 4.0, 1e-4);

    // A group longer than the kit's eight characters is cut to them.
    FeedText(block, 4, "LongGroupName");
    SetSettingQuietly<ZMDWORD>(block, 0, kGroup | kFixed);
    ASSERT_EQ(ZMRunBlock(block), 0);
    World()->GetCollisionGroup(changed->m_Body, group);
    EXPECT_EQ(std::string(group, 8), "LongGrou");
    World()->IsFixed(changed->m_Body, fixed);
    EXPECT_TRUE(fixed);
}

TEST_F(PhysicsProperties, TheCallbackEnablesTheInputsOfTheChosenEntries) {
    ZMBehavior *block = OwnedBlock("Modify Physics Properties", ModifyPropertiesPins());
    // One character for each input in order, so a position in the string is the input's index.
    auto enabled = [&] {
        std::string bits;
        for (int i = 0; i < block->GetInputParameterCount(); ++i)
            bits += block->GetInputParameter(i)->IsEnabled() ? '1' : '0';
        return bits;
    };
    // 2 + 8 = 10 enables inputs 1 and 3. The last two inputs have no bit here and stay disabled
    // too.
    ZMSetSetting<ZMDWORD>(block, 0, kFriction | kMass);
    EXPECT_EQ(enabled(), "0101000");
    // Loading must derive the same state from the stored setting, without an edit.
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(enabled(), "0101000");
    // Without the setting every entry is enabled.
    std::vector<PhysicsPin> pins = ModifyPropertiesPins();
    // Takes off the setting, which must therefore stay the last pin of the list.
    pins.pop_back();
    ZMBehavior *bare = NewBlock("Modify Physics Properties", pins, nullptr);
    bare->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    for (int i = 0; i < bare->GetInputParameterCount(); ++i)
        EXPECT_TRUE(bare->GetInputParameter(i)->IsEnabled()) << i;
}

TEST_F(PhysicsProperties, WithoutARecordModifyWarnsAndFailsWithoutOut) {
    ZM3dEntity *cube = Cube("Loose", YxVector(0, 0, 0));
    ZMBehavior *block = NewBlock("Modify Physics Properties", ModifyPropertiesPins(), cube);
    // The console is compared as a whole, so messages from the set-up must be gone before the run.
    Context().ClearConsole();
    EXPECT_EQ(ZMRunBlock(block), 0xA004);
    EXPECT_TRUE(ZMTakeOutputs(block).empty());
    EXPECT_EQ(Console(), std::vector<std::string>{
                             "You must Physicallize \"Loose\" in order to use in the physics world"});
}

TEST_F(PhysicsProperties, GetWritesTheTypeInItsOrderAndTheProperties) {
    PhysicsObject *record = Body("Read", YxVector(0, 3, 0));
    ZMBehavior *block = NewBlock("Get Physics Properties", GetPropertiesPins(), m_Entities[0]);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    // The outputs are read into values the block is not expected to give (-1, TRUE, 9), so one
    // that was not written fails its check.
    int type = -1;
    block->GetOutputParameterValue(6, &type);
    EXPECT_EQ(type, 1);
    BOOL fixed = TRUE;
    block->GetOutputParameterValue(0, &fixed);
    EXPECT_EQ(fixed, FALSE);
    float value = 0;
    block->GetOutputParameterValue(1, &value);
    EXPECT_NEAR(value, 0.4f, 1e-6) << "the Physicalize block's fallback friction";
    block->GetOutputParameterValue(3, &value);
    EXPECT_FLOAT_EQ(value, 1.0f);
    YxVector centre(9, 9, 9);
    block->GetOutputParameterValue(5, &centre);
    // The body stands at y = 3, yet the centre reads 0: it is given relative to the entity, not in
    // world coordinates.
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);

    // A force field, then a buoyancy medium as well: the medium comes first.
    record->m_ForceField = kit::Id(0xFFFFF);
    ASSERT_EQ(ZMRunBlock(block), 0);
    block->GetOutputParameterValue(6, &type);
    EXPECT_EQ(type, 3);
    // The force field id is still set here, so type 4 instead of 3 shows which of the two is asked
    // first.
    record->m_BuoyancyMedium = std::make_unique<PhysicsBuoyancyMedium>();
    ASSERT_EQ(ZMRunBlock(block), 0);
    block->GetOutputParameterValue(6, &type);
    EXPECT_EQ(type, 4);
    // The id was set by hand and belongs to no field the test made, so it is taken back before the
    // record is cleaned up.
    record->m_ForceField = kit::kNoId;
}

TEST_F(PhysicsProperties, GetOnAnUnphysicalizedTargetWritesTypeZeroAndFails) {
    ZM3dEntity *cube = Cube("Unmade", YxVector(0, 0, 0));
    ZMBehavior *block = NewBlock("Get Physics Properties", GetPropertiesPins(), cube);
    // A type left from an earlier run must not survive a failure: the block has to write 0 before
    // it gives up.
    const int stale = 3;
    block->SetOutputParameterValue(6, &stale, sizeof(stale));
    Context().ClearConsole();
    EXPECT_EQ(ZMRunBlock(block), 0xA004);
    EXPECT_TRUE(ZMTakeOutputs(block).empty());
    int type = -1;
    block->GetOutputParameterValue(6, &type);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(Console(), std::vector<std::string>{
                             "You must Physicallize \"Unmade\" in order to use in the physics world"});
}

using PhysicsGlobals = PhysicsProperties;

TEST_F(PhysicsGlobals, TheRateGivesTheStepWithinItsBoundsAndTheGravityGoesToTheWorld) {
    ZMBehavior *block = NewBlock("Modify Physics Globals", ModifyGlobalsPins());
    // The step is 1 / rate held between 0.005 and 0.1 seconds: 5 gives 0.2, cut to 0.1, and 400
    // gives 0.0025, raised to 0.005. 200 and 10 lie on the bounds, and 0 must end at the longest
    // step.
    const struct {
        float rate;
        double step;
    } cases[] = {{5, 0.1}, {400, 0.005}, {66, 1.0 / 66}, {200, 0.005}, {10, 0.1}, {0, 0.1}};
    for (const auto &c : cases) {
        Feed(block, 2, c.rate);
        ASSERT_EQ(ZMRunBlock(block), 0);
        EXPECT_NEAR(World()->GetStepLength(), c.step, 1e-7) << c.rate;
    }
    Feed(block, 0, YxVector(1, -2, 3));
    ASSERT_EQ(ZMRunBlock(block), 0);
    const kit::Vector gravity = World()->GetGravity();
    EXPECT_NEAR(gravity.x, 1, 1e-6);
    EXPECT_NEAR(gravity.y, -2, 1e-6);
    EXPECT_NEAR(gravity.z, 3, 1e-6);
    // Seven runs have gone by without the outputs being taken, and output 0 is still listed once.
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
}

TEST_F(PhysicsGlobals, ATimeFactorOfTwoDoublesTheStepTime) {
    Body("Timed", YxVector(0, 50, 0));
    // The step time is smoothed over frames, so it needs some of them to settle at 20 ms before it
    // can serve as the measure.
    m_Loop.Run(20);
    const float single = Manager()->m_StepTime;
    EXPECT_NEAR(single, 0.02f, 1e-3f) << "the smoothed 20 ms frames at the default factor";
    ZMBehavior *block = NewBlock("Modify Physics Globals", ModifyGlobalsPins());
    Feed(block, 1, 2.0f);
    ASSERT_EQ(ZMRunBlock(block), 0);
    m_Loop.Run(1);
    // The manager keeps the factor times 0.001, which turns milliseconds into seconds: 20 ms *
    // 0.002 = 0.04 s, twice the step before.
    EXPECT_FLOAT_EQ(Manager()->m_TimeFactor, 0.002f);
    EXPECT_NEAR(Manager()->m_StepTime / single, 2.0f, 1e-3f);
}

TEST_F(PhysicsGlobals, StopStoringDebugInfoAndUnphysicalizeEverything) {
    Body("First", YxVector(0, 0, 0));
    Body("Second", YxVector(3, 0, 0));
    ZMBehavior *block = NewBlock("Modify Physics Globals", ModifyGlobalsPins());
    // Input 3 asks to stop storing, so TRUE ends as a false m_StoreDebugInfo. Input 4 asks for
    // rebuilt surfaces, and input 5 is left unset so that the world outlives this run.
    Feed<BOOL>(block, 3, TRUE);
    Feed<BOOL>(block, 4, TRUE);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_FALSE(Manager()->m_StoreDebugInfo);
    EXPECT_TRUE(Manager()->m_ForceRebuildSurfaces);
    EXPECT_NE(Manager()->GetExistingWorld(), nullptr);

    Feed<BOOL>(block, 3, FALSE);
    // Input 4 still holds TRUE from the first run, which is why the surfaces must be gone as well
    // at the end and not only the world and the records.
    Feed<BOOL>(block, 5, TRUE);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(Manager()->GetExistingWorld(), nullptr);
    for (ZM3dEntity *entity : m_Entities)
        EXPECT_EQ(Manager()->GetPhysicsObject(entity), nullptr) << entity->GetName();
    EXPECT_EQ(Manager()->GetSurfaceCount(), 0) << "rebuilt surfaces were asked for";
}

TEST_F(PhysicsGlobals, DebugRenderingSetsTheFlagsAndTheMaterialWithTheirFallbacks) {
    ZMBehavior *block = NewBlock("Physics Debug Rendering", DebugRenderingPins());
    // Nothing is fed before the first run, so it shows the fallbacks: flags 3 and the id -1 for no
    // material.
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(Manager()->m_DebugFlags, 3u);
    EXPECT_EQ(Manager()->m_DebugMaterialId, ZM_ID(-1));
    ZMObject *material = Context().CreateObject(ZMCID_MATERIAL, "Debug");
    Feed<ZMDWORD>(block, 0, 2);
    FeedObject(block, 1, material);
    ASSERT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(Manager()->m_DebugFlags, 2u);
    EXPECT_EQ(Manager()->m_DebugMaterialId, material->GetID());
}

} // namespace
