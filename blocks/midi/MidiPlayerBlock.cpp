// "Midi Player": plays, stops, pauses and resumes a "Midi Sound".

#include "blocks/midi/MidiBlocks.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMidiSound.h"

namespace MidiBlocks {

namespace {

// Drives one ZMMidiSound from three inputs, and lets the block's own life cycle stop, pause and
// resume the same sound. Sound finds the object anew on each call, and both MidiPlayer and
// MidiPlayerCallback do nothing when it yields none. The numbers here index inputs and outputs
// alike, so CreateMidiPlayer must declare both in this order.
enum { kPlay = 0, kStop = 1, kPauseResume = 2 };

// The object of the first input parameter when there is one, else the target.
ZMMidiSound *Sound(ZMBehavior *iBehavior) {
    // The prototype declares no input parameter, so a block as created plays its target; a
    // parameter added to it takes precedence. The class test must come before the cast, since a
    // parameter can refer to another kind of object.
    ZMObject *object = iBehavior->GetInputParameterCount() > 0 ? iBehavior->GetInputParameterObject(0)
                                                               : iBehavior->GetTarget();
    return ZMIsChildClassOf(object, ZMCID_MIDISOUND) ? static_cast<ZMMidiSound *>(object) : nullptr;
}

// Runs the input's action: the input reset, its output activated.
template <class Action> void OnInput(ZMBehavior *iBehavior, int iInput, Action iAction) {
    if (!iBehavior->IsInputActive(iInput))
        return;
    iAction();
    iBehavior->ActivateInput(iInput, FALSE);
    iBehavior->ActivateOutput(iInput);
}

int MidiPlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMMidiSound *sound = Sound(behavior);
    if (!sound)
        return ZMBR_OK;
    // Inputs active in the same frame are handled in this order, so Play together with Stop ends
    // with a stopped sound and both outputs activated.
    OnInput(behavior, kPlay, [&] { sound->Play(); });
    OnInput(behavior, kStop, [&] { sound->Stop(); });
    // IsPlaying is asked when the action runs, after any Play or Stop above: a playing sound is
    // paused, any other gets Pause(FALSE).
    OnInput(behavior, kPauseResume, [&] { sound->Pause(sound->IsPlaying()); });
    return ZMBR_OK;
}

int MidiPlayerCallback(const ZMBehaviorContext &iContext) {
    ZMMidiSound *sound = Sound(iContext.Behavior);
    if (!sound)
        return ZMBR_OK;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_RESET:
        sound->Stop();
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
        sound->Pause(TRUE);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
        // Only a sound that reports itself paused is released, so resuming does not touch one that
        // was stopped or never started.
        if (sound->IsPaused())
            sound->Pause(FALSE);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

ZMERROR CreateMidiPlayer(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Midi Player");
    prototype->DeclareInput("Play");
    prototype->DeclareInput("Stop");
    prototype->DeclareInput("Pause/Resume");
    prototype->DeclareOutput("Out Play");
    prototype->DeclareOutput("Out Stop");
    prototype->DeclareOutput("Out Pause/Resume");
    prototype->SetFlags(1);
    prototype->SetBehaviorFlags(0x00040000);
    prototype->SetFunction(MidiPlayer);
    prototype->SetCallbackFunction(MidiPlayerCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

ZMObjectDeclaration *DeclareMidiPlayer() {
    // The class given here is the one Sound tests for, which fits a block that falls back to its
    // target.
    return Declare("Midi Player", "Plays/Stops a MIDI sound.", ZMBB_MIDIPLAYER_GUID, "Sounds/Midi",
                   0x00010000, ZMCID_MIDISOUND, CreateMidiPlayer);
}

} // namespace MidiBlocks
