#pragma once
// The "Interface" module: the building-block library of texts, fonts,
// screen, primitive, control and layout blocks, and the plug-in that gives
// every context its font manager. The player registers its records
// statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_INTERFACELIBRARY_GUID(0x44700134, 0x553862C0);

constexpr ZMGUID ZM_ALIGNMENT_GUID(0x2E1E2209, 0x47DA44B5);
constexpr ZMGUID ZM_FONTPROPERTIESFLAGS_GUID(0x63223DD5, 0x6B5F68FC);
constexpr ZMGUID ZM_TEXTPROPERTIESFLAGS_GUID(0x4157001D, 0x4CC82922);
constexpr ZMGUID ZM_FONTWEIGHT_GUID(0x4376013F, 0x0B3462C0);
constexpr ZMGUID ZM_FONTRESOLUTION_GUID(0x7157091D, 0x4FC82932);
constexpr ZMGUID ZM_FONTNAME_GUID(0x7167091A, 0x7F482632);
constexpr ZMGUID ZM_MOUSEPOINTERS_GUID(0x37A05BDD, 0x1ED83F40);
constexpr ZMGUID ZM_FLOWDIRECTION_GUID(0x3E8B5E93, 0x28BC23B2);
constexpr ZMGUID ZM_FLOWALIGNMENT_GUID(0x5E5B5493, 0xF8BC224F);
constexpr ZMGUID ZM_FLOWSUPPORT_GUID(0x8E5B5493, 0x98BD2245);
constexpr ZMGUID ZM_BUTTONEVENTS_GUID(0x25064124, 0x1FBE6AAE);

namespace Interface {

int ZMGetPluginInfoCount();
// Both records are rebuilt at every call.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// The library's blocks, in the order of the declaration table.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// The context's font manager and the library's parameter types; 0. A
// context whose font manager cannot be made goes without one.
ZMERROR InitCallback(ZMContext *iContext);
// The font manager deleted and the types removed; 0.
ZMERROR ExitCallback(ZMContext *iContext);

// A row of the declaration table.
struct BlockRow {
    const char *name;
    const char *category;
    ZMGUID guid;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    ZMGUID neededManager;
};
constexpr int kBlockCount = 30;
extern const BlockRow kBlocks[kBlockCount];

} // namespace Interface
