// "2D Text" on OpenGL (llvmpipe): the pixels of "Hello" in a system font
// against the atlas cells that a numpy script blits at the glyphs' quads,
// compared by ImageMagick with a small fuzz.

#include "FontFixture.h"
#include "SystemFontFixture.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/math/YxColor.h"
#include "platform/testing/PythonOracle.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"

#include <sstream>
#include <string>

namespace {

// Both sizes feed the render context, the pixel count check and the script's reshape, so the
// entity's rectangle, with its right edge at 150 and its bottom at 60, must stay inside them.
constexpr int kWidth = 160;
constexpr int kHeight = 64;

// Reads: width height, the drawn image (alpha-like grey per pixel), the
// atlas size and its alphas, the quads (screen x, y, width, height, atlas
// x, y). Prints the number of pixels that differ beyond the fuzz.
constexpr const char *kBlitScript = R"(
import subprocess, sys, tempfile, os
import numpy as np
data = sys.stdin.read().split()
pos = 0
def take(n):
    global pos
    values = np.array(data[pos:pos + n], dtype=np.int64)
    pos += n
    return values
w, h = take(2)
drawn = take(w * h).reshape(h, w)
aw, ah = take(2)
atlas = take(aw * ah).reshape(ah, aw)
count = take(1)[0]
expected = np.zeros((h, w), dtype=np.int64)
for _ in range(count):
    x, y, qw, qh, u, v = take(6)
    expected[y:y + qh, x:x + qw] = atlas[v:v + qh, u:u + qw]
folder = tempfile.TemporaryDirectory()
def write(name, image):
    path = os.path.join(folder.name, name)
    with open(path, 'wb') as f:
        f.write(b'P5 %d %d 255\n' % (w, h))
        f.write(np.clip(image, 0, 255).astype(np.uint8).tobytes())
    return path
a = write('drawn.pgm', drawn)
b = write('expected.pgm', expected)
run = subprocess.run(['compare', '-metric', 'AE', '-fuzz', '5%', a, b, 'null:'],
                     capture_output=True, text=True)
print(run.stderr.split()[0], int((expected > 128).sum()), int((drawn > 128).sum()))
)";

// Owns one OpenGL test context per test, with the Interface module registered so that "2D Text"
// can be created by name.
class TextPixels : public ::testing::Test {
protected:
    TextPixels()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::OpenGL,
                 .width = kWidth,
                 .height = kHeight}) {}
    ZMBlockTestContext m_Kit;
};

TEST_F(TextPixels, HelloMatchesTheAtlasCellsAtItsQuads) {
    // Without a render context the test skips instead of failing, so a machine with no OpenGL
    // still passes the suite.
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    ZMContext &context = m_Kit.Context();
    auto *fonts = static_cast<ZMFontManager *>(context.GetManagerByGuid(ZM_FONTMANAGER_GUID));
    fonts->EnumerateSystemFonts();
    ZMTexture *atlas = fonts->CreateSystemFontTexture(fonts->FindSystemFont("DejaVu Sans"), 2, FALSE, 400,
                                                      FALSE, FALSE, FALSE, TRUE, 0);
    ASSERT_NE(atlas, nullptr);
    YxRect whole;
    // 16 columns by 8 rows from first code 0 cover the codes 0 to 127. 'H' is code 72, which lands
    // in row 4, column 8.
    Yx2DVector grid(16, 8);
    const int index = fonts->CreateTextureFont("Sans", atlas, &whole, &grid, FALSE, 0, 0.3f);
    ZMTextureFont *font = fonts->GetFont(index);
    ASSERT_NE(font, nullptr);
    // Unfiltered, as "Set Font Properties" leaves it with "Disable Filter":
    // the quarter-texel offsets put every pixel on its texel.
    font->m_Properties = ZM_FONT_DISABLE_FILTER;
    // The script's expected image starts as zeros, so the background must be black or every pixel
    // outside the glyphs would differ.
    render->GetBackgroundMaterial()->SetDiffuse(YxColor(0, 0, 0, 1));

    auto *entity = static_cast<ZM2dEntity *>(context.CreateObject(ZMCID_2DENTITY, "frame"));
    entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
    entity->SetRect(YxRect(8, 8, 150, 60));
    m_Kit.LevelScene()->AddObject(entity);
    render->AddObject(entity);
    ZMBlockGraph graph(context);
    ZMBehavior *block = graph.AddBlock("2D Text", entity);
    graph.SetInput(block, 0, index);
    graph.SetText(block, 1, "Hello");
    graph.SetInput(block, 2, 5);
    graph.Mirror(block);
    m_Kit.RenderManager()->PreProcess();
    graph.Frame({0});
    render->Render();
    const std::vector<DWORD> pixels = m_Kit.OpenGL()->ReadBack();
    // The script takes exactly width times height values, so a shorter or longer image would shift
    // every number read after it.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    std::ostringstream input;
    input << kWidth << ' ' << kHeight << '\n';
    // Bits 8 to 15 stand for the pixel's grey, so 0xFF808080 is written as 128.
    for (DWORD pixel : pixels)
        input << ((pixel >> 8) & 0xFF) << ' ';
    ZMBitmapData &bitmap = atlas->GetBitmapData();
    const int aw = bitmap.GetWidth(), ah = bitmap.GetHeight();
    input << '\n' << aw << ' ' << ah << '\n';
    // The pointer is read only between the lock and the release. The top byte of a texel is its
    // alpha, so 0x80FFFFFF is written as 128.
    const auto *texels = reinterpret_cast<const ZMDWORD *>(bitmap.LockSurfacePtr());
    for (int i = 0; i < aw * ah; ++i)
        input << (texels[i] >> 24) << ' ';
    bitmap.ReleaseSurfacePtr();
    // The pen from the inner corner (margins 2), advancing by the table.
    const std::string text = "Hello";
    input << '\n' << text.size() << '\n';
    // 10 is the entity's left edge, 8, plus the margin of 2. The quads' y of 10 below comes from
    // the top edge the same way.
    float x = 10;
    // Table entries are fractions of the atlas, so they are scaled by its size here. All cells of
    // the grid share one height, so entry 0 serves for every letter.
    const float height = ah * font->m_Table[0].height;
    // Unsigned, so that a code above 127 could not become a negative table index.
    for (unsigned char c : text) {
        const ZMCharacterEntry &e = font->m_Table[c];
        const float left = x + aw * e.before;
        const float right = left + aw * e.width;
        // Both edges are rounded and the width is their difference, rather than rounding the width
        // alone. With left 10.4 and width 7.3 the edges become 10 and 18, a width of 8, where
        // rounding 7.3 would give 7.
        const int x0 = int(left + 0.5f), x1 = int(right + 0.5f);
        input << x0 << ' ' << 10 << ' ' << x1 - x0 << ' ' << int(height) << ' ' << int(e.u * aw + 0.5f) << ' '
              << int(e.v * ah + 0.5f) << '\n';
        // The pen keeps its fraction from letter to letter, so rounding errors do not add up along
        // the word.
        x = right + aw * e.after;
    }
    const PythonOracleResult result = RunPythonOracle(kBlitScript, input.str());
    ASSERT_TRUE(result.ok) << result.output;
    const std::vector<double> numbers = ParseOracleNumbers(result.output);
    // The three numbers are the pixels beyond the fuzz, then the bright pixels of the expected
    // image, then those of the drawn one.
    ASSERT_EQ(numbers.size(), 3u) << result.output;
    // Two blank images would agree perfectly, so the expected one must first prove to hold some
    // ink.
    EXPECT_GT(numbers[1], 50) << "the expected image holds the glyphs";
    EXPECT_NEAR(numbers[2], numbers[1], numbers[1] * 0.1) << "as much ink drawn";
    // Up to two pixels may differ by more than the fuzz.
    EXPECT_LE(numbers[0], 2) << result.output;
}

} // namespace
