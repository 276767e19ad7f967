// "Set Portal" and "Portal Management".

#include "PortalsFixture.h"

namespace {

// Two places that share the wall z = 10, and a door that starts away from that wall, at z = 3, so
// that a fit to the wall is easy to tell from no fit.
class PortalBlocks : public PortalsFixture {
protected:
    PortalBlocks() {
        m_A = BoxPlace("A", YxVector(-5, -5, 0), YxVector(5, 5, 10));
        m_B = BoxPlace("B", YxVector(-5, -5, 10), YxVector(5, 5, 20));
        m_Door = m_Kit.MakeEntity("Door", YxVector(3, 3, 3));
    }
    // Creates a new block at each call, with the two places as inputs 0 and 1 and the fitting
    // switch as input 2. It does not run the block.
    ZMBehavior *SetPortal(ZMPlace *iFirst, ZMPlace *iSecond, BOOL iAutoFit = FALSE) {
        ZMBehavior *block = NewBlock("Set Portal", m_Door);
        SetObject(block, 0, iFirst);
        SetObject(block, 1, iSecond);
        SetInput(block, 2, iAutoFit);
        return block;
    }
    int Result(ZMBehavior *iBlock) { return m_Loop.LastResult(iBlock); }

    ZMPlace *m_A, *m_B;
    ZM3dEntity *m_Door;
};

// A wrong pair of places gives an error result, yet the door is still flagged and "Out" still
// fires, so a graph goes on. With one place missing the result is OK unless a fit is asked for,
// since a fit needs two places.
TEST_F(PortalBlocks, SetPortalFlagsItsTargetEvenWhenThePlacesAreWrong) {
    // 1 stands for place A, 0 for none.
    const struct {
        const char *what;
        int first;
        int second;
        BOOL autoFit;
        int result;
    } cases[] = {
        {"equal places", 1, 1, FALSE, ZMBR_PARAMETERERROR},
        {"both missing", 0, 0, FALSE, ZMBR_PARAMETERERROR},
        {"one missing", 1, 0, FALSE, ZMBR_OK},
        {"one missing, fitted", 0, 1, TRUE, ZMBR_PARAMETERERROR},
    };
    for (const auto &c : cases) {
        // The door is shared by all the cases. Without clearing the flag, the first case would
        // make the flag check pass for the others.
        m_Door->SetFlags(m_Door->GetFlags() & ~ZM_3DENTITY_PORTAL);
        ZMPlace *first = c.first ? m_A : nullptr;
        // Place A again and not B: with 1 in both columns this gives the case of equal places.
        ZMPlace *second = c.second ? m_A : nullptr;
        ZMBehavior *block = SetPortal(first, second, c.autoFit);
        const ZMFrameRecord &record = Run(block);
        EXPECT_EQ(Result(block), c.result) << c.what;
        EXPECT_TRUE(Fired(record, "Out")) << c.what;
        EXPECT_TRUE(m_Door->GetFlags() & ZM_3DENTITY_PORTAL) << c.what;
        // Holds for the case that returns OK too: with one place missing, nothing is linked.
        EXPECT_EQ(m_A->GetPortalCount(), 0) << c.what;
    }
}

TEST_F(PortalBlocks, SetPortalWithoutTargetChangesNothing) {
    ZMBehavior *block = NewBlock("Set Portal", nullptr);
    SetObject(block, 0, m_A);
    SetObject(block, 1, m_B);
    Run(block);
    EXPECT_EQ(Result(block), ZMBR_TARGETERROR);
    EXPECT_EQ(m_A->GetPortalCount(), 0);
}

TEST_F(PortalBlocks, SetPortalLinksThePlacesOnce) {
    ZMBehavior *block = SetPortal(m_A, m_B);
    Run(block);
    // The second run meets an existing link to the same place through the same door and must not
    // add another, so the count below stays 1.
    Run(block);
    EXPECT_EQ(Result(block), ZMBR_OK);
    ZM3dEntity *portal = nullptr;
    ASSERT_EQ(m_A->GetPortalCount(), 1);
    EXPECT_EQ(m_A->GetPortal(0, &portal), m_B);
    EXPECT_EQ(portal, m_Door);
    // Linking is mutual: the block adds the portal from the first place, and the second one counts
    // it as well.
    EXPECT_EQ(m_B->GetPortalCount(), 1);
    EXPECT_NEAR(Position(m_Door).x, 3.0f, 1e-6f) << "not fitted";
}

TEST_F(PortalBlocks, AutoFitMovesThePortalToTheBoxBetweenThePlaces) {
    ZMBehavior *block = SetPortal(m_A, m_B, TRUE);
    Run(block);
    EXPECT_EQ(Result(block), ZMBR_OK);
    YxMatrix fit;
    // The places compute the reference matrix themselves, so this loop checks only that the block
    // applied it. The check of z = 10 after it is the independent one.
    ASSERT_TRUE(m_A->ComputeBestFitBBox(m_B, fit));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(m_Door->GetWorldMatrix()[row][column], fit[row][column], 1e-5f) << row << column;
    EXPECT_NEAR(Position(m_Door).z, 10.0f, 1e-4f) << "on the wall the places share";
}

// With both inputs active, the on part runs and then the off part within the same call. The
// manager ends inactive and the result is OK, so the block is not called again next frame.
TEST_F(PortalBlocks, PortalManagementOnAndOffInOneFrameFiresBothExits) {
    ZMBehavior *block = NewOwnBlock("Portal Management", m_Owner);
    GraphOf(block).Activate(0);
    GraphOf(block).Activate(1);
    const ZMFrameRecord &record = m_Loop.Frame();
    EXPECT_TRUE(Fired(record, "Exit On"));
    EXPECT_TRUE(Fired(record, "Exit Off"));
    EXPECT_EQ(Result(block), ZMBR_OK);
    EXPECT_EQ(Manager()->IsActive(), 0);
    EXPECT_EQ(Manager()->GetBehavior(), block);
}

TEST_F(PortalBlocks, PortalManagementRefreshesTheManagerEveryFrame) {
    // Links without a portal entity do not depend on what the camera sees, so the depth alone
    // decides which places show.
    Link(m_A, m_B, nullptr);
    ZMPlace *c = BoxPlace("C", YxVector(-5, -5, 20), YxVector(5, 5, 30));
    Link(m_B, c, nullptr);
    Camera(YxVector(0, 0, 1));
    ZMBehavior *block = NewOwnBlock("Portal Management", m_Owner);
    // Input 1 is the traversal depth. A depth of 2 counts the camera's own place and its
    // neighbour, hence A and B without C.
    SetInput(block, 1, 2);
    GraphOf(block).Activate(0);
    const ZMFrameRecord &first = m_Loop.Frame();
    EXPECT_TRUE(Fired(first, "Exit On"));
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(Manager()->IsActive(), 1);
    EXPECT_EQ(Visibility({m_A, m_B, c}), "110");

    // 0 lifts the limit. The block is not activated again: it is already running and passes its
    // inputs to the manager at each frame.
    SetInput(block, 1, 0);
    m_Loop.Frame();
    EXPECT_EQ(Manager()->GetTraversalDepth(), 0) << "read again";
    EXPECT_EQ(Visibility({m_A, m_B, c}), "111");
    EXPECT_EQ(Collection(block, 1), std::vector<ZM_ID>({m_A->GetID(), m_B->GetID(), c->GetID()}));

    GraphOf(block).Activate(1);
    const ZMFrameRecord &last = m_Loop.Frame();
    EXPECT_TRUE(Fired(last, "Exit Off"));
    EXPECT_EQ(Result(block), ZMBR_OK);
    EXPECT_EQ(Manager()->IsActive(), 0);
}

TEST_F(PortalBlocks, PortalManagementCreatesThePortalsWhenAskedTo) {
    ZMBehavior *block = NewOwnBlock("Portal Management", m_Owner);
    // Setting 0 asks the block to create the portals when it is switched on. A and B touch at z =
    // 10, which is what makes them a pair.
    GraphOf(block).SetSetting(block, 0, TRUE);
    GraphOf(block).Activate(0);
    m_Loop.Frame();
    EXPECT_EQ(m_A->GetPortalCount(), 1);
    EXPECT_NE(m_Kit.Context().GetObjectByName("Portal A-B"), nullptr);
}

TEST_F(PortalBlocks, PortalManagementWithoutItsManagerCannotRun) {
    ZMBehavior *block = NewOwnBlock("Portal Management", m_Owner);
    // The block is created first and the manager removed afterwards, so the missing manager is met
    // when the block runs. It must then report an error and not fire its exit.
    delete Manager();
    GraphOf(block).Activate(0);
    const ZMFrameRecord &record = m_Loop.Frame();
    EXPECT_EQ(Result(block), ZMBR_GENERICERROR);
    EXPECT_FALSE(Fired(record, "Exit On"));
}

} // namespace
