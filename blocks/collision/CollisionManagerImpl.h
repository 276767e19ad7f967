#pragma once
// The Collision library's collision manager. It keeps the obstacles' boxes
// in a sweep-and-prune broad phase that follows the obstacle attributes,
// and at the end of every frame notes where each moving obstacle of the
// current scene was, which is where a sweep of the next frame starts.

#include "blocks/collision/CollisionManager.h"
#include "blocks/collision/ObstacleSweepAndPrune.h"
#include "foundation/containers/XArray.h"

class ZMBeObject;

// Where a moving obstacle was at the end of the last frame.
struct MovingObstacleState {
    ZM_ID m_Obstacle;
    YxMatrix m_WorldMatrix;
    YxBbox m_HierarchicalBox;
};

class CollisionManagerImpl : public CollisionManager {
public:
    // Registers itself with the context.
    explicit CollisionManagerImpl(ZMContext *iContext);
    // Takes its callbacks off the obstacle attributes, which outlive it.
    ~CollisionManagerImpl() override;

    ZMDWORD GetValidFunctionsMask() override {
        return ZM_MANAGER_POSTPROCESS | ZM_MANAGER_PRECLEARALL | ZM_MANAGER_ONZMINIT | ZM_MANAGER_ONZMEND |
               ZM_MANAGER_ONPLAY | ZM_MANAGER_POSTLAUNCHSCENE | ZM_MANAGER_ONRESET | ZM_MANAGER_POSTLOAD;
    }
    ZMERROR PostProcess() override;
    ZMERROR PreClearAll() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnPlay() override;
    ZMERROR PostLaunchScene(ZMScene *iOld, ZMScene *iNew) override;
    ZMERROR OnReset() override;
    ZMERROR PostLoad() override;
    // The impact record, the enums, the class, its methods and the global
    // function that give scripts this manager; nothing without a script
    // manager.
    void DeclareToScripts();

    void AddObstacle(ZM3dEntity *iEntity, BOOL iMoving = FALSE, int iPrecision = ZMCOLLISION_BOX,
                     BOOL iHierarchy = FALSE) override;
    int AddObstaclesByName(ZMLevel *iLevel, const char *iSubstring, BOOL iMoving = FALSE,
                           int iPrecision = ZMCOLLISION_BOX, BOOL iHierarchy = FALSE) override;
    void RemoveObstacle(ZM3dEntity *iEntity) override;
    void RemoveAllObstacles(BOOL iLevel = TRUE) override;
    BOOL IsObstacle(ZM3dEntity *iEntity, BOOL iMoving = FALSE) override;
    int GetFixedObstacleCount(BOOL iLevel = FALSE) override;
    ZM3dEntity *GetFixedObstacle(int iPosition, BOOL iLevel = FALSE) override;
    int GetMovingObstacleCount(BOOL iLevel = FALSE) override;
    ZM3dEntity *GetMovingObstacle(int iPosition, BOOL iLevel = FALSE) override;
    int GetObstacleCount(BOOL iLevel = FALSE) override;
    ZM3dEntity *GetObstacle(int iPosition, BOOL iLevel = FALSE) override;
    BOOL DetectCollision(ZM3dEntity *iEntity, int iPrecision, int iReplacement, int iDetection,
                         int iImpactFlags, ImpactDesc *oImpact) override;
    ZM3dEntity *ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, BOOL iFace = TRUE,
                                BOOL iFirstContact = FALSE, BOOL iIgnoreAlpha = FALSE,
                                YxIntersectionDesc *oDesc = nullptr) override;
    BOOL ObstacleBetween(const YxVector &iPosition, const YxVector &iEnd, float iWidth,
                         float iHeight) override;
    BOOL BoxBoxIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1, ZM3dEntity *iEntity2,
                            BOOL iHierarchy2, BOOL iLocal2) override;
    BOOL BoxFaceIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1,
                             ZM3dEntity *iEntity2) override;
    BOOL FaceFaceIntersection(ZM3dEntity *iEntity1, ZM3dEntity *iEntity2) override;
    BOOL IsInCollision(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2, int iPrecision2) override;
    ZM3dEntity *IsInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2,
                                           int iPrecision2) override;
    BOOL IsHierarchyInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2,
                                             int iPrecision2, ZM3dEntity **oSub,
                                             ZM3dEntity **oSubObstacle) override;

    // One description per colliding pair of obstacles, valid until the next
    // call. iPrecision 0: each obstacle's own value, hierarchy included.
    const XArray<ImpactDesc> &DetectAllCollisions(int iPrecision, int iImpactFlags);
    const XArray<ImpactDesc> &GetImpacts() const { return m_Impacts; }
    // 1 with the obstacle value's members (box and no hierarchy for a value
    // that is no "Obstacle"), 0 for an entity that is no obstacle.
    int GetObstacleDescription(ZM3dEntity *iEntity, int *oPrecision, BOOL *oHierarchy);
    void SetObstacleDescription(ZM3dEntity *iEntity, BOOL iMoving, int iPrecision, BOOL iHierarchy);
    BOOL TestObstaclePair(int iPrecision, ZM3dEntity *iA, ZM3dEntity *iB, int iImpactFlags,
                          ImpactDesc *oImpact);
    void FillImpactDesc(int iImpactFlags, ImpactDesc *oImpact, ZM3dEntity *iEntity, ZM3dEntity *iTouching,
                        ZM3dEntity *iObstacle, ZM3dEntity *iTouched, const YxMatrix &iReplacement);
    // The entity's vertex nearest to the world point; -1 without vertices.
    int GetNearestVertex(ZM3dEntity *iEntity, const YxVector &iPoint);
    // The index of the entity's end-of-frame record, -1 when none.
    int FindMovingObstacleState(ZM3dEntity *iEntity) const;
    void ResetMovingObstacleStates();

    int GetFixedObstacleAttribute() const { return m_FixedAttribute; }
    int GetMovingObstacleAttribute() const { return m_MovingAttribute; }
    int GetLastTouchingFace() const { return m_LastTouchingFace; }
    int GetLastTouchedFace() const { return m_LastTouchedFace; }
    ObstacleSweepAndPrune &GetBroadPhase() { return m_BroadPhase; }
    int GetMovingObstacleStateCount() const { return m_StateCount; }
    const MovingObstacleState &GetMovingObstacleState(int iIndex) const { return m_States[iIndex]; }

private:
    static void FixedObstacleAttributeCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *iManager);
    static void MovingObstacleAttributeCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *iManager);
    void ObstacleRemoved(ZMBeObject *iObject);

    const XObjectPointerArray &ObstacleList(int iAttribute, BOOL iLevel) const;
    // The world matrix recorded at the last frame's end, else the current one.
    const YxMatrix &StartMatrix(ZM3dEntity *iEntity) const;
    BOOL BoxOf(ZM3dEntity *iEntity, BOOL iHierarchy, BOOL iLocal, YxBbox &oBox, const YxMatrix **oMatrix);
    // One test of the sweep: E against O, by the hierarchy flags of both.
    BOOL SweepPairTest(ZM3dEntity *iEntity, int iPrecisionE, ZM3dEntity *iObstacle, int iPrecisionO,
                       ZM3dEntity **oTouching, ZM3dEntity **oTouched);
    int ObstaclePrecision(ZM3dEntity *iObstacle, int iOverride);
    void TakeBackAnimation(ZM3dEntity *iEntity);
    BOOL ImpactPoint(ZM3dEntity *iTouched, int iTouchedFace, ZM3dEntity *iTouching, int iTouchingFace,
                     YxVector &oPoint);
    int NearestFaceVertex(ZM3dEntity *iEntity, int iFace, const YxVector &iWorldPoint);

    int m_FixedAttribute = -1;
    int m_MovingAttribute = -1;
    BOOL m_FixedBoxesDirty = FALSE;
    ObstacleSweepAndPrune m_BroadPhase;
    XArray<MovingObstacleState> m_States;
    int m_StateCount = 0;
    int m_LastTouchingFace = -1;
    int m_LastTouchedFace = -1;
    XArray<ImpactDesc> m_Impacts;
};
