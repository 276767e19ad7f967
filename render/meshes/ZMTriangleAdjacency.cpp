/*
 * Finds which triangles share an edge by sorting instead of searching. Init records three edges
 * per triangle with their ends in ascending order; Build sorts the records so that equal edges
 * become adjacent, links the triangles of each pair and folds the two records into one. Init must
 * come before Build, which uses up the raw edge list.
 */
#include "render/meshes/ZMTriangleAdjacency.h"

#include "render/meshes/ZMRadixSort.h"

#include <algorithm>

int ZMAdjTriangle::FindEdge(DWORD p, DWORD q) const {
    static const int ends[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int e = 0; e < 3; ++e) {
        DWORD a = VRef[ends[e][0]], b = VRef[ends[e][1]];
        if ((a == p && b == q) || (a == q && b == p))
            return e;
    }
    return -1;
}

template <class Index> void ZMTriangleAdjacency::InitFrom(const Index *indices, int triangleCount) {
    // Bad input is treated as an empty mesh, which also clears what an earlier Init left.
    if (!indices || triangleCount < 0)
        triangleCount = 0;
    m_Triangles.Resize(triangleCount);
    m_Edges.Resize(3 * triangleCount);
    for (int t = 0; t < triangleCount; ++t)
        AddTriangle(t, indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]);
}

void ZMTriangleAdjacency::Init(const WORD *indices, int triangleCount) {
    InitFrom(indices, triangleCount);
}

void ZMTriangleAdjacency::Init(const DWORD *indices, int triangleCount) {
    InitFrom(indices, triangleCount);
}

void ZMTriangleAdjacency::AddTriangle(DWORD t, DWORD v0, DWORD v1, DWORD v2) {
    if (t >= static_cast<DWORD>(m_Triangles.Size()))
        return;
    m_Triangles[t] = {{v0, v1, v2}, {ZM_ADJ_NONE, ZM_ADJ_NONE, ZM_ADJ_NONE}};
    const DWORD ends[3][2] = {{v0, v1}, {v0, v2}, {v1, v2}};
    // Putting the smaller end first gives an edge the same key whichever way its triangle runs
    // along it.
    for (int e = 0; e < 3; ++e)
        m_Edges[3 * t + e] = {std::min(ends[e][0], ends[e][1]), std::max(ends[e][0], ends[e][1]), t,
                              ZM_ADJ_NONE};
}

BOOL ZMTriangleAdjacency::LinkTriangles(DWORD a, DWORD b, DWORD p, DWORD q) {
    DWORD count = m_Triangles.Size();
    if (a >= count || b >= count)
        return FALSE;
    // Both edges are looked up before anything is written, so a failure leaves no one-sided link.
    int ea = m_Triangles[a].FindEdge(p, q);
    int eb = m_Triangles[b].FindEdge(p, q);
    if (ea < 0 || eb < 0)
        return FALSE;
    // The neighbour's number takes the low 30 bits and its edge number the top two: triangle 5
    // across its edge 2 is stored as 0x80000005.
    m_Triangles[a].ATri[ea] = b | static_cast<DWORD>(eb) << 30;
    m_Triangles[b].ATri[eb] = a | static_cast<DWORD>(ea) << 30;
    return TRUE;
}

BOOL ZMTriangleAdjacency::Build(BOOL keepEdges, BOOL) {
    int n = m_Edges.Size();
    XArray<DWORD> faces(n), smaller(n), larger(n);
    faces.Resize(n);
    smaller.Resize(n);
    larger.Resize(n);
    for (int i = 0; i < n; ++i) {
        faces[i] = m_Edges[i].FaceNb;
        smaller[i] = m_Edges[i].Ref0;
        larger[i] = m_Edges[i].Ref1;
    }
    ZMRadixSort sorter;
    // The least important key is sorted first, which relies on each pass keeping the order of
    // equal keys. The result is ordered by larger end, then smaller end, then face.
    const DWORD *order =
        sorter.Sort(faces.Begin(), n).Sort(smaller.Begin(), n).Sort(larger.Begin(), n).Ranks();

    // Walk the edges grouped by their (smaller, larger) pair.
    for (int start = 0; start < n;) {
        const ZMAdjEdge &first = m_Edges[order[start]];
        int end = start + 1;
        while (end < n && m_Edges[order[end]].Ref0 == first.Ref0 && m_Edges[order[end]].Ref1 == first.Ref1)
            ++end;
        // Leaves at once, with the links made so far in place and the edge records not compacted.
        if (end - start > 2)
            return FALSE;
        if (end - start == 2) {
            ZMAdjEdge &a = m_Edges[order[start]];
            ZMAdjEdge &b = m_Edges[order[start + 1]];
            if (!LinkTriangles(a.FaceNb, b.FaceNb, a.Ref0, a.Ref1))
                return FALSE;
            a.OtherFace = b.FaceNb;
            // The first record now speaks for both faces, and this marks the second for removal.
            // An unpaired record keeps OtherFace at ZM_ADJ_NONE, which makes it a border.
            b.FaceNb = ZM_ADJ_NONE;
        }
        start = end;
    }
    if (keepEdges)
        CompactEdges();
    else
        m_Edges.Clear();
    return TRUE;
}

// Dropped records are filled with valid ones taken from the end.
void ZMTriangleAdjacency::CompactEdges() {
    int count = m_Edges.Size();
    for (int i = 0; i < count;) {
        if (m_Edges[i].FaceNb != ZM_ADJ_NONE) {
            ++i;
            continue;
        }
        // i stays put, because the record moved in from the end may itself be a dropped one. The
        // sequence of edges is not kept.
        m_Edges[i] = m_Edges[--count];
    }
    m_Edges.Resize(count);
}
