#pragma once
// Pixel routines over 32-bit textures in system memory: a weighted blend of
// two images, one step of a water-ripple simulation (plain and four pixels
// at a time) and a 3 x 3 convolution. Each channel of a pixel is computed
// alone. The packed forms run on SSE2; the variant is chosen at each call
// from YxGetProcessorFeatures.

#include "foundation/YxTypes.h"

class ZMTexture;

namespace BBAddons {

// Bits of YxGetProcessorFeatures that choose the packed routines.
constexpr DWORD kFeatureMMX = 0x800000;
constexpr DWORD kFeatureSSE2 = 0x4000000;

// destination = (first x trunc((1 - f) x 256) + second x trunc(f x 256)) >> 8
// per channel, each product cut to 16 bits, the sum saturating at 65535.
void ZMBlendTexturePixels(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iCount,
                          float iFactor);
// The same arithmetic one channel at a time, for processors without SSE2.
void ZMBlendTexturePixelsScalar(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iCount,
                                float iFactor);

// One ripple step: the previous pixels receive 2 x (neighbour mean) minus
// themselves, damped by v >> damping; neighbours outside are the border.
void ZMWaterStep(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                 int iDamping);
void ZMWaterStepScalar(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                       int iDamping);
// Whether the wide step can run on these rows: both images on 16-byte
// boundaries and a width that is a multiple of 4 and at least 12.
bool ZMWaterStepWideFits(const DWORD *iCurrent, const DWORD *iPrevious, int iWidth, int iHeight);
// Inner rows four pixels at a time with rounded byte averages of the
// neighbour pairs; rows it cannot take go through ZMWaterStep.
void ZMWaterStepWide(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                     int iDamping);
void ZMWaterStepWideScalar(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                           int iDamping);

// The packed path's weights trunc(k x 256 / scale), kernel row-major.
struct ZMFilterWeights {
    short w[9];
};
// Every pixel of the destination from the padded copy ((width + 2) x
// (height + 2) pixels): (sum of w x neighbour) >> 8, saturated.
void ZMFilterTextureRows(const DWORD *iPadded, DWORD *oDestination, int iWidth, int iHeight,
                         const ZMFilterWeights &iWeights);
// The plain path: (sum of k x neighbour) / scale, edges repeated.
void ZMFilterPixelsPlain(DWORD *ioPixels, int iWidth, int iHeight, const int iKernel[9], int iScale);
// The packed path on a pixel buffer, through the process-wide padded copy.
void ZMFilterPixelsPacked(DWORD *ioPixels, int iWidth, int iHeight, const int iKernel[9], int iScale);
// The texture's current slot filtered by the kernel (scale 0: the kernel's
// sum, a zero sum: 1), then released.
void ZMFilterTexture(ZMTexture *iTexture, const int iKernel[9], int iScale);

} // namespace BBAddons
