// The blocks that turn a physicalized entity into a phantom: a plain one
// ("Convert To Phantom"), one with a force field ("Convert To ForceField")
// and a volume of fluid ("Convert To Buoyancy").

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "physics/PhysicsForceField.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>

namespace Physics {

namespace {

// Turns the body of a physicalized entity into a phantom and, for two of the blocks, attaches an
// effect to the cores the phantom tracks. StartConversion finds target, manager and record, and
// may end the call early; Convert then drops the old effects and makes the phantom. The new force
// field's id or the new buoyancy medium is stored in the record, where ReleaseFields clears it at
// the next conversion. Pins are read by index, in the order the prototypes declare them.
constexpr ZMGUID kConvertToPhantomGuid(0x70E3704A, 0x71F3624A);
constexpr ZMGUID kConvertToForceFieldGuid(0x1F58746A, 0x2CC96EAC);
constexpr ZMGUID kConvertToBuoyancyGuid(0x288A6E40, 0x132B4BFB);

// What a conversion acts on.
struct Conversion {
    // Plain pointers that this struct does not own. All three are set only when StartConversion
    // has returned kCreationProceeds; after another result the record, or more, may be null.
    PhysicsManager *manager = nullptr;
    PhysicsObject *record = nullptr;
    ZM3dEntity *target = nullptr;
};

// "In" off; without a target 0 (done), without a record the manager's
// warning and 1 (again next frame); else kCreationProceeds.
int StartConversion(ZMBehavior *iBlock, Conversion &oConversion) {
    // Off before the checks, so a retry next frame comes from the return value and not from the
    // input. The block thus waits until the entity has been physicalized, and "Out" stays silent
    // until then.
    iBlock->ActivateInput(0, FALSE);
    oConversion.target = TargetEntity(iBlock);
    oConversion.manager = Manager(iBlock->GetContext());
    if (!oConversion.target || !oConversion.manager)
        return ZMBR_OK;
    oConversion.record = oConversion.manager->GetPhysicsObject(oConversion.target, TRUE);
    return oConversion.record ? kCreationProceeds : ZMBR_ACTIVATENEXTFRAME;
}

// The body made a phantom of the template (tracking its objects and cores)
// after the record's force field and buoyancy are gone; null when the kit
// refuses.
kit::Phantom *Convert(const Conversion &iConversion, double iExtraExitRadius = 0) {
    // Only the plain phantom passes an extra exit radius; the force field and buoyancy blocks
    // leave it at 0.
    kit::World *world = iConversion.manager->GetWorld();
    // Comes first so that a second conversion replaces the old effect instead of adding to it. The
    // fields are gone even if the kit then refuses the phantom.
    iConversion.record->ReleaseFields(world);
    kit::PhantomTemplate phantomTemplate;
    // Tracking cores matters to the callers: phantom->Cores() is what the force field and the
    // buoyancy are given to act on.
    phantomTemplate.trackObjects = phantomTemplate.trackCores = true;
    phantomTemplate.extraExitRadius = iExtraExitRadius;
    kit::Id phantom = kit::kNoId;
    if (world->ConvertToPhantom(iConversion.record->m_Body, phantomTemplate, phantom) != kit::Result::Ok)
        return nullptr;
    // The kit reports the new phantom by id; this looks up the object the callers need.
    return world->FindPhantom(phantom);
}

kit::Vector KitPoint(const YxVector &iPoint) {
    return {iPoint.x, iPoint.y, iPoint.z};
}

// The vector made unit; false, and nothing written, for one without a length.
bool Normalized(const YxVector &iVector, kit::Vector &oUnit) {
    // Widening before the multiplication keeps large floats in range: 1e30 squared is 1e60, too
    // big for a float but not for a double.
    const double length = std::sqrt(double(iVector.x) * iVector.x + double(iVector.y) * iVector.y +
                                    double(iVector.z) * iVector.z);
    // Written as !(length > 0) so that NaN is rejected too; a test for length <= 0 would let it
    // through.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    // For (0,3,4) the length is 5 and the result (0, 0.6, 0.8).
    oUnit = {iVector.x / length, iVector.y / length, iVector.z / length};
    return true;
}

// The plain conversion: Convert's result is not needed, and "Out" fires whether or not the kit
// accepted the phantom.
int ConvertToPhantomFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Conversion conversion;
    const int start = StartConversion(block, conversion);
    if (start != kCreationProceeds)
        return start;
    // The fallback 0.5 repeats the default text of the prototype's only pin.
    Convert(conversion, ReadPin(block, 0, GUID_FLOAT, 0.5f));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Converts the body and then attaches a directed force field to the phantom. "Out" fires in each
// case past StartConversion, even if no field could be made.
int ConvertToForceFieldFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Conversion conversion;
    const int start = StartConversion(block, conversion);
    if (start != kCreationProceeds)
        return start;
    const YxVector local = ReadPin(block, 0, GUID_VECTOR, YxVector(0, 1, 0));
    // Stays the raw vector when there is no referential. TransformVector only turns it, so the
    // position of the referential has no influence, unlike in the buoyancy block.
    YxVector direction = local;
    if (ZM3dEntity *referential = ReadEntity(block, 1))
        referential->TransformVector(&direction, &local);
    const float strength = ReadPin(block, 2, GUID_FLOAT, 20.0f);
    // Done before the direction is examined, which is why an unusable direction still leaves a
    // phantom behind.
    kit::Phantom *phantom = Convert(conversion);
    kit::Vector unit;
    // A direction of no length has no unit vector: the phantom stays plain.
    if (!Normalized(direction, unit)) {
        block->GetContext()->OutputToConsoleExBeep(
            "%s", "Convert To ForceField: the force field direction has no length, "
                  "so the phantom has no force field");
    } else if (phantom) {
        // The field is built in the kit's world and then asked for its id. Without an id it is of
        // no use and is deleted here; otherwise the record keeps only the id, not the pointer.
        auto *field =
            new PhysicsForceField(*conversion.manager->GetWorld(), phantom->Cores(), unit, strength);
        if (field->GetId() == kit::kNoId)
            delete field;
        else
            conversion.record->m_ForceField = field->GetId();
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The three corners of the entity's local box on its bottom face, in world
// coordinates: minimum, maximum x, and maximum x and z.
void BottomCorners(ZM3dEntity *iEntity, kit::Vector (&oCorners)[3]) {
    // For a box from (-1,0,-2) to (1,3,2) the corners are (-1,0,-2), (1,0,-2) and (1,0,2). They go
    // through the entity's transform, so a tilted entity gives a tilted plane.
    const YxBbox &box = iEntity->GetBoundingBox(TRUE);
    const YxVector local[3] = {box.Min, YxVector(box.Max.x, box.Min.y, box.Min.z),
                               YxVector(box.Max.x, box.Min.y, box.Max.z)};
    for (int i = 0; i < 3; ++i) {
        YxVector world;
        iEntity->Transform(&world, &local[i]);
        oCorners[i] = KitPoint(world);
    }
}

// Reads pins 3 to 9; pins 0 to 2 describe the current and are read by the caller. The fallbacks
// repeat the prototype's defaults, so keep the two in step.
kit::BuoyancyTemplate ReadBuoyancyTemplate(ZMBehavior *iBlock) {
    kit::BuoyancyTemplate t;
    t.density = ReadPin(iBlock, 3, GUID_FLOAT, 0.01f);
    t.pressureFactor = ReadPin(iBlock, 4, GUID_FLOAT, 1.0f);
    t.frictionFactor = ReadPin(iBlock, 5, GUID_FLOAT, 0.05f);
    t.viscosityFactor = ReadPin(iBlock, 6, GUID_FLOAT, 0.01f);
    t.torqueFactor = ReadPin(iBlock, 7, GUID_FLOAT, 0.0f);
    t.suctionFactor = ReadPin(iBlock, 8, GUID_FLOAT, 0.1f);
    t.wing = ReadPin<BOOL>(iBlock, 9, GUID_BOOL, FALSE) != FALSE;
    return t;
}

// Gathers the fluid's surface, current and factors, converts the body, and creates the buoyancy
// last, since it needs the phantom's cores.
int ConvertToBuoyancyFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Conversion conversion;
    const int start = StartConversion(block, conversion);
    if (start != kCreationProceeds)
        return start;
    kit::Vector corners[3];
    BottomCorners(conversion.target, corners);
    const YxVector given = ReadPin(block, 0, GUID_VECTOR, YxVector(0, 0, 1));
    // With the referential unrotated at (10,0,0), the default (0,0,1) becomes (10,0,1). Its unit
    // vector is about (0.995, 0, 0.1), so the current runs mostly along x.
    YxVector direction = given;
    // As a point: the referential's position turns the current toward it.
    if (ZM3dEntity *referential = ReadEntity(block, 1))
        referential->Transform(&direction, &given);
    const double strength = ReadPin(block, 2, GUID_FLOAT, 1.0f);
    kit::Vector unit;
    kit::BuoyancyMedium medium;
    // No direction, no current (rather than one of NaN).
    if (Normalized(direction, unit))
        medium.current = {unit.x * strength, unit.y * strength, unit.z * strength};
    const kit::BuoyancyTemplate buoyancyTemplate = ReadBuoyancyTemplate(block);
    kit::Phantom *phantom = Convert(conversion);
    // Through writes the plane into medium.surface, so it must run before the medium is copied and
    // used below. The && skips it without a phantom. If it fails, the body stays a phantom without
    // buoyancy.
    if (phantom &&
        kit::FluidSurface::Through(corners[0], corners[2], corners[1], medium.surface) == kit::Result::Ok) {
        // The medium is stored together with the id of its buoyancy, which CreateBuoyancy writes
        // into the same object.
        auto owned = std::make_unique<PhysicsBuoyancyMedium>();
        owned->m_Medium = medium;
        conversion.manager->GetWorld()->CreateBuoyancy(buoyancyTemplate, phantom->Cores(), medium,
                                                       owned->m_Buoyancy);
        // Ownership passes to the record, and owned is null from here on. The medium therefore
        // outlives this call.
        conversion.record->m_BuoyancyMedium = std::move(owned);
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// The pin's index 0 is what ConvertToPhantomFunction reads.
ZMERROR CreateConvertToPhantomPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Convert To Phantom",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Extra Exit Radius", GUID_FLOAT, "0.5"}},
                                 kTargetable,
                                 ConvertToPhantomFunction},
                                oPrototype);
}

// Input order is direction, referential, strength, read as 0, 1 and 2.
ZMERROR CreateConvertToForceFieldPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Convert To ForceField",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Force Field Direction", GUID_VECTOR, "0,1,0"},
                                  {kInput, "Force Field Direction Ref", GUID_3DENTITY},
                                  {kInput, "Force Field Strength (m/s)", GUID_FLOAT, "20.0"}},
                                 kTargetable,
                                 ConvertToForceFieldFunction},
                                oPrototype);
}

// The pins from "Density" on are 3 to 9 in ReadBuoyancyTemplate. Inserting a pin before them
// shifts those indices and gives the factors the wrong values.
ZMERROR CreateConvertToBuoyancyPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype({"Convert To Buoyancy",
                                 {"In"},
                                 {"Out"},
                                 {{kInput, "Current Direction", GUID_VECTOR, "0,0,1"},
                                  {kInput, "Current Direction Ref", GUID_3DENTITY},
                                  {kInput, "Current Strength (m/s)", GUID_FLOAT, "1.0"},
                                  {kInput, "Density (kg/m^3)", GUID_FLOAT, "0.01"},
                                  {kInput, "Pressure Factor", GUID_FLOAT, "1.0"},
                                  {kInput, "Friction Factor", GUID_FLOAT, "0.05"},
                                  {kInput, "Viscosity Factor", GUID_FLOAT, ".01"},
                                  {kInput, "Torque Factor", GUID_FLOAT, "0.0"},
                                  {kInput, "Suction Factor", GUID_FLOAT, ".1"},
                                  {kInput, "Wing Behavior", GUID_BOOL, "FALSE"}},
                                 kTargetable,
                                 ConvertToBuoyancyFunction},
                                oPrototype);
}

} // namespace

// Has external linkage, as RegisterBehaviorDeclarations calls it from another source file. The
// GUID identifies the block, so two declarations must not share one.
ZMObjectDeclaration *ConvertToPhantomDeclaration() {
    return DeclarePhysicsBlock("Convert To Phantom", kConvertToPhantomGuid,
                               "Converts a physics objects to Phantom volume...", "Physics/Special",
                               ZMCID_3DENTITY, CreateConvertToPhantomPrototype);
}

ZMObjectDeclaration *ConvertToForceFieldDeclaration() {
    return DeclarePhysicsBlock("Convert To ForceField", kConvertToForceFieldGuid,
                               "Converts a physics objects to ForceField volume...", "Physics/Special",
                               ZMCID_3DENTITY, CreateConvertToForceFieldPrototype);
}

ZMObjectDeclaration *ConvertToBuoyancyDeclaration() {
    return DeclarePhysicsBlock("Convert To Buoyancy", kConvertToBuoyancyGuid,
                               "Converts a physics objects to buoyancy volume...", "Physics/Special",
                               ZMCID_3DENTITY, CreateConvertToBuoyancyPrototype);
}

} // namespace Physics
