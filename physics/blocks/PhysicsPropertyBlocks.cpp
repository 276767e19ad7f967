// The blocks that read and change a body's physical properties, the
// world's settings and the manager's debug drawing.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cstring>
#include <string>

namespace Physics {

namespace {

constexpr ZMGUID kModifyPropertiesGuid(0x5C5F42AA, 0x13264894);
constexpr ZMGUID kGetPropertiesGuid(0x19C263A9, 0x60D524CD);
constexpr ZMGUID kModifyGlobalsGuid(0x38A15C52, 0x581B7B9E);
constexpr ZMGUID kDebugRenderingGuid(0x5EAB4916, 0x440E3E54);

// "Just Change" bits.
constexpr ZMDWORD kFixed = 1;
// Bit i stands for input i of "Modify Physics Properties": friction is bit 1 and pin 1, mass bit 3
// and pin 3. The callback enables pins by this rule, so bits, pins and the names in the setting
// share one order.
constexpr ZMDWORD kFriction = 2;
constexpr ZMDWORD kElasticity = 4;
constexpr ZMDWORD kMass = 8;
constexpr ZMDWORD kCollisionGroup = 16;
constexpr ZMDWORD kEnableXFriction = 32;
constexpr ZMDWORD kXFriction = 64;
// 2 + 4 + 32 + 64 = 102: the four values that live in one kit::Material and are therefore read and
// written back together.
constexpr ZMDWORD kMaterialBits = kFriction | kElasticity | kEnableXFriction | kXFriction;
// Every entry but "Different X Friction"; the callback's fallback has them all.
constexpr ZMDWORD kDefaultChanges = 63;
constexpr ZMDWORD kAllChanges = 127;

// "Physics Object Type" values.
enum PhysicsObjectType { kNotPhysicalized, kSolid, kPhantom, kForceField, kBuoyancy };

// Bounds of the simulation step, the inverses of the 200 and 10 named on the "Simulation Rate"
// pin: 1 / 200 = 0.005 and 1 / 10 = 0.1.
constexpr float kShortestStep = 0.005f;
constexpr float kLongestStep = 0.1f;

// The size passed counts the terminating zero, so "abc" is written as 4 bytes. An output whose
// type is not a string is left untouched.
void WriteText(ZMBehavior *iBlock, int iPosition, const std::string &iText) {
    if (IsOfType(iBlock->GetContext(), iBlock->GetOutputParameter(iPosition), GUID_STRING))
        iBlock->SetOutputParameterValue(iPosition, iText.c_str(), int(iText.size() + 1));
}

// The target's record, with the manager's warning when it has none.
PhysicsObject *TargetRecord(ZMBehavior *iBlock, PhysicsManager *&oManager) {
    // Set even when no record is found, so callers can declare the pointer without a value. A
    // non-null record in turn means that the manager is non-null.
    oManager = Manager(iBlock->GetContext());
    return oManager ? oManager->GetPhysicsObject(TargetEntity(iBlock), TRUE) : nullptr;
}

// Overwrites just the selected fields; the rest keep what the caller loaded. The numbers given to
// ReadPin are its fallbacks and are separate from the pins' defaults in the prototype.
void ChangeMaterial(ZMBehavior *iBlock, ZMDWORD iChanges, kit::Material &ioMaterial) {
    if (iChanges & kFriction)
        ioMaterial.friction = ReadPin(iBlock, 1, GUID_FLOAT, 0.4f);
    if (iChanges & kElasticity)
        ioMaterial.elasticity = ReadPin(iBlock, 2, GUID_FLOAT, 0.5f);
    if (iChanges & kEnableXFriction)
        ioMaterial.differentXFriction = ReadPin<BOOL>(iBlock, 5, GUID_BOOL, FALSE) != FALSE;
    if (iChanges & kXFriction)
        ioMaterial.xFriction = ReadPin(iBlock, 6, GUID_FLOAT, 0.0f);
}

// Applies the properties whose bits are set in "Just Change" and leaves the others alone. A mask
// of 9, for instance, sets the fixed state and the mass (1 + 8) but touches neither material nor
// collision group. Without a record it returns a target error and "Out" does not fire.
int ModifyPropertiesFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager;
    PhysicsObject *record = TargetRecord(block, manager);
    if (!record)
        return ZMBR_TARGETERROR;
    kit::World *world = manager->GetWorld();
    const kit::Id body = record->m_Body;
    // When the setting can't be read, the fallback 63 leaves bit 6 clear, so the different X
    // friction is not written.
    const ZMDWORD changes = ReadSetting<ZMDWORD>(block, 0, GUID_INT, kDefaultChanges);
    if (changes & kFixed)
        world->SetFixed(body, ReadPin<BOOL>(block, 0, GUID_BOOL, FALSE) != FALSE);
    if (changes & kMaterialBits) {
        // Read, change, write back: SetMaterial takes the whole material, so starting from the
        // body's current one keeps the fields whose bits are clear.
        kit::Material material;
        world->GetMaterial(body, material);
        ChangeMaterial(block, changes, material);
        world->SetMaterial(body, material);
        // The record can point to a material of its own. It is brought in line here so that it
        // does not differ from what the world was just given.
        if (record->m_Material)
            *record->m_Material = material;
    }
    if (changes & kMass)
        world->ChangeMass(body, ReadPin(block, 3, GUID_FLOAT, 1.0f));
    if (changes & kCollisionGroup) {
        // The kit holds at most 8 characters: a longer group is cut, as at physicalization.
        const char *group = ReadText(block, 4);
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid for the whole call; storing that pointer for later use would leave it dangling.
        // Without a text, null is passed instead of an empty group.
        world->SetCollisionGroup(body, group ? std::string(group).substr(0, kit::kCollisionGroupSize).c_str()
                                             : nullptr);
    }
    // The refreshes come after the setters they cover, so they see the new values. A mask of 0
    // reaches neither of them.
    if (changes & (kFixed | kMaterialBits))
        world->RefreshCore(body);
    if (changes & (kMass | kCollisionGroup))
        world->RefreshCore(body);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Keeps the enabled pins in step with the "Just Change" setting. It acts on loading and on edited
// settings; other messages return at once.
int ModifyPropertiesCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_LOAD &&
        iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    const ZMDWORD changes = ReadSetting<ZMDWORD>(block, 0, GUID_INT, kAllChanges);
    // Bit i enables pin i: with 63, (63 >> 6) & 1 is 0, so the seventh pin is disabled and the
    // first six are enabled. The i < 32 test comes first because shifting a 32-bit value by 32 or
    // more is undefined; pins beyond that are disabled.
    for (int i = 0; i < block->GetInputParameterCount(); ++i)
        block->GetInputParameter(i)->Enable(i < 32 && ((changes >> i) & 1));
    return ZMBR_OK;
}

// The functions address these pins by position, and the position is also the bit number in the
// setting. Inserting or moving an input means changing the constants, the ReadPin calls and the
// setting's list of names too.
ZMERROR CreateModifyPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Modify Physics Properties",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Fixed", GUID_BOOL, "FALSE"},
                                  {kInput, "Friction", GUID_FLOAT, "0.7"},
                                  {kInput, "Elasticity", GUID_FLOAT, "0.4"},
                                  {kInput, "Mass", GUID_FLOAT, "1.0"},
                                  {kInput, "Collision Group", GUID_STRING},
                                  {kInput, "Enable Diff X Friction", GUID_BOOL, "FALSE"},
                                  {kInput, "Different X Friction", GUID_FLOAT, "0.0"},
                                  {kSetting, "Just Change", PHYSICS_PROPERTYFLAGS_GUID,
                                   "Fixed,Friction,Elasticity,Mass,Collision_Group,Enable Different X "
                                   "Friction,Different X Friction"}},
                                 kTargetable,
                                 ModifyPropertiesFunction,
                                 ModifyPropertiesCallback},
                                oPrototype);
}

// The first match wins, so the order of the tests matters: a record with a buoyancy medium is
// reported as buoyancy even if it also has a force field or its body is a phantom. "Solid" is what
// remains. The world is not used for a null record and may then be null as well.
int TypeOf(const PhysicsObject *iRecord, kit::World *iWorld) {
    if (!iRecord)
        return kNotPhysicalized;
    if (iRecord->m_BuoyancyMedium)
        return kBuoyancy;
    if (iRecord->m_ForceField != kit::kNoId)
        return kForceField;
    kit::Id phantom = kit::kNoId;
    iWorld->GetPhantom(iRecord->m_Body, phantom);
    return phantom != kit::kNoId ? kPhantom : kSolid;
}

// Divides the surface's centre by the record's scale, axis by axis, which takes the scale out of
// the result: a centre at x = 3 under a scale of 2 gives 1.5. A record without a surface reports
// the origin.
YxVector MassCentreOf(const PhysicsObject &iRecord) {
    if (!iRecord.m_Surface)
        return YxVector(0, 0, 0);
    const kit::Vector centre = iRecord.m_Surface->GetMassCentre();
    const YxVector &scale = iRecord.m_Scale;
    return YxVector(float(centre.x) / scale.x, float(centre.y) / scale.y, float(centre.z) / scale.z);
}

// Reads the target's properties from the world and writes them to the pins. The collected values
// go out just before "Out" fires; the type is the exception and goes out first.
int GetPropertiesFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager;
    PhysicsObject *record = TargetRecord(block, manager);
    kit::World *world = record ? manager->GetWorld() : nullptr;
    // Written before the early return, so that a target without a record still gets a type,
    // kNotPhysicalized, along with the error. The other pins keep their former values in that
    // case.
    WritePin(block, 6, PHYSICS_OBJECTTYPE_GUID, TypeOf(record, world));
    if (!record)
        return ZMBR_TARGETERROR;
    // The locals below start with defined values, so a getter that leaves its argument alone does
    // not put garbage on a pin.
    bool fixed = false;
    world->IsFixed(record->m_Body, fixed);
    kit::Material material;
    world->GetMaterial(record->m_Body, material);
    double mass = 0;
    world->GetMass(record->m_Body, mass);
    // Exactly as long as the longest group, with no room for a terminator: a full group fills all
    // of it. That is why the length is taken below with strnlen, bounded by the array, and not
    // with strlen.
    char group[kit::kCollisionGroupSize] = {};
    world->GetCollisionGroup(record->m_Body, group);
    // BOOL is named explicitly because the pin holds that type; deduction from `fixed` would pick
    // the one-byte bool.
    WritePin<BOOL>(block, 0, GUID_BOOL, fixed);
    WritePin(block, 1, GUID_FLOAT, float(material.friction));
    WritePin(block, 2, GUID_FLOAT, float(material.elasticity));
    WritePin(block, 3, GUID_FLOAT, float(mass));
    WriteText(block, 4, std::string(group, strnlen(group, sizeof(group))));
    WritePin(block, 5, GUID_VECTOR, MassCentreOf(*record));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateGetPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Get Physics Properties",
                                 {"In"},
                                 {"Out"},
                                 {{kOutput, "Fixed", GUID_BOOL},
                                  {kOutput, "Friction", GUID_FLOAT},
                                  {kOutput, "Elasticity", GUID_FLOAT},
                                  {kOutput, "Mass", GUID_FLOAT},
                                  {kOutput, "Collision Group", GUID_STRING},
                                  {kOutput, "Mass Center", GUID_VECTOR},
                                  {kOutput, "Type", PHYSICS_OBJECTTYPE_GUID}},
                                 kTargetable,
                                 GetPropertiesFunction},
                                oPrototype);
}

// Works on the manager and its world, not on a target. Every run writes all the settings, so a pin
// left alone applies its current value again rather than keeping what the world had.
int ModifyGlobalsFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    PhysicsManager *manager = Manager(block->GetContext());
    if (!manager)
        return ZMBR_GENERICERROR;
    const YxVector gravity = ReadPin(block, 0, GUID_VECTOR, YxVector(0, -9.81f, 0));
    const float factor = ReadPin(block, 1, GUID_FLOAT, 1.0f);
    const float rate = ReadPin(block, 2, GUID_FLOAT, 66.0f);
    // The rate becomes a step length and is then clamped: 66 gives about 0.0152 and is kept, 500
    // gives 0.002 and becomes 0.005, 5 gives 0.2 and becomes 0.1. A rate of 0 divides to infinity
    // in IEEE floats and also ends at 0.1.
    float step = 1.0f / rate;
    if (step < kShortestStep)
        step = kShortestStep;
    if (step > kLongestStep)
        step = kLongestStep;
    // The pin asks to stop, the manager's flag says to store, hence the negation further down: the
    // default FALSE leaves storing on.
    const BOOL stopStoring = ReadPin<BOOL>(block, 3, GUID_BOOL, FALSE);
    // The manager holds the factor scaled by 0.001, so the pin's default 1 is stored as 0.001 and
    // 2 as 0.002. Code reading m_TimeFactor must expect the scaled value.
    manager->m_TimeFactor = factor * 0.001f;
    // The fallback is the present value, so a pin that can't be read leaves the flag as it is.
    manager->m_ForceRebuildSurfaces = ReadPin(block, 4, GUID_BOOL, manager->m_ForceRebuildSurfaces);
    kit::World *world = manager->GetWorld();
    world->SetGravity({gravity.x, gravity.y, gravity.z});
    world->SetStepLength(double(step));
    manager->m_StoreDebugInfo = !stopStoring;
    // Comes last, after the new settings are stored, and runs on each activation while the pin is
    // TRUE.
    if (ReadPin<BOOL>(block, 5, GUID_BOOL, FALSE))
        manager->OnPostReset();
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateModifyGlobalsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Modify Physics Globals",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Gravity", GUID_VECTOR, "0,-9.81,0"},
                                  {kInput, "Physics Time Factor", GUID_FLOAT, "1"},
                                  {kInput, "Simulation Rate [10-200]", GUID_FLOAT, "66"},
                                  {kInput, "Stop Storing Debug Info", GUID_BOOL, "FALSE"},
                                  {kInput, "Force Rebuild Surfaces", GUID_BOOL, "FALSE"},
                                  {kInput, "Unphysicalize Everything", GUID_BOOL, "FALSE"}},
                                 0,
                                 ModifyGlobalsFunction},
                                oPrototype);
}

// Just stores what to draw and with which material; nothing is drawn here. Without a manager the
// block does nothing and still fires "Out", unlike "Modify Physics Globals", which returns an
// error.
int DebugRenderingFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    if (PhysicsManager *manager = Manager(block->GetContext())) {
        manager->m_DebugFlags = ReadPin<ZMDWORD>(block, 0, GUID_INT, 3);
        // The material is kept as an id, not as a pointer, with -1 as the fallback when the pin
        // gives none.
        manager->m_DebugMaterialId = ReadPin<ZM_ID>(block, 1, GUID_MATERIAL, ZM_ID(-1));
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMERROR CreateDebugRenderingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype(
        {"Physics Debug Rendering",
         {"In"},
         {"Out"},
         {{kInput, "Show", PHYSICS_DEBUGFLAGS_GUID, "Physics Springs,Physics Surfaces"},
          {kInput, "Physics Surfaces Rendering Material", GUID_MATERIAL}},
         0,
         DebugRenderingFunction},
        oPrototype);
}

} // namespace

ZMObjectDeclaration *ModifyPhysicsPropertiesDeclaration() {
    return DeclarePhysicsBlock("Modify Physics Properties", kModifyPropertiesGuid,
                               "Change dynamic properties of the physicallized object",
                               "Physics/Modification", ZMCID_3DENTITY, CreateModifyPropertiesPrototype);
}

ZMObjectDeclaration *GetPhysicsPropertiesDeclaration() {
    return DeclarePhysicsBlock("Get Physics Properties", kGetPropertiesGuid,
                               "Get dynamic properties of the physicallized object", "Physics/Control",
                               ZMCID_3DENTITY, CreateGetPropertiesPrototype);
}

// This block and the debug one are declared for ZMCID_BEOBJECT and have 0 as prototype flags: they
// act on the manager, so they need no target with a body.
ZMObjectDeclaration *ModifyPhysicsGlobalsDeclaration() {
    return DeclarePhysicsBlock("Modify Physics Globals", kModifyGlobalsGuid,
                               "Modifies globals settings of the physics world", "Physics/Modification",
                               ZMCID_BEOBJECT, CreateModifyGlobalsPrototype);
}

ZMObjectDeclaration *PhysicsDebugRenderingDeclaration() {
    return DeclarePhysicsBlock("Physics Debug Rendering", kDebugRenderingGuid,
                               "Enables/Disables the rendering of physics stuffs", "Physics/Special",
                               ZMCID_BEOBJECT, CreateDebugRenderingPrototype);
}

} // namespace Physics
