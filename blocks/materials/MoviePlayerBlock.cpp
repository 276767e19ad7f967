// "Movie Player": steps a texture through a range of its slots over a
// duration, looping or stopping at the end.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Materials {
namespace {

// Plays a texture like a film strip by turning elapsed time into a slot number. On starts from
// time zero and shows the first slot; later frames add their own time to the value kept in local 0
// and change the slot only when the step differs. Returning ZMBR_ACTIVATENEXTFRAME keeps the block
// running, while a plain ZMBR_OK lets it end. Times are in milliseconds.
enum MoviePin { kOn, kOff };
enum MovieOutput { kSynchroOut, kOneLoopPlayed };
enum MovieInput { kDuration, kLoop, kStartingSlot, kEndingSlot };

// Older compositions hold the duration as whole milliseconds.
float ReadDuration(ZMBehavior *iBlock) {
    ZMParameterIn *duration = iBlock->GetInputParameter(kDuration);
    if (duration && duration->GetGUID() == GUID_INT) {
        int milliseconds = 5000;
        if (duration->GetValue(&milliseconds) != ZMERR_OK)
            milliseconds = 5000;
        return float(milliseconds);
    }
    return ReadInput(iBlock, kDuration, 5000.0f);
}

// One past the last slot is a valid end.
int ReadSlot(ZMBehavior *iBlock, int iPosition, int iSlotCount) {
    return std::clamp(ReadInput(iBlock, iPosition, 0), 0, iSlotCount);
}

void ShowSlot(ZMBehavior *iBlock, ZMBitmapData &ioBitmap, int iSlot) {
    ioBitmap.SetCurrentSlot(iSlot);
    // Written before Synchro Out fires, so whatever that output starts finds the new slot number
    // in place.
    WriteOutput(iBlock, 0, iSlot);
    iBlock->ActivateOutput(kSynchroOut);
}

int ZMMoviePlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    ZMTexture *texture = ZMTexture::Cast(block->GetTarget());
    if (!texture)
        return ZMBR_TARGETERROR;
    // A negative or non-finite duration plays nothing, as a zero one.
    const float duration = ReadDuration(block);
    ZMBitmapData &bitmap = texture->GetBitmapData();
    const int count = bitmap.GetSlotCount();
    // Past this test the division by duration is defined and the texture has at least one slot.
    if (!(duration > 0) || !std::isfinite(duration) || count == 0)
        return ZMBR_OK;
    const int start = ReadSlot(block, kStartingSlot, count);
    const int end = ReadSlot(block, kEndingSlot, count);
    // Both slots at zero mean the whole texture. Otherwise the end is exclusive: 2 to 6 gives four
    // steps showing slots 2 to 5, and 6 to 2 shows 5 down to 2.
    const int range = start || end ? std::abs(end - start) : count;
    const float rate = float(range) / duration;
    float elapsed = 0;
    // No step is negative, so a start always shows its slot.
    int previous = -1;
    if (!TakeInput(block, kOn)) {
        elapsed = ReadLocal(block, 0, 0.0f);
        if (!std::isfinite(elapsed) || elapsed < 0)
            elapsed = 0;
        // Worked out before this frame's time is added. With four slots over 1000 ms, going from
        // 450 to 550 moves from step 1 to step 2.
        previous = int(elapsed * rate);
        elapsed += iContext.DeltaTime;
    }
    // A loop keeps the time left over, so 5016 of 5000 goes on from 16. Without one the last slot
    // shown stays.
    if (elapsed >= duration) {
        block->ActivateOutput(kOneLoopPlayed);
        if (!ReadInput<BOOL>(block, kLoop, TRUE))
            return ZMBR_OK;
        elapsed = std::fmod(elapsed, duration);
    }
    // Stored before the early return below; otherwise frames that stay on the same slot would not
    // add up.
    WriteLocal(block, 0, elapsed);
    const int step = int(elapsed * rate);
    if (step == previous)
        return ZMBR_ACTIVATENEXTFRAME;
    ShowSlot(block, bitmap, end >= start ? start + step : start - step - 1);
    return ZMBR_ACTIVATENEXTFRAME;
}

ZMERROR CreateMoviePlayerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Movie Player",
                          {"On", "Off"},
                          {"Synchro Out", "One Loop Played"},
                          {{kInput, "Duration", GUID_TIME, "0m 5s 0ms"},
                           {kInput, "Loop", GUID_BOOL, "TRUE"},
                           {kInput, "Starting Slot", GUID_INT, "0"},
                           {kInput, "Ending Slot", GUID_INT, "0"},
                           {kOutput, "Current Slot", GUID_INT},
                           {kLocal, nullptr, GUID_FLOAT}},
                          0x00040000,
                          ZMMoviePlayer},
                         oPrototype);
}

} // namespace

ZMObjectDeclaration *MoviePlayerDeclaration() {
    return DeclareBlock({"Movie Player", ZMGUID(0x778d16d4, 0x1dd60060), "Plays a Movie (avi)",
                         "Materials-Textures/Animation", ZMCID_TEXTURE, CreateMoviePlayerPrototype});
}

} // namespace Materials
