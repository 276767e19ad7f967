#pragma once
// The properties records of the image readers: the common part, then each
// reader's save options. A record of another size is taken for its common
// part only, the options keeping these defaults.

#include "engine/core/ZMBitmapProperties.h"

// Bit depths of BMP saves: 9 is 8 bits with RLE8 compression.
struct ZMBmpProperties : ZMBitmapProperties {
    int m_BitDepth = 24;
    ZMBmpProperties();
};
static_assert(sizeof(ZMBmpProperties) == 76);

// Bit depths of TGA saves: 16, 24, 32, or 64 for an 8-bit grey image.
struct ZMTgaProperties : ZMBitmapProperties {
    int m_BitDepth = 32;
    BOOL m_RunLength = FALSE;
    ZMTgaProperties();
};
static_assert(sizeof(ZMTgaProperties) == 80);

struct ZMPcxProperties : ZMBitmapProperties {
    int m_BitDepth = 24;
    BOOL m_RunLength = FALSE;
    ZMPcxProperties();
};
static_assert(sizeof(ZMPcxProperties) == 80);

// TIFF compression: 1 none, 32773 Macintosh RLE (PackBits).
struct ZMTiffProperties : ZMBitmapProperties {
    int m_Compression = 32773;
    ZMTiffProperties();
};
static_assert(sizeof(ZMTiffProperties) == 76);

enum ZM_JPEG_FLAGS { ZMJPEG_OPTIMIZE = 1, ZMJPEG_GRAYSCALE = 2, ZMJPEG_BASELINE = 4 };

struct ZMJpegProperties : ZMBitmapProperties {
    // Fractions: the quality is 100 times the level.
    float m_CompressionLevel = 0.75f;
    float m_Smoothing = 0.0f;
    ZMDWORD m_Flags = ZMJPEG_OPTIMIZE | ZMJPEG_BASELINE;
    ZMJpegProperties();
};
static_assert(sizeof(ZMJpegProperties) == 84);

enum ZM_PNG_FILTERS {
    ZMPNG_FILTER_SUB = 1,
    ZMPNG_FILTER_UP = 2,
    ZMPNG_FILTER_AVERAGE = 4,
    ZMPNG_FILTER_PAETH = 8
};
enum ZM_PNG_FLAGS { ZMPNG_GRAYSCALE = 1, ZMPNG_ALPHA = 2 };

struct ZMPngProperties : ZMBitmapProperties {
    int m_CompressionLevel = 3;
    ZMDWORD m_Filters = ZMPNG_FILTER_PAETH;
    // 1, 2, 4, 8 or 24.
    int m_BitDepth = 24;
    ZMDWORD m_Flags = ZMPNG_ALPHA;
    // 0 none, 1 Adam7.
    int m_Interlace = 0;
    ZMPngProperties();
};
static_assert(sizeof(ZMPngProperties) == 92);
