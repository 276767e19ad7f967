// Path-finding problems run step by step across the grids of a scene:
// direct paths on one grid, chains of linkers between grids, the cheapest
// chain against networkx, and time slices that end where the budget ends.

#include "GridProblemFixture.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace {

// Helpers for reading a finished path. A path stores its segments goal side first, so segment 0
// lies in the goal's grid and the highest index in the start's; the squares inside one segment
// already run in travel order.
class GridLinkerSearchTest : public GridProblemFixture {
protected:
    // Each segment's grid and squares, in travel order.
    static std::string Describe(const GridPath &iPath) {
        // Counting down from the last segment turns the goal-first storage into travel order. A
        // walk in A followed by one in B therefore reads "[A 25 26][B 33 34]", with A printed
        // first although B is segment 0.
        std::ostringstream text;
        for (int segment = iPath.GetSegmentCount() - 1; segment >= 0; --segment) {
            const GridPathSegment *walked = iPath.GetSegment(segment);
            text << "[" << walked->grid->GetName();
            for (int square = 0; square < walked->GetSquareCount(); ++square)
                text << " " << walked->GetSquare(square);
            text << "]";
        }
        return text.str();
    }
    // Every step of a segment joins two neighbouring squares.
    static void ExpectConnected(const GridPathSegment &iSegment) {
        // A square number is row * width + column, so % width gives the column and / width the
        // row. In a grid 8 wide, 30 is column 6, row 3. Comparing the bare numbers would not do: 7
        // and 8 differ by one but lie at opposite ends of two rows. Diagonal steps pass, because
        // columns and rows are each allowed to change by one.
        const int width = iSegment.grid->GetWidth();
        for (int square = 1; square < iSegment.GetSquareCount(); ++square) {
            const int a = iSegment.GetSquare(square - 1), b = iSegment.GetSquare(square);
            EXPECT_LE(std::abs(a % width - b % width), 1);
            EXPECT_LE(std::abs(a / width - b / width), 1);
        }
    }
};

// The search is compared with the fixture's own Dijkstra on the same layer, so the expected cost
// follows whatever the seeded walk layer holds instead of being written down by hand.
TEST_F(GridLinkerSearchTest, OneGridGivesOneSegmentInTravelOrder) {
    ZMGrid *grid = NamedGrid("A", 10, 8, YxVector(0, 0, 0));
    ZMLayer *walk = RandomWalk(grid, 7, 0.2f, 0.0f);
    // Both end squares are opened after the random fill, which may have blocked either of them.
    // Opening them first would let the fill overwrite them.
    Set(walk, 1, 1, 0);
    Set(walk, 8, 6, 0);
    // The false turns linkers off for this problem, so a path can only stay inside the one grid.
    GridSearchContext &context = Pose(Owner({}), {Centre(grid, 1, 1), Centre(grid, 8, 6), false});
    Solve(context);
    const double expected = Dijkstra(walk, 10, 8, Square(grid, 1, 1), Square(grid, 8, 6), 254);
    // This guards the test itself: with another seed or density the goal could be cut off, and the
    // checks below would then fail for a reason that has nothing to do with the search.
    ASSERT_LT(expected, 1e9) << "the seed leaves a way through";
    ASSERT_EQ(context.state, GRIDSEARCH_FOUND);
    ASSERT_EQ(context.path.GetSegmentCount(), 1);
    const GridPathSegment &segment = *context.path.GetSegment(0);
    EXPECT_EQ(segment.GetSquare(0), Square(grid, 1, 1));
    EXPECT_EQ(segment.GetSquare(segment.GetSquareCount() - 1), Square(grid, 8, 6));
    ExpectConnected(segment);
    EXPECT_NEAR(segment.cost, expected, 1e-3);
    // The segment's cost is the walk alone, while the path's length adds 1 for each segment. One
    // segment gives expected + 1; the two-grid test below gives 5 + 1 + 5 + 1.
    EXPECT_NEAR(context.path.length, expected + 1.0, 1e-3);
    // A finished context is left on the idle step, so calling its step again does no searching.
    EXPECT_EQ(context.step, &GridSearchIdle);
}

// One scene serves all the cases. Each case changes the owner's attributes or the problem, and the
// expected state is 2 for a path found and 3 for none. The last three cases pose the same walk
// from A to B, so only the attributes or the linker switch can explain their different results.
TEST_F(GridLinkerSearchTest, ProblemsWithoutPathEndInStateThree) {
    ZMGrid *a = NamedGrid("A", 8, 8, YxVector(0, 0, 0));
    // B starts at x = 20 while A ends at x = 8, so no walk joins them and only the linker pair set
    // below leads from one to the other.
    ZMGrid *b = NamedGrid("B", 8, 8, YxVector(20, 0, 0));
    Set(Layer(a, m_LinkA), 5, 5, GRIDLINKER_START);
    Set(Layer(b, m_LinkA), 2, 2, GRIDLINKER_END);
    // 255 lies above the limit of 254 that these tests search with, which makes (6, 1) a blocked
    // square for the case that aims at it.
    Set(Layer(a, m_Walk), 6, 1, 255);
    // The attributes pair a layer type with the owner's cost for its linkers. In the first case, x
    // 1.2 and 1.8 with z 1.2 and 1.7 all fall in square (1, 1), so there is nothing to walk and
    // the state is 3.
    struct Case {
        const char *what;
        std::vector<std::pair<int, float>> attributes;
        Problem problem;
        int state;
    } cases[] = {
        {"start and goal in one square",
         {{m_LinkA, 1.0f}},
         {YxVector(1.2f, 0, 1.2f), YxVector(1.8f, 0, 1.7f)},
         3},
        {"goal on a Start linker the owner may not use",
         {{m_LinkB, 1.0f}},
         {Centre(a, 1, 1), Centre(a, 5, 5), true, true},
         3},
        {"goal on a Start linker the owner may use",
         {{m_LinkA, 1.0f}},
         {Centre(a, 1, 1), Centre(a, 5, 5), true, true},
         2},
        {"goal on a blocked square", {{m_LinkA, 1.0f}}, {Centre(a, 1, 1), Centre(a, 6, 1)}, 3},
        {"goal outside every grid", {{m_LinkA, 1.0f}}, {Centre(a, 1, 1), YxVector(50, 0, 50)}, 3},
        {"an owner without attributes never uses linkers", {}, {Centre(a, 1, 1), Centre(b, 6, 6)}, 3},
        {"linkers not used", {{m_LinkA, 1.0f}}, {Centre(a, 1, 1), Centre(b, 6, 6), false}, 3},
        {"the same problem through the linkers", {{m_LinkA, 1.0f}}, {Centre(a, 1, 1), Centre(b, 6, 6)}, 2},
    };
    for (const Case &c : cases) {
        GridSearchContext &context = Pose(Owner(c.attributes), c.problem);
        Solve(context);
        EXPECT_EQ(context.state, c.state) << c.what;
    }
}

// The scene is small enough to check by hand. A is 8 wide, so (1, 3) is 3 * 8 + 1 = 25 and the
// Start linker at (6, 3) is 30; in B the End linker at (1, 4) is 33 and the goal at (6, 4) is 38.
TEST_F(GridLinkerSearchTest, TwoGridsJoinAtTheirLinkers) {
    ZMGrid *a = NamedGrid("A", 8, 8, YxVector(0, 0, 0));
    ZMGrid *b = NamedGrid("B", 8, 8, YxVector(20, 0, 0));
    Set(Layer(a, m_LinkA), 6, 3, GRIDLINKER_START);
    Set(Layer(b, m_LinkA), 1, 4, GRIDLINKER_END);
    GridSearchContext &context = Pose(Owner({{m_LinkA, 2.5f}}), {Centre(a, 1, 3), Centre(b, 6, 4)});
    Solve(context);
    ASSERT_EQ(context.state, GRIDSEARCH_FOUND);
    EXPECT_EQ(Describe(context.path), "[A 25 26 27 28 29 30][B 33 34 35 36 37 38]");
    // Segment 1 is the walk in A and segment 0 the walk in B, because segments are stored from the
    // goal back.
    const GridPathSegment &startSide = *context.path.GetSegment(1);
    const GridPathSegment &goalSide = *context.path.GetSegment(0);
    EXPECT_EQ(startSide.linker, FindLinker(a, 6, 3));
    EXPECT_EQ(goalSide.linker, FindLinker(b, 1, 4));
    EXPECT_EQ(startSide.gridId, m_Paths.GetGridEntry(a)->id);
    EXPECT_EQ(goalSide.gridId, m_Paths.GetGridEntry(b)->id);
    // Two measures are kept apart here. The length counts the walks plus 1 per segment, 12 in all,
    // and ignores the owner's price. The search cost g counts the walks plus the 2.5 for the
    // linker, which makes 12.5.
    EXPECT_FLOAT_EQ(context.path.length, 5.0f + 1.0f + 5.0f + 1.0f);
    EXPECT_FLOAT_EQ(context.goalNode.Record(0).g, 5.0f + 2.5f + 5.0f)
        << "walks and the owner's teleport cost";
    EXPECT_EQ(context.path.goal, context.goal);
}

// Linkers farther from the start than the direct path cannot improve on it, so the search need not
// connect them. From (1, 1) the goal is 4 squares away, the linker at (3, 1) is 2 away and the one
// at (18, 1) is 17 away.
TEST_F(GridLinkerSearchTest, AShortDirectPathKeepsFarLinkersUnconnected) {
    ZMGrid *a = NamedGrid("A", 20, 4, YxVector(0, 0, 0));
    ZMGrid *b = NamedGrid("B", 4, 4, YxVector(40, 0, 0));
    Set(Layer(a, m_LinkA), 3, 1, GRIDLINKER_START);
    Set(Layer(a, m_LinkA), 18, 1, GRIDLINKER_START);
    Set(Layer(b, m_LinkA), 1, 1, GRIDLINKER_END);
    GridSearchContext &context = Pose(Owner({{m_LinkA, 1.0f}}), {Centre(a, 1, 1), Centre(a, 5, 1)});
    Solve(context);
    ASSERT_EQ(context.state, GRIDSEARCH_FOUND);
    EXPECT_EQ(Describe(context.path), "[A 21 22 23 24 25]");
    // layerPaths is indexed by the layer's slot, not by its type, so the walk layer's type has to
    // be translated first. The targets are compared as a whole vector, which checks their order as
    // well as the absence of the far linker.
    const GridLinkerPaths &reached = context.startNode.layerPaths[m_Paths.GetLayerSlot(m_Walk)];
    EXPECT_EQ(reached.targets, (std::vector<GridLinker *>{&context.goalNode, FindLinker(a, 3, 1)}))
        << "the linker 17 squares away is farther than the direct path";
}

// The linker graph the test builds from the scene: start, goal and linkers
// by name, edges with their costs.
struct LinkerGraph {
    // Each entry is from, to, cost. The edges are directed, so a walk that can be taken both ways
    // needs two entries, while a teleport from a Start to an End linker has one.
    std::vector<std::tuple<std::string, std::string, double>> edges;
};

// Dijkstra's cost through networkx, from the build's Python or the first
// on the path that has it; negative when none has.
double NetworkxCost(const LinkerGraph &iGraph, const std::string &iFrom, const std::string &iTo) {
    const std::string script = testing::TempDir() + "linker_graph.py";
    std::ofstream out(script);
    // Seventeen significant digits are enough for a double to be read back unchanged, so Python
    // adds up the same edge costs as the test holds.
    out << std::setprecision(17) << "import networkx\ng = networkx.DiGraph()\n";
    for (auto &[from, to, cost] : iGraph.edges)
        out << "g.add_edge('" << from << "', '" << to << "', weight=" << cost << ")\n";
    out << "print(repr(networkx.dijkstra_path_length(g, '" << iFrom << "', '" << iTo << "')))\n";
    // The script has to be closed before Python starts, or part of it could still sit in the
    // stream's buffer.
    out.close();
    // The build's interpreter is tried first, then python3 from the path. An interpreter that is
    // missing, lacks networkx or finds no route prints nothing on standard output, so reading a
    // number fails, the cost is set back to -1 and the next one gets its turn.
    for (std::string python : {std::string(TUNDREL_PYTHON), std::string("python3")}) {
        FILE *pipe = popen((python + " " + script + " 2>/dev/null").c_str(), "r");
        double cost = -1.0;
        if (!pipe)
            continue;
        if (fscanf(pipe, "%lf", &cost) != 1)
            cost = -1.0;
        pclose(pipe);
        if (cost >= 0.0)
            return cost;
    }
    return -1.0;
}

// networkx works out the cheapest route over a linker graph built from the scene, and the search
// must reach the same cost. The expected chain of grids is checked besides, because two different
// chains could cost nearly the same.
TEST_F(GridLinkerSearchTest, ThreeGridsChainTheCheapestWayNetworkxFinds) {
    // A reaches C through B (LinkA into B, a walk to B's LinkB, LinkB into
    // C) or straight from its far LinkB linker; the owner's costs choose.
    ZMGrid *a = NamedGrid("A", 24, 6, YxVector(0, 0, 0));
    ZMGrid *b = NamedGrid("B", 10, 10, YxVector(40, 0, 0));
    ZMGrid *c = NamedGrid("C", 8, 8, YxVector(80, 0, 0));
    RandomWalk(b, 3, 0.25f, 0.0f);
    Set(Layer(a, m_LinkA), 3, 2, GRIDLINKER_START);
    Set(Layer(a, m_LinkB), 22, 4, GRIDLINKER_START);
    Set(Layer(b, m_LinkA), 1, 1, GRIDLINKER_END);
    Set(Layer(b, m_LinkB), 8, 8, GRIDLINKER_START);
    Set(Layer(c, m_LinkB), 2, 2, GRIDLINKER_END);
    // These are the two linkers of B and squares beside them, opened after the random fill so that
    // neither linker is walled in. They must be open before Build, which measures the walk between
    // the linkers.
    for (auto [x, y] : {std::pair{1, 1}, {8, 8}, {0, 1}, {1, 0}, {1, 2}, {7, 8}, {8, 7}})
        Set(Layer(b, m_Walk), x, y, 0);
    ASSERT_EQ(Build(), 1);
    GridLinker *a1 = FindLinker(a, 3, 2), *a2 = FindLinker(a, 22, 4), *b1 = FindLinker(b, 1, 1),
               *b2 = FindLinker(b, 8, 8), *c1 = FindLinker(c, 2, 2);
    // Build has already joined linkers that share a grid, before any problem is posed. The graph
    // below takes its a1-a2 and b1-b2 lengths from these entries, so a wrong target would make the
    // comparison meaningless.
    ASSERT_EQ(a1->layerPaths[0].targets, std::vector<GridLinker *>{a2}) << "precomputed in A";
    ASSERT_EQ(b1->layerPaths[0].targets, std::vector<GridLinker *>{b2}) << "precomputed in B";

    // Both chains use LinkB once, so raising it from 1 to 40 adds the same to each and "A B C"
    // stays cheapest. With LinkA at 30 the way through B costs more than walking the 21 columns to
    // A's far linker, so the third case goes straight to C.
    struct Case {
        float linkA;
        float linkB;
        const char *chain;
    } cases[] = {{1.0f, 1.0f, "A B C"}, {1.0f, 40.0f, "A B C"}, {30.0f, -1.0f, "A C"}};
    ZMLayer *walkA = Layer(a, m_Walk), *walkC = Layer(c, m_Walk);
    const YxVector start = Centre(a, 1, 2), goal = Centre(c, 6, 5);
    for (const Case &test : cases) {
        // An attribute that is zero or negative counts as a teleport cost of 0.001, so the -1 in
        // the third case never becomes a negative edge, which Dijkstra's method cannot handle.
        auto teleport = [](float iValue) { return iValue > 0.0f ? iValue : 0.001; };
        LinkerGraph graph;
        graph.edges = {
            {"start", "a1", Dijkstra(walkA, 24, 6, Square(a, 1, 2), Square(a, 3, 2), 254)},
            {"start", "a2", Dijkstra(walkA, 24, 6, Square(a, 1, 2), Square(a, 22, 4), 254)},
            {"a1", "a2", a1->layerPaths[0].lengths.at(0)},
            {"a2", "a1", a1->layerPaths[0].lengths.at(0)},
            {"a1", "b1", teleport(test.linkA)},
            {"a2", "c1", teleport(test.linkB)},
            {"b1", "b2", b1->layerPaths[0].lengths.at(0)},
            {"b2", "c1", teleport(test.linkB)},
            {"c1", "goal", Dijkstra(walkC, 8, 8, Square(c, 2, 2), Square(c, 6, 5), 254)},
        };
        const double expected = NetworkxCost(graph, "start", "goal");
        // A negative cost means that no interpreter gave an answer. The skip leaves the whole
        // test, not just this case, but the checks on the precomputed walks above have run by
        // then.
        if (expected < 0.0)
            GTEST_SKIP() << "python3 with networkx is needed (scripts/install-deps)";
        GridSearchContext &context =
            Pose(Owner({{m_LinkA, test.linkA}, {m_LinkB, test.linkB}}), {start, goal});
        Solve(context);
        ASSERT_EQ(context.state, GRIDSEARCH_FOUND);
        EXPECT_NEAR(context.goalNode.Record(0).g, expected, 1e-3) << test.chain;
        std::string chain;
        for (int segment = context.path.GetSegmentCount() - 1; segment >= 0; --segment) {
            const GridPathSegment *walked = context.path.GetSegment(segment);
            // The std::string conversion is needed because the grid's name and the separator would
            // otherwise be two plain character pointers, which cannot be added.
            chain += (chain.empty() ? "" : " ") + std::string(walked->grid->GetName());
            ExpectConnected(*walked);
        }
        EXPECT_EQ(chain, test.chain);
        // With three segments, index 1 is the walk through B. It begins on the linker where the
        // path arrives and ends on the one where it leaves: linker holds the leaving one, b2, and
        // secondLinker the arriving one, b1.
        if (std::string(test.chain) == "A B C") {
            const GridPathSegment &walk = *context.path.GetSegment(1);
            EXPECT_EQ(walk.GetSquare(0), Square(b, 1, 1));
            EXPECT_EQ(walk.GetSquare(walk.GetSquareCount() - 1), Square(b, 8, 8));
            EXPECT_EQ(walk.linker, b2);
            EXPECT_EQ(walk.secondLinker, b1);
        }
        EXPECT_EQ(context.path.GetSegment(0)->linker, c1);
    }
}

// The same problem is solved twice, once with time to spare and once with a budget of 0 ms.
// Cutting the work into slices may change the number of calls but not the path.
TEST_F(GridLinkerSearchTest, TimeSlicesEndWithTheBudgetAndGiveTheSamePath) {
    ZMGrid *a = NamedGrid("A", 16, 12, YxVector(0, 0, 0));
    ZMGrid *b = NamedGrid("B", 12, 12, YxVector(40, 0, 0));
    RandomWalk(a, 11, 0.2f, 0.1f);
    RandomWalk(b, 12, 0.2f, 0.1f);
    // The start, the goal and all three linkers are opened after the random fills, so a blocked
    // end square cannot decide the outcome.
    for (auto [grid, x, y] : {std::tuple{a, 1, 1}, {a, 14, 10}, {a, 8, 2}, {b, 2, 2}, {b, 10, 9}})
        Set(Layer(grid, m_Walk), x, y, 0);
    Set(Layer(a, m_LinkA), 14, 10, GRIDLINKER_START);
    Set(Layer(a, m_LinkA), 8, 2, GRIDLINKER_START);
    Set(Layer(b, m_LinkA), 2, 2, GRIDLINKER_END);
    ZM3dEntity *owner = Owner({{m_LinkA, 1.0f}});
    const Problem unlimited{Centre(a, 1, 1), Centre(b, 10, 9)};
    Problem sliced = unlimited;
    sliced.ms = 0.0f;

    GridSearchContext &whole = Pose(owner, unlimited);
    // Solve returns the step that each call ran, in order, which lets the test count calls per
    // step.
    const std::vector<GridSearchStep> fewCalls = Solve(whole);
    ASSERT_EQ(whole.state, GRIDSEARCH_FOUND);
    // The first path is kept as text before the second problem is posed, so the comparison does
    // not depend on the first context staying as it was.
    const std::string expected = Describe(whole.path);
    EXPECT_LE(fewCalls.size(), 8u) << "with time left each step runs to its end";

    GridSearchContext &slices = Pose(owner, sliced);
    const std::vector<GridSearchStep> calls = Solve(slices);
    ASSERT_EQ(slices.state, GRIDSEARCH_FOUND);
    EXPECT_EQ(Describe(slices.path), expected);
    // Steps are plain function pointers, so they can serve as map keys; a step that never ran
    // reads as 0.
    std::map<GridSearchStep, int> perStep;
    for (GridSearchStep step : calls)
        ++perStep[step];
    // StepStart is finished in one call even without budget. The connecting and searching steps
    // must each be called more than three times, which shows that they stop early and pick up
    // where they left off.
    EXPECT_EQ(perStep[&StepStart], 1);
    for (GridSearchStep step : {&StepConnectStart, &StepConnectGoal, &StepLinkerSearch})
        EXPECT_GT(perStep[step], 3) << "a step stops when the budget is spent and resumes";
}

} // namespace
