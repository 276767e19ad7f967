// The render context's operations that hand their work to the rasterizer
// context; without one they do nothing and answer 0, FALSE or null.

#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>

namespace ZM2_3D {

namespace {

// Bound for the plane index in SetUserClipPlane and GetUserClipPlane: indices 0 to 5 have a place
// in m_UserClipPlanes.
constexpr int kUserClipPlanes = 6;
constexpr DWORD kOpenGLFamily = 1;

// Rounds the four edges rather than the size, with halves going away from zero. Edges 10.4 and
// 20.6 become 10 and 21, a width of 11 although the exact width is 10.2. Two rectangles that share
// an edge still share it after rounding.
YxRect Rounded(const YxRect &iRect) {
    return YxRect(std::round(iRect.left), std::round(iRect.top), std::round(iRect.right),
                  std::round(iRect.bottom));
}

} // namespace

// Sends one point through the rasterizer's vertex transform and returns the screen x, y and z,
// dropping w. The world matrix set here stays in the rasterizer context afterwards, so code that
// draws next has to set its own.
void ZMRenderContext::Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    if (!m_RasterizerContext || !oDest || !iSource)
        return;
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD,
                                            iReference ? iReference->GetWorldMatrix() : YxMatrix::Identity());
    // The descriptor points to locals and oDest is written after the call, so the caller may pass
    // the same vector as source and destination.
    YxVector source = *iSource;
    YxVector4 screen;
    YxTransformData data;
    data.InVertices = &source;
    data.InStride = sizeof(YxVector);
    data.ScreenVertices = &screen;
    data.ScreenStride = sizeof(YxVector4);
    m_RasterizerContext->TransformVertices(1, &data);
    *oDest = YxVector(screen.x, screen.y, screen.z);
}

// Without a reference entity the world matrix set earlier stays in force, whereas Transform falls
// back to identity. A given entity's matrix remains set after the call.
BOOL ZMRenderContext::TransformVertices(int iCount, YxTransformData *ioData, ZM3dEntity *iReference) {
    if (!m_RasterizerContext)
        return FALSE;
    if (iReference)
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD, iReference->GetWorldMatrix());
    return m_RasterizerContext->TransformVertices(iCount, ioData);
}

BOOL ZMRenderContext::SetState(DWORD iState, DWORD iValue) {
    return m_RasterizerContext ? m_RasterizerContext->SetRenderState(iState, iValue) : FALSE;
}

// A result of 0 may be the state's real value, a missing rasterizer context or a failed read; the
// caller cannot tell them apart.
DWORD ZMRenderContext::GetState(DWORD iState) {
    DWORD value = 0;
    if (!m_RasterizerContext || !m_RasterizerContext->GetRenderState(iState, &value))
        return 0;
    return value;
}

// A texture makes itself current through this context. A null texture selects index 0 for the
// stage instead, and iClamping then has no effect.
BOOL ZMRenderContext::SetTexture(ZMTexture *iTexture, BOOL iClamping, int iStage) {
    if (iTexture)
        return iTexture->SetAsCurrent(this, iClamping, iStage) != 0;
    return m_RasterizerContext ? m_RasterizerContext->SetTexture(0, iStage) : FALSE;
}

// A null material clears the texture of stage 0 and touches no other state here; iLit matters when
// there is a material to apply it.
BOOL ZMRenderContext::SetCurrentMaterial(ZMMaterial *iMaterial, BOOL iLit) {
    if (iMaterial)
        return iMaterial->SetAsCurrent(this, iLit, 0);
    return m_RasterizerContext ? m_RasterizerContext->SetTexture(0, 0) : FALSE;
}

BOOL ZMRenderContext::SetTextureStageState(int iState, DWORD iValue, int iStage) {
    // The rasterizer takes the stage first and the state second, the reverse of this method. Both
    // are integers, so swapped arguments would still compile.
    return m_RasterizerContext ? m_RasterizerContext->SetTextureStageState(iStage, DWORD(iState), iValue)
                               : FALSE;
}

// The three depths come from the stored settings and are filled in even without a rasterizer
// context, when the format itself is UNKNOWN_PF. A null pointer skips that value.
YX_PIXELFORMAT ZMRenderContext::GetPixelFormat(int *oBpp, int *oZBpp, int *oStencilBpp) {
    if (oBpp)
        *oBpp = m_CurrentSettings.Bpp;
    if (oZBpp)
        *oZBpp = m_CurrentSettings.ZBpp;
    if (oStencilBpp)
        *oStencilBpp = m_CurrentSettings.StencilBpp;
    return m_RasterizerContext ? m_RasterizerContext->GetPixelFormat() : UNKNOWN_PF;
}

void ZMRenderContext::SetWorldTransformationMatrix(const YxMatrix &iMatrix) {
    if (m_RasterizerContext)
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD, iMatrix);
}

void ZMRenderContext::SetProjectionTransformationMatrix(const YxMatrix &iMatrix) {
    if (m_RasterizerContext)
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_PROJECTION, iMatrix);
}

void ZMRenderContext::SetViewTransformationMatrix(const YxMatrix &iMatrix) {
    if (m_RasterizerContext)
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_VIEW, iMatrix);
}

// Identity stands in when there is no rasterizer context, so the answer does not show whether a
// matrix was ever set. The projection and view getters do the same.
const YxMatrix &ZMRenderContext::GetWorldTransformationMatrix() {
    return m_RasterizerContext ? m_RasterizerContext->GetWorldMatrix() : YxMatrix::Identity();
}

const YxMatrix &ZMRenderContext::GetProjectionTransformationMatrix() {
    return m_RasterizerContext ? m_RasterizerContext->GetProjectionMatrix() : YxMatrix::Identity();
}

const YxMatrix &ZMRenderContext::GetViewTransformationMatrix() {
    return m_RasterizerContext ? m_RasterizerContext->GetViewMatrix() : YxMatrix::Identity();
}

void ZMRenderContext::SetTextureMatrix(const YxMatrix &iMatrix, int iStage) {
    // The stage is an offset from the first texture transform: stage 2 sets YXTRANSFORM_TEXTURE0 +
    // 2. This needs consecutive numbers for the texture transforms, and the stage is not
    // range-checked here.
    if (m_RasterizerContext)
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + DWORD(iStage), iMatrix);
}

// Keeps a copy of planes 0 to 5 so that GetUserClipPlane can answer without asking the rasterizer.
// An index of 6 or more is still handed on but not remembered; a negative one is ignored, since as
// a DWORD it would become a huge index.
void ZMRenderContext::SetUserClipPlane(int iIndex, const YxVector4 &iPlane) {
    if (iIndex >= 0 && iIndex < kUserClipPlanes)
        m_UserClipPlanes[iIndex] = iPlane;
    if (m_RasterizerContext && iIndex >= 0)
        m_RasterizerContext->SetUserClipPlane(DWORD(iIndex), iPlane);
}

// Answers from the stored copy, with or without a rasterizer context. An index outside 0 to 5
// leaves oPlane as it was.
BOOL ZMRenderContext::GetUserClipPlane(int iIndex, YxVector4 &oPlane) {
    if (iIndex < 0 || iIndex >= kUserClipPlanes)
        return FALSE;
    oPlane = m_UserClipPlanes[iIndex];
    return TRUE;
}

// Changes the rasterizer's viewport but not m_Viewport, so a later RestoreViewport replaces what
// is set here.
void ZMRenderContext::SetViewport(const YxRect &iRect) {
    if (!m_RasterizerContext)
        return;
    // Starting from the current viewport keeps the values of the fields that are not written
    // below.
    YxViewportParams viewport = m_RasterizerContext->GetViewport();
    viewport.X = int(std::lround(iRect.left));
    viewport.Y = int(std::lround(iRect.top));
    // The size is rounded by itself, not taken from rounded edges: left 10.4 and right 20.6 give X
    // 10 and width 10, where Rounded would span 11.
    viewport.Width = int(std::lround(iRect.GetWidth()));
    viewport.Height = int(std::lround(iRect.GetHeight()));
    m_RasterizerContext->SetViewport(&viewport);
}

int ZMRenderContext::CopyToMemoryBuffer(const YxRect *iRect, ZMDWORD iBuffer, YxImageDesc &oImage) {
    if (!m_RasterizerContext)
        return 0;
    const YxRect rect = iRect ? Rounded(*iRect) : YxRect();
    // A null rectangle is passed on as null, not as the empty local one, so the rasterizer can
    // tell no rectangle from an empty one.
    return m_RasterizerContext->CopyToMemoryBuffer(iRect ? &rect : nullptr,
                                                   static_cast<YXBUFFER_TYPE>(iBuffer), oImage);
}

int ZMRenderContext::CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                          const YxImageDesc &iImage) {
    if (!m_RasterizerContext)
        return 0;
    // The same rounding as in CopyToMemoryBuffer, so one rectangle names the same pixels in both
    // directions.
    const YxRect rect = iRect ? Rounded(*iRect) : YxRect();
    return m_RasterizerContext->CopyFromMemoryBuffer(iRect ? &rect : nullptr, iBuffer, iImage);
}

// Also null when the driver is missing or its family is kOpenGLFamily, so callers must expect null
// even with a working rasterizer context.
void *ZMRenderContext::GetRasterizerImplementationData() {
    if (!m_RasterizerContext || !m_RasterizerDriver || m_RasterizerDriver->m_2DCaps.Family == kOpenGLFamily)
        return nullptr;
    return m_RasterizerContext->GetImplementationData();
}

BOOL ZMRenderContext::MakeCurrent() {
    return m_RasterizerContext ? m_RasterizerContext->MakeCurrent(TRUE) : FALSE;
}

// The counterpart of MakeCurrent: the same rasterizer call, with FALSE to let go.
BOOL ZMRenderContext::ReleaseCurrent() {
    return m_RasterizerContext ? m_RasterizerContext->MakeCurrent(FALSE) : FALSE;
}

void ZMRenderContext::SetRetainedMode(BOOL iOn) {
    // The mode is remembered even when there is no rasterizer context to tell.
    m_RetainedMode = iOn;
    if (m_RasterizerContext)
        m_RasterizerContext->SetRetainedMode(iOn);
}

void ZMRenderContext::AddDirtyRect(YxRect *iRect) {
    if (m_RasterizerContext)
        m_RasterizerContext->AddDirtyRect(iRect);
}

void ZMRenderContext::RestoreRetainedImage() {
    if (m_RasterizerContext)
        m_RasterizerContext->RestoreRetainedImage();
}

int ZMRenderContext::DrawPrimitiveObject(ZMPrimitiveObject *iObject, int iValue, ZM3dEntity *iReference) {
    if (iReference && m_RasterizerContext) {
        // The combined matrices are refreshed right after the world matrix changes, so that Draw
        // finds them matching the reference entity.
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD, iReference->GetWorldMatrix());
        m_RasterizerContext->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION);
    }
    const int result = iObject ? iObject->Draw(iReference, iValue, this) : 0;
    // With a reference entity the caller gets its flags, read after the drawing, instead of the
    // result of Draw. Without one it gets that result, or 0 for a null object.
    return iReference ? int(iReference->GetFlags()) : result;
}

float ZMRenderContext::GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                        float *oTextureBytes, float *oSpriteBytes) {
    if (!m_RasterizerContext)
        return 0.0f;
    return m_RasterizerContext->GetSurfacesVideoMemoryOccupation(oTextureCount, oSpriteCount, oTextureBytes,
                                                                 oSpriteBytes);
}

BOOL ZMRenderContext::Flush() {
    return m_RasterizerContext ? m_RasterizerContext->Flush() : FALSE;
}

// Resets the world matrix to identity and takes the inverse of the viewpoint's world matrix as the
// view. With no viewpoint the previous view matrix stays. The projection is not touched.
void ZMRenderContext::SetupViewTransforms() {
    if (!m_RasterizerContext)
        return;
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    if (ZM3dEntity *viewpoint = m_Scene->GetViewpoint())
        m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_VIEW, viewpoint->GetInverseWorldMatrix());
    // Lights come after the matrices because fixed-function OpenGL transforms light positions by
    // the matrices in force when they are set.
    m_Scene->SetupLights(m_RasterizerContext);
}

} // namespace ZM2_3D
