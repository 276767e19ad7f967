// Object creation goes through the context's lock, the class registry and
// the object manager's tables; lookups by id are one table access, lookups
// by name one lookup in the manager's index of names.
#include "bench/ZMGoalRatios.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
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

// Looks up names of objects picked at random: anywhere, within one class,
// or within a class and the classes deriving from it.
enum class Scope { Anywhere, Class, ParentClass };
void LookUpNames(benchmark::State &state, Scope iScope) {
    Composition composition;
    composition.Populate(static_cast<int>(state.range(0)));
    std::vector<ZMObject *> picks = composition.Picks(256);
    ZMContext &context = composition.Context();
    size_t next = 0;
    for (auto _ : state) {
        const char *name = picks[next++ & 255]->GetName();
        switch (iScope) {
        case Scope::Anywhere:
            benchmark::DoNotOptimize(context.GetObjectByName(name));
            break;
        case Scope::Class:
            benchmark::DoNotOptimize(context.GetObjectByNameAndClass(name, ZMCID_OBJECT));
            break;
        case Scope::ParentClass:
            benchmark::DoNotOptimize(context.GetObjectByNameAndParentClass(name, ZMCID_OBJECT));
            break;
        }
    }
}

void BM_GetObjectByName(benchmark::State &state) {
    LookUpNames(state, Scope::Anywhere);
}
BENCHMARK(BM_GetObjectByName)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_GetObjectByNameAndClass(benchmark::State &state) {
    LookUpNames(state, Scope::Class);
}
BENCHMARK(BM_GetObjectByNameAndClass)->Arg(100)->Arg(10000)->Arg(100000);

void BM_GetObjectByNameAndParentClass(benchmark::State &state) {
    LookUpNames(state, Scope::ParentClass);
}
BENCHMARK(BM_GetObjectByNameAndParentClass)->Arg(100)->Arg(10000)->Arg(100000);

} // namespace

// Goal pairs at game scale: each project operation beside what a user would
// pick instead, in the same run. Compare the times of the pairs.
namespace {

constexpr int kPopulation = 100000;

// Beside BM_GetObjectByName/100000, BM_GetObjectByNameAndClass/100000 and
// BM_GetObjectByNameAndParentClass/100000:
// names picked at random among 100k, in an unordered_multimap.
void BM_MultimapFindByName100k(benchmark::State &state) {
    std::unordered_multimap<std::string, int> names;
    for (int i = 0; i < kPopulation; ++i)
        names.emplace("Object" + std::to_string(i), i);
    std::mt19937 random(7);
    std::vector<std::string> picks;
    for (int i = 0; i < 256; ++i)
        picks.push_back("Object" + std::to_string(random() % kPopulation));
    size_t next = 0;
    for (auto _ : state) {
        const char *name = picks[next++ & 255].c_str();
        // The engine is asked with a C string: the key is built from it.
        benchmark::DoNotOptimize(names.find(name));
    }
}
BENCHMARK(BM_MultimapFindByName100k);
ZM_GOAL_PAIR("BM_GetObjectByName/100000", "BM_MultimapFindByName100k", 2.0);
ZM_GOAL_PAIR("BM_GetObjectByNameAndClass/100000", "BM_MultimapFindByName100k", 2.0);
ZM_GOAL_PAIR("BM_GetObjectByNameAndParentClass/100000", "BM_MultimapFindByName100k", 2.0);

// Destroys dynamic objects one at a time beside a class of iPopulation
// others; batches of 1000 are made with the timer paused.
void BM_DestroyOneObject(benchmark::State &state) {
    Composition composition;
    composition.Populate(static_cast<int>(state.range(0)));
    ZMContext &context = composition.Context();
    std::vector<ZM_ID> ids(1000);
    char name[32];
    while (state.KeepRunningBatch(1000)) {
        state.PauseTiming();
        for (size_t i = 0; i < ids.size(); ++i) {
            snprintf(name, sizeof(name), "Bullet%d", static_cast<int>(i));
            ids[i] = context.CreateObject(ZMCID_OBJECT, name, ZM_CREATION_DYNAMIC)->GetID();
        }
        state.ResumeTiming();
        for (ZM_ID id : ids)
            context.DestroyObjectByID(id);
    }
}
BENCHMARK(BM_DestroyOneObject)->Arg(1000)->Arg(kPopulation);

// The alternative: a map from id to owned objects that carry a name.
struct NamedRecord {
    std::string name;
    int flags = 0;
};
void BM_UnorderedMapErase(benchmark::State &state) {
    std::unordered_map<int, std::unique_ptr<NamedRecord>> objects;
    for (int i = 0; i < state.range(0); ++i)
        objects.emplace(i, std::make_unique<NamedRecord>());
    int next = static_cast<int>(state.range(0));
    std::vector<int> ids(1000);
    while (state.KeepRunningBatch(1000)) {
        state.PauseTiming();
        for (size_t i = 0; i < ids.size(); ++i) {
            ids[i] = next++;
            objects.emplace(ids[i], std::make_unique<NamedRecord>(NamedRecord{"Bullet" + std::to_string(i)}));
        }
        state.ResumeTiming();
        for (int id : ids)
            objects.erase(id);
    }
}
BENCHMARK(BM_UnorderedMapErase)->Arg(1000)->Arg(kPopulation);
ZM_GOAL_PAIR("BM_DestroyOneObject/100000", "BM_UnorderedMapErase/100000", 3.0);

} // namespace
