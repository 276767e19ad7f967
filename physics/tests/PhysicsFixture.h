#pragma once
// A block test context with a physics manager, a frame loop and builders of
// physicalized boxes, balls and floors.

#include "engine/core/ZMTimeManager.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "physics/PhysicsManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// How the fixture physicalizes an entity from its current mesh.
struct PhysicsBodyOptions {
    bool ball = false;
    bool concave = false;
    bool fixed = false;
    bool frozen = false;
    bool collide = true;
    bool rebuild = false;
    float mass = 1;
    float radius = 0.5f;
    // Null: the entity's "%s_Surface".
    const char *surface = nullptr;
    char *group = nullptr;
    float elasticity = 0.5f;
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : m_Manager(new PhysicsManager(&Context())), m_Loop(Context(), m_Kit.Clock()) {}

    ZMTestContext &Context() { return m_Kit.Context(); }
    ZMTimeManager *Time() { return Context().GetTimeManager(); }

    // A box mesh of the half sizes about its origin.
    ZMMesh *BoxMesh(const char *iName, const YxVector &iHalf) {
        YxBbox box;
        box.SetCorners(YxVector(-iHalf.x, -iHalf.y, -iHalf.z), iHalf);
        return m_Kit.MakeBoxMesh(iName, box);
    }
    // A mesh of the positions only.
    ZMMesh *PointMesh(const char *iName, const std::vector<YxVector> &iPoints) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(int(iPoints.size()));
        for (size_t i = 0; i < iPoints.size(); ++i)
            mesh->SetVertexPosition(int(i), &iPoints[i]);
        return mesh;
    }
    ZM3dEntity *Box(const char *iName, const YxVector &iAt,
                    const YxVector &iHalf = YxVector(0.5f, 0.5f, 0.5f)) {
        return m_Kit.MakeEntity(iName, iAt, nullptr, BoxMesh(iName, iHalf));
    }

    PhysicsObject *Physicalize(ZM3dEntity *iEntity, const PhysicsBodyOptions &iOptions = {}) {
        ZMMesh *meshes[1] = {iEntity->GetCurrentMesh()};
        XString name;
        const char *surface = iOptions.surface ? iOptions.surface : MakeSurfaceName(iEntity, name);
        auto material = std::make_unique<kit::Material>();
        material->elasticity = iOptions.elasticity;
        return m_Manager->PhysicalizeEntity(
            iEntity, iOptions.concave ? 0 : 1, meshes, iOptions.ball, iOptions.concave ? 1 : 0, meshes,
            iOptions.radius, surface, nullptr, iOptions.fixed, std::move(material), iOptions.mass,
            iOptions.group, iOptions.frozen, iOptions.collide, 0, 0, 0, 0, 1, 1, 1, iOptions.rebuild);
    }
    // A fixed concave square of half size 10 whose top is y = 0.
    ZM3dEntity *Floor(const char *iName = "Floor") {
        ZM3dEntity *floor = m_Kit.MakeGridPlane(iName, 10);
        PhysicsBodyOptions options;
        options.concave = true;
        options.fixed = true;
        EXPECT_NE(Physicalize(floor, options), nullptr);
        return floor;
    }

    YxVector Position(ZM3dEntity *iEntity) {
        YxVector position;
        iEntity->GetPosition(&position);
        return position;
    }
    kit::Transform Pose(const PhysicsObject *iRecord) {
        kit::Transform pose;
        EXPECT_EQ(m_Manager->GetWorld()->GetTransform(iRecord->m_Body, pose), kit::Result::Ok);
        return pose;
    }

    ZMBlockTestContext m_Kit;
    // Owned by the context.
    PhysicsManager *m_Manager;
    ZMFrameLoop m_Loop;
};
