#pragma once
// How an image lies in memory: the pixel formats the engine knows and the
// record that describes one image (size, rows, channel masks, colour map).

#include "foundation/YxTypes.h"

enum YX_PIXELFORMAT {
    UNKNOWN_PF = 0,
    _32_ARGB8888 = 1,
    _32_RGB888 = 2,
    _24_RGB888 = 3,
    _16_RGB565 = 4,
    _16_RGB555 = 5,
    _16_ARGB1555 = 6,
    _16_ARGB4444 = 7,
    _8_RGB332 = 8,
    _8_ARGB2222 = 9,
    _32_ABGR8888 = 10,
    _32_RGBA8888 = 11,
    _32_BGRA8888 = 12,
    _32_BGR888 = 13,
    _24_BGR888 = 14,
    _16_BGR565 = 15,
    _16_BGR555 = 16,
    _16_ABGR1555 = 17,
    _16_ABGR4444 = 18,
    _DXT1 = 19,
    _DXT2 = 20,
    _DXT3 = 21,
    _DXT4 = 22,
    _DXT5 = 23,
    _16_V8U8 = 24,
    _32_V16U16 = 25,
    _16_L6V5U5 = 26,
    _32_X8L8V8U8 = 27,
    _16_R_FLOAT16 = 28,
    _32_RG_FLOAT16 = 29,
    _64_RGBA_FLOAT16 = 30,
    _32_R_FLOAT32 = 31,
    _64_RG_FLOAT32 = 32,
    _128_RGBA_FLOAT32 = 33,
    _RESERVED_34 = 34,
    _RESERVED_35 = 35,
    _RESERVED_36 = 36,
    _RESERVED_37 = 37,
};

// Number of rows of the format table; formats 1 to 18 are the standard ones.
#define YX_PIXELFORMAT_COUNT 38
#define YX_LAST_STANDARD_PIXELFORMAT _16_ABGR4444

// Pixels are little-endian values of BitsPerPixel bits. With a colour map the
// pixels are indices and the masks describe one map entry, read as a
// little-endian value of BytesPerColorEntry bytes.
struct YxImageDesc {
    int Size;
    DWORD Flags; // the format, for formats that masks cannot tell (19 to 37)
    int Width;
    int Height;
    int BytesPerLine;
    int BitsPerPixel;
    DWORD RedMask;
    DWORD GreenMask;
    DWORD BlueMask;
    DWORD AlphaMask;
    short BytesPerColorEntry; // 3 or 4; 0 without a colour map
    short ColorMapEntries;
    BYTE *ColorMap; // not owned
    BYTE *Image;    // first row, not owned

    YxImageDesc();
    YxImageDesc(const YxImageDesc &other) = default;
    // Copies a description of this or an older, shorter layout, as its Size
    // says; a longer source is not copied.
    YxImageDesc &operator=(const YxImageDesc &source);
};
static_assert(sizeof(YxImageDesc) == 52);

YX_PIXELFORMAT YxImageDescToPixelFormat(const YxImageDesc &desc);
// Sets BitsPerPixel, the masks and Flags from the format table.
void YxPixelFormatToImageDesc(YX_PIXELFORMAT format, YxImageDesc &desc);
// An image of the format and size with packed rows (BytesPerLine = width x
// BitsPerPixel / 8) and no colour map.
YxImageDesc YxMakeImageDesc(YX_PIXELFORMAT format, int width, int height, BYTE *image = nullptr);
// Display name; empty for UNKNOWN_PF and values outside the table.
const char *YxPixelFormatToString(YX_PIXELFORMAT format);

// Mask helpers; each looks at the mask's lowest run of set bits.
int YxGetBitCount(DWORD mask);
int YxGetBitShift(DWORD mask);
// Shift plus width of the lowest run: 0xF800 gives 16.
int YxGetMaskTop(DWORD mask);
void YxGetBitCounts(const YxImageDesc &desc, int &red, int &green, int &blue, int &alpha);
void YxGetBitShifts(const YxImageDesc &desc, int &red, int &green, int &blue, int &alpha);
