#pragma once
// The least patch mesh for the tests of the debug drawing: a mesh of class
// ZMCID_PATCHMESH with control vertices and edges between them. While one
// ZMTestPatchEdges lives, the debug drawing reads the edges of these meshes
// (and of no other patch mesh); the reader it replaces comes back after.

#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderDebug.h"
#include "render/meshes/ZMMesh.h"

#include <utility>
#include <vector>

class ZMTestPatchMesh : public ZMMesh {
public:
    using ZMMesh::ZMMesh;
    ZM_CLASSID GetClassID() const override { return ZMCID_PATCHMESH; }

    std::vector<YxVector> m_ControlVertices;
    // Pairs of control-vertex indices.
    std::vector<std::pair<int, int>> m_Edges;
};

class ZMTestPatchEdges {
public:
    ZMTestPatchEdges();
    ~ZMTestPatchEdges();
    ZMTestPatchEdges(const ZMTestPatchEdges &) = delete;
    ZMTestPatchEdges &operator=(const ZMTestPatchEdges &) = delete;

private:
    ZMPatchEdgeReader m_Previous;
};
