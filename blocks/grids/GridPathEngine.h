#pragma once
// The path-finding service of the grid manager: the graph of the scene's
// grid squares and linkers, built once from the grids and layers that exist
// then, one search context per problem slot, the paths kept under their ids
// and the followers walking characters along them. Its frame step gives
// every problem its own milliseconds, then moves the followers.

#include "blocks/grids/GridPathFollower.h"
#include "blocks/grids/GridPathGraph.h"
#include "foundation/containers/XHashTable.h"
#include "render/entities/ZMLayer.h"

#include <deque>
#include <memory>
#include <vector>

class GridPath;
class GridPathSegment;
class GridSearchContext;
class ZM3dEntity;
class ZMAttributeManager;
class ZMCurve;
class ZMDataArray;
class ZMGridManagerBase;
class ZMMessageManager;

class GridPathEngine {
public:
    GridPathEngine(ZMGridManagerBase *iGrids, ZMMessageManager *iMessages, ZMAttributeManager *iAttributes);
    ~GridPathEngine();
    GridPathEngine(const GridPathEngine &) = delete;
    GridPathEngine &operator=(const GridPathEngine &) = delete;

    // The graph from the layer types given, or with none from every layer
    // type that is not a linker type; 1 when built. One problem slot is left.
    int Init(const std::vector<int> *iLayerTypes = nullptr);
    // 1 when the problem was registered for the owner (searching), 0 when
    // the graph could not be built. Settings as GridSearchContext::Setup.
    int RegisterProblem(ZM3dEntity *iOwner, const YxVector &iStartInOwner, ZM3dEntity *iGoalReference,
                        const YxVector &iGoal, int iObstacleLayer, int iThreshold, float iSlowingFactor,
                        bool iUseLinkers, bool iLinkersAsObstacles, float iHeuristicFactor, float iMsPerFrame,
                        int iHeuristicMethod, bool iDiagonal, bool iOptimizePath);
    // 0 not registered, 1 searching, 2 found, 3 no path.
    int GetProblemState(ZMObject *iOwner) const;
    // Stops the owner's problem, its path kept (when asked) under the id
    // GetPathId gave; 0 when the owner had none.
    int ReleaseProblem(ZMObject *iOwner, bool iKeepPath);
    // The found path's length and a new id for it; 0 for an owner without problem.
    int GetPathId(ZMObject *iOwner, float *oLength, int *oPathId);
    int GetPathPoints(ZMObject *iOwner, ZMDataArray *ioArray, float *oLength);
    int GetPathCurve(ZMObject *iOwner, ZMCurve *ioCurve, float *oLength);
    // A follower walking the kept path of the setup's id, which it takes.
    int AddFollower(const GridFollowerSetup &iSetup);
    int RemoveFollower(int iPathId);
    int SetFollowerState(int iPathId, int iState);
    // 0 without follower.
    int GetFollowerState(int iPathId) const;
    int GetActiveProblemCount() const { return m_ActiveProblems; }
    int GetActiveFollowerCount() const { return m_ActiveFollowers; }
    bool IsGraphReady() const { return m_GraphReady; }
    // The kept path of the id, null when none is kept.
    const GridPath *GetKeptPath(int iPathId) const;
    // The frame's step: each problem's budget, then the followers' phases,
    // checks and messages.
    void Process();
    // Problems and followers whose objects are being deleted are released
    // and removed. Returns 0.
    int CheckDeletedObjects();

    // The graph of the current scene's grids that carry a layer of one of
    // the path-finding layer types; 0 when the scene has no grid.
    int Build(const std::vector<int> &iLayerTypes);
    // Discards the graph, every problem, kept path and follower.
    void Clear();
    // Room for that many problem slots in every context, linker and square
    // node; new slots get a context.
    void GrowSlots(int iCount);
    // A* on one grid through squares valued below 255 in the layer, with
    // slot 0's records; the goal's record, or null without a path. The
    // largest value met on the path, both ends included, goes to oLargest.
    GridSearchRecord *ShortestGridPath(ZMGrid *iGrid, int iLayerType, int iStartX, int iStartY, int iGoalX,
                                       int iGoalY, int *oLargest);
    // Drops from every segment the squares a straight line can skip, lines
    // checked against the obstacle layer's values and, when asked, linkers.
    void OptimizePath(GridPath &ioPath, int iObstacleLayer, int iThreshold, bool iLinkersAsObstacles);

    // The entry of a grid of the graph, null for another.
    GridEntry *GetGridEntry(ZMGrid *iGrid) const;
    int GetGridCount() const { return static_cast<int>(m_Entries.size()); }
    const std::vector<GridLinker *> &GetLinkers() const { return m_Linkers; }
    int GetSquareNodeCount() const { return static_cast<int>(m_SquareNodes.size()); }
    GridSquareNode *GetSquareNode(int iIndex) { return m_SquareNodes[iIndex].get(); }
    const std::vector<std::unique_ptr<GridSquareNode>> &GetSquareNodes() const { return m_SquareNodes; }
    // The position in the path-finding layer list of a layer type, -1 for
    // a type not in it.
    int GetLayerSlot(int iLayerType) const;
    int GetLayerCount() const { return static_cast<int>(m_LayerTypes.size()); }
    int GetSlotCount() const { return m_SlotCount; }
    GridSearchContext *GetSlot(int iSlot) { return m_Slots[iSlot].get(); }
    ZMAttributeManager *GetAttributeManager() const { return m_Attributes; }
    ZMGridManagerBase *GetGridManager() const { return m_Grids; }
    // Slot iSlot's records of the first iCount square nodes, cleared.
    void ClearSquareRecords(int iSlot, int iCount);

private:
    GridSearchContext *FindProblem(ZMObject *iOwner, int *oSlot = nullptr) const;
    GridPathFollower *FindFollower(int iPathId, int *oIndex = nullptr) const;
    void DropProblems();
    void DropFollowers();
    void TakeGrid(ZMGrid *iGrid);
    void Connect();
    void PrecomputePaths();
    bool IsLineBlocked(const GridPathSegment &iSegment, int iFrom, int iTo, const ZMSquare *iValues,
                       int iThreshold, bool iLinkersAsObstacles) const;
    bool IsSquareBlocked(int iGridId, int iSquare, const ZMSquare *iValues, int iThreshold,
                         bool iLinkersAsObstacles) const;

    ZMGridManagerBase *m_Grids;
    ZMMessageManager *m_Messages;
    ZMAttributeManager *m_Attributes;
    std::vector<int> m_LayerTypes;
    std::vector<std::unique_ptr<GridEntry>> m_Entries;
    XHashTable<ZMGrid *, GridEntry *> m_GridTable{8};
    std::vector<GridLinker *> m_Linkers;
    std::vector<std::unique_ptr<GridSquareNode>> m_SquareNodes;
    int m_LargestSquareCount = 0;
    std::vector<int> m_LayerSlots;
    int m_SlotCount = 1;
    std::vector<std::unique_ptr<GridSearchContext>> m_Slots;
    GridOpenList<GridSquareNode> m_OpenList;
    bool m_GraphCleared = true;
    bool m_GraphReady = false;
    int m_ObstacleAttribute = -1;
    // Owner to slot; freed slots are taken again from the front.
    XHashTable<ZMObject *, int> m_Problems{16};
    std::deque<int> m_FreeSlots;
    int m_ActiveProblems = 0;
    XHashTable<int, GridPath *> m_KeptPaths{8};
    int m_NextPathId = 0;
    // Path id to follower index.
    XHashTable<int, int> m_FollowerTable{8};
    GridFollowers m_Followers;
    std::deque<int> m_FreeFollowers;
    int m_ActiveFollowers = 0;
};
