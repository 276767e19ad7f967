/*
 * Keeps a mesh's texture coordinates, face corners and face materials, and the material groups
 * that tie faces to materials. A face stores only a group number, so its material is reached
 * through the group list. Edits to corners or materials don't rebuild anything: they drop the
 * optimized flag and raise the change stamp, and the next reader that needs current groups has
 * them built through EnsureOptimized. Texture coordinate edits leave the groups alone and only
 * mark the mesh's or the channel's vertex data as changed.
 */
#include "render/meshes/ZMMesh.h"

#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderManager.h"

ZMMaterialGroup::ZMMaterialGroup(ZMRenderManager *iRenderManager, ZMMaterial *iMaterial)
    : m_RenderManager(iRenderManager), m_Material(iMaterial),
      m_IndexBufferIndex(iRenderManager ? iRenderManager->CreateObjectIndex(ZM_OBJECTKIND_MESHIB) : 0),
      m_VertexBufferIndex(iRenderManager ? iRenderManager->CreateObjectIndex(ZM_OBJECTKIND_MESHVB) : 0) {}

ZMMaterialGroup::~ZMMaterialGroup() {
    if (!m_RenderManager)
        return;
    // Index 0 stands for no index taken, so there is nothing to give back.
    if (m_IndexBufferIndex)
        m_RenderManager->ReleaseObjectIndex(m_IndexBufferIndex, ZM_OBJECTKIND_MESHIB);
    if (m_VertexBufferIndex)
        m_RenderManager->ReleaseObjectIndex(m_VertexBufferIndex, ZM_OBJECTKIND_MESHVB);
}

// The material and both buffer indices stay, so a refilled group still names the same device
// buffers.
void ZMMaterialGroup::Reset() {
    m_PrimitiveType = 4;
    m_Indices.Resize(0);
    m_Vertices.Resize(0);
    m_Faces.Resize(0);
    m_VertexCount = m_IndexCount = 0;
    m_Flags = 0;
}

ZMMesh::ZMMesh(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_RenderManager(ZMGetRenderManager(iContext)) {
    // Group 0 must come first: group number 0 on a face means no material.
    AddGroup(nullptr);
}

ZMMesh::~ZMMesh() {
    RemoveAllCallbacks();
    while (m_Channels.Size() > 0)
        RemoveChannel(m_Channels.Size() - 1);
    for (int i = 0; i < m_Groups.Size(); ++i)
        delete m_Groups[i];
    delete m_Weights;
    delete m_Progressive;
}

BOOL ZMMesh::IsTransparent() {
    if (m_Flags & YXMESH_FORCETRANSPARENCY)
        return TRUE;
    // Any material may have changed since the answer was kept, not only in
    // the frame it is asked in.
    const DWORD changes = m_RenderManager ? m_RenderManager->GetTransparencyChangeCount() : 0;
    // The kept answer holds while the flag is set and the manager's count is unchanged: an answer
    // kept at count 7 is worked out again at 8. Without a manager the count stays 0 and the flag
    // alone decides.
    if (!(m_Flags & YXMESH_TRANSPARENCYUPTODATE) || changes != m_TransparencyChanges) {
        m_Flags |= YXMESH_TRANSPARENCYUPTODATE;
        m_TransparencyChanges = changes;
        // The loop below reads the groups, so they must match the current faces first.
        EnsureOptimized();
        m_Flags &= ~YXMESH_HASTRANSPARENCY;
        // Group 0 is skipped because it has no material; a later group can also have lost its
        // material when that was deleted.
        for (int g = 1; g < m_Groups.Size(); ++g)
            if (m_Groups[g]->m_Material && m_Groups[g]->m_Material->IsAlphaTransparent())
                m_Flags |= YXMESH_HASTRANSPARENCY;
    }
    return (m_Flags & YXMESH_HASTRANSPARENCY) != 0;
}

void ZMMesh::SetVertexTextureCoordinates(int iIndex, float iU, float iV, int iChannel) {
    if (iIndex < 0 || iIndex >= m_Vertices.Size())
        return;
    if (iChannel < 0) {
        m_Vertices[iIndex].u = iU;
        m_Vertices[iIndex].v = iV;
        m_Flags |= YXMESH_UV_CHANGED;
        return;
    }
    ZMMeshChannel *channel = Channel(iChannel);
    // An element under 8 bytes cannot hold two floats, and writing the pair would run into the
    // next vertex's element.
    if (!channel || !channel->Data || ZMChannelElementSize(channel->Type) < 8 ||
        iIndex >= channel->VertexCount)
        return;
    float *uv = reinterpret_cast<float *>(channel->Data + iIndex * ZMChannelElementSize(channel->Type));
    uv[0] = iU;
    uv[1] = iV;
    channel->Flags &= ~YXCHANNEL_INBUFFER;
}

void ZMMesh::GetVertexTextureCoordinates(int iIndex, float *oU, float *oV, int iChannel) {
    if (iIndex < 0 || iIndex >= m_Vertices.Size())
        return;
    const float *uv = &m_Vertices[iIndex].u;
    if (iChannel >= 0) {
        const ZMMeshChannel *channel = GetChannel(iChannel);
        if (!channel || !channel->Data || ZMChannelElementSize(channel->Type) < 8 ||
            iIndex >= channel->VertexCount)
            return;
        uv = reinterpret_cast<const float *>(channel->Data + iIndex * ZMChannelElementSize(channel->Type));
    }
    if (oU)
        *oU = uv[0];
    if (oV)
        *oV = uv[1];
}

void *ZMMesh::GetTextureCoordinatesPtr(ZMDWORD *oStride, int iChannel) {
    if (!oStride)
        return nullptr;
    const ZMMeshChannel *channel = GetChannel(iChannel);
    // A channel that shares the mesh's coordinates, or one that is not found, falls through to the
    // mesh's own array, so the caller must step by the returned stride.
    if (channel && !(channel->Flags & YXCHANNEL_SAMEUV)) {
        *oStride = ZMChannelElementSize(channel->Type);
        return channel->Data;
    }
    *oStride = sizeof(ZMMeshVertex);
    return m_Vertices.Size() ? &m_Vertices[0].u : nullptr;
}

void ZMMesh::UVChanged(int iChannel) {
    if (iChannel < 0) {
        m_Flags |= YXMESH_UV_CHANGED;
        m_FramesSinceRefill = 0;
        return;
    }
    ZMMeshChannel *channel = Channel(iChannel);
    if (!channel)
        return;
    channel->Flags &= ~YXCHANNEL_INBUFFER;
    // A material channel does not restart the refill count; the other types do.
    if (channel->Type != CHANNELTYPE_MATERIAL)
        m_FramesSinceRefill = 0;
}

void ZMMesh::GetFaceVertexIndex(int iFace, int &oV0, int &oV1, int &oV2) {
    if (iFace < 0 || iFace >= m_Faces.Size())
        return;
    oV0 = m_FaceIndices[3 * iFace];
    oV1 = m_FaceIndices[3 * iFace + 1];
    oV2 = m_FaceIndices[3 * iFace + 2];
}

void ZMMesh::SetFaceVertexIndex(int iFace, int iV0, int iV1, int iV2) {
    if (iFace < 0 || iFace >= m_Faces.Size())
        return;
    // All three corners are checked before the first is stored, so a bad index leaves the face as
    // it was.
    for (int vertex : {iV0, iV1, iV2})
        if (vertex < 0 || vertex >= m_Vertices.Size())
            return;
    m_FaceIndices[3 * iFace] = WORD(iV0);
    m_FaceIndices[3 * iFace + 1] = WORD(iV1);
    m_FaceIndices[3 * iFace + 2] = WORD(iV2);
    m_Flags &= ~YXMESH_FACENORMALSVALID;
    // The groups' primitives were built from the old corners and have to be rebuilt.
    UnOptimize();
    Changed();
}

ZMMaterial *ZMMesh::GetFaceMaterial(int iFace) {
    if (iFace < 0 || iFace >= m_Faces.Size())
        return nullptr;
    WORD group = m_Faces[iFace].MaterialGroup;
    return group > 0 && group < m_Groups.Size() ? m_Groups[group]->m_Material : nullptr;
}

void ZMMesh::SetFaceMaterial(int iFace, ZMMaterial *iMaterial) {
    if (iFace < 0 || iFace >= m_Faces.Size())
        return;
    // The lookup may add a group and so lengthen the list, even if the face then keeps its number.
    WORD group = WORD(FindGroup(iMaterial, TRUE));
    if (m_Faces[iFace].MaterialGroup == group)
        return;
    m_Faces[iFace].MaterialGroup = group;
    UnOptimize();
    Changed();
}

void ZMMesh::SetFaceMaterial(int *iFaces, int iCount, ZMMaterial *iMaterial) {
    if (!iFaces)
        return;
    WORD group = WORD(FindGroup(iMaterial, TRUE));
    // Face numbers out of range are skipped one by one; the rest still change.
    for (int i = 0; i < iCount; ++i)
        if (iFaces[i] >= 0 && iFaces[i] < m_Faces.Size())
            m_Faces[iFaces[i]].MaterialGroup = group;
    UnOptimize();
    Changed();
}

int ZMMesh::GetMaterialCount() {
    EnsureOptimized();
    return m_Groups.Size() - 1;
}

ZMMaterial *ZMMesh::GetMaterial(int iIndex) {
    EnsureOptimized();
    // Index 0 is group 1. Drawing can reorder the groups, opaque first, so an index may name
    // another material after a draw.
    return iIndex >= 0 && iIndex + 1 < m_Groups.Size() ? m_Groups[iIndex + 1]->m_Material : nullptr;
}
