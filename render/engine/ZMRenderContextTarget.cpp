// Drawing into a texture: through the rasterizer context when its driver
// can, else into the back buffer, with every present copying the frame into
// the texture.

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

namespace ZM2_3D {

namespace {

// ZMRenderContextRasterizer.cpp defines the same constant for the same comparison, so the two must
// stay equal.
constexpr DWORD kOpenGLFamily = 1;

// The copy does not care whether the alpha bits are kept.
YX_PIXELFORMAT WithoutAlphaDistinction(YX_PIXELFORMAT iFormat) {
    // A texture in _32_RGB888 and a back buffer in _32_ARGB8888 both become _32_ARGB8888 and
    // compare as equal, which spares CopyToTarget from recreating the texture.
    switch (iFormat) {
    case _32_RGB888:
        return _32_ARGB8888;
    case _16_RGB555:
        return _16_ARGB1555;
    default:
        return iFormat;
    }
}

} // namespace

// The target is kept as an ID and looked up on each call, so a texture that no longer exists gives
// null instead of a stale pointer. The class test covers an ID that leads to another kind of
// object.
ZMTexture *ZMRenderContext::GetCopyTarget() const {
    ZMObject *target = m_CopyTarget ? m_Context->GetObject(m_CopyTarget) : nullptr;
    return ZMIsChildClassOf(target, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(target) : nullptr;
}

// OpenGL contexts have no drawing target of their own: they copy.
BOOL ZMRenderContext::DrawsIntoTexturesByCopying() const {
    return m_RasterizerDriver && m_RasterizerDriver->m_2DCaps.Family == kOpenGLFamily;
}

// A texture starts drawing into it and null goes back to the normal target. While a copy target is
// set, another texture is refused until null has been passed; direct targets may follow one
// another.
BOOL ZMRenderContext::SetRenderTarget(ZMTexture *iTexture, int iCubeFace) {
    if (!m_RasterizerContext || (m_CopyTarget && iTexture))
        return FALSE;
    ZMRasterizerContext *raster = m_RasterizerContext;
    m_TargetFace = iCubeFace;
    if (!iTexture) {
        m_CopyTarget = 0;
        // Replaces the texture's size, written into the settings when the target was set, with the
        // context's own values.
        ReadSettings(m_CurrentSettings);
        if (m_TargetSaved) {
            m_Viewport = m_SavedViewport;
            m_Projection = m_SavedProjection;
        }
        // The OpenGL context converts the projection for the target it draws to.
        raster->SetRenderState(YXRENDERSTATE_TEXTURETARGET, 0);
        if (m_TargetSaved) {
            raster->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
            raster->SetViewport(&m_Viewport);
            UpdateRoots();
        }
        m_TargetSaved = FALSE;
        raster->SetTargetTexture(0);
        return TRUE;
    }
    // Copied before the target changes, because it is what the return to the normal target has to
    // restore.
    const YxMatrix projection = raster->GetProjectionMatrix();
    const DWORD index = DWORD(iTexture->GetRstTextureIndex());
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (!raster->GetTextureData(index) && !iTexture->EnsureVideoMemory(this))
        return FALSE;
    // Asked again, because EnsureVideoMemory may just have created the device texture.
    const ZMTextureDesc *device = raster->GetTextureData(index);
    const BOOL wasTarget = device && (device->Flags & ZMTEXTURE_RENDERTARGET);
    // A cube map passes -1 as its height. If the call fails, drivers that draw by copying remember
    // the texture for the copy; with others the method gives up before the viewport and settings
    // are changed.
    if (!raster->SetTargetTexture(index, width, bitmap.IsCubeMap() ? -1 : height, iCubeFace, wasTarget)) {
        if (!DrawsIntoTexturesByCopying())
            return FALSE;
        m_CopyTarget = iTexture->GetID();
    }
    // Saved once for a chain of targets: going from the screen to texture A and then to B keeps
    // the screen's viewport, not A's.
    if (!m_TargetSaved) {
        m_SavedViewport = m_Viewport;
        m_SavedProjection = projection;
        m_TargetSaved = TRUE;
    }
    m_CurrentSettings.X = m_CurrentSettings.Y = 0;
    m_CurrentSettings.Width = width;
    m_CurrentSettings.Height = height;
    m_Viewport.X = m_Viewport.Y = 0;
    m_Viewport.Width = width;
    m_Viewport.Height = height;
    // The state comes before the projection update, since the OpenGL context converts the
    // projection according to it.
    raster->SetRenderState(YXRENDERSTATE_TEXTURETARGET, 1);
    UpdateProjection(TRUE);
    return TRUE;
}

void ZMRenderContext::CopyToTarget(ZMTexture *iTarget) {
    const YX_PIXELFORMAT back = m_RasterizerContext->GetPixelFormat();
    const ZMTextureDesc *device = m_RasterizerContext->GetTextureData(DWORD(iTarget->GetRstTextureIndex()));
    const YX_PIXELFORMAT format = device ? YxImageDescToPixelFormat(device->Format) : UNKNOWN_PF;
    // A differing format means the device texture is made again in the back buffer's format: the
    // wish is set first, then the old memory is freed and the image loaded anew. A texture without
    // device data counts as UNKNOWN_PF and normally takes this path too.
    if (WithoutAlphaDistinction(format) != WithoutAlphaDistinction(back)) {
        iTarget->GetBitmapData().SetDesiredVideoFormat(back);
        iTarget->FreeVideoMemory();
        iTarget->SystemToVideoMemory(this);
    }
    ZMBitmapData &bitmap = iTarget->GetBitmapData();
    const YxRect frame(0.0f, 0.0f, float(bitmap.GetWidth()), float(bitmap.GetHeight()));
    // A failed copy ends the copying, so it is not tried again at later presents. The saved
    // viewport and projection still wait for SetRenderTarget with null.
    if (!iTarget->CopyContext(this, &frame, nullptr, m_TargetFace))
        m_CopyTarget = 0;
}

} // namespace ZM2_3D
