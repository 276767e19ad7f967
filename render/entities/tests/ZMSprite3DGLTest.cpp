// A 3D sprite drawn by the OpenGL rasterizer (EGL, llvmpipe), read back
// pixel by pixel against its corners projected by the test.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kGreen = 0xFF00FF00;

// Holds the GL test context and the render context borrowed from it. googletest builds a new
// fixture for each test, and SetUp stops the test if the render context is null or its projection
// can't be updated.
class Sprite3DGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
    }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }
    // Ends the scene before reading back, so it belongs after BeginScene and the draw calls. The
    // size check matters because the test indexes the result as y * kWidth + x.
    std::vector<DWORD> Pixels() {
        Raster()->EndScene();
        std::vector<DWORD> pixels = m_GL->ReadBack();
        EXPECT_EQ(pixels.size(), size_t(kWidth * kHeight));
        return pixels;
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    // Belongs to m_GL, so it is not deleted here and must not be used after m_GL goes.
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};

} // namespace

TEST_F(Sprite3DGL, ATexturedBillboardCoversTheRectangleOfItsProjectedCorners) {
    ZMContext &context = m_GL->Context();
    auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "Green"));
    ASSERT_TRUE(texture->Create(2, 2, 32));
    // i runs over (0,0), (1,0), (0,1), (1,1). With one colour in every texel, filtering and
    // texture orientation can't change the result.
    for (int i = 0; i < 4; ++i)
        texture->GetBitmapData().SetPixel(i % 2, i / 2, kGreen);
    auto *material = static_cast<ZMMaterial *>(context.CreateObject(ZMCID_MATERIAL, "Mat"));
    material->SetTexture(texture);
    material->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    auto *sprite = static_cast<ZMSprite3D *>(context.CreateObject(ZMCID_SPRITE3D, "Sprite"));
    sprite->SetMaterial(material);
    // A turn of 0.6 about z would tilt the rectangle if it were kept; the upright rectangle
    // expected below shows that billboard mode replaces it.
    const YxQuaternion own(YxVector(0, 0, 1), 0.6f);
    sprite->SetQuaternion(&own);
    sprite->SetPosition(0.5f, -0.3f, 10.0f);
    sprite->SetSize(Yx2DVector(4.0f, 3.0f));

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    // With an identity view, world coordinates are also view coordinates, as the projected corners
    // below assume.
    Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    ASSERT_TRUE(sprite->Render(m_RenderContext, 0));
    const std::vector<DWORD> pixels = Pixels();

    // The billboard faces the viewpoint at the origin: an upright rectangle.
    const Yx2DVector topLeft = m_GL->ProjectToPixels(YxVector(0.5f - 2.0f, -0.3f + 1.5f, 10.0f));
    const Yx2DVector bottomRight = m_GL->ProjectToPixels(YxVector(0.5f + 2.0f, -0.3f - 1.5f, 10.0f));
    ASSERT_GT(bottomRight.x - topLeft.x, 8.0f) << "large enough to test";
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            // Signed distance in pixels from the pixel centre to the nearest edge: 3 to the right
            // of the left edge gives at most 3, and 2 outside it gives -2 or less.
            const float inside =
                std::min({cx - topLeft.x, bottomRight.x - cx, cy - topLeft.y, bottomRight.y - cy});
            // Skips a band one pixel wide on both sides of the edges, where rounding decides the
            // coverage.
            if (inside > -1.0f && inside < 1.0f)
                continue;
            const DWORD pixel = pixels[size_t(y) * kWidth + x];
            ASSERT_EQ(pixel, inside > 0 ? kGreen : kBlack) << x << ", " << y;
            covered += inside > 0;
        }
    // Without this, a rectangle off the screen would pass with black pixels alone.
    EXPECT_GT(covered, 0);
}
