/*
 * Writes small uncompressed movies and plays them back through a reader plug-in. OpenFile loads
 * the whole movie into memory, and ReadFrame then hands out views into that buffer without
 * touching the disk. A ZMTestMovieReaders registers the reader for its extensions and removes it
 * when destroyed.
 */
#include "engine/testing/ZMTestMovieReader.h"

#include "engine/core/ZMMovieReader.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/ZMTestPlugins.h"
#include "platform/system/system.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kMagic[4] = {'T', 'M', 'O', 'V'};
constexpr int kHeaderBytes = 16;
constexpr DWORD kMaxSide = 1024;
constexpr DWORD kMaxFrames = 1024;
constexpr DWORD kGuidBase = 0x7E57A710;

DWORD Word(const BYTE *iBytes) {
    // The cast keeps a top byte of 0x80 or more from overflowing an int when shifted by 24.
    return iBytes[0] | iBytes[1] << 8 | iBytes[2] << 16 | static_cast<DWORD>(iBytes[3]) << 24;
}

class TestMovieReader : public ZMMovieReader {
public:
    // Must equal the GUID that ZMRegisterTestReaders builds for the same position.
    explicit TestMovieReader(int iPosition) { m_Info.m_GUID = ZMGUID(kGuidBase, iPosition); }

    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &m_Info; }

    ZMERROR OpenFile(const char *iFileName) override {
        std::ifstream in(sys::HostPath(iFileName ? iFileName : ""), std::ios::binary);
        if (!in)
            return ZMERR_INVALIDFILE;
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Guards the header reads below, which need all 16 bytes.
        if (bytes.size() < kHeaderBytes || memcmp(bytes.data(), kMagic, 4) != 0)
            return ZMERR_INVALIDFILE;
        const DWORD width = Word(&bytes[4]), height = Word(&bytes[8]), frames = Word(&bytes[12]);
        // A 2 x 2 movie of 3 frames needs 4 x 2 x 2 x 3 = 48 bytes after the header. Zero frames
        // are accepted, and ReadFrame then refuses every index.
        if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || frames > kMaxFrames ||
            bytes.size() - kHeaderBytes < 4 * width * height * frames)
            return ZMERR_INVALIDFILE;
        // Members change only after all checks have passed, so a failed open leaves the previously
        // opened movie readable.
        m_Width = static_cast<int>(width);
        m_Height = static_cast<int>(height);
        m_Frames = static_cast<int>(frames);
        m_Pixels.assign(bytes.begin() + kHeaderBytes, bytes.end());
        return ZMERR_OK;
    }

    int GetMovieFrameCount() override { return m_Frames; }

    // The image points into m_Pixels and is not a copy: it lasts until the next successful
    // OpenFile or Release. In a 2 x 2 movie, frame 1 starts at byte 16.
    ZMERROR ReadFrame(int iFrame, YxImageDesc *oDesc) override {
        if (!oDesc || iFrame < 0 || iFrame >= m_Frames)
            return ZMERR_INVALIDPARAMETER;
        *oDesc = YxMakeImageDesc(_32_ARGB8888, m_Width, m_Height,
                                 m_Pixels.data() + 4 * m_Width * m_Height * iFrame);
        return ZMERR_OK;
    }

private:
    ZMPluginInfo m_Info;
    int m_Width = 0;
    int m_Height = 0;
    int m_Frames = 0;
    std::vector<BYTE> m_Pixels;
};

ZMReader *CreateTestMovieReader(int iPosition) {
    return new TestMovieReader(iPosition);
}

} // namespace

bool ZMWriteTestMovie(const std::string &iPath, int iWidth, int iHeight, const std::vector<DWORD> &iFrames) {
    std::vector<BYTE> bytes(kMagic, kMagic + 4);
    // The frame count is derived from the pixel count: 12 pixels at 2 x 2 make 3 frames. Both
    // sides must be at least 1, since their product divides. Pixels left over from an incomplete
    // frame are written but not counted.
    const DWORD header[] = {DWORD(iWidth), DWORD(iHeight), DWORD(iFrames.size() / (iWidth * iHeight))};
    for (DWORD word : header)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(word >> (8 * i)));
    // Low byte first, so each ARGB pixel is stored as blue, green, red, alpha.
    for (DWORD pixel : iFrames)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(pixel >> (8 * i)));
    std::ofstream out(sys::HostPath(iPath.c_str()), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

ZMTestMovieReaders::ZMTestMovieReaders(std::initializer_list<const char *> iExtensions) {
    ZMRegisterTestReaders(ZM_PLUGIN_MOVIE_READER, kGuidBase, iExtensions, CreateTestMovieReader);
}

ZMTestMovieReaders::~ZMTestMovieReaders() {
    // Goes by GUID base, so it removes the plug-ins of every ZMTestMovieReaders alive at that
    // moment.
    ZMUnregisterTestReaders(ZM_PLUGIN_MOVIE_READER, kGuidBase);
}
