/*
 * Keeps morph keys sorted by time and turns them into vertex positions and normals. Keys added
 * with data, read from a buffer or cloned get arrays of their own from the memory manager, sized
 * by the controller's vertex count, and ReleaseKey gives them back. EvaluateMorph relies on the
 * time order that InsertionPoint maintains, and blends the two keys around the requested time.
 * DumpKeysTo and ReadKeysFrom share one packed layout, so a change to either must be made in both.
 */
#include "render/animation/ZMMorphController.h"

#include "foundation/memory/YxMemoryManager.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kHeaderBytes = 12;

// Gives a raw copy of the source, or zeros when there is none. A count of 0 gives null, so keys of
// a controller without vertices have no arrays.
template <class T> T *NewArray(int iCount, const T *iSource) {
    if (iCount <= 0)
        return nullptr;
    T *array = static_cast<T *>(YxMemoryManager::Instance()->Malloc(sizeof(T) * iCount));
    if (iSource)
        memcpy(static_cast<void *>(array), iSource, sizeof(T) * iCount);
    else
        memset(static_cast<void *>(array), 0, sizeof(T) * iCount);
    return array;
}

// The pointer is taken by reference and set to null, so the key does not keep the address of freed
// memory.
template <class T> void FreeArray(T *&ioArray) {
    YxMemoryManager::Instance()->Free(ioArray);
    ioArray = nullptr;
}

// The stride is in bytes, so positions can sit inside larger vertex records: with a stride of 32,
// vertex 3 starts at byte 96.
YxVector &At(YxVector *iBase, ZMDWORD iStride, int i) {
    return *reinterpret_cast<YxVector *>(reinterpret_cast<BYTE *>(iBase) + size_t(iStride) * i);
}

// Writes iCount elements of iSize bytes, or zeros when there is no source.
BYTE *Put(BYTE *oTo, const void *iSource, int iCount, int iSize) {
    if (iSource)
        memcpy(oTo, iSource, size_t(iCount) * iSize);
    else
        memset(oTo, 0, size_t(iCount) * iSize);
    return oTo + size_t(iCount) * iSize;
}

} // namespace

ZMMorphController::ZMMorphController() : ZMKeyController(ZMCONTROLLER_MORPH, sizeof(ZMMorphKey)) {}

ZMMorphController::~ZMMorphController() {
    // Has to happen in this destructor: once the base's destructor runs, virtual calls no longer
    // reach this class's ReleaseKey.
    FreeKeys();
}

void ZMMorphController::ReleaseKey(void *iKey) {
    ZMMorphKey &key = *static_cast<ZMMorphKey *>(iKey);
    FreeArray(key.positions);
    FreeArray(key.normals);
}

int ZMMorphController::AddKey(const void *iKey) {
    return AddKey(static_cast<const ZMMorphKey *>(iKey), TRUE);
}

int ZMMorphController::AddKey(float iTime, BOOL iAllocateNormals) {
    ZMMorphKey key;
    key.time = iTime;
    return AddKey(&key, iAllocateNormals);
}

// Gives the index of the first key not earlier than the time, or the key count when all are
// earlier. With keys at 0, 10 and 20, time 10 gives 1 and exists, while 15 gives 2 and does not.
// Times must match exactly to count as existing.
int ZMMorphController::InsertionPoint(float iTime, BOOL &oExists) const {
    int index = 0;
    for (; index < m_KeyCount && Keys()[index].time < iTime; ++index) {
    }
    oExists = index < m_KeyCount && Keys()[index].time == iTime;
    return index;
}

int ZMMorphController::AddEmptyKey(float iTime) {
    BOOL exists;
    const int index = InsertionPoint(iTime, exists);
    if (!exists) {
        ZMMorphKey key;
        key.time = iTime;
        InsertRecord(index, &key);
    }
    return index;
}

int ZMMorphController::AddKey(const ZMMorphKey *iKey, BOOL iAllocateNormals) {
    if (!iKey)
        return -1;
    BOOL exists;
    const int index = InsertionPoint(iKey->time, exists);
    // Returns before anything is allocated, so a duplicate time leaves no arrays without an owner.
    if (exists)
        return index;
    ZMMorphKey key;
    key.time = iKey->time;
    // Arrays passed in by the caller must hold at least the controller's vertex count of elements.
    key.positions = NewArray(m_VertexCount, iKey->positions);
    if (iAllocateNormals || iKey->normals)
        key.normals = NewArray(m_VertexCount, iKey->normals);
    // ZMMorphKey has no destructor, so the new arrays outlive the local key and belong to the
    // inserted record.
    InsertRecord(index, &key);
    return index;
}

void ZMMorphController::SetKeyNormals(int iIndex, BOOL iHasNormals) {
    ZMMorphKey *key = GetMorphKey(iIndex);
    if (!key)
        return;
    if (!iHasNormals)
        FreeArray(key->normals);
    else if (!key->normals)
        key->normals = NewArray<ZMCompressedNormal>(m_VertexCount, nullptr);
}

void ZMMorphController::CopyKey(const ZMMorphKey &iKey, int iCount, YxVector *oPositions, ZMDWORD iStride,
                                ZMCompressedNormal *oNormals) const {
    // An array the key lacks leaves the caller's output as it was.
    if (oPositions && iKey.positions) {
        if (iStride == sizeof(YxVector))
            memcpy(oPositions, iKey.positions, sizeof(YxVector) * iCount);
        else
            for (int j = 0; j < iCount; ++j)
                At(oPositions, iStride, j) = iKey.positions[j];
    }
    if (oNormals && iKey.normals)
        memcpy(oNormals, iKey.normals, sizeof(ZMCompressedNormal) * iCount);
}

BOOL ZMMorphController::EvaluateMorph(float iTime, int iVertexCount, YxVector *oPositions, ZMDWORD iStride,
                                      ZMCompressedNormal *oNormals) {
    if (!m_KeyCount)
        return FALSE;
    const int n = iVertexCount < 0 ? 0 : (iVertexCount > m_VertexCount ? m_VertexCount : iVertexCount);
    const ZMMorphKey *keys = Keys();
    int i = 0;
    // Stops at the first key at or after the time. Index 0 then means at or before the first key
    // and the key count means past the last; in both cases the nearest key is copied without
    // blending.
    while (i < m_KeyCount && iTime > keys[i].time)
        ++i;
    if (i == 0 || i == m_KeyCount) {
        CopyKey(keys[i == 0 ? 0 : m_KeyCount - 1], n, oPositions, iStride, oNormals);
        return TRUE;
    }
    const ZMMorphKey &a = keys[i - 1], &b = keys[i];
    // Here a.time < iTime <= b.time, so the divisor is above zero and u lies above 0 and up to 1.
    // Keys at 0 and 10 with time 2.5 give 0.25.
    const float u = (iTime - a.time) / (b.time - a.time);
    // Positions, like normals below, are blended only when both keys have them; otherwise the
    // output is not written.
    if (oPositions && a.positions && b.positions)
        for (int j = 0; j < n; ++j)
            At(oPositions, iStride, j) = a.positions[j] + (b.positions[j] - a.positions[j]) * u;
    if (oNormals && a.normals && b.normals)
        for (int j = 0; j < n; ++j)
            oNormals[j] = ZMInterpolateNormal(a.normals[j], b.normals[j], u);
    return TRUE;
}

int ZMMorphController::DumpKeysTo(void *oBuffer) {
    const BOOL normals = HasNormals();
    // A vertex takes 12 bytes of position plus 4 of normal when present. Two keys of 100 vertices
    // with normals need 12 + 2 * (4 + 1600) = 3220 bytes, and 2420 without.
    const int perKey = 4 + m_VertexCount * (normals ? 16 : 12);
    const int size = kHeaderBytes + m_KeyCount * perKey;
    // A call with a null buffer only reports the size, so the caller can allocate before the real
    // call.
    if (!oBuffer)
        return size;
    const int32_t header[3] = {m_KeyCount, m_VertexCount, normals ? 1 : 0};
    BYTE *to = Put(static_cast<BYTE *>(oBuffer), header, 3, 4);
    for (int i = 0; i < m_KeyCount; ++i) {
        const ZMMorphKey &key = Keys()[i];
        to = Put(to, &key.time, 1, 4);
        // A key without positions is written as zeros to keep every record the same size, so it
        // reads back with a zero-filled array instead of none.
        to = Put(to, key.positions, m_VertexCount, sizeof(YxVector));
        if (normals)
            to = Put(to, key.normals, m_VertexCount, sizeof(ZMCompressedNormal));
    }
    return size;
}

int ZMMorphController::ReadKeysFrom(const void *iBuffer, int iAvailable) {
    if (!iBuffer || iAvailable < kHeaderBytes)
        return 0;
    const BYTE *from = static_cast<const BYTE *>(iBuffer);
    int32_t header[3];
    memcpy(header, from, kHeaderBytes);
    const int count = header[0], vertices = header[1];
    const BOOL normals = header[2] != 0;
    if (count < 0 || vertices < 0)
        return 0;
    const int64_t perKey = 4 + int64_t(vertices) * (normals ? 16 : 12);
    const int64_t size = kHeaderBytes + int64_t(count) * perKey;
    if (size > iAvailable)
        return 0;
    AllocateKeys(count);
    m_VertexCount = vertices;
    from += kHeaderBytes;
    for (int i = 0; i < count; ++i) {
        // Constructing the record sets both pointers to null, so normals stay null when the buffer
        // has none.
        ZMMorphKey &key = *new (Keys() + i) ZMMorphKey();
        memcpy(&key.time, from, 4);
        key.positions = NewArray(vertices, reinterpret_cast<const YxVector *>(from + 4));
        from += 4 + size_t(vertices) * sizeof(YxVector);
        if (normals) {
            key.normals = NewArray(vertices, reinterpret_cast<const ZMCompressedNormal *>(from));
            from += size_t(vertices) * sizeof(ZMCompressedNormal);
        }
    }
    KeysChanged();
    // The number of bytes consumed. A buffer with no keys still gives 12, so 0 is returned only
    // when the buffer is refused.
    return int(size);
}

BOOL ZMMorphController::Compare(ZMKeyController *iOther, float iThreshold) {
    if (!SameShape(iOther))
        return FALSE;
    const ZMMorphController *other = static_cast<ZMMorphController *>(iOther);
    // The counts must agree first, because the comparisons below take their size from this
    // controller's count.
    if (other->m_VertexCount != m_VertexCount)
        return FALSE;
    for (int i = 0; i < m_KeyCount; ++i) {
        const ZMMorphKey &a = Keys()[i], &b = other->Keys()[i];
        if (!ZMKeyValueNear(a.time, b.time, iThreshold))
            return FALSE;
        if (a.positions &&
            (!b.positions || memcmp(a.positions, b.positions, sizeof(YxVector) * m_VertexCount) != 0))
            return FALSE;
        if (a.normals &&
            (!b.normals || memcmp(a.normals, b.normals, sizeof(ZMCompressedNormal) * m_VertexCount) != 0))
            return FALSE;
    }
    return TRUE;
}

BOOL ZMMorphController::Clone(ZMKeyController *iSource) {
    if (!iSource || iSource->GetClassIdentifier() != m_ClassIdentifier)
        return FALSE;
    // Cloning from itself must stop here, before the key storage that would also be the source is
    // reallocated.
    if (iSource == this)
        return TRUE;
    const ZMMorphController *source = static_cast<ZMMorphController *>(iSource);
    AllocateKeys(source->m_KeyCount);
    m_Length = source->m_Length;
    m_VertexCount = source->m_VertexCount;
    for (int i = 0; i < m_KeyCount; ++i) {
        const ZMMorphKey &from = source->Keys()[i];
        ZMMorphKey &key = *new (Keys() + i) ZMMorphKey();
        key.time = from.time;
        // Tested first because NewArray would turn a missing array into a zero-filled one; this
        // way the clone lacks the same arrays as its source.
        if (from.positions)
            key.positions = NewArray(m_VertexCount, from.positions);
        if (from.normals)
            key.normals = NewArray(m_VertexCount, from.normals);
    }
    return TRUE;
}
