#pragma once
// The indexed triangle mesh: vertices with colours, faces with their
// material groups, and channels (extra per-vertex data sets). This is the
// part of the mesh its channels and material groups need; persistence,
// drawing and the editing operations build on it.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMMaterial;
class ZMRasterizerContext;
class ZMRenderManager;

enum YXMESH_FLAGS : ZMDWORD {
    YXMESH_BOUNDINGUPTODATE = 1,
    YXMESH_VISIBLE = 2,
    YXMESH_OPTIMIZED = 4,
    YXMESH_HASTRANSPARENCY = 16,
    YXMESH_PRELITMODE = 128,
    YXMESH_TRANSPARENCYUPTODATE = 8192,
    YXMESH_UV_CHANGED = 16384,
    YXMESH_COLOR_CHANGED = 0x10000,
    YXMESH_POS_CHANGED = 0x20000,
    YXMESH_HINTDYNAMIC = 0x40000,
    YXMESH_STRIPIFY = 0x400000,
    YXMESH_MONOMATERIAL = 0x800000,
    YXMESH_UPDATEINDEXBUF = 0x8000000,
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

struct ZMMeshFace {
    float Normal[3];
    WORD MaterialGroup;
    WORD AuxWord;
};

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
class ZMMaterialGroup {
public:
    ZMMaterialGroup(ZMRenderManager *iRenderManager, ZMMaterial *iMaterial);
    ~ZMMaterialGroup();
    ZMMaterialGroup(const ZMMaterialGroup &) = delete;
    ZMMaterialGroup &operator=(const ZMMaterialGroup &) = delete;

    // Empties the primitives: a triangle list of nothing.
    void Reset();

    ZMRenderManager *m_RenderManager;
    ZMMaterial *m_Material;
    XArray<WORD> m_Vertices;
    DWORD m_IndexBufferIndex;
    DWORD m_VertexBufferIndex;
    XArray<WORD> m_Indices;
    int m_PrimitiveType = 4;
    int m_VertexCount = 0;
    int m_IndexCount = 0;
    ZMDWORD m_Flags = 0;
    XArray<int> m_Faces;
};

// Byte size of one element of a channel of that type.
int ZMChannelElementSize(ChannelType iType);

// Reorders a triangle list of vertexCount vertices for a FIFO vertex cache of
// cacheSize entries; lists over 8000 vertices or 48000 indices stay as they are.
void ZMOrderForVertexCache(XArray<WORD> &ioIndices, int iVertexCount, int iCacheSize);

class ZMMesh {
public:
    // Without a render manager the buffer indices are 0 and the settings their defaults.
    explicit ZMMesh(ZMRenderManager *iRenderManager = nullptr);
    virtual ~ZMMesh();
    ZMMesh(const ZMMesh &) = delete;
    ZMMesh &operator=(const ZMMesh &) = delete;

    virtual BOOL IsTransparent();
    virtual ZMDWORD GetFlags() const { return m_Flags; }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }

    virtual int GetVertexCount() const { return m_Vertices.Size(); }
    virtual BOOL SetVertexCount(int iCount);
    virtual void SetVertexTextureCoordinates(int iIndex, float iU, float iV, int iChannel = -1);
    virtual void GetVertexTextureCoordinates(int iIndex, float *oU, float *oV, int iChannel = -1);
    virtual void *GetTextureCoordinatesPtr(ZMDWORD *oStride, int iChannel = -1);
    virtual void UVChanged(int iChannel = -1);

    virtual int GetFaceCount() const { return m_Faces.Size(); }
    virtual BOOL SetFaceCount(int iCount);
    virtual WORD *GetFacesIndices() { return m_FaceIndices.Begin(); }
    virtual void GetFaceVertexIndex(int iFace, int &oV0, int &oV1, int &oV2);
    virtual void SetFaceVertexIndex(int iFace, int iV0, int iV1, int iV2);
    virtual ZMMaterial *GetFaceMaterial(int iFace);
    virtual void SetFaceMaterial(int iFace, ZMMaterial *iMaterial);
    virtual void SetFaceMaterial(int *iFaces, int iCount, ZMMaterial *iMaterial);
    virtual void UnOptimize() { m_Flags &= ~(YXMESH_OPTIMIZED | YXMESH_TRANSPARENCYUPTODATE); }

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

    virtual int GetMaterialCount();
    virtual ZMMaterial *GetMaterial(int iIndex);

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
    // Creates the device buffers of every group that draws something on the
    // context, fills the vertex buffers when a refill is due and the index
    // buffers when they are new or the primitives were rebuilt. It ends the
    // draw's buffer work: the change flags are cleared.
    void UpdateGroupBuffers(ZMRasterizerContext *iContext);
    // The buffers of the channels drawn in passes of their own, filled when
    // new, when positions or colours changed, or when their data changed;
    // done before the groups', which clear the change flags.
    void UpdateChannelBuffers(ZMRasterizerContext *iContext);
    virtual void VertexMove();
    virtual void ColorChanged();
    virtual void SetVertexColor(int iIndex, ZMDWORD iColor);
    virtual void SetVertexPosition(int iIndex, const float iPosition[3]);
    int GetRefillCount() const { return m_RefillCount; }
    const XArray<int> &GetSinglePassChannels() const { return m_SinglePassChannels; }
    ZMDWORD GetChannelMode() const { return m_ChannelMode; }
    DWORD GetChangeStamp() const { return m_ChangeStamp; }
    int GetFramesSinceRefill() const { return m_FramesSinceRefill; }

private:
    ZMMeshChannel *Channel(int iIndex) { return const_cast<ZMMeshChannel *>(GetChannel(iIndex)); }
    void Changed() { ++m_ChangeStamp; }
    int VertexCacheSetting() const;
    void AllocateChannelData(ZMMeshChannel &ioChannel);
    static void FreeChannelLists(ZMMeshChannel &ioChannel);
    void CountGroupVertices(int &oLowest, int &oHighest);
    void BuildGroupLists(ZMMaterialGroup &ioGroup);
    void RemoveEmptyGroups();
    void StripifyGroup(ZMMaterialGroup &ioGroup);
    BOOL MaterialsModifiedSince(DWORD iStamp) const;
    void OrderGroupsByTransparency();
    void ChooseSinglePassChannels(ZMRasterizerContext *iContext);
    BOOL NeedsOwnPass(const ZMMeshChannel &iChannel, int iStage, int iLastStage);
    void AddEffectChannels();
    DWORD DrawDataFlags() const;
    BOOL KeepOrCreateVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, DWORD iFormat,
                                  int iVertexSize);
    BOOL KeepOrCreateIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup);
    void FillVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, DWORD iFlags);
    void FillIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup);
    void FillChannelBuffer(ZMRasterizerContext *iContext, ZMMeshChannel &ioChannel, DWORD iFormat);
    ZMRasterizerContext *m_ChannelBufferContext = nullptr;
    void EnsureOptimized() {
        if (!(m_Flags & YXMESH_OPTIMIZED))
            BuildGroups();
    }

    ZMRenderManager *m_RenderManager;
    ZMDWORD m_Flags = YXMESH_VISIBLE;
    XArray<ZMMeshFace> m_Faces;
    XArray<WORD> m_FaceIndices;
    XArray<ZMMeshVertex> m_Vertices;
    XArray<ZMMeshColor> m_Colors;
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
    int m_RefillCount = 0;
};
