// The system's font faces: "Font Name", the fonts kept for textures, the
// glyph textures rasterised from them and the metrics the texture fonts read.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "platform/fonts/fonts.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pixel cell of resolution code 1; the code multiplies it.
constexpr int kBaseCell = 8;
// Sixteen columns put the low four bits of a character code in the column and the rest in the row.
constexpr int kColumns = 16;
constexpr ZMDWORD kDynamicOption = 0x10;
constexpr int kPointsPerInch = 72;
// 8192-pixel texture sides: larger codes would overflow the image sizes.
constexpr int kLargestResolution = 64;

// A name with the enum's separators would change the list's other entries.
bool FitsEnum(const std::string &iName) {
    return iName.find_first_of(",=") == std::string::npos;
}

// Point sizes for a request with size 0. They grow with the code, 5 points per step, for 1, 2, 4
// and 8; other codes, such as 3, get the -20 of code 4. The negative sign ends up as a positive
// height in CreateSystemFont.
int DefaultSize(int iResolution) {
    switch (iResolution) {
    case 1:
        return -5;
    case 2:
        return -10;
    case 8:
        return -40;
    default:
        return -20;
    }
}

// The side named is the texture's width: 16 columns of 8 pixels times the code, so code 4 gives
// 512.
const char *ResolutionText(int iResolution) {
    switch (iResolution) {
    case 1:
        return "_128x128";
    case 2:
        return "_256x256";
    case 4:
        return "_512x512";
    case 8:
        return "_1024x1024";
    default:
        return "";
    }
}

const char *WeightText(int iWeight) {
    static const char *const kNames[] = {"THIN",  "XLIGHT", "LIGHT", "NORMAL", "MEDIUM",
                                         "DBOLD", "BOLD",   "XBOLD", "HEAVY"};
    // Whole hundreds from 100 to 900 have a name: 700 picks entry 6, BOLD, while 650 gives an
    // empty text. The test also keeps the index inside the table.
    if (iWeight % 100 != 0 || iWeight < 100 || iWeight > 900)
        return "";
    return kNames[iWeight / 100 - 1];
}

// The result serves as the texture's object name and as the key of its font in m_SystemFonts, so a
// setting that changes the glyphs has to show in it. A face called Face with code 4, weight 400,
// italic and size 0 gives FONT_Face_512x512_NORMAL_I.
std::string TextureName(const char *iFace, int iResolution, BOOL iExtended, int iWeight, BOOL iItalic,
                        BOOL iUnderline, BOOL iControlCharacters, int iSize) {
    std::string name = std::string("FONT_") + iFace + ResolutionText(iResolution);
    if (iSize != 0)
        name += "(" + std::to_string(iSize) + ")";
    if (iExtended)
        name += "_E";
    if (iControlCharacters)
        name += "_C";
    name += std::string("_") + WeightText(iWeight);
    if (iItalic)
        name += "_I";
    if (iUnderline)
        name += "_U";
    return name;
}

// Black lines over the gutters: the columns and rows k * cell and
// k * cell - 1 for k below the row count, from edge to edge.
void ClearGutters(fonts::Bitmap &ioBitmap, int iCell, int iRows) {
    auto clearColumn = [&](int x) {
        // For k = 0 the second column asked for is -1, which this test drops.
        if (x < 0 || x >= ioBitmap.width)
            return;
        for (int y = 0; y < ioBitmap.height; ++y)
            std::fill_n(ioBitmap.Line(y) + x * 3, 3, uint8_t(0));
    };
    auto clearRow = [&](int y) {
        // There is no range test here; a row is written when Line returns one, which matters for
        // row -1 at k = 0.
        if (uint8_t *line = ioBitmap.Line(y))
            std::fill_n(line, ioBitmap.width * 3, uint8_t(0));
    };
    // With a cell of 32, k = 1 blackens columns and rows 31 and 32, the last of one cell and the
    // first of the next.
    for (int k = 0; k < iRows; ++k) {
        clearColumn(k * iCell);
        clearColumn(k * iCell - 1);
        clearRow(k * iCell);
        clearRow(k * iCell - 1);
    }
}

// The grey of the white-on-black glyphs as alpha, through the truncated
// luminance weights, over white pixels.
void CopyCoverage(const fonts::Bitmap &iBitmap, ZMDWORD *oPixels) {
    // One table per channel saves the multiplications for each pixel. Because each product is
    // truncated by itself, full white gives 76 + 149 + 29 = 254, not 255.
    int red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        red[i] = int(i * 0.299);
        green[i] = int(i * 0.587);
        blue[i] = int(i * 0.114);
    }
    for (int y = 0; y < iBitmap.height; ++y) {
        const uint8_t *pixel = iBitmap.Line(y);
        // The target rows follow each other without padding, so the locked image must be exactly
        // as wide as the bitmap.
        ZMDWORD *row = oPixels + y * iBitmap.width;
        for (int x = 0; x < iBitmap.width; ++x, pixel += 3) {
            // The bitmap stores its bytes as blue, green, red.
            const ZMDWORD alpha = ZMDWORD(red[pixel[2]] + green[pixel[1]] + blue[pixel[0]]);
            row[x] = (alpha << 24) | 0x00FFFFFF;
        }
    }
}

} // namespace

void ZMSetEnumValues(ZMParameterManager *iTypes, ZMGUID iType, const char *iValues) {
    // The parameter manager reads an empty declaration as one unnamed value.
    iTypes->ChangeEnumDeclaration(iType, iValues);
    if (*iValues)
        return;
    if (ZMEnumDesc *desc = iTypes->GetEnumDescByType(iTypes->GuidToType(iType))) {
        // Names and values are parallel lists read with one index, so both are emptied together.
        desc->m_Values.Clear();
        desc->m_Names.Clear();
    }
}

int ZMFontManager::EnumerateSystemFonts() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    if (!types)
        return 0;
    std::vector<std::string> faces = fonts::EnumerateFamilies();
    const std::vector<std::string> substitutes = fonts::EnumerateSubstitutes();
    faces.insert(faces.end(), substitutes.begin(), substitutes.end());
    std::sort(faces.begin(), faces.end());
    // Sorting has to come first, since unique removes just neighbouring duplicates. A face
    // reported both as family and as substitute is listed once.
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    std::string text;
    int position = 0;
    for (const std::string &face : faces) {
        // A skipped face uses up no number. The values therefore stay equal to the list positions,
        // which lets FindSystemFont's result serve as the index GetSystemFontName expects.
        if (!FitsEnum(face))
            continue;
        if (position > 0)
            text += ',';
        // Two faces A and B give the text A=0,B=1.
        text += face + "=" + std::to_string(position++);
    }
    ZMSetEnumValues(types, ZM_FONTNAME_GUID, text.c_str());
    return 1;
}

namespace {

ZMEnumDesc *FaceList(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    return types ? types->GetEnumDescByType(types->GuidToType(ZM_FONTNAME_GUID)) : nullptr;
}

} // namespace

const char *ZMFontManager::GetSystemFontName(int iFace) {
    ZMEnumDesc *faces = FaceList(m_Context);
    // The face number is used as a position in the list; null is returned outside it or when there
    // is no list.
    if (!faces || iFace < 0 || iFace >= faces->GetCount())
        return nullptr;
    return faces->m_Names[iFace].CStr();
}

// Compares exactly, including case. A null name, a missing list and an unknown face all give -1.
int ZMFontManager::FindSystemFont(const char *iName) {
    ZMEnumDesc *faces = FaceList(m_Context);
    for (int i = 0; faces && iName && i < faces->GetCount(); ++i)
        if (std::strcmp(faces->m_Names[i].CStr(), iName) == 0)
            return faces->m_Values[i];
    return -1;
}

int ZMFontManager::CreateSystemFont(const char *iKey, int iFace, int iWeight, BOOL iItalic, BOOL iUnderline,
                                    int iResolution, int iSize) {
    const char *face = GetSystemFontName(iFace);
    if (!iKey || !face)
        return 0;
    // A known key counts as success without a look at the other arguments, so callers must use
    // different keys for different settings, as TextureName does.
    if (m_SystemFonts.FindPtr(XString(iKey)))
        return 1;
    const int size = iSize ? iSize : DefaultSize(iResolution);
    // Points become pixels and the sign turns round: at 96 pixels per inch, 12 points would give
    // -16 and the default -20 would give 27. The wide type keeps the value intact for the range
    // test below.
    const long long height = -std::llround(double(size) * fonts::kScreenPixelsPerInch / kPointsPerInch);
    // A saved size whose pixel height no integer holds asks for no font.
    if (height < INT32_MIN || height > INT32_MAX)
        return 0;
    fonts::Font *font =
        fonts::CreateFont(face, int32_t(height), iWeight, iItalic != FALSE, iUnderline != FALSE);
    if (!font)
        return 0;
    // From here the map holds the font until DeleteSystemFont or DeleteSystemFonts frees it.
    m_SystemFonts.Insert(XString(iKey), font);
    return 1;
}

ZMTexture *ZMFontManager::CreateSystemFontTexture(int iFace, int iResolution, BOOL iExtended, int iWeight,
                                                  BOOL iItalic, BOOL iUnderline, BOOL iControlCharacters,
                                                  BOOL iDynamic, int iSize) {
    const char *face = GetSystemFontName(iFace);
    if (!face || iResolution < 1 || iResolution > kLargestResolution)
        return nullptr;
    const std::string name =
        TextureName(face, iResolution, iExtended, iWeight, iItalic, iUnderline, iControlCharacters, iSize);
    // A texture that already has the name is returned as it is, with nothing rasterised again.
    if (ZMObject *existing = m_Context->GetObjectByNameAndClass(name.c_str(), ZMCID_TEXTURE))
        return static_cast<ZMTexture *>(existing);
    // The font comes before the texture, so that a face that cannot be created leaves no empty
    // texture object behind.
    if (!CreateSystemFont(name.c_str(), iFace, iWeight, iItalic, iUnderline, iResolution, iSize))
        return nullptr;
    auto *texture = static_cast<ZMTexture *>(
        m_Context->CreateObject(ZMCID_TEXTURE, name.c_str(), iDynamic ? kDynamicOption : 0));
    if (!texture)
        return nullptr;
    // Sixteen rows hold the codes 0 to 255, eight rows 0 to 127. With resolution code 4 the cell
    // is 32 pixels and the texture 512 by 512 or 512 by 256.
    const int rows = iExtended ? 16 : 8;
    const int cell = kBaseCell * iResolution;
    texture->Create(kColumns * cell, rows * cell, 32, 0);
    // The pointer can be followed without a test, because CreateSystemFont has just succeeded for
    // this key.
    RasteriseFace(texture, *m_SystemFonts.FindPtr(XString(name.c_str())), rows, iControlCharacters);
    texture->GetBitmapData().SetDesiredVideoFormat(_32_ARGB8888);
    texture->UseMipmap(-1);
    if (ZMLevel *level = m_Context->GetCurrentLevel())
        level->AddObject(texture);
    return texture;
}

// Each character drawn unclipped into its cell, the gutters cleared, the
// coverage copied into the texture's alpha. A texture whose pixels cannot be
// locked stays empty.
void ZMFontManager::RasteriseFace(ZMTexture *iTexture, fonts::Font *iFont, int iRows,
                                  BOOL iControlCharacters) {
    ZMBitmapData &image = iTexture->GetBitmapData();
    const int width = image.GetWidth();
    const int cell = width / kColumns;
    fonts::Bitmap glyphs;
    // The bitmap is made before the image is locked, so a failure here leaves no lock to release.
    if (!glyphs.Create(width, image.GetHeight()))
        return;
    auto *pixels = reinterpret_cast<ZMDWORD *>(image.LockSurfacePtr());
    if (!pixels)
        return;
    for (int y = 0; y < iRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int code = y * kColumns + x;
            // Cells of control characters that were not asked for stay black and so end up with
            // alpha 0.
            if (code < 32 && !iControlCharacters)
                continue;
            const char character = char(code);
            // With a cell of 32, code 65 lies in row 4, column 1 and gets the rectangle 32, 128 to
            // 64, 160.
            const sys::Rect rect{x * cell, y * cell, (x + 1) * cell, (y + 1) * cell};
            fonts::DrawText(iFont, &glyphs, &character, 1, rect, fonts::kDrawNoClip, 0, 0xFFFFFF);
        }
    // This must follow the whole drawing loop: unclipped glyphs can reach over the cell edges and
    // would paint the gutters again.
    ClearGutters(glyphs, cell, iRows);
    CopyCoverage(glyphs, pixels);
    image.ReleaseSurfacePtr();
}

// A key selects its font and remembers the one before; null goes back to the remembered one. Just
// one step is kept, so a second selection in a row forgets the first font.
int ZMFontManager::SelectSystemFont(const char *iKey) {
    if (!iKey) {
        m_SelectedFont = m_ReplacedFont;
        m_ReplacedFont = nullptr;
        return 1;
    }
    fonts::Font **font = m_SystemFonts.FindPtr(XString(iKey));
    if (!font)
        return 0;
    m_ReplacedFont = m_SelectedFont;
    m_SelectedFont = *font;
    // The result says whether a font was replaced, so it is 0 as well when nothing had been
    // selected before.
    return m_ReplacedFont != nullptr;
}

void ZMFontManager::DeleteSystemFont(const char *iKey) {
    if (!iKey)
        return;
    const XString key(iKey);
    fonts::Font **font = m_SystemFonts.FindPtr(key);
    if (!font)
        return;
    // Both pointers may refer to the font about to be deleted, so they are moved to
    // m_ScreenContext first and never keep a freed font.
    if (m_SelectedFont == *font)
        m_SelectedFont = m_ScreenContext;
    if (m_ReplacedFont == *font)
        m_ReplacedFont = m_ScreenContext;
    // The font is reached through the map's own slot, so it is freed before the entry is removed.
    fonts::DeleteFont(*font);
    m_SystemFonts.Remove(key);
}

void ZMFontManager::DeleteSystemFonts() {
    for (auto it = m_SystemFonts.Begin(); it != m_SystemFonts.End(); ++it)
        fonts::DeleteFont(it->value);
    m_SystemFonts.Clear();
    m_SelectedFont = m_ScreenContext;
    m_ReplacedFont = nullptr;
}

int ZMFontManager::IsTrueTypeFont() {
    fonts::TextMetrics metrics;
    // Metrics that cannot be read also count as not TrueType.
    return fonts::GetTextMetrics(m_SelectedFont, metrics) && metrics.trueType;
}

// Reads from the selected font, so SelectSystemFont comes first. The codes are cut to a byte, and
// the caller's array must have room for the whole range. On failure it is left untouched.
int ZMFontManager::GetCharABCWidths(int iFirst, int iLast, fonts::CharWidths *oWidths) {
    std::vector<fonts::CharWidths> widths;
    if (!oWidths || !fonts::GetCharWidths(m_SelectedFont, uint8_t(iFirst), uint8_t(iLast), widths))
        return 0;
    std::copy(widths.begin(), widths.end(), oWidths);
    return 1;
}

// Works like GetCharABCWidths, but delivers a single advance per character.
int ZMFontManager::GetCharWidths(int iFirst, int iLast, int *oWidths) {
    std::vector<int32_t> advances;
    if (!oWidths || !fonts::GetCharAdvances(m_SelectedFont, uint8_t(iFirst), uint8_t(iLast), advances))
        return 0;
    std::copy(advances.begin(), advances.end(), oWidths);
    return 1;
}
