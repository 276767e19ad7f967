// "Camera Orbit": one keyboard step around a target object per activation,
// with no orbit state: the entity moves in its own frame, the distance is
// put back, and the entity turns to face the target.

#include "blocks/cameras/Cameras_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/InputManager.h"
#include "render/entities/ZM3dEntity.h"

namespace Cameras {

namespace {

// The order is shared by the settings in CreateCameraOrbitPrototype and by kDefaultKeys, because
// the behavior reads the settings by these numbers in a loop.
enum Key { kZoomIn, kZoomOut, kRotateUp, kRotateDown, kRotateLeft, kRotateRight, kSpeedKey, kKeyCount };
// The scan codes of settings that hold 0.
constexpr ZMDWORD kDefaultKeys[kKeyCount] = {0xC9, 0xD1, 0xC8, 0xD0, 0xCB, 0xCD, 0x36};
// Radians per millisecond and unit of distance; the speed key triples it.
constexpr float kNormalSpeed = 0.001f;
constexpr float kFastSpeed = 0.003f;

float Distance(ZM3dEntity *iEntity, const YxVector &iTarget) {
    YxVector position;
    iEntity->GetPosition(&position);
    return Magnitude(position - iTarget);
}

void MoveInOwnFrame(ZM3dEntity *iEntity, const YxVector &iMove) {
    iEntity->Translate(&iMove, iEntity, FALSE);
}

} // namespace

ZMObjectDeclaration *CameraOrbitDeclaration() {
    // Names the input manager as a requirement of the block; CameraOrbitBehavior fetches it by the
    // same GUID and returns an error if it gets none.
    return DeclareBlock({"Camera Orbit", ZMGUID(0x777D999E, 0xDEF777D8),
                         "Makes a Camera orbit round a 3D Entity.", "Cameras/Movement", ZMCID_3DENTITY,
                         CreateCameraOrbitPrototype, 0x10000, ZM_INPUTMANAGER_GUID});
}

ZMERROR CreateCameraOrbitPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Camera Orbit",
                          {"In"},
                          {"Out"},
                          {{kInput, "Target", GUID_3DENTITY},
                           {kOutput, "Distance", GUID_FLOAT},
                           {kSetting, "Key Zoom In", GUID_KEY, "Numpad -"},
                           {kSetting, "Key Zoom Out", GUID_KEY, "Numpad +"},
                           {kSetting, "Key Rotate Up", GUID_KEY, "Up Arrow"},
                           {kSetting, "Key Rotate Down", GUID_KEY, "Down Arrow"},
                           {kSetting, "Key Rotate Left", GUID_KEY, "Left Arrow"},
                           {kSetting, "Key Rotate Right", GUID_KEY, "Right Arrow"},
                           {kSetting, "Key Speed x2", GUID_KEY, "Right Shift"}},
                          kTargetable,
                          CameraOrbitBehavior},
                         oPrototype);
}

// Turns by moving sideways or up in the entity's own frame, then forward by what the distance has
// grown. At distance 10, a sideways move of 1 gives about 10.05; going forward by 0.05 brings it
// back to about 10.0002.
int CameraOrbitBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    ZMDWORD keys[kKeyCount];
    for (int k = 0; k < kKeyCount; ++k) {
        keys[k] = ReadLocal<ZMDWORD>(block, k, 0);
        if (!keys[k])
            keys[k] = kDefaultKeys[k];
    }
    // Without a target object the orbit is around the world origin.
    YxVector target(0, 0, 0);
    if (ZM3dEntity *object = InputEntity(block, 0))
        object->GetPosition(&target);
    // A camera with a target of its own has that target moved to the centre of the orbit, and
    // LookAt is then left out at the end.
    ZM3dEntity *cameraTarget = CameraTargetOf(entity);
    if (cameraTarget)
        cameraTarget->SetPosition(&target, nullptr, FALSE);
    // Measured before moving: it is both the length to restore and the scale of the step.
    const float d0 = Distance(entity, target);
    auto *input = static_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    if (!input)
        return ZMBR_GENERICERROR;
    auto down = [&](Key iKey) { return input->IsKeyDown(keys[iKey]) != FALSE; };
    // Scaling by the distance keeps the turning rate the same near and far. In 16 ms at distance
    // 10 the step is 0.001 * 16 * 10 = 0.16, which is an angle of about 0.016 radians.
    const float u = (down(kSpeedKey) ? kFastSpeed : kNormalSpeed) * iContext.DeltaTime * d0;
    YxVector move(0, 0, 0);
    // Each pair sets or adds first and then subtracts, so two opposite keys held together cancel
    // out.
    if (down(kRotateUp))
        move.y = u;
    if (down(kRotateDown))
        move.y -= u;
    if (down(kRotateLeft))
        move.x = -u;
    if (down(kRotateRight))
        move.x += u;
    MoveInOwnFrame(entity, move);
    const float d1 = Distance(entity, target);
    // Positive z is forward here. The correction is part of the same move as the zoom keys, so
    // turning and zooming can happen in one activation.
    YxVector zoom(0, 0, d1 - d0);
    if (down(kZoomIn))
        zoom.z += u;
    if (down(kZoomOut))
        zoom.z -= u;
    MoveInOwnFrame(entity, zoom);
    // Computed, not measured again: without a zoom key it equals d0, and zooming in gives d0 - u.
    const float distance = d1 - zoom.z;
    block->SetOutputParameterValue(0, &distance, sizeof(distance));
    // Has to follow both moves, since they change the direction to the target, and the next
    // activation relies on the entity facing it.
    if (!cameraTarget)
        entity->LookAt(&target, nullptr, FALSE);
    return ZMBR_OK;
}

} // namespace Cameras
