// Frame steps while a Texture Load block reads a 4096 x 4096 PNG: with its
// worker thread the frames go on while the file is read; without it the
// frame that loads waits for the whole file. Idle frames are the reference.
// A frame is a chain of 200 building blocks and the loader block's poll.
// Reports frame steps per second.
#include "blocks/narratives/NarrativesLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "platform/testing/ScratchFolder.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMTexture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// LoadScene sets up the engine, writes a picture to a scratch folder, and builds a chain of blocks
// and a separate loader block. Frame runs the chain and then the loader, and tells whether the
// loader wants another frame. The idle benchmark never starts a load, the threaded one steps
// frames until the loader is done, and the unthreaded one gives each load a single frame.
// SetThreaded comes before the first StartLoad, and Clear follows each load so that Loaded speaks
// for the next one only.
constexpr int kSide = 4096;
constexpr int kChainBlocks = 200;
constexpr int kUseThread = 2;

// Does nothing but pass the signal on, so the chain's time is the cost of running the graph
// itself.
int PassOn(const ZMBehaviorContext &iContext) {
    iContext.Behavior->ActivateOutput(0);
    return 0;
}

// A context with the narrative blocks, the PNG reader, a texture, a chain of
// blocks and a Texture Load block reading a large PNG.
class LoadScene {
public:
    LoadScene() : m_Link(ZMGetBehaviorLibraryLink()) {
        ZMPluginManager *plugins = ZMGetPluginManager();
        for (const char *category : {"Bitmap Readers", "Sound Readers", "Model Readers", "Managers",
                                     "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"})
            plugins->AddCategory(category);
        plugins->RegisterStaticPlugin(0, PngReader::ZMGetPluginInfo(0), nullptr, PngReader::ZMGetReader);
        plugins->RegisterStaticLibrary("PNG Reader", 1);
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMBehaviorLibraryStartUp();
        ZM2_3D::RegisterRenderClasses();
        ZMInstallCoreChunkServices();
        // The context is made only after the classes are registered, since the scene's behaviors,
        // links and parameters are then created through it.
        m_Context = std::make_unique<ZMTestContext>();
        m_Context->FinishCreation();
        XObjectDeclarationArray declarations;
        Narratives::RegisterBehaviorDeclarations(&declarations);
        // A declaration that the registry refuses is deleted here; an accepted one is left to the
        // registry.
        for (int i = 0; i < declarations.Size(); ++i)
            if (ZMInsertObjectDeclaration(declarations[i]) != ZMERR_OK)
                delete declarations[i];
        // The picture comes first because it sets m_Path, which BuildLoader copies into the
        // block's file parameter.
        WritePicture();
        BuildChain();
        BuildLoader();
    }
    ~LoadScene() {
        // The loader gets its reset callback while it and the context still exist. The
        // declarations and plugins go last, after the context whose blocks were set up from them.
        m_Loader->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
        m_Context->ClearAll();
        m_Context.reset();
        ZMClearObjectDeclarations();
        ZMGetPluginManager()->Clean();
    }

    void SetThreaded(BOOL iThreaded) {
        m_Loader->SetLocalParameterValue(kUseThread, &iThreaded, sizeof(iThreaded));
        // Storing the value does not by itself tell the block; the callback lets it react to the
        // changed setting.
        m_Loader->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    }
    // Only raises the input. The loader acts on it in the next Frame.
    void StartLoad() { m_Loader->ActivateInput(0); }
    // One frame: the chain, then the loader while it is busy. TRUE while
    // the loader waits for its worker.
    BOOL Frame() {
        m_Chain->ActivateInput(0);
        m_Chain->Activate(TRUE);
        m_Chain->Execute(16);
        // The loader is not part of the chain's graph, so it is executed by hand, in idle frames
        // too. That puts its cost into the reference as well.
        return m_Loader->Execute(16) == ZMBR_ACTIVATENEXTFRAME;
    }
    BOOL Loaded() const { return m_Loader->IsOutputActive(0); }
    void Clear() {
        // Both outputs are lowered: an output 0 left active would make Loaded report success for a
        // later load that failed.
        m_Loader->ActivateOutput(0, FALSE);
        m_Loader->ActivateOutput(1, FALSE);
    }

private:
    void WritePicture() {
        std::vector<DWORD> pixels(size_t(kSide) * kSide);
        DWORD seed = 12345;
        for (DWORD &pixel : pixels) {
            // A fixed seed gives the same picture on every run, and its noise leaves the PNG
            // compression little to gain. The product wraps at 32 bits. The first step gives
            // 2,644,521,496; shifted right by 8 that is 0x9DA032, and with full alpha the pixel is
            // 0xFF9DA032.
            seed = seed * 214013 + 2531011;
            pixel = 0xFF000000 | (seed >> 8);
        }
        const YxImageDesc image =
            YxMakeImageDesc(_32_ARGB8888, kSide, kSide, reinterpret_cast<BYTE *>(pixels.data()));
        ZMBitmapReaderPtr writer(static_cast<ZMBitmapReader *>(PngReader::ZMGetReader(0)));
        m_Path = m_Folder / "large.png";
        writer->SaveFile(m_Path.c_str(), image, nullptr);
    }
    void BuildChain() {
        m_Chain = static_cast<ZMBehavior *>(m_Context->CreateObject(ZMCID_BEHAVIOR, "Chain"));
        m_Chain->UseGraph();
        m_Chain->AddInput("Start");
        // The first link starts at the chain's own input; each later one starts at the output of
        // the block before. The last block's output stays unlinked.
        ZMBehaviorIO *previous = m_Chain->GetInput(0);
        for (int i = 0; i < kChainBlocks; ++i) {
            auto *block = static_cast<ZMBehavior *>(m_Context->CreateObject(ZMCID_BEHAVIOR, "Block"));
            block->AddInput("In");
            block->AddOutput("Out");
            block->SetFunction(PassOn);
            m_Chain->AddSubBehavior(block);
            auto *link = static_cast<ZMBehaviorLink *>(m_Context->CreateObject(ZMCID_BEHAVIORLINK));
            // With no delay on any link, one signal passes through all 200 blocks within a single
            // Execute.
            link->SetActivationDelay(0);
            link->SetCountdown(0);
            link->SetInBehaviorIO(previous);
            link->SetOutBehaviorIO(block->GetInput(0));
            m_Chain->AddSubBehaviorLink(link);
            previous = block->GetOutput(0);
        }
    }
    void BuildLoader() {
        auto *texture =
            new (ZMAllocateObjectBlock(m_Context.get(), sizeof(ZMTexture))) ZMTexture(m_Context.get());
        // The texture is constructed in place rather than through CreateObject, so it is entered
        // in the object manager by hand. The target parameter below refers to it by id.
        m_Context->GetObjectManager()->RecordNewObject(texture);
        m_Loader = static_cast<ZMBehavior *>(m_Context->CreateObject(ZMCID_BEHAVIOR, "Texture Load"));
        m_Loader->InitFromGuid(ZM_TEXTURELOAD_GUID);
        m_Loader->UseTarget(TRUE);
        ZMParameterLocal *target = m_Context->CreateParameterLocal("Target", GUID_OBJECT);
        ZM_ID id = texture->GetID();
        target->SetValue(&id, sizeof(id));
        m_Loader->GetTargetParameter()->SetDirectSource(target);
        ZMParameterLocal *file = m_Context->CreateParameterLocal("File", GUID_STRING);
        // The size includes the terminating zero of the string.
        file->SetValue(m_Path.c_str(), int(m_Path.size() + 1));
        m_Loader->GetInputParameter(0)->SetDirectSource(file);
    }

    // Declared first and so destroyed last: the folder outlives the context and the loader that
    // reads from it.
    ScratchFolder m_Folder;
    std::string m_Path;
    ZMTestClassRegistry m_Registry;
    ZMScopedBehaviorLibraryLink m_Link;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMBehavior *m_Chain = nullptr;
    ZMBehavior *m_Loader = nullptr;
};

void Report(benchmark::State &iState, int64_t iFrames) {
    // A rate counter is divided by the measured time: 200 frames in 2 seconds are reported as 100.
    iState.counters["frames/s"] = benchmark::Counter(double(iFrames), benchmark::Counter::kIsRate);
}

void BM_IdleFrames(benchmark::State &iState) {
    LoadScene scene;
    int64_t frames = 0;
    for (auto _ : iState) {
        scene.Frame();
        ++frames;
    }
    Report(iState, frames);
}

// Each iteration is one load: frames step until the picture is in.
void BM_FramesDuringThreadedLoad(benchmark::State &iState) {
    LoadScene scene;
    scene.SetThreaded(TRUE);
    int64_t frames = 0;
    for (auto _ : iState) {
        scene.StartLoad();
        // The frame is counted before it runs, so the one that finishes the load is included.
        // Three busy frames and a final one make 4.
        do
            ++frames;
        while (scene.Frame());
        if (!scene.Loaded())
            iState.SkipWithError("the picture did not load");
        scene.Clear();
    }
    Report(iState, frames);
}

void BM_FramesDuringUnthreadedLoad(benchmark::State &iState) {
    LoadScene scene;
    scene.SetThreaded(FALSE);
    int64_t frames = 0;
    for (auto _ : iState) {
        scene.StartLoad();
        // The result is not needed: without the worker this one frame does the whole load, and
        // Loaded confirms it.
        scene.Frame();
        ++frames;
        if (!scene.Loaded())
            iState.SkipWithError("the picture did not load");
        scene.Clear();
    }
    Report(iState, frames);
}

BENCHMARK(BM_IdleFrames)->Unit(benchmark::kMicrosecond);
// Measured by the wall clock, because the CPU time of the main thread would leave out what the
// worker does.
BENCHMARK(BM_FramesDuringThreadedLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramesDuringUnthreadedLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
