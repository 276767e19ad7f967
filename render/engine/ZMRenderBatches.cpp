// Collecting the batches of a traversal and recycling them afterwards: the
// groups by priority, the tables by material key, the sprite quads built
// into small-object buffers.

#include "render/engine/ZMRenderBatches.h"

#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMSprite3D.h"

#include <algorithm>

namespace {

// Storage a recycled batch keeps; more is given back.
constexpr size_t kKeptParts = 256;
constexpr size_t kKeptPrimitives = 32;
constexpr size_t kKeptBuffers = 4;
constexpr size_t kKeptBufferVertices = 4096;
// 32 vertices hold eight quads, whose 48 indices fit in the 64 reserved below.
constexpr size_t kInitialBufferVertices = 32;
constexpr size_t kInitialBufferIndices = 64;

// Storage beyond the usual size goes unless the list held half of it, so
// that a scene drawn again allocates nothing while one that shrank gives
// its storage back.
size_t KeptCapacity(size_t iUsual, size_t iUsed) {
    // For a usual size of 256, a list that held 300 keeps a capacity of up to 600, so 512 stays.
    // If it held only 100 the next time, the limit is 256 and the 512 are given back.
    return std::max(iUsual, 2 * iUsed);
}

// The size must be read before the list is cleared. Clearing a vector keeps its capacity, so the
// swap with a temporary is what gives the memory back.
template <class T> void EmptyKeeping(std::vector<T> &ioList, size_t iKept) {
    const size_t kept = KeptCapacity(iKept, ioList.size());
    ioList.clear();
    if (ioList.capacity() > kept)
        std::vector<T>().swap(ioList);
}

DWORD IdOf(const ZMMaterial *iMaterial) {
    return iMaterial ? DWORD(iMaterial->GetID()) : 0;
}

DWORD Packed(const float iColor[4]) {
    return YxColor(iColor[0], iColor[1], iColor[2], iColor[3]).GetRGBA();
}

YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

// A recycled item comes back as it was left, so the caller must reset it. The counter rises only
// when the free list is empty.
template <class T> std::unique_ptr<T> TakeFrom(std::vector<std::unique_ptr<T>> &ioFree, int &ioCreated) {
    if (ioFree.empty()) {
        ++ioCreated;
        return std::make_unique<T>();
    }
    std::unique_ptr<T> taken = std::move(ioFree.back());
    ioFree.pop_back();
    return taken;
}

template <class T>
void MoveAll(std::vector<std::unique_ptr<T>> &ioFrom, std::vector<std::unique_ptr<T>> &ioTo) {
    for (auto &item : ioFrom)
        ioTo.push_back(std::move(item));
    ioFrom.clear();
}

} // namespace

// Format 0x1C2, material id 5 and flags 0x8 give the hash 0x1CF. Different keys may share a hash,
// since equality compares the fields themselves.
ZMMaterialKey ZMMaterialKey::Of(ZMMaterial *iMaterial, DWORD iFormat, DWORD iFlags) {
    return ZMMaterialKey(iMaterial, iFormat, iFormat ^ IdOf(iMaterial) ^ iFlags, iFlags);
}

// Compares only the words in use, at most the eight that exist even when Count is larger.
bool ZMMultiMaterialKey::operator==(const ZMMultiMaterialKey &iOther) const {
    return Count == iOther.Count && std::equal(Words, Words + std::min(Count, 8), iOther.Words);
}

ZMSmallObjectBuffer::ZMSmallObjectBuffer() {
    Vertices.reserve(kInitialBufferVertices);
    Indices.reserve(kInitialBufferIndices);
    Data.Clear();
}

// The material's colours are taken once, here, and AddQuad gives them to each later quad; a colour
// changed in between is not seen until the buffer is initialized again.
void ZMSmallObjectBuffer::Initialize(const ZMMaterial *iMaterial) {
    VertexCount = 0;
    ObjectCount = 0;
    Vertices.clear();
    Indices.clear();
    Diffuse = iMaterial ? Packed(iMaterial->GetMaterialParams().Diffuse) : 0;
    Specular = iMaterial ? Packed(iMaterial->GetMaterialParams().Specular) : 0;
    Format = ZMGetVertexFormat(kDataFlags, &VertexSize);
}

void ZMSmallObjectBuffer::Recycle() {
    // The vertices decide for both arrays, as indices grow with them, six for every four. This
    // must come before Initialize, which clears the sizes it depends on.
    if (Vertices.capacity() > KeptCapacity(kKeptBufferVertices, Vertices.size())) {
        std::vector<ZMSmallObjectVertex>().swap(Vertices);
        std::vector<WORD>().swap(Indices);
        Vertices.reserve(kInitialBufferVertices);
        Indices.reserve(kInitialBufferIndices);
    }
    Initialize(nullptr);
}

// The caller must have checked TakesQuad. A buffer ends at 65532 vertices at most, so the highest
// index, 65531, still fits a WORD. A second quad starts at n = 4 and gets the indices 4, 5, 6, 4,
// 6, 7.
void ZMSmallObjectBuffer::AddQuad(const YxVector iCorners[4], const float iUVs[4][2]) {
    const int n = VertexCount;
    Vertices.resize(size_t(n) + 4);
    for (int i = 0; i < 4; ++i)
        Vertices[size_t(n + i)] = {
            {iCorners[i].x, iCorners[i].y, iCorners[i].z}, Diffuse, Specular, {iUVs[i][0], iUVs[i][1]}};
    for (int offset : {0, 1, 2, 0, 2, 3})
        Indices.push_back(WORD(n + offset));
    VertexCount = n + 4;
    ++ObjectCount;
}

// The description points into Vertices, so it holds only until the array grows or is given back;
// call this again after adding quads.
YxPrimitiveData &ZMSmallObjectBuffer::Describe() {
    Data.Clear();
    Data.Flags = kDataFlags;
    Data.VertexCount = VertexCount;
    ZMSmallObjectVertex *first = Vertices.data();
    const int stride = int(sizeof(ZMSmallObjectVertex));
    Data.Positions = YxStridedData(first->Position, stride);
    Data.Colors = YxStridedData(&first->Diffuse, stride);
    Data.SpecularColors = YxStridedData(&first->Specular, stride);
    Data.TexCoords[0] = YxStridedData(first->UV, stride);
    return Data;
}

void ZMMaterialBatch::Reset(const ZMMaterialKey &iKey) {
    m_Key = iKey;
    m_Parts.clear();
    m_Primitives.clear();
    // A vertex count of 0 only marks the buffer as empty. BufferForQuad initializes it with the
    // new key's material when a quad first needs it.
    for (auto &buffer : m_SmallObjects)
        buffer->VertexCount = 0;
}

void ZMMaterialBatch::Recycle() {
    EmptyKeeping(m_Parts, kKeptParts);
    EmptyKeeping(m_Primitives, kKeptPrimitives);
    if (m_SmallObjects.size() > kKeptBuffers)
        m_SmallObjects.resize(kKeptBuffers);
    for (auto &buffer : m_SmallObjects)
        buffer->Recycle();
}

ZMSmallObjectBuffer &ZMMaterialBatch::BufferForQuad() {
    for (auto &buffer : m_SmallObjects) {
        // Tested before TakesQuad, which also accepts an empty buffer: without this the quad would
        // get the colours left from an earlier use.
        if (buffer->VertexCount == 0) {
            buffer->Initialize(m_Key.GetMaterial());
            return *buffer;
        }
        if (buffer->TakesQuad())
            return *buffer;
    }
    m_SmallObjects.push_back(std::make_unique<ZMSmallObjectBuffer>());
    m_SmallObjects.back()->Initialize(m_Key.GetMaterial());
    return *m_SmallObjects.back();
}

int ZMMaterialBatch::GetEntryCount() const {
    int count = int(m_Parts.size() + m_Primitives.size());
    // A buffer marked empty by Reset may still carry an old object count, so the vertex count
    // decides whether it counts.
    for (const auto &buffer : m_SmallObjects)
        count += buffer->VertexCount ? buffer->ObjectCount : 0;
    return count;
}

// The remembered batch must be forgotten along with the tables: the list hands batches out again,
// and BatchOf could otherwise return one that now serves another key.
void ZMBatchPriorityGroup::Reset(DWORD iKey) {
    m_Key = iKey;
    m_LastTable = nullptr;
    m_LastBatch = nullptr;
    m_DirectObjects.Resize(0);
    m_Multi.Clear();
    for (auto &table : m_Tables)
        table.Clear();
}

// The slow path of BatchOf. The table holds plain pointers and the list owns the batches, so the
// remembered pointer stays good until the list recycles.
ZMMaterialBatch &ZMBatchPriorityGroup::FindBatch(ZMMaterialBatchTable &ioTable, const ZMMaterialKey &iKey) {
    ZMMaterialBatch **found = ioTable.Find(iKey);
    m_LastBatch = found ? *found : ioTable.Insert(iKey, m_List->TakeMaterialBatch(iKey));
    m_LastTable = &ioTable;
    m_LastKey = iKey;
    return *m_LastBatch;
}

void ZMBatchPriorityGroup::AddPrimitiveRecord(const ZMMaterialKey &iKey, const ZMPrimitiveRecord &iRecord,
                                              int iChannel) {
    BatchOf(m_Tables[TableOf(iChannel)], iKey).GetPrimitives().push_back(iRecord);
}

// Only finds or makes the batch; it is filled when the caller passes it to AddMeshPart.
ZMMultiMaterialBatch *ZMBatchPriorityGroup::AddMultiMaterialPart(const ZMMultiMaterialKey &iKey) {
    if (ZMMultiMaterialBatch **found = m_Multi.Find(iKey))
        return *found;
    return m_Multi.Insert(iKey, m_List->TakeMultiMaterialBatch(iKey));
}

void ZMBatchPriorityGroup::AddSpriteQuad(ZM2_3D::ZMRenderContext *, const ZMMaterialKey &iKey,
                                         ZMSprite3D *iSprite) {
    ZMSmallObjectBuffer &buffer = BatchOf(m_Tables[0], iKey).BufferForQuad();
    Yx2DVector size;
    iSprite->GetSize(size);
    Yx2DVector offset;
    iSprite->GetOffset(offset);
    YxRect uv;
    iSprite->GetUVMapping(uv);
    const YxMatrix &world = iSprite->GetWorldMatrix();
    const YxVector x = Row(world, 0), y = Row(world, 1);
    YxVector corners[4];
    // An offset of 0 centres the quad on the sprite's position, 1 starts it there and -1 ends it
    // there. With size 2 by 4 and offset 0 the corners lie at (-1,-2), (-1,2), (1,2) and (1,-2)
    // along the world axes, whose length also scales the quad.
    corners[0] =
        Row(world, 3) + x * ((offset.x - 1.0f) * 0.5f * size.x) + y * ((offset.y - 1.0f) * 0.5f * size.y);
    corners[1] = corners[0] + y * size.y;
    corners[2] = corners[0] + y * size.y + x * size.x;
    corners[3] = corners[0] + x * size.x;
    // In the order of the corners: the low end of the y axis takes the bottom of the mapping.
    const float uvs[4][2] = {
        {uv.left, uv.bottom}, {uv.left, uv.top}, {uv.right, uv.top}, {uv.right, uv.bottom}};
    buffer.AddQuad(corners, uvs);
}

// Direct objects are not counted.
int ZMBatchPriorityGroup::GetEntryCount() const {
    int count = 0;
    for (const auto &table : m_Tables)
        for (int i = 0; i < table.Size(); ++i)
            count += table.ValueAt(i)->GetEntryCount();
    for (int m = 0; m < m_Multi.Size(); ++m)
        for (int i = 0; i < m_Multi.ValueAt(m)->GetBatchCount(); ++i)
            count += m_Multi.ValueAt(m)->GetBatch(i)->GetEntryCount();
    return count;
}

ZMRenderBatchList::~ZMRenderBatchList() = default;

// Recycling comes first, so groups from an earlier collection cannot mix with the new one. A null
// context still recycles.
void ZMRenderBatchList::Begin(ZM2_3D::ZMRenderContext *iContext) {
    Recycle();
    if (iContext)
        iContext->SetBatchingActive(TRUE);
}

// GetBatch compares only the last group, so priorities 0, 0, 5, 0 open three groups, in the order
// they were met. New and recycled groups alike are reset to the key.
ZMBatchPriorityGroup *ZMRenderBatchList::OpenGroup(DWORD iKey) {
    std::unique_ptr<ZMBatchPriorityGroup> group;
    if (m_FreeGroups.empty()) {
        ++m_CreatedGroups;
        group = std::make_unique<ZMBatchPriorityGroup>(this);
    } else {
        group = std::move(m_FreeGroups.back());
        m_FreeGroups.pop_back();
    }
    group->Reset(iKey);
    m_Groups.push_back(std::move(group));
    return m_Groups.back().get();
}

// Does not look for an existing batch of the key; FindBatch does that first. The list keeps
// ownership, and growth of m_Batches does not move the batch itself.
ZMMaterialBatch *ZMRenderBatchList::TakeMaterialBatch(const ZMMaterialKey &iKey) {
    m_Batches.push_back(TakeFrom(m_FreeBatches, m_CreatedBatches));
    m_Batches.back()->Reset(iKey);
    return m_Batches.back().get();
}

ZMMultiMaterialBatch *ZMRenderBatchList::TakeMultiMaterialBatch(const ZMMultiMaterialKey &iKey) {
    m_MultiBatches.push_back(TakeFrom(m_FreeMultiBatches, m_CreatedMulti));
    m_MultiBatches.back()->Reset(iKey);
    return m_MultiBatches.back().get();
}

// Everything is emptied while still in the lists in use, then moved to the free lists. Tables must
// be cleared too, since they point to batches that will be handed out for other keys.
void ZMRenderBatchList::Recycle() {
    for (auto &batch : m_Batches)
        batch->Recycle();
    for (auto &multi : m_MultiBatches)
        multi->Reset(ZMMultiMaterialKey());
    for (auto &group : m_Groups)
        group->Reset(0);
    MoveAll(m_Batches, m_FreeBatches);
    MoveAll(m_MultiBatches, m_FreeMultiBatches);
    MoveAll(m_Groups, m_FreeGroups);
}
