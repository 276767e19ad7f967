/*
 * Moves and transforms columns of elements that lie a fixed byte distance apart. The fill, copy
 * and gather routines check their arguments, then step through the elements by index and hand each
 * one to MoveWords, so only an element's size matters and not its type. The arithmetic routines
 * pass a small lambda to ForEachStrided, except that four-component vectors go through Scale4SSE
 * when YxMathUsesSSE says so. The loops run in ascending order, which decides what overlapping
 * input and output produce.
 */
#include "foundation/containers/YxStrided.h"

#include "foundation/math/YxMathSupport.h"

#include <xmmintrin.h>

#include <cstdint>

namespace {

// Moves one element as 32-bit words; the common sizes become straight moves.
inline void MoveWords(BYTE *d, const BYTE *s, int size) {
    switch (size) {
    case 4:
        std::memcpy(d, s, 4);
        break;
    case 8:
        std::memcpy(d, s, 8);
        break;
    case 12:
        std::memcpy(d, s, 12);
        break;
    case 16:
        std::memcpy(d, s, 16);
        break;
    case 20:
        std::memcpy(d, s, 20);
        break;
    case 24:
        std::memcpy(d, s, 24);
        break;
    default:
        // Size has to be a multiple of 4 here: with 6, the steps at 0 and 4 would copy 8 bytes.
        // The public routines refuse such sizes before any element moves.
        for (int o = 0; o < size; o += 4)
            std::memcpy(d + o, s + o, 4);
    }
}

inline BYTE *At(void *base, int stride, int i) {
    return static_cast<BYTE *>(base) + i * stride;
}
inline const BYTE *At(const void *base, int stride, int i) {
    return static_cast<const BYTE *>(base) + i * stride;
}

// Shared by both index widths. Only the source is addressed through the indices, and they are not
// checked against its length. Gathering in place reads elements already replaced: indices {1, 0}
// over A, B give B, B. A count of zero succeeds, unlike in YxCopyStructure.
template <class Index>
BOOL IndexedCopy(const YxStridedData &dst, const YxStridedData &src, int size, const Index *indices,
                 int count) {
    if (size % 4 != 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        MoveWords(At(dst.Ptr, dst.Stride, i), At(src.Ptr, src.Stride, int(indices[i])), size);
    return TRUE;
}

// Applies op to every element of a strided batch, reading each element
// before its result is written so that the output may be the input.
template <class T, class Op>
void ForEachStrided(T *out, const T *in, int count, int outStride, int inStride, Op op) {
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
        YxStridedWrite(out, outStride, i, op(YxStridedRead<T>(in, inStride, i)));
}

// Joining the bits of pointer and stride tests both at once; if the low four are clear in each,
// every element is aligned. Pointer 0x1000 with stride 24 gives 0x1018 and fails, as element 1
// would lie there. A stride of -16 passes.
bool Aligned16(const void *p, int stride) {
    return (reinterpret_cast<uintptr_t>(p) | unsigned(stride)) % 16 == 0;
}

// The three flags are compile-time constants, so each instantiation settles its load, store and
// add before the loop runs. _mm_load_ps and _mm_store_ps need a 16-byte aligned address, so a true
// flag must hold for every element and not just the first.
template <bool AlignedIn, bool AlignedOut, bool Offset>
void Scale4Loop(BYTE *dst, const BYTE *src, __m128 scale, __m128 offset, int count, int outStride,
                int inStride) {
    for (int i = 0; i < count; ++i, dst += outStride, src += inStride) {
        const float *in = reinterpret_cast<const float *>(src);
        __m128 v = _mm_mul_ps(AlignedIn ? _mm_load_ps(in) : _mm_loadu_ps(in), scale);
        if (Offset)
            v = _mm_add_ps(v, offset);
        float *out = reinterpret_cast<float *>(dst);
        if (AlignedOut)
            _mm_store_ps(out, v);
        else
            _mm_storeu_ps(out, v);
    }
}

// One sixteen-byte multiply (and add) per element; aligned moves where the
// pointer and the stride allow them.
template <bool Offset>
void Scale4SSE(YxVector4 *out, const YxVector4 *in, const YxVector4 &scale, const YxVector4 &offset,
               int count, int outStride, int inStride) {
    BYTE *dst = reinterpret_cast<BYTE *>(out);
    const BYTE *src = reinterpret_cast<const BYTE *>(in);
    const __m128 s = _mm_loadu_ps(&scale.x), o = _mm_loadu_ps(&offset.x);
    const bool alignedIn = Aligned16(in, inStride), alignedOut = Aligned16(out, outStride);
    if (alignedIn && alignedOut)
        Scale4Loop<true, true, Offset>(dst, src, s, o, count, outStride, inStride);
    else if (alignedIn)
        Scale4Loop<true, false, Offset>(dst, src, s, o, count, outStride, inStride);
    else if (alignedOut)
        Scale4Loop<false, true, Offset>(dst, src, s, o, count, outStride, inStride);
    else
        Scale4Loop<false, false, Offset>(dst, src, s, o, count, outStride, inStride);
}

} // namespace

BOOL YxFillStructure(int count, void *dst, int dstStride, int size, const void *value) {
    if (!value || !dst || count == 0 || size == 0 || dstStride == 0 || size % 4 != 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        MoveWords(At(dst, dstStride, i), static_cast<const BYTE *>(value), size);
    return TRUE;
}

// Overlap towards higher addresses repeats data: with 4-byte elements 1, 2, 3 and dst one element
// after src, the first copy turns the 2 into 1, and that 1 is then copied on.
BOOL YxCopyStructure(int count, void *dst, int dstStride, int size, const void *src, int srcStride) {
    if (!src || !dst || count == 0 || size == 0 || dstStride == 0 || srcStride == 0 || size % 4 != 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        MoveWords(At(dst, dstStride, i), At(src, srcStride, i), size);
    return TRUE;
}

BOOL YxFillStridedStructure(int count, const YxStridedData &dst, int size, const void *value) {
    // A default YxStridedData has a null Ptr, which is refused there.
    return YxFillStructure(count, dst.Ptr, dst.Stride, size, value);
}

BOOL YxCopyStridedStructure(int count, const YxStridedData &dst, int size, const YxStridedData &src) {
    return YxCopyStructure(count, dst.Ptr, dst.Stride, size, src.Ptr, src.Stride);
}

BOOL YxIndexedCopyStructure(const YxStridedData &dst, const YxStridedData &src, int size, const WORD *indices,
                            int count) {
    return IndexedCopy(dst, src, size, indices, count);
}

BOOL YxIndexedCopyStructure32(const YxStridedData &dst, const YxStridedData &src, int size,
                              const DWORD *indices, int count) {
    return IndexedCopy(dst, src, size, indices, count);
}

void YxScaleVectors(YxVector *out, const YxVector *in, const YxVector &scale, int count, int outStride,
                    int inStride) {
    ForEachStrided(out, in, count, outStride, inStride, [&](const YxVector &v) { return v * scale; });
}

void YxScaleOffsetVectors(YxVector *out, const YxVector *in, const YxVector &scale, const YxVector &offset,
                          int count, int outStride, int inStride) {
    ForEachStrided(out, in, count, outStride, inStride,
                   [&](const YxVector &v) { return v * scale + offset; });
}

void YxScaleVectors2D(Yx2DVector *out, const Yx2DVector *in, const Yx2DVector &scale, int count,
                      int outStride, int inStride) {
    ForEachStrided(out, in, count, outStride, inStride, [&](const Yx2DVector &v) { return v * scale; });
}

void YxScaleVectors4(YxVector4 *out, const YxVector4 *in, const YxVector4 &scale, int count, int outStride,
                     int inStride) {
    // scale fills the offset parameter here; with Offset false it is loaded but never added.
    if (YxMathUsesSSE())
        return Scale4SSE<false>(out, in, scale, scale, count, outStride, inStride);
    ForEachStrided(out, in, count, outStride, inStride, [&](const YxVector4 &v) { return v * scale; });
}

void YxScaleOffsetVectors4(YxVector4 *out, const YxVector4 *in, const YxVector4 &scale,
                           const YxVector4 &offset, int count, int outStride, int inStride) {
    if (YxMathUsesSSE())
        return Scale4SSE<true>(out, in, scale, offset, count, outStride, inStride);
    ForEachStrided(out, in, count, outStride, inStride,
                   [&](const YxVector4 &v) { return v * scale + offset; });
}

// t is not clamped: 1 and 3 with t = 2 give 5. With t = 1 rounding may miss second: 1e8 and 1 give
// 0 in single precision, since the difference rounds to -1e8.
void YxInterpolateFloats(float *out, const float *first, const float *second, float t, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = first[i] + (second[i] - first[i]) * t;
}

void YxInterpolateVectors(YxVector *out, const YxVector *first, const YxVector *second, float t, int count,
                          int outStride, int inStride) {
    for (int i = 0; i < count; ++i) {
        // Both inputs are copied before the write, so out may be either of them when the strides
        // match.
        const YxVector a = YxStridedRead<YxVector>(first, inStride, i);
        const YxVector b = YxStridedRead<YxVector>(second, inStride, i);
        YxStridedWrite(out, outStride, i, a + (b - a) * t);
    }
}
