// "Object Between", "Ray Intersection" and "Ray Box Intersection" over
// small scenes of boxes.

#include "LogicsFixture.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/CollisionManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Default tolerance for points and distances. The normal checks pass a wider 1e-3 instead.
constexpr float kNear = 1e-4f;

// Shared base for the three blocks' fixtures. The options pass through the constructor because the
// kit is built from them, so a derived fixture that needs another module must supply it there and
// not in its body.
class Intersections : public ::testing::Test, public LogicsKit {
protected:
    explicit Intersections(const ZMBlockTestOptions &iOptions = LogicsOptions()) : LogicsKit(iOptions) {}

    // A 3D object of the level scene showing the box.
    ZM3dEntity *Object3D(const char *iName, const YxVector &iPosition, ZMMesh *iMesh) {
        auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, iName));
        object->SetCurrentMesh(iMesh);
        object->SetPosition(&iPosition);
        // A refused addition is reported but does not stop the test, so a later wrong hit may stem
        // from this earlier failure.
        EXPECT_EQ(m_Kit.Level()->AddObject(object), ZMERR_OK);
        m_Kit.LevelScene()->Activate(object, FALSE);
        return object;
    }
    // iHalf is half an edge, and the position is the cube's centre. With the default, a cube at z
    // = 5 spans 4.5 to 5.5, which is where the expected distances come from.
    ZM3dEntity *Cube(const char *iName, const YxVector &iPosition, float iHalf = 0.5f) {
        return Object3D(iName, iPosition, UnitBox(iHalf));
    }
    // The size follows iHalf: 0.5 gives edges of length 1, and 1.0 gives edges of length 2. The
    // box is centred on the local origin.
    ZMMesh *UnitBox(float iHalf) {
        return m_Kit.MakeBoxMesh("Box",
                                 YxBbox(YxVector(-iHalf, -iHalf, -iHalf), YxVector(iHalf, iHalf, iHalf)));
    }
    // The block in a graph of the owner, its target on the object.
    ZMBehavior *Aimed(const char *iName, ZMObject *iTarget) {
        // m_Graphs owns the graph through a unique_ptr, so the graph itself stays in place when
        // further blocks are created in the same test. A null iTarget is passed on as it is, which
        // the tests without a target rely on.
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = graph.AddBlock(iName, iTarget);
        graph.Mirror(block);
        graph.AttachTo(m_Owner);
        m_Loop.Watch(graph);
        return block;
    }
    // Normals are normalised by the processor's estimate.
    static void ExpectNear(const YxVector &iActual, const YxVector &iExpected, const char *iWhat,
                           float iTolerance = kNear) {
        // Compares each component on its own. A NaN component fails too, since no difference with
        // NaN is within a tolerance.
        EXPECT_NEAR(iActual.x, iExpected.x, iTolerance) << iWhat;
        EXPECT_NEAR(iActual.y, iExpected.y, iTolerance) << iWhat;
        EXPECT_NEAR(iActual.z, iExpected.z, iTolerance) << iWhat;
    }
};

// Sets up a segment of length 10 along x, from -5 to 5, at y = -0.5 and z = 0.5. Tests put objects
// on or beside it and look at which output fires.
class ObjectBetween : public Intersections {
protected:
    explicit ObjectBetween(const ZMBlockTestOptions &iOptions = LogicsOptions()) : Intersections(iOptions) {}

    ZMBehavior *Between(int iPrecision, BOOL iOnlyObstacles, ZMDWORD iVersion = 0x00020000) {
        // The version selects how obstacles are found when iOnlyObstacles is TRUE: 0x00010000 goes
        // by the "Fixed Obstacle" attribute, the default 0x00020000 by the collision manager.
        ZMBehavior *block =
            NewBlock("Object Between", [iVersion](ZMBehavior *b) { b->SetVersion(iVersion); });
        GraphOf(block).SetObject(block, 0, m_From);
        GraphOf(block).SetObject(block, 1, m_To);
        SetInput(block, 2, iPrecision);
        SetInput(block, 3, iOnlyObstacles);
        return block;
    }
    // A triangle in the plane x = 0 whose box the segment at y = -0.5,
    // z = 0.5 crosses beside its face.
    ZM3dEntity *Sliver(const char *iName) {
        // The slanted edge runs along y = z and the face covers y >= z. The segment's point (-0.5,
        // 0.5) has y < z and misses the face, yet lies within the box, which reaches from -1 to 1
        // on both axes.
        ZMMesh *mesh = ZMCreateTestMesh(&Context(), iName, {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}}, {0, 1, 2});
        return Object3D(iName, YxVector(0, 0, 0), mesh);
    }

    // The ends are 3D objects with meshes of their own, which never count.
    ZM3dEntity *m_From = Cube("From", YxVector(-5, -0.5f, 0.5f));
    ZM3dEntity *m_To = Cube("To", YxVector(5, -0.5f, 0.5f));
};

// These are values for the block's third input, not positions of parameters.
constexpr int kBoundingBox = 1;
constexpr int kFace = 2;

TEST_F(ObjectBetween, FindsA3DObjectBetweenByBoxOrByFaces) {
    ZM3dEntity *sliver = Sliver("Sliver");
    ZMBehavior *byBox = Between(kBoundingBox, FALSE);
    EXPECT_EQ(Frame(byBox, {"In"}), Names{"Yes"});
    EXPECT_EQ(byBox->GetOutputParameterObject(0), sliver);
    // The same sliver stays in the scene for both blocks, so the different answers come from the
    // precision alone.
    ZMBehavior *byFace = Between(kFace, FALSE);
    EXPECT_EQ(Frame(byFace, {"In"}), Names{"No"}) << "the segment passes beside the face";
    // Spans x from 0 to 2 and y and z from -1 to 1, so its faces do cross the segment. Moving it
    // to y = 20 below shows that the block looks at current positions on every run.
    ZM3dEntity *wall = Cube("Wall", YxVector(1, 0, 0), 1.0f);
    EXPECT_EQ(Frame(byFace, {"In"}), Names{"Yes"});
    EXPECT_EQ(byFace->GetOutputParameterObject(0), wall);
    const YxVector away(1, 20, 0);
    wall->SetPosition(&away);
    EXPECT_EQ(Frame(byFace, {"In"}), Names{"No"});
}

TEST_F(ObjectBetween, OlderBlocksTestOnlyTheFixedObstacleHolders) {
    const int fixed =
        Context().GetAttributeManager()->RegisterAttributeType("Fixed Obstacle", GUID_INT, ZMCID_3DENTITY);
    // Spans x from -1.5 to -0.5, right on the segment, so only the absent attribute can explain
    // the "No".
    ZM3dEntity *plain = Cube("Plain", YxVector(-1, -0.5f, 0.5f));
    ZMBehavior *block = Between(kFace, TRUE, 0x00010000);
    EXPECT_EQ(Frame(block, {"In"}), Names{"No"}) << "a 3D object without the attribute";
    ZM3dEntity *obstacle = Cube("Obstacle", YxVector(2, -0.5f, 0.5f));
    obstacle->SetAttribute(fixed);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Yes"});
    EXPECT_EQ(block->GetOutputParameterObject(0), obstacle);
    plain->SetAttribute(fixed);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Yes"});
    m_From->SetAttribute(fixed);
    EXPECT_NE(block->GetOutputParameterObject(0), m_From) << "the ends are skipped";
}

// This fixture loads no collision module. The wall spans x from -2 to 2 and plainly blocks the
// segment, but a block of the default version has no manager to ask and answers "No" instead of
// failing.
TEST_F(ObjectBetween, WithoutACollisionManagerNothingIsBetween) {
    Cube("Wall", YxVector(0, 0, 0), 2.0f);
    EXPECT_EQ(Frame(Between(kFace, TRUE), {"In"}), Names{"No"});
}

// Starts from a copy of the usual options and appends to it, so the blocks under test remain
// available beside the collision module.
ZMBlockTestOptions WithCollisions() {
    ZMBlockTestOptions options = LogicsOptions();
    options.modules.push_back(
        {"Collision", 3, Collision::ZMGetPluginInfo, Collision::RegisterBehaviorDeclarations});
    return options;
}

class ObjectBetweenObstacles : public ObjectBetween {
protected:
    ObjectBetweenObstacles() : ObjectBetween(WithCollisions()) {}
    // The cast gives null when the manager is absent or of another type, so a test must check the
    // result before using it.
    CollisionManager *Collisions() {
        return dynamic_cast<CollisionManager *>(Context().GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
    }
};

TEST_F(ObjectBetweenObstacles, LaterBlocksAskTheCollisionManager) {
    // A fatal check, because the pointer is dereferenced further down.
    ASSERT_NE(Collisions(), nullptr);
    ZM3dEntity *wall = Cube("Wall", YxVector(0, 0, 0), 1.0f);
    ZMBehavior *block = Between(kFace, TRUE);
    EXPECT_EQ(Frame(block, {"In"}), Names{"No"}) << "not declared an obstacle";
    Collisions()->AddObstacle(wall, FALSE, ZMCOLLISION_FACE);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Yes"});
    EXPECT_EQ(block->GetOutputParameterObject(0), wall);
    const YxVector away(0, 20, 0);
    wall->SetPosition(&away);
    EXPECT_EQ(Frame(block, {"In"}), Names{"No"});
    // The run before had written the wall to this output, so null proves that a miss overwrites
    // the old result.
    EXPECT_EQ(block->GetOutputParameterObject(0), nullptr) << "the manager's answer is written";
}

// The order gives the output positions: kObject is 0 and kBodyPart is 6. The settings below are
// numbered the same way, so neither list may be reordered on its own.
enum RayOutputs { kObject, kFaceIndex, kNearestVertex, kPoint, kNormal, kDistance, kBodyPart };
enum RaySettings { kOutputUpdate, kSkipOwner, kSkipTransparent, kLocalOutput };

// Three unit cubes stand on the z axis with their front faces at 4.5, 9.5 and 14.5, and the ray
// starts at the origin. Tests then narrow the search and see which cube remains.
class RayIntersection : public Intersections {
protected:
    ZMBehavior *Ray(ZMObject *iTarget = nullptr) {
        // A null target is replaced by a fresh entity, so a block without a target must be made
        // with Aimed directly.
        ZMBehavior *block = Aimed("Ray Intersection", iTarget ? iTarget : m_Kit.MakeEntity("Shooter"));
        SetInput(block, 0, YxVector(0, 0, 0));
        // The direction has length 2 on purpose: distances are still expected in world units, 4.5
        // for the first cube and not 2.25.
        SetInput(block, 1, YxVector(0, 0, 2));
        return block;
    }
    // Runs one frame before reading the output. A missing "True" is reported but not fatal, and
    // the object is returned all the same.
    ZMObject *Hit(ZMBehavior *iBlock) {
        EXPECT_EQ(Frame(iBlock, {"In"}), Names{"True"});
        return iBlock->GetOutputParameterObject(kObject);
    }
    template <class T> T Out(ZMBehavior *iBlock, int iPosition) {
        return GraphOf(iBlock).Output<T>(iBlock, iPosition);
    }

    ZM3dEntity *m_Near = Cube("Near", YxVector(0, 0, 5));
    ZM3dEntity *m_Middle = Cube("Middle", YxVector(0, 0, 10));
    ZM3dEntity *m_Far = Cube("Far", YxVector(0, 0, 15));
};

TEST_F(RayIntersection, FindsTheNearestMeshAndWritesTheHit) {
    // Nearer along z than the others, but it spans x from 2.5 to 3.5 and so lies off the ray.
    Cube("Aside", YxVector(3, 0, 2));
    // The expected normal depends on this call; the next test leaves it out.
    m_Near->GetCurrentMesh()->BuildNormals();
    ZMBehavior *block = Ray();
    EXPECT_EQ(Hit(block), m_Near);
    EXPECT_NEAR(Out<float>(block, kDistance), 4.5f, kNear);
    ExpectNear(Out<YxVector>(block, kPoint), YxVector(0, 0, 4.5f), "world point");
    ExpectNear(Out<YxVector>(block, kNormal), YxVector(0, 0, -1), "world normal", 1e-3f);
    ZMMesh *mesh = m_Near->GetCurrentMesh();
    const int face = Out<int>(block, kFaceIndex);
    // Both bounds are fatal because the index is used to read the face's vertices next.
    ASSERT_GE(face, 0);
    ASSERT_LT(face, mesh->GetFaceCount());
    int v[3];
    mesh->GetFaceVertexIndex(face, v[0], v[1], v[2]);
    const int nearest = Out<int>(block, kNearestVertex);
    YxVector chosen;
    mesh->GetVertexPosition(nearest, &chosen);
    // The hit in the mesh's frame is (0, 0, 4.5) minus the position (0, 0, 5), hence (0, 0, -0.5).
    // The face's corners all lie at a squared distance of 0.25 + 0.25 = 0.5 from it, so the
    // comparison has to allow ties.
    for (int vertex : v) {
        YxVector other;
        mesh->GetVertexPosition(vertex, &other);
        EXPECT_LE(SquareMagnitude(chosen - YxVector(0, 0, -0.5f)),
                  SquareMagnitude(other - YxVector(0, 0, -0.5f)));
    }
    EXPECT_TRUE(nearest == v[0] || nearest == v[1] || nearest == v[2]);
    EXPECT_EQ(block->GetOutputParameterObject(kBodyPart), nullptr);
}

TEST_F(RayIntersection, AMeshWithoutNormalsGivesAZeroNormal) {
    ZMBehavior *block = Ray();
    EXPECT_EQ(Hit(block), m_Near);
    const YxVector normal = Out<YxVector>(block, kNormal);
    // Dividing a zero vector by its own length would give NaN in all components; this check rules
    // that out.
    EXPECT_FALSE(std::isnan(normal.x) || std::isnan(normal.y) || std::isnan(normal.z));
}

TEST_F(RayIntersection, LocalOutputKeepsTheEntitysFrame) {
    ZMBehavior *block = Ray();
    GraphOf(block).SetSetting(block, kLocalOutput, TRUE);
    EXPECT_EQ(Hit(block), m_Near);
    // The world point (0, 0, 4.5) less the cube's position (0, 0, 5).
    ExpectNear(Out<YxVector>(block, kPoint), YxVector(0, 0, -0.5f), "local point");
}

TEST_F(RayIntersection, DepthFilterAndReferentialBoundTheSearch) {
    ZMBehavior *shallow = Ray();
    // The front face is at 4.5, just beyond a depth of 4.
    SetInput(shallow, 3, 4.0f);
    EXPECT_EQ(Frame(shallow, {"In"}), Names{"False"});

    ZMBehavior *filtered = Ray();
    // The first cube is not in the group and is passed over although it is nearer. The group lists
    // the far cube first, so taking its first member would fail.
    GraphOf(filtered).SetObject(filtered, 4, m_Kit.MakeGroup("Filter", {m_Far, m_Middle}));
    EXPECT_EQ(Hit(filtered), m_Middle);
    EXPECT_NEAR(Out<float>(filtered, kDistance), 9.5f, kNear);

    ZMBehavior *moved = Ray();
    // Moves the ray's start to z = 12, past the first two cubes, leaving 14.5 - 12 = 2.5 to the
    // last one.
    ZM3dEntity *frame = m_Kit.MakeEntity("Frame", YxVector(0, 0, 12));
    GraphOf(moved).SetObject(moved, 2, frame);
    EXPECT_EQ(Hit(moved), m_Far) << "the origin is given in the referential's frame";
    EXPECT_NEAR(Out<float>(moved, kDistance), 2.5f, kNear);
}

TEST_F(RayIntersection, SkipsItsOwnerAndHiddenEntitiesWhenAsked) {
    // No setting is touched here, so this also fixes that skipping is on by default.
    ZMBehavior *skipping = Ray(m_Near);
    EXPECT_EQ(Hit(skipping), m_Middle) << "the target is skipped";
    ZMBehavior *notSkipping = Ray(m_Near);
    GraphOf(notSkipping).SetSetting(notSkipping, kSkipOwner, FALSE);
    EXPECT_EQ(Hit(notSkipping), m_Near);

    // Hidden only after the two blocks above have run, so their results do not depend on
    // visibility.
    m_Near->Show(ZMHIDE);
    ZMBehavior *seeing = Ray();
    EXPECT_EQ(Hit(seeing), m_Near) << "a hidden entity still counts by default";
    ZMBehavior *transparent = Ray();
    GraphOf(transparent).SetSetting(transparent, kSkipTransparent, TRUE);
    EXPECT_EQ(Hit(transparent), m_Middle);
}

TEST_F(RayIntersection, NamesTheBodyPartOfACharacter) {
    ZMCharacter *hero = m_Kit.MakeCharacter("Hero", "Hips", {"Head"});
    hero->GetBodyPart(0)->SetCurrentMesh(UnitBox(0.5f));
    // Puts the body part's box at z from 1.5 to 2.5, in front of the three cubes. The object
    // output must name the character, and the part goes to an output of its own.
    const YxVector place(0, 0, 2);
    hero->SetPosition(&place);
    ZMBehavior *block = Ray();
    EXPECT_EQ(Hit(block), hero);
    EXPECT_EQ(block->GetOutputParameterObject(kBodyPart), hero->GetBodyPart(0));
    EXPECT_NEAR(Out<float>(block, kDistance), 1.5f, kNear);
}

TEST_F(RayIntersection, NoRayNoTargetNoHit) {
    ZMBehavior *still = Ray();
    SetInput(still, 1, YxVector(0, 0, 0));
    EXPECT_EQ(Frame(still, {"In"}), Names{"False"}) << "a zero direction";
    // NaN needs a case of its own, because it compares unequal to zero and would pass a plain test
    // for a zero direction.
    SetInput(still, 1, YxVector(0, NAN, 1));
    EXPECT_EQ(Frame(still, {"In"}), Names{"False"}) << "a NaN direction";
    ZMBehavior *aside = Ray();
    SetInput(aside, 1, YxVector(1, 0, 0));
    EXPECT_EQ(Frame(aside, {"In"}), Names{"False"});
    ZMBehavior *aimless = Aimed("Ray Intersection", nullptr);
    // Unlike a miss, which fires "False", a missing target fires no output at all and shows only
    // in the block's result.
    EXPECT_EQ(Frame(aimless, {"In"}), Names{});
    EXPECT_EQ(m_Loop.LastResult(aimless), 0xA004);
}

// These names carry "Box" because unscoped enumerators share the namespace, where kObject, kPoint,
// kNormal and kDistance are already taken.
enum BoxOutputs { kBoxObject, kBoxPoint, kBoxNormal, kBoxDistance };

class RayBoxIntersection : public Intersections {
protected:
    ZMBehavior *Ray(ZMGroup *iGroup, ZMObject *iTarget = nullptr) {
        ZMBehavior *block = Aimed("Ray Box Intersection", iTarget ? iTarget : m_Kit.MakeEntity("Shooter"));
        SetInput(block, 0, YxVector(0, 0, 0));
        SetInput(block, 1, YxVector(0, 0, 1));
        // A null group leaves the input unset. For this block that means nothing to search,
        // whereas "Ray Intersection" without a group searches the scene.
        if (iGroup)
            GraphOf(block).SetObject(block, 4, iGroup);
        return block;
    }
    template <class T> T Out(ZMBehavior *iBlock, int iPosition) {
        return GraphOf(iBlock).Output<T>(iBlock, iPosition);
    }

    ZM3dEntity *m_Near = m_Kit.MakeEntity("Near", YxVector(0, 0, 5), nullptr, UnitBox(0.5f));
    ZM3dEntity *m_Far = m_Kit.MakeEntity("Far", YxVector(0, 0, 10), nullptr, UnitBox(1.0f));
    // Must be declared after both entities, since members are initialised in order of declaration.
    // The far box comes first, so the nearest one has to be found by distance and not by position
    // in the group.
    ZMGroup *m_Boxes = m_Kit.MakeGroup("Boxes", {m_Far, m_Near});
};

TEST_F(RayBoxIntersection, FindsTheNearestBoxOfTheGroup) {
    ZMBehavior *block = Ray(m_Boxes);
    EXPECT_EQ(Frame(block, {"In"}), Names{"True"});
    EXPECT_EQ(block->GetOutputParameterObject(kBoxObject), m_Near);
    ExpectNear(Out<YxVector>(block, kBoxPoint), YxVector(0, 0, 4.5f), "world point");
    ExpectNear(Out<YxVector>(block, kBoxNormal), YxVector(0, 0, -1), "world normal", 1e-3f);
    EXPECT_NEAR(Out<float>(block, kBoxDistance), 4.5f, kNear);

    ZMBehavior *local = Ray(m_Boxes);
    // Local output is setting 0 for this block, not kLocalOutput, which belongs to "Ray
    // Intersection".
    GraphOf(local).SetSetting(local, 0, TRUE);
    EXPECT_EQ(Frame(local, {"In"}), Names{"True"});
    ExpectNear(Out<YxVector>(local, kBoxPoint), YxVector(0, 0, -0.5f), "local point");

    ZMBehavior *skipping = Ray(m_Boxes, m_Near);
    EXPECT_EQ(Frame(skipping, {"In"}), Names{"True"});
    EXPECT_EQ(skipping->GetOutputParameterObject(kBoxObject), m_Far) << "the target is skipped";
    // The far box has a half edge of 1, so its front face is at 10 - 1 = 9.
    EXPECT_NEAR(Out<float>(skipping, kBoxDistance), 9.0f, kNear);
}

TEST_F(RayBoxIntersection, AStartInsideABoxEndsAtOnce) {
    ZMBehavior *block = Ray(m_Boxes);
    // The far box spans z from 9 to 11, so the start lies within it. A third output fires in place
    // of "True" or "False", and the object is still written.
    SetInput(block, 0, YxVector(0, 0, 10.5f));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Origin Inside"});
    EXPECT_EQ(block->GetOutputParameterObject(kBoxObject), m_Far);
}

TEST_F(RayBoxIntersection, DepthAndTheFixedSearchStartBoundTheHits) {
    ZMBehavior *shallow = Ray(m_Boxes);
    SetInput(shallow, 3, 4.0f);
    EXPECT_EQ(Frame(shallow, {"In"}), Names{"False"});
    // Its front face is at 399, well within the depth of 1000, so it is the block's own starting
    // limit that rejects the hit and not the depth input.
    ZM3dEntity *distant = m_Kit.MakeEntity("Distant", YxVector(0, 0, 400), nullptr, UnitBox(1.0f));
    ZMBehavior *deep = Ray(m_Kit.MakeGroup("Distant Ones", {distant}));
    SetInput(deep, 3, 1000.0f);
    EXPECT_EQ(Frame(deep, {"In"}), Names{"False"}) << "a hit beyond the search start is never kept";
}

TEST_F(RayBoxIntersection, EmptyOrMixedGroups) {
    EXPECT_EQ(Frame(Ray(nullptr), {"In"}), Names{"False"});
    EXPECT_EQ(Frame(Ray(m_Kit.MakeGroup("Empty")), {"In"}), Names{"False"});
    // The near box alone would be hit, but one member that is not an entity makes the block fire
    // nothing. Empty and absent groups count as an ordinary miss.
    ZMGroup *mixed = m_Kit.MakeGroup("Mixed", {m_Near, m_Kit.MakeObject("Plain")});
    EXPECT_EQ(Frame(Ray(mixed), {"In"}), Names{}) << "members that are not all entities";
    ZMBehavior *aimless = Aimed("Ray Box Intersection", nullptr);
    EXPECT_EQ(Frame(aimless, {"In"}), Names{});
    EXPECT_EQ(m_Loop.LastResult(aimless), 0xA004);
}

} // namespace
