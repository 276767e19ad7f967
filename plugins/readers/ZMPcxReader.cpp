// ZSoft PCX, loaded only: 1 and 8 bits in one layer, 4 bits from four 1-bit
// layers, 24 bits from three 8-bit layers; the palette goes out with the image.
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMLittleEndian.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

namespace {

// Decoding starts in DecodePcx, which checks the header against the size limits, decides whether a
// palette closes the data, and has ReadScanLines expand the scan lines into one zero-filled
// buffer. ConvertLine then turns each scan line, its layers stored one after another, into a
// packed output row. MakePalette runs last, for images of 1, 4 and 8 bits. The helpers do no
// header checks of their own and rely on those made in DecodePcx. The reader class passes
// DecodePcx to its base as a function.
constexpr size_t kHeaderSize = 128;
// One marker byte followed by 256 entries of 3 bytes: 1 + 768.
constexpr size_t kEndPaletteSize = 769;
// The smallest file that can hold a header, a line and an end palette.
constexpr size_t kLeastWithEndPalette = 897;
const char *const kOptions[] = {"Enum:Bit Depth:1bit=1,4bit=4,8bit=8,24 bit=24",
                                "Boolean:Run Length Encoding"};

// Bits per pixel are layers times layerBits, and lineBytes counts one layer of one line, padding
// included. Width and height are long long so that the size products in DecodePcx are not formed
// in int.
struct Header {
    int version, encoding, layerBits, layers, lineBytes;
    long long width, height;
};

// Expands the scan lines (layers × bytes per line each) from the data.
void ReadScanLines(const BYTE *iData, size_t iEnd, const Header &iHeader, std::vector<BYTE> &oLines) {
    const size_t total = static_cast<size_t>(iHeader.height) * iHeader.layers * iHeader.lineBytes;
    // Encoded data that ends early is no error: the pixels it does not reach keep this zero.
    oLines.assign(total, 0);
    size_t p = kHeaderSize, done = 0;
    if (iHeader.encoding != 1) {
        memcpy(oLines.data(), iData + p, std::min(total, iEnd - p));
        return;
    }
    while (done < total && p < iEnd) {
        const BYTE b = iData[p++];
        // A byte below 192 is a pixel byte itself; from 192 up its low six bits are a repeat count
        // for the next byte. 0xC5 0x20 gives five bytes of 0x20, and a pixel byte of 0xF0 has to
        // be stored as 0xC1 0xF0.
        if (b < 192) {
            oLines[done++] = b;
            continue;
        }
        if (p >= iEnd)
            return;
        const BYTE value = iData[p++];
        // Runs may go on from one layer or line into the next, so the count is bounded by the
        // whole buffer and not by a line.
        for (int n = b & 0x3F; n > 0 && done < total; --n)
            oLines[done++] = value;
    }
}

// One output row from its scan line.
void ConvertLine(const BYTE *iLine, const Header &iHeader, BYTE *oRow, size_t iRowBytes) {
    const BYTE *plane[4] = {iLine, iLine + iHeader.lineBytes, iLine + 2 * iHeader.lineBytes,
                            iLine + 3 * iHeader.lineBytes};
    if (iHeader.layers == 4 && iHeader.layerBits == 1) {
        memset(oRow, 0, iRowBytes);
        // Bit l of the pixel comes from layer l, leftmost pixel in the highest bit. Pixel 9 is bit
        // 6 of byte 1 in each layer and lands in the low half of output byte 4; even pixels take
        // the high half.
        for (long long x = 0; x < iHeader.width; ++x) {
            int value = 0;
            for (int l = 0; l < 4; ++l)
                value |= (plane[l][x >> 3] >> (7 - (x & 7)) & 1) << l;
            oRow[x >> 1] |= static_cast<BYTE>((x & 1) ? value : value << 4);
        }
    } else if (iHeader.layers == 3 && iHeader.layerBits == 8) {
        for (long long x = 0; x < iHeader.width; ++x)
            for (int l = 0; l < 3; ++l)
                oRow[3 * x + l] = plane[l][x];
    } else {
        // The stored line may be longer than the output row; its padding is left behind here.
        memcpy(oRow, iLine, iRowBytes);
    }
}

// 3 bytes an entry: 16 of the header's, or the 256 of the end palette. A
// 1-bit image whose two header colours are the same (writers often leave
// them zero) is black and white.
BYTE *MakePalette(const BYTE *iData, size_t iSize, int iBits, bool iEndPalette) {
    // The block is the caller's to keep. An 8-bit image without an end palette gets 16 colours
    // from the header and 240 black entries from calloc.
    const int entries = iBits == 8 ? 256 : 16;
    BYTE *palette = static_cast<BYTE *>(calloc(entries, 3));
    if (!palette)
        return nullptr;
    if (iEndPalette)
        memcpy(palette, iData + iSize - kEndPaletteSize + 1, 768);
    else
        memcpy(palette, iData + 16, 48);
    if (iBits == 1 && memcmp(palette, palette + 3, 3) == 0) {
        memset(palette, 0, 3);
        memset(palette + 3, 0xFF, 3);
    }
    return palette;
}

int DecodePcx(const BYTE *iData, size_t iSize, ZMDecodedImage &oImage) {
    if (iSize < kHeaderSize || iData[0] != 10)
        return ZMIMAGE_UNSUPPORTED;
    const long long xmin = ZMReadU16(iData + 4), ymin = ZMReadU16(iData + 6);
    const long long xmax = ZMReadU16(iData + 8), ymax = ZMReadU16(iData + 10);
    // The corners are inclusive: xmin 0 and xmax 639 make a width of 640.
    Header h = {iData[1],        iData[2],       iData[3], iData[65], static_cast<int>(ZMReadU16(iData + 66)),
                xmax - xmin + 1, ymax - ymin + 1};
    const int bits = h.layers * h.layerBits;
    const unsigned long long lineBytes = static_cast<unsigned long long>(h.height) * h.layers * h.lineBytes;
    // A layer's line must hold the full width, or ConvertLine would read beyond it: 10 pixels of 1
    // bit need (10 + 7) / 8 = 2 bytes.
    if (xmax < xmin || ymax < ymin || bits == 0 || !ZMIsImageSizeAcceptable(h.width, h.height) ||
        h.lineBytes < (h.width * h.layerBits + 7) / 8 || !ZMIsBufferSizeAcceptable(lineBytes) ||
        !ZMIsBufferSizeAcceptable((h.width * bits + 7) / 8 * h.height))
        return ZMIMAGE_UNSUPPORTED;
    if (h.encoding != 1 && iSize < lineBytes + kHeaderSize)
        return ZMIMAGE_TRUNCATED;
    const bool endPalette =
        bits == 8 && h.version > 4 && iSize >= kLeastWithEndPalette && iData[iSize - kEndPaletteSize] == 12;
    std::vector<BYTE> lines;
    // The end palette is cut off from the data, so that its bytes are not expanded as pixels.
    ReadScanLines(iData, endPalette ? iSize - kEndPaletteSize : iSize, h, lines);
    YxImageDesc &format = oImage.m_Format;
    format.Width = static_cast<int>(h.width);
    format.Height = static_cast<int>(h.height);
    format.BitsPerPixel = bits;
    // Rows are rounded up to whole bytes and no further: 5 pixels of 4 bits take 3 bytes.
    format.BytesPerLine = static_cast<int>((h.width * bits + 7) / 8);
    format.RedMask = 0xFF;
    format.GreenMask = 0xFF00;
    format.BlueMask = 0xFF0000;
    format.AlphaMask = 0;
    oImage.m_Pixels = static_cast<BYTE *>(malloc(static_cast<size_t>(format.BytesPerLine) * format.Height));
    if (!oImage.m_Pixels)
        return ZMIMAGE_UNSUPPORTED;
    const size_t scanLine = static_cast<size_t>(h.layers) * h.lineBytes;
    for (int y = 0; y < format.Height; ++y)
        ConvertLine(lines.data() + y * scanLine, h,
                    oImage.m_Pixels + static_cast<size_t>(y) * format.BytesPerLine, format.BytesPerLine);
    if (bits == 1 || bits == 4 || bits == 8) {
        format.ColorMap = MakePalette(iData, iSize, bits, endPalette);
        format.BytesPerColorEntry = 3;
        format.ColorMapEntries = static_cast<short>(bits == 8 ? 256 : 16);
    }
    return ZMIMAGE_OK;
}

class ZMPcxReader : public ZMImageReaderBase<ZMPcxProperties> {
public:
    ZMPcxReader()
        : ZMImageReaderBase(ImageReader::ZMGetPluginInfo(2), kOptions, 2,
                            ZM_READER_LOADFILE | ZM_READER_LOADMEMORY) {}

    BOOL SavesAlpha(const ZMBitmapProperties *iSettings) override {
        return IsWholeRecord(iSettings) && static_cast<const ZMPcxProperties *>(iSettings)->m_BitDepth == 32;
    }
    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        return ReadWholeFile(iFileName, oDesc);
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        return Decode(DecodePcx, iBuffer, iSize, oDesc);
    }
    // Saving is not offered.
    ZMERROR SaveFile(const char *, const YxImageDesc &, const ZMBitmapProperties *) override { return 0; }
    int SaveMemory(void **oBuffer, const YxImageDesc &, const ZMBitmapProperties *) override {
        if (oBuffer)
            *oBuffer = nullptr;
        return 0;
    }
};

} // namespace

ZMReader *ZMNewPcxReader() {
    return new ZMPcxReader;
}
