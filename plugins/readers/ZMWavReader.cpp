// Wave files: RIFF "WAVE" with a "fmt " and a "data" chunk. PCM data the
// sound buffers play (8 or 16 bits, one or two channels) is handed out as it
// is, in blocks of an eighth of a second; any other data, deeper PCM and
// floating-point samples included, is decoded by the platform to 16-bit
// samples, a second at a time.
#include "foundation/files/YxFile.h"
#include "platform/media/media.h"
#include "plugins/readers/ZMLittleEndian.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"
#include "plugins/readers/ZMSoundReaderBase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The reader's last errors, as the platform's multimedia file services number them.
enum WAV_ERROR {
    kNoError = 0,
    kOutOfMemory = 258,
    kCannotOpen = 259,
    // Covers more than failed reads: missing or short chunks, zero format fields and PCM that
    // cannot be played end here too.
    kCannotRead = 261,
    // Also set when the platform's decoder does not accept the data.
    kNotWave = 272,
};

constexpr size_t kChunkHeader = 8;
// The fields that every "fmt " chunk has. Longer chunks go on with a two-byte count at offset 16
// and that many extra bytes from offset 18.
constexpr size_t kFormatSize = 16;
// Formats whose extra bytes begin with the samples of one block.
constexpr WORD kBlockFormats[] = {0x0002, 0x0011, 0x0031};

// The file or the caller's memory, read at any offset.
class Source {
public:
    virtual ~Source() = default;
    virtual long long Size() = 0;
    // False unless all of it was read.
    virtual bool Read(long long iOffset, void *oBuffer, size_t iLength) = 0;
};

class FileSource : public Source {
public:
    bool Open(const char *iFileName) { return m_File.Open(iFileName, YXFILE_READ); }
    long long Size() override { return m_File.Size(); }
    bool Read(long long iOffset, void *oBuffer, size_t iLength) override {
        // YxFile seeks by int, so an offset above 0x7FFFFFFF is refused rather than cut down to a
        // wrong place. A read of no bytes succeeds if the seek does.
        return iOffset >= 0 && iOffset <= 0x7FFFFFFF &&
               m_File.Seek(static_cast<int>(iOffset), YXSEEK_BEGIN) &&
               (iLength == 0 || m_File.Read(oBuffer, static_cast<int>(iLength)) == static_cast<int>(iLength));
    }

private:
    YxFile m_File;
};

class MemorySource : public Source {
public:
    MemorySource(const BYTE *iData, size_t iSize) : m_Data(iData), m_Size(iSize) {}
    long long Size() override { return static_cast<long long>(m_Size); }
    bool Read(long long iOffset, void *oBuffer, size_t iLength) override {
        // Each test protects the next: once the offset is known to lie within 0 and m_Size, the
        // subtraction cannot wrap. In 100 bytes, a read of 12 at offset 90 fails because only 10
        // are left.
        if (iOffset < 0 || static_cast<unsigned long long>(iOffset) > m_Size || iLength > m_Size - iOffset)
            return false;
        // An empty vector may pass a null buffer, which memcpy must not be given even for no
        // bytes.
        if (iLength > 0)
            memcpy(oBuffer, m_Data + iOffset, iLength);
        return true;
    }

private:
    // Points into the caller's memory without copying it.
    const BYTE *m_Data;
    size_t m_Size;
};

// Finds the chunk of that name between the offsets: the offset and size of
// its content, the size clipped to the end.
bool FindChunk(Source &iSource, const char iName[4], long long iFrom, long long iEnd, long long &oStart,
               long long &oSize) {
    // Stops when fewer than 8 bytes are left for a header. Every step moves forward by at least 8,
    // so chunks of size 0 cannot hold the loop.
    for (long long at = iFrom; at + static_cast<long long>(kChunkHeader) <= iEnd;) {
        BYTE header[kChunkHeader];
        if (!iSource.Read(at, header, kChunkHeader))
            return false;
        const long long size = ZMReadU32(header + 4);
        const long long start = at + kChunkHeader;
        if (memcmp(header, iName, 4) == 0) {
            oStart = start;
            // A chunk that claims 1000 bytes with 600 left before iEnd is reported as 600, so a
            // cut-off file still gives what it has.
            oSize = std::min(size, iEnd - start);
            return true;
        }
        // Chunks are padded to even lengths: content of 5 bytes at offset 20 puts the next header
        // at 26.
        at = start + size + (size & 1);
    }
    return false;
}

class ZMWavReader : public ZMSoundReaderBase {
public:
    ZMWavReader()
        : ZMSoundReaderBase(WavReader::ZMGetPluginInfo(0), ZM_READER_LOADFILE | ZM_READER_LOADMEMORY) {}

    ZMERROR OpenFile(const char *iFileName) override {
        if (!iFileName || !*iFileName)
            return ZMSOUNDREADER_FAILED;
        // From here the previous sound is gone even if the new file fails to open, whereas an
        // empty name leaves it in place.
        Close();
        std::unique_ptr<FileSource> file(new FileSource);
        if (!file->Open(iFileName)) {
            m_Error = kCannotOpen;
            return ZMSOUNDREADER_FAILED;
        }
        m_Source = std::move(file);
        // Kept because OpenCompressed has the platform open the file again by name.
        m_FileName = iFileName;
        return Parse();
    }

    ZMERROR OpenMemory(void *iBuffer, int iSize) override {
        if (!iBuffer || iSize <= 0)
            return ZMSOUNDREADER_FAILED;
        Close();
        // The buffer is not copied, so the caller must keep it alive until the next open or the
        // end of the reader.
        m_Source.reset(new MemorySource(static_cast<const BYTE *>(iBuffer), iSize));
        m_Memory = static_cast<const BYTE *>(iBuffer);
        m_MemorySize = iSize;
        return Parse();
    }

    ZMERROR Decode() override {
        // Reuses one buffer, so the pointer that GetDataBuffer gave out before is no longer valid
        // after this call.
        m_Block.clear();
        if (!m_Source)
            return ZMSOUNDREADER_FAILED;
        if (m_Pcm) {
            // The last block is whatever remains: 6000 bytes in blocks of 2756 come out as 2756,
            // 2756 and 488, then the end is reported.
            const long long n = std::min<long long>(m_BlockSize, m_DataSize - m_Position);
            if (n <= 0)
                return ZMSOUNDREADER_ENDOFDATA;
            m_Block.resize(static_cast<size_t>(n));
            // m_Position moves only after a full read, so a failed block can be asked for again.
            if (!m_Source->Read(m_DataStart + m_Position, m_Block.data(), m_Block.size())) {
                m_Error = kCannotRead;
                m_Block.clear();
                return ZMSOUNDREADER_FAILED;
            }
            m_Position += n;
            return ZMSOUNDREADER_DATAREADY;
        }
        // The byte rate of the decoded format serves as the amount to read, which makes one
        // second: 176400 bytes for 16-bit stereo at 44100 Hz.
        const long read = m_Decoder->Read(m_Block, m_Format.nAvgBytesPerSec);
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
    int GetDataSize() override { return static_cast<int>(std::min<long long>(m_DecodedSize, 0x7FFFFFFF)); }
    int GetDuration() override {
        if (m_Format.nAvgBytesPerSec == 0)
            return 0;
        // Multiplied before dividing to keep the milliseconds: 88200 bytes at 176400 a second give
        // 500, where dividing first would give 0.
        return static_cast<int>(
            std::min<long long>(m_DecodedSize * 1000 / m_Format.nAvgBytesPerSec, 0x7FFFFFFF));
    }

    // A byte position in the data.
    ZMERROR Seek(int iPosition) override {
        // m_Source is set only while a parsed sound is open, as Fail closes it. Past this test the
        // file's byte rate is therefore not zero, and m_Decoder exists whenever m_Pcm is false.
        if (!m_Source || iPosition < 0)
            return ZMSOUNDREADER_FAILED;
        const long long position = std::min<long long>(iPosition, m_DataSize);
        // The position counts bytes of the file's own data, so the file's rate turns it into
        // milliseconds: 16000 at 8000 bytes a second is 2000.
        if (!m_Pcm && !m_Decoder->Seek(position * 1000 / m_FileFormat.nAvgBytesPerSec))
            return ZMSOUNDREADER_FAILED;
        m_Position = position;
        return ZMERR_OK;
    }

private:
    // Leaves m_Error and the formats alone; the zeroed sizes are what make GetDataSize and
    // GetDuration report 0 afterwards.
    void Close() {
        m_Source.reset();
        m_Decoder.reset();
        m_Memory = nullptr;
        m_FileName.clear();
        m_Block.clear();
        m_Position = m_DataSize = m_DecodedSize = 0;
    }

    ZMERROR Fail(int iError) {
        m_Error = iError;
        Close();
        return ZMSOUNDREADER_FAILED;
    }

    ZMERROR Parse() {
        BYTE riff[12];
        if (!m_Source->Read(0, riff, sizeof(riff)) || memcmp(riff, "RIFF", 4) != 0 ||
            memcmp(riff + 8, "WAVE", 4) != 0)
            return Fail(kNotWave);
        // The RIFF size leaves out its own 8-byte header. A field of 5000 in a file of 1044 bytes
        // gives 1044, and bytes beyond the declared end are ignored.
        const long long end =
            std::min<long long>(8 + static_cast<long long>(ZMReadU32(riff + 4)), m_Source->Size());
        long long formatStart = 0, formatSize = 0;
        BYTE format[kFormatSize + 2] = {};
        // The search starts at 12, just behind "WAVE".
        if (!FindChunk(*m_Source, "fmt ", 12, end, formatStart, formatSize) || formatSize < 16 ||
            !m_Source->Read(formatStart, format, kFormatSize))
            return Fail(kCannotRead);
        m_FileFormat = {static_cast<WORD>(ZMReadU16(format)),
                        static_cast<WORD>(ZMReadU16(format + 2)),
                        ZMReadU32(format + 4),
                        ZMReadU32(format + 8),
                        static_cast<WORD>(ZMReadU16(format + 12)),
                        static_cast<WORD>(ZMReadU16(format + 14)),
                        0};
        m_Extra.clear();
        // For PCM any extra bytes are ignored and cbSize stays 0, as it does for chunks too short
        // to hold the count.
        if (m_FileFormat.wFormatTag != ZM_WAVE_FORMAT_PCM && formatSize >= 18) {
            if (!m_Source->Read(formatStart + kFormatSize, format + kFormatSize, 2))
                return Fail(kCannotRead);
            m_FileFormat.cbSize = static_cast<WORD>(ZMReadU16(format + kFormatSize));
            m_Extra.resize(m_FileFormat.cbSize);
            // The extra bytes must lie inside the chunk: a count of 32 in a 20-byte chunk needs 50
            // and fails.
            if (formatSize < 18 + m_FileFormat.cbSize ||
                !m_Source->Read(formatStart + 18, m_Extra.data(), m_Extra.size()))
                return Fail(kCannotRead);
        }
        // The byte rate and block size are divisors in Seek and EstimateDecodedSize, so zeros must
        // not get past this point.
        if (m_FileFormat.nChannels == 0 || m_FileFormat.nSamplesPerSec == 0 ||
            m_FileFormat.nAvgBytesPerSec == 0 || m_FileFormat.nBlockAlign == 0)
            return Fail(kCannotRead);
        // Starts behind the format chunk and its padding, so a "data" chunk placed before "fmt "
        // is not found.
        if (!FindChunk(*m_Source, "data", formatStart + formatSize + (formatSize & 1), end, m_DataStart,
                       m_DataSize))
            return Fail(kCannotRead);
        m_Pcm = IsPlainPcm(m_FileFormat);
        return m_Pcm ? OpenPcm() : OpenCompressed();
    }

    // PCM the sound buffers take as it is.
    static bool IsPlainPcm(const ZMWaveFormat &iFormat) {
        // The block size must agree too, 4 for 16-bit stereo. Extensible files fail on the tag and
        // go to the decoder even when they hold 16-bit PCM.
        return iFormat.wFormatTag == ZM_WAVE_FORMAT_PCM &&
               (iFormat.wBitsPerSample == 8 || iFormat.wBitsPerSample == 16) &&
               iFormat.nChannels <= kMostChannels &&
               iFormat.nBlockAlign == iFormat.nChannels * iFormat.wBitsPerSample / 8;
    }

    ZMERROR OpenPcm() {
        if (!IsPlayable(m_FileFormat.nChannels, m_FileFormat.nSamplesPerSec))
            return Fail(kCannotRead);
        m_Format = m_FileFormat;
        // An eighth of a second, or the whole data if that is shorter: 8-bit mono at 22050 Hz
        // gives 2756 bytes.
        m_BlockSize = std::min<long long>(m_FileFormat.nAvgBytesPerSec / 8, m_DataSize);
        m_DecodedSize = m_DataSize;
        m_Error = kNoError;
        return ZMERR_OK;
    }

    ZMERROR OpenCompressed() {
        // The decoder reads the container on its own, but m_Source stays set because Decode and
        // Seek use it to tell that a sound is open.
        m_Decoder = m_Memory ? media::AudioDecoder::OpenMemory(m_Memory, m_MemorySize)
                             : media::AudioDecoder::OpenFile(m_FileName.c_str());
        if (!m_Decoder || !SetDecodedFormat(m_Decoder->Channels(), m_Decoder->SampleRate()))
            return Fail(kNotWave);
        // Needs the decoded format in m_Format, so it must follow SetDecodedFormat.
        m_DecodedSize = EstimateDecodedSize();
        m_Error = kNoError;
        return ZMERR_OK;
    }

    // The decoded size of the whole data: whole blocks of known samples, else
    // in the ratio of the two byte rates.
    long long EstimateDecodedSize() const {
        const WORD tag = m_FileFormat.wFormatTag;
        const bool blocks =
            std::find(std::begin(kBlockFormats), std::end(kBlockFormats), tag) != std::end(kBlockFormats);
        // Fewer than two extra bytes, or a stored count of 0, falls through to the ratio below.
        const long long perBlock = blocks && m_Extra.size() >= 2 ? ZMReadU16(m_Extra.data()) : 0;
        if (perBlock > 0) {
            // Rounded up, so a partial last block counts as a full one. 1000 bytes in blocks of
            // 256 make 4; at 505 samples each and 2 bytes a sample the result is 4040.
            const long long count = (m_DataSize + m_FileFormat.nBlockAlign - 1) / m_FileFormat.nBlockAlign;
            return count * perBlock * m_Format.nBlockAlign;
        }
        return m_DataSize * m_Format.nAvgBytesPerSec / m_FileFormat.nAvgBytesPerSec;
    }

    std::unique_ptr<Source> m_Source;
    std::unique_ptr<media::AudioDecoder> m_Decoder;
    std::string m_FileName;
    const BYTE *m_Memory = nullptr;
    size_t m_MemorySize = 0;
    ZMWaveFormat m_FileFormat = {};
    std::vector<BYTE> m_Extra;
    std::vector<uint8_t> m_Block;
    long long m_DataStart = 0;
    long long m_DataSize = 0;
    // In bytes as handed out: equal to m_DataSize for plain PCM, an estimate for decoded data.
    long long m_DecodedSize = 0;
    // Counted from m_DataStart in the file's bytes; Decode advances it for plain PCM only.
    long long m_Position = 0;
    long long m_BlockSize = 0;
    bool m_Pcm = false;
    int m_Error = kNoError;
};

} // namespace

ZMReader *ZMNewWavReader() {
    return new ZMWavReader;
}
