// Object creation goes through the context's lock, the class registry and
// the object manager's tables; lookups by id are one table access, lookups
// by name walk the table.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Registry {
    Registry() {
        ZMClassRegistryStartUp();
        ZMClassRegisterOf<ZMObject>(ZMCID_OBJECT);
        ZMUpdateClassHierarchy();
    }
    ~Registry() { ZMClassRegistryShutdown(); }
};

// iCount named objects "Object0", "Object1", ...
void Populate(ZMContext &ioContext, int iCount, std::vector<ZMObject *> &oObjects) {
    char name[32];
    for (int i = 0; i < iCount; ++i) {
        snprintf(name, sizeof(name), "Object%d", i);
        oObjects.push_back(ioContext.CreateObject(ZMCID_OBJECT, name));
    }
}

void BM_CreateObjects(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    int count = static_cast<int>(state.range(0));
    std::vector<ZM_ID> ids(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            ids[i] = context.CreateObject(ZMCID_OBJECT, nullptr, ZM_CREATION_DYNAMIC)->GetID();
        state.PauseTiming();
        context.DestroyObjects(ids.data(), count);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateObjects)->Arg(100)->Arg(10000);

void BM_CreateNamedObjectsWithUniqueNames(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    int count = static_cast<int>(state.range(0));
    std::vector<ZM_ID> ids(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            ids[i] =
                context.CreateObject(ZMCID_OBJECT, "Cube", ZM_CREATION_RENAME | ZM_CREATION_DYNAMIC)->GetID();
        state.PauseTiming();
        context.DestroyObjects(ids.data(), count);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateNamedObjectsWithUniqueNames)->Arg(100)->Arg(1000);

void BM_DestroyObjects(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    int count = static_cast<int>(state.range(0));
    std::vector<ZM_ID> ids(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            ids[i] = context.CreateObject(ZMCID_OBJECT, nullptr, ZM_CREATION_DYNAMIC)->GetID();
        state.ResumeTiming();
        context.DestroyObjects(ids.data(), count);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyObjects)->Arg(100)->Arg(10000);

void BM_GetObjectByID(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    std::vector<ZMObject *> objects;
    Populate(context, static_cast<int>(state.range(0)), objects);
    std::mt19937 random(7);
    std::vector<ZM_ID> ids;
    for (int i = 0; i < 1024; ++i)
        ids.push_back(objects[random() % objects.size()]->GetID());
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(context.GetObject(ids[next++ & 1023]));
}
BENCHMARK(BM_GetObjectByID)->Arg(1000)->Arg(100000);

void BM_GetObjectByName(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    std::vector<ZMObject *> objects;
    Populate(context, static_cast<int>(state.range(0)), objects);
    std::mt19937 random(7);
    std::vector<const char *> names;
    for (int i = 0; i < 256; ++i)
        names.push_back(objects[random() % objects.size()]->GetName());
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(context.GetObjectByName(names[next++ & 255]));
}
BENCHMARK(BM_GetObjectByName)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GetObjectByNameAndClass(benchmark::State &state) {
    Registry registry;
    ZMContext context;
    std::vector<ZMObject *> objects;
    Populate(context, static_cast<int>(state.range(0)), objects);
    std::mt19937 random(7);
    std::vector<const char *> names;
    for (int i = 0; i < 256; ++i)
        names.push_back(objects[random() % objects.size()]->GetName());
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(context.GetObjectByNameAndClass(names[next++ & 255], ZMCID_OBJECT));
}
BENCHMARK(BM_GetObjectByNameAndClass)->Arg(100)->Arg(10000);

} // namespace
