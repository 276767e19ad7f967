// What the MIDI building blocks share.

#include "blocks/midi/MidiBlocks.h"

#include "blocks/midi/MidiManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMContext.h"

namespace MidiBlocks {

// Gives the MIDI blocks one way to reach the manager, declare themselves, count as users of the
// input and ask for held notes. A missing context, a missing manager or one of another type all
// come back as null, which the helpers below accept and treat as nothing to do or no note held.
MidiManager *GetManager(ZMContext *iContext) {
    return iContext ? dynamic_cast<MidiManager *>(iContext->GetManagerByGuid(ZM_MIDIMANAGER_GUID)) : nullptr;
}

ZMObjectDeclaration *Declare(const char *iName, const char *iDescription, ZMGUID iGuid, const char *iCategory,
                             ZMDWORD iVersion, ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return ZMCreateBlockDeclaration({ZM_MIDIAUTHOR_GUID, "Zormanel", iVersion}, iName, iDescription,
                                    iCategory, iGuid, iClass, iCreate);
}

// ATTACH and LOAD each add a user and DETACH removes one, without remembering which block was
// counted; other messages leave the count alone.
void CountInputUser(const ZMBehaviorContext &iContext) {
    MidiManager *manager = GetManager(iContext.Context);
    if (!manager)
        return;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_ATTACH ||
        iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        manager->AddUser();
    else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_DETACH)
        manager->RemoveUser();
}

BOOL IsParameterNoteHeld(MidiManager *iManager, ZMBehavior *iBehavior, int iParameter, int iChannel) {
    int note = 0;
    // A failed read returns here, so the initial 0 is not mistaken for a request for note 0. The
    // behavior itself must not be null.
    if (!iManager || iBehavior->GetInputParameterValue(iParameter, &note) != ZMERR_OK)
        return FALSE;
    return iManager->IsNoteActive(note, iChannel);
}

} // namespace MidiBlocks
