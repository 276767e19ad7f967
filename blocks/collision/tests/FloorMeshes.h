#pragma once
// Floor meshes built from vertex and face lists: cells of a lattice, meshes
// of loose triangles.

#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <utility>
#include <vector>

struct FloorFace {
    int a;
    int b;
    int c;
};

inline ZMMesh *MakeFloorMesh(ZMContext *iContext, const std::vector<YxVector> &iVertices,
                             const std::vector<FloorFace> &iFaces) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Floor Mesh"));
    mesh->SetVertexCount(int(iVertices.size()));
    for (int i = 0; i < int(iVertices.size()); ++i)
        mesh->SetVertexPosition(i, &iVertices[i]);
    mesh->SetFaceCount(int(iFaces.size()));
    for (int f = 0; f < int(iFaces.size()); ++f)
        mesh->SetFaceVertexIndex(f, iFaces[f].a, iFaces[f].b, iFaces[f].c);
    return mesh;
}

// The cells (column, row) of a lattice of iSize-wide squares from the
// origin at height 0, facing up, sharing the lattice's vertices.
inline ZMMesh *MakeFloorCells(ZMContext *iContext, const std::vector<std::pair<int, int>> &iCells,
                              float iSize = 5) {
    int columns = 0, rows = 0;
    for (auto [c, r] : iCells) {
        columns = std::max(columns, c + 1);
        rows = std::max(rows, r + 1);
    }
    std::vector<YxVector> vertices;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            vertices.push_back(YxVector(c * iSize, 0, r * iSize));
    auto at = [&](int c, int r) { return r * (columns + 1) + c; };
    std::vector<FloorFace> faces;
    for (auto [c, r] : iCells) {
        faces.push_back({at(c, r), at(c, r + 1), at(c + 1, r + 1)});
        faces.push_back({at(c, r), at(c + 1, r + 1), at(c + 1, r)});
    }
    return MakeFloorMesh(iContext, vertices, faces);
}
