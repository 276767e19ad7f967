#pragma once
// What every image reader shares: its information record, its save options,
// its properties record (the common part and the reader's option fields),
// which also holds the pixels of the last image decoded, and the blocks it
// hands out, all on the C library's heap.

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMPluginManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Load results of the image readers.
enum ZM_IMAGEREADER_RESULT {
    ZMIMAGE_OK = 0,
    ZMIMAGE_NOARGUMENT = 1,
    ZMIMAGE_UNREADABLE = 2,
    ZMIMAGE_UNSUPPORTED = 3,
    ZMIMAGE_TRUNCATED = 4,
    ZMIMAGE_CANTWRITE = 5,
    ZMIMAGE_NOTPROVIDED = 7,
};

constexpr int ZM_BITMAPPROPERTIES_COMMONSIZE = sizeof(ZMBitmapProperties);

// A decoded image: its format and its pixels (malloc), a colour map handed
// out with it (malloc) when it has one.
struct ZMDecodedImage {
    YxImageDesc m_Format;
    BYTE *m_Pixels = nullptr;
};

// The whole file, false when it cannot be opened or read or is empty.
bool ZMReadWholeFile(const char *iFileName, std::vector<BYTE> &oBytes);
// Writes the block to the file: false when it cannot be opened or written.
bool ZMWriteWholeFile(const char *iFileName, const void *iData, int iSize);
// Writes an encoded file: its size, 0 when nothing was encoded or the file
// cannot be written.
int ZMSaveEncoded(const char *iFileName, const std::vector<BYTE> &iFile, int iSize);
// Copies the block into a new block of the C library's heap.
int ZMHandOutBlock(const std::vector<BYTE> &iBytes, void **oBuffer);
// 32-bit layouts of decoded images: blue, green, red, alpha in memory.
void ZMSetArgbMasks(YxImageDesc &ioFormat, BOOL iAlpha);
void ZMSet555Masks(YxImageDesc &ioFormat);
// The source as 32-bit blue-green-red-alpha pixels in rows of width × 4
// bytes; false for an image that cannot be saved.
bool ZMSource32(const YxImageDesc &iImage, std::vector<BYTE> &oPixels);
// The grey value of a blue-green-red pixel.
inline BYTE ZMLuma(const BYTE *iBgr) {
    return static_cast<BYTE>(0.299 * iBgr[2] + 0.587 * iBgr[1] + 0.114 * iBgr[0]);
}
// Whether a buffer of that many bytes, as a file asks, may be made.
bool ZMIsBufferSizeAcceptable(unsigned long long iBytes);
// Whether the file's image sides can be decoded in memory.
bool ZMIsImageSizeAcceptable(long long iWidth, long long iHeight);

template <class Properties> class ZMImageReaderBase : public ZMBitmapReader {
public:
    ZMImageReaderBase(ZMPluginInfo *iInfo, const char *const *iOptions, int iOptionCount, ZMDWORD iFlags)
        : m_Info(iInfo), m_Options(iOptions), m_OptionCount(iOptionCount), m_Flags(iFlags) {}
    ~ZMImageReaderBase() override { FreeImage(); }
    ZMImageReaderBase(const ZMImageReaderBase &) = delete;
    ZMImageReaderBase &operator=(const ZMImageReaderBase &) = delete;

    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return m_Info; }
    int GetOptionCount() override { return m_OptionCount; }
    // An empty text for an index without an option.
    const char *GetOptionText(int iIndex) override {
        return iIndex >= 0 && iIndex < m_OptionCount ? m_Options[iIndex] : "";
    }
    ZMDWORD GetCapabilities() override { return m_Flags; }

    ZMBitmapProperties *GetDefaultProperties() override { return &m_Properties; }
    // A record of the reader's own size is taken whole, any other one of at
    // least the common part for that part only; the reader keeps its own
    // pixels whatever pointers the record holds.
    void SetDefaultProperties(const ZMBitmapProperties *iProperties) override {
        if (!iProperties || iProperties == &m_Properties ||
            iProperties->m_Size < ZM_BITMAPPROPERTIES_COMMONSIZE)
            return;
        const YxImageDesc own = m_Properties.m_Format;
        void *data = m_Properties.m_Data;
        const int size =
            iProperties->m_Size == sizeof(Properties) ? sizeof(Properties) : ZM_BITMAPPROPERTIES_COMMONSIZE;
        memcpy(static_cast<void *>(&m_Properties), iProperties, size);
        m_Properties.m_Size = sizeof(Properties);
        m_Properties.m_Data = data;
        m_Properties.m_Format.ColorMap = own.ColorMap;
        m_Properties.m_Format.Image = own.Image;
    }
    void FreeBuffer(void *iBuffer) override { free(iBuffer); }

    // The settings a save works with: a copy of the given record completed
    // with the defaults when it holds only the common part.
    static Properties SaveSettings(const ZMBitmapProperties *iSettings) {
        Properties settings;
        if (iSettings && iSettings->m_Size >= ZM_BITMAPPROPERTIES_COMMONSIZE) {
            const int size =
                iSettings->m_Size == sizeof(Properties) ? sizeof(Properties) : ZM_BITMAPPROPERTIES_COMMONSIZE;
            memcpy(static_cast<void *>(&settings), iSettings, size);
            settings.m_Size = sizeof(Properties);
        }
        return settings;
    }
    static bool IsWholeRecord(const ZMBitmapProperties *iSettings) {
        return iSettings && iSettings->m_Size == sizeof(Properties);
    }

protected:
    typedef int (*Decoder)(const BYTE *iData, size_t iSize, ZMDecodedImage &oImage);

    // The whole file through LoadMemory.
    ZMERROR ReadWholeFile(const char *iFileName, YxImageDesc *oDesc) {
        if (!iFileName)
            return ZMIMAGE_NOARGUMENT;
        std::vector<BYTE> bytes;
        if (!ZMReadWholeFile(iFileName, bytes))
            return ZMIMAGE_UNREADABLE;
        return LoadMemory(bytes.data(), static_cast<int>(bytes.size()), oDesc);
    }
    ZMERROR Decode(Decoder iDecoder, const void *iBuffer, int iSize, YxImageDesc *oDesc) {
        if (!iBuffer || iSize <= 0)
            return ZMIMAGE_NOARGUMENT;
        ZMDecodedImage image;
        const int result = iDecoder(static_cast<const BYTE *>(iBuffer), static_cast<size_t>(iSize), image);
        if (result != ZMIMAGE_OK) {
            free(image.m_Pixels);
            free(image.m_Format.ColorMap);
            return result;
        }
        return TakeImage(image, oDesc);
    }

    // The record takes the decoded image; its description is the result.
    ZMERROR TakeImage(const ZMDecodedImage &iImage, YxImageDesc *oDesc) {
        FreeImage();
        m_Properties.m_Format = iImage.m_Format;
        m_Properties.m_Format.Image = iImage.m_Pixels;
        m_Properties.m_Data = iImage.m_Pixels;
        if (oDesc)
            *oDesc = m_Properties.m_Format;
        return ZMIMAGE_OK;
    }
    // Frees the pixels the record still holds.
    void FreeImage() {
        free(m_Properties.m_Data);
        m_Properties.m_Data = nullptr;
        m_Properties.m_Format.Image = nullptr;
        m_Properties.m_Format.ColorMap = nullptr;
    }

    Properties m_Properties;

private:
    ZMPluginInfo *m_Info;
    const char *const *m_Options;
    int m_OptionCount;
    ZMDWORD m_Flags;
};
