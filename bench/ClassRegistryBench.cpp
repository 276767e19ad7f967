// Derivation tests read one bit of the registry's ancestor sets, so their
// cost must not depend on how deep the class sits in the tree.
#include "engine/core/ZMClassRegistry.h"

#include <benchmark/benchmark.h>

namespace {

const char *BenchClassName(ZM_CLASSID) {
    return "Bench Class";
}

// A chain of iDepth classes below the root, registered in batches of 50.
void BuildChain(int iDepth) {
    ZMClassRegistryStartUp();
    ZMClassRegister(ZMCID_OBJECT, ZMCID_OBJECT, nullptr, nullptr, nullptr, BenchClassName, nullptr, nullptr);
    ZM_CLASSID parent = ZMCID_OBJECT;
    for (int i = 0; i < iDepth; ++i) {
        ZM_CLASSID id = ZMAllocateClassId();
        ZMClassRegister(id, parent, nullptr, nullptr, nullptr, BenchClassName, nullptr, nullptr);
        parent = id;
        if (i % 50 == 49)
            ZMUpdateClassHierarchy();
    }
    ZMUpdateClassHierarchy();
}

void BM_ClassIsChildOf(benchmark::State &state) {
    int depth = static_cast<int>(state.range(0));
    BuildChain(depth);
    ZM_CLASSID deepest = ZMGetClassCount() - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZMClassIsChildOf(deepest, ZMCID_OBJECT));
        benchmark::DoNotOptimize(ZMClassIsChildOf(ZMCID_OBJECT, deepest));
    }
    ZMClassRegistryShutdown();
}
BENCHMARK(BM_ClassIsChildOf)->Arg(10)->Arg(100)->Arg(400);

void BM_UpdateClassHierarchy(benchmark::State &state) {
    BuildChain(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ZMUpdateClassHierarchy();
    ZMClassRegistryShutdown();
}
BENCHMARK(BM_UpdateClassHierarchy)->Arg(100)->Arg(400);

} // namespace
