#pragma once
// Pieces the plain and SSE kernels share; not part of the module's interface.

#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMMeshKernels.h"

inline const YxVector &ZMPositionOf(const ZMMeshVertex &iVertex) {
    return *reinterpret_cast<const YxVector *>(iVertex.Pos);
}

// (v1 - v0) x (v2 - v0) of the face with the three given indices.
inline YxVector ZMFaceCross(const WORD *iFace, const ZMMeshVertex *iVertices) {
    const YxVector &a = ZMPositionOf(iVertices[iFace[0]]);
    return CrossProduct(ZMPositionOf(iVertices[iFace[1]]) - a, ZMPositionOf(iVertices[iFace[2]]) - a);
}

// Zeroes every vertex normal, then adds each face's normal to its three
// vertices: every face weighs the same.
void ZMAccumulateVertexNormals(const ZMMeshFace *iFaces, const WORD *iIndices, int iFaceCount,
                               ZMMeshVertex *ioVertices, int iVertexCount);

// The two surfaces through a ray that sort the vertices into four quadrants.
struct ZMRaySides {
    ZMRaySides(const YxVector &iOrigin, const YxVector &iDirection);
    // (below A ? 1 : 2) + (below B ? 4 : 8).
    DWORD Classify(const float *iPos) const {
        float a = NormalA.x * iPos[0] + NormalA.y * iPos[1] + NormalA.z * iPos[2];
        float b = NormalB.x * iPos[0] + NormalB.y * iPos[1] + NormalB.z * iPos[2];
        return (a < OffsetA ? 1u : 2u) + (b < OffsetB ? 4u : 8u);
    }
    YxVector NormalA, NormalB;
    float OffsetA, OffsetB;
};

using ZMClassifyVerticesFn = void (*)(const ZMMeshVertex *iVertices, int iCount, const ZMRaySides &iSides,
                                      DWORD *oWords);

int ZMRayIntersectMeshWith(ZMClassifyVerticesFn iClassify, ZMMesh *iMesh, const YxVector &iOrigin,
                           const YxVector &iDirection, YxIntersectionDesc *oDesc, DWORD iOptions,
                           const YxMatrix &iWorld);

BOOL ZMMaterialNeedsPickTest(ZMMaterial *iMaterial);
