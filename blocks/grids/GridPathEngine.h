#pragma once
// The path-finding service of the grid manager: the graph of the scene's
// grid squares and linkers, built once from the grids and layers that exist
// then, and one search context per problem slot.

#include "blocks/grids/GridPathGraph.h"
#include "foundation/containers/XHashTable.h"
#include "render/entities/ZMLayer.h"

#include <memory>
#include <vector>

class GridPath;
class GridPathSegment;
class GridSearchContext;
class ZMAttributeManager;
class ZMGridManagerBase;
class ZMMessageManager;

class GridPathEngine {
public:
    GridPathEngine(ZMGridManagerBase *iGrids, ZMMessageManager *iMessages, ZMAttributeManager *iAttributes);
    ~GridPathEngine();
    GridPathEngine(const GridPathEngine &) = delete;
    GridPathEngine &operator=(const GridPathEngine &) = delete;

    // The graph of the current scene's grids that carry a layer of one of
    // the path-finding layer types; 0 when the scene has no grid.
    int Build(const std::vector<int> &iLayerTypes);
    // Discards the graph.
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
};
