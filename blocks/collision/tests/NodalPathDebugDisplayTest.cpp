// The debug display of a nodal path on a recording render context: a
// triangle per visible node coloured by its occupation, a line per link or
// two-way pair coloured by the links' current activity, the view restored.

#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMUtilities.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sent after a setting is changed, so that the creator block acts on the new value.
constexpr ZMDWORD kSettingsEdited = 13;

// One recorded DrawPrimitive call with its indices resolved: positions and colors run in parallel,
// one entry per index, so a vertex used twice appears twice.
struct Draw {
    DWORD type;
    std::vector<YxVector> positions;
    std::vector<DWORD> colors;
};

class NodalPathDebugDisplay : public ::testing::Test {
protected:
    // The rasterizer records calls, which is what lets these tests read back what was drawn.
    // m_Graph is made from the kit's context and therefore after the kit.
    NodalPathDebugDisplay()
        : m_Kit({.modules = {{"Collision", 3, Collision::ZMGetPluginInfo,
                              Collision::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording}),
          m_Graph(&m_Kit.Context()) {
        // In front of the view: 0, 1, 2; behind it: 3.
        for (YxVector p : {YxVector(0, 0, 5), YxVector(1, 0, 5), YxVector(0, 1, 6), YxVector(0, 0, -5)}) {
            const std::string name = "Node" + std::to_string(m_Nodes.size());
            m_Nodes.push_back(m_Kit.MakeEntity(name.c_str(), p));
            m_Graph.AddNode(m_Nodes.back()->GetID());
        }
        // Gives one two-way pair, 0 and 1, and two one-way links, so both ways of drawing a link
        // come up. The numbers are node indices in the order the nodes were added.
        for (auto [from, to] : {std::pair{0, 1}, {1, 0}, {1, 2}, {2, 3}})
            m_Graph.AddLink(from, to, 3, 1);
        m_Graph.RefreshDistances();
        YxMatrix projection;
        // The depth range runs from 0.1 to 100, so nodes at z = 5 and 6 are inside it and the one
        // at z = -5 is not.
        projection.Perspective(1.0f, 1.0f, 0.1f, 100.0f);
        Render()->SetProjectionTransformationMatrix(projection);
    }
    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    // The draws of one call of the display.
    std::vector<Draw> DrawOnce() {
        // Clearing the log first leaves only what this call draws. The display is called directly
        // with the graph as its last argument, without going through a rendered frame.
        m_Kit.RasterizerLog()->Clear();
        NodalPathGraph::DebugDraw(Render(), nullptr, &m_Graph);
        std::vector<Draw> draws;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls()) {
            if (call.name != "DrawPrimitive")
                continue;
            Draw &draw = draws.emplace_back();
            draw.type = call.args[0];
            const YxPrimitiveData data = call.vertices.Data();
            // Vertices are read in index order through the stride of each stream, so the result
            // follows the order in which corners are drawn and not how they are stored.
            for (WORD index : call.vertices.indices) {
                draw.positions.push_back(
                    YxStridedRead<YxVector>(data.Positions.Ptr, data.Positions.Stride, index));
                draw.colors.push_back(YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, index));
            }
        }
        return draws;
    }
    // Joins the colours of one primitive type in drawing order. Nodes are type 4 with three
    // colours each and links type 2 with two, so a size of 6 means two nodes or three links.
    static std::vector<DWORD> Colors(const std::vector<Draw> &iDraws, DWORD iType) {
        std::vector<DWORD> colors;
        for (const Draw &draw : iDraws)
            if (draw.type == iType)
                colors.insert(colors.end(), draw.colors.begin(), draw.colors.end());
        return colors;
    }

    // Declared before m_Graph because members are built in this order and the graph needs the
    // context. They are destroyed in reverse, so the graph goes first.
    ZMBlockTestContext m_Kit;
    NodalPathGraph m_Graph;
    std::vector<ZM3dEntity *> m_Nodes;
};

// kOccupied and kOff are the same red; only the primitive type tells an occupied node from an
// inactive link.
const DWORD kFree = YxColorFromFloats(0.3f, 0.3f, 1, 0.6f), kOccupied = YxColorFromFloats(1, 0, 0, 0.6f);
const DWORD kOn = YxColorFromFloats(0, 1, 0, 0.6f), kOff = YxColorFromFloats(1, 0, 0, 0.6f);
const DWORD kFar = YxColorFromFloats(0, 0, 1, 0.6f);

TEST_F(NodalPathDebugDisplay, DrawsVisibleNodesAndEachLinkOrPairOnce) {
    m_Graph.SetOccupant(m_Nodes[1], m_Nodes[3]);
    // Only 1 -> 0 is switched off. In a pair, an end takes the colour of the link leaving it, so
    // the line is green at 0 and red at 1.
    m_Graph.SetLinkActivity(m_Nodes[1], m_Nodes[0], 0, 1);
    YxMatrix view;
    view.SetIdentity();
    // Moves the view by 1 along z. Node 0 at z = 5 is thus drawn at 6, which shows that the
    // positions are already in view space.
    view[3] = YxVector4(0, 0, 1, 1);
    Render()->SetViewTransformationMatrix(view);
    const std::vector<Draw> draws = DrawOnce();
    EXPECT_EQ(Colors(draws, 4),
              (std::vector<DWORD>{kFree, kFree, kFree, kOccupied, kOccupied, kOccupied, kFree, kFree, kFree}))
        << "nodes 0, 1 and 2; 3 is behind the view";
    // A one-way link has its activity colour at the start and kFar at the goal. 2->3 is drawn
    // although node 3 itself is not.
    EXPECT_EQ(Colors(draws, 2), (std::vector<DWORD>{kOn, kOff, kOn, kFar, kOn, kFar}))
        << "the pair 0-1 with the red end at 1, then 1->2 and 2->3";
    // Three triangles and three lines; the checks below rely on node 0's triangle being the first
    // draw.
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_FLOAT_EQ(draws[0].positions[0].z, 6) << "in view space";
    EXPECT_FLOAT_EQ(draws[0].positions[0].x, 0);
    EXPECT_GT(draws[0].positions[0].y, 0) << "the apex above the node";
    // Node 0 sits at x = 0, so the two base corners mirror each other.
    EXPECT_FLOAT_EQ(draws[0].positions[1].x, -draws[0].positions[2].x);
    EXPECT_EQ(Render()->GetViewTransformationMatrix()[3].z, 1) << "the view restored";
    EXPECT_EQ(m_Graph.GetNodeCount(), 4);
}

TEST_F(NodalPathDebugDisplay, ADeletedNodeGoesWhileDrawing) {
    // The graph still lists the node until the display meets it. Node 0 is drawn, then its link to
    // node 1 turns out to be lost, the node is removed with its links and drawing stops for this
    // frame.
    ZMDestroyObject(m_Nodes[1]);
    const std::vector<Draw> draws = DrawOnce();
    EXPECT_EQ(m_Graph.GetNodeCount(), 3);
    EXPECT_EQ(m_Graph.GetLinkCount(), 1) << "2->3 is left";
    EXPECT_EQ(Colors(draws, 4).size(), 3u) << "node 0's link to the lost node ends this frame's drawing";
    EXPECT_TRUE(Colors(draws, 2).empty());
    // Nodes 0 and 2 are in view, giving six colours; node 3 is still behind it.
    EXPECT_EQ(Colors(DrawOnce(), 4).size(), 6u) << "the next frame draws what is left";
}

TEST_F(NodalPathDebugDisplay, CreateNodalPathShowsItsGraphWhenAsked) {
    ZMGroup *group = m_Kit.MakeGroup("Network");
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *creator = graph.AddBlock("Create Nodal Path");
    graph.AttachTo(group);
    m_Kit.RasterizerLog()->Clear();
    Render()->Render();
    // Baseline for a render with the display off. The later counts are compared with it, so other
    // drawing in the scene does not matter.
    const int before = m_Kit.RasterizerLog()->Count("DrawPrimitive");
    graph.SetSetting(creator, 3, TRUE);
    graph.SendCallback(creator, kSettingsEdited);
    auto *value = dynamic_cast<ZMParameter *>(group->GetAttributeParameter(
        m_Kit.Context().GetAttributeManager()->GetAttributeTypeByName("Nodal Path")));
    ZMDWORD address = 0;
    value->GetValue(&address);
    // The attribute holds the graph's address as a number. FromAddress turns it back into a graph
    // for this context, and null would mean it is not known there.
    NodalPathGraph *shown = NodalPathGraph::FromAddress(&m_Kit.Context(), address);
    ASSERT_NE(shown, nullptr);
    // The new network is empty and would draw nothing. One node without links adds exactly one
    // draw.
    shown->AddNode(m_Nodes[0]->GetID());
    shown->RefreshDistances();
    m_Kit.RasterizerLog()->Clear();
    Render()->Render();
    EXPECT_EQ(m_Kit.RasterizerLog()->Count("DrawPrimitive"), before + 1) << "one node's triangle";
    // Switching the setting off must also stop the drawing, so the count returns to the baseline
    // although the graph still has its node.
    graph.SetSetting(creator, 3, FALSE);
    graph.SendCallback(creator, kSettingsEdited);
    m_Kit.RasterizerLog()->Clear();
    Render()->Render();
    EXPECT_EQ(m_Kit.RasterizerLog()->Count("DrawPrimitive"), before);
}

} // namespace
