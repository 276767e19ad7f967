#pragma once
// Bezier key controllers for positions and scales: every key carries an in
// and an out tangent mode and the tangents themselves, computed from the
// neighbouring keys unless the mode is custom. A segment is the cubic
// Bernstein curve whose inner control points lie a third of the segment's
// duration along the tangents. The tangents are computed on the first
// evaluation after a key change.

#include "render/animation/ZMKeyController.h"

// One mode for each side of a key: the low 16 bits of the modes word give
// the in mode, the high 16 bits the out mode.
enum ZM_BEZIER_TANGENTMODE : ZMDWORD {
    ZM_BEZIER_SMOOTH = 1,
    ZM_BEZIER_LINEAR = 2,
    ZM_BEZIER_STEP = 4,
    ZM_BEZIER_FAST = 8,
    ZM_BEZIER_SLOW = 16,
    ZM_BEZIER_CUSTOM = 32,
};

struct ZMBezierKey {
    float time = 0.0f;
    YxVector value;
    ZMDWORD modes = ZM_BEZIER_SMOOTH | (ZM_BEZIER_SMOOTH << 16);
    // Points backwards in time.
    YxVector inTangent;
    YxVector outTangent;

    ZMDWORD InMode() const { return modes & 0xFFFF; }
    ZMDWORD OutMode() const { return modes >> 16; }
};
static_assert(sizeof(ZMBezierKey) == 44);

class ZMBezierController : public ZMTypedKeyController<ZMBezierKey> {
public:
    BOOL Evaluate(float iTime, void *oResult) override;
    // Time, value and modes per key, and the tangents whose mode is custom.
    int DumpKeysTo(void *oBuffer) override;
    int ReadKeysFrom(const void *iBuffer, int iAvailable) override;
    // Modes equal, custom tangents exactly equal, times and values within the threshold.
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;
    virtual void ComputeTangents();
    virtual void ComputeSmoothTangents(int iIndex);

    BOOL AreTangentsValid() const { return m_TangentsValid; }

protected:
    using ZMTypedKeyController::ZMTypedKeyController;
    void KeysChanged() override { m_TangentsValid = 0; }

private:
    // The time to the previous and the next key (wrapping round by the
    // length at the ends), 1 for a difference of 0.
    float TimeToPrevious(int i) const;
    float TimeToNext(int i) const;
    float Gap(float iDifference) const { return iDifference == 0.0f ? 1.0f : iDifference; }
    void SimpleIn(int i, float iFactor);
    void SimpleOut(int i, float iFactor);
    void ParabolicIn(int i);
    void ParabolicOut(int i);

    int m_TangentsValid = 0;
};

class ZMBezierPositionController final : public ZMBezierController {
public:
    ZMBezierPositionController() : ZMBezierController(ZMCONTROLLER_BEZIERPOSITION) {}
};
class ZMBezierScaleController final : public ZMBezierController {
public:
    ZMBezierScaleController() : ZMBezierController(ZMCONTROLLER_BEZIERSCALE) {}
};
