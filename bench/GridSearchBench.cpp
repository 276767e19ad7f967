// The grid path-finding engine's square search and graph build.
// - A whole square search (unlimited budget, Euclidean estimate of factor 1,
//   diagonal moves, no slow squares) across 32, 64 and 128 squares wide
//   grids with 30 % walls, from one corner to the opposite one, against a
//   plain A* on a binary heap with the same costs; the goal is at most twice
//   its time at 128 x 128, with the same cost (checked before timing).
// - The graph build with 4, 16 and 64 linkers of two linker layer types and
//   one path-finding layer type on a 128 x 128 grid, against one Dijkstra
//   per linker over the same squares (ratio printed).
#include "bench/WalledGrid.h"
#include "bench/ZMGoalRatios.h"
#include "blocks/grids/GridSearchContext.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

float SquareSearch(WalledGrid &ioGrid, GridSearchContext &ioContext) {
    ioContext.Reset();
    ioContext.Setup(nullptr, YxVector(0, 0, 0), nullptr, YxVector(0, 0, 0), ioGrid.Walk(), 254, 0.0f, false,
                    false, 1.0f, 1e9f, 1, true, false, GridSearchIdle);
    const int side = ioGrid.Entry()->grid->GetWidth();
    ioContext.StartSquareSearch(0, ioGrid.Entry(), 0, 0, side - 1, side - 1);
    ioContext.stopwatch.Reset();
    int result;
    while ((result = ioContext.SquareSearchStep(0)) == GRIDSQUARE_TIMESPENT)
        ;
    return result == GRIDSQUARE_FOUND ? ioContext.found->Record(0).g : -1.0f;
}

void BM_GridSquareSearch(benchmark::State &state) {
    WalledGrid grid(int(state.range(0)), 42);
    grid.Engine().Build({grid.Walk()});
    grid.Engine().GrowSlots(1);
    GridSearchContext &context = *grid.Engine().GetSlot(0);
    const float cost = SquareSearch(grid, context);
    const float plain = grid.PlainAStar(0, grid.Goal());
    if (std::fabs(cost - plain) > 1e-3f * plain) {
        state.SkipWithError("the square search and the plain A* disagree on the cost");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SquareSearch(grid, context));
    state.counters["cost"] = cost;
}
BENCHMARK(BM_GridSquareSearch)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_PlainGridAStar(benchmark::State &state) {
    WalledGrid grid(int(state.range(0)), 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.PlainAStar(0, grid.Goal()));
    state.counters["cost"] = grid.PlainAStar(0, grid.Goal());
}
BENCHMARK(BM_PlainGridAStar)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

ZM_GOAL_PAIR("BM_GridSquareSearch/128", "BM_PlainGridAStar/128", 2.0);
ZM_RATIO_PAIR("BM_GridSquareSearch/32", "BM_PlainGridAStar/32");
ZM_RATIO_PAIR("BM_GridSquareSearch/64", "BM_PlainGridAStar/64");

void BM_GridGraphBuild(benchmark::State &state) {
    WalledGrid grid(128, 9, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.Engine().Build({grid.Walk()}));
}
BENCHMARK(BM_GridGraphBuild)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_DijkstraPerLinker(benchmark::State &state) {
    WalledGrid grid(128, 9, int(state.range(0)));
    for (auto _ : state)
        for (int square : grid.LinkerSquares())
            benchmark::DoNotOptimize(grid.Dijkstra(square));
}
BENCHMARK(BM_DijkstraPerLinker)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

ZM_RATIO_PAIR("BM_GridGraphBuild/4", "BM_DijkstraPerLinker/4");
ZM_RATIO_PAIR("BM_GridGraphBuild/16", "BM_DijkstraPerLinker/16");
ZM_RATIO_PAIR("BM_GridGraphBuild/64", "BM_DijkstraPerLinker/64");

} // namespace
