/*
 * Checks how ZMTriangleAdjacency links triangles across shared edges. Init takes the index list,
 * as WORD or DWORD, and the triangle count; Build then fills each triangle's ATri links and, if
 * asked, an edge list. A link packs the neighbour's triangle number in the low bits and the number
 * of the shared edge within that neighbour in the top two, so a link can be followed and traced
 * back.
 */
#include "render/meshes/ZMTriangleAdjacency.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TriangleAdjacency, TrianglesOnOneEdgeLinkWithTheNeighboursEdgeNumber) {
    // Edge (1, 2) is edge 2 (v1-v2) of the first and edge 1 (v0-v2) of the second.
    const WORD indices[] = {0, 1, 2, 2, 3, 1};
    ZMTriangleAdjacency adjacency;
    adjacency.Init(indices, 2);
    ASSERT_TRUE(adjacency.Build(TRUE, TRUE));
    const ZMAdjTriangle &a = adjacency.GetTriangle(0), &b = adjacency.GetTriangle(1);
    // Triangle 1, reached through its edge 1; the next line is the way back, triangle 0 through
    // its edge 2.
    EXPECT_EQ(a.ATri[2], 1u | 1u << 30);
    EXPECT_EQ(b.ATri[1], 0u | 2u << 30);
    EXPECT_EQ(a.ATri[0], ZM_ADJ_NONE);
    EXPECT_EQ(a.ATri[1], ZM_ADJ_NONE);
    EXPECT_EQ(b.ATri[0], ZM_ADJ_NONE);
    EXPECT_EQ(b.ATri[2], ZM_ADJ_NONE);

    // Two triangles have 3 + 3 edges, and the shared one counts once: 5.
    ASSERT_EQ(adjacency.GetEdgeCount(), 5) << "the shared edge is kept once";
    int shared = 0;
    for (int i = 0; i < adjacency.GetEdgeCount(); ++i) {
        const ZMAdjEdge &e = adjacency.GetEdge(i);
        EXPECT_LT(e.Ref0, e.Ref1);
        if (e.Ref0 == 1 && e.Ref1 == 2) {
            ++shared;
            // Either triangle may be the one recorded in FaceNb; OtherFace must then be the other.
            EXPECT_EQ(e.OtherFace, e.FaceNb == 0 ? 1u : 0u);
        } else {
            EXPECT_EQ(e.OtherFace, ZM_ADJ_NONE);
        }
    }
    EXPECT_EQ(shared, 1);
}

TEST(TriangleAdjacency, ThreeTrianglesOnOneEdgeFailTheBuild) {
    const DWORD indices[] = {0, 1, 2, 1, 2, 3, 2, 1, 4};
    ZMTriangleAdjacency adjacency;
    adjacency.Init(indices, 3);
    EXPECT_FALSE(adjacency.Build(TRUE, TRUE));
    // All 3 x 3 edges remain, since the failed build does not merge the shared ones.
    EXPECT_EQ(adjacency.GetEdgeCount(), 9) << "left uncompacted";
}

TEST(TriangleAdjacency, AGridLinksEveryInnerEdgeBothWays) {
    const int side = 6;
    std::vector<WORD> indices;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            WORD v = WORD(y * (side + 1) + x);
            indices.insert(indices.end(), {v, WORD(v + 1), WORD(v + side + 1)});
            indices.insert(indices.end(), {WORD(v + 1), WORD(v + side + 2), WORD(v + side + 1)});
        }
    int count = indices.size() / 3;
    ZMTriangleAdjacency adjacency;
    adjacency.Init(indices.data(), count);
    ASSERT_TRUE(adjacency.Build(FALSE, TRUE));
    EXPECT_EQ(adjacency.GetEdgeCount(), 0) << "edges not kept";
    int links = 0;
    for (int t = 0; t < count; ++t)
        for (int e = 0; e < 3; ++e) {
            DWORD link = adjacency.GetTriangle(t).ATri[e];
            // Border edges have no neighbour, so this value must be sorted out before the link is
            // masked and used as a triangle number.
            if (link == ZM_ADJ_NONE)
                continue;
            ++links;
            const ZMAdjTriangle &other = adjacency.GetTriangle(link & ZM_ADJ_TRIANGLEMASK);
            // Follows the link to the neighbour's edge and expects that edge to point back to t.
            EXPECT_EQ(other.ATri[link >> 30] & ZM_ADJ_TRIANGLEMASK, DWORD(t));
        }
    // Inner edges: horizontal and vertical between cells plus one diagonal per cell.
    EXPECT_EQ(links, 2 * (2 * side * (side - 1) + side * side));
}

TEST(TriangleAdjacency, LinkTrianglesNeedsTheEdgeInBoth) {
    const WORD indices[] = {0, 1, 2, 3, 4, 5};
    ZMTriangleAdjacency adjacency;
    adjacency.Init(indices, 2);
    // Edge 0-1 belongs to the first triangle only, so no link is made. The second call names 7,
    // beyond the two triangles given to Init. ATri[0] stays at ZM_ADJ_NONE, which it already holds
    // after Init without a Build.
    EXPECT_FALSE(adjacency.LinkTriangles(0, 1, 0, 1));
    EXPECT_FALSE(adjacency.LinkTriangles(0, 7, 0, 1));
    EXPECT_EQ(adjacency.GetTriangle(0).ATri[0], ZM_ADJ_NONE);
}
