#pragma once
// The floor manager as building blocks, scripts and the other libraries see
// it: which floor lies nearest above and below a point, and where a circle
// must move to stay inside its floor's outer edges. A floor is any 3D
// entity that carries the attribute "Floor"; the manager keeps no list of
// its own. Found among the context's managers by ZM_FLOORMANAGER_GUID; the
// Collision library's one class implements it.

#include "engine/core/ZMBaseManager.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity;
class ZMLevel;

constexpr ZMGUID ZM_FLOORMANAGER_GUID(0x420936f9, 0);
// The enum "Geometry" and the structure "Floor", the attribute's value.
constexpr ZMGUID ZM_FLOORGEOMETRY_GUID(0x7c1930a1, 0x42361a45);
constexpr ZMGUID ZM_FLOOR_GUID(0x7b447672, 0x5798572a);

// Which hit of a search is the nearer.
enum ZM_FLOORNEAREST {
    ZMFLOOR_NOFLOOR = 0,
    ZMFLOOR_DOWN = 1,
    ZMFLOOR_UP = 2,
};

// The hit test of a floor: its current mesh's faces or its local box.
enum ZM_FLOORGEOMETRY {
    ZMFLOOR_FACES = 0,
    ZMFLOOR_BOX = 1,
};

// One hit of a search. The distance is the floor point's world height minus
// the queried height; floor 0 is no hit.
struct FloorHit {
    ZM_ID m_Floor;
    int m_FaceIndex;
    YxVector m_Normal;
    float m_Distance;
};

// The nearest floor above the point, then the nearest at or below it.
struct FloorNearestInfo {
    FloorNearestInfo() { Reset(); }
    void Reset() {
        m_Up = {0, -1, YxVector(0, 0, 0), 100000000.0f};
        m_Down = {0, -1, YxVector(0, 0, 0), -100000000.0f};
    }

    FloorHit m_Up;
    FloorHit m_Down;
};
// Scripts see the record as it lies in memory.
static_assert(sizeof(FloorNearestInfo) == 48);

class FloorManager : public ZMBaseManager {
public:
    FloorManager(ZMContext *iContext, ZMGUID iGuid, const char *iName)
        : ZMBaseManager(iContext, iGuid, iName) {}

    // A ZM_FLOORNEAREST; a position with a NaN coordinate finds nothing and
    // leaves the record as the caller filled it.
    virtual int GetNearestFloors(const YxVector &iPosition, FloorNearestInfo *oResult,
                                 ZM3dEntity *iExcludeFloor = nullptr) = 0;
    // Walks a move in steps shorter than the radius; TRUE with the first
    // constrained point in oPosition. iExcludeAttribute -1 is none.
    virtual BOOL ConstrainToFloor(const YxVector &iOldPosition, const YxVector &iPosition, float iRadius,
                                  YxVector *oPosition, int iExcludeAttribute = -1) = 0;
    // TRUE, with the position pushed back inside its floor's outer edges in
    // oPosition, when the circle crossed one; oPosition untouched otherwise.
    virtual BOOL ConstrainToFloor(const YxVector &iPosition, float iRadius, YxVector *oPosition,
                                  int iExcludeAttribute = -1) = 0;
    // Radians, kept within [0, pi/2]: steeper faces are walls.
    virtual void SetLimitAngle(float iAngle) = 0;
    virtual float GetLimitAngle() = 0;
    // Declares the level's 3D entities whose names contain the text; the
    // number declared.
    virtual int AddFloorObjectsByName(ZMLevel *iLevel, const char *iSubstring, int iGeometry, BOOL iMoving,
                                      int iType, BOOL iHierarchy, BOOL iFirst) = 0;
    virtual void AddFloorObject(ZM3dEntity *iEntity, int iGeometry, BOOL iMoving, int iType, BOOL iHierarchy,
                                BOOL iFirst) = 0;
    virtual void RemoveFloorObject(ZM3dEntity *iEntity) = 0;
    // The floors of the current scene (every floor without one).
    virtual int GetFloorObjectCount() = 0;
    virtual ZM3dEntity *GetFloorObject(int iIndex) = 0;
    // Kept for the setup block; nothing else reads them.
    virtual float GetCacheThreshold() = 0;
    virtual void SetCacheThreshold(float iThreshold) = 0;
    virtual int GetCacheSize() = 0;
    virtual void SetCacheSize(int iSize) = 0;
    // The "Floor" members into the outputs given; 0 for no entity or no value.
    virtual int ReadFloorAttribute(ZM3dEntity *iEntity, int *oGeometry, BOOL *oMoving, int *oType,
                                   BOOL *oHierarchy, BOOL *oFirst) = 0;
    virtual int GetFloorAttribute() = 0;
    // The nearer hit of GetNearestFloors into the outputs given.
    virtual ZM_FLOORNEAREST GetNearestFloor(const YxVector &iPosition, ZM3dEntity **oFloor,
                                            int *oFaceIndex = nullptr, YxVector *oNormal = nullptr,
                                            float *oDistance = nullptr,
                                            ZM3dEntity *iExcludeFloor = nullptr) = 0;
};
