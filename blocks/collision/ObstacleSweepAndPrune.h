#pragma once
// The collision manager's broad phase: one world box per obstacle, its two
// ends kept in a sorted list per axis, so that the obstacles that may touch
// a box, a member obstacle or one another are found without testing every
// pair. The lists point into the records' boxes (records come from a pool
// and never move), so growing a box needs no list work until the next sort,
// and a sort after small moves takes one or two passes.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/memory/YxFixedSizePool.h"

class ZM3dEntity;

struct ObstacleBoxRecord {
    // The entity's hierarchical world box when it carries
    // ZM_3DENTITY_HIERARCHICALOBSTACLE, else its world bounding box.
    YxBbox m_Box;
    // One bit per axis, set and cleared within a query.
    WORD m_OverlapFlags;
    WORD m_Moving;
    ZM3dEntity *m_Entity;
    // The order of creation, which orders the overlapping pairs: record
    // addresses would change from run to run.
    int m_Serial;
    // The record's place in the pair sweep's active list, -1 outside it.
    int m_Active;
};

// An entry of an axis list: one end of a record's box on that axis.
struct ObstacleBoxEndpoint {
    ObstacleBoxRecord *m_Record;
    const float *m_Value;
    int m_Max;
};

struct ObstaclePair {
    ZM_ID m_First;
    ZM_ID m_Second;
};

class ObstacleSweepAndPrune {
public:
    ObstacleSweepAndPrune();
    ~ObstacleSweepAndPrune() = default;
    ObstacleSweepAndPrune(const ObstacleSweepAndPrune &) = delete;
    ObstacleSweepAndPrune &operator=(const ObstacleSweepAndPrune &) = delete;

    // Nothing when the entity has a record already.
    void AddObstacle(ZM3dEntity *iEntity, BOOL iMoving);
    // Nothing when the entity has no record.
    void RemoveObstacle(ZM3dEntity *iEntity);
    // Every record back to the pool, the arrays emptied.
    void Clear();
    // The arrays emptied, the pool as it is.
    void Reset();

    // Every box read again from its entity, then the lists sorted.
    void RefreshAllBoxes();
    // The moving boxes read again (no sort).
    void SetMovingBoxes();
    // The moving boxes grown by where their entities are now, then the
    // lists sorted: a moving box covers the last frame's place and this one.
    void SweepMovingBoxes();

    // The entities whose boxes overlap the query box on every axis. A box
    // touching the query's maximum counts, one touching its minimum does
    // not. The array is reused by the next query.
    const XArray<ZM3dEntity *> &QueryBox(const YxBbox &iBox);
    // The other obstacles whose boxes overlap the member's, in record order.
    const XArray<ZM3dEntity *> &QueryMember(ZM3dEntity *iEntity);
    // The pairs of obstacles whose boxes overlap on every axis (touching
    // does not count), the older record first, ordered by the records'
    // creation.
    const XArray<ObstaclePair> &FindOverlappingPairs();

    int GetRecordCount() const { return m_Records.Size(); }
    const ObstacleBoxRecord *GetRecord(int iIndex) const { return m_Records[iIndex]; }
    int GetMovingCount() const { return m_MovingRecords.Size(); }
    const XArray<ObstacleBoxEndpoint> &GetAxis(int iAxis) const { return m_Axes[iAxis]; }

private:
    ObstacleBoxRecord *FindRecord(ZM3dEntity *iEntity) const;
    ObstacleBoxRecord *CreateRecord(ZM3dEntity *iEntity);
    void InsertEndpoint(XArray<ObstacleBoxEndpoint> &ioAxis, ObstacleBoxRecord *iRecord, int iAxis, int iMax);
    void SortAxes();
    static void SortAxis(XArray<ObstacleBoxEndpoint> &ioAxis);
    void ClearFlags();
    // The entities of the records flagged on all three axes, in record
    // order; every flag cleared.
    const XArray<ZM3dEntity *> &GatherFlagged();
    // The axis along which the boxes are spread the most for their sizes:
    // the fewest boxes meet along it.
    int BestSweepAxis() const;
    ObstacleBoxRecord *RecordOfSerial(int iSerial) const;

    YxFixedSizePool m_Pool;
    XArray<ObstacleBoxRecord *> m_Records;
    XArray<ObstacleBoxRecord *> m_MovingRecords;
    XArray<ObstacleBoxEndpoint> m_Axes[3];
    XArray<ObstaclePair> m_Pairs;
    XArray<ZM3dEntity *> m_Candidates;
    XArray<ObstacleBoxRecord *> m_Active;
    int m_NextSerial = 0;
};
