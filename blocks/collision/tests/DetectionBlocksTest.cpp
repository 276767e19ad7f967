// "Collision Detection" and "Multi Collision Detection" run in graphs,
// frame by frame, against the collision manager's obstacles.

#include "CollisionBlocksFixture.h"
#include "blocks/collision/CollisionBlocks.h"

#include <string>
#include <vector>

namespace {

// These tests drive two collision blocks through whole graph frames and read the result from the
// outputs fired, the block's return code and its output parameters. Each scene is built from boxes
// or small meshes registered with the shared collision manager before the block runs. The
// single-object tests depend on a recorded earlier position, so the order of placing, recording
// and running decides which move is tested. The multi-object tests keep state between frames in
// output 0, the index of the last pair handed out, which each step reads and advances. Two of them
// also select an older function through the version and the load callback.
constexpr int kAllImpactData = 1023;

float XOf(const YxMatrix &iMatrix) {
    return iMatrix[3].x;
}

// A unit box, a moving obstacle recorded at x = 0 by the frame's end, then
// moved to x = 6 through the wall that fills x from 4 to 5.
class CollisionDetection : public CollisionBlocksFixture {
protected:
    // The mover is registered as moving before the frame runs, because that frame records x = 0 as
    // the start of its next move. The block is created only afterwards, so this setup frame does
    // not run it.
    CollisionDetection() {
        m_Wall = MakeBox("Wall", YxBbox(YxVector(4, -2, -2), YxVector(5, 2, 2)));
        m_Collisions->AddObstacle(m_Wall);
        m_Mover = MakeBox("Mover", Cube(YxVector(0, 0, 0)));
        m_Collisions->AddObstacle(m_Mover, TRUE);
        m_Loop.Frame();
        m_Block = NewBlock("Collision Detection", m_Mover);
    }
    // Copies every output as raw bytes, whatever its type, so two snapshots can be compared to
    // prove that a run wrote nothing.
    std::vector<std::string> Outputs() {
        std::vector<std::string> bytes;
        for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i)
            bytes.push_back(LastGraph().OutputBytes(m_Block, i));
        return bytes;
    }

    ZM3dEntity *m_Wall = nullptr;
    ZM3dEntity *m_Mover = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(CollisionDetection, AHitWritesWhatWasTouchedWithTheTestsInTheirPlaces) {
    LastGraph().SetInput(m_Block, 1, 4);
    LastGraph().SetInput(m_Block, 2, 0);
    Place(m_Mover, Cube(YxVector(6, 0, 0)));
    const ZMFrameRecord &record = Run(m_Block);
    EXPECT_TRUE(Fired(record, "True"));
    EXPECT_FALSE(Fired(record, "False"));
    // The block must consume its own input; if it stayed active, the block would look triggered
    // again.
    EXPECT_FALSE(m_Block->IsInputActive(0));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    // The object outputs hold IDs, not pointers, and an ID of 0 stands for no object.
    EXPECT_EQ(LastGraph().Output<ZM_ID>(m_Block, 1), m_Wall->GetID());
    EXPECT_EQ(LastGraph().Output<ZM_ID>(m_Block, 2), 0u) << "the wall itself, no part of it";
    EXPECT_EQ(LastGraph().Output<int>(m_Block, 3), -1) << "boxes touch no faces";
    // Five steps, no halvings: the last free step.
    EXPECT_NEAR(XOf(LastGraph().Output<YxMatrix>(m_Block, 9)), 2.4f, 1e-4);
    EXPECT_NEAR(XOf(m_Mover->GetWorldMatrix()), 6, 1e-6) << "detection moves nothing";
}

TEST_F(CollisionDetection, NoImpactDataFiresTrueAloneAndNoCollisionChangesNothing) {
    LastGraph().SetSetting(m_Block, 0, 0);
    // The snapshot is taken after the setting has changed, so only the runs that follow can make
    // it differ.
    const std::vector<std::string> before = Outputs();
    // At 4.6 the box spans 4.1 to 5.1 and ends inside the wall, so this is a hit even though no
    // impact data is asked for.
    Place(m_Mover, Cube(YxVector(4.6f, 0, 0)));
    const ZMFrameRecord &hit = Run(m_Block);
    EXPECT_TRUE(Fired(hit, "True"));
    EXPECT_EQ(Outputs(), before);

    LastGraph().SetSetting(m_Block, 0, kAllImpactData);
    Place(m_Mover, Cube(YxVector(0, 0, 0)));
    // Makes x = 0 the recorded start, so the tested move is 0 to 1. The box then ends at 1.5, well
    // short of the wall at 4.
    m_Collisions->PostProcess();
    Place(m_Mover, Cube(YxVector(1, 0, 0)));
    const ZMFrameRecord &miss = Run(m_Block);
    EXPECT_TRUE(Fired(miss, "False"));
    EXPECT_FALSE(Fired(miss, "True"));
    EXPECT_EQ(Outputs(), before);
}

// Bits and outputs do not run in parallel: 512 belongs to output 0 and 64 to output 9. For
// example, 4 | 64 must enable just outputs 3 and 9, and 512 | 256 just outputs 0 and 8.
TEST_F(CollisionDetection, TheSettingShowsExactlyTheOutputsItsFlagsFill) {
    // Output parameter of each flag, in order.
    const int flagOf[] = {512, 1, 2, 4, 8, 16, 32, 128, 256, 64};
    for (int flags : {kAllImpactData, 0, 4 | 64, 512 | 256}) {
        LastGraph().SetSetting(m_Block, 0, flags);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(m_Block->IsOutputParameterEnabled(i), (flags & flagOf[i]) != 0)
                << "flags " << flags << ", output " << i;
    }
    // The flags go straight into the local parameter, as a loaded block would hold them, and the
    // load callback must bring the outputs in line. Flag 8 belongs to output 4.
    const int loaded = 8;
    m_Block->SetLocalParameterValue(0, &loaded, sizeof(loaded));
    LastGraph().SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_Block->IsOutputParameterEnabled(i), i == 4) << "loaded, output " << i;
}

// With no target there is nothing to test, yet the graph must still continue: False fires along
// with the error code.
TEST_F(CollisionBlocksFixture, CollisionDetectionWithoutATargetFiresFalse) {
    ZMBehavior *block = NewBlock("Collision Detection", m_Owner);
    const ZMFrameRecord &record = Run(block);
    EXPECT_TRUE(Fired(record, "False"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
}

// "Multi Collision Detection"

class MultiCollisionDetection : public CollisionBlocksFixture {
protected:
    // Input positions of the current version, in order; the first version gives positions 0 and 1
    // other meanings.
    enum { kOn, kOff, kLoopIn };
    // Three pairs of overlapping fixed boxes, far apart.
    void MakePairs() {
        for (float x : {20.0f, 40.0f, 60.0f}) {
            ZM3dEntity *a = MakeBox("A", Cube(YxVector(x, 0, 0)));
            ZM3dEntity *b = MakeBox("B", Cube(YxVector(x + 0.5f, 0, 0)));
            m_Collisions->AddObstacle(a);
            m_Collisions->AddObstacle(b);
            m_Pairs.push_back({a->GetID(), b->GetID()});
        }
    }
    ZMBehavior *MakeBlock() {
        ZMBehavior *block = NewBlock("Multi Collision Detection");
        LastGraph().SetSetting(block, 0, kAllImpactData);
        return block;
    }
    // Reads the two object outputs from the block's own graph, which matters once a test has
    // created more than one block.
    std::pair<ZM_ID, ZM_ID> Pair(ZMBehavior *iBlock) {
        return {GraphOf(iBlock).Output<ZM_ID>(iBlock, 1), GraphOf(iBlock).Output<ZM_ID>(iBlock, 2)};
    }

    std::vector<std::pair<ZM_ID, ZM_ID>> m_Pairs;
};

TEST_F(MultiCollisionDetection, HandsOutThePairsOnePerLoopInThenReportsAllParsed) {
    MakePairs();
    ZMBehavior *block = MakeBlock();
    const ZMFrameRecord &on = Run(block, kOn);
    EXPECT_TRUE(Fired(on, "Exit On"));
    EXPECT_TRUE(Fired(on, "Loop Out"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_EQ(GraphOf(block).Output<int>(block, 0), 0);
    EXPECT_EQ(Pair(block), m_Pairs[0]);
    // On has already handed out index 0, so two more steps reach indices 1 and 2.
    for (int i = 1; i < 3; ++i) {
        const ZMFrameRecord &next = Run(block, kLoopIn);
        EXPECT_TRUE(Fired(next, "Loop Out")) << i;
        EXPECT_FALSE(Fired(next, "Exit On")) << i;
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK) << i;
        EXPECT_EQ(GraphOf(block).Output<int>(block, 0), i);
        EXPECT_EQ(Pair(block), m_Pairs[i]) << i;
    }
    // The step after index 2 finds no fourth pair. The block leaves its outputs alone and asks to
    // be run on the next frame.
    const ZMFrameRecord &last = Run(block, kLoopIn);
    EXPECT_TRUE(Fired(last, "All Collisions parsed"));
    EXPECT_FALSE(Fired(last, "Loop Out"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(GraphOf(block).Output<int>(block, 0), 2) << "nothing written";

    // It polls again on the next frame and starts over.
    const ZMFrameRecord &again = m_Loop.Frame();
    EXPECT_TRUE(Fired(again, "Loop Out"));
    EXPECT_EQ(GraphOf(block).Output<int>(block, 0), 0);
}

TEST_F(MultiCollisionDetection, WithoutCollisionsItPollsEveryFrameAndOffStopsIt) {
    ZMBehavior *block = MakeBlock();
    const ZMFrameRecord &on = Run(block, kOn);
    // Comparing the whole list also proves that no Loop Out fired.
    EXPECT_EQ(on.fired, std::vector<std::string>{"Exit On"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME);
    for (int frame = 0; frame < 3; ++frame) {
        const ZMFrameRecord &record = m_Loop.Frame();
        EXPECT_TRUE(record.fired.empty()) << frame;
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME) << frame;
    }
    const ZMFrameRecord &off = Run(block, kOff);
    EXPECT_EQ(off.fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    // Counts the blocks run in a frame without any input; zero shows that Off ended the polling.
    const int runs = int(m_Loop.Frame().runs.size());
    EXPECT_EQ(runs, 0) << "stopped";
}

// The small triangle of the upright mesh lies at y = 4 and above, clear of the flat one at y = 0,
// so the crossing face has index 1 on one side and 0 on the other. Equal indices could not show
// which side the output came from.
TEST_F(MultiCollisionDetection, TouchedFaceShowsTheFirstObjectsFaceFromTheTouchingSide) {
    // Two triangles crossing along the z axis; the upright one's crossing face is its second.
    ZM3dEntity *upright =
        m_Kit.MakeEntity("Upright", YxVector(0, 0, 0), nullptr,
                         MakeFloorMesh(&m_Kit.Context(),
                                       {YxVector(0, -5, -5), YxVector(0, 5, -5), YxVector(0, 0, 5),
                                        YxVector(0, 4, 4), YxVector(0, 4.5f, 4), YxVector(0, 4, 4.5f)},
                                       {{3, 4, 5}, {0, 1, 2}}));
    ZM3dEntity *flat = m_Kit.MakeEntity(
        "Flat", YxVector(0, 0, 0), nullptr,
        MakeFloorMesh(&m_Kit.Context(), {YxVector(-5, 0, -5), YxVector(5, 0, -5), YxVector(0, 0, 5)},
                      {{0, 1, 2}}));
    m_Collisions->AddObstacle(upright, FALSE, ZMCOLLISION_FACE);
    m_Collisions->AddObstacle(flat, FALSE, ZMCOLLISION_FACE);
    ZMBehavior *block = NewBlock("Multi Collision Detection");
    for (int i = 3; i <= 10; ++i)
        EXPECT_FALSE(block->IsOutputParameterEnabled(i)) << "created without flags, output " << i;
    LastGraph().SetSetting(block, 0, int(TOUCHEDFACE));
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(block->IsOutputParameterEnabled(i), i < 3 || i == 5) << i;
    // A marker value that is no face index; finding it unchanged proves that output 6 was not
    // written.
    const int unset = -7;
    block->SetOutputParameterValue(6, &unset, sizeof(unset));

    Run(block, kOn);
    ASSERT_EQ(m_Collisions->GetImpacts().Size(), 1);
    const ImpactDesc &impact = m_Collisions->GetImpacts()[0];
    ASSERT_NE(impact.m_TouchingFace, impact.m_TouchedFace) << "the faces tell the sides apart";
    // The object registered first is the touching side, so output 5 must hold the touching face.
    EXPECT_EQ(Pair(block), std::make_pair(upright->GetID(), flat->GetID()));
    EXPECT_EQ(GraphOf(block).Output<int>(block, 5), impact.m_TouchingFace);
    EXPECT_EQ(GraphOf(block).Output<int>(block, 6), unset) << "\"Object 2 Face\" waits for \"Touching Face\"";
}

// Output 0 can be overwritten from outside, and stepping on from -5 would give -4, an index before
// the first record. Both versions must take this as the end instead of reading the impact list
// there.
TEST_F(MultiCollisionDetection, ANegativeSavedIndexHandsOutNoRecord) {
    MakePairs();
    ZMBehavior *block = MakeBlock();
    Run(block, kOn);
    const int saved = -5;
    block->SetOutputParameterValue(0, &saved, sizeof(saved));
    const ZMFrameRecord &next = Run(block, kLoopIn);
    EXPECT_TRUE(Fired(next, "All Collisions parsed"));
    EXPECT_EQ(GraphOf(block).Output<int>(block, 0), saved);

    ZMBehavior *first = MakeBlock();
    // The version must be set before the load callback, which chooses the function by it.
    first->SetVersion(0x10000);
    LastGraph().SendCallback(first, ZMBEHAVIOR_CALLBACK_LOAD);
    Run(first, 0);
    first->SetOutputParameterValue(0, &saved, sizeof(saved));
    EXPECT_EQ(Run(first, 1).fired, std::vector<std::string>{"Exit On"}) << "the first version ends";
}

TEST_F(MultiCollisionDetection, ABlockSavedWithTheFirstVersionRunsTheFirstVersionsFunction) {
    MakePairs();
    ZMBehavior *block = MakeBlock();
    block->SetVersion(0x10000);
    LastGraph().SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    // Its first input detects, its second steps; output 1 hands a pair out, output 0 ends.
    const ZMFrameRecord &first = Run(block, 0);
    // Output names still come from the current version. Output 1, named "Exit Off", therefore
    // reports a pair here, and output 0, named "Exit On", reports the end.
    EXPECT_EQ(first.fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_EQ(Pair(block), m_Pairs[0]);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(Run(block, 1).fired, std::vector<std::string>{"Exit Off"}) << i;
        EXPECT_EQ(GraphOf(block).Output<int>(block, 0), i);
        EXPECT_EQ(Pair(block), m_Pairs[i]) << i;
    }
    EXPECT_EQ(Run(block, 1).fired, std::vector<std::string>{"Exit On"});
    // Unlike the current version, this one does not ask for another frame when the pairs run out.
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);

    // The same callback without the old version number must leave the current function in place.
    ZMBehavior *current = MakeBlock();
    LastGraph().SendCallback(current, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_TRUE(Fired(Run(current, kOn), "Exit On")) << "the current version keeps its function";
}

} // namespace
