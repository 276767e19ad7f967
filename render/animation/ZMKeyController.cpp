/*
 * Keeps a channel's keys as one packed byte array in which every record starts with its time, so
 * inserting, removing, dumping and searching work without knowing the record type. Adding,
 * removing, reading and cloning end in KeysChanged, which lets derived classes drop what they
 * computed from the keys. For evaluation, FindSegment turns a time into either a key that holds or
 * a segment with its parameter, and the linear controllers interpolate from that.
 */
#include "render/animation/ZMKeyController.h"

#include "foundation/memory/YxMemoryManager.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The bound is inclusive, so a threshold of 0 accepts equal values; a NaN on either side is never
// near.
BOOL ZMKeyValueNear(float a, float b, float iThreshold) {
    return std::fabs(a - b) <= iThreshold;
}

BOOL ZMKeyValuesNear(const YxVector &a, const YxVector &b, float iThreshold) {
    return ZMKeyValueNear(a.x, b.x, iThreshold) && ZMKeyValueNear(a.y, b.y, iThreshold) &&
           ZMKeyValueNear(a.z, b.z, iThreshold);
}

// Compared by component: q and -q count as different although they are the same rotation.
BOOL ZMKeyValuesNear(const YxQuaternion &a, const YxQuaternion &b, float iThreshold) {
    return ZMKeyValueNear(a.x, b.x, iThreshold) && ZMKeyValueNear(a.y, b.y, iThreshold) &&
           ZMKeyValueNear(a.z, b.z, iThreshold) && ZMKeyValueNear(a.w, b.w, iThreshold);
}

ZMKeyController::ZMKeyController(ZMDWORD iClassIdentifier, int iKeySize)
    : m_ClassIdentifier(iClassIdentifier), m_KeySize(iKeySize) {}

ZMKeyController::~ZMKeyController() {
    // ReleaseKey is not called here, since a virtual call in this destructor would no longer reach
    // the derived class. A class whose keys own memory has to call FreeKeys in its own destructor.
    YxMemoryManager::Instance()->Free(m_Keys);
}

void ZMKeyController::FreeKeys() {
    for (int i = 0; i < m_KeyCount; ++i)
        ReleaseKey(KeyAt(i));
    YxMemoryManager::Instance()->Free(m_Keys);
    m_Keys = nullptr;
    m_KeyCount = 0;
}

void ZMKeyController::AllocateKeys(int iCount) {
    // The old keys go first, so callers must have checked their input and must not be about to
    // copy from this controller's own array.
    FreeKeys();
    if (iCount > 0)
        m_Keys = static_cast<BYTE *>(YxMemoryManager::Instance()->Malloc(size_t(iCount) * m_KeySize));
    m_KeyCount = iCount;
}

void ZMKeyController::InsertRecord(int iIndex, const void *iKey) {
    BYTE *keys = static_cast<BYTE *>(YxMemoryManager::Instance()->Malloc(size_t(m_KeyCount + 1) * m_KeySize));
    const size_t before = size_t(iIndex) * m_KeySize;
    if (m_Keys) {
        memcpy(keys, m_Keys, before);
        memcpy(keys + before + m_KeySize, m_Keys + before, size_t(m_KeyCount - iIndex) * m_KeySize);
    }
    // The key is copied before the old array is freed.
    memcpy(keys + before, iKey, m_KeySize);
    YxMemoryManager::Instance()->Free(m_Keys);
    m_Keys = keys;
    ++m_KeyCount;
}

int ZMKeyController::AddKey(const void *iKey) {
    if (!iKey)
        return -1;
    const float time = *static_cast<const float *>(iKey);
    int index = 0;
    for (; index < m_KeyCount; ++index) {
        // Times match only when exactly equal. With keys at 0, 10 and 20, adding 10 replaces the
        // value at index 1, while adding 15 stops at the key 20 and inserts at index 2. A time
        // beyond the last key runs the loop out and appends.
        if (GetKeyTime(index) == time) {
            ReplaceValue(KeyAt(index), iKey);
            KeysChanged();
            return index;
        }
        if (GetKeyTime(index) > time)
            break;
    }
    InsertRecord(index, iKey);
    KeysChanged();
    return index;
}

void *ZMKeyController::GetKey(int iIndex) {
    return iIndex >= 0 && iIndex < m_KeyCount ? KeyAt(iIndex) : nullptr;
}

void ZMKeyController::RemoveKey(int iIndex) {
    if (iIndex < 0 || iIndex >= m_KeyCount)
        return;
    ReleaseKey(KeyAt(iIndex));
    BYTE *keys = nullptr;
    // Removing the last remaining key leaves a null array.
    if (m_KeyCount > 1) {
        keys = static_cast<BYTE *>(YxMemoryManager::Instance()->Malloc(size_t(m_KeyCount - 1) * m_KeySize));
        const size_t before = size_t(iIndex) * m_KeySize;
        memcpy(keys, m_Keys, before);
        memcpy(keys + before, m_Keys + before + m_KeySize, size_t(m_KeyCount - 1 - iIndex) * m_KeySize);
    }
    YxMemoryManager::Instance()->Free(m_Keys);
    m_Keys = keys;
    --m_KeyCount;
    KeysChanged();
}

int ZMKeyController::DumpKeysTo(void *oBuffer) {
    // Three 16-byte vector keys give 4 + 48 = 52 bytes; a first call with a null buffer tells the
    // caller how much to provide.
    const int size = 4 + m_KeyCount * m_KeySize;
    if (oBuffer) {
        const int32_t count = m_KeyCount;
        memcpy(oBuffer, &count, 4);
        if (m_KeyCount)
            memcpy(static_cast<BYTE *>(oBuffer) + 4, m_Keys, size_t(m_KeyCount) * m_KeySize);
    }
    return size;
}

int ZMKeyController::ReadKeysFrom(const void *iBuffer, int iAvailable) {
    if (!iBuffer || iAvailable < 4)
        return 0;
    int32_t count;
    memcpy(&count, iBuffer, 4);
    // Computed in 64 bits because the count comes from the buffer: 0x10000000 keys of 16 bytes
    // would wrap to 0 in 32 bits and pass the size test.
    const int64_t size = 4 + int64_t(count) * m_KeySize;
    if (count < 0 || size > iAvailable)
        return 0;
    AllocateKeys(count);
    if (count)
        memcpy(m_Keys, static_cast<const BYTE *>(iBuffer) + 4, size_t(count) * m_KeySize);
    KeysChanged();
    return int(size);
}

BOOL ZMKeyController::Clone(ZMKeyController *iSource) {
    if (!iSource || iSource->m_ClassIdentifier != m_ClassIdentifier)
        return FALSE;
    // Without this return AllocateKeys would free the very keys to be copied.
    if (iSource == this)
        return TRUE;
    AllocateKeys(iSource->m_KeyCount);
    m_Length = iSource->m_Length;
    // A bytewise copy: pointers inside a record would end up shared by both controllers, so key
    // types that own memory need their own Clone.
    if (m_KeyCount)
        memcpy(m_Keys, iSource->m_Keys, size_t(m_KeyCount) * m_KeySize);
    KeysChanged();
    return TRUE;
}

void ZMKeyController::ScaleKeyTimes(float iFactor) {
    // A positive factor keeps the sort order that FindSegment relies on.
    for (int i = 0; i < m_KeyCount; ++i)
        *reinterpret_cast<float *>(KeyAt(i)) *= iFactor;
}

ZMKeyController::Segment ZMKeyController::FindSegment(float iTime) const {
    // A time that is not a number, or keys of damaged times, would leave the
    // search without a segment: the first key holds instead.
    if (m_KeyCount == 1 || !(iTime > GetKeyTime(0)) || !std::isfinite(iTime))
        return {0, 0, 0.0f};
    if (iTime >= GetKeyTime(m_KeyCount - 1))
        return {m_KeyCount - 1, 0, 0.0f};
    // Throughout the search the time lies after key lo and not after key hi. With keys at 0, 10,
    // 30 and 40, time 15 ends at hi = 2 with u = 0.25, and time 30 ends at the same segment with u
    // = 1.
    int lo = 0, hi = m_KeyCount - 1;
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        if (iTime <= GetKeyTime(mid))
            hi = mid;
        else
            lo = mid;
    }
    const float t0 = GetKeyTime(hi - 1);
    // Key times are strictly increasing, so the divisor is not 0.
    return {-1, hi, (iTime - t0) / (GetKeyTime(hi) - t0)};
}

// Speeds up over the first a of the segment, runs at constant speed, then slows down over the last
// b. With a = b = 0.25, k is 2/3 and both the first curve and the straight part give 1/6 at t =
// 0.25, so the pieces join. For t between 0 and 1, an a or b of 0 never reaches its division.
float ZMKeyController::Ease(float t, float a, float b) {
    if (t == 0.0f || t == 1.0f)
        return t;
    const float s = a + b;
    if (s == 0.0f)
        return t;
    // Overlapping eases are scaled to a sum of 1, which removes the straight part: a = b = 1
    // becomes 0.5 each.
    if (s > 1.0f) {
        a /= s;
        b /= s;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (t < a)
        return k / a * t * t;
    if (t < 1.0f - b)
        return k * (2.0f * t - a);
    return 1.0f - k / b * (1.0f - t) * (1.0f - t);
}

// Linear interpolation.

BOOL ZMLinearVectorController::Evaluate(float iTime, void *oResult) {
    if (!m_KeyCount)
        return FALSE;
    YxVector &out = *static_cast<YxVector *>(oResult);
    const Segment at = FindSegment(iTime);
    const ZMVectorKey *keys = Keys();
    // With a holding key hi is 0, so the segment code below would read key -1.
    if (at.hold >= 0) {
        out = keys[at.hold].value;
        return TRUE;
    }
    const YxVector &a = keys[at.hi - 1].value, &b = keys[at.hi].value;
    out = YxVector(a.x + at.u * (b.x - a.x), a.y + at.u * (b.y - a.y), a.z + at.u * (b.z - a.z));
    return TRUE;
}

BOOL ZMLinearVectorController::Compare(ZMKeyController *iOther, float iThreshold) {
    return CompareValues(iOther, iThreshold);
}

BOOL ZMLinearQuaternionController::Evaluate(float iTime, void *oResult) {
    if (!m_KeyCount)
        return FALSE;
    YxQuaternion &out = *static_cast<YxQuaternion *>(oResult);
    const Segment at = FindSegment(iTime);
    const ZMRotationKey *keys = Keys();
    if (at.hold >= 0)
        out = keys[at.hold].value;
    else
        YxQuaternionSlerp(out, at.u, keys[at.hi - 1].value, keys[at.hi].value);
    return TRUE;
}

BOOL ZMLinearQuaternionController::Compare(ZMKeyController *iOther, float iThreshold) {
    return CompareValues(iOther, iThreshold);
}
