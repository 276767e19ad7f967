#pragma once
// The MIDI file player: a Standard MIDI File read whole, its tracks merged
// into stream events in four small buffers that the platform's stream plays
// and hands back, each refilled from the stream's callback until the end of
// the file. At the end the player's window receives MIDISOUND_ENDMESSAGE
// with the player and 1.
//
// Results are the multimedia numbers of MIDI_PLAYER_RESULT. One lock guards
// the player; the stream's callback takes it too.

#include "blocks/midi/MidiFile.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxMutex.h"
#include "platform/midi/midi.h"

#include <memory>

// WM_USER + 20.
constexpr ZMDWORD MIDISOUND_ENDMESSAGE = 0x414;

enum MIDISOUND_STATE {
    MIDISOUND_NOFILE = 0,
    MIDISOUND_OPENED = 1,
    MIDISOUND_PREROLLING = 2,
    MIDISOUND_PREROLLED = 3,
    MIDISOUND_PLAYING = 4,
    MIDISOUND_PAUSED = 5,
    MIDISOUND_STOPPING = 6,
    MIDISOUND_RESETTING = 7,
};

class MidiSound {
public:
    static constexpr int kBufferCount = 4;
    static constexpr ZMDWORD kBufferSize = 1024;

    explicit MidiSound(YxWindowHandle iWindow);
    // Stops, and closes a stream left open.
    ~MidiSound();
    MidiSound(const MidiSound &) = delete;
    MidiSound &operator=(const MidiSound &) = delete;

    // Keeps the name and opens the file; MIDIPLAYER_INVALIDFILE for none.
    ZMDWORD SetFileName(const char *iName);
    const char *GetFileName() const { return m_FileName.Length() ? m_FileName.CStr() : nullptr; }
    ZMDWORD OpenFile();
    ZMDWORD CloseFile();
    ZMDWORD Preroll();
    ZMDWORD Play();
    ZMDWORD Restart();
    ZMDWORD Stop();
    ZMDWORD Pause();
    BOOL IsPlaying();
    BOOL IsPaused();
    ZMDWORD GetPosition(ZMDWORD *oTicks);
    ZMDWORD MillisecsToTicks(int iMilliseconds);
    ZMDWORD TicksToMillisecs(int iTicks);

    int GetState();
    int GetBuffersInFlight();

private:
    struct Buffer {
        midi::StreamBuffer header;
        BYTE data[kBufferSize];
    };
    // A system exclusive message not yet copied whole.
    struct PendingLong {
        const BYTE *data = nullptr;
        ZMDWORD remaining = 0;
        BOOL prefix = FALSE;
        ZMDWORD delta = 0;
    };

    static void StreamCallback(midi::Stream *iStream, midi::StreamBuffer *iBuffer, void *iPlayer);
    void BufferDone(midi::Stream *iStream, midi::StreamBuffer *iBuffer);
    // The buffer's end in the stopping state or at the end of the file.
    void Retire(midi::Stream *iStream, midi::StreamBuffer *iBuffer);

    // With the lock taken once by the caller.
    ZMDWORD PrerollLocked();
    ZMDWORD StartStream();
    ZMDWORD WriteSeekState(ZMDWORD iPosition, std::vector<BYTE> &oBuffer, ZMDWORD &oUsed);
    ZMDWORD SendSeekState();
    ZMDWORD SendFreeBuffers();
    void WaitForBuffers();
    // The lock is released while the stream closes: its callback may be
    // waiting for it. Every buffer is free afterwards.
    void CloseStreamLocked();
    void FreeAllBuffers();

    MIDIFILE_RESULT Fill(midi::StreamBuffer &ioBuffer);
    BOOL CopyLong(midi::StreamBuffer &ioBuffer);
    void AddRecord(midi::StreamBuffer &ioBuffer, ZMDWORD iDelta, ZMDWORD iEvent);

    YxMutex m_Lock;
    XString m_FileName;
    YxWindowHandle m_Window;
    int m_State = MIDISOUND_NOFILE;
    std::unique_ptr<MidiFile> m_File;
    midi::Stream *m_Stream = nullptr;
    ZMDWORD m_TimeDivision = 0;
    ZMDWORD m_Length = 0;
    ZMDWORD m_TrackCount = 0;
    Buffer m_Buffers[kBufferCount];
    std::vector<int> m_Free;
    std::vector<BYTE> m_SeekData;
    midi::StreamBuffer m_SeekBuffer;
    int m_InFlight = 0;
    ZMDWORD m_BasePosition = 0;
    ZMDWORD m_EndPosition = 0;
    ZMDWORD m_Flags = 0;
    PendingLong m_Pending;
};
