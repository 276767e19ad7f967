// How a character plays: the request for the next primary animation, the
// per-frame step and the secondary animations over the primary one.

#include "render/entities/ZMCharacter.h"

#include "engine/core/ZMContext.h"
#include "foundation/system/YxProfiler.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

#include <cmath>
#include <cstring>

namespace {

// Plays one primary animation at a time, with a second one queued behind it and a warper that
// becomes the active one while two are blended. Requests change these pointers, and the per-frame
// step advances the active animation and brings the queued one in when it runs out. Secondary
// animations sit in an array of slots, the used ones first, and go through state 1 (warping in), 2
// (playing) and 3 (warping out). A slot names its animation by id and looks it up again at each
// step, but holds its warper by pointer and keeps it for the next occupant.
constexpr int kAnimationProfileCounter = 6;
// The modes that warp (from current, to start, to best, to the same position).
constexpr ZMDWORD kWarpModes = 0x132;
// A request for the animation already playing queues a repeat only beyond this step: at 0.2 it is
// ignored, at 0.5 it is queued.
constexpr float kLoopStep = 0.3f;
constexpr int kSlotGrowth = 2;

// Doubles as the test for having frames: callers take null to mean that the animation cannot be
// warped or centered.
ZMKeyedAnimation *AsKeyed(ZMAnimation *iAnimation) {
    return ZMIsChildClassOf(iAnimation, ZMCID_KEYEDANIMATION) ? static_cast<ZMKeyedAnimation *>(iAnimation)
                                                              : nullptr;
}

// A frame brought back into [0, length): a length of 0 or less leaves it,
// where repeated subtraction would never end.
float Wrapped(float iFrame, float iLength) {
    if (iLength <= 0.0f)
        return iFrame;
    // fmod keeps the sign of the frame, hence the correction. With a length of 10, 23 gives 3, 10
    // gives 0 and -3 gives 7.
    const float frame = std::fmod(iFrame, iLength);
    return frame < 0.0f ? frame + iLength : frame;
}

// A frame past the length comes back by whole lengths, the length itself kept.
float WrappedAbove(float iFrame, float iLength) {
    if (iLength <= 0.0f || iFrame <= iLength)
        return iFrame;
    // With a length of 10, 25 gives 5, while 20 gives 10 and not 0, so a whole number of lengths
    // stays on the last frame.
    const float frame = std::fmod(iFrame, iLength);
    return frame == 0.0f ? iLength : frame;
}

// A null owner releases the claim. Animations that are not keyed are passed over.
void Claim(ZMAnimation *iAnimation, ZMAnimation *iOwner) {
    if (ZMKeyedAnimation *keyed = AsKeyed(iAnimation))
        keyed->SetBodyPartsExclusiveAnimation(iOwner);
}

// Adds the time in its destructor, so every return path of the method holding it is counted unless
// Skip was called.
class ProfiledStep {
public:
    explicit ProfiledStep(ZMContext *iContext) : m_Context(iContext) {}
    ~ProfiledStep() {
        if (m_Context && m_Counted)
            m_Context->AddProfileTime(kAnimationProfileCounter, m_Watch.Current());
    }
    void Skip() { m_Counted = FALSE; }

private:
    ZMContext *m_Context;
    YxTimeProfiler m_Watch;
    BOOL m_Counted = TRUE;
};

} // namespace

// Transition requests.

void ZMCharacter::SwitchTo(ZMAnimation *iAnimation, float iFrame) {
    // Replaces the active animation at once and drops whatever was queued, along with its
    // destination frame. The animation must not be null.
    m_Active = iAnimation;
    if (AsKeyed(iAnimation))
        iAnimation->CenterAnimation(iFrame);
    iAnimation->SetFrame(iFrame);
    m_Next = nullptr;
    m_FrameDestination = 0.0f;
}

// Goes from the cheapest answer to the dearest: queue when nothing plays, queue a repeat, switch
// at once, queue for the end, and only then ask for a warp. A return of ZMERR_OK does not mean the
// request was taken, since several branches ignore it.
ZMERROR ZMCharacter::SetNextActiveAnimationEx(ZMAnimation *iAnimation, ZMDWORD iMode, float iWarpLength,
                                              float iFrameTo) {
    // Null clears the queue, and also stops the active animation if it may be broken off. The
    // error is returned even so.
    if (!iAnimation) {
        m_Next = nullptr;
        if (m_Active && (m_Active->GetFlags() & ZMANIMATION_CANBEBREAK))
            m_Active = nullptr;
        return ZMERR_INVALIDPARAMETER;
    }
    // The animation's own mode replaces the caller's entirely, but only when it is not zero.
    if ((iMode & ZM_TRANSITION_FROMANIMATION) && iAnimation->GetTransitionMode())
        iMode = iAnimation->GetTransitionMode();
    if (iAnimation->GetCharacter() != this)
        return ZMERR_INVALIDPARAMETER;
    // Nothing is started here: StepPrimary makes the queued animation active on its next call.
    if (!m_Active) {
        m_Next = iAnimation;
        iAnimation->SetStep(0.0f);
        if (AsKeyed(iAnimation)) {
            iAnimation->CenterAnimation(0.0f);
            iAnimation->SetStep(0.0f);
        }
        m_FrameDestination = 0.0f;
        return ZMERR_OK;
    }
    if ((iMode & ZM_TRANSITION_LOOPIFEQUAL) && iAnimation == m_Active) {
        if (m_Active->GetStep() > kLoopStep) {
            m_Next = iAnimation;
            m_FrameDestination = 0.0f;
        }
        return ZMERR_OK;
    }
    ProfiledStep profile(m_Context);
    const BOOL breakable = (m_Active->GetFlags() & ZMANIMATION_CANBEBREAK) != 0;
    // An active animation at step 0 gives way at once, even if it may not be broken off.
    if (((iMode & ZM_TRANSITION_FROMNOW) && breakable) || m_Active->GetStep() == 0.0f) {
        if (iAnimation == m_Active) {
            m_Next = iAnimation;
            m_FrameDestination = 0.0f;
        } else {
            // Has to come before SwitchTo, while the old animation is still the active one.
            AlignCharacterWithRootPosition();
            SwitchTo(iAnimation, 0.0f);
        }
        return ZMERR_OK;
    }
    // With no warp possible or wanted, the animation waits for the end of the active one and
    // starts at its frame 0.
    if ((iMode & ZM_TRANSITION_TOSTART) || !(iMode & kWarpModes) || !m_Warper) {
        m_Next = iAnimation;
        m_FrameDestination = 0.0f;
        return ZMERR_OK;
    }
    // During a warp towards an animation that cannot be interrupted, a request for another keyed
    // one is dropped and its time is not counted.
    if (m_Active == m_Warper && m_Next && !m_Next->CanBeInterrupt() && iAnimation != m_Next &&
        AsKeyed(iAnimation)) {
        profile.Skip();
        return ZMERR_OK;
    }
    return RequestWarp(iAnimation, iMode, iWarpLength, iFrameTo);
}

// Makes the warper the active animation, with the requested one queued behind it. Needs an active
// animation and a warper, both of which the caller has checked.
ZMERROR ZMCharacter::RequestWarp(ZMAnimation *iAnimation, ZMDWORD iMode, float iWarpLength, float iFrameTo) {
    // Repeating the same request each frame must not restart the warp.
    if (iAnimation == m_Next)
        return ZMERR_OK;
    // An animation without frames cannot be warped to, so it takes over directly.
    if (!AsKeyed(iAnimation)) {
        m_Active = iAnimation;
        m_Next = nullptr;
        m_FrameDestination = 0.0f;
        return ZMERR_OK;
    }
    if (!AsKeyed(m_Active))
        return ZMERR_OK;
    float frame = 0.0f;
    // An active animation that cannot be interrupted is left only from its last frame. With a
    // length of 40, a request at frame 25 is dropped and has to be made again, one at frame 40 is
    // taken.
    if (m_Active->CanBeInterrupt()) {
        AlignCharacterWithRootPosition();
        frame = m_Warper->CreateTransition(m_Active, iAnimation, iMode, iWarpLength, iFrameTo);
    } else if (m_Active->GetFrame() == m_Active->GetLength()) {
        frame = m_Warper->CreateTransition(m_Active, iAnimation, iMode, iWarpLength, iFrameTo);
    } else {
        return ZMERR_OK;
    }
    // Even without a warp the transition had to be created, since it yields the frame at which the
    // animation starts.
    if (iWarpLength == 0.0f) {
        SwitchTo(iAnimation, frame);
        return ZMERR_OK;
    }
    m_Warper->CenterAnimation(0.0f);
    m_Warper->SetStep(0.0f);
    // The source and its frame are recorded before the warper takes the place of m_Active.
    m_SourceAnimation = m_Active;
    m_FrameSource = m_Active->GetFrame();
    m_Active = m_Warper;
    // The frame at which the queued animation picks up once the warper has run out; PlayPastTheEnd
    // adds it to the overrun.
    m_FrameDestination = frame;
    m_TransitionMode = iMode;
    m_Next = iAnimation;
    return ZMERR_OK;
}

// The per-frame step.

void ZMCharacter::PlaceAtRoot() {
    if (!m_Root)
        return;
    YxVector position;
    m_Root->GetPosition(&position);
    SetPosition(&position, nullptr, TRUE);
}

void ZMCharacter::ProcessAnimation(float iDeltaTime) {
    ProfiledStep profile(m_Context);
    // Taken before the step, which may change m_Active and m_Next: the flag must come off the same
    // two animations that received it.
    ZMKeyedAnimation *active = AsKeyed(m_Active), *next = AsKeyed(m_Next);
    for (ZMKeyedAnimation *animation : {active, next})
        if (animation)
            animation->SetFlags(animation->GetFlags() | ZMANIMATION_USELOD);
    StepPrimary(iDeltaTime);
    for (ZMKeyedAnimation *animation : {active, next})
        if (animation)
            animation->SetFlags(animation->GetFlags() & ~ZMANIMATION_USELOD);
    // A removed slot pulls the following ones forward, so the index stays. With A, B and C,
    // removing B puts C at position 1, where it still gets its step.
    for (int i = 0; i < m_SlotCount;)
        if (StepSlot(i, iDeltaTime))
            ++i;
    ModifyMoveableFlags(0, YX_MOVEABLE_CHARACTERRENDERED);
}

// Only keyed animations are stepped: other animations have no frames to follow.
void ZMCharacter::StepPrimary(float iDeltaTime) {
    // The queued animation only becomes active in this call; its frames advance from the next one
    // on.
    if (!m_Active) {
        m_Active = m_Next;
        AlignCharacterWithRootPosition();
        m_Next = nullptr;
        return;
    }
    ZMKeyedAnimation *active = AsKeyed(m_Active);
    if (!active)
        return;
    const float length = active->GetLength();
    // An animation that holds its last frame hands over only to a queued one.
    if (active->GetFrame() == length && !active->CanBeInterrupt() && m_Next) {
        // The frame equals the length here, so Wrapped gives 0 and the new animation starts
        // exactly at the destination frame.
        const float frame = active->GetFrame();
        m_Active = m_Next;
        m_Next = nullptr;
        if (m_Active) {
            m_Active->CenterAnimation(m_FrameDestination);
            m_Active->SetFrame(Wrapped(frame, length) + m_FrameDestination);
        }
        return;
    }
    const float nextFrame = active->GetNextFrame(iDeltaTime);
    // Reaching the length exactly already counts as the end. A negative frame means that the
    // animation runs backwards.
    if (nextFrame >= length) {
        PlayPastTheEnd(nextFrame);
    } else if (nextFrame >= 0.0f) {
        active->SetFrame(nextFrame);
        // Reads the root's position, so it must follow SetFrame; the animation is then centered
        // again for the character's new place.
        PlaceAtRoot();
        active->CenterAnimation(nextFrame);
    } else {
        PlayBeforeTheStart(nextFrame);
    }
}

// Either holds the last frame or hands over to the queued animation. With nothing queued, the
// second case leaves the character without an active one.
void ZMCharacter::PlayPastTheEnd(float iNextFrame) {
    ZMAnimation *active = m_Active;
    const float length = active->GetLength();
    active->SetStep(1.0f);
    AlignCharacterWithRootPosition();
    // StepPrimary recognizes the held frame later and hands over as soon as something is queued.
    if (!active->DoesCharacterTakeOrientation() && !active->CanBeInterrupt() && !m_Next) {
        active->SetFrame(length);
        PlaceAtRoot();
        active->CenterAnimation(length);
        return;
    }
    ZMAnimation *next = m_Next;
    m_Active = next;
    m_Next = nullptr;
    // The overrun is not lost: a next frame of 43 in a length of 40 with a destination of 10
    // starts the new animation at 13.
    const float frame = Wrapped(iNextFrame, length) + m_FrameDestination;
    if (next) {
        next->CenterAnimation(m_FrameDestination);
        next->SetFrame(frame);
    }
    PlaceAtRoot();
    if (next)
        next->CenterAnimation(frame);
}

void ZMCharacter::PlayBeforeTheStart(float iNextFrame) {
    AlignCharacterWithRootPosition();
    ZMAnimation *next = m_Next;
    m_Active = next;
    m_Next = nullptr;
    if (!next)
        return;
    // Wrapped in the length of the animation that follows, not the one that ended: -3 with a
    // length of 20 and a destination of 0 gives 17.
    const float frame = Wrapped(iNextFrame, next->GetLength()) + m_FrameDestination;
    next->CenterAnimation(frame);
    next->SetFrame(frame);
}

// Secondary animations.

ZMSecondaryAnimationSlot *ZMCharacter::FindSlot(ZMAnimation *iAnimation) {
    for (int i = 0; i < m_SlotCount; ++i)
        if (m_Slots[i].m_Animation == iAnimation->GetID())
            return &m_Slots[i];
    return nullptr;
}

// Creates the warper on first use and leaves it in the slot. It is null without a context or when
// the creation fails, and callers then go on without a warp.
ZMAnimation *ZMCharacter::SlotWarper(ZMSecondaryAnimationSlot &ioSlot) {
    if (!ioSlot.m_Warper && m_Context) {
        const BOOL dynamic = (GetObjectFlags() & ZM_OBJECT_DYNAMIC) == ZM_OBJECT_DYNAMIC;
        ioSlot.m_Warper = static_cast<ZMAnimation *>(
            m_Context->CreateObject(ZMCID_KEYEDANIMATION, nullptr, dynamic ? ZM_CREATION_DYNAMIC : 0));
        if (ioSlot.m_Warper)
            ioSlot.m_Warper->SetFlags(ioSlot.m_Warper->GetFlags() | ZMANIMATION_SECONDARYWARPER);
    }
    return ioSlot.m_Warper;
}

ZMERROR ZMCharacter::PlaySecondaryAnimation(ZMAnimation *iAnimation, float iStartingFrame, ZMDWORD iPlayFlags,
                                            float iWarpLength, int iLoopCount) {
    if (!iAnimation || iAnimation->GetCharacter() != this)
        return ZMERR_INVALIDPARAMETER;
    if ((iPlayFlags & ZMSECONDARYANIMATION_FROMANIMATION) && iAnimation->GetSecondaryAnimationMode())
        iPlayFlags = iAnimation->GetSecondaryAnimationMode();
    // An animation that already has a slot keeps playing as it is, with its old flags and loop
    // count.
    if (FindSlot(iAnimation))
        return ZMERR_OK;
    if (m_SlotCount == m_SlotCapacity) {
        auto *slots = new ZMSecondaryAnimationSlot[m_SlotCapacity + kSlotGrowth]();
        // The slots are copied as plain memory, so the warper pointers move to the new array and
        // the warpers themselves stay alive.
        if (m_Slots)
            memcpy(slots, m_Slots, sizeof(ZMSecondaryAnimationSlot) * m_SlotCapacity);
        delete[] m_Slots;
        m_Slots = slots;
        m_SlotCapacity = short(m_SlotCapacity + kSlotGrowth);
    }
    ZMSecondaryAnimationSlot &slot = m_Slots[m_SlotCount];
    ZMAnimation *warper = nullptr;
    // The warper is asked for last, so none is created when the flags or the primary animation
    // rule the warp out.
    if (!(iPlayFlags & ZMSECONDARYANIMATION_DOWARP) || !AsKeyed(m_Active) || !(warper = SlotWarper(slot))) {
        if (AsKeyed(iAnimation) || !(iPlayFlags & ZMSECONDARYANIMATION_DOWARP)) {
            iAnimation->SetFrame(iStartingFrame);
            Claim(iAnimation, iAnimation);
            slot.m_State = 2;
        }
    } else if (AsKeyed(iAnimation)) {
        // Blends from the primary animation to the starting frame; until that is done, the warper
        // holds the body parts in place of the animation.
        warper->CreateTransition(m_Active, iAnimation, 0, iWarpLength, iStartingFrame);
        slot.m_WarpLength = iWarpLength;
        warper->SetFrame(0.0f);
        Claim(warper, warper);
        slot.m_State = 1;
    }
    slot.m_StartingFrame = iStartingFrame;
    slot.m_Animation = iAnimation->GetID();
    slot.m_PlayFlags = iPlayFlags;
    slot.m_LoopCount = iLoopCount;
    ++m_SlotCount;
    return ZMERR_OK;
}

ZMERROR ZMCharacter::StopSecondaryAnimation(ZMAnimation *iAnimation, float iWarpLength) {
    if (!iAnimation)
        return ZMERR_INVALIDPARAMETER;
    // Decided by the animation's own mode, not by the flags it was played with.
    const BOOL warp = (iAnimation->GetSecondaryAnimationMode() & ZMSECONDARYANIMATION_DOWARP) != 0;
    return StopSecondaryAnimation(iAnimation, warp, iWarpLength);
}

ZMERROR ZMCharacter::StopSecondaryAnimation(ZMAnimation *iAnimation, BOOL iWarp, float iWarpLength) {
    if (!iAnimation || iAnimation->GetCharacter() != this)
        return ZMERR_INVALIDPARAMETER;
    ZMSecondaryAnimationSlot *slot = FindSlot(iAnimation);
    if (!slot)
        return ZMERR_OK;
    const int position = int(slot - m_Slots);
    // A second stop with a warp lets the running one finish, whereas a stop without a warp removes
    // the slot at once.
    if (iWarp && slot->m_State == 3)
        return ZMERR_OK;
    ZMAnimation *warper = iWarp && AsKeyed(m_Active) ? SlotWarper(*slot) : nullptr;
    // An animation stopped while still warping in is left from its warper, so the way out begins
    // at the blend reached so far.
    ZMAnimation *source = slot->m_State == 2 ? iAnimation : warper;
    if (!warper || !AsKeyed(source)) {
        RemoveSecondaryAnimationAt(position);
        return ZMERR_OK;
    }
    // The primary animation plays on during the warp, so the target is where it will be at its
    // end: frame 35 with a warp of 10 in a length of 40 gives 5.
    const float frame = WrappedAbove(m_Active->GetFrame() + iWarpLength, m_Active->GetLength());
    warper->CreateTransition(source, m_Active, 0, iWarpLength, frame);
    slot->m_PlayFlags |= ZMSECONDARYANIMATION_DOWARP;
    slot->m_WarpLength = iWarpLength;
    warper->SetFrame(0.0f);
    Claim(warper, warper);
    slot->m_State = 3;
    return ZMERR_OK;
}

void ZMCharacter::RemoveSecondaryAnimationAt(int iPosition) {
    if (iPosition < 0 || iPosition >= m_SlotCount)
        return;
    // Copied by value, because the move below overwrites the entry.
    ZMSecondaryAnimationSlot removed = m_Slots[iPosition];
    if (m_Context)
        Claim(static_cast<ZMAnimation *>(m_Context->GetObject(removed.m_Animation)), nullptr);
    --m_SlotCount;
    memmove(m_Slots + iPosition, m_Slots + iPosition + 1,
            sizeof(ZMSecondaryAnimationSlot) * (m_SlotCount - iPosition));
    m_Slots[m_SlotCount] = ZMSecondaryAnimationSlot();
    // The move leaves the last warper in two slots and the removed one in none. Resetting the
    // vacated slot and giving it the removed warper keeps each warper in exactly one slot, ready
    // for reuse.
    m_Slots[m_SlotCount].m_Warper = removed.m_Warper;
}

void ZMCharacter::FlushSecondaryAnimations() {
    if (!m_FloorReference)
        FindFloorReference();
    for (int i = 0; i < m_SlotCount && m_Context; ++i)
        Claim(static_cast<ZMAnimation *>(m_Context->GetObject(m_Slots[i].m_Animation)), nullptr);
    // The entries themselves stay, so their warpers serve the next animations.
    m_SlotCount = 0;
}

// A slot whose animation is gone is removed rather than advanced through a missing object.
BOOL ZMCharacter::StepSlot(int iPosition, float iDeltaTime) {
    ZMSecondaryAnimationSlot &slot = m_Slots[iPosition];
    if (slot.m_State == 0)
        return TRUE;
    ZMObject *object = m_Context ? m_Context->GetObject(slot.m_Animation) : nullptr;
    ZMAnimation *animation =
        ZMIsChildClassOf(object, ZMCID_ANIMATION) ? static_cast<ZMAnimation *>(object) : nullptr;
    // In states 1 and 3 the warper's frames decide when the phase ends, in state 2 the animation's
    // own.
    ZMAnimation *driver = slot.m_State == 2 ? animation : slot.m_Warper;
    if (!animation || !driver) {
        RemoveSecondaryAnimationAt(iPosition);
        return FALSE;
    }
    const float frame = driver->GetNextFrame(iDeltaTime);
    const float over = frame - driver->GetLength();
    // Landing exactly on the length is still inside, unlike in StepPrimary.
    if (over <= 0.0f) {
        driver->SetFrame(frame);
        return TRUE;
    }
    if (slot.m_State == 3) {
        RemoveSecondaryAnimationAt(iPosition);
        return FALSE;
    }
    // The warp in is done: the body parts pass from the warper to the animation, which starts with
    // the overrun added. An overrun of 2 and a starting frame of 5 give frame 7.
    if (slot.m_State == 1) {
        slot.m_State = 2;
        Claim(animation, animation);
        animation->SetFrame(over + slot.m_StartingFrame);
        return TRUE;
    }
    const ZMDWORD flags = slot.m_PlayFlags;
    if (flags & ZMSECONDARYANIMATION_LOOP) {
        animation->SetFrame(over);
    } else if ((flags & ZMSECONDARYANIMATION_LOOPNTIMES) && --slot.m_LoopCount > 0) {
        animation->SetFrame(over);
    } else if (flags & ZMSECONDARYANIMATION_LASTFRAME) {
        animation->SetFrame(animation->GetLength());
        // Without this, the count would be lowered again at each step while the last frame is
        // held.
        slot.m_PlayFlags &= ~ZMSECONDARYANIMATION_LOOPNTIMES;
    } else {
        EndSlotPlay(iPosition);
        // The slot may be gone and another moved into its position, so the id is compared instead
        // of relying on the reference taken above.
        return iPosition < m_SlotCount && m_Slots[iPosition].m_Animation == animation->GetID();
    }
    return TRUE;
}

// The end of a secondary animation: removed, or warped back to the primary one.
void ZMCharacter::EndSlotPlay(int iPosition) {
    // Needs a context and an animation that still exists, both of which StepSlot has established.
    ZMSecondaryAnimationSlot &slot = m_Slots[iPosition];
    ZMAnimation *animation = static_cast<ZMAnimation *>(m_Context->GetObject(slot.m_Animation));
    ZMAnimation *warper = nullptr;
    if (!(slot.m_PlayFlags & ZMSECONDARYANIMATION_DOWARP) || !AsKeyed(animation) || !AsKeyed(m_Active) ||
        !(warper = SlotWarper(slot))) {
        RemoveSecondaryAnimationAt(iPosition);
        return;
    }
    // Aims at the frame the primary animation will have reached after the warp, as
    // StopSecondaryAnimation does.
    const float frame = WrappedAbove(m_Active->GetFrame() + slot.m_WarpLength, m_Active->GetLength());
    warper->CreateTransition(animation, m_Active, 0, slot.m_WarpLength, frame);
    slot.m_PlayFlags |= ZMSECONDARYANIMATION_DOWARP;
    warper->SetFrame(0.0f);
    Claim(warper, warper);
    slot.m_State = 3;
}
