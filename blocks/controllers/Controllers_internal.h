#pragma once
// What the library's blocks share: their declarations (all need the input
// manager), prototypes built from lists of pins and parameters, and the
// way a block finds the input manager and sends messages.

#include "blocks/common/BlockPrototypes.h"
#include "engine/core/ZMBehaviorContext.h"

class InputManager;

namespace Controllers {

using namespace Blocks;

// A declaration for any behavioral object, needing the input manager.
ZMObjectDeclaration *DeclareBlock(const char *iName, const char *iCategory, ZMGUID iGuid,
                                  const char *iDescription, ZMPROTOTYPECREATIONFCT iCreate,
                                  ZMDWORD iVersion = 0x10000);

// The context's input manager; null, after saying so on the console, when
// there is none.
InputManager *FindInputManager(const ZMBehaviorContext &iContext);
// The result of a block that cannot reach the input manager.
constexpr int kNoInputManager = ZMBR_GENERICERROR;
// The output at the position gets the name, created at the end when missing.
void NameOutput(ZMBehavior *iBlock, int iPosition, const char *iName);
// Outputs from the position on are deleted.
void DeleteOutputsFrom(ZMBehavior *iBlock, int iPosition);

// The blocks, each with its declaration, prototype and behavior function.
#define CONTROLLERS_BLOCK(Name)                                                                              \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
CONTROLLERS_BLOCK(JoystickController)
CONTROLLERS_BLOCK(JoystickMapper)
CONTROLLERS_BLOCK(JoystickWaiter)
CONTROLLERS_BLOCK(KeyEvent)
CONTROLLERS_BLOCK(KeyWaiter)
CONTROLLERS_BLOCK(KeyboardController)
CONTROLLERS_BLOCK(KeyboardMapper)
CONTROLLERS_BLOCK(SwitchOnKey)
CONTROLLERS_BLOCK(InputString)
CONTROLLERS_BLOCK(GetMousePosition)
CONTROLLERS_BLOCK(GetMouseDisplacement)
CONTROLLERS_BLOCK(MouseWaiter)
#undef CONTROLLERS_BLOCK

} // namespace Controllers
