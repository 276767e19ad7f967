// The mesh's state chunk: flags, material groups, faces, lines, the vertex
// block (uniform values stored once, normals only when they cannot be
// rebuilt), channels, weights and the progressive record, and the layouts
// of data versions below 9. Chunks come from files: every count is checked
// against the size of its section and every index against the vertices
// before anything is copied; a section that fails is not taken.
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

// Which parts a vertex block holds and how many of each.
struct ZMMeshVertexLayout {
    BOOL positions;
    int diffuse;
    int specular;
    BOOL normals;
    int uvs;

    // Words of the data, the leading size word excluded.
    int Words(int iCount) const {
        return (positions ? 3 * iCount : 0) + diffuse + specular + (normals ? 3 * iCount : 0) + 2 * uvs;
    }
};

namespace {

// Section identifiers.
constexpr DWORD kChunkFlags = 0x2000;
constexpr DWORD kChunkChannels = 0x4000;
constexpr DWORD kChunkAuxWords = 0x8000;
constexpr DWORD kChunkFaces = 0x10000;
constexpr DWORD kChunkVertices = 0x20000;
constexpr DWORD kChunkLines = 0x40000;
constexpr DWORD kChunkWeights = 0x80000;
constexpr DWORD kChunkGroups = 0x100000;
constexpr DWORD kChunkTypedChannels = 0x200000;
constexpr DWORD kChunkProgressive = 0x800000;

// Save flags of the vertex block.
constexpr DWORD kSameDiffuse = 1;
constexpr DWORD kSameSpecular = 2;
constexpr DWORD kNoNormals = 4;
constexpr DWORD kSameUV = 8;
constexpr DWORD kNoPositions = 0x10;

// What a load takes of the stored flags: no cache, dynamic hint or
// forced transparency, nor the bits the mesh keeps for itself.
constexpr ZMDWORD kLoadedFlags = 0x1FFBE39A;
// Data versions from this one use the current layout.
constexpr int kCurrentVersion = 9;
// Normals within this of the faces' average are rebuilt rather than stored.
constexpr float kNormalTolerance = 0.001f;
constexpr int kMostVertices = 0xFFFF;
// The largest block a vertex can take: position, colours, normal, (u, v).
constexpr int kLargestVertexWords = 11;

ZMMeshVertexLayout CurrentBlock(DWORD iSaveFlags, int iCount) {
    return {!(iSaveFlags & kNoPositions), iSaveFlags & kSameDiffuse ? 1 : iCount,
            iSaveFlags & kSameSpecular ? 1 : iCount, !(iSaveFlags & kNoNormals),
            iSaveFlags & kSameUV ? 1 : iCount};
}

// Data versions 5 to 8: a prelit mesh stored colours and no normals, a lit
// one normals and no colours.
ZMMeshVertexLayout OlderBlock(DWORD iSaveFlags, int iCount, BOOL iPrelit) {
    ZMMeshVertexLayout block = CurrentBlock(iSaveFlags, iCount);
    if (iPrelit)
        block.normals = FALSE;
    else
        block.diffuse = block.specular = 0;
    return block;
}

BOOL DiffersFromFirst(const void *iBase, int iStride, int iCount, int iBytes) {
    const BYTE *first = static_cast<const BYTE *>(iBase);
    for (int i = 1; i < iCount; ++i)
        if (memcmp(first, first + i * iStride, iBytes) != 0)
            return TRUE;
    return FALSE;
}

// The group each saved group went to. Meshes have a few groups: those fit
// in place, more take memory of their own.
class GroupMap {
public:
    explicit GroupMap(int iSize)
        : m_Heap(iSize > kInPlace ? new int[iSize] : nullptr), m_Map(m_Heap ? m_Heap.get() : m_InPlace),
          m_Size(iSize) {}
    int &operator[](int i) { return m_Map[i]; }
    const int *Begin() const { return m_Map; }
    int Size() const { return m_Size; }

private:
    static constexpr int kInPlace = 8;
    int m_InPlace[kInPlace];
    std::unique_ptr<int[]> m_Heap;
    int *m_Map;
    int m_Size;
};

ZMMaterial *ReadMaterial(ZMStateChunk *iChunk, ZMContext *iContext) {
    ZMObject *object = iChunk->ReadObject(iContext);
    return ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
}

// The count at the start of a section, -1 when it is negative or the
// section cannot hold that many elements of iWords words each.
int ReadCount(ZMStateChunk *iChunk, int iSectionBytes, int iWords) {
    const int count = iChunk->ReadInt();
    if (count < 0 || (iWords > 0 && count > (iSectionBytes - 4) / (4 * iWords)))
        return -1;
    return count;
}

BOOL IndicesBelow(const WORD *iIndices, int iCount, int iLimit) {
    for (int i = 0; i < iCount; ++i)
        if (iIndices[i] >= iLimit)
            return FALSE;
    return TRUE;
}

// A collapse map sends every vertex k > 0 to a vertex below it.
BOOL IsCollapseMap(const XArray<int> &iMap, int iVertexCount) {
    if (iMap.Size() != iVertexCount || iVertexCount == 0 || iMap[0] != 0)
        return FALSE;
    for (int k = 1; k < iMap.Size(); ++k)
        if (iMap[k] < 0 || iMap[k] >= k)
            return FALSE;
    return TRUE;
}

// Parts stored once go to every vertex. The block holds its parts one
// after the other; each vertex takes its words from every part in one pass.
void StoreVertexBlock(const DWORD *iBlock, const ZMMeshVertexLayout &iLayout, int iCount,
                      ZMMeshVertex *oVertices, ZMMeshColor *oColors) {
    const DWORD *positions = iBlock;
    const DWORD *diffuse = positions + (iLayout.positions ? 3 * iCount : 0);
    const DWORD *specular = diffuse + iLayout.diffuse;
    const DWORD *normals = specular + iLayout.specular;
    const DWORD *uvs = normals + (iLayout.normals ? 3 * iCount : 0);
    // The step between vertices of each part: none for a part stored once.
    const int diffuseStep = iLayout.diffuse == 1 ? 0 : 1;
    const int specularStep = iLayout.specular == 1 ? 0 : 1;
    const int uvStep = iLayout.uvs == 1 ? 0 : 2;
    for (int i = 0; i < iCount; ++i) {
        ZMMeshVertex &vertex = oVertices[i];
        if (iLayout.positions)
            memcpy(vertex.Pos, positions + 3 * i, 12);
        if (iLayout.diffuse)
            oColors[i].Diffuse = diffuse[diffuseStep * i];
        if (iLayout.specular)
            oColors[i].Specular = specular[specularStep * i];
        if (iLayout.normals)
            memcpy(vertex.Normal, normals + 3 * i, 12);
        if (iLayout.uvs)
            memcpy(&vertex.u, uvs + uvStep * i, 8);
    }
}

} // namespace

// Saving.

ZMStateChunk *ZMMesh::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMWrapStateChunk(ZMBeObject::Save(iFile, iFlags), m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkFlags);
    chunk->WriteDword(m_Flags);
    if (GetClassID() != ZMCID_PATCHMESH) {
        SaveGroupsAndFaces(chunk);
        SaveVertices(chunk);
        SaveChannels(chunk);
    }
    SaveWeights(chunk);
    if (m_Progressive && m_Progressive->CollapseMap.Size() > 0) {
        chunk->WriteIdentifier(kChunkProgressive);
        chunk->WriteInt(m_Progressive->VerticesRendered);
        chunk->WriteInt(m_Progressive->GeoMorphEnabled);
        chunk->WriteInt(m_Progressive->GeoMorphStep);
        chunk->WriteBufferNoSizeDwords(4 * m_Progressive->CollapseMap.Size(),
                                       m_Progressive->CollapseMap.Begin());
    }
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

void ZMMesh::SaveGroupsAndFaces(ZMStateChunk *iChunk) {
    if (m_Groups.Size() > 0) {
        iChunk->WriteIdentifier(kChunkGroups);
        iChunk->WriteInt(m_Groups.Size());
        for (int g = 0; g < m_Groups.Size(); ++g) {
            iChunk->WriteObject(m_Groups[g]->m_Material);
            iChunk->WriteInt(0);
        }
    }
    if (m_Faces.Size() > 0) {
        iChunk->WriteIdentifier(kChunkFaces);
        iChunk->WriteInt(m_Faces.Size());
        for (int f = 0; f < m_Faces.Size(); ++f) {
            const WORD *v = &m_FaceIndices[3 * f];
            iChunk->WriteDwordRaw(DWORD(v[0]) | (DWORD(v[1]) << 16));
            iChunk->WriteDwordRaw(DWORD(v[2]) | (DWORD(m_Faces[f].MaterialGroup) << 16));
        }
    }
    if (GetLineCount() > 0) {
        iChunk->WriteIdentifier(kChunkLines);
        iChunk->WriteInt(GetLineCount());
        iChunk->WriteBufferWords(4 * GetLineCount(), m_Lines.Begin());
    }
}

DWORD ZMMesh::ComputeSaveFlags() {
    DWORD flags = m_Flags & YXMESH_PROCEDURALPOS ? 31 : 15;
    const int count = m_Vertices.Size();
    if (!(m_Flags & YXMESH_PROCEDURALUV) &&
        DiffersFromFirst(&m_Vertices[0].u, sizeof(ZMMeshVertex), count, 8))
        flags &= ~kSameUV;
    if (DiffersFromFirst(&m_Colors[0].Diffuse, sizeof(ZMMeshColor), count, 4))
        flags &= ~kSameDiffuse;
    if (DiffersFromFirst(&m_Colors[0].Specular, sizeof(ZMMeshColor), count, 4))
        flags &= ~kSameSpecular;
    // Generated normals are never stored.
    if (!(m_Flags & (YXMESH_GENNORMALS | YXMESH_PROCEDURALPOS)) && !NormalsAreFaceAverages())
        flags &= ~kNoNormals;
    return flags;
}

// Whether the normals are, within the tolerance, what BuildNormals gives.
BOOL ZMMesh::NormalsAreFaceAverages() {
    BuildFaceNormals();
    const int count = m_Vertices.Size();
    XArray<YxVector> sums;
    sums.Resize(count);
    for (int i = 0; i < count; ++i)
        sums[i] = YxVector();
    for (int i = 0; i < m_FaceIndices.Size(); ++i) {
        const float *normal = m_Faces[i / 3].Normal;
        sums[m_FaceIndices[i]] += YxVector(normal[0], normal[1], normal[2]);
    }
    YxVector difference;
    for (int i = 0; i < count; ++i) {
        const YxVector average = sums[i] * (1.0f / sums[i].Magnitude());
        for (int k = 0; k < 3; ++k)
            difference[k] += std::fabs(m_Vertices[i].Normal[k] - average[k]);
    }
    const float length = (difference * (1.0f / float(count))).Magnitude();
    return !std::isnan(length) && length <= kNormalTolerance;
}

void ZMMesh::SaveVertices(ZMStateChunk *iChunk) {
    const int count = m_Vertices.Size();
    if (count == 0)
        return;
    const DWORD flags = ComputeSaveFlags();
    iChunk->WriteIdentifier(kChunkVertices);
    iChunk->WriteInt(count);
    iChunk->WriteDword(flags);
    DWORD *block = iChunk->LockWriteBuffer(1 + kLargestVertexWords * count);
    DWORD *out = block + 1;
    auto put = [&out](const void *iSource, int iWords) {
        memcpy(out, iSource, 4 * iWords);
        out += iWords;
    };
    if (!(flags & kNoPositions))
        for (int i = 0; i < count; ++i)
            put(m_Vertices[i].Pos, 3);
    for (int i = 0; i < (flags & kSameDiffuse ? 1 : count); ++i)
        put(&m_Colors[i].Diffuse, 1);
    for (int i = 0; i < (flags & kSameSpecular ? 1 : count); ++i)
        put(&m_Colors[i].Specular, 1);
    if (!(flags & kNoNormals))
        for (int i = 0; i < count; ++i)
            put(m_Vertices[i].Normal, 3);
    for (int i = 0; i < (flags & kSameUV ? 1 : count); ++i)
        put(&m_Vertices[i].u, 2);
    block[0] = DWORD(out - block);
    ZMConvertEndianArray32(block, int(out - block));
    iChunk->Skip(int(out - block));
}

void ZMMesh::SaveChannels(ZMStateChunk *iChunk) {
    if (m_Channels.Size() == 0)
        return;
    iChunk->WriteIdentifier(kChunkChannels);
    iChunk->WriteInt(m_Channels.Size());
    int typed = 0;
    for (int c = 0; c < m_Channels.Size(); ++c) {
        const ZMMeshChannel &channel = m_Channels[c];
        if (channel.Type != CHANNELTYPE_MATERIAL) {
            iChunk->WriteObject(nullptr);
            iChunk->WriteDword(DWORD(channel.Type));
            iChunk->WriteDword(0);
            iChunk->WriteDword(0);
            iChunk->WriteInt(0);
            ++typed;
            continue;
        }
        iChunk->WriteObject(channel.Material);
        iChunk->WriteDword(channel.Flags);
        iChunk->WriteDword(DWORD(channel.SourceBlend));
        iChunk->WriteDword(DWORD(channel.DestBlend));
        const int pairs = channel.Data ? channel.VertexCount : 0;
        iChunk->WriteInt(pairs);
        for (int i = 0; i < pairs; ++i) {
            const float *uv = reinterpret_cast<const float *>(channel.Data) + 2 * i;
            iChunk->WriteFloat(uv[0]);
            iChunk->WriteFloat(uv[1]);
        }
    }
    if (typed == 0)
        return;
    iChunk->WriteIdentifier(kChunkTypedChannels);
    iChunk->WriteInt(typed);
    for (int c = 0; c < m_Channels.Size(); ++c) {
        const ZMMeshChannel &channel = m_Channels[c];
        if (channel.Type == CHANNELTYPE_MATERIAL)
            continue;
        iChunk->WriteInt(c);
        const int floats = channel.Data ? channel.VertexCount * ZMChannelElementSize(channel.Type) / 4 : 0;
        for (int i = 0; i < floats; ++i)
            iChunk->WriteFloat(reinterpret_cast<const float *>(channel.Data)[i]);
    }
}

void ZMMesh::SaveWeights(ZMStateChunk *iChunk) {
    if (!m_Weights || m_Weights->Size() == 0)
        return;
    iChunk->WriteIdentifier(kChunkWeights);
    iChunk->WriteInt(m_Weights->Size());
    const float first = (*m_Weights)[0];
    for (int i = 1; i < m_Weights->Size(); ++i)
        if ((*m_Weights)[i] != first) {
            iChunk->WriteBufferDwords(4 * m_Weights->Size(), m_Weights->Begin());
            break;
        }
    iChunk->WriteFloat(first);
}

// Loading.

ZMERROR ZMMesh::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    m_RefillCount = 0;
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMBeObject::Load(iChunk, iFile);
    // A restored state brings its own channels.
    if (!iFile)
        while (m_Channels.Size() > 0)
            ZMMesh::RemoveChannel(0);
    const int version = iChunk->GetDataVersion();
    if (iChunk->SeekIdentifier(kChunkFlags))
        SetFlags(iChunk->ReadDword() & kLoadedFlags);
    if (GetClassID() != ZMCID_PATCHMESH) {
        if (version < kCurrentVersion)
            LoadOlderGeometry(iChunk, version);
        else
            LoadGeometry(iChunk);
        LoadChannels(iChunk);
    }
    LoadWeights(iChunk);
    LoadAuxWords(iChunk);
    if (m_Flags & YXMESH_GENTANSPACE)
        BuildTangentSpace();
    LoadProgressive(iChunk);
    return ZMERR_OK;
}

ZMERROR ZMMesh::LoadVertices(ZMStateChunk *iChunk) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    if (iChunk->GetDataVersion() < kCurrentVersion)
        return Load(iChunk, nullptr);
    LoadVertexSection(iChunk);
    return ZMERR_OK;
}

void ZMMesh::LoadGeometry(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkGroups);
    const int groups = size >= 0 ? ReadCount(iChunk, size, 2) : -1;
    GroupMap groupOf(groups > 0 ? groups : 0);
    if (groups == 0)
        DeleteAllGroups();
    for (int g = 0; g < groups; ++g) {
        ZMMaterial *material = ReadMaterial(iChunk, m_Context);
        iChunk->ReadInt();
        if (g == 0)
            RenewGroupZero(material);
        groupOf[g] = g == 0 ? 0 : material ? AddGroup(material) : 0;
    }
    const DWORD saveFlags = LoadVertexSection(iChunk);
    LoadFaces(iChunk, groupOf.Begin(), groupOf.Size());
    LoadLines(iChunk, FALSE);
    FinishGeometry(saveFlags);
}

void ZMMesh::FinishGeometry(DWORD iSaveFlags) {
    UnOptimize();
    if (iSaveFlags & kNoNormals)
        BuildNormals();
    else
        BuildFaceNormals();
}

// The save flags of the section, 0 when there is none or it is not taken.
DWORD ZMMesh::LoadVertexSection(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkVertices);
    const int count = size >= 8 ? iChunk->ReadInt() : -1;
    if (count < 0 || count > kMostVertices)
        return 0;
    if (count == 0) {
        SetVertexCount(0);
        return 0;
    }
    const DWORD flags = iChunk->ReadDword();
    return ReadVertexBlock(iChunk, size - 8, count, CurrentBlock(flags, count)) ? flags : 0;
}

// A block with its leading size word, of at least what the layout holds.
BOOL ZMMesh::ReadVertexBlock(ZMStateChunk *iChunk, int iBytes, int iCount,
                             const ZMMeshVertexLayout &iLayout) {
    // The stored size counts its own word; the least int would wrap below it.
    const int stored = iChunk->ReadInt();
    if (stored < 1)
        return FALSE;
    const int words = stored - 1;
    // By division: four times a word count from the file can wrap.
    if (words < iLayout.Words(iCount) || words > (iBytes - 4) / 4)
        return FALSE;
    // Within the section, so within the chunk: used where it lies.
    const DWORD *block = iChunk->LockReadBuffer();
    if (!block)
        return FALSE;
    iChunk->Skip(words);
    SetVertexCount(iCount);
    StoreVertexBlock(block, iLayout, iCount, m_Vertices.Begin(), m_Colors.Begin());
    VerticesLoaded();
    return TRUE;
}

void ZMMesh::VerticesLoaded() {
    m_Flags |= YXMESH_POS_CHANGED | YXMESH_COLOR_CHANGED | YXMESH_NORMAL_CHANGED | YXMESH_UV_CHANGED;
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    m_FramesSinceRefill = 0;
}

// Faces go to the group their saved group maps to (group 0 beyond the map).
// The count fits the section, so the faces are read where they lie.
void ZMMesh::LoadFaces(ZMStateChunk *iChunk, const int *iGroupOf, int iGroups) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkFaces);
    const int count = size >= 0 ? ReadCount(iChunk, size, 2) : -1;
    const DWORD *words = count > 0 ? iChunk->LockReadBuffer() : nullptr;
    if (count < 0 || (count > 0 && !words))
        return;
    iChunk->Skip(2 * count);
    const int vertices = m_Vertices.Size();
    for (int f = 0; f < 2 * count; f += 2)
        if (WORD(words[f]) >= vertices || WORD(words[f] >> 16) >= vertices || WORD(words[f + 1]) >= vertices)
            return;
    SetFaceCount(count);
    WORD *indices = m_FaceIndices.Begin();
    for (int f = 0; f < count; ++f, words += 2) {
        indices[3 * f] = WORD(words[0]);
        indices[3 * f + 1] = WORD(words[0] >> 16);
        indices[3 * f + 2] = WORD(words[1]);
        const int saved = int(words[1] >> 16);
        const WORD group = WORD(saved < iGroups ? iGroupOf[saved] : 0);
        m_Faces[f].MaterialGroup = group < m_Groups.Size() ? group : 0;
    }
}

// Two 16-bit indices a line; the oldest layout stored two ints.
void ZMMesh::LoadLines(ZMStateChunk *iChunk, BOOL iInts) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkLines);
    const int count = size >= 0 ? ReadCount(iChunk, size, iInts ? 2 : 1) : -1;
    if (count < 0)
        return;
    XArray<WORD> lines;
    lines.Resize(2 * count);
    if (iInts)
        for (int i = 0; i < 2 * count; ++i)
            lines[i] = WORD(iChunk->ReadInt());
    else if (iChunk->ReadAndFillBufferWords(lines.Begin(), 4 * count) != 4 * count)
        return;
    if (!IndicesBelow(lines.Begin(), lines.Size(), m_Vertices.Size()))
        return;
    SetLineCount(count);
    if (count > 0)
        memcpy(m_Lines.Begin(), lines.Begin(), 4 * count);
}

void ZMMesh::LoadChannels(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkChannels);
    const int count = size >= 0 ? ReadCount(iChunk, size, 5) : -1;
    for (int c = 0; c < count; ++c) {
        ZMMaterial *material = ReadMaterial(iChunk, m_Context);
        const int index = material ? AddChannel(material, TRUE) : -1;
        const DWORD flags = iChunk->ReadDword();
        const DWORD source = iChunk->ReadDword();
        const DWORD dest = iChunk->ReadDword();
        const int pairs = iChunk->ReadInt();
        ZMMeshChannel *channel = Channel(index);
        if (channel) {
            channel->Flags = flags;
            channel->SourceBlend = YXBLEND_MODE(source);
            channel->DestBlend = YXBLEND_MODE(dest);
        } else if (!material && source == 0 && dest == 0 && flags >= CHANNELTYPE_FLOAT1 &&
                   flags <= CHANNELTYPE_FLOAT4) {
            AddChannelExt(nullptr, FALSE, ChannelType(flags));
        }
        LoadChannelPairs(iChunk, channel, pairs);
    }
    LoadTypedChannels(iChunk);
    Changed();
}

// The pairs the channel has room for are taken, the others skipped.
void ZMMesh::LoadChannelPairs(ZMStateChunk *iChunk, ZMMeshChannel *ioChannel, int iPairs) {
    if (iPairs <= 0)
        return;
    const int kept = ioChannel && ioChannel->Data && ioChannel->Type == CHANNELTYPE_MATERIAL
                         ? (iPairs < ioChannel->VertexCount ? iPairs : ioChannel->VertexCount)
                         : 0;
    float *uv = reinterpret_cast<float *>(kept ? ioChannel->Data : nullptr);
    for (int i = 0; i < kept; ++i) {
        uv[2 * i] = iChunk->ReadFloat();
        uv[2 * i + 1] = iChunk->ReadFloat();
    }
    // In 64 bits: twice a pair count from the file can wrap to nothing.
    iChunk->Skip(int(std::min<int64_t>(2 * int64_t(iPairs - kept), INT_MAX)));
}

void ZMMesh::LoadTypedChannels(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkTypedChannels);
    const int count = size >= 0 ? ReadCount(iChunk, size, 1) : -1;
    for (int entry = 0; entry < count; ++entry) {
        ZMMeshChannel *channel = Channel(iChunk->ReadInt());
        if (!channel || channel->Type == CHANNELTYPE_MATERIAL)
            return;
        const int bytes = channel->Data ? channel->VertexCount * ZMChannelElementSize(channel->Type) : 0;
        iChunk->ReadAndFillBufferNoSizeDwords(bytes, channel->Data);
        channel->Flags &= ~YXCHANNEL_INBUFFER;
    }
}

void ZMMesh::LoadWeights(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkWeights);
    if (size <= 0)
        return;
    const int count = iChunk->ReadInt();
    // Weights are one a vertex.
    if (count < 0 || count > kMostVertices)
        return;
    SetVertexWeightsCount(count);
    if (!m_Weights)
        return;
    if (size <= 8) {
        const float weight = iChunk->ReadFloat();
        for (int i = 0; i < count; ++i)
            (*m_Weights)[i] = weight;
        return;
    }
    for (int i = 0; i < count; ++i)
        (*m_Weights)[i] = 0.0f;
    iChunk->ReadAndFillBufferDwords(m_Weights->Begin(), 4 * count);
}

void ZMMesh::LoadAuxWords(ZMStateChunk *iChunk) {
    if (!iChunk->SeekIdentifier(kChunkAuxWords))
        return;
    const int count = iChunk->ReadInt();
    const int faces = m_Faces.Size();
    for (int i = 0; i < count / 2 && 2 * i < faces; ++i) {
        const DWORD pair = iChunk->ReadDwordRaw();
        m_Faces[2 * i].AuxWord = WORD(pair);
        if (2 * i + 1 < faces)
            m_Faces[2 * i + 1].AuxWord = WORD(pair >> 16);
    }
    if ((count & 1) && count <= faces)
        m_Faces[count - 1].AuxWord = WORD(iChunk->ReadDword());
}

// A collapse map that is not one (a walk through it would loop or leave
// the vertices) is dropped.
void ZMMesh::LoadProgressive(ZMStateChunk *iChunk) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkProgressive);
    if (size < 0) {
        DestroyPM();
        return;
    }
    if (!m_Progressive)
        m_Progressive = new ZMProgressiveMeshData;
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
    const int rendered = iChunk->ReadInt();
    m_Progressive->VerticesRendered = rendered < 0                   ? 0
                                      : rendered > m_Vertices.Size() ? m_Vertices.Size()
                                                                     : rendered;
    m_Progressive->GeoMorphEnabled = iChunk->ReadInt();
    m_Progressive->GeoMorphStep = iChunk->ReadInt();
    const int entries = size >= 12 ? (size - 12) / 4 : 0;
    m_Progressive->CollapseMap.Resize(0);
    if (entries != m_Vertices.Size())
        return;
    XArray<int> map;
    map.Resize(entries);
    iChunk->ReadAndFillBufferNoSizeDwords(4 * entries, map.Begin());
    if (IsCollapseMap(map, m_Vertices.Size()))
        m_Progressive->CollapseMap.Swap(map);
}

// Older layouts.

void ZMMesh::LoadOlderGeometry(ZMStateChunk *iChunk, int iVersion) {
    const DWORD saveFlags = LoadOlderVertices(iChunk, iVersion);
    LoadOlderFaces(iChunk, iVersion);
    FinishGeometry(saveFlags);
    LoadLines(iChunk, iVersion == 0);
}

// Version 0 stored each vertex apart, versions 1 to 4 interleaved, versions
// 5 to 8 the current block without the parts of the other lighting mode.
DWORD ZMMesh::LoadOlderVertices(ZMStateChunk *iChunk, int iVersion) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkVertices);
    const int count = size >= 4 ? iChunk->ReadInt() : -1;
    if (count < 0 || count > kMostVertices)
        return 0;
    const BOOL prelit = GetLitMode() == YX_PRELITMESH;
    if (iVersion >= 5) {
        const DWORD flags = iChunk->ReadDword();
        return ReadVertexBlock(iChunk, size - 8, count, OlderBlock(flags, count, prelit)) ? flags : 0;
    }
    const int words = iVersion == 0 ? 12 : prelit ? 7 : 8;
    if (count > (size - 4) / (4 * words))
        return 0;
    SetVertexCount(count);
    for (int i = 0; i < count; ++i) {
        ZMMeshVertex &vertex = m_Vertices[i];
        if (iVersion == 0) {
            iChunk->ReadAndFillBufferDwords(vertex.Pos, 12);
            iChunk->ReadAndFillBufferDwords(vertex.Normal, 12);
        } else {
            iChunk->ReadAndFillBufferNoSizeDwords(12, vertex.Pos);
            if (!prelit)
                iChunk->ReadAndFillBufferNoSizeDwords(12, vertex.Normal);
        }
        if (iVersion == 0 || prelit) {
            m_Colors[i].Diffuse = iChunk->ReadDword();
            m_Colors[i].Specular = iChunk->ReadDword();
        }
        vertex.u = iChunk->ReadFloat();
        vertex.v = iChunk->ReadFloat();
    }
    VerticesLoaded();
    return 0;
}

// Version 0 gave each face its material, later ones listed the faces by group.
void ZMMesh::LoadOlderFaces(ZMStateChunk *iChunk, int iVersion) {
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkFaces);
    const int count = size >= 0 ? ReadCount(iChunk, size, iVersion == 0 ? 5 : 2) : -1;
    // Faces need vertices to point to.
    if (count <= 0 || m_Vertices.Size() == 0)
        return;
    SetFaceCount(count);
    if (iVersion == 0) {
        for (int f = 0; f < count; ++f) {
            const int a = iChunk->ReadInt(), b = iChunk->ReadInt(), c = iChunk->ReadInt();
            iChunk->ReadDword();
            SetFaceMaterial(f, ReadMaterial(iChunk, m_Context));
            SetFaceVertexIndex(f, a, b, c);
        }
        return;
    }
    const int groups = iChunk->ReadInt();
    XArray<int> faces;
    for (int g = 0, next = 0; g < groups; ++g) {
        ZMMaterial *material = ReadMaterial(iChunk, m_Context);
        const int n = iChunk->ReadInt();
        if (n < 0 || n > count - next)
            return;
        faces.Resize(n);
        for (int i = 0; i < n; ++i, ++next) {
            const DWORD first = iChunk->ReadDwordRaw();
            const DWORD second = iChunk->ReadDwordRaw();
            SetFaceVertexIndex(next, int(first & 0xFFFF), int(first >> 16), int(second & 0xFFFF));
            faces[i] = next;
        }
        SetFaceMaterial(faces.Begin(), n, material);
    }
}
