#pragma once
// A context with the "Meshes" module started on the recording render
// context, a camera at the origin looking down +z, and the builders of the
// entities the level-of-detail tests watch.

#include "blocks/meshes/LODManager.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

inline ZMBlockTestModule MeshesModule() {
    return {"Meshes", 2, Meshes::ZMGetPluginInfo, Meshes::RegisterBehaviorDeclarations};
}

class MeshesFixture : public ::testing::Test {
protected:
    MeshesFixture()
        : m_Kit({.modules = {MeshesModule()}, .render = ZMBlockTestRender::Recording}),
          m_Camera(m_Kit.MakeCamera("Camera", YxVector(0, 0, 0), true)) {}

    ZMTestContext &Context() { return m_Kit.Context(); }
    LODManager *Manager() { return MeshesGetLODManager(&Context()); }
    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }

    // A mesh of that many faces (no drawing needs them).
    ZMMesh *FacesMesh(const char *iName, int iFaces) {
        ZMMesh *mesh = m_Kit.MakeBoxMesh(iName, YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
        mesh->SetFaceCount(iFaces);
        return mesh;
    }
    ZMMesh *Box(const char *iName, float iHalf = 1, DWORD iColor = 0xFFFFFFFF) {
        return m_Kit.MakeBoxMesh(
            iName, YxBbox(YxVector(-iHalf, -iHalf, -iHalf), YxVector(iHalf, iHalf, iHalf)), iColor);
    }
    // An entity with the attribute and those option flags.
    ZM3dEntity *LODEntity(const char *iName, const YxVector &iPosition, ZMMesh *iMesh, ZMDWORD iFlags = 0) {
        ZM3dEntity *entity = m_Kit.MakeEntity(iName, iPosition, nullptr, iMesh);
        EXPECT_EQ(entity->SetAttribute(Manager()->GetAttributeType()), 1);
        LODOptions *options = Manager()->GetOptions(entity);
        EXPECT_NE(options, nullptr);
        if (options)
            options->flags = iFlags;
        return entity;
    }
    // Renders one frame of the recording context.
    void Draw() { ASSERT_EQ(Render()->Render(), ZMERR_OK); }

    ZMBlockTestContext m_Kit;
    ZMCamera *m_Camera;
};
