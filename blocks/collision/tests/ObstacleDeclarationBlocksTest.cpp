// "Declare Obstacles" and "Add Obstacle" run in graphs, frame by frame.

#include "CollisionBlocksFixture.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"

#include <string>
#include <utility>

namespace {

using Declared = std::pair<int, BOOL>;
// Compared with Description() for an entity that was never declared. FALSE and TRUE are 0 and 1,
// so the -1 in the second member cannot be mistaken for a real hierarchy flag.
const Declared kNotDeclared(-1, -1);

// Three boxes at the same place, none declared as an obstacle at the start, so whatever a test
// finds declared came from the block or from the test itself.
class DeclareObstacles : public CollisionBlocksFixture {
protected:
    DeclareObstacles() {
        for (const char *name : {"Wall01", "wall02", "MyWall"})
            m_Entities.push_back(MakeBox(name, Cube(YxVector(0, 0, 0))));
        m_Block = NewBlock("Declare Obstacles");
        // "Wall" is held by "Wall01" at the start and by "MyWall" at the end; "wall02" differs
        // only in the case of its first letter and must be left out.
        LastGraph().SetText(m_Block, 0, "Wall");
    }
    // An "Obstacle" value holding the precision and the hierarchy flag.
    ZMParameterLocal *ObstacleValue(int iPrecision, BOOL iHierarchy) {
        ZMParameterLocal *value = m_Kit.Context().CreateParameterLocal("Geometry", ZM_OBSTACLE_GUID);
        ZMStructHelper members(value);
        // EXPECT and not ASSERT, because a gtest ASSERT can stand only in a function returning
        // void. The members are set by position, precision first as an int, then the flag as a
        // BOOL, so their order matters.
        EXPECT_EQ(members.GetMemberCount(), 2);
        members.GetMember(0)->SetValue(&iPrecision, sizeof(int));
        members.GetMember(1)->SetValue(&iHierarchy, sizeof(BOOL));
        return value;
    }

    std::vector<ZM3dEntity *> m_Entities;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(DeclareObstacles, TheKeyTakesTheNamesHoldingItCaseSensitivelyAsFixedBoxes) {
    const ZMFrameRecord &record = Run(m_Block);
    EXPECT_TRUE(Fired(record, "In")) << "its output bears its input's name";
    // The block has to switch its input off itself, or it would still count as triggered after the
    // run.
    EXPECT_FALSE(m_Block->IsInputActive(0));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_EQ(Description(m_Entities[0]), Declared(ZMCOLLISION_BOX, FALSE));
    EXPECT_EQ(Description(m_Entities[1]), kNotDeclared) << "wall02";
    EXPECT_EQ(Description(m_Entities[2]), Declared(ZMCOLLISION_BOX, FALSE));
    // The second argument picks the attribute asked for, FALSE for fixed and TRUE for moving; both
    // are checked because an entity should carry just one.
    EXPECT_TRUE(m_Collisions->IsObstacle(m_Entities[0], FALSE));
    EXPECT_FALSE(m_Collisions->IsObstacle(m_Entities[0], TRUE));
}

TEST_F(DeclareObstacles, MovingGivesTheMovingAttributeInsteadOfTheFixedOne) {
    // "MyWall" is already a fixed obstacle before the run and "Wall01" is none, so the loop below
    // covers both replacing an attribute and giving a first one.
    m_Collisions->AddObstacle(m_Entities[2]);
    LastGraph().SetInput(m_Block, 1, BOOL(TRUE));
    Run(m_Block);
    for (ZM3dEntity *entity : {m_Entities[0], m_Entities[2]}) {
        EXPECT_TRUE(m_Collisions->IsObstacle(entity, TRUE)) << entity->GetName();
        EXPECT_FALSE(m_Collisions->IsObstacle(entity, FALSE)) << entity->GetName();
    }
    EXPECT_FALSE(m_Collisions->IsObstacle(m_Entities[1], TRUE));
}

TEST_F(DeclareObstacles, AnObstacleValueGivesPrecisionAndHierarchyDirectlyOrThroughASharedInput) {
    ASSERT_EQ(m_Block->GetInputParameter(2)->SetDirectSource(ObstacleValue(ZMCOLLISION_FACE, TRUE)),
              ZMERR_OK);
    Run(m_Block);
    EXPECT_EQ(Description(m_Entities[0]), Declared(ZMCOLLISION_FACE, TRUE));

    // An input of the graph fed by the value, which the block's input shares.
    ZMParameterIn *shared = m_Kit.Context().CreateParameterIn("Shared Geometry", ZM_OBSTACLE_GUID);
    ASSERT_EQ(shared->SetDirectSource(ObstacleValue(ZMCOLLISION_BOX, TRUE)), ZMERR_OK);
    ASSERT_EQ(m_Block->GetInputParameter(2)->ShareSourceWith(shared), ZMERR_OK);
    // Taken out so that the second run declares "Wall01" afresh instead of meeting the face
    // precision left by the first run.
    m_Collisions->RemoveObstacle(m_Entities[0]);
    Run(m_Block);
    EXPECT_EQ(Description(m_Entities[0]), Declared(ZMCOLLISION_BOX, TRUE));
}

TEST_F(DeclareObstacles, AnUnfedGeometryGivesBoxesWithoutHierarchy) {
    // With no source there is no value to read, and the block has to fall back to box precision
    // and no hierarchy.
    ASSERT_EQ(m_Block->GetInputParameter(2)->SetDirectSource(nullptr), ZMERR_OK);
    Run(m_Block);
    EXPECT_EQ(Description(m_Entities[2]), Declared(ZMCOLLISION_BOX, FALSE));
}

TEST_F(DeclareObstacles, AKeyLongerThan511CharactersIsMatchedWhole) {
    const std::string prefix(511, 'k');
    // The key is 511 + 89 + 4 = 604 characters long. "My" before it makes a name of 606 that holds
    // it whole, while the 511 letters of the other name are only its beginning and must not match.
    const std::string key = prefix + std::string(89, 'k') + "Tail";
    ZM3dEntity *whole = MakeBox(("My" + key).c_str(), Cube(YxVector(3, 0, 0)));
    ZM3dEntity *cut = MakeBox(prefix.c_str(), Cube(YxVector(6, 0, 0)));
    LastGraph().SetText(m_Block, 0, key.c_str());
    Run(m_Block);
    EXPECT_EQ(Description(whole), Declared(ZMCOLLISION_BOX, FALSE));
    EXPECT_EQ(Description(cut), kNotDeclared) << "a key cut to its first 511 characters would take it";
}

TEST_F(DeclareObstacles, WithoutALevelNothingIsDeclaredAndTheOutputStillFires) {
    // The boxes exist and two names still match the key, so only the absent level can keep them
    // undeclared. The output must fire all the same, or the graph behind the block would stop.
    m_Kit.Context().SetCurrentLevel(nullptr);
    const ZMFrameRecord &record = Run(m_Block);
    EXPECT_TRUE(Fired(record, "In"));
    for (ZM3dEntity *entity : m_Entities)
        EXPECT_EQ(Description(entity), kNotDeclared) << entity->GetName();
}

using AddObstacle = CollisionBlocksFixture;

TEST_F(AddObstacle, AMovingObstacleBecomesAFixedBoundingBoxOne) {
    ZM3dEntity *door = MakeBox("Door", Cube(YxVector(0, 0, 0)));
    // Every setting differs from what the block gives: moving, face precision and hierarchy. An
    // entry left as it was would show in one of the checks below.
    m_Collisions->AddObstacle(door, TRUE, ZMCOLLISION_FACE, TRUE);
    ZMBehavior *block = NewBlock("Add Obstacle", door);
    const ZMFrameRecord &record = Run(block);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_FALSE(block->IsInputActive(0));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_TRUE(m_Collisions->IsObstacle(door, FALSE));
    EXPECT_FALSE(m_Collisions->IsObstacle(door, TRUE));
    EXPECT_EQ(Description(door), Declared(ZMCOLLISION_BOX, FALSE));
}

// The failure is told only by the result of the block; its output fires as on success, so a graph
// that follows "Out" goes on either way. The count of zero shows that the owner was not declared
// in place of a target.
TEST_F(AddObstacle, WithoutATargetOutFiresAndTheResultTellsIt) {
    ZMBehavior *block = NewBlock("Add Obstacle", m_Owner);
    const ZMFrameRecord &record = Run(block);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
    EXPECT_EQ(m_Collisions->GetObstacleCount(), 0);
}

} // namespace
