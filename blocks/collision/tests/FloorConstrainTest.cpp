/*
 * Checks how the floor manager keeps a circle of a given radius inside the edges of the floor
 * under it. ConstrainToFloor returns TRUE and writes a corrected position when an edge is too
 * near, and returns FALSE without writing otherwise; a second form does this along a move. Both
 * helpers preset the out position, so an unwanted write is seen. The cases go from plain edges to
 * neighbouring and excluded floors, mirrored placements, step limits and the cache of edges kept
 * per mesh.
 */
#include "FloorFixture.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxMatrix.h"

#include <cmath>
#include <limits>

namespace {

class FloorConstrain : public FloorFixture {
protected:
    // FALSE leaves the out position at the sentinel.
    BOOL Constrain(const YxVector &iPosition, float iRadius, YxVector &oPosition, int iExclude = -1) {
        oPosition = kSentinel;
        return m_Floors->ConstrainToFloor(iPosition, iRadius, &oPosition, iExclude);
    }
    // The move is sampled in steps a little shorter than the radius, and its end is tested last.
    // The first sample that needs a push gives the result.
    BOOL Walk(const YxVector &iFrom, const YxVector &iTo, float iRadius, YxVector &oPosition) {
        oPosition = kSentinel;
        return m_Floors->ConstrainToFloor(iFrom, iTo, iRadius, &oPosition);
    }
    static constexpr YxVector kSentinel = YxVector(-99, -99, -99);
};

// The push works in x and z; the height passes through unchanged, so it is compared exactly.
void ExpectAt(const YxVector &iActual, float iX, float iY, float iZ) {
    EXPECT_NEAR(iActual.x, iX, 1e-5);
    EXPECT_EQ(iActual.y, iY);
    EXPECT_NEAR(iActual.z, iZ, 1e-5);
}

// Each position is within 1 of one edge: x = 0.4 overlaps the edge at 0 by 0.6 and moves to 1, x =
// 9.75 overlaps the edge at 10 by 0.75 and moves to 9.
TEST_F(FloorConstrain, ACircleOverAnOuterEdgeIsPushedInByWhatOverlaps) {
    MakeSquare(0, 0, 10);
    const struct {
        YxVector position;
        float x, z;
    } cases[] = {
        {{0.4f, 0.5f, 5}, 1, 5}, {{9.75f, 0.5f, 5}, 9, 5}, {{5, 0.5f, 0.1f}, 5, 1}, {{5, 0.5f, 9.5f}, 5, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position.x + c.position.z);
        YxVector out;
        ASSERT_TRUE(Constrain(c.position, 1, out));
        ExpectAt(out, c.x, 0.5f, c.z);
    }
}

TEST_F(FloorConstrain, APointWellInsideIsNotMovedAndTheOutPositionIsKept) {
    MakeSquare(0, 0, 10);
    YxVector out;
    EXPECT_FALSE(Constrain(YxVector(5, 0, 5), 1, out));
    EXPECT_EQ(out, kSentinel);
    EXPECT_FALSE(Constrain(YxVector(50, 0, 5), 1, out)) << "no floor";
    EXPECT_EQ(out, kSentinel);
}

TEST_F(FloorConstrain, NearAnInnerCornerTheCircleIsPushedAwayFromTheVertex) {
    // An L: the cell (1, 1) is missing, its corner (5, 5) points into the floor.
    MakeFloor(MakeCells({{0, 0}, {1, 0}, {0, 1}}));
    YxVector out;
    // Neither edge ending at (5, 5) has its nearest point beside the circle, so the vertex itself
    // decides. It is about 0.71 away, and the push lengthens that to 1, which gives x = z = 4.29
    // or so.
    ASSERT_TRUE(Constrain(YxVector(4.5f, 0, 4.5f), 1, out));
    EXPECT_NEAR(out.x, out.z, 1e-5) << "along the diagonal";
    EXPECT_NEAR(std::hypot(5 - out.x, 5 - out.z), 1, 1e-5);
}

TEST_F(FloorConstrain, TheEdgeTwoFloorsShareHoldsNobodyBack) {
    MakeSquare(0, 0, 5);
    ZM3dEntity *right = MakeSquare(5, 0, 5);
    YxVector out;
    // The edge at x = 5 is 0.5 away, but the second square continues the floor behind it, so it
    // does not hold the circle.
    EXPECT_FALSE(Constrain(YxVector(4.5f, 0, 2.5f), 1, out));
    EXPECT_EQ(out, kSentinel);

    // Unless the floor across carries the attribute given.
    const int wall = Context().GetAttributeManager()->RegisterAttributeType("Wall", ZMGUID(), ZMCID_3DENTITY);
    right->SetAttribute(wall);
    ASSERT_TRUE(Constrain(YxVector(4.5f, 0, 2.5f), 1, out, wall));
    ExpectAt(out, 4, 0, 2.5f);
    // The neighbour is looked up at each call: once it is no longer a floor, the same edge holds
    // again without an excluded attribute.
    m_Floors->RemoveFloorObject(right);
    ASSERT_TRUE(Constrain(YxVector(4.5f, 0, 2.5f), 1, out));
    ExpectAt(out, 4, 0, 2.5f);
}

TEST_F(FloorConstrain, AFloorCarryingTheExcludedAttributeGivesWayToTheNextOne) {
    ZM3dEntity *high = MakeSquare(0, 0, 10, -1);
    const int wall = Context().GetAttributeManager()->RegisterAttributeType("Wall", ZMGUID(), ZMCID_3DENTITY);
    high->SetAttribute(wall);
    YxVector out;
    EXPECT_FALSE(Constrain(YxVector(0.5f, 0, 5), 1, out, wall)) << "no other floor";
    // A 2 by 2 square one unit below the excluded one. From x = 1.5 its edge at 2 pushes back to
    // 1, while z = 1 is exactly a radius from both z edges.
    MakeSquare(0, 0, 2, -2);
    ASSERT_TRUE(Constrain(YxVector(1.5f, 0, 1), 1, out, wall)) << "the lower, smaller square's edge";
    ExpectAt(out, 1, 0, 1);
    ASSERT_TRUE(Constrain(YxVector(0.5f, 0, 5), 1, out)) << "the square's own edge";
}

TEST_F(FloorConstrain, AMirroredFloorStillPushesInwards) {
    ZM3dEntity *square = MakeSquare(0, 0, 10);
    YxMatrix world = square->GetWorldMatrix();
    // Maps x to 10 - x, so the square still covers 0 to 10 but its faces wind the other way. An
    // inward side taken from the winding alone would push the circle out.
    world[0] = YxVector4(-1, 0, 0, 0);
    world[3] = YxVector4(10, 0, 0, 1);
    square->SetWorldMatrix(world);
    YxVector out;
    ASSERT_TRUE(Constrain(YxVector(0.4f, 0, 5), 1, out));
    ExpectAt(out, 1, 0, 5);
    ASSERT_TRUE(Constrain(YxVector(9.9f, 0, 5), 1, out));
    ExpectAt(out, 9, 0, 5);
}

TEST_F(FloorConstrain, FacesThatDoNotLookUpBoundNothing) {
    // A square, and under it a face looking down whose edge x = 0.5 would push inwards.
    MakeFloor(
        MakeMesh({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0.5f, -5, 10}, {0.5f, -5, 0}, {3, -5, 5}},
                 {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}));
    YxVector out;
    // The square's edge at x = 0 is 1.2 away, out of reach; the one at 0.5 is 0.7 away and would
    // push if the lower face counted.
    EXPECT_FALSE(Constrain(YxVector(1.2f, 0, 5), 1, out));
}

TEST_F(FloorConstrain, ALongMoveStopsAtTheFirstStepThatNeedsIt) {
    MakeSquare(0, 0, 10);
    YxVector out;
    // Steps of 0.99 from x = 5: the fifth reaches x = 0.05.
    ASSERT_TRUE(Walk(YxVector(5, 0, 5), YxVector(-20, 0, 5), 1, out));
    ExpectAt(out, 1, 0, 5);
    // Steps to x = 1.04 need nothing; the end does.
    ASSERT_TRUE(Walk(YxVector(5, 0, 5), YxVector(0.5f, 0, 5), 1, out));
    ExpectAt(out, 1, 0, 5);
    EXPECT_FALSE(Walk(YxVector(5, 0, 5), YxVector(2, 0, 5), 1, out));
    EXPECT_EQ(out, kSentinel);
    ASSERT_TRUE(Walk(YxVector(5, 0, 9.3f), YxVector(5, 0, 9.5f), 1, out)) << "shorter than the radius";
    ExpectAt(out, 5, 0, 9);
}

TEST_F(FloorConstrain, ATinyRadiusWalksAtMostSoManyStepsThenTheEnd) {
    MakeSquare(0, 0, 10);
    YxVector out;
    // Some five million steps of 1e-6: the first 1024 stay far inside.
    ASSERT_TRUE(Walk(YxVector(5, 0, 5), YxVector(5e-7f, 0, 5), 1e-6f, out));
    EXPECT_NEAR(out.x, 1e-6f, 1e-9f);
    // Off the floor at the end: only a step near the edge could report.
    EXPECT_TRUE(Walk(YxVector(1.5f, 0, 5), YxVector(-1, 0, 5), 0.01f, out)) << "252 steps reach the edge";
    EXPECT_FALSE(Walk(YxVector(1.5f, 0, 5), YxVector(-1, 0, 5), 0.001f, out))
        << "1024 steps stop at x = 0.49";
    EXPECT_FALSE(Walk(YxVector(5, 0, 5), YxVector(0.5f, 0, 5), 0.0f, out)) << "no radius, no steps";
    const float nan = std::numeric_limits<float>::quiet_NaN(), far = std::numeric_limits<float>::infinity();
    // A NaN or infinite end gives no usable number of steps, so the walk must give up without
    // writing.
    EXPECT_FALSE(Walk(YxVector(5, 0, 5), YxVector(nan, 0, 5), 1, out));
    EXPECT_FALSE(Walk(YxVector(5, 0, 5), YxVector(far, 0, 5), 1, out));
    EXPECT_EQ(out, kSentinel);
}

TEST_F(FloorConstrain, EdgesAreBuiltOncePerMeshFromTheFirstPlacement) {
    ZMMesh *mesh = MakeCells({{0, 0}}, 10);
    ZM3dEntity *square = MakeFloor(mesh);
    MakeFloor(mesh, YxVector(100, 0, 0));
    YxVector out;
    ASSERT_TRUE(Constrain(YxVector(0.5f, 0, 5), 1, out));
    ASSERT_NE(m_Floors->GetCachedEdges(mesh), nullptr);
    // The diagonal between the square's two triangles is shared and so is no border; the four
    // sides remain.
    EXPECT_EQ(m_Floors->GetCachedEdges(mesh)->Size(), 4);

    // The second floor and the moved first one use the edges built first.
    EXPECT_FALSE(Constrain(YxVector(100.5f, 0, 5), 1, out));
    const YxVector moved(0.3f, 0, 0);
    square->SetPosition(&moved);
    // The moved square's edge is now at x = 0.3 and would push to 1.3. The result of 1 comes from
    // the edge at 0, as first built.
    ASSERT_TRUE(Constrain(YxVector(0.5f, 0, 5), 1, out));
    ExpectAt(out, 1, 0, 5);
    EXPECT_EQ(m_Floors->GetCachedMeshCount(), 1);
}

} // namespace
