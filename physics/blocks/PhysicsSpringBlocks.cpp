// The spring blocks: "Set Physics Spring" ties two bodies (or a body and the
// world) with a stiff or a damped spring and can hand its handle out; the
// modify, read and destroy blocks take that handle, which the manager
// checks against the springs alive before anything is read through it.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/PhysicsSprings.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>

namespace Physics {

namespace {

constexpr ZMGUID kSetSpringGuid(0x243D2287, 0x09C21271);
constexpr ZMGUID kModifySpringGuid(0x4FDE04BA, 0x0D32133D);
constexpr ZMGUID kGetSpringGuid(0x61ED6392, 0x6DB07CEB);
constexpr ZMGUID kDestroySpringGuid(0x02B43613, 0x69EC5545);

constexpr const char *kInvalidSpring = "Invalid Physics Spring Parameter";

// Fills a template from the pins, builds a spring of the chosen kind and hands out its handle.
// StartCreation supplies the manager and both records; when it answers anything but
// kCreationProceeds, that answer is the block's result and no spring is made.
int SetSpringFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CreationRecords records;
    if (const int result = StartCreation(block, records); result != kCreationProceeds)
        return result;
    PhysicsManager *manager = records.manager;
    kit::SpringTemplate t;
    // Each end pairs a body with a world point, made from a position pin and the referential pin
    // after it: pins 1 and 2 for the first body, 3 and 4 for the second. Moving a pin in the
    // prototype breaks this pairing.
    t.anchors[0] = {records.first->m_Body,
                    WorldPoint(ReadPin(block, 1, GUID_VECTOR, YxVector(0, 0, 0)), ReadEntity(block, 2))};
    t.anchors[1] = {records.second->m_Body,
                    WorldPoint(ReadPin(block, 3, GUID_VECTOR, YxVector(0, 0, 0)), ReadEntity(block, 4))};
    t.length = ReadPin(block, 5, GUID_FLOAT, 1.0f);
    t.constant = ReadPin(block, 6, GUID_FLOAT, 0.002f);
    t.damping = ReadPin(block, 7, GUID_FLOAT, 0.1f);
    kit::Spring *spring = nullptr;
    // Setting 1 is "Use Stiff Spring"; setting 0, "Retrieve Spring", is not read in this function.
    // The choice made here decides which class later casts may assume.
    if (ReadSetting<BOOL>(block, 1, GUID_BOOL, TRUE)) {
        spring = new PhysicsStiffSpring(manager, t);
    } else {
        // Read for the damped kind alone, and before the constructor, which takes the template
        // with all its values. For a stiff spring the "Global Dampening" pin has no effect.
        t.globalDamping = ReadPin(block, 8, GUID_FLOAT, 0.1f);
        spring = new PhysicsDampedSpring(manager, t);
    }
    // A template the kit refused gives a spring no world holds: no handle.
    if (spring->GetId() == kit::kNoId) {
        // Only the refused spring is deleted here. One that has an id outlives this function, and
        // the other spring blocks reach it through the manager's FindSpring. Nulling the pointer
        // keeps the deleted address from going out as a handle.
        delete spring;
        spring = nullptr;
    }
    // Reached after a refusal too, then with null, and "Out" fires in both cases. A graph that
    // needs to know whether the spring exists has to look at the handle, not at the output.
    WriteHandle(block, 0, PHYSICS_SPRING_GUID, spring);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The function reads inputs 1 to 8 and setting 1 by position, so the order of this list is part of
// its logic. The second body comes from the creation records rather than from a read of "Object2"
// in the function.
ZMERROR CreateSetSpringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Set Physics Spring",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Object2", GUID_3DENTITY},
                                  {kInput, "Position 1", GUID_VECTOR, "0,0,0"},
                                  {kInput, "Referential 1", GUID_3DENTITY},
                                  {kInput, "Position 2", GUID_VECTOR, "0,0,0"},
                                  {kInput, "Referential 2", GUID_3DENTITY},
                                  {kInput, "Length", GUID_FLOAT, "1"},
                                  {kInput, "Constant", GUID_FLOAT, "0.002"},
                                  {kInput, "Linear Dampening", GUID_FLOAT, "0.1"},
                                  {kInput, "Global Dampening", GUID_FLOAT, "0.1"},
                                  {kSetting, "Retrieve Spring", GUID_BOOL, "FALSE"},
                                  {kSetting, "Use Stiff Spring", GUID_BOOL, "TRUE"}},
                                 kTargetable | kCreationFlags,
                                 SetSpringFunction,
                                 PhysicsRetrieveCallback},
                                oPrototype);
}

// The spring the block's input 0 names; none with the console line.
kit::Spring *SpringOf(ZMBehavior *iBlock, PhysicsManager *iManager) {
    // The handle goes through FindSpring before anything is called on it, so a handle kept after
    // its spring was destroyed ends as null here instead of being followed.
    kit::Spring *spring =
        iManager ? iManager->FindSpring(ReadHandle(iBlock, 0, PHYSICS_SPRING_GUID)) : nullptr;
    // A missing manager and an unknown handle look the same to the user: one console line with a
    // beep. Callers add no message and just return a target error.
    if (!spring)
        iBlock->GetContext()->OutputToConsoleExBeep("%s", kInvalidSpring);
    return spring;
}

// Overwrites length, constant and damping on each run; there is no mask to pick single values. To
// change one of them, the other pins must carry the values to keep, which "Get Physics Spring
// Properties" can provide.
int ModifySpringFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    kit::Spring *spring = SpringOf(block, Manager(block->GetContext()));
    if (!spring)
        return ZMBR_TARGETERROR;
    spring->SetLength(ReadPin(block, 1, GUID_FLOAT, 1.0f));
    spring->SetConstant(ReadPin(block, 2, GUID_FLOAT, 0.002f));
    spring->SetDamping(ReadPin(block, 3, GUID_FLOAT, 0.1f));
    // The type test makes the static_cast valid: a stiff spring is not a kit::DampedSpring, and
    // casting it would be undefined behaviour. A new kind of spring that is not derived from
    // DampedSpring would need its own case here and in GetSpringFunction.
    if (spring->GetType() != kit::Spring::kStiffType)
        static_cast<kit::DampedSpring *>(spring)->SetGlobalDamping(ReadPin(block, 4, GUID_FLOAT, 0.1f));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateModifySpringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Modify Physics Spring",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Spring", PHYSICS_SPRING_GUID},
                                  {kInput, "Length", GUID_FLOAT, "1"},
                                  {kInput, "Constant", GUID_FLOAT, "0.002"},
                                  {kInput, "Linear Dampening", GUID_FLOAT, "0.1"},
                                  {kInput, "Global Dampening", GUID_FLOAT, "0.1"}},
                                 0,
                                 ModifySpringFunction},
                                oPrototype);
}

// Distance between the two anchors as they are in the world now, not the length the spring was
// given. Anchors at (0, 0, 0) and (3, 4, 0) give 5. If either position can't be had the result is
// 0, which a caller can't tell from anchors that coincide.
float CurrentLength(const kit::Spring &iSpring) {
    kit::Vector a, b;
    if (iSpring.GetAnchorWorldPosition(0, a) != kit::Result::Ok ||
        iSpring.GetAnchorWorldPosition(1, b) != kit::Result::Ok)
        return 0;
    return float(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z));
}

// Reads the spring behind the handle and writes five floats. With an invalid handle it returns
// before any pin is written, so the outputs keep their former values and "Out" does not fire.
int GetSpringFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    kit::Spring *spring = SpringOf(block, Manager(block->GetContext()));
    if (!spring)
        return ZMBR_TARGETERROR;
    // A stiff spring has no global damping to ask for, so 0 is reported; the cast is made only in
    // the other branch.
    const double global = spring->GetType() == kit::Spring::kStiffType
                              ? 0
                              : static_cast<kit::DampedSpring *>(spring)->GetGlobalDamping();
    // The position in this array is the output's index, so it must match the prototype: the
    // measured length goes to "Current Length" (0), the set length to "Original Length" (1).
    // Adding a value means extending the array, the loop's bound and the prototype.
    const float values[] = {CurrentLength(*spring), float(spring->GetLength()), float(spring->GetConstant()),
                            float(spring->GetDamping()), float(global)};
    for (int i = 0; i < 5; ++i)
        WritePin(block, i, GUID_FLOAT, values[i]);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateGetSpringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Get Physics Spring Properties",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Spring", PHYSICS_SPRING_GUID},
                                  {kOutput, "Current Length", GUID_FLOAT},
                                  {kOutput, "Original Length", GUID_FLOAT},
                                  {kOutput, "Constant", GUID_FLOAT},
                                  {kOutput, "Linear Dampening", GUID_FLOAT},
                                  {kOutput, "Global Dampening", GUID_FLOAT}},
                                 0,
                                 GetSpringFunction},
                                oPrototype);
}

// Only the handle's type and the console line are particular to springs; the lookup and the
// destruction are left to the shared DestroyHandleBlock.
int DestroySpringFunction(const ZMBehaviorContext &iContext) {
    return DestroyHandleBlock(iContext.Behavior, PHYSICS_SPRING_GUID, kInvalidSpring);
}

// The function passes the whole behavior on and reads neither the pin nor the setting itself, so
// both must stay where the shared helper expects them.
ZMERROR CreateDestroySpringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype(
        {"Destroy Physics Spring",
         {"In"},
         {"Out"},
         {{kInput, "Spring", PHYSICS_SPRING_GUID}, {kSetting, "Update Spring Parameters", GUID_BOOL, "TRUE"}},
         0,
         DestroySpringFunction},
        oPrototype);
}

} // namespace

// Declared for ZMCID_3DENTITY with a targetable prototype. The modify, read and destroy blocks use
// ZMCID_BEOBJECT and no flags, as their spring comes from a pin and not from a target.
ZMObjectDeclaration *SetPhysicsSpringDeclaration() {
    return DeclarePhysicsBlock("Set Physics Spring", kSetSpringGuid,
                               "Creates a Physics Springs between two objects", "Physics/Creation",
                               ZMCID_3DENTITY, CreateSetSpringPrototype);
}

ZMObjectDeclaration *ModifyPhysicsSpringDeclaration() {
    return DeclarePhysicsBlock("Modify Physics Spring", kModifySpringGuid,
                               "Change dynamically the properties of the given physics spring",
                               "Physics/Modification", ZMCID_BEOBJECT, CreateModifySpringPrototype);
}

ZMObjectDeclaration *GetPhysicsSpringPropertiesDeclaration() {
    return DeclarePhysicsBlock("Get Physics Spring Properties", kGetSpringGuid,
                               "Get properties of a Physics Spring", "Physics/Modification", ZMCID_BEOBJECT,
                               CreateGetSpringPrototype);
}

ZMObjectDeclaration *DestroyPhysicsSpringDeclaration() {
    return DeclarePhysicsBlock("Destroy Physics Spring", kDestroySpringGuid,
                               "Destroy the given physics spring", "Physics/Destruction", ZMCID_BEOBJECT,
                               CreateDestroySpringPrototype);
}

} // namespace Physics
