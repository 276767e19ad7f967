#pragma once
// What the library's blocks share besides the common block descriptions:
// the way a block finds its camera.

#include "blocks/common/BlockPrototypes.h"

class ZMCamera;
class ZM3dEntity;

namespace Cameras {

using namespace Blocks;

constexpr ZMDWORD kTargetable = 0x40000;

// The block's target as a camera; null for none or another kind of object.
ZMCamera *TargetCamera(ZMBehavior *iBlock);
// The camera's target entity when it is a target camera with one; else null.
ZM3dEntity *CameraTargetOf(ZM3dEntity *iEntity);

// The blocks, each with its declaration, prototype and behavior function.
#define CAMERAS_BLOCK(Name)                                                                                  \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
CAMERAS_BLOCK(Dolly)
CAMERAS_BLOCK(OrthographicZoom)
CAMERAS_BLOCK(SetCameraTarget)
CAMERAS_BLOCK(SetClippingPlanes)
CAMERAS_BLOCK(SetFOV)
CAMERAS_BLOCK(SetProjection)
CAMERAS_BLOCK(SetZoom)
CAMERAS_BLOCK(CameraColorFilter)
CAMERAS_BLOCK(Vertigo)
CAMERAS_BLOCK(GetCurrentCamera)
CAMERAS_BLOCK(SetAsActiveCamera)
CAMERAS_BLOCK(CameraOrbit)
CAMERAS_BLOCK(KeyboardCameraOrbit)
CAMERAS_BLOCK(MouseCameraOrbit)
CAMERAS_BLOCK(JoystickCameraOrbit)
CAMERAS_BLOCK(GenericCameraOrbit)
#undef CAMERAS_BLOCK

} // namespace Cameras
