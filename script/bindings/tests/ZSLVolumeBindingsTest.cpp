// Scripts using "Bbox", "Sphere", "Ray" and "Cone": the empty box and its
// merges, the inclusive bounds, the constructors' stored values and the
// cone's strict inside test.

#include "foundation/geometry/YxGeometry.h"
#include "script/bindings/tests/ZSLGeometryFixture.h"

#include <cmath>

namespace {

class ZSLVolumeBindingsTest : public ZSLGeometryFixture {};

TEST_F(ZSLVolumeBindingsTest, TheEmptyBoxTakesTheFirstMergedPoint) {
    Inputs in;
    in.a[0] = 3, in.a[1] = -4, in.a[2] = 5e6f;
    const Floats r = Outputs(" Bbox b;\n r0 = b.IsValid();\n r1 = b.Max.x; r2 = b.Min.y;\n"
                             " Vector p(a0, a1, a2);\n b.Merge(p);\n r3 = b.IsValid();\n" +
                                 ZSLCopyFields("b", kBoxFields, 6, 4),
                             in, 10);
    // Max and Min are tested apart: a z beyond the empty box's 1000000 moves
    // Max alone.
    EXPECT_EQ(r, (Floats{0, -1000000, 1000000, 1, 3, -4, 5e6f, 3, -4, 1000000}));
}

TEST_F(ZSLVolumeBindingsTest, BoxOperationsGiveTheirCorners) {
    const struct {
        const char *statement;
        Floats maxMin;
    } cases[] = {
        {"Bbox b(2.5)", {2.5f, 2.5f, 2.5f, -2.5f, -2.5f, -2.5f}},
        {"Bbox b; b.SetCorners(p, q)", {4, 6, 8, 1, -2, 3}},
        {"Bbox b; b.SetDimension(p, q)", {5, 4, 11, 1, -2, 3}},
        {"Bbox b; b.SetCenter(p, q)", {5, 4, 11, -3, -8, -5}},
        {"Bbox b; b.SetCorners(p, q); b.Reset()", {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}},
        {"Bbox b; b.SetCorners(p, q); Bbox c(1.5); b.Merge(c)", {4, 6, 8, -1.5f, -2, -1.5f}},
        {"Bbox b; b.SetCorners(p, q); Bbox c(1.5); b.Intersect(c)", {1.5f, 1.5f, 1.5f, 1, -1.5f, 3}},
    };
    Inputs in;
    std::copy_n(Floats{1, -2, 3}.begin(), 3, in.a);
    std::copy_n(Floats{4, 6, 8}.begin(), 3, in.b);
    for (const auto &c : cases)
        EXPECT_EQ(Outputs(std::string(" Vector p(a0, a1, a2); Vector q(b0, b1, b2);\n ") + c.statement +
                              ";\n" + ZSLCopyFields("b", kBoxFields, 6, 0),
                          in, 6),
                  c.maxMin)
            << c.statement;
}

TEST_F(ZSLVolumeBindingsTest, BoxMeasuresAndTests) {
    Inputs in;
    std::copy_n(Floats{1, -2, 3}.begin(), 3, in.a);
    std::copy_n(Floats{4, 7, 8}.begin(), 3, in.b);
    const std::string box = " Vector lo(a0, a1, a2); Vector hi(b0, b1, b2);\n Bbox b; b.SetCorners(lo, hi);\n"
                            " Vector face(4, 0, 5); Vector beyond(4.001, 0, 5); Vector o(0, 0, 0);\n"
                            " Bbox half(0.5); Bbox big(100); Bbox big2(100);\n";
    EXPECT_EQ(Outputs(box + " Vector s = b.GetSize(); Vector h = b.GetHalfSize(); Vector m = b.GetCenter();\n"
                            " r0 = s.x; r1 = s.y; r2 = s.z; r3 = h.x; r4 = h.y; r5 = h.z; r6 = m.x; r7 = m.y;"
                            " r8 = m.z;\n",
                      in, 9),
              (Floats{3, 9, 5, 1.5f, 4.5f, 2.5f, 2.5f, 2.5f, 5.5f}));
    const struct {
        const char *test;
        float expected;
    } tests[] = {
        {"b.VectorIn(lo)", 1},   // a corner
        {"b.VectorIn(face)", 1}, // on a face
        {"b.VectorIn(beyond)", 0},
        {"b.IsBoxInside(b)", 1},    // faces on faces
        {"b.IsBoxInside(half)", 0}, // x below Min.x
        {"big == big2", 1},
        {"b == big", 0},
        {"b.Classify(half, o)",
         float(YxBbox(YxVector(1, -2, 3), YxVector(4, 7, 8))
                   .Classify(YxBbox(YxVector(-0.5f), YxVector(0.5f)), YxVector(0, 0, 0)))},
    };
    for (const auto &t : tests)
        EXPECT_EQ(Outputs(box + " r0 = " + t.test + ";\n", in, 1)[0], t.expected) << t.test;
}

TEST_F(ZSLVolumeBindingsTest, DisjointBoxesIntersectToAnInvalidBox) {
    const struct {
        float min[3], max[3];
        float valid;
    } cases[] = {
        {{3, 0, 0}, {4, 1, 1}, 0},        // apart along x
        {{0, 0, -9}, {1, 1, -2}, 0},      // apart along z
        {{1, 1, 1}, {2, 2, 2}, 1},        // touching at a corner
        {{-0.5f, 0, 0}, {0.5f, 9, 9}, 1}, // overlapping
    };
    for (const auto &c : cases) {
        Inputs in;
        std::copy_n(c.min, 3, in.a);
        std::copy_n(c.max, 3, in.b);
        EXPECT_EQ(Outputs(" Bbox b(1);\n Vector lo(a0, a1, a2); Vector hi(b0, b1, b2);\n Bbox o; "
                          "o.SetCorners(lo, hi);\n"
                          " b.Intersect(o);\n r0 = b.IsValid();\n",
                          in, 1)[0],
                  c.valid)
            << c.min[0] << "," << c.min[2];
    }
}

TEST_F(ZSLVolumeBindingsTest, TransformedBoxesMatchTheForwardedCalls) {
    const YxMatrix m = RandomPlacement();
    const YxBbox box(YxVector(-1, 2, -3), YxVector(4, 5, 6));
    Inputs in = MatrixInputs(m);
    const Floats r =
        Outputs(MatrixScript() +
                    " Vector lo(-1, 2, -3); Vector hi(4, 5, 6);\n Bbox b; b.SetCorners(lo, hi);\n"
                    " Vector pts[8];\n b.TransformTo(pts[0], m);\n"
                    " r0 = pts[0].x; r1 = pts[3].y; r2 = pts[7].z; r3 = pts[5].x;\n"
                    " Bbox t; t.TransformFrom(b, m);\n" +
                    ZSLCopyFields("t", kBoxFields, 6, 4),
                in, 10);
    YxVector corners[8];
    box.TransformTo(corners, m);
    YxBbox from;
    from.TransformFrom(box, m);
    const Floats expected = {corners[0].x, corners[3].y, corners[7].z, corners[5].x, from.Max.x,
                             from.Max.y,   from.Max.z,   from.Min.x,   from.Min.y,   from.Min.z};
    EXPECT_EQ(r, expected);
}

TEST_F(ZSLVolumeBindingsTest, CornersOutsideTheScriptsMemoryEndTheRun) {
    // One vector of a host variable is not room for eight corners.
    for (BOOL release : {FALSE, TRUE}) {
        Compile(" Bbox b(1);\n Vector v;\n Matrix m; m.SetIdentity();\n b.TransformTo(v, m);\n r0 = 7;\n",
                release);
        Inputs in;
        EXPECT_EQ(Run(in), ZSL_STATE_HALTED) << "a local vector lies in the script's memory";
    }
    float outside[3] = {};
    YxMatrix identity = YxMatrix::Identity();
    YxBbox b(YxVector(-1.0f), YxVector(1.0f));
    EXPECT_EQ(CallBound(ZSLOP_NATIVE_METHOD, MethodCode("Bbox", "TransformTo"),
                        {Word(outside), Word(&identity)}, &b),
              ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(outside[0], 0.0f) << "nothing written outside the script's memory";
}

TEST_F(ZSLVolumeBindingsTest, SphereTestsCompareSquaredDistances) {
    const struct {
        float x, y, z;
        float inside, onSurface;
    } cases[] = {
        {5, 0, 0, 1, 1}, // squared distance 4 = 2 * 2
        {3, 0, 0, 1, 0}, // the centre
        {5.01f, 0, 0, 0, 0}, {3, 2, 0.001f, 0, 0}, {3, -1.5f, 1, 1, 0},
    };
    for (const auto &c : cases) {
        Inputs in;
        in.a[0] = c.x, in.a[1] = c.y, in.a[2] = c.z;
        const Floats r =
            Outputs(" Vector c(3, 0, 0); Vector c2(3, 1, 0);\n Sphere sp(c, 2); Sphere other(c2, 7);\n "
                    "Vector p(a0, a1, a2);\n"
                    " r0 = sp.IsPointInside(p);\n r1 = sp.IsPointOnSurface(p);\n"
                    " r2 = sp.Radius(); r3 = sp.Center().x;\n"
                    " sp.Radius() = 7; r4 = sp.Radius();\n sp.Center().y = 1; r5 = sp.Center().y;\n"
                    " r6 = sp == other;\n",
                    in, 7);
        EXPECT_EQ(r, (Floats{c.inside, c.onSurface, 2, 3, 7, 1, 1})) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(ZSLVolumeBindingsTest, DefaultConstructorsWriteOnlyTheirZ) {
    const struct {
        const char *type;
        int floats;
        std::vector<int> written;
        float value;
    } cases[] = {
        {"Sphere", 4, {2}, 0.0f},         {"Ray", 6, {2, 5}, 0.0f},
        {"Cone", 8, {2, 5}, 0.0f},        {"OBB", 15, {2, 5, 8, 11, 14}, 0.0f},
        {"Plane", 4, {0, 1, 2, 3}, 0.0f}, {"Bbox", 6, {0, 1, 2, 3, 4, 5}, 0.0f},
    };
    for (const auto &c : cases) {
        std::vector<float> storage(size_t(c.floats), 42.0f);
        ASSERT_EQ(CallBound(ZSLOP_NATIVE, GlobalCode((std::string("__newYx") + c.type).c_str(), {}),
                            {Word(storage.data())}),
                  ZSL_STATE_HALTED)
            << c.type;
        for (int i = 0; i < c.floats; ++i) {
            const bool written = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
            if (std::string(c.type) == "Bbox")
                EXPECT_EQ(storage[size_t(i)], i < 3 ? -1e6f : 1e6f) << c.type << " " << i;
            else
                EXPECT_EQ(storage[size_t(i)], written ? 0.0f : 42.0f) << c.type << " " << i;
        }
    }
}

TEST_F(ZSLVolumeBindingsTest, RaysKeepTheirDirectionAsGiven) {
    const struct {
        const char *make;
        Floats originDirection;
    } cases[] = {
        {"Ray r(p1, p3)", {1, 0, 0, 2, 0, 0}},
        {"int k2 = 0; Ray r(p1, p3, k2)", {1, 0, 0, 3, 0, 0}},
        {"Ray r(u, w)", {1, 2, 3, -2, 3, 0}},
    };
    for (const auto &c : cases) {
        const Floats r = Outputs(
            std::string(
                " Vector p1(1, 0, 0); Vector p3(3, 0, 0); Vector u(1, 2, 3); Vector w(-1, 5, 3);\n ") +
                c.make +
                ";\n r0 = r.GetOrigin().x; r1 = r.GetOrigin().y; r2 = r.m_Origin.z;\n"
                " r3 = r.GetDirection().x; r4 = r.m_Direction.y; r5 = r.GetDirection().z;\n",
            Inputs(), 6);
        EXPECT_EQ(r, c.originDirection) << c.make;
    }
}

TEST_F(ZSLVolumeBindingsTest, RayDistancesAndPointsMatchSinglePrecision) {
    for (BOOL release : {FALSE, TRUE}) {
        Compile(" Vector o(a0, a1, a2); Vector e(b0, b1, b2);\n Ray r(o, e); Ray same(o, e);\n Vector p(c0, "
                "c1, c2);\n"
                " r0 = r.SquareDistance(p);\n r1 = r.Distance(p);\n Vector q;\n r.Interpolate(q, s);\n"
                " r2 = q.x; r3 = q.y; r4 = q.z;\n r5 = r == same;\n"
                " r.m_Origin.x = r.m_Origin.x + 1;\n r6 = r == same;\n",
                release);
        for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
            const Inputs in = RandomInputs();
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxVector o(in.a[0], in.a[1], in.a[2]), p(in.c[0], in.c[1], in.c[2]);
            const YxVector d = YxVector(in.b[0], in.b[1], in.b[2]) - o;
            const YxVector w = p - o;
            // Products summed in the foundation's order.
            const float along = (w.z * d.z + w.y * d.y) + w.x * d.x;
            const float square = ((w.x * w.x + w.y * w.y) + w.z * w.z) - along * along;
            EXPECT_EQ(Bits(Out(0)), Bits(square));
            EXPECT_EQ(Bits(Out(1)), Bits(YxRay(o, o + d).Distance(p)));
            EXPECT_EQ(Out(2), o.x + d.x * in.s);
            EXPECT_EQ(Out(3), o.y + d.y * in.s);
            EXPECT_EQ(Out(4), o.z + d.z * in.s);
            EXPECT_EQ(Out(5), 1.0f);
            EXPECT_EQ(Out(6), 0.0f);
        }
    }
}

// The cone's inside test as its algorithm gives it: behind the apex no,
// else strictly within the half-angle.
int ConeInside(const YxVector &o, const YxVector &dir, float cosTheta, const YxVector &p) {
    const YxVector d = p - o;
    const float a = d.x * dir.x + d.y * dir.y + d.z * dir.z;
    if (a < 0.0f)
        return 0;
    return cosTheta * cosTheta * (d.x * d.x + d.y * d.y + d.z * d.z) < a * a ? 1 : 0;
}

TEST_F(ZSLVolumeBindingsTest, TheConesInsideTestIsStrict) {
    const struct {
        float angle;
        float x, y, z;
        float inside;
    } cases[] = {
        {0.0f, 0, 0, 5, 0},            // a half-angle of 0 contains nothing, not even its axis
        {0.5f, 0, 0, 0, 0},            // the apex
        {0.5f, 0, 0, -5, 0},           // behind the apex
        {0.5f, 0, 0, 5, 1},            // on the axis
        {0.7853982f, 5, 0, 5.001f, 1}, // just inside 45 degrees
        {0.7853982f, 5, 0, 4.999f, 0}, // just outside
    };
    for (const auto &c : cases) {
        Inputs in;
        in.a[0] = c.x, in.a[1] = c.y, in.a[2] = c.z, in.s = c.angle;
        const Floats r = Outputs(
            " Vector apex(0, 0, 0); Vector axis(0, 0, 1); Vector p(a0, a1, a2);\n Cone cone(apex, axis, s);\n"
            " r0 = cone.IsPointInside(p);\n r1 = cone.m_CosTheta; r2 = cone.m_SinTheta;\n",
            in, 3);
        EXPECT_EQ(r[0], c.inside) << c.angle << ": " << c.x << "," << c.z;
        EXPECT_EQ(r[1], std::cos(c.angle));
        EXPECT_EQ(r[2], std::sin(c.angle));
    }
    for (BOOL release : {FALSE, TRUE}) {
        Compile(
            " Vector p0(a0, a1, a2); Vector p1(b0, b1, b2); Vector p2(c0, c1, c2); Vector p(c2, c0, c1);\n"
            " Cone cone(p0, p1, p2);\n"
            " r0 = cone.IsPointInside(p);\n r1 = cone.m_CosTheta;\n",
            release);
        for (int trial = 0; trial < 20 && !HasFailure(); ++trial) {
            const Inputs in = RandomInputs();
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxVector p0(in.a[0], in.a[1], in.a[2]);
            const YxVector dir = Normalize(YxVector(in.b[0], in.b[1], in.b[2]) - p0);
            EXPECT_EQ(Out(0), float(ConeInside(p0, dir, Out(1), YxVector(in.c[2], in.c[0], in.c[1]))));
        }
    }
}

TEST_F(ZSLVolumeBindingsTest, AConeThroughThreePointsHasTheirAngle) {
    const Floats r = Outputs(
        " Vector p0(1, 1, 1); Vector p1(1, 1, 5); Vector p2(4, 1, 5); Vector q(1, 1, 0);\n"
        " Cone cone(p0, p1, p2);\n"
        " r0 = cone.GetDirection().z; r1 = cone.m_CosTheta; r2 = cone.m_SinTheta; r3 = cone.GetOrigin().y;\n"
        " Cone j = cone; j.m_SinTheta = 0.25;\n r4 = j == cone;\n j.m_CosTheta = 0.25;\n r5 = j == cone;\n"
        " r6 = cone.Distance(q);\n",
        Inputs(), 7);
    // w = (3, 0, 4) from the apex, |w| = 5, along the axis 4 and across it 3.
    YxCone cone(YxVector(1, 1, 1), YxVector(0, 0, 1), 0.0f);
    cone.m_CosTheta = 0.8f, cone.m_SinTheta = 0.6f;
    EXPECT_EQ(r, (Floats{1, 0.8f, 0.6f, 1, 1, 0, cone.Distance(YxVector(1, 1, 0))}));
}

TEST_F(ZSLVolumeBindingsTest, TransformsForwardToTheFoundation) {
    const YxMatrix m = RandomPlacement();
    const Floats r =
        Outputs(MatrixScript() + " Vector o(1, 2, 3); Vector e(4, 6, 3); Vector up(0, 1, 0);\n Ray r(o, "
                                 "e);\n Ray d;\n r.Transform(d, m);\n"
                                 " r0 = d.m_Origin.x; r1 = d.m_Origin.y; r2 = d.m_Direction.z;\n"
                                 " Cone cone(o, up, 0.5);\n Cone moved = cone;\n cone.Transform(moved, m);\n"
                                 " r3 = moved.m_Origin.z; r4 = moved.m_Direction.x; r5 = moved.m_CosTheta;\n",
                MatrixInputs(m), 6);
    YxRay d;
    YxRay(YxVector(1, 2, 3), YxVector(4, 6, 3)).Transform(d, m);
    const YxCone cone(YxVector(1, 2, 3), YxVector(0, 1, 0), 0.5f);
    YxCone e = cone;
    cone.Transform(e, m);
    EXPECT_EQ(r, (Floats{d.m_Origin.x, d.m_Origin.y, d.m_Direction.z, e.m_Origin.z, e.m_Direction.x,
                         e.m_CosTheta}));
}

} // namespace
