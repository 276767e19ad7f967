// Scripts calling "Intersect" and "Distance": on random inputs the very
// results and outputs of the C++ calls, which agree with sampling oracles;
// optional outputs left out keep what they held.

#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"
#include "script/bindings/tests/ZSLGeometryFixture.h"

#include <cmath>
#include <functional>

namespace {

// Runs script calls of Intersect and Distance in both modes and compares their results and outputs
// with those of the C++ functions on the same random inputs, mostly bit by bit. Where the geometry
// allows it, the C++ results are also held against points sampled along the probe, so agreement
// alone is not enough. TwoRays packs rays into the script inputs and TwoRaysScript unpacks them as
// q0 and q1, so the two have to change together. Tables pair a script name with the C++ function
// it must match, and the kind of probe selects the parameter range used by Samples and InDomain.
enum Kind { LINE, RAY, SEGMENT };

// The parameters a kind of probe samples: lines and rays far along.
std::vector<float> Samples(Kind iKind) {
    // A line is sampled from -40 to 40, a ray from 0 to 40 and a segment from 0 to 1.
    const float low = iKind == LINE ? -40.0f : 0.0f, high = iKind == SEGMENT ? 1.0f : 40.0f;
    // The spacing comes out as 0.01 for a line, 0.005 for a ray and 0.0025 for a segment.
    const int steps = iKind == SEGMENT ? 400 : 8000;
    std::vector<float> ts;
    // Runs up to and including the last step, so both ends of the range are sampled: 401 values
    // for a segment, 8001 for the others.
    for (int i = 0; i <= steps; ++i)
        ts.push_back(low + (high - low) * float(i) / float(steps));
    return ts;
}

// Tells whether a returned parameter belongs to the probe, with 1e-4 of slack for rounding at the
// ends. A line has no ends and accepts every parameter, a ray is bounded below, a segment on both
// sides.
bool InDomain(Kind iKind, float t) {
    return (iKind == LINE || t >= -1e-4f) && (iKind != SEGMENT || t <= 1.0001f);
}

// Squares and adds in double, so that the oracle adds little rounding of its own to the comparison
// with the float results.
double SquareDistance(const YxVector &a, const YxVector &b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The direction is not normalized, so t counts in lengths of the direction. For a segment, t = 1
// is its far end, origin plus direction.
YxVector At(const YxRay &r, float t) {
    return r.m_Origin + r.m_Direction * t;
}

class ZSLIntersectBindingsTest : public ZSLGeometryFixture {
protected:
    // Origin components lie within iScale of zero and direction components within half of that.
    // With a scale of 10 a segment thus spans at most 5 along each axis.
    YxRay RandomRay(float iScale) {
        std::uniform_real_distribution<float> value(-iScale, iScale);
        YxRay r;
        r.m_Origin = YxVector(value(m_Random), value(m_Random), value(m_Random));
        r.m_Direction = YxVector(value(m_Random), value(m_Random), value(m_Random)) * 0.5f;
        return r;
    }
    // Writes the origin alone, into the first three slots. The fourth slot stays free for a
    // component of the second direction.
    static void Put(float *oInput, const YxRay &r) {
        oInput[0] = r.m_Origin.x, oInput[1] = r.m_Origin.y, oInput[2] = r.m_Origin.z;
    }
    // Two rays: origins in a and b, directions in c (first) and k/s unused;
    // the second direction is read from r-less inputs a3, b3, c3.
    static Inputs TwoRays(const YxRay &r0, const YxRay &r1) {
        // Twelve floats hold two rays: a is origin 0 and d1.x, b is origin 1 and d1.y, c is
        // direction 0 and d1.z. The input s is not touched, so a test can set it afterwards as a
        // size, a radius or a plane's distance.
        Inputs in;
        Put(in.a, r0);
        in.a[3] = r1.m_Direction.x;
        Put(in.b, r1);
        in.b[3] = r1.m_Direction.y;
        in.c[0] = r0.m_Direction.x, in.c[1] = r0.m_Direction.y, in.c[2] = r0.m_Direction.z;
        in.c[3] = r1.m_Direction.z;
        return in;
    }
    // The counterpart of TwoRays: reads the inputs in the same layout and declares q0 and q1. Test
    // scripts start with these lines and must not reuse the names o0, d0, o1, d1, q0 and q1.
    static std::string TwoRaysScript() {
        return " Vector o0(a0, a1, a2); Vector d0(c0, c1, c2); Vector o1(b0, b1, b2); Vector d1(a3, b3, "
               "c3);\n"
               " Ray q0(o0, d0, n);\n Ray q1(o1, d1, n);\n";
    }
};

// One pair of probe kinds. The name is the common start of the script methods, to which the test
// adds "SquareDistance" or "Distance", and the pointers are the matching C++ forms.
struct DistanceCase {
    const char *name;
    Kind first, second;
    float (*squared)(const YxRay &, const YxRay &, float *, float *);
    float (*plain)(const YxRay &, const YxRay &, float *, float *);
};

// Covers the six unordered pairs of the three kinds. The order inside a pair counts: the first
// kind belongs to q0 and t0, the second to q1 and t1.
const DistanceCase kTwoProbes[] = {
    {"LineLine", LINE, LINE, &YxDistance::LineLineSquareDistance, &YxDistance::LineLineDistance},
    {"LineRay", LINE, RAY, &YxDistance::LineRaySquareDistance, &YxDistance::LineRayDistance},
    {"LineSegment", LINE, SEGMENT, &YxDistance::LineSegmentSquareDistance, &YxDistance::LineSegmentDistance},
    {"RayRay", RAY, RAY, &YxDistance::RayRaySquareDistance, &YxDistance::RayRayDistance},
    {"RaySegment", RAY, SEGMENT, &YxDistance::RaySegmentSquareDistance, &YxDistance::RaySegmentDistance},
    {"SegmentSegment", SEGMENT, SEGMENT, &YxDistance::SegmentSegmentSquareDistance,
     &YxDistance::SegmentSegmentDistance},
};

// Calls each distance with both outputs, with one output and with none, then checks the C++ result
// itself against sampled pairs of points.
TEST_F(ZSLIntersectBindingsTest, TwoProbeDistancesAreTheCallsAndTheClosestPoints) {
    for (const DistanceCase &c : kTwoProbes) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        for (BOOL release : {FALSE, TRUE}) {
            // The value -7 marks an output as not yet written. u1 is declared but not passed, so
            // it has to keep that value.
            Compile(TwoRaysScript() + " float t0 = -7; float t1 = -7; float u0 = -7; float u1 = -7;\n" +
                        " r0 = Distance." + name + "SquareDistance(q0, q1, t0, t1);\n" +
                        " r1 = t0; r2 = t1;\n" + " r3 = Distance." + name +
                        "Distance(q0, q1, u0);\n r4 = u0; r5 = u1;\n" + " r6 = Distance." + name +
                        "SquareDistance(q0, q1);\n",
                    release);
            // HasFailure stays set for the rest of the test, so after a first failure the
            // remaining modes and cases still compile but run no further trials. That keeps the
            // report to one bad input.
            for (int trial = 0; trial < 8 && !HasFailure(); ++trial) {
                const YxRay a = RandomRay(10.0f), b = RandomRay(10.0f);
                ASSERT_EQ(Run(TwoRays(a, b)), ZSL_STATE_HALTED);
                // The C++ outputs start from the same filler as the script's variables, so an
                // output that both sides leave alone still compares equal.
                float t0 = -7, t1 = -7, u0 = -7;
                const float squared = c.squared(a, b, &t0, &t1);
                // Comparing bit patterns is stricter than comparing floats, which would take 0 and
                // -0 as equal.
                EXPECT_EQ(Bits(Out(0)), Bits(squared));
                EXPECT_EQ(Bits(Out(1)), Bits(t0));
                EXPECT_EQ(Bits(Out(2)), Bits(t1));
                // Ties the plain distance to the square root of the squared one. This call also
                // fills u0, which the check of output 4 below needs.
                EXPECT_EQ(Bits(Out(3)), Bits(std::sqrt(c.squared(a, b, &u0, nullptr))));
                // The C++ plain form with both outputs left out has to give the same distance as
                // the script call that passed one.
                EXPECT_EQ(Bits(Out(3)), Bits(c.plain(a, b, nullptr, nullptr)));
                EXPECT_EQ(Bits(Out(4)), Bits(u0)) << "the plain form passes its output on";
                EXPECT_EQ(Out(5), -7.0f) << "an output left out is not written";
                EXPECT_EQ(Bits(Out(6)), Bits(squared));
                // The closest points lie on the probes and realise the
                // distance; no sampled pair comes closer.
                EXPECT_TRUE(InDomain(c.first, t0)) << t0;
                EXPECT_TRUE(InDomain(c.second, t1)) << t1;
                // The allowance grows with the result: 0.001 for a squared distance of 0, about
                // 0.1 for 99.
                const double tolerance = 1e-3 * (1.0 + squared);
                // Puts the returned parameters back into the probes. A right distance with wrong
                // parameters would fail here.
                EXPECT_NEAR(SquareDistance(At(a, t0), At(b, t1)), squared, tolerance);
                const std::vector<float> s0 = Samples(c.first), s1 = Samples(c.second);
                double best = INFINITY;
                // Takes every 40th sample to keep the number of pairs bearable: 201 points on a
                // line or ray and 11 on a segment, so at most 40401 pairs in a trial.
                for (size_t i = 0; i < s0.size(); i += 40)
                    for (size_t j = 0; j < s1.size(); j += 40)
                        best = std::min(best, SquareDistance(At(a, s0[i]), At(b, s1[j])));
                // One-sided on purpose. Sampled points may miss the closest pair and so lie
                // farther apart, but they can't be closer than the true minimum.
                EXPECT_LE(squared, best + tolerance);
            }
        }
    }
}

// The one-probe counterpart of DistanceCase: a point takes the place of the first probe, so there
// is a single output parameter.
struct PointCase {
    const char *name;
    Kind kind;
    float (*squared)(const YxVector &, const YxRay &, float *);
    float (*plain)(const YxVector &, const YxRay &, float *);
};

const PointCase kPointProbes[] = {
    {"PointLine", LINE, &YxDistance::PointLineSquareDistance, &YxDistance::PointLineDistance},
    {"PointRay", RAY, &YxDistance::PointRaySquareDistance, &YxDistance::PointRayDistance},
    {"PointSegment", SEGMENT, &YxDistance::PointSegmentSquareDistance, &YxDistance::PointSegmentDistance},
};

TEST_F(ZSLIntersectBindingsTest, PointDistancesAreTheCallsAndTheClosestPoint) {
    for (const PointCase &c : kPointProbes) {
        SCOPED_TRACE(c.name);
        for (BOOL release : {FALSE, TRUE}) {
            // The point p is read from b0 to b2, the slots where TwoRays stores the second origin.
            // The rest of the second ray plays no part in the calls.
            Compile(TwoRaysScript() +
                        " float t0 = -7; float u0 = -7;\n Vector p(b0, b1, b2);\n r0 = Distance." + c.name +
                        "SquareDistance(p, q0, t0);\n r1 = t0;\n r2 = Distance." + c.name +
                        "Distance(p, q0, u0);\n r3 = u0;\n r4 = Distance." + c.name + "Distance(p, q0);\n",
                    release);
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const YxRay a = RandomRay(10.0f), b = RandomRay(10.0f);
                ASSERT_EQ(Run(TwoRays(a, b)), ZSL_STATE_HALTED);
                float t0 = -7;
                // The same vector the script builds as p, taken from the ray that was packed into
                // the inputs.
                const YxVector &p = b.m_Origin;
                const float squared = c.squared(p, a, &t0);
                EXPECT_EQ(Bits(Out(0)), Bits(squared));
                EXPECT_EQ(Bits(Out(1)), Bits(t0));
                EXPECT_EQ(Bits(Out(2)), Bits(c.plain(p, a, nullptr)));
                EXPECT_EQ(Bits(Out(2)), Bits(std::sqrt(squared)));
                // The squared and the plain form have to report the same closest parameter, so t0
                // serves as the expected value for both.
                EXPECT_EQ(Bits(Out(3)), Bits(t0));
                EXPECT_EQ(Bits(Out(4)), Bits(Out(2)));
                EXPECT_TRUE(InDomain(c.kind, t0)) << t0;
                const double tolerance = 1e-3 * (1.0 + squared);
                EXPECT_NEAR(SquareDistance(At(a, t0), p), squared, tolerance);
                double best = INFINITY;
                // With a single probe the full set of at most 8001 samples is cheap enough, so no
                // stride is needed here.
                for (float t : Samples(c.kind))
                    best = std::min(best, SquareDistance(At(a, t), p));
                EXPECT_LE(squared, best + tolerance);
            }
        }
    }
}

// A case worked out by hand. The segment runs from (0,0,0) to (1,0,0) and the point is (0,3,0), so
// the closest point is the segment's start at t = 0, the distance 3 and its square 9.
TEST_F(ZSLIntersectBindingsTest, APointThreeAboveTheUnitSegment) {
    const Floats r =
        Outputs(" Vector o(0, 0, 0); Vector along(1, 0, 0);\n Ray seg(o, along, n);\n Vector p(0, 3, 0);\n"
                " float t = -7; float u = -7;\n r0 = Distance.PointSegmentDistance(p, seg, t);\n"
                " r1 = Distance.PointSegmentSquareDistance(p, seg, u);\n r2 = t; r3 = u;\n",
                Inputs(), 4);
    EXPECT_EQ(r, (Floats{3, 9, 0, 0}));
}

// Whether a sampled point of the probe lies in the box by a margin.
bool SampledInside(const YxRay &r, Kind iKind, const YxBbox &b) {
    // A probe may clip a corner between two samples, so false does not prove a miss. Callers draw
    // a conclusion from true alone.
    for (float t : Samples(iKind)) {
        const YxVector p = At(r, t);
        bool inside = true;
        // Shrinks the box by 1e-3 on each side, so a point that grazes a face does not demand a
        // hit that rounding may decide either way.
        for (int i = 0; i < 3; ++i)
            inside = inside && p[i] > b.Min[i] + 1e-3f && p[i] < b.Max[i] - 1e-3f;
        if (inside)
            return true;
    }
    return false;
}

// The opposite margin to SampledInside: the box is grown by 1e-3 on each side, so that an entry
// point on its surface passes despite rounding.
bool NearBox(const YxVector &p, const YxBbox &b) {
    for (int i = 0; i < 3; ++i)
        if (p[i] < b.Min[i] - 1e-3f || p[i] > b.Max[i] + 1e-3f)
            return false;
    return true;
}

TEST_F(ZSLIntersectBindingsTest, ProbesAgainstBoxesAreTheCallsAndTheSampledPoints) {
    // The box functions are overloaded. The two pointer types make the compiler pick the right
    // overload when the same name is listed twice in a table row.
    typedef int (*Short)(const YxRay &, const YxBbox &);
    typedef int (*Long)(const YxRay &, const YxBbox &, YxVector &, YxVector *, YxVector *, YxVector *);
    const struct {
        const char *name;
        Kind kind;
        Short plain;
        Long points;
    } cases[] = {
        {"RayBox", RAY, &YxIntersect::RayBox, &YxIntersect::RayBox},
        {"SegmentBox", SEGMENT, &YxIntersect::SegmentBox, &YxIntersect::SegmentBox},
        {"LineBox", LINE, &YxIntersect::LineBox, &YxIntersect::LineBox},
    };
    int hits = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (BOOL release : {FALSE, TRUE}) {
            // The box is centred on the origin with half sizes s, 2 and 3. The last optional
            // output is left out of the long call, so outn has to stay at -7.
            Compile(
                TwoRaysScript() +
                    " Vector center(0, 0, 0); Vector half(s, 2, 3);\n Bbox b; b.SetCenter(center, half);\n" +
                    " Vector in; Vector out(-7, -7, -7); Vector inn(-7, -7, -7); Vector outn(-7, -7, -7);\n" +
                    " r12 = Intersect." + c.name + "(q0, b);\n" + " r13 = Intersect." + c.name +
                    "(q0, b, in, out, inn);\n" +
                    " r0 = in.x; r1 = in.y; r2 = in.z; r3 = out.x; r4 = out.y; r5 = out.z;\n"
                    " r6 = inn.x; r7 = inn.y; r8 = inn.z; r9 = outn.x; r10 = outn.y; r11 = outn.z;\n",
                release);
            for (int trial = 0; trial < 30 && !HasFailure(); ++trial) {
                const YxRay a = RandomRay(6.0f);
                // These tests need one ray, so it is passed twice to fill the layout.
                Inputs in = TwoRays(a, a);
                in.s = std::uniform_real_distribution<float>(0.5f, 4.0f)(m_Random);
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                // The box of the script given by its corners. For s = 0.5 it reaches from (-0.5,
                // -2, -3) to (0.5, 2, 3).
                const YxBbox box(YxVector(-in.s, -2, -3), YxVector(in.s, 2, 3));
                // The outputs are compared on misses too, so they have to start as they do in the
                // script: the optional ones at -7, the entry point as a default vector.
                YxVector inPoint, outPoint(-7, -7, -7), inNormal(-7, -7, -7);
                const int hit = c.points(a, box, inPoint, &outPoint, &inNormal, nullptr);
                EXPECT_EQ(Out(13), float(hit));
                EXPECT_EQ(Out(12), float(c.plain(a, box)));
                // The order follows r0 to r11 in the script: entry point, exit point, entry
                // normal, and the normal that was not asked for.
                const Floats expected = {inPoint.x,  inPoint.y,  inPoint.z,  outPoint.x,
                                         outPoint.y, outPoint.z, inNormal.x, inNormal.y,
                                         inNormal.z, -7,         -7,         -7};
                for (int i = 0; i < 12; ++i)
                    EXPECT_EQ(Bits(Out(i)), Bits(expected[size_t(i)])) << i;
                // Works in one direction: a sample inside demands a hit, while no sample inside
                // demands nothing.
                if (SampledInside(a, c.kind, box)) {
                    EXPECT_NE(hit, 0) << "a sampled point lies in the box";
                    EXPECT_NE(c.plain(a, box), 0);
                }
                // The entry point is held against the box for a result of 1. Other nonzero results
                // still count as hits below.
                if (hit == 1) {
                    EXPECT_TRUE(NearBox(inPoint, box)) << inPoint.x << "," << inPoint.y << "," << inPoint.z;
                }
                hits += hit != 0;
            }
        }
    }
    // Of the 180 trials over three probes and two modes more than 10 have to hit. Otherwise the
    // checks on hits could pass without having run.
    EXPECT_GT(hits, 10) << "the random probes meet the boxes often enough";
}

// Where the probe crosses the face's plane inside the face by a margin,
// from sampled points on either side of it.
bool SampledCrossing(const YxRay &r, Kind iKind, const YxVector *v) {
    // The normal keeps the length the cross product gives it. That does no harm, as the code below
    // uses the sign of the plane values and their ratio.
    const YxVector n = CrossProduct(v[1] - v[0], v[2] - v[0]);
    const std::vector<float> ts = Samples(iKind);
    for (size_t i = 1; i < ts.size(); ++i) {
        const float d0 = DotProduct(n, At(r, ts[i - 1]) - v[0]), d1 = DotProduct(n, At(r, ts[i]) - v[0]);
        // Skips steps that stay on one side. Past this line the two values have different signs
        // under the test, so d0 - d1 can't be zero in the division below.
        if ((d0 < 0) == (d1 < 0))
            continue;
        // Finds the crossing by linear interpolation: for d0 = 2 and d1 = -6 the share is 2 / 8, a
        // quarter of the way from the first sample to the second.
        const YxVector p = At(r, ts[i - 1] + (ts[i] - ts[i - 1]) * (d0 / (d0 - d1)));
        bool inside = true;
        for (int e = 0; e < 3; ++e) {
            // The index wraps around, so the third edge runs from v[2] back to v[0].
            const YxVector edge = v[(e + 1) % 3] - v[e];
            const YxVector inward = CrossProduct(n, edge);
            // Dividing by the length of the inward vector would give the distance from the edge,
            // so the point has to lie inside by more than 2% of that edge's length. Crossings near
            // an edge are left undecided.
            inside = inside && DotProduct(inward, p - v[e]) > 0.02f * Magnitude(inward) * Magnitude(edge);
        }
        // Returns at the first change of side, as a straight probe crosses a plane at most once.
        return inside;
    }
    return false;
}

TEST_F(ZSLIntersectBindingsTest, ProbesAgainstFacesAreTheCallsAndTheSampledCrossings) {
    // The face functions come in two overloads. The longer one also returns two ints, which
    // PointInFace and GetPointCoefficients handle in a later test.
    typedef int (*Face7)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                         const YxVector &, YxVector &, float &);
    typedef int (*Face9)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                         const YxVector &, YxVector &, float &, int &, int &);
    const struct {
        const char *name;
        Kind kind;
        Face7 seven;
        Face9 nine;
    } cases[] = {
        {"RayFace", RAY, &YxIntersect::RayFace, &YxIntersect::RayFace},
        {"SegmentFace", SEGMENT, &YxIntersect::SegmentFace, &YxIntersect::SegmentFace},
        {"LineFace", LINE, &YxIntersect::LineFace, &YxIntersect::LineFace},
    };
    int hits = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (BOOL release : {FALSE, TRUE}) {
            // One corner moves with s, so the face tilts from trial to trial. The normal is
            // computed in the script with the same cross product as on the C++ side, because it is
            // an argument of the call.
            Compile(TwoRaysScript() +
                        " Vector v0(-3, -2, s); Vector v1(4, -1, 0.5); Vector v2(0, 3, -1);\n"
                        " Vector e1 = v1; e1 -= v0; Vector e2 = v2; e2 -= v0; Vector nn = CrossProduct(e1, "
                        "e2);\n Vector res; float dist; int i1 = -7; "
                        "int i2 = "
                        "-7;\n" +
                        " r8 = Intersect." + c.name + "(q0, v0, v1, v2, nn, res, dist, i1, i2);\n" +
                        " r0 = res.x; r1 = res.y; r2 = res.z; r3 = dist; r4 = i1; r5 = i2;\n" +
                        " Vector res2; float dist2;\n r6 = Intersect." + c.name +
                        "(q0, v0, v1, v2, nn, res2, dist2);\n r7 = dist2;\n",
                    release);
            for (int trial = 0; trial < 30 && !HasFailure(); ++trial) {
                const YxRay a = RandomRay(6.0f);
                Inputs in = TwoRays(a, a);
                in.s = std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_Random);
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                // Has to name the same corners as the script text. A change to one without the
                // other shows up as a mismatch of bits.
                const YxVector v[3] = {YxVector(-3, -2, in.s), YxVector(4, -1, 0.5f), YxVector(0, 3, -1)};
                const YxVector n = CrossProduct(v[1] - v[0], v[2] - v[0]);
                YxVector res, res2;
                float dist = 0, dist2 = 0;
                int i1 = -7, i2 = -7;
                const int hit = c.nine(a, v[0], v[1], v[2], n, res, dist, i1, i2);
                EXPECT_EQ(Out(8), float(hit));
                // res and dist have no starting value in the script, so the outputs are compared
                // after a hit only.
                if (hit) {
                    const Floats expected = {res.x, res.y, res.z, dist, float(i1), float(i2)};
                    for (int i = 0; i < 6; ++i)
                        EXPECT_EQ(Bits(Out(i)), Bits(expected[size_t(i)])) << i;
                }
                // The short overload has to agree on hit or miss, whatever the long one returned.
                EXPECT_EQ(Out(6), float(c.seven(a, v[0], v[1], v[2], n, res2, dist2)));
                if (SampledCrossing(a, c.kind, v)) {
                    EXPECT_NE(hit, 0) << "the probe crosses the face inside it";
                }
                if (hit) {
                    // The product is the distance from the plane times the length of n, hence the
                    // factor Magnitude(n). The last factor allows more rounding for points far
                    // out.
                    EXPECT_NEAR(DotProduct(n, res - v[0]), 0.0f, 1e-3f * Magnitude(n) * (1 + Magnitude(res)));
                    // The returned distance is a parameter along the probe, so it has to lie in
                    // the range of the kind.
                    EXPECT_TRUE(InDomain(c.kind, dist)) << dist;
                }
                hits += hit != 0;
            }
        }
    }
    EXPECT_GT(hits, 5);
}

// Compares the plane tests with their C++ calls, then uses the two ends of the sampled range as an
// oracle: ends on opposite sides mean that the probe crosses the plane.
TEST_F(ZSLIntersectBindingsTest, ProbesAgainstPlanesAreTheCallsAndTheSampledSides) {
    typedef int (*PlaneTest)(const YxRay &, const YxPlane &, YxVector &, float &);
    const struct {
        const char *name;
        Kind kind;
        PlaneTest call;
    } cases[] = {
        {"RayPlane", RAY, &YxIntersect::RayPlane},
        {"RayPlaneCulled", RAY, &YxIntersect::RayPlaneCulled},
        {"SegmentPlane", SEGMENT, &YxIntersect::SegmentPlane},
        {"SegmentPlaneCulled", SEGMENT, &YxIntersect::SegmentPlaneCulled},
        {"LinePlane", LINE, &YxIntersect::LinePlane},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (BOOL release : {FALSE, TRUE}) {
            // The normal (0.6, 0, 0.8) has length 1, since 0.36 + 0.64 = 1, so values of Classify
            // can be read as distances.
            Compile(TwoRaysScript() +
                        " Vector normal(0.6, 0, 0.8);\n Plane p(normal, s);\n Vector q(-7, -7, -7); float d "
                        "= -7;\n" +
                        " r4 = Intersect." + c.name +
                        "(q0, p, q, d);\n r0 = q.x; r1 = q.y; r2 = q.z; r3 = d;\n",
                    release);
            for (int trial = 0; trial < 30 && !HasFailure(); ++trial) {
                const YxRay a = RandomRay(6.0f);
                Inputs in = TwoRays(a, a);
                in.s = std::uniform_real_distribution<float>(-3.0f, 3.0f)(m_Random);
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                const YxPlane p(YxVector(0.6f, 0, 0.8f), in.s);
                YxVector q(-7, -7, -7);
                float d = -7;
                const int hit = c.call(a, p, q, d);
                EXPECT_EQ(Out(4), float(hit));
                // Compared whether or not there was a hit. Both sides start q and d at -7, so a
                // miss has to leave or change them alike.
                const Floats expected = {q.x, q.y, q.z, d};
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Bits(Out(i)), Bits(expected[size_t(i)])) << i;
                const std::vector<float> ts = Samples(c.kind);
                const float first = p.Classify(At(a, ts.front())), last = p.Classify(At(a, ts.back()));
                // True when the probe runs against the normal. The culled variants have to report
                // a crossing from that side, and nothing is demanded of them for the other.
                const bool facing = DotProduct(p.m_Normal, a.m_Direction) < 0.0f;
                const bool culled = std::string(c.name).find("Culled") != std::string::npos;
                // Ends at 2 and -3 demand a hit, ends at 2 and 5 do not. An end within 1e-3 of the
                // plane is skipped, since rounding could put it on either side.
                if ((first < -1e-3f) != (last < -1e-3f) && std::fabs(first) > 1e-3f &&
                    std::fabs(last) > 1e-3f && (!culled || facing)) {
                    EXPECT_NE(hit, 0) << "the sampled ends lie on both sides";
                }
                if (hit) {
                    EXPECT_NEAR(p.Classify(q), 0.0f, 1e-3f * (1 + Magnitude(q)));
                }
            }
        }
    }
}

// Checks the number of points found and the outputs, and on the way compares SphereAABB for the
// same sphere and a fixed box.
TEST_F(ZSLIntersectBindingsTest, RaysAgainstSpheresWriteOnlyWhatTheyFind) {
    int counts[3] = {};
    for (BOOL release : {FALSE, TRUE}) {
        // The count goes to n rather than to one of the r outputs and is read with OutInt. The
        // assignment comes after q0 and q1 are built, because their constructors read n.
        Compile(TwoRaysScript() +
                    " Vector center(1, -1, 0.5);\n Sphere sp(center, s);\n"
                    " Vector e(-7, -7, -7); Vector x(-7, -7, -7);\n n = Intersect.RaySphere(q0, sp, e, x);\n"
                    " r0 = e.x; r1 = e.y; r2 = e.z; r3 = x.x; r4 = x.y; r5 = x.z;\n"
                    " Bbox b(1.5);\n r6 = Intersect.SphereAABB(sp, b);\n",
                release);
        for (int trial = 0; trial < 40 && !HasFailure(); ++trial) {
            const YxRay a = RandomRay(6.0f);
            Inputs in = TwoRays(a, a);
            in.s = std::uniform_real_distribution<float>(0.5f, 3.0f)(m_Random);
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxSphere sphere(YxVector(1, -1, 0.5f), in.s);
            YxVector e(-7, -7, -7), x(-7, -7, -7);
            const int found = YxIntersect::RaySphere(a, sphere, &e, &x);
            // The count indexes the array below, so a value outside 0 to 2 has to end the test
            // first.
            ASSERT_GE(found, 0);
            ASSERT_LE(found, 2);
            ++counts[found];
            EXPECT_EQ(OutInt(), found);
            const Floats expected = {e.x, e.y, e.z, x.x, x.y, x.z};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(Bits(Out(i)), Bits(expected[size_t(i)])) << i;
            if (found == 0) {
                EXPECT_EQ(Out(0), -7.0f) << "a miss writes neither output";
            }
            bool sampledInside = false;
            // Samples the whole line, negative parameters included, although the call is named for
            // a ray. A sphere that lies behind the origin still has to give two points.
            for (float t : Samples(LINE))
                sampledInside =
                    sampledInside || SquareDistance(At(a, t), sphere.m_Center) < double(in.s) * in.s * 0.999;
            // The factor 0.999 on the squared radius keeps out lines that barely graze the sphere,
            // where one or no point could be found.
            if (sampledInside) {
                EXPECT_EQ(found, 2) << "the line passes through the sphere";
            }
            // The first point found is in e and the second in x. Each has to lie at the radius
            // from the centre.
            for (int i = 0; i < found; ++i)
                EXPECT_NEAR(std::sqrt(SquareDistance(i ? x : e, sphere.m_Center)), in.s, 1e-3 * (1 + in.s));
            EXPECT_EQ(Out(6),
                      float(YxIntersect::SphereAABB(sphere, YxBbox(YxVector(-1.5f), YxVector(1.5f)))));
        }
    }
    // Both misses and double hits must have occurred. A count of one is not asked for, since
    // random lines hardly ever touch a sphere in a single point.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[2], 0);
}

// The remaining tests, each against its C++ call on random inputs.
TEST_F(ZSLIntersectBindingsTest, BoxFacePlaneAndFrustumTestsAreTheCalls) {
    // Has to be built from the same eye, axes and four numbers as the frustum f in the script
    // below.
    const YxFrustum frustum(YxVector(0, 0, -5), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1.0f,
                            20.0f, 1.2f, 1.0f);
    // Pairs the text of a script call with a function that computes the expected result in C++.
    // The names in the text are the variables the script declares. std::function is needed because
    // some lambdas capture the frustum by reference.
    const struct {
        const char *call;
        std::function<float(const YxVector *v, const YxBbox &b, const YxMatrix &m, const YxPlane &p)> expect;
    } cases[] = {
        {"Intersect.AABBAABB(b, c)",
         [](const YxVector *v, const YxBbox &b, const YxMatrix &, const YxPlane &) {
             return float(YxIntersect::AABBAABB(b, YxBbox(v[0], v[0] + YxVector(1, 2, 3))));
         }},
        {"Intersect.AABBOBB(c, o)",
         [](const YxVector *v, const YxBbox &b, const YxMatrix &m, const YxPlane &) {
             return float(YxIntersect::AABBOBB(YxBbox(v[0], v[0] + YxVector(1, 2, 3)), YxOBB(b, m)));
         }},
        {"Intersect.OBBOBB(o, oc)",
         [](const YxVector *v, const YxBbox &b, const YxMatrix &m, const YxPlane &) {
             // Both oriented boxes use the same matrix, so they differ in their corner boxes and
             // not in their orientation.
             return float(YxIntersect::OBBOBB(YxOBB(b, m), YxOBB(YxBbox(v[0], v[0] + YxVector(1, 2, 3)), m)));
         }},
        {"Intersect.AABBFace(b, v0, v1, v2, n0)",
         [](const YxVector *v, const YxBbox &b, const YxMatrix &, const YxPlane &) {
             return float(YxIntersect::AABBFace(b, v[0], v[1], v[2], CrossProduct(v[1] - v[0], v[2] - v[0])));
         }},
        {"Intersect.BoxPlane(b, p)", [](const YxVector *, const YxBbox &b, const YxMatrix &,
                                        const YxPlane &p) { return float(YxIntersect::BoxPlane(b, p)); }},
        {"Intersect.BoxPlane(b, m, p)",
         [](const YxVector *, const YxBbox &b, const YxMatrix &m, const YxPlane &p) {
             return float(YxIntersect::BoxPlane(b, m, p));
         }},
        {"Intersect.FrustumFace(f, v0, v1, v2)",
         [&](const YxVector *v, const YxBbox &, const YxMatrix &, const YxPlane &) {
             return float(YxIntersect::FrustumFace(frustum, v[0], v[1], v[2]));
         }},
        {"Intersect.FrustumAABB(f, b)",
         [&](const YxVector *, const YxBbox &b, const YxMatrix &, const YxPlane &) {
             return float(YxIntersect::FrustumAABB(frustum, b));
         }},
        {"Intersect.FrustumOBB(f, b, m)",
         [&](const YxVector *, const YxBbox &b, const YxMatrix &m, const YxPlane &) {
             return float(YxIntersect::FrustumOBB(frustum, b, m));
         }},
        {"Intersect.FrustumBox(f, b, m)",
         [&](const YxVector *, const YxBbox &b, const YxMatrix &m, const YxPlane &) {
             return float(YxIntersect::FrustumBox(frustum, b, m));
         }},
        {"Intersect.FaceFace(v0, v1, v2, n0, v1, v2, top, n1)",
         [](const YxVector *v, const YxBbox &, const YxMatrix &, const YxPlane &) {
             // The two faces share the corners v1 and v2, and top is the far corner of box c. The
             // order of the cross product matches n1 in the script.
             const YxVector top = v[0] + YxVector(1, 2, 3);
             return float(YxIntersect::FaceFace(v[0], v[1], v[2], CrossProduct(v[1] - v[0], v[2] - v[0]),
                                                v[1], v[2], top, CrossProduct(v[2] - v[1], top - v[1])));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        for (BOOL release : {FALSE, TRUE}) {
            // Declares the shapes for all eleven calls, so that the text differs between cases in
            // its last expression alone. The corners reuse the translation inputs a3, b3 and c3,
            // which ties them to the matrix m.
            Compile(
                MatrixScript() +
                    " Vector v0(a3, b3, c3); Vector v1(c3, a3, -b3); Vector v2(s, 1, -s);\n"
                    " Vector step(1, 2, 3); Vector lo(-1, -2, -1); Vector hi(2, 1, 3); Vector top = v0; top "
                    "+= step;\n"
                    " Bbox b; b.SetCorners(lo, hi);\n Bbox c; c.SetCorners(v0, top);\n OBB o(b, m); OBB "
                    "oc(c, m);\n"
                    " Vector pn(0, 0.6, 0.8);\n Plane p(pn, s);\n"
                    " Vector eye(0, 0, -5); Vector right(1, 0, 0); Vector up(0, 1, 0); Vector dir(0, 0, 1);\n"
                    " Frustum f(eye, right, up, dir, 1, 20, 1.2, 1);\n"
                    " Vector e1 = v1; e1 -= v0; Vector e2 = v2; e2 -= v0; Vector n0 = CrossProduct(e1, e2);\n"
                    " Vector e3 = v2; e3 -= v1; Vector e4 = top; e4 -= v1; Vector n1 = CrossProduct(e3, "
                    "e4);\n r0 = " +
                    c.call + ";\n",
                release);
            for (int trial = 0; trial < 25 && !HasFailure(); ++trial) {
                // The matrix entries are drawn freely from -2 to 2, so its rows are in general
                // neither of unit length nor at right angles.
                const YxMatrix m = RandomPlacement();
                Inputs in = MatrixInputs(m);
                in.s = std::uniform_real_distribution<float>(-2.0f, 2.0f)(m_Random);
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                // Mirrors v0, v1 and v2 of the script, including the swapped order and the minus
                // signs.
                const YxVector v[3] = {YxVector(in.a[3], in.b[3], in.c[3]),
                                       YxVector(in.c[3], in.a[3], -in.b[3]), YxVector(in.s, 1, -in.s)};
                const YxBbox b(YxVector(-1, -2, -1), YxVector(2, 1, 3));
                // These results have no sampling oracle. The check shows that the script passes
                // its arguments on in the right order and returns what C++ returns.
                EXPECT_EQ(Out(0), c.expect(v, b, m, YxPlane(YxVector(0, 0.6f, 0.8f), in.s)));
            }
        }
    }
}

TEST_F(ZSLIntersectBindingsTest, FacePointsPlanesAndMovingSpheresAreTheCalls) {
    for (BOOL release : {FALSE, TRUE}) {
        // Builds pt as 0.2 v0 + 0.3 v1 + 0.5 v2 with in-place operators. The steps run in the same
        // order as the C++ expression below, because the weights are later compared bit by bit.
        Compile(" Vector v0(a0, a1, a2); Vector v1(b0, b1, b2); Vector v2(c0, c1, c2);\n"
                " Vector e1 = v1; e1 -= v0; Vector e2 = v2; e2 -= v0; Vector nn = CrossProduct(e1, e2);\n"
                " Vector pt = v0; pt *= 0.2; Vector m1 = v1; m1 *= 0.3; Vector m2 = v2; m2 *= 0.5;\n"
                " pt += m1; pt += m2;\n int i1 = -7; int i2 = -7;\n"
                " r12 = Intersect.PointInFace(pt, v0, v1, v2, nn, i1, i2);\n r0 = i1; r1 = i2;\n"
                " float w0; float w1; float w2;\n Intersect.GetPointCoefficients(pt, v0, v1, v2, i1, i2, w0, "
                "w1, w2);\n"
                " r2 = w0; r3 = w1; r4 = w2;\n"
                " Vector x1(1, 0, 0); Vector y1(0, 1, 0.5);\n Plane p1(v0, v1, v2); Plane p2(x1, s); Plane "
                "p3(y1, a3);\n"
                " Vector q(-7, -7, -7);\n r5 = Intersect.Planes(p1, p2, p3, q);\n r6 = q.x; r7 = q.y; "
                "r8 = q.z;\n"
                " Sphere s1(v0, 2); Sphere s2(v1, 1.5);\n float c1 = -7; float c2 = -7;\n"
                " r9 = Intersect.SphereSphere(s1, v2, s2, v0, c1, c2);\n r10 = c1; r11 = c2;\n",
                release);
        for (int trial = 0; trial < 25 && !HasFailure(); ++trial) {
            Inputs in = RandomInputs();
            // Shrinks the three corners so that the spheres and the face are of similar size. The
            // fourth slots keep their full range, and a3 is used as the distance of plane p3.
            for (float *f : {in.a, in.b, in.c})
                for (int i = 0; i < 3; ++i)
                    f[i] *= 0.05f;
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const YxVector v0(in.a[0], in.a[1], in.a[2]), v1(in.b[0], in.b[1], in.b[2]),
                v2(in.c[0], in.c[1], in.c[2]);
            const YxVector n = CrossProduct(v1 - v0, v2 - v0);
            const YxVector pt = v0 * 0.2f + v1 * 0.3f + v2 * 0.5f;
            int i1 = -7, i2 = -7;
            const int inside = YxIntersect::PointInFace(pt, v0, v1, v2, n, i1, i2);
            EXPECT_EQ(Out(12), float(inside));
            // The weights are positive and add up to 1, so the point lies in the triangle whatever
            // its corners are.
            EXPECT_NE(inside, 0) << "a point of weights 0.2, 0.3 and 0.5 lies in the face";
            EXPECT_EQ(Out(0), float(i1));
            EXPECT_EQ(Out(1), float(i2));
            float w[3];
            // Takes the two indices that PointInFace has just written, so the calls have to stay
            // in this order, here and in the script.
            YxIntersect::GetPointCoefficients(pt, v0, v1, v2, i1, i2, w[0], w[1], w[2]);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Bits(Out(2 + i)), Bits(w[i])) << i;
            // Recovers two of the weights that pt was built from, with an allowance of 0.01 for
            // flat or tiny faces. The middle one is covered by the comparison of bits above.
            EXPECT_NEAR(w[0], 0.2f, 1e-2f);
            EXPECT_NEAR(w[2], 0.5f, 1e-2f);
            YxPlane p1, p2(YxVector(1, 0, 0), in.s), p3(YxVector(0, 1, 0.5f), in.a[3]);
            // The script builds this plane with a constructor from three points. Here it is a
            // default plane filled by Create, and both ways have to give the same plane.
            p1.Create(v0, v1, v2);
            YxVector q(-7, -7, -7);
            const int met = YxIntersect::Planes(p1, p2, p3, q);
            EXPECT_EQ(Out(5), float(met));
            const Floats expected = {q.x, q.y, q.z};
            // Compared even when the planes do not meet in one point, since q starts at -7 on both
            // sides.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Bits(Out(6 + i)), Bits(expected[size_t(i)])) << i;
            float c1 = -7, c2 = -7;
            // This call fills c1 and c2 for the two comparisons that follow. The first sphere sits
            // at v0 with radius 2 and is paired with v2, the second at v1 with radius 1.5 and is
            // paired with v0.
            EXPECT_EQ(Out(9), float(YxIntersect::SphereSphere(YxSphere(v0, 2), v2, YxSphere(v1, 1.5f), v0,
                                                              &c1, &c2)));
            EXPECT_EQ(Bits(Out(10)), Bits(c1));
            EXPECT_EQ(Bits(Out(11)), Bits(c2));
        }
    }
}

} // namespace
