#include "rasterizers/dx7/ZMDX7Rasterizer.h"

#include "rasterizers/common/ZMRasterizer.h"

const char *const ZM_DX7RASTERIZER_MODULE = "ZMDX7Rasterizer";
const char *const ZM_DX7RASTERIZER_DESC = "DirectX 7 Rasterizer";

ZMRasterizer *ZMCreateDX7Rasterizer(YxWindowHandle, YxMutex *) {
    return nullptr;
}

void ZMDestroyDX7Rasterizer(ZMRasterizer *iRasterizer) {
    delete iRasterizer;
}

void ZMDX7RasterizerInfo(ZMRasterizerInfo *oInfo) {
    oInfo->DllName = ZM_DX7RASTERIZER_MODULE;
    oInfo->Desc = ZM_DX7RASTERIZER_DESC;
    oInfo->Reserved = 0;
    oInfo->CreateRasterizer = ZMCreateDX7Rasterizer;
    oInfo->CloseRasterizer = ZMDestroyDX7Rasterizer;
    oInfo->EnableReferenceRasterizer = nullptr;
}
