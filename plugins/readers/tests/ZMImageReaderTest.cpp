// The BMP, TGA and PCX readers against ImageMagick.
#include "plugins/readers/tests/ImageTestSupport.h"

#include "plugins/readers/ZMImageProperties.h"

#include <functional>

namespace {

// Appends the low byte first and drops what lies above 16 bits: 0x1234 becomes 34 12.
void Put16(Bytes &ioBytes, unsigned iValue) {
    ioBytes.push_back(static_cast<unsigned char>(iValue));
    ioBytes.push_back(static_cast<unsigned char>(iValue >> 8));
}

// Writes the low half first, so the four bytes are little-endian. A negative int passed here wraps
// to unsigned and keeps its two's complement bytes: -5 becomes FB FF FF FF.
void Put32(Bytes &ioBytes, unsigned iValue) {
    Put16(ioBytes, iValue & 0xFFFF);
    Put16(ioBytes, iValue >> 16);
}

// The channel masks of a bit-field BMP: 5-6-5 for 16 bits, alpha first
// then red, green, blue for 32 bits, both unlike the plain layouts.
constexpr unsigned kMasks16[] = {0xF800, 0x7E0, 0x1F, 0};
constexpr unsigned kMasks32[] = {0xFF00, 0xFF0000, 0xFF000000, 0xFF};

// Scales the four 8-bit channels to the widths of their masks, rounding down, and joins them in
// one number. Green 200 under 0x7E0 has a top value of 63, gives 200 * 63 / 255 = 49, and lands at
// bit 5 as 0x620.
unsigned Pack(const unsigned char *iRgba, const unsigned (&iMasks)[4]) {
    unsigned value = 0;
    for (int c = 0; c < 4; ++c) {
        // An absent channel has a zero mask, in which the search below would never meet a set bit.
        if (!iMasks[c])
            continue;
        int shift = 0;
        // Counts the zero bits below the mask; shifted down by them, the mask is the channel's
        // largest value. This holds for masks whose set bits are contiguous.
        while (!(iMasks[c] >> shift & 1))
            ++shift;
        const unsigned top = iMasks[c] >> shift;
        value |= (iRgba[c] * top / 255) << shift;
    }
    return value;
}

// A BMP of the source: 16 (5-5-5), 24 or 32 bits, rows bottom first, or top
// first for a negative height; a 40-byte header, or one of 108 or 124 bytes,
// whose 16- and 32-bit images may give masks (kMasks16, kMasks32).
Bytes MakeBmp(int iBits, bool iTopFirst, int iHeaderSize = 40, bool iBitFields = false) {
    const Bytes rgba = SourceRgba();
    // BMP rows are padded to a multiple of four bytes: 7 pixels take 14 bytes and become 16 at 16
    // bits, 21 and become 24 at 24 bits, and stay 28 at 32 bits.
    const int rowBytes = (kSourceWidth * iBits / 8 + 3) & ~3;
    // The file header takes 14 bytes, so the pixels of a 40-byte information header start at 54.
    const int offset = 14 + iHeaderSize;
    Bytes file = {'B', 'M'};
    Put32(file, offset + rowBytes * kSourceHeight);
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, iHeaderSize);
    Put32(file, kSourceWidth);
    // A negative height tells a reader that the rows are stored from the top; the loop below has
    // to agree with it.
    Put32(file, iTopFirst ? -kSourceHeight : kSourceHeight);
    Put16(file, 1);
    Put16(file, iBits);
    // Compression 3 announces channel masks, 0 plain pixels.
    Put32(file, iBitFields ? 3 : 0);
    // Twenty bytes of the information header are written so far; these five fields bring it to 40.
    for (int i = 0; i < 5; ++i)
        Put32(file, 0);
    const unsigned(&masks)[4] = iBits == 16 ? kMasks16 : kMasks32;
    // In the longer headers the masks follow the first 40 bytes, at file bytes 54 to 69. Without
    // bit fields their place is still filled, with zeros, so that the later fields keep their
    // offsets.
    if (iHeaderSize > 40)
        for (unsigned mask : masks)
            Put32(file, iBitFields ? mask : 0);
    // Zeroes the rest of a longer header up to the pixels. After a 40-byte header the file already
    // has this size and nothing changes.
    file.resize(offset, 0);
    for (int r = 0; r < kSourceHeight; ++r) {
        // Maps the stored row to the source's row, which counts from the top: stored row 0 of a
        // bottom-first file is source row 4.
        const int y = iTopFirst ? r : kSourceHeight - 1 - r;
        Bytes row;
        for (int x = 0; x < kSourceWidth; ++x) {
            const unsigned char *p = &rgba[(y * kSourceWidth + x) * 4];
            if (iBitFields) {
                const unsigned value = Pack(p, masks);
                // Writes the packed number low byte first. Under kMasks32, red 10, green 20, blue
                // 30 and alpha FF (hexadecimal) pack to 302010FF and are stored as FF 10 20 30.
                for (int b = 0; b < iBits / 8; ++b)
                    row.push_back(static_cast<unsigned char>(value >> 8 * b));
                continue;
            }
            // The plain 16-bit layout keeps the upper five bits of a channel, with red in bits 10
            // to 14, and loses the lower three. Wider pixels are stored blue, green, red.
            if (iBits == 16)
                Put16(row, (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3);
            else
                row.insert(row.end(), {p[2], p[1], p[0]});
            if (iBits == 32)
                row.push_back(p[3]);
        }
        // Adds the padding counted in rowBytes, without which the following row would start too
        // early.
        row.resize(rowBytes, 0);
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

// An 8-bit RLE8 BMP, 4 × 2, whose bottom line ends after 2 pixels.
Bytes MakeRle8EarlyLineEnd() {
    Bytes file = {'B', 'M'};
    // Count and index pairs with escapes: two pixels of index 1, end of line (0, 0), four pixels
    // of index 2, end of image (0, 1). No code covers the last two pixels of the bottom line.
    const Bytes data = {2, 1, 0, 0, 4, 2, 0, 1};
    // 54 bytes of headers, three palette entries of 4 bytes and 8 bytes of codes make 74.
    Put32(file, 54 + 12 + data.size());
    Put32(file, 0);
    Put32(file, 54 + 12);
    Put32(file, 40);
    Put32(file, 4);
    Put32(file, 2);
    Put16(file, 1);
    Put16(file, 8);
    Put32(file, 1);
    Put32(file, data.size());
    Put32(file, 0);
    Put32(file, 0);
    // The count of colours used. It makes the palette three entries long instead of the 256 that 8
    // bits would imply, which is why the pixels start at 66.
    Put32(file, 3);
    Put32(file, 0);
    // Written low byte first, an entry is stored as blue, green, red and a zero, so 0xFF0000 is
    // red.
    for (unsigned color : {0x102030u, 0xFF0000u, 0x00FF00u})
        Put32(file, color);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// An uncompressed 24-bit TGA of the source's pixels stored in file order
// with the descriptor given: each origin shows another picture.
Bytes MakeTga(int iDescriptor) {
    // The header is 18 bytes without an identification text or a colour map. The sides are 16-bit
    // fields, but 7 and 5 fit their low bytes, so the high ones stay zero.
    Bytes file(18, 0);
    // Type 2 is uncompressed true colour.
    file[2] = 2;
    file[12] = kSourceWidth;
    file[14] = kSourceHeight;
    file[16] = 24;
    // Bit 0x20 puts the first stored row at the top and bit 0x10 the first stored pixel at the
    // right.
    file[17] = static_cast<unsigned char>(iDescriptor);
    const Bytes rgba = SourceRgba();
    // TGA stores blue first, so the channels are swapped; the source's alpha is dropped.
    for (size_t i = 0; i < rgba.size(); i += 4)
        file.insert(file.end(), {rgba[i + 2], rgba[i + 1], rgba[i]});
    return file;
}

// The top-first 24-bit TGA in run-length packets: one raw packet a row.
Bytes MakeRunLengthTga() {
    Bytes file = MakeTga(0x20);
    // Type 10 is run-length true colour; the other header fields stay as MakeTga wrote them.
    file[2] = 10;
    Bytes packed(file.begin(), file.begin() + 18);
    const size_t row = kSourceWidth * 3;
    for (size_t at = 18; at < file.size(); at += row) {
        // A packet header with the top bit clear announces raw pixels and holds their count less
        // one: 6 for the 7 pixels, whose 21 bytes follow. The whole file is 18 + 5 * 22 = 128
        // bytes.
        packed.push_back(kSourceWidth - 1);
        packed.insert(packed.end(), file.begin() + at, file.begin() + at + row);
    }
    return packed;
}

// A PCX of 1 bit in one layer, or of 4 bits in four layers, run-length
// encoded, with the header's 16-colour palette, or with a palette of one
// colour (0 writes it zeroed).
Bytes MakePcx(int iLayers, int iOneColor = -1) {
    Bytes file(128, 0);
    file[0] = 10;
    file[1] = 5;
    // Encoding 1 is run-length; the next byte gives one bit per pixel in a layer, so the count of
    // layers sets the colour depth.
    file[2] = 1;
    file[3] = 1;
    // The header gives the last column and row, not the size, and the first ones stay 0: 6 and 4
    // stand for 7 × 5.
    file[8] = kSourceWidth - 1;
    file[10] = kSourceHeight - 1;
    // White and black first: ImageMagick takes 1-bit files for those.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            file[16 + 3 * i + c] = static_cast<unsigned char>(iOneColor >= 0 ? iOneColor
                                                              : i == 0       ? 255
                                                              : i == 1       ? 0
                                                                             : i * 16 + c * 5);
    file[65] = static_cast<unsigned char>(iLayers);
    // Seven pixels of one bit fit in a byte, but PCX lines have an even length, so a padding byte
    // follows.
    const int lineBytes = 2;
    file[66] = lineBytes;
    const Bytes rgba = SourceRgba();
    for (int y = 0; y < kSourceHeight; ++y)
        for (int layer = 0; layer < iLayers; ++layer) {
            unsigned char bytes[lineBytes] = {};
            for (int x = 0; x < kSourceWidth; ++x) {
                // Derives a colour index from red and the row, kept below the number of colours.
                // Red 80 in row 0 gives 80 / 40 + 0 = 2, which with four layers sets a bit in
                // layer 1 alone.
                const int index = (rgba[(y * kSourceWidth + x) * 4] / 40 + y) % (1 << iLayers);
                if (index >> layer & 1)
                    bytes[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
            // A byte of 192 or more would be taken for a run count, so it goes out as a run of
            // one: F0 becomes C1 F0. Smaller bytes stand for themselves.
            for (unsigned char b : bytes) {
                if (b >= 192)
                    file.push_back(0xC1);
                file.push_back(b);
            }
        }
    return file;
}

// One file for the decoding test. When make is set it supplies the bytes and magick is not used;
// otherwise magick has to end in a format prefix such as "BMP3:", because the path is appended
// straight to it.
struct DecodeCase {
    const char *label;
    // The index also picks the file extension in the test: 0 is BMP, 1 TGA, 2 PCX.
    int reader;                  // Image Reader index
    std::string magick;          // ImageMagick's options and format, or empty
    std::function<Bytes()> make; // the file made by hand otherwise
    // Nonzero for the 16-bit BMP cases, where channels of five or six bits can be widened to eight
    // in slightly different ways.
    int tolerance;
    bool alpha;
    // Compared with ffmpeg's decoding instead of ImageMagick's.
    bool byFfmpeg = false;
};

// ffmpeg's decoding of an image file.
Bytes FfmpegRgba(const std::string &iPath) {
    // Asks for headerless RGBA on standard output, so that the result can be compared byte by byte
    // with DecodedRgba.
    return RunTool("ffmpeg -v error -i '" + iPath + "' -f rawvideo -pix_fmt rgba -");
}

class ImageDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Makes the file, has another decoder read it for reference, then loads it with the reader under
// test from disk and from memory. The two loads use one reader, so the second also has to cope
// with the image left by the first.
TEST_P(ImageDecoding, GivesImageMagicksPixelsThroughTheMasks) {
    const DecodeCase &c = GetParam();
    ScratchFolder folder;
    const char *const extensions[] = {".bmp", ".tga", ".pcx"};
    const std::string path = folder / ("image" + std::string(extensions[c.reader]));
    if (c.make)
        WriteBytes(path, c.make());
    else
        RunTool("convert '" + WriteSourcePam(folder) + "' " + c.magick + path);
    const Bytes theirs = c.byFfmpeg ? FfmpegRgba(path) : MagickRgba(path);
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(c.reader)));
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        YxImageDesc desc;
        const Bytes file = ReadBytes(path);
        const ZMERROR result = memory ? reader->LoadMemory(file.data(), static_cast<int>(file.size()), &desc)
                                      : reader->LoadFile(path.c_str(), &desc);
        ASSERT_EQ(result, 0);
        // The addresses must be equal: the descriptor shares the buffer held in the reader's own
        // record, which is why the pixels are not freed here.
        EXPECT_EQ(desc.Image, static_cast<unsigned char *>(reader->GetDefaultProperties()->m_Data));
        ExpectSamePixels(DecodedRgba(desc), theirs, c.tolerance, c.alpha);
        // Freed after the comparison, since the descriptor refers to the colour map until then.
        reader->FreeBuffer(desc.ColorMap);
    }
}

// The label becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageDecoding,
    ::testing::Values(
        DecodeCase{"bmp1", 0, "-monochrome -compress none BMP3:", nullptr, 0, false},
        DecodeCase{"bmp4", 0, "-colors 16 -type palette -compress none BMP3:", nullptr, 0, false},
        DecodeCase{"bmp8", 0, "-type palette -compress none BMP3:", nullptr, 0, false},
        DecodeCase{"bmpRle8", 0, "-type palette -compress RLE BMP3:", nullptr, 0, false},
        DecodeCase{"bmpRle8EarlyLineEnd", 0, "", MakeRle8EarlyLineEnd, 0, false},
        DecodeCase{"bmpCoreHeader", 0, "-alpha off BMP2:", nullptr, 0, false},
        DecodeCase{"bmp16", 0, "", [] { return MakeBmp(16, false); }, 1, false},
        DecodeCase{"bmp24", 0, "-alpha off -type truecolor BMP3:", nullptr, 0, false},
        DecodeCase{"bmp32", 0, "", [] { return MakeBmp(32, false); }, 0, false},
        DecodeCase{"bmpNegativeHeight", 0, "", [] { return MakeBmp(24, true); }, 0, false},
        DecodeCase{"bmpV5", 0, "-alpha off -type truecolor BMP:", nullptr, 0, false},
        DecodeCase{"bmpV5Palette", 0, "-type palette BMP:", nullptr, 0, false},
        DecodeCase{"bmpV5Alpha", 0, "-type truecolormatte BMP:", nullptr, 0, true},
        DecodeCase{"bmpV5Rgb565", 0, "-define bmp:subtype=RGB565 BMP:", nullptr, 4, false},
        DecodeCase{"bmpV4", 0, "", [] { return MakeBmp(24, false, 108); }, 0, false},
        DecodeCase{"bmpV4Masks16", 0, "", [] { return MakeBmp(16, false, 108, true); }, 4, false},
        DecodeCase{"bmpV4Masks32", 0, "", [] { return MakeBmp(32, false, 108, true); }, 0, true},
        DecodeCase{"bmpV5Masks32TopFirst", 0, "", [] { return MakeBmp(32, true, 124, true); }, 0, true},
        DecodeCase{"tgaMapped", 1, "-type palette TGA:", nullptr, 0, false},
        DecodeCase{"tgaTrueColor", 1, "-alpha off -type truecolor TGA:", nullptr, 0, false},
        DecodeCase{"tgaAlpha", 1, "-type truecolormatte TGA:", nullptr, 0, true},
        DecodeCase{"tgaGrey", 1, "-type grayscale -alpha off TGA:", nullptr, 0, false},
        DecodeCase{"tgaMappedRle", 1, "-type palette -compress RLE TGA:", nullptr, 0, false},
        DecodeCase{"tgaTrueColorRle", 1, "-alpha off -type truecolor -compress RLE TGA:", nullptr, 0, false},
        DecodeCase{"tgaAlphaRle", 1, "-type truecolormatte -compress RLE TGA:", nullptr, 0, true},
        DecodeCase{"tgaGreyRle", 1, "-type grayscale -alpha off -compress RLE TGA:", nullptr, 0, false},
        DecodeCase{"tgaBottomLeft", 1, "", [] { return MakeTga(0x00); }, 0, false},
        DecodeCase{"tgaBottomRight", 1, "", [] { return MakeTga(0x10); }, 0, false},
        DecodeCase{"tgaTopLeft", 1, "", [] { return MakeTga(0x20); }, 0, false},
        DecodeCase{"tgaTopRight", 1, "", [] { return MakeTga(0x30); }, 0, false},
        DecodeCase{"pcx1", 2, "", [] { return MakePcx(1); }, 0, false},
        DecodeCase{"pcx4", 2, "", [] { return MakePcx(4); }, 0, false},
        DecodeCase{"pcx1ZeroedPalette", 2, "", [] { return MakePcx(1, 0); }, 0, false, true},
        DecodeCase{"pcx1OneColourPalette", 2, "", [] { return MakePcx(1, 90); }, 0, false, true},
        DecodeCase{"pcx8EndPalette", 2, "-type palette PCX:", nullptr, 0, false},
        DecodeCase{"pcx24", 2, "-alpha off -type truecolor PCX:", nullptr, 0, false}),
    [](const ::testing::TestParamInfo<DecodeCase> &iInfo) { return std::string(iInfo.param.label); });

// Expects 3 for contents the reader does not accept, 4 for data that ends too early, 1 for a null
// block and 2 for a file that is missing or empty.
TEST(ImageReaders, RefuseWhatTheyCannotDecode) {
    ScratchFolder folder;
    Bytes bitFields = MakeBmp(16, false);
    // Byte 30 is the compression field. It now announces bit fields while the 40-byte header
    // carries no masks.
    bitFields[30] = 3;
    Bytes shortBmp = MakeBmp(24, false);
    // The last row keeps 14 of its 24 bytes.
    shortBmp.resize(shortBmp.size() - 10);
    Bytes manyColors = MakeRle8EarlyLineEnd();
    // Bytes 46 and 47 belong to the count of colours used: 0x0101 is 257, one more than 8 bits can
    // index.
    manyColors[46] = 0x01;
    manyColors[47] = 0x01;
    Bytes wrongTga = MakeTga(0);
    wrongTga[16] = 12;
    Bytes shortTga = MakeTga(0);
    shortTga.resize(shortTga.size() - 1);
    Bytes shortPcx = MakePcx(4);
    // Encoding 0 means plain lines. Five rows of four layers of 2 bytes need 40 bytes after the
    // header, and 10 are left.
    shortPcx[2] = 0;
    shortPcx.resize(128 + 10);
    // Scan lines of 3593 × 65 × 17218 bytes: more than 32 bits can count.
    Bytes hugePcx = MakePcx(1);
    // Sets the last row to 0x0E08 = 3592, the layers to 65 and the bytes per line to 0x4342 =
    // 17218. Their product, 4021177810, is beyond the largest signed 32-bit value, 2147483647.
    hugePcx[10] = 0x08, hugePcx[11] = 0x0E, hugePcx[65] = 65, hugePcx[66] = 0x42, hugePcx[67] = 0x43;
    Bytes overlappingMasks = MakeBmp(32, false, 124, true);
    // Byte 54 is the low byte of the red mask. Red turns from 0xFF00 into 0xFFFF and so shares its
    // low eight bits with alpha.
    overlappingMasks[54] = 0xFF;
    Bytes masked24 = MakeBmp(24, false, 124, true);
    Bytes badPcx = MakePcx(1);
    // The last column is 0 while the first becomes 3, which would make a negative width.
    badPcx[8] = 0;
    badPcx[4] = 3;
    struct Case {
        const char *label;
        int reader;
        Bytes file;
        int expected;
    } cases[] = {
        {"bit fields", 0, bitFields, 3},       {"overlapping masks", 0, overlappingMasks, 3},
        {"masks of 24 bits", 0, masked24, 3},  {"header of 56 bytes", 0, MakeBmp(24, false, 56), 3},
        {"short rows", 0, shortBmp, 4},        {"more colours than bits", 0, manyColors, 3},
        {"not BM", 0, MakeTga(0), 3},          {"tga depth 12", 1, wrongTga, 3},
        {"short tga", 1, shortTga, 4},         {"short plain pcx", 2, shortPcx, 4},
        {"pcx xmax below xmin", 2, badPcx, 3}, {"pcx lines beyond memory", 2, hugePcx, 3},
        {"not pcx", 2, MakeBmp(24, false), 3},
    };
    for (const Case &c : cases) {
        ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(c.reader)));
        YxImageDesc desc;
        EXPECT_EQ(reader->LoadMemory(c.file.data(), static_cast<int>(c.file.size()), &desc), c.expected)
            << c.label;
        // The pointer is refused although the length given with it is positive.
        EXPECT_EQ(reader->LoadMemory(nullptr, 10, &desc), 1) << c.label;
        EXPECT_EQ(reader->LoadFile((folder / "none").c_str(), &desc), 2) << c.label;
        WriteBytes(folder / "empty", {});
        EXPECT_EQ(reader->LoadFile((folder / "empty").c_str(), &desc), 2) << c.label;
    }
}

TEST(ImageReaders, RunLengthTgaShorterThanItsImageIsReportedShort) {
    const Bytes whole = MakeRunLengthTga();
    Bytes cut = whole;
    // The last pixel loses its red byte, so the image cannot be completed.
    cut.pop_back();
    // The last packet announces 128 pixels; the 7 that end the image follow.
    Bytes overlong = whole;
    // Counts back over the last row's 21 bytes to its packet header, byte 106 of 128. The expected
    // result is 0, because the image is full before the announced pixels run out.
    overlong[overlong.size() - 1 - 3 * kSourceWidth] = 0x7F;
    // 3849 × 3855 pixels announced by a 57-byte file.
    Bytes tiny(18, 0);
    tiny[2] = 10, tiny[12] = 0x09, tiny[13] = 0x0F, tiny[14] = 0x0F, tiny[15] = 0x0F, tiny[16] = 24;
    // Each group is a run of 128 equal pixels. Thirteen of them and the header make 70 bytes; cut
    // to 57, nine whole runs remain, 1152 pixels of more than 14 million.
    for (int i = 0; i < 13; ++i)
        tiny.insert(tiny.end(), {0xFF, 10, 20, 30});
    ASSERT_EQ(tiny.size(), 70u);
    tiny.resize(57);
    struct Case {
        const char *label;
        Bytes file;
        int expected;
    } cases[] = {{"whole", whole, 0},
                 {"last byte cut", cut, 4},
                 {"last packet past the end", overlong, 0},
                 {"header far beyond the data", tiny, 4},
                 {"no packets", Bytes(whole.begin(), whole.begin() + 18), 4}};
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
    YxImageDesc plain;
    const Bytes reference = MakeTga(0x20);
    ASSERT_EQ(reader->LoadMemory(reference.data(), static_cast<int>(reference.size()), &plain), 0);
    // Copied out before the loop, because the descriptor points into the reader's buffer and the
    // loads below use the same reader.
    const Bytes expected = DecodedRgba(plain);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        YxImageDesc desc;
        ASSERT_EQ(reader->LoadMemory(c.file.data(), static_cast<int>(c.file.size()), &desc), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(DecodedRgba(desc), expected);
        }
    }
}

// Builds a settings record for either save format. The requires test is resolved at compile time,
// so a record type without m_RunLength still compiles and ignores iRunLength.
template <class Properties> Properties Settings(int iDepth, BOOL iRunLength = FALSE) {
    Properties settings;
    settings.m_BitDepth = iDepth;
    if constexpr (requires { settings.m_RunLength; })
        settings.m_RunLength = iRunLength;
    return settings;
}

// A file save, its bytes equal to those of the memory save.
Bytes SaveBoth(ZMBitmapReader &ioReader, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings,
               const std::string &iPath) {
    // With these readers a file save returns the number of bytes written, which is compared with
    // the real file size below.
    const int size = ioReader.SaveFile(iPath.c_str(), iImage, iSettings);
    void *block = nullptr;
    const int memorySize = ioReader.SaveMemory(&block, iImage, iSettings);
    const Bytes file = ReadBytes(iPath);
    EXPECT_EQ(size, static_cast<int>(file.size()));
    EXPECT_EQ(memorySize, size);
    // The block is read only when the two sizes agree, so a failed or shorter memory save cannot
    // lead the comparison past its end.
    if (block && memorySize == size) {
        EXPECT_EQ(Bytes(static_cast<unsigned char *>(block), static_cast<unsigned char *>(block) + size),
                  file);
    }
    // The reader allocated the block, so it goes back through the reader and not through delete or
    // free.
    ioReader.FreeBuffer(block);
    return file;
}

TEST(ImageSaves, LosslessDepthsReadBackAsTheSource) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    SourceImage image;
    struct Case {
        int reader;
        int depth;
        bool alpha;
        const char *name;
    } cases[] = {
        {0, 24, false, "a.bmp"}, {0, 32, false, "b.bmp"}, {1, 24, false, "c.tga"}, {1, 32, true, "d.tga"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(c.reader)));
        const std::string path = folder / c.name;
        // The settings must be of the record type that belongs to the reader, hence one branch per
        // format.
        if (c.reader == 0) {
            ZMBmpProperties settings = Settings<ZMBmpProperties>(c.depth);
            SaveBoth(*reader, image.desc, &settings, path);
        } else {
            ZMTgaProperties settings = Settings<ZMTgaProperties>(c.depth);
            SaveBoth(*reader, image.desc, &settings, path);
        }
        // ImageMagick judges the written file first. Reading it back with the same reader alone
        // would miss an error that its save and load share.
        ExpectSamePixels(MagickRgba(path), SourceRgba(), 0, c.alpha);
        YxImageDesc back;
        ASSERT_EQ(reader->LoadFile(path.c_str(), &back), 0);
        ExpectSamePixels(DecodedRgba(back), SourceRgba(), 0, c.alpha);
    }
}

TEST(ImageSaves, BmpRle8EndsWithTheEndOfImageAndReadsBackLikeImageMagick) {
    ScratchFolder folder;
    SourceImage image;
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(0)));
    // Depth 9 selects 8-bit pixels with run-length codes, as the header bytes checked below show.
    ZMBmpProperties settings = Settings<ZMBmpProperties>(9);
    const Bytes file = SaveBoth(*reader, image.desc, &settings, folder / "rle.bmp");
    // The headers take 54 bytes and a palette of 256 four-byte entries 1024, so the codes start
    // after 1078 bytes.
    ASSERT_GT(file.size(), 54u + 1024u);
    EXPECT_EQ(file[30], 1) << "RLE8 compression";
    EXPECT_EQ(file[28], 8);
    // The escape 0, 1 marks the end of the image.
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), Bytes({0, 1}));
    EXPECT_EQ(file[2] | file[3] << 8 | file[4] << 16 | file[5] << 24, static_cast<int>(file.size()))
        << "the size field tells the file's size";
    YxImageDesc back;
    ASSERT_EQ(reader->LoadFile((folder / "rle.bmp").c_str(), &back), 0);
    // The 8-bit save may change colours, so the reference is ImageMagick's reading of the same
    // file and not the source.
    ExpectSamePixels(DecodedRgba(back), MagickRgba(folder / "rle.bmp"), 0, false);
    ZMBmpProperties refused = Settings<ZMBmpProperties>(5);
    void *block = nullptr;
    EXPECT_EQ(reader->SaveMemory(&block, image.desc, &refused), 0);
}

TEST(ImageSaves, TgaRunsOfOneColourComeInPacketsOf128) {
    Bytes pixels(200 * 4);
    // In memory the pixel runs blue, green, red, alpha, the order that the TGA stores too; the
    // packets therefore show 11 22 33 unchanged.
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = 0x11, pixels[i + 1] = 0x22, pixels[i + 2] = 0x33, pixels[i + 3] = 0xFF;
    const YxImageDesc row = YxMakeImageDesc(_32_ARGB8888, 200, 1, pixels.data());
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
    ScratchFolder folder;
    ZMTgaProperties settings = Settings<ZMTgaProperties>(24, TRUE);
    const Bytes file = SaveBoth(*reader, row, &settings, folder / "run.tga");
    EXPECT_EQ(file[2], 10);
    EXPECT_EQ(file[17], 0x20);
    // A run packet has the top bit set and holds its count less one. 200 pixels split into 128 and
    // 72: 0x80 + 127 = 0xFF and 0x80 + 71 = 0xC7.
    EXPECT_EQ(Bytes(file.begin() + 18, file.end()), Bytes({0xFF, 0x11, 0x22, 0x33, 0xC7, 0x11, 0x22, 0x33}));
}

TEST(ImageSaves, ARecordOfTheCommonPartTakesTheReadersDefaults) {
    SourceImage image;
    ZMBitmapProperties common;
    ReaderPtr<ZMBitmapReader> tga(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
    void *block = nullptr;
    // The common record has no depth or run-length option, so the TGA reader supplies its own: 32
    // bits uncompressed, 18 + 7 * 5 * 4 = 158 bytes.
    const int size = tga->SaveMemory(&block, image.desc, &common);
    ASSERT_EQ(size, 18 + kSourceWidth * kSourceHeight * 4);
    EXPECT_EQ(static_cast<unsigned char *>(block)[2], 2) << "no run-length encoding";
    EXPECT_EQ(static_cast<unsigned char *>(block)[16], 32);
    tga->FreeBuffer(block);
    EXPECT_TRUE(tga->SavesAlpha(&common));
    ZMTgaProperties grey = Settings<ZMTgaProperties>(24);
    EXPECT_FALSE(tga->SavesAlpha(&grey));
    ReaderPtr<ZMBitmapReader> bmp(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(0)));
    ZMBmpProperties bmp32 = Settings<ZMBmpProperties>(32);
    EXPECT_TRUE(bmp->SavesAlpha(&bmp32));
    // The same common record gives the opposite answer here, since the default for a BMP save has
    // no alpha.
    EXPECT_FALSE(bmp->SavesAlpha(&common));
}

TEST(ImageSaves, AGreyTgaOfA24BitSourceIsSaved) {
    SourceImage image;
    Bytes bgr;
    // Copies three bytes of every four, which leaves out alpha and packs the rows to 21 bytes
    // without padding.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        bgr.insert(bgr.end(), image.pixels.begin() + i, image.pixels.begin() + i + 3);
    YxImageDesc source = image.desc;
    source.BitsPerPixel = 24;
    source.BytesPerLine = kSourceWidth * 3;
    // The descriptor has to match the new layout in full: depth, line length, no alpha channel and
    // the new pixels, which bgr owns until the save is done.
    source.AlphaMask = 0;
    source.Image = bgr.data();
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
    // Depth 64 selects the grey format of one byte a pixel, so 35 bytes follow the header and its
    // type is 3.
    ZMTgaProperties settings = Settings<ZMTgaProperties>(64);
    void *block = nullptr;
    ASSERT_EQ(reader->SaveMemory(&block, source, &settings), 18 + kSourceWidth * kSourceHeight);
    const unsigned char *grey = static_cast<unsigned char *>(block) + 18;
    EXPECT_EQ(static_cast<unsigned char *>(block)[2], 3);
    // Grey is the plain average of the three channels, rounded down; bytes 3 to 5 are the second
    // pixel.
    EXPECT_EQ(grey[1], (bgr[3] + bgr[4] + bgr[5]) / 3);
    reader->FreeBuffer(block);
}

TEST(ImageSaves, FailuresReturnZeroAndPcxSavesNothing) {
    ScratchFolder folder;
    SourceImage image;
    // The parent folders do not exist, so the file cannot be created.
    const std::string unwritable = folder / "missing/dir/x";
    for (int i = 0; i < 2; ++i) {
        ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(i)));
        EXPECT_EQ(reader->SaveFile(unwritable.c_str(), image.desc, nullptr), 0);
        YxImageDesc empty = image.desc;
        empty.Width = 0;
        EXPECT_EQ(reader->SaveFile((folder / "e").c_str(), empty, nullptr), 0);
    }
    ReaderPtr<ZMBitmapReader> pcx(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(2)));
    EXPECT_EQ(pcx->SaveFile((folder / "p.pcx").c_str(), image.desc, nullptr), 0);
    EXPECT_FALSE(std::ifstream(folder / "p.pcx").good());
    // Starts as a non-null pointer, so that the check below proves that the refused save clears
    // it.
    void *block = &image;
    EXPECT_EQ(pcx->SaveMemory(&block, image.desc, nullptr), 0);
    EXPECT_EQ(block, nullptr);
}

TEST(ImageReaders, DefaultPropertiesKeepTheirOptionsForShortRecords) {
    ReaderPtr<ZMBitmapReader> reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
    ZMTgaProperties whole = Settings<ZMTgaProperties>(16, TRUE);
    // Pointers of a record from elsewhere are not the reader's.
    unsigned char elsewhere[4];
    whole.m_Data = elsewhere;
    whole.m_Format.Image = elsewhere;
    reader->SetDefaultProperties(&whole);
    // Points at the reader's own record, so the effect of the later calls can be read through it
    // without asking again.
    const ZMTgaProperties *own = static_cast<const ZMTgaProperties *>(reader->GetDefaultProperties());
    EXPECT_EQ(own->m_BitDepth, 16);
    EXPECT_TRUE(own->m_RunLength);
    // The options were taken over but the pointers were not, as the reader would otherwise treat a
    // foreign buffer as its own.
    EXPECT_EQ(own->m_Data, nullptr);
    EXPECT_EQ(own->m_Format.Image, nullptr);
    ZMBitmapProperties common;
    common.m_Format.Width = 9;
    reader->SetDefaultProperties(&common);
    EXPECT_EQ(own->m_Format.Width, 9);
    EXPECT_EQ(own->m_BitDepth, 16) << "a common part leaves the options";
    ZMBitmapProperties tiny;
    // The record claims 40 bytes, fewer than the common part takes, so its width of 3 must not be
    // adopted.
    tiny.m_Size = 40;
    tiny.m_Format.Width = 3;
    reader->SetDefaultProperties(&tiny);
    EXPECT_EQ(own->m_Format.Width, 9) << "a record shorter than the common part changes nothing";
    EXPECT_EQ(own->m_Size, 80);
}

} // namespace
