#pragma once
// A curve in the unit square through control points, the value of "2D
// Curve" parameters. Points stay sorted by x.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"

class ZM2dCurve;

enum ZM2DCURVEPOINT_FLAGS : ZMDWORD {
    // The tangents are set by hand, not computed from tension, continuity and bias.
    ZM2DCURVEPOINT_TANGENTSSET = 0x1,
    // The segment starting at the point is a straight line.
    ZM2DCURVEPOINT_LINEAR = 0x2,
};

// Every setter ends with NotifyUpdate, which updates the owning curve: the
// points are sorted again, so a point pointer may then name another point.
struct ZM2dCurvePoint {
    const Yx2DVector &GetPosition() const { return m_Position; }
    void SetPosition(const Yx2DVector &iPosition);
    const Yx2DVector &GetInTangent() const { return m_InTangent; }
    void SetInTangent(const Yx2DVector &iTangent);
    const Yx2DVector &GetOutTangent() const { return m_OutTangent; }
    void SetOutTangent(const Yx2DVector &iTangent);
    float GetTension() const { return m_Tension; }
    void SetTension(float iTension);
    float GetContinuity() const { return m_Continuity; }
    void SetContinuity(float iContinuity);
    float GetBias() const { return m_Bias; }
    void SetBias(float iBias);
    BOOL IsLinear() const { return (m_Flags & ZM2DCURVEPOINT_LINEAR) != 0; }
    void SetLinear(BOOL iLinear);
    BOOL IsTCB() const { return !(m_Flags & ZM2DCURVEPOINT_TANGENTSSET); }
    // Off keeps the tangents as they are set by hand; the curve is not told.
    void UseTCB(BOOL iUse);
    // The point's sub-chunk of its curve's chunk: each of its sections that
    // is present (flags and position, the TCB values, the tangents). The
    // curve calls it while it loads, the point already being its own.
    void LoadFromChunk(ZMStateChunk *iChunk);
    float GetLength() const { return m_Length; }
    ZM2dCurve *GetCurve() const { return m_Curve; }
    void NotifyUpdate();

    ZM2dCurve *m_Curve = nullptr;
    float m_Tension = 0.0f;
    float m_Continuity = 0.0f;
    float m_Bias = 0.0f;
    // Arc length from the first point to this one.
    float m_Length = 0.0f;
    Yx2DVector m_Position;
    Yx2DVector m_InTangent;
    Yx2DVector m_OutTangent;
    // Derived from the neighbours, never saved.
    Yx2DVector m_FittedPosition;
    ZMDWORD m_Flags = 0;
};

class ZM2dCurve {
public:
    // The line from (0, 0) to (1, 1).
    ZM2dCurve();
    ZM2dCurve(const ZM2dCurve &iOther);
    ZM2dCurve &operator=(const ZM2dCurve &iOther);

    int GetControlPointCount() const { return m_ControlPoints.Size(); }
    // Null out of range.
    ZM2dCurvePoint *GetControlPoint(int iIndex);
    // A TCB point with zero tension, continuity and bias, put in its place.
    void AddControlPoint(const Yx2DVector &iPosition);
    // A point of this curve; others are ignored.
    void DeleteControlPoint(ZM2dCurvePoint *iPoint);
    float GetLength() const { return m_Length; }
    float GetFittingCoeff() const { return m_FittingCoeff; }
    void SetFittingCoeff(float iCoeff) { m_FittingCoeff = iCoeff; }

    // Sorts the points by x, computes the Kochanek-Bartels tangents of TCB
    // points, fits every tangent to the x distance of its segment, and
    // measures the arc lengths.
    void Update();
    // The y of the curve at x, both in [0, 1].
    float GetY(float iX) const;
    // The point at a fraction of the arc length; -1 with fewer than two points.
    ZMERROR GetPos(float iStep, Yx2DVector *oPos) const;

    // The curve's own chunk: its fitting coefficient and its points.
    ZMStateChunk *Save() const;
    // ZMERR_INVALIDPARAMETER for a null chunk.
    ZMERROR Load(ZMStateChunk *iChunk);

private:
    void AppendPoint(const ZM2dCurvePoint &iPoint);
    void SortPoints();
    void ComputeTangents();
    void FitTangents();
    void ComputeLengths();
    // The Hermite segment from point i to point i + 1 at u.
    Yx2DVector Evaluate(int iSegment, float iU) const;

    XArray<ZM2dCurvePoint> m_ControlPoints;
    float m_Length = 0.0f;
    float m_FittingCoeff = 0.0f;
};
