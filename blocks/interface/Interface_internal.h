#pragma once
// What the library's block files share: the blocks, each with its
// declaration, prototype, behavior function and callback, and their rows of
// the declaration table.

#include "blocks/interface/InterfaceLibrary.h"

#include <cstdint>

struct ZMBehaviorContext;
class ZM2dEntity;
class ZM3dEntity;
namespace ZM2_3D {
class ZMRenderContext;
}

namespace Interface {

// The row of that block name; the table holds every block that is built.
const BlockRow &FindBlockRow(const char *iName);

// A behavior's id as the argument of a draw procedure, and back.
inline void *AsArgument(ZM_ID iBehavior) {
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(iBehavior));
}
inline ZM_ID AsBehavior(void *iArgument) {
    return ZM_ID(reinterpret_cast<std::uintptr_t>(iArgument));
}

#define INTERFACE_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
INTERFACE_BLOCK(Text2D)
INTERFACE_BLOCK(Text3D)
INTERFACE_BLOCK(SetCaretPosition)
INTERFACE_BLOCK(CreateFont)
INTERFACE_BLOCK(DeleteFont)
INTERFACE_BLOCK(SetFontProperties)
INTERFACE_BLOCK(CreateSystemFont)
#undef INTERFACE_BLOCK

// The draw procedures of "2D Text" and "3D Text", for the behavior of that
// id: 1, or 0 when the text is missing (3D: the manager or font too).
int DrawText2D(ZM2_3D::ZMRenderContext *iContext, ZM2dEntity *iEntity, ZM_ID iBehavior);
int DrawText3D(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZM_ID iBehavior);
int TextBlockCallback(const ZMBehaviorContext &iContext);
int SetFontPropertiesCallback(const ZMBehaviorContext &iContext);
int CreateSystemFontCallback(const ZMBehaviorContext &iContext);

} // namespace Interface
