/*
 * Checks a render context from its bare state to pixels on a surface. The first tests create the
 * object directly, without a rasterizer context, and look at defaults, mask bits and options. The
 * RenderContextGL tests go through the render manager on a real OpenGL driver and a headless
 * window, and cover creation, destruction, projection, resizing, stencil bits and drawing. There
 * each test gets its own engine and window in SetUp, and most start from an 80 x 60 surface in a
 * 160 x 120 window, so that a size taken from the wrong place shows.
 */
#include "render/engine/ZMRenderContext.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "platform/gl/gl.h"
#include "platform/testing/MesaDrivers.h"
#include "platform/window/window.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

// Creates the object without the manager's CreateRenderContext, so it has no rasterizer context
// and is not in the manager's list. The cast is unchecked and relies on the class ID.
RenderContext *NewContext(ZMTestRenderEngine &iEngine) {
    return static_cast<RenderContext *>(iEngine.Context().CreateObject(ZMCID_RENDERCONTEXT));
}

} // namespace

TEST(RenderContext, StartsWithTheDocumentedDefaults) {
    ZMTestRenderEngine engine;
    RenderContext *context = NewContext(engine);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetClassID(), ZMCID_RENDERCONTEXT);
    EXPECT_NE(context->GetObjectFlags() & ZM_OBJECT_NOTTOBEDELETED, 0u);
    EXPECT_EQ(context->GetRenderOptions(), DWORD(ZM_RENDER_DEFAULTSETTINGS));
    EXPECT_FALSE(context->IsActive());
    EXPECT_TRUE(context->IsPerspective());
    EXPECT_EQ(context->GetRasterizerContext(), nullptr);
    // That is pi / 4, a field of view of 45 degrees in radians.
    EXPECT_FLOAT_EQ(context->GetFov(), 0.7853982f);
    EXPECT_FLOAT_EQ(context->GetNearPlane(), 1.0f);
    EXPECT_FLOAT_EQ(context->GetFarPlane(), 4000.0f);
    // Each variable starts with the opposite of what is expected, so a call that wrote nothing
    // would fail the checks.
    int shade = 0;
    BOOL texturing = FALSE, wireframe = TRUE;
    context->GetRenderModeOverride(&shade, &texturing, &wireframe);
    EXPECT_EQ(shade, 2);
    EXPECT_TRUE(texturing);
    EXPECT_FALSE(wireframe);
    YxRect extents;
    context->GetExtents(extents);
    // An empty rectangle is marked by a left edge beyond the right one, not by zeros.
    EXPECT_GT(extents.left, extents.right) << "empty";
    // A negative left edge serves as the mark that no window rectangle has been saved.
    EXPECT_LT(context->GetSavedWindowRect().left, 0.0f) << "not saved";
    EXPECT_FALSE(context->UpdateProjection(TRUE)) << "no rasterizer context";
    EXPECT_EQ(context->GetDependenciesCount(0), 0);
}

TEST(RenderContext, TakesTheLowestFreeMaskBitAndReportsWhenNoneIsLeft) {
    ZMTestRenderEngine engine;
    std::vector<RenderContext *> contexts;
    // The mask is a DWORD with one bit per context, so 32 contexts use it up: the first gets bit
    // 0, the last bit 31.
    for (int i = 0; i < 32; ++i)
        contexts.push_back(NewContext(engine));
    EXPECT_EQ(contexts[0]->GetRenderContextMask(), 1u);
    EXPECT_EQ(contexts[31]->GetRenderContextMask(), 0x80000000u);
    EXPECT_TRUE(engine.Context().GetConsoleLines().empty());
    RenderContext *extra = NewContext(engine);
    // The 33rd context is still created, but with an empty mask, and the shortage is reported by
    // one console line with a beep.
    EXPECT_EQ(extra->GetRenderContextMask(), 0u);
    ASSERT_EQ(engine.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(engine.Context().GetConsoleLines()[0].text, "Error : no more Render Context available");
    EXPECT_TRUE(engine.Context().GetConsoleLines()[0].beep);
    // The fifth context held bit 4, that is 1 << 4 = 0x10. Once it is destroyed this is the only
    // free bit, so the next context must get it; the extra one made before does not matter.
    engine.Context().DestroyObject(contexts[4], 0);
    EXPECT_EQ(NewContext(engine)->GetRenderContextMask(), 0x10u) << "a destroyed context gives its bit back";
}

TEST(RenderContext, OptionsStencilBitsAndEffectiveOptions) {
    ZMTestRenderEngine engine;
    RenderContext *context = NewContext(engine);
    // The first argument adds options and the second removes them. ZM_RENDER_CLEARZ is in both,
    // and the removal wins.
    context->ChangeRenderOptions(ZM_RENDER_WAITVBL | ZM_RENDER_CLEARZ, ZM_RENDER_CLEARZ);
    EXPECT_EQ(context->GetRenderOptions(),
              DWORD((ZM_RENDER_DEFAULTSETTINGS & ~ZM_RENDER_CLEARZ) | ZM_RENDER_WAITVBL));
    context->SetClearZBuffer(TRUE);
    context->SetClearBackground(FALSE);
    EXPECT_TRUE(context->GetClearZBuffer());
    EXPECT_FALSE(context->GetClearBackground());
    // ZM_RENDER_PLAYERCONTEXT selects the context's own options, while other flags, such as
    // ZM_RENDER_CLEARZ alone, are used as passed and the own ones are ignored.
    EXPECT_EQ(context->EffectiveOptions(ZM_RENDER_PLAYERCONTEXT), context->GetRenderOptions());
    EXPECT_EQ(context->EffectiveOptions(ZM_RENDER_CLEARZ), DWORD(ZM_RENDER_CLEARZ));
    EXPECT_EQ(context->GetFreeStencilBit(), -1) << "no stencil before creation";
}

// An OpenGL render engine and a headless window, drawing with llvmpipe.
class RenderContextGL : public ::testing::Test {
protected:
    // Smaller than the window's 160 x 120, so the requested rectangle cannot be mistaken for the
    // client area.
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 60;

    void SetUp() override {
        m_Engine = std::make_unique<ZMTestRenderEngine>(ZMGLTestRasterizers());
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, 160, 120}, 0);
        // Create always asks for driver 0, so without a driver the test bodies could not run; a
        // fatal failure here skips them.
        ASSERT_GE(Manager()->GetRenderDriverCount(), 1);
    }
    void TearDown() override {
        // The engine has to go before the window, because its render contexts still use that
        // window.
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
        KeepMesaDriversLoaded();
    }
    ZMRenderManager *Manager() const { return m_Engine->Manager(); }
    // Returns null when the manager cannot create the context, so callers check it first. A null
    // rectangle means the whole client area, and the last argument requests the 8 stencil bits
    // that the stencil test counts on.
    RenderContext *Create(const ZMIntRect *iRect = nullptr) {
        return static_cast<RenderContext *>(
            Manager()->CreateRenderContext(m_Window, 0, iRect, FALSE, 32, 24, 8));
    }
    RenderContext *CreateSized() {
        const ZMIntRect rect{0, 0, kWidth, kHeight};
        return Create(&rect);
    }

    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    // A plain pointer that TearDown has to destroy, unlike the engine above it.
    wnd::Node *m_Window = nullptr;
};

TEST_F(RenderContextGL, CreatesWithTheRequestedSettingsAndAViewportThatReadsBack) {
    RenderContext *context = CreateSized();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Manager()->GetRenderContextCount(), 1);
    EXPECT_EQ(Manager()->GetRenderContext(0), context);
    EXPECT_TRUE(context->IsActive());
    EXPECT_EQ(context->GetWidth(), kWidth);
    EXPECT_EQ(context->GetHeight(), kHeight);
    EXPECT_EQ(context->GetCurrentSettings().StencilBpp, 8);
    EXPECT_EQ(context->GetWindowedSettings().Width, kWidth);
    ASSERT_TRUE(context->UpdateProjection());
    // glGetIntegerv answers for the current OpenGL context, so this one must be made current
    // before the viewport is read. The -1 values would remain if the query wrote nothing.
    ASSERT_TRUE(context->GetRasterizerContext()->MakeCurrent(TRUE));
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);

    ZMRasterizerContext *raster = context->GetRasterizerContext();
    // A second Create on a live context is refused and leaves the first surface as it was, with
    // the same rasterizer context and size.
    EXPECT_EQ(context->Create(m_Window, 0, nullptr, FALSE, 16, 16, 0, 0), ZMERR_INVALIDRENDERCONTEXT);
    EXPECT_EQ(context->GetRasterizerContext(), raster);
    EXPECT_EQ(context->GetWidth(), kWidth);
}

TEST_F(RenderContextGL, WithoutARectangleTakesTheClientArea) {
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetWidth(), 160);
    EXPECT_EQ(context->GetHeight(), 120);
}

TEST_F(RenderContextGL, AnIndexThatNamesNoDriverCreatesNothing) {
    const int count = Manager()->GetRenderDriverCount();
    // Valid indices run from 0 to count - 1, so these are one below the range, one just past it
    // and one further out.
    for (int index : {-1, count, count + 5}) {
        EXPECT_EQ(Manager()->CreateRenderContext(m_Window, index, nullptr, FALSE, 32, 24, 8), nullptr)
            << index;
        // The same index is tried on a bare context as well, since the manager returns only null
        // while Create gives the error code.
        RenderContext *context = NewContext(*m_Engine);
        EXPECT_EQ(context->Create(m_Window, index, nullptr, FALSE, 32, 24, 8, 0),
                  ZMERR_CANTCREATERENDERCONTEXT);
        EXPECT_EQ(context->GetRasterizerContext(), nullptr);
        EXPECT_FALSE(context->IsActive());
    }
    EXPECT_EQ(Manager()->GetRenderContextCount(), 0);
}

TEST_F(RenderContextGL, DestroyRefusesAContextNotInTheList) {
    RenderContext *listed = CreateSized();
    RenderContext *other = NewContext(*m_Engine);
    // IDs are read before the destruction, as the pointer may not be used afterwards; looking the
    // ID up then tells whether the object still exists. A refused context stays alive, a listed
    // one is gone.
    const ZM_ID otherID = other->GetID();
    EXPECT_EQ(Manager()->DestroyRenderContext(other), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Engine->Context().GetObject(otherID), other);
    EXPECT_EQ(Manager()->DestroyRenderContext(nullptr), ZMERR_INVALIDPARAMETER);
    const ZM_ID listedID = listed->GetID();
    EXPECT_EQ(Manager()->DestroyRenderContext(listed), ZMERR_OK);
    EXPECT_EQ(m_Engine->Context().GetObject(listedID), nullptr);
}

TEST_F(RenderContextGL, ProjectionUsesTheViewportAspectForBothKinds) {
    RenderContext *context = CreateSized();
    ASSERT_NE(context, nullptr);
    // The view's aspect is 50 / 30, about 1.67, against 80 / 60, about 1.33, for the surface, so
    // using the wrong one changes the matrix.
    const YxRect view(0.0f, 0.0f, 50.0f, 30.0f);
    for (BOOL perspective : {TRUE, FALSE}) {
        context->SetPerspective(perspective);
        // UpdateProjection is not called here: after the view is set, both the context's matrix
        // and the rasterizer's have to be current without it.
        context->SetViewRect(view);
        YxMatrix expected;
        if (perspective)
            expected.Perspective(context->GetFov(), 50.0f / 30.0f, 1.0f, 4000.0f);
        else
            expected.Orthographic(context->GetZoom(), 50.0f / 30.0f, 1.0f, 4000.0f);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_FLOAT_EQ(context->GetProjection()[r][c], expected[r][c]) << perspective << r << c;
                EXPECT_FLOAT_EQ(context->GetRasterizerContext()->GetProjectionMatrix()[r][c], expected[r][c]);
            }
        YxRect back;
        context->GetViewRect(back);
        EXPECT_EQ(back.right, 50.0f);
        EXPECT_EQ(back.bottom, 30.0f);
    }
    Yx2DVector rootSize;
    Manager()->Get2dRootFore()->GetSize(rootSize);
    // The 2D root keeps the surface width of 80 although the view is only 50 wide.
    EXPECT_EQ(rootSize.x, float(kWidth)) << "the roots take the surface, not the viewport";
}

TEST_F(RenderContextGL, ResizeKeepsPositionOrSizeAndTakesTheClientSizeForZero) {
    RenderContext *context = CreateSized();
    ASSERT_NE(context, nullptr);
    struct Case {
        int x, y, width, height;
        DWORD flags;
        int wantX, wantY, wantWidth, wantHeight;
    };
    // The cases build on one another. Flag 1 keeps the position, so the second stays at 2, 3 and
    // takes 20 x 10. Flag 2 keeps the size, so the third moves to 7, 8 and ignores 64 x 48. In the
    // last the zero width brings in the whole client size, and the given height of 48 is dropped
    // too.
    const Case cases[] = {
        {2, 3, 40, 30, 0, 2, 3, 40, 30},
        {5, 6, 20, 10, 1, 2, 3, 20, 10},
        {7, 8, 64, 48, 2, 7, 8, 20, 10},
        {0, 0, 0, 48, 0, 0, 0, 160, 120},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(context->Resize(c.x, c.y, c.width, c.height, c.flags), ZMERR_OK) << c.flags;
        const ZM2_3D::ZMSurfaceSettings &s = context->GetCurrentSettings();
        EXPECT_EQ(s.X, c.wantX);
        EXPECT_EQ(s.Y, c.wantY);
        EXPECT_EQ(s.Width, c.wantWidth);
        EXPECT_EQ(s.Height, c.wantHeight);
        YxRect window;
        context->GetWindowRect(window);
        // The right edge is position plus size, for instance 2 + 40 = 42 in the first case.
        EXPECT_EQ(window.right, float(c.wantX + c.wantWidth));
    }
    EXPECT_EQ(context->GetViewportParams().Width, 160);

    // A negative size is refused and the surface keeps the one it has.
    const Case refused[] = {
        {0, 0, -10, -10, 0, 0, 0, 160, 120},
        {3, 4, 20, -1, 0, 0, 0, 160, 120},
        {3, 4, -20, 10, 1, 0, 0, 160, 120},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(context->Resize(c.x, c.y, c.width, c.height, c.flags), ZMERR_INVALIDPARAMETER) << c.width;
        const ZM2_3D::ZMSurfaceSettings &s = context->GetCurrentSettings();
        EXPECT_EQ(std::vector<int>({s.X, s.Y, s.Width, s.Height}),
                  std::vector<int>({c.wantX, c.wantY, c.wantWidth, c.wantHeight}));
        // The rasterizer context is checked too, since a refusal that came too late could leave it
        // with another size than the settings.
        ZMRasterizerContext *surface = context->GetRasterizerContext();
        EXPECT_EQ(surface->GetWidth(), 160);
        EXPECT_EQ(surface->GetHeight(), 120);
        EXPECT_EQ(context->GetViewportParams().Width, 160);
    }
    EXPECT_FALSE(context->GetRasterizerContext()->Resize(0, 0, -10, -10, 0)) << "the OpenGL context too";
    EXPECT_EQ(context->GetRasterizerContext()->GetWidth(), 160);
    // With flag 2 the size arguments are ignored, so negative ones are no error.
    EXPECT_EQ(context->Resize(9, 9, -5, -5, 2), ZMERR_OK) << "a size kept is not read";
}

TEST_F(RenderContextGL, FreeStencilBitFollowsTheUsedBits) {
    RenderContext *context = CreateSized();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetFreeStencilBit(), 0);
    // 0x0B is binary 1011, so bits 0, 1 and 3 are taken and bit 2 is the lowest free one. With
    // 0xFF all eight bits are in use and the answer is -1.
    context->UseStencilBits(0x0B);
    EXPECT_EQ(context->GetFreeStencilBit(), 2);
    context->UseStencilBits(0xFF);
    EXPECT_EQ(context->GetFreeStencilBit(), -1);
    EXPECT_EQ(context->GetUsedStencilBits(), 0xFFu);
}

TEST_F(RenderContextGL, AScreenSpaceFanCoversExactlyItsRectangle) {
    RenderContext *context = CreateSized();
    ASSERT_NE(context, nullptr);
    ZMRasterizerContext *raster = context->GetRasterizerContext();
    ASSERT_TRUE(context->MakeCurrent());
    // Black everywhere and a depth of 1.0, so that the fan at depth 0.5 lies in front and each
    // pixel it misses reads as 0.
    ASSERT_TRUE(raster->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000u, 1.0f, 0, 0, nullptr));
    context->SetState(YXRENDERSTATE_CULLMODE, 1);
    // The rectangle of 42 x 33 pixels leaves a margin on all four sides, so a fan that is too
    // large shows as well as one too small.
    const int left = 11, top = 7, right = 53, bottom = 40;
    const DWORD red = 0xFFFF0000u;
    ASSERT_TRUE(raster->BeginScene());
    YxPrimitiveData *data = context->GetDrawPrimitiveStructure(YXVD_CLIP | YXVD_COLORS, 4);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->VertexCount, 4);
    const float corners[4][2] = {{float(left), float(top)},
                                 {float(right), float(top)},
                                 {float(right), float(bottom)},
                                 {float(left), float(bottom)}};
    for (int i = 0; i < 4; ++i) {
        // Positions and colours are written through the strides the structure gives, as its layout
        // need not be tightly packed. These are surface coordinates, with no transform to apply.
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                       YxVector4(corners[i][0], corners[i][1], 0.5f, 1.0f));
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, red);
    }
    // Without indices the vertices are taken in order, so the fan consists of the triangles 0, 1,
    // 2 and 0, 2, 3, which share a diagonal.
    ASSERT_TRUE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, data));
    ASSERT_TRUE(raster->EndScene());

    YxImageDesc image;
    // The first call, with no buffer in the descriptor, only returns the size: 80 * 60 * 4 = 19200
    // bytes. The second call fills the buffer supplied.
    const int bytes = context->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
    ASSERT_EQ(bytes, kWidth * kHeight * 4);
    std::vector<DWORD> pixels(size_t(kWidth) * kHeight);
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    ASSERT_EQ(context->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), bytes);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Left and top belong to the rectangle, right and bottom do not: column 52 is red and
            // column 53 is black. A missing or doubled edge row would count as wrong.
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            // Rows are found through BytesPerLine, and the mask drops the alpha byte, which the
            // test does not judge.
            const DWORD pixel = pixels[size_t(y) * (image.BytesPerLine / 4) + x] & 0xFFFFFFu;
            // Every mismatch raises the count, but only the first five are printed, so that a
            // total failure does not flood the output with 4800 messages.
            if (pixel != (inside ? (red & 0xFFFFFFu) : 0u) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << pixel;
        }
    EXPECT_EQ(wrong, 0);
}
