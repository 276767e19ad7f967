#pragma once
// The kit's raycast car as the "Physics Car" block drives it: its rays
// start behind the suspension and read the ground's friction from the
// material under them, it places its wheel bodies after every physics step
// (as a step controller of the manager), turns them by their skid, reports
// skids from the contact points' slip and keeps the body's pitch under the
// wheels' torque.

#include "physics/PhysicsManager.h"
#include "platform/physics/cars.h"

class ZMBehavior;

class PhysicsRaycastCar : public kit::RaycastCar, public PhysicsStepController {
public:
    // Turns off the wheels' collision detection, starts every torque at 0
    // and registers with the manager.
    PhysicsRaycastCar(kit::World &iWorld, const kit::CarTemplate &iTemplate, PhysicsManager *iManager,
                      ZMBehavior *iBehavior, float iFrontSpin, float iRearSpin, float iPitchFactor);
    ~PhysicsRaycastCar() override;

    void Update() override;
    void PlaceWheels() override;
    void GetSkidRecords(kit::SkidRecord (&oRecords)[kit::kCarWheels]) override;
    void PostStep() override { PlaceWheels(); }

    // Every wheel's skid and grip from the throttle: a driven wheel that
    // spins faster than its torque lets it loses most of its grip.
    void TestDriveWheelSpin(float iThrottle);
    bool BackWheelsOnGround() const { return m_Wheels[2].hasGround && m_Wheels[3].hasGround; }
    const kit::RaycastWheel &WheelState(int iWheel) const { return m_Wheels[iWheel]; }

    float m_BaseFriction[kit::kCarWheels];
    float m_Skid[kit::kCarWheels] = {};
    float m_Spin[kit::kCarWheels] = {};
    float m_SpinFactor[2];
    float m_SquaredSpeed = 0;
    PhysicsManager *m_Manager;
    ZMBehavior *m_Behavior;
    float m_PitchFactor;

protected:
    void CastWheelRays(const kit::Ray *iRays, int iCount) override;

private:
    // The ground friction of a hit: its body's material friction, or the
    // raycast car attribute of the hit face's material.
    double GroundFriction(const kit::RayHit &iHit) const;
};
