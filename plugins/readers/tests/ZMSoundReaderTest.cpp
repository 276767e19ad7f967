// The wave reader and the reader of other sound files against sox and ffmpeg.
#include "plugins/readers/tests/ReaderTestSupport.h"

#include "platform/testing/ScratchFolder.h"

#include <cmath>
#include <cstdlib>

namespace {

ReaderPtr<ZMSoundReader> WaveReader(int iIndex = 0) {
    return ReaderPtr<ZMSoundReader>(static_cast<ZMSoundReader *>(WavReader::ZMGetReader(iIndex)));
}

struct Decoded {
    Bytes data;
    std::vector<int> blocks;
    ZMERROR last = 0;
};

Decoded DecodeAll(ZMSoundReader &ioReader) {
    Decoded out;
    for (int guard = 0; guard < 100000; ++guard) {
        out.last = ioReader.Decode();
        if (out.last != 0)
            break;
        BYTE *buffer = nullptr;
        int size = 0;
        ioReader.GetDataBuffer(&buffer, &size);
        out.blocks.push_back(size);
        out.data.insert(out.data.end(), buffer, buffer + size);
    }
    return out;
}

// The largest difference of two streams of 16-bit samples over their common part.
int LargestDifference(const Bytes &iA, const Bytes &iB) {
    int worst = 0;
    for (size_t i = 0; i + 1 < std::min(iA.size(), iB.size()); i += 2) {
        const int a = static_cast<int16_t>(iA[i] | iA[i + 1] << 8);
        const int b = static_cast<int16_t>(iB[i] | iB[i + 1] << 8);
        worst = std::max(worst, std::abs(a - b));
    }
    return worst;
}

TEST(WaveReader, PcmComesInEighthsOfASecond) {
    ScratchFolder folder;
    const std::string path = folder / "one.wav";
    RunTool("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 1.1 sine 440");
    const Bytes raw = RunTool("sox '" + path + "' -t raw -");
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        auto reader = WaveReader();
        Bytes file = ReadBytes(path);
        ASSERT_EQ(memory ? reader->OpenMemory(file.data(), static_cast<int>(file.size()))
                         : reader->OpenFile(path.c_str()),
                  0);
        ZMWaveFormat format;
        ASSERT_EQ(reader->GetWaveFormat(&format), 0);
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        EXPECT_EQ(format.nBlockAlign, 4);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(reader->GetDataSize(), 194040);
        EXPECT_EQ(reader->GetDuration(), 1100);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        EXPECT_EQ(decoded.data, raw);
        ASSERT_EQ(decoded.blocks.size(), 9u);
        EXPECT_EQ(decoded.blocks[0], 22050);
        EXPECT_EQ(decoded.blocks.back(), 194040 - 8 * 22050);
        ASSERT_EQ(reader->Seek(176400), 0);
        EXPECT_EQ(DecodeAll(*reader).data, Bytes(raw.begin() + 176400, raw.end()));
    }
}

TEST(WaveReader, ALongFileHasItsSizeAndDuration) {
    ScratchFolder folder;
    const std::string path = folder / "long.wav";
    RunTool("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 60 sine 300");
    auto reader = WaveReader();
    ASSERT_EQ(reader->OpenFile(path.c_str()), 0);
    EXPECT_EQ(reader->GetDataSize(), 10584000);
    EXPECT_EQ(reader->GetDuration(), 60000);
}

struct CompressedCase {
    const char *label;
    const char *soxOptions;
    int tolerance;
};

class CompressedWave : public ::testing::TestWithParam<CompressedCase> {};

TEST_P(CompressedWave, DecodesTo16BitSamplesLikeSox) {
    const CompressedCase &c = GetParam();
    ScratchFolder folder;
    const std::string pcm = folder / "pcm.wav", path = folder / "packed.wav";
    RunTool("sox -n -r 8000 -c 1 -b 16 '" + pcm + "' synth 1.3 sine 440 gain -3");
    RunTool("sox '" + pcm + "' " + c.soxOptions + " '" + path + "'");
    const Bytes raw = RunTool("sox '" + path + "' -t raw -e signed -b 16 -");
    auto reader = WaveReader();
    ASSERT_EQ(reader->OpenFile(path.c_str()), 0);
    ZMWaveFormat format;
    reader->GetWaveFormat(&format);
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.nAvgBytesPerSec, 16000u);
    const Decoded decoded = DecodeAll(*reader);
    EXPECT_EQ(decoded.last, -2);
    // Whole blocks of the last packet may add a few samples.
    EXPECT_GE(decoded.data.size(), raw.size());
    EXPECT_LE(decoded.data.size(), raw.size() + 2048);
    EXPECT_LE(LargestDifference(decoded.data, raw), c.tolerance);
    EXPECT_GE(reader->GetDataSize(), static_cast<int>(raw.size()));
    EXPECT_LE(reader->GetDataSize(), static_cast<int>(raw.size()) + 2048);
    EXPECT_EQ(reader->GetDuration(), static_cast<int>(reader->GetDataSize() * 1000LL / 16000));
}

// The platform's ADPCM decoders round their steps otherwise than sox's: the
// samples drift apart by a few tens of 32768 at most.
INSTANTIATE_TEST_SUITE_P(
    Formats, CompressedWave,
    ::testing::Values(CompressedCase{"msAdpcm", "-e ms-adpcm", 64},
                      CompressedCase{"imaAdpcm", "-e ima-adpcm", 64}, CompressedCase{"muLaw", "-e u-law", 0},
                      CompressedCase{"aLaw", "-e a-law", 0}, CompressedCase{"gsm", "-e gsm-full-rate", 0}),
    [](const ::testing::TestParamInfo<CompressedCase> &iInfo) { return std::string(iInfo.param.label); });

TEST(WaveReader, RefusesWhatIsNotAWaveFile) {
    ScratchFolder folder;
    const std::string pcm = folder / "good.wav";
    RunTool("sox -n -r 8000 -c 1 -b 16 '" + pcm + "' synth 0.1 sine 440");
    const Bytes good = ReadBytes(pcm);
    Bytes otherForm = good;
    memcpy(&otherForm[8], "AVI ", 4);
    Bytes zeroRate = good;
    memset(&zeroRate[24], 0, 4);
    Bytes noData = good;
    noData.resize(40);
    Bytes huge = good;
    memset(&huge[4], 0xFF, 4);
    memset(&huge[40], 0xFF, 4);
    struct Case {
        const char *label;
        Bytes file;
        ZMERROR expected;
    } cases[] = {{"another RIFF form", otherForm, -1},
                 {"zero rate", zeroRate, -1},
                 {"no data chunk", noData, -1},
                 {"three bytes", Bytes(good.begin(), good.begin() + 3), -1},
                 {"sizes past the end", huge, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto reader = WaveReader();
        Bytes file = c.file;
        EXPECT_EQ(reader->OpenMemory(file.data(), static_cast<int>(file.size())), c.expected);
        WriteBytes(folder / "case.wav", c.file);
        auto byName = WaveReader();
        EXPECT_EQ(byName->OpenFile((folder / "case.wav").c_str()), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(byName->GetDataSize(), static_cast<int>(good.size()) - 44);
            EXPECT_EQ(DecodeAll(*byName).data.size(), good.size() - 44);
        }
    }
    auto reader = WaveReader();
    EXPECT_EQ(reader->OpenFile(nullptr), -1);
    EXPECT_EQ(reader->OpenFile(""), -1);
    EXPECT_EQ(reader->OpenFile((folder / "none.wav").c_str()), -1);
    EXPECT_EQ(reader->OpenMemory(nullptr, 10), -1);
    EXPECT_EQ(reader->Decode(), -1);
}

double ProbedSeconds(const std::string &iPath) {
    return std::atof(
        ToolText("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + iPath + "'")
            .c_str());
}

TEST(OtherSoundFiles, DecodeByContentIn22050ByteBlocks) {
    ScratchFolder folder;
    for (const char *encoding : {"mp3", "ogg", "flac"}) {
        SCOPED_TRACE(encoding);
        const std::string made = folder / (std::string("made.") + encoding);
        RunTool("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1.3:sample_rate=44100 -ac 2 '" +
                made + "'");
        // The decoder goes by the content: the name says nothing.
        const std::string path = folder / "sound.snd";
        WriteBytes(path, ReadBytes(made));
        const Bytes raw = RunTool("ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -");
        ReaderPlugins plugins;
        ReaderPtr<ZMSoundReader> reader = plugins.Create<ZMSoundReader>("snd", ZM_PLUGIN_SOUND_READER);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetCapabilities(), 0u);
        ASSERT_EQ(reader->OpenFile(path.c_str()), 0);
        ZMWaveFormat format;
        reader->GetWaveFormat(&format);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        const int duration = reader->GetDuration();
        EXPECT_NEAR(duration, ProbedSeconds(path) * 1000, 1.0);
        const long long bytes = static_cast<long long>(duration) * 176400 / 1000;
        EXPECT_EQ(reader->GetDataSize(), (bytes + 3) / 4 * 4);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        EXPECT_EQ(decoded.data, raw);
        ASSERT_GE(decoded.blocks.size(), 2u);
        for (size_t i = 0; i + 1 < decoded.blocks.size(); ++i)
            EXPECT_EQ(decoded.blocks[i], 22050);
        EXPECT_EQ(decoded.blocks.back(), static_cast<int>(raw.size() - 22050 * (decoded.blocks.size() - 1)));
        EXPECT_EQ(reader->Seek(0), 0);
        EXPECT_EQ(DecodeAll(*reader).data.size(), raw.size());
    }
    auto reader = WaveReader(2);
    Bytes some(100);
    EXPECT_NE(reader->OpenMemory(some.data(), 100), 0);
    EXPECT_NE(reader->OpenFile((folder / "none.mp3").c_str()), 0);
}

} // namespace
