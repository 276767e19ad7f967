// The collision broad phase over boxes spread on a level's floor: x and z
// over a square whose side makes each box overlap about four others, y in
// a band thinner than a box (so every pair meets on y), a tenth of the
// boxes moving sideways each frame. At 100, 1,000 and 10,000 obstacles:
// - the overlapping pairs against the O(n^2) test of every pair of boxes;
// - the sorted lists' upkeep after moves of at most 1 % of a box (and, for
//   the record, of 10 %, where bubbling may lose) against sorting the three
//   lists again from scratch with the same box work;
// - a box query against a linear scan of the boxes (the query walks its
//   lists linearly too, so the goal is only to stay near the scan).
#include "bench/ZMGoalRatios.h"
#include "blocks/collision/ObstacleSweepAndPrune.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/geometry/YxGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kQueries = 1024;

class ObstacleField {
public:
    ObstacleField(int iCount, float iMoveFraction) : m_MoveFraction(iMoveFraction) {
        ZMContext *context = &m_Engine.Context();
        ZMMesh *unit = ZMCreateTestBoxMesh(context, "Unit", YxBbox(YxVector(-0.5f), YxVector(0.5f)));
        const float side = std::sqrt(float(iCount));
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spread(0, side), band(0, 0.2f), size(0.8f, 1.2f);
        for (int i = 0; i < iCount; ++i) {
            ZM3dEntity *entity = ZMCreateTestEntity(context, "Obstacle", unit, YxVector(0, 0, 0));
            YxMatrix m;
            m.SetIdentity();
            const float s = size(random);
            m[0].x = m[1].y = m[2].z = s;
            m[3] = YxVector4(spread(random), band(random), spread(random), 1);
            entity->SetWorldMatrix(m);
            const bool moving = i % 10 == 0;
            m_Broad.AddObstacle(entity, moving);
            m_Entities.push_back(entity);
            if (moving)
                m_Moving.push_back(entity);
            m_Boxes.push_back(entity->GetBoundingBox(FALSE));
        }
        for (int q = 0; q < kQueries; ++q) {
            const YxVector center(spread(random), band(random), spread(random));
            m_Queries.push_back(YxBbox(center - YxVector(0.5f), center + YxVector(0.5f)));
        }
        m_Broad.RefreshAllBoxes();
    }

    // Moves every moving box sideways, back and forth, by up to the
    // fraction of its size.
    void Move() {
        m_Direction = -m_Direction;
        for (size_t i = 0; i < m_Moving.size(); ++i) {
            YxMatrix m = m_Moving[i]->GetWorldMatrix();
            const float step = m_Direction * m_MoveFraction * m[0].x * (float(i % 7) + 1) / 7;
            m[3].x += step;
            m[3].z -= step;
            m_Moving[i]->SetWorldMatrix(m);
        }
    }

    ObstacleSweepAndPrune &Broad() { return m_Broad; }
    const std::vector<YxBbox> &Boxes() const { return m_Boxes; }
    const std::vector<ZM3dEntity *> &Moving() const { return m_Moving; }
    const YxBbox &Query(int64_t iIteration) const { return m_Queries[size_t(iIteration % kQueries)]; }

private:
    ZMTestRenderEngine m_Engine;
    ObstacleSweepAndPrune m_Broad;
    std::vector<ZM3dEntity *> m_Entities;
    std::vector<ZM3dEntity *> m_Moving;
    std::vector<YxBbox> m_Boxes;
    std::vector<YxBbox> m_Queries;
    float m_MoveFraction;
    float m_Direction = 1;
};

bool Overlap(const YxBbox &a, const YxBbox &b) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(a.Min[axis] < b.Max[axis] && b.Min[axis] < a.Max[axis]))
            return false;
    return true;
}

void CollisionPairs(benchmark::State &state) {
    ObstacleField field(int(state.range(0)), 0.01f);
    int pairs = 0;
    for (auto _ : state) {
        pairs = field.Broad().FindOverlappingPairs().Size();
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs per box"] = 2.0 * pairs / double(state.range(0));
}
BENCHMARK(CollisionPairs)->Arg(100)->Arg(1000)->Arg(10000);

void CollisionPairsBruteForce(benchmark::State &state) {
    ObstacleField field(int(state.range(0)), 0.01f);
    const std::vector<YxBbox> &boxes = field.Boxes();
    std::vector<std::pair<int, int>> pairs;
    for (auto _ : state) {
        pairs.clear();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (Overlap(boxes[i], boxes[j]))
                    pairs.push_back({int(i), int(j)});
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(CollisionPairsBruteForce)->Arg(100)->Arg(1000)->Arg(10000);

// A frame's upkeep: the moves, the lists kept sorted, the boxes reset.
void CollisionSweep(benchmark::State &state, float iFraction) {
    ObstacleField field(int(state.range(0)), iFraction);
    for (auto _ : state) {
        field.Move();
        field.Broad().SweepMovingBoxes();
        field.Broad().SetMovingBoxes();
    }
}
void CollisionSweepSmallMoves(benchmark::State &state) {
    CollisionSweep(state, 0.01f);
}
void CollisionSweepLargeMoves(benchmark::State &state) {
    CollisionSweep(state, 0.1f);
}
BENCHMARK(CollisionSweepSmallMoves)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(CollisionSweepLargeMoves)->Arg(100)->Arg(1000)->Arg(10000);

// The same moves and box reads, then the three lists sorted from scratch.
void CollisionResort(benchmark::State &state, float iFraction) {
    ObstacleField field(int(state.range(0)), iFraction);
    std::vector<YxBbox> boxes = field.Boxes();
    std::vector<const float *> lists[3];
    for (int axis = 0; axis < 3; ++axis)
        for (YxBbox &box : boxes) {
            lists[axis].push_back(&box.Min[axis]);
            lists[axis].push_back(&box.Max[axis]);
        }
    const std::vector<ZM3dEntity *> &moving = field.Moving();
    for (auto _ : state) {
        field.Move();
        for (size_t i = 0; i < moving.size(); ++i)
            boxes[10 * i].Merge(moving[i]->GetBoundingBox(FALSE));
        for (auto &list : lists)
            std::sort(list.begin(), list.end(), [](const float *a, const float *b) { return *a < *b; });
        for (size_t i = 0; i < moving.size(); ++i)
            boxes[10 * i] = moving[i]->GetBoundingBox(FALSE);
        benchmark::DoNotOptimize(lists[0].data());
    }
}
void CollisionResortSmallMoves(benchmark::State &state) {
    CollisionResort(state, 0.01f);
}
void CollisionResortLargeMoves(benchmark::State &state) {
    CollisionResort(state, 0.1f);
}
BENCHMARK(CollisionResortSmallMoves)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(CollisionResortLargeMoves)->Arg(100)->Arg(1000)->Arg(10000);

void CollisionQueryBox(benchmark::State &state) {
    ObstacleField field(int(state.range(0)), 0.01f);
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.Broad().QueryBox(field.Query(i++)).Size());
}
BENCHMARK(CollisionQueryBox)->Arg(100)->Arg(1000)->Arg(10000);

void CollisionQueryLinearScan(benchmark::State &state) {
    ObstacleField field(int(state.range(0)), 0.01f);
    const std::vector<YxBbox> &boxes = field.Boxes();
    std::vector<int> found;
    int64_t i = 0;
    for (auto _ : state) {
        const YxBbox &query = field.Query(i++);
        found.clear();
        for (size_t b = 0; b < boxes.size(); ++b) {
            bool in = true;
            for (int axis = 0; axis < 3; ++axis)
                in = in && boxes[b].Min[axis] <= query.Max[axis] && boxes[b].Max[axis] > query.Min[axis];
            if (in)
                found.push_back(int(b));
        }
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(CollisionQueryLinearScan)->Arg(100)->Arg(1000)->Arg(10000);

ZM_GOAL_PAIR("CollisionPairs/10000", "CollisionPairsBruteForce/10000", 0.1);
ZM_GOAL_PAIR("CollisionPairs/1000", "CollisionPairsBruteForce/1000", 1.0);
ZM_GOAL_PAIR("CollisionSweepSmallMoves/1000", "CollisionResortSmallMoves/1000", 0.5);
ZM_GOAL_PAIR("CollisionSweepSmallMoves/10000", "CollisionResortSmallMoves/10000", 0.5);
ZM_RATIO_PAIR("CollisionSweepLargeMoves/1000", "CollisionResortLargeMoves/1000");
ZM_RATIO_PAIR("CollisionSweepLargeMoves/10000", "CollisionResortLargeMoves/10000");
ZM_GOAL_PAIR("CollisionQueryBox/10000", "CollisionQueryLinearScan/10000", 4.0);

} // namespace
