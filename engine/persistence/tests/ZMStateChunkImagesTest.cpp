/*
 * Checks how a chunk stores a picture as a raw image and reads it back, both from pictures it
 * wrote itself and from headers and planes put together by hand. An image is eight header words
 * followed by the blue, green, red and alpha planes, each with its size in front and its bottom
 * row first. Reading takes two calls: the header fills the description, then the caller supplies
 * pixel memory and the planes are merged into it. The tests follow that order and fill the memory
 * with a known pattern first where unwritten bytes matter.
 */
#include "BlockCodecTestEncoder.h"
#include "ChunkTestSupport.h"

#include "engine/persistence/ZMBlockCodec.h"

#include <gtest/gtest.h>

namespace {

// A 32-bit picture whose pixel at (x, y) has blue x, green y, red 10 x x + y
// and alpha 200 + x.
struct Picture {
    // Width and height are declared before the pixels because the constructor sizes the pixels in
    // the same initializer list.
    int width, height;
    std::vector<DWORD> pixels;
    YxImageDesc desc;

    // The alpha mask changes just the description; the pixels carry their alpha bytes either way.
    // The image pointer refers to this object's own pixels, so a copied Picture would still
    // describe the pixels of the first one.
    Picture(int iWidth, int iHeight, DWORD iAlphaMask = 0xFF000000)
        : width(iWidth), height(iHeight), pixels(iWidth * iHeight) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] =
                    DWORD(200 + x) << 24 | DWORD(10 * x + y) << 16 | DWORD(y) << 8 | DWORD(x);
        desc.Width = width;
        desc.Height = height;
        desc.BitsPerPixel = 32;
        desc.BytesPerLine = 4 * width;
        desc.AlphaMask = iAlphaMask;
        desc.RedMask = 0xFF0000;
        desc.GreenMask = 0xFF00;
        desc.BlueMask = 0xFF;
        desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    }
};

// Reads a raw image back the way an owner does: the header, its own pixels, the planes.
BOOL ReadBack(ZMStateChunk &iChunk, YxImageDesc &oDesc, std::vector<DWORD> &oPixels) {
    // Returns FALSE with the pixels untouched if the header gives no image. If a plane fails, the
    // pixels stay available for the caller to inspect.
    iChunk.StartRead();
    if (!iChunk.ReadRawImageHeader(oDesc))
        return FALSE;
    // Sized from the header just read, and filled with a pattern so that bytes no plane has
    // written can be recognised.
    oPixels.assign(oDesc.Width * oDesc.Height, 0xDEADBEEF);
    oDesc.Image = reinterpret_cast<BYTE *>(oPixels.data());
    return iChunk.ReadRawImagePlanes(oDesc);
}

// Writes the eight header words without checking them, so that tests can also produce sizes and
// encodings a reader must refuse. Encoding 0 stands for plain planes, 1 for block-coded ones.
void WriteHeader(ZMStateChunk &ioChunk, int iWidth, int iHeight, DWORD iAlphaMask, DWORD iEncoding) {
    const DWORD header[] = {32, DWORD(iWidth), DWORD(iHeight), iAlphaMask, 0xFF0000, 0xFF00, 0xFF, iEncoding};
    for (DWORD word : header)
        ioChunk.WriteDword(word);
}

} // namespace

TEST(ZMStateChunkImages, RawPlanesAreStoredBottomUpAndReadBack) {
    Picture picture(3, 2);
    ChunkPtr chunk = NewChunk();
    chunk->WriteRawImage(picture.desc);
    chunk->CloseChunk();
    std::vector<DWORD> words = ClosedWords(*chunk);
    // N, then 8 header words, then the blue plane's size and its bytes.
    EXPECT_EQ(std::vector<DWORD>(words.begin() + 1, words.begin() + 9),
              (std::vector<DWORD>{32, 3, 2, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, 0}));
    EXPECT_EQ(words[9], 6u);
    // Blue (x) takes two words for its six bytes, then green (y): the bottom row first.
    ASSERT_GE(words.size(), 14u);
    // The blue bytes are 0 1 2 for each row, so the first four are 0, 1, 2, 0, which read as a
    // little-endian word give 0x00020100.
    EXPECT_EQ(words[10], 0x00020100u);
    EXPECT_EQ(words[12], 6u);
    EXPECT_EQ(words[13], 0x00010101u) << "green 1 1 1 of the bottom row, then 0 of the top row";

    YxImageDesc desc;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(ReadBack(*chunk, desc, pixels));
    EXPECT_EQ(desc.BitsPerPixel, 32);
    // The header read sets a line length without padding: 3 pixels x 4 bytes.
    EXPECT_EQ(desc.BytesPerLine, 12);
    EXPECT_EQ(pixels, picture.pixels);
}

TEST(ZMStateChunkImages, PictureWithoutAlphaHasAnEmptyAlphaPlane) {
    // An alpha mask of 0 marks the picture as having no alpha, although its pixels have nonzero
    // alpha bytes.
    Picture picture(2, 2, 0);
    ChunkPtr chunk = NewChunk();
    chunk->WriteRawImage(picture.desc);
    chunk->CloseChunk();
    std::vector<DWORD> words = ClosedWords(*chunk);
    // Header, then three planes of a size word and one word of bytes, then 0.
    ASSERT_GE(words.size(), 16u);
    // N, 8 header words and three planes of 2 words fill indexes 0 to 14, so the size of the alpha
    // plane is at 15.
    EXPECT_EQ(words[15], 0u);
    YxImageDesc desc;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(ReadBack(*chunk, desc, pixels));
    // The alpha bytes come back as 0, neither as in the source nor as in the fill pattern: an
    // empty alpha plane still clears them.
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], picture.pixels[i] & 0xFFFFFF) << i;
}

// The source has 3 bytes a pixel, blue first, so the bytes 1, 2, 3 become 0x030201 with alpha 0.
TEST(ZMStateChunkImages, OtherDepthsAreWrittenAs32Bits) {
    std::vector<BYTE> bgr = {1, 2, 3, 4, 5, 6};
    YxImageDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.BitsPerPixel = 24;
    desc.BytesPerLine = 6;
    desc.RedMask = 0xFF0000;
    desc.GreenMask = 0xFF00;
    desc.BlueMask = 0xFF;
    desc.Image = bgr.data();
    ChunkPtr chunk = NewChunk();
    chunk->WriteRawImage(desc);
    YxImageDesc read;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(ReadBack(*chunk, read, pixels));
    EXPECT_EQ(pixels, (std::vector<DWORD>{0x030201, 0x060504}));
}

// A description left at its defaults has no image. The header call then returns FALSE without a
// read error, which is how a reader tells an absent image from a damaged one.
TEST(ZMStateChunkImages, NoImageIsOneZeroWord) {
    YxImageDesc empty;
    ChunkPtr chunk = NewChunk();
    chunk->WriteRawImage(empty);
    chunk->CloseChunk();
    EXPECT_EQ(ClosedWords(*chunk), (std::vector<DWORD>{1, 0}));
    YxImageDesc desc;
    chunk->StartRead();
    EXPECT_FALSE(chunk->ReadRawImageHeader(desc));
    EXPECT_FALSE(chunk->HasReadError());
}

TEST(ZMStateChunkImages, BlockCodedPlanesDecode) {
    // Different sides, so that mixing up width and height would show in the result.
    const int w = 10, h = 9;
    std::vector<BYTE> planes[3];
    std::vector<BYTE> streams[3];
    std::vector<BYTE> expected[3];
    for (int p = 0; p < 3; ++p) {
        planes[p].resize(w * h);
        for (int i = 0; i < w * h; ++i)
            planes[p][i] = BYTE(p * 60 + i);
        // The stream and the expected bytes come from the same quantised blocks. What quantising
        // loses is thus already in the expected plane and does not count as a difference.
        auto blocks = codectest::Quantise(planes[p], w, h, 100);
        streams[p] = codectest::EncodeCoefficients(100, w, h, blocks);
        expected[p] = codectest::Reference(blocks, w, h, 100);
    }
    std::vector<BYTE> alpha(w * h, 77);
    ChunkPtr chunk = NewChunk();
    WriteHeader(*chunk, w, h, 0xFF000000, 1);
    for (const std::vector<BYTE> &stream : streams)
        chunk->WriteBuffer((int)stream.size(), stream.data());
    // The alpha plane is stored as plain bytes even when the encoding is 1.
    chunk->WriteBuffer(w * h, alpha.data());
    YxImageDesc desc;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(ReadBack(*chunk, desc, pixels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Plane row 0 is the picture's bottom row.
            DWORD pixel = pixels[(h - 1 - y) * w + x];
            // Plane p lies in bits 8p to 8p + 7 of the pixel. The decoder may differ from the
            // reference by 1 through rounding, while the plain alpha below must match exactly.
            for (int p = 0; p < 3; ++p)
                ASSERT_LE(std::abs(int((pixel >> (8 * p)) & 0xFF) - expected[p][y * w + x]), 1) << p;
            ASSERT_EQ(pixel >> 24, 77u);
        }
}

// A bad image can be refused at two points, and headerReads says which. Sizes that cannot be right
// fail in the header call, before a caller allocates pixels by them; a bad encoding or plane fails
// when the planes are read.
TEST(ZMStateChunkImages, DamagedRawImagesAreRefused) {
    struct Case {
        const char *name;
        int width, height;
        DWORD encoding;
        int planeSize;
        BOOL headerReads;
    };
    // The huge height shows why sizes need care: 2 x 0x40000000 pixels of 4 bytes are 2^33 bytes,
    // which is 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"encoding 2", 2, 2, 2, 4, TRUE},
        {"plane smaller than the picture", 2, 2, 0, 3, TRUE},
        {"plane larger than the picture", 2, 2, 0, 5, TRUE},
        {"block stream that is no stream", 2, 2, 1, 4, TRUE},
        {"width 0", 0, 2, 0, 0, FALSE},
        {"huge height", 2, 0x40000000, 0, 4, FALSE},
        {"negative width", -4, 2, 0, 4, FALSE},
        {"more blocks than the chunk holds", 16384, 16384, 1, 4, FALSE},
    };
    for (const Case &c : cases) {
        ChunkPtr chunk = NewChunk();
        WriteHeader(*chunk, c.width, c.height, 0xFF000000, c.encoding);
        std::vector<BYTE> plane(c.planeSize, 9);
        for (int p = 0; p < 4; ++p)
            chunk->WriteBuffer(c.planeSize, plane.data());
        YxImageDesc desc;
        std::vector<DWORD> pixels;
        chunk->StartRead();
        ASSERT_EQ(chunk->ReadRawImageHeader(desc), c.headerReads) << c.name;
        if (!c.headerReads) {
            // Unlike an absent image, a refused header leaves the read error set.
            EXPECT_TRUE(chunk->HasReadError()) << c.name;
            continue;
        }
        pixels.resize(desc.Width * desc.Height);
        desc.Image = reinterpret_cast<BYTE *>(pixels.data());
        EXPECT_FALSE(chunk->ReadRawImagePlanes(desc)) << c.name;
    }
    // The header promises more than the chunk holds: refused before the caller allocates.
    ChunkPtr cut = NewChunk();
    WriteHeader(*cut, 2, 2, 0, 0);
    // The header asks for three planes of 4 bytes, but just one is written.
    cut->WriteBuffer(4, "\1\2\3\4");
    YxImageDesc desc;
    cut->StartRead();
    EXPECT_FALSE(cut->ReadRawImageHeader(desc));
    EXPECT_TRUE(cut->HasReadError());
    // Enough bytes for the header's check, but the alpha plane is missing.
    ChunkPtr shortAlpha = NewChunk();
    WriteHeader(*shortAlpha, 2, 2, 0xFF000000, 0);
    for (int p = 0; p < 3; ++p)
        shortAlpha->WriteBuffer(4, "\1\2\3\4");
    // A size word promising 4 alpha bytes that never follow.
    shortAlpha->WriteDword(4);
    std::vector<DWORD> pixels(4);
    shortAlpha->StartRead();
    ASSERT_TRUE(shortAlpha->ReadRawImageHeader(desc));
    desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    EXPECT_FALSE(shortAlpha->ReadRawImagePlanes(desc)) << "planes cut short";
}

// A plane that fails leaves the planes before it in the pixels, and the
// bytes of it and of the planes after it as they were.
TEST(ZMStateChunkImages, AFailedPlaneLeavesThePlanesBeforeItMerged) {
    // The planes hold 1 to 4, 17 to 20, 33 to 36 and 49 to 52, so each byte found in a pixel tells
    // its plane and position. The failing plane is one byte short of the 4 pixels.
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        ChunkPtr chunk = NewChunk();
        WriteHeader(*chunk, 2, 2, 0xFF000000, 0);
        for (int p = 0; p < 4; ++p) {
            const BYTE plane[4] = {BYTE(16 * p + 1), BYTE(16 * p + 2), BYTE(16 * p + 3), BYTE(16 * p + 4)};
            chunk->WriteBuffer(p == failing ? 3 : 4, plane);
        }
        chunk->CloseChunk();
        YxImageDesc desc;
        std::vector<DWORD> pixels;
        ASSERT_FALSE(ReadBack(*chunk, desc, pixels));
        const BYTE *bytes = reinterpret_cast<const BYTE *>(pixels.data());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int p = 0; p < 4; ++p) {
                    // Planes run from the bottom row up.
                    const BYTE stored = BYTE(16 * p + 1 + (1 - y) * 2 + x);
                    // The byte of the fill pattern at that place, 0xEF for plane 0 up to 0xDE for
                    // plane 3. With failing = 2, bytes 0 and 1 come from the planes and bytes 2
                    // and 3 from the pattern.
                    const BYTE untouched = BYTE(0xDEADBEEF >> (8 * p));
                    EXPECT_EQ(bytes[4 * (2 * y + x) + p], p < failing ? stored : untouched)
                        << "pixel " << x << "," << y << " byte " << p;
                }
    }
}

// Rows longer than their pixels keep the bytes past them.
TEST(ZMStateChunkImages, PlanesFillOnlyThePixelsOfPaddedRows) {
    Picture picture(3, 2);
    ChunkPtr chunk = NewChunk();
    chunk->WriteRawImage(picture.desc);
    chunk->CloseChunk();
    chunk->StartRead();
    YxImageDesc desc;
    ASSERT_TRUE(chunk->ReadRawImageHeader(desc));
    // The caller may change the line length between the two calls; here it grows from 12 to 16
    // bytes, one spare word a row.
    desc.BytesPerLine = 4 * (desc.Width + 1);
    std::vector<DWORD> rows(2 * (desc.Width + 1), 0xDEADBEEF);
    desc.Image = reinterpret_cast<BYTE *>(rows.data());
    ASSERT_TRUE(chunk->ReadRawImagePlanes(desc));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(rows[y * 4 + x], picture.pixels[y * 3 + x]) << x << "," << y;
        EXPECT_EQ(rows[y * 4 + 3], 0xDEADBEEFu) << "padding of row " << y;
    }
}

// Rows are merged in runs of sixteen and eight pixels and their tail one by one:
// every pixel, with or without alpha, on padded rows or not, gets its own
// four plane bytes and nothing past a row's pixels is written.
TEST(ZMStateChunkImages, WideRowsMergeEveryPixelFromItsPlanes) {
    struct Case {
        int width;
        BOOL alpha;
        int padWords;
    };
    // The widths combine the runs and the tail: 37 = 2 x 16 + 5, 29 = 16 + 8 + 5, 13 = 8 + 5, 50 =
    // 3 x 16 + 2 and 33 = 2 x 16 + 1, while 8 and 16 leave no tail.
    const Case cases[] = {
        {8, TRUE, 0},  {16, TRUE, 0}, {37, TRUE, 0},  {29, FALSE, 0},
        {13, TRUE, 2}, {50, TRUE, 3}, {33, FALSE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " alpha " << c.alpha << " pad " << c.padWords);
        const int height = 3;
        // Planes differ by multiples of 61 at the same pixel, and pixels 8 or 16 apart in a plane
        // differ by 57 or 114, modulo 256. A swapped plane or a run merged at the wrong place
        // therefore gives other bytes.
        auto byteAt = [&](int iPlane, int iPixel) { return BYTE(iPixel * 7 + iPlane * 61 + (iPixel >> 3)); };
        ChunkPtr chunk = NewChunk();
        WriteHeader(*chunk, c.width, height, c.alpha ? 0xFF000000 : 0, 0);
        for (int p = 0; p < 4; ++p) {
            std::vector<BYTE> plane(c.width * height);
            for (int i = 0; i < c.width * height; ++i)
                plane[i] = byteAt(p, i);
            // Without alpha the fourth plane is still written, with size 0, because a reader
            // expects four.
            chunk->WriteBuffer(p == 3 && !c.alpha ? 0 : int(plane.size()), plane.data());
        }
        chunk->CloseChunk();
        chunk->StartRead();
        YxImageDesc desc;
        ASSERT_TRUE(chunk->ReadRawImageHeader(desc));
        const int rowWords = c.width + c.padWords;
        // The line length counts bytes, while the checks below index the rows in words.
        desc.BytesPerLine = 4 * rowWords;
        std::vector<DWORD> rows(rowWords * height, 0xDEADBEEF);
        desc.Image = reinterpret_cast<BYTE *>(rows.data());
        ASSERT_TRUE(chunk->ReadRawImagePlanes(desc));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Plane row 0 is the picture's bottom row.
                const int i = (height - 1 - y) * c.width + x;
                // Without an alpha plane the byte is expected to be 0, not the 0xDE of the fill
                // pattern.
                const DWORD alpha = c.alpha ? byteAt(3, i) : 0;
                const DWORD expected =
                    alpha << 24 | DWORD(byteAt(2, i)) << 16 | DWORD(byteAt(1, i)) << 8 | byteAt(0, i);
                ASSERT_EQ(rows[y * rowWords + x], expected) << x << "," << y;
            }
            // A run that went on past the last pixel of a row would overwrite these words.
            for (int x = c.width; x < rowWords; ++x)
                ASSERT_EQ(rows[y * rowWords + x], 0xDEADBEEFu) << "padding of row " << y;
        }
    }
}
