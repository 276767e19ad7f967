#pragma once
// Strided records: one column of an interleaved vertex array, and the
// routines that fill, copy, gather, scale, offset and interpolate such
// columns. Element sizes are byte counts and must be multiples of 4 (whole
// 32-bit words move); strides are signed byte distances. Nothing here
// allocates, locks or keeps state between calls.

#include "foundation/math/YxVector.h"

#include <cstring>

struct YxStridedData {
    void *Ptr = nullptr;
    int Stride = 0;

    YxStridedData() = default;
    YxStridedData(void *ptr, int stride) : Ptr(ptr), Stride(stride) {}
};
static_assert(sizeof(YxStridedData) == 8);

// Element i of a strided column, read or written as a T. The column's
// pointer and stride need not respect T's alignment.
template <class T> inline T YxStridedRead(const void *base, int stride, int i) {
    T v;
    std::memcpy(static_cast<void *>(&v), static_cast<const BYTE *>(base) + i * stride, sizeof(T));
    return v;
}

template <class T> inline void YxStridedWrite(void *base, int stride, int i, const T &v) {
    std::memcpy(static_cast<BYTE *>(base) + i * stride, static_cast<const void *>(&v), sizeof(T));
}

// Each returns FALSE, writing nothing, when it refuses its arguments.
BOOL YxFillStructure(int count, void *dst, int dstStride, int size, const void *value);
BOOL YxCopyStructure(int count, void *dst, int dstStride, int size, const void *src, int srcStride);
BOOL YxFillStridedStructure(int count, const YxStridedData &dst, int size, const void *value);
BOOL YxCopyStridedStructure(int count, const YxStridedData &dst, int size, const YxStridedData &src);
// Destination element i receives source element indices[i]. Only a size
// that is not a multiple of 4 is refused; the pointers are the caller's
// responsibility.
BOOL YxIndexedCopyStructure(const YxStridedData &dst, const YxStridedData &src, int size, const WORD *indices,
                            int count);
BOOL YxIndexedCopyStructure32(const YxStridedData &dst, const YxStridedData &src, int size,
                              const DWORD *indices, int count);

// Batches over count elements; after each element the output advances by
// outStride bytes and the inputs by inStride bytes. The output may be the
// input.
void YxScaleVectors(YxVector *out, const YxVector *in, const YxVector &scale, int count, int outStride,
                    int inStride);
void YxScaleOffsetVectors(YxVector *out, const YxVector *in, const YxVector &scale, const YxVector &offset,
                          int count, int outStride, int inStride);
void YxScaleVectors2D(Yx2DVector *out, const Yx2DVector *in, const Yx2DVector &scale, int count,
                      int outStride, int inStride);
void YxScaleVectors4(YxVector4 *out, const YxVector4 *in, const YxVector4 &scale, int count, int outStride,
                     int inStride);
void YxScaleOffsetVectors4(YxVector4 *out, const YxVector4 *in, const YxVector4 &scale,
                           const YxVector4 &offset, int count, int outStride, int inStride);
// out[i] = first[i] + (second[i] - first[i]) * t over contiguous floats.
void YxInterpolateFloats(float *out, const float *first, const float *second, float t, int count);
void YxInterpolateVectors(YxVector *out, const YxVector *first, const YxVector *second, float t, int count,
                          int outStride, int inStride);
