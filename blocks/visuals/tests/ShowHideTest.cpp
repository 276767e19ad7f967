// The show and hide blocks on entities, hierarchies and the mouse cursor.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the fixture and the cursor tests, so that each of their contexts registers the same
// library.
ZMBlockTestModule Module() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

// Root is the parent of Child and Sibling, and Grandchild hangs under Child. A test sets the
// starting visibility, lets Run fire a block on one target in a graph of its own, and reads the
// flags back through Visible.
class ShowHideTest : public ::testing::Test {
protected:
    ShowHideTest() {
        m_Child = m_Kit.MakeEntity("Child", YxVector(0, 0, 0), m_Root);
        m_Grandchild = m_Kit.MakeEntity("Grandchild", YxVector(0, 0, 0), m_Child);
        m_Sibling = m_Kit.MakeEntity("Sibling", YxVector(0, 0, 0), m_Root);
    }
    // Runs the block on the target once; the fired outputs.
    std::vector<std::string> Run(const char *iName, ZMObject *iTarget, int iFlag = -1) {
        ZMBlockGraph graph(m_Kit.Context());
        m_Last = graph.AddBlock(iName, iTarget);
        graph.Mirror(m_Last);
        // The default of -1 leaves input 0 alone, for blocks run without a hierarchy flag; 0 and 1
        // are passed on as a BOOL.
        if (iFlag >= 0)
            graph.SetInput(m_Last, 0, BOOL(iFlag));
        return graph.Frame({0});
    }
    void HideAll() {
        for (ZM3dEntity *entity : {m_Root, m_Child, m_Grandchild, m_Sibling})
            entity->Show(ZMHIDE);
    }
    std::vector<bool> Visible() const {
        std::vector<bool> visible;
        // Entities come in the order Root, Child, Grandchild, Sibling, so {true, false, false,
        // false} means that only Root shows.
        for (ZM3dEntity *entity : {m_Root, m_Child, m_Grandchild, m_Sibling})
            visible.push_back(entity->IsVisible() != FALSE);
        return visible;
    }

    ZMBlockTestContext m_Kit{{.modules = {Module()}}};
    // Made in its initializer, after m_Kit, so that the constructor's body can already use it as a
    // parent.
    ZM3dEntity *m_Root = m_Kit.MakeEntity("Root");
    ZM3dEntity *m_Child = nullptr;
    ZM3dEntity *m_Grandchild = nullptr;
    ZM3dEntity *m_Sibling = nullptr;
    ZMBehavior *m_Last = nullptr;
};

TEST_F(ShowHideTest, ShowAndHideReachTheHierarchyOnlyWhenAsked) {
    const struct {
        const char *block;
        bool startHidden;
        int hierarchy;
        std::vector<bool> visible;
    } cases[] = {
        {"Show", true, TRUE, {true, true, true, true}},
        {"Show", true, FALSE, {true, false, false, false}},
        {"Hide", false, TRUE, {false, false, false, false}},
        {"Hide", false, FALSE, {false, true, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " " << c.hierarchy);
        // Each case starts from the state opposite to the block's effect, so an entity it leaves
        // alone can be told from one it changed.
        if (c.startHidden)
            HideAll();
        else
            for (ZM3dEntity *entity : {m_Root, m_Child, m_Grandchild, m_Sibling})
                entity->Show(ZMSHOW);
        EXPECT_EQ(Run(c.block, m_Root, c.hierarchy), std::vector<std::string>{"Out"});
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_EQ(ZMBlockGraph::Result(m_Last), 0);
    }
}

TEST_F(ShowHideTest, HideHierarchyThenShowKeepsTheChildrensOwnFlags) {
    // Hidden by its own flag beforehand, which must survive: Sibling is still hidden at the end,
    // when Root shows again.
    m_Sibling->Show(ZMHIDE);
    Run("Hide Hierarchy", m_Root);
    EXPECT_TRUE(m_Root->IsHierarchicallyHide());
    // With the hierarchy flag off, Show still has to lift Root's hierarchical hiding; the
    // children's own flags are not written.
    Run("Show", m_Root, FALSE);
    EXPECT_TRUE(m_Root->IsVisible());
    EXPECT_FALSE(m_Root->IsHierarchicallyHide());
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, true, false}));
}

TEST_F(ShowHideTest, TwoDEntitiesAreShownAndHidden) {
    auto *panel = static_cast<ZM2dEntity *>(m_Kit.Context().CreateObject(ZMCID_2DENTITY, "Panel"));
    // Hiding goes first, so the Show run afterwards has a change to make.
    Run("Hide 2D Entity", panel);
    EXPECT_FALSE(panel->IsVisible());
    Run("Show 2D Entity", panel);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(ShowHideTest, WithoutATargetTheBlocksStillFireOut) {
    for (const char *block : {"Show 2D Entity", "Hide 2D Entity", "Show", "Hide", "Hide Hierarchy"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Run(block, nullptr), std::vector<std::string>{"Out"});
        // The missing target is reported in the result alone; Out fires regardless, so a graph
        // behind the block goes on.
        EXPECT_EQ(ZMBlockGraph::Result(m_Last), 0xA004);
    }
}

TEST(ShowMouseCursor, SwitchesTheInputManagersCursor) {
    ZMBlockTestContext kit({.modules = {Module()}});
    // FALSE comes first, so the second pass has to undo the first on the same input manager.
    for (BOOL show : {FALSE, TRUE}) {
        ZMBlockGraph graph(kit.Context());
        ZMBehavior *block = graph.AddBlock("Show Mouse Cursor");
        graph.Mirror(block);
        graph.SetInput(block, 0, show);
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(kit.Input()->GetCursorVisibility(), show);
    }
}

TEST(ShowMouseCursor, WithoutAnInputManagerOnlyFiresOut) {
    // The context has no input manager, hence no cursor to switch. Unlike a missing target, this
    // still counts as success, with a result of 0.
    ZMBlockTestContext kit({.modules = {Module()}, .input = ZMBlockTestInput::None});
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = graph.AddBlock("Show Mouse Cursor");
    graph.Mirror(block);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), 0);
}

} // namespace
