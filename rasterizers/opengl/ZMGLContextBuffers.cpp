// Vertex and index buffers as GL buffer objects, their locks, and the sub
// buffers that own a whole GL buffer.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMSharedBufferPool.h"
#include "rasterizers/opengl/ZMGLBuffers.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLSurface.h"

#include <cstdint>

namespace {

// The sub buffers' frames pass through three slots before a draw is old.
constexpr DWORD kNeverDrawnAge = ZMRASTERIZER_FRAMESLOTS;

// A byte count a 32-bit GL size holds, or 0.
GLsizeiptrARB BufferBytes(DWORD iCount, DWORD iElementSize) {
    // The product is formed in 64 bits so that it can't wrap: 0x10000000 vertices of 32 bytes
    // would be 0 in 32 bits, but here make 0x200000000 and are refused. The creation methods take
    // 0 as a failure, which also covers a count or element size of 0.
    const uint64_t bytes = uint64_t(iCount) * iElementSize;
    return bytes == 0 || bytes > 0x7FFFFFF0u ? 0 : GLsizeiptrARB(bytes);
}

// Subtracts rather than adds, since iFirst + iCount could wrap: with a total of 10, first 4 and
// count 0xFFFFFFFE would sum to 2, but here the count is compared with 6 and refused. An empty
// range passes, even one that starts at iTotal.
BOOL RangeFits(DWORD iFirst, DWORD iCount, DWORD iTotal) {
    return iFirst <= iTotal && iCount <= iTotal - iFirst;
}

} // namespace

// The context is used here, so it must outlive each buffer name that refers to it.
ZMGLBufferName::~ZMGLBufferName() {
    Context->DeleteGLName(Name, FALSE);
}

ZMGLSubVertexBuffer::ZMGLSubVertexBuffer(const ZMSubVertexBufferDesc &iDesc, ZMRasterizer *iOwner,
                                         DWORD iBuffer)
    : ZMSubVertexBufferDesc(iDesc), Owner(iOwner), Buffer(iBuffer) {}

// Gives back the index that CreateSubVertexBuffer took for the whole buffer, so the owning
// rasterizer must still be alive when the sub buffer is destroyed.
ZMGLSubVertexBuffer::~ZMGLSubVertexBuffer() {
    Owner->ReleaseObjectIndex(Buffer, ZMRASTERIZER_VERTEXBUFFER, TRUE);
}

ZMGLSubIndexBuffer::ZMGLSubIndexBuffer(const ZMSubIndexBufferDesc &iDesc, ZMRasterizer *iOwner, DWORD iBuffer)
    : ZMSubIndexBufferDesc(iDesc), Owner(iOwner), Buffer(iBuffer) {}

ZMGLSubIndexBuffer::~ZMGLSubIndexBuffer() {
    Owner->ReleaseObjectIndex(Buffer, ZMRASTERIZER_INDEXBUFFER, TRUE);
}

// GL deletes names in whichever context is current, so this one is made current for the deletion
// and the caller's device and context are restored afterwards. Nothing is done without a surface,
// or for a buffer when the delete entry point is absent.
void ZMGLRasterizerContext::DeleteGLName(GLuint iName, BOOL iTexture) {
    if (!m_Surface || (!iTexture && !m_GL.DeleteBuffers))
        return;
    gl::Device *device = gl::GetCurrentDevice();
    gl::Context *current = gl::GetCurrentContext();
    const BOOL elsewhere = current != m_Surface->GetRenderingContext();
    if (elsewhere)
        m_Surface->MakeCurrent(TRUE);
    if (iTexture) {
        glDeleteTextures(1, &iName);
    } else {
        m_GL.DeleteBuffers(1, &iName);
        // GL unbinds a deleted buffer and may hand its name out again, so the state tracker has to
        // hear of it.
        m_State.BufferDeleted(iName);
    }
    if (elsewhere)
        gl::MakeCurrent(device, current);
}

// ---------------------------------------------------------------------------
// Creation

BOOL ZMGLRasterizerContext::CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) {
    if (iDesc && iKind == ZMRASTERIZER_TEXTURE)
        return CreateGLTexture(iIndex, *static_cast<const ZMTextureDesc *>(iDesc));
    // Buffers become GL objects only where the extension is present; otherwise, as for a null
    // description or another kind of object, the base class creates them. The locks below make the
    // same split by falling back when no GL buffer is found.
    if (iDesc && m_GL.HasBufferObjects()) {
        if (iKind == ZMRASTERIZER_VERTEXBUFFER)
            return CreateGLVertexBuffer(iIndex, *static_cast<const ZMVertexBufferDesc *>(iDesc));
        if (iKind == ZMRASTERIZER_INDEXBUFFER)
            return CreateGLIndexBuffer(iIndex, *static_cast<const ZMIndexBufferDesc *>(iDesc));
    }
    return ZMRasterizerContext::CreateObject(iIndex, iKind, iDesc);
}

// Allocates storage without filling it and returns the new name, or 0 when GL could not provide
// the size asked for. The usage hint follows the same test that makes MapBuffer orphan the
// contents.
GLuint ZMGLRasterizerContext::NewBufferName(GLenum iTarget, GLsizeiptrARB iBytes, DWORD iFlags) {
    GLuint name = 0;
    m_GL.GenBuffers(1, &name);
    m_State.BindBuffer(iTarget, name);
    m_GL.BufferData(iTarget, iBytes, nullptr,
                    ZMGLIsDynamicBuffer(iFlags) ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
    // BufferData returns nothing, so the size is read back: after a failed allocation it doesn't
    // match the request, and the name is deleted instead of being returned.
    GLint size = 0;
    m_GL.GetBufferParameteriv(iTarget, GL_BUFFER_SIZE_ARB, &size);
    m_State.BindBuffer(iTarget, 0);
    if (GLsizeiptrARB(size) == iBytes)
        return name;
    m_GL.DeleteBuffers(1, &name);
    return 0;
}

BOOL ZMGLRasterizerContext::CreateGLVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc) {
    // A description may leave VertexSize at 0 and have it derived from the format. The resolved
    // size is stored in the buffer below, because the locks compute their offsets from it.
    const DWORD vertexSize = iDesc.VertexSize ? iDesc.VertexSize : DWORD(YxGetVertexSize(iDesc.VertexFormat));
    const GLsizeiptrARB bytes = BufferBytes(iDesc.MaxVertexCount, vertexSize);
    // Index 0 is never a valid object, and the index must lie inside the table. Both are checked
    // before any GL name is made, so a refusal leaves nothing to undo.
    if (iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(ZMRASTERIZER_VERTEXBUFFER)) || bytes == 0)
        return FALSE;
    const GLuint name = NewBufferName(GL_ARRAY_BUFFER_ARB, bytes, iDesc.Flags);
    if (!name)
        return FALSE;
    ZMGLVertexBuffer *buffer = new ZMGLVertexBuffer(iDesc, this, name);
    buffer->VertexSize = vertexSize;
    buffer->CurrentVCount = 0;
    // The vertices live in GL, not in system memory. SyncVertexBuffer relies on this null to
    // recognise a GL buffer before it casts.
    buffer->Memory = nullptr;
    buffer->Flags |= ZMBUFFER_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_VERTEXBUFFER, buffer);
}

BOOL ZMGLRasterizerContext::CreateGLIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc) {
    // Indices are 16 bits wide, so 300 of them take 600 bytes.
    const GLsizeiptrARB bytes = BufferBytes(iDesc.MaxIndexCount, sizeof(WORD));
    if (iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(ZMRASTERIZER_INDEXBUFFER)) || bytes == 0)
        return FALSE;
    const GLuint name = NewBufferName(GL_ELEMENT_ARRAY_BUFFER_ARB, bytes, iDesc.Flags);
    if (!name)
        return FALSE;
    ZMGLIndexBuffer *buffer = new ZMGLIndexBuffer(iDesc, this, name);
    buffer->Memory = nullptr;
    buffer->Flags |= ZMBUFFER_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_INDEXBUFFER, buffer);
}

// ---------------------------------------------------------------------------
// Locks

void *ZMGLRasterizerContext::MapBuffer(GLenum iTarget, GLuint iName, DWORD iFlags, GLsizeiptrARB iSize,
                                       size_t iOffset, GLenum iAccess) {
    m_State.BindBuffer(iTarget, iName);
    // New storage lets the lock go ahead without waiting for draws that still read the old one.
    // The earlier contents are lost to the caller, even when only part of the buffer is locked.
    if (ZMGLIsDynamicBuffer(iFlags))
        m_GL.BufferData(iTarget, iSize, nullptr, GL_DYNAMIC_DRAW_ARB);
    BYTE *mapped = static_cast<BYTE *>(m_GL.MapBuffer(iTarget, iAccess));
    // The mapping outlives the binding; draws from memory need none bound.
    m_State.BindBuffer(iTarget, 0);
    // A failed mapping stays null; adding the offset would turn it into an address that looks
    // valid.
    return mapped ? mapped + iOffset : nullptr;
}

// GL unmaps whichever buffer is bound to the target, hence the binding first. It answers FALSE
// when the contents were lost while mapped, and the caller then has to write them again.
BOOL ZMGLRasterizerContext::UnmapBuffer(GLenum iTarget, GLuint iName) {
    m_State.BindBuffer(iTarget, iName);
    const BOOL unmapped = m_GL.UnmapBuffer(iTarget);
    m_State.BindBuffer(iTarget, 0);
    return unmapped;
}

void *ZMGLRasterizerContext::LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                                              DWORD iLockFlags) {
    if (iVertexBuffer == 0)
        return nullptr;
    ZMGLVertexBuffer *buffer = GLVertexBuffer(iVertexBuffer);
    if (!buffer)
        return ZMRasterizerContext::LockVertexBuffer(iVertexBuffer, iStartVertex, iVertexCount, iLockFlags);
    if (!RangeFits(iStartVertex, iVertexCount, buffer->MaxVertexCount))
        return nullptr;
    // Only a lock that may change the answer reads what it wrote.
    const BOOL watched = (buffer->VertexFormat & YXVF_SPECULAR) && !buffer->SpecularColored;
    BYTE *mapped = static_cast<BYTE *>(MapBuffer(GL_ARRAY_BUFFER_ARB, buffer->Buffer.Name, buffer->Flags,
                                                 BufferBytes(buffer->MaxVertexCount, buffer->VertexSize),
                                                 size_t(iStartVertex) * buffer->VertexSize,
                                                 watched ? GL_READ_WRITE_ARB : GL_WRITE_ONLY_ARB));
    // Stays null for an unwatched lock or a failed mapping, and the unlock then skips its scan.
    buffer->Locked = watched ? mapped : nullptr;
    // A count of 0 names the vertices to the end.
    buffer->LockedCount = iVertexCount ? iVertexCount : buffer->MaxVertexCount - iStartVertex;
    return mapped;
}

// Scans the vertices of the open lock and stops at the first specular colour that isn't black.
// Locked already points at the first locked vertex, so v counts from there. The mask drops the
// alpha byte: 0xFF000000 counts as black, 0xFF000001 does not.
void ZMGLRasterizerContext::NoteSpecularColors(ZMGLVertexBuffer &ioBuffer) {
    YxPrimitiveData data;
    YxBuildPrimitiveData(ioBuffer.Locked, ioBuffer, data);
    for (DWORD v = 0; v < ioBuffer.LockedCount && !ioBuffer.SpecularColored; ++v)
        ioBuffer.SpecularColored =
            (YxStridedRead<DWORD>(data.SpecularColors.Ptr, data.SpecularColors.Stride, int(v)) &
             0x00FFFFFF) != 0;
}

BOOL ZMGLRasterizerContext::UnlockVertexBuffer(DWORD iVertexBuffer) {
    ZMGLVertexBuffer *buffer = GLVertexBuffer(iVertexBuffer);
    if (!buffer)
        return ZMRasterizerContext::UnlockVertexBuffer(iVertexBuffer);
    // The scan must come before the unmapping, which makes the pointer invalid. Clearing Locked
    // keeps a later unlock from reading through it.
    if (buffer->Locked) {
        NoteSpecularColors(*buffer);
        buffer->Locked = nullptr;
    }
    return UnmapBuffer(GL_ARRAY_BUFFER_ARB, buffer->Buffer.Name);
}

WORD *ZMGLRasterizerContext::LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                                             DWORD iLockFlags) {
    if (iIndexBuffer == 0)
        return nullptr;
    const ZMGLIndexBuffer *buffer = GLIndexBuffer(iIndexBuffer);
    if (!buffer)
        return ZMRasterizerContext::LockIndexBuffer(iIndexBuffer, iStartIndex, iIndexCount, iLockFlags);
    // The range is checked before mapping, so a refused lock neither orphans the contents nor
    // leaves the buffer mapped.
    if (!RangeFits(iStartIndex, iIndexCount, buffer->MaxIndexCount))
        return nullptr;
    // The offset is in bytes: a start index of 10 lies 20 bytes in. Nothing reads the indices back
    // at the unlock, so write access is enough.
    return static_cast<WORD *>(MapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer->Buffer.Name, buffer->Flags,
                                         BufferBytes(buffer->MaxIndexCount, sizeof(WORD)),
                                         size_t(iStartIndex) * sizeof(WORD), GL_WRITE_ONLY_ARB));
}

BOOL ZMGLRasterizerContext::UnlockIndexBuffer(DWORD iIndexBuffer) {
    const ZMGLIndexBuffer *buffer = GLIndexBuffer(iIndexBuffer);
    if (!buffer)
        return ZMRasterizerContext::UnlockIndexBuffer(iIndexBuffer);
    return UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer->Buffer.Name);
}

// Waits until GL has finished with the buffer: mapping it for reading and writing, without
// orphaning it first, can't complete while pending commands still use it. Nothing is read or
// written, and buffers with system memory are left alone.
void ZMGLRasterizerContext::SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) {
    if (!iBuffer || iBuffer->Memory || !m_GL.HasBufferObjects())
        return;
    const GLuint name = static_cast<ZMGLVertexBuffer *>(iBuffer)->Buffer.Name;
    m_State.BindBuffer(GL_ARRAY_BUFFER_ARB, name);
    m_GL.MapBuffer(GL_ARRAY_BUFFER_ARB, GL_READ_WRITE_ARB);
    m_GL.UnmapBuffer(GL_ARRAY_BUFFER_ARB);
    m_State.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
}

// Does for indices what SyncVertexBuffer does for vertices; here too a null Memory is what permits
// the cast.
void ZMGLRasterizerContext::SyncIndexBuffer(ZMIndexBufferDesc *iBuffer) {
    if (!iBuffer || iBuffer->Memory || !m_GL.HasBufferObjects())
        return;
    const GLuint name = static_cast<ZMGLIndexBuffer *>(iBuffer)->Buffer.Name;
    m_State.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
    m_GL.MapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_READ_WRITE_ARB);
    m_GL.UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB);
    m_State.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

// ---------------------------------------------------------------------------
// Sub buffers of their own

ZMGLSubVertexBuffer *ZMGLRasterizerContext::GLSubVertexBuffer(DWORD iSubVertexBuffer) const {
    auto *sub =
        static_cast<ZMSubVertexBufferDesc *>(GetObject(iSubVertexBuffer, ZMRASTERIZER_SUBVERTEXBUFFER));
    return sub && OwnsSubBuffers(sub->Flags) ? static_cast<ZMGLSubVertexBuffer *>(sub) : nullptr;
}

ZMGLSubIndexBuffer *ZMGLRasterizerContext::GLSubIndexBuffer(DWORD iSubIndexBuffer) const {
    auto *sub = static_cast<ZMSubIndexBufferDesc *>(GetObject(iSubIndexBuffer, ZMRASTERIZER_SUBINDEXBUFFER));
    return sub && OwnsSubBuffers(sub->Flags) ? static_cast<ZMGLSubIndexBuffer *>(sub) : nullptr;
}

BOOL ZMGLRasterizerContext::CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc) {
    if (!iDesc || !OwnsSubBuffers(iDesc->Flags))
        return ZMRasterizerContext::CreateSubVertexBuffer(iIndex, iDesc);
    const DWORD vertexSize =
        iDesc->VertexSize ? iDesc->VertexSize : DWORD(YxGetVertexSize(iDesc->VertexFormat));
    if (iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(ZMRASTERIZER_SUBVERTEXBUFFER)) ||
        iDesc->VertexCount == 0 || vertexSize == 0)
        return FALSE;
    // The sub buffer is built on an ordinary vertex buffer with an index of its own, created
    // through CreateObject. Until the sub buffer object exists nothing else would return that
    // index, so the failure path releases it by hand; afterwards the destructor does.
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER, TRUE);
    ZMVertexBufferDesc whole;
    // The created flag describes a finished object, so it is taken out of the request and set
    // again by the creation itself.
    whole.Flags = iDesc->Flags & ~DWORD(ZMBUFFER_CREATED);
    whole.VertexFormat = iDesc->VertexFormat;
    whole.VertexSize = vertexSize;
    whole.MaxVertexCount = iDesc->VertexCount;
    if (!CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &whole)) {
        m_Rasterizer->ReleaseObjectIndex(index, ZMRASTERIZER_VERTEXBUFFER, TRUE);
        return FALSE;
    }
    ZMGLSubVertexBuffer *sub = new ZMGLSubVertexBuffer(*iDesc, m_Rasterizer, index);
    sub->Flags |= ZMBUFFER_CREATED;
    sub->VertexSize = vertexSize;
    sub->Pool = nullptr;
    sub->Offset = 0;
    // Makes the new sub buffer look as old as one whose last draw has left the frame slots. With
    // three slots, frame 10 gives 7; frame 0 wraps to 0xFFFFFFFD, which is still 3 frames back in
    // unsigned arithmetic.
    sub->LastDrawFrame = DWORD(m_FrameCounter) - kNeverDrawnAge;
    return SetObject(iIndex, ZMRASTERIZER_SUBVERTEXBUFFER, sub);
}

// Follows the same steps as CreateSubVertexBuffer, with no element size to resolve since indices
// are always WORDs.
BOOL ZMGLRasterizerContext::CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc) {
    if (!iDesc || !OwnsSubBuffers(iDesc->Flags))
        return ZMRasterizerContext::CreateSubIndexBuffer(iIndex, iDesc);
    if (iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(ZMRASTERIZER_SUBINDEXBUFFER)) ||
        iDesc->IndexCount == 0)
        return FALSE;
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER, TRUE);
    ZMIndexBufferDesc whole;
    whole.Flags = iDesc->Flags & ~DWORD(ZMBUFFER_CREATED);
    whole.MaxIndexCount = iDesc->IndexCount;
    if (!CreateObject(index, ZMRASTERIZER_INDEXBUFFER, &whole)) {
        m_Rasterizer->ReleaseObjectIndex(index, ZMRASTERIZER_INDEXBUFFER, TRUE);
        return FALSE;
    }
    ZMGLSubIndexBuffer *sub = new ZMGLSubIndexBuffer(*iDesc, m_Rasterizer, index);
    sub->Flags |= ZMBUFFER_CREATED;
    sub->Pool = nullptr;
    sub->Offset = 0;
    sub->LastDrawFrame = DWORD(m_FrameCounter) - kNeverDrawnAge;
    return SetObject(iIndex, ZMRASTERIZER_SUBINDEXBUFFER, sub);
}

BOOL ZMGLRasterizerContext::DrawPrimitiveSubVB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                               DWORD iStartVertex, DWORD iVertexCount, WORD *iIndices,
                                               int iIndexCount) {
    ZMGLSubVertexBuffer *vertices = GLSubVertexBuffer(iSubVertexBuffer);
    if (!vertices)
        return ZMRasterizerContext::DrawPrimitiveSubVB(iType, iSubVertexBuffer, iStartVertex, iVertexCount,
                                                       iIndices, iIndexCount);
    // The range is checked against the sub buffer's own count before the draw is recorded, so a
    // refused draw doesn't make it look recently used.
    if (!RangeFits(iStartVertex, iVertexCount, vertices->VertexCount))
        return FALSE;
    vertices->LastDrawFrame = DWORD(m_FrameCounter);
    // The start vertex passes through unchanged because the sub buffer begins at vertex 0 of its
    // buffer.
    return DrawPrimitiveVB(iType, vertices->Buffer, iStartVertex, iVertexCount, iIndices, iIndexCount);
}

BOOL ZMGLRasterizerContext::LockSubVertexBuffer(DWORD iSubVertexBuffer, DWORD iStartVertex,
                                                YxPrimitiveData *ioData, DWORD iLockFlags) {
    const ZMGLSubVertexBuffer *vertices = GLSubVertexBuffer(iSubVertexBuffer);
    if (!vertices)
        return ZMRasterizerContext::LockSubVertexBuffer(iSubVertexBuffer, iStartVertex, ioData, iLockFlags);
    // The count comes from the caller's structure and is signed, so a negative one is refused
    // before the cast to DWORD.
    if (!ioData || ioData->VertexCount < 0 ||
        !RangeFits(iStartVertex, DWORD(ioData->VertexCount), vertices->VertexCount))
        return FALSE;
    return LockVertexBufferData(vertices->Buffer, iStartVertex, ioData, iLockFlags);
}

BOOL ZMGLRasterizerContext::UnlockSubVertexBuffer(DWORD iSubVertexBuffer) {
    const ZMGLSubVertexBuffer *vertices = GLSubVertexBuffer(iSubVertexBuffer);
    return vertices ? UnlockVertexBuffer(vertices->Buffer)
                    : ZMRasterizerContext::UnlockSubVertexBuffer(iSubVertexBuffer);
}

// Hands out the live object, not a copy. Changing the ownership bits in its Flags would send later
// calls down the wrong path.
ZMSubVertexBufferDesc *ZMGLRasterizerContext::GetSubVertexBufferData(DWORD iSubVertexBuffer) {
    ZMGLSubVertexBuffer *vertices = GLSubVertexBuffer(iSubVertexBuffer);
    return vertices ? vertices : ZMRasterizerContext::GetSubVertexBufferData(iSubVertexBuffer);
}

WORD *ZMGLRasterizerContext::LockSubIndexBuffer(DWORD iSubIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                                                DWORD iLockFlags) {
    const ZMGLSubIndexBuffer *indices = GLSubIndexBuffer(iSubIndexBuffer);
    if (!indices)
        return ZMRasterizerContext::LockSubIndexBuffer(iSubIndexBuffer, iStartIndex, iIndexCount, iLockFlags);
    if (!RangeFits(iStartIndex, iIndexCount, indices->IndexCount))
        return nullptr;
    // A count of 0 passes the check above and reaches LockIndexBuffer as it is, where the mapping
    // runs to the end of the buffer anyway.
    return LockIndexBuffer(indices->Buffer, iStartIndex, iIndexCount, iLockFlags);
}

// Must take the same path as the lock did; both decide through GLSubIndexBuffer, so a sub buffer
// locked in GL is also unmapped there.
BOOL ZMGLRasterizerContext::UnlockSubIndexBuffer(DWORD iSubIndexBuffer) {
    const ZMGLSubIndexBuffer *indices = GLSubIndexBuffer(iSubIndexBuffer);
    return indices ? UnlockIndexBuffer(indices->Buffer)
                   : ZMRasterizerContext::UnlockSubIndexBuffer(iSubIndexBuffer);
}

ZMSubIndexBufferDesc *ZMGLRasterizerContext::GetSubIndexBufferData(DWORD iSubIndexBuffer) {
    ZMGLSubIndexBuffer *indices = GLSubIndexBuffer(iSubIndexBuffer);
    return indices ? indices : ZMRasterizerContext::GetSubIndexBufferData(iSubIndexBuffer);
}
