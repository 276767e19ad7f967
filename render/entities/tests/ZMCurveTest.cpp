/*
 * Checks a curve through control points: its positions, length, tangents, line mesh, point list
 * and saved state. Changes to points only mark the curve as out of date, and asking for its length
 * or a position brings it up to date, which is why many tests call GetLength and ignore the
 * result. Simple shapes are checked against numbers worked out by hand, while random ones are
 * compared with a small double-precision model of the same curve. Bad input is expected to give an
 * error code and leave outputs and settings as they were.
 */
#include "render/entities/ZMCurve.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

class Curve : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZMCurve *NewCurve(const char *iName = "Curve") {
        return static_cast<ZMCurve *>(Context().CreateObject(ZMCID_CURVE, iName));
    }
    // Places the point before adding it to the curve, so iPosition is a world position even when
    // the curve itself stands elsewhere. A failed add is reported, but the test goes on and still
    // gets the point.
    ZMCurvePoint *AddPoint(ZMCurve *iCurve, const YxVector &iPosition, BOOL iLinear = FALSE) {
        auto *point = static_cast<ZMCurvePoint *>(Context().CreateObject(ZMCID_CURVEPOINT, "Point"));
        point->SetPosition(&iPosition);
        point->SetLinear(iLinear);
        EXPECT_EQ(iCurve->AddControlPoint(point), ZMERR_OK);
        return point;
    }

    ZMTestRenderEngine m_Engine;
};

// The tolerance applies to each axis on its own, not to the distance between the points, and a
// tolerance of 0 asks for equal values.
void ExpectNear(const YxVector &iActual, const YxVector &iExpected, float iTolerance,
                const std::string &iWhat) {
    EXPECT_NEAR(iActual.x, iExpected.x, iTolerance) << iWhat;
    EXPECT_NEAR(iActual.y, iExpected.y, iTolerance) << iWhat;
    EXPECT_NEAR(iActual.z, iExpected.z, iTolerance) << iWhat;
}

// A double-precision model of an open TCB curve of points without fitting.
struct Model {
    // Holds position p, the tension, continuity and bias settings t, c and b, the tangents
    // arriving at and leaving the point, and the curve length from the first point up to this one.
    // Build fills the last three.
    struct Point {
        std::array<double, 3> p;
        double t, c, b;
        std::array<double, 3> in{}, out{};
        double length = 0;
    };
    // To be filled completely before Build; a point added or changed later leaves tangents and
    // lengths stale.
    std::vector<Point> points;
    double length = 0;

    // Cubic Hermite blend from p0 at u = 0 to p1 at u = 1, with t0 leaving p0 and t1 arriving at
    // p1. At u = 0.5 the four weights are 0.5, 0.5, 0.125 and -0.125.
    static std::array<double, 3> Hermite(double u, const std::array<double, 3> &p0,
                                         const std::array<double, 3> &p1, const std::array<double, 3> &t0,
                                         const std::array<double, 3> &t1) {
        std::array<double, 3> r{};
        for (int k = 0; k < 3; ++k)
            r[k] = (2 * u * u * u - 3 * u * u + 1) * p0[k] + (-2 * u * u * u + 3 * u * u) * p1[k] +
                   (u * u * u - 2 * u * u + u) * t0[k] + (u * u * u - u * u) * t1[k];
        return r;
    }
    // Works in two passes, because measuring a segment needs the arriving tangent of its far
    // point, which must already be there.
    void Build() {
        const int n = int(points.size());
        for (int i = 0; i < n; ++i) {
            Point &q = points[i];
            // At either end the missing neighbour is the point itself. This makes d0 zero at the
            // first point and d1 zero at the last, so an end tangent depends on one chord only.
            const Point &a = points[i > 0 ? i - 1 : 0], &b = points[i + 1 < n ? i + 1 : n - 1];
            for (int k = 0; k < 3; ++k) {
                const double d0 = q.p[k] - a.p[k], d1 = b.p[k] - q.p[k];
                // The factors with c have opposite signs in out and in, so continuity alone pulls
                // the two tangents apart. With all settings at 0 both are (d0 + d1) / 2.
                q.out[k] =
                    0.5 * ((1 - q.t) * (1 + q.b) * (1 + q.c) * d0 + (1 - q.t) * (1 - q.b) * (1 - q.c) * d1);
                q.in[k] =
                    0.5 * ((1 - q.t) * (1 + q.b) * (1 - q.c) * d0 + (1 - q.t) * (1 - q.b) * (1 + q.c) * d1);
            }
        }
        double total = 0;
        for (int i = 0; i + 1 < n; ++i) {
            points[i].length = total;
            std::array<double, 3> previous = points[i].p;
            // Measures the segment as 100 straight chords between samples. The sum falls slightly
            // short of the true arc, which the relative tolerance of the length check has room
            // for.
            for (int s = 1; s <= 100; ++s) {
                const auto next =
                    Hermite(s / 100.0, points[i].p, points[i + 1].p, points[i].out, points[i + 1].in);
                total += std::sqrt((next[0] - previous[0]) * (next[0] - previous[0]) +
                                   (next[1] - previous[1]) * (next[1] - previous[1]) +
                                   (next[2] - previous[2]) * (next[2] - previous[2]));
                previous = next;
            }
            // Running total, not the length of one segment. The loop writes it at the far end so
            // that the last point gets the full length too.
            points[i + 1].length = total;
        }
        length = total;
    }
    // Finds the segment by distance along the curve. With point lengths 0, 4 and 10, step 0.5
    // gives s = 5, so i = 2, first = 1 and u = (5 - 4) / (10 - 4) = 1/6. It needs Build, two
    // points or more and a length above 0.
    std::array<double, 3> At(double step) const {
        const int n = int(points.size());
        const double s = step * length;
        int i = 0;
        while (i < n && !(points[i].length > s))
            ++i;
        // At step 1, s equals the whole length and no point lies beyond it, so the search runs off
        // the end. Falling back to the last point gives u = 1, the end itself.
        if (i == n)
            i = n - 1;
        const int first = i > 0 ? i - 1 : 0;
        // The share of the segment's length is used directly as the Hermite parameter, so equal
        // steps inside a bent segment need not cover exactly equal distances.
        const double u = (s - points[first].length) / (points[i].length - points[first].length);
        return Hermite(u, points[first].p, points[i].p, points[first].out, points[i].in);
    }
};

} // namespace

TEST_F(Curve, NewCurveIsOpenWithDefaultsAndNoPosition) {
    ZMCurve *curve = NewCurve();
    EXPECT_EQ(curve->GetClassID(), ZMCID_CURVE);
    EXPECT_TRUE(curve->IsOpen());
    EXPECT_EQ(curve->GetStepCount(), 100);
    EXPECT_EQ(curve->GetFittingCoeff(), 0.0f);
    EXPECT_EQ(curve->GetColor().GetRGBA(), 0xFFFFFFFFu);
    YxVector pos;
    EXPECT_EQ(curve->GetPos(0.5f, &pos), ZMERR_INVALIDPARAMETER);
    AddPoint(curve, YxVector(1, 2, 3));
    // One point is still too few: a position needs a segment, hence two points.
    EXPECT_EQ(curve->GetPos(0.5f, &pos), ZMERR_INVALIDPARAMETER);
    AddPoint(curve, YxVector(4, 2, 3));
    // With two points the curve can answer, so this error comes from the null output alone.
    EXPECT_EQ(curve->GetPos(0.5f, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Curve, LinearSegmentHasItsLengthAndMidpoint) {
    ZMCurve *curve = NewCurve();
    // Moves the curve off the origin so that world and local results differ by (5, 0, 0);
    // otherwise a mix-up of the two would go unnoticed.
    curve->SetPosition(5, 0, 0);
    AddPoint(curve, YxVector(5, 0, 0), TRUE);
    AddPoint(curve, YxVector(5, 0, 10), TRUE);
    EXPECT_FLOAT_EQ(curve->GetLength(), 10.0f);
    YxVector pos, dir;
    ASSERT_EQ(curve->GetPos(0.5f, &pos, &dir), ZMERR_OK);
    ExpectNear(pos, YxVector(5, 0, 5), 1e-5f, "world midpoint");
    // Within the precision of the engine's normalisation.
    ExpectNear(dir, YxVector(0, 0, 1), 2e-4f, "direction");
    ASSERT_EQ(curve->GetLocalPos(0.5f, &pos), ZMERR_OK);
    ExpectNear(pos, YxVector(0, 0, 5), 1e-5f, "local midpoint");
    // Steps outside [0, 1] are clamped on an open curve.
    ASSERT_EQ(curve->GetPos(3.0f, &pos), ZMERR_OK);
    ExpectNear(pos, YxVector(5, 0, 10), 1e-5f, "clamped end");
}

// A position is an answer only when it is a number: steps, settings and
// points that are not numbers give an error and leave the outputs alone.
TEST_F(Curve, NothingThatIsNotANumberGivesAPosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (BOOL open : {TRUE, FALSE})
        for (float step : {nan, inf, -inf}) {
            ZMCurve *curve = NewCurve();
            AddPoint(curve, YxVector(0, 0, 0));
            AddPoint(curve, YxVector(0, 0, 10));
            AddPoint(curve, YxVector(5, 0, 10));
            if (!open)
                curve->Close();
            // Filled with 7s so that any write by a failing call shows up in the comparisons
            // below.
            YxVector pos(7, 7, 7), dir(7, 7, 7);
            EXPECT_EQ(curve->GetPos(step, &pos, &dir), ZMERR_INVALIDPARAMETER) << step;
            EXPECT_EQ(curve->GetLocalPos(step, &pos, &dir), ZMERR_INVALIDPARAMETER) << step;
            EXPECT_EQ(pos, YxVector(7, 7, 7));
            EXPECT_EQ(dir, YxVector(7, 7, 7));
        }
    ZMCurve *curve = NewCurve();
    ZMCurvePoint *first = AddPoint(curve, YxVector(0, 0, 0));
    ZMCurvePoint *second = AddPoint(curve, YxVector(0, 0, 10));
    YxVector before;
    // Taken with the default settings as the reference. The later result must equal it exactly, so
    // none of the refused values may leave a trace.
    ASSERT_EQ(curve->GetLocalPos(0.3f, &before), ZMERR_OK);
    curve->SetFittingCoeff(nan);
    first->SetTension(nan);
    first->SetContinuity(inf);
    first->SetBias(-inf);
    // One component that is not a number is enough to refuse the whole vector, even beside a valid
    // second tangent.
    const YxVector broken(nan, 0, 0);
    first->SetTangents(&broken, &broken);
    YxVector fine(1, 0, 0);
    EXPECT_EQ(curve->SetTangents(1, &fine, const_cast<YxVector *>(&broken)), ZMERR_INVALIDPARAMETER);
    YxVector after;
    ASSERT_EQ(curve->GetLocalPos(0.3f, &after), ZMERR_OK) << "the settings that are not numbers are ignored";
    EXPECT_EQ(after, before);
    // Positions behave differently from settings: the point accepts the value, and the error
    // appears only when the curve is asked for a position.
    second->SetPosition(&broken);
    YxVector pos(7, 7, 7);
    EXPECT_EQ(curve->GetLocalPos(0.3f, &pos), ZMERR_INVALIDPARAMETER) << "a point placed at no number";
    first->SetPosition(&broken);
    EXPECT_EQ(curve->GetLocalPos(0.3f, &pos), ZMERR_INVALIDPARAMETER) << "a point placed at no number";
    EXPECT_EQ(pos, YxVector(7, 7, 7));
}

TEST_F(Curve, ClosedCurveWrapsSteps) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0), TRUE);
    AddPoint(curve, YxVector(4, 0, 0), TRUE);
    AddPoint(curve, YxVector(4, 4, 0), TRUE);
    curve->Close();
    // Two sides of 4 plus the closing side from (4, 4, 0) back to the origin, the square root of
    // 32. An open curve would stop at 8.
    EXPECT_FLOAT_EQ(curve->GetLength(), 8.0f + std::sqrt(32.0f));
    // A step keeps its distance above the next lower whole number: -3.5 lies 0.5 above -4. The
    // case -1.0e9 also rules out wrapping by repeated addition, since a float of that size does
    // not change when 1 is added.
    const struct {
        float step, same;
    } cases[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {-3.5f, 0.5f}, {-1.0e9f, 0.0f}, {7.0f, 0.0f}};
    for (const auto &c : cases) {
        YxVector wrapped, direct;
        ASSERT_EQ(curve->GetPos(c.step, &wrapped), ZMERR_OK) << c.step;
        ASSERT_EQ(curve->GetPos(c.same, &direct), ZMERR_OK) << c.same;
        ExpectNear(wrapped, direct, 1e-4f, "step " + std::to_string(c.step));
    }
}

TEST_F(Curve, TcbTangentsOfZeroSettingsAreHalfTheChord) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0));
    AddPoint(curve, YxVector(1, 3, 0));
    AddPoint(curve, YxVector(4, 1, 2));
    // Called for its side effect: it brings the tangents up to date before they are read.
    curve->GetLength();
    YxVector in, out;
    ASSERT_EQ(curve->GetTangents(1, &in, &out), ZMERR_OK);
    // The chords at the middle point are (1, 3, 0) and (3, -2, 2). Half their sum is (2, 0.5, 1),
    // the same for both tangents because continuity is 0.
    ExpectNear(in, YxVector(2, 0.5f, 1), 1e-6f, "in");
    ExpectNear(out, YxVector(2, 0.5f, 1), 1e-6f, "out");
    EXPECT_EQ(curve->GetTangents(3, &in, &out), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(curve->GetTangents(-1, &in, &out), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(curve->GetTangents(static_cast<ZMCurvePoint *>(nullptr), &in, &out), ZMERR_INVALIDPARAMETER);
}

TEST_F(Curve, SetTangentsChangesOnlyTheBias) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0));
    ZMCurvePoint *middle = AddPoint(curve, YxVector(1, 0, 0));
    AddPoint(curve, YxVector(2, 0, 0));
    // A bias other than 0 at the start, so that the 0 found later must have been written by
    // SetTangents.
    middle->SetBias(0.7f);
    curve->GetLength();
    YxVector in(1, 0, 0), out(1, 0, 0);
    // Evenly spaced neighbours: d0 - d1 is zero on every axis.
    ASSERT_EQ(curve->SetTangents(1, &in, &out), ZMERR_OK);
    EXPECT_EQ(middle->GetBias(), 0.0f);
    EXPECT_EQ(curve->SetTangents(1, nullptr, &out), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(curve->SetTangents(1, &in, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(curve->SetTangents(5, &in, &out), ZMERR_INVALIDPARAMETER);

    ZMCurve *bent = NewCurve("Bent");
    AddPoint(bent, YxVector(0, 0, 0));
    ZMCurvePoint *corner = AddPoint(bent, YxVector(1, 0, 0));
    AddPoint(bent, YxVector(4, 0, 0));
    bent->GetLength();
    // d0 = 1, d1 = 3 along x: bias = ((in + out) + (d0 + d1)) / (d0 - d1).
    YxVector a(1, 0, 0), b(2, 0, 0);
    // Along x the tangents add up to 3, the chords to 4, and the chord difference is 1 - 3 = -2,
    // which gives -3.5. On y and z the difference is 0, so those axes must be left out of the
    // division.
    ASSERT_EQ(bent->SetTangents(corner, &a, &b), ZMERR_OK);
    EXPECT_FLOAT_EQ(corner->GetBias(), (3.0f + 4.0f) / -2.0f);
}

TEST_F(Curve, PositionsMatchADoublePrecisionModel) {
    // A fixed seed, so a failing round can be run again with the same numbers.
    std::mt19937 random(52);
    std::uniform_real_distribution<double> coordinate(-10, 10), setting(-0.5, 0.5);
    for (int round = 0; round < 5; ++round) {
        ZMCurve *curve = NewCurve();
        Model model;
        for (int i = 0; i < 5; ++i) {
            // Values in braces are evaluated from left to right, so the draws always go to x, y,
            // z, tension, continuity and bias in that order.
            Model::Point p{{coordinate(random), coordinate(random), coordinate(random)},
                           setting(random),
                           setting(random),
                           setting(random)};
            ZMCurvePoint *point = AddPoint(curve, YxVector(float(p.p[0]), float(p.p[1]), float(p.p[2])));
            point->SetTension(float(p.t));
            point->SetContinuity(float(p.c));
            point->SetBias(float(p.b));
            // Gives the model the values after rounding to float, exactly as the curve received
            // them. The comparison then measures the calculation and not the rounding of its
            // input.
            for (int k = 0; k < 3; ++k)
                p.p[k] = float(p.p[k]);
            p.t = float(p.t), p.c = float(p.c), p.b = float(p.b);
            model.points.push_back(p);
        }
        model.Build();
        // The tolerance grows with the curve: 0.1 percent of its length.
        EXPECT_NEAR(curve->GetLength(), model.length, 1e-3 * model.length) << round;
        for (float step : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 0.999f}) {
            YxVector pos;
            ASSERT_EQ(curve->GetPos(step, &pos), ZMERR_OK);
            const auto expected = model.At(step);
            ExpectNear(pos, YxVector(float(expected[0]), float(expected[1]), float(expected[2])), 2e-3f,
                       "round " + std::to_string(round) + " step " + std::to_string(step));
        }
    }
}

TEST_F(Curve, FittingPullsPointsTowardsTheirNeighbours) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0), TRUE);
    AddPoint(curve, YxVector(1, 2, 0), TRUE);
    AddPoint(curve, YxVector(2, 0, 0), TRUE);
    curve->SetFittingCoeff(0.5f);
    YxVector pos;
    // The fitted shape is symmetric, so both segments are equally long and step 0.5 falls on the
    // middle point: halfway from (1, 2, 0) to (1, 0, 0), which is (1, 1, 0).
    ASSERT_EQ(curve->GetLocalPos(0.5f, &pos), ZMERR_OK);
    // The middle point moves halfway to (1, 0, 0); the ends move halfway to their inner neighbour's midpoint.
    ExpectNear(pos, YxVector(1, 1, 0), 1e-5f, "fitted middle");
}

TEST_F(Curve, PointChangesMakeTheCurveOutOfDate) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0), TRUE);
    ZMCurvePoint *end = AddPoint(curve, YxVector(3, 0, 0), TRUE);
    EXPECT_FLOAT_EQ(curve->GetLength(), 3.0f);
    EXPECT_TRUE(curve->IsUpToDate());
    // Moving the point has to reach the curve that holds it. The curve only notes the change; the
    // next GetLength does the work and finds 4 where 3 was.
    end->Translate(1, 0, 0);
    EXPECT_FALSE(curve->IsUpToDate());
    EXPECT_FLOAT_EQ(curve->GetLength(), 4.0f);
    EXPECT_EQ(end->GetParent(), curve);
    EXPECT_EQ(end->GetCurve(), curve);
    // A point reports the length from the start up to itself, which for the last point is the
    // whole curve.
    EXPECT_FLOAT_EQ(end->GetLength(), 4.0f);
    EXPECT_EQ(curve->AddControlPoint(end), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(curve->RemoveControlPoint(end), ZMERR_OK);
    EXPECT_EQ(end->GetCurve(), nullptr);
    EXPECT_EQ(curve->GetControlPointCount(), 1);
    EXPECT_EQ(curve->GetControlPoint(1), nullptr);
    EXPECT_EQ(curve->GetControlPoint(-1), nullptr);
}

TEST_F(Curve, RemovingAPointOfAnotherCurveChangesNeither) {
    ZMCurve *curve = NewCurve();
    ZMCurve *other = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0));
    ZMCurvePoint *theirs = AddPoint(other, YxVector(1, 0, 0));
    // The curve must check that the point is its own before cutting any link; otherwise the other
    // curve would list a point that no longer names it.
    EXPECT_EQ(curve->RemoveControlPoint(theirs), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(theirs->GetCurve(), other);
    EXPECT_EQ(other->GetControlPointCount(), 1);
    EXPECT_EQ(curve->GetControlPointCount(), 1);
    EXPECT_EQ(curve->RemoveControlPoint(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Curve, InsertGoesBeforeThePreviousOrAtTheEnd) {
    ZMCurve *curve = NewCurve();
    ZMCurvePoint *a = AddPoint(curve, YxVector(0, 0, 0));
    auto *b = static_cast<ZMCurvePoint *>(Context().CreateObject(ZMCID_CURVEPOINT, "B"));
    auto *c = static_cast<ZMCurvePoint *>(Context().CreateObject(ZMCID_CURVEPOINT, "C"));
    // The first argument is the point that the new one goes in front of. The list runs from a to
    // b, a, and the null in the next call appends, giving b, a, c.
    EXPECT_EQ(curve->InsertControlPoint(a, b), ZMERR_OK);
    EXPECT_EQ(curve->InsertControlPoint(nullptr, c), ZMERR_OK);
    EXPECT_EQ(curve->InsertControlPoint(a, c), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(curve->InsertControlPoint(a, nullptr), ZMERR_INVALIDPARAMETER);
    ASSERT_EQ(curve->GetControlPointCount(), 3);
    EXPECT_EQ(curve->GetControlPoint(0), b);
    EXPECT_EQ(curve->GetControlPoint(1), a);
    EXPECT_EQ(curve->GetControlPoint(2), c);
}

TEST_F(Curve, LineMeshSamplesTheCurveAndHidesOutsideAuthoring) {
    const struct {
        BOOL interfaceMode;
        BOOL visible;
    } cases[] = {{FALSE, FALSE}, {TRUE, TRUE}};
    for (const auto &c : cases) {
        // The mode is set before the curve is made, because the visibility of the line mesh
        // follows from it. The mesh itself is built in both cases.
        Context().SetInterfaceMode(c.interfaceMode, nullptr, nullptr);
        ZMCurve *curve = NewCurve("Path");
        AddPoint(curve, YxVector(0, 0, 0));
        AddPoint(curve, YxVector(10, 0, 0));
        curve->SetStepCount(20);
        curve->SetColor(YxColor(1, 0, 0, 1));
        curve->GetLength();
        ZMMesh *mesh = curve->GetCurrentMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), "PathLineMesh");
        EXPECT_EQ(mesh->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, ZM_OBJECT_NOTTOBELISTEDANDSAVED);
        // 20 steps make 20 lines, and a strip of lines has one more vertex than it has lines.
        EXPECT_EQ(mesh->GetVertexCount(), 21);
        EXPECT_EQ(mesh->GetLineCount(), 20);
        // The colour is packed with alpha in the highest byte, then red, green and blue, so opaque
        // red reads FF FF 00 00.
        EXPECT_EQ(mesh->GetVertexColor(7), 0xFFFF0000u);
        YxVector last;
        mesh->GetVertexPosition(20, &last);
        ExpectNear(last, YxVector(10, 0, 0), 1e-6f, "last vertex");
        EXPECT_EQ(mesh->IsVisible(), c.visible) << c.interfaceMode;
    }
}

// Step counts come from files and blocks: the line mesh takes the most
// samples it can index (0xFFFF vertices), never the count's memory or time.
TEST_F(Curve, HugeStepCountsStopAtTheLargestLineMesh) {
    Context().SetInterfaceMode(TRUE, nullptr, nullptr);
    // The count 0x7FFFFFFF is the largest 32-bit int, so a plain "steps + 1" for the vertices
    // would overflow. The limit has to be applied before that sum.
    const struct {
        int points;
        int steps;
    } cases[] = {{0, 1 << 24}, {0, 0x7FFFFFFF}, {2, 1 << 24}, {3, 0x7FFFFFFF}};
    for (const auto &c : cases) {
        ZMCurve *curve = NewCurve();
        for (int i = 0; i < c.points; ++i)
            AddPoint(curve, YxVector(float(i), float(i * i), 0));
        curve->SetStepCount(c.steps);
        curve->GetLength();
        // Without points the mesh is requested directly, so the limit is also tested on a curve
        // that has nothing to sample.
        if (c.points == 0)
            curve->UpdateLineMesh();
        ZMMesh *mesh = curve->GetCurrentMesh();
        ASSERT_NE(mesh, nullptr) << c.points;
        EXPECT_EQ(mesh->GetVertexCount(), 0xFFFF) << c.points << " points, " << c.steps << " steps";
        EXPECT_EQ(mesh->GetLineCount(), 0xFFFE) << c.points << " points, " << c.steps << " steps";
        EXPECT_EQ(curve->GetStepCount(), c.steps) << "the count itself is kept";
    }
}

TEST_F(Curve, LineMeshOfAHiddenCurveIsNotRebuilt) {
    Context().SetInterfaceMode(TRUE, nullptr, nullptr);
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0), TRUE);
    AddPoint(curve, YxVector(1, 0, 0), TRUE);
    curve->GetLength();
    ZMMesh *mesh = curve->GetCurrentMesh();
    ASSERT_NE(mesh, nullptr);
    // Linear segments need no sampling: a single line from point to point, whatever the step
    // count, so two points give two vertices.
    EXPECT_EQ(mesh->GetVertexCount(), 2);
    curve->Show(ZMHIDE);
    AddPoint(curve, YxVector(2, 0, 0), TRUE);
    // Updates the curve while it is hidden. The mesh keeps its 2 vertices and lags behind the
    // three points for now.
    curve->GetLength();
    EXPECT_EQ(mesh->GetVertexCount(), 2);
    // Showing the curve has to catch up by itself, since no GetLength follows before the 3
    // vertices are checked.
    curve->Show(ZMSHOW);
    EXPECT_EQ(mesh->GetVertexCount(), 3);
}

TEST_F(Curve, CurveOfNoLengthGivesItsFirstPointAndOneVertexPerSegment) {
    ZMCurve *curve = NewCurve();
    for (int i = 0; i < 3; ++i)
        AddPoint(curve, YxVector(2, 2, 2));
    EXPECT_EQ(curve->GetLength(), 0.0f);
    YxVector pos, dir;
    // All three points coincide, so the share of a segment would be 0 divided by 0. The curve has
    // to catch this case and answer with the point, and the direction may not turn into something
    // that is not a number.
    ASSERT_EQ(curve->GetLocalPos(0.5f, &pos, &dir), ZMERR_OK);
    ExpectNear(pos, YxVector(2, 2, 2), 0, "position");
    EXPECT_FALSE(std::isnan(dir.x));
    ZMMesh *mesh = curve->GetCurrentMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetLineCount(), 2);
}

TEST_F(Curve, LongNamesGiveATruncatedLineMeshName) {
    // 0xFFF8 characters plus the 8 of "LineMesh" make 0x10000, more than the 0xFFFE expected
    // below. The curve's own name has to give up two characters so that the ending stays whole.
    const std::string name(0xFFF8, 'c');
    ZMCurve *curve = NewCurve(name.c_str());
    ASSERT_EQ(curve->CreateLineMesh(), ZMERR_OK);
    const std::string meshName = curve->GetCurrentMesh()->GetName();
    EXPECT_EQ(meshName.size(), 0xFFFEu);
    EXPECT_EQ(meshName.substr(meshName.size() - 8), "LineMesh");
}

TEST_F(Curve, StateRoundTripsWithThePointsStates) {
    ZMCurve *curve = NewCurve();
    ZMCurvePoint *a = AddPoint(curve, YxVector(0, 0, 0));
    ZMCurvePoint *b = AddPoint(curve, YxVector(1, 1, 0), TRUE);
    a->SetTension(0.25f);
    curve->SetFittingCoeff(0.5f);
    curve->SetStepCount(33);
    curve->Close();
    ZMStateChunk *chunk = ZMSaveObjectState(curve, 0xFFFFFFFF);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_CURVE);

    // Everything saved is changed here, on the curve and on its points, so each value checked
    // after the load must have come from the chunk.
    curve->RemoveAllControlPoints();
    curve->SetFittingCoeff(0);
    curve->SetStepCount(5);
    curve->Open();
    a->SetTension(0.9f);
    b->SetLinear(FALSE);
    ASSERT_EQ(curve->Load(chunk, nullptr), ZMERR_OK);
    // Freed before the checks, so the loaded state may not lean on the chunk.
    ZMDeleteStateChunk(chunk);
    ASSERT_EQ(curve->GetControlPointCount(), 2);
    // The load puts back the same point objects in their old order; it does not make new ones.
    EXPECT_EQ(curve->GetControlPoint(0), a);
    EXPECT_EQ(curve->GetControlPoint(1), b);
    EXPECT_EQ(curve->GetFittingCoeff(), 0.5f);
    EXPECT_EQ(curve->GetStepCount(), 33);
    EXPECT_FALSE(curve->IsOpen());
    // The loaded curve has to be marked for recalculation, because lengths and tangents from
    // before the load belong to other settings.
    EXPECT_FALSE(curve->IsUpToDate());
    EXPECT_EQ(a->GetTension(), 0.25f);
    EXPECT_TRUE(b->IsLinear());
    EXPECT_EQ(b->GetCurve(), curve);
    EXPECT_EQ(curve->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Curve, DeletedPointsLeaveTheCurve) {
    ZMCurve *curve = NewCurve();
    AddPoint(curve, YxVector(0, 0, 0));
    ZMCurvePoint *b = AddPoint(curve, YxVector(1, 0, 0));
    curve->GetLength();
    EXPECT_TRUE(curve->IsObjectUsed(b, ZMCID_CURVEPOINT));
    // From here on b is a dangling pointer. The curve has to drop it from its list as part of the
    // deletion, and losing a point changes the shape, so it is out of date as well.
    Context().DestroyObject(b);
    EXPECT_EQ(curve->GetControlPointCount(), 1);
    EXPECT_FALSE(curve->IsUpToDate());
}
