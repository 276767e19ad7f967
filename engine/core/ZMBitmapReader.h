#pragma once
// The image readers' interface as the engine calls it: the image reader
// plug-ins implement it. A read fills a picture description whose pixels the
// reader owns until it reads again or is released.

#include "engine/core/ZMReader.h"
#include "foundation/images/YxPixelFormat.h"

#include <memory>

struct ZMBitmapProperties;

class ZMBitmapReader : public ZMReader {
public:
    virtual ZMERROR ReadFile(const char *iFileName, YxImageDesc *oDesc) = 0;
    virtual ZMERROR ReadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) = 0;
    // The reader's own record, valid while the reader lives.
    virtual ZMBitmapProperties *GetBitmapDefaultProperties() = 0;
    virtual void SetBitmapDefaultProperties(const ZMBitmapProperties *iProperties) = 0;
    // Whether saving with these settings keeps an alpha channel.
    virtual BOOL SavesAlpha(const ZMBitmapProperties *) { return FALSE; }
    // A 32-bit image; nonzero on success.
    virtual ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                             const ZMBitmapProperties *iSettings) = 0;
    // A new buffer (ReleaseMemory) in *oBuffer; its size, 0 on failure.
    virtual int SaveMemory(void **oBuffer, const YxImageDesc &iImage,
                           const ZMBitmapProperties *iSettings) = 0;
    virtual void ReleaseMemory(void *iBuffer) = 0;
};

typedef std::unique_ptr<ZMBitmapReader, ZMReaderRelease> ZMBitmapReaderPtr;
