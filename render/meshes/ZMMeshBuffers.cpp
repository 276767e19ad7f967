/*
 * Copies a mesh's vertex and index data into hardware buffers owned by a rasterizer context, one
 * pair per material group and one vertex buffer per drawn channel. Each pass first decides whether
 * the held buffer can stay, replaces it if not, and then refills only what is new or flagged as
 * changed. m_FramesSinceRefill carries the vertex decision: zero means the group's vertices must
 * be written, and creating a buffer resets it to zero. The group pass reads m_DrawData, while the
 * channel pass reads the mesh's vertex and colour arrays directly. The group pass also clears the
 * change flags that both passes test, so their order matters.
 */
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "render/meshes/ZMMesh.h"

#include <cstring>

namespace {

const DWORD kStaticBuffer = 5;
const DWORD kDynamicBuffer = 13;
const DWORD kDynamicBit = 8;
const DWORD kLockWhole = 1;
// What the end of a draw clears: the changes the buffers now hold.
const ZMDWORD kDrawChangeFlags = YXMESH_UV_CHANGED | YXMESH_NORMAL_CHANGED | YXMESH_COLOR_CHANGED |
                                 YXMESH_POS_CHANGED | YXMESH_BWEIGHTS_CHANGED | YXMESH_UPDATEINDEXBUF;
// Drivers that read vertex colours with red in the low byte set this capability bit.
const DWORD kCapsColorsRedLow = 0x4000;

// Exchanges the lowest and third bytes and leaves the other two alone: 0x80112233 becomes
// 0x80332211. Applying it twice gives back the input.
ZMDWORD SwapRedBlue(ZMDWORD c) {
    return (c & 0xFF00FF00) | (((c << 16) | (c >> 16)) & 0x00FF00FF);
}

// With no driver the answer is false, so colours are then written unswapped.
bool ColorsRedLow(ZMRasterizerContext *iContext) {
    ZMRasterizerDriver *driver = iContext->GetDriver();
    return driver && (driver->m_3DCaps.RasterizerCaps & kCapsColorsRedLow);
}

} // namespace

// Returns TRUE when a usable buffer exists on exit, whether kept or new. A new one also zeroes
// m_FramesSinceRefill, which makes KeepGroupBuffers fill it, along with the groups that come later
// in the same pass.
BOOL ZMMesh::KeepOrCreateVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup,
                                      DWORD iFormat, int iVertexSize) {
    DWORD index = iGroup.m_VertexBufferIndex;
    DWORD flags = (m_Flags & YXMESH_HINTDYNAMIC) ? kDynamicBuffer : kStaticBuffer;
    if (ZMSubVertexBufferDesc *held = iContext->GetSubVertexBufferData(index)) {
        bool dynamic = (held->Flags & kDynamicBit) != 0;
        // A held buffer may be larger than needed: it can have more vertices or more texture sets,
        // but the rest of the format must match exactly. A buffer for 100 vertices still serves a
        // group that shrank to 80, but not one that grew to 120.
        bool fits = dynamic == bool(m_Flags & YXMESH_HINTDYNAMIC) &&
                    held->VertexCount >= DWORD(iGroup.m_VertexCount) &&
                    (held->VertexFormat & ~YXVF_TEXCOUNTMASK) == (iFormat & ~YXVF_TEXCOUNTMASK) &&
                    (held->VertexFormat & YXVF_TEXCOUNTMASK) >= (iFormat & YXVF_TEXCOUNTMASK) &&
                    m_BufferContext == iContext;
        if (fits)
            return TRUE;
        iContext->DeleteObject(index, ZM_OBJECTKIND_MESHVB);
    }
    ZMSubVertexBufferDesc desc;
    desc.Flags = flags;
    desc.VertexFormat = iFormat;
    desc.VertexSize = iVertexSize;
    desc.VertexCount = iGroup.m_VertexCount;
    if (!iContext->CreateObject(index, ZM_OBJECTKIND_MESHVB, &desc))
        return FALSE;
    m_FramesSinceRefill = 0;
    return TRUE;
}

// The return value and oHeld answer different questions. The return is TRUE only for a newly
// created buffer, which still needs its indices; oHeld tells whether there is a buffer at all. A
// kept buffer gives FALSE with oHeld TRUE, and a failed creation gives FALSE for both.
BOOL ZMMesh::KeepOrCreateIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup,
                                     BOOL &oHeld) {
    DWORD index = iGroup.m_IndexBufferIndex;
    oHeld = TRUE;
    if (ZMSubIndexBufferDesc *held = iContext->GetSubIndexBufferData(index)) {
        bool dynamic = (held->Flags & kDynamicBit) != 0;
        if (dynamic == bool(m_Flags & YXMESH_HINTDYNAMIC) && held->IndexCount >= DWORD(iGroup.m_IndexCount) &&
            m_BufferContext == iContext)
            return FALSE;
        iContext->DeleteObject(index, ZM_OBJECTKIND_MESHIB);
    }
    ZMSubIndexBufferDesc desc;
    desc.Flags = (m_Flags & YXMESH_HINTDYNAMIC) ? kDynamicBuffer : kStaticBuffer;
    desc.IndexCount = iGroup.m_IndexCount;
    oHeld = iContext->CreateObject(index, ZM_OBJECTKIND_MESHIB, &desc);
    return oHeld;
}

// The buffers a check found fitting still fit while the context's buffers,
// the group's counts and the mesh's format and hint are what they were.
BOOL ZMMesh::GroupBuffersKept(const ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup) const {
    return m_BufferContext == iContext && iGroup.m_KeptGeneration == iContext->GetBufferGeneration() &&
           iGroup.m_KeptVertexCount == iGroup.m_VertexCount &&
           iGroup.m_KeptIndexCount == iGroup.m_IndexCount && m_KeptFormat == m_VertexFormat &&
           m_KeptHint == (m_Flags & YXMESH_HINTDYNAMIC);
}

// Does nothing if the lock fails. On success the lock has put the destination pointers and strides
// into data, and the source components come from m_DrawData, which must be built beforehand.
void ZMMesh::FillVertexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup, DWORD iFlags) {
    YxPrimitiveData data;
    data.VertexCount = iGroup.m_VertexCount;
    data.Flags = iFlags;
    if (!iContext->LockSubVertexBuffer(iGroup.m_VertexBufferIndex, 0, &data, kLockWhole))
        return;
    ++m_RefillCount;
    const bool swap = ColorsRedLow(iContext);
    const bool listed = iGroup.m_Vertices.Size() > 0;
    const YxPrimitiveData &source = m_DrawData;
    // A component missing on either side is skipped. With a vertex list, slot i takes mesh vertex
    // m_Vertices[i], so a list of {4, 7} puts vertex 7 in slot 1; without one, slot and vertex
    // numbers are the same.
    auto copy = [&](const YxStridedData &iFrom, const YxStridedData &iTo, int iSize) {
        if (!iFrom.Ptr || !iTo.Ptr)
            return;
        for (int i = 0; i < iGroup.m_VertexCount; ++i) {
            int v = listed ? iGroup.m_Vertices[i] : i;
            memcpy(static_cast<BYTE *>(iTo.Ptr) + i * iTo.Stride,
                   static_cast<const BYTE *>(iFrom.Ptr) + v * iFrom.Stride, iSize);
        }
    };
    auto copyColors = [&](const YxStridedData &iFrom, const YxStridedData &iTo) {
        if (!iFrom.Ptr || !iTo.Ptr)
            return;
        for (int i = 0; i < iGroup.m_VertexCount; ++i) {
            ZMDWORD c = YxStridedRead<ZMDWORD>(iFrom.Ptr, iFrom.Stride, listed ? iGroup.m_Vertices[i] : i);
            YxStridedWrite(iTo.Ptr, iTo.Stride, i, swap ? SwapRedBlue(c) : c);
        }
    };
    copy(source.Positions, data.Positions, 12);
    copy(source.Normals, data.Normals, 12);
    copyColors(source.Colors, data.Colors);
    copyColors(source.SpecularColors, data.SpecularColors);
    // Byte sizes indexed by the two-bit size code each texture set has in the vertex format. Code
    // 0 is two floats, and code 3 is a single float, hence the 4 at the end.
    static const int setSizes[] = {8, 12, 16, 4};
    for (int set = 0; set < YX_MAXTEXCOORDSETS; ++set)
        copy(source.TexCoords[set], data.TexCoords[set],
             setSizes[(m_VertexFormat >> (YXVF_TEXSIZESHIFT + 2 * set)) & 3]);
    copy(source.Weights, data.Weights, 4 * m_BlendWeightCount);
    copy(source.MatIndices, data.MatIndices, 4);
    iContext->UnlockSubVertexBuffer(iGroup.m_VertexBufferIndex);
}

void ZMMesh::FillIndexBuffer(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup) {
    WORD *indices =
        iContext->LockSubIndexBuffer(iGroup.m_IndexBufferIndex, 0, iGroup.m_IndexCount, kLockWhole);
    if (!indices)
        return;
    // A group without its own index list reads the mesh's face indices from their start. Either
    // source must hold at least m_IndexCount entries, as the copy checks no length.
    const WORD *source = iGroup.m_Indices.Size() > 0 ? iGroup.m_Indices.Begin() : m_FaceIndices.Begin();
    memcpy(indices, source, iGroup.m_IndexCount * sizeof(WORD));
    iContext->UnlockSubIndexBuffer(iGroup.m_IndexBufferIndex);
}

void ZMMesh::UpdateGroupBuffers(ZMRasterizerContext *iContext) {
    if (!iContext)
        return;
    EnsureOptimized();
    // KeepGroupBuffers uses m_DrawData, m_VertexFormat and m_VertexSize as they stand, so the draw
    // data is built before it runs. Only the clip bit of the previous flags is passed on.
    BuildDrawData(m_DrawData.Flags & YXVD_CLIP);
    KeepGroupBuffers(iContext);
}

void ZMMesh::KeepGroupBuffers(ZMRasterizerContext *iContext) {
    const DWORD flags = m_DrawData.Flags;
    const DWORD format = m_VertexFormat;
    const int vertexSize = m_VertexSize;
    for (int g = 0; g < m_Groups.Size(); ++g) {
        ZMMaterialGroup &group = *m_Groups[g];
        if (group.m_VertexCount == 0 || group.m_IndexCount == 0 || !group.m_VertexBufferIndex)
            continue;
        // The short path skips the buffer lookups but still honours pending refills.
        // m_FramesSinceRefill may have become zero earlier in this very loop, when another group
        // got a new buffer.
        if (GroupBuffersKept(iContext, group)) {
            if (m_FramesSinceRefill == 0)
                FillVertexBuffer(iContext, group, flags);
            if (m_Flags & YXMESH_UPDATEINDEXBUF)
                FillIndexBuffer(iContext, group);
            continue;
        }
        group.m_BuffersAsked = TRUE;
        const BOOL vertices = KeepOrCreateVertexBuffer(iContext, group, format, vertexSize);
        if (vertices && m_FramesSinceRefill == 0)
            FillVertexBuffer(iContext, group, flags);
        BOOL indices = FALSE;
        // The creation call has to stay on the left of the ||. On the right, a set update flag
        // would short-circuit it, and a missing or unfit buffer would not be replaced.
        if (KeepOrCreateIndexBuffer(iContext, group, indices) || (m_Flags & YXMESH_UPDATEINDEXBUF))
            FillIndexBuffer(iContext, group);
        // Fills may have moved the buffers: the generation is read after them.
        group.m_KeptGeneration = vertices && indices ? iContext->GetBufferGeneration() : 0;
        group.m_KeptVertexCount = group.m_VertexCount;
        group.m_KeptIndexCount = group.m_IndexCount;
    }
    // These are stored after the loop because every group must be compared with the state of the
    // previous pass. Set earlier, a buffer from another context would pass as fitting.
    m_BufferContext = iContext;
    m_KeptFormat = format;
    m_KeptHint = m_Flags & YXMESH_HINTDYNAMIC;
    m_Flags &= ~kDrawChangeFlags;
    // Leaving zero is what stops vertex fills on later passes, until something resets the counter.
    ++m_FramesSinceRefill;
}

namespace {

// The channel's pass format with its texture set sized for the channel's elements.
DWORD ChannelFormat(const ZMMeshChannel &iChannel) {
    static const DWORD sizeBits[] = {YXTEXCOORD_2FLOATS, YXTEXCOORD_1FLOAT, YXTEXCOORD_2FLOATS,
                                     YXTEXCOORD_3FLOATS, YXTEXCOORD_4FLOATS};
    // The size bits of set 0 are cleared before new ones are put in, since OR alone would mix two
    // codes. A channel sharing the mesh's UVs keeps the cleared code, which stands for the two
    // floats copied for it. Type indexes the table, so it must lie between 0 and 4.
    DWORD format = iChannel.VertexFormat & ~YxTexCoordSize(3, 0);
    bool ownData = !(iChannel.Flags & YXCHANNEL_SAMEUV);
    return ownData ? format | YxTexCoordSize(sizeBits[iChannel.Type], 0) : format;
}

} // namespace

void ZMMesh::FillChannelBuffer(ZMRasterizerContext *iContext, ZMMeshChannel &ioChannel, DWORD iFormat) {
    YxPrimitiveData data;
    data.VertexCount = ioChannel.VertexCount;
    data.Flags = YXVD_POSITIONS | YXVD_TEXCOORDS1 |
                 ((iFormat & YXVF_DIFFUSE) ? DWORD(YXVD_COLORS | YXVD_SPECULARCOLORS) : 0u) |
                 ((iFormat & YXVF_NORMAL) ? DWORD(YXVD_NORMALS) : 0u);
    if (!iContext->LockSubVertexBuffer(ioChannel.VertexBufferIndex, 0, &data, kLockWhole))
        return;
    // Set only once the lock has succeeded, so a new buffer whose lock failed is tried again on
    // the next update.
    ioChannel.Flags |= YXCHANNEL_INBUFFER;
    ++m_RefillCount;
    bool swap = ColorsRedLow(iContext);
    bool sameUv = (ioChannel.Flags & YXCHANNEL_SAMEUV) || !ioChannel.Data;
    int size = sameUv ? 8 : ZMChannelElementSize(ioChannel.Type);
    for (int i = 0; i < ioChannel.VertexCount; ++i) {
        int v = ioChannel.Vertices ? (*ioChannel.Vertices)[i] : i;
        const ZMMeshVertex &vertex = m_Vertices[v];
        memcpy(static_cast<BYTE *>(data.Positions.Ptr) + i * data.Positions.Stride, vertex.Pos, 12);
        if (data.Normals.Ptr)
            memcpy(static_cast<BYTE *>(data.Normals.Ptr) + i * data.Normals.Stride, vertex.Normal, 12);
        if (data.Colors.Ptr)
            YxStridedWrite(data.Colors.Ptr, data.Colors.Stride, i,
                           swap ? SwapRedBlue(m_Colors[v].Diffuse) : m_Colors[v].Diffuse);
        if (data.SpecularColors.Ptr)
            YxStridedWrite(data.SpecularColors.Ptr, data.SpecularColors.Stride, i,
                           swap ? SwapRedBlue(m_Colors[v].Specular) : m_Colors[v].Specular);
        // Channel data is laid out in slot order, not mesh order, so it is indexed by i while
        // position, normal and colours use v. If Vertices[2] is 9, slot 2 gets the position of
        // mesh vertex 9 but element 2 of Data.
        const void *uv = sameUv ? static_cast<const void *>(&vertex.u) : ioChannel.Data + i * size;
        memcpy(static_cast<BYTE *>(data.TexCoords[0].Ptr) + i * data.TexCoords[0].Stride, uv, size);
    }
    iContext->UnlockSubVertexBuffer(ioChannel.VertexBufferIndex);
}

void ZMMesh::UpdateChannelBuffers(ZMRasterizerContext *iContext) {
    if (!iContext)
        return;
    for (int c = 0; c < m_Channels.Size(); ++c) {
        ZMMeshChannel &channel = m_Channels[c];
        if (!(channel.Flags & YXCHANNEL_ACTIVE) || (channel.Flags & YXCHANNEL_MONO) ||
            !channel.VertexBufferIndex || channel.VertexCount <= 0)
            continue;
        // Unlike group buffers, a held channel buffer must match this format exactly, texture sets
        // included.
        DWORD format = ChannelFormat(channel);
        ZMSubVertexBufferDesc *held = iContext->GetSubVertexBufferData(channel.VertexBufferIndex);
        if (held && (((held->Flags & kDynamicBit) != 0) != bool(m_Flags & YXMESH_HINTDYNAMIC) ||
                     held->VertexCount < DWORD(channel.VertexCount) || held->VertexFormat != format ||
                     m_ChannelBufferContext != iContext)) {
            iContext->DeleteObject(channel.VertexBufferIndex, ZM_OBJECTKIND_MESHVB);
            held = nullptr;
        }
        if (!held) {
            ZMSubVertexBufferDesc desc;
            desc.Flags = kDynamicBuffer;
            desc.VertexFormat = format;
            desc.VertexSize = YxGetVertexSize(format);
            desc.VertexCount = channel.VertexCount;
            if (!iContext->CreateObject(channel.VertexBufferIndex, ZM_OBJECTKIND_MESHVB, &desc))
                continue;
            // A new buffer has no contents yet, so clearing the mark forces a fill even when no
            // change flag is set.
            channel.Flags &= ~YXCHANNEL_INBUFFER;
        }
        // KeepGroupBuffers clears both change flags, so position and colour changes reach already
        // filled channels only if this runs before it.
        if ((m_Flags & (YXMESH_POS_CHANGED | YXMESH_COLOR_CHANGED)) || !(channel.Flags & YXCHANNEL_INBUFFER))
            FillChannelBuffer(iContext, channel, format);
    }
    // Kept apart from m_BufferContext so that neither pass hides a change of context from the
    // other.
    m_ChannelBufferContext = iContext;
}
