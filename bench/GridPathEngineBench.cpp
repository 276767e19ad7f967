// The grid path-finding engine's frame step.
// - 1, 8 and 32 problems (seeded start and goal squares joined by a path,
//   no linkers, Euclidean estimate of factor 1, diagonal moves, no path
//   optimisation) on a 128 x 128 grid with 30 % walls, posed together and
//   solved through Process at 1 ms per problem per frame until every one
//   is found, against the same problems solved one after another by a
//   plain A* on a binary heap; the goal is at most three times its time.
// - Process with 8, 64 and 256 followers walking kept paths, against a
//   plain loop of the same follower-to-follower distance tests (ratio
//   printed).
#include "bench/WalledGrid.h"
#include "bench/ZMGoalRatios.h"
#include "blocks/grids/GridPathFollower.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMJoyCharacter.h"
#include "render/entities/ZMCharacter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 128;

// Start and goal squares of seeded problems, each pair joined by a path.
std::vector<std::pair<int, int>> JoinedPairs(const WalledGrid &iGrid, int iCount, unsigned iSeed) {
    const std::vector<float> reached = iGrid.Dijkstra(0);
    std::vector<int> free;
    for (int square = 0; square < int(reached.size()); ++square)
        if (!std::isinf(reached[square]))
            free.push_back(square);
    std::mt19937 random(iSeed);
    std::vector<std::pair<int, int>> pairs;
    while (int(pairs.size()) < iCount) {
        const int start = free[random() % free.size()], goal = free[random() % free.size()];
        if (start != goal)
            pairs.push_back({start, goal});
    }
    return pairs;
}

YxVector Centre(const WalledGrid &iGrid, int iSquare) {
    YxVector centre;
    iGrid.Grid()->Get3dPosFrom2dCoords(&centre, iSquare % kSide, iSquare / kSide);
    return centre;
}

// Owners at the start squares of their problems.
class PosedProblems {
public:
    PosedProblems(WalledGrid &ioGrid, int iCount) : m_Grid(ioGrid), m_Pairs(JoinedPairs(ioGrid, iCount, 77)) {
        for (const auto &[start, goal] : m_Pairs) {
            auto *owner = static_cast<ZM3dEntity *>(ioGrid.Context().CreateObject(ZMCID_3DENTITY, "Owner"));
            const YxVector position = Centre(ioGrid, start);
            owner->SetPosition(&position);
            m_Owners.push_back(owner);
        }
    }
    void Pose(GridPathEngine &ioEngine) {
        for (std::size_t i = 0; i < m_Owners.size(); ++i)
            ioEngine.RegisterProblem(m_Owners[i], YxVector(0, 0, 0), nullptr,
                                     Centre(m_Grid, m_Pairs[i].second), m_Grid.Walk(), 254, 0.0f, false,
                                     false, 1.0f, 1.0f, 1, true, false);
    }
    bool AllFound(const GridPathEngine &iEngine) const {
        for (ZM3dEntity *owner : m_Owners)
            if (iEngine.GetProblemState(owner) != 2)
                return false;
        return true;
    }
    void Release(GridPathEngine &ioEngine, bool iKeepPaths) {
        for (ZM3dEntity *owner : m_Owners)
            ioEngine.ReleaseProblem(owner, iKeepPaths);
    }
    const std::vector<std::pair<int, int>> &Pairs() const { return m_Pairs; }
    const std::vector<ZM3dEntity *> &Owners() const { return m_Owners; }

private:
    WalledGrid &m_Grid;
    std::vector<std::pair<int, int>> m_Pairs;
    std::vector<ZM3dEntity *> m_Owners;
};

void BM_GridEngineProblems(benchmark::State &state) {
    WalledGrid grid(kSide, 42);
    GridPathEngine &engine = grid.Engine();
    engine.Init();
    PosedProblems problems(grid, int(state.range(0)));
    for (auto _ : state) {
        problems.Pose(engine);
        int frames = 0;
        while (!problems.AllFound(engine) && frames++ < 100000)
            engine.Process();
        if (!problems.AllFound(engine)) {
            state.SkipWithError("a problem was not found");
            return;
        }
        problems.Release(engine, false);
    }
}
BENCHMARK(BM_GridEngineProblems)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_PlainGridAStarProblems(benchmark::State &state) {
    WalledGrid grid(kSide, 42);
    const std::vector<std::pair<int, int>> pairs = JoinedPairs(grid, int(state.range(0)), 77);
    for (auto _ : state)
        for (const auto &[start, goal] : pairs)
            benchmark::DoNotOptimize(grid.PlainAStar(start, goal));
}
BENCHMARK(BM_PlainGridAStarProblems)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

ZM_GOAL_PAIR("BM_GridEngineProblems/1", "BM_PlainGridAStarProblems/1", 3.0);
ZM_GOAL_PAIR("BM_GridEngineProblems/8", "BM_PlainGridAStarProblems/8", 3.0);
ZM_GOAL_PAIR("BM_GridEngineProblems/32", "BM_PlainGridAStarProblems/32", 3.0);

// Followers see each other through the attribute: mask 1, collision
// radius 0.5, avoid radius 1.
void MarkObstacle(WalledGrid &ioGrid, ZMCharacter *ioCharacter) {
    const int attribute =
        ioGrid.Context().GetAttributeManager()->GetAttributeTypeByName("Path Finding Obstacle");
    ioCharacter->SetAttribute(attribute);
    ZMStructHelper members(static_cast<ZMParameter *>(ioCharacter->GetAttributeParameter(attribute)));
    const int mask = 1;
    const float collision = 0.5f, avoid = 1.0f;
    members.GetMember(0)->SetValue(&mask);
    members.GetMember(1)->SetValue(&collision);
    members.GetMember(2)->SetValue(&avoid);
}

// Characters following the paths of solved problems, each an obstacle to the others.
class Walkers {
public:
    Walkers(WalledGrid &ioGrid, int iCount) : m_Problems(ioGrid, iCount) {
        GridPathEngine &engine = ioGrid.Engine();
        engine.Init();
        m_Problems.Pose(engine);
        while (!m_Problems.AllFound(engine))
            engine.Process();
        for (std::size_t i = 0; i < m_Problems.Owners().size(); ++i) {
            ZM3dEntity *owner = m_Problems.Owners()[i];
            YxVector position;
            owner->GetPosition(&position);
            auto &joy =
                *m_Joys.emplace_back(std::make_unique<ZMJoyCharacter>(ioGrid.Context(), "Walker", position));
            float length = 0;
            GridFollowerSetup setup;
            engine.GetPathId(owner, &length, &setup.pathId);
            engine.ReleaseProblem(owner, true);
            setup.character = joy.Character();
            MarkObstacle(ioGrid, joy.Character());
            engine.AddFollower(setup);
        }
    }
    std::vector<YxVector> Positions() const {
        std::vector<YxVector> positions;
        for (const auto &joy : m_Joys) {
            YxVector position;
            joy->Character()->GetPosition(&position);
            positions.push_back(position);
        }
        return positions;
    }

private:
    PosedProblems m_Problems;
    std::vector<std::unique_ptr<ZMJoyCharacter>> m_Joys;
};

void BM_GridEngineFollowers(benchmark::State &state) {
    WalledGrid grid(kSide, 42);
    Walkers walkers(grid, int(state.range(0)));
    for (auto _ : state)
        grid.Engine().Process();
    state.counters["followers"] = grid.Engine().GetActiveFollowerCount();
}
BENCHMARK(BM_GridEngineFollowers)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// Every follower's distance to every other one, as each frame's detection
// measures them.
void BM_PlainFollowerDistances(benchmark::State &state) {
    WalledGrid grid(kSide, 42);
    Walkers walkers(grid, int(state.range(0)));
    const std::vector<YxVector> positions = walkers.Positions();
    for (auto _ : state) {
        int near = 0;
        for (const YxVector &own : positions)
            for (const YxVector &other : positions)
                near += std::hypot(own.x - other.x, own.z - other.z) <= 1.5f;
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_PlainFollowerDistances)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

ZM_RATIO_PAIR("BM_GridEngineFollowers/8", "BM_PlainFollowerDistances/8");
ZM_RATIO_PAIR("BM_GridEngineFollowers/64", "BM_PlainFollowerDistances/64");
ZM_RATIO_PAIR("BM_GridEngineFollowers/256", "BM_PlainFollowerDistances/256");

} // namespace
