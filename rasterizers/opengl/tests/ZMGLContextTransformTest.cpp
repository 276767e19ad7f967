/*
 * Checks that matrices, lights, materials and clip planes given in the engine's terms reach GL in
 * a form that draws what the engine predicts. A test sets them through m_Context, draws vertices
 * lent by WorldData or ScreenData, and compares pixels or GL state with values worked out on the
 * CPU. The rule behind much of it is that GL's view space has y and z negated against the
 * engine's. Raw gl calls work on the same GL state as m_Context, so they can change it without the
 * context knowing.
 */
#include "GLContextFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct WorldVertex {
    YxVector position;
    YxVector normal;
    DWORD color;
};

// Lends pointers into ioVertices, so the vector must hold at least one vertex and stay in place
// until the last draw. Changes made to its elements in between are seen by the next draw.
YxPrimitiveData WorldData(std::vector<WorldVertex> &ioVertices) {
    YxPrimitiveData data;
    data.VertexCount = int(ioVertices.size());
    data.Flags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS;
    data.Positions = YxStridedData(&ioVertices[0].position, sizeof(WorldVertex));
    data.Normals = YxStridedData(&ioVertices[0].normal, sizeof(WorldVertex));
    data.Colors = YxStridedData(&ioVertices[0].color, sizeof(WorldVertex));
    return data;
}

// With row vectors the offset sits in the last row. In memory that is floats 12 to 14, the same
// place where GL's column-major matrices keep it.
YxMatrix Translation(float iX, float iY, float iZ) {
    YxMatrix matrix = YxMatrix::Identity();
    matrix[3] = YxVector4(iX, iY, iZ, 1.0f);
    return matrix;
}

// GL returns its matrix column by column. For column vectors that is the same sequence as the
// engine's rows for row vectors, so results compare element by element without a transpose.
std::vector<float> ReadMatrix(GLenum iWhich) {
    std::vector<float> values(16);
    glGetFloatv(iWhich, values.data());
    return values;
}

// What GL makes of a projection call of its own, on the projection stack.
template <class F> std::vector<float> GLProjection(F iCall) {
    // glFrustum and glOrtho multiply the current matrix, hence the identity first. The push and
    // pop keep the projection that the context loaded, but the projection stack stays selected
    // when this returns.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    iCall();
    std::vector<float> values = ReadMatrix(GL_PROJECTION_MATRIX);
    glPopMatrix();
    return values;
}

void ExpectNear(const std::vector<float> &iActual, const std::vector<float> &iExpected, const char *iName) {
    // The size check guards the indexing below; when it fails it leaves this helper, not the
    // calling test. The tolerance is absolute near zero and relative for large values: 1e-4 for an
    // expected 0, 1e-3 for an expected 9.
    ASSERT_EQ(iActual.size(), iExpected.size());
    for (size_t i = 0; i < iActual.size(); ++i)
        EXPECT_NEAR(iActual[i], iExpected[i], 1e-4f * (1.0f + std::fabs(iExpected[i])))
            << iName << " element " << i;
}

// The engine's convention: row vectors, depth in [0, 1], the viewport formula of the context base.
Yx2DVector Project(const YxMatrix &iWorldViewProjection, const YxVector &iPoint,
                   const YxViewportParams &iViewport) {
    // Dividing by w gives -1 to 1 across the viewport, so clip.w must not be zero. In a 64 by 48
    // viewport at the origin, (0, 0) lands at (32, 24) and (-1, 1) at the top-left corner; y is
    // subtracted because image rows grow downwards.
    YxVector4 clip;
    Yx3DMultiplyMatrixVector4(&clip, iWorldViewProjection, &iPoint);
    const float halfWidth = iViewport.Width * 0.5f, halfHeight = iViewport.Height * 0.5f;
    return {iViewport.X + halfWidth + halfWidth * clip.x / clip.w,
            iViewport.Y + halfHeight - halfHeight * clip.y / clip.w};
}

// Signed distance of p from the edge a -> b, positive inside a clockwise (on the image) triangle.
float EdgeDistance(const Yx2DVector &iA, const Yx2DVector &iB, const Yx2DVector &iP) {
    // The cross product of the edge and the vector to the point, divided by the edge's length, so
    // the two ends must differ. For a = (0, 0), b = (10, 0), p = (3, 4) it is 10 * 4 / 10 = 4: the
    // point is four pixels below a top edge that runs to the right, which is the inside.
    const float dx = iB.x - iA.x, dy = iB.y - iA.y;
    return (dx * (iP.y - iA.y) - dy * (iP.x - iA.x)) / std::sqrt(dx * dx + dy * dy);
}

using TransformTest = GLContextTest;

uint8_t Channel(DWORD iColor, int iShift) {
    return uint8_t(iColor >> iShift);
}

// Every pixel whose centre is clearly inside the triangle (clockwise on the
// image) has the colour, every one clearly outside is black; at least iMost
// of each.
void ExpectCoverage(const std::vector<DWORD> &iPixels, int iWidth, const Yx2DVector (&iCorners)[3],
                    DWORD iColor, int iMost) {
    // A pixel is inside when its smallest distance to the three edges is positive. With the
    // corners in the other order no point is positive for all three, so the inside count stays 0
    // and the check at the end fails instead of passing on an empty set. The target must have been
    // cleared to opaque black.
    const int height = int(iPixels.size()) / iWidth;
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < iWidth; ++x) {
            const Yx2DVector centre(x + 0.5f, y + 0.5f);
            float nearest = 1e9f;
            for (int e = 0; e < 3; ++e)
                nearest = std::fmin(nearest, EdgeDistance(iCorners[e], iCorners[(e + 1) % 3], centre));
            // Pixels within 1.5 of the deciding edge are skipped, because small rounding
            // differences between GL and the prediction may colour them either way.
            if (std::fabs(nearest) < 1.5f)
                continue; // too near an edge to tell
            const bool covered = nearest > 0;
            (covered ? inside : outside)++;
            ASSERT_EQ(iPixels[size_t(y) * iWidth + x], covered ? iColor : 0xFF000000u) << x << ", " << y;
        }
    EXPECT_GT(inside, iMost) << "the triangle is clockwise on the image and large";
    EXPECT_GT(outside, iMost);
}

TEST_F(TransformTest, ATriangleCoversThePixelsTheEngineProjectionPredicts) {
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    const YxViewportParams viewport = {4, 2, 56, 40, 0.0f, 1.0f};
    m_Context->SetViewport(&viewport);
    const YxMatrix world = Translation(0.3f, -0.2f, 0.5f);
    const YxMatrix view = Translation(0.1f, 0.0f, 5.0f); // a camera at z = -5 looking along +z
    YxMatrix projection;
    // The aspect ratio comes from the viewport, 56 / 40 = 1.4, and not from the surface, since
    // clip space is stretched over the viewport. The corners lie at view depths 6, 5.5 and 6.5,
    // well between the planes at 1 and 50.
    projection.Perspective(1.0f, float(viewport.Width) / float(viewport.Height), 1.0f, 50.0f);
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world);
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    std::vector<WorldVertex> triangle = {{YxVector(-1.5f, 1.0f, 0.5f), YxVector(0, 0, -1), 0xFF00FF00},
                                         {YxVector(1.2f, 0.8f, 0.0f), YxVector(0, 0, -1), 0xFF00FF00},
                                         {YxVector(0.2f, -1.2f, 1.0f), YxVector(0, 0, -1), 0xFF00FF00}};
    YxPrimitiveData data = WorldData(triangle);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));

    YxMatrix viewProjection, all;
    // The right-hand matrix is applied first: view then projection here, and world before both in
    // the next product. Project can then take a point straight from the triangle's own space to
    // pixels.
    Yx3DMultiplyMatrix4(viewProjection, projection, view);
    Yx3DMultiplyMatrix4(all, viewProjection, world);
    Yx2DVector corners[3];
    for (int i = 0; i < 3; ++i)
        corners[i] = Project(all, triangle[i].position, viewport);
    ExpectCoverage(Colors(), kWidth, corners, 0xFF00FF00u, 100);
}

struct ProjectionCase {
    const char *name;
    std::function<YxMatrix()> engine;
    std::function<void()> gl; // the same planes, in GL's view space
};

TEST_F(TransformTest, ConvertedProjectionsAreWhatGLGivesForTheSamePlanes) {
    // Near and far pass over unchanged, but GL's view y is the engine's negated, so bottom and top
    // change sign. In the first case the engine's top 1.5 and bottom -0.5 become -1.5 and 0.5, and
    // glFrustum, which takes bottom before top, gets 0.5, -1.5. In the second, top 4 and bottom -1
    // become 1.0, -4.0 for glOrtho.
    const ProjectionCase cases[] = {
        {"perspective rect",
         [] {
             YxMatrix m;
             m.PerspectiveRect(-1.0f, 2.0f, 1.5f, -0.5f, 1.0f, 30.0f);
             return m;
         },
         [] { glFrustum(-1.0, 2.0, 0.5, -1.5, 1.0, 30.0); }},
        {"orthographic rect",
         [] {
             YxMatrix m;
             m.OrthographicRect(-2.0f, 3.0f, 4.0f, -1.0f, 0.5f, 9.0f);
             return m;
         },
         [] { glOrtho(-2.0, 3.0, 1.0, -4.0, 0.5, 9.0); }},
        {"orthographic of depth 1",
         [] {
             YxMatrix m;
             m.Orthographic(0.5f, 2.0f, 3.0f, 4.0f);
             return m;
         },
         [] { glOrtho(-2.0, 2.0, 1.0, -1.0, 3.0, 4.0); }},
        {"identity", [] { return YxMatrix::Identity(); }, [] { glOrtho(-1.0, 1.0, 1.0, -1.0, 0.0, 1.0); }},
    };
    // The loaded matrix also has to stretch depth from the engine's 0 to 1 to GL's -1 to 1. In the
    // identity case glOrtho maps GL's z to -2z - 1; with z negated, engine depth 0 gives -1 and
    // depth 1 gives 1.
    for (const ProjectionCase &c : cases) {
        ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, c.engine()));
        const std::vector<float> loaded = ReadMatrix(GL_PROJECTION_MATRIX);
        ExpectNear(loaded, GLProjection(c.gl), c.name);
    }
}

TEST_F(TransformTest, TheModelViewIsWorldThenViewWithViewYAndZNegated) {
    YxMatrix world = Translation(1, 2, 3);
    world[0][1] = 0.5f;
    const YxMatrix view = Translation(-4, 5, 6);
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    // The texture matrix is set between the view and the world matrix, so the texture stack has
    // been selected by the time the world matrix has to reach the model-view stack.
    YxMatrix texture = YxMatrix::Identity();
    texture[3] = YxVector4(0.25f, 0.5f, 0, 1);
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0, texture));
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW) << "selected again after the texture matrix";
    // Negating columns 1 and 2 flips the y and z that a row vector comes out with. The last row of
    // world then view is (1 - 4, 2 + 5, 3 + 6) = (-3, 7, 9), which GL must hold as (-3, -7, -9).
    // The 0.5 in row 0 becomes -0.5.
    YxMatrix expected = m_Context->GetWorldViewMatrix();
    for (int row = 0; row < 4; ++row) {
        expected[row][1] = -expected[row][1];
        expected[row][2] = -expected[row][2];
    }
    ExpectNear(ReadMatrix(GL_MODELVIEW_MATRIX), std::vector<float>(&expected[0][0], &expected[0][0] + 16),
               "model-view");
    ExpectNear(ReadMatrix(GL_TEXTURE_MATRIX), std::vector<float>(&texture[0][0], &texture[0][0] + 16),
               "texture, as given");
}

// The context remembers the matrix stack it selected: whatever selected
// another one since, the next world matrix goes to the model-view stack.
TEST_F(TransformTest, AWorldMatrixAfterWorkOnOtherStacksReachesTheModelView) {
    const YxMatrix view = Translation(0, 0, 5);
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    YxMatrix projection;
    projection.Perspective(1.0f, float(kWidth) / kHeight, 1.0f, 20.0f);
    ZMTextureDesc spriteDesc;
    spriteDesc.Format.Width = spriteDesc.Format.Height = 2;
    spriteDesc.Format.BitsPerPixel = 32;
    spriteDesc.Format.AlphaMask = 0xFF000000;
    const DWORD sprite = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SPRITE);
    ASSERT_TRUE(m_Context->CreateObject(sprite, ZMRASTERIZER_SPRITE, &spriteDesc));
    std::vector<DWORD> texels(4, 0xFF00FF00);
    YxImageDesc spriteImage = spriteDesc.Format;
    // Two texels of 4 bytes make a line of 8. The image points at the local texels, which must
    // live until the sprite is loaded.
    spriteImage.BytesPerLine = 8;
    spriteImage.Image = reinterpret_cast<BYTE *>(texels.data());
    ASSERT_TRUE(m_Context->LoadSprite(sprite, spriteImage));
    struct ScreenVertex {
        float x, y, z, rhw;
    } corners[3] = {{4, 4, 0.5f, 1}, {20, 4, 0.5f, 1}, {4, 20, 0.5f, 1}};
    YxPrimitiveData screen;
    screen.VertexCount = 3;
    screen.Flags = YXVD_TRANSFORMED;
    screen.Positions = YxStridedData(&corners[0].x, sizeof(ScreenVertex));
    std::vector<DWORD> pixels(kWidth * kHeight, 0xFF000000);
    struct Case {
        const char *name;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"a texture matrix",
         [&] { m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + 1, Translation(1, 0, 0)); }},
        {"the projection", [&] { m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection); }},
        {"a pre-transformed draw",
         [&] { EXPECT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &screen)); }},
        {"a sprite", [&] { EXPECT_TRUE(m_Context->DrawSprite(sprite, nullptr, nullptr)); }},
        {"pixels written back",
         [&] {
             YxImageDesc image;
             // The first copy fills in the image's size and format; Image is then pointed at the
             // local pixels, which have room for the whole surface, before they are written back.
             m_Context->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
             image.Image = reinterpret_cast<BYTE *>(pixels.data());
             EXPECT_GT(m_Context->CopyFromMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), 0);
         }},
        {"a GL call past the context, then made current",
         [&] {
             // The direct call makes the context's remembered stack wrong. MakeCurrent has to put
             // that right, or the next world matrix would land on the texture stack.
             glMatrixMode(GL_TEXTURE);
             m_Context->MakeCurrent(TRUE);
         }},
    };
    // Growing by one per case, the offset makes the matrix set after the work differ from the one
    // set before it: (0, 0, 0) then (1, 2, 0) in the first case, (1, 0, 0) then (2, 2, 0) in the
    // second. A matrix that never arrives on the model-view stack therefore shows.
    float offset = 0.0f;
    for (const Case &c : cases) {
        m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, Translation(offset, 0, 0));
        c.work();
        // Read whatever stack is selected: reading selects none.
        const std::vector<float> textureBefore = ReadMatrix(GL_TEXTURE_MATRIX);
        // Kept along with the texture matrix to show that the world matrix did not overwrite
        // another stack; a wrong selection would change one of these two.
        const std::vector<float> projectionBefore = ReadMatrix(GL_PROJECTION_MATRIX);
        m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, Translation(offset += 1.0f, 2, 0));
        YxMatrix expected = m_Context->GetWorldViewMatrix();
        for (int row = 0; row < 4; ++row) {
            expected[row][1] = -expected[row][1];
            expected[row][2] = -expected[row][2];
        }
        ExpectNear(ReadMatrix(GL_MODELVIEW_MATRIX), std::vector<float>(&expected[0][0], &expected[0][0] + 16),
                   c.name);
        ExpectNear(ReadMatrix(GL_PROJECTION_MATRIX), projectionBefore, c.name);
        ExpectNear(ReadMatrix(GL_TEXTURE_MATRIX), textureBefore, c.name);
    }
}

// Clip space is the engine's with every matrix the identity: x to the
// right, y up, depth z from 0 to 1.
TEST_F(TransformTest, IdentityMatricesKeepUpAsUp) {
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, YxMatrix::Identity());
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    std::vector<WorldVertex> triangle = {{YxVector(-0.7f, 0.9f, 0.5f), YxVector(0, 0, -1), 0xFF00FF00},
                                         {YxVector(0.6f, 0.9f, 0.5f), YxVector(0, 0, -1), 0xFF00FF00},
                                         {YxVector(0.1f, 0.2f, 0.5f), YxVector(0, 0, -1), 0xFF00FF00}};
    YxPrimitiveData data = WorldData(triangle);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    const YxViewportParams viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    Yx2DVector corners[3];
    for (int i = 0; i < 3; ++i)
        corners[i] = Project(YxMatrix::Identity(), triangle[i].position, viewport);
    // The lowest corner has y = 0.2, so in 48 rows it lands at 24 - 24 * 0.2 = 19.2. Drawn upside
    // down, the triangle would lie in the bottom half instead.
    EXPECT_LT(corners[2].y, kHeight / 2.0f) << "the whole triangle in the top half";
    ExpectCoverage(Colors(), kWidth, corners, 0xFF00FF00u, 100);

    // Depths outside 0 to 1 are clipped, as every projection's are.
    for (WorldVertex &vertex : triangle)
        vertex.position.z = -0.25f;
    // The vertices were changed in place and data still points at them, so the same description
    // now draws the triangle at depth -0.25, in front of the near limit of 0.
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    const std::vector<DWORD> clipped = Colors();
    EXPECT_EQ(std::count(clipped.begin(), clipped.end(), 0xFF00FF00u), 0);
}

struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
};

YxPrimitiveData ScreenData(std::vector<ScreenVertex> &ioVertices) {
    YxPrimitiveData data;
    data.VertexCount = int(ioVertices.size());
    data.Flags = YXVD_TRANSFORMED | YXVD_COLORS;
    data.Positions = YxStridedData(&ioVertices[0].x, sizeof(ScreenVertex));
    data.Colors = YxStridedData(&ioVertices[0].color, sizeof(ScreenVertex));
    return data;
}

// Pre-transformed vertices are drawn at the screen positions they give,
// whatever their rhw; the rhw only weighs the interpolation.
TEST_F(TransformTest, PreTransformedVerticesLandWhereTheySayWhateverTheirRhw) {
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    // With culling off, the result rests on the positions alone and not on the winding of the fan.
    m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    const float nan = std::nanf("");
    WORD depthAtRhw1 = 0;
    // Dividing the positions by rhw would send 0 to infinity, -1 behind the viewer and NaN nowhere
    // at all, yet all of these must draw the same quad. The value 1 has to come first, because the
    // depth recorded for it is what the others are compared with.
    for (float rhw : {1.0f, 0.5f, 2.0f, 0.0f, -1.0f, nan}) {
        std::vector<ScreenVertex> quad = {{8, 8, 0.5f, rhw, 0xFF00FF00},
                                          {24, 8, 0.5f, rhw, 0xFF00FF00},
                                          {24, 20, 0.5f, rhw, 0xFF00FF00},
                                          {8, 20, 0.5f, rhw, 0xFF00FF00}};
        YxPrimitiveData data = ScreenData(quad);
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data));
        const std::vector<DWORD> pixels = Colors();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= 8 && x < 24 && y >= 8 && y < 20;
                ASSERT_EQ(At(pixels, x, y), inside ? 0xFF00FF00u : 0xFF000000u)
                    << rhw << ": " << x << ", " << y;
            }
        const WORD depth = Words(YXBUFFER_DEPTHBUFFER)[size_t(12) * kWidth + 12];
        if (rhw == 1.0f)
            depthAtRhw1 = depth;
        EXPECT_EQ(depth, depthAtRhw1) << rhw << ": the depth is z's";
    }

    // Colours interpolate in perspective: weighed by each corner's rhw.
    std::vector<ScreenVertex> triangle = {
        {4, 4, 0.5f, 1.0f, 0xFFFF0000}, {60, 4, 0.5f, 0.125f, 0xFF00FF00}, {4, 44, 0.5f, 0.25f, 0xFF0000FF}};
    YxPrimitiveData data = ScreenData(triangle);
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    const std::vector<DWORD> pixels = Colors();
    for (const auto &[x, y] : {std::pair{10, 10}, std::pair{30, 8}, std::pair{8, 30}, std::pair{20, 16}}) {
        // Screen-space barycentric weights of the pixel centre.
        const float px = x + 0.5f, py = y + 0.5f;
        // The triangle has its right angle at (4, 4) and legs of 56 and 40 pixels, so the weights
        // of the other two corners are plain fractions along x and y.
        const float w1 = (px - 4.0f) / 56.0f, w2 = (py - 4.0f) / 40.0f, w0 = 1.0f - w1 - w2;
        // At pixel (10, 10) the screen weights 0.721, 0.116 and 0.163 become 0.721, 0.0145 and
        // 0.0406 after rhw, with a total of 0.777. Red is then 255 * 0.721 / 0.777, about 237,
        // where plain screen interpolation would give 184. The corners are pure red, green and
        // blue, so channel c shows the share of corner c.
        const float weights[3] = {w0 * 1.0f, w1 * 0.125f, w2 * 0.25f};
        const float total = weights[0] + weights[1] + weights[2];
        const DWORD lit = At(pixels, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(lit, 16 - 8 * c), 255.0f * weights[c] / total, 3.0f)
                << x << ", " << y << " channel " << c;
    }
}

TEST_F(TransformTest, TextureIdentitiesAreLoadedOncePerStage) {
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + 1, YxMatrix::Identity()));
    // The mask keeps one bit per stage, starting at bit 3: stage 1 is 8 << 1 = 16. A matrix that
    // is not the identity clears its stage's bit.
    EXPECT_EQ(m_Context->GetTextureIdentityMask(), 8u << 1);
    YxMatrix scale = YxMatrix::Identity();
    scale[0][0] = 2.0f;
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + 1, scale));
    EXPECT_EQ(m_Context->GetTextureIdentityMask(), 0u);
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + 1, YxMatrix::Identity()));
    // Puts a scale of 2 on the selected texture unit without the context knowing, so its mask
    // still says identity. The next identity is therefore skipped and the 2 survives. This needs
    // the unit of stage 1 to be still active after the call before.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(scale); // what a reload of the identity would undo
    ASSERT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + 1, YxMatrix::Identity()));
    EXPECT_EQ(ReadMatrix(GL_TEXTURE_MATRIX)[0], 2.0f) << "an identity already there is not sent";
    EXPECT_EQ(m_Context->GetTextureIdentityMask(), 8u << 1);
}

TEST_F(TransformTest, UserMatricesAreBoundedAsInTheBase) {
    // Indexes from 256 up address the user matrices, so 256 + 3 is matrix 3 and the count becomes
    // 3 + 1 = 4. The call with 256 + 256 is one past the last slot, and 99 belongs to no
    // transform; both are refused.
    EXPECT_TRUE(m_Context->SetTransformMatrix(256 + 3, Translation(1, 2, 3)));
    EXPECT_EQ(m_Context->GetBlendMatrixCount(), 4);
    EXPECT_EQ(m_Context->GetBlendMatrix(3)[3].y, 2.0f);
    EXPECT_FALSE(m_Context->SetTransformMatrix(256 + 256, Translation(1, 2, 3)));
    EXPECT_FALSE(m_Context->SetTransformMatrix(99, Translation(1, 2, 3)));
}

TEST_F(TransformTest, TheNearerOfTwoTrianglesWinsInEitherOrder) {
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, Translation(0, 0, 4));
    YxMatrix projection;
    projection.Perspective(1.2f, float(kWidth) / kHeight, 1.0f, 20.0f);
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    auto quad = [](float iZ, DWORD iColor) {
        std::vector<WorldVertex> v;
        const YxVector corners[6] = {{-1, 1, iZ}, {1, 1, iZ},  {1, -1, iZ},
                                     {-1, 1, iZ}, {1, -1, iZ}, {-1, -1, iZ}};
        for (const YxVector &corner : corners)
            v.push_back({corner, YxVector(0, 0, -1), iColor});
        return v;
    };
    std::vector<WorldVertex> near = quad(0.0f, 0xFFFF0000), far = quad(1.0f, 0xFF0000FF);
    YxPrimitiveData nearData = WorldData(near), farData = WorldData(far);
    // The view adds 4 to z, so the red quad is at depth 4 and the blue one at 5. Order 0 draws
    // blue first and red over it; order 1 draws red first, and there the depth test has to reject
    // blue. Clearing depth in each pass keeps the first order's values out of the second.
    for (int order = 0; order < 2; ++order) {
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, order ? &nearData : &farData);
        m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, order ? &farData : &nearData);
        EXPECT_EQ(At(Colors(), kWidth / 2, kHeight / 2), 0xFFFF0000u) << "order " << order;
    }
}

// ---------------------------------------------------------------------------
// Lights and materials

using LightTest = GLContextTest;

TEST_F(LightTest, AQuadFacingADirectionalLightShowsTheLightingEquation) {
    // The members are diffuse, ambient, specular, emissive and power. The power of 0 switches the
    // highlight off although the material and the light both have a full specular colour, which is
    // why the expected sum has no specular term.
    const YxMaterialParams material = {
        {0.8f, 0.6f, 0.4f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {1, 1, 1, 1}, {0.1f, 0.0f, 0.05f, 0.0f}, 0.0f};
    ASSERT_TRUE(m_Context->SetMaterial(&material));
    YxLightParams light;
    light.Type = YX_LIGHTDIREC;
    light.Diffuse[0] = 1.0f, light.Diffuse[1] = 0.5f, light.Diffuse[2] = 0.25f, light.Diffuse[3] = 1.0f;
    light.Ambient[0] = light.Ambient[1] = light.Ambient[2] = 0.1f;
    light.Specular[0] = light.Specular[1] = light.Specular[2] = 1.0f;
    // 60 degrees off the quad's normal, from above and in front.
    light.Direction = YxVector(0.0f, -std::sin(1.0471976f), std::cos(1.0471976f));
    light.Attenuation0 = 1.0f;
    ASSERT_TRUE(m_Context->SetLight(0, &light));
    ASSERT_TRUE(m_Context->EnableLight(0, TRUE));
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 1);
    const float global[3] = {0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f};
    m_Context->SetRenderState(YXRENDERSTATE_AMBIENT, 0xFF302010);
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, Translation(0, 0, 4));
    YxMatrix projection;
    projection.Perspective(1.2f, float(kWidth) / kHeight, 1.0f, 20.0f);
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    std::vector<WorldVertex> quad;
    const YxVector corners[6] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    for (const YxVector &corner : corners)
        quad.push_back({corner, YxVector(0, 0, -1), 0xFF00FF00});
    YxPrimitiveData data = WorldData(quad);
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));

    // The light travels along Direction, so the factor is the normal times the reversed direction:
    // (0, 0, -1) with (0, 0.866, -0.5) gives 0.5.
    const float facing = 0.5f; // cos 60
    const DWORD lit = At(Colors(), kWidth / 2, kHeight / 2);
    // For red the sum is 0.1 + 0.188 * 0.5 + 0.1 * 0.5 + 0.5 * 1.0 * 0.8 = 0.644, about 164 of
    // 255. The green vertex colour has no part in it: with lighting on, the material decides.
    for (int c = 0; c < 3; ++c) {
        const float expected = material.Emissive[c] + global[c] * material.Ambient[c] +
                               light.Ambient[c] * material.Ambient[c] +
                               facing * light.Diffuse[c] * material.Diffuse[c];
        EXPECT_NEAR(Channel(lit, 16 - 8 * c), std::fmin(expected, 1.0f) * 255.0f, 2.0f) << "channel " << c;
    }

    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
    m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data);
    EXPECT_EQ(At(Colors(), kWidth / 2, kHeight / 2), 0xFF00FF00u) << "vertex colours without lighting";
}

// A camera at iEye looking along iForward (rotated about y only): the view
// takes world points to the camera's right, up and forward axes.
YxMatrix ViewOf(const YxVector &iEye, const YxVector &iRight, const YxVector &iUp, const YxVector &iForward) {
    // With row vectors, column i of the view holds axis i, so a product gives the point's
    // component along that axis. The axes must be unit length and at right angles. The last row
    // subtracts the eye: for an eye at (0, 0, -5) and the world's own axes it is (0, 0, 5), the
    // same as Translation(0, 0, 5).
    YxMatrix view = YxMatrix::Identity();
    const YxVector *axes[3] = {&iRight, &iUp, &iForward};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            view[row][column] = (*axes[column])[row];
        view[3][column] = -iEye.Dot(*axes[column]);
    }
    return view;
}

float Saturate(float iValue) {
    return std::fmin(std::fmax(iValue, 0.0f), 1.0f);
}

// Lights and clip planes are given in world space: where they act does not
// depend on the view current when they were set. A square faces a camera
// turned 35 degrees about y, with a point light on its axis, so that every
// corner is lit alike and the square shows one colour.
TEST_F(LightTest, LightsAndClipPlanesFollowTheViewWhateverTheCallOrder) {
    const float angle = 0.6108652f;
    const YxVector right(std::cos(angle), 0, -std::sin(angle)), up(0, 1, 0),
        forward(std::sin(angle), 0, std::cos(angle));
    const YxVector eye(-1.0f, 0.5f, -2.0f);
    // The square lies 4 units ahead of the eye and its normal points back at it. With the light on
    // the same axis, distances and angles are equal at the four corners, so one corner's colour
    // holds for the centre pixel too.
    const YxVector centre = eye + 4.0f * forward, normal = -forward;
    const float half = 1.0f;
    const YxMaterialParams material = {{0.8f, 0.6f, 0.4f, 1.0f},
                                       {0.5f, 0.5f, 0.5f, 1.0f},
                                       {0.6f, 0.9f, 0.3f, 1},
                                       {0.05f, 0.0f, 0.02f, 0.0f},
                                       8.0f};
    YxLightParams light;
    light.Type = YX_LIGHTPOINT;
    light.Diffuse[0] = 1.0f, light.Diffuse[1] = 0.7f, light.Diffuse[2] = 0.5f;
    light.Specular[0] = light.Specular[1] = light.Specular[2] = 1.0f;
    light.Ambient[0] = light.Ambient[1] = light.Ambient[2] = 0.1f;
    light.Position = centre + 1.5f * normal;
    light.Attenuation0 = 0.5f;
    light.Attenuation1 = 0.2f;
    light.Attenuation2 = 0.1f;
    const YxVector planeNormal = right; // keeps the square's right half
    // The last component is minus the normal's product with the centre, so the plane passes
    // through the centre of the square and points further along right give positive values and are
    // kept.
    const YxVector4 plane(planeNormal.x, planeNormal.y, planeNormal.z, -planeNormal.Dot(centre));
    const DWORD ambient = 0xFF181008;
    const float global[3] = {0x18 / 255.0f, 0x10 / 255.0f, 0x08 / 255.0f};

    // GL's lighting of one corner, with a viewer at the eye.
    const YxVector corner = centre + half * right + half * up;
    YxVector toLight = light.Position - corner;
    // The light is 1.5 in front of the centre and the corner 1 across and 1 up, so the distance is
    // the root of 4.25, about 2.06. The attenuation is then 1 / (0.5 + 0.412 + 0.425), about
    // 0.748, and the diffuse factor 1.5 / 2.06, about 0.728.
    const float distance = toLight.Magnitude();
    toLight = Normalize(toLight);
    const YxVector halfway = Normalize(toLight + Normalize(eye - corner));
    const float attenuation = 1.0f / (light.Attenuation0 + light.Attenuation1 * distance +
                                      light.Attenuation2 * distance * distance);
    const float diffuse = std::fmax(normal.Dot(toLight), 0.0f);
    const float specular = diffuse > 0 ? std::pow(std::fmax(normal.Dot(halfway), 0.0f), 8.0f) : 0.0f;
    // Emissive and global ambient are not attenuated, while the light's own ambient is. The
    // specular part is clamped apart from the rest and added afterwards, so the final sum needs a
    // clamp of its own.
    float expected[3];
    for (int c = 0; c < 3; ++c)
        expected[c] =
            255.0f * Saturate(Saturate(material.Emissive[c] + global[c] * material.Ambient[c] +
                                       attenuation * (light.Ambient[c] * material.Ambient[c] +
                                                      diffuse * light.Diffuse[c] * material.Diffuse[c])) +
                              Saturate(attenuation * specular * light.Specular[c] * material.Specular[c]));

    const YxMatrix view = ViewOf(eye, right, up, forward);
    YxMatrix projection;
    projection.Perspective(1.2f, float(kWidth) / kHeight, 1.0f, 20.0f);
    YxMatrix viewProjection;
    Yx3DMultiplyMatrix4(viewProjection, projection, view);
    const YxViewportParams viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    const auto pixelOf = [&](const YxVector &iPoint) {
        const Yx2DVector at = Project(viewProjection, iPoint, viewport);
        return std::pair{int(at.x), int(at.y)};
    };
    // The square in its own space, placed by the world matrix.
    YxMatrix world = Translation(centre.x, centre.y, centre.z);
    std::vector<WorldVertex> square;
    for (const auto &[u, v] : {std::pair{-1, 1}, std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, 1},
                               std::pair{1, -1}, std::pair{-1, -1}})
        square.push_back({half * float(u) * right + half * float(v) * up, normal, 0xFF00FF00});
    YxPrimitiveData data = WorldData(square);

    struct Case {
        const char *name;
        bool beforeView;
    };
    for (const Case &c : {Case{"set before the view", true}, Case{"set after the view", false}}) {
        // An unrelated view comes first, so in the first case the light and the plane are set
        // under it and must be carried over when the real view arrives. A context that converted
        // them once and kept the result would light and cut the square in the wrong place.
        m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, Translation(0.3f, -2.0f, 7.0f));
        m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world);
        // A failed assertion inside the lambda ends the lambda alone; the test itself goes on.
        const auto place = [&] {
            ASSERT_TRUE(m_Context->SetLight(3, &light));
            ASSERT_TRUE(m_Context->SetUserClipPlane(0, plane));
        };
        if (c.beforeView)
            place();
        m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
        m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
        if (!c.beforeView)
            place();
        ASSERT_TRUE(m_Context->SetMaterial(&material));
        ASSERT_TRUE(m_Context->EnableLight(3, TRUE));
        m_Context->SetRenderState(YXRENDERSTATE_AMBIENT, ambient);
        m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 1);
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 1);

        m_Context->SetRenderState(YXRENDERSTATE_CLIPPLANEENABLE, 0);
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
        const auto [x, y] = pixelOf(centre);
        const DWORD lit = At(Colors(), x, y);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(Channel(lit, 16 - 8 * channel), expected[channel], 2.5f)
                << c.name << " channel " << channel;

        // The state is a bit mask, so 1 enables plane 0 alone. With lighting off a pixel is either
        // the green vertex colour or the black background, which makes the cut easy to read.
        m_Context->SetRenderState(YXRENDERSTATE_CLIPPLANEENABLE, 1);
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
        const std::vector<DWORD> pixels = Colors();
        // Both points are half a unit from the centre, well within the square's half width of 1,
        // so the plane is what makes them differ.
        const auto [keptX, keptY] = pixelOf(centre + 0.5f * half * right);
        const auto [cutX, cutY] = pixelOf(centre - 0.5f * half * right);
        EXPECT_EQ(At(pixels, keptX, keptY), 0xFF00FF00u) << c.name << ": the plane's side";
        EXPECT_EQ(At(pixels, cutX, cutY), 0xFF000000u) << c.name << ": the other side";
        m_Context->SetRenderState(YXRENDERSTATE_CLIPPLANEENABLE, 0);
    }
}

// Finds the exponent at which the spot's cosine falloff drops to e^-0.3, about 0.74, at an angle
// between the two cones. For falloff 1, theta 0.4 and phi 0.8 that half angle is 0.5 * (0.4 + 0.2)
// = 0.3, its cosine 0.955, and the exponent 0.3 / 0.0457, about 6.57. GL takes no more than 128,
// hence the limit.
float SpotExponentOf(float iFalloff, float iTheta, float iPhi) {
    const float f = iFalloff > 0.2f ? iFalloff : 0.2f;
    float c = std::cos(0.5f * (iTheta + (iPhi - iTheta) / (2.0f * f)));
    // Past a right angle the cosine is not positive and has no logarithm, so 0.001 stands in. A
    // cosine of exactly 1 would divide by zero, which is why the case of a cone without width
    // writes its 128 by hand.
    c = c <= 0.0f ? 0.001f : c;
    return std::fmin(-0.3f / std::log(c), 128.0f);
}

TEST_F(LightTest, SpotLightsFollowTheConeFormulasWithinWhatGLAccepts) {
    // The cutoff is half the outer angle in degrees, and 28.647888 is 90 / pi: phi 0.8 gives 22.9.
    // GL accepts 0 to 90, or 180 for no cone, so phi 4, which would give 114.6, is held at 90.
    // That case also has a half angle of 1.75 with a negative cosine, so its exponent is 0.3 /
    // log(1000), about 0.043.
    const struct {
        float falloff, theta, phi;
        float exponent, cutoff;
    } cases[] = {
        {1.0f, 0.4f, 0.8f, SpotExponentOf(1.0f, 0.4f, 0.8f), 0.8f * 28.647888f},
        {0.0f, 0.4f, 0.8f, SpotExponentOf(0.2f, 0.4f, 0.8f), 0.8f * 28.647888f}, // falloff 0 taken as 0.2
        {2.0f, 1.0f, 1.0f, SpotExponentOf(2.0f, 1.0f, 1.0f), 1.0f * 28.647888f},
        {1.0f, 0.0f, 0.0f, 128.0f, 0.0f},                          // a cone without width
        {1.0f, 3.0f, 4.0f, 0.3f / std::log(1.0f / 0.001f), 90.0f}, // beyond a half sphere
    };
    for (const auto &c : cases) {
        YxLightParams light;
        light.Type = YX_LIGHTSPOT;
        light.Direction = YxVector(0, 0, 1);
        light.Falloff = c.falloff;
        light.InnerSpotAngle = c.theta;
        light.OuterSpotAngle = c.phi;
        ASSERT_TRUE(m_Context->SetLight(1, &light));
        GLfloat exponent = -1, cutoff = -1;
        glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
        glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
        EXPECT_NEAR(exponent, c.exponent, 1e-3f * (1 + c.exponent)) << c.theta << " " << c.phi;
        EXPECT_NEAR(cutoff, c.cutoff, 1e-3f) << c.theta << " " << c.phi;
        EXPECT_GE(exponent, 0.0f);
    }
    // The same slot held a spot a moment ago, so its cone must be taken back explicitly: GL keeps
    // a light's old cutoff until a new one is sent.
    YxLightParams point;
    ASSERT_TRUE(m_Context->SetLight(1, &point));
    GLfloat cutoff = 0;
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_EQ(cutoff, 180.0f) << "a point light has no cone";
    EXPECT_FALSE(m_Context->SetLight(Driver()->m_3DCaps.MaxActiveLights, &point));
    EXPECT_FALSE(m_Context->EnableLight(Driver()->m_3DCaps.MaxActiveLights, TRUE));
}

TEST_F(LightTest, RangeAttenuationFollowsItsFormula) {
    // Without the relative flag the three factors pass through. With it, g is 1 over their sum and
    // becomes the constant: 1 / 1.75 = 0.571 in the second case. The 1 in its linear term is a1 +
    // 2 * a2 = 0.5 + 0.5, giving about 0.0327, and the quadratic term comes to about 0.00268. In
    // the third case g is 0.5 and the same sum is 2. When the factors add up to 0, all three
    // results stay 0.
    const struct {
        float a0, a1, a2, range;
        DWORD rangeRelative;
        float constant, linear, quadratic;
    } cases[] = {
        {1.0f, 0.5f, 0.25f, 0.0f, 0, 1.0f, 0.5f, 0.25f},
        // g = 1 / 1.75; linear = g² · 1 / 10; quadratic = g² · 0.25 / 100 + linear² / g
        {1.0f, 0.5f, 0.25f, 10.0f, 1, 1.0f / 1.75f, 1.0f / (1.75f * 1.75f) / 10.0f,
         0.25f / (1.75f * 1.75f) / 100.0f +
             (1.0f / (1.75f * 1.75f * 10.0f)) * (1.0f / (1.75f * 1.75f * 10.0f)) * 1.75f},
        {0.0f, 2.0f, 0.0f, 0.0f, 1, 0.5f, 0.25f * 2.0f, 0.5f * 0.5f / 0.5f}, // range 0 taken as 1
        {0.0f, 0.0f, 0.0f, 5.0f, 1, 0.0f, 0.0f, 0.0f},                       // nothing to divide by
    };
    for (const auto &c : cases) {
        YxLightParams light;
        light.Attenuation0 = c.a0;
        light.Attenuation1 = c.a1;
        light.Attenuation2 = c.a2;
        light.Range = c.range;
        light.RangeRelativeAttenuation = c.rangeRelative;
        ASSERT_TRUE(m_Context->SetLight(2, &light));
        GLfloat read[3] = {};
        glGetLightfv(GL_LIGHT2, GL_CONSTANT_ATTENUATION, &read[0]);
        glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, &read[1]);
        glGetLightfv(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, &read[2]);
        EXPECT_NEAR(read[0], c.constant, 1e-5f) << c.a0 << " " << c.range;
        EXPECT_NEAR(read[1], c.linear, 1e-5f) << c.a0 << " " << c.range;
        EXPECT_NEAR(read[2], c.quadratic, 1e-5f) << c.a0 << " " << c.range;
    }
}

TEST_F(LightTest, AMaterialWithoutPowerHasNoSpecularAndALockedOneStays) {
    YxMaterialParams material = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 0.0f};
    ASSERT_TRUE(m_Context->SetMaterial(&material));
    // Starts at 1 so that the 0 expected below can only come from GL. The material's specular
    // colour is 0.5 throughout; it is the power of 0 that suppresses it.
    GLfloat specular[4] = {1, 1, 1, 1};
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_EQ(specular[0], 0.0f);
    material.SpecularPower = 12.0f;
    ASSERT_TRUE(m_Context->SetMaterial(&material));
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(specular[0], 0.5f);
    EXPECT_EQ(shininess, 12.0f);
    // While locked, SetMaterial returns false and leaves GL alone, so the shininess is still the
    // 12 from before and not 3.
    m_Context->SetRenderState(YXRENDERSTATE_LOCKMATERIAL, 1);
    material.SpecularPower = 3.0f;
    EXPECT_FALSE(m_Context->SetMaterial(&material));
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 12.0f);
}

} // namespace
