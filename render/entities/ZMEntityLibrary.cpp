#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMEntityLibraryLink.h"
#include "render/entities/ZM3dEntity.h"

namespace {

BOOL IsRootEntity(ZMObject *iEntity) {
    return static_cast<ZM3dEntity *>(iEntity)->GetParent() == nullptr;
}

const ZMEntityLibraryLink kLink = {IsRootEntity};

} // namespace

void ZMEntityLibraryStartUp() {
    ZMSetEntityLibraryLink(&kLink);
}

void ZMEntityLibraryShutdown() {
    if (ZMGetEntityLibraryLink() == &kLink)
        ZMSetEntityLibraryLink(nullptr);
}
