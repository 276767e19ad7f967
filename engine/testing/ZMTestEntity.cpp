#include "engine/testing/ZMTestEntity.h"

namespace {

BOOL IsRoot(ZMObject *iEntity) {
    return static_cast<ZMTestEntity *>(iEntity)->GetParent() == nullptr;
}

const ZMEntityLibraryLink kLink = {IsRoot};

} // namespace

ZMTestEntity *ZMTestEntity::Create(ZMContext *iContext, ZMTestEntity *iParent, ZM_CLASSID iClass) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestEntity));
    return new (block) ZMTestEntity(iContext, iParent, iClass);
}

ZMTestEntityLibrary::ZMTestEntityLibrary() : m_Link(&kLink) {}
