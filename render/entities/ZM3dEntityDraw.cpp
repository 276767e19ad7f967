// The skin the 3D entity draws with.

#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

ZMSkin *ZM3dEntity::CreateSkin() {
    DestroySkin();
    m_Skin = ZMSkin::Create();
    m_Node.InvalidateBox(TRUE);
    if (m_CurrentMesh)
        m_CurrentMesh->ClearBlendData();
    return m_Skin;
}

BOOL ZM3dEntity::DestroySkin() {
    if (!m_Skin)
        return FALSE;
    delete m_Skin;
    m_Skin = nullptr;
    return TRUE;
}

BOOL ZM3dEntity::UpdateSkin() {
    return m_Skin ? m_Skin->UpdateMesh(this, nullptr) : FALSE;
}
