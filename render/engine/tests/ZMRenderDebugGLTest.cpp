/*
 * Renders a registered rectangle through a real OpenGL context and reads the pixels back, checking
 * its exact coverage and that it lasts for one frame only. The fixture owns the GL context, and
 * m_Context is a plain pointer obtained from it.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

class DebugDrawingGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_Context = m_GL->RenderContext();
        ASSERT_NE(m_Context, nullptr);
    }
    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
};

TEST_F(DebugDrawingGL, AFilledRectangleCoversExactlyItsPixels) {
    // A blue of 0.2 reads back as 0.2 * 255 = 51, the 0x33 in the background value expected below.
    m_Context->GetRenderedScene()->GetBackgroundMaterial()->SetDiffuse(YxColor(0.0f, 0.0f, 0.2f, 1.0f));
    const YxRect rect(8, 4, 20, 12);
    const DWORD green = 0xFF00FF00;
    m_GL->Manager()->RegisterFillRectangle(rect, green);
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    const std::vector<DWORD> pixels = m_GL->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Left and top are included, right and bottom are not: 12 by 8 pixels are green.
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 12;
            const DWORD pixel = pixels[size_t(y * kWidth + x)];
            if (inside)
                ASSERT_EQ(pixel, green) << x << ", " << y;
            else
                ASSERT_EQ(pixel, 0xFF000033u) << x << ", " << y;
        }
    // Nothing is registered again, so the second frame must show background everywhere.
    ASSERT_EQ(m_Context->Render(), ZMERR_OK);
    for (DWORD pixel : m_GL->ReadBack())
        ASSERT_EQ(pixel, 0xFF000033u) << "drawn once";
}

} // namespace
