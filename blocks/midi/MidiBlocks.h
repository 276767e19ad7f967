#pragma once
// The MIDI building blocks' declarations, and what they share: the Midi
// manager and the count of the blocks that need MIDI input.

#include "engine/behavior/ZMBehaviorPrototype.h"

class MidiManager;

constexpr ZMGUID ZM_MIDIAUTHOR_GUID(0x5A4F524D, 0x414E454C);
constexpr ZMGUID ZMBB_SETMIDIINPUTPORT_GUID(0x42D96C11, 0x64242546);
constexpr ZMGUID ZMBB_MIDIPLAYER_GUID(0x843CB43A, 0xA12DAC48);
constexpr ZMGUID ZMBB_SWITCHONMIDI_GUID(0x624B1BEC, 0x509400A8);
constexpr ZMGUID ZMBB_MIDIEVENT_GUID(0x7C652F90, 0x64404377);
constexpr ZMGUID ZMBB_READMIDI_GUID(0x408C50ED, 0x68BA5988);

namespace MidiBlocks {

ZMObjectDeclaration *DeclareSetMidiInputPort();
ZMObjectDeclaration *DeclareMidiPlayer();
ZMObjectDeclaration *DeclareSwitchOnMidi();
ZMObjectDeclaration *DeclareMidiEvent();
ZMObjectDeclaration *DeclareReadMidi();

// The context's Midi manager, null when none.
MidiManager *GetManager(ZMContext *iContext);
// A declaration of the library: author, type 4.
ZMObjectDeclaration *Declare(const char *iName, const char *iDescription, ZMGUID iGuid, const char *iCategory,
                             ZMDWORD iVersion, ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate);
// The input blocks' messages: created or loaded adds a user of the input,
// deleted removes one.
void CountInputUser(const ZMBehaviorContext &iContext);
// Whether the note of the input parameter is held on the channel.
BOOL IsParameterNoteHeld(MidiManager *iManager, ZMBehavior *iBehavior, int iParameter, int iChannel);

} // namespace MidiBlocks
