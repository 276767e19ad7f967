/*
 * Keeps vertices in a rasterizer's vertex buffer or, when none can be made, in aligned system
 * memory, and lends out arrays for building primitives by hand. Create settles format, size and
 * place; Lock, Unlock and Draw then follow m_InVideoMemory to one place or the other. Lock leaves
 * its description in m_LockData, and Draw takes the lighting state from the flags found there. The
 * arrays for primitives are separate: a master set owns the memory, and Prepare gives out a view
 * of it that lasts until the next call.
 */
#include "render/engine/ZMVertexBuffer.h"

#include "foundation/memory/YxAligned.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>

namespace {

constexpr int kAlignment = 16;
constexpr DWORD kStaticBufferFlags = 4;
constexpr DWORD kDynamicBufferFlags = 12;
constexpr int kFirstCapacity = 24;
constexpr int kFirstIndexCapacity = 36;
// GetMemoryOccupation adds up these same strides, so an array added to Allocate must be added
// there and in Free as well.
constexpr int kPositionStride = 16;
constexpr int kNormalStride = 12;
constexpr int kColorStride = 4;
constexpr int kTexCoordStride = 8;

// Returns zeroed memory, or null when there is none. It must be released with YxDeleteAligned.
void *NewArray(int iCount, int iStride) {
    void *array = YxNewAligned(size_t(iCount) * size_t(iStride), kAlignment);
    if (array)
        std::memset(array, 0, size_t(iCount) * size_t(iStride));
    return array;
}

} // namespace

ZMVertexBuffer::ZMVertexBuffer(ZMContext *iContext) : m_Context(iContext) {
    // Without a manager the index keeps its initial value. Create tests it before it asks the
    // rasterizer for a buffer.
    if (ZMRenderManager *manager = ZMGetRenderManager(iContext))
        m_ObjectIndex = manager->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
}

ZMVertexBuffer::~ZMVertexBuffer() {
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->ReleaseObjectIndex(m_ObjectIndex, ZMRASTERIZER_VERTEXBUFFER);
    YxDeleteAligned(m_SystemMemory);
}

void ZMVertexBuffer::Destroy() {
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->DestroyVertexBuffer(this);
}

ZMRasterizerContext *ZMVertexBuffer::Rasterizer(ZM2_3D::ZMRenderContext *iRenderContext) const {
    return iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
}

// TRUE means that the buffer was made anew or its description changed, so the vertices have to be
// written again. FALSE means that the present one still serves, or that iCount is negative.
BOOL ZMVertexBuffer::Create(ZM2_3D::ZMRenderContext *iRenderContext, int iCount, DWORD iVertexDataFlags,
                            BOOL iDynamic) {
    if (iCount < 0)
        return FALSE;
    int size = 0;
    // The dynamic bit is no part of the vertex format and is masked out here. It still counts in
    // the comparison below, so switching it makes a new buffer.
    const DWORD format = ZMGetVertexFormat(iVertexDataFlags & ~ZM_VERTEXDATA_DYNAMIC, &size);
    // A smaller request is no change: with room for 100 vertices, 60 fit and 150 do not.
    // MaxVertexCount then becomes 60, which is the limit Lock checks.
    const BOOL changed = !(iVertexDataFlags == m_VertexDataFlags && format == m_Description.VertexFormat &&
                           m_Description.MaxVertexCount >= DWORD(iCount));
    ZMRasterizerContext *rasterizer = Rasterizer(iRenderContext);
    const BOOL wasInVideoMemory = m_InVideoMemory;
    if (m_InVideoMemory && changed) {
        if (rasterizer)
            rasterizer->DeleteObject(m_ObjectIndex, ZMRASTERIZER_VERTEXBUFFER);
        m_InVideoMemory = FALSE;
    }
    m_Description.VertexFormat = format;
    m_Description.VertexSize = DWORD(size);
    m_Description.MaxVertexCount = DWORD(iCount);
    m_VertexDataFlags = iVertexDataFlags;
    // Still set only if nothing changed, so the buffer on the device stays in use with its
    // contents.
    if (m_InVideoMemory)
        return FALSE;
    m_Description.Flags = iDynamic ? kDynamicBufferFlags : kStaticBufferFlags;
    // A buffer that was in system memory is tried on the device again at each call. If that fails,
    // the code below falls back to system memory.
    if (rasterizer && m_ObjectIndex &&
        rasterizer->CreateObject(m_ObjectIndex, ZMRASTERIZER_VERTEXBUFFER, &m_Description)) {
        m_InVideoMemory = TRUE;
        return TRUE;
    }
    const int bytes = iCount * size;
    // The block only grows, and its old contents are not copied. 100 vertices of 32 bytes need
    // 3200.
    if (m_SystemCapacity < bytes) {
        YxDeleteAligned(m_SystemMemory);
        m_SystemMemory = static_cast<BYTE *>(YxNewAligned(size_t(bytes), kAlignment));
        // A capacity of 0 after a failed allocation makes the next Create that needs memory try
        // again.
        m_SystemCapacity = m_SystemMemory ? bytes : 0;
    }
    return changed || wasInVideoMemory;
}

void ZMVertexBuffer::DescribeSystemMemory(int iFirst, YxPrimitiveData &oData) const {
    const int stride = int(m_Description.VertexSize);
    // The offset is counted in whole vertices: vertex 10 at a stride of 32 starts at byte 320.
    YxBuildPrimitiveData(m_SystemMemory + iFirst * stride, m_Description.VertexFormat, stride, oData);
}

YxPrimitiveData *ZMVertexBuffer::Lock(ZM2_3D::ZMRenderContext *iRenderContext, int iFirst, DWORD,
                                      DWORD iLockFlags) {
    // The negative test must come first, as the cast would turn -1 into a huge number. A start
    // equal to the maximum is allowed and leaves 0 vertices.
    if (iFirst < 0 || DWORD(iFirst) > m_Description.MaxVertexCount)
        return nullptr;
    // Counts from iFirst to the end: 100 vertices locked from 40 on give 60.
    m_LockData.VertexCount = int(m_Description.MaxVertexCount) - iFirst;
    if (!m_InVideoMemory) {
        if (!m_SystemMemory)
            return nullptr;
        DescribeSystemMemory(iFirst, m_LockData);
        // The result points to a member, so the next Lock overwrites it.
        return &m_LockData;
    }
    ZMRasterizerContext *rasterizer = Rasterizer(iRenderContext);
    if (!rasterizer ||
        !rasterizer->LockVertexBufferData(m_ObjectIndex, DWORD(iFirst), &m_LockData, iLockFlags))
        return nullptr;
    return &m_LockData;
}

void ZMVertexBuffer::Unlock(ZM2_3D::ZMRenderContext *iRenderContext) {
    ZMRasterizerContext *rasterizer = Rasterizer(iRenderContext);
    // System memory was never locked, so there is nothing to undo for it.
    if (m_InVideoMemory && rasterizer)
        rasterizer->UnlockVertexBuffer(m_ObjectIndex);
}

BOOL ZMVertexBuffer::Draw(ZM2_3D::ZMRenderContext *iRenderContext, YXPRIMITIVETYPE iType, WORD *iIndices,
                          int iIndexCount, int iFirst, int iCount) {
    ZMRasterizerContext *rasterizer = Rasterizer(iRenderContext);
    if (iCount <= 0 || iFirst < 0 || !rasterizer)
        return FALSE;
    // The flags are those of the last Lock: vertices with normals are lit, others are drawn with
    // lighting off.
    rasterizer->SetRenderState(YXRENDERSTATE_LIGHTING, (m_LockData.Flags & YXVD_NORMALS) ? 1 : 0);
    if (!iIndices)
        iIndexCount = iCount;
    if (m_InVideoMemory)
        return rasterizer->DrawPrimitiveVB(iType, m_ObjectIndex, DWORD(iFirst), DWORD(iCount), iIndices,
                                           iIndexCount);
    // Vertices in system memory are read directly, so the range has to lie within the buffer: with
    // 100 vertices, 30 from 80 on are refused.
    if (!m_SystemMemory || DWORD(iFirst + iCount) > m_Description.MaxVertexCount)
        return FALSE;
    YxPrimitiveData data;
    DescribeSystemMemory(iFirst, data);
    // Only iCount vertices are drawn, not all that follow iFirst.
    data.VertexCount = iCount;
    return rasterizer->DrawPrimitive(iType, iIndices, iIndexCount, &data);
}

ZMDrawPrimitiveStructure::ZMDrawPrimitiveStructure() {
    Allocate(kFirstCapacity);
    m_Indices = static_cast<WORD *>(NewArray(kFirstIndexCapacity, sizeof(WORD)));
    m_IndexCapacity = m_Indices ? kFirstIndexCapacity : 0;
}

ZMDrawPrimitiveStructure::~ZMDrawPrimitiveStructure() {
    Free();
    YxDeleteAligned(m_Indices);
}

void ZMDrawPrimitiveStructure::Free() {
    YxDeleteAligned(m_Master.Positions.Ptr);
    YxDeleteAligned(m_Master.Normals.Ptr);
    YxDeleteAligned(m_Master.Colors.Ptr);
    YxDeleteAligned(m_Master.SpecularColors.Ptr);
    for (YxStridedData &set : m_Master.TexCoords)
        YxDeleteAligned(set.Ptr);
    // Clearing the pointers keeps a second Free, from Allocate or the destructor, from releasing
    // the same arrays twice. The indices are not touched here.
    m_Master.Clear();
    m_Capacity = 0;
}

void ZMDrawPrimitiveStructure::Allocate(int iCapacity) {
    // The old arrays go first and their contents are lost, so growing is possible only before a
    // primitive is filled in.
    Free();
    m_Master.Positions = YxStridedData(NewArray(iCapacity, kPositionStride), kPositionStride);
    m_Master.Normals = YxStridedData(NewArray(iCapacity, kNormalStride), kNormalStride);
    m_Master.Colors = YxStridedData(NewArray(iCapacity, kColorStride), kColorStride);
    m_Master.SpecularColors = YxStridedData(NewArray(iCapacity, kColorStride), kColorStride);
    for (YxStridedData &set : m_Master.TexCoords)
        set = YxStridedData(NewArray(iCapacity, kTexCoordStride), kTexCoordStride);
    m_Capacity = iCapacity;
}

YxPrimitiveData *ZMDrawPrimitiveStructure::Prepare(DWORD iVertexDataFlags, int iCount) {
    if (iCount > m_Capacity)
        Allocate(iCount);
    // Copying the master brings back the colour arrays an earlier call may have blanked. Blanking
    // them in the copy loses no memory, since Free works on the master.
    m_Working = m_Master;
    m_Working.VertexCount = iCount;
    m_Working.Flags = iVertexDataFlags & ~ZM_VERTEXDATA_DYNAMIC;
    if (!(iVertexDataFlags & YXVD_COLORS))
        m_Working.Colors = YxStridedData();
    if (!(iVertexDataFlags & YXVD_SPECULARCOLORS))
        m_Working.SpecularColors = YxStridedData();
    return &m_Working;
}

WORD *ZMDrawPrimitiveStructure::GetIndices(int iCount) {
    if (iCount > m_IndexCapacity) {
        // Indices already written are lost when the array grows. If the allocation fails, the
        // result is null and the capacity 0, so a later call tries again.
        YxDeleteAligned(m_Indices);
        m_Indices = static_cast<WORD *>(NewArray(iCount, sizeof(WORD)));
        m_IndexCapacity = m_Indices ? iCount : 0;
    }
    return m_Indices;
}

int ZMDrawPrimitiveStructure::GetMemoryOccupation() const {
    // Per vertex 16 + 12 + 2 * 4 = 36 bytes, and 8 more for each texture coordinate set. It counts
    // the capacity, not the vertices in use.
    const int vertexBytes =
        kPositionStride + kNormalStride + 2 * kColorStride + YX_MAXTEXCOORDSETS * kTexCoordStride;
    return int(sizeof(*this)) + m_Capacity * vertexBytes + m_IndexCapacity * int(sizeof(WORD));
}
