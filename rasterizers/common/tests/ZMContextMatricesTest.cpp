/*
 * Recomputes in double precision what the context returns for matrix products, transformed
 * vertices, clip flags, box visibility and vertex blending, and compares the two. The Matrices
 * fixture loads a world, view and projection matrix and a viewport into m_Context, and its tests
 * build expectations from the same members through D, Then and Apply. The Blending fixture loads
 * four palette matrices and points m_Data at three interleaved vertices, so Expected and
 * ApplyVertexBlending read the same memory. Both fixtures load their state in the constructor, so
 * a test only sets what differs from it.
 */
#include "rasterizers/common/tests/ZMRecordingContextFixture.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Row-vector products in double precision, written out independently of the foundation.
using D4 = std::array<std::array<double, 4>, 4>;
using DVec = std::array<double, 4>;

// Copies the elements into doubles before any multiplying, so the expected products do not carry
// single-precision rounding from step to step.
D4 D(const YxMatrix &iMatrix) {
    D4 d;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d[i][j] = iMatrix[i][j];
    return d;
}

// The transform that applies a, then b.
D4 Then(const D4 &a, const D4 &b) {
    // The sum below accumulates with +=, so r has to start at zero.
    D4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Element j sums p[k] * m[k][j], so the translation in row 3 counts only in proportion to p[3]:
// fully for a point with w = 1, not at all for a direction with w = 0.
DVec Apply(const DVec &p, const D4 &m) {
    DVec r{};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            r[j] += p[k] * m[k][j];
    return r;
}

void ExpectNear(const YxMatrix &iActual, const D4 &iExpected, const char *iWhat) {
    // The tolerance grows with the expected value: 1e-4 around 0, about 0.02 around 200. Large
    // translation or projection terms therefore do not fail on float rounding alone.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(iActual[i][j], iExpected[i][j], 1e-4 * (1.0 + std::fabs(iExpected[i][j])))
                << iWhat << " [" << i << "][" << j << "]";
}

YxMatrix Rotated(const YxVector &iAxis, float iAngle, const YxVector &iPosition) {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, iAxis, iAngle);
    // With row vectors the translation belongs in row 3. Its w of 1 keeps w at 1 for points passed
    // through a chain of these matrices.
    m[3] = YxVector4(iPosition.x, iPosition.y, iPosition.z, 1.0f);
    return m;
}

class Matrices : public RecordingContextTest {
protected:
    Matrices() {
        // World and view turn about different axes and both translate, so multiplying them in the
        // wrong order gives a different matrix and fails the comparisons.
        m_World = Rotated(YxVector(0.3f, 1.0f, 0.2f), 0.7f, YxVector(1.0f, -2.0f, 3.0f));
        m_View = Rotated(YxVector(1.0f, 0.1f, 0.0f), -0.4f, YxVector(-0.5f, 0.25f, 12.0f));
        m_Projection.Perspective(1.1f, 0.75f, 0.5f, 200.0f);
        m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, m_World);
        m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, m_View);
        m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
        // The origin is not zero, so a formula that forgets it is off by 10 and 20 pixels: the
        // centre of the viewport is at (10 + 320, 20 + 240) = (330, 260).
        m_Viewport.X = 10;
        m_Viewport.Y = 20;
        m_Viewport.Width = 640;
        m_Viewport.Height = 480;
        m_Context->SetViewport(&m_Viewport);
    }

    YxMatrix m_World, m_View, m_Projection;
    YxViewportParams m_Viewport;
};

// Replaces the world and then the view, reading the product after each change without calling
// UpdateMatrices. A product kept from before either change would fail.
TEST_F(Matrices, WorldViewAppliesTheWorldFirstAndStaysCurrent) {
    ExpectNear(m_Context->GetWorldViewMatrix(), Then(D(m_World), D(m_View)), "world-view");
    const YxMatrix world = Rotated(YxVector(0.0f, 0.0f, 1.0f), 2.0f, YxVector(4.0f, 0.0f, 0.0f));
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world);
    ExpectNear(m_Context->GetWorldViewMatrix(), Then(D(world), D(m_View)), "after a new world");
    const YxMatrix view = Rotated(YxVector(0.0f, 1.0f, 0.0f), -1.0f, YxVector(0.0f, 3.0f, 8.0f));
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    ExpectNear(m_Context->GetWorldViewMatrix(), Then(D(world), D(view)), "after a new view");
}

TEST_F(Matrices, CombinedMatricesUseTheFullProjection) {
    m_Context->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION);
    // The validity mask names the products that are up to date; after the update it must hold
    // exactly the two requested bits.
    EXPECT_EQ(m_Context->GetMatrixValidity(), DWORD(ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION));
    const D4 wvp = Then(Then(D(m_World), D(m_View)), D(m_Projection));
    ExpectNear(m_Context->GetWorldViewProjectionMatrix(), wvp, "world-view-projection");
    ExpectNear(m_Context->GetViewProjectionMatrix(), Then(D(m_View), D(m_Projection)), "view-projection");

    // The world takes no part in the view-projection, so only the world-view-projection bit drops.
    // The projection is a factor of both products, so setting it clears the rest.
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    EXPECT_EQ(m_Context->GetMatrixValidity(), DWORD(ZMMATRIX_VIEWPROJECTION)) << "the view-projection holds";
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, YxMatrix::Identity());
    EXPECT_EQ(m_Context->GetMatrixValidity(), 0u);
    m_Context->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION);
    ExpectNear(m_Context->GetWorldViewProjectionMatrix(), D(m_View), "identity world and projection");
}

TEST_F(Matrices, ThePaletteGrowsToTheEntrySetAndStopsAt256) {
    YxMatrix entry = YxMatrix::Identity();
    entry[3].x = 44.0f;
    // Palette entries start at transform 256: 300 is entry 300 - 256 = 44, which makes the count
    // 45. 256 + 255 is the last entry, and 256 + 256 is refused.
    EXPECT_TRUE(m_Context->SetTransformMatrix(300, entry));
    ASSERT_EQ(m_Context->GetBlendMatrixCount(), 45);
    EXPECT_EQ(m_Context->GetBlendMatrix(44)[3].x, 44.0f);
    EXPECT_EQ(m_Context->GetBlendMatrix(10)[0].x, 1.0f) << "entries not set are the identity";
    EXPECT_TRUE(m_Context->SetTransformMatrix(256 + 255, entry));
    EXPECT_EQ(m_Context->GetBlendMatrixCount(), 256);
    EXPECT_FALSE(m_Context->SetTransformMatrix(256 + 256, entry));
    // The largest DWORD must be refused as well, not wrapped round to some low entry.
    EXPECT_FALSE(m_Context->SetTransformMatrix(0xFFFFFFFF, entry));
    EXPECT_FALSE(m_Context->SetTransformMatrix(YXTRANSFORM_TEXTURE0, entry))
        << "texture matrices are the device's";
    EXPECT_EQ(m_Context->GetBlendMatrixCount(), 256);
    // An index past the end yields the shared identity object itself, which is why addresses are
    // compared and not elements.
    EXPECT_EQ(&m_Context->GetBlendMatrix(300), &YxMatrix::Identity());
}

TEST_F(Matrices, TransformedVerticesMatchTheViewportFormula) {
    const YxVector points[] = {{0.0f, 0.0f, 0.0f},  {1.0f, 2.0f, -3.0f}, {-4.0f, 1.5f, 2.0f},
                               {0.5f, -0.5f, 9.0f}, {30.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -40.0f}};
    const int count = int(std::size(points));
    YxVector4 homogeneous[count], screen[count];
    DWORD flags[count];
    YxTransformData data;
    // The structure takes a non-const pointer but points is const, so TransformVertices must only
    // read through InVertices.
    data.InVertices = const_cast<YxVector *>(points);
    data.InStride = sizeof(YxVector);
    data.OutVertices = homogeneous;
    data.OutStride = sizeof(YxVector4);
    data.ScreenVertices = screen;
    data.ScreenStride = sizeof(YxVector4);
    data.ClipFlags = flags;
    ASSERT_TRUE(m_Context->TransformVertices(count, &data));

    const D4 wvp = Then(Then(D(m_World), D(m_View)), D(m_Projection));
    const double hw = 320.0, hh = 240.0, ox = 10.0, oy = 20.0;
    // 0x3F0 is all six plane bits, 16 to 512, together. Each vertex is ANDed in, so a bit survives
    // only if every point lies outside that plane, which is what OffScreen has to report.
    DWORD common = 0x3F0;
    for (int i = 0; i < count; ++i) {
        const DVec h = Apply({points[i].x, points[i].y, points[i].z, 1.0}, wvp);
        DWORD expected = 0;
        // The tests are strict, so a point exactly on a plane is not flagged. They are made before
        // the division by w, so a negative w can set opposite flags together: x = 0 with w = -5
        // satisfies both 0 < 5 and 0 > -5.
        expected |= h[0] < -h[3] ? 16 : 0;
        expected |= h[0] > h[3] ? 32 : 0;
        expected |= h[1] < -h[3] ? 128 : 0;
        expected |= h[1] > h[3] ? 64 : 0;
        expected |= h[2] < 0 ? 256 : 0;
        expected |= h[2] > h[3] ? 512 : 0;
        common &= expected;
        EXPECT_EQ(flags[i], expected) << i;
        const double rhw = 1.0 / h[3];
        // Clip y points up and screen y down, hence the minus: y/w = 1 lands on 20 + 240 - 240 =
        // 20, the top edge, and -1 on 500. Depth is z/w with no further scaling.
        const double x = ox + hw + hw * h[0] * rhw, y = oy + hh - hh * h[1] * rhw, z = h[2] * rhw;
        EXPECT_NEAR(screen[i].x, x, 1e-3 * (1.0 + std::fabs(x))) << i;
        EXPECT_NEAR(screen[i].y, y, 1e-3 * (1.0 + std::fabs(y))) << i;
        EXPECT_NEAR(screen[i].z, z, 1e-4 * (1.0 + std::fabs(z))) << i;
        // The w of a screen vertex holds 1/w, while the homogeneous output keeps w itself.
        EXPECT_NEAR(screen[i].w, rhw, 1e-5 * (1.0 + std::fabs(rhw))) << i;
        EXPECT_NEAR(homogeneous[i].w, h[3], 1e-4 * (1.0 + std::fabs(h[3]))) << i;
    }
    EXPECT_EQ(data.OffScreen, common);
}

TEST_F(Matrices, ClipFlagsPerPlaneAndInCommon) {
    // With identity transforms clip space is the input: w = 1.
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, YxMatrix::Identity());
    const struct {
        YxVector point;
        DWORD flags;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0},    {{0.0f, 0.0f, -0.001f}, 256}, {{1.0f, -1.0f, 1.0f}, 0},
        {{-1.5f, 0.0f, 0.5f}, 16},  {{1.5f, 0.0f, 0.5f}, 32},     {{0.0f, 1.5f, 0.5f}, 64},
        {{0.0f, -1.5f, 0.5f}, 128}, {{0.0f, 0.0f, 1.5f}, 512},    {{2.0f, 2.0f, -1.0f}, 32 | 64 | 256},
    };
    for (const auto &c : cases) {
        // The start value matches none of the expected masks, so a flag that TransformVertices
        // leaves unwritten fails, even where 0 is expected.
        DWORD flags = 0xDEAD;
        YxTransformData data;
        data.InVertices = const_cast<YxVector *>(&c.point);
        data.InStride = sizeof(YxVector);
        data.ClipFlags = &flags;
        ASSERT_TRUE(m_Context->TransformVertices(1, &data));
        EXPECT_EQ(flags, c.flags) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(data.OffScreen, c.flags);
    }
    // The first point has flag 32 and the second 32 | 64 = 96. Their AND is 32, so the box of
    // points is off screen to the right only.
    const YxVector right[2] = {{2.0f, 0.0f, 0.5f}, {3.0f, 5.0f, 0.5f}};
    YxTransformData data;
    data.InVertices = const_cast<YxVector *>(right);
    data.InStride = sizeof(YxVector);
    ASSERT_TRUE(m_Context->TransformVertices(2, &data)) << "without outputs the flags are still found";
    EXPECT_EQ(data.OffScreen, 32u);
    EXPECT_FALSE(m_Context->TransformVertices(2, nullptr));
}

TEST_F(Matrices, BoxesOutsideCrossingAndInsideTheFrustum) {
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    // The last two arguments are the near and far distances that the boxes below are placed
    // against, 1 and 100.
    m_Projection.Perspective(1.0f, 0.75f, 1.0f, 100.0f);
    m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
    const struct {
        YxBbox box;
        // 2 means wholly inside, 1 crossing and 0 outside. The box from z = 90 to 110 spans the
        // far distance of 100 and gives 1.
        int visibility;
    } cases[] = {
        {YxBbox(YxVector(-1.0f, -1.0f, 10.0f), YxVector(1.0f, 1.0f, 12.0f)), 2},
        {YxBbox(YxVector(-1.0f, -1.0f, -12.0f), YxVector(1.0f, 1.0f, -10.0f)), 0},
        {YxBbox(YxVector(50.0f, -1.0f, 10.0f), YxVector(60.0f, 1.0f, 12.0f)), 0},
        {YxBbox(YxVector(-1.0f, -1.0f, 90.0f), YxVector(1.0f, 1.0f, 110.0f)), 1},
        {YxBbox(YxVector(-100.0f, -1.0f, 10.0f), YxVector(0.0f, 1.0f, 12.0f)), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_Context->ComputeBoxVisibility(c.box, TRUE, nullptr), c.visibility) << c.box.Min.x;

    // An object-space box goes through the world matrix; a world-space one does not.
    YxMatrix behind = YxMatrix::Identity();
    // Moves z 10..12 to -20..-18, behind the eye. The same box is then outside when taken as
    // object space, and still inside when taken as world space.
    behind[3].z = -30.0f;
    m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, behind);
    const YxBbox ahead(YxVector(-1.0f, -1.0f, 10.0f), YxVector(1.0f, 1.0f, 12.0f));
    EXPECT_EQ(m_Context->ComputeBoxVisibility(ahead, FALSE, nullptr), 0);
    // The extents come back in screen units, including the viewport origin: a box wholly inside
    // has to lie strictly between 10 and 650.
    YxRect extents;
    EXPECT_EQ(m_Context->ComputeBoxVisibility(ahead, TRUE, &extents), 2);
    EXPECT_GT(extents.left, float(m_Viewport.X));
    EXPECT_LT(extents.right, float(m_Viewport.X + m_Viewport.Width));
}

// ---------------------------------------------------------------------------
// Vertex blending

struct BlendVertex {
    // The fields are interleaved, so each stream in m_Data starts at its field in the first vertex
    // and steps by sizeof(BlendVertex).
    YxVector position;
    float weights[3];
    BYTE indices[4];
    YxVector normal;
};

class Blending : public RecordingContextTest {
protected:
    Blending() {
        for (int i = 0; i < 4; ++i) {
            m_Palette[i] = Rotated(YxVector(0.2f * i, 1.0f, 0.5f), 0.3f + 0.4f * i,
                                   YxVector(float(i), 2.0f * i, -1.0f * i));
            // Fills entries 0 to 3 only; any higher index is beyond the palette.
            m_Context->SetTransformMatrix(YXTRANSFORM_WORLDMATRIX0 + i, m_Palette[i]);
        }
        m_Vertices[0] = {{1.0f, 2.0f, 3.0f}, {0.5f, 0.25f, 0.125f}, {0, 1, 2, 3}, {0.0f, 1.0f, 0.0f}};
        m_Vertices[1] = {{-2.0f, 0.5f, 1.0f}, {0.1f, 0.6f, 0.2f}, {3, 2, 1, 0}, {1.0f, 0.0f, 0.0f}};
        // The first weight is 1, so the remainder is 0 in modes 1 to 3 and the result comes from
        // matrix 2 alone.
        m_Vertices[2] = {{0.0f, -1.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, {2, 2, 0, 1}, {0.0f, 0.0f, 1.0f}};
        m_Data.VertexCount = 3;
        // Three weights and the index slot: four weight slots.
        m_Data.Flags = YXVD_POSITIONS | YXVD_NORMALS | (YXVD_WEIGHTS1 << 3) | YXVD_MATRIXINDICES;
        m_Data.Positions = YxStridedData(&m_Vertices[0].position, sizeof(BlendVertex));
        m_Data.Weights = YxStridedData(m_Vertices[0].weights, sizeof(BlendVertex));
        m_Data.MatIndices = YxStridedData(m_Vertices[0].indices, sizeof(BlendVertex));
        m_Data.Normals = YxStridedData(&m_Vertices[0].normal, sizeof(BlendVertex));
        // The blend mode itself is left to each test; indexed blending alone does not start it.
        m_Context->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 1);
    }

    // The weighted sum the mode asks for, point (w = 1) or direction (w = 0).
    DVec Expected(int iVertex, DWORD iMode, double iW) const {
        const BlendVertex &v = m_Vertices[iVertex];
        // iW only selects the input: non-zero takes the position with w = 1, zero the normal with
        // w = 0, which keeps the palette's translations out of normals.
        const DVec p = iW ? DVec{v.position.x, v.position.y, v.position.z, 1.0}
                          : DVec{v.normal.x, v.normal.y, v.normal.z, 0.0};
        std::vector<double> factors;
        if (iMode == 256) {
            factors = {1.0};
        } else {
            // Mode n reads n weights and gives the next matrix what is left of 1. For vertex 0 in
            // mode 2 that is 0.5, 0.25 and 1 - 0.75 = 0.25 on matrices 0, 1 and 2. Mode 256 uses
            // the first index at full weight.
            double rest = 1.0;
            for (DWORD k = 0; k < iMode; ++k) {
                factors.push_back(v.weights[k]);
                rest -= v.weights[k];
            }
            factors.push_back(rest);
        }
        DVec sum{};
        for (size_t k = 0; k < factors.size(); ++k) {
            const DVec moved = Apply(p, D(m_Palette[v.indices[k]]));
            for (int j = 0; j < 3; ++j)
                sum[j] += factors[k] * moved[j];
        }
        return sum;
    }

    YxMatrix m_Palette[4];
    BlendVertex m_Vertices[3];
    YxPrimitiveData m_Data;
};

TEST_F(Blending, EachModeGivesTheWeightedSumOfItsMatrices) {
    for (DWORD mode : {1u, 2u, 3u, 256u}) {
        m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, mode);
        const YxPrimitiveData *blended = m_Context->ApplyVertexBlending(&m_Data);
        // The result must be a separate structure, so that the caller's data keeps its weights and
        // can be blended again in the next mode.
        ASSERT_NE(blended, &m_Data) << mode;
        EXPECT_EQ(blended->Flags, DWORD(YXVD_POSITIONS | YXVD_NORMALS)) << "blend bits cleared";
        EXPECT_EQ(blended->Weights.Ptr, nullptr);
        EXPECT_EQ(blended->VertexCount, 3);
        for (int v = 0; v < 3; ++v) {
            const YxVector p = YxStridedRead<YxVector>(blended->Positions.Ptr, blended->Positions.Stride, v);
            const YxVector n = YxStridedRead<YxVector>(blended->Normals.Ptr, blended->Normals.Stride, v);
            // The normals are expected as the plain weighted sum; nothing scales them back to unit
            // length.
            const DVec ep = Expected(v, mode, 1.0), en = Expected(v, mode, 0.0);
            EXPECT_NEAR(p.x, ep[0], 1e-4) << mode << " " << v;
            EXPECT_NEAR(p.y, ep[1], 1e-4) << mode << " " << v;
            EXPECT_NEAR(p.z, ep[2], 1e-4) << mode << " " << v;
            EXPECT_NEAR(n.x, en[0], 1e-5) << mode << " " << v;
            EXPECT_NEAR(n.y, en[1], 1e-5) << mode << " " << v;
            EXPECT_NEAR(n.z, en[2], 1e-5) << mode << " " << v;
        }
    }
}

TEST_F(Blending, DataIsDrawnUnchangedWithoutEverythingBlendingNeeds) {
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 2);
    // Shows that the full setup does blend, so each unchanged pointer below is due to the one
    // thing taken away.
    ASSERT_NE(m_Context->ApplyVertexBlending(&m_Data), &m_Data);
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 0);
    EXPECT_EQ(m_Context->ApplyVertexBlending(&m_Data), &m_Data) << "blending off";
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 2);
    m_Context->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 0);
    EXPECT_EQ(m_Context->ApplyVertexBlending(&m_Data), &m_Data) << "indexed blending off";
    m_Context->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 1);
    // The copy still has its weight and index pointers; clearing the flags alone must be enough to
    // stop blending.
    YxPrimitiveData plain = m_Data;
    plain.Flags = YXVD_POSITIONS | YXVD_NORMALS;
    EXPECT_EQ(m_Context->ApplyVertexBlending(&plain), &plain) << "no weights";

    ZMRecordingRasterizer other(&m_Log, {SmallTexturesDriver()});
    other.Start(nullptr);
    // Render states and palette belong to a context, so the new one needs both states set again
    // and has no matrices of its own.
    ZMRasterizerContext *fresh = other.GetDriver(0)->CreateContext();
    fresh->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 1);
    fresh->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 2);
    EXPECT_EQ(fresh->ApplyVertexBlending(&m_Data), &m_Data) << "no palette";
}

TEST_F(Blending, IndicesBeyondThePaletteUseTheIdentity) {
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 256);
    // m_Data points into m_Vertices, so these edits reach the blend directly. Mode 256 gives one
    // matrix full weight, so the identity must return the position exactly. Vertex 2 still uses a
    // real matrix and is not checked.
    m_Vertices[0].indices[0] = 200;
    m_Vertices[1].indices[0] = 255;
    const YxPrimitiveData *blended = m_Context->ApplyVertexBlending(&m_Data);
    for (int v = 0; v < 2; ++v) {
        const YxVector p = YxStridedRead<YxVector>(blended->Positions.Ptr, blended->Positions.Stride, v);
        EXPECT_EQ(p.x, m_Vertices[v].position.x);
        EXPECT_EQ(p.y, m_Vertices[v].position.y);
        EXPECT_EQ(p.z, m_Vertices[v].position.z);
    }
}

TEST_F(Blending, WeightsTheDataLacksCountAsZero) {
    // One weight and the index slot: the mode's second and third weights are 0.
    m_Data.Flags = YXVD_POSITIONS | (YXVD_WEIGHTS1 << 1) | YXVD_MATRIXINDICES;
    m_Data.Normals = YxStridedData();
    m_Context->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 3);
    const YxPrimitiveData *blended = m_Context->ApplyVertexBlending(&m_Data);
    EXPECT_EQ(blended->Normals.Ptr, nullptr);
    for (int v = 0; v < 3; ++v) {
        const BlendVertex &vertex = m_Vertices[v];
        // The second and third weights are still in memory but the flags do not declare them, so
        // they must not be read. Vertex 0 therefore gets 0.5 of matrix 0 and 1 - 0.5 of matrix 3,
        // through its fourth index.
        const double w0 = vertex.weights[0];
        const DVec p{vertex.position.x, vertex.position.y, vertex.position.z, 1.0};
        const DVec a = Apply(p, D(m_Palette[vertex.indices[0]])),
                   d = Apply(p, D(m_Palette[vertex.indices[3]]));
        const YxVector actual = YxStridedRead<YxVector>(blended->Positions.Ptr, blended->Positions.Stride, v);
        EXPECT_NEAR(actual.x, w0 * a[0] + (1 - w0) * d[0], 1e-4) << v;
        EXPECT_NEAR(actual.y, w0 * a[1] + (1 - w0) * d[1], 1e-4) << v;
        EXPECT_NEAR(actual.z, w0 * a[2] + (1 - w0) * d[2], 1e-4) << v;
    }
}

} // namespace
