#pragma once
// YxMatrix: the transform type. Sixteen floats, four rows of four, row after
// row. Vectors are rows multiplied on the left: a point p transforms to
// p.x*row0 + p.y*row1 + p.z*row2 + row3, a direction without row3. Rows 0-2
// are the images of the axes, row 3 the translation; an affine matrix has
// column 3 = (0, 0, 0, 1), a projection uses column 3 to produce w.

#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxVector.h"

struct YxQuaternion;

struct YxMatrix {
    YxVector4 rows[4];

    // The shared identity; callers must not modify it.
    static const YxMatrix &Identity();

    void SetIdentity();
    void Clear();

    YxVector4 &operator[](int i) { return rows[i]; }
    const YxVector4 &operator[](int i) const { return rows[i]; }
    operator float *() { return &rows[0].x; }
    operator const float *() const { return &rows[0].x; }

    // Object identity, not contents: TRUE only for the same matrix object.
    BOOL operator==(const YxMatrix &mat) const { return this == &mat; }
    BOOL operator!=(const YxMatrix &mat) const { return this != &mat; }
    // Every element within the float epsilon of mat's.
    BOOL NearlyEqual(const YxMatrix &mat) const;

    // Affine products: *this applied after mat.
    YxMatrix operator*(const YxMatrix &mat) const;
    YxMatrix &operator*=(const YxMatrix &mat);

    // Projections map view depth near..far to 0..1; the perspective ones put
    // the view depth into w, the orthographic ones 1.
    void Perspective(float fov, float aspect, float nearPlane, float farPlane);
    void PerspectiveRect(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    void Orthographic(float zoom, float aspect, float nearPlane, float farPlane);
    void OrthographicRect(float left, float right, float top, float bottom, float nearPlane, float farPlane);

    // Scale, then rotate, then move.
    void RecomposeMatrix(const YxVector &pos, const YxVector &scale, const YxQuaternion &quat);
    // Stretch by scale along the axes of shear, then rotate, then move. The
    // sign does not take part: the result never mirrors.
    void RecomposeMatrixEx(const YxVector &pos, const YxVector &scale, const YxQuaternion &quat,
                           const YxQuaternion &shear, float sign);
};
static_assert(sizeof(YxMatrix) == 64);

void Yx3DMatrixIdentity(YxMatrix &mat);

// Products; oMat may be either input. A point transformed by the product is
// transformed by iMat2 first and by iMat1 afterwards. The affine form treats
// both inputs as affine and sets column 3 to (0, 0, 0, 1).
void Yx3DMultiplyMatrix(YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2);
void Yx3DMultiplyMatrix4(YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2);

// Transforms; output and input may be the same memory, strides are bytes.
void Yx3DMultiplyMatrixVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV);
void Yx3DMultiplyMatrixVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount,
                                  int iStride);
void Yx3DMultiplyMatrixVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                     int count);
void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector4 *iV);
// A YxVector input is taken with w = 1.
void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector *iV);
void Yx3DMultiplyMatrixVector4Strided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                      int count);
void Yx3DRotateVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV);
void Yx3DRotateVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount, int iStride);
void Yx3DRotateVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                             int count);

// Inverse of an affine matrix. A singular matrix leaves oMat as it was.
// oMat must not be iMat.
void Yx3DInverseMatrix(YxMatrix &oMat, const YxMatrix &iMat);
// Inverse of a general matrix, unguarded: a singular one gives non-finite
// elements. oMat must not be iMat.
void Yx3DInverseMatrix44(YxMatrix &oMat, const YxMatrix &iMat);
void Yx3DTransposeMatrix(YxMatrix &oMat, const YxMatrix &iMat);
float Yx3DMatrixDeterminant(const YxMatrix &iMat);

// Rotation about iV by iValue radians (the axis need not be unit length, but
// must not be zero); with rows as images of the axes, turning about X by 90
// degrees maps (0, 1, 0) to (0, 0, -1).
void Yx3DMatrixFromRotation(YxMatrix &oMat, const YxVector &iV, float iValue);
// The same rotation about the axis through iOrigin.
void Yx3DMatrixFromRotationAndOrigin(YxMatrix &oMat, const YxVector &iVector, const YxVector &iOrigin,
                                     float iValue);

// The view-space point under the 2D point p at depth z, for a projection
// matrix iMat. A zero denominator is not guarded.
void YxUnproject(const YxMatrix &iMat, const Yx2DVector &p, float z, YxVector &oV);
