// "Prevent Collision" and "Character Prevent From Collision" keep their
// targets out of the obstacles, frame by frame.

#include "CollisionBlocksFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

namespace {

// Positions of the two inputs of the blocks, used both to trigger an input and to ask whether it
// is still active.
enum { kOn, kOff };

// A unit box moving into the wall that fills x from 4 to 5.
class PreventCollision : public CollisionBlocksFixture {
protected:
    // Only the wall is declared here. The mover is left undeclared, because the block itself must
    // give it the moving attribute when "On" arrives.
    PreventCollision() {
        m_Wall = MakeBox("Wall", YxBbox(YxVector(4, -2, -2), YxVector(5, 2, 2)));
        m_Collisions->AddObstacle(m_Wall);
        m_Mover = MakeBox("Mover", Cube(YxVector(0, 0, 0)));
        m_Block = NewBlock("Prevent Collision", m_Mover);
    }
    ZM3dEntity *m_Wall = nullptr;
    ZM3dEntity *m_Mover = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(PreventCollision, EveryFrameTheBoxPushedIntoTheWallGoesBackToItsLastFreePlacement) {
    // "On" is sent only this once. The later frames trigger nothing, and the block runs in them
    // because it asked for the next frame.
    const ZMFrameRecord &on = Run(m_Block);
    EXPECT_TRUE(Fired(on, "No Collision"));
    EXPECT_FALSE(Fired(on, "Collision Occured"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_FALSE(m_Block->IsInputActive(kOn));
    EXPECT_EQ(m_Block->GetPriority(), -32000) << "after the blocks that move it";
    EXPECT_TRUE(m_Collisions->IsObstacle(m_Mover, TRUE));

    // Each push starts from x = 0, where the one before was undone. At 3.8 the unit box reaches to
    // 4.3, only 0.3 into the wall, and must still go back.
    for (float pushed : {4.6f, 4.2f, 3.8f}) {
        Place(m_Mover, Cube(YxVector(pushed, 0, 0)));
        const ZMFrameRecord &record = m_Loop.Frame();
        EXPECT_TRUE(Fired(record, "Collision Occured")) << pushed;
        EXPECT_FALSE(Fired(record, "No Collision")) << pushed;
        EXPECT_NEAR(PositionOf(m_Mover).x, 0, 1e-5) << pushed;
        EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    }
    // From 1.5 to 2.5 the box is clear of the wall, so the placement has to stand.
    Place(m_Mover, Cube(YxVector(2, 0, 0)));
    EXPECT_TRUE(Fired(m_Loop.Frame(), "No Collision"));
    EXPECT_NEAR(PositionOf(m_Mover).x, 2, 1e-5);
}

TEST_F(PreventCollision, TheMovingAttributeIsGivenOnlyWhenOnArrives) {
    Run(m_Block);
    // Takes the attribute away behind the block's back. The next frame must not give it again, yet
    // the block must go on running.
    m_Collisions->RemoveObstacle(m_Mover);
    m_Loop.Frame();
    EXPECT_FALSE(m_Collisions->IsObstacle(m_Mover, TRUE));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME) << "it still queries the manager";
}

TEST_F(PreventCollision, OffStopsItWhereTheBoxStands) {
    Run(m_Block);
    // Puts the box inside the wall just before "Off" arrives. A last check in that frame would
    // move it back to 0, so finding it at 4.6 shows that stopping comes without one.
    Place(m_Mover, Cube(YxVector(4.6f, 0, 0)));
    const ZMFrameRecord &off = Run(m_Block, kOff);
    EXPECT_TRUE(off.fired.empty());
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_FALSE(m_Block->IsInputActive(kOff));
    EXPECT_NEAR(PositionOf(m_Mover).x, 4.6f, 1e-5);
}

// Uses the plain fixture, with no wall or mover, since both blocks must behave alike before any
// collision matters. The result carries the error while "No Collision" lets the graph go on.
TEST_F(CollisionBlocksFixture, PreventionWithoutATargetLetsItsInputGoAndFiresNoCollision) {
    for (const char *name : {"Prevent Collision", "Character Prevent From Collision"}) {
        ZMBehavior *block = NewBlock(name, m_Owner);
        const ZMFrameRecord &record = Run(block);
        EXPECT_TRUE(Fired(record, "No Collision")) << name;
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR) << name;
        EXPECT_FALSE(block->IsInputActive(kOn)) << name;
    }
}

// A character whose root body part is a unit box at the origin, 0.2 deep
// in the wall that fills x from 0.3 to 5, and whose walk goes 0.1 per
// frame along x by the sign given.
class CharacterPrevent : public CollisionBlocksFixture {
protected:
    void MakeWalker(float iTowardsWall) {
        m_Wall = MakeBox("Wall", YxBbox(YxVector(0.3f, -2, -2), YxVector(5, 2, 2)));
        // Both hierarchies are tested, so that the touching body part is reported.
        m_Collisions->AddObstacle(m_Wall, FALSE, ZMCOLLISION_BOX, TRUE);
        // The walk covers 10 units in 100 frames, which gives the 0.1 per frame; the sign turns it
        // towards the wall or away from it. It serves to give a direction, while the tests shift
        // the character themselves with SetPosition.
        m_Walker =
            m_Kit.MakeCharacter("Walker", "Root", {}, {{"Walk", 100, YxVector(10 * iTowardsWall, 0, 0)}});
        m_Walker->GetRootBodyPart()->SetCurrentMesh(m_Unit, TRUE);
        m_Walker->SetActiveAnimation(m_Walker->GetAnimation(0));
        m_Walker->SetAutomaticProcess(FALSE);
        m_Block = NewBlock("Character Prevent From Collision", m_Walker);
    }
    // "On", then the next scene launch, from which the manager tests the
    // character's body parts.
    void Start() {
        // "On" has to come first, because it declares the character as a moving obstacle, and the
        // scene launch that follows needs it declared.
        Run(m_Block);
        m_Collisions->PostLaunchScene(nullptr, nullptr);
    }
    // Position 0 is the character's body part that touches, 1 the obstacle, 2 the part of the
    // obstacle that was touched.
    template <class T> T Out(int iPosition) { return LastGraph().Output<T>(m_Block, iPosition); }

    ZM3dEntity *m_Wall = nullptr;
    ZMCharacter *m_Walker = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(CharacterPrevent, ACharacterWalkingOutOfAWallIsLeftWhereItIsThoughItCollides) {
    MakeWalker(-1);
    Start();
    EXPECT_EQ(m_Block->GetPriority(), -32000);
    EXPECT_TRUE(m_Collisions->IsObstacle(m_Walker, TRUE));
    // Both start with values that differ from the expected ones, so a TRUE in the flag can only
    // come from the call.
    int precision = -1;
    BOOL hierarchy = FALSE;
    EXPECT_EQ(m_Collisions->GetObstacleDescription(m_Walker, &precision, &hierarchy), 1);
    EXPECT_TRUE(hierarchy) << "its body parts count";

    // The body part now ends at 0.4 instead of 0.5, still 0.1 deep in the wall. The collision is
    // therefore reported, but the step led outwards and is kept.
    m_Walker->SetPosition(-0.1f, 0, 0);
    const ZMFrameRecord &away = m_Loop.Frame();
    EXPECT_TRUE(Fired(away, "Collision Occured"));
    EXPECT_FALSE(Fired(away, "No Collision"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_NEAR(PositionOf(m_Walker).x, -0.1f, 1e-5) << "not put back";
    EXPECT_EQ(Out<ZM_ID>(0), m_Walker->GetRootBodyPart()->GetID());
    EXPECT_EQ(Out<ZM_ID>(1), m_Wall->GetID());
    EXPECT_EQ(Out<ZM_ID>(2), m_Wall->GetID()) << "the part of the wall touched is the wall";
}

TEST_F(CharacterPrevent, ACharacterWalkingIntoAWallIsPutBack) {
    MakeWalker(1);
    Start();
    // One step deeper, from 0.2 to 0.3 inside the wall. Going back to 0 does not free the
    // character; it only undoes the step.
    m_Walker->SetPosition(0.1f, 0, 0);
    EXPECT_TRUE(Fired(m_Loop.Frame(), "Collision Occured"));
    EXPECT_NEAR(PositionOf(m_Walker).x, 0, 1e-5);
}

TEST_F(CharacterPrevent, AFourthInputOfAnOlderBlockGivesTheResponseMode) {
    MakeWalker(-1);
    ZMParameterIn *mode = m_Block->CreateInputParameter("Response", GUID_INT);
    ASSERT_NE(mode, nullptr);
    // Set before "On" so that the mode holds from the first run. The walk and the step are those
    // of the test where the character stays at -0.1, so the different end position comes from the
    // mode alone.
    LastGraph().SetInput(m_Block, 3, 0);
    Start();
    m_Walker->SetPosition(-0.1f, 0, 0);
    m_Loop.Frame();
    EXPECT_NEAR(PositionOf(m_Walker).x, 0, 1e-5) << "mode 0 always puts it back";
}

TEST_F(CharacterPrevent, AReferencePointInsideThePartOnEveryAxisLeavesTheCharacter) {
    MakeWalker(1);
    // The wall now reaches from -2 to 5 on x and from -2 to 2 on y and z, so the character's
    // position at 0.1 lies within it on all three axes. With the wall starting at 0.3 the same
    // point was outside on x, and the same step was undone.
    Place(m_Wall, YxBbox(YxVector(-2, -2, -2), YxVector(5, 2, 2)));
    Start();
    m_Walker->SetPosition(0.1f, 0, 0);
    EXPECT_TRUE(Fired(m_Loop.Frame(), "Collision Occured"));
    EXPECT_NEAR(PositionOf(m_Walker).x, 0.1f, 1e-5) << "no side to leave by";
}

} // namespace
