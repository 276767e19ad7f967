// The animations to scripts (length, frame and step, frame-rate linking,
// transition and secondary modes, switches, flags, the root entity,
// centring, merging and transitions) and the characters (body parts,
// animations, the warper, the active and next animation, processing,
// velocity, secondary animations, alignment, the floor reference, level of
// detail and the warper's parameters).

#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using A = ZMAnimation;
using C = ZMCharacter;
using StopWithoutWarp = ZSLMethodOf<ZMERROR(ZMAnimation *, float), C>;
using StopWithWarp = ZSLMethodOf<ZMERROR(ZMAnimation *, BOOL, float), C>;

} // namespace

// Publishes two engine classes, ZMAnimation and ZMCharacter, to scripts as tables of binding rows.
// Each row pairs a C++ member function, given as a template argument, with its script name, result
// type and argument declarations, all written as text. ZSLRegisterMethods then adds the finished
// table to this manager under the class name. The two functions share only the aliases above and
// keep no common state. The render binder calls them one after the other, once it has declared the
// render classes.
void ZSLManager::RegisterAnimationMethods() {
    // Built on the first call and kept for the life of the program, so a later call registers the
    // same rows without building them again. Script defaults have to stand in the texts because a
    // pointer to a member function carries none: CreateTransition gives 6.0f for length and 0 for
    // FrameTo here, and a new default in the C++ declaration does not reach scripts until the text
    // is changed too.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&A::GetLength>("GetLength", "float"),
        ZSLMethod<&A::GetFrame>("GetFrame", "float"),
        ZSLMethod<&A::GetNextFrame>("GetNextFrame", "float", "float delta_t"),
        ZSLMethod<&A::GetStep>("GetStep", "float"),
        ZSLMethod<&A::SetFrame>("SetFrame", "void", "float frame"),
        ZSLMethod<&A::SetStep>("SetStep", "void", "float step"),
        ZSLMethod<&A::SetLength>("SetLength", "void", "float nbframe"),
        ZSLMethod<&A::GetCharacter>("GetCharacter", "ZMCharacter *"),
        ZSLMethod<&A::LinkToFrameRate>("LinkToFrameRate", "void", "XBOOL link = NODEFAULT",
                                       "float fps = 30.0f"),
        ZSLMethod<&A::GetLinkedFrameRate>("GetLinkedFrameRate", "float"),
        ZSLMethod<&A::IsLinkedToFrameRate>("IsLinkedToFrameRate", "XBOOL"),
        ZSLMethod<&A::SetTransitionMode>("SetTransitionMode", "void", "ZM_ANIMATION_TRANSITION_MODE mode"),
        ZSLMethod<&A::GetTransitionMode>("GetTransitionMode", "ZM_ANIMATION_TRANSITION_MODE"),
        ZSLMethod<&A::SetSecondaryAnimationMode>("SetSecondaryAnimationMode", "void",
                                                 "ZM_SECONDARYANIMATION_FLAGS mode"),
        ZSLMethod<&A::GetSecondaryAnimationMode>("GetSecondaryAnimationMode", "ZM_SECONDARYANIMATION_FLAGS"),
        ZSLMethod<&A::SetCanBeInterrupt>("SetCanBeInterrupt", "void", "XBOOL can = TRUE"),
        ZSLMethod<&A::CanBeInterrupt>("CanBeInterrupt", "XBOOL"),
        ZSLMethod<&A::SetCharacterOrientation>("SetCharacterOrientation", "void", "XBOOL orient = TRUE"),
        ZSLMethod<&A::DoesCharacterTakeOrientation>("DoesCharacterTakeOrientation", "XBOOL"),
        ZSLMethod<&A::SetFlags>("SetFlags", "void", "ZMDWORD flags"),
        ZSLMethod<&A::GetFlags>("GetFlags", "ZMDWORD"),
        ZSLMethod<&A::GetRootEntity>("GetRootEntity", "ZM3dEntity*"),
        ZSLMethod<&A::CenterAnimation>("CenterAnimation", "void", "float fram"),
        ZSLMethod<&A::GetMergeFactor>("GetMergeFactor", "float"),
        ZSLMethod<&A::SetMergeFactor>("SetMergeFactor", "void", "float factor"),
        ZSLMethod<&A::IsMerged>("IsMerged", "XBOOL"),
        ZSLMethod<&A::CreateMergedAnimation>("CreateMergedAnimation", "ZMAnimation*",
                                             "ZMAnimation *anim2 = NODEFAULT", "XBOOL dynamic = FALSE"),
        ZSLMethod<&A::SetCurrentStep>("SetCurrentStep", "void", "float Step"),
        ZSLMethod<&A::CreateTransition>(
            "CreateTransition", "float", "ZMAnimation *in = NODEFAULT", "ZMAnimation *out = NODEFAULT",
            "ZMDWORD OutTransitionMode = NODEFAULT", "float length = 6.0f", "float FrameTo = 0"),
    };
    // Adding or dropping a row without changing the 29 stops the build, so a method cannot vanish
    // from the script side unnoticed. Only the count is compared: a row edited in place, with
    // another name or default, still passes.
    static_assert(std::size(kRows) == 29);
    // The string alone decides which script class receives the rows; the alias A plays no part in
    // it, so the two must be changed together.
    ZSLRegisterMethods(*this, "ZMAnimation", kRows);
}

// Built like the animation table, but one C++ name here is overloaded: StopSecondaryAnimation has
// a form with a warp switch and one without. The bare member pointer would be ambiguous as a
// template argument, so the casts to StopWithWarp and StopWithoutWarp each pick one form. Both
// rows carry the same script name with their own argument lists. If either C++ signature changes,
// its cast no longer compiles.
void ZSLManager::RegisterCharacterMethods() {
    // The defaults differ between calls that look alike: warplength is 0.0f for
    // SetNextActiveAnimation but 5.0f for playing or stopping a secondary animation.
    // GetWarperParameters returns void and takes five pointers, a transition mode followed by an
    // animation and frame pair for the source and another for the destination, so the order of its
    // texts must follow the C++ arguments exactly.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&C::AddBodyPart>("AddBodyPart", "ZMERROR", "ZMBodyPart *part"),
        ZSLMethod<&C::RemoveBodyPart>("RemoveBodyPart", "ZMERROR", "ZMBodyPart *part"),
        ZSLMethod<&C::GetRootBodyPart>("GetRootBodyPart", "ZMBodyPart *"),
        ZSLMethod<&C::SetRootBodyPart>("SetRootBodyPart", "ZMERROR", "ZMBodyPart *part"),
        ZSLMethod<&C::GetBodyPart>("GetBodyPart", "ZMBodyPart*", "int index"),
        ZSLMethod<&C::GetBodyPartCount>("GetBodyPartCount", "int"),
        ZSLMethod<&C::AddAnimation>("AddAnimation", "ZMERROR", "ZMAnimation *anim"),
        ZSLMethod<&C::RemoveAnimation>("RemoveAnimation", "ZMERROR", "ZMAnimation *anim"),
        ZSLMethod<&C::GetAnimation>("GetAnimation", "ZMAnimation*", "int index"),
        ZSLMethod<&C::GetAnimationCount>("GetAnimationCount", "int"),
        ZSLMethod<&C::GetWarper>("GetWarper", "ZMAnimation*"),
        ZSLMethod<&C::GetActiveAnimation>("GetActiveAnimation", "ZMAnimation *"),
        ZSLMethod<&C::GetNextActiveAnimation>("GetNextActiveAnimation", "ZMAnimation *"),
        ZSLMethod<&C::SetActiveAnimation>("SetActiveAnimation", "ZMERROR", "ZMAnimation *anim"),
        ZSLMethod<&C::SetNextActiveAnimation>(
            "SetNextActiveAnimation", "ZMERROR", "ZMAnimation *anim = NODEFAULT",
            "ZMDWORD transitionmode = NODEFAULT", "float warplength = 0.0f"),
        ZSLMethod<&C::ProcessAnimation>("ProcessAnimation", "void", "float deltat = 1.0f"),
        ZSLMethod<&C::SetAutomaticProcess>("SetAutomaticProcess", "void", "XBOOL process = TRUE"),
        ZSLMethod<&C::IsAutomaticProcess>("IsAutomaticProcess", "XBOOL"),
        ZSLMethod<&C::GetEstimatedVelocity>("GetEstimatedVelocity", "void", "float deltat",
                                            "YxVector* velocity"),
        ZSLMethod<&C::PlaySecondaryAnimation>(
            "PlaySecondaryAnimation", "ZMERROR", "ZMAnimation *anim = NODEFAULT",
            "float StartingFrame = 0.0f",
            "ZM_SECONDARYANIMATION_FLAGS PlayFlags = ZMSECONDARYANIMATION_ONESHOT", "float warplength = 5.0f",
            "int LoopCount = 0"),
        ZSLMethod<static_cast<StopWithWarp>(&C::StopSecondaryAnimation)>(
            "StopSecondaryAnimation", "ZMERROR", "ZMAnimation *anim = NODEFAULT", "XBOOL warp = FALSE",
            "float warplength = 5.0f"),
        ZSLMethod<static_cast<StopWithoutWarp>(&C::StopSecondaryAnimation)>(
            "StopSecondaryAnimation", "ZMERROR", "ZMAnimation *anim = NODEFAULT", "float warplength = 5.0f"),
        ZSLMethod<&C::GetSecondaryAnimationsCount>("GetSecondaryAnimationsCount", "int"),
        ZSLMethod<&C::GetSecondaryAnimation>("GetSecondaryAnimation", "ZMAnimation*", "int index"),
        ZSLMethod<&C::FlushSecondaryAnimations>("FlushSecondaryAnimations", "void"),
        ZSLMethod<&C::AlignCharacterWithRootPosition>("AlignCharacterWithRootPosition", "void"),
        ZSLMethod<&C::GetFloorReferenceObject>("GetFloorReferenceObject", "ZM3dEntity*"),
        ZSLMethod<&C::SetFloorReferenceObject>("SetFloorReferenceObject", "void", "ZM3dEntity* FloorRef"),
        ZSLMethod<&C::SetAnimationLevelOfDetail>("SetAnimationLevelOfDetail", "void", "float LOD"),
        ZSLMethod<&C::GetAnimationLevelOfDetail>("GetAnimationLevelOfDetail", "float"),
        ZSLMethod<&C::GetWarperParameters>("GetWarperParameters", "void", "ZMDWORD* TransitionMode",
                                           "ZMAnimation** AnimSrc", "float* FrameSrc",
                                           "ZMAnimation** AnimDest", "float* FrameDest"),
    };
    // The 31 counts rows, not names: the two StopSecondaryAnimation rows share one, which leaves
    // 30 distinct script names.
    static_assert(std::size(kRows) == 31);
    // The two tables refer to each other by text: GetCharacter on an animation returns
    // "ZMCharacter *", and several rows here take or return ZMAnimation pointers, so renaming
    // either class means editing both tables.
    ZSLRegisterMethods(*this, "ZMCharacter", kRows);
}
