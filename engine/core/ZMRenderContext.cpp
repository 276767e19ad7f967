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
