// Saving and loading compositions of about 10 000 and 100 000 objects of
// mixed classes, plain and compressed, beside zlib deflating and inflating
// the same bytes (the plain file) in the same run. Each unit of the
// composition is a textured material, a quad mesh, a 3D entity with a
// script (a graph of two linked blocks), a group holding the entity and a
// data array of four rows. The goal: a save within four times the deflate
// of its bytes, a load within four times their inflate, both linear in the
// object count.
#include "bench/ZMGoalRatios.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds scenes in a test engine, writes them with ZMFile and times saving and loading against
// zlib on the same bytes. Composition creates the objects and saves them either way; the save
// benchmark uses one directly. The load, deflate and inflate benchmarks share the Files cache,
// whose first request for a count builds a Composition, writes its plain and packed files and
// notes the engine's compression level. Plain() therefore has to run before Level() is read or a
// path is loaded. The goal pairs at the end tie the timings together by benchmark name.
constexpr ZMDWORD kAllFlags = 0xFFFFFFFF;
constexpr int kCompressed = 8;
// The object count of a composition file, in its second header part.
constexpr size_t kObjectCountOffset = 44;

// Named after the process too: two runs at once must not rewrite the files
// the other is loading.
std::string PathFor(int iObjects, BOOL iCompressed) {
    // The count and the suffix keep the files of one run apart: 10000 objects compressed ends in
    // "_10000_packed.zmo", plain in "_10000_plain.zmo".
    return (std::filesystem::temp_directory_path() /
            ("tundrel_bench_" + std::to_string(getpid()) + "_" + std::to_string(iObjects) +
             (iCompressed ? "_packed" : "_plain") + ".zmo"))
        .string();
}

std::vector<Bytef> ReadFile(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    // The stream buffer iterators take every byte as it is, whitespace included. A file that does
    // not open gives an empty vector, which ObjectCount turns into 0.
    return std::vector<Bytef>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int ObjectCount(const std::vector<Bytef> &iFile) {
    int count = 0;
    // The count takes bytes 44 to 47, so a file shorter than 48 bytes reports 0 objects. The same
    // offset is read from plain and compressed files, without unpacking anything.
    if (iFile.size() >= kObjectCountOffset + sizeof(count))
        memcpy(&count, iFile.data() + kObjectCountOffset, sizeof(count));
    return count;
}

// No interface callback, as the player runs the engine: the test context's
// own records every request (a load's progress for each object), which is
// the fixture's cost, not the file's.
void PlayerInterface(ZMContext &ioContext) {
    ioContext.SetInterfaceMode(FALSE, nullptr, nullptr);
}

// The file library's link for a scope.
struct FileLibrary {
    FileLibrary() { ZMFileLibraryStartUp(); }
    ~FileLibrary() { ZMFileLibraryShutdown(); }
    // A copy would run the shutdown twice for a single start-up, so copying is ruled out.
    FileLibrary(const FileLibrary &) = delete;
    FileLibrary &operator=(const FileLibrary &) = delete;
};

// An engine holding units of mixed objects until at least the count asked
// for exists.
class Composition {
public:
    // The count is checked between units only, so the last unit may carry the total past iObjects.
    // The benchmarks therefore report the count read from the file, not the one asked for.
    explicit Composition(int iObjects) {
        PlayerInterface(Context());
        for (int unit = 0; Context().GetObjectsCount() < iObjects; ++unit)
            AddUnit(unit);
    }

    ZMContext &Context() { return m_Engine.Context(); }
    ZMERROR Save(const std::string &iPath, BOOL iCompressed) {
        // Set on every call, because Files saves one composition first plain and then compressed,
        // and the mode stays with the context between the two.
        Context().SetFileWriteMode(iCompressed ? kCompressed : 0);
        ZMFile file(&Context());
        ZMERROR result = file.StartSave(iPath.c_str(), kAllFlags);
        // A failed StartSave skips both the loop and EndSave, and its error is what the caller
        // gets.
        for (size_t i = 0; result == ZMERR_OK && i < m_Saved.size(); ++i)
            file.SaveObject(m_Saved[i], kAllFlags);
        return result == ZMERR_OK ? file.EndSave() : result;
    }

private:
    // The cast is unchecked: iClass has to be the class id that belongs to T.
    template <class T> T *New(ZM_CLASSID iClass, const char *iName) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    // Also lists the object for Save. Of the eleven CreateObject calls a unit makes, seven come
    // through here; the two blocks and two links of the script use New and are reached through
    // their graph.
    template <class T> T *Saved(ZM_CLASSID iClass, const char *iName) {
        T *object = New<T>(iClass, iName);
        m_Saved.push_back(object);
        return object;
    }

    ZMMesh *Quad(const char *iName, ZMMaterial *iMaterial) {
        auto *mesh = Saved<ZMMesh>(ZMCID_MESH, iName);
        mesh->SetVertexCount(4);
        mesh->SetFaceCount(2);
        for (int k = 0; k < 4; ++k) {
            // The two bits of k give the corners: 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is
            // (1,1).
            const YxVector position(float(k & 1), float(k >> 1), 0.0f);
            mesh->SetVertexPosition(k, &position);
        }
        // Both triangles share the diagonal from corner 0 to corner 3 and wind the same way.
        mesh->SetFaceVertexIndex(0, 0, 1, 3);
        mesh->SetFaceVertexIndex(1, 0, 3, 2);
        mesh->ApplyGlobalMaterial(iMaterial);
        return mesh;
    }

    ZMBehavior *Script(const char *iName) {
        auto *graph = Saved<ZMBehavior>(ZMCID_BEHAVIOR, iName);
        graph->UseGraph();
        graph->SetType(ZMBEHAVIORTYPE_SCRIPT);
        graph->AddInput("Start");
        ZMBehaviorIO *from = graph->GetInput(0);
        // Each pass links the previous end of the chain to the new block's input: Start to block
        // 0, then block 0's output to block 1. The output of block 1 stays unlinked.
        for (int b = 0; b < 2; ++b) {
            auto *block = New<ZMBehavior>(ZMCID_BEHAVIOR, "Block");
            block->AddInput("In");
            block->AddOutput("Out");
            block->SetPriority(b);
            graph->AddSubBehavior(block);
            auto *link = New<ZMBehaviorLink>(ZMCID_BEHAVIORLINK, nullptr);
            link->SetInBehaviorIO(from);
            link->SetOutBehaviorIO(block->GetInput(0));
            graph->AddSubBehaviorLink(link);
            from = block->GetOutput(0);
        }
        return graph;
    }

    void AddUnit(int iUnit) {
        char name[32];
        // One name serves all the listed objects of a unit and differs from unit to unit. "Unit"
        // with the longest int and the terminator takes 16 bytes, well within the 32.
        snprintf(name, sizeof(name), "Unit%d", iUnit);
        auto *texture = Saved<ZMTexture>(ZMCID_TEXTURE, name);
        texture->Create(8, 8, 32, 0);
        texture->GetBitmapData().SetSaveOptions(ZMBITMAP_RAWDATA);
        auto *material = Saved<ZMMaterial>(ZMCID_MATERIAL, name);
        // Red steps through sevenths and repeats every seven units: unit 9 gets 2/7, about 0.29.
        material->SetDiffuse(YxColor(float(iUnit % 7) / 7.0f, 0.5f, 1.0f, 1.0f));
        material->SetTexture(texture);
        auto *entity = Saved<ZM3dEntity>(ZMCID_3DENTITY, name);
        // Quad lists the mesh while the entity is already listed, so the save order of a unit is
        // texture, material, entity, mesh, script, group, array.
        entity->SetCurrentMesh(Quad(name, material));
        entity->SetPosition(float(iUnit), 0.0f, 0.0f);
        entity->AddScript(Script(name));
        Saved<ZMGroup>(ZMCID_GROUP, name)->AddObject(entity);
        auto *array = Saved<ZMDataArray>(ZMCID_DATAARRAY, name);
        array->InsertColumn(0, ZMARRAYTYPE_INT, "Value");
        array->InsertColumn(1, ZMARRAYTYPE_STRING, "Label");
        for (int row = 0; row < 4; ++row) {
            array->AddRow();
            // No two rows of the composition share a number: unit 3 writes 12 to 15, unit 4 goes
            // on from 16.
            int value = iUnit * 4 + row;
            array->SetElementValue(row, 0, &value);
            array->SetElementStringValue(row, 1, name);
        }
    }

    // Declared first: the engine goes before the link.
    FileLibrary m_Library;
    ZMTestRenderEngine m_Engine;
    std::vector<ZMObject *> m_Saved;
};

// The files of each count, made once for the whole run and removed at its end.
class Files {
public:
    ~Files() {
        // The keys of the map are enough to rebuild both paths. The ".saved" files are not known
        // here; the save benchmark removes its own.
        for (const auto &entry : m_Made) {
            std::remove(PathFor(entry.first, FALSE).c_str());
            std::remove(PathFor(entry.first, TRUE).c_str());
        }
    }
    // The plain file's bytes; both files exist afterwards.
    const std::vector<Bytef> &Plain(int iObjects) {
        auto found = m_Made.find(iObjects);
        if (found != m_Made.end())
            return found->second;
        {
            // The inner block ends the composition, engine included, before the file is read back,
            // so a large scene and its bytes are not held at once.
            Composition composition(iObjects);
            composition.Save(PathFor(iObjects, FALSE), FALSE);
            composition.Save(PathFor(iObjects, TRUE), TRUE);
            m_Level = composition.Context().GetCompressionLevel();
        }
        // A map leaves its elements in place when others are added, so the reference a benchmark
        // holds stays valid after a request for another count.
        return m_Made[iObjects] = ReadFile(PathFor(iObjects, FALSE));
    }
    // Holds zlib's default until Plain() has built a composition; the zlib benchmarks call Plain()
    // first.
    int Level() const { return m_Level; }

private:
    std::map<int, std::vector<Bytef>> m_Made;
    int m_Level = Z_DEFAULT_COMPRESSION;
};

Files &TheFiles() {
    // Created on first use, so a run filtered down to the save benchmark writes none of these
    // files. Its destructor removes them at normal program exit.
    static Files s_Files;
    return s_Files;
}

void BM_CompositionSave(benchmark::State &state) {
    const int objects = int(state.range(0));
    const BOOL compressed = state.range(1) != 0;
    Composition composition(objects);
    // The extra suffix keeps the repeated saves from overwriting the file that the load benchmark
    // reads.
    const std::string path = PathFor(objects, compressed) + ".saved";
    for (auto _ : state)
        if (composition.Save(path, compressed) != ZMERR_OK)
            state.SkipWithError("the save failed");
    const std::vector<Bytef> file = ReadFile(path);
    std::remove(path.c_str());
    state.counters["objects"] = ObjectCount(file);
    state.SetItemsProcessed(state.iterations() * ObjectCount(file));
    // These are the bytes written, so a compressed save reports its packed size. The goals compare
    // times, not these rates.
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_CompositionLoad(benchmark::State &state) {
    const int objects = int(state.range(0));
    const BOOL compressed = state.range(1) != 0;
    // Needed for a compressed load too: this call is what creates both files. The count comes from
    // the plain one in either case.
    const int saved = ObjectCount(TheFiles().Plain(objects));
    const std::string path = PathFor(objects, compressed);
    // Outlives every engine made in the loop, so the library is not started and shut down again in
    // each iteration.
    FileLibrary library;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh engine for each load keeps the objects of earlier iterations from piling up.
        // Making and destroying it is left out of the time.
        auto engine = std::make_unique<ZMTestRenderEngine>();
        PlayerInterface(engine->Context());
        state.ResumeTiming();
        {
            // The block ends the file and the array before the engine whose context they use is
            // destroyed, and counts their clean-up as part of the load.
            ZMFile file(&engine->Context());
            ZMObjectArray loaded;
            if (file.LoadFile(path.c_str(), &loaded, 0) != ZMERR_OK)
                state.SkipWithError("the load failed");
        }
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = saved;
    state.SetItemsProcessed(state.iterations() * saved);
}

void BM_CompositionDeflate(benchmark::State &state) {
    const std::vector<Bytef> &plain = TheFiles().Plain(int(state.range(0)));
    // compressBound gives zlib's worst case, so compress2 cannot run out of room even on bytes
    // that do not shrink.
    std::vector<Bytef> packed(compressBound(uLong(plain.size())));
    for (auto _ : state) {
        // compress2 reads the capacity from size and writes the packed length back, so it has to
        // be set anew each time.
        uLongf size = uLongf(packed.size());
        if (compress2(packed.data(), &size, plain.data(), uLong(plain.size()), TheFiles().Level()) != Z_OK)
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(plain.size()));
}

void BM_CompositionInflate(benchmark::State &state) {
    const std::vector<Bytef> &plain = TheFiles().Plain(int(state.range(0)));
    std::vector<Bytef> packed(compressBound(uLong(plain.size()))), unpacked(plain.size());
    uLongf packedSize = uLongf(packed.size());
    // Packed once, outside the timed loop, at the level the engine uses; the loop measures
    // inflating alone.
    compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), TheFiles().Level());
    for (auto _ : state) {
        uLongf size = uLongf(unpacked.size());
        if (uncompress(unpacked.data(), &size, packed.data(), packedSize) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(unpacked.data());
    }
    // Counts the unpacked bytes, as the deflate benchmark does, so the two rates share a base.
    state.SetBytesProcessed(state.iterations() * int64_t(plain.size()));
}

// The second argument picks plain (0) or compressed (1) and becomes the last part of the name, as
// in "BM_CompositionSave/10000/1", which the goal pairs below have to match.
BENCHMARK(BM_CompositionSave)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositionLoad)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositionDeflate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositionInflate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Plain and compressed saves are both held against deflating the plain file, though a plain save
// packs nothing itself.
ZM_GOAL_PAIR("BM_CompositionSave/10000/0", "BM_CompositionDeflate/10000", 4.0);
ZM_GOAL_PAIR("BM_CompositionSave/10000/1", "BM_CompositionDeflate/10000", 4.0);
ZM_GOAL_PAIR("BM_CompositionSave/100000/0", "BM_CompositionDeflate/100000", 4.0);
ZM_GOAL_PAIR("BM_CompositionSave/100000/1", "BM_CompositionDeflate/100000", 4.0);
// Loads are paired with inflate in the same way, again for both kinds of file.
ZM_GOAL_PAIR("BM_CompositionLoad/10000/0", "BM_CompositionInflate/10000", 4.0);
ZM_GOAL_PAIR("BM_CompositionLoad/10000/1", "BM_CompositionInflate/10000", 4.0);
ZM_GOAL_PAIR("BM_CompositionLoad/100000/0", "BM_CompositionInflate/100000", 4.0);
ZM_GOAL_PAIR("BM_CompositionLoad/100000/1", "BM_CompositionInflate/100000", 4.0);

} // namespace
