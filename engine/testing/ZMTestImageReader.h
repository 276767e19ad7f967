#pragma once
// A fake image reader for tests: it reads and writes a small uncompressed
// format, "TIMG", its width, height and bits per pixel (24 or 32) as 32-bit
// little-endian words, then the rows from the top, blue, green, red (and
// alpha) bytes. Tests register it for the extensions they name.

#include "foundation/YxTypes.h"

#include <initializer_list>
#include <string>
#include <vector>

// The file bytes of an image; 24-bit images keep the low three bytes of
// each ARGB pixel.
std::vector<BYTE> ZMMakeTestImage(int iWidth, int iHeight, int iBpp, const std::vector<DWORD> &iArgb);
bool ZMWriteTestImage(const std::string &iPath, int iWidth, int iHeight, int iBpp,
                      const std::vector<DWORD> &iArgb);

// The fake reader serves the given extensions (".tga" or "tga") as bitmap
// reader plug-ins of the process's plug-in manager while this lives.
class ZMTestImageReaders {
public:
    explicit ZMTestImageReaders(std::initializer_list<const char *> iExtensions);
    ~ZMTestImageReaders();
    ZMTestImageReaders(const ZMTestImageReaders &) = delete;
    ZMTestImageReaders &operator=(const ZMTestImageReaders &) = delete;

    // The names and sizes of what the readers read, in order ("memory" for
    // reads from memory).
    static const std::vector<std::string> &GetReads();
};
