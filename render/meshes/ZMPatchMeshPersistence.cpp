// The patch mesh's state chunk: the mesh's chunk, then the control points,
// patches, edges and channel records; the older form with one material
// and 32-bit indices is still read. Chunks come from files: every stored
// count is checked against its byte size and the section before anything is
// allocated, and a patch, edge or texture patch naming something that does
// not exist is dropped (it tessellates into nothing).
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMPatchMesh.h"

#include <memory>

namespace {

// Section identifiers.
constexpr DWORD kChunkPatches = 0x08000000;
// The older form spreads over three sections: the main one with points, patches, edges and texture
// data, one with smoothing groups and one with a material per patch. LoadOldForm does without the
// last two when they are absent.
constexpr DWORD kChunkOldPatches = 0x01000000;
constexpr DWORD kChunkOldSmoothing = 0x02000000;
constexpr DWORD kChunkOldMaterials = 0x04000000;
// The save flags that ask for the patch data when there is no file.
constexpr ZMDWORD kPatchSaveFlags = 0x0FF00000;
// A loaded mesh rebuilds everything and its normals.
constexpr ZMDWORD kLoadCleared = ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE;
// Words of a stored record: an old patch, an old edge, an old texture patch.
constexpr int kOldPatchWords = 22;
constexpr int kOldEdgeWords = 6;
constexpr int kOldTVPatchWords = 4;
// Words of a current patch record: type, smoothing and 20 16-bit indices.
constexpr int kPatchWords = 12;

// A stored count whose byte size matches iBytes per element and that the
// section can hold; -1 otherwise.
int ReadSizedCount(ZMStateChunk *iChunk, int iBytesPerElement, int iSectionBytes) {
    // The byte size is stored before the count. Limiting the count by division first keeps the
    // product from overflowing: with 12 bytes per element and a 100-byte section at most 8
    // elements pass, and 8 must come with a stored size of 96. Zero elements with zero bytes is
    // valid and gives 0, so callers test for a negative result.
    const int bytes = iChunk->ReadInt();
    const int count = iChunk->ReadInt();
    if (count < 0 || count > iSectionBytes / iBytesPerElement || bytes != count * iBytesPerElement)
        return -1;
    return count;
}

ZM_ID ReadMaterialID(ZMStateChunk *iChunk, ZMContext *iContext) {
    ZMObject *object = iChunk->ReadObject(iContext);
    return ZMIsChildClassOf(object, ZMCID_MATERIAL) ? object->GetID() : 0;
}

BOOL InRange(int iIndex, int iCount) {
    return iIndex >= 0 && iIndex < iCount;
}

} // namespace

// Saving.

ZMStateChunk *ZMPatchMesh::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMMesh::Save(iFile, iFlags);
    // With no file and none of the patch flags set, the caller gets the base mesh's chunk alone.
    // CopyFrom passes these flags for that reason, since it saves without a file.
    if (!iFile && !(iFlags & kPatchSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    SavePatchData(chunk);
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

void ZMPatchMesh::SavePatchData(ZMStateChunk *iChunk) {
    // The order of writes here is the file format: LoadCurrentForm reads the fields back in the
    // same sequence, and LoadVertices depends on everything up to the control points.
    iChunk->WriteIdentifier(kChunkPatches);
    iChunk->WriteDword(m_PatchFlags);
    iChunk->WriteInt(m_IterationCount);
    iChunk->WriteInt(m_VectorCount);
    // Vertices and vectors lie in one array, vertices first, and go out as one block of three
    // floats a point. Ten vertices and 24 vectors give a size of 408 and a count of 34; the loader
    // gets the ten back by subtracting the vector count.
    const int points = m_VertexCount + m_VectorCount;
    iChunk->WriteInt(12 * points);
    iChunk->WriteInt(points);
    if (points)
        iChunk->WriteBufferNoSizeDwords(12 * points, m_ControlPoints.Begin());
    iChunk->StartObjectIDSequence(m_Patches.Size());
    for (int p = 0; p < m_Patches.Size(); ++p)
        iChunk->WriteObjectSequence(GetPatchMaterial(p));
    for (int p = 0; p < m_Patches.Size(); ++p) {
        iChunk->WriteDword(DWORD(m_Patches[p].Type));
        iChunk->WriteDword(m_Patches[p].SmoothingGroup);
        // The 40 bytes start at Vertices but run on through the index arrays that follow it, 20
        // 16-bit values in all. Moving or resizing those members changes the file format.
        iChunk->WriteBufferNoSizeWords(40, m_Patches[p].Vertices);
    }
    iChunk->WriteInt(12 * m_Edges.Size());
    iChunk->WriteInt(m_Edges.Size());
    if (m_Edges.Size())
        iChunk->WriteBufferNoSizeWords(12 * m_Edges.Size(), m_Edges.Begin());
    iChunk->StartObjectIDSequence(m_PatchChannels.Size());
    for (int c = 0; c < m_PatchChannels.Size(); ++c)
        iChunk->WriteObjectSequence(MaterialOf(m_PatchChannels[c].Material));
    // With empty lists a record is three words and two pairs of size and count, seven words or 28
    // bytes, which is what LoadChannelRecords divides by.
    for (int c = 0; c < m_PatchChannels.Size(); ++c) {
        const ZMPatchChannel &record = m_PatchChannels[c];
        iChunk->WriteDword(DWORD(record.SourceBlend));
        iChunk->WriteDword(DWORD(record.DestBlend));
        iChunk->WriteDword(record.Flags);
        iChunk->WriteInt(8 * record.TexturePatches.Size());
        iChunk->WriteInt(record.TexturePatches.Size());
        if (record.TexturePatches.Size())
            iChunk->WriteBufferNoSizeWords(8 * record.TexturePatches.Size(), record.TexturePatches.Begin());
        iChunk->WriteInt(8 * record.TextureVertices.Size());
        iChunk->WriteInt(record.TextureVertices.Size());
        if (record.TextureVertices.Size())
            iChunk->WriteBufferNoSizeDwords(8 * record.TextureVertices.Size(),
                                            record.TextureVertices.Begin());
    }
}

// Loading.

ZMERROR ZMPatchMesh::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    // The base part is read first, and the render mesh is built last from whatever patch data was
    // accepted. If loading ended with no patches, edges or points, BuildRenderMesh returns at
    // once. A chunk with neither patch section is reported on the console and still gives
    // ZMERR_OK.
    ZMMesh::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkPatches))
        LoadCurrentForm(iChunk);
    else if (iChunk->SeekIdentifier(kChunkOldPatches))
        LoadOldForm(iChunk);
    else
        ReportObsoleteFormat();
    BuildRenderMesh();
    return ZMERR_OK;
}

// The control-point count and block after the vector count; FALSE, with
// no points, when the block is not 12 bytes a point or the section is short.
BOOL ZMPatchMesh::LoadControlPoints(ZMStateChunk *iChunk, int iVectorCount) {
    const int size = iChunk->GetDataSize();
    const int points = ReadSizedCount(iChunk, 12, size);
    // Vectors are part of the points, so their count may equal the total but not exceed it. The
    // members change after this test, so a refused block leaves the counts alone; a read error
    // shows up at the end, and both callers clear the patches on FALSE.
    if (points < 0 || iVectorCount < 0 || iVectorCount > points)
        return FALSE;
    m_ControlPoints.Resize(points);
    if (points)
        iChunk->ReadAndFillBufferNoSizeDwords(12 * points, m_ControlPoints.Begin());
    m_VertexCount = points - iVectorCount;
    m_VectorCount = iVectorCount;
    return !iChunk->HasReadError();
}

void ZMPatchMesh::ReportObsoleteFormat() {
    if (m_Context)
        m_Context->OutputToConsoleExBeep("%s : Obsolete version of PatchMesh format: Cannot Load",
                                         GetName() ? GetName() : "");
}

void ZMPatchMesh::LoadCurrentForm(ZMStateChunk *iChunk) {
    const int size = iChunk->GetDataSize();
    ClearPatches();
    // The stored up-to-date bits describe the mesh at the time of saving. Left set, they would
    // make BuildRenderMesh return early and keep a render mesh that does not belong to the loaded
    // data.
    m_PatchFlags = (iChunk->ReadDword() & ~kLoadCleared) | ZM_PATCHMESH_BUILDNORMALS;
    SetIterationCount(iChunk->ReadInt());
    if (!LoadControlPoints(iChunk, iChunk->ReadInt())) {
        ClearPatches();
        return;
    }
    const int patches = iChunk->StartReadSequence();
    // Each patch needs at least one word for its material reference and 12 for its record, 52
    // bytes in all, so a 1040-byte section can hold no more than 20. The test comes before
    // SetPatchCount makes room for them.
    if (patches < 0 || patches > size / (4 * (kPatchWords + 1)))
        return;
    SetPatchCount(patches);
    for (int p = 0; p < patches; ++p)
        m_Patches[p].Material = ReadMaterialID(iChunk, m_Context);
    for (int p = 0; p < patches; ++p) {
        m_Patches[p].Type = int(iChunk->ReadDword());
        m_Patches[p].SmoothingGroup = iChunk->ReadDword();
        iChunk->ReadAndFillBufferNoSizeWords(40, m_Patches[p].Vertices);
    }
    const int edges = ReadSizedCount(iChunk, sizeof(ZMPatchEdge), size);
    if (edges < 0)
        return;
    m_Edges.Resize(edges);
    if (edges)
        iChunk->ReadAndFillBufferNoSizeWords(12 * edges, m_Edges.Begin());
    LoadChannelRecords(iChunk);
    // Dropping has to wait for the channel records, because a texture patch is judged by the
    // number of texture vertices in its own record.
    DropInvalidRecords();
}

void ZMPatchMesh::LoadChannelRecords(ZMStateChunk *iChunk) {
    const int size = iChunk->GetDataSize();
    const int records = iChunk->StartReadSequence();
    // Record 0 always exists; a record takes at least seven words.
    if (records < 1 || records > size / 28)
        return;
    m_PatchChannels.Resize(records);
    for (int c = 0; c < records; ++c)
        m_PatchChannels[c].Material = ReadMaterialID(iChunk, m_Context);
    for (int c = 0; c < records; ++c) {
        ZMPatchChannel &record = m_PatchChannels[c];
        record.SourceBlend =
            YXBLEND_MODE(ZMStoredChoice(this, "channel source blend", iChunk->ReadDword(), YXBLEND_ZERO,
                                        YXBLEND_BOTHINVSRCALPHA, YXBLEND_ZERO));
        record.DestBlend =
            YXBLEND_MODE(ZMStoredChoice(this, "channel destination blend", iChunk->ReadDword(), YXBLEND_ZERO,
                                        YXBLEND_BOTHINVSRCALPHA, YXBLEND_SRCCOLOR));
        record.Flags = iChunk->ReadDword();
        const int tvPatches = ReadSizedCount(iChunk, sizeof(ZMTVPatch), size);
        if (tvPatches < 0)
            return;
        record.TexturePatches.Resize(tvPatches);
        if (tvPatches)
            iChunk->ReadAndFillBufferNoSizeWords(8 * tvPatches, record.TexturePatches.Begin());
        const int tvs = ReadSizedCount(iChunk, sizeof(Yx2DVector), size);
        if (tvs < 0)
            return;
        record.TextureVertices.Resize(tvs);
        if (tvs)
            iChunk->ReadAndFillBufferNoSizeDwords(8 * tvs, record.TextureVertices.Begin());
    }
}

void ZMPatchMesh::LoadOldForm(ZMStateChunk *iChunk) {
    ClearPatches();
    m_PatchFlags = (iChunk->ReadDword() & ~ZM_PATCHMESH_UPTODATE) | ZM_PATCHMESH_BUILDNORMALS;
    const ZM_ID material = ReadMaterialID(iChunk, m_Context);
    SetIterationCount(iChunk->ReadInt());
    if (!LoadControlPoints(iChunk, iChunk->ReadInt())) {
        ClearPatches();
        return;
    }
    LoadOldPatches(iChunk, material);
    LoadOldEdges(iChunk);
    LoadOldTextureData(iChunk);
    // The smoothing section is optional: a missing one gives -1 groups and the loop does not run.
    // A list longer than the patch list is read, but its extra entries are ignored.
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkOldSmoothing);
    const int groups = size >= 0 ? ReadSizedCount(iChunk, 4, size) : -1;
    for (int p = 0; p < groups; ++p) {
        const ZMDWORD smoothing = iChunk->ReadDword();
        if (p < m_Patches.Size())
            m_Patches[p].SmoothingGroup = smoothing;
    }
    if (iChunk->SeekIdentifier(kChunkOldMaterials)) {
        const int materials = iChunk->StartReadSequence();
        for (int p = 0; p < materials && p < m_Patches.Size(); ++p)
            m_Patches[p].Material = ReadMaterialID(iChunk, m_Context);
    }
    DropInvalidRecords();
}

// 32-bit words narrowed to the 16-bit fields.
void ZMPatchMesh::LoadOldPatches(ZMStateChunk *iChunk, ZM_ID iMaterial) {
    const int patches = ReadSizedCount(iChunk, 4 * kOldPatchWords, iChunk->GetDataSize());
    if (patches < 0)
        return;
    SetPatchCount(patches);
    for (int p = 0; p < patches; ++p) {
        ZMPatch &patch = m_Patches[p];
        patch.Type = iChunk->ReadInt();
        for (short &v : patch.Vertices)
            v = short(iChunk->ReadInt());
        for (short &v : patch.Vectors)
            v = short(iChunk->ReadInt());
        for (short &v : patch.Interiors)
            v = short(iChunk->ReadInt());
        // This word is discarded, but it must be read so that the edge indices line up. It is
        // counted in the 22 words of an old patch: type, 16 indices, this word and 4 edges.
        iChunk->ReadInt();
        for (short &v : patch.Edges)
            v = short(iChunk->ReadInt());
        patch.Material = iMaterial;
    }
}

void ZMPatchMesh::LoadOldEdges(ZMStateChunk *iChunk) {
    const int edges = ReadSizedCount(iChunk, 4 * kOldEdgeWords, iChunk->GetDataSize());
    if (edges < 0)
        return;
    SetEdgeCount(edges);
    for (int e = 0; e < edges; ++e) {
        short *fields = &m_Edges[e].V1;
        // Relies on the six fields being adjacent shorts that begin at V1. A stored -1, the mark
        // for no second patch, is still -1 after narrowing.
        for (int k = 0; k < kOldEdgeWords; ++k)
            fields[k] = short(iChunk->ReadInt());
    }
}

void ZMPatchMesh::LoadOldTextureData(ZMStateChunk *iChunk) {
    const int tvPatches = ReadSizedCount(iChunk, 4 * kOldTVPatchWords, iChunk->GetDataSize());
    if (tvPatches < 0)
        return;
    SetTVPatchCount(tvPatches, -1);
    for (int t = 0; t < tvPatches; ++t)
        for (short &index : m_PatchChannels[0].TexturePatches[t].TV)
            index = short(iChunk->ReadInt());
    const int tvs = ReadSizedCount(iChunk, sizeof(Yx2DVector), iChunk->GetDataSize());
    if (tvs < 0)
        return;
    SetTVCount(tvs, -1);
    for (int t = 0; t < tvs; ++t) {
        // u is read into a variable first because C++ does not fix the order in which arguments
        // are evaluated; with two reads in one call, u and v could change places.
        const float u = iChunk->ReadFloat();
        m_PatchChannels[0].TextureVertices[t] = Yx2DVector(u, iChunk->ReadFloat());
    }
}

// Records that name a control point, vector, edge, patch or texture vertex
// that does not exist are dropped in place, so that the indices of the
// others stay: such a patch or edge belongs to nothing and tessellates
// into nothing, such a texture patch names texture vertex 0.
void ZMPatchMesh::DropInvalidRecords() {
    for (int p = 0; p < m_Patches.Size(); ++p)
        if (!PatchIndicesValid(m_Patches[p])) {
            const ZM_ID material = m_Patches[p].Material;
            // A blank patch of type 0 has no corners to tessellate. Its slot remains, so edges
            // that name later patches by index stay right.
            m_Patches[p] = ZMPatch();
            m_Patches[p].Type = 0;
            m_Patches[p].Material = material;
        }
    for (int e = 0; e < m_Edges.Size(); ++e)
        if (!EdgeIndicesValid(m_Edges[e]))
            m_Edges[e] = ZMPatchEdge{0, 0, 0, 0, -1, -1};
    for (int c = 0; c < m_PatchChannels.Size(); ++c) {
        ZMPatchChannel &record = m_PatchChannels[c];
        // One bad index resets all four: {0, 5, 2, 3} with four texture vertices becomes {0, 0, 0,
        // 0}. The inner loop then goes on over the fresh zeros.
        for (int t = 0; t < record.TexturePatches.Size(); ++t)
            for (short &index : record.TexturePatches[t].TV)
                if (!InRange(index, record.TextureVertices.Size()))
                    record.TexturePatches[t] = ZMTVPatch{};
    }
}

// Takes new control point positions and flags from a chunk of either form and leaves patches,
// edges and texture data as they are. The render mesh is not rebuilt here; clearing the up-to-date
// flag lets the next BuildRenderMesh do it.
ZMERROR ZMPatchMesh::LoadVertices(ZMStateChunk *iChunk) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    BOOL old = FALSE;
    if (iChunk->SeekIdentifierAndReturnSize(kChunkPatches) < 0) {
        old = TRUE;
        if (iChunk->SeekIdentifierAndReturnSize(kChunkOldPatches) < 0) {
            ReportObsoleteFormat();
            return ZMERR_INVALIDFILE;
        }
    }
    const ZMDWORD flags = iChunk->ReadDword();
    // The older form has its material reference between the flags and the iteration count;
    // skipping it brings both forms to the same fields.
    if (old)
        iChunk->ReadObjectID();
    iChunk->ReadInt();
    const int vectors = iChunk->ReadInt();
    const int bytes = iChunk->ReadInt();
    const int points = iChunk->ReadInt();
    // The counts must match the mesh exactly, because m_ControlPoints is filled without being
    // resized. Nothing has been changed at this point, so a mismatch leaves the mesh as it was.
    if (vectors != m_VectorCount || points != m_VertexCount + m_VectorCount || bytes != 12 * points)
        return ZMERR_INVALIDPARAMETER;
    if (points)
        iChunk->ReadAndFillBufferNoSizeDwords(12 * points, m_ControlPoints.Begin());
    m_PatchFlags = (flags & ~ZM_PATCHMESH_UPTODATE) | ZM_PATCHMESH_BUILDNORMALS;
    return ZMERR_OK;
}

ZMERROR ZMPatchMesh::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    // Starts from ZMBeObject rather than ZMMesh, as the mesh data arrives with the chunk: the
    // source is saved to memory and loaded here, which also builds the render mesh. The class test
    // must precede the cast.
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_PATCHMESH))
        return ZMERR_INVALIDPARAMETER;
    std::unique_ptr<ZMStateChunk> chunk(static_cast<ZMPatchMesh *>(iSource)->Save(nullptr, kPatchSaveFlags));
    if (!chunk)
        return ZMERR_OUTOFMEMORY;
    Load(chunk.get(), nullptr);
    return ZMERR_OK;
}
