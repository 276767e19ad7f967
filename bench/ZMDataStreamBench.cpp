// Reading a memory stream four bytes at a time, as the composition file
// reads its headers and sizes, through the stream's interface, beside a
// copy of four bytes that checks the room left before each one. The
// stream should stay within five times the checked copy.
#include "bench/ZMGoalRatios.h"
#include "engine/persistence/ZMDataStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kBytes = 1 << 16;
constexpr int kWords = kBytes / 4;

std::vector<BYTE> Bytes() {
    std::vector<BYTE> bytes(kBytes);
    for (int i = 0; i < kBytes; ++i)
        bytes[size_t(i)] = BYTE(i * 7);
    return bytes;
}

template <class Read> void ReadStream(benchmark::State &state, Read iRead) {
    std::vector<BYTE> bytes = Bytes();
    ZMMemoryDataStream memory(kBytes, bytes.data());
    ZMDataStream *stream = &memory;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stream);
        stream->Seek(0);
        DWORD sum = 0;
        for (int i = 0; i < kWords; ++i)
            sum += iRead(stream);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_MemoryStreamRead4(benchmark::State &state) {
    ReadStream(state, [](ZMDataStream *iStream) {
        DWORD word = 0;
        iStream->Read(&word, 4);
        return word;
    });
}
BENCHMARK(BM_MemoryStreamRead4);

void BM_MemoryStreamReadDword(benchmark::State &state) {
    ReadStream(state, [](ZMDataStream *iStream) { return iStream->ReadDword(); });
}
BENCHMARK(BM_MemoryStreamReadDword);

void BM_CheckedCopy4(benchmark::State &state) {
    std::vector<BYTE> bytes = Bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.data());
        size_t position = 0;
        DWORD sum = 0;
        for (int i = 0; i < kWords; ++i) {
            DWORD word = 0;
            if (position + 4 <= bytes.size()) {
                memcpy(&word, bytes.data() + position, 4);
                position += 4;
            }
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_CheckedCopy4);
ZM_GOAL_PAIR("BM_MemoryStreamRead4", "BM_CheckedCopy4", 5.0);
ZM_GOAL_PAIR("BM_MemoryStreamReadDword", "BM_CheckedCopy4", 5.0);

} // namespace
