// Edge-collapse simplification for the progressive mesh.
#include "render/meshes/ZMProgressiveMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// ComputeNormal divides by the cross product's length only from this length up, which keeps
// degenerate triangles from dividing by almost zero.
constexpr float kNormalEpsilon = 1.1920929e-07f;
// Real edge costs are never negative, so this value brings vertices without neighbours to the top
// of the heap first.
constexpr float kLonelyCost = -0.01f;
constexpr float kUnreachedCost = 1000000.0f;
// Stands for a hole or a slot past the end of the heap. It is far above kUnreachedCost, so holes
// sink below ordinary vertices.
constexpr float kMissingHeapCost = 1e13f;
// A floor above zero lets edge length still rank the edges of a flat area, where every curvature
// would otherwise be equal.
constexpr float kFlatCurvature = 0.001f;
constexpr float kBorderCurvature = 1.0f;

template <class T> void EraseValue(std::vector<T *> &ioList, const T *iValue) {
    auto it = std::find(ioList.begin(), ioList.end(), iValue);
    if (it != ioList.end())
        ioList.erase(it);
}

} // namespace

BOOL ZMPMFace::Uses(const ZMPMVertex *iVertex) const {
    return Vertices[0] == iVertex || Vertices[1] == iVertex || Vertices[2] == iVertex;
}

void ZMPMFace::ComputeNormal() {
    const YxVector cross = CrossProduct(Vertices[1]->Position - Vertices[0]->Position,
                                        Vertices[2]->Position - Vertices[1]->Position);
    const float length = cross.Magnitude();
    if (length >= kNormalEpsilon)
        Normal = cross * (1.0f / length);
}

ZMPMBuilder::ZMPMBuilder(const YxVector *iPositions, int iVertexCount, const WORD *iIndices, int iFaceCount) {
    for (int i = 0; i < iVertexCount; ++i) {
        m_OwnedVertices.push_back(std::make_unique<ZMPMVertex>());
        ZMPMVertex *vertex = m_OwnedVertices.back().get();
        vertex->Position = iPositions[i];
        vertex->Index = vertex->ArrayPosition = i;
        m_Vertices.push_back(vertex);
    }
    for (int f = 0; f < iFaceCount; ++f) {
        const WORD *corners = iIndices + 3 * f;
        if (corners[0] >= iVertexCount || corners[1] >= iVertexCount || corners[2] >= iVertexCount ||
            corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
            continue;
        m_OwnedFaces.push_back(std::make_unique<ZMPMFace>());
        ZMPMFace *face = m_OwnedFaces.back().get();
        for (int c = 0; c < 3; ++c) {
            // m_Vertices is still in input order here, so a corner index selects its vertex
            // directly. RemoveVertex later reorders that list.
            face->Vertices[c] = m_Vertices[corners[c]];
            face->Vertices[c]->Faces.push_back(face);
        }
        for (int c = 0; c < 3; ++c)
            Link(face->Vertices[c], face->Vertices[(c + 1) % 3]);
        face->ComputeNormal();
        // The stored slot lets RemoveFace take the face out of m_Faces without a search.
        face->ArrayPosition = int(m_Faces.size());
        m_Faces.push_back(face);
    }
}

void ZMPMBuilder::Link(ZMPMVertex *iA, ZMPMVertex *iB) {
    if (iA == iB)
        return;
    if (std::find(iA->Neighbours.begin(), iA->Neighbours.end(), iB) == iA->Neighbours.end())
        iA->Neighbours.push_back(iB);
    if (std::find(iB->Neighbours.begin(), iB->Neighbours.end(), iA) == iB->Neighbours.end())
        iB->Neighbours.push_back(iA);
}

void ZMPMBuilder::Unlink(ZMPMVertex *iA, ZMPMVertex *iB) {
    EraseValue(iA->Neighbours, iB);
    EraseValue(iB->Neighbours, iA);
}

BOOL ZMPMBuilder::ShareFace(const ZMPMVertex *iA, const ZMPMVertex *iB) {
    for (const ZMPMFace *face : iA->Faces)
        if (face->Uses(iB))
            return TRUE;
    return FALSE;
}

// An edge used by exactly one face of iU is open, and one such edge puts the vertex on the border.
BOOL ZMPMBuilder::OnBorder(const ZMPMVertex *iU) {
    for (const ZMPMVertex *neighbour : iU->Neighbours) {
        int shared = 0;
        for (const ZMPMFace *face : iU->Faces)
            shared += face->Uses(neighbour) ? 1 : 0;
        if (shared == 1)
            return TRUE;
    }
    return FALSE;
}

// Indices are those of the input. They go through m_OwnedVertices, which is never reordered, and
// an index out of range costs 0.
float ZMPMBuilder::EdgeCost(int iFrom, int iTo) {
    if (iFrom < 0 || iTo < 0 || iFrom >= int(m_OwnedVertices.size()) || iTo >= int(m_OwnedVertices.size()))
        return 0.0f;
    return EdgeCost(m_OwnedVertices[iFrom].get(), m_OwnedVertices[iTo].get());
}

// Each face of iU is compared with the faces on the edge and keeps its smallest bend; the largest
// of these is the curvature. A coplanar face gives (1.002 - 1) * 0.5 = 0.001, a perpendicular one
// 0.501, so an edge of length 2 then costs 1.002. Only iU's faces count, so the cost of collapsing
// the other way can differ.
float ZMPMBuilder::EdgeCost(ZMPMVertex *iU, ZMPMVertex *iV) {
    const float length = (iV->Position - iU->Position).Magnitude();
    std::vector<const ZMPMFace *> sides;
    for (const ZMPMFace *face : iU->Faces)
        if (face->Uses(iV))
            sides.push_back(face);
    float curvature = kFlatCurvature;
    for (const ZMPMFace *face : iU->Faces) {
        float least = 1.0f;
        for (const ZMPMFace *side : sides)
            least = std::min(least, (1.002f - DotProduct(face->Normal, side->Normal)) * 0.5f);
        curvature = std::max(curvature, least);
    }
    // A border vertex costs the full edge length, which delays collapses that would eat into the
    // outline.
    if (OnBorder(iU))
        curvature = kBorderCurvature;
    return curvature * length;
}

void ZMPMBuilder::ComputeCost(ZMPMVertex *iU) {
    iU->Target = nullptr;
    if (iU->Neighbours.empty()) {
        iU->Cost = kLonelyCost;
        return;
    }
    iU->Cost = kUnreachedCost;
    for (ZMPMVertex *neighbour : iU->Neighbours) {
        const float cost = EdgeCost(iU, neighbour);
        // The first neighbour is taken whatever its cost, so a vertex with neighbours gets a
        // target even when the edge costs more than kUnreachedCost.
        if (!iU->Target || cost < iU->Cost) {
            iU->Target = neighbour;
            iU->Cost = cost;
        }
    }
}

// The heap.

float ZMPMBuilder::HeapCost(int i) const {
    return i < int(m_Heap.size()) && m_Heap[i] ? m_Heap[i]->Cost : kMissingHeapCost;
}

// HeapPosition must follow every move, because Collapse uses it to find the entries whose costs
// have changed.
void ZMPMBuilder::Swap(int i, int j) {
    std::swap(m_Heap[i], m_Heap[j]);
    if (m_Heap[i])
        m_Heap[i]->HeapPosition = i;
    if (m_Heap[j])
        m_Heap[j]->HeapPosition = j;
}

void ZMPMBuilder::SiftUp(int i) {
    while (i > 0 && HeapCost(i) < HeapCost((i - 1) / 2)) {
        Swap(i, (i - 1) / 2);
        i = (i - 1) / 2;
    }
}

void ZMPMBuilder::SiftDown(int i) {
    for (;;) {
        const int left = 2 * i + 1;
        const int right = left + 1;
        if (left >= int(m_Heap.size()))
            return;
        if (!(HeapCost(i) > HeapCost(left) || HeapCost(i) > HeapCost(right)))
            return;
        // A missing right child yields the left one, as does a tie.
        const int child = right < int(m_Heap.size()) && HeapCost(right) < HeapCost(left) ? right : left;
        Swap(i, child);
        i = child;
    }
}

ZMPMVertex *ZMPMBuilder::Pop() {
    ZMPMVertex *root = m_Heap.empty() ? nullptr : m_Heap[0];
    if (!root)
        return nullptr;
    root->HeapPosition = -1;
    // The heap never shrinks: the root becomes a hole that sinks to where nothing cheaper lies
    // below it. A hole at the root therefore means that no vertex is left.
    m_Heap[0] = nullptr;
    SiftDown(0);
    return root;
}

// Collapses.

void ZMPMBuilder::RemoveVertex(ZMPMVertex *iU) {
    ZMPMVertex *last = m_Vertices.back();
    m_Vertices[iU->ArrayPosition] = last;
    last->ArrayPosition = iU->ArrayPosition;
    m_Vertices.pop_back();
    while (!iU->Neighbours.empty())
        Unlink(iU, iU->Neighbours.back());
}

void ZMPMBuilder::RemoveFace(ZMPMFace *iFace) {
    ZMPMFace *last = m_Faces.back();
    m_Faces[iFace->ArrayPosition] = last;
    last->ArrayPosition = iFace->ArrayPosition;
    m_Faces.pop_back();
    // The corners must forget the face before ShareFace runs, or the removed face would still hold
    // its own edges together.
    for (ZMPMVertex *corner : iFace->Vertices)
        EraseValue(corner->Faces, iFace);
    for (int c = 0; c < 3; ++c) {
        ZMPMVertex *a = iFace->Vertices[c];
        ZMPMVertex *b = iFace->Vertices[(c + 1) % 3];
        if (!ShareFace(a, b))
            Unlink(a, b);
    }
}

void ZMPMBuilder::Collapse(ZMPMVertex *iU, ZMPMVertex *iV) {
    if (!iV) {
        RemoveVertex(iU);
        return;
    }
    // A copy is needed because the unlinking below empties the vertex's own list.
    const std::vector<ZMPMVertex *> remembered = iU->Neighbours;
    // Faces on the collapsing edge would become degenerate, so they go first. The loop runs
    // backwards because RemoveFace erases from this same list.
    for (int i = int(iU->Faces.size()) - 1; i >= 0; --i)
        if (i < int(iU->Faces.size()) && iU->Faces[i]->Uses(iV))
            RemoveFace(iU->Faces[i]);
    while (!iU->Faces.empty()) {
        ZMPMFace *face = iU->Faces.back();
        iU->Faces.pop_back();
        for (ZMPMVertex *&corner : face->Vertices)
            if (corner == iU)
                corner = iV;
        iV->Faces.push_back(face);
        for (ZMPMVertex *corner : face->Vertices)
            if (corner != iV) {
                // The face now names iV instead of iU, so the old link stays only while another
                // face of iU still uses this corner.
                if (!ShareFace(iU, corner))
                    Unlink(iU, corner);
                Link(iV, corner);
            }
        face->ComputeNormal();
    }
    RemoveVertex(iU);
    // A cost depends on a vertex's own faces and neighbours, and only iU's former neighbours had
    // theirs changed. Recomputing them also replaces any target that was iU. The new cost may be
    // higher or lower, hence both sifts; popped vertices have position -1 and are skipped.
    for (ZMPMVertex *neighbour : remembered) {
        if (neighbour->HeapPosition < 0)
            continue;
        ComputeCost(neighbour);
        SiftUp(neighbour->HeapPosition);
        SiftDown(neighbour->HeapPosition);
    }
}

void ZMPMBuilder::Simplify(XArray<int> &oNewIndex, XArray<int> &oCollapseMap) {
    const int n = int(m_OwnedVertices.size());
    oNewIndex.Resize(n);
    oCollapseMap.Resize(n);
    for (ZMPMVertex *vertex : m_Vertices)
        ComputeCost(vertex);
    m_Heap.clear();
    for (ZMPMVertex *vertex : m_Vertices) {
        vertex->HeapPosition = int(m_Heap.size());
        m_Heap.push_back(vertex);
        SiftUp(vertex->HeapPosition);
    }
    while (!m_Vertices.empty()) {
        ZMPMVertex *u = Pop();
        if (!u)
            break;
        // Taken before Collapse shrinks the list: with 5 vertices the first popped gets 4 and the
        // last gets 0.
        const int index = int(m_Vertices.size()) - 1;
        oNewIndex[u->Index] = index;
        // The target has no new index yet, so its old one is stored and translated after the loop.
        // If old vertex 1 of 3 collapses first onto old 2, entry 2 holds 2; once old 2 is popped
        // next and gets index 1, the entry becomes 1.
        oCollapseMap[index] = u->Target ? u->Target->Index : -1;
        Collapse(u, u->Target);
    }
    for (int k = 0; k < n; ++k)
        oCollapseMap[k] = oCollapseMap[k] >= 0 ? oNewIndex[oCollapseMap[k]] : 0;
    if (n > 0)
        oCollapseMap[0] = 0;
}
