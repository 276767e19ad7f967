#pragma once
// The kit's wheeled car as the "Physics Car" block builds it: it knows its
// block, and going, takes the suspensions it made with it (the kit's base).

#include "platform/physics/cars.h"

class ZMBehavior;

class PhysicsWheeledCar : public kit::WheeledCar {
public:
    PhysicsWheeledCar(kit::World &iWorld, const kit::CarTemplate &iTemplate, ZMBehavior *iBehavior)
        : kit::WheeledCar(iWorld, iTemplate), m_Behavior(iBehavior) {}

    ZMBehavior *m_Behavior;
};
