// The blocks that set an animation to a step or play it over a duration
// along a progression curve: a global animation, which usually moves the
// body parts of characters, or the object animation of one entity. They
// act on the animation they are given, not on a target.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxMatrix.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <type_traits>

namespace Transfo3D {

namespace {

// Each block comes as a declaration, a prototype and a behavior function, and the first hands the
// engine the creator of the second, which names the third. The step blocks read their animation
// and step and set it at once, while both play blocks run the shared Play template, differing in
// the animation type and in whether a missing animation is an error. A play keeps its linear
// progression in local 0 from one frame to the next, so this value is its only memory. Characters
// moved by a global animation are put back to the identity placement before the step is applied.
constexpr ZMDWORD kFlags = 1;
// A shorter duration plays nothing.
constexpr float kLeastDuration = 0.001f;

ZMObjectDeclaration *DeclareAnimationBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                           ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock({iName, iGuid, iDescription, "3D Transformations/Animation", iClass, iCreate});
}

// The behaviors read these inputs by position, the animation at 0 and the step at 1, so the order
// here must match the indices there.
ZMERROR MakeStepPrototype(const char *iName, ZMGUID iAnimation, ZMBEHAVIORFCT iFunction,
                          ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName,
                          {{kInput, "Animation", iAnimation, "0"}, {kInput, "Step", GUID_PERCENTAGE, "0"}},
                          kFlags,
                          0,
                          iFunction},
                         oPrototype);
}

// Position is what ties this list to Play: pins "On" 0 and "Off" 1, inputs animation 0, duration
// 1, curve 2 and loop 3, and the unnamed local 0 that carries the progression across frames.
// Inserting an entry before another of the same kind shifts the indices that Play, PlayDuration
// and ApplyProgress use.
ZMERROR MakePlayPrototype(const char *iName, ZMGUID iAnimation, ZMBEHAVIORFCT iFunction,
                          ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName,
                          {{kInPin, "On"},
                           {kInPin, "Off"},
                           {kOutPin, "One Loop Played"},
                           {kInput, "Animation", iAnimation},
                           {kInput, "Duration", GUID_TIME, "0m 5s 0ms"},
                           {kInput, "Progression Curve", GUID_2DCURVE},
                           {kInput, "Loop", GUID_BOOL, "TRUE"},
                           {kOutput, "Progression", GUID_PERCENTAGE},
                           {kLocal, nullptr, GUID_PERCENTAGE}},
                          kFlags,
                          0,
                          iFunction},
                         oPrototype);
}

// Each character whose body parts the keyed animation moves, once per run
// of its parts that follow each other.
template <class Act> void ForEachCharacter(ZMAnimation *iAnimation, Act iAct) {
    // The class must be exactly the keyed one for the cast below; null and other kinds of
    // animation are passed over silently.
    if (!iAnimation || iAnimation->GetClassID() != ZMCID_KEYEDANIMATION)
        return;
    auto *keyed = static_cast<ZMKeyedAnimation *>(iAnimation);
    ZMCharacter *handled = nullptr;
    for (int i = 0; i < keyed->GetAnimationCount(); ++i) {
        ZMObjectAnimation *part = keyed->GetAnimation(i);
        ZM3dEntity *entity = part ? part->Get3dEntity() : nullptr;
        if (!entity || entity->GetClassID() != ZMCID_BODYPART)
            continue;
        ZMCharacter *character = static_cast<ZMBodyPart *>(entity)->GetOwnerCharacter();
        // Only the last character handled is remembered, so parts owned by A, A, B, A give the
        // calls A, B, A. The action must therefore bear being repeated on the same character.
        if (character && character != handled) {
            iAct(character);
            handled = character;
        }
    }
}

void ResetPlacement(ZMCharacter *iCharacter) {
    iCharacter->SetWorldMatrix(YxMatrix::Identity(), FALSE);
}

// Where a playing block's animation is set to a step.
void SetStep(ZMAnimation *iAnimation, float iStep) {
    iAnimation->SetStep(iStep);
}
void SetStep(ZMObjectAnimation *iAnimation, float iStep) {
    iAnimation->SetStep(iStep, nullptr);
}

// The duration in milliseconds; older behaviors give whole ones.
float PlayDuration(ZMBehavior *iBlock) {
    ZMParameterIn *duration = iBlock->GetInputParameter(1);
    // The parameter's type decides how it is read: an integer has to be fetched as an int and
    // converted, since its bits taken as a float would give a meaningless duration.
    if (!duration || duration->GetGUID() != GUID_INT)
        return ReadInput(iBlock, 1, 5000.0f);
    int milliseconds = 5000;
    if (duration->GetValue(&milliseconds) != ZMERR_OK)
        milliseconds = 5000;
    return float(milliseconds);
}

// The linear progression p goes in local 0 and the output; the animation
// takes the progression curve's value.
template <class A> void ApplyProgress(ZMBehavior *iBlock, A *iAnimation, float iProgress) {
    if (!iAnimation)
        return;
    // The uncurved value is stored because the next frame adds its time share to it. With a curve
    // that maps 0.5 to 0.25, storing 0.25 would make the play fall behind by half at that point.
    WriteLocal(iBlock, 0, iProgress);
    WriteOutput(iBlock, 0, iProgress);
    SetStep(iAnimation, Shape(InputShape(iBlock, 2), iProgress));
}

// "On" (input 0) starts the play, "Off" (input 1) stops it; active until
// then or, without "Loop", until one play is over.
template <class A> int Play(const ZMBehaviorContext &iContext, BOOL iNeedsAnimation) {
    ZMBehavior *block = iContext.Behavior;
    // The cast gives null both for an empty input and for an object of another type, and the two
    // are then treated alike.
    A *animation = dynamic_cast<A *>(block->GetInputParameterObject(0));
    if (!animation && iNeedsAnimation)
        return ZMBR_PARAMETERERROR;
    const float duration = PlayDuration(block);
    // Written as a negated comparison so that a NaN duration ends here as well. It also protects
    // the division by the duration further down.
    if (!(duration >= kLeastDuration))
        return ZMBR_OK;
    const BOOL loop = ReadInput<BOOL>(block, 3, TRUE);
    // "Off" is tested before "On", so it wins when both pins are active in one call.
    if (block->IsInputActive(1)) {
        block->ActivateInput(1, FALSE);
        return ZMBR_OK;
    }
    // Elapsed milliseconds over the duration give the share of this frame: 20 ms of a 5000 ms play
    // add 0.004.
    float progress = ReadLocal(block, 0, 0.0f) + iContext.DeltaTime / duration;
    // Starting again in the middle of a play discards the stored progression and begins at 0.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        progress = 0;
        // The entity version shows step 0 and waits for the next frame. The global version
        // prepares its characters, then falls through to the common end, where the zero
        // progression is applied in the same call.
        if constexpr (std::is_same_v<A, ZMObjectAnimation>) {
            ApplyProgress(block, animation, progress);
            return ZMBR_ACTIVATENEXTFRAME;
        } else {
            // Placement is reset only when the play starts, not on later frames, unlike "Set
            // Global Animation Step", which resets it on each activation.
            ForEachCharacter(animation, [](ZMCharacter *iCharacter) {
                iCharacter->SetAutomaticProcess(FALSE);
                ResetPlacement(iCharacter);
            });
        }
    }
    // A progression of exactly 1 is still part of the play; the output fires on the first frame
    // that goes past it.
    if (progress > 1) {
        block->ActivateOutput(0);
        if (!loop) {
            // Applying exactly 1 makes the play finish on the curve's last value, whatever the
            // final frame overshot.
            ApplyProgress(block, animation, 1.0f);
            return ZMBR_OK;
        }
        // Dropping the whole part keeps the overshoot, so loops do not lose time: 1.03 goes on at
        // 0.03. A long frame that reaches 2.3 goes on at 0.3, yet the output has fired only once.
        progress -= float(int(progress));
    }
    ApplyProgress(block, animation, progress);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace

// "Set Global Animation Step".

ZMObjectDeclaration *SetGlobalAnimationStepDeclaration() {
    return DeclareAnimationBlock("Set Global Animation Step", ZMGUID(0x7BA27C0A, 0x7BD21DB6),
                                 "Sets the advancement in percentage of the global animation.",
                                 ZMCID_BEOBJECT, CreateSetGlobalAnimationStepPrototype);
}

ZMERROR CreateSetGlobalAnimationStepPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeStepPrototype("Set Global Animation Step", GUID_ANIMATION, SetGlobalAnimationStepBehavior,
                             oPrototype);
}

int SetGlobalAnimationStepBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    auto *animation = dynamic_cast<ZMAnimation *>(block->GetInputParameterObject(0));
    const float step = ReadInput(block, 1, 0.0f);
    // The reset has to precede SetStep, because done afterwards it would overwrite any placement
    // the step gives to a character.
    ForEachCharacter(animation, ResetPlacement);
    if (animation)
        animation->SetStep(step);
    return ZMBR_OK;
}

// "Set Animation Step Entity".

ZMObjectDeclaration *SetAnimationStepEntityDeclaration() {
    return DeclareAnimationBlock("Set Animation Step Entity", ZMGUID(0x14782B1D, 0x52692E21),
                                 "Sets the advancement in percentage of the character's animation.",
                                 ZMCID_3DENTITY, CreateSetAnimationStepEntityPrototype);
}

ZMERROR CreateSetAnimationStepEntityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeStepPrototype("Set Animation Step Entity", GUID_OBJECTANIMATION,
                             SetAnimationStepEntityBehavior, oPrototype);
}

int SetAnimationStepEntityBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // Without an object animation the block does nothing and still succeeds, whereas "Play
    // Animation 3D Entity" reports a parameter error.
    if (auto *animation = dynamic_cast<ZMObjectAnimation *>(block->GetInputParameterObject(0)))
        animation->SetStep(ReadInput(block, 1, 0.0f), nullptr);
    return ZMBR_OK;
}

// "Play Global Animation": plays, and loops, without an animation too.

ZMObjectDeclaration *PlayGlobalAnimationDeclaration() {
    return DeclareAnimationBlock("Play Global Animation", ZMGUID(0x1C9236E1, 0x42F40996),
                                 "Makes several 3D Entities perform a global animation.", ZMCID_BEOBJECT,
                                 CreatePlayGlobalAnimationPrototype);
}

ZMERROR CreatePlayGlobalAnimationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePlayPrototype("Play Global Animation", GUID_ANIMATION, PlayGlobalAnimationBehavior,
                             oPrototype);
}

int PlayGlobalAnimationBehavior(const ZMBehaviorContext &iContext) {
    // FALSE lets Play run with a null animation, so ForEachCharacter and ApplyProgress both have
    // to accept one.
    return Play<ZMAnimation>(iContext, FALSE);
}

// "Play Animation 3D Entity".

ZMObjectDeclaration *PlayAnimation3DEntityDeclaration() {
    return DeclareAnimationBlock("Play Animation 3D Entity", ZMGUID(0x64221225, 0x769A143F),
                                 "Makes a 3D Entity perform an animation.", ZMCID_3DENTITY,
                                 CreatePlayAnimation3DEntityPrototype);
}

ZMERROR CreatePlayAnimation3DEntityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePlayPrototype("Play Animation 3D Entity", GUID_OBJECTANIMATION, PlayAnimation3DEntityBehavior,
                             oPrototype);
}

int PlayAnimation3DEntityBehavior(const ZMBehaviorContext &iContext) {
    // TRUE makes Play return a parameter error before it looks at the duration or the pins.
    return Play<ZMObjectAnimation>(iContext, TRUE);
}

} // namespace Transfo3D
