#pragma once
// The two spring kinds the spring blocks make: the kit's springs that also
// note their anchors with the manager, so that its debug drawing can show
// them. Made with new: the world deletes them when it goes, when a body at
// either end goes, or when destroyed through their id.

#include "physics/PhysicsManager.h"

class PhysicsStiffSpring : public kit::StiffSpring {
public:
    // Made in the manager's world (created first when there is none).
    PhysicsStiffSpring(PhysicsManager *iManager, const kit::SpringTemplate &iTemplate);
    ~PhysicsStiffSpring() override;

private:
    PhysicsManager *m_Manager;
};

class PhysicsDampedSpring : public kit::DampedSpring {
public:
    PhysicsDampedSpring(PhysicsManager *iManager, const kit::SpringTemplate &iTemplate);
    ~PhysicsDampedSpring() override;

private:
    PhysicsManager *m_Manager;
};
