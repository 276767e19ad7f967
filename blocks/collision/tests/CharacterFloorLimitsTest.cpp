// "Character Keep On Floor Limits" stops a character at the floors' limits,
// by its floor reference object or by the rectangle of its floor's mesh.

#include "CollisionBlocksFixture.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

namespace {

// A unit box character standing on the 10 by 10 floor around the origin.
class FloorLimits : public CollisionBlocksFixture {
protected:
    void MakeHero(std::initializer_list<const char *> iParts) {
        MakeSquareFloor("Ground");
        m_Hero = m_Kit.MakeCharacter("Hero", "Root", iParts);
        m_Hero->GetRootBodyPart()->SetCurrentMesh(m_Unit, TRUE);
        m_Hero->SetPosition(0, 0.5f, 0);
        m_Block = NewBlock("Character Keep On Floor Limits", nullptr, m_Hero);
    }
    YxVector Previous() { return LastGraph().Local<YxVector>(m_Block, 0); }
    // A 10 by 10 floor from (iX, 0, iZ).
    void MakeFloorFrom(const char *iName, float iX, float iZ) {
        ZMMesh *square = MakeFloorCells(&m_Kit.Context(), {{0, 0}}, 10);
        m_Floors->AddFloorObject(m_Kit.MakeEntity(iName, YxVector(iX, 0, iZ), nullptr, square), ZMFLOOR_FACES,
                                 FALSE, 0, FALSE, FALSE);
    }

    ZMCharacter *m_Hero = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(FloorLimits, ACornerOverAHolePushesTheCharacterPastItsPreviousPositionWhichStays) {
    MakeHero({"FloorRef"});
    ASSERT_NE(m_Hero->GetFloorReferenceObject(), nullptr);
    EXPECT_EQ(m_Block->GetPriority(), -32100);
    ExpectNear(Previous(), YxVector(0, 0.5f, 0));
    m_Hero->SetPosition(4.8f, 0.5f, 0);
    const ZMFrameRecord &pushed = Run(m_Block);
    EXPECT_TRUE(Fired(pushed, "Out"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    ExpectNear(PositionOf(m_Hero), YxVector(4.8f + 1.5f * (0 - 4.8f), 0.5f, 0));
    ExpectNear(Previous(), YxVector(0, 0.5f, 0));

    // Over the floor on every corner the reference object, at the root's
    // origin, goes onto it, and that place is kept.
    m_Hero->SetPosition(1, 2, 0);
    Run(m_Block);
    ExpectNear(PositionOf(m_Hero), YxVector(1, 0, 0));
    ExpectNear(Previous(), YxVector(1, 0, 0));
}

TEST_F(FloorLimits, WithoutTheCallbackThePreviousPositionIsZeroSoTheFirstPushGoesTowardsTheOrigin) {
    MakeHero({"FloorRef"});
    // As a block that was never attached nor loaded: its local keeps the
    // type's default.
    LastGraph().SetSetting(m_Block, 0, YxVector(0, 0, 0));
    m_Hero->SetPosition(4.8f, 3, 2);
    Run(m_Block);
    ExpectNear(PositionOf(m_Hero), YxVector(4.8f - 1.5f * 4.8f, 3 - 1.5f * 3, 2 - 1.5f * 2));
    ExpectNear(Previous(), YxVector(0, 0, 0));
}

TEST_F(FloorLimits, TwoCornersBeyondOneSideClampTwiceUnlessAnotherFloorIsUnderThem) {
    MakeHero({});
    ASSERT_EQ(m_Hero->GetFloorReferenceObject(), nullptr);
    m_Hero->SetPosition(4.8f, 0.5f, 0);
    Run(m_Block);
    ExpectNear(PositionOf(m_Hero), YxVector(4.8f - 2 * 0.3f, 0.5f, 0));
    ExpectNear(Previous(), YxVector(0, 0.5f, 0));

    MakeFloorFrom("Next", 5, -5);
    m_Hero->SetPosition(4.8f, 0.5f, 0);
    Run(m_Block);
    ExpectNear(PositionOf(m_Hero), YxVector(4.8f, 0.5f, 0));
}

TEST_F(FloorLimits, WithoutAFloorUnderItNothingMoves) {
    MakeHero({});
    m_Hero->SetPosition(30, 2, 0);
    EXPECT_TRUE(Fired(Run(m_Block), "Out"));
    ExpectNear(PositionOf(m_Hero), YxVector(30, 2, 0));
}

} // namespace
