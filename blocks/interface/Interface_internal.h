#pragma once
// What the library's block files share: the blocks, each with its
// declaration, prototype, behavior function and callback, and their rows of
// the declaration table.

#include "blocks/interface/InterfaceLibrary.h"

#include <cstdint>

struct ZMBehaviorContext;
class InputManager;
class ZM2dEntity;
class ZM3dEntity;
namespace ZM2_3D {
class ZMRenderContext;
}

namespace Interface {

// The row of that block name; the table holds every block that is built.
const BlockRow &FindBlockRow(const char *iName);
// The declaration of the block of that row, with the description given.
ZMObjectDeclaration *DeclareRow(const char *iName, const char *iDescription, ZMPROTOTYPECREATIONFCT iCreate);

// Draw callbacks carry the id of their behavior, never its address: the
// behavior may be gone by the time the frame is drawn.
inline void *AsArgument(ZM_ID iBehavior) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iBehavior));
}
inline ZM_ID AsBehavior(void *iArgument) {
    return ZM_ID(reinterpret_cast<uintptr_t>(iArgument));
}
// The behavior of that id; null when it is gone or is something else.
ZMBehavior *BehaviorOf(ZMContext *iContext, ZM_ID iBehavior);
// The context's input manager; null without one.
InputManager *FindInputManager(ZMContext *iContext);
// A pixel position from a value that may be out of range or no number at
// all (a percentage of infinity): truncated, held to the integers, 0 for
// no number.
int TruncateToPixel(float iValue);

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
INTERFACE_BLOCK(DragAndDrop)
INTERFACE_BLOCK(PushButton)
INTERFACE_BLOCK(Picking)
INTERFACE_BLOCK(AdditionalView)
INTERFACE_BLOCK(MouseCursor)
INTERFACE_BLOCK(ResizeView)
INTERFACE_BLOCK(SetPickable)
INTERFACE_BLOCK(GetProportionalScreenPos)
INTERFACE_BLOCK(GetScreenProportionalPos)
INTERFACE_BLOCK(MouseCursorSystem)
INTERFACE_BLOCK(DrawRectangle)
#undef INTERFACE_BLOCK

// The draw procedures of "2D Text" and "3D Text", for the behavior of that
// id: 1, or 0 when the text is missing (3D: the manager or font too).
int DrawText2D(ZM2_3D::ZMRenderContext *iContext, ZM2dEntity *iEntity, ZM_ID iBehavior);
int DrawText3D(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZM_ID iBehavior);
int TextBlockCallback(const ZMBehaviorContext &iContext);
int SetFontPropertiesCallback(const ZMBehaviorContext &iContext);
int CreateSystemFontCallback(const ZMBehaviorContext &iContext);

} // namespace Interface
