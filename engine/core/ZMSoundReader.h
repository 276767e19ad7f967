#pragma once
// The sound readers' interface as the wave sound calls it: the sound reader
// plug-ins implement it. A reader decodes its sound block by block; the
// wave sound takes each block and writes it into its source. A reader may
// also report an error by throwing, which the wave sound catches.

#include "engine/core/ZMReader.h"
#include "engine/core/ZMWaveFormat.h"

// What ZMSoundReader::Decode reports.
enum ZM_SOUNDREADER_STATE {
    ZMSOUNDREADER_DATAREADY = 0,
    ZMSOUNDREADER_FAILED = -1,
    ZMSOUNDREADER_ENDOFDATA = -2,
    ZMSOUNDREADER_NOTREADY = -3,
};

class ZMSoundReader : public ZMReader {
public:
    // 0 on success.
    virtual ZMERROR OpenFile(const char *iFileName) = 0;
    // Decodes the next block: one of ZM_SOUNDREADER_STATE.
    virtual ZMERROR Decode() = 0;
    // The decoded block, the same one until the next decode; 0 on success.
    virtual ZMERROR GetDataBuffer(BYTE **oBuffer, int *oSize) = 0;
    virtual ZMERROR GetWaveFormat(ZMWaveFormat *oFormat) = 0;
    // Bytes of decoded sound in all, below 1 when the reader cannot tell.
    virtual int GetDataSize() = 0;
    // Milliseconds.
    virtual int GetDuration() = 0;
    // Start, end (and rewind), hold and continue decoding.
    virtual ZMERROR Play() = 0;
    virtual ZMERROR Stop() = 0;
    virtual ZMERROR Pause() = 0;
    virtual ZMERROR Resume() = 0;
    virtual ZMERROR Seek(int iPosition) = 0;
    // A sound held in memory; 0 on success.
    virtual ZMERROR OpenMemory(void *, int) { return ZMERR_OK; }
};
