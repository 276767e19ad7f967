// Buffers rendered on the loopback device and read back from the capture.

#include "platform/sound/sound_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr float kPi = 3.14159265358979f;

// One 2-byte channel, so bytes are twice the frames: at 22050 Hz a second takes 44100 bytes.
snd::WaveFormat Mono16(uint32_t rate) {
    snd::WaveFormat format;
    format.channels = 1;
    format.samplesPerSecond = rate;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.bytesPerSecond = rate * 2;
    return format;
}

// Each test writes samples into a buffer, renders a stretch of time by hand and then measures the
// capture, so results depend on frames rendered and not on the clock.
class SoundBufferTest : public ::testing::Test {
protected:
    SoundBufferTest() {
        // Chosen before CreateDevice, because an engine settles on loopback or system output when
        // it is opened.
        snd::SelectBackend(snd::Backend::Headless);
        snd::headless::Reset();
        EXPECT_EQ(snd::CreateDevice(m_Device), snd::Result::Ok);
        m_Device->SetCooperativeLevel(nullptr, snd::kCooperativePriority);
        snd::BufferDesc primary;
        // Without the 3D flag GetListener returns null, and m_Listener with it.
        primary.flags = snd::kBufferPrimary | snd::kBufferControl3D | snd::kBufferControlVolume;
        EXPECT_EQ(m_Device->CreateBuffer(primary, m_Primary), snd::Result::Ok);
        m_Listener = m_Primary->GetListener();
    }

    std::unique_ptr<snd::Buffer> Make(uint32_t flags, const snd::WaveFormat &format, uint32_t bytes) {
        snd::BufferDesc desc;
        // Volume and frequency control are added for every buffer; pan and 3D are left to the
        // test, so their absence can be checked as well.
        desc.flags = flags | snd::kBufferControlVolume | snd::kBufferControlFrequency;
        desc.bytes = bytes;
        desc.format = &format;
        std::unique_ptr<snd::Buffer> buffer;
        EXPECT_EQ(m_Device->CreateBuffer(desc, buffer), snd::Result::Ok);
        return buffer;
    }

    // Samples written from the byte offset on, through a lock that may wrap.
    static void Write(snd::Buffer &buffer, uint32_t offset, const std::vector<int16_t> &samples) {
        void *first = nullptr, *second = nullptr;
        uint32_t firstSize = 0, secondSize = 0;
        const uint32_t bytes = uint32_t(samples.size() * 2);
        ASSERT_EQ(buffer.Lock(offset, bytes, &first, &firstSize, &second, &secondSize, 0), snd::Result::Ok);
        std::memcpy(first, samples.data(), firstSize);
        // The second part is null when the region does not pass the end of the ring. When it does,
        // this part starts at byte 0 of the ring and takes the samples after the first firstSize
        // bytes.
        if (second)
            std::memcpy(second, reinterpret_cast<const uint8_t *>(samples.data()) + firstSize, secondSize);
        EXPECT_EQ(buffer.Unlock(first, firstSize, second, secondSize), snd::Result::Ok);
    }

    static std::vector<int16_t> Tone(float hertz, uint32_t rate, uint32_t frames, float amplitude = 0.8f) {
        std::vector<int16_t> samples(frames);
        // The wave starts at phase zero. At the default amplitude its crest is 0.8 * 32767, about
        // 26214, which comes back as 0.8 in the capture.
        for (uint32_t i = 0; i < frames; ++i)
            samples[i] = int16_t(std::lround(amplitude * 32767.0f * std::sin(2 * kPi * hertz * i / rate)));
        return samples;
    }

    // The loudest sample of a channel after the first frames.
    static float Peak(int channel, size_t skip = 441) {
        // Channels alternate, left at even and right at odd places. The default skip of 441 frames
        // is 10 ms, so the onset is not measured: the left channel is read from index 882. A
        // capture shorter than that gives 0.
        const std::vector<float> &capture = snd::headless::Capture();
        float peak = 0;
        for (size_t i = skip * 2 + channel; i < capture.size(); i += 2)
            peak = std::max(peak, std::fabs(capture[i]));
        return peak;
    }

    static int RisingCrossings(int channel) {
        const std::vector<float> &capture = snd::headless::Capture();
        int crossings = 0;
        // Starts at the second frame so that there is one before it to compare with. A 1000 Hz
        // tone rises through zero about 100 times in 100 ms.
        for (size_t i = 2 + channel; i < capture.size(); i += 2)
            crossings += capture[i - 2] < 0 && capture[i] >= 0;
        return crossings;
    }

    std::unique_ptr<snd::Device> m_Device;
    std::unique_ptr<snd::Buffer> m_Primary;
    // Belongs to the engine, which the device and the primary buffer above keep alive.
    snd::Listener *m_Listener = nullptr;
};

TEST_F(SoundBufferTest, VolumeAndPanScaleTheChannels) {
    // Volume and pan are in hundredths of a decibel: -602 gives 10^(-6.02 / 20) = 0.5. A positive
    // pan lowers the left channel and a negative one the right, while the other side stays at full
    // level.
    const struct {
        int32_t volume, pan;
        float left, right;
    } cases[] = {{0, 0, 1.0f, 1.0f},
                 {-602, 0, 0.5f, 0.5f},
                 {0, 602, 0.5f, 1.0f},
                 {0, -602, 1.0f, 0.5f},
                 {0, snd::kPanRight, 0.0f, 1.0f}};
    for (const auto &c : cases) {
        // Each case measures its own sound: the capture is emptied here, and the buffer of the
        // case before was destroyed at the end of its turn.
        snd::headless::Capture().clear();
        auto buffer = Make(snd::kBufferControlPan, Mono16(44100), 44100 * 2);
        Write(*buffer, 0, Tone(1000, 44100, 44100));
        ASSERT_EQ(buffer->SetVolume(c.volume), snd::Result::Ok);
        ASSERT_EQ(buffer->SetPan(c.pan), snd::Result::Ok);
        buffer->Play(0);
        snd::headless::RenderMilliseconds(100);
        EXPECT_NEAR(Peak(0), 0.8f * c.left, 0.008f) << c.volume << " " << c.pan;
        EXPECT_NEAR(Peak(1), 0.8f * c.right, 0.008f) << c.volume << " " << c.pan;
    }
}

TEST_F(SoundBufferTest, AFrequencyChangesThePitchAndZeroIsTheOwnRate) {
    // The tone is 1000 Hz when played at 22050. At 44100 it is heard at 2000 Hz, 200 crossings in
    // 100 ms, and at 11025 at 500 Hz, 50 crossings.
    const struct {
        uint32_t frequency;
        int crossings;
    } cases[] = {{0, 100}, {22050, 100}, {44100, 200}, {11025, 50}};
    for (const auto &c : cases) {
        snd::headless::Capture().clear();
        // Two seconds of sound, so that even at double speed the buffer does not end within the
        // 100 ms rendered.
        auto buffer = Make(0, Mono16(22050), 22050 * 2 * 2);
        Write(*buffer, 0, Tone(1000, 22050, 22050 * 2));
        ASSERT_EQ(buffer->SetFrequency(c.frequency), snd::Result::Ok);
        buffer->Play(0);
        snd::headless::RenderMilliseconds(100);
        EXPECT_NEAR(RisingCrossings(0), c.crossings, 2) << c.frequency;
    }
    auto buffer = Make(0, Mono16(22050), 100);
    // 99 is refused although 0 is accepted: zero is the request for the buffer's own rate, not a
    // very low frequency.
    EXPECT_EQ(buffer->SetFrequency(99), snd::Result::InvalidParam);
    EXPECT_EQ(buffer->SetFrequency(200001), snd::Result::InvalidParam);
}

TEST_F(SoundBufferTest, TheCursorFollowsWhatWasHeard) {
    auto buffer = Make(0, Mono16(22050), 22050 * 2);
    // Starts at 1 so that the check for 0 shows the position was really written.
    uint32_t play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    buffer->Play(snd::kPlayLooping);
    snd::headless::RenderMilliseconds(100);
    buffer->GetCurrentPosition(&play, &write);
    // 100 ms at 22050 Hz are 2205 frames of 2 bytes. The cursor counts bytes of the buffer, not
    // frames of the 44100 Hz output.
    EXPECT_EQ(play, 4410u);
    EXPECT_GT(write, play) << "the queued bytes are ahead";
    EXPECT_EQ(buffer->GetStatus(), snd::kStatusPlaying | snd::kStatusLooping);
    buffer->Stop();
    snd::headless::RenderMilliseconds(50);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 4410u) << "a stopped buffer keeps its place";
    // Byte 1001 lies inside a 2-byte frame, so the position falls back to that frame's start at
    // 1000.
    EXPECT_EQ(buffer->SetCurrentPosition(1001), snd::Result::Ok);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 1000u) << "whole frames";
}

TEST_F(SoundBufferTest, ABufferThatDoesNotLoopEndsAtItsLastWholeFrame) {
    // 1001 bytes hold 500 frames.
    auto buffer = Make(0, Mono16(44100), 1001);
    // 16384 is heard as 0.5, well above the 0.4 counted below. The buffer has the rate of the mix,
    // so each of its frames is one frame of the capture.
    std::vector<int16_t> ones(500, 16384);
    Write(*buffer, 0, ones);
    buffer->Play(0);
    // Twice the length of the buffer, so its end is passed and the status and cursor have gone
    // back to 0.
    snd::headless::Render(1000);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    uint32_t play = 1;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    const std::vector<float> &capture = snd::headless::Capture();
    int heard = 0;
    for (size_t i = 0; i < capture.size(); i += 2)
        heard += capture[i] > 0.4f;
    EXPECT_EQ(heard, 500);
}

TEST_F(SoundBufferTest, DataWrittenThroughAWrappedLockPlaysInOrder) {
    auto buffer = Make(0, Mono16(44100), 2000);
    std::vector<int16_t> ramp(400);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(50 * (i + 1));
    // 1600 bytes from byte 1200: 800 bytes to the end, 800 from the start.
    Write(*buffer, 1200, std::vector<int16_t>(ramp.begin(), ramp.begin() + 400));
    ASSERT_EQ(buffer->SetCurrentPosition(1200), snd::Result::Ok);
    // Looping carries playback from byte 1200 past the end to byte 0, the order in which the ramp
    // was written.
    buffer->Play(snd::kPlayLooping);
    snd::headless::Render(400);
    const std::vector<float> &capture = snd::headless::Capture();
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_NEAR(capture[i * 2], ramp[i] / 32768.0f, 1e-4f) << i;
}

TEST_F(SoundBufferTest, LocksAreCheckedAndHoldTheFeeder) {
    auto buffer = Make(0, Mono16(44100), 1000);
    void *first = nullptr, *second = nullptr;
    uint32_t firstSize = 0, secondSize = 0;
    // An offset equal to the size is already outside, as is a length one byte over it. A length of
    // zero is refused unless the whole buffer is asked for, and then the length is ignored.
    EXPECT_EQ(buffer->Lock(1000, 4, &first, &firstSize, &second, &secondSize, 0), snd::Result::InvalidParam);
    EXPECT_EQ(buffer->Lock(0, 1001, &first, &firstSize, &second, &secondSize, 0), snd::Result::InvalidParam);
    EXPECT_EQ(buffer->Lock(0, 0, &first, &firstSize, &second, &secondSize, 0), snd::Result::InvalidParam);
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstSize, &second, &secondSize, snd::kLockEntireBuffer),
              snd::Result::Ok);
    EXPECT_EQ(firstSize, 1000u);
    EXPECT_EQ(second, nullptr);
    int16_t outside = 0;
    // A pointer from outside the ring is refused without ending the lock, so the proper Unlock
    // that follows still succeeds.
    EXPECT_EQ(buffer->Unlock(&outside, 2, nullptr, 0), snd::Result::InvalidParam);
    EXPECT_EQ(buffer->Unlock(first, firstSize, second, secondSize), snd::Result::Ok);
    EXPECT_EQ(buffer->Unlock(first, firstSize, second, secondSize), snd::Result::InvalidParam) << "once";
}

TEST_F(SoundBufferTest, ADuplicateSharesTheBytesAndPlaysOnItsOwn) {
    auto original = Make(0, Mono16(44100), 44100);
    std::unique_ptr<snd::Buffer> copy;
    ASSERT_EQ(m_Device->DuplicateBuffer(original.get(), copy), snd::Result::Ok);
    // Written to the original after the duplicate was made, so hearing the tone from the copy
    // shows that the bytes are shared and not copied.
    Write(*original, 0, Tone(1000, 44100, 22050));
    copy->Play(0);
    snd::headless::RenderMilliseconds(50);
    EXPECT_NEAR(Peak(0), 0.8f, 0.01f);
    EXPECT_EQ(original->GetStatus(), 0u);
    uint32_t play = 1;
    original->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    // Half a second was written and 50 ms played, so the copy is still in the middle of its sound
    // when the original goes.
    original.reset();
    EXPECT_EQ(copy->GetStatus(), snd::kStatusPlaying) << "the copy outlives its original";
}

TEST_F(SoundBufferTest, APointBufferFallsOffWithDistanceBeyondItsMinimum) {
    const float distances[] = {1.0f, 4.0f};
    float peaks[2] = {};
    for (int i = 0; i < 2; ++i) {
        snd::headless::Capture().clear();
        auto buffer = Make(snd::kBufferControl3D, Mono16(44100), 44100 * 2);
        Write(*buffer, 0, Tone(1000, 44100, 44100));
        ASSERT_EQ(buffer->SetMinDistance(1.0f, snd::kApplyImmediate), snd::Result::Ok);
        ASSERT_EQ(buffer->SetPosition({0, 0, distances[i]}, snd::kApplyImmediate), snd::Result::Ok);
        buffer->Play(0);
        snd::headless::RenderMilliseconds(100);
        peaks[i] = Peak(0);
    }
    // The listener is at the origin. At the minimum distance of 1 the gain is 1, at 4 it is 1 / (1
    // + 3) = 0.25. Taking the ratio cancels whatever level the panning gives both.
    EXPECT_NEAR(peaks[1] / peaks[0], 0.25f, 0.01f);
}

TEST_F(SoundBufferTest, DeferredSettingsWaitForTheCommit) {
    auto buffer = Make(snd::kBufferControl3D | snd::kBufferMuteAtMaxDistance, Mono16(44100), 44100 * 2);
    Write(*buffer, 0, Tone(1000, 44100, 44100));
    buffer->SetMinDistance(5.0f, snd::kApplyImmediate);
    buffer->SetMaxDistance(10.0f, snd::kApplyImmediate);
    buffer->SetPosition({0, 0, 5}, snd::kApplyImmediate);
    // Once committed, this puts the listener 15 units from the buffer at 5, past its maximum of
    // 10. Until then the distance is 5, the minimum, where nothing is lost.
    m_Listener->SetPosition({0, 0, 20}, snd::kApplyDeferred);
    buffer->Play(snd::kPlayLooping);
    snd::headless::RenderMilliseconds(50);
    EXPECT_GT(Peak(0), 0.1f) << "the listener has not moved yet";
    m_Listener->CommitDeferredSettings();
    snd::headless::Capture().clear();
    snd::headless::RenderMilliseconds(50);
    // Exactly zero: clamping at the maximum distance alone would leave a gain of 5 / (5 + 5) =
    // 0.5, so the silence comes from the mute flag. Peak skips the first 10 ms, where the change
    // may still be heard.
    EXPECT_EQ(Peak(0), 0.0f) << "beyond the maximum distance, muted";
}

TEST_F(SoundBufferTest, RequestsAreCheckedAndLogged) {
    snd::WaveFormat format = Mono16(22050);
    snd::BufferDesc desc;
    desc.format = &format;
    desc.bytes = 100;
    std::unique_ptr<snd::Buffer> buffer;
    // Each refused case breaks one rule and is otherwise a good request, so the result shows which
    // check caught it. The descriptor points at the format, so changing the bits below changes the
    // request.
    const struct {
        uint32_t flags, bytes, descSize;
        uint16_t bits;
        snd::Result result;
    } cases[] = {
        {snd::kBufferHardware, 100, 20, 16, snd::Result::Unsupported},
        {snd::kBufferSoftware, 3, 20, 16, snd::Result::InvalidParam},
        {snd::kBufferSoftware, 100, 24, 16, snd::Result::InvalidParam},
        {snd::kBufferSoftware, 100, 20, 12, snd::Result::BadFormat},
        {snd::kBufferDeferred, 100, 36, 16, snd::Result::Ok},
    };
    for (const auto &c : cases) {
        desc.flags = c.flags;
        desc.bytes = c.bytes;
        desc.descSize = c.descSize;
        format.bitsPerSample = c.bits;
        EXPECT_EQ(m_Device->CreateBuffer(desc, buffer), c.result) << c.flags << " " << c.bytes;
    }
    // The last case is the newest entry in the log.
    EXPECT_EQ(snd::headless::Calls().back(), "CreateBuffer flags=0x40000 bytes=100 desc=36");
    snd::headless::FailNext("CreateBuffer", snd::Result::OutOfMemory);
    EXPECT_EQ(m_Device->CreateBuffer(desc, buffer), snd::Result::OutOfMemory);
    EXPECT_EQ(m_Device->CreateBuffer(desc, buffer), snd::Result::Ok) << "only the next call";
    // The descriptor still carries the flags of the last case, which include neither pan nor 3D
    // control.
    EXPECT_EQ(buffer->SetPan(0), snd::Result::ControlUnavailable);
    EXPECT_EQ(buffer->SetPosition({}, snd::kApplyImmediate), snd::Result::ControlUnavailable);
}

} // namespace

namespace {

// OpenAL Soft reads its output drivers once, at its first call.
const bool kNullOutput = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

// The system back end on OpenAL Soft's null output: the feeder thread plays
// a buffer to its end without anyone rendering.
TEST(SoundSystemTest, TheFeederPlaysABufferToItsEnd) {
    // Checked first, since without the null driver the test would need a real sound device.
    ASSERT_TRUE(kNullOutput);
    snd::SelectBackend(snd::Backend::System);
    std::unique_ptr<snd::Device> device;
    ASSERT_EQ(snd::CreateDevice(device), snd::Result::Ok);
    snd::WaveFormat format = Mono16(22050);
    snd::BufferDesc desc;
    desc.flags = snd::kBufferControlVolume;
    // 2205 frames at 22050 Hz, a tenth of a second of sound.
    desc.bytes = 2205 * 2;
    desc.format = &format;
    std::unique_ptr<snd::Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(desc, buffer), snd::Result::Ok);
    ASSERT_EQ(buffer->Play(0), snd::Result::Ok);
    // Waits up to 5 seconds, far longer than the sound, and leaves as soon as the status is 0, so
    // a slow machine does not fail the test.
    for (int wait = 0; wait < 500 && buffer->GetStatus(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // The buffer and the device both hold the engine. Both must go, or the next CreateDevice would
    // be given this one even with the headless back end selected.
    buffer.reset();
    device.reset();
    snd::SelectBackend(snd::Backend::Headless);
}

} // namespace
