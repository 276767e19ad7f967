// The grid path-finding engine's square search and graph build.
// - A whole square search (unlimited budget, Euclidean estimate of factor 1,
//   diagonal moves, no slow squares) across 32, 64 and 128 squares wide
//   grids with 30 % walls, from one corner to the opposite one, against a
//   plain A* on a binary heap with the same costs; the goal is at most twice
//   its time at 128 x 128, with the same cost (checked before timing).
// - The graph build with 4, 16 and 64 linkers of two linker layer types and
//   one path-finding layer type on a 128 x 128 grid, against one Dijkstra
//   per linker over the same squares (ratio printed).
#include "bench/ZMGoalRatios.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridPathEngine.h"
#include "blocks/grids/GridSearchContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr ZMSquare kWall = 255;

// A square grid with seeded walls whose opposite corners are free and
// joined, in the current scene of a context with the grid manager.
class WalledGrid {
public:
    WalledGrid(int iSide, unsigned iSeed, int iLinkers = 0) : m_Side(iSide) {
        ZMContext &context = m_Engine.Context();
        m_Manager = new GridManager(&context);
        m_Manager->OnZMInit();
        auto *level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
        context.SetCurrentLevel(level);
        m_Walk = m_Manager->RegisterLayerType("Walk");
        m_Grid = static_cast<ZMGrid *>(context.CreateObject(ZMCID_GRID, "Grid"));
        m_Grid->SetDimensions(iSide, iSide, float(iSide), float(iSide));
        level->AddObject(m_Grid);
        context.GetCurrentScene()->Activate(m_Grid, FALSE);
        ZMLayer *walk = m_Grid->AddLayer(m_Walk);
        std::mt19937 random(iSeed);
        do {
            for (int index = 0; index < iSide * iSide; ++index) {
                ZMSquare value = random() % 100 < 30 ? kWall : 0;
                walk->SetValue(index % iSide, index / iSide, &value);
            }
            ZMSquare free = 0;
            walk->SetValue(0, 0, &free);
            walk->SetValue(iSide - 1, iSide - 1, &free);
            m_Values = walk->GetSquareArray();
        } while (std::isinf(Dijkstra(0)[Goal()]));
        AddLinkers(iLinkers, random);
    }

    // Costs from a square to every square: 1.0 straight, 1.414 diagonal.
    std::vector<float> Dijkstra(int iFrom) const {
        std::vector<float> cost(m_Side * m_Side, std::numeric_limits<float>::infinity());
        typedef std::pair<float, int> Item;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        cost[iFrom] = 0;
        open.push({0.0f, iFrom});
        while (!open.empty()) {
            auto [reached, index] = open.top();
            open.pop();
            if (reached > cost[index])
                continue;
            ForNeighbours(index, [&](int iNext, float iStep) {
                if (reached + iStep < cost[iNext]) {
                    cost[iNext] = reached + iStep;
                    open.push({cost[iNext], iNext});
                }
            });
        }
        return cost;
    }

    // A* on a binary heap, Euclidean estimate; the goal's cost.
    float PlainAStar(int iFrom, int iTo) const {
        std::vector<float> g(m_Side * m_Side, std::numeric_limits<float>::infinity());
        std::vector<char> closed(m_Side * m_Side, 0);
        typedef std::pair<float, int> Item;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        auto estimate = [&](int iIndex) {
            const float dx = float(iIndex % m_Side - iTo % m_Side),
                        dy = float(iIndex / m_Side - iTo / m_Side);
            return std::sqrt(dx * dx + dy * dy);
        };
        g[iFrom] = 0;
        open.push({estimate(iFrom), iFrom});
        while (!open.empty()) {
            const int index = open.top().second;
            open.pop();
            if (index == iTo)
                return g[index];
            if (closed[index])
                continue;
            closed[index] = 1;
            ForNeighbours(index, [&](int iNext, float iStep) {
                if (g[index] + iStep < g[iNext]) {
                    g[iNext] = g[index] + iStep;
                    closed[iNext] = 0;
                    open.push({g[iNext] + estimate(iNext), iNext});
                }
            });
        }
        return std::numeric_limits<float>::infinity();
    }

    int Goal() const { return m_Side * m_Side - 1; }
    int Walk() const { return m_Walk; }
    const std::vector<int> &LinkerSquares() const { return m_LinkerSquares; }
    GridPathEngine &Engine() {
        if (!m_PathEngine)
            m_PathEngine = std::make_unique<GridPathEngine>(m_Manager, m_Engine.Context().GetMessageManager(),
                                                            m_Engine.Context().GetAttributeManager());
        return *m_PathEngine;
    }
    GridEntry *Entry() { return Engine().GetGridEntry(m_Grid); }

private:
    template <class Visit> void ForNeighbours(int iIndex, Visit iVisit) const {
        const int x = iIndex % m_Side, y = iIndex / m_Side;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= m_Side || ny >= m_Side)
                    continue;
                const int next = nx + ny * m_Side;
                if (m_Values[next] < kWall)
                    iVisit(next, dx != 0 && dy != 0 ? 1.414f : 1.0f);
            }
    }
    void AddLinkers(int iCount, std::mt19937 &ioRandom) {
        if (iCount == 0)
            return;
        ZMLayer *links[2];
        for (int type = 0; type < 2; ++type) {
            const int linker = m_Manager->RegisterLayerType(type ? "LinkB" : "LinkA");
            m_Manager->SetLayerTypeGuid(linker, GRIDMANAGER_LINKER_GUID);
            links[type] = m_Grid->AddLayer(linker);
        }
        const std::vector<float> reached = Dijkstra(0);
        while (int(m_LinkerSquares.size()) < iCount) {
            const int index = int(ioRandom() % (m_Side * m_Side));
            if (std::isinf(reached[index]))
                continue;
            ZMSquare door = 4, present = 0;
            ZMLayer *layer = links[m_LinkerSquares.size() % 2];
            layer->GetValue(index % m_Side, index / m_Side, &present);
            if (present)
                continue;
            layer->SetValue(index % m_Side, index / m_Side, &door);
            m_LinkerSquares.push_back(index);
        }
    }

    ZMTestRenderEngine m_Engine;
    GridManager *m_Manager = nullptr;
    std::unique_ptr<GridPathEngine> m_PathEngine;
    ZMGrid *m_Grid = nullptr;
    const ZMSquare *m_Values = nullptr;
    std::vector<int> m_LinkerSquares;
    int m_Side;
    int m_Walk = 0;
};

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
