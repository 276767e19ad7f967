#pragma once
// YxQuaternion: orientations as quaternions (x, y, z the vector part, w the
// scalar part), their algebra, conversions to and from rotation matrices,
// axis-angle pairs and Euler angles, and interpolation. The unit quaternion
// of a rotation by a about the unit axis u is (u sin(a/2), cos(a/2)); its
// matrix equals Yx3DMatrixFromRotation(u, a). Nothing forces unit length.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxProcessor.h"

#include <xmmintrin.h>

struct YxQuaternion {
    float x, y, z, w;

    constexpr YxQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr YxQuaternion(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}
    YxQuaternion(const YxVector &axis, float angle) { FromRotation(axis, angle); }

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }

    // The axis is used as given, not normalised.
    void FromRotation(const YxVector &axis, float angle);
    // A (nearly) zero rotation, where the axis is undefined, gives angle 0
    // and the axis (1, 0, 0).
    void ToRotation(YxVector &axis, float &angle) const;
    // Divides by the squared norm: any non-zero quaternion gives a rotation.
    // Inline: skeletons turn every bone's orientation into a matrix each frame.
    void ToMatrix(YxMatrix &mat) const {
        const float s = TwoOverNorm();
        mat[0].Set(1.0f - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y), 0.0f);
        mat[1].Set(s * (x * y + w * z), 1.0f - s * (x * x + z * z), s * (y * z - w * x), 0.0f);
        mat[2].Set(s * (x * z - w * y), s * (y * z + w * x), 1.0f - s * (x * x + y * y), 0.0f);
        mat[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // When MatIsUnit is FALSE, rows 0 and 1 of mat are normalised in place
    // and row 2 becomes their cross product before the conversion; with
    // RestoreMat FALSE mat keeps those rows, else it gets its own back.
    void FromMatrix(YxMatrix &mat, BOOL MatIsUnit = TRUE, BOOL RestoreMat = TRUE);
    void FromEulerAngles(float eax, float eay, float eaz);
    void ToEulerAngles(float *eax, float *eay, float *eaz) const;

    // this = this * q.
    void Multiply(const YxQuaternion &q);
    // Unit length; a zero quaternion becomes the identity.
    void Normalize();

    YxQuaternion operator*(const YxQuaternion &q) const;
    YxQuaternion operator/(const YxQuaternion &q) const;
    YxQuaternion operator+(const YxQuaternion &q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    YxQuaternion operator-(const YxQuaternion &q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    YxQuaternion operator-() const { return {-x, -y, -z, -w}; }
    YxQuaternion operator+() const { return *this; }
    YxQuaternion &operator*=(float s);

    bool operator==(const YxQuaternion &q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const YxQuaternion &q) const { return !(*this == q); }

private:
    // 2 / squared norm. The vector path refines the processor's reciprocal
    // estimate by one Newton step, which agrees with the division to float
    // rounding.
    float TwoOverNorm() const {
        const float n = x * x + y * y + z * z + w * w;
        if (!(YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE))
            return 2.0f / n;
        const __m128 v = _mm_set_ss(n);
        const __m128 r = _mm_rcp_ss(v);
        const __m128 refined = _mm_sub_ss(_mm_add_ss(r, r), _mm_mul_ss(v, _mm_mul_ss(r, r)));
        return 2.0f * _mm_cvtss_f32(refined);
    }
};
static_assert(sizeof(YxQuaternion) == 16);

YxQuaternion operator*(const YxQuaternion &q, float s);
YxQuaternion operator*(float s, const YxQuaternion &q);

// Hamilton product out = l * r; out may be either input. Inline: animation
// and hierarchies multiply quaternions in tight loops. The vector part is
// (r.v l.w + l.v r.w) + l.v x r.v, the scalar l.w r.w - l.v . r.v, rounded
// in that order.
inline void YxQuaternionMultiply(YxQuaternion &out, const YxQuaternion &l, const YxQuaternion &r) {
    const float x = (r.x * l.w + l.x * r.w) + (l.y * r.z - l.z * r.y);
    const float y = (r.y * l.w + l.y * r.w) + (l.z * r.x - l.x * r.z);
    const float z = (r.z * l.w + l.z * r.w) + (l.x * r.y - l.y * r.x);
    const float w = l.w * r.w - ((l.z * r.z + l.y * r.y) + l.x * r.x);
    out = {x, y, z, w};
}
// out = conj(r) * l.
void YxQuaternionDivide(YxQuaternion &out, const YxQuaternion &l, const YxQuaternion &r);
void YxQuaternionConjugate(YxQuaternion &out, const YxQuaternion &q);
// The squared norm (not its square root).
float Magnitude(const YxQuaternion &q);
float DotProduct(const YxQuaternion &p, const YxQuaternion &q);

// Along the great arc from q1 (t = 0) to q2 (t = 1), the shorter way round.
// Nearly equal inputs are blended linearly and not renormalised.
void YxQuaternionSlerp(YxQuaternion &out, float t, const YxQuaternion &q1, const YxQuaternion &q2);
void YxQuaternionSquad(YxQuaternion &out, float t, const YxQuaternion &q1, const YxQuaternion &a,
                       const YxQuaternion &b, const YxQuaternion &q2);
void YxQuaternionLn(YxQuaternion &out, const YxQuaternion &q);
void YxQuaternionExp(YxQuaternion &out, const YxQuaternion &q);
// Ln(conj(p) * q).
void YxQuaternionLogDifference(YxQuaternion &out, const YxQuaternion &p, const YxQuaternion &q);

// A point is turned about X, then Y, then Z, each in the opposite sense to
// Yx3DMatrixFromRotation with the same angle. Translation 0.
void Yx3DMatrixFromEulerAngles(YxMatrix &oMat, float eax, float eay, float eaz);
// The angles of a rotation matrix whose rows may be scaled. In gimbal lock
// (Y at +-90 degrees) eaz is 0 and eax carries the whole turn.
void Yx3DMatrixToEulerAngles(const YxMatrix &iMat, float *eax, float *eay, float *eaz);
