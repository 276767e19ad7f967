// Truevision Targa: colour-mapped, true-colour and grey images, plain or
// run-length encoded, in any origin; saves in 16, 24, 32 bits and 8-bit grey.
#include "foundation/images/YxBlitter.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMLittleEndian.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <algorithm>

namespace {

// Loading goes through DecodeTga: it parses the header, builds a table of 32-bit colours for
// mapped and grey images, brings the pixels into one plain buffer, expanded by Expand if they are
// run-length encoded, and finally copies them in top-down, left-to-right order. Saving goes
// through EncodeTga, which has the blitter convert the image to the wanted depth, reduces it to
// grey if asked, and writes the header and then the rows, packed by EncodeRow on request. Both
// work on complete files in memory, and the reader class connects them to files and buffers.
constexpr int kHeaderSize = 18;
constexpr int kFooterSize = 26;
// With its closing zero the text takes 18 bytes; the zero is part of the footer and is compared
// too.
constexpr char kSignature[] = "TRUEVISION-XFILE.";
// A settings value and not a number of bits: grey files are written with 8 bits per pixel.
constexpr int kGreyDepth = 64;
const char *const kOptions[] = {"Enum:Bit Depth:16 bit=16,24 bit=24,32 bit=32,Greyscale=64",
                                "Boolean:Run Length Encoding"};

// kRunLength is a bit added to the three kinds: 10 is run-length true colour, 11 run-length grey.
enum { kMapped = 1, kTrueColor = 2, kGrey = 3, kRunLength = 8 };

struct Header {
    int idLength, mapType, type, mapLength, mapEntryBits, width, height, depth, descriptor;
};

// Needs kHeaderSize bytes of data, which the caller checks. Two-byte fields are stored low byte
// first.
Header ReadHeader(const BYTE *iData) {
    return {iData[0],
            iData[1],
            iData[2],
            static_cast<int>(ZMReadU16(iData + 5)),
            iData[7],
            static_cast<int>(ZMReadU16(iData + 12)),
            static_cast<int>(ZMReadU16(iData + 14)),
            iData[16],
            iData[17]};
}

int MapEntryBytes(const Header &iHeader) {
    // Rounded up to whole bytes, so 15-bit entries take 2. Without a map the result is 0, and a
    // map length left in the header then adds nothing to the pixel start.
    return iHeader.mapType ? (iHeader.mapEntryBits + 7) / 8 : 0;
}

// The colour map as 32-bit colours; false when it does not fit the data.
bool ReadColorMap(const BYTE *iData, size_t iSize, const Header &iHeader, std::vector<DWORD> &oColors) {
    if (!iHeader.mapType)
        return true;
    const int entry = MapEntryBytes(iHeader);
    const size_t start = kHeaderSize + iHeader.idLength;
    // The whole map is checked once, before the loop reads it: 256 entries of 3 bytes after an
    // empty id need 18 + 768 = 786 bytes.
    if (start + static_cast<size_t>(iHeader.mapLength) * entry > iSize)
        return false;
    for (int i = 0; i < iHeader.mapLength; ++i) {
        const BYTE *c = iData + start + i * entry;
        DWORD color = 0;
        if (entry == 2) {
            const unsigned v = ZMReadU16(c);
            // Each 5-bit part goes to the top of its 8-bit channel with the low three bits zero,
            // so 0x7FFF becomes 0xFFF8F8F8. Entries of 2 and 3 bytes are made opaque.
            color = 0xFF000000 | (v >> 10 & 0x1F) << 19 | (v >> 5 & 0x1F) << 11 | (v & 0x1F) << 3;
        } else if (entry == 3) {
            color = 0xFF000000 | c[2] << 16 | c[1] << 8 | c[0];
        } else if (entry == 4) {
            // Four-byte entries keep the alpha they were stored with.
            color = ZMReadU32(c);
        }
        oColors.push_back(color);
    }
    return true;
}

bool IsValidCombination(const Header &iHeader, const std::vector<DWORD> &iColors) {
    switch (iHeader.type & ~kRunLength) {
    case kTrueColor:
        return iHeader.depth == 15 || iHeader.depth == 16 || iHeader.depth == 24 || iHeader.depth == 32;
    case kMapped:
        // A mapped image needs a map with at least one entry; a single index beyond the map is
        // dealt with when the pixels are copied.
        return iHeader.depth == 8 && iHeader.mapType && !iColors.empty();
    case kGrey:
        return iHeader.depth == 8;
    default:
        return false;
    }
}

// Where run-length packets end: the extension area, else the developer
// directory, else the footer, else the end of the data.
size_t PacketEnd(const BYTE *iData, size_t iSize, size_t iStart) {
    if (iSize < kHeaderSize + kFooterSize || memcmp(iData + iSize - 18, kSignature, sizeof(kSignature)) != 0)
        return iSize;
    const size_t footer = iSize - kFooterSize;
    for (DWORD offset : {ZMReadU32(iData + iSize - 26), ZMReadU32(iData + iSize - 22)})
        if (offset != 0)
            return std::clamp<size_t>(offset, iStart, footer);
    return footer;
}

// The stored pixels, run-length packets expanded; false when the data ends
// before the image. A packet gives at most 128 pixels: packets too few
// for the image are found before its pixels are made.
bool Expand(const BYTE *iData, size_t iEnd, size_t iStart, int iPixelBytes, size_t iCount,
            std::vector<BYTE> &oPixels) {
    // The shortest packet is a header byte and one pixel, which bounds how many can be there. With
    // 3-byte pixels, 40 bytes hold at most 10 packets and so 1280 pixels; a larger image is
    // refused before its buffer is allocated.
    const size_t packets = iEnd > iStart ? (iEnd - iStart) / (1 + iPixelBytes) : 0;
    if (packets * 128 < iCount)
        return false;
    oPixels.assign(iCount * iPixelBytes, 0);
    size_t p = iStart, done = 0;
    while (done < iCount && p < iEnd) {
        const unsigned header = iData[p++];
        // A packet past the image's end gives the pixels that complete it.
        const size_t n = std::min<size_t>((header & 0x7F) + 1, iCount - done);
        // A repeat packet stores one pixel, a raw packet n of them: 0x83 is followed by one pixel
        // used four times, 0x03 by four pixels. As n is already limited to the pixels still
        // wanted, a raw packet cut short by the image's end needs data for that part only.
        const size_t bytes = (header & 0x80) ? iPixelBytes : n * iPixelBytes;
        if (p + bytes > iEnd)
            return false;
        for (size_t i = 0; i < n; ++i)
            memcpy(&oPixels[(done + i) * iPixelBytes], iData + p + ((header & 0x80) ? 0 : i * iPixelBytes),
                   iPixelBytes);
        p += bytes;
        done += n;
    }
    return done == iCount;
}

int DecodeTga(const BYTE *iData, size_t iSize, ZMDecodedImage &oImage) {
    if (iSize < kHeaderSize)
        return ZMIMAGE_UNSUPPORTED;
    const Header h = ReadHeader(iData);
    std::vector<DWORD> colors;
    const int kind = h.type & ~kRunLength;
    if ((kind != kMapped && kind != kTrueColor && kind != kGrey) || h.type > 11 ||
        !ZMIsImageSizeAcceptable(h.width, h.height))
        return ZMIMAGE_UNSUPPORTED;
    if (!ReadColorMap(iData, iSize, h, colors))
        return ZMIMAGE_TRUNCATED;
    // Grey values become indices into a ramp, 0x80 giving 0xFF808080, so grey and mapped images
    // share the lookup below. This replaces any map the file has, whose size still counts in the
    // pixel start.
    if (kind == kGrey) {
        colors.clear();
        for (DWORD i = 0; i < 256; ++i)
            colors.push_back(0xFF000000 + i * 0x010101);
    }
    if (!IsValidCombination(h, colors))
        return ZMIMAGE_UNSUPPORTED;
    // 15 bits round up to 2 bytes, the same as 16.
    const int pixelBytes = (h.depth + 7) / 8;
    const size_t count = static_cast<size_t>(h.width) * h.height;
    const size_t start = kHeaderSize + h.idLength + static_cast<size_t>(h.mapLength) * MapEntryBytes(h);
    std::vector<BYTE> stored;
    if (h.type & kRunLength) {
        if (!Expand(iData, PacketEnd(iData, iSize, start), start, pixelBytes, count, stored))
            return ZMIMAGE_TRUNCATED;
    } else {
        // Plain pixels must be there in full; bytes after them are ignored.
        if (iSize < start + count * pixelBytes)
            return ZMIMAGE_TRUNCATED;
        stored.assign(iData + start, iData + start + count * pixelBytes);
    }
    // 8-bit pixels leave as 32-bit colours looked up in the table; other depths keep their stored
    // bytes.
    const int outBytes = h.depth == 8 ? 4 : pixelBytes;
    YxImageDesc &format = oImage.m_Format;
    format.Width = h.width;
    format.Height = h.height;
    format.BitsPerPixel = h.depth == 8 ? 32 : h.depth;
    format.BytesPerLine = h.width * outBytes;
    if (pixelBytes == 2) {
        ZMSet555Masks(format);
    } else {
        ZMSetArgbMasks(format, outBytes == 4);
    }
    oImage.m_Pixels = static_cast<BYTE *>(malloc(count * outBytes));
    if (!oImage.m_Pixels)
        return ZMIMAGE_UNSUPPORTED;
    // Without these bits the file starts at the bottom left. In an image 4 rows high, output row 0
    // is then taken from stored row 3.
    const bool topFirst = h.descriptor & 0x20, rightToLeft = h.descriptor & 0x10;
    for (int y = 0; y < h.height; ++y) {
        const BYTE *row =
            stored.data() + static_cast<size_t>(topFirst ? y : h.height - 1 - y) * h.width * pixelBytes;
        BYTE *out = oImage.m_Pixels + static_cast<size_t>(y) * format.BytesPerLine;
        for (int x = 0; x < h.width; ++x) {
            const BYTE *pixel = row + (rightToLeft ? h.width - 1 - x : x) * pixelBytes;
            if (h.depth == 8) {
                // An index beyond a short map gives 0, black with zero alpha, instead of a read
                // past the table.
                const DWORD color = *pixel < colors.size() ? colors[*pixel] : 0;
                memcpy(out + 4 * x, &color, 4);
            } else {
                memcpy(out + x * pixelBytes, pixel, pixelBytes);
            }
        }
    }
    return ZMIMAGE_OK;
}

// Compares bytes at the same position: (10, 20, 30) and (40, 20, 60) share the middle one. For
// single bytes this is plain equality.
bool SharesAnyByte(const BYTE *iA, const BYTE *iB, int iBytes) {
    if (iBytes == 1)
        return *iA == *iB;
    for (int i = 0; i < iBytes; ++i)
        if (iA[i] == iB[i])
            return true;
    return false;
}

// Packets never cross a row: runs of up to 128 equal pixels, raw packets of
// up to 128 that end before a pixel sharing a byte with the one before it.
void EncodeRow(const BYTE *iRow, int iWidth, int iBytes, std::vector<BYTE> &ioOut) {
    auto pixel = [&](int iX) { return iRow + iX * iBytes; };
    int x = 0;
    // Each turn writes one packet and moves on by at least one pixel. A raw packet also takes the
    // first pixel of a run behind it: A B B B, with A and B sharing no byte, becomes 0x01 A B and
    // then 0x81 B.
    while (x < iWidth) {
        int run = 1;
        while (x + run < iWidth && run < 128 && memcmp(pixel(x + run), pixel(x), iBytes) == 0)
            ++run;
        if (run >= 2) {
            // The header stores the length less one below the top bit, so the limit of 128 gives
            // 0xFF. A longer run goes on in the next packet.
            ioOut.push_back(static_cast<BYTE>(0x80 + run - 1));
            ioOut.insert(ioOut.end(), pixel(x), pixel(x) + iBytes);
            x += run;
            continue;
        }
        int count = 1;
        while (x + count < iWidth && count < 128 &&
               !SharesAnyByte(pixel(x + count), pixel(x + count - 1), iBytes))
            ++count;
        ioOut.push_back(static_cast<BYTE>(count - 1));
        ioOut.insert(ioOut.end(), pixel(x), pixel(x) + count * iBytes);
        x += count;
    }
}

// Returns the size of the file, or 0 when the image or the depth cannot be saved or the packed
// form grows too large. The callers treat 0 as failure.
int EncodeTga(const YxImageDesc &iImage, const ZMTgaProperties &iSettings, std::vector<BYTE> &oFile) {
    const int depth = iSettings.m_BitDepth;
    if (iImage.Width <= 0 || iImage.Height <= 0 || iImage.BitsPerPixel < 1 || iImage.BitsPerPixel > 255 ||
        !iImage.Image || !ZMIsImageSizeAcceptable(iImage.Width, iImage.Height) ||
        (depth != 16 && depth != 24 && depth != 32 && depth != kGreyDepth))
        return 0;
    const bool grey = depth == kGreyDepth;
    YxImageDesc format;
    format.Width = iImage.Width;
    format.Height = iImage.Height;
    format.BitsPerPixel = grey ? 24 : depth;
    // Rows have no padding, so the pixels can later be walked as one sequence.
    format.BytesPerLine = iImage.Width * format.BitsPerPixel / 8;
    if (depth == 16) {
        ZMSet555Masks(format);
    } else {
        ZMSetArgbMasks(format, depth == 32);
    }
    std::vector<BYTE> pixels(static_cast<size_t>(format.BytesPerLine) * format.Height);
    format.Image = pixels.data();
    YxBlitImage(iImage, format);
    int bytes = format.BitsPerPixel / 8;
    if (grey) {
        const size_t count = static_cast<size_t>(format.Width) * format.Height;
        // The average is written into the same buffer. That works because position i is never
        // ahead of 3 × i, the first byte still to be read. A pixel of 30, 60 and 90 becomes 60.
        for (size_t i = 0; i < count; ++i)
            pixels[i] = static_cast<BYTE>((pixels[3 * i] + pixels[3 * i + 1] + pixels[3 * i + 2]) / 3);
        pixels.resize(count);
        bytes = 1;
    }
    const bool rle = iSettings.m_RunLength;
    const int type = (grey ? 3 : 2) + (rle ? 8 : 0);
    oFile.assign(kHeaderSize, 0);
    oFile[2] = static_cast<BYTE>(type);
    // Sizes go low byte first, as ReadHeader expects: a width of 640 is stored as 0x80 0x02.
    oFile[12] = static_cast<BYTE>(format.Width);
    oFile[13] = static_cast<BYTE>(format.Width >> 8);
    oFile[14] = static_cast<BYTE>(format.Height);
    oFile[15] = static_cast<BYTE>(format.Height >> 8);
    oFile[16] = static_cast<BYTE>(bytes * 8);
    // Marks the first stored row as the top one, matching the order of the loop below and the test
    // in DecodeTga.
    oFile[17] = 0x20;
    const size_t rowBytes = static_cast<size_t>(format.Width) * bytes;
    for (int y = 0; y < format.Height; ++y) {
        const BYTE *row = pixels.data() + y * rowBytes;
        if (rle)
            EncodeRow(row, format.Width, bytes, oFile);
        else
            oFile.insert(oFile.end(), row, row + rowBytes);
    }
    // Packed rows may exceed the plain pixels by a third at most: for 300 bytes of pixels, 400
    // bytes of packets still pass and 401 make the save fail.
    if (rle && (oFile.size() - kHeaderSize) * 3 > pixels.size() * 4)
        return 0;
    return static_cast<int>(oFile.size());
}

class ZMTgaReader : public ZMImageReaderBase<ZMTgaProperties> {
public:
    ZMTgaReader()
        : ZMImageReaderBase(ImageReader::ZMGetPluginInfo(1), kOptions, 2,
                            ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY |
                                ZM_READER_SAVEMEMORY) {}

    BOOL SavesAlpha(const ZMBitmapProperties *iSettings) override {
        // Without a complete settings record the answer is yes; otherwise it depends on the depth
        // being 32.
        return !IsWholeRecord(iSettings) || static_cast<const ZMTgaProperties *>(iSettings)->m_BitDepth == 32;
    }

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        return ReadWholeFile(iFileName, oDesc);
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        return Decode(DecodeTga, iBuffer, iSize, oDesc);
    }
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                     const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        return ZMSaveEncoded(iFileName, file, EncodeTga(iImage, SaveSettings(iSettings), file));
    }
    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        if (!oBuffer || EncodeTga(iImage, SaveSettings(iSettings), file) == 0)
            return 0;
        return ZMHandOutBlock(file, oBuffer);
    }
};

} // namespace

ZMReader *ZMNewTgaReader() {
    return new ZMTgaReader;
}
