/*
 * Draws with a real OpenGL rasterizer context and compares exact pixels. The fixture makes a
 * headless context current before each test. One test fills a bitmap, uploads it by binding it,
 * draws one window-sized quad, then reads back the frame and after it the texture. The other
 * destroys the render context while the texture lives on and checks that the texture lets go of
 * it.
 */
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Window and texture share this size, so one texel lands on one pixel, and unequal sides make
// swapped axes show.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// Red and green alone identify the texel, as 63 * 4 and 31 * 8 both fit a byte. Texel(1, 2) is
// 0xFF041021.
DWORD Texel(int iX, int iY) {
    return 0xFF000000u | DWORD(iX * 4) << 16 | DWORD(iY * 8) << 8 | DWORD((iX * 7 + iY * 13) & 0xFF);
}

// An OpenGL render engine drawing with llvmpipe into a headless window.
class TextureGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
        ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    // Two triangles share the diagonal from the top left to the bottom right corner. The streams
    // point into the local vector, so it has to live until the draw call returns.
    void DrawScreenQuad() {
        const float w = float(kWidth), h = float(kHeight);
        const DWORD white = 0xFFFFFFFF;
        std::vector<ScreenVertex> v = {{0, 0, 0.5f, 1, white, 0, 0}, {w, 0, 0.5f, 1, white, 1, 0},
                                       {w, h, 0.5f, 1, white, 1, 1}, {0, 0, 0.5f, 1, white, 0, 0},
                                       {w, h, 0.5f, 1, white, 1, 1}, {0, h, 0.5f, 1, white, 0, 1}};
        YxPrimitiveData data;
        data.VertexCount = 6;
        data.Flags = YXVD_COLORS | YXVD_TEXCOORDS1;
        data.Positions = YxStridedData(&v[0].x, sizeof(ScreenVertex));
        data.Colors = YxStridedData(&v[0].color, sizeof(ScreenVertex));
        data.TexCoords[0] = YxStridedData(&v[0].u, sizeof(ScreenVertex));
        data.TexCoords[1] = data.TexCoords[0];
        ASSERT_TRUE(Raster()->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    }

    // Owns the render context that m_RenderContext only borrows.
    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};

TEST_F(TextureGL, ADrawnTextureShowsEveryTexelAndReadsBack) {
    ZMTexture *texture = static_cast<ZMTexture *>(m_GL->Context().CreateObject(ZMCID_TEXTURE, "T"));
    ASSERT_TRUE(texture->Create(kWidth, kHeight));
    ZMBitmapData &bitmap = texture->GetBitmapData();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap.SetPixel(x, y, Texel(x, y));
    texture->UseMipmap(0);

    // With these off, the texture alone decides the colour, and neither winding nor depth can drop
    // a triangle.
    Raster()->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    Raster()->SetRenderState(YXRENDERSTATE_ZENABLE, 0);
    ASSERT_EQ(texture->SetAsCurrent(m_RenderContext, FALSE, 0), 1);
    ASSERT_TRUE(texture->IsInVideoMemory());
    EXPECT_EQ(texture->GetVideoPixelFormat(), _32_ARGB8888);
    Raster()->SetTextureStageState(0, YXTSS_MINFILTER, YXTEXTUREFILTER_NEAREST);
    Raster()->SetTextureStageState(0, YXTSS_MAGFILTER, YXTEXTUREFILTER_NEAREST);
    // Only Texel(0, 0) equals this clear colour, so any other pixel the quad misses fails the
    // comparison.
    Raster()->Clear(YXCLEAR_BACKBUFFER, 0xFF000000, 1.0f, 0, 0, nullptr);
    DrawScreenQuad();
    const std::vector<DWORD> shown = m_GL->ReadBack();
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(shown[size_t(y) * kWidth + x], Texel(x, y)) << x << ", " << y;

    // Wiping the system copy first means the pixels checked below can only come from the device.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap.SetPixel(x, y, 0);
    ASSERT_TRUE(texture->VideoToSystemMemory());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), Texel(x, y)) << x << ", " << y;
}

TEST_F(TextureGL, TheDeviceCopyGoesWithItsRasterizerContext) {
    ZMTexture *texture = static_cast<ZMTexture *>(m_GL->Context().CreateObject(ZMCID_TEXTURE, "T"));
    ASSERT_TRUE(texture->Create(8, 8));
    ASSERT_TRUE(texture->EnsureVideoMemory(m_RenderContext));
    ASSERT_EQ(m_GL->DestroyRenderContext(), ZMERR_OK);
    // The borrowed pointer is dead once the context is destroyed, and Raster() would go through
    // it.
    m_RenderContext = nullptr;
    EXPECT_EQ(texture->GetRasterizerContext(), nullptr);
    EXPECT_FALSE(texture->IsInVideoMemory());
    EXPECT_FALSE(texture->FreeVideoMemory());
}

} // namespace
