// "Billboard": turns an entity so that a local direction faces the camera
// and a local up follows the camera's up, the two taken from the parameters
// or from one face of its mesh; then optionally keeps the face's texture at
// a constant size on screen, by moving the entity along the viewing axis or
// by resizing a 3D sprite.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace Transfo3D {

namespace {

enum BillboardInput { kFaceIndex, kLocalDir, kLocalUp, kTextureFactor, kApply, kScaleInsteadOfMove };

constexpr float kParallel = 1e-12f;
const YxVector kDefaultDir(0, 0, 1);
const YxVector kDefaultUp(0, 1, 0);

// A point of the textured face, in the entity's space, with its v.
struct TexturedPoint {
    YxVector position;
    float v;
};

struct LocalFrame {
    YxVector dir = kDefaultDir;
    YxVector up = kDefaultUp;
    ZMTexture *texture = nullptr;
    TexturedPoint points[3] = {};
};

ZMTexture *TextureOf(ZMMaterial *iMaterial) {
    return iMaterial ? iMaterial->GetTexture(0) : nullptr;
}

// The direction on the face in which v decreases; FALSE when the face's
// texture coordinates give none.
BOOL TextureUp(ZMMesh *iMesh, int iFace, LocalFrame &ioFrame) {
    int index[3];
    iMesh->GetFaceVertexIndex(iFace, index[0], index[1], index[2]);
    float u[3];
    for (int k = 0; k < 3; ++k) {
        iMesh->GetVertexPosition(index[k], &ioFrame.points[k].position);
        iMesh->GetVertexTextureCoordinates(index[k], &u[k], &ioFrame.points[k].v, -1);
    }
    const YxVector e1 = ioFrame.points[1].position - ioFrame.points[0].position;
    const YxVector e2 = ioFrame.points[2].position - ioFrame.points[0].position;
    const float du1 = u[1] - u[0], du2 = u[2] - u[0];
    const float dv1 = ioFrame.points[1].v - ioFrame.points[0].v,
                dv2 = ioFrame.points[2].v - ioFrame.points[0].v;
    const float divisor = dv1 * du2 - dv2 * du1;
    if (!std::isfinite(divisor) || divisor == 0)
        return FALSE;
    const YxVector along = (e1 * du2 - e2 * du1) * (1.0f / divisor);
    const float length = SquareMagnitude(along);
    if (!std::isfinite(length) || length <= kParallel)
        return FALSE;
    ioFrame.up = -Normalize(along);
    return TRUE;
}

LocalFrame FaceFrame(ZMMesh *iMesh, int iFace) {
    LocalFrame frame;
    if (iFace >= iMesh->GetFaceCount())
        return frame;
    frame.dir = iMesh->GetFaceNormal(iFace);
    frame.texture = TextureOf(iMesh->GetFaceMaterial(iFace));
    if (frame.texture && TextureUp(iMesh, iFace, frame))
        return frame;
    // Without texture coordinates to go by the ratio cannot be kept.
    frame.texture = nullptr;
    frame.up = Normalize(iMesh->GetFaceVertex(iFace, 0) - iMesh->GetFaceVertex(iFace, 1));
    return frame;
}

LocalFrame ParameterFrame(ZMBehavior *iBlock, ZM3dEntity *iEntity) {
    LocalFrame frame;
    frame.dir = ReadInput(iBlock, kLocalDir, kDefaultDir);
    frame.up = ReadInput(iBlock, kLocalUp, kDefaultUp);
    // An up along the direction gives no frame.
    if (SquareMagnitude(CrossProduct(frame.up, frame.dir)) <= kParallel)
        frame.up = kDefaultUp;
    auto *sprite = iEntity->GetClassID() == ZMCID_SPRITE3D ? static_cast<ZMSprite3D *>(iEntity) : nullptr;
    if (sprite && !iEntity->GetCurrentMesh()) {
        frame.texture = TextureOf(sprite->GetMaterial());
        Yx2DVector size;
        sprite->GetSize(size);
        frame.points[0] = {YxVector(-size.x / 2, -size.y / 2, 0), 1};
        frame.points[1] = {YxVector(-size.x / 2, size.y / 2, 0), 0};
        frame.points[2] = {YxVector(size.x / 2, size.y / 2, 0), 0};
    }
    return frame;
}

// Row i of the 3 x 3 part: LD_i (-cD) + LU_i cU + LR_i (-cR); row 3 the
// entity's world position.
YxMatrix FacingMatrix(const LocalFrame &iFrame, ZM3dEntity *iCamera, ZM3dEntity *iEntity) {
    YxVector cD, cU, cR;
    iCamera->GetOrientation(&cD, &cU, &cR);
    const YxVector right = CrossProduct(iFrame.up, iFrame.dir);
    YxMatrix world;
    world.SetIdentity();
    for (int i = 0; i < 3; ++i) {
        const YxVector row = -cD * iFrame.dir[i] + cU * iFrame.up[i] - cR * right[i];
        world[i].Set(row.x, row.y, row.z, 0);
    }
    YxVector position;
    iEntity->GetPosition(&position);
    world[3].Set(position.x, position.y, position.z, 1);
    return world;
}

// Each axis column normalized, then scaled by the world scale.
void ApplyWorldScale(YxMatrix &ioWorld, ZM3dEntity *iEntity) {
    YxVector scale;
    iEntity->GetScale(&scale, FALSE);
    for (int j = 0; j < 3; ++j) {
        const YxVector column(ioWorld[0][j], ioWorld[1][j], ioWorld[2][j]);
        const float length = column.Magnitude();
        if (length <= 0)
            continue;
        for (int r = 0; r < 3; ++r)
            ioWorld[r][j] = ioWorld[r][j] / length * scale[j];
    }
}

// Screen pixels per unit of v over the three points; 0 when they give none.
float ScreenRatio(const LocalFrame &iFrame, ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iEntity) {
    int low = 0, high = 0;
    float y[3];
    for (int k = 0; k < 3; ++k) {
        YxVector screen;
        iRender->Transform(&screen, &iFrame.points[k].position, iEntity);
        y[k] = screen.y;
        if (y[k] < y[low])
            low = k;
        if (y[k] > y[high])
            high = k;
    }
    const float span = iFrame.points[high].v - iFrame.points[low].v;
    if (span == 0)
        return 0.0f;
    const float ratio = (y[high] - y[low]) / span;
    return std::isfinite(ratio) ? ratio : 0.0f;
}

// Moves the entity along the camera's axis or resizes the sprite so that
// the texture's height covers its pixels; row 3 follows a move.
void KeepTextureRatio(ZMBehavior *iBlock, const LocalFrame &iFrame, ZM2_3D::ZMRenderContext *iRender,
                      ZM3dEntity *iCamera, ZM3dEntity *iEntity, float iFactor, BOOL iApply,
                      YxMatrix &ioWorld) {
    YxVector position;
    iEntity->GetPosition(&position, iCamera);
    const float ratio = ScreenRatio(iFrame, iRender, iEntity);
    const float pixels = float(iFrame.texture->GetBitmapData().GetHeight()) * iFactor;
    if (ratio == 0 || !(pixels > 0))
        return;
    if (!ReadInput<BOOL>(iBlock, kScaleInsteadOfMove, FALSE)) {
        position.z = position.z * ratio / pixels;
        if (iApply)
            iEntity->SetPosition(&position, iCamera, FALSE);
        YxVector world;
        iCamera->Transform(&world, &position);
        ioWorld[3].Set(world.x, world.y, world.z, 1);
        return;
    }
    if (iEntity->GetClassID() == ZMCID_SPRITE3D && !iEntity->GetCurrentMesh()) {
        auto *sprite = static_cast<ZMSprite3D *>(iEntity);
        Yx2DVector size;
        sprite->GetSize(size);
        sprite->SetSize(Yx2DVector(size.x * pixels / ratio, size.y * pixels / ratio));
    }
}

ZM3dEntity *Camera(ZMRenderContext *iRender) {
    if (!iRender)
        return nullptr;
    if (auto *camera = dynamic_cast<ZM3dEntity *>(iRender->GetAttachedCamera()))
        return camera;
    return iRender->GetViewpoint();
}

} // namespace

ZMObjectDeclaration *BillboardDeclaration() {
    return DeclareBlock(
        {"Billboard", ZMGUID(0x641822B0, 0x15AA42D7),
         "Makes a 3dEntity act like a billboard sprite (with possible constant texture ratio for a "
         "face).",
         "3D Transformations/Constraint", ZMCID_3DENTITY, CreateBillboardPrototype});
}

ZMERROR CreateBillboardPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Billboard",
                          {{kInput, "Face Index", GUID_INT, "-1"},
                           {kInput, "Local Dir", GUID_VECTOR, "0,0,1"},
                           {kInput, "Local Up", GUID_VECTOR, "0,1,0"},
                           {kInput, "Texture Factor", GUID_FLOAT, "1.0f"},
                           {kInput, "Apply Transformation", GUID_BOOL, "TRUE"},
                           {kInput, "Scale Instead Of Move", GUID_BOOL, "TRUE"},
                           {kOutput, "World Matrix", GUID_MATRIX}},
                          1,
                          kTargetable,
                          BillboardBehavior},
                         oPrototype);
}

int BillboardBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const int face = ReadInput(block, kFaceIndex, -1);
    const float factor = ReadInput(block, kTextureFactor, 1.0f);
    ZM3dEntity *camera = Camera(iContext.MainRenderContext);
    if (!camera)
        return ZMBR_OK;
    ZMMesh *mesh = entity->GetCurrentMesh();
    const LocalFrame frame = mesh && face >= 0 ? FaceFrame(mesh, face) : ParameterFrame(block, entity);
    YxMatrix world = FacingMatrix(frame, camera, entity);
    if (mesh)
        ApplyWorldScale(world, entity);
    const BOOL apply = ReadInput<BOOL>(block, kApply, TRUE);
    if (apply)
        entity->SetWorldMatrix(world, FALSE);
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (frame.texture && factor > 0 && render)
        KeepTextureRatio(block, frame, render, camera, entity, factor, apply, world);
    if (!apply)
        WriteOutput(block, 0, world);
    return ZMBR_OK;
}

} // namespace Transfo3D
