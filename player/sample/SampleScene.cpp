/*
 * Builds the sample's content in a given context and level: a camera, a light, two crates and a
 * waving character whose sleeve bends with its arm. Small helpers make textures, materials, meshes
 * and placed entities, and hand back null when an object can't be created. BuildSampleScene makes
 * the still objects first and then calls AddCharacter, which depends on order: parts are placed
 * and parented before the sleeve is bound to them and before the wave reads the arm's position.
 * Everything is computed from constants, with no file read.
 */
#include "player/sample/SampleScene.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "foundation/math/YxQuaternion.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// 16 pixels in squares of 4 give four squares along each edge.
constexpr int kCheckerSize = 16;
constexpr int kCheckerSquare = 4;
// The wave: the arm swings out and back every kSwingFrames, kSwings times.
constexpr float kSwingFrames = 30.0f;
// Ten swings of 30 frames make a wave of 300 frames.
constexpr int kSwings = 10;
constexpr float kSwingAngle = 1.2f;
// The sleeve over the shoulder: rings from above the joint down the arm, the
// arm's share growing from 0 to 1 across kBlendTop to kBlendBottom.
constexpr float kSleeveRings[] = {0.3f, 0.1f, -0.1f, -0.3f, -0.6f, -0.9f};
constexpr float kSleeveHalfWidth = 0.2f;
// Heights in the sleeve's own space, where y = 0 is the shoulder. Of the rings above, just those
// at 0.1 and -0.1 lie inside the blend.
constexpr float kBlendTop = 0.2f, kBlendBottom = -0.2f;

// The cast is unchecked, so iClass must name T or a class derived from it. A null from
// CreateObject passes through for the caller to test.
template <class T> T *Create(ZMContext *iContext, ZM_CLASSID iClass, const char *iName) {
    return static_cast<T *>(iContext->CreateObject(iClass, iName));
}

// Two colours in squares, kept in the composition with its pixels.
ZMTexture *Checker(ZMContext *iContext, const char *iName, ZMDWORD iDark, ZMDWORD iLight) {
    auto *texture = Create<ZMTexture>(iContext, ZMCID_TEXTURE, iName);
    if (!texture || !texture->Create(kCheckerSize, kCheckerSize))
        return nullptr;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    bitmap.SetSaveOptions(ZMBITMAP_RAWDATA);
    // The parity of the square's column plus its row picks the colour: pixel (0, 0) gives 0 and is
    // dark, (4, 0) gives 1 and is light, (4, 4) gives 2 and is dark again.
    for (int y = 0; y < kCheckerSize; ++y)
        for (int x = 0; x < kCheckerSize; ++x)
            bitmap.SetPixel(x, y, ((x / kCheckerSquare + y / kCheckerSquare) % 2) ? iLight : iDark);
    return texture;
}

// Lit white with a little of its own light, so that no face turns black.
ZMMaterial *Material(ZMContext *iContext, const char *iName, ZMTexture *iTexture) {
    auto *material = Create<ZMMaterial>(iContext, ZMCID_MATERIAL, iName);
    if (!material)
        return nullptr;
    material->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetAmbient(YxColor(0.3f, 0.3f, 0.3f, 1.0f));
    material->SetEmissive(YxColor(0.2f, 0.2f, 0.2f, 1.0f));
    material->SetTexture(iTexture);
    material->SetTwoSided(TRUE);
    return material;
}

// A box from min to max, four vertices a side so that each side shows the
// whole texture with its own normal. Its material is two-sided: the winding
// of the sides does not matter.
ZMMesh *Box(ZMContext *iContext, const char *iName, const YxVector &iMin, const YxVector &iMax,
            ZMMaterial *iMaterial) {
    auto *mesh = Create<ZMMesh>(iContext, ZMCID_MESH, iName);
    if (!mesh)
        return nullptr;
    // Six sides of four vertices, and two triangles a side.
    mesh->SetVertexCount(24);
    mesh->SetFaceCount(12);
    const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int side = 0; side < 6; ++side) {
        // Sides go in pairs, min then max, along x, y and z; u and v are the two other axes. Side
        // 5 has axis 2, so it lies at iMax.z, spans x and y, and owns vertices 20 to 23.
        const int axis = side / 2, u = (axis + 1) % 3, v = (axis + 2) % 3, first = side * 4;
        for (int k = 0; k < 4; ++k) {
            YxVector position;
            position[axis] = (side % 2) ? iMax[axis] : iMin[axis];
            position[u] = corners[k][0] ? iMax[u] : iMin[u];
            position[v] = corners[k][1] ? iMax[v] : iMin[v];
            mesh->SetVertexPosition(first + k, &position);
            mesh->SetVertexTextureCoordinates(first + k, uvs[k][0], uvs[k][1]);
        }
        // The corners run around the side, so both triangles share the diagonal from first to
        // first + 2.
        mesh->SetFaceVertexIndex(side * 2, first, first + 1, first + 2);
        mesh->SetFaceVertexIndex(side * 2 + 1, first, first + 2, first + 3);
    }
    mesh->ApplyGlobalMaterial(iMaterial);
    // Comes after positions and faces are set, as the normals are computed from them.
    mesh->BuildNormals();
    return mesh;
}

// An open tube along y through the rings, four sides of two vertices a ring
// so that each side keeps its own normal.
ZMMesh *Sleeve(ZMContext *iContext, const char *iName, ZMMaterial *iMaterial) {
    auto *mesh = Create<ZMMesh>(iContext, ZMCID_MESH, iName);
    if (!mesh)
        return nullptr;
    const int rings = int(std::size(kSleeveRings));
    // With the six rings this is 48 vertices and 40 faces: four sides, each with five gaps between
    // rings and two triangles a gap.
    mesh->SetVertexCount(4 * rings * 2);
    mesh->SetFaceCount(4 * (rings - 1) * 2);
    // The first corner is repeated at the end so that side 3 can read corners[side + 1] and close
    // the tube.
    const float corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int side = 0; side < 4; ++side)
        for (int ring = 0; ring < rings; ++ring)
            for (int k = 0; k < 2; ++k) {
                // Vertices are grouped by side, then ring, then edge: side 1, ring 2, k = 1 is (1
                // * 6 + 2) * 2 + 1 = 17. The face loop below relies on this layout.
                const int v = (side * rings + ring) * 2 + k;
                const YxVector position(corners[side + k][0] * kSleeveHalfWidth, kSleeveRings[ring],
                                        corners[side + k][1] * kSleeveHalfWidth);
                mesh->SetVertexPosition(v, &position);
                mesh->SetVertexTextureCoordinates(v, float(k), float(ring) / float(rings - 1));
            }
    int face = 0;
    for (int side = 0; side < 4; ++side)
        for (int ring = 0; ring + 1 < rings; ++ring) {
            // a starts this ring's pair on the side and b the next ring's. For side 1, ring 2 they
            // are 16 and 18, giving the triangles 16, 17, 19 and 16, 19, 18.
            const int a = (side * rings + ring) * 2, b = a + 2;
            mesh->SetFaceVertexIndex(face++, a, a + 1, b + 1);
            mesh->SetFaceVertexIndex(face++, a, b + 1, b);
        }
    mesh->ApplyGlobalMaterial(iMaterial);
    mesh->BuildNormals();
    return mesh;
}

YxMatrix Inverse(const YxMatrix &iMatrix) {
    YxMatrix inverse;
    Yx3DInverseMatrix(inverse, iMatrix);
    return inverse;
}

// Binds the sleeve's mesh, as it stands now, to the body and the arm. The
// rest pose goes into the skin rather than waiting for the first draw: a
// skinned mesh is saved without its positions and normals.
void BindSleeve(ZM3dEntity *iSleeve, ZM3dEntity *iBody, ZM3dEntity *iArm) {
    ZMMesh *mesh = iSleeve->GetCurrentMesh();
    ZMSkin *skin = iSleeve->CreateSkin();
    // The world matrices of sleeve, body and arm are taken as the rest pose, so all three must
    // already stand where they belong, and the arm must have its parent. Moving one of them before
    // this call changes the binding.
    skin->SetRestMatrix(iSleeve->GetWorldMatrix());
    // Bone 0 is the body and bone 1 the arm; the shares computed per vertex below use the same
    // order.
    skin->ResizeBones(2);
    skin->Bone(0)->SetEntity(iBody);
    skin->Bone(0)->SetRestInverse(Inverse(iBody->GetWorldMatrix()));
    skin->Bone(1)->SetEntity(iArm);
    skin->Bone(1)->SetRestInverse(Inverse(iArm->GetWorldMatrix()));
    const int count = mesh->GetVertexCount();
    skin->ResizeVertices(count);
    skin->ResizeRestNormals(count);
    for (int v = 0; v < count; ++v) {
        YxVector position, normal;
        mesh->GetVertexPosition(v, &position);
        mesh->GetVertexNormal(v, &normal);
        ZMSkinVertex *vertex = skin->Vertex(v);
        vertex->SetRestPosition(position);
        skin->SetRestNormal(v, normal);
        // Falls linearly with height: y = 0.1 gives (0.2 - 0.1) / 0.4 = 0.25 for the arm, y = -0.1
        // gives 0.75. The clamp keeps the ring at 0.3 wholly on the body and those from -0.3 down
        // wholly on the arm.
        const float arm = std::clamp((kBlendTop - position.y) / (kBlendTop - kBlendBottom), 0.0f, 1.0f);
        const float shares[2] = {1.0f - arm, arm};
        // The two shares add up to 1. A share of zero adds no influence, so a vertex has two just
        // inside the blend and one elsewhere.
        for (int bone = 0; bone < 2; ++bone)
            if (shares[bone] > 0.0f) {
                const int slot = vertex->InfluenceCount();
                vertex->ResizeInfluences(slot + 1);
                vertex->SetInfluenceBone(slot, bone);
                vertex->SetInfluenceWeight(slot, shares[bone]);
            }
    }
}

// iClass must be a kind of 3D entity. The turn is about the y axis, and a null iMesh leaves the
// entity without a mesh, as for the camera and the light.
ZM3dEntity *Place(ZMContext *iContext, ZM_CLASSID iClass, const char *iName, ZMMesh *iMesh,
                  const YxVector &iPosition, float iTurn) {
    auto *entity = Create<ZM3dEntity>(iContext, iClass, iName);
    if (!entity)
        return nullptr;
    if (iMesh)
        entity->SetCurrentMesh(iMesh);
    const YxQuaternion turn(YxVector(0.0f, 1.0f, 0.0f), iTurn);
    entity->SetQuaternion(&turn);
    entity->SetPosition(&iPosition);
    return entity;
}

// The arm's object animation: out and back about the body's z axis.
ZMKeyedAnimation *Wave(ZMContext *iContext, ZM3dEntity *iArm) {
    auto *wave = Create<ZMKeyedAnimation>(iContext, ZMCID_KEYEDANIMATION, "Wave");
    auto *arm = Create<ZMObjectAnimation>(iContext, ZMCID_OBJECTANIMATION, "Wave Arm");
    if (!wave || !arm)
        return nullptr;
    const float length = kSwingFrames * kSwings;
    arm->SetLength(length);
    // A key every half swing, 21 in all: even keys are at rest, odd ones swung out. Key 1 falls on
    // frame 15 at the full angle and key 20 on frame 300 at rest, so the wave ends in the pose it
    // began with.
    for (int key = 0; key <= 2 * kSwings; ++key) {
        const YxQuaternion rotation(YxVector(0.0f, 0.0f, 1.0f), (key % 2) ? kSwingAngle : 0.0f);
        arm->AddRotationKey(key * kSwingFrames / 2.0f, &rotation);
    }
    YxVector position;
    // Read relative to the parent, so the arm must already hang from the body. The single key
    // keeps the shoulder in place while the rotation keys turn the arm.
    iArm->GetPosition(&position, iArm->GetParent());
    arm->AddPositionKey(0.0f, &position);
    arm->Set3dEntity(iArm);
    wave->AddAnimation(arm);
    wave->SetLength(length);
    // It holds its last frame rather than leave the character without one.
    wave->SetCanBeInterrupt(FALSE);
    return wave;
}

ZMERROR AddCharacter(ZMContext *iContext, ZMLevel *iLevel, ZMMaterial *iMaterial) {
    auto *character = Create<ZMCharacter>(iContext, ZMCID_CHARACTER, kSampleCharacter);
    ZMMesh *bodyMesh = Box(iContext, "Waver Body Mesh", YxVector(-0.5f, -1.0f, -0.3f),
                           YxVector(0.5f, 1.0f, 0.3f), iMaterial);
    // The box hangs down from y = 0, which puts the arm's origin at its top end, so rotating the
    // entity swings it from the shoulder.
    ZMMesh *armMesh = Box(iContext, "Waver Arm Mesh", YxVector(-0.15f, -1.4f, -0.15f),
                          YxVector(0.15f, 0.0f, 0.15f), iMaterial);
    auto *body = static_cast<ZMBodyPart *>(
        Place(iContext, ZMCID_BODYPART, kSampleBody, bodyMesh, YxVector(1.5f, -0.5f, 0.0f), 0.0f));
    // The body's side is at x = 1.5 + 0.5 = 2.0, and the arm, 0.15 to either side of 2.15, just
    // touches it.
    auto *arm = static_cast<ZMBodyPart *>(
        Place(iContext, ZMCID_BODYPART, kSampleArm, armMesh, YxVector(2.15f, 0.4f, 0.0f), 0.0f));
    // Its origin is the shoulder, where the arm turns.
    ZMMesh *sleeveMesh = Sleeve(iContext, "Waver Sleeve Mesh", iMaterial);
    ZM3dEntity *sleeve =
        Place(iContext, ZMCID_3DENTITY, kSampleSleeve, sleeveMesh, YxVector(2.15f, 0.4f, 0.0f), 0.0f);
    auto *script = Create<ZMBehavior>(iContext, ZMCID_BEHAVIOR, "Waver Script");
    // One test for all of them, before any is linked to another.
    if (!character || !body || !arm || !sleeve || !script)
        return ZMERR_INVALIDPARAMETER;
    character->AddBodyPart(body);
    // The parent is set before BindSleeve and Wave run, as both read where the arm stands.
    arm->SetParent(body);
    character->AddBodyPart(arm);
    character->SetRootBodyPart(body);
    BindSleeve(sleeve, body, arm);
    ZMKeyedAnimation *wave = Wave(iContext, arm);
    if (!wave)
        return ZMERR_INVALIDPARAMETER;
    character->AddAnimation(wave);
    character->SetActiveAnimation(wave);
    character->SetAutomaticProcess(TRUE);
    // The behavior manager steps the animations of characters that have a script.
    script->UseGraph();
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    character->AddScript(script);
    // The casts give the braced list the single element type that the loop needs.
    for (ZMSceneObject *object : {static_cast<ZMSceneObject *>(character), static_cast<ZMSceneObject *>(body),
                                  static_cast<ZMSceneObject *>(arm), static_cast<ZMSceneObject *>(sleeve)})
        iLevel->AddObject(object);
    return ZMERR_OK;
}

} // namespace

// Returns ZMERR_OK once everything is in the level. On an error, what was made so far stays in the
// context, and clearing it is left to the caller.
ZMERROR BuildSampleScene(ZMContext *iContext, ZMLevel *iLevel) {
    auto *camera = static_cast<ZMCamera *>(
        Place(iContext, ZMCID_CAMERA, "Camera", nullptr, YxVector(0.0f, 1.0f, -12.0f), 0.0f));
    auto *light = static_cast<ZMLight *>(
        Place(iContext, ZMCID_LIGHT, "Light", nullptr, YxVector(-4.0f, 6.0f, -8.0f), 0.0f));
    ZMTexture *wood = Checker(iContext, "Checker", 0xFF804020, 0xFFE0B070);
    ZMTexture *cloth = Checker(iContext, "Cloth", 0xFF205080, 0xFF70C0E0);
    ZMMaterial *crateMaterial = Material(iContext, "Crate Material", wood);
    ZMMaterial *clothMaterial = Material(iContext, "Cloth Material", cloth);
    if (!camera || !light || !crateMaterial || !clothMaterial)
        return ZMERR_INVALIDPARAMETER;
    camera->SetFov(1.0f);
    light->SetColor(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Reaches the whole scene: the farther crate's centre is about 13 units from the light.
    light->SetRange(100.0f);
    light->Active(TRUE);
    // One mesh serves both crates, so a change to its vertices shows in both.
    ZMMesh *crate = Box(iContext, "Crate Mesh", YxVector(-1, -1, -1), YxVector(1, 1, 1), crateMaterial);
    ZM3dEntity *left =
        Place(iContext, ZMCID_3DENTITY, kSampleCrates[0], crate, YxVector(-3.0f, -0.5f, 0.0f), 0.5f);
    ZM3dEntity *back =
        Place(iContext, ZMCID_3DENTITY, kSampleCrates[1], crate, YxVector(-0.5f, 2.0f, 4.0f), -0.3f);
    if (!left || !back)
        return ZMERR_INVALIDPARAMETER;
    for (ZMSceneObject *object : {static_cast<ZMSceneObject *>(camera), static_cast<ZMSceneObject *>(light),
                                  static_cast<ZMSceneObject *>(left), static_cast<ZMSceneObject *>(back)})
        iLevel->AddObject(object);
    // Comes last, and its result becomes the result of the whole build.
    return AddCharacter(iContext, iLevel, clothMaterial);
}
