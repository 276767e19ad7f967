// Thirty-two 3D sounds moving every 16-ms frame, ten seconds mixed on the
// loopback device: through the platform's sound buffers (fed from their
// rings, placed with deferred settings committed once per frame), and as a
// plain OpenAL program that plays the same samples from static buffers.

#include "platform/sound/sound_headless.h"

#include <AL/al.h>
#include <AL/alc.h>
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Times the same mixing work twice, once through the snd device and once through direct OpenAL
// calls. Both benchmarks fill 32 looping mono buffers from Tone before the timed loop, then in
// each frame move the sources with Place, apply the moves together and mix one block. One
// iteration is 625 frames. Because Tone, Place and these constants are shared, a change to the
// samples, paths or frame length reaches both sides and the results stay comparable.
constexpr int kSources = 32;
constexpr int kRate = 22050;
constexpr int kFrameMs = 16;
constexpr int kSeconds = 10;
constexpr int kMixRate = 44100;

std::vector<int16_t> Tone(int iSource) {
    // One second at a whole number of hertz, 200 for source 0 up to 820 for source 31, so the
    // buffer holds complete cycles and loops without a click.
    std::vector<int16_t> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[i] = int16_t(8000 * std::sin(2 * 3.14159265 * (200 + 20 * iSource) * i / kRate));
    return samples;
}

// Where source s is at frame f: a circle of its own around the listener.
void Place(int iSource, int iFrame, float &oX, float &oZ) {
    // At 0.01 radians a frame, frames 0 to 624 cover 6.24 radians, just short of a full turn.
    // Adding iSource starts neighbouring sources one radian apart.
    const float angle = 0.01f * iFrame + iSource;
    oX = 5.0f * std::cos(angle);
    oZ = 5.0f * std::sin(angle);
}

void PlatformPointSources(benchmark::State &state) {
    snd::SelectBackend(snd::Backend::Headless);
    snd::headless::Reset();
    std::unique_ptr<snd::Device> device;
    snd::CreateDevice(device);
    device->SetCooperativeLevel(nullptr, snd::kCooperativePriority);
    snd::BufferDesc primaryDesc;
    primaryDesc.flags = snd::kBufferPrimary | snd::kBufferControl3D | snd::kBufferControlVolume;
    std::unique_ptr<snd::Buffer> primary;
    device->CreateBuffer(primaryDesc, primary);
    snd::Listener *listener = primary->GetListener();
    snd::WaveFormat format;
    format.channels = 1;
    format.samplesPerSecond = kRate;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.bytesPerSecond = kRate * 2;
    std::vector<std::unique_ptr<snd::Buffer>> buffers(kSources);
    for (int s = 0; s < kSources; ++s) {
        snd::BufferDesc desc;
        desc.flags = snd::kBufferControl3D | snd::kBufferControlVolume | snd::kBufferControlFrequency;
        desc.bytes = kRate * 2;
        desc.format = &format;
        device->CreateBuffer(desc, buffers[s]);
        const std::vector<int16_t> tone = Tone(s);
        void *part = nullptr, *wrap = nullptr;
        uint32_t size = 0, wrapSize = 0;
        // The locked range is the whole buffer: 44100 bytes, exactly the tone's 22050 two-byte
        // samples.
        buffers[s]->Lock(0, desc.bytes, &part, &size, &wrap, &wrapSize, 0);
        std::memcpy(part, tone.data(), size);
        buffers[s]->Unlock(part, size, wrap, wrapSize);
        buffers[s]->Play(snd::kPlayLooping);
    }
    for (auto _ : state) {
        for (int frame = 0; frame < kSeconds * 1000 / kFrameMs; ++frame) {
            for (int s = 0; s < kSources; ++s) {
                float x, z;
                Place(s, frame, x, z);
                buffers[s]->SetPosition({x, 0, z}, snd::kApplyDeferred);
            }
            // The commit has to precede Render, or the block would be mixed with the previous
            // frame's positions.
            listener->CommitDeferredSettings();
            // 44100 * 16 / 1000 is cut to 705 sample frames, so an iteration mixes 440625 of them,
            // slightly under ten seconds.
            snd::headless::Render(kMixRate * kFrameMs / 1000);
        }
        snd::headless::Capture().clear();
    }
    state.SetItemsProcessed(state.iterations() * kSources * kSeconds);
}

void PlainOpenAL(benchmark::State &state) {
    ALCdevice *device = alcLoopbackOpenDeviceSOFT(nullptr);
    // A loopback context must be told its channel layout, sample type and rate, as no hardware
    // supplies them. The list is key and value pairs ended by a 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kMixRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext *context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALuint sources[kSources], buffers[kSources];
    alGenSources(kSources, sources);
    alGenBuffers(kSources, buffers);
    for (int s = 0; s < kSources; ++s) {
        const std::vector<int16_t> tone = Tone(s);
        // OpenAL copies the samples here, so tone may go out of scope after each pass. The size is
        // in bytes, hence the doubling.
        alBufferData(buffers[s], AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), kRate);
        alSourcei(sources[s], AL_BUFFER, ALint(buffers[s]));
        alSourcei(sources[s], AL_LOOPING, AL_TRUE);
        alSourcePlay(sources[s]);
    }
    std::vector<float> capture(size_t(kMixRate * kFrameMs / 1000) * 2);
    for (auto _ : state) {
        for (int frame = 0; frame < kSeconds * 1000 / kFrameMs; ++frame) {
            alDeferUpdatesSOFT();
            for (int s = 0; s < kSources; ++s) {
                float x, z;
                Place(s, frame, x, z);
                // OpenAL's default listener faces negative z, so z changes sign to put Place's
                // positive z in front.
                alSource3f(sources[s], AL_POSITION, x, 0, -z);
            }
            alProcessUpdatesSOFT();
            alcRenderSamplesSOFT(device, capture.data(), kMixRate * kFrameMs / 1000);
        }
        benchmark::DoNotOptimize(capture.data());
    }
    state.SetItemsProcessed(state.iterations() * kSources * kSeconds);
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. The context is then released before it is destroyed, and the device closes
    // last.
    alDeleteSources(kSources, sources);
    alDeleteBuffers(kSources, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

} // namespace

BENCHMARK(PlatformPointSources)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainOpenAL)->Unit(benchmark::kMillisecond);
