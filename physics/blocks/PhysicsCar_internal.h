#pragma once
// "Physics Car": the state a block keeps for its car, the reading of its
// three configuration arrays, the setup that builds the car system and the
// frame step that drives it.

#include "physics/PhysicsRaycastCar.h"
#include "physics/blocks/Physics_internal.h"

class ZMDataArray;

namespace Physics {

// Inputs, outputs and parameters by position.
enum PhysicsCarPin {
    kCarOn = 0,
    kCarOff = 1,
    kCarForward = 2,
    kCarBackward = 3,
    kCarTurnLeft = 4,
    kCarTurnRight = 5,
    kCarHandbrake = 6,
    kCarBooster = 7,
    kCarGearUp = 8,
    kCarGearDown = 9,
    // Analog inputs.
    kCarAnalogHandbrake = 2,
    kCarAnalogBooster = 3,
    kCarAnalogGearUp = 4,
    kCarAnalogGearDown = 5,
    // Outputs.
    kCarExitOn = 0,
    kCarExitOff = 1,
    kCarGearUpOut = 2,
    kCarGearDownOut = 3,
    // Input parameters.
    kCarBodyArray = 0,
    kCarWheelArray = 1,
    kCarEngineArray = 2,
    kCarOffFlags = 3,
    kCarSkidArray = 4,
    // Output parameters.
    kCarSpeed = 0,
    kCarGear = 1,
    kCarRpm = 2,
    // Locals.
    kCarBuffer = 0,
    kCarUse = 1,
};

// "Use" bits.
constexpr ZMDWORD kCarAnalog = 1;
constexpr ZMDWORD kCarRaycast = 2;
constexpr ZMDWORD kCarAckermann = 4;
constexpr ZMDWORD kCarManual = 8;

constexpr ZMDWORD kCarFirstVersion = 0x00010000;
// From this version on the block has the skid output array.
constexpr ZMDWORD kCarSkidVersion = 0x00030000;
constexpr ZMDWORD kCarVersion = 0x00040000;

struct PhysicsCarState {
    PhysicsManager *manager = nullptr;
    kit::Id body = kit::kNoId;
    // Front-left, front-right, back-left, back-right.
    ZM3dEntity *wheels[kit::kCarWheels] = {};
    // The car system is the world's; found again by its id.
    kit::Id car = kit::kNoId;
    float ratios[5] = {3.8f, 2.2f, 1.3f, 1.0f, 0.8f};
    float frontShare = 0.2f;
    float torqueFactor = 0.12f;
    float upShift = 4000;
    float downShift = 1500;
    float maxSpeed = 180;
    float frontBrake = 0.5f;
    float rearBrake = 1.5f;
    float bodyMass = 0.6f;
    float frontWheelMass = 0.1f;
    float rearWheelMass = 0.1f;
    float tilt = -0.5f;
    float maxSteer = 0.7f;
    float steerReduction = 30;
    float steerSpeed = 0.0015f;
    float steerAngle = 0;
    int gear = 0;
    float wheelRadius = 0;
    bool handbrake = false;
    bool analog = false;
    bool raycast = false;
    bool ackermann = false;
    bool manual = false;
    float yawFactor = 2.5f;
    float cosAssist = 0;
    float slideFactor = 12.5f;
    float slideBonus = 15;
    float lowSpeedSquared = 100;
    int forwardBackward = 5;
};

// The fallbacks of the three arrays, row by row.
constexpr int kBodyColumns = 16;
constexpr int kWheelColumns = 12;
constexpr int kEngineColumns = 15;
extern const float kBodyFallbacks[kBodyColumns];
extern const float kWheelFallbacks[2][kWheelColumns];
extern const float kEngineFallbacks[kEngineColumns];
// The vector columns of the body array.
constexpr int kBodyRotationalDamping = 4;
constexpr int kBodyFactors = 5;
constexpr int kBodyMassShift = 6;
extern const YxVector kBodyVectorFallbacks[3];

// A number cell (a float or an integer column), else the fallback.
float ReadCell(const ZMDataArray *iArray, int iRow, int iColumn, float iFallback);
// A "Vector" parameter cell, else the fallback.
YxVector ReadVectorCell(const ZMDataArray *iArray, int iRow, int iColumn, const YxVector &iFallback);
// Into a "Vector" parameter cell only.
void WriteVectorCell(ZMDataArray *iArray, int iRow, int iColumn, const YxVector &iValue);
// The array an "Array" input names; null when none.
ZMDataArray *ReadArray(ZMBehavior *iBlock, int iPosition);

// Everything a car's arrays give: what the state keeps, and the values
// only the setup uses.
struct PhysicsCarArrays {
    float body[kBodyColumns];
    YxVector bodyVectors[3];
    float wheel[2][kWheelColumns];
    float engine[kEngineColumns];
};
PhysicsCarArrays ReadCarArrays(const ZMDataArray *iBody, const ZMDataArray *iWheel,
                               const ZMDataArray *iEngine);
// The state's values from the arrays.
void ApplyCarArrays(PhysicsCarState &oState, const PhysicsCarArrays &iArrays);

// The wheel position (0 to 3) a child's name gives, -1 for none.
int WheelPosition(const char *iName);
// A wheel's radius: its local box's maximum y times its local y scale.
float WheelRadius(ZM3dEntity *iWheel);

// Builds the car system: 0xA004 on failure, with nothing created when a
// wheel is missing.
int SetUpCar(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &ioState,
             const PhysicsCarArrays &iArrays);
// The world's car of the state, null when none (or gone).
kit::Car *CarOf(const PhysicsCarState &iState);
void DestroyCar(PhysicsCarState &ioState);

// One frame of driving on the car system; iRaycast is the same car when
// it is the library's raycast car.
void StepCar(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &ioState, kit::Car &ioCar,
             PhysicsRaycastCar *iRaycast);
// The engine speed of the wheels' rotation in the current gear.
float EstimatedRpm(const PhysicsCarState &iState, kit::Car &iCar);

// The state of a block, null when none.
PhysicsCarState *CarStateOf(const ZMBehavior *iBlock);

ZMObjectDeclaration *PhysicsCarDeclaration();

} // namespace Physics
