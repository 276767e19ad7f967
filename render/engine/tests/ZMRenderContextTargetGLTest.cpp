/*
 * Renders a small scene into a texture through a real OpenGL context, compares the texture pixel
 * by pixel, then draws it over the screen and compares that too. The scene is drawn by a
 * post-render callback, which also reports where its projected quad landed. The expected pixels
 * thus come from the context's own transform and not from fixed coordinates. The render target has
 * to be set before Render and reset afterwards, before the texture is used as a source.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/containers/YxStrided.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The screen must stay exactly twice the target in both directions, because the last check finds
// the texel of a screen pixel by halving its coordinates.
constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr int kTargetWidth = 32;
constexpr int kTargetHeight = 16;
// The three colours differ from each other and are opaque, since the comparisons force the alpha
// byte to FF.
constexpr DWORD kBackground = 0xFF2040C0;
constexpr DWORD kQuad3D = 0xFFE0A020;
constexpr DWORD kScreenQuad = 0xFF10D060;
// The screen quad of the scene covers the target's bottom-right corner.
const YxRect kScreenQuadRect(24.0f, 12.0f, 32.0f, 16.0f);

// Drawn through strides of the whole struct, so position and colour can sit side by side in one
// array.
struct Vertex3D {
    float x, y, z;
    DWORD color;
};

// Already in screen coordinates; an rhw of 1 means that no perspective is applied to the texture
// coordinates.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// What the scene draws, and where the quad in view space lands on the
// target as the context's own transform says.
struct TargetScene {
    ZM2_3D::ZMRenderContext *context = nullptr;
    YxRect quad3D;
};

// Switches off whatever could change a vertex colour or hide a quad, so that pixels can be
// compared for equality. Without culling the winding of the quads does not matter.
void PrepareFlatDrawing(ZM2_3D::ZMRenderContext *iContext) {
    for (DWORD state : {YXRENDERSTATE_LIGHTING, YXRENDERSTATE_ZENABLE, YXRENDERSTATE_ALPHABLENDENABLE,
                        YXRENDERSTATE_FOGENABLE})
        iContext->SetState(state, 0);
    iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
}

BOOL DrawScreenQuad(ZM2_3D::ZMRenderContext *iContext, const YxRect &iRect, DWORD iColor) {
    const float l = iRect.left, t = iRect.top, r = iRect.right, b = iRect.bottom;
    // The corners run round the rectangle from the top left, so the fan splits it into two
    // triangles along one diagonal. Texture row 0 goes to the top edge.
    ScreenVertex v[4] = {{l, t, 0.5f, 1, iColor, 0, 0},
                         {r, t, 0.5f, 1, iColor, 1, 0},
                         {r, b, 0.5f, 1, iColor, 1, 1},
                         {l, b, 0.5f, 1, iColor, 0, 1}};
    YxPrimitiveData data;
    data.VertexCount = 4;
    // YXVD_POSITIONS is left out, so the positions count as screen coordinates; the quad in view
    // space sets it and goes through the matrices.
    data.Flags = YXVD_COLORS | YXVD_TEXCOORDS1;
    data.Positions = YxStridedData(&v[0].x, sizeof(ScreenVertex));
    data.Colors = YxStridedData(&v[0].color, sizeof(ScreenVertex));
    data.TexCoords[0] = YxStridedData(&v[0].u, sizeof(ScreenVertex));
    return iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data);
}

// A quad left of and above the view axis, through the projection, and a
// quad in screen space.
void DrawTargetScene(ZMRenderContext *, ZMRenderObject *, void *iArgument) {
    // The argument belongs to the caller and must outlive the registration of this callback.
    auto *scene = static_cast<TargetScene *>(iArgument);
    ZM2_3D::ZMRenderContext *context = scene->context;
    context->SetWorldTransformationMatrix(YxMatrix::Identity());
    context->SetViewTransformationMatrix(YxMatrix::Identity());
    context->SetTexture(nullptr);
    PrepareFlatDrawing(context);
    Vertex3D v[4] = {{-6, 0, 10, kQuad3D}, {0, 0, 10, kQuad3D}, {0, 3, 10, kQuad3D}, {-6, 3, 10, kQuad3D}};
    // Starts inside out, so that the first corner replaces all four limits.
    scene->quad3D = YxRect(1e9f, 1e9f, -1e9f, -1e9f);
    for (const Vertex3D &corner : v) {
        YxVector screen;
        const YxVector world(corner.x, corner.y, corner.z);
        context->Transform(&screen, &world);
        scene->quad3D.left = std::min(scene->quad3D.left, screen.x);
        scene->quad3D.right = std::max(scene->quad3D.right, screen.x);
        scene->quad3D.top = std::min(scene->quad3D.top, screen.y);
        scene->quad3D.bottom = std::max(scene->quad3D.bottom, screen.y);
    }
    // The draw below needs an identity world matrix, so it is set again after the Transform calls.
    context->SetWorldTransformationMatrix(YxMatrix::Identity());
    YxPrimitiveData data;
    data.VertexCount = 4;
    data.Flags = YXVD_POSITIONS | YXVD_COLORS;
    data.Positions = YxStridedData(&v[0].x, sizeof(Vertex3D));
    data.Colors = YxStridedData(&v[0].color, sizeof(Vertex3D));
    context->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data);
    DrawScreenQuad(context, kScreenQuadRect, kScreenQuad);
}

// Inside the rectangle by more than a pixel (1), outside by more (0), or on its edge (-1).
int Inside(const YxRect &iRect, int iX, int iY) {
    // Measures from the pixel's centre. With a left edge at 4, pixel 5 has its centre at 5.5 and
    // is inside, pixels 3 and 4 count as edge, and pixel 2 at 2.5 is outside.
    const float x = float(iX) + 0.5f, y = float(iY) + 0.5f;
    if (x > iRect.left + 1 && x < iRect.right - 1 && y > iRect.top + 1 && y < iRect.bottom - 1)
        return 1;
    if (x < iRect.left - 1 || x > iRect.right + 1 || y < iRect.top - 1 || y > iRect.bottom + 1)
        return 0;
    return -1;
}

class RenderTargetGL : public ::testing::Test {
protected:
    void SetUp() override {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        // Borrowed from m_GL, so it is valid only as long as m_GL lives.
        m_Context = m_GL->RenderContext();
        ASSERT_NE(m_Context, nullptr);
        // OpenGL calls act on the thread's current context, so this comes before any drawing or
        // texture work.
        ASSERT_TRUE(m_Context->GetRasterizerContext()->MakeCurrent(TRUE));
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
};

TEST_F(RenderTargetGL, ASceneRenderedIntoATextureIsInItTopRowFirstAndDrawsBackOnTheScreen) {
    auto *texture = static_cast<ZMTexture *>(m_GL->Context().CreateObject(ZMCID_TEXTURE, "Target"));
    ASSERT_TRUE(texture->Create(kTargetWidth, kTargetHeight));
    texture->UseMipmap(0);
    // Gives the colour of every pixel that neither quad covers.
    m_Context->GetBackgroundMaterial()->SetDiffuse(YxColor(kBackground));
    TargetScene scene;
    scene.context = m_Context;
    m_Context->AddPostRenderCallBack(DrawTargetScene, &scene);

    ASSERT_TRUE(m_Context->SetRenderTarget(texture));
    EXPECT_EQ(m_Context->GetCopyTarget(), texture) << "OpenGL draws into textures by copying";
    ASSERT_EQ(m_Context->Render(ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL), ZMERR_OK);
    // Removed while the scene object still exists, since the callback keeps a pointer to it.
    m_Context->RemovePostRenderCallBack(DrawTargetScene, &scene);
    ASSERT_TRUE(m_Context->SetRenderTarget(nullptr));
    // Makes sure the quad is large enough to leave pixels inside it once its edges are excluded.
    EXPECT_GT(scene.quad3D.GetWidth(), 8.0f);
    EXPECT_GT(scene.quad3D.GetHeight(), 4.0f);
    EXPECT_LT(scene.quad3D.bottom, float(kTargetHeight) / 2.0f + 0.5f) << "above the view axis";

    // The texture holds the frame, top row first.
    ZMBitmapData &bitmap = texture->GetBitmapData();
    // Copies the rendered image into the bitmap that GetPixel reads below.
    ASSERT_TRUE(texture->VideoToSystemMemory());
    int checked3D = 0;
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            // The screen quad lies on pixel edges: it covers its pixels exactly.
            const int in3D = Inside(scene.quad3D, x, y);
            // Pixels on the projected edge may go to either side, so they are not compared.
            if (in3D < 0)
                continue;
            const bool inScreen = x >= int(kScreenQuadRect.left) && y >= int(kScreenQuadRect.top);
            const DWORD expected = in3D ? kQuad3D : inScreen ? kScreenQuad : kBackground;
            checked3D += in3D;
            ASSERT_EQ(bitmap.GetPixel(x, y) | 0xFF000000, expected) << x << ", " << y;
        }
    // Guards against a loop that passes without having compared any pixel of the projected quad.
    EXPECT_GT(checked3D, 10);

    // Back on the screen, the texture drawn over it shows each texel as a 2 x 2 block.
    ASSERT_EQ(m_Context->GetWidth(), kWidth);
    // Black is none of the scene's colours, so a spot the texture fails to cover is noticed.
    m_Context->GetRasterizerContext()->Clear(YXCLEAR_BACKBUFFER, 0xFF000000, 1.0f, 0, 0, nullptr);
    PrepareFlatDrawing(m_Context);
    ASSERT_EQ(texture->SetAsCurrent(m_Context, FALSE, 0), 1);
    // Nearest filtering keeps each texel's exact colour; blending with neighbours would break the
    // equality at colour borders.
    m_Context->SetTextureStageState(YXTSS_MINFILTER, YXTEXTUREFILTER_NEAREST);
    m_Context->SetTextureStageState(YXTSS_MAGFILTER, YXTEXTUREFILTER_NEAREST);
    // White vertex colours leave the texels unchanged when the two are multiplied.
    ASSERT_TRUE(DrawScreenQuad(m_Context, YxRect(0.0f, 0.0f, float(kWidth), float(kHeight)), 0xFFFFFFFF));
    const std::vector<DWORD> shown = m_GL->ReadBack();
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    // Screen pixel (5, 3), for example, must show texel (2, 1).
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(shown[size_t(y) * kWidth + x] | 0xFF000000, bitmap.GetPixel(x / 2, y / 2) | 0xFF000000)
                << x << ", " << y;
}

} // namespace
