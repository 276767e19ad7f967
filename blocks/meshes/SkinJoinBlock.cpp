// "Skin Join": each vertex of the owner's mesh follows the vertex of a
// joined object recorded as its nearest, every frame before drawing, so
// that the joint sticks to the objects it joins.

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/SkinJoin_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Meshes {
namespace {

// Binds each vertex of the owner to a vertex of another object and copies that vertex's position
// and normal before each draw. The pairs are computed only when the block's parameters are edited,
// from where the objects stand at that moment; the On pin merely registers SkinJoinPreRender,
// which applies them. The list of joined objects, the table of pairs and the joining flag live in
// the block's local parameters, through which the edit, the frame and the draw share them.
// SkinJoinCallback keeps the registration in step with pauses, resets and scene changes.
enum SkinJoinPin { kOn, kOff };
// Positions of the local parameters, in the order CreateSkinJoinPrototype lists them; the two must
// change together.
enum SkinJoinLocal { kJoined, kCorrespondence, kJoining, kJoinedInfo };
constexpr int kThreshold = 0;
// Inputs from this one to the last are objects to join, so their number is not fixed.
constexpr int kFirstObject = 1;

// What each joined object gives the frame: its mesh points to the owner's frame.
struct JoinedInfo {
    YxMatrix toOwner;
    ZM_ID mesh;
};
// A matrix of 16 floats takes 64 bytes and the id 4. JoinedInfos sizes its buffer in multiples of
// this.
static_assert(sizeof(JoinedInfo) == 68);

ZMERROR CreateSkinJoinPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Skin Join",
                          {"On", "Off"},
                          {},
                          {{kInput, "Threshold", GUID_FLOAT, "0.2"},
                           {kInput, "Object 1", GUID_OBJECT3D},
                           {kInput, "Object 2", GUID_OBJECT3D},
                           {kLocal, "Joined Objects", GUID_OBJECTARRAY},
                           {kLocal, "Correspondance", GUID_VOIDBUF},
                           {kLocal, "Is Joining", GUID_BOOL},
                           {kLocal, "Temporary Joined Object Info", GUID_VOIDBUF}},
                          0x00000200,
                          ZMSkinJoin,
                          SkinJoinCallback},
                         oPrototype);
}

XObjectArray *Joined(ZMBehavior *iBlock) {
    return ReadLocal<XObjectArray *>(iBlock, kJoined, nullptr);
}

// Gives null for a missing list or for an object that is not a 3D entity. Callers skip such a
// position but still count it, since the table refers to objects by position.
ZM3dEntity *JoinedEntity(ZMBehavior *iBlock, int iPosition) {
    XObjectArray *joined = Joined(iBlock);
    return joined ? dynamic_cast<ZM3dEntity *>(joined->GetObject(iBlock->GetContext(), iPosition)) : nullptr;
}

int JoinedCount(ZMBehavior *iBlock) {
    XObjectArray *joined = Joined(iBlock);
    return joined ? joined->Size() : 0;
}

// The block goes along as the callback's argument, and SkinJoinPreRender casts it back. Detach
// must pass the same function and block to remove this registration.
void Attach(ZMBehavior *iBlock) {
    if (ZM3dEntity *owner = TargetEntity(iBlock))
        owner->AttachPreRenderCallBack(SkinJoinPreRender, iBlock, FALSE);
}

void Detach(ZMBehavior *iBlock) {
    if (ZM3dEntity *owner = TargetEntity(iBlock))
        owner->DetachPreRenderCallBack(SkinJoinPreRender, iBlock);
}

bool IsJoining(ZMBehavior *iBlock) {
    return ReadLocal<BOOL>(iBlock, kJoining, FALSE) != FALSE;
}

// The table as the block holds it: entries read from a file are checked
// one by one before use.
std::vector<SkinJoinEntry> Correspondence(ZMBehavior *iBlock) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(kCorrespondence);
    const void *bytes = local ? iBlock->GetLocalParameterReadDataPtr(kCorrespondence) : nullptr;
    // The integer division drops an incomplete entry at the end: 20 bytes give 2 entries of 8.
    std::vector<SkinJoinEntry> table(bytes ? std::size_t(local->GetDataSize()) / sizeof(SkinJoinEntry) : 0);
    if (!table.empty())
        std::memcpy(table.data(), bytes, table.size() * sizeof(SkinJoinEntry));
    return table;
}

// Room for every joined object's frame data.
JoinedInfo *JoinedInfos(ZMBehavior *iBlock, int iCount) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(kJoinedInfo);
    if (!local)
        return nullptr;
    const int size = iCount * int(sizeof(JoinedInfo));
    // The buffer is replaced only when the number of objects has changed, so an ordinary frame
    // reuses it. Three objects need 3 * 68 = 204 bytes.
    if (local->GetDataSize() != size) {
        // The extra byte keeps data() a valid pointer even when the size is 0.
        std::vector<unsigned char> zeros(std::size_t(size) + 1, 0);
        iBlock->SetLocalParameterValue(kJoinedInfo, zeros.data(), size);
    }
    return size > 0 ? static_cast<JoinedInfo *>(iBlock->GetLocalParameterWriteDataPtr(kJoinedInfo)) : nullptr;
}

// A null mesh marks an object that gives nothing this frame; FollowJoined passes over its
// vertices.
struct JoinedMesh {
    ZMMesh *mesh = nullptr;
    YxMatrix toOwner;
};

std::vector<JoinedMesh> JoinedMeshes(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    const int count = JoinedCount(iBlock);
    // One slot per list position, filled or not, so that an entry's object number indexes this
    // vector directly.
    std::vector<JoinedMesh> meshes(count);
    JoinedInfo *infos = JoinedInfos(iBlock, count);
    for (int j = 0; j < count; ++j) {
        ZM3dEntity *entity = JoinedEntity(iBlock, j);
        if (!entity)
            continue;
        // The entity's world matrix takes its points to the world, and the owner's inverse takes
        // them on into the owner's frame. Recomputed for each draw, as either may have moved.
        Yx3DMultiplyMatrix(meshes[j].toOwner, iOwner->GetInverseWorldMatrix(), entity->GetWorldMatrix());
        meshes[j].mesh = entity->GetCurrentMesh();
        if (infos)
            infos[j] = {meshes[j].toOwner, meshes[j].mesh ? meshes[j].mesh->GetID() : 0};
    }
    return meshes;
}

struct NormalArray {
    explicit NormalArray(ZMMesh *iMesh) : data(static_cast<unsigned char *>(iMesh->GetNormalsPtr(&stride))) {}
    YxVector *At(int iIndex) const {
        return data ? reinterpret_cast<YxVector *>(data + std::size_t(iIndex) * stride) : nullptr;
    }
    // Must stay declared before data: members are initialised in declaration order, and the
    // constructor's GetNormalsPtr call writes the stride while data is being initialised. Declared
    // after it, this zero would overwrite the stride.
    ZMDWORD stride = 0;
    unsigned char *data;
};

void FollowJoined(ZMMesh *iMesh, const std::vector<SkinJoinEntry> &iTable,
                  const std::vector<JoinedMesh> &iJoined) {
    const ModifierPositions positions(iMesh);
    const NormalArray normals(iMesh);
    // The mesh may have gained or lost vertices since the table was made; only those that both
    // have are moved.
    const int count = std::min(positions.Count(), int(iTable.size()));
    for (int i = 0; i < count; ++i) {
        const SkinJoinEntry entry = iTable[i];
        // Skips vertices with no partner (object -1), numbers past the current list and objects
        // without a mesh. Such vertices stay where they are.
        if (entry.object < 0 || entry.object >= int(iJoined.size()) || !iJoined[entry.object].mesh)
            continue;
        const JoinedMesh &joined = iJoined[entry.object];
        const ModifierPositions source(joined.mesh);
        if (entry.vertex < 0 || entry.vertex >= source.Count())
            continue;
        // A copy, so that the normal's tip below starts from the unmoved point even if the write
        // to positions[i] lands in the same mesh.
        const YxVector p = source[entry.vertex];
        Yx3DMultiplyMatrixVector(&positions[i], joined.toOwner, &p);
        const NormalArray sourceNormals(joined.mesh);
        YxVector *normal = normals.At(i);
        const YxVector *n = sourceNormals.At(entry.vertex);
        if (!normal || !n)
            continue;
        // The normal is carried over as the difference of two transformed points, its base and its
        // tip, which cancels the matrix's translation. The base is positions[i], so that must be
        // written first.
        const YxVector tip = p + *n;
        YxVector movedTip;
        Yx3DMultiplyMatrixVector(&movedTip, joined.toOwner, &tip);
        YxVector direction = movedTip - positions[i];
        // Normalising removes any scale in the matrix; a zero vector has no direction and is left
        // as it is.
        if (Magnitude(direction) > 0)
            direction.Normalize();
        *normal = direction;
    }
}

// Object inputs of other types become "3D Object" inputs named by index.
void RetypeObjectInputs(ZMBehavior *iBlock) {
    // Starts after the first object input, which keeps its type. Input 3, if of another type,
    // becomes "Object 3".
    for (int i = kFirstObject + 1; i < iBlock->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = iBlock->GetInputParameter(i);
        if (input->GetGUID() == GUID_OBJECT3D || input->GetGUID() == GUID_3DENTITY)
            continue;
        char name[32];
        std::snprintf(name, sizeof(name), "Object %d", i);
        input->SetGUID(GUID_OBJECT3D, FALSE, name);
        input->SetName(name);
    }
}

void CollectJoined(ZMBehavior *iBlock) {
    XObjectArray *joined = Joined(iBlock);
    if (!joined)
        return;
    // Emptied first, so that repeated edits do not pile up duplicates. Empty inputs are not
    // stored: with input 1 empty and input 2 set, the latter's object is at position 0. Table
    // entries hold these positions, so list and table are rebuilt together.
    joined->Clear();
    for (int i = kFirstObject; i < iBlock->GetInputParameterCount(); ++i)
        if (ZMObject *object = iBlock->GetInputParameterObject(i))
            joined->PushBack(object->GetID());
}

// Puts the vertices of all joined objects in world space, where they can be compared with the
// owner's whatever their own frames. Each keeps its list position and vertex index for the table.
std::vector<JoinedVertex> JoinedWorldVertices(ZMBehavior *iBlock) {
    std::vector<JoinedVertex> vertices;
    for (int j = 0; j < JoinedCount(iBlock); ++j) {
        ZM3dEntity *entity = JoinedEntity(iBlock, j);
        ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
        const ModifierPositions positions(mesh);
        for (int v = 0; v < positions.Count(); ++v) {
            JoinedVertex vertex{{}, j, v};
            Yx3DMultiplyMatrixVector(&vertex.world, entity->GetWorldMatrix(), &positions[v]);
            vertices.push_back(vertex);
        }
    }
    return vertices;
}

// The list has to be collected first, because JoinedWorldVertices and JoinedCount read it.
void RebuildCorrespondence(ZMBehavior *iBlock) {
    CollectJoined(iBlock);
    ZM3dEntity *owner = TargetEntity(iBlock);
    ZMMesh *mesh = owner ? owner->GetCurrentMesh() : nullptr;
    const ModifierPositions positions(mesh);
    std::vector<YxVector> world(positions.Count());
    for (int i = 0; i < positions.Count(); ++i)
        Yx3DMultiplyMatrixVector(&world[i], owner->GetWorldMatrix(), &positions[i]);
    // Compared with distances in world space, so scaling the owner or a joined object changes
    // which vertices are in reach.
    const float threshold = ReadInput(iBlock, kThreshold, 0.2f);
    const std::vector<SkinJoinEntry> table =
        NearestJoinedVertices(world, JoinedWorldVertices(iBlock), threshold);
    iBlock->SetLocalParameterValue(kCorrespondence, table.data(), int(table.size() * sizeof(SkinJoinEntry)));
    JoinedInfos(iBlock, JoinedCount(iBlock));
}

} // namespace

std::vector<SkinJoinEntry> NearestJoinedVertices(const std::vector<YxVector> &iVertices,
                                                 const std::vector<JoinedVertex> &iJoined, float iThreshold) {
    // Comparing squares avoids a square root per pair: a threshold of 0.2 gives 0.04, and a vertex
    // 0.15 away (0.0225) qualifies.
    const float limit = iThreshold * iThreshold;
    std::vector<SkinJoinEntry> table(iVertices.size(), SkinJoinEntry{0, -1});
    for (std::size_t i = 0; i < iVertices.size(); ++i) {
        float best = std::bit_cast<float>(0x4C7E502Au);
        // Each vertex is compared with every candidate, so the cost grows with the product of the
        // two counts; it is paid on edits, not on frames.
        for (const JoinedVertex &candidate : iJoined) {
            const YxVector d = candidate.world - iVertices[i];
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < limit && distance < best) {
                best = distance;
                table[i] = {candidate.vertex, candidate.object};
            }
        }
    }
    return table;
}

ZMObjectDeclaration *SkinJoinDeclaration() {
    return DeclareBlock({"Skin Join", ZMGUID(0x38677c72, 0x4f4715cb),
                         "Deforms a join so it sticks on the objects it's joined.",
                         "Mesh Modifications/Deformation", ZMCID_3DOBJECT, CreateSkinJoinPrototype});
}

int ZMSkinJoin(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = TargetEntity(block);
    // Only marks the block as joining and registers the callback; the table from the last edit is
    // used as it stands.
    if (TakeInput(block, kOn)) {
        WriteLocal<BOOL>(block, kJoining, TRUE);
        Attach(block);
    }
    // Tested after On, so when both pins are triggered together the block ends up off.
    if (TakeInput(block, kOff)) {
        Detach(block);
        WriteLocal<BOOL>(block, kJoining, FALSE);
        return ZMBR_OK;
    }
    // Past this test the owner is out of view. Otherwise nothing is left to do here, and the block
    // stays active to test again next frame.
    if (!owner || !owner->IsAllOutsideFrustrum())
        return ZMBR_ACTIVATENEXTFRAME;
    // A joint whose own box is out of view is drawn while an object it joins is in view.
    for (int j = 0; j < JoinedCount(block); ++j) {
        ZM3dEntity *joined = JoinedEntity(block, j);
        if (joined && !joined->IsAllOutsideFrustrum()) {
            const YxBbox box = joined->GetBoundingBox();
            // Lends the owner the box of the first visible joined object; SkinJoinPreRender clears
            // it again after moving the vertices.
            owner->SetBoundingBox(&box);
            break;
        }
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

void SkinJoinPreRender(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument) {
    auto *block = static_cast<ZMBehavior *>(iArgument);
    auto *owner = dynamic_cast<ZM3dEntity *>(iObject);
    ZMMesh *mesh = owner ? owner->GetCurrentMesh() : nullptr;
    // Without a mesh or any joined object the owner is drawn unchanged.
    if (!mesh || JoinedCount(block) == 0)
        return;
    FollowJoined(mesh, Correspondence(block), JoinedMeshes(block, owner));
    // Follows the vertex moves, because face normals depend on the new positions. Vertex normals
    // were already taken from the joined meshes by FollowJoined.
    mesh->BuildFaceNormals();
    mesh->VertexMove();
    owner->SetBoundingBox(nullptr);
}

int SkinJoinCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        WriteLocal<BOOL>(block, kJoining, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_RESET:
        // The flag is read before it is cleared, since it tells whether there is a registration to
        // remove.
        if (IsJoining(block))
            Detach(block);
        WriteLocal<BOOL>(block, kJoining, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        // Leaves the joining flag as it is, so that resuming or reactivating knows whether to
        // attach again.
        Detach(block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        if (IsJoining(block))
            Attach(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        // A block that is joining but not active in the new scene is detached too, and keeps its
        // flag.
        if (IsJoining(block) && block->IsActiveInScene(iContext.CurrentScene))
            Attach(block);
        else
            Detach(block);
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        // Inputs are given their object type before RebuildCorrespondence reads the objects from
        // them.
        RetypeObjectInputs(block);
        RebuildCorrespondence(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Meshes
