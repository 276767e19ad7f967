// Rasterising a system font's 512 x 512 extended glyph texture (256 cells of
// 32 pixels, drawn, gutters cleared, coverage moved into the alpha of a
// 32-bit texture) against FreeType rendering the same 256 glyphs of the
// same face and size into one plain coverage buffer. Each run makes a new
// texture: the manager hands back an existing one by its name.

#include "ZMGoalRatios.h"
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace {

constexpr const char *kFace = "DejaVu Sans";
// The default size of the 512 x 512 texture: 20 points at 96 dpi.
constexpr int kCellHeight = 27;

void BM_SystemFontTexture(benchmark::State &state) {
    ZMTestRenderEngine engine;
    ZMContext &context = engine.Context();
    Interface::InitCallback(&context);
    auto *fonts = static_cast<ZMFontManager *>(context.GetManagerByGuid(ZM_FONTMANAGER_GUID));
    fonts->EnumerateSystemFonts();
    const int face = fonts->FindSystemFont(kFace);
    if (face < 0) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    for (auto _ : state) {
        ZMTexture *texture = fonts->CreateSystemFontTexture(face, 4, TRUE, 400, FALSE, FALSE, FALSE, TRUE, 0);
        benchmark::DoNotOptimize(texture);
        state.PauseTiming();
        context.DestroyObject(texture);
        fonts->PostClearAll();
        state.ResumeTiming();
    }
    Interface::ExitCallback(&context);
}
BENCHMARK(BM_SystemFontTexture)->Unit(benchmark::kMillisecond);

std::string FaceFile() {
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(kFace));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr;
    std::string path;
    if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char *>(file);
    if (found)
        FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return path;
}

void BM_FreeTypeGlyphs(benchmark::State &state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, FaceFile().c_str(), 0, &face) != 0) {
        state.SkipWithError("no FreeType face");
        return;
    }
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, kCellHeight * 64, 0, 0};
    FT_Request_Size(face, &request);
    std::vector<unsigned char> buffer(512 * 512);
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), 0);
        for (int code = 0; code < 256; ++code) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap &glyph = face->glyph->bitmap;
            const int left = (code % 16) * 32, top = (code / 16) * 32;
            for (unsigned y = 0; y < glyph.rows && top + y < 512; ++y)
                for (unsigned x = 0; x < glyph.width && left + x < 512; ++x)
                    buffer[(top + y) * 512 + left + x] = glyph.buffer[y * glyph.pitch + x];
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeGlyphs)->Unit(benchmark::kMillisecond);

ZM_RATIO_PAIR("BM_SystemFontTexture", "BM_FreeTypeGlyphs");

} // namespace
