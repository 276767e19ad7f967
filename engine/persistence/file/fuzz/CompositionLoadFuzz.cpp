// Fuzzes the loading of damaged compositions: the open (headers, object
// table, dependency table) and the end of the load (data block, objects
// created and loaded, managers' data, included files) on a test context.
// Every object the load made is destroyed after each input, and so are the
// files it stored in the temporary folder. Built twice: composition_load_fuzz
// opens the image in memory; composition_stream_fuzz (FUZZ_THROUGH_STREAM)
// opens it through a foundation stream, a window on a file as archive
// entries are read, with the load flags chosen by the input.
//
// Input: a composition image; through a stream, two bytes first: the size
// of what stands before the window (skipped), then the load flags' choice.
// The seeds are the images the tests build from the format's layout
// (versions 0 to 9, plain and compressed), one saved by the engine's saver
// with a behavior graph, and that save damaged into a graph that lists
// itself as its own sub-behavior.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/persistence/file/tests/CompositionImage.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#if defined(FUZZ_THROUGH_STREAM)
#include "foundation/files/YxSubFile.h"
#endif

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

ZMTestParameterContext &TheParameters() {
    static ZMTestParameterContext *parameters = [] {
        ZMFileLibraryStartUp();
        return new ZMTestParameterContext;
    }();
    return *parameters;
}

ZMContext &Context() {
    return TheParameters().Context();
}

Bytes Stored(ZMStateChunk *iChunk) {
    Bytes stored(iChunk->WriteStoredForm(nullptr));
    iChunk->WriteStoredForm(stored.data());
    ZMDeleteStateChunk(iChunk);
    return stored;
}

Bytes OutputChunk(const char *iName, int iValue) {
    ZMParameterOut *output = static_cast<ZMParameterOut *>(Context().CreateObject(ZMCID_PARAMETEROUT, iName));
    output->SetGUID(GUID_INT);
    output->SetValue(&iValue, sizeof(iValue));
    ZMStateChunk *chunk = output->Save(nullptr, 0xFFFFFFFF);
    Context().DestroyObject(output);
    ZMStateChunk *name = ZMCreateStateChunk(ZMCID_PARAMETEROUT);
    name->StartWrite();
    name->WriteIdentifier(1);
    name->WriteString(iName);
    name->CloseChunk();
    chunk->AddChunkAndDelete(name);
    return Stored(chunk);
}

Bytes BehaviorChunk() {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_BEHAVIOR);
    chunk->StartWrite();
    chunk->SetDataVersion(5);
    chunk->WriteIdentifier(0x20);
    chunk->WriteDword(0x8000);
    chunk->WriteGuid(ZMGUID(0xDEAD, 0xBEEF));
    chunk->WriteDword(1);
    chunk->WriteDword(0);
    chunk->CloseChunk();
    return Stored(chunk);
}

XString TemporaryFolder() {
    XString folder;
    Context().GetPathManager()->GetTemporaryFolder(folder);
    return folder;
}

// Through the engine's saver; unpacked to be damaged where it stored a
// count, and then oIndices receives the file indices of the ids asked.
FuzzInput SaveObject(ZMObject *iObject, const std::vector<ZM_ID> &iIDs = {},
                     std::vector<int> *oIndices = nullptr) {
    const int mode = Context().GetFileWriteMode();
    if (oIndices)
        Context().SetFileWriteMode(0);
    std::string path = std::string(TemporaryFolder().CStr()) + "/seed.zmo";
    ZMFile file(&Context());
    file.StartSave(path.c_str(), 0xFFFFFFFF);
    file.SaveObject(iObject, 0xFFFFFFFF);
    for (ZM_ID id : iIDs)
        oIndices->push_back(file.GetObjectFileIndex(id));
    file.EndSave();
    Context().SetFileWriteMode(mode);
    std::ifstream in(path, std::ios::binary);
    return FuzzInput(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A graph with a sub-behavior, pins and a local, through the engine's saver.
FuzzInput SavedGraph() {
    ZMBehavior *graph = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "script"));
    graph->UseGraph();
    ZMBehavior *block = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "block"));
    graph->AddSubBehavior(block);
    graph->AddInput("In");
    block->AddInput("In");
    graph->CreateLocalParameter("count", GUID_INT);
    FuzzInput saved = SaveObject(graph);
    Context().DestroyObject(graph, 0xFFFFFFFF);
    return saved;
}

// A graph whose list of two sub-behaviors names the graph itself in place
// of the second, as one changed identifier in a saved file makes it.
FuzzInput SelfListingGraph() {
    ZMBehavior *graph = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "script"));
    graph->UseGraph();
    for (int i = 0; i < 2; ++i)
        graph->AddSubBehavior(static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "block")));
    std::vector<int> indices;
    FuzzInput saved = SaveObject(
        graph, {graph->GetSubBehavior(0)->GetID(), graph->GetSubBehavior(1)->GetID(), graph->GetID()},
        &indices);
    Context().DestroyObject(graph, 0xFFFFFFFF);
    const int listed[2] = {indices[0], indices[1]};
    const long at = FuzzFindAfterWord(saved, listed, 1, 2);
    if (at < 0)
        return {};
    FuzzPutWord(saved, at + 4, static_cast<unsigned>(indices[2]));
    return saved;
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    const struct {
        DWORD version;
        bool compress;
    } layouts[] = {{0, false}, {3, false}, {4, false}, {5, false}, {6, false},
                   {7, false}, {8, false}, {8, true},  {9, true}};
    for (const auto &layout : layouts) {
        CompositionImage image;
        image.version = layout.version;
        image.compress = layout.compress;
        image.objects.push_back({7, ZMCID_PARAMETEROUT, "speed", OutputChunk("speed", 42)});
        image.objects.push_back({8, ZMCID_BEHAVIOR, "block", BehaviorChunk()});
        image.objects.push_back({0x80000009, ZMCID_PARAMETER, "short", OutputChunk("short", 1)});
        image.managers.push_back({ZMGUID(0x1234, 0x5678), OutputChunk("manager", 3)});
        image.dependencies.push_back({ZM_PLUGIN_BEHAVIOR_DLL, {ZMGUID(0xDEAD, 0xBEEF)}});
        image.files.push_back({"sky.tga", "pixels"});
        seeds.push_back(image.Build());
    }
    // A packed header block that claims far more than it inflates to.
    CompositionImage claims;
    claims.compress = true;
    claims.headerSizeOverride = 0x7FFFFFF0;
    claims.objects.push_back({7, ZMCID_PARAMETEROUT, "speed", OutputChunk("speed", 42), 0x10000000});
    claims.dependencies.push_back({ZM_PLUGIN_BEHAVIOR_DLL, {ZMGUID(0xDEAD, 0xBEEF)}, 0x08000000});
    seeds.push_back(claims.Build());
    seeds.push_back(SavedGraph());
    if (FuzzInput cyclic = SelfListingGraph(); !cyclic.empty())
        seeds.push_back(cyclic);
    return seeds;
}

void ReleaseLoaded(ZM_ID iHighestBefore) {
    ZMContext &context = Context();
    for (ZM_ID id = static_cast<ZM_ID>(context.GetObjectsCount()); id > iHighestBefore; --id)
        if (ZMObject *object = context.GetObject(id))
            context.DestroyObject(object);
    std::error_code ignored;
    for (auto &entry : std::filesystem::directory_iterator(TemporaryFolder().CStr(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

#if defined(FUZZ_THROUGH_STREAM)
// What the flags' choice gives.
const ZMDWORD kLoadFlags[] = {ZM_FILE_CHECKPLUGINS, ZM_FILE_CHECKPLUGINS | ZM_FILE_DYNAMIC,
                              ZM_FILE_CHECKPLUGINS | ZM_FILE_ONLYBEHAVIORS,
                              ZM_FILE_CHECKPLUGINS | ZM_FILE_RESOLVECLASHES | ZM_FILE_LINKANIMATIONS};

std::vector<FuzzInput> MakeStreamSeeds() {
    std::vector<FuzzInput> seeds;
    unsigned char choice = 0;
    for (const FuzzInput &image : MakeSeeds()) {
        const unsigned char skipped = choice % 3 == 0 ? 5 : 0;
        FuzzInput input = {skipped, static_cast<unsigned char>(choice++ % 4)};
        input.insert(input.end(), skipped, 0xA5);
        input.insert(input.end(), image.begin(), image.end());
        seeds.push_back(input);
    }
    return seeds;
}

// In the temporary folder, emptied after each input.
std::string StreamPath() {
    return std::string(TemporaryFolder().CStr()) + "/stream-input";
}

void Load(ZMFile &ioFile, const unsigned char *iData, size_t iSize) {
    if (iSize < 2)
        return;
    const std::string path = StreamPath();
    if (FILE *out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(iData + 2, 1, iSize - 2, out);
        std::fclose(out);
    }
    YxFile file;
    YxSubFile window;
    const int skipped = iData[0];
    if (!file.Open(path.c_str(), YXFILE_READ) || !window.Open(&file, skipped, file.Size() - skipped))
        return;
    const ZMERROR opened = ioFile.OpenStream(&window, kLoadFlags[iData[1] % 4]);
    if (opened == ZMERR_OK || opened == ZMERR_MISSINGPLUGINS)
        ioFile.EndLoad(nullptr);
}
#else
void Load(ZMFile &ioFile, const unsigned char *iData, size_t iSize) {
    std::vector<unsigned char> image(iData, iData + iSize);
    ZMERROR opened = ioFile.OpenMemory(image.data(), static_cast<int>(image.size()), ZM_FILE_CHECKPLUGINS);
    if (opened == ZMERR_OK || opened == ZMERR_MISSINGPLUGINS)
        ioFile.EndLoad(nullptr);
}
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
#if defined(FUZZ_THROUGH_STREAM)
    FuzzWriteSeedsWhenAsked(MakeStreamSeeds);
#else
    FuzzWriteSeedsWhenAsked(MakeSeeds);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    ZMContext &context = Context();
    const ZM_ID before = static_cast<ZM_ID>(context.GetObjectsCount());
    {
        ZMFile file(&context);
        Load(file, iData, iSize);
    }
    ReleaseLoaded(before);
    return 0;
}
