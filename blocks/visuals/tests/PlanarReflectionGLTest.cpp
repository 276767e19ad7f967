// "Planar Reflection" on OpenGL (llvmpipe, 8 stencil bits): a red cube above
// a half-transparent blue mirror. The pixels the reflection changes, against
// a frame drawn without the block, all lie on the mirror's own pixels; a
// viewer below the mirror sees no change.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/tests/PlanarTestScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

namespace {

// Renders a small scene with and without the reflection block and sorts the differing pixels by
// whether the plain frame shows the mirror there. The fixture builds the mirror, the cube and the
// camera; a test aims the camera with Look() and then calls Reflection(), which adds the block and
// returns both counts. Call Reflection() once per test, because its reference frame must come
// before the block exists.
constexpr int kSide = 64;
// Its blue, 0x80, is below the 0x90 limit that Reflection() uses to recognise the mirror, so
// background pixels count as off it.
constexpr DWORD kBackground = 0xFF808080;

ZMMaterial *Material(ZMBlockTestContext &ioKit, const char *iName, const YxColor &iColor) {
    auto *material = static_cast<ZMMaterial *>(ioKit.Context().CreateObject(ZMCID_MATERIAL, iName));
    material->SetDiffuse(iColor);
    // The emissive colour makes a surface show its colour without depending on the lighting, which
    // the colour limits in Reflection() rely on.
    material->SetEmissive(iColor);
    if (iColor.a < 1) {
        material->EnableAlphaBlend(TRUE);
        material->SetSourceBlend(YXBLEND_SRCALPHA);
        material->SetDestBlend(YXBLEND_INVSRCALPHA);
    }
    return material;
}

class PlanarReflectionPixels : public ::testing::Test {
protected:
    PlanarReflectionPixels() {
        // Without a context the mirror and camera stay null, so each test asserts the context
        // before it calls Look().
        if (!m_Kit.RenderContext())
            return;
        m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(kBackground));
        // The top face is at y = 0, level with the entity's origin. The cube spans y 0.5 to 1.1,
        // clear above it.
        const YxBbox plate(YxVector(-1.5f, -0.05f, -1.5f), YxVector(1.5f, 0, 1.5f));
        m_Mirror = m_Kit.MakeEntity(
            "Mirror", YxVector(0, 0, 0), nullptr,
            m_Kit.MakeBoxMesh("Mirror", plate, 0x800000FF, Material(m_Kit, "Glass", YxColor(0, 0, 1, 0.5f))));
        const YxBbox cube(YxVector(-0.3f, -0.3f, -0.3f), YxVector(0.3f, 0.3f, 0.3f));
        ZM3dEntity *red = m_Kit.MakeEntity(
            "Red", YxVector(1.3f, 0.8f, 0), nullptr,
            m_Kit.MakeBoxMesh("Red", cube, 0xFFFF0000, Material(m_Kit, "Red", YxColor(1, 0, 0, 1))));
        // The block's parameters are left at their defaults, and group 1 is the declared default
        // of "Reflection Group(s)".
        ZMSetGroupMesh(m_Kit, red, "Reflected Object", 1);
        m_Eye = m_Kit.MakeCamera("Eye", YxVector(0, 3, -5), true);
    }
    void Look(const YxVector &iFrom) {
        // The position is set first, because the aim depends on where the camera stands.
        m_Eye->SetPosition(&iFrom);
        const YxVector centre(0, 0, 0);
        m_Eye->LookAt(&centre);
    }
    std::vector<DWORD> Frame() {
        m_Loop.Frame();
        return m_Kit.OpenGL()->ReadBack();
    }
    // The pixels the reflection changed on and off the mirror's own pixels.
    std::pair<int, int> Reflection() {
        const std::vector<DWORD> plain = Frame();
        ZMBehavior *block = m_Graph.AddBlock("Planar Reflection");
        m_Graph.Mirror(block);
        m_Graph.AttachTo(m_Mirror);
        m_Loop.Watch(m_Graph);
        m_Graph.Activate(0);
        // This frame handles "On"; the comparison uses the following one, with the block already
        // running.
        Frame();
        const std::vector<DWORD> mirrored = Frame();
        EXPECT_EQ(mirrored.size(), plain.size());
        int on = 0;
        int off = 0;
        for (size_t i = 0; i < mirrored.size() && i < plain.size(); ++i) {
            if (mirrored[i] == plain[i])
                continue;
            // Judged on the plain frame, since the reflection changes the colour. Half-opaque blue
            // over the grey gives blue near 0xBF and red near 0x40, inside both limits.
            const bool glass = (plain[i] & 0xFF) > 0x90 && ((plain[i] >> 16) & 0xFF) < 0x70;
            (glass ? on : off)++;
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
    ZM3dEntity *m_Mirror = nullptr;
    ZMCamera *m_Eye = nullptr;
};

TEST_F(PlanarReflectionPixels, TheMirroredCubeShowsInsideTheMirrorOnly) {
    ASSERT_NE(m_Kit.RenderContext(), nullptr);
    Look(YxVector(0, 3, -5));
    const auto [on, off] = Reflection();
    EXPECT_GT(on, 10);
    EXPECT_EQ(off, 0);
}

// From y = -3 the camera faces the mirror's back, so the frame with the block must equal the plain
// one pixel for pixel.
TEST_F(PlanarReflectionPixels, AViewerBelowTheMirrorSeesNoReflection) {
    ASSERT_NE(m_Kit.RenderContext(), nullptr);
    Look(YxVector(0, -3, -5));
    const auto [on, off] = Reflection();
    EXPECT_EQ(on, 0);
    EXPECT_EQ(off, 0);
}

} // namespace
