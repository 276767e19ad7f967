// "Physics Car": one frame of driving. The driver's inputs become the
// steering angle, the throttle and the brake; the gearbox follows the
// engine speed; the torques go to the wheels; the tilt and the skids are
// reported.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMDataArray.h"
#include "physics/PhysicsRaycastCar.h"
#include "physics/blocks/PhysicsCar_internal.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Physics {

namespace {

// The wheels' summed rotation speed into the engine's: 1/(8π), the mean
// of the four in turns per second.
constexpr float kTurnsPerRadian = 0.039788734f;
// Added to the throttle, not multiplied: the booster alone drives forward with 3, and together
// with "backward" it still gives 2.
constexpr float kBoost = 3.0f;
// Below this speed a throttle against the motion reverses instead of braking.
constexpr float kReverseSpeed = 4.0f;
constexpr float kHoldBrake = 0.05f;
constexpr float kHandbrake = 0.4f;
constexpr float kTorqueScale = 42000.0f;
constexpr float kTwoPi = 6.2831853f;
// The last index of the state's five ratios; a higher value would read past that array.
constexpr int kTopGear = 4;

// Whether the input is active, switching it off when it is.
bool TakeInput(ZMBehavior *iBlock, int iPosition) {
    // The count is tested first because the set of inputs depends on the block's mode. Switching
    // the input off means it has to be activated again to count in the next frame.
    if (iPosition >= iBlock->GetInputCount() || !iBlock->IsInputActive(iPosition))
        return false;
    iBlock->ActivateInput(iPosition, FALSE);
    return true;
}

// Without a world the standard 9.81 is used, so the brake and down forces keep a sensible size.
float GravityLength(const PhysicsCarState &iState) {
    kit::World *world = iState.manager->GetExistingWorld();
    const kit::Vector g = world ? world->GetGravity() : kit::Vector{0, -9.81, 0};
    return float(std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z));
}

void Steer(ZMBehavior *iBlock, PhysicsCarState &s, float iSpeed, float iDt) {
    // The analog turn sets the angle directly, while the digital inputs move it step by step over
    // time.
    if (s.analog) {
        const float turn = ReadPin(iBlock, s.forwardBackward + 1, GUID_FLOAT, 0.0f);
        s.steerAngle = std::clamp(turn, -1.0f, 1.0f) * s.maxSteer;
    } else {
        float sum = 0;
        if (TakeInput(iBlock, kCarTurnRight))
            sum += s.steerSpeed;
        if (TakeInput(iBlock, kCarTurnLeft))
            sum -= s.steerSpeed;
        // Left and right together cancel to 0 and so let the wheels return to the middle.
        if (sum != 0) {
            s.steerAngle += sum * iDt;
        } else if (iBlock->GetVersion() <= kCarFirstVersion) {
            // Blocks of the first version return by a share of the angle: from 0.3, with a steer
            // speed of 0.0015 and a step of 16, to 0.2856. It slows down near the middle.
            s.steerAngle -= s.steerAngle * s.steerSpeed * iDt * 2;
        } else {
            // Later versions return at a constant rate: the same 0.3 goes to 0.276, and an angle
            // smaller than the step stops at 0 instead of crossing over.
            const float back = s.steerSpeed * iDt;
            s.steerAngle =
                s.steerAngle > 0 ? std::max(s.steerAngle - back, 0.0f) : std::min(s.steerAngle + back, 0.0f);
        }
    }
    // The limit falls with speed down to a tenth of the maximum. With the fallbacks 0.7 and 30 it
    // is 0.385 at speed 15, 0.07 at 30, and stays there beyond.
    const float smallest = 0.1f * s.maxSteer;
    float limit = s.maxSteer + (smallest - s.maxSteer) / s.steerReduction * iSpeed;
    limit = std::max(limit, smallest);
    // The absolute values keep the lower bound below the upper one, which std::clamp requires,
    // even for a negative maximum.
    s.steerAngle = std::clamp(s.steerAngle, -std::fabs(limit), std::fabs(limit));
}

void ShiftGears(ZMBehavior *iBlock, PhysicsCarState &s, kit::Car &iCar, float &ioRpm) {
    if (s.manual) {
        const int up = s.analog ? kCarAnalogGearUp : kCarGearUp;
        const int down = s.analog ? kCarAnalogGearDown : kCarGearDown;
        if (TakeInput(iBlock, up))
            s.gear = std::min(s.gear + 1, kTopGear);
        if (TakeInput(iBlock, down))
            s.gear = std::max(s.gear - 1, 0);
        // The speed passed in was for the old gear, so it is worked out again for the "RPM"
        // output.
        ioRpm = EstimatedRpm(s, iCar);
        return;
    }
    // Several gears may change in one frame, each activating the output. With the fallback ratios,
    // 5000 in gear 1 becomes about 2955 in gear 2 and the loop stops.
    while (ioRpm > s.upShift && s.gear < kTopGear) {
        ++s.gear;
        iBlock->ActivateOutput(kCarGearUpOut);
        ioRpm = EstimatedRpm(s, iCar);
    }
    // This runs after shifting up, so the two limits must lie far enough apart or it would undo
    // that shift. 1000 in gear 3 becomes 1300, then 2200 in gear 1.
    while (ioRpm < s.downShift && s.gear >= 1) {
        --s.gear;
        iBlock->ActivateOutput(kCarGearDownOut);
        ioRpm = EstimatedRpm(s, iCar);
    }
}

kit::Vector ToKit(const YxVector &v) {
    return {v.x, v.y, v.z};
}

// The raycast car's help on the ground: a yaw push into the turn while the
// car runs near its heading, and a push forward that grows with the slide.
void Assist(ZM3dEntity *iOwner, PhysicsCarState &s, PhysicsRaycastCar &iCar, float iThrottle, float iDt) {
    kit::World *world = s.manager->GetExistingWorld();
    kit::Vector v;
    if (!world || world->GetSpeed(s.body, v) != kit::Result::Ok)
        return;
    const float q = float(v.x * v.x + v.y * v.y + v.z * v.z);
    // Stored before the early return below, so the car also gets the value when it is nearly
    // standing.
    iCar.m_SquaredSpeed = q;
    // Nearly at rest the direction of motion means little, and the cosine below would divide by
    // almost nothing.
    if (q <= 0.1f)
        return;
    YxVector forward;
    const YxVector z(0, 0, 1);
    iOwner->TransformVector(&forward, &z);
    // The owner's scale can change the length of the transformed axis, so it is divided out
    // together with the speed.
    const float length =
        std::sqrt(q) * std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    float d = length > 0 ? float(v.x * forward.x + v.y * forward.y + v.z * forward.z) / length : 1;
    // The yaw push stops once the motion leaves the heading by more than the assist angle. The
    // cosine keeps its sign, so driving backwards gets none.
    const float e = d > s.cosAssist ? s.yawFactor * s.steerSpeed * s.bodyMass : 0;
    world->AddRotationChange(s.body, {0, e * s.steerAngle * iDt, 0});
    // Rounding can push the cosine slightly past 1, where std::acos gives NaN.
    d = std::clamp(d, -1.0f, 1.0f);
    // The slide angle runs from 0 to a quarter turn, forwards or backwards alike. A cosine of 0.8
    // gives about 0.64, times 12.5 about 8.
    float push = std::acos(std::fabs(d)) * s.slideFactor;
    if (q < s.lowSpeedSquared)
        push += s.slideBonus;
    const YxVector local(0, 0, push * s.wheelRadius * s.bodyMass * iThrottle * iDt);
    YxVector change;
    iOwner->TransformVector(&change, &local);
    world->AddSpeedChange(s.body, ToKit(change));
}

void SetTorques(PhysicsCarState &s, kit::Car &iCar, float iThrottle, float iBrake) {
    // Throttle takes precedence: the brake value is ignored whenever the throttle is not zero.
    if (iThrottle != 0) {
        // The wheel radius divides here and multiplies again in the loop, so it cancels out, but
        // neither it nor upShift may be zero.
        const float m = s.ratios[s.gear] * s.torqueFactor * s.ratios[0] * iThrottle * kTorqueScale /
                        (s.upShift * s.wheelRadius * kTwoPi);
        for (int i = 0; i < kit::kCarWheels; ++i) {
            // A front share of 0.2 leaves 0.8 to the back axle; the 0.5 below splits each share
            // over two wheels. Forward throttle gives a negative torque.
            const float share = i < 2 ? s.frontShare : 1 - s.frontShare;
            iCar.SetTorque(i, share * s.wheelRadius * m * -0.5f);
        }
        return;
    }
    if (iBrake == 0)
        return;
    // The braking force is a part of the car's whole weight: with the fallback masses, 9.81 *
    // ((0.1 + 0.1) * 2 + 0.6) * 0.05 is about 0.49.
    const float b = GravityLength(s) * ((s.frontWheelMass + s.rearWheelMass) * 2 + s.bodyMass) * iBrake;
    for (int i = 0; i < kit::kCarWheels; ++i) {
        const float speed = float(iCar.GetWheelRotationSpeed(i));
        float torque = (i < 2 ? s.frontBrake : s.rearBrake) * s.wheelRadius * b * 0.5f;
        // The torque opposes the rotation. A wheel that hardly turns gets none, as its sign would
        // flip from frame to frame.
        if (std::fabs(speed) < 0.1f)
            torque = 0;
        else if (speed > 0)
            torque = -torque;
        iCar.SetTorque(i, torque);
    }
}

void WriteCellFloat(ZMDataArray *iArray, int iRow, int iColumn, float iValue) {
    if (iColumn < iArray->GetColumnCount() && iArray->GetColumnType(iColumn) == ZMARRAYTYPE_FLOAT &&
        iRow < iArray->GetRowCount())
        iArray->SetElementValue(iRow, iColumn, &iValue, sizeof(iValue));
}

void ReportSkids(ZMBehavior *iBlock, ZM3dEntity *iOwner, kit::Car &iCar, PhysicsRaycastCar *iRaycast) {
    ZMDataArray *array = iBlock->GetVersion() >= kCarSkidVersion ? ReadArray(iBlock, kCarSkidArray) : nullptr;
    if (!array)
        return;
    kit::SkidRecord records[kit::kCarWheels];
    iCar.GetSkidRecords(records);
    YxVector up;
    const YxVector y(0, 1, 0);
    iOwner->TransformVector(&up, &y);
    // A short array receives as many wheels as it has rows.
    for (int row = 0; row < kit::kCarWheels && row < array->GetRowCount(); ++row) {
        WriteCellFloat(array, row, 0, records[row].skid);
        const YxVector point(records[row].point[0], records[row].point[1], records[row].point[2]);
        WriteVectorCell(array, row, 1, point);
        // The wheeled car has no ground normal to give here, so the body's up direction is written
        // instead and column 3 stays untouched.
        if (!iRaycast) {
            WriteVectorCell(array, row, 2, up);
            continue;
        }
        const kit::RaycastWheel &w = iRaycast->WheelState(row);
        const YxVector normal(float(w.groundNormal.x), float(w.groundNormal.y), float(w.groundNormal.z));
        WriteVectorCell(array, row, 2, normal);
        WriteCellFloat(array, row, 3, float(w.groundFriction));
    }
}

} // namespace

// Absolute speeds are summed, so reversing counts as well. Four wheels at 50 in gear 1 give 200 *
// 0.0397887 * 3.8 * 60 * 2.2, about 3992.
float EstimatedRpm(const PhysicsCarState &iState, kit::Car &iCar) {
    float sum = 0;
    for (int i = 0; i < kit::kCarWheels; ++i)
        sum += std::fabs(float(iCar.GetWheelRotationSpeed(i)));
    const float w = sum * kTurnsPerRadian * iState.ratios[0] * 60;
    return w * iState.ratios[iState.gear];
}

// The order matters: throttle and brake are settled first, then the gear, whose ratio SetTorques
// uses, and the car is updated once steering, torques and down force are set.
void StepCar(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &s, kit::Car &ioCar,
             PhysicsRaycastCar *iRaycast) {
    const float dt = s.manager->m_StepTime;
    const float speed = float(ioCar.GetBodySpeed(2));
    WritePin(iBlock, kCarSpeed, GUID_FLOAT, speed);
    Steer(iBlock, s, speed, dt);
    if (s.ackermann) {
        ioCar.SetAckermannSteering(s.steerAngle);
    } else {
        ioCar.SetSteering(1, s.steerAngle);
        ioCar.SetSteering(0, s.steerAngle);
    }
    // The input is consumed each frame, so the handbrake holds only while it keeps being
    // activated. The flag makes the back wheels lock and release once per change.
    if (TakeInput(iBlock, s.analog ? kCarAnalogHandbrake : kCarHandbrake)) {
        if (!s.handbrake) {
            ioCar.Lock(2);
            ioCar.Lock(3);
            s.handbrake = true;
        }
    } else if (s.handbrake) {
        ioCar.Release(2);
        ioCar.Release(3);
        s.handbrake = false;
    }
    const float boost = TakeInput(iBlock, s.analog ? kCarAnalogBooster : kCarBooster) ? kBoost : 0;
    float throttle = 0;
    if (s.analog) {
        throttle = ReadPin(iBlock, s.forwardBackward, GUID_FLOAT, 0.0f);
    } else {
        if (TakeInput(iBlock, kCarForward))
            throttle += 1.0f;
        if (TakeInput(iBlock, kCarBackward))
            throttle -= 1.0f;
    }
    throttle += boost;
    float brake = 0;
    // Throttle against the motion brakes while the car is fast: throttle -1 at speed 10 becomes
    // brake 1 and throttle 0.
    if (throttle * -speed > 0 && std::fabs(speed) > kReverseSpeed) {
        brake = std::fabs(throttle);
        throttle = 0;
    }
    // A slow car without throttle is held by a light brake so that it does not creep.
    if (std::fabs(speed) < kReverseSpeed && std::fabs(throttle) < 0.1f) {
        throttle = 0;
        brake = kHoldBrake;
    }
    // Above the maximum, 180 / 3.6 = 50 with the fallback, forward throttle is replaced by the
    // light brake.
    if (std::fabs(speed) > s.maxSpeed / 3.6f && throttle > 0) {
        throttle = 0;
        brake = kHoldBrake;
    }
    if (iRaycast)
        iRaycast->TestDriveWheelSpin(throttle);
    float rpm = EstimatedRpm(s, ioCar);
    ShiftGears(iBlock, s, ioCar, rpm);
    WritePin(iBlock, kCarGear, GUID_INT, s.gear);
    WritePin(iBlock, kCarRpm, GUID_FLOAT, rpm);
    // Replaces any brake worked out above, but SetTorques uses it only when the throttle is zero.
    if (s.handbrake)
        brake = kHandbrake;
    if (iRaycast && iRaycast->BackWheelsOnGround())
        Assist(iOwner, s, *iRaycast, throttle, dt);
    SetTorques(s, ioCar, throttle, brake);
    YxVector up;
    const YxVector y(0, 1, 0);
    iOwner->TransformVector(&up, &y);
    // An up component below 0.5 means the body leans more than 60 degrees. Otherwise 0 is passed,
    // which clears the force of an earlier frame.
    ioCar.SetDownForce(std::fabs(up.y) < 0.5f ? GravityLength(s) * s.tilt * s.bodyMass : 0);
    ioCar.Update();
    ReportSkids(iBlock, iOwner, ioCar, iRaycast);
}

} // namespace Physics
