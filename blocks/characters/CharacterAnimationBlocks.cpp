// The "Characters/Animation" blocks: adding an animation and binding its
// object animations to the body parts, sharing equal keys between
// characters, blending, placing at a step or frame, excluding entities from
// animation.

#include "blocks/characters/Character_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "render/animation/ZMAnimation.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <cctype>
#include <cstring>

namespace Character {

namespace {

ZMObjectDeclaration *DeclareAnimationBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                           ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock({iName, iGuid, iDescription, "Characters/Animation", iClass, iCreate});
}

// An empty name counts as none; otherwise unnamed keys and unnamed parts would match each other as
// equal names in BindByName.
const char *NameOf(ZMObject *iObject) {
    const char *name = iObject ? iObject->GetName() : nullptr;
    return name && *name ? name : nullptr;
}

// Moves the object animation from its entity to the body part.
void Rebind(ZMObjectAnimation *iKeys, ZM3dEntity *iFrom, ZMBodyPart *iTo) {
    // Keys point to their entity and the entity lists its keys, so both sides are changed
    // together; keys not yet on an entity have nothing to leave.
    if (iFrom)
        iFrom->RemoveObjectAnimation(iKeys);
    iKeys->Set3dEntity(iTo);
    iTo->AddObjectAnimation(iKeys);
}

// A body part named as the keys plus two digits and one more character.
bool NumberedAfter(const char *iPart, const char *iKeys) {
    // For keys "Arm" the part "Arm01x" passes, while "Arm01" and "Arm001x" fail on length. The
    // length test comes first and keeps both digit reads inside the name. The casts keep isdigit
    // defined for characters outside ASCII.
    const size_t length = std::strlen(iKeys);
    return std::strlen(iPart) == length + 3 && std::strncmp(iPart, iKeys, length) == 0 &&
           std::isdigit(static_cast<unsigned char>(iPart[length])) &&
           std::isdigit(static_cast<unsigned char>(iPart[length + 1]));
}

// Every other named body part that the test accepts takes the keys in
// turn, so the last one keeps them. How many did.
int BindByName(ZMCharacter *iCharacter, ZMObjectAnimation *iKeys,
               bool (*iMatches)(const char *, const char *)) {
    const char *name = NameOf(iKeys);
    if (!name)
        return 0;
    int bound = 0;
    for (int i = 0; i < iCharacter->GetBodyPartCount(); ++i) {
        ZMBodyPart *part = iCharacter->GetBodyPart(i);
        // Read anew on each turn because Rebind changes it: with a stale value the part bound
        // before would keep the keys in its list.
        ZM3dEntity *current = iKeys->Get3dEntity();
        const char *partName = NameOf(part);
        // The part that holds the keys already is skipped and not counted, so the result is the
        // number of moves, not of matching names.
        if (!partName || part == current || !iMatches(partName, name))
            continue;
        Rebind(iKeys, current, part);
        ++bound;
    }
    return bound;
}

bool SameName(const char *iPart, const char *iKeys) {
    return std::strcmp(iPart, iKeys) == 0;
}

// Works in two passes: keys that moved to a part of exactly their name are marked, and the rest
// get a second try with the numbered form. A move by exact name thus wins over a numbered one.
void BindObjectAnimations(ZMCharacter *iCharacter, ZMKeyedAnimation *iAnimation) {
    const int count = iAnimation->GetAnimationCount();
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        ZMObjectAnimation *keys = iAnimation->GetAnimation(i);
        const int bound = keys ? BindByName(iCharacter, keys, SameName) : 0;
        if (bound) {
            matches += bound;
            keys->ModifyObjectFlags(ZM_OBJECT_TEMPMARKER, 0);
        }
    }
    // The test on matches decides once whether this pass runs, as the loop does not change it.
    // With 3 sets of keys of which 2 made one move each, 2 != 3 and only the unmarked third is
    // tried.
    for (int i = 0; matches != count && i < count; ++i) {
        ZMObjectAnimation *keys = iAnimation->GetAnimation(i);
        if (keys && !(keys->GetObjectFlags() & ZM_OBJECT_TEMPMARKER))
            BindByName(iCharacter, keys, NumberedAfter);
    }
    // The marker is a shared temporary flag (the Animation Synchronizer uses it too), so none may
    // stay set; a later Add Animation would skip keys still carrying it in its numbered pass.
    for (int i = 0; i < count; ++i)
        if (ZMObjectAnimation *keys = iAnimation->GetAnimation(i))
            keys->ModifyObjectFlags(0, ZM_OBJECT_TEMPMARKER);
}

// Each object animation of the context on a body part of the member whose
// keys equal the source's takes the source's keys; how many did.
int ShareKeysOf(ZMContext *iContext, ZMObjectAnimation *iSource, ZMCharacter *iMember) {
    int shared = 0;
    // Searches the whole context rather than the member's animation list, so keys bound to the
    // member's parts are found whichever animation they belong to. A null list ends the loop
    // before its first turn.
    const XArray<ZM_ID> *all = iContext->GetObjectsListByClassID(ZMCID_OBJECTANIMATION);
    for (int i = 0; all && i < all->Size(); ++i) {
        auto *keys = dynamic_cast<ZMObjectAnimation *>(iContext->GetObject((*all)[i]));
        auto *part = keys ? dynamic_cast<ZMBodyPart *>(keys->Get3dEntity()) : nullptr;
        // The cheap tests stand first, so that the key comparison runs only for keys on the
        // member's own parts.
        if (!part || keys == iSource || part->GetOwnerCharacter() != iMember || !keys->Compare(iSource, 0))
            continue;
        keys->ShareDataFrom(iSource);
        ++shared;
    }
    return shared;
}

// Tries each set of keys of the source's keyed animations against the member; other kinds of
// animation fail the cast and are skipped. The cost grows with the number of source keys times the
// object animations in the context.
int ShareWithMember(ZMContext *iContext, ZMCharacter *iSource, ZMCharacter *iMember) {
    int shared = 0;
    for (int a = 0; a < iSource->GetAnimationCount(); ++a) {
        auto *keyed = dynamic_cast<ZMKeyedAnimation *>(iSource->GetAnimation(a));
        for (int k = 0; keyed && k < keyed->GetAnimationCount(); ++k)
            if (ZMObjectAnimation *keys = keyed->GetAnimation(k))
                shared += ShareKeysOf(iContext, keys, iMember);
    }
    return shared;
}

// Sets or lifts the exclusion on the entity and, with iHierarchy, on all its descendants, depth
// first. Without it the children keep the state they have.
void IgnoreAnimationsFrom(ZM3dEntity *iEntity, BOOL iIgnore, bool iHierarchy) {
    iEntity->IgnoreAnimations(iIgnore);
    for (int i = 0; iHierarchy && i < iEntity->GetChildrenCount(); ++i)
        if (ZM3dEntity *child = iEntity->GetChild(i))
            IgnoreAnimationsFrom(child, iIgnore, true);
}

// Both blending blocks use this list, so a change to it changes both. Their functions read inputs
// 0 and 1 and write output 0 by position.
const std::vector<ParameterDescription> kBlendParameters = {{kOutput, "Blended Animation", GUID_ANIMATION},
                                                            {kInput, "Animation 0", GUID_ANIMATION},
                                                            {kInput, "Animation 1", GUID_ANIMATION}};

ZMAnimation *OutputAnimation(ZMBehavior *iBlock) {
    return dynamic_cast<ZMAnimation *>(iBlock->GetOutputParameterObject(0));
}

} // namespace

// "Add Animation"

ZMObjectDeclaration *AddAnimationDeclaration() {
    return DeclareAnimationBlock("Add Animation", ZMGUID(0x6A794228, 0x77197F5E),
                                 "Add an animation to a character.", ZMCID_CHARACTER,
                                 CreateAddAnimationPrototype);
}

ZMERROR CreateAddAnimationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Add Animation",
                          {"In"},
                          {"Out"},
                          {{kInput, "Animation", GUID_ANIMATION}},
                          0x40000,
                          AddAnimationBehavior},
                         oPrototype);
}

int AddAnimationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the checks, so a missing character or animation does not hold it back.
    PassOn(block);
    ZMCharacter *character = TargetCharacter(block);
    ZMAnimation *animation = character ? InputAnimation(block, 0) : nullptr;
    if (!animation)
        return ZMBR_OK;
    character->AddAnimation(animation);
    // Only keyed animations go through binding, which needs the list of object animations that
    // ZMKeyedAnimation gives; others are just added.
    if (auto *keyed = dynamic_cast<ZMKeyedAnimation *>(animation))
        BindObjectAnimations(character, keyed);
    return ZMBR_OK;
}

// "Share Character Animation Keys"

ZMObjectDeclaration *ShareCharacterAnimationKeysDeclaration() {
    return DeclareAnimationBlock("Share Character Animation Keys", ZMGUID(0x1C0D5E24, 0xDE47B706),
                                 "Share animations keys of with all characters in a group.", ZMCID_CHARACTER,
                                 CreateShareCharacterAnimationKeysPrototype);
}

ZMERROR CreateShareCharacterAnimationKeysPrototype(ZMBehaviorPrototype **oPrototype) {
    // The same function serves as behavior and callback: with no inputs or outputs to activate,
    // the work is done when a parameter is edited.
    return MakePrototype(
        {"Share Character Animation Keys",
         {},
         {},
         {{kInput, "Characters Group", GUID_GROUP}, {kOutput, "Number Of Shared Animations", GUID_INT}},
         0x40000,
         ShareCharacterAnimationKeysBehavior,
         ShareCharacterAnimationKeysBehavior},
        oPrototype);
}

int ShareCharacterAnimationKeysBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMCharacter *source = TargetCharacter(block);
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(0));
    // Leaves the last count in the output as it is; a zero is written only when a source and a
    // group exist but nothing was shared.
    if (!source || !group)
        return ZMBR_OK;
    int shared = 0;
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        // The cast drops group members that are not characters. The source may be in the group
        // too, and the test below keeps it from being matched against itself.
        auto *member = dynamic_cast<ZMCharacter *>(group->GetObject(i));
        if (member && member != source && member->CheckIfSameKindOfHierarchy(source, FALSE))
            shared += ShareWithMember(block->GetContext(), source, member);
    }
    WriteOutput(block, 0, shared);
    return ZMBR_OK;
}

// "Set Blended Animation Factor"

ZMObjectDeclaration *SetBlendedAnimationFactorDeclaration() {
    return DeclareAnimationBlock("Set Blended Animation Factor", ZMGUID(0x7AFC20A3, 0x6D367A99),
                                 "Sets the coefficient of interpolation of a blended animation",
                                 ZMCID_BEOBJECT, CreateSetBlendedAnimationFactorPrototype);
}

ZMERROR CreateSetBlendedAnimationFactorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Blended Animation Factor",
                          {"In"},
                          {"Out"},
                          {{kInput, "Animation", GUID_ANIMATION}, {kInput, "Factor", GUID_PERCENTAGE, "50"}},
                          0,
                          SetBlendedAnimationFactorBehavior},
                         oPrototype);
}

int SetBlendedAnimationFactorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The pin's default text 50 and the fallback 0.5 mean the same: a percentage is held as a
    // fraction, so 25 % reaches SetMergeFactor as 0.25.
    const float factor = ReadInput(block, 1, 0.5f);
    // Without an animation the factor is dropped, yet the output below is activated all the same.
    if (ZMAnimation *animation = InputAnimation(block, 0))
        animation->SetMergeFactor(factor);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Set Bodypart Animation Frame"

ZMObjectDeclaration *SetBodypartAnimationFrameDeclaration() {
    return DeclareAnimationBlock("Set Bodypart Animation Frame", ZMGUID(0x55F045C7, 0x6CB3417B),
                                 "Places a character's body part in a specified frame of an animation cycle.",
                                 ZMCID_BODYPART, CreateSetBodypartAnimationFramePrototype);
}

ZMERROR CreateSetBodypartAnimationFramePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Bodypart Animation Frame",
                          {"In"},
                          {"Out"},
                          {{kInput, "Frame", GUID_FLOAT}, {kInput, "Animation", GUID_ANIMATION}},
                          0x40000,
                          SetBodypartAnimationFrameBehavior},
                         oPrototype);
}

int SetBodypartAnimationFrameBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const float frame = ReadInput(block, 0, 0.0f);
    ZMAnimation *animation = InputAnimation(block, 1);
    // An exact class test, which also makes the static_cast below valid. The error is returned
    // after PassOn has already run.
    if (!animation || animation->GetClassID() != ZMCID_KEYEDANIMATION)
        return ZMBR_PARAMETERERROR;
    // Only the target's own keys are looked up in the animation, so the call is not made for the
    // character's other parts; a part without keys there gives null and nothing happens.
    auto *part = dynamic_cast<ZM3dEntity *>(block->GetTarget());
    if (ZMObjectAnimation *keys =
            part ? static_cast<ZMKeyedAnimation *>(animation)->GetAnimation(part) : nullptr)
        keys->SetFrame(frame, ZM_FORCED_ANIMATION);
    return ZMBR_OK;
}

// "Set Animation Step" and "Set Animation Frame"

namespace {

// Both placing blocks get the same pins, the place at input 0 and the animation at input 1, which
// is the order PlaceAnimation reads. Only the description of the first pin differs.
ZMERROR CreatePlacingPrototype(const char *iName, ParameterDescription iPlace, ZMBEHAVIORFCT iFunction,
                               ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {iName, {"In"}, {"Out"}, {iPlace, {kInput, "Animation", GUID_ANIMATION}}, 0x40000, iFunction},
        oPrototype);
}

// The method passed in, SetStep or SetFrame, is the one difference between the two blocks. It is
// called on the animation from the input; the target character must exist but is not asked whether
// it owns that animation.
int PlaceAnimation(const ZMBehaviorContext &iContext, void (ZMAnimation::*iPlace)(float)) {
    ZMBehavior *block = iContext.Behavior;
    // Tested before PassOn, so without a character the block reports an error and PassOn is not
    // reached.
    if (!TargetCharacter(block))
        return ZMBR_TARGETERROR;
    PassOn(block);
    const float where = ReadInput(block, 0, 0.0f);
    if (ZMAnimation *animation = InputAnimation(block, 1))
        (animation->*iPlace)(where);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *SetAnimationStepDeclaration() {
    return DeclareAnimationBlock("Set Animation Step", ZMGUID(0x120127AA, 0x960ADDED),
                                 "Places the character in a specified frame of an animation cycle.",
                                 ZMCID_CHARACTER, CreateSetAnimationStepPrototype);
}

ZMERROR CreateSetAnimationStepPrototype(ZMBehaviorPrototype **oPrototype) {
    return CreatePlacingPrototype("Set Animation Step", {kInput, "Step", GUID_PERCENTAGE, "0"},
                                  SetAnimationStepBehavior, oPrototype);
}

int SetAnimationStepBehavior(const ZMBehaviorContext &iContext) {
    return PlaceAnimation(iContext, &ZMAnimation::SetStep);
}

ZMObjectDeclaration *SetAnimationFrameDeclaration() {
    return DeclareAnimationBlock("Set Animation Frame", ZMGUID(0x0E579636, 0xA3B6E7F0),
                                 "Places the character in a specified frame of an animation cycle.",
                                 ZMCID_CHARACTER, CreateSetAnimationFramePrototype);
}

ZMERROR CreateSetAnimationFramePrototype(ZMBehaviorPrototype **oPrototype) {
    return CreatePlacingPrototype("Set Animation Frame", {kInput, "Frame", GUID_FLOAT},
                                  SetAnimationFrameBehavior, oPrototype);
}

int SetAnimationFrameBehavior(const ZMBehaviorContext &iContext) {
    return PlaceAnimation(iContext, &ZMAnimation::SetFrame);
}

// "Exclude From Animation"

ZMObjectDeclaration *ExcludeFromAnimationDeclaration() {
    return DeclareAnimationBlock(
        "Exclude From Animation", ZMGUID(0x4D3F515B, 0x450C20C6),
        "Excludes the selected 3D Entity from all taking part in any animation that uses it.", ZMCID_3DENTITY,
        CreateExcludeFromAnimationPrototype);
}

ZMERROR CreateExcludeFromAnimationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Exclude From Animation",
                          {"In"},
                          {"Out"},
                          {{kInput, "Exclude", GUID_BOOL, "TRUE"}, {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          0x40000,
                          ExcludeFromAnimationBehavior},
                         oPrototype);
}

int ExcludeFromAnimationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return ZMBR_TARGETERROR;
    PassOn(block);
    // FALSE takes back an earlier exclusion, with Hierarchy again deciding whether the descendants
    // follow.
    const BOOL exclude = ReadInput<BOOL>(block, 0, TRUE);
    IgnoreAnimationsFrom(target, exclude, ReadInput<BOOL>(block, 1, TRUE));
    return ZMBR_OK;
}

// "Create Blended Animation 2"

ZMObjectDeclaration *CreateBlendedAnimation2Declaration() {
    return DeclareAnimationBlock("Create Blended Animation 2", ZMGUID(0x56864D6D, 0x159B5D1E),
                                 "Creates a new animation by merging two exsiting animations.",
                                 ZMCID_CHARACTER, CreateCreateBlendedAnimation2Prototype);
}

ZMERROR CreateCreateBlendedAnimation2Prototype(ZMBehaviorPrototype **oPrototype) {
    // A copy, so the settings added here do not reach the list the other block uses. Settings are
    // read back as locals, Dynamic at 0 and Add to character at 1, in the order they are pushed.
    std::vector<ParameterDescription> parameters = kBlendParameters;
    parameters.push_back({kSetting, "Dynamic", GUID_BOOL, "TRUE"});
    parameters.push_back({kSetting, "Add to character", GUID_BOOL, "TRUE"});
    return MakePrototype({"Create Blended Animation 2",
                          {"Create"},
                          {"Exit Created"},
                          parameters,
                          0x40000,
                          CreateBlendedAnimation2Behavior},
                         oPrototype);
}

int CreateBlendedAnimation2Behavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // Starts from the current output, so when an input is missing the earlier result is kept and
    // written back instead of being cleared.
    ZMAnimation *blended = OutputAnimation(block);
    ZMAnimation *first = InputAnimation(block, 0);
    ZMAnimation *second = InputAnimation(block, 1);
    // With both inputs present a merge is asked for on each run, whatever the output holds.
    if (first && second)
        blended = first->CreateMergedAnimation(second, ReadLocal<BOOL>(block, 0, TRUE));
    ZMCharacter *character = TargetCharacter(block);
    if (blended && character && ReadLocal<BOOL>(block, 1, TRUE))
        character->AddAnimation(blended);
    block->SetOutputParameterObject(0, blended);
    return ZMBR_OK;
}

// "Create Blended Animation"

ZMObjectDeclaration *CreateBlendedAnimationDeclaration() {
    return DeclareAnimationBlock("Create Blended Animation", ZMGUID(0x248A56ED, 0x2C232967),
                                 "Creates a new animation by merging two exsiting animations.",
                                 ZMCID_CHARACTER, CreateCreateBlendedAnimationPrototype);
}

ZMERROR CreateCreateBlendedAnimationPrototype(ZMBehaviorPrototype **oPrototype) {
    // There are no activation pins: the function is both behavior and callback, and only a
    // parameter edit makes it work.
    return MakePrototype({"Create Blended Animation",
                          {},
                          {},
                          kBlendParameters,
                          0,
                          CreateBlendedAnimationBehavior,
                          CreateBlendedAnimationBehavior,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

int CreateBlendedAnimationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // An animation already in the output blocks the merge, so later edits of the inputs change
    // nothing while it is there.
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED || OutputAnimation(block))
        return ZMBR_OK;
    ZMAnimation *first = InputAnimation(block, 0);
    ZMAnimation *second = InputAnimation(block, 1);
    if (!first || !second)
        return ZMBR_OK;
    // FALSE stands where the other block passes its Dynamic setting, which this one does not have.
    ZMAnimation *blended = first->CreateMergedAnimation(second, FALSE);
    // The owner is used here, not the target as in Create Blended Animation 2. Without an owning
    // character the merge still goes to the output.
    if (ZMCharacter *character = OwnerCharacter(block); blended && character)
        character->AddAnimation(blended);
    block->SetOutputParameterObject(0, blended);
    return ZMBR_OK;
}

} // namespace Character
