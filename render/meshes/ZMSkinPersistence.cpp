// The skin's block inside its entity's state chunk.
#include "engine/core/ZMObjectArrays.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMSkinData.h"

#include <cstdint>
#include <vector>

namespace {

// These values are written into stored chunks as well as sought in them, so changing one leaves
// existing blocks unfound.
constexpr DWORD kChunkSkin = 0x200000;
constexpr DWORD kChunkRestNormals = 0x1000;
constexpr DWORD kChunkMatrixSpace = 0x220000;
// Data versions below this one put a spare word before each matrix, vector and buffer.
constexpr int kPaddedBelowVersion = 6;
// More influences than this on one vertex is not a skin but damage.
constexpr int kMaxStoredInfluences = 64;
constexpr int kVectorWords = 3;
constexpr int kMatrixWords = 16;

// Reads what the block holds while checking that it holds it.
class BlockReader {
public:
    // Must be built right after seeking to the block, because the current position is taken as its
    // start. The byte size is rounded down to whole words: 70 bytes count as 17.
    BlockReader(ZMStateChunk *iChunk, int iBytes)
        : m_Chunk(iChunk), m_Start(iChunk->GetCurrentPos()), m_Words(iBytes / 4),
          m_Padded(iChunk->GetDataVersion() < kPaddedBelowVersion) {}

    // Goes negative once reads have run past the end of the block, which Failed takes as an error.
    int Left() const { return m_Words - (m_Chunk->GetCurrentPos() - m_Start); }
    // In 64 bits: counts from the file times a record size must not wrap.
    BOOL Fits(int64_t iWords) const { return iWords >= 0 && iWords <= Left(); }
    BOOL Failed() const { return m_Chunk->HasReadError() || Left() < 0; }
    // The spare word of older versions, before a matrix, vector or buffer.
    void Pad() {
        if (m_Padded)
            m_Chunk->Skip(1);
    }
    int PadWords() const { return m_Padded ? 1 : 0; }

private:
    ZMStateChunk *m_Chunk;
    int m_Start;
    int m_Words;
    BOOL m_Padded;
};

} // namespace

// LoadBlock reads these fields back in the same order, so a change to the sequence here needs its
// counterpart there.
void ZMSkinData::SaveBlock(ZMStateChunk *iChunk) {
    iChunk->WriteIdentifier(kChunkSkin);
    iChunk->WriteMatrix(m_RestMatrix);
    iChunk->StartObjectIDSequence(BoneCount());
    for (ZMSkinBoneData &bone : m_Bones)
        iChunk->WriteObjectSequence(bone.m_Entity);
    // Position alone ties a record to its bone: flags and matrices must follow the order of the
    // entity list above.
    for (ZMSkinBoneData &bone : m_Bones) {
        iChunk->WriteDword(bone.m_Flags);
        iChunk->WriteMatrix(bone.m_RestInverse);
    }
    iChunk->WriteInt(m_VertexCount);
    std::vector<float> weights;
    std::vector<int> bones;
    // Weights and bone numbers sit side by side in m_Influences but are stored as two runs, so
    // they are gathered first. A vertex with 2 influences takes 1 + 3 + 2 + 2 = 8 words.
    for (int v = 0; v < m_VertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        const int count = vertex.m_Count;
        weights.resize(count);
        bones.resize(count);
        for (int j = 0; j < count; ++j) {
            weights[j] = vertex.m_Influences[j].Weight;
            bones[j] = vertex.m_Influences[j].Bone;
        }
        iChunk->WriteInt(count);
        iChunk->WriteVector(vertex.m_RestPosition);
        iChunk->WriteBufferNoSizeDwords(4 * count, weights.data());
        iChunk->WriteBufferNoSizeDwords(4 * count, bones.data());
    }
    // Rest normals are optional; the loader finds them by their own identifier and does without
    // when they are absent.
    if (m_RestNormals) {
        iChunk->WriteIdentifier(kChunkRestNormals);
        std::vector<float> packed(3 * m_VertexCount);
        for (int v = 0; v < m_VertexCount; ++v) {
            packed[3 * v] = m_RestNormals[v].x;
            packed[3 * v + 1] = m_RestNormals[v].y;
            packed[3 * v + 2] = m_RestNormals[v].z;
        }
        iChunk->WriteBufferNoSize(int(sizeof(float) * packed.size()), packed.data());
    }
    iChunk->WriteIdentifier(kChunkMatrixSpace);
    iChunk->WriteDword(DWORD(m_MatrixSpace));
}

// A block that does not hold what its counts say leaves a skin without
// bones or vertices rather than one that indexes past its records.
void ZMSkinData::LoadBlock(ZMStateChunk *iChunk, ZMContext *iContext) {
    // A negative size returns before anything in the skin has changed.
    const int bytes = iChunk->SeekIdentifierAndReturnSize(kChunkSkin);
    if (bytes < 0)
        return;
    BlockReader block(iChunk, bytes);
    m_InfluencesPerVertex = 0;
    block.Pad();
    YxMatrix rest;
    iChunk->ReadMatrix(rest);
    SetRestMatrix(rest);
    XObjectPointerArray entities;
    if (const XObjectPointerArray *stored = iChunk->ReadObjectArrayShared(iContext))
        entities = *stored;
    const int boneCount = entities.Size();
    // The old bones go before the check, so that a failed check cannot leave them in place.
    ResizeBones(0);
    // A bone needs 17 words, or 18 with the spare one. Testing this before ResizeBones keeps a
    // damaged count from driving the allocation.
    if (block.Failed() || !block.Fits(int64_t(boneCount) * (1 + block.PadWords() + kMatrixWords)))
        return;
    ResizeBones(boneCount);
    // An object of another class leaves a null slot instead of being removed, so the records below
    // and the bone numbers in the vertices still line up.
    for (int b = 0; b < boneCount; ++b)
        m_Bones[b].m_Entity =
            ZMIsChildClassOf(entities[b], ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(entities[b]) : nullptr;
    for (ZMSkinBoneData &bone : m_Bones) {
        bone.m_Flags = iChunk->ReadDword();
        block.Pad();
        iChunk->ReadMatrix(bone.m_RestInverse);
    }
    // The least a vertex can take, with no influences: 4 words, or 7 with the three spare ones.
    const int vertexWords = 1 + block.PadWords() + kVectorWords + 2 * block.PadWords();
    const int vertexCount = iChunk->ReadInt();
    ResizeVertices(0);
    ResizeRestNormals(0);
    if (block.Failed() || vertexCount < 0 || !block.Fits(int64_t(vertexCount) * vertexWords)) {
        ResizeBones(0);
        return;
    }
    ResizeVertices(vertexCount);
    std::vector<DWORD> words;
    for (int v = 0; v < vertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        const int count = iChunk->ReadInt();
        // The count itself has been read, hence the minus 1. With 4 influences and no padding, 3 +
        // 8 = 11 words must be left.
        if (count < 0 || count > kMaxStoredInfluences || !block.Fits(vertexWords - 1 + 2 * count)) {
            ResizeVertices(0);
            ResizeBones(0);
            return;
        }
        vertex.ResizeInfluences(count);
        block.Pad();
        iChunk->ReadVector(vertex.m_RestPosition);
        // Weights fill the first half and bone numbers the second. The extra word keeps data()
        // pointing at real storage when count is 0.
        words.resize(2 * count + 1);
        block.Pad();
        iChunk->ReadAndFillBufferNoSizeDwords(4 * count, words.data());
        block.Pad();
        iChunk->ReadAndFillBufferNoSizeDwords(4 * count, words.data() + count);
        for (int j = 0; j < count; ++j) {
            float weight;
            memcpy(&weight, &words[j], sizeof(weight));
            const int bone = int(words[count + j]);
            vertex.m_Influences[j] = ZMSkinInfluence{bone < 0           ? 0
                                                     : bone > boneCount ? boneCount
                                                                        : bone,
                                                     weight};
        }
    }
    // Catches a read error that the size checks let through; half-read vertices are dropped with
    // the bones.
    if (block.Failed()) {
        ResizeVertices(0);
        ResizeBones(0);
        return;
    }
    const int normalBytes = iChunk->SeekIdentifierAndReturnSize(kChunkRestNormals);
    // The product cannot overflow, as vertexCount already passed a test for at least 16 bytes a
    // vertex.
    if (normalBytes >= int(sizeof(float)) * 3 * vertexCount && vertexCount > 0) {
        std::vector<float> packed(3 * vertexCount);
        iChunk->ReadAndFillBufferNoSize(int(sizeof(float) * packed.size()), packed.data());
        ResizeRestNormals(vertexCount);
        for (int v = 0; v < vertexCount; ++v)
            SetRestNormal(v, YxVector(packed[3 * v], packed[3 * v + 1], packed[3 * v + 2]));
    }
    // Without this identifier m_MatrixSpace keeps the value it had.
    if (iChunk->SeekIdentifier(kChunkMatrixSpace))
        m_MatrixSpace = int(iChunk->ReadDword());
}
