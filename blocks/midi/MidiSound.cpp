// The MIDI file player: preroll, playing, the stream's callback and the end.

#include "blocks/midi/MidiSound.h"

#include "engine/core/ZMLog.h"
#include "foundation/log/YxLogger.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstring>
#include <thread>

namespace {

// Plays a MIDI file by keeping a few buffers queued on a platform stream. Setting a name opens the
// file; a preroll sends the state that holds at the start position and fills the buffers; playing
// lets the stream run. From then on the stream's callback refills each data buffer as it comes
// back, until the end-of-file flag is set. After that buffers are only retired, and the last one
// back closes the stream and posts the end message. m_State decides what a call may do and how the
// callback treats a buffer, while m_InFlight counts what the stream still holds.
constexpr ZMDWORD kEndOfFile = 0x1;
constexpr ZMDWORD kStopping = 0x4;
constexpr size_t kSeekBufferSize = 4096;
constexpr size_t kSeekBufferLimit = 32768;
// Room for one 12-byte record and the smallest padded piece of a long message, 4 bytes. With less
// than this left, CopyLong and Fill end the buffer.
constexpr ZMDWORD kMinimumFree = 16;
// Marks the seek buffer in a header's user field, where the data buffers carry their index 0 to 3,
// so that it is never put into m_Free.
constexpr uintptr_t kSeekUser = 0xFFFFFFFF;
constexpr int kChannels = 16;
// Controller numbers from 120 up are channel mode messages, such as All Notes Off, and are not
// remembered.
constexpr int kControllers = 120;

// Any thread: the stream's callback writes from the timer thread.
void DebugOutput(const char *iText) {
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    YxLogger::Instance()
        ->SetSourceLocked(ZMGetLogCategory(), YXLOG_DEBUG, __LINE__, __FILE__)
        ->ReportUnlock("%s", iText);
}

// What the events before a position leave set; one table for every player,
// used on the main thread only.
struct SeekMemory {
    // Microseconds per quarter note. Here and in the two tables a negative value means that no
    // event has set it.
    int tempo;
    int programs[kChannels];
    int controllers[kChannels][kControllers];

    // Bytes of 0xFF make every int -1, the unset mark that WriteSeekState skips.
    void Clear() { std::memset(this, 0xFF, sizeof(*this)); }
    // Later events overwrite earlier ones, so the last value of each setting remains. Tempo data
    // 07 A1 20 becomes 0x07A120, which is 500000, or 120 quarter notes a minute.
    void Note(const MidiFileEvent &iEvent) {
        const int channel = iEvent.m_Status & 0x0F;
        if (iEvent.m_Status == 0xFF && iEvent.m_MetaType == 0x51 && iEvent.m_Length == 3)
            tempo = iEvent.m_Data[0] << 16 | iEvent.m_Data[1] << 8 | iEvent.m_Data[2];
        else if ((iEvent.m_Status & 0xF0) == 0xC0)
            programs[channel] = iEvent.m_Data1;
        else if ((iEvent.m_Status & 0xF0) == 0xB0 && iEvent.m_Data1 < kControllers)
            controllers[channel][iEvent.m_Data1] = iEvent.m_Data2;
    }
};
SeekMemory g_SeekMemory;

// The status goes in the low byte and the data bytes above it: 0x90, 60, 100 gives 0x643C90.
ZMDWORD ShortWord(int iStatus, int iData1, int iData2) {
    return midi::EventWord(midi::kEventShortMessage,
                           ZMDWORD(iStatus) | ZMDWORD(iData1) << 8 | ZMDWORD(iData2) << 16);
}

} // namespace

MidiSound::MidiSound(YxWindowHandle iWindow) : m_Window(iWindow) {
    // Each header points into this object's own storage and carries its index, by which the
    // callback returns it to m_Free.
    for (int i = 0; i < kBufferCount; ++i) {
        m_Buffers[i].header = midi::StreamBuffer();
        m_Buffers[i].header.data = m_Buffers[i].data;
        m_Buffers[i].header.length = kBufferSize;
        m_Buffers[i].header.user = uintptr_t(i);
    }
    FreeAllBuffers();
}

MidiSound::~MidiSound() {
    // Stop acts only on a playing or paused player, so a stream left open by a preroll is closed
    // below. It is called before the lock is taken, since CloseStreamLocked releases a single
    // hold.
    Stop();
    YxMutexLock lock(m_Lock);
    CloseStreamLocked();
}

ZMDWORD MidiSound::SetFileName(const char *iName) {
    if (!iName)
        return MIDIPLAYER_INVALIDFILE;
    {
        // The lock is held for the name alone, as OpenFile takes it again itself. The name stays
        // replaced even when the open fails or is refused because a file is already open.
        YxMutexLock lock(m_Lock);
        m_FileName = iName;
    }
    return OpenFile();
}

ZMDWORD MidiSound::OpenFile() {
    YxMutexLock lock(m_Lock);
    if (m_State != MIDISOUND_NOFILE)
        return MIDIPLAYER_UNSUPPORTED;
    // Read into a local first, so that a failure leaves the player's members and its state as they
    // were.
    std::unique_ptr<MidiFile> file(new MidiFile);
    const MIDIFILE_RESULT result = file->Open(m_FileName.CStr());
    if (result != MIDIFILE_OK)
        return MidiFileError(result);
    m_File = std::move(file);
    m_TimeDivision = m_File->GetDivision();
    m_Length = m_File->GetLength();
    m_TrackCount = m_File->GetTrackCount();
    m_State = MIDISOUND_OPENED;
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::CloseFile() {
    YxMutexLock lock(m_Lock);
    if (m_State != MIDISOUND_OPENED)
        return MIDIPLAYER_UNSUPPORTED;
    // The stream goes first: until it is closed it may hold m_SeekBuffer, whose data lies in
    // m_SeekData, and its callback reads from m_File.
    CloseStreamLocked();
    m_File.reset();
    m_SeekData.clear();
    m_SeekBuffer = midi::StreamBuffer();
    m_State = MIDISOUND_NOFILE;
    return MIDIPLAYER_OK;
}

// Valid only when no stream holds a buffer, because it declares all of them free and forgets any
// long message half copied. SendFreeBuffers takes from the back, so buffers go out in the order 3,
// 2, 1, 0.
void MidiSound::FreeAllBuffers() {
    m_Free.clear();
    for (int i = 0; i < kBufferCount; ++i) {
        m_Buffers[i].header.flags = 0;
        m_Free.push_back(i);
    }
    m_SeekBuffer.flags = 0;
    m_InFlight = 0;
    m_Pending = PendingLong();
}

void MidiSound::CloseStreamLocked() {
    midi::Stream *stream = m_Stream;
    // Cleared before the lock is released, so that a callback arriving during the close finds a
    // different stream in BufferDone and leaves the buffers alone.
    m_Stream = nullptr;
    if (stream) {
        m_Lock.Unlock();
        midi::CloseStream(stream);
        m_Lock.Lock();
    }
    FreeAllBuffers();
}

// Lets the lock go on each turn, since BufferDone needs it to lower m_InFlight; holding it here
// would wait forever.
void MidiSound::WaitForBuffers() {
    while (m_InFlight > 0) {
        m_Lock.Unlock();
        std::this_thread::yield();
        m_Lock.Lock();
    }
}

ZMDWORD MidiSound::Preroll() {
    YxMutexLock lock(m_Lock);
    return PrerollLocked();
}

// Accepts an opened or already prerolled player and always starts from tick 0. On failure the
// state falls back to MIDISOUND_OPENED, but a stream that did open is kept and reused by the next
// attempt.
ZMDWORD MidiSound::PrerollLocked() {
    if (m_State != MIDISOUND_OPENED && m_State != MIDISOUND_PREROLLED)
        return MIDIPLAYER_UNSUPPORTED;
    m_BasePosition = 0;
    m_EndPosition = m_Length;
    m_Flags &= ~(kStopping | kEndOfFile);
    if (m_Stream) {
        // In this state BufferDone takes buffers back without refilling them, so the count can
        // reach zero before everything is marked free.
        m_State = MIDISOUND_RESETTING;
        midi::ResetStream(m_Stream);
        WaitForBuffers();
        FreeAllBuffers();
    }
    m_State = MIDISOUND_PREROLLING;
    ZMDWORD result = StartStream();
    // The seek state must come before the data buffers: it sets tempo, programs and controllers
    // ahead of the first notes, and writing it rewinds the file to where Fill then reads on.
    if (result == MIDIPLAYER_OK)
        result = SendSeekState();
    if (result == MIDIPLAYER_OK)
        result = SendFreeBuffers();
    m_State = result == MIDIPLAYER_OK ? MIDISOUND_PREROLLED : MIDISOUND_OPENED;
    return result;
}

ZMDWORD MidiSound::StartStream() {
    if (m_Stream)
        return MIDIPLAYER_OK;
    const midi::Result opened = midi::OpenStream(&m_Stream, midi::kMidiMapper, StreamCallback, this);
    if (opened != midi::kOk)
        return opened;
    // A stream without the file's time division would play at the wrong speed, so it is closed
    // again instead of being kept for later.
    if (midi::SetTimeDivision(m_Stream, m_TimeDivision) != midi::kOk) {
        CloseStreamLocked();
        return MIDIPLAYER_DEVICENOTREADY;
    }
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::SendSeekState() {
    ZMDWORD used = 0;
    ZMDWORD result = MIDIPLAYER_OUTOFMEMORY;
    // Tries 4096, 8192, 16384 and 32768 bytes. The fullest state is one tempo and 16 times 121
    // channel words, 1937 records or 23244 bytes, so the last size holds it.
    for (size_t size = kSeekBufferSize; size <= kSeekBufferLimit && result == MIDIPLAYER_OUTOFMEMORY;
         size *= 2) {
        m_SeekData.assign(size, 0);
        result = WriteSeekState(m_BasePosition, m_SeekData, used);
    }
    if (result != MIDIPLAYER_OK)
        return result;
    m_SeekBuffer = midi::StreamBuffer();
    m_SeekBuffer.data = m_SeekData.data();
    m_SeekBuffer.length = ZMDWORD(m_SeekData.size());
    m_SeekBuffer.used = used;
    m_SeekBuffer.user = kSeekUser;
    if (midi::PrepareBuffer(m_Stream, &m_SeekBuffer) != midi::kOk ||
        midi::SendBuffer(m_Stream, &m_SeekBuffer) != midi::kOk)
        return MIDIPLAYER_DEVICENOTREADY;
    ++m_InFlight;
    return MIDIPLAYER_OK;
}

// Replays the events before iPosition into g_SeekMemory and writes one record for each setting
// found. The stop leaves the file at iPosition, from which Fill continues. Position 0 has no
// events before it and gives an empty buffer.
ZMDWORD MidiSound::WriteSeekState(ZMDWORD iPosition, std::vector<BYTE> &oBuffer, ZMDWORD &oUsed) {
    m_File->Rewind();
    g_SeekMemory.Clear();
    MidiFileEvent event;
    MIDIFILE_RESULT read;
    while ((read = m_File->ReadEvent(event, iPosition)) == MIDIFILE_OK)
        g_SeekMemory.Note(event);
    if (read != MIDIFILE_ENDTICK && read != MIDIFILE_ENDOFFILE)
        return MidiFileError(read);
    std::vector<ZMDWORD> words;
    if (g_SeekMemory.tempo >= 0)
        words.push_back(midi::EventWord(midi::kEventTempo, ZMDWORD(g_SeekMemory.tempo)));
    for (int channel = 0; channel < kChannels; ++channel) {
        if (g_SeekMemory.programs[channel] >= 0)
            words.push_back(ShortWord(0xC0 | channel, g_SeekMemory.programs[channel], 0));
        for (int controller = 0; controller < kControllers; ++controller)
            if (g_SeekMemory.controllers[channel][controller] >= 0)
                words.push_back(
                    ShortWord(0xB0 | channel, controller, g_SeekMemory.controllers[channel][controller]));
    }
    if (words.size() * sizeof(midi::StreamEvent) > oBuffer.size())
        return MIDIPLAYER_OUTOFMEMORY;
    oUsed = 0;
    for (ZMDWORD word : words) {
        // A delta of zero applies the whole state at once, before any time passes.
        const midi::StreamEvent record = {0, 0, word};
        std::memcpy(oBuffer.data() + oUsed, &record, sizeof(record));
        oUsed += sizeof(record);
    }
    return MIDIPLAYER_OK;
}

// Stops early when a short file ends before all buffers are used; the unused ones then stay in
// m_Free and are not counted in flight.
ZMDWORD MidiSound::SendFreeBuffers() {
    while (!m_Free.empty() && !(m_Flags & kEndOfFile)) {
        midi::StreamBuffer &header = m_Buffers[m_Free.back()].header;
        const MIDIFILE_RESULT filled = Fill(header);
        if (filled != MIDIFILE_OK && filled != MIDIFILE_ENDOFFILE)
            return MidiFileError(filled);
        if (filled == MIDIFILE_ENDOFFILE)
            m_Flags |= kEndOfFile;
        if (midi::PrepareBuffer(m_Stream, &header) != midi::kOk ||
            midi::SendBuffer(m_Stream, &header) != midi::kOk)
            return MIDIPLAYER_DEVICENOTREADY;
        // Taken off the list only once the stream has accepted it, in step with the count.
        m_Free.pop_back();
        ++m_InFlight;
    }
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::Play() {
    YxMutexLock lock(m_Lock);
    // A playing or paused player is refused by PrerollLocked and left untouched, so the second
    // test answers MIDIPLAYER_UNSUPPORTED for it, as it does for a failed preroll.
    if (m_State != MIDISOUND_PREROLLED)
        PrerollLocked();
    if (m_State != MIDISOUND_PREROLLED)
        return MIDIPLAYER_UNSUPPORTED;
    m_State = MIDISOUND_PLAYING;
    midi::RestartStream(m_Stream);
    return MIDIPLAYER_OK;
}

// Unlike Play, this resumes a paused stream where it stood. The result is MIDIPLAYER_OK even if
// nothing was started, so the state tells the outcome.
ZMDWORD MidiSound::Restart() {
    YxMutexLock lock(m_Lock);
    if (m_State == MIDISOUND_OPENED)
        PrerollLocked();
    if (m_State == MIDISOUND_PREROLLED || m_State == MIDISOUND_PAUSED) {
        m_State = MIDISOUND_PLAYING;
        midi::RestartStream(m_Stream);
    }
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::Pause() {
    YxMutexLock lock(m_Lock);
    if (m_State != MIDISOUND_PLAYING)
        return MIDIPLAYER_UNSUPPORTED;
    m_State = MIDISOUND_PAUSED;
    DebugOutput("MidiSound::Pause\n");
    midi::PauseStream(m_Stream);
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::Stop() {
    YxMutexLock lock(m_Lock);
    if (m_State == MIDISOUND_PLAYING || m_State == MIDISOUND_PAUSED) {
        m_State = MIDISOUND_STOPPING;
        m_Flags |= kStopping;
        DebugOutput("MidiSound::Stop\n");
        // No end message follows a stop: with m_Stream cleared, late buffers never reach Retire,
        // which posts it.
        CloseStreamLocked();
        m_State = MIDISOUND_OPENED;
    }
    m_Flags &= ~kStopping;
    return MIDIPLAYER_OK;
}

BOOL MidiSound::IsPlaying() {
    YxMutexLock lock(m_Lock);
    return m_State == MIDISOUND_PLAYING;
}

BOOL MidiSound::IsPaused() {
    YxMutexLock lock(m_Lock);
    return m_State == MIDISOUND_PAUSED;
}

int MidiSound::GetState() {
    YxMutexLock lock(m_Lock);
    return m_State;
}

int MidiSound::GetBuffersInFlight() {
    YxMutexLock lock(m_Lock);
    return m_InFlight;
}

ZMDWORD MidiSound::GetPosition(ZMDWORD *oTicks) {
    YxMutexLock lock(m_Lock);
    // Relies on the order of MIDISOUND_STATE: the range runs from opened to paused and shuts out
    // no file, stopping and resetting.
    if (!oTicks || m_State < MIDISOUND_OPENED || m_State > MIDISOUND_PAUSED)
        return MIDIPLAYER_UNSUPPORTED;
    *oTicks = 0;
    if (m_State == MIDISOUND_OPENED)
        return MIDIPLAYER_OK;
    uint32_t played = 0;
    // A prerolled player has played nothing yet, so its position is the base and the stream is not
    // asked.
    if (m_State != MIDISOUND_PREROLLED &&
        (!m_Stream || midi::GetStreamPosition(m_Stream, played) != midi::kOk))
        return MIDIPLAYER_DEVICENOTREADY;
    *oTicks = m_BasePosition + played;
    return MIDIPLAYER_OK;
}

ZMDWORD MidiSound::MillisecsToTicks(int iMilliseconds) {
    YxMutexLock lock(m_Lock);
    return m_File ? m_File->MillisecsToTicks(iMilliseconds) : 0;
}

ZMDWORD MidiSound::TicksToMillisecs(int iTicks) {
    YxMutexLock lock(m_Lock);
    return m_File ? m_File->TicksToMillisecs(iTicks) : 0;
}

void MidiSound::StreamCallback(midi::Stream *iStream, midi::StreamBuffer *iBuffer, void *iPlayer) {
    static_cast<MidiSound *>(iPlayer)->BufferDone(iStream, iBuffer);
}

void MidiSound::Retire(midi::Stream *iStream, midi::StreamBuffer *iBuffer) {
    if (iBuffer->user != kSeekUser)
        m_Free.push_back(int(iBuffer->user));
    midi::UnprepareBuffer(iStream, iBuffer);
    // Only the last buffer goes on to end the playing. With four in flight the first three returns
    // stop here at 3, 2 and 1.
    if (--m_InFlight > 0)
        return;
    DebugOutput("midiStreamClose\n");
    midi::CloseStream(iStream);
    m_Stream = nullptr;
    m_State = MIDISOUND_OPENED;
    YxPostMessage(m_Window, MIDISOUND_ENDMESSAGE, uintptr_t(this), 1);
}

void MidiSound::BufferDone(midi::Stream *iStream, midi::StreamBuffer *iBuffer) {
    YxMutexLock lock(m_Lock);
    // A late buffer of a stream closed meanwhile: its closer freed it.
    if (iStream != m_Stream)
        return;
    // Tested before the end-of-file case, because Retire would close the stream that the waiting
    // preroll is about to reuse.
    if (m_State == MIDISOUND_RESETTING) {
        if (iBuffer->user != kSeekUser)
            m_Free.push_back(int(iBuffer->user));
        --m_InFlight;
        return;
    }
    if (m_State == MIDISOUND_STOPPING || (m_Flags & kEndOfFile)) {
        Retire(iStream, iBuffer);
        return;
    }
    // The state at the start position is sent once.
    if (iBuffer->user == kSeekUser) {
        --m_InFlight;
        return;
    }
    const MIDIFILE_RESULT filled = Fill(*iBuffer);
    // The buffer that met the end still holds the last events, so it is sent once more and retired
    // on its next return.
    if (filled == MIDIFILE_ENDOFFILE)
        m_Flags |= kEndOfFile;
    else if (filled != MIDIFILE_OK)
        m_State = MIDISOUND_STOPPING;
    if (midi::SendBuffer(iStream, iBuffer) != midi::kOk) {
        m_State = MIDISOUND_STOPPING;
        // The refused buffer is still counted in flight, so it is retired at once; the others
        // follow as they come back.
        Retire(iStream, iBuffer);
    }
}

void MidiSound::AddRecord(midi::StreamBuffer &ioBuffer, ZMDWORD iDelta, ZMDWORD iEvent) {
    const midi::StreamEvent record = {iDelta, 0, iEvent};
    std::memcpy(ioBuffer.data + ioBuffer.used, &record, sizeof(record));
    ioBuffer.used += sizeof(record);
}

// The pieces fit the free space less a record, padded to a multiple of 4.
BOOL MidiSound::CopyLong(midi::StreamBuffer &ioBuffer) {
    while (m_Pending.remaining + m_Pending.prefix > 0) {
        const ZMDWORD free = ioBuffer.length - ioBuffer.used;
        if (free < kMinimumFree)
            return FALSE;
        // For a 2000-byte message with its prefix and an empty 1024-byte buffer, room is 1012. The
        // first piece holds 0xF0 and 1011 data bytes and fills the buffer; the other 989 go into
        // the next one, padded to 992.
        const ZMDWORD room = (free - sizeof(midi::StreamEvent)) & ~3u;
        const ZMDWORD total = m_Pending.remaining + m_Pending.prefix;
        const ZMDWORD piece = total < room ? total : room;
        AddRecord(ioBuffer, m_Pending.delta, midi::EventWord(midi::kEventLongMessage, piece));
        BYTE *out = ioBuffer.data + ioBuffer.used;
        ZMDWORD copied = 0;
        if (m_Pending.prefix) {
            // The file stores the message without its leading 0xF0, so it is put back, in the
            // first piece only.
            out[copied++] = 0xF0;
            m_Pending.prefix = FALSE;
        }
        std::memcpy(out + copied, m_Pending.data, piece - copied);
        m_Pending.data += piece - copied;
        m_Pending.remaining -= piece - copied;
        std::memset(out + piece, 0, ((piece + 3) & ~3u) - piece);
        ioBuffer.used += (piece + 3) & ~3u;
        // The wait belongs to the first piece; later ones follow without delay.
        m_Pending.delta = 0;
    }
    return TRUE;
}

MIDIFILE_RESULT MidiSound::Fill(midi::StreamBuffer &ioBuffer) {
    ioBuffer.used = 0;
    // Events at the end position itself are played: the last note-offs lie there.
    const ZMDWORD end = m_EndPosition == 0xFFFFFFFF ? m_EndPosition : m_EndPosition + 1;
    while (CopyLong(ioBuffer) && ioBuffer.length - ioBuffer.used >= kMinimumFree) {
        MidiFileEvent event;
        MIDIFILE_RESULT read = m_File->ReadEvent(event, end);
        if (read == MIDIFILE_ENDTICK) {
            m_File->SetAtEnd();
            read = MIDIFILE_ENDOFFILE;
        }
        if (read != MIDIFILE_OK)
            return read;
        if (event.m_Status < 0xF0) {
            AddRecord(ioBuffer, event.m_Delta, ShortWord(event.m_Status, event.m_Data1, event.m_Data2));
        } else if (event.m_Status == 0xFF) {
            if (event.m_MetaType == 0x51) {
                const ZMDWORD tempo =
                    ZMDWORD(event.m_Data[0]) << 16 | ZMDWORD(event.m_Data[1]) << 8 | event.m_Data[2];
                AddRecord(ioBuffer, event.m_Delta, midi::EventWord(midi::kEventTempo, tempo));
            } else if (event.m_Delta) {
                // Keeps the time the event took for the events after it.
                AddRecord(ioBuffer, event.m_Delta, midi::EventWord(midi::kEventNop, 0));
            }
        } else {
            // Only noted here; CopyLong writes it on the next turn, or in the next buffer if this
            // one is full.
            m_Pending = {event.m_Data, event.m_Length, event.m_Status == 0xF0, event.m_Delta};
        }
    }
    return m_File->IsAtEnd() ? MIDIFILE_ENDOFFILE : MIDIFILE_OK;
}
