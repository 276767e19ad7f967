/*
 * Keeps a context's main render context slot filled by the first one made and emptied when that
 * same one is destroyed, and converts the stored screen rectangle and points to client
 * coordinates.
 */
#include "engine/core/ZMRenderContext.h"

#include "engine/core/ZMContext.h"

ZMRenderContext::ZMRenderContext(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {
    if (iContext && !iContext->GetPlayerRenderContext())
        iContext->GetBehaviorContext().MainRenderContext = this;
}

ZMRenderContext::~ZMRenderContext() {
    if (m_Context && m_Context->GetPlayerRenderContext() == this)
        m_Context->GetBehaviorContext().MainRenderContext = nullptr;
}

void ZMRenderContext::GetWindowRect(YxRect &oRect, BOOL iScreenRelative) {
    oRect = m_WindowRect;
    if (!iScreenRelative)
        oRect = YxRect(0.0f, 0.0f, m_WindowRect.GetWidth(), m_WindowRect.GetHeight());
}

void ZMRenderContext::ScreenToClient(Yx2DVector &ioPoint) {
    // With the window's corner at (100, 50), the point (110, 70) becomes (10, 20).
    ioPoint.x -= m_WindowRect.left;
    ioPoint.y -= m_WindowRect.top;
}
