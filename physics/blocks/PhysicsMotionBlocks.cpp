// The blocks that push, turn, beam, read and steer one physicalized entity:
// "Physics Impulse", "Physics Torque", "Beam Physics Object", "Get Physics
// Speed" and "Motion Controller".

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <cstring>

namespace Physics {

namespace {

// Acts on the kit body behind an entity: a block function resolves its target and the manager,
// asks the manager for the target's record, and then works on the record's m_Body through the kit
// world. If one of these is missing it returns an error code before touching the body. Pins are
// read by position, so the indices in the functions must match the order of the pins in the
// prototypes further down. Four of the blocks finish in one call, while "Motion Controller" asks
// to be run again next frame and keeps its controller's id in the record between calls.
constexpr ZMGUID kImpulseGuid(0x6FD01A14, 0x5B700E34);
constexpr ZMGUID kTorqueGuid(0x6970424E, 0x7A3E2C54);
constexpr ZMGUID kBeamGuid(0x6C0034AF, 0x1BED746E);
constexpr ZMGUID kGetSpeedGuid(0x1D8247D7, 0x337C720B);
constexpr ZMGUID kMotionControllerGuid(0x0D9832AE, 0x21F56337);

// These three bits must agree with the text registered for PHYSICS_IMPULSEFLAGS_GUID. They
// combine: 5 is two points with the push applied at the center.
constexpr ZMDWORD kTwoPoints = 1;
constexpr ZMDWORD kConstantForce = 2;
constexpr ZMDWORD kApplyAtCenter = 4;
// The torque setting has its own type, in which constant force is bit 1 and not bit 2 as for the
// impulse.
constexpr ZMDWORD kTorqueConstantForce = 1;

kit::Vector KitVector(const YxVector &iVector) {
    return {iVector.x, iVector.y, iVector.z};
}

// The flag starts as true, so a body for which the kit writes no answer counts as fixed and is
// left alone by the callers.
bool IsFixed(kit::World *iWorld, kit::Id iBody) {
    bool fixed = true;
    iWorld->IsFixed(iBody, fixed);
    return fixed;
}

// Reads the pins into a push vector, scales it to the wanted impulse, and gives it to the body
// either at its center or at a world point. "In" is switched off first, so it is off on the error
// paths too.
int ImpulseFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *target = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    if (!target || !manager)
        return ZMBR_TARGETERROR;
    const ZMDWORD flags = ReadSetting<ZMDWORD>(block, 0, GUID_INT, 0);
    YxVector position(0, 0, 0);
    ZM3dEntity *positionReferential = nullptr;
    // The position is skipped only for one direction applied at the center. Flags 0 read it as the
    // point of application; flags 4 do not need it; flags 5 need it again, as the start of the
    // line between the two points.
    if ((flags & kTwoPoints) || !(flags & kApplyAtCenter)) {
        position = ReadPin(block, 0, GUID_VECTOR, position);
        positionReferential = ReadEntity(block, 1);
    }
    const YxVector direction = ReadPin(block, 2, GUID_VECTOR, YxVector(0, 0, 0));
    ZM3dEntity *directionReferential = ReadEntity(block, 3);
    double impulse = ReadPin(block, 4, GUID_FLOAT, 10.0f);
    // A force acting during one step amounts to force times step time: 10 with an m_StepTime of
    // 0.02 gives 0.2. One call pushes once, so a lasting force needs the block to be activated
    // repeatedly.
    if (flags & kConstantForce)
        impulse *= manager->m_StepTime;
    PhysicsObject *record = manager->GetPhysicsObject(target, TRUE);
    if (!record)
        return ZMBR_GENERICERROR;
    const kit::Vector at = WorldPoint(position, positionReferential);
    kit::Vector push;
    if (flags & kTwoPoints) {
        // Here pin 2 is the end point, and pin 3 the entity it is relative to. From (1,0,0) to
        // (1,0,5) the push is (0,0,5); the distance drops out when it is scaled below.
        const kit::Vector to = WorldPoint(direction, directionReferential);
        push = {to.x - at.x, to.y - at.y, to.z - at.z};
    } else {
        // Starts as the raw direction, which is what remains without a referential.
        // TransformVector turns a direction without adding the entity's position, unlike the point
        // conversion in the other branch.
        YxVector world = direction;
        if (directionReferential)
            directionReferential->TransformVector(&world, &direction);
        push = KitVector(world);
    }
    // The length decides whether there is a direction at all. A NaN fails the > 0 test below, and
    // an infinite length fails isfinite, so neither reaches the body.
    const double length = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
    kit::World *world = manager->GetWorld();
    // No direction (the fallback, or two equal points): nothing to push along.
    if (length > 0 && std::isfinite(length) && !IsFixed(world, record->m_Body)) {
        // Makes the vector's length equal to the impulse. For (0,0,5) and an impulse of 10 the
        // scale is 2 and the push (0,0,10).
        const double scale = impulse / length;
        push = {push.x * scale, push.y * scale, push.z * scale};
        // At the center only the linear speed changes. Push takes the world point as well, so a
        // point away from the center can also make the body spin.
        if (flags & kApplyAtCenter)
            world->AddSpeedChange(record->m_Body, push);
        else
            world->Push(record->m_Body, at, push);
    }
    // "Out" fires even when nothing was pushed, as for a fixed body or a direction without length.
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Gives the first four pins new names and types and leaves pin 4, the impulse, as it is. Pass four
// names: a shorter braced list would compile and leave null names at its end.
void Retype(ZMBehavior *iBlock, const char *const (&iNames)[4]) {
    const ZMGUID types[4] = {GUID_VECTOR, GUID_3DENTITY, GUID_VECTOR, GUID_3DENTITY};
    for (int i = 0; i < 4; ++i) {
        ZMParameterIn *input = iBlock->GetInputParameter(i);
        input->SetName(iNames[i]);
        input->SetGUID(types[i]);
    }
}

// Adapts the pins when the settings are edited; other messages, and a block with fewer than four
// inputs, are left alone.
int ImpulseCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED || block->GetInputParameterCount() < 4)
        return ZMBR_OK;
    const ZMDWORD flags = ReadSetting<ZMDWORD>(block, 0, GUID_INT, 0);
    // The name of pin 2 is the only record of the present layout: "Direction" for one direction,
    // "Position 2" for two points. Renaming it in the prototype or in Retype's lists without
    // changing this test would break the detection.
    const char *name = block->GetInputParameter(2)->GetName();
    const bool oneDirection = name && std::strcmp(name, "Direction") == 0;
    if (flags & kTwoPoints) {
        if (!oneDirection) {
            block->EnableInputParameter(0, TRUE);
            block->EnableInputParameter(1, TRUE);
        } else {
            Retype(block, {"Position 1", "Referential 1", "Position 2", "Referential 2"});
        }
    } else if (oneDirection) {
        // Follows the condition in ImpulseFunction: with one direction at the center the position
        // pins are not read, so they are disabled.
        const BOOL enable = (flags & kApplyAtCenter) ? FALSE : TRUE;
        block->EnableInputParameter(0, enable);
        block->EnableInputParameter(1, enable);
    } else {
        // These names must equal those in CreateImpulsePrototype, as the next edit recognises the
        // layout by "Direction".
        Retype(block, {"Position", "Position Ref", "Direction", "Direction Ref"});
    }
    return ZMBR_OK;
}

// Adds a change of rotation to the body, with the values first brought into the target's own axes.
// A missing record is a generic error here, while a missing target or manager is a target error.
int TorqueFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *target = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    if (!target || !manager)
        return ZMBR_TARGETERROR;
    const ZMDWORD flags = ReadSetting<ZMDWORD>(block, 0, GUID_INT, 0);
    YxVector values = ReadPin(block, 0, GUID_VECTOR, YxVector(0, 0, 10));
    ZM3dEntity *referential = ReadEntity(block, 1);
    // Same step scaling as for the impulse: (0,0,10) with a step of 0.02 becomes (0,0,0.2).
    if (flags & kTorqueConstantForce)
        values = values * manager->m_StepTime;
    PhysicsObject *record = manager->GetPhysicsObject(target, TRUE);
    if (!record)
        return ZMBR_GENERICERROR;
    // AddRotationChange takes values in the body's local axes. When the referential is the target
    // itself they already are, so they pass unchanged; otherwise they are converted.
    YxVector local = values;
    if (referential != target)
        target->InverseTransformVector(&local, &values, referential);
    kit::World *world = manager->GetWorld();
    if (!IsFixed(world, record->m_Body))
        world->AddRotationChange(record->m_Body, KitVector(local));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The move stops the body and drops the changes pending before it, the
// turn stopped with them; the linear speed is given back after it, times
// the mass since the kit divides a pending change by it.
int BeamFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM3dEntity *target = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    // Target, manager and record are checked together, so an entity without a record ends in a
    // target error, unlike in the impulse and torque blocks.
    PhysicsObject *record = manager && target ? manager->GetPhysicsObject(target, TRUE) : nullptr;
    if (!record)
        return ZMBR_TARGETERROR;
    // The destination is no pin: it is the entity's present world matrix. Place the entity first,
    // then run the block to bring its body there.
    kit::Vector position;
    kit::Quaternion orientation;
    PhysicsManager::MatrixToKitPosition(position, target->GetWorldMatrix());
    PhysicsManager::MatrixToKitRotation(orientation, target->GetWorldMatrix());
    const BOOL optimize = ReadPin<BOOL>(block, 0, GUID_BOOL, FALSE);
    const BOOL keepTranslation = ReadPin<BOOL>(block, 1, GUID_BOOL, FALSE);
    const BOOL keepRotation = ReadPin<BOOL>(block, 2, GUID_BOOL, FALSE);
    kit::World *world = manager->GetWorld();
    const kit::Id body = record->m_Body;
    // Must be read before Move, which stops the body; afterwards there would be no speed left to
    // give back.
    kit::Vector saved;
    world->GetSpeed(body, saved);
    if (!keepRotation) {
        kit::RotationSpeed turn;
        world->GetRotationSpeed(body, turn);
        world->AddRotationChange(body, {-turn.local.x, -turn.local.y, -turn.local.z});
    }
    world->Move(body, position, orientation, optimize != FALSE);
    if (keepTranslation) {
        // For a saved speed of 3 and a mass of 2 the change is 6, which the kit divides by 2 to
        // get 3 again. Starting at 0 means that a mass the kit does not write adds no speed.
        double mass = 0;
        world->GetMass(body, mass);
        world->AddSpeedChange(body, {saved.x * mass, saved.y * mass, saved.z * mass});
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Copies the body's speeds to the five output pins. "Out" is activated before the target is
// resolved, so it fires on the error path too, where the pins are not written.
int GetSpeedFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    block->ActivateOutput(0);
    ZM3dEntity *target = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    PhysicsObject *record = manager && target ? manager->GetPhysicsObject(target, TRUE) : nullptr;
    if (!record)
        return ZMBR_TARGETERROR;
    kit::World *world = manager->GetWorld();
    kit::Vector speed;
    kit::RotationSpeed turn;
    world->GetSpeed(record->m_Body, speed);
    world->GetRotationSpeed(record->m_Body, turn);
    // The kit computes in doubles and the pins hold floats, hence the explicit casts.
    const auto vector = [](const kit::Vector &v) { return YxVector(float(v.x), float(v.y), float(v.z)); };
    WritePin(block, 0, GUID_VECTOR, vector(speed));
    // The length is taken from the doubles and only then narrowed. A speed of (3,0,4) gives 5.
    WritePin(block, 1, GUID_FLOAT,
             float(std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z)));
    // The last three pins show one rotation in two ways: as a vector in local axes, and as a
    // length with its axis.
    WritePin(block, 2, GUID_VECTOR, vector(turn.local));
    WritePin(block, 3, GUID_ANGLE, float(turn.length));
    WritePin(block, 4, GUID_VECTOR, vector(turn.axis));
    return ZMBR_OK;
}

// Values of pins 1 to 6. The factors stand in pin order: force, damp, torque, angular damp.
struct ControllerInputs {
    YxVector translation, rotation;
    float factors[4];
};

ControllerInputs ReadControllerInputs(ZMBehavior *iBlock) {
    ControllerInputs in;
    in.translation = ReadPin(iBlock, 1, GUID_VECTOR, YxVector(100, 100, 100));
    in.rotation = ReadPin(iBlock, 2, GUID_VECTOR, YxVector(100, 100, 100));
    // The fallbacks repeat the prototype's default texts, so change both together. Index 2 reads
    // pin 5, "Torque Factor", and falls back to 0.8.
    const float fallbacks[4] = {0.8f, 1.2f, 0.8f, 1.2f};
    for (int i = 0; i < 4; ++i)
        in.factors[i] = ReadPin(iBlock, 3 + i, GUID_FLOAT, fallbacks[i]);
    return in;
}

// Runs once per frame from "On" until "Off" or an error. The first run creates the controller;
// later runs find it by the id in the record and refresh its limits, factors and target.
int MotionControllerFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    PhysicsManager *manager = Manager(block->GetContext());
    if (!target || !manager)
        return ZMBR_TARGETERROR;
    PhysicsObject *record = manager->GetPhysicsObject(target, TRUE);
    if (!record)
        return ZMBR_GENERICERROR;
    kit::World *world = manager->GetWorld();
    // "Off" is tested before "On", so it wins when both are active, and input 0 is then not
    // touched in this call.
    if (block->IsInputActive(1)) {
        // The stored id is destroyed only if the kit still knows it as a motion controller, since
        // the object may be gone by then.
        if (record->m_MotionController != kit::kNoId &&
            world->GetKind(record->m_MotionController) == kit::ObjectKind::MotionController)
            world->Destroy(record->m_MotionController);
        // Cleared even when nothing was destroyed, so that the next "On" creates a new controller.
        record->m_MotionController = kit::kNoId;
        block->ActivateInput(1, FALSE);
        block->ActivateOutput(block->GetOutputCount() > 1 ? 1 : 0);
        return ZMBR_OK;
    }
    // True only in the call that "On" started. The frames that follow arrive without an active
    // input, so "Exit On" is not fired again.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        block->ActivateOutput(0);
    }
    ZM3dEntity *followed = ReadEntity(block, 0);
    // With no entity to follow, the target is the world origin without rotation.
    const YxMatrix matrix = followed ? followed->GetWorldMatrix() : YxMatrix::Identity();
    const ControllerInputs in = ReadControllerInputs(block);
    // A reference into the record, so the id written by CreateMotionController is still there next
    // frame.
    kit::Id &controller = record->m_MotionController;
    if (world->GetKind(controller) != kit::ObjectKind::MotionController) {
        kit::MotionControllerTemplate t;
        t.body = record->m_Body;
        t.translationLimits = KitVector(in.translation);
        // The template takes a single rotation limit, so x is used here; the full vector is set
        // right after creation.
        t.rotationLimit = in.rotation.x;
        world->CreateMotionController(t, controller);
    }
    // Set in each running frame and not just at creation, so edits to the pins take effect while
    // the controller is active. The factors are not part of the template filled above.
    world->SetControllerRotationLimits(controller, KitVector(in.rotation));
    world->SetControllerTranslationLimits(controller, KitVector(in.translation));
    world->SetControllerFactors(controller, in.factors[0], in.factors[1], in.factors[2], in.factors[3]);
    kit::Vector position;
    kit::Quaternion orientation;
    PhysicsManager::MatrixToKitPosition(position, matrix);
    PhysicsManager::MatrixToKitRotation(orientation, matrix);
    world->SetControllerTarget(controller, position, orientation);
    // A body at rest may be asleep in the simulation; waking it lets it follow a target that
    // starts to move.
    world->Wake(record->m_Body);
    // This return value keeps the block running although "On" has been switched off.
    return ZMBR_ACTIVATENEXTFRAME;
}

// Inputs and settings are counted apart: "Impulse" is input 4, while the flags, listed after it,
// are setting 0. This is the one prototype here with a callback, because its pins change with the
// settings.
ZMERROR CreateImpulsePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Physics Impulse",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Position", GUID_VECTOR, "0,0,0"},
                                  {kInput, "Position Ref", GUID_3DENTITY},
                                  {kInput, "Direction", GUID_VECTOR, "0,0,1"},
                                  {kInput, "Direction Ref", GUID_3DENTITY},
                                  {kInput, "Impulse", GUID_FLOAT, "10"},
                                  {kSetting, "Physics Impulse Settings:", PHYSICS_IMPULSEFLAGS_GUID}},
                                 kTargetable | kPhysicalizeFlags,
                                 ImpulseFunction,
                                 ImpulseCallback},
                                oPrototype);
}

ZMERROR CreateTorquePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Physics Torque",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Rotation Values", GUID_VECTOR, "0,0,10"},
                                  {kInput, "Referential", GUID_3DENTITY},
                                  {kSetting, "Physics Torque Settings:", PHYSICS_TORQUEFLAGS_GUID}},
                                 kTargetable,
                                 TorqueFunction},
                                oPrototype);
}

// There is no pin for the destination, which comes from the target's own matrix.
ZMERROR CreateBeamPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Beam Physics Object",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Optimize for several beaming", GUID_BOOL, "FALSE"},
                                  {kInput, "Keep Translation Speed", GUID_BOOL, "FALSE"},
                                  {kInput, "Keep Rotation Speed", GUID_BOOL, "FALSE"}},
                                 kTargetable,
                                 BeamFunction},
                                oPrototype);
}

ZMERROR CreateGetSpeedPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Get Physics Speed",
                                 {"In"},
                                 {"Out"},
                                 {{kOutput, "Speed Vector", GUID_VECTOR},
                                  {kOutput, "Speed Value", GUID_FLOAT},
                                  {kOutput, "Local Rot Speed Angles (rad/s)", GUID_VECTOR},
                                  {kOutput, "Rot Speed", GUID_ANGLE},
                                  {kOutput, "Rot Axis", GUID_VECTOR}},
                                 kTargetable,
                                 GetSpeedFunction},
                                oPrototype);
}

// The order gives the indices used in MotionControllerFunction: "On" and "Exit On" are 0, "Off"
// and "Exit Off" are 1.
ZMERROR CreateMotionControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Motion Controller",
                                 {"On", "Off"},
                                 {"Exit On", "Exit Off"},
                                 {{kInput, "Entity to Follow", GUID_3DENTITY},
                                  {kInput, "Max Translation Force", GUID_VECTOR, "100,100,100"},
                                  {kInput, "Max Rotation Force", GUID_VECTOR, "100,100,100"},
                                  {kInput, "Force Factor", GUID_FLOAT, "0.8"},
                                  {kInput, "Damp Factor", GUID_FLOAT, "1.2"},
                                  {kInput, "Torque Factor", GUID_FLOAT, "0.8"},
                                  {kInput, "Angular Damp Factor", GUID_FLOAT, "1.2"}},
                                 kTargetable | kPhysicalizeFlags,
                                 MotionControllerFunction},
                                oPrototype);
}

} // namespace

// Ties the block's name and GUID to the function that builds its prototype. The declaration
// functions outside the unnamed namespace are what RegisterBehaviorDeclarations lists; the rest
// stays private to this file.
ZMObjectDeclaration *PhysicsImpulseDeclaration() {
    return DeclarePhysicsBlock("Physics Impulse", kImpulseGuid,
                               "Gives an impulse (or apply a constant force) to a physics object",
                               "Physics/Control", ZMCID_3DENTITY, CreateImpulsePrototype);
}

ZMObjectDeclaration *PhysicsTorqueDeclaration() {
    return DeclarePhysicsBlock(
        "Physics Torque", kTorqueGuid,
        "Gives an rotation impulse (or apply a constant rotation impulse) to the object", "Physics/Control",
        ZMCID_3DENTITY, CreateTorquePrototype);
}

ZMObjectDeclaration *BeamPhysicsObjectDeclaration() {
    return DeclarePhysicsBlock("Beam Physics Object", kBeamGuid,
                               "Beam a physics object to a new position/orientation", "Physics/Control",
                               ZMCID_3DENTITY, CreateBeamPrototype);
}

ZMObjectDeclaration *GetPhysicsSpeedDeclaration() {
    return DeclarePhysicsBlock("Get Physics Speed", kGetSpeedGuid,
                               "Get the speed of the physicallized object", "Physics/Control", ZMCID_3DENTITY,
                               CreateGetSpeedPrototype);
}

ZMObjectDeclaration *MotionControllerDeclaration() {
    return DeclarePhysicsBlock("Motion Controller", kMotionControllerGuid,
                               "Controls a physics object by trying to make it follow another 3d entity",
                               "Physics/Control", ZMCID_3DENTITY, CreateMotionControllerPrototype);
}

} // namespace Physics
