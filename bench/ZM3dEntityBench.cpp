// Frames of 10,000 3D entities: moving the root of a 10,000-entity
// hierarchy (100 children of 99 grandchildren each), and SetPosition on
// 10,000 roots, each against a plain loop of the same matrix work. The
// entities' bookkeeping (moved list, box invalidation, inverse patch) should
// stay within twice the plain loops.
#include "bench/ZMGoalRatios.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/entities/ZM3dEntity.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kChildren = 100;
constexpr int kGrandchildren = 99;
constexpr int kRoots = 10000;

ZM3dEntity *NewEntity(ZMContext &iContext, ZM3dEntity *iParent) {
    ZM3dEntity *entity = static_cast<ZM3dEntity *>(iContext.CreateObject(ZMCID_3DENTITY, nullptr));
    entity->SetParent(iParent, FALSE);
    entity->SetPosition(1, 0, 0, iParent);
    return entity;
}

// One frame: the render manager's pre-process, the move, the post-process.
template <class Move> void RunFrames(benchmark::State &state, ZMContext &iContext, Move iMove) {
    float x = 0;
    for (auto _ : state) {
        iContext.ExecuteManagersPreProcess();
        iMove(x += 0.001f);
        iContext.ExecuteManagersPostProcess();
    }
    state.SetItemsProcessed(state.iterations() * kRoots);
}

void EntityHierarchyFrame(benchmark::State &state) {
    ZMTestRenderEngine engine;
    ZM3dEntity *root = NewEntity(engine.Context(), nullptr);
    for (int c = 0; c < kChildren; ++c) {
        ZM3dEntity *child = NewEntity(engine.Context(), root);
        for (int g = 0; g < kGrandchildren; ++g)
            NewEntity(engine.Context(), child);
    }
    RunFrames(state, engine.Context(), [&](float x) { root->SetPosition(x, 0, 0); });
}
BENCHMARK(EntityHierarchyFrame);

// world = parent world x local for every child and grandchild.
void PlainHierarchyProducts(benchmark::State &state) {
    YxMatrix root;
    root.SetIdentity();
    std::vector<YxMatrix> local(kRoots), world(kRoots);
    for (YxMatrix &m : local) {
        m.SetIdentity();
        m[3].x = 1;
    }
    for (auto _ : state) {
        root[3].x += 0.001f;
        for (int c = 0, i = 0; c < kChildren; ++c) {
            const int child = i++;
            Yx3DMultiplyMatrix(world[child], root, local[child]);
            for (int g = 0; g < kGrandchildren; ++g, ++i)
                Yx3DMultiplyMatrix(world[i], world[child], local[i]);
        }
        benchmark::DoNotOptimize(world.data());
    }
    state.SetItemsProcessed(state.iterations() * kRoots);
}
BENCHMARK(PlainHierarchyProducts);
ZM_GOAL_PAIR("EntityHierarchyFrame", "PlainHierarchyProducts", 2.0);

void EntityRootsSetPosition(benchmark::State &state) {
    ZMTestRenderEngine engine;
    std::vector<ZM3dEntity *> roots;
    for (int i = 0; i < kRoots; ++i) {
        roots.push_back(NewEntity(engine.Context(), nullptr));
        roots.back()->GetInverseWorldMatrix();
    }
    RunFrames(state, engine.Context(), [&](float x) {
        for (ZM3dEntity *entity : roots)
            entity->SetPosition(x, 0, 0);
    });
}
BENCHMARK(EntityRootsSetPosition);

// The position row written, the local matrix copied and the inverse's
// position row patched, for every root.
void PlainRootsSetPosition(benchmark::State &state) {
    std::vector<YxMatrix> world(kRoots), local(kRoots), inverse(kRoots);
    for (int i = 0; i < kRoots; ++i) {
        world[i].SetIdentity();
        inverse[i].SetIdentity();
    }
    float x = 0;
    for (auto _ : state) {
        x += 0.001f;
        for (int i = 0; i < kRoots; ++i) {
            world[i][3].x = x;
            local[i] = world[i];
            for (int j = 0; j < 3; ++j)
                inverse[i][3][j] = -(inverse[i][0][j] * world[i][3][0] + inverse[i][1][j] * world[i][3][1] +
                                     inverse[i][2][j] * world[i][3][2]);
        }
        benchmark::DoNotOptimize(inverse.data());
    }
    state.SetItemsProcessed(state.iterations() * kRoots);
}
BENCHMARK(PlainRootsSetPosition);
ZM_GOAL_PAIR("EntityRootsSetPosition", "PlainRootsSetPosition", 2.0);

} // namespace
