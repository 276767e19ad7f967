#pragma once
// The "Sounds" building-block library: blocks that play, shape, place and
// analyse wave sounds through the sound manager, fade every sound at once,
// and play audio CDs. The player registers the record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_SOUNDSLIBRARY_GUID(0x63e37796, 0x586f0b92);
constexpr ZMGUID ZM_SOUNDTYPE_GUID(0x413648dd, 0x47515700);

ZMERROR SoundsPluginInit(ZMContext *iContext);
ZMERROR SoundsPluginExit(ZMContext *iContext);
// The in-place FFT of 2^order points (direction 1: forward, scaled by 1/N); 1.
int ZMFFT(int iDirection, int iOrder, float *ioReal, float *ioImaginary);

namespace Sounds {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iPosition);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace Sounds
