/*
 * Checks entities that stay at the root of a hierarchy and are joined to one another through
 * portal entities. The tests create their objects by name in the context of the fixture's engine,
 * call one or two places and then compare the state of all the objects concerned. A link belongs
 * to both of its places, so a call on one of them is checked by counting on the other too. The
 * cases go from parenting and linking through deletion, saving and loading to bounding boxes,
 * scenes and copies.
 */
#include "render/entities/ZMPlace.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// GoogleTest builds a new fixture for each test, so the engine and its context start afresh and
// names such as "A" or "Room" can recur. The helpers cast what CreateObject returns without a
// check: the class id passed must match the type of the cast.
class Place : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZMPlace *NewPlace(const char *iName) {
        return static_cast<ZMPlace *>(Context().CreateObject(ZMCID_PLACE, iName));
    }
    ZM3dEntity *NewEntity(const char *iName, ZMDWORD iFlags = 0) {
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
        entity->SetFlags(iFlags);
        return entity;
    }
    ZM3dEntity *Portal(const char *iName) { return NewEntity(iName, ZM_3DENTITY_PORTAL); }

    // An entity under the place showing the box [min, min + size] as a mesh of its eight corners.
    ZM3dEntity *Room(ZMPlace *iPlace, const YxVector &iMin, const YxVector &iSize) {
        ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Room mesh"));
        mesh->SetVertexCount(8);
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i choose the far side in x, y and z: i = 5 gives (size.x, 0,
            // size.z). The corners start from zero because the entity's position adds iMin.
            const YxVector corner(i & 1 ? iSize.x : 0, i & 2 ? iSize.y : 0, i & 4 ? iSize.z : 0);
            mesh->SetVertexPosition(i, &corner);
        }
        ZM3dEntity *room = NewEntity("Room");
        room->SetPosition(&iMin);
        room->SetCurrentMesh(mesh);
        // The tests leave their places where they were created, so the room's box is compared
        // directly in world coordinates.
        room->SetParent(iPlace, TRUE);
        return room;
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(Place, IsARootWithPriority20000OfItsOwnClass) {
    ZMPlace *place = NewPlace("Room");
    ZM3dEntity *parent = NewEntity("Parent");
    EXPECT_EQ(place->GetClassID(), ZMCID_PLACE);
    EXPECT_TRUE(ZMIsChildClassOf(place, ZMCID_3DENTITY));
    EXPECT_EQ(place->GetPriority(), 20000);
    // Parenting is tried from both ends, through SetParent on the place and AddChild on the other
    // entity. The checks that follow show that a refused call leaves neither side half linked.
    EXPECT_FALSE(place->SetParent(parent));
    EXPECT_FALSE(parent->AddChild(place));
    EXPECT_EQ(place->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    EXPECT_EQ(place->GetPortalCount(), 0);
    EXPECT_STREQ(ZMPlace::GetDependencies(0, ZM_DEPENDENCIES_SAVE), "Portals");
    EXPECT_EQ(ZMPlace::GetDependenciesCount(3), 0);

    ZM3dEntity *child = NewEntity("Chair");
    child->SetParent(place);
    // The reference place is found through the hierarchy: the chair was given nothing but a
    // parent.
    EXPECT_EQ(child->GetReferencePlace(), place);
}

TEST_F(Place, PortalLinksAreSymmetric) {
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B");
    ZM3dEntity *p = Portal("Door");
    // The second round adds the same place and portal again. The counts must stay at 1 on both
    // sides, so a duplicate link is not stored.
    for (int round = 0; round < 2; ++round) {
        a->AddPortal(b, p);
        ASSERT_EQ(a->GetPortalCount(), 1) << "round " << round;
        ASSERT_EQ(b->GetPortalCount(), 1) << "round " << round;
        ZM3dEntity *portal = nullptr;
        EXPECT_EQ(a->GetPortal(0, &portal), b);
        EXPECT_EQ(portal, p);
        // Cleared so that the second lookup has to write the portal itself; the value left by the
        // first would pass the check anyway.
        portal = nullptr;
        EXPECT_EQ(b->GetPortal(0, &portal), a);
        EXPECT_EQ(portal, p);
    }
    ZM3dEntity *untouched = p;
    EXPECT_EQ(a->GetPortal(1, &untouched), nullptr);
    EXPECT_EQ(untouched, p) << "an index out of range leaves the output";
    EXPECT_EQ(a->GetPortal(-1), nullptr);
    EXPECT_TRUE(a->IsObjectUsed(p, ZMCID_3DENTITY));
    EXPECT_TRUE(a->IsObjectUsed(b, ZMCID_PLACE));
    a->RemovePortal(b, p);
    EXPECT_EQ(a->GetPortalCount(), 0);
    EXPECT_EQ(b->GetPortalCount(), 0);
    // Removing a link that is already gone changes nothing.
    a->RemovePortal(b, p);
    EXPECT_EQ(a->GetPortalCount(), 0);
}

TEST_F(Place, RefusesLinksItCannotKeep) {
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B"), *c = NewPlace("C");
    ZM3dEntity *plain = NewEntity("Wall"), *door = Portal("Door"), *window = Portal("Window");
    a->AddPortal(c, plain);
    EXPECT_EQ(a->GetPortalCount(), 0) << "a portal entity without the portal flag";
    a->AddPortal(nullptr, door);
    EXPECT_EQ(a->GetPortalCount(), 0) << "no place";
    // A null portal is accepted and makes a link without an entity. It has to come first here: the
    // two calls after it are refused because this link exists.
    a->AddPortal(b, nullptr);
    a->AddPortal(b, door);
    a->AddPortal(b, nullptr);
    EXPECT_EQ(a->GetPortalCount(), 1) << "a link without portal to B refuses others to B";
    EXPECT_EQ(b->GetPortalCount(), 1);
    // The door was refused for B but is free for C, since links are compared by place and portal
    // together. A ends with 1 + 2 = 3 links.
    a->AddPortal(c, door);
    a->AddPortal(c, window);
    EXPECT_EQ(a->GetPortalCount(), 3) << "two portals to C";
    EXPECT_EQ(c->GetPortalCount(), 2);
}

TEST_F(Place, DeletionsDropLinksAndIds) {
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B"), *c = NewPlace("C");
    ZM3dEntity *door = Portal("Door");
    ZM3dEntity *lamp = NewEntity("Lamp");
    // Two links, so that a deletion can be seen to take one and leave the other. Destroying the
    // door ends the link between A and B although both places live on.
    a->AddPortal(b, door);
    a->AddPortal(c, nullptr);
    a->SetLinkedObject(lamp);
    EXPECT_EQ(a->GetLinkedObject(), lamp);
    Context().DestroyObject(door);
    ASSERT_EQ(a->GetPortalCount(), 1);
    // The remaining link moves down to index 0.
    EXPECT_EQ(a->GetPortal(0), c);
    EXPECT_EQ(b->GetPortalCount(), 0);
    Context().DestroyObject(c);
    EXPECT_EQ(a->GetPortalCount(), 0);
    Context().DestroyObject(lamp);
    // A destroyed object reads back as null, not as a stale pointer.
    EXPECT_EQ(a->GetLinkedObject(), nullptr);
    a->SetLinkedObject(nullptr);
    EXPECT_EQ(a->GetLinkedObject(), nullptr);
}

// The test file maps no object to a file index: every reference it reads
// names no object, as one to an object no longer there does.
TEST_F(Place, LinksAreSavedWithAFileOnlyWhenAskedAndDroppedWhenTheirPlaceIsGone) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B"), *c = NewPlace("C");
    ZM3dEntity *door = Portal("Door");
    a->AddPortal(b, door);
    a->AddPortal(c, nullptr);
    // A row gives the save flags and the sections expected for them. 0x1000 asks for the links and
    // 0x2000 for the linked object; 0xB000 contains both bits. No linked object is set on A, so
    // its section is written even when there is none.
    struct Case {
        ZMDWORD flags;
        bool links;
        bool linked;
    };
    for (const Case &k : {Case{0, false, false}, Case{0x1000, true, false}, Case{0x2000, false, true},
                          Case{0xB000, true, true}}) {
        std::unique_ptr<ZMStateChunk> chunk(a->Save(file.AsFile(), k.flags));
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_PLACE);
        chunk->StartRead();
        EXPECT_FALSE(chunk->SeekIdentifier(0x100000)) << "no 3D entity transform";
        EXPECT_FALSE(chunk->SeekIdentifier(0x4000)) << "nor its meshes";
        EXPECT_EQ(chunk->SeekIdentifier(0x2000) != 0, k.linked) << k.flags;
        // Sought last on purpose: ReadInt below continues from the section found here, whose first
        // number is the count of links.
        ASSERT_EQ(chunk->SeekIdentifier(0x1000) != 0, k.links) << k.flags;
        if (k.links) {
            EXPECT_EQ(chunk->ReadInt(), 2);
        }
        ZMPlace *loaded = NewPlace("Loaded");
        // A link made before loading tells replacing from ignoring. With a links section the old
        // link goes and the two read ones find no place, leaving 0; without that section the old
        // link stays, leaving 1.
        loaded->AddPortal(b, nullptr);
        ASSERT_EQ(loaded->Load(chunk.get(), file.AsFile()), ZMERR_OK);
        EXPECT_EQ(loaded->GetPortalCount(), k.links ? 0 : 1) << "links to missing places are dropped";
    }
    std::unique_ptr<ZMStateChunk> bare(a->Save(nullptr, 0xF000));
    EXPECT_NE(bare->GetChunkClassID(), ZMCID_PLACE) << "without a file, the behavioral object's alone";
    ZMPlace *loaded = NewPlace("Loaded");
    ASSERT_EQ(loaded->Load(bare.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetPortalCount(), 0);
    EXPECT_EQ(a->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Place, HiddenPlacesLoadHidden) {
    ZMPlace *a = NewPlace("A");
    a->Show(ZMHIDE);
    // Neither a file nor any flag is given, so visibility is part of what is saved
    // unconditionally.
    std::unique_ptr<ZMStateChunk> chunk(a->Save(nullptr, 0));
    ZMPlace *loaded = NewPlace("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_FALSE(loaded->GetMoveableFlags() & YX_MOVEABLE_VISIBLE);
    EXPECT_FALSE(loaded->IsVisible());
}

TEST_F(Place, TheBoxOfTwoPlacesLiesOnWhatTheyShare) {
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B"), *far = NewPlace("Far");
    // A fills x from 0 to 4 and B from 4 to 6, with equal y and z ranges. They touch in the face x
    // = 4, whose centre is (4, 1.5, 1). The third room starts at 20, far from both.
    Room(a, YxVector(0, 0, 0), YxVector(4, 3, 2));
    Room(b, YxVector(4, 0, 0), YxVector(2, 3, 2));
    Room(far, YxVector(20, 0, 0), YxVector(2, 3, 2));
    EXPECT_FLOAT_EQ(a->GetBoundingBox().Max.x, 4.0f) << "the place's box is its hierarchy's";

    YxMatrix box;
    ASSERT_TRUE(a->ComputeBestFitBBox(b, box));
    // Row 3 of the matrix holds the translation, which is the centre of the box.
    EXPECT_NEAR(box[3].x, 4.0f, 1e-3f);
    EXPECT_NEAR(box[3].y, 1.5f, 1e-3f);
    EXPECT_NEAR(box[3].z, 1.0f, 1e-3f);
    // Every corner of the box lies on the shared face x = 4, within the margin.
    for (int i = 0; i < 8; ++i) {
        // The matrix maps the cube from -1 to 1 onto the box, so its rows 0 to 2 carry half
        // extents. In y that is 3 / 2 = 1.5 plus a margin of 0.1, hence the limit of 1.6.
        const YxVector unit(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        YxVector corner;
        Yx3DMultiplyMatrixVector(&corner, box, &unit);
        EXPECT_NEAR(corner.x, 4.0f, 0.1f + 1e-3f) << i;
        EXPECT_LE(std::fabs(corner.y - 1.5f), 1.6f + 1e-3f) << i;
    }

    YxMatrix untouched;
    untouched.SetIdentity();
    EXPECT_FALSE(a->ComputeBestFitBBox(far, untouched));
    EXPECT_FALSE(a->ComputeBestFitBBox(nullptr, untouched));
}

TEST_F(Place, LeavingASceneTakesTheChildrenAlong) {
    ZMScene *scene = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, "Scene"));
    ZMPlace *place = NewPlace("Room");
    ZM3dEntity *chair = NewEntity("Chair");
    chair->SetParent(place);
    // Only the place is added; TRUE makes the call reach the chair below it, as it does for the
    // removal.
    place->AddToScene(scene, TRUE);
    EXPECT_TRUE(place->IsInScene(scene));
    EXPECT_TRUE(chair->IsInScene(scene));
    place->RemoveFromScene(scene, TRUE);
    EXPECT_FALSE(place->IsInScene(scene));
    EXPECT_FALSE(chair->IsInScene(scene));
    EXPECT_EQ(place->RemoveFromScene(nullptr, TRUE), ZMERR_OK);
}

TEST_F(Place, ACopyTakesTheLinkedObjectAndTheLinksOnlyWithTheOptionPortals) {
    ZMPlace *a = NewPlace("A"), *b = NewPlace("B");
    ZM3dEntity *lamp = NewEntity("Lamp");
    // Measured before the first link, so that the difference of 4 comes from the links alone.
    const int before = a->GetMemoryOccupation();
    a->AddPortal(b, Portal("Door"));
    EXPECT_EQ(a->GetMemoryOccupation(), before + 4) << "4 more with links";
    a->SetLinkedObject(lamp);
    ZMPlace *copy = static_cast<ZMPlace *>(Context().CopyObject(a));
    ASSERT_NE(copy, nullptr);
    // The copy refers to the same lamp, not to a duplicate of it.
    EXPECT_EQ(copy->GetLinkedObject(), lamp);
    EXPECT_EQ(copy->GetPortalCount(), 0) << "the option is off by default";
    EXPECT_EQ(copy->GetPriority(), 20000);
    // B still counts only its link to A: copying added no link back to the copy.
    EXPECT_EQ(b->GetPortalCount(), 1);
}
