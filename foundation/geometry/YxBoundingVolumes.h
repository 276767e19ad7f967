#pragma once
// Fitting an oriented bounding box to a cloud of points through the
// eigenvectors of the points' covariance matrix, as the mesh code does to
// build oriented boxes.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

// A 3 x 3 matrix of floats stored row by row, for symmetric matrices and
// their eigenvectors.
struct YxSymMatrix3 {
    float m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

    float &operator()(int row, int column) { return m[row * 3 + column]; }
    const float &operator()(int row, int column) const { return m[row * 3 + column]; }

    // The covariance of count points, each stride bytes after the previous.
    void Covariance(const YxVector *points, int stride, int count);
    // Reduces the symmetric matrix to tridiagonal form: diagonal[0..2] and
    // subdiagonal[0..1] (the entries beside the diagonal; subdiagonal[2] is
    // 0). The matrix becomes the orthogonal transform used.
    void Tridiagonal(float *diagonal, float *subdiagonal);
    // QL with implicit shifts on the tridiagonal form: the eigenvalues go
    // into diagonal and the rotations are applied to the matrix's columns,
    // which then hold the eigenvectors. FALSE when an eigenvalue does not
    // converge within 32 sweeps.
    BOOL QLAlgorithm(float *diagonal, float *subdiagonal);
    // Both steps: the columns become the eigenvectors (in no particular
    // order); the eigenvalues are not kept.
    BOOL EigenDecomposition();
};

// Fits a box to count points (stride bytes apart): the output maps the cube
// from -1 to 1 on every axis onto the box. Rows 0 to 2 are the box's
// orthogonal axes (a right-handed frame, in the order the eigenvectors come)
// scaled by the half-sizes plus margin, row 3 the center. FALSE, leaving the
// matrix as it was, without points; FALSE, with the matrix written, when an
// element of the result exceeds 1000000 in magnitude.
BOOL YxComputeBestFitBox(const YxVector *points, int stride, int count, YxMatrix &oMatrix, float margin);
