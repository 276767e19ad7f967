// The first CD-ROM drive through the kernel's CD-ROM requests.

#include "platform/cdaudio/cdaudio_internal.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

namespace cda::internal {

namespace {

const char kDevice[] = "/dev/cdrom";

uint32_t ToFrames(const cdrom_msf0 &msf) {
    // Minute 1, second 2, frame 10 gives (60 + 2) * 75 + 10 = 4660.
    return (uint32_t(msf.minute) * 60 + msf.second) * kFramesPerSecond + msf.frame;
}

void ToMsf(uint32_t frames, uint8_t &minute, uint8_t &second, uint8_t &frame) {
    // The reverse of ToFrames: 4660 / 4500 is minute 1, 4660 / 75 = 62 leaves second 2, and the
    // remainder is frame 10.
    minute = uint8_t(frames / (60 * kFramesPerSecond));
    second = uint8_t(frames / kFramesPerSecond % 60);
    frame = uint8_t(frames % kFramesPerSecond);
}

class LinuxDrive : public Drive {
public:
    // Takes over the descriptor, which the destructor closes.
    explicit LinuxDrive(int descriptor) : m_Descriptor(descriptor) {}
    ~LinuxDrive() override { close(m_Descriptor); }

    // The lead-out's start is stored after the tracks', hence one less.
    int GetTrackCount() override { return ReadContents() ? int(m_Starts.size()) - 1 : 0; }

    bool Play(const Place &from, const Place &to) override {
        // The contents are read anew for each play, so a changed disc is noticed and Absolute has
        // filled starts to work on.
        if (!ReadContents())
            return false;
        uint32_t start = 0, end = 0;
        // An empty or backward range is refused before the drive is asked.
        if (!Absolute(from, start) || !Absolute(to, end) || start >= end)
            return false;
        cdrom_msf msf{};
        ToMsf(start, msf.cdmsf_min0, msf.cdmsf_sec0, msf.cdmsf_frame0);
        ToMsf(end, msf.cdmsf_min1, msf.cdmsf_sec1, msf.cdmsf_frame1);
        return ioctl(m_Descriptor, CDROMPLAYMSF, &msf) == 0;
    }

    bool GetPosition(Place &position) override {
        cdrom_subchnl channel{};
        channel.cdsc_format = CDROM_MSF;
        if (ioctl(m_Descriptor, CDROMSUBCHNL, &channel) != 0)
            return false;
        position.track = channel.cdsc_trk;
        // The address relative to the track, not the disc, is what a Place holds.
        position.frames = ToFrames(channel.cdsc_reladdr.msf);
        return true;
    }

    bool Pause() override { return ioctl(m_Descriptor, CDROMPAUSE) == 0; }
    bool Resume() override { return ioctl(m_Descriptor, CDROMRESUME) == 0; }
    bool Stop() override { return ioctl(m_Descriptor, CDROMSTOP) == 0; }

private:
    // The start of every track and of the lead-out, in frames of the disc.
    bool ReadContents() {
        cdrom_tochdr header{};
        // The first track must be 1, because Absolute uses the track number less one as index into
        // m_Starts.
        if (ioctl(m_Descriptor, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk0 != 1 ||
            header.cdth_trk1 < header.cdth_trk0)
            return false;
        m_Starts.clear();
        // Runs one step past the last track to fetch the lead-out: three tracks give four starts.
        for (int track = header.cdth_trk0; track <= header.cdth_trk1 + 1; ++track) {
            cdrom_tocentry entry{};
            entry.cdte_track = uint8_t(track > header.cdth_trk1 ? CDROM_LEADOUT : track);
            entry.cdte_format = CDROM_MSF;
            // The starts may be incomplete after this, but both callers stop on false and do not
            // use them.
            if (ioctl(m_Descriptor, CDROMREADTOCENTRY, &entry) != 0)
                return false;
            m_Starts.push_back(ToFrames(entry.cdte_addr.msf));
        }
        return true;
    }

    // A place on the disc, kept inside its track.
    bool Absolute(const Place &place, uint32_t &frames) const {
        const int count = int(m_Starts.size()) - 1;
        if (place.track < 1 || place.track > count + 1)
            return false;
        frames = m_Starts[place.track - 1] + place.frames;
        // A track ends where the next one starts, and that frame is still accepted, so a play can
        // run to the track's end.
        return place.track > count ? place.frames == 0 : frames <= m_Starts[place.track];
    }

    int m_Descriptor;
    std::vector<uint32_t> m_Starts;
};

} // namespace

std::unique_ptr<Drive> OpenSystemDrive() {
    // Opening without blocking succeeds even with no disc in the drive; the descriptor is not
    // passed on to programs started later.
    const int descriptor = open(kDevice, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::make_unique<LinuxDrive>(descriptor);
}

} // namespace cda::internal
