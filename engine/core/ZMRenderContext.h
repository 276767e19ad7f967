#pragma once
// The engine core's part of a render context; the render engine's render
// contexts derive from it. The first render context made for a context
// becomes its main render context, until it is destroyed. The operations a
// scene uses when it starts, stops or applies its environment do nothing
// here; the render engine's contexts carry them out.

#include "engine/core/ZMObject.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity;
class ZMMaterial;

// Set in the flags word of a level's main render context.
constexpr ZMDWORD ZM_RENDERCONTEXT_MAIN = 0x10000;

class ZMRenderContext : public ZMObject {
public:
    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // The entity the context sees from; the render engine's contexts have one.
    virtual ZM3dEntity *GetViewpoint() { return nullptr; }
    // A render object (ZMCID_RENDEROBJECT or derived) joins or leaves the
    // context's scene.
    virtual void AddObject(ZMObject *) {}
    virtual void RemoveObject(ZMObject *) {}
    virtual void SetAmbientLight(ZMDWORD) {}
    virtual void SetFogMode(int) {}
    virtual void SetFogStart(float) {}
    virtual void SetFogEnd(float) {}
    virtual void SetFogDensity(float) {}
    virtual void SetFogColor(ZMDWORD) {}
    // The viewpoint follows the camera.
    virtual void AttachViewpointToCamera(ZMObject *) {}
    // Null when the context draws no background.
    virtual ZMMaterial *GetBackgroundMaterial() { return nullptr; }
    // 1 suspends the updates of the context's scene, 0 resumes them.
    virtual void SetSceneUpdatesSuspended(int) {}
    virtual ZMDWORD GetFlags() { return m_Flags; }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    // The camera (an object of the render engine) the viewpoint follows,
    // null when it follows none.
    virtual ZMObject *GetAttachedCamera() { return nullptr; }

    // The window the context draws into: its rectangle in screen
    // coordinates (or client ones, from 0), kept by whoever places it.
    virtual void GetWindowRect(YxRect &oRect, BOOL iScreenRelative = FALSE);
    void SetWindowRect(const YxRect &iScreenRect) { m_WindowRect = iScreenRect; }
    virtual void ScreenToClient(Yx2DVector &ioPoint);
    virtual int GetWidth() { return int(m_WindowRect.GetWidth()); }
    virtual int GetHeight() { return int(m_WindowRect.GetHeight()); }
    // The rectangle the context draws its view into, in client coordinates:
    // here the whole client area.
    virtual void GetViewRect(YxRect &oRect) {
        oRect = YxRect(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
    }

    // The context's own bit in the render objects' masks of the contexts
    // they are present in; 0 until the render engine gives it one.
    ZMDWORD GetRenderContextMask() const { return m_RenderContextMask; }
    void SetRenderContextMask(ZMDWORD iMask) { m_RenderContextMask = iMask; }

private:
    ZMDWORD m_Flags = 0;
    ZMDWORD m_RenderContextMask = 0;
    YxRect m_WindowRect;
};
