// The intersection test blocks answer in graphs, frame by frame.

#include "CollisionBlocksFixture.h"
#include "blocks/collision/CollisionBlocks.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/entities/ZMCamera.h"

#include <cmath>
#include <string>

namespace {

using IntersectionBlocks = CollisionBlocksFixture;

// "Sphere Sphere Intersection"

TEST_F(IntersectionBlocks, SpheresMeetUpToTouchingByRadiusOrByHierarchicalBox) {
    // Octahedra of radius 1 about their positions, in boxes of half size 1.
    ZMMesh *octahedron = MakeFloorMesh(&m_Kit.Context(),
                                       {YxVector(1, 0, 0), YxVector(-1, 0, 0), YxVector(0, 1, 0),
                                        YxVector(0, -1, 0), YxVector(0, 0, 1), YxVector(0, 0, -1)},
                                       {{0, 2, 4}, {1, 3, 5}});
    ZM3dEntity *first = m_Kit.MakeEntity("First", YxVector(0, 0, 0), nullptr, octahedron);
    ZM3dEntity *second = m_Kit.MakeEntity("Second", YxVector(0, 0, 0), nullptr, octahedron);
    // The distances below are worked out from this radius, so the test stops here if it differs.
    ASSERT_EQ(first->GetRadius(), 1.0f);
    ZMBehavior *block = NewBlock("Sphere Sphere Intersection");
    LastGraph().SetObject(block, 0, first);
    LastGraph().SetObject(block, 1, second);
    // Half the diagonal of a box of half size 1, about 1.732: the radius of a sphere around the
    // hierarchical box.
    const float boxRadius = std::sqrt(3.0f);
    // By radius the spheres touch at 1 + 1 = 2, which still counts as meeting, and 2.01 does not.
    // By hierarchical box they touch at about 3.464, so 3.454 meets and 3.474 does not. The margin
    // of 0.01 keeps the rounding of the square root out of the answer.
    const struct {
        float distance;
        BOOL hierarchy;
        const char *answer;
    } cases[] = {
        {2.0f, FALSE, "True"},
        {2.01f, FALSE, "False"},
        {2 * boxRadius - 0.01f, TRUE, "True"},
        {2 * boxRadius + 0.01f, TRUE, "False"},
    };
    for (const auto &c : cases) {
        second->SetPosition(c.distance, 0, 0);
        // Each entity has its own hierarchy flag, inputs 2 and 3. Both get the same value, so both
        // spheres grow together.
        LastGraph().SetInput(block, 2, c.hierarchy);
        LastGraph().SetInput(block, 3, c.hierarchy);
        const ZMFrameRecord &record = Run(block);
        const std::string what = std::to_string(c.distance);
        EXPECT_TRUE(Fired(record, c.answer)) << what;
        EXPECT_EQ(record.fired.size(), 1u) << what;
        EXPECT_FALSE(block->IsInputActive(0)) << what;
    }
    // A missing entity counts as not meeting: the block answers "False" instead of staying silent.
    LastGraph().SetObject(block, 1, nullptr);
    EXPECT_TRUE(Fired(Run(block), "False")) << "a missing entity";
}

// "Test Bounding Box Y Overlapping"

TEST_F(IntersectionBlocks, VerticalExtentsFallToTheFirstRuleThatHolds) {
    // The boxes are 5 apart along x and do not meet in space. Only their extents along y decide
    // the answer.
    ZM3dEntity *a = MakeBox("A", Cube(YxVector(0, 0, 0)));
    ZM3dEntity *b = MakeBox("B", Cube(YxVector(5, 0, 0)));
    ZMBehavior *block = NewBlock("Test Bounding Box Y Overlapping", nullptr, a);
    LastGraph().SetObject(block, 0, a);
    LastGraph().SetObject(block, 1, b);
    // Extents 0..10 around 2..5 give the plain overlap, and so do two equal extents. When A is
    // higher at both ends, as 3..10 against 0..5, the answer names A as above but overlapped, and
    // it drops the overlap only once A starts beyond B's top, as 6 does beyond 5.
    const struct {
        float aMin, aMax, bMin, bMax;
        const char *answer;
    } cases[] = {
        {0, 10, 2, 5, "A and B overlapped"},
        {3, 10, 0, 5, "A above B, overlapped"},
        {6, 10, 0, 5, "A above B"},
        {0, 5, 6, 10, "B above A"},
        {0, 5, 3, 10, "B above A, overlapped"},
        {0, 5, 0, 5, "A and B overlapped"},
        // Touching extents are not apart.
        {5, 10, 0, 5, "A above B, overlapped"},
        {0, 5, 5, 10, "B above A, overlapped"},
    };
    for (const auto &c : cases) {
        Place(a, YxBbox(YxVector(0, c.aMin, 0), YxVector(1, c.aMax, 1)));
        Place(b, YxBbox(YxVector(5, c.bMin, 0), YxVector(6, c.bMax, 1)));
        const ZMFrameRecord &record = Run(block);
        const std::string what = std::to_string(c.aMin) + ".." + std::to_string(c.aMax);
        // Reading fired[0] below needs exactly one output, so this has to stop the test when there
        // is none.
        ASSERT_EQ(record.fired.size(), 1u) << what;
        EXPECT_EQ(record.fired[0], c.answer) << what;
        EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    }
    // Here a missing entity fires nothing and gives ZMBR_TARGETERROR, unlike the sphere test,
    // which answers "False".
    LastGraph().SetObject(block, 1, nullptr);
    const ZMFrameRecord &missing = Run(block);
    EXPECT_TRUE(missing.fired.empty());
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
}

// "Frustum Object Intersection"

class FrustumObjectIntersection : public CollisionBlocksFixture {
protected:
    FrustumObjectIntersection() {
        // At the origin looking along +z, 90 degrees across, twice as wide as high.
        m_Camera = m_Kit.MakeCamera("Camera");
        // The angle is a quarter turn across the width, so the side planes are x = z and x = -z.
        // With the 2 to 1 aspect, the top and bottom lie at half the depth, y = z / 2 and y = -z /
        // 2.
        m_Camera->SetFov(1.5707964f);
        m_Camera->SetFrontPlane(1);
        m_Camera->SetBackPlane(100);
        m_Camera->SetAspectRatio(2, 1);
        m_Block = NewBlock("Frustum Object Intersection", m_Camera);
    }
    // Returns the name of the one output that fired, or an empty string, which matches neither
    // answer. The pointer refers to a string in the frame record, so compare it before running the
    // block again.
    const char *Ask(ZM3dEntity *iObject, BOOL iLocal, BOOL iHierarchy = FALSE) {
        LastGraph().SetObject(m_Block, 0, iObject);
        LastGraph().SetInput(m_Block, 1, iLocal);
        LastGraph().SetInput(m_Block, 2, iHierarchy);
        const ZMFrameRecord &record = Run(m_Block);
        EXPECT_EQ(record.fired.size(), 1u);
        EXPECT_FALSE(m_Block->IsInputActive(0));
        return record.fired.empty() ? "" : record.fired[0].c_str();
    }

    ZMCamera *m_Camera = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(FrustumObjectIntersection, ALocalTestSeesARotatedThinObjectBesideTheViewThatItsWorldBoxReaches) {
    // A stick 10 long, parallel to the right plane x = z and 1.4 beyond it.
    ZM3dEntity *stick = MakeBox("Stick", Cube(YxVector(0, 0, 0)));
    // The rows are the stick's axes and its position: 0.1 thick across the plane, 10 long along x
    // = z, centred at (6, 0, 4). That centre is (6 - 4) * c, about 1.41, outside the plane.
    const float c = std::sqrt(0.5f);
    YxMatrix world;
    world.SetIdentity();
    world[0] = YxVector4(0.1f * c, 0, -0.1f * c, 0);
    world[1] = YxVector4(0, 0.1f, 0, 0);
    world[2] = YxVector4(10 * c, 0, 10 * c, 0);
    world[3] = YxVector4(6, 0, 4, 1);
    stick->SetWorldMatrix(world);
    // The world box spans x from about 2.4 to 9.6 and z from about 0.4 to 7.6. Its corner at x =
    // 2.4, z = 7.6 lies inside the view although no part of the stick does. The stick's own box
    // follows the rotation and stays outside.
    EXPECT_STREQ(Ask(stick, FALSE), "True");
    EXPECT_STREQ(Ask(stick, TRUE), "False");
}

TEST_F(FrustumObjectIntersection, TheAspectRatioIsHeightOverWidth) {
    // 0.7 up for each unit ahead: within the view if it were as high as
    // twice its width, beyond it at half.
    ZM3dEntity *high = MakeBox("High", Cube(YxVector(0, 7, 10), 0.1f));
    ZM3dEntity *low = MakeBox("Low", Cube(YxVector(0, 4, 10), 0.1f));
    ZM3dEntity *wide = MakeBox("Wide", Cube(YxVector(9, 0, 10), 0.1f));
    // At depth 10 the view reaches 5 up and 10 sideways. The high box starts at 6.9 and is out,
    // the low one at 4 is in, and the wide one at 9 shows that the width is not halved.
    EXPECT_STREQ(Ask(high, FALSE), "False");
    EXPECT_STREQ(Ask(low, FALSE), "True");
    EXPECT_STREQ(Ask(wide, TRUE), "True");
}

TEST_F(FrustumObjectIntersection, TheHierarchyFlagTakesTheChildrensBoxes) {
    ZM3dEntity *parent = MakeBox("Parent", Cube(YxVector(0, 0, -10)));
    MakeBox("Child", Cube(YxVector(0, 0, 10)), parent);
    // The parent's own box is behind the camera. With the children its box stretches from z =
    // -10.5 to 10.5 and reaches into the view, both as a world box and as a local one.
    EXPECT_STREQ(Ask(parent, FALSE, FALSE), "False");
    EXPECT_STREQ(Ask(parent, FALSE, TRUE), "True");
    EXPECT_STREQ(Ask(parent, TRUE, TRUE), "True");
}

TEST_F(FrustumObjectIntersection, WithoutCameraOrObjectTheAnswerIsFalse) {
    EXPECT_STREQ(Ask(nullptr, FALSE), "False");
    // The owner does not serve as a camera, so the block answers "False" even for a box straight
    // ahead, and its result stays ZMBR_OK.
    ZMBehavior *block = NewBlock("Frustum Object Intersection", m_Owner);
    LastGraph().SetObject(block, 0, MakeBox("Seen", Cube(YxVector(0, 0, 10))));
    const ZMFrameRecord &record = Run(block);
    EXPECT_TRUE(Fired(record, "False"));
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
}

// "Face Face Intersection", "Box Face Intersection", "Box Box Intersection"

TEST_F(IntersectionBlocks, FaceFaceWithoutASecondEntityFiresFalseAndLeavesTrue) {
    ZM3dEntity *first = MakeBox("First", Cube(YxVector(0, 0, 0)));
    // Shifted by less than a side on each axis, this box has faces that cut through those of the
    // first.
    ZM3dEntity *crossing = MakeBox("Crossing", Cube(YxVector(0.5f, 0.3f, 0.2f)));
    ZM3dEntity *apart = MakeBox("Apart", Cube(YxVector(5, 0, 0)));
    ZMBehavior *block = NewBlock("Face Face Intersection");
    LastGraph().SetObject(block, 0, first);
    LastGraph().SetObject(block, 1, crossing);
    const ZMFrameRecord &hit = Run(block);
    EXPECT_TRUE(Fired(hit, "True"));
    EXPECT_FALSE(Fired(hit, "False"));

    // The outputs' states as the block leaves them, before the frame passes them on.
    ZMBehaviorContext context;
    // The block's function is called directly with a context filled by hand, because after a
    // normal frame the raw output states could no longer be read.
    context.Behavior = block;
    context.Context = &m_Kit.Context();
    // A hit sets "True" and clears "False", and boxes apart do the reverse. Without a second
    // entity the block sets "False" but does not touch "True", so a "True" that was active before
    // leaves both active.
    const struct {
        ZM3dEntity *second;
        bool trueBefore;
        bool trueAfter, falseAfter;
    } cases[] = {
        {crossing, false, true, false},
        {nullptr, true, true, true},
        {apart, true, false, true},
        {nullptr, false, false, true},
    };
    for (const auto &c : cases) {
        LastGraph().SetObject(block, 1, c.second);
        block->ActivateOutput(0, c.trueBefore);
        // "False" starts active in each case, so the hit has to clear it to pass.
        block->ActivateOutput(1, TRUE);
        // No frame run activates the input here, so it is done by hand, and the block is expected
        // to consume it.
        block->ActivateInput(0);
        EXPECT_EQ(Collision::FaceFaceIntersectionBehavior(context), ZMBR_OK);
        const std::string what = c.second ? c.second->GetName() : "none";
        EXPECT_EQ(bool(block->IsOutputActive(0)), c.trueAfter) << what;
        EXPECT_EQ(bool(block->IsOutputActive(1)), c.falseAfter) << what;
        EXPECT_FALSE(block->IsInputActive(0)) << what;
    }
}

TEST_F(IntersectionBlocks, BoxTestsTakeTheFirstEntitysChildrenWithItsHierarchyFlag) {
    // The first box ends at x = 0.5 and its child covers 2.5 to 3.5. The second covers 2.7 to 3.7,
    // so it meets only the child, and the hierarchy flag alone decides the answer.
    ZM3dEntity *first = MakeBox("First", Cube(YxVector(0, 0, 0)));
    MakeBox("Arm", Cube(YxVector(3, 0, 0)), first);
    ZM3dEntity *second = MakeBox("Second", Cube(YxVector(3.2f, 0.3f, 0.1f)));
    ZMBehavior *boxFace = NewBlock("Box Face Intersection");
    ZMBehavior *boxBox = NewBlock("Box Box Intersection");
    for (ZMBehavior *block : {boxFace, boxBox}) {
        // Two blocks are in use, so each is wired through its own graph rather than the last one
        // made.
        GraphOf(block).SetObject(block, 0, first);
        GraphOf(block).SetObject(block, 1, second);
    }
    const struct {
        BOOL hierarchy;
        const char *answer;
    } cases[] = {{FALSE, "False"}, {TRUE, "True"}};
    for (const auto &c : cases) {
        GraphOf(boxFace).SetInput(boxFace, 2, c.hierarchy);
        GraphOf(boxBox).SetInput(boxBox, 2, c.hierarchy);
        EXPECT_TRUE(Fired(Run(boxFace), c.answer)) << "box face, hierarchy " << c.hierarchy;
        EXPECT_TRUE(Fired(Run(boxBox), c.answer)) << "box box, hierarchy " << c.hierarchy;
    }
    for (ZMBehavior *block : {boxFace, boxBox}) {
        GraphOf(block).SetObject(block, 0, nullptr);
        EXPECT_TRUE(Fired(Run(block), "False")) << "a missing entity";
        EXPECT_FALSE(block->IsInputActive(0));
    }
}

} // namespace
