// Small-record allocation: the memory manager's fixed-size pools, a pool on
// its own (no lock) and the small-block allocator against the C runtime.

#include "bench/ZMGoalRatios.h"
#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/memory/YxPageAllocators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Allocates a batch of records, then releases them: the pattern of messages
// and state chunks made and dropped within a frame.
template <class Alloc, class Release> void Churn(benchmark::State &state, Alloc alloc, Release release) {
    // The array of pointers is allocated once, outside the timed loop, so only the records' own
    // allocation and release are measured. Records are released in the order they were allocated,
    // and from the second iteration on an allocator can reuse what the previous one returned.
    std::vector<void *> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void *&b : blocks)
            b = alloc();
        // Lets the pointers escape; otherwise the compiler may remove a matching malloc and free
        // altogether, leaving nothing to time.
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
    // The pool is chosen by size, so the release must pass the same size as the allocation.
    Churn(
        state, [m] { return m->AllocFromPool(kRecordSize); },
        [m](void *b) { m->FreeToPool(kRecordSize, b); });
}

void BM_FixedSizePool(benchmark::State &state) {
    // Belongs to this benchmark alone. The lambdas may hold it by reference because Churn has
    // released every record before it returns.
    YxFixedSizePool pool(kRecordSize);
    Churn(
        state, [&pool] { return pool.Allocate(); }, [&pool](void *b) { pool.Free(b); });
}

void BM_SmallBlockAllocator(benchmark::State &state) {
    // Unlike the manager's pools, Free gets only the pointer, so the allocator has to find the
    // block's size by itself.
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

// With 1 and 4 threads: the process-wide manager's pools and its Malloc and
// Free beside glibc's malloc and free, each thread churning its own records.
namespace {

// Google Benchmark runs the whole function in each thread, so each has its own array and frees
// only what it allocated itself.
void BM_ThreadsMalloc(benchmark::State &state) {
    Churn(
        state, [] { return malloc(kRecordSize); }, [](void *b) { free(b); });
}
// Wall time is used because it shows the time threads spend waiting for each other. UseRealTime
// and Threads also extend the run's name, to BM_ThreadsMalloc/256/real_time/threads:4 for
// instance, and the goal pairs must spell it that way.
BENCHMARK(BM_ThreadsMalloc)->Arg(256)->Threads(1)->Threads(4)->UseRealTime();

void BM_ThreadsManagerPool(benchmark::State &state) {
    // Instance gives every thread the same manager, so with 4 threads this includes the cost of
    // sharing it.
    YxMemoryManager *m = YxMemoryManager::Instance();
    Churn(
        state, [m] { return m->AllocFromPool(kRecordSize); },
        [m](void *b) { m->FreeToPool(kRecordSize, b); });
}
BENCHMARK(BM_ThreadsManagerPool)->Arg(256)->Threads(1)->Threads(4)->UseRealTime();

void BM_ThreadsManagerMalloc(benchmark::State &state) {
    YxMemoryManager *m = YxMemoryManager::Instance();
    Churn(
        state, [m] { return m->Malloc(kRecordSize); }, [m](void *b) { m->Free(b); });
}
BENCHMARK(BM_ThreadsManagerMalloc)->Arg(256)->Threads(1)->Threads(4)->UseRealTime();
ZM_GOAL_PAIR("BM_ThreadsManagerPool/256/real_time/threads:1", "BM_ThreadsMalloc/256/real_time/threads:1",
             1.5);
ZM_GOAL_PAIR("BM_ThreadsManagerMalloc/256/real_time/threads:1", "BM_ThreadsMalloc/256/real_time/threads:1",
             1.5);
ZM_GOAL_PAIR("BM_ThreadsManagerPool/256/real_time/threads:4", "BM_ThreadsMalloc/256/real_time/threads:4",
             2.0);
ZM_GOAL_PAIR("BM_ThreadsManagerMalloc/256/real_time/threads:4", "BM_ThreadsMalloc/256/real_time/threads:4",
             2.0);

// Allocates state.range(0) records, then times their release in a random order.
template <class Alloc, class Release>
void RandomFrees(benchmark::State &state, Alloc alloc, Release release) {
    std::vector<void *> blocks(static_cast<size_t>(state.range(0)));
    // Seeded once outside the loop: each iteration gets a new order, and every allocator sees the
    // same sequence of shuffles for the same count.
    std::mt19937 random(5);
    for (auto _ : state) {
        // Allocation and shuffling are kept out of the time. The shuffle makes successive releases
        // jump about in memory, unlike Churn, which frees in allocation order.
        state.PauseTiming();
        for (void *&b : blocks)
            b = alloc();
        std::shuffle(blocks.begin(), blocks.end(), random);
        state.ResumeTiming();
        for (void *b : blocks)
            release(b);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Records of 8 bytes: 1M of them fit in the small-block allocator's 128 pages.
constexpr size_t kSmallRecord = 8;

void BM_RandomFreeMalloc(benchmark::State &state) {
    RandomFrees(
        state, [] { return malloc(kSmallRecord); }, [](void *b) { free(b); });
}
// The unit only affects the display: the report converts times back to seconds before it forms the
// ratios.
BENCHMARK(BM_RandomFreeMalloc)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_RandomFreeFixedSizePool(benchmark::State &state) {
    YxFixedSizePool pool(kSmallRecord);
    RandomFrees(
        state, [&pool] { return pool.Allocate(); }, [&pool](void *b) { pool.Free(b); });
}
BENCHMARK(BM_RandomFreeFixedSizePool)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_RandomFreeSmallBlockAllocator(benchmark::State &state) {
    YxSmallBlockAllocator allocator;
    RandomFrees(
        state, [&allocator] { return allocator.Allocate(kSmallRecord); },
        [&allocator](void *b) { allocator.Free(b); });
}
BENCHMARK(BM_RandomFreeSmallBlockAllocator)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
// The argument appears in decimal in run names, so 1 << 20 must be written 1048576. The runs with
// 16384 records have no goal.
ZM_GOAL_PAIR("BM_RandomFreeFixedSizePool/1048576", "BM_RandomFreeMalloc/1048576", 2.0);
ZM_GOAL_PAIR("BM_RandomFreeSmallBlockAllocator/1048576", "BM_RandomFreeMalloc/1048576", 2.0);

} // namespace
