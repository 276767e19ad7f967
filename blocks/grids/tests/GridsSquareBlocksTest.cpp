/*
 * Runs the blocks that read, write, search and fill grid squares, and checks the results against
 * the layers themselves. The fixture reads and writes squares directly, so a block's effect is not
 * judged through another block. Its two grids overlap, which makes the choice between grids
 * visible in the tests. A second fixture adds a larger grid under a turned box and works out for
 * each square whether the box covers it, as the standard for both kinds of shape fill.
 */
#include "blocks/grids/GridsSquareBlocks.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridsLibrary.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// The Grids module in a playing level, with two grids of unit squares: a
// 4 x 4 one at the origin and a 4 x 4 one from x = 2 on, both with layers
// "A" and "B".
class GridsSquareBlocks : public ::testing::Test {
protected:
    // The layer types must be registered before the grids are made, because NewGrid adds both to
    // each grid. The first grid is also made first on purpose: with equal priorities it is the one
    // that wins in the overlap.
    GridsSquareBlocks()
        : m_Kit({.modules = {{"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations}}}),
          m_Manager(GridsGetManager(&Context())) {
        m_A = m_Manager->RegisterLayerType("A");
        m_B = m_Manager->RegisterLayerType("B");
        m_First = NewGrid(YxVector(0, 0, 0));
        m_Second = NewGrid(YxVector(2, 0, 0));
    }

    ZMContext &Context() { return m_Kit.Context(); }
    // The size serves as both the number of squares and the extent in units, so squares have side
    // 1 whatever iSize is. The corner is the grid's lowest x and z.
    ZMGrid *NewGrid(const YxVector &iCorner, int iSize = 4) {
        ZMGrid *grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Grid"));
        grid->SetDimensions(iSize, iSize, static_cast<float>(iSize), static_cast<float>(iSize));
        grid->SetHeightValidity(1.0f);
        grid->SetPosition(iCorner.x, iCorner.y, iCorner.z);
        grid->AddLayer(m_A);
        grid->AddLayer(m_B);
        m_Kit.Level()->AddObject(grid);
        Context().GetCurrentScene()->Activate(grid, FALSE);
        return grid;
    }
    static ZMSquare Square(ZMGrid *iGrid, int iType, int iX, int iZ) {
        // The starting value is one that no test stores, so a read that writes nothing cannot pass
        // for an empty square.
        ZMSquare value = 0xDEAD;
        iGrid->GetLayer(iType)->GetValue(iX, iZ, &value);
        return value;
    }
    // Writes straight into the layer, without the clamping that some blocks apply. The grid must
    // have the layer, since the pointer is used unchecked.
    static void SetSquare(ZMGrid *iGrid, int iType, int iX, int iZ, ZMSquare iValue) {
        iGrid->GetLayer(iType)->SetValue(iX, iZ, &iValue);
    }

    ZMBlockTestContext m_Kit;
    GridManager *m_Manager;
    int m_A = 0, m_B = 0;
    ZMGrid *m_First = nullptr, *m_Second = nullptr;
};

TEST_F(GridsSquareBlocks, SettingASquareClampsItsValueToAByte) {
    ZMBlockGraph graph(Context(), "Set Square From 3D Pos");
    // On the first grid, x = 1.5 and z = 2.5 fall in square (1, 2). The second grid starts at x =
    // 2 and does not contain the point.
    graph.SetInput(0, YxVector(1.5f, 0.5f, 2.5f));
    graph.SetInput(2, m_A);
    // 300 is cut to 255, -5 is raised to 0, and 77 lies in range and is stored as it is.
    for (const auto &[value, stored] : {std::pair{300, 255u}, std::pair{-5, 0u}, std::pair{77, 77u}}) {
        graph.SetInput(3, value);
        EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
        EXPECT_EQ(Square(m_First, m_A, 1, 2), stored) << value;
    }
    // At x = 50 no grid is hit. The block still fires Out, and the square keeps 77 from the last
    // pass instead of taking 9.
    graph.SetInput(0, YxVector(50, 0.5f, 2.5f));
    graph.SetInput(3, 9);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << "outside every grid";
    EXPECT_EQ(Square(m_First, m_A, 1, 2), 77u);
}

TEST_F(GridsSquareBlocks, GettingASquareReadsThePreferredGridAndZeroOutside) {
    // Both squares lie under the same point: x = 2.5 is column 2 of the first grid and column 0 of
    // the second, which starts at x = 2. The values 40 and 60 tell which grid was read.
    SetSquare(m_First, m_B, 2, 1, 40);
    SetSquare(m_Second, m_B, 0, 1, 60);
    ZMBlockGraph graph(Context(), "Get Square From 3D Pos");
    graph.SetInput(0, YxVector(2.5f, 0.5f, 1.5f));
    graph.SetInput(2, m_B);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_EQ(graph.Output<int>(0), 40) << "equal priorities keep the first grid";

    ZMBlockGraph priority(Context());
    ZMBehavior *setter = priority.AddBlock("Set Grid Priority", m_Second);
    priority.Mirror(setter);
    // Priority 3 lifts the second grid above the first, so the same read now gives 60.
    priority.SetInput(setter, 0, 3);
    EXPECT_EQ(priority.Frame({0}), Fired{"Out"});
    EXPECT_EQ(m_Second->GetGridPriority(), 3);
    graph.Frame({0});
    EXPECT_EQ(graph.Output<int>(0), 60) << "the grid of higher priority";

    graph.SetInput(0, YxVector(-3, 0.5f, 1.5f));
    graph.Frame({0});
    // The output held 60 before this run, so 0 shows that the block writes it even when it finds
    // no grid.
    EXPECT_EQ(graph.Output<int>(0), 0);
}

TEST_F(GridsSquareBlocks, SetGridPriorityWithoutAGridTargetFails) {
    ZMBlockGraph graph(Context());
    ZMBehavior *setter = graph.AddBlock("Set Grid Priority", nullptr);
    graph.Mirror(setter);
    // Nothing fires at all on failure; only the block's result reports it.
    EXPECT_EQ(graph.Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(setter), 0xA004);
}

TEST_F(GridsSquareBlocks, SwitchIfSquareFiresEveryNonZeroLayerOrNone) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Switch If Square");
    block->CreateInputParameter("Layer2", GUID_INT);
    // Callback 12 brings the block in line with its inputs: the added layer input gains an output
    // and a value of its own, and its type changes from integer to layer type.
    EXPECT_EQ(graph.SendCallback(block, 12), 0);
    ASSERT_EQ(block->GetOutputCount(), 3);
    EXPECT_STREQ(block->GetOutput(2)->GetName(), "Layer2");
    ASSERT_EQ(block->GetOutputParameterCount(), 2);
    EXPECT_STREQ(block->GetOutputParameter(1)->GetName(), "Value2");
    EXPECT_EQ(block->GetInputParameter(3)->GetGUID(), GUID_LAYERTYPE) << "a layer input gets the layer type";
    // Mirrored only now, so that the graph sees the outputs the callback added.
    graph.Mirror(block);

    SetSquare(m_First, m_A, 1, 1, 5);
    SetSquare(m_First, m_B, 1, 1, 7);
    graph.SetInput(block, 0, YxVector(1.5f, 0.5f, 1.5f));
    graph.SetInput(block, 2, m_A);
    graph.SetInput(block, 3, m_B);
    Fired fired = graph.Frame({0});
    // Both outputs fire in one frame. Sorting them keeps the test from depending on their order.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (Fired{"Layer1", "Layer2"}));
    EXPECT_EQ(graph.Output<int>(block, 0), 5);
    EXPECT_EQ(graph.Output<int>(block, 1), 7);

    SetSquare(m_First, m_A, 1, 1, 0);
    SetSquare(m_First, m_B, 1, 1, 0);
    EXPECT_EQ(graph.Frame({0}), Fired{"None"}) << "no value is non-zero";
    graph.SetInput(block, 0, YxVector(40, 0.5f, 1.5f));
    EXPECT_EQ(graph.Frame({0}), Fired{"None"}) << "outside every grid";

    // A removed parameter is handed back to the caller, who destroys it. The callback then takes
    // away the output and the value that belonged to it.
    ZMParameterIn *extra = block->RemoveInputParameter(3);
    Context().DestroyObject(extra);
    graph.SendCallback(block, 12);
    EXPECT_EQ(block->GetOutputCount(), 2);
    EXPECT_EQ(block->GetOutputParameterCount(), 1);
}

TEST_F(GridsSquareBlocks, GetPosFromValueVisitsEveryMatchGridByGridRowByRow) {
    // In the first grid, (3, 0) must come before (1, 2) although its column is higher: a whole row
    // is searched before the next one. The second grid follows once the first is done.
    SetSquare(m_First, m_A, 3, 0, 9);
    SetSquare(m_First, m_A, 1, 2, 9);
    SetSquare(m_Second, m_A, 0, 0, 9);
    ZMBlockGraph graph(Context(), "Get Pos From Value");
    graph.SetInput(0, m_A);
    graph.SetInput(1, 9);
    graph.SetInput(2, 1);
    const struct {
        YxVector centre;
        ZMGrid *grid;
    } expected[] = {
        {{3.5f, 0.5f, 0.5f}, m_First}, {{1.5f, 0.5f, 2.5f}, m_First}, {{0.5f, 0.5f, 0.5f}, m_Second}};
    int input = 0;
    for (const auto &match : expected) {
        EXPECT_EQ(graph.Frame({input}), Fired{"Loop Out"});
        const YxVector centre = graph.Output<YxVector>(0);
        EXPECT_EQ(centre.x, match.centre.x);
        EXPECT_EQ(centre.z, match.centre.z);
        EXPECT_EQ(graph.Block()->GetOutputParameterObject(1), match.grid);
        // Input 0 starts the search, and input 1 continues it from the last match. After the third
        // match, one more step fires Out.
        input = 1;
    }
    EXPECT_EQ(graph.Frame({1}), Fired{"Out"});

    // Restarting through input 0 after a finished search is allowed; with no match the block goes
    // straight to Out.
    graph.SetInput(1, 200);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << "no square passes";
    graph.SetInput(2, 7);
    graph.SetInput(1, 9);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"}) << "an unknown test matches nothing";
}

TEST_F(GridsSquareBlocks, FillLayerClampsAndFillsEveryGrid) {
    ZMBlockGraph graph(Context(), "Fill Layer");
    graph.SetInput(0, m_B);
    graph.SetInput(1, 300);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    for (ZMGrid *grid : {m_First, m_Second})
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Square(grid, m_B, x, z), 255u);
    // Layer A staying at 0 shows that only the layer asked for is filled.
    EXPECT_EQ(Square(m_First, m_A, 0, 0), 0u);
}

TEST_F(GridsSquareBlocks, EntityFillStoresItsValueUnclampedUnderTheBox) {
    // Placed at (0.5, 0.5), the box reaches from 0.1 to 0.9 in x and z, so it stays inside square
    // (0, 0).
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-0.4f, 0, -0.4f), YxVector(0.4f, 0.5f, 0.4f)));
    ZM3dEntity *entity = m_Kit.MakeEntity("Crate", YxVector(0.5f, 0.2f, 0.5f), nullptr, box);
    ZMBlockGraph graph(Context(), "3D Entity Fill");
    graph.SetObject(graph.Block(), 0, entity);
    graph.SetInput(1, m_A);
    graph.SetInput(2, m_B);
    graph.SetInput(3, 300);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    // Unlike Fill Layer and Set Square From 3D Pos, this block does not cut the value to 255.
    EXPECT_EQ(Square(m_First, m_A, 0, 0), 300u);
    EXPECT_EQ(Square(m_First, m_B, 0, 0), 300u) << "a one-square box is its own border";
    EXPECT_EQ(Square(m_First, m_A, 1, 0), 0u);
}

// A 10 x 10 grid from x = 10 on, under a flat box turned about y whose
// footprint covers several squares.
class RotatedSlab : public GridsSquareBlocks {
protected:
    static constexpr float kHalfX = 1.6f, kHalfZ = 0.7f, kAngle = 0.5f;
    // The base fixture is built first, so the layer types exist when the grid is made. This grid
    // covers x from 10 to 20, clear of the two small ones, which end at x = 6.
    RotatedSlab() : m_Grid(NewGrid(YxVector(10, 0, 0), 10)) {
        ZMMesh *box = m_Kit.MakeBoxMesh(
            "Slab", YxBbox(YxVector(-kHalfX, -0.2f, -kHalfZ), YxVector(kHalfX, 0.2f, kHalfZ)));
        m_Slab = m_Kit.MakeEntity("Slab", YxVector(15.1f, 0.5f, 4.9f), nullptr, box);
        m_Slab->Rotate(0, 1, 0, kAngle);
    }
    // Whether the square's centre lies in the rectangle, turned as the entity is.
    bool Covered(int iX, int iZ) {
        // The square's centre is moved into the box's own space, where the turned rectangle is
        // upright and two comparisons are enough. For square (5, 4) the centre is (15.5, 4.5),
        // about 0.57 from the slab's middle at (15.1, 4.9). That is less than kHalfZ, so it is
        // covered whatever the angle.
        YxVector local;
        const YxVector world(10 + iX + 0.5f, 0.5f, iZ + 0.5f);
        m_Slab->InverseTransform(&local, &world);
        return std::abs(local.x) <= kHalfX && std::abs(local.z) <= kHalfZ;
    }

    ZMGrid *m_Grid;
    ZM3dEntity *m_Slab;
};

TEST_F(RotatedSlab, TheOneLayerFillMarksTheFootprintOfThePreferredGridOnly) {
    ZMSquare value = 300;
    // Called on the manager directly, since this one-layer fill is separate from the two-layer
    // fill run by the block below.
    m_Manager->FillGridWithObjectShape(m_Slab, m_A, &value);
    int covered = 0;
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x) {
            covered += Covered(x, z);
            EXPECT_EQ(Square(m_Grid, m_A, x, z), Covered(x, z) ? 300u : 0u) << x << "," << z;
            EXPECT_EQ(Square(m_Grid, m_B, x, z), 0u) << "only the layer asked for";
        }
    // Guards against an empty comparison: if Covered were false throughout, an untouched grid
    // would pass the loop.
    EXPECT_GT(covered, 4);
    EXPECT_EQ(Square(m_First, m_A, 0, 0), 0u);

    // The entity borrows the slab's mesh but stands at x = 50 and z = 50, beyond the three grids.
    // It fills layer B, which the first call left at 0, so any stray write would show.
    ZM3dEntity *away = m_Kit.MakeEntity("Away", YxVector(50, 0.5f, 50), nullptr, m_Slab->GetCurrentMesh());
    m_Manager->FillGridWithObjectShape(away, m_B, &value);
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(Square(m_Grid, m_B, x, z), 0u) << "outside every grid nothing is filled";
}

TEST_F(RotatedSlab, TheShapeFillMarksTheRotatedFootprintAndItsOutline) {
    ZMBlockGraph graph(Context(), "3D Entity Fill");
    graph.SetObject(graph.Block(), 0, m_Slab);
    graph.SetInput(1, m_A);
    graph.SetInput(2, m_B);
    graph.SetInput(3, 300);
    // Setting 0 is switched off here, while the crate test leaves it at its default.
    graph.SetSetting(graph.Block(), 0, FALSE);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});

    const auto solid = [&](int iX, int iZ) { return Covered(iX, iZ); };
    ZMGrid *grid = m_Grid;
    int solidCount = 0;
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x) {
            const bool inside = solid(x, z);
            // An outline square is an uncovered one that shares a side with a covered one;
            // touching at a corner does not count. The bounds checks come first, so squares beyond
            // the grid are not considered.
            const bool outline = !inside && ((x > 0 && solid(x - 1, z)) || (x < 9 && solid(x + 1, z)) ||
                                             (z > 0 && solid(x, z - 1)) || (z < 9 && solid(x, z + 1)));
            solidCount += inside;
            EXPECT_EQ(Square(grid, m_A, x, z), inside ? 300u : 0u) << x << "," << z;
            // The outline lies just outside the footprint, so no square holds the value in both
            // layers. The crate's single square differs, being marked in both.
            EXPECT_EQ(Square(grid, m_B, x, z), outline ? 300u : 0u) << x << "," << z;
        }
    EXPECT_GT(solidCount, 4);
}

} // namespace
