/*
 * Tests a grid of unit cells that stores points and returns a stored point close to a probe.
 * AddPoint files a point under its cell, and FindNear visits the cells its search box overlaps and
 * returns the first point within the tolerance on every axis, or null. Init sets the size and
 * empties the grid, so it comes before any AddPoint.
 */
#include "render/entities/ZMPointGrid.h"

#include <gtest/gtest.h>

TEST(PointGrid, FindsAStoredPointWithinTheToleranceOnEveryAxis) {
    ZMPointGrid grid;
    grid.Init(2, 2, 2);
    grid.AddPoint(YxVector(1.5f, 0.2f, 1.9f));
    struct Case {
        YxVector probe;
        bool found;
    };
    // The tolerance spans a box, not a sphere: the fourth probe is off by 0.09 on all axes, about
    // 0.156 in distance, and matches, while 0.15 on y alone doesn't.
    const Case cases[] = {
        {{1.55f, 0.25f, 1.95f}, true}, {{1.75f, 0.2f, 1.9f}, false}, {{1.5f, 0.2f, 1.9f}, true},
        {{1.41f, 0.11f, 1.99f}, true}, {{1.5f, 0.35f, 1.9f}, false}, {{1.5f, 0.2f, 1.7f}, false},
    };
    for (const Case &c : cases) {
        const YxVector *found = grid.FindNear(c.probe);
        EXPECT_EQ(found != nullptr, c.found) << c.probe.x << ", " << c.probe.y << ", " << c.probe.z;
        if (found) {
            EXPECT_EQ(*found, YxVector(1.5f, 0.2f, 1.9f));
        }
    }
}

TEST(PointGrid, ReturnsTheFirstMatchInVisitingOrder) {
    ZMPointGrid grid;
    grid.Init(2, 2, 2);
    // Around (1, 1, 1): one point in each of the eight cells the search box
    // overlaps, added in the reverse of the visiting order, then a second
    // point in the first cell.
    const YxVector cells[] = {{1.05f, 1.05f, 1.05f}, {0.95f, 1.05f, 1.05f}, {1.05f, 0.95f, 1.05f},
                              {0.95f, 0.95f, 1.05f}, {1.05f, 1.05f, 0.95f}, {0.95f, 1.05f, 0.95f},
                              {1.05f, 0.95f, 0.95f}, {0.95f, 0.95f, 0.95f}};
    // The expected point is added last, so insertion order can't produce the result by chance.
    for (const YxVector &point : cells)
        grid.AddPoint(point);
    const YxVector *first = grid.FindNear(YxVector(1, 1, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, YxVector(0.95f, 0.95f, 0.95f)) << "lowest z, then y, then x";

    ZMPointGrid single;
    single.Init(1, 1, 1);
    // These lie 0.08 and 0.02 from the probe, both within the tolerance.
    single.AddPoint(YxVector(0.5f, 0.5f, 0.58f));
    single.AddPoint(YxVector(0.5f, 0.5f, 0.52f));
    ASSERT_NE(single.FindNear(YxVector(0.5f, 0.5f, 0.5f)), nullptr);
    EXPECT_EQ(*single.FindNear(YxVector(0.5f, 0.5f, 0.5f)), YxVector(0.5f, 0.5f, 0.58f))
        << "the earlier inserted, not the nearest";
}

TEST(PointGrid, SearchesOnlyInsideTheGridAndNothingAfterInit) {
    ZMPointGrid grid;
    EXPECT_EQ(grid.FindNear(YxVector(0, 0, 0)), nullptr) << "before any Init";
    grid.Init(3, 3, 3);
    grid.AddPoint(YxVector(0.02f, 0.02f, 0.02f));
    grid.AddPoint(YxVector(2.98f, 2.98f, 2.98f));
    ASSERT_NE(grid.FindNear(YxVector(0.05f, 0.05f, 0.05f)), nullptr) << "from cell 0, never below";
    // The probe is outside the grid, but its box still reaches cell 0, where the point is 0.07
    // away on x.
    ASSERT_NE(grid.FindNear(YxVector(-0.05f, 0, 0)), nullptr);
    ASSERT_NE(grid.FindNear(YxVector(2.95f, 2.95f, 2.95f)), nullptr);
    EXPECT_NE(grid.FindNear(YxVector(3.05f, 3.05f, 3.05f)), nullptr) << "from the last cell";
    EXPECT_EQ(grid.FindNear(YxVector(3.2f, 3.2f, 3.2f)), nullptr) << "no cell beyond the last";

    // Init empties the cells even when the size stays the same.
    grid.Init(3, 3, 3);
    EXPECT_EQ(grid.FindNear(YxVector(0.05f, 0.05f, 0.05f)), nullptr);
    EXPECT_EQ(grid.FindNear(YxVector(2.95f, 2.95f, 2.95f)), nullptr);
    grid.Init(4, 2, 1);
    EXPECT_EQ(grid.GetSizeX(), 4);
    EXPECT_EQ(grid.FindNear(YxVector(0.05f, 0.05f, 0.05f)), nullptr);
    // The index is 7, the last of the 4 * 2 * 1 cells; the second probe below falls in cell 5.
    grid.AddPoint(YxVector(3.5f, 1.5f, 0.5f));
    EXPECT_NE(grid.FindNear(YxVector(3.5f, 1.5f, 0.5f)), nullptr) << "cell 0 * 8 + 1 * 4 + 3";
    EXPECT_EQ(grid.FindNear(YxVector(1.5f, 1.5f, 0.5f)), nullptr);
}

TEST(PointGrid, KeepsNoPointOutsideTheGrid) {
    ZMPointGrid grid;
    grid.Init(2, 2, 2);
    // Each point is outside on one axis only. Without a range check, x cell 2 would give index 2,
    // which belongs to the cell at y 1.
    grid.AddPoint(YxVector(2.5f, 0.5f, 0.5f));
    grid.AddPoint(YxVector(-0.5f, 0.5f, 0.5f));
    grid.AddPoint(YxVector(0.5f, 0.5f, 9.0f));
    for (float x : {0.05f, 0.5f, 1.5f, 1.95f})
        for (float z : {0.05f, 0.5f, 1.95f})
            EXPECT_EQ(grid.FindNear(YxVector(x, 0.5f, z)), nullptr) << x << ", " << z;
}

TEST(PointGrid, TheToleranceIsTheOwners) {
    ZMPointGrid grid;
    grid.Init(2, 1, 1);
    grid.AddPoint(YxVector(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(grid.FindNear(YxVector(1.2f, 0.5f, 0.5f)), nullptr);
    // The tolerance is read at search time, so changing it after AddPoint works: 1.2 - 0.75 = 0.45
    // now reaches cell 0, and the distance of 0.7 is inside.
    grid.m_Tolerance = 0.75f;
    EXPECT_NE(grid.FindNear(YxVector(1.2f, 0.5f, 0.5f)), nullptr) << "searched from the next cell";
}
