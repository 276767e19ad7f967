// The synchronisation blocks over frames: scripts of several objects meet
// at a rendezvous, take turns in a critical section, and "Wait For All"
// waits for its own inputs.

#include "LogicsFixture.h"
#include "engine/core/ZMStateObjects.h"

namespace {

// Gives each script a graph of its own, attached to one of three objects, and runs them all in a
// shared frame loop to see who passes, who waits and in which frame. The scripts meet only through
// the rendezvous or critical section object they are given. A block is started by activating its
// input and scheduling its owner for the next frame; a waiting block then goes on in later frames
// without being started again.
class SynchroBlocks : public ::testing::Test, public LogicsKit {
protected:
    // The block in a script of the object, acting on it.
    ZMBehavior *Script(ZMBeObject *iOwner, const char *iName, ZMObject *iShared) {
        // The graph lives on the heap behind the vector's pointer, so this reference and those
        // held elsewhere survive when the vector grows.
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = graph.AddBlock(iName);
        graph.Mirror(block);
        graph.AttachTo(iOwner);
        m_Loop.Watch(graph);
        if (iShared)
            graph.SetObject(block, 0, iShared);
        // Pushed once per graph, so an owner has the same index as its graph. OwnerOf relies on
        // this; a graph added without an owner would shift the pairs.
        m_Owners.push_back(iOwner);
        return block;
    }
    // Starts the blocks (their "In") in the next frame, which runs; the
    // outputs fired.
    Names Step(std::initializer_list<ZMBehavior *> iStarted = {}) {
        for (ZMBehavior *block : iStarted) {
            GraphOf(block).Activate(0);
            // Activating the input is not enough: the object must also be scheduled for its script
            // to run in the frame below.
            ZMGetBehaviorManager(&Context())->AddObjectNextFrame(OwnerOf(block));
        }
        return m_Loop.Frame().fired;
    }
    // Finds the graph that holds the block and returns the owner at the same index, or null for a
    // block that Script did not make.
    ZMBeObject *OwnerOf(ZMBehavior *iBlock) {
        for (size_t i = 0; i < m_Graphs.size(); ++i)
            if (m_Graphs[i]->Block() == iBlock)
                return m_Owners[i];
        return nullptr;
    }
    // The cast is unchecked, so the class id must belong to T.
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    // Searches every console line for the text as a part, so a short text also matches longer
    // messages.
    bool Reported(const char *iText) {
        for (const std::string &line : Context().GetConsoleTexts())
            if (line.find(iText) != std::string::npos)
                return true;
        return false;
    }

    std::vector<ZMBeObject *> m_Owners;
    ZMBeObject *m_A = m_Kit.MakeObject("A");
    ZMBeObject *m_B = m_Kit.MakeObject("B");
    ZMBeObject *m_C = m_Kit.MakeObject("C");
};

TEST_F(SynchroBlocks, ARendezvousOfThreeLetsEachPassOnceAfterTheThirdArrives) {
    auto *meeting = Make<ZMSynchroObject>(ZMCID_SYNCHRO, "Meeting");
    meeting->SetExpectedCount(3);
    ZMBehavior *a = Script(m_A, "Rendezvous", meeting);
    ZMBehavior *b = Script(m_B, "Rendezvous", meeting);
    ZMBehavior *c = Script(m_C, "Rendezvous", meeting);
    EXPECT_EQ(Step({a, b}), Names{});
    EXPECT_EQ(meeting->GetArrivedCount(), 2);
    EXPECT_EQ(Step(), Names{}) << "the first two keep waiting";
    // A last result of 1 means that the block is still waiting and wants to run in the next frame.
    EXPECT_EQ(m_Loop.LastResult(a), 1);
    EXPECT_EQ(GraphOf(b).Output<int>(0), 2) << "the number arrived before it asked";
    int passed = 0;
    // The third script starts in the first of these frames. The passes are added up over four
    // frames because the test does not fix in which of them each script gets through.
    for (int frame = 0; frame < 4; ++frame)
        passed += int((frame == 0 ? Step({c}) : Step()).size());
    EXPECT_EQ(passed, 3) << "each of the three passes once";
    EXPECT_EQ(meeting->GetArrivedCount(), 0) << "the rendezvous is empty again";
    EXPECT_EQ(Step(), Names{});
}

TEST_F(SynchroBlocks, ARendezvousWithoutItsObjectFailsWithItsText) {
    ZMBehavior *block = Script(m_A, "Rendezvous", nullptr);
    EXPECT_EQ(Step({block}), Names{});
    EXPECT_TRUE(Reported("You didn't provide a valid Rendez Vous"));
}

// The section belongs to the object, not to the script, yet a second entry by the same object has
// to wait like anyone else's.
TEST_F(SynchroBlocks, ACriticalSectionIsHeldByOneObjectAndIsNotReentrant) {
    auto *section = Make<ZMCriticalSectionObject>(ZMCID_CRITICALSECTION, "Section");
    ZMBehavior *enterA = Script(m_A, "Enter Critical Section", section);
    ZMBehavior *again = Script(m_A, "Enter Critical Section", section);
    ZMBehavior *enterB = Script(m_B, "Enter Critical Section", section);
    ZMBehavior *leaveA = Script(m_A, "Leave Critical Section", section);
    EXPECT_EQ(Step({enterA}), Names{"Out"});
    EXPECT_EQ(section->GetOwnerID(), m_A->GetID());
    EXPECT_EQ(Step({again, enterB}), Names{}) << "the owner waits like the others";
    EXPECT_EQ(Step(), Names{});
    EXPECT_EQ(m_Loop.LastResult(again), 1);
    EXPECT_EQ(m_Loop.LastResult(enterB), 1);
    // The released section may be taken in the same frame or in the following one, depending on
    // the order the scripts run in, so outputs are added up over two frames: one for the leave and
    // one for an entry.
    const size_t outs = Step({leaveA}).size() + Step().size();
    EXPECT_EQ(outs, 2u) << "the leave, then one of the waiting scripts enters";
    EXPECT_NE(section->GetOwnerID(), 0u);
    // The script that entered returns 0 and the waiting one 1, so the sum is 1 whichever of them
    // got in.
    EXPECT_EQ(m_Loop.LastResult(again) + m_Loop.LastResult(enterB), 1) << "the other one still waits";
}

TEST_F(SynchroBlocks, LeavingWithoutASectionFiresOutThenFails) {
    ZMBehavior *leave = Script(m_A, "Leave Critical Section", nullptr);
    EXPECT_EQ(Step({leave}), Names{"Out"});
    // The search is literal, so the text has to match the block's message character for character.
    EXPECT_TRUE(Reported("You didn(t provide a Critical Section..."));
}

// Unlike leaving, entering without a section reports nothing and fires nothing, and a result of 0
// shows that the block does not go on waiting.
TEST_F(SynchroBlocks, EnteringWithoutASectionJustEnds) {
    ZMBehavior *enter = Script(m_A, "Enter Critical Section", nullptr);
    EXPECT_EQ(Step({enter}), Names{});
    EXPECT_EQ(m_Loop.LastResult(enter), 0);
    EXPECT_FALSE(Reported("Critical Section"));
}

TEST_F(SynchroBlocks, WaitForAllFiresOnceBothInputsAreActive) {
    ZMBehavior *block = Script(m_A, "Wait For All", nullptr);
    ZMBlockGraph &graph = GraphOf(block);
    // Activated by hand here because Step only ever activates input 0, and this test needs the two
    // inputs to arrive in different frames.
    graph.Activate(0);
    ZMGetBehaviorManager(&Context())->AddObjectNextFrame(m_A);
    EXPECT_EQ(m_Loop.Frame().fired, Names{});
    EXPECT_EQ(m_Loop.Frame().fired, Names{}) << "one input keeps it waiting";
    EXPECT_EQ(m_Loop.LastResult(block), 1);
    graph.Activate(1);
    ZMGetBehaviorManager(&Context())->AddObjectNextFrame(m_A);
    EXPECT_EQ(m_Loop.Frame().fired, Names{"Out"});
    EXPECT_EQ(m_Loop.Frame().fired, Names{}) << "once";
    // Firing consumes both inputs; left active, they would fire the block again in the next frame.
    EXPECT_FALSE(block->IsInputActive(0));
    EXPECT_FALSE(block->IsInputActive(1));
}

} // namespace
