/*
 * Encodes and decodes a tiny image format in memory and offers the decoder to the engine as a
 * plug-in. Creating a ZMTestImageReaders stores the extensions and then registers one reader per
 * extension; each reader looks its own extension up by position. Loads from a file or from memory
 * meet in Parse, and both ways of saving go through ZMMakeTestImage. The extension list and the
 * list of reads are shared by the whole process, so one ZMTestImageReaders should live at a time.
 */
#include "engine/testing/ZMTestImageReader.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/ZMTestPlugins.h"
#include "platform/system/system.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kMagic[4] = {'T', 'I', 'M', 'G'};
constexpr int kHeaderBytes = 16;
constexpr int kMaxSide = 4096;
constexpr DWORD kGuidBase = 0x7E57B170;

// The extension of each registered position.
std::vector<std::string> &Extensions() {
    // Built on first use, so it exists whatever the order in which other static objects are set
    // up.
    static std::vector<std::string> extensions;
    return extensions;
}

std::vector<std::string> &Reads() {
    static std::vector<std::string> reads;
    return reads;
}

DWORD Word(const BYTE *iBytes) {
    // The top byte is widened to DWORD before the shift, because 0x80 or more shifted by 24 would
    // not fit an int. Bytes 40 01 00 00 give 0x140, or 320.
    return iBytes[0] | iBytes[1] << 8 | iBytes[2] << 16 | static_cast<DWORD>(iBytes[3]) << 24;
}

// The inverse of Word: the lowest byte goes first, whatever the byte order of the host.
void PutWord(std::vector<BYTE> &ioBytes, DWORD iValue) {
    for (int i = 0; i < 4; ++i)
        ioBytes.push_back(static_cast<BYTE>(iValue >> (8 * i)));
}

class TestImageReader : public ZMBitmapReader {
public:
    explicit TestImageReader(int iPosition) {
        // The same GUID that ZMRegisterTestReaders gives the plug-in at this position; the two
        // must stay equal.
        m_Info.m_GUID = ZMGUID(kGuidBase, iPosition);
        if (iPosition >= 0 && iPosition < static_cast<int>(Extensions().size()))
            m_Info.m_Extension = ZMFileExtension(Extensions()[iPosition].c_str());
    }

    // Readers come from new in CreateTestImageReader, so the pointer is dead after this call, and
    // so are the pixels of images it loaded.
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &m_Info; }
    ZMDWORD GetCapabilities() override { return ZM_READER_CANSAVE | ZM_READER_CANLOADMEMORY; }

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        std::ifstream in(sys::HostPath(iFileName ? iFileName : ""), std::ios::binary);
        if (!in)
            return ZMERR_INVALIDFILE;
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Recorded once the file has opened but before it is parsed, so a malformed file still
        // counts as a read while a missing one doesn't.
        Reads().push_back(iFileName);
        return Parse(bytes.data(), static_cast<int>(bytes.size()), oDesc);
    }

    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        Reads().push_back("memory");
        return Parse(static_cast<const BYTE *>(iBuffer), iSize, oDesc);
    }

    ZMBitmapProperties *GetDefaultProperties() override { return &m_Properties; }
    void SetDefaultProperties(const ZMBitmapProperties *iProperties) override {
        // Takes over the format alone; other properties keep their values.
        if (iProperties)
            m_Properties.m_Format = iProperties->m_Format;
    }

    // Answers 1 when the file was written and 0 otherwise, where the load calls answer ZMERR_
    // codes. Takes 32-bit images only.
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage, const ZMBitmapProperties *) override {
        if (!iFileName || !iImage.Image || iImage.BitsPerPixel != 32)
            return 0;
        return ZMWriteTestImage(iFileName, iImage.Width, iImage.Height, 32, Pixels(iImage)) ? 1 : 0;
    }

    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *) override {
        if (!oBuffer || !iImage.Image || iImage.BitsPerPixel != 32)
            return 0;
        std::vector<BYTE> bytes = ZMMakeTestImage(iImage.Width, iImage.Height, 32, Pixels(iImage));
        // The caller owns this array and hands it back through FreeBuffer, whose delete[] matches
        // this new[]. A 2 x 2 image gives 16 + 16 = 32 bytes.
        BYTE *buffer = new BYTE[bytes.size()];
        memcpy(buffer, bytes.data(), bytes.size());
        *oBuffer = buffer;
        return static_cast<int>(bytes.size());
    }
    void FreeBuffer(void *iBuffer) override { delete[] static_cast<BYTE *>(iBuffer); }

private:
    // Packs the rows without gaps. Each is copied alone since BytesPerLine may exceed the pixel
    // bytes: at width 3 and 16 bytes per line, 12 bytes are taken from every 16. Callers check for
    // 32 bits per pixel first.
    static std::vector<DWORD> Pixels(const YxImageDesc &iImage) {
        std::vector<DWORD> pixels(iImage.Width * iImage.Height);
        for (int y = 0; y < iImage.Height; ++y)
            memcpy(&pixels[y * iImage.Width], iImage.Image + y * iImage.BytesPerLine, 4 * iImage.Width);
        return pixels;
    }

    ZMERROR Parse(const BYTE *iBytes, int iSize, YxImageDesc *oDesc) {
        // The size test must precede the comparison and the Word calls, which read the first 16
        // bytes unconditionally.
        if (!iBytes || !oDesc || iSize < kHeaderBytes || memcmp(iBytes, kMagic, 4) != 0)
            return ZMERR_INVALIDFILE;
        const DWORD width = Word(iBytes + 4), height = Word(iBytes + 8), bpp = Word(iBytes + 12);
        // The side limits are tested before the product is formed, which keeps it within a DWORD:
        // 4096 x 4096 x 32 is 2^29. Bytes beyond the needed pixels are ignored.
        if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || (bpp != 24 && bpp != 32) ||
            static_cast<DWORD>(iSize - kHeaderBytes) < width * height * bpp / 8)
            return ZMERR_INVALIDFILE;
        // The reader keeps its own copy because the source bytes may vanish after the call. The
        // image handed out points into it and lasts until the next successful load or Release; a
        // refused load changes neither this copy nor *oDesc.
        m_Pixels.assign(iBytes + kHeaderBytes, iBytes + kHeaderBytes + width * height * bpp / 8);
        YxImageDesc desc;
        desc.Width = static_cast<int>(width);
        desc.Height = static_cast<int>(height);
        desc.BitsPerPixel = static_cast<int>(bpp);
        // Rows have no padding: a 24-bit row of 3 pixels takes 9 bytes.
        desc.BytesPerLine = desc.Width * desc.BitsPerPixel / 8;
        desc.RedMask = 0xFF0000;
        desc.GreenMask = 0xFF00;
        desc.BlueMask = 0xFF;
        desc.AlphaMask = bpp == 32 ? 0xFF000000 : 0;
        desc.Image = m_Pixels.data();
        *oDesc = desc;
        return ZMERR_OK;
    }

    ZMPluginInfo m_Info;
    ZMBitmapProperties m_Properties{"tga"};
    std::vector<BYTE> m_Pixels;
};

ZMReader *CreateTestImageReader(int iPosition) {
    return new TestImageReader(iPosition);
}

} // namespace

std::vector<BYTE> ZMMakeTestImage(int iWidth, int iHeight, int iBpp, const std::vector<DWORD> &iArgb) {
    std::vector<BYTE> bytes(kMagic, kMagic + 4);
    PutWord(bytes, iWidth);
    PutWord(bytes, iHeight);
    PutWord(bytes, iBpp);
    // Stops at the shorter of the image size and iArgb, so too few pixels make a truncated image:
    // 2 x 2 at 24 bits with one pixel gives 19 bytes, which Parse refuses.
    for (int i = 0; i < iWidth * iHeight && i < static_cast<int>(iArgb.size()); ++i)
        for (int b = 0; b < iBpp / 8; ++b)
            bytes.push_back(static_cast<BYTE>(iArgb[i] >> (8 * b)));
    return bytes;
}

bool ZMWriteTestImage(const std::string &iPath, int iWidth, int iHeight, int iBpp,
                      const std::vector<DWORD> &iArgb) {
    std::vector<BYTE> bytes = ZMMakeTestImage(iWidth, iHeight, iBpp, iArgb);
    std::ofstream out(sys::HostPath(iPath.c_str()), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

ZMTestImageReaders::ZMTestImageReaders(std::initializer_list<const char *> iExtensions) {
    // Must come before the registration, since a reader's constructor looks its extension up here.
    Extensions().assign(iExtensions.begin(), iExtensions.end());
    ZMRegisterTestReaders(ZM_PLUGIN_BITMAP_READER, kGuidBase, iExtensions, CreateTestImageReader);
    Reads().clear();
}

ZMTestImageReaders::~ZMTestImageReaders() {
    // Removes the plug-ins but leaves the list of reads, which stays available until the next
    // ZMTestImageReaders clears it.
    ZMUnregisterTestReaders(ZM_PLUGIN_BITMAP_READER, kGuidBase);
}

const std::vector<std::string> &ZMTestImageReaders::GetReads() {
    return Reads();
}
