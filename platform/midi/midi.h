#pragma once
// MIDI in and MIDI out as the engine uses them.
//
// In: the readable ports of the system, counted and named in enumeration
// order; a port is opened with a callback, started, stopped, reset and
// closed. While started, every short message the port receives reaches the
// callback on a reader thread, with the milliseconds since the start.
//
// Out: the system has no MIDI stream service, so this module plays streams
// itself. A stream is opened on the mapper with a callback, given a time
// division and fed buffers of stream events (delta ticks, stream id, event
// word, the bytes of long messages). A timer thread plays the events in tick
// time, following the tempo events, into a sink, and hands each finished
// buffer back through the callback on that thread. The stream starts paused.
//
// Back ends, chosen once at start-up with SelectBackend: the system one reads
// the ALSA sequencer (no sequencer, as in containers: no ports) and plays into
// FluidSynth through its audio driver (no audio device: the messages are
// dropped); the headless one (midi_headless.h) has ports scripted by tests, a
// sink that records what it receives and a clock that moves only when tests
// move it.

#include <cstdint>
#include <string>

namespace midi {

enum class Backend { System, Headless };

// The headless back end serves until the system one is chosen. Streams and
// inputs opened before a change keep the back end they were opened with.
void SelectBackend(Backend backend);
Backend CurrentBackend();

// Results, with the numbers of the multimedia services callers know.
enum Result : uint32_t {
    kOk = 0,
    kError = 1,
    kBadDeviceId = 2,
    kInvalidHandle = 5,
    kNoMemory = 7,
    kInvalidParameter = 11,
    kUnprepared = 64,
    kStillPlaying = 65,
};

// ---------------------------------------------------------------------------
// MIDI in

struct Input;

// Status, first and second data byte of one short message, and the
// milliseconds since the input was started. Called on the input's reader
// thread (the headless back end: on the thread that sends the message).
typedef void (*InputCallback)(void *user, uint8_t status, uint8_t data1, uint8_t data2,
                              uint32_t milliseconds);

int InputPortCount();
// False for a port that does not exist.
bool GetInputPortName(int port, std::string &name);

// Null when the port does not exist or cannot be opened. The input is stopped.
Input *OpenInput(int port, InputCallback callback, void *user);
bool StartInput(Input *input);
bool StopInput(Input *input);
// Stops the input.
bool ResetInput(Input *input);
// Waits for a callback that is running to return; none is called afterwards.
// On failure the input stays open. Never from the input's own callback.
bool CloseInput(Input *input);

// ---------------------------------------------------------------------------
// MIDI out

// The one output device: the mapper, which plays into the back end's sink.
constexpr uint32_t kMidiMapper = 0xFFFFFFFF;

// What receives the messages a stream plays.
class Sink {
public:
    virtual ~Sink() = default;
    // Status in the low byte, then the first and the second data byte.
    virtual void ShortMessage(uint32_t message) = 0;
    // A whole system exclusive message, from 0xF0 to 0xF7, or bytes sent
    // as they are.
    virtual void LongMessage(const uint8_t *data, uint32_t length) = 0;
    // Every sounding note stops (pause, reset, close).
    virtual void Silence() = 0;
};

// Stream event records: three 32-bit words, then for a long message its
// bytes padded to a multiple of 4.
struct StreamEvent {
    uint32_t deltaTicks;
    uint32_t streamId;
    uint32_t event;
};
static_assert(sizeof(StreamEvent) == 12);

// The event word: its kind in the top byte, its parameter below.
constexpr uint32_t kEventShortMessage = 0x00;
constexpr uint32_t kEventTempo = 0x01;
constexpr uint32_t kEventNop = 0x02;
// Kinds with this bit carry bytes; the parameter is their length.
constexpr uint32_t kEventLongFlag = 0x80;
constexpr uint32_t kEventLongMessage = 0x80;

constexpr uint32_t EventWord(uint32_t kind, uint32_t parameter) {
    return (kind << 24) | (parameter & 0xFFFFFF);
}
constexpr uint32_t EventKind(uint32_t word) {
    return word >> 24;
}
constexpr uint32_t EventParameter(uint32_t word) {
    return word & 0xFFFFFF;
}
// The bytes a record takes in a buffer.
constexpr uint32_t EventRecordSize(uint32_t word) {
    return sizeof(StreamEvent) + ((EventKind(word) & kEventLongFlag) ? (EventParameter(word) + 3) & ~3u : 0);
}

// Buffer flags.
constexpr uint32_t kBufferDone = 0x1;
constexpr uint32_t kBufferPrepared = 0x2;
constexpr uint32_t kBufferQueued = 0x4;

// Events handed to a stream. The caller owns the storage; the stream reads
// it from SendBuffer until it hands the buffer back.
struct StreamBuffer {
    uint8_t *data = nullptr;
    // Bytes of storage, and bytes of events in it.
    uint32_t length = 0;
    uint32_t used = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
};

struct Stream;

// A buffer came back (played, or returned by a reset). On the stream's timer
// thread, which takes no lock of the stream meanwhile: the callback may send
// buffers and close the stream.
typedef void (*StreamCallback)(Stream *stream, StreamBuffer *buffer, void *user);

// kBadDeviceId for any device but the mapper.
Result OpenStream(Stream **stream, uint32_t device, StreamCallback callback, void *user);
// The file's division word: ticks per quarter note, or with bit 15 set an
// SMPTE rate (negated frames per second in the high byte, -29 counting as
// 30, ticks per frame in the low byte). kInvalidParameter for 0 and for a
// rate without ticks or frames.
Result SetTimeDivision(Stream *stream, uint32_t division);
Result PrepareBuffer(Stream *stream, StreamBuffer *buffer);
// kStillPlaying while the stream holds the buffer.
Result UnprepareBuffer(Stream *stream, StreamBuffer *buffer);
// Queues a prepared buffer behind the others. kInvalidParameter when its
// events overrun it; it is then not queued.
Result SendBuffer(Stream *stream, StreamBuffer *buffer);
// Starts or resumes the playing.
Result RestartStream(Stream *stream);
// Keeps the position and stops the sounding notes.
Result PauseStream(Stream *stream);
// Stops, silences the sink and goes back to tick 0 and the default tempo
// (500000 microseconds per quarter note); every queued buffer comes back
// through the callback.
Result ResetStream(Stream *stream);
// The position in ticks, which stops at the last event played while the
// stream has nothing more to play.
Result GetStreamPosition(Stream *stream, uint32_t &ticks);
// Silences the sink; queued buffers are dropped without their callbacks.
// From another thread it waits for a callback that is running to return
// and none is called afterwards; from the stream's own callback it returns
// at once and the timer thread ends after the callback.
Result CloseStream(Stream *stream);

} // namespace midi
