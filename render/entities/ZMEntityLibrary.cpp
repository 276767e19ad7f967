#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMEntityLibraryLink.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"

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

void Transform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->Transform(oDest, iSource, iReference);
}

void InverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->InverseTransform(oDest, iSource, iReference);
}

void TransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->TransformVector(oDest, iSource, iReference);
}

int GetChildrenCount(ZM3dEntity *iEntity) {
    return iEntity->GetChildrenCount();
}

ZM3dEntity *GetChild(ZM3dEntity *iEntity, int iPosition) {
    return iEntity->GetChild(iPosition);
}

const ZMEntityLibraryLink kLink = {
    .IsRootEntity = IsRootEntity,
    .EntityObject = EntityObject,
    .ObjectEntity = ObjectEntity,
    .GetPosition = GetPosition,
    .Transform = Transform,
    .InverseTransform = InverseTransform,
    .TransformVector = TransformVector,
    .GetChildrenCount = GetChildrenCount,
    .GetChild = GetChild,
    .LightClassID = ZMCID_LIGHT,
    .IsLightActive = [](ZMObject *iLight) { return static_cast<ZMLight *>(iLight)->GetActivity(); },
    .MaterialClassID = ZMCID_MATERIAL,
    .GetMaterialShader =
        [](ZMObject *iMaterial) { return static_cast<ZMMaterial *>(iMaterial)->GetShader(FALSE); }};

} // namespace

void ZMEntityLibraryStartUp() {
    ZMSetEntityLibraryLink(&kLink);
}

void ZMEntityLibraryShutdown() {
    if (ZMGetEntityLibraryLink() == &kLink)
        ZMSetEntityLibraryLink(nullptr);
}
