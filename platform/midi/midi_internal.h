#pragma once
// What the back ends share: the input and back-end interfaces, the clocks
// the streams wait on, and the FluidSynth sink.

#include "platform/midi/midi.h"

#include <condition_variable>
#include <mutex>

namespace midi {

struct Input {
    virtual ~Input() = default;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Reset() = 0;
    // True when the input is gone (the caller then deletes it).
    virtual bool Close() = 0;
};

namespace internal {

constexpr uint64_t kNoDeadline = UINT64_MAX;

// How a stream's timer thread waits, as its clock sees it. The fields are
// guarded by the mutex.
struct Waiter {
    std::mutex *mutex = nullptr;
    std::condition_variable *wakeUp = nullptr;
    // The thread waits, until wake is set or the clock reaches the deadline.
    bool waiting = false;
    bool wake = false;
    uint64_t deadline = kNoDeadline;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds.
    virtual uint64_t Now() = 0;
    // With the waiter's mutex held in lock.
    virtual void Wait(std::unique_lock<std::mutex> &lock, Waiter &waiter) = 0;
    virtual void Attach(Waiter *) {}
    virtual void Detach(Waiter *) {}
};

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual int InputPortCount() = 0;
    virtual bool GetInputPortName(int port, std::string &name) = 0;
    virtual Input *OpenInput(int port, InputCallback callback, void *user) = 0;
    virtual Clock &GetClock() = 0;
    // The mapper's sink, shared by every stream; null when streams cannot be opened.
    virtual Sink *MapperSink() = 0;
};

BackendImpl &HeadlessBackend();
BackendImpl &SystemBackend();
BackendImpl &Current();

// The system's steady clock.
Clock &SteadyClock();

// Ports of the ALSA sequencer.
int AlsaPortCount();
bool AlsaPortName(int port, std::string &name);
Input *AlsaOpenInput(int port, InputCallback callback, void *user);

} // namespace internal

// FluidSynth with the system's General MIDI sound font. Playing to the audio
// driver, it drops every message when no driver starts; playing to memory,
// the caller renders what it plays.
class SynthSink : public Sink {
public:
    enum class Output { AudioDriver, Memory };

    explicit SynthSink(Output output);
    ~SynthSink() override;
    SynthSink(const SynthSink &) = delete;
    SynthSink &operator=(const SynthSink &) = delete;

    bool HasSoundFont() const { return m_SoundFont >= 0; }
    // Whether the messages reach the synthesizer.
    bool IsSounding() const;

    void ShortMessage(uint32_t message) override;
    void LongMessage(const uint8_t *data, uint32_t length) override;
    void Silence() override;

    // Memory output: frames of interleaved stereo 16-bit samples at the
    // synthesizer's rate. False for the audio driver output.
    bool Render(int16_t *samples, int frames);
    double SampleRate() const;

private:
    struct Impl;
    Impl *m_Impl;
    int m_SoundFont = -1;
    Output m_Output;
};

} // namespace midi
