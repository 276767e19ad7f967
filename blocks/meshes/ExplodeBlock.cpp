// "Explode": the faces of the owner's mesh fly apart from its barycenter
// along a curve over a duration, on a copy that gives every face its own
// vertices; at the end the object hides and shows its mesh again.

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/Morph_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

namespace Meshes {
namespace {

// The values of these four enums are positions in the lists of CreateExplodePrototype, so both
// must keep the same order. Inputs and locals are counted apart: kDuration and kElapsed are both
// 0.
enum ExplodePin { kIn, kLoopIn };
enum ExplodeOutput { kOut, kLoopOut };
enum ExplodeInput { kDuration, kCurve, kDistanceFactor, kSpreading, kRotation, kDeformation };
enum ExplodeLocal { kElapsed, kLastValue, kCurveDeltaX, kBaryCenter, kAlpha, kSavedMesh, kNewMesh };

ZMERROR CreateExplodePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Explode",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kInput, "Duration (ms)", GUID_INT, "1000"},
                           {kInput, "Explosion Curve", GUID_2DCURVE},
                           {kInput, "Max Distance Factor", GUID_FLOAT, "2"},
                           {kInput, "Spreading Direction", GUID_VECTOR},
                           {kInput, "Rotation", GUID_BOOL, "TRUE"},
                           {kInput, "Deformation", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_INT},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, "curveDeltaX", GUID_FLOAT},
                           {kLocal, "baryCenter", GUID_VECTOR},
                           {kLocal, "alpha", GUID_FLOAT},
                           {kLocal, "mesh saved", GUID_MESH},
                           {kLocal, "new mesh", GUID_MESH}},
                          0,
                          ZMExplode,
                          ExplodeCallback},
                         oPrototype);
}

ZMMesh *LocalMesh(ZMBehavior *iBlock, int iPosition) {
    return ZMMesh::Cast(iBlock->GetLocalParameterObject(iPosition));
}

// The owner lets go of the copy before it is destroyed, so it keeps no link to a dead object. The
// local is cleared in every case, which makes a second call harmless.
void DestroyCopy(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    if (ZMMesh *copy = LocalMesh(iBlock, kNewMesh)) {
        iOwner->RemoveMesh(copy);
        iBlock->GetContext()->DestroyObject(copy);
    }
    iBlock->SetLocalParameterObject(kNewMesh, nullptr);
}

// The copy whose faces fly apart becomes the owner's mesh.
void StartExplosion(ZMBehavior *iBlock, ZM3dEntity *iOwner, ZMMesh *iMesh, const ZM2dCurve *iCurve,
                    float iFactor) {
    DestroyCopy(iBlock, iOwner);
    iBlock->SetLocalParameterObject(kSavedMesh, iMesh);
    ZMMesh *copy = ZMMesh::Cast(iBlock->GetContext()->CopyObject(iMesh, nullptr, "Explode"));
    if (copy) {
        copy->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
        // ThrowFace moves corners in place; a vertex shared by two faces would be moved once for
        // each and tie them together.
        copy->DissociateAllFaces();
        iOwner->SetCurrentMesh(copy, TRUE);
        YxVector center;
        // The center is measured before any face has moved and then kept in a local, so all later
        // steps push away from the same point.
        copy->GetBaryCenter(&center);
        WriteLocal(iBlock, kBaryCenter, center);
    }
    iBlock->SetLocalParameterObject(kNewMesh, copy);
    WriteLocal(iBlock, kElapsed, 0);
    // Starting from the curve's value at 0 means the first step sees only the change since then,
    // even when the curve does not begin at 0.
    WriteLocal(iBlock, kLastValue, iCurve->GetY(0) * iFactor);
}

// The settings for one step, gathered once by ZMExplode and the same for all faces; reach is the
// mesh radius times the distance factor.
struct Throw {
    YxVector center;
    YxVector spreading;
    float reach;
    bool rotation;
    bool deformation;
};

// A random share of the reach in hundredths, at most 0.99 of it: a remainder of 50 with a reach of
// 4 gives 2.
float Kick(const Throw &iThrow) {
    return float(YxRand() % 100) * 0.01f * iThrow.reach;
}

// One face moved away from the center, turned about the line from the
// origin through its middle.
void ThrowFace(const ModifierPositions &iPositions, const int (&iCorners)[3], const Throw &iThrow,
               float iDelta) {
    YxVector direction = iPositions[iCorners[0]] - iThrow.center;
    const float length = Magnitude(direction);
    // A first corner lying exactly on the center has no direction; it stays the zero vector
    // instead of being divided by 0.
    if (length > 0)
        direction *= 1 / length;
    const YxVector spread = iThrow.spreading * (length * 0.1f);
    // One shift for the whole face keeps its shape while it flies.
    const YxVector shared = direction * (Kick(iThrow) * iDelta) + spread;
    YxVector middle(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        YxVector &p = iPositions[iCorners[i]];
        // With deformation on, the second and third corners draw a kick of their own, so the
        // triangle stretches; the first still takes the shared shift.
        p += iThrow.deformation && i > 0 ? direction * (Kick(iThrow) * iDelta) + spread : shared;
        middle += p * (1.0f / 3);
    }
    // A middle at the origin gives no axis to turn about.
    if (!iThrow.rotation || Magnitude(middle) == 0)
        return;
    YxMatrix turn;
    // The angle follows the step: a delta of 0.1 turns by 1, and a falling curve turns the face
    // back.
    Yx3DMatrixFromRotation(turn, middle, iDelta * 10);
    for (int corner : iCorners) {
        // The source is copied first because the product is written over the same position.
        const YxVector moved = iPositions[corner];
        Yx3DMultiplyMatrixVector(&iPositions[corner], turn, &moved);
    }
}

void ThrowFaces(ZMMesh *iMesh, const Throw &iThrow, float iDelta) {
    const ModifierPositions positions(iMesh);
    for (int face = 0; face < iMesh->GetFaceCount(); ++face) {
        int corners[3];
        iMesh->GetFaceVertexIndex(face, corners[0], corners[1], corners[2]);
        // Faces read from a file may name vertices the mesh does not hold.
        bool inside = true;
        // One bad index skips the whole face: with 30 positions, a corner of 30 is already
        // outside.
        for (int corner : corners)
            inside = inside && corner >= 0 && corner < positions.Count();
        if (inside)
            ThrowFace(positions, corners, iThrow, iDelta);
    }
    // The mesh is told once, after all faces have been moved.
    iMesh->VertexMove();
}

void FinishExplosion(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    // The saved mesh becomes current before the copy is destroyed, so the owner does not lose the
    // mesh it is showing.
    if (ZMMesh *saved = LocalMesh(iBlock, kSavedMesh))
        iOwner->SetCurrentMesh(saved, TRUE);
    DestroyCopy(iBlock, iOwner);
    iOwner->Show(ZMHIDE);
    iBlock->ActivateOutput(kOut);
}

} // namespace

ZMObjectDeclaration *ExplodeDeclaration() {
    return DeclareBlock(
        {"Explode", ZMGUID(0x002d010a, 0x003d010a),
         "Makes an object appear to explode by spreading out its faces from the barycenter of the "
         "object.",
         "Mesh Modifications/Deformation", ZMCID_3DOBJECT, CreateExplodePrototype});
}

int ZMExplode(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = TargetEntity(block);
    if (!owner)
        return ZMBR_TARGETERROR;
    const int duration = ReadInput(block, kDuration, 1000);
    const float factor = ReadInput(block, kDistanceFactor, 2.0f);
    const ZM2dCurve *curve = ReadInput<ZM2dCurve *>(block, kCurve, nullptr);
    if (!curve)
        return ZMBR_OK;
    if (block->IsInputActive(kIn)) {
        if (ZMMesh *current = owner->GetCurrentMesh())
            StartExplosion(block, owner, current, curve, factor);
        block->ActivateInput(kIn, FALSE);
    } else {
        block->ActivateInput(kLoopIn, FALSE);
    }
    // The current mesh is read again because StartExplosion may just have put the copy in its
    // place.
    ZMMesh *mesh = owner->GetCurrentMesh();
    if (!mesh)
        return ZMBR_GENERICERROR;
    // The starting call also makes a step, so the elapsed time after it is already one frame's
    // DeltaTime.
    const int elapsed = ReadLocal(block, kElapsed, 0) + int(iContext.DeltaTime);
    WriteLocal(block, kElapsed, elapsed);
    // No duration: the explosion is over at once.
    const float progress = duration > 0 ? float(elapsed) / float(duration) : 1.0f;
    const float value = curve->GetY(progress) * factor;
    // Positions are changed in place and keep earlier steps, so only the difference is applied:
    // going from 0.5 to 0.75 moves the faces by 0.25.
    const float delta = value - ReadLocal(block, kLastValue, 0.0f);
    WriteLocal(block, kLastValue, value);
    const Throw faces{ReadLocal(block, kBaryCenter, YxVector(0, 0, 0)),
                      ReadInput(block, kSpreading, YxVector(0, 0, 0)), mesh->GetRadius() * factor,
                      ReadInput<BOOL>(block, kRotation, TRUE) != FALSE,
                      ReadInput<BOOL>(block, kDeformation, FALSE) != FALSE};
    ThrowFaces(mesh, faces, delta);
    // The last step can overshoot, as 1010 of 1000 ms gives a progress of 1.01. A duration of 0
    // ends in the first call.
    if (elapsed >= duration)
        FinishExplosion(block, owner);
    else
        block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

int ExplodeCallback(const ZMBehaviorContext &iContext) {
    // After creation or loading no explosion is under way, so the local is emptied and DestroyCopy
    // finds nothing to destroy.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_CREATE ||
        iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        iContext.Behavior->SetLocalParameterObject(kNewMesh, nullptr);
    return ZMBR_OK;
}

} // namespace Meshes
