// The objects the library's blocks act on.

#include "blocks/materials/Materials_internal.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace Materials {

// Finds what a block works on, be it a material, a mesh or an entity's current mesh, and bounds
// access to a mesh's texture coordinates.
ZMMaterial *TargetMaterial(ZMBehavior *iBlock) {
    return ZMMaterial::Cast(iBlock->GetTarget());
}

ZMMesh *TargetEntityMesh(ZMBehavior *iBlock) {
    ZM3dEntity *entity = TargetEntity(iBlock);
    return entity ? entity->GetCurrentMesh() : nullptr;
}

int ChannelUVCount(ZMMesh *iMesh, int iChannel) {
    const int count = iMesh->GetModifierUVCount(iChannel);
    // A negative index stands for the mesh's own coordinates, which have no channel record to
    // limit them.
    if (iChannel < 0)
        return count;
    const ZMMeshChannel *channel = iMesh->GetChannel(iChannel);
    return channel ? std::min(count, channel->VertexCount) : 0;
}

UVArray::UVArray(ZMMesh *iMesh, int iChannel) {
    if (iChannel >= -1 && iChannel < iMesh->GetChannelCount())
        m_Bytes = static_cast<char *>(iMesh->GetTextureCoordinatesPtr(&m_Stride, iChannel));
    // The smallest count wins: with 100 vertices and a channel of 40, Count() is 40.
    m_Count = m_Bytes ? std::min(iMesh->GetVertexCount(), ChannelUVCount(iMesh, iChannel)) : 0;
}

ZMMesh *TargetMesh(ZMBehavior *iBlock) {
    if (ZMMesh *mesh = ZMMesh::Cast(iBlock->GetTarget()))
        return mesh;
    return TargetEntityMesh(iBlock);
}

} // namespace Materials
