#pragma once
// The engine core's part of a render context; the render engine's render
// contexts derive from it. The first render context made for a context
// becomes its main render context, until it is destroyed.

#include "engine/core/ZMObject.h"

class ZM3dEntity;

// Set in the flags word of a level's main render context.
constexpr ZMDWORD ZM_RENDERCONTEXT_MAIN = 0x10000;

class ZMRenderContext : public ZMObject {
public:
    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // The entity the context sees from; the render engine's contexts have one.
    virtual ZM3dEntity *GetViewpoint() { return nullptr; }
    // The render engine's contexts draw the objects they are given; the
    // core's part keeps none.
    virtual void AddObject(ZMObject *) {}
    virtual void RemoveObject(ZMObject *) {}
    virtual ZMDWORD GetFlags() { return m_Flags; }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    // The camera (an object of the render engine) the viewpoint follows,
    // null when it follows none.
    virtual ZMObject *GetAttachedCamera() { return nullptr; }
    virtual void AttachViewpointToCamera(ZMObject *) {}

private:
    ZMDWORD m_Flags = 0;
};
