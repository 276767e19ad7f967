/*
 * Saves pictures in state chunks and reads them back in two forms: a reader image, encoded by a
 * bitmap reader with its alpha kept beside it, and a tagged image, whose leading tag picks the
 * reader. The fixture writes a picture, closes the chunk and rewinds it; the tests then read raw
 * words or ask for the picture. Each ZMTestImageReaders object names the extensions that have a
 * reader.
 */
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestImageReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Chunks come from ZMCreateStateChunk, so the pointer type gives them back through the matching
// engine call instead of plain delete.
struct ChunkDeleter {
    void operator()(ZMStateChunk *iChunk) const { ZMDeleteStateChunk(iChunk); }
};
typedef std::unique_ptr<ZMStateChunk, ChunkDeleter> ChunkPtr;

class ChunkReaderImages : public ::testing::Test {
protected:
    ChunkReaderImages() { ZMInstallCoreChunkImageServices(); }

    static ZMBitmapReaderPtr Reader(const char *iExtension) {
        return ZMBitmapReaderPtr(static_cast<ZMBitmapReader *>(
            ZMGetPluginManager()->GetBitmapReader(ZMFileExtension(iExtension))));
    }

    // Points into the vector without copying it, so the vector must outlive the description and
    // keep its size. The height follows from the width: 4 pixels at width 2 make 2 rows. An alpha
    // mask of 0 describes a picture without alpha.
    static YxImageDesc Desc(std::vector<DWORD> &ioPixels, int iWidth, DWORD iAlphaMask = 0xFF000000) {
        YxImageDesc desc;
        desc.Width = iWidth;
        desc.Height = static_cast<int>(ioPixels.size()) / iWidth;
        desc.BitsPerPixel = 32;
        desc.BytesPerLine = 4 * iWidth;
        desc.AlphaMask = iAlphaMask;
        desc.RedMask = 0xFF0000;
        desc.GreenMask = 0xFF00;
        desc.BlueMask = 0xFF;
        desc.Image = reinterpret_cast<BYTE *>(ioPixels.data());
        return desc;
    }

    static ChunkPtr Written(const YxImageDesc &iDesc, ZMBitmapReader *iReader) {
        ChunkPtr chunk(ZMCreateStateChunk(1));
        chunk->WriteReaderImage(iDesc, iReader, nullptr);
        chunk->CloseChunk();
        chunk->StartRead();
        return chunk;
    }
};

} // namespace

TEST_F(ChunkReaderImages, ReaderImagesKeepTheirAlphaApart) {
    ZMTestImageReaders readers({"tga"});
    ZMBitmapReaderPtr reader = Reader("tga");
    ASSERT_TRUE(reader);
    std::vector<DWORD> pixels = {0x10203040, 0x80506070, 0xFF8090A0, 0x00B0C0D0};
    ChunkPtr chunk = Written(Desc(pixels, 2), reader.get());
    // The first word tells the form: 2 with the alpha kept apart, 1 for a picture without alpha.
    // Reading it moves the position, so the chunk is rewound before the whole picture is read.
    EXPECT_EQ(chunk->ReadDword(), 2u) << "the saved form drops the alpha";
    chunk->StartRead();
    std::vector<DWORD> back(4, 0);
    YxImageDesc desc = Desc(back, 2);
    ASSERT_TRUE(chunk->ReadReaderImage(desc));
    EXPECT_EQ(back, pixels);

    // One alpha value for every pixel is stored once.
    std::vector<DWORD> flat = {0x7F000001, 0x7F000002};
    chunk = Written(Desc(flat, 1), reader.get());
    YxImageDesc fresh;
    // An image pointer of -1 makes the read allocate the pixels and fill in the size; the caller
    // then owns the buffer and frees it with delete[].
    fresh.Image = reinterpret_cast<BYTE *>(-1);
    ASSERT_TRUE(chunk->ReadReaderImage(fresh));
    std::unique_ptr<BYTE[]> owned(fresh.Image);
    EXPECT_EQ(fresh.Width, 1);
    EXPECT_EQ(fresh.Height, 2);
    EXPECT_EQ(reinterpret_cast<DWORD *>(fresh.Image)[1], 0x7F000002u);
    chunk->StartRead();
    const DWORD *start = chunk->LockReadBuffer();
    std::vector<DWORD> words(start, start + chunk->GetDataSize() / 4);
    // The alpha comes last in the data: a count, then the values. Both pixels have alpha 0x7F, so
    // the count is 1 and a single word holds the value.
    EXPECT_EQ(words[words.size() - 2], 1u) << "one distinct value";
    EXPECT_EQ(words.back(), 0x7Fu);
}

TEST_F(ChunkReaderImages, PicturesWithoutAlphaAreWholeInTheReadersForm) {
    ZMTestImageReaders readers({"tga"});
    ZMBitmapReaderPtr reader = Reader("tga");
    std::vector<DWORD> pixels = {0x00112233, 0x00445566};
    ChunkPtr chunk = Written(Desc(pixels, 2, 0), reader.get());
    EXPECT_EQ(chunk->ReadDword(), 1u);
    char extension[4];
    // The four bytes include the terminator, so the buffer can be compared as a string.
    chunk->ReadAndFillBufferNoSize(4, extension);
    EXPECT_STREQ(extension, "tga");
    chunk->StartRead();
    std::vector<DWORD> back(2, 0xFFFFFFFF);
    YxImageDesc desc = Desc(back, 2);
    ASSERT_TRUE(chunk->ReadReaderImage(desc));
    EXPECT_EQ(back[1] & 0xFFFFFF, 0x445566u);
}

TEST_F(ChunkReaderImages, DamagedOrUnreadableImagesAreRefused) {
    ZMTestImageReaders readers({"tga"});
    ZMBitmapReaderPtr reader = Reader("tga");
    std::vector<DWORD> pixels = {1, 2, 3, 4};
    std::vector<DWORD> back(2, 0);
    YxImageDesc small = Desc(back, 2);
    // The saved picture is 2x2 but the target holds 2x1, so nothing may be read into it.
    EXPECT_FALSE(Written(Desc(pixels, 2), reader.get())->ReadReaderImage(small)) << "another size";

    YxImageDesc none;
    ChunkPtr empty = Written(none, reader.get());
    EXPECT_EQ(empty->GetDataSize(), 4);
    EXPECT_FALSE(empty->ReadReaderImage(small));
    EXPECT_EQ(Written(Desc(pixels, 2), nullptr)->GetDataSize(), 4) << "no reader saves nothing";

    // An alpha plane that does not cover the picture.
    ChunkPtr chunk(ZMCreateStateChunk(1));
    std::vector<BYTE> file = ZMMakeTestImage(2, 2, 32, pixels);
    chunk->WriteDword(2);
    chunk->WriteBufferNoSize(4, "tga");
    chunk->WriteGuid(ZMGUID(0, 0));
    chunk->WriteBuffer(static_cast<int>(file.size()), file.data());
    // Three alpha values fit neither form for the 2x2 picture, one value for all or one for each
    // of the 4 pixels.
    chunk->WriteDword(3);
    chunk->WriteBuffer(3, "\1\2\3");
    chunk->StartRead();
    std::vector<DWORD> four(4, 0);
    YxImageDesc desc = Desc(four, 2);
    EXPECT_FALSE(chunk->ReadReaderImage(desc));

    ChunkPtr unknown = Written(Desc(pixels, 2), reader.get());
    DWORD *words = const_cast<DWORD *>(unknown->LockReadBuffer());
    // The extension follows the form word, so these four bytes turn "tga" into "png", for which no
    // reader is registered.
    memcpy(&words[1], "png", 4);
    unknown->StartRead();
    EXPECT_FALSE(unknown->ReadReaderImage(desc)) << "no reader for the extension";
}

TEST_F(ChunkReaderImages, TaggedImagesChooseTheirReader) {
    std::vector<DWORD> pixels = {0xFF010203, 0xFF040506};
    std::vector<BYTE> file = ZMMakeTestImage(2, 1, 32, pixels);
    // Puts the same file behind any tag, so the answer depends only on the tag and the registered
    // readers. It is true only if the width and the second pixel come back right.
    auto tagged = [&](const std::string &iTag) {
        std::vector<BYTE> buffer(iTag.begin(), iTag.end());
        buffer.insert(buffer.end(), file.begin(), file.end());
        ChunkPtr chunk(ZMCreateStateChunk(1));
        chunk->WriteDword(static_cast<DWORD>(buffer.size()));
        chunk->WriteBuffer(static_cast<int>(buffer.size()), buffer.data());
        chunk->StartRead();
        YxImageDesc desc;
        std::unique_ptr<BYTE[]> read(chunk->ReadTaggedImage(desc));
        return read && desc.Width == 2 && reinterpret_cast<DWORD *>(read.get())[1] == 0xFF040506;
    };
    {
        ZMTestImageReaders bmp({"bmp"});
        EXPECT_TRUE(tagged("zmbmp")) << "tags are read without regard to case";
        EXPECT_TRUE(tagged("ZMDIB"));
        EXPECT_FALSE(tagged("")) << "an untagged file is a TGA file";
        EXPECT_FALSE(tagged("ZMJPG"));
    }
    ZMTestImageReaders tga({"tga"});
    EXPECT_TRUE(tagged(""));
    EXPECT_TRUE(tagged("ZMTGA"));
    ChunkPtr none(ZMCreateStateChunk(1));
    none->WriteDword(0);
    none->WriteBuffer(0, nullptr);
    none->StartRead();
    YxImageDesc desc;
    EXPECT_EQ(none->ReadTaggedImage(desc), nullptr);
}
