// Fuzzes the loading of objects from damaged chunks: the object's own part
// and the object-id arrays that classes keep, during a composition load
// (ids through the load remap table) and outside one.
//
// Input: one byte, the size of the load remap table (0: no load in
// progress), then the stored form of the object's chunk.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestObject.h"

#include <memory>

namespace {

// One context for the whole run: each input leaves it as it found it.
struct Engine {
    Engine() {
        registry.RegisterCoreTree();
        ZMInstallCoreChunkServices();
        context.reset(new ZMTestContext);
        for (int i = 0; i < 4; ++i)
            objects[i] = ZMTestObject::Create(context.get(), ZMCID_OBJECT, "resident");
    }
    ZMTestClassRegistry registry;
    std::unique_ptr<ZMTestContext> context;
    ZMObject *objects[4];
};

Engine &TheEngine() {
    static Engine engine;
    return engine;
}

std::vector<FuzzInput> MakeSeeds() {
    Engine &engine = TheEngine();
    std::vector<FuzzInput> seeds;
    for (ZM_OBJECT_SHOWOPTION show : {ZMSHOW, ZMHIDE, ZMHIERARCHICALHIDE}) {
        engine.objects[0]->Show(show);
        ZMStateChunk *chunk = engine.objects[0]->Save(nullptr, 0);
        XObjectArray ids;
        for (ZMObject *object : engine.objects)
            ids.PushBack(object->GetID());
        chunk->WriteIdentifier(0x1000);
        ids.Save(chunk, engine.context.get());
        chunk->CloseChunk();
        FuzzInput input = {static_cast<unsigned char>(show == ZMHIDE ? 0 : 8)};
        FuzzInput stored(chunk->WriteStoredForm(nullptr));
        chunk->WriteStoredForm(stored.data());
        FuzzAppend(input, stored.data(), stored.size());
        seeds.push_back(input);
        ZMDeleteStateChunk(chunk);
    }
    engine.objects[0]->Show(ZMSHOW);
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
    Engine &engine = TheEngine();
    ZMObjectManager *manager = engine.context->GetObjectManager();
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    if (chunk->ReadStoredForm(iData + 1, static_cast<int>(iSize - 1))) {
        if (iData[0]) {
            manager->StartLoadRemap(iData[0]);
            for (int i = 0; i < iData[0]; ++i)
                manager->SetLoadedObject(engine.objects[i % 4], i);
            chunk->RemapObjects(engine.context.get());
            manager->EndLoadRemap();
        }
        ZMObject *object = ZMTestObject::Create(engine.context.get(), ZMCID_OBJECT, "loaded");
        object->Load(chunk, nullptr);
        XObjectArray ids;
        if (chunk->SeekIdentifier(0x1000))
            ids.Load(chunk);
        ids.Check(engine.context.get());
        for (int i = 0; i < ids.Size(); ++i)
            ids.GetObject(engine.context.get(), i);
        ZMStateChunk *saved = object->Save(nullptr, 0);
        ids.Save(saved, engine.context.get());
        ZMDeleteStateChunk(saved);
        engine.context->DestroyObject(object);
    }
    ZMDeleteStateChunk(chunk);
    return 0;
}
