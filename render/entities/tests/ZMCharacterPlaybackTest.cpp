/*
 * Steps a character by hand and checks which animation is active, queued or playing in a secondary
 * slot. A plain request only queues an animation, and a later ProcessAnimation step makes it
 * active; a warp request changes the active animation at once, either to the new one or to a
 * warper that hands over later. Secondary animations play in slots beside the active one and claim
 * the body parts they move. The last test leaves the stepping to the behavior manager.
 */
#include "render/entities/ZMCharacter.h"

#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A character with one root body part and keyed animations that move it
// along x by their length, played unlinked: one frame a step.
class Playback : public ::testing::Test {
protected:
    // The root part has to exist and belong to the character before Animation is called, which
    // ties each animation to it.
    Playback() {
        m_Character = static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, "Hero"));
        m_Root = static_cast<ZMBodyPart *>(Context().CreateObject(ZMCID_BODYPART, "Root"));
        m_Character->AddBodyPart(m_Root);
    }
    ZMContext &Context() { return m_Engine.Context(); }
    ZMKeyedAnimation *Animation(const char *iName, float iLength, BOOL iInterruptible = TRUE) {
        auto *animation =
            static_cast<ZMKeyedAnimation *>(Context().CreateObject(ZMCID_KEYEDANIMATION, iName));
        auto *part = static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, iName));
        part->SetLength(iLength);
        // The keys put the root at x = 0 on frame 0 and at x = length on the last frame, so at
        // either key x equals the frame number.
        const YxVector from(0, 0, 0), to(iLength, 0, 0);
        part->AddPositionKey(0, &from);
        part->AddPositionKey(iLength, &to);
        part->Set3dEntity(m_Root);
        animation->AddAnimation(part);
        animation->SetLength(iLength);
        animation->LinkToFrameRate(FALSE);
        animation->SetCanBeInterrupt(iInterruptible);
        // The character takes requests only for its own animations, so a new one is added to it
        // before it is returned.
        m_Character->AddAnimation(animation);
        return animation;
    }
    // The step that starts a queued animation leaves it on frame 0, so n steps after a plain
    // request bring it to frame n - 1.
    void Steps(int iCount) {
        for (int i = 0; i < iCount; ++i)
            m_Character->ProcessAnimation(1.0f);
    }

    ZMTestRenderEngine m_Engine;
    ZMCharacter *m_Character = nullptr;
    ZMBodyPart *m_Root = nullptr;
};

} // namespace

TEST_F(Playback, ARequestWithoutActiveAnimationStartsAtTheNextStep) {
    ZMKeyedAnimation *walk = Animation("Walk", 10);
    EXPECT_EQ(m_Character->SetNextActiveAnimation(nullptr, 0), ZMERR_INVALIDPARAMETER);
    ZMCharacter *other = static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, "Other"));
    EXPECT_EQ(other->SetNextActiveAnimation(walk, 0), ZMERR_INVALIDPARAMETER) << "another character's";
    EXPECT_EQ(m_Character->SetNextActiveAnimation(walk, 0), ZMERR_OK);
    EXPECT_EQ(m_Character->GetNextActiveAnimation(), walk);
    Steps(1);
    EXPECT_EQ(m_Character->GetActiveAnimation(), walk);
    EXPECT_EQ(m_Character->GetNextActiveAnimation(), nullptr);
    Steps(3);
    EXPECT_FLOAT_EQ(walk->GetFrame(), 3.0f);
    EXPECT_FALSE(walk->GetFlags() & ZMANIMATION_USELOD) << "only during the step";
}

TEST_F(Playback, LoopIfEqualQueuesTheSameAnimationOnlyPastAThirdOfIt) {
    ZMKeyedAnimation *walk = Animation("Walk", 10);
    m_Character->SetNextActiveAnimation(walk, 0);
    // Four steps bring walk to frame 3 of 10, which is a step of 0.3 and still under a third. The
    // next one gives 0.4, and the same request is then queued.
    Steps(4);
    ASSERT_FLOAT_EQ(walk->GetStep(), 0.3f);
    EXPECT_EQ(m_Character->SetNextActiveAnimation(walk, ZM_TRANSITION_LOOPIFEQUAL), ZMERR_OK);
    EXPECT_EQ(m_Character->GetNextActiveAnimation(), nullptr) << "at 0.3 nothing changes";
    Steps(1);
    m_Character->SetNextActiveAnimation(walk, ZM_TRANSITION_LOOPIFEQUAL);
    EXPECT_EQ(m_Character->GetNextActiveAnimation(), walk);
    // Six steps take walk from frame 4 to its end at 10, and the queued walk starts again at frame
    // 0 within that last step.
    Steps(6);
    EXPECT_EQ(m_Character->GetActiveAnimation(), walk) << "restarted";
    EXPECT_FLOAT_EQ(walk->GetFrame(), 0.0f);
}

TEST_F(Playback, AnInterruptibleAnimationEndingAloneLeavesNoActiveOne) {
    ZMKeyedAnimation *jump = Animation("Jump", 3, TRUE), *hold = Animation("Hold", 3, FALSE);
    m_Character->SetNextActiveAnimation(jump, 0);
    // Jump now stands on frame 2. The next step reaches its length of 3, and with nothing queued
    // the character is left without an active animation.
    Steps(3);
    EXPECT_EQ(m_Character->GetActiveAnimation(), jump);
    Steps(1);
    EXPECT_EQ(m_Character->GetActiveAnimation(), nullptr);

    m_Character->SetNextActiveAnimation(hold, 0);
    // Hold reaches its end after four steps. The two extra ones show that it stays there, neither
    // ending nor running past frame 3.
    Steps(6);
    EXPECT_EQ(m_Character->GetActiveAnimation(), hold) << "holds its last frame";
    EXPECT_FLOAT_EQ(hold->GetFrame(), 3.0f);
}

TEST_F(Playback, AWarpOfLengthZeroSwitchesAtOnceToTheTransitionsFrame) {
    ZMKeyedAnimation *walk = Animation("Walk", 10), *run = Animation("Run", 20);
    m_Character->SetNextActiveAnimation(walk, 0);
    // One step to start and four to move leave walk on frame 4, a step of 0.4.
    Steps(5);
    EXPECT_EQ(m_Character->SetNextActiveAnimationEx(run, ZM_TRANSITION_WARPTOSAMEPOS, 0, 0), ZMERR_OK);
    EXPECT_EQ(m_Character->GetActiveAnimation(), run);
    EXPECT_FLOAT_EQ(run->GetFrame(), 8.0f) << "walk's step 0.4 of run's 20 frames";

    ZMKeyedAnimation *walkAgain = walk;
    EXPECT_EQ(m_Character->SetNextActiveAnimationEx(walkAgain, ZM_TRANSITION_WARPTOSTART, 4, 0), ZMERR_OK);
    // With a length of 4 the warper itself becomes the active animation, while walk waits as the
    // next one until the warp is over.
    EXPECT_EQ(m_Character->GetActiveAnimation(), m_Character->GetWarper());
    EXPECT_EQ(m_Character->GetNextActiveAnimation(), walk);
    ZMDWORD mode = 0;
    ZMAnimation *source = nullptr;
    // Values that are not wanted can be left out by passing nullptr.
    m_Character->GetWarperParameters(&mode, &source, nullptr, nullptr, nullptr);
    EXPECT_EQ(mode, DWORD(ZM_TRANSITION_WARPTOSTART));
    EXPECT_EQ(source, run);
    Steps(5);
    EXPECT_EQ(m_Character->GetActiveAnimation(), walk) << "the warp handed over";
}

TEST_F(Playback, AnAnimationOfLengthZeroDoesNotHangTheStep) {
    ZMKeyedAnimation *empty = Animation("Empty", 10), *next = Animation("Next", 10);
    m_Character->SetNextActiveAnimation(empty, 0);
    Steps(1);
    // The length drops to 0 only once the animation is active, so the step meets an animation with
    // no frames to advance through. It has to end it and hand over to the queued one, not wait for
    // progress that cannot come.
    empty->SetLength(0);
    m_Character->SetNextActiveAnimation(next, ZM_TRANSITION_TOSTART);
    Steps(2);
    EXPECT_EQ(m_Character->GetActiveAnimation(), next);
}

TEST_F(Playback, ASecondaryLoopingThreeTimesThenHoldsItsLastFrame) {
    ZMKeyedAnimation *walk = Animation("Walk", 100), *wave = Animation("Wave", 4);
    m_Character->SetNextActiveAnimation(walk, 0);
    Steps(1);
    EXPECT_EQ(m_Character->PlaySecondaryAnimation(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Character->PlaySecondaryAnimation(
                  wave, 0, ZMSECONDARYANIMATION_LOOPNTIMES | ZMSECONDARYANIMATION_LASTFRAME, 0, 3),
              ZMERR_OK);
    // Playing an animation that already has a slot succeeds but adds none. The three plays counted
    // below show that the settings of the first call stay in force.
    EXPECT_EQ(m_Character->PlaySecondaryAnimation(wave), ZMERR_OK);
    ASSERT_EQ(m_Character->GetSecondaryAnimationsCount(), 1) << "one slot per animation";
    EXPECT_EQ(m_Root->GetClaimingAnimation(), wave);
    int restarts = 0;
    float previous = wave->GetFrame();
    // Three plays of 4 frames need far fewer than 30 steps, so the rest of the loop shows that no
    // fourth play begins.
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        // The frame falls only when the animation starts over, and the comparison adds 1 each
        // time. Three plays have two such falls between them.
        restarts += wave->GetFrame() < previous;
        previous = wave->GetFrame();
    }
    EXPECT_EQ(restarts, 2) << "three plays";
    EXPECT_FLOAT_EQ(wave->GetFrame(), 4.0f);
    EXPECT_EQ(m_Character->GetSecondaryAnimation(0), wave) << "the slot stays";
}

TEST_F(Playback, RemovingAMiddleSlotKeepsTheOrderAndTheWarper) {
    ZMKeyedAnimation *walk = Animation("Walk", 100);
    ZMKeyedAnimation *a = Animation("A", 50), *b = Animation("B", 50), *c = Animation("C", 50);
    m_Character->SetNextActiveAnimation(walk, 0);
    Steps(1);
    m_Character->PlaySecondaryAnimation(a);
    m_Character->PlaySecondaryAnimation(b, 0, ZMSECONDARYANIMATION_DOWARP, 5);
    m_Character->PlaySecondaryAnimation(c);
    ASSERT_EQ(m_Character->GetSecondaryAnimationsCount(), 3);
    EXPECT_EQ(m_Character->StopSecondaryAnimation(b, FALSE), ZMERR_OK);
    ASSERT_EQ(m_Character->GetSecondaryAnimationsCount(), 2);
    EXPECT_EQ(m_Character->GetSecondaryAnimation(0), a);
    EXPECT_EQ(m_Character->GetSecondaryAnimation(1), c);
    // An index equal to the count gives nullptr.
    EXPECT_EQ(m_Character->GetSecondaryAnimation(2), nullptr);
    // The warper made for B is reused by the next slot that needs one.
    const int before = Context().GetObjectsCount();
    m_Character->PlaySecondaryAnimation(b, 0, ZMSECONDARYANIMATION_DOWARP, 5);
    EXPECT_EQ(Context().GetObjectsCount(), before) << "no new warper";

    // Destroying the animation does not remove its slot by itself; the step that follows drops it
    // and moves the later slots down. The pointer to A must not be used after this.
    Context().DestroyObject(a);
    Steps(1);
    EXPECT_EQ(m_Character->GetSecondaryAnimationsCount(), 2) << "a slot whose animation is gone goes";
    EXPECT_EQ(m_Character->GetSecondaryAnimation(0), c);
    m_Character->FlushSecondaryAnimations();
    EXPECT_EQ(m_Character->GetSecondaryAnimationsCount(), 0);
}

// The warpers of a character are objects of the context that anyone holding
// one may destroy: the character then makes new ones as it needs them.
TEST_F(Playback, DestroyedWarpersAreForgotten) {
    ZMKeyedAnimation *walk = Animation("Walk", 100), *wave = Animation("Wave", 50);
    m_Character->SetNextActiveAnimation(walk, 0);
    Steps(1);
    // Slot warpers are keyed animations marked by a flag, so they are found by going through the
    // context's objects of that class. Both the list and a looked-up object may be null. Each call
    // searches again, so it sees warpers made or destroyed since the last one.
    auto slotWarpers = [&] {
        std::vector<ZMObject *> found;
        if (const XArray<ZM_ID> *ids = Context().GetObjectsListByClassID(ZMCID_KEYEDANIMATION))
            for (int i = 0; i < ids->Size(); ++i) {
                auto *animation = static_cast<ZMAnimation *>(Context().GetObject((*ids)[i]));
                if (animation && (animation->GetFlags() & ZMANIMATION_SECONDARYWARPER))
                    found.push_back(animation);
            }
        return found;
    };
    m_Character->PlaySecondaryAnimation(wave, 0, ZMSECONDARYANIMATION_DOWARP, 5);
    ASSERT_EQ(slotWarpers().size(), 1u);
    ASSERT_NE(m_Character->GetWarper(), nullptr);
    Context().DestroyObject(m_Character->GetWarper());
    Context().DestroyObject(slotWarpers()[0]);
    EXPECT_EQ(m_Character->GetWarper(), nullptr);
    m_Character->FlushSecondaryAnimations();
    m_Character->PlaySecondaryAnimation(wave, 0, ZMSECONDARYANIMATION_DOWARP, 5);
    EXPECT_EQ(slotWarpers().size(), 1u) << "a new warper for the slot";
    // Stepping and then destroying the character makes it go through its warpers again, where a
    // pointer left over from a destroyed one would do harm.
    Steps(3);
    Context().DestroyObject(m_Character);
}

TEST_F(Playback, TheBehaviorManagerStepsCharactersWithAutomaticProcessing) {
    ZMKeyedAnimation *walk = Animation("Walk", 10);
    m_Character->SetNextActiveAnimation(walk, 0);
    ZMBehaviorManager *behaviors = Context().GetBehaviorManager();
    ASSERT_NE(behaviors, nullptr);
    behaviors->AddObject(m_Character);
    // Walk is only queued at this point and needs a step to start, so an active animation of
    // nullptr shows that the character was not stepped.
    behaviors->Execute(20);
    EXPECT_EQ(m_Character->GetActiveAnimation(), nullptr) << "automatic processing is off";
    m_Character->SetAutomaticProcess(TRUE);
    behaviors->AddObject(m_Character);
    behaviors->Execute(20);
    EXPECT_EQ(m_Character->GetActiveAnimation(), walk);
}
