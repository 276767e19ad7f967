/*
 * Checks 3D entities inside a real context: hierarchy, matrices and their inverses, flags, cached
 * boxes, copying, scenes and deletion. The fixture owns a test render engine; its context creates
 * the objects, and its manager holds the scene graph root and the list of moved entities that the
 * tests look into. Most tests act on entities directly and read the result at once. The ones built
 * on the second fixture run whole frames through the context's Process and put their own function
 * in place of the behaviors, because the state they check changes between the stages of a frame.
 */
#include "render/entities/ZM3dEntity.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Passes no reference entity, so the result is the world position: a child at local (1, 2, 3)
// under a parent at (10, 0, 0) gives (11, 2, 3).
YxVector Position(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

// Drops the fourth component. Rows 0 to 2 hold the axes with their scale, and row 3 holds the
// translation, which is why many tests ask for row 3 of a local matrix.
YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected) {
    // The tolerance is absolute, not relative. It suits the small coordinates used here; values in
    // the thousands would need a wider one, since neighbouring floats lie further apart there. The
    // message names the first component that is off.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(iActual[i] - iExpected[i]) > 1e-5)
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

// Every test runs with the math library's plain and SSE paths.
class Entity3D : public ::testing::TestWithParam<bool> {
protected:
    // The feature bits are state outside the fixture, so they are saved before being changed. The
    // members are built before this body runs, so the engine is created with the features found,
    // and the switch applies from the test body on.
    Entity3D() : m_Features(YxGetProcessorFeatures()) {
        YxModifyProcessorFeatures(GetParam() ? YX_PROCESSOR_FEATURE_SSE : 0,
                                  GetParam() ? 0 : YX_PROCESSOR_FEATURE_SSE);
    }
    // Puts back just the SSE bit, whichever way it stood. If it was set, the first argument adds
    // it and the second is 0; if it was clear, the first is 0 and the second removes it. Without
    // this, the last parameter would leak into whatever test runs next.
    ~Entity3D() override {
        YxModifyProcessorFeatures(m_Features & YX_PROCESSOR_FEATURE_SSE,
                                  ~m_Features & YX_PROCESSOR_FEATURE_SSE);
    }

    ZMContext &Context() { return m_Engine.Context(); }
    ZMRenderManager *Manager() { return m_Engine.Manager(); }
    // Attaches with FALSE, which keeps the local matrix: a new entity has the identity there, so a
    // child starts exactly at its parent's place. A null parent leaves it at the top, and a null
    // name is accepted.
    ZM3dEntity *NewEntity(const char *iName, ZM3dEntity *iParent = nullptr) {
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
        entity->SetParent(iParent, FALSE);
        return entity;
    }

    DWORD m_Features;
    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_P(Entity3D, ANewEntityIsAVisiblePickableWorldAlignedRootUnderTheSceneGraphRoot) {
    ZM3dEntity *entity = NewEntity("New");
    EXPECT_EQ(entity->GetMoveableFlags(), 0x40003u);
    EXPECT_EQ(entity->GetFlags(), 0u);
    EXPECT_EQ(entity->GetParent(), nullptr);
    EXPECT_EQ(entity->GetSceneGraphNode()->GetParent(), &Manager()->GetSceneGraphRoot());
    EXPECT_EQ(entity->GetSceneGraphNode()->GetPriority(), 0);
    EXPECT_EQ(entity->GetZOrder(), 0);
    EXPECT_EQ(entity->GetChild(0), nullptr) << "an index out of range";
    EXPECT_EQ(entity->GetChild(-1), nullptr);
    // The comparison is exact, without a tolerance: a fresh entity must hold the very values of
    // the identity in its local, world and inverse matrices.
    for (const YxMatrix *matrix :
         {&entity->GetLocalMatrix(), &entity->GetWorldMatrix(), &entity->GetInverseWorldMatrix()})
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<const float *>(*matrix)[i],
                      static_cast<const float *>(YxMatrix::Identity())[i])
                << i;
    EXPECT_EQ(ZMGetClassDesc(ZMCID_3DENTITY)->m_DefaultDependencies[0], 6u);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_3DENTITY)->m_DefaultDependencies[1], 4u);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_3DENTITY)->m_DefaultDependencies[3], 7u);
    // The name at index 1 goes with option value 2, that is 1 << 1: in the deletion table further
    // down, option 2 is the one that takes the child along.
    EXPECT_STREQ(ZM3dEntity::GetDependencies(1, ZM_DEPENDENCIES_DELETE), "Children");
    EXPECT_EQ(ZM3dEntity::GetDependenciesCount(3), 0);
}

TEST_P(Entity3D, TheCoreReachesTheEntitiesThroughTheLinkTheRenderClassesInstall) {
    ZM3dEntity *parent = NewEntity("Parent");
    ZM3dEntity *child = NewEntity("Child", parent);
    child->SetPosition(1, 2, 3);
    // These free functions belong to the core and know the entities just through the installed
    // link, so their answers are checked against what the member calls set up. The parent stands
    // at the origin, which makes the child's world and local positions equal.
    EXPECT_EQ(ZMObjectEntity(child), child);
    EXPECT_EQ(ZMGetEntityChildrenCount(parent), 1);
    EXPECT_EQ(ZMGetEntityChild(parent, 0), child);
    YxVector position;
    EXPECT_TRUE(ZMGetEntityPosition(child, &position));
    EXPECT_TRUE(Near(position, YxVector(1, 2, 3)));
}

TEST_P(Entity3D, SetParentKeepsTheWorldPositionOrTheLocalMatrixAndRefusesDescendants) {
    ZM3dEntity *parent = NewEntity("Parent");
    parent->SetPosition(10, 0, 0);
    ZM3dEntity *kept = NewEntity("Kept");
    kept->SetPosition(1, 2, 3);
    // With TRUE the world matrix stays and the local one is recomputed against the parent: 1 - 10
    // = -9 on x.
    EXPECT_TRUE(kept->SetParent(parent, TRUE));
    EXPECT_TRUE(Near(Position(kept), YxVector(1, 2, 3)));
    EXPECT_TRUE(Near(Row(kept->GetLocalMatrix(), 3), YxVector(-9, 2, 3)));
    ZM3dEntity *moved = NewEntity("Moved");
    moved->SetPosition(1, 2, 3);
    // With FALSE the local matrix stays and the world one is recomputed: 10 + 1 = 11 on x. The
    // scene graph node has to follow the entity to the new parent in both cases.
    EXPECT_TRUE(moved->SetParent(parent, FALSE));
    EXPECT_TRUE(Near(Position(moved), YxVector(11, 2, 3))) << "it moves with its parent";
    EXPECT_EQ(moved->GetSceneGraphNode()->GetParent(), parent->GetSceneGraphNode());

    // Builds the chain parent, kept, grandchild. Putting the parent under its own descendant, or
    // under itself, would close a loop that walks up or down the hierarchy could not leave, so
    // both are refused and the parent stays at the top.
    ZM3dEntity *grandchild = NewEntity("Grandchild", kept);
    EXPECT_FALSE(parent->SetParent(grandchild));
    EXPECT_FALSE(parent->SetParent(parent));
    EXPECT_EQ(parent->GetParent(), nullptr);
    // Asking for the parent an entity already has counts as success, unlike the refusals above, so
    // a caller may repeat the call without treating it as an error.
    EXPECT_TRUE(kept->SetParent(parent)) << "the current parent";
    EXPECT_TRUE(parent->SetParent(nullptr)) << "already at the top";
    EXPECT_FALSE(parent->AddChild(nullptr));
    EXPECT_FALSE(parent->RemoveChild(nullptr));
    EXPECT_TRUE(parent->RemoveChild(moved));
    // Counts direct children: kept remains, and the grandchild below it does not add to the
    // number.
    EXPECT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_TRUE(Near(Position(moved), YxVector(11, 2, 3))) << "removed children keep their place";
    EXPECT_EQ(moved->GetSceneGraphNode()->GetParent(), &Manager()->GetSceneGraphRoot());
}

TEST_P(Entity3D, MovingAParentMovesItsSubtreeUnlessItKeepsItsChildren) {
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *child = NewEntity("Child", root);
    ZM3dEntity *grandchild = NewEntity("Grandchild", child);
    ZM3dEntity *still = NewEntity("Still", root);
    // The flag detaches this child from its parent's moves while it stays in the hierarchy, so its
    // world position remains at the origin when the root goes to x = 1.
    still->ModifyMoveableFlags(YX_MOVEABLE_DONTUPDATEFROMPARENT, 0);
    root->Translate(1, 0, 0);
    EXPECT_TRUE(Near(Position(grandchild), YxVector(1, 0, 0)));
    EXPECT_TRUE(Near(Position(still), YxVector(0, 0, 0)));
    // The last argument keeps the children in place. The root is now at x = 2 and the child's
    // world x is still 1, so its local x has to become 1 - 2 = -1. The grandchild's position
    // relative to the child does not change.
    root->Translate(1, 0, 0, nullptr, TRUE);
    EXPECT_TRUE(Near(Position(child), YxVector(1, 0, 0))) << "kept in place";
    EXPECT_TRUE(Near(Position(grandchild), YxVector(1, 0, 0)));
    EXPECT_TRUE(Near(Row(child->GetLocalMatrix(), 3), YxVector(-1, 0, 0)));
}

// The two code paths round apart for this parent: a child given the other
// path's product, or the product by another matrix, differs in some bit.
TEST_P(Entity3D, AMoveGivesEachDescendantTheLibrarysProductToTheBit) {
    // Unequal scales and odd angles make the products inexact, so that a different order of
    // operations shows up in the last bits. The root's SetPosition comes last: both descendants'
    // world matrices compared below must be the ones that move passed down.
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *child = NewEntity("Child", root);
    ZM3dEntity *grandchild = NewEntity("Grandchild", child);
    root->SetScale(1.1f, 0.7f, 1.3f);
    child->Rotate(0.3f, 1.0f, 0.2f, 0.7f);
    child->SetPosition(0.1f, 0.2f, 0.3f);
    grandchild->Rotate(1.0f, 0.1f, 0.4f, 1.9f);
    root->Rotate(0.2f, 0.9f, 0.4f, 1.3f);
    root->SetPosition(0.37f, -1.9f, 2.3f);
    // Uses the library's own multiplication under the path the fixture selected, so the expected
    // value is rounded the same way as the entity's.
    auto product = [](const YxMatrix &iFirst, const YxMatrix &iSecond) {
        YxMatrix result;
        Yx3DMultiplyMatrix(result, iFirst, iSecond);
        return result;
    };
    // Compares bytes rather than floats, so even 0 and -0 count as different.
    auto same = [](const YxMatrix &iActual, const YxMatrix &iExpected) {
        return std::memcmp(&iActual, &iExpected, sizeof(YxMatrix)) == 0;
    };
    // The parent's world matrix is the first operand and the child's local matrix the second;
    // swapping them gives another matrix.
    EXPECT_TRUE(same(child->GetWorldMatrix(), product(root->GetWorldMatrix(), child->GetLocalMatrix())));
    EXPECT_TRUE(
        same(grandchild->GetWorldMatrix(), product(child->GetWorldMatrix(), grandchild->GetLocalMatrix())));
    // When children are kept, the product runs the other way: the child's world matrix is the
    // fixed one, and its local matrix is derived from the root's new inverse.
    root->Rotate(0.5f, 0.5f, 0.1f, 0.9f, nullptr, TRUE);
    EXPECT_TRUE(
        same(child->GetLocalMatrix(), product(root->GetInverseWorldMatrix(), child->GetWorldMatrix())))
        << "kept in place";
}

// A hierarchy may span two contexts: each entity a move reaches joins the
// moved entities of its own context.
TEST_P(Entity3D, AChildOfAnotherContextJoinsItsOwnMovedEntities) {
    ZMTestContext other;
    ZM2_3D::CreateRenderManager(&other);
    other.FinishCreation();
    ZMRenderManager *otherManager = ZMGetRenderManager(&other);
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *child = static_cast<ZM3dEntity *>(other.CreateObject(ZMCID_3DENTITY, "Child"));
    // The contexts alternate down the chain: root here, child in the other one, grandchild here
    // again. A move that used the root's manager for the whole subtree would pass with two levels
    // of one context but fails with this one.
    ZM3dEntity *grandchild = NewEntity("Grandchild", child);
    child->SetParent(root, FALSE);
    // Creating and attaching the entities can leave entries in the moved lists. A post-process
    // followed by a pre-process, as between two frames, empties both, so what is found later comes
    // from the one move under test.
    for (ZMContext *context : std::vector<ZMContext *>{&Context(), &other}) {
        context->ExecuteManagersPostProcess();
        context->ExecuteManagersPreProcess();
    }
    ASSERT_EQ(Manager()->GetMovedEntities().Size() + otherManager->GetMovedEntities().Size(), 0);
    root->SetPosition(1, 0, 0);
    EXPECT_TRUE(Near(Position(grandchild), YxVector(1, 0, 0)));
    const XObjectPointerArray &here = Manager()->GetMovedEntities(),
                              &there = otherManager->GetMovedEntities();
    EXPECT_TRUE(here.IsHere(root) && here.IsHere(grandchild) && !here.IsHere(child));
    EXPECT_TRUE(there.IsHere(child) && !there.IsHere(root));
    // The other context is a local of this test and goes before the fixture's engine. Both links
    // across the contexts are cut first, so that no entity is left pointing at a parent or child
    // from a context that is gone.
    child->SetParent(nullptr);
    grandchild->SetParent(nullptr);
    other.ClearAll();
    other.ExecuteManagersOnZMEnd();
}

TEST_P(Entity3D, SetPositionPatchesTheInverseAndSetWorldMatrixDropsIt) {
    ZM3dEntity *entity = NewEntity("Inverse");
    entity->SetScale(2.0f, 2.0f, 2.0f);
    // Computes the inverse, so that there is a valid one for the following move to patch.
    entity->GetInverseWorldMatrix();
    entity->SetPosition(4, 0, 0);
    EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_INVERSEWORLDMATVALID, 0u);
    // The point where the entity stands in the world must map to its local origin. This fails if
    // the flag stays set but the inverse still belongs to the position before the move.
    YxVector origin(4, 0, 0), local;
    Yx3DMultiplyMatrixVector(&local, entity->GetInverseWorldMatrix(), &origin);
    EXPECT_TRUE(Near(local, YxVector(0, 0, 0)));
    // Passing the entity its own matrix changes no value, yet the inverse is dropped: the call
    // does not compare, it invalidates.
    entity->SetWorldMatrix(entity->GetWorldMatrix());
    EXPECT_EQ(entity->GetMoveableFlags() & YX_MOVEABLE_INVERSEWORLDMATVALID, 0u);
}

TEST_P(Entity3D, TheInverseHeldWhileItsFlagIsClearedIsTheOnePatchedAtTheLastMoveBefore) {
    ZM3dEntity *entity = NewEntity("Inverse");
    entity->SetScale(2.0f, 2.0f, 2.0f);
    entity->GetInverseWorldMatrix();
    entity->SetPosition(4, 0, 0);
    // Clears the flag alone; the stored inverse, patched for x = 4, stays in memory.
    entity->ModifyMoveableFlags(0, YX_MOVEABLE_INVERSEWORLDMATVALID);
    entity->SetPosition(6, 0, 0);
    // Setting the flag by hand makes the entity trust the stored matrix again without recomputing
    // it. The point (4, 0, 0) therefore maps to 0. An inverse patched or rebuilt for x = 6 would
    // give (4 - 6) / 2 = -1.
    entity->ModifyMoveableFlags(YX_MOVEABLE_INVERSEWORLDMATVALID, 0);
    YxVector origin(4, 0, 0), local;
    Yx3DMultiplyMatrixVector(&local, entity->GetInverseWorldMatrix(), &origin);
    EXPECT_TRUE(Near(local, YxVector(0, 0, 0))) << "the move made while the flag was clear patched nothing";
}

TEST_P(Entity3D, DegenerateTransformsChangeNothingOrStayFinite) {
    ZM3dEntity *entity = NewEntity("Degenerate");
    // A scale of 0 is replaced by 1e-6. The axis keeps a direction that way, which the next
    // SetScale needs to bring it back to length 1.
    entity->SetScale(0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Row(entity->GetLocalMatrix(), 0).Magnitude(), 1e-6f);
    entity->SetScale(1.0f, 1.0f, 1.0f);
    const YxMatrix before = entity->GetWorldMatrix();
    const YxVector axis(0, 1, 0);
    // Both overloads, by axis pointer and by components, must treat so small an angle as no
    // rotation, down to the exact matrix values compared below.
    entity->Rotate(&axis, 1e-8f);
    entity->Rotate(0.0f, 1.0f, 0.0f, 1e-8f);
    // The entity is at the origin looking along +z. One target lies straight behind it and the
    // other along its up axis; LookAt leaves the orientation alone for both rather than build a
    // broken one.
    const YxVector behind(0, 0, -5), above(0, 5, 0);
    entity->LookAt(&behind);
    entity->LookAt(&above);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(entity->GetWorldMatrix()[i][j], before[i][j]) << i << "," << j;
    // An ordinary target still works after the refused ones: the direction becomes about (0.707,
    // 0, 0.707).
    const YxVector ahead(5, 0, 5);
    entity->LookAt(&ahead);
    YxVector dir;
    entity->GetOrientation(&dir, nullptr);
    EXPECT_TRUE(Near(dir, Normalize(ahead)));
}

TEST_P(Entity3D, HierarchyParserWalksTheDescendantsInPreOrder) {
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *a = NewEntity("A", root);
    ZM3dEntity *a1 = NewEntity("A1", a);
    ZM3dEntity *a11 = NewEntity("A11", a1);
    ZM3dEntity *a2 = NewEntity("A2", a);
    ZM3dEntity *b = NewEntity("B", root);
    NewEntity("Outside", nullptr)->SetParent(nullptr);
    std::vector<ZM3dEntity *> walked;
    // The parser keeps no state of its own. Null starts the walk, the entity last returned
    // continues it, and null comes back at the end.
    for (ZM3dEntity *it = root->HierarchyParser(nullptr); it; it = root->HierarchyParser(it))
        walked.push_back(it);
    EXPECT_EQ(walked, (std::vector<ZM3dEntity *>{a, a1, a11, a2, b}));
    std::vector<ZM3dEntity *> under;
    // After a2 there is no child and no sibling left, so the parser climbs. It must stop on
    // reaching a, the entity it was called on, and not go on to its sibling b.
    for (ZM3dEntity *it = a->HierarchyParser(nullptr); it; it = a->HierarchyParser(it))
        under.push_back(it);
    EXPECT_EQ(under, (std::vector<ZM3dEntity *>{a1, a11, a2})) << "the walk ends at the entity";
    EXPECT_EQ(b->HierarchyParser(nullptr), nullptr);
}

TEST_P(Entity3D, AddChildrenKeepsSubHierarchiesWhole) {
    ZM3dEntity *target = NewEntity("Target");
    ZM3dEntity *parent = NewEntity("Parent");
    ZM3dEntity *child = NewEntity("Child", parent);
    ZMObject *mesh = Context().CreateObject(ZMCID_MESH, "NotAnEntity");
    XObjectPointerArray list;
    // The child is listed before its parent on purpose. Taken one by one it would be attached to
    // the target first, giving the target two children; it has to stay under its parent because
    // the parent is in the list too. The mesh and the null are passed over.
    for (ZMObject *object : std::initializer_list<ZMObject *>{child, parent, mesh, nullptr})
        list.PushBack(object);
    EXPECT_TRUE(target->AddChildren(list));
    EXPECT_EQ(parent->GetParent(), target);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(target->GetChildrenCount(), 1);
    // The marker must be clear again on the listed objects, the skipped mesh included, or later
    // code using the same flag would find a stale mark.
    for (ZMObject *object : std::initializer_list<ZMObject *>{child, parent, mesh})
        EXPECT_EQ(object->GetObjectFlags() & ZM_OBJECT_TEMPMARKER, 0u);
}

TEST_P(Entity3D, CheckIfSameKindOfHierarchyComparesShapes) {
    ZM3dEntity *left = NewEntity("Left"), *right = NewEntity("Right");
    EXPECT_TRUE(left->CheckIfSameKindOfHierarchy(right)) << "two leaves";
    EXPECT_FALSE(left->CheckIfSameKindOfHierarchy(nullptr));
    ZM3dEntity *deep = NewEntity("Deep", left);
    NewEntity("DeepChild", deep);
    NewEntity("Flat", left);
    NewEntity("FlatR", right);
    ZM3dEntity *deepR = NewEntity("DeepR", right);
    NewEntity("DeepChildR", deepR);
    // Left holds a child with one child, then a leaf; right holds the leaf first. With FALSE the
    // children may be matched in whatever order they come; with TRUE the first pair already
    // differs, 1 child against 0.
    EXPECT_TRUE(left->CheckIfSameKindOfHierarchy(right, FALSE));
    EXPECT_FALSE(left->CheckIfSameKindOfHierarchy(right, TRUE)) << "the children come in another order";
    NewEntity("Third", right);
    EXPECT_FALSE(left->CheckIfSameKindOfHierarchy(right)) << "2 and 3 children";
}

TEST_P(Entity3D, VisibilityFlagsFollowEachOtherAndHideTheSubtree) {
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *child = NewEntity("Child", root);
    root->Show(ZMHIERARCHICALHIDE);
    EXPECT_NE(root->GetMoveableFlags() & YX_MOVEABLE_HIERARCHICALHIDE, 0u);
    EXPECT_EQ(root->GetMoveableFlags() & YX_MOVEABLE_VISIBLE, 0u);
    // The child was not touched itself: its answer depends on the flags of its parent, so reading
    // its own flags is not enough to know whether it shows.
    EXPECT_TRUE(child->IsHiddenByParent());
    EXPECT_FALSE(child->IsVisible());
    root->Show(ZMSHOW);
    EXPECT_TRUE(child->IsVisible());
    // The visible bit exists twice, in the moveable flags and in the object flags. Both ways of
    // writing the first, ModifyMoveableFlags and SetMoveableFlags, have to carry it over to the
    // second.
    root->ModifyMoveableFlags(0, YX_MOVEABLE_VISIBLE);
    EXPECT_EQ(root->GetObjectFlags() & ZM_OBJECT_VISIBLE, 0u);
    root->SetMoveableFlags(root->GetMoveableFlags() | YX_MOVEABLE_VISIBLE);
    EXPECT_NE(root->GetObjectFlags() & ZM_OBJECT_VISIBLE, 0u);
    // This flag is tied to the z order: setting it moves the entity to 10000, clearing it returns
    // the order to 0.
    root->ModifyMoveableFlags(YX_MOVEABLE_RENDERFIRST, 0);
    EXPECT_EQ(root->GetZOrder(), 10000);
    root->ModifyMoveableFlags(0, YX_MOVEABLE_RENDERFIRST);
    EXPECT_EQ(root->GetZOrder(), 0);
    root->SetZOrder(-20000);
    EXPECT_EQ(root->GetZOrder(), -10000) << "clamped";
    root->SetPickable(FALSE);
    EXPECT_EQ(root->IsPickable(), 0);
    root->IgnoreAnimations();
    // Returns the flag's own bit and not 1, so callers should test for nonzero rather than compare
    // with TRUE.
    EXPECT_EQ(root->AreAnimationIgnored(), 0x400);
}

TEST_P(Entity3D, AMoveInvalidatesTheCachedBoxesUpwards) {
    ZM3dEntity *root = NewEntity("Root");
    ZM3dEntity *child = NewEntity("Child", root);
    ZM3dEntity *grandchild = NewEntity("Grandchild", child);
    const ZMDWORD cached = ZM_SCENEGRAPHNODE_BOXCACHED | ZM_SCENEGRAPHNODE_BOXNOTEMPTY;
    // Sets up the cached state by hand, without computing boxes: root and grandchild claim a box,
    // the child between them does not. ModifyFlags takes the bits to add first, then those to
    // remove.
    root->GetSceneGraphNode()->ModifyFlags(cached, 0);
    child->GetSceneGraphNode()->ModifyFlags(0, cached);
    grandchild->GetSceneGraphNode()->ModifyFlags(cached, 0);
    grandchild->SetPosition(1, 0, 0);
    EXPECT_EQ(grandchild->GetSceneGraphNode()->GetFlags() & cached, 0u);
    EXPECT_EQ(root->GetSceneGraphNode()->GetFlags() & cached, cached)
        << "the walk stops at a parent without a box";
    // Now the child claims a box, while the grandchild's own bits are still clear from the
    // previous move. The walk reaches the root all the same, so a missing box stops it at a parent
    // but not at the moved node itself.
    child->GetSceneGraphNode()->ModifyFlags(cached, 0);
    grandchild->SetPosition(2, 0, 0);
    EXPECT_EQ(root->GetSceneGraphNode()->GetFlags() & cached, 0u);
}

TEST_P(Entity3D, ADeletedParentLeavesItsChildrenWhereTheyAre) {
    ZM3dEntity *root = NewEntity("Root");
    root->SetPosition(5, 0, 0);
    ZM3dEntity *middle = NewEntity("Middle", root);
    ZM3dEntity *child = NewEntity("Child", middle);
    // The position is in world space: middle stands at 5, so the child's local x becomes 2. After
    // the deletion the child must be at 7; keeping its local matrix instead would put it at 2.
    child->SetPosition(7, 0, 0);
    Context().DestroyObject(middle);
    // The child goes to the top of the hierarchy and is not handed to its grandparent, neither as
    // an entity nor as a scene graph node.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(Near(Position(child), YxVector(7, 0, 0)));
    EXPECT_EQ(root->GetChildrenCount(), 0);
    EXPECT_EQ(child->GetSceneGraphNode()->GetParent(), &Manager()->GetSceneGraphRoot());
    EXPECT_EQ(root->GetSceneGraphNode()->GetChildCount(), 0);
}

TEST_P(Entity3D, ADeletedMeshLeavesTheMeshListAndTheCurrentMesh) {
    ZM3dEntity *entity = NewEntity("Shown");
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Shape"));
    ZMMesh *other = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Other"));
    entity->SetCurrentMesh(mesh);
    entity->AddMesh(other);
    EXPECT_TRUE(entity->IsObjectUsed(mesh, ZMCID_MESH));
    Context().DestroyObject(mesh);
    // The current mesh becomes null; the entity does not fall back on the other mesh it still
    // lists.
    EXPECT_EQ(entity->GetCurrentMesh(), nullptr);
    EXPECT_EQ(entity->GetMeshCount(), 1);
    EXPECT_EQ(entity->GetMesh(0), other);
}

// An entity holding nothing goes alone; one holding what the options or the
// defaults collect takes it along, however often the two kinds alternate.
TEST_P(Entity3D, ADestroyedEntityTakesAlongWhatItsCollectionGathers) {
    enum Holding { kNothing, kAnimation, kMesh, kChild };
    struct Case {
        Holding holding;
        ZMDWORD options; // for 3D entities; 0 for the defaults
        bool takenAlong;
    } cases[] = {
        {kNothing, 0, false}, {kAnimation, 0, true}, {kMesh, 0, false},    {kMesh, 1, true},
        {kChild, 0, false},   {kChild, 2, true},     {kNothing, 3, false},
    };
    // Baseline for the node count checked after each case, so the test does not depend on what the
    // engine put under the root beforehand.
    const int roots = Manager()->GetSceneGraphRoot().GetChildCount();
    for (int round = 0; round < 3; ++round)
        for (const Case &c : cases) {
            ZM3dEntity *entity = NewEntity(nullptr);
            ZM_ID held = 0;
            if (c.holding == kAnimation) {
                ZMObject *animation = Context().CreateObject(ZMCID_OBJECTANIMATION, nullptr);
                entity->AddObjectAnimation(static_cast<ZMSceneObject *>(animation));
                held = animation->GetID();
            } else if (c.holding == kMesh) {
                ZMObject *mesh = Context().CreateObject(ZMCID_MESH, nullptr);
                entity->AddMesh(static_cast<ZMMesh *>(mesh));
                held = mesh->GetID();
            } else if (c.holding == kChild) {
                held = NewEntity(nullptr, entity)->GetID();
            }
            ZMDependencies dependencies;
            // The options are indexed by class ID, so the array must reach the index of the 3D
            // entity class, hence the + 1. The other classes get 0.
            dependencies.m_Options.Resize(ZMCID_3DENTITY + 1);
            dependencies.m_Options.Fill(0);
            dependencies.m_Options[ZMCID_3DENTITY] = c.options;
            // Read before the deletion, because the entity pointer may not be used afterwards.
            const ZM_ID id = entity->GetID();
            EXPECT_EQ(Context().DestroyObject(entity, 0, c.options ? &dependencies : nullptr), ZMERR_OK);
            EXPECT_EQ(Context().GetObject(id), nullptr);
            if (held) {
                EXPECT_EQ(Context().GetObject(held) == nullptr, c.takenAlong)
                    << "holding " << c.holding << " with options " << c.options;
                // Removes what survived, before the count below. A child that was not taken along
                // has moved under the scene graph root and would make the count one too high.
                Context().DestroyObjectByID(held, 0, nullptr);
            }
            EXPECT_EQ(Manager()->GetSceneGraphRoot().GetChildCount(), roots) << "no node is left behind";
        }
}

// Entities of every kind start a cache line, and each block goes back whole
// whatever the order of the deletions.
TEST_P(Entity3D, EntitiesOfEveryKindStartACacheLineAndGoInAnyOrder) {
    const ZM_CLASSID kinds[] = {ZMCID_3DENTITY,    ZMCID_CAMERA,      ZMCID_TARGETCAMERA, ZMCID_LIGHT,
                                ZMCID_TARGETLIGHT, ZMCID_3DOBJECT,    ZMCID_BODYPART,     ZMCID_CHARACTER,
                                ZMCID_PLACE,       ZMCID_CURVE,       ZMCID_CURVEPOINT,   ZMCID_SPRITE3D,
                                ZMCID_GRID,        ZMCID_3DPOINTCLOUD};
    std::vector<ZMObject *> made;
    for (int round = 0; round < 3; ++round)
        for (ZM_CLASSID kind : kinds) {
            ZMObject *entity = Context().CreateObject(kind, nullptr);
            ASSERT_NE(entity, nullptr) << kind;
            EXPECT_EQ(entity->GetClassID(), kind);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(entity) % ZM3dEntity::kBlockAlignment, 0u) << kind;
            made.push_back(entity);
        }
    // Every third one, then the others from the newest back.
    for (size_t i = 0; i < made.size(); i += 3) {
        // 14 kinds times 3 rounds make 42 objects, of which this pass deletes 14. As 14 is not a
        // multiple of 3, the step falls on other kinds in each round, and every kind loses exactly
        // one object here.
        EXPECT_EQ(Context().DestroyObject(made[i]), ZMERR_OK);
        // Marks the slot as done, so the pass below does not delete the same object twice.
        made[i] = nullptr;
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (*it) {
            EXPECT_EQ(Context().DestroyObject(*it), ZMERR_OK);
        }
    EXPECT_EQ(Context().GetObjectsCountByClassID(ZMCID_3DENTITY), 0);
}

TEST_P(Entity3D, ACopyTakesTheSourcesPlaceMeshesAndFlags) {
    ZM3dEntity *parent = NewEntity("Parent");
    ZM3dEntity *source = NewEntity("Source", parent);
    source->SetPosition(1, 2, 3);
    source->SetZOrder(12);
    source->SetFlags(ZM_3DENTITY_FRAME);
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Shape"));
    source->SetCurrentMesh(mesh);
    ZM3dEntity *copy = static_cast<ZM3dEntity *>(Context().CopyObject(source));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME));
    EXPECT_TRUE(Near(Position(copy), YxVector(1, 2, 3)));
    EXPECT_EQ(copy->GetZOrder(), 12);
    // The copy becomes a sibling of the source. With the parent at the origin, its world position
    // matches too.
    EXPECT_EQ(copy->GetParent(), parent);
    // Asks just that the copy has a current mesh; whether it is the source's own or another one is
    // left open.
    ASSERT_NE(copy->GetCurrentMesh(), nullptr);
    EXPECT_EQ(copy->GetMeshCount(), 1);
}

TEST_P(Entity3D, WithDependenciesAScenesTakesTheMeshesAndChildrenButGivesBackOnlyTheMeshes) {
    ZMScene *scene = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, "Scene"));
    ASSERT_NE(scene, nullptr);
    ZM3dEntity *entity = NewEntity("Entity");
    ZM3dEntity *child = NewEntity("Child", entity);
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Shape"));
    entity->SetCurrentMesh(mesh);
    entity->AddToScene(scene, FALSE);
    EXPECT_TRUE(entity->IsInScene(scene));
    EXPECT_FALSE(mesh->IsInScene(scene)) << "no dependencies";
    // The entity is in the scene already, yet the call must still go through its meshes and
    // children. An early return for a member would leave them out.
    entity->AddToScene(scene, TRUE);
    EXPECT_TRUE(mesh->IsInScene(scene));
    EXPECT_TRUE(child->IsInScene(scene));
    entity->RemoveFromScene(scene, TRUE);
    EXPECT_FALSE(entity->IsInScene(scene));
    EXPECT_FALSE(mesh->IsInScene(scene));
    EXPECT_TRUE(child->IsInScene(scene)) << "children stay";
}

TEST_P(Entity3D, MemoryOccupationCountsWhatTheEntityHolds) {
    ZM3dEntity *entity = NewEntity("Counted");
    // The checks use differences from this value, so the size of a bare entity can change without
    // touching the test. A pointer counts as 4 bytes.
    const int bare = entity->GetMemoryOccupation();
    NewEntity("Child", entity);
    EXPECT_EQ(entity->GetMemoryOccupation() - bare, 4) << "one pointer once it has children";
    entity->AddMesh(static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Shape")));
    EXPECT_EQ(entity->GetMemoryOccupation() - bare, 4 + 8) << "two slots of the mesh list";
}

// Frames as the context runs them: the render manager's pre-process, the
// behaviors (here the test's function), the post-process.
class Frames : public Entity3D {
protected:
    // Copies the link in force and replaces one callback, so the others keep working. The lambda
    // captures nothing and finds the fixture through g_Frames, which therefore has to be set
    // before the link is installed and before Play.
    Frames() : m_Link(ZMGetBehaviorLibraryLink()) {
        m_Behaviors = *m_Link.GetPrevious();
        m_Behaviors.ExecuteBehaviorFrame = [](ZMContext *, float) { g_Frames->m_Behavior(); };
        g_Frames = this;
        ZMSetBehaviorLibraryLink(&m_Behaviors);
        Context().Play();
    }
    ~Frames() override { g_Frames = nullptr; }

    // Stores the function first, then runs one full frame, during which the replaced callback
    // calls it. The function may capture the test's locals by reference, since it runs before this
    // returns.
    void Frame(std::function<void()> iBehavior) {
        m_Behavior = std::move(iBehavior);
        Context().Process();
    }

    static Frames *g_Frames;
    ZMBehaviorLibraryLink m_Behaviors;
    // Declared after m_Behaviors and so destroyed before it: the table handed to the library still
    // exists while the scoped link goes away.
    ZMScopedBehaviorLibraryLink m_Link;
    std::function<void()> m_Behavior;
};

Frames *Frames::g_Frames = nullptr;

TEST_P(Frames, HasMovedLastsFromTheMoveToTheNextFramesBehaviors) {
    ZM3dEntity *entity = NewEntity("Mover");
    ZM3dEntity *late = NewEntity("Late");
    // An empty frame first, so that entries left by creating the entities do not mix with the
    // moves counted below.
    Frame([] {});
    ZMDWORD atStart = 0;
    Frame([&] {
        entity->SetPosition(1, 0, 0);
        entity->Translate(1, 0, 0);
        entity->Rotate(0.0f, 1.0f, 0.0f, 0.5f);
    });
    EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_HASMOVED, 0u) << "while frame n draws";
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 1) << "one entry for three moves";
    // Moves between two frames, after the post-process of the one just run. The flag must then
    // last through the next frame's behaviors, or they would miss the move; the frame after that
    // clears it.
    late->SetPosition(3, 0, 0);
    Frame([&] { atStart = late->GetMoveableFlags() | (entity->GetMoveableFlags() << 1); });
    EXPECT_EQ(atStart & (YX_MOVEABLE_HASMOVED << 1), 0u) << "clear when frame n + 1's behaviors start";
    EXPECT_NE(atStart & YX_MOVEABLE_HASMOVED, 0u) << "moved after the post-process: still set";
    Frame([] {});
    EXPECT_EQ(late->GetMoveableFlags() & YX_MOVEABLE_HASMOVED, 0u);
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 0);
}

TEST_P(Frames, TheLastFrameMatrixIsTheWorldMatrixTheFrameStartedWith) {
    ZM3dEntity *entity = NewEntity("Tracked");
    entity->SetPosition(1, 0, 0);
    entity->SetFlags(ZM_3DENTITY_UPDATELASTFRAME);
    // Compares addresses: with no matrix stored yet, the call returns the world matrix itself, so
    // the result follows later moves.
    EXPECT_EQ(&entity->GetLastFrameMatrix(), &entity->GetWorldMatrix()) << "before a frame has passed";
    YxVector seen;
    Frame([&] {
        // Read before the move inside the same behavior. The value stays at x = 1 after the entity
        // goes to 2, and turns to 2 when the next frame starts.
        seen = Row(entity->GetLastFrameMatrix(), 3);
        entity->SetPosition(2, 0, 0);
    });
    EXPECT_TRUE(Near(seen, YxVector(1, 0, 0)));
    EXPECT_TRUE(Near(Row(entity->GetLastFrameMatrix(), 3), YxVector(1, 0, 0))) << "the start of the frame";
    Frame([] {});
    EXPECT_TRUE(Near(Row(entity->GetLastFrameMatrix(), 3), YxVector(2, 0, 0)));
    const int tracked = entity->GetMemoryOccupation();
    entity->SetFlags(0);
    // 16 floats of 4 bytes make 64. From here on, the call falls back on the world matrix, as
    // before the first frame.
    EXPECT_EQ(tracked - entity->GetMemoryOccupation(), 64) << "the matrix is freed";
    EXPECT_EQ(&entity->GetLastFrameMatrix(), &entity->GetWorldMatrix());
}

INSTANTIATE_TEST_SUITE_P(MathPaths, Entity3D, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &iInfo) {
                             return iInfo.param ? "SSE" : "Plain";
                         });
// Frames is a suite of its own, so the instantiation above does not cover its tests although it
// derives from Entity3D.
INSTANTIATE_TEST_SUITE_P(MathPaths, Frames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &iInfo) {
                             return iInfo.param ? "SSE" : "Plain";
                         });
