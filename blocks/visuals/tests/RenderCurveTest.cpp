// "Render Curve" on a curve drawn on the recording render context: the
// geometry of each mode over a line mesh of known points, the tube's
// colour packing and index order, the screen width of the 2D ribbon, and
// what stops the drawing.

#include "blocks/visuals/VisualEffects.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCurve.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Draws a curve in each mode on the recording context and checks the vertices, colours and indices
// that reach the rasterizer. The fixture puts a camera, a curve and a block that targets it into
// the level scene. A test first calls UsePoints to get a line mesh with known vertices, then sets
// inputs, then calls Run, which switches the block on, plays one frame and returns the matching
// draws. Those draws point into the call log, so they must be used before the log is cleared
// again.
enum { kMaterial, kSize, kTextureScale, kTextureOffset, kUp, kTubeLighting, kTubeTesselation };
// The values go to the block as its setting 0, so their order matters.
enum Mode { kPlane, kCross, kTube, k2D, kLine };

template <class T> T At(const YxStridedData &iData, int iIndex) {
    // The stride is in bytes and nothing checks the range: the index must be below the vertex
    // count, and T must match what the stream holds.
    return *reinterpret_cast<const T *>(static_cast<const BYTE *>(iData.Ptr) + iIndex * iData.Stride);
}

class RenderCurve : public ::testing::Test {
protected:
    RenderCurve() {
        // At z = -10, so a curve point at z = 2 is 12 units away along the z axis.
        m_Kit.MakeCamera("Eye", YxVector(0, 0, -10), true);
        m_Curve = m_Kit.MakeCurve("Path", {YxVector(-1, 0, 0), YxVector(1, 0, 0)});
        m_Kit.RenderContext()->AddObject(m_Curve);
        ZMBeObject *holder = m_Kit.MakeObject("Holder");
        // The block works on the curve given here, although its graph is attached to a separate
        // holder object.
        m_Block = m_Graph.AddBlock("Render Curve", m_Curve);
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(holder);
        m_Kit.LevelScene()->AddObjectToScene(holder, TRUE);
        m_Kit.LevelScene()->Activate(m_Graph.Graph(), FALSE);
        m_Loop.Watch(m_Graph);
    }
    // The curve passes through these points, one step between each two.
    void UsePoints(std::initializer_list<YxVector> iPoints) {
        m_Curve->RemoveAllControlPoints();
        for (const YxVector &p : iPoints) {
            auto *point =
                static_cast<ZMCurvePoint *>(m_Kit.Context().CreateObject(ZMCID_CURVEPOINT, "Point"));
            point->SetPosition(&p);
            m_Curve->AddControlPoint(point);
        }
        // One step less than there are points gives one mesh vertex for each point: 4 points, 3
        // steps, 4 vertices.
        m_Curve->SetStepCount(int(iPoints.size()) - 1);
        m_Curve->Update();
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(m_Curve->GetCurrentMesh(), nullptr);
        ASSERT_EQ(m_Curve->GetCurrentMesh()->GetVertexCount(), int(iPoints.size()));
    }
    std::vector<const ZMRasterizerCall *> Draws() {
        std::vector<const ZMRasterizerCall *> draws;
        // Matches each call whose name begins with DrawPrimitive, then skips empty draws and those
        // without texture coordinates.
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name.rfind("DrawPrimitive", 0) == 0 && call.vertices.count > 0 &&
                (call.vertices.flags & YXVD_TEXCOORDS1))
                draws.push_back(&call);
        return draws;
    }
    std::vector<const ZMRasterizerCall *> Run(Mode iMode) {
        m_Graph.SetSetting(m_Block, 0, int(iMode));
        m_Graph.Activate(0);
        // Cleared right before the frame, so the result covers this run alone; pointers from an
        // earlier Run are no longer usable.
        m_Kit.RasterizerLog()->Clear();
        m_Loop.Frame();
        return Draws();
    }

    // Stays ahead of the graph and the loop, which are initialised from it.
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMCurve *m_Curve = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(RenderCurve, PlaneOnTwoPointsIsAFourVertexStripWithUAlongTheCurve) {
    UsePoints({YxVector(-1, 0, 0), YxVector(1, 0, 0)});
    m_Graph.SetInput(m_Block, kTextureScale, Yx2DVector(2, 3));
    m_Graph.SetInput(m_Block, kTextureOffset, 0.5f);
    // The first component is a half width: 0.25 to either side makes the ribbon 0.5 wide.
    m_Graph.SetInput(m_Block, kSize, Yx2DVector(0.25f, 1.0f));
    const std::vector<const ZMRasterizerCall *> draws = Run(kPlane);
    EXPECT_EQ(m_Loop.Records().back().fired, std::vector<std::string>{"Exit On"});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args[0], DWORD(YXPRIMITIVE_TRIANGLESTRIP));
    const YxPrimitiveData data = draws[0]->vertices.Data();
    ASSERT_EQ(data.VertexCount, 4);
    // There are two vertices for each point. Along the curve u is 0.5 + 2 * t, so 0.5 at the start
    // and 2.5 at the end; across it v goes from 0 to 3.
    const float expected[4][2] = {{0.5f, 0}, {0.5f, 3}, {2.5f, 0}, {2.5f, 3}};
    for (int i = 0; i < 4; ++i) {
        const Yx2DVector uv = At<Yx2DVector>(data.TexCoords[0], i);
        EXPECT_FLOAT_EQ(uv.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(uv.y, expected[i][1]) << i;
        EXPECT_EQ(At<DWORD>(data.Colors, i), 0xFFFFFFFFu) << "white without a material";
    }
    // Along +x with "Up" +y the side is along z, "Size".x either way.
    EXPECT_NEAR(Magnitude(At<YxVector>(data.Positions, 1) - At<YxVector>(data.Positions, 0)), 0.5f, 1e-5f);
    EXPECT_NEAR(At<YxVector>(data.Positions, 0).y, 0, 1e-6f);
}

TEST_F(RenderCurve, CrossDrawsTwoStripsSharingColoursAndCoordinates) {
    UsePoints({YxVector(-1, 0, 0), YxVector(0, 0, 0), YxVector(1, 0, 0)});
    auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Ink"));
    material->SetDiffuse(YxColor(1, 0, 0, 0.5f));
    m_Graph.SetObject(m_Block, kMaterial, material);
    // "Size" is left at its default, which the checks below expect to reach 1 to either side.
    const std::vector<const ZMRasterizerCall *> draws = Run(kCross);
    ASSERT_EQ(draws.size(), 2u);
    const YxPrimitiveData first = draws[0]->vertices.Data(), second = draws[1]->vertices.Data();
    // Three points with two sides each give 6 vertices in each strip.
    ASSERT_EQ(first.VertexCount, 6);
    ASSERT_EQ(second.VertexCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(At<DWORD>(first.Colors, i), YxColor(1, 0, 0, 0.5f).GetRGBA()) << i;
        EXPECT_EQ(At<DWORD>(second.Colors, i), At<DWORD>(first.Colors, i)) << i;
        EXPECT_EQ(At<Yx2DVector>(second.TexCoords[0], i).x, At<Yx2DVector>(first.TexCoords[0], i).x) << i;
        // One ribbon stands along "Up", the other lies across it.
        EXPECT_NEAR(std::fabs(At<YxVector>(first.Positions, i).y), 1, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(At<YxVector>(second.Positions, i).z), 1, 1e-5f) << i;
    }
}

TEST_F(RenderCurve, TubesOfOneOrTwoSidesHaveThreeAndSnakeOverTheRings) {
    UsePoints({YxVector(-1, 0, 0), YxVector(1, 0, 0)});
    // Both values are raised to three sides, so two rings of three make the 6 vertices below.
    for (int tesselation : {1, 2}) {
        m_Graph.SetInput(m_Block, kTubeTesselation, tesselation);
        const std::vector<const ZMRasterizerCall *> draws = Run(kTube);
        ASSERT_EQ(draws.size(), 1u) << tesselation;
        EXPECT_EQ(draws[0]->vertices.count, 6) << tesselation;
        // Even numbers lie on the first ring and odd ones on the second. 0 2 1 3 covers one side,
        // 3 5 2 4 comes back along the next, and 4 0 5 1 closes the tube; the repeated 3 and 4
        // join the sides into one strip.
        EXPECT_EQ(draws[0]->vertices.indices, (std::vector<WORD>{0, 2, 1, 3, 3, 5, 2, 4, 4, 0, 5, 1}))
            << tesselation;
    }
}

TEST_F(RenderCurve, TheTubePacksItsColourAsTheDriverStoresIt) {
    UsePoints({YxVector(-1, 0, 0), YxVector(1, 0, 0)});
    auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Ink"));
    material->SetDiffuse(YxColor(1, 0, 0, 1));
    m_Graph.SetObject(m_Block, kMaterial, material);
    // A reference into the driver's own caps, so the loop changes what the block reads on its next
    // run.
    DWORD &caps = m_Kit.RenderContext()->GetRasterizerContext()->GetDriver()->m_3DCaps.RasterizerCaps;
    for (const bool redLow : {false, true}) {
        // Sets or clears this one bit and keeps the others, whatever the driver started with.
        caps = redLow ? caps | 0x4000 : caps & ~0x4000u;
        const std::vector<const ZMRasterizerCall *> draws = Run(kTube);
        ASSERT_EQ(draws.size(), 1u);
        // Opaque red is 0xFF0000FF with red in the lowest byte and 0xFFFF0000 with blue there.
        EXPECT_EQ(At<DWORD>(draws[0]->vertices.Data().Colors, 0), redLow ? 0xFF0000FFu : 0xFFFF0000u);
    }
}

TEST_F(RenderCurve, CoincidentPointsAndATangentAlongUpGiveNoNaN) {
    // The first two points give a segment of length zero, and the rest run along +y, where a cross
    // product with "Up" vanishes; normalising either without care would yield NaN.
    UsePoints({YxVector(0, 0, 0), YxVector(0, 0, 0), YxVector(0, 1, 0), YxVector(0, 2, 0)});
    for (Mode mode : {kPlane, kCross, kTube, k2D}) {
        const std::vector<const ZMRasterizerCall *> draws = Run(mode);
        // With no draws the loop below would check nothing and still pass.
        EXPECT_FALSE(draws.empty()) << mode;
        for (const ZMRasterizerCall *draw : draws) {
            const YxPrimitiveData data = draw->vertices.Data();
            for (int i = 0; i < data.VertexCount; ++i) {
                const YxVector p = At<YxVector>(data.Positions, i);
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << "mode " << mode << " vertex " << i;
            }
        }
    }
}

// The distance between the two sides of the 2D ribbon at its first point, in pixels.
float ScreenWidth(ZM2_3D::ZMRenderContext *iRender, const ZMRasterizerCall &iDraw) {
    const YxPrimitiveData data = iDraw.vertices.Data();
    const YxMatrix projection = iRender->GetProjectionTransformationMatrix();
    YxRect view;
    iRender->GetViewRect(view);
    auto pixel = [&](int i) {
        const YxVector p = At<YxVector>(data.Positions, i);
        YxVector4 clip;
        // The positions are multiplied by the projection alone, which takes them to be in view
        // space already.
        Yx3DMultiplyMatrixVector4(&clip, projection, &p);
        // Dividing by w gives -1 to 1 across the view, and half the view size turns that into
        // pixels: 0.5 in a view 640 wide is 160. The offset from the centre cancels out in the
        // difference.
        return Yx2DVector(clip.x / clip.w * view.GetWidth() / 2, clip.y / clip.w * view.GetHeight() / 2);
    };
    // Vertices 0 and 1 are the two sides at the first point.
    const Yx2DVector a = pixel(0), b = pixel(1);
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(RenderCurve, TheTwoDimensionalRibbonKeepsItsScreenWidthAtAnyDistance) {
    std::vector<float> widths;
    // Seen from z = -10 these are 12 and 22 units away, so a ribbon of fixed world width would
    // shrink to about half.
    for (float depth : {2.0f, 12.0f}) {
        UsePoints({YxVector(-1, 0, depth), YxVector(1, 0, depth)});
        const std::vector<const ZMRasterizerCall *> draws = Run(k2D);
        ASSERT_EQ(draws.size(), 1u);
        widths.push_back(ScreenWidth(m_Kit.RenderContext(), *draws[0]));
    }
    // Rules out two ribbons of no width, which would agree with each other as well.
    EXPECT_GT(widths[0], 0.1f);
    EXPECT_NEAR(widths[0], widths[1], 1e-3f * widths[0]);
}

TEST_F(RenderCurve, OffAndADeletedBlockDrawNothing) {
    UsePoints({YxVector(-1, 0, 0), YxVector(1, 0, 0)});
    ASSERT_EQ(Run(kPlane).size(), 1u);
    m_Graph.Activate(1);
    // Cleared before the frame that handles Off, so already that frame must draw nothing.
    m_Kit.RasterizerLog()->Clear();
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_TRUE(Draws().empty());

    ZMBehavior *gone = m_Graph.AddBlock("Render Curve", m_Curve);
    // Has to be made while the block still exists, since it is built from the block.
    void *argument = Visuals::IdArgument(gone);
    m_Kit.Context().DestroyObject(gone);
    m_Kit.RasterizerLog()->Clear();
    // The ID in the argument no longer belongs to a living block, and the callback must return
    // without drawing.
    Visuals::ZMRenderCurveCallback(m_Kit.RenderContext(), m_Curve, argument);
    EXPECT_TRUE(Draws().empty());
}

} // namespace
