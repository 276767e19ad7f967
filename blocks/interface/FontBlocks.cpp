// The four "Interface/Fonts" blocks: texture fonts cut out of a texture or
// out of a system font's rasterised texture, their appearance, and their
// deletion.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Interface {

using namespace Blocks;

namespace {

// Same grid as the "16,8" default in the prototype, used when the input cannot be read.
const Yx2DVector kDefaultGrid(16, 8);
// The share 0.3 equals the "30" percent default of "Space Size". "Create System Font" has no such
// setting and uses this constant directly.
constexpr float kSpaceWidth = 0.3f;
constexpr int kNormalWeight = 400;
// The value of "512x512" in "Font Resolution".
constexpr int kDefaultResolution = 4;
// Looked up by name when the wanted face is empty or missing; see FallbackFace for a machine that
// lacks this one too.
constexpr const char *kFallbackFace = "Arial";

// The result may be null, so every caller tests it before use.
ZMFontManager *FontManager(ZMBehavior *iBlock) {
    return static_cast<ZMFontManager *>(iBlock->GetContext()->GetManagerByGuid(ZM_FONTMANAGER_GUID));
}

// The parameter's value into the buffer; false, the buffer unchanged, when
// it cannot be read.
template <class T> bool TryInput(ZMBehavior *iBlock, int iPosition, T &ioValue) {
    // Reads into a copy, so a read that fails halfway cannot leave a partly changed value with the
    // caller.
    T value = ioValue;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        return false;
    ioValue = value;
    return true;
}

// Hands on the pointer without copying the text, and it may be null. A caller that needs the text
// after changing the parameter must copy it first, as ResolveAfterLoad does.
const char *InputText(ZMBehavior *iBlock, int iPosition) {
    return static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(iPosition));
}

// The class is checked before the cast, so an empty input and an object of another class both give
// null.
ZMTexture *InputTexture(ZMBehavior *iBlock, int iPosition) {
    ZMObject *texture = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture) : nullptr;
}

// Needs a non-null texture. For a 512 by 256 image it gives (0,0) to (512,256), in pixels.
YxRect WholeTexture(ZMTexture *iTexture) {
    ZMBitmapData &image = iTexture->GetBitmapData();
    return YxRect(0, 0, float(image.GetWidth()), float(image.GetHeight()));
}

} // namespace

// "Create Font"

ZMObjectDeclaration *CreateFontDeclaration() {
    return DeclareRow("Create Font", "Creates a font from a texture holding a grid of characters.",
                      CreateCreateFontPrototype);
}

ZMERROR CreateCreateFontPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Create Font",
                          {"In"},
                          {"Out"},
                          {{kInput, "Font Name", GUID_STRING, "MyFont"},
                           {kInput, "Font Texture", GUID_TEXTURE},
                           {kInput, "Horizontal/Vertical Character Number", GUID_2DVECTOR, "16,8"},
                           {kInput, "Proportionnal", GUID_BOOL, "TRUE"},
                           {kInput, "Font Bounds", GUID_RECT, "(0,0),(0,0)"},
                           {kInput, "First Character", GUID_INT, "0"},
                           {kOutput, "Font", ZM_FONTTYPE_GUID},
                           {kSetting, "Space Size", GUID_PERCENTAGE, "30"}},
                          0x04000200,
                          CreateFontBehavior},
                         oPrototype);
}

int CreateFontBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Called before all checks, so it takes effect even when no font is made.
    PassOn(block);
    const char *name = InputText(block, 0);
    // A missing name ends quietly, while a missing texture is reported as a parameter error.
    if (!name)
        return ZMBR_OK;
    ZMTexture *texture = InputTexture(block, 1);
    if (!texture)
        return ZMBR_PARAMETERERROR;
    ZMFontManager *fonts = FontManager(block);
    if (!fonts)
        return ZMBR_OK;
    const Yx2DVector grid = ReadInput(block, 2, kDefaultGrid);
    const BOOL proportional = ReadInput<BOOL>(block, 3, TRUE);
    // The whole texture stands in only when the input cannot be read; a rectangle of zeros goes to
    // CreateTextureFont as it is.
    const YxRect bounds = ReadInput(block, 4, WholeTexture(texture));
    const int first = ReadInput(block, 5, 0);
    // "Space Size" is the only setting, hence local number 0.
    const float space = ReadLocal(block, 0, kSpaceWidth);
    // The manager's flag has the opposite sense to the input, so "Proportionnal" TRUE is passed as
    // FALSE.
    const int font = fonts->CreateTextureFont(name, texture, &bounds, &grid, !proportional, first, space);
    WriteOutput(block, 0, font);
    return ZMBR_OK;
}

// "Delete Font"

ZMObjectDeclaration *DeleteFontDeclaration() {
    return DeclareRow("Delete Font", "Deletes a font.", CreateDeleteFontPrototype);
}

ZMERROR CreateDeleteFontPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Delete Font", {"In"}, {"Out"}, {{kInput, "Font", ZM_FONTTYPE_GUID}}, 0, DeleteFontBehavior},
        oPrototype);
}

int DeleteFontBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    // -1 stands for no font, here the result of an input that cannot be read; nothing is deleted
    // then, but "Out" still fires.
    const int font = ReadInput(block, 0, -1);
    ZMFontManager *fonts = FontManager(block);
    if (font != -1 && fonts)
        fonts->DeleteFont(font);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Set Font Properties"

namespace {

// Input positions in prototype order. The "Font Properties" flags are missing here because they
// are a setting, read as local number 0.
enum FontPropertyInput {
    kFont,
    kSpace,
    kScale,
    kItalic,
    kColor,
    kEndColor,
    kShadowColor,
    kShadowAngle,
    kShadowDistance,
    kShadowSize,
    kLitMaterial
};

// Turns the colour into the packed form the font stores. When the input cannot be read the font
// keeps its colour.
void ReadColor(ZMBehavior *iBlock, int iPosition, ZMDWORD &ioColor) {
    YxColor color;
    if (TryInput(iBlock, iPosition, color))
        ioColor = color.GetRGBA();
}

} // namespace

ZMObjectDeclaration *SetFontPropertiesDeclaration() {
    return DeclareRow("Set Font Properties", "Sets the spacing, scale, colors and shadow of a font.",
                      CreateSetFontPropertiesPrototype);
}

ZMERROR CreateSetFontPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Font Properties",
                          {"In"},
                          {"Out"},
                          {{kInput, "Font", ZM_FONTTYPE_GUID},
                           {kInput, "Space", GUID_2DVECTOR, "0,0"},
                           {kInput, "Scale", GUID_2DVECTOR, "1,1"},
                           {kInput, "Italic Offset", GUID_FLOAT, "0"},
                           {kInput, "Color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "End Color", GUID_COLOR, "0,0,0,255"},
                           {kInput, "Shadow Color", GUID_COLOR, "0,0,0,128"},
                           {kInput, "Shadow Angle", GUID_ANGLE, "0:120"},
                           {kInput, "Shadow Distance", GUID_FLOAT, "4"},
                           {kInput, "Shadow Size", GUID_2DVECTOR, "1,1"},
                           {kInput, "Lit Material", GUID_MATERIAL},
                           {kSetting, "Font Properties", ZM_FONTPROPERTIESFLAGS_GUID}},
                          0,
                          SetFontPropertiesBehavior,
                          SetFontPropertiesCallback},
                         oPrototype);
}

// Writes straight into the font held by the manager, so everything drawn with that font changes.
// Inputs read through TryInput or ReadColor leave the font's present value in place when they
// fail.
int SetFontPropertiesBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMFontManager *fonts = FontManager(block);
    ZMTextureFont *font = fonts ? fonts->GetFont(ReadInput(block, kFont, 0)) : nullptr;
    if (!font)
        return ZMBR_OK;
    // One input feeds two separate fields. The vector starts with the font's own values, so a
    // failed read writes the same numbers back.
    Yx2DVector space(font->m_CharacterSpacing, font->m_LineSpacing);
    TryInput(block, kSpace, space);
    font->m_CharacterSpacing = space.x;
    font->m_LineSpacing = space.y;
    TryInput(block, kScale, font->m_Scale);
    TryInput(block, kItalic, font->m_Italic);
    ReadColor(block, kColor, font->m_StartColor);
    ReadColor(block, kEndColor, font->m_EndColor);
    ReadColor(block, kShadowColor, font->m_ShadowColor);
    float angle = 0;
    // The offset is rebuilt only when the angle can be read; a distance alone changes nothing.
    if (TryInput(block, kShadowAngle, angle)) {
        const float distance = ReadInput(block, kShadowDistance, 4.0f);
        // The angle is in radians and the cosine is negated: 120 degrees at distance 4 gives about
        // (2, 3.46), while 0 degrees gives (-4, 0).
        font->m_ShadowOffset = Yx2DVector(-std::cos(angle) * distance, std::sin(angle) * distance);
    }
    TryInput(block, kShadowSize, font->m_ShadowScale);
    TryInput(block, kLitMaterial, font->m_LightingMaterial);
    font->m_Properties = ReadLocal(block, 0, font->m_Properties);
    return ZMBR_OK;
}

// Shows only the inputs that the chosen flags make use of. It runs at creation and after each edit
// of the settings, since the flags can change only there.
int SetFontPropertiesCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_CREATE &&
        iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    // With no flags to read everything optional is off, which leaves "Color" enabled and disables
    // the end colour, the shadow inputs and the material.
    const ZMDWORD flags = ReadLocal<ZMDWORD>(block, 0, 0);
    const BOOL shadow = (flags & ZM_FONT_SHADOW) != 0;
    const BOOL lighting = (flags & ZM_FONT_LIGHTING) != 0;
    block->EnableInputParameter(kEndColor, (flags & ZM_FONT_GRADIENT) != 0);
    for (int input : {kShadowColor, kShadowAngle, kShadowDistance, kShadowSize})
        block->EnableInputParameter(input, shadow);
    block->EnableInputParameter(kLitMaterial, lighting);
    // A lit font takes its look from the material, so "Color" and "Lit Material" are never enabled
    // together.
    block->EnableInputParameter(kColor, !lighting);
    // Must come after the gradient test above: with both gradient and lighting set, "End Color" is
    // first enabled and then disabled here.
    if (lighting)
        block->EnableInputParameter(kEndColor, FALSE);
    return ZMBR_OK;
}

// "Create System Font"

namespace {

// Numbers follow the prototype, where settings and the local share one sequence. "Font Size"
// stands after the "Current Font" local, so moving it up among the other settings would shift the
// numbers.
enum SystemFontLocal {
    kResolution,
    kFullCharset,
    kControlCharacters,
    kDynamicTexture,
    kCurrentFont,
    kFontSize
};
// Position of the "System Font Name" input, whose value is an index into this machine's list of
// faces.
constexpr int kSystemFontName = 1;
constexpr int kSuccess = 0;
constexpr int kError = 1;

// "Error" marks every failure, which still ends the behavior as an error.
int Fail(ZMBehavior *iBlock) {
    iBlock->ActivateOutput(kError);
    return ZMBR_PARAMETERERROR;
}

// Stores the face by name, with its terminator. The name still means something on another machine,
// where the index may point to a different face. The argument must not be null.
void WriteCurrentFont(ZMBehavior *iBlock, const char *iFace) {
    iBlock->SetLocalParameterValue(kCurrentFont, iFace, int(std::strlen(iFace)) + 1);
}

// A negative result means not found; face 0, the first of the list, is then used.
int FallbackFace(ZMFontManager *iFonts) {
    const int arial = iFonts->FindSystemFont(kFallbackFace);
    return arial < 0 ? 0 : arial;
}

// The face of this machine's list for the name; the fallback face, with a
// warning for a name the list lacks.
int ResolveFace(ZMBehavior *iBlock, ZMFontManager *iFonts, const std::string &iName) {
    // An empty name takes the fallback without a warning, as no particular face was asked for.
    if (iName.empty())
        return FallbackFace(iFonts);
    const int face = iFonts->FindSystemFont(iName.c_str());
    if (face >= 0) {
        // Only a face that was found is recorded. After a fallback the local keeps its earlier
        // name, so loading the block on a machine that has the face can still find it.
        WriteCurrentFont(iBlock, iName.c_str());
        return face;
    }
    iBlock->GetContext()->OutputToConsoleEx("Warning : '%s' font not found on this system !", iName.c_str());
    return FallbackFace(iFonts);
}

// Older blocks took the face as text: the input becomes a face index.
void ResolveAfterLoad(ZMBehavior *iBlock, ZMFontManager *iFonts) {
    ZMParameterIn *input = iBlock->GetInputParameter(kSystemFontName);
    if (!input)
        return;
    std::string name;
    if (input->GetGUID() == GUID_STRING) {
        // The text is copied before the type changes below, because afterwards the parameter holds
        // a face index and no longer a string.
        if (const char *text = static_cast<const char *>(input->GetReadDataPtr()))
            name = text;
        input->SetGUID(ZM_FONTNAME_GUID, TRUE);
    } else if (const char *current =
                   static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(kCurrentFont))) {
        // A block already using an index is resolved from the saved name; the loaded number itself
        // is ignored.
        name = current;
    }
    const int face = ResolveFace(iBlock, iFonts, name);
    // The index goes to the parameter that really supplies the input, so other inputs fed by the
    // same source see it as well. Without a source nothing is written.
    if (ZMParameter *source = input->GetRealSource())
        source->SetValue(&face, sizeof(face));
}

} // namespace

ZMObjectDeclaration *CreateSystemFontDeclaration() {
    return DeclareRow("Create System Font", "Creates a font from a font installed on the system.",
                      CreateCreateSystemFontPrototype);
}

ZMERROR CreateCreateSystemFontPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Create System Font",
                          {"In"},
                          {"Success", "Error"},
                          {{kInput, "Font Name", GUID_STRING, "My Font"},
                           {kInput, "System Font Name", ZM_FONTNAME_GUID, "Arial"},
                           {kInput, "Font Weight", ZM_FONTWEIGHT_GUID, "NORMAL"},
                           {kInput, "Italic", GUID_BOOL, "FALSE"},
                           {kInput, "Underline", GUID_BOOL, "FALSE"},
                           {kOutput, "Font Created", ZM_FONTTYPE_GUID},
                           {kOutput, "Texture Created", GUID_TEXTURE},
                           {kSetting, "Texture Resolution", ZM_FONTRESOLUTION_GUID, "512x512"},
                           {kSetting, "Full Charset", GUID_BOOL, "FALSE"},
                           {kSetting, "Render Control Characters", GUID_BOOL, "FALSE"},
                           {kSetting, "Dynamic Texture", GUID_BOOL, "TRUE"},
                           {kLocal, "Current Font", GUID_STRING},
                           {kSetting, "Font Size", GUID_INT, "0"}},
                          0,
                          CreateSystemFontBehavior,
                          CreateSystemFontCallback},
                         oPrototype);
}

// Works in two steps: the manager draws the system face into a texture, then that texture is cut
// into a font as in CreateFontBehavior. Either "Success" or "Error" fires.
int CreateSystemFontBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMFontManager *fonts = FontManager(block);
    const char *name = InputText(block, 0);
    // -1 marks an input that cannot be read; together with a missing name or manager it ends in
    // "Error".
    const int face = ReadInput(block, kSystemFontName, -1);
    if (!fonts || !name || face == -1)
        return Fail(block);
    // TRUE applies only if the setting cannot be read; a new block starts with FALSE from the
    // prototype. The same value must choose both the texture and the grid below.
    const BOOL extended = ReadLocal<BOOL>(block, kFullCharset, TRUE);
    ZMTexture *texture = fonts->CreateSystemFontTexture(
        face, ReadLocal(block, kResolution, kDefaultResolution), extended, ReadInput(block, 2, kNormalWeight),
        ReadInput<BOOL>(block, 3, FALSE), ReadInput<BOOL>(block, 4, FALSE),
        ReadLocal<BOOL>(block, kControlCharacters, FALSE), ReadLocal<BOOL>(block, kDynamicTexture, TRUE),
        ReadLocal(block, kFontSize, 0));
    if (!texture)
        return Fail(block);
    const YxRect bounds = WholeTexture(texture);
    // The full set fills 16 by 16 cells, 256 characters; the short one 16 by 8, 128. On a 512 by
    // 512 texture the cells are 32 by 32 or 32 by 64 pixels.
    const Yx2DVector grid(16, extended ? 16 : 8);
    // FALSE is the flag that CreateFontBehavior derives from "Proportionnal", so these fonts are
    // proportional, and their first cell is character 0.
    const int font = fonts->CreateTextureFont(name, texture, &bounds, &grid, FALSE, 0, kSpaceWidth);
    WriteOutput(block, 0, font);
    // The texture is given out by its ID, unlike the font, which is a number from the manager.
    WriteOutput(block, 1, texture->GetID());
    block->ActivateOutput(kSuccess);
    return ZMBR_OK;
}

// Keeps the name and the index of the face in step: the name is saved whenever the index may have
// changed, and the index is found again from the name after a load.
int CreateSystemFontCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMFontManager *fonts = FontManager(block);
    if (!fonts)
        return ZMBR_OK;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        // An index without a name gives null, and the name saved earlier is kept.
        if (const char *face = fonts->GetSystemFontName(ReadInput(block, kSystemFontName, -1)))
            WriteCurrentFont(block, face);
        break;
    case ZMBEHAVIOR_CALLBACK_LOAD:
        ResolveAfterLoad(block, fonts);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Interface
