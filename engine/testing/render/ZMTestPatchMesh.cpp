/*
 * Swaps the global patch edge reader for one that reads test meshes, for the life of a guard
 * object.
 */
#include "engine/testing/render/ZMTestPatchMesh.h"

namespace {

int EdgeCount(ZMMesh *iMesh) {
    return int(static_cast<ZMTestPatchMesh *>(iMesh)->m_Edges.size());
}

// The cast is unchecked, and so are the edge number and both vertex indices.
void Edge(ZMMesh *iMesh, int iEdge, YxVector &oStart, YxVector &oEnd) {
    const auto *mesh = static_cast<ZMTestPatchMesh *>(iMesh);
    oStart = mesh->m_ControlVertices[mesh->m_Edges[iEdge].first];
    oEnd = mesh->m_ControlVertices[mesh->m_Edges[iEdge].second];
}

} // namespace

// The old reader is saved before the new one is set, so nested guards must end in reverse order.
ZMTestPatchEdges::ZMTestPatchEdges() : m_Previous(ZMGetPatchEdgeReader()) {
    ZMPatchEdgeReader reader;
    reader.GetEdgeCount = EdgeCount;
    reader.GetEdge = Edge;
    ZMSetPatchEdgeReader(reader);
}

ZMTestPatchEdges::~ZMTestPatchEdges() {
    ZMSetPatchEdgeReader(m_Previous);
}
