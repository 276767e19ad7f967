/*
 * Exercises a character entity and what hangs on it: body parts, the root and the floor reference,
 * keyed animations, alignment, copying, saving and the link that file loading uses. A fixture
 * supplies an engine with a context, and every object comes from that context by class ID. The
 * tests mostly drive adding, removing and loading, then read both sides of each relation, since a
 * part or animation points back to its character while the character lists it. Order matters in
 * many of them: parents are set before parts are added, and state is changed after a save so that
 * a load has something to restore.
 */
#include "render/entities/ZMCharacter.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMAnimationLink.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/math/YxQuaternion.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds each object by class ID and downcasts with static_cast, which checks nothing at run time,
// so the ID and the target type in a helper must be kept in step.
class Characters : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZMCharacter *NewCharacter(const char *iName = "Hero") {
        return static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, iName));
    }
    ZMBodyPart *NewPart(const char *iName) {
        return static_cast<ZMBodyPart *>(Context().CreateObject(ZMCID_BODYPART, iName));
    }
    ZMKeyedAnimation *NewKeyed(const char *iName) {
        return static_cast<ZMKeyedAnimation *>(Context().CreateObject(ZMCID_KEYEDANIMATION, iName));
    }
    // Gives an animation with two position keys, from the origin at frame 0 to iTo at frame 100.
    // Passing a zero vector as iTo therefore gives an animation that moves nothing but still spans
    // 100 frames.
    ZMObjectAnimation *Mover(ZM3dEntity *iEntity, const YxVector &iTo) {
        auto *animation =
            static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, "A"));
        const YxVector from(0, 0, 0);
        animation->AddPositionKey(0, &from);
        animation->AddPositionKey(100, &iTo);
        animation->Set3dEntity(iEntity);
        return animation;
    }

    // Owns the context in which the objects live. The test framework constructs a new fixture for
    // every test, so names such as "Root" can be used again without meeting objects of an earlier
    // test.
    ZMTestRenderEngine m_Engine;
};

} // namespace

// Each part without a parent takes over as root when it is added, so the order of the two calls
// decides the result: second ends as root, while first stays a listed child.
TEST_F(Characters, ParentlessBodyPartsBecomeChildrenAndTheLastTheRoot) {
    ZMCharacter *character = NewCharacter();
    EXPECT_EQ(character->GetClassID(), ZMCID_CHARACTER);
    EXPECT_EQ(character->GetAnimationLevelOfDetail(), 1.0f);
    ZMBodyPart *first = NewPart("First"), *second = NewPart("Second");
    EXPECT_EQ(character->AddBodyPart(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(character->AddBodyPart(first), ZMERR_OK);
    EXPECT_EQ(character->AddBodyPart(second), ZMERR_OK);
    EXPECT_EQ(first->GetParent(), character);
    EXPECT_EQ(second->GetParent(), character);
    EXPECT_EQ(character->GetRootBodyPart(), second);
    EXPECT_EQ(first->GetOwnerCharacter(), character) << "the earlier root keeps its character";
    // A repeated add reports the duplicate and leaves the list at two entries. Valid indices are
    // then 0 and 1, so both 2 and -1 give null instead of reading outside the list.
    EXPECT_EQ(character->AddBodyPart(first), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(character->GetBodyPartCount(), 2);
    EXPECT_EQ(character->GetBodyPart(2), nullptr);
    EXPECT_EQ(character->GetBodyPart(-1), nullptr);
    EXPECT_TRUE(character->IsObjectUsed(first, ZMCID_BODYPART));

    ZMCharacter *other = NewCharacter("Other");
    // A part belongs to one character at a time. Adding it elsewhere needs no removal first: the
    // old list shrinks from 2 to 1 and the owner pointer changes.
    EXPECT_EQ(other->AddBodyPart(first), ZMERR_OK);
    EXPECT_EQ(character->GetBodyPartCount(), 1) << "taken over";
    EXPECT_EQ(first->GetOwnerCharacter(), other);
    // The former owner may not remove a part that now belongs to another character; it gets an
    // error.
    EXPECT_EQ(character->RemoveBodyPart(first), ZMERR_INVALIDPARAMETER);
}

TEST_F(Characters, TheFloorReferenceIsSearchedByNameInOrderAndAgainWhenRemoved) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *root = NewPart("Root"), *foot = NewPart("LeftFoot"), *floor = NewPart("MyFloorRef");
    ZMBodyPart *pas = NewPart("Pas");
    character->AddBodyPart(root);
    EXPECT_EQ(character->GetFloorReferenceObject(), nullptr) << "a root without children";
    // The parent is set before the part is added for two reasons: a parentless part would become
    // the new root, and the search started by the add looks among the root's children.
    root->AddChild(foot);
    character->AddBodyPart(foot);
    EXPECT_EQ(character->GetFloorReferenceObject(), foot);
    root->AddChild(floor);
    character->AddBodyPart(floor);
    EXPECT_EQ(character->GetFloorReferenceObject(), foot) << "searched only while there is none";
    // Clearing the reference starts no search that the test relies on; the next add does. By then
    // the children are foot, floor and pas in that order, so picking floor shows that the name
    // counts for more than the position.
    character->SetFloorReferenceObject(nullptr);
    root->AddChild(pas);
    character->AddBodyPart(pas);
    EXPECT_EQ(character->GetFloorReferenceObject(), floor) << "\"FloorRef\" wins over the earlier \"Foot\"";
    // The search goes over the root's children, body parts or not.
    root->RemoveChild(floor);
    // The part had to leave the root's children first. Still there, it would match by name again
    // and the search after the removal would choose the part just removed.
    EXPECT_EQ(character->RemoveBodyPart(floor), ZMERR_OK);
    EXPECT_EQ(character->GetFloorReferenceObject(), foot);
    // Only the link from part to character is cut here. Code that reads the root body part must
    // therefore not assume that this part still names the character as its owner.
    EXPECT_EQ(character->RemoveBodyPart(root), ZMERR_OK);
    EXPECT_EQ(character->GetRootBodyPart(), root) << "removing the root keeps it as root";
    EXPECT_EQ(root->GetOwnerCharacter(), nullptr);
}

// The two parts add 4 together, not 4 each. The names "Plain" and "Boned" are equally long, so
// their length cannot account for a difference.
TEST_F(Characters, BodyPartsAddExactlyFourToTheMemoryFigure) {
    ZMCharacter *plain = NewCharacter("Plain"), *boned = NewCharacter("Boned");
    // Parts with a parent of their own: the character gains no children.
    ZM3dEntity *holder = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Holder"));
    for (const char *name : {"A", "B"}) {
        ZMBodyPart *part = NewPart(name);
        // Must come before AddBodyPart: a part that already has a parent is not made a child of
        // the character, which keeps the child list out of the comparison.
        holder->AddChild(part);
        boned->AddBodyPart(part);
    }
    EXPECT_EQ(boned->GetMemoryOccupation(), plain->GetMemoryOccupation() + 4);
}

TEST_F(Characters, AnimationsAreAdoptedAndTakeTheCharactersRoot) {
    ZMCharacter *character = NewCharacter(), *other = NewCharacter("Other");
    ZMBodyPart *root = NewPart("Root");
    character->AddBodyPart(root);
    EXPECT_EQ(character->AddAnimation(nullptr), ZMERR_INVALIDPARAMETER);
    // The cast only satisfies the compiler. The refusal has to come from the class of the object
    // itself, which is a body part and no animation.
    EXPECT_EQ(character->AddAnimation(reinterpret_cast<ZMAnimation *>(root)), ZMERR_INVALIDPARAMETER);
    ZMKeyedAnimation *walk = NewKeyed("Walk");
    ZM3dEntity *elsewhere = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Elsewhere"));
    // The animation first moves an entity outside both characters, so finding the character's root
    // in it later proves that the root was replaced and was not there from the start.
    walk->AddAnimation(Mover(elsewhere, YxVector(1, 0, 0)));
    EXPECT_EQ(other->AddAnimation(walk), ZMERR_OK);
    EXPECT_EQ(character->AddAnimation(walk), ZMERR_OK) << "another character's animation is taken over";
    EXPECT_EQ(other->GetAnimationCount(), 0);
    EXPECT_EQ(walk->GetCharacter(), character);
    EXPECT_EQ(walk->GetRootEntity(), root) << "the character's root replaces the animation's";
    // Unlike a repeated AddBodyPart, which reports a duplicate, a repeated AddAnimation succeeds
    // and does nothing more: the count stays 1.
    EXPECT_EQ(character->AddAnimation(walk), ZMERR_OK);
    EXPECT_EQ(character->GetAnimationCount(), 1);
    EXPECT_EQ(character->GetAnimation(1), nullptr);
    EXPECT_EQ(character->RemoveAnimation(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(character->RemoveAnimation(walk), ZMERR_OK);
    EXPECT_EQ(walk->GetCharacter(), nullptr);
}

TEST_F(Characters, AlignmentPlacesTheCharacterAtItsRootTurnedAsTheRootTurned) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *root = NewPart("Root");
    character->AddBodyPart(root);
    root->SetPosition(3.0f, 0.0f, 4.0f);
    character->AlignCharacterWithRootPosition();
    // Only x and z are compared; the height is replaced by 0 on the actual side, so this check
    // says nothing about y.
    EXPECT_EQ(YxVector(character->GetWorldMatrix()[3].x, 0, character->GetWorldMatrix()[3].z),
              YxVector(3, 0, 4));
    YxVector rootPosition;
    // The character has moved by (3, 0, 4). A root carried along with its parent would now stand
    // at (6, 0, 8), so the alignment has to compensate the children for the move.
    root->GetPosition(&rootPosition);
    EXPECT_EQ(rootPosition, YxVector(3, 0, 4)) << "the children keep their place";

    ZMKeyedAnimation *turn = NewKeyed("Turn");
    // Both position keys are the origin, so this animation turns the root without moving it. The
    // velocity check at the end depends on that.
    ZMObjectAnimation *rootAnimation = Mover(root, YxVector(0, 0, 0));
    const YxQuaternion start(YxVector(0, 1, 0), 0.0f), end(YxVector(0, 1, 0), 1.2f);
    rootAnimation->AddRotationKey(0, &start);
    rootAnimation->AddRotationKey(100, &end);
    turn->AddAnimation(rootAnimation);
    character->AddAnimation(turn);
    turn->SetCharacterOrientation(TRUE);
    // Step 1.0 stands for the last frame, 100, which is the frame the expected matrix below is
    // worked out for. The step and the active animation have to be set before the alignment reads
    // them.
    turn->SetCurrentStep(1.0f);
    character->SetActiveAnimation(turn);
    character->AlignCharacterWithRootPosition();
    // The turn of the root since frame 0: R(100) x R(0)^-1.
    YxQuaternion first, last;
    rootAnimation->EvaluateRotation(0, &first);
    rootAnimation->EvaluateRotation(100, &last);
    // For a unit quaternion, negating w alone gives the inverse rotation: (x, y, z, -w) is the
    // conjugate with all signs turned, and a quaternion and its negative describe the same
    // rotation.
    first.w = -first.w;
    last.Multiply(first);
    last.Normalize();
    YxMatrix expected;
    last.ToMatrix(expected);
    const YxMatrix &world = character->GetWorldMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(world[row][column], expected[row][column], 1e-5f) << row << ", " << column;
    EXPECT_NEAR(world[3].x, 3.0f, 1e-5f);
    EXPECT_NEAR(world[3].z, 4.0f, 1e-5f);

    // The odd starting value makes the zero meaningful: a call that wrote nothing would leave (9,
    // 9, 9).
    YxVector velocity(9, 9, 9);
    character->GetEstimatedVelocity(40, &velocity);
    EXPECT_EQ(velocity, YxVector(0, 0, 0)) << "a root that does not move";
    // Has no expectation of its own; the call only has to return when there is nowhere to put the
    // result.
    character->GetEstimatedVelocity(40, nullptr);
}

TEST_F(Characters, ACopyWithoutSharedAnimationsStillTakesThePlaybackState) {
    ZMCharacter *source = NewCharacter();
    ZMBodyPart *root = NewPart("Root"), *floor = NewPart("FloorRef");
    root->AddChild(floor);
    source->AddBodyPart(root);
    source->AddBodyPart(floor);
    ZMKeyedAnimation *walk = NewKeyed("Walk");
    walk->AddAnimation(Mover(root, YxVector(1, 0, 0)));
    source->AddAnimation(walk);
    source->SetActiveAnimation(walk);

    ZMDependencies options;
    ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
    // The options are indexed by class ID, so the array must reach past the character's ID before
    // the next lines read and change that entry.
    ASSERT_GT(options.m_Options.Size(), ZMCID_CHARACTER);
    EXPECT_EQ(options.m_Options[ZMCID_CHARACTER] & 1, 1u) << "\"Share Animations\" on by default";
    // Clears the lowest bit, the one for dependency 0, and leaves the character's other bits as
    // the defaults set them.
    options.m_Options[ZMCID_CHARACTER] &= ~ZMDWORD(1);
    options.m_Options[ZMCID_3DENTITY] &= ~ZMDWORD(4 | 2);
    auto *copy = static_cast<ZMCharacter *>(Context().CopyObject(source, &options));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->GetAnimationCount(), 0);
    // The copy plays the very same animation object as the source although its own list is empty.
    // An active animation is thus not always found in the character's list.
    EXPECT_EQ(copy->GetActiveAnimation(), walk);
    EXPECT_EQ(copy->GetBodyPartCount(), 2);
    ASSERT_NE(copy->GetRootBodyPart(), nullptr);
    EXPECT_NE(copy->GetRootBodyPart(), root) << "the body parts were copied with it";
    EXPECT_EQ(copy->GetRootBodyPart()->GetOwnerCharacter(), copy);
    EXPECT_EQ(copy->GetBodyPart(0), copy->GetRootBodyPart());
    ASSERT_NE(copy->GetFloorReferenceObject(), nullptr);
    EXPECT_NE(copy->GetFloorReferenceObject(), floor);
    EXPECT_NE(copy->GetWarper(), source->GetWarper()) << "each character has its own";
    EXPECT_STREQ(ZMCharacter::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Share Animations");
    EXPECT_EQ(ZMCharacter::GetDependenciesCount(ZM_DEPENDENCIES_DELETE), 0);
}

TEST_F(Characters, TheChunkKeepsBodyPartsAndPlaybackReferences) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *root = NewPart("Root"), *floor = NewPart("FloorRef");
    root->AddChild(floor);
    character->AddBodyPart(root);
    character->AddBodyPart(floor);
    floor->SetPosition(0.0f, 7.0f, 0.0f);
    ZMKeyedAnimation *walk = NewKeyed("Walk");
    character->AddAnimation(walk);
    character->SetActiveAnimation(walk);
    // Save hands the chunk to the caller, so the unique_ptr frees it. Load gets the bare pointer
    // and leaves ownership here.
    std::unique_ptr<ZMStateChunk> chunk(character->Save(nullptr, 0xFFFFFFFF));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_CHARACTER);
    // Undoes the height after the save, so the 7 checked below can only come from the chunk.
    floor->SetPosition(0.0f, 0.0f, 0.0f);

    ZMCharacter *loaded = NewCharacter("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetBodyPartCount(), 2);
    // Without a file the chunk refers to existing objects, so the second character gets the same
    // root, not a duplicate of it.
    EXPECT_EQ(loaded->GetRootBodyPart(), root);
    EXPECT_EQ(loaded->GetFloorReferenceObject(), floor);
    EXPECT_EQ(loaded->GetActiveAnimation(), walk);
    EXPECT_EQ(loaded->GetAnimationCount(), 0) << "the list goes only into files";
    EXPECT_EQ(floor->GetWorldMatrix()[3].y, 7.0f) << "the body parts' own states came back";
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Characters, AnOlderChunkWithoutFileReadsThePlaybackAfterAnIgnoredWord) {
    ZMKeyedAnimation *walk = NewKeyed("Walk"), *run = NewKeyed("Run");
    ZMBodyPart *root = NewPart("Root");
    // Written by hand in the order in which Load reads it: an identifier, then its values.
    // Swapping two writes would swap what the character receives.
    ZMStateChunk chunk(ZMCID_CHARACTER, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x04000000);
    // Load must step over this word. Taken for a reference, it would stand in the place of walk
    // and push walk and run back by one.
    chunk.WriteDword(0xDEADBEEF);
    chunk.WriteObject(walk);
    chunk.WriteObject(run);
    chunk.WriteIdentifier(0x02000000);
    chunk.WriteObject(root);
    chunk.CloseChunk();
    chunk.SetDataVersion(4);
    ZMCharacter *character = NewCharacter();
    ASSERT_EQ(character->Load(&chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(character->GetActiveAnimation(), walk);
    EXPECT_EQ(character->GetNextActiveAnimation(), run);
    EXPECT_EQ(character->GetRootBodyPart(), root);
}

TEST_F(Characters, AfterAFileLoadTheLoadedBodyPartsNamingTheCharacterJoinIt) {
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *mine = NewPart("Mine"), *foreign = NewPart("Foreign");
    // Names the character as owner without entering its list, which is the state UpdateScripts has
    // to complete. The part foreign names no owner and must stay out.
    mine->SetOwnerCharacter(character);
    ZMStateChunk bodyPartChunk(ZMCID_BODYPART, nullptr), entityChunk(ZMCID_3DENTITY, nullptr);
    ZMFileObject records[3];
    records[0].m_NewID = mine->GetID();
    records[0].m_Chunk = &bodyPartChunk;
    records[1].m_NewID = foreign->GetID();
    records[1].m_Chunk = &bodyPartChunk;
    // A second record for the same part, this time with a chunk of another class. The count of 1
    // shows that it does not enter the part twice.
    records[2].m_NewID = mine->GetID();
    records[2].m_Chunk = &entityChunk;
    character->UpdateScripts(3, records);
    ASSERT_EQ(character->GetBodyPartCount(), 1);
    EXPECT_EQ(character->GetBodyPart(0), mine);
    EXPECT_EQ(character->GetRootBodyPart(), mine);
    // The chunks are locals of this test, so the records let go of them before everything goes out
    // of scope.
    for (ZMFileObject &record : records)
        record.m_Chunk = nullptr;
}

TEST_F(Characters, TheFileAttachesLoadedObjectAnimationsThroughTheInstalledLink) {
    const ZMAnimationLink *link = ZMGetAnimationLink();
    ASSERT_NE(link, nullptr);
    ZMCharacter *character = NewCharacter();
    ZMBodyPart *arm = NewPart("Arm");
    character->AddBodyPart(arm);
    auto *animation = static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, "Arm"));
    EXPECT_FALSE(link->HasEntity(animation));
    ASSERT_EQ(link->GetBodyPartCount(character), 1);
    EXPECT_EQ(link->GetBodyPart(character, 0), arm);
    // The link takes plain entities, so it has to tell characters from others itself and answers 0
    // for a body part.
    EXPECT_EQ(link->GetBodyPartCount(arm), 0) << "no character";
    // One call sets both directions: the animation's entity and the entity's list of animations.
    link->Attach(animation, arm);
    EXPECT_TRUE(link->HasEntity(animation));
    EXPECT_EQ(animation->Get3dEntity(), arm);
    EXPECT_EQ(arm->GetObjectAnimation(0), animation);
    link->AddAnimation(character, animation);
    EXPECT_EQ(character->GetAnimationCount(), 0) << "object animations stay with their entities";
    ZMKeyedAnimation *walk = NewKeyed("Walk");
    link->AddAnimation(character, walk);
    EXPECT_EQ(character->GetAnimation(0), walk);
}

TEST_F(Characters, ALoadedEntityHandsItsScaleToATurningObjectAnimation) {
    ZMBodyPart *arm = NewPart("Arm");
    arm->SetScale(2.0f, 3.0f, 4.0f);
    auto *animation = static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, "Arm"));
    animation->Set3dEntity(arm);
    const YxQuaternion turn(YxVector(0, 1, 0), 1.0f);
    animation->AddRotationKey(0, &turn);
    EXPECT_EQ(animation->GetScaleController(), nullptr);
    // Setting the entity and adding a rotation key create no scale controller; PostLoad does, from
    // the entity's current scale.
    arm->PostLoad();
    ASSERT_NE(animation->GetScaleController(), nullptr);
    YxVector scale;
    // Frame 50 lies away from the only rotation key at 0, so the scale has to hold there too.
    EXPECT_TRUE(animation->EvaluateScale(50, &scale));
    EXPECT_EQ(scale, YxVector(2, 3, 4));
}
