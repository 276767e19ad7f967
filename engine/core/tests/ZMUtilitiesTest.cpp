/*
 * Checks the engine's free helper functions by calling them on small inputs: string copies,
 * packing and checksums, file names, object states and bitmap files. What a helper allocates is
 * released in the matching way: strings with ZMDeleteString, packed data with delete[], chunks
 * with ZMDeleteStateChunk. The object test uses a fixture that fills a class registry before the
 * test body creates objects, and the bitmap test works on real files in a scratch folder.
 */
#include "engine/core/ZMUtilities.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMStateObjects.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestImageReader.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/memory/YxMemoryManager.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

TEST(ZMUtilities, EngineStrings) {
    char *copy = ZMStrndup("abcdef", 3);
    EXPECT_STREQ(copy, "abc");
    ZMDeleteString(copy);
    copy = ZMStrndup("ab", 5);
    EXPECT_STREQ(copy, "ab") << "the copy stops at the end of the text";
    ZMDeleteString(copy);
    EXPECT_EQ(ZMStrdup(nullptr), nullptr);
    EXPECT_EQ(ZMStrndup(nullptr, 3), nullptr);
    // The escape \xE9 ends before the z because z is no hex digit; a letter from a to f in that
    // place would be swallowed into the byte.
    char text[] = "Az09 \xE9zA";
    char *upper = ZMStrdup(text);
    // The conversion works in place and returns its argument, so the lower-case call below starts
    // from the text already raised.
    EXPECT_EQ(ZMStrUpper(upper), upper);
    EXPECT_STREQ(upper, "AZ09 \xE9ZA") << "digits and bytes above 127 stay";
    EXPECT_STREQ(ZMStrLower(upper), "az09 \xE9za");
    ZMDeleteString(upper);
    EXPECT_EQ(ZMStrUpper(nullptr), nullptr);
}

TEST(ZMUtilities, PackingRoundTripsAndTheChecksumIsZlibs) {
    std::string text;
    // 35 characters repeated 200 times give 7000 bytes, repetitive enough for deflate to shorten.
    for (int i = 0; i < 200; ++i)
        text += "the frame step runs the behaviors; ";
    const int size = static_cast<int>(text.size());
    int packedSize = 0;
    BYTE *packed = ZMPackData(text.data(), size, packedSize, 9);
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packedSize, size);
    BYTE *unpacked = ZMUnPackData(size, packed, packedSize);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(memcmp(unpacked, text.data(), size), 0);
    delete[] unpacked;
    EXPECT_EQ(ZMUnPackData(size + 1, packed, packedSize), nullptr) << "the exact size is required";
    EXPECT_EQ(ZMUnPackData(size - 1, packed, packedSize), nullptr);
    EXPECT_EQ(ZMUnPackData(0x7FFFFFFF, packed, packedSize), nullptr) << "a huge declared size costs nothing";
    delete[] packed;

    // Sixteen different bytes hold no repetition to exploit, so packing cannot make them smaller
    // and answers null.
    const BYTE noise[16] = {0x8F, 0x13, 0xA7, 0x42, 0xD9, 0x6E, 0x01, 0xFB,
                            0x5C, 0x90, 0x27, 0xE4, 0x3B, 0xC8, 0x76, 0x1D};
    EXPECT_EQ(ZMPackData(noise, sizeof(noise), packedSize, 9), nullptr) << "incompressible";

    // 1 is the Adler-32 start value. Feeding the checksum of the first 100 bytes in as the start
    // for the rest must equal one pass over everything, and zero bytes hand the start value back.
    const DWORD whole = ZMComputeDataCRC(text.data(), size, 1);
    EXPECT_EQ(whole, static_cast<DWORD>(adler32(1, reinterpret_cast<const Bytef *>(text.data()), size)));
    EXPECT_EQ(ZMComputeDataCRC(text.data() + 100, size - 100, ZMComputeDataCRC(text.data(), 100, 1)), whole);
    EXPECT_EQ(ZMComputeDataCRC("Wikipedia", 9, 1), 0x11E60398u) << "the known Adler-32 of Wikipedia";
    EXPECT_EQ(ZMComputeDataCRC(text.data(), 0, 1234), 1234u);
}

TEST(ZMUtilities, FileNamesAndTheVersion) {
    EXPECT_STREQ(ZMGetFileName("C:\\Data\\Models\\model.tmo"), "model.tmo");
    EXPECT_STREQ(ZMGetFileName("media/sound.wav"), "sound.wav");
    EXPECT_EQ(ZMGetFileName(nullptr), nullptr);
    // The name part has 250 + 1 + 250 = 501 characters, of which 255 come back.
    const std::string longName = "d/" + std::string(250, 'n') + "." + std::string(250, 'e');
    EXPECT_EQ(strlen(ZMGetFileName(longName.c_str())), 255u) << "cut to the buffer";
    EXPECT_EQ(ZMGetEngineVersion(), 0x26052005u);
    EXPECT_EQ(ZMGetEngineVersion(), 637870085u);
    // Both conversions are expected to leave the values alone; a byte swap would turn 0x1234 into
    // 0x3412.
    DWORD words[2] = {0x11223344, 5};
    ZMConvertEndianArray32(words, 2);
    EXPECT_EQ(words[0], 0x11223344u);
    EXPECT_EQ(ZMConvertEndian16(0x1234), 0x1234);
}

class ObjectShortcuts : public ::testing::Test {
protected:
    // The body runs after both members are built, so the classes are registered once the context
    // exists but before a test creates its first object.
    ObjectShortcuts() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
    }
    ZMTestClassRegistry m_Registry;
    ZMTestContext m_Context;
};

TEST_F(ObjectShortcuts, ObjectsAndTheirSavedStates) {
    ZMLevel *level = static_cast<ZMLevel *>(m_Context.CreateObject(ZMCID_LEVEL, "Level"));
    EXPECT_EQ(ZMGetObject(&m_Context, level->GetID()), level);
    EXPECT_EQ(ZMGetObject(nullptr, level->GetID()), nullptr);
    EXPECT_EQ(ZMSaveObjectState(nullptr, 0), nullptr);
    EXPECT_EQ(ZMReadObjectState(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    ZMStateObject *on = static_cast<ZMStateObject *>(m_Context.CreateObject(ZMCID_STATE, "On"));
    on->Activate();
    ZMStateChunk *state = ZMSaveObjectState(on, 0);
    ASSERT_NE(state, nullptr);
    EXPECT_GT(state->GetDataSize(), 0) << "closed";
    // Without this step the object would still be active from before, and the check below could
    // pass even if reading the state did nothing.
    on->Deactivate();
    EXPECT_EQ(ZMReadObjectState(on, state), ZMERR_OK);
    EXPECT_EQ(on->IsActive(), 1u) << "the saved state came back";
    ZMDeleteStateChunk(state);
    ZMDestroyObject(nullptr);
    // The id is taken while the level still exists; the pointer must not be used after the destroy
    // call.
    const ZM_ID id = level->GetID();
    ZMDestroyObject(level);
    EXPECT_EQ(m_Context.GetObject(id), nullptr);
}

std::vector<BYTE> FileBytes(const std::string &iPath) {
    // A file that cannot be opened gives an empty vector, which then fails the comparison with the
    // expected bytes.
    std::ifstream in(iPath, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZMUtilitiesBitmaps, ImagesAreSavedInThirtyTwoBitsAndTheReaderDecides) {
    ZMTestImageReaders readers({".tga"});
    ScratchFolder folder;
    // Two 24-bit pixels, blue, green, red each.
    BYTE pixels[8] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0};
    YxImageDesc image;
    image.Width = 2;
    image.Height = 1;
    image.BitsPerPixel = 24;
    // Two pixels of three bytes fill 6 bytes, padded to 8 so that the row length is a multiple of
    // four.
    image.BytesPerLine = 8;
    image.RedMask = 0xFF0000;
    image.GreenMask = 0xFF00;
    image.BlueMask = 0xFF;
    image.Image = pixels;
    const std::string name = folder / "picture.tga";
    ASSERT_TRUE(ZMSaveBitmap(name.c_str(), image));
    std::vector<BYTE> written = FileBytes(name);
    // The first pixel, bytes 0x30, 0x20, 0x10, becomes 0x00102030: red on top, blue at the bottom,
    // and a zero top byte.
    EXPECT_EQ(written, ZMMakeTestImage(2, 1, 32, {0x00102030, 0x00405060}));
    EXPECT_FALSE(ZMSaveBitmap((folder / "missing/picture.tga").c_str(), image))
        << "the reader's failure is the answer";
    EXPECT_FALSE(ZMSaveBitmap((folder / "picture.xyz").c_str(), image)) << "no reader";
    EXPECT_FALSE(ZMSaveBitmapHandle(name.c_str(), nullptr));
    EXPECT_EQ(ZMLoadBitmapHandle((folder / "picture.xyz").c_str()), nullptr);
    EXPECT_EQ(ZMLoadBitmapHandle(nullptr), nullptr);
}

} // namespace
