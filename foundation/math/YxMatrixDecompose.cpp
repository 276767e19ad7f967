#include "foundation/math/YxMatrixDecompose.h"

#include "foundation/math/YxMathSupport.h"

#include <cmath>

namespace {

void SetPosition(YxMatrix &m, const YxVector &pos) {
    m[3].Set(pos.x, pos.y, pos.z, 1.0f);
}

// Row i of the 3x3 block times scale component i.
void ScaleRows(YxMatrix &m, const YxVector &scale) {
    for (int i = 0; i < 3; ++i)
        YxSetRowXyz(m, i, YxRowXyz(m, i) * scale[i]);
}

// A zero row (a zero scale) leaves no direction to normalise. It is
// replaced by a unit vector completing the other rows to a right-handed
// basis, so that its axis keeps a scale of 0 and the rotation stays finite.
void CompleteZeroRows(YxMatrix &m) {
    bool missing[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        missing[i] = SquareMagnitude(YxRowXyz(m, i)) == 0.0f;
        count += missing[i];
    }
    if (count == 0)
        return;
    if (count == 3) {
        for (int i = 0; i < 3; ++i)
            YxSetRowXyz(m, i, YxRowXyz(YxMatrix::Identity(), i));
        return;
    }
    int kept = missing[0] ? (missing[1] ? 2 : 1) : 0;
    if (count == 1) {
        const int z = missing[0] ? 0 : missing[1] ? 1 : 2;
        const YxVector c = CrossProduct(YxRowXyz(m, (z + 1) % 3), YxRowXyz(m, (z + 2) % 3));
        if (SquareMagnitude(c) > 0.0f)
            return YxSetRowXyz(m, z, Normalize(c));
        kept = (z + 1) % 3; // the other two are parallel: keep one of them
    }
    const YxVector u = Normalize(YxRowXyz(m, kept));
    const YxVector a =
        Normalize(CrossProduct(u, std::fabs(u.x) < 0.9f ? YxVector::AxisX() : YxVector::AxisY()));
    YxSetRowXyz(m, (kept + 1) % 3, a);
    YxSetRowXyz(m, (kept + 2) % 3, CrossProduct(u, a));
}

// A singular block leaves the polar factor free along its null direction,
// and the rank-2 construction may settle on a reflection there. Reflecting
// q along that direction, which the stretch maps to zero, makes it a
// rotation without changing q * stretch.
void MakeProper(YxMatrix &q, const YxMatrix &stretch) {
    if (Yx3DMatrixDeterminant(q) >= 0.0f)
        return;
    YxMatrix u;
    const YxVector k = YxSpectralDecompose(stretch, u);
    const YxVector a = Absolute(k);
    const int n = a.x <= a.y && a.x <= a.z ? 0 : a.y <= a.z ? 1 : 2;
    const YxVector v(u[0][n], u[1][n], u[2][n]);
    for (int i = 0; i < 3; ++i) {
        const YxVector r = YxRowXyz(q, i);
        YxSetRowXyz(q, i, r - v * (2.0f * DotProduct(r, v)));
    }
}

YxMatrix Transposed(const YxMatrix &m) {
    YxMatrix t;
    Yx3DTransposeMatrix(t, m);
    return t;
}

} // namespace

void YxMatrix::RecomposeMatrix(const YxVector &pos, const YxVector &scale, const YxQuaternion &quat) {
    quat.ToMatrix(*this);
    ScaleRows(*this, scale);
    SetPosition(*this, pos);
}

void YxMatrix::RecomposeMatrixEx(const YxVector &pos, const YxVector &scale, const YxQuaternion &quat,
                                 const YxQuaternion &shear, float /*sign*/) {
    YxMatrix q, u;
    quat.ToMatrix(q);
    shear.ToMatrix(u);
    YxMatrix k = YxMatrix::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            k[i][j] = u[i][0] * scale.x * u[j][0] + u[i][1] * scale.y * u[j][1] + u[i][2] * scale.z * u[j][2];
    Yx3DMultiplyMatrix(*this, q, k);
    SetPosition(*this, pos);
}

void Yx3DDecomposeMatrix(const YxMatrix &iMat, YxQuaternion &quat, YxVector &pos, YxVector &scale) {
    pos = YxRowXyz(iMat, 3);
    YxMatrix unit = iMat;
    CompleteZeroRows(unit);
    quat.FromMatrix(unit, FALSE, FALSE);
    // unit now holds the normalised rows 0 and 1 and their cross product.
    scale.Set(DotProduct(YxRowXyz(unit, 0), YxRowXyz(iMat, 0)),
              DotProduct(YxRowXyz(unit, 1), YxRowXyz(iMat, 1)),
              DotProduct(YxRowXyz(unit, 2), YxRowXyz(iMat, 2)));
}

float Yx3DDecomposeMatrixTotal(const YxMatrix &iMat, YxQuaternion &quat, YxVector &pos, YxVector &scale,
                               YxQuaternion &shear) {
    return Yx3DDecomposeMatrixTotalEx(iMat, &quat, &pos, &scale, &shear);
}

float Yx3DDecomposeMatrixTotalEx(const YxMatrix &iMat, YxQuaternion *quat, YxVector *pos, YxVector *scale,
                                 YxQuaternion *shear) {
    if (pos)
        *pos = YxRowXyz(iMat, 3);
    if (!quat && !scale && !shear)
        return 1.0f;

    // Rows transform as row vectors, so the block is K * Q (stretch, then
    // rotation); its transpose is Q' * K, the form the polar factoring
    // gives, with Q' the transposed rotation.
    YxMatrix qT, stretch;
    const float det = YxPolarDecompose(Transposed(iMat), qT, stretch);
    if (det == 0.0f)
        MakeProper(qT, stretch);
    YxMatrix q = Transposed(qT);
    float sign = 1.0f;
    if (det < 0.0f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                q[i][j] = -q[i][j];
        sign = -1.0f;
    }
    if (quat)
        *quat = YxQuaternionFromUnitMatrix(q);
    if (!scale && !shear)
        return sign;

    YxMatrix u;
    YxVector k = YxSpectralDecompose(stretch, u);
    YxQuaternion axes = YxQuaternionFromUnitMatrix(u);
    const YxQuaternion p = YxSnuggle(axes, k);
    YxQuaternionMultiply(axes, axes, p);
    if (shear)
        *shear = axes;
    if (scale)
        *scale = k;
    return sign;
}

void Yx3DInterpolateMatrix(float iStep, YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2) {
    YxQuaternion q1, q2, q;
    YxVector p1, p2, s1, s2;
    Yx3DDecomposeMatrix(iMat1, q1, p1, s1);
    Yx3DDecomposeMatrix(iMat2, q2, p2, s2);
    YxQuaternionSlerp(q, iStep, q1, q2);
    q.Normalize();
    const YxVector s = s1 + (s2 - s1) * iStep;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    oMat[0].Set(w * w + x * x - y * y - z * z, 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), 0.0f);
    oMat[1].Set(2.0f * (x * y + w * z), w * w - x * x + y * y - z * z, 2.0f * (y * z - w * x), 0.0f);
    oMat[2].Set(2.0f * (x * z - w * y), 2.0f * (y * z + w * x), w * w - x * x - y * y + z * z, 0.0f);
    ScaleRows(oMat, s);
    SetPosition(oMat, p1 + (p2 - p1) * iStep);
}

void Yx3DInterpolateMatrixNoScale(float iStep, YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2) {
    Yx3DInterpolateMatrix(iStep, oMat, iMat1, iMat2);
}
