/*
 * Lays out small grids, has the engine build its graph over them, and reads back the linkers, the
 * square nodes and the precomputed paths between linkers. Layer values have to be set before
 * Build, which reads them, so a test that changes a wall builds again and looks its linkers up
 * afresh. Most layouts are small enough to give the expected result by hand, while the random ones
 * are compared with Dijkstra. Build is given one path-finding type, so layerPaths[0] is the entry
 * for it.
 */
#include "GridPathFixture.h"

#include <algorithm>
#include <string>

namespace {

using GridPathGraphTest = GridPathFixture;

// Looks one way only: a connection from iFrom to iTo says nothing about the way back.
bool Leads(GridLinker *iFrom, GridLinker *iTo) {
    return std::find(iFrom->connections.begin(), iFrom->connections.end(), iTo) != iFrom->connections.end();
}

TEST_F(GridPathGraphTest, WithoutGridNothingIsBuilt) {
    EXPECT_EQ(Build(), 0);
    EXPECT_EQ(m_Paths.GetGridCount(), 0);
}

TEST_F(GridPathGraphTest, LinkersLeadByKindAndLayerType) {
    ZMGrid *a = NewGrid(6, 4);
    ZMGrid *b = NewGrid(5, 5, YxVector(20, 0, 0));
    Layer(a, m_Walk);
    Layer(b, m_Walk);
    ZMLayer *linksA = Layer(a, m_LinkA);
    Set(linksA, 0, 0, GRIDLINKER_START);
    Set(linksA, 2, 0, GRIDLINKER_STARTEND);
    // 7 is none of the named kinds, which puts the fallback to a door to the test.
    Set(linksA, 4, 0, 7);
    Set(linksA, 4, 2, GRIDLINKER_DOOR);
    ZMLayer *linksB = Layer(b, m_LinkA);
    Set(linksB, 1, 1, GRIDLINKER_END);
    Set(linksB, 3, 3, GRIDLINKER_STARTEND);
    // An End like the one above but of the other layer type, so that only the type can keep the
    // Start linker from leading to it.
    Set(Layer(b, m_LinkB), 0, 4, GRIDLINKER_END);
    ASSERT_EQ(Build(), 1);
    // Four on grid a, two of LinkA on grid b and one of LinkB there.
    ASSERT_EQ(m_Paths.GetLinkers().size(), 7u);

    GridLinker *start = FindLinker(a, 0, 0);
    GridLinker *startEndA = FindLinker(a, 2, 0);
    GridLinker *seven = FindLinker(a, 4, 0);
    GridLinker *door = FindLinker(a, 4, 2);
    GridLinker *end = FindLinker(b, 1, 1);
    GridLinker *startEndB = FindLinker(b, 3, 3);
    GridLinker *otherType = FindLinker(b, 0, 4);
    EXPECT_EQ(seven->kind, GRIDLINKER_DOOR) << "a value other than 1, 2, 3 makes a door";
    YxVector centre;
    a->Get3dPosFrom2dCoords(&centre, 4, 0);
    EXPECT_EQ(seven->position, centre);
    EXPECT_EQ(otherType->layerIndex, m_LinkB);

    // Start and StartEnd lead to End and StartEnd, doors lead to doors both ways, and End leads
    // nowhere. Both must be of one layer type; whether they share a grid does not matter, and no
    // linker leads to itself.
    struct Case {
        GridLinker *from;
        GridLinker *to;
        bool leads;
    } cases[] = {
        {start, end, true},           {end, start, false},          {start, startEndA, true},
        {start, startEndB, true},     {startEndA, start, false},    {startEndA, end, true},
        {startEndA, startEndB, true}, {startEndB, startEndA, true}, {end, startEndB, false},
        {seven, door, true},          {door, seven, true},          {door, start, false},
        {start, door, false},         {start, otherType, false},    {start, start, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Leads(c.from, c.to), c.leads)
            << c.from->x << "," << c.from->y << " -> " << c.to->x << "," << c.to->y;
    // The End and the two StartEnd linkers. The count catches a connection that the table does not
    // ask about.
    EXPECT_EQ(start->connections.size(), 3u);
    EXPECT_TRUE(end->connections.empty());
}

TEST_F(GridPathGraphTest, ALinkerSitsInTheSquareNodeOfItsGrid) {
    ZMGrid *a = NewGrid(4, 4);
    ZMGrid *b = NewGrid(3, 2, YxVector(20, 0, 0));
    Layer(a, m_Walk);
    Layer(b, m_Walk);
    Set(Layer(b, m_LinkA), 2, 1, GRIDLINKER_DOOR);
    ASSERT_EQ(Build(), 1);
    const GridEntry *entryB = m_Paths.GetGridEntry(b);
    ASSERT_NE(entryB, nullptr);
    EXPECT_EQ(m_Paths.GetGridEntry(a)->id, 0);
    EXPECT_EQ(entryB->id, 1);
    ASSERT_EQ(entryB->linkers.size(), 1u);
    // A square node is found by x + y * width of the grid in question, here 2 + 1 * 3 = 5, and
    // holds one linker per grid id. On grid a the same node stands for square (1, 1), which has no
    // linker, so entry 0 stays null.
    EXPECT_EQ(m_Paths.GetSquareNode(2 + 1 * 3)->linkers[1], entryB->linkers[0]);
    EXPECT_EQ(m_Paths.GetSquareNode(2 + 1 * 3)->linkers[0], nullptr);
    // 4 * 4 = 16 covers the 3 * 2 = 6 squares of grid b as well.
    EXPECT_EQ(m_Paths.GetSquareNodeCount(), 16) << "sized by the largest grid";
}

TEST_F(GridPathGraphTest, GridsWithoutLinkersOrPathFindingLayers) {
    ZMGrid *plain = NewGrid(40, 30);
    ZMGrid *untaken = NewGrid(50, 50, YxVector(100, 0, 0));
    Layer(plain, m_Walk);
    // This grid has a linker but no Walk layer, so it is left out. It is also the larger one,
    // which makes the node count below show whether it was taken.
    Set(Layer(untaken, m_LinkA), 0, 0, GRIDLINKER_START);
    ASSERT_EQ(Build(), 1);
    const GridEntry *entry = m_Paths.GetGridEntry(plain);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->linkers.empty());
    EXPECT_EQ(m_Paths.GetGridEntry(untaken), nullptr) << "no layer of a path-finding type";
    // 40 * 30 from the plain grid; the other would have made it 2500.
    EXPECT_EQ(m_Paths.GetSquareNodeCount(), 1200);
    EXPECT_EQ(m_Paths.GetLayerSlot(m_Walk), 0);
    EXPECT_EQ(m_Paths.GetLayerSlot(m_LinkA), -1);
}

TEST_F(GridPathGraphTest, LinkersOfOneTypeOnOneGridGetNoPrecomputedPath) {
    ZMGrid *grid = NewGrid(8, 8);
    Layer(grid, m_Walk);
    ZMLayer *links = Layer(grid, m_LinkA);
    Set(links, 0, 0, GRIDLINKER_START);
    Set(links, 7, 7, GRIDLINKER_END);
    // The only linker of another layer type on the grid, and so the only one that the two LinkA
    // linkers get a path to, although Start leads to End.
    Set(Layer(grid, m_LinkB), 7, 0, GRIDLINKER_DOOR);
    ASSERT_EQ(Build(), 1);
    GridLinker *start = FindLinker(grid, 0, 0);
    GridLinker *end = FindLinker(grid, 7, 7);
    GridLinker *door = FindLinker(grid, 7, 0);
    const GridLinkerPaths &fromStart = start->layerPaths[0];
    EXPECT_EQ(fromStart.layerType, m_Walk);
    ASSERT_EQ(fromStart.targets, std::vector<GridLinker *>{door});
    // Seven straight steps along row 0, from x = 0 to x = 7.
    EXPECT_FLOAT_EQ(fromStart.lengths[0], 7.0f);
    EXPECT_EQ(end->layerPaths[0].targets, std::vector<GridLinker *>{door});
    EXPECT_EQ(door->layerPaths[0].targets, (std::vector<GridLinker *>{start, end}));
}

TEST_F(GridPathGraphTest, PrecomputedLengthsAreTheShortestWalks) {
    for (unsigned seed : {3u, 11u, 29u}) {
        ZMGrid *grid = NewGrid(30, 20, YxVector(seed * 100.0f, 0, 0));
        ZMLayer *walk = RandomWalk(grid, seed, 0.3f, 0.2f);
        // Seeding again makes the linkers' places depend on this seed alone, not on how many
        // numbers the walls have drawn.
        YxSrand(seed + 1000);
        for (int type : {m_LinkA, m_LinkB})
            for (int count = 0; count < 4;) {
                const int x = YxRand() % 30, y = YxRand() % 20;
                // A draw on a wall or on a square that already has a linker is thrown away. count
                // grows only when a linker is placed, so each type gets exactly four per grid.
                if (Get(walk, x, y) >= 255 || Get(Layer(grid, m_LinkA), x, y) ||
                    Get(Layer(grid, m_LinkB), x, y))
                    continue;
                Set(Layer(grid, type), x, y, count % 2 ? GRIDLINKER_DOOR : GRIDLINKER_START);
                ++count;
            }
    }
    ASSERT_EQ(Build(), 1);
    int checked = 0;
    for (GridLinker *from : m_Paths.GetLinkers()) {
        ZMLayer *walk = from->grid->GetLayer(m_Walk);
        const int width = from->grid->GetWidth();
        // The square root of 2 exceeds Dijkstra's diagonal cost of 1.414 by about 0.000214, just
        // under this factor. A grid of 30 by 20 gives a tolerance of 0.0044.
        const float tolerance = 0.00022f * std::min(width, from->grid->GetLength());
        const GridLinkerPaths &paths = from->layerPaths[0];
        for (GridLinker *to : m_Paths.GetLinkers()) {
            // Linkers of the same type, the linker itself included, have no precomputed path to
            // compare.
            if (to->grid != from->grid || to->layerIndex == from->layerIndex)
                continue;
            // With a limit of 254 only walls of 255 block. The value ratio stays 0, so slow
            // squares do not lengthen the walk.
            const double oracle = Dijkstra(walk, width, from->grid->GetLength(), from->x + from->y * width,
                                           to->x + to->y * width, 254);
            auto at = std::find(paths.targets.begin(), paths.targets.end(), to);
            // A linker that cannot be reached is missing from the targets instead of being listed
            // with an infinite length.
            if (std::isinf(oracle)) {
                EXPECT_EQ(at, paths.targets.end());
                continue;
            }
            ASSERT_NE(at, paths.targets.end());
            // targets and lengths run in parallel, so the place found in one is the index into the
            // other.
            EXPECT_NEAR(paths.lengths[at - paths.targets.begin()], oracle, tolerance);
            ++checked;
        }
    }
    // Three grids with eight linkers give at most 3 * 8 * 4 = 96 pairs. This keeps the test from
    // passing when walls cut off nearly all of them.
    EXPECT_GT(checked, 20);
}

// Every path runs along row 1 between walls: its largest value is the
// largest of the row, both end squares included.
TEST_F(GridPathGraphTest, LargestValueCoversTheWholePathBothWays) {
    struct Case {
        std::vector<ZMSquare> row;
        int largest;
    } cases[] = {
        {{20, 0, 3, 0, 5}, 20},
        {{0, 0, 3, 0, 40}, 40},
        {{0, 9, 3, 0, 0}, 9},
    };
    std::vector<ZMGrid *> grids;
    for (const Case &c : cases) {
        ZMGrid *grid = NewGrid(5, 3, YxVector(grids.size() * 10.0f, 0, 0));
        ZMLayer *walk = Layer(grid, m_Walk);
        for (int x = 0; x < 5; ++x) {
            Set(walk, x, 0, 255);
            Set(walk, x, 2, 255);
            Set(walk, x, 1, c.row[x]);
        }
        // The two doors are of different types, as linkers of one type on a grid would get no path
        // between them.
        Set(Layer(grid, m_LinkA), 0, 1, GRIDLINKER_DOOR);
        Set(Layer(grid, m_LinkB), 4, 1, GRIDLINKER_DOOR);
        grids.push_back(grid);
    }
    ASSERT_EQ(Build(), 1);
    for (std::size_t index = 0; index < grids.size(); ++index) {
        GridLinker *left = FindLinker(grids[index], 0, 1);
        GridLinker *right = FindLinker(grids[index], 4, 1);
        ASSERT_EQ(left->layerPaths[0].largestValues.size(), 1u);
        // In the first case the 20 lies under the left door: it is the start square of one search
        // and the end square of the other, and both must count it.
        EXPECT_EQ(left->layerPaths[0].largestValues[0], cases[index].largest) << index;
        EXPECT_EQ(right->layerPaths[0].largestValues[0], cases[index].largest) << index;
        EXPECT_FLOAT_EQ(left->layerPaths[0].lengths[0], 4.0f);
    }
}

// Square nodes are shared by every grid: a search starting where an
// earlier one, on another grid, met a large value must not count it.
TEST_F(GridPathGraphTest, AnEarlierSearchLeavesNoValueAtTheStart) {
    ZMGrid *first = NewGrid(5, 1);
    ZMGrid *second = NewGrid(5, 1, YxVector(10, 0, 0));
    ZMLayer *walkFirst = Layer(first, m_Walk);
    // Square 2 is also where the search on the second grid starts, so both use node 2. A 200 left
    // there would show up as the largest value of the second path, whose own squares reach only 1.
    Set(walkFirst, 2, 0, 200);
    Set(Layer(first, m_LinkA), 0, 0, GRIDLINKER_DOOR);
    Set(Layer(first, m_LinkB), 4, 0, GRIDLINKER_DOOR);
    Set(Layer(second, m_Walk), 3, 0, 1);
    Set(Layer(second, m_LinkA), 2, 0, GRIDLINKER_DOOR);
    Set(Layer(second, m_LinkB), 4, 0, GRIDLINKER_DOOR);
    ASSERT_EQ(Build(), 1);
    EXPECT_EQ(FindLinker(first, 0, 0)->layerPaths[0].largestValues[0], 200);
    EXPECT_EQ(FindLinker(second, 2, 0)->layerPaths[0].largestValues[0], 1);
}

TEST_F(GridPathGraphTest, WallsOf255BlockThePrecomputedPaths) {
    ZMGrid *grid = NewGrid(5, 5);
    ZMLayer *walk = Layer(grid, m_Walk);
    // A wall down column 2 with one gap at (2, 4), so any path across has to use the 254 square.
    for (int y = 0; y < 5; ++y)
        Set(walk, 2, y, y == 4 ? 254 : 255);
    Set(Layer(grid, m_LinkA), 0, 0, GRIDLINKER_DOOR);
    Set(Layer(grid, m_LinkB), 4, 0, GRIDLINKER_DOOR);
    ASSERT_EQ(Build(), 1);
    const GridLinkerPaths &paths = FindLinker(grid, 0, 0)->layerPaths[0];
    ASSERT_EQ(paths.targets.size(), 1u) << "through the 254 square";
    EXPECT_EQ(paths.largestValues[0], 254);
    Set(walk, 2, 4, 255);
    ASSERT_EQ(Build(), 1);
    // Looked up again after the second Build instead of read through the reference taken after the
    // first.
    EXPECT_TRUE(FindLinker(grid, 0, 0)->layerPaths[0].targets.empty());
}

TEST_F(GridPathGraphTest, GrowSlotsGivesEveryNodeAndLinkerRecords) {
    ZMGrid *grid = NewGrid(6, 6);
    Layer(grid, m_Walk);
    Set(Layer(grid, m_LinkA), 1, 1, GRIDLINKER_START);
    ASSERT_EQ(Build(), 1);
    m_Paths.GrowSlots(3);
    EXPECT_EQ(m_Paths.GetSlotCount(), 3);
    ASSERT_NE(m_Paths.GetSlot(2), nullptr);
    // 35 is the last square of a 6 by 6 grid, so the records reach the end of the nodes.
    EXPECT_EQ(m_Paths.GetSquareNode(35)->GetSlotCount(), 3);
    GridLinker *linker = m_Paths.GetLinkers()[0];
    EXPECT_EQ(linker->GetSlotCount(), 3);
    EXPECT_EQ(linker->extraEdges.size(), 3u);
    // A slot's own start node needs records for every slot too, not just for its own.
    EXPECT_EQ(m_Paths.GetSlot(0)->startNode.GetSlotCount(), 3);
    EXPECT_EQ(m_Paths.GetSlot(0)->goalNode.layerIndex, GRIDLINKER_GOALNODE);
    m_Paths.Clear();
    EXPECT_EQ(m_Paths.GetGridCount(), 0);
    EXPECT_TRUE(m_Paths.GetLinkers().empty());
    EXPECT_EQ(m_Paths.GetSquareNodeCount(), 0);
}

} // namespace
