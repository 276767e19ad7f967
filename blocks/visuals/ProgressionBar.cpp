// "Display Progression Bar": after the sprites of every frame, an empty
// bar sprite and over it the part of a full bar sprite that the progression
// reaches.

#include "blocks/visuals/BlockArgument.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMSprite.h"

#include <algorithm>

namespace Visuals {
namespace {

// Values are indices into the lists of CreateDisplayProgressionBarPrototype. Settings and plain
// locals share one numbering in Local, so a setting added before "Active" would shift kActive, now
// 2.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kX, kY, kProgression };
enum Local { kEmptyBar, kFullBar, kActive };

// Null for an empty setting or an object of another class; the class check is what makes the
// static_cast valid.
ZMSprite *Bar(ZMBehavior *iBlock, int iSetting) {
    ZMObject *object = iBlock->GetLocalParameterObject(iSetting);
    return ZMIsChildClassOf(object, ZMCID_SPRITE) ? static_cast<ZMSprite *>(object) : nullptr;
}

// The sprite is shown just for its own Render call and hidden again, so that the ordinary sprite
// pass does not draw it as well.
void DrawOnce(ZMSprite *iBar, ZM2_3D::ZMRenderContext *iRender) {
    iBar->Show(ZMSHOW);
    iBar->Render(iRender);
    iBar->Show(ZMHIDE);
}

// Called once when the block starts or resumes, not per frame, so the entry has to last until
// RemoveBar. Function and argument together identify it and must be the same in both.
void AddBar(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->AddPostSpriteRenderCallBack(ZMDisplayProgressionBarRender, AsArgument(iBlock->GetID()),
                                             FALSE);
}

void RemoveBar(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->RemovePostSpriteRenderCallBack(ZMDisplayProgressionBarRender, AsArgument(iBlock->GetID()));
}

// Runs when the settings are edited. The empty bar is optional; the full bar is required, and
// without it the error is returned before kActive is written. So kActive means "a full bar was
// found", not "the block is running".
int HideBars(ZMBehavior *iBlock) {
    if (ZMSprite *empty = Bar(iBlock, kEmptyBar))
        empty->Show(ZMHIDE);
    ZMSprite *full = Bar(iBlock, kFullBar);
    if (!full)
        return ZMBR_PARAMETERERROR;
    full->Show(ZMHIDE);
    WriteLocal<BOOL>(iBlock, kActive, TRUE);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *DisplayProgressionBarDeclaration() {
    return DeclareBlock({"Display Progression Bar", ZMGUID(0x04cf37cd, 0x7a246b85),
                         "Displays a progression bar.", "Visuals/2D", ZMCID_BEOBJECT,
                         CreateDisplayProgressionBarPrototype});
}

ZMERROR CreateDisplayProgressionBarPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Display Progression Bar",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "X", GUID_INT, "0"},
                           {kInput, "Y", GUID_INT, "0"},
                           {kInput, "Bar Progression", GUID_PERCENTAGE, "100"},
                           {kSetting, "Empty Bar ()", GUID_SPRITE},
                           {kSetting, "Full Bar ()", GUID_SPRITE},
                           {kLocal, "Active", GUID_BOOL, "FALSE"}},
                          0,
                          ZMDisplayProgressionBar,
                          ZMDisplayProgressionBarCallback},
                         oPrototype);
}

// Does no drawing itself; it registers or removes the render callback. Returning
// ZMBR_ACTIVATENEXTFRAME keeps the block active, which the resume and new-scene messages test
// before they register the bar again.
int ZMDisplayProgressionBar(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff)) {
        RemoveBar(iContext.MainRenderContext, block);
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn)) {
        // Without a full bar from the settings nothing is registered, yet "Exit On" still fires,
        // so the graph behind it goes on.
        if (ReadLocal<BOOL>(block, kActive, FALSE))
            AddBar(iContext.MainRenderContext, block);
        block->ActivateOutput(kExitOn);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

// Reads the inputs at drawing time, so a changed position or progression shows in the same frame
// without another "On".
void ZMDisplayProgressionBarRender(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    // The argument is an id, so a block that no longer exists comes back as null and nothing is
    // drawn.
    ZMBehavior *block = render ? BehaviorOf(render->GetContext(), iArgument) : nullptr;
    if (!block)
        return;
    const float x = float(ReadInput(block, kX, 0));
    const float y = float(ReadInput(block, kY, 0));
    // Values outside 0 to 1 would give a negative width or a source rectangle wider than the
    // sprite.
    const float progression = std::clamp(ReadInput(block, kProgression, 1.0f), 0.0f, 1.0f);
    ZMSprite *full = Bar(block, kFullBar);
    if (full) {
        const float height = float(full->GetHeight());
        // Cut down to whole pixels. A sprite 200 wide and 16 high at progression 0.337 gives 67.4,
        // hence 67; at X 10, Y 20 the source is (0, 0, 67, 16) and the target (10, 20, 77, 36).
        // Equal sizes mean the bar is cropped, not squeezed.
        const float width = float(int(float(full->GetWidth()) * progression));
        YxRect source(0, 0, width, height);
        full->SetSourceRect(source);
        full->UseSourceRect(TRUE);
        full->SetRect(YxRect(x, y, x + width, y + height));
    }
    if (ZMSprite *empty = Bar(block, kEmptyBar)) {
        empty->Show(ZMSHOW);
        // The empty bar is drawn whole at its initial size, whatever size or source rectangle it
        // was left with.
        empty->RestoreInitialSize();
        empty->UseSourceRect(FALSE);
        empty->SetPosition(Yx2DVector(x, y), FALSE);
        empty->Render(render);
        empty->Show(ZMHIDE);
    }
    // Drawn last so that it covers the empty bar.
    if (full)
        DrawOnce(full, render);
}

// Keeps the registration in step with the block's life: removed when the block stops being able to
// run, added again when it can.
int ZMDisplayProgressionBarCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMRenderContext *render = iContext.MainRenderContext;
    switch (iContext.CallbackMessage) {
    // The render context keeps only the block's id: a deleted block leaves no entry behind.
    case ZMBEHAVIOR_CALLBACK_DELETE:
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        RemoveBar(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // A block that was never switched on, or was switched off, must not gain a bar from a
        // resume.
        if (block->IsActive())
            AddBar(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        // The result is passed on, so a missing full bar is reported as a parameter error.
        return HideBars(block);
    case ZMBEHAVIOR_CALLBACK_NEWSCENE: {
        // The message may come without a scene; the context's current one then stands in.
        ZMScene *scene = iContext.CurrentScene ? iContext.CurrentScene : iContext.Context->GetCurrentScene();
        // The bar shows if the block runs and belongs to the new scene. In the other cases, no
        // scene included, an entry from the former scene is removed.
        if (block->IsActive() && scene && block->IsActiveInScene(scene))
            AddBar(render, block);
        else
            RemoveBar(render, block);
        break;
    }
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Visuals
