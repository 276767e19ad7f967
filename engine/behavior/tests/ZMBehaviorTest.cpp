/*
 * Exercises behaviors through googletest: their kinds and flags, the editing and repair of graphs,
 * owners and callbacks, pins, parameters, targets, activation and link delays. Tests build objects
 * with the fixture's helpers, drive them by calls or by writing block and graph data directly, and
 * compare the state that results. Recording blocks leave the callback messages they hear in the
 * static s_Messages, while s_Refused and s_Refusal set which message is refused and with what
 * answer. Edits that change a graph's class run from a table, each step building on the state the
 * earlier ones left. Where an object may be gone, its id is looked up instead of its pointer being
 * used.
 */
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMObjectManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Static members outlive a single fixture object, so a value set by one test stays until something
// clears it.
std::vector<ZMDWORD> BehaviorFixture::s_Messages;
ZMDWORD BehaviorFixture::s_Refused = 0;
int BehaviorFixture::s_Refusal = 0;

namespace {

// Gives the plain tests a suite name of their own; BehaviorEditTest adds table parameters to the
// same fixture.
class BehaviorTest : public BehaviorFixture {};

TEST_F(BehaviorTest, ANewBehaviorIsATopMostBuildingBlock) {
    ZMBehavior *behavior = NewBehavior("B");
    EXPECT_EQ(behavior->GetClassID(), ZMCID_BEHAVIOR);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_BEHAVIOR), "Behavior");
    EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_BUILDINGBLOCK);
    // The whole flag word is compared, so a flag added to the defaults has to be added here and in
    // KindsFollowTheFlags, which derives its values from this one.
    EXPECT_EQ(behavior->GetFlags(), 0xC008u);
    EXPECT_EQ(behavior->GetCompatibleClassID(), ZMCID_BEOBJECT);
    EXPECT_EQ(behavior->GetPriority(), 0);
    // Block data and graph data exclude each other: a building block has the first and no graph to
    // hold subs, which is why the AddSubBehavior below is refused.
    EXPECT_NE(behavior->GetBlockData(), nullptr);
    EXPECT_EQ(behavior->GetGraphData(), nullptr);
    EXPECT_EQ(behavior->GetSubBehaviorCount(), 0);
    EXPECT_EQ(behavior->AddSubBehavior(NewBehavior()), ZMERR_INVALIDPARAMETER) << "no graph data";
    EXPECT_EQ(behavior->GetOwner(), nullptr);
    EXPECT_EQ(behavior->GetParent(), nullptr);
    EXPECT_EQ(Manager()->ClassIDToGuid(ZMCID_BEHAVIOR), GUID_BEHAVIOR);
}

// The kind is read back from the flags, and UseGraph and UseFunction swap the data along with it.
// UseGraph takes 0xC008 down to 0x4000, and the function, prototype guid and version then read as
// empty because the block data that held them is gone.
TEST_F(BehaviorTest, KindsFollowTheFlags) {
    ZMBehavior *behavior = NewBehavior();
    behavior->UseGraph();
    EXPECT_EQ(behavior->GetFlags(), 0x4000u);
    EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_GRAPH);
    EXPECT_EQ(behavior->GetBlockData(), nullptr);
    EXPECT_EQ(behavior->GetFunction(), nullptr);
    EXPECT_EQ(behavior->GetPrototypeGuid(), ZMGUID());
    EXPECT_EQ(behavior->GetVersion(), 0u);
    behavior->SetType(ZMBEHAVIORTYPE_GRAPH);
    EXPECT_EQ(behavior->GetFlags(), 0x4000u) << "only the script type changes anything";
    behavior->SetType(ZMBEHAVIORTYPE_SCRIPT);
    EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_SCRIPT);
    // Going back to a function must also drop the script type set just before, or GetType would
    // still answer script.
    behavior->UseFunction();
    EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_BUILDINGBLOCK);
    EXPECT_EQ(behavior->GetGraphData(), nullptr);
    // The first argument is added and the second removed: UseFunction has restored 0xC008, adding
    // 0x1 gives 0xC009, and 0x2 was not set, so removing it changes nothing.
    EXPECT_EQ(behavior->ModifyFlags(0x1, 0x2), 0xC009u);
}

// Damaged graph lists as a file may hold them, none of the graphs top-level
// unless named so. A repair starts from the top-level graphs first, then
// from the graphs no one lists, then from what is left, each pass in load
// order: where it starts decides which entry of a loop goes.
TEST_F(BehaviorTest, RepairsStartFromTopGraphsThenUnlistedOnesThenTheRest) {
    // For the order "cbda" with d on top, the repair starts at d and goes d, b, a, then meets b
    // again under itself: entry "ab" goes. Graph c, which no one lists, comes next and names a,
    // already met: entry "ca" goes. Starting at c instead would have gone c, a, b and dropped
    // "ba".
    struct Case {
        const char *name;
        const char *order;    // the load order, one letter a graph
        const char *lists[4]; // what graph a, b, c and d list
        const char *top;      // the top-level graphs
        const char *looped;   // graph and sub-behavior of the entry that closed the loop
        const char *twice;    // the same of an entry naming a graph met before, if any
    };
    const Case cases[] = {
        {"a loop, started at its first", "ab", {"b", "a", "", ""}, "", "ba", ""},
        {"a loop, started at its first", "ba", {"b", "a", "", ""}, "", "ab", ""},
        {"an unlisted graph before a loop", "bac", {"b", "a", "a", ""}, "", "ba", ""},
        {"an unlisted graph before a loop", "abc", {"b", "a", "b", ""}, "", "ab", ""},
        {"a top-level graph before an unlisted one", "cbda", {"b", "a", "a", "b"}, "d", "ab", "ca"},
        {"a top-level graph before an unlisted one", "dbca", {"b", "a", "a", "b"}, "c", "ba", "db"},
    };
    // Builds the exact console line from a two-letter entry: "ab" gives "Damaged behavior graph a:
    // sub-behavior b listed under itself, dropped".
    auto report = [](const char *iEntry, const char *iWhat) {
        return std::string("Damaged behavior graph ") + iEntry[0] + ": sub-behavior " + iEntry[1] + " " +
               iWhat + ", dropped";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.order);
        ZMBehavior *graphs[4];
        ZM_ID ids[4];
        // All four graphs exist before any list is filled, since a list may name a graph with a
        // later letter. Graphs the load order leaves out are made too, but never handed to the
        // repair.
        for (int g = 0; g < 4; ++g) {
            const char name[2] = {char('a' + g), 0};
            graphs[g] = NewGraph(name);
            // SetFlags replaces the whole word, so a graph not named in top loses the top-most
            // flag a new behavior starts with.
            graphs[g]->SetFlags(strchr(c.top, 'a' + g) ? ZMDWORD(ZMBEHAVIOR_TOPMOST) : 0u);
            ids[g] = graphs[g]->GetID();
        }
        // The lists are filled behind AddSubBehavior's back, because it refuses to put a graph
        // under itself or its descendants and so could not build these loops.
        for (int g = 0; g < 4; ++g)
            for (const char *sub = c.lists[g]; *sub; ++sub)
                graphs[g]->GetGraphData()->m_SubBehaviors.PushBack(graphs[*sub - 'a']);
        // The repair sees the graphs in this order, which within each of its passes decides where
        // it starts.
        XArray<ZMBehavior *> loaded;
        for (const char *g = c.order; *g; ++g)
            loaded.PushBack(graphs[*g - 'a']);
        // Reports of the case before would otherwise be counted again.
        Context()->ClearConsole();
        ZMBehavior::RepairLoadedGraphs(loaded);
        // The loop's report comes first in both cases that have two, because the walk that closes
        // the loop ends before the later start meets a known graph.
        std::vector<std::string> expected{report(c.looped, "listed under itself")};
        if (*c.twice)
            expected.push_back(report(c.twice, "listed twice"));
        std::vector<std::string> reports;
        // rfind with position 0 matches only at the start of the line, so other console output
        // does not disturb the comparison.
        for (const std::string &line : Context()->GetConsoleTexts())
            if (line.rfind("Damaged", 0) == 0)
                reports.push_back(line);
        EXPECT_EQ(reports, expected);
        const int looped = c.looped[0] - 'a';
        // Just the one entry that closed the loop may go; the graph keeps the rest of its list.
        EXPECT_EQ(graphs[looped]->GetSubBehaviorCount(), static_cast<int>(strlen(c.lists[looped])) - 1);
        // Destroying a graph destroys its subs too, so a later graph of the array may already be
        // gone. Looking each id up again avoids touching a dangling pointer.
        for (ZM_ID id : ids)
            if (Context()->GetObject(id))
                Context()->DestroyObjectByID(id);
    }
}

// Block and graph data a behavior gives up serve the next behavior that
// needs some: nothing the first one held may show through, and no two
// behaviors may share one.
TEST_F(BehaviorTest, GivenUpBlockAndGraphDataComeBackFresh) {
    // Many rounds let data given up in one round turn up again in later ones, when stale values or
    // a shared block would show.
    for (int round = 0; round < 40; ++round) {
        ZMBehavior *block = NewRecordingBlock();
        block->SetFunction(Record);
        // Every field checked below first gets a value other than its fresh one, and the guid
        // differs from round to round, so a leftover cannot pass for a default.
        block->SetPrototypeGuid(ZMGUID(7, round + 1));
        block->SetVersion(9);
        block->GetBlockData()->m_CallbackArgument = 3;
        block->GetBlockData()->m_LastResult = 5;
        ZMBehavior *graph = NewGraph();
        ZMBehavior *sub = NewBehavior();
        ASSERT_EQ(graph->AddSubBehavior(sub), ZMERR_OK);
        // Besides the sub, the graph data holds a link when it is given up, so both lists have
        // something that could leak through.
        Link(graph, graph->CreateInput("In"), sub->CreateInput("In"));

        // The order matters: the graph gives up its filled graph data before the block asks for
        // some, so the block can be handed exactly that one. The block's own filled data is then
        // free for the new behavior made in the loop below.
        graph->UseFunction();
        block->UseGraph();
        EXPECT_EQ(block->GetSubBehaviorCount(), 0);
        EXPECT_EQ(block->GetSubBehaviorLinkCount(), 0);
        EXPECT_EQ(block->GetParameterOperationCount(), 0);
        EXPECT_EQ(block->GetGraphData()->m_ActiveLinks.Size(), 0);
        EXPECT_EQ(block->GetGraphData()->m_PriorityHeap.Size(), 0);
        // Checks both a behavior that changed its kind and a brand-new one, as either may receive
        // used block data.
        for (ZMBehavior *fresh : {graph, NewBehavior()}) {
            const ZMBehaviorBlockData *data = fresh->GetBlockData();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->m_Function, nullptr);
            EXPECT_EQ(data->m_Callback, nullptr);
            EXPECT_EQ(data->m_PrototypeGuid, ZMGUID());
            EXPECT_EQ(data->m_CallbackMask, 0u);
            EXPECT_EQ(data->m_CallbackArgument, 0u);
            EXPECT_EQ(data->m_Version, 0u);
            EXPECT_EQ(data->m_LastResult, 0);
        }
        // Two live behaviors write different versions. If they shared one block, the second write
        // would show in the first and graph would read 2.
        ZMBehavior *other = NewBehavior();
        graph->SetVersion(1);
        other->SetVersion(2);
        EXPECT_NE(graph->GetBlockData(), other->GetBlockData());
        EXPECT_EQ(graph->GetVersion(), 1u);
    }
}

// Edits of a graph, each checked against the graph's compatible class and
// the flags and parent of the behavior edited.
enum EditOp { kAdd, kRemove, kUseTarget, kDropTarget };

// One step: op is applied to the sub at index sub, and graphClass is the class the graph must have
// afterwards, also when the step is refused. For kRemove, which has no error code to compare,
// ZMERR_OK means the sub is handed back and any other value, such as the -1 in the table, means
// nullptr.
struct Edit {
    EditOp op;
    int sub;
    ZMERROR result;
    ZM_CLASSID graphClass;
};

// One graph and the steps run on it in order. Sub i takes its compatible class from subClasses[i].
// The name also becomes part of the test's name, so two cases must still differ once their
// punctuation is replaced.
struct EditCase {
    const char *name;
    // The class the graph's owner has; 0 for none.
    ZM_CLASSID ownerClass;
    std::vector<ZM_CLASSID> subClasses;
    std::vector<Edit> edits;
};

// A graph without subs has class ZMCID_BEOBJECT. A sub of a derived class narrows it, while a
// wider or unrelated one leaves it as it is. With subs of SOUND and WAVESOUND the graph goes to
// SOUND, then WAVESOUND; taking the second out falls back to SOUND, taking the first out keeps
// WAVESOUND. A sub with a target parameter does not count, as it acts on its target and not on the
// graph's owner.
const EditCase kEditCases[] = {
    {"adding narrows the class",
     0,
     {ZMCID_SOUND, ZMCID_WAVESOUND},
     {{kAdd, 0, 0, ZMCID_SOUND}, {kAdd, 1, 0, ZMCID_WAVESOUND}}},
    {"adding never widens it",
     0,
     {ZMCID_WAVESOUND, ZMCID_SOUND},
     {{kAdd, 0, 0, ZMCID_WAVESOUND}, {kAdd, 1, 0, ZMCID_WAVESOUND}}},
    {"an unrelated class changes nothing",
     0,
     {ZMCID_SOUND, ZMCID_LEVEL},
     {{kAdd, 0, 0, ZMCID_SOUND}, {kAdd, 1, 0, ZMCID_SOUND}}},
    {"removing the defining sub recomputes",
     0,
     {ZMCID_SOUND, ZMCID_WAVESOUND},
     {{kAdd, 0, 0, ZMCID_SOUND}, {kAdd, 1, 0, ZMCID_WAVESOUND}, {kRemove, 1, 0, ZMCID_SOUND}}},
    {"removing another sub keeps the class",
     0,
     {ZMCID_SOUND, ZMCID_WAVESOUND},
     {{kAdd, 0, 0, ZMCID_SOUND}, {kAdd, 1, 0, ZMCID_WAVESOUND}, {kRemove, 0, 0, ZMCID_WAVESOUND}}},
    {"removing the last sub resets the class",
     0,
     {ZMCID_WAVESOUND},
     {{kAdd, 0, 0, ZMCID_WAVESOUND}, {kRemove, 0, 0, ZMCID_BEOBJECT}}},
    {"removing twice finds nothing",
     0,
     {ZMCID_SOUND},
     {{kAdd, 0, 0, ZMCID_SOUND}, {kRemove, 0, 0, ZMCID_BEOBJECT}, {kRemove, 0, -1, ZMCID_BEOBJECT}}},
    {"the owner must be of the sub's class",
     ZMCID_BEOBJECT,
     {ZMCID_SOUND},
     {{kAdd, 0, ZMERR_BEHAVIORNOTADDABLE, ZMCID_BEOBJECT}}},
    {"an owner of a derived class is accepted", ZMCID_WAVESOUND, {ZMCID_SOUND}, {{kAdd, 0, 0, ZMCID_SOUND}}},
    {"a sub with a target needs no owner of its class",
     ZMCID_BEOBJECT,
     {ZMCID_SOUND},
     {{kUseTarget, 0, 0, ZMCID_BEOBJECT}, {kAdd, 0, 0, ZMCID_BEOBJECT}}},
    {"a sub that takes a target stops defining the class",
     0,
     {ZMCID_SOUND, ZMCID_WAVESOUND},
     {{kAdd, 0, 0, ZMCID_SOUND},
      {kAdd, 1, 0, ZMCID_WAVESOUND},
      {kUseTarget, 1, 0, ZMCID_SOUND},
      {kDropTarget, 1, 0, ZMCID_WAVESOUND}}},
};

class BehaviorEditTest : public BehaviorFixture, public ::testing::WithParamInterface<EditCase> {};

// Runs the steps of one case, checking the sub after each according to its kind and the graph's
// class after every one.
TEST_P(BehaviorEditTest, EditsKeepTheGraphConsistent) {
    const EditCase &c = GetParam();
    ZMBehavior *graph = NewGraph("Graph");
    // The owner has to be there before the first add, since AddSubBehavior checks its class
    // against the sub's. With ownerClass 0 the graph stays without one and nothing is checked
    // against it.
    if (c.ownerClass) {
        ASSERT_EQ(graph->SetOwner(NewOwner(c.ownerClass)), ZMERR_OK);
    }
    std::vector<ZMBehavior *> subs;
    for (ZM_CLASSID cid : c.subClasses) {
        subs.push_back(NewBehavior());
        subs.back()->SetCompatibleClassID(cid);
        // UseTarget refuses a behavior that is not targetable, so every sub is made so, whether or
        // not the case gives it a target.
        subs.back()->SetAsTargetable(TRUE);
    }
    for (size_t i = 0; i < c.edits.size(); ++i) {
        const Edit &e = c.edits[i];
        SCOPED_TRACE(std::string(c.name) + ", edit " + std::to_string(i));
        ZMBehavior *sub = subs[e.sub];
        switch (e.op) {
        case kAdd:
            EXPECT_EQ(graph->AddSubBehavior(sub), e.result);
            if (e.result == ZMERR_OK) {
                EXPECT_EQ(sub->GetParent(), graph);
                // This also holds for a graph without an owner, where both sides are null.
                EXPECT_EQ(sub->GetOwner(), graph->GetOwner());
                EXPECT_FALSE(sub->GetFlags() & ZMBEHAVIOR_TOPMOST);
            } else {
                EXPECT_EQ(sub->GetParent(), nullptr) << "a refused sub is left untouched";
                EXPECT_EQ(sub->GetOwner(), nullptr);
                EXPECT_TRUE(sub->GetFlags() & ZMBEHAVIOR_TOPMOST);
            }
            break;
        case kRemove: {
            ZMBehavior *removed = graph->RemoveSubBehavior(sub);
            EXPECT_EQ(removed, e.result == ZMERR_OK ? sub : nullptr);
            EXPECT_TRUE(sub->GetFlags() & ZMBEHAVIOR_TOPMOST)
                << "a removed sub is top-most, the last one too";
            EXPECT_EQ(sub->GetParent(), graph) << "it keeps its parent id";
            // Catches a sub handed back but still listed first. The count is tested first because
            // the graph may be empty by now.
            EXPECT_EQ(graph->GetSubBehaviorCount() > 0 && graph->GetSubBehavior(0) == sub, FALSE);
            break;
        }
        case kUseTarget:
            EXPECT_EQ(sub->UseTarget(TRUE), e.result);
            EXPECT_TRUE(sub->HasTargetParameter());
            EXPECT_STREQ(sub->GetTargetParameter()->GetName(), "Target");
            // The parameter's type follows the sub's own class, not the graph's: a WAVESOUND sub
            // gets a WAVESOUND target even as the graph widens back to SOUND.
            EXPECT_EQ(sub->GetTargetParameter()->GetGUID(),
                      Manager()->ClassIDToGuid(sub->GetCompatibleClassID()));
            break;
        case kDropTarget: {
            // The id is taken before the call, as the parameter no longer exists after it.
            ZM_ID target = sub->GetTargetParameter()->GetID();
            EXPECT_EQ(sub->UseTarget(FALSE), e.result);
            EXPECT_FALSE(sub->HasTargetParameter());
            EXPECT_FALSE(Exists(target)) << "the target parameter is destroyed";
            break;
        }
        }
        EXPECT_EQ(graph->GetCompatibleClassID(), e.graphClass);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, BehaviorEditTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase> &iInfo) {
                             // googletest takes only letters, digits and underscores in a
                             // parameter name and needs each name to be unique, so "the sub's
                             // class" becomes "the_sub_s_class".
                             std::string name;
                             // The cast keeps a negative char from reaching isalnum, whose
                             // behavior is undefined for such values.
                             for (const char *c = iInfo.param.name; *c; ++c)
                                 name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Builds the chain top, middle, bottom and then tries to close it from below. Accepting any of
// these would make a loop that a walk over subs or parents could not leave.
TEST_F(BehaviorTest, AGraphRefusesItselfAndItsAncestors) {
    ZMBehavior *top = NewGraph();
    ZMBehavior *middle = NewGraph();
    ZMBehavior *bottom = NewGraph();
    ASSERT_EQ(top->AddSubBehavior(middle), ZMERR_OK);
    ASSERT_EQ(middle->AddSubBehavior(bottom), ZMERR_OK);
    EXPECT_EQ(top->AddSubBehavior(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(top->AddSubBehavior(top), ZMERR_INVALIDPARAMETER);
    // Top is two levels up, so looking only at the direct parent would miss it; the next line
    // covers the direct parent.
    EXPECT_EQ(bottom->AddSubBehavior(top), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(bottom->AddSubBehavior(middle), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(bottom->GetSubBehaviorCount(), 0);
    EXPECT_EQ(top->GetOwnerScript(), nullptr);
    // GetOwnerScript climbs the parents until it meets a script. No behavior in the chain is one
    // until top becomes it, and then bottom finds it across middle.
    top->SetType(ZMBEHAVIORTYPE_SCRIPT);
    EXPECT_EQ(bottom->GetOwnerScript(), top);
}

TEST_F(BehaviorTest, SubsRunInPriorityOrderAndStayStable) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *subs[4];
    // Priorities 0, 5, 0, 5 give the order 1, 3, 0, 2: higher ones first, and equal ones in the
    // order they were added.
    const int priorities[4] = {0, 5, 0, 5};
    for (int i = 0; i < 4; ++i) {
        subs[i] = NewBehavior();
        subs[i]->SetPriority(priorities[i]);
        graph->AddSubBehavior(subs[i]);
    }
    EXPECT_EQ(graph->GetSubBehavior(0), subs[1]);
    EXPECT_EQ(graph->GetSubBehavior(1), subs[3]);
    EXPECT_EQ(graph->GetSubBehavior(2), subs[0]);
    EXPECT_EQ(graph->GetSubBehavior(3), subs[2]);
    subs[2]->SetPriority(9);
    EXPECT_EQ(graph->GetSubBehavior(0), subs[2]) << "a new priority re-sorts the parent";
    // One past the last sub answers null rather than reading outside the list.
    EXPECT_EQ(graph->GetSubBehavior(4), nullptr);
    // Adding a sub the graph already holds succeeds without a second entry, so callers need not
    // check first.
    EXPECT_EQ(graph->AddSubBehavior(subs[0]), ZMERR_OK);
    EXPECT_EQ(graph->GetSubBehaviorCount(), 4) << "added once";
}

// Each newcomer lands after every sub of its priority or higher, as a
// stable sort of the subs in the order they came would put it.
TEST_F(BehaviorTest, SubsOfMixedPrioritiesKeepTheOrderOfAStableSort) {
    // The mixed formula runs through -3, 2, 0, -2, 3, 1, -1 and starts over, so 60 subs share
    // seven priorities and each value has at least eight ties. Rising puts every newcomer first,
    // falling puts it last, and equal leaves nothing but ties.
    const struct {
        const char *name;
        int count;
        int (*priority)(int);
    } cases[] = {
        {"mixed", 60, [](int i) { return (i * 5) % 7 - 3; }},
        {"rising", 20, [](int i) { return i; }},
        {"falling", 20, [](int i) { return -i; }},
        {"equal", 10, [](int) { return 4; }},
    };
    for (const auto &c : cases) {
        ZMBehavior *graph = NewGraph();
        std::vector<ZMBehavior *> expected;
        for (int i = 0; i < c.count; ++i) {
            ZMBehavior *sub = NewBehavior();
            sub->SetPriority(c.priority(i));
            ASSERT_EQ(graph->AddSubBehavior(sub), ZMERR_OK);
            expected.push_back(sub);
        }
        // The comparison is strict, as std::stable_sort requires: equal priorities compare false
        // both ways and so keep the order of their arrival.
        std::stable_sort(expected.begin(), expected.end(),
                         [](ZMBehavior *a, ZMBehavior *b) { return a->GetPriority() > b->GetPriority(); });
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(graph->GetSubBehavior(i), expected[size_t(i)]) << c.name << " " << i;
    }
}

// Setting the owner of a graph passes it down to the subs, and each local marked as myself takes
// the type of the owner's class and the owner's id as its value.
TEST_F(BehaviorTest, OwnersReachEverySubAndEveryMyselfLocal) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *sub = NewRecordingBlock();
    graph->AddSubBehavior(sub);
    // Created as an integer, so that the SOUND type seen later can only come from the owner.
    ZMParameterLocal *myself = sub->CreateLocalParameter("Me", GUID_INT);
    myself->SetAsMyselfParameter(TRUE);
    ZMObject *first = NewOwner(ZMCID_SOUND);
    ZMObject *second = NewOwner(ZMCID_WAVESOUND);

    EXPECT_EQ(graph->SetOwner(first), ZMERR_OK);
    EXPECT_EQ(sub->GetOwner(), first);
    EXPECT_EQ(myself->GetGUID(), GUID_SOUND) << "the type of the owner's class";
    // The local holds the owner's id, not a pointer to it, which is why it is read as a ZM_ID.
    EXPECT_EQ(*static_cast<ZM_ID *>(myself->GetReadDataPtr(FALSE)), first->GetID());
    EXPECT_EQ(graph->SetOwner(second), ZMERR_OK);
    EXPECT_EQ(*static_cast<ZM_ID *>(myself->GetReadDataPtr(FALSE)), second->GetID());
    // The first owner causes one attach; moving to the second adds a detach from the old and an
    // attach to the new.
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_ATTACH, ZMBEHAVIOR_CALLBACK_DETACH,
                                                ZMBEHAVIOR_CALLBACK_ATTACH}));
    EXPECT_EQ(graph->SetOwner(nullptr, FALSE), ZMERR_OK);
    EXPECT_EQ(sub->GetOwner(), nullptr);
    // Without an owner the local reads 0 instead of keeping the id of the last one.
    EXPECT_EQ(*static_cast<ZM_ID *>(myself->GetReadDataPtr(FALSE)), 0u);
    EXPECT_EQ(s_Messages.size(), 3u) << "no callbacks asked for";
}

// When one block refuses the new owner, the whole move has to fail: a graph whose subs had
// different owners would break the rule that subs follow their graph.
TEST_F(BehaviorTest, ARefusedAttachLeavesEveryOwnerAsItWas) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *willing = NewRecordingBlock();
    ZMBehavior *locked = NewRecordingBlock();
    graph->AddSubBehavior(willing);
    graph->AddSubBehavior(locked);
    ZMObject *first = NewOwner();
    ASSERT_EQ(graph->SetOwner(first), ZMERR_OK);
    // With this mask the block is not told of its detach, so it adds nothing but attach messages
    // to the list below.
    locked->GetBlockData()->m_CallbackMask = 0x4; // "Attach" only
    // The argument sets this block apart from the willing one, whose argument stays at 0; newcomer
    // gets the same value below to be refused too.
    locked->GetBlockData()->m_CallbackArgument = 1;
    s_Refused = ZMBEHAVIOR_CALLBACK_ATTACH;
    s_Refusal = 6;
    // Drops the attach messages from setting the first owner, so the list starts with the refused
    // move.
    s_Messages.clear();

    // The caller gets the callback's own answer, here 6, not a general error code.
    EXPECT_EQ(graph->SetOwner(NewOwner()), 6);
    EXPECT_EQ(graph->GetOwner(), first);
    EXPECT_EQ(willing->GetOwner(), first);
    EXPECT_EQ(locked->GetOwner(), first);
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_ATTACH,
                                                ZMBEHAVIOR_CALLBACK_ATTACH, ZMBEHAVIOR_CALLBACK_ATTACH}))
        << "the willing block moves, the refusing one is attached to its old owner again";
    std::vector<std::string> console = Context()->GetConsoleTexts();
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "Cannot add or move behavior, because the behavior is locked.");

    ZMBehavior *newcomer = NewRecordingBlock();
    newcomer->GetBlockData()->m_CallbackArgument = 1;
    s_Refusal = ZMERR_BEHAVIORADDREFUSED;
    // The graph still has its first owner, so adding a sub attaches it at once and the refusal
    // reaches AddSubBehavior. Parent, owner and list must then all be as before the call.
    EXPECT_EQ(graph->AddSubBehavior(newcomer), ZMERR_BEHAVIORADDREFUSED);
    EXPECT_EQ(newcomer->GetParent(), nullptr);
    EXPECT_EQ(newcomer->GetOwner(), nullptr);
    EXPECT_EQ(graph->GetSubBehaviorCount(), 2);
}

// A mask bit does not stand for the message of the same number: 0x1808 has three bits set, yet
// four messages come through. Trying every message from 0 to 20 also shows that the others are
// kept out.
TEST_F(BehaviorTest, CallbacksHearOnlyTheMessagesOfTheirMask) {
    ZMBehavior *block = NewRecordingBlock();
    block->GetBlockData()->m_CallbackMask = 0x1808;
    for (ZMDWORD message = 0; message <= 20; ++message)
        block->CallCallbackFunction(message);
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{4, 9, 13, 14}));
    // Message 4 passes the mask, as the list above shows, so the callback does run and the
    // exception has to be caught inside CallCallbackFunction.
    block->SetCallbackFunction([](const ZMBehaviorContext &) -> int { throw 1; });
    EXPECT_EQ(block->CallCallbackFunction(4), 0) << "a throwing callback answers 0";
}

TEST_F(BehaviorTest, PinsAreTakenOutOrDestroyed) {
    ZMBehavior *behavior = NewBehavior();
    EXPECT_EQ(behavior->AddInput("In 0"), 0);
    EXPECT_EQ(behavior->AddInput("In 1"), 1);
    ZMBehaviorIO *out = behavior->CreateOutput("Out 0");
    ASSERT_NE(out, nullptr);
    ZMBehaviorIO *in0 = behavior->GetInput(0);
    EXPECT_EQ(in0->GetType(), ZM_BEHAVIORIO_IN);
    EXPECT_EQ(out->GetType(), ZM_BEHAVIORIO_OUT);
    EXPECT_EQ(in0->GetOwner(), behavior);
    EXPECT_STREQ(in0->GetName(), "In 0");
    EXPECT_EQ(behavior->GetInput(2), nullptr);
    EXPECT_EQ(behavior->GetInput(-1), nullptr);
    EXPECT_EQ(behavior->GetOutputPosition(out), 0);
    // The position is searched among inputs alone, so an output is not found there even though the
    // behavior holds it.
    EXPECT_EQ(behavior->GetInputPosition(out), -1);
    EXPECT_EQ(behavior->GetInputPosition(nullptr), -1);

    EXPECT_EQ(behavior->InsertInput(0, out), ZMERR_INVALIDPARAMETER) << "only inputs go among the inputs";
    EXPECT_EQ(behavior->InsertOutput(3, out), ZMERR_INVALIDPARAMETER) << "past the end";

    // Remove hands the IO back to the caller, still alive and ready to be inserted again, while
    // Delete takes it out and destroys it.
    ZMBehaviorIO *taken = behavior->RemoveInput(0);
    EXPECT_EQ(taken, in0);
    EXPECT_TRUE(Exists(in0->GetID())) << "removal keeps the IO";
    EXPECT_EQ(behavior->GetInputCount(), 1);
    // One input is left, so position 1 equals the count and appends. That is the last valid place;
    // the InsertOutput above failed with 3 where only one output existed.
    EXPECT_EQ(behavior->InsertInput(1, taken), ZMERR_OK);
    EXPECT_EQ(behavior->GetInput(1), in0);

    // The order is now In 1, In 0, so the one deleted here is In 1.
    ZM_ID id = behavior->GetInput(0)->GetID();
    EXPECT_EQ(behavior->DeleteInput(0), ZMERR_OK);
    EXPECT_FALSE(Exists(id)) << "deletion destroys it";
    EXPECT_EQ(behavior->GetInputCount(), 1);
    EXPECT_EQ(behavior->DeleteInput(5), ZMERR_INVALIDPARAMETER);

    ZM_ID outId = out->GetID();
    // Destroyed through the context, not through the behavior, the IO still has to leave its
    // owner's list, or the behavior would keep a dangling pointer.
    Context()->DestroyObject(out);
    EXPECT_FALSE(Exists(outId));
    EXPECT_EQ(behavior->GetOutputCount(), 0) << "a destroyed IO leaves its owner";
}

TEST_F(BehaviorTest, ParametersAreCreatedInsertedAndEnabled) {
    ZMBehavior *behavior = NewBehavior();
    ZMParameterIn *a = behavior->CreateInputParameter("A", GUID_FLOAT);
    // Inserting takes a type index where creating takes a guid, hence GuidToType. Position 0 moves
    // A to 1.
    ZMParameterIn *b = behavior->InsertInputParameter(0, "B", Manager()->GuidToType(GUID_INT));
    ZMParameterOut *out = behavior->CreateOutputParameter("Out", GUID_VECTOR);
    ZMParameterLocal *local = behavior->CreateLocalParameter("L", GUID_STRING);
    ASSERT_TRUE(a && b && out && local);
    EXPECT_EQ(behavior->GetInputParameter(0), b);
    EXPECT_EQ(behavior->GetInputParameter(1), a);
    EXPECT_EQ(a->GetOwner(), behavior);
    EXPECT_EQ(out->GetOwner(), behavior);
    EXPECT_EQ(local->GetOwner(), behavior);
    EXPECT_EQ(out->GetGUID(), GUID_VECTOR);
    // A guid with no registered type yields no parameter, so callers must test the result.
    EXPECT_EQ(behavior->CreateInputParameter("X", ZMGUID(1, 2)), nullptr) << "unknown type";
    EXPECT_EQ(behavior->CreateOutputParameter("X", ZMGUID(1, 2)), nullptr);
    EXPECT_EQ(behavior->InsertLocalParameter(3, "X", Manager()->GuidToType(GUID_INT)), nullptr)
        << "past the end";
    EXPECT_EQ(behavior->GetLocalParameterCount(), 1);

    EXPECT_EQ(behavior->ReplaceInputParameter(0, nullptr), nullptr);
    EXPECT_EQ(behavior->GetInputParameter(0), b) << "a null element is refused";
    // Replace returns what stood there before. From B, A the list becomes A, A and returns B; the
    // next line puts B back and returns A, so the tests below find the first order again.
    EXPECT_EQ(behavior->ReplaceInputParameter(0, a), b);
    EXPECT_EQ(behavior->ReplaceInputParameter(0, b), a);

    ZMParameterIn *plain = m_Params.Make<ZMParameterIn>(GUID_INT);
    // With FALSE the parameter is only listed, so a graph can show one that belongs to a sub
    // without taking it over.
    EXPECT_EQ(behavior->AddInputParameter(plain, FALSE), ZMERR_OK);
    EXPECT_EQ(plain->GetOwner(), nullptr) << "the plain append leaves the owner";
    EXPECT_EQ(behavior->AddInputParameter(nullptr, FALSE), ZMERR_INVALIDPARAMETER);

    EXPECT_TRUE(behavior->IsInputParameterEnabled(1));
    EXPECT_EQ(behavior->EnableInputParameter(1, FALSE), a);
    EXPECT_FALSE(behavior->IsInputParameterEnabled(1));
    // Whether a parameter is enabled is a flag on the parameter itself, not something its behavior
    // keeps beside the list.
    EXPECT_TRUE(a->GetObjectFlags() & ZM_PARAMETERIN_DISABLED);
    EXPECT_EQ(behavior->EnableOutputParameter(0, FALSE), out);
    EXPECT_FALSE(behavior->IsOutputParameterEnabled(0));
    // An index out of range counts as not enabled.
    EXPECT_FALSE(behavior->IsOutputParameterEnabled(7));
    EXPECT_FALSE(behavior->IsLocalParameterSetting(0));
    local->ModifyObjectFlags(ZM_PARAMETEROUT_SETTINGS, 0);
    EXPECT_TRUE(behavior->IsLocalParameterSetting(0));
}

// A parameter may be listed in two places, by its owner and by the graph that shows it. Destroying
// it must clear both, and the target parameter, which is in neither list, must go as well.
TEST_F(BehaviorTest, DestroyedParametersLeaveTheirBehaviors) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *sub = NewBehavior();
    graph->AddSubBehavior(sub);
    ZMParameterIn *in = sub->CreateInputParameter("In", GUID_INT);
    ZMParameterOut *out = sub->CreateOutputParameter("Out", GUID_INT);
    ZMParameterLocal *local = sub->CreateLocalParameter("Local", GUID_INT);
    // A graph shows a sub's parameters among its own.
    graph->AddInputParameter(in, FALSE);
    graph->AddOutputParameter(out, FALSE);
    sub->SetAsTargetable(TRUE);
    sub->UseTarget(TRUE);
    ZMParameterIn *target = sub->GetTargetParameter();

    Context()->DestroyObject(in);
    Context()->DestroyObject(out);
    Context()->DestroyObject(local);
    Context()->DestroyObject(target);
    EXPECT_EQ(sub->GetInputParameterCount(), 0);
    EXPECT_EQ(graph->GetInputParameterCount(), 0);
    EXPECT_EQ(sub->GetOutputParameterCount(), 0);
    EXPECT_EQ(graph->GetOutputParameterCount(), 0);
    EXPECT_EQ(sub->GetLocalParameterCount(), 0);
    EXPECT_FALSE(sub->HasTargetParameter());
}

TEST_F(BehaviorTest, DestroyingAGraphTakesWhatItHoldsAlong) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *sub = NewRecordingBlock();
    graph->AddSubBehavior(sub);
    // Set without callbacks, so no attach message comes before the detach and delete expected
    // below.
    graph->SetOwner(NewOwner(), FALSE);
    ZMBehaviorIO *in = graph->CreateInput("In");
    ZMBehaviorIO *subIn = sub->CreateInput("In");
    ZMBehaviorLink *link = Link(graph, in, subIn);
    // The ids are collected while everything is alive. They cover both levels: pins and parameters
    // of graph and sub, the link between them, and the sub itself.
    std::vector<ZM_ID> held = {in->GetID(),
                               subIn->GetID(),
                               link->GetID(),
                               sub->GetID(),
                               graph->CreateLocalParameter("L", GUID_INT)->GetID(),
                               sub->CreateOutputParameter("O", GUID_INT)->GetID()};
    ZMBehavior *other = NewGraph();
    ZMBehavior *leaving = NewBehavior();
    other->AddSubBehavior(leaving);

    Context()->DestroyObject(graph);
    for (ZM_ID id : held)
        EXPECT_FALSE(Exists(id)) << "object " << id;
    // Only the sub records messages; it is detached from its owner first and told of its deletion
    // after that.
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_DELETE}));

    // The other direction: destroying a sub on its own shortens the list of the graph, which lives
    // on.
    Context()->DestroyObject(leaving);
    EXPECT_EQ(other->GetSubBehaviorCount(), 0) << "a destroyed sub leaves its graph";
}

TEST_F(BehaviorTest, ActivationResetsAFreshBehaviorAndResetClearsTheGraph) {
    ZMBehavior *block = NewBehavior();
    // Clears the default flags so that Activate meets a word of zero. It then resets the behavior
    // although its second argument is FALSE, which leaves WASRESET beside ACTIVE.
    block->SetFlags(0);
    block->Activate(TRUE, FALSE);
    EXPECT_EQ(block->GetFlags(), ZMBEHAVIOR_WASRESET | ZMBEHAVIOR_ACTIVE)
        << "a zero flag word is reset first";
    block->Activate(FALSE);
    EXPECT_FALSE(block->IsActive());

    ZMBehavior *script = NewGraph();
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    ZMBehaviorIO *start = script->CreateInput("Start");
    script->CreateInput("Other");
    ZMBehavior *sub = NewBehavior();
    script->AddSubBehavior(sub);
    ZMBehaviorIO *subOut = sub->CreateOutput("Out");
    ZMBehaviorIO *subIn = sub->CreateInput("In");
    // From here on everything Reset has to undo is put in place: a countdown run down from 3 to 1,
    // a marked link in the active list, active pins on the sub and the script, an active sub and
    // two pending flags.
    ZMBehaviorLink *link = Link(script, subOut, subIn, 3);
    link->SetCountdown(1);
    link->ModifyObjectFlags(ZMBEHAVIORLINK_RESERVED, 0);
    script->GetGraphData()->m_ActiveLinks.PushBack(link);
    subOut->Activate();
    sub->Activate(TRUE);
    // The second input is activated, not the first, so that the reset must both clear this one and
    // switch on the other.
    script->GetInput(1)->Activate();
    script->ModifyFlags(ZMBEHAVIOR_WAITSFORMESSAGE | ZMBEHAVIOR_ACTIVATENEXTFRAME, 0);

    script->Reset();
    // The countdown returns to the link's full delay of 3, not to 0, or the link would fire too
    // early the next time.
    EXPECT_EQ(link->GetCountdown(), 3);
    EXPECT_FALSE(link->GetObjectFlags() & ZMBEHAVIORLINK_RESERVED);
    EXPECT_EQ(script->GetGraphData()->m_ActiveLinks.Size(), 0);
    EXPECT_FALSE(sub->IsActive());
    EXPECT_TRUE(sub->GetFlags() & ZMBEHAVIOR_WASRESET);
    EXPECT_FALSE(subOut->IsActive());
    EXPECT_FALSE(script->GetInput(1)->IsActive());
    EXPECT_TRUE(start->IsActive()) << "a script starts again from its first input";
    EXPECT_EQ(script->GetFlags() & (ZMBEHAVIOR_WAITSFORMESSAGE | ZMBEHAVIOR_ACTIVATENEXTFRAME), 0u);
    EXPECT_TRUE(script->GetFlags() & ZMBEHAVIOR_INPUTSACTIVATED) << "activating the input marks the graph";

    EXPECT_EQ(script->ActivateInput(5), nullptr);
    // This block has no inputs, so even index 0 is out of range.
    EXPECT_EQ(block->ActivateInput(0), nullptr);
    EXPECT_FALSE(block->GetFlags() & ZMBEHAVIOR_INPUTSACTIVATED) << "only graphs note activated inputs";
}

TEST_F(BehaviorTest, TargetsNameTheObjectsOfTheirClass) {
    ZMBehavior *block = NewBehavior();
    ZMObject *owner = NewOwner();
    block->SetOwner(owner);
    EXPECT_EQ(block->GetTarget(), owner) << "without a target parameter, the owner";
    EXPECT_EQ(block->UseTarget(TRUE), ZMERR_INVALIDPARAMETER) << "not targetable";
    block->SetAsTargetable(TRUE);
    EXPECT_EQ(block->UseTarget(TRUE), ZMERR_OK);
    ZMParameterIn *target = block->GetTargetParameter();
    // The target reads the id of its object from this source, so changing the source's value
    // changes the target without touching the block.
    ZMParameterLocal *source = m_Params.Make<ZMParameterLocal>(GUID_BEOBJECT);
    target->SetDirectSource(source);
    ZMObject *other = NewOwner(ZMCID_LEVEL);
    ZM_ID id = other->GetID();
    source->SetValue(&id);
    EXPECT_EQ(block->GetTarget(), other);
    // A plain object is not of the block's compatible class, ZMCID_BEOBJECT. GetTarget then
    // answers null and does not fall back to the owner, as it does without a target parameter.
    ZMObject *wrong = ZMTestObject::Create(Context(), ZMCID_OBJECT);
    id = wrong->GetID();
    source->SetValue(&id);
    EXPECT_EQ(block->GetTarget(), nullptr) << "an object of another class is no target";
    EXPECT_EQ(block->UseTarget(TRUE), ZMERR_OK);
    EXPECT_EQ(block->GetTargetParameter(), target) << "kept";

    ZMParameterIn *replacement = m_Params.Make<ZMParameterIn>(GUID_BEOBJECT);
    // Replacing gives back the old parameter and makes the block the owner of the new one; a null
    // replacement is refused and leaves it in place.
    EXPECT_EQ(block->ReplaceTargetParameter(replacement), target);
    EXPECT_EQ(replacement->GetOwner(), block);
    EXPECT_EQ(block->ReplaceTargetParameter(nullptr), nullptr);
    EXPECT_EQ(block->RemoveTargetParameter(), replacement);
    EXPECT_EQ(block->ReplaceTargetParameter(target), nullptr) << "only an existing target is replaced";
    block->SetAsTargetable(FALSE);
    EXPECT_FALSE(block->IsTargetable());
}

TEST_F(BehaviorTest, InputsChangeTheGraphLocalsTheyRead) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *sub = NewBehavior();
    graph->AddSubBehavior(sub);
    ZMParameterLocal *local = graph->CreateLocalParameter("Value", GUID_INT);
    ZMParameterIn *direct = sub->CreateInputParameter("Direct", GUID_INT);
    direct->SetDirectSource(local);
    // The TRUE carries the new type, and the name when one is given, over to the local the input
    // reads.
    direct->SetGUID(GUID_FLOAT, TRUE, "Speed");
    EXPECT_EQ(local->GetGUID(), GUID_FLOAT);
    EXPECT_STREQ(local->GetName(), "Speed");

    // An input of the graph itself that the sub's input shares changes too,
    // and the graph has no parent whose local would.
    ZMParameterIn *outer = graph->CreateInputParameter("Outer", GUID_INT);
    ZMParameterIn *shared = sub->CreateInputParameter("Shared", GUID_INT);
    ASSERT_EQ(shared->ShareSourceWith(outer), ZMERR_OK);
    shared->SetGUID(GUID_FLOAT, TRUE);
    EXPECT_EQ(outer->GetGUID(), GUID_FLOAT);

    ZMBehavior *inner = NewBehavior();
    ZMBehavior *middle = NewGraph();
    graph->AddSubBehavior(middle);
    middle->AddSubBehavior(inner);
    ZMParameterIn *middleIn = middle->CreateInputParameter("M", GUID_FLOAT);
    ASSERT_EQ(middleIn->SetDirectSource(local), ZMERR_OK);
    ZMParameterIn *innerIn = inner->CreateInputParameter("I", GUID_FLOAT);
    ASSERT_EQ(innerIn->ShareSourceWith(middleIn), ZMERR_OK);
    // The change climbs two levels: the inner input shares its source with middle's input, and
    // that one reads the local of the outer graph. All three end up as GUID_BOOL.
    innerIn->SetGUID(GUID_BOOL, TRUE);
    EXPECT_EQ(middleIn->GetGUID(), GUID_BOOL);
    EXPECT_EQ(local->GetGUID(), GUID_BOOL) << "through the shared input of the parent graph";

    // Only the input becomes a string here, while the local keeps the GUID_BOOL it got through the
    // inner input.
    direct->SetGUID(GUID_STRING);
    EXPECT_EQ(local->GetGUID(), GUID_BOOL) << "without the update the source stays";
}

// Two ways lead from A to C: by B with 2 + 3 = 5, and directly with 7. The smaller sum wins,
// though it takes more links.
TEST_F(BehaviorTest, ActivationDelaysAddUpAlongLinks) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *a = NewBehavior("A");
    ZMBehavior *b = NewBehavior("B");
    ZMBehavior *c = NewBehavior("C");
    for (ZMBehavior *sub : {a, b, c}) {
        graph->AddSubBehavior(sub);
        sub->CreateInput("In");
        sub->CreateOutput("Out");
    }
    Link(graph, a->GetOutput(0), b->GetInput(0), 2);
    Link(graph, b->GetOutput(0), c->GetInput(0), 3);
    Link(graph, a->GetOutput(0), c->GetInput(0), 7);
    Link(graph, c->GetOutput(0), graph->CreateOutput("Out"), 0);
    EXPECT_EQ(a->GetMinimalActivationDelay(a), 0);
    EXPECT_EQ(a->GetMinimalActivationDelay(b), 2);
    EXPECT_EQ(a->GetMinimalActivationDelay(c), 5);
    // 1000 is the answer when no path is found, so a caller must not take it for a real delay. No
    // link leads back from C to A.
    EXPECT_EQ(c->GetMinimalActivationDelay(a), 1000);
    EXPECT_EQ(c->GetMinimalActivationDelay(graph), 1000) << "links ending at an output are not followed";
}

} // namespace

namespace {

// Deleting everything runs from the highest id down. The script comes before the two blocks and
// records nothing, the block without an owner adds a delete, and the owned one, made first, adds a
// detach and a delete.
TEST_F(BehaviorTest, ClearingAllObjectsTellsTheBlocksTheyGo) {
    ZMBehavior *owned = NewRecordingBlock();
    // Owner set without callbacks, so the list holds only what the deletion itself sends.
    owned->SetOwner(NewOwner(), FALSE);
    NewRecordingBlock();
    ZMBehavior *script = NewGraph();
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // The link and both its functions are checked first, with ASSERT, because the next lines call
    // through it and a null pointer would end the whole run.
    ASSERT_TRUE(link && link->IsScript && link->ReleasingBehavior);
    EXPECT_TRUE(link->IsScript(script));
    EXPECT_FALSE(link->IsScript(owned));
    // IsScript takes any object, not just behaviors, and answers false for one that is none.
    EXPECT_FALSE(link->IsScript(NewOwner()));
    Context()->GetObjectManager()->DeleteAllObjects();
    std::vector<ZMDWORD> expected = {ZMBEHAVIOR_CALLBACK_DELETE, ZMBEHAVIOR_CALLBACK_DETACH,
                                     ZMBEHAVIOR_CALLBACK_DELETE};
    EXPECT_EQ(s_Messages, expected) << "released from the highest id down; only the owned block is detached";
}

} // namespace

namespace {

TEST_F(BehaviorTest, AFiringLinkActivatesItsEnd) {
    ZMBehavior *block = NewBehavior("Block");
    ZMBehavior *graph = NewGraph("Graph");
    // An output only becomes active itself. An input also makes its behavior active, and on a
    // graph it notes that inputs were activated.
    const struct {
        ZMBehaviorIO *io;
        BOOL input;
        ZMBehavior *owner;
        ZMDWORD ownerFlags;
    } cases[] = {
        {block->CreateOutput("Out"), FALSE, block, 0},
        {block->CreateInput("In"), TRUE, block, ZMBEHAVIOR_ACTIVE},
        {graph->CreateInput("In"), TRUE, graph, ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_INPUTSACTIVATED},
    };
    for (const auto &c : cases) {
        // The block serves two cases, so the flags are cleared each time to show only what this
        // activation sets.
        c.owner->ModifyFlags(0, ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_INPUTSACTIVATED);
        // The return value tells an input from an output, and a null IO, tried last, counts as no
        // input.
        EXPECT_EQ(ZMBehaviorIOActivate(c.io), c.input) << c.io->GetName();
        EXPECT_TRUE(c.io->IsActive());
        EXPECT_EQ(c.owner->GetFlags() & (ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_INPUTSACTIVATED), c.ownerFlags)
            << c.owner->GetName();
    }
    EXPECT_FALSE(ZMBehaviorIOActivate(nullptr));
}

TEST_F(BehaviorTest, PriorityComparisonPutsHigherFirst) {
    ZMBehavior *low = NewBehavior("Low");
    ZMBehavior *high = NewBehavior("High");
    low->SetPriority(-5);
    high->SetPriority(20);
    // The result is the second priority minus the first: 20 - (-5) = 25. A positive value sorts
    // the first argument behind the second, which puts higher priorities in front.
    EXPECT_EQ(ZMBehaviorPriorityCompare(low, high), 25);
    EXPECT_EQ(ZMBehaviorPriorityCompare(high, low), -25);
    EXPECT_EQ(ZMBehaviorPriorityCompare(high, nullptr), 0);
    ZMBehavior *sorted[] = {low, high};
    qsort(sorted, 2, sizeof(sorted[0]), ZMBehaviorPriorityCompare);
    EXPECT_EQ(sorted[0], high);
}

} // namespace
