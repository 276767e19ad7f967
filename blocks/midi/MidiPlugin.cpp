// The module's records, the manager's start and end, "Is Note Active".

#include "blocks/midi/MidiPlugin.h"

#include "blocks/midi/MidiBlocks.h"
#include "blocks/midi/MidiManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

namespace Midi {

namespace {

// Presents two plugin records from one module, the building blocks and the manager, and ties the
// manager's life to its record. InitInstance registers the "Is Note Active" operation and creates
// the MidiManager, which the operation looks up again at each evaluation; ExitInstance takes both
// away. The records live in this static array, so the pointers handed out stay valid.
ZMPluginInfo g_Info[2];

int ReadInteger(ZMParameterIn *iOperand) {
    int value = 0;
    // A missing operand counts as 0, so the operation then tests note 0 or channel 0.
    if (iOperand)
        iOperand->GetValue(&value);
    return value;
}

void IsNoteActive(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iNote,
                  ZMParameterIn *iChannel) {
    MidiManager *manager = MidiBlocks::GetManager(iContext);
    // Without a manager no note is held; numbers out of range are refused by the manager's own
    // IsNoteActive.
    BOOL held = manager ? manager->IsNoteActive(ReadInteger(iNote), ReadInteger(iChannel)) : FALSE;
    iResult->SetValue(&held, sizeof(held));
}

} // namespace

int ZMGetPluginInfoCount() {
    // Must agree with the indexes that ZMGetPluginInfo answers and with the size of g_Info.
    return 2;
}

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // A record is filled in when it is asked for, and asking again writes the same values. Only
    // the manager's record carries InitInstance and ExitInstance; any other index gives null.
    if (iIndex == 0)
        g_Info[0] = {ZM_MIDIBLOCKS_GUID,
                     ZMFileExtension(""),
                     "Midi Building Blocks",
                     "Zormanel",
                     "Midi Building Blocks",
                     1,
                     nullptr,
                     ZM_PLUGIN_BEHAVIOR_DLL,
                     nullptr};
    else if (iIndex == 1)
        g_Info[1] = {ZM_MIDIMANAGER_GUID, ZMFileExtension(""),   "Midi Manager",
                     "Zormanel",          "Midi Manager",        1,
                     InitInstance,        ZM_PLUGIN_MANAGER_DLL, ExitInstance};
    else
        return nullptr;
    return &g_Info[iIndex];
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    ZMRegisterBehavior(*oDeclarations, MidiBlocks::DeclareReadMidi());
    ZMRegisterBehavior(*oDeclarations, MidiBlocks::DeclareMidiEvent());
    ZMRegisterBehavior(*oDeclarations, MidiBlocks::DeclareSwitchOnMidi());
    ZMRegisterBehavior(*oDeclarations, MidiBlocks::DeclareMidiPlayer());
    ZMRegisterBehavior(*oDeclarations, MidiBlocks::DeclareSetMidiInputPort());
}

ZMERROR InitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    types->RegisterOperationType(ZMOP_ISNOTEACTIVE_GUID, "Is Note Active");
    // The result type comes first, then the operands in the order IsNoteActive takes them: note,
    // then channel.
    types->RegisterOperationFunction(ZMOP_ISNOTEACTIVE_GUID, GUID_BOOL, GUID_INT, GUID_INT, IsNoteActive);
    // The pointer is not kept here because the constructor registers the object with the context,
    // where ExitInstance finds it by its GUID.
    new MidiManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    // The operation goes before the manager it reads from; deleting the manager then closes an
    // open port through its destructor.
    iContext->GetParameterManager()->UnregisterOperationType(ZMOP_ISNOTEACTIVE_GUID);
    delete iContext->GetManagerByGuid(ZM_MIDIMANAGER_GUID);
    return ZMERR_OK;
}

} // namespace Midi
