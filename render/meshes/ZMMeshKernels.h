#pragma once
// The mesh module's heavy per-vertex and per-face routines, each in a plain
// and an SSE form. One table, filled once before any mesh work, holds the
// forms in use; callers always go through it.

#include "foundation/YxTypes.h"
#include "render/meshes/YxIntersectionDesc.h"

class ZMMaterial;
class ZMMesh;
struct ZMMeshFace;
struct ZMMeshVertex;
struct YxMatrix;

enum ZM_RAYINTERSECTION : DWORD {
    ZMRAYINTERSECTION_DEFAULT = 0,
    // The segment from the origin to origin + direction, not the whole ray.
    ZMRAYINTERSECTION_SEGMENT = 1,
    // No test of the texels' alpha against the pick threshold.
    ZMRAYINTERSECTION_IGNOREALPHA = 2,
    // Stop at the first accepted hit; the description is not written.
    ZMRAYINTERSECTION_FIRSTCONTACT = 4,
    ZMRAYINTERSECTION_ALLTWOSIDED = 8,
    ZMRAYINTERSECTION_IGNORETWOSIDED = 16,
};

using ZMBuildFaceNormalsFn = void (*)(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                                      const ZMMeshVertex *iVertices);
using ZMBuildFaceAndVertexNormalsFn = void (*)(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                                               ZMMeshVertex *ioVertices, int iVertexCount);
// Origin and direction in the mesh's space; the number of accepted hits.
using ZMRayIntersectMeshFn = int (*)(ZMMesh *iMesh, const YxVector &iOrigin, const YxVector &iDirection,
                                     YxIntersectionDesc *oDesc, DWORD iOptions, const YxMatrix &iWorld);
using ZMNormalizeVertexNormalsFn = void (*)(ZMMeshVertex *ioVertices, int iVertexCount);

struct ZMMeshKernelTable {
    ZMBuildFaceNormalsFn ZMBuildFaceNormals;
    ZMBuildFaceAndVertexNormalsFn ZMBuildFaceAndVertexNormals;
    ZMRayIntersectMeshFn ZMRayIntersectMesh;
    ZMNormalizeVertexNormalsFn ZMNormalizeVertexNormals;
};

extern ZMMeshKernelTable g_ZMMeshKernels;

// The plain forms, then the SSE ones when the processor features hold bit 25.
void ZMInitMeshKernels();
const ZMMeshKernelTable &ZMPlainMeshKernels();
const ZMMeshKernelTable &ZMSSEMeshKernels();

// Whether the material's stage-0 texel at (u, v) is opaque enough to be hit.
BOOL ZMMaterialPickTest(ZMMaterial *iMaterial, float u, float v);
