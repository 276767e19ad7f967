#pragma once
// The simplification behind ZMMesh::CreatePM: vertices collapse one by one
// onto the neighbour whose edge costs least (length times the curvature
// around the vertex), cheapest first from a binary heap.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"

#include <memory>
#include <vector>

struct ZMPMFace;

struct ZMPMVertex {
    YxVector Position;
    int Index = 0;
    std::vector<ZMPMVertex *> Neighbours;
    std::vector<ZMPMFace *> Faces;
    float Cost = 0.0f;
    ZMPMVertex *Target = nullptr;
    int HeapPosition = -1;
    int ArrayPosition = 0;
};

struct ZMPMFace {
    ZMPMVertex *Vertices[3] = {nullptr, nullptr, nullptr};
    YxVector Normal;
    int ArrayPosition = 0;

    BOOL Uses(const ZMPMVertex *iVertex) const;
    // Kept when the cross product is too short to give a direction.
    void ComputeNormal();
};

class ZMPMBuilder {
public:
    // Faces are vertex index triples; a face naming a vertex outside the
    // positions or the same vertex twice is left out.
    ZMPMBuilder(const YxVector *iPositions, int iVertexCount, const WORD *iIndices, int iFaceCount);

    float EdgeCost(int iFrom, int iTo);
    // Collapses everything: oNewIndex[old] is each vertex's new index (the
    // vertex removed first gets the highest), oCollapseMap[k] the new index
    // of the vertex k collapses into, below k (0 for vertex 0 and for
    // vertices without neighbour).
    void Simplify(XArray<int> &oNewIndex, XArray<int> &oCollapseMap);

private:
    float EdgeCost(ZMPMVertex *iU, ZMPMVertex *iV);
    void ComputeCost(ZMPMVertex *iU);
    float HeapCost(int i) const;
    void Swap(int i, int j);
    void SiftUp(int i);
    void SiftDown(int i);
    ZMPMVertex *Pop();
    void Collapse(ZMPMVertex *iU, ZMPMVertex *iV);
    void RemoveVertex(ZMPMVertex *iU);
    void RemoveFace(ZMPMFace *iFace);
    static BOOL ShareFace(const ZMPMVertex *iA, const ZMPMVertex *iB);
    static BOOL OnBorder(const ZMPMVertex *iU);
    static void Link(ZMPMVertex *iA, ZMPMVertex *iB);
    static void Unlink(ZMPMVertex *iA, ZMPMVertex *iB);

    std::vector<std::unique_ptr<ZMPMVertex>> m_OwnedVertices;
    std::vector<std::unique_ptr<ZMPMFace>> m_OwnedFaces;
    std::vector<ZMPMVertex *> m_Vertices;
    std::vector<ZMPMVertex *> m_Heap;
    std::vector<ZMPMFace *> m_Faces;
};
