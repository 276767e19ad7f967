// Scripts using "Plane", "Frustum" and "OBB": the classifications against
// implementations written here from their definitions, the frustum's
// writable accessors and the oriented box built from a placed box.

#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxGeometry.h"
#include "script/bindings/tests/ZSLGeometryFixture.h"

#include <cmath>

namespace {

// In the foundation's order of the terms, so that results compare exactly.
float Dot(const YxVector &a, const YxVector &b) {
    // Float addition isn't associative, so summing x first could change the last bit and fail the
    // comparisons made through Bits. Keep the grouping as it is.
    return (a.z * b.z + a.y * b.y) + a.x * b.x;
}

// A plane against a box: the near corner's value when it is positive, 0
// when the far corner's is not negative, else the far corner's.
float ClassifyBox(const YxPlane &p, const YxBbox &b) {
    // The near corner has the lowest value along the normal and the far corner the highest, picked
    // per axis by the sign of the normal. With normal (0, 1, 0) and m_D 0, a box from y -3 to -2
    // has dn = -3 and df = -2, so the result is -2. A box from 2 to 3 stops at dn = 2.
    YxVector nearCorner, farCorner;
    for (int i = 0; i < 3; ++i) {
        // A zero component counts as positive. Either corner would do there, as the product is
        // zero for finite corners.
        const bool positive = p.m_Normal[i] >= 0.0f;
        nearCorner[i] = positive ? b.Min[i] : b.Max[i];
        farCorner[i] = positive ? b.Max[i] : b.Min[i];
    }
    const float dn = Dot(p.m_Normal, nearCorner) + p.m_D;
    if (dn > 0.0f)
        return dn;
    const float df = Dot(p.m_Normal, farCorner) + p.m_D;
    // A far corner exactly on the plane gives 0, so a box touching from below counts as reached,
    // just as one touching from above does.
    return df >= 0.0f ? 0.0f : df;
}

YxVector Row(const YxMatrix &m, int i) {
    // Rows 0 to 2 are the images of the box's own axes, and row 3 is the translation, since points
    // are placed as c.x * m[0] + c.y * m[1] + c.z * m[2] + m[3].
    return YxVector(m[i][0], m[i][1], m[i][2]);
}
// The matrix applied to a point, with translation, as the foundation
// rounds it.
YxVector Place(const YxMatrix &m, const YxVector &p) {
    YxVector r;
    Yx3DMultiplyMatrixVector(&r, m, &p);
    return r;
}

// Holds three half-edge vectors and a centre, the same four vectors that the scripts lay out as
// ax[0] to ax[3] for XClassify. The half-edges carry the matrix's scale, so they are not unit
// axes.
struct PlacedBox {
    YxVector axes[3];
    YxVector center;
    PlacedBox(const YxBbox &b, const YxMatrix &m) {
        const YxVector h = (b.Max - b.Min) * 0.5f;
        axes[0] = Row(m, 0) * h.x, axes[1] = Row(m, 1) * h.y, axes[2] = Row(m, 2) * h.z;
        // The centre is a point and takes the translation; the half-edges above are directions and
        // must not.
        center = Place(m, (b.Max + b.Min) * 0.5f);
    }
    float Reach(const YxPlane &p) const {
        // Half the box's width along the normal. The absolute values pick the corner furthest
        // along it, whichever way the axes point. Half-edges of 0.5 along x, y and z against the
        // normal (0, 1, 0) give 0 + 0.5 + 0 = 0.5.
        return std::fabs(Dot(p.m_Normal, axes[0])) + std::fabs(Dot(p.m_Normal, axes[1])) +
               std::fabs(Dot(p.m_Normal, axes[2]));
    }
};

// The placed box's nearest value, or 0 when the plane reaches it.
float ClassifyPlaced(const YxPlane &p, const YxBbox &b, const YxMatrix &m) {
    const PlacedBox box(b, m);
    const float r = box.Reach(p), d = Dot(p.m_Normal, box.center) + p.m_D;
    // The reach is taken off towards zero on either side: with r = 0.5, d = 5 gives 4.5 and d = -5
    // gives -4.5. When d equals r or -r the box just touches and the result is 0.
    return d > r ? d - r : d < -r ? d + r : 0.0f;
}
// The centre's value, or 0 when the plane reaches the box.
float XClassify(const YxPlane &p, const PlacedBox &box) {
    const float r = box.Reach(p), d = Dot(p.m_Normal, box.center) + p.m_D;
    // Makes the same decision as ClassifyPlaced but leaves the reach in the result: d = 5 with r =
    // 0.5 gives 5, not 4.5.
    return d > r || d < -r ? d : 0.0f;
}

float ClassifyFace(const YxPlane &p, const YxVector &a, const YxVector &b, const YxVector &c) {
    // The three values are folded in pairs: t is the nearer of the first two, then the third is
    // tested against it. Values on strictly opposite sides at either step end in 0.
    const float d0 = Dot(p.m_Normal, a) + p.m_D, d1 = Dot(p.m_Normal, b) + p.m_D,
                d2 = Dot(p.m_Normal, c) + p.m_D;
    float t;
    // A first vertex on the plane takes the else branch, so t can't be positive there. Values 0,
    // 1, 2 return 0 at the d1 test.
    if (d0 > 0.0f) {
        if (d1 < 0.0f)
            return 0.0f;
        t = std::min(d0, d1);
    } else {
        if (d1 > 0.0f)
            return 0.0f;
        t = std::max(d0, d1);
    }
    if (t > 0.0f)
        return d2 < 0.0f ? 0.0f : std::min(t, d2);
    // This also handles t = 0: a positive d2 gives 0, and otherwise the maximum of 0 and d2 is 0.
    // For -3, -1, -2, t is -1 and the result is max(-1, -2) = -1.
    return d2 > 0.0f ? 0.0f : std::max(t, d2);
}

const YxPlane &FrustumPlane(const YxFrustum &f, int i) {
    // The order is part of the expected result, because ClassifyFrustum returns at the first plane
    // with the box outside. The index must be 0 to 5, and the reference returned lives no longer
    // than f.
    const YxPlane *planes[6] = {&f.GetNearPlane(),  &f.GetFarPlane(), &f.GetLeftPlane(),
                                &f.GetRightPlane(), &f.GetUpPlane(),  &f.GetBottomPlane()};
    return *planes[i];
}

// The first plane with the box outside, else the sign of the nearest plane.
template <typename Value> float ClassifyFrustum(const YxFrustum &f, Value iValue) {
    // Starts below any finite value, so that the first plane's value replaces it.
    float largest = -INFINITY;
    for (int i = 0; i < 6; ++i) {
        const float v = iValue(FrustumPlane(f, i));
        // Positive means outside, as the frustum's normals point outwards. The value returned
        // belongs to the first such plane, which need not be the one furthest from the box.
        if (v > 0.0f)
            return v;
        largest = std::max(largest, v);
    }
    // Here no plane had the box outside. The result is negative when the box lies behind all six
    // planes, and 0 when at least one crosses or touches it.
    return largest;
}

// Frustum() and CFrustum() describe the same frustum, one as script text and one as a foundation
// object. Expected values come from the second, so a change to either must be made in both.
class ZSLCullingBindingsTest : public ZSLGeometryFixture {
protected:
    // A random half-size of a box in the inputs' b.
    void RandomHalfSize(Inputs &ioIn) {
        // The lower bound above zero keeps the box's minimum corner below its maximum on each
        // axis.
        std::uniform_real_distribution<float> half(0.1f, 30.0f);
        for (int i = 0; i < 3; ++i)
            ioIn.b[i] = half(m_Random);
    }
    static std::string Frustum() {
        // Scripts that append to this text use f and must not declare eye, right, up, dir or f
        // again.
        return " Vector eye(0, 0, 0); Vector right(1, 0, 0); Vector up(0, 1, 0); Vector dir(0, 0, 1);\n"
               " Frustum f(eye, right, up, dir, 1, 100, 1.5, 0.75);\n";
    }
    static YxFrustum CFrustum() {
        return YxFrustum(YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1.0f,
                         100.0f, 1.5f, 0.75f);
    }
};

TEST_F(ZSLCullingBindingsTest, APlaneClassifiesBoxesByTheirNearestCorner) {
    // The plane is y = 0 with a unit normal, so a corner's value is simply its y and the expected
    // results can be read off the table.
    const struct {
        float min[3], max[3];
        float value;
    } cases[] = {
        {{-1, 2, -1}, {1, 3, 1}, 2},
        {{-1, -1, -1}, {1, 1, 1}, 0},
        {{-1, -3, -1}, {1, -2, 1}, -2},
        {{-1, 0, -1}, {1, 1, 1}, 0}, // touching from above
    };
    for (const auto &c : cases) {
        Inputs in;
        std::copy_n(c.min, 3, in.a);
        std::copy_n(c.max, 3, in.b);
        EXPECT_EQ(Outputs(" Plane p(0, 1, 0, 0);\n Vector lo(a0, a1, a2); Vector hi(b0, b1, b2);\n Bbox b; "
                          "b.SetCorners(lo, hi);\n"
                          " r0 = p.Classify(b);\n",
                          in, 1)[0],
                  c.value)
            << c.min[1] << " to " << c.max[1];
    }
    for (BOOL release : {FALSE, TRUE}) {
        Compile(
            " Vector normal(a0, a1, a2);\n Plane p(normal, a3);\n Vector c(c0, c1, c2); Vector h(b0, b1, "
            "b2);\n"
            " Bbox b; b.SetCenter(c, h);\n r0 = p.Classify(b);\n r1 = p.Classify(c);\n r2 = p.Distance(c);\n"
            " Vector n = p.NearestPoint(c);\n r3 = n.x; r4 = n.y; r5 = n.z;\n",
            release);
        // EXPECT_EQ lets the test go on, so the loop asks HasFailure and stops after the first
        // trial that differs. A failure in the first pass also skips the trials of the second.
        for (int trial = 0; trial < 40 && !HasFailure(); ++trial) {
            Inputs in = RandomInputs();
            // Must come after RandomInputs, since it replaces the b values with half-sizes, and
            // before Run, which hands them to the script.
            RandomHalfSize(in);
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxPlane p(YxVector(in.a[0], in.a[1], in.a[2]), in.a[3]);
            const YxVector c(in.c[0], in.c[1], in.c[2]);
            // SetCenter's corners as the script computes them.
            YxBbox scripted(c - YxVector(in.b[0], in.b[1], in.b[2]), c + YxVector(in.b[0], in.b[1], in.b[2]));
            EXPECT_EQ(Bits(Out(0)), Bits(ClassifyBox(p, scripted)));
            // The normal is used at the length it was given, so neither this value nor the
            // distance is divided by that length. The script's Distance and NearestPoint are held
            // to the same plain formulas.
            const float value = Dot(p.m_Normal, c) + p.m_D;
            EXPECT_EQ(Bits(Out(1)), Bits(value));
            EXPECT_EQ(Bits(Out(2)), Bits(std::fabs(value)));
            const YxVector foot = c - p.m_Normal * value;
            EXPECT_EQ(Out(3), foot.x);
            EXPECT_EQ(Out(4), foot.y);
            EXPECT_EQ(Out(5), foot.z);
        }
    }
}

TEST_F(ZSLCullingBindingsTest, XClassifyGivesTheCentreWhereClassifyGivesTheNearestPoint) {
    // XClassify is given the first of four consecutive vectors: three half-edges, then the centre.
    // Here the centre is at y = 5 with a half-size of 0.5, so XClassify gives 5, while Classify on
    // the same box gives the near face, 5 - 0.5 = 4.5.
    const Floats r =
        Outputs(" Plane p(0, 1, 0, 0);\n Vector ax[4];\n ax[0].x = 0.5; ax[1].y = 0.5; ax[2].z = 0.5;"
                " ax[3].y = 5;\n r0 = p.XClassify(ax[0]);\n"
                " Bbox b(0.5); b.Max.y = 5.5; b.Min.y = 4.5;\n Matrix m; m.SetIdentity();\n"
                " r1 = p.Classify(b, m);\n",
                Inputs(), 2);
    EXPECT_EQ(r, (Floats{5, 4.5f}));
    for (BOOL release : {FALSE, TRUE}) {
        Compile(MatrixScript() + " Vector normal(s, k, 1); Vector lo(-1, 2, 0); Vector hi(3, 4, 1);\n"
                                 " Plane p(normal, -3);\n Bbox b; b.SetCorners(lo, hi);\n"
                                 " r0 = p.Classify(b, m);\n Vector ax[4];\n Vector h = b.GetHalfSize();\n"
                                 " ax[0].Set(m[0].x, m[0].y, m[0].z); ax[0] *= h.x;\n"
                                 " ax[1].Set(m[1].x, m[1].y, m[1].z); ax[1] *= h.y;\n"
                                 " ax[2].Set(m[2].x, m[2].y, m[2].z); ax[2] *= h.z;\n"
                                 " Vector c = b.GetCenter();\n"
                                 " ax[3].x = c.x * m[0].x + c.y * m[1].x + c.z * m[2].x + m[3].x;\n"
                                 " ax[3].y = c.x * m[0].y + c.y * m[1].y + c.z * m[2].y + m[3].y;\n"
                                 " ax[3].z = c.x * m[0].z + c.y * m[1].z + c.z * m[2].z + m[3].z;\n"
                                 " r1 = p.XClassify(ax[0]);\n",
                release);
        for (int trial = 0; trial < 30 && !HasFailure(); ++trial) {
            const YxMatrix m = RandomPlacement();
            Inputs in = MatrixInputs(m);
            in.s = std::uniform_real_distribution<float>(-3.0f, 3.0f)(m_Random);
            // The remainder is turned into an int before 2 is subtracted, so the range is -2 to 2
            // with no unsigned wrap: a draw of 10 gives 0 - 2 = -2. The normal's z is fixed at 1,
            // so the normal is never zero.
            in.k = int(m_Random() % 5) - 2;
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxPlane p(YxVector(in.s, float(in.k), 1), -3);
            // These corners and the plane's -3 repeat the constants in the script text and must
            // change along with them.
            const YxBbox b(YxVector(-1, 2, 0), YxVector(3, 4, 1));
            EXPECT_EQ(Bits(Out(0)), Bits(ClassifyPlaced(p, b, m)));
            // The script placed the centre itself, term by term.
            PlacedBox axes(b, m);
            const YxVector c = (b.Max + b.Min) * 0.5f;
            // The constructor's centre came from Yx3DMultiplyMatrixVector, whose rounding may
            // differ from the script's written-out sum. Replacing it with the same terms in the
            // same order lets the bits match.
            for (int i = 0; i < 3; ++i)
                axes.center[i] = c.x * m[0][i] + c.y * m[1][i] + c.z * m[2][i] + m[3][i];
            EXPECT_EQ(Bits(Out(1)), Bits(XClassify(p, axes)));
        }
    }
}

TEST_F(ZSLCullingBindingsTest, AFaceGivesItsNearestVertexOrZeroAcross) {
    // The vertices' y values are their values against the plane y = 0. The rows cover both sides,
    // a crossing found at the second vertex, one found at the third (2, 2, -0.5), and vertices
    // lying on the plane.
    const struct {
        float y0, y1, y2, value;
    } cases[] = {
        {3, 1, 2, 1}, {3, -1, 2, 0}, {-3, -1, -2, -1}, {0, 1, 2, 0}, {2, 2, -0.5f, 0}, {-1, -4, 0, 0},
    };
    for (const auto &c : cases) {
        Inputs in;
        in.a[0] = c.y0, in.a[1] = c.y1, in.a[2] = c.y2;
        EXPECT_EQ(
            Outputs(" Plane p(0, 1, 0, 0);\n Vector u(1, a0, 0); Vector v(0, a1, 1); Vector w(-1, a2, 0);\n"
                    " r0 = p.ClassifyFace(u, v, w);\n",
                    in, 1)[0],
            c.value)
            << c.y0 << " " << c.y1 << " " << c.y2;
    }
    for (BOOL release : {FALSE, TRUE}) {
        Compile(
            " Vector normal(s, 1, -0.5); Vector u(a0, a1, a2); Vector v(b0, b1, b2); Vector w(c0, c1, c2);\n"
            " Plane p(normal, 2);\n r0 = p.ClassifyFace(u, v, w);\n",
            release);
        for (int trial = 0; trial < 30 && !HasFailure(); ++trial) {
            Inputs in = RandomInputs();
            // Scaled before Run, so the script's normal and the plane built below use the same s.
            in.s *= 0.01f;
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxPlane p(YxVector(in.s, 1, -0.5f), 2);
            EXPECT_EQ(Bits(Out(0)), Bits(ClassifyFace(p, YxVector(in.a[0], in.a[1], in.a[2]),
                                                      YxVector(in.b[0], in.b[1], in.b[2]),
                                                      YxVector(in.c[0], in.c[1], in.c[2]))));
        }
    }
}

TEST_F(ZSLCullingBindingsTest, PlanesAreBuiltAsTheirConstructorsSay) {
    const Floats r =
        Outputs(" Plane z;\n r0 = z.m_Normal.x; r1 = z.m_Normal.y; r2 = z.m_Normal.z; r3 = z.m_D;\n"
                " Vector n2(0, 2, 0); Vector through(5, 3, 1); Vector p0(0, 0, 1); Vector p1(1, 0, 1); "
                "Vector p2(0, 1, 1);"
                " Vector n3(1, 2, 3);\n Plane a(n2, through);\n r4 = a.m_Normal.y; r5 = a.m_D;\n"
                " Plane b(p0, p1, p2);\n r6 = b.GetNormal().z; r7 = "
                "b.m_D;\n Plane c = -b;\n r8 = c.m_Normal.z; r9 = c.m_D;\n r10 = c == b;\n"
                " r11 = -c == b;\n Plane d(n3, 4);\n r12 = d.m_Normal.z; r13 = d.m_D;\n",
                Inputs(), 14);
    // The expected values for a and b come from the foundation's own Create, which ties the script
    // constructors to it whatever length it gives the normal.
    YxPlane a, b;
    a.Create(YxVector(0, 2, 0), YxVector(5, 3, 1));
    b.Create(YxVector(0, 0, 1), YxVector(1, 0, 1), YxVector(0, 1, 1));
    EXPECT_EQ(
        r, (Floats{0, 0, 0, 0, a.m_Normal.y, a.m_D, b.m_Normal.z, b.m_D, -b.m_Normal.z, -b.m_D, 0, 1, 3, 4}));
    // Checked by hand as well, since the comparison above would still pass if Create and the
    // script were wrong alike. The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1),
    // and 1 * 1 + m_D = 0 gives -1.
    EXPECT_EQ(b.m_Normal.z, 1.0f) << "three points of the plane z = 1";
    EXPECT_EQ(b.m_D, -1.0f);
}

TEST_F(ZSLCullingBindingsTest, AFrustumGivesTheFirstPlaneOutsideOrTheSign) {
    const YxFrustum f = CFrustum();
    const struct {
        const char *what;
        YxBbox box;
        int sign;
    } cases[] = {
        {"inside", YxBbox(YxVector(-0.5f, -0.5f, 5), YxVector(0.5f, 0.5f, 6)), -1},
        {"across the far plane", YxBbox(YxVector(-0.5f, -0.5f, 90), YxVector(0.5f, 0.5f, 110)), 0},
        {"before the near plane and left", YxBbox(YxVector(-9, -0.2f, 0.1f), YxVector(-8, 0.2f, 0.5f)), 1},
        {"beyond the far plane", YxBbox(YxVector(-0.5f, -0.5f, 200), YxVector(0.5f, 0.5f, 300)), 1},
        {"wholly above", YxBbox(YxVector(-0.5f, 50, 5), YxVector(0.5f, 60, 6)), 1},
    };
    for (const auto &c : cases) {
        Inputs in;
        in.a[0] = c.box.Min.x, in.a[1] = c.box.Min.y, in.a[2] = c.box.Min.z;
        in.b[0] = c.box.Max.x, in.b[1] = c.box.Max.y, in.b[2] = c.box.Max.z;
        // The same box is classified twice, as corners and as a box placed by the identity. The
        // second reports the centre's value, so the two can differ: for z from 0.1 to 0.5 and a
        // near plane of value 1 - z, they are 0.5 and 0.7.
        const Floats r =
            Outputs(Frustum() + MatrixScript() +
                        " Vector lo(a0, a1, a2); Vector hi(b0, b1, b2);\n Bbox b; b.SetCorners(lo, hi);\n"
                        " r0 = f.Classify(b);\n m.SetIdentity();\n r1 = f.Classify(b, m);\n",
                    in, 2);
        EXPECT_EQ((r[0] > 0) - (r[0] < 0), c.sign) << c.what;
        EXPECT_EQ(Bits(r[0]),
                  Bits(ClassifyFrustum(f, [&](const YxPlane &p) { return ClassifyBox(p, c.box); })))
            << c.what;
        const PlacedBox placed(c.box, YxMatrix::Identity());
        EXPECT_EQ(Bits(r[1]),
                  Bits(ClassifyFrustum(f, [&](const YxPlane &p) { return XClassify(p, placed); })))
            << c.what;
    }
    // This box is outside both the near and the left plane, so the order of the planes decides the
    // value. The index 2 refers to the third row of the table, so rows can't be reordered freely.
    EXPECT_EQ(ClassifyBox(f.GetNearPlane(), cases[2].box), f.Classify(cases[2].box))
        << "the near plane comes first, before the left plane";
}

TEST_F(ZSLCullingBindingsTest, FrustumPointsOnAPlaneAreInside) {
    // The near and far planes lie at z = 1 and z = 100. Points exactly on them count as inside,
    // while 0.999 and 100.01 fall just outside.
    const struct {
        float x, y, z;
        float inside;
    } cases[] = {{0, 0, 1, 1}, {0, 0, 0.999f, 0}, {0, 0, 100, 1}, {0, 0, 100.01f, 0}, {0.5f, 0.2f, 50, 1}};
    for (const auto &c : cases) {
        Inputs in;
        in.a[0] = c.x, in.a[1] = c.y, in.a[2] = c.z;
        EXPECT_EQ(Outputs(Frustum() + " Vector p(a0, a1, a2);\n r0 = f.IsInside(p);\n", in, 1)[0], c.inside)
            << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(ZSLCullingBindingsTest, WritableAccessorsChangeThePlanesOnlyAtUpdate) {
    YxFrustum g = CFrustum();
    // Read before the writes below, because Update recomputes the far plane in place.
    const float farBefore = g.GetFarPlane().m_D;
    g.GetDMax() = 40.0f;
    g.GetRBound() = 2.0f;
    g.Update();
    // e is copied before f is written to, so it keeps the old values until it gets its own. r1 and
    // r2 are read between the writes and Update and must still be the old ones; r3 to r7 are read
    // after it and must match g.
    const Floats r = Outputs(
        Frustum() + " Frustum e = f;\n r0 = f.GetFarPlane().m_D;\n f.GetDMax() = 40;\n f.GetRBound() = 2;\n"
                    " r1 = f.GetFarPlane().m_D; r2 = f.GetDRatio();\n f.Update();\n"
                    " r3 = f.GetFarPlane().m_D; r4 = f.GetDRatio(); r5 = f.GetRF(); r6 = f.GetUF();\n"
                    " r7 = f.GetRightPlane().m_Normal.x;\n"
                    " e.GetDMax() = 40; e.GetRBound() = 2;\n r8 = e == f;\n"
                    " e.GetOrigin().z = 2;\n r9 = e.GetOrigin().z; r10 = e == f;\n",
        Inputs(), 11);
    const YxFrustum f = CFrustum();
    // e's planes were never updated: the planes take no part in "==".
    EXPECT_EQ(r, (Floats{farBefore, farBefore, f.GetDRatio(), g.GetFarPlane().m_D, g.GetDRatio(), g.GetRF(),
                         g.GetUF(), g.GetRightPlane().m_Normal.x, 1, 2, 0}));
}

TEST_F(ZSLCullingBindingsTest, VerticesAndTransformsForward) {
    const YxMatrix m = RandomPlacement();
    YxFrustum f = CFrustum();
    f.Transform(m);
    YxVector v[8];
    // Writes eight vertices through the pointer, so the array needs room for all of them. The
    // script passes v[0] to the same end.
    f.ComputeVertices(v);
    const Floats r = Outputs(Frustum() + MatrixScript() +
                                 " f.Transform(m);\n Vector v[8];\n f.ComputeVertices(v[0]);\n"
                                 " r0 = v[0].x; r1 = v[3].y; r2 = v[4].z; r3 = v[7].x; r4 = v[6].y;\n",
                             MatrixInputs(m), 5);
    EXPECT_EQ(r, (Floats{v[0].x, v[3].y, v[4].z, v[7].x, v[6].y}));

    YxVector outside[2];
    ZMDWORD code = MethodCode("Frustum", "ComputeVertices");
    // The array belongs to the test and not to the script's memory, so the call must be refused
    // before anything is written through it.
    EXPECT_EQ(CallBound(ZSLOP_NATIVE_METHOD, code, {Word(outside)}, &f), ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(outside[1].x, 0.0f) << "nothing written outside the script's memory";
    YxPlane plane(YxVector(0, 1, 0), 0);
    ZMDWORD result = 0;
    // The same refusal is expected of a method that reads its argument, here one that would need
    // four vectors where the array holds two.
    EXPECT_EQ(CallBound(ZSLOP_NATIVE_METHOD_FLOAT, MethodCode("Plane", "XClassify"), {Word(outside)}, &plane,
                        &result),
              ZSL_STATE_CALL_FAILED);
}

TEST_F(ZSLCullingBindingsTest, AnOrientedBoxFromAScaledPlacement) {
    // The matrix's scale goes into the extents and leaves unit axes. The box spans 5 to 13, 0 to 2
    // and 2 to 8, so the point (11, 0, 2) lies on an edge and counts as inside, 13.01 does not,
    // and a box with exactly these corners is inside too. Writing extent 1 makes p and o differ
    // until it is put back.
    const Floats r = Outputs(
        " Matrix m; m.SetIdentity();\n m[0].x = 2; m[1].y = 2; m[2].z = 2; m[3].x = 7;\n"
        " Vector lo(-1, 0, 1); Vector hi(3, 1, 4); Vector edge(11, 0, 2); Vector beyond(13.01, 0, 2);\n"
        " Vector clo(5, 0, 2); Vector chi(13, 2, 8);\n Bbox b; b.SetCorners(lo, hi);\n OBB o(b, m);\n"
        " r0 = o.GetAxis(0).x; r1 = o.GetAxis(1).y; r2 = o.GetAxis(2).z; r3 = o.GetAxis(0).y;\n"
        " r4 = o.GetExtent(0); r5 = o.GetExtent(1); r6 = o.GetExtent(2);\n"
        " r7 = o.GetCenter().x; r8 = o.GetCenter().y; r9 = o.GetCenter().z;\n"
        " r10 = o.VectorIn(edge); r11 = o.VectorIn(beyond);\n"
        " Bbox c; c.SetCorners(clo, chi);\n"
        " r12 = o.IsBoxInside(c); o.GetExtent(1) = 5; r13 = o.GetExtent(1);\n"
        " OBB p; p.Create(b, m);\n r14 = p == o; o.GetExtent(1) = 1; r15 = p == o;\n",
        Inputs(), 16);
    // Half-sizes 2, 0.5, 1.5 doubled; the centre (1, 0.5, 2.5) doubled and moved by 7 along x.
    EXPECT_EQ(r, (Floats{1, 1, 1, 0, 4, 1, 3, 9, 1, 5, 1, 0, 1, 5, 0, 1}));
}

// An axis or extent outside 0 to 2 would reach past the box: the run ends.
TEST_F(ZSLCullingBindingsTest, AnIndexOutsideTheOrientedBoxEndsTheRun) {
    const struct {
        const char *statement;
        ZMDWORD state;
    } cases[] = {
        {"r0 = o.GetAxis(2).z", ZSL_STATE_HALTED},
        {"r0 = o.GetAxis(3).z", ZSL_STATE_CALL_FAILED},
        {"r0 = o.GetExtent(-1)", ZSL_STATE_CALL_FAILED},
        {"r0 = o.GetExtent(0)", ZSL_STATE_HALTED},
    };
    for (const auto &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            // Compiled both ways, as the index check must end the run in a release script too.
            // Indices 2 and 0 are the last valid ones at either end, and 3 and -1 the first beyond
            // them.
            Compile(std::string(" Bbox b(1);\n Matrix m; m.SetIdentity();\n OBB o(b, m);\n ") + c.statement +
                        ";\n",
                    release);
            EXPECT_EQ(Run(Inputs()), c.state) << c.statement;
        }
}

} // namespace
