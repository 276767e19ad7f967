#pragma once
// What the image forms of state chunks ask of the image readers, which are
// plug-ins of the engine core. The engine core installs its implementation
// at start-up; until then no reader loads or saves anything.

#include "foundation/YxTypes.h"
#include "foundation/images/YxPixelFormat.h"

class ZMBitmapReader;
struct ZMBitmapProperties;

class ZMChunkImageServices {
public:
    // Loads an image file held in memory with the bitmap reader of the
    // extension (the reader of that GUID first when given). The pixels are a
    // new block (delete[]) in oDesc; null when no reader loads it.
    virtual BYTE *LoadImage(const char *iExtension, const ZMGUID *iReader, const void *iData, int iSize,
                            YxImageDesc *oDesc) = 0;
    // Saves a 32-bit image with the reader into a new block (delete[]) and
    // tells the reader's extension (three characters and a NUL), its GUID
    // and whether the saved form keeps the alpha; 0 when nothing was saved.
    virtual int SaveImage(ZMBitmapReader *iReader, const ZMBitmapProperties *iSettings,
                          const YxImageDesc &iImage, BYTE **oData, char oExtension[4], ZMGUID *oGuid,
                          BOOL *oKeepsAlpha) = 0;

protected:
    ~ZMChunkImageServices() = default;
};

// Null restores the stand-in that has no readers.
void ZMSetChunkImageServices(ZMChunkImageServices *iServices);
ZMChunkImageServices *ZMGetChunkImageServices();
