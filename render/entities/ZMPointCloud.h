#pragma once
// The 3D point cloud (class ZMCID_3DPOINTCLOUD): a 3D entity carrying
// points instead of a mesh. The points live in a compressed octree of
// 8-byte records in the entity's local space; per-point data sits in
// bit-packed attribute columns indexed by each point's input position.
// Clouds load from ASCII point files (with an optional ".desc"), arrays and
// point lists, answer spatial queries into selections, are walked by an
// iterator, save whole in their state chunk and draw through vertex
// buffers filled within a per-frame budget, with four levels of detail.

#include "foundation/containers/XString.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/system/YxProfiler.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <vector>

class ZMCamera;
class ZMRasterizerContext;
struct ZMRenderSettings;
class ZMDataArray;
class ZMGroup;
class ZMMaterial;
class ZMMesh;
class ZM3dPointCloud;

enum CLOUD_ATTRIBUTE_TYPE {
    ATTRIBUT_INT = 0,
    ATTRIBUT_FLOAT = 1,
};

enum CLOUD_ATTRIBUTE_FLAGS : ZMDWORD {
    ATTRIBUT_DYNAMIC = 2,
    // The column is written into the vertex buffers.
    ATTRIBUT_PUTINVB = 4,
};

// The built-in columns; their indices are fixed.
enum CLOUD_BUILTIN_ATTRIBUTES {
    CLOUD_ATTRIBUTE_UNUSED = 0,
    CLOUD_ATTRIBUTE_COLORS = 1,
    CLOUD_ATTRIBUTE_NORMALS = 2,
    CLOUD_ATTRIBUTE_INTENSITY = 3,
};

enum CLOUD_FLAGS : ZMDWORD {
    CLOUD_LIGHTING = 1,
    CLOUD_LODCHANGED = 2,
    CLOUD_VBFAILED = 4,
    CLOUD_MAINVISIBLE = 8,
    CLOUD_VBCONTENTSOLD = 0x10,
};

// The public description of one column (scripts: "CloudAttribute").
struct CloudAttributeDescription {
    int ValueType = ATTRIBUT_INT;
    XString Name;
    // 0 in a description means 32.
    int BitsPerValue = 0;
    ZMDWORD Flags = 1;
};

// One packed octree record: the kind in the low byte of w0 (below 32 an
// inner node, 0x80 a point, 0x40 a point list, 0x20 a point of a list).
struct CloudRecord {
    ZMDWORD w0 = 0;
    ZMDWORD w1 = 0;
};
static_assert(sizeof(CloudRecord) == 8);

// A point handed to the octree while building.
struct CloudPointEntry {
    YxVector Position;
    WORD Color = 0;
    WORD Intensity = 0;
    ZMDWORD NormalCode = 0;
    int Index = 0;
};

// A cell of the octree: its lower corner and size.
struct CloudCell {
    YxVector Min;
    YxVector Size;

    YxBbox Box() const { return YxBbox(Min, Min + Size); }
    CloudCell Child(int iOctant) const;
};

// A point collected by a selection, in the cloud's local space.
struct CloudSelectedPoint {
    YxVector Position;
    int Index = 0;
};

enum CLOUD_QUERY {
    CLOUDQUERY_POINT = 0,
    CLOUDQUERY_BOX = 1,
    CLOUDQUERY_SPHERE = 3,
    CLOUDQUERY_OBB = 4,
    CLOUDQUERY_CONE = 5,
    CLOUDQUERY_CONVEX = 6,
    CLOUDQUERY_GROUP = 7,
};

enum CLOUD_SELECTION_FLAGS : ZMDWORD {
    CLOUDSEL_DRAWMODE = 0x7,
    CLOUDSEL_LIGHTING = 0x10,
    CLOUDSEL_VBFILLED = 0x20,
    CLOUDSEL_VISIBLE = 0x40,
    CLOUDSEL_MATERIALCOLOR = 0x80,
};

// Points collected by spatial queries, drawn highlighted over the cloud
// (scripts: "CloudSelection").
class CloudSelection {
public:
    CloudSelection(ZM3dPointCloud *iCloud, int iMaxSize);
    // Gives its vertex-buffer indices back to the render manager.
    virtual ~CloudSelection();
    CloudSelection(const CloudSelection &) = delete;
    CloudSelection &operator=(const CloudSelection &) = delete;

    virtual const XString &GetName() const { return m_Name; }
    virtual void SetName(const XString &iName) { m_Name = iName; }
    virtual ZMMaterial *GetDisplayMaterial() const { return m_DisplayMaterial; }
    virtual void SetDisplayMaterial(ZMMaterial *iMaterial);
    virtual void UseMaterialColor(BOOL iUse);
    virtual BOOL IsUsingMaterialColor() const { return (m_Flags & CLOUDSEL_MATERIALCOLOR) != 0; }
    virtual BOOL IsVisible() const { return (m_Flags & CLOUDSEL_VISIBLE) != 0; }
    virtual void SetVisible(BOOL iVisible) { SetFlag(CLOUDSEL_VISIBLE, iVisible); }
    virtual BOOL IsLightingEnabled() const { return (m_Flags & CLOUDSEL_LIGHTING) != 0; }
    virtual void EnableLighting(BOOL iEnable) { SetFlag(CLOUDSEL_LIGHTING, iEnable); }
    virtual int GetPointCount() const { return m_PointCount; }
    // Entries outside the count give the origin and -1.
    virtual const YxVector &GetPointPosition(int iIndex) const;
    virtual int GetPointOriginalIndex(int iIndex) const;
    virtual int GetMaximumPointCount() const { return m_MaxPointCount; }
    // The entry array follows at the next query.
    virtual void SetMaximumPointCount(int iCount) { m_MaxPointCount = iCount < 0 ? 0 : iCount; }
    virtual int GetDrawMode() const { return m_Flags & CLOUDSEL_DRAWMODE; }
    virtual void SetDrawMode(int iMode) {
        m_Flags = (m_Flags & ~CLOUDSEL_DRAWMODE) | (iMode & CLOUDSEL_DRAWMODE);
    }
    virtual ZMMesh *GetDisplayMesh() const { return m_DisplayMesh; }
    virtual void SetDisplayMesh(ZMMesh *iMesh) { m_DisplayMesh = iMesh; }

    ZMDWORD GetFlags() const { return m_Flags; }
    void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    int GetLastQuery() const { return m_LastQuery; }
    void ClearFilled() { m_Flags &= ~CLOUDSEL_VBFILLED; }
    int GetVertexBufferCount() const { return static_cast<int>(m_VertexBuffers.size()); }

    // The query's bookkeeping: kind, clearing, sizing to the capacity.
    void StartQuery(int iKind, BOOL iClear);
    // FALSE once the selection is full.
    BOOL AddPoint(const YxVector &iPosition, int iIndex);
    BOOL IsFull() const { return m_PointCount >= m_MaxPointCount; }
    // Called by the cloud's render.
    void Draw(ZM2_3D::ZMRenderContext *iContext);

    // The shapes of the last queries, for the repeat check.
    YxBbox m_LastBox;
    YxSphere m_LastSphere;
    YxOBB m_LastOBox;
    YxCone m_LastCone;

private:
    friend class ZM3dPointCloud;
    void SetFlag(ZMDWORD iFlag, BOOL iOn) { m_Flags = iOn ? (m_Flags | iFlag) : (m_Flags & ~iFlag); }
    void FillVertexBuffers(ZM2_3D::ZMRenderContext *iContext);
    void DrawMeshes(ZM2_3D::ZMRenderContext *iContext);
    void DrawPoints(ZM2_3D::ZMRenderContext *iContext);
    void ReleaseVertexBuffers();

    XString m_Name;
    int m_MaxPointCount;
    ZMDWORD m_Flags = CLOUDSEL_VISIBLE;
    ZMMaterial *m_DisplayMaterial = nullptr;
    ZMMesh *m_DisplayMesh = nullptr;
    std::vector<DWORD> m_VertexBuffers;
    ZM3dPointCloud *m_Cloud;
    int m_LastQuery = 0;
    int m_PointCount = 0;
    std::vector<CloudSelectedPoint> m_Points;
};

// Walks the octree node by node and point by point (scripts: "CloudIterator").
class CloudIterator {
public:
    CloudIterator(ZM3dPointCloud *iCloud, CloudRecord *iRoot, const YxBbox &iBox);
    virtual ~CloudIterator() = default;

    virtual BOOL IsNode() const;
    // The masked kind of a point or list, else 0.
    virtual BOOL IsLeaf() const;
    virtual void GetBox(YxBbox &oBox) const;
    virtual void GetRealBox(YxBbox &oBox) const;
    virtual BOOL NextNode();
    virtual BOOL NextPoint();
    virtual BOOL ToParent();
    virtual int GetChildrenCount() const;
    virtual BOOL ToChildByIndex(int iChildIndex);
    virtual BOOL IsChildHere(int iBranchIndex) const;
    virtual BOOL ToChildByBranch(int iBranchIndex);
    virtual YxVector GetCurrentPointPosition() const;
    virtual YxVector GetCurrentPointRealPosition() const;
    virtual int GetCurrentPointIndex() const;

private:
    // The parent's cell is kept, not rebuilt from the child's: undoing the
    // halving in floats drifts along a long walk.
    struct PathEntry {
        CloudRecord *Record;
        short ChildCounter;
        CloudCell Cell;
    };
    const CloudRecord *CurrentPoint() const;
    void Enter(int iOctant);

    ZM3dPointCloud *m_Cloud;
    CloudRecord *m_Current;
    short m_ChildCounter = -1;
    std::vector<PathEntry> m_Path;
    int m_PointCounter = 0;
    CloudCell m_Cell;
};

// One level of detail of a vertex-buffer record.
struct CloudLevelEntry {
    ZMDWORD Flags = 0;
    ZMDWORD LodMask = 0;
    DWORD VertexBuffer = 0;
    int VertexCount = 0;
    std::vector<int> PointIndices;
};

// The buffers of one octree node.
struct CloudVBRecord {
    BOOL Fallback = FALSE;
    int CoveringRecord = 0;
    CloudLevelEntry Levels[4];
};

class ZM3dPointCloud : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZM3dPointCloud *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_3DPOINTCLOUD) ? static_cast<ZM3dPointCloud *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZM3dPointCloud)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZM3dPointCloud(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZM3dPointCloud() override;

    // Object operations.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Refuses (ZMERR_INVALIDFILE) an octree section that does not hold together.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    BOOL NeedsRendering() override { return (GetMoveableFlags() & YX_MOVEABLE_VISIBLE) != 0; }
    BOOL RendersLast() override;
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) override;
    int RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                        ZM3dEntity *iReference = nullptr,
                        ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT) override;
    // The local box is the octree's root cell.
    void UpdateBox(BOOL iWorld = TRUE) override;

    // Building (file names go through the path manager's data paths).
    virtual BOOL CreateFromAscFile(const char *iFileName);
    virtual BOOL CreateFromPoints(int iCount, const YxVector *iPositions, const YxVector *iNormals,
                                  const ZMDWORD *iColors, const BYTE *iIntensities, YxVector &ioPrecision);
    virtual void EnableLighting(BOOL iEnable = TRUE);
    virtual BOOL IsLightingEnabled() const { return (m_CloudFlags & CLOUD_LIGHTING) != 0; }
    virtual void SetGlobalPointSize(float iPointSize) { m_GlobalPointSize = iPointSize; }
    virtual float GetGlobalPointSize() const { return m_GlobalPointSize; }
    virtual void ShowMainCloud(BOOL iShow) { SetCloudFlag(CLOUD_MAINVISIBLE, iShow); }
    virtual BOOL IsMainCloudVisible() const { return (m_CloudFlags & CLOUD_MAINVISIBLE) != 0; }
    virtual void SetPickingPrecision(float iPointDistance) { m_PickingPrecision = iPointDistance; }
    virtual float GetPickingPrecision() const { return m_PickingPrecision; }
    virtual void UsePointSprite(BOOL iUse) { m_UsePointSprite = iUse; }
    virtual BOOL IsUsingPointSprite() const { return m_UsePointSprite; }
    virtual void SetGlobalMaterial(ZMMaterial *iMaterial) { m_GlobalMaterial = iMaterial; }
    virtual ZMMaterial *GetGlobalMaterial() const { return m_GlobalMaterial; }
    virtual void UseMaterialColor(BOOL iUse);
    virtual BOOL IsUsingMaterialColor() const { return m_UseMaterialColor; }
    virtual void SetLOD(int iLod);
    virtual int GetLOD() const { return m_CurrentLOD; }
    virtual ZMDWORD GetPointsCount() const { return m_PointCount; }
    virtual ZMDWORD GetMemorySize() const { return m_Building ? m_NodePool.GetTotalBytes() : m_TreeMemory; }
    virtual ZMDWORD GetVertexBufferCount() const { return static_cast<ZMDWORD>(m_VBRecords.size()); }
    virtual ZMDWORD GetVertexBufferMemorySize() const { return m_VertexSize * m_PointCount; }
    virtual const YxVector &GetLoadOffset() const { return m_LoadOffset; }
    virtual float GetLoadScaleFactor() const { return m_LoadScale; }
    virtual void SetReferentialPosition(const YxVector &iPosition, ZM3dEntity *iRef = nullptr);
    virtual CloudIterator *GetRootIterator();
    virtual CloudSelection *CreateSelection(const XString &iName, int iMaxSize = 250000);
    virtual int GetSelectionCount() const { return static_cast<int>(m_Selections.size()); }
    virtual CloudSelection *GetSelection(const XString &iName) const;
    virtual CloudSelection *GetSelection(int iIndex) const;
    virtual void RemoveSelection(const XString &iName);
    virtual void RemoveSelection(CloudSelection *iSelection);
    virtual int SelectPoint(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPoint,
                            CloudSelection *iSelection, BOOL iClearSelection = TRUE);
    virtual int SelectBox(const YxOBB &iOBox, CloudSelection *iSelection, BOOL iClearSelection = TRUE);
    virtual int SelectBox(const YxBbox &iBox, CloudSelection *iSelection, BOOL iClearSelection = TRUE);
    virtual int SelectSphere(const YxSphere &iSphere, CloudSelection *iSelection,
                             BOOL iClearSelection = TRUE);
    virtual int SelectCone(const YxCone &iCone, CloudSelection *iSelection, BOOL iClearSelection = TRUE);
    virtual int SelectConvexObject(ZM3dEntity *iEnt, CloudSelection *iSelection, BOOL iClearSelection = TRUE);
    virtual int SelectConvexObjectGroup(const XObjectPointerArray &iObjects, CloudSelection *iSelection,
                                        BOOL iClearSelection = TRUE);
    virtual int SelectConvexObjectGroup(ZMGroup *iGroup, CloudSelection *iSelection,
                                        BOOL iClearSelection = TRUE);
    virtual BOOL HasNormals() const { return m_Attributes[CLOUD_ATTRIBUTE_NORMALS].Used; }
    virtual BOOL HasColors() const { return m_Attributes[CLOUD_ATTRIBUTE_COLORS].Used; }
    virtual void UseNormals(BOOL iUseNormals);
    virtual void UseColors(BOOL iUseColors) { UseCloudAttribute(CLOUD_ATTRIBUTE_COLORS, iUseColors); }
    // Point and attribute indices are checked: 0 (white, zero) outside.
    virtual ZMDWORD GetPointColor(int iPointIndex) const;
    virtual YxVector GetPointNormal(int iPointIndex) const;
    virtual int GetPointIntensity(int iPointIndex) const;
    virtual int RegisterCloudAttribute(const CloudAttributeDescription &iDescription);
    virtual void UnRegisterCloudAttribute(int iAttributeIndex);
    virtual int GetCloudAttributeIndexByName(const XString &iName) const;
    virtual int GetCloudAttributeCount() const { return static_cast<int>(m_Attributes.size()); }
    // An index outside the list gives the placeholder's description.
    virtual const CloudAttributeDescription &GetCloudAttributeDescription(int iAttributeIndex) const;
    virtual void SetCloudAttributeDescription(int iAttributeIndex, const CloudAttributeDescription &iDesc);
    virtual BOOL IsCloudAttributeUsed(int iAttributeIndex) const;
    virtual void UseCloudAttribute(int iAttributeIndex, BOOL iUse);
    virtual int GetPointIntAttribute(int iPointIndex, int iAttributeIndex) const;
    virtual float GetPointFloatAttribute(int iPointIndex, int iAttributeIndex) const;
    virtual void SetPointIntAttribute(int iPointIndex, int iAttributeIndex, int iValue);
    virtual void SetPointFloatAttribute(int iPointIndex, int iAttributeIndex, float iValue);
    virtual void SetClipPlaneCount(int iClipPlaneCount);
    virtual int GetClipPlaneCount() const { return m_ClipPlaneCount; }
    virtual void SetClipPlane(int iClipPlaneIndex, const YxPlane &iPlaneEquation);
    virtual void GetClipPlane(int iClipPlaneIndex, YxPlane &oPlaneEquation) const;
    virtual BOOL LoadAttributesFromTextFile(int iAttributeIndex, const char *iFileName, float iOffset = 0.0f,
                                            float iScale = 1.0f);
    virtual BOOL LoadAttributesFromArray(int iAttributeIndex, ZMDataArray *iArray, int iColumn,
                                         float iOffset = 0.0f, float iScale = 1.0f);
    virtual BOOL CreateFromArray(ZMDataArray *iArray, int iColumn1 = 0, int iColumn2 = -1, int iColumn3 = -1);
    virtual BOOL ClearAllData(BOOL iKeepAttributes = TRUE, BOOL iKeepSelections = TRUE);
    virtual void SetLODPointCount(int iLod, int iPointCount);
    virtual int GetLODPointCount(int iLod) const;

    // What the octree, the selections, the iterator and the render share.
    const YxVector &GetPrecision() const { return m_Precision; }
    int GetLevelCount() const { return m_LevelCount; }
    CloudRecord *GetRoot() const { return m_Root; }
    ZMDWORD GetCloudFlags() const { return m_CloudFlags; }
    CloudSelection *GetScratchSelection() const { return m_ScratchSelection; }
    float GetInverseLoadScale() const { return m_InverseLoadScale; }
    ZMDWORD GetVertexFormat() const { return m_VertexFormat; }
    int GetVertexSize() const { return m_VertexSize; }
    const CloudVBRecord &GetVBRecord(int iIndex) const { return m_VBRecords[iIndex]; }
    // The point's 5-6-5 colour as 32 bits with alpha 0xFF, in the byte order
    // the rasterizer asks for.
    ZMDWORD ExpandedColor(int iPointIndex, BOOL iSwapped) const;
    // Writes the channels of one point's vertex (colour and the attributes
    // put in vertex buffers).
    void WriteVertexChannels(BYTE *oVertex, int iPointIndex, BOOL iSwapped, const ZMDWORD *iColor) const;
    // The LOD bits of every point below the root, as the last flagging left them.
    int FlagLevelOfDetail(int iLod, int iCount);
    void ClearLevelOfDetailFlags();
    // Depth-first point walk: (position, record) for each point below the record.
    template <class F>
    void ForEachPoint(const CloudRecord &iRecord, const CloudCell &iCell, F &&iVisit) const;

    // A black lit material with vertex colours driving diffuse and ambient.
    static void SetBlackMaterial(ZMRasterizerContext *iRaster);
    // The normal-table entry of a 10-bit code, and the code of a normal.
    static const YxVector &DecodeNormal(ZMDWORD iCode);
    static ZMDWORD EncodeNormal(float iX, float iY);

private:
    struct Attribute {
        CloudAttributeDescription Desc;
        BOOL Used = FALSE;
        int VertexOffset = 0;
        ZMDWORD Mask = 0;
        std::vector<BYTE> Data;
    };

    void SetCloudFlag(ZMDWORD iFlag, BOOL iOn) {
        m_CloudFlags = iOn ? (m_CloudFlags | iFlag) : (m_CloudFlags & ~iFlag);
    }
    ZMRenderSettings *Settings() const;
    BOOL ValidPoint(int iPointIndex) const { return iPointIndex >= 0 && iPointIndex < m_PointCount; }
    BOOL ValidAttribute(int iIndex) const { return iIndex >= 0 && iIndex < GetCloudAttributeCount(); }
    void ResizeAttribute(Attribute &ioAttribute);
    void SetPointCount(int iCount);
    ZMDWORD ReadPacked(const Attribute &iAttribute, int iPointIndex) const;
    void WritePacked(Attribute &ioAttribute, int iPointIndex, ZMDWORD iValue);
    void AttributeColumnLoaded(int iAttributeIndex);
    void ResetLoadFrame();

    // Octree building and packing (ZMPointCloudOctree.cpp).
    void StartBuild(const YxBbox &iBox);
    void InsertPoint(const CloudPointEntry &iEntry);
    void AddToRecord(CloudRecord &ioRecord, const CloudCell &iCell, const CloudPointEntry &iEntry,
                     int iDepth);
    void SplitRecord(CloudRecord &ioRecord, const CloudCell &iCell, int iDepth);
    void PackOctree();
    void FinishBuild();
    void FreeBuildRecord(CloudRecord &ioRecord);
    void FreeLevels();
    void RebuildPackedRoot();
    // Queries (ZMPointCloudQueries.cpp).
    template <class Shape> int RunQuery(Shape iShape, CloudSelection *iSelection);
    int RayPick(const YxVector &iStart, const YxVector &iEnd, BOOL iSegment, YxVector &oPoint, float &oDist2,
                int &oIndex);
    int SelectConvexInto(ZM3dEntity *iEnt, CloudSelection *iSelection);
    // Persistence (ZMPointCloudPersistence.cpp).
    void SaveOctree(ZMStateChunk *iChunk);
    BOOL LoadOctree(ZMStateChunk *iChunk);
    void SaveAttributes(ZMStateChunk *iChunk);
    BOOL LoadAttributes(ZMStateChunk *iChunk);
    void SaveSelections(ZMStateChunk *iChunk);
    void LoadSelections(ZMStateChunk *iChunk);
    // Import (ZMPointCloudImport.cpp).
    BOOL ResolvePath(const char *iName, XString &oPath) const;
    BOOL CreateFromAscFileTwoSteps(const char *iPath, int iFormat);
    // Rendering (ZMPointCloudRender.cpp).
    void UpdateStatistics();
    int VertexLimit(ZMRasterizerContext *iRaster) const;
    void RebuildLevels(int iLimit);
    void PartitionNode(CloudRecord &ioNode, const CloudCell &iCell, int oTotal[4], int oPending[4],
                       int iLimit);
    void AddLevelEntry(CloudRecord &ioNode, int iLevel, int iCount, BOOL iPartial);
    void AssignCovering(const CloudRecord &iNode, int iCovering);
    void SetMaterialStates(ZM2_3D::ZMRenderContext *iContext);
    void Cull(ZM2_3D::ZMRenderContext *iContext);
    void CullNode(const CloudRecord &iNode, const CloudCell &iCell, BOOL iInside);
    void MakeVisible(int iRecord, BOOL iCurrent, BOOL &oStop);
    void ComputeVertexLayout();
    void FillPass(ZM2_3D::ZMRenderContext *iContext, int iLevel, BOOL iFirst);
    BOOL FillNode(ZMRasterizerContext *iRaster, const CloudRecord &iNode, const CloudCell &iCell, int iLevel,
                  YxCycleProfiler &iWatch);
    void FillBuffer(ZMRasterizerContext *iRaster, const CloudRecord &iNode, const CloudCell &iCell,
                    CloudLevelEntry &ioEntry, int iLevel);
    void WritePositions(BYTE *oVertices, const CloudRecord &iNode, const CloudCell &iCell,
                        CloudLevelEntry &ioEntry, int iLevel);
    void WriteChannels(ZMRasterizerContext *iRaster, BYTE *oVertices, const CloudLevelEntry &iEntry);
    void FreeInvisibleBuffers(ZMRasterizerContext *iRaster);
    void CountVideoMemory(ZMRasterizerContext *iRaster);
    void DrawBuffers(ZM2_3D::ZMRenderContext *iContext);
    void ReleaseVertexBuffers();

    ZMRenderManager *m_RenderManager = nullptr;
    float m_GlobalPointSize = 1.0f;
    ZMMaterial *m_GlobalMaterial = nullptr;
    BOOL m_UseMaterialColor = FALSE;
    BOOL m_UsePointSprite = FALSE;
    YxVector m_LoadOffset;
    int m_VBLimit = 0;
    int m_VBLimitAtRebuild = 0;
    YxVector m_Precision;
    float m_LoadScale = 1.0f;
    float m_InverseLoadScale = 1.0f;
    int m_LevelCount = 0;
    int m_PointCount = 0;
    int m_PointsInserted = 0;
    ZMDWORD m_VertexFormat = 0;
    int m_VertexSize = 0;
    CloudRecord *m_Root = nullptr;
    // The root of the building form, allocated apart.
    BOOL m_Building = FALSE;
    ZMCamera *m_DebugCamera = nullptr;
    float m_PickingPrecision = 1.0f;
    YxFrustum m_ViewFrustum;
    YxPlane m_ClipPlanes[4];
    int m_ClipPlaneCount = 0;
    int m_LODCounts[4] = {};
    BOOL m_Moved = FALSE;
    std::vector<CloudSelection *> m_Selections;
    CloudSelection *m_ScratchSelection = nullptr;
    YxCycleProfiler m_Profiler;
    ZMDWORD m_CloudFlags = CLOUD_MAINVISIBLE;
    int m_CurrentLOD = 0;
    ZMDWORD m_CurrentLODMask = 0;
    std::vector<std::vector<CloudRecord>> m_Levels;
    std::vector<CloudVBRecord> m_VBRecords;
    std::vector<Attribute> m_Attributes;
    YxFixedSizePool m_NodePool;
    int m_TreeMemory = 0;
    CloudIterator *m_Iterator = nullptr;
};

// Octree record helpers shared by the cloud's files.
namespace ZMCloudTree {

constexpr ZMDWORD KIND_LISTPOINT = 0x20;
constexpr ZMDWORD KIND_LIST = 0x40;
constexpr ZMDWORD KIND_POINT = 0x80;
constexpr int MAX_LIST = 511;
constexpr int MAX_DEPTH = 40;

inline ZMDWORD Kind(const CloudRecord &r) {
    return r.w0 & 0xFF;
}
inline BOOL IsInner(const CloudRecord &r) {
    return Kind(r) < 32 && (r.w1 != 0 || Kind(r) != 0);
}
inline BOOL IsEmpty(const CloudRecord &r) {
    return r.w0 == 0 && r.w1 == 0;
}
inline BOOL IsPointLike(const CloudRecord &r) {
    return (Kind(r) & (KIND_POINT | KIND_LISTPOINT)) != 0;
}
inline BOOL IsList(const CloudRecord &r) {
    return Kind(r) == KIND_LIST;
}
inline int ListCount(const CloudRecord &r) {
    return static_cast<int>(r.w0 >> 8);
}
inline ZMDWORD ChildMask(const CloudRecord &r) {
    return (r.w0 >> 8) & 0xFF;
}
inline int ChildCount(const CloudRecord &r) {
    return __builtin_popcount(ChildMask(r));
}
inline CloudRecord *Ref(const CloudRecord &r) {
    return reinterpret_cast<CloudRecord *>(r.w1);
}
inline ZMDWORD ToRef(const CloudRecord *p) {
    return static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(p));
}
inline int PointIndex(const CloudRecord &r) {
    return static_cast<int>(r.w1 & 0x0FFFFFFF);
}
inline ZMDWORD PointLOD(const CloudRecord &r) {
    return r.w1 >> 28;
}
inline ZMDWORD NodeLOD(const CloudRecord &r) {
    return (r.w0 >> 16) & 0xF;
}
inline int NodeVBRecord(const CloudRecord &r) {
    return static_cast<int>(r.w0 >> 20);
}
// The octant of a point against a cell's centre: a coordinate on the centre goes up.
int Octant(const YxVector &iPoint, const CloudCell &iCell);
ZMDWORD Quantize(const YxVector &iPoint, const CloudCell &iCell);
YxVector Decode(const CloudRecord &iPoint, const CloudCell &iCell);

} // namespace ZMCloudTree

template <class F>
void ZM3dPointCloud::ForEachPoint(const CloudRecord &iRecord, const CloudCell &iCell, F &&iVisit) const {
    using namespace ZMCloudTree;
    if (IsList(iRecord)) {
        const CloudRecord *points = Ref(iRecord);
        for (int i = 0; i < ListCount(iRecord); ++i)
            iVisit(Decode(points[i], iCell), points[i]);
    } else if (IsPointLike(iRecord)) {
        iVisit(Decode(iRecord, iCell), iRecord);
    } else if (IsInner(iRecord)) {
        const CloudRecord *child = Ref(iRecord);
        for (int o = 0; o < 8; ++o)
            if (ChildMask(iRecord) & (1u << o))
                ForEachPoint(*child++, iCell.Child(o), iVisit);
    }
}
