#pragma once
// What the library's blocks share: their declarations (movement blocks of
// no particular author), the joystick message types they keep in a local
// "Buffer", the messages a character received in the last frame, and
// turning about the world's vertical axis.

#include "blocks/common/BlockPrototypes.h"
#include "engine/core/ZMBehaviorContext.h"

#include <initializer_list>
#include <vector>

class ZMAnimation;
class ZMBeObject;
class ZMCharacter;

namespace Character {

using namespace Blocks;

// A declaration of no particular author.
ZMObjectDeclaration *DeclareAnonymousBlock(const BlockDescription &iBlock);
// A "Characters/Movement" block for characters, author GUID none.
ZMObjectDeclaration *DeclareMovementBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                          ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion = 0x10000,
                                          ZMGUID iManager = ZMGUID());

// The joystick messages by their slot in Controllers::kJoystickMessageNames.
enum JoystickSlot { kJoyLeft, kJoyRight, kJoyUp, kJoyDown, kJoyButton1 };

// Types of joystick messages as a block keeps them in a local "Buffer":
// the slots' types in order, then a zero word when terminated.
struct JoystickTypes {
    std::initializer_list<int> slots;
    bool terminated = false;
};
// Registers the messages by name and writes their types to the local.
void StoreJoystickTypes(const ZMBehaviorContext &iContext, int iLocal, const JoystickTypes &iTypes);
// The types the local holds, one per slot; a buffer too short to hold them
// all is stored again first.
std::vector<int> ReadJoystickTypes(const ZMBehaviorContext &iContext, int iLocal,
                                   const JoystickTypes &iTypes);
// A deleted block's first type becomes 0.
void ClearFirstType(ZMBehavior *iBlock, int iLocal);

// The message types the object received in the last frame.
std::vector<int> LastFrameTypes(ZMBeObject *iObject);
bool Holds(const std::vector<int> &iTypes, int iType);

// Turns about (0,1,0) through the entity's own position.
void TurnAboutUp(ZM3dEntity *iEntity, float iAngle);
ZMCharacter *OwnerCharacter(ZMBehavior *iBlock);
ZMCharacter *TargetCharacter(ZMBehavior *iBlock);
// The object of the input parameter as an animation; null otherwise.
ZMAnimation *InputAnimation(ZMBehavior *iBlock, int iPosition);

// The blocks, each with its declaration, prototype and behavior function.
#define CHARACTER_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
CHARACTER_BLOCK(CharacterController)
CHARACTER_BLOCK(CharacterGoTo)
CHARACTER_BLOCK(CharacterCurveFollow)
CHARACTER_BLOCK(EnhancedCharacterCurveFollow)
CHARACTER_BLOCK(EnhancedCharacterController)
CHARACTER_BLOCK(UnlimitedController)
CHARACTER_BLOCK(AnimationSynchronizer)
CHARACTER_BLOCK(CreateBlendedAnimation)
CHARACTER_BLOCK(CreateBlendedAnimation2)
CHARACTER_BLOCK(ExcludeFromAnimation)
CHARACTER_BLOCK(SetAnimationFrame)
CHARACTER_BLOCK(SetAnimationStep)
CHARACTER_BLOCK(SetBodypartAnimationFrame)
CHARACTER_BLOCK(SetBlendedAnimationFactor)
CHARACTER_BLOCK(ShareCharacterAnimationKeys)
CHARACTER_BLOCK(AddAnimation)
CHARACTER_BLOCK(LODCharacterAnimation)
CHARACTER_BLOCK(GetNearestObject)
CHARACTER_BLOCK(SetFloorReferenceObject)
CHARACTER_BLOCK(IKPosition)
#undef CHARACTER_BLOCK

} // namespace Character
