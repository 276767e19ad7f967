/*
 * Translates between pixel format numbers and the depth and channel masks of an image description,
 * using one table indexed by format. Finding a format compares masks first and falls back on
 * Flags, because several table rows have no masks to compare. Filling a description goes the other
 * way and sets Flags from format 19 on. The rest copies descriptions according to their Size field
 * and measures the position and width of channel masks.
 */
#include "foundation/images/YxPixelFormat.h"

#include <cstring>

namespace {

struct PixelFormatInfo {
    WORD bitsPerPixel;
    DWORD red;
    DWORD green;
    DWORD blue;
    DWORD alpha;
    const char *name;
};

// Indexed by YX_PIXELFORMAT. Some names carry a double blank and a trailing
// blank: they are shown as they are.
const PixelFormatInfo kFormats[YX_PIXELFORMAT_COUNT] = {
    {0, 0, 0, 0, 0, "Unknown"},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, "32 bits ARGB 8888"},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, "32 bits RGB  888 "},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, "24 bits RGB  888 "},
    {16, 0xF800, 0x7E0, 0x1F, 0, "16 bits RGB  565 "},
    {16, 0x7C00, 0x3E0, 0x1F, 0, "16 bits RGB  555 "},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, "16 bits ARGB 1555"},
    {16, 0xF00, 0xF0, 0xF, 0xF000, "16 bits ARGB 4444"},
    {8, 0xE0, 0x1C, 0x3, 0, "8 bits RGB  332 "},
    {8, 0x30, 0xC, 0x3, 0xC0, "8 bits ARGB 2222"},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, "32 bits ABGR 8888"},
    {32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, "32 bits RGBA 8888"},
    {32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, "32 bits BGRA 8888"},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, "32 bits BGR  888 "},
    {24, 0xFF, 0xFF00, 0xFF0000, 0, "24 bits BGR  888 "},
    {16, 0x1F, 0x7E0, 0xF800, 0, "16 bits BGR  565 "},
    {16, 0x1F, 0x3E0, 0x7C00, 0, "16 bits BGR  555 "},
    {16, 0x1F, 0x3E0, 0x7C00, 0x8000, "16 bits ABGR 1555"},
    {16, 0xF, 0xF0, 0xF00, 0xF000, "16 bits ABGR 4444"},
    {0, 0, 0, 0, 0, "Compressed DXT1"},
    {0, 0, 0, 0, 0, "Compressed DXT2"},
    {0, 0, 0, 0, 0, "Compressed DXT3"},
    {0, 0, 0, 0, 0, "Compressed DXT4"},
    {0, 0, 0, 0, 0, "Compressed DXT5"},
    {16, 0xFF, 0xFF00, 0, 0, "V8U8 BumpMap"},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, "V16U16 BumpMap"},
    {16, 0x1F, 0x3E0, 0xFC00, 0, "L6V5U5 BumpMap"},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, "L8V8U8 BumpMap"},
    {16, 0xFFFF, 0, 0, 0, "16 Bits R float16"},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, "32 Bits RG float16"},
    {64, 0, 0, 0, 0, "64 Bits RGBA float16"},
    {32, 0xFFFFFFFF, 0, 0, 0, "32 Bits R float32"},
    {64, 0, 0, 0, 0, "64 Bits RG float32"},
    {128, 0, 0, 0, 0, "128 Bits RGBA float32"},
    {0, 0, 0, 0, 0, ""},
    {0, 0, 0, 0, 0, ""},
    {0, 0, 0, 0, 0, ""},
    {0, 0, 0, 0, 0, ""},
};

constexpr int kFirstBumpFormat = _16_V8U8;
constexpr int kLastBumpFormat = _32_X8L8V8U8;
constexpr int kFirstFlaggedFormat = _DXT1;
constexpr int kImageDescSize = static_cast<int>(sizeof(YxImageDesc));

// Leaves the alpha mask to the caller, as the standard formats compare it and the bump formats do
// not.
bool SameColorMasks(const PixelFormatInfo &info, const YxImageDesc &desc) {
    return static_cast<WORD>(desc.BitsPerPixel) == info.bitsPerPixel && desc.RedMask == info.red &&
           desc.GreenMask == info.green && desc.BlueMask == info.blue;
}

// Relies on Size being the first member, so that everything behind it can be cleared or copied as
// one block.
BYTE *BytesAfterSize(YxImageDesc *desc) {
    return reinterpret_cast<BYTE *>(desc) + sizeof(desc->Size);
}

const BYTE *BytesAfterSize(const YxImageDesc *desc) {
    return reinterpret_cast<const BYTE *>(desc) + sizeof(desc->Size);
}

} // namespace

YxImageDesc::YxImageDesc() {
    memset(BytesAfterSize(this), 0, kImageDescSize - sizeof(Size));
    Size = kImageDescSize;
}

YxImageDesc &YxImageDesc::operator=(const YxImageDesc &source) {
    if (this == &source)
        return *this;
    // Size always ends as this layout's own size, so the source's value is kept apart to measure
    // the copy.
    const int sourceSize = source.Size;
    Size = kImageDescSize;
    // A shorter source lacks the last fields, which must read as zero. With a source Size of 44,
    // bytes 4 to 43 are copied and both pointers stay null. A longer source leaves the fields
    // behind Size as they were.
    if (sourceSize < kImageDescSize)
        memset(BytesAfterSize(this), 0, kImageDescSize - sizeof(Size));
    // A Size too small to hold even itself copies nothing rather than a negative length.
    if (sourceSize > static_cast<int>(sizeof(Size)) && sourceSize <= kImageDescSize)
        memcpy(BytesAfterSize(this), BytesAfterSize(&source), sourceSize - sizeof(Size));
    return *this;
}

YX_PIXELFORMAT YxImageDescToPixelFormat(const YxImageDesc &desc) {
    // Row 0 stands for no format and is passed over. The alpha mask matters here: it alone
    // separates _32_ARGB8888 from _32_RGB888.
    for (int f = 1; f <= YX_LAST_STANDARD_PIXELFORMAT; ++f) {
        if (SameColorMasks(kFormats[f], desc) && desc.AlphaMask == kFormats[f].alpha)
            return static_cast<YX_PIXELFORMAT>(f);
    }
    for (int f = kFirstBumpFormat; f <= kLastBumpFormat; ++f) {
        if (SameColorMasks(kFormats[f], desc))
            return static_cast<YX_PIXELFORMAT>(f);
    }
    // Reached when no masks matched. Flags below 19 are not taken as a format and give UNKNOWN_PF.
    if (desc.Flags >= static_cast<DWORD>(kFirstFlaggedFormat) && desc.Flags < YX_PIXELFORMAT_COUNT)
        return static_cast<YX_PIXELFORMAT>(desc.Flags);
    return UNKNOWN_PF;
}

void YxPixelFormatToImageDesc(YX_PIXELFORMAT format, YxImageDesc &desc) {
    // As an unsigned value a negative format becomes huge, so the single upper bound below rejects
    // it too.
    const DWORD value = static_cast<DWORD>(format);
    // UNKNOWN_PF leaves the description untouched, whereas a number past the table still clears
    // Flags.
    if (value == UNKNOWN_PF)
        return;
    desc.Flags = 0;
    if (value >= YX_PIXELFORMAT_COUNT)
        return;
    const PixelFormatInfo &info = kFormats[value];
    desc.BitsPerPixel = info.bitsPerPixel;
    desc.RedMask = info.red;
    desc.GreenMask = info.green;
    desc.BlueMask = info.blue;
    desc.AlphaMask = info.alpha;
    if (value >= static_cast<DWORD>(kFirstFlaggedFormat))
        desc.Flags = value;
}

YxImageDesc YxMakeImageDesc(YX_PIXELFORMAT format, int width, int height, BYTE *image) {
    YxImageDesc desc;
    // Must come before the row size, which is worked out from the BitsPerPixel set here.
    YxPixelFormatToImageDesc(format, desc);
    desc.Width = width;
    desc.Height = height;
    // Rows get no padding: 5 pixels of 24 bits take 15 bytes. The DXT formats have a depth of 0 in
    // the table, so their BytesPerLine is 0.
    desc.BytesPerLine = width * desc.BitsPerPixel / 8;
    desc.Image = image;
    return desc;
}

const char *YxPixelFormatToString(YX_PIXELFORMAT format) {
    const DWORD value = static_cast<DWORD>(format);
    if (value == UNKNOWN_PF || value >= YX_PIXELFORMAT_COUNT)
        return "";
    return kFormats[value].name;
}

int YxGetBitShift(DWORD mask) {
    // __builtin_ctz is undefined for zero, so an empty mask is answered separately.
    return mask ? __builtin_ctz(mask) : 0;
}

int YxGetBitCount(DWORD mask) {
    if (!mask)
        return 0;
    // With the run moved down to bit 0, the trailing zeros of its complement count its ones: 0x7E0
    // becomes 0x3F, giving 6. Bits above a gap are ignored, so 0xF0F gives 4.
    const DWORD run = mask >> YxGetBitShift(mask);
    // A full mask has a complement of zero, which __builtin_ctz cannot take.
    return run == 0xFFFFFFFFu ? 32 : __builtin_ctz(~run);
}

int YxGetMaskTop(DWORD mask) {
    return YxGetBitShift(mask) + YxGetBitCount(mask);
}

void YxGetBitCounts(const YxImageDesc &desc, int &red, int &green, int &blue, int &alpha) {
    red = YxGetBitCount(desc.RedMask);
    green = YxGetBitCount(desc.GreenMask);
    blue = YxGetBitCount(desc.BlueMask);
    alpha = YxGetBitCount(desc.AlphaMask);
}

// An absent channel gives shift 0, the same as a channel starting at bit 0; the bit count tells
// the two apart.
void YxGetBitShifts(const YxImageDesc &desc, int &red, int &green, int &blue, int &alpha) {
    red = YxGetBitShift(desc.RedMask);
    green = YxGetBitShift(desc.GreenMask);
    blue = YxGetBitShift(desc.BlueMask);
    alpha = YxGetBitShift(desc.AlphaMask);
}
