// Structures built an element at a time: a behavior graph of N
// sub-behaviors with priorities i % 7 (each newcomer finds its place among
// the others) beside the same graph with equal priorities, and a chain of N
// groups built from the bottom up (each group takes the chain made so far)
// beside the same chain of plain nodes. Both should grow linearly with N:
// the graph within twice the equal-priority build, the chain a constant
// factor over the plain nodes. The post-load work and the copy of a chain
// of N groups should grow linearly too.
#include "bench/ZMGoalRatios.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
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

// A chain of N groups, group i holding group i + 1, in a context of its own.
struct GroupChain {
    explicit GroupChain(int iDepth) : chain(size_t(iDepth)) {
        for (ZMGroup *&group : chain)
            group = static_cast<ZMGroup *>(engine->Context().CreateObject(ZMCID_GROUP, nullptr));
        for (size_t i = 1; i < chain.size(); ++i)
            chain[i - 1]->AddObject(chain[i]);
    }
    std::unique_ptr<ZMTestRenderEngine> engine = std::make_unique<ZMTestRenderEngine>();
    std::vector<ZMGroup *> chain;
};

// The post-load work of a loaded chain: every group, from the top down,
// checks that no member leads back to it and gives its members their bits.
void BM_GroupChainPostLoad(benchmark::State &state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto chain = std::make_unique<GroupChain>(depth);
        state.ResumeTiming();
        for (ZMGroup *group : chain->chain)
            group->PostLoad();
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_GroupChainPostLoad)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A copy of the chain with its members: each copied group checks its list.
void BM_GroupChainCopy(benchmark::State &state) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto chain = std::make_unique<GroupChain>(depth);
        // The classes are known once a context exists.
        ZMDependencies members;
        members.m_Options.Resize(ZMGetClassCount());
        members.m_Options.Fill(0);
        members.m_Options[ZMCID_GROUP] = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(chain->engine->Context().CopyObject(chain->chain[0], &members));
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_GroupChainCopy)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
