// "BitmapText Display": lines of text drawn after the sprites with a bitmap
// font cut out of a sprite, a line added at each "Carriage Return".

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "blocks/interface/ZMBitmapFont.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMSprite.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Interface {

using namespace Blocks;

namespace {

// Positions follow the order of the lists in CreateBitmapTextPrototype, so a change of order there
// must be made here too. kCarriageReturn and kLineAdded have a second use: compared with a block's
// input and output counts, they tell an older block from a current one.
enum Input { kOnReset, kOff, kCarriageReturn };
enum Output { kExitOn, kExitOff, kLineAdded };
// kText comes last because it is the first of the texts: NewText hands this position to
// SourceTexts as the place to start.
enum Parameter { kPosition, kSpacing, kScale, kAlignment, kVerticalSpacing, kText };
// Settings and locals share one numbering, in prototype order, so the "Font" setting is number 0
// and the two unnamed locals follow it.
enum Local { kFont, kShown, kRecord };
// Values start at 1. BitmapTextDraw tests only right and center, so any other number draws as
// left.
enum TextAlignment { kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 3 };

// The older block had neither "Carriage Return" nor "Vertical Spacing".
constexpr int kOldFirstText = 4;
constexpr int kOldVerticalSpacing = 20;
// What an older, smaller record gets for the colours it lacked.
constexpr ZMDWORD kOldSeparatorColor = 0xFFFF00FF;
constexpr ZMDWORD kOldBackgroundColor = 0xFF000000;

// The argument carries the block's ID, not a pointer. BitmapTextDraw looks the ID up at each draw,
// so a block that no longer exists is simply not drawn.
void DrawCallBack(ZMRenderContext *iRender, ZMRenderObject *, void *iArgument) {
    BitmapTextDraw(static_cast<ZM2_3D::ZMRenderContext *>(iRender), AsBehavior(iArgument));
}

// The registration is the pair of DrawCallBack and the block's ID. RemoveDraw must pass the same
// pair, or the entry would not be found again.
void AddDraw(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->AddPostSpriteRenderCallBack(DrawCallBack, AsArgument(iBlock->GetID()), FALSE);
}

void RemoveDraw(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->RemovePostSpriteRenderCallBack(DrawCallBack, AsArgument(iBlock->GetID()));
}

// An older block has two inputs, and 2 > 2 is false; a current one has three, and 3 > 2 is true.
bool CurrentShape(ZMBehavior *iBlock) {
    return iBlock->GetInputCount() > kCarriageReturn;
}

// A missing local counts as size 0, so callers treat missing and empty alike.
int LocalSize(ZMBehavior *iBlock, int iPosition) {
    const ZMParameterLocal *local = iBlock->GetLocalParameter(iPosition);
    return local ? local->GetDataSize() : 0;
}

// The stored size bounds the search for the terminator, so text saved without one is not read past
// its end.
std::string ShownText(ZMBehavior *iBlock) {
    const char *text = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(kShown));
    const int size = LocalSize(iBlock, kShown);
    return text && size > 0 ? std::string(text, strnlen(text, size_t(size))) : std::string();
}

// The extra byte stores the terminator; an empty text therefore takes one byte, not none.
void SetShownText(ZMBehavior *iBlock, const std::string &iText) {
    iBlock->SetLocalParameterValue(kShown, iText.c_str(), int(iText.size()) + 1);
}

// Returns a copy, blank when nothing can be read. Changes to it last only if the caller writes it
// back with WriteLocal.
ZMBitmapFont RecordOf(ZMBehavior *iBlock) {
    return ReadLocal(iBlock, kRecord, ZMBitmapFont());
}

ZMSprite *FontSprite(ZMBehavior *iBlock) {
    return ZMSprite::Cast(iBlock->GetLocalParameterObject(kFont));
}

// The new text of this activation: the current shape joins the texts only
// at a reset or a new line, each "|" starting a line.
std::string NewText(ZMBehavior *iBlock, bool iReset) {
    const bool current = CurrentShape(iBlock);
    // A current block that merely stays active reads no text here, so edits to the text inputs
    // show only at the next reset or new line.
    if (current && !iReset && !iBlock->IsInputActive(kCarriageReturn))
        return {};
    std::string text;
    bool first = true;
    for (std::string part : SourceTexts(iBlock, current ? kText : kOldFirstText)) {
        // Only the current shape splits: "a|b" becomes two lines there, while an older block draws
        // the bar as a character.
        if (current)
            std::replace(part.begin(), part.end(), '|', '\n');
        // Parts are joined by one space: "Score" and "10" give "Score 10". The flag, rather than a
        // test for empty text, keeps the space after an empty first part.
        text += (first ? "" : " ") + part;
        first = false;
    }
    return text;
}

// Works on a copy of the record and stores nothing back, so the local keeps the record as it was.
void SetSeparators(const ZMBehaviorContext &iContext, BOOL iHide) {
    ZMBitmapFont record = RecordOf(iContext.Behavior);
    record.ShowSeparators(iHide, iContext.Context);
}

// The record measured again when the "Font" sprite is not the one it was built from.
void FollowFontSetting(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMSprite *sprite = FontSprite(block);
    // Hidden before the early return below, so the sprite that supplies the glyphs disappears even
    // when the record already matches it.
    if (sprite)
        sprite->Show(ZMHIDE);
    ZMBitmapFont record = RecordOf(block);
    const ZM_ID id = sprite ? sprite->GetID() : 0;
    if (record.sprite == id)
        return;
    // With no sprite set the ID is 0, and the record is rebuilt for that too, so it does not go on
    // naming the former sprite.
    record.BuildFromSprite(id, iContext.Context);
    WriteLocal(block, kRecord, record);
}

// Brings a loaded record into its present form. A stored record is read, one of another size also
// gets the two colours, and a block without any record has one measured from its sprite.
void LoadRecord(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int size = LocalSize(block, kRecord);
    ZMSprite *sprite = FontSprite(block);
    const ZM_ID id = sprite ? sprite->GetID() : 0;
    ZMBitmapFont record;
    // A size other than today's marks an older layout. Changing the size of ZMBitmapFont therefore
    // sends every record saved before the change down this branch.
    if (size > 0 && size != int(sizeof(ZMBitmapFont))) {
        record = RecordOf(block);
        record.separatorColor = kOldSeparatorColor;
        record.backgroundColor = kOldBackgroundColor;
    } else if (size > 0) {
        record = RecordOf(block);
    } else if (sprite) {
        record.BuildFromSprite(id, iContext.Context);
    }
    if (sprite)
        sprite->Show(ZMHIDE);
    // The setting decides which sprite is used, not the ID saved inside the record. This must
    // precede FitsSprite, which checks the cells against the sprite the record names.
    record.sprite = id;
    // Cells read from a file are used as pixel columns: measure them again
    // when they do not lie in the sprite that the record now names.
    if (sprite && !record.FitsSprite(iContext.Context))
        record.BuildFromSprite(id, iContext.Context);
    WriteLocal(block, kRecord, record);
}

} // namespace

// The name, GUID, category, version and needed manager come from the block table, so they are
// changed there; only the description and the creation function are given here.
ZMObjectDeclaration *BitmapTextDeclaration() {
    const BlockRow &row = FindBlockRow("BitmapText Display");
    return DeclareBlock({row.name, row.guid, "Displays lines of text with a bitmap font cut out of a sprite.",
                         row.category, row.compatibleClass, CreateBitmapTextPrototype, row.version,
                         row.neededManager});
}

ZMERROR CreateBitmapTextPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"BitmapText Display",
                          {"On/Reset", "Off", "Carriage Return"},
                          {"Exit On", "Exit Off", "Line Added"},
                          {{kInput, "Position", GUID_2DVECTOR},
                           {kInput, "Character Spacing", GUID_INT, "1"},
                           {kInput, "Scale", GUID_2DVECTOR, "1.0,1.0"},
                           {kInput, "Alignment", kTextAlignmentType, "Left"},
                           {kInput, "Vertical Spacing", GUID_INT, "20"},
                           {kInput, "Text", GUID_STRING},
                           {kSetting, "Font", GUID_SPRITE},
                           {kLocal, nullptr, GUID_STRING},
                           {kLocal, nullptr, GUID_VOIDBUF}},
                          0x200,
                          BitmapTextBehavior,
                          BitmapTextCallback},
                         oPrototype);
}

// Only keeps the shown text up to date; the drawing is done by the render callback that AddDraw
// registers. Once on, the block runs every frame until "Off".
int BitmapTextBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Tested first, so "Off" wins over an "On/Reset" of the same frame and clears it, which keeps
    // the block from starting again by itself.
    if (block->IsInputActive(kOff)) {
        RemoveDraw(iContext.MainRenderContext, block);
        block->ActivateInput(kOff, FALSE);
        block->ActivateInput(kOnReset, FALSE);
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    const bool reset = block->IsInputActive(kOnReset) != FALSE;
    if (reset) {
        AddDraw(iContext.MainRenderContext, block);
        block->ActivateInput(kOnReset, FALSE);
        block->ActivateOutput(kExitOn);
        // Emptied before the new line is handled, so a reset together with "Carriage Return"
        // leaves the new text once instead of adding it to the old lines.
        SetShownText(block, "");
    }
    const std::string text = NewText(block, reset);
    if (block->IsInputActive(kCarriageReturn)) {
        block->ActivateInput(kCarriageReturn, FALSE);
        block->ActivateOutput(kLineAdded);
        const std::string shown = ShownText(block);
        // "A" followed by "B" gives "A\nB". With nothing shown yet the text is taken alone, which
        // avoids a blank first line.
        SetShownText(block, shown.empty() ? text : shown + "\n" + text);
    } else if (reset) {
        SetShownText(block, text);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

void BitmapTextDraw(ZM2_3D::ZMRenderContext *iRender, ZM_ID iBehavior) {
    ZMObject *object = iRender ? iRender->GetContext()->GetObject(iBehavior) : nullptr;
    if (!ZMIsChildClassOf(object, ZMCID_BEHAVIOR))
        return;
    auto *block = static_cast<ZMBehavior *>(object);
    // Without a stored record there are no cells to draw from.
    if (LocalSize(block, kRecord) <= 0)
        return;
    ZMBitmapFont record = RecordOf(block);
    if (!record.Sprite(block->GetContext()))
        return;
    // Position, spacing, scale and alignment are read at each draw, so changes to them show at
    // once, unlike the text, which waits for the behavior.
    const Yx2DVector position = ReadInput(block, kPosition, Yx2DVector(0, 0));
    const int spacing = ReadInput(block, kSpacing, 1);
    const Yx2DVector scale = ReadInput(block, kScale, Yx2DVector(1, 1));
    const int alignment = ReadInput(block, kAlignment, int(kAlignLeft));
    // "Line Added" is the third output. A block with only two also lacks "Vertical Spacing", and
    // its parameter at that position is a text, so the fixed spacing is used.
    const int vertical = block->GetOutputCount() > kLineAdded
                             ? ReadInput(block, kVerticalSpacing, kOldVerticalSpacing)
                             : kOldVerticalSpacing;
    const std::string text = ShownText(block);
    const int x = int(position.x);
    int y = int(position.y);
    // "A\n\nB" gives lines starting at 0, 2 and 3: the empty one draws nothing but still moves y.
    // A newline at the very end adds no further line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const int width = record.GetTextWidth(line.c_str(), spacing, &scale);
        const int left = alignment == kAlignRight ? x - width : alignment == kAlignCenter ? x - width / 2 : x;
        record.DrawLine(iRender, line.c_str(), left, y, spacing, &scale);
        // The step is the vertical spacing alone, neither scaled nor added to the glyph height:
        // from y 10 with spacing 20, lines fall at 10, 30 and 50.
        y += vertical;
        start = end + 1;
    }
}

int BitmapTextCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
        RemoveDraw(iContext.MainRenderContext, block);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        SetSeparators(iContext, FALSE);
        // Nothing is removed for an inactive block, as the draw is registered only while the block
        // runs.
        if (block->IsActive())
            RemoveDraw(iContext.MainRenderContext, block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        SetSeparators(iContext, TRUE);
        // Both tests are needed: the script may resume while this block is switched off or outside
        // the current scene, and then nothing must be drawn.
        if (block->IsActiveInScene(iContext.CurrentScene) && block->IsActive())
            AddDraw(iContext.MainRenderContext, block);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
        // A blank record comes first, so FollowFontSetting has one to compare with the setting.
        WriteLocal(block, kRecord, ZMBitmapFont());
        FollowFontSetting(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        FollowFontSetting(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_LOAD:
        LoadRecord(iContext);
        break;
    // A block outside the new scene stops drawing; one inside it is registered here only if its
    // "On/Reset" input is waiting.
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        if (!block->IsActiveInScene(iContext.CurrentScene))
            RemoveDraw(iContext.MainRenderContext, block);
        else if (block->IsInputActive(kOnReset))
            AddDraw(iContext.MainRenderContext, block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Interface
