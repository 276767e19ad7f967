/*
 * Draws a text into the current slot of a sprite and keeps the text, colours, font and alignment
 * it is made from. The setters store their value and call Redraw, which locks the slot's pixels,
 * fills them with the transparent colour, draws the text through a system bitmap and sets the
 * up-to-date flag kept in the alignment word. Render calls Redraw only while that flag is unset
 * and the sprite is visible. Save writes a description without pixels; Load lets ZMSprite load
 * first, then reads the description back and redraws.
 */
#include "render/entities/ZMSpriteText.h"

#include "engine/persistence/ZMStateChunk.h"
#include "foundation/system/YxOperatingSystem.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cmath>
#include <cstring>

namespace {

constexpr ZMDWORD kChunkText = 0x1000000;
constexpr ZMDWORD kChunkFont = 0x2000000;
constexpr ZMDWORD kChunkColors = 0x4000000;
constexpr int kPointsPerInch = 72;
// The screen resolution the text helpers make fonts for.
constexpr int kScreenPixelsPerInch = 96;
// The text, wide text, two colours, font and alignment word.
constexpr int kSpriteTextSize = 24;

char *CopyText(const char *iText) {
    if (!iText)
        return nullptr;
    char *copy = new char[strlen(iText) + 1];
    strcpy(copy, iText);
    return copy;
}

char16_t *CopyText(const char16_t *iText) {
    if (!iText)
        return nullptr;
    size_t length = 0;
    while (iText[length])
        ++length;
    char16_t *copy = new char16_t[length + 1];
    memcpy(copy, iText, (length + 1) * sizeof(char16_t));
    return copy;
}

// Fonts report their height as the characters' negative pixel height, and
// SetFont takes points: a negative height is turned back into points.
int PointSize(int iHeight) {
    if (iHeight >= 0)
        return iHeight;
    // A height of -16 gives 16 * 72 / 96 = 12 points, and -13 gives 9.75, rounded to 10.
    return int(std::lround(double(-iHeight) * kPointsPerInch / kScreenPixelsPerInch));
}

fonts::Font *FontLike(const fonts::Font *iFont) {
    YxFontDesc desc;
    if (!iFont || !YxGetFontInfo(iFont, desc))
        return nullptr;
    return YxCreateFont(desc.faceName.CStr(), PointSize(desc.height), desc.weight, desc.italic,
                        desc.underline);
}

} // namespace

ZM_DEFINE_CLASS(ZMSpriteText, ZMCID_SPRITETEXT, "Sprite Text");

void ZMSpriteText::Register() {}

ZMSpriteText::ZMSpriteText(ZMContext *iContext, const char *iName) : ZMSprite(iContext, iName) {
    ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET);
    SetTransparent(TRUE);
    SetSystemCaching(ZMBITMAP_PROCEDURAL);
}

ZMSpriteText::~ZMSpriteText() {
    ReplaceFont(nullptr);
    delete[] m_Text;
    delete[] m_WideText;
}

// Takes over the font and deletes the one held before, so the font already held must not be passed
// again; null just drops it.
void ZMSpriteText::ReplaceFont(fonts::Font *iFont) {
    if (m_Font)
        YxDeleteFont(m_Font);
    m_Font = iFont;
}

int ZMSpriteText::GetMemoryOccupation() {
    int bytes = ZMSprite::GetMemoryOccupation() + kSpriteTextSize;
    if (m_Text)
        bytes += int(strlen(m_Text)) + 1;
    for (const char16_t *c = m_WideText; c && *c; ++c)
        bytes += int(sizeof(char16_t));
    return bytes;
}

void ZMSpriteText::SetText(const char *iText) {
    // The copy is made before the old text is freed, so passing the pointer from GetText works.
    char *copy = CopyText(iText);
    delete[] m_Text;
    m_Text = copy;
    Redraw();
}

void ZMSpriteText::SetWideText(const char16_t *iText) {
    char16_t *copy = CopyText(iText);
    delete[] m_WideText;
    m_WideText = copy;
    Redraw();
}

void ZMSpriteText::SetTextColor(ZMDWORD iColor) {
    m_TextColor = iColor;
    Redraw();
}

void ZMSpriteText::SetBackgroundColor(ZMDWORD iColor) {
    m_BackgroundColor = iColor;
    Redraw();
}

void ZMSpriteText::SetFont(const char *iFaceName, int iSize, int iWeight, BOOL iItalic, BOOL iUnderline) {
    ReplaceFont(YxCreateFont(iFaceName, iSize, iWeight, iItalic, iUnderline));
    Redraw();
}

void ZMSpriteText::SetAlign(ZMSPRITETEXT_ALIGNMENT iAlign) {
    // Only the low 16 bits change, because the up-to-date flag shares this word: 0x10001 with
    // ZMSPRITETEXT_LEFT becomes 0x10002.
    m_Align = (m_Align & ~kAlignMask) | (iAlign & kAlignMask);
    Redraw();
}

void ZMSpriteText::Redraw() {
    const int slot = GetCurrentSlot(), width = GetWidth(), height = GetHeight();
    YxImageDesc image;
    GetSystemTextureDesc(image);
    BYTE *pixels = LockSurfacePtr(slot);
    if (!pixels || width <= 0 || height <= 0)
        return;
    // The key colour in the slots' format, in the first pixel and then in every other.
    SetPixel(0, 0, GetTransparentColor(), slot);
    const int bytes = image.BitsPerPixel / 8;
    // This takes the rows to follow each other without padding: at 32 bits per pixel, pixel 3
    // starts at byte 12.
    for (int i = 1; i < width * height; ++i)
        memcpy(pixels + i * bytes, pixels, bytes);
    image.Image = pixels;
    if (m_Text || m_WideText) {
        fonts::Bitmap *bitmap = YxCreateBitmap(image);
        const YxRect rect(0.0f, 0.0f, float(width), float(height));
        const DWORD align = m_Align & kAlignMask;
        if (m_WideText)
            YxDrawTextW(m_Font, bitmap, m_WideText, rect, align, m_BackgroundColor, m_TextColor);
        else
            YxDrawText(m_Font, bitmap, m_Text, rect, align, m_BackgroundColor, m_TextColor);
        // The text was drawn into the system bitmap, so it has to be copied back while that bitmap
        // exists and the slot is still locked.
        YxBitmapToImage(bitmap, image);
        YxDeleteBitmap(bitmap);
    }
    m_Align |= kUpToDate;
    ReleaseSurfacePtr(slot);
}

ZMERROR ZMSpriteText::Render(ZM2_3D::ZMRenderContext *iRenderContext) {
    // A hidden sprite text puts its redraw off until it is rendered visible.
    if (!IsUpToDate() && IsVisible())
        Redraw();
    return ZMSprite::Render(iRenderContext);
}

ZMERROR ZMSpriteText::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (!ZMIsChildClassOf(iSource, ZMCID_SPRITETEXT))
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR result = ZMSprite::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    const ZMSpriteText *source = static_cast<ZMSpriteText *>(iSource);
    delete[] m_Text;
    delete[] m_WideText;
    m_Text = CopyText(source->m_Text);
    m_WideText = CopyText(source->m_WideText);
    m_TextColor = source->m_TextColor;
    m_BackgroundColor = source->m_BackgroundColor;
    // The up-to-date bit comes along with the alignment, and no redraw follows here.
    m_Align = source->m_Align;
    ReplaceFont(FontLike(source->m_Font));
    return ZMERR_OK;
}

ZMStateChunk *ZMSpriteText::Save(ZMFile *iFile, ZMDWORD iFlags) {
    // Calling the 2D entity's Save and not ZMSprite's keeps the images out of the chunk.
    ZMStateChunk *base = ZM2dEntity::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(m_ClassID, iFile);
    if (!chunk) {
        // The new chunk takes over base only in AddChunkAndDelete, so on failure base is still to
        // be freed here.
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    chunk->WriteIdentifier(kChunkText);
    chunk->WriteString(m_Text);
    YxFontDesc font;
    const BOOL described = YxGetFontInfo(m_Font, font);
    chunk->WriteIdentifier(kChunkFont);
    chunk->WriteString(described ? font.faceName.CStr() : "");
    // Load must read these four in the same order. The height goes out as reported, and Load turns
    // it into points.
    for (int value : {font.height, font.weight, int(font.italic), int(font.underline)})
        chunk->WriteInt(value);
    chunk->WriteIdentifier(kChunkColors);
    chunk->WriteDword(m_TextColor);
    chunk->WriteDword(m_BackgroundColor);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMSpriteText::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR result = ZMSprite::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (iChunk->SeekIdentifier(kChunkText)) {
        const XString text = iChunk->ReadString();
        delete[] m_Text;
        m_Text = CopyText(text.CStr());
    }
    if (iChunk->SeekIdentifier(kChunkFont)) {
        const XString face = iChunk->ReadString();
        const int height = iChunk->ReadInt();
        const int weight = iChunk->ReadInt();
        const int italic = iChunk->ReadInt();
        const int underline = iChunk->ReadInt();
        // A sprite text that never had a font saved an empty description.
        if (face.Length() > 0 || height != 0)
            ReplaceFont(YxCreateFont(face.CStr(), PointSize(height), weight, italic != 0, underline != 0));
    }
    if (iChunk->SeekIdentifier(kChunkColors)) {
        m_TextColor = iChunk->ReadDword();
        m_BackgroundColor = iChunk->ReadDword();
    }
    // Drawn once, after text, font and colours are all in place, since the chunk holds no pixels.
    Redraw();
    return ZMERR_OK;
}
