// The stream player on the headless back end: the recording sink and the
// clock the tests move.

#include "platform/midi/midi_headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stream event records, as a player writes them.
class Events {
public:
    // The status takes the low byte and the data the next two: 0x90, 60, 100 becomes 0x643C90.
    Events &Short(uint32_t iDelta, uint8_t iStatus, uint8_t iData1, uint8_t iData2 = 0) {
        return Record(iDelta,
                      midi::EventWord(midi::kEventShortMessage, iStatus | iData1 << 8 | iData2 << 16));
    }
    Events &Tempo(uint32_t iDelta, uint32_t iMicroseconds) {
        return Record(iDelta, midi::EventWord(midi::kEventTempo, iMicroseconds));
    }
    Events &Long(uint32_t iDelta, const Bytes &iData) {
        Record(iDelta, midi::EventWord(midi::kEventLongMessage, uint32_t(iData.size())));
        m_Bytes.insert(m_Bytes.end(), iData.begin(), iData.end());
        // The event names the unpadded size, and zeros fill the bytes up to a multiple of four so
        // that the next record starts there: 19 bytes become 20.
        m_Bytes.resize((m_Bytes.size() + 3) & ~size_t(3));
        return *this;
    }
    // Takes the word as it is, which lets a test claim data that it does not add.
    Events &Record(uint32_t iDelta, uint32_t iWord) {
        const midi::StreamEvent event = {iDelta, 0, iWord};
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&event);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(event));
        return *this;
    }
    Bytes &GetBytes() { return m_Bytes; }

private:
    Bytes m_Bytes;
};

// A buffer over its own copy of the events.
struct Buffer {
    // The header points into bytes, so a copied Buffer would still point at the first one's
    // storage, and bytes must reach its final size before its address is taken. The 64 spare bytes
    // make length larger than used, so only used marks where the events end.
    explicit Buffer(Events &iEvents) : bytes(iEvents.GetBytes()) {
        bytes.resize(bytes.size() + 64);
        header.data = bytes.data();
        header.length = uint32_t(bytes.size());
        header.used = uint32_t(iEvents.GetBytes().size());
    }
    Bytes bytes;
    midi::StreamBuffer header;
};

// Filled on the timer thread and read on the test's, hence the mutex. closeInCallback has no guard
// and is changed only while no stream is open.
struct Returns {
    std::mutex mutex;
    std::vector<midi::StreamBuffer *> buffers;
    std::vector<std::thread::id> threads;
    bool closeInCallback = false;

    std::vector<midi::StreamBuffer *> Buffers() {
        std::lock_guard<std::mutex> lock(mutex);
        return buffers;
    }
};

void BufferDone(midi::Stream *iStream, midi::StreamBuffer *iBuffer, void *iUser) {
    Returns *returns = static_cast<Returns *>(iUser);
    {
        std::lock_guard<std::mutex> lock(returns->mutex);
        returns->buffers.push_back(iBuffer);
        returns->threads.push_back(std::this_thread::get_id());
    }
    if (returns->closeInCallback)
        midi::CloseStream(iStream);
}

// The times the notes arrived, without the silences.
std::vector<uint32_t> NoteTimes() {
    std::vector<uint32_t> times;
    for (const midi::RecordedMessage &message : midi::Recorded())
        if (!message.IsSilence())
            times.push_back(message.milliseconds);
    return times;
}

class MidiStream : public ::testing::Test {
protected:
    MidiStream() {
        midi::SelectBackend(midi::Backend::Headless);
        midi::ResetHeadless();
    }
    ~MidiStream() override {
        // The stream has to go before the reset, which turns the clock back.
        if (m_Stream)
            midi::CloseStream(m_Stream);
        midi::ResetHeadless();
    }

    void Open(uint32_t iDivision) {
        // A failed ASSERT leaves only this helper; the test body goes on.
        ASSERT_EQ(midi::OpenStream(&m_Stream, midi::kMidiMapper, BufferDone, &m_Returns), midi::kOk);
        ASSERT_EQ(midi::SetTimeDivision(m_Stream, iDivision), midi::kOk);
    }
    void Send(Buffer &ioBuffer) {
        ASSERT_EQ(midi::PrepareBuffer(m_Stream, &ioBuffer.header), midi::kOk);
        ASSERT_EQ(midi::SendBuffer(m_Stream, &ioBuffer.header), midi::kOk);
    }
    uint32_t Position() {
        uint32_t ticks = 0;
        EXPECT_EQ(midi::GetStreamPosition(m_Stream, ticks), midi::kOk);
        return ticks;
    }

    midi::Stream *m_Stream = nullptr;
    Returns m_Returns;
};

TEST_F(MidiStream, EventsPlayAtTheTimesOfTheirTicksAndTempos) {
    Open(96);
    Events events;
    events.Short(0, 0x90, 60, 100)
        .Short(96, 0x80, 60)     // 500 ms at 120 beats per minute
        .Tempo(96, 250000)       // 1000 ms
        .Short(96, 0x90, 62, 90) // 1000 + 250 ms
        .Short(12, 0x80, 62);    // 1250 + 12 * 250000 / 96 us = 1281.25 ms
    Buffer buffer(events);
    Send(buffer);
    // Moves the clock while the stream is paused, so the start falls at 100 and the expected times
    // below are the stream times 0, 500, 1250 and 1281.25 plus 100.
    midi::AdvanceClock(100);
    EXPECT_TRUE(midi::Recorded().empty()) << "a stream starts paused";
    ASSERT_EQ(midi::RestartStream(m_Stream), midi::kOk);
    midi::AdvanceClock(2000);
    const std::vector<midi::RecordedMessage> played = midi::Recorded();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].bytes, (Bytes{0x90, 60, 100}));
    EXPECT_EQ(played[1].bytes, (Bytes{0x80, 60, 0}));
    const uint32_t expected[] = {100, 600, 1350, 1381};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(played[i].milliseconds, expected[i], 1) << i;
    // The sum of the deltas, 96 + 96 + 96 + 12; the tempo event's own delta counts too.
    EXPECT_EQ(Position(), 300u);
    ASSERT_EQ(m_Returns.Buffers(), (std::vector<midi::StreamBuffer *>{&buffer.header}));
    EXPECT_NE(m_Returns.threads[0], std::this_thread::get_id()) << "handed back on the timer thread";
    EXPECT_EQ(buffer.header.flags, midi::kBufferPrepared | midi::kBufferDone);
}

TEST_F(MidiStream, DivisionsGiveTheTimesOfTheirTicks) {
    // Two notes one delta apart show both the first due time and the step. For 0xE250 the high
    // byte is -30 and the low byte 80, so 2400 ticks make a second and 120 of them 50
    // milliseconds.
    struct Case {
        uint32_t division;
        uint32_t delta;
        uint32_t milliseconds; // of one delta
    } cases[] = {
        {0xE728, 250, 250}, // 25 frames of 40 ticks: a tick is a millisecond
        {0xE30A, 150, 500}, // -29 counts as 30 frames, of 10 ticks
        {0xE250, 120, 50},  // 30 frames of 80 ticks
        {480, 240, 250},    // half a quarter note at 500000 us
    };
    for (const Case &c : cases) {
        // Puts the clock back to 0 so that the recorded times can be compared directly; the stream
        // of the case before is closed by then.
        midi::ResetHeadless();
        m_Returns.buffers.clear();
        Open(c.division);
        Events events;
        events.Short(c.delta, 0x90, 1, 1).Short(c.delta, 0x90, 2, 2);
        Buffer buffer(events);
        Send(buffer);
        midi::RestartStream(m_Stream);
        midi::AdvanceClock(3 * c.milliseconds);
        EXPECT_EQ(NoteTimes(), (std::vector<uint32_t>{c.milliseconds, 2 * c.milliseconds})) << c.division;
        midi::CloseStream(m_Stream);
        m_Stream = nullptr;
    }
}

TEST_F(MidiStream, ASystemExclusiveMessageSplitOverBuffersArrivesWhole) {
    Open(96);
    // The head has no 0xF7, so its 7 bytes wait in the stream while its buffer is handed back; the
    // tail's 5 complete them and the sink gets one message of 12.
    Bytes head = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E};
    Bytes tail = {0x00, 0x01, 0x02, 0x03, 0xF7};
    Events first, second;
    first.Long(0, head);
    second.Long(0, tail).Long(10, {0xF7, 0x51}).Short(0, 0xC0, 5);
    Buffer one(first), two(second);
    Send(one);
    Send(two);
    midi::RestartStream(m_Stream);
    midi::AdvanceClock(1000);
    Bytes whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    const std::vector<midi::RecordedMessage> played = midi::Recorded();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].bytes, whole);
    EXPECT_EQ(played[1].bytes, (Bytes{0xF7, 0x51})) << "bytes without a start go as they are";
    EXPECT_EQ(played[2].bytes, (Bytes{0xC0, 5}));
    EXPECT_EQ(m_Returns.Buffers(), (std::vector<midi::StreamBuffer *>{&one.header, &two.header}));
}

TEST_F(MidiStream, PauseKeepsThePositionAndRestartGoesOnFromIt) {
    Open(500); // a tick is a millisecond
    Events events;
    events.Short(0, 0x90, 60, 1).Short(100, 0x90, 61, 1).Short(100, 0x90, 62, 1);
    Buffer buffer(events);
    Send(buffer);
    midi::RestartStream(m_Stream);
    // Notes are due at 0, 100 and 200, so two have played and the third is 50 milliseconds away.
    midi::AdvanceClock(150);
    ASSERT_EQ(midi::PauseStream(m_Stream), midi::kOk);
    EXPECT_EQ(Position(), 150u);
    midi::AdvanceClock(1000);
    EXPECT_EQ(Position(), 150u);
    EXPECT_TRUE(midi::Recorded().back().IsSilence()) << "the pause stops the notes";
    midi::RestartStream(m_Stream);
    midi::AdvanceClock(100);
    // The restart comes at 1150 with 50 milliseconds left to the third note, hence 1200.
    EXPECT_EQ(NoteTimes(), (std::vector<uint32_t>{0, 100, 1200}));
    EXPECT_EQ(Position(), 200u) << "nothing left to play: the position stays at the last event";
}

TEST_F(MidiStream, ResetHandsBackEveryBufferAndStartsOverAtTheDefaultTempo) {
    Open(96);
    Events fast, later;
    // At 100000 microseconds a quarter the notes fall at 100 and 200, so stopping at 150 leaves
    // the second note of this buffer unplayed and the other buffer untouched.
    fast.Tempo(0, 100000).Short(96, 0x90, 60, 1).Short(96, 0x90, 61, 1);
    later.Short(96, 0x90, 62, 1);
    Buffer one(fast), two(later);
    Send(one);
    Send(two);
    midi::RestartStream(m_Stream);
    midi::AdvanceClock(150);
    ASSERT_EQ(NoteTimes(), (std::vector<uint32_t>{100}));
    ASSERT_EQ(midi::ResetStream(m_Stream), midi::kOk);
    // The timer thread hands the buffers back, so the list is complete only once it has settled.
    midi::WaitUntilStreamsIdle();
    EXPECT_EQ(m_Returns.Buffers(), (std::vector<midi::StreamBuffer *>{&one.header, &two.header}));
    EXPECT_EQ(two.header.flags & (midi::kBufferQueued | midi::kBufferDone), midi::kBufferDone);
    EXPECT_EQ(Position(), 0u);
    midi::ClearRecorded();
    Send(two);
    midi::RestartStream(m_Stream);
    midi::AdvanceClock(1000);
    // Had the tempo of 100000 survived the reset, the note would come at 250.
    EXPECT_EQ(NoteTimes(), (std::vector<uint32_t>{650})) << "96 ticks at 500000 us from the restart at 150";
}

TEST_F(MidiStream, RequestsAreCheckedBeforeTheyAreTaken) {
    midi::Stream *stream = nullptr;
    EXPECT_EQ(midi::OpenStream(&stream, 1, BufferDone, &m_Returns), midi::kBadDeviceId);
    midi::Headless().refuseStreamOpen = true;
    EXPECT_EQ(midi::OpenStream(&stream, midi::kMidiMapper, BufferDone, &m_Returns), midi::kError);
    EXPECT_EQ(stream, nullptr);
    midi::Headless().refuseStreamOpen = false;
    Open(96);
    // Zero, 25 frames of no ticks, and a value past 16 bits.
    for (uint32_t division : {0u, 0xE700u, 0x10000u})
        EXPECT_EQ(midi::SetTimeDivision(m_Stream, division), midi::kInvalidParameter) << division;

    Events events;
    events.Short(0, 0x90, 60, 1);
    Buffer plain(events);
    EXPECT_EQ(midi::SendBuffer(m_Stream, &plain.header), midi::kUnprepared);
    // The stream is not started, so this buffer stays queued for the two refusals that follow.
    Send(plain);
    EXPECT_EQ(midi::SendBuffer(m_Stream, &plain.header), midi::kStillPlaying);
    EXPECT_EQ(midi::UnprepareBuffer(m_Stream, &plain.header), midi::kStillPlaying);

    Events overrun;
    // The record claims 200 bytes of data while used covers just the record itself.
    overrun.Record(0, midi::EventWord(midi::kEventLongMessage, 200));
    Buffer bad(overrun);
    ASSERT_EQ(midi::PrepareBuffer(m_Stream, &bad.header), midi::kOk);
    EXPECT_EQ(midi::SendBuffer(m_Stream, &bad.header), midi::kInvalidParameter);
    // Fails the earlier check, used against length, before a record is read.
    bad.header.used = bad.header.length + 4;
    EXPECT_EQ(midi::SendBuffer(m_Stream, &bad.header), midi::kInvalidParameter);
    EXPECT_EQ(bad.header.flags & midi::kBufferQueued, 0u);
    EXPECT_EQ(midi::SendBuffer(nullptr, &plain.header), midi::kInvalidHandle);
    // The stream still holds the plain buffer, which lives only in this body.
    EXPECT_EQ(midi::CloseStream(m_Stream), midi::kOk);
    m_Stream = nullptr;
}

TEST_F(MidiStream, ClosingDropsQueuedBuffersWithoutHandingThemBack) {
    Open(96);
    Events events;
    // Due at 500 milliseconds, and the clock stands still, so the buffer is still queued at the
    // close.
    events.Short(96, 0x90, 60, 1);
    Buffer buffer(events);
    Send(buffer);
    midi::RestartStream(m_Stream);
    ASSERT_EQ(midi::CloseStream(m_Stream), midi::kOk);
    m_Stream = nullptr;
    // CloseStream joined the timer thread, so no callback can come later and the check is final.
    EXPECT_TRUE(m_Returns.Buffers().empty());
    EXPECT_EQ(buffer.header.flags & midi::kBufferQueued, 0u);
    EXPECT_EQ(NoteTimes(), std::vector<uint32_t>{});
}

TEST_F(MidiStream, AStreamClosedFromItsOwnCallbackEndsAndAnotherOpens) {
    m_Returns.closeInCallback = true;
    Open(96);
    Events events;
    events.Short(0, 0x90, 60, 1);
    Buffer buffer(events);
    Send(buffer);
    midi::RestartStream(m_Stream);
    // Returns only when the closed stream has left the clock's list, which its thread does just
    // before freeing it.
    midi::AdvanceClock(10);
    // The stream frees itself, so the fixture must not close it again.
    m_Stream = nullptr;
    EXPECT_EQ(m_Returns.Buffers().size(), 1u);
    m_Returns.closeInCallback = false;
    Open(96);
    Buffer again(events);
    Send(again);
    midi::RestartStream(m_Stream);
    midi::AdvanceClock(10);
    // The list was not cleared, so the count includes the first stream's buffer.
    EXPECT_EQ(m_Returns.Buffers().size(), 2u);
}

} // namespace
