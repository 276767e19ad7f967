// The reader of every sound file no other reader claims ("*"): the platform
// decodes it by its content, whatever its name, into 16-bit blocks of
// 22050 bytes, the remainder last.
#include "platform/media/media.h"

#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"
#include "plugins/readers/ZMSoundReaderBase.h"

#include <algorithm>

namespace {

constexpr size_t kBlockSize = 22050;
// The general failure code of the platform's stream services.
constexpr ZMERROR kGeneralFailure = static_cast<ZMERROR>(0x80004005);

class ZMMediaSoundReader : public ZMSoundReaderBase {
public:
    // Opened by file name only: no capability flags.
    ZMMediaSoundReader() : ZMSoundReaderBase(WavReader::ZMGetPluginInfo(1), 0) {}

    ZMERROR OpenFile(const char *iFileName) override {
        m_Decoder = iFileName && *iFileName ? media::AudioDecoder::OpenFile(iFileName) : nullptr;
        if (!m_Decoder || !SetDecodedFormat(m_Decoder->Channels(), m_Decoder->SampleRate())) {
            m_Decoder.reset();
            return kGeneralFailure;
        }
        return ZMERR_OK;
    }
    ZMERROR OpenMemory(void *, int) override { return kGeneralFailure; }

    ZMERROR Decode() override {
        if (!m_Decoder)
            return kGeneralFailure;
        m_Block.clear();
        const long read = m_Decoder->Read(m_Block, kBlockSize);
        if (read < 0)
            return ZMSOUNDREADER_FAILED;
        return read == 0 ? ZMSOUNDREADER_ENDOFDATA : ZMSOUNDREADER_DATAREADY;
    }
    ZMERROR GetDataBuffer(BYTE **oBuffer, int *oSize) override {
        if (oBuffer)
            *oBuffer = m_Block.data();
        if (oSize)
            *oSize = static_cast<int>(m_Block.size());
        return ZMERR_OK;
    }
    // Bytes of the announced length, rounded up to a multiple of 4.
    int GetDataSize() override {
        const long long bytes = static_cast<long long>(GetDuration()) * m_Format.nAvgBytesPerSec / 1000;
        return static_cast<int>(std::min<long long>((bytes + 3) & ~3LL, 0x7FFFFFFC));
    }
    int GetDuration() override {
        return m_Decoder ? static_cast<int>(std::clamp<int64_t>(m_Decoder->DurationMs(), 0, 0x7FFFFFFF)) : 0;
    }
    ZMERROR Seek(int iMilliseconds) override {
        return m_Decoder && m_Decoder->Seek(iMilliseconds) ? ZMERR_OK : kGeneralFailure;
    }

private:
    std::unique_ptr<media::AudioDecoder> m_Decoder;
    std::vector<uint8_t> m_Block;
};

} // namespace

ZMReader *ZMNewMediaSoundReader() {
    return new ZMMediaSoundReader;
}
