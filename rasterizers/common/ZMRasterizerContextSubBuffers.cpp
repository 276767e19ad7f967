// Sub buffers: ranges of shared vertex and index buffers, so that many
// small meshes live in a few device buffers. A range the device may still
// read (drawn in the last three frames) is neither freed nor overwritten:
// deletions wait for the frame slot to come round, and locks move the sub
// buffer to a fresh range.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerContext_internal.h"

using namespace zm_context;

namespace {

// Pools start at this size so that small meshes share them: a first request for 300 vertices opens
// a pool of 5000 and leaves 4700 for later ones.
constexpr DWORD kSmallestVertexPool = 5000;
constexpr DWORD kSmallestIndexPool = 10000;

DWORD GroupOf(DWORD iFlags) {
    return (iFlags & ZMBUFFER_GROUP1) ? 1 : 0;
}

// A request above the smallest size gets a pool of exactly its own length, 12000 vertices for
// 12000. Either way a new pool has room for the request that opened it.
DWORD PoolCapacity(DWORD iCount, DWORD iSmallest) {
    return iCount > iSmallest ? iCount : iSmallest;
}

} // namespace

// Takes the first pool of the same group and vertex format with enough room, and opens a new one
// if there is none. A missing description, an empty range, index 0 and indices past the table are
// refused before the pools are touched.
BOOL ZMRasterizerContext::CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc) {
    if (!iDesc || !m_Rasterizer || iDesc->VertexCount == 0 || iIndex == 0 ||
        iIndex >= DWORD(m_Objects[kSubVertexBit].Size()))
        return FALSE;
    // A vertex size of 0 means that it follows from the format; a format that yields 0 as well is
    // refused.
    const DWORD vertexSize =
        iDesc->VertexSize ? iDesc->VertexSize : DWORD(YxGetVertexSize(iDesc->VertexFormat));
    if (vertexSize == 0)
        return FALSE;
    XArray<ZMSharedBufferPool *> &pools = *m_VertexPools[GroupOf(iDesc->Flags)][iDesc->VertexFormat];
    ZMSharedBufferPool *pool = nullptr;
    // The largest free run counts here, not the total free space, since a sub buffer has to be one
    // unbroken range.
    for (int i = 0; i < pools.Size() && !pool; ++i)
        if (pools[i]->GetLargestFree() >= iDesc->VertexCount)
            pool = pools[i];
    if (!pool && !(pool = NewVertexPool(*iDesc, vertexSize)))
        return FALSE;
    PooledSubVertexBuffer *buffer = new PooledSubVertexBuffer(*iDesc);
    pool->Allocate(iDesc->VertexCount, buffer->Offset, buffer->Taken);
    buffer->Flags |= ZMBUFFER_CREATED;
    // Pools are matched by format and not by vertex size, so the size is taken from the pool's
    // device buffer, whose stride applies to the range.
    buffer->VertexSize = VertexBufferObject(pool->GetBuffer())->VertexSize;
    buffer->Pool = pool;
    // Until its first draw the sub buffer does not count as in use, so locks write to this range
    // instead of moving it.
    buffer->LastDrawFrame = NeverDrawnFrame();
    return SetObject(iIndex, ZMRASTERIZER_SUBVERTEXBUFFER, buffer);
}

BOOL ZMRasterizerContext::CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc) {
    if (!iDesc || !m_Rasterizer || iDesc->IndexCount == 0 || iIndex == 0 ||
        iIndex >= DWORD(m_Objects[kSubIndexBit].Size()))
        return FALSE;
    // Index pools are split by group alone, while vertex pools are split by vertex format as well.
    XArray<ZMSharedBufferPool *> &pools = m_IndexPools[GroupOf(iDesc->Flags)];
    ZMSharedBufferPool *pool = nullptr;
    for (int i = 0; i < pools.Size() && !pool; ++i)
        if (pools[i]->GetLargestFree() >= iDesc->IndexCount)
            pool = pools[i];
    if (!pool && !(pool = NewIndexPool(*iDesc)))
        return FALSE;
    PooledSubIndexBuffer *buffer = new PooledSubIndexBuffer(*iDesc);
    pool->Allocate(iDesc->IndexCount, buffer->Offset, buffer->Taken);
    buffer->Flags |= ZMBUFFER_CREATED;
    buffer->Pool = pool;
    buffer->LastDrawFrame = NeverDrawnFrame();
    return SetObject(iIndex, ZMRASTERIZER_SUBINDEXBUFFER, buffer);
}

ZMSharedBufferPool *ZMRasterizerContext::NewVertexPool(const ZMSubVertexBufferDesc &iDesc,
                                                       DWORD iVertexSize) {
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER, TRUE);
    ZMVertexBufferDesc desc;
    // RenewSubBuffer passes on the description of an existing sub buffer, which carries
    // ZMBUFFER_CREATED. The device buffer requested here does not exist yet, so the bit must not
    // reach it.
    desc.Flags = (iDesc.Flags & ~DWORD(ZMBUFFER_CREATED)) | ZMBUFFER_SHAREDPOOL;
    desc.VertexFormat = iDesc.VertexFormat;
    desc.VertexSize = iVertexSize;
    desc.MaxVertexCount = PoolCapacity(iDesc.VertexCount, kSmallestVertexPool);
    // Besides the result of CreateObject, the buffer must be found under its index, because
    // CreateSubVertexBuffer reads its VertexSize straight away. On failure the index goes back and
    // no pool is recorded.
    if (!CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc) || !VertexBufferObject(index)) {
        m_Rasterizer->ReleaseObjectIndex(index, ZMRASTERIZER_VERTEXBUFFER, TRUE);
        return nullptr;
    }
    const DWORD group = GroupOf(iDesc.Flags);
    ZMSharedBufferPool *pool = new ZMSharedBufferPool(this, ZMRASTERIZER_VERTEXBUFFER, group,
                                                      iDesc.VertexFormat, index, desc.MaxVertexCount);
    m_VertexPools[group][iDesc.VertexFormat]->PushBack(pool);
    ++m_PoolCounts[0];
    return pool;
}

ZMSharedBufferPool *ZMRasterizerContext::NewIndexPool(const ZMSubIndexBufferDesc &iDesc) {
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER, TRUE);
    ZMIndexBufferDesc desc;
    desc.Flags = (iDesc.Flags & ~DWORD(ZMBUFFER_CREATED)) | ZMBUFFER_SHAREDPOOL;
    desc.MaxIndexCount = PoolCapacity(iDesc.IndexCount, kSmallestIndexPool);
    if (!CreateObject(index, ZMRASTERIZER_INDEXBUFFER, &desc) || !IndexBufferObject(index)) {
        m_Rasterizer->ReleaseObjectIndex(index, ZMRASTERIZER_INDEXBUFFER, TRUE);
        return nullptr;
    }
    const DWORD group = GroupOf(iDesc.Flags);
    ZMSharedBufferPool *pool =
        new ZMSharedBufferPool(this, ZMRASTERIZER_INDEXBUFFER, group, 0, index, desc.MaxIndexCount);
    m_IndexPools[group].PushBack(pool);
    ++m_PoolCounts[1];
    return pool;
}

// Searches both groups for the pool that owns a device buffer and returns null if no pool does. A
// kind other than ZMRASTERIZER_INDEXBUFFER is looked up among the vertex pools.
ZMSharedBufferPool *ZMRasterizerContext::FindPool(DWORD iBuffer, DWORD iKind) const {
    for (DWORD group = 0; group < 2; ++group) {
        if (iKind == ZMRASTERIZER_INDEXBUFFER) {
            const XArray<ZMSharedBufferPool *> &pools = m_IndexPools[group];
            for (int i = 0; i < pools.Size(); ++i)
                if (pools[i]->GetBuffer() == iBuffer)
                    return pools[i];
            continue;
        }
        const auto &formats = m_VertexPools[group];
        for (auto *entry = formats.Begin(); entry != formats.End(); ++entry)
            for (int i = 0; i < entry->value.Size(); ++i)
                if (entry->value[i]->GetBuffer() == iBuffer)
                    return entry->value[i];
    }
    return nullptr;
}

namespace {

// Sub buffers of the pool forget it, in a table or waiting for their frame slot.
template <class Sub>
void Detach(XArray<ZMRasterizerObjectDesc *> &ioObjects, const ZMSharedBufferPool *iPool) {
    // The cast is unchecked, so the caller has to pair the table with the matching type, as
    // DeletePool does. Empty slots are null and are skipped.
    for (int i = 0; i < ioObjects.Size(); ++i)
        if (Sub *sub = static_cast<Sub *>(ioObjects[i]); sub && sub->Pool == iPool)
            sub->Pool = nullptr;
}

} // namespace

// Sub buffers can outlive their pool, so their pointers to it are cleared before it is deleted,
// both in the object table and in the lists of deferred deletions. From then on
// SubVertexBufferObject and SubIndexBufferObject treat those still in the table as missing.
void ZMRasterizerContext::DeletePool(ZMSharedBufferPool *iPool) {
    const BOOL indices = iPool->GetKind() == ZMRASTERIZER_INDEXBUFFER;
    if (indices) {
        Detach<ZMSubIndexBufferDesc>(m_Objects[kSubIndexBit], iPool);
        for (XArray<ZMRasterizerObjectDesc *> &deferred : m_DeferredSubIndexBuffers)
            Detach<ZMSubIndexBufferDesc>(deferred, iPool);
        m_IndexPools[iPool->GetGroup()].Erase(iPool);
    } else {
        Detach<ZMSubVertexBufferDesc>(m_Objects[kSubVertexBit], iPool);
        for (XArray<ZMRasterizerObjectDesc *> &deferred : m_DeferredSubVertexBuffers)
            Detach<ZMSubVertexBufferDesc>(deferred, iPool);
        m_VertexPools[iPool->GetGroup()][iPool->GetFormat()]->Erase(iPool);
    }
    --m_PoolCounts[indices ? 1 : 0];
    delete iPool;
    BuffersChanged();
}

void ZMRasterizerContext::ReleaseAllPools() {
    // The pools are first gathered in a list of their own, because DeletePool erases from the
    // tables and would upset a walk over them.
    XArray<ZMSharedBufferPool *> pools;
    for (DWORD group = 0; group < 2; ++group) {
        pools += m_IndexPools[group];
        const auto &formats = m_VertexPools[group];
        for (auto *entry = formats.Begin(); entry != formats.End(); ++entry)
            pools += entry->value;
    }
    for (int i = 0; i < pools.Size(); ++i) {
        // Both values are read up front: the pool may be gone after DeleteObject, while
        // ReleaseObjectIndex still needs them.
        const DWORD buffer = pools[i]->GetBuffer(), kind = pools[i]->GetKind();
        DeleteObject(buffer, kind);
        if (m_Rasterizer)
            m_Rasterizer->ReleaseObjectIndex(buffer, kind, TRUE);
    }
}

// ---------------------------------------------------------------------------
// Drawing and locking

ZMSubVertexBufferDesc *ZMRasterizerContext::SubVertexBufferObject(DWORD iSubVertexBuffer) const {
    ZMSubVertexBufferDesc *sub =
        static_cast<ZMSubVertexBufferDesc *>(GetObject(iSubVertexBuffer, ZMRASTERIZER_SUBVERTEXBUFFER));
    // A non-null result has a pool whose device buffer exists, which lets the draw, lock and
    // unlock methods use Pool without further tests.
    return sub && sub->Pool && VertexBufferObject(sub->Pool->GetBuffer()) ? sub : nullptr;
}

ZMSubIndexBufferDesc *ZMRasterizerContext::SubIndexBufferObject(DWORD iSubIndexBuffer) const {
    ZMSubIndexBufferDesc *sub =
        static_cast<ZMSubIndexBufferDesc *>(GetObject(iSubIndexBuffer, ZMRASTERIZER_SUBINDEXBUFFER));
    return sub && sub->Pool && IndexBufferObject(sub->Pool->GetBuffer()) ? sub : nullptr;
}

ZMSubVertexBufferDesc *ZMRasterizerContext::GetSubVertexBufferData(DWORD iSubVertexBuffer) {
    return SubVertexBufferObject(iSubVertexBuffer);
}

ZMSubIndexBufferDesc *ZMRasterizerContext::GetSubIndexBufferData(DWORD iSubIndexBuffer) {
    return SubIndexBufferObject(iSubIndexBuffer);
}

BOOL ZMRasterizerContext::DrawPrimitiveSubVB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                             DWORD iStartVertex, DWORD iVertexCount, WORD *iIndices,
                                             int iIndexCount) {
    ZMSubVertexBufferDesc *vertices = SubVertexBufferObject(iSubVertexBuffer);
    // The range is checked against the sub buffer and not the pool, so it cannot run into a
    // neighbour's vertices. With an offset of 1200, start vertex 10 becomes vertex 1210 of the
    // shared buffer.
    if (!vertices || !RangeFits(iStartVertex, iVertexCount, vertices->VertexCount))
        return FALSE;
    // The frame is noted before the draw and stays noted if the draw fails. The next lock reads it
    // to decide whether the range may still be in use.
    vertices->LastDrawFrame = DWORD(m_FrameCounter);
    return DrawPrimitiveVB(iType, vertices->Pool->GetBuffer(), vertices->Offset + iStartVertex, iVertexCount,
                           iIndices, iIndexCount);
}

BOOL ZMRasterizerContext::DrawPrimitiveSubVBIB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                               DWORD iSubIndexBuffer, DWORD iMinVertex, DWORD iVertexCount,
                                               DWORD iStartIndex, int iIndexCount) {
    ZMSubVertexBufferDesc *vertices = SubVertexBufferObject(iSubVertexBuffer);
    ZMSubIndexBufferDesc *indices = SubIndexBufferObject(iSubIndexBuffer);
    // The sign is tested before the cast to DWORD, which would turn -1 into 4294967295.
    if (!vertices || !indices || iIndexCount < 0 ||
        !RangeFits(iMinVertex, iVertexCount, vertices->VertexCount) ||
        !RangeFits(iStartIndex, DWORD(iIndexCount), indices->IndexCount))
        return FALSE;
    // Both ranges are marked, since vertices and indices are locked separately and each lock looks
    // at its own sub buffer's last frame.
    vertices->LastDrawFrame = indices->LastDrawFrame = DWORD(m_FrameCounter);
    return DrawPrimitiveVBIB(iType, vertices->Pool->GetBuffer(), indices->Pool->GetBuffer(),
                             vertices->Offset + iMinVertex, iVertexCount, indices->Offset + iStartIndex,
                             iIndexCount);
}

ZMRasterizerObjectDesc *ZMRasterizerContext::RenewSubBuffer(DWORD iIndex, int iBit) {
    // Being a reference into the table, this sees the object that the create call stores under the
    // same index, which is what the last line returns. The result is that new object or, on
    // failure, the old one, so callers need no null test.
    ZMRasterizerObjectDesc *&slot = m_Objects[iBit][int(iIndex)];
    ZMRasterizerObjectDesc *old = slot;
    // The new range is taken while the old one is still held, so that the two differ.
    slot = nullptr;
    BuffersChanged();
    --m_ObjectCounts[iBit];
    BOOL renewed;
    if (iBit == kSubVertexBit) {
        // The copy keeps the count, format and flags, so the replacement comes from the same group
        // of pools. The create call sets the offset, the pool and the last drawn frame anew.
        ZMSubVertexBufferDesc desc(*static_cast<ZMSubVertexBufferDesc *>(old));
        renewed = CreateSubVertexBuffer(iIndex, &desc);
    } else {
        ZMSubIndexBufferDesc desc(*static_cast<ZMSubIndexBufferDesc *>(old));
        renewed = CreateSubIndexBuffer(iIndex, &desc);
    }
    if (!renewed) {
        // Without a fresh range the old one is written in place.
        slot = old;
        ++m_ObjectCounts[iBit];
        return old;
    }
    ++m_ObjectCounts[iBit];
    (iBit == kSubVertexBit ? m_DeferredSubVertexBuffers : m_DeferredSubIndexBuffers)[FrameSlot()].PushBack(
        old);
    return slot;
}

BOOL ZMRasterizerContext::LockSubVertexBuffer(DWORD iSubVertexBuffer, DWORD iStartVertex,
                                              YxPrimitiveData *ioData, DWORD iLockFlags) {
    ZMSubVertexBufferDesc *vertices = SubVertexBufferObject(iSubVertexBuffer);
    if (!vertices || !ioData || ioData->VertexCount < 0 ||
        !RangeFits(iStartVertex, DWORD(ioData->VertexCount), vertices->VertexCount))
        return FALSE;
    // The returned object must replace the pointer, as the new range may lie in another pool and
    // at another offset. Having never been drawn, it stays put through further locks until the
    // next draw.
    if (DrawnRecently(vertices->LastDrawFrame))
        vertices = static_cast<ZMSubVertexBufferDesc *>(RenewSubBuffer(iSubVertexBuffer, kSubVertexBit));
    return LockVertexBufferData(vertices->Pool->GetBuffer(), vertices->Offset + iStartVertex, ioData,
                                iLockFlags);
}

BOOL ZMRasterizerContext::UnlockSubVertexBuffer(DWORD iSubVertexBuffer) {
    // The lock may have put a new object in the slot. Looking it up again here leads to the pool
    // that was actually locked, even if it is not the one used before.
    const ZMSubVertexBufferDesc *vertices = SubVertexBufferObject(iSubVertexBuffer);
    return vertices && UnlockVertexBuffer(vertices->Pool->GetBuffer());
}

WORD *ZMRasterizerContext::LockSubIndexBuffer(DWORD iSubIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                                              DWORD iLockFlags) {
    ZMSubIndexBufferDesc *indices = SubIndexBufferObject(iSubIndexBuffer);
    if (!indices || !RangeFits(iStartIndex, iIndexCount, indices->IndexCount))
        return nullptr;
    // As for vertices, a range drawn recently is exchanged first, and the pool and offset below
    // are those of the object that comes back.
    if (DrawnRecently(indices->LastDrawFrame))
        indices = static_cast<ZMSubIndexBufferDesc *>(RenewSubBuffer(iSubIndexBuffer, kSubIndexBit));
    return LockIndexBuffer(indices->Pool->GetBuffer(), indices->Offset + iStartIndex, iIndexCount,
                           iLockFlags);
}

BOOL ZMRasterizerContext::UnlockSubIndexBuffer(DWORD iSubIndexBuffer) {
    const ZMSubIndexBufferDesc *indices = SubIndexBufferObject(iSubIndexBuffer);
    return indices && UnlockIndexBuffer(indices->Pool->GetBuffer());
}
