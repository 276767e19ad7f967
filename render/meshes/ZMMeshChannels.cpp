/*
 * Keeps the extra per-vertex layers of a mesh: records are created, removed, edited, given their
 * own triangle subset and filled with raw vertex data here. The editing methods look a record up
 * by index and do nothing on a bad one, and a successful edit ends in Changed(), except for
 * SetVertexData, which only clears YXCHANNEL_INBUFFER on its channel. Each record owns its data
 * block and its two index lists, and SetChannelType is the path on which a new channel gets its
 * storage. Indices are positions in m_Channels, so removing a channel renumbers those after it.
 */
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <cstring>

// The table is indexed by the enum value, so a new type needs its size at the matching place. A
// value outside the range counts as 8 bytes, the size of a u, v pair.
int ZMChannelElementSize(ChannelType iType) {
    static const int sizes[] = {8, 4, 8, 12, 16};
    return iType >= CHANNELTYPE_MATERIAL && iType <= CHANNELTYPE_FLOAT4 ? sizes[iType] : 8;
}

// The result points into m_Channels, so it must not be held across a call that adds or removes a
// channel.
const ZMMeshChannel *ZMMesh::GetChannel(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Channels.Size() ? &m_Channels[iIndex] : nullptr;
}

// A single-float channel holds one spare element.
void ZMMesh::AllocateChannelData(ZMMeshChannel &ioChannel) {
    // Any earlier block must be freed by the caller, as Data is simply overwritten. Ten vertices
    // of the single-float type give 11 elements of 4 bytes, 44 in all. The new bytes are not
    // initialised.
    int count = ioChannel.VertexCount + (ioChannel.Type == CHANNELTYPE_FLOAT1 ? 1 : 0);
    ioChannel.Data = count > 0 ? new BYTE[count * ZMChannelElementSize(ioChannel.Type)] : nullptr;
}

// Null lists mean that the channel uses the mesh's own triangles, so both pointers are cleared
// together. A channel without lists may be passed too, since deleting null does nothing.
void ZMMesh::FreeChannelLists(ZMMeshChannel &ioChannel) {
    delete ioChannel.FaceIndices;
    delete ioChannel.Vertices;
    ioChannel.FaceIndices = ioChannel.Vertices = nullptr;
}

int ZMMesh::AddChannel(ZMMaterial *iMaterial, BOOL iCopySrcUv) {
    return AddChannelExt(iMaterial, iCopySrcUv, CHANNELTYPE_MATERIAL);
}

int ZMMesh::AddChannelExt(ZMMaterial *iMaterial, BOOL iCopySrcUv, ChannelType iType) {
    if (iType == CHANNELTYPE_MATERIAL) {
        // A material channel is identified by its material: null is refused with -1, and adding
        // the same material again returns the existing index without copying coordinates. Other
        // types skip this test, so several of them may coexist.
        if (!iMaterial)
            return -1;
        int existing = ZMMesh::GetChannelByMaterial(iMaterial);
        if (existing >= 0)
            return existing;
    }
    Changed();
    ZMMeshChannel channel = {};
    channel.RenderManager = m_RenderManager;
    // Index 0 stands for no buffer; RemoveChannel gives back only a nonzero one.
    channel.VertexBufferIndex =
        m_RenderManager ? m_RenderManager->CreateObjectIndex(ZM_OBJECTKIND_MESHVB) : 0;
    channel.Flags = YXCHANNEL_ACTIVE;
    // Zero and source colour multiply the layer into what is already drawn: 0.5 over 0.8 gives
    // 0.4.
    channel.SourceBlend = YXBLEND_ZERO;
    channel.DestBlend = YXBLEND_SRCCOLOR;
    channel.VertexCount = m_Vertices.Size();
    channel.Type = CHANNELTYPE_MATERIAL;
    channel.Material = iMaterial;
    m_Channels.PushBack(channel);
    int index = m_Channels.Size() - 1;
    // The record already carries CHANNELTYPE_MATERIAL, so without the forced reallocation a
    // material channel would return early and never get its data.
    SetChannelType(index, iType, TRUE);
    // The reference is taken only now because PushBack may move the array. Data is null when the
    // mesh has no vertices.
    ZMMeshChannel &added = m_Channels[index];
    if (iCopySrcUv && added.Data) {
        int size = ZMChannelElementSize(added.Type);
        // Copies u and v together, which relies on v following u directly in the vertex. A 4-byte
        // element takes u alone, and wider ones get only their first 8 bytes.
        for (int i = 0; i < added.VertexCount; ++i)
            memcpy(added.Data + i * size, &m_Vertices[i].u, size >= 8 ? 8 : 4);
    }
    return index;
}

BOOL ZMMesh::RemoveChannel(int iIndex) {
    ZMMeshChannel *channel = Channel(iIndex);
    if (!channel)
        return FALSE;
    // Everything the record owns must go before EraseAt, because the pointer refers to the slot
    // being erased.
    delete[] channel->Data;
    FreeChannelLists(*channel);
    if (channel->RenderManager && channel->VertexBufferIndex)
        channel->RenderManager->ReleaseObjectIndex(channel->VertexBufferIndex, ZM_OBJECTKIND_MESHVB);
    m_Channels.EraseAt(iIndex);
    Changed();
    return TRUE;
}

BOOL ZMMesh::RemoveChannel(ZMMaterial *iMaterial) {
    if (!iMaterial)
        return FALSE;
    BOOL removed = FALSE;
    // Runs backwards so that an erase does not shift channels still to be visited. The call stands
    // left of the || so that it runs even after an earlier success.
    for (int i = m_Channels.Size() - 1; i >= 0; --i)
        if (m_Channels[i].Material == iMaterial)
            removed = ZMMesh::RemoveChannel(i) || removed;
    return removed;
}

int ZMMesh::GetChannelByMaterial(ZMMaterial *iMaterial) const {
    if (!iMaterial)
        return -1;
    for (int i = 0; i < m_Channels.Size(); ++i)
        if (m_Channels[i].Material == iMaterial)
            return i;
    return -1;
}

void ZMMesh::ActivateChannel(int iIndex, BOOL iActive) {
    ZMMeshChannel *channel = Channel(iIndex);
    // Both sides are negated to compare as plain truth values, so any nonzero iActive matches a
    // set flag. Equal states return without marking the mesh changed, which leaves the XOR below
    // to flip a bit known to differ.
    if (!channel || !(channel->Flags & YXCHANNEL_ACTIVE) == !iActive)
        return;
    channel->Flags ^= YXCHANNEL_ACTIVE;
    Changed();
}

BOOL ZMMesh::IsChannelActive(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel && (channel->Flags & YXCHANNEL_ACTIVE);
}

void ZMMesh::ActivateAllChannels(BOOL iActive) {
    for (int i = 0; i < m_Channels.Size(); ++i)
        m_Channels[i].Flags =
            iActive ? m_Channels[i].Flags | YXCHANNEL_ACTIVE : m_Channels[i].Flags & ~YXCHANNEL_ACTIVE;
    Changed();
}

// The stored bit is the negative, so a channel with no flags set is lit.
void ZMMesh::LitChannel(int iIndex, BOOL iLit) {
    ZMMeshChannel *channel = Channel(iIndex);
    if (!channel)
        return;
    channel->Flags = iLit ? channel->Flags & ~YXCHANNEL_NOTLIT : channel->Flags | YXCHANNEL_NOTLIT;
    Changed();
}

BOOL ZMMesh::IsChannelLit(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel && !(channel->Flags & YXCHANNEL_NOTLIT);
}

ZMDWORD ZMMesh::GetChannelFlags(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel ? channel->Flags : 0;
}

void ZMMesh::SetChannelFlags(int iIndex, ZMDWORD iFlags) {
    ZMMeshChannel *channel = Channel(iIndex);
    if (!channel)
        return;
    // A channel that shares the mesh's coordinates keeps no data. Clearing the flag again
    // allocates a fresh block with undefined contents, which the caller must fill. The whole flag
    // word is replaced, so the active bit has to be passed as well.
    if (iFlags & YXCHANNEL_SAMEUV) {
        delete[] channel->Data;
        channel->Data = nullptr;
    } else if (!channel->Data && m_Vertices.Size() > 0) {
        AllocateChannelData(*channel);
    }
    channel->Flags = iFlags;
    Changed();
}

ZMMaterial *ZMMesh::GetChannelMaterial(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel ? channel->Material : nullptr;
}

YXBLEND_MODE ZMMesh::GetChannelSourceBlend(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel ? channel->SourceBlend : YXBLEND_MODE(0);
}

YXBLEND_MODE ZMMesh::GetChannelDestBlend(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel ? channel->DestBlend : YXBLEND_MODE(0);
}

void ZMMesh::SetChannelMaterial(int iIndex, ZMMaterial *iMaterial) {
    ZMMeshChannel *channel = Channel(iIndex);
    if (!channel)
        return;
    // Only material channels may hold a material; for the other types the argument is dropped and
    // null stored.
    channel->Material = channel->Type == CHANNELTYPE_MATERIAL ? iMaterial : nullptr;
    Changed();
}

void ZMMesh::SetChannelSourceBlend(int iIndex, YXBLEND_MODE iMode) {
    if (ZMMeshChannel *channel = Channel(iIndex)) {
        channel->SourceBlend = iMode;
        Changed();
    }
}

void ZMMesh::SetChannelDestBlend(int iIndex, YXBLEND_MODE iMode) {
    if (ZMMeshChannel *channel = Channel(iIndex)) {
        channel->DestBlend = iMode;
        Changed();
    }
}

// A subset is stored as its own vertex list and triangles over local numbers;
// indices not below the vertex count are refused, since they would address
// past the mesh's vertices when the buffer is filled.
BOOL ZMMesh::SetChannelFaceIndices(int iChannel, int iCount, WORD *iIndices) {
    ZMMeshChannel *channel = Channel(iChannel);
    if (!channel || iCount < 0 || (iCount > 0 && !iIndices))
        return FALSE;
    // Every index is tested before anything is modified, so a refused call leaves the channel as
    // it was.
    for (int i = 0; i < iCount; ++i)
        if (iIndices[i] >= m_Vertices.Size())
            return FALSE;
    // A count of 0, or one equal to the mesh's index count, selects the whole mesh; the indices
    // themselves are not compared.
    if (iCount != 0 && iCount != m_FaceIndices.Size()) {
        channel->Flags &= ~YXCHANNEL_INBUFFER;
        if (!channel->FaceIndices)
            channel->FaceIndices = new XArray<WORD>;
        if (!channel->Vertices)
            channel->Vertices = new XArray<WORD>;
        channel->FaceIndices->Resize(0);
        channel->Vertices->Resize(0);
        XArray<int> local(m_Vertices.Size());
        local.Resize(m_Vertices.Size());
        local.Fill(-1);
        // Numbers vertices in order of first use. Indices 7 3 9 9 3 5 give the vertex list 7 3 9
        // 5, the local triangles 0 1 2 2 1 3 and a vertex count of 4.
        for (int i = 0; i < iCount; ++i) {
            WORD v = iIndices[i];
            if (local[v] < 0) {
                local[v] = channel->Vertices->Size();
                channel->Vertices->PushBack(v);
            }
            channel->FaceIndices->PushBack(WORD(local[v]));
        }
        channel->VertexCount = channel->Vertices->Size();
    } else if (channel->FaceIndices || channel->Vertices || channel->VertexCount != m_Vertices.Size()) {
        FreeChannelLists(*channel);
        channel->VertexCount = m_Vertices.Size();
    }
    Changed();
    return TRUE;
}

ChannelType ZMMesh::GetChannelType(int iIndex) const {
    const ZMMeshChannel *channel = GetChannel(iIndex);
    return channel ? channel->Type : CHANNELTYPE_MATERIAL;
}

void ZMMesh::SetChannelType(int iIndex, ChannelType iType, BOOL iForceReallocation) {
    ZMMeshChannel *channel = Channel(iIndex);
    if (!channel || iType < CHANNELTYPE_MATERIAL || iType > CHANNELTYPE_FLOAT4)
        return;
    if (!iForceReallocation && channel->Type == iType)
        return;
    // Old contents are discarded, not converted, and the triangle subset goes with them.
    delete[] channel->Data;
    channel->Data = nullptr;
    FreeChannelLists(*channel);
    channel->Type = iType;
    // Typed channels get a zero destination blend and are unlit; going back to the material type
    // does not undo either.
    if (iType != CHANNELTYPE_MATERIAL) {
        channel->DestBlend = YXBLEND_ZERO;
        channel->Flags |= YXCHANNEL_NOTLIT;
    }
    // Must follow the assignment of Type, from which the element size is taken.
    AllocateChannelData(*channel);
    channel->Flags &= ~YXCHANNEL_INBUFFER;
    Changed();
}

// Both indices are checked: a vertex past the channel's data would be written outside it.
BOOL ZMMesh::SetVertexData(int iIndex, int iChannel, void *iData) {
    ZMMeshChannel *channel = Channel(iChannel);
    if (!channel || !channel->Data || !iData || iIndex < 0 || iIndex >= channel->VertexCount)
        return FALSE;
    // The caller's buffer must hold a full element, for instance 16 bytes for four floats. Only
    // the buffer flag is cleared, so filling a channel vertex by vertex does not call Changed()
    // each time.
    int size = ZMChannelElementSize(channel->Type);
    memcpy(channel->Data + iIndex * size, iData, size);
    channel->Flags &= ~YXCHANNEL_INBUFFER;
    return TRUE;
}

BOOL ZMMesh::GetVertexData(int iIndex, int iChannel, void *oData) {
    const ZMMeshChannel *channel = GetChannel(iChannel);
    // On failure oData is left untouched, so the result has to be tested before it is read.
    if (!channel || !channel->Data || !oData || iIndex < 0 || iIndex >= channel->VertexCount)
        return FALSE;
    int size = ZMChannelElementSize(channel->Type);
    memcpy(oData, channel->Data + iIndex * size, size);
    return TRUE;
}
