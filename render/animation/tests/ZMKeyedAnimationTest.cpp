/*
 * Exercises the keyed animation class against a test render engine, from stepping and list
 * handling through sorting and merging to warper transitions and saving. A shared fixture builds
 * characters whose body parts each slide along x by a known distance, so a test can read one
 * coordinate and tell which object animation was stepped and how far. Control usually runs from a
 * step set on the keyed animation, through its list of object animations, to the local matrices of
 * the entities. Expected values follow from travel times step, which is why the helpers keep
 * motions linear and distances distinct. Object animations must be in the list, and the keyed
 * animation attached to a character, before merges and transitions can work.
 */
#include "render/animation/ZMKeyedAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// GoogleTest constructs this fixture anew for each test, so the engine, its context and the
// objects created in it are not shared between tests.
class KeyedAnimations : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    // The cast is unchecked: the class id and T must name the same class, because nothing here
    // verifies that they agree.
    template <class T> T *New(ZM_CLASSID iClass, const char *iName) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    // With the default length of 100, a step of 0.5 means frame 50.
    ZMKeyedAnimation *NewKeyed(const char *iName = "Walk", float iLength = 100) {
        ZMKeyedAnimation *animation = New<ZMKeyedAnimation>(ZMCID_KEYEDANIMATION, iName);
        animation->SetLength(iLength);
        return animation;
    }
    ZMCharacter *NewCharacter(const char *iName = "Hero") { return New<ZMCharacter>(ZMCID_CHARACTER, iName); }
    ZMBodyPart *NewPart(const char *iName) { return New<ZMBodyPart>(ZMCID_BODYPART, iName); }
    // An object animation of the entity moving along x by iTravel over its length.
    ZMObjectAnimation *Mover(ZM3dEntity *iEntity, float iTravel, float iLength = 100) {
        ZMObjectAnimation *animation = New<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, iEntity->GetName());
        animation->SetLength(iLength);
        // Two keys give a straight line, so x is iTravel times the step: a travel of 2 at step 0.5
        // gives 1. With a length of 0 both keys fall on time 0.
        const YxVector from(0, 0, 0), to(iTravel, 0, 0);
        animation->AddPositionKey(0, &from);
        animation->AddPositionKey(iLength, &to);
        animation->Set3dEntity(iEntity);
        return animation;
    }
    // A character whose root has iCount - 1 children; part 1 is named "FloorRef".
    ZMKeyedAnimation *CharacterAnimation(ZMCharacter *iCharacter, int iCount,
                                         std::vector<ZMBodyPart *> &oParts) {
        // oParts has to arrive empty, since oParts[0] is taken as the root and the parent of all
        // later parts.
        ZMKeyedAnimation *animation = NewKeyed();
        for (int i = 0; i < iCount; ++i) {
            const std::string name = i == 1 ? "FloorRef" : "Part" + std::to_string(i);
            ZMBodyPart *part = NewPart(name.c_str());
            // The root is not yet in oParts when i is 0, so indexing it is valid from the second
            // part on.
            if (i > 0)
                oParts[0]->AddChild(part);
            iCharacter->AddBodyPart(part);
            oParts.push_back(part);
            // Part i travels i + 1, so no travel is zero and no two are equal. A nonzero x at step
            // 1 therefore proves the part was stepped, and its value tells which animation did it.
            animation->AddAnimation(Mover(part, float(i + 1)));
        }
        // Attaching the animation to the character is what gives it a character; merging is
        // refused without one, and transitions compare it.
        iCharacter->AddAnimation(animation);
        return animation;
    }
    // The local matrix is relative to the parent, so the value for a child does not include the
    // motion of the root.
    static float X(ZM3dEntity *iEntity) { return iEntity->GetLocalMatrix()[3].x; }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(KeyedAnimations, StepsAreClampedAndFramesFollowTheFrameRateLink) {
    ZMKeyedAnimation *animation = NewKeyed();
    EXPECT_EQ(animation->GetClassID(), ZMCID_KEYEDANIMATION);
    EXPECT_EQ(animation->GetFlags(), DWORD(ZMANIMATION_LINKTOFRAMERATE | ZMANIMATION_CANBEBREAK));
    animation->SetStep(1.7f);
    EXPECT_EQ(animation->GetStep(), 1.0f);
    animation->SetStep(-0.2f);
    EXPECT_EQ(animation->GetStep(), 0.0f);
    // Unlike SetStep, this setter does not clamp, so a step outside 0 to 1 can be held by the
    // animation.
    animation->SetCurrentStep(1.7f);
    EXPECT_EQ(animation->GetStep(), 1.7f) << "stored as given";

    // Puts a valid step back after the 1.7 above, so the frame sums below start at 0.5 x 100 = 50.
    animation->SetStep(0.5f);
    animation->LinkToFrameRate(TRUE, 30);
    // Linked to the frame rate, the advance depends on elapsed milliseconds: 40 ms at 30 frames
    // per second is 1.2 frames, giving 50 + 1.2.
    EXPECT_FLOAT_EQ(animation->GetNextFrame(40), 51.2f);
    animation->LinkToFrameRate(FALSE, 30);
    // Unlinked, the elapsed time is ignored and the call advances by one whole frame.
    EXPECT_FLOAT_EQ(animation->GetNextFrame(40), 51.0f);
    // GetNextFrame computes a frame without storing it, so the current one is still 50.
    EXPECT_FLOAT_EQ(animation->GetFrame(), 50.0f);
}

// A zero-length animation divides its frame by 0; the step that gives, or a
// frame that is not a number, shows the first frame.
TEST_F(KeyedAnimations, AFrameWithoutAStepShowsTheFirstFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Dividing frame by length gives NaN for 0 / 0 and 10 with NaN, plus infinity for 5 / 0 and
    // inf / 10, and minus infinity for the last case. A plain clamp to 0 and 1 would send plus
    // infinity to the last frame instead of the first.
    const struct { float length, frame; } cases[] = {{0, 0}, {0, 5}, {10, nan}, {10, inf}, {10, -inf}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", frame " << c.frame);
        ZMKeyedAnimation *animation = NewKeyed("Still", c.length);
        ZM3dEntity *entity = New<ZM3dEntity>(ZMCID_3DENTITY, "E");
        // At length 0 the second key replaces the first one's value.
        animation->AddAnimation(Mover(entity, 4, c.length));
        // Starts from a nonzero step, so the 0 read afterwards must come from SetFrame and is not
        // left over from creation.
        animation->SetStep(0.5f);
        animation->SetFrame(c.frame);
        EXPECT_EQ(animation->GetStep(), 0.0f);
        // At length 0 the surviving key holds 4, so the first frame is at x = 4; at length 10 the
        // key at time 0 holds 0.
        EXPECT_EQ(X(entity), c.length == 0 ? 4.0f : 0.0f);
        ZMObjectAnimation *single = animation->GetAnimation(0);
        // Passes the same non-finite step straight to the object animation, without the keyed
        // animation turning it into 0 first, so the object animation must handle it itself.
        EXPECT_EQ(single->SetStep(c.frame / c.length), ZMERR_OK);
        EXPECT_EQ(X(entity), c.length == 0 ? 4.0f : 0.0f) << "an object animation alone";
    }
}

TEST_F(KeyedAnimations, TheModesSitInTheirBitsOfTheFlags) {
    ZMKeyedAnimation *animation = NewKeyed();
    // The mode is stored 8 bits up in the flags: 0x120 becomes 0x12000, and the getter shifts it
    // back.
    animation->SetTransitionMode(ZM_TRANSITION_WARPTOBEST | ZM_TRANSITION_WARPTOSAMEPOS);
    EXPECT_EQ(animation->GetFlags() & ZMANIMATION_TRANSITION_ALL, DWORD(0x12000));
    EXPECT_EQ(animation->GetTransitionMode(), DWORD(0x120));
    // The secondary mode is stored 16 bits up, so 0x88 becomes 0x880000 and does not collide with
    // the transition bits set above.
    animation->SetSecondaryAnimationMode(ZMSECONDARYANIMATION_LOOP | ZMSECONDARYANIMATION_DOWARP);
    EXPECT_EQ(animation->GetSecondaryAnimationMode(), DWORD(0x88));
    EXPECT_EQ(animation->GetFlags() & ZMANIMATION_SECONDARY_ALL, DWORD(0x880000));
    animation->SetCanBeInterrupt(FALSE);
    EXPECT_FALSE(animation->CanBeInterrupt());
    EXPECT_EQ(animation->GetTransitionMode(), DWORD(0x120)) << "the other bits stay";
}

TEST_F(KeyedAnimations, TheListRefusesNullAndForgetsItsOrderOnEveryChange) {
    ZMKeyedAnimation *animation = NewKeyed();
    ZMObjectAnimation *part = New<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, "A");
    EXPECT_EQ(animation->AddAnimation(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(animation->RemoveAnimation(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(animation->RemoveAnimation(part), ZMERR_OK) << "absent is no error";
    // Both marks are set by hand so that the checks after AddAnimation show it cleared them. A
    // list that kept them would go on using an order and a root found for its earlier contents.
    animation->SetFlags(animation->GetFlags() | ZMANIMATION_SUBANIMSSORTED);
    animation->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
    EXPECT_EQ(animation->AddAnimation(part), ZMERR_OK);
    EXPECT_EQ(part->GetParentKeyedAnimation(), animation);
    EXPECT_FALSE(animation->GetFlags() & ZMANIMATION_SUBANIMSSORTED);
    EXPECT_FALSE(animation->GetObjectFlags() & ZM_OBJECT_UPTODATE);
    EXPECT_TRUE(animation->IsObjectUsed(part, ZMCID_OBJECTANIMATION));
    const int withList = animation->GetMemoryOccupation();
    animation->RemoveAnimation(part);
    EXPECT_EQ(animation->GetAnimationCount(), 0);
    // One list entry counts for 4 bytes in the reported size.
    EXPECT_EQ(animation->GetMemoryOccupation(), withList - 4);
}

TEST_F(KeyedAnimations, TheRootIsTheEntityHangingUnderTheCharacter) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *hips = NewPart("Hips"), *leg = NewPart("Leg"), *foot = NewPart("Foot");
    character->AddBodyPart(hips);
    hips->AddChild(leg);
    leg->AddChild(foot);
    ZMKeyedAnimation *animation = NewKeyed();
    // The foot goes in first and the hips second, so taking the first entity of the list as the
    // root would give the wrong answer. The search climbs foot, leg, hips and stops below the
    // character.
    animation->AddAnimation(Mover(foot, 1));
    animation->AddAnimation(Mover(hips, 1));
    EXPECT_EQ(animation->GetRootEntity(), hips) << "found lazily, walking up from the first entity";
    EXPECT_TRUE(animation->GetObjectFlags() & ZM_OBJECT_UPTODATE);
    // Looking an animation up by entity scans for the one driving that entity; the character
    // itself is driven by none, hence the null below.
    EXPECT_EQ(animation->GetAnimation(hips), animation->GetAnimation(1));
    EXPECT_EQ(animation->GetRootAnimation(), animation->GetAnimation(1)) << "the root's is cached";
    EXPECT_EQ(animation->GetAnimation(character), nullptr);

    ZMKeyedAnimation *loose = NewKeyed("Loose");
    ZM3dEntity *top = New<ZM3dEntity>(ZMCID_3DENTITY, "Top");
    // The leg moves from the hips to an entity outside the character, so climbing from the foot
    // now ends at the top with no character met.
    top->AddChild(leg);
    loose->AddAnimation(Mover(foot, 1));
    loose->FindRootEntity();
    EXPECT_EQ(loose->GetRootEntity(), top) << "without a character: the topmost ancestor";
}

TEST_F(KeyedAnimations, TheLevelOfDetailStepsOnlyTheFirstObjectAnimations) {
    struct Case {
        // In the case that is not rendered, 2 parts move, and the last two checks show that these
        // are the root and the floor reference. The rest of the ten wait until the character is
        // rendered.
        BOOL rendered;
        int stepped;
    } cases[] = {{TRUE, 6}, {FALSE, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rendered);
        ZMCharacter *character = NewCharacter();
        std::vector<ZMBodyPart *> parts;
        ZMKeyedAnimation *animation = CharacterAnimation(character, 10, parts);
        // The later checks on parts[1] mean something only if the character has taken it as its
        // floor reference, so the test stops here otherwise.
        ASSERT_EQ(character->GetFloorReferenceObject(), parts[1]);
        animation->SetFlags(animation->GetFlags() | ZMANIMATION_USELOD);
        character->SetAnimationLevelOfDetail(0.5f);
        const ZMDWORD rendered = YX_MOVEABLE_CHARACTERRENDERED;
        // The first argument is the flags to add and the second those to remove, so each case sets
        // or clears the rendered flag explicitly.
        character->ModifyMoveableFlags(c.rendered ? rendered : 0, c.rendered ? 0 : rendered);
        animation->SetStep(1.0f);
        int moved = 0;
        for (ZMBodyPart *part : parts)
            moved += X(part) != 0.0f;
        EXPECT_EQ(moved, c.stepped);
        EXPECT_NE(X(parts[0]), 0.0f) << "the root moves";
        EXPECT_NE(X(parts[1]), 0.0f) << "the floor reference moves";
    }
}

TEST_F(KeyedAnimations, ACharacterStepUpdatesTheWorldMatricesOnce) {
    ZMCharacter *character = NewCharacter();
    // The offset of 100 separates world from local positions: a world matrix left stale after the
    // step would miss it or the motion of the root.
    character->SetPosition(100.0f, 0.0f, 0.0f);
    std::vector<ZMBodyPart *> parts;
    ZMKeyedAnimation *animation = CharacterAnimation(character, 3, parts);
    animation->CenterAnimation(0);
    animation->SetStep(1.0f);
    // Part 2 travels 3, and its world x adds the local x of the root and the 100 of the character.
    // The root value is read back rather than written as a number, because centering affects it.
    EXPECT_FLOAT_EQ(parts[2]->GetWorldMatrix()[3].x, X(parts[0]) + 100 + 3) << "child of the moved root";
    EXPECT_FLOAT_EQ(parts[0]->GetWorldMatrix()[3].x, 100 + X(parts[0]));
}

TEST_F(KeyedAnimations, SortingPutsTheLargestMotionFirstAndTheRootAndFloorReferenceAhead) {
    ZMCharacter *character = NewCharacter();
    std::vector<ZMBodyPart *> parts;
    ZMKeyedAnimation *animation = CharacterAnimation(character, 5, parts);
    // This animation has no entity, so it has no motion to compare and must not be followed
    // through a null entity while sorting.
    ZMObjectAnimation *loose = New<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, "Loose");
    animation->AddAnimation(loose);
    // Part i travels i + 1: the later parts move most.
    animation->SetStep(0.5f);
    std::vector<ZM3dEntity *> order;
    for (int i = 0; i < animation->GetAnimationCount(); ++i)
        order.push_back(animation->GetAnimation(i)->Get3dEntity());
    ASSERT_EQ(order.size(), 6u);
    // The two privileged entries may come in either order, so both arrangements are accepted.
    EXPECT_TRUE((order[0] == parts[0] && order[1] == parts[1]) ||
                (order[0] == parts[1] && order[1] == parts[0]));
    EXPECT_EQ(order[2], parts[4]);
    EXPECT_EQ(order[3], parts[3]);
    EXPECT_EQ(order[4], parts[2]);
    EXPECT_EQ(order[5], nullptr) << "without entity last";
    EXPECT_TRUE(animation->GetFlags() & ZMANIMATION_SUBANIMSSORTED);

    m_Engine.Manager()->GetSettings().DisableAnimationSorting = 1;
    // Removing and adding again clears the sorted mark, so the next step has to arrange the list
    // anew under the changed setting.
    animation->RemoveAnimation(loose);
    animation->AddAnimation(loose);
    ZMObjectAnimation *root = animation->GetAnimation(parts[0]), *floor = animation->GetAnimation(parts[1]);
    // Taken before the step, with the entityless animation back at the end, so indexes 2 to 4 hold
    // the remaining three parts.
    ZMObjectAnimation *before[3] = {animation->GetAnimation(2), animation->GetAnimation(3),
                                    animation->GetAnimation(4)};
    animation->SetStep(0.5f);
    EXPECT_EQ(animation->GetAnimation(0), root);
    EXPECT_EQ(animation->GetAnimation(1), floor);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(animation->GetAnimation(i + 2), before[i]) << "the others keep their order";
    m_Engine.Manager()->GetSettings().DisableAnimationSorting = 0;
}

TEST_F(KeyedAnimations, CenteringMakesTheRootMotionRelative) {
    ZMCharacter *character = NewCharacter();
    std::vector<ZMBodyPart *> parts;
    ZMKeyedAnimation *animation = CharacterAnimation(character, 2, parts);
    animation->CenterAnimation(50);
    // The root travels 1 over 100 frames and stands at 0.5 at frame 50; the offset is the negative
    // of that, which brings the root to the origin at the centered frame.
    EXPECT_EQ(animation->GetRootOffset(), YxVector(-0.5f, 0, 0));
    // Centering also steps the root animation, leaving it at 50 / 100.
    EXPECT_FLOAT_EQ(animation->GetRootAnimation()->GetCurrentStep(), 0.5f);
}

TEST_F(KeyedAnimations, ABodyPartClaimedByAnotherAnimationStaysWhereItIs) {
    ZMCharacter *character = NewCharacter();
    std::vector<ZMBodyPart *> parts;
    ZMKeyedAnimation *walk = CharacterAnimation(character, 2, parts);
    ZMKeyedAnimation *wave = NewKeyed("Wave");
    wave->AddAnimation(Mover(parts[1], 7));
    // The claim covers the body parts in the list of the called animation, here part 1 alone.
    // Passing the animation itself claims them, and passing null releases them.
    wave->SetBodyPartsExclusiveAnimation(wave);
    EXPECT_EQ(parts[1]->GetClaimingAnimation(), wave);
    EXPECT_EQ(parts[0]->GetClaimingAnimation(), nullptr);
    walk->SetStep(1.0f);
    // Without the claim the walk would have moved this part to 2. It is skipped in the step, and
    // the root, which nobody claimed, still moves.
    EXPECT_EQ(X(parts[1]), 0.0f) << "reserved for the wave";
    EXPECT_NE(X(parts[0]), 0.0f);
    wave->SetStep(1.0f);
    EXPECT_EQ(X(parts[1]), 7.0f);
    wave->SetBodyPartsExclusiveAnimation(nullptr);
    walk->SetStep(1.0f);
    // Once released, the part follows the walk again, at its full travel of 2.
    EXPECT_EQ(X(parts[1]), 2.0f);
}

TEST_F(KeyedAnimations, AMergeTakesTheLongerLengthAndStretchesUnmatchedKeys) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *root = NewPart("Root"), *arm = NewPart("Arm"), *leg = NewPart("Leg");
    character->AddBodyPart(root);
    root->AddChild(arm);
    root->AddChild(leg);
    // Two names of 200 characters are too long to be joined whole; the merged name must end at 255
    // characters.
    const std::string longName(200, 'a');
    ZMKeyedAnimation *first = NewKeyed(longName.c_str(), 40), *second = NewKeyed(longName.c_str(), 60);
    // The root is in both animations, the arm in the first and the leg in the second, which covers
    // the matched case and both unmatched ones. The result has 3 entries, not 4, since the two
    // root animations become one.
    first->AddAnimation(Mover(root, 1, 40));
    first->AddAnimation(Mover(arm, 1, 40));
    second->AddAnimation(Mover(root, 2, 60));
    second->AddAnimation(Mover(leg, 2, 60));
    EXPECT_EQ(first->CreateMergedAnimation(second), nullptr) << "no character";
    character->AddAnimation(first);
    EXPECT_EQ(first->CreateMergedAnimation(nullptr), nullptr);

    auto *merged = static_cast<ZMKeyedAnimation *>(first->CreateMergedAnimation(second));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(strlen(merged->GetName()), 255u);
    EXPECT_TRUE(merged->IsMerged());
    EXPECT_EQ(merged->GetLength(), 60.0f);
    EXPECT_EQ(merged->GetCharacter(), character);
    EXPECT_EQ(merged->GetRootEntity(), root);
    ASSERT_EQ(merged->GetAnimationCount(), 3);
    EXPECT_TRUE(merged->GetAnimation(root)->IsMerged());
    ZMObjectAnimation *armCopy = merged->GetAnimation(arm);
    ASSERT_NE(armCopy, nullptr);
    EXPECT_FALSE(armCopy->IsMerged());
    EXPECT_NE(armCopy->GetKeySet(), first->GetAnimation(arm)->GetKeySet()) << "keys of its own";
    // The arm has no partner, so its keys are stretched by 60 / 40 to fill the merged length. This
    // works on a copy of the key set; stretching shared keys would also alter the first animation,
    // which the next check rules out.
    EXPECT_FLOAT_EQ(armCopy->GetPositionController()->GetKeyTime(1), 60.0f) << "40 x 1.5";
    EXPECT_FLOAT_EQ(first->GetAnimation(arm)->GetPositionController()->GetKeyTime(1), 40.0f);
    ZMObjectAnimation *legCopy = merged->GetAnimation(leg);
    ASSERT_NE(legCopy, nullptr);
    EXPECT_FLOAT_EQ(legCopy->GetPositionController()->GetKeyTime(1), 60.0f) << "already 60 frames";
    EXPECT_EQ(merged->GetAnimation(root)->GetLength(), 60.0f);
}

TEST_F(KeyedAnimations, ATransitionNeedsTwoAnimationsOfOneCharacter) {
    ZMCharacter *hero = NewCharacter("Hero"), *other = NewCharacter("Other");
    std::vector<ZMBodyPart *> heroParts, otherParts;
    ZMKeyedAnimation *walk = CharacterAnimation(hero, 2, heroParts);
    ZMKeyedAnimation *run = CharacterAnimation(other, 2, otherParts);
    auto *warper = static_cast<ZMKeyedAnimation *>(hero->GetWarper());
    ASSERT_NE(warper, nullptr);
    EXPECT_STREQ(warper->GetName(), "Warper");
    EXPECT_EQ(warper->GetFlags(), DWORD(0x0D)) << "ZMANIMATION_ALLOWTURN added";
    EXPECT_EQ(warper->GetObjectFlags() & 0x23, DWORD(0x23));
    // A missing animation, or the same one on both sides, gives 0 with no entries made. Two
    // different characters give -1 instead, so a caller can tell the cases apart.
    EXPECT_EQ(warper->CreateTransition(nullptr, walk, 0, 10, 0), 0.0f);
    EXPECT_EQ(warper->CreateTransition(walk, walk, 0, 10, 0), 0.0f);
    EXPECT_EQ(warper->GetAnimationCount(), 0) << "nothing built";
    EXPECT_EQ(warper->CreateTransition(walk, run, 0, 10, 0), -1.0f);
    EXPECT_EQ(warper->GetAnimationCount(), 0);
    EXPECT_EQ(warper->GetCharacter(), other) << "taken from out before the check";
}

TEST_F(KeyedAnimations, ATransitionRebuildsTheWarperBetweenTheTwoPoses) {
    ZMCharacter *hero = NewCharacter();
    std::vector<ZMBodyPart *> parts;
    // The walk has 3 parts and the run 2. The warper ends up with 2 entries, following the
    // destination.
    ZMKeyedAnimation *walk = CharacterAnimation(hero, 3, parts);
    ZMKeyedAnimation *run = NewKeyed("Run", 50);
    run->AddAnimation(Mover(parts[0], 10, 50));
    run->AddAnimation(Mover(parts[1], 10, 50));
    hero->AddAnimation(run);
    run->SetFlags(run->GetFlags() | ZMANIMATION_ALLOWTURN);
    // A negative rate is accepted here, and the warper takes its magnitude, 25.
    run->LinkToFrameRate(TRUE, -25);
    auto *warper = static_cast<ZMKeyedAnimation *>(hero->GetWarper());
    // The transition starts from the current pose of the source, so the walk must be stepped
    // first. Part 1 travels 2 and is at 1 here.
    walk->SetStep(0.5f);
    // The returned value is the frame at which the destination should take over, not the length of
    // the transition, which is 8.
    EXPECT_FLOAT_EQ(warper->CreateTransition(walk, run, 0, 8, 20), 20.0f);
    EXPECT_EQ(warper->GetLength(), 8.0f);
    EXPECT_EQ(warper->GetLinkedFrameRate(), 25.0f);
    EXPECT_TRUE(warper->GetFlags() & ZMANIMATION_ALLOWTURN);
    ASSERT_EQ(warper->GetAnimationCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ZMObjectAnimation *entry = warper->GetAnimation(i);
        EXPECT_EQ(entry->GetFlags() & ZM_OBJECTANIMATION_RESERVED, 0u);
        EXPECT_TRUE(entry->GetFlags() & ZM_OBJECTANIMATION_WARPER);
        EXPECT_EQ(entry->GetParentKeyedAnimation(), warper);
    }
    // Which index part 1 gets is left open, so the entry is picked by its entity.
    ZMObjectAnimation *second = warper->GetAnimation(0)->Get3dEntity() == parts[1] ? warper->GetAnimation(0)
                                                                                   : warper->GetAnimation(1);
    ASSERT_EQ(second->Get3dEntity(), parts[1]);
    YxVector start, end;
    second->EvaluatePosition(0, &start);
    // The end pose lies at the length of the warper, frame 8. It matches the run at frame 20: 10 x
    // 20 / 50 = 4.
    second->EvaluatePosition(8, &end);
    EXPECT_FLOAT_EQ(start.x, 1.0f) << "walk's part 1 at half way";
    EXPECT_FLOAT_EQ(end.x, 4.0f) << "run's part 1 at frame 20";

    // Fewer destinations than entries: the surplus loses its keys.
    ZMKeyedAnimation *stand = NewKeyed("Stand", 50);
    stand->AddAnimation(Mover(parts[0], 1, 50));
    hero->AddAnimation(stand);
    // The same warper is used again, and its existing entries are refilled rather than dropped.
    // The stand supplies one animation, so the second entry stays in the list but is emptied;
    // leftover keys would still drive its part with the previous transition.
    warper->CreateTransition(walk, stand, ZM_TRANSITION_WARPTOSAMEPOS, 8, 0);
    ASSERT_EQ(warper->GetAnimationCount(), 2);
    EXPECT_FALSE(warper->GetAnimation(1)->HasPositionInfo());
    EXPECT_EQ(warper->GetAnimation(1)->GetFlags(), 0u);
}

TEST_F(KeyedAnimations, WarpToBestChoosesTheFrameOfLeastRotationError) {
    ZMCharacter *hero = NewCharacter();
    ZMBodyPart *root = NewPart("Root"), *head = NewPart("Head"), *arm = NewPart("Arm");
    hero->AddBodyPart(root);
    root->AddChild(head);
    root->AddChild(arm);
    // Builds rotation keys spaced evenly over the length, so three angles over 12 frames land on
    // 0, 6 and 12. At least two angles are needed, as the spacing divides by their count less one.
    auto turning = [&](ZM3dEntity *iEntity, float iLength, std::vector<float> iAngles) {
        ZMObjectAnimation *animation = New<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, iEntity->GetName());
        animation->SetLength(iLength);
        for (size_t i = 0; i < iAngles.size(); ++i) {
            // The axis has length 1 (0.36 + 0.64), as an axis-angle rotation needs, and is shared
            // so that poses differ by angle alone.
            const YxQuaternion q(YxVector(0.6f, 0.8f, 0), iAngles[i]);
            animation->AddRotationKey(iLength * float(i) / float(iAngles.size() - 1), &q);
        }
        animation->Set3dEntity(iEntity);
        return animation;
    };
    ZMKeyedAnimation *in = NewKeyed("In", 10), *out = NewKeyed("Out", 12);
    in->AddAnimation(Mover(root, 1, 10));
    in->AddAnimation(turning(head, 10, {0.0f, 1.1f}));
    in->AddAnimation(turning(arm, 10, {0.3f, -0.4f}));
    out->AddAnimation(Mover(root, 1, 12));
    out->AddAnimation(turning(head, 12, {1.5f, -1.0f, 0.8f}));
    out->AddAnimation(turning(arm, 12, {-0.6f, 0.7f, 0.1f}));
    // The large turn of the root is deliberately left out of the expected sum below, so a search
    // that counted it could settle on another frame.
    out->AddAnimation(turning(root, 12, {2.0f, -2.0f}));
    hero->AddAnimation(in);
    hero->AddAnimation(out);
    // Places the source at frame 7 of 10, the pose against which the destination frames are
    // measured.
    in->SetStep(0.7f);

    int expected = 0;
    float smallest = 1e9f;
    // Candidates are the whole frames 0 to 11. With even turning the source has the head at 0.77
    // and the arm at -0.19; destination frame 2 has about 0.67 and -0.17, the nearest pair.
    for (int k = 0; k < 12; ++k) {
        float error = 0;
        for (ZM3dEntity *entity : {static_cast<ZM3dEntity *>(head), static_cast<ZM3dEntity *>(arm)}) {
            YxQuaternion from, to;
            in->GetAnimation(entity)->EvaluateRotation(0.7f * 10, &from);
            out->GetAnimation(entity)->EvaluateRotation(float(k), &to);
            const double dot =
                double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z + double(from.w) * to.w;
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // used. Equal rotations give an error of 0, and the error grows to 10 as they move
            // apart.
            error += float(10.0 * (1.0 - std::fabs(dot)));
        }
        // The strict comparison keeps the earliest frame when two are equally good.
        if (error < smallest) {
            smallest = error;
            expected = k;
        }
    }
    auto *warper = static_cast<ZMKeyedAnimation *>(hero->GetWarper());
    // The best frame is still searched for and returned when the length is 0, so a caller can jump
    // straight to it.
    EXPECT_FLOAT_EQ(warper->CreateTransition(in, out, ZM_TRANSITION_WARPTOBEST, 0, 0), float(expected));
    EXPECT_EQ(warper->GetAnimationCount(), 0) << "a length of 0 builds nothing";
    EXPECT_FLOAT_EQ(warper->CreateTransition(in, out, ZM_TRANSITION_WARPTOBEST, 5, 0), float(expected));
    // One entry for each of the four animations of the destination, the second one of the root
    // included.
    EXPECT_EQ(warper->GetAnimationCount(), 4);
}

TEST_F(KeyedAnimations, TheChunkKeepsTheListAndTheMergeAndHandsTheRootOffsetBack) {
    ZMCharacter *character = NewCharacter();
    std::vector<ZMBodyPart *> parts;
    ZMKeyedAnimation *animation = CharacterAnimation(character, 2, parts);
    animation->CenterAnimation(30);
    animation->SetMergeFactor(0.25f);
    animation->SetStep(0.4f);
    animation->LinkToFrameRate(TRUE, 24);
    // The caller owns the chunk that Save returns, so it is held in a unique_ptr.
    std::unique_ptr<ZMStateChunk> chunk(animation->Save(nullptr, 0xFFFFFFFF));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_KEYEDANIMATION);

    ZMKeyedAnimation *loaded = NewKeyed("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetAnimationCount(), 2);
    // Loading makes the new animation the parent of the listed object animations, which until then
    // belonged to the saved one.
    EXPECT_EQ(loaded->GetAnimation(0)->GetParentKeyedAnimation(), loaded);
    EXPECT_EQ(loaded->GetMergeFactor(), 0.25f);
    EXPECT_EQ(loaded->GetStep(), 0.4f);
    EXPECT_EQ(loaded->GetLinkedFrameRate(), 24.0f);
    EXPECT_EQ(loaded->GetCharacter(), character);
    // The root was centered at frame 30 of 100 with a travel of 1, so the offset is -0.3. The
    // tolerance allows for rounding.
    EXPECT_NEAR(loaded->GetRootOffset().x, -0.3f, 1e-6f) << "from the root animation's own chunk";
    // The cached root animation is not restored by a load, so code that needs it right afterwards
    // must have the root searched again.
    EXPECT_EQ(loaded->GetRootAnimation(), nullptr) << "found again at the next step";
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(KeyedAnimations, TheOlderFlagsSectionIsAppliedThroughTheSetters) {
    ZMStateChunk chunk(ZMCID_ANIMATION, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x10);
    // The first integer is read as the interrupt setting and the second as the frame rate link,
    // followed by the rate itself.
    chunk.WriteInt(0);
    chunk.WriteInt(1);
    chunk.WriteFloat(12.0f);
    chunk.WriteIdentifier(0x40);
    chunk.WriteFloat(33.0f);
    chunk.CloseChunk();
    ZMKeyedAnimation *animation = NewKeyed();
    // Unlinks first, so the link seen after loading can come only from the chunk.
    animation->LinkToFrameRate(FALSE);
    // The qualified call runs the base class loader directly and bypasses the keyed version, which
    // would also deal with a list.
    ASSERT_EQ(animation->ZMAnimation::Load(&chunk, nullptr), ZMERR_OK);
    EXPECT_TRUE(animation->IsLinkedToFrameRate());
    EXPECT_FALSE(animation->CanBeInterrupt());
    EXPECT_EQ(animation->GetLinkedFrameRate(), 12.0f);
    EXPECT_EQ(animation->GetLength(), 33.0f);
}

TEST_F(KeyedAnimations, ALoadThatReplacesTheListDestroysEveryPreviousObjectAnimation) {
    ZMKeyedAnimation *saved = NewKeyed("Saved");
    ZM3dEntity *entity = New<ZM3dEntity>(ZMCID_3DENTITY, "Entity");
    ZMObjectAnimation *kept = Mover(entity, 1);
    saved->AddAnimation(kept);
    std::unique_ptr<ZMStateChunk> chunk(saved->Save(nullptr, 0x1000));
    ZMKeyedAnimation *animation = NewKeyed("Replaced");
    // Ids are kept instead of pointers because the objects are expected to be gone after the load,
    // and an id can still be looked up.
    std::vector<ZM_ID> previous;
    // Three entries are used so that a loop which skips neighbours while the list shrinks under it
    // would leave a survivor.
    for (int i = 0; i < 3; ++i) {
        ZMObjectAnimation *old = Mover(entity, 2);
        animation->AddAnimation(old);
        previous.push_back(old->GetID());
    }
    animation->ModifyObjectFlags(0x40000, 0);
    ASSERT_EQ(animation->Load(chunk.get(), nullptr), ZMERR_OK);
    for (ZM_ID id : previous)
        EXPECT_EQ(Context().GetObject(id), nullptr) << id;
    ASSERT_EQ(animation->GetAnimationCount(), 1);
    // The chunk refers to the saved object animation itself, so the load yields that same object
    // and not a copy.
    EXPECT_EQ(animation->GetAnimation(0), kept);
}
