/*
 * Draws one translucent quad over a cleared 16 by 16 surface through an OpenGL context and
 * compares the pixels read back with the blending equation. The fixture makes the rasterizer
 * context current before each test. After that the order matters: clear, make the material
 * current, draw, read back, since the draw uses whatever states were set last.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/containers/YxStrided.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 16;

class MaterialGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_Context = m_GL->RenderContext();
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(m_Context->GetRasterizerContext()->MakeCurrent(TRUE));
    }
    // A quad over the whole surface, on the screen, in one colour.
    void DrawQuad(DWORD iColor) {
        YxPrimitiveData *data = m_Context->GetDrawPrimitiveStructure(YXVD_COLORS, 4);
        ASSERT_NE(data, nullptr);
        const float corners[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
        for (int i = 0; i < 4; ++i) {
            // Positions are in pixels with w at 1. The depth of 0.5 lies in front of the 1.0 the
            // test clears to, so the default less-or-equal depth test lets the quad through.
            YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                           YxVector4(corners[i][0], corners[i][1], 0.5f, 1.0f));
            YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, iColor);
        }
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, data));
    }
    std::vector<DWORD> Shown() { return m_GL->ReadBack(); }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
};

TEST_F(MaterialGL, AHalfTransparentQuadBlendsOverTheClearedColourAsTheBlendingEquationSays) {
    auto *material = static_cast<ZMMaterial *>(m_GL->Context().CreateObject(ZMCID_MATERIAL, "Blend"));
    material->EnableAlphaBlend(TRUE);
    material->SetSourceBlend(YXBLEND_SRCALPHA);
    material->SetDestBlend(YXBLEND_INVSRCALPHA);
    // A new material culls one winding; two-sided drawing keeps the corner order from deciding
    // whether the quad shows.
    material->SetTwoSided(TRUE);
    const DWORD destination = 0xFF2060E0;
    const DWORD source = 0x80F04010;
    m_Context->GetRasterizerContext()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, destination, 1.0f, 0, 0,
                                             nullptr);
    ASSERT_TRUE(material->SetAsCurrent(m_Context, FALSE));
    DrawQuad(source);
    const double a = double(source >> 24) / 255.0;
    const std::vector<DWORD> shown = Shown();
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    for (DWORD pixel : shown)
        for (int shift : {0, 8, 16}) {
            // Worked for shift 0: a is 128 / 255 = 0.502, the source 16 and the destination 224,
            // so 0.502 * 16 + 0.498 * 224 = 119.6, and the tolerance of 1 accepts 119 or 120. The
            // alpha byte at shift 24 is not compared.
            const double src = double((source >> shift) & 0xFF), dst = double((destination >> shift) & 0xFF);
            ASSERT_NEAR(double((pixel >> shift) & 0xFF), a * src + (1.0 - a) * dst, 1.0)
                << "channel " << shift;
        }
}

} // namespace
