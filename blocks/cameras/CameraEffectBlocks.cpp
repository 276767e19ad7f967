// The camera effects: the dolly zoom of "Vertigo", and "Camera Color
// Filter", which draws one blended rectangle over a camera's view after
// the scene's transparent objects, registered anew each frame it runs.

#include "blocks/cameras/Cameras_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMCamera.h"

#include <cmath>
#include <cstdint>

namespace Cameras {

namespace {

// "Vertigo"'s pins and locals.
constexpr int kLoopIn = 1;
// StepVertigo does one frame per activation of "Loop In", and the block does not ask to be run
// again by itself. The graph must therefore lead "Loop Out" back to "Loop In" for the effect to go
// on.
constexpr int kLoopOut = 1;
// Follows the order of the kInput entries in CreateVertigoPrototype. Inputs and locals are counted
// separately, so the focal point is input 0 although five locals are listed before it.
enum VertigoInput { kFocalPoint, kFrameCount, kForward, kAmount, kCurve };
// Follows the order of the kLocal entries. StartVertigo fills them and StepVertigo carries on from
// them; they are the run's memory between activations.
enum VertigoLocal { kRemaining, kHalfHeight, kProgress, kProgressStep, kTravel };
// Backward, an amount of 1 would move the camera infinitely far.
constexpr float kMostBackwardAmount = 0.99f;

// Writes as many bytes as T has, so the C++ type of the value must match the declared type of the
// local: an int for kRemaining, a YxVector for kTravel and floats for the rest.
template <class T> void Store(ZMBehavior *iBlock, int iLocal, const T &iValue) {
    iBlock->SetLocalParameterValue(iLocal, &iValue, sizeof(iValue));
}

// The focal object's position in the camera's frame; FALSE without one.
BOOL FocalPosition(ZMBehavior *iBlock, ZMCamera *iCamera, YxVector &oPosition) {
    ZM3dEntity *focal = InputEntity(iBlock, kFocalPoint);
    if (!focal)
        return FALSE;
    // With the camera as reference, z is the distance along the view axis, the quantity on which
    // both the travel and the field of view depend.
    focal->GetPosition(&oPosition, iCamera);
    return TRUE;
}

// Fixes the half height of the view at the focal object, which StepVertigo then keeps constant
// while the distance changes. With the object 10 units ahead and a right-angled view, the half
// height is 10; forward by 0.5 travels 5 units, and at distance 5 the angle ends at 2 * atan(10 /
// 5), about 127 degrees.
int StartVertigo(ZMBehavior *iBlock, ZMCamera *iCamera) {
    const int frames = ReadInput(iBlock, kFrameCount, 100);
    YxVector focal;
    // Without frames the run would never end.
    if (frames <= 0 || !FocalPosition(iBlock, iCamera, focal))
        return ZMBR_PARAMETERERROR;
    float amount = ReadInput(iBlock, kAmount, 0.5f);
    // Keeps its sign, so forward goes toward the focal object and backward away from it.
    float d = focal.z;
    if (!ReadInput<BOOL>(iBlock, kForward, TRUE)) {
        // Makes backward the inverse of forward. An amount of 0.5 becomes 0.5 / 0.5 = 1, so the
        // camera retreats by the whole distance: from 10 to 20, from where forward by 0.5 would
        // lead back to 10. The limit keeps the divisor from reaching 0; at 0.99 the camera moves
        // 99 times the distance.
        amount = std::fmin(amount, kMostBackwardAmount);
        amount = amount / (1 - amount);
        d = -focal.z;
    }
    Store(iBlock, kRemaining, frames);
    // Uses the size of the distance, since d is negative for a backward run and a half height must
    // not be. It has to be taken before the first move, while the field of view and the distance
    // are still those of the start.
    Store(iBlock, kHalfHeight, std::fabs(d) * std::tan(iCamera->GetFov() / 2));
    Store(iBlock, kProgress, 0.0f);
    Store(iBlock, kProgressStep, 1.0f / float(frames));
    // The whole journey as one vector; the steps take shares of it.
    Store(iBlock, kTravel, YxVector(0, 0, d * amount));
    iBlock->ActivateInput(0, FALSE);
    // Nothing has moved yet: the first step happens when this comes back through "Loop In".
    iBlock->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// Moves the camera by one share of the travel, then fits the field of view to the new distance.
// The curve decides how the travel is spread over the run.
int StepVertigo(ZMBehavior *iBlock, ZMCamera *iCamera) {
    iBlock->ActivateInput(kLoopIn, FALSE);
    ZM2dCurve *curve = nullptr;
    iBlock->GetInputParameterValue(kCurve, &curve);
    // Checked before anything moves. It also guarantees that the focal object is there for the
    // FocalPosition call below, whose result is not tested.
    if (!curve || !InputEntity(iBlock, kFocalPoint))
        return ZMBR_PARAMETERERROR;
    const float p = ReadLocal(iBlock, kProgress, 0.0f);
    const float s = ReadLocal(iBlock, kProgressStep, 0.0f);
    // Takes the rise of the curve between two progress values, not its height, because Translate
    // adds to the present place. The rises sum to the curve's end minus its start, so a curve from
    // 0 to 1 covers the full travel. With a straight curve, 100 frames and a travel of 5, a step
    // is 0.05.
    const YxVector move =
        ReadLocal(iBlock, kTravel, YxVector(0, 0, 0)) * (curve->GetY(p + s) - curve->GetY(p));
    iCamera->Translate(&move, iCamera, FALSE);
    YxVector focal;
    // Measured again after the move rather than derived from the travel, so movement of the focal
    // object or of the camera from elsewhere is taken into account. Doing this before Translate
    // would leave the angle one step behind.
    FocalPosition(iBlock, iCamera, focal);
    iCamera->SetFov(2 * std::atan(ReadLocal(iBlock, kHalfHeight, 0.0f) / std::fabs(focal.z)));
    const int remaining = ReadLocal(iBlock, kRemaining, 0) - 1;
    Store(iBlock, kRemaining, remaining);
    Store(iBlock, kProgress, p + s);
    // The last step leaves through "Out", the others through "Loop Out". With 100 frames, the
    // hundredth step brings the count to 0.
    iBlock->ActivateOutput(remaining != 0 ? kLoopOut : 0);
    return ZMBR_OK;
}

// "Camera Color Filter"'s pins.
constexpr int kOn = 0;
constexpr int kOff = 1;
constexpr int kExitOn = 0;
constexpr int kExitOff = 1;
// Must keep the order of the inputs in CreateCameraColorFilterPrototype.
enum FilterInput { kFilterColor, kDensity, kHardLight };
// Screen positions (no YXVD_POSITIONS), a colour and one set of texture coordinates.
constexpr DWORD kFilterVertexFlags = YXVD_COLORS | YXVD_TEXCOORDS1;
constexpr int kCorners = 4;

// Carries the block's id through the callback's pointer argument instead of its address.
// DrawFilter looks the block up when it draws, and an id that no longer leads to a behavior makes
// it return without drawing.
void *AsArgument(ZM_ID iID) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iID));
}

// Blend states and the colour to draw with.
DWORD SetFilterBlend(ZM2_3D::ZMRenderContext *iRender, ZMBehavior *iFilter) {
    YxColor color = ReadInput(iFilter, kFilterColor, YxColor(1, 0, 0, 0));
    const float density = ReadInput(iFilter, kDensity, 0.2f);
    if (ReadInput<BOOL>(iFilter, kHardLight, FALSE)) {
        iRender->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA);
        iRender->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA);
        // Density replaces the alpha of the input colour, since the blend factors above take their
        // weights from alpha.
        color.a = density;
    } else {
        iRender->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_ONE);
        iRender->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_ONE);
        // Both blend factors are one, so alpha has no influence here and the density has to be
        // multiplied into the channels.
        color = YxColor(color.r * density, color.g * density, color.b * density, 1);
    }
    return color.GetRGBA();
}

// Runs during rendering, after the behavior function has returned, and reads the block's inputs
// then. Its early returns come before the first state change, so a skipped filter leaves the
// render states alone.
void DrawFilter(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    if (!render)
        return;
    const auto id = ZM_ID(reinterpret_cast<uintptr_t>(iArgument));
    auto *filter = dynamic_cast<ZMBehavior *>(render->GetContext()->GetObject(id));
    // Keeps the filter bound to its own camera: if the view looks through another one, nothing is
    // drawn even though the block goes on running.
    if (!filter || !filter->GetTarget() || render->GetAttachedCamera() != filter->GetTarget())
        return;
    const DWORD color = SetFilterBlend(render, filter);
    // Without a texture the vertex colours decide the result, which is why the texture coordinates
    // below can all be 0.
    render->SetTexture(nullptr, FALSE, 0);
    render->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    render->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
    // With the depth test off the rectangle covers the view whatever the scene's depth, and with
    // depth writes off it leaves the depth buffer as it was.
    render->SetState(YXRENDERSTATE_ZENABLE, 0);
    render->SetState(YXRENDERSTATE_ZWRITEENABLE, 0);
    render->SetState(YXRENDERSTATE_FILLMODE, YXFILL_SOLID);
    YxPrimitiveData *data = render->GetDrawPrimitiveStructure(kFilterVertexFlags, kCorners);
    WORD *indices = render->GetDrawPrimitiveIndices(kCorners);
    // If either buffer is missing, drawing is skipped, but the depth states after this block are
    // still put back.
    if (data && indices) {
        YxRect view;
        render->GetViewRect(view);
        // The corners go round the edge, as a triangle fan needs: it draws corners 0, 1, 2 and
        // then 0, 2, 3. Listing them row by row would leave part of the view uncovered.
        const YxVector4 corners[kCorners] = {
            YxVector4(view.left, view.top, 0, 1), YxVector4(view.right, view.top, 0, 1),
            YxVector4(view.right, view.bottom, 0, 1), YxVector4(view.left, view.bottom, 0, 1)};
        for (int i = 0; i < kCorners; ++i) {
            YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i, corners[i]);
            YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, color);
            YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, i, Yx2DVector(0, 0));
            indices[i] = WORD(i);
        }
        render->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, indices, kCorners, data);
    }
    // Only the depth states are put back.
    render->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
    render->SetState(YXRENDERSTATE_ZENABLE, 1);
}

} // namespace

// "Vertigo"

ZMObjectDeclaration *VertigoDeclaration() {
    return DeclareBlock({"Vertigo", ZMGUID(0xB00D010A, 0xC00D010A),
                         "Creates a 'Vertigo' effect on the Camera.", "Cameras/FX", ZMCID_CAMERA,
                         CreateVertigoPrototype});
}

ZMERROR CreateVertigoPrototype(ZMBehaviorPrototype **oPrototype) {
    // The five unnamed locals are reached by position through VertigoLocal, so their order and
    // types are fixed by that enum and by what Store writes. The percentage "50" corresponds to
    // the fallback 0.5 in StartVertigo.
    return MakePrototype({"Vertigo",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kLocal, "", GUID_INT},
                           {kLocal, "", GUID_FLOAT},
                           {kLocal, "", GUID_FLOAT},
                           {kLocal, "", GUID_FLOAT},
                           {kLocal, "", GUID_VECTOR},
                           {kInput, "Focal Point", GUID_3DENTITY},
                           {kInput, "Number of Frames", GUID_INT, "100"},
                           {kInput, "Forward", GUID_BOOL, "TRUE"},
                           {kInput, "Distortion Amount", GUID_PERCENTAGE, "50"},
                           {kInput, "Progression Curve", GUID_2DCURVE}},
                          kTargetable,
                          VertigoBehavior},
                         oPrototype);
}

int VertigoBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCamera *camera = TargetCamera(block);
    if (!camera)
        return ZMBR_TARGETERROR;
    // "In" has priority: if it is active together with "Loop In", the run starts over and no step
    // is made in that call.
    return block->IsInputActive(0) ? StartVertigo(block, camera) : StepVertigo(block, camera);
}

// "Camera Color Filter"

ZMObjectDeclaration *CameraColorFilterDeclaration() {
    return DeclareBlock({"Camera Color Filter", ZMGUID(0x00CD010B, 0x00DD010B),
                         "Adds a color filter to the Camera.", "Cameras/FX", ZMCID_CAMERA,
                         CreateCameraColorFilterPrototype});
}

ZMERROR CreateCameraColorFilterPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Camera Color Filter",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Filter Color", GUID_COLOR, "255,0,0,0"},
                           {kInput, "Density", GUID_PERCENTAGE, "20"},
                           {kInput, "Hard Light", GUID_BOOL, "FALSE"}},
                          kTargetable,
                          CameraColorFilterBehavior},
                         oPrototype);
}

// Keeps itself running by its return value. "On" begins this, later frames come with neither input
// active and just register the drawing again, and "Off" ends it.
int CameraColorFilterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!block)
        return ZMBR_MISSINGOBJECT;
    // Tested first, so "Off" wins over "On" in the same frame. Returning ZMBR_OK instead of asking
    // for the next frame is what stops the block, and no drawing is registered in this call.
    if (block->IsInputActive(kOff)) {
        block->ActivateInput(kOff, FALSE);
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (block->IsInputActive(kOn)) {
        block->ActivateInput(kOn, FALSE);
        block->ActivateOutput(kExitOn);
    }
    if (ZMRenderContext *render = iContext.MainRenderContext)
        render->AddPostRenderCallBack(DrawFilter, AsArgument(block->GetID()), TRUE, FALSE);
    // Returned even without a render context, so the filter goes on waiting and draws once there
    // is one.
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Cameras
