// The scripted drive.

#include "platform/cdaudio/cdaudio_headless.h"
#include "platform/cdaudio/cdaudio_internal.h"

namespace cda {

namespace headless {

// Never destroyed: drives still open at exit note their closing in it.
Script &TheScript() {
    static Script *script = new Script;
    return *script;
}

void Reset() {
    // Assigns into the same object, so references taken earlier from TheScript stay valid and see
    // the cleared script.
    TheScript() = Script();
}

} // namespace headless

namespace internal {

namespace {

std::string Text(const Place &place) {
    return std::to_string(place.track) + ":" + std::to_string(place.frames);
}

class HeadlessDrive : public Drive {
public:
    HeadlessDrive() { Note("open"); }
    ~HeadlessDrive() override { Note("close"); }

    // Read from the script on each call, so a test can change the disc while the drive is open.
    int GetTrackCount() override { return int(headless::TheScript().trackFrames.size()); }
    bool Play(const Place &from, const Place &to) override {
        // Noted before the places are checked, so refused plays are in the log too.
        Note("play " + Text(from) + "-" + Text(to));
        const int count = GetTrackCount();
        // Only the end may name the track after the last one: with three tracks, 4:0 is a valid
        // end but not a valid start.
        return count > 0 && Inside(from, count) && Inside(to, count + 1);
    }
    bool GetPosition(Place &position) override {
        Note("position");
        // Filled in even without a disc, when the answer is false.
        position = headless::TheScript().position;
        return GetTrackCount() > 0;
    }
    bool Pause() override { return Note("pause"), GetTrackCount() > 0; }
    bool Resume() override { return Note("resume"), GetTrackCount() > 0; }
    bool Stop() override { return Note("stop"), true; }

private:
    static void Note(const std::string &command) { headless::TheScript().commands.push_back(command); }
    static bool Inside(const Place &place, int lastTrack) {
        const std::vector<uint32_t> &tracks = headless::TheScript().trackFrames;
        if (place.track < 1 || place.track > lastTrack)
            return false;
        // A track's own length still counts as inside: in a track of 750 frames, 750 passes and
        // 751 does not. Past the last track only frame 0 exists.
        return place.track > int(tracks.size()) ? place.frames == 0 : place.frames <= tracks[place.track - 1];
    }
};

} // namespace

std::unique_ptr<Drive> OpenHeadlessDrive() {
    if (!headless::TheScript().drivePresent)
        return nullptr;
    return std::make_unique<HeadlessDrive>();
}

} // namespace internal

} // namespace cda
