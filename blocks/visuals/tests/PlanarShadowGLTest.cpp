// "Planar Shadow" on OpenGL (llvmpipe, 8 stencil bits): the dark pixels of
// a cube's shadow against the plate's own pixels, taken from a frame drawn
// without the block. With stencil the shadow stays on the plate; without
// "Discard Off Plane Shadow" it spills past the plate's edge.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/tests/PlanarTestScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Renders a small scene through OpenGL and counts the pixels that the shadow block darkens. Shadow
// reads a plain frame, starts the block, reads a later frame and sorts each newly dark pixel by
// what the plain frame showed there. The two tests differ in the discard setting alone, and the
// light is placed so that an unconfined shadow reaches past the plate.
enum { kGroups, kLight, kColor, kNormal };
enum { kDiscard };
constexpr int kSide = 64;
// A mid grey that isn't dark by the test below and differs from the white plate, so an exact match
// marks a pixel with no object on it.
constexpr DWORD kBackground = 0xFF808080;

// Judges by the brightest colour channel and ignores alpha: the background's 128 is far above the
// limit of 24.
bool Dark(DWORD iPixel) {
    return std::max({(iPixel >> 16) & 0xFF, (iPixel >> 8) & 0xFF, iPixel & 0xFF}) < 24;
}

class PlanarShadowPixels : public ::testing::Test {
protected:
    PlanarShadowPixels() {
        // Leaves m_Plate null when there is no context, which is why each test asserts both before
        // it goes on.
        if (!m_Kit.RenderContext())
            return;
        m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(kBackground));
        m_Plate = ZMMakePlate(m_Kit, "Plate", 1.5f, YxVector(0, 0, 0));
        const YxBbox cube(YxVector(-0.4f, -0.4f, -0.4f), YxVector(0.4f, 0.4f, 0.4f));
        ZM3dEntity *caster =
            m_Kit.MakeEntity("Cube", YxVector(0, 1.2f, 0), nullptr, m_Kit.MakeBoxMesh("Cube", cube));
        ZMSetGroupMesh(m_Kit, caster, "Planar Shadow Object", 1);
        // The ray over the cube's edge at x = -0.4, y = 1.6 meets y = 0 at x = 1.5 - 1.9 * 4 /
        // 2.4, about -1.67, beyond the plate's edge at -1.5.
        m_Light = m_Kit.MakeLight("Light", YxVector(1.5f, 4, 0));
        ZMCamera *eye = m_Kit.MakeCamera("Eye", YxVector(0, 6, -4), true);
        const YxVector centre(0, 0, 0);
        eye->LookAt(&centre);
    }
    std::vector<DWORD> Frame() {
        m_Loop.Frame();
        return m_Kit.OpenGL()->ReadBack();
    }
    void StartBlock(BOOL iDiscard) {
        ZMBehavior *block = m_Graph.AddBlock("Planar Shadow");
        m_Graph.Mirror(block);
        m_Graph.SetObject(block, kLight, m_Light);
        m_Graph.SetInput(block, kColor, YxColor(0, 0, 0, 1));
        m_Graph.SetSetting(block, kDiscard, iDiscard);
        m_Graph.AttachTo(m_Plate);
        m_Loop.Watch(m_Graph);
        m_Graph.Activate(0);
    }
    // Dark pixels on and off the plate's own pixels.
    std::pair<int, int> Shadow(BOOL iDiscard) {
        // Must be read before StartBlock, or the reference frame could hold the shadow itself.
        const std::vector<DWORD> plain = Frame();
        StartBlock(iDiscard);
        Frame();
        const std::vector<DWORD> shaded = Frame();
        EXPECT_EQ(shaded.size(), size_t(kSide * kSide));
        int on = 0;
        int off = 0;
        // A failed size check above doesn't end the function, so the loop stays within both
        // frames.
        for (size_t i = 0; i < shaded.size() && i < plain.size(); ++i) {
            // Pixels already dark in the plain frame don't count. Of the rest, those with the
            // background colour go to off and all others to on, the cube's included.
            if (!Dark(shaded[i]) || Dark(plain[i]))
                continue;
            ((plain[i] & 0xFFFFFF) == (kBackground & 0xFFFFFF) ? off : on)++;
        }
        return {on, off};
    }

    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::OpenGL,
         .width = kSide,
         .height = kSide}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Plate = nullptr;
    ZMLight *m_Light = nullptr;
};

TEST_F(PlanarShadowPixels, WithStencilTheShadowStaysOnThePlate) {
    ASSERT_NE(m_Kit.RenderContext(), nullptr);
    ASSERT_NE(m_Plate, nullptr);
    const auto [on, off] = Shadow(TRUE);
    // Without this lower bound a shadow that was never drawn would pass the check on off.
    EXPECT_GT(on, 20);
    EXPECT_EQ(off, 0);
}

TEST_F(PlanarShadowPixels, WithoutDiscardingTheShadowSpillsPastTheEdge) {
    ASSERT_NE(m_Kit.RenderContext(), nullptr);
    ASSERT_NE(m_Plate, nullptr);
    const auto [on, off] = Shadow(FALSE);
    EXPECT_GT(on, 20);
    EXPECT_GT(off, 5);
}

} // namespace
