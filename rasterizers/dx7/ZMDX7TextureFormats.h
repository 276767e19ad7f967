#pragma once
// The DirectX 7 device pixel formats as the engine describes textures.

#include "foundation/images/YxPixelFormat.h"
#include "platform/ddraw7/ddraw7.h"

// DXT1 to DXT5 are YX_PIXELFORMAT 19 to 23; 0 for any other code.
YX_PIXELFORMAT ZMDX7FourCCToPixelFormat(uint32_t iFourCC);

// Fills the description of a device pixel format (a DXT code: its
// YX_PIXELFORMAT's; otherwise the bit count and the four masks) and
// returns the texture format flags it has (ZM_TEXTUREFORMAT_FLAGS).
DWORD ZMDX7DescribePixelFormat(const ddraw7::PixelFormat &iFormat, YxImageDesc &oDesc);
