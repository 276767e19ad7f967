// State chunk words and buffers beside the plain containers a user would
// write to: vector::push_back, a bounds-checked array read and memcpy.
#include "bench/ZMGoalRatios.h"
#include "engine/persistence/ZMStateChunk.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Measures writing and reading 65536 words one at a time, and copying one large block, through
// ZMStateChunk and through simpler loops doing the same job. Write loops build their target inside
// the timed loop where growth is part of the cost; read loops fill their data once beforehand and
// time the reading alone. The goal pairs refer to benchmarks by registered name, so renaming a
// function means changing the strings too.
constexpr int kWords = 1 << 16;

void BM_ChunkWriteDword(benchmark::State &state) {
    for (auto _ : state) {
        // A fresh chunk per iteration puts construction, growth and destruction inside the
        // measurement.
        ZMStateChunk chunk(0, nullptr);
        chunk.StartWrite();
        for (int i = 0; i < kWords; ++i)
            chunk.WriteDword(static_cast<DWORD>(i));
        benchmark::DoNotOptimize(chunk.GetCurrentPos());
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_ChunkWriteDword);

void BM_VectorPushBack(benchmark::State &state) {
    for (auto _ : state) {
        // No reserve, so the vector pays for its reallocations just as it would in ordinary use.
        std::vector<DWORD> words;
        for (int i = 0; i < kWords; ++i)
            words.push_back(static_cast<DWORD>(i));
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_VectorPushBack);
ZM_GOAL_PAIR("BM_ChunkWriteDword", "BM_VectorPushBack", 3.0);

// Words stored into a buffer that has the room already.
void BM_PlainBufferWrite(benchmark::State &state) {
    std::vector<DWORD> words(kWords);
    for (auto _ : state) {
        // Exposing the pointer here and clobbering memory after the loop makes the stores
        // observable; otherwise the compiler could drop them, as nothing reads the words back.
        benchmark::DoNotOptimize(words.data());
        for (int i = 0; i < kWords; ++i)
            words[size_t(i)] = static_cast<DWORD>(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_PlainBufferWrite);
ZM_GOAL_PAIR("BM_ChunkWriteDword", "BM_PlainBufferWrite", 4.0);

void BM_ChunkReadDword(benchmark::State &state) {
    ZMStateChunk chunk(0, nullptr);
    chunk.StartWrite();
    for (int i = 0; i < kWords; ++i)
        chunk.WriteDword(static_cast<DWORD>(i));
    chunk.CloseChunk();
    for (auto _ : state) {
        // Each pass starts reading again from the beginning, so one written chunk serves all
        // iterations.
        chunk.StartRead();
        // The words 0 to 65535 add up to 2147450880, which still fits in 32 unsigned bits.
        DWORD sum = 0;
        for (int i = 0; i < kWords; ++i)
            sum += chunk.ReadDword();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_ChunkReadDword);

// A reader that checks each word against the end, as the chunk does.
void BM_CheckedArrayRead(benchmark::State &state) {
    std::vector<DWORD> words(kWords);
    for (int i = 0; i < kWords; ++i)
        words[i] = static_cast<DWORD>(i);
    for (auto _ : state) {
        benchmark::DoNotOptimize(words.data());
        size_t position = 0;
        DWORD sum = 0;
        // The position stays below size() for all 65536 reads, so the 0 branch is not taken; the
        // loop pays for the comparison alone.
        for (int i = 0; i < kWords; ++i)
            sum += position < words.size() ? words[position++] : 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_CheckedArrayRead);
ZM_GOAL_PAIR("BM_ChunkReadDword", "BM_CheckedArrayRead", 3.0);

void BM_PlainBufferRead(benchmark::State &state) {
    std::vector<DWORD> words(kWords);
    for (int i = 0; i < kWords; ++i)
        words[size_t(i)] = static_cast<DWORD>(i);
    for (auto _ : state) {
        // Makes the compiler assume the words may have changed, so the sum can't be worked out
        // once and reused for later iterations.
        benchmark::DoNotOptimize(words.data());
        DWORD sum = 0;
        for (int i = 0; i < kWords; ++i)
            sum += words[size_t(i)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_PlainBufferRead);
ZM_GOAL_PAIR("BM_ChunkReadDword", "BM_PlainBufferRead", 4.0);

// One large buffer into a fresh chunk, beside a copy into a fresh block.
void BM_ChunkWriteLargeBuffer(benchmark::State &state) {
    const int bytes = static_cast<int>(state.range(0));
    std::vector<char> source(bytes, 'x');
    for (auto _ : state) {
        ZMStateChunk chunk(0, nullptr);
        chunk.StartWrite();
        chunk.WriteBufferNoSize(bytes, source.data());
        benchmark::DoNotOptimize(chunk.LockWriteBuffer(0));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ChunkWriteLargeBuffer)->Arg(1 << 16)->Arg(1 << 20);

void BM_MallocMemcpy(benchmark::State &state) {
    const int bytes = static_cast<int>(state.range(0));
    std::vector<char> source(bytes, 'x');
    for (auto _ : state) {
        char *copy = static_cast<char *>(malloc(bytes));
        memcpy(copy, source.data(), bytes);
        // Without this use of the block, the compiler could remove the allocation, copy and free
        // together.
        benchmark::DoNotOptimize(copy);
        free(copy);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MallocMemcpy)->Arg(1 << 16)->Arg(1 << 20);
// The suffix is the argument the library appends to the name: 1 << 16 gives /65536 and 1 << 20
// gives /1048576. A changed Arg needs a changed string.
ZM_GOAL_PAIR("BM_ChunkWriteLargeBuffer/65536", "BM_MallocMemcpy/65536", 2.0);
ZM_GOAL_PAIR("BM_ChunkWriteLargeBuffer/1048576", "BM_MallocMemcpy/1048576", 2.0);

} // namespace
