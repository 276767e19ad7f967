#pragma once
// The search of one path-finding problem slot: its settings, its open lists
// and the square search on one grid, run a time slice at a time so that a
// frame's work stays within the slot's budget.

#include "blocks/grids/GridPath.h"
#include "blocks/grids/GridPathGraph.h"
#include "foundation/system/YxProfiler.h"
#include "render/entities/ZMLayer.h"

#include <limits>
#include <memory>
#include <vector>

class GridPathEngine;
class GridSearchContext;
class ZM3dEntity;

// A step of a problem's search, called with its context and slot index.
typedef void (*GridSearchStep)(GridSearchContext &ioContext, int iSlot);
// The step that does nothing.
void GridSearchIdle(GridSearchContext &ioContext, int iSlot);

enum GridSearchState {
    GRIDSEARCH_SEARCHING = 1,
    GRIDSEARCH_FOUND = 2,
    GRIDSEARCH_NOPATH = 3,
};

enum GridSquareSearchResult {
    GRIDSQUARE_NOPATH = 0,
    GRIDSQUARE_TIMESPENT = 1,
    GRIDSQUARE_FOUND = 2,
};

// A square next to the one expanded, with the cost of the step into it and
// its obstacle value.
struct GridNeighbour {
    int index;
    float cost;
    int value;
};

class GridSearchContext {
public:
    GridSearchContext(GridPathEngine *iEngine, int iSlots, int iLayerCount);
    GridSearchContext(const GridSearchContext &) = delete;
    GridSearchContext &operator=(const GridSearchContext &) = delete;

    // Positions go to the world: the start through the owner, the goal
    // through its reference when given. The threshold is brought into
    // 0 ... 255, factors made non-negative.
    void Setup(ZM3dEntity *iOwner, const YxVector &iStartInOwner, ZM3dEntity *iGoalReference,
               const YxVector &iGoal, int iObstacleLayer, int iThreshold, float iSlowingFactor,
               bool iUseLinkers, bool iLinkersAsObstacles, float iHeuristicFactor, float iMsPerFrame,
               int iHeuristicMethod, bool iDiagonal, bool iOptimizePath, GridSearchStep iFirstStep);
    // Back to searching with nothing searched, found or kept.
    void Reset();
    // Start and goal nodes without connections, layer paths or extra edges.
    void EmptyEndNodes();
    // Start and goal nodes room for that many slots and layers.
    void ResizeNodes(int iSlots, int iLayerCount);

    // A square search on the entry's grid from one square to another; the
    // two linkers are those of the segment it will fill.
    void StartSquareSearch(int iSlot, GridEntry *iEntry, int iStartX, int iStartY, int iTargetX, int iTargetY,
                           GridLinker *iLinker = nullptr, GridLinker *iSecondLinker = nullptr);
    // Expands squares until the slot's budget is spent, at least one.
    int SquareSearchStep(int iSlot);
    // The squares inside the search grid next to square iIndex that the
    // search may enter, in the order of the offset table.
    void PassableNeighbours(int iIndex, std::vector<GridNeighbour> &oNeighbours) const;
    // The segment of the finished square search, squares added at the back
    // (from the found square to the start) or at the front.
    GridPathSegment *FillSegment(int iSlot, bool iAtBack) const;
    // Whether the owner carries the linker's attribute, which lets it pass.
    bool OwnerCarries(const GridLinker *iLinker) const;

    GridPathEngine *GetEngine() const { return m_Engine; }
    int state = GRIDSEARCH_SEARCHING;
    GridSearchStep step = GridSearchIdle;
    YxTimeProfiler stopwatch;
    ZM3dEntity *owner = nullptr;
    YxVector start;
    YxVector goal;
    int obstacleLayer = 0;
    int threshold = 0;
    float slowingFactor = 0.0f;
    bool useLinkers = false;
    bool linkersAsObstacles = false;
    bool diagonal = true;
    bool optimizePath = false;
    float heuristicFactor = 0.0f;
    float msPerFrame = 0.0f;
    int heuristicMethod = 1;
    float slownessRatio = 0.0f;
    GridOpenList<GridLinker> linkerOpenList;
    GridOpenList<GridSquareNode> squareOpenList;
    ZMGrid *startGrid = nullptr;
    ZMGrid *goalGrid = nullptr;
    ZMGrid *searchGrid = nullptr;
    int searchGridId = 0;
    int searchWidth = 0;
    int searchLength = 0;
    const ZMSquare *searchValues = nullptr;
    int searchStartX = 0;
    int searchStartY = 0;
    int targetX = 0;
    int targetY = 0;
    int targetIndex = 0;
    GridLinker startNode;
    GridLinker goalNode;
    GridSquareNode *found = nullptr;
    int phase = 0;
    GridLinker *currentLinker = nullptr;
    // Position in the linker list of the grid being connected.
    int linkerIterator = 0;
    GridLinker *segmentLinker = nullptr;
    GridLinker *segmentSecondLinker = nullptr;
    std::vector<std::unique_ptr<GridPathSegment>> startSideSegments;
    std::vector<std::unique_ptr<GridPathSegment>> goalSideSegments;
    std::unique_ptr<GridPathSegment> chosenStartSideSegment;
    std::unique_ptr<GridPathSegment> chosenGoalSideSegment;
    std::unique_ptr<GridPathSegment> pendingDirectSegment;
    float bestDirectCost = std::numeric_limits<float>::max();
    GridPath path;
    // The id under which the path is kept, -1 until the engine gives one.
    int pathId = -1;

private:
    void Expand(GridSquareNode *iNode, int iSlot);
    float Heuristic(int iIndex) const;
    bool IsDroppedLinker(int iIndex) const;

    GridPathEngine *m_Engine;
    int m_Offsets[12] = {};
    mutable std::vector<GridNeighbour> m_Neighbours;
};
