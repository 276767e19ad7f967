// "Sky Around" drawn through OpenGL (llvmpipe): the camera looking along +z
// sees the front face's texture wherever no object covers the sky.

#include "blocks/worldenv/WorldEnvLibrary.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The context size, the read-back check and the centre index all use this one value, so the frame
// stays square to suit the camera's 1:1 aspect ratio.
constexpr int kSide = 64;

// Compares the three low bytes one by one and ignores the top byte. A channel may differ by up to
// 3: 0x40 against 0x43 passes, 0x40 against 0x44 fails.
bool Near(DWORD iPixel, DWORD iColor) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((iPixel >> shift) & 0xFF) - int((iColor >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

class SkyPixels : public ::testing::Test {
protected:
    // The 2 by 2 texture holds four 32-bit texels, exactly the range the fill writes. The surface
    // must be locked before the write and released after it.
    ZMTexture *OneColour(const char *iName, DWORD iColor) {
        auto *texture = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, iName));
        EXPECT_TRUE(texture->Create(2, 2, 32, 0));
        auto *texels = reinterpret_cast<DWORD *>(texture->GetBitmapData().LockSurfacePtr(-1));
        std::fill(texels, texels + 4, iColor);
        texture->GetBitmapData().ReleaseSurfacePtr();
        return texture;
    }

    ZMBlockTestContext m_Kit{
        {.modules = {{"WorldEnv", 1, WorldEnv::ZMGetPluginInfo, WorldEnv::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::OpenGL,
         .width = kSide,
         .height = kSide}};
};

TEST_F(SkyPixels, TheFrontTextureFillsTheFrameWhereNoObjectIsDrawn) {
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    m_Kit.Level()->AddRenderContext(render, TRUE);
    // Black is near neither the box nor a face colour, so an uncovered pixel counts as neither and
    // breaks the sum at the end.
    render->GetBackgroundMaterial()->SetDiffuse(YxColor(0, 0, 0, 1));
    m_Kit.MakeCamera("Eye", YxVector(0, 0, 0), true)->SetAspectRatio(1, 1);
    const YxBbox small(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
    constexpr DWORD kOrange = 0xFFFF8000;
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", small, kOrange);
    // Prelit mode takes the box's own colours without lights, so the pixels can be compared with
    // kOrange.
    box->SetLitMode(YX_PRELITMESH);
    m_Kit.MakeEntity("Box", YxVector(0, 0, 5), nullptr, box);

    constexpr DWORD kFront = 0xFF2040E0;
    // The order is that of the block's inputs: back, right, front, left, up, down. All six differ,
    // so a wrong face cannot pass for the front one.
    const DWORD colours[6] = {0xFFFF0000, 0xFF00FF00, kFront, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    ZMBlockGraph graph(m_Kit.Context());
    ZMBehavior *sky = graph.AddBlock("Sky Around");
    graph.Mirror(sky);
    for (int i = 0; i < 6; ++i)
        graph.SetObject(sky, i, OneColour("Face", colours[i]));
    graph.AttachTo(m_Kit.MakeObject("Owner"));
    ZMFrameLoop loop(m_Kit.Context(), m_Kit.Clock(), render);
    loop.Watch(graph);
    // Input 0 is "On"; it is triggered before the single frame that gets read back.
    graph.Activate(0);
    loop.Frame();

    const std::vector<DWORD> pixels = m_Kit.OpenGL()->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kSide * kSide));
    EXPECT_TRUE(Near(pixels[kSide / 2 * kSide + kSide / 2], kOrange))
        << std::hex << pixels[kSide / 2 * kSide + kSide / 2];
    // Every pixel shows the box or the front face: no edge, no other face, no background.
    int front = 0;
    int covered = 0;
    for (DWORD pixel : pixels) {
        front += Near(pixel, kFront);
        covered += Near(pixel, kOrange);
    }
    // No pixel can be near both colours, so a sum of 64 * 64 = 4096 means each one matched exactly
    // one of them.
    EXPECT_EQ(front + covered, kSide * kSide);
    EXPECT_GT(front, kSide * kSide / 2);
}

} // namespace
