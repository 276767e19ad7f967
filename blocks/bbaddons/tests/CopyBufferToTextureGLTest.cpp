// "Copy Buffer to Texture" on OpenGL (llvmpipe): a cleared frame copied
// into a texture, and rectangles of different sizes that copy nothing.

#include "BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The two colours differ in each of their three lower bytes, so a single pixel tells whether the
// copy reached it.
constexpr DWORD kClear = 0xFF3366CC;
constexpr DWORD kUntouched = 0xFF010203;

// Runs the block once per Copy call, on a fresh texture and graph. The render context can be null,
// and Copy uses it without a test, so each test checks it and skips first.
class CopyBufferToTexture : public ::testing::Test {
protected:
    // The texture's pixels after one activation of the block with those rectangles.
    std::vector<DWORD> Copy(const YxRect &iSource, const YxRect &iDestination,
                            std::vector<std::string> &oFired) {
        ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
        auto *texture = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Copy"));
        texture->Create(64, 64, 32, 0);
        // Fills the texture with the marker colour before the copy. Index i is column i % 64 of
        // row i / 64, so 130 is x 2, y 2.
        for (int i = 0; i < 64 * 64; ++i)
            texture->GetBitmapData().SetPixel(i % 64, i / 64, kUntouched);
        // The marker was written to the system memory copy, so it is uploaded before the block
        // works on the texture.
        EXPECT_TRUE(texture->SystemToVideoMemory(render));
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Copy Buffer to Texture", texture);
        // The pins must exist before the inputs are set, since those go by position: 0 is Source
        // and 1 is Destination.
        AddPins(block, {{"In"}, {"Out"}, {{"Source", GUID_RECT}, {"Destination", GUID_RECT}}, {}});
        graph.Mirror(block);
        graph.SetInput(block, 0, iSource);
        graph.SetInput(block, 1, iDestination);
        graph.SetSetting(block, 0, TRUE);
        // A rendered frame, then the block copies what it left in the back buffer.
        ZMFrameLoop(m_Kit.Context(), m_Kit.Clock(), render).Run(1);
        oFired = graph.Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), 0);
        std::vector<DWORD> pixels;
        // Reads back in the same order as the fill, which lets a test turn an index into x and y
        // again.
        for (int i = 0; i < 64 * 64; ++i)
            pixels.push_back(texture->GetBitmapData().GetPixel(i % 64, i / 64));
        return pixels;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::OpenGL}};
};

TEST_F(CopyBufferToTexture, AClearedFrameGivesTheClearColour) {
    if (!m_Kit.RenderContext())
        GTEST_SKIP() << "no OpenGL context here";
    // The tests put no object in the scene, so the rendered frame holds just this background
    // colour.
    m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(kClear));
    std::vector<std::string> fired;
    const std::vector<DWORD> pixels = Copy(YxRect(0, 0, 64, 64), YxRect(0, 0, 64, 64), fired);
    EXPECT_EQ(fired, std::vector<std::string>{"Out"});
    EXPECT_EQ(pixels, std::vector<DWORD>(64 * 64, kClear));
}

TEST_F(CopyBufferToTexture, RectanglesOfDifferentSizesCopyNothingAndStillFireOut) {
    if (!m_Kit.RenderContext())
        GTEST_SKIP() << "no OpenGL context here";
    m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(kClear));
    std::vector<std::string> fired;
    // A 64 x 64 source against a 32 x 32 destination is neither scaled nor cropped. Copy also
    // checks that the block still returns 0.
    const std::vector<DWORD> pixels = Copy(YxRect(0, 0, 64, 64), YxRect(0, 0, 32, 32), fired);
    EXPECT_EQ(fired, std::vector<std::string>{"Out"});
    EXPECT_EQ(pixels, std::vector<DWORD>(64 * 64, kUntouched));
}

TEST_F(CopyBufferToTexture, RectanglesPastTheSurfacesAreCutToThem) {
    if (!m_Kit.RenderContext())
        GTEST_SKIP() << "no OpenGL context here";
    m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(kClear));
    std::vector<std::string> fired;
    // Both rectangles are 64 x 64 but start 16 columns left of the texture and end 40 rows below
    // it. Cut to the surface they leave x from 0 to 47 and y from 40 to 63, which is 48 x 24
    // pixels.
    const std::vector<DWORD> pixels = Copy(YxRect(-16, 40, 48, 104), YxRect(-16, 40, 48, 104), fired);
    EXPECT_EQ(fired, std::vector<std::string>{"Out"});
    for (int i = 0; i < 64 * 64; ++i) {
        const int x = i % 64, y = i / 64;
        ASSERT_EQ(pixels[i], x < 48 && y >= 40 ? kClear : kUntouched) << x << "," << y;
    }
    // A NaN edge compares false with everything, so plain range checks can miss it. Such a
    // rectangle must copy nothing.
    const float nan = std::nanf("");
    EXPECT_EQ(Copy(YxRect(nan, 0, 64, 64), YxRect(nan, 0, 64, 64), fired),
              std::vector<DWORD>(64 * 64, kUntouched));
}

} // namespace
