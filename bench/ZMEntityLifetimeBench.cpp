// N 3D entities created, attached to a render context and destroyed one by
// one in the order they were made (each one's node joins and leaves the
// scene graph's root, among all the others), beside a plain container a
// user would keep them in: a vector of pointers with a map from pointer to
// position, swap-removing on erase. Each phase is timed apart; the whole
// life of an entity should stay within three times the plain one's, at any
// count. A churn of entities that leave and join a scene of constant size
// shows that the cost per entity does not grow with the scene.
#include "bench/ZMGoalRatios.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <unordered_map>
#include <vector>

namespace {

enum Phase { kCreate, kAttach, kDestroy, kWhole };

void EntityPhase(benchmark::State &state, Phase iTimed) {
    ZMRecordingRenderContext render;
    ZMContext &context = render.Context();
    const int count = int(state.range(0));
    std::vector<ZMObject *> entities(static_cast<size_t>(count));
    auto timed = [&](Phase iPhase, auto iWork) {
        const BOOL measured = iTimed == kWhole || iTimed == iPhase;
        if (!measured)
            state.PauseTiming();
        iWork();
        if (!measured)
            state.ResumeTiming();
    };
    for (auto _ : state) {
        timed(kCreate, [&] {
            for (ZMObject *&entity : entities)
                entity = context.CreateObject(ZMCID_3DENTITY, nullptr);
        });
        timed(kAttach, [&] {
            for (ZMObject *entity : entities)
                render.RenderContext()->AddObject(static_cast<ZM3dEntity *>(entity));
        });
        timed(kDestroy, [&] {
            for (ZMObject *entity : entities)
                context.DestroyObject(entity);
        });
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_EntitiesCreate(benchmark::State &state) {
    EntityPhase(state, kCreate);
}
void BM_EntitiesAttach(benchmark::State &state) {
    EntityPhase(state, kAttach);
}
void BM_EntitiesDestroy(benchmark::State &state) {
    EntityPhase(state, kDestroy);
}
void BM_EntitiesLifetime(benchmark::State &state) {
    EntityPhase(state, kWhole);
}
BENCHMARK(BM_EntitiesCreate)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitiesAttach)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitiesDestroy)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitiesLifetime)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Pointers in a vector with their positions mapped: an erased one takes the
// last pointer into its place.
class PlainIndexedObjects {
public:
    void Add(void *iObject) {
        m_Positions.emplace(iObject, m_Objects.size());
        m_Objects.push_back(iObject);
    }
    void Erase(void *iObject) {
        const auto found = m_Positions.find(iObject);
        const size_t position = found->second;
        m_Positions.erase(found);
        if (position + 1 != m_Objects.size()) {
            m_Objects[position] = m_Objects.back();
            m_Positions[m_Objects[position]] = position;
        }
        m_Objects.pop_back();
    }
    void *const *Data() const { return m_Objects.data(); }

private:
    std::vector<void *> m_Objects;
    std::unordered_map<void *, size_t> m_Positions;
};

// The same life in a plain container: an object of the entity's size is
// allocated, its pointer appended and its position mapped; on erase the
// last pointer takes its place and the object is freed.
void BM_PlainVectorWithIndexMap(benchmark::State &state) {
    const int count = int(state.range(0));
    std::vector<void *> order(static_cast<size_t>(count));
    for (auto _ : state) {
        PlainIndexedObjects objects;
        for (void *&object : order) {
            object = ::operator new(sizeof(ZM3dEntity));
            objects.Add(object);
        }
        for (void *object : order) {
            objects.Erase(object);
            ::operator delete(object);
        }
        benchmark::DoNotOptimize(objects.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainVectorWithIndexMap)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
ZM_GOAL_PAIR("BM_EntitiesLifetime/4000", "BM_PlainVectorWithIndexMap/4000", 3.0);
ZM_GOAL_PAIR("BM_EntitiesLifetime/16000", "BM_PlainVectorWithIndexMap/16000", 3.0);

// A scene that keeps N attached entities while the oldest one is destroyed
// and a new one is created and attached, N times over: the graph changes
// between leaving and joining without being drawn.
void BM_EntitiesChurn(benchmark::State &state) {
    ZMRecordingRenderContext render;
    ZMContext &context = render.Context();
    const int count = int(state.range(0));
    std::deque<ZMObject *> alive;
    auto join = [&] {
        alive.push_back(context.CreateObject(ZMCID_3DENTITY, nullptr));
        render.RenderContext()->AddObject(static_cast<ZM3dEntity *>(alive.back()));
    };
    for (int i = 0; i < count; ++i)
        join();
    for (auto _ : state)
        for (int i = 0; i < count; ++i) {
            context.DestroyObject(alive.front());
            alive.pop_front();
            join();
        }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EntitiesChurn)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_PlainVectorChurn(benchmark::State &state) {
    const int count = int(state.range(0));
    PlainIndexedObjects objects;
    std::deque<void *> alive;
    auto join = [&] {
        void *object = ::operator new(sizeof(ZM3dEntity));
        objects.Add(object);
        alive.push_back(object);
    };
    for (int i = 0; i < count; ++i)
        join();
    for (auto _ : state)
        for (int i = 0; i < count; ++i) {
            void *object = alive.front();
            alive.pop_front();
            objects.Erase(object);
            ::operator delete(object);
            join();
        }
    for (void *object : alive)
        ::operator delete(object);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainVectorChurn)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
ZM_RATIO_PAIR("BM_EntitiesChurn/4000", "BM_PlainVectorChurn/4000");
ZM_RATIO_PAIR("BM_EntitiesChurn/16000", "BM_PlainVectorChurn/16000");

} // namespace
