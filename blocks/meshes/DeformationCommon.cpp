// The deformers' shared steps: positions, the return to the undeformed
// mesh, the axis and its working frame, declarations and callbacks.

#include "blocks/meshes/Deformation_internal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMUtilities.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cstring>

namespace Meshes {
namespace {

// StoreLocalBox writes the box here at attach and StoredBox reads it back later, so both must keep
// using the same local.
constexpr int kBoxLocal = 1;

void StoreLocalBox(ZMBehavior *iBlock) {
    if (ZMMesh *mesh = TargetMesh(iBlock))
        WriteLocal(iBlock, kBoxLocal, mesh->GetLocalBox());
}

// Deleting an old block gives the mesh back its undeformed vertices.
void RestoreOnDelete(ZMBehavior *iBlock, int iCopyLocal) {
    ZMMesh *mesh = TargetMesh(iBlock);
    // Only versions below kSceneResetVersion restore from a copy, and the mesh is told of moved
    // vertices only when RestoreVertexCopy found one to use.
    if (iBlock->GetVersion() < kSceneResetVersion && mesh && RestoreVertexCopy(iBlock, mesh, iCopyLocal))
        mesh->ModifierVertexMove(TRUE, TRUE);
}

} // namespace

ModifierPositions::ModifierPositions(ZMMesh *iMesh) {
    if (!iMesh)
        return;
    m_Data = static_cast<unsigned char *>(iMesh->GetModifierVertices(&m_Stride));
    // Without vertex data the count stays 0, so loops up to Count() never touch the null pointer.
    m_Count = m_Data ? iMesh->GetModifierVertexCount() : 0;
}

ZMMesh *TargetMesh(ZMBehavior *iBlock) {
    ZM3dEntity *entity = TargetEntity(iBlock);
    return entity ? entity->GetCurrentMesh() : nullptr;
}

void ResetMesh(const ZMBehaviorContext &iContext, ZMBehavior *iBlock, ZMMesh *iMesh, int iCopyLocal,
               bool iWholeMesh) {
    // Old blocks end here whether or not the copy could be read; the scene's initial value is not
    // tried for them.
    if (iBlock->GetVersion() < kSceneResetVersion) {
        RestoreVertexCopy(iBlock, iMesh, iCopyLocal);
        return;
    }
    ZMStateChunk *initial =
        iContext.CurrentScene ? iContext.CurrentScene->GetObjectInitialValue(iMesh) : nullptr;
    // A mesh without an initial value in the current scene keeps its present vertices.
    if (initial && iWholeMesh)
        ZMReadObjectState(iMesh, initial);
    else if (initial)
        iMesh->LoadVertices(initial);
}

bool RestoreVertexCopy(ZMBehavior *iBlock, ZMMesh *iMesh, int iCopyLocal) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(iCopyLocal);
    const void *bytes = local ? iBlock->GetLocalParameterReadDataPtr(iCopyLocal) : nullptr;
    if (!bytes || local->GetDataSize() < int(sizeof(YxVector)))
        return false;
    // The copy comes from a file: never more vertices than it holds.
    const ModifierPositions positions(iMesh);
    // With 12-byte vectors, a 130-byte copy holds 10 whole vertices and the last 10 bytes are
    // ignored; a mesh of 8 positions then takes 8.
    const int count = std::min(positions.Count(), local->GetDataSize() / int(sizeof(YxVector)));
    // The copy is tightly packed while the mesh steps by its own stride, so the vectors are copied
    // one by one; memcpy also needs no alignment of the source.
    for (int i = 0; i < count; ++i)
        std::memcpy(&positions[i], static_cast<const unsigned char *>(bytes) + i * sizeof(YxVector),
                    sizeof(YxVector));
    return true;
}

YxBbox StoredBox(ZMBehavior *iBlock) {
    return ReadLocal(iBlock, kBoxLocal, YxBbox());
}

int AxisIndex(const YxVector &iAxis) {
    // The first component that is not exactly zero wins, whatever its size or sign: (0, -0.5, 2)
    // gives 1.
    for (int k = 0; k < 3; ++k)
        if (iAxis[k] != 0)
            return k;
    return -1;
}

WorkingFrame MakeWorkingFrame(const FrameTurns &iTurns, int iAxis) {
    // Axis 2, and also the -1 of AxisIndex, keeps both matrices at identity with turned false, so
    // DeformInFrame skips both multiplications.
    WorkingFrame frame{YxMatrix::Identity(), YxMatrix::Identity(), iAxis == 0 || iAxis == 1};
    if (iAxis == 0)
        Yx3DMatrixFromRotation(frame.to, iTurns.xAxis, iTurns.xAngle);
    else if (iAxis == 1)
        Yx3DMatrixFromRotation(frame.to, iTurns.yAxis, iTurns.yAngle);
    Yx3DInverseMatrix(frame.back, frame.to);
    return frame;
}

ZMObjectDeclaration *DeclareDeformer(const BlockDescription &iBlock, bool iZeroAuthor) {
    ZMObjectDeclaration *declaration = DeclareBlock(iBlock);
    if (iZeroAuthor)
        declaration->SetAuthorGuid(ZMGUID(0, 0));
    return declaration;
}

int DeformerCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_DELETE)
        RestoreOnDelete(iContext.Behavior, 0);
    else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_ATTACH)
        StoreLocalBox(iContext.Behavior);
    return ZMBR_OK;
}

// Local 1 holds the vertex copy here, where DeformerCallback keeps its box, so the two callbacks
// cannot stand in for each other.
int SineDeformCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        RestoreOnDelete(block, 1);
        break;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        if (TargetMesh(block))
            WriteLocal(block, 0, 0.0f);
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        WriteLocal(block, 0, 0.0f);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Meshes
