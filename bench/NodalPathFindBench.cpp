// Nodal path searches on random geometric graphs of 100, 1,000 and 10,000
// nodes (about eight links a node, cost factors from 1 to 2): the graph's
// FindPath, whose open list is a list sorted by f with linear insertion,
// beside a textbook A* with a binary heap over the same adjacency. The goal
// is 3 times the textbook search's time at 10,000 nodes.
#include "bench/ZMGoalRatios.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/entities/ZM3dEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {

// RandomNetwork builds the same network twice, once as a NodalPathGraph of entities and once as
// the plain edge lists in m_Edges, with shared node indices and cost factors. It also draws a
// fixed set of start and goal pairs. Both benchmarks build their network before timing and then
// walk through those pairs in the same order, one search per iteration.
constexpr int kQueries = 256;

struct Edge {
    int target;
    float cost;
};

class RandomNetwork {
public:
    explicit RandomNetwork(int iCount) : m_Graph(&m_Engine.Context()) {
        ZMContext *context = &m_Engine.Context();
        // The fixed seed gives both benchmarks the same network and queries at a given size.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0, 1), factor(1, 2);
        // The area equals the node count, so there is about one node per unit square. A circle of
        // radius 1.6 covers 8.04 units, hence the eight or so links.
        const float side = std::sqrt(float(iCount));
        for (int i = 0; i < iCount; ++i) {
            m_Positions.emplace_back(side * unit(random), 0, side * unit(random));
            m_Entities.push_back(ZMCreateTestEntity(context, "Node", nullptr, m_Positions.back()));
            // Nodes are added in index order because AddLink, m_Edges and m_Entities all use i for
            // the same node.
            m_Graph.AddNode(m_Entities.back()->GetID());
        }
        // A grid of unit cells finds the neighbours within the radius.
        const float radius = 1.6f;
        // One cell more than the whole units of the side, so a coordinate equal to the side still
        // has a cell: side 100 gives cells 0 to 100.
        const int cells = int(side) + 1;
        std::vector<std::vector<int>> grid(size_t(cells) * cells);
        for (int i = 0; i < iCount; ++i)
            grid[Cell(m_Positions[i].x) * cells + Cell(m_Positions[i].z)].push_back(i);
        m_Edges.resize(iCount);
        for (int a = 0; a < iCount; ++a)
            for (int x = Cell(m_Positions[a].x) - 2; x <= Cell(m_Positions[a].x) + 2; ++x)
                for (int z = Cell(m_Positions[a].z) - 2; z <= Cell(m_Positions[a].z) + 2; ++z) {
                    if (x < 0 || z < 0 || x >= cells || z >= cells)
                        continue;
                    for (int b : grid[x * cells + z]) {
                        const float length = Magnitude(m_Positions[b] - m_Positions[a]);
                        if (b == a || length >= radius)
                            continue;
                        // The pair is met again from b's side and draws another factor, so the two
                        // directions may differ in cost.
                        const float f = factor(random);
                        m_Graph.AddLink(a, b, 3, f);
                        m_Edges[a].push_back({b, f * length});
                    }
                }
        m_Graph.RefreshDistances();
        std::uniform_int_distribution<int> node(0, iCount - 1);
        for (int q = 0; q < kQueries; ++q)
            m_Queries.emplace_back(node(random), node(random));
    }

    NodalPathGraph &Graph() { return m_Graph; }
    ZM3dEntity *Entity(int iNode) const { return m_Entities[iNode]; }
    const std::pair<int, int> &Query(int64_t iIteration) const { return m_Queries[iIteration % kQueries]; }

    // The cost of the cheapest path by A* with a binary heap, -1 for none.
    float TextbookAStar(int iFrom, int iTo) {
        const size_t count = m_Positions.size();
        m_G.assign(count, INFINITY);
        m_Closed.assign(count, 0);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // The straight distance never exceeds the true cost, up to rounding, because each edge
        // costs at least its length. A factor below 1 would break this, and the search could
        // return a path that is not the cheapest.
        auto h = [&](int iNode) { return Magnitude(m_Positions[iTo] - m_Positions[iNode]); };
        m_G[iFrom] = 0;
        open.push({h(iFrom), iFrom});
        while (!open.empty()) {
            const int current = open.top().second;
            open.pop();
            // The goal is tested when it leaves the heap, not when it is first reached, as a
            // cheaper way may still turn up until then.
            if (current == iTo)
                return m_G[current];
            // An improved node is pushed again and its old entry stays in the heap. A node reached
            // at cost 5 and then at 4 has two entries; the costlier one is dropped here.
            if (m_Closed[current])
                continue;
            m_Closed[current] = 1;
            for (const Edge &edge : m_Edges[current]) {
                const float cost = m_G[current] + edge.cost;
                if (cost < m_G[edge.target]) {
                    m_G[edge.target] = cost;
                    open.push({cost + h(edge.target), edge.target});
                }
            }
        }
        return -1;
    }

private:
    static int Cell(float iCoordinate) { return int(iCoordinate); }

    // Must stay ahead of m_Graph, which is constructed with this engine's context.
    ZMTestRenderEngine m_Engine;
    NodalPathGraph m_Graph;
    std::vector<YxVector> m_Positions;
    std::vector<ZM3dEntity *> m_Entities;
    std::vector<std::vector<Edge>> m_Edges;
    std::vector<std::pair<int, int>> m_Queries;
    // Scratch for TextbookAStar, kept between searches to reuse its memory and refilled at the
    // start of each.
    std::vector<float> m_G;
    std::vector<char> m_Closed;
};

void NodalPathFindPath(benchmark::State &ioState) {
    RandomNetwork network(int(ioState.range(0)));
    int64_t i = 0;
    for (auto _ : ioState) {
        const auto &[from, to] = network.Query(i++);
        benchmark::DoNotOptimize(
            network.Graph().FindPath(network.Entity(from), network.Entity(to), nullptr, 0, 0));
    }
}
BENCHMARK(NodalPathFindPath)->Arg(100)->Arg(1000)->Arg(10000);

void NodalPathTextbookAStar(benchmark::State &ioState) {
    RandomNetwork network(int(ioState.range(0)));
    int64_t i = 0;
    for (auto _ : ioState) {
        const auto &[from, to] = network.Query(i++);
        benchmark::DoNotOptimize(network.TextbookAStar(from, to));
    }
}
BENCHMARK(NodalPathTextbookAStar)->Arg(100)->Arg(1000)->Arg(10000);

ZM_RATIO_PAIR("NodalPathFindPath/100", "NodalPathTextbookAStar/100");
ZM_RATIO_PAIR("NodalPathFindPath/1000", "NodalPathTextbookAStar/1000");
ZM_GOAL_PAIR("NodalPathFindPath/10000", "NodalPathTextbookAStar/10000", 3);

} // namespace
