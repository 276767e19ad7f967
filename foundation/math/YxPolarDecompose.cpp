// Shoemake's polar decomposition of a 3x3 block, its spectral step and the
// snuggling of the stretch axes, in single precision.
#include "foundation/math/YxMatrixDecompose.h"

#include <cmath>

namespace {

struct Mat3 {
    float m[3][3];

    float *operator[](int i) { return m[i]; }
    const float *operator[](int i) const { return m[i]; }
};

Mat3 Block(const YxMatrix &a) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][j];
    return r;
}

YxMatrix Padded(const Mat3 &a) {
    YxMatrix r = YxMatrix::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][j];
    return r;
}

Mat3 Identity3() {
    return Block(YxMatrix::Identity());
}

Mat3 Transpose(const Mat3 &a) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[j][i];
    return r;
}

Mat3 Multiply(const Mat3 &a, const Mat3 &b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// out must not overlap a or b, because out[0] is written while the inputs are still needed.
void Cross(const float *a, const float *b, float *out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float *a, const float *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The largest absolute row sum (columnSums FALSE) or column sum (TRUE).
float Norm(const Mat3 &a, bool columnSums) {
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float sum = columnSums ? std::fabs(a[0][i]) + std::fabs(a[1][i]) + std::fabs(a[2][i])
                                     : std::fabs(a[i][0]) + std::fabs(a[i][1]) + std::fabs(a[i][2]);
        if (best < sum)
            best = sum;
    }
    return best;
}

float NormOne(const Mat3 &a) {
    return Norm(a, true);
}
float NormInf(const Mat3 &a) {
    return Norm(a, false);
}

// Row i is the cross product of the other two rows, so row 0 dotted with a[0] gives the
// determinant. For a regular matrix the result is det times the inverse transpose; needing no
// division, it also exists for a singular one.
Mat3 AdjointTranspose(const Mat3 &a) {
    Mat3 r;
    Cross(a[1], a[2], r[0]);
    Cross(a[2], a[0], r[1]);
    Cross(a[0], a[1], r[2]);
    return r;
}

// Column of the element of largest magnitude, -1 for a zero matrix.
int FindMaxColumn(const Mat3 &a) {
    float best = 0.0f;
    int col = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a[i][j]) > best) {
                best = std::fabs(a[i][j]);
                col = j;
            }
    return col;
}

// The Householder vector that reflects v onto the z axis.
void MakeReflector(const float *v, float *u) {
    // v must not be zero, since Dot(u, u) is a divisor below. Adding s with the sign of v[2]
    // avoids cancellation, and scaling u to squared length 2 reduces a reflection to x - u *
    // dot(u, x). For v = (3, 0, 4), s is 5, u is (3, 0, 9) before scaling, and v is reflected to
    // (0, 0, -5).
    const float s = std::sqrt(Dot(v, v));
    u[0] = v[0];
    u[1] = v[1];
    u[2] = v[2] + (v[2] < 0.0f ? -s : s);
    const float k = std::sqrt(2.0f / Dot(u, u));
    for (int i = 0; i < 3; ++i)
        u[i] *= k;
}

// Applies the reflection from the left; ReflectRows does so from the right. A reflection is its
// own inverse, so applying the same u again undoes it.
void ReflectColumns(Mat3 &a, const float *u) {
    for (int i = 0; i < 3; ++i) {
        const float s = u[0] * a[0][i] + u[1] * a[1][i] + u[2] * a[2][i];
        for (int j = 0; j < 3; ++j)
            a[j][i] -= u[j] * s;
    }
}

void ReflectRows(Mat3 &a, const float *u) {
    for (int i = 0; i < 3; ++i) {
        const float s = Dot(u, a[i]);
        for (int j = 0; j < 3; ++j)
            a[i][j] -= u[j] * s;
    }
}

// Orthogonal factor of a matrix of rank 1 (the identity for rank 0).
Mat3 Rank1Factor(Mat3 a) {
    // The two reflections leave a[2][2] as the one non-zero element of a rank 1 matrix, and its
    // sign goes into q. The same reflections, applied to q on the same sides, carry that factor
    // back to the original axes.
    Mat3 q = Identity3();
    const int col = FindMaxColumn(a);
    if (col < 0)
        return q;
    float v1[3] = {a[0][col], a[1][col], a[2][col]}, u1[3], u2[3];
    MakeReflector(v1, u1);
    ReflectColumns(a, u1);
    MakeReflector(a[2], u2);
    ReflectRows(a, u2);
    if (a[2][2] < 0.0f)
        q[2][2] = -1.0f;
    ReflectColumns(q, u1);
    ReflectRows(q, u2);
    return q;
}

// Orthogonal factor of a matrix of rank 2, from a non-zero column of its
// transposed adjugate (the normal of the plane it spans).
Mat3 Rank2Factor(Mat3 a, const Mat3 &adjT) {
    const int col = FindMaxColumn(adjT);
    if (col < 0)
        return Rank1Factor(a);
    // Reflecting the normal of the column space onto z clears row 2 of a. The cross product of the
    // other two rows is then the normal of the row space, and reflecting that clears column 2,
    // which leaves a 2x2 block to factor.
    float v1[3] = {adjT[0][col], adjT[1][col], adjT[2][col]}, u1[3], v2[3], u2[3];
    MakeReflector(v1, u1);
    ReflectColumns(a, u1);
    Cross(a[0], a[1], v2);
    MakeReflector(v2, u2);
    ReflectRows(a, u2);
    const float w = a[0][0], x = a[0][1], y = a[1][0], z = a[1][1];
    Mat3 q = Identity3();
    // A positive 2x2 determinant yields a rotation, otherwise a reflection; choosing by sign also
    // keeps d above zero. With x = y = 0, w = 2 and z = 3 give c = 1, the identity; w = 2 and z =
    // -3 give c = -1, the block diag(1, -1).
    if (w * z > x * y) {
        float c = z + w, s = y - x;
        const float d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        float c = z - w, s = y + x;
        const float d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
    }
    ReflectColumns(q, u1);
    ReflectRows(q, u2);
    return q;
}

YxQuaternion Conjugate(const YxQuaternion &q) {
    return {-q.x, -q.y, -q.z, q.w};
}

YxQuaternion Product(const YxQuaternion &l, const YxQuaternion &r) {
    YxQuaternion out;
    YxQuaternionMultiply(out, l, r);
    return out;
}

void Swap(float *a, int i, int j) {
    const float t = a[i];
    a[i] = a[j];
    a[j] = t;
}

// Rotates the three scale values one place: forward moves k[1] to k[0].
void Cycle(float *k, bool forward) {
    // (1, 2, 3) becomes (2, 3, 1) forward and (3, 1, 2) backward.
    if (forward) {
        const float t = k[0];
        k[0] = k[1];
        k[1] = k[2];
        k[2] = t;
    } else {
        const float t = k[2];
        k[2] = k[1];
        k[1] = k[0];
        k[0] = t;
    }
}

const float kSqrtHalf = 0.7071067811865475244f;

// Two equal scales: any turn about the distinct axis keeps the stretch, so
// the distinct axis is brought to z and the best turn about it is chosen.
YxQuaternion SnuggleAboutAxis(YxQuaternion q, float *k, int distinct) {
    const YxQuaternion qxtoz(0.0f, kSqrtHalf, 0.0f, kSqrtHalf), qytoz(kSqrtHalf, 0.0f, 0.0f, kSqrtHalf);
    YxQuaternion qtoz;
    // The scales are swapped together with the turn so that they stay paired with their axes;
    // distinct == 2 needs neither.
    if (distinct == 0) {
        qtoz = qxtoz;
        q = Product(q, qtoz);
        Swap(k, 0, 2);
    } else if (distinct == 1) {
        qtoz = qytoz;
        q = Product(q, qtoz);
        Swap(k, 1, 2);
    }
    q = Conjugate(q);
    // For a unit q these are half the elements of one row of its rotation matrix. The largest
    // magnitude picks the axis nearest to the distinct one, and its sign tells which way that axis
    // points.
    double mag[3] = {double(q.z) * q.z + double(q.w) * q.w - 0.5, double(q.x) * q.z - double(q.y) * q.w,
                     double(q.y) * q.z + double(q.x) * q.w};
    bool neg[3];
    for (int i = 0; i < 3; ++i) {
        neg[i] = mag[i] < 0.0;
        if (neg[i])
            mag[i] = -mag[i];
    }
    const int win = mag[0] > mag[1] ? (mag[0] > mag[2] ? 0 : 2) : (mag[1] > mag[2] ? 1 : 2);
    YxQuaternion p;
    switch (win) {
    case 0:
        p = neg[0] ? YxQuaternion(1, 0, 0, 0) : YxQuaternion(0, 0, 0, 1);
        break;
    case 1:
        p = neg[1] ? YxQuaternion(0.5f, 0.5f, -0.5f, -0.5f) : YxQuaternion(0.5f, 0.5f, 0.5f, 0.5f);
        Cycle(k, false);
        break;
    default:
        p = neg[2] ? YxQuaternion(-0.5f, 0.5f, -0.5f, -0.5f) : YxQuaternion(0.5f, 0.5f, 0.5f, -0.5f);
        Cycle(k, true);
        break;
    }
    const YxQuaternion qp = Product(q, p);
    // The largest element of a unit row is at least 1 / sqrt(3), so t is at least about 0.888 and
    // the divisions are well conditioned. The turn about z built from qp takes out the remaining
    // angle about the distinct axis.
    const float t = float(std::sqrt(mag[win] + 0.5));
    p = Product(p, YxQuaternion(0.0f, 0.0f, -qp.z / t, qp.w / t));
    return Product(qtoz, Conjugate(p));
}

// Distinct scales: only the 24 axis permutations keep the stretch; the one
// nearest to q is the largest of the three kinds of candidate.
YxQuaternion SnuggleGeneral(const YxQuaternion &q, float *k) {
    float qa[4] = {q.x, q.y, q.z, q.w}, pa[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool neg[4];
    bool parity = false;
    for (int i = 0; i < 4; ++i) {
        // Candidates are compared by magnitude and sgn puts the signs back later. An odd number of
        // negative components sets parity, which picks the direction of the scale cycle.
        neg[i] = qa[i] < 0.0f;
        if (neg[i])
            qa[i] = -qa[i];
        parity ^= neg[i];
    }
    // The two largest components: hi the largest, lo the next.
    int lo = qa[0] > qa[1] ? 0 : 1;
    int hi = qa[2] > qa[3] ? 2 : 3;
    if (qa[lo] > qa[hi]) {
        if (qa[lo ^ 1] > qa[hi]) {
            hi = lo;
            lo ^= 1;
        } else {
            const int t = hi;
            hi = lo;
            lo = t;
        }
    } else if (qa[hi ^ 1] > qa[lo]) {
        lo = hi ^ 1;
    }
    // Dot products of the unsigned q with the unit candidates: four halves, two components of
    // sqrt(1/2), or a single 1. The largest product means the smallest angle.
    const double all = (double(qa[0]) + qa[1] + qa[2] + qa[3]) * 0.5;
    const double two = (double(qa[hi]) + qa[lo]) * kSqrtHalf;
    const double big = qa[hi];
    auto sgn = [&](int i, float v) { return neg[i] ? -v : v; };
    if (all > two && all > big) {
        for (int i = 0; i < 4; ++i)
            pa[i] = sgn(i, 0.5f);
        Cycle(k, parity);
    } else if (all <= two && two > big) {
        pa[hi] = sgn(hi, kSqrtHalf);
        pa[lo] = sgn(lo, kSqrtHalf);
        if (lo > hi) {
            const int t = hi;
            hi = lo;
            lo = t;
        }
        // Index 3 is w, so this is a quarter turn about axis lo, which swaps the other two axes.
        // For q = (0, 0, 0.6, 0.8), all = 0.7, two = 0.99 and big = 0.8; hi = 3 and lo = 2 become
        // 0 and 1, and k[0] and k[1] trade places.
        if (hi == 3) {
            static const int next[3] = {1, 2, 0};
            hi = next[lo];
            lo = 3 - hi - lo;
        }
        Swap(k, hi, lo);
    } else {
        pa[hi] = sgn(hi, 1.0f);
    }
    // The conjugate is returned because the result has to undo q, not repeat it.
    return {-pa[0], -pa[1], -pa[2], pa[3]};
}

} // namespace

// Newton iteration on the transposed block: each pass averages mk with its inverse transpose,
// weighted by gamma, which balances their norms and speeds up convergence. For M = 2 * identity
// the first pass has det = 8, gamma = 0.5, g1 = 0.25 and g2 = 0.125 and lands on the identity; the
// second changes nothing and stops. The block is copied first, so Q or S may be the same object as
// M.
float YxPolarDecompose(const YxMatrix &M, YxMatrix &Q, YxMatrix &S) {
    const Mat3 m = Block(M);
    Mat3 mk = Transpose(m);
    float mOne = NormOne(mk), mInf = NormInf(mk);
    float det;
    for (;;) {
        const Mat3 adjT = AdjointTranspose(mk);
        det = Dot(mk[0], adjT[0]);
        // Without an inverse there is nothing to average with, so the orthogonal factor is built
        // directly from reflections.
        if (det == 0.0f) {
            mk = Rank2Factor(mk, adjT);
            break;
        }
        const float adjOne = NormOne(adjT), adjInf = NormInf(adjT);
        const float gamma = std::sqrt(std::sqrt((adjOne * adjInf) / (mOne * mInf)) / std::fabs(det));
        const float g1 = gamma * 0.5f, g2 = 0.5f / (gamma * det);
        Mat3 change;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const float next = g1 * mk[i][j] + g2 * adjT[i][j];
                change[i][j] = mk[i][j] - next;
                mk[i][j] = next;
            }
        mOne = NormOne(mk);
        mInf = NormInf(mk);
        if (NormOne(change) <= mOne * 1e-6f)
            break;
    }
    Q = Padded(Transpose(mk));
    // mk is the transpose of Q here, so mk * m is S. Rounding leaves it slightly unsymmetric, and
    // YxSpectralDecompose reads just one element of each off-diagonal pair, hence the averaging.
    Mat3 s = Multiply(mk, m);
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            s[i][j] = s[j][i] = 0.5f * (s[i][j] + s[j][i]);
    S = Padded(s);
    return det;
}

YxVector YxSpectralDecompose(const YxMatrix &S, YxMatrix &U) {
    static const int next[3] = {1, 2, 0};
    // U is overwritten before S is read, so the two must be different matrices.
    U = YxMatrix::Identity();
    float diag[3] = {S[0][0], S[1][1], S[2][2]};
    // offDiag[i] is the element that does not touch index i.
    float offDiag[3] = {S[1][2], S[2][0], S[0][1]};
    // Jacobi sweeps: each step turns the p-q plane so that one off-diagonal element becomes zero.
    // Later steps can disturb it again, so the sweeps repeat until all three are exactly zero, 20
    // times at most.
    for (int sweep = 20; sweep > 0; --sweep) {
        if (std::fabs(offDiag[0]) + std::fabs(offDiag[1]) + std::fabs(offDiag[2]) == 0.0f)
            break;
        for (int i = 2; i >= 0; --i) {
            const int p = next[i], q = next[p];
            const float absOff = std::fabs(offDiag[i]);
            if (absOff <= 0.0f)
                continue;
            const float g = 100.0f * absOff;
            const float h = diag[q] - diag[p], absH = std::fabs(h);
            float t;
            // The element is negligible beside the gap h, so the simple quotient is accurate
            // enough and theta, whose square could overflow, is not formed.
            if (absH + g == absH) {
                t = offDiag[i] / h;
            } else {
                // t is the smaller root of t * t + 2 * theta * t = 1, which limits the turn to 45
                // degrees. With both diagonal values 2 and the element 1, theta = 0 and t = 1, and
                // the diagonal becomes 1 and 3.
                const float theta = 0.5f * h / offDiag[i];
                t = 1.0f / (std::fabs(theta) + std::sqrt(theta * theta + 1.0f));
                if (theta < 0.0f)
                    t = -t;
            }
            const float c = 1.0f / std::sqrt(t * t + 1.0f), s = t * c, tau = s / (c + 1.0f);
            const float ta = t * offDiag[i];
            offDiag[i] = 0.0f;
            diag[p] -= ta;
            diag[q] += ta;
            // The update of offDiag[p] needs this value from before the turn.
            const float offQ = offDiag[q];
            offDiag[q] -= s * (offDiag[p] + tau * offDiag[q]);
            offDiag[p] += s * (offQ - tau * offDiag[p]);
            for (int j = 2; j >= 0; --j) {
                const float a = U[j][p], b = U[j][q];
                U[j][p] -= s * (b + tau * a);
                U[j][q] += s * (a - tau * b);
            }
        }
    }
    return {diag[0], diag[1], diag[2]};
}

YxQuaternion YxSnuggle(const YxQuaternion &q, YxVector &scale) {
    // Equality is tested exactly, so nearly equal scales count as distinct and go to
    // SnuggleGeneral.
    float k[3] = {scale.x, scale.y, scale.z};
    YxQuaternion p;
    if (k[0] == k[1] && k[0] == k[2])
        return Conjugate(q); // a uniform stretch: any turn will do, so undo q entirely
    if (k[0] == k[1])
        p = SnuggleAboutAxis(q, k, 2);
    else if (k[0] == k[2])
        p = SnuggleAboutAxis(q, k, 1);
    else if (k[1] == k[2])
        p = SnuggleAboutAxis(q, k, 0);
    else
        p = SnuggleGeneral(q, k);
    scale.Set(k[0], k[1], k[2]);
    return p;
}

YxQuaternion YxQuaternionFromUnitMatrix(const YxMatrix &mat) {
    YxQuaternion q;
    // FromMatrix takes a non-const matrix, hence the copy.
    YxMatrix copy = mat;
    q.FromMatrix(copy, TRUE, TRUE);
    return q;
}
