#pragma once
// The description of sampled sound data that sound readers give and sound
// sources take: the fields of the platform's wave format record, in order.

#include "engine/core/ZMTypes.h"

struct ZMWaveFormat {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// The tag of uncompressed samples.
constexpr WORD ZM_WAVE_FORMAT_PCM = 1;
