// Mass properties of cores and the shapes Bullet collides, in the core's
// frame; the floating-point control word.

#include "platform/physics/physics_internal.h"

#include <fpu_control.h>

#include <algorithm>
#include <cmath>

namespace kit {

uint16_t ReadControlWord() {
    fpu_control_t word;
    _FPU_GETCW(word);
    return uint16_t(word);
}

void LoadControlWord(uint16_t word) {
    fpu_control_t value = word;
    _FPU_SETCW(value);
}

namespace {

typedef double Matrix[3][3];

// Rotates the symmetric matrix a to diagonal form (cyclic Jacobi): its
// diagonal becomes the eigenvalues, the columns of v the eigenvectors.
void Diagonalize(Matrix &a, Matrix &v) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j;
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double scale = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (!(off > 1e-30 * scale))
            return;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - s * kq;
                    a[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - s * qk;
                    a[q][k] = s * pk + c * qk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double kp = v[k][p], kq = v[k][q];
                    v[k][p] = c * kp - s * kq;
                    v[k][q] = s * kp + c * kq;
                }
            }
        }
    }
}

// The inertia of a unit mass from its second moments m (per unit mass)
// about the core's origin, diagonalized into the core.
void SetPrincipal(Matrix &m, Core &core) {
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Matrix inertia;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inertia[i][j] = (i == j ? trace : 0) - m[i][j];
    Diagonalize(inertia, core.rotation);
    core.unitInertia = {std::max(inertia[0][0], 0.0), std::max(inertia[1][1], 0.0),
                        std::max(inertia[2][2], 0.0)};
}

// The second moments about p of the per-unit-mass distribution whose moments
// about the origin are m and whose centre is c: m − (c pᵀ + p cᵀ) + p pᵀ.
void ShiftMoments(Matrix &m, const Vector &c, const Vector &p) {
    const double cv[3] = {c.x, c.y, c.z}, pv[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] += -(cv[i] * pv[j] + pv[i] * cv[j]) + pv[i] * pv[j];
}

template <class Visit> void ForEachPoint(const Surface &surface, Visit visit) {
    for (const Ledge &ledge : surface.Ledges())
        for (const Vector &p : ledge.Points())
            visit(p);
}

} // namespace

Core BallCore(double radius, const std::optional<Vector> &massCentre) {
    Core core;
    const Vector d = massCentre.value_or(Vector());
    // A solid ball about its centre, moved to the mass centre.
    Matrix m = {};
    for (int i = 0; i < 3; ++i)
        m[i][i] = radius * radius / 5;
    ShiftMoments(m, Vector(), d);
    core.origin = d;
    SetPrincipal(m, core);
    core.size = radius + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return core;
}

Core PolygonCore(const Surface &surface, const std::optional<Vector> &massCentre) {
    Core core;
    const Vector centre = surface.GetMassCentre();
    core.origin = massCentre.value_or(centre);
    Matrix m = {};
    if (surface.GetVolume() > 0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = surface.GetSecondMoments()[i][j] / surface.GetVolume();
        ShiftMoments(m, centre, core.origin);
    } else {
        // Without volume (a soup of faces, mostly fixed ground) the mass is
        // spread over the points and the core keeps the surface's axes, so
        // that such a body collides in the coordinates it was built in.
        size_t count = 0;
        ForEachPoint(surface, [&](const Vector &p) {
            const double d[3] = {p.x - core.origin.x, p.y - core.origin.y, p.z - core.origin.z};
            for (int i = 0; i < 3; ++i)
                m[i][i] += d[i] * d[i];
            ++count;
        });
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] /= double(count);
    }
    SetPrincipal(m, core);
    ForEachPoint(surface, [&](const Vector &p) {
        const double dx = p.x - core.origin.x, dy = p.y - core.origin.y, dz = p.z - core.origin.z;
        core.size = std::max(core.size, std::sqrt(dx * dx + dy * dy + dz * dz));
    });
    return core;
}

std::shared_ptr<CoreShape> BuildPolygonShape(const Surface &surface, const Core &core) {
    auto shape = std::make_shared<CoreShape>();
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t l = 0; l < surface.Ledges().size(); ++l) {
        const Ledge &ledge = surface.Ledges()[l];
        auto hull = std::make_unique<btConvexHullShape>();
        CoreHull piece;
        for (const Vector &p : ledge.Points()) {
            const double d[3] = {p.x - core.origin.x, p.y - core.origin.y, p.z - core.origin.z};
            // Core axes are the columns of the rotation.
            double q[3];
            for (int j = 0; j < 3; ++j)
                q[j] = core.rotation[0][j] * d[0] + core.rotation[1][j] * d[1] + core.rotation[2][j] * d[2];
            hull->addPoint(btVector3(btScalar(q[0]), btScalar(q[1]), btScalar(q[2])), false);
            piece.points.push_back({q[0], q[1], q[2]});
        }
        if (!ledge.IsFlat()) {
            piece.triangles = ledge.Triangles();
            shape->hulls.push_back(std::move(piece));
        }
        hull->setMargin(btScalar(kHullMargin));
        hull->recalcLocalAabb();
        hull->setUserIndex(ledge.GetClientValue());
        btTransform identity;
        identity.setIdentity();
        compound->addChildShape(identity, hull.get());
        shape->children.push_back(std::move(hull));
    }
    shape->root = std::move(compound);
    return shape;
}

} // namespace kit
