// "Character Go To Node" drives joystick characters frame by frame along a
// nodal path: to the goal, through a node two characters share, up to a
// link switched off for now, and through a stop and a resumed walk.

#include "NodalPathNetwork.h"
#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/blocks/ZMJoyCharacter.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>
#include <memory>

namespace {

enum { kIn, kLoopIn, kStop };
enum { kNodalPath, kGoalNode, kGuardDistance, kCharacterDirection, kLimitAngle, kMarkOccupation };
enum { kMessageTypes, kNextNode, kCurrentNode };
constexpr int kZ = 5;
constexpr int kFrames = 800;

struct Walker {
    std::unique_ptr<ZMJoyCharacter> joy;
    std::unique_ptr<ZMBlockGraph> graph;
    ZMBehavior *block = nullptr;
    // The outputs of the last frame.
    std::vector<std::string> fired;
    bool arrived = false;
    bool cantGo = false;

    ZMCharacter *Character() const { return joy->Character(); }
    ZMObject *Local(int iLocal) const { return block->GetLocalParameterObject(iLocal); }
};

class CharacterGoToNode : public NodalPathNetwork {
protected:
    // A character at the point, facing +z, walking to the goal node; its
    // "Loop Out" loops into "Loop In" a frame later.
    Walker &AddWalker(const YxVector &iAt, int iGoal, bool iMark = false) {
        Walker &walker = *m_Walkers.emplace_back(std::make_unique<Walker>());
        const std::string name = "Walker" + std::to_string(m_Walkers.size());
        walker.joy = std::make_unique<ZMJoyCharacter>(m_Kit.Context(), name.c_str(), iAt);
        // The block talks to the reference object, which the kit's character is here.
        walker.Character()->SetFloorReferenceObject(walker.Character());
        walker.graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        ZMBlockGraph &graph = *walker.graph;
        walker.block = graph.AddBlock("Character Go To Node", walker.Character());
        FeedDefaults(walker.block);
        graph.Mirror(walker.block);
        graph.SetObject(walker.block, kNodalPath, m_Group);
        graph.SetObject(walker.block, kGoalNode, m_Nodes[iGoal]);
        graph.SetInput<int>(walker.block, kCharacterDirection, kZ);
        graph.SetInput<BOOL>(walker.block, kMarkOccupation, iMark ? TRUE : FALSE);
        graph.Link(walker.block, 2, walker.block, kLoopIn, 1);
        graph.AttachTo(m_Owner);
        graph.Activate(kIn);
        return walker;
    }
    // The input of the walker's graph on; its owner runs again, as it
    // leaves the behavior manager once no script of it is active.
    void Resume(Walker &iWalker, int iInput) {
        iWalker.graph->Activate(iInput);
        ZMGetBehaviorManager(&m_Kit.Context())->AddObject(m_Owner);
    }
    // One frame: the blocks run, then the characters obey what they were sent.
    void Step() {
        m_Loop.Frame();
        for (auto &walker : m_Walkers) {
            walker->joy->React();
            walker->fired = walker->graph->TakeFired();
            auto has = [&](const char *iName) {
                return std::find(walker->fired.begin(), walker->fired.end(), iName) != walker->fired.end();
            };
            walker->arrived = walker->arrived || has("Arrived");
            walker->cantGo = walker->cantGo || has("Can't Go");
        }
    }
    bool AllArrived() const {
        return std::all_of(m_Walkers.begin(), m_Walkers.end(), [](const auto &w) { return w->arrived; });
    }
    // Frames until every walker arrived, or the test's budget.
    int WalkAll(int iFrames = kFrames) {
        int frame = 0;
        for (; frame < iFrames && !AllArrived(); ++frame)
            Step();
        return frame;
    }
    float FlatDistance(const Walker &iWalker, int iNode) {
        YxVector a, b;
        iWalker.Character()->GetPosition(&a);
        m_Nodes[iNode]->GetPosition(&b);
        a.y = b.y = 0;
        return Magnitude(a - b);
    }

    std::vector<std::unique_ptr<Walker>> m_Walkers;
};

TEST_F(CharacterGoToNode, WalksNodeByNodeToTheGoal) {
    // A corner: up +z, then along +x.
    Build({YxVector(0, 0, 2), YxVector(0, 0, 6), YxVector(5, 0, 6)}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}});
    Walker &walker = AddWalker(YxVector(0, 0, 0), 2);
    WalkAll();
    EXPECT_TRUE(walker.arrived);
    EXPECT_FALSE(walker.cantGo);
    EXPECT_LT(FlatDistance(walker, 2), 1.0f) << "within the guard distance";
    EXPECT_GT(walker.joy->Steps(), 50);
    EXPECT_GT(walker.joy->Turns(), 0) << "turned at the corner";
    ZMMessageManager *messages = m_Kit.Context().GetMessageManager();
    const auto *types = static_cast<const int *>(walker.block->GetLocalParameterReadDataPtr(kMessageTypes));
    ASSERT_NE(types, nullptr);
    const char *names[] = {"Joy_Up", "Joy_Down", "Joy_Left", "Joy_Right"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(messages->GetMessageTypeName(types[i]), names[i]);
}

TEST_F(CharacterGoToNode, CannotGoWhenNoNodeReachesTheGoal) {
    // Node 2 is the goal; the goal given is an entity at its place that is no node.
    Build({YxVector(0, 0, 2), YxVector(0, 0, 6), YxVector(5, 0, 6)}, {{0, 1}, {1, 0}, {1, 2}});
    Walker &walker = AddWalker(YxVector(0, 0, 0), 2);
    walker.graph->SetObject(walker.block, kGoalNode, m_Kit.MakeEntity("Elsewhere", YxVector(5, 0, 6)));
    Step();
    EXPECT_TRUE(walker.cantGo);
    EXPECT_EQ(walker.Local(kNextNode), nullptr);
    Step();
    EXPECT_EQ(walker.joy->Steps(), 0);
}

TEST_F(CharacterGoToNode, ACharacterAtTheGoalArrivesAtTheNextLoop) {
    Build({YxVector(0, 0, 2), YxVector(0, 0, 6)}, {{0, 1}, {1, 0}});
    Walker &walker = AddWalker(YxVector(0.3f, 0, 6), 1);
    Step();
    EXPECT_EQ(walker.Local(kNextNode), m_Nodes[1]) << "the goal is its own start";
    EXPECT_EQ(walker.Local(kCurrentNode), nullptr);
    Step();
    Step();
    EXPECT_TRUE(walker.arrived);
}

TEST_F(CharacterGoToNode, WaitsBeforeALinkThatIsOffForNow) {
    Build({YxVector(0, 0, 2), YxVector(0, 0, 6), YxVector(0, 0, 10)}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}});
    Graph()->SetLinkActivity(m_Nodes[1], m_Nodes[2], 0, 1);
    Walker &walker = AddWalker(YxVector(0, 0, 0), 2);
    WalkAll(300);
    EXPECT_FALSE(walker.arrived);
    EXPECT_FALSE(walker.cantGo);
    EXPECT_EQ(walker.Local(kCurrentNode), m_Nodes[1]);
    EXPECT_EQ(walker.Local(kNextNode), m_Nodes[1]) << "waits on the node it stands on";
    EXPECT_LT(FlatDistance(walker, 1), 1.0f);
    Graph()->SetLinkActivity(m_Nodes[1], m_Nodes[2], 1, 1);
    WalkAll();
    EXPECT_TRUE(walker.arrived);
}

TEST_F(CharacterGoToNode, TwoMarkingCharactersPassASharedNodeOneAfterTheOther) {
    // A cross: west 0 and south 1 lead through the middle 2 to east 3 and north 4.
    Build({YxVector(-5, 0, 0), YxVector(0, 0, -5), YxVector(0, 0, 0), YxVector(5, 0, 0), YxVector(0, 0, 5)},
          {{0, 2}, {2, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {2, 4}, {4, 2}});
    // The one from the south faces its way and comes first; the other turns first.
    Walker &first = AddWalker(YxVector(0, 0, -7), 4, true);
    Walker &second = AddWalker(YxVector(-7, 0, 0), 3, true);
    std::vector<ZMObject *> occupants;
    for (int frame = 0; frame < kFrames && !AllArrived(); ++frame) {
        Step();
        ZMObject *occupant = Graph()->GetOccupant(m_Nodes[2]);
        if (occupants.empty() || occupants.back() != occupant) {
            // The node is freed only once its holder has left it.
            for (Walker *holder : {&first, &second})
                if (!occupants.empty() && occupants.back() == holder->Character()) {
                    EXPECT_GT(FlatDistance(*holder, 2), 1.0f) << "frame " << frame;
                }
            occupants.push_back(occupant);
        }
    }
    EXPECT_TRUE(first.arrived);
    EXPECT_TRUE(second.arrived);

    const std::vector<ZMObject *> expected = {nullptr, first.Character(), nullptr, second.Character(),
                                              nullptr};
    EXPECT_EQ(occupants, expected);
}

TEST_F(CharacterGoToNode, StopKeepsTheNodeAndLoopInResumes) {
    Build({YxVector(0, 0, 2), YxVector(0, 0, 6), YxVector(0, 0, 10)}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}});
    Walker &walker = AddWalker(YxVector(0, 0, 0), 2, true);
    for (int frame = 0; frame < kFrames && walker.Local(kCurrentNode) != m_Nodes[1]; ++frame)
        Step();
    ASSERT_EQ(walker.Local(kCurrentNode), m_Nodes[1]);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[1], m_Nodes[2]), 0) << "claimed while walked";
    Resume(walker, kStop);
    Step();
    const int steps = walker.joy->Steps();
    for (int frame = 0; frame < 20; ++frame)
        Step();
    EXPECT_EQ(walker.joy->Steps(), steps) << "stopped";
    EXPECT_EQ(Graph()->GetOccupant(m_Nodes[1]), walker.Character());
    EXPECT_EQ(walker.Local(kNextNode), m_Nodes[2]);
    EXPECT_EQ(Graph()->IsLinkActive(m_Nodes[1], m_Nodes[2]), 1) << "given back";
    Resume(walker, kLoopIn);
    WalkAll();
    EXPECT_TRUE(walker.arrived);
}

} // namespace
