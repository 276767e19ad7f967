/*
 * Interpolates keys that carry tension, continuity, bias and ease values: vectors along a cubic
 * Hermite curve and quaternions by squad. Both controllers work alike. Evaluate builds a tangent
 * array on first use, finds the segment for the time, eases the position within it and blends the
 * two keys with their tangents. A change of keys frees the array, and the null pointer makes the
 * next Evaluate build it again.
 */
#include "render/animation/ZMTCBControllers.h"

#include "foundation/memory/YxMemoryManager.h"

#include <cmath>

namespace {

// How much of the slopes before (delm) and after (delp) a key goes into its
// incoming (ks) and outgoing (kd) tangents. fp and fn weigh the segments by
// their durations.
struct TCBWeights {
    float ksm, ksp, kdm, kdp;
};

// With tension, continuity and bias at 0 and equal durations every weight is 0.5, so a tangent is
// the mean of the two slopes. A tension of 1 makes every weight 0 and the curve stops at the key.
// A bias of 1 gives 1, 0, 1, 0: only the slope before the key counts.
TCBWeights Weights(const ZMTCBParameters &iKey, float fp, float fn) {
    const float tm = 0.5f * (1.0f - iKey.tension);
    const float cm = 1.0f - iKey.continuity, cp = 2.0f - cm;
    const float bm = 1.0f - iKey.bias, bp = 2.0f - bm;
    return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

// The duration weights of a key between two neighbours, softened by its continuity.
void DurationWeights(float iPrev, float iCur, float iNext, float iContinuity, float &fp, float &fn) {
    // The weights add up to 2. For times 0, 10 and 40 they are 0.5 and 1.5, which keeps the speed
    // equal on both sides of the key: 0.5 / 10 = 1.5 / 30. A continuity of 1 or -1 brings both to
    // 1, and 0.5 gives 0.75 and 1.25. iNext must be later than iPrev, or the division fails.
    const float f = 2.0f / (iNext - iPrev);
    const float c = std::fabs(iContinuity);
    fp = (iCur - iPrev) * f;
    fn = (iNext - iCur) * f;
    fp = fp + c - c * fp;
    fn = fn + c - c * fn;
}

template <class T> T *NewTangents(int iCount) {
    // The manager returns raw memory, so the elements are constructed in place. FreeTangents runs
    // no destructors, so T must not own anything.
    T *tangents = static_cast<T *>(YxMemoryManager::Instance()->Malloc(sizeof(T) * iCount));
    for (int i = 0; i < iCount; ++i)
        new (tangents + i) T();
    return tangents;
}

template <class T> void FreeTangents(T *&ioTangents) {
    YxMemoryManager::Instance()->Free(ioTangents);
    ioTangents = nullptr;
}

// Ln(b * conj(a)): the turn from a to b, in the frame where it is applied after a.
YxQuaternion LnDif(const YxQuaternion &a, const YxQuaternion &b) {
    YxQuaternion difference, result;
    // The conjugate serves as the inverse, which holds for unit quaternions only.
    YxQuaternionMultiply(difference, b, YxQuaternion(-a.x, -a.y, -a.z, a.w));
    YxQuaternionLn(result, difference);
    return result;
}

YxQuaternion Exp(const YxQuaternion &q) {
    YxQuaternion result;
    YxQuaternionExp(result, q);
    return result;
}

// Parameters are compared exactly, with no threshold. Both arrays must hold at least iCount keys.
template <class Key> BOOL SameParameters(const Key *a, const Key *b, int iCount) {
    for (int i = 0; i < iCount; ++i)
        if (!(a[i].tcb == b[i].tcb))
            return FALSE;
    return TRUE;
}

} // namespace

// Positions and scales.

ZMTCBVectorController::~ZMTCBVectorController() {
    FreeTangents(m_Tangents);
}

// Has to run after keys are edited, since Evaluate rebuilds the tangents only when the pointer is
// null.
void ZMTCBVectorController::KeysChanged() {
    FreeTangents(m_Tangents);
}

BOOL ZMTCBVectorController::Compare(ZMKeyController *iOther, float iThreshold) {
    // The values are compared first: the cast and the shared key count are relied on only after
    // that succeeds.
    return CompareValues(iOther, iThreshold) &&
           SameParameters(Keys(), static_cast<ZMTCBVectorController *>(iOther)->Keys(), m_KeyCount);
}

void ZMTCBVectorController::ComputeTangents() {
    FreeTangents(m_Tangents);
    const int n = m_KeyCount;
    m_Tangents = NewTangents<Tangents>(n);
    const ZMTCBVectorKey *k = Keys();
    // With two keys there is one slope. At tension 0 both tangents equal it and the Hermite curve
    // becomes a straight line.
    if (n == 2) {
        const YxVector delta = k[1].value - k[0].value;
        m_Tangents[0].dd = delta * (1.0f - k[0].tcb.tension);
        m_Tangents[1].ds = delta * (1.0f - k[1].tcb.tension);
    }
    if (n < 3)
        return;
    // Inner keys come first, because the end tangents below are derived from their neighbours'.
    for (int i = 1; i < n - 1; ++i) {
        float fp, fn;
        DurationWeights(k[i - 1].time, k[i].time, k[i + 1].time, k[i].tcb.continuity, fp, fn);
        const TCBWeights w = Weights(k[i].tcb, fp, fn);
        const YxVector delm = k[i].value - k[i - 1].value, delp = k[i + 1].value - k[i].value;
        m_Tangents[i].ds = delm * w.ksm + delp * w.ksp;
        m_Tangents[i].dd = delm * w.kdm + delp * w.kdp;
    }
    const int m = n - 1;
    // At tension 0 this makes the curve leave the first key without acceleration. With a first
    // step of 4 and an incoming tangent of 2 at the next key, it is (12 - 2) * 0.5 = 5.
    m_Tangents[0].dd =
        ((k[1].value - k[0].value) * 3.0f - m_Tangents[1].ds) * (0.5f * (1.0f - k[0].tcb.tension));
    m_Tangents[m].ds =
        ((k[m - 1].value - k[m].value) * 3.0f - m_Tangents[m - 1].ds) * (-0.5f * (1.0f - k[m].tcb.tension));
}

BOOL ZMTCBVectorController::Evaluate(float iTime, void *oResult) {
    if (!m_KeyCount)
        return FALSE;
    if (!m_Tangents)
        ComputeTangents();
    YxVector &out = *static_cast<YxVector *>(oResult);
    const Segment at = FindSegment(iTime);
    const ZMTCBVectorKey *k = Keys();
    // A hold names a single key whose value applies as it is. Past this test at.hi has a key
    // before it, so hi - 1 is a valid index.
    if (at.hold >= 0) {
        out = k[at.hold].value;
        return TRUE;
    }
    const int lo = at.hi - 1, hi = at.hi;
    const float s = Ease(at.u, k[lo].tcb.easeFrom, k[hi].tcb.easeTo);
    const float s2 = s * s, s3 = s2 * s;
    // Hermite weights: s = 0 gives the lower key and s = 1 the upper one, exactly. At s = 0.5 the
    // keys weigh 0.5 each and the tangents 0.125 and -0.125.
    out = k[lo].value * (2.0f * s3 - 3.0f * s2 + 1.0f) + k[hi].value * (-2.0f * s3 + 3.0f * s2) +
          m_Tangents[lo].dd * (s3 - 2.0f * s2 + s) + m_Tangents[hi].ds * (s3 - s2);
    return TRUE;
}

// Rotations and scale axes.

ZMTCBQuaternionController::~ZMTCBQuaternionController() {
    FreeTangents(m_Tangents);
}

void ZMTCBQuaternionController::KeysChanged() {
    FreeTangents(m_Tangents);
}

BOOL ZMTCBQuaternionController::Compare(ZMKeyController *iOther, float iThreshold) {
    return CompareValues(iOther, iThreshold) &&
           SameParameters(Keys(), static_cast<ZMTCBQuaternionController *>(iOther)->Keys(), m_KeyCount);
}

void ZMTCBQuaternionController::ComputeTangents() {
    FreeTangents(m_Tangents);
    const int n = m_KeyCount;
    m_Tangents = NewTangents<Tangents>(n);
    if (n < 2)
        return;
    const ZMTCBRotationKey *k = Keys();
    for (int i = 0; i < n; ++i) {
        const YxQuaternion &cur = k[i].value;
        const BOOL hasPrev = i > 0, hasNext = i < n - 1;
        YxQuaternion g1, g2;
        // A neighbour on the opposite side is negated first. It is the same rotation, but the
        // difference then measures the shorter way round.
        if (hasPrev) {
            const YxQuaternion &prev = k[i - 1].value;
            g1 = LnDif(DotProduct(prev, cur) < 0.0f ? -prev : prev, cur);
        }
        if (hasNext) {
            const YxQuaternion &next = k[i + 1].value;
            g2 = LnDif(cur, DotProduct(next, cur) < 0.0f ? -next : next);
        }
        // An end key borrows the difference from its one neighbour. There is always one, because
        // fewer than two keys returned above.
        if (!hasPrev)
            g1 = g2;
        if (!hasNext)
            g2 = g1;
        float fp = 1.0f, fn = 1.0f;
        if (hasPrev && hasNext)
            DurationWeights(k[i - 1].time, k[i].time, k[i + 1].time, k[i].tcb.continuity, fp, fn);
        const TCBWeights w = Weights(k[i].tcb, fp, fn);
        // With neutral parameters and even spacing both reduce to (g1 - g2) / 4, the usual squad
        // control point. At an end key g1 equals g2, so this is zero and the control point is the
        // key itself.
        const YxQuaternion ts = (g1 * (1.0f - w.ksm) - g2 * w.ksp) * 0.5f;
        const YxQuaternion td = (g1 * w.kdm + g2 * (w.kdp - 1.0f)) * 0.5f;
        YxQuaternionMultiply(m_Tangents[i].a, cur, Exp(ts));
        YxQuaternionMultiply(m_Tangents[i].b, cur, Exp(td));
    }
}

BOOL ZMTCBQuaternionController::Evaluate(float iTime, void *oResult) {
    if (!m_KeyCount)
        return FALSE;
    if (!m_Tangents)
        ComputeTangents();
    YxQuaternion &out = *static_cast<YxQuaternion *>(oResult);
    const Segment at = FindSegment(iTime);
    const ZMTCBRotationKey *k = Keys();
    if (at.hold >= 0) {
        out = k[at.hold].value;
        return TRUE;
    }
    const int lo = at.hi - 1, hi = at.hi;
    const float s = Ease(at.u, k[lo].tcb.easeFrom, k[hi].tcb.easeTo);
    // The curve leaves the lower key by its outgoing control point b and reaches the upper key by
    // its incoming one, a. Swapping them would break the smooth passage through the keys.
    YxQuaternionSquad(out, s, k[lo].value, m_Tangents[lo].b, m_Tangents[hi].a, k[hi].value);
    return TRUE;
}
