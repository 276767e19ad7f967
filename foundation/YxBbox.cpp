/*
 * Builds, tests and transforms axis-aligned boxes held as a Min and a Max corner. A box is usually
 * grown by Reset and then a Merge for each point, and the tests expect Min not to exceed Max.
 * Containment includes the faces, and the classifiers report a side only when a point or box lies
 * strictly beyond it. The transforms treat the first three matrix rows as the images of the x, y
 * and z axes.
 */
#include "foundation/YxGeometry.h"

#include <cmath>

namespace {

constexpr float kEmptyExtent = 1000000.0f;

YxVector Row(const YxMatrix &m, int i) { return {m[i].x, m[i].y, m[i].z}; }

DWORD VertexCode(const YxVector &p, const YxVector &min, const YxVector &max) {
    return DWORD(p.x < min.x) * YXVERTEX_XMIN | DWORD(p.y < min.y) * YXVERTEX_YMIN |
           DWORD(p.z < min.z) * YXVERTEX_ZMIN | DWORD(p.x > max.x) * YXVERTEX_XMAX |
           DWORD(p.y > max.y) * YXVERTEX_YMAX | DWORD(p.z > max.z) * YXVERTEX_ZMAX;
}

} // namespace

BOOL YxBbox::IsValid() const { return Min.x <= Max.x && Min.y <= Max.y && Min.z <= Max.z; }

void YxBbox::SetCorners(const YxVector &min, const YxVector &max) {
    Min = min;
    Max = max;
}

void YxBbox::Reset() {
    // The corners start inverted so that the first merged point replaces both. Merging x = 5 gives
    // Max.x = 5 and Min.x = 5, which is also why Merge makes two separate tests rather than an
    // else. This relies on coordinates within plus or minus kEmptyExtent.
    Max = YxVector(-kEmptyExtent);
    Min = YxVector(kEmptyExtent);
}

void YxBbox::Merge(const YxVector &p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] > Max[i])
            Max[i] = p[i];
        if (p[i] < Min[i])
            Min[i] = p[i];
    }
}

BOOL YxBbox::VectorIn(const YxVector &p) const {
    return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y && p.z >= Min.z && p.z <= Max.z;
}

BOOL YxBbox::IsBoxInside(const YxBbox &other) const {
    return other.Min.x >= Min.x && other.Min.y >= Min.y && other.Min.z >= Min.z && other.Max.x <= Max.x &&
           other.Max.y <= Max.y && other.Max.z <= Max.z;
}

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

DWORD YxBbox::Classify(const YxBbox &other) const {
    DWORD flags = 0;
    // The facing sides are compared, so a flag means the other box is wholly past that face; boxes
    // that overlap or touch give 0.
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

// Tells on which side of this box the other lies as seen from p: 1 for the same side as p, -1 for
// the far side or within, 0 for undecided. Along x, with this box 0 to 10 and p at 20, a box 2 to
// 4 gives -1, one from -5 to 15 gives 1, and one from -5 to 25, which holds p, gives -1.
int YxBbox::Classify(const YxBbox &other, const YxVector &p) const {
    const DWORD apart = Classify(other);
    if (Classify(p) != 0) {
        if (apart != 0)
            return 0;
        if (IsBoxInside(other))
            return -1;
        if (!other.IsBoxInside(*this))
            return 0;
        return other.VectorIn(p) ? -1 : 1;
    }
    if (apart != 0)
        return -1;
    return other.IsBoxInside(*this) ? 1 : 0;
}

void YxBbox::ClassifyVertices(int count, const YxVector *points, int stride, DWORD *codes) const {
    for (int i = 0; i < count; ++i)
        codes[i] = VertexCode(YxStridedRead<YxVector>(points, stride, i), Min, Max);
}

void YxBbox::ClassifyVerticesOneAxis(int count, const YxVector *points, int stride, int axis, DWORD *codes) const {
    const float lo = Min[axis], hi = Max[axis];
    for (int i = 0; i < count; ++i) {
        const float v = YxStridedRead<YxVector>(points, stride, i)[axis];
        // Bit 0 means below and bit 1 above, whichever the axis: for a range of 0 to 10, the
        // values -1, 5 and 12 give 1, 0 and 2.
        codes[i] = DWORD(v < lo) | DWORD(v > hi) << 1;
    }
}

void YxBbox::TransformTo(YxVector *out8, const YxMatrix &mat) const {
    YxVector p0;
    Yx3DMultiplyMatrixVector(&p0, mat, &Min);
    const YxVector ex = Row(mat, 0) * (Max.x - Min.x);
    const YxVector ey = Row(mat, 1) * (Max.y - Min.y);
    const YxVector ez = Row(mat, 2) * (Max.z - Min.z);
    // The bits of k choose the corner: 4 for Max.x, 2 for Max.y, 1 for Max.z. Corner 0 is Min,
    // corner 7 is Max, and one full matrix product serves all eight.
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

void YxBbox::TransformFrom(const YxBbox &src, const YxMatrix &mat) {
    const YxVector center = (src.Max + src.Min) * 0.5f;
    const YxVector h = (src.Max - src.Min) * 0.5f;
    YxVector c;
    Yx3DMultiplyMatrixVector(&c, mat, &center);
    // Absolute values add up each axis's largest reach, so the result encloses the turned box.
    // Half sizes of 1 turned 45 degrees about z reach about 1.414 in x and y. The source is fully
    // read before Max and Min are written, so it may be this box.
    const YxVector e = Absolute(Row(mat, 0) * h.x) + Absolute(Row(mat, 1) * h.y) + Absolute(Row(mat, 2) * h.z);
    Max = c + e;
    Min = c - e;
}
