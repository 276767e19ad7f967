// "2D Picking": what the main render context shows under a screen position
// (the mouse or given coordinates); "Set Pickable": whether an entity can be
// picked at all.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>

namespace Interface {

using namespace Blocks;

namespace {

// Finds what lies under a screen position and reports it through block outputs, and switches the
// pickable flag of entities. A pick first settles a client position from the mouse or from the
// inputs, then asks the render context, then writes the object, the sprite and the details of the
// hit. The settings decide which inputs exist and which are enabled, so the callback has to keep
// the input list in step with them. The enumerators are positions in the prototype's lists and
// must change together with them.
enum { kTrue, kFalse };
enum { kObjectPicked, kPoint, kNormal, kUV, kDistance, kFaceIndex, kSprite };
enum { kUseVector, kUseMouse, kLocalOutput };
constexpr ZMDWORD kPickingFlags = 0x04000000;
constexpr ZMDWORD kVectorVersion = 0x00020000;
// Older blocks read integer coordinates and lack the setting choosing them.
constexpr const char *kOldVectorSetting = "Use 2d Vector ?";
constexpr int kPickingSettings = 3;

// Reads a setting by its position among the block's locals; the fallback is what the callers want
// when it cannot be read.
BOOL Setting(ZMBehavior *iBlock, int iPosition, BOOL iFallback) {
    return ReadLocal<BOOL>(iBlock, iPosition, iFallback);
}

// The position inputs are of no use while the mouse gives the position.
void EnablePositionInputs(ZMBehavior *iBlock) {
    const BOOL enable = !Setting(iBlock, kUseMouse, TRUE);
    // The vector form has two inputs and the integer form three, so the count bounds the loop as
    // well.
    for (int i = 0; i < 3 && i < iBlock->GetInputParameterCount(); ++i)
        iBlock->EnableInputParameter(i, enable);
}

// Inputs are taken from the end, so the positions of those still waiting do not shift. Removal
// only hands the parameter back; it must be destroyed here.
void DestroyInputs(ZMBehavior *iBlock) {
    while (iBlock->GetInputParameterCount() > 0)
        if (ZMParameterIn *removed = iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1))
            ZMDestroyObject(removed);
}

// A vector "Pos" or the integers "X" and "Y", each followed by "Window Relative".
void ReshapeInputs(ZMBehavior *iBlock) {
    ZMParameterIn *first = iBlock->GetInputParameterCount() > 0 ? iBlock->GetInputParameter(0) : nullptr;
    // The type of the first input tells which form the block has now. A block without inputs
    // counts as not being in the integer form.
    const BOOL integers = first && first->GetGUID() == GUID_INT;
    const BOOL vector = Setting(iBlock, kUseVector, TRUE);
    // Inputs are rebuilt only when their form disagrees with the setting. Otherwise they stay as
    // they are, because rebuilding destroys the old parameters and whatever they held.
    if (vector && integers) {
        DestroyInputs(iBlock);
        iBlock->CreateInputParameter("Pos", GUID_2DVECTOR);
        iBlock->CreateInputParameter("Window Relative", GUID_BOOL);
    } else if (!vector && !integers) {
        DestroyInputs(iBlock);
        iBlock->CreateInputParameter("X", GUID_INT);
        iBlock->CreateInputParameter("Y", GUID_INT);
        iBlock->CreateInputParameter("Window Relative", GUID_BOOL);
    }
}

// A given coordinate the window conversions can take: no number is the
// origin, and a huge one is only far off.
float OnScreenScale(float iValue) {
    // Up to 2^24, or 16777216, a float holds every whole number exactly. A value of 1e30 becomes
    // 16777216, while infinity and NaN become 0. The finite test is needed because std::clamp
    // hands NaN back unchanged.
    constexpr float kFar = 1 << 24;
    return std::isfinite(iValue) ? std::clamp(iValue, -kFar, kFar) : 0.0f;
}

// The client position to pick at; FALSE without an input manager when the
// mouse gives it.
BOOL PickPosition(const ZMBehaviorContext &iContext, ZM2_3D::ZMRenderContext *iRender,
                  Yx2DVector &oPosition) {
    ZMBehavior *block = iContext.Behavior;
    if (Setting(block, kUseMouse, TRUE)) {
        InputManager *input = FindInputManager(iContext.Context);
        if (!input)
            return FALSE;
        // The mouse position is converted from screen to client coordinates, so "Window Relative"
        // plays no part on this path.
        input->GetMousePosition(oPosition, TRUE);
        iRender->ScreenToClient(oPosition);
        return TRUE;
    }
    // Position of the "Window Relative" input: 1 after the single "Pos", 2 after "X" and "Y".
    int relative = 1;
    if (Setting(block, kUseVector, TRUE)) {
        const Yx2DVector read = ReadInput(block, 0, Yx2DVector(0, 0));
        oPosition = Yx2DVector(OnScreenScale(read.x), OnScreenScale(read.y));
    } else {
        // Integers are finite by nature, so they skip the scaling that the vector's floats need.
        oPosition = Yx2DVector(float(ReadInput(block, 0, 0)), float(ReadInput(block, 1, 0)));
        relative = 2;
    }
    // Only coordinates given relative to the whole screen need converting; window relative ones
    // are client coordinates already.
    if (!ReadInput<BOOL>(block, relative, FALSE))
        iRender->ScreenToClient(oPosition);
    return TRUE;
}

void WriteHit(ZMBehavior *iBlock, ZM3dEntity *iObject, const YxIntersectionDesc &iHit) {
    // The hit arrives in the object's own frame, and these copies are what "Local Output" asks
    // for. Otherwise both are carried into the world, the point as a place and the normal as a
    // direction, which is why two different transforms are used.
    YxVector point = iHit.IntersectionPoint;
    YxVector normal = iHit.IntersectionNormal;
    if (!Setting(iBlock, kLocalOutput, FALSE)) {
        iObject->Transform(&point, &iHit.IntersectionPoint);
        iObject->TransformVector(&normal, &iHit.IntersectionNormal);
    }
    WriteOutput(iBlock, kPoint, point);
    WriteOutput(iBlock, kNormal, normal);
    WriteOutput(iBlock, kUV, Yx2DVector(iHit.TexU, iHit.TexV));
    WriteOutput(iBlock, kDistance, iHit.Distance);
    WriteOutput(iBlock, kFaceIndex, iHit.FaceIndex);
}

// Declared ahead because the prototype below needs its address before the body appears.
int PickingCallback(const ZMBehaviorContext &iContext);

} // namespace

ZMObjectDeclaration *PickingDeclaration() {
    return DeclareRow("2D Picking", "Picks the object and the sprite under a screen position.",
                      CreatePickingPrototype);
}

ZMERROR CreatePickingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"2D Picking",
                          {"In"},
                          {"True", "False"},
                          {{kInput, "Pos", GUID_2DVECTOR, "0"},
                           {kInput, "Window Relative", GUID_BOOL, "FALSE"},
                           {kOutput, "Object Picked", GUID_3DENTITY},
                           {kOutput, "Intersection Point", GUID_VECTOR},
                           {kOutput, "Intersection Normal", GUID_VECTOR},
                           {kOutput, "UV Coordinates", GUID_2DVECTOR},
                           {kOutput, "Distance from The Viewpoint", GUID_FLOAT},
                           {kOutput, "Face Index", GUID_INT},
                           {kOutput, "Sprite", GUID_SPRITE},
                           {kSetting, "Use 2D Vector?", GUID_BOOL, "TRUE"},
                           {kSetting, "Use Mouse Coordinates?", GUID_BOOL, "TRUE"},
                           {kSetting, "Local Output", GUID_BOOL, "FALSE"}},
                          kPickingFlags,
                          PickingBehavior,
                          PickingCallback},
                         oPrototype);
}

int PickingBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (!render)
        return ZMBR_OK;
    Yx2DVector position;
    // Without an input manager the mouse position is unknown, so the block fails with neither
    // "True" nor "False" activated.
    if (!PickPosition(iContext, render, position))
        return ZMBR_GENERICERROR;
    YxIntersectionDesc hit;
    ZMRenderObject *picked =
        render->Pick(TruncateToPixel(position.x), TruncateToPixel(position.y), &hit, FALSE);
    // The pick may return a render object of another class, so the cast is made only after the
    // class check; anything else counts as no 3D object.
    auto *object = ZMIsChildClassOf(picked, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(picked) : nullptr;
    // Both object outputs are written before the outcome is decided, null included, so that a miss
    // does not leave the previous pick standing.
    block->SetOutputParameterObject(kObjectPicked, object);
    block->SetOutputParameterObject(kSprite, hit.Entity2d);
    // A sprite alone is enough for "True"; "False" needs both to be missing.
    if (!object && !hit.Entity2d) {
        block->ActivateOutput(kFalse);
        return ZMBR_OK;
    }
    // The point, normal, UV, distance and face belong to a 3D hit. When only a sprite was found,
    // these outputs keep their earlier values.
    if (object)
        WriteHit(block, object, hit);
    block->ActivateOutput(kTrue);
    return ZMBR_OK;
}

namespace {

int PickingCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
        EnablePositionInputs(block);
        break;
    // An older version number is not enough: the count of locals is tested too, so that a block
    // which already has all three settings does not get another one.
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Put first, where the current block keeps it, so that the other
        // settings keep their positions.
        if (block->GetVersion() < kVectorVersion && block->GetLocalParameterCount() < kPickingSettings)
            if (block->InsertLocalParameter(
                    0, kOldVectorSetting,
                    block->GetContext()->GetParameterManager()->GuidToType(GUID_BOOL))) {
                // FALSE matches the integer inputs such a block has. The value is written only
                // after a successful insertion, because without it position 0 would still belong
                // to another setting.
                WriteLocal<BOOL>(block, kUseVector, FALSE);
            }
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        EnablePositionInputs(block);
        // While the mouse is in use the inputs are not read, so their form may lag behind the
        // vector setting; it is brought in line at the next edit that leaves the mouse switched
        // off.
        if (!Setting(block, kUseMouse, TRUE))
            ReshapeInputs(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *SetPickableDeclaration() {
    return DeclareRow("Set Pickable", "Makes an entity pickable or not.", CreateSetPickablePrototype);
}

ZMERROR CreateSetPickablePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Pickable",
                          {"In"},
                          {"Out"},
                          {{kInput, "Pickable", GUID_BOOL, "FALSE"}},
                          0x00040000,
                          SetPickableBehavior},
                         oPrototype);
}

int SetPickableBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMObject *target = block->GetTarget();
    const BOOL pickable = ReadInput<BOOL>(block, 0, FALSE);
    // The class decides which cast is valid. A target that is neither a 3D nor a 2D entity is left
    // alone, and the block still returns success.
    if (ZMIsChildClassOf(target, ZMCID_3DENTITY))
        static_cast<ZM3dEntity *>(target)->SetPickable(pickable);
    else if (ZMIsChildClassOf(target, ZMCID_2DENTITY))
        static_cast<ZM2dEntity *>(target)->SetPickable(pickable);
    return ZMBR_OK;
}

} // namespace Interface
