#pragma once
// The base of every object a render context draws: 2D and 3D entities.

#include "engine/core/ZMBeObject.h"

class ZMRenderObject : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMRenderObject)

    explicit ZMRenderObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
};
