/*
 * Owns one driver's contexts and texture formats: a context joins the list on creation and is
 * deleted either singly or with the driver.
 */
#include "rasterizers/common/ZMRasterizerDriver.h"

#include "rasterizers/common/ZMRasterizerContext.h"

ZMRasterizerDriver::ZMRasterizerDriver(ZMRasterizer *iOwner) : m_Owner(iOwner) {}

ZMRasterizerDriver::~ZMRasterizerDriver() {
    // A context's destructor may still reach its driver: empty the list as it goes.
    while (m_Contexts.Size() > 0)
        delete m_Contexts.PopBack();
    for (int i = 0; i < m_TextureFormats.Size(); ++i)
        delete m_TextureFormats[i];
}

ZMRasterizerContext *ZMRasterizerDriver::CreateContext() {
    ZMRasterizerContext *context = new ZMRasterizerContext(this);
    m_Contexts.PushBack(context);
    return context;
}

BOOL ZMRasterizerDriver::DestroyContext(ZMRasterizerContext *iContext) {
    // Deletion depends on Erase reporting a removal; the result is TRUE either way.
    if (m_Contexts.Erase(iContext))
        delete iContext;
    return TRUE;
}
