/*
 * Holds the out-of-line arithmetic of the 3D, 2D and homogeneous vector types. Many compound
 * operators and members forward to a free function or an inline operator, so each formula and its
 * rounding order live in one place. The only shared data are five read-only constants. The
 * in-place YxVector::Normalize alone chooses its code path by processor feature; the rest runs the
 * same code everywhere. Divisions are not guarded, so a zero divisor or length gives infinities or
 * NaN.
 */
#include "foundation/math/YxVector.h"

#include "foundation/math/YxMathSupport.h"

#include <xmmintrin.h>

#include <cmath>

float YxSqrt(float f) {
    return float(std::sqrt(double(f)));
}

float YxSin(float f) {
    return float(std::sin(double(f)));
}

namespace {
// Constant-initialised, so the accessors below already work when another file's static initialiser
// calls them.
constexpr YxVector kAxisX(1.0f, 0.0f, 0.0f);
constexpr YxVector kAxisY(0.0f, 1.0f, 0.0f);
constexpr YxVector kAxisZ(0.0f, 0.0f, 1.0f);
constexpr YxVector kZero(0.0f, 0.0f, 0.0f);
constexpr YxVector kOne(1.0f, 1.0f, 1.0f);
} // namespace

const YxVector &YxVector::AxisX() {
    return kAxisX;
}
const YxVector &YxVector::AxisY() {
    return kAxisY;
}
const YxVector &YxVector::AxisZ() {
    return kAxisZ;
}
const YxVector &YxVector::Zero() {
    return kZero;
}
const YxVector &YxVector::One() {
    return kOne;
}

const YxVector &YxVector::Set(float ix, float iy, float iz) {
    x = ix;
    y = iy;
    z = iz;
    return *this;
}

float YxVector::Dot(const YxVector &v) const {
    return DotProduct(*this, v);
}
float YxVector::Magnitude() const {
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    return ::Magnitude(*this);
}
float YxVector::SquareMagnitude() const {
    return ::SquareMagnitude(*this);
}

void YxVector::Normalize() {
    // For (3, 0, 4) the squared length is 25 and r comes out near 0.2, so the result is close to
    // (0.6, 0, 0.8) but not exactly of unit length.
    if (YxMathUsesSSE()) {
        // The processor's reciprocal square root estimate, unrefined: about
        // 12 bits, which is all its callers need.
        const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x * x + y * y + z * z)));
        x *= r;
        y *= r;
        z *= r;
        return;
    }
    // Summed in doubles, where the square of any finite float fits without overflow.
    const double inv = 1.0 / std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    x = float(x * inv);
    y = float(y * inv);
    z = float(z * inv);
}

void YxVector::Absolute() {
    *this = ::Absolute(*this);
}

YxVector &YxVector::operator+=(const YxVector &v) {
    return *this = *this + v;
}
YxVector &YxVector::operator-=(const YxVector &v) {
    return *this = *this - v;
}
YxVector &YxVector::operator*=(const YxVector &v) {
    return *this = *this * v;
}
YxVector &YxVector::operator/=(const YxVector &v) {
    x /= v.x;
    y /= v.y;
    z /= v.z;
    return *this;
}
YxVector &YxVector::operator*=(float s) {
    return *this = *this * s;
}
YxVector &YxVector::operator/=(float s) {
    // Multiplying by a rounded reciprocal can differ from a true division in the last bit. s is a
    // copy, so v /= v.x divides all three components by the old x.
    return *this *= 1.0f / s;
}

float SquareMagnitude(const YxVector &v) {
    return (v.x * v.x + v.y * v.y) + v.z * v.z;
}
float Magnitude(const YxVector &v) {
    return std::sqrt(SquareMagnitude(v));
}
float InvMagnitude(const YxVector &v) {
    return 1.0f / Magnitude(v);
}
YxVector Normalize(const YxVector &v) {
    // Takes the full square root on either path, so its result can differ slightly from the member
    // Normalize.
    return v * (1.0f / Magnitude(v));
}
float DotProduct(const YxVector &a, const YxVector &b) {
    // Added z first, whereas SquareMagnitude starts from x; the two can round differently for the
    // same vector.
    return (a.z * b.z + a.y * b.y) + a.x * b.x;
}

YxVector CrossProduct(const YxVector &a, const YxVector &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

YxVector Reflect(const YxVector &a, const YxVector &b) {
    // Mirrors a about the line along b, which must have unit length: a = (1, 1, 0) and b = (0, 1,
    // 0) give (0, 2, 0) - a = (-1, 1, 0).
    return b * (2.0f * DotProduct(a, b)) - a;
}

YxVector Interpolate(float step, const YxVector &a, const YxVector &b) {
    // step is not clamped: from 2 to 6, 0.25 gives 3 and 1.5 gives 8.
    return a + (b - a) * step;
}

YxVector Absolute(const YxVector &v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float Min(const YxVector &v) {
    // fmin passes over a NaN when the other operand is a number, so the result is NaN only if all
    // three components are.
    return std::fmin(std::fmin(v.x, v.y), v.z);
}
float Max(const YxVector &v) {
    return std::fmax(std::fmax(v.x, v.y), v.z);
}

YxVector Minimize(const YxVector &a, const YxVector &b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
YxVector Maximize(const YxVector &a, const YxVector &b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

float Yx2DVector::Magnitude() const {
    return std::sqrt(SquareMagnitude());
}

Yx2DVector &Yx2DVector::operator+=(const Yx2DVector &v) {
    return *this = *this + v;
}
Yx2DVector &Yx2DVector::operator-=(const Yx2DVector &v) {
    return *this = *this - v;
}
Yx2DVector &Yx2DVector::operator*=(const Yx2DVector &v) {
    return *this = *this * v;
}
Yx2DVector &Yx2DVector::operator/=(const Yx2DVector &v) {
    x /= v.x;
    y /= v.y;
    return *this;
}
Yx2DVector &Yx2DVector::operator+=(float s) {
    x += s;
    y += s;
    return *this;
}
Yx2DVector &Yx2DVector::operator-=(float s) {
    x -= s;
    y -= s;
    return *this;
}
Yx2DVector &Yx2DVector::operator*=(float s) {
    return *this = *this * s;
}
Yx2DVector &Yx2DVector::operator/=(float s) {
    return *this *= 1.0f / s;
}

YxVector4 &YxVector4::operator=(const YxVector &v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
}

YxVector4 &YxVector4::operator+=(const YxVector4 &v) {
    return *this = *this + v;
}
YxVector4 &YxVector4::operator-=(const YxVector4 &v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
    return *this;
}
YxVector4 &YxVector4::operator*=(const YxVector4 &v) {
    return *this = *this * v;
}
YxVector4 &YxVector4::operator/=(const YxVector4 &v) {
    x /= v.x;
    y /= v.y;
    z /= v.z;
    w /= v.w;
    return *this;
}
YxVector4 &YxVector4::operator+=(const YxVector &v) {
    // The sum is a YxVector, so the assignment goes through the operator= above and w survives.
    // The other YxVector overloads keep w as well.
    return *this = YxVector(x, y, z) + v;
}
YxVector4 &YxVector4::operator-=(const YxVector &v) {
    return *this = YxVector(x, y, z) - v;
}
YxVector4 &YxVector4::operator*=(const YxVector &v) {
    return *this = YxVector(x, y, z) * v;
}
YxVector4 &YxVector4::operator/=(const YxVector &v) {
    x /= v.x;
    y /= v.y;
    z /= v.z;
    return *this;
}
YxVector4 &YxVector4::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
}
YxVector4 &YxVector4::operator/=(float s) {
    return *this *= 1.0f / s;
}
