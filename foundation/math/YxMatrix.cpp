/*
 * Builds, multiplies, inverts and compares 4x4 row-vector transforms. The operators go through
 * Yx3DMultiplyMatrix, which, like Yx3DMultiplyMatrix4, asks YxMathUsesSSE on each call and then
 * runs the SSE or the plain template. The projection builders clear the matrix before filling in a
 * few elements, so nothing it held survives. Inverses and the transpose assemble their result in a
 * local matrix and copy it out last, whereas the rotation builders write straight into oMat.
 */
#include "foundation/math/YxMatrix.h"

#include "foundation/math/YxMathSupport.h"

#include <emmintrin.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr YxMatrix kIdentity{
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};

// Row i of the product is iMat2's row i as a vector transformed by iMat1,
// each element summed in double as s = s + iMat2[i][k] * iMat1[k][j] for
// k = 0, 1, 2 (and 3 for the full form), starting from 0 (the affine row 3
// from iMat1[3][j]). Two columns at a time in double lanes: the same
// operations in the same order as one element at a time, so the same
// float results. The affine form's column 3 is 0, 0, 0, 1. Row i is
// written once its part of iMat2 is read and all of iMat1 is held, so the
// output may be either input.
template <bool kAffine> void MultiplyPlain(YxMatrix &oMat, const YxMatrix &m1, const YxMatrix &m2) {
    __m128d low[4], high[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128 row = _mm_loadu_ps(&m1[k].x);
        low[k] = _mm_cvtps_pd(row);
        high[k] = _mm_cvtps_pd(_mm_movehl_ps(row, row));
    }
    constexpr int kTerms = kAffine ? 3 : 4;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        __m128d sumLow = _mm_setzero_pd(), sumHigh = _mm_setzero_pd();
        // With m2 taken as affine, its element [3][3] counts as 1, so row 3 starts from m1's
        // translation row instead of adding a fourth term.
        if (kAffine && i == 3) {
            sumLow = low[3];
            sumHigh = high[3];
        }
#pragma GCC unroll 4
        for (int k = 0; k < kTerms; ++k) {
            const __m128d factor = _mm_set1_pd(double(m2[i][k]));
            sumLow = _mm_add_pd(sumLow, _mm_mul_pd(factor, low[k]));
            sumHigh = _mm_add_pd(sumHigh, _mm_mul_pd(factor, high[k]));
        }
        // Lane 0 keeps the computed column 2; lane 1, which is column 3, is replaced by the
        // constant, so m1's column 3 does not reach the result.
        if (kAffine)
            sumHigh = _mm_move_sd(_mm_set_pd(i == 3 ? 1.0 : 0.0, 0.0), sumHigh);
        _mm_storeu_ps(&oMat[i].x, _mm_movelh_ps(_mm_cvtpd_ps(sumLow), _mm_cvtpd_ps(sumHigh)));
    }
}

// Row i of the product is iMat2's row i as a vector transformed by iMat1.
template <bool kAffine> void MultiplySSE(YxMatrix &oMat, const YxMatrix &m1, const YxMatrix &m2) {
    const YxSseRows rows(m1);
    if constexpr (kAffine) {
        YxAffineProduct(oMat, rows, m2);
        return;
    }
    // All four rows are computed before the first store, so writing oMat cannot disturb rows of m2
    // that are still to be read.
    __m128 r[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        r[i] = rows.Homogeneous(m2[i].x, m2[i].y, m2[i].z, m2[i].w);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(&oMat[i].x, r[i]);
}

} // namespace

const YxMatrix &YxMatrix::Identity() {
    return kIdentity;
}

void YxMatrix::SetIdentity() {
    *this = kIdentity;
}

void YxMatrix::Clear() {
    for (YxVector4 &row : rows)
        row.Set(0.0f, 0.0f, 0.0f, 0.0f);
}

// The tolerance is absolute, not scaled to the elements: floats above 2 are spaced wider than
// FLT_EPSILON, so up there two different finite values never pass.
BOOL YxMatrix::NearlyEqual(const YxMatrix &mat) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(rows[i][j] - mat[i][j]) > FLT_EPSILON)
                return FALSE;
    return TRUE;
}

// Uses the affine product, which ignores column 3 of both operands; combining with a projection
// takes Yx3DMultiplyMatrix4.
YxMatrix YxMatrix::operator*(const YxMatrix &mat) const {
    YxMatrix r;
    Yx3DMultiplyMatrix(r, *this, mat);
    return r;
}

YxMatrix &YxMatrix::operator*=(const YxMatrix &mat) {
    // In m *= m the right operand is still this object, which works because the product accepts
    // oMat as an input.
    const YxMatrix copy = *this;
    Yx3DMultiplyMatrix(*this, copy, mat);
    return *this;
}

// fov is the full horizontal angle in radians and aspect is width over height: pi/2 with 4/3 gives
// scales of 1 and about 1.33. For near 1 and far 101, rows[2][2] is 1.01 and rows[3][2] is -1.01,
// so depth 1 gives 0 and depth 101 gives 101, which the divide by w = 101 turns into 1. A fov of 0
// or equal planes would divide by zero.
void YxMatrix::Perspective(float fov, float aspect, float nearPlane, float farPlane) {
    Clear();
    rows[0][0] = std::cos(fov * 0.5f) / std::sin(fov * 0.5f);
    rows[1][1] = rows[0][0] * aspect;
    rows[2][2] = farPlane / (farPlane - nearPlane);
    rows[3][2] = -nearPlane * rows[2][2];
    rows[2][3] = 1.0f;
}

void YxMatrix::PerspectiveRect(float left, float right, float top, float bottom, float nearPlane,
                               float farPlane) {
    Clear();
    rows[0][0] = 2.0f * nearPlane / (right - left);
    rows[1][1] = 2.0f * nearPlane / (top - bottom);
    // The off-centre shift sits in row 2, so it grows with depth and survives the divide by w.
    // With left 0, right 4 and near 1, x scales by 0.5 and shifts by -1 per unit of depth, taking
    // x = 4 on the near plane to 1 and x = 0 to -1.
    rows[2][0] = -(right + left) / (right - left);
    rows[2][1] = -(top + bottom) / (top - bottom);
    rows[2][2] = farPlane / (farPlane - nearPlane);
    rows[3][2] = -nearPlane * rows[2][2];
    rows[2][3] = 1.0f;
}

void YxMatrix::Orthographic(float zoom, float aspect, float nearPlane, float farPlane) {
    Clear();
    rows[0][0] = zoom;
    rows[1][1] = zoom * aspect;
    // With w fixed at 1 no later divide rescales depth, so this factor covers the whole range:
    // near 1 and far 5 give 0.25 here and -0.25 in row 3, mapping 1 to 0 and 5 to 1.
    rows[2][2] = 1.0f / (farPlane - nearPlane);
    rows[3][2] = -nearPlane * rows[2][2];
    rows[3][3] = 1.0f;
}

void YxMatrix::OrthographicRect(float left, float right, float top, float bottom, float nearPlane,
                                float farPlane) {
    Clear();
    rows[0][0] = 2.0f / (right - left);
    rows[1][1] = 2.0f / (top - bottom);
    rows[2][2] = 1.0f / (farPlane - nearPlane);
    rows[3][0] = -(left + right) / (right - left);
    rows[3][1] = -(top + bottom) / (top - bottom);
    rows[3][2] = -nearPlane * rows[2][2];
    rows[3][3] = 1.0f;
}

void Yx3DMatrixIdentity(YxMatrix &mat) {
    mat = kIdentity;
}

void Yx3DMultiplyMatrix(YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2) {
    if (YxMathUsesSSE())
        MultiplySSE<true>(oMat, iMat1, iMat2);
    else
        MultiplyPlain<true>(oMat, iMat1, iMat2);
}

void Yx3DMultiplyMatrix4(YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2) {
    if (YxMathUsesSSE())
        MultiplySSE<false>(oMat, iMat1, iMat2);
    else
        MultiplyPlain<false>(oMat, iMat1, iMat2);
}

void Yx3DInverseMatrix(YxMatrix &oMat, const YxMatrix &iMat) {
    const YxMatrix &m = iMat;
    const double products[6] = {
        double(m[0][0]) * m[1][1] * m[2][2],  double(m[0][1]) * m[1][2] * m[2][0],
        double(m[0][2]) * m[1][0] * m[2][1],  -double(m[0][2]) * m[1][1] * m[2][0],
        -double(m[0][1]) * m[1][0] * m[2][2], -double(m[0][0]) * m[1][2] * m[2][1],
    };
    // Positive and negative terms are summed apart so that pos - neg is the total size of the
    // terms, the yardstick for the determinant. A uniform scale of 1e-6 has a determinant near
    // 1e-18 but a ratio of 1, so it is still inverted.
    double pos = 0.0, neg = 0.0;
    for (double p : products)
        (p >= 0.0 ? pos : neg) += p;
    const double det = pos + neg;
    // Relative to the size of its terms, a tiny determinant is cancellation
    // noise: the matrix counts as singular.
    if (det == 0.0 || std::fabs(det / (pos - neg)) < 1e-15)
        return;

    const double inv = 1.0 / det;
    YxMatrix r;
    r[0][0] = float((double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1]) * inv);
    r[1][0] = float(-(double(m[1][0]) * m[2][2] - double(m[1][2]) * m[2][0]) * inv);
    r[2][0] = float((double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0]) * inv);
    r[0][1] = float(-(double(m[0][1]) * m[2][2] - double(m[0][2]) * m[2][1]) * inv);
    r[1][1] = float((double(m[0][0]) * m[2][2] - double(m[0][2]) * m[2][0]) * inv);
    r[2][1] = float(-(double(m[0][0]) * m[2][1] - double(m[0][1]) * m[2][0]) * inv);
    r[0][2] = float((double(m[0][1]) * m[1][2] - double(m[0][2]) * m[1][1]) * inv);
    r[1][2] = float(-(double(m[0][0]) * m[1][2] - double(m[0][2]) * m[1][0]) * inv);
    r[2][2] = float((double(m[0][0]) * m[1][1] - double(m[0][1]) * m[1][0]) * inv);
    for (int i = 0; i < 3; ++i)
        r[i][3] = 0.0f;
    // Takes the translation back through the inverted block, so rows 0-2 of r must be ready. A
    // scale of 2 with translation x = 4 gives -(4 * 0.5) = -2, and x = 6 returns to 6 * 0.5 - 2 =
    // 1.
    for (int j = 0; j < 3; ++j)
        r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
    r[3][3] = 1.0f;
    oMat = r;
}

void Yx3DInverseMatrix44(YxMatrix &oMat, const YxMatrix &iMat) {
    const YxMatrix &a = iMat;
    // 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];

    YxMatrix r;
    r[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
    r[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
    r[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
    r[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
    r[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
    r[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
    r[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
    r[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
    r[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
    r[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
    r[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
    r[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
    r[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
    r[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
    r[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
    r[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;

    // r still holds the adjugate here, so row 0 of a times column 0 of r is the determinant. This
    // has to come before the rows are scaled by inv.
    float det = 0.0f;
    for (int j = 0; j < 4; ++j)
        det += a[0][j] * r[j][0];
    const float inv = 1.0f / det;
    for (YxVector4 &row : r.rows)
        row *= inv;
    oMat = r;
}

void Yx3DTransposeMatrix(YxMatrix &oMat, const YxMatrix &iMat) {
    YxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = iMat[j][i];
    oMat = r;
}

// Covers only the upper 3x3 block; row 3 and column 3 are not read, so for a projection this is
// not the full 4x4 determinant. A negative result means the block mirrors.
float Yx3DMatrixDeterminant(const YxMatrix &m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void Yx3DMatrixFromRotation(YxMatrix &oMat, const YxVector &iV, float iValue) {
    YxVector u = iV;
    u.Normalize();
    const float c = std::cos(iValue), s = std::sin(iValue), t = 1.0f - c;
    oMat.rows[0].Set(u.x * u.x + (1.0f - u.x * u.x) * c, u.x * u.y * t - u.z * s, u.x * u.z * t + u.y * s,
                     0.0f);
    oMat.rows[1].Set(u.x * u.y * t + u.z * s, u.y * u.y + (1.0f - u.y * u.y) * c, u.y * u.z * t - u.x * s,
                     0.0f);
    oMat.rows[2].Set(u.x * u.z * t - u.y * s, u.y * u.z * t + u.x * s, u.z * u.z + (1.0f - u.z * u.z) * c,
                     0.0f);
    oMat.rows[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void Yx3DMatrixFromRotationAndOrigin(YxMatrix &oMat, const YxVector &iVector, const YxVector &iOrigin,
                                     float iValue) {
    Yx3DMatrixFromRotation(oMat, iVector, iValue);
    // Picks the translation that leaves iOrigin in place, using the rotation rows just written.
    // For a half turn about Z through (1, 0, 0), row 0 is (-1, 0, 0), so x gets 1 + 1 = 2 and the
    // origin maps to -1 + 2 = 1.
    for (int j = 0; j < 3; ++j)
        oMat[3][j] = iOrigin[j] - (iOrigin.x * oMat[0][j] + iOrigin.y * oMat[1][j] + iOrigin.z * oMat[2][j]);
}

void YxUnproject(const YxMatrix &m, const Yx2DVector &p, float z, YxVector &oV) {
    const float x = (((m[1][0] * m[2][1] - m[2][0] * m[1][1]) + (m[1][0] * p.y - m[1][1] * p.x)) * z +
                     (m[1][0] * m[3][1] - m[3][0] * m[1][1])) /
                    (m[1][0] * m[0][1] - m[1][1] * m[0][0]);
    const float y = ((p.y - m[2][1]) * z - x * m[0][1] - m[3][1]) / m[0][0];
    oV.Set(x, y, z);
}
