// The SSE forms: approximate reciprocal square roots (about 12 bits) instead
// of divisions, and four vertices per step where vertices are independent.
#include "render/meshes/ZMMeshKernelParts.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

// 1 / |v| to about 12 bits for each lane, 0 where the length is 0.
__m128 ReciprocalLengths(__m128 iSquares) {
    // The estimate for a zero square is infinity, and 0 times infinity would be NaN. The compare
    // mask clears those lanes to 0, so a null vector stays null when scaled.
    __m128 zero = _mm_cmpeq_ps(iSquares, _mm_setzero_ps());
    return _mm_andnot_ps(zero, _mm_rsqrt_ps(iSquares));
}

void ScaleToUnit(float *ioVector) {
    float square = ioVector[0] * ioVector[0] + ioVector[1] * ioVector[1] + ioVector[2] * ioVector[2];
    // The upper three lanes are zero here and come out masked; the result is read from the lowest
    // lane.
    float scale = _mm_cvtss_f32(ReciprocalLengths(_mm_set_ss(square)));
    for (int k = 0; k < 3; ++k)
        ioVector[k] *= scale;
}

void SSEFaceNormals(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                    const ZMMeshVertex *iVertices) {
    for (int f = 0; f < iFaceCount; ++f) {
        YxVector n = ZMFaceCross(iIndices + 3 * f, iVertices);
        memcpy(ioFaces[f].Normal, &n.x, sizeof(ioFaces[f].Normal));
        ScaleToUnit(ioFaces[f].Normal);
    }
}

void SSENormalize(ZMMeshVertex *ioVertices, int iVertexCount) {
    int i = 0;
    // With 10 vertices the groups start at 0 and 4, and the loop below takes vertices 8 and 9.
    for (; i + 4 <= iVertexCount; i += 4) {
        ZMMeshVertex *v = ioVertices + i;
        __m128 x = _mm_setr_ps(v[0].Normal[0], v[1].Normal[0], v[2].Normal[0], v[3].Normal[0]);
        __m128 y = _mm_setr_ps(v[0].Normal[1], v[1].Normal[1], v[2].Normal[1], v[3].Normal[1]);
        __m128 z = _mm_setr_ps(v[0].Normal[2], v[1].Normal[2], v[2].Normal[2], v[3].Normal[2]);
        __m128 square = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
        // _mm_store_ps needs a 16-byte aligned target.
        alignas(16) float scale[4];
        _mm_store_ps(scale, ReciprocalLengths(square));
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
                v[j].Normal[k] *= scale[j];
    }
    for (; i < iVertexCount; ++i)
        ScaleToUnit(ioVertices[i].Normal);
}

void SSEFaceAndVertexNormals(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                             ZMMeshVertex *ioVertices, int iVertexCount) {
    // The order matters: the face normals must be in place before they are accumulated, and the
    // sums are scaled to unit length last.
    SSEFaceNormals(ioFaces, iIndices, iFaceCount, ioVertices);
    ZMAccumulateVertexNormals(ioFaces, iIndices, iFaceCount, ioVertices, iVertexCount);
    SSENormalize(ioVertices, iVertexCount);
}

// iXyz holds the four x values, then the four y, then the four z, so one call gives four dot
// products.
__m128 Dot4(const __m128 *iXyz, const YxVector &iNormal) {
    return _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(iXyz[0], _mm_set1_ps(iNormal.x)), _mm_mul_ps(iXyz[1], _mm_set1_ps(iNormal.y))),
        _mm_mul_ps(iXyz[2], _mm_set1_ps(iNormal.z)));
}

// Classifies whole groups of four; the one to three vertices left over go
// one by one, so no padding lane ever takes part.
void SSEClassify(const ZMMeshVertex *iVertices, int iCount, const ZMRaySides &iSides, DWORD *oWords) {
    int i = 0;
    for (; i + 4 <= iCount; i += 4) {
        const ZMMeshVertex *v = iVertices + i;
        __m128 xyz[3];
        for (int k = 0; k < 3; ++k)
            xyz[k] = _mm_setr_ps(v[0].Pos[k], v[1].Pos[k], v[2].Pos[k], v[3].Pos[k]);
        // The test is strict: a vertex exactly on the plane counts as not below it.
        __m128 belowA = _mm_cmplt_ps(Dot4(xyz, iSides.NormalA), _mm_set1_ps(iSides.OffsetA));
        __m128 belowB = _mm_cmplt_ps(Dot4(xyz, iSides.NormalB), _mm_set1_ps(iSides.OffsetB));
        int maskA = _mm_movemask_ps(belowA), maskB = _mm_movemask_ps(belowB);
        // Bits 1 and 2 tell the side of plane A, bits 4 and 8 that of plane B. With maskA 0101 and
        // maskB 0001 in binary, the four words are 5, 10, 9 and 10.
        for (int j = 0; j < 4; ++j)
            oWords[i + j] = ((maskA >> j) & 1 ? 1u : 2u) + ((maskB >> j) & 1 ? 4u : 8u);
    }
    for (; i < iCount; ++i)
        oWords[i] = iSides.Classify(iVertices[i].Pos);
}

int SSERayIntersectMesh(ZMMesh *iMesh, const YxVector &iOrigin, const YxVector &iDirection,
                        YxIntersectionDesc *oDesc, DWORD iOptions, const YxMatrix &iWorld) {
    return ZMRayIntersectMeshWith(SSEClassify, iMesh, iOrigin, iDirection, oDesc, iOptions, iWorld);
}

} // namespace

const ZMMeshKernelTable &ZMSSEMeshKernels() {
    // The entries are matched by position, so they must follow the field order of
    // ZMMeshKernelTable.
    static const ZMMeshKernelTable table = {SSEFaceNormals, SSEFaceAndVertexNormals, SSERayIntersectMesh,
                                            SSENormalize};
    return table;
}
