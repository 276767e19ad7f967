/*
 * Builds what run-time block tests need: pins on a behavior, a cube with merged corners, and an
 * entity placed in the level. The cube is derived from the kit's box mesh, which lives only until
 * its vertices, faces and material have been taken over. The finished mesh can then be passed to
 * MakeObject3D to be shown.
 */
#include "engine/testing/blocks/ZMRuntimeBlockKit.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

// Each list is walked front to back, so its order is the order of creation; an empty list adds
// nothing of its kind.
void AddPins(ZMBehavior *ioBlock, const Pins &iPins) {
    for (const char *name : iPins.inputs)
        ioBlock->CreateInput(name);
    for (const char *name : iPins.outputs)
        ioBlock->CreateOutput(name);
    for (const auto &[name, type] : iPins.inParameters)
        ioBlock->CreateInputParameter(name, type);
    for (const auto &[name, type] : iPins.outParameters)
        ioBlock->CreateOutputParameter(name, type);
}

ZMMesh *MakeSharedCornerCube(ZMBlockTestContext &ioKit, const char *iName) {
    ZMMesh *box =
        ioKit.MakeBoxMesh("Corners", YxBbox(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f)));
    auto *mesh = static_cast<ZMMesh *>(ioKit.Context().CreateObject(ZMCID_MESH, iName));
    std::map<std::tuple<float, float, float>, int> corners;
    // Maps each box vertex to the number of its shared corner, for renumbering the faces below.
    std::vector<int> index(box->GetVertexCount());
    for (int i = 0; i < box->GetVertexCount(); ++i) {
        ZMDWORD stride = 0;
        const auto *positions = static_cast<const BYTE *>(box->GetPositionsPtr(&stride));
        const YxVector &q = *reinterpret_cast<const YxVector *>(positions + i * stride);
        // The size is read before the insertion, so the first position gets 0 and the next new one
        // 1. For a position already present emplace inserts nothing and returns the old entry,
        // whose number is reused.
        auto found = corners.emplace(std::make_tuple(q.x, q.y, q.z), int(corners.size())).first;
        index[i] = found->second;
    }
    mesh->SetVertexCount(int(corners.size()));
    // The map is ordered by coordinates, not by number, so the stored number has to say which
    // vertex is written.
    for (const auto &[position, i] : corners) {
        const YxVector p(std::get<0>(position), std::get<1>(position), std::get<2>(position));
        mesh->SetVertexPosition(i, &p);
    }
    mesh->SetFaceCount(box->GetFaceCount());
    for (int f = 0; f < box->GetFaceCount(); ++f) {
        int a, b, c;
        box->GetFaceVertexIndex(f, a, b, c);
        // Keeping a, b, c in their order keeps the winding of the box.
        mesh->SetFaceVertexIndex(f, index[a], index[b], index[c]);
    }
    // The material is read from the box, so this has to come before the box is destroyed.
    mesh->ApplyGlobalMaterial(box->GetMaterial(0));
    ioKit.Context().DestroyObject(box);
    return mesh;
}

ZM3dEntity *MakeObject3D(ZMBlockTestContext &ioKit, const char *iName, ZMMesh *iMesh,
                         const YxVector &iPosition) {
    auto *entity = static_cast<ZM3dEntity *>(ioKit.Context().CreateObject(ZMCID_3DOBJECT, iName));
    entity->SetCurrentMesh(iMesh);
    entity->SetPosition(&iPosition);
    // A failed add marks the test as failed but does not stop it; the entity is still activated
    // and returned.
    EXPECT_EQ(ioKit.Level()->AddObject(entity), ZMERR_OK);
    ioKit.LevelScene()->Activate(entity, FALSE);
    return entity;
}
