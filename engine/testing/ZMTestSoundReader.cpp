/*
 * Provides a scripted sound reader plug-in and the functions that write the files it reads.
 * ZMTestSoundReaders registers the factory. A reader takes its bytes from a file or from memory,
 * Parse splits them into format, duration and samples, and Decode then gives out one block per
 * call for GetDataBuffer to fetch. The readers share one static ReaderRecord, which holds the
 * script they obey and the counts and openings that tests look at.
 */
#include "engine/testing/ZMTestSoundReader.h"

#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMSoundReader.h"
#include "engine/testing/ZMTestPlugins.h"
#include "platform/system/system.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr char kMagic[4] = {'T', 'S', 'N', 'D'};
constexpr int kHeaderWords = 7;
// The magic and seven words: 4 + 4 * 7 = 32 bytes before the samples.
constexpr int kHeaderBytes = 4 + 4 * kHeaderWords;
// Registration, unregistration and the GUID each reader reports must all use this same base.
constexpr DWORD kGuidBase = 0x7E575D00;

struct ReaderRecord {
    ZMTestSoundReaderScript script;
    int decodes = 0;
    int live = 0;
    std::vector<std::string> openings;
};

ReaderRecord &Record() {
    static ReaderRecord record;
    return record;
}

// The bytes 44 AC 00 00 give 0xAC44, or 44100. The top byte is widened to DWORD first, because as
// an int a value from 0x80 up would be shifted into the sign bit.
DWORD Word(const BYTE *iBytes) {
    return iBytes[0] | iBytes[1] << 8 | iBytes[2] << 16 | static_cast<DWORD>(iBytes[3]) << 24;
}

void PutWord(std::vector<BYTE> &ioBytes, DWORD iValue) {
    for (int i = 0; i < 4; ++i)
        ioBytes.push_back(static_cast<BYTE>(iValue >> (8 * i)));
}

class TestSoundReader : public ZMSoundReader {
public:
    explicit TestSoundReader(int iPosition) {
        m_Info.m_GUID = ZMGUID(kGuidBase, iPosition);
        ++Record().live;
    }
    ~TestSoundReader() override { --Record().live; }

    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &m_Info; }
    ZMDWORD GetCapabilities() override { return ZM_READER_CANLOADMEMORY; }

    ZMERROR OpenFile(const char *iFileName) override {
        std::ifstream in(sys::HostPath(iFileName ? iFileName : ""), std::ios::binary);
        if (!in)
            return ZMERR_INVALIDFILE;
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Noted after the file could be opened but before it is parsed, so a damaged file is
        // listed and a missing one is not.
        Record().openings.push_back(std::string("file ") + iFileName);
        return Parse(bytes.data(), static_cast<int>(bytes.size()));
    }
    ZMERROR OpenMemory(void *iBuffer, int iSize) override {
        Record().openings.push_back("memory " + std::to_string(iSize));
        return Parse(static_cast<const BYTE *>(iBuffer), iSize);
    }
    // The order of the checks decides which answer wins: throwing, then failure, then not ready,
    // then end of data.
    ZMERROR Decode() override {
        // Held by reference, so a change that m_OnDecode makes to the script already applies to
        // this decode.
        const ZMTestSoundReaderScript &script = Record().script;
        // Counts this reader's decodes over its whole life; Stop and Seek do not restart it, while
        // the record's count covers all readers.
        const int decode = m_Decodes++;
        if (script.m_OnDecode)
            script.m_OnDecode(decode);
        // Counted after the callback, so a decode held there is not yet in GetDecodeCount.
        ++Record().decodes;
        if (script.m_Throw)
            throw std::runtime_error("damaged sound");
        if (!m_Open || (script.m_FailFrom >= 0 && decode >= script.m_FailFrom))
            return ZMSOUNDREADER_FAILED;
        // With m_NotReady at 2, decodes 0 and 1 answer not ready and decode 2 gives the first
        // block.
        if (decode < script.m_NotReady)
            return ZMSOUNDREADER_NOTREADY;
        if (m_Position >= static_cast<int>(m_Data.size()))
            return ZMSOUNDREADER_ENDOFDATA;
        // 2500 bytes in blocks of 1024 come out as 1024, 1024 and 452, then end of data. The block
        // size must be above 0, or the position would not advance.
        const int size = std::min(script.m_BlockSize, static_cast<int>(m_Data.size()) - m_Position);
        m_Block.assign(m_Data.begin() + m_Position, m_Data.begin() + m_Position + size);
        m_Position += size;
        return ZMSOUNDREADER_DATAREADY;
    }
    // The pointer goes into m_Block and holds until the next decode that yields data. Other
    // answers from Decode leave the previous block available here.
    ZMERROR GetDataBuffer(BYTE **oBuffer, int *oSize) override {
        if (m_Block.empty())
            return ZMERR_NOTFOUND;
        *oBuffer = m_Block.data();
        *oSize = static_cast<int>(m_Block.size());
        return ZMERR_OK;
    }
    ZMERROR GetWaveFormat(ZMWaveFormat *oFormat) override {
        *oFormat = m_Format;
        return ZMERR_OK;
    }
    int GetDataSize() override {
        const int stated = Record().script.m_StatedSize;
        // A stated 0 is passed on as it is; only a negative value gives the true size.
        return stated < 0 ? static_cast<int>(m_Data.size()) : stated;
    }
    int GetDuration() override { return m_Duration; }
    ZMERROR Play() override { return m_Open ? ZMERR_OK : ZMERR_INVALIDOPERATION; }
    ZMERROR Stop() override {
        m_Position = 0;
        return ZMERR_OK;
    }
    ZMERROR Pause() override { return ZMERR_OK; }
    ZMERROR Resume() override { return ZMERR_OK; }
    ZMERROR Seek(int iPosition) override {
        // The position is a byte offset into the samples, kept between 0 and their size; at the
        // size, the next block is end of data.
        m_Position = std::clamp(iPosition, 0, static_cast<int>(m_Data.size()));
        return ZMERR_OK;
    }

private:
    ZMERROR Parse(const BYTE *iBytes, int iSize) {
        // A bare header is accepted; the sound then has no samples.
        if (!iBytes || iSize < kHeaderBytes || std::memcmp(iBytes, kMagic, 4) != 0)
            return ZMERR_INVALIDFILE;
        const BYTE *word = iBytes + 4;
        // Clears the fields that the header does not carry.
        m_Format = {};
        m_Format.wFormatTag = static_cast<WORD>(Word(word));
        m_Format.nChannels = static_cast<WORD>(Word(word + 4));
        m_Format.nSamplesPerSec = Word(word + 8);
        m_Format.nAvgBytesPerSec = Word(word + 12);
        m_Format.nBlockAlign = static_cast<WORD>(Word(word + 16));
        m_Format.wBitsPerSample = static_cast<WORD>(Word(word + 20));
        m_Duration = static_cast<int>(Word(word + 24));
        // The samples are copied, so the caller may free its buffer once OpenMemory returns.
        m_Data.assign(iBytes + kHeaderBytes, iBytes + iSize);
        m_Open = TRUE;
        return ZMERR_OK;
    }

    ZMPluginInfo m_Info;
    ZMWaveFormat m_Format = {};
    int m_Duration = 0;
    std::vector<BYTE> m_Data;
    std::vector<BYTE> m_Block;
    int m_Position = 0;
    int m_Decodes = 0;
    BOOL m_Open = FALSE;
};

ZMReader *CreateTestSoundReader(int iPosition) {
    return new TestSoundReader(iPosition);
}

} // namespace

std::vector<BYTE> ZMMakeTestSound(const ZMWaveFormat &iFormat, int iDurationMs,
                                  const std::vector<BYTE> &iData) {
    std::vector<BYTE> bytes(kMagic, kMagic + 4);
    // The order of these words must match the offsets that Parse reads.
    for (DWORD word : {DWORD(iFormat.wFormatTag), DWORD(iFormat.nChannels), iFormat.nSamplesPerSec,
                       iFormat.nAvgBytesPerSec, DWORD(iFormat.nBlockAlign), DWORD(iFormat.wBitsPerSample),
                       static_cast<DWORD>(iDurationMs)})
        PutWord(bytes, word);
    bytes.insert(bytes.end(), iData.begin(), iData.end());
    return bytes;
}

bool ZMWriteTestSound(const std::string &iPath, const ZMWaveFormat &iFormat, int iDurationMs,
                      const std::vector<BYTE> &iData) {
    std::vector<BYTE> bytes = ZMMakeTestSound(iFormat, iDurationMs, iData);
    std::ofstream out(sys::HostPath(iPath.c_str()), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

ZMTestSoundReaders::ZMTestSoundReaders(std::initializer_list<const char *> iExtensions) {
    ZMRegisterTestReaders(ZM_PLUGIN_SOUND_READER, kGuidBase, iExtensions, CreateTestSoundReader);
    // Puts back the default script and zero counts, so a test sets its script after this
    // constructor. Readers from before must be released by then, or their destructors would take
    // the live count below zero.
    Record() = ReaderRecord();
}

ZMTestSoundReaders::~ZMTestSoundReaders() {
    ZMUnregisterTestReaders(ZM_PLUGIN_SOUND_READER, kGuidBase);
}

ZMTestSoundReaderScript &ZMTestSoundReaders::Script() {
    return Record().script;
}

int ZMTestSoundReaders::GetDecodeCount() {
    return Record().decodes;
}

int ZMTestSoundReaders::GetLiveReaders() {
    return Record().live;
}

const std::vector<std::string> &ZMTestSoundReaders::GetOpenings() {
    return Record().openings;
}
