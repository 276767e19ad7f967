#pragma once
// A 3D object whose current mesh is a grid of points, kept in the level
// scene with its initial value so that the deformers can reset it, and the
// graph that runs one deformer on it.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "render/engine/ZMRenderClassIds.h"

#include <memory>
#include <vector>

class DeformationFixture : public MeshesFixture {
protected:
    // A mesh holding those points (its box faces keep indices below them).
    ZMMesh *PointsMesh(const char *iName, const std::vector<YxVector> &iPoints) {
        ZMMesh *mesh = Box(iName);
        mesh->SetVertexCount(int(iPoints.size()));
        mesh->SetFaceCount(0);
        for (int i = 0; i < int(iPoints.size()); ++i)
            mesh->SetVertexPosition(i, &iPoints[i]);
        mesh->VertexMove();
        EXPECT_EQ(m_Kit.Level()->AddObject(mesh), ZMERR_OK);
        EXPECT_TRUE(m_Kit.LevelScene()->SetObjectInitialValue(mesh, mesh->Save(nullptr, 0)));
        return mesh;
    }
    // The n × n × n grid with its own spacing and origin on each axis, so
    // that no two axes look alike.
    static std::vector<YxVector> Grid(int iSide) {
        std::vector<YxVector> points;
        for (int i = 0; i < iSide; ++i)
            for (int j = 0; j < iSide; ++j)
                for (int k = 0; k < iSide; ++k)
                    points.emplace_back(-1.0f + 0.3f * float(i), 0.5f + 0.2f * float(j),
                                        -2.0f + 0.25f * float(k));
        return points;
    }
    // A 3D object, what the deformers are compatible with, showing the mesh.
    ZM3dEntity *Target(ZMMesh *iMesh) {
        auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, "Target"));
        if (iMesh) {
            object->AddMesh(iMesh);
            object->SetCurrentMesh(iMesh, FALSE);
        }
        return object;
    }
    // The block in a graph of its own acting on the target, told it was
    // attached so that it measures the mesh.
    ZMBehavior *Deformer(const char *iBlock, ZM3dEntity *iTarget) {
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBlockGraph &graph = *m_Graphs.back();
        ZMBehavior *block = graph.AddBlock(iBlock, iTarget);
        graph.Mirror(block);
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
        return block;
    }
    ZMBlockGraph &GraphOf() { return *m_Graphs.back(); }
    static std::vector<YxVector> Positions(ZMMesh *iMesh) {
        std::vector<YxVector> points(iMesh->GetVertexCount());
        for (int i = 0; i < int(points.size()); ++i)
            iMesh->GetVertexPosition(i, &points[i]);
        return points;
    }

    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};
