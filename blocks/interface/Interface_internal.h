#pragma once
// What the library's block files share: the blocks, each with its
// declaration, prototype, behavior function and callback, and their rows of
// the declaration table.

#include "blocks/interface/InterfaceLibrary.h"

struct ZMBehaviorContext;

namespace Interface {

// The row of that block name; the table holds every block that is built.
const BlockRow &FindBlockRow(const char *iName);

#define INTERFACE_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
INTERFACE_BLOCK(SetCaretPosition)
INTERFACE_BLOCK(CreateFont)
INTERFACE_BLOCK(DeleteFont)
INTERFACE_BLOCK(SetFontProperties)
INTERFACE_BLOCK(CreateSystemFont)
#undef INTERFACE_BLOCK

int SetFontPropertiesCallback(const ZMBehaviorContext &iContext);
int CreateSystemFontCallback(const ZMBehaviorContext &iContext);

} // namespace Interface
