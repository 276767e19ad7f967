// "Planar Filter" and "Global Blur": one quad over the whole view
// rectangle, after the sprites as a filter, or before the scene over the
// uncleared previous frames as a blur. Both callbacks are permanent while
// started and hold the behavior's id.

#include "blocks/visuals/Effects_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

namespace Visuals {
namespace {

// Blends a single screen-sized quad into the frame from a render callback, which the two blocks
// register at different points of the frame. The block functions only react to On and Off and then
// stay active; the drawing happens in the render functions, which look the behavior up by its id
// and read its inputs at that moment, so an edited colour or material shows in the next frame.
// FollowMessages is shared and takes each block's start and stop functions, so that pause, resume
// and scene changes treat both alike. DrawViewQuad builds the geometry for both.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum FilterParameter {
    kFilterColor,
    kAdditionalColor,
    kTexture,
    kSourceBlend,
    kDestBlend,
    kMagMode,
    kMinMode
};
enum BlurParameter { kMaterial };

// The filter carries its additional colour in the specular channel; the blur has no second colour
// and leaves that channel out.
constexpr DWORD kFilterFlags = YXVD_COLORS | YXVD_SPECULARCOLORS | YXVD_TEXCOORDS1;
constexpr DWORD kBlurFlags = YXVD_COLORS | YXVD_TEXCOORDS1;

using StartStop = void (*)(ZMRenderContext *iRender, ZMBehavior *iBlock);

void AddFilter(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->AddPostSpriteRenderCallBack(ZMPlanarFilterRender, IdArgument(iBlock), FALSE);
}
// Passes the same function and behavior id that AddFilter registered, so the two must be changed
// together.
void RemoveFilter(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->RemovePostSpriteRenderCallBack(ZMPlanarFilterRender, IdArgument(iBlock));
}
// The blur needs both steps: the uncleared background keeps the last picture, and the callback
// veils it before the new scene is drawn over it.
void StartBlur(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (!iRender)
        return;
    iRender->SetClearBackground(FALSE);
    iRender->AddPreRenderCallBack(ZMGlobalBlurRender, IdArgument(iBlock), FALSE);
}
void StopBlur(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (!iRender)
        return;
    // Clearing is switched on whatever the setting was before StartBlur; without it old frames
    // would pile up unveiled.
    iRender->SetClearBackground(TRUE);
    iRender->RemovePreRenderCallBack(ZMGlobalBlurRender, IdArgument(iBlock));
}

// The message table both blocks share; deletion stops as well, so that no
// callback outlives the behavior and the background is cleared again.
void FollowMessages(const ZMBehaviorContext &iContext, StartStop iStart, StartStop iStop) {
    ZMBehavior *block = iContext.Behavior;
    ZMRenderContext *render = iContext.MainRenderContext;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
        if (block->GetOwner())
            iStop(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        iStop(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        // An inactive block is passed over here, so an idle Global Blur does not touch the
        // background setting when the scene is paused or reset.
        if (block->IsActive())
            iStop(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // Resuming restarts only what was running: the block must be active and belong to the
        // current scene.
        if (block->IsActive() && block->IsActiveInScene(iContext.CurrentScene))
            iStart(render, block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        // A new scene either starts or stops the effect, with no third outcome: if one of the
        // three conditions fails, the callback is removed.
        if (iContext.Context->IsPlaying() && block->IsActive() &&
            block->IsActiveInScene(iContext.CurrentScene))
            iStart(render, block);
        else
            iStop(render, block);
        break;
    default:
        break;
    }
}

// The view rectangle as a pre-transformed fan of 4 corners, one diffuse
// colour, and the specular colour when the flags carry one.
void DrawViewQuad(ZM2_3D::ZMRenderContext *iRender, DWORD iFlags, DWORD iDiffuse, DWORD iSpecular) {
    YxRect view;
    iRender->GetViewRect(view);
    // The flags choose which vertex channels are laid out, so the writes below must match them.
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(iFlags, 4);
    WORD *indices = iRender->GetDrawPrimitiveIndices(4);
    if (!data || !indices)
        return;
    // Each row is x, y, u, v, going round the rectangle from the top left, so the texture is
    // stretched once over the view. For a view from (0, 0) to (800, 600) the third corner is (800,
    // 600) with coordinates (1, 1).
    const float corners[4][4] = {{view.left, view.top, 0, 0},
                                 {view.right, view.top, 1, 0},
                                 {view.right, view.bottom, 1, 1},
                                 {view.left, view.bottom, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        // The corners are already in screen units, so w is 1 and no matrix is applied to them.
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                       YxVector4(corners[i][0], corners[i][1], 0.0f, 1.0f));
        YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, i,
                       Yx2DVector(corners[i][2], corners[i][3]));
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, iDiffuse);
        // Without the flag no specular channel was requested, so it must not be written.
        if (iFlags & YXVD_SPECULARCOLORS)
            YxStridedWrite(data->SpecularColors.Ptr, data->SpecularColors.Stride, i, iSpecular);
        indices[i] = WORD(i);
    }
    // Indices 0 to 3 as a fan form the triangles 0-1-2 and 0-2-3, which cover the rectangle.
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, indices, 4, data);
}

void SetStates(ZM2_3D::ZMRenderContext *iRender, std::initializer_list<std::pair<DWORD, DWORD>> iStates) {
    for (const auto &[state, value] : iStates)
        iRender->SetState(state, value);
}

} // namespace

ZMObjectDeclaration *PlanarFilterDeclaration() {
    return DeclareBlock({"Planar Filter", ZMGUID(0x00cd320b, 0x32ed010b),
                         "Sets an filter color and an additionnal color to recover all the scene.",
                         "Visuals/FX", ZMCID_BEOBJECT, CreatePlanarFilterPrototype});
}

ZMERROR CreatePlanarFilterPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Planar Filter",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
                           {kInput, "Additional Color", GUID_COLOR, "0, 0, 0, 0"},
                           {kInput, "Texture", GUID_TEXTURE},
                           {kInput, "Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
                           {kInput, "Dest Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
                           {kInput, "Texture Mag Mode", GUID_FILTERMODE, "Linear"},
                           {kInput, "Texture Min Mode", GUID_FILTERMODE, "Linear"}},
                          0,
                          ZMPlanarFilter,
                          ZMPlanarFilterCallback},
                         oPrototype);
}

int ZMPlanarFilter(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Off is looked at first and ends the run, so when both inputs are set the block stops and On
    // is not taken in this run.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        RemoveFilter(iContext.MainRenderContext, block);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        AddFilter(iContext.MainRenderContext, block);
    }
    // Nothing is computed per frame, but staying active matters: FollowMessages asks IsActive
    // before it stops or restarts the effect.
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMPlanarFilterCallback(const ZMBehaviorContext &iContext) {
    FollowMessages(iContext, AddFilter, RemoveFilter);
    return ZMERR_OK;
}

void ZMPlanarFilterRender(ZMRenderContext *iContext, ZMRenderObject *, void *iArgument) {
    ZM2_3D::ZMRenderContext *render = EngineContext(iContext);
    // An id that no longer leads to a behavior gives null, and the frame is left without the quad.
    ZMBehavior *block = render ? BlockOfArgument(render->GetContext(), iArgument) : nullptr;
    if (!block)
        return;
    const YxColor filter = ReadInput(block, kFilterColor, YxColor(1, 1, 1, 0.5f));
    const YxColor additional = ReadInput(block, kAdditionalColor, YxColor(0, 0, 0, 0));
    // With no texture connected, or an object of another class, this is null and the quad is drawn
    // in plain colour.
    auto *texture = dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kTexture));
    const int source = ReadInput(block, kSourceBlend, int(YXBLEND_SRCALPHA));
    const int destination = ReadInput(block, kDestBlend, int(YXBLEND_INVSRCALPHA));
    const int magnification = ReadInput(block, kMagMode, int(YXTEXTUREFILTER_LINEAR));
    const int minification = ReadInput(block, kMinMode, int(YXTEXTUREFILTER_LINEAR));
    render->SetTexture(texture, FALSE, 0);
    // Sprites and the scene may have left other states behind, so those the quad relies on are set
    // here. Depth is neither tested nor written, since the quad must cover everything, and
    // specular is on because it carries the additional colour.
    SetStates(render, {{YXRENDERSTATE_FOGENABLE, 0},
                       {YXRENDERSTATE_WRAP0, 0},
                       {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                       {YXRENDERSTATE_SRCBLEND, DWORD(source)},
                       {YXRENDERSTATE_DESTBLEND, DWORD(destination)},
                       {YXRENDERSTATE_ALPHABLENDENABLE, 1},
                       {YXRENDERSTATE_ZENABLE, 0},
                       {YXRENDERSTATE_ZWRITEENABLE, 0},
                       {YXRENDERSTATE_SPECULARENABLE, 1}});
    render->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, 0);
    render->SetTextureStageState(YXTSS_MINFILTER, DWORD(minification), 0);
    render->SetTextureStageState(YXTSS_MAGFILTER, DWORD(magnification), 0);
    render->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
    render->SetTextureStageState(YXTSS_TEXTURETRANSFORMFLAGS, 0, 0);
    render->SetTextureStageState(YXTSS_TEXCOORDINDEX, 0, 0);
    // With the default white at half alpha and the default blend factors, a pixel of 0.2 becomes
    // 0.5 * 1 + 0.5 * 0.2 = 0.6.
    DrawViewQuad(render, kFilterFlags, filter.GetRGBA(), additional.GetRGBA());
    // Depth test and write go back on for whatever is drawn next; fog returns only if the context
    // has a fog mode.
    SetStates(render, {{YXRENDERSTATE_ZWRITEENABLE, 1}, {YXRENDERSTATE_ZENABLE, 1}});
    if (render->GetFogMode() != 0)
        render->SetState(YXRENDERSTATE_FOGENABLE, 1);
}

ZMObjectDeclaration *GlobalBlurDeclaration() {
    return DeclareBlock({"Global Blur", ZMGUID(0x37f1163d, 0x35ad3e6b),
                         "Apply a global blur on all the objects rendered.", "Visuals/FX", ZMCID_BEOBJECT,
                         CreateGlobalBlurPrototype});
}

ZMERROR CreateGlobalBlurPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Global Blur",
                          {"On", "Off"},
                          {},
                          {{kInput, "Material", GUID_MATERIAL}},
                          0,
                          ZMGlobalBlur,
                          ZMGlobalBlurCallback},
                         oPrototype);
}

// The block declares no outputs: its function activates none.
int ZMGlobalBlur(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff)) {
        StopBlur(iContext.MainRenderContext, block);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        StartBlur(iContext.MainRenderContext, block);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMGlobalBlurCallback(const ZMBehaviorContext &iContext) {
    FollowMessages(iContext, StartBlur, StopBlur);
    return ZMERR_OK;
}

void ZMGlobalBlurRender(ZMRenderContext *iContext, ZMRenderObject *, void *iArgument) {
    ZM2_3D::ZMRenderContext *render = EngineContext(iContext);
    ZMBehavior *block = render ? BlockOfArgument(render->GetContext(), iArgument) : nullptr;
    if (!block)
        return;
    auto *material = dynamic_cast<ZMMaterial *>(block->GetInputParameterObject(kMaterial));
    // Without a Material input the scene's background material is used; if there is none either,
    // the quad is plain white.
    if (!material)
        material = render->GetBackgroundMaterial();
    YxColor colour(1, 1, 1, 1);
    if (material) {
        // Made current before the states below are set, so that the blend and depth settings of
        // the blur have the last word over those of the material.
        material->SetAsCurrent(render, TRUE);
        colour = material->GetDiffuse();
    }
    render->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
    render->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, 0);
    SetStates(render, {{YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                       {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                       {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA},
                       {YXRENDERSTATE_ALPHABLENDENABLE, 1},
                       {YXRENDERSTATE_ZENABLE, 0},
                       {YXRENDERSTATE_ZWRITEENABLE, 0}});
    // Replaces the material's own alpha by a random one from 0.01 to 0.01 + 0.0002 * 1023 =
    // 0.2146, drawn anew each time. It is the share of the old picture hidden per frame: at a
    // steady 0.1, about 35 percent would be left after ten frames, as 0.9 to the tenth is 0.35.
    colour.a = 0.01f + 0.0002f * float(YxRand() & 1023);
    // The specular argument is ignored here, because kBlurFlags has no specular bit.
    DrawViewQuad(render, kBlurFlags, colour.GetRGBA(), 0);
}

} // namespace Visuals
