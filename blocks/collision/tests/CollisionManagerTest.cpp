/*
 * Drives the collision manager through a block test context that has the module loaded. Test
 * entities are mostly one shared unit box mesh, scaled and moved by a world matrix so that their
 * bounding boxes have exact, easily traced edges. A frame of the loop makes the manager record
 * where the moving obstacles stand, and a later collision query sweeps from that recorded place to
 * the current one. Tests of movement therefore run a frame first, place the entity afterwards and
 * then query. The other tests cover obstacle bookkeeping, segment and corridor queries, pair
 * detection and hierarchies.
 */
#include "FloorMeshes.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A cube given by its centre and half its edge: BoxAt(3) spans x from 2.5 to 3.5, and y and z from
// -0.5 to 0.5.
YxBbox BoxAt(float iX, float iY = 0, float iZ = 0, float iHalf = 0.5f) {
    return YxBbox(YxVector(iX - iHalf, iY - iHalf, iZ - iHalf), YxVector(iX + iHalf, iY + iHalf, iZ + iHalf));
}

// Row 3 of a matrix holds the translation.
float XOf(const YxMatrix &iMatrix) {
    return iMatrix[3].x;
}

// The Collision module in a block test context whose level plays: the
// frame loop runs the manager's end-of-frame work.
class CollisionManagerKit : public ::testing::Test {
protected:
    // The loop is built from the kit's context and clock, so m_Kit has to be declared before
    // m_Loop: members are constructed in declaration order and destroyed in reverse.
    CollisionManagerKit()
        : m_Kit({.modules = {{"Collision", 3, Collision::ZMGetPluginInfo,
                              Collision::RegisterBehaviorDeclarations}}}),
          m_Loop(m_Kit.Context(), m_Kit.Clock()) {
        m_Manager =
            dynamic_cast<CollisionManagerImpl *>(m_Kit.Context().GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
        // Edge length 1 around the origin is what lets Place use a box's size directly as the
        // scale and its centre as the translation.
        m_Unit = m_Kit.MakeBoxMesh("Unit", YxBbox(YxVector(-0.5f), YxVector(0.5f)));
    }

    // An entity of the level whose world bounding box is the box.
    ZM3dEntity *MakeBox(const char *iName, const YxBbox &iBox) {
        ZM3dEntity *entity = m_Kit.MakeEntity(iName, YxVector(0, 0, 0), nullptr, m_Unit);
        Place(entity, iBox);
        return entity;
    }
    // Sets scale and translation without rotation, so the world box equals iBox only for entities
    // that use the unit mesh. The box from (4, -2, -2) to (5, 2, 2) gives the scale (1, 4, 4) and
    // the centre (4.5, 0, 0).
    static void Place(ZM3dEntity *iEntity, const YxBbox &iBox) {
        YxMatrix m;
        m.SetIdentity();
        const YxVector size = iBox.Max - iBox.Min, center = (iBox.Max + iBox.Min) * 0.5f;
        m[0].x = size.x;
        m[1].y = size.y;
        m[2].z = size.z;
        m[3] = YxVector4(center.x, center.y, center.z, 1);
        iEntity->SetWorldMatrix(m);
    }
    // The entity stands at the origin, so the vertices are world coordinates as well.
    ZM3dEntity *MakeMesh(const char *iName, const std::vector<YxVector> &iVertices,
                         const std::vector<FloorFace> &iFaces) {
        return m_Kit.MakeEntity(iName, YxVector(0, 0, 0), nullptr,
                                MakeFloorMesh(&m_Kit.Context(), iVertices, iFaces));
    }
    // Returns whether the entity is an obstacle. A precision or hierarchy of -1 means that this
    // value is not compared, which is why a plain Obstacle(entity) tests presence alone.
    BOOL Obstacle(ZM3dEntity *iEntity, int iPrecision = -1, BOOL iHierarchy = -1) {
        int precision = -1;
        BOOL hierarchy = -1;
        const int found = m_Manager->GetObstacleDescription(iEntity, &precision, &hierarchy);
        if (iPrecision >= 0) {
            EXPECT_EQ(precision, iPrecision);
        }
        if (iHierarchy >= 0) {
            EXPECT_EQ(hierarchy, iHierarchy);
        }
        return found;
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    CollisionManagerImpl *m_Manager = nullptr;
    ZMMesh *m_Unit = nullptr;
};

TEST_F(CollisionManagerKit, ObstacleAttributesListsAndGetters) {
    ASSERT_NE(m_Manager, nullptr);
    ZM3dEntity *wall = MakeBox("Wall", BoxAt(0));
    ZM3dEntity *door = MakeBox("Door", BoxAt(3));
    ZM3dEntity *cart = MakeBox("Cart", BoxAt(6));
    m_Manager->AddObstacle(wall, FALSE, ZMCOLLISION_FACE, TRUE);
    m_Manager->AddObstacle(door);
    // A null entity is accepted and adds nothing: the broad phase count below stays at 2.
    m_Manager->AddObstacle(nullptr, TRUE);
    EXPECT_TRUE(Obstacle(wall, ZMCOLLISION_FACE, TRUE));
    // The door was added with the default arguments, which amount to a fixed obstacle tested by
    // its box, without its hierarchy.
    EXPECT_TRUE(Obstacle(door, ZMCOLLISION_BOX, FALSE));
    EXPECT_FALSE(Obstacle(cart));
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 2);

    // Becoming a moving obstacle drops the fixed attribute; one record stays, now moving.
    m_Manager->AddObstacle(door, TRUE, ZMCOLLISION_FACE, FALSE);
    EXPECT_FALSE(door->HasAttribute(m_Manager->GetFixedObstacleAttribute()));
    EXPECT_TRUE(m_Manager->IsObstacle(door, TRUE));
    EXPECT_FALSE(m_Manager->IsObstacle(door, FALSE)) << "a moving obstacle is no fixed one";
    EXPECT_FALSE(m_Manager->IsObstacle(nullptr));
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 2);
    EXPECT_EQ(m_Manager->GetBroadPhase().GetMovingCount(), 1);
    m_Manager->AddObstacle(cart, TRUE);

    EXPECT_EQ(m_Manager->GetFixedObstacleCount(), 1);
    EXPECT_EQ(m_Manager->GetMovingObstacleCount(), 2);
    EXPECT_EQ(m_Manager->GetObstacleCount(), 3);
    // One index runs over both lists, fixed obstacles first. With 1 fixed and 2 moving ones, index
    // 0 is the wall, 1 and 2 are the moving obstacles, and -1 and 3 are out of range and give
    // null.
    EXPECT_EQ(m_Manager->GetObstacle(0), wall);
    EXPECT_EQ(m_Manager->GetObstacle(1), door) << "the fixed count is the first moving one";
    EXPECT_EQ(m_Manager->GetObstacle(2), cart);
    for (int outside : {-1, 3})
        EXPECT_EQ(m_Manager->GetObstacle(outside), nullptr) << outside;
    EXPECT_EQ(m_Manager->GetFixedObstacle(1), nullptr);
    EXPECT_EQ(m_Manager->GetMovingObstacle(-1), nullptr);
    EXPECT_EQ(m_Manager->GetObstacleCount(TRUE), 3) << "the level-wide lists";

    m_Manager->RemoveObstacle(door);
    m_Manager->RemoveObstacle(nullptr);
    EXPECT_FALSE(Obstacle(door));
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 2);
    m_Manager->RemoveAllObstacles();
    EXPECT_EQ(m_Manager->GetObstacleCount(TRUE), 0);
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 0);

    // The name argument matches as a part of the name: "a" is found in Wall and Cart but not in
    // Door. The removed obstacles are still entities of the level, so they can be declared again.
    EXPECT_EQ(m_Manager->AddObstaclesByName(m_Kit.Level(), "a", TRUE), 2) << "Wall and Cart";
    EXPECT_EQ(m_Manager->GetMovingObstacleCount(), 2);
    EXPECT_EQ(m_Manager->AddObstaclesByName(nullptr, "a"), 0);
    EXPECT_EQ(m_Manager->AddObstaclesByName(m_Kit.Level(), "door"), 0) << "names match case-sensitively";

    // A destroyed obstacle leaves the broad phase with its attribute.
    ASSERT_EQ(m_Kit.Context().DestroyObject(wall), ZMERR_OK);
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 1);
    // With a single obstacle left there is no pair to test, and the destroyed wall must not show
    // up as a partner.
    EXPECT_EQ(m_Manager->DetectAllCollisions(0, 0).Size(), 0);
}

TEST_F(CollisionManagerKit, SceneLaunchRebuildsTheBroadPhaseAndTheHierarchyFlags) {
    ZM3dEntity *tree = MakeBox("Tree", BoxAt(0));
    ZM3dEntity *flat = MakeBox("Flat", BoxAt(3));
    m_Manager->AddObstacle(tree, FALSE, ZMCOLLISION_BOX, TRUE);
    m_Manager->AddObstacle(flat, TRUE, ZMCOLLISION_BOX, FALSE);
    // Puts the flag at odds with the attribute, which says no hierarchy. The tree has the opposite
    // mismatch, so the launch must both set and clear flags.
    flat->SetFlags(flat->GetFlags() | ZM_3DENTITY_HIERARCHICALOBSTACLE);
    EXPECT_FALSE(tree->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE) << "declaring leaves the flag";
    // Emptied so that the two records counted after the launch can only come from the rebuild.
    m_Manager->GetBroadPhase().Clear();

    m_Manager->PostLaunchScene(nullptr, m_Kit.LevelScene());
    EXPECT_TRUE(tree->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE);
    EXPECT_FALSE(flat->GetFlags() & ZM_3DENTITY_HIERARCHICALOBSTACLE);
    ASSERT_EQ(m_Manager->GetBroadPhase().GetRecordCount(), 2);
    EXPECT_EQ(m_Manager->GetBroadPhase().GetRecord(0)->m_Entity, tree) << "fixed ones first";
    EXPECT_EQ(m_Manager->GetBroadPhase().GetMovingCount(), 1);

    m_Manager->OnReset();
    EXPECT_TRUE(flat->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME) << "moving obstacles keep their last frame";
    EXPECT_FALSE(tree->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME);
}

// On load, a stored 4 becomes 2 in parameters of the two precision types. The integer with the
// same 4 must stay as it is, which shows that the conversion goes by parameter type, and a
// precision of 1 is left alone.
TEST_F(CollisionManagerKit, ALoadedPrecisionOfFourReadsFaces) {
    ZMContext &context = m_Kit.Context();
    ZMParameterLocal *local = context.CreateParameterLocal("Precision", ZM_GEOMETRYPRECISION_GUID);
    ZMParameterOut *output = context.CreateParameterOut("Behavioral", ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID);
    ZMParameterLocal *other = context.CreateParameterLocal("Count", GUID_INT);
    ZMParameterLocal *box = context.CreateParameterLocal("Box", ZM_GEOMETRYPRECISION_GUID);
    const int four = 4, one = 1;
    for (ZMParameter *p : {static_cast<ZMParameter *>(local), static_cast<ZMParameter *>(output),
                           static_cast<ZMParameter *>(other)})
        p->SetValue(&four, sizeof(four));
    box->SetValue(&one, sizeof(one));
    m_Manager->PostLoad();
    const struct {
        ZMParameter *parameter;
        int value;
    } expected[] = {{local, 2}, {output, 2}, {other, 4}, {box, 1}};
    for (const auto &e : expected) {
        int value = 0;
        e.parameter->GetValue(&value, FALSE);
        EXPECT_EQ(value, e.value) << e.parameter->GetName();
    }
}

TEST_F(CollisionManagerKit, TheEndOfAFrameRecordsEveryMovingObstacle) {
    std::vector<ZM3dEntity *> carts;
    // The carts stand 3 apart with an edge of 1, so each has its own position to be recognized by:
    // cart 9 is centred at x = 27 and its box ends at 27.5.
    for (int i = 0; i < 10; ++i) {
        carts.push_back(MakeBox("Cart", BoxAt(3.0f * float(i))));
        m_Manager->AddObstacle(carts.back(), TRUE);
    }
    m_Loop.Frame();
    ASSERT_EQ(m_Manager->GetMovingObstacleStateCount(), 10) << "the states grow past their first 8";
    for (int i = 0; i < 10; ++i) {
        // States are looked up by entity, so the test does not depend on the order in which they
        // were recorded.
        const int state = m_Manager->FindMovingObstacleState(carts[i]);
        ASSERT_GE(state, 0);
        EXPECT_FLOAT_EQ(XOf(m_Manager->GetMovingObstacleState(state).m_WorldMatrix), 3.0f * float(i));
        EXPECT_FLOAT_EQ(m_Manager->GetMovingObstacleState(state).m_HierarchicalBox.Max.x,
                        3.0f * float(i) + 0.5f);
    }
    EXPECT_EQ(m_Manager->FindMovingObstacleState(nullptr), -1);
}

// A unit box, a moving obstacle recorded at x = 0, then moved to iTo
// through the wall that fills x from 4 to 5.
class SweptCollision : public CollisionManagerKit {
protected:
    // The frame has to run while the mover stands at x = 0 and is already a moving obstacle, since
    // this records the start of every later sweep. The description is then filled with marker
    // values, so that a field a query writes can be told from one it leaves alone.
    void SetUp() override {
        m_Wall = MakeBox("Wall", YxBbox(YxVector(4, -2, -2), YxVector(5, 2, 2)));
        m_Manager->AddObstacle(m_Wall, FALSE, ZMCOLLISION_BOX);
        m_Mover = MakeBox("Mover", BoxAt(0));
        m_Manager->AddObstacle(m_Mover, TRUE, ZMCOLLISION_BOX);
        m_Loop.Frame();
        // Every field holds a value no query writes.
        m_Impact.m_OwnerEntity = m_Impact.m_ObstacleTouched = m_Impact.m_SubObstacleTouched = 0x5A5A;
        m_Impact.m_TouchedVertex = m_Impact.m_TouchingVertex = m_Impact.m_TouchedFace =
            m_Impact.m_TouchingFace = 77;
        for (int r = 0; r < 4; ++r)
            m_Impact.m_ImpactWorldMatrix[r] = YxVector4(-7.0f);
        m_Impact.m_ImpactPoint = m_Impact.m_ImpactNormal = YxVector(-7.0f);
        m_Impact.m_Entity = 0x5A5A;
    }
    ZM3dEntity *m_Wall = nullptr;
    ZM3dEntity *m_Mover = nullptr;
    ImpactDesc m_Impact;
};

TEST_F(SweptCollision, ABoxMovedThroughAWallReportsAFreePlaceBetweenStartAndEnd) {
    // At x = 6 the mover spans 5.5 to 6.5 and is clear of the wall, so testing the end place alone
    // would find nothing.
    Place(m_Mover, BoxAt(6));
    // The third argument is the number of halvings, the fourth the number of places between start
    // and end: 4 places cut the way of 6 into 5 steps of 1.2. The mover reaches 0.5 ahead of its
    // centre and touches the wall at x = 3.5, so 2.4 is free and 3.6 hits. Halving then closes in
    // on 3.5 from the free side.
    ASSERT_TRUE(m_Manager->DetectCollision(m_Mover, 0, 4, 4, IMPACTWORLDMATRIX | OBSTACLETOUCHED, &m_Impact));
    // Steps at x 1.2, 2.4, 3.6 (hit); halvings from the start to 3.6 free
    // 1.8, 2.7, 3.15 and 3.375.
    EXPECT_NEAR(XOf(m_Impact.m_ImpactWorldMatrix), 3.375f, 1e-4);
    EXPECT_EQ(m_Impact.m_ObstacleTouched, m_Wall->GetID());
    EXPECT_EQ(m_Impact.m_Entity, m_Mover->GetID());
    // Written although the flags ask for no face: a hit between boxes has none, and the marker 77
    // must not survive.
    EXPECT_EQ(m_Impact.m_TouchedFace, -1);
    // The search tries other places for the mover, but its world matrix must read the same
    // afterwards as before the call.
    EXPECT_FLOAT_EQ(XOf(m_Mover->GetWorldMatrix()), 6) << "the entity ends where it was";
    EXPECT_FLOAT_EQ(XOf(m_Wall->GetWorldMatrix()), 4.5f);

    // Without halvings the place is the last free step.
    ASSERT_TRUE(m_Manager->DetectCollision(m_Mover, 0, 0, 4, IMPACTWORLDMATRIX, &m_Impact));
    EXPECT_NEAR(XOf(m_Impact.m_ImpactWorldMatrix), 2.4f, 1e-4);
    // Huge precisions from a composition are bounded, not run.
    EXPECT_TRUE(m_Manager->DetectCollision(m_Mover, 0, 0x7FFFFFFF, 0x7FFFFFFF, IMPACTWORLDMATRIX, &m_Impact));
    // The contact lies at 3.5 exactly. The tolerance of 0.01 leaves room for the bounded number of
    // steps and halvings.
    EXPECT_NEAR(XOf(m_Impact.m_ImpactWorldMatrix), 3.5f, 0.01f) << "just short of the wall";
    EXPECT_TRUE(m_Manager->DetectCollision(m_Mover, 0, 2, 2, 0, nullptr)) << "no description needed";
}

TEST_F(SweptCollision, AHitAtTheFirstStepWithoutHalvingsReportsTheStart) {
    // Spans 3.7 to 4.7 and so overlaps the wall at the end place, which is the only one tested
    // when no places lie between. The last free place known is then the start, x = 0.
    Place(m_Mover, BoxAt(4.2f));
    ASSERT_TRUE(m_Manager->DetectCollision(m_Mover, 0, 0, 0, IMPACTWORLDMATRIX, &m_Impact));
    EXPECT_FLOAT_EQ(XOf(m_Impact.m_ImpactWorldMatrix), 0);
    EXPECT_FLOAT_EQ(XOf(m_Mover->GetWorldMatrix()), 4.2f);
}

TEST_F(SweptCollision, AnEntityThatIsNoObstacleIsTestedWhereItStands) {
    ZM3dEntity *probe = MakeBox("Probe", BoxAt(0));
    // The probe is no moving obstacle, so this frame records no start place for it, unlike for the
    // mover.
    m_Loop.Frame();
    Place(probe, BoxAt(6));
    ImpactDesc untouched = m_Impact;
    // Sweeping from 0 to 6 would cross the wall. Start and end are both x = 6 here, where nothing
    // overlaps.
    EXPECT_FALSE(m_Manager->DetectCollision(probe, 0, 4, 4, IMPACTWORLDMATRIX, &m_Impact))
        << "without its last frame the move is not swept";
    EXPECT_EQ(std::memcmp(&untouched, &m_Impact, sizeof(m_Impact)), 0) << "no candidates: untouched";

    Place(probe, BoxAt(4.4f));
    // The probe spans 3.9 to 4.9 and overlaps the wall. Halving between two equal places changes
    // nothing, so the reported place is 4.4 itself and not a free one.
    ASSERT_TRUE(m_Manager->DetectCollision(probe, 0, 3, 0, IMPACTWORLDMATRIX, &m_Impact));
    EXPECT_FLOAT_EQ(XOf(m_Impact.m_ImpactWorldMatrix), 4.4f) << "start and end are the same place";

    // Keeping its last frame, its move is swept like an obstacle's.
    Place(probe, BoxAt(0));
    probe->SetFlags(probe->GetFlags() | ZM_3DENTITY_UPDATELASTFRAME);
    // Both frames run with the flag set and the probe still at x = 0, so 0 is its last-frame
    // place. The result of 2.4 confirms it: two steps of 1.2 from there, as for the mover.
    m_Loop.Frame();
    m_Loop.Frame();
    Place(probe, BoxAt(6));
    ASSERT_TRUE(m_Manager->DetectCollision(probe, 0, 0, 4, IMPACTWORLDMATRIX, &m_Impact));
    EXPECT_NEAR(XOf(m_Impact.m_ImpactWorldMatrix), 2.4f, 1e-4);
}

TEST_F(CollisionManagerKit, ACharacterThatRunsIntoAnObstacleTakesBackItsLastAdvance) {
    // Along the whole walk.
    ZM3dEntity *wall = MakeBox("Wall", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 11)));
    m_Manager->AddObstacle(wall);
    ZMCharacter *walker = m_Kit.MakeCharacter("Walker", "Root", {}, {{"Walk", 100, YxVector(0, 0, 10)}});
    ZMAnimation *walk = walker->GetAnimation(0);
    ASSERT_NE(walk, nullptr);
    walker->GetRootBodyPart()->SetCurrentMesh(m_Unit, TRUE);
    walker->SetActiveAnimation(walk);
    walker->SetAutomaticProcess(TRUE);
    // Steps are fractions of the animation's length. With 100 frames, one frame is 0.01, and half
    // way becomes 0.49 after the query.
    walk->SetStep(0.5f);
    ASSERT_TRUE(m_Manager->DetectCollision(walker, 0, 0, 0, 0, nullptr));
    EXPECT_NEAR(walk->GetStep(), 0.49f, 1e-5) << "one frame of 100 back";

    walker->SetAutomaticProcess(FALSE);
    walk->SetStep(0.5f);
    // The collision is still reported; only the correction of the step depends on automatic
    // processing.
    ASSERT_TRUE(m_Manager->DetectCollision(walker, 0, 0, 0, 0, nullptr));
    EXPECT_FLOAT_EQ(walk->GetStep(), 0.5f) << "a character that does not animate itself keeps its step";
}

TEST_F(CollisionManagerKit, ObstaclesOnASegmentFirstMetOrNearest) {
    // Made far to near, so that the query order is not the order along the segment.
    ZM3dEntity *far = MakeBox("Far", BoxAt(15, 0, 0, 1));
    ZM3dEntity *middle = MakeBox("Middle", BoxAt(10, 0, 0, 1));
    ZM3dEntity *near = MakeBox("Near", BoxAt(5, 0, 0, 1));
    ZM3dEntity *aside = MakeBox("Aside", BoxAt(8, 5, 0, 1));
    // The order of declaration makes Far the first candidate. Taking the first contact therefore
    // answers Far, while comparing distances answers Near.
    for (ZM3dEntity *e : {far, middle, near, aside})
        m_Manager->AddObstacle(e, FALSE, ZMCOLLISION_FACE);
    const YxVector from(0, 0, 0.1f), to(20, 0, 0.1f);

    // The third argument chooses faces over boxes, the fourth the first contact over the nearest
    // one.
    EXPECT_EQ(m_Manager->ObstacleBetween(from, to, FALSE, TRUE), far) << "boxes, first in query order";
    EXPECT_EQ(m_Manager->ObstacleBetween(from, to, FALSE, FALSE), near) << "boxes, nearest";
    YxIntersectionDesc desc;
    // Starts with a value no hit can have, so the distance checked below must have been written by
    // the query.
    desc.Distance = -1;
    EXPECT_EQ(m_Manager->ObstacleBetween(from, to, TRUE, FALSE, FALSE, &desc), near) << "faces, nearest";
    // The near box is centred at x = 5 with half edge 1, so the segment from x = 0 meets it after
    // 4 units.
    EXPECT_NEAR(desc.Distance, 4, 1e-3) << "the nearest hit's description";
    EXPECT_EQ(desc.Object, near);
    EXPECT_EQ(m_Manager->ObstacleBetween(from, to, TRUE, TRUE), far) << "faces, first contact in query order";
    // At y = 3 the segment passes between the three boxes that end at y = 1 and the one that
    // begins at y = 4.
    EXPECT_EQ(m_Manager->ObstacleBetween(YxVector(0, 3, 0), YxVector(20, 3, 0)), nullptr);
    // Aside spans x from 7 to 9, so a segment that ends inside it at 7.8 counts as a hit.
    EXPECT_EQ(m_Manager->ObstacleBetween(YxVector(0, 5, 0), YxVector(7.8f, 5, 0)), aside);
}

TEST_F(CollisionManagerKit, ObstaclesInACorridorMustAlsoReachItsQueryBox) {
    // Spans z from 1 to 2 and so only touches the query box's limit at z = 1, which is enough.
    ZM3dEntity *beside = MakeBox("Beside", BoxAt(5, 0, 1.5f));
    m_Manager->AddObstacle(beside);
    const YxVector from(0, 0, 0), to(10, 0, 0);
    // The query box reaches z = 1 (half the width), the corridor z = 2.
    EXPECT_TRUE(m_Manager->ObstacleBetween(from, to, 2.0f, 1.0f));
    // Now spans z from 2 to 3: it still touches the corridor's edge at 2 but lies beyond the query
    // box, so both tests have to pass for a hit.
    Place(beside, BoxAt(5, 0, 2.5f));
    m_Manager->OnPlay();
    EXPECT_FALSE(m_Manager->ObstacleBetween(from, to, 2.0f, 1.0f))
        << "beside the corridor, beyond the query box";
    // Back over the middle line, but spanning y from 2.5 to 3.5, above a corridor of height 1.
    Place(beside, BoxAt(5, 3, 0));
    m_Manager->OnPlay();
    EXPECT_FALSE(m_Manager->ObstacleBetween(from, to, 2.0f, 1.0f)) << "above the corridor";
    // The vertical segment at x = 5 runs straight through the obstacle's present place at y = 3.
    // It has no horizontal direction to lay a corridor along.
    EXPECT_TRUE(m_Manager->ObstacleBetween(YxVector(5, -5, 0), YxVector(5, 5, 0), 2.0f, 1.0f))
        << "a vertical corridor is its query box";
}

TEST_F(CollisionManagerKit, AllCollisionsGiveOneDescriptionPerCollidingPairWithItsOwnFaces) {
    // Two triangles crossing along the z axis, by faces.
    ZM3dEntity *upright =
        MakeMesh("Upright", {YxVector(0, -5, -5), YxVector(0, 5, -5), YxVector(0, 0, 5)}, {{0, 1, 2}});
    ZM3dEntity *flat =
        MakeMesh("Flat", {YxVector(-5, 0, -5), YxVector(5, 0, -5), YxVector(0, 0, 5)}, {{0, 1, 2}});
    m_Manager->AddObstacle(upright, FALSE, ZMCOLLISION_FACE);
    m_Manager->AddObstacle(flat, FALSE, ZMCOLLISION_FACE);
    // Two boxes overlapping by boxes, and one alone.
    ZM3dEntity *boxA = MakeBox("A", BoxAt(20));
    ZM3dEntity *boxB = MakeBox("B", BoxAt(20.5f));
    ZM3dEntity *alone = MakeBox("Alone", BoxAt(40));
    for (ZM3dEntity *e : {boxA, boxB, alone})
        m_Manager->AddObstacle(e, TRUE, ZMCOLLISION_BOX);

    const int flags = TOUCHEDFACE | TOUCHINGFACE | IMPACTPOINT | IMPACTNORMAL;
    // A precision of 0 lets each obstacle use its own, faces for the triangles and boxes for the
    // rest. The result is a reference to the manager's own array, so the entries have to be read
    // before the next detection fills it again.
    const XArray<ImpactDesc> &impacts = m_Manager->DetectAllCollisions(0, flags);
    ASSERT_EQ(impacts.Size(), 2);
    EXPECT_EQ(&impacts, &m_Manager->GetImpacts());
    const ImpactDesc &faces = impacts[0];
    EXPECT_EQ(faces.m_Entity, upright->GetID());
    EXPECT_EQ(faces.m_ObstacleTouched, flat->GetID());
    EXPECT_EQ(faces.m_TouchedFace, 0);
    EXPECT_EQ(faces.m_TouchingFace, 0);
    EXPECT_NEAR(faces.m_ImpactPoint.x, 0, 1e-4) << "on both planes";
    EXPECT_NEAR(faces.m_ImpactPoint.y, 0, 1e-4);
    // Compared without its sign, since the normal may point to either side of the flat triangle.
    EXPECT_NEAR(std::fabs(faces.m_ImpactNormal.y), 1, 1e-4) << "the flat face's normal";
    const ImpactDesc &boxes = impacts[1];
    EXPECT_EQ(boxes.m_Entity, boxA->GetID());
    EXPECT_EQ(boxes.m_ObstacleTouched, boxB->GetID());
    // The face pair comes first and has face 0 on both sides. Values carried over from it would
    // show here as 0 instead of -1.
    EXPECT_EQ(boxes.m_TouchedFace, -1) << "a box hit does not report the earlier pair's faces";
    EXPECT_EQ(boxes.m_TouchingFace, -1);

    // The same pairs in the same order every time.
    const XArray<ImpactDesc> &again = m_Manager->DetectAllCollisions(0, flags);
    ASSERT_EQ(again.Size(), 2);
    EXPECT_EQ(again[0].m_Entity, upright->GetID());
    // With a precision given, it is used for both and hierarchies are ignored.
    EXPECT_EQ(m_Manager->DetectAllCollisions(ZMCOLLISION_BOX, 0).Size(), 2);
}

TEST_F(CollisionManagerKit, HierarchiesAreTestedPartByPart) {
    ZM3dEntity *parent = MakeBox("Parent", BoxAt(0));
    ZM3dEntity *child = MakeBox("Child", BoxAt(3));
    child->SetParent(parent, TRUE);
    // The probe spans x from 2.7 to 3.7. It overlaps the child (2.5 to 3.5) but not the parent
    // (-0.5 to 0.5), so a hit can only come from testing the child.
    ZM3dEntity *probe = MakeBox("Probe", BoxAt(3.2f));
    EXPECT_FALSE(m_Manager->IsInCollision(probe, ZMCOLLISION_BOX, parent, ZMCOLLISION_BOX));
    // The answer is the part that was hit, not the root that was passed in.
    EXPECT_EQ(m_Manager->IsInCollisionWithHierarchy(probe, ZMCOLLISION_BOX, parent, ZMCOLLISION_BOX), child);
    ZM3dEntity *sub = nullptr, *subObstacle = nullptr;
    // The first output is the colliding part of the first hierarchy, the second that of the other.
    // The probe has no children, so it is its own colliding part.
    EXPECT_TRUE(m_Manager->IsHierarchyInCollisionWithHierarchy(parent, ZMCOLLISION_BOX, probe,
                                                               ZMCOLLISION_BOX, &sub, &subObstacle));
    EXPECT_EQ(sub, child);
    EXPECT_EQ(subObstacle, probe);
    EXPECT_EQ(m_Manager->IsInCollisionWithHierarchy(probe, ZMCOLLISION_BOX, nullptr, ZMCOLLISION_BOX),
              nullptr);
    // The two boxes do overlap, but with no precision on either side there is nothing to test and
    // the answer is no.
    EXPECT_FALSE(m_Manager->IsInCollision(probe, ZMCOLLISION_NONE, child, ZMCOLLISION_NONE));
}

} // namespace
