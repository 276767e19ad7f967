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
__m128 TransformPoint(const YxMatrix &m, const YxVector &p) {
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
int SpanCorners(const YxMatrix &m, const YxBbox &box, const int *axes, Corner *corners) {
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

int SpanCorners(const YxMatrix &m, const YxBbox &box, const int *axes, int count, Corner *corners) {
    return count == 3 ? SpanCorners<3>(m, box, axes, corners) : SpanCorners<2>(m, box, axes, corners);
}

// std::fmin and std::fmax of a bound that is never NaN and a new value,
// inline: a NaN value leaves the bound, an equal one (+0 against -0) takes
// its place.
void KeepLower(float &ioBound, float iValue) {
    if (iValue <= ioBound)
        ioBound = iValue;
}
void KeepHigher(float &ioBound, float iValue) {
    if (iValue >= ioBound)
        ioBound = iValue;
}

// Four corners, x of each, then y, z and w.
struct CornerColumns {
    __m128 x, y, z, w;
    explicit CornerColumns(const Corner *corners)
        : x(_mm_load_ps(&corners[0].x)), y(_mm_load_ps(&corners[1].x)), z(_mm_load_ps(&corners[2].x)),
          w(_mm_load_ps(&corners[3].x)) {
        _MM_TRANSPOSE4_PS(x, y, z, w);
    }
};

// The clip flags of four corners, one corner to an element.
__m128i ClipFlags(const Corner *corners) {
    const CornerColumns c(corners);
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

void ScreenExtents(const Corner *corners, int count, const YxRect &viewport, YxRect &screen) {
    const float hw = (viewport.right - viewport.left) * 0.5f, hh = (viewport.bottom - viewport.top) * 0.5f;
    const float cx = viewport.left + hw, cy = viewport.top + hh;
    const bool sse = YxMathUsesSSE();
    const float start = sse ? 1e10f : 1000000.0f;
    // The SSE path takes every corner with |1/w| from the reciprocal
    // estimate, the plain one the corners in front of the eye with 1/w.
    alignas(16) float sx[8], sy[8];
    int taken = sse ? (1 << count) - 1 : 0;
    for (int k = 0; k < count; k += 4) {
        const CornerColumns c(corners + k);
        __m128 inv;
        if (sse) {
            inv = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_rcp_ps(c.w));
        } else {
            inv = _mm_div_ps(_mm_set1_ps(1.0f), c.w);
            taken |= _mm_movemask_ps(_mm_cmpgt_ps(c.w, _mm_setzero_ps())) << k;
        }
        _mm_store_ps(sx + k, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(c.x, inv), _mm_set1_ps(hw)), _mm_set1_ps(cx)));
        _mm_store_ps(sy + k, _mm_sub_ps(_mm_set1_ps(cy), _mm_mul_ps(_mm_mul_ps(c.y, inv), _mm_set1_ps(hh))));
    }
    YxRect r(start, start, -start, -start);
    for (int k = 0; k < count; ++k) {
        if (!(taken & (1 << k)))
            continue;
        KeepLower(r.left, sx[k]);
        KeepHigher(r.right, sx[k]);
        KeepLower(r.top, sy[k]);
        KeepHigher(r.bottom, sy[k]);
    }
    screen = r;
}

} // namespace

BOOL YxProjectBoxToScreen(const YxMatrix &iMat, const YxBbox &box, const YxRect *viewport, YxRect *screen,
                          DWORD &orFlags, DWORD &andFlags) {
    static const int kAxes[3] = {0, 1, 2};
    Corner corners[8];
    const int count = SpanCorners(iMat, box, kAxes, box.Max.z - box.Min.z == 0.0f ? 2 : 3, corners);
    __m128i anyOf = ClipFlags(corners), allOf = anyOf;
    if (count == 8) {
        const __m128i more = ClipFlags(corners + 4);
        anyOf = _mm_or_si128(anyOf, more);
        allOf = _mm_and_si128(allOf, more);
    }
    anyOf = _mm_or_si128(anyOf, _mm_shuffle_epi32(anyOf, _MM_SHUFFLE(1, 0, 3, 2)));
    allOf = _mm_and_si128(allOf, _mm_shuffle_epi32(allOf, _MM_SHUFFLE(1, 0, 3, 2)));
    const DWORD any = DWORD(_mm_cvtsi128_si32(_mm_or_si128(anyOf, _mm_shuffle_epi32(anyOf, 1))));
    const DWORD all = DWORD(_mm_cvtsi128_si32(_mm_and_si128(allOf, _mm_shuffle_epi32(allOf, 1))));
    if (viewport && screen) {
        if ((all & YXCLIP_ALL) == 0)
            ScreenExtents(corners, count, *viewport, *screen);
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
