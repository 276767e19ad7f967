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

struct ZM2dCurvePoint {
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
    float GetLength() const { return m_Length; }
    float GetFittingCoeff() const { return m_FittingCoeff; }
    void SetFittingCoeff(float iCoeff) { m_FittingCoeff = iCoeff; }

    // The curve's own chunk: its fitting coefficient and its points.
    ZMStateChunk *Save() const;
    // ZMERR_INVALIDPARAMETER for a null chunk.
    ZMERROR Load(ZMStateChunk *iChunk);

private:
    void AppendPoint(const ZM2dCurvePoint &iPoint);

    XArray<ZM2dCurvePoint> m_ControlPoints;
    float m_Length = 0.0f;
    float m_FittingCoeff = 0.0f;
};
