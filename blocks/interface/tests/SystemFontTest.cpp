// The installed faces as "Font Name", the system fonts kept for textures,
// the glyph textures rasterised from them and the texture fonts measured
// with their widths.

#include "FontFixture.h"
#include "SystemFontFixture.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMBitmapData.h"
#include "platform/fonts/fonts.h"
#include "platform/testing/PythonOracle.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using SystemFonts = SystemFontFixture;

// Asks the fc-list tool for the families, as a source separate from the font manager. Names may
// repeat and come in no fixed order, so the caller sorts them and removes duplicates.
std::vector<std::string> FcListFamilies() {
    std::vector<std::string> families;
    // The child process inherits FONTCONFIG_FILE, which was set before the tests ran, so it lists
    // the fonts of the test configuration and not those of the machine.
    FILE *pipe = popen("fc-list : family", "r");
    if (!pipe)
        return families;
    std::string output;
    char buffer[1024];
    size_t read;
    // A block of 1024 bytes can end in the middle of a line, so the whole output is gathered
    // before it is split.
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    pclose(pipe);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // One font may report several family names on a line, separated by commas, and each counts
        // as a family of its own.
        std::istringstream names(line);
        std::string name;
        while (std::getline(names, name, ','))
            families.push_back(name);
    }
    return families;
}

// The alpha bytes of the texture, rows from the top.
struct Alpha {
    int width = 0;
    int height = 0;
    std::vector<int> values;
    // Starts true and turns false at the first pixel whose colour is not full white, so it also
    // holds when no pixel was read.
    bool allWhite = true;
    // Pixels lie row after row. The position is not checked, so callers stay within width and
    // height.
    int At(int x, int y) const { return values[size_t(y) * width + x]; }
};

// Copies the alpha out while the surface is locked, so the result can be used after the release.
// If the lock gives null, values stays empty although width and height are set.
Alpha AlphaOf(ZMTexture *iTexture) {
    Alpha alpha;
    ZMBitmapData &image = iTexture->GetBitmapData();
    alpha.width = image.GetWidth();
    alpha.height = image.GetHeight();
    const auto *pixels = reinterpret_cast<const ZMDWORD *>(image.LockSurfacePtr());
    for (int i = 0; pixels && i < alpha.width * alpha.height; ++i) {
        // Alpha is the top byte of the 32-bit pixel; the lower three hold the colour.
        alpha.values.push_back(int(pixels[i] >> 24));
        alpha.allWhite = alpha.allWhite && (pixels[i] & 0x00FFFFFF) == 0x00FFFFFF;
    }
    image.ReleaseSurfacePtr();
    return alpha;
}

// Sums the alpha in one character's cell, with 16 characters to a row. With 32-pixel cells 'A',
// code 65, is in column 1 of row 4, so x runs from 32 to 63 and y from 128 to 159. The row must
// exist in the texture.
int CellInk(const Alpha &iAlpha, int iCode, int iCell) {
    int ink = 0;
    for (int y = (iCode / 16) * iCell; y < (iCode / 16 + 1) * iCell; ++y)
        for (int x = (iCode % 16) * iCell; x < (iCode % 16 + 1) * iCell; ++x)
            ink += iAlpha.At(x, y);
    return ink;
}

// Lets unique_ptr hand a font back through fonts::DeleteFont, the counterpart of
// fonts::CreateFont, also when a test returns early.
struct FontDeleter {
    void operator()(fonts::Font *iFont) const { fonts::DeleteFont(iFont); }
};
using FontPtr = std::unique_ptr<fonts::Font, FontDeleter>;

TEST_F(SystemFonts, FontNameListsTheFamiliesOfFontconfigAndTheNamesItResolvesOntoThem) {
    std::vector<std::string> expected = FcListFamilies();
    // Fontconfig must know the odd family, or its absence from the font manager's list would prove
    // nothing.
    ASSERT_NE(std::find(expected.begin(), expected.end(), kOddFamily), expected.end());
    std::erase(expected, kOddFamily);
    // No file of this name is installed; it is listed because the metric aliases resolve it to
    // Liberation Sans.
    expected.push_back("Arial");
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    // Fixing the list literally guards against an fc-list that sees other fonts, and it fixes the
    // indices used below, such as 2 for Liberation Sans.
    EXPECT_EQ(expected,
              (std::vector<std::string>{"Arial", "DejaVu Sans", "Liberation Sans", "Tundrel Plain"}));

    ZMParameterManager *types = Context().GetParameterManager();
    ZMEnumDesc *faces = types->GetEnumDescByType(types->GuidToType(ZM_FONTNAME_GUID));
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->GetCount(), int(expected.size()));
    for (int i = 0; i < faces->GetCount(); ++i) {
        EXPECT_EQ(faces->m_Names[i].CStr(), expected[i]);
        // The enum value equals the position, so a "Font Name" value can be used directly as a
        // face index.
        EXPECT_EQ(faces->m_Values[i], i);
        EXPECT_EQ(m_Fonts->GetSystemFontName(i), expected[i]);
    }
    const int outside = faces->GetCount();
    // The nearest index on each side of the valid range: no name, no system font and no texture
    // may come from either.
    for (int face : {-1, outside}) {
        EXPECT_EQ(m_Fonts->GetSystemFontName(face), nullptr) << face;
        EXPECT_EQ(m_Fonts->CreateSystemFont("key", face, 400, FALSE, FALSE, 1, 0), 0) << face;
        EXPECT_EQ(m_Fonts->CreateSystemFontTexture(face, 1, FALSE, 400, FALSE, FALSE, FALSE, TRUE, 0),
                  nullptr);
    }
    // Face 0 is valid here, so the null key alone must cause the refusal.
    EXPECT_EQ(m_Fonts->CreateSystemFont(nullptr, 0, 400, FALSE, FALSE, 1, 0), 0);
    EXPECT_EQ(m_Fonts->FindSystemFont("Liberation Sans"), 2);
    // The lookup is by exact name, including upper and lower case.
    EXPECT_EQ(m_Fonts->FindSystemFont("liberation sans"), -1);
    EXPECT_EQ(m_Fonts->FindSystemFont(kOddFamily), -1) << "left out of the enum text";
    // The part after the "=" must not turn up as an entry of its own either.
    EXPECT_EQ(m_Fonts->FindSystemFont("Odd"), -1);
}

TEST_F(SystemFonts, TexturesAreNamedByTheirFaceResolutionAndAttributes) {
    // The width is 128 times the resolution; the height is the same with extended characters and
    // half of it without. The name gives the square size even for the half-height texture:
    // resolution 4 is called 512x512 and is 512 by 256. Resolution 3 puts no size in the name, and
    // weight 450 has no word, which leaves the double underscore.
    const struct {
        int resolution;
        BOOL extended;
        BOOL control;
        int weight;
        BOOL italic;
        BOOL underline;
        int size;
        const char *name;
        int width, height;
    } cases[] = {
        {4, FALSE, FALSE, 700, TRUE, FALSE, 0, "FONT_Liberation Sans_512x512_BOLD_I", 512, 256},
        {1, FALSE, FALSE, 400, FALSE, FALSE, 0, "FONT_Liberation Sans_128x128_NORMAL", 128, 64},
        {1, TRUE, TRUE, 100, FALSE, TRUE, 0, "FONT_Liberation Sans_128x128_E_C_THIN_U", 128, 128},
        {2, TRUE, FALSE, 900, FALSE, FALSE, 12, "FONT_Liberation Sans_256x256(12)_E_HEAVY", 256, 256},
        {3, FALSE, FALSE, 450, TRUE, TRUE, -6, "FONT_Liberation Sans(-6)__I_U", 384, 192},
    };
    const int face = Face("Liberation Sans");
    for (const auto &c : cases) {
        ZMTexture *texture = m_Fonts->CreateSystemFontTexture(face, c.resolution, c.extended, c.weight,
                                                              c.italic, c.underline, c.control, TRUE, c.size);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetBitmapData().GetWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetBitmapData().GetHeight(), c.height) << c.name;
        EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_DYNAMIC, ZM_OBJECT_DYNAMIC) << c.name;
        EXPECT_EQ(texture->GetBitmapData().GetDesiredVideoFormat(), _32_ARGB8888) << c.name;
        // Repeating a request must return the same object, so anything that changes the glyphs has
        // to be part of the name.
        EXPECT_EQ(m_Fonts->CreateSystemFontTexture(face, c.resolution, c.extended, c.weight, c.italic,
                                                   c.underline, c.control, TRUE, c.size),
                  texture)
            << "the name finds the same texture";
    }
    // One system font for each case: the repeated requests added none.
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), int(std::size(cases)));
    // The argument before the size is now FALSE, and the texture must come without the dynamic
    // flag.
    ZMTexture *kept = m_Fonts->CreateSystemFontTexture(face, 2, FALSE, 400, FALSE, FALSE, FALSE, FALSE, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetObjectFlags() & ZM_OBJECT_DYNAMIC, 0u);
}

TEST_F(SystemFonts, ResolutionsAndSizesTooLargeForATextureOrAFontGiveNone) {
    // This resolution times 128 pixels is 2 to the power of 37, beyond a 32-bit integer, so it has
    // to be refused before the size is computed in one.
    EXPECT_EQ(Texture("DejaVu Sans", 1 << 30), nullptr);
    EXPECT_EQ(Texture("DejaVu Sans", 0), nullptr);
    EXPECT_EQ(Texture("DejaVu Sans", -4), nullptr);
    // A refused texture must not leave its system font behind.
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), 0);
    // The two extremes of the size; the negative one has no positive counterpart in 32 bits, so
    // simply negating it would overflow.
    for (int size : {INT32_MAX, INT32_MIN})
        EXPECT_EQ(m_Fonts->CreateSystemFont("huge", Face("DejaVu Sans"), 400, FALSE, FALSE, 1, size), 0)
            << size;
}

TEST_F(SystemFonts, SizeZeroAtResolutionOneMakesSevenPixelCells) {
    // Creating the texture also keeps a system font under the texture's name, and that is the name
    // selected next.
    ASSERT_NE(Texture("Liberation Sans", 1), nullptr);
    ASSERT_TRUE(m_Fonts->SelectSystemFont("FONT_Liberation Sans_128x128_NORMAL"));
    std::vector<fonts::CharWidths> widths(256);
    ASSERT_TRUE(m_Fonts->GetCharABCWidths(0, 255, widths.data()));
    EXPECT_TRUE(m_Fonts->IsTrueTypeFont());
    // Null ends the selection; the width queries work on the selected font, so they have to come
    // before this.
    m_Fonts->SelectSystemFont(nullptr);
    EXPECT_FALSE(m_Fonts->SelectSystemFont("no such texture"));
    // Compares the a, b and c widths of all 256 codes with a font opened directly at the given
    // height, and one difference is enough for false.
    auto sameWidths = [&](int iCellHeight) {
        FontPtr font(fonts::CreateFont("Liberation Sans", iCellHeight, 400, false, false));
        std::vector<fonts::CharWidths> other;
        fonts::GetCharWidths(font.get(), 0, 255, other);
        for (int code = 0; code < 256; ++code)
            if (other[code].a != widths[code].a || other[code].b != widths[code].b ||
                other[code].c != widths[code].c)
                return false;
        return true;
    };
    EXPECT_TRUE(sameWidths(7));
    // The heights 6 and 9 must differ, which shows that the comparison can tell sizes apart and
    // that 7 is no accident.
    EXPECT_FALSE(sameWidths(6));
    EXPECT_FALSE(sameWidths(9));
}

TEST_F(SystemFonts, GlyphsAreCoverageOverWhiteBetweenClearedGutters) {
    for (BOOL extended : {FALSE, TRUE}) {
        ZMTexture *texture = Texture("Liberation Sans", 4, extended);
        ASSERT_NE(texture, nullptr);
        const Alpha alpha = AlphaOf(texture);
        // Resolution 4 gives a width of 512 pixels, and 16 columns make cells of 32.
        const int cell = 32;
        const int rows = extended ? 16 : 8;
        EXPECT_TRUE(alpha.allWhite);
        // The grey is the sum of three weighted parts, each cut to an integer: 255 gives 76 + 149
        // + 29 = 254, so full coverage does not reach 255.
        EXPECT_EQ(*std::max_element(alpha.values.begin(), alpha.values.end()), 254)
            << "full coverage through the truncated weights";
        for (int code = 0; code < 32; ++code)
            EXPECT_EQ(CellInk(alpha, code, cell), 0) << code;
        for (int code : {'A', 'g', '~'})
            EXPECT_GT(CellInk(alpha, code, cell), 0) << code;
        // Code 0x80 is the first one past eight rows. The row test comes first in the condition,
        // so CellInk is not called for a row the smaller texture lacks.
        for (int code : {0x80, 0xC9, 0xE9})
            EXPECT_EQ(code < rows * 16 && CellInk(alpha, code, cell) > 0, code < rows * 16) << code;
        int gutterInk = 0, wideGutterInk = 0;
        // A gutter is the first pixel line of a cell and the last one of the cell before it. For k
        // = 0 the latter would be -1 and is skipped.
        for (int k = 0; k < 16; ++k)
            for (int line : {k * cell, k * cell - 1}) {
                if (line < 0)
                    continue;
                // Columns beyond the number of rows are summed apart: with eight rows, those from
                // k = 8 on are in the right half and are not cleared.
                for (int i = 0; i < alpha.height; ++i)
                    (k < rows ? gutterInk : wideGutterInk) += alpha.At(line, i);
                // Horizontal lines exist just within the height, and they count toward the cleared
                // gutters for k below the number of rows.
                if (line < alpha.height)
                    for (int i = 0; i < alpha.width; ++i)
                        gutterInk += k < rows ? alpha.At(i, line) : 0;
            }
        EXPECT_EQ(gutterInk, 0) << extended;
        // With sixteen rows no column falls into the second sum, so it stays 0 and there is
        // nothing to check.
        if (!extended) {
            EXPECT_GT(wideGutterInk, 0) << "eight rows leave the columns of the right half uncleared";
        }
    }
}

TEST_F(SystemFonts, ControlCharactersAreDrawnOnlyWhenAsked) {
    // Resolution 2 is 256 pixels wide, which makes the cells below 16 pixels.
    const Alpha plain = AlphaOf(Texture("DejaVu Sans", 2));
    const Alpha control = AlphaOf(Texture("DejaVu Sans", 2, FALSE, TRUE));
    int plainInk = 0, controlInk = 0;
    for (int code = 0; code < 32; ++code) {
        plainInk += CellInk(plain, code, 16);
        controlInk += CellInk(control, code, 16);
    }
    EXPECT_EQ(plainInk, 0);
    EXPECT_GT(controlInk, 0) << "the face draws its missing-glyph box";
    // Asking for control characters must leave the ordinary glyphs as they were.
    EXPECT_EQ(CellInk(plain, 'Q', 16), CellInk(control, 'Q', 16));
}

// Pillow draws each character of the atlas with the same face at the same
// pixel size, each on its opaque box, the gutters are cleared and the grey
// goes through the same weights.
const char *const kPillowAtlas = R"(
import subprocess, sys
try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    print("no-pillow")
    sys.exit(0)
family, size, cell, rows, ascent, height = sys.stdin.readline().rstrip("\n").split("|")
size, cell, rows, ascent, height = int(size), int(cell), int(rows), int(ascent), int(height)
advances = [int(v) for v in sys.stdin.readline().split()]
path = subprocess.run(["fc-match", "-f", "%{file}", family], capture_output=True, text=True).stdout
font = ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)
width = 16 * cell
image = Image.new("L", (width, rows * cell), 0)
draw = ImageDraw.Draw(image)
for code in range(32, rows * 16):
    x, y = (code % 16) * cell, (code // 16) * cell
    if advances[code] > 0:
        draw.rectangle([x, y, x + advances[code] - 1, y + height - 1], fill=0)
    try:
        character = bytes([code]).decode("cp1252")
    except UnicodeDecodeError:
        character = chr(code)
    draw.text((x, y + ascent), character, fill=255, font=font, anchor="ls")
for k in range(rows):
    for line in (k * cell, k * cell - 1):
        if line >= 0:
            draw.line([(line, 0), (line, rows * cell - 1)], fill=0)
            draw.line([(0, line), (width - 1, line)], fill=0)
pixels = image.load()
weights = [int(i * 0.299) + int(i * 0.587) + int(i * 0.114) for i in range(256)]
print(" ".join(str(weights[pixels[x, y]]) for y in range(rows * cell) for x in range(width)))
)";

TEST_F(SystemFonts, GlyphsAgreeWithAnIndependentRendering) {
    ZMTexture *texture = Texture("Liberation Sans", 2, TRUE);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(m_Fonts->SelectSystemFont(texture->GetName()));
    std::vector<int> advances(256);
    // The advances go to the script, which needs them for the opaque box behind each character: a
    // later box can cover part of a neighbour's glyph.
    ASSERT_TRUE(m_Fonts->GetCharWidths(0, 255, advances.data()));
    m_Fonts->SelectSystemFont(nullptr);
    // The same face at the height used for resolution 2 and size 0, opened directly because the
    // script needs its metrics.
    FontPtr same(fonts::CreateFont("Liberation Sans", 13, 400, false, false));
    fonts::TextMetrics metrics;
    ASSERT_TRUE(fonts::GetTextMetrics(same.get(), metrics));
    std::ostringstream input;
    // The first line of the script's input: pixel size, cell size, rows, ascent and height. The
    // pixel size is the height without the internal leading, because Pillow takes the em size and
    // not the full line height.
    input << "Liberation Sans|" << metrics.height - metrics.internalLeading << "|16|16|" << metrics.ascent
          << "|" << metrics.height << "\n";
    for (int advance : advances)
        input << advance << " ";
    const PythonOracleResult oracle = RunPythonOracle(kPillowAtlas, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    // A missing Pillow is reported in the output of a successful run, so the check for success
    // comes first and the skip after it.
    if (oracle.output.rfind("no-pillow", 0) == 0)
        GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    const std::vector<double> expected = ParseOracleNumbers(oracle.output);
    const Alpha alpha = AlphaOf(texture);
    ASSERT_EQ(expected.size(), alpha.values.size());
    // Starts at 32 because neither side draws the control characters here.
    for (int code = 32; code < 256; ++code) {
        // The largest difference is kept per character, so a failure names the glyph that
        // deviates.
        int worst = 0;
        for (int y = (code / 16) * 16; y < (code / 16 + 1) * 16; ++y)
            for (int x = (code % 16) * 16; x < (code % 16 + 1) * 16; ++x)
                worst = std::max(worst, std::abs(alpha.At(x, y) - int(expected[size_t(y) * 256 + x])));
        // The two renderings need not match to the pixel: a difference of 24 on a scale up to 254
        // is allowed, while a shifted or missing glyph would exceed it.
        EXPECT_LE(worst, 24) << "character " << code;
    }
}

TEST_F(SystemFonts, TextureFontsOfASystemTextureTakeTheFacesWidths) {
    ZMTexture *texture = Texture("DejaVu Sans", 4, TRUE);
    ASSERT_NE(texture, nullptr);
    YxRect rect(0, 0, 0, 0);
    // The grid has to match the texture: 16 rows for an extended one, 8 for a plain one as in the
    // last test.
    const Yx2DVector grid(16, 16);
    const int index = m_Fonts->CreateTextureFont("Measured", texture, &rect, &grid, FALSE, 0, 0.3f);
    ZMTextureFont *font = m_Fonts->GetFont(index);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_State & ZM_FONTSTATE_MEASURED, ZM_FONTSTATE_MEASURED);
    ASSERT_TRUE(m_Fonts->SelectSystemFont(texture->GetName()));
    std::vector<int> advances(256);
    std::vector<fonts::CharWidths> abc(256);
    ASSERT_TRUE(m_Fonts->GetCharWidths(0, 255, advances.data()));
    ASSERT_TRUE(m_Fonts->GetCharABCWidths(0, 255, abc.data()));
    m_Fonts->SelectSystemFont(nullptr);
    int nonZeroBefore = 0, nonZeroAfter = 0;
    for (int code = 0; code < 256; ++code) {
        const ZMCharacterEntry &entry = font->m_Table[code];
        EXPECT_EQ(abc[code].a + abc[code].b + abc[code].c, advances[code]) << code;
        // Table entries are fractions of the texture, which is 512 pixels wide at resolution 4, so
        // multiplying by 512 gives pixels again.
        EXPECT_NEAR((entry.before + entry.width + entry.after) * 512, advances[code], 1e-3) << code;
        // The glyph starts after its a width and not at the cell edge: 'A' in column 1 begins at
        // 1/16 plus a/512.
        EXPECT_NEAR(entry.u, (code % 16) / 16.0f + abc[code].a / 512.0f, 1e-6) << code;
        // The first division is an integer one and gives the row, the second turns the row into a
        // fraction of the height.
        EXPECT_NEAR(entry.v, (code / 16) / 16.0f, 1e-6) << code;
        EXPECT_FLOAT_EQ(entry.height, 1 / 16.0f) << code;
        nonZeroBefore += entry.before != 0;
        nonZeroAfter += entry.after != 0;
    }
    // The sums above would also hold if the whole advance were in width, so many entries must
    // really have space before and after.
    EXPECT_GT(nonZeroBefore, 100);
    EXPECT_GT(nonZeroAfter, 100);

    // This face has no TrueType outlines, so the advance is the one width to be had: it all goes
    // into width, before and after are 0, and u stays at the cell edge.
    ZMTexture *plainFace = Texture("Tundrel Plain", 4, TRUE);
    ASSERT_NE(plainFace, nullptr);
    const int widths = m_Fonts->CreateTextureFont("Plain", plainFace, &rect, &grid, FALSE, 0, 0.3f);
    ASSERT_TRUE(m_Fonts->SelectSystemFont(plainFace->GetName()));
    EXPECT_FALSE(m_Fonts->IsTrueTypeFont());
    ASSERT_TRUE(m_Fonts->GetCharWidths(0, 255, advances.data()));
    m_Fonts->SelectSystemFont(nullptr);
    for (int code = 0; code < 256; ++code) {
        const ZMCharacterEntry &entry = m_Fonts->GetFont(widths)->m_Table[code];
        EXPECT_EQ(entry.before, 0) << code;
        EXPECT_EQ(entry.after, 0) << code;
        EXPECT_FLOAT_EQ(entry.width * 512, float(advances[code])) << code;
        EXPECT_FLOAT_EQ(entry.u, (code % 16) / 16.0f) << code;
    }
    // Two letters with different advances show that the widths come from the face and are not one
    // fixed value.
    EXPECT_GT(advances['Z'], advances['A']) << "the face's own widths";

    // No system font is kept under this texture's name, so the font falls back to measuring the
    // pixels.
    const int plain = m_Fonts->CreateTextureFont("Pixels", MakeTexture(Context(), "white", 64, 64), &rect,
                                                 &grid, FALSE, 0, 0.3f);
    EXPECT_FLOAT_EQ(m_Fonts->GetFont(plain)->m_Table['A'].before, 0)
        << "no system font: measured from pixels";
}

TEST_F(SystemFonts, SystemFontsOutliveTheirTextureFontsUntilTheManagerClears) {
    ZMTexture *texture = Texture("DejaVu Sans", 1);
    const Yx2DVector grid(16, 8);
    YxRect rect(0, 0, 0, 0);
    const int index = m_Fonts->CreateTextureFont("Sys", texture, &rect, &grid, FALSE, 0, 0.3f);
    ASSERT_EQ(m_Fonts->GetSystemFontCount(), 1);
    // Deleting the texture font leaves the system font, which belongs to the texture's name and
    // can serve the next texture font made from it.
    m_Fonts->DeleteFont(index);
    EXPECT_EQ(m_Fonts->GetFontCount(), 0);
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), 1) << "kept under the texture's name";
    m_Fonts->DeleteSystemFont("FONT_DejaVu Sans_128x128_NORMAL");
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), 0);
    // Two faces at the same resolution have different names, so each keeps a system font, and
    // clearing has to drop both.
    Texture("DejaVu Sans", 2);
    Texture("Liberation Sans", 2);
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), 2);
    m_Fonts->PostClearAll();
    EXPECT_EQ(m_Fonts->GetSystemFontCount(), 0);
}

} // namespace
