#include "engine/testing/ZMTestEntity.h"

ZMTestEntity *ZMTestEntity::Create(ZMContext *iContext, ZM3dEntity *iParent, ZM_CLASSID iClass) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestEntity));
    return new (block) ZMTestEntity(iContext, iParent, iClass);
}
