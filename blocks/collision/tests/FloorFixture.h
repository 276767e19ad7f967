#pragma once
// A headless context with the Collision module's floor manager, and floors
// built from vertex and face lists: squares, cells of a lattice, meshes of
// loose triangles, each placed by a world matrix.

#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorManagerImpl.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

struct FloorFace {
    int a;
    int b;
    int c;
};

class FloorFixture : public ::testing::Test {
protected:
    FloorFixture() {
        Collision::InitFloorManager(&Context());
        m_Floors = static_cast<FloorManagerImpl *>(Context().GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    }
    ~FloorFixture() override { Collision::ExitFloorManager(&Context()); }

    ZMTestContext &Context() { return m_Engine.Context(); }

    ZMMesh *MakeMesh(const std::vector<YxVector> &iVertices, const std::vector<FloorFace> &iFaces) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Floor Mesh"));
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
    ZMMesh *MakeCells(const std::vector<std::pair<int, int>> &iCells, float iSize = 5) {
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
        return MakeMesh(vertices, faces);
    }

    // A floor of the mesh at the position, declared with the values given.
    ZM3dEntity *MakeFloor(ZMMesh *iMesh, const YxVector &iPosition = YxVector(0, 0, 0), int iGeometry = 0,
                          BOOL iFirst = FALSE, const char *iName = "Floor") {
        ZM3dEntity *floor = ZMCreateTestEntity(&Context(), iName, iMesh, iPosition);
        m_Floors->AddFloorObject(floor, iGeometry, TRUE, 0, FALSE, iFirst);
        return floor;
    }
    // A square of side iSide from (iX, iZ) at height iY.
    ZM3dEntity *MakeSquare(float iX, float iZ, float iSide, float iY = 0) {
        return MakeFloor(MakeCells({{0, 0}}, iSide), YxVector(iX, iY, iZ));
    }

    ZMTestRenderEngine m_Engine;
    FloorManagerImpl *m_Floors = nullptr;
};
