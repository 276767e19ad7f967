// "Object Keep On Floor V2" frame by frame: the point mode on a slope, the
// tilt, boundary keeping back along the crossed edge, and the box mode's
// corners.

#include "CollisionBlocksFixture.h"
#include "blocks/collision/FloorBlocks.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

#include <cmath>

namespace {

// The enums are positions in the block's lists of inputs, input parameters and output parameters,
// so their order has to follow the block's declaration.
enum { kOn, kOff };
enum { kFollow, kAltitude, kHierarchy, kKeep, kOffset, kAttenuation };
enum { kFloorOut, kTypeOut, kSlopeOut, kDistanceOut };
constexpr int kExtents = 0;

// Puts the block on floors of known shape and reads its parameters by position. The box is a unit
// cube, so its bottom lies half a unit below the centre.
class ObjectKeepOnFloorV2 : public CollisionBlocksFixture {
protected:
    // A 10 by 10 floor around the origin rising by half a unit a unit of x.
    ZM3dEntity *MakeSlope() {
        // The plane is y = x / 2, and the corners are wound so that both faces look up, with the
        // normal along (-0.5, 1, 0).
        ZMMesh *mesh = MakeFloorMesh(
            &m_Kit.Context(),
            {YxVector(-5, -2.5f, -5), YxVector(-5, -2.5f, 5), YxVector(5, 2.5f, 5), YxVector(5, 2.5f, -5)},
            {{0, 1, 2}, {0, 2, 3}});
        ZM3dEntity *slope = m_Kit.MakeEntity("Slope", YxVector(0, 0, 0), nullptr, mesh);
        // The 3 is the floor type that the block later reports in its type output.
        m_Floors->AddFloorObject(slope, ZMFLOOR_FACES, FALSE, 3, FALSE, FALSE);
        return slope;
    }
    // Extents 1 probes the floor at one point under the box and 2 at the box's corners.
    ZMBehavior *MakeBlock(ZM3dEntity *iBox, int iExtents = 1) {
        ZMBehavior *block = NewBlock("Object Keep On Floor V2", iBox);
        LastGraph().SetSetting(block, kExtents, iExtents);
        return block;
    }
    template <class T> void Set(ZMBehavior *iBlock, int iPosition, T iValue) {
        GraphOf(iBlock).SetInput(iBlock, iPosition, iValue);
    }
    template <class T> T Out(ZMBehavior *iBlock, int iPosition) {
        return GraphOf(iBlock).Output<T>(iBlock, iPosition);
    }
    static float Bottom(ZM3dEntity *iBox) { return iBox->GetBoundingBox(FALSE).Min.y; }
};

TEST_F(ObjectKeepOnFloorV2, PointModeOnASlopePutsTheBoxBottomAtTheFloorPlusAltitudeWhateverTheOffset) {
    ZM3dEntity *slope = MakeSlope();
    const struct {
        float start;
        float offset;
        float altitude;
    } cases[] = {{3, 0, 0}, {3, 0.5f, 0}, {3, 3, 0.25f}, {0.7f, 0, 0}, {0.7f, 0.5f, 0.25f}};
    for (const auto &c : cases) {
        ZM3dEntity *box = MakeBox("Box", Cube(YxVector(2, c.start + 0.5f, 0)));
        ZMBehavior *block = MakeBlock(box);
        Set(block, kOffset, c.offset);
        Set(block, kAltitude, c.altitude);
        const ZMFrameRecord &record = Run(block, kOn);
        EXPECT_TRUE(Fired(record, "Exit On"));
        EXPECT_FALSE(Fired(record, "Touched Floor Limits"));
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME);
        EXPECT_NEAR(Bottom(box), 1 + c.altitude, 1e-4) << c.start << " " << c.offset;
        EXPECT_EQ(Out<ZM_ID>(block, kFloorOut), slope->GetID());
        EXPECT_EQ(Out<int>(block, kTypeOut), 3);
        // The slope is an angle in radians; a rise of 0.5 a unit gives about 0.46.
        EXPECT_NEAR(Out<float>(block, kSlopeOut), std::atan(0.5f), 1e-4);
        // The distance is measured before the move, from the raised probe to the floor, and is
        // negative when the floor is below: a start of 3 with offset 0.5 gives 1 - 3.5 = -2.5. The
        // altitude does not enter.
        EXPECT_NEAR(Out<float>(block, kDistanceOut), 1 - (c.start + c.offset), 1e-4);
        // Every frame until "Off".
        m_Loop.Frame();
        EXPECT_NEAR(Bottom(box), 1 + c.altitude, 1e-4);
        EXPECT_TRUE(Fired(Run(block, kOff), "Exit Off"));
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    }
}

// Attenuation 1 takes the up axis all the way to the floor's normal within one frame, and 0 leaves
// it vertical.
TEST_F(ObjectKeepOnFloorV2, FollowInclinationTurnsTheUpToTheNormalByTheAttenuation) {
    MakeSlope();
    const YxVector normal = Normalize(YxVector(-0.5f, 1, 0));
    const struct {
        float attenuation;
        YxVector up;
    } cases[] = {{1, normal}, {0, YxVector(0, 1, 0)}};
    for (const auto &c : cases) {
        ZM3dEntity *box = MakeBox("Box", Cube(YxVector(2, 3, 0)));
        ZMBehavior *block = MakeBlock(box);
        Set(block, kFollow, BOOL(TRUE));
        Set(block, kAttenuation, c.attenuation);
        Run(block, kOn);
        YxVector direction, up;
        box->GetOrientation(&direction, &up);
        ExpectNear(up, c.up);
        // The direction has to be turned along with the up axis, or the box would be sheared.
        EXPECT_NEAR(DotProduct(direction, up), 0, 1e-5);
        // The block asks to run again each frame until "Off", so it is stopped before the next
        // case runs the loop.
        Run(block, kOff);
    }
}

// The box stood at (4, 0.5, 0) on the ground last frame, the engine kept
// that matrix, and other behaviors moved it off the ground.
class KeepInBoundary : public ObjectKeepOnFloorV2 {
protected:
    // The order matters: the first run makes the block ask the engine to keep the last frame's
    // matrix, the matrix is then taken while the box still stands at iFrom, and only after that is
    // the box moved to iTo.
    void Stand(int iExtents, const YxVector &iFrom, const YxVector &iTo) {
        MakeSquareFloor("Ground");
        m_Box = MakeBox("Box", Cube(iFrom));
        m_Block = MakeBlock(m_Box, iExtents);
        Set(m_Block, kKeep, BOOL(TRUE));
        Run(m_Block, kOn);
        ASSERT_TRUE(m_Box->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME);
        m_Box->UpdateLastFrameMatrix();
        m_Box->SetPosition(&iTo);
    }
    // The block's work of the next frame, with no frame start between.
    std::vector<int> Step() {
        // The block is run directly because a whole frame would take the matrix anew at iTo, and
        // the previous position would be gone.
        EXPECT_EQ(ZMRunBlock(m_Block, -1), ZMBR_ACTIVATENEXTFRAME);
        return ZMTakeOutputs(m_Block);
    }

    ZM3dEntity *m_Box = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// The probe at (6, 2) has its foot on the edge at (5, 2), not at (5, 1) where the path crossed it,
// so the motion along the edge is kept. The way back is (-2, -2), a hundredth of which brings the
// point to (4.98, 1.98), just inside the floor.
TEST_F(KeepInBoundary, APointWalkingOffAnEdgeSlidesBackAlongTheCrossedEdge) {
    Stand(1, YxVector(4, 0.5f, 0), YxVector(6, 0.5f, 2));
    EXPECT_EQ(Step(), std::vector<int>{2}) << "\"Touched Floor Limits\"";
    // The foot of the bottom centre on the edge x = 5, a hundredth of the
    // way back from the current probe to the previous one.
    ExpectNear(PositionOf(m_Box), YxVector(5 - 0.02f, 0.5f, 2 - 0.02f));
}

// With both probes off the floor there is no crossed edge to slide along, so the whole move is
// undone and the reported distance is 0.
TEST_F(KeepInBoundary, WithNoFloorAtThePreviousProbeEitherThePointGoesBackToTheLastFrameMatrix) {
    Stand(1, YxVector(20, 0.5f, 0), YxVector(22, 0.5f, 2));
    Step();
    ExpectNear(PositionOf(m_Box), YxVector(20, 0.5f, 0));
    EXPECT_NEAR(Out<float>(m_Block, kDistanceOut), 0, 1e-6);
}

// The move is 1.2 long and takes the leading corners to x = 5.7. They go back 0.7 to the edge and
// a tenth of the move, 0.12, beyond it, so the centre ends at 5.2 - 0.82 = 4.38.
TEST_F(KeepInBoundary, BoxCornersOverTheEdgeAreSlidBackOntoTheFloor) {
    Stand(2, YxVector(4, 0.5f, 0), YxVector(5.2f, 0.5f, 0));
    Step();
    // Corner 4 went farthest past the edge x = 5: its foot on the edge, a
    // tenth of the way back towards where it was.
    ExpectNear(PositionOf(m_Box), YxVector(5.2f - (5.7f - 5 + 0.12f), 0.5f, 0));
    EXPECT_NEAR(Bottom(m_Box), 0, 1e-4);
}

// The bottom starts at 1. The corners at x = -0.25 are 1 above the ground, distance -1, and those
// at x = 0.75 are 0.7 above the step, distance -0.7. Taking the larger value lowers the box by
// 0.7, so that no corner sinks into the step.
TEST_F(ObjectKeepOnFloorV2, BoxModeLiftsByTheLargestCornerDistance) {
    MakeSquareFloor("Ground");
    ZMMesh *square = MakeFloorCells(&m_Kit.Context(), {{0, 0}}, 10);
    m_Floors->AddFloorObject(m_Kit.MakeEntity("Step", YxVector(0.5f, 0.3f, -5), nullptr, square),
                             ZMFLOOR_FACES, FALSE, 0, FALSE, FALSE);
    ZM3dEntity *box = MakeBox("Box", Cube(YxVector(0.25f, 1.5f, 0)));
    ZMBehavior *block = MakeBlock(box, 2);
    const ZMFrameRecord &record = Run(block, kOn);
    EXPECT_FALSE(Fired(record, "Touched Floor Limits"));
    EXPECT_NEAR(Bottom(box), 0.3f, 1e-4) << "the corners at x = 0.75 stand on the step";
    EXPECT_NEAR(Out<float>(block, kDistanceOut), 0.3f - 1, 1e-4);
}

// The corners reach 5.3 in x and z, past the edge at 5. One corner without a floor is enough to
// hold the box where it is, even in height, while the limits output fires.
TEST_F(ObjectKeepOnFloorV2, ACornerOverAHoleWithoutBoundaryKeepingMovesNothing) {
    MakeSquareFloor("Ground");
    ZM3dEntity *box = MakeBox("Box", Cube(YxVector(4.8f, 2, 4.8f)));
    ZMBehavior *block = MakeBlock(box, 2);
    const ZMFrameRecord &record = Run(block, kOn);
    EXPECT_TRUE(Fired(record, "Touched Floor Limits"));
    ExpectNear(PositionOf(box), YxVector(4.8f, 2, 4.8f));
    EXPECT_EQ(Out<ZM_ID>(block, kFloorOut), 0u) << "corner 5 is over the hole";
}

TEST_F(ObjectKeepOnFloorV2, BoxModeWithNoFloorAnywhereReportsTheFarthestDistance) {
    MakeSquareFloor("Ground");
    ZM3dEntity *box = MakeBox("Box", Cube(YxVector(30, 2, 0)));
    ZMBehavior *block = MakeBlock(box, 2);
    Run(block, kOn);
    // Stands for no floor found, so a reader of the output should check the floor or the type,
    // which is 0 here, before using the distance.
    EXPECT_FLOAT_EQ(Out<float>(block, kDistanceOut), -1000000000.0f);
    EXPECT_EQ(Out<int>(block, kTypeOut), 0);
}

// The function is chosen when the setting is edited, without the block having to run, and values
// other than the known ones fall back to the point mode.
TEST_F(ObjectKeepOnFloorV2, TheExtentsSettingChoosesTheFunction) {
    ZM3dEntity *box = MakeBox("Box", Cube(YxVector(0, 2, 0)));
    ZMBehavior *block = MakeBlock(box, 2);
    EXPECT_EQ(block->GetFunction(), Collision::ObjectKeepOnFloorV2BoxBehavior);
    LastGraph().SetSetting(block, kExtents, 1);
    EXPECT_EQ(block->GetFunction(), Collision::ObjectKeepOnFloorV2PointBehavior);
    LastGraph().SetSetting(block, kExtents, 7);
    EXPECT_EQ(block->GetFunction(), Collision::ObjectKeepOnFloorV2PointBehavior) << "an unknown value";
}

} // namespace
