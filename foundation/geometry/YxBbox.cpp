/*
 * Implements an axis-aligned box held as two corners, Min and Max: growing, intersecting,
 * containment, classification and transformation by a matrix. A box is usually built by Reset
 * followed by Merge calls, and stays inverted until something has been merged. Points and boxes on
 * a face count as inside, because the outside tests are strict comparisons. Classifying vertices
 * and transforming a box have an SSE path and a scalar path, chosen at run time by YxMathUsesSSE,
 * and the two must agree in their codes and corners.
 */
#include "foundation/geometry/YxGeometry.h"

#include "foundation/math/YxMathSupport.h"

#include <emmintrin.h>

#include <cmath>

namespace {

// Reset uses this as the starting distance, so coordinates are expected to lie within plus or
// minus 1000000. Beyond that, a first Merge would move one corner and leave the other.
constexpr float kEmptyExtent = 1000000.0f;

// Each comparison gives 0 or 1, which multiplies its flag, so no branch is needed. A point on a
// face gets no flag.
DWORD VertexCode(const YxVector &p, const YxVector &min, const YxVector &max) {
    return DWORD(p.x < min.x) * YXVERTEX_XMIN | DWORD(p.y < min.y) * YXVERTEX_YMIN |
           DWORD(p.z < min.z) * YXVERTEX_ZMIN | DWORD(p.x > max.x) * YXVERTEX_XMAX |
           DWORD(p.y > max.y) * YXVERTEX_YMAX | DWORD(p.z > max.z) * YXVERTEX_ZMAX;
}

// Puts the same integer bit pattern in four lanes. The cast changes the type without converting
// the value, so the pattern can serve as a mask.
__m128 Bits(int bits) {
    return _mm_castsi128_ps(_mm_set1_epi32(bits));
}

// The bits of the lanes where the comparison holds.
__m128 Below(__m128 v, __m128 bound, __m128 bits) {
    return _mm_and_ps(_mm_cmplt_ps(v, bound), bits);
}
__m128 Above(__m128 v, __m128 bound, __m128 bits) {
    return _mm_and_ps(_mm_cmpgt_ps(v, bound), bits);
}

// Collects one coordinate of points i to i + 3, with point i in the lowest lane, so that
// StoreCodes writes the codes back in point order. The caller ensures that four points remain.
__m128 Gather(const YxVector *points, int stride, int i, int axis) {
    return _mm_setr_ps(YxStridedRead<YxVector>(points, stride, i)[axis],
                       YxStridedRead<YxVector>(points, stride, i + 1)[axis],
                       YxStridedRead<YxVector>(points, stride, i + 2)[axis],
                       YxStridedRead<YxVector>(points, stride, i + 3)[axis]);
}

void StoreCodes(DWORD *codes, __m128 c) {
    // The unaligned store lets codes start at an arbitrary element of the caller's array.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(codes), _mm_castps_si128(c));
}

// Four points at a time; returns how many points it classified.
int ClassifyVerticesSSE(const YxBbox &b, int count, const YxVector *points, int stride, DWORD *codes) {
    const __m128 min[3] = {_mm_set1_ps(b.Min.x), _mm_set1_ps(b.Min.y), _mm_set1_ps(b.Min.z)};
    const __m128 max[3] = {_mm_set1_ps(b.Max.x), _mm_set1_ps(b.Max.y), _mm_set1_ps(b.Max.z)};
    int i = 0;
    // Takes whole groups of four. For a count of 10 it returns 8, and the caller's scalar loop
    // handles points 8 and 9.
    for (; i + 4 <= count; i += 4) {
        __m128 c = _mm_setzero_ps();
        for (int axis = 0; axis < 3; ++axis) {
            const __m128 v = Gather(points, stride, i, axis);
            // The shift by axis relies on the x, y and z flags being consecutive bits, for the
            // minimum and the maximum alike. Renumbering them would make these codes differ from
            // those of VertexCode.
            c = _mm_or_ps(c, _mm_or_ps(Below(v, min[axis], Bits(YXVERTEX_XMIN << axis)),
                                       Above(v, max[axis], Bits(YXVERTEX_XMAX << axis))));
        }
        StoreCodes(codes + i, c);
    }
    return i;
}

int ClassifyOneAxisSSE(const YxBbox &b, int count, const YxVector *points, int stride, int axis,
                       DWORD *codes) {
    const __m128 lo = _mm_set1_ps(b.Min[axis]), hi = _mm_set1_ps(b.Max[axis]);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 v = Gather(points, stride, i, axis);
        StoreCodes(codes + i, _mm_or_ps(Below(v, lo, Bits(1)), Above(v, hi, Bits(2))));
    }
    return i;
}

} // namespace

// A flat box with equal corners is valid; one fresh from Reset isn't.
BOOL YxBbox::IsValid() const {
    return Min.x <= Max.x && Min.y <= Max.y && Min.z <= Max.z;
}

void YxBbox::SetCorners(const YxVector &min, const YxVector &max) {
    Min = min;
    Max = max;
}

// Leaves the corners inverted, so that the first Merge replaces both of them.
void YxBbox::Reset() {
    Max = YxVector(-kEmptyExtent);
    Min = YxVector(kEmptyExtent);
}

void YxBbox::Merge(const YxVector &p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] > Max[i])
            Max[i] = p[i];
        // This isn't an else branch because one point may move both corners: after Reset, a
        // coordinate of 5 is above Max and below Min, and both become 5.
        if (p[i] < Min[i])
            Min[i] = p[i];
    }
}

void YxBbox::Merge(const YxBbox &other) {
    for (int i = 0; i < 3; ++i) {
        if (other.Max[i] > Max[i])
            Max[i] = other.Max[i];
        if (other.Min[i] < Min[i])
            Min[i] = other.Min[i];
    }
}

// Boxes that don't meet leave an inverted result, which IsValid detects: [0, 1] with [2, 3] gives
// Min 2 and Max 1.
void YxBbox::Intersect(const YxBbox &other) {
    for (int i = 0; i < 3; ++i) {
        if (other.Max[i] < Max[i])
            Max[i] = other.Max[i];
        if (other.Min[i] > Min[i])
            Min[i] = other.Min[i];
    }
}

BOOL YxBbox::VectorIn(const YxVector &p) const {
    return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y && p.z >= Min.z && p.z <= Max.z;
}

BOOL YxBbox::IsBoxInside(const YxBbox &other) const {
    return other.Min.x >= Min.x && other.Min.y >= Min.y && other.Min.z >= Min.z && other.Max.x <= Max.x &&
           other.Max.y <= Max.y && other.Max.z <= Max.z;
}

// Flags from different axes combine, so a point off a corner carries three. Zero means inside or
// on a face.
DWORD YxBbox::Classify(const YxVector &p) const {
    DWORD flags = 0;
    if (p.x < Min.x)
        flags |= YXCLIP_LEFT;
    if (p.x > Max.x)
        flags |= YXCLIP_RIGHT;
    if (p.y > Max.y)
        flags |= YXCLIP_TOP;
    if (p.y < Min.y)
        flags |= YXCLIP_BOTTOM;
    if (p.z > Max.z)
        flags |= YXCLIP_FRONT;
    if (p.z < Min.z)
        flags |= YXCLIP_BACK;
    return flags;
}

// A flag is set when the other box lies wholly beyond that face. Zero therefore means that the
// boxes touch or overlap, not that one contains the other.
DWORD YxBbox::Classify(const YxBbox &other) const {
    DWORD flags = 0;
    if (other.Max.x < Min.x)
        flags |= YXCLIP_LEFT;
    if (other.Min.x > Max.x)
        flags |= YXCLIP_RIGHT;
    if (other.Min.y > Max.y)
        flags |= YXCLIP_TOP;
    if (other.Max.y < Min.y)
        flags |= YXCLIP_BOTTOM;
    if (other.Min.z > Max.z)
        flags |= YXCLIP_FRONT;
    if (other.Max.z < Min.z)
        flags |= YXCLIP_BACK;
    return flags;
}

int YxBbox::Classify(const YxBbox &other, const YxVector &p) const {
    const DWORD apart = Classify(other);
    if (Classify(p) != 0) {
        if (apart != 0)
            return 0;
        // Equal boxes contain each other, so the order of these two tests decides their result: -1
        // for p outside.
        if (IsBoxInside(other))
            return -1;
        if (!other.IsBoxInside(*this))
            return 0;
        // Here this box lies within the other and p is outside this box, so what remains is
        // whether p is in the other box.
        return other.VectorIn(p) ? -1 : 1;
    }
    // From here on p is in this box: a separate box gives -1, an enclosing one 1, and a partial
    // overlap or a box inside this one 0.
    if (apart != 0)
        return -1;
    return other.IsBoxInside(*this) ? 1 : 0;
}

// The scalar loop is written without branches, so it also serves
// processors that have conditional moves but no SSE.
void YxBbox::ClassifyVertices(int count, const YxVector *points, int stride, DWORD *codes) const {
    // done is the index of the first point still to classify, and stays 0 without SSE, so the loop
    // below then covers the full range.
    const int done = YxMathUsesSSE() ? ClassifyVerticesSSE(*this, count, points, stride, codes) : 0;
    for (int i = done; i < count; ++i)
        codes[i] = VertexCode(YxStridedRead<YxVector>(points, stride, i), Min, Max);
}

void YxBbox::ClassifyVerticesOneAxis(int count, const YxVector *points, int stride, int axis,
                                     DWORD *codes) const {
    const float lo = Min[axis], hi = Max[axis];
    const int done = YxMathUsesSSE() ? ClassifyOneAxisSSE(*this, count, points, stride, axis, codes) : 0;
    for (int i = done; i < count; ++i) {
        const float v = YxStridedRead<YxVector>(points, stride, i)[axis];
        // The shift binds tighter than the OR, so below gives 1 and above gives 2 on whichever
        // axis was asked for. With limits 0 and 3, a value of 5 gives 2.
        codes[i] = DWORD(v < lo) | DWORD(v > hi) << 1;
    }
}

// Transforms one corner in full and reaches the others by adding the box's transformed edges,
// which are the matrix rows scaled by its size. This holds for matrices without a projective part.
void YxBbox::TransformTo(YxVector *out8, const YxMatrix &mat) const {
    YxVector p0;
    Yx3DMultiplyMatrixVector(&p0, mat, &Min);
    const YxVector ex = YxRowXyz(mat, 0) * (Max.x - Min.x);
    const YxVector ey = YxRowXyz(mat, 1) * (Max.y - Min.y);
    const YxVector ez = YxRowXyz(mat, 2) * (Max.z - Min.z);
    // The bits of k choose Max over Min: 4 for x, 2 for y, 1 for z. Corner 5 thus has the largest
    // x and z and the smallest y.
    for (int k = 0; k < 8; ++k) {
        YxVector c = p0;
        if (k & 4)
            c += ex;
        if (k & 2)
            c += ey;
        if (k & 1)
            c += ez;
        out8[k] = c;
    }
}

// Bounds the transformed box without visiting its corners: the centre is transformed as a point,
// and the half sizes are summed through absolute rows. A quarter turn about z takes half sizes (1,
// 2, 3) to (2, 1, 3). src must be valid, since the absolute values turn negative half sizes
// positive. It may be this box, because it isn't read after the corners are written.
void YxBbox::TransformFrom(const YxBbox &src, const YxMatrix &mat) {
    const YxVector center = (src.Max + src.Min) * 0.5f;
    const YxVector h = (src.Max - src.Min) * 0.5f;
    if (YxMathUsesSSE()) {
        const YxSseRows rows(mat);
        // Clearing the sign bit of a float gives its absolute value.
        const __m128 absMask = Bits(0x7FFFFFFF);
        const __m128 c = rows.Point(center.x, center.y, center.z);
        const __m128 e = _mm_add_ps(_mm_add_ps(_mm_and_ps(absMask, _mm_mul_ps(rows.r0, _mm_set1_ps(h.x))),
                                               _mm_and_ps(absMask, _mm_mul_ps(rows.r1, _mm_set1_ps(h.y)))),
                                    _mm_and_ps(absMask, _mm_mul_ps(rows.r2, _mm_set1_ps(h.z))));
        Max = YxSseToVector(_mm_add_ps(c, e));
        Min = YxSseToVector(_mm_sub_ps(c, e));
        return;
    }
    YxVector c;
    Yx3DMultiplyMatrixVector(&c, mat, &center);
    const YxVector e = Absolute(YxRowXyz(mat, 0) * h.x) + Absolute(YxRowXyz(mat, 1) * h.y) +
                       Absolute(YxRowXyz(mat, 2) * h.z);
    Max = c + e;
    Min = c - e;
}
