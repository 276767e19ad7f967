#pragma once
// The linear algebra of the kinematic chain's solver: the singular value
// decomposition of a small dense matrix (Golub and Reinsch: Householder
// bidiagonalisation, then implicit-shift QR sweeps) and the least-squares
// solution through it. Matrices are row-major arrays of doubles.

// Decomposes the rows x cols matrix A = U diag(w) V^T in place: A becomes U
// (rows x cols), w receives cols values (not sorted, all >= 0) and V the
// cols x cols matrix. A singular value that does not converge within 30
// sweeps is left as it stands.
void ZMSingularValueDecomposition(double *ioA, int iRows, int iCols, double *oW, double *oV);

// x = V diag(1/w) U^T b for the factors above, the terms of zero singular
// values left out: x has cols values, b rows.
void ZMSvdBackSubstitute(const double *iU, const double *iW, const double *iV, int iRows, int iCols,
                         const double *iB, double *oX);

// Zeroes the singular values whose magnitude is at most iCutOff.
void ZMSvdCutOff(double *ioW, int iCount, double iCutOff);
