// The nodal path graph: its A* search and the open list's order, the two
// activity bits and occupation, edits that renumber links, the stored form
// and its damaged variants.

#include "NodalPathGraphFixture.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <random>
#include <unistd.h>

namespace {

using Indices = std::vector<int>;

// A link costs its factor times its length. The way over node 1 costs 5 * 1 + 5 * 1 = 10 and the
// detour over node 2 about 1.41 + 1.41 = 2.83, so 0 to 3 goes by 2. The other cases follow from
// the links being one way: 1 reaches 0 only through 3, and 2 reaches 1 only through 3 and then 0.
TEST_F(NodalPathGraphFixture, SearchesFollowTheCheapestLinksAndClearTheirFlags) {
    // 0 -- 1 -- 3 along x, 0 -- 2 -- 3 over a detour; the cost factors choose.
    for (YxVector p : {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(1, 0, 1), YxVector(2, 0, 0)})
        AddNode(p);
    Link(0, 1, 5);
    Link(1, 3, 5);
    Link(0, 2);
    Link(2, 3);
    Link(3, 0);
    // The lengths come from the node positions, so they are measured once the nodes and links are
    // in and before a search weighs them.
    m_Graph.RefreshDistances();
    EXPECT_NEAR(m_Graph.GetNode(0)->links[1].length, std::sqrt(2.0f), 1e-5f);
    const struct {
        int from, to;
        Indices path;
    } cases[] = {{0, 3, {0, 2, 3}}, {3, 2, {3, 0, 2}}, {1, 0, {1, 3, 0}}, {2, 1, {2, 3, 0, 1}}};
    for (const auto &c : cases) {
        EXPECT_EQ(Path(c.from, c.to), c.path) << c.from << " to " << c.to;
        // The flags live in the graph's own nodes, so a mark left behind by one search would be
        // carried into the next case.
        ExpectSearchFlagsClear();
    }
    // The return value is the node after the start, 2 on the path 0, 2, 3, and it is the same with
    // or without a group to take the whole path.
    EXPECT_EQ(m_Graph.FindPath(m_Nodes[0], m_Nodes[3], nullptr, 0, 0), m_Nodes[2]) << "the first step";
    EXPECT_EQ(m_Graph.FindPath(m_Nodes[0], m_Nodes[3], m_Path, 0, 0), m_Nodes[2]);
}

// When start and goal are one node there is no next step, so the result is null without a group.
// With a group the start is put in front and the result is read from the group's second place,
// which is whatever it held before.
TEST_F(NodalPathGraphFixture, StartAsGoalAndObjectsThatAreNoNodes) {
    AddNode(YxVector(0, 0, 0));
    AddNode(YxVector(1, 0, 0));
    AddNode(YxVector(2, 0, 0));
    Link(0, 1);
    m_Graph.RefreshDistances();
    EXPECT_EQ(m_Graph.FindPath(m_Nodes[1], m_Nodes[1], nullptr, 0, 0), nullptr);
    // FindPath is called directly here because the fixture's Path() clears the group first, and
    // the old member would be lost.
    m_Path->AddObject(m_Nodes[2]);
    EXPECT_EQ(m_Graph.FindPath(m_Nodes[1], m_Nodes[1], m_Path, 0, 0), m_Nodes[2]) << "the former member";
    EXPECT_EQ(Members(m_Path), (Indices{1, 2})) << "the start ahead of what the group held";
    ZM3dEntity *stranger = m_Kit.MakeEntity("Stranger");
    EXPECT_EQ(m_Graph.FindPath(stranger, m_Nodes[1], nullptr, 0, 0), nullptr);
    EXPECT_EQ(m_Graph.FindPath(m_Nodes[0], nullptr, nullptr, 0, 0), nullptr);
    // The only link is 0 to 1, so nothing leads to 2, and a failed search has to clean up its
    // flags just as a successful one does.
    EXPECT_TRUE(Path(0, 2).empty()) << "unreachable";
    ExpectSearchFlagsClear();
}

// Both middle nodes lie at the same distance from 0 and from 3, so their f values tie and only the
// order of the links out of 0 can decide. The second half builds the same graph with those two
// links swapped and expects the other way.
TEST_F(NodalPathGraphFixture, EqualCostsLeaveTheOpenListInTheOrderTheyCameIn) {
    // Two mirror-image ways from 0 to 3; the way of the first link wins.
    AddNode(YxVector(0, 0, 0));
    AddNode(YxVector(1, 0, 1));
    AddNode(YxVector(1, 0, -1));
    AddNode(YxVector(2, 0, 0));
    for (int middle : {1, 2})
        Link(middle, 3);
    Link(0, 1);
    Link(0, 2);
    m_Graph.RefreshDistances();
    EXPECT_EQ(Path(0, 3), (Indices{0, 1, 3}));
    // The graph and m_Nodes are emptied together because Path() uses one index for both; clearing
    // only one would shift the indices apart.
    m_Graph.Clear();
    m_Nodes.clear();
    AddNode(YxVector(0, 0, 0));
    AddNode(YxVector(1, 0, 1));
    AddNode(YxVector(1, 0, -1));
    AddNode(YxVector(2, 0, 0));
    for (int middle : {1, 2})
        Link(middle, 3);
    Link(0, 2);
    Link(0, 1);
    m_Graph.RefreshDistances();
    EXPECT_EQ(Path(0, 3), (Indices{0, 2, 3}));
}

// Pins down that the open list is not sorted again when a node already in it gets cheaper, which
// makes the search fall short of the optimum in cases like this one. The random graphs further
// down rely on the same count of lowered nodes to tell when the cost must be optimal.
TEST_F(NodalPathGraphFixture, AnOpenNodeWhoseCostFallsKeepsItsPlace) {
    // 0 opens the goal 3 (f 5), node 2 (f 8) behind it and node 1 (f 4)
    // first; 1 lowers 2 to f 4, but 2 stays behind the goal, which leaves
    // first by the dear direct link although 0-1-2-3 costs 3.
    AddNode(YxVector(0, 0, 0));
    AddNode(YxVector(1, 0, 0));
    AddNode(YxVector(2, 0, 0));
    AddNode(YxVector(4, 0, 0));
    // The direct link costs 4 * 1.25 = 5 with nothing left to go. The link to 2 costs 2 * 3 = 6
    // plus 2 to go, f 8, and the link to 1 costs 1 plus 3 to go, f 4.
    Link(0, 3, 1.25f);
    Link(0, 2, 3);
    Link(0, 1);
    Link(1, 2);
    Link(2, 3, 0.5f);
    m_Graph.RefreshDistances();
    EXPECT_EQ(Path(0, 3), (Indices{0, 3}));
    // One lowering: node 2 falls from a cost of 6 to 2 when node 1 is expanded.
    EXPECT_EQ(m_Graph.GetLoweredOpenCount(), 1);
    // Starting at 1, node 2 is opened once at its final cost, so nothing is lowered. The count of
    // 0 also shows that it belongs to the latest search and does not add up over searches.
    EXPECT_EQ(Path(1, 3), (Indices{1, 2, 3}));
    EXPECT_EQ(m_Graph.GetLoweredOpenCount(), 0);
}

// Bit 1 of a link's flags is the stored activity and bit 2 the current one; the stored argument of
// the search picks which of them a link needs. The straight way costs 2 and the way around about
// 6.3, so the search goes around only when the straight way is closed to it.
TEST_F(NodalPathGraphFixture, ActivityBitsAndOccupationSayWhichLinksASearchMayUse) {
    // 0 -> 1 -> 2 straight, 0 -> 3 -> 2 around.
    AddNode(YxVector(0, 0, 0));
    AddNode(YxVector(1, 0, 0));
    AddNode(YxVector(2, 0, 0));
    AddNode(YxVector(1, 0, 3));
    Link(0, 1);
    Link(1, 2);
    Link(0, 3);
    Link(3, 2);
    m_Graph.RefreshDistances();
    ZMBeObject *character = m_Kit.MakeEntity("Character");
    const struct {
        const char *what;
        int flags;
        bool occupied;
        int stored, avoid;
        Indices path;
    } cases[] = {
        {"both bits", 3, false, 0, 0, {0, 1, 2}},
        {"stored only, searched by the current bit", 1, false, 0, 0, {0, 3, 2}},
        {"stored only, searched by the stored bit", 1, false, 1, 0, {0, 1, 2}},
        {"current only, searched by the stored bit", 2, false, 1, 0, {0, 3, 2}},
        {"occupied, not avoided", 3, true, 0, 0, {0, 1, 2}},
        {"occupied and avoided", 3, true, 0, 1, {0, 3, 2}},
    };
    for (const auto &c : cases) {
        // Only the link from 0 to 1 changes its bits; the other three keep both, so the way around
        // stays open in every case.
        m_Graph.GetNode(0)->links[0].flags = c.flags;
        // The occupant is set or removed in each case, so an occupied node 1 does not leak into a
        // later one.
        m_Graph.SetOccupant(m_Nodes[1], c.occupied ? character : nullptr);
        EXPECT_EQ(Path(0, 2, c.stored, c.avoid), c.path) << c.what;
    }
    // The last case leaves node 1 occupied, but the way around would still be open; it is the
    // occupied goal itself that now empties the path.
    m_Graph.SetOccupant(m_Nodes[2], character);
    EXPECT_TRUE(Path(0, 2, 0, 1).empty()) << "an occupied goal is out of reach";
}

// The changes build on one another, so the flags expected at the end depend on the order of the
// calls. SetLinkActivity and ActivateNode change links, SetOccupant changes nodes, and
// ResetActivity undoes the current state of both.
TEST_F(NodalPathGraphFixture, LinkAndNodeActivityOccupantsAndReset) {
    for (int i = 0; i < 3; ++i)
        AddNode(YxVector(float(i), 0, 0));
    TwoWay(0, 1);
    TwoWay(1, 2);
    Link(0, 2, 1, 1);
    // The third argument drives the current bit. With a last argument of 1 the stored bit stays
    // on, so 3 becomes 1; with 0, as for the link from 1 to 2 below, both bits go.
    EXPECT_EQ(m_Graph.SetLinkActivity(m_Nodes[0], m_Nodes[1], 0, 1)->flags, 1);
    EXPECT_EQ(m_Graph.IsLinkActive(m_Nodes[0], m_Nodes[1]), 0);
    EXPECT_EQ(m_Graph.IsLinkActive(m_Nodes[1], m_Nodes[0]), 1);
    EXPECT_EQ(m_Graph.SetLinkActivity(m_Nodes[1], m_Nodes[2], 0, 0)->flags, 0);
    EXPECT_EQ(m_Graph.SetLinkActivity(m_Nodes[2], m_Nodes[0], 1, 0), nullptr) << "no such link";
    EXPECT_EQ(m_Graph.IsLinkActive(m_Nodes[2], m_Nodes[0]), 0);
    // Activating a node turns on the current bit alone: the link from 1 to 2 goes from 0 to 2 and
    // the one from 0 to 2 from 1 to 3.
    m_Graph.ActivateNode(m_Nodes[2], 1);
    EXPECT_EQ(m_Graph.FindLink(m_Nodes[1], m_Nodes[2])->flags, 2) << "into the node";
    EXPECT_EQ(m_Graph.FindLink(m_Nodes[0], m_Nodes[2])->flags, 3);
    // Switching a node off reaches the links out of it as well as those into it, while the link
    // from 0 to 2, which passes it by, stays active.
    m_Graph.ActivateNode(m_Nodes[1], 0);
    for (auto [a, b] : {std::pair{0, 1}, {1, 0}, {1, 2}, {2, 1}})
        EXPECT_EQ(m_Graph.IsLinkActive(m_Nodes[a], m_Nodes[b]), 0) << a << "-" << b;
    EXPECT_EQ(m_Graph.IsLinkActive(m_Nodes[0], m_Nodes[2]), 1);

    ZMBeObject *first = m_Kit.MakeEntity("First"), *second = m_Kit.MakeEntity("Second");
    EXPECT_EQ(m_Graph.SetOccupant(m_Nodes[1], first), 1);
    // A node held by one object refuses another with 0 and keeps its first occupant, while the
    // holder may ask again and gets 1.
    EXPECT_EQ(m_Graph.SetOccupant(m_Nodes[1], second), 0);
    EXPECT_EQ(m_Graph.SetOccupant(m_Nodes[1], first), 1) << "its own node again";
    EXPECT_EQ(m_Graph.GetOccupant(m_Nodes[1]), first);
    EXPECT_EQ(m_Graph.SetOccupant(first, first), 0) << "not a node";
    m_Graph.ResetActivity();
    EXPECT_EQ(m_Graph.GetOccupant(m_Nodes[1]), nullptr);
    // Each current bit is set again from the stored one. The links of node 1 show both outcomes:
    // the one to 0 goes from 1 back to 3, and the one to 2, whose stored bit was cleared, ends at
    // 0 although it had been active in between.
    const std::vector<std::vector<int>> expected = {{3, 3}, {3, 0}, {3}};
    for (int n = 0; n < 3; ++n) {
        std::vector<int> flags;
        for (const NodalPathLink &link : m_Graph.GetNode(n)->links)
            flags.push_back(link.flags);
        EXPECT_EQ(flags, expected[n]) << "node " << n;
    }
}

// Links name their targets by index, so taking out node 1 moves node 2 to index 1 and node 3 to
// index 2, and each remaining target above 1 has to drop by one.
TEST_F(NodalPathGraphFixture, RemovingANodeRenumbersTargetsAndDropsItsLinks) {
    for (int i = 0; i < 4; ++i)
        AddNode(YxVector(float(i), 0, 0));
    Link(0, 1);
    Link(0, 3);
    Link(1, 2);
    Link(2, 1);
    Link(3, 1);
    Link(3, 2);
    Link(3, 0);
    ASSERT_EQ(m_Graph.GetLinkCount(), 7);
    m_Graph.RemoveNode(m_Nodes[1]->GetID());
    ASSERT_EQ(m_Graph.GetNodeCount(), 3);
    EXPECT_EQ(m_Graph.GetNodeIndex(m_Nodes[3]->GetID()), 2);
    EXPECT_EQ(Targets(0), Indices{2});
    EXPECT_EQ(Targets(1), Indices{});
    // Node 3 had the targets 1, 2 and 0: the first link goes, 2 becomes 1 and 0 stays, with the
    // order kept.
    EXPECT_EQ(Targets(2), (Indices{1, 0}));
    EXPECT_EQ(m_Graph.GetLinkCount(), 3);
    m_Graph.RemoveNode(m_Nodes[1]->GetID());
    EXPECT_EQ(m_Graph.GetNodeCount(), 3) << "not a node any more";

    // A deleted object's node goes at the next refresh, with the links into it.
    ZMDestroyObject(m_Nodes[2]);
    m_Graph.RefreshDistances();
    ASSERT_EQ(m_Graph.GetNodeCount(), 2);
    EXPECT_EQ(Targets(0), Indices{1});
    EXPECT_EQ(Targets(1), Indices{0});
    EXPECT_EQ(m_Graph.GetLinkCount(), 2);
    // The remaining nodes stand at x = 0 and x = 3.
    EXPECT_FLOAT_EQ(m_Graph.GetNode(0)->links[0].length, 3);
}

// Looking up a node's object can itself shrink the graph. Code that walks the nodes by index must
// expect the later ones to move down after a null result, and must fetch its node pointers again.
TEST_F(NodalPathGraphFixture, ADeletedNodeObjectGoesWhenItIsAskedFor) {
    for (int i = 0; i < 3; ++i)
        AddNode(YxVector(float(i), 0, 0));
    TwoWay(0, 2);
    Link(1, 2);
    ZMDestroyObject(m_Nodes[0]);
    EXPECT_EQ(m_Graph.GetNodeObject(m_Graph.GetNode(0)), nullptr);
    ASSERT_EQ(m_Graph.GetNodeCount(), 2);
    EXPECT_EQ(m_Graph.GetNodeObject(m_Graph.GetNode(0)), m_Nodes[1]);
    EXPECT_EQ(Targets(0), Indices{1});
    EXPECT_EQ(Targets(1), Indices{});
    EXPECT_EQ(m_Graph.GetLinkCount(), 1);
}

// The graph saved and loaded back into a fresh one.
class NodalPathStoredForm : public NodalPathGraphFixture {
protected:
    // Gives each node one link besides the self link, with bits 3, 1 and 2 and three different
    // cost factors, so that a mix-up of fields or of bits shows after loading. Link() takes the
    // cost before the flags, the reverse of AddLink().
    void Build() {
        for (int i = 0; i < 3; ++i)
            AddNode(YxVector(float(i), 0, float(i)));
        Link(0, 1, 2.5f, 3);
        Link(0, 0, 1, 3);
        Link(1, 2, 1, 1);
        Link(2, 0, 0.5f, 2);
        m_Character = m_Kit.MakeEntity("Character");
        m_Graph.SetOccupant(m_Nodes[2], m_Character);
    }
    ZMStateChunk m_Chunk{0, nullptr};
    ZMBeObject *m_Character = nullptr;
};

TEST_F(NodalPathStoredForm, SavesAndLoadsNodesLinksBitsAndOccupants) {
    Build();
    m_Graph.Save(&m_Chunk);
    // Read from the graph that was saved, not from the loaded one: after Save it holds no self
    // link either. The comparison below needs that, since it takes links[0] of each node on both
    // sides.
    EXPECT_EQ(Targets(0), Indices{1}) << "self links never saved";
    NodalPathGraph loaded(&m_Kit.Context());
    loaded.Load(&m_Chunk);
    ASSERT_EQ(loaded.GetNodeCount(), 3);
    EXPECT_EQ(loaded.GetCapacity(), 3);
    EXPECT_EQ(loaded.GetLinkCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const NodalPathNode *node = loaded.GetNode(i);
        EXPECT_EQ(node->object, m_Nodes[i]->GetID());
        EXPECT_EQ(node->occupant, i == 2 ? m_Character->GetID() : 0u);
        EXPECT_FLOAT_EQ(node->position.x, float(i));
        ASSERT_EQ(node->links.size(), 1u);
        const NodalPathLink &original = m_Graph.GetNode(i)->links[0], &link = node->links[0];
        EXPECT_EQ(link.target, original.target);
        EXPECT_EQ(link.flags, original.flags);
        EXPECT_FLOAT_EQ(link.costFactor, original.costFactor);
    }
    // The stored form has no length field, so Load measures it: node 2 at (2, 0, 2) is sqrt(4 + 4)
    // from node 0.
    EXPECT_FLOAT_EQ(loaded.GetNode(2)->links[0].length, std::sqrt(8.0f)) << "recomputed";
}

// The chunks are written word by word to fix the stored layout independently of Save. In version 1
// a node is its object and link count, then flags, cost factor and target for each link; version 2
// puts the occupant after the object.
TEST_F(NodalPathStoredForm, VersionOneHasNoOccupantsAndUnknownDataLeavesTheGraph) {
    Build();
    ZMStateChunk v1(0, nullptr);
    v1.StartWrite();
    v1.WriteIdentifier(NodalPathGraph::kChunkIdentifier);
    v1.WriteInt(1);
    v1.WriteInt(2);
    for (int i = 0; i < 2; ++i) {
        v1.WriteObject(m_Nodes[i]);
        v1.WriteInt(1);
        v1.WriteInt(3);
        v1.WriteFloat(1);
        v1.WriteInt(1 - i);
    }
    v1.CloseChunk();
    NodalPathGraph loaded(&m_Kit.Context());
    loaded.Load(&v1);
    ASSERT_EQ(loaded.GetNodeCount(), 2);
    EXPECT_EQ(loaded.GetNode(0)->occupant, 0u);
    EXPECT_EQ(loaded.GetNode(1)->occupant, 0u);
    EXPECT_EQ(loaded.GetLinkCount(), 2);

    // Nodes without links take two words each in the first version.
    ZMStateChunk bare(0, nullptr);
    bare.StartWrite();
    bare.WriteIdentifier(NodalPathGraph::kChunkIdentifier);
    bare.WriteInt(1);
    bare.WriteInt(3);
    for (int i = 0; i < 3; ++i) {
        bare.WriteObject(m_Nodes[i]);
        bare.WriteInt(0);
    }
    bare.CloseChunk();
    NodalPathGraph unlinked(&m_Kit.Context());
    unlinked.Load(&bare);
    EXPECT_EQ(unlinked.GetNodeCount(), 3);

    // One chunk has the right identifier with a version not known to Load, the other a known
    // version under a foreign identifier.
    for (const auto &[identifier, version] : {std::pair{NodalPathGraph::kChunkIdentifier, 3}, {0x1234u, 2}}) {
        ZMStateChunk other(0, nullptr);
        other.StartWrite();
        other.WriteIdentifier(identifier);
        other.WriteInt(version);
        // A count of zero nodes makes a mistaken load visible: it would empty the graph, which
        // must keep its two nodes.
        other.WriteInt(0);
        other.CloseChunk();
        loaded.Load(&other);
        EXPECT_EQ(loaded.GetNodeCount(), 2) << version;
    }
}

// A node count that cannot be right gives an empty graph, while a bad link target costs only that
// link and keeps both nodes.
TEST_F(NodalPathStoredForm, DamagedCountsAndTargetsAreNeverTrusted) {
    Build();
    const struct {
        const char *what;
        int count;
        int target;
        int nodes, links;
    } cases[] = {
        {"node count beyond the chunk", 1000000, 1, 0, 0},
        {"negative node count", -5, 1, 0, 0},
        {"target beyond the nodes", 2, 7, 2, 1},
        {"negative target", 2, -1, 2, 1},
    };
    for (const auto &c : cases) {
        ZMStateChunk damaged(0, nullptr);
        damaged.StartWrite();
        damaged.WriteIdentifier(NodalPathGraph::kChunkIdentifier);
        damaged.WriteInt(2);
        damaged.WriteInt(c.count);
        // Two nodes are written whatever the count says, so 1000000 is far more than the chunk can
        // hold.
        for (int i = 0; i < 2; ++i) {
            damaged.WriteObject(m_Nodes[i]);
            damaged.WriteObject(nullptr);
            damaged.WriteInt(1);
            damaged.WriteInt(3);
            damaged.WriteFloat(1);
            // Only the first node gets the damaged target; the second links to 0, and that is the
            // one link left in the last two cases.
            damaged.WriteInt(i == 0 ? c.target : 0);
        }
        damaged.CloseChunk();
        NodalPathGraph loaded(&m_Kit.Context());
        loaded.Load(&damaged);
        EXPECT_EQ(loaded.GetNodeCount(), c.nodes) << c.what;
        EXPECT_EQ(loaded.GetLinkCount(), c.links) << c.what;
        EXPECT_GE(loaded.GetCapacity(), 1) << c.what;
    }
}

// Costs of random geometric graphs by networkx's A*: -1 for no path, an
// empty list when no Python with networkx is at hand.
std::vector<double> NetworkxCosts(const std::vector<YxVector> &iPoints,
                                  const std::vector<std::tuple<int, int, float>> &iLinks,
                                  const std::vector<std::pair<int, int>> &iQueries) {
    // One script per graph and process: the sizes may run side by side.
    const std::string script = testing::TempDir() + "nodal_path_graph_" + std::to_string(iPoints.size()) +
                               "_" + std::to_string(getpid()) + ".py";
    std::ofstream out(script);
    // Nine significant digits bring a float back exactly, so Python works on the same coordinates
    // and factors as the graph.
    out << std::setprecision(9) << "import math, networkx\ng = networkx.DiGraph()\np = {}\n";
    for (size_t i = 0; i < iPoints.size(); ++i)
        out << "p[" << i << "] = (" << iPoints[i].x << ", " << iPoints[i].y << ", " << iPoints[i].z << ")\n"
            << "g.add_node(" << i << ")\n";
    out << "d = lambda a, b: math.dist(p[a], p[b])\n";
    for (auto [a, b, factor] : iLinks)
        out << "g.add_edge(" << a << ", " << b << ", weight=" << factor << " * d(" << a << ", " << b
            << "))\n";
    // Each query prints exactly one number, -1 when there is no path, so the output lines up with
    // the queries by position.
    for (auto [a, b] : iQueries)
        out << "try:\n    print(repr(networkx.astar_path_length(g, " << a << ", " << b
            << ", heuristic=d)))\nexcept networkx.NetworkXNoPath:\n    print(-1)\n";
    // Closing flushes the script to disk before the interpreter opens it.
    out.close();
    for (std::string python : {std::string(TUNDREL_PYTHON), std::string("python3")}) {
        FILE *pipe = popen((python + " " + script + " 2>/dev/null").c_str(), "r");
        if (!pipe)
            continue;
        std::vector<double> costs;
        double cost = 0;
        while (fscanf(pipe, "%lf", &cost) == 1)
            costs.push_back(cost);
        pclose(pipe);
        // popen succeeds even when the shell cannot find the interpreter, and a missing networkx
        // only shows as missing output. The count of numbers therefore decides whether the result
        // is used or the next interpreter is tried.
        if (costs.size() == iQueries.size())
            return costs;
    }
    return {};
}

class NodalPathAgainstNetworkx : public NodalPathGraphFixture, public testing::WithParamInterface<int> {};

TEST_P(NodalPathAgainstNetworkx, RandomGeometricGraphsCostWhatAStarFinds) {
    const int count = GetParam();
    std::mt19937 random(count);
    // Factors of at least 1 keep the straight distance from exceeding the real cost, which A*
    // needs to find the optimum that serves as reference.
    std::uniform_real_distribution<float> unit(0, 1), factor(1, 3);
    // The smaller radius keeps the larger graph about as dense: 50 * pi * 0.09 is about 14
    // neighbours and 500 * pi * 0.01 about 16, before the borders and the 0.8 draw thin them out.
    const float radius = count <= 50 ? 0.3f : 0.1f;
    std::vector<YxVector> points;
    for (int i = 0; i < count; ++i) {
        points.emplace_back(unit(random), 0, unit(random));
        AddNode(points.back());
    }
    std::vector<std::tuple<int, int, float>> links;
    // Each direction is drawn by itself, so a pair may be linked one way only or with two
    // different factors.
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            if (a != b && Magnitude(points[a] - points[b]) < radius && unit(random) < 0.8f) {
                links.emplace_back(a, b, factor(random));
                Link(a, b, std::get<2>(links.back()));
            }
    m_Graph.RefreshDistances();
    std::vector<std::pair<int, int>> queries;
    std::uniform_int_distribution<int> node(0, count - 1);
    // Far pairs, and pairs a few links apart, whose searches rarely lower an open node.
    for (int q = 0; q < 20; ++q)
        queries.emplace_back(node(random), node(random));
    // Needs at least one link, since size() - 1 wraps around for an empty list.
    std::uniform_int_distribution<size_t> link(0, links.size() - 1);
    for (int q = 0; q < 20; ++q) {
        const auto &[from, to, cost] = links[link(random)];
        queries.emplace_back(from, to);
    }
    const std::vector<double> expected = NetworkxCosts(points, links, queries);
    if (expected.empty())
        GTEST_SKIP() << "python3 with networkx is needed (scripts/install-deps)";
    int compared = 0;
    for (size_t q = 0; q < queries.size(); ++q) {
        auto [from, to] = queries[q];
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        const Indices path = Path(from, to);
        ExpectSearchFlagsClear();
        if (expected[q] < 0) {
            EXPECT_TRUE(path.empty());
            continue;
        }
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), from);
        EXPECT_EQ(path.back(), to);
        double cost = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            const NodalPathLink *link = m_Graph.FindLink(m_Nodes[path[i - 1]], m_Nodes[path[i]]);
            ASSERT_NE(link, nullptr);
            cost += double(link->costFactor) * link->length;
        }
        // No path can be cheaper than the optimum, but it may be dearer when an open node was
        // lowered and kept its place, so equality is asked for only when that did not happen.
        EXPECT_GE(cost, expected[q] - 1e-4);
        if (m_Graph.GetLoweredOpenCount() == 0) {
            EXPECT_NEAR(cost, expected[q], 1e-4);
            ++compared;
        }
    }
    // Without it the test could pass with the exact comparison never reached.
    EXPECT_GT(compared, 0) << "some searches never lower an open node";
}

INSTANTIATE_TEST_SUITE_P(Sizes, NodalPathAgainstNetworkx, testing::Values(50, 500));

} // namespace
