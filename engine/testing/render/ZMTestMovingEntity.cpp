/*
 * Implements an entity whose frame is a bare offset, converting points between frames by adding
 * and subtracting positions.
 */
#include "engine/testing/render/ZMTestMovingEntity.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"

namespace {

YxVector WorldPosition(ZM3dEntity *iEntity) {
    // A null reference leaves the default-constructed vector, which the transforms use as the
    // world origin.
    YxVector position;
    if (iEntity)
        iEntity->GetPosition(&position, nullptr);
    return position;
}

} // namespace

ZMTestMovingEntity *ZMTestMovingEntity::Create(ZMContext *iContext, const char *iName) {
    // The object is constructed in place, so the block must have the size of this class, and it is
    // recorded only once constructed.
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestMovingEntity));
    ZMTestMovingEntity *entity = new (block) ZMTestMovingEntity(iContext, iName);
    iContext->GetObjectManager()->RecordNewObject(entity);
    return entity;
}

void ZMTestMovingEntity::Move(const YxVector &iPosition) {
    // The position is stored first, so that it is already current when the move is noted.
    m_Position = iPosition;
    NoteMove();
}

// An entity at x = 5 takes the local point x = 1 to x = 4 relative to a reference at x = 2;
// InverseTransform takes it back.
void ZMTestMovingEntity::Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    *oDest = *iSource + m_Position - WorldPosition(iReference);
}

void ZMTestMovingEntity::InverseTransform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    *oDest = *iSource + WorldPosition(iReference) - m_Position;
}
