// The patch mesh as an engine object, its modifier and channel slots, and
// the accessors of its control points, edges, patches and texture data.
#include "render/meshes/ZMPatchMesh.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cstring>

namespace {

// The class's default options word.
constexpr ZMDWORD kDefaultOptions = 2;
// The mesh's dependency option that carries its materials along.
constexpr ZMDWORD kMaterial = 1;

// Bytes as the 32-bit engine stores them: the patch mesh's own fields, a
// control point, an edge, a patch record, a channel record, a texture patch
// and a texture vertex.
constexpr int kOwnFieldsSize = 120;
// These are constants rather than sizeof, because a record that holds a pointer or an array is
// wider in a 64-bit build.
constexpr int kPointSize = 12;
constexpr int kEdgeSize = 12;
constexpr int kPatchSize = 56;
constexpr int kChannelSize = 36;
constexpr int kTVPatchSize = 8;
constexpr int kTVSize = 8;

// The upper bound is exclusive, so a count of 0 accepts no index at all.
BOOL InRange(int iIndex, int iCount) {
    return iIndex >= 0 && iIndex < iCount;
}

} // namespace

ZM_DEFINE_CLASS(ZMPatchMesh, ZMCID_PATCHMESH, "Patch Mesh");

void ZMPatchMesh::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MATERIAL);
    ZMClassRegisterDefaultOptions(m_ClassID, kDefaultOptions);
}

ZMPatchMesh::ZMPatchMesh(ZMContext *iContext, const char *iName) : ZMMesh(iContext, iName) {
    // Record 0 is the base channel and must always exist: AddChannel and GetMemoryOccupation index
    // it without a check, and GetChannelCount subtracts it.
    m_PatchChannels.Resize(1);
    // ZMBuildPatchRenderMesh relies on this mark to cast a mesh to this class.
    m_PatchMesh = TRUE;
}

ZMPatchMesh::~ZMPatchMesh() {
    FreePatchRecords();
}

// The triangle caches are plain arrays and ZMPatch has no destructor, so they must go before the
// records do. The vertex and vector counts are left as they are; a caller that lives on must reset
// them, as ClearPatches does, because the accessors check against those counts and not against the
// array.
void ZMPatchMesh::FreePatchRecords() {
    for (int p = 0; p < m_Patches.Size(); ++p)
        delete[] m_Patches[p].TriangleCache;
    m_Patches.Clear();
    m_ControlPoints.Clear();
    m_CornerMap.Clear();
}

// Channel numbers are shifted by one: -1 is record 0 and channel 0 is record 1, so three records
// accept -1 to 1. The pointer goes stale when a channel is added or removed.
ZMPatchChannel *ZMPatchMesh::PatchChannel(int iChannel) {
    return InRange(iChannel + 1, m_PatchChannels.Size()) ? &m_PatchChannels[iChannel + 1] : nullptr;
}

const ZMPatchChannel *ZMPatchMesh::PatchChannel(int iChannel) const {
    return InRange(iChannel + 1, m_PatchChannels.Size()) ? &m_PatchChannels[iChannel + 1] : nullptr;
}

// Only an existing material: an id from a file may name anything.
ZMMaterial *ZMPatchMesh::MaterialOf(ZM_ID iID) const {
    ZMObject *object = iID && m_Context ? m_Context->GetObject(iID) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
}

// Id 0 stands for no material throughout the patch and channel records.
ZM_ID ZMPatchMesh::IdOf(ZMMaterial *iMaterial) {
    return iMaterial ? iMaterial->GetID() : 0;
}

// Object operations.

void ZMPatchMesh::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMMesh::PreSave(iFile, iFlags);
    for (int p = 0; p < m_Patches.Size(); ++p)
        if (ZMMaterial *material = GetPatchMaterial(p))
            ZMFileSaveObject(iFile, material, iFlags);
    // Starts at 1 to pass over the base record; the materials of the patches were saved above.
    for (int c = 1; c < m_PatchChannels.Size(); ++c)
        if (ZMMaterial *material = MaterialOf(m_PatchChannels[c].Material))
            ZMFileSaveObject(iFile, material, iFlags);
}

void ZMPatchMesh::CheckPostDeletion() {
    ZMMesh::CheckPostDeletion();
    // An id that now names something other than a material is cleared as well, since MaterialOf
    // checks the class.
    for (int p = 0; p < m_Patches.Size(); ++p)
        if (!MaterialOf(m_Patches[p].Material))
            m_Patches[p].Material = 0;
    for (int c = 1; c < m_PatchChannels.Size(); ++c)
        if (!MaterialOf(m_PatchChannels[c].Material))
            m_PatchChannels[c].Material = 0;
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
}

int ZMPatchMesh::GetMemoryOccupation() {
    int bytes = ZMMesh::GetMemoryOccupation() + kOwnFieldsSize + kPointSize * m_ControlPoints.Size() +
                kEdgeSize * m_Edges.Size() + kPatchSize * m_Patches.Size();
    // Every record is charged with the base channel's counts, so the total is an estimate. A base
    // of 10 texture patches and 20 texture vertices gives 36 + 80 + 160 = 276 bytes for each
    // record.
    const ZMPatchChannel &base = m_PatchChannels[0];
    const int perChannel =
        kChannelSize + kTVPatchSize * base.TexturePatches.Size() + kTVSize * base.TextureVertices.Size();
    return bytes + perChannel * m_PatchChannels.Size();
}

ZMERROR ZMPatchMesh::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    // The scope must stay a named local, so that it lasts until the function returns.
    ZMDynamicObjectScope scope = iContext.EnterDynamicObject(this, iCaller);
    // Goes past ZMMesh to ZMBeObject, with FALSE because this object has just been entered above.
    ZMERROR result = ZMBeObject::PrepareCopyDependencies(iContext, FALSE);
    if (result != ZMERR_OK)
        return result;
    // Without the material option the copy ends here and no material is visited.
    if (!(iContext.GetClassDependencies(ZMCID_MESH) & kMaterial))
        return ZMERR_OK;
    for (int m = 0; m < GetMaterialCount(); ++m)
        if (ZMMaterial *material = GetMaterial(m))
            material->PrepareCopyDependencies(iContext, TRUE);
    for (int c = 1; c < m_PatchChannels.Size(); ++c)
        if (ZMMaterial *material = MaterialOf(m_PatchChannels[c].Material))
            material->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMPatchMesh::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMMesh::RemapDependencies(iContext);
    if (result != ZMERR_OK || !(iContext.GetClassDependencies(ZMCID_MESH) & kMaterial))
        return result;
    // These ids live in this class's private records, out of reach of the base class's remapping.
    for (int p = 0; p < m_Patches.Size(); ++p)
        iContext.RemapID(m_Patches[p].Material);
    // Record 0 is included here, unlike in the loops that save, check or copy channel materials.
    for (int c = 0; c < m_PatchChannels.Size(); ++c)
        iContext.RemapID(m_PatchChannels[c].Material);
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
    return ZMERR_OK;
}

void ZMPatchMesh::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    if (iScene)
        ZMMesh::AddToScene(iScene, iDependencies);
}

// A null scene is not an error: there is nothing to remove, and the result is ZMERR_OK.
ZMERROR ZMPatchMesh::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    return iScene ? ZMMesh::RemoveFromScene(iScene, iDependencies) : ZMERR_OK;
}

// Modifiers.

void *ZMPatchMesh::GetModifierVertices(ZMDWORD *oStride) {
    if (oStride)
        *oStride = sizeof(YxVector);
    // Vertices and vectors share one array, so a modifier moves both: with 4 vertices, entry 4 is
    // vector 0. The pointer holds until the control points are resized or cleared.
    return m_ControlPoints.Begin();
}

// Modifiers name points by position: one outside the array is ignored
// rather than read or written past it.
void ZMPatchMesh::GetModifierVertex(int iIndex, YxVector *oPosition) {
    if (oPosition && InRange(iIndex, m_ControlPoints.Size()))
        *oPosition = m_ControlPoints[iIndex];
}

void ZMPatchMesh::SetModifierVertex(int iIndex, const YxVector *iPosition) {
    if (iPosition && InRange(iIndex, m_ControlPoints.Size()))
        m_ControlPoints[iIndex] = *iPosition;
}

// SetModifierVertex leaves the flags alone, so a modifier must finish with this call for the next
// build to see its moves. The faces stay valid, since moving points does not change which points
// they join. BUILDNORMALS takes the value of the latest call.
void ZMPatchMesh::ModifierVertexMove(BOOL iRebuildNormals, BOOL) {
    Invalidate(ZM_PATCHMESH_UPTODATE);
    if (iRebuildNormals)
        m_PatchFlags |= ZM_PATCHMESH_BUILDNORMALS;
    else
        Invalidate(ZM_PATCHMESH_BUILDNORMALS);
}

void *ZMPatchMesh::GetModifierUVs(ZMDWORD *oStride, int iChannel) {
    if (oStride)
        *oStride = sizeof(Yx2DVector);
    // Null when the channel does not exist, although the stride has been written by then.
    return GetTVs(iChannel);
}

int ZMPatchMesh::GetModifierUVCount(int iChannel) const {
    return GetTVCount(iChannel);
}

void ZMPatchMesh::GetModifierUV(int iIndex, float *oU, float *oV, int iChannel) {
    GetTV(iIndex, oU, oV, iChannel);
}

void ZMPatchMesh::SetModifierUV(int iIndex, float iU, float iV, int iChannel) {
    SetTV(iIndex, iU, iV, iChannel);
}

// The texture coordinate setters do not touch the flags, so this call is what asks for a rebuild
// after them.
void ZMPatchMesh::ModifierUVMove(int) {
    Invalidate(ZM_PATCHMESH_UPTODATE);
}

// Materials.

void ZMPatchMesh::ReplaceMaterial(ZMMaterial *iOld, ZMMaterial *iNew, BOOL iMerge) {
    if (iOld == iNew)
        return;
    // The comparison is by id, so a null iOld matches the patches that have no material and gives
    // them the new one.
    for (int p = 0; p < m_Patches.Size(); ++p)
        if (m_Patches[p].Material == IdOf(iOld))
            m_Patches[p].Material = IdOf(iNew);
    ZMMesh::ReplaceMaterial(iOld, iNew, iMerge);
    Invalidate(ZM_PATCHMESH_FACESUPTODATE);
}

void ZMPatchMesh::ApplyGlobalMaterial(ZMMaterial *iMaterial) {
    ZMMesh::ApplyGlobalMaterial(iMaterial);
    // A null material stores id 0 and leaves every patch without one.
    for (int p = 0; p < m_Patches.Size(); ++p)
        m_Patches[p].Material = IdOf(iMaterial);
}

// Channels.

// A channel needs a material, as the mesh's own channels do.
int ZMPatchMesh::AddChannel(ZMMaterial *iMaterial, BOOL iCopySrcUv) {
    if (!iMaterial)
        return -1;
    // A material has one channel at most through this method: a second call returns the first
    // index and ignores iCopySrcUv.
    const int existing = GetChannelByMaterial(iMaterial);
    if (existing >= 0)
        return existing;
    // This reference points into the array that PushBack may move, so the new record is completed
    // before it is added.
    const ZMPatchChannel &base = m_PatchChannels[0];
    ZMPatchChannel record;
    record.Material = IdOf(iMaterial);
    if (base.TexturePatches.Size() > 0) {
        // Sized by the patches, not by the base channel. With 5 patches and 3 base entries, three
        // are copied and the last two keep index 0 in every corner.
        record.TexturePatches.Resize(m_Patches.Size());
        record.TexturePatches.Fill(ZMTVPatch{});
        const int copied =
            base.TexturePatches.Size() < m_Patches.Size() ? base.TexturePatches.Size() : m_Patches.Size();
        memcpy(record.TexturePatches.Begin(), base.TexturePatches.Begin(), copied * sizeof(ZMTVPatch));
    }
    if (iCopySrcUv) {
        record.TextureVertices = base.TextureVertices;
    } else {
        // The count still matches the base channel, so the texture indices copied above stay in
        // range while every coordinate starts at (0, 0).
        record.TextureVertices.Resize(base.TextureVertices.Size());
        record.TextureVertices.Fill(Yx2DVector(0.0f, 0.0f));
    }
    m_PatchChannels.PushBack(record);
    // The mesh part gets its own channel too, which keeps record c + 1 and channel c in step.
    ZMMesh::AddChannel(iMaterial, iCopySrcUv);
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
    // The size includes the base record: with three records after the push, the new channel is
    // number 1.
    return m_PatchChannels.Size() - 2;
}

BOOL ZMPatchMesh::RemoveChannel(int iIndex) {
    // -1 resolves to the base record, so it needs its own test to be refused.
    if (!PatchChannel(iIndex) || iIndex < 0)
        return FALSE;
    // The render mesh's channel is not removed here; it follows the records at the next build.
    m_PatchChannels.RemoveAt(m_PatchChannels.Begin() + iIndex + 1);
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
    return TRUE;
}

BOOL ZMPatchMesh::RemoveChannel(ZMMaterial *iMaterial) {
    if (!iMaterial)
        return FALSE;
    // Runs backwards because a removal shifts the later records down, and stops at 1 to keep the
    // base record. All records with this material go, not just the first.
    for (int c = m_PatchChannels.Size() - 1; c >= 1; --c)
        if (m_PatchChannels[c].Material == iMaterial->GetID())
            m_PatchChannels.RemoveAt(m_PatchChannels.Begin() + c);
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
    return ZMMesh::RemoveChannel(iMaterial);
}

// A null material matches a channel whose id is 0, so this can also find a channel that has lost
// its material.
int ZMPatchMesh::GetChannelByMaterial(ZMMaterial *iMaterial) const {
    for (int c = 1; c < m_PatchChannels.Size(); ++c)
        if (m_PatchChannels[c].Material == IdOf(iMaterial))
            return c - 1;
    return -1;
}

void ZMPatchMesh::ActivateChannel(int iIndex, BOOL iActive) {
    // The getters of this class read the record; the base class call below gives the mesh's own
    // channel the same state.
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->Flags = iActive ? record->Flags | YXCHANNEL_ACTIVE : record->Flags & ~YXCHANNEL_ACTIVE;
    ZMMesh::ActivateChannel(iIndex, iActive);
}

void ZMPatchMesh::ActivateAllChannels(BOOL iActive) {
    for (int c = 1; c < m_PatchChannels.Size(); ++c) {
        ZMDWORD &flags = m_PatchChannels[c].Flags;
        flags = iActive ? flags | YXCHANNEL_ACTIVE : flags & ~YXCHANNEL_ACTIVE;
    }
    ZMMesh::ActivateAllChannels(iActive);
}

void ZMPatchMesh::LitChannel(int iIndex, BOOL iLit) {
    // The flag is stored the other way round: lighting a channel clears NOTLIT. A new record, with
    // just ACTIVE set, is therefore lit.
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->Flags = iLit ? record->Flags & ~YXCHANNEL_NOTLIT : record->Flags | YXCHANNEL_NOTLIT;
    ZMMesh::LitChannel(iIndex, iLit);
}

void ZMPatchMesh::SetChannelFlags(int iIndex, ZMDWORD iFlags) {
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->Flags = iFlags;
    ZMMesh::SetChannelFlags(iIndex, iFlags);
}

void ZMPatchMesh::SetChannelMaterial(int iIndex, ZMMaterial *iMaterial) {
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->Material = IdOf(iMaterial);
    ZMMesh::SetChannelMaterial(iIndex, iMaterial);
}

void ZMPatchMesh::SetChannelSourceBlend(int iIndex, YXBLEND_MODE iMode) {
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->SourceBlend = iMode;
    // The mesh's own channel is written directly, and Changed is called just when that channel
    // exists.
    if (ZMMeshChannel *channel = Channel(iIndex)) {
        channel->SourceBlend = iMode;
        Changed();
    }
}

void ZMPatchMesh::SetChannelDestBlend(int iIndex, YXBLEND_MODE iMode) {
    if (ZMPatchChannel *record = PatchChannel(iIndex))
        record->DestBlend = iMode;
    if (ZMMeshChannel *channel = Channel(iIndex)) {
        channel->DestBlend = iMode;
        Changed();
    }
}

// A missing channel reads as inactive and, in IsChannelLit, as not lit either; -1 reads the base
// record.
BOOL ZMPatchMesh::IsChannelActive(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    return record && (record->Flags & YXCHANNEL_ACTIVE);
}

BOOL ZMPatchMesh::IsChannelLit(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    return record && !(record->Flags & YXCHANNEL_NOTLIT);
}

ZMDWORD ZMPatchMesh::GetChannelFlags(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    return record ? record->Flags : 0;
}

YXBLEND_MODE ZMPatchMesh::GetChannelSourceBlend(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    return record ? record->SourceBlend : YXBLEND_MODE(0);
}

YXBLEND_MODE ZMPatchMesh::GetChannelDestBlend(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    return record ? record->DestBlend : YXBLEND_MODE(0);
}

ZMMaterial *ZMPatchMesh::GetChannelMaterial(int iIndex) const {
    const ZMPatchChannel *record = PatchChannel(iIndex);
    // Null has two causes: no such channel, or an id that no longer names a material.
    return record ? MaterialOf(record->Material) : nullptr;
}

// Patch operations.

ZMERROR ZMPatchMesh::FromMesh(ZMMesh *) {
    return ZMERR_NOTIMPLEMENTED;
}

ZMERROR ZMPatchMesh::ToMesh(ZMMesh *, int) {
    return ZMERR_NOTIMPLEMENTED;
}

void ZMPatchMesh::SetIterationCount(int iCount) {
    if (iCount == m_IterationCount)
        return;
    // Clamped after the comparison above, so -3 on a stored 0 stores 0 again and still asks for a
    // build.
    m_IterationCount = iCount > 0 ? iCount : 0;
    m_PatchFlags |= ZM_PATCHMESH_BUILDNORMALS;
    Invalidate(ZM_PATCHMESH_UPTODATE);
}

// The patch data is untouched. Marking the topology dirty makes the next build remake vertices and
// faces from it.
void ZMPatchMesh::ClearRenderMesh() {
    SetVertexCount(0);
    SetFaceCount(0);
    UnOptimize();
    m_TopologyDirty = 1;
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
}

void ZMPatchMesh::ClearPatches() {
    FreePatchRecords();
    // The base record survives the resize, so its two arrays are emptied by hand.
    m_PatchChannels.Resize(1);
    m_PatchChannels[0].TexturePatches.Clear();
    m_PatchChannels[0].TextureVertices.Clear();
    m_DuplicatedCorners.Clear();
    // Must go to 0 along with the emptied control points, because SetVert and SetVec check against
    // these counts.
    m_VertexCount = m_VectorCount = 0;
    m_UsedTextureChannels = 1;
    m_TopologyDirty = 1;
    // A plain assignment, not a merge: it drops both up-to-date bits and AUTOSMOOTH as well.
    m_PatchFlags = ZM_PATCHMESH_BUILDNORMALS;
}

void ZMPatchMesh::ComputeTriPatchAux(int iPatch) {
    if (!InRange(iPatch, m_Patches.Size()) || !PatchIndicesValid(m_Patches[iPatch]))
        return;
    ZMPatch &patch = m_Patches[iPatch];
    // Nine points are three for each edge, without the corners, which degree raising leaves in
    // place. The array is reused by later calls and freed with the record or when SetPatch
    // replaces it.
    if (!patch.TriangleCache)
        patch.TriangleCache = new YxVector[9];
    // The indices in Vectors count from the first vector, which follows the last vertex in the
    // shared array.
    const YxVector *vectors = m_ControlPoints.Begin() + m_VertexCount;
    for (int i = 0; i < 3; ++i) {
        const YxVector &a = m_ControlPoints[patch.Vertices[i]];
        const YxVector &b = m_ControlPoints[patch.Vertices[(i + 1) % 3]];
        const YxVector &u = vectors[patch.Vectors[2 * i]];
        const YxVector &w = vectors[patch.Vectors[2 * i + 1]];
        // The standard step from degree 3 to 4. An edge with a = 0, u = 4, w = 8 and b = 12 gives
        // 3, 6 and 9.
        patch.TriangleCache[3 * i] = a + (u - a) * 0.75f;
        patch.TriangleCache[3 * i + 1] = (u + w) * 0.5f;
        patch.TriangleCache[3 * i + 2] = w + (b - w) * 0.25f;
    }
}

void ZMPatchMesh::ComputeInteriors(int iPatch) {
    if (!InRange(iPatch, m_Patches.Size()))
        return;
    ZMPatch &patch = m_Patches[iPatch];
    // The type is tested here because PatchIndicesValid accepts any other type without looking at
    // its indices.
    if ((patch.Type != ZM_PATCH_TRI && patch.Type != ZM_PATCH_QUAD) || !PatchIndicesValid(patch))
        return;
    if (patch.Type == ZM_PATCH_TRI)
        ComputeTriPatchAux(iPatch);
    YxVector *vectors = m_ControlPoints.Begin() + m_VertexCount;
    // The type's value is also its number of corners, 3 or 4.
    const int corners = patch.Type;
    for (int i = 0; i < corners; ++i) {
        // The vector next to corner i on the edge that arrives there. For corner 0 this is vector
        // 7 of a quad and vector 5 of a triangle. A corner at the origin with vectors (1, 0, 0)
        // and (0, 1, 0) gets the interior (1, 1, 0).
        const int previous = 2 * ((i + corners - 1) % corners) + 1;
        vectors[patch.Interiors[i]] = vectors[patch.Vectors[2 * i]] + vectors[patch.Vectors[previous]] -
                                      m_ControlPoints[patch.Vertices[i]];
    }
}

// Whether every index the patch's type uses lies in range.
BOOL ZMPatchMesh::PatchIndicesValid(const ZMPatch &iPatch) const {
    // Other types use no indices, so none can be out of range.
    if (iPatch.Type != ZM_PATCH_TRI && iPatch.Type != ZM_PATCH_QUAD)
        return TRUE;
    // A triangle's fourth slots are never looked at and may hold anything.
    const int corners = iPatch.Type;
    for (int k = 0; k < corners; ++k)
        if (!InRange(iPatch.Vertices[k], m_VertexCount) || !InRange(iPatch.Interiors[k], m_VectorCount) ||
            !InRange(iPatch.Edges[k], m_Edges.Size()) || !InRange(iPatch.Vectors[2 * k], m_VectorCount) ||
            !InRange(iPatch.Vectors[2 * k + 1], m_VectorCount))
            return FALSE;
    return TRUE;
}

// Refers to the current counts, as the patch check does, so the vertex, vector, edge and patch
// counts must all be set before SetEdge or SetPatch can accept a record. Patch2 may be -1 for a
// border edge, while Patch1 must name a patch.
BOOL ZMPatchMesh::EdgeIndicesValid(const ZMPatchEdge &iEdge) const {
    return InRange(iEdge.V1, m_VertexCount) && InRange(iEdge.V2, m_VertexCount) &&
           InRange(iEdge.Vec12, m_VectorCount) && InRange(iEdge.Vec21, m_VectorCount) &&
           InRange(iEdge.Patch1, m_Patches.Size()) &&
           (iEdge.Patch2 == -1 || InRange(iEdge.Patch2, m_Patches.Size()));
}

// Control points.

void ZMPatchMesh::SetVertVecCount(int iVertCount, int iVecCount) {
    iVertCount = iVertCount > 0 ? iVertCount : 0;
    iVecCount = iVecCount > 0 ? iVecCount : 0;
    // Old points are dropped, not kept: a new vertex count would move the place where the vectors
    // start.
    m_ControlPoints.Clear();
    m_ControlPoints.Resize(iVertCount + iVecCount);
    m_ControlPoints.Fill(YxVector());
    m_VertexCount = iVertCount;
    m_VectorCount = iVecCount;
    // Patches and edges stay even if their indices no longer fit; the topology pass decides which
    // of them are whole.
    m_TopologyDirty = 1;
}

void ZMPatchMesh::SetVert(int iIndex, const YxVector *iPosition) {
    if (!InRange(iIndex, m_VertexCount) || !iPosition)
        return;
    m_ControlPoints[iIndex] = *iPosition;
    Invalidate(ZM_PATCHMESH_UPTODATE);
}

void ZMPatchMesh::GetVert(int iIndex, YxVector *oPosition) const {
    // On a bad index the caller's vector is left as it was, so it should hold a value beforehand.
    if (InRange(iIndex, m_VertexCount) && oPosition)
        *oPosition = m_ControlPoints[iIndex];
}

void ZMPatchMesh::SetVec(int iIndex, const YxVector *iPosition) {
    if (!InRange(iIndex, m_VectorCount) || !iPosition)
        return;
    // With 4 vertices, vector 2 is entry 6 of the shared array.
    m_ControlPoints[m_VertexCount + iIndex] = *iPosition;
    Invalidate(ZM_PATCHMESH_UPTODATE);
}

void ZMPatchMesh::GetVec(int iIndex, YxVector *oPosition) const {
    if (InRange(iIndex, m_VectorCount) && oPosition)
        *oPosition = m_ControlPoints[m_VertexCount + iIndex];
}

// Edges and patches.

void ZMPatchMesh::SetEdgeCount(int iCount) {
    m_Edges.Resize(iCount > 0 ? iCount : 0);
    m_TopologyDirty = 1;
}

void ZMPatchMesh::SetEdge(int iIndex, const ZMPatchEdge *iEdge) {
    // A refused edge gives no sign to the caller: the old record stays and the topology is not
    // marked.
    if (InRange(iIndex, m_Edges.Size()) && iEdge && EdgeIndicesValid(*iEdge)) {
        m_Edges[iIndex] = *iEdge;
        m_TopologyDirty = 1;
    }
}

void ZMPatchMesh::GetEdge(int iIndex, ZMPatchEdge *oEdge) const {
    if (InRange(iIndex, m_Edges.Size()) && oEdge)
        *oEdge = m_Edges[iIndex];
}

void ZMPatchMesh::SetPatchCount(int iCount) {
    iCount = iCount > 0 ? iCount : 0;
    // Must come before the resize, which would lose the only pointers to these caches. Going from
    // 5 patches to 3 frees those of records 3 and 4.
    for (int p = iCount; p < m_Patches.Size(); ++p)
        delete[] m_Patches[p].TriangleCache;
    const int old = m_Patches.Size();
    m_Patches.Resize(iCount);
    // Gives each added record its defaults, above all the null TriangleCache that later delete[]
    // calls depend on.
    for (int p = old; p < iCount; ++p)
        m_Patches[p] = ZMPatch();
    m_TopologyDirty = 1;
}

void ZMPatchMesh::SetPatch(int iIndex, const ZMPatch *iPatch) {
    if (!InRange(iIndex, m_Patches.Size()) || !iPatch || !PatchIndicesValid(*iPatch))
        return;
    delete[] m_Patches[iIndex].TriangleCache;
    m_Patches[iIndex] = *iPatch;
    // The caller's pointer is not taken over: two records owning one array would free it twice.
    // The next ComputeTriPatchAux allocates a new one.
    m_Patches[iIndex].TriangleCache = nullptr;
    m_TopologyDirty = 1;
}

void ZMPatchMesh::GetPatch(int iIndex, ZMPatch *oPatch) const {
    if (!InRange(iIndex, m_Patches.Size()) || !oPatch)
        return;
    *oPatch = m_Patches[iIndex];
    // The cache belongs to the mesh's record, so a copy handed out must not carry it.
    oPatch->TriangleCache = nullptr;
}

ZMDWORD ZMPatchMesh::GetPatchSM(int iIndex) const {
    return InRange(iIndex, m_Patches.Size()) ? m_Patches[iIndex].SmoothingGroup : 0;
}

void ZMPatchMesh::SetPatchSM(int iIndex, ZMDWORD iSmoothing) {
    if (!InRange(iIndex, m_Patches.Size()))
        return;
    m_Patches[iIndex].SmoothingGroup = iSmoothing;
    // A smoothing group counts as topology here, whereas a patch's material just clears the
    // up-to-date flags.
    m_TopologyDirty = 1;
}

ZMMaterial *ZMPatchMesh::GetPatchMaterial(int iIndex) const {
    return InRange(iIndex, m_Patches.Size()) ? MaterialOf(m_Patches[iIndex].Material) : nullptr;
}

void ZMPatchMesh::SetPatchMaterial(int iIndex, ZMMaterial *iMaterial) {
    // Setting the material a patch already has returns early and so causes no rebuild.
    if (!InRange(iIndex, m_Patches.Size()) || m_Patches[iIndex].Material == IdOf(iMaterial))
        return;
    m_Patches[iIndex].Material = IdOf(iMaterial);
    Invalidate(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
}

// Texture data.

void ZMPatchMesh::SetTVPatchCount(int iCount, int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    if (!record)
        return;
    if (iCount <= 0) {
        record->TexturePatches.Clear();
        return;
    }
    const int old = record->TexturePatches.Size();
    record->TexturePatches.Resize(iCount);
    // Existing entries are kept, and each added one names texture vertex 0 in all four corners.
    for (int i = old; i < iCount; ++i)
        record->TexturePatches[i] = ZMTVPatch{};
}

int ZMPatchMesh::GetTVPatchCount(int iChannel) const {
    const ZMPatchChannel *record = PatchChannel(iChannel);
    return record ? record->TexturePatches.Size() : 0;
}

// Texture indices are checked when the tessellation reads them: the
// texture vertices may be given after the texture patches.
void ZMPatchMesh::SetTVPatch(int iIndex, const ZMTVPatch *iPatch, int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    if (record && iPatch && InRange(iIndex, record->TexturePatches.Size()))
        record->TexturePatches[iIndex] = *iPatch;
}

void ZMPatchMesh::GetTVPatch(int iIndex, ZMTVPatch *oPatch, int iChannel) const {
    const ZMPatchChannel *record = PatchChannel(iChannel);
    if (record && oPatch && InRange(iIndex, record->TexturePatches.Size()))
        *oPatch = record->TexturePatches[iIndex];
}

ZMTVPatch *ZMPatchMesh::GetTVPatches(int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    // The pointer goes stale when this count changes or when channels are added or removed.
    return record ? record->TexturePatches.Begin() : nullptr;
}

void ZMPatchMesh::SetTVCount(int iCount, int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    if (!record)
        return;
    if (iCount <= 0) {
        record->TextureVertices.Clear();
        return;
    }
    const int old = record->TextureVertices.Size();
    record->TextureVertices.Resize(iCount);
    // Added texture vertices start at (0, 0); those already there keep their values.
    for (int i = old; i < iCount; ++i)
        record->TextureVertices[i] = Yx2DVector(0.0f, 0.0f);
}

int ZMPatchMesh::GetTVCount(int iChannel) const {
    const ZMPatchChannel *record = PatchChannel(iChannel);
    return record ? record->TextureVertices.Size() : 0;
}

void ZMPatchMesh::SetTV(int iIndex, float iU, float iV, int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    if (record && InRange(iIndex, record->TextureVertices.Size()))
        record->TextureVertices[iIndex] = Yx2DVector(iU, iV);
}

void ZMPatchMesh::GetTV(int iIndex, float *oU, float *oV, int iChannel) const {
    const ZMPatchChannel *record = PatchChannel(iChannel);
    if (!record || !InRange(iIndex, record->TextureVertices.Size()))
        return;
    // Either output may be null when the caller wants one coordinate. On a bad index or channel
    // neither is written.
    if (oU)
        *oU = record->TextureVertices[iIndex].x;
    if (oV)
        *oV = record->TextureVertices[iIndex].y;
}

Yx2DVector *ZMPatchMesh::GetTVs(int iChannel) {
    ZMPatchChannel *record = PatchChannel(iChannel);
    return record ? record->TextureVertices.Begin() : nullptr;
}

void ZMBuildPatchRenderMesh(ZMMesh *iMesh) {
    // The mark set by the constructor makes the cast valid, for derived classes too, since they
    // run the same constructor. BuildRenderMesh is virtual, so a derived class's own version is
    // the one called.
    if (iMesh && iMesh->m_PatchMesh)
        static_cast<ZMPatchMesh *>(iMesh)->BuildRenderMesh();
}
