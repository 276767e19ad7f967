/*
 * Builds the pieces of a batch scene from the bottom up: a material, then a quad mesh or a sprite
 * that uses it, then an entity that shows the mesh. Each function asks the context for an object
 * by class ID and casts the answer to the matching type, so the ID and the cast must change
 * together. The pointers returned are to the context's objects, and nothing here frees them.
 */
#include "engine/testing/render/ZMTestBatchObjects.h"

#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

ZMMaterial *ZMMakeTestMaterial(ZMContext &iContext, const char *iName, float iRed, ZMTexture *iTexture) {
    auto *material = static_cast<ZMMaterial *>(iContext.CreateObject(ZMCID_MATERIAL, iName));
    material->SetDiffuse(YxColor(iRed, 0.0f, 0.0f, 1.0f));
    if (iTexture)
        material->SetTexture(iTexture);
    return material;
}

ZMMesh *ZMMakeTestQuadMesh(ZMContext &iContext, const char *iName, ZMMaterial *iMaterial, float iHalfSize) {
    auto *mesh = static_cast<ZMMesh *>(iContext.CreateObject(ZMCID_MESH, iName));
    mesh->SetVertexCount(4);
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right side and bit 1 the bottom, so the corners run top-left,
        // top-right, bottom-left, bottom-right: k = 2 gives (-h, -h) with texture coordinates (0,
        // 1).
        const YxVector corner(k & 1 ? iHalfSize : -iHalfSize, k & 2 ? -iHalfSize : iHalfSize, 0.0f);
        mesh->SetVertexPosition(k, &corner);
        mesh->SetVertexTextureCoordinates(k, k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f);
    }
    mesh->SetFaceCount(2);
    // The faces share the diagonal 1-2 and wind the same way, clockwise seen from -z.
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    mesh->SetFaceVertexIndex(1, 1, 3, 2);
    mesh->SetFaceMaterial(0, iMaterial);
    mesh->SetFaceMaterial(1, iMaterial);
    return mesh;
}

ZM3dEntity *ZMMakeTestMeshEntity(ZMContext &iContext, const char *iName, ZMMesh *iMesh,
                                 const YxVector &iPosition) {
    auto *entity = static_cast<ZM3dEntity *>(iContext.CreateObject(ZMCID_3DENTITY, iName));
    entity->SetCurrentMesh(iMesh);
    entity->SetPosition(iPosition.x, iPosition.y, iPosition.z);
    return entity;
}

ZMSprite3D *ZMMakeTestSprite(ZMContext &iContext, const char *iName, ZMMaterial *iMaterial,
                             const YxVector &iPosition, float iWidth, float iHeight) {
    auto *sprite = static_cast<ZMSprite3D *>(iContext.CreateObject(ZMCID_SPRITE3D, iName));
    sprite->SetMaterial(iMaterial);
    sprite->SetPosition(iPosition.x, iPosition.y, iPosition.z);
    sprite->SetSize(Yx2DVector(iWidth, iHeight));
    return sprite;
}
