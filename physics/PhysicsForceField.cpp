// The force field's cores follow its phantom's core set; each step asks the
// kit to speed every one of them up alike.

#include "physics/PhysicsForceField.h"

#include <algorithm>

PhysicsForceField::PhysicsForceField(kit::World &iWorld, kit::PhantomSet &iCores,
                                     const kit::Vector &iDirection, float iStrength)
    : kit::Controller(iWorld), m_World(iWorld), m_Set(&iCores), m_Direction(iDirection),
      m_Strength(iStrength) {
    // An empty slot holds kNoId, so the slots are walked by index and only the filled ones are
    // taken.
    iCores.AddListener(this);
    for (size_t i = 0; i < iCores.SlotCount(); ++i)
        if (iCores.Slot(i) != kit::kNoId)
            m_Cores.push_back(iCores.Slot(i));
}

PhysicsForceField::~PhysicsForceField() {
    if (m_Set)
        m_Set->RemoveListener(this);
}

void PhysicsForceField::CoreEntered(kit::Id iCore) {
    // A core the constructor already took must stay single: a second entry would double its speed
    // change in Step.
    if (std::find(m_Cores.begin(), m_Cores.end(), iCore) == m_Cores.end())
        m_Cores.push_back(iCore);
}

void PhysicsForceField::CoreLeft(kit::Id iCore) {
    RemoveCore(iCore);
}

void PhysicsForceField::PhantomDeleted(kit::Id) {
    // Forgetting the set keeps the destructor from calling RemoveListener on a phantom that is
    // gone.
    m_Set = nullptr;
    m_Cores.clear();
}

void PhysicsForceField::RemoveCore(kit::Id iCore) {
    std::erase(m_Cores, iCore);
}

void PhysicsForceField::Step(double iSeconds) {
    for (kit::Id core : m_Cores) {
        double mass = 0;
        // A core whose mass cannot be read misses this step but stays listed.
        if (m_World.GetMass(core, mass) != kit::Result::Ok)
            continue;
        // With strength 4, a step of 0.5 and mass 10 the scale is 20, a gain of 2 once divided by
        // the mass.
        const double scale = double(m_Strength) * iSeconds * mass;
        m_World.AddSpeedChange(core, {m_Direction.x * scale, m_Direction.y * scale, m_Direction.z * scale});
    }
}
