// Reading and indexing Standard MIDI Files, the tempo map and conversions.

#include "blocks/midi/MidiFile.h"

#include "foundation/files/YxFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Loads a MIDI file into one memory image, finds its tracks and plays them back as a single stream
// of events in tick order. Opening runs through the whole stream once, which validates every event
// reached, collects the tempo changes and measures the length, then rewinds for the caller. Tracks
// hold offsets into the image and events point into it, so both are only good while the image
// stays unchanged. The time conversions depend on the tempo map and length from that first pass.
constexpr ZMDWORD kNoEnd = 0xFFFFFFFF;
constexpr BYTE kMetaEvent = 0xFF;
constexpr BYTE kMetaEndOfTrack = 0x2F;
constexpr BYTE kMetaTempo = 0x51;
constexpr size_t kTempoMapGrowth = 16;

ZMDWORD BigEndian32(const BYTE *iData) {
    // Each byte is widened before the shift; a byte promoted to int and shifted by 24 could
    // overflow the sign bit.
    return ZMDWORD(iData[0]) << 24 | ZMDWORD(iData[1]) << 16 | ZMDWORD(iData[2]) << 8 | iData[3];
}

WORD BigEndian16(const BYTE *iData) {
    return WORD(iData[0] << 8 | iData[1]);
}

// RIFF chunk sizes are little-endian, unlike the numbers of the MIDI data inside.
ZMDWORD LittleEndian32(const BYTE *iData) {
    return ZMDWORD(iData[3]) << 24 | ZMDWORD(iData[2]) << 16 | ZMDWORD(iData[1]) << 8 | iData[0];
}

// A variable-length quantity of at most four bytes within the limit.
bool ReadQuantity(const BYTE *iData, ZMDWORD iAvailable, ZMDWORD &oValue, ZMDWORD &oBytes) {
    oValue = 0;
    // Seven bits a byte, highest first, with the top bit set on all but the last: 0x81 0x48 gives
    // 1 × 128 + 72 = 200. Running out of bytes, or a fourth byte that still has its top bit set,
    // is a failure.
    for (oBytes = 0; oBytes < iAvailable && oBytes < 4;) {
        const BYTE byte = iData[oBytes++];
        oValue = (oValue << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// The message length of a channel status: 2 for program change and channel
// pressure, 3 for the others.
int MessageLength(BYTE iStatus) {
    // The mask drops the channel and the lowest type bit, so 0xC0 to 0xDF compare equal to 0xC0.
    return (iStatus & 0xE0) == 0xC0 ? 2 : 3;
}

// The "data" chunk of a RIFF "RMID" file: offset and size, false when missing.
bool FindRmidData(const std::vector<BYTE> &iFile, size_t &oOffset, size_t &oSize) {
    // The caller has checked for at least 12 bytes, and position never passes the end, so the
    // unsigned subtraction cannot wrap.
    for (size_t position = 12; iFile.size() - position >= 8;) {
        const ZMDWORD size = LittleEndian32(&iFile[position + 4]);
        if (std::memcmp(&iFile[position], "data", 4) == 0) {
            oOffset = position + 8;
            // A size that runs past the file is turned into 0, which the next line reports as
            // missing.
            oSize = size <= iFile.size() - oOffset ? size : 0;
            return oSize > 0;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6, plus the 8 bytes of the
        // chunk's header.
        const size_t next = size_t(size) + (size & 1);
        if (next > iFile.size() - position - 8)
            return false;
        position += 8 + next;
    }
    return false;
}

bool IsRmid(const std::vector<BYTE> &iFile) {
    return iFile.size() >= 12 && std::memcmp(&iFile[0], "RIFF", 4) == 0 &&
           std::memcmp(&iFile[8], "RMID", 4) == 0;
}

} // namespace

// Computes a × b / c through a 64-bit product, rounded to nearest with halves away from zero. It
// returns -1 for a zero divisor or a result too large for int, which a caller cannot tell from a
// true -1.
int MidiMulDiv(int iA, int iB, int iC) {
    if (iC == 0)
        return -1;
    const int64_t product = int64_t(iA) * iB;
    const bool negative = (product < 0) != (iC < 0);
    const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t divisor = iC < 0 ? uint64_t(-int64_t(iC)) : uint64_t(iC);
    // Adding half the divisor to the magnitude does the rounding: 7 / 2 becomes (7 + 1) / 2 = 4,
    // and -7 / 2 gives -4 because the sign is put back afterwards.
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > uint64_t(INT32_MAX))
        return -1;
    return negative ? -int(quotient) : int(quotient);
}

ZMDWORD MidiFileError(MIDIFILE_RESULT iResult) {
    switch (iResult) {
    case MIDIFILE_NOMEMORY:
        return MIDIPLAYER_OUTOFMEMORY;
    case MIDIFILE_INVALIDFILE:
    case MIDIFILE_OPENFAILED:
    case MIDIFILE_INVALIDTRACK:
        return MIDIPLAYER_INVALIDFILE;
    // Everything else lands here, MIDIFILE_OK included, so only failures should be passed in.
    default:
        return MIDIPLAYER_UNSUPPORTED;
    }
}

MIDIFILE_RESULT MidiFile::Open(const char *iFileName) {
    YxFile file;
    if (!iFileName || !file.Open(iFileName, 1))
        return MIDIFILE_OPENFAILED;
    const int size = file.Size();
    if (size <= 0)
        return MIDIFILE_INVALIDFILE;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return MIDIFILE_NOMEMORY;
    }
    if (file.Read(bytes.data(), size) != size)
        return MIDIFILE_INVALIDFILE;
    return OpenMemory(bytes.data(), bytes.size());
}

// Works on its own copy, so the caller may free the data afterwards. For an RMID file just the
// contents of its "data" chunk are kept, and every later offset counts from there.
MIDIFILE_RESULT MidiFile::OpenMemory(const BYTE *iData, size_t iSize) {
    std::vector<BYTE> file(iData, iData + iSize);
    size_t offset = 0;
    size_t size = file.size();
    if (IsRmid(file) && !FindRmidData(file, offset, size))
        return MIDIFILE_INVALIDFILE;
    m_Image.assign(file.begin() + offset, file.begin() + offset + size);
    return Index();
}

MIDIFILE_RESULT MidiFile::Index() {
    if (m_Image.size() < 8 || std::memcmp(m_Image.data(), "MThd", 4) != 0)
        return MIDIFILE_INVALIDFILE;
    const ZMDWORD headerLength = BigEndian32(&m_Image[4]);
    // At least 6 bytes are needed for the three words read below. A longer header is accepted, and
    // its extra bytes are skipped when the tracks are looked for.
    if (headerLength <= 5 || headerLength > m_Image.size() - 8)
        return MIDIFILE_INVALIDFILE;
    m_Format = BigEndian16(&m_Image[8]);
    m_TrackCount = BigEndian16(&m_Image[10]);
    m_Division = BigEndian16(&m_Image[12]);
    // With the top bit set the low byte is the ticks per frame. Either form of zero would later
    // become a divisor.
    if (m_Division == 0 || ((m_Division & 0x8000) && (m_Division & 0xFF) == 0))
        return MIDIFILE_INVALIDFILE;
    // The tempo map is built by reading events, so the tracks must be in place first.
    const MIDIFILE_RESULT tracks = IndexTracks(8 + headerLength);
    return tracks == MIDIFILE_OK ? BuildTempoMap() : tracks;
}

MIDIFILE_RESULT MidiFile::IndexTracks(ZMDWORD iStart) {
    m_Tracks.assign(m_TrackCount, MidiTrack());
    size_t position = iStart;
    for (MidiTrack &track : m_Tracks) {
        // The tracks must follow one another directly, as many as the header says; a chunk of
        // another kind between them fails the file.
        if (m_Image.size() - position < 8 || std::memcmp(&m_Image[position], "MTrk", 4) != 0)
            return MIDIFILE_INVALIDTRACK;
        const ZMDWORD length = BigEndian32(&m_Image[position + 4]);
        if (length > m_Image.size() - position - 8)
            return MIDIFILE_INVALIDTRACK;
        track.m_Offset = ZMDWORD(position + 8);
        track.m_Length = length;
        position += 8 + size_t(length);
    }
    Rewind();
    return MIDIFILE_OK;
}

void MidiFile::AddTempo(ZMDWORD iTick, ZMDWORD iTempo) {
    if (m_TempoMap.size() == m_TempoMap.capacity())
        m_TempoMap.reserve(m_TempoMap.size() + kTempoMapGrowth);
    // A record's time is the previous one's plus the ticks since then at the previous tempo, in
    // microseconds a quarter note. With division 480 and tempo 500000, 960 ticks add 960 × 500000
    // / 480000 = 1000 ms. Ticks must therefore arrive in ascending order, as ReadEvent delivers
    // them.
    ZMDWORD time = 0;
    if (!m_TempoMap.empty()) {
        const MidiTempoRecord &last = m_TempoMap.back();
        time = last.m_Milliseconds +
               MidiMulDiv(int(iTick - last.m_Tick), int(last.m_Tempo), int(m_Division) * 1000);
    }
    m_TempoMap.push_back({iTick, time, iTempo});
}

MIDIFILE_RESULT MidiFile::BuildTempoMap() {
    m_TempoMap.clear();
    MidiFileEvent event;
    MIDIFILE_RESULT result;
    while ((result = ReadEvent(event, kNoEnd)) == MIDIFILE_OK) {
        if (event.m_Status != kMetaEvent || event.m_MetaType != kMetaTempo)
            continue;
        if (event.m_Length != 3)
            return MIDIFILE_INVALIDFILE;
        // The map must begin at tick 0, so that the conversions find a record for every tick.
        if (m_TempoMap.empty() && event.m_Tick != 0)
            AddTempo(0, MIDI_DEFAULT_TEMPO);
        // Three bytes, highest first: 0x07 0xA1 0x20 is 500000.
        const ZMDWORD tempo =
            ZMDWORD(event.m_Data[0]) << 16 | ZMDWORD(event.m_Data[1]) << 8 | event.m_Data[2];
        AddTempo(event.m_Tick, tempo);
    }
    // The loop stops on anything but OK, and only the end of the file is a success. A damaged
    // event anywhere before it fails the opening.
    if (result != MIDIFILE_ENDOFFILE)
        return result;
    if (m_TempoMap.empty())
        AddTempo(0, MIDI_DEFAULT_TEMPO);
    // The tick of the last event read is the length; it has to be taken before Rewind clears it.
    m_Length = m_CurrentTick;
    Rewind();
    return MIDIFILE_OK;
}

void MidiFile::Rewind() {
    for (MidiTrack &track : m_Tracks) {
        track.m_Position = track.m_Offset;
        track.m_Remaining = track.m_Length;
        track.m_RunningStatus = 0;
        // An empty track starts out ended, so ReadEvent does not look for a delta time in it.
        track.m_Ended = track.m_Length == 0;
        track.m_Tick = 0;
    }
    m_CurrentTick = 0;
    m_EndOfFile = FALSE;
}

// Merges the tracks by looking at each unfinished track's next delta time and taking the earliest.
// If one track waits 96 ticks and another 48 from the start, the second comes first with tick 48.
MIDIFILE_RESULT MidiFile::ReadEvent(MidiFileEvent &oEvent, ZMDWORD iEndTick) {
    if (m_EndOfFile)
        return MIDIFILE_ENDOFFILE;
    MidiTrack *next = nullptr;
    ZMDWORD nextTime = 0;
    ZMDWORD deltaBytes = 0;
    for (MidiTrack &track : m_Tracks) {
        if (track.m_Ended)
            continue;
        ZMDWORD delta = 0;
        ZMDWORD bytes = 0;
        if (!ReadQuantity(&m_Image[track.m_Position], track.m_Remaining, delta, bytes))
            return MIDIFILE_INVALIDFILE;
        const ZMDWORD time = track.m_Tick + delta;
        // Strictly earlier, so at equal times the track that comes first in the file goes first.
        if (!next || time < nextTime) {
            next = &track;
            nextTime = time;
            deltaBytes = bytes;
        }
    }
    if (!next) {
        m_EndOfFile = TRUE;
        return MIDIFILE_ENDOFFILE;
    }
    // The end tick is exclusive. Nothing has been consumed yet, so a later call with a higher end
    // tick gets this same event.
    if (nextTime >= iEndTick)
        return MIDIFILE_ENDTICK;
    next->m_Position += deltaBytes;
    next->m_Remaining -= deltaBytes;
    // ReadBody relies on these three bytes for a status and two more bytes without checking again.
    // The shortest end-of-track event, 0xFF 0x2F 0x00, needs just that many.
    if (next->m_Remaining < 3)
        return MIDIFILE_INVALIDFILE;
    next->m_Tick = nextTime;
    oEvent = MidiFileEvent();
    // Counted from the previous event of any track, not from the last one of this track.
    oEvent.m_Delta = nextTime - m_CurrentTick;
    oEvent.m_Tick = nextTime;
    m_CurrentTick = nextTime;
    return ReadBody(*next, oEvent);
}

MIDIFILE_RESULT MidiFile::ReadBody(MidiTrack &ioTrack, MidiFileEvent &oEvent) {
    const BYTE *data = &m_Image[ioTrack.m_Position];
    ZMDWORD used = 0;
    BYTE status = data[used++];
    // A byte below 0x80 is already data, so the status is the track's last channel status; 0 means
    // there is none to repeat. After 0x90 0x3C 0x40, the bytes 0x3E 0x40 are another 0x90 message.
    if (status < 0x80) {
        if (!ioTrack.m_RunningStatus)
            return MIDIFILE_INVALIDFILE;
        oEvent.m_Data1 = status;
        status = ioTrack.m_RunningStatus;
    } else if (status < 0xF0) {
        ioTrack.m_RunningStatus = status;
        oEvent.m_Data1 = data[used++];
    }
    oEvent.m_Status = status;
    if (status < 0xF0) {
        if (MessageLength(status) == 3)
            oEvent.m_Data2 = data[used++];
    } else if (status == 0xF0 || status == 0xF7 || status == kMetaEvent) {
        // System exclusive and meta events end the running status, so the next channel message has
        // to state its own.
        ioTrack.m_RunningStatus = 0;
        if (status == kMetaEvent)
            oEvent.m_MetaType = data[used++];
        ZMDWORD bytes = 0;
        if (!ReadQuantity(data + used, ioTrack.m_Remaining - used, oEvent.m_Length, bytes))
            return MIDIFILE_INVALIDFILE;
        used += bytes;
        if (oEvent.m_Length > ioTrack.m_Remaining - used)
            return MIDIFILE_INVALIDFILE;
        // Points into the image instead of copying, so it is valid until another file is opened.
        oEvent.m_Data = data + used;
        used += oEvent.m_Length;
        // Ends the track even when bytes remain after the event; they are not read.
        if (status == kMetaEvent && oEvent.m_MetaType == kMetaEndOfTrack)
            ioTrack.m_Ended = TRUE;
    } else {
        return MIDIFILE_INVALIDFILE;
    }
    ioTrack.m_Position += used;
    ioTrack.m_Remaining -= used;
    // A track that simply runs out of bytes ends too, without an end-of-track event.
    if (ioTrack.m_Remaining == 0)
        ioTrack.m_Ended = TRUE;
    return MIDIFILE_OK;
}

int MidiFile::SmpteTicksPerSecond() const {
    if (!(m_Division & 0x8000))
        return 0;
    // The high byte is the negated frame rate: for 0xE728 it is -25, and 25 frames of 40 ticks
    // make 1000 ticks a second. A rate of 29 is counted as 30.
    int frames = -int(int8_t(m_Division >> 8));
    if (frames == 29)
        frames = 30;
    return frames * (m_Division & 0xFF);
}

ZMDWORD MidiFile::TicksToMillisecs(int iTicks) const {
    if (m_TempoMap.empty())
        return 0;
    const ZMDWORD ticks = iTicks < 0 ? 0 : ZMDWORD(iTicks) > m_Length ? m_Length : ZMDWORD(iTicks);
    if (const int perSecond = SmpteTicksPerSecond())
        return MidiMulDiv(int(ticks), 1000, perSecond);
    // The last record at or before the tick applies, so of several at one tick the latest wins.
    // With division 480, tempo 500000 from tick 0 and 250000 from tick 960, tick 1440 is 1000 +
    // 480 × 250000 / 480000 = 1250 ms.
    const MidiTempoRecord *record = &m_TempoMap.front();
    for (const MidiTempoRecord &candidate : m_TempoMap)
        if (candidate.m_Tick <= ticks)
            record = &candidate;
    return record->m_Milliseconds +
           MidiMulDiv(int(ticks - record->m_Tick), int(record->m_Tempo), int(m_Division) * 1000);
}

ZMDWORD MidiFile::MillisecsToTicks(int iMilliseconds) const {
    if (m_TempoMap.empty())
        return 0;
    const ZMDWORD ms = iMilliseconds < 0 ? 0 : ZMDWORD(iMilliseconds);
    ZMDWORD ticks = 0;
    if (const int perSecond = SmpteTicksPerSecond()) {
        ticks = MidiMulDiv(int(ms), perSecond, 1000);
    } else {
        const MidiTempoRecord *record = &m_TempoMap.front();
        for (const MidiTempoRecord &candidate : m_TempoMap)
            if (candidate.m_Milliseconds <= ms)
                record = &candidate;
        // The inverse of TicksToMillisecs: in the same map 1250 ms is 960 + 250 × 480000 / 250000
        // = 1440 ticks.
        ticks = record->m_Tick +
                MidiMulDiv(int(ms - record->m_Milliseconds), int(m_Division) * 1000, int(record->m_Tempo));
    }
    // Times past the end give the file's length.
    return ticks > m_Length ? m_Length : ticks;
}
