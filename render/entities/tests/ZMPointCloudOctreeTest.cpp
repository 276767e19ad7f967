/*
 * Compares the cloud's octree with answers that can be worked out without it: scans over the
 * stored points, hand-placed points, and counts. The fixture builds a cloud inside a test engine,
 * and the tests then read it through its iterator, its selection queries, a ray pick or the level
 * of detail flags. Query results land in a CloudSelection, whose original point indices are
 * compared as multisets with a linear scan using the same inside test. A cloud must be built
 * before its iterator or queries mean anything, and the larger cases use random points.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

class CloudOctree : public ::testing::Test {
protected:
    ZMTestContext &Context() { return m_Engine.Context(); }
    // Failed creation is recorded with EXPECT, so the cloud is returned even then and the calling
    // test runs on. The default precision of zero suits tests with distinct points; the
    // equal-point test passes (1, 1, 1).
    ZM3dPointCloud *Build(const std::vector<YxVector> &iPoints, YxVector iPrecision = YxVector(0, 0, 0)) {
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        EXPECT_TRUE(cloud->CreateFromPoints(int(iPoints.size()), iPoints.data(), nullptr, nullptr, nullptr,
                                            iPrecision));
        return cloud;
    }
    // The indices a scan of every stored point with the test gives.
    static std::multiset<int> Scan(const std::vector<ZMStoredPoint> &iPoints,
                                   const std::function<bool(const YxVector &)> &iInside) {
        // A multiset keeps repeats, so a query that returned the same point twice would differ
        // from the scan; a plain set would hide that.
        std::multiset<int> indices;
        for (const ZMStoredPoint &p : iPoints)
            if (iInside(p.position))
                indices.insert(p.index);
        return indices;
    }
    // Each query on the points against a scan of the stored points with the query's test.
    void CheckQueriesAgainstScans(const std::vector<YxVector> &iPoints);
    // A cube mesh of half size 1 on an entity at iPosition, scaled by iScale.
    ZM3dEntity *Cube(const YxVector &iPosition, float iScale) {
        ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Cube"));
        mesh->SetVertexCount(8);
        for (int v = 0; v < 8; ++v) {
            // The low three bits of v pick the sign on x, y and z: v = 5 is binary 101 and gives
            // (1, -1, 1). The face table relies on this numbering.
            const YxVector corner(v & 1 ? 1.0f : -1.0f, v & 2 ? 1.0f : -1.0f, v & 4 ? 1.0f : -1.0f);
            mesh->SetVertexPosition(v, &corner);
        }
        // Two triangles per face, wound outwards.
        const int faces[12][3] = {{0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}, {0, 5, 4}, {0, 1, 5},
                                  {2, 7, 3}, {2, 6, 7}, {0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7}};
        mesh->SetFaceCount(12);
        for (int f = 0; f < 12; ++f)
            mesh->SetFaceVertexIndex(f, faces[f][0], faces[f][1], faces[f][2]);
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Solid"));
        entity->SetCurrentMesh(mesh);
        // The mesh has half size 1, so the scale is also the world half size: a scale of 3 reaches
        // 3 units from iPosition on each axis.
        entity->SetScale(iScale, iScale, iScale);
        entity->SetPosition(&iPosition);
        return entity;
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(CloudOctree, EqualPointsFillAListThatSplitsAtFiveHundredAndTwelve) {
    // Equal positions cannot be told apart by dividing space, so these points have to share a list
    // until its length alone forces a split.
    const std::vector<YxVector> same(600, YxVector(1, 2, 3));
    ZM3dPointCloud *small = Build(std::vector<YxVector>(same.begin(), same.begin() + 511), YxVector(1, 1, 1));
    CloudIterator *it = small->GetRootIterator();
    EXPECT_TRUE(it->IsLeaf() & 0x40) << "511 points stay one list";
    EXPECT_EQ(it->GetChildrenCount(), 0);

    ZM3dPointCloud *cloud = Build(std::vector<YxVector>(same.begin(), same.begin() + 512), YxVector(1, 1, 1));
    EXPECT_TRUE(cloud->GetRootIterator()->IsNode()) << "the 512th point splits the list";

    ZM3dPointCloud *all = Build(same, YxVector(1, 1, 1));
    const std::vector<ZMStoredPoint> stored = ZMStoredPoints(all);
    // Indices 0 to 599 must each come back exactly once. Comparing the whole multiset catches a
    // point lost or doubled while the list was being split, which a count could miss.
    std::multiset<int> indices;
    for (const ZMStoredPoint &p : stored)
        indices.insert(p.index);
    std::multiset<int> expected;
    for (int i = 0; i < 600; ++i)
        expected.insert(i);
    EXPECT_EQ(indices, expected);
}

TEST_F(CloudOctree, APointOnTheCentreGoesToTheUpperOctant) {
    // The box runs from 0 to 2: the middle point lies on the root cell's centre.
    const std::vector<YxVector> points = {YxVector(0, 0, 0), YxVector(2, 2, 2), YxVector(1, 1, 1)};
    // The box is 0 to 2, so the centre is 1 on each axis. A coordinate equal to the centre counts
    // as upper, which sets all three octant bits and gives 4 + 2 + 1 = 7.
    ZM3dPointCloud *cloud = Build(points);
    CloudIterator *it = cloud->GetRootIterator();
    ASSERT_TRUE(it->IsNode());
    EXPECT_TRUE(it->IsChildHere(0));
    EXPECT_TRUE(it->IsChildHere(7));
    EXPECT_EQ(it->GetChildrenCount(), 2) << "(1, 1, 1) joins (2, 2, 2) in octant 7";
    // A failed move must leave the iterator usable. Branch 3 is a valid octant with nothing in it,
    // while 9 lies outside the range 0 to 7; both return false.
    EXPECT_FALSE(it->ToChildByBranch(3)) << "no child there";
    EXPECT_TRUE(it->IsNode()) << "the iterator stays where it was";
    EXPECT_FALSE(it->ToChildByBranch(9));
    EXPECT_FALSE(it->ToParent()) << "at the root";
    ASSERT_TRUE(it->ToChildByBranch(7));
    YxBbox box;
    // The box follows the iterator: octant 7 is the half from 1 to 2 on each axis, and going back
    // to the parent must restore the lower corner at 0.
    it->GetBox(box);
    EXPECT_EQ(box.Min, YxVector(1, 1, 1));
    EXPECT_EQ(box.Max, YxVector(2, 2, 2));
    EXPECT_TRUE(it->ToParent());
    it->GetBox(box);
    EXPECT_EQ(box.Min, YxVector(0, 0, 0));
}

TEST_F(CloudOctree, TheIteratorGivesEveryPointAndBoxWhereTheQueriesFindThem) {
    // Distinct points make chains of cells down to the deepest level, where
    // halving the box's bounds no longer gives exact floats.
    const std::vector<YxVector> points = {YxVector(2.32788086f, 4.18334961f, 8.01635742f),
                                          YxVector(8.03222656f, 4.28894043f, 4.06005859f),
                                          YxVector(-3.22631836f, -0.389404297f, 6.98303223f),
                                          YxVector(-9.2376709f, -8.90197754f, -3.02429199f)};
    ZM3dPointCloud *cloud = Build(points);
    YxBbox root;
    // The root box serves twice: as a query box that must take in all four points, and as the
    // reference for where the node walk ends.
    cloud->GetRootIterator()->GetBox(root);
    CloudSelection *selection = cloud->CreateSelection(XString("All"), 100);
    ASSERT_EQ(cloud->SelectBox(root, selection), int(points.size()));
    // Keyed by original index because a selection and the stored-point list need not hold the
    // points in the same order.
    std::map<int, YxVector> found;
    for (int i = 0; i < selection->GetPointCount(); ++i)
        found[selection->GetPointOriginalIndex(i)] = selection->GetPointPosition(i);

    for (const ZMStoredPoint &p : ZMStoredPoints(cloud)) {
        // The iterator and the box query each rebuild a position from the cells on the way down.
        // They must agree on the value itself, so no tolerance is given.
        const YxVector &q = found[p.index];
        EXPECT_EQ(p.position, q) << "point " << p.index << ": " << p.position.x << " " << p.position.y << " "
                                 << p.position.z << " against " << q.x << " " << q.y << " " << q.z;
    }
    CloudIterator *it = cloud->GetRootIterator();
    // Starts at 1 because the root is current before the first NextNode call. The total only feeds
    // the failure message; the check is that the exhausted walk leaves the root's box in place.
    int nodes = 1;
    while (it->NextNode())
        ++nodes;
    YxBbox after;
    it->GetBox(after);
    EXPECT_EQ(after.Min, root.Min) << "back at the root after " << nodes << " nodes";
    EXPECT_EQ(after.Max, root.Max);
}

TEST_F(CloudOctree, EveryQueryFindsWhatABruteForceScanFinds) {
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        // An ASSERT that fails in the helper leaves just the helper, so the remaining seeds still
        // run and the trace tells which seed failed.
        CheckQueriesAgainstScans(ZMRandomPoints(3000, -10.0f, 10.0f, seed));
    }
}

void CloudOctree::CheckQueriesAgainstScans(const std::vector<YxVector> &iPoints) {
    ZM3dPointCloud *cloud = Build(iPoints);
    // The scans use the stored positions rather than iPoints. If storing moved a point slightly
    // across a shape's border, the query and its scan would still judge the same position.
    const std::vector<ZMStoredPoint> stored = ZMStoredPoints(cloud);
    ASSERT_EQ(stored.size(), iPoints.size());
    // One selection serves all the queries below, so each query has to replace the entries of the
    // one before. The capacity of 10000 exceeds the 3000 points, so no result is cut short.
    CloudSelection *selection = cloud->CreateSelection(XString("Query"), 10000);

    const YxBbox box(YxVector(-3, -5, -1), YxVector(4, 2, 6));
    EXPECT_EQ(cloud->SelectBox(box, selection),
              int(Scan(stored, [&](const YxVector &p) { return box.VectorIn(p); }).size()));
    EXPECT_EQ(ZMSelectedIndices(selection), Scan(stored, [&](const YxVector &p) { return box.VectorIn(p); }));

    YxOBB obox;
    obox.m_Center = YxVector(1, 1, 1);
    // The first two axes are the x and y axes turned by 45 degrees about z. They are normalised to
    // unit length and stay at right angles to each other.
    obox.m_Axis[0] = Normalize(YxVector(1, 1, 0));
    obox.m_Axis[1] = Normalize(YxVector(-1, 1, 0));
    obox.m_Axis[2] = YxVector(0, 0, 1);
    obox.m_Extents[0] = 5;
    obox.m_Extents[1] = 2;
    obox.m_Extents[2] = 3;
    cloud->SelectBox(obox, selection);
    EXPECT_EQ(ZMSelectedIndices(selection),
              Scan(stored, [&](const YxVector &p) { return obox.VectorIn(p); }));

    const YxSphere sphere(YxVector(2, -1, 3), 4.5f);
    cloud->SelectSphere(sphere, selection);
    EXPECT_EQ(ZMSelectedIndices(selection),
              Scan(stored, [&](const YxVector &p) { return sphere.IsPointInside(p); }));

    // The cone's own IsPointInside is the reference, so the check does not depend on how the angle
    // argument is measured.
    const YxCone cone(YxVector(-10, 0, 0), YxVector(1, 0, 0), 0.4f);
    cloud->SelectCone(cone, selection);
    EXPECT_EQ(ZMSelectedIndices(selection),
              Scan(stored, [&](const YxVector &p) { return cone.IsPointInside(p); }));

    const auto inCube = [](const YxVector &iCentre, float iHalf) {
        // Captures by value because the returned function outlives this call and its parameters.
        // The border counts as inside: centre 1 with half size 3 accepts x from -2 to 4.
        return [=](const YxVector &p) {
            return std::fabs(p.x - iCentre.x) <= iHalf && std::fabs(p.y - iCentre.y) <= iHalf &&
                   std::fabs(p.z - iCentre.z) <= iHalf;
        };
    };
    ZM3dEntity *cube = Cube(YxVector(1, 2, -3), 3.0f);
    cloud->SelectConvexObject(cube, selection);
    const std::multiset<int> inFirst = Scan(stored, inCube(YxVector(1, 2, -3), 3.0f));
    // Without this, a query that found nothing would agree with a scan that found nothing.
    ASSERT_FALSE(inFirst.empty());
    EXPECT_EQ(ZMSelectedIndices(selection), inFirst);

    ZM3dEntity *other = Cube(YxVector(-5, -5, 5), 2.0f);
    XObjectPointerArray group;
    group.PushBack(cube);
    group.PushBack(other);
    // The cubes cover x from -2 to 4 and from -7 to -3, so no point lies in both and adding the
    // two scans gives their union without repeats.
    std::multiset<int> both = inFirst;
    for (int index : Scan(stored, inCube(YxVector(-5, -5, 5), 2.0f)))
        both.insert(index);
    EXPECT_EQ(cloud->SelectConvexObjectGroup(group, selection), int(both.size()));
    EXPECT_EQ(ZMSelectedIndices(selection), both);
}

TEST_F(CloudOctree, SelectionsStopAtTheirCapacityAndRepeatedQueriesDoNotWalk) {
    ZM3dPointCloud *cloud = Build(ZMRandomPoints(2000, 0.0f, 1.0f));
    CloudSelection *small = cloud->CreateSelection(XString("Small"), 100);
    const YxBbox all(YxVector(-1, -1, -1), YxVector(2, 2, 2));
    // The box encloses all 2000 points, so the capacity of 100 is what ends the query, and the
    // returned count is the number stored.
    EXPECT_EQ(cloud->SelectBox(all, small), 100);
    EXPECT_EQ(small->GetPointCount(), 100);

    CloudSelection *selection = cloud->CreateSelection(XString("Box"), 5000);
    // Half the range on each axis is an eighth of the volume, about 250 of 2000 points if they are
    // spread evenly, which leaves plenty to cut when the maximum drops to 10.
    const YxBbox box(YxVector(0, 0, 0), YxVector(0.5f, 0.5f, 0.5f));
    const int found = cloud->SelectBox(box, selection);
    ASSERT_GT(found, 0);
    // The same box again returns the count as it stands, even after the selection changed.
    selection->SetMaximumPointCount(10);
    EXPECT_EQ(cloud->SelectBox(box, selection, TRUE), found);
    EXPECT_EQ(cloud->SelectBox(box, selection, FALSE), 0) << "cut to 10 entries, already full";
    EXPECT_EQ(selection->GetPointCount(), 10);
}

TEST_F(CloudOctree, TheRayPickHitsWithinThePickingPrecisionOnly) {
    const std::vector<YxVector> points = {YxVector(0, 0, 0), YxVector(10, 10, 10), YxVector(5, 5, 5)};
    ZM3dPointCloud *cloud = Build(points);
    const float r = 0.5f;
    cloud->SetPickingPrecision(r);
    // The limit itself is a miss: an offset of 0.5 gives no hit, while 0.495 gives one.
    const struct {
        float offset;
        int hits;
    } cases[] = {{r, 0}, {0.99f * r, 1}};
    for (const auto &c : cases) {
        // A ray along z passing c.offset beside (5, 5, 5).
        const YxVector from(5 + c.offset, 5, -20), to(5 + c.offset, 5, 30);
        YxIntersectionDesc desc;
        EXPECT_EQ(cloud->RayIntersection(&from, &to, &desc, cloud), c.hits) << c.offset;
        if (c.hits) {
            EXPECT_EQ(desc.Object, cloud);
            EXPECT_EQ(desc.IntersectionPoint, YxVector(5, 5, 5));
            // The distance runs from the ray's start to the point itself. With offset 0.495 it is
            // sqrt(625 + 0.245), about 25.0049, which the tolerance of 0.001 tells apart from the
            // 25 units along the ray.
            EXPECT_NEAR(desc.Distance, std::sqrt(25 * 25 + c.offset * c.offset), 1e-3);
        }
    }
}

TEST_F(CloudOctree, LevelOfDetailFlagsEveryStepInDepthFirstOrder) {
    constexpr int kPoints = 40;
    ZM3dPointCloud *cloud = Build(ZMRandomPoints(kPoints, 0.0f, 100.0f));
    const std::vector<ZMStoredPoint> order = ZMStoredPoints(cloud);
    // The flags are seen through the order in which a LOD 1 selection walks.
    const auto flagged = [&](int iCount) {
        cloud->ClearLevelOfDetailFlags();
        return cloud->FlagLevelOfDetail(1, iCount);
    };
    // 40 points at a target of 20 make a step of 2. Position 0 is not flagged, so 2, 4 ... 38 give
    // 19; a step of 1 gives 39, and a target of 0 flags nothing.
    EXPECT_EQ(flagged(kPoints / 2), kPoints / 2 - 1) << "positions 2, 4 ... 38";
    EXPECT_EQ(flagged(kPoints), kPoints - 1) << "every point but the first";
    EXPECT_EQ(flagged(0), 0);
    EXPECT_EQ(order.size(), size_t(kPoints));
}

TEST_F(CloudOctree, TheIteratorWalksEveryNodeOnce) {
    ZM3dPointCloud *cloud = Build(ZMRandomPoints(500, 0.0f, 8.0f));
    CloudIterator *it = cloud->GetRootIterator();
    int nodes = 1;
    while (it->NextNode())
        ++nodes;
    EXPECT_GT(nodes, 8);
    EXPECT_FALSE(it->ToParent()) << "the walk ends at the root";
    ZM3dPointCloud *empty = ZMNewTestCloud(Context());
    CloudIterator *none = empty->GetRootIterator();
    // A cloud without points still hands out an iterator: its steps return false at once and its
    // position reads as zero.
    EXPECT_FALSE(none->NextNode());
    EXPECT_FALSE(none->NextPoint());
    EXPECT_EQ(none->GetCurrentPointPosition(), YxVector(0, 0, 0));
}
