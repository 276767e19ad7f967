// AVI videos frame by frame, decoded by the platform.
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMMovieReader.h"
#include "platform/media/media.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <algorithm>

namespace {

constexpr int kCannotOpen = 3;
// Returned for an index outside the movie or when no file is open; a frame within range that fails
// to decode gives kCannotOpen.
constexpr int kNoSuchFrame = 1;

class ZMAviReader : public ZMMovieReader {
public:
    ZMAviReader() : m_Properties("Avi") { m_Properties.m_ReaderGuid = GetInfo()->m_GUID; }

    // The reader is created with new and deletes itself here, so it must not be used or deleted
    // after this call.
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return AviReader::ZMGetPluginInfo(0); }
    ZMDWORD GetCapabilities() override { return ZM_READER_LOADFILE; }

    ZMERROR OpenFile(const char *iFileName) override {
        m_Decoder = iFileName ? media::VideoDecoder::OpenFile(iFileName) : nullptr;
        // The first frame is decoded as part of opening, so a file that opens but yields no
        // picture is refused. Dropping the decoder then makes the frame count and duration 0 and
        // ReadFrame fail.
        if (!m_Decoder || !m_Decoder->ReadFrame(0)) {
            m_Decoder.reset();
            return kCannotOpen;
        }
        YxImageDesc &format = m_Properties.m_Format;
        format.Width = m_Decoder->Width();
        format.Height = m_Decoder->Height();
        format.BitsPerPixel = m_Decoder->BitsPerPixel();
        format.BytesPerLine = m_Decoder->BytesPerLine();
        if (format.BitsPerPixel == 16)
            ZMSet555Masks(format);
        else
            ZMSetArgbMasks(format, FALSE);
        return ZMERR_OK;
    }

    int GetMovieFrameCount() override {
        // The 64-bit count is capped at the largest int before narrowing, and ReadFrame checks its
        // index against this capped value.
        return m_Decoder ? static_cast<int>(std::min<int64_t>(m_Decoder->FrameCount(), 0x7FFFFFFF)) : 0;
    }
    int GetDuration() override {
        return m_Decoder ? static_cast<int>(std::min<int64_t>(m_Decoder->DurationMs(), 0x7FFFFFFF)) : 0;
    }

    // The pixels stay the reader's until the next frame is read.
    ZMERROR ReadFrame(int iFrame, YxImageDesc *oDesc) override {
        if (!m_Decoder || iFrame < 0 || iFrame >= GetMovieFrameCount())
            return kNoSuchFrame;
        const uint8_t *pixels = m_Decoder->ReadFrame(iFrame);
        if (!pixels)
            return kCannotOpen;
        m_Properties.m_Data = const_cast<uint8_t *>(pixels);
        // Points into the decoder's pixels without copying them. The stored description is updated
        // even when the caller passes no oDesc.
        m_Properties.m_Format.Image = const_cast<uint8_t *>(pixels);
        if (oDesc)
            *oDesc = m_Properties.m_Format;
        return ZMERR_OK;
    }

private:
    ZMBitmapProperties m_Properties;
    std::unique_ptr<media::VideoDecoder> m_Decoder;
};

} // namespace

ZMReader *ZMNewAviReader() {
    return new ZMAviReader;
}
