/*
 * Checks how a 3D entity's boxes, radius, frustum flags, draw decisions, depth order and ray hits
 * follow from its mesh, its matrix and a user-set box. The fixture makes entities and small meshes
 * in an engine that is new for each test. A test changes one input, reads the result, then changes
 * the next, so later expectations rest on the state left by earlier lines and the calls cannot be
 * reordered freely.
 */
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected,
                                float iTolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(iActual[i] - iExpected[i]) > iTolerance)
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

// Entities and meshes of a render engine whose one render context draws on
// a recording rasterizer: 64 x 64 pixels, the camera at the origin looking
// down +z.
class EntityBounds : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Recording.Context(); }
    ZM3dEntity *NewEntity(const char *iName) {
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    // The axis-aligned cube from -h to h, as twelve faces.
    ZMMesh *NewCube(const char *iName, float h = 1.0f) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(8);
        for (int k = 0; k < 8; ++k) {
            // The bits of k choose the signs: 4 for x, 2 for y, 1 for z. So k = 5 is (h, -h, h),
            // and vertex 7 is the (h, h, h) corner that the box test moves.
            YxVector corner(k & 4 ? h : -h, k & 2 ? h : -h, k & 1 ? h : -h);
            mesh->SetVertexPosition(k, &corner);
        }
        // Wound so that the cross product of a face's first edge and its edge to the third vertex
        // points out of the cube. For {0, 1, 3} with h = 1 the edges are (0, 0, 2) and (0, 2, 2),
        // giving (-4, 0, 0) on the x = -1 side.
        static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        mesh->SetFaceCount(12);
        for (int f = 0; f < 12; ++f)
            mesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
        return mesh;
    }
    // A square of side 2 in the entity's xy plane, facing -z.
    ZMMesh *NewQuad(const char *iName) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(4);
        for (int k = 0; k < 4; ++k) {
            YxVector corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, 0.0f);
            mesh->SetVertexPosition(k, &corner);
        }
        mesh->SetFaceCount(2);
        // Here bit 1 of the index picks x and bit 2 picks y. Vertices 0, 2, 1 give edges (0, 2, 0)
        // and (2, 0, 0), whose cross product is (0, 0, -4), hence the facing towards -z.
        mesh->SetFaceVertexIndex(0, 0, 2, 1);
        mesh->SetFaceVertexIndex(1, 1, 2, 3);
        return mesh;
    }
    ZMDWORD NodeFlags(ZM3dEntity *iEntity) { return iEntity->GetSceneGraphNode()->GetFlags(); }

    // Comes before the two members below because their initializers read from it, and members are
    // initialized in declaration order.
    ZMRecordingRenderContext m_Recording;
    ZMRasterizerCallLog &m_Log = m_Recording.Log();
    ZM2_3D::ZMRenderContext *m_RenderContext = m_Recording.RenderContext();
};

// Follows one entity through its mesh list. The cubes differ in size (1 and 2) and the user box
// reaches 5, so the Max of the box alone tells which source it came from.
TEST_F(EntityBounds, MeshListKeepsTheCurrentMeshAndItsUserBoxAsDocumented) {
    ZM3dEntity *entity = NewEntity("E");
    ZMMesh *a = NewCube("A"), *b = NewCube("B", 2.0f);
    // The return value is the mesh that was current before the call, hence null here and the mesh
    // itself on the repeat. Making a mesh current also puts it in the list, which is why the count
    // is 1 without an AddMesh.
    EXPECT_EQ(entity->SetCurrentMesh(a), nullptr);
    EXPECT_EQ(entity->SetCurrentMesh(a), a) << "already current: nothing changes";
    EXPECT_EQ(entity->GetMeshCount(), 1);
    EXPECT_EQ(entity->AddMesh(a), ZMERR_OK);
    EXPECT_EQ(entity->GetMeshCount(), 1) << "not added twice";
    const YxBbox user(YxVector(-5, -5, -5), YxVector(5, 5, 5));
    entity->SetBoundingBox(&user, TRUE);
    entity->SetCurrentMesh(nullptr);
    EXPECT_TRUE(Near(entity->GetBoundingBox(TRUE).Max, user.Max)) << "null keeps the user box";
    entity->SetCurrentMesh(b);
    EXPECT_TRUE(Near(entity->GetBoundingBox(TRUE).Max, YxVector(2, 2, 2))) << "another mesh drops it";
    EXPECT_EQ(entity->GetMeshCount(), 2);
    // This cube was never in the entity's list, so the call must report a bad parameter and leave
    // the count alone.
    EXPECT_EQ(entity->RemoveMesh(NewCube("C")), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(entity->GetMeshCount(), 2);
    // The mesh removed here is the current one, which forces the entity to choose a replacement;
    // the last removal then leaves none.
    EXPECT_EQ(entity->RemoveMesh(b), ZMERR_OK);
    EXPECT_EQ(entity->GetCurrentMesh(), a) << "the first mesh left becomes current";
    EXPECT_EQ(entity->RemoveMesh(a), ZMERR_OK);
    EXPECT_EQ(entity->GetCurrentMesh(), nullptr);
    EXPECT_EQ(entity->GetMesh(0), nullptr);
}

TEST_F(EntityBounds, BoxesFollowTheMeshAndTheMatrixUntilAUserBoxIsSet) {
    ZM3dEntity *entity = NewEntity("E");
    ZMMesh *mesh = NewCube("A");
    entity->SetCurrentMesh(mesh);
    entity->SetPosition(10.0f, 0.0f, 0.0f);
    // The cube reaches from -1 to 1, so at x = 10 its world box starts at 9.
    EXPECT_TRUE(Near(entity->GetBoundingBox().Min, YxVector(9, -1, -1)));
    YxVector far(3, 0, 0);
    // Moves the (1, 1, 1) corner in to (3, 0, 0). The local Max becomes (3, 1, 1), as other
    // corners still reach y = 1 and z = 1, and the position adds 10 to x.
    mesh->SetVertexPosition(7, &far);
    EXPECT_TRUE(Near(entity->GetBoundingBox().Max, YxVector(13, 1, 1))) << "a mesh edit is seen";

    const YxBbox user(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(entity->SetBoundingBox(&user, TRUE));
    YxVector farther(6, 0, 0);
    // Would push the mesh's box to x = 6. The user box hides this edit until it is dropped, and
    // then the box must show it.
    mesh->SetVertexPosition(7, &farther);
    EXPECT_TRUE(Near(entity->GetBoundingBox(TRUE).Max, user.Max)) << "the user box survives mesh edits";
    EXPECT_TRUE(Near(entity->GetBoundingBox().Max, YxVector(10.5f, 0.5f, 0.5f)));
    // Null removes the user box, so the next read comes from the mesh as it is now, not as it was
    // when the user box was set.
    entity->SetBoundingBox(nullptr);
    EXPECT_TRUE(Near(entity->GetBoundingBox(TRUE).Max, YxVector(6, 1, 1)));

    const YxBbox world(YxVector(0, 0, 0), YxVector(1, 1, 1));
    // FALSE says the box is given in world space. The entity stands at x = 10, so the world corner
    // 0 reads back as -10 in local space.
    entity->SetBoundingBox(&world, FALSE);
    EXPECT_TRUE(Near(entity->GetBoundingBox(TRUE).Min, YxVector(-10, 0, 0))) << "a world box in local space";
}

TEST_F(EntityBounds, RadiusAndBarycenterOfScaledAndMeshlessEntities) {
    ZM3dEntity *entity = NewEntity("E");
    entity->SetPosition(1.0f, 2.0f, 3.0f);
    YxVector center;
    // FALSE reports that there is no box to take a centre from, yet the output is still written,
    // with the entity's position.
    EXPECT_FALSE(entity->GetBaryCenter(&center));
    EXPECT_TRUE(Near(center, YxVector(1, 2, 3)));
    EXPECT_EQ(entity->GetRadius(), 0.0f) << "no mesh: no valid box";

    // A cube corner lies sqrt(3) times h from the centre, so this h gives a mesh radius of 1. The
    // entity's radius is then simply the largest scale factor, 4.
    ZMMesh *mesh = NewCube("A", 1.0f / std::sqrt(3.0f));
    entity->SetCurrentMesh(mesh);
    ASSERT_NEAR(mesh->GetRadius(), 1.0f, 1e-5f);
    entity->SetScale(2.0f, 3.0f, 4.0f);
    EXPECT_NEAR(entity->GetRadius(), 4.0f, 1e-5f);
    EXPECT_TRUE(entity->GetBaryCenter(&center));
    EXPECT_TRUE(Near(center, YxVector(1, 2, 3)));

    ZM3dEntity *boxOnly = NewEntity("F");
    // The extents are 2, 6 and 4. This entity has no mesh, so the radius can come from nothing but
    // the box: 6 / 2 = 3.
    const YxBbox user(YxVector(0, 0, 0), YxVector(2, 6, 4));
    boxOnly->SetBoundingBox(&user, FALSE);
    EXPECT_NEAR(boxOnly->GetRadius(), 3.0f, 1e-5f) << "half the largest extent of the user box";
}

TEST_F(EntityBounds, HierarchicalBoxEnclosesTheDescendants) {
    ZM3dEntity *parent = NewEntity("P"), *child = NewEntity("C");
    parent->SetCurrentMesh(NewCube("A"));
    child->SetCurrentMesh(NewCube("B"));
    child->SetParent(parent, FALSE);
    parent->SetPosition(0.0f, 0.0f, 10.0f);
    // Placed relative to the parent, so the child's world centre is (5, 0, 10). Its cube spans x
    // from 4 to 6 and z from 9 to 11, which extends the parent's box to x = 6.
    child->SetPosition(5.0f, 0.0f, 0.0f, parent);
    EXPECT_TRUE(Near(parent->GetHierarchicalBox().Max, YxVector(6, 1, 11)));
    EXPECT_TRUE(Near(parent->GetHierarchicalBox(TRUE).Min, YxVector(-1, -1, -1)));
    // The same subtree seen from the parent's own frame: its z offset of 10 drops out, leaving 1.
    EXPECT_TRUE(Near(parent->GetHierarchicalBox(TRUE).Max, YxVector(6, 1, 1)));
    // The box was already computed above, so a stale result would still end at x = 6. The new one
    // has to start at -8 - 1 = -9.
    child->SetPosition(-8.0f, 0.0f, 0.0f, parent);
    EXPECT_TRUE(Near(parent->GetHierarchicalBox().Min, YxVector(-9, -1, 9)))
        << "a child's move invalidates it";
    EXPECT_TRUE(Near(child->GetHierarchicalBox(TRUE).Max, YxVector(1, 1, 1))) << "a leaf: its local box";
}

TEST_F(EntityBounds, FrustumTestsSetTheNodeFlagsAndTheExtents) {
    // A node value of 0 means neither flag is set: the cube at x = 4 crosses a side of the view,
    // so it is visible without being wholly inside. The last two lie behind the camera and far off
    // to the side.
    struct Case {
        YxVector position;
        BOOL visible;
        ZMDWORD node;
    } cases[] = {
        {YxVector(0, 0, 10), TRUE, ZM_SCENEGRAPHNODE_ALLINSIDE},
        {YxVector(4, 0, 10), TRUE, 0},
        {YxVector(0, 0, -10), FALSE, ZM_SCENEGRAPHNODE_ALLOUTSIDE},
        {YxVector(50, 0, 10), FALSE, ZM_SCENEGRAPHNODE_ALLOUTSIDE},
    };
    for (const Case &c : cases) {
        // A new entity per case keeps the flags of one case from leaking into the next.
        ZM3dEntity *entity = NewEntity("E");
        entity->SetCurrentMesh(NewCube("A"));
        entity->SetPosition(&c.position);
        // The 1 asks for the screen extents as well. They are marked up to date even for cubes
        // that turn out not to be visible.
        EXPECT_EQ(entity->IsInViewFrustrum(m_RenderContext, 1), c.visible)
            << c.position.x << " " << c.position.z;
        EXPECT_EQ(NodeFlags(entity) & (ZM_SCENEGRAPHNODE_ALLINSIDE | ZM_SCENEGRAPHNODE_ALLOUTSIDE), c.node);
        EXPECT_EQ(entity->IsAllInsideFrustrum(), c.node == ZM_SCENEGRAPHNODE_ALLINSIDE);
        EXPECT_TRUE(entity->GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE);
    }

    ZM3dEntity *entity = NewEntity("Extents");
    entity->SetCurrentMesh(NewCube("A"));
    entity->SetPosition(0.0f, 0.0f, 10.0f);
    ASSERT_TRUE(entity->IsInViewFrustrum(m_RenderContext, 1));
    YxRect extents;
    entity->GetRenderExtents(extents);
    // The viewport is 64 pixels wide and the cube is on the view axis, so its extents must lie on
    // both sides of 32.
    EXPECT_LT(extents.left, 32.0f);
    EXPECT_GT(extents.right, 32.0f);
    EXPECT_GT(extents.left, 0.0f);
    entity->SetPosition(0.0f, 0.0f, 20.0f);
    // The entity has moved, but without the extents flag the test must leave the old rectangle as
    // it was.
    ASSERT_TRUE(entity->IsInViewFrustrum(m_RenderContext, 0));
    YxRect kept;
    entity->GetRenderExtents(kept);
    EXPECT_EQ(kept.left, extents.left) << "flags 0 leave the extents";
    // At twice the distance the cube looks smaller and its left edge moves towards the centre.
    // Merging with the old rectangle would keep the old left edge and fail the next check.
    ASSERT_TRUE(entity->IsInViewFrustrum(m_RenderContext, 1));
    entity->GetRenderExtents(kept);
    EXPECT_GT(kept.left, extents.left) << "rebuilt from scratch, smaller further away";
}

TEST_F(EntityBounds, AnEmptyMeshIsNeverVisibleAndLeavesTheNodeFlags) {
    ZM3dEntity *entity = NewEntity("E");
    entity->SetCurrentMesh(NewCube("A"));
    entity->SetPosition(0.0f, 0.0f, -10.0f);
    // Puts the outside flag on the node so that there is something to preserve.
    ASSERT_FALSE(entity->IsInViewFrustrum(m_RenderContext));
    entity->GetCurrentMesh()->SetVertexCount(0);
    // In front of the camera, where a cube would be found visible. The FALSE that follows can
    // therefore come only from the mesh having no vertices.
    entity->SetPosition(0.0f, 0.0f, 10.0f);
    EXPECT_FALSE(entity->IsInViewFrustrum(m_RenderContext));
    EXPECT_TRUE(entity->IsAllOutsideFrustrum()) << "left as the last test set it";
}

TEST_F(EntityBounds, WorldMatrixIsSentUnlessTheCallerSetIt) {
    ZM3dEntity *entity = NewEntity("E");
    entity->SetCurrentMesh(NewCube("A"));
    // Drops whatever the setup sent, so the counts below belong to the two frustum tests.
    m_Log.Clear();
    // With 0x100 the caller vouches that the world matrix is already set. The log is not cleared
    // before the second call, so its count of 1 also confirms that this one sent nothing.
    entity->IsInViewFrustrum(m_RenderContext, 0x100);
    EXPECT_EQ(m_Log.Count("SetTransformMatrix"), 0);
    entity->IsInViewFrustrum(m_RenderContext, 0);
    EXPECT_EQ(m_Log.Count("SetTransformMatrix"), 1);
}

TEST_F(EntityBounds, HierarchicTestUsesTheWholeSubtree) {
    ZM3dEntity *parent = NewEntity("P"), *child = NewEntity("C");
    parent->SetCurrentMesh(NewCube("A"));
    child->SetCurrentMesh(NewCube("B"));
    child->SetParent(parent, FALSE);
    parent->SetPosition(0.0f, 0.0f, -10.0f);
    // No reference is given, so this is a world position: the child is in front of the camera
    // while its parent is behind. The box around both runs from z = -11 to 21 and passes through
    // the eye, hence neither all inside nor all outside.
    child->SetPosition(0.0f, 0.0f, 20.0f);
    EXPECT_FALSE(parent->IsInViewFrustrum(m_RenderContext));
    EXPECT_TRUE(parent->IsInViewFrustrumHierarchic(m_RenderContext)) << "the child is in view";
    EXPECT_FALSE(parent->IsAllOutsideFrustrum());
    EXPECT_FALSE(parent->IsAllInsideFrustrum()) << "only partly inside";
}

TEST_F(EntityBounds, DrawDecisionsFollowFlagsMeshAndCallbacks) {
    ZM3dEntity *entity = NewEntity("E");
    EXPECT_FALSE(entity->NeedsRendering()) << "nothing to draw";
    EXPECT_FALSE(entity->RendersLast());
    ZMMesh *mesh = NewCube("A");
    entity->SetCurrentMesh(mesh);
    EXPECT_TRUE(entity->NeedsRendering());
    mesh->SetTransparent(TRUE);
    EXPECT_TRUE(entity->RendersLast());
    // The first argument holds flags to set, the second flags to clear. The mesh is still
    // transparent here, so this shows that the render-first flag outranks transparency.
    entity->ModifyMoveableFlags(YX_MOVEABLE_RENDERFIRST, 0);
    EXPECT_FALSE(entity->RendersLast()) << "render-first wins";
    entity->ModifyMoveableFlags(0, YX_MOVEABLE_RENDERFIRST);
    // Opaque again, so the next result can come only from the render-last flag.
    mesh->SetTransparent(FALSE);
    entity->ModifyMoveableFlags(YX_MOVEABLE_RENDERLAST, 0);
    EXPECT_TRUE(entity->RendersLast());
    mesh->Show(ZMHIDE);
    EXPECT_FALSE(entity->NeedsRendering()) << "hidden mesh, no callbacks";
    // The callback does nothing on purpose: that it is registered is enough to make the entity
    // need rendering.
    entity->AttachPreRenderCallBack([](ZMRenderContext *, ZMRenderObject *, void *) {}, nullptr);
    EXPECT_TRUE(entity->NeedsRendering()) << "a callback record draws";
    // Clearing the visible flag wins even over the registered callback.
    entity->ModifyMoveableFlags(0, YX_MOVEABLE_VISIBLE);
    EXPECT_FALSE(entity->NeedsRendering());
}

TEST_F(EntityBounds, DepthOrderOfFlatAndSolidEntities) {
    const YxVector eye(0, 0, 0);
    ZM3dEntity *quad = NewEntity("Quad");
    quad->SetCurrentMesh(NewQuad("Q"));
    quad->SetPosition(0.0f, 0.0f, 10.0f);
    ZM3dEntity *front = NewEntity("Front"), *behind = NewEntity("Behind");
    front->SetCurrentMesh(NewCube("A", 0.5f));
    behind->SetCurrentMesh(NewCube("B", 0.5f));
    front->SetPosition(0.0f, 0.0f, 5.0f);
    behind->SetPosition(0.0f, 0.0f, 15.0f);
    // The quad lies in the plane z = 10, with the eye and the front cube on one side and the other
    // cube behind it. The test fixes no sign for this answer; it needs it nonzero and reversed for
    // the cube on the far side.
    const int inFront = quad->CompareDepth(front, &eye);
    EXPECT_NE(inFront, 0);
    EXPECT_EQ(quad->CompareDepth(behind, &eye), -inFront) << "the plane decides the side";
    EXPECT_EQ(front->CompareDepth(behind, &eye),
              front->GetBoundingBox().Classify(behind->GetBoundingBox(), eye))
        << "solid: the boxes decide";
}

TEST_F(EntityBounds, RayIntersectionWorksInTheReferenceFrame) {
    ZM3dEntity *entity = NewEntity("E");
    YxVector from(0, 0, 0), to(0, 0, 20);
    YxIntersectionDesc desc;
    // A marker value: if it is still there after the call, a ray test without a mesh wrote nothing
    // to the distance.
    desc.Distance = -7.0f;
    EXPECT_EQ(entity->RayIntersection(&from, &to, &desc), 0) << "no mesh";
    EXPECT_EQ(desc.Distance, -7.0f) << "untouched";

    entity->SetCurrentMesh(NewCube("A"));
    entity->SetPosition(0.0f, 0.0f, 10.0f);
    // Doubling the cube makes it span z from 8 to 12, so a ray from the origin enters after 8
    // units.
    entity->SetScale(2.0f, 2.0f, 2.0f);
    ASSERT_GT(entity->RayIntersection(&from, &to, &desc, nullptr, ZMRAYINTERSECTION_SEGMENT), 0);
    EXPECT_EQ(desc.Object, entity);
    EXPECT_NEAR(desc.Distance, 8.0f, 1e-4f) << "in world units: the scaled cube's face at z = 8";

    // Passing the entity as reference puts both points in its unscaled space. From z = -5 to the
    // face at -1 is 4; measuring in world units would double it to 8.
    YxVector localFrom(0, 0, -5), localTo(0, 0, 5);
    ASSERT_GT(entity->RayIntersection(&localFrom, &localTo, &desc, entity, ZMRAYINTERSECTION_SEGMENT), 0);
    EXPECT_NEAR(desc.Distance, 4.0f, 1e-4f) << "the entity's own frame: the face at z = -1";

    // At x = 5 the ray passes beside the scaled cube, which reaches only to x = 2.
    YxVector missFrom(5, 0, 0), missTo(5, 0, 20);
    EXPECT_EQ(entity->RayIntersection(&missFrom, &missTo, &desc, nullptr, ZMRAYINTERSECTION_SEGMENT), 0);
}

} // namespace
