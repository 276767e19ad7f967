// "Text Display" and "Unicode Text Display": a sprite text of the block's
// own, drawn by the system font renderer, shown at an offset on the screen;
// and "Load Unicode String", which reads a file of 16-bit characters.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMScene.h"
#include "foundation/files/YxFile.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSpriteText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Interface {

using namespace Blocks;

namespace {

// Shows text on the screen through a sprite that each block creates and keeps in its first local,
// and loads wide text from files. The callback makes the sprite on creation or loading, after the
// font description is in order, and later hides, shows, moves between scenes or destroys it. The
// behaviors run each frame while on: they place the sprite, compare the wanted text with what the
// sprite holds, and restyle and redraw only on a difference or after "On". The loader's output
// ends in a zero, which is where the wide text reader stops.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kOffset, kColor, kAlignment, kSize, kText };
// The setting is counted after the four locals, so "Sprite Size" is at 4. Position 2 has no name
// and is reached as kFontDesc + 1.
enum Local { kSprite, kFontDesc, kOldFont = 3, kSpriteSize };

// The first version whose second local holds the font description.
constexpr ZMDWORD kFirstVersion = 0x00020000;
constexpr int kItalic = 1;
constexpr int kUnderline = 2;
// Serves only when the setting cannot be read; a new block starts from the prototype's 320 by 25.
const Yx2DVector kFallbackSpriteSize(320, 32);

// Both display blocks share this layout and the callback, so the same positions serve both. They
// differ in name, text input, flags and behavior function.
ZMERROR MakeDisplay(const char *iName, ParameterDescription iText, ZMDWORD iFlags, ZMBEHAVIORFCT iFunction,
                    ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName,
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Offset", GUID_2DVECTOR},
                           {kInput, "Color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Alignment", GUID_SPRITETEXTALIGNMENT, "Left"},
                           {kInput, "Size", GUID_INT, "10"},
                           iText,
                           {kLocal, nullptr, GUID_SPRITETEXT},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_NONE},
                           {kLocal, nullptr, GUID_NONE},
                           {kSetting, "Sprite Size", GUID_2DVECTOR, "320,25"}},
                          iFlags,
                          iFunction,
                          TextDisplayCallback},
                         oPrototype);
}

// Gives null when the local is empty or holds an object of another class. The callers rely on this
// and test for null before they touch the sprite.
ZMSpriteText *SpriteOf(ZMBehavior *iBlock) {
    ZMObject *sprite = iBlock->GetLocalParameterObject(kSprite);
    return ZMIsChildClassOf(sprite, ZMCID_SPRITETEXT) ? static_cast<ZMSpriteText *>(sprite) : nullptr;
}

void ShowSprite(ZMBehavior *iBlock, BOOL iShow) {
    if (ZMSpriteText *sprite = SpriteOf(iBlock))
        sprite->Show(iShow ? ZMSHOW : ZMHIDE);
}

// A missing local counts as 0 bytes, which makes it fail the size tests below.
int LocalSize(ZMBehavior *iBlock, int iPosition) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(iPosition);
    return local ? local->GetDataSize() : 0;
}

// A description of another size is not one; the name always ends.
SpriteTextFontDesc FontDescOf(ZMBehavior *iBlock) {
    // The size is compared before the bytes are taken as a structure, so a shorter or longer
    // buffer gives the default description instead.
    if (LocalSize(iBlock, kFontDesc) != int(sizeof(SpriteTextFontDesc)))
        return DefaultFontDesc();
    SpriteTextFontDesc desc = ReadLocal(iBlock, kFontDesc, DefaultFontDesc());
    desc.faceName[SpriteTextFontDesc::kNameSize - 1] = 0;
    return desc;
}

SpriteTextFontDesc FontDescNamed(const char *iFace) {
    SpriteTextFontDesc desc = DefaultFontDesc();
    // Clears the default "Arial" first. At most kNameSize - 1 characters are then copied, so a
    // longer name is cut and the last byte stays zero.
    std::memset(desc.faceName, 0, sizeof(desc.faceName));
    std::strncpy(desc.faceName, iFace, SpriteTextFontDesc::kNameSize - 1);
    return desc;
}

// The older block kept the face name as a text in its fourth local. The
// block then has the current layout and says so: saved and loaded again, it
// must not take its face from the emptied local.
void UpgradeFontDesc(ZMBehavior *iBlock) {
    const char *old = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(kOldFont));
    const int size = LocalSize(iBlock, kOldFont);
    // The search for the end stops at the local's size, as the stored text need not contain a
    // zero. The face becomes a string of its own because the pointer leads into a local whose type
    // changes below.
    const std::string face = old && size > 0 ? std::string(old, strnlen(old, size_t(size))) : "";
    const SpriteTextFontDesc desc = FontDescNamed(face.empty() ? "Arial" : face.c_str());
    // The types now match those in the prototype: a buffer at 1, nothing at 2 and 3. This comes
    // before the write, since the local must be a buffer to take the description.
    iBlock->GetLocalParameter(kFontDesc)->SetGUID(GUID_VOIDBUF);
    iBlock->GetLocalParameter(kFontDesc + 1)->SetGUID(GUID_NONE);
    iBlock->GetLocalParameter(kOldFont)->SetGUID(GUID_NONE);
    WriteLocal(iBlock, kFontDesc, desc);
    iBlock->SetVersion(kFirstVersion);
}

Yx2DVector SpriteSize(ZMBehavior *iBlock) {
    Yx2DVector size = kFallbackSpriteSize;
    // A failed read may have touched the variable, so the fallback is set again.
    if (iBlock->GetLocalParameterValue(kSpriteSize, &size) != ZMERR_OK)
        size = kFallbackSpriteSize;
    return size;
}

void RemakeImage(ZMBehavior *iBlock) {
    ZMSpriteText *sprite = SpriteOf(iBlock);
    if (!sprite)
        return;
    const Yx2DVector size = SpriteSize(iBlock);
    // The old image is released before the new one is made. Fractions of the size are cut, so a
    // width of 320.7 gives 320.
    sprite->ReleaseAllSlots();
    sprite->Create(int(size.x), int(size.y), 32, 0);
}

void MakeSprite(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The callback serves both blocks, so the prototype's GUID tells which one this is; it matters
    // only for the sprite's name.
    const bool unicode = block->GetPrototypeGuid() == FindBlockRow("Unicode Text Display").guid;
    ZMObject *object = CreateHelperObject(block, ZMCID_SPRITETEXT,
                                          unicode ? "UnicodeTextDisplay Sprite" : "TextDisplay Sprite");
    if (!object)
        return;
    auto *sprite = static_cast<ZMSpriteText *>(object);
    sprite->EnableClipToCamera(FALSE);
    // The local must be set before the image is made, because RemakeImage finds the sprite through
    // it.
    block->SetLocalParameterObject(kSprite, sprite);
    RemakeImage(block);
    if (ZMLevel *level = iContext.Context->GetCurrentLevel())
        level->AddObject(sprite);
}

void FollowScene(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMSpriteText *sprite = SpriteOf(block);
    ZMScene *scene = iContext.CurrentScene;
    if (!sprite || !scene)
        return;
    ZMObject *owner = block->GetOwner();
    // Null when the owner is not a scene object; the owner then cannot keep the sprite in a scene,
    // and the last branch below is taken.
    auto *inScene =
        ZMIsChildClassOf(owner, ZMCID_SCENEOBJECT) ? static_cast<ZMSceneObject *>(owner) : nullptr;
    // Three cases. A block active in the scene has its sprite there, visible if the block is
    // running. If only its owner is in the scene, the sprite is added but hidden, ready for a
    // later activation. Otherwise it is removed and hidden.
    if (block->IsActiveInScene(scene)) {
        scene->AddObjectToScene(sprite);
        sprite->Show(block->IsActive() ? ZMSHOW : ZMHIDE);
    } else if (inScene && inScene->IsInScene(scene)) {
        scene->AddObjectToScene(sprite);
        sprite->Show(ZMHIDE);
    } else {
        scene->RemoveObjectFromScene(sprite);
        sprite->Show(ZMHIDE);
    }
}

// Steps shared by both blocks: "Off" hides, "On" shows and forgets the text.
// Whether the behavior goes on.
bool SwitchDisplay(ZMBehavior *iBlock, ZMSpriteText *iSprite, bool &oForget) {
    oForget = false;
    // "Off" is tested first and wins over "On". The behaviors then return without asking for
    // another frame, which ends the display.
    if (iBlock->IsInputActive(kOff)) {
        iBlock->ActivateInput(kOff, FALSE);
        iBlock->ActivateOutput(kExitOff);
        if (iSprite)
            iSprite->Show(ZMHIDE);
        return false;
    }
    if (iBlock->IsInputActive(kOn)) {
        iBlock->ActivateInput(kOn, FALSE);
        iBlock->ActivateOutput(kExitOn);
        if (iSprite)
            iSprite->Show(ZMSHOW);
        // Forgetting makes the redraw happen even if the text is the same, so switching on again
        // picks up a changed color, size or alignment.
        oForget = true;
    }
    return true;
}

// Moves the sprite to the offset; the appearance read for a redraw.
struct Appearance {
    ZMDWORD color;
    int alignment;
    int size;
};
Appearance PlaceSprite(ZMBehavior *iBlock, ZMSpriteText *iSprite) {
    // The position takes effect on every run, even when the text has not changed. Color, alignment
    // and size are only collected here, and Restyle applies them.
    const Yx2DVector offset = ReadInput(iBlock, kOffset, Yx2DVector(0, 0));
    const YxColor color = ReadInput(iBlock, kColor, YxColor());
    const Appearance look{YxColorFromFloats(color.r, color.g, color.b, color.a),
                          ReadInput(iBlock, kAlignment, int(ZMSPRITETEXT_LEFT)),
                          ReadInput(iBlock, kSize, 10)};
    if (iSprite)
        iSprite->SetPosition(offset, FALSE, FALSE);
    return look;
}

void Restyle(ZMBehavior *iBlock, ZMSpriteText *iSprite, const Appearance &iLook) {
    const SpriteTextFontDesc desc = FontDescOf(iBlock);
    iSprite->SetTextColor(iLook.color);
    iSprite->SetAlign(ZMSPRITETEXT_ALIGNMENT(iLook.alignment));
    // The style is a set of bits: 1 is italic and 2 is underlined, so 3 gives both.
    iSprite->SetFont(desc.faceName, iLook.size, desc.weight, (desc.style & kItalic) != 0,
                     (desc.style & kUnderline) != 0);
}

// The 16-bit text of the input's source, up to its first zero.
std::u16string InputWideText(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    const void *bytes = source ? source->GetReadDataPtr(TRUE) : nullptr;
    if (!bytes)
        return {};
    // The size is in bytes, so it is divided by two and an odd byte at the end is dropped: 7 bytes
    // give 3 characters. A negative size counts as 0.
    std::u16string text(size_t(std::max(source->GetDataSize(), 0)) / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
    // Cuts at the first zero. The string's own terminator ends the search when the source holds
    // none.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

} // namespace

SpriteTextFontDesc DefaultFontDesc() {
    // The braces zero the whole structure, so the bytes after the name are defined when the
    // description is stored as a raw buffer.
    SpriteTextFontDesc desc{};
    std::strcpy(desc.faceName, "Arial");
    desc.weight = 400;
    desc.style = 0;
    return desc;
}

// Collects the texts of all inputs from the given position to the last, so inputs added after
// "Text" are included. An input without a source or with nothing to convert adds no entry.
std::vector<std::string> SourceTexts(ZMBehavior *iBlock, int iFirst) {
    std::vector<std::string> texts;
    for (int i = iFirst; i < iBlock->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = iBlock->GetInputParameter(i);
        ZMParameter *source = input ? input->GetRealSource() : nullptr;
        // Called without a buffer, this only reports the size needed; the second call below fills
        // a string of that size.
        const int size = source ? source->GetStringValue(nullptr) : 0;
        if (size <= 0)
            continue;
        std::string text(size_t(size), '\0');
        source->GetStringValue(text.data());
        // Trims the string at its first zero, so that no terminator ends up inside a joined text.
        text.resize(std::strlen(text.c_str()));
        texts.push_back(text);
    }
    return texts;
}

// "Text Display"

ZMObjectDeclaration *TextDisplayDeclaration() {
    return DeclareRow("Text Display", "Displays a text with a system font at a place of the screen.",
                      CreateTextDisplayPrototype);
}

ZMERROR CreateTextDisplayPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeDisplay("Text Display", {kInput, "Text", GUID_STRING}, 0x220, TextDisplayBehavior, oPrototype);
}

int TextDisplayBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMSpriteText *sprite = SpriteOf(block);
    bool forget = false;
    if (!SwitchDisplay(block, sprite, forget))
        return ZMBR_OK;
    // Null here means there is nothing to compare with, so the text is drawn whatever it is.
    const char *shown = sprite && !forget ? sprite->GetText() : nullptr;
    std::string text;
    // Each part is followed by a space, the last one too: "Score" and "10" give "Score 10 ". The
    // sprite is given the same string, so the comparison below still matches.
    for (const std::string &part : SourceTexts(block, kText))
        text += part + " ";
    const Appearance look = PlaceSprite(block, sprite);
    // An unchanged text ends the run here and spares the redraw. A new color or size alone
    // therefore waits for the next new text or "On".
    if (!sprite || (shown && text == shown))
        return ZMBR_ACTIVATENEXTFRAME;
    // The style is set before the text, so that the text is given to a sprite that already has its
    // new font and color.
    Restyle(block, sprite, look);
    sprite->SetText(text.c_str());
    return ZMBR_ACTIVATENEXTFRAME;
}

// "Unicode Text Display"

ZMObjectDeclaration *UnicodeTextDisplayDeclaration() {
    return DeclareRow("Unicode Text Display",
                      "Displays a 16-bit text with a system font at a place of the screen.",
                      CreateUnicodeTextDisplayPrototype);
}

ZMERROR CreateUnicodeTextDisplayPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeDisplay("Unicode Text Display", {kInput, "Unicode Text", GUID_UNICODESTRING}, 0x20,
                       UnicodeTextDisplayBehavior, oPrototype);
}

int UnicodeTextDisplayBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMSpriteText *sprite = SpriteOf(block);
    bool forget = false;
    if (!SwitchDisplay(block, sprite, forget))
        return ZMBR_OK;
    // The same test as in the narrow block, on the wide text. Only one input is read here, so
    // nothing is joined and no space is added.
    const char16_t *shown = sprite && !forget ? sprite->GetWideText() : nullptr;
    const std::u16string text = InputWideText(block, kText);
    const Appearance look = PlaceSprite(block, sprite);
    if (!sprite || (shown && text == shown))
        return ZMBR_ACTIVATENEXTFRAME;
    Restyle(block, sprite, look);
    sprite->SetWideText(text.c_str());
    return ZMBR_ACTIVATENEXTFRAME;
}

int TextDisplayCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    // The block made the sprite itself, so it has to destroy it as well.
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (ZMSpriteText *sprite = SpriteOf(block))
            iContext.Context->DestroyObject(sprite);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        ShowSprite(block, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // The sprite returns only for a block that was switched on and is active in the current
        // scene; otherwise a resume would show a text that is turned off.
        if (block->IsActiveInScene(iContext.CurrentScene) && block->IsActive())
            ShowSprite(block, TRUE);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
        // A new block's buffer does not have the right size yet and gets the default description.
        // One that already fits is kept.
        if (LocalSize(block, kFontDesc) != int(sizeof(SpriteTextFontDesc)))
            WriteLocal(block, kFontDesc, DefaultFontDesc());
        [[fallthrough]];
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Must come before the version is used for anything else: the upgrade raises the version,
        // so it runs once per block.
        if (block->GetVersion() < kFirstVersion)
            UpgradeFontDesc(block);
        // Reached from creation and from loading, so each path sets up its own sprite.
        MakeSprite(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        RemakeImage(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        FollowScene(iContext);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// "Load Unicode String"

ZMObjectDeclaration *LoadUnicodeStringDeclaration() {
    return DeclareRow("Load Unicode String", "Reads a file of 16-bit characters into a Unicode string.",
                      CreateLoadUnicodeStringPrototype);
}

ZMERROR CreateLoadUnicodeStringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Load Unicode String",
                          {"In"},
                          {"Out", "File Error"},
                          {{kInput, "File", GUID_STRING}, {kOutput, "UString", GUID_UNICODESTRING}},
                          0,
                          LoadUnicodeStringBehavior},
                         oPrototype);
}

// The file is read as bytes: a text mode would turn byte pairs that look
// like line ends into other characters.
int LoadUnicodeStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const char *name = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    // A missing name becomes an empty path, as a string cannot be built from null.
    XString path = name ? name : "";
    if (ZMPathManager *paths = iContext.Context->GetPathManager())
        paths->ResolveFileName(path, DATA_PATH_IDX);
    YxFile file;
    // If the file cannot be opened, the block leaves by "File Error" and the output string keeps
    // its earlier value.
    if (!file.Open(path.CStr(), YXFILE_READ)) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    block->ActivateOutput(0);
    const int size = std::max(file.Size(), 0);
    // One more character than the file holds is reserved and zeroed as the terminator. A file of 7
    // bytes gives 3 characters and the zero; an empty file gives just the zero.
    std::vector<char16_t> text(size_t(size) / sizeof(char16_t) + 1, u'\0');
    // The number of bytes in whole characters, 6 for a file of 7, so an odd last byte is not read.
    const int whole = int((text.size() - 1) * sizeof(char16_t));
    // A short read discards everything and leaves an empty string, not a partly filled one.
    if (whole > 0 && file.Read(text.data(), whole) != whole)
        text.assign(1, u'\0');
    // The size is passed in bytes and includes the final zero, which readers of the string need to
    // find its end.
    block->SetOutputParameterValue(0, text.data(), int(text.size() * sizeof(char16_t)));
    file.Close();
    return ZMBR_OK;
}

} // namespace Interface
