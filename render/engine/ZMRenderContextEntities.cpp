// What the drawing of entities and meshes leaves in the render context:
// statistics lines and the screen rectangle the meshes cover.

#include "render/engine/ZMRenderContext.h"

#include <algorithm>

namespace ZM2_3D {

void ZMRenderContext::AddStatisticsLine(const char *iLine) {
    if (!IsCollectingStatistics())
        return;
    AddDebugLine(iLine);
    if (m_DebugState & ZM_DEBUGRENDER_STEPOBJECT)
        BackToFront(ZM_RENDER_USECURRENTSETTINGS);
}

void ZMRenderContext::MergeExtents(const YxRect &iRect) {
    if (iRect.left > iRect.right || iRect.top > iRect.bottom)
        return;
    m_Extents.left = std::min(m_Extents.left, iRect.left);
    m_Extents.top = std::min(m_Extents.top, iRect.top);
    m_Extents.right = std::max(m_Extents.right, iRect.right);
    m_Extents.bottom = std::max(m_Extents.bottom, iRect.bottom);
}

} // namespace ZM2_3D
