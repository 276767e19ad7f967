// Small-record allocation: the memory manager's fixed-size pools, a pool on
// its own (no lock) and the small-block allocator against the C runtime.

#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/memory/YxPageAllocators.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Allocates a batch of records, then releases them: the pattern of messages
// and state chunks made and dropped within a frame.
template <class Alloc, class Release> void Churn(benchmark::State &state, Alloc alloc, Release release) {
    std::vector<void *> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void *&b : blocks)
            b = alloc();
        benchmark::DoNotOptimize(blocks.data());
        for (void *b : blocks)
            release(b);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr size_t kRecordSize = 28;

void BM_Malloc(benchmark::State &state) {
    Churn(
        state, [] { return malloc(kRecordSize); }, [](void *b) { free(b); });
}

void BM_ManagerPool(benchmark::State &state) {
    YxMemoryManager *m = YxMemoryManager::Instance();
    Churn(
        state, [m] { return m->AllocFromPool(kRecordSize); },
        [m](void *b) { m->FreeToPool(kRecordSize, b); });
}

void BM_FixedSizePool(benchmark::State &state) {
    YxFixedSizePool pool(kRecordSize);
    Churn(
        state, [&pool] { return pool.Allocate(); }, [&pool](void *b) { pool.Free(b); });
}

void BM_SmallBlockAllocator(benchmark::State &state) {
    YxSmallBlockAllocator allocator;
    Churn(
        state, [&allocator] { return allocator.Allocate(kRecordSize); },
        [&allocator](void *b) { allocator.Free(b); });
}

} // namespace

BENCHMARK(BM_Malloc)->Arg(64)->Arg(4096);
BENCHMARK(BM_ManagerPool)->Arg(64)->Arg(4096);
BENCHMARK(BM_FixedSizePool)->Arg(64)->Arg(4096);
BENCHMARK(BM_SmallBlockAllocator)->Arg(64)->Arg(4096);
