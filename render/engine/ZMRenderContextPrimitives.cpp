// The render context's one-off drawing: the draw-primitive structure and
// the rasterizer context's dynamic vertex buffers, written with no
// overwrite while the vertices fit and discarded when writing wraps, so
// that the device never waits for vertices it may still be reading.

#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderContext.h"

namespace ZM2_3D {

namespace {

// Drivers whose rasterizer keeps per-format dynamic vertex buffers.
constexpr DWORD kDynamicBuffersCap = 0x4;
constexpr DWORD kLockNoOverwrite = 1;
constexpr DWORD kLockDiscard = 2;

} // namespace

void ZMRenderContext::ResetDynamicVertices() {
    m_DynamicBuffer = 0;
    // Minus one marks that no vertices are placed; 0 can't, being a valid first vertex.
    m_DynamicStart = -1;
    m_DynamicFlags = 0;
    m_DynamicLocks = 0;
}

// Returns vertices to fill, either inside a dynamic vertex buffer or, when any condition or the
// lock fails, in the structure that m_DrawPrimitive prepares.
YxPrimitiveData *ZMRenderContext::GetDrawPrimitiveStructure(DWORD iVertexDataFlags, int iCount) {
    if ((iVertexDataFlags & ZM_VERTEXDATA_DYNAMIC) && m_RasterizerContext && m_RasterizerDriver &&
        (m_RasterizerDriver->m_3DCaps.RasterizerCaps & kDynamicBuffersCap) && iCount > 0) {
        int size = 0;
        const DWORD format = ZMGetVertexFormat(iVertexDataFlags & ~ZM_VERTEXDATA_DYNAMIC, &size);
        if (const DWORD buffer =
                m_RasterizerContext->GetDynamicVertexBuffer(format, DWORD(iCount), DWORD(size))) {
            ResetDynamicVertices();
            m_DynamicBuffer = buffer;
            // LockDynamicVertices refuses to work while the buffer or these flags are zero, so
            // both are set before it is called.
            m_DynamicFlags = iVertexDataFlags;
            if (YxPrimitiveData *data = LockDynamicVertices(iCount))
                return data;
        }
    }
    // Forgetting the buffer here also clears what a failed lock left, so DrawPrimitive can't take
    // the vertex buffer path for this data.
    ResetDynamicVertices();
    return m_DrawPrimitive->Prepare(iVertexDataFlags, iCount);
}

WORD *ZMRenderContext::GetDrawPrimitiveIndices(int iCount) {
    return m_DrawPrimitive->GetIndices(iCount);
}

YxPrimitiveData *ZMRenderContext::LockDynamicVertices(int iCount) {
    if (!m_DynamicBuffer || !m_DynamicFlags || !m_RasterizerContext || iCount <= 0)
        return nullptr;
    ZMVertexBufferDesc *buffer = m_RasterizerContext->GetVertexBufferData(m_DynamicBuffer);
    // A count above the whole buffer can't be met even by wrapping.
    if (!buffer || DWORD(iCount) > buffer->MaxVertexCount)
        return nullptr;
    DWORD start = buffer->CurrentVCount;
    DWORD lockFlags = kLockNoOverwrite;
    // With room for 1000 vertices and 900 used, 50 more start at 900 and move the count to 950. A
    // further 100 would reach 1050, so they start at 0 with a discard and the count becomes 100. A
    // request that ends exactly at 1000 still fits.
    if (buffer->MaxVertexCount < start + DWORD(iCount)) {
        start = 0;
        lockFlags = kLockDiscard;
    }
    buffer->CurrentVCount = start + DWORD(iCount);
    YxPrimitiveData &data = m_DrawPrimitive->GetWorkingCopy();
    data.VertexCount = iCount;
    data.Flags = m_DynamicFlags;
    if (!m_RasterizerContext->LockVertexBufferData(m_DynamicBuffer, start, &data, lockFlags))
        return nullptr;
    // The flags are set again after the lock has worked on the structure, since DrawPrimitive
    // looks for the dynamic bit in them.
    data.Flags = m_DynamicFlags;
    m_DynamicStart = int(start);
    ++m_DynamicLocks;
    return &data;
}

// Ends one lock and returns FALSE if none is open. Buffer and start are kept, so the vertices can
// still be drawn.
BOOL ZMRenderContext::UnlockDynamicVertices() {
    if (m_DynamicLocks <= 0 || !m_RasterizerContext)
        return FALSE;
    --m_DynamicLocks;
    m_RasterizerContext->UnlockVertexBuffer(m_DynamicBuffer);
    return TRUE;
}

BOOL ZMRenderContext::DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                                    YxPrimitiveData *iData) {
    if (!iData || iData->VertexCount <= 0 || !m_RasterizerContext)
        return FALSE;
    // Lighting needs both the normals flag and a normals pointer; otherwise the vertex colours
    // supplied are switched on in the caller's own flags.
    const BOOL lighting = (iData->Flags & YXVD_NORMALS) && iData->Normals.Ptr;
    if (!lighting) {
        if (iData->SpecularColors.Ptr)
            iData->Flags |= YXVD_SPECULARCOLORS;
        if (iData->Colors.Ptr)
            iData->Flags |= YXVD_COLORS;
    }
    m_RasterizerContext->SetRenderState(YXRENDERSTATE_LIGHTING, lighting ? 1 : 0);
    m_RasterizerContext->SetRenderState(YXRENDERSTATE_CLIPPING, (iData->Flags & YXVD_CLIP) ? 1 : 0);
    // Without indices the vertices are drawn in order, so the vertex count replaces whatever count
    // was passed.
    if (!iIndices)
        iIndexCount = iData->VertexCount;
    // This path draws from the buffer and start remembered by the last lock, not from the pointers
    // in iData, so iData must be the structure that lock returned. A start of 900 with 50 vertices
    // draws 900 to 949.
    if ((iData->Flags & ZM_VERTEXDATA_DYNAMIC) && m_DynamicBuffer && m_DynamicStart >= 0) {
        // Every open lock must end before the device draws from the buffer, so callers need not
        // unlock first.
        for (; m_DynamicLocks > 0; --m_DynamicLocks)
            m_RasterizerContext->UnlockVertexBuffer(m_DynamicBuffer);
        return m_RasterizerContext->DrawPrimitiveVB(iType, m_DynamicBuffer, DWORD(m_DynamicStart),
                                                    DWORD(iData->VertexCount), iIndices, iIndexCount);
    }
    return m_RasterizerContext->DrawPrimitive(iType, iIndices, iIndexCount, iData);
}

} // namespace ZM2_3D
