#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMEntityLibraryLink.h"
#include "render/entities/ZM3dEntity.h"

namespace {

BOOL IsRootEntity(ZMObject *iEntity) {
    return static_cast<ZM3dEntity *>(iEntity)->GetParent() == nullptr;
}

ZMObject *EntityObject(ZM3dEntity *iEntity) {
    return iEntity;
}

ZM3dEntity *ObjectEntity(ZMObject *iObject) {
    return dynamic_cast<ZM3dEntity *>(iObject);
}

void GetPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference) {
    iEntity->GetPosition(oPosition, iReference);
}

const ZMEntityLibraryLink kLink = {.IsRootEntity = IsRootEntity,
                                   .EntityObject = EntityObject,
                                   .ObjectEntity = ObjectEntity,
                                   .GetPosition = GetPosition};

} // namespace

void ZMEntityLibraryStartUp() {
    ZMSetEntityLibraryLink(&kLink);
}

void ZMEntityLibraryShutdown() {
    if (ZMGetEntityLibraryLink() == &kLink)
        ZMSetEntityLibraryLink(nullptr);
}
