/*
 * Exercises the redirection of a render context into a texture and back, on recording drivers that
 * log calls instead of drawing. Each test calls Make to build an engine, a window and one render
 * context for an API family, scripts the refusals it wants in m_Log, then checks the context's
 * state and the order of the logged calls. Two paths run through the tests: the driver takes the
 * texture as its surface, or it refuses and an OpenGL context copies each finished frame into the
 * texture. The last test covers textures and sprites that outlive their rasterizer context.
 */
#include "engine/core/ZMBaseManager.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/engine/tests/ZMRenderContextFixture.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

// Sixteen by eight gives an aspect of 2, so swapped sides would show up in both the size checks
// and the projection check.
constexpr int kTargetWidth = 16;
constexpr int kTargetHeight = 8;
// Both callbacks are requested so that a test can prove neither one ran for a frame that is not
// shown.
constexpr DWORD kPresentCallbacks = ZM_MANAGER_ONPREBACKTOFRONT | ZM_MANAGER_ONPOSTBACKTOFRONT;
constexpr DWORD kClearAll = ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL;

// Compares exactly, without a tolerance: a restored projection must be the very one saved, and an
// expected one is built from the same inputs as the context's.
bool SameMatrix(const YxMatrix &iA, const YxMatrix &iB) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (iA[row][column] != iB[row][column])
                return false;
    return true;
}

// Looks at the rectangle only; any other difference between two viewports goes unnoticed.
bool SameViewport(const YxViewportParams &iA, const YxViewportParams &iB) {
    return iA.X == iB.X && iA.Y == iB.Y && iA.Width == iB.Width && iA.Height == iB.Height;
}

// Render contexts on one recording driver of the API family a test asks
// for: DirectX drivers draw into textures themselves, OpenGL ones copy.
class RenderTarget : public RecordedRenderContextTest {
protected:
    // Keeps the inherited SetUp from running, because the driver family is not known until the
    // test names it. Every test must therefore call Make before it uses m_Context.
    void SetUp() override {}
    // A fresh engine each time: tests make one per case.
    void Make(DWORD iFamily, int iDrivers = 1) {
        // The engine goes first, as its render contexts were made on the window that is destroyed
        // next.
        m_Engine.reset();
        if (m_Window)
            wnd::DestroyNode(m_Window);
        // Clear drops the recorded calls but not the scripted failures, so a refusal set by an
        // earlier loop case would otherwise carry over into this one.
        for (const char *operation : {"SetTargetTexture", "CopyToTexture"})
            m_Log.SucceedOn(operation);
        m_Log.Clear();
        m_ManagerCalls.Clear();
        std::vector<ZMRecordingDriverScript> drivers;
        for (int i = 0; i < iDrivers; ++i) {
            drivers.push_back(Driver(i ? "Second" : "First", iFamily));
            // The limit leaves room for the 16 x 8 and 32 x 32 textures used here, so size is no
            // reason for a refusal.
            drivers.back().caps3D.MaxTextureWidth = 256;
            drivers.back().caps3D.MaxTextureHeight = 256;
        }
        Start(drivers);
        m_Context = Create();
        ASSERT_NE(m_Context, nullptr);
        // Brings the projection up to date now, so that a test reading it before setting a target
        // has the window's real matrix to compare with later.
        m_Context->UpdateProjection(TRUE);
        m_Presents = new ZMRecordingManager(&Context(), ZMGUID(0x7A6, 0x7A7), "Presents", kPresentCallbacks,
                                            &m_ManagerCalls);
        Context().RegisterNewManager(m_Presents);
    }
    // The texture gets an image at once because SetRenderTarget refuses one without. The desired
    // format matters to the copy path, which compares it with the back buffer's.
    ZMTexture *NewTarget(YX_PIXELFORMAT iFormat = _32_ARGB8888) {
        ZMTexture *texture = New<ZMTexture>(ZMCID_TEXTURE, "Target");
        texture->Create(kTargetWidth, kTargetHeight);
        texture->GetBitmapData().SetDesiredVideoFormat(iFormat);
        return texture;
    }
    // Asked for anew on each call, since ChangeDriver puts another rasterizer context behind the
    // same render context.
    ZMRasterizerContext *Raster() const { return m_Context->GetRasterizerContext(); }
    DWORD State(DWORD iState) const { return m_Context->GetState(iState); }
    // Positions in the log of the calls that have those arguments first.
    std::vector<size_t> Find(const std::string &iName, std::vector<DWORD> iArgs = {}) const {
        // Arguments match as a prefix, and an empty list matches every call of that name.
        // Positions come out in ascending log order, so a smaller position means an earlier call
        // and the tests can check sequences with EXPECT_LT.
        std::vector<size_t> found;
        const std::vector<ZMRasterizerCall> &calls = m_Log.GetCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == iName && calls[i].args.size() >= iArgs.size() &&
                std::equal(iArgs.begin(), iArgs.end(), calls[i].args.begin()))
                found.push_back(i);
        return found;
    }
    int Presents() const { return m_ManagerCalls.Count("Presents", "OnPreBackToFront"); }

    // Belongs to the engine: Make replaces it, and a test that destroys the context itself has to
    // null it.
    RenderContext *m_Context = nullptr;
    ZMRecordingManager *m_Presents = nullptr;
};

TEST_F(RenderTarget, ATargetTakesTheSurfaceUntilANullTextureGivesBackSizeViewAndProjection) {
    struct Case {
        const char *driver;
        DWORD family;
        bool refuses;
        bool copies;
    };
    for (const Case &c : {Case{"DirectX drawing into the texture", kDirectX, false, false},
                          Case{"OpenGL copying into the texture", kOpenGL, true, true}}) {
        SCOPED_TRACE(c.driver);
        Make(c.family);
        // The refusal is what sends the OpenGL context down the copy path; without it the driver
        // would accept the texture as its surface.
        if (c.refuses)
            m_Log.FailOn("SetTargetTexture");
        ZMTexture *texture = NewTarget();
        // Taken before the redirection, as these are the values the null texture has to bring
        // back.
        const YxViewportParams viewport = m_Context->GetViewportParams();
        const YxMatrix projection = Raster()->GetProjectionMatrix();
        m_Log.Clear();

        ASSERT_TRUE(m_Context->SetRenderTarget(texture, 3));
        const DWORD index = DWORD(texture->GetRstTextureIndex());
        // The offer carries the texture's index, its size and the face, here 3. A refused call is
        // logged as well, so both cases find exactly one.
        const std::vector<size_t> offered =
            Find("SetTargetTexture", {index, kTargetWidth, kTargetHeight, 3, 0});
        const std::vector<size_t> marked = Find("SetRenderState", {YXRENDERSTATE_TEXTURETARGET, 1});
        const std::vector<size_t> rebuilt = Find("SetTransformMatrix", {YXTRANSFORM_PROJECTION});
        ASSERT_EQ(offered.size(), 1u);
        ASSERT_EQ(marked.size(), 1u);
        ASSERT_EQ(rebuilt.size(), 1u);
        // The driver is asked first, then the state is set, and the projection follows last,
        // because it depends on both the new size and that state.
        EXPECT_LT(offered[0], marked[0]);
        EXPECT_LT(marked[0], rebuilt[0]) << "the projection is made for the texture";
        EXPECT_EQ(m_Context->GetCopyTarget(), c.copies ? texture : nullptr);
        EXPECT_EQ(m_Context->GetWidth(), kTargetWidth);
        EXPECT_EQ(m_Context->GetHeight(), kTargetHeight);
        EXPECT_TRUE(SameViewport(m_Context->GetViewportParams(), {0, 0, kTargetWidth, kTargetHeight}));
        EXPECT_EQ(State(YXRENDERSTATE_TEXTURETARGET), 1u);
        // Built from the context's own field of view and planes, so only the aspect, 16 / 8 = 2,
        // can make it differ from the window's projection.
        YxMatrix expected;
        expected.Perspective(m_Context->GetFov(), float(kTargetWidth) / float(kTargetHeight),
                             m_Context->GetNearPlane(), m_Context->GetFarPlane());
        EXPECT_TRUE(SameMatrix(Raster()->GetProjectionMatrix(), expected)) << "the texture's aspect";

        m_Log.Clear();
        ASSERT_TRUE(m_Context->SetRenderTarget(nullptr));
        EXPECT_EQ(m_Context->GetCopyTarget(), nullptr);
        EXPECT_EQ(m_Context->GetWidth(), kWidth);
        EXPECT_EQ(m_Context->GetHeight(), kHeight);
        EXPECT_TRUE(SameViewport(m_Context->GetViewportParams(), viewport));
        EXPECT_TRUE(SameMatrix(Raster()->GetProjectionMatrix(), projection));
        EXPECT_EQ(State(YXRENDERSTATE_TEXTURETARGET), 0u);
        // The state first: the OpenGL context converts the projection by it.
        const std::vector<size_t> state = Find("SetRenderState", {YXRENDERSTATE_TEXTURETARGET, 0});
        const std::vector<size_t> sent = Find("SetTransformMatrix", {YXTRANSFORM_PROJECTION});
        // Index 0 stands for no texture and hands drawing back to the back buffer. It is sent on
        // the copy path too, although the driver never took the texture.
        const std::vector<size_t> back = Find("SetTargetTexture", {0});
        ASSERT_EQ(state.size(), 1u);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_LT(state[0], sent[0]);
        EXPECT_LT(sent[0], back[0]) << "the back buffer comes back last";
    }
}

TEST_F(RenderTarget, ARefusedTargetChangesNothing) {
    struct Case {
        const char *what;
        DWORD family;
        bool refuses;
        bool withImage;
        bool targetSet;
    };
    // The DirectX refusal has no copy to fall back on. The second case fails before the driver is
    // involved, and in the third the target already in place blocks another one.
    for (const Case &c : {Case{"a DirectX driver refusing the texture", kDirectX, true, true, false},
                          Case{"a texture without an image", kOpenGL, false, false, false},
                          Case{"a copy target set already", kOpenGL, true, true, true}}) {
        SCOPED_TRACE(c.what);
        Make(c.family);
        if (c.refuses)
            m_Log.FailOn("SetTargetTexture");
        // This first target succeeds through the copy path, so the values saved below are its 16 x
        // 8 ones and not the window's.
        if (c.targetSet) {
            ASSERT_TRUE(m_Context->SetRenderTarget(NewTarget()));
        }
        ZMTexture *texture = New<ZMTexture>(ZMCID_TEXTURE, "Second");
        // A size unlike both the window's and the first target's would reveal a refused texture
        // that was applied in part.
        if (c.withImage)
            texture->Create(32, 32);
        const int width = m_Context->GetWidth();
        const YxViewportParams viewport = m_Context->GetViewportParams();
        const DWORD state = State(YXRENDERSTATE_TEXTURETARGET);
        const int targets = m_Log.Count("SetTargetTexture");

        EXPECT_FALSE(m_Context->SetRenderTarget(texture));
        EXPECT_EQ(m_Context->GetWidth(), width);
        EXPECT_TRUE(SameViewport(m_Context->GetViewportParams(), viewport));
        EXPECT_EQ(State(YXRENDERSTATE_TEXTURETARGET), state);
        EXPECT_NE(m_Context->GetCopyTarget(), texture);
        // Only the texture without an image is required never to reach the driver; the other cases
        // make no claim about the number of offers.
        if (!c.refuses) {
            EXPECT_EQ(m_Log.Count("SetTargetTexture"), targets) << "never offered";
        }
    }
}

TEST_F(RenderTarget, WithoutARasterizerContextNothingIsATarget) {
    // The engine is still needed to make the texture and the bare context, which itself has no
    // rasterizer context.
    Make(kOpenGL);
    RenderContext *uncreated = Uncreated();
    EXPECT_FALSE(uncreated->SetRenderTarget(NewTarget()));
    // Even the null texture reports failure here, whereas a created context accepts it with no
    // target set, as the next test shows.
    EXPECT_FALSE(uncreated->SetRenderTarget(nullptr));
}

TEST_F(RenderTarget, ANullTargetWithoutATargetKeepsTheViewAndProjection) {
    Make(kDirectX);
    // A view of 32 x 24 at 4, 6 rather than the whole surface: a call that wrongly reset the view
    // to the full size would be caught.
    m_Context->SetViewRect(YxRect(4.0f, 6.0f, 36.0f, 30.0f));
    const YxViewportParams viewport = m_Context->GetViewportParams();
    const YxMatrix projection = Raster()->GetProjectionMatrix();
    EXPECT_TRUE(m_Context->SetRenderTarget(nullptr));
    EXPECT_TRUE(SameViewport(m_Context->GetViewportParams(), viewport));
    EXPECT_TRUE(SameMatrix(Raster()->GetProjectionMatrix(), projection));
    EXPECT_EQ(m_Context->GetWidth(), kWidth);
}

TEST_F(RenderTarget, TheCopyTargetTakesEveryFrameInTheBackBuffersFormatWithoutShowingIt) {
    // madeAgain tells whether the device texture has to be created anew before the copy. Of the
    // three formats only the 16-bit one needs it; 32-bit RGB is accepted next to ARGB although it
    // has no alpha.
    struct Case {
        YX_PIXELFORMAT format;
        bool madeAgain;
    };
    // The recording context's back buffer is 32-bit ARGB.
    for (const Case &c : {Case{_16_RGB565, true}, Case{_32_RGB888, false}, Case{_32_ARGB8888, false}}) {
        SCOPED_TRACE(c.format);
        Make(kOpenGL);
        m_Log.FailOn("SetTargetTexture");
        ZMTexture *texture = NewTarget(c.format);
        ASSERT_TRUE(m_Context->SetRenderTarget(texture, 2));
        const DWORD index = DWORD(texture->GetRstTextureIndex());
        // Cleared after the target is set, so that a CreateObject found below comes from rendering
        // and not from setting up the texture.
        m_Log.Clear();
        m_ManagerCalls.Clear();

        ASSERT_EQ(m_Context->Render(kClearAll), ZMERR_OK) << "no present asked, the copy still runs";
        EXPECT_EQ(m_Log.Count("BackToFront"), 0);
        EXPECT_EQ(Presents(), 0);
        EXPECT_EQ(m_ManagerCalls.Count("Presents", "OnPostBackToFront"), 0);
        ASSERT_EQ(Find("CopyToTexture", {index}).size(), 1u);
        EXPECT_EQ(m_Log.Last("CopyToTexture")->args[3], 2u) << "the face";
        EXPECT_NE(m_Log.Last("CopyToTexture")->args[1], 0u) << "the texture's rectangle of the frame";
        EXPECT_EQ(Find("CreateObject", {index, ZMRASTERIZER_TEXTURE}).size(), c.madeAgain ? 1u : 0u);
        const ZMTextureDesc *device = Raster()->GetTextureData(index);
        ASSERT_NE(device, nullptr);
        if (c.madeAgain) {
            // Both the device texture and the format the bitmap asks for move to the back
            // buffer's, which is why the second frame creates nothing.
            EXPECT_EQ(YxImageDescToPixelFormat(device->Format), _32_ARGB8888);
            EXPECT_EQ(texture->GetBitmapData().GetDesiredVideoFormat(), _32_ARGB8888);
        }

        m_Log.Clear();
        // Asking for a present changes nothing while a copy target is set: the frame is copied
        // once more, and neither the driver's swap nor the callbacks run.
        ASSERT_EQ(m_Context->Render(kClearAll | ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        EXPECT_EQ(Find("CopyToTexture", {index}).size(), 1u);
        EXPECT_EQ(m_Log.Count("CreateObject"), 0) << "the format fits now";
        EXPECT_EQ(m_Log.Count("BackToFront"), 0);
        EXPECT_EQ(Presents(), 0);
    }
}

TEST_F(RenderTarget, ACopyTargetThatCannotTakeTheFrameIsDroppedAndFramesAreShownAgain) {
    for (bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "copy failing");
        Make(kOpenGL);
        m_Log.FailOn("SetTargetTexture");
        ZMTexture *texture = NewTarget();
        // The window's view, saved before any target exists; the end of the loop compares with it
        // after two targets have come and gone.
        const YxViewportParams viewport = m_Context->GetViewportParams();
        ASSERT_TRUE(m_Context->SetRenderTarget(texture));
        if (destroyed)
            Context().DestroyObject(texture);
        else
            m_Log.FailOn("CopyToTexture");
        m_Log.Clear();
        m_ManagerCalls.Clear();

        ASSERT_EQ(m_Context->BackToFront(ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        EXPECT_EQ(m_Context->GetCopyTarget(), nullptr);
        // A destroyed texture is noticed before any copy, so this very frame is shown. A failing
        // copy uses the frame up, and showing starts with the next one.
        EXPECT_EQ(m_Log.Count("BackToFront"), destroyed ? 1 : 0);
        ASSERT_EQ(m_Context->BackToFront(ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        // The log is not cleared between the calls, so these are totals: two shown frames after
        // the destruction, one after the failed copy. The single CopyToTexture is the failed
        // attempt, which is not repeated.
        EXPECT_EQ(m_Log.Count("BackToFront"), destroyed ? 2 : 1);
        EXPECT_EQ(Presents(), destroyed ? 2 : 1);
        EXPECT_EQ(m_Log.Count("CopyToTexture"), destroyed ? 0 : 1);

        // Another target now must not take the first one's view for the window's.
        m_Log.SucceedOn("CopyToTexture");
        ZMTexture *next = NewTarget();
        ASSERT_TRUE(m_Context->SetRenderTarget(next));
        EXPECT_EQ(m_Context->GetCopyTarget(), next);
        ASSERT_TRUE(m_Context->SetRenderTarget(nullptr));
        EXPECT_TRUE(SameViewport(m_Context->GetViewportParams(), viewport));
        EXPECT_EQ(m_Context->GetWidth(), kWidth);
    }
}

TEST_F(RenderTarget, TexturesAndSpritesOfAVanishedRasterizerContextAreMadeAgainOnTheNext) {
    for (bool changeDriver : {false, true}) {
        SCOPED_TRACE(changeDriver ? "driver changed" : "context destroyed");
        // Two drivers, so that ChangeDriver(1) has another one to go to.
        Make(kDirectX, 2);
        ZMTexture *texture = NewTarget();
        auto *sprite = New<ZMSprite>(ZMCID_SPRITE, "Sprite");
        ASSERT_TRUE(sprite->Create(8, 4));
        ASSERT_TRUE(texture->EnsureVideoMemory(m_Context));
        ASSERT_TRUE(sprite->SystemToVideoMemory(m_Context));
        ASSERT_NE(sprite->GetRasterizerContext(), nullptr);

        if (changeDriver) {
            ASSERT_TRUE(m_Context->ChangeDriver(1));
        } else {
            ASSERT_EQ(Manager()->DestroyRenderContext(m_Context), ZMERR_OK);
            // The object is gone after the destruction; the null also tells the code below to
            // create a new context.
            m_Context = nullptr;
        }
        // Neither object may keep a pointer to the rasterizer context that vanished, and freeing
        // then returns FALSE instead of reaching into it.
        EXPECT_EQ(texture->GetRasterizerContext(), nullptr);
        EXPECT_EQ(sprite->GetRasterizerContext(), nullptr);
        EXPECT_FALSE(texture->FreeVideoMemory());
        EXPECT_FALSE(sprite->FreeVideoMemory()) << "nothing left to free";

        // After a driver change the same render context goes on with its new rasterizer context;
        // only a destroyed one needs replacing.
        if (!m_Context)
            m_Context = Create(1);
        ASSERT_NE(m_Context, nullptr);
        EXPECT_TRUE(texture->EnsureVideoMemory(m_Context));
        // Compared with the current rasterizer context, so a texture still bound to the old one
        // would fail here.
        EXPECT_EQ(texture->GetRasterizerContext(), Raster());
        EXPECT_TRUE(texture->IsInVideoMemory());
        EXPECT_TRUE(sprite->SystemToVideoMemory(m_Context));
        EXPECT_EQ(sprite->GetRasterizerContext(), Raster());
        EXPECT_TRUE(sprite->IsInVideoMemory());
    }
}

} // namespace
