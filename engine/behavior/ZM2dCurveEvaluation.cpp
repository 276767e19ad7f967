/*
 * Derives tangents, fitted positions and arc lengths from the control points, and answers queries
 * by x or by arc length. Update runs the steps in a fixed order: sorting settles who the
 * neighbours are, tangents are computed from them and then fitted to the segment widths, and
 * lengths are measured on the finished shape. GetY and GetPos only read these results, so they
 * rely on an Update after the last change to the points.
 */
#include "engine/behavior/ZM2dCurve.h"

#include <cmath>

namespace {

// Fitted x of a tangent whose segment has no width.
constexpr float kMinDistance = 0.0001f;
constexpr float kFirstInTangentX = 0.0001f;
constexpr float kLastOutTangentX = 0.001f;
constexpr int kLengthSamples = 100;
constexpr float kSolveTolerance = 0.00001f;
constexpr int kSolveSteps = 1000;

float Clamp01(float iValue) {
    return iValue < 0.0f ? 0.0f : iValue > 1.0f ? 1.0f : iValue;
}

Yx2DVector Lerp(const Yx2DVector &iA, const Yx2DVector &iB, float iU) {
    return iA + (iB - iA) * iU;
}

// Scales a tangent, both components alike, so that its x becomes iX.
void FitX(Yx2DVector &ioTangent, float iX) {
    // A tangent with no x cannot be scaled to a width and stays as it is. Otherwise (0.25, 0.5)
    // fitted to 1 becomes (1, 2), with its slope kept.
    if (ioTangent.x == 0.0f)
        return;
    ioTangent = ioTangent * (iX / ioTangent.x);
}

float Distance(float iX) {
    return iX == 0.0f ? kMinDistance : iX;
}

} // namespace

void ZM2dCurve::Update() {
    SortPoints();
    // With a single point, FitTangents would index a neighbour that does not exist.
    if (m_ControlPoints.Size() >= 2) {
        ComputeTangents();
        FitTangents();
    }
    ComputeLengths();
}

void ZM2dCurve::SortPoints() {
    const int count = m_ControlPoints.Size();
    // A bubble sort that repeats until a pass swaps nothing. The strict comparison keeps points of
    // equal x in their order and lets the loop end.
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int i = 1; i < count; ++i)
            if (m_ControlPoints[i].m_Position.x < m_ControlPoints[i - 1].m_Position.x) {
                ZM2dCurvePoint point = m_ControlPoints[i];
                m_ControlPoints[i] = m_ControlPoints[i - 1];
                m_ControlPoints[i - 1] = point;
                swapped = TRUE;
            }
    }
}

void ZM2dCurve::ComputeTangents() {
    const int last = m_ControlPoints.Size() - 1;
    for (int i = 0; i <= last; ++i) {
        ZM2dCurvePoint &p = m_ControlPoints[i];
        if (!p.IsTCB())
            continue;
        const float t = 1.0f - p.m_Tension, c = p.m_Continuity, b = p.m_Bias;
        // An end point has a zero vector on its open side, so its one neighbour alone shapes its
        // tangents. With zero tension, continuity and bias, (0.5, 1) between (0, 0) and (1, 1) has
        // before (0.5, 1) and after (0.5, 0), and both tangents become (0.5, 0.5).
        const Yx2DVector before = i > 0 ? p.m_Position - m_ControlPoints[i - 1].m_Position : Yx2DVector();
        const Yx2DVector after = i < last ? m_ControlPoints[i + 1].m_Position - p.m_Position : Yx2DVector();
        p.m_InTangent = before * (0.5f * t * (1 - c) * (1 + b)) + after * (0.5f * t * (1 + c) * (1 - b));
        p.m_OutTangent = before * (0.5f * t * (1 + c) * (1 + b)) + after * (0.5f * t * (1 - c) * (1 - b));
    }
}

void ZM2dCurve::FitTangents() {
    const int last = m_ControlPoints.Size() - 1;
    for (int i = 0; i <= last; ++i) {
        ZM2dCurvePoint &p = m_ControlPoints[i];
        // At either end the index turns to the other side just to stay in range; the choices below
        // do not use that value.
        const ZM2dCurvePoint &previous = m_ControlPoints[i > 0 ? i - 1 : i + 1];
        const ZM2dCurvePoint &next = m_ControlPoints[i < last ? i + 1 : i - 1];
        FitX(p.m_InTangent, i > 0 ? Distance(p.m_Position.x - previous.m_Position.x) : kFirstInTangentX);
        FitX(p.m_OutTangent, i < last ? Distance(next.m_Position.x - p.m_Position.x) : kLastOutTangentX);
        // An end point moves toward the midpoint between itself and its neighbour.
        const Yx2DVector &a = i > 0 ? previous.m_Position : p.m_Position;
        const Yx2DVector &b = i < last ? next.m_Position : p.m_Position;
        p.m_FittedPosition = Lerp(p.m_Position, (a + b) * 0.5f, m_FittingCoeff);
    }
}

void ZM2dCurve::ComputeLengths() {
    m_Length = 0.0f;
    const int count = m_ControlPoints.Size();
    // Cleared before the early return, so a curve reduced to one point keeps no old length.
    for (int i = 0; i < count; ++i)
        m_ControlPoints[i].m_Length = 0.0f;
    if (count < 2)
        return;
    for (int i = 0; i + 1 < count; ++i) {
        const ZM2dCurvePoint &p = m_ControlPoints[i];
        float length = 0.0f;
        if (p.IsLinear()) {
            length = (m_ControlPoints[i + 1].m_Position - p.m_Position).Magnitude();
        } else {
            // Sums 100 straight chords between samples, so the result approaches the arc length
            // from below.
            Yx2DVector previous = Evaluate(i, 0.0f);
            for (int k = 1; k <= kLengthSamples; ++k) {
                Yx2DVector sample = Evaluate(i, static_cast<float>(k) / kLengthSamples);
                length += (sample - previous).Magnitude();
                previous = sample;
            }
        }
        m_Length += length;
        // Lengths are running totals: the first point stays at 0 and the last one equals the
        // curve's length. GetPos searches on that.
        m_ControlPoints[i + 1].m_Length = m_Length;
    }
}

// Needs a point after iSegment. At u = 0 it gives the first point and at u = 1 the second; at u =
// 0.5 the positions weigh 0.5 each and the tangents 0.125 and -0.125.
Yx2DVector ZM2dCurve::Evaluate(int iSegment, float iU) const {
    const ZM2dCurvePoint &a = m_ControlPoints[iSegment];
    const ZM2dCurvePoint &b = m_ControlPoints[iSegment + 1];
    const float u2 = iU * iU, u3 = u2 * iU;
    return a.m_Position * (2 * u3 - 3 * u2 + 1) + b.m_Position * (-2 * u3 + 3 * u2) +
           a.m_OutTangent * (u3 - 2 * u2 + iU) + b.m_InTangent * (u3 - u2);
}

float ZM2dCurve::GetY(float iX) const {
    const float x = Clamp01(iX);
    const int count = m_ControlPoints.Size();
    if (count < 2)
        return 0.0f;
    int end = 0;
    while (end < count && m_ControlPoints[end].m_Position.x < x)
        ++end;
    // Past the last point the answer is 0, not that point's y.
    if (end == count)
        return 0.0f;
    const int start = end > 0 ? end - 1 : 0;
    const ZM2dCurvePoint &a = m_ControlPoints[start];
    const ZM2dCurvePoint &b = m_ControlPoints[end];
    const float x0 = a.m_Position.x, x1 = b.m_Position.x;
    // Happens only when the search stopped at the first point, so x at or before it takes its y.
    // In other cases a lies strictly left of x and b does not, so the division below is never by
    // zero.
    if (x0 == x1)
        return Clamp01(a.m_Position.y);
    const float guess = (x - x0) / (x1 - x0);
    if (a.IsLinear())
        return Clamp01(a.m_Position.y + (b.m_Position.y - a.m_Position.y) * guess);
    // When both fitted tangents have the segment's width as their x, x grows linearly with u and
    // the guess already holds. A tangent left with zero x bends that relation, and then the loop
    // halves [0, 1] until x is close enough or the steps run out.
    float u = guess, low = 0.0f, high = 1.0f;
    Yx2DVector h = Evaluate(start, u);
    for (int step = 0; std::fabs(h.x - x) > kSolveTolerance && step < kSolveSteps; ++step) {
        u = 0.5f * (low + high);
        h = Evaluate(start, u);
        if (h.x < x)
            low = u;
        else if (h.x > x)
            high = u;
    }
    // Tangents can carry the segment above 1 or below 0, hence the clamp.
    return Clamp01(h.y);
}

ZMERROR ZM2dCurve::GetPos(float iStep, Yx2DVector *oPos) const {
    const int count = m_ControlPoints.Size();
    if (count < 2 || !oPos)
        return ZMERR_INVALIDPARAMETER;
    const float s = Clamp01(iStep) * m_Length;
    // The far end of the curve is on it too: no point lies beyond it.
    if (s >= m_Length) {
        *oPos = m_ControlPoints[count - 1].m_Position;
        return ZMERR_OK;
    }
    int end = 1;
    // The strict comparison steps over segments of zero length.
    while (end < count && !(m_ControlPoints[end].m_Length > s))
        ++end;
    // Reached when iStep is not a number, since every comparison with it fails; oPos is then left
    // untouched.
    if (end == count)
        return ZMERR_INVALIDPARAMETER;
    const ZM2dCurvePoint &a = m_ControlPoints[end - 1];
    const ZM2dCurvePoint &b = m_ControlPoints[end];
    const float span = b.m_Length - a.m_Length;
    // The share of the segment's length serves as u: with totals 1 and 3 at its ends, s = 1.5
    // gives 0.25. That is exact on a straight segment and approximate on a curved one.
    const float u = span == 0.0f ? 0.0f : (s - a.m_Length) / span;
    *oPos = a.IsLinear() ? Lerp(a.m_Position, b.m_Position, u) : Evaluate(end - 1, u);
    return ZMERR_OK;
}
