// The library's record, its declarations in their order, and what its
// blocks share.

#include "blocks/characters/CharacterLibrary.h"

#include "blocks/characters/Character_internal.h"
#include "blocks/common/BlockLibraries.h"
#include "blocks/controllers/ControllersLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Registers the library's parameter types and block declarations, and gives the blocks their
// shared helpers. The central one is a pair of functions around a local parameter:
// StoreJoystickTypes writes the message numbers a block listens for or sends, and
// ReadJoystickTypes hands them back, storing them first if the buffer is missing or too short.
// LastFrameTypes and Holds work on the receiving side. The remaining helpers wrap casts and calls
// so that callers get null for an object of the wrong class. InitCallback and ExitCallback must
// work from the same type table.
const LibraryType kTypes[] = {
    {"Animation Transition", kEnumType, ZM_ANIMATIONTRANSITION_GUID,
     "Break=1,Warp to start=18,Warp best=34,Warp same pos=258"},
    {"Secondary Animation Play Mode", kEnumType, ZM_SECONDARYPLAYMODE_GUID,
     "Stop=0,Play Once=4,Play Loop=8,Play Loop N=64"},
};
// One static record that ZMGetPluginInfo fills again at each call and returns by address, so
// callers share it and must not free it.
ZMPluginInfo g_Info;

// Counts the words in the buffer, terminator included: six slots with a terminator make 7.
int TypeWords(const Character::JoystickTypes &iTypes) {
    return int(iTypes.slots.size()) + (iTypes.terminated ? 1 : 0);
}

} // namespace

namespace Character {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored, since the library has a single record.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CHARACTERLIBRARY_GUID, "Character building blocks", "Character",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    ZMObjectDeclaration *(*const declare[])() = {
        AnimationSynchronizerDeclaration,       CreateBlendedAnimationDeclaration,
        CreateBlendedAnimation2Declaration,     ExcludeFromAnimationDeclaration,
        SetAnimationFrameDeclaration,           SetAnimationStepDeclaration,
        SetBodypartAnimationFrameDeclaration,   SetBlendedAnimationFactorDeclaration,
        ShareCharacterAnimationKeysDeclaration, AddAnimationDeclaration,
        LODCharacterAnimationDeclaration,       GetNearestObjectDeclaration,
        SetFloorReferenceObjectDeclaration,     IKPositionDeclaration,
        CharacterControllerDeclaration,         CharacterGoToDeclaration,
        CharacterCurveFollowDeclaration,        EnhancedCharacterCurveFollowDeclaration,
        EnhancedCharacterControllerDeclaration, UnlimitedControllerDeclaration};
    // Blocks are registered in the order of the table.
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

ZMObjectDeclaration *DeclareAnonymousBlock(const BlockDescription &iBlock) {
    ZMObjectDeclaration *declaration = DeclareBlock(iBlock);
    // Set after DeclareBlock has built the declaration, so it replaces any author given there.
    declaration->SetAuthorGuid(ZMGUID(0, 0));
    return declaration;
}

ZMObjectDeclaration *DeclareMovementBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                          ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion, ZMGUID iManager) {
    return DeclareAnonymousBlock(
        {iName, iGuid, iDescription, "Characters/Movement", ZMCID_CHARACTER, iCreate, iVersion, iManager});
}

// Slots are indexes into the full set of joystick messages and must lie below
// kJoystickMessageCount. The numbers are written as 32-bit words in slot order, followed by a zero
// word if the list is terminated.
void StoreJoystickTypes(const ZMBehaviorContext &iContext, int iLocal, const JoystickTypes &iTypes) {
    int all[Controllers::kJoystickMessageCount];
    Controllers::RegisterJoystickMessages(Messages(iContext), all);
    std::vector<int32_t> words;
    for (int slot : iTypes.slots)
        words.push_back(all[slot]);
    if (iTypes.terminated)
        words.push_back(0);
    iContext.Behavior->SetLocalParameterValue(iLocal, words.data(), int(words.size() * sizeof(int32_t)));
}

// The result has one number per slot and leaves out the terminator, so callers may index it by
// position in iTypes.slots.
std::vector<int> ReadJoystickTypes(const ZMBehaviorContext &iContext, int iLocal,
                                   const JoystickTypes &iTypes) {
    ZMBehavior *block = iContext.Behavior;
    const int words = int(iTypes.slots.size());
    ZMParameterLocal *local = block->GetLocalParameter(iLocal);
    // Only presence and size are checked, not the numbers: six slots with a terminator need 7 * 4
    // = 28 bytes. A buffer whose first word ClearFirstType has zeroed still passes, so it takes a
    // callback to renew it.
    if (!local || local->GetDataSize() < TypeWords(iTypes) * int(sizeof(int32_t)) ||
        !block->GetLocalParameterReadDataPtr(iLocal))
        StoreJoystickTypes(iContext, iLocal, iTypes);
    // Starts as zeros, which the caller gets if there is still no data after storing.
    std::vector<int> types(words);
    if (const void *bytes = block->GetLocalParameterReadDataPtr(iLocal))
        std::memcpy(types.data(), bytes, words * sizeof(int32_t));
    return types;
}

// Zeroes the first word and leaves the size and the other words as they are. A buffer shorter than
// one word is not touched.
void ClearFirstType(ZMBehavior *iBlock, int iLocal) {
    ZMParameterLocal *local = iBlock->GetLocalParameter(iLocal);
    void *bytes = iBlock->GetLocalParameterWriteDataPtr(iLocal);
    if (local && bytes && local->GetDataSize() >= int(sizeof(int32_t)))
        std::memset(bytes, 0, sizeof(int32_t));
}

// A null object gives an empty list. Types stay in message order, and a type received twice is
// listed twice.
std::vector<int> LastFrameTypes(ZMBeObject *iObject) {
    std::vector<int> types;
    for (int i = 0; iObject && i < iObject->GetLastFrameMessageCount(); ++i)
        if (ZMMessage *message = iObject->GetLastFrameMessage(i))
            types.push_back(message->GetType());
    return types;
}

bool Holds(const std::vector<int> &iTypes, int iType) {
    return std::find(iTypes.begin(), iTypes.end(), iType) != iTypes.end();
}

// Turns about the fixed Y axis, not the entity's own up axis. The controllers pass a positive
// angle for left and a negative one for right.
void TurnAboutUp(ZM3dEntity *iEntity, float iAngle) {
    const YxVector up(0, 1, 0);
    iEntity->Rotate(&up, iAngle, nullptr, FALSE);
}

ZMCharacter *OwnerCharacter(ZMBehavior *iBlock) {
    return dynamic_cast<ZMCharacter *>(iBlock->GetOwner());
}

// The path blocks act on the target, while the controllers act on the owner, whose message waiting
// they switch.
ZMCharacter *TargetCharacter(ZMBehavior *iBlock) {
    return dynamic_cast<ZMCharacter *>(iBlock->GetTarget());
}

// Null means either an empty parameter or an object that is no animation; callers can't tell the
// two apart.
ZMAnimation *InputAnimation(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMAnimation *>(iBlock->GetInputParameterObject(iPosition));
}

} // namespace Character
