#pragma once
// What the library's blocks share: their declarations, prototypes built
// from lists of pins and parameters, and the way a block reads its camera
// and its inputs.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMErrors.h"

#include <vector>

class ZMCamera;
class ZM3dEntity;

namespace Cameras {

constexpr ZMDWORD kTargetable = 0x40000;

enum ParameterKind { kInput, kOutput, kLocal, kSetting };

// One parameter of a prototype, in declaration order.
struct ParameterDescription {
    ParameterKind kind;
    const char *name;
    ZMGUID type;
    // None for null.
    const char *defaultText = nullptr;
};

struct PrototypeDescription {
    const char *name;
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<ParameterDescription> parameters;
    ZMDWORD behaviorFlags;
    ZMBEHAVIORFCT function;
    // Set with the mask and argument 0 when given.
    ZMBEHAVIORFCT callback = nullptr;
    ZMDWORD callbackMask = 0;
};

// Prototype flags 1. Hands the prototype back and returns 0;
// ZMERR_OUTOFMEMORY, with nothing handed back, when none was made.
ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype);

struct DeclarationDescription {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMPROTOTYPECREATIONFCT create;
    ZMDWORD version = 0x10000;
    // The input manager is the one manager blocks of the library may need.
    bool needsInput = false;
};
ZMObjectDeclaration *Declare(const DeclarationDescription &iBlock);

// The block's target as a camera; null for none or another kind of object.
ZMCamera *TargetCamera(ZMBehavior *iBlock);
ZM3dEntity *TargetEntity(ZMBehavior *iBlock);
ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition);
// The camera's target entity when it is a target camera with one; else null.
ZM3dEntity *CameraTargetOf(ZM3dEntity *iEntity);
// The input's value, the fallback when it cannot be read.
template <class T> T ReadInput(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
template <class T> T ReadLocal(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetLocalParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// "In" goes off and "Out" on.
void PassOn(ZMBehavior *iBlock);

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
