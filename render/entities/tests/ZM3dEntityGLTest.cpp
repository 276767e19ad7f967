// A 3D entity drawn by the OpenGL rasterizer (EGL, llvmpipe) under a
// projection of the test's own, read back pixel by pixel.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMGLTestFixture.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Opaque colours, alpha first, compared as whole values with the pixels read back.
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;

struct Point2 {
    double x, y;
};

// Twice the signed area of (a, b, p): which side of a -> b the point lies on.
double Side(const Point2 &a, const Point2 &b, const Point2 &p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

class EntityGL : public ZMGLTestFixture<80, 60> {
protected:
    // Row-vector projection (x, y, z, 1) x M, divided by w, to pixels with row 0 at the top.
    Point2 ToScreen(const YxMatrix &iProjection, const YxVector &iPoint) const {
        double clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = double(iPoint.x) * iProjection[0][j] + double(iPoint.y) * iProjection[1][j] +
                      double(iPoint.z) * iProjection[2][j] + iProjection[3][j];
        // The y axis is flipped because clip space points up while rows count down: y / w = 1
        // gives row 0 and -1 gives row 60. The projections used here set w to the depth, so the
        // division is the perspective one.
        return Point2{(clip[0] / clip[3] + 1.0) * 0.5 * kWidth, (1.0 - clip[1] / clip[3]) * 0.5 * kHeight};
    }
};

TEST_F(EntityGL, APrelitEntityCoversThePixelsItsProjectedCornersEncloseInItsVertexColours) {
    // An off-centre perspective with depths 1 to 100.
    YxMatrix projection;
    projection.Clear();
    projection[0][0] = 1.4f;
    projection[1][1] = 1.9f;
    // These two entries multiply z and are then divided by w = z, so they shift the image by the
    // same amount at any depth: 0.12 * 40 = 4.8 pixels right and 0.07 * 30 = 2.1 pixels down. A
    // renderer that ignored them would miss the expected outline.
    projection[2][0] = 0.12f;
    projection[2][1] = -0.07f;
    // Together with the entry in row 3 this gives a depth of (100 / 99) * (z - 1) / z, which is 0
    // at z = 1 and 1 at z = 100.
    projection[2][2] = 100.0f / 99.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -100.0f / 99.0f;

    // Two triangles of a quad tilted in depth, each with its own colour.
    const std::array<YxVector, 4> corners = {YxVector(-2.3f, -1.7f, 6.0f), YxVector(-2.1f, 1.9f, 7.5f),
                                             YxVector(2.2f, 1.6f, 8.0f), YxVector(1.9f, -1.8f, 6.5f)};
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const DWORD colors[2] = {kRed, kGreen};
    auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Quad"));
    mesh->SetLitMode(YX_PRELITMESH);
    // Six vertices for four corners, since the triangles do not share any: with one colour on all
    // three vertices of a triangle nothing is blended, and a pixel is exactly red, green or black.
    mesh->SetVertexCount(6);
    mesh->SetFaceCount(2);
    for (int t = 0; t < 2; ++t) {
        for (int c = 0; c < 3; ++c) {
            mesh->SetVertexPosition(3 * t + c, &corners[size_t(triangles[t][c])]);
            mesh->SetVertexColor(3 * t + c, colors[t]);
        }
        mesh->SetFaceVertexIndex(t, 3 * t, 3 * t + 1, 3 * t + 2);
    }
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Entity"));
    entity->SetCurrentMesh(mesh);

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    // Must be in place before the draw, and it stays for the pick at the end, whose expected
    // distance is worked out from the same matrix.
    m_RenderContext->SetProjectionTransformationMatrix(projection);
    Raster()->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    // Both triangles run clockwise on the screen, so culling the counterclockwise ones leaves them
    // visible.
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW);
    EXPECT_TRUE(entity->Render(m_RenderContext));
    Raster()->EndScene();
    const std::vector<DWORD> pixels = Pixels();

    std::array<Point2, 4> screen;
    for (size_t k = 0; k < corners.size(); ++k)
        screen[k] = ToScreen(projection, corners[k]);
    // Pixel centres closer than this to an edge could go either way.
    constexpr double kMargin = 0.02;
    int covered = 0, compared = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Point2 centre{x + 0.5, y + 0.5};
            DWORD expected = kBlack;
            bool ambiguous = false;
            for (int t = 0; t < 2; ++t) {
                const Point2 &a = screen[size_t(triangles[t][0])], &b = screen[size_t(triangles[t][1])],
                             &c = screen[size_t(triangles[t][2])];
                const double sides[3] = {Side(a, b, centre), Side(b, c, centre), Side(c, a, centre)};
                const double lengths[3] = {std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                           std::hypot(a.x - c.x, a.y - c.y)};
                bool positive = true, negative = true;
                for (int e = 0; e < 3; ++e) {
                    // The area value divided by the edge length is the distance in pixels to the
                    // edge's whole line, not just to the edge. Some pixels beyond the ends of an
                    // edge are therefore skipped too, which the limit on skipped pixels allows
                    // for.
                    ambiguous |= std::fabs(sides[e]) / lengths[e] < kMargin;
                    positive &= sides[e] > 0.0;
                    negative &= sides[e] < 0.0;
                }
                // A point is inside when it lies on the same side of all three edges. Accepting
                // either sign makes the check independent of the winding, which turns over with
                // the flipped y axis.
                const bool inside = positive || negative;
                if (inside)
                    expected = colors[t];
            }
            if (ambiguous)
                continue;
            ++compared;
            covered += expected != kBlack;
            ASSERT_EQ(pixels[size_t(y) * kWidth + x], expected) << x << ", " << y;
        }
    // Guards against an empty success. Of the 4800 pixels fewer than 200 may be skipped as
    // ambiguous, and more than 500 must belong to the triangles.
    EXPECT_GT(covered, 500);
    EXPECT_GT(compared, kWidth * kHeight - 200);

    // A pick at the red triangle's centre meets its plane along the ray
    // from the eye through that point of the screen.
    const int x = int((screen[0].x + screen[1].x + screen[2].x) / 3.0);
    const int y = int((screen[0].y + screen[1].y + screen[2].y) / 3.0);
    // Undoes the screen mapping for the point (x, y) itself, with no half pixel added: x = 40
    // gives 0, the middle of the screen.
    const double nx = 2.0 * x / kWidth - 1.0, ny = 1.0 - 2.0 * y / kHeight;
    // The view direction at depth 1. There the projected x is d[0] * projection[0][0] +
    // projection[2][0], so solving for nx gives this quotient; y works the same way.
    const double d[3] = {(nx - projection[2][0]) / projection[0][0],
                         (ny - projection[2][1]) / projection[1][1], 1.0};
    double e1[3], e2[3], p0[3];
    for (int k = 0; k < 3; ++k) {
        p0[k] = corners[0][k];
        e1[k] = corners[1][k] - p0[k];
        e2[k] = corners[2][k] - p0[k];
    }
    // The normal of the red triangle's plane, as the cross product of two of its edges. Its length
    // does not matter, because it cancels in the division below.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    // Solves n . (t * d) = n . p0 for the ray from the eye at the origin. As d has a z of 1, t is
    // the depth of the hit, and the length of d turns it into the distance along the ray.
    const double t = (n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]) / (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]);
    const double distance = t * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    YxIntersectionDesc hit;
    ASSERT_EQ(m_RenderContext->Pick(x, y, &hit), entity) << x << ", " << y;
    // The tolerance is relative, a thousandth of the distance.
    EXPECT_NEAR(hit.Distance, distance, 1e-3 * distance);
    EXPECT_EQ(hit.FaceIndex, 0);
    // Reuses the same drawn entity: the upper left corner lies outside its outline, so the pick
    // has to come back empty.
    EXPECT_EQ(m_RenderContext->Pick(1, 1), nullptr) << "nothing was drawn in the corner";
}

// A grid whose faces are wound every which way, drawn as triangle strips,
// must leave the same pixels as the same faces drawn as a list, under
// either culling: each face keeps its own winding in the strips.
TEST_F(EntityGL, StripsOfFacesWoundEitherWayCullAsTheirFacesDo) {
    YxMatrix projection;
    projection.Clear();
    projection[0][0] = 1.4f;
    projection[1][1] = 1.9f;
    projection[2][2] = 100.0f / 99.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -100.0f / 99.0f;
    constexpr int kSide = 6;
    // Builds a new grid and entity on each call, draws them with the given culling and returns the
    // frame. List and strip runs thus differ in the mesh flag alone.
    auto drawn = [&](BOOL iStrips, YXCULL_MODE iCull) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Grid"));
        mesh->SetLitMode(YX_PRELITMESH);
        mesh->SetVertexCount((kSide + 1) * (kSide + 1));
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x) {
                // The grid is flat at z = 8 and runs from -3 to 3, so it covers about 42 by 43 of
                // the 80 by 60 pixels and each quad about 50.
                const YxVector position(float(x) - 3.0f, float(y) - 3.0f, 8.0f);
                mesh->SetVertexPosition(y * (kSide + 1) + x, &position);
                mesh->SetVertexColor(y * (kSide + 1) + x, kGreen);
            }
        mesh->SetFaceCount(2 * kSide * kSide);
        for (int y = 0, f = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x, f += 2) {
                const int v = y * (kSide + 1) + x, right = v + 1, above = v + kSide + 1;
                // The quads of one column and one row are turned over.
                const bool turned = x == 2 || y == 4;
                // Swapping the last two vertices reverses a face without moving it: quad 0 has the
                // faces (0, 1, 7) and (1, 8, 7), and turned over they would be (0, 7, 1) and (1,
                // 7, 8).
                mesh->SetFaceVertexIndex(f, v, turned ? above : right, turned ? right : above);
                mesh->SetFaceVertexIndex(f + 1, right, turned ? above : above + 1,
                                         turned ? above + 1 : above);
            }
        // Has to be set before the entity is drawn, so that the draw already finds the mesh marked
        // for strips.
        if (iStrips)
            mesh->SetFlags(mesh->GetFlags() | YXMESH_STRIPIFY);
        auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Entity"));
        entity->SetCurrentMesh(mesh);
        EXPECT_TRUE(Raster()->MakeCurrent(TRUE));
        Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
        Raster()->BeginScene();
        Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
        m_RenderContext->SetProjectionTransformationMatrix(projection);
        Raster()->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
        Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, iCull);
        EXPECT_TRUE(entity->Render(m_RenderContext));
        Raster()->EndScene();
        if (iStrips) {
            // Without this check the comparison could pass with both runs drawn as lists, and
            // would then prove nothing about strips.
            EXPECT_EQ(mesh->GetGroup(0)->m_PrimitiveType, 5) << "drawn as a strip";
        }
        return Pixels();
    };
    // Column 2 and row 4 make 11 turned quads out of 36. One culling mode shows those and the
    // other the remaining 25, so the two runs together cover both windings.
    for (YXCULL_MODE cull : {YXCULL_CCW, YXCULL_CW}) {
        SCOPED_TRACE(cull);
        const std::vector<DWORD> list = drawn(FALSE, cull), strips = drawn(TRUE, cull);
        const long covered = std::count(list.begin(), list.end(), kGreen);
        // Even the smaller set, 11 quads of about 50 pixels, is well above 300, so a blank frame
        // cannot pass.
        EXPECT_GT(covered, 300);
        EXPECT_LT(covered, long(list.size()) - 300) << "some faces are culled";
        EXPECT_EQ(strips, list);
    }
}

} // namespace
