#pragma once
// The Collision library's floor manager. Besides its settings it keeps one
// cache: the outer, upward-facing edges of each floor mesh, flattened onto
// the XZ plane in world coordinates, built from the world matrix of the
// first floor constrained on that mesh and kept until the cache is emptied
// (a floor that moves later, or a second entity on the same mesh, uses
// those first edges).

#include "blocks/collision/FloorManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"

class ZMMesh;

// An outer edge: its unit normal in the XZ plane (pointing into the floor),
// its line constant (nx x + nz z + d = 0 on the line), both ends, its length
// and the inverse of that length.
struct FloorBorderEdge {
    float m_Nx;
    float m_Nz;
    float m_D;
    float m_X0;
    float m_Z0;
    float m_X1;
    float m_Z1;
    float m_Length;
    float m_InverseLength;
};

class FloorManagerImpl : public FloorManager {
public:
    // Registers itself with the context.
    explicit FloorManagerImpl(ZMContext *iContext);
    ~FloorManagerImpl() override;

    ZMDWORD GetValidFunctionsMask() override {
        return ZM_MANAGER_PRECLEARALL | ZM_MANAGER_ONZMINIT | ZM_MANAGER_ONPLAY |
               ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_POSTLOAD;
    }
    ZMERROR PreClearAll() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnPlay() override { return ZMERR_OK; }
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjects, int iCount) override;
    ZMERROR PostLoad() override;
    // The enums, the class, its methods and the global function that give
    // scripts this manager; nothing without a script manager.
    void DeclareToScripts();

    int GetNearestFloors(const YxVector &iPosition, FloorNearestInfo *oResult,
                         ZM3dEntity *iExcludeFloor = nullptr) override;
    BOOL ConstrainToFloor(const YxVector &iOldPosition, const YxVector &iPosition, float iRadius,
                          YxVector *oPosition, int iExcludeAttribute = -1) override;
    BOOL ConstrainToFloor(const YxVector &iPosition, float iRadius, YxVector *oPosition,
                          int iExcludeAttribute = -1) override;
    void SetLimitAngle(float iAngle) override;
    float GetLimitAngle() override { return m_LimitAngle; }
    int AddFloorObjectsByName(ZMLevel *iLevel, const char *iSubstring, int iGeometry, BOOL iMoving, int iType,
                              BOOL iHierarchy, BOOL iFirst) override;
    void AddFloorObject(ZM3dEntity *iEntity, int iGeometry, BOOL iMoving, int iType, BOOL iHierarchy,
                        BOOL iFirst) override;
    void RemoveFloorObject(ZM3dEntity *iEntity) override;
    int GetFloorObjectCount() override;
    ZM3dEntity *GetFloorObject(int iIndex) override;
    float GetCacheThreshold() override { return m_CacheThreshold; }
    void SetCacheThreshold(float iThreshold) override { m_CacheThreshold = iThreshold; }
    int GetCacheSize() override { return m_CacheSize; }
    void SetCacheSize(int iSize) override { m_CacheSize = iSize; }
    int ReadFloorAttribute(ZM3dEntity *iEntity, int *oGeometry, BOOL *oMoving, int *oType, BOOL *oHierarchy,
                           BOOL *oFirst) override;
    int GetFloorAttribute() override { return m_FloorAttribute; }
    ZM_FLOORNEAREST GetNearestFloor(const YxVector &iPosition, ZM3dEntity **oFloor, int *oFaceIndex = nullptr,
                                    YxVector *oNormal = nullptr, float *oDistance = nullptr,
                                    ZM3dEntity *iExcludeFloor = nullptr) override;

    // The meshes whose edges are cached, and their edges (null when absent).
    int GetCachedMeshCount() const { return m_BorderEdges.Size(); }
    const XArray<FloorBorderEdge> *GetCachedEdges(ZMMesh *iMesh) const {
        return m_BorderEdges.FindPtr(iMesh);
    }

private:
    typedef XHashTable<ZMMesh *, XArray<FloorBorderEdge>, XHashFunHandle<ZMMesh *>> BorderEdgeCache;

    // The point and world normal where the vertical line through the
    // position meets the floor, and the face met (0 for the box).
    struct FloorPoint {
        YxVector m_Point;
        YxVector m_Normal;
        int m_Face;
    };
    BOOL HitBox(ZM3dEntity *iFloor, ZMMesh *iMesh, const YxVector &iPosition, FloorPoint &oHit);
    BOOL HitFaces(ZM3dEntity *iFloor, ZMMesh *iMesh, const YxVector &iPosition, BOOL iFirstContact,
                  FloorPoint &oHit);
    // The floor a search gives, when it is a 3D entity.
    ZM3dEntity *FoundFloor(int iCode, const FloorNearestInfo &iInfo) const;
    // The floor under or over the position that the constrain works on.
    ZM3dEntity *ConstrainedFloor(const YxVector &iPosition, int iExcludeAttribute);
    const XArray<FloorBorderEdge> &EdgesOf(ZM3dEntity *iFloor);
    void BuildBorderEdges(ZM3dEntity *iFloor, ZMMesh *iMesh, XArray<FloorBorderEdge> &oEdges);
    // TRUE when an edge moved the position (X and Z only).
    BOOL PushOut(ZM3dEntity *iFloor, const XArray<FloorBorderEdge> &iEdges, float iRadius,
                 int iExcludeAttribute, YxVector &ioPosition);
    // Whether the circle facing the edge must move: no floor continues the
    // walkable area across it.
    BOOL NothingAcross(ZM3dEntity *iFloor, const FloorBorderEdge &iEdge, float iRadius, int iExcludeAttribute,
                       const YxVector &iPosition);
    void ClearCache();

    float m_LimitAngle = 0;
    float m_LimitCosine = 1;
    int m_FloorAttribute = -1;
    float m_CacheThreshold = 0.1f;
    int m_CacheSize = 8;
    BorderEdgeCache m_BorderEdges;
};
