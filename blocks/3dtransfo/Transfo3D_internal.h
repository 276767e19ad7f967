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

// Locals and settings share one list of positions; kInPin and kOutPin
// are the block's inputs and outputs.
enum ParameterKind { kInput, kOutput, kLocal, kSetting, kInPin, kOutPin };

// One parameter of a prototype, in declaration order.
struct ParameterSpec {
    ParameterKind kind;
    // None for null.
    const char *name;
    ZMGUID type = ZMGUID();
    // None for null.
    const char *defaultText = nullptr;
};

// A prototype with the parameters, and the input "In" and the output "Out"
// unless pins are listed.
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
// A declaration of the library's author.
struct BlockSpec {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMPROTOTYPECREATIONFCT create;
    ZMDWORD version = 0x10000;
};
ZMObjectDeclaration *DeclareBlock(const BlockSpec &iSpec);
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
template <class T> T ReadLocal(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetLocalParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
template <class T> void WriteLocal(ZMBehavior *iBlock, int iPosition, const T &iValue) {
    iBlock->SetLocalParameterValue(iPosition, &iValue, sizeof(T));
}
template <class T> void WriteOutput(ZMBehavior *iBlock, int iPosition, const T &iValue) {
    iBlock->SetOutputParameterValue(iPosition, &iValue, sizeof(T));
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
TRANSFO3D_BLOCK(Mimic)
TRANSFO3D_BLOCK(LookAtPos)
TRANSFO3D_BLOCK(LookAt)
TRANSFO3D_BLOCK(KeepAtConstantDistance)
#undef TRANSFO3D_BLOCK
int SetEulerOrientationCallback(const ZMBehaviorContext &iContext);

// Axis codes of the "Direction" type.
enum AxisCode { kAxisX = 1, kAxisMinusX, kAxisY, kAxisMinusY, kAxisZ, kAxisMinusZ };

// The unit vector of the code's axis, negative for the even codes when signed.
YxVector AxisOfCode(int iAxis, BOOL iSigned);
// Turns the entity's axis of the code (1 to 6) by the factor of the way
// toward the direction, builds the two other axes around the reference,
// and turns it about that axis by the roll. A reference whose x is above
// 3 stands for none: the entity's up axis is taken (the X axis for the Y
// codes). With the scale flag 0 the local scale is kept. The reference
// for a next call comes back: the new up axis, the new right axis for the
// Y codes.
YxVector AlignAxisToDirection(ZM3dEntity *iEntity, YxVector iDirection, int iAxis, float iRoll,
                              YxVector iReference, float iFactor, BOOL iKeepChildren, BOOL iScaleFlag);

// The "Set Orientation" frame: the entity's local axes (Right', Up', Dir')
// that put "Local Dir" along "Dir" and "Local Up" along the part of "Up"
// orthogonal to it. FALSE, with nothing written, when a direction is null
// or an up vector is parallel to its direction.
BOOL MapOrientationFrame(const YxVector &iDir, const YxVector &iUp, const YxVector &iLocalDir,
                         const YxVector &iLocalUp, YxVector &oDir, YxVector &oUp, YxVector &oRight);

} // namespace Transfo3D
