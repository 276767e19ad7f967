#pragma once
// The graph the grid path searches run on. Its lower level is the squares of
// the scene's grids, one shared node per square index up to the largest
// grid; its upper level is the linkers, squares of "Linker" layers that lead
// to other linkers, across grids or through doors, and that keep the length
// of the square paths joining them on their own grid.

#include "foundation/math/YxVector.h"

#include <algorithm>
#include <vector>

class ZMGrid;
class GridLinker;

// What one search of one problem slot knows of a node.
struct GridSearchRecord {
    float g = 0.0f;
    float slowness = 0.0f;
    float f = 0.0f;
    bool closed = false;
    bool open = false;
    class GridSearchNode *parent = nullptr;
};

// A node of either level: one search record per problem slot.
class GridSearchNode {
public:
    GridSearchRecord &Record(int iSlot) { return m_Records[iSlot]; }
    const GridSearchRecord &Record(int iSlot) const { return m_Records[iSlot]; }
    int GetSlotCount() const { return static_cast<int>(m_Records.size()); }
    // Room for that many slots; the new records are zeroed.
    void ResizeSlots(int iCount) { m_Records.resize(iCount); }
    void ClearRecord(int iSlot) { m_Records[iSlot] = GridSearchRecord(); }

private:
    std::vector<GridSearchRecord> m_Records;
};

// The square paths precomputed from a linker for one path-finding layer
// type: parallel lists of the linker reached, the path's length and the
// largest layer value met on it.
struct GridLinkerPaths {
    int layerType = 0;
    std::vector<GridLinker *> targets;
    std::vector<float> lengths;
    std::vector<int> largestValues;

    void Add(GridLinker *iTarget, float iLength, int iLargest) {
        targets.push_back(iTarget);
        lengths.push_back(iLength);
        largestValues.push_back(iLargest);
    }
};

enum GridLinkerKind {
    GRIDLINKER_START = 1,
    GRIDLINKER_END = 2,
    GRIDLINKER_STARTEND = 3,
    GRIDLINKER_DOOR = 4,
};

// The layer index of a problem slot's own start and goal nodes.
constexpr int GRIDLINKER_STARTNODE = -1;
constexpr int GRIDLINKER_GOALNODE = -2;

// A problem's edge from its start or goal node to a linker.
struct GridExtraEdge {
    GridLinker *target = nullptr;
    float cost = 0.0f;
};

class GridLinker : public GridSearchNode {
public:
    GridLinker(ZMGrid *iGrid, int iX, int iY, int iLayerIndex, int iKind)
        : grid(iGrid), x(iX), y(iY), layerIndex(iLayerIndex), kind(iKind) {}

    bool IsDoor() const { return kind == GRIDLINKER_DOOR; }
    // Start and Start/End linkers lead to End and Start/End ones.
    bool LeadsOut() const { return kind == GRIDLINKER_START || kind == GRIDLINKER_STARTEND; }
    bool IsReachable() const { return kind == GRIDLINKER_END || kind == GRIDLINKER_STARTEND; }
    // Room for that many problem slots, new slots with no extra edge.
    void ResizeSlots(int iCount) {
        GridSearchNode::ResizeSlots(iCount);
        extraEdges.resize(iCount);
    }

    ZMGrid *grid;
    int x;
    int y;
    int layerIndex;
    int kind;
    // Doors only: the centre of the square in the world.
    YxVector position;
    std::vector<GridLinker *> connections;
    std::vector<GridLinkerPaths> layerPaths;
    std::vector<GridExtraEdge> extraEdges;
    int attribute = -1;
    bool occupied = false;
};

// One grid taken into the graph and its linkers in creation order.
struct GridEntry {
    ZMGrid *grid = nullptr;
    std::vector<GridLinker *> linkers;
    int id = 0;
};

// Square index i of whichever grid a search runs on.
class GridSquareNode : public GridSearchNode {
public:
    GridSquareNode(int iIndex, int iSlots, int iGridCount) : index(iIndex), linkers(iGridCount, nullptr) {
        ResizeSlots(iSlots);
    }

    int index;
    // The layer value met when the precomputation reached the square.
    int valueScratch = 0;
    // Per grid entry id, the linker at this square of that grid.
    std::vector<GridLinker *> linkers;
};

// Open nodes of one slot, sorted by decreasing f: the smallest f is taken
// from the end, and of equal f the oldest goes first.
template <class Node> class GridOpenList {
public:
    void Reserve(int iCount) { m_Nodes.reserve(iCount > 0 ? iCount : 0); }
    void Clear() { m_Nodes.clear(); }
    bool IsEmpty() const { return m_Nodes.empty(); }
    int Size() const { return static_cast<int>(m_Nodes.size()); }
    Node *At(int iIndex) const { return m_Nodes[iIndex]; }

    // Before the first element whose f is not larger, so that it leaves
    // after the equal ones already in.
    void Insert(Node *iNode, int iSlot) {
        iNode->Record(iSlot).open = true;
        const float f = iNode->Record(iSlot).f;
        if (m_Nodes.empty() || m_Nodes.back()->Record(iSlot).f > f) {
            m_Nodes.push_back(iNode);
            return;
        }
        auto place = std::partition_point(m_Nodes.begin(), m_Nodes.end(),
                                          [&](Node *iOther) { return iOther->Record(iSlot).f > f; });
        m_Nodes.insert(place, iNode);
    }
    // Moves a node whose f was lowered from iOldF towards the end, past
    // every node of larger f, as swapping it with its successor would.
    void Resort(Node *iNode, int iSlot, float iOldF) {
        auto larger = [&](float iF) {
            return [&, iF](Node *iOther) { return iOther->Record(iSlot).f > iF; };
        };
        auto at = std::find(std::partition_point(m_Nodes.begin(), m_Nodes.end(), larger(iOldF)),
                            m_Nodes.end(), iNode);
        if (at == m_Nodes.end())
            return;
        std::rotate(at, at + 1, std::partition_point(at + 1, m_Nodes.end(), larger(iNode->Record(iSlot).f)));
    }
    Node *PopSmallest(int iSlot) {
        Node *node = m_Nodes.back();
        m_Nodes.pop_back();
        node->Record(iSlot).open = false;
        return node;
    }

private:
    std::vector<Node *> m_Nodes;
};
