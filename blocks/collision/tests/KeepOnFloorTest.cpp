// The one-shot keep-on-floor blocks put an entity's box or a character's
// feet onto the floor under them, one activation at a time.

#include "CollisionBlocksFixture.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

namespace {

using ObjectKeepOnFloor = CollisionBlocksFixture;

TEST_F(ObjectKeepOnFloor, TheBoxBottomGoesOntoTheNearerFloorAboveOrBelowOnce) {
    MakeSquareFloor("Ground");
    MakeSquareFloor("Shelf", 1);
    // The smaller distance wins, up or down. A bottom at 0.8 is 0.2 under the shelf and goes up to
    // 1, while 0.3 is nearer to the ground and goes down to 0. At -0.4 the box is lifted by 0.4.
    const struct {
        float bottom;
        float expected;
    } cases[] = {{2.5f, 1}, {0.8f, 1}, {0.3f, 0}, {-0.4f, 0}};
    for (const auto &c : cases) {
        ZM3dEntity *box = MakeBox("Box", YxBbox(YxVector(0, c.bottom, 0), YxVector(1, c.bottom + 1, 1)));
        ZMBehavior *block = NewBlock("Object Keep On Floor", box);
        const ZMFrameRecord &record = Run(block);
        EXPECT_TRUE(Fired(record, "Out"));
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
        EXPECT_NEAR(box->GetBoundingBox(FALSE).Min.y, c.expected, 1e-4) << c.bottom;
    }
}

TEST_F(ObjectKeepOnFloor, WithoutAFloorUnderTheBoxNothingMoves) {
    MakeSquareFloor("Ground");
    // At x = 20 the box is beyond the edge of the ground. The block still fires "Out", so the
    // unchanged position is the only sign that no floor was found.
    ZM3dEntity *box = MakeBox("Box", Cube(YxVector(20, 3, 0)));
    EXPECT_TRUE(Fired(Run(NewBlock("Object Keep On Floor", box)), "Out"));
    ExpectNear(PositionOf(box), YxVector(20, 3, 0));
}

// A unit box character over the 10 by 10 ground, with a 10 by 10 floor at
// height 5 above it.
class CharacterKeepOnFloor : public CollisionBlocksFixture {
protected:
    // Builds the floors, the hero and the block, so each test calls it before using m_Hero or
    // m_Block, which are null until then. The root body part gets the unit mesh, which gives the
    // hero its box.
    void MakeHero(std::initializer_list<const char *> iParts, float iHeight) {
        MakeSquareFloor("Ground");
        MakeSquareFloor("Ceiling", 5);
        m_Hero = m_Kit.MakeCharacter("Hero", "Root", iParts);
        m_Hero->GetRootBodyPart()->SetCurrentMesh(m_Unit, TRUE);
        m_Hero->SetPosition(1, iHeight, 2);
        m_Block = NewBlock("Character Keep On Floor", nullptr, m_Hero);
    }

    ZMCharacter *m_Hero = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(CharacterKeepOnFloor, TheReferenceObjectGoesOntoTheFloorAboveWheneverThereIsOne) {
    // The hero starts 0.5 above the ground and 4.5 below the ceiling, yet goes up: a floor above
    // wins over a nearer one below, unlike with the object block.
    MakeHero({"FloorRef"}, 0.5f);
    EXPECT_EQ(m_Block->GetPriority(), -32100);
    EXPECT_TRUE(Fired(Run(m_Block), "Out"));
    // Lifted onto the ceiling, the farther hit.
    ExpectNear(PositionOf(m_Hero), YxVector(1, 5, 2));
    EXPECT_FALSE(m_Block->IsInputActive(0));
}

TEST_F(CharacterKeepOnFloor, WithoutReferenceTheBoxBottomCentreIsProbed) {
    // The box bottom is 0.5 under the hero's position, at 6.5. Setting it on the floor at 5 leaves
    // the position at 5.5.
    MakeHero({}, 7);
    Run(m_Block);
    ExpectNear(PositionOf(m_Hero), YxVector(1, 5.5f, 2));
    m_Hero->SetPosition(30, 7, 2);
    EXPECT_TRUE(Fired(Run(m_Block), "Out"));
    // No floor there.
    ExpectNear(PositionOf(m_Hero), YxVector(30, 7, 2));
}

TEST_F(CharacterKeepOnFloor, ThePriorityIsSetOnCreationLoadAndStateReading) {
    MakeHero({}, 7);
    for (ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_CREATE, ZMBEHAVIOR_CALLBACK_LOAD, ZMBEHAVIOR_CALLBACK_READSTATE}) {
        // Clearing the priority before each message makes sure that this message sets it and not
        // the one before.
        m_Block->SetPriority(0);
        EXPECT_EQ(LastGraph().SendCallback(m_Block, message), ZMBR_OK);
        EXPECT_EQ(m_Block->GetPriority(), -32100) << message;
    }
    // Attaching is the counter-example: the callback leaves the priority at 0.
    m_Block->SetPriority(0);
    LastGraph().SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_ATTACH);
    EXPECT_EQ(m_Block->GetPriority(), 0);
}

} // namespace
