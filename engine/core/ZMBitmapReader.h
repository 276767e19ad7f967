#pragma once
// The image readers' interface as the engine calls it: the image reader
// plug-ins implement it. A read fills a picture description whose pixels the
// reader owns until it reads again or is released.

#include "engine/core/ZMReader.h"
#include "foundation/images/YxPixelFormat.h"

#include <memory>

class YxStream;
struct ZMBitmapProperties;

// What a bitmap reader answers for a load it does not offer.
constexpr ZMERROR ZM_BITMAPREADER_NOTPROVIDED = 7;

class ZMBitmapReader : public ZMReader {
public:
    virtual ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) = 0;
    virtual ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) = 0;
    // Reserved: no reader loads in the background, and nothing asks one to.
    virtual int LoadAsync(ZMDWORD, ZMDWORD) { return 0; }
    // The reader's own record, valid while the reader lives.
    virtual ZMBitmapProperties *GetDefaultProperties() = 0;
    virtual void SetDefaultProperties(const ZMBitmapProperties *iProperties) = 0;
    // Whether saving with these settings keeps an alpha channel.
    virtual BOOL SavesAlpha(const ZMBitmapProperties *) { return FALSE; }
    // A 32-bit image; nonzero on success.
    virtual ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                             const ZMBitmapProperties *iSettings) = 0;
    // A new buffer (FreeBuffer) in *oBuffer; its size, 0 on failure.
    virtual int SaveMemory(void **oBuffer, const YxImageDesc &iImage,
                           const ZMBitmapProperties *iSettings) = 0;
    virtual void FreeBuffer(void *iBuffer) = 0;
    // No image reader reads streams (none announces ZM_READER_LOADSTREAM).
    virtual ZMERROR LoadStream(YxStream *, YxImageDesc *) { return ZM_BITMAPREADER_NOTPROVIDED; }
};

typedef std::unique_ptr<ZMBitmapReader, ZMReaderRelease> ZMBitmapReaderPtr;
