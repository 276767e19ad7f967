#pragma once
// A headless context with the Collision module's floor manager, and floors
// of the meshes FloorMeshes.h builds, each placed by a world matrix.

#include "FloorMeshes.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorManagerImpl.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class FloorFixture : public ::testing::Test {
protected:
    FloorFixture() {
        Collision::InitFloorManager(&Context());
        m_Floors = static_cast<FloorManagerImpl *>(Context().GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    }
    ~FloorFixture() override { Collision::ExitFloorManager(&Context()); }

    ZMTestContext &Context() { return m_Engine.Context(); }

    ZMMesh *MakeMesh(const std::vector<YxVector> &iVertices, const std::vector<FloorFace> &iFaces) {
        return MakeFloorMesh(&Context(), iVertices, iFaces);
    }
    ZMMesh *MakeCells(const std::vector<std::pair<int, int>> &iCells, float iSize = 5) {
        return MakeFloorCells(&Context(), iCells, iSize);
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
