/*
 * Converts unit quaternions to and from axis and angle, matrices and Euler angles, and provides
 * their algebra, logarithm, exponential and spherical interpolation. Euler conversions go through
 * a matrix in both directions, so their angle convention lives in the two Yx3DMatrix functions at
 * the end. Squad is built from three slerps, and the log difference from a division followed by
 * the logarithm. Most formulas assume unit length without enforcing it; callers renormalise with
 * Normalize when rounding has built up.
 */
#include "foundation/math/YxQuaternion.h"

#include "foundation/math/YxMathSupport.h"

#include <cfloat>
#include <cmath>

namespace {

YxVector VectorPart(const YxQuaternion &q) {
    return {q.x, q.y, q.z};
}

YxQuaternion FromParts(const YxVector &v, float w) {
    return {v.x, v.y, v.z, w};
}

} // namespace

void YxQuaternion::FromRotation(const YxVector &axis, float angle) {
    // Angles are in radians and the axis must have unit length for a unit result. A quarter turn
    // about z gives (0, 0, 0.7071, 0.7071).
    const float s = std::sin(angle * 0.5f);
    *this = FromParts(axis * s, std::cos(angle * 0.5f));
}

void YxQuaternion::ToRotation(YxVector &axis, float &angle) const {
    // Rounding can push w slightly past 1, which would make the root and acos NaN.
    const double cw = std::fmax(-1.0, std::fmin(1.0, double(w)));
    const double s = std::sqrt(1.0 - cw * cw);
    // Without a turn the axis is undefined, so x is reported with angle 0. This also covers w =
    // -1, a full turn.
    if (s <= FLT_EPSILON) {
        axis = YxVector::AxisX();
        angle = 0.0f;
        return;
    }
    angle = float(2.0 * std::acos(cw));
    axis.Set(float(x / s), float(y / s), float(z / s));
}

void YxQuaternion::FromMatrix(YxMatrix &mat, BOOL MatIsUnit, BOOL RestoreMat) {
    // Normalising works in mat itself, so the rows are saved first; with RestoreMat FALSE the
    // caller keeps the normalised rows. Row 2 is replaced by a cross product, which discards its
    // scale and any mirroring.
    const YxVector saved[3] = {YxRowXyz(mat, 0), YxRowXyz(mat, 1), YxRowXyz(mat, 2)};
    if (!MatIsUnit) {
        // Only the first two rows are normalised; row 1 is not made
        // orthogonal to row 0.
        YxVector r0 = saved[0], r1 = saved[1];
        r0.Normalize();
        r1.Normalize();
        YxSetRowXyz(mat, 0, r0);
        YxSetRowXyz(mat, 1, r1);
        YxSetRowXyz(mat, 2, CrossProduct(r0, r1));
    }

    const YxMatrix &m = mat;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace >= 0.0f) {
        // r is at least 1 in this branch, so the division is harmless. The identity has trace 3,
        // hence r = 2 and w = 1.
        const float r = std::sqrt(trace + 1.0f), k = 0.5f / r;
        *this =
            YxQuaternion((m[2][1] - m[1][2]) * k, (m[0][2] - m[2][0]) * k, (m[1][0] - m[0][1]) * k, r * 0.5f);
    } else {
        // Starting from the largest diagonal element keeps r well away from zero. A half turn
        // about x, diag(1, -1, -1), has trace -1 and gives i = 0, r = 2 and x = 1.
        int i = m[1][1] > m[0][0] ? 1 : 0;
        if (m[2][2] > m[i][i])
            i = 2;
        const int j = (i + 1) % 3, k = (j + 1) % 3;
        const float r = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f), f = 0.5f / r;
        (*this)[i] = r * 0.5f;
        (*this)[j] = (m[i][j] + m[j][i]) * f;
        (*this)[k] = (m[i][k] + m[k][i]) * f;
        w = (m[k][j] - m[j][k]) * f;
    }

    if (!MatIsUnit && RestoreMat)
        for (int r = 0; r < 3; ++r)
            YxSetRowXyz(mat, r, saved[r]);
}

void YxQuaternion::FromEulerAngles(float eax, float eay, float eaz) {
    YxMatrix m;
    Yx3DMatrixFromEulerAngles(m, eax, eay, eaz);
    FromMatrix(m, TRUE, TRUE);
}

void YxQuaternion::ToEulerAngles(float *eax, float *eay, float *eaz) const {
    YxMatrix m;
    ToMatrix(m);
    Yx3DMatrixToEulerAngles(m, eax, eay, eaz);
}

void YxQuaternion::Multiply(const YxQuaternion &q) {
    YxQuaternionMultiply(*this, *this, q);
}

void YxQuaternion::Normalize() {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0.0f) {
        *this = YxQuaternion();
        return;
    }
    *this *= 1.0f / n;
}

YxQuaternion YxQuaternion::operator*(const YxQuaternion &q) const {
    YxQuaternion r;
    YxQuaternionMultiply(r, *this, q);
    return r;
}

YxQuaternion YxQuaternion::operator/(const YxQuaternion &q) const {
    YxQuaternion r;
    YxQuaternionDivide(r, *this, q);
    return r;
}

YxQuaternion &YxQuaternion::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
}

YxQuaternion operator*(const YxQuaternion &q, float s) {
    YxQuaternion r = q;
    return r *= s;
}

YxQuaternion operator*(float s, const YxQuaternion &q) {
    return q * s;
}

// Multiplies conjugate(r) by l, in that order. The conjugate equals the inverse for a unit r only;
// no division by the squared length takes place.
void YxQuaternionDivide(YxQuaternion &out, const YxQuaternion &l, const YxQuaternion &r) {
    YxQuaternion c;
    YxQuaternionConjugate(c, r);
    YxQuaternionMultiply(out, c, l);
}

void YxQuaternionConjugate(YxQuaternion &out, const YxQuaternion &q) {
    out = {-q.x, -q.y, -q.z, q.w};
}

// The sum of squares, with no root taken: (0, 0, 0, 2) gives 4.
float Magnitude(const YxQuaternion &q) {
    return DotProduct(q, q);
}

float DotProduct(const YxQuaternion &p, const YxQuaternion &q) {
    return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
}

void YxQuaternionSlerp(YxQuaternion &out, float t, const YxQuaternion &q1, const YxQuaternion &q2) {
    float d = q1.z * q2.z + q1.y * q2.y + q1.x * q2.x + q1.w * q2.w;
    float sign = 1.0f;
    // q and -q are the same orientation, so a negative dot product flips the sign of q2 to take
    // the shorter arc.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    float k1 = 1.0f - t, k2 = t;
    // Below about 8 degrees the weights stay linear, because sin(theta) nears zero. A d rounded
    // above 1 also ends up there and never reaches acos. For d = 0 and t = 0.5 both weights are
    // 0.7071.
    if (1.0f - d > 0.01f) {
        const float theta = std::acos(d), s = std::sin(theta);
        k1 = std::sin((1.0f - t) * theta) / s;
        k2 = std::sin(t * theta) / s;
    }
    k2 *= sign;
    out = {k1 * q1.x + k2 * q2.x, k1 * q1.y + k2 * q2.y, k1 * q1.z + k2 * q2.z, k1 * q1.w + k2 * q2.w};
}

void YxQuaternionSquad(YxQuaternion &out, float t, const YxQuaternion &q1, const YxQuaternion &a,
                       const YxQuaternion &b, const YxQuaternion &q2) {
    YxQuaternion outer, inner;
    YxQuaternionSlerp(outer, t, q1, q2);
    YxQuaternionSlerp(inner, t, a, b);
    // The weight is 0 at both ends and 0.5 in the middle, so the curve meets the orientations q1
    // and q2 while a and b only shape the way between.
    YxQuaternionSlerp(out, 2.0f * t * (1.0f - t), outer, inner);
}

void YxQuaternionLn(YxQuaternion &out, const YxQuaternion &q) {
    // For a unit q the result is the axis times half the angle, with w = 0: (0, 0, 0.7071, 0.7071)
    // gives (0, 0, 0.7854, 0).
    const YxVector v = VectorPart(q);
    const float n = Magnitude(v);
    if (n > 0.0f)
        out = FromParts(v * (std::atan2(n, q.w) / n), 0.0f);
    else
        out = {0.0f, 0.0f, 0.0f, 0.0f};
}

void YxQuaternionExp(YxQuaternion &out, const YxQuaternion &q) {
    const YxVector v = VectorPart(q);
    const float n = Magnitude(v);
    // sin(n) / n tends to 1, which avoids 0 / 0 for a zero vector. The input's w is ignored.
    const float k = n > FLT_EPSILON ? std::sin(n) / n : 1.0f;
    out = FromParts(v * k, std::cos(n));
}

void YxQuaternionLogDifference(YxQuaternion &out, const YxQuaternion &p, const YxQuaternion &q) {
    YxQuaternion d;
    YxQuaternionDivide(d, q, p);
    YxQuaternionLn(out, d);
}

void Yx3DMatrixFromEulerAngles(YxMatrix &oMat, float eax, float eay, float eaz) {
    // Angles this small are exactly zero, so that a matrix built from
    // (near-)zero angles is exactly the identity.
    auto sinCos = [](float a, float &s, float &c) {
        const bool zero = std::fabs(a) <= 1e-8f;
        s = zero ? 0.0f : std::sin(a);
        c = zero ? 1.0f : std::cos(a);
    };
    float sx, cx, sy, cy, sz, cz;
    sinCos(eax, sx, cx);
    sinCos(eay, sy, cy);
    sinCos(eaz, sz, cz);
    // With row vectors this is the turn about x, then y, then z.
    oMat[0].Set(cy * cz, cy * sz, -sy, 0.0f);
    oMat[1].Set(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0.0f);
    oMat[2].Set(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0.0f);
    oMat[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void Yx3DMatrixToEulerAngles(const YxMatrix &iMat, float *eax, float *eay, float *eaz) {
    // A zero row (a zero scale) contributes nothing instead of NaN.
    auto inverseLength = [&](int i) {
        const float len = Magnitude(YxRowXyz(iMat, i));
        return len > 0.0f ? 1.0f / len : 0.0f;
    };
    const float n0 = inverseLength(0), n1 = inverseLength(1), n2 = inverseLength(2);
    const float m00 = iMat[0][0] * n0, m01 = iMat[0][1] * n0;
    const float c = std::sqrt(m00 * m00 + m01 * m01);
    *eay = std::atan2(-iMat[0][2] * n0, c);
    // Near eay = +-90 degrees x and z turn about the same line, so eaz is set to 0 and eax takes
    // the combined turn. Angles (30, 90, 10) in degrees come back as (20, 90, 0).
    if (c > 1.9073486e-6f) {
        *eax = std::atan2(iMat[1][2] * n1, iMat[2][2] * n2);
        *eaz = std::atan2(m01, m00);
    } else {
        *eax = std::atan2(-iMat[2][1] * n2, iMat[1][1] * n1);
        *eaz = 0.0f;
    }
}
