// The CD Player: plays tracks of an audio CD from a starting time to an
// ending time, pauses and resumes, and lets the drive go when it is stopped,
// detached or reset. Its state is the value of its local buffer.

#include "blocks/sounds/SoundsBlocks.h"
#include "platform/cdaudio/cdaudio.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

enum Input { kPlay = 0, kStop = 1, kPauseResume = 2 };
enum Mode : uint32_t { kStopped = 525, kPlaying = 526, kPaused = 529 };
// Marks the local buffer as holding this state; ReadState falls back to a new state when it is not
// there.
constexpr uint32_t kIdentity = 0x43445053;

// Copied as raw bytes into and out of the block's local buffer, so it must stay free of pointers
// and owning members. That is why the drive is named by an id.
struct ZMCDPlayerState {
    uint32_t identity = kIdentity;
    // 0: no drive open.
    uint32_t device = 0;
    uint32_t mode = kStopped;
    int32_t first = 1;
    int32_t last = 1;
    // Milliseconds from the track's start.
    int32_t start = 0;
    // Milliseconds too; 0 means no ending time.
    int32_t end = 0;
};
// Seven fields of four bytes without padding, so a change of layout is caught at compile time.
static_assert(sizeof(ZMCDPlayerState) == 28);

// The drives the blocks opened, by the id their state keeps. An id that a
// saved composition brought along names no drive of this process.
std::map<uint32_t, std::unique_ptr<cda::Drive>> g_Drives;
// Starts at 1 because 0 in a state means that no drive is open.
uint32_t g_NextDevice = 1;

cda::Drive *DriveOf(const ZMCDPlayerState &iState) {
    auto found = g_Drives.find(iState.device);
    return found == g_Drives.end() ? nullptr : found->second.get();
}

// A missing or short buffer, or one with another identity, gives the default state: stopped and
// without a drive.
ZMCDPlayerState ReadState(ZMBehavior *iBlock) {
    ZMCDPlayerState state;
    ZMParameterLocal *local = iBlock->GetLocalParameter(0);
    const void *data = iBlock->GetLocalParameterReadDataPtr(0);
    if (local && data && local->GetDataSize() >= int(sizeof(state)))
        std::memcpy(&state, data, sizeof(state));
    return state.identity == kIdentity ? state : ZMCDPlayerState();
}

void WriteState(ZMBehavior *iBlock, const ZMCDPlayerState &iState) {
    iBlock->SetLocalParameterValue(0, &iState, sizeof(iState));
}

uint32_t ToFrames(int32_t iMilliseconds) {
    // The product is formed in 64 bits, since a long time in milliseconds would overflow 32.
    // Negative times count as 0. At 75 frames a second, 2500 ms is 187.5 and is cut to 187.
    return uint32_t(int64_t(std::max(iMilliseconds, 0)) * cda::kFramesPerSecond / 1000);
}

// Opens a drive on first use and leaves the state alone when none can be opened. The mode turns to
// playing just when the drive accepts the range.
void Play(ZMCDPlayerState &ioState) {
    cda::Drive *drive = DriveOf(ioState);
    if (!drive) {
        std::unique_ptr<cda::Drive> opened = cda::OpenDrive();
        if (!opened)
            return;
        // Taken before the owner is moved into the map; the drive itself does not move, so the
        // pointer stays valid.
        drive = opened.get();
        ioState.device = g_NextDevice++;
        g_Drives[ioState.device] = std::move(opened);
        ioState.mode = kStopped;
    }
    // These values hold for one track with an ending time after its start; the branches below
    // handle the other cases.
    int endTrack = ioState.last;
    int32_t end = ioState.end;
    if (ioState.first < ioState.last) {
        // Playing ends at a place in the track after the last: tracks 2 to 4 without an ending
        // time run up to the start of track 5.
        endTrack = ioState.last + 1;
    } else if (ioState.first > ioState.last || ioState.end == 0 || ioState.start >= ioState.end) {
        // To the end of the first track: tracks given backwards, no ending
        // time, or an ending time that is not after the start.
        if (ioState.first == ioState.last && ioState.end == 0 && ioState.mode != kPaused)
            ioState.start = 0;
        // Tracks 5 and 3, for example, play track 5 alone, up to the start of track 6.
        endTrack = ioState.first + 1;
        end = 0;
    }
    if (drive->Play({ioState.first, ToFrames(ioState.start)}, {endTrack, ToFrames(end)}))
        ioState.mode = kPlaying;
}

// Pausing notes the place and stops the drive; resuming is a new Play from that place, with the
// last track and the ending time unchanged.
void TogglePause(ZMCDPlayerState &ioState) {
    cda::Drive *drive = DriveOf(ioState);
    if (ioState.mode == kPaused) {
        Play(ioState);
        return;
    }
    cda::Place position;
    // Pausing while stopped, or when the drive cannot tell its place, changes nothing.
    if (ioState.mode != kPlaying || !drive || !drive->GetPosition(position))
        return;
    // Paused in track 2 of 1 to 3 at frame 187, the state becomes first 2 and start 2493 ms at 75
    // frames a second.
    ioState.first = position.track;
    ioState.start = int32_t(int64_t(position.frames) * 1000 / cda::kFramesPerSecond);
    drive->Stop();
    ioState.mode = kPaused;
}

// The drive is stopped before the erase destroys it, and the id is cleared last because both steps
// look it up. Without an open drive this just resets the mode and the id.
void StopAndClose(ZMCDPlayerState &ioState) {
    if (cda::Drive *drive = DriveOf(ioState))
        drive->Stop();
    ioState.mode = kStopped;
    g_Drives.erase(ioState.device);
    ioState.device = 0;
}

int32_t ReadTime(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    if (input && input->GetGUID() == GUID_INT)
        return ZMReadInput(iBlock, iPosition, 0);
    // The limit is the largest float below 2 to the power of 31, so the cast to int32_t stays in
    // range.
    return int32_t(std::clamp(ZMReadInput(iBlock, iPosition, 0.0f), 0.0f, 2147483520.0f));
}

// Takes the inputs in a fixed order, so Play and Stop arriving together end stopped. The tracks
// and times are read on Play alone; changing them later has no effect until the next Play.
int CDPlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCDPlayerState state = ReadState(block);
    if (block->IsInputActive(kPlay)) {
        block->ActivateInput(kPlay, FALSE);
        state.first = ZMReadInput(block, 0, 1);
        state.last = ZMReadInput(block, 1, 1);
        state.start = ReadTime(block, 2);
        state.end = ReadTime(block, 3);
        Play(state);
    }
    if (block->IsInputActive(kStop)) {
        block->ActivateInput(kStop, FALSE);
        StopAndClose(state);
    }
    if (block->IsInputActive(kPauseResume)) {
        block->ActivateInput(kPauseResume, FALSE);
        TogglePause(state);
    }
    WriteState(block, state);
    return ZMBR_OK;
}

int CDPlayerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCDPlayerState state = ReadState(block);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // A drive id kept from before must not be taken for one of this process, so the state
        // starts afresh.
        state = ZMCDPlayerState();
        break;
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_RESET:
        StopAndClose(state);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESUME:
        TogglePause(state);
        break;
    default:
        // Returns without writing, so messages not handled here leave the buffer untouched.
        return ZMBR_OK;
    }
    WriteState(block, state);
    return ZMBR_OK;
}

ZMERROR CreateCDPlayer(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("CD Player");
    // The order of these names gives the positions in Input, and the parameters below are read by
    // position in CDPlayer.
    for (const char *input : {"Play", "Stop", "Pause/Resume"})
        prototype->DeclareInput(input);
    prototype->DeclareInParameter("First Track", GUID_INT, "1");
    prototype->DeclareInParameter("Last Track", GUID_INT, "1");
    prototype->DeclareInParameter("Starting Time", GUID_TIME, "0m 0s 0ms");
    prototype->DeclareInParameter("Ending Time", GUID_TIME, "0m 0s 0ms");
    prototype->DeclareLocalParameter(nullptr, GUID_VOIDBUF);
    prototype->SetFlags(1);
    prototype->SetFunction(CDPlayer);
    prototype->SetCallbackFunction(CDPlayerCallback, 0xFFFFFFFF);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

// Declared for behavioral objects and not for sounds: this block has no target sound and its
// prototype is not marked as targetable.
ZMObjectDeclaration *ZMDeclareCDPlayer() {
    return ZMDeclareSoundBlock("CD Player", ZMGUID(0x3dec4ae1, 0x72ae2cd6), "Sounds/Audio CD",
                               kBehavioralObjectClass, "Plays soundtracks from an audio CD (v2).",
                               CreateCDPlayer);
}
