/*
 * Builds a rasterizer out of the base classes alone and publishes it through an information
 * record. The record's create function constructs the rasterizer, sets its engine lock and starts
 * it, and starting it attaches the single hand-filled driver.
 */
#include "rasterizers/null/ZMNullRasterizer.h"

#include "rasterizers/common/ZMRasterizerDriver.h"

const char *const ZM_NULLRASTERIZER_NAME = "NULL Rasterizer";

namespace {

constexpr ZMDisplayMode kOnlyMode = {640, 480, 32, 0};

ZMRasterizerDriver *NewNullDriver(ZMRasterizer *iOwner) {
    ZMRasterizerDriver *driver = new ZMRasterizerDriver(iOwner);
    driver->m_Desc = ZM_NULLRASTERIZER_NAME;
    driver->m_CapsUpToDate = TRUE;
    driver->m_Hardware = FALSE;
    driver->m_DriverIndex = 0;
    driver->m_DisplayModes.PushBack(kOnlyMode);
    ZMTextureDesc *format = new ZMTextureDesc;
    YxPixelFormatToImageDesc(_32_ARGB8888, format->Format);
    // Set after the conversion call, so the stored size is YX_IMAGEDESC_SIZE whatever that call
    // left in the field.
    format->Format.Size = YX_IMAGEDESC_SIZE;
    format->Flags = ZMTEXTUREFORMAT_USABLE | ZMTEXTUREFORMAT_RGB | ZMTEXTUREFORMAT_ALPHA;
    driver->AddTextureFormat(format);
    driver->m_2DCaps.Family = 0;
    driver->m_2DCaps.Caps = ZM2DCAPS_WINDOWED | ZM2DCAPS_3D | ZM2DCAPS_DESKTOPSHARED;
    return driver;
}

} // namespace

BOOL ZMNullRasterizer::Start(YxWindowHandle iWindow) {
    ZMRasterizer::Start(iWindow);
    AddDriver(NewNullDriver(this));
    return TRUE;
}

ZMRasterizer *ZMCreateNullRasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock) {
    ZMNullRasterizer *rasterizer = new ZMNullRasterizer;
    rasterizer->SetEngineLock(iEngineLock);
    rasterizer->Start(iWindow);
    return rasterizer;
}

void ZMDestroyNullRasterizer(ZMRasterizer *iRasterizer) {
    delete iRasterizer;
}

void ZMNullRasterizerInfo(ZMRasterizerInfo *oInfo) {
    oInfo->DllName = "";
    oInfo->Desc = ZM_NULLRASTERIZER_NAME;
    oInfo->Reserved = 0;
    // The two functions are a pair: the rasterizer comes from new in the first and must go back to
    // the second, which deletes it.
    oInfo->CreateRasterizer = ZMCreateNullRasterizer;
    oInfo->CloseRasterizer = ZMDestroyNullRasterizer;
    oInfo->EnableReferenceRasterizer = nullptr;
}
