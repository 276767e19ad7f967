// Windows bitmaps: 1, 4, 8 (also RLE4 and RLE8), 16, 24 and 32 bits, with
// the 12-, 40- and 64-byte headers and the 108- and 124-byte ones, whose
// extra fields (colour space, profile) are not used and whose 16- and 32-bit
// images may give their channels' masks; saves in 8 (or RLE8), 16, 24 and
// 32 bits.
#include "foundation/images/YxBlitter.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMLittleEndian.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr DWORD kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// Headers that hold the channel masks (red, green, blue, alpha) at byte 54.
constexpr int kMaskedHeaderSize = 108;
constexpr int kMasksAt = 54;
// Not a real depth: the save option for 8 bits with RLE8. EncodeBmp turns it into depth 8 plus
// run-length coding.
constexpr int kRleDepth = 9;
const char *const kOptions[] = {
    "Enum:Bit Depth:8 bit=8,8 bit RLE8 compression=9,16 bit=16,24 bit=24,32 bit=32"};

struct Header {
    long long width = 0;
    long long height = 0; // negative: rows stored top first
    int bits = 0;
    DWORD compression = kRgb;
    int headerSize = 0;
    // Where the pixels start, counted from the beginning of the file and not from the end of the
    // headers.
    size_t offset = 0;
    std::vector<DWORD> colors;
    // Red, green, blue and alpha of a bit-field image.
    DWORD masks[4] = {};
};

// File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
// / 32 * 4 gives 16 bytes for 15 bytes of pixels.
size_t RowBytes(long long iWidth, int iBits) {
    return static_cast<size_t>((iWidth * iBits + 31) / 32 * 4);
}

int ReadColorTable(const BYTE *iData, size_t iSize, Header &ioHeader, DWORD iColorsUsed) {
    if (ioHeader.bits > 8)
        return ZMIMAGE_OK;
    const size_t most = size_t(1) << ioHeader.bits;
    const bool core = ioHeader.headerSize == 12;
    if (!core && iColorsUsed > most)
        return ZMIMAGE_UNSUPPORTED;
    // A count of 0 stands for a full table, and the 12-byte header has no count at all. A 4-bit
    // image then has 16 entries.
    const size_t count = core || iColorsUsed == 0 ? most : iColorsUsed;
    const size_t entry = core ? 3 : 4;
    const size_t start = kFileHeaderSize + ioHeader.headerSize;
    // The whole table is checked against the data once, so the loop below can read without further
    // tests.
    if (start + count * entry > iSize)
        return ZMIMAGE_TRUNCATED;
    for (size_t i = 0; i < count; ++i) {
        const BYTE *c = iData + start + i * entry;
        // Entries are stored blue, green, red, so the bytes 10 20 30 (hex) become 0xFF302010.
        // Alpha is forced to opaque, and the fourth byte of the longer entries is ignored.
        ioHeader.colors.push_back(0xFF000000 | c[2] << 16 | c[1] << 8 | c[0]);
    }
    return ZMIMAGE_OK;
}

// Whether a mask is one run of set bits.
bool IsRun(DWORD iMask) {
    // Moves the lowest set bit down to bit 0; the test for zero keeps an empty mask from looping
    // forever.
    while (iMask && !(iMask & 1))
        iMask >>= 1;
    // Adding 1 to an unbroken run carries past all its bits: 0x1F & 0x20 is 0, while 0x5 & 0x6
    // leaves 4. A full 32-bit mask wraps to 0 and passes too.
    return iMask && (iMask & (iMask + 1)) == 0;
}

// The masks of a 16- or 32-bit bit-field image: runs within the pixel that
// do not overlap; no alpha mask means no alpha.
bool ReadMasks(const BYTE *iData, Header &ioHeader) {
    if (ioHeader.bits != 16 && ioHeader.bits != 32)
        return false;
    const DWORD within = ioHeader.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
    DWORD seen = 0;
    for (int i = 0; i < 4; ++i) {
        // The four masks end at byte 70. ReadHeader comes here only for headers of at least 108
        // bytes that it has already found to fit in the data.
        const DWORD mask = ZMReadU32(iData + kMasksAt + 4 * i);
        if ((i < 3 && !mask) || (mask && (!IsRun(mask) || (mask & ~within) || (mask & seen))))
            return false;
        ioHeader.masks[i] = mask;
        seen |= mask;
    }
    return true;
}

int ReadHeader(const BYTE *iData, size_t iSize, Header &oHeader) {
    // 26 bytes cover the file header and the shortest info header, so the reads up to the header
    // size need no further test.
    if (iSize < kFileHeaderSize + 12 || iData[0] != 'B' || iData[1] != 'M')
        return ZMIMAGE_UNSUPPORTED;
    oHeader.offset = ZMReadU32(iData + 10);
    oHeader.headerSize = static_cast<int>(ZMReadU32(iData + 14));
    const int size = oHeader.headerSize;
    if (oHeader.offset > iSize ||
        (size != 12 && size != 40 && size != 64 && size != kMaskedHeaderSize && size != 124))
        return ZMIMAGE_UNSUPPORTED;
    if (static_cast<size_t>(kFileHeaderSize + oHeader.headerSize) > iSize)
        return ZMIMAGE_TRUNCATED;
    DWORD used = 0;
    // The short header has unsigned 16-bit sizes and no compression field, so such an image is
    // stored bottom row first and keeps the default kRgb.
    if (oHeader.headerSize == 12) {
        oHeader.width = ZMReadU16(iData + 18);
        oHeader.height = ZMReadU16(iData + 20);
        oHeader.bits = static_cast<int>(ZMReadU16(iData + 24));
    } else {
        oHeader.width = static_cast<int32_t>(ZMReadU32(iData + 18));
        oHeader.height = static_cast<int32_t>(ZMReadU32(iData + 22));
        oHeader.bits = static_cast<int>(ZMReadU16(iData + 28));
        oHeader.compression = ZMReadU32(iData + 30);
        used = ZMReadU32(iData + 46);
    }
    const int bits = oHeader.bits;
    const DWORD compression = oHeader.compression;
    // ReadMasks stands last in its condition because it reads and fills the masks; it must not run
    // before the compression and the header size are known to fit.
    const bool accepted =
        (compression == kRgb &&
         (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
        (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4) ||
        (compression == kBitFields && size >= kMaskedHeaderSize && ReadMasks(iData, oHeader));
    // The height was widened to long long, so taking the absolute value of the lowest 32-bit
    // number does not overflow.
    if (!accepted || !ZMIsImageSizeAcceptable(oHeader.width, std::llabs(oHeader.height)))
        return ZMIMAGE_UNSUPPORTED;
    return ReadColorTable(iData, iSize, oHeader, used);
}

// A table may be shorter than the depth allows. With 16 colours in an 8-bit image, index 200 gives
// 0 instead of reading past the table.
DWORD ColorOf(const Header &iHeader, unsigned iIndex) {
    return iIndex < iHeader.colors.size() ? iHeader.colors[iIndex] : 0;
}

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, pixel 10 is bit 5 of byte 1; at
// 4 bits, pixel 3 is the low half of byte 1.
unsigned IndexAt(const BYTE *iRow, int iBits, long long iX) {
    switch (iBits) {
    case 1:
        return iRow[iX >> 3] >> (7 - (iX & 7)) & 1;
    case 4:
        return iRow[iX >> 1] >> ((iX & 1) ? 0 : 4) & 0xF;
    default:
        return iRow[iX];
    }
}

// Rows in file order.
void DecodeRows(const BYTE *iData, const Header &iHeader, BYTE *oPixels, int iOutBytesPerLine) {
    const size_t rowBytes = RowBytes(iHeader.width, iHeader.bits);
    const long long height = std::llabs(iHeader.height);
    for (long long y = 0; y < height; ++y) {
        const BYTE *row = iData + iHeader.offset + y * rowBytes;
        BYTE *out = oPixels + y * iOutBytesPerLine;
        // Deeper pixels are copied as they are. The output row has no padding, so 5 pixels of 24
        // bits take 15 of the 16 bytes in the file.
        if (iHeader.bits > 8) {
            memcpy(out, row, iOutBytesPerLine);
            continue;
        }
        // Palette images are written as 32-bit colours, which is why DecodeBmp sets up a 32-bit
        // output for them.
        DWORD *pixels = reinterpret_cast<DWORD *>(out);
        for (long long x = 0; x < iHeader.width; ++x)
            pixels[x] = ColorOf(iHeader, IndexAt(row, iHeader.bits, x));
    }
}

// Runs stop at the row's end (writers pad rows to an even number of pixels
// with a pixel of their own); whatever would pass the end of the image or
// of the data ends decoding.
void DecodeRunLength(const BYTE *iData, size_t iSize, const Header &iHeader, DWORD *oPixels) {
    const long long width = iHeader.width, height = std::llabs(iHeader.height);
    const bool rle4 = iHeader.compression == kRle4;
    // Pixels that the data skips or never reaches keep the first colour of the table.
    std::fill(oPixels, oPixels + width * height, ColorOf(iHeader, 0));
    long long x = 0, y = 0;
    size_t p = iHeader.offset;
    // The pixels of a run that land in the row; false past the image.
    auto put = [&](long long iCount, auto iIndexOf) {
        if (y >= height)
            return false;
        // The part of a run beyond the row is dropped. If a move has taken x past the row, the
        // count is negative: nothing is written and x returns to the width.
        const long long n = std::min(iCount, width - x);
        for (long long i = 0; i < n; ++i)
            oPixels[y * width + x + i] = ColorOf(iHeader, iIndexOf(i));
        x += n;
        return true;
    };
    // Data that ends without an end marker just stops the loop; the rows decoded so far are kept
    // and no error is reported.
    while (p + 2 <= iSize) {
        const unsigned count = iData[p], value = iData[p + 1];
        p += 2;
        // A pair of count and value. In RLE4 the value holds two indices used in turn, so count 3
        // with 0x12 gives 1, 2, 1.
        if (count > 0) {
            if (!put(count, [&](long long i) { return rle4 ? (i & 1 ? value & 0xF : value >> 4) : value; }))
                return;
        } else if (value == 0) {
            if (x != 0) {
                x = 0;
                ++y;
            }
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            // A move takes two more bytes, the steps in x and in y, which must be in the data
            // before they are read.
            if (p + 2 > iSize)
                return;
            x += iData[p];
            y += iData[p + 1];
            p += 2;
        } else {
            // Literal indices: 5 pixels take 5 bytes in RLE8 and 3 in RLE4.
            const size_t bytes = rle4 ? (value + 1) / 2 : value;
            const BYTE *run = iData + p;
            // The length is tested before put, whose function reads from the run.
            if (p + bytes > iSize ||
                !put(value, [&](long long i) { return rle4 ? IndexAt(run, 4, i) : run[i]; }))
                return;
            // Literal runs are padded to an even length, so 3 bytes advance by 4. A missing last
            // pad byte does no harm, as the loop condition tests p again.
            p += bytes + (bytes & 1);
        }
    }
}

// Swaps rows in place from both ends with one spare row; the middle row of an odd height stays
// where it is.
void FlipRows(BYTE *ioPixels, int iBytesPerLine, long long iHeight) {
    std::vector<BYTE> row(iBytesPerLine);
    for (long long top = 0, bottom = iHeight - 1; top < bottom; ++top, --bottom) {
        memcpy(row.data(), ioPixels + top * iBytesPerLine, iBytesPerLine);
        memcpy(ioPixels + top * iBytesPerLine, ioPixels + bottom * iBytesPerLine, iBytesPerLine);
        memcpy(ioPixels + bottom * iBytesPerLine, row.data(), iBytesPerLine);
    }
}

int DecodeBmp(const BYTE *iData, size_t iSize, ZMDecodedImage &oImage) {
    Header header;
    const int result = ReadHeader(iData, iSize, header);
    if (result != ZMIMAGE_OK)
        return result;
    const long long height = std::llabs(header.height);
    // Only these layouts have a pixel size known in advance. Run-length data is checked against
    // the end of the file while it is decoded.
    const bool plain = header.compression == kRgb || header.compression == kBitFields;
    if (plain) {
        const unsigned long long tableBytes = header.colors.size() * (header.headerSize == 12 ? 3 : 4);
        const unsigned long long least =
            header.width * height * header.bits / 8 + tableBytes + header.headerSize + kFileHeaderSize;
        // Two limits for two cases: least adds headers, table and unpadded pixels, and holds even
        // if the offset points into the headers; the other counts padded rows from the offset. For
        // 10 by 10 pixels at 24 bits with a 40-byte header and offset 54, they are 354 and 374
        // bytes.
        if (iSize < least || header.offset + RowBytes(header.width, header.bits) * height > iSize)
            return ZMIMAGE_TRUNCATED;
        if ((header.bits == 1 || header.bits == 4 || header.bits == 8) && header.colors.empty())
            return ZMIMAGE_UNSUPPORTED;
    }
    const int outBits = header.bits <= 8 ? 32 : header.bits;
    YxImageDesc &format = oImage.m_Format;
    format.Width = static_cast<int>(header.width);
    format.Height = static_cast<int>(height);
    format.BitsPerPixel = outBits;
    format.BytesPerLine = static_cast<int>(header.width * outBits / 8);
    if (header.compression == kBitFields) {
        format.RedMask = header.masks[0];
        format.GreenMask = header.masks[1];
        format.BlueMask = header.masks[2];
        format.AlphaMask = header.masks[3];
    } else if (outBits == 16) {
        ZMSet555Masks(format);
    } else {
        ZMSetArgbMasks(format, outBits == 32);
    }
    // The block stays in oImage.m_Pixels and is not freed here.
    oImage.m_Pixels = static_cast<BYTE *>(malloc(static_cast<size_t>(format.BytesPerLine) * height));
    if (!oImage.m_Pixels)
        return ZMIMAGE_UNSUPPORTED;
    if (plain)
        DecodeRows(iData, header, oImage.m_Pixels, format.BytesPerLine);
    else
        DecodeRunLength(iData, iSize, header, reinterpret_cast<DWORD *>(oImage.m_Pixels));
    // A positive height means the bottom row comes first in the file. Both decoders keep the
    // file's order, so the flip comes after them and the result is top row first.
    if (header.height > 0)
        FlipRows(oImage.m_Pixels, format.BytesPerLine, height);
    return ZMIMAGE_OK;
}

// Equal bytes in runs of 2 to 255, the rest in absolute runs of at most 255
// that end before two equal bytes.
void EncodeRle8Row(const BYTE *iRow, int iWidth, std::vector<BYTE> &ioOut) {
    // The row 7 7 7 1 2 3 4 4 becomes 3 7, then 0 3 1 2 3 and a pad byte 0, then 2 4, and last the
    // end of row 0 0.
    int x = 0;
    while (x < iWidth) {
        int run = 1;
        while (x + run < iWidth && run < 255 && iRow[x + run] == iRow[x])
            ++run;
        if (run >= 2) {
            ioOut.push_back(static_cast<BYTE>(run));
            ioOut.push_back(iRow[x]);
            x += run;
            continue;
        }
        int count = 1;
        while (x + count < iWidth && count < 255 &&
               !(x + count + 1 < iWidth && iRow[x + count] == iRow[x + count + 1]))
            ++count;
        // After a 0, the counts 1 and 2 would be read as end of image and as a move, so one or two
        // single pixels are written as runs of length 1.
        if (count < 3) {
            for (int i = 0; i < count; ++i) {
                ioOut.push_back(1);
                ioOut.push_back(iRow[x + i]);
            }
        } else {
            ioOut.push_back(0);
            ioOut.push_back(static_cast<BYTE>(count));
            ioOut.insert(ioOut.end(), iRow + x, iRow + x + count);
            if (count & 1)
                ioOut.push_back(0);
        }
        x += count;
    }
    ioOut.push_back(0);
    ioOut.push_back(0);
}

// The destination layout of a depth: 5-5-5, blue-green-red(-alpha), or
// palette indices with a 256-colour map made from the image.
bool DescribeDestination(int iDepth, const YxImageDesc &iSource, YxImageDesc &oFormat) {
    oFormat.Width = iSource.Width;
    oFormat.Height = iSource.Height;
    oFormat.BitsPerPixel = iDepth;
    oFormat.BytesPerLine = static_cast<int>(RowBytes(iSource.Width, iDepth));
    switch (iDepth) {
    case 8:
        // These masks describe the palette entries, with red in the first byte. EncodeBmp relies
        // on that order when it writes the table.
        oFormat.RedMask = 0xFF;
        oFormat.GreenMask = 0xFF00;
        oFormat.BlueMask = 0xFF0000;
        oFormat.AlphaMask = 0;
        oFormat.BytesPerColorEntry = 4;
        oFormat.ColorMapEntries = 256;
        return true;
    case 16:
        ZMSet555Masks(oFormat);
        return true;
    case 24:
    case 32:
        ZMSetArgbMasks(oFormat, iDepth == 32);
        return true;
    default:
        return false;
    }
}

// Returns the size of the file, or 0 on failure. After a failure oFile may hold a partial file and
// must not be used.
int EncodeBmp(const YxImageDesc &iImage, int iDepth, std::vector<BYTE> &oFile) {
    if (iImage.Width <= 0 || iImage.Height <= 0 || iImage.BitsPerPixel < 1 || iImage.BitsPerPixel > 255 ||
        !iImage.Image || !ZMIsImageSizeAcceptable(iImage.Width, iImage.Height))
        return 0;
    const bool rle = iDepth == kRleDepth;
    const int depth = rle ? 8 : iDepth;
    YxImageDesc format;
    if (!DescribeDestination(depth, iImage, format))
        return 0;
    std::vector<BYTE> pixels(static_cast<size_t>(format.BytesPerLine) * format.Height);
    std::vector<BYTE> palette(depth == 8 ? 1024 : 0);
    // The pixel and palette buffers must be attached before the blit, which writes into them.
    format.Image = pixels.data();
    format.ColorMap = palette.empty() ? nullptr : palette.data();
    YxBlitImage(iImage, format);
    // At 8 bits, 256 entries of 4 bytes put the pixels at 14 + 40 + 1024 = 1078; deeper images
    // have no table and start at 54.
    const int entries = depth <= 8 ? 1 << depth : 0;
    const DWORD offset = kFileHeaderSize + kInfoHeaderSize + 4 * entries;
    oFile.clear();
    oFile.push_back('B');
    oFile.push_back('M');
    // The first field is the file size, left 0 until the length is known. The height is written
    // positive, which commits the rows to bottom first.
    for (DWORD field :
         {DWORD(0), DWORD(0), offset, DWORD(kInfoHeaderSize), DWORD(format.Width), DWORD(format.Height)})
        ZMPutU32(oFile, field);
    ZMPutU16(oFile, 1);
    ZMPutU16(oFile, depth);
    for (DWORD field : {rle ? kRle8 : kRgb, DWORD(0), DWORD(0), DWORD(0), DWORD(entries), DWORD(0)})
        ZMPutU32(oFile, field);
    for (int i = 0; i < entries; ++i) {
        const BYTE *c = &palette[4 * i];
        // Swaps red and blue, because the file wants blue first; this mirrors ReadColorTable.
        oFile.insert(oFile.end(), {c[2], c[1], c[0], 0});
    }
    const size_t pixelBytes = pixels.size();
    for (int y = format.Height - 1; y >= 0; --y) {
        const BYTE *row = pixels.data() + static_cast<size_t>(y) * format.BytesPerLine;
        if (rle)
            EncodeRle8Row(row, format.Width, oFile);
        else
            oFile.insert(oFile.end(), row, row + format.BytesPerLine);
    }
    if (rle) {
        oFile.push_back(0);
        oFile.push_back(1);
        // Run-length data may take at most 4/3 of the plain size, so 300 bytes of pixels allow
        // 400. Beyond that the save fails; it does not fall back to plain rows.
        if ((oFile.size() - offset) * 3 > pixelBytes * 4)
            return 0;
    }
    // Readers refuse a file whose size field does not tell its size.
    const DWORD size = static_cast<DWORD>(oFile.size());
    // Puts the size into bytes 2 to 5, lowest byte first, over the 0 written earlier.
    for (int i = 0; i < 4; ++i)
        oFile[2 + i] = static_cast<BYTE>(size >> (8 * i));
    return static_cast<int>(size);
}

class ZMBmpReader : public ZMImageReaderBase<ZMBmpProperties> {
public:
    ZMBmpReader()
        : ZMImageReaderBase(ImageReader::ZMGetPluginInfo(0), kOptions, 1,
                            ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY |
                                ZM_READER_SAVEMEMORY) {}

    BOOL SavesAlpha(const ZMBitmapProperties *iSettings) override {
        // The settings are tested before the cast, since only a whole record can be read as
        // ZMBmpProperties. The other depths are saved without alpha.
        return IsWholeRecord(iSettings) && static_cast<const ZMBmpProperties *>(iSettings)->m_BitDepth == 32;
    }

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        return ReadWholeFile(iFileName, oDesc);
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        return Decode(DecodeBmp, iBuffer, iSize, oDesc);
    }
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                     const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        // The encoder runs while the arguments are evaluated, so file is filled before
        // ZMSaveEncoded starts; a size of 0 tells it that encoding failed.
        return ZMSaveEncoded(iFileName, file, EncodeBmp(iImage, SaveSettings(iSettings).m_BitDepth, file));
    }
    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        // A missing oBuffer is caught first, so nothing is encoded for it.
        if (!oBuffer || EncodeBmp(iImage, SaveSettings(iSettings).m_BitDepth, file) == 0)
            return 0;
        return ZMHandOutBlock(file, oBuffer);
    }
};

} // namespace

ZMReader *ZMNewBmpReader() {
    return new ZMBmpReader;
}
