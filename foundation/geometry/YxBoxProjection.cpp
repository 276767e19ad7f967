#include "foundation/geometry/YxBoxProjection.h"
#include "foundation/geometry/YxIntersectSupport.h"
#include "foundation/math/YxMathSupport.h"

#include <cmath>
#include <emmintrin.h>

namespace {

// A corner in clip space. Not a YxVector4, whose constructor would clear
// all eight of them at every call before SpanCorners writes them.
struct alignas(16) Corner {
    float x, y, z, w;
};

// iPoint with w = 1 through the matrix. The plain path sums in double,
// left to right, as the plain vector transform does; the SSE path in
// float, as the SSE one does. Either way the bits are those of
// Yx3DMultiplyMatrixVector4.
[[gnu::always_inline]] inline __m128 TransformPoint(const YxMatrix &m, const YxVector &p) {
    if (YxMathUsesSSE())
        return YxSseRows(m).Point(p.x, p.y, p.z);
    const __m128d x = _mm_set1_pd(p.x), y = _mm_set1_pd(p.y), z = _mm_set1_pd(p.z);
    // Elements 2h and 2h + 1 of row k, in double.
    const auto pair = [&m](int k, int h) { return YxLoadPairAsDouble(&m[k][2 * h]); };
    const auto column = [&](int h) {
        return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, pair(0, h)), _mm_mul_pd(y, pair(1, h))),
                                     _mm_mul_pd(z, pair(2, h))),
                          pair(3, h));
    };
    const __m128d sumLow = column(0), sumHigh = column(1);
    return _mm_movelh_ps(_mm_cvtpd_ps(sumLow), _mm_cvtpd_ps(sumHigh));
}

// The box's corners in clip space, reached from the transformed Min corner
// by adding the matrix rows scaled by the extents. Only the extents whose
// axes are listed span corners: 2^kCount corners are written, corner k
// holding the edges of the set bits of k, added lowest axis first.
template <int kCount>
[[gnu::always_inline]] inline int SpanCorners(const YxMatrix &m, const YxBbox &box, const int *axes,
                                              Corner *corners) {
    const auto edge = [&](int i) {
        const float extent = box.Max[axes[i]] - box.Min[axes[i]];
        return _mm_mul_ps(_mm_loadu_ps(&m[axes[i]].x), _mm_set1_ps(extent));
    };
    __m128 c[8];
    c[0] = TransformPoint(m, box.Min);
    const __m128 e0 = edge(0), e1 = edge(1);
    c[1] = _mm_add_ps(c[0], e0);
    c[2] = _mm_add_ps(c[0], e1);
    c[3] = _mm_add_ps(c[1], e1);
    if (kCount == 3) {
        const __m128 e2 = edge(2);
        for (int k = 0; k < 4; ++k)
            c[4 + k] = _mm_add_ps(c[k], e2);
    }
    for (int k = 0; k < (1 << kCount); ++k)
        _mm_store_ps(&corners[k].x, c[k]);
    return 1 << kCount;
}

[[gnu::always_inline]] inline int SpanCorners(const YxMatrix &m, const YxBbox &box, const int *axes,
                                              int count, Corner *corners) {
    return count == 3 ? SpanCorners<3>(m, box, axes, corners) : SpanCorners<2>(m, box, axes, corners);
}

// Four corners, x of each, then y, z and w.
struct CornerColumns {
    __m128 x, y, z, w;
    CornerColumns() = default;
    explicit CornerColumns(const Corner *corners)
        : x(_mm_load_ps(&corners[0].x)), y(_mm_load_ps(&corners[1].x)), z(_mm_load_ps(&corners[2].x)),
          w(_mm_load_ps(&corners[3].x)) {
        _MM_TRANSPOSE4_PS(x, y, z, w);
    }
};

// The clip flags of four corners, one corner to an element.
[[gnu::always_inline]] inline __m128i ClipFlags(const CornerColumns &c) {
    const __m128 minusW = _mm_xor_ps(c.w, _mm_set1_ps(-0.0f));
    const auto flag = [](__m128 iBeyond, int iFlag) {
        return _mm_and_si128(_mm_castps_si128(iBeyond), _mm_set1_epi32(iFlag));
    };
    const __m128i sides = _mm_or_si128(_mm_or_si128(flag(_mm_cmplt_ps(c.x, minusW), YXCLIP_LEFT),
                                                    flag(_mm_cmpgt_ps(c.x, c.w), YXCLIP_RIGHT)),
                                       _mm_or_si128(flag(_mm_cmpgt_ps(c.y, c.w), YXCLIP_TOP),
                                                    flag(_mm_cmplt_ps(c.y, minusW), YXCLIP_BOTTOM)));
    return _mm_or_si128(sides, _mm_or_si128(flag(_mm_cmplt_ps(c.z, _mm_setzero_ps()), YXCLIP_FRONT),
                                            flag(_mm_cmpgt_ps(c.z, c.w), YXCLIP_BACK)));
}

// b where iTakeB is set, else a.
__m128 Select(__m128 iTakeB, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(iTakeB, b), _mm_andnot_ps(iTakeB, a));
}

// std::fmin (std::fmax when kHigher) of a bound a never NaN and a value
// b, per element: a NaN value leaves the bound, an equal one (+0 against
// -0) takes its place. Over values that are never NaN it is associative
// (the last of equal values wins): a tree of them gives what a walk in
// order gives.
template <bool kHigher> __m128 Keep(__m128 a, __m128 b) {
    return Select(kHigher ? _mm_cmpge_ps(b, a) : _mm_cmple_ps(b, a), a, b);
}

// The screen extents of four corners taken in order, x in element 0 and y
// in element 1: sx and sy hold the corners' screen positions, iSkipped the
// corners that take no part, which with NaN positions count as the start.
template <bool kHigher> __m128 KeepInOrder(__m128 sx, __m128 sy, __m128 iSkipped, __m128 iStart) {
    const __m128 x = Select(_mm_or_ps(iSkipped, _mm_cmpunord_ps(sx, sx)), sx, iStart);
    const __m128 y = Select(_mm_or_ps(iSkipped, _mm_cmpunord_ps(sy, sy)), sy, iStart);
    // Corners 0 and 1 as (x0, y0, x1, y1), corners 2 and 3 alike.
    const __m128 first = _mm_unpacklo_ps(x, y), second = _mm_unpackhi_ps(x, y);
    const __m128 a = Keep<kHigher>(first, _mm_movehl_ps(first, first));
    const __m128 b = Keep<kHigher>(second, _mm_movehl_ps(second, second));
    return Keep<kHigher>(a, b);
}

// The rectangle of the corners in front of the eye (plain path, 1/w) or of
// every corner with |1/w| from the reciprocal estimate (SSE path), from the
// starting bounds (+-1e6 plain, +-1e10 SSE), in the order of the corners.
YxRect ScreenExtents(const CornerColumns *iColumns, int iGroups, const YxRect &viewport) {
    const float hw = (viewport.right - viewport.left) * 0.5f, hh = (viewport.bottom - viewport.top) * 0.5f;
    const float cx = viewport.left + hw, cy = viewport.top + hh;
    const bool sse = YxMathUsesSSE();
    const float start = sse ? 1e10f : 1000000.0f;
    __m128 low = _mm_set1_ps(start), high = _mm_set1_ps(-start);
    for (int k = 0; k < iGroups; ++k) {
        const CornerColumns &c = iColumns[k];
        __m128 inv, skipped = _mm_setzero_ps();
        if (sse) {
            inv = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_rcp_ps(c.w));
        } else {
            inv = _mm_div_ps(_mm_set1_ps(1.0f), c.w);
            skipped = _mm_cmpngt_ps(c.w, _mm_setzero_ps());
        }
        const __m128 sx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(c.x, inv), _mm_set1_ps(hw)), _mm_set1_ps(cx));
        const __m128 sy = _mm_sub_ps(_mm_set1_ps(cy), _mm_mul_ps(_mm_mul_ps(c.y, inv), _mm_set1_ps(hh)));
        low = Keep<false>(low, KeepInOrder<false>(sx, sy, skipped, _mm_set1_ps(start)));
        high = Keep<true>(high, KeepInOrder<true>(sx, sy, skipped, _mm_set1_ps(-start)));
    }
    alignas(16) float r[4];
    _mm_store_ps(r, _mm_movelh_ps(low, high));
    return YxRect(r[0], r[1], r[2], r[3]);
}

} // namespace

BOOL YxProjectBoxToScreen(const YxMatrix &iMat, const YxBbox &box, const YxRect *viewport, YxRect *screen,
                          DWORD &orFlags, DWORD &andFlags) {
    static const int kAxes[3] = {0, 1, 2};
    Corner corners[8];
    const int count = SpanCorners(iMat, box, kAxes, box.Max.z - box.Min.z == 0.0f ? 2 : 3, corners);
    const int groups = count / 4;
    CornerColumns columns[2];
    columns[0] = CornerColumns(corners);
    __m128i anyOf = ClipFlags(columns[0]), allOf = anyOf;
    if (groups == 2) {
        columns[1] = CornerColumns(corners + 4);
        const __m128i more = ClipFlags(columns[1]);
        anyOf = _mm_or_si128(anyOf, more);
        allOf = _mm_and_si128(allOf, more);
    }
    anyOf = _mm_or_si128(anyOf, _mm_shuffle_epi32(anyOf, _MM_SHUFFLE(1, 0, 3, 2)));
    allOf = _mm_and_si128(allOf, _mm_shuffle_epi32(allOf, _MM_SHUFFLE(1, 0, 3, 2)));
    const DWORD any = DWORD(_mm_cvtsi128_si32(_mm_or_si128(anyOf, _mm_shuffle_epi32(anyOf, 1))));
    const DWORD all = DWORD(_mm_cvtsi128_si32(_mm_and_si128(allOf, _mm_shuffle_epi32(allOf, 1))));
    if (viewport && screen) {
        if ((all & YXCLIP_ALL) == 0)
            *screen = ScreenExtents(columns, groups, *viewport);
        if (any & YXCLIP_FRONT) {
            if (any & YXCLIP_LEFT)
                screen->left = viewport->left;
            if (any & YXCLIP_RIGHT)
                screen->right = viewport->right;
            if (any & YXCLIP_TOP)
                screen->top = viewport->top;
            if (any & YXCLIP_BOTTOM)
                screen->bottom = viewport->bottom;
        }
    }
    orFlags = any;
    andFlags = all;
    return (all & YXCLIP_ALL) == 0;
}

void YxComputeBoxDepthRange(const YxMatrix &iMat, const YxBbox &box, float &zMin, float &zMax) {
    static const int kSpans[4][3] = {{0, 1, 2}, {0, 1}, {1, 2}, {0, 2}};
    int span = 0;
    if (box.Max.z - box.Min.z <= YX_GEOMETRY_EPS)
        span = 1;
    else if (box.Max.x - box.Min.x <= YX_GEOMETRY_EPS)
        span = 2;
    else if (box.Max.y - box.Min.y <= YX_GEOMETRY_EPS)
        span = 3;
    Corner corners[8];
    const int count = SpanCorners(iMat, box, kSpans[span], span == 0 ? 3 : 2, corners);
    zMin = 1e10f;
    zMax = -1e10f;
    for (int k = 0; k < count; ++k) {
        const float depth = corners[k].w < 0.0f ? 0.0f : corners[k].z / corners[k].w;
        if (depth < zMin)
            zMin = depth;
        if (depth > zMax)
            zMax = depth;
    }
}
