#pragma once
// A nodal path: way points (3D entities) joined by directed links that may
// be switched on and off, with the node occupation that keeps characters
// apart. It answers shortest-path queries by an A* search over the
// straight-line distances of the last refresh, saves itself into a state
// chunk, and draws itself over a rendered view for debugging.
//
// A group that is a nodal path holds the graph's 4-byte address in its
// "Nodal Path" attribute. Such a value may come from a file, so it is never
// dereferenced: FromAddress only hands out graphs that are alive in the
// context.

#include "engine/persistence/ZMIdentifiers.h"
#include "foundation/YxTypes.h"
#include "foundation/math/YxVector.h"

#include <vector>

class ZMBeObject;
class ZMContext;
class ZMGroup;
class ZMRenderContext;
class ZMRenderObject;
class ZMStateChunk;

struct NodalPathLink {
    int target = 0;
    // Bit 0: stored activity; bit 1: current activity.
    int flags = 0;
    float length = 0;
    float costFactor = 1;
};

struct NodalPathNode {
    std::vector<NodalPathLink> links;
    ZM_ID object = 0;
    ZM_ID occupant = 0;
    float g = 0;
    float h = 0;
    float f = 0;
    NodalPathNode *parent = nullptr;
    // Bit 0: open; bit 1: closed; 0 outside a search.
    int searchFlags = 0;
    YxVector position = YxVector(0, 0, 0);
    // The next entry of the open list during a search.
    NodalPathNode *nextOpen = nullptr;
};

class NodalPathGraph {
public:
    static constexpr int kStoredActive = 1;
    static constexpr int kCurrentActive = 2;
    static constexpr int kOpen = 1;
    static constexpr int kClosed = 2;
    static constexpr ZMDWORD kChunkIdentifier = 2000666;

    explicit NodalPathGraph(ZMContext *iContext);
    ~NodalPathGraph();
    NodalPathGraph(const NodalPathGraph &) = delete;
    NodalPathGraph &operator=(const NodalPathGraph &) = delete;

    // The graph alive in the context whose address is the 4-byte value;
    // null for any other value.
    static NodalPathGraph *FromAddress(ZMContext *iContext, ZMDWORD iAddress);
    ZMDWORD GetAddress() const;

    void Clear();
    int GetNodeCount() const { return int(m_Nodes.size()); }
    int GetLinkCount() const { return m_LinkCount; }
    int GetCapacity() const { return m_Capacity; }
    NodalPathNode *GetNode(int iIndex);
    int GetNodeIndex(ZM_ID iObject) const;
    // Null, with the node removed, when the object is gone.
    ZMBeObject *GetNodeObject(NodalPathNode *iNode);

    // What a load builds the graph with: a node appended (its index), a
    // link appended to a node's list; null for an index out of range.
    int AddNode(ZM_ID iObject, ZM_ID iOccupant = 0);
    NodalPathLink *AddLink(int iFrom, int iTarget, int iFlags, float iCostFactor);

    void RemoveNode(ZM_ID iObject);
    void RemoveSelfLinks();
    void RefreshDistances();

    NodalPathLink *FindLink(ZMBeObject *iFrom, ZMBeObject *iTo);
    NodalPathLink *SetLinkActivity(ZMBeObject *iFrom, ZMBeObject *iTo, int iActive, int iCurrentOnly);
    int IsLinkActive(ZMBeObject *iFrom, ZMBeObject *iTo);
    void ActivateNode(ZMBeObject *iNode, int iActive);
    int SetOccupant(ZMBeObject *iNode, ZMBeObject *iCharacter);
    ZMBeObject *GetOccupant(ZMBeObject *iNode);
    void ResetActivity();

    ZMBeObject *FindPath(ZMBeObject *iStart, ZMBeObject *iGoal, ZMGroup *iPathGroup, int iUseStoredActivity,
                         int iAvoidOccupied);

    void Save(ZMStateChunk *iChunk);
    void Load(ZMStateChunk *iChunk);

    // How often the last search lowered the cost of a node already open,
    // which then kept its place in the open list.
    int GetLoweredOpenCount() const { return m_LoweredOpen; }

    // Post-render callback; the argument is the graph.
    static void DebugDraw(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iGraph);

private:
    void ClearSearch();
    void InsertOpen(NodalPathNode *&ioOpen, NodalPathNode *iNode);
    void RemoveNodeAt(int iIndex);
    ZMBeObject *BuildPath(NodalPathNode *iStart, NodalPathNode *iGoal, ZMGroup *iPathGroup);
    void Draw(ZMRenderContext *iContext);

    std::vector<NodalPathNode> m_Nodes;
    int m_LinkCount = 0;
    int m_Capacity = 10;
    int m_LoweredOpen = 0;
    ZMContext *m_Context;
};
