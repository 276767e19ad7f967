/*
 * Interpolates vector keys along cubic Bezier segments whose tangents come from the in and out
 * modes of each key. Evaluate computes the tangents on first need, finds the segment and blends
 * two keys with two control points. An in tangent points back in time, so on a smooth run it is
 * minus the out tangent. Custom tangents are data: they are dumped, read and compared, while the
 * others are derived from the keys again.
 */
#include "render/animation/ZMBezierController.h"

#include <cstdint>
#include <cstring>

namespace {

// The first 20 bytes of ZMBezierKey are copied raw, so its layout is the dump format. The modes
// must lie inside them, since ReadKeysFrom asks for them after copying no more than that.
constexpr int kDumpKeyBytes = 20;
constexpr int kTangentBytes = 12;

BOOL IsCustom(ZMDWORD iMode) {
    return (iMode & ZM_BEZIER_CUSTOM) != 0;
}

// Gives 20 bytes for a key without custom sides, 32 with one and 44 with both.
int DumpedKeySize(const ZMBezierKey &iKey) {
    return kDumpKeyBytes + (IsCustom(iKey.InMode()) ? kTangentBytes : 0) +
           (IsCustom(iKey.OutMode()) ? kTangentBytes : 0);
}

YxVector Over(const YxVector &v, float d) {
    return YxVector(v.x / d, v.y / d, v.z / d);
}

BOOL IsDoubling(ZMDWORD iMode) {
    return iMode == ZM_BEZIER_FAST || iMode == ZM_BEZIER_SLOW;
}

// The modes against which a smooth key's tangents mirror the other side's.
BOOL IsMirrored(ZMDWORD iMode) {
    return iMode == ZM_BEZIER_LINEAR || IsDoubling(iMode) || iMode == ZM_BEZIER_CUSTOM;
}

} // namespace

// The keys are treated as a loop. With length 100 and keys at 10 and 90, the key before the first
// lies at 90 - 100 = -10, which gives 20; TimeToNext of the last key likewise gives 110 - 90 = 20.
float ZMBezierController::TimeToPrevious(int i) const {
    const ZMBezierKey *k = Keys();
    const int n = m_KeyCount;
    const float previous = i == 0 ? k[n - 1].time - m_Length : k[i - 1].time;
    return Gap(k[i].time - previous);
}

float ZMBezierController::TimeToNext(int i) const {
    const ZMBezierKey *k = Keys();
    const int n = m_KeyCount;
    const float next = i == n - 1 ? k[0].time + m_Length : k[i + 1].time;
    return Gap(next - k[i].time);
}

void ZMBezierController::SimpleIn(int i, float iFactor) {
    ZMBezierKey *k = Keys();
    // Adding the count keeps the index from going negative at key 0, which wraps to the last key.
    // A single key is its own neighbour, so the value difference is zero.
    const int previous = (i - 1 + m_KeyCount) % m_KeyCount;
    k[i].inTangent = (k[previous].value - k[i].value) * (iFactor / TimeToPrevious(i));
}

void ZMBezierController::SimpleOut(int i, float iFactor) {
    ZMBezierKey *k = Keys();
    const int next = (i + 1) % m_KeyCount;
    k[i].outTangent = (k[next].value - k[i].value) * (iFactor / TimeToNext(i));
}

// The slope at key i of the parabola through keys i, i + 1 and i + 2.
void ZMBezierController::ParabolicOut(int i) {
    ZMBezierKey *k = Keys();
    const int n = m_KeyCount;
    if (n == 1) {
        k[0].inTangent = k[0].outTangent = YxVector();
        return;
    }
    if (i >= n - 1)
        return;
    const float dt1 = Gap(k[i + 1].time - k[i].time);
    // Keys 0, 10, 40 at times 0, 10, 20 lie on 0.1 * t * t. Here s = 0.5 and the result is 10 *
    // 0.15 - 30 * 0.05 = 0, the slope at time 0.
    if (i + 2 < n) {
        const float dt2 = Gap(k[i + 2].time - k[i + 1].time);
        const float s = dt1 / (dt1 + dt2);
        k[i].outTangent = (k[i + 1].value - k[i].value) * ((1.0f + s) / dt1) -
                          (k[i + 2].value - k[i + 1].value) * (s / dt2);
    } else {
        k[i].outTangent = Over(k[i + 1].value - k[i].value, dt1);
    }
    // Evaluate runs from key hi - 1 to key hi, so no segment ends in the first key and its in
    // tangent is simply cleared.
    if (i == 0)
        k[0].inTangent = YxVector();
}

// Minus the slope at key i of the parabola through keys i - 2, i - 1 and i.
void ZMBezierController::ParabolicIn(int i) {
    ZMBezierKey *k = Keys();
    const int n = m_KeyCount;
    if (n == 1) {
        k[0].inTangent = k[0].outTangent = YxVector();
        return;
    }
    if (i < 1)
        return;
    // Only two points are available here, so the parabola gives way to the straight slope between
    // them.
    if (i == 1) {
        k[1].inTangent = Over(k[0].value - k[1].value, Gap(k[1].time - k[0].time));
        if (n == 2)
            k[1].outTangent = YxVector();
        return;
    }
    const float dt0 = Gap(k[i - 1].time - k[i - 2].time), dt1 = Gap(k[i].time - k[i - 1].time);
    // With keys 0, 10, 40 at times 0, 10, 20 and i = 2, c is 0.5 and the slope is 10 * -0.05 + 30
    // * 0.15 = 4, stored as -4 because in tangents point back.
    const float c = dt0 / (dt0 + dt1);
    k[i].inTangent = -((k[i - 1].value - k[i - 2].value) * ((c - 1.0f) / dt0) +
                       (k[i].value - k[i - 1].value) * ((2.0f - c) / dt1));
    if (i == n - 1)
        k[i].outTangent = YxVector();
}

void ZMBezierController::ComputeTangents() {
    ZMBezierKey *k = Keys();
    const int n = m_KeyCount;
    for (int i = 0; i < n; ++i) {
        const ZMDWORD in = k[i].InMode(), out = k[i].OutMode();
        // A linear side is straight only if the side facing it across the segment is linear too,
        // or if it is at the open end of the keys. Otherwise it takes the slope of a parabola
        // through the nearest keys.
        if (in == ZM_BEZIER_LINEAR) {
            if (i == 0 || k[i - 1].OutMode() == ZM_BEZIER_LINEAR)
                SimpleIn(i, 1.0f);
            else
                ParabolicIn(i);
        } else if (IsDoubling(in)) {
            // Evaluate uses a third of tangent times duration. From value 0 to 30, factor 1 puts
            // the control point 10 away from its key and factor 2 puts it 20 away.
            SimpleIn(i, 2.0f);
        } else if (in != ZM_BEZIER_SMOOTH && in != ZM_BEZIER_CUSTOM) {
            k[i].inTangent = YxVector();
        }
        if (out == ZM_BEZIER_LINEAR) {
            if (i == n - 1 || k[i + 1].InMode() == ZM_BEZIER_LINEAR)
                SimpleOut(i, 1.0f);
            else
                ParabolicOut(i);
        } else if (IsDoubling(out)) {
            SimpleOut(i, 2.0f);
        } else if (out != ZM_BEZIER_SMOOTH && out != ZM_BEZIER_CUSTOM) {
            k[i].outTangent = YxVector();
        }
        // Has to follow both sides: a smooth side may mirror the tangent just computed for the
        // other side of the same key.
        if (in == ZM_BEZIER_SMOOTH || out == ZM_BEZIER_SMOOTH)
            ComputeSmoothTangents(i);
    }
    m_TangentsValid = 1;
}

void ZMBezierController::ComputeSmoothTangents(int i) {
    if (i < 0 || i >= m_KeyCount)
        return;
    ZMBezierKey &key = Keys()[i];
    const int n = m_KeyCount;
    const ZMDWORD in = key.InMode(), out = key.OutMode();
    const BOOL inner = i > 0 && i < n - 1;
    // Stays 0 for the first and last key, which sends them to the end handling below. Keys sharing
    // a time with a neighbour go there as well, so the divisions by dtp and dtn never see 0.
    const float dtp = inner ? key.time - Keys()[i - 1].time : 0.0f;
    const float dtn = inner ? Keys()[i + 1].time - key.time : 0.0f;
    if (inner && dtp != 0.0f && dtn != 0.0f) {
        // The nearer neighbour weighs more: with dtp = 10 and dtn = 30, f is 0.25, so the slope
        // before the key counts 0.75 and the one after it 0.25.
        const float f = dtp / (dtp + dtn);
        const YxVector t = (key.value - Keys()[i - 1].value) * ((1.0f - f) / dtp) +
                           (Keys()[i + 1].value - key.value) * (f / dtn);
        if (out == ZM_BEZIER_SMOOTH) {
            if (in == ZM_BEZIER_SMOOTH) {
                key.inTangent = -t;
                key.outTangent = t;
            } else if (IsMirrored(in)) {
                key.outTangent = -key.inTangent;
            } else if (in == ZM_BEZIER_STEP) {
                key.outTangent = YxVector();
            }
        } else if (IsMirrored(out)) {
            key.inTangent = -key.outTangent;
        } else if (out == ZM_BEZIER_STEP) {
            key.inTangent = YxVector();
        }
        return;
    }
    // The first key's out side and the last key's in side get a parabola end slope; other smooth
    // sides arriving here become flat.
    if (out == ZM_BEZIER_SMOOTH) {
        if (i != 0)
            key.outTangent = YxVector();
        else
            ParabolicOut(i);
    }
    if (in == ZM_BEZIER_SMOOTH) {
        if (i == n - 1)
            ParabolicIn(i);
        else
            key.inTangent = YxVector();
    }
}

// Expects oResult to point to a YxVector, which is left untouched when there are no keys and FALSE
// is returned.
BOOL ZMBezierController::Evaluate(float iTime, void *oResult) {
    if (!m_KeyCount)
        return FALSE;
    if (!m_TangentsValid)
        ComputeTangents();
    YxVector &out = *static_cast<YxVector *>(oResult);
    const Segment at = FindSegment(iTime);
    const ZMBezierKey *k = Keys();
    if (at.hold >= 0) {
        out = k[at.hold].value;
        return TRUE;
    }
    const ZMBezierKey &a = k[at.hi - 1], &b = k[at.hi];
    // A step on either side of the segment holds the earlier value until u is exactly 1, then
    // jumps to the later one.
    if (b.InMode() == ZM_BEZIER_STEP || a.OutMode() == ZM_BEZIER_STEP) {
        out = at.u == 1.0f ? b.value : a.value;
        return TRUE;
    }
    // Tangents are per unit of time, so a third of the duration turns them into control point
    // offsets. From 0 to 30 in 30 frames with tangents 1 and -1 the points are 10 and 20, and u =
    // 0.5 gives 15.
    const float third = (b.time - a.time) / 3.0f;
    const YxVector p1 = a.value + a.outTangent * third, p2 = b.value + b.inTangent * third;
    const float u = at.u, v = 1.0f - u;
    out = a.value * (v * v * v) + p1 * (3.0f * u * v * v) + p2 * (3.0f * u * u * v) + b.value * (u * u * u);
    return TRUE;
}

// Called with null first to learn the size, then with a buffer of at least that many bytes;
// nothing here checks the room.
int ZMBezierController::DumpKeysTo(void *oBuffer) {
    int size = 4;
    for (int i = 0; i < m_KeyCount; ++i)
        size += DumpedKeySize(Keys()[i]);
    if (!oBuffer)
        return size;
    BYTE *to = static_cast<BYTE *>(oBuffer);
    const int32_t count = m_KeyCount;
    memcpy(to, &count, 4);
    to += 4;
    for (int i = 0; i < m_KeyCount; ++i) {
        const ZMBezierKey &key = Keys()[i];
        memcpy(to, &key, kDumpKeyBytes);
        to += kDumpKeyBytes;
        if (IsCustom(key.InMode())) {
            memcpy(to, &key.inTangent, kTangentBytes);
            to += kTangentBytes;
        }
        if (IsCustom(key.OutMode())) {
            memcpy(to, &key.outTangent, kTangentBytes);
            to += kTangentBytes;
        }
    }
    return size;
}

// Walks the buffer twice: first to check that each key fits, then to store. A refusal returns 0
// before AllocateKeys, so the present keys survive it. Otherwise the bytes used are returned,
// which is 4 for an empty list.
int ZMBezierController::ReadKeysFrom(const void *iBuffer, int iAvailable) {
    if (!iBuffer || iAvailable < 4)
        return 0;
    const BYTE *from = static_cast<const BYTE *>(iBuffer);
    int32_t count;
    memcpy(&count, from, 4);
    // Each key needs at least its fixed part: a count beyond that is refused
    // before anything is allocated.
    if (count < 0 || int64_t(count) * kDumpKeyBytes > iAvailable - 4)
        return 0;
    int size = 4;
    for (int i = 0; i < count; ++i) {
        if (size + kDumpKeyBytes > iAvailable)
            return 0;
        ZMBezierKey key;
        memcpy(static_cast<void *>(&key), from + size, kDumpKeyBytes);
        // The length of a key is known only once its modes are read, hence one check before the
        // fixed part and another after adding the tangents.
        size += DumpedKeySize(key);
        if (size > iAvailable)
            return 0;
    }
    AllocateKeys(count);
    const BYTE *at = from + 4;
    for (int i = 0; i < count; ++i) {
        // Constructs the key first, so tangents that the buffer does not hold start from the
        // constructor's values.
        ZMBezierKey &key = *new (Keys() + i) ZMBezierKey();
        memcpy(static_cast<void *>(&key), at, kDumpKeyBytes);
        at += kDumpKeyBytes;
        if (IsCustom(key.InMode())) {
            memcpy(&key.inTangent, at, kTangentBytes);
            at += kTangentBytes;
        }
        if (IsCustom(key.OutMode())) {
            memcpy(&key.outTangent, at, kTangentBytes);
            at += kTangentBytes;
        }
    }
    KeysChanged();
    return size;
}

BOOL ZMBezierController::Compare(ZMKeyController *iOther, float iThreshold) {
    // Has to come first: the cast and the loop below rely on the other controller being of this
    // class with as many keys.
    if (!CompareValues(iOther, iThreshold))
        return FALSE;
    const ZMBezierKey *mine = Keys(), *theirs = static_cast<ZMBezierController *>(iOther)->Keys();
    for (int i = 0; i < m_KeyCount; ++i) {
        const ZMBezierKey &a = mine[i], &b = theirs[i];
        if (a.modes != b.modes)
            return FALSE;
        // Only custom tangents are compared, and exactly, without the threshold; the others follow
        // from modes, values and times.
        if (a.InMode() == ZM_BEZIER_CUSTOM && a.inTangent != b.inTangent)
            return FALSE;
        if (a.OutMode() == ZM_BEZIER_CUSTOM && a.outTangent != b.outTangent)
            return FALSE;
    }
    return TRUE;
}
