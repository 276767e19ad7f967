#pragma once
// The morph controller: keys that are whole sets of vertex positions (and,
// optionally, compressed normals) of one mesh, all of the controller's
// vertex count, blended linearly into a mesh's vertices. Its values come
// only through EvaluateMorph; Evaluate gives nothing.

#include "render/animation/ZMCompressedNormal.h"
#include "render/animation/ZMKeyController.h"

struct ZMMorphKey {
    float time = 0.0f;
    // Vertex-count arrays owned by the key, or null.
    YxVector *positions = nullptr;
    ZMCompressedNormal *normals = nullptr;
};

class ZMMorphController final : public ZMKeyController {
public:
    ZMMorphController();
    ~ZMMorphController() override;

    BOOL Evaluate(float, void *) override { return FALSE; }
    // AddKey(key, TRUE).
    int AddKey(const void *iKey) override;
    // Key count, vertex count, whether normals follow, then per key its time,
    // positions and normals. Every key carries normals when the first has
    // them (zeros for a key without).
    int DumpKeysTo(void *oBuffer) override;
    int ReadKeysFrom(const void *iBuffer, int iAvailable) override;
    // Same key and vertex counts, times within the threshold, positions and
    // normals exactly equal.
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;
    BOOL Clone(ZMKeyController *iSource) override;

    // A key at the time of an existing one leaves it as it is and gives its
    // index. The new key gets its own positions (copied from the key's when
    // given) and, when asked or when the key has normals, its own normals.
    virtual int AddKey(const ZMMorphKey *iKey, BOOL iAllocateNormals);
    virtual int AddKey(float iTime, BOOL iAllocateNormals);
    // The first iVertexCount vertices (at most the vertex count) at a time;
    // the normals only where the keys have them. FALSE without keys.
    virtual BOOL EvaluateMorph(float iTime, int iVertexCount, YxVector *oPositions, ZMDWORD iStride,
                               ZMCompressedNormal *oNormals);
    // A key of that time without positions or normals (older files hold
    // such keys); the index, as AddKey gives it.
    int AddEmptyKey(float iTime);
    // Existing keys keep their arrays.
    virtual void SetMorphVertexCount(int iCount) { m_VertexCount = iCount; }

    int GetMorphVertexCount() const { return m_VertexCount; }
    ZMMorphKey *Keys() const { return reinterpret_cast<ZMMorphKey *>(m_Keys); }
    ZMMorphKey *GetMorphKey(int iIndex) { return static_cast<ZMMorphKey *>(GetKey(iIndex)); }
    // Gives a key normals (zero-filled) or takes them away.
    void SetKeyNormals(int iIndex, BOOL iHasNormals);

protected:
    void ReplaceValue(void *, const void *) override {}
    void ReleaseKey(void *iKey) override;

private:
    // Where a key of that time goes, and whether one is there already.
    int InsertionPoint(float iTime, BOOL &oExists) const;
    BOOL HasNormals() const { return m_KeyCount > 0 && Keys()[0].normals; }
    void CopyKey(const ZMMorphKey &iKey, int iCount, YxVector *oPositions, ZMDWORD iStride,
                 ZMCompressedNormal *oNormals) const;

    int m_VertexCount = 0;
};
