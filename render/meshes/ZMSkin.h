#pragma once
// The skin of a 3D entity: bones (entities with their inverse bind matrix),
// per-vertex rest positions, rest normals and weighted bone influences.
// Each draw turns the bones' world matrices into one blending matrix per
// bone and either writes the blended positions and normals into the current
// mesh or leaves per-vertex indices and weights for a driver that blends.
// The entity owns it (ZM3dEntity::CreateSkin); it is not an engine object.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"

class ZM3dEntity;
class ZMContext;
class ZMMesh;
class ZMRasterizerContext;
class ZMStateChunk;
namespace ZM2_3D {
class ZMRenderContext;
}

// One bone's share of a vertex; a bone index equal to the bone count names
// the unbound matrix.
struct ZMSkinInfluence {
    int Bone;
    float Weight;
};

class ZMSkinBone {
public:
    virtual void SetEntity(ZM3dEntity *iEntity) = 0;
    virtual ZM3dEntity *GetEntity() = 0;
    virtual void SetRestInverse(const YxMatrix &iMatrix) = 0;
    virtual const YxMatrix *GetRestInverse() = 0;

protected:
    ~ZMSkinBone() = default;
};

class ZMSkinVertex {
public:
    // Below 1 no influence; the first pairs are kept, new ones are (0, 0).
    virtual void ResizeInfluences(int iCount) = 0;
    virtual int InfluenceCount() = 0;
    virtual int InfluenceBone(int i) = 0;
    virtual void SetInfluenceBone(int i, int iBone) = 0;
    virtual float InfluenceWeight(int i) = 0;
    virtual void SetInfluenceWeight(int i, float iWeight) = 0;
    virtual const YxVector *RestPosition() = 0;
    virtual void SetRestPosition(const YxVector &iPosition) = 0;

protected:
    ~ZMSkinVertex() = default;
};

class ZMSkin {
public:
    // An empty skin: no bones, no vertices.
    static ZMSkin *Create();

    virtual ~ZMSkin() = default;
    virtual void SetRestMatrix(const YxMatrix &iMatrix) = 0;
    virtual void GetRestMatrix(YxMatrix &oMatrix) = 0;
    virtual void ResizeBones(int iCount) = 0;
    // Every vertex record is new unless the count stays.
    virtual void ResizeVertices(int iCount) = 0;
    virtual int BoneCount() = 0;
    virtual int VertexCount() = 0;
    // R * W * B * S for each bone with an entity, identity otherwise;
    // nothing without a player render context.
    virtual void ComputeBoneMatrices(ZMContext *iContext) = 0;
    // FALSE, writing nothing, without positions, vertices or count.
    virtual BOOL BlendVertices(int iCount, YxVector *oPositions, int iPositionStride, YxVector *oNormals,
                               int iNormalStride) = 0;
    virtual BOOL BlendPositions(int iCount, YxVector *oPositions, int iStride) = 0;
    // Null out of range.
    virtual ZMSkinBone *Bone(int i) = 0;
    virtual ZMSkinVertex *Vertex(int i) = 0;
    // map[i] is the new index of vertex i, negative to drop it; nothing
    // unless the map has one entry per vertex.
    virtual void ReorderVertices(const XArray<int> &iMap) = 0;
    virtual void ResizeRestNormals(int iCount) = 0;
    virtual int RestNormalCount() = 0;
    virtual void SetRestNormal(int i, const YxVector &iNormal) = 0;
    virtual YxVector &RestNormal(int i) = 0;
    virtual YxMatrix *BoneMatrices() = 0;
    // 0 object space, 1 world space, 2 view space, for driver blending.
    virtual void SetMatrixSpace(int iSpace) = 0;
    virtual int GetMatrixSpace() = 0;
    virtual void DiscardMeshBlendData(ZM3dEntity *iEntity) = 0;
    // 0 until influences are prepared.
    virtual int InfluencesPerVertex() = 0;

    // The copy an entity's copy gets: matrices, bones, vertices and rest
    // normals, with influences to prepare again.
    ZMSkin *Copy() const;
    // Brings the owner's current mesh to the bones; FALSE when the mesh was
    // left as it was. Without a render context nothing is timed and only
    // the shader manager can choose driver blending.
    BOOL UpdateMesh(ZM3dEntity *iOwner, ZM2_3D::ZMRenderContext *iContext);
    // The rasterizer's blending states and matrices for the owner's next draw.
    void SetupDriverBlending(ZMRasterizerContext *iContext, ZM3dEntity *iOwner);
    // At most iMax influences per vertex, sorted by weight, normalised,
    // unbound vertices on the unbound matrix; the bones' vertex lists.
    void PrepareInfluences(int iMax);
    // Keeps the iMaxMatrices - 1 most important bones; the others' vertices
    // move to their nearest kept ancestor.
    void LimitBones(int iMaxMatrices);
    // The bones' world positions, in ref's frame when given.
    YxBbox BoneBox(ZM3dEntity *iReference);
    int MemorySize();

    // The block inside the owner's state chunk; the entity's save prepares
    // the influences first. A skinned mesh stores no positions, so a rest
    // pose not yet taken from the owner's mesh is taken before it is written.
    void Save(ZMStateChunk *iChunk, ZMMesh *iMesh);
    // After identifier 0x200000 has been found. Bone indices are clamped to
    // the bone count and counts and buffers checked against the chunk.
    void Load(ZMStateChunk *iChunk, ZMContext *iContext);

    static void *operator new(size_t iSize);
    static void operator delete(void *iBlock, size_t iSize);
};
