/*
 * Evaluates object animations and applies them to entities and meshes, then checks merging,
 * transitions, key sharing, cloning and importance. Most tests build linear keys with Moving or
 * Turning, attach an entity with Set3dEntity, and call SetStep or SetFrame, after which the result
 * is read from the entity's matrix or the mesh. A step is a fraction of the length and a frame is
 * a time in key units, so step 0.25 of a 100-frame animation is frame 25. Merged animations
 * evaluate their two sources, while transitions write new keys of their own. Controllers belong to
 * the key set, which several animations can share.
 */
#include "render/animation/ZMObjectAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "foundation/math/YxTrigTables.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMMorphController.h"
#include "render/meshes/ZMSkin.h"
#include "render/animation/ZMTCBControllers.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a fresh fixture, and with it its own engine and context. The helpers return raw
// pointers to objects made by that context, and the tests do not delete them.
class ObjectAnimations : public ::testing::Test {
protected:
    // The library's start-up fills the sine table that normals expand through.
    ObjectAnimations() { YxInitSinTable(); }
    ZMContext &Context() { return m_Engine.Context(); }
    ZM3dEntity *NewEntity(const char *iName = "Entity") {
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    // The length is set before a key is added. With the default of 100, a step reads directly as a
    // percentage of frames.
    ZMObjectAnimation *NewAnimation(const char *iName = "Animation", float iLength = 100) {
        auto *animation =
            static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, iName));
        animation->SetLength(iLength);
        return animation;
    }
    // Position keys (0, from) and (length, to).
    ZMObjectAnimation *Moving(YxVector iFrom, YxVector iTo, float iLength = 100) {
        ZMObjectAnimation *animation = NewAnimation("Moving", iLength);
        animation->AddPositionKey(0, &iFrom);
        animation->AddPositionKey(iLength, &iTo);
        return animation;
    }
    ZMObjectAnimation *Turning(float iFrom, float iTo, float iLength = 100) {
        ZMObjectAnimation *animation = NewAnimation("Turning", iLength);
        // The two keys turn about different axes, y and then x, so a value between them cannot be
        // had by interpolating one angle. Tests compare with EvaluateRotation or a slerp instead.
        const YxQuaternion a(YxVector(0, 1, 0), iFrom), b(YxVector(1, 0, 0), iTo);
        animation->AddRotationKey(0, &a);
        animation->AddRotationKey(iLength, &b);
        return animation;
    }

    ZMTestRenderEngine m_Engine;
};

// Takes the three axis rows for i from 0 to 2 and the translation for i = 3, leaving out the w
// column.
YxVector Row(const YxMatrix &m, int i) {
    return YxVector(m[i].x, m[i].y, m[i].z);
}

} // namespace

// Without a controller the evaluations return FALSE but still write a neutral value: zero
// position, unit scale, identity rotation. The scale axis is the exception and leaves the caller's
// value as it was, so callers must set it themselves.
TEST_F(ObjectAnimations, ANewObjectAnimationOwnsAnEmptyKeySet) {
    ZMObjectAnimation *animation = NewAnimation("A", 100);
    EXPECT_EQ(animation->GetClassID(), ZMCID_OBJECTANIMATION);
    EXPECT_STREQ(ZMObjectAnimation::GetClassName(ZMCID_OBJECTANIMATION), "Object Animation");
    EXPECT_EQ(animation->Shared(), animation);
    EXPECT_EQ(animation->GetLength(), 100);
    EXPECT_EQ(animation->GetMergeFactor(), 0.5f);
    EXPECT_FALSE(animation->HasPositionInfo() || animation->HasRotationInfo() || animation->HasMorphInfo());
    YxVector position(5, 5, 5), scale;
    YxQuaternion rotation(1, 2, 3, 4), axis(1, 2, 3, 4);
    EXPECT_FALSE(animation->EvaluatePosition(3, &position));
    EXPECT_EQ(position, YxVector());
    EXPECT_FALSE(animation->EvaluateScale(3, &scale));
    EXPECT_EQ(scale, YxVector(1, 1, 1));
    EXPECT_FALSE(animation->EvaluateRotation(3, &rotation));
    EXPECT_EQ(rotation, YxQuaternion());
    EXPECT_FALSE(animation->EvaluateScaleAxis(3, &axis));
    EXPECT_EQ(axis, YxQuaternion(1, 2, 3, 4)) << "left untouched";
    // The low byte names the kind of channel, the full number the controller class. A bare 8 makes
    // nothing, while 0x2F200B08 ends in the same 08 and makes a scale axis controller. Deletion
    // looks at the low byte alone, so 0x108 removes it.
    EXPECT_EQ(animation->CreateController(8), nullptr);
    EXPECT_NE(animation->CreateController(0x2F200B08), nullptr);
    EXPECT_TRUE(animation->HasScaleAxisInfo());
    EXPECT_TRUE(animation->DeleteController(0x108));
    EXPECT_FALSE(animation->HasScaleAxisInfo()) << "by the low byte";
    // No controller was created with this number; deleting one that is not there still returns
    // TRUE.
    EXPECT_TRUE(animation->DeleteController(3));
}

TEST_F(ObjectAnimations, AddedKeysMakeLinearControllersAndZeroTheOtherFields) {
    ZMObjectAnimation *animation = NewAnimation();
    const YxVector p(1, 2, 3);
    const YxQuaternion q(YxVector(0, 0, 1), 1);
    // A null value is ignored before a controller is made, so the channel stays empty.
    animation->AddPositionKey(0, nullptr);
    EXPECT_FALSE(animation->HasPositionInfo());
    animation->AddPositionKey(4, &p);
    animation->AddRotationKey(4, &q);
    animation->AddScaleKey(4, &p);
    animation->AddScaleAxisKey(4, &q);
    EXPECT_EQ(animation->GetPositionController()->GetClassIdentifier(), ZMCONTROLLER_LINEARPOSITION);
    EXPECT_EQ(animation->GetRotationController()->GetClassIdentifier(), ZMCONTROLLER_LINEARROTATION);
    EXPECT_EQ(animation->GetScaleController()->GetClassIdentifier(), ZMCONTROLLER_LINEARSCALE);
    EXPECT_EQ(animation->GetScaleAxisController()->GetClassIdentifier(), ZMCONTROLLER_LINEARSCALEAXIS);
    animation->CreateController(ZMCONTROLLER_TCBPOSITION);
    // With a controller in place the key takes that controller's type. A TCB key has more fields
    // than the time and value given here, and the rest must be zero, not leftover memory.
    animation->AddPositionKey(2, &p);
    const auto *key = static_cast<ZMTCBVectorKey *>(animation->GetPositionController()->GetKey(0));
    EXPECT_EQ(key->value, p);
    EXPECT_TRUE((key->tcb == ZMTCBParameters{0, 0, 0, 0, 0}));
}

// A null requester passes for an ordinary call: it returns ZMERR_OK on an ignored entity but moves
// nothing and leaves the current step at 0. ZM_FORCED_ANIMATION as the requester gets past the
// flag.
TEST_F(ObjectAnimations, IgnoredEntitiesMoveOnlyForTheForcedRequester) {
    ZMObjectAnimation *animation = Moving(YxVector(0, 0, 0), YxVector(10, 0, 0));
    EXPECT_EQ(animation->SetStep(0.5f), ZMERR_INVALIDANIMATION) << "no entity";
    ZM3dEntity *entity = NewEntity();
    animation->Set3dEntity(entity);
    EXPECT_EQ(entity->GetObjectAnimation(0), animation);
    entity->SetFlags(entity->GetFlags() | ZM_3DENTITY_IGNOREANIMATION);
    EXPECT_EQ(animation->SetStep(0.5f, nullptr), ZMERR_OK);
    EXPECT_EQ(Row(entity->GetLocalMatrix(), 3), YxVector(0, 0, 0));
    EXPECT_EQ(animation->GetCurrentStep(), 0);
    EXPECT_EQ(animation->SetStep(0.5f, ZM_FORCED_ANIMATION), ZMERR_OK);
    EXPECT_EQ(Row(entity->GetLocalMatrix(), 3), YxVector(5, 0, 0));
    EXPECT_EQ(Row(entity->GetWorldMatrix(), 3), YxVector(5, 0, 0)) << "the world matrix follows";
    EXPECT_EQ(animation->GetCurrentStep(), 0.5f);
    // Drops the ignore flag, so the null requester below is enough to move the entity. Frame 25 of
    // 100 is step 0.25, which puts x at 2.5.
    entity->SetFlags(0);
    EXPECT_EQ(animation->SetFrame(25, nullptr), ZMERR_OK);
    EXPECT_EQ(Row(entity->GetLocalMatrix(), 3), YxVector(2.5f, 0, 0));
    // A frame is turned into a step by dividing by the length, so a length of 0 is answered with
    // an error.
    animation->SetLength(0);
    EXPECT_EQ(animation->SetFrame(25, nullptr), ZMERR_INVALIDANIMATION);
    // Detaching also takes the animation off the entity's list, which attaching had put it on.
    animation->Set3dEntity(nullptr);
    EXPECT_EQ(entity->GetObjectAnimationCount(), 0);
}

TEST_F(ObjectAnimations, APositionOnlyAnimationWritesOnlyTheTranslationRow) {
    ZM3dEntity *entity = NewEntity();
    YxMatrix local;
    // Uneven scale and a tilted axis make the first three rows sensitive to rounding. Had they
    // been decomposed and built again, the exact comparison below would be likely to fail.
    local.RecomposeMatrix(YxVector(9, 9, 9), YxVector(1.5f, 0.25f, 3),
                          YxQuaternion(YxVector(0.6f, 0, 0.8f), 0.7f));
    entity->SetLocalMatrix(local);
    ZMObjectAnimation *animation = Moving(YxVector(1, 2, 3), YxVector(5, 6, 7));
    animation->Set3dEntity(entity);
    animation->SetStep(0.25f);
    const YxMatrix &after = entity->GetLocalMatrix();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Row(after, i), Row(local, i)) << "row " << i << " kept exactly";
    EXPECT_EQ(Row(after, 3), YxVector(2, 3, 4));
}

TEST_F(ObjectAnimations, MissingChannelsComeFromTheEntitysMatrix) {
    ZM3dEntity *entity = NewEntity();
    YxMatrix local;
    const YxQuaternion start(YxVector(0, 0, 1), 0.5f);
    local.RecomposeMatrix(YxVector(4, 5, 6), YxVector(2, 3, 4), start);
    entity->SetLocalMatrix(local);
    ZMObjectAnimation *animation = Turning(0.4f, 1.2f);
    animation->Set3dEntity(entity);
    animation->SetStep(0.5f);
    YxQuaternion rotation;
    // Step 0.5 of the default length is frame 50. The expected matrix takes this rotation, while
    // position and scale are those the entity had before.
    animation->EvaluateRotation(50, &rotation);
    YxMatrix expected;
    expected.RecomposeMatrix(YxVector(4, 5, 6), YxVector(2, 3, 4), rotation);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(entity->GetLocalMatrix()[i][j], expected[i][j], 1e-5) << i << " " << j;
    // A scale axis other than the identity goes through the shear-aware form.
    const YxQuaternion axis(YxVector(1, 0, 0), 0.6f);
    animation->AddScaleAxisKey(0, &axis);
    const YxVector stretch(1, 2, 1);
    // The scale is now (1, 2, 1) and the rotation is that of the first key, 0.4 about y. The
    // position has no keys, so (4, 5, 6) must still come through from the entity.
    animation->AddScaleKey(0, &stretch);
    animation->SetStep(0);
    YxMatrix sheared;
    const YxQuaternion first(YxVector(0, 1, 0), 0.4f);
    // Stretching along axes that are themselves turned produces shear, which translation, scale
    // and rotation alone cannot express, so the axis has to take part in building the matrix.
    sheared.RecomposeMatrixEx(YxVector(4, 5, 6), stretch, first, axis, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(entity->GetLocalMatrix()[i][j], sheared[i][j], 1e-4) << i << " " << j;
}

// At 0 and 1 the result has to equal one source exactly, without rounding from a blend. Both
// sources are 100 frames long, so frame 30 means the same time in each.
TEST_F(ObjectAnimations, MergeFactorsPickEitherSourceOrTheirSlerp) {
    ZMObjectAnimation *a = Turning(0.2f, 1.0f), *b = Turning(-1.0f, 2.0f);
    ZMObjectAnimation *merged = a->CreateMergedAnimation(b, FALSE);
    EXPECT_EQ(a->CreateMergedAnimation(nullptr, FALSE), nullptr);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->IsMerged());
    EXPECT_EQ(merged->GetSourceA(), a);
    EXPECT_EQ(merged->GetSourceB(), b);
    EXPECT_TRUE(merged->HasRotationInfo());
    YxQuaternion qa, qb, out;
    a->EvaluateRotation(30, &qa);
    b->EvaluateRotation(30, &qb);
    merged->SetMergeFactor(0);
    merged->EvaluateRotation(30, &out);
    EXPECT_EQ(out, qa);
    merged->SetMergeFactor(1);
    merged->EvaluateRotation(30, &out);
    EXPECT_EQ(out, qb);
    merged->SetMergeFactor(0.5f);
    merged->EvaluateRotation(30, &out);
    YxQuaternion half;
    // The comparison is exact, so the order of the arguments matters: qa is the start and qb the
    // end, as the merge factor runs from A to B.
    YxQuaternionSlerp(half, 0.5f, qa, qb);
    EXPECT_EQ(out, half);
}

TEST_F(ObjectAnimations, MergedTimesMapIntoEachSourcesLength) {
    ZMObjectAnimation *a = Moving(YxVector(0, 0, 0), YxVector(30, 0, 0), 30);
    ZMObjectAnimation *b = Moving(YxVector(0, 0, 0), YxVector(0, 60, 0), 60);
    ZMObjectAnimation *merged = a->CreateMergedAnimation(b, TRUE);
    EXPECT_EQ(merged->GetLength(), 60);
    EXPECT_TRUE(merged->IsDynamic());
    YxVector out;
    merged->SetMergeFactor(0);
    // The time is scaled by the ratio of the lengths: 45 of 60 merged frames is three quarters,
    // which is frame 22.5 of A's 30 and frame 45 of B's 60. At factor 0.5 the two positions are
    // averaged.
    merged->EvaluatePosition(45, &out);
    EXPECT_EQ(out, YxVector(22.5f, 0, 0)) << "A at frame 22.5";
    merged->SetMergeFactor(1);
    merged->EvaluatePosition(45, &out);
    EXPECT_EQ(out, YxVector(0, 45, 0)) << "B at frame 45";
    merged->SetMergeFactor(0.5f);
    merged->EvaluatePosition(45, &out);
    EXPECT_EQ(out, YxVector(11.25f, 22.5f, 0));
    YxVector scale;
    EXPECT_FALSE(merged->EvaluateScale(45, &scale)) << "neither source scales";
    EXPECT_EQ(scale, YxVector(1, 1, 1));
}

// A merged animation that is the root of its parent gives motion, not a place. The source's
// position at its current step and the parent's root offset are both subtracted: 22.5 - 0 - 1 =
// 21.5 in x, and -1 in y and z.
TEST_F(ObjectAnimations, MergedRootAnimationsMoveRelativeToTheCurrentStep) {
    ZMObjectAnimation *a = Moving(YxVector(0, 0, 0), YxVector(30, 0, 0), 30);
    ZMObjectAnimation *b = Moving(YxVector(0, 0, 0), YxVector(0, 60, 0), 60);
    ZMObjectAnimation *merged = a->CreateMergedAnimation(b, FALSE);
    ZMKeyedAnimation parent;
    parent.SetRootAnimation(merged);
    parent.SetRootOffset(YxVector(1, 1, 1));
    merged->SetParentKeyedAnimation(&parent);
    merged->SetMergeFactor(0);
    YxVector out;
    merged->EvaluatePosition(45, &out);
    EXPECT_EQ(out, YxVector(22.5f - 0 - 1, -1, -1)) << "the current step is 0";
    ZM3dEntity *entity = NewEntity();
    merged->Set3dEntity(entity);
    // Taken alone, A would stand at (15, 0, 0) at this step. The entity stays at the origin
    // instead, as the place a source has reached is not applied to it.
    merged->SetStep(0.5f);
    EXPECT_EQ(a->GetCurrentStep(), 0.5f) << "the sources follow the merged step";
    EXPECT_EQ(Row(entity->GetLocalMatrix(), 3), YxVector(0, 0, 0)) << "relative motion plus the offset back";
}

// The velocity is the difference between two positions 0.02 of a step apart. Without an entity it
// is set to zero, overwriting what the caller had in it.
TEST_F(ObjectAnimations, VelocityLooksAheadOrBackAndPointsForward) {
    ZMObjectAnimation *animation = NewAnimation("Fast", 100);
    // The last three frames are steep, 103 units against 1 a frame before them, so a sample taken
    // on the wrong side near the end gives a clearly different number.
    const YxVector p0(0, 0, 0), p1(97, 0, 0), p2(200, 0, 0);
    animation->AddPositionKey(0, &p0);
    animation->AddPositionKey(97, &p1);
    animation->AddPositionKey(100, &p2);
    YxVector velocity(1, 1, 1);
    animation->GetVelocity(0.5f, &velocity);
    EXPECT_EQ(velocity, YxVector()) << "no entity";
    animation->Set3dEntity(NewEntity());
    animation->GetVelocity(0.5f, &velocity);
    // Frames 50 and 52 differ by 2. The slope is even here, so looking back would give the same.
    EXPECT_NEAR(velocity.x, 2, 1e-4);
    // Looking ahead from 0.99 would pass the end, so the earlier sample at 0.97 is used. The
    // difference is taken later minus earlier, which keeps it pointing forward: 165.67 - 97 =
    // 68.67.
    animation->GetVelocity(0.99f, &velocity);
    EXPECT_NEAR(velocity.x, 2.0 / 3.0 * 103, 2e-3) << "position(0.99) - position(0.97)";
}

TEST_F(ObjectAnimations, VelocityTransitionsMakeOneKeyAFrame) {
    ZM3dEntity *entity = NewEntity();
    ZMObjectAnimation *from = Moving(YxVector(0, 0, 0), YxVector(100, 0, 0));
    // Half the length and half the distance of the other one, so this too moves 1 a frame.
    ZMObjectAnimation *to = Moving(YxVector(0, 0, 0), YxVector(0, 0, 50), 50);
    from->Set3dEntity(NewEntity("From"));
    to->Set3dEntity(entity);
    ZMObjectAnimation *transition = NewAnimation("Transition");
    transition->CreateTransition(6, from, 0.5f, to, 0.2f, TRUE, FALSE, nullptr);
    ZMKeyController *position = transition->GetPositionController();
    ASSERT_NE(position, nullptr);
    // Six frames need seven keys, one at each whole frame from 0 through 6.
    ASSERT_EQ(position->GetKeyCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(position->GetKeyTime(i), float(i));
    // From moves 1 a frame along x, to 1 a frame along z.
    const auto *keys = static_cast<ZMVectorKey *>(position->GetKey(0));
    EXPECT_NEAR(keys[0].value.x, 1, 1e-4);
    // Keys add up the blended velocities. Key 0 is at x = 1; one sixth of the way through, the
    // velocity is 5/6 in x and 1/6 in z, so key 1 is at x = 1 + 5/6 and z = 1/6.
    EXPECT_NEAR(keys[1].value.x, 1 + 1 - 1.0 / 6, 1e-4);
    EXPECT_NEAR(keys[1].value.z, 1.0 / 6, 1e-4);
    // The transition takes over the entity of its destination, not that of its source.
    EXPECT_EQ(transition->Get3dEntity(), entity);
    EXPECT_FALSE(transition->HasRotationInfo());
    // Rebuilt in place: the keys are overwritten, the count stays.
    transition->CreateTransition(6, from, 0.1f, to, 0.2f, TRUE, FALSE, nullptr);
    // The same controller is expected back, so the pointer fetched before the rebuild can still be
    // used for the count.
    EXPECT_EQ(transition->GetPositionController(), position);
    EXPECT_EQ(position->GetKeyCount(), 7);
}

// Without velocity the position needs two keys: the source at its step, frame 25 giving (25, 0,
// 0), and the destination at its step, frame 50 giving (0, 5, 0). They sit at 0 and at the
// transition's length.
TEST_F(ObjectAnimations, TwoKeyTransitionsRunFromTheStartToTheEnd) {
    ZMObjectAnimation *from = Moving(YxVector(0, 0, 0), YxVector(100, 0, 0));
    ZMObjectAnimation *to = Moving(YxVector(0, 0, 0), YxVector(0, 10, 0));
    const YxQuaternion spin(YxVector(0, 1, 0), 1);
    from->AddRotationKey(0, &spin);
    to->AddRotationKey(0, &spin);
    ZMObjectAnimation *transition = NewAnimation("Transition");
    transition->CreateTransition(8, from, 0.25f, to, 0.5f, FALSE, FALSE, nullptr);
    YxVector out;
    transition->EvaluatePosition(0, &out);
    EXPECT_EQ(out, YxVector(25, 0, 0));
    transition->EvaluatePosition(8, &out);
    EXPECT_EQ(out, YxVector(0, 5, 0));
    EXPECT_EQ(transition->GetLength(), 8);
    EXPECT_TRUE(transition->HasRotationInfo());
    // A given start replaces the position sampled from the source; the end is still taken from the
    // destination.
    ZMTransitionStart start;
    start.position = YxVector(-1, -1, -1);
    transition->CreateTransition(8, from, 0.25f, to, 0.5f, FALSE, FALSE, &start);
    transition->EvaluatePosition(0, &out);
    EXPECT_EQ(out, YxVector(-1, -1, -1));
}

TEST_F(ObjectAnimations, SharedKeySetsPassOwnershipOnWhenTheOwnerGoes) {
    ZMObjectAnimation *owner = Moving(YxVector(0, 0, 0), YxVector(1, 1, 1));
    ZMObjectAnimation *user = NewAnimation("User");
    // Sharing with itself is refused. An animation must not let go of its own set in order to join
    // it again.
    EXPECT_FALSE(user->ShareDataFrom(user));
    EXPECT_TRUE(user->ShareDataFrom(owner));
    ZMAnimationKeySet *keys = owner->GetKeySet();
    EXPECT_EQ(user->GetKeySet(), keys);
    EXPECT_EQ(keys->GetUserCount(), 2);
    EXPECT_EQ(user->Shared(), owner);
    EXPECT_TRUE(user->Compare(owner, 0));
    // The set has to outlive the object that created it. One of the two users goes, the count
    // drops from 2 to 1, and ownership passes to the one left.
    Context().DestroyObject(owner);
    EXPECT_EQ(user->Shared(), user) << "the remaining user owns the keys";
    EXPECT_EQ(keys->GetUserCount(), 1);
    YxVector out;
    EXPECT_TRUE(user->EvaluatePosition(100, &out));
    EXPECT_EQ(out, YxVector(1, 1, 1));
    // Passing null ends the sharing. From here on the set is reached through GetKeySet(), since
    // the old pointer no longer names the one in use.
    EXPECT_TRUE(user->ShareDataFrom(nullptr));
    EXPECT_FALSE(user->HasPositionInfo()) << "a fresh key set of its own";
    EXPECT_EQ(user->GetKeySet()->GetUserCount(), 1);
    EXPECT_EQ(user->Shared(), user);
}

TEST_F(ObjectAnimations, AttachingAnAnimationThatTurnsGivesItTheEntitysScale) {
    ZM3dEntity *entity = NewEntity();
    // The scale has to be on the entity before the animation is attached, because it is read at
    // that moment.
    entity->SetScale(2, 3, 4);
    ZMObjectAnimation *animation = Turning(0, 1);
    animation->Set3dEntity(entity);
    ASSERT_TRUE(animation->HasScaleInfo());
    // A single key holds the scale constant, so frame 50 gives the same (2, 3, 4) as the start.
    ASSERT_EQ(animation->GetScaleController()->GetKeyCount(), 1);
    YxVector scale;
    animation->EvaluateScale(50, &scale);
    EXPECT_NEAR(scale.x, 2, 1e-5);
    EXPECT_NEAR(scale.y, 3, 1e-5);
    EXPECT_NEAR(scale.z, 4, 1e-5);
    ZMObjectAnimation *moving = Moving(YxVector(), YxVector(1, 0, 0));
    moving->Set3dEntity(entity);
    EXPECT_FALSE(moving->HasScaleInfo()) << "only animations that turn";
}

// Needs an entity with a current mesh whose vertex count agrees with the keys. The positions and
// normals go straight into the mesh, so the mesh has to be marked dynamic and the cached box of
// the scene graph node dropped.
TEST_F(ObjectAnimations, MorphKeysMoveTheCurrentMeshsVerticesAndNormals) {
    ZM3dEntity *entity = NewEntity();
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Mesh"));
    mesh->SetVertexCount(2);
    entity->SetCurrentMesh(mesh);
    ZMObjectAnimation *animation = NewAnimation("Morph", 10);
    auto *morph = static_cast<ZMMorphController *>(animation->CreateController(16));
    morph->SetMorphVertexCount(2);
    YxVector p0[2] = {{0, 0, 0}, {1, 0, 0}}, p1[2] = {{0, 4, 0}, {1, 0, 8}};
    ZMCompressedNormal n0[2] = {ZMCompressNormal(YxVector(0, 0, 1)), ZMCompressNormal(YxVector(1, 0, 0))};
    ZMCompressedNormal n1[2] = {ZMCompressNormal(YxVector(0, 0, 1)), ZMCompressNormal(YxVector(0, 0, 1))};
    ZMMorphKey k0{0, p0, n0}, k1{10, p1, n1};
    morph->AddKey(&k0, FALSE);
    morph->AddKey(&k1, FALSE);
    animation->Set3dEntity(entity);
    ZMSceneGraphNode *node = entity->GetSceneGraphNode();
    // Sets both box flags beforehand, so that finding them gone after the step proves the morph
    // cleared them.
    node->ModifyFlags(ZM_SCENEGRAPHNODE_BOXCACHED | ZM_SCENEGRAPHNODE_BOXNOTEMPTY, 0);
    ASSERT_EQ(animation->SetStep(0.25f), ZMERR_OK);
    EXPECT_TRUE(mesh->GetFlags() & YXMESH_HINTDYNAMIC);
    EXPECT_FALSE(node->GetFlags() & (ZM_SCENEGRAPHNODE_BOXCACHED | ZM_SCENEGRAPHNODE_BOXNOTEMPTY));
    YxVector position, normal;
    mesh->GetVertexPosition(0, &position);
    // A quarter of the way from y = 0 to y = 4 is 1; for the second vertex, a quarter of z = 8 is
    // 2.
    EXPECT_EQ(position, YxVector(0, 1, 0));
    mesh->GetVertexPosition(1, &position);
    EXPECT_EQ(position, YxVector(1, 0, 2));
    mesh->GetVertexNormal(1, &normal);
    // Normals are interpolated in their compressed form and expanded afterwards. Doing it in the
    // other order could give slightly different values and miss the exact comparison.
    const YxVector expected = ZMExpandNormal(ZMInterpolateNormal(n0[1], n1[1], 0.25f));
    EXPECT_EQ(normal, expected);
    EXPECT_NEAR(normal.x, std::sin(M_PI / 2 * 0.75), 2e-3) << "a quarter of the way from x to z";
    // A mesh with more vertices than the keys is left alone.
    mesh->SetVertexCount(3);
    mesh->GetVertexPosition(0, &position);
    animation->SetStep(1);
    mesh->GetVertexPosition(0, &position);
    // Step 1 would have put this vertex at (0, 4, 0). The old value shows that the three-vertex
    // mesh was not written to.
    EXPECT_EQ(position, YxVector(0, 1, 0));
    // A skinned mesh takes its vertices from the skin alone.
    mesh->SetVertexCount(2);
    entity->CreateSkin();
    // The count fits again, so the skin alone can hold the morph back. The dynamic hint is cleared
    // first because the earlier step had set it.
    mesh->SetFlags(mesh->GetFlags() & ~YXMESH_HINTDYNAMIC);
    animation->SetStep(1);
    mesh->GetVertexPosition(1, &position);
    // Still the value from step 0.25; the last key would have given (1, 0, 8).
    EXPECT_EQ(position, YxVector(1, 0, 2));
    EXPECT_FALSE(mesh->GetFlags() & YXMESH_HINTDYNAMIC);
}

TEST_F(ObjectAnimations, ImportanceSumsHowFarTheKeysTravel) {
    ZMObjectAnimation *animation = Moving(YxVector(1, 1, 1), YxVector(2, 3, -1));
    // The two keys differ by (1, 2, -2). The signed components add up to 1, whereas the length of
    // that vector is 3.
    EXPECT_FLOAT_EQ(animation->ComputeImportance(), 1);
    const YxQuaternion a, b(YxVector(0, 0, 1), 1);
    animation->AddRotationKey(0, &a);
    animation->AddRotationKey(5, &b);
    // The rotation part follows the change in w, from 1 for the identity to cos(0.5) for a turn of
    // 1 radian, times 1000. That is about 122.4, so the total is about 123.4.
    EXPECT_NEAR(animation->ComputeImportance(), 1 + 1000 * (1 - std::cos(0.5)), 1e-2);
    animation->CreateController(16);
    // GetImportance returns the stored result. The new morph controller counts only after
    // ComputeImportance has run again, and then adds 1000 even without keys.
    EXPECT_NEAR(animation->GetImportance(), 1 + 1000 * (1 - std::cos(0.5)), 1e-2);
    EXPECT_NEAR(animation->ComputeImportance(), 1001 + 1000 * (1 - std::cos(0.5)), 1e-2);
}

TEST_F(ObjectAnimations, ClearAndCloneResetTheirFields) {
    ZMObjectAnimation *source = Moving(YxVector(), YxVector(1, 2, 3));
    ZM3dEntity *entity = NewEntity();
    source->Set3dEntity(entity);
    source->SetFlags(ZM_OBJECTANIMATION_IGNOREROT);
    source->SetMergeFactor(0.75f);
    ZMObjectAnimation *clone = NewAnimation("Clone");
    clone->Clone(source);
    // A clone joins the source's key set and does not copy it, so a later change to the keys
    // through either one shows in both.
    EXPECT_EQ(clone->GetKeySet(), source->GetKeySet());
    EXPECT_EQ(clone->Get3dEntity(), entity);
    // The clone points at the entity but is not on its list; the one entry counted is the source.
    EXPECT_EQ(entity->GetObjectAnimationCount(), 1) << "the field only";
    // Flags are not carried over, although the source has ZM_OBJECTANIMATION_IGNOREROT set, while
    // the merge factor is.
    EXPECT_EQ(clone->GetFlags(), 0u);
    EXPECT_EQ(clone->GetMergeFactor(), 0.75f);
    // Clear resets the object's own fields and leaves the key set alone. ClearAll empties the set
    // too, which also takes the keys and the length from the source sharing it.
    clone->Clear();
    EXPECT_EQ(clone->Get3dEntity(), nullptr);
    EXPECT_EQ(clone->GetMergeFactor(), 0.5f);
    EXPECT_TRUE(clone->HasPositionInfo()) << "keys stay";
    clone->ClearAll();
    EXPECT_FALSE(source->HasPositionInfo()) << "the shared keys go";
    EXPECT_EQ(source->GetLength(), 0);
}

namespace {

// Two-vertex morph keys at 0 and the length: positions (base + 0, 0, 0) and
// (base + 10, 0, 0), normals along z then x.
void AddMorph(ZMObjectAnimation *iAnimation, float iBase, BOOL iNormals) {
    auto *morph = static_cast<ZMMorphController *>(iAnimation->CreateController(16));
    morph->SetMorphVertexCount(2);
    YxVector p0[2] = {{iBase, 0, 0}, {iBase, 1, 0}}, p1[2] = {{iBase + 10, 0, 0}, {iBase + 10, 1, 0}};
    ZMCompressedNormal n0[2] = {ZMCompressNormal(YxVector(0, 0, 1)), ZMCompressNormal(YxVector(0, 0, 1))};
    ZMCompressedNormal n1[2] = {ZMCompressNormal(YxVector(1, 0, 0)), ZMCompressNormal(YxVector(1, 0, 0))};
    // The second key is placed at the animation's current length, so the length must be set before
    // this is called. Without iNormals both keys carry a null normals pointer.
    ZMMorphKey k0{0, p0, iNormals ? n0 : nullptr}, k1{iAnimation->GetLength(), p1, iNormals ? n1 : nullptr};
    morph->AddKey(&k0, FALSE);
    morph->AddKey(&k1, FALSE);
}

} // namespace

// The first key comes from the source's morph if it has one, otherwise from the mesh of the
// destination's entity. The second is the destination's morph at its step.
TEST_F(ObjectAnimations, TransitionMorphKeysStartFromTheSourceOrTheMesh) {
    ZM3dEntity *entity = NewEntity();
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Mesh"));
    mesh->SetVertexCount(2);
    const YxVector corner(7, 8, 9), up(0, 1, 0);
    // Gives vertex 1 a position and normal found in neither morph, so the start key can have got
    // them from the mesh alone.
    mesh->SetVertexPosition(1, &corner);
    mesh->SetVertexNormal(1, &up);
    entity->SetCurrentMesh(mesh);
    ZMObjectAnimation *to = NewAnimation("To", 20);
    AddMorph(to, 100, TRUE);
    to->Set3dEntity(entity);
    ZMObjectAnimation *still = NewAnimation("Still");
    ZMObjectAnimation *transition = NewAnimation("Transition");
    transition->CreateTransition(10, still, 0, to, 0.5f, FALSE, FALSE, nullptr);
    ZMMorphController *morph = transition->GetMorphController();
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->GetKeyCount(), 2);
    EXPECT_EQ(morph->GetKeyTime(1), 10);
    EXPECT_EQ(morph->Keys()[0].positions[1], corner) << "from the mesh";
    EXPECT_EQ(morph->Keys()[0].normals[1].pitch, ZMCompressNormal(up).pitch);
    // Step 0.5 of 20 frames is halfway from 100 to 110.
    EXPECT_EQ(morph->Keys()[1].positions[0], YxVector(105, 0, 0)) << "the destination at its step";
    // From another morph of the same size, and from this animation itself.
    ZMObjectAnimation *from = NewAnimation("From", 40);
    AddMorph(from, 50, FALSE);
    transition->CreateTransition(10, from, 0.25f, to, 0.5f, FALSE, FALSE, nullptr);
    EXPECT_EQ(transition->GetMorphController(), morph) << "two keys of the right size are reused";
    // Step 0.25 of 40 frames is a quarter of the way from 50 to 60, hence 52.5.
    EXPECT_EQ(morph->Keys()[0].positions[0], YxVector(52.5f, 0, 0));
    EXPECT_EQ(morph->Keys()[0].normals, nullptr) << "normals travel only when both have them";
    // The transition is source and target at once. Its keys are 52.5 and 105, and their middle is
    // 78.75. That value must be worked out before the keys are overwritten, since they are reused
    // in place.
    transition->CreateTransition(10, transition, 0.5f, to, 0, FALSE, FALSE, nullptr);
    EXPECT_EQ(morph->Keys()[0].positions[0], YxVector(78.75f, 0, 0)) << "captured before the rebuild";
    EXPECT_EQ(morph->Keys()[1].positions[0], YxVector(100, 0, 0));
    ZMObjectAnimation *noMorph = NewAnimation("Plain");
    // A destination without a morph removes the controller left by the earlier builds, so stale
    // vertex keys do not go on playing.
    transition->CreateTransition(10, from, 0, noMorph, 0, FALSE, FALSE, nullptr);
    EXPECT_EQ(transition->GetMorphController(), nullptr) << "the destination has none";
}
