#pragma once
// Splitting an affine matrix into position, scale and orientation, building
// it back, and interpolating between two matrices through their parts.
//
// The fast decomposition takes the row lengths as the scale (the inverse of
// YxMatrix::RecomposeMatrix). The complete one is the polar decomposition:
// the 3x3 block is factored as K * Q, a symmetric stretch K followed by a
// rotation Q (the inverse of YxMatrix::RecomposeMatrixEx), and K is split
// into a scale along the axes of a shear quaternion. A mirrored block has a
// negative determinant: its sign comes back as -1 and Q is negated so that
// it stays a rotation.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"

// pos = row 3; scale.x and scale.y are the lengths of rows 0 and 1, scale.z
// that of row 2, negative when the matrix mirrors.
void Yx3DDecomposeMatrix(const YxMatrix &iMat, YxQuaternion &quat, YxVector &pos, YxVector &scale);
// Returns the sign (+1, or -1 for a mirror).
float Yx3DDecomposeMatrixTotal(const YxMatrix &iMat, YxQuaternion &quat, YxVector &pos, YxVector &scale,
                               YxQuaternion &shear);
// The same with optional outputs: only the parts asked for (non-null) are
// written, and the work stops once nothing further is wanted.
float Yx3DDecomposeMatrixTotalEx(const YxMatrix &iMat, YxQuaternion *quat, YxVector *pos, YxVector *scale,
                                 YxQuaternion *shear);

// Between iMat1 (iStep 0) and iMat2 (iStep 1): positions and scales blend
// linearly, orientations along the great arc.
void Yx3DInterpolateMatrix(float iStep, YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2);
// Computes exactly what Yx3DInterpolateMatrix computes, the scale included.
void Yx3DInterpolateMatrixNoScale(float iStep, YxMatrix &oMat, const YxMatrix &iMat1, const YxMatrix &iMat2);

// Steps of the complete decomposition, on the upper-left 3x3 blocks (the
// other elements of the outputs are those of the identity).
//
// M = Q * S with Q orthogonal and S symmetric. Returns the determinant of
// the last iterate, close to +1 or -1 with the sign of det(M); 0 for a
// singular block (whose Q still is orthogonal).
float YxPolarDecompose(const YxMatrix &M, YxMatrix &Q, YxMatrix &S);
// S = U * diag(result) * transpose(U), U a rotation whose columns are the
// stretch axes.
YxVector YxSpectralDecompose(const YxMatrix &S, YxMatrix &U);
// Among the turns that permute and negate the axes, the one that brings q
// closest to the identity; the scale is permuted to match, so that q * result
// with the new scale describes the same stretch.
YxQuaternion YxSnuggle(const YxQuaternion &q, YxVector &scale);
YxQuaternion YxQuaternionFromUnitMatrix(const YxMatrix &mat);
