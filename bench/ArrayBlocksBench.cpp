// The data-array blocks "Sort Rows" and "Row Search" on 10,000 and 100,000
// integer rows, each against the standard library on the same cells:
// std::stable_sort of a vector of them, and a plain scan for the first
// match. Sorting starts each time from the same shuffled cells (refilled
// outside the timing); the search looks for the last row's value.
#include "bench/ZMGoalRatios.h"
#include "blocks/logics/LogicsLibrary.h"
#include "engine/core/ZMDataArray.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Runs each block on a one-column integer array and its standard library rival on a plain vector,
// both filled from Shuffled, whose fixed seed gives the two sides identical cells for a given row
// count. ArrayScene holds the block side: it sets up the context and the empty rows, then Fill
// must write the cells before the block runs. The ratio pairs at the end tie the timings together
// by benchmark name.
const ZMGUID kSortRows(0x6F623E68, 0x62BB5A98);
const ZMGUID kRowSearch(0x78863443, 0x45AF59B6);

// The same pseudo-random cells every time.
std::vector<int> Shuffled(int iCount) {
    std::vector<int> cells(iCount);
    unsigned state = 12345;
    for (int &cell : cells) {
        state = state * 1103515245u + 12345u;
        // The shift drops the low 8 bits and leaves a 24-bit number, so the cast to int can't turn
        // negative and neither can the remainder. For 10,000 rows the first state is 3554416254,
        // which shifts to 13884438 and gives cell 4438. The range is four times the count, so
        // equal cells can occur.
        cell = int(state >> 8) % (iCount * 4);
    }
    return cells;
}

class ArrayScene {
public:
    explicit ArrayScene(int iRows) {
        m_Array = static_cast<ZMDataArray *>(m_Kit.Context().CreateObject(ZMCID_DATAARRAY, "Cells"));
        m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "N");
        for (int r = 0; r < iRows; ++r)
            m_Array->InsertRow(-1);
    }
    // Overwrites column 0 from the top and adds no rows, so iCells must not be longer than the row
    // count given to the constructor.
    void Fill(const std::vector<int> &iCells) {
        for (int r = 0; r < int(iCells.size()); ++r)
            m_Array->SetElementValue(r, 0, const_cast<int *>(&iCells[r]));
    }
    // The block is created in the same context as the array and targets it, so it works on
    // whatever Fill wrote last.
    ZMBehavior *Block(ZMGUID iDeclaration) {
        ZMBehavior *block = ZMNewBlock(m_Kit.Context(), iDeclaration, "Bench");
        ZMSetBlockTarget(m_Kit.Context(), block, m_Array);
        return block;
    }
    ZMTestContext &Context() { return m_Kit.Context(); }

private:
    ZMBlockTestContext m_Kit{
        {.modules = {{"Logics", 1, Logics::ZMGetPluginInfo, Logics::RegisterBehaviorDeclarations}},
         .input = ZMBlockTestInput::None}};
    ZMDataArray *m_Array = nullptr;
};

void BM_SortRowsBlock(benchmark::State &state) {
    const int rows = int(state.range(0));
    const std::vector<int> cells = Shuffled(rows);
    ArrayScene scene(rows);
    ZMBehavior *block = scene.Block(kSortRows);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this refill, iterations after the first would be handed rows that the block had
        // already sorted.
        scene.Fill(cells);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ZMRunBlock(block));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SortRowsBlock)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StableSortCells(benchmark::State &state) {
    const int rows = int(state.range(0));
    const std::vector<int> cells = Shuffled(rows);
    std::vector<int> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        sorted = cells;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_StableSortCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RowSearchBlock(benchmark::State &state) {
    const int rows = int(state.range(0));
    const std::vector<int> cells = Shuffled(rows);
    ArrayScene scene(rows);
    scene.Fill(cells);
    ZMBehavior *block = scene.Block(kRowSearch);
    const int last = cells.back();
    // The input is fed once, before the loop, so the timing covers the block's runs and not the
    // feeding.
    ZMFeedInput(scene.Context(), block, 3, &last, sizeof last);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZMRunBlock(block));
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RowSearchBlock)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PlainScanCells(benchmark::State &state) {
    const int rows = int(state.range(0));
    const std::vector<int> cells = Shuffled(rows);
    const int last = cells.back();
    for (auto _ : state) {
        auto found = std::find(cells.begin(), cells.end(), last);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PlainScanCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Google Benchmark names a run after its function and argument, so these strings must change
// together with the function names and the Arg values.
ZM_RATIO_PAIR("BM_SortRowsBlock/10000", "BM_StableSortCells/10000");
ZM_RATIO_PAIR("BM_SortRowsBlock/100000", "BM_StableSortCells/100000");
ZM_RATIO_PAIR("BM_RowSearchBlock/10000", "BM_PlainScanCells/10000");
ZM_RATIO_PAIR("BM_RowSearchBlock/100000", "BM_PlainScanCells/100000");

} // namespace
