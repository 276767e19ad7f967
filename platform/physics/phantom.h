#pragma once
// Phantoms, controllers and buoyancy in the kit's worlds.
//
// A phantom is a body that other bodies pass through: it takes part in no
// contact and no collision, and the world keeps the sets of the objects and
// of the cores (the moving bodies) inside it, refreshed once per internal
// step. A body enters when its hull touches the phantom's and leaves only
// once it is farther than the extra exit radius from it, so that a body on
// the boundary does not flicker in and out.
//
// A controller is a caller's object the world runs once per internal step,
// before the step integrates, in the order of the controllers' priorities.
// A buoyancy is the kit's own controller: the fluid is the part of its
// phantom's volume on the side of the fluid surface's normal, and every
// core inside is lifted by the fluid it displaces and dragged by the current.

#include "platform/physics/physics.h"

#include <vector>

namespace kit {

struct PhantomTemplate {
    // Keep the set of the objects inside, and the set of the cores inside.
    bool trackObjects = false;
    bool trackCores = false;
    // Metres beyond the phantom at which an object inside leaves it; finite
    // and not below 0.
    double extraExitRadius = 0;
};

// Hears the members of a phantom's core set come and go, and the phantom's
// end. Not owned by the set; it must not destroy kit objects from inside.
class PhantomListener {
public:
    virtual ~PhantomListener() = default;
    virtual void CoreEntered(Id core) = 0;
    virtual void CoreLeft(Id core) = 0;
    // The set is gone after this returns.
    virtual void PhantomDeleted(Id phantom) = 0;
};

// The members of one of a phantom's sets, in slots: a member keeps its slot
// while it stays; one that leaves empties its slot (kNoId), which the next
// one to enter takes before the array grows. Scans run from the last slot.
class PhantomSet {
public:
    size_t SlotCount() const { return m_Slots.size(); }
    // kNoId for an empty slot or one beyond the end.
    Id Slot(size_t slot) const { return slot < m_Slots.size() ? m_Slots[slot] : kNoId; }
    bool Contains(Id member) const;
    size_t Count() const;
    Id GetPhantom() const { return m_Phantom; }
    // Each listener once; a null one is ignored.
    void AddListener(PhantomListener *listener);
    void RemoveListener(PhantomListener *listener);

private:
    friend class WorldImpl;
    void Insert(Id member);
    void Erase(Id member);

    Id m_Phantom = kNoId;
    std::vector<Id> m_Slots;
    std::vector<PhantomListener *> m_Listeners;
};

class Phantom {
public:
    Id GetId() const { return m_Objects.GetPhantom(); }
    Id GetBody() const { return m_Body; }
    const PhantomTemplate &GetTemplate() const { return m_Template; }
    // Empty unless the template asks for them.
    const PhantomSet &Objects() const { return m_Objects; }
    PhantomSet &Cores() { return m_Cores; }
    const PhantomSet &Cores() const { return m_Cores; }

private:
    friend class WorldImpl;
    Id m_Body = kNoId;
    PhantomTemplate m_Template;
    PhantomSet m_Objects;
    PhantomSet m_Cores;
};

// An object of the caller's stepped by the world. A controller made in a
// world is owned by it from then on: World::Destroy with its id and the
// world's end delete it (through the virtual destructor, so it must come
// from new unless it goes before both), and a caller may delete it itself.
// A controller that finds no free id has none and is never run.
class Controller {
public:
    Id GetId() const { return m_Id; }

    // The world takes a core from the controller (its body is going).
    virtual void RemoveCore(Id core) = 0;
    // The least number of internal steps a second the controller needs: the
    // world shortens its steps to give it that many.
    virtual double GetMinimumFrequency() const = 0;
    virtual const std::vector<Id> &GetCores() const = 0;
    // Told before RemoveCore that the core's body is being deleted.
    virtual void CoreAboutToBeDeleted(Id core) = 0;
    // One internal step of that many seconds; kit objects must not be
    // destroyed from inside.
    virtual void Step(double seconds) = 0;
    // Lower runs first; equal ones in the order they were made.
    virtual int GetPriority() const = 0;
    virtual ~Controller();

    Controller(const Controller &) = delete;
    Controller &operator=(const Controller &) = delete;

protected:
    explicit Controller(World &world);

private:
    WorldImpl *m_World;
    Id m_Id = kNoId;
};

// A plane through three points, its normal (b − a) × (c − a) made unit.
struct FluidSurface {
    Vector normal = {0, 1, 0};
    // normal · x for the points of the plane.
    double offset = 0;
    // Refuses points that are not finite or span no plane.
    static Result Through(const Vector &a, const Vector &b, const Vector &c, FluidSurface &out);
    // Positive on the normal's side.
    double Height(const Vector &point) const;
};

struct BuoyancyMedium {
    FluidSurface surface;
    // The fluid's speed, metres a second in world axes.
    Vector current;
};

// What the fluid does to the cores in it. V is a core's submerged volume, C
// its centre, m the core's mass, g the world's gravity, v the speed of the
// core's mass centre less the current, dt the internal step.
struct BuoyancyTemplate {
    // ρ, kilograms a cubic metre.
    double density = 1000;
    // Scales the lift −ρ·V·g, applied at the mass centre.
    double pressureFactor = 1;
    // Per second per unit of ρ·V/m: the share of v the drag takes.
    double frictionFactor = 0.05;
    // Scales the turn of the lift about the mass centre as if it acted at C
    // (0: floating bodies keep their orientation).
    double torqueFactor = 0;
    // Per second per unit of ρ·V/m: the share of the rotation speed lost.
    double viscosityFactor = 0.01;
    // Per second per unit of ρ·V/m: the share of the speed out through the
    // surface's normal that the fluid holds back besides the drag.
    double suctionFactor = 0.1;
    // Instead of the drag on the whole core, each submerged face moving into
    // the fluid at the normal speed u is pushed back by frictionFactor·ρ·A·u²
    // at its centre, so that slanted faces glide like wings.
    bool wing = false;
};

} // namespace kit
