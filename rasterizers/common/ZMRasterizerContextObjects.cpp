// The context's object tables: creation and deletion by kind, the frame
// step that frees what waited for its frame slot, the dynamic vertex
// buffers and the memory the surfaces take.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerContext_internal.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

using namespace zm_context;

namespace {

// GetDynamicVertexBuffer applies these to each buffer it makes: capacity is the request plus the
// slack, and never below the smallest size.
constexpr DWORD kDynamicBufferFlags = ZMBUFFER_WRITEONLY | ZMBUFFER_GROUP1;
constexpr DWORD kSmallestDynamicBuffer = 4096;
constexpr DWORD kDynamicBufferSlack = 100;
// Any one of these bits in FlushObjects' mask releases the dynamic buffers, the deferred
// sub-buffers and the pools together, since they depend on one another.
constexpr DWORD kBufferKinds = ZMRASTERIZER_VERTEXBUFFER | ZMRASTERIZER_INDEXBUFFER |
                               ZMRASTERIZER_SUBVERTEXBUFFER | ZMRASTERIZER_SUBINDEXBUFFER;
// The difference of frame numbers beyond which a draw counts as recent: the
// counter went backwards or round.
constexpr DWORD kFrameWrap = 0x8000;

} // namespace

// Index 0 is refused because it stands for "no object". An unknown kind has a table size of 0, so
// the range test rejects it before the switch. Textures have no case here and end in the default.
BOOL ZMRasterizerContext::CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) {
    if (!iDesc || iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(iKind)))
        return FALSE;
    switch (iKind) {
    case ZMRASTERIZER_SPRITE:
        return CreateSprite(iIndex, *static_cast<const ZMTextureDesc *>(iDesc));
    case ZMRASTERIZER_VERTEXBUFFER:
        return CreateSystemVertexBuffer(iIndex, *static_cast<const ZMVertexBufferDesc *>(iDesc));
    case ZMRASTERIZER_INDEXBUFFER:
        return CreateSystemIndexBuffer(iIndex, *static_cast<const ZMIndexBufferDesc *>(iDesc));
    case ZMRASTERIZER_SUBVERTEXBUFFER:
        return CreateSubVertexBuffer(iIndex, static_cast<ZMSubVertexBufferDesc *>(iDesc));
    case ZMRASTERIZER_SUBINDEXBUFFER:
        return CreateSubIndexBuffer(iIndex, static_cast<ZMSubIndexBufferDesc *>(iDesc));
    default:
        return FALSE;
    }
}

BOOL ZMRasterizerContext::CreateSystemVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc) {
    // A vertex size of 0 in the description means that the size is worked out from the vertex
    // format.
    const DWORD vertexSize = iDesc.VertexSize ? iDesc.VertexSize : DWORD(YxGetVertexSize(iDesc.VertexFormat));
    const size_t bytes = BlockBytes(iDesc.MaxVertexCount, vertexSize);
    // An empty block is refused before anything is allocated, so this return has nothing to free.
    if (bytes == 0)
        return FALSE;
    SystemVertexBuffer *buffer = new SystemVertexBuffer(iDesc);
    buffer->VertexSize = vertexSize;
    buffer->CurrentVCount = 0;
    buffer->Memory = static_cast<BYTE *>(YxNewAligned(bytes, kVertexAlignment));
    buffer->Flags |= ZMBUFFER_CREATED;
    // SetObject owns the buffer from here on and deletes it if it can't be stored, so no cleanup
    // is needed on failure.
    return SetObject(iIndex, ZMRASTERIZER_VERTEXBUFFER, buffer);
}

BOOL ZMRasterizerContext::CreateSystemIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc) {
    // Indices are 16-bit WORDs, which sets the element size of the block.
    const size_t bytes = BlockBytes(iDesc.MaxIndexCount, sizeof(WORD));
    if (bytes == 0)
        return FALSE;
    SystemIndexBuffer *buffer = new SystemIndexBuffer(iDesc);
    buffer->Memory = static_cast<WORD *>(YxNewAligned(bytes, kVertexAlignment));
    buffer->Flags |= ZMBUFFER_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_INDEXBUFFER, buffer);
}

// Deletes at once, except for sub-buffers drawn within the last frames: these leave the table now
// but are freed later by BeginScene or DeleteAllDeferred. Returns FALSE when the index holds
// nothing.
BOOL ZMRasterizerContext::DeleteObject(DWORD iIndex, DWORD iKind) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMRasterizerObjectDesc *object = GetObject(iIndex, iKind);
    if (!object)
        return FALSE;
    const int bit = ZMObjectKindBit(iKind);
    switch (iKind) {
    case ZMRASTERIZER_TEXTURE:
        ReleaseTextureUses(iIndex, static_cast<ZMTextureDesc *>(object));
        break;
    case ZMRASTERIZER_SPRITE:
        break;
    case ZMRASTERIZER_VERTEXBUFFER:
    case ZMRASTERIZER_INDEXBUFFER:
        // A pool built on this buffer is deleted while the buffer still exists; RemoveObject
        // destroys the buffer afterwards.
        if (ZMSharedBufferPool *pool = FindPool(iIndex, iKind))
            DeletePool(pool);
        break;
    case ZMRASTERIZER_SUBVERTEXBUFFER:
    case ZMRASTERIZER_SUBINDEXBUFFER: {
        const DWORD drawn = iKind == ZMRASTERIZER_SUBVERTEXBUFFER
                                ? static_cast<ZMSubVertexBufferDesc *>(object)->LastDrawFrame
                                : static_cast<ZMSubIndexBufferDesc *>(object)->LastDrawFrame;
        if (!DrawnRecently(drawn))
            break;
        // The table entry is emptied at once, so the index can take a new object while the old one
        // waits. m_ObjectCounts is left alone here, because DeleteDeferred lowers it when the
        // object is really freed.
        m_Objects[bit][int(iIndex)] = nullptr;
        BuffersChanged();
        // The object joins the current frame's list, which BeginScene empties when the counter
        // comes back to this slot, ZMRASTERIZER_FRAMESLOTS counted frames later.
        const int slot = FrameSlot();
        (iKind == ZMRASTERIZER_SUBVERTEXBUFFER ? m_DeferredSubVertexBuffers : m_DeferredSubIndexBuffers)[slot]
            .PushBack(object);
        return TRUE;
    }
    default:
        return FALSE;
    }
    RemoveObject(iIndex, bit);
    return TRUE;
}

// Runs before the texture is destroyed, so that neither the render target nor a stage keeps
// referring to it.
void ZMRasterizerContext::ReleaseTextureUses(DWORD iIndex, ZMTextureDesc *iTexture) {
    if (m_TargetTexture == iIndex || (iTexture->Flags & ZMTEXTURE_RENDERTARGET)) {
        SetTargetTexture(0);
        m_TargetTexture = 0;
    }
    // Without a driver the bound is 0: no SetTexture call is made, but the stage pointers are
    // still cleared.
    const int bound = m_Driver ? int(m_Driver->m_3DCaps.MaxNumberTextureStage) : 0;
    for (int stage = 0; stage < YXTEXTURESTAGE_COUNT; ++stage) {
        if (m_StageTextures[stage] != iTexture)
            continue;
        if (stage < bound)
            SetTexture(0, stage);
        // Cleared for stages beyond the driver's limit too, as the pointer would otherwise outlive
        // the texture.
        m_StageTextures[stage] = nullptr;
    }
}

// The lock is taken again by DeleteObject, reached through ReleaseDynamicBuffers, so it must allow
// nesting on one thread.
BOOL ZMRasterizerContext::FlushObjects(DWORD iKindMask) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (iKindMask & kBufferKinds) {
        // These steps come before the tables are emptied: dynamic buffers are deleted through
        // their table entries, and DeleteDeferred lowers counts that DeleteAllObjects then sets to
        // 0. The other way round, the counts would go negative.
        ReleaseDynamicBuffers();
        DeleteAllDeferred();
        ReleaseAllPools();
    }
    for (int bit = 0; bit < ZMRASTERIZER_OBJECTKINDS; ++bit) {
        if (!(iKindMask & (1u << bit)))
            continue;
        if (bit == kTextureBit) {
            SetTexture(0, 0);
            for (ZMTextureDesc *&texture : m_StageTextures)
                texture = nullptr;
        }
        DeleteAllObjects(bit);
    }
    return TRUE;
}

// Expects an occupied entry, since the count drops without a check; DeleteObject has already
// looked the object up.
void ZMRasterizerContext::RemoveObject(DWORD iIndex, int iBit) {
    ZMRasterizerObjectDesc *object = m_Objects[iBit][int(iIndex)];
    m_Objects[iBit][int(iIndex)] = nullptr;
    BuffersChanged();
    --m_ObjectCounts[iBit];
    delete object;
}

// An object's deletion may reach back into the tables (a sprite releases its
// tiles' textures): each slot is emptied before its object goes.
void ZMRasterizerContext::DeleteAllObjects(int iBit) {
    XArray<ZMRasterizerObjectDesc *> &table = m_Objects[iBit];
    for (int i = 0; i < table.Size(); ++i) {
        ZMRasterizerObjectDesc *object = table[i];
        table[i] = nullptr;
        delete object;
    }
    m_ObjectCounts[iBit] = 0;
    BuffersChanged();
}

// Tables grow to the rasterizer's index table size and never shrink. A null rasterizer gives size
// 0, which leaves them as they are. New entries are set to null because lookups and SetObject read
// them as "empty".
void ZMRasterizerContext::UpdateObjectArrays(ZMRasterizer *iRasterizer, DWORD) {
    const int size = iRasterizer ? iRasterizer->GetObjectIndexTableSize() : 0;
    for (XArray<ZMRasterizerObjectDesc *> &table : m_Objects) {
        const int old = table.Size();
        if (old >= size)
            continue;
        table.Resize(size);
        for (int i = old; i < size; ++i)
            table[i] = nullptr;
    }
    BuffersChanged();
}

// ---------------------------------------------------------------------------
// Frames

BOOL ZMRasterizerContext::BeginScene() {
    m_InScene = TRUE;
    // Scenes drawn into a target texture don't count as frames, so they neither advance the slot
    // nor free anything.
    if (m_TargetTexture || m_FrameCounter < 0)
        return TRUE;
    m_FrameCounter = int(DWORD(m_FrameCounter) + 1);
    // Taken after the counter moves, so this is the new frame's slot, and its lists date from the
    // last time the counter stood on it.
    const int slot = FrameSlot();
    DeleteDeferred(m_DeferredSubVertexBuffers[slot], kSubVertexBit);
    DeleteDeferred(m_DeferredSubIndexBuffers[slot], kSubIndexBit);
    const XHashTable<DWORD, DWORD> &dynamic = m_DynamicBuffers[slot];
    // An entry may have no buffer behind it, as its index stays in the table when creation fails.
    // Live buffers are synced first, then filled again from vertex 0.
    for (auto *entry = dynamic.Begin(); entry != dynamic.End(); ++entry)
        if (ZMVertexBufferDesc *buffer = VertexBufferObject(entry->value)) {
            SyncVertexBuffer(buffer);
            buffer->CurrentVCount = 0;
        }
    return TRUE;
}

int ZMRasterizerContext::FrameSlot() const {
    // The unsigned cast keeps the slot in range even for a negative counter, where a signed
    // remainder could be negative.
    return int(DWORD(m_FrameCounter) % ZMRASTERIZER_FRAMESLOTS);
}

BOOL ZMRasterizerContext::DrawnRecently(DWORD iFrame) const {
    // Unsigned subtraction wraps: at counter 10, a draw in frame 10 has age 0, and one marked 12
    // has age 0xFFFFFFFE, above kFrameWrap; both count as recent. A draw more than 0x8000 frames
    // old does too, which merely delays its deletion.
    const DWORD age = DWORD(m_FrameCounter) - iFrame;
    return age < DWORD(ZMRASTERIZER_FRAMESLOTS) || age > kFrameWrap;
}

// Gives an age of exactly ZMRASTERIZER_FRAMESLOTS, the smallest that DrawnRecently doesn't call
// recent. It holds near counter 0 as well, since both subtractions wrap alike.
DWORD ZMRasterizerContext::NeverDrawnFrame() const {
    return DWORD(m_FrameCounter) - ZMRASTERIZER_FRAMESLOTS;
}

void ZMRasterizerContext::DeleteDeferred(XArray<ZMRasterizerObjectDesc *> &ioDeferred, int iBit) {
    for (int i = 0; i < ioDeferred.Size(); ++i) {
        delete ioDeferred[i];
        --m_ObjectCounts[iBit];
    }
    ioDeferred.Clear();
}

void ZMRasterizerContext::DeleteAllDeferred() {
    for (int slot = 0; slot < ZMRASTERIZER_FRAMESLOTS; ++slot) {
        DeleteDeferred(m_DeferredSubVertexBuffers[slot], kSubVertexBit);
        DeleteDeferred(m_DeferredSubIndexBuffers[slot], kSubIndexBit);
    }
}

// ---------------------------------------------------------------------------
// Dynamic vertex buffers

DWORD ZMRasterizerContext::GetDynamicVertexBuffer(DWORD iFormat, DWORD iVertexCount, DWORD iVertexSize) {
    if (!m_Rasterizer)
        return 0;
    XHashTable<DWORD, DWORD> &buffers = m_DynamicBuffers[FrameSlot()];
    DWORD index;
    if (const DWORD *known = buffers.FindPtr(iFormat)) {
        index = *known;
    } else {
        index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER, TRUE);
        buffers.Insert(iFormat, index);
    }
    if (const ZMVertexBufferDesc *buffer = VertexBufferObject(index)) {
        // Compares total capacity, not the room left after CurrentVCount, so the caller must
        // handle a partly filled buffer.
        if (buffer->MaxVertexCount >= iVertexCount)
            return index;
        DeleteObject(index, ZMRASTERIZER_VERTEXBUFFER);
    }
    ZMVertexBufferDesc desc;
    desc.Flags = kDynamicBufferFlags;
    desc.VertexFormat = iFormat;
    desc.VertexSize = iVertexSize;
    // A request for 1000 vertices gets 4096; one for 5000 gets 5100, so a later request for 5050
    // still fits without a new buffer.
    desc.MaxVertexCount = iVertexCount + kDynamicBufferSlack > kSmallestDynamicBuffer
                              ? iVertexCount + kDynamicBufferSlack
                              : kSmallestDynamicBuffer;
    return CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc) ? index : 0;
}

// Each buffer goes from this context first, then its index goes back (which
// deletes it in the other contexts of the rasterizer).
void ZMRasterizerContext::ReleaseDynamicBuffers() {
    for (XHashTable<DWORD, DWORD> &buffers : m_DynamicBuffers) {
        for (auto *entry = buffers.Begin(); entry != buffers.End(); ++entry) {
            DeleteObject(entry->value, ZMRASTERIZER_VERTEXBUFFER);
            if (m_Rasterizer)
                m_Rasterizer->ReleaseObjectIndex(entry->value, ZMRASTERIZER_VERTEXBUFFER, TRUE);
        }
        buffers.Clear();
    }
}

// ---------------------------------------------------------------------------
// Statistics

namespace {

// Estimates the size from the top level, each further level taking a quarter. With 1024 bytes per
// line and 256 lines, 262144 + 65536 + ... + 1 gives 349525. MipMapCount only says whether to add
// the chain; its length comes from dividing down to 0.
float TextureBytes(const ZMTextureDesc &iTexture) {
    const YxImageDesc &format = iTexture.Format;
    const YX_PIXELFORMAT pixelFormat = YxImageDescToPixelFormat(format);
    // A compressed level's bytes-per-line field holds its whole size.
    DWORD level = pixelFormat >= _DXT1 && pixelFormat <= _DXT5
                      ? DWORD(format.BytesPerLine)
                      : DWORD(format.BytesPerLine) * DWORD(format.Height);
    float bytes = float(level);
    if (iTexture.MipMapCount > 0)
        while ((level /= 4) > 0)
            bytes += float(level);
    return bytes;
}

} // namespace

// Each output pointer may be null; the return value is the sum of both byte totals.
float ZMRasterizerContext::GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                            float *oTextureBytes, float *oSpriteBytes) {
    int textures = 0, sprites = 0;
    float textureBytes = 0.0f, spriteBytes = 0.0f;
    const XArray<ZMRasterizerObjectDesc *> &textureTable = m_Objects[kTextureBit];
    for (int i = 0; i < textureTable.Size(); ++i)
        if (const ZMTextureDesc *texture = TextureObject(DWORD(i))) {
            ++textures;
            textureBytes += TextureBytes(*texture);
        }
    const XArray<ZMRasterizerObjectDesc *> &spriteTable = m_Objects[kSpriteBit];
    for (int i = 0; i < spriteTable.Size(); ++i) {
        const ZMSpriteDesc *sprite = SpriteObject(DWORD(i));
        // Sprites count only once they are flagged as created, whereas every texture in the table
        // is counted.
        if (!sprite || !(sprite->Flags & ZMTEXTURE_CREATED))
            continue;
        ++sprites;
        // A 100 by 50 sprite at 32 bits per pixel adds 100 * 50 * 4 = 20000 bytes.
        spriteBytes += float(sprite->Format.Width) * float(sprite->Format.Height) *
                       float(sprite->Format.BitsPerPixel / 8);
    }
    if (oTextureCount)
        *oTextureCount = textures;
    if (oSpriteCount)
        *oSpriteCount = sprites;
    if (oTextureBytes)
        *oTextureBytes = textureBytes;
    if (oSpriteBytes)
        *oSpriteBytes = spriteBytes;
    return textureBytes + spriteBytes;
}

// ---------------------------------------------------------------------------
// Tables

int ZMRasterizerContext::GetObjectTableSize(DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    return bit < 0 ? 0 : m_Objects[bit].Size();
}

// The count includes sub-buffers waiting in the deferred lists, though their table entries are
// already empty.
int ZMRasterizerContext::GetObjectCount(DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    return bit < 0 ? 0 : m_ObjectCounts[bit];
}

// Takes ownership of iObject whatever the result: it is stored, or deleted when the kind or index
// is invalid. Callers must not use the pointer after FALSE.
BOOL ZMRasterizerContext::SetObject(DWORD iIndex, DWORD iKind, ZMRasterizerObjectDesc *iObject) {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || iIndex == 0 || iIndex >= DWORD(m_Objects[bit].Size())) {
        delete iObject;
        return FALSE;
    }
    ZMRasterizerObjectDesc *&slot = m_Objects[bit][int(iIndex)];
    ZMRasterizerObjectDesc *previous = slot;
    // The new object is in place before the old one is deleted, so a destructor that looks into
    // the table never finds the dying object. Replacing leaves the count unchanged; filling an
    // empty entry raises it.
    slot = iObject;
    BuffersChanged();
    if (previous)
        delete previous;
    else
        ++m_ObjectCounts[bit];
    return TRUE;
}
