// The render context to scripts (window and view rectangles, ambient light
// and fog, picking, the attached camera, materials, coordinate conversions,
// screen dumps, the pixel format and video-memory figures), the drawing
// order of render objects, and the render manager's debug shapes.

#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMRenderObject.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

// Every context method is bound to the render engine's class, whose
// operations the scripts' render contexts run.
using Context = ZM2_3D::ZMRenderContext;

// Builds one row from a method pointer known at compile time. M is deduced through auto, so an
// overloaded name must first be cast to a single signature, as the two SetAmbientLight rows do.
// The iArguments are parameter declarations in call order, with a default written into the text
// where there is one; GetHeight takes no parameters and passes none.
template <auto M, typename... T> ZSLBinding C_(const char *iName, const char *iResult, T... iArguments) {
    // The class is named explicitly because a pointer to an inherited method has the type of the
    // base that declares it, and M alone would then not lead back to Context.
    return ZSLMethod<M, Context>(iName, iResult, iArguments...);
}

} // namespace

// Binds the context's methods under their engine names. SetAmbientLight has two rows that differ
// by argument list: three floats, or one ZMDWORD. GetAmbientLight has just the ZMDWORD form, so a
// colour set as three floats is read back as one value. Several queries return void and write
// their answer through an argument, such as the rect of GetViewRect or the box of GetBoundingBox.
void ZSLManager::RegisterRenderContextMethods() {
    // The declarations are plain strings to the compiler, which cannot compare their type names
    // with the engine's signature; when a method changes, its text must be changed by hand. Where
    // a later parameter has a default, the required ones before it are marked NODEFAULT: Pick
    // marks x, y and oRes, then gives iIgnoreUnpickable the value FALSE. GetPixelFormat has NULL
    // for all three of its outputs, so a script may ask for the format alone.
    static const ZSLBinding kRows[] = {
        C_<&Context::GetWindowRect>("GetWindowRect", "void", "YxRect& rect = NODEFAULT",
                                    "ZMBOOL ScreenRelative = FALSE"),
        C_<&Context::GetHeight>("GetHeight", "int"),
        C_<&Context::GetWidth>("GetWidth", "int"),
        C_<&Context::GetViewRect>("GetViewRect", "void", "YxRect& rect"),
        C_<static_cast<ZSLMethodOf<void(float, float, float), Context>>(&Context::SetAmbientLight)>(
            "SetAmbientLight", "void", "float R", "float G", "float B"),
        C_<static_cast<ZSLMethodOf<void(ZMDWORD), Context>>(&Context::SetAmbientLight)>(
            "SetAmbientLight", "void", "ZMDWORD Color"),
        C_<&Context::GetAmbientLight>("GetAmbientLight", "ZMDWORD"),
        C_<&Context::SetFogMode>("SetFogMode", "void", "YXFOG_MODE Mode"),
        C_<&Context::SetFogStart>("SetFogStart", "void", "float Start"),
        C_<&Context::SetFogEnd>("SetFogEnd", "void", "float End"),
        C_<&Context::SetFogDensity>("SetFogDensity", "void", "float Density"),
        C_<&Context::SetFogColor>("SetFogColor", "void", "ZMDWORD Color"),
        C_<&Context::GetFogMode>("GetFogMode", "YXFOG_MODE"),
        C_<&Context::GetFogStart>("GetFogStart", "float"),
        C_<&Context::GetFogEnd>("GetFogEnd", "float"),
        C_<&Context::GetFogDensity>("GetFogDensity", "float"),
        C_<&Context::GetFogColor>("GetFogColor", "ZMDWORD"),
        C_<&Context::Pick>("Pick", "ZMRenderObject*", "int x = NODEFAULT", "int y = NODEFAULT",
                           "YxIntersectionDesc* oRes = NODEFAULT", "ZMBOOL iIgnoreUnpickable = FALSE"),
        C_<&Context::RectPick>("RectPick", "ZMERROR", "const YxRect& r = NODEFAULT",
                               "XObjectPointerArray& oObjects = NODEFAULT", "ZMBOOL Intersect = TRUE"),
        C_<&Context::AttachViewpointToCamera>("AttachViewpointToCamera", "void", "ZMCamera*cam"),
        C_<&Context::GetAttachedCamera>("GetAttachedCamera", "ZMCamera *"),
        C_<&Context::GetBackgroundMaterial>("GetBackgroundMaterial", "ZMMaterial*"),
        C_<&Context::GetBoundingBox>("GetBoundingBox", "void", "YxBbox *BBox"),
        C_<&Context::SetCurrentMaterial>("SetCurrentMaterial", "void", "ZMMaterial *mat = NODEFAULT",
                                         "BOOL Lit = TRUE"),
        C_<&Context::DumpToFile>("DumpToFile", "ZMERROR", "char* filename", "const YxRect* rect",
                                 "YXBUFFER_TYPE buffer"),
        C_<&Context::Pick2D>("Pick2D", "ZM2dEntity*", "const Yx2DVector& v"),
        C_<&Context::ScreenToViewpoint>("ScreenToViewpoint", "void",
                                        "const Yx2DVector& i2DPosition = NODEFAULT",
                                        "YxVector* o3DPosition = NODEFAULT", "ZMBOOL iScreen = TRUE"),
        C_<&Context::ScreenToClient>("ScreenToClient", "void", "Yx2DVector* pt"),
        C_<&Context::ClientToScreen>("ClientToScreen", "void", "Yx2DVector* pt"),
        C_<&Context::Transform>("Transform", "void", "YxVector*Dest", "YxVector*src", "ZM3dEntity* Ref"),
        C_<&Context::GetPixelFormat>("GetPixelFormat", "YX_PIXELFORMAT", "int* Bpp = NULL",
                                     "int* Zbpp = NULL", "int* StencilBpp = NULL"),
        C_<&Context::GetSurfacesVideoMemoryOccupation>("GetSurfacesVideoMemoryOccupation", "float",
                                                       "int* NbTextures", "int* NbSprites",
                                                       "float* TextureSize", "float* SpriteSize"),
    };
    // The string is the class name scripts use, and it is separate from the C++ class behind
    // Context; renaming one does not rename the other.
    ZSLRegisterMethods(*this, "ZMRenderContext", kRows);
}

// Reading and setting the drawing order are the two operations bound here. They use ZSLMethod
// directly, without a class argument, so the class comes from the method pointer itself.
void ZSLManager::RegisterRenderObjectMethods() {
    static const ZSLBinding kRows[] = {
        ZSLMethod<&ZMRenderObject::GetZOrder>("GetZOrder", "int"),
        ZSLMethod<&ZMRenderObject::SetZOrder>("SetZOrder", "void", "int order"),
    };
    ZSLRegisterMethods(*this, "ZMRenderObject", kRows);
}

// Binds the debug shapes, which share a pattern: the geometry, a colour that must be given, then a
// remaining time of 0.0f by default and, except for the rectangle, an optional transform that
// defaults to NULL.
void ZSLManager::RegisterRenderManagerMethods() {
    using M = ZMRenderManager;
    // Defaults fill in from the right, so argument order matters. RegisterSphere(s, c) runs with
    // 0.0f, NULL and 32 subdivisions, and a script that wants another subdivision count must also
    // pass the time and the transform. RegisterParabolic instead has its subdivisions before the
    // colour and without a default, so they must be given there.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&M::RegisterAABB>("RegisterAABB", "void", "const YxBbox& iBox = NODEFAULT",
                                    "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
                                    "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterNormal>("RegisterNormal", "void", "const YxRay& iRay = NODEFAULT",
                                      "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
                                      "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterPoint>("RegisterPoint", "void", "const YxVector& iPoint = NODEFAULT",
                                     "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
                                     "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterPlane>("RegisterPlane", "void", "const YxPlane& iPlane = NODEFAULT",
                                     "const YxVector& iPoint = NODEFAULT", "const ZMDWORD iColor = NODEFAULT",
                                     "float iRemainingTime = 0.0f", "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterFrustum>("RegisterFrustum", "void", "const YxFrustum& iFrustum = NODEFAULT",
                                       "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
                                       "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterSphere>("RegisterSphere", "void", "const YxSphere& iSphere = NODEFAULT",
                                      "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
                                      "const YxMatrix* iTransform = NULL", "const int iSubdivisions = 32"),
        ZSLMethod<&M::RegisterParabolic>(
            "RegisterParabolic", "void", "const YxVector& iStartPos = NODEFAULT",
            "const YxVector& iSpeed = NODEFAULT", "const YxVector& iAcceleration = NODEFAULT",
            "float iDrawingTime = NODEFAULT", "const int iSubdivisions = NODEFAULT",
            "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f",
            "const YxMatrix* iTransform = NULL"),
        ZSLMethod<&M::RegisterRectangle>("RegisterRectangle", "void", "const YxRect& iRect = NODEFAULT",
                                         "const ZMDWORD iColor = NODEFAULT", "float iRemainingTime = 0.0f"),
    };
    ZSLRegisterMethods(*this, "ZMRenderManager", kRows);
}
