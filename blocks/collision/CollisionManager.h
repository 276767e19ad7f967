#pragma once
// The collision manager as building blocks, scripts and the other libraries
// see it: which 3D entities are obstacles, whether an entity moved since the
// last frame ran into one and where it would be free again, what lies
// between two points, and whether two entities meet by boxes or by faces.
// An obstacle is any 3D entity that carries the attribute "Fixed Obstacle"
// or "Moving Obstacle"; the value (an "Obstacle" structure) gives how
// precisely it is tested and whether its children count. Found among the
// context's managers by ZM_COLLISIONMANAGER_GUID; the Collision library's
// one class implements it.

#include "engine/core/ZMBaseManager.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

#include <cstddef>

class ZM3dEntity;
class ZMLevel;
struct YxIntersectionDesc;

constexpr ZMGUID ZM_COLLISIONMANAGER_GUID(0x38244712, 0);
// The enums "Geometry Precision" and "Geometry Precision (Behavioral)" and
// the structure "Obstacle", the obstacle attributes' value.
constexpr ZMGUID ZM_GEOMETRYPRECISION_GUID(0x5f1b2b3c, 0x32ae26b6);
constexpr ZMGUID ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID(0x5f3b233c, 0x33ae36b6);
constexpr ZMGUID ZM_OBSTACLE_GUID(0x01238843, 0xff881c6e);

// How an obstacle is tested. 0 lets each obstacle's own value decide.
enum ZM_GEOMETRICPRECISION {
    ZMCOLLISION_NONE = 0,
    ZMCOLLISION_BOX = 1,
    ZMCOLLISION_FACE = 2,
};

// Which fields of an ImpactDesc a query fills (the bits of "Impact Data").
enum ZM_IMPACTINFO {
    OBSTACLETOUCHED = 1,
    SUBOBSTACLETOUCHED = 2,
    TOUCHEDFACE = 4,
    TOUCHINGFACE = 8,
    TOUCHEDVERTEX = 16,
    TOUCHINGVERTEX = 32,
    IMPACTWORLDMATRIX = 64,
    IMPACTPOINT = 128,
    IMPACTNORMAL = 256,
    OWNERENTITY = 512,
};

// One collision. m_Entity, m_ObstacleTouched and both faces are always
// written; the other fields only when the impact flags ask for them.
struct ImpactDesc {
    // The part of the tested entity's hierarchy that touched (0: itself).
    ZM_ID m_OwnerEntity;
    ZM_ID m_ObstacleTouched;
    // The part of the obstacle's hierarchy that was touched (0: itself).
    ZM_ID m_SubObstacleTouched;
    int m_TouchedVertex;
    int m_TouchingVertex;
    // -1 when not determined.
    int m_TouchedFace;
    int m_TouchingFace;
    // Where the tested entity is free of the obstacle.
    YxMatrix m_ImpactWorldMatrix;
    YxVector m_ImpactPoint;
    YxVector m_ImpactNormal;
    ZM_ID m_Entity;
};
// Scripts see the record as it lies in memory.
static_assert(sizeof(ImpactDesc) == 120);
static_assert(offsetof(ImpactDesc, m_OwnerEntity) == 0);
static_assert(offsetof(ImpactDesc, m_ObstacleTouched) == 4);
static_assert(offsetof(ImpactDesc, m_SubObstacleTouched) == 8);
static_assert(offsetof(ImpactDesc, m_TouchedVertex) == 12);
static_assert(offsetof(ImpactDesc, m_TouchingVertex) == 16);
static_assert(offsetof(ImpactDesc, m_TouchedFace) == 20);
static_assert(offsetof(ImpactDesc, m_TouchingFace) == 24);
static_assert(offsetof(ImpactDesc, m_ImpactWorldMatrix) == 28);
static_assert(offsetof(ImpactDesc, m_ImpactPoint) == 92);
static_assert(offsetof(ImpactDesc, m_ImpactNormal) == 104);
static_assert(offsetof(ImpactDesc, m_Entity) == 116);

class CollisionManager : public ZMBaseManager {
public:
    CollisionManager(ZMContext *iContext, ZMGUID iGuid, const char *iName)
        : ZMBaseManager(iContext, iGuid, iName) {}

    // Declaring: a null entity is ignored. The hierarchy flag of the entity
    // follows the value when the scene is next launched.
    virtual void AddObstacle(ZM3dEntity *iEntity, BOOL iMoving = FALSE, int iPrecision = ZMCOLLISION_BOX,
                             BOOL iHierarchy = FALSE) = 0;
    // The level's 3D entities whose names contain the text (case-sensitive);
    // the number declared.
    virtual int AddObstaclesByName(ZMLevel *iLevel, const char *iSubstring, BOOL iMoving = FALSE,
                                   int iPrecision = ZMCOLLISION_BOX, BOOL iHierarchy = FALSE) = 0;
    virtual void RemoveObstacle(ZM3dEntity *iEntity) = 0;
    // iLevel: the level-wide lists, else the current scene's.
    virtual void RemoveAllObstacles(BOOL iLevel = TRUE) = 0;
    // Whether the entity carries the moving (iMoving) or the fixed attribute.
    virtual BOOL IsObstacle(ZM3dEntity *iEntity, BOOL iMoving = FALSE) = 0;
    virtual int GetFixedObstacleCount(BOOL iLevel = FALSE) = 0;
    virtual ZM3dEntity *GetFixedObstacle(int iPosition, BOOL iLevel = FALSE) = 0;
    virtual int GetMovingObstacleCount(BOOL iLevel = FALSE) = 0;
    virtual ZM3dEntity *GetMovingObstacle(int iPosition, BOOL iLevel = FALSE) = 0;
    virtual int GetObstacleCount(BOOL iLevel = FALSE) = 0;
    // The fixed obstacles first, then the moving ones; null out of range.
    virtual ZM3dEntity *GetObstacle(int iPosition, BOOL iLevel = FALSE) = 0;
    // Sweeps the entity's move since the last frame against the obstacles
    // its box may reach, in iDetection + 1 steps, then refines the free
    // position in iReplacement halvings. TRUE on a hit, with oImpact filled
    // as iImpactFlags ask (null is allowed). The entity ends where it was.
    virtual BOOL DetectCollision(ZM3dEntity *iEntity, int iPrecision, int iReplacement, int iDetection,
                                 int iImpactFlags, ImpactDesc *oImpact) = 0;
    // The obstacle the segment meets: the first one met in query order with
    // iFirstContact, else the nearest; by faces or (iFace FALSE) by boxes.
    virtual ZM3dEntity *ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, BOOL iFace = TRUE,
                                        BOOL iFirstContact = FALSE, BOOL iIgnoreAlpha = FALSE,
                                        YxIntersectionDesc *oDesc = nullptr) = 0;
    // Whether an obstacle overlaps the horizontal corridor of half-width
    // iWidth and half-height iHeight from the position to the end.
    virtual BOOL ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, float iWidth,
                                 float iHeight) = 0;
    // The entities' boxes (hierarchical with the flags), in world axes or in
    // their own frames (local).
    virtual BOOL BoxBoxIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1,
                                    ZM3dEntity *iEntity2, BOOL iHierarchy2, BOOL iLocal2) = 0;
    // The first entity's box against the second's faces.
    virtual BOOL BoxFaceIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1,
                                     ZM3dEntity *iEntity2) = 0;
    // Faces (and lines) against faces; a face hit keeps both face indices.
    virtual BOOL FaceFaceIntersection(ZM3dEntity *iEntity1, ZM3dEntity *iEntity2) = 0;
    virtual BOOL IsInCollision(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2,
                               int iPrecision2) = 0;
    // The first part of the second entity's hierarchy, depth first, that the
    // first entity touches; null when none.
    virtual ZM3dEntity *IsInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2,
                                                   int iPrecision2) = 0;
    // Both hierarchies: the touching part into oSub, the touched into oSubObstacle.
    virtual BOOL IsHierarchyInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1,
                                                     ZM3dEntity *iEntity2, int iPrecision2, ZM3dEntity **oSub,
                                                     ZM3dEntity **oSubObstacle) = 0;
};
