// The Midi manager: the input port, the frame's events and the note table,
// and the players of the "Midi Sound" objects.

#include "blocks/midi/MidiManager.h"

#include "blocks/midi/MidiSound.h"
#include "engine/core/ZMContext.h"

namespace {

// Carries MIDI messages from the input port to the blocks and forwards playback calls to MidiSound
// objects. On the reader thread, InputCallback hands each message to Receive, which queues it and
// updates the held-note bits; PreProcess then makes the queue the frame's list and PostProcess
// empties that list. OnPlay opens the port if blocks use it, PostProcess switches it when another
// is desired, and OnReset and the destructor close it. The playback methods share none of this
// state and work only on the handle they are given.
constexpr BYTE kNoteOff = 0x8;
constexpr BYTE kNoteOn = 0x9;

// The cast checks nothing, so a handle must be one that CreateMidiSound returned and
// DeleteMidiSound has not yet deleted.
MidiSound *Player(ZMMIDIHANDLE iHandle) {
    return static_cast<MidiSound *>(iHandle);
}

} // namespace

MidiManager::MidiManager(ZMContext *iContext) : ZMMidiManager(iContext, ZM_MIDIMANAGER_GUID, "Midi Manager") {
    iContext->RegisterNewManager(this);
}

// The input holds this object as its callback argument, so the port has to be closed before the
// members go.
MidiManager::~MidiManager() {
    ClosePort();
}

void MidiManager::InputCallback(void *iManager, uint8_t iStatus, uint8_t iData1, uint8_t iData2,
                                uint32_t iMilliseconds) {
    static_cast<MidiManager *>(iManager)->Receive(iStatus, iData1, iData2, iMilliseconds);
}

void MidiManager::Receive(uint8_t iStatus, uint8_t iData1, uint8_t iData2, uint32_t iMilliseconds) {
    if (!m_Open)
        return;
    // The status byte splits into channel and command: 0x93 gives channel 3 and command 9, a note
    // on.
    const ZMMidiEvent event = {BYTE(iStatus & 0x0F), BYTE(iStatus >> 4), iData1, iData2, iMilliseconds};
    {
        // The lock covers the append alone, so the reader thread holds up PreProcess only briefly;
        // the note table needs no lock.
        YxMutexLock lock(m_ListLock);
        m_IncomingEvents.push_back(event);
    }
    // Data bytes above 127 are no notes: they would index past the table.
    if (iData1 > 127 || (event.m_Command != kNoteOn && event.m_Command != kNoteOff))
        return;
    // Each channel has 16 bytes of 8 notes, 256 bytes for 16 channels. Note 60 on channel 3 is
    // byte 3 * 16 + 7 = 55, bit 4. IsNoteActive must use the same layout.
    std::atomic<uint8_t> &byte = m_NoteTable[event.m_Channel * 16 + iData1 / 8];
    const uint8_t bit = uint8_t(1 << (iData1 % 8));
    // Velocity 0 makes a note on a release, so it clears the bit. Relaxed order is enough because
    // each bit stands for itself and announces no other data.
    if (event.m_Command == kNoteOn && iData2 != 0)
        byte.fetch_or(bit, std::memory_order_relaxed);
    else
        byte.fetch_and(uint8_t(~bit), std::memory_order_relaxed);
}

BOOL MidiManager::IsNoteActive(int iNote, int iChannel) const {
    // Block parameters can hold any integer; the check keeps the table index within 0 to 255.
    if (iChannel < 0 || iChannel > 15 || iNote < 0 || iNote > 127)
        return FALSE;
    return (m_NoteTable[iChannel * 16 + iNote / 8].load(std::memory_order_relaxed) >> (iNote % 8)) & 1;
}

void MidiManager::ClearNotes() {
    for (std::atomic<uint8_t> &byte : m_NoteTable)
        byte.store(0, std::memory_order_relaxed);
}

ZMERROR MidiManager::OpenPort(int iPort) {
    if (m_Open) {
        m_Context->OutputToConsole("Midi Device Already open", TRUE);
        return ZMERR_INVALIDOPERATION;
    }
    m_Input = midi::OpenInput(iPort, InputCallback, this);
    if (!m_Input) {
        m_Context->OutputToConsole("Failed to open Desired Midi Device", TRUE);
        return ZMERR_INVALIDOPERATION;
    }
    m_CurrentPort = iPort;
    // Receive drops messages while this is FALSE, so it is set before the input starts and the
    // first messages are kept.
    m_Open = TRUE;
    if (!midi::StartInput(m_Input)) {
        m_Context->OutputToConsole("Failed to Start Desired Midi Device", TRUE);
        return ZMERR_INVALIDOPERATION;
    }
    return ZMERR_OK;
}

// Notes held when the device goes are held on no device.
ZMERROR MidiManager::ClosePort() {
    if (!m_Open)
        return ZMERR_OK;
    midi::StopInput(m_Input);
    // A failed close leaves the handle and m_Open as they were, so a later call can try again.
    if (!midi::CloseInput(m_Input))
        return ZMERR_INVALIDOPERATION;
    m_Input = nullptr;
    m_Open = FALSE;
    ClearNotes();
    return ZMERR_OK;
}

ZMERROR MidiManager::OnZMInit() {
    m_Input = nullptr;
    m_CurrentPort = m_DesiredPort = 0;
    m_Open = FALSE;
    m_UserCount = 0;
    const int ports = midi::InputPortCount();
    // Having no device is only reported; initialization still succeeds.
    if (ports == 0)
        m_Context->OutputToConsole("No Midi Device !", TRUE);
    std::string name;
    for (int port = 0; port < ports; ++port)
        midi::GetInputPortName(port, name);
    return ZMERR_OK;
}

ZMERROR MidiManager::OnZMEnd() {
    return ZMERR_OK;
}

ZMERROR MidiManager::OnPlay() {
    // The port is opened only for a start from the reset state and only when some block uses the
    // input.
    if (!m_Context->IsReseted() || m_UserCount <= 0)
        return ZMERR_OK;
    if (OpenPort(m_DesiredPort) == ZMERR_OK)
        return ZMERR_OK;
    // Port 0 is the fallback, and is not tried twice when it was the desired port itself.
    if (m_DesiredPort != 0 && OpenPort(0) == ZMERR_OK)
        return ZMERR_OK;
    return ZMERR_INVALIDOPERATION;
}

ZMERROR MidiManager::PreProcess() {
    YxMutexLock lock(m_ListLock);
    // PostProcess has emptied the frame list, so the swap also leaves an empty incoming list
    // without copying events. Messages that arrive after it wait for the next frame.
    m_IncomingEvents.swap(m_FrameEvents);
    return ZMERR_OK;
}

ZMERROR MidiManager::PostProcess() {
    m_FrameEvents.clear();
    // The desired port is compared here, after the blocks have run, so a switch does not disturb
    // the events they are reading.
    if (!m_Open || m_CurrentPort == m_DesiredPort)
        return ZMERR_OK;
    if (!midi::ResetInput(m_Input)) {
        m_Context->OutputToConsole(
            "Unable to Reset the current Midi Device, before opening a new Midi device", TRUE);
        // The old port stays in use, and as the two numbers still differ the switch is tried again
        // after the next frame.
        return ZMERR_OK;
    }
    ClosePort();
    return OpenPort(m_DesiredPort);
}

ZMERROR MidiManager::OnReset() {
    return ClosePort();
}

ZMERROR MidiManager::PostClearAll() {
    // OnPlay opens no port after this until AddUser has been called again.
    m_UserCount = 0;
    return ZMERR_OK;
}

ZMMIDIHANDLE MidiManager::CreateMidiSound(YxWindowHandle iWindow) {
    // The caller owns the player and gives it back through DeleteMidiSound.
    return new MidiSound(iWindow);
}

void MidiManager::DeleteMidiSound(ZMMIDIHANDLE iPlayer) {
    if (!iPlayer)
        return;
    Player(iPlayer)->CloseFile();
    delete Player(iPlayer);
}

ZMERROR MidiManager::SetMidiSoundFileName(ZMMIDIHANDLE iPlayer, const char *iFileName) {
    // The player's result number is passed on by a plain cast, here and in the playback calls
    // below, not translated into a ZMERR code.
    return iPlayer ? ZMERROR(Player(iPlayer)->SetFileName(iFileName)) : ZMERR_INVALIDPARAMETER;
}

const char *MidiManager::GetMidiSoundFileName(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? Player(iPlayer)->GetFileName() : nullptr;
}

ZMERROR MidiManager::Play(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->Play()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::Restart(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->Restart()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::Stop(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->Stop()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::Pause(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->Pause()) : ZMERR_INVALIDPARAMETER;
}

BOOL MidiManager::IsPlaying(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? Player(iPlayer)->IsPlaying() : ZMERR_INVALIDPARAMETER;
}

BOOL MidiManager::IsPaused(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? Player(iPlayer)->IsPaused() : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::OpenFile(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->OpenFile()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::CloseFile(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->CloseFile()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::Preroll(ZMMIDIHANDLE iPlayer) {
    return iPlayer ? ZMERROR(Player(iPlayer)->Preroll()) : ZMERR_INVALIDPARAMETER;
}

ZMERROR MidiManager::GetPosition(ZMMIDIHANDLE iPlayer, int *oTicks) {
    if (!iPlayer)
        return ZMERR_INVALIDPARAMETER;
    ZMDWORD ticks = 0;
    const ZMERROR result = ZMERROR(Player(iPlayer)->GetPosition(&ticks));
    // The caller may pass null to get only the result. Otherwise the position is written even when
    // the player reports an error, and is 0 if it supplied none; with a null handle it is left
    // untouched.
    if (oTicks)
        *oTicks = int(ticks);
    return result;
}

int MidiManager::MillisecsToTicks(ZMMIDIHANDLE iPlayer, int iMilliseconds) {
    return iPlayer ? int(Player(iPlayer)->MillisecsToTicks(iMilliseconds)) : ZMERR_INVALIDPARAMETER;
}

int MidiManager::TicksToMillisecs(ZMMIDIHANDLE iPlayer, int iTicks) {
    return iPlayer ? int(Player(iPlayer)->TicksToMillisecs(iTicks)) : ZMERR_INVALIDPARAMETER;
}
