// The stream player: a timer thread per stream plays the queued buffers in
// tick time into the mapper's sink and hands the finished ones back.

#include "platform/midi/midi_internal.h"

#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace midi {

namespace {

constexpr uint32_t kDefaultTempo = 500000;
constexpr uint32_t kDefaultDivision = 96;
constexpr uint64_t kMicrosecondsPerSecond = 1000000;
// A longer system exclusive message is dropped rather than gathered.
constexpr size_t kMaxSystemExclusive = 65536;
constexpr uint8_t kSystemExclusive = 0xF0;
constexpr uint8_t kEndOfExclusive = 0xF7;

// Ticks per quarter note, or ticks per second for an SMPTE division; false
// for a division that gives neither.
bool ParseDivision(uint32_t division, uint32_t &ticksPerQuarter, uint32_t &ticksPerSecond) {
    if (division == 0 || division > 0xFFFF)
        return false;
    ticksPerQuarter = ticksPerSecond = 0;
    if (!(division & 0x8000)) {
        ticksPerQuarter = division;
        return true;
    }
    // With bit 15 set, the high byte is a negative frame rate and the low byte the ticks per
    // frame: 0xE728 holds -25 and 40, which makes 1000 ticks per second. The rate 29 is counted as
    // 30.
    int frames = -int(int8_t(division >> 8));
    if (frames == 29)
        frames = 30;
    const uint32_t ticksPerFrame = division & 0xFF;
    if (frames <= 0 || ticksPerFrame == 0)
        return false;
    ticksPerSecond = uint32_t(frames) * ticksPerFrame;
    return true;
}

} // namespace

// One timer thread runs Run and plays. The functions below, on their callers' threads, change the
// state under the mutex and call Wake when the timer thread has to work out its deadline anew. The
// clock, sink, callback and user are set before the thread starts and then stay as they are.
struct Stream {
    internal::Clock *clock = nullptr;
    Sink *sink = nullptr;
    StreamCallback callback = nullptr;
    void *user = nullptr;

    std::mutex mutex;
    std::condition_variable wakeUp;
    internal::Waiter waiter;
    std::thread thread;

    // Guarded by the mutex.
    std::deque<StreamBuffer *> queue;
    // Read position in the first queued buffer.
    uint32_t offset = 0;
    // Buffers to hand back, in order.
    std::deque<StreamBuffer *> returned;
    bool playing = false;
    bool closing = false;
    // Closed from its own callback: the timer thread frees the stream.
    bool selfDelete = false;
    uint32_t ticksPerQuarter = kDefaultDivision;
    uint32_t ticksPerSecond = 0;
    uint32_t tempo = kDefaultTempo;
    // The tick of the last event played.
    uint32_t tick = 0;
    // Stream time (microseconds of playing) at the anchor tick; the tempo
    // holds from there.
    uint64_t anchorTick = 0;
    uint64_t anchorTime = 0;
    // Stream time before the last start, and the clock at that start.
    uint64_t elapsed = 0;
    uint64_t startedAt = 0;
    std::vector<uint8_t> exclusive;
    bool exclusiveTooLong = false;

    uint64_t StreamTime() const { return elapsed + (playing ? clock->Now() - startedAt : 0); }

    // Counts from the anchor, so a tempo change leaves earlier times alone. With the anchor at
    // tick 192 and 1000000 microseconds, tempo 250000 and 96 ticks to the quarter, tick 300 falls
    // at 1000000 + 108 * 250000 / 96 = 1281250. The tick must not lie before the anchor, or the
    // unsigned difference wraps.
    uint64_t TickTime(uint64_t iTick) const {
        const uint64_t ticks = iTick - anchorTick;
        if (ticksPerSecond)
            return anchorTime + ticks * kMicrosecondsPerSecond / ticksPerSecond;
        return anchorTime + ticks * tempo / ticksPerQuarter;
    }

    uint64_t TickAt(uint64_t iTime) const {
        const uint64_t time = iTime > anchorTime ? iTime - anchorTime : 0;
        if (ticksPerSecond)
            return anchorTick + time * ticksPerSecond / kMicrosecondsPerSecond;
        return anchorTick + time * ticksPerQuarter / tempo;
    }

    void Anchor() {
        // The time comes first because TickTime still needs the old anchorTick. Call this before
        // changing the tempo or the division, while the old rate still holds.
        anchorTime = TickTime(tick);
        anchorTick = tick;
    }

    void Wake() {
        // The flag outlasts the notification: a request that arrives while the timer thread is in
        // a callback is found by Run after Step. The mutex must be held.
        waiter.wake = true;
        wakeUp.notify_all();
    }

    void GatherExclusive(const uint8_t *iData, uint32_t iLength) {
        // A non-empty exclusive means a message is open, and whatever comes next is added to it.
        // With none open, data that does not begin with 0xF0 goes straight to the sink.
        if (exclusive.empty() && (iLength == 0 || iData[0] != kSystemExclusive)) {
            if (iLength)
                sink->LongMessage(iData, iLength);
            return;
        }
        for (uint32_t i = 0; i < iLength; ++i) {
            // Past the limit the bytes are thrown away but still searched for the 0xF7, so that
            // the next message starts afresh.
            if (exclusive.size() < kMaxSystemExclusive)
                exclusive.push_back(iData[i]);
            else
                exclusiveTooLong = true;
            if (iData[i] != kEndOfExclusive)
                continue;
            if (!exclusiveTooLong)
                sink->LongMessage(exclusive.data(), uint32_t(exclusive.size()));
            exclusive.clear();
            exclusiveTooLong = false;
            return;
        }
    }

    void Play(const StreamEvent &iEvent, const uint8_t *iData) {
        const uint32_t kind = EventKind(iEvent.event);
        const uint32_t parameter = EventParameter(iEvent.event);
        if (kind == kEventLongMessage)
            GatherExclusive(iData, parameter);
        else if (kind == kEventShortMessage)
            sink->ShortMessage(parameter);
        else if (kind == kEventTempo && parameter) {
            // Step has already moved tick to this event, so the new tempo holds from exactly here.
            // A tempo of 0 is passed over, since TickAt divides by it.
            Anchor();
            tempo = parameter;
        }
    }

    // Runs under the lock and so only moves the buffer to the returned list; ReturnBuffers calls
    // the callback later. The queue must not be empty.
    void FinishFirstBuffer() {
        StreamBuffer *buffer = queue.front();
        queue.pop_front();
        offset = 0;
        buffer->flags = (buffer->flags & ~kBufferQueued) | kBufferDone;
        returned.push_back(buffer);
    }

    // Hands back the finished buffers, outside the lock.
    void ReturnBuffers(std::unique_lock<std::mutex> &ioLock) {
        while (!returned.empty() && !closing) {
            StreamBuffer *buffer = returned.front();
            returned.pop_front();
            // The callback may call back into this stream, which takes the same mutex. The state
            // can change meanwhile, so the loop tests closing and the list again.
            ioLock.unlock();
            if (callback)
                callback(this, buffer, user);
            ioLock.lock();
        }
    }

    // Plays what is due and hands back what is done; the clock time of the
    // next event, or none.
    uint64_t Step(std::unique_lock<std::mutex> &ioLock) {
        for (;;) {
            ReturnBuffers(ioLock);
            if (closing || !playing || queue.empty())
                return internal::kNoDeadline;
            StreamBuffer *buffer = queue.front();
            // Too few bytes for a record end the buffer, so an empty one is done at once.
            // EventsFit has checked the record sizes, which keeps offset from passing used.
            if (buffer->used - offset < sizeof(StreamEvent)) {
                FinishFirstBuffer();
                continue;
            }
            StreamEvent event;
            std::memcpy(&event, buffer->data + offset, sizeof(event));
            const uint64_t due = TickTime(uint64_t(tick) + event.deltaTicks);
            // The return value turns stream time into clock time: a stream restarted at 1150000
            // with 150000 elapsed plays an event due at 200000 when the clock shows 1200000.
            if (due > StreamTime())
                return startedAt + (due - elapsed);
            tick += event.deltaTicks;
            Play(event, buffer->data + offset + sizeof(event));
            offset += EventRecordSize(event.event);
        }
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!closing) {
            // Cleared before Step, not after: Step drops the lock for callbacks, and a Wake in
            // that time must lead to another pass instead of a wait on a stale deadline.
            waiter.wake = false;
            const uint64_t deadline = Step(lock);
            if (closing)
                break;
            if (waiter.wake)
                continue;
            waiter.deadline = deadline;
            waiter.waiting = true;
            clock->Wait(lock, waiter);
            waiter.waiting = false;
        }
        // Read under the lock, which must be released before Destroy frees the mutex. The thread
        // detaches first because destroying a joinable std::thread ends the program. After Destroy
        // no member may be touched.
        const bool freeItself = selfDelete;
        lock.unlock();
        if (freeItself) {
            thread.detach();
            Destroy(this);
        }
    }

    static void Destroy(Stream *iStream) {
        // The clock holds a pointer to the waiter inside the stream, so it has to let go first.
        iStream->clock->Detach(&iStream->waiter);
        delete iStream;
    }

    // Every event record must lie inside the buffer's bytes.
    static bool EventsFit(const StreamBuffer &iBuffer) {
        if (iBuffer.used > iBuffer.length || (iBuffer.used && !iBuffer.data))
            return false;
        uint32_t position = 0;
        while (iBuffer.used - position >= sizeof(StreamEvent)) {
            StreamEvent event;
            std::memcpy(&event, iBuffer.data + position, sizeof(event));
            const uint32_t size = EventRecordSize(event.event);
            if (size > iBuffer.used - position)
                return false;
            position += size;
        }
        return true;
    }
};

Result OpenStream(Stream **stream, uint32_t device, StreamCallback callback, void *user) {
    if (!stream)
        return kInvalidParameter;
    *stream = nullptr;
    if (device != kMidiMapper && device != 0)
        return kBadDeviceId;
    internal::BackendImpl &backend = internal::Current();
    Sink *sink = backend.MapperSink();
    if (!sink)
        return kError;
    Stream *opened = new Stream;
    opened->clock = &backend.GetClock();
    opened->sink = sink;
    opened->callback = callback;
    opened->user = user;
    opened->waiter.mutex = &opened->mutex;
    opened->waiter.wakeUp = &opened->wakeUp;
    // Attached before the thread starts: waiting is still false, so the test clock counts the
    // stream as busy until it first settles.
    opened->clock->Attach(&opened->waiter);
    opened->thread = std::thread([opened] { opened->Run(); });
    *stream = opened;
    return kOk;
}

Result SetTimeDivision(Stream *stream, uint32_t division) {
    if (!stream)
        return kInvalidHandle;
    uint32_t perQuarter = 0;
    uint32_t perSecond = 0;
    if (!ParseDivision(division, perQuarter, perSecond))
        return kInvalidParameter;
    std::lock_guard<std::mutex> lock(stream->mutex);
    stream->Anchor();
    stream->ticksPerQuarter = perQuarter;
    stream->ticksPerSecond = perSecond;
    stream->Wake();
    return kOk;
}

Result PrepareBuffer(Stream *stream, StreamBuffer *buffer) {
    if (!stream)
        return kInvalidHandle;
    if (!buffer || !buffer->data || !buffer->length)
        return kInvalidParameter;
    std::lock_guard<std::mutex> lock(stream->mutex);
    buffer->flags |= kBufferPrepared;
    return kOk;
}

Result UnprepareBuffer(Stream *stream, StreamBuffer *buffer) {
    if (!stream)
        return kInvalidHandle;
    if (!buffer)
        return kInvalidParameter;
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (buffer->flags & kBufferQueued)
        return kStillPlaying;
    buffer->flags &= ~kBufferPrepared;
    return kOk;
}

Result SendBuffer(Stream *stream, StreamBuffer *buffer) {
    if (!stream)
        return kInvalidHandle;
    if (!buffer)
        return kInvalidParameter;
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (!(buffer->flags & kBufferPrepared))
        return kUnprepared;
    if (buffer->flags & kBufferQueued)
        return kStillPlaying;
    if (!Stream::EventsFit(*buffer))
        return kInvalidParameter;
    buffer->flags = (buffer->flags & ~kBufferDone) | kBufferQueued;
    // The stream keeps the pointer, not a copy, so the buffer and its data must live until it is
    // handed back or the stream is closed.
    stream->queue.push_back(buffer);
    stream->Wake();
    return kOk;
}

Result RestartStream(Stream *stream) {
    if (!stream)
        return kInvalidHandle;
    std::lock_guard<std::mutex> lock(stream->mutex);
    // Restarting a playing stream changes nothing; a new startedAt would lose the time played
    // since the last start.
    if (!stream->playing) {
        stream->startedAt = stream->clock->Now();
        stream->playing = true;
        stream->Wake();
    }
    return kOk;
}

Result PauseStream(Stream *stream) {
    if (!stream)
        return kInvalidHandle;
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (stream->playing) {
        // Must come before playing is cleared, because StreamTime adds the running part only while
        // playing.
        stream->elapsed = stream->StreamTime();
        stream->playing = false;
        stream->sink->Silence();
        stream->Wake();
    }
    return kOk;
}

Result ResetStream(Stream *stream) {
    if (!stream)
        return kInvalidHandle;
    std::lock_guard<std::mutex> lock(stream->mutex);
    // The buffers are marked done here but handed back by the timer thread, possibly after this
    // call returns.
    while (!stream->queue.empty())
        stream->FinishFirstBuffer();
    stream->playing = false;
    stream->tick = 0;
    // These go to zero together, since tick times count from the anchor; the division stays as it
    // was set.
    stream->anchorTick = stream->anchorTime = stream->elapsed = 0;
    stream->tempo = kDefaultTempo;
    stream->exclusive.clear();
    stream->exclusiveTooLong = false;
    stream->sink->Silence();
    stream->Wake();
    return kOk;
}

Result GetStreamPosition(Stream *stream, uint32_t &ticks) {
    if (!stream)
        return kInvalidHandle;
    std::lock_guard<std::mutex> lock(stream->mutex);
    ticks = stream->tick;
    // With buffers queued the position runs on between events; with none it rests at the last
    // event. TickAt rounds down and can fall short of tick, so the larger counts.
    if (!stream->queue.empty()) {
        const uint64_t now = stream->TickAt(stream->StreamTime());
        if (now > ticks)
            ticks = uint32_t(now);
    }
    return kOk;
}

Result CloseStream(Stream *stream) {
    if (!stream)
        return kInvalidHandle;
    {
        std::lock_guard<std::mutex> lock(stream->mutex);
        for (StreamBuffer *buffer : stream->queue)
            buffer->flags = (buffer->flags & ~kBufferQueued) | kBufferDone;
        stream->queue.clear();
        stream->returned.clear();
        stream->playing = false;
        stream->closing = true;
        stream->sink->Silence();
        // A thread cannot join itself. Called from the callback, this only leaves word: Step sees
        // closing once the callback returns, and Run then frees the stream.
        if (std::this_thread::get_id() == stream->thread.get_id()) {
            stream->selfDelete = true;
            return kOk;
        }
        stream->Wake();
    }
    // The lock is released by now, since the timer thread needs it to leave Run.
    stream->thread.join();
    Stream::Destroy(stream);
    return kOk;
}

} // namespace midi
