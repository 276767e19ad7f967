/*
 * Factors a dense matrix into U, singular values and V, then solves linear systems in the
 * least-squares sense with those factors. The steps share one Factors view over the caller's
 * arrays, and their order matters. Bidiagonalise leaves its reflection vectors inside A,
 * AccumulateRight reads the right-hand ones to form V, and only then may AccumulateLeft overwrite
 * A with U. Diagonalise finally drives the super-diagonal to zero, applying each rotation to U or
 * V as well so that the product is preserved. A caller decomposes first, may then zero small
 * values with ZMSvdCutOff, and back-substitutes last.
 */
#include "render/entities/ZMChainSolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxSweeps = 30;

// sqrt(a² + b²) without overflow or destructive underflow.
double Hypotenuse(double a, double b) {
    const double absA = std::fabs(a), absB = std::fabs(b);
    // Dividing by the larger magnitude keeps the squared ratio at most 1. For 3 and 4 the second
    // branch gives 4 * sqrt(1 + 0.5625) = 5. Two zeros return 0 rather than dividing 0 by 0.
    if (absA > absB)
        return absA * std::sqrt(1.0 + (absB / absA) * (absB / absA));
    return absB == 0.0 ? 0.0 : absB * std::sqrt(1.0 + (absA / absB) * (absA / absB));
}

double WithSignOf(double iMagnitude, double iSign) {
    // A zero sign counts as positive, so a nonzero magnitude never collapses to 0; QrSweep relies
    // on this for its denominator.
    return iSign >= 0.0 ? std::fabs(iMagnitude) : -std::fabs(iMagnitude);
}

// Row-major views of the two factors being built.
struct Factors {
    // Enters as the input matrix, holds the reflection vectors in between and ends as U.
    double *a;
    double *v;
    double *w;
    int rows;
    int cols;
    // Element i couples columns i - 1 and i, so element 0 has no partner and stays 0.
    // Bidiagonalise also borrows the later elements as scratch space.
    std::vector<double> superDiagonal;

    double &A(int i, int j) { return a[i * cols + j]; }
    double &V(int i, int j) { return v[i * cols + j]; }
};

// Householder reflections from the left and the right turn A into a
// bidiagonal matrix (diagonal w, super-diagonal kept); returns the norm
// used for the negligibility tests.
double Bidiagonalise(Factors &f) {
    double g = 0.0, scale = 0.0, norm = 0.0;
    for (int i = 0; i < f.cols; ++i) {
        const int l = i + 1;
        // Stores the result of the previous column's right-hand reflection, and replaces whatever
        // scratch value that step left here.
        f.superDiagonal[i] = scale * g;
        g = scale = 0.0;
        if (i < f.rows) {
            for (int k = i; k < f.rows; ++k)
                scale += std::fabs(f.A(k, i));
            // A column that is already zero needs no reflection; skipping it leaves w[i] at 0 and
            // avoids dividing by a zero scale.
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = i; k < f.rows; ++k) {
                    f.A(k, i) /= scale;
                    s += f.A(k, i) * f.A(k, i);
                }
                const double h0 = f.A(i, i);
                // g takes the sign opposite to h0, so h0 - g adds magnitudes and loses no digits.
                // For a column (3, 4), scale is 7, g is -5/7 and w[i] becomes -5; Diagonalise
                // makes it positive later.
                g = -WithSignOf(std::sqrt(s), h0);
                // h is minus half the squared length of the reflection vector, which is why adding
                // dot / h times the vector reflects a column.
                const double h = h0 * g - s;
                f.A(i, i) = h0 - g;
                for (int j = l; j < f.cols; ++j) {
                    double dot = 0.0;
                    for (int k = i; k < f.rows; ++k)
                        dot += f.A(k, i) * f.A(k, j);
                    const double factor = dot / h;
                    for (int k = i; k < f.rows; ++k)
                        f.A(k, j) += factor * f.A(k, i);
                }
                for (int k = i; k < f.rows; ++k)
                    f.A(k, i) *= scale;
            }
        }
        f.w[i] = scale * g;
        g = scale = 0.0;
        // The last column has nothing to its right, so it gets no right-hand reflection.
        if (i < f.rows && i != f.cols - 1) {
            for (int k = l; k < f.cols; ++k)
                scale += std::fabs(f.A(i, k));
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = l; k < f.cols; ++k) {
                    f.A(i, k) /= scale;
                    s += f.A(i, k) * f.A(i, k);
                }
                const double h0 = f.A(i, l);
                g = -WithSignOf(std::sqrt(s), h0);
                const double h = h0 * g - s;
                f.A(i, l) = h0 - g;
                // The row divided by h is parked in super-diagonal elements whose final values are
                // written by later passes of the outer loop.
                for (int k = l; k < f.cols; ++k)
                    f.superDiagonal[k] = f.A(i, k) / h;
                for (int j = l; j < f.rows; ++j) {
                    double dot = 0.0;
                    for (int k = l; k < f.cols; ++k)
                        dot += f.A(j, k) * f.A(i, k);
                    for (int k = l; k < f.cols; ++k)
                        f.A(j, k) += dot * f.superDiagonal[k];
                }
                for (int k = l; k < f.cols; ++k)
                    f.A(i, k) *= scale;
            }
        }
        // The largest sum of a diagonal and its super-diagonal element sets the scale against
        // which Diagonalise judges what counts as zero.
        norm = std::max(norm, std::fabs(f.w[i]) + std::fabs(f.superDiagonal[i]));
    }
    return norm;
}

// V: the product of the right-hand reflections.
void AccumulateRight(Factors &f) {
    double g = 0.0;
    int l = f.cols;
    // Runs backwards so that each reflection only touches the block already built below and to the
    // right of it.
    for (int i = f.cols - 1; i >= 0; --i) {
        if (i < f.cols - 1) {
            // g is the super-diagonal element i + 1 from the previous pass; zero means that row
            // had no reflection. This also keeps rows past the end of A from being read when there
            // are more columns than rows.
            if (g != 0.0) {
                // Divided twice to avoid an underflow.
                for (int j = l; j < f.cols; ++j)
                    f.V(j, i) = (f.A(i, j) / f.A(i, l)) / g;
                for (int j = l; j < f.cols; ++j) {
                    double dot = 0.0;
                    for (int k = l; k < f.cols; ++k)
                        dot += f.A(i, k) * f.V(k, j);
                    for (int k = l; k < f.cols; ++k)
                        f.V(k, j) += dot * f.V(k, i);
                }
            }
            for (int j = l; j < f.cols; ++j)
                f.V(i, j) = f.V(j, i) = 0.0;
        }
        f.V(i, i) = 1.0;
        g = f.superDiagonal[i];
        l = i;
    }
}

// U, in place of A: the product of the left-hand reflections.
void AccumulateLeft(Factors &f) {
    for (int i = std::min(f.rows, f.cols) - 1; i >= 0; --i) {
        const int l = i + 1;
        double g = f.w[i];
        for (int j = l; j < f.cols; ++j)
            f.A(i, j) = 0.0;
        // w[i] must still be the value from Bidiagonalise here, because it rescales the stored
        // reflection vector. A zero means no reflection, and the column becomes a unit vector
        // through the 1 added below.
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < f.cols; ++j) {
                double dot = 0.0;
                for (int k = l; k < f.rows; ++k)
                    dot += f.A(k, i) * f.A(k, j);
                const double factor = (dot / f.A(i, i)) * g;
                for (int k = i; k < f.rows; ++k)
                    f.A(k, j) += factor * f.A(k, i);
            }
            for (int j = i; j < f.rows; ++j)
                f.A(j, i) *= g;
        } else {
            for (int j = i; j < f.rows; ++j)
                f.A(j, i) = 0.0;
        }
        f.A(i, i) += 1.0;
    }
}

// A plane rotation of columns i and j of a matrix with iRows rows.
void RotateColumns(double *m, int iRows, int iStride, int i, int j, double c, double s) {
    for (int r = 0; r < iRows; ++r) {
        const double x = m[r * iStride + i], y = m[r * iStride + j];
        m[r * iStride + i] = x * c + y * s;
        m[r * iStride + j] = y * c - x * s;
    }
}

// Super-diagonal element l is negligible: it splits the matrix. Otherwise,
// with w[l - 1] negligible, element l is chased away by rotations.
void CancelSuperDiagonal(Factors &f, int l, int k, double norm) {
    const int nm = l - 1;
    // Starting with c = 0 and s = 1 takes element l out of the matrix entirely. With element 3 and
    // w[l] = 4, w[l] becomes 5, and c = 0.8 and s = -0.6 carry the remainder to the next row.
    double c = 0.0, s = 1.0;
    for (int i = l; i <= k; ++i) {
        const double e = s * f.superDiagonal[i];
        f.superDiagonal[i] = c * f.superDiagonal[i];
        if (std::fabs(e) + norm == norm)
            break;
        const double d = f.w[i];
        const double h = Hypotenuse(e, d);
        f.w[i] = h;
        c = d / h;
        s = -e / h;
        RotateColumns(f.a, f.rows, f.cols, nm, i, c, s);
    }
}

// One implicit-shift QR sweep over rows l to k, the shift from the
// trailing 2 x 2 block.
void QrSweep(Factors &f, int l, int k) {
    // Needs l < k. The search in Diagonalise has by then found w[l], w[k - 1] and super-diagonal
    // element k not negligible, and they are divisors below.
    double x = f.w[l];
    const int nm = k - 1;
    double y = f.w[nm], z = f.w[k];
    double g = f.superDiagonal[nm], h = f.superDiagonal[k];
    double e = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
    g = Hypotenuse(e, 1.0);
    // Giving g the sign of e keeps the magnitude of the denominator at 1 or more.
    e = ((x - z) * (x + z) + h * ((y / (e + WithSignOf(g, e))) - h)) / x;
    double c = 1.0, s = 1.0;
    for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = f.superDiagonal[i];
        y = f.w[i];
        h = s * g;
        g = c * g;
        z = Hypotenuse(e, h);
        f.superDiagonal[j] = z;
        c = e / z;
        s = h / z;
        e = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        // Each step pairs a rotation of V with one of U: the first creates an unwanted element
        // below the diagonal, the second moves it to the next column.
        RotateColumns(f.v, f.cols, f.cols, j, i, c, s);
        z = Hypotenuse(e, h);
        f.w[j] = z;
        // With z at 0 any rotation would do, so the previous c and s are kept.
        if (z != 0.0) {
            c = e / z;
            s = h / z;
        }
        e = c * g + s * y;
        x = c * y - s * g;
        RotateColumns(f.a, f.rows, f.cols, j, i, c, s);
    }
    // The first pass wrote its z into this element, which lies outside the block and must be 0
    // again.
    f.superDiagonal[l] = 0.0;
    f.superDiagonal[k] = e;
    f.w[k] = x;
}

// Works from the last singular value to the first. Each round looks upwards from k for the block
// that is still coupled, and sweeps it until element k separates from the rest.
void Diagonalise(Factors &f, double norm) {
    for (int k = f.cols - 1; k >= 0; --k) {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            // The first super-diagonal element is always 0: the search stops there.
            int l = k;
            bool split = false;
            for (; l >= 0; --l) {
                // Negligible means too small to change norm when added in double precision: with a
                // norm of 1, 1e-17 passes and 1e-10 does not.
                if (std::fabs(f.superDiagonal[l]) + norm == norm) {
                    split = true;
                    break;
                }
                if (std::fabs(f.w[l - 1]) + norm == norm)
                    break;
            }
            if (!split)
                CancelSuperDiagonal(f, l, k, norm);
            if (l == k) {
                // Singular values are kept non-negative; negating the matching column of V leaves
                // the product U diag(w) V^T unchanged.
                if (f.w[k] < 0.0) {
                    f.w[k] = -f.w[k];
                    for (int j = 0; j < f.cols; ++j)
                        f.V(j, k) = -f.V(j, k);
                }
                break;
            }
            QrSweep(f, l, k);
        }
    }
}

} // namespace

void ZMSingularValueDecomposition(double *ioA, int iRows, int iCols, double *oW, double *oV) {
    // An empty matrix returns with the outputs untouched.
    if (iRows <= 0 || iCols <= 0)
        return;
    Factors f{ioA, oV, oW, iRows, iCols, std::vector<double>(iCols, 0.0)};
    const double norm = Bidiagonalise(f);
    AccumulateRight(f);
    AccumulateLeft(f);
    Diagonalise(f, norm);
}

void ZMSvdCutOff(double *ioW, int iCount, double iCutOff) {
    // The limit is inclusive: with a cut-off of 0.01, 0.01 becomes 0 and 0.02 stays.
    // Back-substitution recognises the dropped values by an exact 0.
    for (int i = 0; i < iCount; ++i)
        if (std::fabs(ioW[i]) <= iCutOff)
            ioW[i] = 0.0;
}

void ZMSvdBackSubstitute(const double *iU, const double *iW, const double *iV, int iRows, int iCols,
                         const double *iB, double *oX) {
    // First U^T b divided by w, then multiplied by V. If w is (2, 0) and U^T b is (4, 7), this
    // holds (2, 0): the direction that the matrix cannot determine adds nothing, instead of
    // causing a division by zero.
    std::vector<double> projected(iCols, 0.0);
    for (int j = 0; j < iCols; ++j) {
        if (iW[j] == 0.0)
            continue;
        double dot = 0.0;
        for (int i = 0; i < iRows; ++i)
            dot += iU[i * iCols + j] * iB[i];
        projected[j] = dot / iW[j];
    }
    for (int j = 0; j < iCols; ++j) {
        double sum = 0.0;
        for (int k = 0; k < iCols; ++k)
            sum += iV[j * iCols + k] * projected[k];
        oX[j] = sum;
    }
}
