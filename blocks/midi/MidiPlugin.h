#pragma once
// The module "Midi": two plug-in records, the MIDI building blocks (record
// 0) and the Midi manager (record 1), whose initialisation registers the
// "Is Note Active" operation and makes the manager.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_MIDIBLOCKS_GUID(0x58176F2D, 0x6B80544C);
constexpr ZMGUID ZMOP_ISNOTEACTIVE_GUID(0x25D70112, 0x683835B8);

namespace Midi {

int ZMGetPluginInfoCount();
// Records 0 and 1; null for any other index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// The five blocks, in the order "Read Midi", "Midi Event", "Switch On
// Midi", "Midi Player", "Set Midi Input Port".
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace Midi
