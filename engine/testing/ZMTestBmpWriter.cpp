/*
 * Encodes a 32-bit image as BMP bytes in memory and writes them to a file in one go. A
 * ZMTestBmpWriter registers CreateTestBmpWriter for its extensions and unregisters under the same
 * GUID base when it goes. The factory makes a new reader at each call, which deletes itself on
 * Release. Only SaveFile does real work; loading and saving to memory answer failure.
 */
#include "engine/testing/ZMTestBmpWriter.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/testing/ZMTestPlugins.h"
#include "platform/system/system.h"

#include <fstream>
#include <vector>

namespace {

constexpr DWORD kGuidBase = 0x7E57B3B0;
constexpr DWORD kHeadersSize = 14 + 40;

// Appends the lowest iBytes bytes, least significant first, as BMP stores its numbers: 54 in 4
// bytes becomes 36 00 00 00 in hex. iBytes must not exceed 4, the width of a DWORD.
void Put(std::vector<BYTE> &ioBytes, DWORD iValue, int iBytes) {
    for (int i = 0; i < iBytes; ++i)
        ioBytes.push_back(static_cast<BYTE>(iValue >> (8 * i)));
}

std::vector<BYTE> BmpBytes(const YxImageDesc &iImage) {
    // A 2 by 1 image has 8 pixel bytes, so the file size field below holds 54 + 8 = 62 and the
    // pixel offset 54.
    const DWORD pixelBytes = DWORD(iImage.Width) * DWORD(iImage.Height) * 4;
    std::vector<BYTE> bytes{'B', 'M'};
    Put(bytes, kHeadersSize + pixelBytes, 4);
    Put(bytes, 0, 4);
    Put(bytes, kHeadersSize, 4);
    Put(bytes, 40, 4);
    Put(bytes, DWORD(iImage.Width), 4);
    Put(bytes, DWORD(iImage.Height), 4);
    Put(bytes, 1, 2);
    Put(bytes, 32, 2);
    for (DWORD value : {DWORD(0), pixelBytes, DWORD(2835), DWORD(2835), DWORD(0), DWORD(0)})
        Put(bytes, value, 4);
    // The height is written as positive, which in BMP means the bottom row comes first. Source
    // rows are BytesPerLine apart but only 4 * Width bytes are copied, so any padding is dropped;
    // rows of 4-byte pixels need none in the file.
    for (int y = iImage.Height - 1; y >= 0; --y) {
        const BYTE *row = iImage.Image + y * iImage.BytesPerLine;
        bytes.insert(bytes.end(), row, row + 4 * iImage.Width);
    }
    return bytes;
}

class TestBmpWriter : public ZMBitmapReader {
public:
    TestBmpWriter() {
        m_Info.m_GUID = ZMGUID(kGuidBase, 0);
        m_Info.m_Extension = ZMFileExtension("bmp");
    }

    // The object must come from new, as CreateTestBmpWriter makes it, and must not be used
    // afterwards.
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &m_Info; }
    ZMDWORD GetCapabilities() override { return ZM_READER_CANSAVE; }
    ZMERROR LoadFile(const char *, YxImageDesc *) override { return ZMERR_INVALIDFILE; }
    ZMERROR LoadMemory(const void *, int, YxImageDesc *) override { return ZMERR_INVALIDFILE; }
    ZMBitmapProperties *GetDefaultProperties() override { return &m_Properties; }
    void SetDefaultProperties(const ZMBitmapProperties *) override {}

    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage, const ZMBitmapProperties *) override {
        // Unsuitable images are turned down before the file is opened, so an existing file keeps
        // its contents.
        if (!iFileName || !iImage.Image || iImage.BitsPerPixel != 32 || iImage.Width < 1 || iImage.Height < 1)
            return 0;
        const std::vector<BYTE> bytes = BmpBytes(iImage);
        std::ofstream out(sys::HostPath(iFileName), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return out.good() ? 1 : 0;
    }
    int SaveMemory(void **, const YxImageDesc &, const ZMBitmapProperties *) override { return 0; }
    void FreeBuffer(void *) override {}

private:
    ZMPluginInfo m_Info;
    ZMBitmapProperties m_Properties{"bmp"};
};

ZMReader *CreateTestBmpWriter(int) {
    return new TestBmpWriter();
}

} // namespace

ZMTestBmpWriter::ZMTestBmpWriter(std::initializer_list<const char *> iExtensions) {
    ZMRegisterTestReaders(ZM_PLUGIN_BITMAP_READER, kGuidBase, iExtensions, CreateTestBmpWriter);
}

ZMTestBmpWriter::~ZMTestBmpWriter() {
    ZMUnregisterTestReaders(ZM_PLUGIN_BITMAP_READER, kGuidBase);
}
