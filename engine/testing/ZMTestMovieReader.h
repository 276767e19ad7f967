#pragma once
// A fake movie reader for tests: "TMOV", width, height and frame count as
// 32-bit little-endian words, then each frame's 32-bit pixels from the top.
// Tests register it for the extensions they name.

#include "foundation/YxTypes.h"

#include <initializer_list>
#include <string>
#include <vector>

// iFrames holds width x height pixels per frame, frame after frame.
bool ZMWriteTestMovie(const std::string &iPath, int iWidth, int iHeight, const std::vector<DWORD> &iFrames);

// The fake reader serves the given extensions as movie reader plug-ins of
// the process's plug-in manager while this lives.
class ZMTestMovieReaders {
public:
    explicit ZMTestMovieReaders(std::initializer_list<const char *> iExtensions);
    ~ZMTestMovieReaders();
    ZMTestMovieReaders(const ZMTestMovieReaders &) = delete;
    ZMTestMovieReaders &operator=(const ZMTestMovieReaders &) = delete;
};
