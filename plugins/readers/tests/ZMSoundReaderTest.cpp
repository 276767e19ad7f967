// The wave reader and the reader of other sound files against sox and ffmpeg.
#include "plugins/readers/tests/ReaderTestSupport.h"

#include "platform/testing/ScratchFolder.h"

#include <cmath>
#include <cstdlib>

namespace {

// Makes sound files with sox and ffmpeg, decodes them with the readers and compares the samples
// with what the same tools decode from the same file. A test opens a reader, from memory or by
// name, then asks for its output format, size and duration, and drains it through DecodeAll until
// Decode returns something other than 0. An end of -2 is the normal end of the data. Formats whose
// decoders may round differently are compared by LargestDifference, the others byte for byte.
// Further tests alter headers or join streams to see what is refused and what is still played.
ReaderPtr<ZMSoundReader> WaveReader(int iIndex = 0) {
    return ReaderPtr<ZMSoundReader>(static_cast<ZMSoundReader *>(WavReader::ZMGetReader(iIndex)));
}

// Opens the reader on the file's bytes or on the file itself.
int OpenFrom(ZMSoundReader &ioReader, bool iMemory, Bytes &iFile, const std::string &iPath) {
    // The callers expect the same results from both ways, so iPath must already hold the same
    // bytes as iFile.
    return iMemory ? ioReader.OpenMemory(iFile.data(), static_cast<int>(iFile.size()))
                   : ioReader.OpenFile(iPath.c_str());
}

// The joined output, the size of each block in order, and the code that ended the loop. The block
// sizes add up to data.size(). If last is still 0, the round limit was reached before the reader
// reported an end.
struct Decoded {
    Bytes data;
    std::vector<int> blocks;
    ZMERROR last = 0;
};

Decoded DecodeAll(ZMSoundReader &ioReader) {
    Decoded out;
    // The limit keeps a reader that never ends from hanging the test: last then stays 0 and the
    // callers' check for -2 fails.
    for (int guard = 0; guard < 100000; ++guard) {
        out.last = ioReader.Decode();
        // Any code but 0 stops the loop before the buffer is fetched, so a failing call adds
        // neither data nor a block.
        if (out.last != 0)
            break;
        BYTE *buffer = nullptr;
        int size = 0;
        ioReader.GetDataBuffer(&buffer, &size);
        out.blocks.push_back(size);
        // Copied before the next Decode, so the result does not depend on the reader leaving an
        // earlier block untouched.
        out.data.insert(out.data.end(), buffer, buffer + size);
    }
    return out;
}

// The largest difference of two streams of 16-bit samples over their common part.
int LargestDifference(const Bytes &iA, const Bytes &iB) {
    int worst = 0;
    // An odd last byte and the tail of the longer stream are ignored, so missing samples go
    // unnoticed here. Callers have to check the sizes themselves.
    for (size_t i = 0; i + 1 < std::min(iA.size(), iB.size()); i += 2) {
        // Low byte first; the cast brings back the sign, so FF FF becomes 65535 and then -1. The
        // difference is taken in int, where even 32767 against -32768 gives 65535 without
        // overflow.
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
        ASSERT_EQ(OpenFrom(*reader, memory, file, path), 0);
        ZMWaveFormat format;
        ASSERT_EQ(reader->GetWaveFormat(&format), 0);
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        EXPECT_EQ(format.nBlockAlign, 4);
        EXPECT_EQ(format.wBitsPerSample, 16);
        // 1.1 seconds are 48510 frames of 4 bytes, 194040 in all.
        EXPECT_EQ(reader->GetDataSize(), 194040);
        EXPECT_EQ(reader->GetDuration(), 1100);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        EXPECT_EQ(decoded.data, raw);
        ASSERT_EQ(decoded.blocks.size(), 9u);
        // An eighth of 176400 bytes is 22050, which is not a multiple of the 4-byte frame. A block
        // can therefore end between the two channels of a frame, and only the joined data is sure
        // to hold whole frames. Eight full blocks leave 17640 bytes for the ninth.
        EXPECT_EQ(decoded.blocks[0], 22050);
        EXPECT_EQ(decoded.blocks.back(), 194040 - 8 * 22050);
        // The position is in bytes of output: 176400 is one second in, and the last 17640 bytes
        // must follow. The reader has just reported its end, so the seek must also make it decode
        // again.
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
    // 60 seconds of 176400 bytes. Turned into milliseconds, the size times 1000 is 10584000000,
    // more than 32 bits hold, so a duration worked out in plain int would come out wrong.
    EXPECT_EQ(reader->GetDataSize(), 10584000);
    EXPECT_EQ(reader->GetDuration(), 60000);
}

// The label becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores. The tolerance is the largest difference allowed between two 16-bit samples, and 0
// asks for identical ones.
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
    // Repeatable: sox dithers with random noise, which would move the
    // decoders' largest difference from run to run.
    RunTool("sox -R -n -r 8000 -c 1 -b 16 '" + pcm + "' synth 1.3 sine 440 gain -3");
    RunTool("sox -R '" + pcm + "' " + c.soxOptions + " '" + path + "'");
    // The reference is sox's decoding of the packed file, not the PCM it was made from, so the
    // loss of the encoding does not count as a difference.
    const Bytes raw = RunTool("sox -R '" + path + "' -t raw -e signed -b 16 -");
    Bytes file = ReadBytes(path);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        auto reader = WaveReader();
        ASSERT_EQ(OpenFrom(*reader, memory, file, path), 0);
        ZMWaveFormat format;
        reader->GetWaveFormat(&format);
        // The format describes what Decode delivers, not what the file stores: plain PCM of 16
        // bits, here 8000 mono samples of 2 bytes a second, 16000 bytes.
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nBlockAlign, 2);
        EXPECT_EQ(format.nAvgBytesPerSec, 16000u);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        // Whole blocks of the last packet may add a few samples.
        EXPECT_GE(decoded.data.size(), raw.size());
        // 2048 bytes are 1024 samples of this mono stream. Both bounds are needed because the
        // comparison below looks at the common part only.
        EXPECT_LE(decoded.data.size(), raw.size() + 2048);
        EXPECT_LE(LargestDifference(decoded.data, raw), c.tolerance);
        EXPECT_GE(reader->GetDataSize(), static_cast<int>(raw.size()));
        EXPECT_LE(reader->GetDataSize(), static_cast<int>(raw.size()) + 2048);
        // The duration must follow from the size the reader itself reports, padding included. The
        // bare 1.3 seconds would be 20800 bytes and 1300 ms.
        EXPECT_EQ(reader->GetDuration(), static_cast<int>(reader->GetDataSize() * 1000LL / 16000));
    }
}

// The platform's ADPCM decoders round their steps otherwise than sox's: the
// samples drift apart by a few tens of 32768 at most.
INSTANTIATE_TEST_SUITE_P(
    Formats, CompressedWave,
    ::testing::Values(CompressedCase{"msAdpcm", "-e ms-adpcm", 64},
                      CompressedCase{"imaAdpcm", "-e ima-adpcm", 64}, CompressedCase{"muLaw", "-e u-law", 0},
                      CompressedCase{"aLaw", "-e a-law", 0}, CompressedCase{"gsm", "-e gsm-full-rate", 0}),
    [](const ::testing::TestParamInfo<CompressedCase> &iInfo) { return std::string(iInfo.param.label); });

struct DeepCase {
    const char *label;
    // Makes the file %s: two channels of 44100 Hz, different in each.
    const char *command;
    // The format tag and sample depth that the tool must have written. They are checked before
    // decoding, since a tool that chose another header would leave the intended case untested.
    unsigned fileTag;
    int fileBits;
};

class DeepWave : public ::testing::TestWithParam<DeepCase> {};

// Deeper and floating-point samples come as 16 bits: sox's own 16-bit
// samples round where the platform truncates, a step of 1 at most.
TEST_P(DeepWave, ComesAs16BitSamplesLikeSox) {
    const DeepCase &c = GetParam();
    ScratchFolder folder;
    const std::string path = folder / "deep.wav";
    char command[512];
    // The command is itself the format string, so it needs exactly one %s, and any other percent
    // sign in it would have to be doubled. Anything beyond 511 characters is cut off, which bounds
    // the length of the folder's path.
    snprintf(command, sizeof(command), c.command, path.c_str());
    RunTool(command);
    Bytes file = ReadBytes(path);
    // The tag at 20 and the depth at 34 are read at fixed places, which holds when the format
    // chunk comes right after the 12-byte RIFF header. The last byte read is 35, hence at least
    // 36.
    ASSERT_GE(file.size(), 36u);
    ASSERT_EQ(file[20] | file[21] << 8, static_cast<int>(c.fileTag)) << "the tool wrote another format";
    ASSERT_EQ(file[34] | file[35] << 8, c.fileBits);
    // -D turns off sox's dither, whose noise would otherwise be added when the samples are cut to
    // 16 bits and could break the limit of 1.
    const Bytes raw = RunTool("sox -D '" + path + "' -t raw -e signed -b 16 -");
    // Half a second is 22050 frames of 4 bytes, 88200 in all. This makes sure that the reference
    // itself is complete.
    ASSERT_EQ(raw.size(), 4u * 22050);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        auto reader = WaveReader();
        ASSERT_EQ(OpenFrom(*reader, memory, file, path), 0);
        ZMWaveFormat format;
        reader->GetWaveFormat(&format);
        EXPECT_EQ(format.wFormatTag, 1);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nBlockAlign, 4);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        EXPECT_EQ(reader->GetDataSize(), static_cast<int>(raw.size()));
        EXPECT_EQ(reader->GetDuration(), 500);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        // The sizes must match exactly, as the comparison below would pass over a missing tail.
        ASSERT_EQ(decoded.data.size(), raw.size());
        EXPECT_LE(LargestDifference(decoded.data, raw), 1);
    }
}

// The two tones differ so that swapped or mixed channels go far beyond a difference of 1. The
// wavpcm type keeps sox to the plain tags 1 and 3, while the ffmpeg cases expect the extensible
// tag 0xFFFE, so 24-bit and float samples are tried under both kinds of header.
INSTANTIATE_TEST_SUITE_P(
    Formats, DeepWave,
    ::testing::Values(
        DeepCase{"pcm24",
                 "sox -n -r 44100 -c 2 -b 24 -e signed -t wavpcm '%s' synth 0.5 sine 440 sine 660 gain -1", 1,
                 24},
        DeepCase{"pcm32",
                 "sox -n -r 44100 -c 2 -b 32 -e signed -t wavpcm '%s' synth 0.5 sine 440 sine 660 gain -1", 1,
                 32},
        DeepCase{
            "float32",
            "sox -n -r 44100 -c 2 -b 32 -e floating-point -t wavpcm '%s' synth 0.5 sine 440 sine 660 gain -1",
            3, 32},
        DeepCase{"pcm24Extensible",
                 "ffmpeg -v error -f lavfi -i 'sine=440:d=0.5:r=44100' -f lavfi -i 'sine=660:d=0.5:r=44100' "
                 "-filter_complex amerge -c:a pcm_s24le '%s'",
                 0xFFFE, 24},
        DeepCase{"float32Extensible",
                 "ffmpeg -v error -f lavfi -i 'sine=440:d=0.5:r=44100' -f lavfi -i 'sine=660:d=0.5:r=44100' "
                 "-filter_complex amerge -c:a pcm_f32le '%s'",
                 0xFFFE, 32}),
    [](const ::testing::TestParamInfo<DeepCase> &iInfo) { return std::string(iInfo.param.label); });

// Rates and channel counts the sound buffers cannot play are refused at the
// opening, whatever the data: 16-bit PCM and A-law, whose samples the
// platform decodes.
TEST(WaveReader, RefusesRatesTheSoundBuffersCannotPlay) {
    ScratchFolder folder;
    const std::string pcm = folder / "pcm.wav", alaw = folder / "alaw.wav";
    RunTool("sox -n -r 8000 -c 1 -b 16 '" + pcm + "' synth 0.2 sine 440");
    RunTool("sox '" + pcm + "' -e a-law '" + alaw + "'");
    // Both limits are tried from either side: 100 and 200000 Hz open, 99 and 200001 do not. At
    // 2^30 Hz the 16-bit file needs 2^31 bytes a second, one more than a signed 32-bit number
    // holds.
    struct Case {
        const char *label;
        std::string path;
        unsigned rate;
        ZMERROR expected;
    } cases[] = {
        {"pcm at 2^30 Hz", pcm, 1u << 30, -1},    {"pcm at 99 Hz", pcm, 99, -1},
        {"pcm at 100 Hz", pcm, 100, 0},           {"pcm at 200000 Hz", pcm, 200000, 0},
        {"pcm at 200001 Hz", pcm, 200001, -1},    {"a-law at 2^30 Hz", alaw, 1u << 30, -1},
        {"a-law at 200001 Hz", alaw, 200001, -1}, {"a-law at 100 Hz", alaw, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Bytes file = ReadBytes(c.path);
        // Bytes per sample as the file stores them: 16 / 8 = 2 for PCM, 8 / 8 = 1 for A-law. With
        // one channel this is also the size of a frame.
        const int sampleBytes = file[34] / 8;
        for (int i = 0; i < 4; ++i) {
            // Writes the rate low byte first: 200001 is 0x30D41 and goes in as 41 0D 03 00. The
            // bytes a second at 28 are changed along with it, so that the header stays consistent
            // and a refusal comes from the rate alone.
            file[24 + i] = static_cast<unsigned char>(c.rate >> 8 * i);
            file[28 + i] = static_cast<unsigned char>(c.rate * sampleBytes >> 8 * i);
        }
        auto reader = WaveReader();
        ASSERT_EQ(reader->OpenMemory(file.data(), static_cast<int>(file.size())), c.expected);
        if (c.expected != 0)
            continue;
        ZMWaveFormat format;
        reader->GetWaveFormat(&format);
        EXPECT_EQ(format.nSamplesPerSec, c.rate);
        // Two bytes a sample for A-law too, since the decoded format counts: at 100 Hz that file's
        // header says 100 bytes a second and the reader must say 200.
        EXPECT_EQ(format.nAvgBytesPerSec, c.rate * 2);
        // The 1600 samples last 8 ms at 200000 Hz, the shortest case, so whole milliseconds still
        // come out above 0.
        EXPECT_GT(reader->GetDuration(), 0);
        EXPECT_EQ(DecodeAll(*reader).last, -2);
    }
}

// MPEG audio stored in a wave file (tag 0x55): a stereo stream of 8000 Hz
// followed by a mono one and by a mono one of 16000 Hz, as a damaged or
// joined file has them.
Bytes MakeJoinedMp3Wave(const ScratchFolder &iFolder) {
    Bytes data;
    const char *const parts[] = {"-ac 2 -ar 8000", "-ac 1 -ar 8000", "-ac 1 -ar 16000"};
    for (int i = 0; i < 3; ++i) {
        const std::string part = iFolder / ("part" + std::to_string(i) + ".mp3");
        // The mono parts mix both tones into one channel. Without the Xing frame and the ID3v2 tag
        // a part begins directly with its audio frames, so the parts can be joined end to end.
        RunTool("ffmpeg -v error -f lavfi -i 'sine=440:d=0.5:r=16000' -f lavfi -i 'sine=660:d=0.5:r=16000' "
                "-filter_complex amerge " +
                std::string(parts[i]) + " -c:a libmp3lame -b:a 32k -write_xing 0 -id3v2_version 0 '" + part +
                "'");
        const Bytes bytes = ReadBytes(part);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0};
    // Tag, channels, rate, bytes a second, block align, bits, extra size.
    const unsigned format[] = {0x55, 2, 8000, 4000, 1, 0, 0};
    // The field widths add up to 18, the chunk size written in the header above. A field added or
    // widened here needs that number changed as well.
    const int sizes[] = {2, 2, 4, 4, 2, 2, 2};
    for (int i = 0; i < 7; ++i)
        for (int b = 0; b < sizes[i]; ++b)
            file.push_back(static_cast<unsigned char>(format[i] >> 8 * b));
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    for (int b = 0; b < 4; ++b)
        file.push_back(static_cast<unsigned char>(data.size() >> 8 * b));
    file.insert(file.end(), data.begin(), data.end());
    // The RIFF size counts everything after its own 8-byte header, so it can be filled in only now
    // that the data is in place.
    const size_t riff = file.size() - 8;
    for (int b = 0; b < 4; ++b)
        file[4 + b] = static_cast<unsigned char>(riff >> 8 * b);
    return file;
}

TEST(WaveReader, FramesOfAnotherLayoutOrRateComeInTheOpeningsFormat) {
    ScratchFolder folder;
    Bytes file = MakeJoinedMp3Wave(folder);
    WriteBytes(folder / "joined.wav", file);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "file");
        auto reader = WaveReader();
        ASSERT_EQ(OpenFrom(*reader, memory, file, folder / "joined.wav"), 0);
        // The set-up is the stream's as the platform probes it: the first
        // frames' stereo, the first or the last frames' rate.
        ZMWaveFormat format;
        reader->GetWaveFormat(&format);
        EXPECT_EQ(format.nChannels, 2);
        const size_t rate = format.nSamplesPerSec;
        ASSERT_TRUE(rate == 8000 || rate == 16000) << rate;
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        // Three half seconds, each with the coder's delay and padding.
        const size_t frames = decoded.data.size() / 4;
        // Frames are counted at the output rate whichever part they came from: at 8000 Hz the
        // bounds are 12000 and 20000. Later parts passed on at their own rate or channel count
        // would shift this count.
        EXPECT_GE(frames, rate * 3 / 2);
        EXPECT_LE(frames, rate * 5 / 2);
        auto sample = [&](size_t iFrame, int iChannel) {
            // Interleaved stereo with 2 bytes a sample: frame 10 of the right channel starts at 4
            // * 10 + 2 = 42.
            const size_t at = 4 * iFrame + 2 * iChannel;
            return static_cast<int16_t>(decoded.data[at] | decoded.data[at + 1] << 8);
        };
        int differing = 0, monoDiffering = 0;
        // From 0.25 to 0.45 seconds, well inside the stereo part. At 8000 Hz these are frames 2000
        // to 3599, and more than 800 of the 1600 must differ between the sides.
        for (size_t f = rate / 4; f < rate * 9 / 20; ++f)
            differing += sample(f, 0) != sample(f, 1);
        // A tenth of a second around the middle of the output. With 1.5 to 2.5 seconds in all, the
        // middle lies between 0.75 and 1.25, after the half second of stereo, where both remaining
        // parts are mono.
        for (size_t f = frames / 2 - rate / 20; f < frames / 2 + rate / 20; ++f)
            monoDiffering += sample(f, 0) != sample(f, 1);
        EXPECT_GT(differing, static_cast<int>(rate / 10)) << "the stereo part has two tones";
        EXPECT_EQ(monoDiffering, 0) << "the mono part is the same on both sides";
    }
}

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
    // The cut falls inside the header of the data chunk: its name at 36 to 39 is still there, its
    // size at 40 is gone.
    noData.resize(40);
    Bytes huge = good;
    // The RIFF size and the data size both claim 0xFFFFFFFF bytes. Such a file still opens, and
    // the reader must count only the bytes really present after the 44-byte header.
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
    // No opening on this reader has succeeded, so Decode must give the error -1 and not the -2
    // that marks the end of the data.
    EXPECT_EQ(reader->Decode(), -1);
}

double ProbedSeconds(const std::string &iPath) {
    // The options strip ffprobe's section and key names, so the text starts with the number. If
    // there is none, atof gives 0 and the caller's comparison fails.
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
        // No record has the extension "snd", so the manager falls back to the sound reader
        // registered for "*".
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
        // The size is worked out from the duration in whole milliseconds and rounded up to a
        // 4-byte frame: 1305 ms would give 230202 bytes, rounded to 230204. It is an estimate, so
        // it is not compared with the length of the decoded data.
        EXPECT_EQ(reader->GetDataSize(), (bytes + 3) / 4 * 4);
        const Decoded decoded = DecodeAll(*reader);
        EXPECT_EQ(decoded.last, -2);
        EXPECT_EQ(decoded.data, raw);
        ASSERT_GE(decoded.blocks.size(), 2u);
        for (size_t i = 0; i + 1 < decoded.blocks.size(); ++i)
            EXPECT_EQ(decoded.blocks[i], 22050);
        // The last block holds what remains after the full ones, so a block size that varied on
        // the way would show here or in the loop above.
        EXPECT_EQ(decoded.blocks.back(), static_cast<int>(raw.size() - 22050 * (decoded.blocks.size() - 1)));
        EXPECT_EQ(reader->Seek(0), 0);
        EXPECT_EQ(DecodeAll(*reader).data.size(), raw.size());
    }
    // Index 2 also makes the reader of other sound files. A hundred zero bytes and a missing file
    // must both be refused, with whatever error code.
    auto reader = WaveReader(2);
    Bytes some(100);
    EXPECT_NE(reader->OpenMemory(some.data(), 100), 0);
    EXPECT_NE(reader->OpenFile((folder / "none.mp3").c_str()), 0);
}

} // namespace
