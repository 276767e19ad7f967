// "Pause & AntiAlias": the window's picture frozen on one still image of the
// scene rendered off screen at 2^level times its size and reduced by
// averaging square blocks of pixels.

#include "blocks/bbaddons2/BBAddons2_internal.h"
#include "blocks/bbaddons2/ZMBoxDownsample.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "foundation/geometry/YxRect.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <vector>

namespace BBAddons2 {

namespace {

enum { kOn, kOff };
enum { kLevel, kForeground };

// Neither clears a buffer, so the still image stays from frame to frame.
constexpr ZMDWORD kPauseOptions = ZM_RENDER_SKIP3D | ZM_RENDER_DOBACKTOFRONT | ZM_RENDER_FOREGROUNDSPRITES;
constexpr ZMDWORD kPauseOptionsWithFrames = ZM_RENDER_SKIPDRAWSCENE | ZM_RENDER_DOBACKTOFRONT;
constexpr int kPauseFlags = 4;
constexpr ZMDWORD kCallbackMask = 0x230;
constexpr ZMDWORD kMessagePause = 5;
constexpr ZMDWORD kMessagePlay = 6;
constexpr ZMDWORD kMessageLoad = 11;

ZMERROR CreatePauseAntiAliasPrototype(ZMBehaviorPrototype **oPrototype) {
    PrototypeDescription block = {"Pause & AntiAlias",
                                  {"On", "Off"},
                                  {},
                                  {{kInput, "Level", GUID_INT, "1"},
                                   {kInput, "Enable Foreground 2D Frames", GUID_BOOL, "FALSE"},
                                   {kLocal, nullptr, GUID_INT}},
                                  0,
                                  ZMPauseAntiAlias,
                                  ZMPauseAntiAliasCallback,
                                  kCallbackMask};
    block.prototypeFlags = kPauseFlags;
    return MakePrototype(block, oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMDWORD PauseOptions(ZMBehavior *iBlock) {
    return ReadInput<BOOL>(iBlock, kForeground, FALSE) ? kPauseOptionsWithFrames : kPauseOptions;
}

// Local 0 keeps the window's options from before the pause. It is an int because the local is
// declared GUID_INT, and the cast brings the bits back to ZMDWORD. Pause and the load message
// write it; the snapshot and the restore read it.
ZMDWORD StoredOptions(ZMBehavior *iBlock) {
    return ZMDWORD(ReadLocal<int>(iBlock, 0, ZM_RENDER_DEFAULTSETTINGS));
}

ZM2_3D::ZMRenderContext *RenderOf(const ZMBehaviorContext &iContext) {
    return dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
}

// 2^level by repeated squaring in single precision.
float BlockScale(int iLevel) {
    float result = 1, base = 2;
    // Each turn handles one bit of the level while base runs through 2, 4, 16. Level 3 is binary
    // 11: result becomes 2, then 2 * 4 = 8. For level 0 the loop does not run and the scale is 1.
    for (int n = iLevel; n > 0; n >>= 1, base *= base)
        if (n & 1)
            result *= base;
    return result;
}

// Above these levels the shared red-and-blue sum would carry blue into red.
int ClampLevel(int iLevel, int iColourBits) {
    // A 16-bit window stops at level 3 and other depths at level 4, so a request for 6 on a 32-bit
    // window gives 4, blocks of 16 x 16 pixels. A negative level becomes 0, which renders at the
    // window's own size.
    return std::clamp(iLevel, 0, iColourBits == 16 ? kBoxDownsampleMaxLevel16 : kBoxDownsampleMaxLevel32);
}

// The off-screen picture reduced into both of the window's buffers.
void ShowReduced(ZM2_3D::ZMRenderContext *iOffScreen, ZM2_3D::ZMRenderContext *ioWindow, int iLevel,
                 int iScale, const YxRect &iSourceRect) {
    YxImageDesc source;
    // The picture is fetched in two calls: this one, made before there is a buffer, gives the byte
    // count, and the second fills the vector allocated from that count.
    const int bytes = iOffScreen->CopyToMemoryBuffer(&iSourceRect, YXBUFFER_BACKBUFFER, source);
    if (bytes <= 0)
        return;
    std::vector<BYTE> sourcePixels(static_cast<size_t>(bytes));
    source.Image = sourcePixels.data();
    iOffScreen->CopyToMemoryBuffer(&iSourceRect, YXBUFFER_BACKBUFFER, source);
    YxImageDesc reduced = source;
    reduced.Width = ioWindow->GetWidth();
    reduced.Height = ioWindow->GetHeight();
    reduced.BytesPerLine = source.BytesPerLine / iScale;
    // Both sides shrink by 2^level, so the bytes shrink by 4^level. An 800 x 600 window at level 1
    // with 32-bit pixels and no padding has 1600 x 1200 x 4 = 7680000 bytes off screen and needs
    // 7680000 >> 2 = 1920000, which is 800 x 600 x 4.
    std::vector<BYTE> reducedPixels(static_cast<size_t>(bytes) >> (2 * iLevel));
    reduced.Image = reducedPixels.data();
    if (source.BitsPerPixel == 16)
        ZMBoxDownsample16(reduced, source, iLevel);
    else if (source.BitsPerPixel == 32)
        ZMBoxDownsample32(reduced, source, iLevel);
    iOffScreen->ReleaseCurrent();
    ioWindow->MakeCurrent();
    const YxRect window(0, 0, float(reduced.Width), float(reduced.Height));
    ioWindow->CopyFromMemoryBuffer(&window, YXBUFFER_BACKBUFFER, reduced);
    ioWindow->BackToFront(0);
    // The swap brings the other buffer to the back. The same picture goes there too, because the
    // pause options clear nothing and an older image in it could otherwise come up at a later
    // swap.
    ioWindow->CopyFromMemoryBuffer(&window, YXBUFFER_BACKBUFFER, reduced);
}

// The off-screen context is this call's own: it goes at once, even while
// the behaviors run (their destructions wait for the frame's end), so that
// its teardown cannot take the window's place as the current context later.
void DestroyNow(ZMContext *ioContext, ZMRenderManager *ioManager, ZM2_3D::ZMRenderContext *iRender) {
    const BOOL deferring = ioContext->IsDeferringDestruction();
    ioContext->SetDeferredDestruction(FALSE);
    ioManager->DestroyRenderContext(iRender);
    ioContext->SetDeferredDestruction(deferring);
}

// Pauses with a fresh still image; the failure goes to the console.
int Pause(const ZMBehaviorContext &iContext, ZM2_3D::ZMRenderContext *ioRender) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD pause = PauseOptions(block);
    // The options already match, so the picture is frozen and a repeated On takes no new snapshot.
    if (ioRender->GetRenderOptions() == pause)
        return ZMBR_ACTIVATENEXTFRAME;
    const int level = ReadInput<int>(block, kLevel, 1);
    // This must come before SetRenderOptions: the snapshot renders with the stored options, and
    // Off later brings them back. Stored after it, they would be the pause options and the scene
    // would stay frozen.
    WriteLocal(block, 0, int(ioRender->GetRenderOptions()));
    ioRender->SetRenderOptions(pause);
    if (!ZMAntiAliasSnapshot(iContext, level)) {
        iContext.Context->OutputToConsole("Error : the window size is too large.", FALSE);
        return ZMERR_OUTOFMEMORY;
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

bool PlaysInCurrentScene(ZMBehavior *iBehavior) {
    ZMBehavior *script = iBehavior->GetOwnerScript();
    return iBehavior->IsActive() && script && script->IsActiveInCurrentScene();
}

// Freezes the picture again when playing resumes, for a block that is still active. Local 0 is
// left alone, since the options it has from Pause are the ones the snapshot must render with.
int Play(const ZMBehaviorContext &iContext, ZM2_3D::ZMRenderContext *ioRender) {
    ZMBehavior *block = iContext.Behavior;
    if (!block || !ioRender || ioRender->IsFullScreen() || !PlaysInCurrentScene(block))
        return ZMBR_OK;
    const int level = ReadInput<int>(block, kLevel, 1);
    ioRender->SetRenderOptions(PauseOptions(block));
    ioRender->MakeCurrent();
    return ZMAntiAliasSnapshot(iContext, level) ? ZMBR_OK : ZMERR_OUTOFMEMORY;
}

} // namespace

ZMObjectDeclaration *PauseAntiAliasDeclaration() {
    return DeclareBlock({"Pause & AntiAlias", ZMGUID(0x684a943b, 0x2ab9352d),
                         "AntiAlias current scene and pause rendering.", "Visuals/FX", ZMCID_BEOBJECT,
                         CreatePauseAntiAliasPrototype});
}

// The block stays active from frame to frame while windowed, until Off arrives. On is looked at
// first, so with both inputs active the pause is carried out and Off stays set for the next call.
int ZMPauseAntiAlias(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM2_3D::ZMRenderContext *render = RenderOf(iContext);
    if (!render) {
        block->ActivateInput(kOn, FALSE);
        block->ActivateInput(kOff, FALSE);
        return ZMBR_OK;
    }
    const BOOL windowed = !render->IsFullScreen();
    if (windowed && TakeInput(block, kOn))
        return Pause(iContext, render);
    if (windowed && !block->IsInputActive(kOff))
        return ZMBR_ACTIVATENEXTFRAME;
    // In full screen "On" has nothing to do: it goes with "Off".
    block->ActivateInput(kOn, FALSE);
    block->ActivateInput(kOff, FALSE);
    ZMAntiAliasRestore(block, render);
    return ZMBR_OK;
}

// The pause message gives the window its stored options back, and the play message freezes it
// again through Play. The load message fills local 0 in advance, so that an Off that comes before
// the first On has options to restore.
int ZMPauseAntiAliasCallback(const ZMBehaviorContext &iContext) {
    ZM2_3D::ZMRenderContext *render = RenderOf(iContext);
    switch (iContext.CallbackMessage) {
    case kMessagePause:
        if (render)
            ZMAntiAliasRestore(iContext.Behavior, render);
        return ZMBR_OK;
    case kMessagePlay:
        return Play(iContext, render);
    case kMessageLoad:
        WriteLocal(iContext.Behavior, 0,
                   int(render ? render->GetRenderOptions() : ZMDWORD(ZM_RENDER_DEFAULTSETTINGS)));
        return ZMBR_OK;
    default:
        return ZMBR_OK;
    }
}

void ZMAntiAliasRestore(ZMBehavior *iBehavior, ZMRenderContext *iRender) {
    iRender->SetRenderOptions(StoredOptions(iBehavior));
    iRender->MakeCurrent();
}

int ZMAntiAliasSnapshot(const ZMBehaviorContext &iContext, int iLevel) {
    // Copied: making the off-screen context main changes the record.
    ZM2_3D::ZMRenderContext *render = RenderOf(iContext);
    auto *manager = dynamic_cast<ZMRenderManager *>(iContext.Context->GetRenderManager());
    ZMLevel *level = iContext.CurrentLevel;
    if (!render || !manager)
        return 0;
    const float width = float(render->GetWidth());
    const float height = float(render->GetHeight());
    int colourBits = -1, depthBits = -1, stencilBits = -1;
    render->GetPixelFormat(&colourBits, &depthBits, &stencilBits);
    const int blockLevel = ClampLevel(iLevel, colourBits);
    const float scale = BlockScale(blockLevel);
    // The window itself has the pause options by now, which skip the drawing; the stored ones make
    // the off-screen context draw the scene as before the pause.
    const ZMDWORD saved = StoredOptions(iContext.Behavior);
    render->ReleaseCurrent();
    // For an 800 x 600 window at level 2 this is 3200 x 2400. The scale is a power of two, so the
    // products are exact for window sizes and int(scale) below loses nothing.
    const ZMIntRect large = {0, 0, int(width * scale), int(height * scale)};
    auto *offScreen = static_cast<ZM2_3D::ZMRenderContext *>(manager->CreateRenderContext(
        nullptr, render->GetDriverIndex(), &large, FALSE, colourBits, depthBits, stencilBits, 0));
    if (!offScreen) {
        // The window was released above, so it has to be made current again on this path too.
        // Pause and Play turn the 0 into an error.
        render->MakeCurrent();
        return 0;
    }
    offScreen->MakeCurrent();
    offScreen->SetRenderOptions(saved);
    if (level)
        level->AddRenderContext(offScreen, TRUE);
    offScreen->AttachViewpointToCamera(render->GetAttachedCamera());
    offScreen->Render(0);
    ShowReduced(offScreen, render, blockLevel, int(scale), YxRect(0, 0, width * scale, height * scale));
    DestroyNow(iContext.Context, manager, offScreen);
    render->MakeCurrent();
    return 1;
}

} // namespace BBAddons2
