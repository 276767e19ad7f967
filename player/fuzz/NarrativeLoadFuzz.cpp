// Fuzzes the narrative loader blocks (Sound Load, Sprite Load, Texture Load)
// in the player's engine: the block reads a damaged file through the reader
// the player's plug-ins give for its extension, at once or on its worker
// thread, and applies what was read to a wave sound, a sprite or a texture.
// Each input's objects are destroyed after it (a reset stops the worker).
//
// Input: one byte choosing the block (bits 0-1), the file's extension (bits
// 2-5), the worker thread (bit 6) and the slot or streaming (bit 7), then
// the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "blocks/narratives/NarrativesLibrary.h"
#include "blocks/narratives/NarrativesLoadRequests.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMPluginManager.h"
#include "player/fuzz/PlayerFuzzEngine.h"
#include "render/engine/ZMRenderClassIds.h"

#include <thread>

namespace {

struct Loader {
    ZMGUID declaration;
    ZM_CLASSID target;
};
const Loader kLoaders[] = {{ZM_SOUNDLOAD_GUID, ZMCID_WAVESOUND},
                           {ZM_SPRITELOAD_GUID, ZMCID_SPRITE},
                           {ZM_TEXTURELOAD_GUID, ZMCID_TEXTURE}};
constexpr int kLoaderCount = sizeof(kLoaders) / sizeof(kLoaders[0]);
const char *const kExtensions[] = {"bmp", "tga", "pcx", "tif", "jpg", "png", "wav", "mp3"};
constexpr int kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);
// The block's locals: its worker, its request, its thread setting.
enum { kRequestLocal = 1, kThreadSetting = 2 };
constexpr float kFrameMs = 20.0f;

unsigned char Choice(int iLoader, int iExtension, bool iThreaded, bool iSecond) {
    return static_cast<unsigned char>(iLoader | iExtension << 2 | (iThreaded ? 0x40 : 0) |
                                      (iSecond ? 0x80 : 0));
}

template <class T>
void SetInput(ZMContext *iContext, ZMBehavior *iBlock, int iInput, ZMGUID iType, const T *iValue, int iSize) {
    ZMParameterLocal *source = iContext->CreateParameterLocal("Source", iType);
    source->SetValue(iValue, iSize);
    iBlock->GetInputParameter(iInput)->SetDirectSource(source);
}

// The block acting on the object, owned by a behavioral object of the current level.
ZMBehavior *NewLoader(ZMContext *iContext, const Loader &iLoader, ZMObject *iTarget, const std::string &iFile,
                      unsigned char iChoice) {
    auto *level = static_cast<ZMLevel *>(iContext->CreateObject(ZMCID_LEVEL, "Level"));
    iContext->SetCurrentLevel(level);
    level->LaunchScene(nullptr);
    auto *owner = static_cast<ZMBeObject *>(iContext->CreateObject(ZMCID_BEOBJECT, "Owner"));
    level->AddObject(owner);
    auto *block = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, "Loader"));
    if (block->InitFromGuid(iLoader.declaration) != ZMERR_OK || block->UseTarget(TRUE) != ZMERR_OK)
        return nullptr;
    const ZM_ID target = iTarget->GetID();
    ZMParameterLocal *source = iContext->CreateParameterLocal("Target Source", GUID_OBJECT);
    source->SetValue(&target, sizeof(target));
    block->GetTargetParameter()->SetDirectSource(source);
    block->SetOwner(owner);
    SetInput(iContext, block, 0, GUID_STRING, iFile.c_str(), static_cast<int>(iFile.size() + 1));
    if (iLoader.target == ZMCID_WAVESOUND) {
        const BOOL streamed = (iChoice & 0x80) != 0;
        SetInput(iContext, block, 1, GUID_BOOL, &streamed, sizeof(streamed));
    } else {
        const int slot = iChoice >> 7;
        SetInput(iContext, block, 1, GUID_INT, &slot, sizeof(slot));
    }
    const BOOL threaded = (iChoice & 0x40) != 0;
    block->SetLocalParameterValue(kThreadSetting, &threaded, sizeof(threaded));
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    return block;
}

// Both requests start with the same fields up to "done".
bool WorkerDone(ZMBehavior *iBlock, BOOL iSound) {
    void *request = nullptr;
    iBlock->GetLocalParameterValue(kRequestLocal, &request);
    if (!request)
        return true;
    return iSound ? static_cast<Narratives::SoundLoadRequest *>(request)->m_Done.load() != 0
                  : static_cast<Narratives::ImageLoadRequest *>(request)->m_Done.load() != 0;
}

// The frame that starts the load, then, while the worker reads, the frames
// that wait for it, and the one that applies what it read.
void Run(ZMContext *iContext, ZMBehavior *iBlock, BOOL iSound) {
    iContext->GetBehaviorContext().DeltaTime = kFrameMs;
    iBlock->ActivateInput(0);
    if (iBlock->Execute(kFrameMs) != ZMBR_ACTIVATENEXTFRAME)
        return;
    while (!WorkerDone(iBlock, iSound))
        std::this_thread::yield();
    iBlock->Execute(kFrameMs);
}

std::string FilePath(int iExtension) {
    return PlayerFuzzEngine::Instance().Folder() + "loaded." + kExtensions[iExtension];
}

// Seeds: each reader's save of a small picture (on every block that takes
// images), small wave files (one at 2^30 Hz), MPEG audio frames that change
// their channels, alone and in a wave file; each at once and on the worker.

int ExtensionIndex(const char *iExtension) {
    for (int i = 0; i < kExtensionCount; ++i)
        if (std::string(kExtensions[i]) == iExtension)
            return i;
    return 0;
}

FuzzInput SavedPicture(const char *iExtension) {
    ZMBitmapReader *reader =
        static_cast<ZMBitmapReader *>(ZMGetPluginManager()->GetBitmapReader(ZMFileExtension(iExtension)));
    if (!reader)
        return {};
    unsigned pixels[6 * 5];
    for (int i = 0; i < 30; ++i)
        pixels[i] = 0xFF000000u | static_cast<unsigned>(i * 0x070503);
    const YxImageDesc desc = YxMakeImageDesc(_32_ARGB8888, 6, 5, reinterpret_cast<BYTE *>(pixels));
    void *block = nullptr;
    const int size = reader->SaveMemory(&block, desc, reader->GetDefaultProperties());
    FuzzInput file;
    if (size > 0)
        file.assign(static_cast<unsigned char *>(block), static_cast<unsigned char *>(block) + size);
    reader->FreeBuffer(block);
    reader->Release();
    return file;
}

// Silent MPEG-1 layer III frames at 128 kbit/s and 44.1 kHz: stereo, then
// mono, as a damaged stream changes its layout between frames.
FuzzInput Mp3Frames() {
    FuzzInput frames;
    for (unsigned char mode : {0x44, 0x44, 0x44, 0xC4, 0xC4, 0x44}) {
        const size_t start = frames.size();
        frames.insert(frames.end(), {0xFF, 0xFB, 0x90, mode});
        frames.resize(start + 417, 0);
    }
    return frames;
}

std::vector<FuzzInput> MakeSeeds() {
    PlayerFuzzEngine::Instance();
    std::vector<FuzzInput> seeds;
    for (const char *extension : {"bmp", "tga", "tif", "jpg", "png"}) {
        const FuzzInput picture = SavedPicture(extension);
        if (picture.empty())
            continue;
        for (int loader : {1, 2})
            for (bool threaded : {false, true}) {
                FuzzInput input = {Choice(loader, ExtensionIndex(extension), threaded, threaded)};
                FuzzAppend(input, picture.data(), picture.size());
                seeds.push_back(input);
            }
    }
    const FuzzWaveFormat pcm, law = {7, 1, 8000, 8}, rate = {1, 2, 1073741824, 16};
    for (const FuzzWaveFormat &format : {pcm, law, rate})
        for (bool threaded : {false, true}) {
            const FuzzInput wave = FuzzWaveFile(format, 2000);
            FuzzInput input = {Choice(0, ExtensionIndex("wav"), threaded, !threaded)};
            FuzzAppend(input, wave.data(), wave.size());
            seeds.push_back(input);
        }
    // The frames alone, and inside a wave file of format 0x55.
    const FuzzInput mp3 = Mp3Frames();
    const FuzzWaveFormat layer3 = {0x55, 2, 44100, 0};
    const FuzzInput wrapped = FuzzWaveFile(layer3, 0, &mp3);
    for (const auto &[extension, file] : {std::pair{"mp3", &mp3}, std::pair{"wav", &wrapped}})
        for (bool threaded : {false, true}) {
            FuzzInput input = {Choice(0, ExtensionIndex(extension), threaded, false)};
            FuzzAppend(input, file->data(), file->size());
            seeds.push_back(input);
        }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    if (iSize < 1)
        return 0;
    PlayerFuzzEngine &engine = PlayerFuzzEngine::Instance();
    ZMContext *context = engine.GetContext();
    const Loader &loader = kLoaders[(iData[0] & 3) % kLoaderCount];
    const std::string path = FilePath((iData[0] >> 2 & 15) % kExtensionCount);
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(iData + 1, 1, iSize - 1, file);
        std::fclose(file);
    }
    if (ZMObject *target = context->CreateObject(loader.target, "Target"))
        if (ZMBehavior *block = NewLoader(context, loader, target, path, iData[0]))
            Run(context, block, loader.target == ZMCID_WAVESOUND);
    engine.Clear();
    return 0;
}
