// "Mouse Cursor": a textured quad, with an optional drop shadow, drawn at
// the mouse over the sprites in place of the system cursor; "Mouse Cursor
// System": which system pointer shows.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMWindowViewport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "plugins/managers/InputManager.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <cmath>
#include <numbers>

namespace Interface {

using namespace Blocks;

namespace {

// Draws a textured quad at the mouse while the system pointer is hidden and, in a second block,
// picks the system pointer's shape. While it is on, MouseCursorBehavior registers MouseCursorDraw
// at each run and asks to run again next frame. The draw function receives the block's id rather
// than its pointer, finds the block again and reads the inputs at that moment, so changed inputs
// show without a restart. The behavior's inputs and the engine callback both go through
// ShowSystemCursor, so the system pointer comes back when the block is switched off, paused or
// deactivated.
enum { kOn, kOff };
// Positions of the input parameters, so the order must match the list in
// CreateMouseCursorPrototype.
enum { kTexture, kSize, kColor, kShadow, kShadowDistance, kShadowAngle, kShadowIntensity };
// Must agree with what DrawQuad fills for each vertex: a position, a colour and one pair of
// texture coordinates.
constexpr DWORD kQuadFormat = YXVD_CLIP | YXVD_COLORS | YXVD_TEXCOORDS1;
// SetCursorStates turns off depth testing and depth writes, so this value does not decide what
// covers what; the order of drawing does.
constexpr float kQuadDepth = 0.5f;
// "0:120": a third of a turn.
constexpr float kDefaultShadowAngle = 2 * std::numbers::pi_v<float> / 3;

// Does nothing when there is no input manager, so callers need no test of their own.
void ShowSystemCursor(ZMContext *iContext, BOOL iShow) {
    if (InputManager *input = FindInputManager(iContext))
        input->ShowCursor(iShow);
}

// An alpha-blended quad that neither culls nor touches the depth buffer.
void SetCursorStates(ZM2_3D::ZMRenderContext *iRender, ZMTexture *iTexture) {
    iRender->SetTexture(iTexture, FALSE, 0);
    const DWORD states[][2] = {{YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA},
                               {YXRENDERSTATE_ALPHABLENDENABLE, TRUE},
                               {YXRENDERSTATE_ZENABLE, FALSE},
                               {YXRENDERSTATE_ZWRITEENABLE, FALSE},
                               {YXRENDERSTATE_WRAP0, 0}};
    for (const auto &[state, value] : states)
        iRender->SetState(state, value);
    // Modulating alpha multiplies the texture's alpha by the vertex colour's, which lets the
    // shadow fade by its colour alone. Nearest filtering keeps the texels sharp.
    const DWORD stages[][2] = {{YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA},
                               {YXTSS_MAGFILTER, YXTEXTUREFILTER_NEAREST},
                               {YXTSS_MINFILTER, YXTEXTUREFILTER_NEAREST},
                               {YXTSS_TEXTURETRANSFORMFLAGS, 0},
                               {YXTSS_TEXCOORDINDEX, 0}};
    for (const auto &[state, value] : stages)
        iRender->SetTextureStageState(int(state), value, 0);
    // The last argument is the stage. This clears the preset of stage 1, which an earlier draw may
    // have set and for which the quad has no texture coordinates.
    iRender->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
}

// iCorner is the upper left corner, so the texture's upper left texel is the point that sits on
// the mouse. A mouse at (100,50) with a size of (32,32) gives corners (100,50), (132,50), (132,82)
// and (100,82).
void DrawQuad(ZM2_3D::ZMRenderContext *iRender, const Yx2DVector &iCorner, const Yx2DVector &iSize,
              ZMDWORD iColor) {
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kQuadFormat, 4);
    if (!data)
        return;
    // The corners run around the outline, as the fan needs: it makes triangles 0-1-2 and 0-2-3.
    // Positions and texture coordinates must keep the same order.
    const float x[4] = {iCorner.x, iCorner.x + iSize.x, iCorner.x + iSize.x, iCorner.x};
    const float y[4] = {iCorner.y, iCorner.y, iCorner.y + iSize.y, iCorner.y + iSize.y};
    const Yx2DVector uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // The render context chooses the stride of each component, so the vertices cannot be
        // written as plain arrays.
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                       YxVector4(x[i], y[i], kQuadDepth, 1.0f));
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, iColor);
        YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, i, uv[i]);
    }
    WORD *indices = iRender->GetDrawPrimitiveIndices(4);
    if (!indices)
        return;
    for (WORD i = 0; i < 4; ++i)
        indices[i] = i;
    iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, indices, 4, data);
}

void MouseCursorDraw(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    ZMContext *context = iRenderContext ? iRenderContext->GetContext() : nullptr;
    // The block may be gone by the time the frame is drawn. The lookup by id then yields null and
    // nothing is drawn.
    ZMBehavior *block = BehaviorOf(context, AsBehavior(iArgument));
    InputManager *input = block ? FindInputManager(context) : nullptr;
    if (!input)
        return;
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    // A named local, so that it lives until both quads are drawn; its effect ends with the object.
    ZMWindowViewport viewport(render);
    ZMObject *texture = block->GetInputParameterObject(kTexture);
    // Without a texture the call still goes through with null, so that no texture from an earlier
    // draw stays bound.
    SetCursorStates(render,
                    ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture) : nullptr);
    Yx2DVector mouse;
    input->GetMousePosition(mouse, FALSE);
    const Yx2DVector size = ReadInput(block, kSize, Yx2DVector(32, 32));
    // The shadow has to come first, since the cursor covers it only by being drawn later.
    if (ReadInput<BOOL>(block, kShadow, FALSE)) {
        const float angle = ReadInput(block, kShadowAngle, kDefaultShadowAngle);
        const float distance = ReadInput(block, kShadowDistance, 4.0f);
        const float intensity = ReadInput(block, kShadowIntensity, 0.3f);
        // Screen y grows downwards. At the default 120 degrees and a distance of 4, the offset is
        // (2, 3.46), so the shadow falls to the lower right.
        const Yx2DVector offset(-std::cos(angle) * distance, std::sin(angle) * distance);
        // Black, with the intensity as its alpha; the texture's own alpha gives the shadow the
        // cursor's outline.
        DrawQuad(render, Yx2DVector(mouse.x + offset.x, mouse.y + offset.y), size,
                 YxColor(0, 0, 0, intensity).GetRGBA());
    }
    DrawQuad(render, mouse, size, ReadInput(block, kColor, YxColor(1, 1, 1, 1)).GetRGBA());
}

int MouseCursorCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        ShowSystemCursor(iContext.Context, TRUE);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // These messages can also reach a block that is not running. Hiding the pointer for it
        // would leave no cursor at all, because nothing would draw the quad.
        if (block->IsActive() && block->IsActiveInScene(iContext.Context->GetCurrentScene()))
            ShowSystemCursor(iContext.Context, FALSE);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *MouseCursorDeclaration() {
    return DeclareRow("Mouse Cursor", "Draws a textured mouse cursor in place of the system one.",
                      CreateMouseCursorPrototype);
}

ZMERROR CreateMouseCursorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mouse Cursor",
                          {"On", "Off"},
                          {},
                          {{kInput, "Cursor Texture", GUID_TEXTURE},
                           {kInput, "Cursor Size", GUID_2DVECTOR, "32,32"},
                           {kInput, "Cursor Color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Shadow", GUID_BOOL},
                           {kInput, "Shadow Distance", GUID_FLOAT, "4.0"},
                           {kInput, "Shadow Angle", GUID_ANGLE, "0:120"},
                           {kInput, "Shadow Intensity", GUID_PERCENTAGE, "30"}},
                          0,
                          MouseCursorBehavior,
                          MouseCursorCallback},
                         oPrototype);
}

int MouseCursorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Tested before "On", so "Off" wins when both are active. Returning ZMBR_OK without
    // registering the draw function is what ends the drawing.
    if (TakeInput(block, kOff)) {
        ShowSystemCursor(iContext.Context, TRUE);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        ShowSystemCursor(iContext.Context, FALSE);
    if (ZMRenderContext *render = iContext.MainRenderContext)
        render->AddPostSpriteRenderCallBack(MouseCursorDraw, AsArgument(block->GetID()), TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

namespace {

int MouseCursorSystemCallback(const ZMBehaviorContext &) {
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *MouseCursorSystemDeclaration() {
    return DeclareRow("Mouse Cursor System", "Chooses the system mouse pointer.",
                      CreateMouseCursorSystemPrototype);
}

ZMERROR CreateMouseCursorSystemPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mouse Cursor System",
                          {"In"},
                          {"Out"},
                          {{kInput, "Mouse Pointer", ZM_MOUSEPOINTERS_GUID, "Normal Select"}},
                          0,
                          MouseCursorSystemBehavior,
                          MouseCursorSystemCallback},
                         oPrototype);
}

int MouseCursorSystemBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Runs before the manager is looked up, so the error return below does not hold it back.
    PassOn(block);
    InputManager *input = FindInputManager(iContext.Context);
    if (!input)
        return ZMBR_GENERICERROR;
    // Set once per activation: the block does not ask for another frame, so a changed input takes
    // effect at the next "In".
    input->SetSystemCursor(YXCURSOR_POINTER(ReadInput(block, 0, int(YXCURSOR_NORMALSELECT))));
    return ZMBR_OK;
}

} // namespace Interface
