#include "engine/testing/ZMTestEntity.h"

namespace {

BOOL IsRoot(ZMObject *iEntity) {
    return static_cast<ZMTestEntity *>(iEntity)->GetParent() == nullptr;
}

ZMObject *EntityObject(ZM3dEntity *iEntity) {
    return ZMTestEntity::FromEntity(iEntity);
}

ZM3dEntity *ObjectEntity(ZMObject *iObject) {
    ZMTestEntity *entity = dynamic_cast<ZMTestEntity *>(iObject);
    return entity ? entity->AsEntity() : nullptr;
}

void GetPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *) {
    *oPosition = ZMTestEntity::FromEntity(iEntity)->GetPosition();
}

ZMObject *Character(ZMObject *iBodyPart) {
    ZMTestEntity *entity = dynamic_cast<ZMTestEntity *>(iBodyPart);
    return entity ? entity->m_Character : nullptr;
}

const ZMEntityLibraryLink kLink = {.IsRootEntity = IsRoot,
                                   .EntityObject = EntityObject,
                                   .ObjectEntity = ObjectEntity,
                                   .GetPosition = GetPosition,
                                   .GetBodyPartCharacter = Character};

} // namespace

ZMTestEntity *ZMTestEntity::Create(ZMContext *iContext, ZMTestEntity *iParent, ZM_CLASSID iClass) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestEntity));
    return new (block) ZMTestEntity(iContext, iParent, iClass);
}

ZMTestEntityLibrary::ZMTestEntityLibrary() : m_Link(&kLink) {}
