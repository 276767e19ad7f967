// The module's records, its declarations in their order, its start, the
// "Is Physicalized" operation and what the blocks share.

#include "physics/blocks/PhysicsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/blocks/PhysicsCar_internal.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

namespace {

// Supplies the module's two plugin records, its block declarations and the start of its manager,
// plus the helpers through which blocks read pins and build prototypes. InitManager has to run
// before Manager() can find the manager: it creates it, then registers the types of this table and
// the operation. HasInput is the gate in front of ReadText and ReadMesh, which give null for a pin
// of the wrong type. In the flag rows the numbers are bits to be added, so an impulse setting of 6
// is 2 + 4: constant force, applied at the center.
const LibraryType kTypes[] = {
    {"", kHiddenFlagsType, PHYSICS_IMPULSEFLAGS_GUID,
     "2 pos instead of dir=1,Constant Force=2,Apply at Center=4"},
    {"", kHiddenFlagsType, PHYSICS_TORQUEFLAGS_GUID, "Constant Force=1"},
    {"", kHiddenFlagsType, PHYSICS_PROPERTYFLAGS_GUID,
     "Fixed=1,Friction=2,Elasticity=4,Mass=8,Collision_Group=16,Enable Different X Friction=32,Different X "
     "Friction=64"},
    {"Collision Filter", kHiddenEnumType, PHYSICS_COLLISIONFILTER_GUID,
     "Single Object=1,A Group of Objects=2,Every Objects=3"},
    {"", kHiddenFlagsType, PHYSICS_PHYSICALIZEOPTIONS_GUID,
     "Use Ball=1,Auto Mass Center=2,Rebuild Surface=4,Use Convex Hull=8"},
    {"", kHiddenFlagsType, PHYSICS_DEBUGFLAGS_GUID, "Physics Springs=1,Physics Surfaces=2"},
    {"Car_OFF_Flags", kHiddenFlagsType, PHYSICS_CAROFFFLAGS_GUID, "Body=1,Wheels=2"},
    {"Car_Settings_Flags", kHiddenFlagsType, PHYSICS_CARSETTINGSFLAGS_GUID,
     "Analogical Inputs=1,Raycast Car=2,Ackerman Steering=4,Manual Gearbox=8"},
    {"Physics Object Type", kEnumType, PHYSICS_OBJECTTYPE_GUID,
     "Not Physicalized=0,Solid Physics Object=1,Pure Phantom=2,Forcefield=3,Buoyancy=4"},
};

ZMPluginInfo g_Info[2];

} // namespace

namespace Physics {

int ZMGetPluginInfoCount() {
    return 2;
}

// The result points into a static array, so it stays valid after the call and is not the caller's
// to free. A negative index gives null too.
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    FillLibraryRecord(g_Info[0], PHYSICS_LIBRARY_GUID, "Physics Building Blocks", "Physics",
                      ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    // Only this record carries InitManager; the building-block record passes null in that place.
    FillLibraryRecord(g_Info[1], PHYSICS_MANAGER_GUID, "IVP Physics Manager", "Physics Manager",
                      ZM_PLUGIN_MANAGER_DLL, InitManager, nullptr);
    return iIndex == 0 || iIndex == 1 ? &g_Info[iIndex] : nullptr;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // The table holds functions, not finished declarations: one is made when the loop below
    // reaches its entry, and registered at once. A new block has to be added here to be
    // registered.
    ZMObjectDeclaration *(*const declare[])() = {PhysicsCarDeclaration,
                                                 PhysicalizeDeclaration,
                                                 SetPhysicsSpringDeclaration,
                                                 SetPhysicsBallJointDeclaration,
                                                 SetPhysicsHingeDeclaration,
                                                 PhysicsImpulseDeclaration,
                                                 PhysicsTorqueDeclaration,
                                                 MotionControllerDeclaration,
                                                 ModifyPhysicsGlobalsDeclaration,
                                                 UnPhysicalizeDeclaration,
                                                 ModifyPhysicsPropertiesDeclaration,
                                                 ModifyPhysicsSpringDeclaration,
                                                 ModifyPhysicsMotorDeclaration,
                                                 DestroyPhysicsSpringDeclaration,
                                                 DestroyPhysicsConstraintDeclaration,
                                                 DestroyPhysicsMotorDeclaration,
                                                 SetPhysicsConstraintDeclaration,
                                                 ConvertToBuoyancyDeclaration,
                                                 ConvertToForceFieldDeclaration,
                                                 ConvertToPhantomDeclaration,
                                                 PhysicsCollisionEventDeclaration,
                                                 PhantomEventDeclaration,
                                                 PhysicsIsContactDeclaration,
                                                 SetPhysicsMotorDeclaration,
                                                 GetPhysicsPropertiesDeclaration,
                                                 GetPhysicsSpeedDeclaration,
                                                 BeamPhysicsObjectDeclaration,
                                                 PhysicsDebugRenderingDeclaration,
                                                 IsInsidePhantomDeclaration,
                                                 GetPhysicsSpringPropertiesDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitManager(ZMContext *iContext) {
    // The pointer is not kept here. Manager() later asks the context for the object by
    // PHYSICS_MANAGER_GUID.
    new PhysicsManager(iContext);
    // Prototypes refer to these types by GUID, as "Physics Impulse" does with
    // PHYSICS_IMPULSEFLAGS_GUID for its setting.
    RegisterLibraryTypes(iContext, kTypes);
    ZMParameterManager *types = iContext->GetParameterManager();
    types->RegisterOperationType(PHYSICS_ISPHYSICALIZED_GUID, "Is Physicalized");
    // The signature is a boolean result from one entity. GUID_NONE stands for the second operand,
    // which is why IsPhysicalized leaves its last parameter unnamed.
    types->RegisterOperationFunction(PHYSICS_ISPHYSICALIZED_GUID, GUID_BOOL, GUID_3DENTITY, GUID_NONE,
                                     IsPhysicalized);
    return ZMERR_OK;
}

// The lookup is repeated at each call and can give null, so callers test the result before using
// it.
PhysicsManager *Manager(ZMContext *iContext) {
    return static_cast<PhysicsManager *>(iContext->GetManagerByGuid(PHYSICS_MANAGER_GUID));
}

// A type the parameter manager does not know fails even when both GUIDs are equal, since the index
// test comes first. Otherwise an equal or a derived type passes.
bool IsTypeOf(ZMContext *iContext, ZMGUID iType, ZMGUID iExpected) {
    ZMParameterManager *types = iContext->GetParameterManager();
    return types->GuidToType(iType) >= 0 &&
           (iType == iExpected || types->IsDerivedFromGuid(iType, iExpected));
}

// The pin and the parameter that really feeds it are both tested, because a reader casts the
// source's data to the type it expects. The && also keeps GetRealSource from being called on a pin
// that failed.
bool HasInput(ZMBehavior *iBlock, int iPosition, ZMGUID iType) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    ZMContext *context = iBlock->GetContext();
    return IsOfType(context, input, iType) && IsOfType(context, input->GetRealSource(), iType);
}

// Null means the pin is not a string. Nothing is copied here, so the caller must not free the
// text.
const char *ReadText(ZMBehavior *iBlock, int iPosition) {
    if (!HasInput(iBlock, iPosition, GUID_STRING))
        return nullptr;
    return static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(iPosition));
}

ZMMesh *ReadMesh(ZMBehavior *iBlock, int iPosition) {
    if (!HasInput(iBlock, iPosition, GUID_MESH))
        return nullptr;
    // The pin's type alone does not prove the object's class, and static_cast does no check at run
    // time; hence the class test before the cast.
    ZMObject *mesh = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(mesh, ZMCID_MESH) ? static_cast<ZMMesh *>(mesh) : nullptr;
}

// The braces fill the description by position, so their order must follow its fields. iCreate is
// only stored as a pointer here; the prototype is not built by this call.
ZMObjectDeclaration *DeclarePhysicsBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                         const char *iCategory, ZM_CLASSID iClass,
                                         ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion) {
    return DeclareBlock({iName, iGuid, iDescription, iCategory, iClass, iCreate, iVersion});
}

ZMERROR MakePhysicsPrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(iBlock, oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace Physics

// The answer is FALSE for a missing operand, a source of another type, an object that is not a 3D
// entity, or a context without the manager. A result is written in all these cases.
void IsPhysicalized(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iFirst, ZMParameterIn *) {
    ZMParameter *source = iFirst ? iFirst->GetRealSource() : nullptr;
    // A source of another type holds no object id to read.
    ZMObject *object = Physics::IsOfType(iContext, source, GUID_OBJECT) ? source->GetValueObject() : nullptr;
    PhysicsManager *manager = Physics::Manager(iContext);
    // BOOL rather than bool, because its size is passed to SetValue for a result declared as
    // GUID_BOOL.
    BOOL physicalized = FALSE;
    // The class test must stay ahead of the cast to ZM3dEntity. The blocks pass TRUE as the second
    // argument and get the manager's warning; a plain question passes FALSE.
    if (manager && ZMIsChildClassOf(object, ZMCID_3DENTITY))
        physicalized = manager->GetPhysicsObject(static_cast<ZM3dEntity *>(object), FALSE, FALSE) != nullptr;
    iResult->SetValue(&physicalized, sizeof(physicalized));
}
