// The DirectX 7 context's vertex buffers and draws.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

#include <cstring>

// Makes the device's vertex buffers, gives access to their memory and draws from them.
// DrawPrimitive writes the caller's vertices into a dynamic buffer and draws them from there, with
// CurrentVCount carrying the fill position from one draw to the next. DrawPrimitiveVB draws
// vertices that are already in a buffer. Both check the indices against the vertex count, open a
// scene if none is open and count the primitive before handing it to the device.
ddraw7::Matrix ZMDX7DeviceMatrix(const YxMatrix &iMatrix) {
    ddraw7::Matrix matrix;
    for (int row = 0; row < 4; ++row) {
        const YxVector4 &source = iMatrix[row];
        const float values[4] = {source.x, source.y, source.z, source.w};
        memcpy(matrix.m[row], values, sizeof(values));
    }
    return matrix;
}

ZMDX7VertexBuffer::~ZMDX7VertexBuffer() {
    if (Buffer)
        Buffer->Release();
}

// The cast gives null for an object that is not this device's kind of buffer, so callers test the
// result before they touch Buffer.
ZMDX7VertexBuffer *ZMDX7RasterizerContext::DeviceVertexBuffer(DWORD iVertexBuffer) const {
    return dynamic_cast<ZMDX7VertexBuffer *>(VertexBufferObject(iVertexBuffer));
}

BOOL ZMDX7RasterizerContext::CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) {
    if (iKind != ZMRASTERIZER_VERTEXBUFFER && iKind != ZMRASTERIZER_TEXTURE)
        return ZMRasterizerContext::CreateObject(iIndex, iKind, iDesc);
    // Index 0 is refused because it stands for no object, as with texture 0 in SetTargetTexture.
    if (!iDesc || iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(iKind)))
        return FALSE;
    ZMEngineLockGuard lock(m_Rasterizer);
    if (iKind == ZMRASTERIZER_TEXTURE)
        return CreateTexture(iIndex, *static_cast<ZMTextureDesc *>(iDesc));
    return CreateVertexBuffer(iIndex, *static_cast<const ZMVertexBufferDesc *>(iDesc));
}

// In system memory where the device does not transform vertices itself.
BOOL ZMDX7RasterizerContext::CreateVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc) {
    if (!m_Direct3D)
        return FALSE;
    ddraw7::VertexBufferDesc desc;
    desc.caps = (iDesc.Flags & ZMBUFFER_WRITEONLY ? uint32_t(ddraw7::kVbWriteOnly) : 0u) |
                (m_DX7Driver->m_HardwareTL ? 0u : uint32_t(ddraw7::kVbSystemMemory));
    desc.format = iDesc.VertexFormat;
    desc.vertexCount = iDesc.MaxVertexCount;
    // A size of 0 is worked out from the vertex format. The result is stored in the new object
    // too, because the locks and draws compute byte offsets from it.
    desc.vertexSize = iDesc.VertexSize ? iDesc.VertexSize : DWORD(YxGetVertexSize(iDesc.VertexFormat));
    ddraw7::VertexBuffer *made = nullptr;
    if (!ddraw7::Succeeded(m_Direct3D->CreateVertexBuffer(desc, &made)))
        return FALSE;
    ZMDX7VertexBuffer *buffer = new ZMDX7VertexBuffer;
    // Copies only the description part and leaves Buffer alone. The fields after it are then
    // reset, since the new buffer holds no vertices yet whatever the caller's description says.
    static_cast<ZMVertexBufferDesc &>(*buffer) = iDesc;
    buffer->VertexSize = desc.vertexSize;
    buffer->CurrentVCount = 0;
    buffer->Memory = nullptr;
    buffer->Flags |= ZMBUFFER_CREATED;
    buffer->Buffer = made;
    return SetObject(iIndex, ZMRASTERIZER_VERTEXBUFFER, buffer);
}

void *ZMDX7RasterizerContext::LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                                               DWORD iLockFlags) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7VertexBuffer *buffer = DeviceVertexBuffer(iVertexBuffer);
    if (!buffer)
        return nullptr;
    uint32_t flags = ddraw7::kLockWait | ddraw7::kLockWriteOnly;
    if (iLockFlags & YXLOCK_NOOVERWRITE)
        flags |= ddraw7::kLockNoOverwrite;
    // Discarding lets the device hand out fresh memory for the whole buffer, so it is passed on
    // only when the caller is about to rewrite every vertex.
    if ((iLockFlags & YXLOCK_DISCARD) && iStartVertex == 0 && iVertexCount == buffer->MaxVertexCount)
        flags |= ddraw7::kLockDiscard;
    void *vertices = nullptr;
    if (!ddraw7::Succeeded(buffer->Buffer->Lock(flags, &vertices, nullptr)))
        return nullptr;
    // The device locks the buffer from its beginning, so the start is added here: vertex 10 of 32
    // bytes each lies 320 bytes in.
    return static_cast<BYTE *>(vertices) + size_t(iStartVertex) * buffer->VertexSize;
}

BOOL ZMDX7RasterizerContext::UnlockVertexBuffer(DWORD iVertexBuffer) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7VertexBuffer *buffer = DeviceVertexBuffer(iVertexBuffer);
    return buffer && ddraw7::Succeeded(buffer->Buffer->Unlock());
}

// Direct3D 7 refuses to lock a vertex buffer once it has been optimized, so its vertices must be
// final before this call.
BOOL ZMDX7RasterizerContext::OptimizeVertexBuffer(DWORD iVertexBuffer) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7VertexBuffer *buffer = DeviceVertexBuffer(iVertexBuffer);
    return buffer && m_Device && ddraw7::Succeeded(buffer->Buffer->Optimize(m_Device));
}

void ZMDX7RasterizerContext::SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7VertexBuffer *buffer = dynamic_cast<ZMDX7VertexBuffer *>(iBuffer);
    void *vertices = nullptr;
    // Nothing is written. A lock with neither the discard nor the no-overwrite flag returns only
    // when the device has finished with the buffer, and that wait is the purpose.
    if (buffer && ddraw7::Succeeded(buffer->Buffer->Lock(ddraw7::kLockWait, &vertices, nullptr)))
        buffer->Buffer->Unlock();
}

namespace {

// Points are drawn one a vertex whatever the indices say.
BOOL IsIndexed(YXPRIMITIVETYPE iType, const WORD *iIndices, int iIndexCount) {
    return iIndices && iIndexCount > 0 && iType != YXPRIMITIVE_POINTLIST;
}

} // namespace

// The vertices go after the fill position when they fit, else the buffer
// is discarded and they go from its start.
BOOL ZMDX7RasterizerContext::DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                                           YxPrimitiveData *iData) {
    ZMEngineLockGuard lock(m_Rasterizer);
    // Each index must lie below the vertex count, or the device would read vertices outside those
    // written for this draw.
    if (!m_Device || !iData || iData->VertexCount <= 0 ||
        (IsIndexed(iType, iIndices, iIndexCount) &&
         !YxIndicesBelow(iIndices, iIndexCount, DWORD(iData->VertexCount))))
        return FALSE;
    YxPrimitiveData *drawn = ApplyVertexBlending(iData);
    const BOOL blended = drawn != iData;
    // Sent straight to the device, so m_WorldMatrix keeps the engine's matrix for the restore at
    // the end.
    if (blended)
        m_Device->SetTransform(YXTRANSFORM_WORLD, ZMDX7DeviceMatrix(YxMatrix::Identity()));
    if (!m_InScene)
        BeginScene();
    SetRenderState(YXRENDERSTATE_CLIPPING, (drawn->Flags & YXVD_CLIP) ? TRUE : FALSE);
    int size = 0;
    const DWORD format = ZMGetVertexFormat(drawn->Flags, &size);
    const DWORD count = DWORD(drawn->VertexCount);
    ZMDX7VertexBuffer *buffer = DeviceVertexBuffer(GetDynamicVertexBuffer(format, count, DWORD(size)));
    BOOL drawnOk = FALSE;
    if (buffer) {
        // With room for 1000 vertices and 900 used, 100 more fit and start at 900. The next 50 do
        // not, so the buffer is discarded, they start at 0 and the fill position becomes 50.
        const BOOL fits = buffer->CurrentVCount + count <= buffer->MaxVertexCount;
        const DWORD first = fits ? buffer->CurrentVCount : 0;
        // No-overwrite promises that vertices of earlier draws stay untouched, so the device need
        // not be waited for; discard leaves those draws their old memory.
        const uint32_t flags = ddraw7::kLockWait | ddraw7::kLockWriteOnly |
                               (fits ? uint32_t(ddraw7::kLockNoOverwrite) : uint32_t(ddraw7::kLockDiscard));
        void *vertices = nullptr;
        if (ddraw7::Succeeded(buffer->Buffer->Lock(flags, &vertices, nullptr))) {
            YxWriteVertices(static_cast<BYTE *>(vertices) + size_t(first) * buffer->VertexSize, format, size,
                            *drawn);
            buffer->Buffer->Unlock();
            // Moves on even if the draw below fails, because the space has been written.
            buffer->CurrentVCount = first + count;
            const BOOL indexed = IsIndexed(iType, iIndices, iIndexCount);
            CountPrimitive(iType, indexed ? iIndexCount : int(count), int(count));
            // The device counts indices from first, so the caller's indices need no change
            // wherever the vertices landed.
            drawnOk = ddraw7::Succeeded(
                indexed ? m_Device->DrawIndexedPrimitiveVB(iType, buffer->Buffer, first, count, iIndices,
                                                           DWORD(iIndexCount))
                        : m_Device->DrawPrimitiveVB(iType, buffer->Buffer, first, count));
        }
    }
    // Reached after a failed buffer or lock as well, so later draws do not inherit the identity
    // matrix.
    if (blended)
        m_Device->SetTransform(YXTRANSFORM_WORLD, ZMDX7DeviceMatrix(m_WorldMatrix));
    return drawnOk;
}

BOOL ZMDX7RasterizerContext::DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex,
                                             DWORD iVertexCount, WORD *iIndices, int iIndexCount) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7VertexBuffer *buffer = DeviceVertexBuffer(iVertexBuffer);
    if (!m_Device || !buffer || iStartVertex >= buffer->MaxVertexCount)
        return FALSE;
    // Clamps the count to the buffer's end: 50 vertices from 90 in a buffer of 100 become 10.
    // Subtracting avoids the overflow that start plus count could have, and the check above keeps
    // the difference positive.
    const DWORD count = iVertexCount > buffer->MaxVertexCount - iStartVertex
                            ? buffer->MaxVertexCount - iStartVertex
                            : iVertexCount;
    const BOOL indexed = IsIndexed(iType, iIndices, iIndexCount);
    // Tested against the clamped count, since indices are relative to iStartVertex.
    if (indexed && !YxIndicesBelow(iIndices, iIndexCount, count))
        return FALSE;
    if (!m_InScene)
        BeginScene();
    CountPrimitive(iType, indexed ? iIndexCount : int(count), int(count));
    return ddraw7::Succeeded(indexed ? m_Device->DrawIndexedPrimitiveVB(iType, buffer->Buffer, iStartVertex,
                                                                        count, iIndices, DWORD(iIndexCount))
                                     : m_Device->DrawPrimitiveVB(iType, buffer->Buffer, iStartVertex, count));
}
