// Structures built an element at a time: a behavior graph of N
// sub-behaviors with priorities i % 7 (each newcomer finds its place among
// the others) beside the same graph with equal priorities, and a chain of N
// groups built from the bottom up (each group takes the chain made so far)
// beside the same chain of plain nodes. Both should grow linearly with N:
// the graph within twice the equal-priority build, the chain a constant
// factor over the plain nodes.
#include "bench/ZMGoalRatios.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BuildGraph(benchmark::State &state, int iPriorities) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto params = std::make_unique<ZMTestParameterContext>();
        ZMContext &context = params->Context();
        ZMBehavior *graph = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, "Graph"));
        graph->UseGraph();
        std::vector<ZMBehavior *> subs(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            subs[size_t(i)] = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, "Sub"));
            subs[size_t(i)]->SetPriority(i % iPriorities);
        }
        state.ResumeTiming();
        for (ZMBehavior *sub : subs)
            graph->AddSubBehavior(sub);
        benchmark::DoNotOptimize(graph->GetSubBehavior(0));
        state.PauseTiming();
        params.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AddSubBehaviorsMixedPriorities(benchmark::State &state) {
    BuildGraph(state, 7);
}
void BM_AddSubBehaviorsEqualPriorities(benchmark::State &state) {
    BuildGraph(state, 1);
}
BENCHMARK(BM_AddSubBehaviorsMixedPriorities)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSubBehaviorsEqualPriorities)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
ZM_GOAL_PAIR("BM_AddSubBehaviorsMixedPriorities/3000", "BM_AddSubBehaviorsEqualPriorities/3000", 2.0);

// Group i takes group i + 1, the top of the chain made so far.
void BM_GroupChainBottomUp(benchmark::State &state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<ZMTestRenderEngine>();
        ZMContext &context = engine->Context();
        std::vector<ZMGroup *> chain(static_cast<size_t>(depth));
        for (ZMGroup *&group : chain)
            group = static_cast<ZMGroup *>(context.CreateObject(ZMCID_GROUP, nullptr));
        state.ResumeTiming();
        for (int i = depth - 1; i > 0; --i)
            chain[size_t(i - 1)]->AddObject(chain[size_t(i)]);
        benchmark::DoNotOptimize(chain[0]->GetObject(0));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_GroupChainBottomUp)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A plain node keeps its members and knows the nodes holding it.
struct PlainGroup {
    std::vector<PlainGroup *> members;
    std::vector<PlainGroup *> holders;
};

void BM_PlainChainBottomUp(benchmark::State &state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        std::vector<PlainGroup> chain(static_cast<size_t>(depth));
        for (int i = depth - 1; i > 0; --i) {
            chain[size_t(i - 1)].members.push_back(&chain[size_t(i)]);
            chain[size_t(i)].holders.push_back(&chain[size_t(i - 1)]);
        }
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_PlainChainBottomUp)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
