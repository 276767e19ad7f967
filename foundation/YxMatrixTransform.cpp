// Vector transforms by a matrix: single vectors and strided arrays.
#include "foundation/YxMatrix.h"

namespace {

// Sum of the rows weighted by the input's components; w = 0 leaves row 3
// out (a direction), w = 1 adds it (a point).
YxVector4 Combine(const YxMatrix &m, double x, double y, double z, double w) {
    YxVector4 r;
    for (int j = 0; j < 4; ++j)
        r[j] = float(x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j]);
    return r;
}

// Drops w without dividing by it, so a matrix that makes w differ from 1 needs the homogeneous
// functions and a divide by the caller.
YxVector Xyz(const YxVector4 &v) { return {v.x, v.y, v.z}; }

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
    // A three-component input counts as a point with w = 1; the overload below takes w from the
    // data. The In type given to TransformArray picks between them.
    YxVector4 operator()(const YxVector &v) const { return Combine(m, v.x, v.y, v.z, 1.0); }
    YxVector4 operator()(const YxVector4 &v) const { return Combine(m, v.x, v.y, v.z, v.w); }
};

// Each element is read before its result is written, so the output may be
// the input.
template <class In, class Out, class Kernel>
void TransformArray(void *out, int outStride, const void *in, int inStride, int count, const Kernel &k) {
    for (int i = 0; i < count; ++i) {
        // Working in place needs equal strides: with a wider output step, writing one element
        // would overwrite inputs not yet read.
        const Out r = k(YxStridedRead<In>(in, inStride, i));
        YxStridedWrite(out, outStride, i, r);
    }
}

} // namespace

void Yx3DMultiplyMatrixVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV) {
    *oV = PointPlain{iMat}(*iV);
}

void Yx3DMultiplyMatrixVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount,
                                  int iStride) {
    TransformArray<YxVector, YxVector>(oV, iStride, iV, iStride, iCount, PointPlain{iMat});
}

void Yx3DMultiplyMatrixVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                     int count) {
    TransformArray<YxVector, YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, PointPlain{iMat});
}

void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector4 *iV) {
    *oV = HomogeneousPlain{iMat}(*iV);
}

void Yx3DMultiplyMatrixVector4(YxVector4 *oV, const YxMatrix &iMat, const YxVector *iV) {
    *oV = HomogeneousPlain{iMat}(*iV);
}

// Reads the input as three-component vectors, so a w stored in the data is ignored and 1 is used;
// the output needs room for four components per element.
void Yx3DMultiplyMatrixVector4Strided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat,
                                      int count) {
    TransformArray<YxVector, YxVector4>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, HomogeneousPlain{iMat});
}

// The result is not normalized: a scale in the matrix changes the vector's length as well.
void Yx3DRotateVector(YxVector *oV, const YxMatrix &iMat, const YxVector *iV) { *oV = DirectionPlain{iMat}(*iV); }

void Yx3DRotateVectorMany(YxVector *oV, const YxMatrix &iMat, const YxVector *iV, int iCount, int iStride) {
    TransformArray<YxVector, YxVector>(oV, iStride, iV, iStride, iCount, DirectionPlain{iMat});
}

void Yx3DRotateVectorStrided(const YxStridedData &out, const YxStridedData &in, const YxMatrix &iMat, int count) {
    TransformArray<YxVector, YxVector>(out.Ptr, out.Stride, in.Ptr, in.Stride, count, DirectionPlain{iMat});
}
