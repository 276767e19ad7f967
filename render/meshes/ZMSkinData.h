#pragma once
// The records behind the skin's interfaces; only the skin's own files see them.

#include "render/meshes/ZMSkin.h"

#include <vector>

class ZMMesh;

// A vertex a bone moves and by how much.
struct ZMSkinBoneVertex {
    int Vertex;
    float Weight;
};

class ZMSkinBoneData final : public ZMSkinBone {
public:
    void SetEntity(ZM3dEntity *iEntity) override { m_Entity = iEntity; }
    ZM3dEntity *GetEntity() override { return m_Entity; }
    void SetRestInverse(const YxMatrix &iMatrix) override { m_RestInverse = iMatrix; }
    const YxMatrix *GetRestInverse() override { return &m_RestInverse; }

    ZM3dEntity *m_Entity = nullptr;
    ZMDWORD m_Flags = 0;
    YxMatrix m_RestInverse;
    XArray<ZMSkinBoneVertex> m_Vertices;
};

class ZMSkinVertexData final : public ZMSkinVertex {
public:
    ZMSkinVertexData() = default;
    ZMSkinVertexData(const ZMSkinVertexData &iOther) { *this = iOther; }
    ZMSkinVertexData &operator=(const ZMSkinVertexData &iOther);
    ~ZMSkinVertexData() { FreeInfluences(); }

    void ResizeInfluences(int iCount) override;
    int InfluenceCount() override { return m_Count; }
    int InfluenceBone(int i) override { return m_Influences[i].Bone; }
    void SetInfluenceBone(int i, int iBone) override { m_Influences[i].Bone = iBone; }
    float InfluenceWeight(int i) override { return m_Influences[i].Weight; }
    void SetInfluenceWeight(int i, float iWeight) override { m_Influences[i].Weight = iWeight; }
    const YxVector *RestPosition() override { return &m_RestPosition; }
    void SetRestPosition(const YxVector &iPosition) override { m_RestPosition = iPosition; }

    // The pairs by decreasing absolute weight; equal weights keep their order.
    void SortInfluences();
    // Removes pair i; the later pairs move down.
    void RemoveInfluence(int i);

    ZMSkinInfluence *m_Influences = nullptr;
    ZMSkinInfluence m_Inline{0, 0.0f};
    YxVector m_RestPosition;
    int m_Count = 0;

private:
    void FreeInfluences();
};
static_assert(sizeof(ZMSkinVertexData) <= 32, "vertex records stay at 32 bytes on 32-bit builds");

class ZMSkinData final : public ZMSkin {
public:
    ZMSkinData();
    ZMSkinData(const ZMSkinData &iSource);
    ZMSkinData &operator=(const ZMSkinData &) = delete;
    ~ZMSkinData() override;

    void SetRestMatrix(const YxMatrix &iMatrix) override;
    void GetRestMatrix(YxMatrix &oMatrix) override { oMatrix = m_RestMatrix; }
    void ResizeBones(int iCount) override;
    void ResizeVertices(int iCount) override;
    int BoneCount() override { return int(m_Bones.size()); }
    int VertexCount() override { return m_VertexCount; }
    void ComputeBoneMatrices(ZMContext *iContext) override;
    BOOL BlendVertices(int iCount, YxVector *oPositions, int iPositionStride, YxVector *oNormals,
                       int iNormalStride) override;
    BOOL BlendPositions(int iCount, YxVector *oPositions, int iStride) override {
        return BlendVertices(iCount, oPositions, iStride, nullptr, 0);
    }
    ZMSkinBone *Bone(int i) override { return i >= 0 && i < BoneCount() ? &m_Bones[i] : nullptr; }
    ZMSkinVertex *Vertex(int i) override { return i >= 0 && i < m_VertexCount ? &m_Vertices[i] : nullptr; }
    void ReorderVertices(const XArray<int> &iMap) override;
    void ResizeRestNormals(int iCount) override;
    int RestNormalCount() override { return m_RestNormals ? m_VertexCount : 0; }
    void SetRestNormal(int i, const YxVector &iNormal) override;
    YxVector &RestNormal(int i) override { return *reinterpret_cast<YxVector *>(&m_RestNormals[i]); }
    YxMatrix *BoneMatrices() override { return m_BoneMatrices; }
    void SetMatrixSpace(int iSpace) override { m_MatrixSpace = iSpace; }
    int GetMatrixSpace() override { return m_MatrixSpace; }
    void DiscardMeshBlendData(ZM3dEntity *iEntity) override;
    int InfluencesPerVertex() override { return m_InfluencesPerVertex; }

    // What the non-virtual operations of the interface do.
    BOOL Update(ZM3dEntity *iOwner, ZM2_3D::ZMRenderContext *iContext);
    void SetupDriver(ZMRasterizerContext *iContext, ZM3dEntity *iOwner);
    void Prepare(int iMax);
    void Limit(int iMaxMatrices);
    YxBbox BoxOfBones(ZM3dEntity *iReference);
    int Bytes();
    void SaveBlock(ZMStateChunk *iChunk);
    void LoadBlock(ZMStateChunk *iChunk, ZMContext *iContext);

    // The bone matrices by object, world or view space, for driver blending.
    void ComputeSpaceMatrices(ZMContext *iContext);
    // The blend of the first iCount vertices straight into a plain mesh's
    // 32-byte vertices.
    void BlendSSE(int iCount, BYTE *ioVertices, int iStride);
    // One 16-byte record per vertex: weights, then the packed bone bytes.
    void BuildDriverRecords(ZMMesh *iMesh);
    // Reads the rest pose from the mesh the first time it is needed.
    void CaptureRestPose(ZMMesh *iMesh);
    // Once: the rest pose comes from the mesh's first positions and normals.
    void TakeRestPose(ZMMesh *iMesh);
    // Puts the rest pose back into the mesh, for the driver to blend from.
    void RestoreRestPose(ZMMesh *iMesh);
    BOOL UpdateOnProcessor(ZM3dEntity *iOwner, ZMMesh *iMesh);

    YxMatrix m_RestMatrix;
    YxMatrix m_ReferenceInverse;
    std::vector<ZMSkinBoneData> m_Bones;
    ZMSkinVertexData *m_Vertices = nullptr;
    int m_VertexCount = 0;
    YxVector4 *m_RestNormals = nullptr;
    int m_InfluencesPerVertex = 0;
    YxMatrix *m_BoneMatrices = nullptr;
    XArray<int> m_UnboundVertices;
    // Weighted pairs on the unbound matrix of vertices that have influences
    // (a bone limit leaves some), which the bone-major SSE blend adds too.
    XArray<ZMSkinBoneVertex> m_UnboundPairs;
    int m_MatrixSpace = 0;

private:
    void AllocateBoneMatrices();
    void FreeVertices();
};

inline ZMSkinData &ZMSkinDataOf(ZMSkin *iSkin) {
    return *static_cast<ZMSkinData *>(iSkin);
}
