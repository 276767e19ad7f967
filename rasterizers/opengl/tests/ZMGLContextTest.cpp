/*
 * Runs a GL context through clears, viewports, read-backs, resizes, clip planes and draw buffers,
 * and compares what GL or the context then reports with fixed values. The usual path is a clear or
 * draw through m_Context, then a read-back whose row 0 is the top of the image. Raw gl calls read
 * whichever GL context is current, so the one under test has to be current when they run.
 */
#include "GLContextFixture.h"

#include "rasterizers/common/ZMRasterizer.h"

#include <cmath>
#include <cstring>

namespace {

// A pre-transformed vertex: pixels from the top-left corner.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
};

// The result points into ioVertices: the vector must not be empty, since the address of element 0
// is taken, and it must neither be resized nor destroyed before the draw. A stride of one whole
// ScreenVertex steps over the fields in between.
YxPrimitiveData ScreenData(std::vector<ScreenVertex> &ioVertices) {
    YxPrimitiveData data;
    data.VertexCount = int(ioVertices.size());
    data.Flags = YXVD_COLORS;
    data.Positions = YxStridedData(&ioVertices[0].x, sizeof(ScreenVertex));
    data.Colors = YxStridedData(&ioVertices[0].color, sizeof(ScreenVertex));
    return data;
}

// Two clockwise triangles (as the image shows them) covering the rectangle.
std::vector<ScreenVertex> ScreenQuad(float iLeft, float iTop, float iRight, float iBottom, float iZ,
                                     DWORD iColor) {
    return {{iLeft, iTop, iZ, 1, iColor}, {iRight, iTop, iZ, 1, iColor},    {iRight, iBottom, iZ, 1, iColor},
            {iLeft, iTop, iZ, 1, iColor}, {iRight, iBottom, iZ, 1, iColor}, {iLeft, iBottom, iZ, 1, iColor}};
}

using ClearTest = GLContextTest;

TEST_F(ClearTest, ColoursDepthAndStencilReadBackInEveryPixel) {
    for (DWORD color : {0xFF102030u, 0x80FF0000u, 0x00000000u, 0xFFFFFFFFu, 0x7F01FE80u}) {
        ASSERT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER, color, 1.0f, 0, 0, nullptr));
        const std::vector<DWORD> pixels = Colors();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        for (DWORD pixel : pixels)
            ASSERT_EQ(pixel, color) << std::hex << color;
    }
    // Depth is read back as 16-bit words, so 1.0 shows as 0xFFFF and, further down, 0.0 as 0.
    m_Context->Clear(YXCLEAR_DEPTH | YXCLEAR_STENCIL, 0, 1.0f, 0x5A, 0, nullptr);
    for (WORD depth : Words(YXBUFFER_DEPTHBUFFER))
        ASSERT_EQ(depth, 0xFFFF);
    for (WORD stencil : Words(YXBUFFER_STENCILBUFFER))
        ASSERT_EQ(stencil, 0x5A);
    m_Context->Clear(YXCLEAR_DEPTH, 0, 0.0f, 0, 0, nullptr);
    for (WORD depth : Words(YXBUFFER_DEPTHBUFFER))
        ASSERT_EQ(depth, 0);
}

TEST_F(ClearTest, TheViewportFlagClearsOnlyTheViewportMeasuredFromTheTop) {
    m_Context->Clear(YXCLEAR_BACKBUFFER, 0xFF000000, 1.0f, 0, 0, nullptr);
    const YxViewportParams viewport = {8, 4, 16, 10, 0.0f, 1.0f};
    ASSERT_TRUE(m_Context->SetViewport(&viewport));
    // 0x100 limits the clear to the viewport, x 8 to 23 and y 4 to 13 from the top. GL counts rows
    // from the bottom, so the same rectangle starts there at row kHeight - (4 + 10).
    m_Context->Clear(YXCLEAR_BACKBUFFER | 0x100, 0xFF00FF00, 1.0f, 0, 0, nullptr);
    const std::vector<DWORD> pixels = Colors();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 14;
            ASSERT_EQ(At(pixels, x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << ", " << y;
        }
    // Left on, the scissor test would cut later draws to this old rectangle; dithering has to be
    // enabled afterwards too.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
}

TEST_F(ClearTest, ARectangleReadsItsPartWithRowZeroAtTheTop) {
    m_Context->Clear(YXCLEAR_BACKBUFFER, 0xFF0000FF, 1.0f, 0, 0, nullptr);
    const YxViewportParams top = {0, 0, kWidth, 1, 0.0f, 1.0f};
    m_Context->SetViewport(&top);
    m_Context->Clear(YXCLEAR_BACKBUFFER | 0x100, 0xFFFF0000, 1.0f, 0, 0, nullptr);
    // Right and bottom are excluded, so this is 4 by 3 pixels, stored row by row: the first four
    // come from the red top row, the other eight from the blue below it.
    const YxRect corner(0, 0, 4, 3);
    const std::vector<DWORD> pixels = Colors(&corner);
    ASSERT_EQ(pixels.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixels[i], i < 4 ? 0xFFFF0000u : 0xFF0000FFu) << i;

    YxImageDesc image;
    // The rectangle runs past the 64 by 48 surface: columns 60 to 100 shrink to 4 and rows 40 to
    // 100 to 8. At 4 bytes a pixel the call returns 4 * 4 * 8 = 128.
    const YxRect beyond(60, 40, 100, 100);
    EXPECT_EQ(m_Context->CopyToMemoryBuffer(&beyond, YXBUFFER_BACKBUFFER, image), 4 * 4 * 8)
        << "clipped to the surface";
    EXPECT_EQ(image.Width, 4);
    EXPECT_EQ(image.Height, 8);
    EXPECT_EQ(image.BitsPerPixel, 32);
    EXPECT_EQ(image.AlphaMask, 0xFF000000u);
    const YxRect outside(80, 80, 90, 90);
    EXPECT_EQ(m_Context->CopyToMemoryBuffer(&outside, YXBUFFER_BACKBUFFER, image), 0);
    EXPECT_EQ(m_Context->CopyToMemoryBuffer(nullptr, YXBUFFER_TYPE(3), image), 0) << "no such buffer";
}

TEST_F(ClearTest, PreTransformedVerticesLandInPixelsFromTheTopLeft) {
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    // The viewport starts at (8, 4), yet the quad must cover x 10 to 19 and y 6 to 11:
    // pre-transformed positions count from the corner of the surface. Adding the viewport's origin
    // would move it to (18, 10).
    const YxViewportParams viewport = {8, 4, 40, 30, 0.0f, 1.0f};
    m_Context->SetViewport(&viewport);
    std::vector<ScreenVertex> quad = ScreenQuad(10, 6, 20, 12, 0.5f, 0xFFFF0000);
    YxPrimitiveData data = ScreenData(quad);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    // A pre-transformed draw leaves the projection stack selected, so whatever loads a model-view
    // matrix next has to select its own stack first.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    const std::vector<DWORD> pixels = Colors();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 6 && y < 12;
            ASSERT_EQ(At(pixels, x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << ", " << y;
        }
    EXPECT_TRUE(m_Context->IsInScene()) << "drawing begins the scene";
    EXPECT_EQ(m_Context->m_Stats->Triangles, 2u);
    EXPECT_EQ(m_Context->m_Stats->Vertices, 6u);
}

TEST_F(ClearTest, ANewContextStartsFromTheInitialState) {
    // Plain GL starts with culling, depth test and normalising off, counter-clockwise front faces,
    // GL_LESS and the normal (0, 0, 1), so these differing values show that the context's own
    // setup has run.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLfloat normal[3] = {};
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[2], -1.0f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_EQ(m_Context->GetViewport().Width, kWidth);
    EXPECT_EQ(m_Context->GetDrawBuffer(), GLenum(GL_BACK));
}

TEST_F(ClearTest, EntryPointsExistExactlyForTheExtensionsFound) {
    const ZMGLExtensions &found = Driver()->m_Found;
    const ZMGLEntryPoints &gl = m_Context->GetEntryPoints();
    // Pairs an extension flag with two function pointers that must be non-null exactly when the
    // flag is set. The swap-control case has a single function, which fills both slots.
    const struct {
        BOOL flag;
        const void *entries[2];
    } cases[] = {
        {found.Multitexture,
         {reinterpret_cast<const void *>(gl.ActiveTexture),
          reinterpret_cast<const void *>(gl.ClientActiveTexture)}},
        {found.SecondaryColor,
         {reinterpret_cast<const void *>(gl.SecondaryColorPointer),
          reinterpret_cast<const void *>(gl.SecondaryColor3ubv)}},
        {found.VertexBufferObject,
         {reinterpret_cast<const void *>(gl.BindBuffer),
          reinterpret_cast<const void *>(gl.GetBufferPointerv)}},
        {found.PointParameters,
         {reinterpret_cast<const void *>(gl.PointParameterf),
          reinterpret_cast<const void *>(gl.PointParameterfv)}},
        {found.CompiledVertexArray,
         {reinterpret_cast<const void *>(gl.LockArrays), reinterpret_cast<const void *>(gl.UnlockArrays)}},
        {found.VertexArrayRange,
         {reinterpret_cast<const void *>(gl.FlushVertexArrayRange),
          reinterpret_cast<const void *>(gl.VertexArrayRange)}},
        {found.SwapControl,
         {reinterpret_cast<const void *>(gl.SwapInterval), reinterpret_cast<const void *>(gl.SwapInterval)}},
    };
    int index = 0;
    for (const auto &c : cases) {
        for (const void *entry : c.entries)
            EXPECT_EQ(entry != nullptr, c.flag != 0) << "case " << index;
        ++index;
    }
    EXPECT_FALSE(found.VertexArrayRange) << "Mesa has no vertex-array range";
    EXPECT_TRUE(found.VertexBufferObject);

    ZMGLExtensions none;
    ZMGLEntryPoints empty;
    // The two loads take the same default extension set and differ just in the list, so
    // DrawRangeElementsBaseVertex depends on the name listed there and not on a flag.
    empty.Load(none, "");
    EXPECT_EQ(empty.BindBuffer, nullptr);
    EXPECT_EQ(empty.SwapInterval, nullptr);
    EXPECT_EQ(empty.DrawRangeElementsBaseVertex, nullptr);
    EXPECT_FALSE(empty.HasBufferObjects());
    ZMGLEntryPoints listed;
    listed.Load(none, "GL_ARB_draw_elements_base_vertex");
    EXPECT_NE(listed.DrawRangeElementsBaseVertex, nullptr) << "fetched when the driver lists it";
}

TEST_F(ClearTest, BeginningASceneResetsTheStatisticsAndStepsTheFrame) {
    m_Context->m_Stats->Triangles = 7;
    const int frame = m_Context->GetFrameCounter();
    ASSERT_TRUE(m_Context->BeginScene());
    EXPECT_TRUE(m_Context->IsInScene());
    EXPECT_EQ(m_Context->m_Stats->Triangles, 0u);
    EXPECT_EQ(m_Context->GetFrameCounter(), frame + 1);
    EXPECT_TRUE(m_Context->EndScene());
    EXPECT_FALSE(m_Context->IsInScene());
}

TEST_F(ClearTest, AZeroSizeResizeTakesTheOwnersClientSize) {
    ZMGLRasterizerContext *context = NewContext(m_Owner, 100, 80);
    ASSERT_NE(context, nullptr);
    std::vector<DWORD> events;
    // The callback captures nothing, so it converts to a plain function pointer, and the vector
    // reaches it through the user pointer. It is unset at the end because the vector is local to
    // this test.
    m_Rasterizer->SetEventCallback(
        [](ZMRasterizerContext *, DWORD iEvent, void *iEvents) {
            static_cast<std::vector<DWORD> *>(iEvents)->push_back(iEvent);
        },
        &events);
    ASSERT_TRUE(context->Resize(0, 0, 0, 0, 0));
    EXPECT_EQ(events, (std::vector<DWORD>{ZMRASTERIZER_EVENT_PRERESIZE, ZMRASTERIZER_EVENT_POSTRESIZE}));
    EXPECT_EQ(context->GetWidth(), 320);
    EXPECT_EQ(context->GetHeight(), 240);
    EXPECT_EQ(gl::GetCurrentContext(), context->GetSurface()->GetRenderingContext());
    EXPECT_EQ(gl::GetCurrentDevice(), context->GetSurface()->GetDevice());

    const YxViewportParams whole = {0, 0, 320, 240, 0.0f, 1.0f};
    context->SetViewport(&whole);
    context->Clear(YXCLEAR_BACKBUFFER, 0xFF123456, 1.0f, 0, 0, nullptr);
    GLubyte corner[4] = {};
    // With rows counted from the bottom, (319, 239) is the top-right pixel, which exists only if
    // the surface has really grown to 320 by 240. BGRA order puts blue first, so 0xFF123456 gives
    // 0x56.
    glReadPixels(319, 239, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[0], 0x56) << "the new surface has the owner's size";

    ASSERT_TRUE(context->Resize(5, 6, 50, 40, 2));
    EXPECT_EQ(context->GetWidth(), 320) << "flag 2 keeps the size";
    ASSERT_TRUE(context->Resize(0, 0, 50, 40, 1));
    EXPECT_EQ(context->GetWidth(), 50);
    m_Rasterizer->SetEventCallback(nullptr, nullptr);
}

TEST_F(ClearTest, ClipPlanesReadBackInGLsViewSpace) {
    if (Driver()->m_3DCaps.MaxClipPlanes == 0)
        GTEST_SKIP();
    ASSERT_TRUE(m_Context->SetUserClipPlane(0, YxVector4(1, 2, 3, 4)));
    YxVector4 plane;
    ASSERT_TRUE(m_Context->GetUserClipPlane(0, plane));
    EXPECT_FLOAT_EQ(plane.x, 1);
    EXPECT_FLOAT_EQ(plane.y, -2) << "view y and z are negated";
    EXPECT_FLOAT_EQ(plane.z, -3);
    EXPECT_FLOAT_EQ(plane.w, 4);

    YxMatrix view = YxMatrix::Identity();
    // A world point at z = 0 lands at view z = 2, so the plane becomes z - 2 = 0, that is (0, 0,
    // 1, -2). Negating z for GL gives (0, 0, -1, -2).
    view[3] = YxVector4(0, 0, 2, 1); // the world two units nearer
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    ASSERT_TRUE(m_Context->SetUserClipPlane(1, YxVector4(0, 0, 1, 0)));
    ASSERT_TRUE(m_Context->GetUserClipPlane(1, plane));
    EXPECT_FLOAT_EQ(plane.z, -1);
    EXPECT_FLOAT_EQ(plane.w, -2) << "the world plane z = 0 is view z = 2";
    // Plane indexes run from 0 to MaxClipPlanes - 1, so the count itself is the first index
    // refused.
    const DWORD beyond = Driver()->m_3DCaps.MaxClipPlanes;
    EXPECT_FALSE(m_Context->SetUserClipPlane(beyond, plane));
    EXPECT_FALSE(m_Context->GetUserClipPlane(beyond, plane));
}

TEST_F(ClearTest, TheDrawBufferKeepsTheLastKnownEye) {
    EXPECT_TRUE(m_Context->SetDrawBuffer(1));
    EXPECT_EQ(m_Context->GetDrawBuffer(), GLenum(GL_BACK_LEFT));
    // An unknown value such as 7 still returns true but leaves the buffer as it was, while 0 goes
    // back to GL_BACK.
    EXPECT_TRUE(m_Context->SetDrawBuffer(7));
    EXPECT_EQ(m_Context->GetDrawBuffer(), GLenum(GL_BACK_LEFT));
    EXPECT_TRUE(m_Context->SetDrawBuffer(0));
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    EXPECT_EQ(buffer, GL_BACK);
}

} // namespace
