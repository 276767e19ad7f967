#pragma once
// A Standard MIDI File held whole in memory: its tracks indexed, its events
// read in time order across the tracks, its tempo map and the conversions
// between ticks and milliseconds. Every size and offset read from the file
// is checked against the file.

#include "foundation/YxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The results of the MIDI file player, numbered as the multimedia services
// number them.
enum MIDI_PLAYER_RESULT : ZMDWORD {
    MIDIPLAYER_OK = 0,
    MIDIPLAYER_OUTOFMEMORY = 264,
    MIDIPLAYER_UNSUPPORTED = 274,
    MIDIPLAYER_DEVICENOTREADY = 276,
    MIDIPLAYER_INVALIDFILE = 296,
};

// a × b / c rounded to the nearest, halves away from zero; -1 when the
// result does not fit in 32 bits or c is 0.
int MidiMulDiv(int iA, int iB, int iC);

enum MIDIFILE_RESULT {
    MIDIFILE_OK = 0,
    MIDIFILE_ENDOFFILE,
    MIDIFILE_ENDTICK,
    MIDIFILE_NOMEMORY,
    MIDIFILE_INVALIDFILE,
    MIDIFILE_OPENFAILED,
    MIDIFILE_INVALIDTRACK,
};

// The player's result for a file result other than the end of the file.
ZMDWORD MidiFileError(MIDIFILE_RESULT iResult);

constexpr ZMDWORD MIDI_DEFAULT_TEMPO = 500000;

struct MidiTempoRecord {
    ZMDWORD m_Tick;
    ZMDWORD m_Milliseconds;
    // Microseconds per quarter note.
    ZMDWORD m_Tempo;
};

// One event as read: a short message, a system exclusive (status 0xF0 or
// 0xF7) or a meta event (status 0xFF) with its bytes in the file image.
struct MidiFileEvent {
    ZMDWORD m_Delta = 0;
    ZMDWORD m_Tick = 0;
    BYTE m_Status = 0;
    BYTE m_Data1 = 0;
    BYTE m_Data2 = 0;
    BYTE m_MetaType = 0;
    ZMDWORD m_Length = 0;
    const BYTE *m_Data = nullptr;
};

struct MidiTrack {
    ZMDWORD m_Offset = 0;
    ZMDWORD m_Length = 0;
    ZMDWORD m_Remaining = 0;
    ZMDWORD m_Position = 0;
    BYTE m_RunningStatus = 0;
    BOOL m_Ended = FALSE;
    ZMDWORD m_Tick = 0;
};

class MidiFile {
public:
    // Reads the file (the "data" chunk of a RIFF "RMID" file, else all of it).
    MIDIFILE_RESULT Open(const char *iFileName);
    // The same for a file's bytes in memory, which are copied.
    MIDIFILE_RESULT OpenMemory(const BYTE *iData, size_t iSize);

    // The next event of all tracks before the end tick: the earliest, the
    // first track on ties.
    MIDIFILE_RESULT ReadEvent(MidiFileEvent &oEvent, ZMDWORD iEndTick);
    // Every track back to its start.
    void Rewind();

    ZMDWORD TicksToMillisecs(int iTicks) const;
    ZMDWORD MillisecsToTicks(int iMilliseconds) const;

    WORD GetFormat() const { return m_Format; }
    WORD GetTrackCount() const { return m_TrackCount; }
    WORD GetDivision() const { return m_Division; }
    ZMDWORD GetLength() const { return m_Length; }
    BOOL IsAtEnd() const { return m_EndOfFile; }
    void SetAtEnd() { m_EndOfFile = TRUE; }
    const std::vector<MidiTempoRecord> &GetTempoMap() const { return m_TempoMap; }

private:
    MIDIFILE_RESULT Index();
    MIDIFILE_RESULT IndexTracks(ZMDWORD iStart);
    MIDIFILE_RESULT BuildTempoMap();
    void AddTempo(ZMDWORD iTick, ZMDWORD iTempo);
    MIDIFILE_RESULT ReadBody(MidiTrack &ioTrack, MidiFileEvent &oEvent);
    // SMPTE divisions: frames per second times ticks per frame; 0 otherwise.
    int SmpteTicksPerSecond() const;

    std::vector<BYTE> m_Image;
    WORD m_Format = 0;
    WORD m_TrackCount = 0;
    WORD m_Division = 0;
    ZMDWORD m_Length = 0;
    ZMDWORD m_CurrentTick = 0;
    BOOL m_EndOfFile = FALSE;
    std::vector<MidiTempoRecord> m_TempoMap;
    std::vector<MidiTrack> m_Tracks;
};
