#pragma once
// The engine core's part of a render context; the render engine's render
// contexts derive from it. The first render context made for a context
// becomes its main render context, until it is destroyed.

#include "engine/core/ZMObject.h"

class ZM3dEntity;

class ZMRenderContext : public ZMObject {
public:
    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // The entity the context sees from; the render engine's contexts have one.
    virtual ZM3dEntity *GetViewpoint() { return nullptr; }
};
