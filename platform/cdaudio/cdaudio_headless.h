#pragma once
// The scripted drive of the headless back end: whether a drive and a disc
// are there, the lengths of the disc's tracks, the position it reports, and
// the commands it was given ("open", "play 3:0-4:0", "position", "pause",
// "resume", "stop", "close"; places as track:frames).

#include "platform/cdaudio/cdaudio.h"

#include <string>
#include <vector>

namespace cda::headless {

struct Script {
    bool drivePresent = true;
    // Frames of each track; empty: no disc.
    std::vector<uint32_t> trackFrames;
    Place position;
    std::vector<std::string> commands;
};

// The script, and back to a drive without a disc.
Script &TheScript();
void Reset();

} // namespace cda::headless
