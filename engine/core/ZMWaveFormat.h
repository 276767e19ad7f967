#pragma once
// The description of sampled sound data that sound readers give and sound
// sources take: the fields of the platform's wave format record, in order.

#include "engine/core/ZMTypes.h"

#include <cstddef>

struct ZMWaveFormat {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// The platform record's offsets; unpacked, the structure ends padded to 20
// bytes where the platform's packed record has 18.
static_assert(offsetof(ZMWaveFormat, wFormatTag) == 0 && offsetof(ZMWaveFormat, nChannels) == 2 &&
              offsetof(ZMWaveFormat, nSamplesPerSec) == 4 && offsetof(ZMWaveFormat, nAvgBytesPerSec) == 8 &&
              offsetof(ZMWaveFormat, nBlockAlign) == 12 && offsetof(ZMWaveFormat, wBitsPerSample) == 14 &&
              offsetof(ZMWaveFormat, cbSize) == 16);
static_assert(sizeof(ZMWaveFormat) == 20);

// The tag of uncompressed samples.
constexpr WORD ZM_WAVE_FORMAT_PCM = 1;
