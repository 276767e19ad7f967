#pragma once
// Reference formulas and random transforms shared by the math tests. The
// formulas are written out here, independently of the library's helpers.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/system/YxProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mathtest {

struct M3 {
    double m[4][4];
};

inline M3 FromMatrix(const YxMatrix &a) {
    M3 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a[i][j];
    return r;
}

inline YxMatrix ToMatrix(const M3 &a) {
    YxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = float(a.m[i][j]);
    return r;
}

// Ordinary matrix product a * b (row i of a times column j of b).
inline M3 Mul(const M3 &a, const M3 &b) {
    M3 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

inline YxMatrix Mul(const YxMatrix &a, const YxMatrix &b) {
    return ToMatrix(Mul(FromMatrix(a), FromMatrix(b)));
}

// The point p as a row vector times the matrix.
inline YxVector4 RowTimes(const YxMatrix &a, double x, double y, double z, double w) {
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = x * a[0][j] + y * a[1][j] + z * a[2][j] + w * a[3][j];
    return {float(r[0]), float(r[1]), float(r[2]), float(r[3])};
}

inline YxVector TransformPoint(const YxMatrix &a, const YxVector &p) {
    const YxVector4 r = RowTimes(a, p.x, p.y, p.z, 1.0);
    return {r.x, r.y, r.z};
}

// v rotated about the unit axis u by angle, the sense in which rows are the
// images of the axes: v*c + (v x u)*s + u*(u.v)*(1 - c).
inline YxVector RotateAbout(const YxVector &v, const YxVector &u, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = double(v.y) * u.z - double(v.z) * u.y;
    const double cy = double(v.z) * u.x - double(v.x) * u.z;
    const double cz = double(v.x) * u.y - double(v.y) * u.x;
    const double d = double(u.x) * v.x + double(u.y) * v.y + double(u.z) * v.z;
    return {float(v.x * c + cx * s + u.x * d * (1 - c)), float(v.y * c + cy * s + u.y * d * (1 - c)),
            float(v.z * c + cz * s + u.z * d * (1 - c))};
}

// The rotation matrix whose rows are the rotated axes.
inline YxMatrix RotationMatrix(const YxVector &u, double angle) {
    YxMatrix r;
    const YxVector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        const YxVector a = RotateAbout(axes[i], u, angle);
        r[i].Set(a.x, a.y, a.z, 0.0f);
    }
    r[3].Set(0, 0, 0, 1);
    return r;
}

inline double Det3(const YxMatrix &a) {
    return double(a[0][0]) * (double(a[1][1]) * a[2][2] - double(a[1][2]) * a[2][1]) -
           double(a[0][1]) * (double(a[1][0]) * a[2][2] - double(a[1][2]) * a[2][0]) +
           double(a[0][2]) * (double(a[1][0]) * a[2][1] - double(a[1][1]) * a[2][0]);
}

inline void ExpectNear(const YxMatrix &a, const YxMatrix &b, double tol, const char *what = "") {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " element [" << i << "][" << j << "]";
}

inline void ExpectNear(const YxVector &a, const YxVector &b, double tol, const char *what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

inline YxVector RandomUnit(std::mt19937 &rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (;;) {
        const YxVector v(n(rng), n(rng), n(rng));
        const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        if (len > 0.1)
            return {float(v.x / len), float(v.y / len), float(v.z / len)};
    }
}

enum class Kind { Rotation, Scaled, Sheared, Mirrored };

// A random affine transform of the given kind: a rotation, then a
// non-uniform positive scale, then an off-diagonal shear, then a mirror,
// and a translation.
inline YxMatrix RandomAffine(std::mt19937 &rng, Kind kind) {
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.3f, 3.0f), shear(-0.8f, 0.8f),
        pos(-50.0f, 50.0f);
    YxMatrix s = YxMatrix::Identity();
    if (kind != Kind::Rotation)
        for (int i = 0; i < 3; ++i)
            s[i][i] = scale(rng);
    if (kind == Kind::Sheared || kind == Kind::Mirrored) {
        s[0][1] = shear(rng);
        s[1][2] = shear(rng);
        s[2][0] = shear(rng);
    }
    if (kind == Kind::Mirrored)
        for (int j = 0; j < 3; ++j)
            s[1][j] = -s[1][j];
    YxMatrix r = Mul(s, RotationMatrix(RandomUnit(rng), angle(rng)));
    r[3].Set(pos(rng), pos(rng), pos(rng), 1.0f);
    return r;
}

// Equal as rotations: q and -q are the same turn.
inline void ExpectSameRotation(const YxQuaternion &a, const YxQuaternion &b, double tol) {
    const double d = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
    EXPECT_NEAR(d, 1.0, tol) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

// Forces the plain or the SSE code path of the math routines for its lifetime.
class ScopedPath {
public:
    explicit ScopedPath(bool sse) : m_HadSSE(YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE) {
        Use(sse);
    }
    ~ScopedPath() { Use(m_HadSSE); }
    ScopedPath(const ScopedPath &) = delete;
    ScopedPath &operator=(const ScopedPath &) = delete;

private:
    static void Use(bool sse) {
        YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
    }
    bool m_HadSSE;
};

} // namespace mathtest
