// "Merge Mesh" appends another object's mesh to the target's, in the
// target's frame; "Get Nearest Vertex" picks the corner of a face closest
// to a local position.

#include "blocks/bbaddons2/BBAddons2_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>

namespace BBAddons2 {

namespace {

// Faces index their vertices in 16 bits.
constexpr int kMaxVertices = 65535;

// The positions in this list are the indices ZMMergeMesh reads by. Inputs and settings are
// numbered apart: the object is input 0 and the flag is setting 0.
ZMERROR CreateMergeMeshPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Merge Mesh",
                          {"In"},
                          {"Out"},
                          {{kInput, "3D Object", GUID_OBJECT3D},
                           {kSetting, "Destroy Parameter Mesh (only if no shared):", GUID_BOOL}},
                          0x40000,
                          ZMMergeMesh},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// ZMGetNearestVertex reads the face as input 0 and the position as input 1, and writes output 0,
// so the order here must match.
ZMERROR CreateGetNearestVertexPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Nearest Vertex",
                          {"In"},
                          {"Out"},
                          {{kInput, "Face", GUID_INT, "0"},
                           {kInput, "Local Position", GUID_VECTOR, "0,0,0"},
                           {kOutput, "Vertex Index", GUID_INT}},
                          0x40000,
                          ZMGetNearestVertex},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// One per-vertex array of a mesh: its base and byte stride.
struct VertexArray {
    // Null means that the mesh has no such array; CopyVertices then skips it.
    BYTE *base = nullptr;
    ZMDWORD stride = 0;
};

using ArrayGetter = void *(ZMMesh::*)(ZMDWORD *);
VertexArray ArrayOf(ZMMesh *iMesh, ArrayGetter iGet) {
    VertexArray array;
    array.base = static_cast<BYTE *>((iMesh->*iGet)(&array.stride));
    return array;
}
// AppendVertices passes -1 for the coordinates outside the added channels; AppendChannels passes
// channel numbers from 0 up.
VertexArray CoordinatesOf(ZMMesh *iMesh, int iChannel) {
    VertexArray array;
    array.base = static_cast<BYTE *>(iMesh->GetTextureCoordinatesPtr(&array.stride, iChannel));
    return array;
}

// Copies iCount elements of iSize bytes from the source's first ones to the
// destination's from iFirst on; nothing when either array is missing.
void CopyVertices(const VertexArray &iTo, int iFirst, const VertexArray &iFrom, int iCount, size_t iSize) {
    if (!iTo.base || !iFrom.base)
        return;
    // Elements are copied singly because the two strides may differ and other data may lie between
    // the elements. The casts to size_t keep the byte offsets out of int arithmetic.
    for (int i = 0; i < iCount; ++i)
        std::memcpy(iTo.base + size_t(iFirst + i) * iTo.stride, iFrom.base + size_t(i) * iFrom.stride, iSize);
}

// The mesh ioA must already have room for iFirst + iCount vertices. Colours and texture
// coordinates are copied as they are; normals and positions are copied first and then converted in
// place, on the appended range only.
void AppendVertices(ZMMesh *ioA, ZMMesh *iB, int iFirst, int iCount, const YxMatrix &iBToA) {
    const ArrayGetter colours[] = {&ZMMesh::GetColorsPtr, &ZMMesh::GetSpecularColorsPtr};
    for (ArrayGetter get : colours)
        CopyVertices(ArrayOf(ioA, get), iFirst, ArrayOf(iB, get), iCount, sizeof(DWORD));
    const VertexArray normals = ArrayOf(ioA, &ZMMesh::GetNormalsPtr);
    const VertexArray positions = ArrayOf(ioA, &ZMMesh::GetPositionsPtr);
    CopyVertices(normals, iFirst, ArrayOf(iB, &ZMMesh::GetNormalsPtr), iCount, sizeof(YxVector));
    CopyVertices(positions, iFirst, ArrayOf(iB, &ZMMesh::GetPositionsPtr), iCount, sizeof(YxVector));
    CopyVertices(CoordinatesOf(ioA, -1), iFirst, CoordinatesOf(iB, -1), iCount, 2 * sizeof(float));
    // Normals are directions and get the rotation without the translation: an object 5 units away
    // shifts its positions by 5, but its normals must not move.
    if (normals.base) {
        auto *first = reinterpret_cast<YxVector *>(normals.base + size_t(iFirst) * normals.stride);
        Yx3DRotateVectorMany(first, iBToA, first, iCount, int(normals.stride));
    }
    if (positions.base) {
        auto *first = reinterpret_cast<YxVector *>(positions.base + size_t(iFirst) * positions.stride);
        Yx3DMultiplyMatrixVectorMany(first, iBToA, first, iCount, int(positions.stride));
    }
}

// Both face counts are read before the resize, which also keeps the loop finite when ioA and iB
// are the same mesh. Corners shift by the number of vertices ioA had before: with 100 of them,
// corner 2 of iB becomes 102.
void AppendFaces(ZMMesh *ioA, ZMMesh *iB, int iVertexOffset) {
    const int fA = ioA->GetFaceCount();
    const int fB = iB->GetFaceCount();
    ioA->SetFaceCount(fA + fB);
    for (int j = 0; j < fB; ++j) {
        int v1, v2, v3;
        iB->GetFaceVertexIndex(j, v1, v2, v3);
        ioA->SetFaceVertexIndex(fA + j, v1 + iVertexOffset, v2 + iVertexOffset, v3 + iVertexOffset);
        ioA->SetFaceMaterial(fA + j, iB->GetFaceMaterial(j));
    }
}

// Relies on the vertices having been added already, so that a new channel has coordinates for
// them. Added channels are taken to go to the end: with 2 channels in ioA, channel 0 of iB becomes
// channel 2.
void AppendChannels(ZMMesh *ioA, ZMMesh *iB, int iFirst, int iCount) {
    const int cA = ioA->GetChannelCount();
    const int cB = iB->GetChannelCount();
    for (int k = 0; k < cB; ++k) {
        ioA->AddChannel(iB->GetChannelMaterial(k), FALSE);
        const int channel = cA + k;
        ioA->ActivateChannel(channel, iB->IsChannelActive(k));
        ioA->SetChannelSourceBlend(channel, iB->GetChannelSourceBlend(k));
        ioA->SetChannelDestBlend(channel, iB->GetChannelDestBlend(k));
        CopyVertices(CoordinatesOf(ioA, channel), iFirst, CoordinatesOf(iB, k), iCount, 2 * sizeof(float));
        ioA->UVChanged(channel);
    }
}

// The counts are those from before the vertices were appended (the mesh
// keeps one weight per vertex as its vertex count changes).
void AppendWeights(ZMMesh *ioA, ZMMesh *iB, int wA, int wB) {
    ioA->SetVertexWeightsCount(wA + wB);
    const float *from = iB->GetVertexWeightsPtr();
    // Both pointers are fetched after the resize, since growing the array may move it, and iB can
    // be the same mesh as ioA.
    float *to = ioA->GetVertexWeightsPtr();
    if (wB && from && to)
        std::memmove(to + wA, from, size_t(wB) * sizeof(float));
}

// Whether an entity other than iLeaving still holds the mesh.
bool UsedElsewhere(ZMContext *iContext, ZMMesh *iMesh, ZM3dEntity *iLeaving) {
    const XObjectPointerArray &entities = iContext->GetObjectListByType(ZMCID_3DENTITY, TRUE);
    for (int e = 0; e < entities.Size(); ++e) {
        auto *entity = static_cast<ZM3dEntity *>(entities[e]);
        if (entity == iLeaving)
            continue;
        // Looks through all meshes an entity lists, not just its current one. The merge target
        // counts too, so a mesh it lists is kept.
        for (int i = 0; i < entity->GetMeshCount(); ++i)
            if (entity->GetMesh(i) == iMesh)
                return true;
    }
    return false;
}

void Merge(ZMMesh *ioA, ZMMesh *iB, const YxMatrix &iBToA) {
    // Two objects can share one mesh, so the counts are taken before anything grows. A shared mesh
    // of 8 vertices grows to 16, and its vertices 0 to 7 are copied to 8 to 15.
    const int nA = ioA->GetVertexCount();
    const int nB = iB->GetVertexCount();
    const int wA = ioA->GetVertexWeightsCount();
    const int wB = iB->GetVertexWeightsCount();
    ioA->SetVertexCount(nA + nB);
    if (nA + nB)
        AppendVertices(ioA, iB, nA, nB, iBToA);
    // Comes after the vertices, because the new faces refer to indices from nA on.
    AppendFaces(ioA, iB, nA);
    AppendChannels(ioA, iB, nA, nB);
    AppendWeights(ioA, iB, wA, wB);
}

void Refresh(ZMMesh *ioMesh) {
    ioMesh->NormalChanged();
    ioMesh->ColorChanged();
    ioMesh->VertexMove();
    ioMesh->UVChanged(-1);
    // The appended faces received corners and a material but no normal, so face normals are
    // computed once all positions and faces are in place.
    ioMesh->BuildFaceNormals();
    ioMesh->Consolidate();
}

// The squared distance, or infinity when it is not a number, so that it never wins.
float SquaredDistance(const YxVector &iA, const YxVector &iB) {
    const float dx = iA.x - iB.x, dy = iA.y - iB.y, dz = iA.z - iB.z;
    const float d = dx * dx + dy * dy + dz * dz;
    // A comparison with NaN is false, so a NaN kept as the best distance could not be beaten by a
    // later corner; infinity can. The square root is left out because it would not change which
    // corner is nearest.
    return std::isnan(d) ? INFINITY : d;
}

} // namespace

ZMObjectDeclaration *MergeMeshDeclaration() {
    return DeclareBlock({"Merge Mesh", ZMGUID(0x6a8072ea, 0x0a3631fe),
                         "Merge the owner mesh with the mesh of the given entity.",
                         "Mesh Modifications/Basic", ZMCID_3DOBJECT, CreateMergeMeshPrototype});
}

ZMObjectDeclaration *GetNearestVertexDeclaration() {
    return DeclareBlock({"Get Nearest Vertex", ZMGUID(0x55a34a57, 0x3d5539f4),
                         "Get the nearest vertex of a face of a given position.", "Mesh Modifications/Basic",
                         ZMCID_MESH, CreateGetNearestVertexPrototype});
}

// The output is activated only after a merge; on the early returns it stays off and both objects
// remain as they were.
int ZMMergeMesh(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *target = TargetEntity(block);
    ZM3dEntity *other = InputEntity(block, 0);
    // An object merged into itself would be destroyed under its own merged mesh.
    if (!target || !other || target == other)
        return ZMBR_OK;
    YxMatrix otherToTarget;
    // Takes a point from the other object's frame to the world and from there to the target's
    // frame. With unrotated, unscaled objects at x = 10 (target) and x = 13, the other's origin
    // lands at x = 3.
    Yx3DMultiplyMatrix(otherToTarget, target->GetInverseWorldMatrix(), other->GetWorldMatrix());
    ZMMesh *a = target->GetCurrentMesh();
    ZMMesh *b = other->GetCurrentMesh();
    // Checked before the first change, so a refused pair, such as 40000 and 30000 vertices, is not
    // left half merged.
    if (!a || !b || a->GetVertexCount() + b->GetVertexCount() > kMaxVertices)
        return ZMBR_OK;
    Merge(a, b, otherToTarget);
    ZMContext *context = iContext.Context;
    // Decided while the other object still exists, which is why it is passed as the one to ignore.
    // The search through the entities runs only when the setting is on.
    const bool destroyMesh = ReadLocal<BOOL>(block, 0, FALSE) && !UsedElsewhere(context, b, other);
    // The object goes whatever the setting says, and before its mesh, so it does not hold a
    // destroyed mesh in between.
    context->DestroyObjectByID(other->GetID(), 0, nullptr);
    if (destroyMesh)
        context->DestroyObjectByID(b->GetID(), 0, nullptr);
    Refresh(a);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int ZMGetNearestVertex(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Runs before the checks, so it also happens when the target or the face turns out to be
    // unusable.
    PassOn(block);
    auto *mesh = dynamic_cast<ZMMesh *>(block->GetTarget());
    if (!mesh)
        return ZMBR_TARGETERROR;
    // A face number out of range leaves the output value as it was and is not reported as an
    // error.
    const int face = ReadInput<int>(block, 0, 0);
    if (face < 0 || face >= mesh->GetFaceCount())
        return ZMBR_OK;
    const YxVector position = ReadInput<YxVector>(block, 1, YxVector(0, 0, 0));
    int corners[3];
    mesh->GetFaceVertexIndex(face, corners[0], corners[1], corners[2]);
    // This is a corner number from 0 to 2, turned into a mesh index only at the end: with corners
    // 7, 12 and 9, a best of 1 gives 12.
    int best = 0;
    float bestDistance = SquaredDistance(position, mesh->GetFaceVertex(face, 0));
    for (int k = 1; k < 3; ++k) {
        const float distance = SquaredDistance(position, mesh->GetFaceVertex(face, k));
        // The strict comparison keeps the earlier corner on a tie, and corner 0 when all distances
        // are infinite.
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    WriteOutput(block, 0, corners[best]);
    return ZMBR_OK;
}

} // namespace BBAddons2
