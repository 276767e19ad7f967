// "Solid Trail": a ribbon of 41 vertex pairs behind the owner. Its head
// pair follows the two vertices of the owner's mesh that lie farthest
// apart; every update moves the pairs one step back, narrowing them, and
// colours them from black at the tail toward "Color" at the head.

#include "blocks/visuals/Effects_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace Visuals {
namespace {

// Draws a ribbon behind a 3D entity from a mesh, an entity and an additive material that the block
// makes for itself. The callback builds them on attach or load and destroys them on detach or
// delete, while the block function runs frame by frame and has Advance shift the ribbon. State
// lives in the block's locals: the trail entity, through which mesh and material are reached, the
// two followed vertex indices, a frame countdown and an active flag. CreateTrail must have stored
// the entity and the indices before ResetTrail can place the ribbon.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
// The values are positions, so they must keep the order in which CreateSolidTrailPrototype lists
// its inputs. Local does the same for the locals, counted from zero again.
enum Parameter { kWidthAttenuation, kLength, kColor, kFrameDelay, kTexture };
enum Local { kObject, kFirstPoint, kSecondPoint, kFrameDelayCount, kActive };

// Pair k owns vertices 2k and 2k + 1, which makes 82 vertices. The 40 gaps between neighbouring
// pairs take two triangles each, which makes 80 faces.
constexpr int kPairs = 41;
constexpr int kVertices = 2 * kPairs;
constexpr int kFaces = 2 * (kPairs - 1);

ZM3dEntity *Owner(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetOwner());
}
ZM3dEntity *TrailEntity(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetLocalParameterObject(kObject));
}
// Goes through the entity in the locals, so it yields null once DestroyTrail has cleared that
// local.
ZMMesh *TrailMesh(ZMBehavior *iBlock) {
    ZM3dEntity *entity = TrailEntity(iBlock);
    return entity ? entity->GetCurrentMesh() : nullptr;
}

// The scale dims the colour channels while alpha stays 1. MakeMaterial blends by adding, so a
// scale of 0 gives black, which adds nothing to the picture and makes that part of the ribbon
// vanish.
DWORD Opaque(const YxColor &iColor, float iScale) {
    return YxColor(iColor.r * iScale, iColor.g * iScale, iColor.b * iScale, 1).GetRGBA();
}

// The vertices of the owner's current mesh that the trail follows, in world space.
bool FollowedPoints(ZMBehavior *iBlock, YxVector &oFirst, YxVector &oSecond) {
    ZM3dEntity *owner = Owner(iBlock);
    ZMMesh *mesh = owner ? owner->GetCurrentMesh() : nullptr;
    const int count = mesh ? mesh->GetVertexCount() : 0;
    // The indices come from the mesh CreateTrail saw, and the owner may have a smaller one by now,
    // hence the range test. It covers a missing owner or mesh too: count is then 0, no index
    // passes and the null pointers are not reached.
    const int first = ReadLocal(iBlock, kFirstPoint, 0), second = ReadLocal(iBlock, kSecondPoint, 0);
    if (first < 0 || second < 0 || first >= count || second >= count)
        return false;
    YxVector local;
    mesh->GetVertexPosition(first, &local);
    Yx3DMultiplyMatrixVector(&oFirst, owner->GetWorldMatrix(), &local);
    mesh->GetVertexPosition(second, &local);
    Yx3DMultiplyMatrixVector(&oSecond, owner->GetWorldMatrix(), &local);
    return true;
}

// Collapses the ribbon onto the two followed points, even vertices on the first and odd ones on
// the second. Without this, a trail shown again after its owner has moved would stretch from the
// old place to the new one.
void ResetTrail(ZMBehavior *iBlock) {
    ZMMesh *mesh = TrailMesh(iBlock);
    YxVector first, second;
    if (!mesh || !FollowedPoints(iBlock, first, second))
        return;
    for (int i = 0; i < kVertices; ++i)
        mesh->SetVertexPosition(i, i % 2 == 0 ? &first : &second);
    mesh->VertexMove();
}

// The pair of vertices farthest apart, the first found on ties.
std::pair<int, int> FarthestPair(ZMMesh *iMesh) {
    const int count = iMesh->GetVertexCount();
    std::pair<int, int> best{0, 0};
    // Starting below zero lets a distance of 0 win, so a mesh whose vertices all coincide still
    // yields {0, 1}. With fewer than two vertices nothing is compared and {0, 0} comes back.
    float bestDistance = -1;
    std::vector<YxVector> points(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        iMesh->GetVertexPosition(i, &points[size_t(i)]);
    // The work grows with the square of the vertex count: 1000 vertices take 499500 comparisons.
    // Squared distances rank the same as real ones and spare the roots. Positions are in the
    // mesh's own space, so the owner's scale has no say in the choice.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const float distance = SquareMagnitude(points[size_t(j)] - points[size_t(i)]);
            if (distance > bestDistance) {
                bestDistance = distance;
                best = {i, j};
            }
        }
    return best;
}

void LayOut(ZMMesh *ioMesh, ZMMaterial *iMaterial, const YxColor &iColor) {
    // The colours that Advance writes to the vertices carry the fade, so the mesh is set to use
    // them instead of scene lighting.
    ioMesh->SetLitMode(YX_PRELITMESH);
    ioMesh->SetTransparent(TRUE);
    ioMesh->SetVertexCount(kVertices);
    ioMesh->SetFaceCount(kFaces);
    const DWORD colour = Opaque(iColor, 1);
    for (int k = 0; k < kPairs; ++k) {
        // The texture row changes after two pairs: pairs 1 and 2 get 0, pairs 3 and 4 get 1, pairs
        // 5 and 6 get 0 again. Pair 0 is handled apart and also gets 0.
        const float v = k == 0 ? 0.0f : float(((k - 1) / 2) % 2);
        for (int side = 0; side < 2; ++side) {
            ioMesh->SetVertexColor(2 * k + side, colour);
            ioMesh->SetVertexSpecularColor(2 * k + side, 0);
            ioMesh->SetVertexTextureCoordinates(2 * k + side, float(side), v);
        }
    }
    // Each pass fills the gap between two pairs. For i = 1 the faces are (0, 2, 1) and (2, 3, 1);
    // the last pass, i = 79, reaches vertex 81, the highest there is.
    for (int i = 1; i < kFaces; i += 2) {
        ioMesh->SetFaceVertexIndex(i - 1, i - 1, i + 1, i);
        ioMesh->SetFaceVertexIndex(i, i + 1, i + 2, i);
    }
    for (int face = 0; face < kFaces; ++face)
        ioMesh->SetFaceMaterial(face, iMaterial);
    ioMesh->BuildFaceNormals();
}

ZMMaterial *MakeMaterial(ZMBehavior *iBlock) {
    auto *material = static_cast<ZMMaterial *>(CreateHelperObject(iBlock, ZMCID_MATERIAL, "STMaterial"));
    if (!material)
        return nullptr;
    material->SetDiffuse(YxColor(1, 1, 1, 0.1f));
    // Two factors of one add the ribbon to what lies behind it. Depth writes are off so that
    // overlapping stretches do not hide one another, and both sides are drawn because the ribbon
    // can twist.
    material->SetSourceBlend(YXBLEND_ONE);
    material->SetDestBlend(YXBLEND_ONE);
    material->EnableAlphaBlend(TRUE);
    material->EnableZWrite(FALSE);
    material->SetTwoSided(TRUE);
    return material;
}

void DestroyTrail(ZMBehavior *iBlock) {
    ZM3dEntity *entity = TrailEntity(iBlock);
    if (!entity)
        return;
    ZMContext *context = iBlock->GetContext();
    if (ZMMesh *mesh = entity->GetCurrentMesh()) {
        // No local holds the material, so it has to be fetched from a face before the mesh is
        // destroyed.
        ZMMaterial *material = mesh->GetFaceCount() > 0 ? mesh->GetFaceMaterial(0) : nullptr;
        context->DestroyObject(mesh);
        if (material)
            context->DestroyObject(material);
    }
    context->DestroyObject(entity);
    iBlock->SetLocalParameterObject(kObject, nullptr);
}

ZMERROR CreateTrail(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = Owner(block);
    ZMMesh *followed = owner ? owner->GetCurrentMesh() : nullptr;
    if (!followed)
        return ZMBR_TARGETERROR;
    // Attach and load both lead here, so an earlier trail is removed first; storing the new entity
    // over the old one would lose the only way to reach it.
    DestroyTrail(block);
    const auto [first, second] = FarthestPair(followed);
    WriteLocal(block, kFirstPoint, first);
    WriteLocal(block, kSecondPoint, second);
    auto *mesh = static_cast<ZMMesh *>(CreateHelperObject(block, ZMCID_MESH, "STMesh"));
    auto *entity = static_cast<ZM3dEntity *>(CreateHelperObject(block, ZMCID_3DENTITY, "STEntity"));
    ZMMaterial *material = MakeMaterial(block);
    if (mesh)
        LayOut(mesh, material, ReadInput(block, kColor, YxColor(1, 0, 0, 0)));
    if (entity) {
        entity->SetCurrentMesh(mesh);
        block->SetLocalParameterObject(kObject, entity);
        if (iContext.CurrentScene)
            iContext.CurrentScene->AddObjectToScene(entity, TRUE);
    }
    // Needs the entity and both indices in the locals, so it comes after they are written.
    ResetTrail(block);
    WriteLocal<BOOL>(block, kActive, FALSE);
    return ZMERR_OK;
}

void ShowTrail(ZMBehavior *iBlock, BOOL iShow) {
    if (ZM3dEntity *entity = TrailEntity(iBlock))
        entity->Show(iShow ? ZMSHOW : ZMHIDE);
}

void MoveToScene(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TrailEntity(block);
    ZMScene *scene = iContext.CurrentScene;
    if (!entity)
        return;
    entity->RemoveFromAllScenes();
    if (!scene)
        return;
    if (block->IsActiveInScene(scene)) {
        scene->AddObjectToScene(entity, TRUE);
        if (ReadLocal<BOOL>(block, kActive, FALSE)) {
            ShowTrail(block, TRUE);
            ResetTrail(block);
        }
    } else if (ZM3dEntity *owner = Owner(block); owner && owner->IsInScene(scene)) {
        scene->AddObjectToScene(entity, TRUE);
        ShowTrail(block, TRUE);
    }
}

void Advance(ZMBehavior *iBlock, ZMMesh *iMesh) {
    const float attenuation = ReadInput(iBlock, kWidthAttenuation, 0.02f);
    const float length = ReadInput(iBlock, kLength, 0.9f);
    const YxColor colour = ReadInput(iBlock, kColor, YxColor(1, 0, 0, 0));
    if (ZMMaterial *material = iMesh->GetFaceMaterial(0))
        material->SetTexture(dynamic_cast<ZMTexture *>(iBlock->GetInputParameterObject(kTexture)));
    float c = 0;
    int counter = kPairs - 1;
    const float bright = float(kPairs - 1) * length;
    // Runs from the tail to the head, so that a pair reads its predecessor before that one is
    // overwritten. In the other direction the head pair would be copied down the whole ribbon in
    // one update.
    for (int m = kVertices - 1; m >= 3; m -= 2) {
        YxVector g, h;
        iMesh->GetVertexPosition(m - 2, &g);
        iMesh->GetVertexPosition(m - 3, &h);
        // Both ends move inward by this share of the width. At 0.02 a step keeps 96 percent, so
        // about a fifth of the head's width is left after 40 steps; at 0.5 the two sides meet.
        const YxVector d = (g - h) * attenuation;
        const YxVector a = h + d, b = g - d;
        iMesh->SetVertexPosition(m - 1, &a);
        iMesh->SetVertexPosition(m, &b);
        iMesh->SetVertexColor(m - 1, Opaque(colour, c));
        iMesh->SetVertexColor(m, Opaque(colour, c));
        // The counter equals the pair's index. With a length of 0.9 bright is 36, so pairs 40 to
        // 35 are black and pair 1 reaches 34/36 of the colour. With a length of 0 the test never
        // passes, which also avoids the division by zero.
        if (float(counter) < bright)
            c += 1.0f / bright;
        --counter;
    }
    iMesh->VertexMove();
    YxVector first, second;
    // If the followed vertices cannot be read, the head pair stays where it was and the pairs
    // behind it close up on it.
    if (FollowedPoints(iBlock, first, second)) {
        iMesh->SetVertexPosition(0, &first);
        iMesh->SetVertexPosition(1, &second);
    }
    iMesh->SetVertexColor(0, Opaque(colour, 1));
    iMesh->SetVertexColor(1, Opaque(colour, 1));
}

} // namespace

ZMObjectDeclaration *SolidTrailDeclaration() {
    return DeclareBlock({"Solid Trail", ZMGUID(0xd00d010a, 0xe00d010a),
                         "Create a Solid Trail following the 3D Entity when it's moving.", "Visuals/FX",
                         ZMCID_3DOBJECT, CreateSolidTrailPrototype});
}

ZMERROR CreateSolidTrailPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Solid Trail",
                          {"On", "Off"},
                          {"ExitOn", "ExitOff"},
                          {{kInput, "Width attenuation", GUID_PERCENTAGE, "2"},
                           {kInput, "Length", GUID_PERCENTAGE, "90"},
                           {kInput, "Color", GUID_COLOR, "255,0,0,0"},
                           {kInput, "Frame delay", GUID_INT, "1"},
                           {kInput, "Texture", GUID_TEXTURE},
                           {kLocal, "Object id", GUID_3DENTITY},
                           {kLocal, "First point index", GUID_INT},
                           {kLocal, "Second point index", GUID_INT},
                           {kLocal, "Framedelay count", GUID_INT},
                           {kLocal, "Active", GUID_BOOL}},
                          0,
                          ZMSolidTrail,
                          ZMSolidTrailCallback},
                         oPrototype);
}

int ZMSolidTrail(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Off is handled first and returns, so it wins when both inputs are set. No further frame is
    // requested, which ends the updates.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        ShowTrail(block, FALSE);
        WriteLocal<BOOL>(block, kActive, FALSE);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn)) {
        // Collapsing the ribbon before it is shown keeps its former shape from appearing.
        ResetTrail(block);
        block->ActivateOutput(kExitOn);
        ShowTrail(block, TRUE);
        WriteLocal<BOOL>(block, kActive, TRUE);
    }
    const int pending = ReadLocal(block, kFrameDelayCount, 0);
    if (pending > 0) {
        WriteLocal(block, kFrameDelayCount, pending - 1);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    // With a delay of 3 this stores 2, the next two calls count down to 0 and the third advances
    // again. Zero or negative delays count as 1, an update on each call.
    WriteLocal(block, kFrameDelayCount, std::max(1, ReadInput(block, kFrameDelay, 1)) - 1);
    // Advance addresses vertices up to 81 and face 0 without checks, so a mesh of another size is
    // left alone.
    if (ZMMesh *mesh = TrailMesh(block); mesh && mesh->GetVertexCount() == kVertices)
        Advance(block, mesh);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMSolidTrailCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        return CreateTrail(iContext);
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyTrail(block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // Pausing and deactivating hide the trail but leave the flag as it is, which is how a
        // running trail is known here and shown again.
        if (ReadLocal<BOOL>(block, kActive, FALSE)) {
            ShowTrail(block, TRUE);
            ResetTrail(block);
        }
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
        ResetTrail(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        MoveToScene(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        if (ReadLocal<BOOL>(block, kActive, FALSE))
            ShowTrail(block, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
        ShowTrail(block, FALSE);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace Visuals
