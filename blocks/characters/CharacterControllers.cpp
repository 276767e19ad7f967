// "Character Controller" and "Enhanced Character Controller": a character
// walks with a fixed set of animations chosen by the joystick messages it
// received, and turns on "Joy_Left" and "Joy_Right". The animations move it.

#include "blocks/characters/Character_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMCharacter.h"

namespace Character {

namespace {

// Drives both controller blocks through one shared pair of functions, with a ControllerKind table
// supplying what differs between them. ControllerCallback stores the joystick message numbers in
// local parameter 0 and sets the owner waiting for messages. RunController then compares those
// numbers with the messages the owner got in the last frame, asks the character for the matching
// animation and turns it. It asks to be run again in the next frame until the Off input arrives.
constexpr ZMDWORD kWalkTransition = 226;
constexpr float kWarpLength = 5.0f;
constexpr float kTurnRate = 0.00006f;
// Without an active animation the turn goes at this many frames per second.
constexpr float kDefaultFrameRate = 30.0f;

// A message that picks an animation parameter.
struct Rule {
    int slot;
    int animation;
};

// RunController uses a rule's slot as an index into the numbers read back for types. A slot must
// therefore stand in types at the index equal to its own value; out of place, it would test for
// another message.
struct ControllerKind {
    JoystickTypes types;
    // Animation parameters that nothing may interrupt.
    std::initializer_list<int> uninterruptible;
    // The first that holds wins; the stand animation (parameter 0) otherwise.
    std::initializer_list<Rule> rules;
};

// Rule order is priority: with Button1 and Up both received, parameter 3 is chosen and not 1. The
// animation numbers are positions in the name list that the prototype passes to Animations.
const ControllerKind kSimple = {{{kJoyLeft, kJoyRight, kJoyUp, kJoyDown, kJoyButton1, kJoyButton1 + 1}, true},
                                {3},
                                {{kJoyButton1, 3}, {kJoyUp, 1}, {kJoyDown, 2}}};
// The rule for kJoyButton1 + 3 stands last, so it gives way to all others: received together with
// Up, it loses and parameter 1 is chosen.
const ControllerKind kEnhanced = {{{kJoyLeft, kJoyRight, kJoyUp, kJoyDown, kJoyButton1, kJoyButton1 + 1,
                                    kJoyButton1 + 2, kJoyButton1 + 3, kJoyButton1 + 4, kJoyButton1 + 5},
                                   true},
                                  {5, 6},
                                  {{kJoyButton1, 3},
                                   {kJoyButton1 + 1, 4},
                                   {kJoyButton1 + 2, 5},
                                   {kJoyUp, 1},
                                   {kJoyDown, 2},
                                   {kJoyButton1 + 3, 6}}};

// The owner waits for messages from attach to detach.
int Wait(ZMBehavior *iBlock, BOOL iWaiting) {
    ZMObject *owner = iBlock->GetOwner();
    // The cast gives null for a missing owner as well as for one of another class, so both end in
    // the target error.
    auto *object = dynamic_cast<ZMBeObject *>(owner);
    if (!object)
        return ZMBR_TARGETERROR;
    object->SetAsWaitingForMessages(iWaiting);
    // RunController switches automatic processing on while it runs. A block that is detached
    // before its Off input came would otherwise leave it on.
    if (!iWaiting)
        if (ZMCharacter *character = OwnerCharacter(iBlock))
            character->SetAutomaticProcess(FALSE);
    return ZMBR_OK;
}

// Creating, loading and reading a state store the message numbers anew, so numbers that came with
// saved data are replaced by those the message manager gives now. Attaching leaves the stored
// numbers alone and just sets the owner waiting.
int ControllerCallback(const ZMBehaviorContext &iContext, const ControllerKind &iKind) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        ClearFirstType(block, 0);
        return ZMBR_OK;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE:
        StoreJoystickTypes(iContext, 0, iKind.types);
        return Wait(block, TRUE);
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        return Wait(block, TRUE);
    case ZMBEHAVIOR_CALLBACK_DETACH:
        return Wait(block, FALSE);
    default:
        return ZMBR_OK;
    }
}

int RunController(const ZMBehaviorContext &iContext, const ControllerKind &iKind) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = OwnerCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    // Off is tested before anything else, so it wins when both inputs are active. Returning
    // ZMBR_OK instead of ZMBR_ACTIVATENEXTFRAME is what ends the run.
    if (TakeInput(block, 1)) {
        character->SetAutomaticProcess(FALSE);
        return ZMBR_OK;
    }
    block->ActivateInput(0, FALSE);
    character->SetAutomaticProcess(TRUE);
    // Repeated in each frame, so an animation put into the parameter during the run is marked too.
    // Empty parameters are skipped.
    for (int position : iKind.uninterruptible)
        if (ZMAnimation *animation = InputAnimation(block, position))
            animation->SetCanBeInterrupt(FALSE);

    const std::vector<int> known = ReadJoystickTypes(iContext, 0, iKind.types);
    // This list gets filled because ControllerCallback set the owner waiting for messages.
    const std::vector<int> received = LastFrameTypes(character);
    auto got = [&](int iSlot) { return Holds(received, known[iSlot]); };
    // Parameter 0, the stand animation, remains chosen when no rule holds.
    int chosen = 0;
    for (const Rule &rule : iKind.rules)
        if (got(rule.slot)) {
            chosen = rule.animation;
            break;
        }
    character->SetNextActiveAnimation(InputAnimation(block, chosen), kWalkTransition, kWarpLength);

    ZMAnimation *active = character->GetActiveAnimation();
    // The turn follows the speed of the active animation: at rate 30 and a DeltaTime of 20 it is
    // 30 * 20 * 0.00006 = 0.036.
    const float rate = active ? active->GetLinkedFrameRate() : kDefaultFrameRate;
    const float turn = rate * iContext.DeltaTime * kTurnRate;
    // Right is tested first and wins when both turn messages came in the same frame.
    if (got(kJoyRight))
        TurnAboutUp(character, -turn);
    else if (got(kJoyLeft))
        TurnAboutUp(character, turn);
    return ZMBR_ACTIVATENEXTFRAME;
}

int CharacterControllerCallback(const ZMBehaviorContext &iContext) {
    return ControllerCallback(iContext, kSimple);
}

int EnhancedCharacterControllerCallback(const ZMBehaviorContext &iContext) {
    return ControllerCallback(iContext, kEnhanced);
}

// The buffer added last is the sole local parameter, hence local 0, where the callback stores the
// message numbers.
std::vector<ParameterDescription> Animations(std::initializer_list<const char *> iNames) {
    std::vector<ParameterDescription> parameters;
    for (const char *name : iNames)
        parameters.push_back({kInput, name, GUID_ANIMATION});
    parameters.push_back({kLocal, nullptr, GUID_VOIDBUF});
    return parameters;
}

} // namespace

// "Character Controller"

ZMObjectDeclaration *CharacterControllerDeclaration() {
    return DeclareMovementBlock("Character Controller", ZMGUID(0x12874356, 0x12874356),
                                "Simple control of a character with 4 animations by joystick or keyboard.",
                                CreateCharacterControllerPrototype);
}

ZMERROR CreateCharacterControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of the names fixes the parameter positions that kSimple refers to, and the order
    // of the inputs makes On 0 and Off 1 for RunController.
    return MakePrototype(
        {"Character Controller",
         {"On", "Off"},
         {},
         Animations({"Stand Animation", "Walk Animation", "Walk Backward Animation", "Run Animation"}),
         0x20001,
         CharacterControllerBehavior,
         CharacterControllerCallback},
        oPrototype);
}

int CharacterControllerBehavior(const ZMBehaviorContext &iContext) {
    return RunController(iContext, kSimple);
}

// "Enhanced Character Controller"

ZMObjectDeclaration *EnhancedCharacterControllerDeclaration() {
    return DeclareMovementBlock(
        "Enhanced Character Controller", ZMGUID(0x44433224, 0x12874356),
        "Controls a character by using 7 animations reacting to a joystick or keyboard.",
        CreateEnhancedCharacterControllerPrototype);
}

ZMERROR CreateEnhancedCharacterControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    // The seven names take positions 0 to 6. Moving one means changing the rules and the
    // uninterruptible list of kEnhanced as well.
    return MakePrototype({"Enhanced Character Controller",
                          {"On", "Off"},
                          {},
                          Animations({"Stand Animation", "Walk Animation (Up)",
                                      "Walk Backward Animation (Down)", "Run Animation (B1)",
                                      "Creep Animation (B2)", "Jump Animation (B3)", "Dance Animation (B4)"}),
                          0x20001,
                          EnhancedCharacterControllerBehavior,
                          EnhancedCharacterControllerCallback,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

int EnhancedCharacterControllerBehavior(const ZMBehaviorContext &iContext) {
    return RunController(iContext, kEnhanced);
}

} // namespace Character
