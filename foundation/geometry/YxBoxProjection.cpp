#include "foundation/geometry/YxBoxProjection.h"
#include "foundation/geometry/YxIntersectSupport.h"
#include "foundation/math/YxMathSupport.h"

#include <cmath>
#include <xmmintrin.h>

namespace {

// A corner in clip space. Not a YxVector4, whose constructor would clear
// all eight of them at every call before SpanCorners writes them.
struct Corner {
    float x, y, z, w;
};

// The box's corners in clip space, reached from the transformed Min corner
// by adding the matrix rows scaled by the extents. Only the extents whose
// axes are listed span corners: 2^count corners are written.
int SpanCorners(const YxMatrix &m, const YxBbox &box, const int *axes, int count, Corner *corners) {
    YxVector4 first;
    Yx3DMultiplyMatrixVector4(&first, m, &box.Min);
    corners[0] = {first.x, first.y, first.z, first.w};
    for (int i = 0; i < count; ++i) {
        const YxVector4 &row = m[axes[i]];
        const float extent = box.Max[axes[i]] - box.Min[axes[i]];
        const Corner edge{row.x * extent, row.y * extent, row.z * extent, row.w * extent};
        const int have = 1 << i;
        for (int k = 0; k < have; ++k) {
            const Corner &c = corners[k];
            corners[have + k] = {c.x + edge.x, c.y + edge.y, c.z + edge.z, c.w + edge.w};
        }
    }
    return 1 << count;
}

DWORD ClipFlags(const Corner &c) {
    DWORD flags = 0;
    if (c.x < -c.w)
        flags |= YXCLIP_LEFT;
    if (c.x > c.w)
        flags |= YXCLIP_RIGHT;
    if (c.y > c.w)
        flags |= YXCLIP_TOP;
    if (c.y < -c.w)
        flags |= YXCLIP_BOTTOM;
    if (c.z < 0.0f)
        flags |= YXCLIP_FRONT;
    if (c.z > c.w)
        flags |= YXCLIP_BACK;
    return flags;
}

float EstimatedReciprocal(float w) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(w)));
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

void ScreenExtents(const Corner *corners, int count, const YxRect &viewport, YxRect &screen) {
    const float hw = (viewport.right - viewport.left) * 0.5f, hh = (viewport.bottom - viewport.top) * 0.5f;
    const float cx = viewport.left + hw, cy = viewport.top + hh;
    const bool sse = YxMathUsesSSE();
    const float start = sse ? 1e10f : 1000000.0f;
    YxRect r(start, start, -start, -start);
    for (int k = 0; k < count; ++k) {
        const Corner &c = corners[k];
        float inv;
        if (sse) {
            inv = std::fabs(EstimatedReciprocal(c.w));
        } else {
            if (!(c.w > 0.0f))
                continue;
            inv = 1.0f / c.w;
        }
        const float sx = c.x * inv * hw + cx, sy = cy - c.y * inv * hh;
        KeepLower(r.left, sx);
        KeepHigher(r.right, sx);
        KeepLower(r.top, sy);
        KeepHigher(r.bottom, sy);
    }
    screen = r;
}

} // namespace

BOOL YxProjectBoxToScreen(const YxMatrix &iMat, const YxBbox &box, const YxRect *viewport, YxRect *screen,
                          DWORD &orFlags, DWORD &andFlags) {
    static const int kAxes[3] = {0, 1, 2};
    Corner corners[8];
    const int count = SpanCorners(iMat, box, kAxes, box.Max.z - box.Min.z == 0.0f ? 2 : 3, corners);
    DWORD any = 0, all = ~DWORD(0);
    for (int k = 0; k < count; ++k) {
        const DWORD flags = ClipFlags(corners[k]);
        any |= flags;
        all &= flags;
    }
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
