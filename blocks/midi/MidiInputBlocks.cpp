// "Set Midi Input Port", "Switch On Midi", "Midi Event" and "Read Midi".

#include "blocks/midi/MidiBlocks.h"
#include "blocks/midi/MidiManager.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

#include <cstdio>

namespace MidiBlocks {

namespace {

// Four building blocks turn the input gathered by MidiManager into activated outputs and parameter
// values. Each has a run function, a callback that passes through CountInputUser, a Create
// function that lays out the prototype and a Declare function that describes it. Three of them ask
// to run again on the next frame until Off ends them, reading held notes, the frame's event list
// or both; the port block runs once. Parameters and outputs are reached by index, so the
// declaration order, the callbacks' edits and the run functions must change together.
constexpr BYTE kNoteOff = 0x8;
constexpr BYTE kNoteOn = 0x9;
// Read Midi blocks with a version below this ignore their Channel parameter while they ask for all
// commands. In the note-only mode the channel is compared whatever the version.
constexpr ZMDWORD kReadMidiChannelVersion = 0x00020000;

// Input indexes; they must match the order in which the Create functions declare "On" and "Off".
enum { kOn = 0, kOff = 1 };

// "Off" resets the block and ends it; "On" is reset.
bool SwitchedOff(ZMBehavior *iBehavior) {
    // Off is looked at first, so it wins when both inputs are active in one frame.
    if (iBehavior->IsInputActive(kOff)) {
        iBehavior->ActivateInput(kOff, FALSE);
        return true;
    }
    if (iBehavior->IsInputActive(kOn))
        iBehavior->ActivateInput(kOn, FALSE);
    // This is also the result when neither input is active, the usual case for a block that asked
    // to run again on the next frame.
    return false;
}

// The value starts at 0, so a read that writes nothing yields 0 instead of an undefined number.
int InputParameter(ZMBehavior *iBehavior, int iPosition) {
    int value = 0;
    iBehavior->GetInputParameterValue(iPosition, &value);
    return value;
}

// The count is checked because callbacks add and remove output parameters: the "Command" parameter
// of Read Midi, for example, exists in one of its two layouts only.
void SetOutputInteger(ZMBehavior *iBehavior, int iPosition, int iValue) {
    if (iPosition < iBehavior->GetOutputParameterCount())
        iBehavior->SetOutputParameterValue(iPosition, &iValue, sizeof(iValue));
}

void ActivateOutputIfAny(ZMBehavior *iBehavior, int iPosition) {
    if (iPosition < iBehavior->GetOutputCount())
        iBehavior->ActivateOutput(iPosition);
}

// The buffer length is part of the parameter type, so sizeof gives the full 32 bytes here and
// longer text is cut off. The longest name used, "Attack " with an eleven-character number, needs
// 19 bytes with its terminator.
void Numbered(char (&oName)[32], const char *iFormat, int iNumber) {
    std::snprintf(oName, sizeof(oName), iFormat, iNumber);
}

// Takes what the Remove calls hand back: removing a parameter only detaches it from the block, and
// the null check covers a removal that gave nothing.
void DestroyParameter(ZMContext *iContext, ZMObject *iParameter) {
    if (iParameter)
        iContext->DestroyObject(iParameter);
}

int InputUserCallback(const ZMBehaviorContext &iContext) {
    CountInputUser(iContext);
    return ZMBR_OK;
}

// -- "Set Midi Input Port"

int SetMidiInputPort(const ZMBehaviorContext &iContext) {
    // No port is opened here. The manager compares the desired port with the current one in
    // PostProcess and switches there if a port is open; otherwise the number waits for the next
    // OnPlay.
    ZMBehavior *behavior = iContext.Behavior;
    if (MidiManager *manager = GetManager(iContext.Context)) {
        manager->SetDesiredPort(0);
        manager->SetDesiredPort(InputParameter(behavior, 0));
    }
    behavior->ActivateInput(0, FALSE);
    behavior->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateSetMidiInputPort(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Set Midi Input Port");
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->DeclareInParameter("Midi Input Port", GUID_INT, "0");
    prototype->SetFlags(1);
    prototype->SetFunction(SetMidiInputPort);
    prototype->SetCallbackFunction(InputUserCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// -- "Switch On Midi"

int SwitchOnMidi(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    if (SwitchedOff(behavior))
        return ZMBR_OK;
    // Parameter 0 is the channel and the notes start at 1, so fewer than two parameters leave
    // nothing to test. The block still asks for the next frame and picks up notes added later.
    const int count = behavior->GetInputParameterCount();
    MidiManager *manager = GetManager(iContext.Context);
    if (count < 2 || !manager)
        return ZMBR_ACTIVATENEXTFRAME;
    const int channel = InputParameter(behavior, 0);
    for (int i = 1; i < count; ++i) {
        // A held note activates its output in every frame, not just when it is struck. Note
        // parameter i belongs to output i - 1, because the channel takes parameter 0.
        if (IsParameterNoteHeld(manager, behavior, i, channel))
            ActivateOutputIfAny(behavior, i - 1);
        const int note = InputParameter(behavior, i);
        // The attack comes from the frame's events, not the held state, so it keeps its last value
        // in frames without a matching event. With several matches the last one wins: a note on
        // with velocity 90 followed by a note off with velocity 0 leaves 0.
        for (const ZMMidiEvent &event : manager->GetFrameEvents())
            if (event.m_Channel == channel && (event.m_Command == kNoteOn || event.m_Command == kNoteOff) &&
                event.m_Note == note)
                SetOutputInteger(behavior, i, event.m_Velocity);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

// One (note, attack) pair per output, then the outputs numbered.
void MatchNotesToOutputs(ZMBehavior *iBehavior, ZMContext *iContext) {
    // The number of outputs leads and the parameters follow. Input parameters number one more than
    // the notes, so n - 1 is the count of notes present.
    const int outputs = iBehavior->GetOutputCount();
    char name[32];
    // With 3 outputs and the parameters Channel and Note 1, n starts at 2 and adds Note 2 and
    // Attack 2, then Note 3 and Attack 3, and stops at n = 4 because 3 notes match 3 outputs.
    for (int n = iBehavior->GetInputParameterCount(); n - 1 < outputs; ++n) {
        Numbered(name, "Note %d", n);
        iBehavior->CreateInputParameter(name, GUID_INT);
        Numbered(name, "Attack %d", n);
        iBehavior->CreateOutputParameter(name, GUID_INT);
        // Guards against an input parameter that was not created: the count would not have grown
        // to n + 1, and going on would leave numbers and indexes out of step.
        if (iBehavior->GetInputParameterCount() != n + 1)
            break;
    }
    // Surplus pairs go from the end, so the remaining indexes do not shift. With 1 output and 4
    // input parameters, indexes 3 and 2 are removed and the loop stops at n = 2; index 0, the
    // channel, is never reached.
    for (int n = iBehavior->GetInputParameterCount(); n - 1 > outputs; --n) {
        DestroyParameter(iContext, iBehavior->RemoveInputParameter(n - 1));
        DestroyParameter(iContext, iBehavior->RemoveOutputParameter(n - 1));
    }
    for (int i = 0; i < outputs; ++i) {
        Numbered(name, "Out %d", i + 1);
        iBehavior->GetOutput(i)->SetName(name);
    }
}

int SwitchOnMidiCallback(const ZMBehaviorContext &iContext) {
    CountInputUser(iContext);
    // The pairs are matched again after any parameter edit, which also undoes a hand-made change
    // that no longer fits the number of outputs.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        MatchNotesToOutputs(iContext.Behavior, iContext.Context);
    return ZMBR_OK;
}

ZMERROR CreateSwitchOnMidi(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Switch On Midi");
    prototype->DeclareInput("On");
    prototype->DeclareInput("Off");
    prototype->DeclareOutput("Out 1");
    prototype->DeclareInParameter("Channel", GUID_INT, "0");
    prototype->DeclareInParameter("Note 1", GUID_INT, "0");
    // This placeholder takes output parameter 0, so that Attack n has the same index as Note n
    // among the inputs. SwitchOnMidi and MatchNotesToOutputs use one index for both.
    prototype->DeclareOutParameter("Nop", GUID_NONE);
    prototype->DeclareOutParameter("Attack 1", GUID_INT, "0");
    prototype->SetFlags(1);
    prototype->SetBehaviorFlags(0x0C000100);
    prototype->SetFunction(SwitchOnMidi);
    prototype->SetCallbackFunction(SwitchOnMidiCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// -- "Midi Event"

int MidiEvent(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    if (behavior->IsInputActive(kOff)) {
        behavior->ActivateInput(kOff, FALSE);
        return ZMBR_OK;
    }
    // Acts on changes of the chord, not on its state: the local parameter remembers whether all
    // notes were held at the last run. On starts from FALSE, so notes already down when the block
    // is switched on count as a new press.
    BOOL held = FALSE;
    if (behavior->IsInputActive(kOn))
        behavior->ActivateInput(kOn, FALSE);
    else
        behavior->GetLocalParameterValue(0, &held);
    MidiManager *manager = GetManager(iContext.Context);
    const int channel = InputParameter(behavior, 0);
    // The loop ends at the first note that is not held. With no note parameters it does not run
    // and the chord counts as held.
    bool all = true;
    for (int i = 1; i < behavior->GetInputParameterCount() && all; ++i)
        all = IsParameterNoteHeld(manager, behavior, i, channel);
    // For notes 60 and 64, pressing 60 alone does nothing, adding 64 fires Activated once, further
    // frames with both held are silent, and releasing either one fires Deactivated once.
    if (all && !held) {
        ActivateOutputIfAny(behavior, 0);
        held = TRUE;
    } else if (!all && held) {
        ActivateOutputIfAny(behavior, 1);
        held = FALSE;
    }
    behavior->SetLocalParameterValue(0, &held);
    return ZMBR_ACTIVATENEXTFRAME;
}

int MidiEventCallback(const ZMBehaviorContext &iContext) {
    CountInputUser(iContext);
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    char name[32];
    // Parameter 0 is the channel and 1 is declared as "Note 1", so added parameters start at 2 and
    // their index is also their note number. Each is forced to an integer, the type InputParameter
    // reads into.
    for (int i = 2; i < iContext.Behavior->GetInputParameterCount(); ++i) {
        ZMParameterIn *parameter = iContext.Behavior->GetInputParameter(i);
        Numbered(name, "Note %d", i);
        parameter->SetName(name);
        parameter->SetGUID(GUID_INT);
    }
    return ZMBR_OK;
}

ZMERROR CreateMidiEvent(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Midi Event");
    prototype->DeclareInput("On");
    prototype->DeclareInput("Off");
    prototype->DeclareOutput("Activated");
    prototype->DeclareOutput("Deactivated");
    prototype->DeclareInParameter("Channel", GUID_INT, "0");
    prototype->DeclareInParameter("Note 1", GUID_INT, "0");
    // Holds the state that MidiEvent carries from one run to the next, as local parameter 0.
    prototype->DeclareLocalParameter("All Held", GUID_BOOL, "FALSE");
    prototype->SetFlags(1);
    prototype->SetBehaviorFlags(0x00000200);
    prototype->SetFunction(MidiEvent);
    prototype->SetCallbackFunction(MidiEventCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// -- "Read Midi"

void Report(ZMBehavior *iBehavior, const ZMMidiEvent &iEvent, int iOutput) {
    // The values are written before the output is activated, so whatever follows that output finds
    // the note and velocity of this event.
    SetOutputInteger(iBehavior, 0, iEvent.m_Note);
    SetOutputInteger(iBehavior, 1, iEvent.m_Velocity);
    ActivateOutputIfAny(iBehavior, iOutput);
}

// Reports at most one event per frame, the oldest that matches; each reporting branch leaves the
// loop.
int ReadMidi(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    if (SwitchedOff(behavior))
        return ZMBR_OK;
    MidiManager *manager = GetManager(iContext.Context);
    if (!manager)
        return ZMBR_ACTIVATENEXTFRAME;
    BOOL allCommands = FALSE;
    // The "Ask For All Commands" setting is read as local parameter 0.
    behavior->GetLocalParameterValue(0, &allCommands);
    const int channel = InputParameter(behavior, 0);
    const bool anyChannel = behavior->GetVersion() < kReadMidiChannelVersion;
    for (const ZMMidiEvent &event : manager->GetFrameEvents()) {
        if (allCommands) {
            if (event.m_Command == 0 || (!anyChannel && event.m_Channel != channel))
                continue;
            SetOutputInteger(behavior, 2, anyChannel ? event.m_Command : 1);
            Report(behavior, event, 0);
            break;
        }
        if (event.m_Channel != channel)
            continue;
        // A note on with velocity 0 is a release by MIDI convention. It fails this test and falls
        // to the next one, where it goes out through output 1 like a note off.
        if (event.m_Command == kNoteOn && event.m_Velocity != 0) {
            Report(behavior, event, 0);
            break;
        }
        if (event.m_Command == kNoteOff || event.m_Command == kNoteOn) {
            Report(behavior, event, 1);
            break;
        }
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

// The setting decides between one output with the command and two.
void MatchOutputsToSetting(ZMBehavior *iBehavior, ZMContext *iContext) {
    BOOL allCommands = FALSE;
    iBehavior->GetLocalParameterValue(0, &allCommands);
    // The output count tells which layout the block has now, so a call that finds layout and
    // setting in agreement changes nothing, and repeated edits do not pile up parameters.
    if (iBehavior->GetOutputCount() == 2 && allCommands) {
        iBehavior->DeleteOutput(1);
        // Becomes output parameter 2, after Note and Attack; ReadMidi writes it and the other
        // branch removes it by that index.
        iBehavior->CreateOutputParameter("Command", GUID_INT);
        iBehavior->GetOutput(0)->SetName("Message Received");
    } else if (iBehavior->GetOutputCount() == 1 && !allCommands) {
        DestroyParameter(iContext, iBehavior->RemoveOutputParameter(2));
        iBehavior->CreateOutput("Deactivate");
        iBehavior->GetOutput(0)->SetName("Activate");
    }
}

int ReadMidiCallback(const ZMBehaviorContext &iContext) {
    CountInputUser(iContext);
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        MatchOutputsToSetting(iContext.Behavior, iContext.Context);
    return ZMBR_OK;
}

ZMERROR CreateReadMidi(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Read Midi");
    prototype->DeclareInput("On");
    prototype->DeclareInput("Off");
    prototype->DeclareOutput("Activated");
    prototype->DeclareOutput("Deactivated");
    prototype->DeclareInParameter("Channel", GUID_INT, "0");
    prototype->DeclareOutParameter("Note", GUID_INT, "-1");
    prototype->DeclareOutParameter("Attack", GUID_INT, "-1");
    // Off by default, which agrees with the two outputs declared above; MatchOutputsToSetting
    // reshapes the block when the setting is edited.
    prototype->DeclareSetting("Ask For All Commands", GUID_BOOL, "FALSE");
    prototype->SetFlags(1);
    prototype->SetBehaviorFlags(0x0A000000);
    prototype->SetFunction(ReadMidi);
    prototype->SetCallbackFunction(ReadMidiCallback);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

ZMObjectDeclaration *DeclareSetMidiInputPort() {
    return Declare("Set Midi Input Port", "Sets the Midi Input Port (usally 0).", ZMBB_SETMIDIINPUTPORT_GUID,
                   "Controllers/Midi", 0x00010000, ZMCID_BEOBJECT, CreateSetMidiInputPort);
}

ZMObjectDeclaration *DeclareSwitchOnMidi() {
    return Declare("Switch On Midi", "Activates the appropriate output when receiving a Midi event.",
                   ZMBB_SWITCHONMIDI_GUID, "Controllers/Midi", 0x00010000, ZMCID_BEOBJECT,
                   CreateSwitchOnMidi);
}

ZMObjectDeclaration *DeclareMidiEvent() {
    return Declare("Midi Event", "Gets a Midi event ON/OFF.", ZMBB_MIDIEVENT_GUID, "Controllers/Midi",
                   0x00010000, ZMCID_BEOBJECT, CreateMidiEvent);
}

ZMObjectDeclaration *DeclareReadMidi() {
    // The number 0x00020000 equals kReadMidiChannelVersion, the bound that ReadMidi compares the
    // block's version with.
    return Declare("Read Midi", "Reads a Midi signal.", ZMBB_READMIDI_GUID, "Controllers/Midi", 0x00020000,
                   ZMCID_BEOBJECT, CreateReadMidi);
}

} // namespace MidiBlocks
