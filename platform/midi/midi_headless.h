#pragma once
// The headless back end, scripted by tests: the input ports that exist and
// the failures they give, the messages they receive, the clock that streams
// and input time stamps run on, and what the streams played.

#include "platform/midi/midi.h"

#include <vector>

namespace midi {

struct HeadlessPort {
    std::string name;
    bool refuseOpen = false;
    bool refuseStart = false;
    bool refuseReset = false;
    bool refuseClose = false;
    // Times the port was opened and closed.
    int opens = 0;
    int closes = 0;
};

struct HeadlessMidi {
    std::vector<HeadlessPort> ports;
    bool refuseStreamOpen = false;
};

struct RecordedMessage {
    // Milliseconds of the clock when the sink received it.
    uint32_t milliseconds = 0;
    // The message's bytes; empty for a silence.
    std::vector<uint8_t> bytes;

    bool IsSilence() const { return bytes.empty(); }
};

// The script. Reset: no ports, no failures, the clock at 0, nothing
// recorded. Open no input or stream across a reset.
HeadlessMidi &Headless();
void ResetHeadless();

// A message received by the port, given to its input's callback on the
// calling thread when the input is open and started. False otherwise.
bool SendInput(int port, uint8_t status, uint8_t data1, uint8_t data2);

// Moves the clock forward, stopping at every moment a stream has an event
// due so that each plays at its own time; returns once every stream has
// played what was due and handed back its finished buffers.
void AdvanceClock(uint32_t milliseconds);
uint64_t ClockMicroseconds();
// Returns once every stream has done what it can without the clock moving.
void WaitUntilStreamsIdle();

// What the sinks of the headless streams received, in order.
std::vector<RecordedMessage> Recorded();
void ClearRecorded();

} // namespace midi
