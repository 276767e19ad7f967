/*
 * Runs the Layer Slider block in a small block graph and checks where it leaves an entity that
 * overlaps occupied squares of a grid layer. A test marks squares, places the entity and runs a
 * frame with input 0, which starts the block; the frame returns the names of the outputs fired,
 * and the entity's new position shows the push. The block stays active and sweeps from the
 * entity's previous position on later frames, so tests with several cases send input 1 between
 * them to begin each one afresh.
 */
#include "blocks/grids/GridsLayerSlider.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Positions of the block's local parameters, used as indices by the settings calls. They must
// follow the order in which the block creates its locals, which the load test checks by name.
enum { kReactionVector, kContactCount, kPreviousRecord, kAccuracy };

// An 8 x 8 grid of unit squares at the origin with a layer "Wall", and a
// plain 3D entity sliding on it with a footprint of radius 0.5.
class LayerSlider : public ::testing::Test {
protected:
    LayerSlider()
        : m_Kit({.modules = {{"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations}}}),
          m_Manager(GridsGetManager(&Context())), m_Wall(m_Manager->RegisterLayerType("Wall")),
          m_Entity(static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Mover"))),
          m_Graph(Context()), m_Block(m_Graph.AddBlock("Layer Slider", m_Entity)) {
        m_Graph.Mirror(m_Block);
        // Input 0 is the footprint's radius and input 1 the layer type to slide against. Inputs
        // added by a test come after these, from index 2.
        m_Graph.SetInput(m_Block, 0, 0.5f);
        m_Graph.SetInput(m_Block, 1, m_Wall);
    }

    ZMContext &Context() { return m_Kit.Context(); }
    ZMGrid *NewGrid() {
        ZMGrid *grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Grid"));
        grid->SetDimensions(8, 8, 8.0f, 8.0f);
        // The grid is valid for one unit of height, and Place puts the entity at 0.5, halfway up.
        grid->SetHeightValidity(1.0f);
        grid->AddLayer(m_Wall);
        m_Kit.Level()->AddObject(grid);
        Context().GetCurrentScene()->Activate(grid, FALSE);
        return grid;
    }
    // Takes the layer type so that a test can also occupy squares of a layer the block does not
    // watch. The grid must already have a layer of that type.
    void Wall(ZMGrid *iGrid, int iType, int iX, int iZ) {
        ZMSquare value = 1;
        iGrid->GetLayer(iType)->SetValue(iX, iZ, &value);
    }
    void ClearWalls(ZMGrid *iGrid) {
        ZMSquare empty = 0;
        for (int x = 0; x < iGrid->GetWidth(); ++x)
            for (int z = 0; z < iGrid->GetLength(); ++z)
                iGrid->GetLayer(m_Wall)->SetValue(x, z, &empty);
    }
    void WallColumn(ZMGrid *iGrid, int iX) {
        for (int z = 0; z < iGrid->GetLength(); ++z)
            Wall(iGrid, m_Wall, iX, z);
    }
    void Place(float iX, float iZ) { m_Entity->SetPosition(iX, 0.5f, iZ); }
    YxVector Position() {
        YxVector position;
        m_Entity->GetPosition(&position);
        return position;
    }
    // Edits the count, the settings-edit message following.
    void SetContactCount(int iCount) { m_Graph.SetSetting(m_Block, kContactCount, iCount); }
    std::vector<std::string> OutputNames() {
        std::vector<std::string> names;
        for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i)
            names.push_back(m_Block->GetOutputParameter(i)->GetName());
        return names;
    }

    // Members are initialised in this order, whatever the constructor's list says: the manager,
    // entity and graph need the kit's context, the layer type needs the manager, and the block
    // needs the graph and the entity.
    ZMBlockTestContext m_Kit;
    GridManager *m_Manager;
    int m_Wall;
    ZM3dEntity *m_Entity;
    ZMBlockGraph m_Graph;
    ZMBehavior *m_Block;
};

// The push is exactly the overlap. On the right, square (4, 2) begins at x = 4 and the footprint
// reaches 3.7 + 0.5 = 4.2, so it moves back 0.2 to 3.5. On the left the square ends at x = 3 and
// the footprint reaches 2.8, so it moves forward 0.2 to the same place.
TEST_F(LayerSlider, AnOccupiedNeighbourPushesTheFootprintBackToItsEdge) {
    struct Case {
        const char *side;
        int wallX, wallZ;
        float x, z, endX, endZ;
    };
    const Case cases[] = {
        {"right", 4, 2, 3.7f, 2.5f, 3.5f, 2.5f},
        {"left", 2, 2, 3.3f, 2.5f, 3.5f, 2.5f},
        {"front", 3, 3, 3.5f, 2.7f, 3.5f, 2.5f},
        {"back", 3, 1, 3.5f, 2.3f, 3.5f, 2.5f},
    };
    ZMGrid *grid = NewGrid();
    for (const Case &c : cases) {
        ClearWalls(grid);
        Wall(grid, m_Wall, c.wallX, c.wallZ);
        Place(c.x, c.z);
        EXPECT_EQ(m_Graph.Frame({0}), Fired{"Contact"}) << c.side;
        EXPECT_NEAR(Position().x, c.endX, 1e-5f) << c.side;
        EXPECT_NEAR(Position().z, c.endZ, 1e-5f) << c.side;
        // Touching is not contact: the footprint now ends at the wall's edge, and a second frame
        // neither pushes nor ends the block, whose result stays 1.
        EXPECT_EQ(m_Graph.Frame(), Fired{"No Contact"}) << c.side << ": the edge now lies on the wall";
        EXPECT_EQ(ZMBlockGraph::Result(m_Block), 1);
        m_Graph.Frame({1});
    }
}

TEST_F(LayerSlider, TheGridBorderAndOtherLayersDoNotPush) {
    ZMGrid *grid = NewGrid();
    const int other = m_Manager->RegisterLayerType("Other");
    grid->AddLayer(other);
    Wall(grid, other, 4, 2);
    // The first two positions reach over the border, for example 7.8 + 0.5 = 8.3 on a grid 8 wide.
    // The third overlaps the square occupied in the other layer and would be pushed to 3.5 if that
    // layer counted.
    for (const auto &[x, z] : {std::pair{7.8f, 2.5f}, std::pair{0.2f, 7.9f}, std::pair{3.7f, 2.5f}}) {
        Place(x, z);
        EXPECT_EQ(m_Graph.Frame({0}), Fired{"No Contact"}) << x << "," << z;
        EXPECT_FLOAT_EQ(Position().x, x);
        EXPECT_FLOAT_EQ(Position().z, z);
    }
}

TEST_F(LayerSlider, ADiagonalSquarePushesOnlyWhenTheEllipseCoversItsCorner) {
    ZMGrid *grid = NewGrid();
    // From (3.6, 2.6) the footprint's bounding box already reaches into square (4, 3), up to 4.1
    // and 3.1, but its circle does not. From (3.7, 2.7) the corner is 0.42 away, inside the radius
    // of 0.5, so the push comes.
    Wall(grid, m_Wall, 4, 3);
    Place(3.6f, 2.6f);
    EXPECT_EQ(m_Graph.Frame({0}), Fired{"No Contact"}) << "the corner lies 0.57 away";
    Place(3.7f, 2.7f);
    EXPECT_EQ(m_Graph.Frame(), Fired{"Contact"});
    // Pushed away from the corner (4, 3) until it lies on the circle.
    const YxVector away = YxVector(4.0f, 0.0f, 3.0f) - YxVector(Position().x, 0.0f, Position().z);
    EXPECT_NEAR(Magnitude(away), 0.5f, 1e-4f);
    EXPECT_NEAR(Position().x, Position().z + 1.0f, 1e-5f) << "along the diagonal";
}

TEST_F(LayerSlider, TheSweepTestsUpToAccuracyPlusOnePositionsAndStopsAtTheFirstContact) {
    struct Case {
        int accuracy, wallColumn;
        float endX;
    };
    // From x = 1.5 to 6.3 in one frame: with ten sub-steps of 0.44 the
    // footprint meets either wall; with one it jumps over the nearer.
    const Case cases[] = {{0, 4, 6.3f}, {1, 4, 3.5f}, {1, 2, 6.3f}, {10, 2, 1.5f}, {10, 4, 3.5f}};
    ZMGrid *grid = NewGrid();
    // The path of 4.8 is divided by accuracy + 1. Accuracy 0 tests only 6.3, clear of the wall
    // from 4 to 5. Accuracy 1 also tests 3.9, which overlaps that wall and is pushed to 3.5, but
    // which has passed the wall from 2 to 3. Accuracy 10 moves about 0.44 at a time and meets the
    // nearer wall at 1.94, ending at 1.5.
    for (const Case &c : cases) {
        ClearWalls(grid);
        WallColumn(grid, c.wallColumn);
        m_Graph.SetSetting(m_Block, kAccuracy, c.accuracy);
        // A stale address in the record's local is never followed.
        m_Graph.SetSetting(m_Block, kPreviousRecord, ZMDWORD(0xDEADBEEF));
        // The first frame makes 1.5 the previous position, which the second frame sweeps from.
        // Even with the wall in column 2 the footprint only touches it there, so nothing moves
        // yet.
        Place(1.5f, 2.5f);
        m_Graph.Frame({0});
        Place(6.3f, 2.5f);
        m_Graph.Frame();
        EXPECT_NEAR(Position().x, c.endX, 1e-4f) << c.accuracy << " wall " << c.wallColumn;
        m_Graph.Frame({1});
    }
}

TEST_F(LayerSlider, ContactPointsAreWrittenUpToTheCountAndEveryPushIsSummed) {
    ZMGrid *grid = NewGrid();
    Wall(grid, m_Wall, 4, 2);
    // The same layer three times: the footprint stays where the grid's
    // first layer found it, so each input pushes once more.
    for (int i = 0; i < 2; ++i)
        m_Block->CreateInputParameter("Layer", GUID_LAYERTYPE);
    m_Graph.SetInput(m_Block, 2, m_Wall);
    m_Graph.SetInput(m_Block, 3, m_Wall);
    // Three layers push but two contact outputs exist, so the third push shows only in the
    // position and the reaction.
    SetContactCount(2);
    ASSERT_EQ(OutputNames(), (std::vector<std::string>{"Reaction", "contact1", "contact2"}));
    Place(3.7f, 2.5f);
    EXPECT_EQ(m_Graph.Frame({0}), Fired{"Contact"});
    // Each input adds the same 0.2, as the overlap is measured from the original 3.7: 3.7 - 3 *
    // 0.2 = 3.1, a reaction of -0.6. The contacts follow the moving centre instead: 3.5 + 0.5 =
    // 4.0, then 3.3 + 0.5 = 3.8.
    EXPECT_NEAR(Position().x, 3.1f, 1e-5f);
    EXPECT_NEAR(m_Graph.Output<YxVector>(m_Block, 0).x, -0.6f, 1e-5f);
    EXPECT_NEAR(m_Graph.Output<YxVector>(m_Block, 1).x, 4.0f, 1e-5f)
        << "after the first push, plus the radius";
    EXPECT_NEAR(m_Graph.Output<YxVector>(m_Block, 2).x, 3.8f, 1e-5f);
}

TEST_F(LayerSlider, TheSettingsEditKeepsTheReactionAndContactOutputs) {
    SetContactCount(3);
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"Reaction", "contact1", "contact2", "contact3"}));
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, kReactionVector), TRUE);
    const BOOL off = FALSE;
    // Written straight into the local, with no edit message; the outputs are rebuilt by the count
    // edit that follows, which reads both settings.
    m_Block->SetLocalParameterValue(kReactionVector, &off, sizeof(off));
    SetContactCount(0);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{});
    m_Graph.SetSetting(m_Block, kReactionVector, BOOL(TRUE));
    SetContactCount(-4);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"Reaction"}) << "a negative count is none";
}

TEST_F(LayerSlider, TheParametersEditRetypesAddedLayerInputsAndTheirSources) {
    // The added input starts as an integer fed by an integer source. The edit must retype both, so
    // that the input and what feeds it still agree, and must leave input 0 alone.
    ZMParameterIn *added = m_Block->CreateInputParameter("Layer 2", GUID_INT);
    ZMParameterLocal *source =
        static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL, "Source"));
    source->SetGUID(GUID_INT);
    added->SetDirectSource(source);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const ZMGUID layer = GUID_LAYERTYPE;
    EXPECT_EQ(added->GetGUID(), layer);
    EXPECT_EQ(source->GetGUID(), layer);
    EXPECT_EQ(m_Block->GetInputParameter(0)->GetGUID(), GUID_PERCENTAGE) << "the radius keeps its type";
}

TEST_F(LayerSlider, WithoutGridsItEndsAndWithoutATargetItRefuses) {
    // No grid is made in this test. The block reports no contact, returns 0 and is no longer
    // active on the next frame, unlike the 1 it returns while sliding.
    Place(3.5f, 2.5f);
    EXPECT_EQ(m_Graph.Frame({0}), Fired{"No Contact"});
    EXPECT_EQ(ZMBlockGraph::Result(m_Block), 0);
    EXPECT_EQ(m_Graph.Frame(), Fired{}) << "the block has ended";

    // Without a target the block fires nothing at all and returns an error code, so a graph can
    // tell this from a frame without contact.
    ZMBlockGraph untargeted(Context());
    ZMBehavior *orphan = untargeted.AddBlock("Layer Slider", nullptr);
    untargeted.Mirror(orphan);
    EXPECT_EQ(untargeted.Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(orphan), 0xA004);
}

TEST_F(LayerSlider, ABlockSavedWithoutLocalsGetsTheFourOnLoad) {
    // Removal shifts the remaining locals down, so index 0 is taken until none is left. A removed
    // parameter no longer belongs to the block and is destroyed here.
    while (m_Block->GetLocalParameterCount() > 0)
        Context().DestroyObject(m_Block->RemoveLocalParameter(0));
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    ASSERT_EQ(m_Block->GetLocalParameterCount(), 4);
    EXPECT_STREQ(m_Block->GetLocalParameter(kReactionVector)->GetName(), "Reaction Vector");
    EXPECT_STREQ(m_Block->GetLocalParameter(kContactCount)->GetName(), "Output Contact Count");
    EXPECT_STREQ(m_Block->GetLocalParameter(kAccuracy)->GetName(), "Accuracy");
    EXPECT_NE(m_Graph.Local<ZMDWORD>(m_Block, kPreviousRecord), 0u);
    // Loading must not append to locals that are already there, as the settings are found by their
    // index.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(m_Block->GetLocalParameterCount(), 4) << "a second load adds none";
}

TEST_F(LayerSlider, ACameraSlidesWithAtLeastHalfASquare) {
    ZMGrid *grid = NewGrid();
    Wall(grid, m_Wall, 4, 2);
    ZMCamera *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_CAMERA, "Camera"));
    // The field of view is tiny and this block's radius input is left unset, yet the camera is
    // pushed from 3.6 to 3.5, which is what a radius of 0.5, half a unit square, gives against the
    // wall at x = 4.
    camera->SetFov(0.1f);
    camera->SetPosition(3.6f, 0.5f, 2.5f);
    ZMBlockGraph graph(Context());
    ZMBehavior *slider = graph.AddBlock("Layer Slider", camera);
    graph.Mirror(slider);
    graph.SetInput(slider, 1, m_Wall);
    EXPECT_EQ(graph.Frame({0}), Fired{"Contact"});
    YxVector position;
    camera->GetPosition(&position);
    EXPECT_NEAR(position.x, 3.5f, 1e-5f);
}

} // namespace
