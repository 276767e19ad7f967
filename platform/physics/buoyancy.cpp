// Buoyancy: the fluid surface, the hulls of the cores clipped against the
// fluid (the phantom's volume on the surface's normal side), and the kit's
// buoyancy controller that turns the submerged volume into lift and drag.

#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

// Cores are lifted before the callers' controllers (priority 1500) run.
constexpr int kBuoyancyPriority = 1000;
// Points this close to a clipping plane count as on it.
constexpr double kOnPlane = 1e-9;

// Held in double because btScalar may be single precision, which could not resolve the 1e-9 plane
// tolerance at ordinary world coordinates.
struct P3 {
    double x = 0, y = 0, z = 0;
};

P3 operator+(const P3 &a, const P3 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
P3 operator-(const P3 &a, const P3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 operator*(const P3 &a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const P3 &a, const P3 &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
P3 Cross(const P3 &a, const P3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const P3 &a) {
    return std::sqrt(Dot(a, a));
}
P3 FromBt(const btVector3 &v) {
    return {v.x(), v.y(), v.z()};
}
btVector3 ToBtP(const P3 &p) {
    return btVector3(btScalar(p.x), btScalar(p.y), btScalar(p.z));
}

// The kept side of a plane: normal · x ≤ offset.
struct Plane {
    // Unit length, so that normal · x - offset is a true distance and can be compared with
    // kOnPlane.
    P3 normal;
    double offset;
};

// A flat convex polygon, its points counter-clockwise seen from outside. The fans from points[0]
// in AddVolume and FaceArea depend on both.
struct Face {
    std::vector<P3> points;
    // Part of the core's own surface, not a cut made by the clipping.
    bool original = true;
};
typedef std::vector<Face> Polyhedron;

// The cut face of a clipping: the points on the plane, counter-clockwise
// about its normal (the outside of what is kept).
std::vector<P3> CutFace(std::vector<P3> points, const P3 &normal) {
    // The points arrive unordered and repeated, since an edge crossing the plane is reported by
    // both faces that share it.
    if (points.size() < 3)
        return {};
    P3 centre;
    for (const P3 &p : points)
        centre = centre + p;
    centre = centre * (1.0 / double(points.size()));
    // Any axis not nearly parallel to the normal will do. Below 0.9 the cross product is at least
    // 0.43 long, so dividing by its length stays well conditioned.
    const P3 helper = std::fabs(normal.x) < 0.9 ? P3{1, 0, 0} : P3{0, 1, 0};
    P3 u = Cross(helper, normal);
    u = u * (1 / Length(u));
    // u, v and the normal form a right-handed frame, so rising angles run counter-clockwise about
    // the normal. For normal (0, 0, 1), u is (0, -1, 0) and v is (1, 0, 0).
    const P3 v = Cross(normal, u);
    auto angle = [&](const P3 &p) { return std::atan2(Dot(p - centre, v), Dot(p - centre, u)); };
    std::sort(points.begin(), points.end(), [&](const P3 &a, const P3 &b) { return angle(a) < angle(b); });
    std::vector<P3> face;
    // Sorting has put the copies of a corner side by side, so comparing with the last one kept is
    // enough to drop them.
    for (const P3 &p : points)
        if (face.empty() || Length(p - face.back()) > kOnPlane)
            face.push_back(p);
    // Copies of one corner can fall on both sides of the jump of atan2 from π to -π, and so end up
    // first and last.
    while (face.size() > 1 && Length(face.front() - face.back()) <= kOnPlane)
        face.pop_back();
    return face.size() >= 3 ? face : std::vector<P3>();
}

// Keeps the part of a convex polyhedron on the plane's kept side.
void Clip(Polyhedron &ioPolyhedron, const Plane &plane) {
    auto side = [&](const P3 &p) { return Dot(plane.normal, p) - plane.offset; };
    bool out = false, in = false;
    for (const Face &face : ioPolyhedron)
        for (const P3 &p : face.points)
            (side(p) > kOnPlane ? out : in) = true;
    // A solid that merely touches the plane is left as it is. Going on would add a second face
    // over one already lying there. This also makes a repeated plane harmless, such as the two
    // triangles of a box side give.
    if (!out)
        return;
    if (!in) {
        ioPolyhedron.clear();
        return;
    }
    Polyhedron kept;
    std::vector<P3> cut;
    for (const Face &face : ioPolyhedron) {
        // A trimmed face keeps its flag, so the core's own skin can still be told from cuts after
        // many planes.
        Face part{{}, face.original};
        const size_t n = face.points.size();
        for (size_t i = 0; i < n; ++i) {
            // Walks the edges in order, emitting the start point if it is kept and then the
            // crossing if there is one. This preserves the winding of the face.
            const P3 &a = face.points[i], &b = face.points[(i + 1) % n];
            const double sa = side(a), sb = side(b);
            if (sa <= kOnPlane) {
                part.points.push_back(a);
                if (sa >= -kOnPlane)
                    cut.push_back(a);
            }
            // Both ends must be clearly off the plane; an end lying on it was already added as a
            // corner. With sa = -1 and sb = 3 the factor is -1 / -4 = 0.25, a quarter of the way
            // from a to b.
            if ((sa < -kOnPlane && sb > kOnPlane) || (sa > kOnPlane && sb < -kOnPlane)) {
                const P3 q = a + (b - a) * (sa / (sa - sb));
                part.points.push_back(q);
                cut.push_back(q);
            }
        }
        // Faces that keep only a corner or an edge have no area and are dropped.
        if (part.points.size() >= 3)
            kept.push_back(std::move(part));
    }
    // The cap closes the hole left by the cut. Without it the next Clip and AddVolume would work
    // on an open surface, and the volume would be wrong.
    std::vector<P3> cap = CutFace(std::move(cut), plane.normal);
    if (!cap.empty())
        kept.push_back({std::move(cap), false});
    ioPolyhedron = std::move(kept);
}

// Volume and first moment of a closed polyhedron wound outwards.
void AddVolume(const Polyhedron &polyhedron, double &ioVolume, P3 &ioMoment) {
    if (polyhedron.empty())
        return;
    // Any reference point gives the same sum for a closed surface. One on the solid itself keeps
    // the differences small, and so accurate, far from the world's origin.
    const P3 r = polyhedron.front().points.front();
    for (const Face &face : polyhedron)
        for (size_t i = 1; i + 1 < face.points.size(); ++i) {
            const P3 &a = face.points[0], &b = face.points[i], &c = face.points[i + 1];
            // Six times the signed volume of the tetrahedron r, a, b, c. Its centroid is the mean
            // of the four corners, hence six / 24 for the moment. With r at the origin and a, b, c
            // the unit axes, six is 1, the volume 1/6 and each moment component 1/24. The totals
            // are added to, not reset, so several solids can be summed.
            const double six = Dot(a - r, Cross(b - r, c - r));
            ioVolume += six / 6;
            ioMoment = ioMoment + (r + a + b + c) * (six / 24);
        }
}

// A face's area times its outward normal, and its centre.
void FaceArea(const Face &face, P3 &oArea, P3 &oCentre) {
    oArea = {};
    P3 moment;
    for (size_t i = 1; i + 1 < face.points.size(); ++i) {
        // The cross product is twice the triangle's area. A third of the corner sum is its
        // centroid, so the moment's weight is Length(twice) / 2 / 3.
        const P3 twice = Cross(face.points[i] - face.points[0], face.points[i + 1] - face.points[0]);
        oArea = oArea + twice * 0.5;
        moment = moment + (face.points[0] + face.points[i] + face.points[i + 1]) * (Length(twice) / 6);
    }
    const double area = Length(oArea);
    // A face without area has no centroid to divide out, so its first point stands in.
    oCentre = area > 0 ? moment * (1 / area) : face.points.front();
}

// The faces come straight from the hull's triangles, so those must already be wound outwards;
// nothing here turns them.
Polyhedron WorldPolyhedron(const CoreHull &hull, const btTransform &pose) {
    std::vector<P3> points;
    for (const Vector &p : hull.points)
        points.push_back(FromBt(pose * ToBt(p)));
    Polyhedron polyhedron;
    for (const Ledge::Triangle &t : hull.triangles)
        polyhedron.push_back({{points[t.corners[0]], points[t.corners[1]], points[t.corners[2]]}, true});
    return polyhedron;
}

// The planes of a convex hull's faces, keeping its inside.
std::vector<Plane> HullPlanes(const CoreHull &hull, const btTransform &pose) {
    std::vector<Plane> planes;
    for (const Face &face : WorldPolyhedron(hull, pose)) {
        P3 normal = Cross(face.points[1] - face.points[0], face.points[2] - face.points[0]);
        const double length = Length(normal);
        // A triangle without area has no direction and bounds nothing. The negated test also turns
        // away a length that is not a number.
        if (!(length > 0))
            continue;
        normal = normal * (1 / length);
        planes.push_back({normal, Dot(normal, face.points[0])});
    }
    return planes;
}

// A plain function because std::isfinite is overloaded and cannot be handed to std::all_of by
// name.
bool IsFiniteNumber(double value) {
    return std::isfinite(value);
}

bool UsableTemplate(const BuoyancyTemplate &t) {
    const double values[] = {t.density,      t.pressureFactor,  t.frictionFactor,
                             t.torqueFactor, t.viscosityFactor, t.suctionFactor};
    return std::all_of(std::begin(values), std::end(values), IsFiniteNumber) && t.density >= 0;
}

// The normal must be a unit vector to within 1e-6 in its squared length, as the clipping treats it
// as one and never normalises it.
bool UsableMedium(const BuoyancyMedium &m) {
    const Vector &n = m.surface.normal;
    return IsFinite(m.current) && IsFinite(n) && std::isfinite(m.surface.offset) &&
           std::fabs(n.x * n.x + n.y * n.y + n.z * n.z - 1) < 1e-6;
}

// What the fluid holds of one core.
struct Submerged {
    // Summed over all pairs of core hull and fluid piece. The centre is meaningful only when the
    // volume is above zero.
    double volume = 0;
    P3 centre;
    // The original faces under the fluid, for the wing drag.
    std::vector<Face> faces;
};

// Keeps its list of cores in step with the phantom through the listener calls, and at each Step
// measures how much of every awake, movable core is in the fluid and changes its velocities
// accordingly. Once the phantom is deleted the controller lives on but does nothing.
class Buoyancy : public Controller, public PhantomListener {
public:
    Buoyancy(WorldImpl &world, PhantomSet &cores, const BuoyancyTemplate &t, const BuoyancyMedium &medium)
        : Controller(world), m_World(world), m_Set(&cores), m_Template(t), m_Medium(medium) {
        cores.AddListener(this);
        // Cores already inside when the controller is made are taken from the set's slots, passing
        // over the empty ones; later arrivals come through CoreEntered.
        for (size_t i = 0; i < cores.SlotCount(); ++i)
            if (cores.Slot(i) != kNoId)
                m_Cores.push_back(cores.Slot(i));
    }
    ~Buoyancy() override {
        // A null set means the phantom has gone, and there is nothing left to unsubscribe from.
        if (m_Set)
            m_Set->RemoveListener(this);
    }

    void CoreEntered(Id core) override { m_Cores.push_back(core); }
    void CoreLeft(Id core) override { std::erase(m_Cores, core); }
    void PhantomDeleted(Id) override {
        m_Set = nullptr;
        m_Cores.clear();
    }

    void RemoveCore(Id core) override { std::erase(m_Cores, core); }
    double GetMinimumFrequency() const override { return 1; }
    const std::vector<Id> &GetCores() const override { return m_Cores; }
    void CoreAboutToBeDeleted(Id) override {}
    void Step(double seconds) override;
    int GetPriority() const override { return kBuoyancyPriority; }

private:
    Submerged Measure(const Body &core, const std::vector<std::vector<Plane>> &fluid) const;
    void Act(const Body &core, const Submerged &submerged, double seconds) const;

    WorldImpl &m_World;
    PhantomSet *m_Set;
    BuoyancyTemplate m_Template;
    BuoyancyMedium m_Medium;
    std::vector<Id> m_Cores;
};

void Buoyancy::Step(double seconds) {
    // Looked up afresh at each step, so a phantom or vessel that can no longer be found ends the
    // step quietly.
    Phantom *phantom = m_Set ? m_World.FindPhantom(m_Set->GetPhantom()) : nullptr;
    const Body *vessel = phantom ? m_World.FindBody(phantom->GetBody()) : nullptr;
    if (!vessel)
        return;
    // Each convex piece of the phantom, cut by the surface, holds fluid.
    const Vector &n = m_Medium.surface.normal;
    // Plane keeps normal · x ≤ offset while the fluid is where n · x ≥ offset, so both are
    // negated. A normal of (0, -1, 0) with offset -2 keeps the points with y ≤ 2.
    const Plane surface{{-n.x, -n.y, -n.z}, -m_Medium.surface.offset};
    std::vector<std::vector<Plane>> fluid;
    for (const CoreHull &hull : vessel->shape->hulls) {
        fluid.push_back(HullPlanes(hull, vessel->rigid->getWorldTransform()));
        fluid.back().push_back(surface);
    }
    // Going over a copy keeps the loop valid should the list change under it.
    for (Id id : std::vector<Id>(m_Cores)) {
        const Body *core = m_World.FindBody(id);
        // Act divides by the mass, so it must be above zero. Sleeping cores are left asleep.
        if (!core || core->fixed || !(core->mass > 0) || !core->rigid->isActive())
            continue;
        const Submerged submerged = Measure(*core, fluid);
        if (submerged.volume > 0)
            Act(*core, submerged, seconds);
    }
}

Submerged Buoyancy::Measure(const Body &core, const std::vector<std::vector<Plane>> &fluid) const {
    Submerged submerged;
    P3 moment;
    for (const CoreHull &hull : core.shape->hulls) {
        const Polyhedron whole = WorldPolyhedron(hull, core.rigid->getWorldTransform());
        for (const std::vector<Plane> &piece : fluid) {
            // Each piece cuts its own copy of the whole hull. The volumes are simply added, which
            // presumes that the pieces of one body do not overlap.
            Polyhedron part = whole;
            for (const Plane &plane : piece)
                Clip(part, plane);
            AddVolume(part, submerged.volume, moment);
            // Cuts made by the clipping are not skin of the core and take no drag.
            for (const Face &face : part)
                if (face.original)
                    submerged.faces.push_back(face);
        }
    }
    if (submerged.volume > 0)
        submerged.centre = moment * (1 / submerged.volume);
    return submerged;
}

void Buoyancy::Act(const Body &core, const Submerged &submerged, double seconds) const {
    btRigidBody &rigid = *core.rigid;
    const BuoyancyTemplate &t = m_Template;
    const double mass = core.mass;
    const double displaced = t.density * submerged.volume;
    // The displaced fluid's mass as a fraction of the core's. At density 1000, a volume of 0.002
    // displaces 2, which for a core of mass 4 is 0.5. The damping terms below scale with it.
    const double share = displaced / mass;
    const P3 current{m_Medium.current.x, m_Medium.current.y, m_Medium.current.z};
    const P3 centre = FromBt(rigid.getCenterOfMassPosition());
    const btMatrix3x3 &inverseInertia = rigid.getInvInertiaTensorWorld();
    P3 speed = FromBt(rigid.getLinearVelocity());
    P3 spin = FromBt(rigid.getAngularVelocity());
    // Taken once, before any change, so the drag and suction terms all work from the velocity at
    // the start of the step and not from each other's results.
    const P3 relative = speed - current;

    const Vector g = m_World.GetGravity();
    // An impulse against gravity. With a pressure factor of 1, displaced mass 2, gravity -10 and a
    // step of 0.01, it is 0.2 upwards, or 0.05 of speed for a core of mass 4.
    const P3 lift = P3{g.x, g.y, g.z} * (-t.pressureFactor * displaced * seconds);
    P3 dv = lift * (1 / mass);
    // The lift acts at the centre of the submerged part, so a core that is under on one side only
    // is turned as well as raised.
    P3 dw = FromBt(inverseInertia * ToBtP(Cross(submerged.centre - centre, lift) * t.torqueFactor));

    if (!t.wing) {
        // The limit of 1 lets a strong drag stop the motion relative to the current within a step,
        // but not throw it into reverse.
        dv = dv - relative * std::min(1.0, t.frictionFactor * share * seconds);
    } else {
        for (const Face &face : submerged.faces) {
            P3 area, middle;
            FaceArea(face, area, middle);
            const double size = Length(area);
            if (!(size > 0))
                continue;
            const P3 normal = area * (1 / size);
            const P3 arm = middle - centre;
            // The speed of the face's middle through the fluid along its outward normal, with the
            // core's spin included. Faces that move away from the fluid or along it get no push.
            const double into = Dot(relative + Cross(spin, arm), normal);
            if (into <= 0)
                continue;
            // At most what stops the face's normal speed.
            const P3 push =
                normal * (-std::min(t.frictionFactor * t.density * size * into * seconds, mass) * into);
            dv = dv + push * (1 / mass);
            dw = dw + FromBt(inverseInertia * ToBtP(Cross(arm, push)));
        }
    }
    const P3 up = {m_Medium.surface.normal.x, m_Medium.surface.normal.y, m_Medium.surface.normal.z};
    const double out = Dot(relative, up);
    if (out > 0)
        dv = dv - up * (out * std::min(1.0, t.suctionFactor * share * seconds));
    dw = dw - spin * std::min(1.0, t.viscosityFactor * share * seconds);
    // All changes were gathered in dv and dw and are written back once, so the rigid body never
    // holds a half-updated velocity.
    speed = speed + dv;
    spin = spin + dw;
    rigid.setLinearVelocity(ToBtP(speed));
    rigid.setAngularVelocity(ToBtP(spin));
    // Bullet would put a slowly bobbing body to sleep halfway.
    rigid.activate(true);
}

} // namespace

Result FluidSurface::Through(const Vector &a, const Vector &b, const Vector &c, FluidSurface &out) {
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return Result::InvalidParam;
    const P3 pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, pc{c.x, c.y, c.z};
    // The order of the points decides which side the normal is on: swapping b and c flips it, and
    // with it the side that counts as fluid.
    const P3 normal = Cross(pb - pa, pc - pa);
    const double length = Length(normal);
    const double scale = std::max(Length(pb - pa), Length(pc - pa));
    // The area is compared with the square of the longer edge, so the test does not depend on the
    // triangle's size. It refuses points in a line or coinciding, and leaves out untouched.
    if (!std::isfinite(length) || !(length > 1e-12 * scale * scale))
        return Result::InvalidParam;
    const P3 unit = normal * (1 / length);
    out.normal = {unit.x, unit.y, unit.z};
    out.offset = Dot(unit, pa);
    return Result::Ok;
}

// Positive on the side the normal points to, and a true distance because the normal has unit
// length.
double FluidSurface::Height(const Vector &point) const {
    return normal.x * point.x + normal.y * point.y + normal.z * point.z - offset;
}

CoreHull SphereHull(double radius) {
    CoreHull hull;
    // A radius of zero, below zero or not a number gives an empty hull.
    if (!(radius > 0))
        return hull;
    constexpr int kStacks = 8, kSlices = 16;
    hull.points.push_back({0, 1, 0});
    // Only the seven rings between the poles. With 16 points each and the two poles, the hull has
    // 114 points.
    for (int i = 1; i < kStacks; ++i) {
        const double theta = std::numbers::pi * i / kStacks;
        for (int j = 0; j < kSlices; ++j) {
            const double phi = 2 * std::numbers::pi * j / kSlices;
            hull.points.push_back(
                {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    }
    hull.points.push_back({0, -1, 0});
    const uint32_t bottom = uint32_t(hull.points.size() - 1);
    // The remainder closes the ring, so slice 16 is slice 0 again. The last ring point, ring(7,
    // 15), is 112, just before the bottom pole at 113.
    auto ring = [](int stack, int slice) { return uint32_t(1 + (stack - 1) * kSlices + (slice % kSlices)); };
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) { hull.triangles.push_back({{a, b, c}}); };
    for (int j = 0; j < kSlices; ++j) {
        add(0, ring(1, j + 1), ring(1, j));
        for (int i = 1; i + 1 < kStacks; ++i) {
            add(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1));
            add(ring(i, j), ring(i + 1, j + 1), ring(i + 1, j));
        }
        add(bottom, ring(kStacks - 1, j), ring(kStacks - 1, j + 1));
    }
    // Outward whatever the order above: a face's normal points away from the centre.
    double volume = 0;
    for (Ledge::Triangle &t : hull.triangles) {
        const Vector &a = hull.points[t.corners[0]], &b = hull.points[t.corners[1]],
                     &c = hull.points[t.corners[2]];
        const P3 pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, pc{c.x, c.y, c.z};
        double six = Dot(pa, Cross(pb, pc));
        if (six < 0) {
            // Swapping two corners flips the sign, so each tetrahedron adds a positive volume.
            // HullPlanes and AddVolume rely on this winding.
            std::swap(t.corners[1], t.corners[2]);
            six = -six;
        }
        volume += six / 6;
    }
    // Scaled to the ball's own volume.
    const double scale = radius * std::cbrt(4 * std::numbers::pi / 3 / volume);
    // The polyhedron inside the unit sphere holds less than the ball, so the scale is a little
    // above the radius and the corners stand slightly outside it.
    for (Vector &p : hull.points)
        p = {p.x * scale, p.y * scale, p.z * scale};
    return hull;
}

Result WorldImpl::CreateBuoyancy(const BuoyancyTemplate &t, PhantomSet &cores, const BuoyancyMedium &medium,
                                 Id &out) {
    // Cleared first, so that each failure below leaves no id behind.
    out = kNoId;
    PhantomState *state = FindPhantomState(cores.GetPhantom());
    // The set must be the very object the phantom's state holds; a different set that reports the
    // same phantom is refused.
    if (!state || &state->phantom.m_Cores != &cores)
        return Result::UnknownId;
    if (!UsableTemplate(t) || !UsableMedium(medium))
        return Result::InvalidParam;
    auto *buoyancy = new Buoyancy(*this, cores, t, medium);
    // Having no id is how the constructor reports failure. Deleting the object also takes its
    // listener off the set.
    if (buoyancy->GetId() == kNoId) {
        delete buoyancy;
        return Result::InvalidParam;
    }
    m_Buoyancies.push_back({buoyancy->GetId(), cores.GetPhantom()});
    out = buoyancy->GetId();
    return Result::Ok;
}

} // namespace kit
