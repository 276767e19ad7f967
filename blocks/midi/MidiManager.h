#pragma once
// The Midi manager: MIDI input from a port, gathered per frame into an
// event list and a table of held notes that the MIDI building blocks and
// the "Is Note Active" operation read, and the MIDI file players that
// "Midi Sound" objects play through.
//
// The input's callback runs on the platform's reader thread: it appends to
// the incoming list under the manager's lock and sets the note table's
// bytes, which are atomic. Everything else runs on the main thread.

#include "engine/core/ZMMidiManager.h"
#include "foundation/system/YxMutex.h"
#include "platform/midi/midi.h"

#include <atomic>
#include <list>

// One received message: the channel, the command nibble (8 note off, 9 note
// on, 0xB control change ...), the two data bytes, and the milliseconds
// since the input started.
struct ZMMidiEvent {
    BYTE m_Channel;
    BYTE m_Command;
    BYTE m_Note;
    BYTE m_Velocity;
    ZMDWORD m_TimeStamp;
};

typedef std::list<ZMMidiEvent> ZMMidiEventList;

class MidiManager : public ZMMidiManager {
public:
    // Registers itself with the context.
    explicit MidiManager(ZMContext *iContext);
    ~MidiManager() override;

    ZMDWORD GetValidFunctionsMask() override { return 0x41EC; }
    ZMERROR PostClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnReset() override;
    ZMERROR OnPlay() override;

    ZMMIDIHANDLE CreateMidiSound(YxWindowHandle iWindow) override;
    void DeleteMidiSound(ZMMIDIHANDLE iPlayer) override;
    ZMERROR SetMidiSoundFileName(ZMMIDIHANDLE iPlayer, const char *iFileName) override;
    const char *GetMidiSoundFileName(ZMMIDIHANDLE iPlayer) override;
    ZMERROR Play(ZMMIDIHANDLE iPlayer) override;
    ZMERROR Restart(ZMMIDIHANDLE iPlayer) override;
    ZMERROR Stop(ZMMIDIHANDLE iPlayer) override;
    ZMERROR Pause(ZMMIDIHANDLE iPlayer) override;
    BOOL IsPlaying(ZMMIDIHANDLE iPlayer) override;
    BOOL IsPaused(ZMMIDIHANDLE iPlayer) override;
    ZMERROR OpenFile(ZMMIDIHANDLE iPlayer) override;
    ZMERROR CloseFile(ZMMIDIHANDLE iPlayer) override;
    ZMERROR Preroll(ZMMIDIHANDLE iPlayer) override;
    ZMERROR GetPosition(ZMMIDIHANDLE iPlayer, int *oTicks) override;
    int MillisecsToTicks(ZMMIDIHANDLE iPlayer, int iMilliseconds) override;
    int TicksToMillisecs(ZMMIDIHANDLE iPlayer, int iTicks) override;

    // The input. -4 when a port is open already or the port fails to open
    // or start, each with its console message.
    ZMERROR OpenPort(int iPort);
    // -4 when the port cannot be closed; 0 when none was open.
    ZMERROR ClosePort();
    BOOL IsOpen() const { return m_Open; }
    int GetCurrentPort() const { return m_CurrentPort; }
    int GetDesiredPort() const { return m_DesiredPort; }
    // Taken at the end of the frame.
    void SetDesiredPort(int iPort) { m_DesiredPort = iPort; }
    int GetUserCount() const { return m_UserCount; }
    void AddUser() { ++m_UserCount; }
    void RemoveUser() { --m_UserCount; }

    // The events received before this frame, oldest first.
    const ZMMidiEventList &GetFrameEvents() const { return m_FrameEvents; }
    // FALSE for a channel outside 0 to 15 or a note outside 0 to 127.
    BOOL IsNoteActive(int iNote, int iChannel) const;

private:
    static void InputCallback(void *iManager, uint8_t iStatus, uint8_t iData1, uint8_t iData2,
                              uint32_t iMilliseconds);
    void Receive(uint8_t iStatus, uint8_t iData1, uint8_t iData2, uint32_t iMilliseconds);
    void ClearNotes();

    midi::Input *m_Input = nullptr;
    int m_CurrentPort = 0;
    int m_DesiredPort = 0;
    std::atomic<BOOL> m_Open{FALSE};
    int m_UserCount = 0;
    // The incoming list and its exchange with the frame list.
    YxMutex m_ListLock;
    ZMMidiEventList m_IncomingEvents;
    ZMMidiEventList m_FrameEvents;
    std::atomic<uint8_t> m_NoteTable[256] = {};
};
