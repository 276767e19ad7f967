#pragma once
// Finds, for every triangle of an indexed triangle list, the triangle across
// each of its three edges, and can keep the list of unique edges.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"

// A link's triangle index; the top two bits carry the neighbour's own edge number.
constexpr DWORD ZM_ADJ_TRIANGLEMASK = 0x3FFFFFFF;
constexpr DWORD ZM_ADJ_NONE = 0xFFFFFFFF;

// Edge 0 joins v0 and v1, edge 1 v0 and v2, edge 2 v1 and v2.
struct ZMAdjTriangle {
    DWORD VRef[3];
    DWORD ATri[3];

    // The number of the edge joining p and q, or -1.
    int FindEdge(DWORD p, DWORD q) const;
};

struct ZMAdjEdge {
    DWORD Ref0;      // the smaller vertex index
    DWORD Ref1;      // the larger vertex index
    DWORD FaceNb;    // the triangle, ZM_ADJ_NONE once the record is dropped
    DWORD OtherFace; // the triangle on the other side, ZM_ADJ_NONE at a border
};

class ZMTriangleAdjacency {
public:
    void Init(const WORD *indices, int triangleCount);
    void Init(const DWORD *indices, int triangleCount);
    void AddTriangle(DWORD t, DWORD v0, DWORD v1, DWORD v2);
    // FALSE when an edge is shared by three or more triangles; the links made
    // up to then stay and the edges are left as they were.
    BOOL Build(BOOL keepEdges, BOOL unused = TRUE);
    BOOL LinkTriangles(DWORD a, DWORD b, DWORD p, DWORD q);

    int GetTriangleCount() const { return m_Triangles.Size(); }
    const ZMAdjTriangle &GetTriangle(int i) const { return m_Triangles[i]; }
    int GetEdgeCount() const { return m_Edges.Size(); }
    const ZMAdjEdge &GetEdge(int i) const { return m_Edges[i]; }

private:
    template <class Index> void InitFrom(const Index *indices, int triangleCount);
    void CompactEdges();

    XArray<ZMAdjEdge> m_Edges;
    XArray<ZMAdjTriangle> m_Triangles;
};
