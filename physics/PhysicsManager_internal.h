#pragma once
// What the physics manager's files share.

#include "physics/PhysicsManager.h"

// The simulation control word for a scope: loaded at the start, the word
// saved at initialisation put back on every way out.
class PhysicsSimulationScope {
public:
    // Inside another scope it changes nothing.
    explicit PhysicsSimulationScope(const PhysicsManager &iManager)
        : m_Saved(iManager.GetSavedControlWord()),
          m_Nested(kit::ReadControlWord() == iManager.GetSimulationControlWord()) {
        if (!m_Nested)
            kit::LoadControlWord(iManager.GetSimulationControlWord());
    }
    ~PhysicsSimulationScope() {
        if (!m_Nested)
            kit::LoadControlWord(m_Saved);
    }
    PhysicsSimulationScope(const PhysicsSimulationScope &) = delete;
    PhysicsSimulationScope &operator=(const PhysicsSimulationScope &) = delete;

private:
    uint16_t m_Saved;
    bool m_Nested;
};

// The record an entity's "Physics Object" value points to, null without one.
PhysicsObject *PhysicsRecordOf(ZMBeObject *iObject, int iAttribute);
