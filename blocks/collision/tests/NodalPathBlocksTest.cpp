// The nodal-path blocks in graphs run frame by frame: "Create Nodal Path"
// on a group, its saved chunk and resets, the switches, the three searches
// and the thrown texts the behavior manager writes on the console.

#include "NodalPathNetwork.h"
#include "blocks/collision/NodalPathGraph.h"
#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCurve.h"

#include <string>

namespace {

// Message numbers handed to SendCallback, which lets a test drive a block's callback directly
// without attaching, saving or resetting a whole scene.
enum { kAttach = 3, kDetach = 4, kPreSave = 1, kPostSave = 10, kLoad = 11, kReset = 9 };

// Four nodes along x in a group made a nodal path: 0 <-> 1 <-> 2 -> 3.
class NodalPathBlocks : public NodalPathNetwork {
protected:
    NodalPathBlocks() {
        // Links are directed pairs of node indices, five in all. 2 -> 3 has no way back, so node 3
        // can be reached but not left, and the searches below use that for their failing case.
        Build({YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(2, 0, 0), YxVector(3, 0, 0)},
              {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}});
    }
    // Makes a block by name and puts the network group in input parameter 0, where the blocks used
    // with it expect it. It serves the activation and update blocks as well as the searches. Tests
    // that need another group call NewBlock directly.
    ZMBehavior *Search(const char *iName, ZMObject *iTarget = nullptr) {
        ZMBehavior *block = NewBlock(iName, iTarget);
        GraphOf(block).SetObject(block, 0, m_Group);
        return block;
    }
    ZMStateChunk *Chunk() {
        // Local parameter 2 holds a pointer to the chunk, so the data pointer is a pointer to that
        // pointer and is read through once.
        return *static_cast<ZMStateChunk **>(m_Creator->GetLocalParameterReadDataPtr(2));
    }
    std::vector<ZMObject *> Members(ZMGroup *iGroup) {
        std::vector<ZMObject *> members;
        // A null group gives an empty list, as an empty group does, so callers check the pointer
        // first where the difference matters.
        for (int i = 0; iGroup && i < iGroup->GetObjectCount(); ++i)
            members.push_back(iGroup->GetObject(i));
        return members;
    }
};

TEST_F(NodalPathBlocks, CreateNodalPathMakesTheGroupANetworkOnce) {
    ASSERT_NE(Graph(), nullptr);
    EXPECT_TRUE(m_Group->HasAttribute(AttributeType()));
    EXPECT_EQ(m_Kit.Context().GetAttributeManager()->GetAttributeFlags(AttributeType()), 0x24u);
    // The fixture has already attached the block once. A second attach must notice the attribute
    // and leave the graph as it is; a fresh graph would have no nodes, which the count of four
    // rules out.
    EXPECT_EQ(GraphOf(m_Creator).SendCallback(m_Creator, kAttach), 2) << "already a network";
    EXPECT_EQ(Graph()->GetNodeCount(), 4) << "the graph is left alone";
    // Detaching has to undo both sides: the attribute on the group and the value kept in the
    // block's local 0.
    GraphOf(m_Creator).SendCallback(m_Creator, kDetach);
    EXPECT_FALSE(m_Group->HasAttribute(AttributeType()));
    EXPECT_EQ(Blocks::ReadLocal<ZMDWORD>(m_Creator, 0, 1), 0u);
}

TEST_F(NodalPathBlocks, SavedChunkLoadsBackTheSameGraphAndResetsRestoreIt) {
    NodalPathGraph *graph = Graph();
    // The fourth argument decides whether the stored bit survives. With 1 the link 1 -> 2 ends
    // with flags 1, currently off but stored as on; with 0 the link 2 -> 3 ends with flags 0. The
    // two cases part again at the reset below.
    graph->SetLinkActivity(m_Nodes[1], m_Nodes[2], 0, 1);
    graph->SetLinkActivity(m_Nodes[2], m_Nodes[3], 0, 0);
    graph->SetOccupant(m_Nodes[1], m_Nodes[3]);
    GraphOf(m_Creator).SendCallback(m_Creator, kPreSave);
    ASSERT_NE(Chunk(), nullptr);
    EXPECT_GT(Chunk()->GetDataSize(), 0);
    // Loading rebuilds the graph from the chunk and then empties it. The graph is looked up afresh
    // afterwards, as the earlier pointer need not be the loaded one.
    GraphOf(m_Creator).SendCallback(m_Creator, kLoad);
    EXPECT_EQ(Chunk()->GetDataSize(), 0) << "emptied after the load";
    NodalPathGraph *loaded = Graph();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetNodeCount(), 4);
    EXPECT_EQ(loaded->GetLinkCount(), 5);
    EXPECT_EQ(loaded->FindLink(m_Nodes[1], m_Nodes[2])->flags, 1);
    EXPECT_EQ(loaded->FindLink(m_Nodes[2], m_Nodes[3])->flags, 0);
    EXPECT_EQ(loaded->GetOccupant(m_Nodes[1]), m_Nodes[3]);
    // Nodes 2 and 3 stand at x = 2 and x = 3, so the distance worked out from their positions is
    // 1.
    EXPECT_FLOAT_EQ(loaded->FindLink(m_Nodes[2], m_Nodes[3])->length, 1) << "recomputed";

    // No load follows this save, so the emptying seen here is the work of the post-save message
    // alone.
    GraphOf(m_Creator).SendCallback(m_Creator, kPreSave);
    GraphOf(m_Creator).SendCallback(m_Creator, kPostSave);
    EXPECT_EQ(Chunk()->GetDataSize(), 0) << "emptied after the save";

    // A reset copies the stored bit back to the current one. 1 -> 2 goes from 1 to 3 and is on
    // again, 2 -> 3 stays 0 because its stored bit was cleared too, and occupants are dropped.
    GraphOf(m_Creator).SendCallback(m_Creator, kReset);
    EXPECT_EQ(loaded->FindLink(m_Nodes[1], m_Nodes[2])->flags, 3);
    EXPECT_EQ(loaded->FindLink(m_Nodes[2], m_Nodes[3])->flags, 0);
    EXPECT_EQ(loaded->GetOccupant(m_Nodes[1]), nullptr);
}

TEST_F(NodalPathBlocks, ALoadRegistersTheAttributeOnlyWhenItIsMissing) {
    ZMAttributeManager *attributes = m_Kit.Context().GetAttributeManager();
    GraphOf(m_Creator).SendCallback(m_Creator, kPreSave);
    GraphOf(m_Creator).SendCallback(m_Creator, kLoad);
    // The type is still registered here, so the load must not overwrite its class or flags with
    // the ones it would use itself.
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(AttributeType()), ZMCID_GROUP)
        << "the module's stays";
    EXPECT_EQ(attributes->GetAttributeFlags(AttributeType()), 0x24u);
    // With the type gone, the next load has to register it again, and does so with a wider class
    // and flags 32 instead of 0x24. That load follows the first without a new save, and the group
    // must still end up with a graph.
    attributes->UnregisterAttributeTypeByName("Nodal Path");
    GraphOf(m_Creator).SendCallback(m_Creator, kLoad);
    // Fatal because the lines below use the type as an index into the registered attributes.
    ASSERT_GE(AttributeType(), 0);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(AttributeType()), ZMCID_BEOBJECT);
    EXPECT_EQ(attributes->GetAttributeFlags(AttributeType()), 32u);
    EXPECT_NE(Graph(), nullptr) << "the group points at the loaded graph";
}

TEST_F(NodalPathBlocks, ActivateLinkOneWayOrBothAndActivateNode) {
    ZMBehavior *link = Search("Activate Link");
    ZMBlockGraph &graph = GraphOf(link);
    graph.SetObject(link, 1, m_Nodes[1]);
    graph.SetObject(link, 2, m_Nodes[2]);
    // Activate and Two Way both default to FALSE, so the first run switches off 1 -> 2 alone.
    EXPECT_TRUE(Fired(Run(link), "Out"));
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[1], m_Nodes[2]), 0);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[2], m_Nodes[1]), 1) << "two way is FALSE";
    EXPECT_EQ(Graph()->FindLink(m_Nodes[1], m_Nodes[2])->flags, 1) << "the stored bit stays";
    graph.SetInput<BOOL>(link, 4, TRUE);
    Run(link);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[2], m_Nodes[1]), 0);
    // Two Way is still TRUE from the step before, so this run switches both directions back on.
    graph.SetInput<BOOL>(link, 3, TRUE);
    Run(link);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[1], m_Nodes[2]), 1);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[2], m_Nodes[1]), 1);

    // Activate defaults to FALSE here too. Switching off a node affects the links that enter it
    // and those that leave it, while 0 -> 1, which does not touch node 2, stays on.
    ZMBehavior *node = Search("Activate Node");
    GraphOf(node).SetObject(node, 1, m_Nodes[2]);
    Run(node);
    for (auto [a, b] : {std::pair{1, 2}, {2, 1}, {2, 3}})
        EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[a], m_Nodes[b]), 0) << a << "-" << b;
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[0], m_Nodes[1]), 1);
}

TEST_F(NodalPathBlocks, FindPathFillsItsListFromStartToGoal) {
    ZMBehavior *find = Search("Find Path");
    ZMBlockGraph &graph = GraphOf(find);
    // The block fills the same group on each run, so the pointer is fetched once and reused for
    // the cases below.
    auto *list = ZMGroup::Cast(find->GetOutputParameterObject(0));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetName(), "FindPathGroup");
    // The order of the cases matters. A search from a node to itself succeeds with one member, and
    // the failing search after it must clear that member from the list.
    const struct {
        int start, goal;
        bool found;
        std::vector<ZMObject *> members;
    } cases[] = {{0, 3, true, {m_Nodes[0], m_Nodes[1], m_Nodes[2], m_Nodes[3]}},
                 {2, 2, true, {m_Nodes[2]}},
                 {3, 0, false, {}}};
    for (const auto &c : cases) {
        graph.SetObject(find, 1, m_Nodes[c.start]);
        graph.SetObject(find, 2, m_Nodes[c.goal]);
        const ZMFrameRecord &frame = Run(find);
        EXPECT_EQ(Fired(frame, "Path Found"), c.found) << c.start << " to " << c.goal;
        EXPECT_EQ(Fired(frame, "No Path Found"), !c.found);
        EXPECT_EQ(Members(list), c.members);
    }
    // The goal is no member of the network. The block then fires neither output and reports an
    // error result, but writes no text, unlike the two other searches below.
    graph.SetObject(find, 2, m_Kit.MakeEntity("Stranger"));
    const ZMFrameRecord &frame = Run(find);
    EXPECT_TRUE(frame.fired.empty());
    EXPECT_EQ(m_Loop.LastResult(find), 0xA008);
    EXPECT_FALSE(ConsoleHas("Network")) << "silent";
}

TEST_F(NodalPathBlocks, EntityFindNodalPathStartsAtTheNearestMember) {
    // Distances from (2.2, 0, 1) are about 1.02 to node 2, 1.28 to node 3 and 1.56 to node 1, so
    // the path starts at node 2. Starting at node 3 would find no way out.
    ZM3dEntity *walker = m_Kit.MakeEntity("Walker", YxVector(2.2f, 0, 1));
    ZMBehavior *find = Search("Entity Find Nodal Path", walker);
    GraphOf(find).SetObject(find, 1, m_Nodes[0]);
    EXPECT_TRUE(Fired(Run(find), "Path Found"));
    EXPECT_EQ(Members(ZMGroup::Cast(find->GetOutputParameterObject(0))),
              (std::vector<ZMObject *>{m_Nodes[2], m_Nodes[1], m_Nodes[0]}));
    // The walker itself is no node, so as a goal it makes the block throw its text.
    GraphOf(find).SetObject(find, 1, walker);
    EXPECT_TRUE(Run(find).fired.empty());
    EXPECT_TRUE(ConsoleHas("End point isn't in the Network"));
}

TEST_F(NodalPathBlocks, FindCurvedNodalPathReplacesItsCurveOnlyWhenAPathIsFound) {
    ZMBehavior *find = Search("Find Curved Nodal Path");
    ZMBlockGraph &graph = GraphOf(find);
    ZMCurve *curve = ZMCurve::Cast(find->GetOutputParameterObject(0));
    ASSERT_NE(curve, nullptr);
    // The cases build on each other: 0 to 2 gives three points, 3 to 0 finds nothing and must keep
    // those three, and 3 to 3 replaces them with one.
    for (auto [start, goal, points] : {std::tuple{0, 2, 3}, {3, 0, 3}, {3, 3, 1}}) {
        graph.SetObject(find, 1, m_Nodes[start]);
        graph.SetObject(find, 2, m_Nodes[goal]);
        Run(find);
        ASSERT_EQ(curve->GetControlPointCount(), points) << start << " to " << goal;
    }
    // Comparing with the whole mask requires its full set of bits on the curve, while the check on
    // the point requires none of them.
    EXPECT_EQ(curve->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
              ZMDWORD(ZM_OBJECT_NOTTOBELISTEDANDSAVED));
    EXPECT_EQ(curve->GetControlPoint(0)->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u)
        << "its points are listed and saved";
    YxVector position;
    curve->GetControlPoint(0)->GetPosition(&position);
    // The last case left one control point, at node 3's position.
    ExpectNear(position, YxVector(3, 0, 0));
    graph.SetObject(find, 1, m_Group);
    EXPECT_TRUE(Run(find).fired.empty());
    EXPECT_TRUE(ConsoleHas("Start point isn't in the Network"));
}

TEST_F(NodalPathBlocks, AGroupThatCannotBeReachedThrowsItsText) {
    ZMGroup *plain = m_Kit.MakeGroup("Plain");
    ZMGroup *forged = m_Kit.MakeGroup("Forged");
    // The forged group has the attribute but holds a number that is no graph's address. The block
    // must reject the value without reading through it and report that no graph is attached.
    forged->SetAttribute(AttributeType());
    const ZMDWORD bogus = 0x1234;
    dynamic_cast<ZMParameter *>(forged->GetAttributeParameter(AttributeType()))->SetValue(&bogus, 4);
    const struct {
        ZMGroup *group;
        const char *text;
    } cases[] = {{nullptr, "No group given"},
                 {plain, "Given Group isn't a Network"},
                 {forged, "There is no Graph attached"}};
    for (const char *name : {"Update Nodal Path", "Activate Node", "Find Path"}) {
        for (const auto &c : cases) {
            // Cleared before each case, or a text left by an earlier block could satisfy the
            // check.
            m_Kit.Context().ClearConsole();
            ZMBehavior *block = NewBlock(name);
            GraphOf(block).SetObject(block, 0, c.group);
            Run(block);
            EXPECT_TRUE(ConsoleHas(c.text)) << name << ": " << c.text;
        }
    }
}

TEST_F(NodalPathBlocks, UpdateNodalPathDropsDeletedNodes) {
    ZMBehavior *update = Search("Update Nodal Path");
    const YxVector moved(2, 0, 5);
    m_Nodes[3]->SetPosition(&moved);
    // Deleting node 1 takes four of the five links with it, leaving 2 -> 3. Node 3 was moved to z
    // = 5 straight out from node 2, so the update must also change that link's length from 1 to 5.
    ZMDestroyObject(m_Nodes[1]);
    EXPECT_TRUE(Fired(Run(update), "Out"));
    ASSERT_EQ(Graph()->GetNodeCount(), 3);
    EXPECT_EQ(Graph()->GetLinkCount(), 1);
    EXPECT_FLOAT_EQ(Graph()->FindLink(m_Nodes[2], m_Nodes[3])->length, 5);
}

} // namespace
