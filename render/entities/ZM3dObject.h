#pragma once
// The plain 3D object (class ZMCID_3DOBJECT): a 3D entity with a class of
// its own and nothing more; the body part of a character derives from it.

#include "render/entities/ZM3dEntity.h"

class ZM3dObject : public ZM3dEntity {
public:
    ZM_DECLARE_CLASS(ZM3dObject)

    explicit ZM3dObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
};
