#pragma once
// The indexed triangle mesh (class ZMCID_MESH): vertices with normals,
// texture coordinates and colours, faces with their material groups, line
// segments, per-vertex weights and channels (extra per-vertex data sets).
// Derived data (bounding values, face normals, material groups,
// transparency, device buffers, vertex format) is cached behind flags and
// stamps and rebuilt by the next reader. Persistence, drawing and the
// editing operations build on this.

#include "engine/core/ZMBeObject.h"
#include "engine/persistence/ZMPoolAllocated.h"
#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxVector.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCallbackRecord.h"

class ZM3dEntity;
class ZMBatchPriorityGroup;
class ZMMaterial;
class ZMRasterizerContext;
namespace ZM2_3D {
class ZMRenderContext;
}
struct YxIntersectionDesc;
// Which parts a saved vertex block holds.
struct ZMMeshVertexLayout;
class ZMRenderManager;
struct YxMatrix;

enum YXMESH_FLAGS : ZMDWORD {
    YXMESH_BOUNDINGUPTODATE = 1,
    YXMESH_VISIBLE = 2,
    YXMESH_OPTIMIZED = 4,
    YXMESH_HASTRANSPARENCY = 16,
    YXMESH_PRELITMODE = 128,
    YXMESH_WRAPU = 256,
    YXMESH_WRAPV = 512,
    YXMESH_FORCETRANSPARENCY = 4096,
    YXMESH_TRANSPARENCYUPTODATE = 8192,
    YXMESH_UV_CHANGED = 16384,
    YXMESH_NORMAL_CHANGED = 32768,
    YXMESH_COLOR_CHANGED = 0x10000,
    YXMESH_POS_CHANGED = 0x20000,
    YXMESH_HINTDYNAMIC = 0x40000,
    YXMESH_GENNORMALS = 0x80000,
    YXMESH_PROCEDURALUV = 0x100000,
    YXMESH_PROCEDURALPOS = 0x200000,
    YXMESH_STRIPIFY = 0x400000,
    YXMESH_MONOMATERIAL = 0x800000,
    YXMESH_PM_BUILDNORM = 0x1000000,
    YXMESH_BWEIGHTS_CHANGED = 0x2000000,
    YXMESH_GENTANSPACE = 0x4000000,
    YXMESH_UPDATEINDEXBUF = 0x8000000,
    YXMESH_USECOLORANDNORMAL = 0x10000000,
    YXMESH_ALLFLAGS = 0x7ff39f,
};

enum YXMESH_LITMODE {
    YX_PRELITMESH = 0,
    YX_LITMESH = 1,
};

enum YXTEXTURE_WRAPMODE {
    YXTEXTURE_WRAPU = 1,
    YXTEXTURE_WRAPV = 2,
};
constexpr ZMDWORD YXMESH_FACENORMALSVALID = 8;

enum YXCHANNEL_FLAGS : ZMDWORD {
    YXCHANNEL_ACTIVE = 1,
    YXCHANNEL_SAMEUV = 0x800000,
    YXCHANNEL_NOTLIT = 0x1000000,
    YXCHANNEL_MONO = 0x2000000,
    YXCHANNEL_RESERVED1 = 0x4000000,
    YXCHANNEL_LAST = 0x8000000,
};
// The channel's data is in its vertex buffer; cleared when the data changes.
constexpr ZMDWORD YXCHANNEL_INBUFFER = 0x10000000;
// The channel blends with source alpha and inverse source alpha.
constexpr ZMDWORD YXCHANNEL_ALPHABLEND = 0x400000;

// Channel mode bits, recomputed before each draw.
constexpr ZMDWORD ZM_CHANNELMODE_EFFECT = 1;
constexpr ZMDWORD ZM_CHANNELMODE_OWNPASS = 2;
constexpr ZMDWORD ZM_CHANNELMODE_SHADER = 4;

// Group flag: drawn twice, clockwise then counter-clockwise culling.
constexpr ZMDWORD ZM_GROUP_TWOPASS = 2;

enum ChannelType {
    CHANNELTYPE_MATERIAL = 0,
    CHANNELTYPE_FLOAT1 = 1,
    CHANNELTYPE_FLOAT2 = 2,
    CHANNELTYPE_FLOAT3 = 3,
    CHANNELTYPE_FLOAT4 = 4,
};

// Render manager object kinds of a mesh's device buffers.
constexpr DWORD ZM_OBJECTKIND_MESHVB = 64;
constexpr DWORD ZM_OBJECTKIND_MESHIB = 128;

struct ZMMeshVertex {
    float Pos[3];
    float Normal[3];
    float u, v;
};
static_assert(sizeof(ZMMeshVertex) == 32, "the vertex stride is part of the interface");

struct ZMMeshColor {
    ZMDWORD Diffuse;
    ZMDWORD Specular;
};

static_assert(sizeof(ZMMeshColor) == 8, "the colour stride is part of the interface");

struct ZMMeshFace {
    float Normal[3];
    WORD MaterialGroup;
    WORD AuxWord;
};
static_assert(sizeof(ZMMeshFace) == 16, "the face stride is part of the interface");

// Up to three weights and the packed matrix indices of a skinned vertex.
struct ZMMeshBlendData {
    float Weights[3];
    ZMDWORD MatrixIndices;
};
static_assert(sizeof(ZMMeshBlendData) == 16);

struct ZMMeshChannel {
    ZMRenderManager *RenderManager;
    BYTE *Data;
    ZMMaterial *Material;
    YXBLEND_MODE SourceBlend;
    YXBLEND_MODE DestBlend;
    ZMDWORD Flags;
    XArray<WORD> *FaceIndices;
    XArray<WORD> *Vertices;
    DWORD VertexBufferIndex;
    DWORD VertexFormat;
    int VertexCount;
    ChannelType Type;
};

// The faces of one material with their primitives and device buffers. The
// two buffer indices are taken at construction and given back at destruction.
// Every mesh makes one or more (a load makes them by the thousand): they live
// in the memory manager's fixed-size pools.
class ZMMaterialGroup : public ZMPoolAllocated {
public:
    ZMMaterialGroup(ZMRenderManager *iRenderManager, ZMMaterial *iMaterial);
    ~ZMMaterialGroup();
    ZMMaterialGroup(const ZMMaterialGroup &) = delete;
    ZMMaterialGroup &operator=(const ZMMaterialGroup &) = delete;

    // Empties the primitives: a triangle list of nothing.
    void Reset();

    // What every draw reads comes first, ahead of the lists, so that it
    // spans a cache line or two: the material, the buffers (the index
    // buffer's taken first), the counts and what was found of the buffers.
    ZMRenderManager *m_RenderManager;
    ZMMaterial *m_Material;
    DWORD m_IndexBufferIndex;
    DWORD m_VertexBufferIndex;
    int m_PrimitiveType = 4;
    int m_VertexCount = 0;
    int m_IndexCount = 0;
    ZMDWORD m_Flags = 0;
    // The buffer generation of the mesh's rasterizer context in which both
    // buffers of the group were found to fit these counts (0 for never).
    DWORD m_KeptGeneration = 0;
    int m_KeptVertexCount = 0;
    int m_KeptIndexCount = 0;
    // Set once a draw asked a context for the group's buffers: until then no
    // device object is named by its indices.
    BOOL m_BuffersAsked = FALSE;
    XArray<WORD> m_Vertices;
    XArray<WORD> m_Indices;
    XArray<int> m_Faces;
};

// What a progressive mesh keeps: the level drawn, the geomorph settings,
// the vertices drawn while morphing and, for every vertex k above 0, the
// vertex below k it collapses into.
struct ZMProgressiveMeshData {
    int VerticesRendered = -1;
    int GeoMorphEnabled = 0;
    int GeoMorphStep = 0;
    XArray<ZMMeshVertex> MorphVertices;
    int VerticesUsed = 0;
    XArray<int> CollapseMap;
};

// Every skin drawn on the mesh follows a renumbering of its vertices
// (iNewIndex[old], negative for a dropped vertex).
void ZMReorderSkinsOf(ZMMesh *iMesh, const XArray<int> &iNewIndex);

// Byte size of one element of a channel of that type.
int ZMChannelElementSize(ChannelType iType);

// Reorders a triangle list of vertexCount vertices for a FIFO vertex cache of
// cacheSize entries; lists over 8000 vertices or 48000 indices stay as they are.
void ZMOrderForVertexCache(XArray<WORD> &ioIndices, int iVertexCount, int iCacheSize);

class ZMMesh : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMMesh *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_MESH) ? static_cast<ZMMesh *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMMesh)
    // One option, "Material", in the copy, delete and save modes.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    // Group 0, without material, exists from the start. Without a render
    // manager the buffer indices are 0 and the settings their defaults.
    explicit ZMMesh(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Unregisters the temporary callbacks and gives the buffer indices back.
    ~ZMMesh() override;

    // Object operations.
    // YXMESH_VISIBLE follows the object's visibility.
    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    int CanBeHide() override { return TRUE; }
    // The group and channel materials are saved with the mesh.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    // The behavioral object's chunk inside one of this class: flags,
    // groups, faces, lines, vertices (uniform values once, normals only
    // when they are not the faces' average), channels, weights and the
    // progressive record.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Also reads the layouts of data versions below 9. Every count and
    // index is checked against what the chunk and the mesh hold.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Groups of a material being deleted lose it; channels of one go.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    // For a material: TRUE when one of the groups 1 to n has it.
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    // Everything but the lines and the callbacks; materials are shared.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // With dependencies the group materials follow.
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;

    virtual BOOL IsTransparent();
    virtual void SetTransparent(BOOL iTransparent);
    virtual void SetWrapMode(YXTEXTURE_WRAPMODE iMode);
    virtual YXTEXTURE_WRAPMODE GetWrapMode() const;
    virtual void SetLitMode(YXMESH_LITMODE iMode);
    virtual YXMESH_LITMODE GetLitMode() const {
        return m_Flags & YXMESH_PRELITMODE ? YX_PRELITMESH : YX_LITMESH;
    }
    virtual ZMDWORD GetFlags() const { return m_Flags; }
    // The object's visibility follows YXMESH_VISIBLE.
    virtual void SetFlags(ZMDWORD iFlags);

    // The vertices that modifiers (animations, skins) move: all of them,
    // or the rendered ones of a progressive mesh.
    virtual void *GetModifierVertices(ZMDWORD *oStride) { return GetPositionsPtr(oStride); }
    virtual int GetModifierVertexCount() const {
        return m_Progressive ? m_Progressive->VerticesRendered : GetVertexCount();
    }
    virtual void GetModifierVertex(int iIndex, YxVector *oPosition) { GetVertexPosition(iIndex, oPosition); }
    virtual void SetModifierVertex(int iIndex, const YxVector *iPosition) {
        SetVertexPosition(iIndex, iPosition);
    }
    // After a modifier moved the vertices: the normals or face normals are
    // given up as asked, then VertexMove.
    virtual void ModifierVertexMove(BOOL iRebuildNormals, BOOL iRebuildFaceNormals);
    virtual void *GetModifierUVs(ZMDWORD *oStride, int iChannel = -1) {
        return GetTextureCoordinatesPtr(oStride, iChannel);
    }
    virtual int GetModifierUVCount(int = -1) const { return GetModifierVertexCount(); }
    virtual void GetModifierUV(int iIndex, float *oU, float *oV, int iChannel = -1) {
        GetVertexTextureCoordinates(iIndex, oU, oV, iChannel);
    }
    virtual void SetModifierUV(int iIndex, float iU, float iV, int iChannel = -1) {
        SetVertexTextureCoordinates(iIndex, iU, iV, iChannel);
    }
    virtual void ModifierUVMove(int iChannel = -1) { UVChanged(iChannel); }

    virtual int GetVertexCount() const { return m_Vertices.Size(); }
    virtual BOOL SetVertexCount(int iCount);
    // Setters ignore an index out of range, getters give 0 or leave the output.
    virtual void SetVertexColor(int iIndex, ZMDWORD iColor);
    virtual void SetVertexSpecularColor(int iIndex, ZMDWORD iColor);
    virtual void SetVertexNormal(int iIndex, const YxVector *iNormal);
    virtual void SetVertexPosition(int iIndex, const YxVector *iPosition);
    virtual void SetVertexTextureCoordinates(int iIndex, float iU, float iV, int iChannel = -1);
    // Strided arrays (diffuse and specular 8 bytes, the others 32); null without vertices.
    virtual void *GetColorsPtr(ZMDWORD *oStride);
    virtual void *GetSpecularColorsPtr(ZMDWORD *oStride);
    virtual void *GetNormalsPtr(ZMDWORD *oStride);
    virtual void *GetPositionsPtr(ZMDWORD *oStride);
    virtual void *GetTextureCoordinatesPtr(ZMDWORD *oStride, int iChannel = -1);
    virtual ZMDWORD GetVertexColor(int iIndex) const;
    virtual ZMDWORD GetVertexSpecularColor(int iIndex) const;
    virtual void GetVertexNormal(int iIndex, YxVector *oNormal) const;
    virtual void GetVertexPosition(int iIndex, YxVector *oPosition) const;
    virtual void GetVertexTextureCoordinates(int iIndex, float *oU, float *oV, int iChannel = -1);
    virtual void TranslateVertices(YxVector *iVector);
    virtual void ScaleVertices(float iX, float iY, float iZ, YxVector *iPivot = nullptr);
    // Component-wise about the pivot (the origin for none); normals follow.
    virtual void ScaleVertices(YxVector *iVector, YxVector *iPivot = nullptr);
    // Radians about the axis through the origin.
    virtual void RotateVertices(YxVector *iAxis, float iAngle);
    virtual void VertexMove();
    virtual void UVChanged(int iChannel = -1);
    // The normals are stored ones from now on.
    virtual void NormalChanged();
    virtual void ColorChanged();

    virtual int GetFaceCount() const { return m_Faces.Size(); }
    virtual BOOL SetFaceCount(int iCount);
    virtual WORD *GetFacesIndices() { return m_FaceIndices.Begin(); }
    virtual void GetFaceVertexIndex(int iFace, int &oV0, int &oV1, int &oV2);
    virtual ZMMaterial *GetFaceMaterial(int iFace);
    // Rebuilt on demand; a shared zero vector out of range.
    virtual const YxVector &GetFaceNormal(int iFace);
    virtual WORD GetFaceAuxWord(int) const { return 0; }
    // The position of vertex iVertex (0 to 2) of the face; a shared zero
    // vector for either index out of range.
    virtual const YxVector &GetFaceVertex(int iFace, int iVertex);
    // The face records, normal first, stride 16; null without faces.
    virtual void *GetFaceNormalsPtr(ZMDWORD *oStride);
    // Ignored for a face out of range or a vertex index not below the vertex count.
    virtual void SetFaceVertexIndex(int iFace, int iV0, int iV1, int iV2);
    virtual void SetFaceMaterial(int iFace, ZMMaterial *iMaterial);
    virtual void SetFaceMaterial(int *iFaces, int iCount, ZMMaterial *iMaterial);
    // Null stands for no material (group 0). With iMerge, the faces of the
    // old material join a group the new one already has.
    virtual void ReplaceMaterial(ZMMaterial *iOld, ZMMaterial *iNew, BOOL iMerge = FALSE);
    // Every face takes the material (none for null).
    virtual void ApplyGlobalMaterial(ZMMaterial *iMaterial);
    // Every face corner becomes a vertex of its own; FALSE, changing
    // nothing, when that makes more vertices than 16-bit indices reach.
    virtual BOOL DissociateAllFaces();
    virtual void UnOptimize() { m_Flags &= ~(YXMESH_OPTIMIZED | YXMESH_TRANSPARENCYUPTODATE); }

    // Lines: two vertex indices each. Room for at least count + 1 lines;
    // new lines are not initialised. FALSE for a negative count.
    virtual BOOL SetLineCount(int iCount);
    virtual int GetLineCount() const { return m_Lines.Size() / 2; }
    virtual WORD *GetLines() { return m_Lines.Begin(); }
    // Ignored for a line out of range or a vertex index not below the vertex count.
    virtual void SetLine(int iLine, int iV0, int iV1);
    // Leaves the outputs for a line out of range.
    virtual void GetLine(int iLine, int *oV0, int *oV1) const;
    // Lines from iStartingLine become (v, v + 1), v counting up from
    // iStartingVertex, as far as the lines exist; the line after the last.
    virtual int CreateLineStrip(int iStartingLine, int iCount, int iStartingVertex);
    // Faces, lines, groups (group 0 too) and channels go; the vertices,
    // colours and weights too unless kept.
    virtual void Clean(BOOL iKeepVertices = FALSE);
    // Faces turn the other way: normals are negated.
    virtual void InverseWinding();
    // Drops the degenerate faces and the vertices nothing uses; the other
    // vertices are renumbered with their channel data and weights.
    virtual void Consolidate();

    // Bounding values, recomputed when YXMESH_BOUNDINGUPTODATE is clear.
    virtual float GetRadius();
    virtual const YxBbox &GetLocalBox();
    virtual void GetBaryCenter(YxVector *oCenter);

    // Channels.
    virtual int GetChannelCount() const { return m_Channels.Size(); }
    virtual int AddChannel(ZMMaterial *iMaterial, BOOL iCopySrcUv = TRUE);
    virtual BOOL RemoveChannel(int iIndex);
    virtual BOOL RemoveChannel(ZMMaterial *iMaterial);
    virtual int GetChannelByMaterial(ZMMaterial *iMaterial) const;
    virtual void ActivateChannel(int iIndex, BOOL iActive = TRUE);
    virtual BOOL IsChannelActive(int iIndex) const;
    virtual void ActivateAllChannels(BOOL iActive = TRUE);
    virtual void LitChannel(int iIndex, BOOL iLit = TRUE);
    virtual BOOL IsChannelLit(int iIndex) const;
    virtual ZMDWORD GetChannelFlags(int iIndex) const;
    virtual void SetChannelFlags(int iIndex, ZMDWORD iFlags);
    virtual ZMMaterial *GetChannelMaterial(int iIndex) const;
    virtual YXBLEND_MODE GetChannelSourceBlend(int iIndex) const;
    virtual YXBLEND_MODE GetChannelDestBlend(int iIndex) const;
    virtual void SetChannelMaterial(int iIndex, ZMMaterial *iMaterial);
    virtual void SetChannelSourceBlend(int iIndex, YXBLEND_MODE iMode);
    virtual void SetChannelDestBlend(int iIndex, YXBLEND_MODE iMode);

    // Face and vertex normals from the faces; from then on the normals are
    // generated ones. Nothing without faces or vertices.
    virtual void BuildNormals();
    virtual void BuildFaceNormals();

    // Render callbacks: (render context, entity, mesh, argument).
    virtual BOOL AddPreRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument,
                                      BOOL iTemporary = FALSE);
    virtual BOOL RemovePreRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    virtual BOOL AddPostRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument,
                                       BOOL iTemporary = FALSE);
    virtual BOOL RemovePostRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    // Drawn instead of the mesh; FALSE for a null function.
    virtual BOOL SetRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    // The mesh draws itself again.
    virtual void SetDefaultRenderCallBack();
    virtual void RemoveAllCallbacks();
    ZMCallbackRecord *GetCallBacks() const { return m_CallBacks; }

    // Draws the mesh for the entity: the render callbacks around the draw,
    // which a render callback replaces. ZMERR_OK.
    virtual ZMERROR Render(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity);
    // The draw itself. With a batch queue nothing is drawn: the groups,
    // the channel passes and the lines go to the queue.
    void Draw(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue);
    // One group of the normal pass from its device buffers, with the
    // entity's depth states and, for a two-sided transparent group, its
    // back faces first.
    void DrawGroupWithStates(ZMRasterizerContext *iContext, ZM3dEntity *iEntity,
                             const ZMMaterialGroup &iGroup);
    // What a draw reads lies behind a chain of pointers: the mesh, its
    // list of groups, the groups and the rasterizer context's records of
    // the groups' device buffers. A walk that draws meshes in turn starts
    // loading, before each draw, one link for each of the next draws: the
    // records for the mesh drawn now (iMeshes[0]), the groups for the next
    // one, the group list for the one after and the mesh itself for the
    // last, each link after the one loaded at the step before. Null
    // entries are skipped; the records only of buffers kept on iContext,
    // and none without a context.
    static constexpr int kDrawPrefetchDepth = 4;
    static void PrefetchDraws(const ZMMesh *const (&iMeshes)[kDrawPrefetchDepth],
                              const ZMRasterizerContext *iContext);
    // The format of the last draw and its vertex data.
    DWORD GetVertexFormat() const { return m_VertexFormat; }
    const YxPrimitiveData &GetDrawData() const { return m_DrawData; }
    int GetDrawCount() const { return m_DrawCount; }
    // A new skin starts without per-vertex blend records.
    void ClearBlendData() {
        m_BlendData.Resize(0);
        m_BlendWeightCount = 0;
    }
    // The skin's per-vertex records for a driver that blends.
    XArray<ZMMeshBlendData> &GetBlendData() { return m_BlendData; }
    int GetBlendWeightCount() const { return m_BlendWeightCount; }
    void SetBlendWeightCount(int iCount) { m_BlendWeightCount = iCount; }

    // Group 0 is not counted.
    virtual int GetMaterialCount();
    virtual ZMMaterial *GetMaterial(int iIndex);

    // Weights, one per vertex when present.
    virtual int GetVertexWeightsCount() const { return m_Weights ? m_Weights->Size() : 0; }
    // 0 frees the weights.
    virtual void SetVertexWeightsCount(int iCount);
    virtual float *GetVertexWeightsPtr() { return m_Weights ? m_Weights->Begin() : nullptr; }
    // 0 without weights or out of range.
    virtual float GetVertexWeight(int iIndex) const;
    // Ignored without weights or out of range.
    virtual void SetVertexWeight(int iIndex, float iWeight);
    // Reads only the vertex section of a saved chunk.
    virtual ZMERROR LoadVertices(ZMStateChunk *iChunk);
    // Null when the mesh is not progressive.
    ZMProgressiveMeshData *GetProgressiveData() const { return m_Progressive; }
    // Progressive mesh. The count is clamped to the vertices; the setters
    // ignore a mesh that is not progressive.
    virtual void SetVerticesRendered(int iCount);
    virtual int GetVerticesRendered() const { return m_Progressive ? m_Progressive->VerticesRendered : 0; }
    // Simplifies the mesh once by edge collapses: the vertex removed first
    // gets the highest index and the faces that go first come last. -1 for a
    // patch mesh or a mesh that is already progressive.
    virtual int CreatePM();
    // The mesh draws all its faces again.
    virtual void DestroyPM();
    BOOL IsPM() const { return m_Progressive != nullptr; }
    virtual void EnablePMGeoMorph(BOOL iEnable);
    virtual BOOL IsPMGeoMorphEnabled() const { return m_Progressive && m_Progressive->GeoMorphEnabled; }
    // 0: the morph levels are powers of two.
    virtual void SetPMGeoMorphStep(int iStep);
    virtual int GetPMGeoMorphStep() const { return m_Progressive ? m_Progressive->GeoMorphStep : 0; }
    // The groups' index lists for the current level, and the morph vertices
    // while morphing; nothing while the object is up to date. Inline:
    // every draw asks, and few meshes are progressive.
    void UpdatePM() {
        if (m_Progressive) [[unlikely]]
            UpdateProgressiveLevel();
    }
    // The index reached from iIndex through the collapse map while it is at
    // or above the rendered count; 0 when not progressive.
    virtual int GetPMCollapsedIndex(int iIndex) const;

    virtual BOOL SetChannelFaceIndices(int iChannel, int iCount, WORD *iIndices);
    virtual int AddChannelExt(ZMMaterial *iMaterial, BOOL iCopySrcUv = TRUE,
                              ChannelType iType = CHANNELTYPE_MATERIAL);
    virtual ChannelType GetChannelType(int iIndex) const;
    virtual void SetChannelType(int iIndex, ChannelType iType, BOOL iForceReallocation = FALSE);
    virtual BOOL SetVertexData(int iIndex, int iChannel, void *iData);
    virtual BOOL GetVertexData(int iIndex, int iChannel, void *oData);

    // Material groups.
    int GetGroupCount() const { return m_Groups.Size(); }
    ZMMaterialGroup *GetGroup(int iIndex) const;
    // The first group of the material (group 0 for none); -1 when absent and not created.
    int FindGroup(ZMMaterial *iMaterial, BOOL iCreate);
    int AddGroup(ZMMaterial *iMaterial);
    void DeleteAllGroups();
    // DeleteAllGroups and a new group 0 of the material: the one group there
    // is renewed in place when nothing could tell it from a new one (its
    // buffers never asked for, the same indices to come back).
    void RenewGroupZero(ZMMaterial *iMaterial);
    // Turns the faces into per-group primitives.
    void BuildGroups();
    // Renumbers a group's mesh vertex indices to the vertices it uses.
    void CompactGroup(int iGroup, int iMeshVertexCount);
    const ZMMeshChannel *GetChannel(int iIndex) const;

    // Before each draw: orders the groups (opaque first), flags the two-sided
    // transparent ones and decides which channels join the main pass as
    // texture stages. Only the in-buffer bits are checked again while
    // nothing changed since the last call on the same context.
    void PrepareMaterials(ZMRasterizerContext *iContext);
    // The rasterizer context is going: nothing kept of it stays.
    void ForgetRasterizerContext(ZMRasterizerContext *iContext) {
        for (ZMRasterizerContext **kept : {&m_LastContext, &m_BufferContext, &m_ChannelBufferContext})
            if (*kept == iContext)
                *kept = nullptr;
    }
    // Creates the device buffers of every group that draws something on the
    // context, fills the vertex buffers when a refill is due and the index
    // buffers when they are new or the primitives were rebuilt. It ends the
    // draw's buffer work: the change flags are cleared.
    void UpdateGroupBuffers(ZMRasterizerContext *iContext);
    // The buffers of the channels drawn in passes of their own, filled when
    // new, when positions or colours changed, or when their data changed;
    // done before the groups', which clear the change flags.
    void UpdateChannelBuffers(ZMRasterizerContext *iContext);
    // The segment of the lines nearest the screen point, within 10 pixels,
    // with the point hit on it in the mesh's space; the vertices go to the
    // screen through the rasterizer's current transforms. FALSE when no
    // line is near or the mesh has no line.
    BOOL PickLine(ZMRasterizerContext *iRasterizer, const Yx2DVector &iPoint, YxIntersectionDesc *oDesc);
    // Tangents and binormals, one per vertex, kept while YXMESH_GENTANSPACE is set.
    void BuildTangentSpace();
    const XArray<YxVector> &GetTangents() const { return m_Tangents; }
    const XArray<YxVector> &GetBinormals() const { return m_Binormals; }
    // The vertices (and the normals of a lit mesh or a patch mesh) go through
    // the matrix, as an entity's change of referential asks.
    void BakeTransform(const YxMatrix &iMatrix);
    // A change that affects the vertex format.
    void FormatChanged() { Changed(); }
    int GetRefillCount() const { return m_RefillCount; }
    const XArray<int> &GetSinglePassChannels() const { return m_SinglePassChannels; }
    ZMDWORD GetChannelMode() const { return m_ChannelMode; }
    DWORD GetChangeStamp() const { return m_ChangeStamp; }
    int GetFramesSinceRefill() const { return m_FramesSinceRefill; }

private:
    // The patch mesh writes its tessellation straight into the render mesh.
    friend class ZMPatchMesh;
    friend void ZMBuildPatchRenderMesh(ZMMesh *iMesh);

    void SaveGroupsAndFaces(ZMStateChunk *iChunk);
    DWORD ComputeSaveFlags();
    BOOL NormalsAreFaceAverages();
    void SaveVertices(ZMStateChunk *iChunk);
    void SaveChannels(ZMStateChunk *iChunk);
    void SaveWeights(ZMStateChunk *iChunk);
    void LoadGeometry(ZMStateChunk *iChunk);
    void FinishGeometry(DWORD iSaveFlags);
    DWORD LoadVertexSection(ZMStateChunk *iChunk);
    BOOL ReadVertexBlock(ZMStateChunk *iChunk, int iBytes, int iCount, const ZMMeshVertexLayout &iLayout);
    void VerticesLoaded();
    void LoadFaces(ZMStateChunk *iChunk, const int *iGroupOf, int iGroups);
    void LoadLines(ZMStateChunk *iChunk, BOOL iInts);
    void LoadChannels(ZMStateChunk *iChunk);
    void LoadChannelPairs(ZMStateChunk *iChunk, ZMMeshChannel *ioChannel, int iPairs);
    void LoadTypedChannels(ZMStateChunk *iChunk);
    void LoadWeights(ZMStateChunk *iChunk);
    void LoadAuxWords(ZMStateChunk *iChunk);
    void LoadProgressive(ZMStateChunk *iChunk);
    // The progressive mesh's steps.
    void RenumberForPM(const XArray<int> &iNewIndex);
    void SortFacesBySurvival();
    void ReorderModifiers(const XArray<int> &iNewIndex);
    void KeepPMFace(int iFace, const WORD *iCorners);
    void MorphCorners(const WORD *iFine, const WORD *iCoarse, float iLambda, XArray<BYTE> &ioSeen);
    void BuildPMNormals(int iFine);
    void LoadOlderGeometry(ZMStateChunk *iChunk, int iVersion);
    DWORD LoadOlderVertices(ZMStateChunk *iChunk, int iVersion);
    void LoadOlderFaces(ZMStateChunk *iChunk, int iVersion);
    int DegenerateFacesRemoved();
    void DropFacesFrom(int iFirstDropped);
    void RenumberVertices(const XArray<int> &iNewIndex, int iUsedCount);
    void MoveVertex(int iFrom, int iTo);
    void MoveGroupFaces(int iFrom, int iTo);
    void RemoveGroup(int iGroup);
    void AccumulateTangents(XArray<YxVector> &ioT, XArray<YxVector> &ioB) const;
    void CopyGroups(const ZMMesh &iSource);
    void CopyChannels(const ZMMesh &iSource);
    ZMMeshChannel *Channel(int iIndex) { return const_cast<ZMMeshChannel *>(GetChannel(iIndex)); }
    void Changed() { ++m_ChangeStamp; }
    int VertexCacheSetting() const;
    void AllocateChannelData(ZMMeshChannel &ioChannel);
    static void FreeChannelLists(ZMMeshChannel &ioChannel);
    void CountGroupVertices(int &oLowest, int &oHighest);
    void BuildGroupLists(ZMMaterialGroup &ioGroup);
    void RemoveEmptyGroups();
    void StripifyGroup(ZMMaterialGroup &ioGroup);
    // TRUE when the material of a group changed after the last prepare;
    // inline in PrepareMaterials, its one caller.
    BOOL MaterialsModified();
    void OrderGroupsByTransparency();
    void ChooseSinglePassChannels(ZMRasterizerContext *iContext);
    BOOL NeedsOwnPass(const ZMMeshChannel &iChannel, int iStage, int iLastStage);
    void AddEffectChannels();
    // Inline in BuildDrawData, its one caller.
    DWORD DrawDataFlags() const;
    // The format, vertex size and strided arrays of a draw.
    void BuildDrawData(DWORD iClipFlag);
    void UpdateDynamicHint();
    void DrawNormalPass(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue,
                        DWORD iStateBits);
    void DrawSpecialPass(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue,
                         DWORD iMode, DWORD iStateBits, DWORD iClipFlag, BOOL &ioChannels);
    void DrawOverlay(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue);
    void DrawChannelPasses(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                           ZMBatchPriorityGroup *iQueue);
    void DrawLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue,
                   DWORD iClipFlag);
    void QueueGroups(ZMBatchPriorityGroup *iQueue, ZM3dEntity *iEntity, ZMMaterial *iMaterial,
                     DWORD iStateBits, DWORD iHash, DWORD iPartFlags);
    BOOL KeepOrCreateVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, DWORD iFormat,
                                  int iVertexSize);
    // TRUE when the index buffer is new; oHeld whether the group has one after it.
    BOOL KeepOrCreateIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, BOOL &oHeld);
    // Whether both buffers of the group are known to fit without asking the context.
    BOOL GroupBuffersKept(const ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup) const;
    // UpdateGroupBuffers for the draw data the draw has just built.
    void KeepGroupBuffers(ZMRasterizerContext *iContext);
    void FillVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, DWORD iFlags);
    void FillIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup);
    void FillChannelBuffer(ZMRasterizerContext *iContext, ZMMeshChannel &ioChannel, DWORD iFormat);
    ZMRasterizerContext *m_ChannelBufferContext = nullptr;
    void UpdateProgressiveLevel();
    void EnsureOptimized() {
        if (!(m_Flags & YXMESH_OPTIMIZED))
            BuildGroups();
    }
    // Inline while the bounds are up to date: every frustum test asks.
    void UpdateBounds() {
        if (!(m_Flags & YXMESH_BOUNDINGUPTODATE))
            ComputeBounds();
    }
    void ComputeBounds();
    void UpdateFaceNormals();
    ZMCallbackRecord &CallBacks();

    // What a draw reads comes first, up to the vertex count and flags of
    // the draw data, so that a walk loads only those lines of the mesh.
    ZMRenderManager *m_RenderManager;
    ZMDWORD m_Flags = YXMESH_VISIBLE;
    YxBbox m_LocalBox{YxVector(), YxVector()};
    XArray<ZMMeshFace> m_Faces;
    XArray<WORD> m_Lines;
    XArray<ZMMeshVertex> m_Vertices;
    XArray<ZMMeshColor> m_Colors;
    XArray<ZMMeshBlendData> m_BlendData;
    int m_BlendWeightCount = 0;
    XArray<ZMMeshChannel> m_Channels;
    XArray<ZMMaterialGroup *> m_Groups;
    int m_FramesSinceRefill = 0;
    DWORD m_ChangeStamp = 0;
    DWORD m_FormatStamp = 0xFFFFFFFF;
    DWORD m_MaterialStamp = 0;
    ZMRasterizerContext *m_LastContext = nullptr;
    ZMDWORD m_ChannelMode = 0;
    XArray<int> m_SinglePassChannels;
    ZMRasterizerContext *m_BufferContext = nullptr;
    // The vertex format and dynamic hint the kept group buffers were checked for.
    DWORD m_KeptFormat = 0;
    ZMDWORD m_KeptHint = 0;
    int m_RefillCount = 0;
    ZMCallbackRecord *m_CallBacks = nullptr;
    ZMProgressiveMeshData *m_Progressive = nullptr;
    DWORD m_VertexFormat = 0;
    int m_VertexSize = 0;
    // The vertex data flags of the last format and the format they give.
    DWORD m_FormatFlags = 0;
    DWORD m_FlagsFormat = 0;
    int m_DrawCount = 0;
    // Set by the patch mesh's constructor: the draw asks no class registry.
    BOOL m_PatchMesh = FALSE;
    // The render manager's transparency change count of the kept answer.
    DWORD m_TransparencyChanges = 0xFFFFFFFF;
    // What the draw data was last built from, besides the clip flag: while
    // a draw finds the same, it only sets the clip flag again. Never kept
    // for a progressive mesh, single-pass channels or tangent space, whose
    // arrays it does not hold.
    struct DrawDataSource {
        DWORD Flags = 0;
        const ZMMeshVertex *Vertices = nullptr;
        int VertexCount = 0;
        const ZMMeshColor *Colors = nullptr;
        int ColorCount = 0;
        const ZMMeshBlendData *BlendData = nullptr;
        int BlendCount = 0;
        bool operator==(const DrawDataSource &) const = default;
    };
    DrawDataSource m_DrawDataSource;
    YxPrimitiveData m_DrawData;
    YxVector m_BaryCenter;
    float m_Radius = 0.0f;
    XArray<WORD> m_FaceIndices;
    XArray<float> *m_Weights = nullptr;
    XArray<YxVector> m_Tangents;
    XArray<YxVector> m_Binormals;
};
