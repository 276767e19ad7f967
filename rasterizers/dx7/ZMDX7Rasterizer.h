#pragma once
// The DirectX 7 rasterizer's information record. This machine has no
// DirectX 7 runtime yet, so the create function finds none and returns
// null, and the render engine goes on with the other rasterizers.

#include "rasterizers/common/ZMRasterizerTypes.h"

// "ZMDX7Rasterizer": the render manager recognises the DirectX family by
// "ZMDX" in the module name.
extern const char *const ZM_DX7RASTERIZER_MODULE;
extern const char *const ZM_DX7RASTERIZER_DESC;

// Module "ZMDX7Rasterizer", description "DirectX 7 Rasterizer".
void ZMDX7RasterizerInfo(ZMRasterizerInfo *oInfo);
ZMRasterizer *ZMCreateDX7Rasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock);
void ZMDestroyDX7Rasterizer(ZMRasterizer *iRasterizer);
