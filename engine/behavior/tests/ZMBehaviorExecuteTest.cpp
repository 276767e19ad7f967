/*
 * Runs small behavior graphs and checks which blocks run in which frame, what Execute returns and
 * what the console reports. A table case goes first through a plain simulator, whose rows must
 * match the expected ones, and then through a real graph built from the same data. The blocks
 * share one function that logs the block's index, fires its output and asks for another frame
 * while its repeat count lasts. Its log, counts and indices are static, so the fixture clears them
 * before each test. The tests after the table cover the iteration limit, thrown errors, waiting
 * blocks, counters, resets and breaks.
 */
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/behavior/ZMTestScriptOwner.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// A link of a test graph: from the graph's input (kGraphInput) or a
// block's output, to a block's input, with its delay in frames.
constexpr int kGraphInput = -1;

struct Edge {
    int from;
    int to;
    WORD delay;
};

// Plain data read by both Simulator and ExecuteTest::Build. The single tests further down use
// Build alone, so they can leave the expected rows empty.
struct GraphCase {
    const char *name;
    // One entry per block. The position here is the block's index, which edges, repeats and
    // expected refer to.
    std::vector<int> priorities;
    std::vector<Edge> edges;
    // Blocks that ask to run again the next frame, and how many times.
    std::map<int, int> repeats;
    // Both runs produce exactly this many rows, so expected needs the same number, with an empty
    // row for an idle frame.
    int frames;
    // The blocks run in each frame, in order.
    std::vector<std::vector<int>> expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const GraphCase &iCase, std::ostream *oStream) {
    *oStream << iCase.name;
}

// Runs a graph the simple way: each frame, the ready blocks run highest
// priority first; a block's output readies the targets of its links (now
// for delay 0, d frames later otherwise, a counting link not restarted); a
// repeating block is ready again the next frame.
class Simulator {
public:
    explicit Simulator(const GraphCase &iCase) : m_Case(iCase), m_Repeats(iCase.repeats) {}

    // Fires the graph's input once, before frame 0, as Build activates it once. There is no
    // iteration limit here: a loop of links without delay would keep the inner while going
    // forever, so such graphs are tested apart from the table.
    std::vector<std::vector<int>> Run() {
        std::vector<std::vector<int>> frames(m_Case.frames);
        Fire(kGraphInput, 0);
        for (int frame = 0; frame < m_Case.frames; ++frame) {
            // Blocks whose delayed link ends in this frame join the ones carried over from the
            // last frame, so both compete by priority.
            for (int block : m_Later[frame])
                m_Ready.insert(block);
            m_Later.erase(frame);
            // Repeating blocks wait in a set of their own. Put straight into the ready set, they
            // would run again in this same frame.
            std::set<int> next;
            while (!m_Ready.empty()) {
                int block = Highest();
                m_Ready.erase(block);
                frames[frame].push_back(block);
                // A count of 2 gives three runs: the test sees 2, 1 and then 0. A block without an
                // entry gets a 0 from the map and does not repeat.
                if (m_Repeats[block]-- > 0)
                    next.insert(block);
                // The block has already left the ready set, so a link without delay can queue it,
                // or any block that ran before, a second time in this frame.
                Fire(block, frame);
            }
            m_Ready = next;
            // Releases links that fire in the next frame, before that frame starts, so their
            // source can start them anew while it runs there. With delay 2 and a source running in
            // frames 0 to 3, the link starts in frame 0, ignores frame 1, fires in frame 2 and
            // starts again there, to fire in frame 4.
            for (auto it = m_Counting.begin(); it != m_Counting.end();)
                it = it->second <= frame + 1 ? m_Counting.erase(it) : std::next(it);
        }
        return frames;
    }

    // Whether any equal priorities met in the ready set (their order then
    // depends on the engine's heap shape, which the tables avoid).
    BOOL HadTie() const { return m_Tie; }

private:
    // Passes an activation on to each link leaving iFrom. The position in the edge list identifies
    // a link, so two links between the same blocks would count down apart.
    void Fire(int iFrom, int iFrame) {
        for (size_t i = 0; i < m_Case.edges.size(); ++i) {
            const Edge &edge = m_Case.edges[i];
            if (edge.from != iFrom)
                continue;
            if (edge.delay == 0) {
                // The ready set holds a block once, so a block reached twice before it runs still
                // runs once.
                m_Ready.insert(edge.to);
            } else if (!m_Counting.count(i)) {
                // A delay of at least 1 puts the target in a later row than the one Run is working
                // on, so an entry cannot be added to a frame already taken out of m_Later.
                m_Counting[i] = iFrame + edge.delay;
                m_Later[iFrame + edge.delay].insert(edge.to);
            }
        }
    }

    // Needs a ready set that is not empty. Among equal priorities the lowest index wins, but the
    // tie is recorded and makes the test stop. A tie with the best block so far counts even if a
    // higher block follows, since the tied blocks stay queued together.
    int Highest() {
        int best = *m_Ready.begin();
        for (int block : m_Ready) {
            if (block != best && m_Case.priorities[block] == m_Case.priorities[best])
                m_Tie = TRUE;
            if (m_Case.priorities[block] > m_Case.priorities[best])
                best = block;
        }
        return best;
    }

    // Held by reference, so the case must outlive the simulator.
    const GraphCase &m_Case;
    // A copy, because Run counts it down.
    std::map<int, int> m_Repeats;
    std::set<int> m_Ready;
    std::map<int, std::set<int>> m_Later;
    // Delayed links counting down, with the frame in which they fire.
    std::map<size_t, int> m_Counting;
    BOOL m_Tie = FALSE;
};

// Run is a static function that receives nothing but the context, so everything it reads or writes
// sits in static members, keyed by the block's pointer.
class ExecuteTest : public BehaviorFixture {
protected:
    // GoogleTest makes a new fixture for each test, but the statics live on. Without clearing, an
    // old pointer could match a new block at the same address, and a text left in s_Thrown would
    // make a later test throw.
    ExecuteTest() {
        s_Log.clear();
        s_Repeats.clear();
        s_Index.clear();
        s_Thrown = nullptr;
    }

    // A block with one input and one output whose function logs it,
    // activates its output and repeats as told.
    ZMBehavior *NewBlock(int iIndex, int iPriority, const char *iName = nullptr) {
        ZMBehavior *block = NewBehavior(iName);
        block->AddInput("In");
        block->AddOutput("Out");
        block->SetFunction(Run);
        block->SetPriority(iPriority);
        // Lets Run turn the pointer it is given back into the index used in the tables.
        s_Index[block] = iIndex;
        return block;
    }

    // The graph of the case, its input activated.
    ZMBehavior *Build(const GraphCase &iCase) {
        // Adds the blocks before the links, since an edge may point to a block with a higher
        // index. Blocks are appended to m_Blocks and edges look them up by position, so a test
        // that builds a second graph must empty m_Blocks first.
        ZMBehavior *graph = NewGraph("Graph");
        graph->AddInput("In");
        for (size_t i = 0; i < iCase.priorities.size(); ++i)
            m_Blocks.push_back(NewBlock(static_cast<int>(i), iCase.priorities[i]));
        for (ZMBehavior *block : m_Blocks)
            EXPECT_EQ(graph->AddSubBehavior(block), ZMERR_OK);
        for (const Edge &edge : iCase.edges) {
            ZMBehaviorIO *from =
                edge.from == kGraphInput ? graph->GetInput(0) : m_Blocks[edge.from]->GetOutput(0);
            Link(graph, from, m_Blocks[edge.to]->GetInput(0), edge.delay);
        }
        for (auto [block, count] : iCase.repeats)
            s_Repeats[m_Blocks[block]] = count;
        graph->ActivateInput(0);
        // RunFrames passes over an inactive graph, so without this its rows would all be empty.
        graph->Activate(TRUE);
        return graph;
    }

    // The blocks run in each frame, the graph run while it is active.
    std::vector<std::vector<int>> RunFrames(ZMBehavior *iGraph, int iFrames) {
        // An inactive graph still adds an empty row, which keeps the rows lined up with those of
        // the simulator.
        std::vector<std::vector<int>> frames;
        for (int f = 0; f < iFrames; ++f) {
            s_Log.clear();
            if (iGraph->IsActive()) {
                EXPECT_EQ(iGraph->Execute(20), 0);
            }
            frames.push_back(s_Log);
        }
        return frames;
    }

    // Logs first, so a throwing block still shows in the log, and throws before the output is
    // activated. The log size is 1 just for the first block since the log was cleared, so later
    // blocks do not throw.
    static int Run(const ZMBehaviorContext &iContext) {
        ZMBehavior *block = iContext.Behavior;
        s_Log.push_back(s_Index[block]);
        if (s_Thrown && s_Log.size() == 1)
            throw s_Thrown;
        block->ActivateOutput(0);
        // Counts as the simulator does: with a repeat count of 2 the block asks twice for the next
        // frame and finishes on its third run.
        return s_Repeats[block]-- > 0 ? ZMBR_ACTIVATENEXTFRAME : ZMBR_OK;
    }

    std::vector<ZMBehavior *> m_Blocks;
    static std::vector<int> s_Log;
    static std::map<ZMBehavior *, int> s_Repeats;
    static std::map<ZMBehavior *, int> s_Index;
    // A text the first block run throws.
    static const char *s_Thrown;
};

std::vector<int> ExecuteTest::s_Log;
std::map<ZMBehavior *, int> ExecuteTest::s_Repeats;
std::map<ZMBehavior *, int> ExecuteTest::s_Index;
const char *ExecuteTest::s_Thrown = nullptr;

using Frames = std::vector<std::vector<int>>;

// Edges read {from, to, delay}. Equal priorities are fine as long as the blocks are not ready
// together, as in the delayed chains. In the mixed case block 0 runs in frame 0 and readies 1 at
// once and 2 for frame 1; block 1 readies 3 for frame 2. In frame 1 block 2 readies 3 without
// delay, so 3 runs in frames 1 and 2.
const GraphCase kGraphCases[] = {
    {"chain without delay runs in one frame, whatever the priorities",
     {0, 5},
     {{kGraphInput, 0, 0}, {0, 1, 0}},
     {},
     2,
     {{0, 1}, {}}},
    {"chain with delay 1 runs the second block a frame later",
     {0, 0},
     {{kGraphInput, 0, 0}, {0, 1, 1}},
     {},
     3,
     {{0}, {1}, {}}},
    {"chain with delay 3 runs the second block three frames later",
     {0, 0},
     {{kGraphInput, 0, 0}, {0, 1, 3}},
     {},
     5,
     {{0}, {}, {}, {1}, {}}},
    {"the graph input's own delay counts too", {0}, {{kGraphInput, 0, 2}}, {}, 3, {{}, {}, {0}}},
    {"two links leaving one output both fire, higher priority first",
     {0, 5, 10},
     {{kGraphInput, 0, 0}, {0, 1, 0}, {0, 2, 0}},
     {},
     1,
     {{0, 2, 1}}},
    {"priorities order blocks ready together",
     {5, 10, 1},
     {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}, {kGraphInput, 2, 0}},
     {},
     1,
     {{1, 0, 2}}},
    {"a repeating block runs each frame without a link, a finished one stops",
     {0, 3},
     {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}},
     {{0, 2}},
     4,
     {{1, 0}, {0}, {0}, {}}},
    {"a block reached again after it ran runs again in the frame",
     {2, 1, 3},
     {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}, {0, 2, 0}, {1, 2, 0}},
     {},
     1,
     {{0, 2, 1, 2}}},
    {"a block reached twice while queued runs once",
     {2, 1, 0},
     {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}, {0, 2, 0}, {1, 2, 0}},
     {},
     1,
     {{0, 1, 2}}},
    {"a counting link is not restarted by its source firing again",
     {0, 1},
     {{kGraphInput, 0, 0}, {0, 1, 2}},
     {{0, 3}},
     5,
     {{0}, {0}, {1, 0}, {0}, {1}}},
    {"mixed delays interleave across frames",
     {2, 1, 3, 0},
     {{kGraphInput, 0, 0}, {0, 1, 0}, {0, 2, 1}, {1, 3, 2}, {2, 3, 0}},
     {},
     4,
     {{0, 1}, {2, 3}, {3}, {}}},
};

class GraphTableTest : public ExecuteTest, public ::testing::WithParamInterface<GraphCase> {};

// Checks the table against the simulator before the engine, so a mistake in a row shows up as such
// and not as an engine failure.
TEST_P(GraphTableTest, RunsAsTheSimpleSimulatorDoes) {
    const GraphCase &graphCase = GetParam();
    Simulator simulator(graphCase);
    Frames simulated = simulator.Run();
    // Stops here on a tie, as the engine may order equal priorities differently from the simulator
    // and the comparison would mean nothing.
    ASSERT_FALSE(simulator.HadTie()) << "the case depends on the heap's shape";
    EXPECT_EQ(simulated, graphCase.expected) << "the simulator disagrees with the case";
    ZMBehavior *graph = Build(graphCase);
    EXPECT_EQ(RunFrames(graph, graphCase.frames), simulated);
    // A case must therefore have enough frames for its repeats and delayed links to run out.
    EXPECT_FALSE(graph->IsActive()) << "nothing is left to run";
}

INSTANTIATE_TEST_SUITE_P(Graphs, GraphTableTest, ::testing::ValuesIn(kGraphCases),
                         [](const ::testing::TestParamInfo<GraphCase> &iInfo) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique. The index keeps them apart and the rest is
                             // replaced one by one: a comma and a space become two underscores.
                             std::string name = std::to_string(iInfo.index) + "_" + iInfo.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !isalnum(c); }, '_');
                             return name;
                         });

// Two blocks feed each other without delay, so the frame can end only through the limit. The run
// that passes the limit still takes place, which gives 8001 runs for a limit of 8000.
TEST_F(ExecuteTest, ALoopWithoutDelayStopsAtTheIterationLimit) {
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Hero");
    ZMBehavior *graph = Build({"loop", {0, 0}, {{kGraphInput, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {}, 1, {}});
    // The report names the object that owns the script, so the graph needs an owner.
    owner->AddScript(graph);
    ZMBehaviorManager *manager = Context()->GetBehaviorManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetMaxIteration(), 8000);
    Context()->ClearConsole();
    EXPECT_EQ(graph->Execute(20), ZMBR_INFINITELOOP);
    EXPECT_EQ(s_Log.size(), 8001u);
    ASSERT_EQ(Context()->GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context()->GetConsoleLines()[0].text,
              "ERROR : Infinite Loop Detected. Object Hero : In Behavior Graph:");
    EXPECT_TRUE(Context()->GetConsoleLines()[0].beep);
    EXPECT_TRUE(graph->IsActive()) << "the block left queued stays active";

    // The graph was not reset or activated again, so these 11 runs start from what the first
    // Execute left behind.
    s_Log.clear();
    manager->SetMaxIteration(10);
    EXPECT_EQ(graph->Execute(20), ZMBR_INFINITELOOP);
    EXPECT_EQ(s_Log.size(), 11u) << "the next step queues the dropped block again";
}

// With limit 10 there are 11 runs, the last of block 0, which leaves 1 queued; with limit 11 there
// are 12, ending with block 1. After the reset, both must again reach limit + 1 runs from a fresh
// start.
TEST_F(ExecuteTest, AResetForgetsTheBlockLeftQueuedAtTheLimit) {
    // In the loop 0 -> 1 -> 0 an even limit leaves block 1 queued, an odd one block 0.
    for (int limit : {10, 11}) {
        SCOPED_TRACE(limit);
        // Build appends, so without this the second round would link and check the blocks of the
        // first graph.
        m_Blocks.clear();
        ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Hero");
        ZMBehavior *graph = Build({"loop", {0, 0}, {{kGraphInput, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {}, 1, {}});
        owner->AddScript(graph);
        Context()->GetBehaviorManager()->SetMaxIteration(limit);
        s_Log.clear();
        ASSERT_EQ(graph->Execute(20), ZMBR_INFINITELOOP);

        graph->Reset();
        for (ZMBehavior *block : m_Blocks)
            EXPECT_FALSE(block->GetFlags() & ZMBEHAVIOR_INHEAP);
        graph->Activate(TRUE);
        s_Log.clear();
        EXPECT_EQ(graph->Execute(20), ZMBR_INFINITELOOP);
        EXPECT_EQ(s_Log.size(), static_cast<size_t>(limit + 1))
            << "block 1 follows block 0 in the first frame";
    }
}

// One block linked to itself passes the limit of 3 quickly. Owner and graph both carry 3000
// letters, and the line must be cut at 511 characters with its beginning intact.
TEST_F(ExecuteTest, LoopReportsStayBoundedWithLongNames) {
    std::string longName(3000, 'n');
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), longName.c_str());
    ZMBehavior *graph = Build({"loop", {0}, {{kGraphInput, 0, 0}, {0, 0, 0}}, {}, 1, {}});
    graph->SetName(longName.c_str());
    owner->AddScript(graph);
    Context()->GetBehaviorManager()->SetMaxIteration(3);
    EXPECT_EQ(graph->Execute(20), ZMBR_INFINITELOOP);
    ASSERT_EQ(Context()->GetConsoleLines().size(), 1u);
    const std::string &line = Context()->GetConsoleLines()[0].text;
    EXPECT_EQ(line.size(), 511u);
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test.
    EXPECT_EQ(line.rfind("ERROR : Infinite Loop Detected. Object nnn", 0), 0u);

    // The owner keeps its long name, yet a graph without a name makes the report show a question
    // mark for both.
    graph->SetName(nullptr);
    Context()->ClearConsole();
    graph->Execute(20);
    ASSERT_EQ(Context()->GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context()->GetConsoleLines()[0].text,
              "ERROR : Infinite Loop Detected. Object ? : In Behavior ?");
}

// The thrower has priority 5 and so runs first, while the other block is still queued and shows
// whether the frame goes on. The report takes the thrown text and names the block, the script and
// the owner.
TEST_F(ExecuteTest, AThrowingBlockIsReportedAndTheGraphGoesOn) {
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Hero");
    GraphCase graphCase = {"throw", {5, 0}, {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}}, {}, 1, {}};
    ZMBehavior *graph = Build(graphCase);
    graph->SetType(ZMBEHAVIORTYPE_SCRIPT);
    m_Blocks[0]->SetName("Thrower");
    owner->AddScript(graph);
    graph->SetName("Main");
    s_Thrown = "bad index";
    EXPECT_EQ(graph->Execute(20), 0);
    EXPECT_EQ(s_Log, (std::vector<int>{0, 1})) << "the next block still runs";
    ASSERT_EQ(Context()->GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context()->GetConsoleLines()[0].text, "Thrower=>Error(bad index)\nScript:Main\nOwner:Hero");
    EXPECT_FALSE(m_Blocks[0]->IsActive()) << "the last stored result (0) deactivates it";
    // Run throws before it reaches ActivateOutput.
    EXPECT_FALSE(m_Blocks[0]->IsOutputActive(0));
}

// An int carries no text, so the report gives a general word instead. The block also has no name,
// script or owner, which brings out the fallback for each of them.
TEST_F(ExecuteTest, ABlockThrowingSomethingElseReportsExecution) {
    ZMBehavior *block = NewBehavior();
    // The return type must be written out: a body that just throws would be deduced as void and
    // would not fit a function returning int.
    block->SetFunction([](const ZMBehaviorContext &) -> int { throw 42; });
    block->Activate(TRUE);
    EXPECT_EQ(block->Execute(20), 0);
    ASSERT_EQ(Context()->GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context()->GetConsoleLines()[0].text,
              "Unnamed Behavior=>Error(Execution)\nScript:Unnamed Script\nOwner:Not applied to any object");
}

TEST_F(ExecuteTest, ABlockWithoutFunctionFailsAndIsDeactivated) {
    ZMBehavior *block = NewBehavior();
    block->Activate(TRUE);
    EXPECT_EQ(block->Execute(20), ZMBR_GENERICERROR);
    EXPECT_FALSE(block->IsActive());
}

// The block is inactive and waits for a message, so nothing runs in this frame. The graph must
// still not switch itself off, or it would not be there when the message comes.
TEST_F(ExecuteTest, AGraphWaitingForAMessageStaysActive) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *waiting = NewBlock(0, 0);
    graph->AddSubBehavior(waiting);
    // The first argument sets flags and the second clears them.
    waiting->ModifyFlags(ZMBEHAVIOR_WAITSFORMESSAGE, ZMBEHAVIOR_ACTIVE);
    graph->Activate(TRUE);
    EXPECT_EQ(graph->Execute(20), 0);
    EXPECT_TRUE(s_Log.empty());
    EXPECT_TRUE(graph->IsActive());
}

// One Execute runs the graph and block 0, which makes two behaviors but one building block. Two
// links are looked at, the one from the input and the one to block 1, and the latter is put on its
// delay.
TEST_F(ExecuteTest, CountersAndTheExecutedListFollowTheRun) {
    ZMBehavior *graph = Build({"chain", {0, 0}, {{kGraphInput, 0, 0}, {0, 1, 1}}, {}, 1, {}});
    ZMBehaviorManager *manager = Context()->GetBehaviorManager();
    graph->Execute(20);
    const ZMBehaviorStats &stats = Context()->GetBehaviorStats();
    EXPECT_EQ(stats.BehaviorsExecuted, 2);
    EXPECT_EQ(stats.BuildingBlocksExecuted, 1);
    EXPECT_EQ(stats.LinksParsed, 2);
    EXPECT_EQ(stats.LinksDelayed, 1);
    EXPECT_EQ(manager->GetExecutedCount(), 2);
    EXPECT_TRUE(graph->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME);
    EXPECT_EQ(manager->GetCurrentBehavior(), nullptr);
    // Starting a new frame empties the executed list and takes the mark off the behaviors in it.
    manager->PreProcess();
    EXPECT_EQ(manager->GetExecutedCount(), 0);
    EXPECT_FALSE(graph->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME);

    // The profiling displays read the counts in the previous frame's record,
    // and the next frame counts from 0.
    const struct {
        int slot;
        int32_t count;
    } slots[] = {{ZM_PROFILE_BEHAVIORSEXECUTED, 2},
                 {ZM_PROFILE_BUILDINGBLOCKSEXECUTED, 1},
                 {ZM_PROFILE_LINKSPARSED, 2},
                 {ZM_PROFILE_LINKSDELAYED, 1}};
    // The first round closes the frame that holds the counts above; the second closes one in which
    // nothing ran, so each slot must read 0.
    for (int frame = 0; frame < 2; ++frame) {
        Context()->StartProfileFrame();
        ZMProfileStats profile;
        Context()->GetProfileStats(profile);
        for (const auto &s : slots) {
            int32_t count;
            // Copies the slot's bytes into an int32_t, so the count is read as stored, without a
            // conversion from the array's element type.
            memcpy(&count, &profile.values[s.slot], sizeof(count));
            EXPECT_EQ(count, frame == 0 ? s.count : 0) << "frame " << frame << " slot " << s.slot;
        }
    }
}

// Block 0 runs first and asks for the reset. Block 1 is ready too but must not run, and the graph
// stays active because Execute leaves before it settles that.
TEST_F(ExecuteTest, AResetAskedForByABlockEndsTheGraphAtOnce) {
    ZMBehavior *graph = Build({"reset", {5, 0}, {{kGraphInput, 0, 0}, {kGraphInput, 1, 0}}, {}, 1, {}});
    // Replaces Run, so this function logs the index itself. It captures nothing and reaches s_Log
    // because that is static.
    m_Blocks[0]->SetFunction([](const ZMBehaviorContext &iContext) {
        s_Log.push_back(0);
        iContext.Context->SetResetRequested(TRUE);
        return 0;
    });
    graph->Execute(20);
    Context()->SetResetRequested(FALSE);
    EXPECT_EQ(s_Log, (std::vector<int>{0}));
    EXPECT_TRUE(graph->IsActive()) << "no post-step ran";
}

// The first call returns a break, the host gets one request, and the second call ends normally, so
// Execute returns 0 and not the break.
TEST_F(ExecuteTest, ABreakCallsTheHostThenTheFunctionAgain) {
    // Static because the function cannot capture, and set to 0 by hand so that the test also holds
    // when it is repeated in one process.
    static int calls;
    calls = 0;
    ZMBehavior *block = NewBehavior();
    block->SetFunction([](const ZMBehaviorContext &) -> int { return ++calls == 1 ? ZMBR_BREAK : ZMBR_OK; });
    block->Activate(TRUE);
    EXPECT_EQ(block->Execute(20), 0);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(Context()->GetUIRequests().size(), 1u);
    EXPECT_EQ(Context()->GetUIRequests()[0].Reason, ZMDWORD(ZM_UICALLBACK_BREAK));
}

} // namespace
