// Makes the sample composition the player plays by default: a level with a
// background colour and the content of SampleScene, saved through the
// engine's own save path with the player's plug-ins, so that the player
// finds every one it names.
//
//   tundrel_sample <path>

#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/file/ZMFile.h"
#include "player/CPlayerBackends.h"
#include "player/CPlayerEngine.h"
#include "player/sample/SampleScene.h"

#include <cstdio>

namespace {

ZMERROR Save(ZMContext *iContext, const char *iPath) {
    auto *level = static_cast<ZMLevel *>(iContext->CreateObject(ZMCID_LEVEL, "Level"));
    if (!level)
        return ZMERR_INVALIDPARAMETER;
    if (ZMScene *scene = level->GetLevelScene())
        scene->SetBackgroundColor(kSampleBackground);
    ZMERROR result = BuildSampleScene(iContext, level);
    if (result != ZMERR_OK)
        return result;
    ZMFile *file = iContext->CreateZMFile();
    result = file->StartSave(iPath, 0);
    // The content goes with the level, as its scene's objects and what they use.
    if (result == ZMERR_OK)
        result = file->SaveObject(level, 0xFFFFFFFF);
    const ZMERROR end = file->EndSave();
    iContext->DeleteZMFile(file);
    return result != ZMERR_OK ? result : end;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <composition to write>\n", argv[0]);
        return 2;
    }
    CPlayerSelectBackends(FALSE);
    ZMStartUp();
    ZMFileLibraryStartUp();
    CPlayerEngine::Instance()->RegisterPlugins(ZMGetPluginManager());
    ZMContext *context = nullptr;
    ZMERROR result = ZMCreateContext(&context, nullptr, nullptr);
    if (result == ZMERR_OK && context)
        result = Save(context, argv[1]);
    if (context)
        ZMCloseContext(context);
    ZMFileLibraryShutdown();
    ZMShutdown();
    if (result != ZMERR_OK) {
        fprintf(stderr, "%s: the composition was not saved (%d)\n", argv[1], int(result));
        return 1;
    }
    return 0;
}
