// The MIDI file player on the recording sink, the clock moved by the tests.

#include "blocks/midi/MidiSound.h"
#include "blocks/midi/tests/MidiFixture.h"
#include "engine/testing/ZMTestLog.h"
#include "platform/window/window.h"

namespace {

using Times = std::vector<uint32_t>;

// The times of the messages the sink received, silences left out.
Times PlayedTimes() {
    Times times;
    for (const midi::RecordedMessage &message : midi::Recorded())
        if (!message.IsSilence())
            times.push_back(message.milliseconds);
    return times;
}

std::vector<Bytes> PlayedBytes() {
    std::vector<Bytes> played;
    for (const midi::RecordedMessage &message : midi::Recorded())
        if (!message.IsSilence())
            played.push_back(message.bytes);
    return played;
}

// A division of 500 at 500000 us per quarter note: a tick is a millisecond.
Bytes Notes(std::initializer_list<uint32_t> iDeltas) {
    Track track;
    uint8_t note = 60;
    for (uint32_t delta : iDeltas)
        track.Event(delta, {0x90, note++, 100});
    return StandardMidiFile(0, 500, {track.End()});
}

class MidiSoundTest : public ::testing::Test {
protected:
    MidiSoundTest() {
        midi::SelectBackend(midi::Backend::Headless);
        midi::ResetHeadless();
        m_Window = wnd::CreateNode("Brevane", "Tundrel", nullptr, nullptr, sys::Rect{0, 0, 100, 100}, 0);
    }
    ~MidiSoundTest() override {
        m_Player.reset();
        wnd::DestroyNode(m_Window);
        midi::ResetHeadless();
    }

    MidiSound &Open(const Bytes &iFile) {
        m_File.reset(new MidiFixture::TempFile(iFile));
        m_Player.reset(new MidiSound(m_Window));
        EXPECT_EQ(m_Player->SetFileName(m_File->Name()), MIDIPLAYER_OK);
        EXPECT_EQ(m_Player->GetState(), MIDISOUND_OPENED);
        return *m_Player;
    }

    // The end-of-play messages the window received.
    int EndMessages() {
        int count = 0;
        wnd::Message message;
        while (wnd::PeekMessage(message))
            if (message.node == m_Window && message.message == MIDISOUND_ENDMESSAGE) {
                EXPECT_EQ(message.wParam, uintptr_t(m_Player.get()));
                EXPECT_EQ(message.lParam, 1);
                ++count;
            }
        return count;
    }

    ZMDWORD Position() {
        ZMDWORD ticks = 0xFFFF;
        EXPECT_EQ(m_Player->GetPosition(&ticks), MIDIPLAYER_OK);
        return ticks;
    }

    wnd::Node *m_Window = nullptr;
    std::unique_ptr<MidiFixture::TempFile> m_File;
    std::unique_ptr<MidiSound> m_Player;
};

TEST_F(MidiSoundTest, EveryMessageArrivesAtTheTimeOfItsTempos) {
    Track track;
    track.Tempo(0, 500000)
        .Event(0, {0x90, 60, 100})
        .Event(100, {0x80, 60, 0})
        .Tempo(900, 250000)
        .Event(200, {0x90, 62, 100})
        .Event(100, {62, 0});
    MidiSound &player = Open(StandardMidiFile(1, 500, {track.End()}));
    // The test's own times: a millisecond a tick, half of one after tick 1000.
    auto time = [](uint32_t iTick) { return iTick <= 1000 ? iTick : 1000 + (iTick - 1000) / 2; };
    ASSERT_EQ(player.Play(), MIDIPLAYER_OK);
    EXPECT_TRUE(player.IsPlaying());
    midi::AdvanceClock(2000);
    const Times played = PlayedTimes();
    const Times expected = {time(0), time(100), time(1200), time(1300)};
    ASSERT_EQ(played.size(), expected.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_NEAR(played[i], expected[i], 1) << i;
    EXPECT_EQ(PlayedBytes().back(), (Bytes{0x90, 62, 0})) << "the last note-off, at the end tick, is played";
    EXPECT_EQ(player.GetState(), MIDISOUND_OPENED) << "the end of the file stops the player";
    EXPECT_EQ(EndMessages(), 1);

    midi::ClearRecorded();
    ASSERT_EQ(player.Play(), MIDIPLAYER_OK) << "the next Play opens the stream again";
    midi::AdvanceClock(2000);
    EXPECT_EQ(PlayedTimes().size(), 4u);
    EXPECT_NEAR(PlayedTimes().front(), 2000, 1);
    EXPECT_EQ(EndMessages(), 1);
}

TEST_F(MidiSoundTest, ASystemExclusiveLongerThanABufferArrivesWhole) {
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i % 0x7F);
    data.back() = 0xF7;
    Track track;
    track.Sized(10, {0xF0}, data).Event(5, {0x90, 60, 1});
    MidiSound &player = Open(StandardMidiFile(0, 500, {track.End()}));
    player.Play();
    midi::AdvanceClock(100);
    Bytes whole = {0xF0};
    whole.insert(whole.end(), data.begin(), data.end());
    const std::vector<Bytes> played = PlayedBytes();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], whole);
    EXPECT_EQ(played[1], (Bytes{0x90, 60, 1}));
    EXPECT_EQ(PlayedTimes(), (Times{10, 15}));
}

TEST_F(MidiSoundTest, MetaEventsKeepTheTimeTheyTake) {
    Track track;
    track.Event(0, {0x90, 60, 1}).Sized(100, {0xFF, 0x05}, {'l', 'a'}).Event(0, {0x90, 61, 1});
    MidiSound &player = Open(StandardMidiFile(0, 500, {track.End()}));
    player.Play();
    midi::AdvanceClock(300);
    EXPECT_EQ(PlayedTimes(), (Times{0, 100}));
}

TEST_F(MidiSoundTest, PauseThenRestartResumesWhereItPaused) {
    ZMTestLog log;
    MidiSound &player = Open(Notes({0, 100, 100, 100}));
    player.Play();
    midi::AdvanceClock(150);
    ASSERT_EQ(player.Pause(), MIDIPLAYER_OK);
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(Position(), 150u);
    midi::AdvanceClock(1000);
    EXPECT_EQ(Position(), 150u);
    ASSERT_EQ(player.Restart(), MIDIPLAYER_OK);
    EXPECT_TRUE(player.IsPlaying());
    midi::AdvanceClock(1000);
    EXPECT_EQ(PlayedTimes(), (Times{0, 100, 1200, 1300}));
    EXPECT_EQ(log.GetTexts(), (std::vector<std::string>{"MidiSound::Pause\n", "midiStreamClose\n"}));
}

TEST_F(MidiSoundTest, StopThenPlayStartsOver) {
    ZMTestLog log;
    MidiSound &player = Open(Notes({0, 100, 100}));
    player.Play();
    midi::AdvanceClock(150);
    ASSERT_EQ(player.Stop(), MIDIPLAYER_OK);
    EXPECT_EQ(player.GetState(), MIDISOUND_OPENED);
    EXPECT_EQ(Position(), 0u);
    midi::AdvanceClock(50);
    ASSERT_EQ(player.Play(), MIDIPLAYER_OK);
    midi::AdvanceClock(1000);
    EXPECT_EQ(PlayedTimes(), (Times{0, 100, 200, 300, 400}));
    EXPECT_EQ(PlayedBytes()[2], (Bytes{0x90, 60, 100})) << "from the first note";
    EXPECT_EQ(EndMessages(), 1) << "a stop posts nothing";
    EXPECT_EQ(log.GetTexts(), (std::vector<std::string>{"MidiSound::Stop\n", "midiStreamClose\n"}));
}

TEST_F(MidiSoundTest, OperationsOutsideTheirStatesAreRefused) {
    MidiSound unopened(m_Window);
    ZMDWORD ticks = 0;
    EXPECT_EQ(unopened.GetPosition(&ticks), MIDIPLAYER_UNSUPPORTED);
    EXPECT_EQ(unopened.Play(), MIDIPLAYER_UNSUPPORTED);
    EXPECT_EQ(unopened.CloseFile(), MIDIPLAYER_UNSUPPORTED);
    EXPECT_EQ(unopened.TicksToMillisecs(100), 0u);

    MidiSound &player = Open(Notes({0, 500}));
    EXPECT_EQ(player.OpenFile(), MIDIPLAYER_UNSUPPORTED) << "open already";
    EXPECT_EQ(player.Pause(), MIDIPLAYER_UNSUPPORTED);
    EXPECT_EQ(Position(), 0u);
    midi::Headless().refuseStreamOpen = true;
    EXPECT_EQ(player.Play(), MIDIPLAYER_UNSUPPORTED);
    EXPECT_EQ(player.GetState(), MIDISOUND_OPENED);
    midi::Headless().refuseStreamOpen = false;
    ASSERT_EQ(player.Preroll(), MIDIPLAYER_OK);
    EXPECT_EQ(player.GetState(), MIDISOUND_PREROLLED);
    ASSERT_EQ(player.Preroll(), MIDIPLAYER_OK) << "again, after a reset of the stream";
    EXPECT_EQ(Position(), 0u);
    ASSERT_EQ(player.Restart(), MIDIPLAYER_OK);
    EXPECT_EQ(player.CloseFile(), MIDIPLAYER_UNSUPPORTED) << "while playing";
    midi::AdvanceClock(100);
    EXPECT_EQ(Position(), 100u);
    EXPECT_EQ(player.TicksToMillisecs(250), 250u);
    EXPECT_EQ(player.MillisecsToTicks(250), 250u);
    player.Stop();
    EXPECT_EQ(player.CloseFile(), MIDIPLAYER_OK);
    EXPECT_EQ(player.GetState(), MIDISOUND_NOFILE);
    EXPECT_STREQ(player.GetFileName(), m_File->Name());
    EXPECT_EQ(player.OpenFile(), MIDIPLAYER_OK) << "the name kept opens again";
}

TEST_F(MidiSoundTest, APlayerDeletedWhilePrerolledLeavesNoStreamBehind) {
    MidiSound &player = Open(Notes({0, 100}));
    ASSERT_EQ(player.Preroll(), MIDIPLAYER_OK);
    m_Player.reset();
    midi::AdvanceClock(500);
    EXPECT_TRUE(PlayedTimes().empty());
}

TEST_F(MidiSoundTest, AnRmidFilePlaysItsDataChunk) {
    MidiSound &player = Open(RmidFile(Notes({20, 30})));
    player.Play();
    midi::AdvanceClock(100);
    EXPECT_EQ(PlayedTimes(), (Times{20, 50}));
}

} // namespace
