#pragma once
// The headless back end's controls, for tests: the loopback device is
// rendered only when asked, at 44100 frames per second in stereo floats,
// into a capture buffer; the calls given to the device and its buffers are
// recorded as text; the next call of a named operation can be made to fail.
//
// Recorded calls: "CreateDevice", "SetCooperativeLevel <level>",
// "CreateBuffer flags=0x<hex> bytes=<n> desc=<size>" (also for refused
// ones), "DuplicateBuffer", "SetFormat <channels> <rate> <bits>",
// "GetListener", "Play <flags>", "Stop", "SetVolume <v>", "SetPan <p>",
// "SetFrequency <f>". The operations that can be made to fail are the
// first word of each.

#include "platform/sound/sound.h"

#include <string>
#include <vector>

namespace snd::headless {

constexpr uint32_t kRate = 44100;

// Feeds and mixes the frames; nothing without an open device.
void Render(uint32_t frames);
void RenderMilliseconds(uint32_t milliseconds);
// Interleaved left, right.
std::vector<float> &Capture();
const std::vector<std::string> &Calls();
// The next call of the operation gives the result instead of its own.
void FailNext(const std::string &operation, Result result);
// The log, the capture and the failures emptied.
void Reset();

} // namespace snd::headless
