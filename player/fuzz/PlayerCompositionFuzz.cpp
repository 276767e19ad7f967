// Fuzzes the player's loading and playing of damaged compositions with every
// plug-in of the player registered: the file is loaded as the player loads
// its composition (from disk, animations linked, plug-ins checked), its
// level started and a few frames played and drawn on the NULL rasterizer,
// then everything it made is destroyed.
//
// Input: a composition file. The seeds are the sample composition the
// player plays by default, plain and compressed, copies damaged where a
// crate's mesh and the sleeve's skin store their counts, a script listing
// itself as its own sub-behavior and a data array without columns claiming
// 2^31 - 1 rows.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/file/ZMFile.h"
#include "player/fuzz/PlayerFuzzEngine.h"
#include "player/sample/SampleScene.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <fstream>
#include <iterator>

namespace {

constexpr int kFrames = 4;

std::string InputPath() {
    return PlayerFuzzEngine::Instance().Folder() + "composition.zmo";
}

FuzzInput ReadFile(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    return FuzzInput(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZM3dEntity *Entity(ZMContext *iContext, const char *iName) {
    return static_cast<ZM3dEntity *>(iContext->GetObjectByNameAndParentClass(iName, ZMCID_3DENTITY, nullptr));
}

// Where the seeds are damaged: the first vertex of a mesh or of a skin,
// after the vertex count.
struct Marker {
    float position[3] = {};
    unsigned count = 0;
};

void Mark(Marker &oMarker, const YxVector &iPosition, int iCount) {
    oMarker.position[0] = iPosition.x;
    oMarker.position[1] = iPosition.y;
    oMarker.position[2] = iPosition.z;
    oMarker.count = static_cast<unsigned>(iCount);
}

struct Sample {
    FuzzInput plain;
    FuzzInput packed;
    Marker mesh;
    Marker skin;
};

// Through the engine's saver; oIndices, when given, receives the file
// indices of the ids asked.
FuzzInput Save(ZMContext *iContext, ZMObject *iObject, int iWriteMode, const std::vector<ZM_ID> &iIDs = {},
               std::vector<int> *oIndices = nullptr) {
    const int mode = iContext->GetFileWriteMode();
    iContext->SetFileWriteMode(iWriteMode);
    ZMFile file(iContext);
    const std::string path = InputPath();
    const BOOL saved =
        file.StartSave(path.c_str(), 0) == ZMERR_OK && file.SaveObject(iObject, 0xFFFFFFFF) == ZMERR_OK;
    for (ZM_ID id : iIDs)
        oIndices->push_back(file.GetObjectFileIndex(id));
    const BOOL ended = file.EndSave() == ZMERR_OK;
    iContext->SetFileWriteMode(mode);
    return saved && ended ? ReadFile(path) : FuzzInput();
}

Sample SaveSample() {
    PlayerFuzzEngine &engine = PlayerFuzzEngine::Instance();
    ZMContext *context = engine.GetContext();
    Sample sample;
    auto *level = static_cast<ZMLevel *>(context->CreateObject(ZMCID_LEVEL, "Level"));
    if (ZMScene *scene = level->GetLevelScene())
        scene->SetBackgroundColor(kSampleBackground);
    if (BuildSampleScene(context, level) != ZMERR_OK)
        return sample;
    if (ZM3dEntity *crate = Entity(context, kSampleCrates[0]); crate && crate->GetCurrentMesh()) {
        YxVector first;
        crate->GetCurrentMesh()->GetVertexPosition(0, &first);
        Mark(sample.mesh, first, crate->GetCurrentMesh()->GetVertexCount());
    }
    if (ZM3dEntity *sleeve = Entity(context, kSampleSleeve); sleeve && sleeve->GetSkin()) {
        Mark(sample.skin, *sleeve->GetSkin()->Vertex(0)->RestPosition(), sleeve->GetSkin()->VertexCount());
    }
    sample.plain = Save(context, level, 0);
    sample.packed = Save(context, level, ZM_FILE_COMPRESSED);
    engine.Clear();
    return sample;
}

// A data array without columns whose rows section claims 2^31 - 1 rows (the
// count stands after the section's identifier and link, before the next
// section's identifier).
FuzzInput RowsWithoutColumns() {
    PlayerFuzzEngine &engine = PlayerFuzzEngine::Instance();
    ZMContext *context = engine.GetContext();
    ZMObject *table = context->CreateObject(ZMCID_DATAARRAY, "Table");
    FuzzInput saved = table ? Save(context, table, 0) : FuzzInput();
    engine.Clear();
    const unsigned nextSection = 0x4000;
    const long at = FuzzFindAfterWord(saved, nextSection, 3, 0x2000);
    if (at < 0)
        return {};
    FuzzPutWord(saved, at - 4, 0x7FFFFFFF);
    return saved;
}

// An object's script whose list of two sub-behaviors names the script
// itself in place of the second, as one changed identifier in a saved file
// makes it.
FuzzInput SelfListingScript() {
    PlayerFuzzEngine &engine = PlayerFuzzEngine::Instance();
    ZMContext *context = engine.GetContext();
    auto *owner = static_cast<ZMBeObject *>(context->CreateObject(ZMCID_BEOBJECT, "Owner"));
    auto *script = static_cast<ZMBehavior *>(context->CreateObject(ZMCID_BEHAVIOR, "Script"));
    script->UseGraph();
    for (int i = 0; i < 2; ++i)
        script->AddSubBehavior(static_cast<ZMBehavior *>(context->CreateObject(ZMCID_BEHAVIOR, "Block")));
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    owner->AddScript(script);
    std::vector<int> indices;
    FuzzInput saved = Save(
        context, owner, 0,
        {script->GetSubBehavior(0)->GetID(), script->GetSubBehavior(1)->GetID(), script->GetID()}, &indices);
    engine.Clear();
    const int listed[2] = {indices[0], indices[1]};
    const long at = FuzzFindAfterWord(saved, listed, 1, 2);
    if (at < 0)
        return {};
    FuzzPutWord(saved, at + 4, static_cast<unsigned>(indices[2]));
    return saved;
}

// The copy with the word iWordsBack before the marker's position replaced,
// found where the marker's count stands iCountBack words before it.
void AddDamaged(std::vector<FuzzInput> &ioSeeds, const FuzzInput &iFile, const Marker &iMarker,
                int iCountBack, int iWordsBack, unsigned iValue) {
    FuzzInput damaged = iFile;
    const long at = FuzzFindAfterWord(damaged, iMarker.position, iCountBack, iMarker.count);
    if (at < 0)
        return;
    FuzzPutWord(damaged, at - 4 * iWordsBack, iValue);
    ioSeeds.push_back(damaged);
}

std::vector<FuzzInput> MakeSeeds() {
    const Sample sample = SaveSample();
    std::vector<FuzzInput> seeds = {sample.plain, sample.packed};
    // A vertex block of 2^30 + 1 words: 4 * words wraps below the block's size.
    AddDamaged(seeds, sample.plain, sample.mesh, 3, 1, 0x40000002u);
    // A skin of 2^30 + 1 vertices: the size of their records wraps.
    AddDamaged(seeds, sample.plain, sample.skin, 2, 2, 0x40000001u);
    for (const FuzzInput &damaged : {SelfListingScript(), RowsWithoutColumns()})
        if (!damaged.empty())
            seeds.push_back(damaged);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    PlayerFuzzEngine &engine = PlayerFuzzEngine::Instance();
    const std::string path = InputPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(iData), static_cast<std::streamsize>(iSize));
    }
    if (engine.LoadComposition(path.c_str()) == ZMERR_OK)
        engine.PlayLevel(kFrames);
    engine.Clear();
    return 0;
}
