// The TIFF, JPEG and PNG readers against ImageMagick.
#include "plugins/readers/tests/ImageTestSupport.h"

#include "plugins/readers/ZMImageProperties.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

// One file for the decoding test, made by ImageMagick. The options in magick may end in a format
// prefix with a colon, which the test separates from them.
struct LibraryCase {
    const char *label;
    // The module's factory; each format has its own, where the BMP, TGA and PCX readers share one
    // and differ by index.
    ZMReader *(*create)(int);
    const char *extension;
    std::string magick;
    int tolerance;
    bool alpha;
    bool oriented; // compare with the picture turned to its origin
};

class LibraryDecoding : public ::testing::TestWithParam<LibraryCase> {};

// ImageMagick writes the file and reads it back for reference; one reader then decodes it from
// disk and from memory, so the second load meets the image left by the first.
TEST_P(LibraryDecoding, GivesImageMagicksPixelsThroughTheMasks) {
    const LibraryCase &c = GetParam();
    ScratchFolder folder;
    const std::string path = folder / (std::string("image.") + c.extension);
    // A format prefix ("PNG8:") goes with the file's name.
    const size_t split = c.magick.back() == ':' ? c.magick.rfind(' ') + 1 : c.magick.size();
    // "-type palette PNG8:" is split at 14. With no space, as in "PNG24:", rfind returns npos and
    // adding 1 wraps to 0, so the whole text is the prefix and there are no options.
    RunTool("convert '" + WriteSourcePam(folder) + "' " + c.magick.substr(0, split) + " '" +
            c.magick.substr(split) + path + "'");
    // With oriented false the reference keeps the rows as they are stored, which is how the
    // BottomLeft TIFF is expected to come out of the reader.
    const Bytes theirs = MagickRgba(path, c.oriented);
    auto reader = MakeReader<ZMBitmapReader>(c.create);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        YxImageDesc desc;
        const Bytes file = ReadBytes(path);
        const ZMERROR result = memory ? reader->LoadMemory(file.data(), static_cast<int>(file.size()), &desc)
                                      : reader->LoadFile(path.c_str(), &desc);
        ASSERT_EQ(result, 0);
        // The descriptor shares the buffer of the reader's own record, so the test does not free
        // the pixels.
        EXPECT_EQ(desc.Image, static_cast<unsigned char *>(reader->GetDefaultProperties()->m_Data));
        ExpectSamePixels(DecodedRgba(desc), theirs, c.tolerance, c.alpha);
    }
}

// The tolerance of 1 is used for the JPEGs and for the 16-bit PNG, whose samples are rounded on
// the way; the other cases must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Files, LibraryDecoding,
    ::testing::Values(
        LibraryCase{"tiff", TiffReader::ZMGetReader, "tif", "-alpha off -compress none", 0, false, true},
        LibraryCase{"tiffLzwRgb", TiffReader::ZMGetReader, "tif", "-alpha off -compress lzw", 0, false, true},
        LibraryCase{"tiffBottomLeftAsStored", TiffReader::ZMGetReader, "tif",
                    "-alpha off -orient BottomLeft -compress none", 0, false, false},
        LibraryCase{"tiffUnassociatedAlpha", TiffReader::ZMGetReader, "tif",
                    "-define tiff:alpha=unassociated -compress none", 0, true, true},
        LibraryCase{"tiffUnassociatedAlphaLzw", TiffReader::ZMGetReader, "tif",
                    "-define tiff:alpha=unassociated -compress lzw", 0, true, true},
        LibraryCase{"jpeg", JpgReader::ZMGetReader, "jpg", "-quality 90", 1, false, true},
        LibraryCase{"jpegGrey", JpgReader::ZMGetReader, "jpg", "-colorspace gray", 1, false, true},
        LibraryCase{"pngPalette", PngReader::ZMGetReader, "png", "-type palette PNG8:", 0, true, true},
        LibraryCase{"pngGrey", PngReader::ZMGetReader, "png", "-type grayscale -alpha off", 0, false, true},
        LibraryCase{"pngGrey2Bits", PngReader::ZMGetReader, "png", "-type grayscale -alpha off -depth 2", 0,
                    false, true},
        LibraryCase{"pngGreyAlpha", PngReader::ZMGetReader, "png", "-type grayscalealpha", 0, true, true},
        LibraryCase{"pngRgb", PngReader::ZMGetReader, "png", "PNG24:", 0, false, true},
        LibraryCase{"pngRgba", PngReader::ZMGetReader, "png", "PNG32:", 0, true, true},
        LibraryCase{"png16Bits", PngReader::ZMGetReader, "png", "-depth 16 PNG64:", 1, true, true},
        LibraryCase{"pngInterlaced", PngReader::ZMGetReader, "png", "-interlace PNG PNG32:", 0, true, true},
        LibraryCase{"pngStripped", PngReader::ZMGetReader, "png", "-strip PNG32:", 0, true, true}),
    [](const ::testing::TestParamInfo<LibraryCase> &iInfo) { return std::string(iInfo.param.label); });

// The TIFF and JPEG readers tell a failed file load (-1) from a failed memory load (1), while the
// PNG reader returns -1 for both. Callers that test for one particular code depend on this.
TEST(LibraryReaders, FailuresGiveTheirCodes) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    struct Case {
        ZMReader *(*create)(int);
        const char *extension;
        int fileFailure;
        int memoryFailure;
    } cases[] = {{TiffReader::ZMGetReader, "tif", -1, 1},
                 {JpgReader::ZMGetReader, "jpg", -1, 1},
                 {PngReader::ZMGetReader, "png", -1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = folder / (std::string("good.") + c.extension);
        RunTool("convert '" + source + "' '" + path + "'");
        Bytes truncated = ReadBytes(path);
        // Twenty bytes keep the start of the file, so the format is still recognisable. A PNG
        // retains its 8-byte signature and 12 of the 25 bytes of its header chunk.
        truncated.resize(20);
        auto reader = MakeReader<ZMBitmapReader>(c.create);
        YxImageDesc desc;
        EXPECT_EQ(reader->LoadFile((folder / "none").c_str(), &desc), c.fileFailure);
        EXPECT_EQ(reader->LoadMemory(truncated.data(), static_cast<int>(truncated.size()), &desc),
                  c.memoryFailure);
        EXPECT_EQ(reader->LoadMemory(nullptr, 5, &desc), c.memoryFailure);
        WriteBytes(folder / "short", truncated);
        EXPECT_EQ(reader->LoadFile((folder / "short").c_str(), &desc), c.fileFailure);
        // After the failures no image may remain in the reader's record.
        EXPECT_EQ(reader->GetDefaultProperties()->m_Data, nullptr);
    }
}

// Goes from the last byte, the most significant one, down to the first: 34 12 gives 0x1234. An
// offset past the end throws through at() instead of reading outside the data.
unsigned ReadLittle(const Bytes &iBytes, size_t iAt, int iSize) {
    unsigned value = 0;
    for (int i = iSize - 1; i >= 0; --i)
        value = value << 8 | iBytes.at(iAt + i);
    return value;
}

// The counterpart of ReadLittle. It overwrites bytes in place, never lengthens the file, and drops
// the part of the value that does not fit iSize bytes.
void WriteLittle(Bytes &ioBytes, size_t iAt, int iSize, unsigned iValue) {
    for (int i = 0; i < iSize; ++i)
        ioBytes.at(iAt + i) = static_cast<unsigned char>(iValue >> 8 * i);
}

// Where the values of a field of a little-endian TIFF's first directory are
// stored, and their size.
std::pair<std::vector<size_t>, int> FieldValues(const Bytes &iTiff, unsigned iTag) {
    // Bytes 4 to 7 of a TIFF hold the offset of the first directory, which starts with a 2-byte
    // count of its entries.
    const size_t directory = ReadLittle(iTiff, 4, 4);
    const unsigned entries = ReadLittle(iTiff, directory, 2);
    for (unsigned e = 0; e < entries; ++e) {
        // An entry takes 12 bytes: tag at 0, type at 2, count at 4 and the value or its offset at
        // 8.
        const size_t entry = directory + 2 + 12 * e;
        if (ReadLittle(iTiff, entry, 2) != iTag)
            continue;
        // Type 3 is a 16-bit number. Other types are taken as 32-bit, which suits the strip fields
        // this is used for.
        const int size = ReadLittle(iTiff, entry + 2, 2) == 3 ? 2 : 4;
        const unsigned count = ReadLittle(iTiff, entry + 4, 4);
        // Values that fit in four bytes are stored in the entry itself. Five 16-bit strip counts
        // take 10 bytes, so there the entry holds the offset where they start.
        const size_t first = count * size <= 4 ? entry + 8 : ReadLittle(iTiff, entry + 8, 4);
        std::vector<size_t> at;
        for (unsigned i = 0; i < count; ++i)
            at.push_back(first + i * size);
        return {at, size};
    }
    // A missing tag gives no positions and a size of 0; the callers check the number of positions
    // before they index them.
    return {};
}

// A TIFF of the source in strips of a row.
Bytes MakeStripTiff(const ScratchFolder &iFolder, const std::string &iPath, const char *iCompression) {
    // One row per strip gives the picture five strips, so a single one can be damaged while its
    // neighbours stay whole.
    RunTool("convert '" + WriteSourcePam(iFolder) + "' -alpha off -compress " + iCompression +
            " -define tiff:rows-per-strip=1 '" + iPath + "'");
    return ReadBytes(iPath);
}

TEST(LibraryReaders, ATiffWhoseStripsCannotBeReadFails) {
    ScratchFolder folder;
    const std::string path = folder / "strips.tif";
    const Bytes whole = MakeStripTiff(folder, path, "none");
    // Tag 273 lists where the strips start and tag 279 how many bytes they take.
    const auto [offsets, offsetSize] = FieldValues(whole, 273);
    const auto [counts, countSize] = FieldValues(whole, 279);
    // Guards the indexing below: with five strips the middle one is index 2.
    ASSERT_EQ(offsets.size(), static_cast<size_t>(kSourceHeight));
    ASSERT_EQ(counts.size(), offsets.size());
    const size_t middle = kSourceHeight / 2;
    Bytes pastTheEnd = whole;
    // Moves the middle strip's start 100 bytes behind the end of the file.
    WriteLittle(pastTheEnd, offsets[middle], offsetSize, static_cast<unsigned>(whole.size()) + 100);
    Bytes hugeStrip = whole;
    // The largest count that a 16-bit field holds, or the largest signed one for a 32-bit field;
    // either exceeds the small file.
    WriteLittle(hugeStrip, counts[middle], countSize, countSize == 2 ? 0xFFFF : 0x7FFFFFFF);
    Bytes emptyStrip = whole;
    WriteLittle(emptyStrip, counts[middle], countSize, 0);
    Bytes damagedCodes = MakeStripTiff(folder, folder / "lzw.tif", "lzw");
    const auto [lzwOffsets, lzwOffsetSize] = FieldValues(damagedCodes, 273);
    const auto [lzwCounts, lzwCountSize] = FieldValues(damagedCodes, 279);
    ASSERT_EQ(lzwCounts.size(), static_cast<size_t>(kSourceHeight));
    const size_t codes = ReadLittle(damagedCodes, lzwOffsets[middle], lzwOffsetSize);
    // Overwrites exactly the strip's own bytes. Directory, offsets and counts stay valid, so the
    // failure can come from decoding alone.
    std::fill_n(damagedCodes.begin() + codes, ReadLittle(damagedCodes, lzwCounts[middle], lzwCountSize),
                0xFF);
    struct Case {
        const char *label;
        Bytes file;
        bool read;
    } cases[] = {{"whole", whole, true},
                 {"a strip past the end", pastTheEnd, false},
                 {"a strip larger than the file", hugeStrip, false},
                 {"a strip of no bytes", emptyStrip, false},
                 {"a strip of damaged codes", damagedCodes, false}};
    // One reader serves the whole list, and the intact file comes first. The null m_Data expected
    // after a failure thus also shows that the earlier image is gone.
    auto reader = MakeReader<ZMBitmapReader>(TiffReader::ZMGetReader);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        YxImageDesc desc;
        EXPECT_EQ(reader->LoadMemory(c.file.data(), static_cast<int>(c.file.size()), &desc), c.read ? 0 : 1);
        WriteBytes(folder / "case.tif", c.file);
        EXPECT_EQ(reader->LoadFile((folder / "case.tif").c_str(), &desc), c.read ? 0 : -1);
        if (c.read)
            ExpectSamePixels(DecodedRgba(desc), MagickRgba(path), 0, false);
        else
            EXPECT_EQ(reader->GetDefaultProperties()->m_Data, nullptr);
    }
}

// A chunk header inserted after a PNG's header chunk.
Bytes WithChunkAfterHeader(const Bytes &iPng, const char *iType, unsigned iLength, size_t iBytesFollowing) {
    // The signature takes 8 bytes and the header chunk 25: length, type, 13 bytes of data and
    // check sum.
    const size_t afterHeader = 8 + 25;
    // Nothing of the original is kept beyond its header chunk. The inserted chunk is followed by
    // filler, and the file ends after iBytesFollowing bytes however long the chunk claims to be.
    Bytes file(afterHeader + 8 + iBytesFollowing, 'x');
    std::copy(iPng.begin(), iPng.begin() + afterHeader, file.begin());
    // PNG numbers have the most significant byte first: 7 << 20 is written as 00 70 00 00.
    for (int i = 0; i < 4; ++i) {
        file[afterHeader + i] = static_cast<unsigned char>(iLength >> 8 * (3 - i));
        file[afterHeader + 4 + i] = static_cast<unsigned char>(iType[i]);
    }
    return file;
}

TEST(LibraryReaders, APngAsksNoMoreThanItsDataHolds) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    const std::string good = folder / "text.png";
    // The long comment gives the intact file a text chunk of its own, so the test also shows that
    // an honest one of 3000 characters is accepted.
    RunTool("convert '" + source + "' -set comment '" + std::string(3000, 'c') + "' PNG32:'" + good + "'");
    const Bytes file = ReadBytes(good);
    // The header's width one past the largest side, its check sum made anew.
    Bytes wide = file;
    // The width occupies bytes 16 to 19, most significant first: 0x4001 is 16385.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x40, wide[19] = 0x01;
    // The check sum covers the chunk's type and data, 4 + 13 bytes from byte 12, and is stored
    // right behind them at byte 29. With the old sum the file could be refused for that instead of
    // its width.
    const uLong sum = crc32(0, wide.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        wide[29 + i] = static_cast<unsigned char>(sum >> 8 * (3 - i));
    // Makes sure that ImageMagick really wrote the comment as a tEXt chunk, without which the
    // first case would prove nothing. The -1 leaves out the literal's closing zero.
    ASSERT_NE(std::search(file.begin(), file.end(), std::begin("tEXt"), std::end("tEXt") - 1), file.end());
    struct Case {
        const char *label;
        Bytes file;
        int expected;
    } cases[] = {
        {"a text chunk", file, 0},
        {"a text chunk of 1.6 GB in 198 bytes", WithChunkAfterHeader(file, "tEXt", 0x60000000, 157), -1},
        {"a text chunk of 7 MB in a few bytes", WithChunkAfterHeader(file, "tEXt", 7 << 20, 100), -1},
        {"a compressed text of 7 MB", WithChunkAfterHeader(file, "zTXt", 7 << 20, 100), -1},
        {"wider than the largest image", wide, -1},
    };
    auto reader = MakeReader<ZMBitmapReader>(PngReader::ZMGetReader);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        YxImageDesc desc;
        EXPECT_EQ(reader->LoadMemory(c.file.data(), static_cast<int>(c.file.size()), &desc), c.expected);
        WriteBytes(folder / "case.png", c.file);
        EXPECT_EQ(reader->LoadFile((folder / "case.png").c_str(), &desc), c.expected);
        if (c.expected == 0)
            ExpectSamePixels(DecodedRgba(desc), SourceRgba(), 0, true);
    }
}

// Data that ends before the end marker would be decoded from nothing for as
// long as the header claims: such a file fails, plain or progressive.
TEST(LibraryReaders, AJpegWhoseDataEndsBeforeItsImageFails) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    auto reader = MakeReader<ZMBitmapReader>(JpgReader::ZMGetReader);
    for (const char *options : {"", "-interlace JPEG"}) {
        SCOPED_TRACE(*options ? options : "baseline");
        const std::string path = folder / "whole.jpg";
        RunTool(std::string("convert '") + source + "' -quality 95 " + options + " '" + path + "'");
        const Bytes whole = ReadBytes(path);
        Bytes cut = whole;
        cut.resize(whole.size() * 3 / 4);
        // The end marker is the last two bytes, so the image data itself is complete here and
        // still the load must fail.
        const Bytes unended(whole.begin(), whole.end() - 2);
        struct Case {
            const char *label;
            // A reference, so the three byte blocks above must outlive the table; they do, as they
            // belong to the same pass of the loop.
            const Bytes &file;
            int fromMemory;
            int fromFile;
        } cases[] = {{"whole", whole, 0, 0},
                     {"cut at three quarters", cut, 1, -1},
                     {"without its end marker", unended, 1, -1}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.label);
            YxImageDesc desc;
            EXPECT_EQ(reader->LoadMemory(c.file.data(), static_cast<int>(c.file.size()), &desc),
                      c.fromMemory);
            WriteBytes(folder / "case.jpg", c.file);
            EXPECT_EQ(reader->LoadFile((folder / "case.jpg").c_str(), &desc), c.fromFile);
        }
    }
}

TEST(LibraryReaders, AGreyJpegSetsTheGreyscaleFlag) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    RunTool("convert '" + source + "' -colorspace gray '" + (folder / "g.jpg") + "'");
    RunTool("convert '" + source + "' '" + (folder / "c.jpg") + "'");
    auto reader = MakeReader<ZMBitmapReader>(JpgReader::ZMGetReader);
    // Points at the reader's own record, so the flags can be read after each load without fetching
    // the record again.
    const ZMJpegProperties *own = static_cast<const ZMJpegProperties *>(reader->GetDefaultProperties());
    YxImageDesc desc;
    ASSERT_EQ(reader->LoadFile((folder / "g.jpg").c_str(), &desc), 0);
    EXPECT_TRUE(own->m_Flags & ZMJPEG_GRAYSCALE);
    // Grey files are still delivered as 24 bits, with the one value repeated in the three
    // channels.
    EXPECT_EQ(desc.BitsPerPixel, 24);
    EXPECT_EQ(desc.Image[0], desc.Image[1]);
    EXPECT_EQ(desc.Image[1], desc.Image[2]);
    ASSERT_EQ(reader->LoadFile((folder / "c.jpg").c_str(), &desc), 0);
    // The reader still held the flag from the grey file, so loading a colour file has to clear it.
    EXPECT_FALSE(own->m_Flags & ZMJPEG_GRAYSCALE);
}

// A file save, its bytes equal to those of the memory save.
Bytes SaveBoth(ZMBitmapReader &ioReader, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings,
               const std::string &iPath) {
    // For these readers a file save is checked for success alone; the byte count comes from the
    // memory save and is compared with the file's size.
    EXPECT_NE(ioReader.SaveFile(iPath.c_str(), iImage, iSettings), 0);
    void *block = nullptr;
    const int size = ioReader.SaveMemory(&block, iImage, iSettings);
    const Bytes file = ReadBytes(iPath);
    EXPECT_EQ(size, static_cast<int>(file.size()));
    // The block is compared only when its size is that of the file, so the read stays within it.
    if (block && size == static_cast<int>(file.size())) {
        EXPECT_EQ(Bytes(static_cast<unsigned char *>(block), static_cast<unsigned char *>(block) + size),
                  file);
    }
    // The block belongs to the reader's allocator and has to be returned through it.
    ioReader.FreeBuffer(block);
    return file;
}

// The count of differing pixels; compare writes it first on its error
// stream, before any warning, and ends with 1 when they differ.
std::string DifferingPixels(const std::string &iA, const std::string &iB) {
    // The redirection brings the count from the error stream into the text, and "|| true" keeps
    // the exit status of differing pictures from counting as a failed command.
    const std::string text = ToolText("compare -metric AE '" + iA + "' '" + iB + "' null: 2>&1 || true");
    // Keeps the leading digits: "12 (0.3)" gives "12". Text made of digits alone is returned
    // whole, since the search then yields npos.
    return text.substr(0, text.find_first_not_of("0123456789"));
}

TEST(LibrarySaves, TiffSavesAreLosslessInBothCompressions) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    SourceImage image;
    auto reader = MakeReader<ZMBitmapReader>(TiffReader::ZMGetReader);
    // Compression 1 stores the pixels plainly and 32773 is PackBits, which ImageMagick reports as
    // RLE.
    for (int compression : {1, 32773}) {
        SCOPED_TRACE(compression);
        ZMTiffProperties settings;
        settings.m_Compression = compression;
        const std::string path = folder / "saved.tif";
        SaveBoth(*reader, image.desc, &settings, path);
        EXPECT_EQ(DifferingPixels(path, source), "0");
        EXPECT_EQ(Identify("%C", path).substr(0, 4), compression == 1 ? "None" : "RLE");
        YxImageDesc back;
        ASSERT_EQ(reader->LoadFile(path.c_str(), &back), 0);
        // Alpha is compared too, so the TIFF must carry all four channels in both compressions.
        ExpectSamePixels(DecodedRgba(back), SourceRgba(), 0, true);
    }
}

TEST(LibrarySaves, JpegSavesTakeTheLevelAndTheGreyscaleFlag) {
    ScratchFolder folder;
    SourceImage image;
    auto reader = MakeReader<ZMBitmapReader>(JpgReader::ZMGetReader);
    ZMJpegProperties settings;
    const std::string path = folder / "saved.jpg";
    SaveBoth(*reader, image.desc, &settings, path);
    // An untouched settings record saves in colour at quality 75.
    EXPECT_EQ(Identify("%Q %[colorspace]", path), "75 sRGB");
    // JPEG is lossy, so a wide tolerance is allowed; the check catches swapped channels or rows
    // rather than small deviations.
    ExpectSamePixels(MagickRgba(path), SourceRgba(), 40, false);
    // The level is a fraction of 1 and becomes the quality in percent: 0.9 is reported as 90.
    settings.m_CompressionLevel = 0.9f;
    settings.m_Flags = ZMJPEG_GRAYSCALE;
    SaveBoth(*reader, image.desc, &settings, path);
    EXPECT_EQ(Identify("%Q %[colorspace]", path), "90 Gray");
}

TEST(LibrarySaves, PngSavesTakeDepthGreyAlphaAndInterlace) {
    ScratchFolder folder;
    const std::string source = WriteSourcePam(folder);
    SourceImage image;
    auto reader = MakeReader<ZMBitmapReader>(PngReader::ZMGetReader);
    // The second number expected is the PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with
    // alpha, 6 RGB with alpha. At depth 8 the flags thus decide between types 0, 4 and 3.
    struct Case {
        int depth;
        ZMDWORD flags;
        int interlace;
        const char *identified; // bit depth, colour type, interlace
    } cases[] = {
        {24, ZMPNG_ALPHA, 0, "8 6 None"},
        {24, 0, 1, "8 2 PNG"},
        {8, ZMPNG_GRAYSCALE, 0, "8 0 None"},
        {4, ZMPNG_GRAYSCALE, 0, "4 0 None"},
        {2, ZMPNG_GRAYSCALE, 1, "2 0 PNG"},
        {1, ZMPNG_GRAYSCALE, 0, "1 0 None"},
        {8, ZMPNG_GRAYSCALE | ZMPNG_ALPHA, 0, "8 4 None"},
        {8, 0, 0, "8 3 None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identified);
        ZMPngProperties settings;
        settings.m_BitDepth = c.depth;
        settings.m_Flags = c.flags;
        settings.m_Interlace = c.interlace;
        const std::string path = folder / "saved.png";
        SaveBoth(*reader, image.desc, &settings, path);
        EXPECT_EQ(Identify("%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %[interlace]", path),
                  c.identified);
        // The 24-bit saves keep the source's colours exactly; the grey and palette ones reduce
        // them and are checked by their headers alone. Alpha is compared when it was asked for.
        if (c.depth == 24)
            ExpectSamePixels(MagickRgba(path), SourceRgba(), 0, c.flags & ZMPNG_ALPHA);
        EXPECT_EQ(reader->SavesAlpha(&settings), (c.depth == 24 && (c.flags & ZMPNG_ALPHA)) ||
                                                     (c.depth == 8 && (c.flags & ZMPNG_GRAYSCALE)));
    }
    // A record left at its defaults must lose nothing, alpha included, as the comparison with the
    // source shows.
    ZMPngProperties lossless;
    SaveBoth(*reader, image.desc, &lossless, folder / "lossless.png");
    EXPECT_EQ(DifferingPixels(folder / "lossless.png", source), "0");
    ZMPngProperties refused;
    // A depth of 16 is not accepted for saving, and both ways of saving report this with 0.
    refused.m_BitDepth = 16;
    void *block = nullptr;
    EXPECT_EQ(reader->SaveMemory(&block, image.desc, &refused), 0);
    EXPECT_EQ(reader->SaveFile((folder / "refused.png").c_str(), image.desc, &refused), 0);
}

TEST(LibrarySaves, APngFileSaveOfACommonRecordTakesTheSourcesDepth) {
    ScratchFolder folder;
    SourceImage image;
    auto reader = MakeReader<ZMBitmapReader>(PngReader::ZMGetReader);
    ZMBitmapProperties common;
    const std::string path = folder / "common.png";
    // The common record has no depth field, so the 32-bit source decides: 8 bits a channel in
    // colour type 6. The file save returns 1 for success, not a size.
    ASSERT_EQ(reader->SaveFile(path.c_str(), image.desc, &common), 1);
    EXPECT_EQ(Identify("%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]", path), "8 6");
}

} // namespace
