#pragma once
// The engine core's part of a render context; the render engine's render
// contexts derive from it, and code above the core reaches them through
// it. The first render context made for a context becomes its main render
// context, until it is destroyed. Here every operation does nothing (or
// says there is no surface: ZMERR_INVALIDRENDERCONTEXT, FALSE, null); the
// render engine's contexts carry them out.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMObject.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"

class ZM2dEntity;
class ZM3dEntity;
class ZMMaterial;
class ZMRasterizerContext;
class ZMRenderContext;
class ZMRenderObject;
struct YxImageDesc;
struct YxIntersectionDesc;

// Set in the flags word of a level's main render context.
constexpr ZMDWORD ZM_RENDERCONTEXT_MAIN = 0x10000;
// The surface CopyToMemoryBuffer reads: the picture drawn last.
constexpr ZMDWORD ZM_RENDERCONTEXT_BACKBUFFER = 1;

// A function called around the drawing of a frame (render context, object
// or null, argument); the render objects' callbacks have the same type.
typedef void (*ZMRenderCallBackFunction)(ZMRenderContext *iRenderContext, ZMRenderObject *iObject,
                                         void *iArgument);

class ZMRenderContext : public ZMObject {
public:
    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // Scene. A render object (ZMCID_RENDEROBJECT or derived) joins or
    // leaves the context's scene; other objects are ignored.
    virtual void AddObject(ZMObject *) {}
    // The object, then each descendant of a 3D entity, depth first.
    virtual void AddObjectWithHierarchy(ZMObject *) {}
    virtual void RemoveObject(ZMObject *) {}
    virtual BOOL IsObjectAttached(ZMObject *) { return FALSE; }
    // Ids of the 3D entities under the scene graph's root, and of the
    // children of the background then the foreground 2D root.
    virtual const XArray<ZM_ID> &ListRoot3dObjects() { return m_RootIDs; }
    virtual const XArray<ZM_ID> &ListRoot2dObjects() { return m_RootIDs; }
    virtual ZM2dEntity *Get2dRootEntity(BOOL) { return nullptr; }
    virtual void DetachAllObjects() {}
    // The viewport and projection follow the attached camera again.
    virtual void RefreshCameraSettings() {}
    virtual void PrepareViewpoint(ZMDWORD) {}
    // The entity the context sees from; the render engine's contexts have one.
    virtual ZM3dEntity *GetViewpoint() { return nullptr; }
    // Null when the context draws no background.
    virtual ZMMaterial *GetBackgroundMaterial() { return nullptr; }
    // The union of the boxes of the attached entities under the scene
    // graph's root; empty when there are none.
    virtual void GetBoundingBox(YxBbox *) {}
    virtual void SetAmbientLight(ZMDWORD) {}
    virtual void SetAmbientLight(float, float, float) {}
    virtual ZMDWORD GetAmbientLight() { return 0; }
    virtual void SetFogMode(int) {}
    virtual void SetFogStart(float) {}
    virtual void SetFogEnd(float) {}
    virtual void SetFogDensity(float) {}
    virtual void SetFogColor(ZMDWORD) {}
    virtual int GetFogMode() { return 0; }
    virtual float GetFogStart() { return 0.0f; }
    virtual float GetFogEnd() { return 0.0f; }
    virtual float GetFogDensity() { return 0.0f; }
    virtual ZMDWORD GetFogColor() { return 0; }
    // The viewpoint follows the camera (an object of the render engine);
    // null does nothing.
    virtual void AttachViewpointToCamera(ZMObject *) {}
    virtual void DetachViewpointFromCamera() {}
    // Null when the viewpoint follows no camera.
    virtual ZMObject *GetAttachedCamera() { return nullptr; }
    // 1 suspends the updates of the context's scene, 0 resumes them.
    virtual void SetSceneUpdatesSuspended(int) {}

    // Frames; the options are ZM_RENDER_FLAGS of the render engine, 0 for
    // the context's own.
    virtual ZMERROR Clear(ZMDWORD = 0, ZMDWORD = 0) { return ZMERR_INVALIDRENDERCONTEXT; }
    virtual ZMERROR DrawScene(ZMDWORD = 0) { return ZMERR_INVALIDRENDERCONTEXT; }
    virtual ZMERROR BackToFront(ZMDWORD = 0) { return ZMERR_INVALIDRENDERCONTEXT; }
    virtual ZMERROR Render(ZMDWORD = 0) { return ZMERR_INVALIDRENDERCONTEXT; }
    virtual void AddPreRenderCallBack(ZMRenderCallBackFunction, void *, BOOL = FALSE) {}
    virtual void RemovePreRenderCallBack(ZMRenderCallBackFunction, void *) {}
    // With iBeforeTransparent the function runs after the batches, before
    // the transparent objects; else after them.
    virtual void AddPostRenderCallBack(ZMRenderCallBackFunction, void *, BOOL = FALSE, BOOL = FALSE) {}
    virtual void RemovePostRenderCallBack(ZMRenderCallBackFunction, void *) {}
    virtual void AddPostSpriteRenderCallBack(ZMRenderCallBackFunction, void *, BOOL = FALSE) {}
    virtual void RemovePostSpriteRenderCallBack(ZMRenderCallBackFunction, void *) {}

    // Surface and window.
    virtual ZMERROR GoFullScreen(int = 640, int = 480, int = -1, int = 0, int = 0) {
        return ZMERR_INVALIDRENDERCONTEXT;
    }
    virtual ZMERROR StopFullScreen() { return ZMERR_OK; }
    virtual BOOL IsFullScreen() { return FALSE; }
    virtual int GetDriverIndex() { return 0; }
    virtual BOOL ChangeDriver(int) { return FALSE; }
    virtual YxWindowHandle GetWindowHandle() { return nullptr; }
    // Flags 1 keep the position, 2 the size; a size of 0 takes the client size.
    virtual ZMERROR Resize(int = 0, int = 0, int = 0, int = 0, ZMDWORD = 0) {
        return ZMERR_INVALIDRENDERCONTEXT;
    }
    virtual void ResizeToRect(const YxRect &, ZMDWORD = 0) {}
    // The window the context draws into: its rectangle in screen
    // coordinates (or client ones, from 0), kept by whoever places it.
    virtual void GetWindowRect(YxRect &oRect, BOOL iScreenRelative = FALSE);
    void SetWindowRect(const YxRect &iScreenRect) { m_WindowRect = iScreenRect; }
    virtual void ScreenToClient(Yx2DVector &ioPoint);
    virtual void ClientToScreen(Yx2DVector &) {}
    virtual int GetWidth() { return int(m_WindowRect.GetWidth()); }
    virtual int GetHeight() { return int(m_WindowRect.GetHeight()); }
    virtual void SetViewRect(const YxRect &) {}
    // The rectangle the context draws its view into, in client coordinates:
    // here the whole client area.
    virtual void GetViewRect(YxRect &oRect) {
        oRect = YxRect(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
    }
    // Null before the context is created on a window.
    virtual ZMRasterizerContext *GetRasterizerContext() { return nullptr; }
    // One of the surfaces (null rectangle: all of it) into the image, whose
    // pixels the caller provides: the bytes needed, and copied once the
    // image has its pixels; 0 without a surface.
    virtual int CopyToMemoryBuffer(const YxRect *, ZMDWORD, YxImageDesc &) { return 0; }
    virtual BOOL MakeCurrent() { return FALSE; }
    virtual BOOL ReleaseCurrent() { return FALSE; }
    virtual BOOL Flush() { return FALSE; }
    // The point of the view plane (at the near plane) under a point of the
    // window's client area, or of the screen.
    virtual void ScreenToViewpoint(const Yx2DVector &, YxVector *, BOOL = FALSE) {}
    // Picking from what the last renders drew: the object under a point of
    // the client area, the 2D entity there, the objects in a rectangle.
    virtual ZMRenderObject *Pick(int, int, YxIntersectionDesc * = nullptr, BOOL = FALSE) { return nullptr; }
    virtual ZM2dEntity *Pick2D(const Yx2DVector &) { return nullptr; }
    virtual ZMERROR RectPick(const YxRect &, XObjectPointerArray &, BOOL = TRUE) {
        return ZMERR_INVALIDRENDERCONTEXT;
    }

    // Options.
    virtual void SetClearBackground(BOOL) {}
    virtual BOOL GetClearBackground() { return FALSE; }
    virtual void SetClearZBuffer(BOOL) {}
    virtual BOOL GetClearZBuffer() { return FALSE; }
    virtual void GetRenderModeOverride(int *, BOOL *, BOOL *) {}
    virtual void SetRenderModeOverride(int, BOOL, BOOL) {}
    virtual void SetRenderOptions(ZMDWORD) {}
    virtual ZMDWORD GetRenderOptions() { return 0; }
    virtual void ChangeRenderOptions(ZMDWORD, ZMDWORD) {}
    virtual void SetExtents(const YxRect &) {}
    virtual void GetExtents(YxRect &) {}
    virtual void SetActive(BOOL) {}
    virtual void SetVisibilityRefresh(int) {}
    virtual void SetRetainedMode(BOOL) {}
    virtual void AddDirtyRect(YxRect *) {}
    virtual void RestoreRetainedImage() {}
    virtual ZMDWORD GetUsedStencilBits() { return 0; }
    virtual void UseStencilBits(ZMDWORD) {}
    // -1 when every bit of the stencil depth is used.
    virtual int GetFreeStencilBit() { return -1; }
    virtual void SetEffectParameters(int, int, int) {}
    // World matrix identity, view matrix from the viewpoint, lights.
    virtual void SetupViewTransforms() {}
    // Plane i (below 6) of the six user clip planes.
    virtual void SetUserClipPlane(int, const YxVector4 &) {}
    virtual BOOL GetUserClipPlane(int, YxVector4 &) { return FALSE; }

    virtual ZMDWORD GetFlags() { return m_Flags; }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }

    // The context's own bit in the render objects' masks of the contexts
    // they are present in; 0 until the render engine gives it one.
    ZMDWORD GetRenderContextMask() const { return m_RenderContextMask; }
    void SetRenderContextMask(ZMDWORD iMask) { m_RenderContextMask = iMask; }

private:
    ZMDWORD m_Flags = 0;
    ZMDWORD m_RenderContextMask = 0;
    YxRect m_WindowRect;
    XArray<ZM_ID> m_RootIDs;
};
