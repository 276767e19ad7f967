// The portals manager's place pass, frame by frame, its callbacks and the
// automatic portals.

#include "PortalsFixture.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "render/entities/ZMPlace.h"

#include <functional>

namespace {

// Three rooms one after the other along +z, joined by openings the camera,
// in the first room, looks straight through.
class PlacePass : public PortalsFixture {
protected:
    // Room i spans z = 10 i to 10 (i + 1), so the camera at z = 1 stands in A only. The links form
    // an open chain, A to B to C, and C can be reached only through B.
    PlacePass() {
        m_A = Room("A", 0);
        m_B = Room("B", 1);
        m_C = Room("C", 2);
        m_AB = Portal("AB", YxVector(0, 0, 10));
        m_BC = Portal("BC", YxVector(0, 0, 20));
        Link(m_A, m_B, m_AB);
        Link(m_B, m_C, m_BC);
        m_Camera = Camera(YxVector(0, 0, 1));
    }
    // Runs one frame of the pass at that depth.
    std::string Pass(int iDepth) {
        // Drives the manager directly, without the block. Depth and activity stay set after the
        // call, so a later frame goes on with them until they are changed.
        Manager()->SetTraversalDepth(iDepth);
        Manager()->SetActive(1);
        m_Loop.Frame();
        return Visibility({m_A, m_B, m_C});
    }
    // "Portal Management" switched on, running from the next frame.
    ZMBehavior *Management() {
        // Only marks the input; the block runs at the next frame. The tests use that gap to set
        // its inputs before the first pass.
        ZMBehavior *block = NewOwnBlock("Portal Management", m_Owner);
        GraphOf(block).Activate(0);
        return block;
    }

    ZMPlace *m_A, *m_B, *m_C;
    ZM3dEntity *m_AB, *m_BC;
    ZMCamera *m_Camera;
};

// The depth counts places and includes the camera's own: 1 shows A alone and 2 adds B. 0 means no
// limit and not no place, which is why the last case shows all three.
TEST_F(PlacePass, TheTraversalDepthLimitsThePlacesOnOneChain) {
    const struct {
        int depth;
        const char *shown;
    } cases[] = {{1, "100"}, {2, "110"}, {3, "111"}, {0, "111"}};
    for (const auto &c : cases)
        EXPECT_EQ(Pass(c.depth), c.shown) << "depth " << c.depth;
}

TEST_F(PlacePass, NothingIsHiddenWhileInactive) {
    m_Loop.Frame();
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "111");
    // A null rectangle marks a place that no pass has reached.
    EXPECT_TRUE(m_C->ViewportClip().IsNull());
}

TEST_F(PlacePass, APortalOutOfTheViewLeavesTheNextPlaceHidden) {
    // The portal leaves the view sideways. C disappears along with B although its own portal has
    // not moved, since the walk gets to C only through B.
    m_AB->SetPosition(100, 0, 10);
    EXPECT_EQ(Pass(0), "100");
    // The camera is at z = 1 and looks along +z, so the opening is now behind it. A projection
    // without regard for the sign of the depth could take it for visible.
    m_AB->SetPosition(0.0f, 0.0f, -20.0f);
    EXPECT_EQ(Pass(0), "100") << "behind the camera";
    m_AB->SetPosition(0.0f, 0.0f, 10.0f);
    EXPECT_EQ(Pass(0), "111");
}

TEST_F(PlacePass, APortalOutOfTheCurrentSceneIsNotLookedThrough) {
    // The link between the places stays. Only the portal entity leaves the scene, and that is
    // enough to close the way.
    m_Kit.LevelScene()->DeActivate(m_AB);
    EXPECT_EQ(Pass(0), "100");
}

TEST_F(PlacePass, TheClipRectanglesNarrowThroughPortalsAndNotThroughLinksWithout) {
    // Room 5 lies at z = 50 to 60, apart from the chain, so it can be shown only through its link.
    ZMPlace *side = Room("Side", 5);
    Link(m_A, side, nullptr);
    EXPECT_EQ(Pass(0), "111");
    const YxRect whole(0, 0, 1, 1);
    const YxRect &a = m_A->ViewportClip(), &b = m_B->ViewportClip(), &c = m_C->ViewportClip();
    EXPECT_EQ(std::vector<float>({a.left, a.top, a.right, a.bottom}), std::vector<float>({0, 0, 1, 1}));
    const YxRect &s = side->ViewportClip();
    EXPECT_EQ(std::vector<float>({s.left, s.top, s.right, s.bottom}), std::vector<float>({0, 0, 1, 1}))
        << "a link without portal passes the rectangle on";
    EXPECT_TRUE(side->IsVisible());
    // The opening two rooms away looks smaller than the first one.
    EXPECT_GT(b.left, a.left);
    // Seen from z = 1, the first opening has a half-size of 2 at distance 9, a ratio of 0.22, and
    // the second has the same size at distance 19, a ratio of 0.11. That is why each rectangle
    // lies strictly inside the one before.
    EXPECT_LT(b.right, a.right);
    EXPECT_GT(c.left, b.left);
    EXPECT_LT(c.right, b.right);
    // The openings are centred on the camera's axis, so the left and right edges are mirrored
    // about 0.5 and add up to 1.
    EXPECT_NEAR(c.left + c.right, 1.0f, 1e-4f) << "straight ahead";
}

TEST_F(PlacePass, ACycleOfPlacesEndsWithEveryPlaceReached) {
    ZMPlace *d = Room("D", 3);
    Link(m_C, d, nullptr);
    // Closes the ring A, B, C, D and back to A. The walk has to notice places it has already
    // reached, or it would go round for ever when no depth limits it.
    Link(d, m_A, nullptr);
    ZMBehavior *block = Management();
    m_Loop.Run(2);
    EXPECT_EQ(Visibility({m_A, m_B, m_C, d}), "1111");
    const std::vector<ZM_ID> rendered = Collection(block, 1);
    EXPECT_EQ(rendered, std::vector<ZM_ID>({m_A->GetID(), m_B->GetID(), m_C->GetID(), d->GetID()}))
        << "each place once, in the order first reached";
}

TEST_F(PlacePass, ACameraInTwoPlacesStartsFromBoth) {
    // The hall spans z = 0 to 4 and overlaps the first room, so the camera at z = 1 is inside
    // both.
    ZMPlace *hall = BoxPlace("Hall", YxVector(-5, -5, 0), YxVector(5, 5, 4));
    ZMPlace *annex = BoxPlace("Annex", YxVector(30, -5, 0), YxVector(40, 5, 10));
    // The annex is linked to the hall alone. Seeing it shown proves that the walk started from the
    // hall as well and did not stop at the first place containing the camera.
    Link(hall, annex, nullptr);
    ZMBehavior *block = Management();
    m_Loop.Run(2);
    EXPECT_EQ(Collection(block, 0), std::vector<ZM_ID>({m_A->GetID(), hall->GetID()})) << "in context order";
    EXPECT_TRUE(annex->IsVisible()) << "reached from the hall";
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "111");
}

TEST_F(PlacePass, ACameraOutsideEveryPlaceShowsEverything) {
    ZMPlace *alone = Room("Alone", 8);
    // Hidden by hand and linked to nothing: if the pass showed all places, and not only those with
    // portals, this one would appear.
    alone->Show(ZMHIDE);
    ZMBehavior *block = Management();
    SetInput(block, 1, 1);
    m_Loop.Run(2);
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "100") << "inside, at depth 1";
    // No place holds the camera now, so the walk has no start. All linked places are shown in that
    // case, even with the depth still at 1.
    m_Camera->SetPosition(0.0f, 0.0f, -50.0f);
    m_Loop.Frame();
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "111");
    EXPECT_TRUE(Collection(block, 0).empty());
    // The output lists what was shown, so it holds the three linked places and leaves out the
    // unlinked one.
    EXPECT_EQ(Collection(block, 1), std::vector<ZM_ID>({m_A->GetID(), m_B->GetID(), m_C->GetID()}));
    EXPECT_FALSE(alone->IsVisible()) << "a place without portals is never touched";
}

// Differs from a camera outside every place, which shows everything: with no viewpoint at all the
// places are hidden and nothing shows them again.
TEST_F(PlacePass, WithoutCameraEveryPlaceWithPortalsStaysHidden) {
    m_Kit.RenderContext()->DetachViewpointFromCamera();
    EXPECT_EQ(Pass(0), "000");
}

// From the camera at z = 1, the first opening covers |x| < 2 x 10 / 9 = 2.2 at z = 11. Aside
// starts at 3.5 and so falls outside it although it is in room B, while Ahead is on the axis. Near
// is in the camera's own room, seen through the whole viewport, and Far at z = 60 is in no room.
TEST_F(PlacePass, TransPlaceObjectsShowOnlyInsideTheRectangleTheirPlaceIsSeenThrough) {
    auto small = [this](const char *iName, const YxVector &iAt) {
        return m_Kit.MakeEntity(
            iName, iAt, nullptr,
            m_Kit.MakeBoxMesh(iName, YxBbox(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f))));
    };
    ZM3dEntity *ahead = small("Ahead", YxVector(0, 0, 15));
    ZM3dEntity *aside = small("Aside", YxVector(4, 4, 11));
    ZM3dEntity *near = small("Near", YxVector(0, 1, 5));
    ZM3dEntity *far = small("Far", YxVector(0, 0, 60));
    ZMGroup *movers = m_Kit.MakeGroup("Movers", {ahead, aside, near, far});
    ZMBehavior *block = Management();
    SetObject(block, 2, movers);
    m_Loop.Run(2);
    EXPECT_EQ(Visibility({ahead, aside, near, far}), "1010");
    const std::vector<ZM_ID> rendered = Collection(block, 2);
    EXPECT_EQ(rendered.size(), 2u);
    // The objects are looked up one at a time because their order in the output is not part of the
    // expectation.
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), ahead->GetID()), rendered.end());
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), near->GetID()), rendered.end());

    // No frame runs after this, so the pause itself must show the objects again.
    m_Kit.Context().Pause();
    EXPECT_EQ(Visibility({ahead, aside, near, far}), "1111") << "pausing shows them";
}

TEST_F(PlacePass, AGroupWithANonEntityIsReportedOnceAndIgnoredForTheFrame) {
    ZM3dEntity *mover = m_Kit.MakeEntity("Mover", YxVector(0, 0, 60));
    // Two wrong members, one before and one after the entity: a report per member would give two
    // messages, and one that stopped at the first could already have touched the entity.
    ZMGroup *movers = m_Kit.MakeGroup("Movers", {m_Kit.MakeObject("Not3D"), mover, m_Kit.MakeObject("Nor")});
    ZMBehavior *block = Management();
    SetObject(block, 2, movers);
    // Clears what the setup may have written, so that the comparison below sees only the messages
    // of the single frame that follows.
    m_Kit.Context().ClearConsole();
    m_Loop.Frame();
    const char *message =
        "The TransPlace Group passed to the building block \"Portal Management\" contain invalid objects";
    EXPECT_EQ(m_Kit.Context().GetConsoleTexts(), std::vector<std::string>({message}))
        << "one frame of the pass";
    // At z = 60 the mover is in no room and would be hidden if its group were processed, so being
    // visible shows that the whole group was skipped.
    EXPECT_TRUE(mover->IsVisible()) << "neither hidden nor shown";
    EXPECT_TRUE(Collection(block, 2).empty());
}

// Each of the three ways must show the hidden C at once, with no further frame. Pausing keeps the
// manager active, so the pass can go on afterwards; switching off and resetting do not.
TEST_F(PlacePass, SwitchingOffPausingAndResettingShowEveryPlace) {
    const struct {
        const char *what;
        std::function<void()> act;
        int activeAfter;
    } cases[] = {
        {"off", [this] { Manager()->SetActive(0); }, 0},
        {"pause", [this] { m_Kit.Context().Pause(); }, 1},
        {"reset", [this] { m_Kit.Context().Reset(); }, 0},
    };
    for (const auto &c : cases) {
        // The pause and the reset of earlier cases stop the context, and the next pass needs it
        // playing.
        m_Kit.Context().Play();
        ASSERT_EQ(Pass(2), "110") << c.what;
        c.act();
        EXPECT_EQ(Visibility({m_A, m_B, m_C}), "111") << c.what;
        EXPECT_EQ(Manager()->IsActive(), c.activeAfter) << c.what;
    }
    // The depth was 2 in the last pass. The reset case has to stay last in the table, since this
    // line and the next check what it leaves behind.
    EXPECT_EQ(Manager()->GetTraversalDepth(), 0) << "reset forgets the settings";
    EXPECT_TRUE(m_B->ViewportClip().IsNull());
}

TEST_F(PlacePass, DebugCamerasReplaceTheAttachedOneAndLeaveTheClipRectanglesAlone) {
    ZMBehavior *block = Management();
    ZMCamera *outside = m_Kit.MakeCamera("Outside", YxVector(0, 0, -50));
    // The member that is not a camera is skipped, without making the whole group unusable.
    ZMGroup *cameras = m_Kit.MakeGroup("Cameras", {m_Kit.MakeObject("Not a camera"), outside});
    SetObject(block, 0, cameras);
    SetInput(block, 1, 1);
    m_Loop.Run(2);
    // The attached camera still stands in A and at depth 1 would show A alone. Seeing all three
    // places proves that only the debug camera was asked.
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "111") << "seen from outside every place";
    // Rectangles belong to the view that is rendered, so a pass made from other cameras does not
    // write them.
    EXPECT_TRUE(m_A->ViewportClip().IsNull());

    outside->SetPosition(0.0f, 0.0f, 1.0f);
    m_Loop.Frame();
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "100");
    EXPECT_TRUE(m_A->ViewportClip().IsNull());

    // The block's input still refers to the group. The pass must notice that it no longer exists
    // and return to the attached camera, which writes the rectangles again.
    m_Kit.Context().DestroyObject(cameras);
    m_Loop.Frame();
    EXPECT_EQ(Visibility({m_A, m_B, m_C}), "100") << "the attached camera again, the group being gone";
    EXPECT_FALSE(m_A->ViewportClip().IsNull());
}

using PortalsManagerCallbacks = PortalsFixture;

// The attribute's type number is given out at registration, so it is looked up by name and
// compared with the one the manager remembers, which the occluder tests use to mark entities.
TEST_F(PortalsManagerCallbacks, RegistersTheOccluderAttributeAtItsStart) {
    ZMAttributeManager *attributes = m_Kit.Context().GetAttributeManager();
    const int type = attributes->GetAttributeTypeByName("Occluder");
    ASSERT_GE(type, 0);
    EXPECT_EQ(Manager()->GetOccluderAttribute(), type);
    EXPECT_EQ(attributes->GetAttributeParameterGUID(type), GUID_MESH);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(type), ZMCID_3DENTITY);
    EXPECT_EQ(attributes->GetAttributeFlags(type), 0x20u);
    EXPECT_STREQ(attributes->GetAttributeCategoryName(type), "Optimizations");
    EXPECT_STREQ(Manager()->GetName(), "Portals Manager");
    EXPECT_EQ(Manager()->GetGuid(), ZMGUID(0x2AF20FE2, 0x3C0570A7));
}

TEST_F(PortalsManagerCallbacks, AutomaticPortalsJoinPlacesThatTouchOnce) {
    ZMPlace *a = BoxPlace("A", YxVector(-5, -5, 0), YxVector(5, 5, 10));
    // The gap to A is 0.05 along z, close enough to count as touching. C is 0.2 away from A along
    // x and must stay unlinked, so the accepted gap lies somewhere between the two.
    ZMPlace *b = BoxPlace("B", YxVector(-5, -5, 10.05f), YxVector(5, 5, 20.05f));
    ZMPlace *c = BoxPlace("C", YxVector(5.2f, -5, 0), YxVector(15.2f, 5, 10));
    ZMContext &context = m_Kit.Context();
    // The rooms are entities themselves, so the test compares against the count before the call.
    const int entities = context.GetObjectsCountByClassID(ZMCID_3DENTITY);
    Manager()->AutoCreatePortals();
    ASSERT_EQ(context.GetObjectsCountByClassID(ZMCID_3DENTITY), entities + 1)
        << "only A and B are 0.05 apart";
    auto *portal = static_cast<ZM3dEntity *>(context.GetObjectByNameAndClass("Portal A-B", ZMCID_3DENTITY));
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(portal->GetFlags() & ZM_3DENTITY_PORTAL);
    YxMatrix fit;
    // The new portal must have exactly the matrix that the two places compute for their common
    // wall.
    ASSERT_TRUE(a->ComputeBestFitBBox(b, fit));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(portal->GetWorldMatrix()[row][column], fit[row][column], 1e-5f) << row << column;
    ZM3dEntity *link = nullptr;
    ASSERT_EQ(a->GetPortalCount(), 1);
    EXPECT_EQ(a->GetPortal(0, &link), b);
    EXPECT_EQ(link, portal);
    EXPECT_EQ(b->GetPortalCount(), 1);
    EXPECT_EQ(c->GetPortalCount(), 0);
    // Creating the entity is not enough: it has to belong to the level and be active in the
    // current scene, because the pass does not look through a portal that is outside the scene.
    EXPECT_TRUE(m_Kit.Level()->GetLevelScene()->IsObjectHere(portal));
    EXPECT_TRUE(context.GetCurrentScene()->IsObjectActive(portal));

    // A pair that is already linked is skipped, so the call can be repeated, for example each time
    // the block is switched on, without piling up portals.
    Manager()->AutoCreatePortals();
    EXPECT_EQ(context.GetObjectsCountByClassID(ZMCID_3DENTITY), entities + 1) << "a second run adds nothing";
    EXPECT_EQ(a->GetPortalCount(), 1);
}

} // namespace
