// FluidSynth rendering into memory with the system's General MIDI sound font.

#include "platform/midi/midi_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Root mean square of the next stretch of the synthesizer's output.
double Loudness(midi::SynthSink &ioSink, double iSeconds) {
    // A frame is two samples and Render counts frames, so 0.1 s at 44100 Hz asks for 4410 frames
    // in a buffer of 8820.
    std::vector<int16_t> samples(2 * size_t(iSeconds * ioSink.SampleRate()));
    EXPECT_TRUE(ioSink.Render(samples.data(), int(samples.size() / 2)));
    double sum = 0;
    for (int16_t sample : samples)
        sum += double(sample) * sample;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST(SynthSink, ANoteSoundsUntilItsNoteOffHasDiedAway) {
    midi::SynthSink sink(midi::SynthSink::Output::Memory);
    ASSERT_TRUE(sink.HasSoundFont()) << "scripts/install-deps installs a General MIDI sound font";
    ASSERT_TRUE(sink.IsSounding());
    ASSERT_GT(sink.SampleRate(), 0);
    EXPECT_LT(Loudness(sink, 0.1), 1) << "silent before any note";
    // The status byte is lowest, then the two data bytes, so the note-on below packs to 0x6E3C90:
    // status 0x90, key 0x3C, velocity 0x6E.
    sink.ShortMessage(0xC0 | 0 << 8);              // piano
    sink.ShortMessage(0x90 | 60 << 8 | 110 << 16); // middle C
    EXPECT_GT(Loudness(sink, 0.2), 300);
    sink.ShortMessage(0x80 | 60 << 8);
    // The result is dropped on purpose: rendering is what moves the synthesizer's time on, here
    // three seconds past the note-off.
    Loudness(sink, 3.0);
    EXPECT_LT(Loudness(sink, 0.1), 1) << "the release has ended";
}

TEST(SynthSink, SilenceStopsEveryChannel) {
    midi::SynthSink sink(midi::SynthSink::Output::Memory);
    ASSERT_TRUE(sink.HasSoundFont());
    // The channel is the low four bits of the status byte, so 15 sends 0x9F, the last channel
    // there is.
    for (uint32_t channel : {0u, 3u, 15u})
        sink.ShortMessage(0x90 | channel | 64 << 8 | 100 << 16);
    EXPECT_GT(Loudness(sink, 0.2), 300);
    sink.Silence();
    Loudness(sink, 3.0);
    EXPECT_LT(Loudness(sink, 0.1), 1);
    int16_t samples[2];
    midi::SynthSink driven(midi::SynthSink::Output::AudioDriver);
    EXPECT_FALSE(driven.Render(samples, 1)) << "the audio driver renders, not the caller";
}

} // namespace
