#pragma once
// A headless context with the Collision module's collision manager, and
// box-shaped entities placed by a world matrix: a shared unit box mesh
// scaled to the box's size, so that the world box is the box asked for.

#include "FloorMeshes.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <gtest/gtest.h>

#include <vector>

class CollisionFixture : public ::testing::Test {
protected:
    CollisionFixture() {
        Collision::InitCollisionManager(&Context());
        m_Manager = static_cast<CollisionManagerImpl *>(Context().GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
        m_UnitBox = ZMCreateTestBoxMesh(&Context(), "Unit Box", YxBbox(YxVector(-0.5f), YxVector(0.5f)));
    }
    ~CollisionFixture() override { Collision::ExitCollisionManager(&Context()); }

    ZMTestContext &Context() { return m_Engine.Context(); }

    static YxMatrix Placement(const YxBbox &iBox) {
        YxMatrix m;
        m.SetIdentity();
        const YxVector size = iBox.Max - iBox.Min, center = (iBox.Max + iBox.Min) * 0.5f;
        m[0].x = size.x;
        m[1].y = size.y;
        m[2].z = size.z;
        m[3] = YxVector4(center.x, center.y, center.z, 1);
        return m;
    }
    // An entity whose world bounding box is the box.
    ZM3dEntity *MakeBox(const YxBbox &iBox, const char *iName = "Box") {
        ZM3dEntity *entity = ZMCreateTestEntity(&Context(), iName, m_UnitBox, YxVector(0, 0, 0));
        entity->SetWorldMatrix(Placement(iBox));
        return entity;
    }
    void MoveTo(ZM3dEntity *iEntity, const YxBbox &iBox) { iEntity->SetWorldMatrix(Placement(iBox)); }
    ZM3dEntity *MakeMeshEntity(const std::vector<YxVector> &iVertices, const std::vector<FloorFace> &iFaces,
                               const YxMatrix &iWorld, const char *iName = "Mesh") {
        ZM3dEntity *entity = ZMCreateTestEntity(
            &Context(), iName, MakeFloorMesh(&Context(), iVertices, iFaces), YxVector(0, 0, 0));
        entity->SetWorldMatrix(iWorld);
        return entity;
    }

    ZMTestRenderEngine m_Engine;
    CollisionManagerImpl *m_Manager = nullptr;
    ZMMesh *m_UnitBox = nullptr;
};

inline YxBbox BoxAround(const YxVector &iCenter, const YxVector &iHalf) {
    return YxBbox(iCenter - iHalf, iCenter + iHalf);
}
