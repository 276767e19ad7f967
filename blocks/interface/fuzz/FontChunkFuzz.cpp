// Fuzzes the font manager's chunk: the fonts read back from a damaged
// chunk, their character tables rebuilt after the load, and the fonts saved
// again. Each input has a context of its own; the texture that the seeds'
// fonts name is made first, so that their references hold.
//
// Input: the stored form of the chunk.

#include "foundation/testing/YxFuzzSeeds.h"

#include "blocks/interface/ZMFontManager.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <memory>
#include <string>

namespace {

struct Fonts {
    Fonts() {
        texture = static_cast<ZMTexture *>(engine.Context().CreateObject(ZMCID_TEXTURE, "Font"));
        texture->Create(32, 32, 32, 0);
        manager = new ZMFontManager(&engine.Context());
        // The chunk needs the font type, not the list of the system's faces,
        // which takes seconds to make under the sanitizers.
        manager->RegisterFontTypeEnum();
    }
    ZMTestRenderEngine engine;
    ZMTexture *texture = nullptr;
    ZMFontManager *manager = nullptr;
};

FuzzInput Stored(ZMStateChunk *iChunk) {
    FuzzInput bytes(iChunk ? iChunk->WriteStoredForm(nullptr) : 0);
    if (iChunk)
        iChunk->WriteStoredForm(bytes.data());
    return bytes;
}

std::vector<FuzzInput> MakeSeeds() {
    Fonts fonts;
    YxRect rect(0, 0, 32, 32);
    Yx2DVector grid(4, 4);
    fonts.manager->CreateTextureFont("Fixed", fonts.texture, &rect, &grid, TRUE, 32, 0.3f);
    fonts.manager->CreateTextureFont(std::string(200, 'L').c_str(), fonts.texture, &rect, &grid, FALSE, 0,
                                     0.5f);
    std::unique_ptr<ZMStateChunk> chunk(fonts.manager->SaveData(nullptr));
    return {Stored(chunk.get())};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    Fonts fonts;
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(0));
    if (chunk->ReadStoredForm(iData, static_cast<int>(iSize)) &&
        fonts.manager->LoadData(chunk.get(), nullptr) == ZMERR_OK) {
        fonts.manager->PostLoad();
        for (int i = 1; i <= fonts.manager->GetFontCount(); ++i)
            fonts.manager->GetFont(i);
        std::unique_ptr<ZMStateChunk> saved(fonts.manager->SaveData(nullptr));
    }
    return 0;
}
