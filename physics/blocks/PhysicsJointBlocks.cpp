// The joint and motor blocks: "Set Physics Constraint", "Set Physics Hinge"
// and "Set Physics Ball Joint" tie two bodies (or a body and the world),
// "Set Physics Motor" turns a body about an axle, and their handles - the
// kit ids of what they made - are changed and destroyed by "Modify Physics
// Motor", "Destroy Physics Constraint" and "Destroy Physics Motor", which
// let the world check an id's kind before they use it.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

namespace Physics {

namespace {

// Each pair identifies one block and goes to one declaration at the end of the file, so the pairs
// must stay distinct.
constexpr ZMGUID kSetConstraintGuid(0x7D540A69, 0x2AE25A0D);
constexpr ZMGUID kSetHingeGuid(0x251C02D5, 0x7C1F6232);
constexpr ZMGUID kSetBallJointGuid(0x378B5544, 0x6C320AB3);
constexpr ZMGUID kSetMotorGuid(0x12957109, 0x0E683EEB);
constexpr ZMGUID kModifyMotorGuid(0x243F77D4, 0x04142877);
constexpr ZMGUID kDestroyConstraintGuid(0x119B5AED, 0x5C56662C);
constexpr ZMGUID kDestroyMotorGuid(0x0BE872B0, 0x0B294E5A);

constexpr const char *kInvalidMotor = "Invalid Physics Motor Parameter";
// "Set Physics Ball Joint" reads its two points from inputs 1 and 3 when
// its setting 0 asks for both.
constexpr int kSpecifyTwoPoints = 0;
// Position of "Retrieve Constraint" among the ball joint's settings, after "Specify 2 Points". It
// has to follow the order in the prototype.
constexpr int kBallJointRetrieve = 1;
// Counts the inputs the prototype declares: "Object2", "Position 1" and "Referential 1". It is
// therefore also the index of the first input that the two-point mode adds.
constexpr int kOnePointInputs = 3;

// The entity's axes relative to the reference as the kit's rotation: its
// columns are right, up and direction.
kit::Transform Orientation(ZM3dEntity *iEntity, ZM3dEntity *iReference) {
    // GetOrientation fills direction, up and right in that order, while the columns run right, up,
    // direction; the axes array does the reordering. An entity aligned with its reference has
    // right (1,0,0), up (0,1,0) and direction (0,0,1), which gives the identity matrix.
    YxVector dir, up, right;
    iEntity->GetOrientation(&dir, &up, &right, iReference);
    kit::Transform rotation;
    const YxVector *axes[3] = {&right, &up, &dir};
    for (int column = 0; column < 3; ++column) {
        rotation.rotation[0][column] = axes[column]->x;
        rotation.rotation[1][column] = axes[column]->y;
        rotation.rotation[2][column] = axes[column]->z;
    }
    return rotation;
}

// Equal bounds fix the axis, a maximum above the minimum frees it, one
// below limits it, the maximum handed first.
kit::AxisFreedom Freedom(float iMin, float iMax) {
    // Bounds 0 and 0 give Fixed, -1 and 1 give Free, and a minimum of 5 with a maximum of 2 gives
    // Limited with {2, 5}. Since the maximum is the smaller number in that last case, handing it
    // first puts the limits in ascending order.
    if (iMin == iMax)
        return {kit::AxisKind::Fixed, {0, 0}};
    if (iMax > iMin)
        return {kit::AxisKind::Free, {0, 0}};
    return {kit::AxisKind::Limited, {iMax, iMin}};
}

// The creation blocks' common end: the handle out, "Out", done.
int HandOut(ZMBehavior *iBlock, ZMGUID iType, kit::Id iObject) {
    // None of the creation prototypes declares an output parameter, so output 0 is there only once
    // the retrieve setting has added it. The write is made either way, and "Out" fires whether or
    // not a handle is wanted.
    WriteId(iBlock, 0, iType, iObject);
    iBlock->ActivateOutput(0);
    return ZMBR_OK;
}

int CreateConstraint(ZMBehavior *iBlock, PhysicsManager *iManager, const kit::ConstraintTemplate &iTemplate) {
    // Starts as kNoId, so that is the value handed out unless the world fills in an id.
    kit::Id constraint = kit::kNoId;
    iManager->GetWorld()->CreateConstraint(iTemplate, constraint);
    return HandOut(iBlock, PHYSICS_CONSTRAINT_GUID, constraint);
}

// The block's target becomes the reference body and "Object2" the attached one, following the
// order in which StartCreation fills the records. Swapping them would change which body the fixing
// frame belongs to in SetConstraintFunction.
kit::ConstraintTemplate Between(const PhysicsObject &iFirst, const PhysicsObject &iSecond) {
    kit::ConstraintTemplate t;
    t.reference = iFirst.m_Body;
    t.attached = iSecond.m_Body;
    return t;
}

// Changes only the kind of the three translation axes. The rotation axes keep the template's
// defaults until the caller sets them.
void FixTranslations(kit::ConstraintTemplate &ioTemplate) {
    for (kit::AxisFreedom &axis : ioTemplate.translation)
        axis.kind = kit::AxisKind::Fixed;
}

// Builds the general constraint: a frame taken from the primary referential in the target's space,
// plus a freedom for each of the six axes taken from two boxes. Unlike the hinge and the ball
// joint, it leaves frameInWorld at its default.
int SetConstraintFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CreationRecords records;
    if (const int result = StartCreation(block, records); result != kCreationProceeds)
        return result;
    ZM3dEntity *target = TargetEntity(block);
    // Both boxes start with equal bounds, so a box left at this fallback fixes its three axes.
    // With neither box given, the two bodies are locked together completely.
    YxBbox translation(YxVector(0, 0, 0), YxVector(0, 0, 0)), rotation = translation;
    translation = ReadPin(block, 1, GUID_BOX, translation);
    rotation = ReadPin(block, 2, GUID_BOX, rotation);
    ZM3dEntity *primary = ReadEntity(block, 3);
    ZM3dEntity *secondary = ReadEntity(block, 4);
    kit::ConstraintTemplate t = Between(*records.first, *records.second);
    // The secondary referential counts only when there is a primary one. Without a primary, the
    // template's default frame stays in place, even if a secondary is connected.
    if (primary && target) {
        YxVector at;
        primary->GetPosition(&at, target);
        const YxVector &scale = records.first->m_Scale;
        // The position is relative to the target, so the record's scale is applied axis by axis:
        // (1,2,0) with a scale of (2,2,2) becomes (2,4,0).
        t.fixingPosition = kit::Vector{at.x * scale.x, at.y * scale.y, at.z * scale.z};
        t.fixingRotation = Orientation(primary, target);
        // The secondary's axes are also measured against the target, not against "Object2", so
        // both rotations share one reference.
        if (secondary)
            t.attachedRotation = Orientation(secondary, target);
    }
    // Each component of a box drives one axis, apart from the others. A translation box with
    // minimum (0,-1,5) and maximum (0,1,2) fixes x, frees y and limits z to {2, 5}.
    for (int i = 0; i < 3; ++i) {
        t.translation[i] = Freedom(translation.Min[i], translation.Max[i]);
        t.rotation[i] = Freedom(rotation.Min[i], rotation.Max[i]);
    }
    t.thirdFactor = 1.0;
    t.forceFactor = ReadPin(block, 5, GUID_FLOAT, 1.0f);
    t.dampFactor = ReadPin(block, 6, GUID_FLOAT, 1.0f);
    return CreateConstraint(block, records.manager, t);
}

// Describes the joint in world space, with all three translations and two rotations fixed, so that
// at most one rotation axis is left to turn about.
int SetHingeFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CreationRecords records;
    if (const int result = StartCreation(block, records); result != kCreationProceeds)
        return result;
    kit::ConstraintTemplate t = Between(*records.first, *records.second);
    t.frameInWorld = true;
    // Without a joint referential the hinge sits at the world origin and keeps the template's
    // default rotation.
    t.fixingPosition = kit::Vector{};
    if (ZM3dEntity *joint = ReadEntity(block, 1)) {
        YxVector at;
        joint->GetPosition(&at);
        t.fixingPosition = kit::Vector{at.x, at.y, at.z};
        t.fixingRotation = Orientation(joint, nullptr);
    }
    FixTranslations(t);
    // Axis 2 is left alone. Orientation puts the direction vector in the third column, so the
    // hinge turns about the joint referential's direction.
    t.rotation[0].kind = t.rotation[1].kind = kit::AxisKind::Fixed;
    return CreateConstraint(block, records.manager, t);
}

// Fixes the translations at a world point and leaves the rotation axes at the template's defaults.
// Each position is read in its own referential, or as world coordinates when there is none, so
// unconnected pins put the joint at the world origin.
int SetBallJointFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CreationRecords records;
    if (const int result = StartCreation(block, records); result != kCreationProceeds)
        return result;
    kit::ConstraintTemplate t = Between(*records.first, *records.second);
    t.frameInWorld = true;
    t.fixingPosition = WorldPoint(ReadPin(block, 1, GUID_VECTOR, YxVector(0, 0, 0)), ReadEntity(block, 2));
    // Two points: the joint pulls the second onto the first.
    if (ReadSetting<BOOL>(block, kSpecifyTwoPoints, GUID_BOOL, FALSE))
        t.attachedPosition =
            WorldPoint(ReadPin(block, 3, GUID_VECTOR, YxVector(0, 0, 0)), ReadEntity(block, 4));
    FixTranslations(t);
    return CreateConstraint(block, records.manager, t);
}

// Keeps the inputs in step with "Specify 2 Points" and then the handle output in step with the
// retrieve setting. SetBallJointFunction reads inputs 3 and 4 under the same setting, so both
// sides must agree on these positions.
int BallJointCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_CREATE &&
        iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    if (!ReadSetting<BOOL>(block, kSpecifyTwoPoints, GUID_BOOL, FALSE)) {
        // Removing an input moves the later ones down, so the same index is used each time: with
        // five inputs, index 3 goes twice and three remain. Removal only detaches the parameter;
        // it has to be destroyed separately.
        while (block->GetInputParameterCount() > kOnePointInputs)
            if (ZMParameterIn *input = block->RemoveInputParameter(kOnePointInputs))
                block->GetContext()->DestroyObject(input);
    } else if (block->GetInputParameterCount() == kOnePointInputs) {
        // Added only when exactly the three basic inputs are there, so editing another setting
        // doesn't add the pair again. The order matters: the point becomes input 3 and its
        // referential input 4.
        block->CreateInputParameter("Position 2", GUID_VECTOR);
        block->CreateInputParameter("Referential 2", GUID_3DENTITY);
    }
    RetrieveOutputUpdate(block, kBallJointRetrieve, 0);
    return ZMBR_OK;
}

// Needs only one body, so it doesn't use StartCreation. A target without a record ends in an error
// here, where the constraint blocks would ask to run again in the next frame.
int SetMotorFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    PhysicsObject *record = manager ? manager->GetPhysicsObject(TargetEntity(block), TRUE) : nullptr;
    if (!record)
        return ZMBR_GENERICERROR;
    YxVector axle = ReadPin(block, 0, GUID_VECTOR, YxVector(0, 0, 1));
    YxVector at(0, 0, 0);
    // The referential turns the axle from its own space into world space and also supplies the
    // point it passes through. Without one, the axle is read as a world vector through the world
    // origin.
    if (ZM3dEntity *referential = ReadEntity(block, 1)) {
        // A copy keeps the input of TransformVector apart from the variable it writes to.
        const YxVector local = axle;
        referential->TransformVector(&axle, &local);
        referential->GetPosition(&at);
    }
    kit::MotorTemplate t;
    t.body = record->m_Body;
    // The anchors lie one axle vector to either side of the point: (0,0,1) at the origin gives
    // (0,0,-1) and (0,0,1). The axle is not normalised here, so its length sets the distance
    // between them; a length of 2 puts them 4 apart.
    t.anchors[0] = {at.x - axle.x, at.y - axle.y, at.z - axle.z};
    t.anchors[1] = {at.x + axle.x, at.y + axle.y, at.z + axle.z};
    t.maxSpeed = ReadPin(block, 2, GUID_ANGLE, 40.0f);
    t.power = ReadPin(block, 3, GUID_FLOAT, 400.0f);
    t.maxTorque = ReadPin(block, 4, GUID_FLOAT, 30.0f);
    kit::Id motor = kit::kNoId;
    manager->GetWorld()->CreateMotor(t, motor);
    return HandOut(block, PHYSICS_MOTOR_GUID, motor);
}

// Accepts the handle only if the world still knows it as a motor; otherwise it prints the message
// and leaves without firing "Out".
int ModifyMotorFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    const kit::Id motor = HandleObject(block, manager, PHYSICS_MOTOR_GUID);
    if (motor == kit::kNoId) {
        block->GetContext()->OutputToConsoleExBeep("%s", kInvalidMotor);
        return ZMBR_TARGETERROR;
    }
    // The manager can't be null here, because HandleObject gives kNoId without one.
    kit::World *world = manager->GetWorld();
    // All three values are written on each run. A pin that falls back to its default therefore
    // sets 40, 400 or 30 and does not keep the motor's present value.
    world->SetMotorMaxSpeed(motor, ReadPin(block, 1, GUID_FLOAT, 40.0f));
    world->SetMotorPower(motor, ReadPin(block, 2, GUID_FLOAT, 400.0f));
    world->SetMotorMaxTorque(motor, ReadPin(block, 3, GUID_FLOAT, 30.0f));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The type passed on makes HandleObject accept constraints only. A motor's handle on this input
// gives the message and ZMBR_TARGETERROR, and nothing is destroyed.
int DestroyConstraintFunction(const ZMBehaviorContext &iContext) {
    return DestroyHandleBlock(iContext.Behavior, PHYSICS_CONSTRAINT_GUID,
                              "Invalid Physics Constraint Parameter");
}

int DestroyMotorFunction(const ZMBehaviorContext &iContext) {
    return DestroyHandleBlock(iContext.Behavior, PHYSICS_MOTOR_GUID, kInvalidMotor);
}

// Inputs and settings are numbered separately, in the order listed: "Object2" is input 0, which
// StartCreation reads, and "Retrieve Constraint" is setting 0, which PhysicsRetrieveCallback
// expects. Moving an entry means changing the index in the function that reads it.
ZMERROR CreateSetConstraintPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Set Physics Constraint",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Object2", GUID_3DENTITY},
                                  {kInput, "Translation Freedoms", GUID_BOX},
                                  {kInput, "Rotation Freedoms", GUID_BOX},
                                  {kInput, "Primary Referential", GUID_3DENTITY},
                                  {kInput, "Secondary Referential", GUID_3DENTITY},
                                  {kInput, "Force Factor", GUID_FLOAT, "1.0"},
                                  {kInput, "Damp Factor", GUID_FLOAT, "1.0"},
                                  {kSetting, "Retrieve Constraint", GUID_BOOL, "FALSE"}},
                                 kTargetable | kCreationFlags,
                                 SetConstraintFunction,
                                 PhysicsRetrieveCallback},
                                oPrototype);
}

// The word "Constraint" in the setting's name is what gives the hinge's handle output its type in
// RetrieveOutputUpdate.
ZMERROR CreateSetHingePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Set Physics Hinge",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Object2", GUID_3DENTITY},
                                  {kInput, "Joint Referential", GUID_3DENTITY},
                                  {kSetting, "Retrieve Constraint", GUID_BOOL, "FALSE"}},
                                 kTargetable | kCreationFlags,
                                 SetHingeFunction,
                                 PhysicsRetrieveCallback},
                                oPrototype);
}

// Declares the one-point form only; BallJointCallback adds the second position and referential
// when they are asked for.
ZMERROR CreateSetBallJointPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Set Physics Ball Joint",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Object2", GUID_3DENTITY},
                                  {kInput, "Position 1", GUID_VECTOR, "0,0,0"},
                                  {kInput, "Referential 1", GUID_3DENTITY},
                                  {kSetting, "Specify 2 Points", GUID_BOOL, "FALSE"},
                                  {kSetting, "Retrieve Constraint", GUID_BOOL, "FALSE"}},
                                 kTargetable | kCreationFlags | kPhysicalizeFlags,
                                 SetBallJointFunction,
                                 BallJointCallback},
                                oPrototype);
}

// The axle takes input 0, since this block has no second object. That puts speed, power and torque
// at inputs 2 to 4, one higher than in "Modify Physics Motor".
ZMERROR CreateSetMotorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Set Physics Motor",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Axle", GUID_VECTOR, "0,0,1"},
                                  {kInput, "Axle Referential", GUID_3DENTITY},
                                  {kInput, "Max Rotation Speed (angle/sec)", GUID_ANGLE, "10:0"},
                                  {kInput, "Power", GUID_FLOAT, "400"},
                                  {kInput, "Max Torque", GUID_FLOAT, "30"},
                                  {kSetting, "Retrieve Motor", GUID_BOOL, "FALSE"}},
                                 kTargetable | kCreationFlags,
                                 SetMotorFunction,
                                 PhysicsRetrieveCallback},
                                oPrototype);
}

ZMERROR CreateModifyMotorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Modify Physics Motor",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Motor", PHYSICS_MOTOR_GUID},
                                  {kInput, "Max Rotation Speed", GUID_FLOAT, "40"},
                                  {kInput, "Power", GUID_FLOAT, "400"},
                                  {kInput, "Max Torque", GUID_FLOAT, "30"}},
                                 0,
                                 ModifyMotorFunction},
                                oPrototype);
}

// The setting is the one DestroyHandleBlock reads to decide whether other parameters holding the
// same handle are zeroed too. When it is off, only the source of input 0 is.
ZMERROR CreateDestroyConstraintPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Destroy Physics Constraint",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Constraint", PHYSICS_CONSTRAINT_GUID},
                                  {kSetting, "Update Constraint Parameters", GUID_BOOL, "TRUE"}},
                                 0,
                                 DestroyConstraintFunction},
                                oPrototype);
}

ZMERROR CreateDestroyMotorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype(
        {"Destroy Physics Motor",
         {"In"},
         {"Out"},
         {{kInput, "Motor", PHYSICS_MOTOR_GUID}, {kSetting, "Update Motors Parameters", GUID_BOOL, "TRUE"}},
         0,
         DestroyMotorFunction},
        oPrototype);
}

} // namespace

// The creation blocks are declared for 3D entities because they take their first body from the
// target entity.
ZMObjectDeclaration *SetPhysicsConstraintDeclaration() {
    return DeclarePhysicsBlock("Set Physics Constraint", kSetConstraintGuid,
                               "Sets a generic physics constraint between two physics objects.",
                               "Physics/Creation", ZMCID_3DENTITY, CreateSetConstraintPrototype);
}

ZMObjectDeclaration *SetPhysicsHingeDeclaration() {
    return DeclarePhysicsBlock("Set Physics Hinge", kSetHingeGuid, "Creates a Hinge joint betwen two objects",
                               "Physics/Creation", ZMCID_3DENTITY, CreateSetHingePrototype);
}

ZMObjectDeclaration *SetPhysicsBallJointDeclaration() {
    return DeclarePhysicsBlock("Set Physics Ball Joint", kSetBallJointGuid,
                               "Creates a Ball and Socket joint betwen two objects", "Physics/Creation",
                               ZMCID_3DENTITY, CreateSetBallJointPrototype);
}

ZMObjectDeclaration *SetPhysicsMotorDeclaration() {
    return DeclarePhysicsBlock("Set Physics Motor", kSetMotorGuid,
                               "Creates a Physics Motor on an object (doesn't create any constraint)",
                               "Physics/Creation", ZMCID_3DENTITY, CreateSetMotorPrototype);
}

// The blocks that work on a handle find their object through input 0 and read no target, so they
// are declared for the wider ZMCID_BEOBJECT class.
ZMObjectDeclaration *ModifyPhysicsMotorDeclaration() {
    return DeclarePhysicsBlock("Modify Physics Motor", kModifyMotorGuid,
                               "Change the properties of the given physics motor...", "Physics/Modification",
                               ZMCID_BEOBJECT, CreateModifyMotorPrototype);
}

ZMObjectDeclaration *DestroyPhysicsConstraintDeclaration() {
    return DeclarePhysicsBlock("Destroy Physics Constraint", kDestroyConstraintGuid,
                               "Destroy the given physics constraint", "Physics/Destruction", ZMCID_BEOBJECT,
                               CreateDestroyConstraintPrototype);
}

ZMObjectDeclaration *DestroyPhysicsMotorDeclaration() {
    return DeclarePhysicsBlock("Destroy Physics Motor", kDestroyMotorGuid, "Destroy the given physics motor",
                               "Physics/Destruction", ZMCID_BEOBJECT, CreateDestroyMotorPrototype);
}

} // namespace Physics
