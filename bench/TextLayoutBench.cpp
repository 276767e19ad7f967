// A frame of texts: 100 word-wrapped paragraphs of 500 characters laid out
// and drawn as glyph quads by a texture font, against the same paragraphs
// drawn from their compiled caches. The recording render context copies
// every draw's vertices, the same for both.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Draws the same 100 paragraphs again and again through one texture font, with the text flags as
// the sole difference between the two benchmarks. TextFrame builds the context, font, text and one
// entity per paragraph; RunFrames draws once untimed, then times further draws and empties the
// recording between them. An item is one character, so a frame counts as 50000.
constexpr int kParagraphs = 100;
constexpr int kCharacters = 500;

class TextFrame {
public:
    TextFrame() : m_Recording(ZMRecordingDriverScript(), 640, 480) {
        ZMContext &context = m_Recording.Context();
        Interface::InitCallback(&context);
        // The manager is fetched after InitCallback has run on this context, and the font is then
        // made from it.
        m_Fonts = static_cast<ZMFontManager *>(context.GetManagerByGuid(ZM_FONTMANAGER_GUID));
        auto *texture = static_cast<ZMTexture *>(context.CreateObject(ZMCID_TEXTURE, "cells"));
        texture->Create(128, 128, 32, 0);
        YxRect rect(0, 0, 128, 128);
        Yx2DVector grid(16, 16);
        m_Font = m_Fonts->GetFont(m_Fonts->CreateTextureFont("cells", texture, &rect, &grid, TRUE, 0, 0.3f));
        const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod ";
        // The phrase has 70 characters, so eight copies give 560 and the resize cuts them to 500,
        // ending in "lorem ipsu".
        while (m_Text.size() < size_t(kCharacters))
            m_Text += words;
        m_Text.resize(kCharacters);
        for (int i = 0; i < kParagraphs; ++i)
            m_Entities.push_back(
                static_cast<ZM2dEntity *>(context.CreateObject(ZMCID_2DENTITY, "paragraph")));
    }
    // The body runs before the members are destroyed, so the context inside m_Recording still
    // exists for ExitCallback.
    ~TextFrame() { Interface::ExitCallback(&m_Recording.Context()); }
    bool Ready() const { return m_Font != nullptr; }
    void Draw(ZMDWORD iFlags) {
        const YxRect rect(0, 0, 400, 480);
        for (ZM2dEntity *entity : m_Entities)
            m_Font->RenderText(m_Recording.RenderContext(), entity, m_Text.c_str(), 5, rect, 0, iFlags, TRUE);
    }
    void ClearLog() { m_Recording.Log().Clear(); }

private:
    // Declared first, so it is built before and destroyed after the members that hold pointers
    // obtained through its context.
    ZMRecordingRenderContext m_Recording;
    ZMFontManager *m_Fonts = nullptr;
    ZMTextureFont *m_Font = nullptr;
    std::string m_Text;
    std::vector<ZM2dEntity *> m_Entities;
};

void RunFrames(benchmark::State &state, ZMDWORD iFlags) {
    TextFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("no font");
        return;
    }
    // The first draw's one-time work, such as filling the compiled caches, falls outside the
    // timing.
    frame.Draw(iFlags);
    for (auto _ : state) {
        frame.Draw(iFlags);
        // Emptying the log is kept out of the measurement, yet has to happen each frame or the
        // recorded vertices would pile up.
        state.PauseTiming();
        frame.ClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParagraphs * kCharacters);
}

void BM_TextLayoutAndGlyphs(benchmark::State &state) {
    RunFrames(state, ZM_TEXT_WORDWRAP);
}
BENCHMARK(BM_TextLayoutAndGlyphs)->Unit(benchmark::kMillisecond);

void BM_TextCompiledCaches(benchmark::State &state) {
    RunFrames(state, ZM_TEXT_WORDWRAP | ZM_TEXT_COMPILED);
}
BENCHMARK(BM_TextCompiledCaches)->Unit(benchmark::kMillisecond);

} // namespace
