#pragma once
// A fake sound reader for tests: it reads "TSND" files, the sound's wave
// format (tag, channels, samples per second, average bytes per second,
// block align, bits per sample) and its duration in milliseconds as 32-bit
// little-endian words, then the sample bytes, and decodes them in blocks.
// What the readers do wrong, for tests of the callers, is set in the script.
// Tests register it for the extensions they name.

#include "engine/core/ZMWaveFormat.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

std::vector<BYTE> ZMMakeTestSound(const ZMWaveFormat &iFormat, int iDurationMs,
                                  const std::vector<BYTE> &iData);
bool ZMWriteTestSound(const std::string &iPath, const ZMWaveFormat &iFormat, int iDurationMs,
                      const std::vector<BYTE> &iData);

// How every reader made from now on behaves.
struct ZMTestSoundReaderScript {
    int m_BlockSize = 1024;
    // What GetDataSize answers: the true size for -1, 0 for a reader that
    // cannot tell, or any size a damaged file states.
    int m_StatedSize = -1;
    // From this decode on (counted from 0) every decode fails; -1 never.
    int m_FailFrom = -1;
    // Decodes answered "not ready" before the first block.
    int m_NotReady = 0;
    // Decode throws.
    BOOL m_Throw = FALSE;
    // Called at the start of every decode with its number (from 0), on the
    // thread that decodes: a test holds a loader thread there.
    std::function<void(int)> m_OnDecode;
};

// The fake reader serves the given extensions (".wav" or "wav") as sound
// reader plug-ins of the process's plug-in manager while this lives.
class ZMTestSoundReaders {
public:
    explicit ZMTestSoundReaders(std::initializer_list<const char *> iExtensions);
    ~ZMTestSoundReaders();
    ZMTestSoundReaders(const ZMTestSoundReaders &) = delete;
    ZMTestSoundReaders &operator=(const ZMTestSoundReaders &) = delete;

    static ZMTestSoundReaderScript &Script();
    // Decode calls of all readers, and readers not yet released.
    static int GetDecodeCount();
    static int GetLiveReaders();
    // "file <name>" or "memory <size>" for each opening, in order.
    static const std::vector<std::string> &GetOpenings();
};
