/*
 * Checks ZM2dCurve against a second evaluation in double precision and against small curves worked
 * out by hand. A list of RefPoint feeds both sides: MakeCurve builds the curve from it, and
 * ReferenceTangents fills in its tangents, which must happen before Hermite, ReferenceY or
 * ReferenceLength use them. The smaller tests cover linear segments, clamped inputs, sort order,
 * hand-set tangents and fitted positions.
 */
#include "engine/behavior/ZM2dCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An evaluation of the curve in double precision, written from the curve's
// description: Kochanek-Bartels tangents, fitted to the segments' x
// distances, and Hermite segments.
struct RefPoint {
    // Position, then tension, continuity and bias, in the order the brace lists of the test rely
    // on.
    double x, y, t, c, b;
    // Applies to the segment that starts at this point, not to the one that ends there.
    bool linear;
    // Zero until ReferenceTangents has run.
    double inX = 0, inY = 0, outX = 0, outY = 0;
};

// The first loop blends the distances to the previous and next point, with a missing neighbour
// counting as distance zero. With tension, continuity and bias at 0 all four factors are 0.5, so
// both tangents are half the sum of the two distances.
void ReferenceTangents(std::vector<RefPoint> &ioPoints) {
    const size_t n = ioPoints.size();
    for (size_t i = 0; i < n; ++i) {
        RefPoint &p = ioPoints[i];
        double bx = 0, by = 0, ax = 0, ay = 0;
        if (i > 0)
            bx = p.x - ioPoints[i - 1].x, by = p.y - ioPoints[i - 1].y;
        if (i + 1 < n)
            ax = ioPoints[i + 1].x - p.x, ay = ioPoints[i + 1].y - p.y;
        double k1 = 0.5 * (1 - p.t) * (1 - p.c) * (1 + p.b), k2 = 0.5 * (1 - p.t) * (1 + p.c) * (1 - p.b);
        double k3 = 0.5 * (1 - p.t) * (1 + p.c) * (1 + p.b), k4 = 0.5 * (1 - p.t) * (1 - p.c) * (1 - p.b);
        p.inX = k1 * bx + k2 * ax, p.inY = k1 * by + k2 * ay;
        p.outX = k3 * bx + k4 * ax, p.outY = k3 * by + k4 * ay;
    }
    // Scales each tangent so that its x equals the width of its segment, and y by the same factor
    // to keep the slope: (2, 4) on a segment 0.5 wide becomes (0.5, 1). The outer sides of the end
    // points have no segment and get tiny fixed widths. A tangent whose x is 0 cannot be scaled
    // and stays as it is.
    for (size_t i = 0; i < n; ++i) {
        RefPoint &p = ioPoints[i];
        double inTarget = i == 0 ? 0.0001 : p.x - ioPoints[i - 1].x;
        double outTarget = i + 1 == n ? 0.001 : ioPoints[i + 1].x - p.x;
        // y has to be scaled before x is overwritten, since the factor divides by the old x.
        if (p.inX != 0)
            p.inY *= (inTarget == 0 ? 0.0001 : inTarget) / p.inX, p.inX = inTarget == 0 ? 0.0001 : inTarget;
        if (p.outX != 0)
            p.outY *= (outTarget == 0 ? 0.0001 : outTarget) / p.outX,
                p.outX = outTarget == 0 ? 0.0001 : outTarget;
    }
}

// The segment leaves a along its out tangent and arrives at b along its in tangent. At u = 0 only
// h1 is 1 and the result is a; at u = 1 only h2 is 1 and the result is b.
void Hermite(const RefPoint &a, const RefPoint &b, double u, double &x, double &y) {
    double h1 = 2 * u * u * u - 3 * u * u + 1, h2 = -2 * u * u * u + 3 * u * u;
    double h3 = u * u * u - 2 * u * u + u, h4 = u * u * u - u * u;
    x = h1 * a.x + h2 * b.x + h3 * a.outX + h4 * b.inX;
    y = h1 * a.y + h2 * b.y + h3 * a.outY + h4 * b.inY;
}

// y at x by a fine search along the segment that holds x.
double ReferenceY(const std::vector<RefPoint> &iPoints, double iX) {
    // Finds the first point at or beyond iX. iX must not exceed the last point's x, or end would
    // run past the list. If iX is the first point's x, a and b are the same point, and u = 0
    // already hits it exactly.
    size_t end = 0;
    while (end < iPoints.size() && iPoints[end].x < iX)
        ++end;
    const RefPoint &a = iPoints[end ? end - 1 : 0], &b = iPoints[end];
    if (a.linear)
        return a.y + (b.y - a.y) * (iX - a.x) / (b.x - a.x);
    double bestY = 0, bestError = 1e9;
    // x is itself a cubic in u, so u is searched for instead of solved: the sample whose x comes
    // closest supplies y.
    for (int k = 0; k <= 200000; ++k) {
        double x, y;
        Hermite(a, b, k / 200000.0, x, y);
        if (std::fabs(x - iX) < bestError)
            bestError = std::fabs(x - iX), bestY = y;
    }
    return bestY;
}

// Sums 100 straight chords per segment. px and py carry the end of one chord over as the start of
// the next.
double ReferenceLength(const std::vector<RefPoint> &iPoints) {
    double length = 0;
    for (size_t i = 0; i + 1 < iPoints.size(); ++i) {
        double px, py;
        Hermite(iPoints[i], iPoints[i + 1], 0, px, py);
        for (int k = 1; k <= 100; ++k) {
            double x, y;
            Hermite(iPoints[i], iPoints[i + 1], k / 100.0, x, y);
            length += std::hypot(x - px, y - py);
            px = x, py = y;
        }
    }
    return length;
}

// A new curve already has its two end points, so these are moved into place first and only the
// inner points are added. The curve sorts by x, so the list must be in ascending x for index i to
// mean the same point on both sides when the settings are applied.
ZM2dCurve MakeCurve(const std::vector<RefPoint> &iPoints) {
    ZM2dCurve curve;
    curve.GetControlPoint(0)->SetPosition(Yx2DVector(float(iPoints.front().x), float(iPoints.front().y)));
    curve.GetControlPoint(1)->SetPosition(Yx2DVector(float(iPoints.back().x), float(iPoints.back().y)));
    for (size_t i = 1; i + 1 < iPoints.size(); ++i)
        curve.AddControlPoint(Yx2DVector(float(iPoints[i].x), float(iPoints[i].y)));
    for (size_t i = 0; i < iPoints.size(); ++i) {
        ZM2dCurvePoint *p = curve.GetControlPoint(int(i));
        p->SetTension(float(iPoints[i].t));
        p->SetContinuity(float(iPoints[i].c));
        p->SetBias(float(iPoints[i].b));
        p->SetLinear(iPoints[i].linear);
    }
    return curve;
}

} // namespace

TEST(ZM2dCurveEvaluation, FollowsAnIndependentEvaluation) {
    std::vector<RefPoint> points = {{0, 0.1, 0, 0, 0, false},
                                    {0.3, 0.8, 0.2, -0.3, 0.4, false},
                                    {0.55, 0.4, -0.5, 0.2, 0, false},
                                    {1, 0.9, 0, 0, 0, false}};
    ZM2dCurve curve = MakeCurve(points);
    ReferenceTangents(points);
    for (size_t i = 0; i < points.size(); ++i) {
        const ZM2dCurvePoint *p = curve.GetControlPoint(int(i));
        EXPECT_NEAR(p->GetInTangent().x, points[i].inX, 1e-5) << i;
        EXPECT_NEAR(p->GetInTangent().y, points[i].inY, 1e-4) << i;
        EXPECT_NEAR(p->GetOutTangent().x, points[i].outX, 1e-5) << i;
        EXPECT_NEAR(p->GetOutTangent().y, points[i].outY, 1e-4) << i;
    }
    for (double x = 0.0; x <= 1.0; x += 0.05) {
        // The reference may swing outside 0 to 1 between points, while GetY is expected to stay
        // within, so the expected value is limited first.
        double expected = std::min(1.0, std::max(0.0, ReferenceY(points, x)));
        EXPECT_NEAR(curve.GetY(float(x)), expected, 5e-4) << "x " << x;
    }
    EXPECT_NEAR(curve.GetLength(), ReferenceLength(points), 1e-4);
    // A point's length is measured along the curve from its start: 0 at the first point, growing,
    // and the full length at the last.
    EXPECT_EQ(curve.GetControlPoint(0)->GetLength(), 0.0f);
    EXPECT_LT(curve.GetControlPoint(1)->GetLength(), curve.GetControlPoint(2)->GetLength());
    EXPECT_EQ(curve.GetControlPoint(3)->GetLength(), curve.GetLength());
}

TEST(ZM2dCurveEvaluation, LinearSegments) {
    // A new curve runs from (0, 0) to (1, 1), so once it is straight y equals x and its length is
    // the square root of 2.
    ZM2dCurve diagonal;
    diagonal.GetControlPoint(0)->SetLinear(TRUE);
    EXPECT_FLOAT_EQ(diagonal.GetY(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(diagonal.GetLength(), std::sqrt(2.0f));

    ZM2dCurve half;
    half.GetControlPoint(1)->SetPosition(Yx2DVector(1.0f, 0.5f));
    half.GetControlPoint(0)->SetLinear(TRUE);
    EXPECT_EQ(half.GetY(0.5f), 0.25f);
    Yx2DVector pos;
    ASSERT_EQ(half.GetPos(0.5f, &pos), ZMERR_OK);
    EXPECT_FLOAT_EQ(pos.x, 0.5f);
    EXPECT_FLOAT_EQ(pos.y, 0.25f);
    ASSERT_EQ(half.GetPos(1.0f, &pos), ZMERR_OK) << "the far end lies on the curve";
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, 0.5f);
    // An input below 0 is clamped and gives the start of the curve.
    ASSERT_EQ(half.GetPos(-3.0f, &pos), ZMERR_OK);
    EXPECT_EQ(pos.x, 0.0f);
}

TEST(ZM2dCurveEvaluation, InputsAreClampedAndShortCurvesGiveNothing) {
    ZM2dCurve curve;
    curve.GetControlPoint(0)->SetPosition(Yx2DVector(0.0f, 0.2f));
    curve.GetControlPoint(1)->SetPosition(Yx2DVector(1.0f, 0.7f));
    EXPECT_EQ(curve.GetY(-5.0f), curve.GetY(0.0f));
    EXPECT_EQ(curve.GetY(7.0f), curve.GetY(1.0f));
    EXPECT_NEAR(curve.GetY(1.0f), 0.7f, 1e-5);

    // One point makes no segment: GetY and GetLength then return 0, and GetPos reports -1.
    curve.DeleteControlPoint(curve.GetControlPoint(1));
    ASSERT_EQ(curve.GetControlPointCount(), 1);
    EXPECT_EQ(curve.GetY(0.5f), 0.0f);
    Yx2DVector pos(9.0f, 9.0f);
    EXPECT_EQ(curve.GetPos(0.5f, &pos), -1);
    EXPECT_EQ(curve.GetLength(), 0.0f);
    // Never belonged to the curve, so deleting it must leave the remaining point in place.
    ZM2dCurvePoint stranger;
    curve.DeleteControlPoint(&stranger);
    EXPECT_EQ(curve.GetControlPointCount(), 1);
}

TEST(ZM2dCurveEvaluation, PointsStaySortedByX) {
    ZM2dCurve curve;
    curve.AddControlPoint(Yx2DVector(0.2f, 0.9f));
    ASSERT_EQ(curve.GetControlPointCount(), 3);
    EXPECT_EQ(curve.GetControlPoint(1)->GetPosition().x, 0.2f);
    EXPECT_TRUE(curve.GetControlPoint(1)->IsTCB());
    EXPECT_EQ(curve.GetControlPoint(1)->GetCurve(), &curve);
    // Moving the point past the end at x = 1 sorts the list again: it goes from index 1 to 2 and
    // the old end point to 1. An index is therefore not a lasting way to name a point.
    curve.GetControlPoint(1)->SetPosition(Yx2DVector(1.5f, 0.0f));
    EXPECT_EQ(curve.GetControlPoint(2)->GetPosition().x, 1.5f);
    EXPECT_EQ(curve.GetControlPoint(1)->GetPosition().x, 1.0f);
}

TEST(ZM2dCurveEvaluation, HandSetTangentsAreKeptButFitted) {
    ZM2dCurve curve;
    curve.AddControlPoint(Yx2DVector(0.5f, 0.5f));
    ZM2dCurvePoint *middle = curve.GetControlPoint(1);
    // With TCB on, the tangents would be computed from the neighbours and would replace the ones
    // set below.
    middle->UseTCB(FALSE);
    EXPECT_FALSE(middle->IsTCB());
    // The segment on this side is 0.5 wide, so the tangent is scaled by 0.5 / 2 and ends up as
    // (0.5, 1).
    middle->SetInTangent(Yx2DVector(2.0f, 4.0f));
    middle->SetOutTangent(Yx2DVector(0.0f, 3.0f));
    EXPECT_FLOAT_EQ(middle->GetInTangent().x, 0.5f);
    EXPECT_FLOAT_EQ(middle->GetInTangent().y, 1.0f);
    EXPECT_EQ(middle->GetOutTangent().y, 3.0f) << "a tangent without x is not scaled";
    // The ends: the first in tangent and the last out tangent get tiny x.
    EXPECT_FLOAT_EQ(curve.GetControlPoint(0)->GetInTangent().x, 0.0001f);
    EXPECT_FLOAT_EQ(curve.GetControlPoint(2)->GetOutTangent().x, 0.001f);
    middle->UseTCB(TRUE);
    EXPECT_EQ(middle->GetOutTangent().y, 3.0f) << "the curve is not told";
    // This triggers the calculation that UseTCB left out. Both neighbours are (0.5, 0.5) away, so
    // the out tangent becomes (0.5, 0.5).
    middle->NotifyUpdate();
    EXPECT_FLOAT_EQ(middle->GetOutTangent().x, 0.5f);
    EXPECT_FLOAT_EQ(middle->GetOutTangent().y, 0.5f);
}

// The coefficient is the share of the way a point moves toward the midpoint, so 0.5 means halfway.
TEST(ZM2dCurveEvaluation, FittedPositionsMoveTowardTheNeighbours) {
    ZM2dCurve curve;
    curve.SetFittingCoeff(0.5f);
    curve.AddControlPoint(Yx2DVector(0.5f, 1.0f));
    // Midpoint of (0, 0) and (1, 1) is (0.5, 0.5): halfway there from (0.5, 1).
    EXPECT_FLOAT_EQ(curve.GetControlPoint(1)->m_FittedPosition.y, 0.75f);
    // An end point: halfway to the midpoint between it and (0.5, 1).
    EXPECT_FLOAT_EQ(curve.GetControlPoint(0)->m_FittedPosition.x, 0.125f);
    // The midpoint of (0, 0) and (0.5, 1) is (0.25, 0.5), and half of that is (0.125, 0.25).
    EXPECT_FLOAT_EQ(curve.GetControlPoint(0)->m_FittedPosition.y, 0.25f);
}
