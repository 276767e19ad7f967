// The blocks that build the current mesh from other meshes: "Mesh Morpher"
// between two meshes into a working copy, "Multi Mesh Morpher" blending any
// number of them into the current mesh.

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/Morph_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <string>

namespace Meshes {
namespace {

constexpr const char *kCategory = "Mesh Modifications/Deformation";

// These are positions in the prototype's input list, so the two orders must change together.
enum MorpherInput { kStart, kEnd, kEffect, kVertexNormals, kFaceNormals };
// Locals are counted apart from the inputs and start again at 0.
enum MorpherLocal { kInitialMesh, kCreatedMesh };
// Settings are read with ReadLocal and ReadInput does not reach them, so these positions count the
// settings and not the four inputs before them.
enum MultiSetting { kMeshCount, kCalculateNormals, kRelative };

ZMERROR CreateMeshMorpherPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mesh Morpher",
                          {"In"},
                          {"Out"},
                          {{kInput, "Start Mesh", GUID_MESH},
                           {kInput, "End Mesh", GUID_MESH},
                           {kInput, "Effect Value", GUID_PERCENTAGE, "50"},
                           {kInput, "Calculate Vertices Normals", GUID_BOOL, "FALSE"},
                           {kInput, "Calculate Faces Normals", GUID_BOOL, "FALSE"},
                           {kLocal, "initial mesh", GUID_MESH},
                           {kLocal, "created mesh", GUID_MESH}},
                          0,
                          ZMMeshMorpher,
                          MeshMorpherCallback},
                         oPrototype);
}

ZMERROR CreateMultiMeshMorpherPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Multi Mesh Morpher",
                          {"In"},
                          {"Out"},
                          {{kInput, "Mesh 1", GUID_MESH},
                           {kInput, "Coef 1", GUID_FLOAT, "0"},
                           {kInput, "Mesh 2", GUID_MESH},
                           {kInput, "Coef 2", GUID_FLOAT, "1"},
                           {kSetting, "Mesh Count", GUID_INT, "2"},
                           {kSetting, "Calculate Normals", GUID_BOOL, "TRUE"},
                           {kSetting, "Use Relative Morphing", GUID_BOOL, "FALSE"}},
                          0x04040000,
                          ZMMultiMeshMorpher,
                          MultiMeshMorpherCallback},
                         oPrototype);
}

ZMMesh *InputMesh(ZMBehavior *iBlock, int iPosition) {
    return ZMMesh::Cast(iBlock->GetInputParameterObject(iPosition));
}

ZMMesh *LocalMesh(ZMBehavior *iBlock, int iPosition) {
    return ZMMesh::Cast(iBlock->GetLocalParameterObject(iPosition));
}

// The block functions return this result directly, so a refused run ends before PassOn.
int Refuse(ZMBehavior *iBlock, const char *iText) {
    iBlock->GetContext()->OutputToConsole(iText, TRUE);
    return ZMBR_PARAMETERERROR;
}

// The console text of the first reason the two meshes cannot be morphed;
// null when they can.
const char *MorphRefusal(ZMMesh *iStart, ZMMesh *iEnd) {
    // The null checks come first because the later tests call methods on both meshes.
    if (!iStart)
        return "You must provide a starting mesh";
    if (!iEnd)
        return "You must provide an ending mesh";
    if (iStart->GetClassID() != iEnd->GetClassID())
        return "Starting mesh and Ending Mesh must have the same type";
    // Vertices are paired by index when morphing, so the counts have to be equal and not merely
    // large enough.
    if (iStart->GetModifierVertexCount() != iEnd->GetModifierVertexCount())
        return "Starting mesh and Ending Mesh must have the same vertices number";
    return nullptr;
}

// The working copy, kept while it has the start mesh's vertex count.
ZMMesh *WorkingMesh(ZMBehavior *iBlock, ZMMesh *iStart) {
    ZMMesh *working = LocalMesh(iBlock, kCreatedMesh);
    // Reusing the copy means repeated runs only move its vertices; an object is copied again only
    // when the vertex count changes.
    if (working && working->GetModifierVertexCount() == iStart->GetModifierVertexCount())
        return working;
    ZMContext *context = iBlock->GetContext();
    if (working)
        context->DestroyObject(working);
    // The copy is taken from the start mesh, so its vertex count matches from the outset.
    working = ZMMesh::Cast(context->CopyObject(iStart));
    if (working) {
        // A std::string must not be built from a null pointer, so a nameless start mesh counts as
        // an empty name and the copy is called "_Morpher".
        working->SetName((std::string(iStart->GetName() ? iStart->GetName() : "") + "_Morpher").c_str());
        working->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    }
    // Stored even when the copy failed: the null then replaces the pointer to the working mesh
    // that was destroyed above.
    iBlock->SetLocalParameterObject(kCreatedMesh, working);
    return working;
}

// Unit normals are kept as they are when the blend gives none.
void BlendNormal(YxVector &oNormal, const YxVector &iStart, const YxVector &iEnd, float iRatio) {
    YxVector n = iStart + (iEnd - iStart) * iRatio;
    // Opposite normals cancel halfway: (0,0,1) and (0,0,-1) at a ratio of 0.5 give a zero vector,
    // which has no direction to normalize.
    if (Magnitude(n) > 0) {
        n.Normalize();
        oNormal = n;
    }
}

// A view of a mesh's normals by index. It owns nothing and holds only the pointer and stride the
// mesh gave it, so it is meant for use within one function.
struct Normals {
    explicit Normals(ZMMesh *iMesh) : data(static_cast<unsigned char *>(iMesh->GetNormalsPtr(&stride))) {}
    YxVector &operator[](int iIndex) const {
        // The stride is in bytes, hence the arithmetic on a byte pointer; normals may lie among
        // other vertex data.
        return *reinterpret_cast<YxVector *>(data + std::size_t(iIndex) * stride);
    }
    // Must be declared before data. Members are initialised in this order, and the initialiser of
    // data has GetNormalsPtr write the stride; the other way round this 0 would overwrite it.
    ZMDWORD stride = 0;
    unsigned char *data;
};

// Writes the blend of the two meshes into the working copy: positions first, then normals if
// asked. The sources are read afresh each time, so runs do not build on one another.
void Morph(ZMMesh *oWorking, ZMMesh *iStart, ZMMesh *iEnd, float iRatio, bool iNormals) {
    const ModifierPositions out(oWorking), start(iStart), end(iEnd);
    // The smallest of the three counts bounds both loops, so no mesh is indexed past its end.
    const int count = std::min({out.Count(), start.Count(), end.Count()});
    // The ratio is not clamped: from 0 to 10 a ratio of 0.25 gives 2.5, and 1.5 gives 15, beyond
    // the end mesh.
    for (int i = 0; i < count; ++i)
        out[i] = start[i] + (end[i] - start[i]) * iRatio;
    if (!iNormals)
        return;
    const Normals normals(oWorking), startNormals(iStart), endNormals(iEnd);
    // If one of the three has no normals, they are left alone, while the positions above are
    // already written.
    if (!normals.data || !startNormals.data || !endNormals.data)
        return;
    for (int i = 0; i < count; ++i)
        BlendNormal(normals[i], startNormals[i], endNormals[i], iRatio);
}

// The pairs of mesh and coefficient after the first.
int PairCount(ZMBehavior *iBlock) {
    // Pair 0 is counted as well: the prototype's four inputs give 2. An odd input at the end would
    // be dropped by the division.
    return iBlock->GetInputParameterCount() / 2;
}

// The mesh of the pair when it holds at least the current mesh's vertices.
ZMMesh *PairMesh(ZMBehavior *iBlock, int iPair, int iCount) {
    // Pair n has its mesh at input 2n and its coefficient at 2n + 1.
    ZMMesh *mesh = InputMesh(iBlock, 2 * iPair);
    // A larger mesh is accepted, and its surplus vertices are ignored, because the loops run to
    // the current mesh's count.
    return mesh && mesh->GetModifierVertexCount() >= iCount ? mesh : nullptr;
}

// Loops over the output's count only, so iMesh must hold at least as many vertices. MorphAbsolute
// ensures this through PairMesh.
void AddScaled(const ModifierPositions &ioOut, const ModifierPositions &iMesh, float iScale) {
    for (int i = 0; i < ioOut.Count(); ++i)
        ioOut[i] += iMesh[i] * iScale;
}

// Adds to the base each other mesh's difference from it, times its coefficient. A base coordinate
// of 10, another mesh's 14 and a coefficient of 0.5 give 12. The coefficient of pair 0 plays no
// part.
void MorphRelative(ZMBehavior *iBlock, ZMMesh *iCurrent, ZMMesh *iBase) {
    const ModifierPositions out(iCurrent), base(iBase);
    // Starting from the base on each run discards the previous result, so offsets do not pile up
    // from frame to frame.
    for (int i = 0; i < out.Count(); ++i)
        out[i] = base[i];
    for (int pair = 1; pair < PairCount(iBlock); ++pair) {
        ZMMesh *mesh = PairMesh(iBlock, pair, out.Count());
        const float k = ReadInput(iBlock, 2 * pair + 1, 0.0f);
        // An unreadable coefficient counts as 0, so such a pair is passed over just like one with
        // no usable mesh.
        if (!mesh || k == 0)
            continue;
        const ModifierPositions other(mesh);
        for (int i = 0; i < out.Count(); ++i)
            out[i] += (other[i] - base[i]) * k;
    }
}

// Writes the weighted mean of the meshes: each is scaled by its coefficient over the sum of the
// coefficients.
void MorphAbsolute(ZMBehavior *iBlock, ZMMesh *iCurrent, ZMMesh *iBase) {
    std::vector<float> coefficients;
    float coefficient = 1.0f;
    float sum = 0;
    for (int pair = 0; pair < PairCount(iBlock); ++pair) {
        // The previous coefficient is the fallback, so one that cannot be read repeats the one
        // before it, or 1 for the first pair.
        coefficient = ReadInput(iBlock, 2 * pair + 1, coefficient);
        coefficients.push_back(coefficient);
        sum += coefficient;
    }
    // Coefficients 1 and 3 give q = 0.25 and weights of 0.25 and 0.75. A sum of exactly 0, as with
    // 1 and -1, cannot be divided by, so the coefficients are then used unscaled.
    const float q = sum == 0 || iBlock->GetInputParameterCount() < 2 ? 1.0f : 1 / sum;
    const ModifierPositions out(iCurrent), base(iBase);
    const float first = coefficients.empty() ? 1.0f : coefficients[0];
    // Assigns where the later pairs add, which clears what the current mesh held before.
    for (int i = 0; i < out.Count(); ++i)
        out[i] = base[i] * (first * q);
    for (int pair = 1; pair < PairCount(iBlock); ++pair) {
        ZMMesh *mesh = PairMesh(iBlock, pair, out.Count());
        // The coefficients were gathered over the same pair count, so this index is always in
        // range.
        if (mesh && coefficients[pair] != 0)
            AddScaled(out, ModifierPositions(mesh), coefficients[pair] * q);
    }
}

void NamePair(char *oName, std::size_t iSize, const char *iPattern, int iNumber) {
    std::snprintf(oName, iSize, iPattern, iNumber);
}

// Pairs added or removed at the end until there are as many as asked.
void KeepPairsInStep(const ZMBehaviorContext &iContext, ZMBehavior *iBlock, int iPairs) {
    // Each pass adds a mesh and then its coefficient, the order PairMesh relies on. The names
    // count from 1: going from two pairs to three creates "Mesh 3" and "Coef 3" at inputs 4 and 5.
    while (PairCount(iBlock) < iPairs) {
        char name[32];
        const int number = PairCount(iBlock) + 1;
        NamePair(name, sizeof(name), "Mesh %d", number);
        iBlock->CreateInputParameter(name, GUID_MESH);
        NamePair(name, sizeof(name), "Coef %d", number);
        iBlock->CreateInputParameter(name, GUID_FLOAT);
    }
    // Removes two inputs at a time from the end, the coefficient before its mesh, so the pairs
    // that remain keep their positions. The removed parameter is handed to the context to be
    // destroyed.
    while (PairCount(iBlock) > iPairs)
        for (int i = 0; i < 2; ++i)
            iContext.Context->DestroyObject(
                iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1));
}

} // namespace

ZMObjectDeclaration *MeshMorpherDeclaration() {
    return DeclareBlock({"Mesh Morpher", ZMGUID(0xff0d010a, 0x001d010a),
                         "Makes a mesh out of two (that must have the same number of vertices).", kCategory,
                         ZMCID_3DOBJECT, CreateMeshMorpherPrototype});
}

ZMObjectDeclaration *MultiMeshMorpherDeclaration() {
    return DeclareBlock(
        {"Multi Mesh Morpher", ZMGUID(0x53da65c4, 0x6f0f194a),
         "Transforms the current mesh so it matches the interpolation of other meshes (ie there "
         "vertice)",
         kCategory, ZMCID_3DOBJECT, CreateMultiMeshMorpherPrototype});
}

int ZMMeshMorpher(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return ZMBR_TARGETERROR;
    ZMMesh *start = InputMesh(block, kStart);
    ZMMesh *end = InputMesh(block, kEnd);
    if (const char *refusal = MorphRefusal(start, end))
        return Refuse(block, refusal);
    // Remembers the entity's own mesh, but not when the block's copy is already in place;
    // otherwise the copy would overwrite the mesh that the callback puts back later. This must
    // come before WorkingMesh, which may destroy and replace the copy being compared.
    if (LocalMesh(block, kCreatedMesh) != target->GetCurrentMesh())
        block->SetLocalParameterObject(kInitialMesh, target->GetCurrentMesh());
    ZMMesh *working = WorkingMesh(block, start);
    if (!working)
        return ZMBR_GENERICERROR;
    target->SetCurrentMesh(working, FALSE);
    // Patch meshes do not get blended normals. Instead the flag goes to ModifierVertexMove as its
    // first argument, where ZMMultiMeshMorpher passes its "Calculate Normals" setting.
    const BOOL patch = ZMIsChildClassOf(working, ZMCID_PATCHMESH);
    const bool normals = !patch && ReadInput<BOOL>(block, kVertexNormals, FALSE);
    const BOOL faces = ReadInput<BOOL>(block, kFaceNormals, FALSE);
    Morph(working, start, end, ReadInput(block, kEffect, 0.5f), normals);
    // Called after Morph so that the mesh is told of positions that are already final.
    working->ModifierVertexMove(patch, faces);
    // The output is activated only here, after every check has passed.
    PassOn(block);
    return ZMBR_OK;
}

int MeshMorpherCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = TargetEntity(block);
    switch (iContext.CallbackMessage) {
    // For the time of the save the entity has its initial mesh back, as the working copy is marked
    // as not to be saved. The message after the save puts the copy in place again.
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
        if (owner && LocalMesh(block, kInitialMesh))
            owner->SetCurrentMesh(LocalMesh(block, kInitialMesh), TRUE);
        break;
    case ZMBEHAVIOR_CALLBACK_POSTSAVE:
        if (owner && LocalMesh(block, kCreatedMesh))
            owner->SetCurrentMesh(LocalMesh(block, kCreatedMesh), TRUE);
        break;
    // The initial mesh goes back before the working copy is destroyed, so the entity is not left
    // with a destroyed mesh as its current one. The local is then cleared for the same reason.
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (owner && LocalMesh(block, kInitialMesh))
            owner->SetCurrentMesh(LocalMesh(block, kInitialMesh), TRUE);
        if (ZMMesh *working = LocalMesh(block, kCreatedMesh))
            iContext.Context->DestroyObject(working);
        block->SetLocalParameterObject(kCreatedMesh, nullptr);
        break;
    // A new owner or a fresh load starts over: the owner's current mesh becomes the initial one,
    // and with no created mesh the next run makes a new copy.
    case ZMBEHAVIOR_CALLBACK_ATTACH:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        block->SetLocalParameterObject(kInitialMesh, owner ? owner->GetCurrentMesh() : nullptr);
        block->SetLocalParameterObject(kCreatedMesh, nullptr);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

int ZMMultiMeshMorpher(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Placed before the checks, so the output is activated even when the run then returns an
    // error, unlike in ZMMeshMorpher.
    PassOn(block);
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return ZMBR_TARGETERROR;
    ZMMesh *current = target->GetCurrentMesh();
    if (!current)
        return ZMBR_PARAMETERERROR;
    // Both morph functions index the base without a check of their own, so it must hold at least
    // the current mesh's vertices.
    ZMMesh *base = PairMesh(block, 0, current->GetModifierVertexCount());
    if (!base)
        return ZMBR_PARAMETERERROR;
    if (ReadLocal<BOOL>(block, kRelative, FALSE))
        MorphRelative(block, current, base);
    else
        MorphAbsolute(block, current, base);
    // The new positions are written straight into the current mesh, without a working copy, so the
    // mesh's earlier shape is not kept by this block.
    current->ModifierVertexMove(ReadLocal<BOOL>(block, kCalculateNormals, TRUE), TRUE);
    return ZMBR_OK;
}

int MultiMeshMorpherCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    int pairs = ReadLocal(block, kMeshCount, 2);
    // Fewer than two pairs are raised to two, and the setting is corrected to show it. This also
    // ensures that inputs 0 and 1, used below, exist.
    if (pairs < 2) {
        pairs = 2;
        WriteLocal(block, kMeshCount, pairs);
    }
    KeepPairsInStep(iContext, block, pairs);
    const bool relative = ReadLocal<BOOL>(block, kRelative, FALSE) != FALSE;
    // MorphRelative does not read the first coefficient, so its input is disabled in that mode and
    // enabled again in the other.
    block->GetInputParameter(1)->Enable(!relative);
    // Retyping to the type it has keeps the old name: it is named apart.
    const char *first = relative ? "Neutral" : "Mesh 1";
    block->GetInputParameter(0)->SetGUID(GUID_MESH, FALSE, first);
    block->GetInputParameter(0)->SetName(first);
    return ZMBR_OK;
}

} // namespace Meshes
