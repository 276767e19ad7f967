// "2D Text" and "3D Text": a text of a font drawn inside a 2D entity's
// rectangle or on a 3D entity's XY plane, each frame right after the
// entity, or queued with the font manager when "Multiple" is set.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMFontManager.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>

namespace Interface {

using namespace Blocks;

namespace {

// Used for both inputs and outputs. In the "Multiple" shape the single "In" and "Out" take index
// 0, so the kOn path serves them too.
enum { kOn, kOff };
// These follow the order of the inputs in MakeTextPrototype; adding or moving a parameter there
// means changing both.
enum { kFont, kText, kAlignment, kMargins, kOffset, kIndentation, kBackground, kCaretSize, kCaretMaterial };
// Valid only in the On/Off shape, since ReshapeForFlags removes both output parameters for
// "Multiple".
enum { kExtents, kLineCount };
constexpr ZMDWORD kTextBlockMessages = 0x00000A40;
constexpr ZMDWORD kTextBlockFlags = 0x0F040000;
constexpr ZMDWORD kSecondVersion = 0x00020000;
// 3D margins are given in texture pixels of a 16-pixel unit.
constexpr float k3DMarginScale = 0.0625f;

// The two blocks differ only in name and function, so the shared index enums hold for both. The
// prototype always describes the On/Off shape; TextBlockCallback changes a block later, when its
// settings are edited.
ZMERROR MakeTextPrototype(const char *iName, ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName,
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Font", ZM_FONTTYPE_GUID},
                           {kInput, "Text", GUID_STRING},
                           {kInput, "Alignment", ZM_ALIGNMENT_GUID, "Top-Left"},
                           {kInput, "Margins", GUID_RECT, "(2,2),(2,2)"},
                           {kInput, "Offset", GUID_2DVECTOR},
                           {kInput, "Paragraph Indentation", GUID_2DVECTOR},
                           {kInput, "Background Material", GUID_MATERIAL},
                           {kInput, "Caret Size", GUID_PERCENTAGE, "10"},
                           {kInput, "Caret Material", GUID_MATERIAL},
                           {kOutput, "Text Extents", GUID_RECT},
                           {kOutput, "Line Count", GUID_INT},
                           {kSetting, "Text Properties", ZM_TEXTPROPERTIESFLAGS_GUID}},
                          kTextBlockFlags,
                          iFunction,
                          TextBlockCallback,
                          kTextBlockMessages},
                         oPrototype);
}

// Local parameter 0 is the "Text Properties" setting, the only setting declared in the prototype.
ZMDWORD TextProperties(ZMBehavior *iBlock) {
    return ReadLocal<ZMDWORD>(iBlock, 0, 0);
}

// An ID of 0 stands for no object; DrawText3D relies on that when it tests the background.
ZM_ID ObjectID(ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

// What both draw procedures start from: the block, the manager and the font
// of its "Font", with the text of its "Text".
struct TextDraw {
    // The members are filled in this order and filling stops at the first failure, so a non-null
    // text implies that the font, the manager and the block are there as well.
    ZMBehavior *block = nullptr;
    ZMFontManager *fonts = nullptr;
    ZMTextureFont *font = nullptr;
    const char *text = nullptr;
};

// Resolves everything from the block's ID at draw time. The caller must test the members, because
// a missing block, manager, font or text leaves the later ones null instead of reporting an error.
TextDraw StartDraw(ZMContext *iContext, ZM_ID iBehavior) {
    TextDraw draw;
    draw.block = BehaviorOf(iContext, iBehavior);
    if (!draw.block)
        return draw;
    draw.fonts = static_cast<ZMFontManager *>(iContext->GetManagerByGuid(ZM_FONTMANAGER_GUID));
    if (!draw.fonts)
        return draw;
    // This is state of the shared manager, so it is set again for each draw: a block of version
    // 0x00020000 or above gives 1, one of 0x0001FFFF gives 0.
    draw.fonts->m_TextVersion = draw.block->GetVersion() >= kSecondVersion ? 1 : 0;
    draw.font = draw.fonts->GetFont(ReadInput(draw.block, kFont, 0));
    if (draw.font)
        draw.text = static_cast<const char *>(draw.block->GetInputParameterReadDataPtr(kText));
    return draw;
}

// The block's settings into the font; the margins scaled.
void ReadIntoFont(ZMBehavior *iBlock, ZMTextureFont *iFont, float iMarginScale) {
    // With the fallback of 2 on each side, the 2D scale of 1 keeps 2, while the 3D scale gives 2 *
    // 0.0625 = 0.125.
    const YxRect margins = ReadInput(iBlock, kMargins, YxRect(2, 2, 2, 2));
    iFont->m_Margins = YxRect(margins.left * iMarginScale, margins.top * iMarginScale,
                              margins.right * iMarginScale, margins.bottom * iMarginScale);
    iFont->m_Offset = ReadInput(iBlock, kOffset, Yx2DVector(0, 0));
    iFont->m_ParagraphIndentation = ReadInput(iBlock, kIndentation, Yx2DVector(0, 0));
    // The font's present size is the fallback, so a block without a caret size leaves the font as
    // it is.
    iFont->m_CaretSize = ReadInput(iBlock, kCaretSize, iFont->m_CaretSize);
    iFont->m_CaretMaterial = ObjectID(iBlock->GetInputParameterObject(kCaretMaterial));
}

// Reads what the font holds after RenderText, so it has to run before another block draws with the
// same font. Both draw procedures call it only outside "Multiple", where the two outputs exist.
void WriteResults(ZMBehavior *iBlock, const ZMTextureFont *iFont) {
    WriteOutput(iBlock, kExtents, iFont->m_TextExtents);
    WriteOutput(iBlock, kLineCount, iFont->m_LineCount);
}

// Records the draw for the font manager instead of rendering it. Scale and colours are taken from
// the font now, so later changes to those on the font don't alter this entry; the entity and the
// font are named by ID and number, not by pointer.
void QueueText(ZMFontManager *iFonts, const TextDraw &iDraw, ZMObject *iEntity, int iAlignment,
               const YxRect &iRect, ZM_ID iBackground, ZMDWORD iFlags) {
    ZMTextData text;
    text.entity = iEntity->GetID();
    text.font = ReadInput(iDraw.block, kFont, 0);
    text.text = const_cast<char *>(iDraw.text);
    text.scale = iDraw.font->m_Scale;
    text.startColor = iDraw.font->m_StartColor;
    text.endColor = iDraw.font->m_EndColor;
    text.alignment = iAlignment;
    text.rect = iRect;
    text.background = iBackground;
    text.flags = iFlags;
    iFonts->AddText(text);
}

// Expects a shared area: (0,0,100,50) and (20,10,200,40) give (20,10,100,40). Rectangles that
// don't meet give a right below the left or a bottom above the top, and nothing here normalises
// that.
YxRect Intersection(const YxRect &iA, const YxRect &iB) {
    return YxRect(std::max(iA.left, iB.left), std::max(iA.top, iB.top), std::min(iA.right, iB.right),
                  std::min(iA.bottom, iB.bottom));
}

// Starts at the entity itself, so its own flag counts as well as that of any ancestor.
BOOL HiddenByHierarchy(ZM3dEntity *iEntity) {
    for (ZM3dEntity *e = iEntity; e; e = e->GetParent())
        if (e->GetObjectFlags() & ZM_OBJECT_HIERACHICALHIDE)
            return TRUE;
    return FALSE;
}

// The argument carries the block's ID, not a pointer, so StartDraw looks the block up afresh and
// the draw ends quietly if it is no longer found. The class test guards the cast.
void DrawText2DCallBack(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY))
        DrawText2D(static_cast<ZM2_3D::ZMRenderContext *>(iContext), static_cast<ZM2dEntity *>(iObject),
                   AsBehavior(iArgument));
}

// The 3D counterpart, with the same ID argument and the same guard before the cast.
void DrawText3DCallBack(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        DrawText3D(static_cast<ZM2_3D::ZMRenderContext *>(iContext), static_cast<ZM3dEntity *>(iObject),
                   AsBehavior(iArgument));
}

} // namespace

ZMObjectDeclaration *Text2DDeclaration() {
    return DeclareRow("2D Text", "Display a text on a 2D Frame, using a texture font", CreateText2DPrototype);
}

ZMObjectDeclaration *Text3DDeclaration() {
    return DeclareRow("3D Text", "Display a text on the plane XY of a 3D Frame, using a texture font",
                      CreateText3DPrototype);
}

ZMERROR CreateText2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTextPrototype("2D Text", Text2DBehavior, oPrototype);
}

ZMERROR CreateText3DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTextPrototype("3D Text", Text3DBehavior, oPrototype);
}

namespace {

// Only switches inputs on and off; their indices stay the same, so the draw code can go on reading
// them by number.
void EnableOptionalInputs(ZMBehavior *iBlock, ZMDWORD iFlags) {
    iBlock->EnableInputParameter(kBackground, (iFlags & ZM_TEXT_BACKGROUND) != 0);
    iBlock->EnableInputParameter(kCaretSize, (iFlags & ZM_TEXT_SHOW_CARET) != 0);
    iBlock->EnableInputParameter(kCaretMaterial, (iFlags & ZM_TEXT_SHOW_CARET) != 0);
}

// "Multiple" queues one text per activation: one input and one output, and
// nothing to report.
void ReshapeForFlags(ZMBehavior *iBlock, ZMDWORD iFlags) {
    // The number of outputs tells the present shape, 2 for On/Off and 1 for "Multiple". Editing
    // other properties therefore rebuilds nothing, and the existing links stay.
    if ((iFlags & ZM_TEXT_MULTIPLE) && iBlock->GetOutputCount() == 2) {
        // The higher index goes first: deleting 0 first would move the second input down to 0, and
        // index 1 would no longer exist.
        iBlock->DeleteInput(1);
        iBlock->DeleteInput(0);
        iBlock->DeleteOutput(1);
        iBlock->DeleteOutput(0);
        // Highest index first again. Removing a parameter only detaches it and hands it back, so
        // it has to be destroyed here.
        for (int position : {1, 0})
            if (ZMParameterOut *removed = iBlock->RemoveOutputParameter(position))
                ZMDestroyObject(removed);
        iBlock->CreateInput("In");
        iBlock->CreateOutput("Out");
    } else if (!(iFlags & ZM_TEXT_MULTIPLE) && iBlock->GetOutputCount() == 1) {
        iBlock->DeleteInput(0);
        iBlock->DeleteOutput(0);
        iBlock->CreateInput("On");
        iBlock->CreateInput("Off");
        iBlock->CreateOutput("Exit On");
        iBlock->CreateOutput("Exit Off");
        // The creation order restores the indices kExtents and kLineCount, which WriteResults
        // writes to.
        iBlock->CreateOutputParameter("Text Extents", GUID_RECT);
        iBlock->CreateOutputParameter("Line Count", GUID_INT);
    }
}

} // namespace

// Creating and loading only refresh which inputs are enabled; inputs and outputs are rebuilt
// solely when the settings are edited.
int TextBlockCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD flags = TextProperties(block);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        EnableOptionalInputs(block, flags);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        EnableOptionalInputs(block, flags);
        ReshapeForFlags(block, flags);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// In the On/Off shape the block stays active and attaches the draw callback again on every frame
// it runs, so stopping means simply not attaching it. With "Multiple" it calls DrawText2D at once,
// which queues the text, and then finishes.
int Text2DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *object = block->GetTarget();
    auto *target = ZMIsChildClassOf(object, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(object) : nullptr;
    // Off is tested first, so when both inputs are active the block stops and the "Exit On" output
    // is not fired.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kOn);
        if (TextProperties(block) & ZM_TEXT_MULTIPLE) {
            // A missing target skips only the drawing: "Out" has already been activated and the
            // block still ends normally.
            if (target)
                DrawText2D(static_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext), target,
                           block->GetID());
            return ZMBR_OK;
        }
    }
    if (target)
        target->AttachPostRenderCallBack(DrawText2DCallBack, AsArgument(block->GetID()), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Reached from the render callback in the On/Off shape and straight from Text2DBehavior with
// "Multiple". It loads the block's settings into the shared font, works out the rectangle and the
// clipping, then renders or queues. The result is 0 only when the font is there but the text is
// missing.
int DrawText2D(ZM2_3D::ZMRenderContext *iContext, ZM2dEntity *iEntity, ZM_ID iBehavior) {
    if (!iContext || !iEntity)
        return 1;
    const TextDraw draw = StartDraw(iEntity->GetContext(), iBehavior);
    if (!draw.font)
        return 1;
    if (!draw.text)
        return 0;
    ZMBehavior *block = draw.block;
    ZMTextureFont *font = draw.font;
    const int alignment = ReadInput(block, kAlignment, 0);
    // The font may serve several blocks, so its settings are written again before each draw; 2D
    // margins are used unscaled.
    ReadIntoFont(block, font, 1.0f);
    const ZM_ID background = ObjectID(block->GetInputParameterObject(kBackground));
    ZMDWORD flags = TextProperties(block);
    YxRect rect;
    iEntity->GetRect(rect);
    YxRect view;
    iContext->GetViewRect(view);
    // Such a rectangle is relative to the view: with the view's left at 80, one running from 10 to
    // 110 becomes 90 to 190.
    if (iEntity->IsRatioOffset())
        rect = YxRect(rect.left + view.left, rect.top + view.top, rect.right + view.left,
                      rect.bottom + view.top);
    // Fog is off while the text is drawn and its former state is put back at the end. The early
    // returns all lie above this line; one added below it would leave fog off.
    const DWORD fog = iContext->GetState(YXRENDERSTATE_FOGENABLE);
    iContext->SetState(YXRENDERSTATE_FOGENABLE, FALSE);
    if (iEntity->IsClippedToCamera()) {
        flags |= ZM_TEXT_VIEWPORT_SET;
        font->m_ClipRect = view;
    }
    ZM2dEntity *parent = iEntity->GetParent();
    if ((iEntity->GetFlags() & ZM_2DENTITY_CLIPTOPARENT) && parent) {
        YxRect source, clipped;
        parent->GetExtents(source, clipped);
        // The flag tells whether the view already clips the text, so it must be tested before the
        // next line sets it. When both limits apply, only their common area remains.
        font->m_ClipRect = (flags & ZM_TEXT_VIEWPORT_SET) ? Intersection(clipped, view) : clipped;
        flags |= ZM_TEXT_VIEWPORT_SET;
    }
    if (!(flags & ZM_TEXT_MULTIPLE)) {
        const BOOL whole = !iEntity->IsClippedToCamera();
        // A text not clipped to the camera may reach outside the view, so the view is widened to
        // the whole window during the rendering. The rectangle starts at 0,0 whatever the window's
        // position: a window from (100,50) to (740,530) gives (0,0,640,480).
        if (whole) {
            YxRect window;
            iContext->GetWindowRect(window);
            iContext->SetViewRect(YxRect(0, 0, window.GetWidth(), window.GetHeight()));
        }
        font->RenderText(iContext, iEntity, draw.text, alignment, rect, background, flags, TRUE);
        if (whole)
            iContext->SetViewRect(view);
        // Visibility is tested here because "Multiple" calls this directly from the behavior and
        // not while the entity is being rendered.
        WriteResults(block, font);
    } else if (iEntity->IsVisible()) {
        QueueText(draw.fonts, draw, iEntity, alignment, rect, background, flags);
    }
    iContext->SetState(YXRENDERSTATE_FOGENABLE, fog);
    return 1;
}

// Works like the 2D block, but tests On before Off. With both inputs active in the On/Off shape,
// both outputs fire and the block stops; with "Multiple" it returns before Off is looked at.
int Text3DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *object = block->GetTarget();
    auto *target = ZMIsChildClassOf(object, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(object) : nullptr;
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kOn);
        if (TextProperties(block) & ZM_TEXT_MULTIPLE) {
            // No render callback stands between the block and the queue here, so the entity's own
            // visibility and hiding by a parent have to be tested first.
            if (target && target->IsVisible() && !HiddenByHierarchy(target))
                DrawText3D(static_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext), target,
                           block->GetID());
            return ZMBR_OK;
        }
        if (target)
            target->SetRenderAsTransparent(TRUE);
    }
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOff);
        return ZMBR_OK;
    }
    // Without a target the block stays active and looks for one again on the next frame.
    if (!target)
        return ZMBR_ACTIVATENEXTFRAME;
    // A bare entity has no mesh to be seen by: its box must not hide it.
    if (target->GetClassID() == ZMCID_3DENTITY && target->IsAllOutsideFrustrum()) {
        // This box lasts only until the text is drawn: DrawText3D then replaces it with one fitted
        // to the measured text.
        const YxBbox everywhere;
        target->SetBoundingBox(&everywhere, FALSE);
    }
    target->AttachPostRenderCallBack(DrawText3DCallBack, AsArgument(block->GetID()), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Takes the same path as DrawText2D, but works in the entity's XY plane and, for anything but a
// sprite, also refits the bounding box. A missing font returns 0 here, because it leaves the text
// null.
int DrawText3D(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZM_ID iBehavior) {
    if (!iEntity)
        return 1;
    const TextDraw draw = StartDraw(iEntity->GetContext(), iBehavior);
    if (!draw.block)
        return 1;
    if (!draw.text || !iContext)
        return 0;
    ZMBehavior *block = draw.block;
    ZMTextureFont *font = draw.font;
    int alignment = ReadInput(block, kAlignment, 0);
    ReadIntoFont(block, font, k3DMarginScale);
    const ZM_ID background = ObjectID(block->GetInputParameterObject(kBackground));
    const ZMDWORD flags = TextProperties(block) | ZM_TEXT_3D;
    // Justified text clears bit 2 of the alignment and sets bit 1, leaving the other bits alone: 6
    // becomes 5, and 0 becomes 1.
    if (flags & ZM_TEXT_JUSTIFIED)
        alignment = (alignment & ~2) | 1;
    YxVector scale;
    iEntity->GetScale(&scale, FALSE);
    const BOOL sprite = ZMIsChildClassOf(iEntity, ZMCID_SPRITE3D);
    // The plane runs from -1 to 1 in the entity's own units, so a scale of (2,1) gives
    // (-2,-1,2,1). A sprite uses its own box instead, scaled the same way.
    YxRect rect(-scale.x, -scale.y, scale.x, scale.y);
    if (sprite) {
        const YxBbox &box = iEntity->GetBoundingBox(TRUE);
        rect = YxRect(scale.x * box.Min.x, scale.y * box.Min.y, scale.x * box.Max.x, scale.y * box.Max.y);
    }
    // Returning here leaves the world matrix, the bounding box and the output parameters
    // untouched; the outputs don't exist in this shape.
    if (flags & ZM_TEXT_MULTIPLE) {
        QueueText(draw.fonts, draw, iEntity, alignment, rect, background, flags);
        return 1;
    }
    // The text is rendered with its own world matrix; the entity's matrix is put back right after,
    // so what is drawn next for the entity isn't displaced.
    iContext->SetWorldTransformationMatrix(ZMTextWorldMatrix(iEntity));
    font->RenderText(iContext, iEntity, draw.text, alignment, rect, background, flags, TRUE);
    iContext->SetWorldTransformationMatrix(iEntity->GetWorldMatrix());
    if (!sprite) {
        const YxRect &extents = font->m_TextExtents;
        const Yx2DVector &offset = font->m_Offset;
        // Turns the measured text back into the entity's units by dividing by the scale. Text y
        // runs downwards and entity y upwards, so bottom gives the minimum: top 0.2 and bottom 0.8
        // with no offset and a scale of 2 give y from -0.4 to -0.1.
        YxBbox box(YxVector((extents.left + offset.x) / scale.x, (-extents.bottom - offset.y) / scale.y, 0),
                   YxVector((extents.right + offset.x) / scale.x, (-extents.top - offset.y) / scale.y, 0));
        // A background covers the whole plane, not just the text, so the box must hold the full -1
        // to 1 range or the entity could be culled while its background is in view.
        if (background)
            box.Merge(YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
        iEntity->SetBoundingBox(&box, TRUE);
    }
    WriteResults(block, font);
    return 1;
}

} // namespace Interface
