// The FluidSynth sink.

#include "platform/midi/midi_internal.h"

#include <fluidsynth.h>

#include <sys/stat.h>

namespace midi {

namespace {

// Where Debian's General MIDI sound fonts are found when the library names none.
const char *const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// Null counts as no file, which covers a setting without a value. Symbolic links are followed, so
// a link to a sound font is accepted.
bool IsFile(const char *iPath) {
    struct stat status;
    return iPath && stat(iPath, &status) == 0 && S_ISREG(status.st_mode);
}

// The library reports its failures (no audio device, as in containers) on
// standard error; the sink reports them by dropping the messages.
void QuietLibrary() {
    static const bool quiet = [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)quiet;
}

// Tries the font the library's settings name, then the fixed paths in order, and stops at the
// first that loads. Returns its id, or FLUID_FAILED when none does.
int LoadSoundFont(fluid_settings_t *iSettings, fluid_synth_t *iSynth) {
    char *named = nullptr;
    int font = FLUID_FAILED;
    if (fluid_settings_dupstr(iSettings, "synth.default-soundfont", &named) == FLUID_OK && IsFile(named))
        font = fluid_synth_sfload(iSynth, named, 1);
    // The setting was handed over as a copy, which is ours to free once the path has been used.
    fluid_free(named);
    for (const char *path : kSoundFonts) {
        if (font != FLUID_FAILED)
            break;
        if (IsFile(path))
            font = fluid_synth_sfload(iSynth, path, 1);
    }
    return font;
}

} // namespace

// A null member means that stage could not be created; the methods test for it instead of failing.
struct SynthSink::Impl {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    fluid_audio_driver_t *driver = nullptr;
};

SynthSink::SynthSink(Output output) : m_Impl(new Impl), m_Output(output) {
    QuietLibrary();
    m_Impl->settings = new_fluid_settings();
    if (m_Impl->settings)
        m_Impl->synth = new_fluid_synth(m_Impl->settings);
    if (!m_Impl->synth)
        return;
    // The font is loaded before the driver exists, so audio does not start on a synth still
    // without instruments.
    m_SoundFont = LoadSoundFont(m_Impl->settings, m_Impl->synth);
    if (output == Output::AudioDriver)
        m_Impl->driver = new_fluid_audio_driver(m_Impl->settings, m_Impl->synth);
}

SynthSink::~SynthSink() {
    // Reverse order of creation: the driver pulls audio from the synth, and the synth refers to
    // the settings.
    if (m_Impl->driver)
        delete_fluid_audio_driver(m_Impl->driver);
    if (m_Impl->synth)
        delete_fluid_synth(m_Impl->synth);
    if (m_Impl->settings)
        delete_fluid_settings(m_Impl->settings);
    delete m_Impl;
}

bool SynthSink::IsSounding() const {
    // In memory mode Render() fetches the samples, so no driver is needed.
    return m_Impl->synth && (m_Output == Output::Memory || m_Impl->driver);
}

void SynthSink::ShortMessage(uint32_t message) {
    if (!IsSounding())
        return;
    fluid_synth_t *synth = m_Impl->synth;
    // For example 0x00643C90 gives status 0x90 on channel 0, key 60 and velocity 100. The masks
    // keep data bytes within 0 to 127.
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        // The low seven bits come first: data bytes 0 and 64 make 8192, the centre of 0 to 16383.
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        // Among the statuses from 0xF0 up only a system reset acts; the rest are ignored.
        if (status == 0xFF)
            fluid_synth_system_reset(synth);
        break;
    }
}

void SynthSink::LongMessage(const uint8_t *data, uint32_t length) {
    if (!IsSounding() || length < 2 || data[0] != 0xF0 || data[length - 1] != 0xF7)
        return;
    // FluidSynth takes the message without its framing bytes, so F0 7E 7F 09 01 F7 is passed on as
    // the four bytes between.
    fluid_synth_sysex(m_Impl->synth, reinterpret_cast<const char *>(data + 1), int(length - 2), nullptr,
                      nullptr, nullptr, 0);
}

void SynthSink::Silence() {
    if (IsSounding())
        fluid_synth_all_notes_off(m_Impl->synth, -1);
}

bool SynthSink::Render(int16_t *samples, int frames) {
    if (m_Output != Output::Memory || !m_Impl->synth || !samples || frames < 0)
        return false;
    // Left and right interleave in one buffer, at offsets 0 and 1 with a step of 2, so 64 frames
    // need room for 128 samples.
    return fluid_synth_write_s16(m_Impl->synth, frames, samples, 0, 2, samples, 1, 2) == FLUID_OK;
}

double SynthSink::SampleRate() const {
    // Stays 0 when the settings could not be created.
    double rate = 0;
    if (m_Impl->settings)
        fluid_settings_getnum(m_Impl->settings, "synth.sample-rate", &rate);
    return rate;
}

} // namespace midi
