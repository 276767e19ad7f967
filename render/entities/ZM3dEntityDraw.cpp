// The skin the 3D entity draws with.

#include "engine/core/ZMObjectManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

ZMSkin *ZM3dEntity::CreateSkin() {
    TakeSkin(ZMSkin::Create());
    m_Node.InvalidateBox(TRUE);
    if (m_CurrentMesh)
        m_CurrentMesh->ClearBlendData();
    return m_Skin;
}

BOOL ZM3dEntity::DestroySkin() {
    if (!m_Skin)
        return FALSE;
    TakeSkin(nullptr);
    return TRUE;
}

// The skin's bones are the references to other entities that deletions must
// reach: the object manager counts the plain entities holding one.
void ZM3dEntity::TakeSkin(ZMSkin *iSkin) {
    delete m_Skin;
    m_Skin = iSkin;
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    if (!objects || m_SkinCounted == (iSkin != nullptr))
        return;
    if (iSkin)
        m_SkinCounted = objects->CountReferrer(GetClassID(), ZMCID_3DENTITY, 1);
    else
        m_SkinCounted = !objects->CountReferrer(ZMCID_3DENTITY, ZMCID_3DENTITY, -1);
}

BOOL ZM3dEntity::UpdateSkin() {
    return m_Skin ? m_Skin->UpdateMesh(this, nullptr) : FALSE;
}
