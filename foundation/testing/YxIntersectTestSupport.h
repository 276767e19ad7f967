#pragma once
// Shapes and exact references shared by the tests of the geometric queries.
// The references work in doubles on convex solids given by their corners,
// edges and bounding planes, independently of the library's own tests.

#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxGeometry.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace geomtest {

inline YxRay Ray(const YxVector &origin, const YxVector &direction) {
    YxRay r;
    r.m_Origin = origin;
    r.m_Direction = direction;
    return r;
}

struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double ix, double iy, double iz) : x(ix), y(iy), z(iz) {}
    D3(const YxVector &v) : x(v.x), y(v.y), z(v.z) {}
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
inline D3 operator+(const D3 &a, const D3 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3 operator-(const D3 &a, const D3 &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3 operator*(const D3 &a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(const D3 &a, const D3 &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline D3 Cross(const D3 &a, const D3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const D3 &a) {
    return std::sqrt(Dot(a, a));
}

// A convex solid: points p with n.p + d <= 0 for every plane.
struct Solid {
    std::vector<D3> corners;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::pair<D3, double>> planes;
};

// The box with the given center, axes (any lengths) and half-sizes along
// them; corner k takes +axis i when bit (2 - i) of k is set.
inline Solid BoxSolid(const D3 &center, const D3 *axis, const double *extent) {
    Solid s;
    for (int k = 0; k < 8; ++k) {
        D3 c = center;
        for (int i = 0; i < 3; ++i)
            c = c + axis[i] * (extent[i] * ((k >> (2 - i)) & 1 ? 1.0 : -1.0));
        s.corners.push_back(c);
    }
    for (int k = 0; k < 8; ++k)
        for (int bit = 0; bit < 3; ++bit)
            if (!(k & (1 << bit)))
                s.edges.push_back({k, k | (1 << bit)});
    for (int i = 0; i < 3; ++i) {
        const D3 n = Cross(axis[(i + 1) % 3], axis[(i + 2) % 3]);
        const D3 u = n * (1.0 / Length(n) * (Dot(n, axis[i]) < 0 ? -1.0 : 1.0));
        const double reach = extent[i] * Dot(u, axis[i]);
        s.planes.push_back({u, -(Dot(u, center) + reach)});
        s.planes.push_back({u * -1.0, Dot(u, center) - reach});
    }
    return s;
}

// The axis-aligned box, grown (scale > 1) or shrunk about its center.
inline Solid BboxSolid(const YxBbox &b, double scale = 1.0) {
    const D3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const D3 c = (D3(b.Max) + D3(b.Min)) * 0.5, h = (D3(b.Max) - D3(b.Min)) * (0.5 * scale);
    const double e[3] = {h.x, h.y, h.z};
    return BoxSolid(c, axes, e);
}

// The box transformed by mat (rows 0-2 give the images of the axes).
inline Solid TransformedBoxSolid(const YxBbox &b, const YxMatrix &mat, double scale = 1.0) {
    const D3 axes[3] = {D3(mat[0].x, mat[0].y, mat[0].z), D3(mat[1].x, mat[1].y, mat[1].z),
                        D3(mat[2].x, mat[2].y, mat[2].z)};
    const D3 c = (D3(b.Max) + D3(b.Min)) * 0.5, h = (D3(b.Max) - D3(b.Min)) * (0.5 * scale);
    const D3 center = D3(mat[3].x, mat[3].y, mat[3].z) + axes[0] * c.x + axes[1] * c.y + axes[2] * c.z;
    const double e[3] = {h.x, h.y, h.z};
    return BoxSolid(center, axes, e);
}

inline Solid ObbSolid(const YxOBB &o, double scale = 1.0) {
    const D3 axes[3] = {o.m_Axis[0], o.m_Axis[1], o.m_Axis[2]};
    const double e[3] = {o.m_Extents[0] * scale, o.m_Extents[1] * scale, o.m_Extents[2] * scale};
    return BoxSolid(o.m_Center, axes, e);
}

// The frustum from its corners, with the planes built here from them.
inline Solid FrustumSolid(const YxFrustum &f) {
    YxVector v[8];
    f.ComputeVertices(v);
    Solid s;
    for (const YxVector &c : v)
        s.corners.push_back(c);
    for (int i = 0; i < 4; ++i) {
        s.edges.push_back({i, (i + 1) % 4});
        s.edges.push_back({i + 4, (i + 1) % 4 + 4});
        s.edges.push_back({i, i + 4});
    }
    const D3 inner = (s.corners[0] + s.corners[2] + s.corners[4] + s.corners[6]) * 0.25;
    // Near, far and the four sides, each through three corners.
    const int faces[6][3] = {{0, 1, 2}, {4, 5, 6}, {0, 1, 5}, {2, 3, 7}, {1, 2, 6}, {0, 3, 7}};
    for (const auto &face : faces) {
        const D3 a = s.corners[face[0]], b = s.corners[face[1]], c = s.corners[face[2]];
        D3 n = Cross(b - a, c - a);
        n = n * (1.0 / Length(n));
        if (Dot(n, inner - a) > 0)
            n = n * -1.0;
        s.planes.push_back({n, -Dot(n, a)});
    }
    return s;
}

// Whether the segment a-b has a point inside the solid.
inline bool SegmentMeets(const D3 &a, const D3 &b, const Solid &s) {
    double t0 = 0, t1 = 1;
    for (const auto &[n, d] : s.planes) {
        const double fa = Dot(n, a) + d, fb = Dot(n, b) + d;
        if (fa > 0 && fb > 0)
            return false;
        if (fa > 0)
            t0 = std::fmax(t0, fa / (fa - fb));
        else if (fb > 0)
            t1 = std::fmin(t1, fa / (fa - fb));
    }
    return t0 <= t1;
}

// Two convex solids meet exactly when an edge of one has a point in the other.
inline bool SolidsMeet(const Solid &a, const Solid &b) {
    for (const auto &[i, j] : a.edges)
        if (SegmentMeets(a.corners[i], a.corners[j], b))
            return true;
    for (const auto &[i, j] : b.edges)
        if (SegmentMeets(b.corners[i], b.corners[j], a))
            return true;
    return false;
}

// Whether every corner of s lies beyond one plane of other by more than margin.
inline bool OutsideOnePlane(const Solid &s, const Solid &other, double margin) {
    for (const auto &[n, d] : other.planes) {
        bool all = true;
        for (const D3 &c : s.corners)
            all &= Dot(n, c) + d > margin;
        if (all)
            return true;
    }
    return false;
}

// A frustum looking along a random direction from a random eye.
inline YxFrustum RandomFrustum(std::mt19937 &rng) {
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), fov(0.4f, 2.4f), aspect(0.5f, 1.5f),
        nearPlane(0.2f, 3.0f), depth(2.0f, 40.0f);
    const YxMatrix r = mathtest::RotationMatrix(mathtest::RandomUnit(rng), pos(rng));
    const float n = nearPlane(rng);
    return YxFrustum(YxVector(pos(rng), pos(rng), pos(rng)), YxVector(r[0].x, r[0].y, r[0].z),
                     YxVector(r[1].x, r[1].y, r[1].z), YxVector(r[2].x, r[2].y, r[2].z), n, n + depth(rng),
                     fov(rng), aspect(rng));
}

} // namespace geomtest
