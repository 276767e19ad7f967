// Vector transforms by a matrix: single vectors and strided arrays, each on
// the plain path or the SSE path.
#include "foundation/math/YxMatrix.h"

#include "foundation/math/YxMathSupport.h"

#include <cstdint>
#include <cstring>

namespace {

// Sum of the rows weighted by the input's components; w = 0 leaves row 3
// out (a direction), w = 1 adds it (a point).
YxVector4 Combine(const YxMatrix &m, double x, double y, double z, double w) {
    // The double parameters make the sum run in double, with a single rounding to float at the
    // store. With row 3 = (10, 0, 0, 1), the origin gives x = 10 for w = 1 and x = 0 for w = 0.
    YxVector4 r;
    for (int j = 0; j < 4; ++j)
        r[j] = float(x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j]);
    return r;
}

// Drops w without dividing by it, so a projective matrix gets no perspective divide here.
YxVector Xyz(const YxVector4 &v) {
    return {v.x, v.y, v.z};
}

// Holds a reference, so the matrix must outlive the kernel. It is read again for each element: an
// output range overlapping the matrix would change later results.
struct PointPlain {
    const YxMatrix &m;
    YxVector operator()(const YxVector &v) const { return Xyz(Combine(m, v.x, v.y, v.z, 1.0)); }
};

struct DirectionPlain {
    const YxMatrix &m;
    YxVector operator()(const YxVector &v) const { return Xyz(Combine(m, v.x, v.y, v.z, 0.0)); }
};

struct HomogeneousPlain {
    const YxMatrix &m;
    YxVector4 operator()(const YxVector &v) const { return Combine(m, v.x, v.y, v.z, 1.0); }
    YxVector4 operator()(const YxVector4 &v) const { return Combine(m, v.x, v.y, v.z, v.w); }
};

// The SSE kernels leave their result in a register; the stores below
// write it out, as three floats or four.
struct PointSSE {
    YxSseRows rows;
    __m128 operator()(const YxVector &v) const { return rows.Point(v.x, v.y, v.z); }
};

struct DirectionSSE {
    YxSseRows rows;
    __m128 operator()(const YxVector &v) const { return rows.Direction(v.x, v.y, v.z); }
};

struct HomogeneousSSE {
    YxSseRows rows;
    __m128 operator()(const YxVector &v) const { return rows.Point(v.x, v.y, v.z); }
    __m128 operator()(const YxVector4 &v) const { return rows.Homogeneous(v.x, v.y, v.z, v.w); }
};

// Writes exactly 12 bytes: x and y from the low half, then z once movehl has brought it down to
// lane 0. A 16-byte store would spill into the next element of an array with stride 12.
struct StoreXyz {
    void operator()(BYTE *dst, __m128 v) const {
        _mm_storel_pi(reinterpret_cast<__m64 *>(dst), v);
        const float z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
        std::memcpy(dst + 8, &z, 4);
    }
};

struct StoreXyzw {
    void operator()(BYTE *dst, __m128 v) const { _mm_storeu_ps(reinterpret_cast<float *>(dst), v); }
};

// _mm_store_ps faults on an address that is not a multiple of 16, so the caller has to check base
// pointer and stride first.
struct StoreXyzwAligned {
    void operator()(BYTE *dst, __m128 v) const { _mm_store_ps(reinterpret_cast<float *>(dst), v); }
};

// Each element is read before its result is written, so the output may be
// the input.
template <class In, class Out, class Kernel>
void TransformArray(void *out, int outStride, const void *in, int inStride, int count, const Kernel &k) {
    // Reading before writing protects the current element only. With input stride 12 and output
    // stride 16 from the same base, writing element 0 would overwrite the x of element 1 before it
    // is read. A count of zero or less does nothing.
    for (int i = 0; i < count; ++i) {
        const Out r = k(YxStridedRead<In>(in, inStride, i));
        YxStridedWrite(out, outStride, i, r);
    }
}

// The matrix rows stay in registers for the whole array.
template <class In, class Kernel, class Store>
void TransformArraySSE(void *out, int outStride, const void *in, int inStride, int count, const Kernel &k,
                       const Store &store) {
    BYTE *dst = static_cast<BYTE *>(out);
    for (int i = 0; i < count; ++i, dst += outStride)
        store(dst, k(YxStridedRead<In>(in, inStride, i)));
}

template <class Plain, class SSE, class In, class Out>
void Transform(void *out, int outStride, const void *in, int inStride, int count, const YxMatrix &m) {
    // The path is chosen once per call, not per element. The plain path sums in double while the
    // SSE registers hold floats, so the two need not agree to the last bit.
    if (!YxMathUsesSSE())
        return TransformArray<In, Out>(out, outStride, in, inStride, count, Plain{m});
    // The SSE kernels return a register whatever Out is, so the size of Out picks the store at
    // compile time.
    if constexpr (sizeof(Out) == sizeof(YxVector4))
        TransformArraySSE<In>(out, outStride, in, inStride, count, SSE{YxSseRows(m)}, StoreXyzw());
    else
        TransformArraySSE<In>(out, outStride, in, inStride, count, SSE{YxSseRows(m)}, StoreXyz());
}

} // namespace

// Stride 0 is enough here, since index 0 is the one element touched.
void Yx3DMultiplyMatrixVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV) {
    Transform<PointPlain, PointSSE, YxVector, YxVector>(oV, 0, iV, 0, 1, iMat);
}

void Yx3DMultiplyMatrixVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount,
                                  int iStride) {
    Transform<PointPlain, PointSSE, YxVector, YxVector>(oV, iStride, iV, iStride, iCount, iMat);
}

void Yx3DMultiplyMatrixVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                     int count) {
    Transform<PointPlain, PointSSE, YxVector, YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, iMat);
}

void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector4 *iV) {
    Transform<HomogeneousPlain, HomogeneousSSE, YxVector4, YxVector4>(oV, 0, iV, 0, 1, iMat);
}

void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector *iV) {
    Transform<HomogeneousPlain, HomogeneousSSE, YxVector, YxVector4>(oV, 0, iV, 0, 1, iMat);
}

void Yx3DMultiplyMatrixVector4Strided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                      int count) {
    if (!YxMathUsesSSE())
        return TransformArray<YxVector, YxVector4>(out.Ptr, out.Stride, in.Ptr, in.Stride, count,
                                                   HomogeneousPlain{iMat});
    const HomogeneousSSE kernel{YxSseRows(iMat)};
    // The OR has its low four bits clear exactly when both operands do, so one test covers the
    // base and, through the stride, the later elements. Base 0x1000 with stride 24 leaves 8 and
    // takes the unaligned store; stride 32 leaves 0.
    if ((reinterpret_cast<uintptr_t>(out.Ptr) | unsigned(out.Stride)) % 16 == 0)
        TransformArraySSE<YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, kernel,
                                    StoreXyzwAligned());
    else
        TransformArraySSE<YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, kernel, StoreXyzw());
}

// Row 3 is left out, but nothing is renormalised: scale or mirroring in rows 0 to 2 shows in the
// result.
void Yx3DRotateVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV) {
    Transform<DirectionPlain, DirectionSSE, YxVector, YxVector>(oV, 0, iV, 0, 1, iMat);
}

void Yx3DRotateVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount, int iStride) {
    Transform<DirectionPlain, DirectionSSE, YxVector, YxVector>(oV, iStride, iV, iStride, iCount, iMat);
}

void Yx3DRotateVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                             int count) {
    Transform<DirectionPlain, DirectionSSE, YxVector, YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count,
                                                                iMat);
}
