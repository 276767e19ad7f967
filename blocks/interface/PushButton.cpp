// "PushButton": a 2D entity that reacts to the mouse as a button, firing the
// events chosen in its settings, and draws itself just before the entity: a
// rectangle in the material of its state and a centred caption.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMFontManager.h"
#include "blocks/interface/ZMScreenPrimitives.h"
#include "blocks/interface/ZMWindowViewport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"

#include <optional>

namespace Interface {

using namespace Blocks;

namespace {

// Turns the mouse into a small state word, fires outputs from its changes and draws the button
// from the same word. Each frame PushButtonBehavior compares the stored state with the new one,
// stores it, fires the events and attaches the draw callback; the drawing functions only read the
// state. The settings callback rebuilds the outputs from the chosen events, and FireEvents must
// number them in the same way. Whether the mouse is over the entity is learned from the font
// manager, so without that manager the button does not react to the mouse passing over it.
enum { kOn, kOff, kDisable };
// Positions of the input parameters; the order must match the list in CreatePushButtonPrototype.
enum {
    kReleasedMaterial,
    kPressedMaterial,
    kRollOverMaterial,
    kFont,
    kText,
    kPressedOffset,
    kDisabledMaterial
};
// The unnamed local and the "Events" setting share one numbering, in the order in which the
// prototype declares them.
enum { kState, kEvents };
enum { kCurrentMaterial };
// Bits of the state.
constexpr int kDown = 1;
constexpr int kOver = 2;
// Stored alone, without the mouse bits. While it is set the behavior leaves the state as it is, so
// only the "On" input clears it.
constexpr int kDisabled = 4;
constexpr int kPressedOver = kDown | kOver;

constexpr ZMDWORD kPushButtonFlags = 0x02000000;
// Before it, the three outputs were fixed: exit, release, enter.
constexpr ZMDWORD kEventsVersion = 0x00020001;
// From it, the outputs follow the chosen events.
constexpr ZMDWORD kSelectedOutputsVersion = 0x00030000;
constexpr ZMDWORD kTextVersion = 0x00020000;
constexpr int kEventCount = 6;
// Six bits, (1 << 6) - 1 = 63. It is the fallback of Events, which then counts every event as
// chosen.
constexpr ZMDWORD kAllEvents = (1 << kEventCount) - 1;
constexpr const char *kEventNames[kEventCount] = {"Pressed",      "Released",    "Active",
                                                  "Enter Button", "Exit Button", "In Button"};
constexpr float kCaptionMargin = 2;

ZMDWORD Events(ZMBehavior *iBlock) {
    return ReadLocal<ZMDWORD>(iBlock, kEvents, kAllEvents);
}

// Whether the event (bit i of "Button Events") happens going from the old
// state to the new.
BOOL Happens(int iEvent, int iOld, int iNew) {
    // Pressed, Released, Enter and Exit need a change of state, while Active and In Button hold at
    // every run as long as the state lasts. Going from 2 (over) to 3 (down and over) gives
    // Pressed, Active and In Button. Going from 1 to 3, with the button held while the mouse moves
    // in, gives Enter, Active and In Button but not Pressed.
    switch (iEvent) {
    case 0:
        return !(iOld & kDown) && (iNew & kPressedOver) == kPressedOver;
    case 1:
        // Released requires the mouse to be over the entity still: letting go outside does not
        // count.
        return iOld == kPressedOver && (iNew & kPressedOver) == kOver;
    case 2:
        return (iNew & kPressedOver) == kPressedOver;
    case 3:
        return !(iOld & kOver) && (iNew & kOver);
    case 4:
        return (iOld & kOver) && !(iNew & kOver);
    default:
        return (iNew & kOver) != 0;
    }
}

// Serves blocks whose outputs are fixed as exit 0, release 1 and enter 2. It reacts to changes
// alone, so an unchanged state ends it at once.
void FireOldOutputs(ZMBehavior *iBlock, int iOld, int iNew) {
    if (iOld == iNew)
        return;
    if ((iOld & kOver) && !(iNew & kOver))
        iBlock->ActivateOutput(0);
    if (!(iOld & kOver) && (iNew & kOver))
        iBlock->ActivateOutput(2);
    if (iOld == kPressedOver && iNew == kOver)
        iBlock->ActivateOutput(1);
}

void FireEvents(ZMBehavior *iBlock, int iOld, int iNew) {
    const ZMDWORD events = Events(iBlock);
    int position = 0;
    for (int event = 0; event < kEventCount; ++event) {
        // An event that was not chosen has no output, so it must not advance the position. With
        // only Released (bit 1) and Enter Button (bit 3) chosen, these are outputs 0 and 1.
        if (!(events & (1u << event)))
            continue;
        if (Happens(event, iOld, iNew))
            iBlock->ActivateOutput(position);
        // Counts every chosen event, whether it happened or not; otherwise later events would fire
        // the wrong output.
        ++position;
    }
}

ZM2dEntity *Target(ZMBehavior *iBlock) {
    ZMObject *object = iBlock->GetTarget();
    return ZMIsChildClassOf(object, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(object) : nullptr;
}

ZMFontManager *Fonts(ZMContext *iContext) {
    return static_cast<ZMFontManager *>(iContext->GetManagerByGuid(ZM_FONTMANAGER_GUID));
}

// Disabled is tested as a bit and comes first; the others compare the whole state. A button held
// down outside the entity (state 1) therefore shows the released material.
int MaterialInput(int iState) {
    if (iState & kDisabled)
        return kDisabledMaterial;
    if (iState == kOver)
        return kRollOverMaterial;
    return iState == kPressedOver ? kPressedMaterial : kReleasedMaterial;
}

void DrawCaption(ZM2_3D::ZMRenderContext *iRender, ZM2dEntity *iEntity, ZMBehavior *iBlock,
                 ZMFontManager *iFonts, int iState, YxRect iRect) {
    // Without a manager or a font the caption is left out, but the rectangle has already been
    // drawn.
    ZMTextureFont *font = iFonts ? iFonts->GetFont(ReadInput(iBlock, kFont, 0)) : nullptr;
    if (!font)
        return;
    // The font comes from the manager, so these members are set at each draw instead of relying on
    // what they last held.
    font->m_Margins = YxRect(kCaptionMargin, kCaptionMargin, kCaptionMargin, kCaptionMargin);
    font->m_Offset = Yx2DVector(0, 0);
    font->m_ParagraphIndentation = Yx2DVector(0, 0);
    const char *text = static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(kText));
    if (!text)
        return;
    // Both edges move by the same amount, so the caption shifts without changing size. iRect is a
    // copy, and the caller's rectangle stays put.
    if (iState == kPressedOver) {
        const Yx2DVector offset = ReadInput(iBlock, kPressedOffset, Yx2DVector(1, 1));
        iRect = YxRect(iRect.left + offset.x, iRect.top + offset.y, iRect.right + offset.x,
                       iRect.bottom + offset.y);
    }
    font->RenderText(iRender, iEntity, text, 0, iRect, 0, ZM_TEXT_CLIP_TO_DIMENSION, TRUE);
}

int PushButtonDraw(ZM2_3D::ZMRenderContext *iRender, ZM2dEntity *iEntity, ZM_ID iBehavior) {
    ZMBehavior *block = BehaviorOf(iEntity->GetContext(), iBehavior);
    if (!block)
        return 1;
    ZMFontManager *fonts = Fonts(block->GetContext());
    // The text version is a member of the manager, not of the block, so each button sets it again
    // before its own caption is drawn.
    if (fonts)
        fonts->m_TextVersion = block->GetVersion() >= kTextVersion ? 1 : 0;
    // An entity that is not clipped to its camera is drawn against the whole window. The optional
    // lets that viewport exist just in this case and end before the function does.
    const BOOL whole = !iEntity->IsClippedToCamera();
    std::optional<ZMWindowViewport> viewport;
    if (whole) {
        viewport.emplace(iRender);
        iRender->SetProjectionTransformationMatrix(YxMatrix::Identity());
    }
    YxRect uv, screen;
    iEntity->GetExtents(uv, screen);
    const int state = ReadLocal(block, kState, 0);
    ZMObject *object = block->GetInputParameterObject(MaterialInput(state));
    auto *material = ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
    ZMDWORD color = 0xFFFFFFFF;
    // Without a material the rectangle is drawn in plain white, and "Current Material" is not
    // written, so it keeps what it last held.
    if (material) {
        color = material->GetDiffuse().GetRGBA();
        block->SetOutputParameterObject(kCurrentMaterial, material);
    }
    ZMDrawScreenRectangle(iRender, color, material, screen, uv, 0);
    DrawCaption(iRender, iEntity, block, fonts, state, screen);
    // Whatever was drawn, the view and the projection are the entity's again.
    if (whole) {
        // The viewport object must end first: the projection is set after it, so that it applies
        // to the restored view.
        viewport.reset();
        iRender->SetProjectionTransformationMatrix(YxMatrix::Identity());
    }
    return 1;
}

void PushButtonDrawCallBack(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    if (iRender && ZMIsChildClassOf(iObject, ZMCID_2DENTITY))
        PushButtonDraw(static_cast<ZM2_3D::ZMRenderContext *>(iRender), static_cast<ZM2dEntity *>(iObject),
                       AsBehavior(iArgument));
}

int PushButtonCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Blocks older than this version keep their outputs as they are, since FireOldOutputs may
    // depend on the fixed positions.
    if (block->GetVersion() < kSelectedOutputsVersion ||
        iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    const ZMDWORD events = Events(block);
    int position = 0;
    for (int event = 0; event < kEventCount; ++event) {
        if (!(events & (1u << event)))
            continue;
        // Existing outputs are renamed rather than recreated, and new ones are made only past the
        // end. Going from all six events to Released and Enter Button renames outputs 0 and 1 and
        // leaves four to delete.
        if (ZMBehaviorIO *output = block->GetOutput(position))
            output->SetName(kEventNames[event]);
        else
            block->CreateOutput(kEventNames[event]);
        ++position;
    }
    // Deletes from the end, so the positions just named do not shift.
    while (block->GetOutputCount() > position)
        block->DeleteOutput(block->GetOutputCount() - 1);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *PushButtonDeclaration() {
    return DeclareRow("PushButton", "Makes a 2D entity a push button.", CreatePushButtonPrototype);
}

ZMERROR CreatePushButtonPrototype(ZMBehaviorPrototype **oPrototype) {
    // The output names are in the order of the event bits, and the default setting names all six,
    // so a new block starts with outputs and events in step.
    return MakePrototype({"PushButton",
                          {"On", "Off", "Disable"},
                          {kEventNames, kEventNames + kEventCount},
                          {{kInput, "Released Material", GUID_MATERIAL},
                           {kInput, "Pressed Material", GUID_MATERIAL},
                           {kInput, "RollOver Material", GUID_MATERIAL},
                           {kInput, "Font", ZM_FONTTYPE_GUID},
                           {kInput, "Text", GUID_STRING},
                           {kInput, "Pressed Offset", GUID_2DVECTOR, "1,1"},
                           {kInput, "Disabled Material", GUID_MATERIAL},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kSetting, "Events", ZM_BUTTONEVENTS_GUID,
                            "Pressed,Released,Active,Enter Button,Exit Button,In Button"},
                           {kOutput, "Current Material", GUID_MATERIAL}},
                          kPushButtonFlags,
                          PushButtonBehavior,
                          PushButtonCallback},
                         oPrototype);
}

int PushButtonBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2dEntity *target = Target(block);
    // "On" is handled before "Disable", so if both are active the block ends up disabled.
    if (TakeInput(block, kOn))
        WriteLocal(block, kState, 0);
    // Leaves without attaching the draw callback or asking for another frame, which stops both the
    // reaction and the drawing.
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    if (TakeInput(block, kDisable))
        WriteLocal(block, kState, kDisabled);
    // Read after the inputs are handled, so after "On" the old state is 0. If the mouse is already
    // over the entity, Enter Button fires in that same run.
    const int old = ReadLocal(block, kState, 0);
    if (!(old & kDisabled)) {
        InputManager *input = FindInputManager(iContext.Context);
        if (!input)
            return ZMBR_ACTIVATENEXTFRAME;
        ZMFontManager *fonts = Fonts(iContext.Context);
        int state = 0;
        if (target && fonts && fonts->m_EntityUnderMouse == target)
            state |= kOver;
        if (input->IsMouseButtonDown(ZM_MOUSEBUTTON(0)))
            state |= kDown;
        // The stored state changes only when needed, but the events are evaluated at every run,
        // because Active and In Button also fire without a change.
        if (state != old)
            WriteLocal(block, kState, state);
        if (block->GetVersion() < kEventsVersion)
            FireOldOutputs(block, old, state);
        else
            FireEvents(block, old, state);
    }
    // Attached again at each run, and outside the disabled test, so that a disabled button is
    // still drawn. The id is passed instead of the pointer, and PushButtonDraw looks the block up
    // again.
    if (target)
        target->AttachPreRenderCallBack(PushButtonDrawCallBack, AsArgument(block->GetID()), TRUE, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Interface
