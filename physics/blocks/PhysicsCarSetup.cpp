// "Physics Car": its configuration arrays and the setup that physicalizes
// the body and the wheels and builds the car system.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "physics/PhysicsRaycastCar.h"
#include "physics/PhysicsWheeledCar.h"
#include "physics/blocks/PhysicsCar_internal.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Physics {

// Columns 4 to 6 hold zeros because they are vector columns: their real fallbacks are in
// kBodyVectorFallbacks, and nothing here reads body[4] to body[6].
const float kBodyFallbacks[kBodyColumns] = {0.6f,  0.4f,  1.0f,  0.1f, 0,     0,     0,     0.03f,
                                            -0.2f, -0.5f, -0.2f, 2.5f, 0.45f, 12.5f, 15.0f, 10.0f};
// The order follows body columns 4, 5 and 6: rotational damping, factors, mass shift.
// ReadCarArrays pairs entry v with column 4 + v.
const YxVector kBodyVectorFallbacks[3] = {YxVector(0.1f, 0.1f, 0.1f), YxVector(1, 1, 1),
                                          YxVector(0, -0.3f, 0)};
// Row 0 is the front axle and row 1 the back one, so a wheel i finds its row as i / 2.
const float kWheelFallbacks[2][kWheelColumns] = {
    {0.1f, 2.5f, 0.2f, 0, 0.02f, 0.9f, 14.0f, 5.0f, 0.2f, 6.0f, 15.0f, 0},
    {0.1f, 2.5f, 0.2f, 0, 0.02f, 1.7f, 10.0f, 3.0f, 0.2f, 6.0f, 3.0f, 0}};
// The last five values are the ratios. ApplyCarArrays copies them from column 10 on, so a column
// added before them shifts the gearbox.
const float kEngineFallbacks[kEngineColumns] = {0.7f, 30.0f, 0.0015f, 0.12f, 1500, 4000, 0.2f, 180,
                                                0.5f, 1.5f,  3.8f,    2.2f,  1.3f, 1.0f, 0.8f};

namespace {

// The maximum wheel speed's factor: km/h into the wheel's radians per
// second once divided by its size.
constexpr float kWheelSpeedFactor = 0.4458333f;
constexpr float kGravityFallback = 9.81f;

// A null array counts as having no cells, which lets callers pass on a missing input without
// testing it.
bool HasCell(const ZMDataArray *iArray, int iRow, int iColumn) {
    return iArray && iRow >= 0 && iRow < iArray->GetRowCount() && iColumn >= 0 &&
           iColumn < iArray->GetColumnCount();
}

// Physicalizes the wheel as a ball of its radius, unless it is already.
bool PhysicalizeWheel(PhysicsManager *iManager, ZM3dEntity *iWheel, const float (&iAxle)[kWheelColumns],
                      bool iFixed, std::string &ioGroup) {
    // An existing object keeps its own mass, friction and damping; the axle's values are not
    // applied to it.
    if (iManager->GetPhysicsObject(iWheel))
        return true;
    auto material = std::make_unique<kit::Material>();
    material->friction = iAxle[1];
    material->elasticity = iAxle[2];
    // The call takes a writable pointer, so it gets a copy and the caller's name stays the same
    // for the next wheel.
    std::string group = ioGroup;
    // The axle has one number for columns 4 and 5 where the body has a vector, so each is repeated
    // for the three axes. iFixed is set for the raycast car.
    return iManager->PhysicalizeEntity(iWheel, 0, nullptr, TRUE, 0, nullptr, WheelRadius(iWheel), "", nullptr,
                                       iFixed, std::move(material), iAxle[0], group.data(), FALSE, TRUE,
                                       iAxle[3], iAxle[4], iAxle[4], iAxle[4], iAxle[5], iAxle[5], iAxle[5],
                                       FALSE) != nullptr;
}

bool PhysicalizeBody(PhysicsManager *iManager, ZM3dEntity *iOwner, const PhysicsCarArrays &iArrays,
                     std::string &ioGroup) {
    if (iManager->GetPhysicsObject(iOwner))
        return true;
    // An owner without a current mesh makes the setup fail, since the body is built from that
    // mesh.
    ZMMesh *mesh = iOwner->GetCurrentMesh();
    if (!mesh)
        return false;
    XString surface;
    MakeSurfaceName(iOwner, surface);
    auto material = std::make_unique<kit::Material>();
    material->friction = iArrays.body[1];
    material->elasticity = iArrays.body[2];
    YxVector shift = iArrays.bodyVectors[2];
    const YxVector &damping = iArrays.bodyVectors[0];
    const YxVector &factors = iArrays.bodyVectors[1];
    std::string group = ioGroup;
    return iManager->PhysicalizeEntity(iOwner, 1, &mesh, FALSE, 0, nullptr, 0, surface.CStr(), &shift, FALSE,
                                       std::move(material), iArrays.body[0], group.data(), FALSE, TRUE,
                                       iArrays.body[3], damping.x, damping.y, damping.z, factors.x, factors.y,
                                       factors.z, FALSE) != nullptr;
}

// The owner and all four wheels must already have physics objects, and iState must hold the
// wheels, the maximum speed and the body mass: the records are used without a test.
kit::CarTemplate MakeTemplate(PhysicsManager *iManager, ZM3dEntity *iOwner, const PhysicsCarState &iState,
                              const PhysicsCarArrays &iArrays) {
    kit::World *world = iManager->GetWorld();
    PhysicsObject *record = iManager->GetPhysicsObject(iOwner);
    kit::CarTemplate t = kit::MakeCarTemplate(record->m_Body);
    for (int i = 0; i < kit::kCarWheels; ++i) {
        const float(&axle)[kWheelColumns] = iArrays.wheel[i / 2];
        kit::CarWheelTemplate &w = t.wheels[i];
        w.body = iManager->GetPhysicsObject(iState.wheels[i])->m_Body;
        // Friction is read back from the body instead of the array, because a wheel physicalized
        // earlier may have another material.
        kit::Material material;
        world->GetMaterial(w.body, material);
        w.friction = material.friction;
        world->GetCoreSize(w.body, w.size);
        w.grip = 1.0;
        YxVector at;
        // The position is taken in the owner's frame, then multiplied by the record's scale: x =
        // 0.8 with a scale of 2 gives 1.6.
        iState.wheels[i]->GetPosition(&at, iOwner);
        w.position = {at.x * record->m_Scale.x, at.y * record->m_Scale.y, at.z * record->m_Scale.z};
        w.stiffness = axle[6];
        w.damping = axle[7];
        w.restLength = axle[8];
        w.sideGrip = axle[9];
    }
    for (int axle = 0; axle < 2; ++axle) {
        t.antiRoll[axle] = iArrays.wheel[axle][10];
        // The left wheel stands for its axle: index 0 in front, index 2 at the back.
        const double size = t.wheels[axle * 2].size;
        // With a speed of 180 and a size of 0.3 this is 180 * 0.4458333 / 0.3, about 267.5. A size
        // of zero gives 0 instead of a division by zero.
        t.maxWheelSpeed[axle] = size > 0 ? iState.maxSpeed * kWheelSpeedFactor / size : 0;
    }
    const kit::Vector gravity = world->GetGravity();
    // Only the strength of gravity counts here, whatever its direction.
    const double g = std::sqrt(gravity.x * gravity.x + gravity.y * gravity.y + gravity.z * gravity.z);
    t.drag = iArrays.body[7];
    // With the fallbacks and a gravity of 9.81 this is 9.81 * 0.6 * -0.2, about -1.18; the sign
    // comes from the array.
    t.bodyForce = g * iState.bodyMass * iArrays.body[8];
    t.forceHeight = iArrays.body[10];
    return t;
}

} // namespace

// The fallback replaces a missing cell, a failed read or a column that is neither float nor
// integer. A stored 0 is a real value and is kept.
float ReadCell(const ZMDataArray *iArray, int iRow, int iColumn, float iFallback) {
    if (!HasCell(iArray, iRow, iColumn))
        return iFallback;
    const ZM_ARRAYTYPE type = iArray->GetColumnType(iColumn);
    if (type == ZMARRAYTYPE_FLOAT) {
        float value = iFallback;
        return iArray->GetElementValue(iRow, iColumn, &value) ? value : iFallback;
    }
    if (type == ZMARRAYTYPE_INT) {
        int value = 0;
        return iArray->GetElementValue(iRow, iColumn, &value) ? float(value) : iFallback;
    }
    return iFallback;
}

// Returns the cell itself, whose integer leads to the parameter's data. The column's type is
// tested before its GUID, and null means the cell must be left alone.
const int *VectorCell(const ZMDataArray *iArray, int iRow, int iColumn) {
    if (!HasCell(iArray, iRow, iColumn) || iArray->GetColumnType(iColumn) != ZMARRAYTYPE_PARAMETER ||
        iArray->GetColumnParameterGuid(iColumn) != GUID_VECTOR)
        return nullptr;
    const int *cell = iArray->GetElement(iRow, iColumn);
    int size = 0;
    // Only a cell of a vector's bytes is read or written, whatever it holds.
    return cell && ZMDataArrayParameterData(*cell, &size) && size == int(sizeof(YxVector)) ? cell : nullptr;
}

YxVector ReadVectorCell(const ZMDataArray *iArray, int iRow, int iColumn, const YxVector &iFallback) {
    const int *cell = VectorCell(iArray, iRow, iColumn);
    int size = 0;
    const void *data = cell ? ZMDataArrayParameterData(*cell, &size) : nullptr;
    // Starting from the fallback means a rejected cell needs no branch of its own.
    YxVector value = iFallback;
    if (data)
        std::memcpy(&value, data, sizeof(value));
    return value;
}

// A cell that VectorCell rejects is skipped silently, so an array with fewer or other columns does
// no harm to the caller.
void WriteVectorCell(ZMDataArray *iArray, int iRow, int iColumn, const YxVector &iValue) {
    if (VectorCell(iArray, iRow, iColumn))
        iArray->SetElementValue(iRow, iColumn, const_cast<YxVector *>(&iValue), sizeof(iValue));
}

ZMDataArray *ReadArray(ZMBehavior *iBlock, int iPosition) {
    if (!HasInput(iBlock, iPosition, GUID_DATAARRAY))
        return nullptr;
    return ZMDataArray::Cast(iBlock->GetInputParameterObject(iPosition));
}

// Fallbacks apply cell by cell: a null array gives them all, and a short one gives them just for
// the columns or rows it lacks.
PhysicsCarArrays ReadCarArrays(const ZMDataArray *iBody, const ZMDataArray *iWheel,
                               const ZMDataArray *iEngine) {
    PhysicsCarArrays a;
    for (int c = 0; c < kBodyColumns; ++c)
        a.body[c] = ReadCell(iBody, 0, c, kBodyFallbacks[c]);
    for (int v = 0; v < 3; ++v)
        a.bodyVectors[v] = ReadVectorCell(iBody, 0, kBodyRotationalDamping + v, kBodyVectorFallbacks[v]);
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < kWheelColumns; ++c)
            a.wheel[row][c] = ReadCell(iWheel, row, c, kWheelFallbacks[row][c]);
    for (int c = 0; c < kEngineColumns; ++c)
        a.engine[c] = ReadCell(iEngine, 0, c, kEngineFallbacks[c]);
    return a;
}

// Run this before SetUpCar, whose template reads maxSpeed and bodyMass from the state. The
// manager, the wheels, the car's id and the mode flags are left as they are.
void ApplyCarArrays(PhysicsCarState &oState, const PhysicsCarArrays &iArrays) {
    const float *b = iArrays.body;
    const float *e = iArrays.engine;
    oState.bodyMass = b[0];
    oState.tilt = b[9];
    oState.yawFactor = b[11];
    // The array gives an angle in radians; its cosine is stored so that Assist can compare it
    // directly with a dot product. 0.45 becomes about 0.90.
    oState.cosAssist = std::cos(b[12]);
    oState.slideFactor = b[13];
    oState.slideBonus = b[14];
    // Squared to be compared with a squared speed without a root: 10 becomes 100.
    oState.lowSpeedSquared = b[15] * b[15];
    oState.frontWheelMass = iArrays.wheel[0][0];
    oState.rearWheelMass = iArrays.wheel[1][0];
    oState.maxSteer = e[0];
    oState.steerReduction = e[1];
    oState.steerSpeed = e[2];
    oState.torqueFactor = e[3];
    oState.downShift = e[4];
    oState.upShift = e[5];
    oState.frontShare = e[6];
    oState.maxSpeed = e[7];
    oState.frontBrake = e[8];
    oState.rearBrake = e[9];
    for (int i = 0; i < 5; ++i)
        oState.ratios[i] = e[10 + i];
    // New values also restart the driving state: wheels straight, gear index 0, handbrake off.
    oState.steerAngle = 0;
    oState.gear = 0;
    oState.handbrake = false;
}

// The tag may stand anywhere in the name, in capitals, and the first match in list order wins:
// "Wheel_BL" gives 2, but "FRONT_BL" gives 1 because "FR" is tried before "BL". A null name gives
// -1.
int WheelPosition(const char *iName) {
    static const char *const kNames[kit::kCarWheels] = {"FL", "FR", "BL", "BR"};
    for (int i = 0; iName && i < kit::kCarWheels; ++i)
        if (std::strstr(iName, kNames[i]))
            return i;
    return -1;
}

// The absolute value keeps the radius positive under a negative scale; a null wheel gives 0.
float WheelRadius(ZM3dEntity *iWheel) {
    if (!iWheel)
        return 0;
    YxVector scale(1, 1, 1);
    iWheel->GetScale(&scale, TRUE);
    return std::fabs(iWheel->GetBoundingBox(TRUE).Max.y * scale.y);
}

kit::Car *CarOf(const PhysicsCarState &iState) {
    kit::World *world = iState.manager ? iState.manager->GetExistingWorld() : nullptr;
    return world && iState.car != kit::kNoId ? world->GetCar(iState.car) : nullptr;
}

// The world is asked first, so a car it no longer has is not destroyed again. The id is cleared in
// either case, which makes a second call harmless. Body and wheels stay physicalized.
void DestroyCar(PhysicsCarState &ioState) {
    if (CarOf(ioState))
        ioState.manager->GetExistingWorld()->Destroy(ioState.car);
    ioState.car = kit::kNoId;
}

// ioState.manager must be set, and ioState.raycast already chosen, since it decides both how the
// wheels are physicalized and which car is built.
int SetUpCar(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &ioState,
             const PhysicsCarArrays &iArrays) {
    ZM3dEntity *wheels[kit::kCarWheels] = {};
    for (int i = 0; i < iOwner->GetChildrenCount(); ++i) {
        ZM3dEntity *child = iOwner->GetChild(i);
        const int position = child ? WheelPosition(child->GetName()) : -1;
        // When two children match the same position, the first one is kept.
        if (position >= 0 && !wheels[position])
            wheels[position] = child;
    }
    for (ZM3dEntity *wheel : wheels)
        if (!wheel) {
            return ZMBR_TARGETERROR;
        }
    PhysicsManager *manager = ioState.manager;
    const XString shortName = MakeShortName(iOwner);
    // Body and wheels are all given this one group name.
    std::string group = shortName.CStr();
    if (!PhysicalizeBody(manager, iOwner, iArrays, group)) {
        return ZMBR_TARGETERROR;
    }
    ioState.body = manager->GetPhysicsObject(iOwner)->m_Body;
    for (int i = 0; i < kit::kCarWheels; ++i) {
        // A failure here leaves the body and the earlier wheels physicalized; a later attempt
        // accepts them as they are.
        if (!PhysicalizeWheel(manager, wheels[i], iArrays.wheel[i / 2], ioState.raycast, group)) {
            return ZMBR_TARGETERROR;
        }
        ioState.wheels[i] = wheels[i];
    }
    // The back-left wheel's radius serves all four in the torque formulas.
    ioState.wheelRadius = WheelRadius(wheels[2]);
    // This has to follow the loop above, as it reads the wheels' bodies and the stored wheel
    // pointers.
    const kit::CarTemplate carTemplate = MakeTemplate(manager, iOwner, ioState, iArrays);
    kit::World &world = *manager->GetWorld();
    kit::WorldCar *car = nullptr;
    if (ioState.raycast)
        car = new PhysicsRaycastCar(world, carTemplate, manager, iBlock, iArrays.wheel[0][11],
                                    iArrays.wheel[1][11], iArrays.body[7]);
    else
        car = new PhysicsWheeledCar(world, carTemplate, iBlock);
    // Without an id the car is deleted here. With one, the pointer is dropped and later calls find
    // the car through the world.
    if (car->GetId() == kit::kNoId) {
        delete car;
        return ZMBR_TARGETERROR;
    }
    ioState.car = car->GetId();
    iBlock->ActivateOutput(kCarExitOn);
    return ZMBR_OK;
}

} // namespace Physics
