// The stepping loop blocks run in graphs, the test closing each loop by
// activating "Loop In" in the frame after "Loop Out".

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "foundation/math/YxRandom.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCharacter.h"

#include <utility>

namespace {

// Drives a loop block from "In" to "Out" one frame per step, collecting its output on the way. The
// parser tests below derive from it.
class LoopBlocks : public LogicsFixture {
protected:
    // "In", then "Loop In" after each "Loop Out"; what the output parameter
    // held after each "Loop Out", then after "Out".
    template <class T> std::pair<std::vector<T>, T> Loop(ZMBehavior *iBlock, int iOutput, int iLimit = 64) {
        std::vector<T> steps;
        Names fired = Frame(iBlock, {"In"});
        // The whole list of fired names is compared, so a frame that fires nothing, or more than
        // "Loop Out", also ends the loop. A block that never finishes is cut off after iLimit
        // steps and then fails the check for "Out".
        for (int i = 0; i < iLimit && fired == Names{"Loop Out"}; ++i) {
            // Read before "Loop In" is activated, because the next step may overwrite the output.
            steps.push_back(GraphOf(iBlock).Output<T>(iBlock, iOutput));
            fired = Frame(iBlock, {"Loop In"});
        }
        EXPECT_EQ(fired, Names{"Out"});
        return {steps, GraphOf(iBlock).Output<T>(iBlock, iOutput)};
    }
    // Each call makes a new block in its own graph, so no counting state passes from one case to
    // the next.
    ZMBehavior *Counter(int iCount, int iStart, int iStep) {
        ZMBehavior *block = NewBlock("Counter");
        SetInput(block, 0, iCount);
        SetInput(block, 1, iStart);
        SetInput(block, 2, iStep);
        return block;
    }
};

// Both ends are included; the result is empty when iLast is below iFirst.
std::vector<int> Range(int iFirst, int iLast) {
    std::vector<int> values;
    for (int v = iFirst; v <= iLast; ++v)
        values.push_back(v);
    return values;
}

TEST_F(LoopBlocks, CounterProducesCountValuesFromStartByStep) {
    // The output closes one step past the last value: 3 from 0 by -2 gives 0, -2, -4 and closes on
    // -6. A step of 0 counts as 1, so 3 from 4 gives 4, 5, 6 and closes on 7. A count of 0 or
    // below gives no value and closes on the start.
    const struct {
        int count, start, step;
        std::vector<int> values;
        int last;
    } cases[] = {
        {10, 1, 1, Range(1, 10), 11}, {0, 5, 1, {}, 5},       {3, 0, -2, {0, -2, -4}, -6},
        {3, 4, 0, {4, 5, 6}, 7},      {2, -3, 5, {-3, 2}, 7}, {-1, 0, 1, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.start << " by " << c.step);
        const auto [values, last] = Loop<int>(Counter(c.count, c.start, c.step), 0);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(LoopBlocks, ALoadedCounterOfTheFirstVersionKeepsItsOldFunction) {
    // Here the count is not simply the number of values: a count of 2 from 0 by 5 gives only 0,
    // and a count of 3 from 4 by 0 gives nothing.
    const struct {
        int count, start, step;
        std::vector<int> values;
        int last;
    } cases[] = {
        {3, 0, -2, {0, -2, -4}, -4},
        {3, 1, 1, {1, 2, 3}, 3},
        {3, 4, 0, {}, 4},
        {2, 0, 5, {0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.start << " by " << c.step);
        ZMBehavior *block = Counter(c.count, c.start, c.step);
        // The version has to be in place before the load callback, since the block was created
        // with the current one.
        block->SetVersion(0x00010000);
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        const auto [values, last] = Loop<int>(block, 0);
        EXPECT_EQ(values, c.values);
        // When no value was produced the output must still be 0, so the last column of such a row
        // is not used.
        EXPECT_EQ(last, c.values.empty() ? 0 : c.last) << "the closing value is never written";
    }
}

TEST_F(LoopBlocks, CollectionIteratorGivesEachElementWithItsIndex) {
    ZMBeObject *a = m_Kit.MakeObject("A");
    ZMBeObject *b = m_Kit.MakeObject("B");
    ZMParameterLocal *collection = Context().CreateParameterLocal("Collection", GUID_OBJECTARRAY);
    ZMBehavior *block = NewBlock("Collection Iterator");
    // The block reads the collection through this link, so the objects pushed further down reach
    // it without linking again.
    block->GetInputParameter(0)->SetDirectSource(collection);
    EXPECT_EQ(Loop<int>(block, 1).first, std::vector<int>{}) << "an empty collection ends at once";
    XObjectArray *objects = nullptr;
    // This yields a pointer to the array the parameter holds, so the pushes below change the
    // collection itself.
    collection->GetValue(&objects);
    ASSERT_NE(objects, nullptr);
    // The array stores object IDs, not pointers.
    objects->PushBack(a->GetID());
    objects->PushBack(b->GetID());
    Names elements;
    // The same block has already run on the empty collection; "In" has to start it afresh.
    Names fired = Frame(block, {"In"});
    while (fired == Names{"Loop Out"}) {
        elements.push_back(block->GetOutputParameterObject(0)->GetName());
        // The index counts from 0: after the first element is stored the size is 1 and the index
        // must be 0.
        EXPECT_EQ(GraphOf(block).Output<int>(1), int(elements.size()) - 1);
        fired = Frame(block, {"Loop In"});
    }
    EXPECT_EQ(elements, (Names{"A", "B"}));
    EXPECT_EQ(fired, Names{"Out"});
}

TEST_F(LoopBlocks, CollectionIteratorWithoutACollectionFails) {
    ZMBehavior *block = NewBlock("Collection Iterator");
    // "Out" fires even on failure, so only the result code tells this case from an empty
    // collection.
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_PARAMETERERROR);
}

TEST_F(LoopBlocks, WhileLoopsAsLongAsItsCondition) {
    ZMBehavior *block = NewBlock("While");
    // The rows run in order on one block. The last two show that a false condition ends the loop
    // from either input, so the body may run zero times.
    const struct {
        BOOL condition;
        const char *input;
        const char *fired;
    } steps[] = {{TRUE, "In", "Loop Out"},
                 {TRUE, "Loop In", "Loop Out"},
                 {FALSE, "Loop In", "Out"},
                 {FALSE, "In", "Out"}};
    for (const auto &step : steps) {
        SetInput(block, 0, step.condition);
        EXPECT_EQ(Frame(block, {step.input}), Names{step.fired}) << step.input;
    }
}

// A visit of the parser: the entity and its depth.
using Visit = std::pair<ZM3dEntity *, int>;

// Reference traversal for the parser: a parent first, then its children in order. A maximum depth
// of 0 means no limit; 1 visits only the start, as 0 + 1 >= 1 returns at once, and 2 adds its
// direct children.
void Walk(ZM3dEntity *iEntity, int iDepth, int iMaxDepth, std::vector<Visit> &oVisits) {
    oVisits.push_back({iEntity, iDepth});
    if (iMaxDepth != 0 && iDepth + 1 >= iMaxDepth)
        return;
    for (int i = 0; i < iEntity->GetChildrenCount(); ++i)
        Walk(iEntity->GetChild(i), iDepth + 1, iMaxDepth, oVisits);
}

class HierarchyParser : public LoopBlocks {
protected:
    std::vector<Visit> Parse(ZM3dEntity *iRoot, int iMaxDepth) {
        // The target is set in the preparation, which runs before the graph mirrors the block.
        ZMBehavior *block = NewBlock("Hierarchy Parser", [this, iRoot](ZMBehavior *iBlock) {
            ZMSetBlockTarget(Context(), iBlock, iRoot);
        });
        SetInput(block, 0, iMaxDepth);
        std::vector<Visit> visits;
        Names fired = Frame(block, {"In"});
        // The bound only stops a runaway block; the largest tree here has 19 entities.
        for (int i = 0; i < 200 && fired == Names{"Loop Out"}; ++i) {
            visits.push_back(
                {ZM3dEntity::Cast(block->GetOutputParameterObject(0)), GraphOf(block).Output<int>(1)});
            fired = Frame(block, {"Loop In"});
        }
        EXPECT_EQ(fired, Names{"Out"});
        return visits;
    }
    // Each entity after the first is a child of one made before it.
    std::vector<ZM3dEntity *> RandomTree(int iCount) {
        std::vector<ZM3dEntity *> entities;
        for (int i = 0; i < iCount; ++i) {
            // The test on i gives the first entity no parent and also avoids a modulo by zero.
            // Later ones draw an index from 0 to i - 1, so the tree is connected and has no
            // cycles.
            ZM3dEntity *parent = i ? entities[YxRand() % i] : nullptr;
            entities.push_back(
                m_Kit.MakeEntity(("E" + std::to_string(i)).c_str(), YxVector(0, 0, 0), parent));
        }
        return entities;
    }
};

TEST_F(HierarchyParser, VisitsRandomTreesInPreOrderWithinMaxDepth) {
    // A fixed seed gives the same trees and the same inner entities in each run.
    YxSrand(129);
    for (int tree = 0; tree < 6; ++tree) {
        // The sizes run from 4 to 19. The inner entity is drawn from index 1 to size - 1, so it is
        // never the root, and the tree needs at least two entities for that modulo.
        const std::vector<ZM3dEntity *> entities = RandomTree(4 + tree * 3);
        // The whole tree, and the subtree of an inner entity that has a parent.
        for (ZM3dEntity *root : {entities[0], entities[1 + YxRand() % (entities.size() - 1)]})
            for (int maxDepth : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "tree " << tree << " from " << root->GetName() << " max " << maxDepth);
                // Depth counts from the starting entity, so an inner root is expected at depth 0,
                // and neither its parent nor its siblings may appear.
                std::vector<Visit> expected;
                Walk(root, 0, maxDepth, expected);
                EXPECT_EQ(Parse(root, maxDepth), expected);
            }
    }
}

TEST_F(HierarchyParser, AnEntityWithoutChildrenIsVisitedAlone) {
    ZM3dEntity *alone = m_Kit.MakeEntity("Alone");
    EXPECT_EQ(Parse(alone, 0), (std::vector<Visit>{{alone, 0}}));
}

TEST_F(HierarchyParser, ACharacterStartsAtItsRootBodyPart) {
    // The character itself is the target but must not be among the visits: the first one is
    // "Pelvis".
    ZMCharacter *hero = m_Kit.MakeCharacter("Hero", "Pelvis", {"Arm", "Leg"});
    Names names;
    for (const Visit &visit : Parse(hero, 0))
        names.push_back(visit.first->GetName());
    EXPECT_EQ(names, (Names{"Pelvis", "Arm", "Leg"}));
}

TEST_F(HierarchyParser, WithoutAnEntityItEndsAtOnce) {
    ZMBehavior *block = NewBlock(
        "Hierarchy Parser", [this](ZMBehavior *iBlock) { ZMSetBlockTarget(Context(), iBlock, nullptr); });
    // "Out" comes in the first frame with no "Loop Out" before it.
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
}

} // namespace
