#pragma once
// Matrices held in SSE registers, and the affine product built on them:
// Yx3DMultiplyMatrix's SSE form, and its inline form for many products by
// one left factor (a parent's world matrix and each child's local one).

#include "foundation/math/YxMatrix.h"
#include "foundation/system/YxProcessor.h"

#include <xmmintrin.h>

// Routines with an SSE form test the feature word at every call, so that a
// change through YxModifyProcessorFeatures switches them at once.
inline bool YxMathUsesSSE() {
    return (YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE) != 0;
}

// The four rows of a matrix held in SSE registers, for transforming many
// vectors: each input component is broadcast and scales its row.
struct YxSseRows {
    __m128 r0, r1, r2, r3;

    explicit YxSseRows(const YxMatrix &m)
        : r0(_mm_loadu_ps(&m[0].x)), r1(_mm_loadu_ps(&m[1].x)), r2(_mm_loadu_ps(&m[2].x)),
          r3(_mm_loadu_ps(&m[3].x)) {}

    __m128 Direction(float x, float y, float z) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), r0), _mm_mul_ps(_mm_set1_ps(y), r1)),
                          _mm_mul_ps(_mm_set1_ps(z), r2));
    }
    __m128 Point(float x, float y, float z) const { return _mm_add_ps(Direction(x, y, z), r3); }
    __m128 Homogeneous(float x, float y, float z, float w) const {
        return _mm_add_ps(Direction(x, y, z), _mm_mul_ps(_mm_set1_ps(w), r3));
    }
};

// Row i of the product is iMat2's row i as a vector transformed by rows'
// matrix; only row 3 adds the translation. Column 3 of rows 0-2 comes out
// as the sum over the first matrix's column 3, which is 0 for the affine
// inputs the product is meant for; oMat[3][3] is set to 1.
inline void YxAffineProduct(YxMatrix &oMat, const YxSseRows &iRows, const YxMatrix &iMat2) {
    __m128 r[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const YxVector4 &a = iMat2[i];
        r[i] = i == 3 ? iRows.Point(a.x, a.y, a.z) : iRows.Direction(a.x, a.y, a.z);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(&oMat[i].x, r[i]);
    oMat[3][3] = 1.0f;
}

// Yx3DMultiplyMatrix(oMat, iMat1, iMat2) for one iMat1 and many iMat2,
// with the same results; the code path is chosen when the factor is made.
// iMat1 must stay unchanged while the factor is used, and oMat must not
// be iMat1.
class YxAffineLeftFactor {
public:
    explicit YxAffineLeftFactor(const YxMatrix &iMat1)
        : m_Mat1(iMat1), m_Rows(iMat1), m_SSE(YxMathUsesSSE()) {}

    void Multiply(YxMatrix &oMat, const YxMatrix &iMat2) const {
        if (m_SSE)
            YxAffineProduct(oMat, m_Rows, iMat2);
        else
            Yx3DMultiplyMatrix(oMat, m_Mat1, iMat2);
    }

private:
    const YxMatrix &m_Mat1;
    const YxSseRows m_Rows;
    const bool m_SSE;
};
