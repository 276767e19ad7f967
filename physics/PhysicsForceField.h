#pragma once
// The force field of "Convert To ForceField": a kit controller that gives
// every core inside its phantom the same acceleration, whatever its mass.

#include "platform/physics/phantom.h"

#include <vector>

class PhysicsForceField : public kit::PhantomListener, public kit::Controller {
public:
    // Listens to the phantom's core set and takes every core already in it.
    // The direction is a unit vector in world axes; the strength is in
    // metres a second gained each second.
    PhysicsForceField(kit::World &iWorld, kit::PhantomSet &iCores, const kit::Vector &iDirection,
                      float iStrength);

    // Phantom listener.
    void CoreEntered(kit::Id iCore) override;
    void CoreLeft(kit::Id iCore) override;
    void PhantomDeleted(kit::Id iPhantom) override;

    // Controller.
    void RemoveCore(kit::Id iCore) override;
    double GetMinimumFrequency() const override { return 1.0; }
    const std::vector<kit::Id> &GetCores() const override { return m_Cores; }
    void CoreAboutToBeDeleted(kit::Id) override {}
    // Each core's pending speed change is direction × strength × step ×
    // its mass, which the kit scales back by the inverse mass.
    void Step(double iSeconds) override;
    int GetPriority() const override { return kPriority; }
    ~PhysicsForceField() override;

    const kit::Vector &GetDirection() const { return m_Direction; }
    float GetStrength() const { return m_Strength; }

    static constexpr int kPriority = 1500;

private:
    kit::World &m_World;
    // Null once the phantom is gone.
    kit::PhantomSet *m_Set;
    std::vector<kit::Id> m_Cores;
    kit::Vector m_Direction;
    float m_Strength;
};
