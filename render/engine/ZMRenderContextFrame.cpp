// The least frame of a render context: clear, an empty scene, present.

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"

namespace ZM2_3D {

ZMERROR ZMRenderContext::Render(ZMDWORD iOptions) {
    if (!m_Active)
        return ZMERR_RENDERCONTEXTINACTIVE;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    const DWORD options = EffectiveOptions(iOptions);
    if (ZMERROR result = Clear(options, 0))
        return result;
    if (ZMERROR result = DrawScene(options))
        return result;
    return BackToFront(options);
}

ZMERROR ZMRenderContext::Clear(ZMDWORD iOptions, ZMDWORD iStencil) {
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    const DWORD flags = EffectiveOptions(iOptions) & (YXCLEAR_DEPTH | YXCLEAR_BACKBUFFER | YXCLEAR_STENCIL);
    if (!flags)
        return ZMERR_OK;
    m_RasterizerContext->Clear(flags, 0, 1.0f, iStencil, 0, nullptr);
    return ZMERR_OK;
}

ZMERROR ZMRenderContext::DrawScene(ZMDWORD iOptions) {
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    if ((EffectiveOptions(iOptions) & ZM_RENDER_SKIPDRAWSCENE) || m_RasterizerContext->IsInScene())
        return ZMERR_OK;
    m_RasterizerContext->BeginScene();
    m_RasterizerContext->EndScene();
    return ZMERR_OK;
}

ZMERROR ZMRenderContext::BackToFront(ZMDWORD iOptions) {
    if (m_Creating)
        return ZMERR_OK;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    if (!(EffectiveOptions(iOptions) & ZM_RENDER_DOBACKTOFRONT))
        return ZMERR_OK;
    m_Context->ExecuteManagersOnPreBackToFront(this);
    m_RasterizerContext->BackToFront();
    m_Context->ExecuteManagersOnPostBackToFront(this);
    return ZMERR_OK;
}

} // namespace ZM2_3D
