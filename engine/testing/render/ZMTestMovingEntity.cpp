#include "engine/testing/render/ZMTestMovingEntity.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"

ZMTestMovingEntity *ZMTestMovingEntity::Create(ZMContext *iContext, const char *iName) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestMovingEntity));
    ZMTestMovingEntity *entity = new (block) ZMTestMovingEntity(iContext, iName);
    iContext->GetObjectManager()->RecordNewObject(entity);
    return entity;
}

void ZMTestMovingEntity::Move(const YxVector &iPosition) {
    m_Position = iPosition;
    NoteMove();
}
