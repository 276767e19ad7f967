#pragma once
// What the physics blocks share: the manager, their declarations, and reads
// by position that look at the parameter first. The blocks' prototypes
// record only their locals and settings, so every other pin of a behavior
// is whatever its composition gave it, and a loaded behavior holds the
// locals it was saved with: a read finds the parameter at that position
// and of the expected type (or one derived from it), else it keeps the
// fallback.

#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "physics/PhysicsManager.h"

class ZM3dEntity;
class ZMMesh;

namespace Physics {

using namespace Blocks;

// Behavior flag of the blocks that act on the object their target names.
constexpr ZMDWORD kTargetable = 0x40000;
// The further behavior flags the library's table gives the physicalize and
// the creation blocks.
constexpr ZMDWORD kPhysicalizeFlags = 0x4000000;
constexpr ZMDWORD kCreationFlags = 0x8000000;

PhysicsManager *Manager(ZMContext *iContext);

// Whether the type is iType or derives from it.
bool IsTypeOf(ZMContext *iContext, ZMGUID iType, ZMGUID iExpected);
// Whether the parameter (of any kind) exists and is of the type.
template <class P> bool IsOfType(ZMContext *iContext, P *iParameter, ZMGUID iType) {
    return iParameter && IsTypeOf(iContext, iParameter->GetGUID(), iType);
}
// The input and the source it reads from are both of the type.
bool HasInput(ZMBehavior *iBlock, int iPosition, ZMGUID iType);

template <class T> T ReadPin(ZMBehavior *iBlock, int iPosition, ZMGUID iType, T iFallback) {
    return HasInput(iBlock, iPosition, iType) ? ReadInput(iBlock, iPosition, iFallback) : iFallback;
}
template <class T> T ReadSetting(ZMBehavior *iBlock, int iPosition, ZMGUID iType, T iFallback) {
    return IsOfType(iBlock->GetContext(), iBlock->GetLocalParameter(iPosition), iType)
               ? ReadLocal(iBlock, iPosition, iFallback)
               : iFallback;
}
// The text of a "String" input (or a type derived from it); null when none.
const char *ReadText(ZMBehavior *iBlock, int iPosition);
// The mesh a "Mesh" input names; null when none.
ZMMesh *ReadMesh(ZMBehavior *iBlock, int iPosition);
// The 3D entity a "3D Entity" input names; null when none.
ZM3dEntity *ReadEntity(ZMBehavior *iBlock, int iPosition);

// Only into an output of the type (or one derived from it).
template <class T> void WritePin(ZMBehavior *iBlock, int iPosition, ZMGUID iType, const T &iValue) {
    if (IsOfType(iBlock->GetContext(), iBlock->GetOutputParameter(iPosition), iType))
        WriteOutput(iBlock, iPosition, iValue);
}

// Handles of kit objects: the address of the object, 0 for none. Read from
// an input of the handle type (through its real source), written into an
// output of it.
ZMDWORD ReadHandle(ZMBehavior *iBlock, int iPosition, ZMGUID iType);
void WriteHandle(ZMBehavior *iBlock, int iPosition, ZMGUID iType, const void *iObject);
// The source of input 0 set to 0 and, with iEverywhere, every handle
// parameter holding the handle.
void ClearHandle(ZMBehavior *iBlock, PhysicsManager *iManager, ZMDWORD iHandle, BOOL iEverywhere);
// A kit id into an output of the handle type.
void WriteId(ZMBehavior *iBlock, int iPosition, ZMGUID iType, kit::Id iObject);
// The live kit object the handle in input 0 names, of the kind its type
// names: a spring's address is checked against the manager's springs, a
// constraint's or motor's id against the world. None otherwise.
kit::Id HandleObject(ZMBehavior *iBlock, PhysicsManager *iManager, ZMGUID iType);
// The destroy blocks' first step: "In" off and the object input 0's handle
// (read through its real source) names; none, with the message, when it
// names nothing of its kind.
kit::Id DestroyPhysicsHandle(ZMBehavior *iBlock, PhysicsManager *iManager, ZMGUID iType,
                             const char *iInvalidMessage);
// A whole destroy block: the handle checked (else the message and 0xA004),
// cleared in its source and, with setting 0, everywhere, then the object
// destroyed, its first body woken by the world.
int DestroyHandleBlock(ZMBehavior *iBlock, ZMGUID iType, const char *iInvalidMessage);

// The creation blocks' common start: "In" off, the records of the target
// and of "Object2" (the world's for none). Not physicalized yet gives 1
// (again next frame), one record twice the message and 0xA000; else
// kCreationProceeds with the records.
constexpr int kCreationProceeds = -1;
struct CreationRecords {
    PhysicsManager *manager = nullptr;
    PhysicsObject *first = nullptr;
    PhysicsObject *second = nullptr;
};
int StartCreation(ZMBehavior *iBlock, CreationRecords &oRecords);
// The point in world coordinates: through the referential when there is one.
kit::Vector WorldPoint(const YxVector &iPosition, ZM3dEntity *iReferential);

// While the Boolean setting is true the block has its one handle output,
// named and typed after the setting's name; while false it has none.
void RetrieveOutputUpdate(ZMBehavior *iBlock, int iSetting, int iOutput);
// RetrieveOutputUpdate for setting 0 and output 0 on creation and edited settings.
int PhysicsRetrieveCallback(const ZMBehaviorContext &iContext);

// The blocks' declarations, in the module's order.
ZMObjectDeclaration *PhysicalizeDeclaration();
ZMObjectDeclaration *SetPhysicsSpringDeclaration();
ZMObjectDeclaration *ModifyPhysicsGlobalsDeclaration();
ZMObjectDeclaration *UnPhysicalizeDeclaration();
ZMObjectDeclaration *ModifyPhysicsPropertiesDeclaration();
ZMObjectDeclaration *ModifyPhysicsSpringDeclaration();
ZMObjectDeclaration *DestroyPhysicsSpringDeclaration();
ZMObjectDeclaration *GetPhysicsPropertiesDeclaration();
ZMObjectDeclaration *PhysicsDebugRenderingDeclaration();
ZMObjectDeclaration *GetPhysicsSpringPropertiesDeclaration();
ZMObjectDeclaration *SetPhysicsConstraintDeclaration();
ZMObjectDeclaration *SetPhysicsHingeDeclaration();
ZMObjectDeclaration *SetPhysicsBallJointDeclaration();
ZMObjectDeclaration *SetPhysicsMotorDeclaration();
ZMObjectDeclaration *ModifyPhysicsMotorDeclaration();
ZMObjectDeclaration *DestroyPhysicsConstraintDeclaration();
ZMObjectDeclaration *DestroyPhysicsMotorDeclaration();
ZMObjectDeclaration *PhysicsImpulseDeclaration();
ZMObjectDeclaration *PhysicsTorqueDeclaration();
ZMObjectDeclaration *BeamPhysicsObjectDeclaration();
ZMObjectDeclaration *GetPhysicsSpeedDeclaration();
ZMObjectDeclaration *MotionControllerDeclaration();
ZMObjectDeclaration *PhysicsIsContactDeclaration();
ZMObjectDeclaration *PhysicsCollisionEventDeclaration();
ZMObjectDeclaration *ConvertToBuoyancyDeclaration();
ZMObjectDeclaration *ConvertToForceFieldDeclaration();
ZMObjectDeclaration *ConvertToPhantomDeclaration();
ZMObjectDeclaration *PhantomEventDeclaration();
ZMObjectDeclaration *IsInsidePhantomDeclaration();

// A declaration and a run-time prototype with the common values.
ZMObjectDeclaration *DeclarePhysicsBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                         const char *iCategory, ZM_CLASSID iClass,
                                         ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion = 0x10000);
ZMERROR MakePhysicsPrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype);

} // namespace Physics
