/*
 * Fits an oriented box around a set of points. The covariance matrix of the points is reduced to
 * tridiagonal form and then diagonalised by QL iteration, with the same nine elements holding
 * first the covariance and then the accumulated rotation, whose columns become the box axes. The
 * points are then projected on those axes to find the extents, and the result is written as a
 * matrix of scaled axes and a centre. Tridiagonal must run before QLAlgorithm, which continues
 * from the rotation and the two arrays it leaves behind.
 */
#include "foundation/geometry/YxBoundingVolumes.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/geometry/YxIntersectSupport.h"

#include <cmath>

// Gathers sums in one pass and uses mean of products minus product of means. For x values 1 and 3
// that is 5 - 2 * 2 = 1. count must be above zero because of the division.
void YxSymMatrix3::Covariance(const YxVector *points, int stride, int count) {
    float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < count; ++i) {
        const YxVector p = YxStridedRead<YxVector>(points, stride, i);
        sx += p.x;
        sy += p.y;
        sz += p.z;
        sxx += p.x * p.x;
        syy += p.y * p.y;
        szz += p.z * p.z;
        sxy += p.x * p.y;
        sxz += p.x * p.z;
        syz += p.y * p.z;
    }
    const float inv = 1.0f / float(count);
    const float mx = sx * inv, my = sy * inv, mz = sz * inv;
    (*this)(0, 0) = sxx * inv - mx * mx;
    (*this)(1, 1) = syy * inv - my * my;
    (*this)(2, 2) = szz * inv - mz * mz;
    (*this)(0, 1) = (*this)(1, 0) = sxy * inv - mx * my;
    (*this)(0, 2) = (*this)(2, 0) = sxz * inv - mx * mz;
    (*this)(1, 2) = (*this)(2, 1) = syz * inv - my * mz;
}

void YxSymMatrix3::Tridiagonal(float *diagonal, float *subdiagonal) {
    // Copied out first, because m is overwritten with the rotation below. One triangle is enough,
    // as the matrix is symmetric.
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[8];
    diagonal[0] = a;
    subdiagonal[2] = 0.0f;
    if (std::fabs(c) >= YX_GEOMETRY_EPS) {
        // A reflection in the plane of the last two axes clears m02.
        const float length = std::sqrt(b * b + c * c);
        // The branch condition keeps length above zero. With b = 3 and c = 4 it is 5, which
        // becomes the first coupling.
        const float bn = b / length, cn = c / length;
        const float q = 2.0f * bn * e + cn * (f - d);
        diagonal[1] = d + cn * q;
        diagonal[2] = f - cn * q;
        subdiagonal[0] = length;
        subdiagonal[1] = e - bn * q;
        const float reflection[9] = {1, 0, 0, 0, bn, cn, 0, cn, -bn};
        for (int i = 0; i < 9; ++i)
            m[i] = reflection[i];
    } else {
        diagonal[1] = d;
        diagonal[2] = f;
        subdiagonal[0] = b;
        subdiagonal[1] = e;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            m[i] = identity[i];
    }
}

// On entry m holds the rotation from Tridiagonal, and subdiagonal[i] couples diagonal[i] with
// diagonal[i + 1]. On success the diagonal holds the eigenvalues, in no sorted order, and column k
// of m is the eigenvector for diagonal[k].
BOOL YxSymMatrix3::QLAlgorithm(float *diagonal, float *subdiagonal) {
    float *d = diagonal, *e = subdiagonal;
    const int kMaxSweeps = 32;
    for (int l = 0; l < 3; ++l) {
        for (int sweep = 0;; ++sweep) {
            // The first negligible coupling from l on splits the matrix.
            int last = l;
            for (; last < 2; ++last) {
                const float dd = std::fabs(d[last]) + std::fabs(d[last + 1]);
                // The coupling is negligible once adding it no longer changes the float sum, which
                // scales the test to the size of the neighbouring values.
                if (std::fabs(e[last]) + dd == dd)
                    break;
            }
            // Nothing couples l to the next element any more, so diagonal[l] is final.
            if (last == l)
                break;
            if (sweep == kMaxSweeps)
                return FALSE;
            // Shift by the eigenvalue of the leading 2 x 2 block nearer d[l].
            float g = (d[l + 1] - d[l]) / (2.0f * e[l]);
            float r = std::hypot(g, 1.0f);
            // r takes the sign of g so that the two can't cancel, which keeps the divisor at least
            // 1 in size.
            g = d[last] - d[l] + e[l] / (g + (g >= 0.0f ? r : -r));
            float s = 1.0f, c = 1.0f, p = 0.0f;
            int i = last - 1;
            for (; i >= l; --i) {
                const float fi = s * e[i], bi = c * e[i];
                r = std::hypot(fi, g);
                e[i + 1] = r;
                if (r == 0.0f) {
                    // Underflow: the matrix has split at i + 1.
                    d[i + 1] -= p;
                    e[last] = 0.0f;
                    break;
                }
                s = fi / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0f * c * bi;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - bi;
                // Applies the same rotation to columns i and i + 1 of m, keeping the eigenvectors
                // in step with the diagonal.
                for (int k = 0; k < 3; ++k) {
                    const float fk = (*this)(k, i + 1);
                    (*this)(k, i + 1) = s * (*this)(k, i) + c * fk;
                    (*this)(k, i) = c * (*this)(k, i) - s * fk;
                }
            }
            // r is reused inside the loop and may be zero after a complete pass as well, so i >= l
            // is what identifies the early break. The sweep then restarts without the final
            // update.
            if (r == 0.0f && i >= l)
                continue;
            d[l] -= p;
            e[l] = g;
            e[last] = 0.0f;
        }
    }
    return TRUE;
}

BOOL YxSymMatrix3::EigenDecomposition() {
    float diagonal[3], subdiagonal[3];
    Tridiagonal(diagonal, subdiagonal);
    return QLAlgorithm(diagonal, subdiagonal);
}

// Bad input returns FALSE with oMatrix untouched; the size check at the end returns FALSE after
// oMatrix has been filled.
BOOL YxComputeBestFitBox(const YxVector *points, int stride, int count, YxMatrix &oMatrix, float margin) {
    if (count <= 0 || !points)
        return FALSE;
    YxSymMatrix3 cov;
    cov.Covariance(points, stride, count);
    cov.EigenDecomposition();
    YxVector axis[3];
    for (int i = 0; i < 3; ++i)
        axis[i] = YxVector(cov(0, i), cov(1, i), cov(2, i));
    axis[0] = Normalize(axis[0]);
    axis[1] = Normalize(axis[1]);
    // Taken from the other two rather than from the matrix, so the handedness of the frame doesn't
    // depend on the signs of the eigenvectors.
    axis[2] = CrossProduct(axis[0], axis[1]);

    float lo[3], hi[3];
    // Starting both limits at the first point is what allows the else below: a value above hi
    // can't also be below lo.
    const YxVector first = YxStridedRead<YxVector>(points, stride, 0);
    for (int i = 0; i < 3; ++i)
        lo[i] = hi[i] = DotProduct(first, axis[i]);
    for (int k = 1; k < count; ++k) {
        const YxVector p = YxStridedRead<YxVector>(points, stride, k);
        for (int i = 0; i < 3; ++i) {
            const float v = DotProduct(p, axis[i]);
            if (v > hi[i])
                hi[i] = v;
            else if (v < lo[i])
                lo[i] = v;
        }
    }

    YxVector center;
    // Midpoints along the axes are turned back into the points' own space. The sum relies on
    // center starting at zero.
    for (int i = 0; i < 3; ++i)
        center += axis[i] * ((lo[i] + hi[i]) * 0.5f);
    for (int i = 0; i < 3; ++i) {
        // Rows are axes scaled to half the box size plus margin: limits 2 and 6 with a margin of
        // 0.5 give 2.5. The matrix thus takes the cube from -1 to 1 onto the box.
        const YxVector row = axis[i] * ((hi[i] - lo[i]) * 0.5f + margin);
        oMatrix[i].Set(row.x, row.y, row.z, 0.0f);
    }
    oMatrix[3].Set(center.x, center.y, center.z, 1.0f);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(oMatrix[i][j]) > 1000000.0f)
                return FALSE;
    return TRUE;
}
