#pragma once
// What the library's blocks share: the common values of their declarations,
// prototypes built from a list of parameters, and the way a block reads
// its target, its inputs and its "Hierarchy".

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMErrors.h"
#include "foundation/math/YxVector.h"

#include <initializer_list>

class ZM3dEntity;

namespace Transfo3D {

constexpr ZMDWORD kTargetable = 0x40000;
// Besides the target: a block whose callback changes its own input parameters.
constexpr ZMDWORD kChangesItsParameters = 0x4000000;

enum ParameterKind { kInput, kOutput, kSetting };

// One parameter of a prototype, in declaration order.
struct ParameterSpec {
    ParameterKind kind;
    const char *name;
    ZMGUID type;
    // None for null.
    const char *defaultText = nullptr;
};

// A prototype with the input "In", the output "Out" and the parameters.
struct PrototypeSpec {
    const char *name;
    std::initializer_list<ParameterSpec> parameters;
    // 0 keeps the prototype's initial flags.
    ZMDWORD flags;
    ZMDWORD behaviorFlags;
    ZMBEHAVIORFCT function;
    // Set with every message and argument 0 when given.
    ZMBEHAVIORFCT callback = nullptr;
};

using PrototypeFactory = ZMBehaviorPrototype *(*)(const char *iName);

// Hands the prototype back and returns 0; ZMERR_OUTOFMEMORY, with nothing
// handed back, when the factory made none.
ZMERROR MakePrototype(const PrototypeSpec &iSpec, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate = ZMCreateBehaviorPrototype);
// A declaration of "3D Transformations/Basic" for 3D entities.
ZMObjectDeclaration *DeclareBasicBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion = 0x10000);

// The block's target as a 3D entity; null for none or another kind of object.
ZM3dEntity *TargetEntity(ZMBehavior *iBlock);
ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition);
// The input's value, the fallback when it cannot be read.
template <class T> T ReadInput(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// The keep-children argument of the entity operations: not "Hierarchy"
// (TRUE when it cannot be read).
BOOL KeepChildren(ZMBehavior *iBlock, int iHierarchy);
// "In" goes off and "Out" on.
void PassOn(ZMBehavior *iBlock);

// The blocks, each with its declaration, prototype and behavior function.
#define TRANSFO3D_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
TRANSFO3D_BLOCK(Translate)
TRANSFO3D_BLOCK(SetWorldMatrix)
TRANSFO3D_BLOCK(SetQuaternionOrientation)
TRANSFO3D_BLOCK(SetPosition)
TRANSFO3D_BLOCK(SetParent)
TRANSFO3D_BLOCK(SetOrientation)
TRANSFO3D_BLOCK(SetLocalMatrix)
TRANSFO3D_BLOCK(SetEulerOrientation)
TRANSFO3D_BLOCK(SetScale)
TRANSFO3D_BLOCK(RotateAround)
TRANSFO3D_BLOCK(Rotate)
TRANSFO3D_BLOCK(GetEulerOrientation)
TRANSFO3D_BLOCK(Scale)
TRANSFO3D_BLOCK(AddChild)
#undef TRANSFO3D_BLOCK
int SetEulerOrientationCallback(const ZMBehaviorContext &iContext);

// The "Set Orientation" frame: the entity's local axes (Right', Up', Dir')
// that put "Local Dir" along "Dir" and "Local Up" along the part of "Up"
// orthogonal to it. FALSE, with nothing written, when a direction is null
// or an up vector is parallel to its direction.
BOOL MapOrientationFrame(const YxVector &iDir, const YxVector &iUp, const YxVector &iLocalDir,
                         const YxVector &iLocalUp, YxVector &oDir, YxVector &oUp, YxVector &oRight);

} // namespace Transfo3D
