#pragma once
// The whole window, from the origin, as the viewport of what is drawn in
// window pixels, for the scope of the object; the view rectangle it found
// comes back at the end.

#include "render/engine/ZMRenderContext.h"

class ZMWindowViewport {
public:
    explicit ZMWindowViewport(ZM2_3D::ZMRenderContext *iContext) : m_Context(iContext) {
        iContext->GetViewRect(m_Saved);
        YxRect window;
        iContext->GetWindowRect(window);
        iContext->SetViewRect(YxRect(0, 0, window.GetWidth(), window.GetHeight()));
    }
    ~ZMWindowViewport() { m_Context->SetViewRect(m_Saved); }
    ZMWindowViewport(const ZMWindowViewport &) = delete;
    ZMWindowViewport &operator=(const ZMWindowViewport &) = delete;

private:
    ZM2_3D::ZMRenderContext *m_Context;
    YxRect m_Saved;
};
