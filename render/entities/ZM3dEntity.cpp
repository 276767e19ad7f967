#include "render/entities/ZM3dEntity.h"

#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderManager.h"

ZM_DEFINE_CLASS(ZM3dEntity, ZMCID_3DENTITY, "3D Entity");

void ZM3dEntity::Register() {}

ZM3dEntity::ZM3dEntity(ZMContext *iContext, const char *iName) : ZMRenderObject(iContext, iName) {}

ZMDWORD ZM3dEntity::ModifyMoveableFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    m_MoveableFlags = (m_MoveableFlags | iAdd) & ~iRemove;
    return m_MoveableFlags;
}

void ZM3dEntity::NoteMove() {
    if (m_MoveableFlags & YX_MOVEABLE_HASMOVED) {
        m_MoveableFlags &= ~YX_MOVEABLE_RESERVED2;
        return;
    }
    m_MoveableFlags |= YX_MOVEABLE_HASMOVED;
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->AddMovedEntity(this);
}
