#pragma once
// Audio CDs: the drive's contents, play from one place to another, the
// position, pause, resume and stop. Places are a track and a time from that
// track's start in CD frames (75 a second); track "count + 1" stands for the
// end of the disc. The system back end (cdaudio_linux.cpp) drives the first
// CD-ROM drive through the kernel's CD-ROM requests; without one, opening
// fails. The headless back end (cdaudio_headless.h) is a drive scripted by
// tests. Main thread only.

#include <cstdint>
#include <memory>

namespace cda {

enum class Backend { Headless, System };
void SelectBackend(Backend backend);
Backend CurrentBackend();

constexpr uint32_t kFramesPerSecond = 75;

struct Place {
    int track = 1;
    uint32_t frames = 0;
};

class Drive {
public:
    virtual ~Drive() = default;
    // Audio and data tracks of the disc in the drive; 0 without one.
    virtual int GetTrackCount() = 0;
    // False for places off the disc or a drive that refuses.
    virtual bool Play(const Place &from, const Place &to) = 0;
    virtual bool GetPosition(Place &position) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
};

// Null when there is no drive.
std::unique_ptr<Drive> OpenDrive();

} // namespace cda
