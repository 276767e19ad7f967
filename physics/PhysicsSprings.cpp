// The spring kinds that note their anchors for the debug drawing.

#include "physics/PhysicsSprings.h"

PhysicsStiffSpring::PhysicsStiffSpring(PhysicsManager *iManager, const kit::SpringTemplate &iTemplate)
    : kit::StiffSpring(*iManager->GetWorld(), iTemplate), m_Manager(iManager) {
    // By now the kit's base class is complete, made in the manager's world, which the initialiser
    // dereferences.
    m_Manager->RegisterSpring(this);
    m_Manager->RecordDebugSpring(this, iTemplate);
}

PhysicsStiffSpring::~PhysicsStiffSpring() {
    // The manager drops its notes before the kit's base destructor runs.
    m_Manager->ForgetSpring(this);
    m_Manager->RemoveDebugSpring(this);
}

PhysicsDampedSpring::PhysicsDampedSpring(PhysicsManager *iManager, const kit::SpringTemplate &iTemplate)
    : kit::DampedSpring(*iManager->GetWorld(), iTemplate), m_Manager(iManager) {
    m_Manager->RegisterSpring(this);
    m_Manager->RecordDebugSpring(this, iTemplate);
}

PhysicsDampedSpring::~PhysicsDampedSpring() {
    // Undoes both constructor steps, so no pointer to this spring stays noted.
    m_Manager->ForgetSpring(this);
    m_Manager->RemoveDebugSpring(this);
}
