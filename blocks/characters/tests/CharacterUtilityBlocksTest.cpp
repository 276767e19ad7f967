// The utility blocks on the kit's character: the inverse-kinematics chain
// they keep, the nearest group member, the floor reference and the level
// of detail by distance.

#include "CharacterFixture.h"
#include "engine/core/ZMGroup.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMKinematicChain.h"

namespace {

// Shares one character with two body parts, hips as root and a head, which serve as the ends of
// the kinematic chain and as a floor reference.
class UtilityBlocks : public ::testing::Test {
protected:
    ZMBodyPart *Hips() { return m_Kit.Hero()->GetRootBodyPart(); }
    // The kit's character has just one part besides the root, so the first that is not the hips is
    // the head. Null would mean the character has no other part.
    ZMBodyPart *Head() {
        for (int i = 0; i < m_Kit.Hero()->GetBodyPartCount(); ++i)
            if (m_Kit.Hero()->GetBodyPart(i) != Hips())
                return m_Kit.Hero()->GetBodyPart(i);
        return nullptr;
    }
    // The block gets no target, since the body parts come as inputs: 0 and 1 are the chain's ends,
    // 2 the entity to follow, which may be null, and 3 the latency.
    ZMBehavior *NewIK(ZM3dEntity *iFollowed, int iLatency) {
        return m_Kit.NewBlock("IK Position", nullptr, [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
            ioGraph.SetObject(iBlock, 0, Hips());
            ioGraph.SetObject(iBlock, 1, Head());
            ioGraph.SetObject(iBlock, 2, iFollowed);
            ioGraph.SetInput(iBlock, 3, iLatency);
        });
    }
    // The block keeps its chain in local parameter 0. The result is null when nothing is stored
    // there or the object is of another type.
    ZMKinematicChain *Chain(ZMBehavior *iBlock) {
        return dynamic_cast<ZMKinematicChain *>(iBlock->GetLocalParameterObject(0));
    }

    CharacterKit m_Kit;
};

TEST_F(UtilityBlocks, IKPositionWithoutEntitySetsTheChainAndFails) {
    ZMBehavior *block = NewIK(nullptr, 5);
    // The chain is there before the first run, so it belongs to the block's creation and not to
    // its activation. The run then sets both ends even though the missing entity makes it fail.
    ZMKinematicChain *chain = Chain(block);
    ASSERT_NE(chain, nullptr);
    EXPECT_STREQ(chain->GetName(), "IKPosChain");
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Out"));
    EXPECT_EQ(m_Kit.Result(block), 0xA008);
    EXPECT_EQ(chain->GetStartBodyPart(), Hips());
    EXPECT_EQ(chain->GetEndBodyPart(), Head());
}

TEST_F(UtilityBlocks, IKPositionWithLatencyZeroActsAsOne) {
    // Within the chain's reach: the head can swing onto it.
    ZM3dEntity *goal = m_Kit.m_Kit.MakeEntity("Goal", YxVector(1, 0, 0));
    // How far the head stays from the goal after one activation.
    auto remaining = [&](int iLatency) {
        // Puts the pose back before each measurement, with the head one unit above the hips.
        // Without this a later call would start from where the previous one had swung the head,
        // and the distances could not be compared.
        const YxVector dir(0, 0, 1), up(0, 1, 0);
        Hips()->SetOrientation(&dir, &up);
        Head()->SetPosition(0, 1, 0, Hips(), FALSE);
        ZMBehavior *block = NewIK(goal, iLatency);
        m_Kit.Start(block);
        EXPECT_EQ(m_Kit.Result(block), 0) << iLatency;
        return (m_Kit.Position(Head()) - YxVector(1, 0, 0)).Magnitude();
    };
    const float once = remaining(1);
    EXPECT_LT(once, 0.1f);
    // Zero must not be used as a divisor for the step; it has to give the same full step as 1.
    EXPECT_NEAR(remaining(0), once, 1e-4f);
    // With latency 4 the end is only asked a quarter of the way.
    EXPECT_GT(remaining(4), 0.5f);
}

TEST_F(UtilityBlocks, IKPositionDestroysItsChainWithTheBlock) {
    ZMBehavior *block = NewIK(nullptr, 1);
    // The ID is kept rather than the pointer, which would dangle once the block has destroyed the
    // chain. Looking up the ID must then find nothing.
    const ZM_ID chain = Chain(block)->GetID();
    m_Kit.GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(chain), nullptr);
}

TEST_F(UtilityBlocks, GetNearestObjectTakesTheFirstNearestEntityOrNone) {
    // From x = 10, "Far" is 10 away, while "Near" and "Same" are both 2 away on opposite sides.
    // "Near" comes first in the group and wins the tie. "Plain" is no 3D entity and must be passed
    // over, though it leads the list.
    m_Kit.Hero()->SetPosition(10, 0, 0);
    ZM3dEntity *far = m_Kit.m_Kit.MakeEntity("Far", YxVector(0, 0, 0));
    ZM3dEntity *near = m_Kit.m_Kit.MakeEntity("Near", YxVector(12, 0, 0));
    ZM3dEntity *same = m_Kit.m_Kit.MakeEntity("Same", YxVector(8, 0, 0));
    ZMBeObject *plain = m_Kit.m_Kit.MakeObject("Plain");
    ZMGroup *group = m_Kit.m_Kit.MakeGroup("Things", {plain, far, near, same});
    ZMGroup *empty = m_Kit.m_Kit.MakeGroup("Nothing");
    struct Case {
        ZMGroup *group;
        ZMObject *nearest;
    };
    for (const Case c : {Case{group, near}, Case{empty, nullptr}, Case{nullptr, nullptr}}) {
        ZMBehavior *block = m_Kit.NewBlock(
            "Get Nearest Object", m_Kit.Hero(),
            [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) { ioGraph.SetObject(iBlock, 0, c.group); });
        // Fills the output with a wrong object first, so that null in the empty and missing group
        // cases proves the block wrote it.
        block->SetOutputParameterObject(0, far);
        m_Kit.Start(block);
        EXPECT_EQ(m_Kit.Result(block), 0);
        EXPECT_EQ(block->GetOutputParameterObject(0), c.nearest);
    }
}

TEST_F(UtilityBlocks, SetFloorReferenceObjectNeedsACharacter) {
    ZMBehavior *block = m_Kit.NewBlock(
        "Set Floor Reference Object", m_Kit.Hero(),
        [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) { ioGraph.SetObject(iBlock, 0, Head()); });
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Out"));
    EXPECT_EQ(m_Kit.Hero()->GetFloorReferenceObject(), Head());

    // A plain entity as target gives an error and does not fire "Out", so a graph does not go on
    // from there.
    ZMBehavior *elsewhere = m_Kit.NewBlock("Set Floor Reference Object", m_Kit.m_Kit.MakeEntity("Box"));
    EXPECT_FALSE(CharacterKit::Fired(m_Kit.Start(elsewhere), "Out"));
    EXPECT_EQ(m_Kit.Result(elsewhere), 0xA004);
}

// Between the two distances the level is (max - distance) / (max - min): at 550 that is 450 / 900
// = 0.5. Outside them it stays within 0 and 1, and the third input is its lower bound, so 2000
// gives 0.25 when the minimum is 0.25.
TEST_F(UtilityBlocks, LODCharacterAnimationFallsLinearlyWithTheDistance) {
    struct Case {
        float distance;
        float min, max, minimum;
        float level;
    };
    const Case cases[] = {
        {550, 100, 1000, 0, 0.5f},
        {50, 100, 1000, 0, 1},
        {2000, 100, 1000, 0, 0},
        {2000, 100, 1000, 0.25f, 0.25f},
        // No span between the distances: full detail up to it, the least beyond.
        {100, 100, 100, 0.25f, 1},
        {50, 100, 100, 0.25f, 1},
        {150, 100, 100, 0.25f, 0.25f},
    };
    for (const Case &c : cases) {
        // The position must be set before the block starts, as the level is worked out from it in
        // that run.
        m_Kit.Hero()->SetPosition(0.0f, 0.0f, c.distance);
        ZMBehavior *block = m_Kit.NewBlock("LOD Character Animation", m_Kit.Hero(),
                                           [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
                                               ioGraph.SetInput(iBlock, 0, c.min);
                                               ioGraph.SetInput(iBlock, 1, c.max);
                                               ioGraph.SetInput(iBlock, 2, c.minimum);
                                           });
        m_Kit.Start(block);
        EXPECT_EQ(m_Kit.Result(block), 0);
        EXPECT_NEAR(m_Kit.Hero()->GetAnimationLevelOfDetail(), c.level, 1e-5f) << c.distance << " " << c.max;
    }
}

TEST_F(UtilityBlocks, LODCharacterAnimationWithUnreadableInputsKeepsFullDetail) {
    // "Minimum" then counts as 1, whatever the distance.
    m_Kit.Hero()->SetPosition(0.0f, 0.0f, 2000.0f);
    // No inputs are set here. At 2000 the level would fall to its lower bound, so a result of 1
    // shows the bound itself is 1.
    m_Kit.Start(m_Kit.NewBlock("LOD Character Animation", m_Kit.Hero()));
    EXPECT_FLOAT_EQ(m_Kit.Hero()->GetAnimationLevelOfDetail(), 1);
    ZMBehavior *elsewhere = m_Kit.NewBlock("LOD Character Animation", m_Kit.m_Kit.MakeEntity("Box"));
    m_Kit.Start(elsewhere);
    EXPECT_EQ(m_Kit.Result(elsewhere), 0xA004);
}

} // namespace
