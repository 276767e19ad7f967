#pragma once
// Key controllers: the keys of one channel of an object animation (position,
// rotation, scale, scale axis or morph) and the channel's value at any time
// in frames. Every combination of channel and interpolation is its own class
// with a fixed 32-bit class identifier whose low byte names the channel.
// Keys are kept sorted by time, no two at the same time, in an array of
// exactly their count; controllers live in the memory manager's pools.

#include "engine/core/ZMTypes.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "foundation/memory/YxMemoryManager.h"

#include <new>

// The channel kinds: the low byte of a class identifier, and the short
// type codes of the linear classes (none for the scale axis).
enum ZM_KEYCONTROLLER_KIND : ZMDWORD {
    ZM_KEYCONTROLLER_POSITION = 1,
    ZM_KEYCONTROLLER_ROTATION = 2,
    ZM_KEYCONTROLLER_SCALE = 4,
    ZM_KEYCONTROLLER_SCALEAXIS = 8,
    ZM_KEYCONTROLLER_MORPH = 16,
};

// Stored in compositions: fixed.
enum ZM_KEYCONTROLLER_CLASS : ZMDWORD {
    ZMCONTROLLER_LINEARPOSITION = 0x637C4301,
    ZMCONTROLLER_TCBPOSITION = 0x347E4A01,
    ZMCONTROLLER_BEZIERPOSITION = 0x921AB801,
    ZMCONTROLLER_LINEARROTATION = 0x49ED4002,
    ZMCONTROLLER_TCBROTATION = 0x45B52A02,
    ZMCONTROLLER_LINEARSCALE = 0x654A3A04,
    ZMCONTROLLER_TCBSCALE = 0x1B545904,
    ZMCONTROLLER_BEZIERSCALE = 0x18AB4404,
    ZMCONTROLLER_LINEARSCALEAXIS = 0x2F200B08,
    ZMCONTROLLER_TCBSCALEAXIS = 0x32595908,
    ZMCONTROLLER_MORPH = 0x73847810,
};

// Key records: every field a 32-bit value, in the order of the key dumps.
struct ZMVectorKey {
    float time = 0.0f;
    YxVector value;
};
struct ZMRotationKey {
    float time = 0.0f;
    YxQuaternion value;
};
struct ZMTCBParameters {
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;

    bool operator==(const ZMTCBParameters &) const = default;
};
struct ZMTCBVectorKey {
    float time = 0.0f;
    YxVector value;
    ZMTCBParameters tcb;
};
struct ZMTCBRotationKey {
    float time = 0.0f;
    YxQuaternion value;
    ZMTCBParameters tcb;
};
static_assert(sizeof(ZMVectorKey) == 16 && sizeof(ZMRotationKey) == 20);
static_assert(sizeof(ZMTCBVectorKey) == 36 && sizeof(ZMTCBRotationKey) == 40);

// Controllers and key sets come from the memory manager's fixed-size pools;
// a derived class gives its own size back through its virtual destructor.
struct ZMKeyPoolAllocated {
    static void *operator new(size_t iSize) {
        if (void *block = YxMemoryManager::Instance()->AllocFromPool(iSize))
            return block;
        throw std::bad_alloc();
    }
    static void operator delete(void *iBlock, size_t iSize) {
        YxMemoryManager::Instance()->FreeToPool(iSize, iBlock);
    }
};

class ZMKeyController : public ZMKeyPoolAllocated {
public:
    ZMKeyController(const ZMKeyController &) = delete;
    ZMKeyController &operator=(const ZMKeyController &) = delete;
    virtual ~ZMKeyController();

    // A YxVector for positions and scales, a YxQuaternion for rotations and
    // scale axes; FALSE, with the result untouched, without keys. Outside
    // the keys' range the end values hold.
    virtual BOOL Evaluate(float iTime, void *oResult) = 0;
    // A key at the time of an existing one changes only that key's value.
    // The key's index; -1 for null.
    virtual int AddKey(const void *iKey);
    // Keys may be edited in place; null outside [0, count).
    virtual void *GetKey(int iIndex);
    // Nothing outside [0, count).
    virtual void RemoveKey(int iIndex);
    // The dump's byte size; written only when the buffer is given.
    virtual int DumpKeysTo(void *oBuffer);
    // Replaces the keys by those of a dump of at most iAvailable bytes; the
    // bytes consumed. 0, with nothing changed, for a null buffer or a dump
    // that does not fit.
    virtual int ReadKeysFrom(const void *iBuffer, int iAvailable);
    // Same class identifier and key count, keys within the threshold.
    virtual BOOL Compare(ZMKeyController *iOther, float iThreshold) = 0;
    // FALSE, with nothing changed, for another class identifier.
    virtual BOOL Clone(ZMKeyController *iSource);

    ZMDWORD GetClassIdentifier() const { return m_ClassIdentifier; }
    ZMDWORD GetKind() const { return m_ClassIdentifier & 0xFF; }
    int GetKeyCount() const { return m_KeyCount; }
    float GetLength() const { return m_Length; }
    void SetLength(float iLength) { m_Length = iLength; }
    float GetKeyTime(int iIndex) const { return *reinterpret_cast<const float *>(KeyAt(iIndex)); }
    // Every key time times the factor; derived data is kept as it is.
    void ScaleKeyTimes(float iFactor);

    // The TCB eases: the parameter t of a segment remapped by the ease out
    // of its first key (a) and into its last (b).
    static float Ease(float t, float a, float b);

protected:
    ZMKeyController(ZMDWORD iClassIdentifier, int iKeySize);

    BYTE *KeyAt(int iIndex) const { return m_Keys + iIndex * m_KeySize; }
    // Where a time falls: the key whose value holds (hold >= 0), or the
    // segment from key hi - 1 to key hi at parameter u. Needs a key.
    struct Segment {
        int hold;
        int hi;
        float u;
    };
    Segment FindSegment(float iTime) const;
    BOOL SameShape(const ZMKeyController *iOther) const {
        return iOther && iOther->m_ClassIdentifier == m_ClassIdentifier && iOther->m_KeyCount == m_KeyCount;
    }
    // A replacement at an equal time.
    virtual void ReplaceValue(void *ioStored, const void *iKey) = 0;
    // Keys were added, removed or replaced: caches go.
    virtual void KeysChanged() {}
    // Frees what a key owns besides its record.
    virtual void ReleaseKey(void *) {}
    // Frees every key; the count becomes 0.
    void FreeKeys();
    // Storage for exactly iCount records (not initialised).
    void AllocateKeys(int iCount);
    void InsertRecord(int iIndex, const void *iKey);

    const ZMDWORD m_ClassIdentifier;
    const int m_KeySize;
    int m_KeyCount = 0;
    float m_Length = 0.0f;
    BYTE *m_Keys = nullptr;
};

BOOL ZMKeyValueNear(float a, float b, float iThreshold);
BOOL ZMKeyValuesNear(const YxVector &a, const YxVector &b, float iThreshold);
BOOL ZMKeyValuesNear(const YxQuaternion &a, const YxQuaternion &b, float iThreshold);

// The keys of one record type, with the value compared within a threshold.
template <class Key> class ZMTypedKeyController : public ZMKeyController {
public:
    Key *Keys() const { return reinterpret_cast<Key *>(m_Keys); }

protected:
    explicit ZMTypedKeyController(ZMDWORD iClassIdentifier)
        : ZMKeyController(iClassIdentifier, sizeof(Key)) {}
    void ReplaceValue(void *ioStored, const void *iKey) override {
        static_cast<Key *>(ioStored)->value = static_cast<const Key *>(iKey)->value;
    }
    // Same shape, times and value components within the threshold.
    BOOL CompareValues(ZMKeyController *iOther, float iThreshold) const {
        if (!SameShape(iOther))
            return FALSE;
        const Key *mine = Keys();
        const Key *theirs = static_cast<ZMTypedKeyController *>(iOther)->Keys();
        for (int i = 0; i < m_KeyCount; ++i)
            if (!ZMKeyValueNear(mine[i].time, theirs[i].time, iThreshold) ||
                !ZMKeyValuesNear(mine[i].value, theirs[i].value, iThreshold))
                return FALSE;
        return TRUE;
    }
};

class ZMLinearVectorController : public ZMTypedKeyController<ZMVectorKey> {
public:
    BOOL Evaluate(float iTime, void *oResult) override;
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;

protected:
    using ZMTypedKeyController::ZMTypedKeyController;
};

class ZMLinearQuaternionController : public ZMTypedKeyController<ZMRotationKey> {
public:
    // Along the shorter arc between the keys.
    BOOL Evaluate(float iTime, void *oResult) override;
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;

protected:
    using ZMTypedKeyController::ZMTypedKeyController;
};

class ZMLinearPositionController final : public ZMLinearVectorController {
public:
    ZMLinearPositionController() : ZMLinearVectorController(ZMCONTROLLER_LINEARPOSITION) {}
};
class ZMLinearScaleController final : public ZMLinearVectorController {
public:
    ZMLinearScaleController() : ZMLinearVectorController(ZMCONTROLLER_LINEARSCALE) {}
};
class ZMLinearRotationController final : public ZMLinearQuaternionController {
public:
    ZMLinearRotationController() : ZMLinearQuaternionController(ZMCONTROLLER_LINEARROTATION) {}
};
class ZMLinearScaleAxisController final : public ZMLinearQuaternionController {
public:
    ZMLinearScaleAxisController() : ZMLinearQuaternionController(ZMCONTROLLER_LINEARSCALEAXIS) {}
};
