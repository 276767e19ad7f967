// Object creation goes through the context's lock, the class registry and
// the object manager's tables; lookups by id are one table access, lookups
// by name walk the table.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// A registry holding the base class, and a context.
class Composition {
public:
    Composition() : m_Context(Start()) {}
    ~Composition() {
        m_Context.reset();
        ZMClassRegistryShutdown();
    }

    ZMContext &Context() { return *m_Context; }
    // iCount objects named "Object0", "Object1", ...
    void Populate(int iCount) {
        char name[32];
        for (int i = 0; i < iCount; ++i) {
            snprintf(name, sizeof(name), "Object%d", i);
            m_Objects.push_back(m_Context->CreateObject(ZMCID_OBJECT, name));
        }
    }
    // Objects picked at random, the same ones on every run.
    std::vector<ZMObject *> Picks(int iCount) {
        std::mt19937 random(7);
        std::vector<ZMObject *> picks;
        for (int i = 0; i < iCount; ++i)
            picks.push_back(m_Objects[random() % m_Objects.size()]);
        return picks;
    }

private:
    static ZMContext *Start() {
        ZMClassRegistryStartUp();
        ZMClassRegisterOf<ZMObject>(ZMCID_OBJECT);
        ZMUpdateClassHierarchy();
        return new ZMContext;
    }

    std::unique_ptr<ZMContext> m_Context;
    std::vector<ZMObject *> m_Objects;
};

// Creates state.range(0) dynamic objects per run and destroys them again,
// timing the creation or the destruction.
void CreateAndDestroy(benchmark::State &state, const char *iName, ZMDWORD iOptions, BOOL iTimeCreation) {
    Composition composition;
    ZMContext &context = composition.Context();
    int count = static_cast<int>(state.range(0));
    std::vector<ZM_ID> ids(count);
    for (auto _ : state) {
        if (!iTimeCreation)
            state.PauseTiming();
        for (int i = 0; i < count; ++i)
            ids[i] = context.CreateObject(ZMCID_OBJECT, iName, iOptions | ZM_CREATION_DYNAMIC)->GetID();
        if (iTimeCreation)
            state.PauseTiming();
        else
            state.ResumeTiming();
        context.DestroyObjects(ids.data(), count);
        if (iTimeCreation)
            state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CreateObjects(benchmark::State &state) {
    CreateAndDestroy(state, nullptr, 0, TRUE);
}
BENCHMARK(BM_CreateObjects)->Arg(100)->Arg(10000);

void BM_CreateObjectsWithUniqueNames(benchmark::State &state) {
    CreateAndDestroy(state, "Cube", ZM_CREATION_RENAME, TRUE);
}
BENCHMARK(BM_CreateObjectsWithUniqueNames)->Arg(100)->Arg(1000);

void BM_DestroyObjects(benchmark::State &state) {
    CreateAndDestroy(state, nullptr, 0, FALSE);
}
BENCHMARK(BM_DestroyObjects)->Arg(100)->Arg(10000);

void BM_GetObjectByID(benchmark::State &state) {
    Composition composition;
    composition.Populate(static_cast<int>(state.range(0)));
    std::vector<ZM_ID> ids;
    for (ZMObject *object : composition.Picks(1024))
        ids.push_back(object->GetID());
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(composition.Context().GetObject(ids[next++ & 1023]));
}
BENCHMARK(BM_GetObjectByID)->Arg(1000)->Arg(100000);

// Looks up names of objects picked at random, within a class or not.
void LookUpNames(benchmark::State &state, BOOL iInClass) {
    Composition composition;
    composition.Populate(static_cast<int>(state.range(0)));
    std::vector<ZMObject *> picks = composition.Picks(256);
    ZMContext &context = composition.Context();
    size_t next = 0;
    for (auto _ : state) {
        const char *name = picks[next++ & 255]->GetName();
        benchmark::DoNotOptimize(iInClass ? context.GetObjectByNameAndClass(name, ZMCID_OBJECT)
                                          : context.GetObjectByName(name));
    }
}

void BM_GetObjectByName(benchmark::State &state) {
    LookUpNames(state, FALSE);
}
BENCHMARK(BM_GetObjectByName)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GetObjectByNameAndClass(benchmark::State &state) {
    LookUpNames(state, TRUE);
}
BENCHMARK(BM_GetObjectByNameAndClass)->Arg(100)->Arg(10000);

} // namespace
