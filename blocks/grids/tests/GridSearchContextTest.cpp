/*
 * Drives the search context of slot 0 directly and checks its settings, passability, neighbours,
 * costs, time slicing, segments and reset. A typical test makes grids and layers, takes the
 * context from Search, which builds the graph if it has no grids yet, starts a square search on a
 * grid entry and repeats it with Run until it ends. The found square's parent links then give the
 * walk, which CheckedCost verifies and FillSegment turns into a path segment. Search hands out the
 * same object each time, so a reference kept from an earlier call shows the later settings.
 */
#include "GridPathFixture.h"

#include "blocks/grids/GridPath.h"
#include "engine/testing/ZMFakeClock.h"

#include <sstream>
#include <string>

namespace {

class GridSearchContextTest : public GridPathFixture {
protected:
    // The context of slot 0 over the built graph, set up for the walk layer.
    GridSearchContext &Search(int iThreshold = 254, float iSlowing = 0.0f, float iHeuristicFactor = 1.0f,
                              int iMethod = 1, bool iDiagonal = true, float iMs = 1000.0f,
                              bool iOptimize = false) {
        // The graph is built once, on the first call with no grids in it. Grids must therefore
        // exist before Search is called; values written into their layers later are still seen by
        // the next search, as the threshold test relies on.
        if (m_Paths.GetGridCount() == 0) {
            EXPECT_EQ(Build(), 1);
        }
        m_Paths.GrowSlots(1);
        GridSearchContext &context = *m_Paths.GetSlot(0);
        // Clears what the previous search left in the shared slot before the new settings go in.
        context.Reset();
        // Owner and reference are null and both points lie at the origin, since the square tests
        // pass their start and goal squares to StartSquareSearch themselves. The step is the idle
        // one because Run calls SquareSearchStep directly and not through the context's step.
        context.Setup(nullptr, YxVector(0, 0, 0), nullptr, YxVector(0, 0, 0), m_Walk, iThreshold, iSlowing,
                      false, false, iHeuristicFactor, iMs, iMethod, iDiagonal, iOptimize, GridSearchIdle);
        return context;
    }
    // Runs the square search to its end; the number of calls it took.
    static int Run(GridSearchContext &ioContext, int *oResult) {
        // The stopwatch is reset before each call, so each slice gets the full budget. The cap
        // stops a search that never ends; the result then stays GRIDSQUARE_TIMESPENT and fails the
        // caller's check.
        int calls = 0;
        do {
            ioContext.stopwatch.Reset();
            *oResult = ioContext.SquareSearchStep(0);
            ++calls;
        } while (*oResult == GRIDSQUARE_TIMESPENT && calls < 100000);
        return calls;
    }
    // The cost of the found walk (g plus slowness) after checking that
    // every step joins neighbours passable under the threshold.
    static float CheckedCost(const GridSearchContext &iContext, ZMLayer *iWalk, int iThreshold, int iStart) {
        // Squares are numbered x + y * width, so % gives the column and / the row: with a width of
        // 30, square 65 is column 5, row 2.
        const int width = iContext.searchWidth;
        const GridSearchNode *node = iContext.found;
        const GridSearchNode *parent = node->Record(0).parent;
        // Goes from the found square back to the start, whose parent is null. The passability
        // check is made on the nearer-to-goal square of each pair, so the start's own value is not
        // checked: a search may begin on a square above the threshold.
        for (; parent; node = parent, parent = parent->Record(0).parent) {
            const int a = static_cast<const GridSquareNode *>(node)->index;
            const int b = static_cast<const GridSquareNode *>(parent)->index;
            EXPECT_LE(std::abs(a % width - b % width), 1);
            EXPECT_LE(std::abs(a / width - b / width), 1);
            EXPECT_LE(Get(iWalk, a % width, a / width), static_cast<ZMSquare>(iThreshold));
        }
        EXPECT_EQ(static_cast<const GridSquareNode *>(node)->index, iStart);
        // The record keeps travelled distance and slowness apart; their sum is what the Dijkstra
        // oracle gives.
        return iContext.found->Record(0).g + iContext.found->Record(0).slowness;
    }
    std::string Neighbours(GridSearchContext &ioContext, int iX, int iY) {
        // Lists the passable neighbours as "x,y" pairs in the order the context returns them, so a
        // comparison covers order as well as content. A search must have been started first, as it
        // sets the grid and searchWidth.
        std::vector<GridNeighbour> found;
        ioContext.PassableNeighbours(iX + iY * ioContext.searchWidth, found);
        std::ostringstream text;
        for (const GridNeighbour &neighbour : found)
            text << (text.tellp() ? " " : "") << neighbour.index % ioContext.searchWidth << ","
                 << neighbour.index / ioContext.searchWidth;
        return text.str();
    }
};

// The threshold is clamped to 0..255, a negative slowing factor loses its sign and a negative
// heuristic factor becomes 0. The slowness ratio uses the clamped values: threshold 300 with
// slowing -2 gives 2 / 256, and threshold -5 with slowing 3 gives 3 / 1, the added one keeping the
// divisor above zero.
TEST_F(GridSearchContextTest, SetupBringsSettingsIntoRange) {
    Layer(NewGrid(4, 4), m_Walk);
    struct Case {
        int threshold;
        float slowing;
        float factor;
        int expectedThreshold;
        float expectedSlowing;
        float expectedFactor;
    } cases[] = {
        {300, -2.0f, -1.0f, 255, 2.0f, 0.0f},
        {-5, 3.0f, 2.5f, 0, 3.0f, 2.5f},
        {100, 0.0f, 0.0f, 100, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        GridSearchContext &context = Search(c.threshold, c.slowing, c.factor);
        EXPECT_EQ(context.threshold, c.expectedThreshold);
        EXPECT_EQ(context.slowingFactor, c.expectedSlowing);
        EXPECT_EQ(context.heuristicFactor, c.expectedFactor);
        EXPECT_FLOAT_EQ(context.slownessRatio, c.expectedSlowing / (c.expectedThreshold + 1));
    }
}

// The start is an offset from the owner: 10 + 1 = 11 on x. The goal is an offset from the
// reference, 5 + 1 = 6 on z, or a world position when the reference is null. Neither entity is
// turned, so only the adding of positions is covered.
TEST_F(GridSearchContextTest, SetupPlacesStartByOwnerAndGoalByReference) {
    ZMGrid *grid = NewGrid(4, 4);
    Layer(grid, m_Walk);
    ASSERT_EQ(Build(), 1);
    m_Paths.GrowSlots(1);
    auto *owner = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Owner"));
    auto *reference = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Reference"));
    owner->SetPosition(10.0f, 0.0f, 0.0f);
    reference->SetPosition(0.0f, 0.0f, 5.0f);
    GridSearchContext &context = *m_Paths.GetSlot(0);
    context.Setup(owner, YxVector(1, 0, 0), reference, YxVector(0, 0, 1), m_Walk, 10, 1, false, false, 1, 1,
                  1, true, false, GridSearchIdle);
    EXPECT_EQ(context.start, YxVector(11, 0, 0));
    EXPECT_EQ(context.goal, YxVector(0, 0, 6));
    context.Setup(owner, YxVector(1, 0, 0), nullptr, YxVector(0, 0, 1), m_Walk, 10, 1, false, false, 1, 1, 1,
                  true, false, GridSearchIdle);
    EXPECT_EQ(context.goal, YxVector(0, 0, 1));
}

// The searches with no estimate find the cheapest walk, slowness included;
// with an estimate they find a valid walk no cheaper than it.
TEST_F(GridSearchContextTest, SquareSearchAgreesWithDijkstra) {
    ZMGrid *grid = NewGrid(30, 30);
    ZMLayer *walk = RandomWalk(grid, 5, 0.25f, 0.25f);
    Set(walk, 0, 0, 0);
    Set(walk, 29, 29, 0);
    ASSERT_EQ(Build(), 1);
    const GridEntry *entry = m_Paths.GetGridEntry(grid);
    int compared = 0;
    // A fixed seed makes the trials the same on each run.
    YxSrand(71);
    for (int trial = 0; trial < 12; ++trial) {
        const int from = YxRand() % 900, to = YxRand() % 900;
        // Only the start is filtered here, and only against 255. A goal that cannot be reached is
        // kept, as it exercises the case without a path.
        if (Get(walk, from % 30, from / 30) >= 255)
            continue;
        for (int threshold : {254, 120}) {
            // Must equal the slownessRatio that Setup derives from the slowing factor 3 passed to
            // Search below: 3 / 255 for threshold 254 and 3 / 121 for threshold 120.
            const double ratio = 3.0 / (threshold + 1);
            const double oracle = Dijkstra(walk, 30, 30, from, to, threshold, ratio);
            // Exact rows must match the oracle. Method 1 gets there with a factor of 0 and method
            // 2 with -1, which Setup raises to 0, while methods 0 and 5 are exact even with a
            // factor of 1. The other rows may overestimate and are only held to be no cheaper.
            struct Method {
                int method;
                float factor;
                bool exact;
            } methods[] = {{1, 0.0f, true},  {0, 1.0f, true},  {5, 1.0f, true},  {2, -1.0f, true},
                           {1, 1.0f, false}, {2, 1.0f, false}, {3, 1.0f, false}, {4, 2.0f, false}};
            for (const Method &m : methods) {
                GridSearchContext &context = Search(threshold, 3.0f, m.factor, m.method);
                context.StartSquareSearch(0, const_cast<GridEntry *>(entry), from % 30, from / 30, to % 30,
                                          to / 30);
                int result = 0;
                Run(context, &result);
                // An infinite oracle means that no walk joins the squares under this threshold, so
                // there is no found square to read a cost from.
                if (std::isinf(oracle)) {
                    EXPECT_EQ(result, GRIDSQUARE_NOPATH);
                    continue;
                }
                ASSERT_EQ(result, GRIDSQUARE_FOUND);
                const float cost = CheckedCost(context, walk, threshold, from);
                // The tolerance grows with the cost, and the added one keeps it above zero when
                // start and goal are the same square.
                if (m.exact)
                    EXPECT_NEAR(cost, oracle, 1e-3 * (1 + oracle)) << "method " << m.method;
                else
                    EXPECT_GE(cost, oracle - 1e-3 * (1 + oracle)) << "method " << m.method;
                ++compared;
            }
        }
    }
    // Guards against a seed that skips nearly everything: 12 trials, 2 thresholds and 8 methods
    // give at most 192 comparisons.
    EXPECT_GT(compared, 50);
}

// A square passes when its value is at most the clamped threshold. So 40 passes at 40 and 41 does
// not, 300 acts as 255 and still stops 256, and -5 acts as 0, letting only empty squares through.
TEST_F(GridSearchContextTest, ThresholdDecidesPassability) {
    ZMGrid *grid = NewGrid(3, 3);
    ZMLayer *walk = Layer(grid, m_Walk);
    // A wall down column 1 of the given value.
    struct Case {
        ZMSquare wall;
        int threshold;
        bool passes;
    } cases[] = {
        {40, 40, true}, {41, 40, false}, {255, 300, true}, {256, 300, false}, {1, -5, false}, {0, -5, true},
    };
    for (const Case &c : cases) {
        // The wall fills the whole column, so the walk from (0, 1) to (2, 1) has no way round it.
        for (int y = 0; y < 3; ++y)
            Set(walk, 1, y, c.wall);
        GridSearchContext &context = Search(c.threshold, 0.0f, 0.0f, 0);
        // The grid entry is fetched after Search, because on the first case that call is what
        // builds the graph.
        context.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 1, 2, 1);
        int result = 0;
        Run(context, &result);
        EXPECT_EQ(result, c.passes ? GRIDSQUARE_FOUND : GRIDSQUARE_NOPATH)
            << "wall " << c.wall << " threshold " << c.threshold;
    }
}

TEST_F(GridSearchContextTest, EachCallExpandsAtLeastOneSquare) {
    // Time moves only when the test advances this clock, so the number of slices does not depend
    // on the machine.
    ZMFakeClock clock;
    ZMGrid *grid = NewGrid(10, 10);
    Layer(grid, m_Walk);
    ASSERT_EQ(Build(), 1);
    int result = 0;
    GridSearchContext &unlimited = Search(254, 0.0f, 0.0f, 0, true, 5.0f);
    unlimited.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 0, 9, 9);
    EXPECT_EQ(Run(unlimited, &result), 1) << "the clock stands: one call runs the whole search";
    EXPECT_EQ(result, GRIDSQUARE_FOUND);

    // With a budget of 0 a call stops after the one square it is sure to expand. Without that
    // minimum the search would make no progress and Run would go on to its cap.
    GridSearchContext &spent = Search(254, 0.0f, 0.0f, 0, true, 0.0f);
    spent.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 0, 9, 9);
    const int calls = Run(spent, &result);
    EXPECT_EQ(result, GRIDSQUARE_FOUND);
    EXPECT_GT(calls, 50) << "one square per call";
    // Nine diagonal steps at 1.414 make 12.726. The tolerance is tight enough to tell this from
    // nine times the true square root of two, about 12.728.
    EXPECT_NEAR(spent.found->Record(0).g, 9 * 1.414f, 1e-4);

    GridSearchContext &sliced = Search(254, 0.0f, 0.0f, 0, true, 2.0f);
    sliced.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 0, 9, 9);
    // Run is not used here because it would reset the stopwatch. Advancing 3 ms after the reset
    // spends the 2 ms budget before the step begins; the open list then holds the neighbours of
    // the one square expanded.
    sliced.stopwatch.Reset();
    clock.Advance(3.0);
    EXPECT_EQ(sliced.SquareSearchStep(0), GRIDSQUARE_TIMESPENT) << "a spent budget still expands one square";
    EXPECT_FALSE(sliced.squareOpenList.IsEmpty());
}

// Covers corners, edges and the centre, plus grids one square wide or long, where neighbours on
// both sides are missing. The order is fixed because equal costs leave the open list oldest first,
// so it can decide which of several equally cheap walks is found. Each list without diagonals is
// the diagonal one with the corner squares taken out.
TEST_F(GridSearchContextTest, NeighboursStayInsideTheGridInTableOrder) {
    struct Case {
        int width, length, x, y;
        bool diagonal;
        const char *neighbours;
    } cases[] = {
        {3, 3, 1, 2, true, "2,2 2,1 1,1 0,1 0,2"},
        {3, 3, 2, 2, true, "2,1 1,1 1,2"},
        {3, 3, 0, 2, true, "1,2 1,1 0,1"},
        {3, 3, 0, 1, true, "0,2 1,2 1,1 1,0 0,0"},
        {3, 3, 2, 1, true, "2,0 1,0 1,1 1,2 2,2"},
        {3, 3, 1, 1, true, "0,2 1,2 2,2 2,1 2,0 1,0 0,0 0,1"},
        {3, 3, 1, 0, true, "0,0 0,1 1,1 2,1 2,0"},
        {3, 3, 2, 0, true, "1,0 1,1 2,1"},
        {3, 3, 0, 0, true, "0,1 1,1 1,0"},
        {3, 3, 1, 2, false, "2,2 1,1 0,2"},
        {3, 3, 2, 2, false, "2,1 1,2"},
        {3, 3, 0, 2, false, "1,2 0,1"},
        {3, 3, 0, 1, false, "0,2 1,1 0,0"},
        {3, 3, 2, 1, false, "2,0 1,1 2,2"},
        {3, 3, 1, 1, false, "1,2 2,1 1,0 0,1"},
        {3, 3, 1, 0, false, "0,0 1,1 2,0"},
        {3, 3, 2, 0, false, "1,0 2,1"},
        {3, 3, 0, 0, false, "0,1 1,0"},
        {1, 3, 0, 0, true, "0,1"},
        {1, 3, 0, 1, true, "0,2 0,0"},
        {1, 3, 0, 2, true, "0,1"},
        {1, 3, 0, 1, false, "0,2 0,0"},
        {1, 3, 0, 2, false, "0,1"},
        {3, 1, 0, 0, true, "1,0"},
        {3, 1, 1, 0, true, "0,0 2,0"},
        {3, 1, 2, 0, true, "1,0"},
        {3, 1, 1, 0, false, "0,0 2,0"},
        {1, 1, 0, 0, true, ""},
        {1, 1, 0, 0, false, ""},
    };
    std::vector<ZMGrid *> grids;
    for (const Case &c : cases) {
        // Corners lie 10 units apart while no grid is wider than 3, so the grids never overlap.
        grids.push_back(NewGrid(c.width, c.length, YxVector(grids.size() * 10.0f, 0, 0)));
        Layer(grids.back(), m_Walk);
    }
    ASSERT_EQ(Build(), 1);
    for (std::size_t index = 0; index < grids.size(); ++index) {
        const Case &c = cases[index];
        GridSearchContext &context = Search(254, 0.0f, 1.0f, 1, c.diagonal);
        // Started only to make this grid the searched one; the neighbours are then asked for
        // directly, without running the search.
        context.StartSquareSearch(0, m_Paths.GetGridEntry(grids[index]), 0, 0, 0, 0);
        EXPECT_EQ(Neighbours(context, c.x, c.y), c.neighbours)
            << c.width << "x" << c.length << " at " << c.x << "," << c.y << (c.diagonal ? " diagonal" : "");
    }
}

TEST_F(GridSearchContextTest, NeighboursCarryStepCostAndValue) {
    ZMGrid *grid = NewGrid(3, 3);
    ZMLayer *walk = Layer(grid, m_Walk);
    Set(walk, 1, 2, 7);
    Set(walk, 2, 2, 9);
    ASSERT_EQ(Build(), 1);
    GridSearchContext &context = Search(8);
    context.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 1, 1, 0, 0);
    std::vector<GridNeighbour> found;
    // Square 4 is the centre, 1 + 1 * 3. Its neighbours begin with 6 at (0, 2), a diagonal, then 7
    // at (1, 2), a straight step carrying its layer value 7. Square 8 holds 9, above the threshold
    // of 8, which leaves seven of eight.
    context.PassableNeighbours(4, found);
    ASSERT_EQ(found.size(), 7u) << "9 is above the threshold";
    EXPECT_EQ(found[0].index, 6);
    EXPECT_FLOAT_EQ(found[0].cost, 1.414f);
    EXPECT_EQ(found[1].index, 7);
    EXPECT_FLOAT_EQ(found[1].cost, 1.0f);
    EXPECT_EQ(found[1].value, 7);
}

TEST_F(GridSearchContextTest, LinkersAsObstaclesLetOnlyDoorsAndTheCarriedTarget) {
    // One row of three squares with the linker in the middle: reaching square 2 means crossing the
    // linker, while square 1 is the linker itself.
    ZMGrid *grid = NewGrid(3, 1);
    Layer(grid, m_Walk);
    ZMLayer *links = Layer(grid, m_LinkA);
    Set(links, 1, 0, GRIDLINKER_START);
    ASSERT_EQ(Build(), 1);
    m_Paths.GrowSlots(1);
    auto *owner = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Owner"));
    GridSearchContext &context = *m_Paths.GetSlot(0);
    // Sets the context up anew for each target, so the attribute given to the owner between runs
    // is taken into account.
    auto run = [&](int iTargetX) {
        context.Reset();
        context.Setup(owner, YxVector(0, 0, 0), nullptr, YxVector(0, 0, 0), m_Walk, 254, 0, true, true, 1,
                      100, 1, true, false, GridSearchIdle);
        context.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 0, iTargetX, 0);
        int result = 0;
        Run(context, &result);
        return result;
    };
    EXPECT_EQ(run(2), GRIDSQUARE_NOPATH);
    EXPECT_EQ(run(1), GRIDSQUARE_NOPATH) << "the owner does not carry the linker's attribute";
    owner->SetAttribute(Attributes()->GetAttributeTypeByName("LinkA"));
    EXPECT_EQ(run(1), GRIDSQUARE_FOUND);
    EXPECT_EQ(run(2), GRIDSQUARE_NOPATH) << "a carried linker is passable only as the target";
}

// The walk from the found square back to the start, in the order asked.
TEST_F(GridSearchContextTest, FillingASegmentFromTheSearch) {
    ZMGrid *grid = NewGrid(6, 3);
    Layer(grid, m_Walk);
    ASSERT_EQ(Build(), 1);
    GridEntry *entry = m_Paths.GetGridEntry(grid);
    struct Case {
        bool optimize;
        bool atBack;
        std::vector<int> squares;
    } cases[] = {
        {false, true, {5, 4, 3, 2, 1, 0}},
        {false, false, {0, 1, 2, 3, 4, 5}},
        {true, true, {5, 0}},
        {true, false, {0, 5}},
    };
    // Row 0 is the single cheapest walk, five straight steps, as any detour needs a diagonal or
    // more steps. Filling at the back lists it from the goal to the start, otherwise from the
    // start to the goal. Optimizing keeps just the two ends here, yet the cost stays that of the
    // whole walk, 5.
    for (const Case &c : cases) {
        GridSearchContext &context = Search(254, 0.0f, 1.0f, 1, true, 100.0f, c.optimize);
        context.StartSquareSearch(0, entry, 0, 0, 5, 0);
        int result = 0;
        Run(context, &result);
        ASSERT_EQ(result, GRIDSQUARE_FOUND);
        // The caller owns the segment returned, hence the unique_ptr.
        std::unique_ptr<GridPathSegment> segment(context.FillSegment(0, c.atBack));
        EXPECT_EQ(segment->squares, c.squares);
        EXPECT_FLOAT_EQ(segment->cost, 5.0f);
        EXPECT_EQ(segment->grid, grid);
        EXPECT_EQ(segment->gridId, entry->id);
    }
    // Start and goal are both square 2 + 1 * 6 = 8. Even then the segment has two entries, a first
    // and a last, at no cost.
    GridSearchContext &context = Search(254, 0.0f, 1.0f, 1, true, 100.0f, true);
    context.StartSquareSearch(0, entry, 2, 1, 2, 1);
    int result = 0;
    Run(context, &result);
    ASSERT_EQ(result, GRIDSQUARE_FOUND);
    std::unique_ptr<GridPathSegment> single(context.FillSegment(0, true));
    EXPECT_EQ(single->squares, (std::vector<int>{8, 8})) << "a one-square walk lists its square twice";
    EXPECT_FLOAT_EQ(single->cost, 0.0f);
}

TEST_F(GridSearchContextTest, EqualCostsLeaveOldestFirstAndLoweredCostsMoveBack) {
    // The vector owns the nodes and the list works on raw pointers to them. Holding them by
    // unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<GridSquareNode>> nodes;
    GridOpenList<GridSquareNode> list;
    const float costs[] = {5, 3, 5, 7, 3};
    for (int index = 0; index < 5; ++index) {
        nodes.push_back(std::make_unique<GridSquareNode>(index, 1, 0));
        // The cost is set before the insertion because the list places the node by it.
        nodes.back()->Record(0).f = costs[index];
        list.Insert(nodes.back().get(), 0);
    }
    // The node's cost drops from 7 to 4 and Resort is told the old value. Popping then gives 1 and
    // 4 (both 3), 3 (now 4), then 0 and 2 (both 5), equal costs in order of insertion.
    nodes[3]->Record(0).f = 4;
    list.Resort(nodes[3].get(), 0, 7);
    std::vector<int> order;
    while (!list.IsEmpty())
        order.push_back(list.PopSmallest(0)->index);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
    // Popping a node also clears its open mark.
    EXPECT_FALSE(nodes[1]->Record(0).open);
}

TEST_F(GridSearchContextTest, ResetForgetsTheSearch) {
    ZMGrid *grid = NewGrid(4, 4);
    Layer(grid, m_Walk);
    GridSearchContext &context = Search();
    context.StartSquareSearch(0, m_Paths.GetGridEntry(grid), 0, 0, 3, 3);
    // No step runs in this test, so the state a longer search would leave is written by hand:
    // progress, best cost, path segments and a link between the end nodes. Reset must return each
    // of these to its initial value, or the next search in the slot would inherit it.
    context.state = GRIDSEARCH_FOUND;
    context.phase = 2;
    context.bestDirectCost = 3.0f;
    context.path.Append(new GridPathSegment(grid, 2.0f));
    context.startSideSegments.emplace_back(new GridPathSegment(grid, 1.0f));
    context.startNode.connections.push_back(&context.goalNode);
    context.Reset();
    EXPECT_EQ(context.state, GRIDSEARCH_SEARCHING);
    EXPECT_EQ(context.phase, 0);
    EXPECT_EQ(context.searchGrid, nullptr);
    EXPECT_TRUE(context.squareOpenList.IsEmpty());
    EXPECT_EQ(context.path.GetSegmentCount(), 0);
    EXPECT_EQ(context.path.length, 0.0f);
    EXPECT_TRUE(context.startSideSegments.empty());
    EXPECT_TRUE(context.startNode.connections.empty());
    EXPECT_EQ(context.bestDirectCost, std::numeric_limits<float>::max());
}

} // namespace
