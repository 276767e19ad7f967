#pragma once
// What the library's blocks share: the common values of their declarations,
// prototypes built from a list of parameters, and the way a block reads
// its target, its inputs and its "Hierarchy".

#include "blocks/common/BlockPrototypes.h"
#include "foundation/math/YxVector.h"

#include <initializer_list>

class ZM2dCurve;
class ZM3dEntity;

namespace Transfo3D {

constexpr ZMDWORD kTargetable = 0x40000;
// Besides the target: a block whose callback changes its own input parameters.
constexpr ZMDWORD kChangesItsParameters = 0x4000000;

// Locals and settings share one list of positions; kInPin and kOutPin
// are the block's inputs and outputs.
enum ParameterKind { kInput, kOutput, kLocal, kSetting, kInPin, kOutPin };

// One parameter of a prototype, in declaration order.
struct ParameterDescription {
    ParameterKind kind;
    // None for null.
    const char *name;
    ZMGUID type = ZMGUID();
    // None for null.
    const char *defaultText = nullptr;
};

// A prototype with the parameters, and the input "In" and the output "Out"
// unless pins are listed.
struct PrototypeDescription {
    const char *name;
    std::initializer_list<ParameterDescription> parameters;
    // 0 keeps the prototype's initial flags.
    ZMDWORD flags;
    ZMDWORD behaviorFlags;
    ZMBEHAVIORFCT function;
    // Set with every message and argument 0 when given.
    ZMBEHAVIORFCT callback = nullptr;
};

using Blocks::PrototypeFactory;

// Hands the prototype back and returns 0; ZMERR_OUTOFMEMORY, with nothing
// handed back, when the factory made none.
ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate = ZMCreateBehaviorPrototype);
using Blocks::BlockDescription;
using Blocks::DeclareBlock;
using Blocks::InputEntity;
using Blocks::PassOn;
using Blocks::ReadInput;
using Blocks::ReadLocal;
using Blocks::TargetEntity;
using Blocks::WriteLocal;
using Blocks::WriteOutput;

// A declaration of "3D Transformations/Basic" for 3D entities.
ZMObjectDeclaration *DeclareBasicBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion = 0x10000);

// The keep-children argument of the entity operations: not "Hierarchy"
// (TRUE when it cannot be read).
BOOL KeepChildren(ZMBehavior *iBlock, int iHierarchy);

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
TRANSFO3D_BLOCK(Billboard)
TRANSFO3D_BLOCK(Mimic)
TRANSFO3D_BLOCK(LookAtPos)
TRANSFO3D_BLOCK(LookAt)
TRANSFO3D_BLOCK(KeepAtConstantDistance)
TRANSFO3D_BLOCK(PositionOnCurve)
TRANSFO3D_BLOCK(SetCurveProperties)
TRANSFO3D_BLOCK(SetControlPointProperties)
TRANSFO3D_BLOCK(RemoveControlPoint)
TRANSFO3D_BLOCK(CurveFollow)
TRANSFO3D_BLOCK(GetCurveProperties)
TRANSFO3D_BLOCK(GetControlPointProperties)
TRANSFO3D_BLOCK(AddControlPoint)
TRANSFO3D_BLOCK(MoveTo)
TRANSFO3D_BLOCK(SetGlobalAnimationStep)
TRANSFO3D_BLOCK(SetAnimationStepEntity)
TRANSFO3D_BLOCK(PlayGlobalAnimation)
TRANSFO3D_BLOCK(PlayAnimation3DEntity)
TRANSFO3D_BLOCK(PortalManagement)
TRANSFO3D_BLOCK(SetPortal)
#undef TRANSFO3D_BLOCK
int SetEulerOrientationCallback(const ZMBehaviorContext &iContext);
int PositionOnCurveCallback(const ZMBehaviorContext &iContext);
int CurveFollowCallback(const ZMBehaviorContext &iContext);
int CurveFollowIntegerBehavior(const ZMBehaviorContext &iContext);
int CurveFollowFrameBehavior(const ZMBehaviorContext &iContext);
int MoveToCallback(const ZMBehaviorContext &iContext);
int MoveToIntegerBehavior(const ZMBehaviorContext &iContext);
int MoveToFrameBehavior(const ZMBehaviorContext &iContext);

// The progression curve's value at p; without a curve p itself, in [0, 1].
float Shape(const ZM2dCurve *iCurve, float iProgress);
// The progression curve of the input; null without one.
ZM2dCurve *InputShape(ZMBehavior *iBlock, int iPosition);

// One step of a block that runs over a duration, the elapsed time kept in
// local 0 (float milliseconds, or whole ones for int).
template <class T> struct TimedStep {
    T elapsed;
    T duration;
    // elapsed / duration, capped at 1.
    float progress;
    // "In" started it: the elapsed time began at 0.
    BOOL started;
    BOOL Over() const { return elapsed > duration; }
};
// "In" restarts the time (0 in local 0), otherwise "Loop In" goes off and
// the time goes on from local 0; then the frame's time is added.
template <class T> TimedStep<T> StepTime(ZMBehavior *iBlock, float iDeltaTime, int iDuration) {
    TimedStep<T> step{T(0), ReadInput(iBlock, iDuration, T(1000)), 0.0f, iBlock->IsInputActive(0)};
    if (step.started) {
        iBlock->ActivateInput(0, FALSE);
        WriteLocal(iBlock, 0, step.elapsed);
    } else {
        iBlock->ActivateInput(1, FALSE);
        step.elapsed = ReadLocal(iBlock, 0, T(0));
    }
    step.elapsed += T(iDeltaTime);
    step.progress = step.elapsed >= step.duration ? 1.0f : float(step.elapsed) / float(step.duration);
    return step;
}

// The functions a timed block's callback chooses between.
struct TimedFunctions {
    ZMBEHAVIORFCT time;
    ZMBEHAVIORFCT integer;
    ZMBEHAVIORFCT frames;
    // What the duration input becomes for the frame function.
    ZMGUID framesType;
    const char *framesName;
};
// On a load or an edition of the settings: with "Time Based" on, the
// Integer function for older behaviors whose duration is not a Time, the
// Time function otherwise (the version then goes up to 0x10005);
// without it the frame function. The duration input is retyped to match.
void ChooseTimedFunction(const ZMBehaviorContext &iContext, int iDuration, int iTimeBased,
                         const TimedFunctions &iFunctions);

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
