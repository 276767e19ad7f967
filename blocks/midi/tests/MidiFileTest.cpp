// Standard MIDI Files written by the tests: reading, indexing, damage and
// the conversions between ticks and milliseconds.

#include "blocks/midi/MidiFile.h"
#include "blocks/midi/MidiSound.h"
#include "blocks/midi/tests/MidiFixture.h"

#include <climits>

namespace {

struct Read {
    uint32_t delta, tick;
    uint8_t status, data1, data2;
    bool operator==(const Read &) const = default;
};

// Every channel message of the file, in the order the reader gives them.
std::vector<Read> ChannelMessages(MidiFile &ioFile) {
    std::vector<Read> events;
    MidiFileEvent event;
    while (ioFile.ReadEvent(event, 0xFFFFFFFF) == MIDIFILE_OK)
        if (event.m_Status < 0xF0)
            events.push_back({event.m_Delta, event.m_Tick, event.m_Status, event.m_Data1, event.m_Data2});
    return events;
}

Bytes TwoTrackFile(uint16_t iFormat) {
    Track tempo, notes;
    tempo.Tempo(0, 400000).Event(100, {0xC1, 7}).End();
    notes.Event(50, {0x91, 60, 100}).Event(0, {62, 90}).Event(100, {60, 0}).Event(0, {0xE1, 0, 64}).End(10);
    return StandardMidiFile(iFormat, 96, {tempo, notes});
}

TEST(MidiFile, TracksMergeInTimeWithRunningStatus) {
    const std::vector<Read> expected = {
        {50, 50, 0x91, 60, 100}, {0, 50, 0x91, 62, 90}, {50, 100, 0xC1, 7, 0},
        {50, 150, 0x91, 60, 0},  {0, 150, 0xE1, 0, 64},
    };
    for (const Bytes &bytes : {TwoTrackFile(1), RmidFile(TwoTrackFile(1))}) {
        MidiFile file;
        ASSERT_EQ(file.OpenMemory(bytes.data(), bytes.size()), MIDIFILE_OK);
        EXPECT_EQ(file.GetFormat(), 1);
        EXPECT_EQ(file.GetTrackCount(), 2);
        EXPECT_EQ(file.GetDivision(), 96);
        EXPECT_EQ(file.GetLength(), 160u) << "the tick of the last event";
        EXPECT_EQ(ChannelMessages(file), expected);
    }
    Track single;
    single.Event(0, {0x90, 60, 1}).Event(10, {61, 1}).End(500);
    const Bytes format0 = StandardMidiFile(0, 96, {single});
    MidiFile file;
    ASSERT_EQ(file.OpenMemory(format0.data(), format0.size()), MIDIFILE_OK);
    EXPECT_EQ(ChannelMessages(file), (std::vector<Read>{{0, 0, 0x90, 60, 1}, {10, 10, 0x90, 61, 1}}));
    ASSERT_EQ(file.GetTempoMap().size(), 1u);
    EXPECT_EQ(file.GetTempoMap()[0].m_Tempo, MIDI_DEFAULT_TEMPO)
        << "without tempo events, 120 beats per minute";
    EXPECT_EQ(file.TicksToMillisecs(96), 500u);
}

Bytes WithHeaderLength(Bytes iFile, uint8_t iLength) {
    iFile[7] = iLength;
    return iFile;
}

Bytes OneTrack(Track iTrack, uint16_t iDivision = 96) {
    return StandardMidiFile(1, iDivision, {iTrack});
}

TEST(MidiFile, DamagedFilesAreInvalid) {
    Track fine;
    fine.Event(0, {0x90, 60, 1}).End();
    Bytes noTrack = OneTrack(fine);
    noTrack[14] = 'X';
    Bytes trackPastFile = OneTrack(fine);
    trackPastFile[21] = 0x40;
    Bytes rmidWithoutData = RmidFile(OneTrack(fine));
    rmidWithoutData[22] = 'x';
    const struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"a header length of 5", WithHeaderLength(OneTrack(fine), 5)},
        {"a header past the file", WithHeaderLength(OneTrack(fine), 200)},
        {"a short file", {'M', 'T', 'h', 'd', 0, 0}},
        {"no header", {'M', 'T', 'r', 'k', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"no track chunk", noTrack},
        {"a track past the file", trackPastFile},
        {"division 0", OneTrack(fine, 0)},
        {"SMPTE without ticks per frame", OneTrack(fine, 0xE700)},
        {"a meta event past the track", OneTrack(Track().Event(0, {0xFF, 0x01, 0x7F, 'a', 0, 0}))},
        {"a system exclusive past the track", OneTrack(Track().Event(0, {0xF0, 0x81, 0x00, 1, 2, 3}))},
        {"running status without a status", OneTrack(Track().Event(0, {60, 1, 0}).End())},
        {"a tempo of two bytes", OneTrack(Track().Event(0, {0xFF, 0x51, 2, 1, 2}).End())},
        {"a system status", OneTrack(Track().Event(0, {0xF4, 0, 0}).End())},
        {"a delta past the track", OneTrack(Track().Event(0, {0x90, 60, 1, 0x81, 0x82}))},
        {"an event too close to the end", OneTrack(Track().Event(0, {0x90, 60, 1}).Event(0, {61}))},
        {"an RMID file without data", rmidWithoutData},
    };
    for (const Case &c : cases) {
        MidiFile file;
        EXPECT_NE(file.OpenMemory(c.bytes.data(), c.bytes.size()), MIDIFILE_OK) << c.what;
    }
    MidiFixture::TempFile damaged(WithHeaderLength(OneTrack(fine), 5));
    MidiSound player(nullptr);
    EXPECT_EQ(player.SetFileName(damaged.Name()), MIDIPLAYER_INVALIDFILE);
    EXPECT_EQ(player.GetState(), MIDISOUND_NOFILE);
    EXPECT_EQ(player.SetFileName(nullptr), MIDIPLAYER_INVALIDFILE);
    EXPECT_EQ(player.SetFileName("/nonexistent/tundrel.mid"), MIDIPLAYER_INVALIDFILE);
}

TEST(MidiFile, MulDivRoundsToTheNearest) {
    const struct Case {
        int a, b, c, result;
    } cases[] = {
        {10, 3, 4, 8},       {-10, 3, 4, -8},     {10, 3, -4, -8},
        {7, 1, 2, 4},        {5, 1, 3, 2},        {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1}, {INT_MIN, 1, 1, -1}, {INT_MAX, 2, 2, INT_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MidiMulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

// Tempo changes at ticks 960 and 1920 of a 480-tick division.
TEST(MidiFile, ConversionsFollowTheTempoMap) {
    Track track;
    track.Tempo(0, 500000).Tempo(960, 400000).Tempo(960, 600001).Event(2000, {0x90, 1, 1}).End();
    const Bytes bytes = OneTrack(track, 480);
    MidiFile file;
    ASSERT_EQ(file.OpenMemory(bytes.data(), bytes.size()), MIDIFILE_OK);
    ASSERT_EQ(file.GetLength(), 3920u);
    // The test's own sums: 960 ticks at 500000 us = 1000 ms, 960 at 400000 = 800 ms.
    const int64_t third = 1800;
    const struct Case {
        int ticks, milliseconds;
    } cases[] = {
        {0, 0},
        {480, 500},
        {960, 1000},
        {1200, 1000 + 200},
        {1920, 1800},
        {2400, int(third + (480LL * 600001 + 240000) / 480000)},
        {3920, int(third + (2000LL * 600001 + 240000) / 480000)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(file.TicksToMillisecs(c.ticks), ZMDWORD(c.milliseconds)) << c.ticks;
        EXPECT_EQ(file.MillisecsToTicks(c.milliseconds), ZMDWORD(c.ticks)) << c.milliseconds;
    }
    EXPECT_EQ(file.TicksToMillisecs(10000), file.TicksToMillisecs(3920)) << "ticks are clamped to the length";
    EXPECT_EQ(file.MillisecsToTicks(1000000), 3920u);
}

TEST(MidiFile, SmpteDivisionsCountFramesAndTicks) {
    const struct Case {
        uint16_t division;
        int framesTimesTicks;
    } cases[] = {{0xE728, 25 * 40}, {0xE30A, 30 * 10}, {0xE850, 24 * 80}};
    for (const Case &c : cases) {
        const Bytes bytes = OneTrack(Track().Event(0, {0x90, 1, 1}).End(6000), c.division);
        MidiFile file;
        ASSERT_EQ(file.OpenMemory(bytes.data(), bytes.size()), MIDIFILE_OK);
        for (int ticks : {0, 1, 7, 333, 6000}) {
            const int ms = int((int64_t(ticks) * 1000 + c.framesTimesTicks / 2) / c.framesTimesTicks);
            EXPECT_EQ(file.TicksToMillisecs(ticks), ZMDWORD(ms)) << c.division << " " << ticks;
        }
        for (int ms : {0, 3, 1000, 2500}) {
            const int ticks = int((int64_t(ms) * c.framesTimesTicks + 500) / 1000);
            EXPECT_EQ(file.MillisecsToTicks(ms), ZMDWORD(std::min(ticks, 6000))) << c.division << " " << ms;
        }
    }
}

} // namespace
