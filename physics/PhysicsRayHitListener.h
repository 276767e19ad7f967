#pragma once
// Keeps the hit of one ray. It starts with a sentinel in its hit record,
// which a hit overwrites: a listener whose sentinel is still in place had
// no hit.

#include "platform/physics/physics.h"

class PhysicsRayHitListener : public kit::RayListener {
public:
    static constexpr kit::Id kNoHit = 0x60ad78ec;

    PhysicsRayHitListener() { m_Hit.body = kNoHit; }
    void Hit(const kit::RayHit &iHit) override { m_Hit = iHit; }
    bool HasHit() const { return m_Hit.body != kNoHit; }

    kit::RayHit m_Hit;
};
