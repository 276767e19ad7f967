// Sprite quads of one textured material merged by the batches and drawn by
// the OpenGL rasterizer (EGL, llvmpipe), read back pixel by pixel against
// the rectangles of their corners projected by the test.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "engine/testing/render/ZMTestBatchObjects.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The readback is one row after another with kWidth pixels each, 96 * 64 = 6144 in all, and pixel
// (x, y) is found at y * kWidth + x.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
// Both colours have full alpha, and pixels are compared as whole words, so a wrong alpha fails as
// well as a wrong colour.
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kGreen = 0xFF00FF00;

// The position is the centre of the quad: its corners lie half a width and half a height away, in
// world units.
struct Placed {
    YxVector position;
    float width, height;
};

class BatchesGL : public ::testing::Test {
protected:
    // The checks are here and not in a constructor because ASSERT macros need a function that
    // returns void. The projection is updated before any test draws or projects a corner.
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
        ASSERT_TRUE(m_RenderContext->UpdateProjection(TRUE));
    }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    // Borrowed from m_GL, and valid as long as that object lives.
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};

} // namespace

TEST_F(BatchesGL, QuadsOfOneTexturedMaterialCoverTheirRectanglesFromOneBuffer) {
    ZMContext &context = m_GL->Context();
    auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "Green"));
    ASSERT_TRUE(texture->Create(2, 2, 32));
    // Visits (0,0), (1,0), (0,1) and (1,1), so all four texels are green and the result doesn't
    // depend on the texture coordinates.
    for (int i = 0; i < 4; ++i)
        texture->GetBitmapData().SetPixel(i % 2, i / 2, kGreen);
    ZMMaterial *material = ZMMakeTestMaterial(context, "Mat", 1.0f, texture);
    // White replaces the red given by the helper, so the texture's green is not tinted.
    material->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    // The quads lie apart at one depth: in x they span -3.25 to -1.75, -0.5 to 0.5 and 1 to 3. No
    // pixel depends on which quad is drawn first.
    const Placed placed[] = {{YxVector(-2.5f, 0.5f, 10.0f), 1.5f, 1.0f},
                             {YxVector(0.0f, -1.0f, 10.0f), 1.0f, 2.0f},
                             {YxVector(2.0f, 1.0f, 10.0f), 2.0f, 1.5f}};
    std::vector<ZMSprite3D *> sprites;
    for (const Placed &p : placed)
        sprites.push_back(ZMMakeTestSprite(context, "Sprite", material, p.position, p.width, p.height));

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    // With the identity as view, world positions are also view positions, so z = 10 places the
    // quads in front of the viewer.
    Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    ZMRenderBatchList &batches = m_RenderContext->GetBatchList();
    // Begin must come before the sprites render, so that they are collected for Draw instead of
    // being drawn at once.
    batches.Begin(m_RenderContext);
    for (ZMSprite3D *sprite : sprites)
        ASSERT_TRUE(sprite->Render(m_RenderContext, 0));
    ASSERT_EQ(batches.GetGroupCount(), 1);
    ASSERT_EQ(batches.GetGroup(0)->GetBatchCount(0), 1);
    ZMMaterialBatch &batch = *batches.GetGroup(0)->GetBatch(0, 0);
    ASSERT_EQ(batch.GetSmallObjectBufferCount(), 1);
    EXPECT_EQ(batch.GetSmallObjectBuffer(0).ObjectCount, 3) << "the three quads in one buffer";
    const DWORD caps = Raster()->GetDriver()->m_3DCaps.RasterizerCaps;
    ASSERT_EQ(caps & 0x44, 0x44u) << "the driver offers hardware vertex buffers";
    // The lookup uses the sprites' format, 3 * 4 = 12 vertices and a stride of 28 bytes. The batch
    // has to draw from this same buffer for the count to grow by 12 below.
    const DWORD dynamic = Raster()->GetDynamicVertexBuffer(0x1C2, 12, 28);
    ZMVertexBufferDesc *buffer = Raster()->GetVertexBufferData(dynamic);
    ASSERT_NE(buffer, nullptr);
    const DWORD before = buffer->CurrentVCount;
    batches.Draw(m_RenderContext);
    EXPECT_EQ(buffer->CurrentVCount, before + 12) << "one lock of all twelve vertices";
    Raster()->EndScene();
    const std::vector<DWORD> pixels = m_GL->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Coverage is decided at the pixel's centre, hence the half added to both coordinates.
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            bool inside = false, edge = false;
            for (const Placed &p : placed) {
                // For the first quad, centred at (-2.5, 0.5) and 1.5 by 1, the corners are (-3.25,
                // 1) and (-1.75, 0). Pixel rows run downwards, so the top edge has the smaller y
                // after projection.
                const Yx2DVector topLeft = m_GL->ProjectToPixels(p.position + YxVector(-p.width, p.height, 0.0f) * 0.5f);
                const Yx2DVector bottomRight =
                    m_GL->ProjectToPixels(p.position + YxVector(p.width, -p.height, 0.0f) * 0.5f);
                // The distance in pixels to the nearest side, positive inside the rectangle. At 1
                // or more the pixel must be green; between -1 and 1 it is left out, since rounding
                // in the rasterizer may decide it either way; at -1 or less the quad doesn't reach
                // it.
                const float d =
                    std::min({cx - topLeft.x, bottomRight.x - cx, cy - topLeft.y, bottomRight.y - cy});
                edge = edge || (d > -1.0f && d < 1.0f);
                inside = inside || d >= 1.0f;
            }
            if (edge)
                continue;
            ASSERT_EQ(pixels[size_t(y) * kWidth + x], inside ? kGreen : kBlack) << x << ", " << y;
            covered += inside;
        }
    // Guards against an empty comparison: if the projection put the quads outside the picture,
    // every pixel would be expected black and the loop would pass.
    EXPECT_GT(covered, 60);
}
