// Fuzzes the memory load of one image reader (the format chosen when the
// target is built): damaged files fail with a result and decode nothing
// outside their pixels. Seeds: the reader's own saves of a small picture in
// each of its variants, those saves cut short, and files whose headers
// claim far more than they hold.
//
// Input: the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/core/ZMBitmapReader.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The deleter is ZMReaderRelease, so a reader goes back through it rather than through a plain
// delete.
typedef std::unique_ptr<ZMBitmapReader, ZMReaderRelease> Reader;

Reader MakeReader() {
#if defined(FUZZ_FORMAT_bmp)
    return Reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(0)));
#elif defined(FUZZ_FORMAT_tga)
    return Reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(1)));
#elif defined(FUZZ_FORMAT_pcx)
    return Reader(static_cast<ZMBitmapReader *>(ImageReader::ZMGetReader(2)));
#elif defined(FUZZ_FORMAT_tiff)
    return Reader(static_cast<ZMBitmapReader *>(TiffReader::ZMGetReader(0)));
#elif defined(FUZZ_FORMAT_jpeg)
    return Reader(static_cast<ZMBitmapReader *>(JpgReader::ZMGetReader(0)));
#else
    return Reader(static_cast<ZMBitmapReader *>(PngReader::ZMGetReader(0)));
#endif
}

// Nine is no multiple of 4 or 8, so rows of 1-bit pixels end in a partly used byte and 24-bit rows
// take 27 bytes, which a format with aligned rows must pad.
constexpr int kSide = 9;
// Keeps the reads of the pixels.
volatile unsigned g_Sink;

struct Picture {
    Picture() {
        for (int i = 0; i < kSide * kSide; ++i)
            pixels[i] = 0x80000000u | static_cast<unsigned>(i * 0x030507);
        // desc points into this object's own pixels, so a copied Picture would still refer to the
        // first one.
        desc = YxMakeImageDesc(_32_ARGB8888, kSide, kSide, reinterpret_cast<BYTE *>(pixels));
    }
    unsigned pixels[kSide * kSide];
    YxImageDesc desc;
};

void AddSave(ZMBitmapReader &iReader, const ZMBitmapProperties &iSettings, std::vector<FuzzInput> &ioSeeds) {
    static Picture picture;
    void *block = nullptr;
    // A variant that the reader does not save simply adds no seeds.
    const int size = iReader.SaveMemory(&block, picture.desc, &iSettings);
    if (size <= 0)
        return;
    const unsigned char *bytes = static_cast<const unsigned char *>(block);
    // The whole save, its first half and at most its first 20 bytes: 300 bytes give seeds of 300,
    // 150 and 20. All are copies, so the block can be freed afterwards.
    ioSeeds.emplace_back(bytes, bytes + size);
    ioSeeds.emplace_back(bytes, bytes + size / 2);
    ioSeeds.emplace_back(bytes, bytes + std::min(size, 20));
    iReader.FreeBuffer(block);
}

#if defined(FUZZ_FORMAT_tga)
// A 57-byte run-length TGA whose header claims 3849 x 3855 pixels.
FuzzInput MakeTruncatedRunLengthTga() {
    // These 12 bytes, the two sizes and the pair after them make the 18-byte header; the 10 marks
    // run-length true colour.
    FuzzInput file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    FuzzPutLittle(file, 3849, 2);
    FuzzPutLittle(file, 3855, 2);
    file.insert(file.end(), {24, 0});
    // Nine packets fit, up to byte 54. Each stands for 128 pixels, so 1152 of the 14,837,895
    // claimed are present.
    while (file.size() + 4 <= 57)
        file.insert(file.end(), {0xFF, 0x10, 0x20, 0x30});
    // The last 3 bytes begin one more run packet, whose three-byte colour is cut after two.
    file.resize(57, 0x80);
    return file;
}
#endif

#if defined(FUZZ_FORMAT_png)
// The declared length is separate from the data so that it can lie. The checksum covers the type
// and the bytes really present, and numbers go out high byte first as PNG requires.
void PutChunk(FuzzInput &ioFile, const char *iType, unsigned iDeclared, const FuzzInput &iData) {
    FuzzInput typed(iType, iType + 4);
    typed.insert(typed.end(), iData.begin(), iData.end());
    for (int i = 3; i >= 0; --i)
        ioFile.push_back(static_cast<unsigned char>(iDeclared >> (8 * i)));
    ioFile.insert(ioFile.end(), typed.begin(), typed.end());
    const unsigned crc = static_cast<unsigned>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
    for (int i = 3; i >= 0; --i)
        ioFile.push_back(static_cast<unsigned char>(crc >> (8 * i)));
}

// A one-pixel PNG whose text chunk declares 1.6 GB and holds a few bytes.
FuzzInput MakeHugeTextPng(const char *iChunk) {
    FuzzInput file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // One pixel by one, 8 bits a sample, colour type 2 (RGB). This chunk is well formed, so a
    // reader gets as far as the next one.
    PutChunk(file, "IHDR", 13, {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    FuzzInput text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(160, 'x');
    // Nothing follows this chunk: the file ends after 160 bytes of text and a checksum, far inside
    // the declared length.
    PutChunk(file, iChunk, 0x60000000u, text);
    return file;
}
#endif

#if defined(FUZZ_FORMAT_pcx)
// An 8-bit run-length PCX with its end palette.
FuzzInput MakePcx() {
    FuzzInput file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    // PCX stores the last column and row, not the counts, so 8 means 9 pixels.
    file[8] = file[10] = kSide - 1;
    file[65] = 1;
    file[66] = kSide + 1;
    for (int y = 0; y < kSide; ++y) {
        // A run of 4 pixels of value y, then six single bytes from 40 to 90. These stay below 0xC0
        // and so are not taken for runs. Together they fill the 10 bytes a line set above.
        file.insert(file.end(), {0xC0 | 4, static_cast<unsigned char>(y)});
        for (int x = 4; x <= kSide; ++x)
            file.push_back(static_cast<unsigned char>(x * 10));
    }
    // The value 12 marks the 256-colour palette that takes up the last 768 bytes.
    file.push_back(12);
    for (int i = 0; i < 768; ++i)
        file.push_back(static_cast<unsigned char>(i));
    return file;
}
#endif

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    Reader reader = MakeReader();
#if defined(FUZZ_FORMAT_bmp)
    for (int depth : {8, 9, 16, 24, 32}) {
        ZMBmpProperties settings;
        settings.m_BitDepth = depth;
        AddSave(*reader, settings, seeds);
    }
#elif defined(FUZZ_FORMAT_tga)
    for (int depth : {16, 24, 32, 64})
        for (BOOL runs : {FALSE, TRUE}) {
            ZMTgaProperties settings;
            settings.m_BitDepth = depth;
            settings.m_RunLength = runs;
            AddSave(*reader, settings, seeds);
        }
    seeds.push_back(MakeTruncatedRunLengthTga());
#elif defined(FUZZ_FORMAT_pcx)
    const FuzzInput pcx = MakePcx();
    seeds.push_back(pcx);
    // Half of 969 is 484 bytes: all pixel rows are kept, as they end at byte 200, but only 283
    // bytes of the palette.
    seeds.emplace_back(pcx.begin(), pcx.begin() + pcx.size() / 2);
#elif defined(FUZZ_FORMAT_tiff)
    for (int compression : {1, 32773}) {
        ZMTiffProperties settings;
        settings.m_Compression = compression;
        AddSave(*reader, settings, seeds);
    }
#elif defined(FUZZ_FORMAT_jpeg)
    for (ZMDWORD flags : {ZMDWORD(ZMJPEG_BASELINE), ZMDWORD(ZMJPEG_GRAYSCALE | ZMJPEG_OPTIMIZE)}) {
        ZMJpegProperties settings;
        settings.m_Flags = flags;
        AddSave(*reader, settings, seeds);
    }
#else
    for (int depth : {1, 8, 24})
        for (int interlace : {0, 1}) {
            ZMPngProperties settings;
            settings.m_BitDepth = depth;
            settings.m_Flags = depth == 24 ? ZMPNG_ALPHA : ZMPNG_GRAYSCALE;
            settings.m_Interlace = interlace;
            AddSave(*reader, settings, seeds);
        }
    // The same plain text goes under all three names, though zTXt and iCCP should hold compressed
    // data.
    for (const char *chunk : {"tEXt", "zTXt", "iCCP"})
        seeds.push_back(MakeHugeTextPng(chunk));
#endif
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    // A new reader for each input, so that no image or state carries over and a failure can be
    // repeated from its bytes alone.
    Reader reader = MakeReader();
    YxImageDesc desc;
    // desc is not initialised here, so it may be read only after a load that returned 0.
    if (reader->LoadMemory(iData, static_cast<int>(iSize), &desc) != 0)
        return 0;
    // Every byte of the rows and of the colour map is read once.
    unsigned sum = 0;
    // A description that claims more rows or longer rows than the block holds shows up here as a
    // read out of bounds.
    for (int y = 0; y < desc.Height; ++y)
        for (int i = 0; i < desc.BytesPerLine; ++i)
            sum += desc.Image[static_cast<size_t>(y) * desc.BytesPerLine + i];
    for (int i = 0; desc.ColorMap && i < desc.ColorMapEntries * desc.BytesPerColorEntry; ++i)
        sum += desc.ColorMap[i];
    // The colour map is handed back separately, and only after the loop above has read it; the
    // pixels are left to the reader.
    reader->FreeBuffer(desc.ColorMap);
    g_Sink = sum;
    return 0;
}
