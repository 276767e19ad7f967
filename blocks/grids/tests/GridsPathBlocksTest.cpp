// The path-finding blocks in graphs run frame by frame, the grid manager's
// engine stepped before each frame as the context steps it: the graph
// built, problems solved into path ids, point lists and curves, and
// characters following the kept paths.

#include "blocks/grids/GridsPathBlocks.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridPathEngine.h"
#include "blocks/grids/GridSearchContext.h"
#include "blocks/grids/GridsLibrary.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMJoyCharacter.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Input positions of the Grid Path Solver block, counted from 0, so kGoal is 1 and kUseLinkers is
// 9. The order must follow the block's own inputs. The time input at position 11 has no name here
// and is set by number.
enum Solver {
    kStart,
    kGoal,
    kGoalRef,
    kMethod,
    kFactor,
    kDiagonal,
    kLayer,
    kThreshold,
    kSlowing,
    kUseLinkers
};

// The Grids module in a playing level with one 10 x 6 grid of unit squares
// and its walk layer, and an entity that poses the problems.
class GridsPathBlocks : public ::testing::Test {
protected:
    // The initialisers depend on each other: Context() reads m_Kit, the manager comes from that
    // context, and the walk layer is registered with the manager. They run in the order the
    // members are declared.
    GridsPathBlocks()
        : m_Kit({.modules = {{"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations}}}),
          m_Manager(GridsGetManager(&Context())), m_Walk(m_Manager->RegisterLayerType("Walk")) {
        m_Manager->OnReset();
        m_Grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Grid"));
        // Ten by six squares over 10 by 6 units gives squares of side 1, so path lengths in the
        // tests can be counted in steps.
        m_Grid->SetDimensions(10, 6, 10.0f, 6.0f);
        m_Grid->SetHeightValidity(1.0f);
        m_Grid->AddLayer(m_Walk);
        m_Kit.Level()->AddObject(m_Grid);
        Context().GetCurrentScene()->Activate(m_Grid, FALSE);
    }

    ZMContext &Context() { return m_Kit.Context(); }
    GridPathEngine &Engine() { return *m_Manager->GetPathFindingEngine(); }
    YxVector Centre(int iX, int iZ) {
        YxVector centre;
        m_Grid->Get3dPosFrom2dCoords(&centre, iX, iZ);
        return centre;
    }
    // A solver acting on an owner of its own, from (1, 1) to the goal.
    ZMBlockGraph &Solver(const YxVector &iGoal, int iPathType = 1, float iMs = 1.0f) {
        // The graphs are held by pointer so that a returned reference stays valid when a later
        // call makes the vector grow. Several tests hold two solvers at once.
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        // The engine looks problems up by their owner, so solvers that run together need separate
        // owners. The kStart input is left unset, and the search begins where the owner stands.
        ZM3dEntity *owner = m_Kit.MakeEntity("Owner", Centre(1, 1));
        ZMBehavior *block = graph.AddBlock("Grid Path Solver", owner);
        graph.Mirror(block);
        graph.SetInput(kGoal, iGoal);
        graph.SetInput(kMethod, 1);
        graph.SetInput(kFactor, 1.0f);
        graph.SetInput(kDiagonal, TRUE);
        graph.SetInput(kLayer, m_Walk);
        graph.SetInput(kThreshold, 100);
        graph.SetInput(kUseLinkers, FALSE);
        // With the default of 1 the small searches here finish in the next engine step. A test
        // passes 0 to keep a search unfinished.
        graph.SetInput(11, iMs);
        // Setting 0 takes the values of the Path Type enumeration: 1 for a path id, 2 for a list
        // of points, 3 for a curve.
        graph.SetSetting(block, 0, iPathType);
        graph.SetSetting(block, 1, FALSE);
        return graph;
    }
    // The engine's step, then one run of each graph; what each fired.
    std::vector<Fired> Frame(std::initializer_list<ZMBlockGraph *> iGraphs,
                             std::initializer_list<int> iInputs = {}) {
        // The engine steps before the graphs run, so a problem posed in one frame is worked on
        // only in the next. That is why a solver needs at least two calls: one with input 0 to
        // pose the problem, one to collect the answer.
        m_Manager->PreProcess();
        std::vector<Fired> fired;
        // The results keep the order of iGraphs, and the same inputs are activated on each graph
        // in the list.
        for (ZMBlockGraph *graph : iGraphs)
            fired.push_back(graph->Frame(iInputs));
        return fired;
    }
    static ZM3dEntity *OwnerOf(ZMBlockGraph &iGraph) {
        return static_cast<ZM3dEntity *>(iGraph.Block()->GetTarget());
    }

    // Keep this order: m_Manager and m_Walk are initialised from the members above them.
    ZMBlockTestContext m_Kit;
    GridManager *m_Manager;
    int m_Walk;
    ZMGrid *m_Grid = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

TEST_F(GridsPathBlocks, InitBuildsTheGraphFromItsLayersAndNamesAddedOnes) {
    ZMBlockGraph graph(Context(), "Grid Path Init");
    graph.SetInput(0, m_Walk);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_TRUE(Engine().IsGraphReady());
    EXPECT_EQ(Engine().GetLayerCount(), 1);
    ZMParameterIn *added = graph.Block()->CreateInputParameter("pIn", GUID_INT);
    ASSERT_NE(added, nullptr);
    // Callback 13 makes the block adopt the input just added: it is renamed by its place, the
    // second layer, and its type changes from integer to layer type.
    graph.SendCallback(graph.Block(), 13);
    EXPECT_STREQ(added->GetName(), "Layer 2");
    EXPECT_EQ(added->GetGUID(), GUID_LAYERTYPE);
    // Destroying the only grid leaves nothing to build a graph from, so the same input now leads
    // to Error.
    Context().DestroyObject(m_Grid);
    EXPECT_EQ(graph.Frame({0}), Fired{"Error"}) << "no grid in the scene";
}

TEST_F(GridsPathBlocks, SolversFinishingTogetherGetConsecutivePathIds) {
    ZMBlockGraph &first = Solver(Centre(8, 4));
    ZMBlockGraph &second = Solver(Centre(8, 1));
    // The first frame only poses both problems. Nothing fires, and result 1 shows that the block
    // is still waiting.
    EXPECT_EQ(Frame({&first, &second}, {0}), (std::vector<Fired>{{}, {}}));
    EXPECT_EQ(ZMBlockGraph::Result(first.Block()), 1);
    EXPECT_EQ(Frame({&first, &second}), (std::vector<Fired>{{"Found"}, {"Found"}}));
    EXPECT_EQ(first.Output<int>(0), 0);
    EXPECT_EQ(second.Output<int>(0), 1);
    const GridPath *kept = Engine().GetKeptPath(0);
    ASSERT_NE(kept, nullptr);
    // The block's length output is one less than the length stored with the kept path.
    EXPECT_FLOAT_EQ(first.Output<float>(1), kept->length - 1.0f);
    // From (1, 1) to (8, 4) is 7 columns and 3 rows: 3 diagonal steps cover 3 of each, and 4
    // straight steps remain, about 8.242 in all. A diagonal counts as 1.414, not as the exact
    // square root of 2, and the comparison is tight enough to tell them apart.
    EXPECT_FLOAT_EQ(first.Output<float>(1), 4.0f + 3 * 1.414f) << "three diagonal steps, four straight";
    EXPECT_EQ(Engine().GetProblemState(OwnerOf(first)), 0) << "released, the path kept";
}

TEST_F(GridsPathBlocks, ASecondOnWhileSearchingKeepsTheFirstProblem) {
    // A time of 0 leaves the problem in the searching state after the second frame, which the rest
    // of the test relies on.
    ZMBlockGraph &solver = Solver(Centre(8, 4), 1, 0.0f);
    Frame({&solver}, {0});
    Frame({&solver});
    ASSERT_EQ(Engine().GetProblemState(OwnerOf(solver)), GRIDSEARCH_SEARCHING);
    const GridSearchContext *context = Engine().GetSlot(0);
    // The goal input changes before the second activation, so a block that posed its problem again
    // would show (2, 5) in slot 0 or a second active problem.
    solver.SetInput(kGoal, Centre(2, 5));
    EXPECT_EQ(Frame({&solver}, {0}), std::vector<Fired>{{}});
    EXPECT_EQ(ZMBlockGraph::Result(solver.Block()), 1);
    EXPECT_EQ(Engine().GetActiveProblemCount(), 1);
    EXPECT_EQ(context->goal, Centre(8, 4));
}

TEST_F(GridsPathBlocks, PointListsAndCurvesHoldThePath) {
    ZMBlockGraph &points = Solver(Centre(4, 1), 2);
    ZMBlockGraph &curve = Solver(Centre(4, 1), 3);
    for (ZMBlockGraph *graph : {&points, &curve}) {
        // The callback goes out once Solver() has stored the path type and before the first run,
        // so the output already has the form the result needs.
        graph->SendCallback(graph->Block(), 13);
        Frame({graph}, {0});
        EXPECT_EQ(Frame({graph}), std::vector<Fired>{{"Found"}});
        // From (1, 1) to (4, 1) is 3 straight steps over 4 squares. Both ends are included, hence
        // the 4 rows and 4 control points below.
        EXPECT_FLOAT_EQ(graph->Output<float>(1), 3.0f);
    }
    auto *array = static_cast<ZMDataArray *>(points.Block()->GetOutputParameterObject(0));
    ASSERT_TRUE(ZMIsChildClassOf(array, ZMCID_DATAARRAY));
    EXPECT_STREQ(array->GetName(), "PathArray");
    EXPECT_STREQ(array->GetColumnName(0), "path node");
    EXPECT_EQ(array->GetRowCount(), 4);
    EXPECT_STREQ(points.Block()->GetOutputParameter(0)->GetName(), "List of point");
    auto *made = static_cast<ZMCurve *>(curve.Block()->GetOutputParameterObject(0));
    ASSERT_TRUE(ZMIsChildClassOf(made, ZMCID_CURVE));
    EXPECT_STREQ(made->GetName(), "Result Path");
    EXPECT_EQ(made->GetControlPointCount(), 4);
    const YxColor white = made->GetColor();
    // The sum covers the three colour channels only; alpha is not checked.
    EXPECT_FLOAT_EQ(white.r + white.g + white.b, 3.0f);
    EXPECT_STREQ(curve.Block()->GetOutputParameter(0)->GetName(), "Curve");
}

TEST_F(GridsPathBlocks, ProblemsThatCannotBePosedOrHaveNoResultAreNotFound) {
    ZMBlockGraph &noLayer = Solver(Centre(8, 4));
    // Layer 0 is refused when the problem is posed, so Not Found fires in the same frame. The
    // other two cases fail one frame later, after the engine has had its step.
    noLayer.SetInput(kLayer, 0);
    EXPECT_EQ(Frame({&noLayer}, {0}), std::vector<Fired>{{"Not Found"}});
    EXPECT_EQ(ZMBlockGraph::Result(noLayer.Block()), 0xA004);
    ZMBlockGraph &odd = Solver(Centre(8, 4), 4);
    Frame({&odd}, {0});
    EXPECT_EQ(Frame({&odd}), std::vector<Fired>{{"Not Found"}}) << "a path type without result";
    EXPECT_EQ(Engine().GetProblemState(OwnerOf(odd)), 0) << "released, so the owner may pose again";
    ZMLayer *walk = m_Grid->GetLayer(m_Walk);
    // The value 255 lies above the threshold of 100, and column 5 is filled in each of the 6 rows,
    // so no way leads from x = 1 to x = 8. The wall is built after the odd path type has run, so
    // that failure cannot come from the wall.
    for (int z = 0; z < 6; ++z) {
        ZMSquare wall = 255;
        walk->SetValue(5, z, &wall);
    }
    ZMBlockGraph &walled = Solver(Centre(8, 4));
    Frame({&walled}, {0});
    EXPECT_EQ(Frame({&walled}), std::vector<Fired>{{"Not Found"}});
    EXPECT_EQ(Engine().GetProblemState(OwnerOf(walled)), 0);
}

TEST_F(GridsPathBlocks, AnOlderSolverReadsTheGoalInputsTheOtherWayRound) {
    ZMBlockGraph &solver = Solver(YxVector(0, 0, 0));
    ZM3dEntity *reference = m_Kit.MakeEntity("Ref", Centre(7, 3));
    // As such a block was declared: the reference first, then the position.
    solver.Block()->SetVersion(0x10000);
    // The version alone is not enough: the two inputs must also swap types, because the values set
    // below are an entity at kGoal and a vector at kGoalRef.
    solver.Block()->GetInputParameter(kGoal)->SetGUID(GUID_3DENTITY);
    solver.Block()->GetInputParameter(kGoalRef)->SetGUID(GUID_VECTOR);
    solver.SetObject(solver.Block(), kGoal, reference);
    // A zero position relative to the reference gives the reference's own place, the centre of (7,
    // 3). Had the inputs been read in the newer order, the goal would differ.
    solver.SetInput(kGoalRef, YxVector(0, 0, 0));
    Frame({&solver}, {0});
    EXPECT_EQ(Engine().GetSlot(0)->goal, Centre(7, 3));
}

TEST_F(GridsPathBlocks, FollowersStartPauseResumeAndEnd) {
    ZMBlockGraph &solver = Solver(Centre(8, 1));
    Frame({&solver}, {0});
    ASSERT_EQ(Frame({&solver}), std::vector<Fired>{{"Found"}});
    ZMJoyCharacter joy(Context(), "Walker", Centre(1, 1));
    ZMBlockGraph follow(Context());
    ZMBehavior *block = follow.AddBlock("Character Grid Path Follow", joy.Character());
    follow.Mirror(block);
    // The solver's path id is the link between the two blocks: the engine keeps the path under
    // that id after the solver has released its problem.
    follow.SetInput(0, solver.Output<int>(0));
    EXPECT_EQ(Frame({&follow}, {0}), std::vector<Fired>{{}});
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 1);
    // Input 1 pauses the follower but leaves it with the engine, so input 0 then resumes it
    // instead of starting another. The follower count staying at 1 shows this.
    EXPECT_EQ(Frame({&follow}, {1}), std::vector<Fired>{{}});
    EXPECT_EQ(Engine().GetFollowerState(0), GRIDFOLLOWER_PAUSED);
    EXPECT_EQ(Frame({&follow}, {0}), std::vector<Fired>{{}});
    EXPECT_EQ(Engine().GetFollowerState(0), GRIDFOLLOWER_FOLLOWING) << "the same follower resumed";
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 1);
    Fired last;
    Context().GetBehaviorContext().CurrentScene = Context().GetCurrentScene();
    // The loop ends with the first output fired. The limit of 2000 frames makes a character that
    // never arrives fail the test instead of hanging it.
    for (int frame = 0; frame < 2000 && last.empty(); ++frame) {
        last = Frame({&follow}).front();
        // Messages are processed after the graph has run and before the character reacts, so the
        // character answers in the same frame to what the follower sent.
        Context().GetMessageManager()->PostProcess();
        joy.React();
    }
    EXPECT_EQ(last, Fired{"Out"});
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 0);
    // Reaching the end also uses up the kept path, so its id cannot start a second follower.
    EXPECT_EQ(Frame({&follow}, {0}), std::vector<Fired>{{"Can't Follow Path"}}) << "the path is gone";
}

TEST_F(GridsPathBlocks, AFollowerTheEngineRemovedCannotFollow) {
    ZMBlockGraph &first = Solver(Centre(8, 1));
    ZMBlockGraph &second = Solver(Centre(8, 4));
    Frame({&first, &second}, {0});
    Frame({&first, &second});
    ZMJoyCharacter walker(Context(), "Walker", Centre(1, 1)), other(Context(), "Other", Centre(1, 1));
    ZMBlockGraph follow(Context()), keep(Context());
    follow.Mirror(follow.AddBlock("Character Grid Path Follow", walker.Character()));
    keep.Mirror(keep.AddBlock("Character Grid Path Follow", other.Character()));
    // The two solvers finished in the same frame and received ids 0 and 1, so each follower gets a
    // path of its own.
    follow.SetInput(0, 0);
    keep.SetInput(0, 1);
    Frame({&follow, &keep}, {0});
    ASSERT_EQ(Engine().GetActiveFollowerCount(), 2);
    // The body part it walks by goes: the engine drops the follower, the character stays.
    Context().DestroyObject(walker.Root());
    EXPECT_EQ(Engine().GetActiveFollowerCount(), 1);
    // No input is activated here. The running block has to notice by itself that its follower has
    // gone, and it then ends with result 0.
    EXPECT_EQ(Frame({&follow}), std::vector<Fired>{{"Can't Follow Path"}});
    EXPECT_EQ(ZMBlockGraph::Result(follow.Block()), 0);
}

TEST_F(GridsPathBlocks, ManagingTeleportersAddsAndRemovesTheirOutputs) {
    ZMJoyCharacter joy(Context(), "Walker", Centre(1, 1));
    ZMBlockGraph follow(Context());
    ZMBehavior *block = follow.AddBlock("Character Grid Path Follow", joy.Character());
    EXPECT_EQ(block->GetOutputCount(), 4);
    // Inputs 8 to 10 exist from the start and are only switched on and off, while the teleporter
    // outputs are really added and removed.
    EXPECT_FALSE(block->GetInputParameter(8)->IsEnabled());
    follow.SetSetting(block, 0, TRUE);
    // The three new outputs take positions 4 to 6, after the four fixed ones. Asserted, because
    // output 6 is dereferenced next.
    ASSERT_EQ(block->GetOutputCount(), 7);
    EXPECT_STREQ(block->GetOutput(6)->GetName(), "Exit Teleporter");
    for (int position : {8, 9, 10})
        EXPECT_TRUE(block->GetInputParameter(position)->IsEnabled()) << position;
    follow.SetSetting(block, 0, FALSE);
    EXPECT_EQ(block->GetOutputCount(), 4);
    // Output 3 keeping its name shows that the outputs removed were the ones at the end.
    EXPECT_STREQ(block->GetOutput(3)->GetName(), "Avoid Happen");
    EXPECT_FALSE(block->GetInputParameter(10)->IsEnabled());
}

} // namespace
