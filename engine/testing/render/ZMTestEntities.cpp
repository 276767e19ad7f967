#include "engine/testing/render/ZMTestEntities.h"

#include "render/engine/ZMRenderClassIds.h"

namespace {

ZMMesh *NewMesh(ZMContext *iContext, const char *iName, int iVertices, int iFaces) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, iName));
    mesh->SetLitMode(YX_PRELITMESH);
    mesh->SetVertexCount(iVertices);
    mesh->SetFaceCount(iFaces);
    return mesh;
}

void Finish(ZMContext *iContext, ZMMesh *iMesh, DWORD iColor, ZMMaterial *iMaterial) {
    for (int i = 0; i < iMesh->GetVertexCount(); ++i)
        iMesh->SetVertexColor(i, iColor);
    if (!iMaterial)
        iMaterial = static_cast<ZMMaterial *>(iContext->CreateObject(ZMCID_MATERIAL, iMesh->GetName()));
    iMesh->ApplyGlobalMaterial(iMaterial);
}

// Four corners from (u, v) = (0, 0) on, U x V pointing outwards, as two
// faces clockwise seen from outside.
void AddSide(ZMMesh *iMesh, int iSide, const YxVector iCorners[4]) {
    const int first = 4 * iSide;
    for (int k = 0; k < 4; ++k)
        iMesh->SetVertexPosition(first + k, &iCorners[k]);
    iMesh->SetFaceVertexIndex(2 * iSide, first, first + 1, first + 2);
    iMesh->SetFaceVertexIndex(2 * iSide + 1, first, first + 2, first + 3);
}

} // namespace

ZMMesh *ZMCreateTestBoxMesh(ZMContext *iContext, const char *iName, const YxBbox &iBox, DWORD iColor,
                            ZMMaterial *iMaterial) {
    ZMMesh *mesh = NewMesh(iContext, iName, 24, 12);
    const YxVector &a = iBox.Min, &b = iBox.Max;
    // Seen from outside each side: bottom-left, top-left, top-right, bottom-right.
    const YxVector sides[6][4] = {
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}, // -z
        {{b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, // +z
        {{a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, {a.x, a.y, a.z}}, // -x
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, // +x
        {{a.x, a.y, b.z}, {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}}, // -y
        {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}, // +y
    };
    for (int side = 0; side < 6; ++side)
        AddSide(mesh, side, sides[side]);
    Finish(iContext, mesh, iColor, iMaterial);
    return mesh;
}

ZMMesh *ZMCreateTestQuadMesh(ZMContext *iContext, const char *iName, float iHalf, DWORD iColor,
                             ZMMaterial *iMaterial) {
    ZMMesh *mesh = NewMesh(iContext, iName, 4, 2);
    const YxVector corners[4] = {
        {-iHalf, -iHalf, 0.0f}, {-iHalf, iHalf, 0.0f}, {iHalf, iHalf, 0.0f}, {iHalf, -iHalf, 0.0f}};
    AddSide(mesh, 0, corners);
    Finish(iContext, mesh, iColor, iMaterial);
    return mesh;
}

ZM3dEntity *ZMCreateTestEntity(ZMContext *iContext, const char *iName, ZMMesh *iMesh,
                               const YxVector &iPosition) {
    auto *entity = static_cast<ZM3dEntity *>(iContext->CreateObject(ZMCID_3DENTITY, iName));
    entity->SetCurrentMesh(iMesh);
    entity->SetPosition(&iPosition);
    return entity;
}
