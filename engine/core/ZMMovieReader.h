#pragma once
// The movie readers' interface as the engine calls it: the movie reader
// plug-ins implement it. A frame read fills a picture description whose
// pixels the reader owns until it reads again or is released.

#include "engine/core/ZMReader.h"
#include "foundation/images/YxPixelFormat.h"

class ZMMovieReader : public ZMReader {
public:
    virtual ZMERROR OpenFile(const char *iFileName) = 0;
    virtual int GetMovieFrameCount() = 0;
    // Milliseconds.
    virtual int GetDuration() { return 0; }
    virtual ZMERROR OpenMemory(void *, int) { return ZMERR_NOTIMPLEMENTED; }
    virtual ZMERROR OpenStream(YxStream *) { return ZMERR_NOTIMPLEMENTED; }
    virtual ZMERROR ReadFrame(int iFrame, YxImageDesc *oDesc) = 0;
};
