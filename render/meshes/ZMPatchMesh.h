#pragma once
// The patch mesh (class ZMCID_PATCHMESH): a surface of bicubic quadrilateral
// and quartic triangular Bezier patches sharing control vertices, edge
// vectors and edges. The patch data is the source; the mesh part of the
// same object holds the triangles the patches tessellate into (the render
// mesh), which everything that draws, picks or deforms meshes uses as it is.
// Setters never rebuild the render mesh: BuildRenderMesh does, and only
// when something changed since the last build.

#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <cstddef>

constexpr int ZM_PATCH_TRI = 3;
constexpr int ZM_PATCH_QUAD = 4;

// Patch flags.
// The render mesh is up to date: BuildRenderMesh returns at once.
constexpr ZMDWORD ZM_PATCHMESH_UPTODATE = 1;
// The next build rebuilds the render mesh's normals.
constexpr ZMDWORD ZM_PATCHMESH_BUILDNORMALS = 2;
// The render mesh's faces and material groups are up to date.
constexpr ZMDWORD ZM_PATCHMESH_FACESUPTODATE = 4;
// The edge vectors follow the control vertices at every build.
constexpr ZMDWORD ZM_PATCHMESH_AUTOSMOOTH = 8;

struct ZMPatch {
    int Type = ZM_PATCH_QUAD;
    ZMDWORD SmoothingGroup = 0xFFFFFFFF;
    // Corners in order; patch edge i runs from corner i to corner i + 1.
    short Vertices[4] = {};
    // Vector 2i lies next to corner i on edge i, vector 2i + 1 next to corner i + 1.
    short Vectors[8] = {};
    // Interior i lies next to corner i.
    short Interiors[4] = {};
    short Edges[4] = {};
    ZM_ID Material = 0;
    // The degree-raised points of a triangular patch's edges, owned by the
    // record, never saved nor copied out.
    YxVector *TriangleCache = nullptr;
};
static_assert(offsetof(ZMPatch, Edges) - offsetof(ZMPatch, Vertices) == 32,
              "the 20 indices of a patch are saved as one block");

struct ZMPatchEdge {
    short V1;
    // The vector next to V1, then the one next to V2.
    short Vec12;
    short Vec21;
    short V2;
    short Patch1;
    // -1 for a border edge.
    short Patch2;
};
static_assert(sizeof(ZMPatchEdge) == 12, "edges are saved as they are");

// One texture-vertex index per corner, in the patch's corner order.
struct ZMTVPatch {
    short TV[4];
};
static_assert(sizeof(ZMTVPatch) == 8, "texture patches are saved as they are");

struct ZMPatchChannel {
    // One per patch (index = patch index).
    XArray<ZMTVPatch> TexturePatches;
    XArray<Yx2DVector> TextureVertices;
    ZM_ID Material = 0;
    YXBLEND_MODE SourceBlend = YXBLEND_ZERO;
    YXBLEND_MODE DestBlend = YXBLEND_SRCCOLOR;
    ZMDWORD Flags = YXCHANNEL_ACTIVE;
};

class ZMPatchMesh : public ZMMesh {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMPatchMesh *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_PATCHMESH) ? static_cast<ZMPatchMesh *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMPatchMesh)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMPatchMesh(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMPatchMesh() override;

    // The patch and channel materials are saved with the mesh.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    // The mesh's chunk, then the patch data, unless there is no file and
    // the flags hold none of 0x0FF00000.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Every count and index is checked against the data and the counts
    // read before it; a record that fails is dropped. Builds the render mesh.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Patches and channels whose material is gone lose it.
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    // Through a chunk of the source's patch data and settings.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;

    // Modifiers move the control points and texture vertices; the caller
    // keeps the indices valid.
    void *GetModifierVertices(ZMDWORD *oStride) override;
    int GetModifierVertexCount() const override { return m_VertexCount + m_VectorCount; }
    void GetModifierVertex(int iIndex, YxVector *oPosition) override;
    void SetModifierVertex(int iIndex, const YxVector *iPosition) override;
    void ModifierVertexMove(BOOL iRebuildNormals, BOOL iRebuildFaceNormals) override;
    void *GetModifierUVs(ZMDWORD *oStride, int iChannel = -1) override;
    int GetModifierUVCount(int iChannel = -1) const override;
    void GetModifierUV(int iIndex, float *oU, float *oV, int iChannel = -1) override;
    void SetModifierUV(int iIndex, float iU, float iV, int iChannel = -1) override;
    void ModifierUVMove(int iChannel = -1) override;

    void ReplaceMaterial(ZMMaterial *iOld, ZMMaterial *iNew, BOOL iMerge = FALSE) override;
    void ApplyGlobalMaterial(ZMMaterial *iMaterial) override;

    // Channels: patch channel record c + 1 and the render mesh's channel c
    // are kept in step; the render mesh follows the records at the next build.
    int GetChannelCount() const override { return m_PatchChannels.Size() - 1; }
    int AddChannel(ZMMaterial *iMaterial, BOOL iCopySrcUv = TRUE) override;
    BOOL RemoveChannel(int iIndex) override;
    BOOL RemoveChannel(ZMMaterial *iMaterial) override;
    int GetChannelByMaterial(ZMMaterial *iMaterial) const override;
    void ActivateChannel(int iIndex, BOOL iActive = TRUE) override;
    BOOL IsChannelActive(int iIndex) const override;
    void ActivateAllChannels(BOOL iActive = TRUE) override;
    void LitChannel(int iIndex, BOOL iLit = TRUE) override;
    BOOL IsChannelLit(int iIndex) const override;
    ZMDWORD GetChannelFlags(int iIndex) const override;
    void SetChannelFlags(int iIndex, ZMDWORD iFlags) override;
    ZMMaterial *GetChannelMaterial(int iIndex) const override;
    YXBLEND_MODE GetChannelSourceBlend(int iIndex) const override;
    YXBLEND_MODE GetChannelDestBlend(int iIndex) const override;
    void SetChannelMaterial(int iIndex, ZMMaterial *iMaterial) override;
    void SetChannelSourceBlend(int iIndex, YXBLEND_MODE iMode) override;
    void SetChannelDestBlend(int iIndex, YXBLEND_MODE iMode) override;

    // Restores the control points of a chunk this class saved, when its
    // counts are the current ones.
    ZMERROR LoadVertices(ZMStateChunk *iChunk) override;

    // Conversions between meshes and patches are not offered: ZMERR_NOTIMPLEMENTED.
    virtual ZMERROR FromMesh(ZMMesh *iMesh);
    virtual ZMERROR ToMesh(ZMMesh *iMesh, int iStepCount);
    // The points inserted inside every patch edge; negative counts store 0.
    virtual void SetIterationCount(int iCount);
    virtual int GetIterationCount() const { return m_IterationCount; }
    // Tessellates the patches into the render mesh when something changed.
    virtual void BuildRenderMesh();
    // Empties the render mesh; the next build remakes it whole.
    virtual void ClearRenderMesh();
    // Drops the control points, patches, texture data and channel records
    // beyond the first; the edges stay.
    virtual void ClearPatches();
    // The cubic edge curves of a triangular patch raised to degree 4.
    virtual void ComputeTriPatchAux(int iPatch);
    // Every interior becomes the parallelogram point of its corner.
    virtual void ComputeInteriors(int iPatch);
    virtual ZMDWORD GetPatchFlags() const { return m_PatchFlags; }
    virtual void SetPatchFlags(ZMDWORD iFlags) { m_PatchFlags = iFlags; }

    // Control points: the vertices (patch corners) then the vectors.
    virtual void SetVertVecCount(int iVertCount, int iVecCount);
    virtual int GetVertCount() const { return m_VertexCount; }
    virtual void SetVert(int iIndex, const YxVector *iPosition);
    virtual void GetVert(int iIndex, YxVector *oPosition) const;
    virtual YxVector *GetVerts() { return m_ControlPoints.Begin(); }
    virtual int GetVecCount() const { return m_VectorCount; }
    virtual void SetVec(int iIndex, const YxVector *iPosition);
    virtual void GetVec(int iIndex, YxVector *oPosition) const;
    virtual YxVector *GetVecs() {
        return m_VectorCount > 0 ? m_ControlPoints.Begin() + m_VertexCount : nullptr;
    }

    // Records with an index out of range of the current counts are refused.
    virtual void SetEdgeCount(int iCount);
    virtual int GetEdgeCount() const { return m_Edges.Size(); }
    virtual void SetEdge(int iIndex, const ZMPatchEdge *iEdge);
    virtual void GetEdge(int iIndex, ZMPatchEdge *oEdge) const;
    virtual ZMPatchEdge *GetEdges() { return m_Edges.Begin(); }
    virtual void SetPatchCount(int iCount);
    virtual int GetPatchCount() const { return m_Patches.Size(); }
    virtual void SetPatch(int iIndex, const ZMPatch *iPatch);
    virtual void GetPatch(int iIndex, ZMPatch *oPatch) const;
    virtual ZMDWORD GetPatchSM(int iIndex) const;
    virtual void SetPatchSM(int iIndex, ZMDWORD iSmoothing);
    virtual ZMMaterial *GetPatchMaterial(int iIndex) const;
    virtual void SetPatchMaterial(int iIndex, ZMMaterial *iMaterial);
    virtual ZMPatch *GetPatches() { return m_Patches.Begin(); }

    // Texture data of channel iChannel (-1 the base channel); a channel that
    // does not exist reads as empty and ignores writes.
    virtual void SetTVPatchCount(int iCount, int iChannel = -1);
    virtual int GetTVPatchCount(int iChannel = -1) const;
    virtual void SetTVPatch(int iIndex, const ZMTVPatch *iPatch, int iChannel = -1);
    virtual void GetTVPatch(int iIndex, ZMTVPatch *oPatch, int iChannel = -1) const;
    virtual ZMTVPatch *GetTVPatches(int iChannel = -1);
    virtual void SetTVCount(int iCount, int iChannel = -1);
    virtual int GetTVCount(int iChannel = -1) const;
    virtual void SetTV(int iIndex, float iU, float iV, int iChannel = -1);
    virtual void GetTV(int iIndex, float *oU, float *oV, int iChannel = -1) const;
    virtual Yx2DVector *GetTVs(int iChannel = -1);

    // The derived values the last build kept.
    int GetUsedTextureChannels() const { return m_UsedTextureChannels; }
    BOOL IsTopologyDirty() const { return m_TopologyDirty != 0; }
    // Entry j names the control vertex render vertex (vertex count + j) duplicates.
    const XArrayInt &GetDuplicatedCorners() const { return m_DuplicatedCorners; }

private:
    struct Build;

    ZMPatchChannel *PatchChannel(int iChannel);
    const ZMPatchChannel *PatchChannel(int iChannel) const;
    ZMMaterial *MaterialOf(ZM_ID iID) const;
    static ZM_ID IdOf(ZMMaterial *iMaterial);
    void Invalidate(ZMDWORD iBits) { m_PatchFlags &= ~iBits; }
    void FreePatchRecords();
    BOOL PatchIndicesValid(const ZMPatch &iPatch) const;
    BOOL EdgeIndicesValid(const ZMPatchEdge &iEdge) const;
    void SavePatchData(ZMStateChunk *iChunk);
    void ReportObsoleteFormat();
    void LoadCurrentForm(ZMStateChunk *iChunk);
    void LoadOldForm(ZMStateChunk *iChunk);
    BOOL LoadControlPoints(ZMStateChunk *iChunk, int iVectorCount);
    void LoadChannelRecords(ZMStateChunk *iChunk);
    void LoadOldPatches(ZMStateChunk *iChunk, ZM_ID iMaterial);
    void LoadOldEdges(ZMStateChunk *iChunk);
    void LoadOldTextureData(ZMStateChunk *iChunk);
    void DropInvalidRecords();

    // The tessellation.
    struct FaceWriter;
    int BaseTextureIndex(int iPatch, int iCorner) const;
    void FindValidRecords();
    void RebuildTopology();
    void AssignCorners();
    void CountRenderMesh(Build &ioBuild) const;
    void AutoSmooth();
    void SyncRenderChannels();
    void SetUpCursor(Build &ioBuild);
    void GatherCornerUVs(Build &ioBuild, int iPatch) const;
    void WriteRenderVertices(Build &ioBuild);
    void WriteEdgeSide(Build &ioBuild, int iPatch, const ZMPatchEdge &iEdge);
    void WriteEdgePoints(Build &ioBuild);
    void WriteInteriorPoints(Build &ioBuild);
    int EdgeVertex(const Build &iBuild, int iPatch, int iEdge, int iPoint) const;
    int QuadVertex(const Build &iBuild, int iPatch, int i, int j) const;
    int TriangleVertex(const Build &iBuild, int iPatch, int i, int j) const;
    void BuildFaces(Build &ioBuild);
    void WriteQuadFaces(const Build &iBuild, int iPatch, WORD iGroup, FaceWriter &ioWriter);
    void WriteTriangleFaces(const Build &iBuild, int iPatch, WORD iGroup, FaceWriter &ioWriter);
    void FinishGroups(int iRenderVertices);
    void BuildRenderNormals(const Build &iBuild);

    XArray<YxVector> m_ControlPoints;
    int m_VertexCount = 0;
    int m_VectorCount = 0;
    XArray<ZMPatchEdge> m_Edges;
    XArray<ZMPatch> m_Patches;
    XClassArray<ZMPatchChannel> m_PatchChannels;
    ZMDWORD m_PatchFlags = ZM_PATCHMESH_BUILDNORMALS;
    int m_UsedTextureChannels = 1;
    int m_IterationCount = 0;
    DWORD m_TopologyDirty = 1;
    XArrayInt m_CornerMap;
    XArrayInt m_DuplicatedCorners;
    XBitArray m_SeamDuplicates;
    XBitArray m_SmoothEdges;
    // Which patches and edges the last topology pass found whole (every
    // index in range, every edge joining two corners of its patches).
    XBitArray m_ValidPatches;
    XBitArray m_ValidEdges;
};

// The draw paths' step before a mesh draws: a patch mesh (or one derived
// from it) rebuilds its render mesh when something changed.
void ZMBuildPatchRenderMesh(ZMMesh *iMesh);
