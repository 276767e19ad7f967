#pragma once
// The plain 3D object (class ZMCID_3DOBJECT): a 3D entity with a class of
// its own and nothing more; the body part of a character derives from it.

#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

class ZM3dObject : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZM3dObject *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_3DOBJECT) ? static_cast<ZM3dObject *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZM3dObject)

    explicit ZM3dObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
};
