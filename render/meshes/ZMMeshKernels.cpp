/*
 * Computes face and vertex normals, starts ray picking against a mesh and tests picked points
 * against a texture's pixels. The normal and ray routines are reached through g_ZMMeshKernels, a
 * table of function pointers that starts with the plain versions and is replaced as a whole once
 * the processor's features are known. Vertex normals build on face normals: these are computed
 * first, summed at each corner, then normalized.
 */
#include "render/meshes/ZMMeshKernels.h"

#include "foundation/geometry/YxIntersect.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMTexture.h"
#include "render/meshes/ZMMeshKernelParts.h"
#include "render/meshes/ZMNormalRoutines.h"

#include <cmath>
#include <cstring>

// Holds a copy of the plain table from start-up, so calls made before ZMInitMeshKernels still find
// valid functions.
ZMMeshKernelTable g_ZMMeshKernels = ZMPlainMeshKernels();

namespace {

void PlainFaceNormals(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                      const ZMMeshVertex *iVertices) {
    for (int f = 0; f < iFaceCount; ++f) {
        YxVector n = ZMFaceCross(iIndices + 3 * f, iVertices);
        float square = n.SquareMagnitude();
        // A face with no area has a null cross product. It stays null, which avoids a division by
        // zero and adds nothing to its vertices.
        if (square != 0.0f)
            n *= 1.0f / std::sqrt(square);
        memcpy(ioFaces[f].Normal, &n.x, sizeof(ioFaces[f].Normal));
    }
}

void PlainNormalize(ZMMeshVertex *ioVertices, int iVertexCount) {
    for (int i = 0; i < iVertexCount; ++i) {
        YxVector *normal = reinterpret_cast<YxVector *>(ioVertices[i].Normal);
        // A vertex no face uses keeps its null normal instead of turning NaN.
        if (normal->SquareMagnitude() != 0.0f)
            normal->Normalize();
    }
}

// The order matters: accumulation reads the face normals just written, and normalizing needs the
// finished sums.
void PlainFaceAndVertexNormals(ZMMeshFace *ioFaces, const WORD *iIndices, int iFaceCount,
                               ZMMeshVertex *ioVertices, int iVertexCount) {
    PlainFaceNormals(ioFaces, iIndices, iFaceCount, ioVertices);
    ZMAccumulateVertexNormals(ioFaces, iIndices, iFaceCount, ioVertices, iVertexCount);
    PlainNormalize(ioVertices, iVertexCount);
}

void PlainClassify(const ZMMeshVertex *iVertices, int iCount, const ZMRaySides &iSides, DWORD *oWords) {
    for (int i = 0; i < iCount; ++i)
        oWords[i] = iSides.Classify(iVertices[i].Pos);
}

// Only the vertex classifier is chosen here; the intersection itself is in the shared
// ZMRayIntersectMeshWith.
int PlainRayIntersectMesh(ZMMesh *iMesh, const YxVector &iOrigin, const YxVector &iDirection,
                          YxIntersectionDesc *oDesc, DWORD iOptions, const YxMatrix &iWorld) {
    return ZMRayIntersectMeshWith(PlainClassify, iMesh, iOrigin, iDirection, oDesc, iOptions, iWorld);
}

// Truncation goes toward zero, so a negative value leaves a negative rest that is moved up by one:
// 2.25 gives 0.25 and -0.25 gives 0.75.
float FractionOf(float value) {
    float fraction = value - std::trunc(value);
    return fraction < 0.0f ? fraction + 1.0f : fraction;
}

float AddressCoordinate(float value, YXTEXTURE_ADDRESSMODE iMode) {
    switch (iMode) {
    case YXTEXTURE_ADDRESSWRAP:
        return FractionOf(value);
    case YXTEXTURE_ADDRESSMIRROR: {
        float fraction = FractionOf(value);
        return (long long)std::trunc(value) % 2 != 0 ? 1.0f - fraction : fraction;
    }
    default:
        // Clamp, border and every other mode: reads must stay in the image.
        return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    }
}

// Null means there is nothing to test: no material, no texture in slot 0, or a pick threshold of
// zero.
ZMBitmapData *PickImage(ZMMaterial *iMaterial) {
    ZMTexture *texture = iMaterial ? iMaterial->GetTexture(0) : nullptr;
    if (!texture || texture->GetBitmapData().GetPickThreshold() == 0)
        return nullptr;
    return &texture->GetBitmapData();
}

} // namespace

// The face normals must already be filled in, and every index must be below iVertexCount, since
// only that many normals are zeroed first. The sums are left unnormalized.
void ZMAccumulateVertexNormals(const ZMMeshFace *iFaces, const WORD *iIndices, int iFaceCount,
                               ZMMeshVertex *ioVertices, int iVertexCount) {
    for (int i = 0; i < iVertexCount; ++i)
        memset(ioVertices[i].Normal, 0, sizeof(ioVertices[i].Normal));
    for (int f = 0; f < iFaceCount; ++f)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                ioVertices[iIndices[3 * f + c]].Normal[k] += iFaces[f].Normal[k];
}

BOOL ZMMaterialNeedsPickTest(ZMMaterial *iMaterial) {
    return PickImage(iMaterial) != nullptr;
}

// Without an image to test, the point counts as hit.
BOOL ZMMaterialPickTest(ZMMaterial *iMaterial, float u, float v) {
    ZMBitmapData *image = PickImage(iMaterial);
    if (!image)
        return TRUE;
    YXTEXTURE_ADDRESSMODE mode = iMaterial->GetTextureAddressMode();
    u = AddressCoordinate(u, mode);
    v = AddressCoordinate(v, mode);
    // Scaling by the size less one keeps a coordinate of 1 on the last pixel: at width 256, u = 1
    // reads column 255 and u = 0.5 reads 127.
    int x = int(float(image->GetWidth() - 1) * u);
    int y = int(float(image->GetHeight() - 1) * v);
    // The top byte of the pixel is compared: 0x80 is 128, which passes a threshold of 128 but not
    // 129.
    return int(image->GetPixel(x, y) >> 24) >= image->GetPickThreshold();
}

const ZMMeshKernelTable &ZMPlainMeshKernels() {
    // Being local to the function, the table is built on the first call, so the initializer of
    // g_ZMMeshKernels can rely on it. The entries must follow the field order of
    // ZMMeshKernelTable.
    static const ZMMeshKernelTable table = {PlainFaceNormals, PlainFaceAndVertexNormals,
                                            PlainRayIntersectMesh, PlainNormalize};
    return table;
}

void ZMSelectNormalRoutines(DWORD iProcessorFeatures) {
    g_ZMMeshKernels =
        (iProcessorFeatures & YX_PROCESSOR_FEATURE_SSE) ? ZMSSEMeshKernels() : ZMPlainMeshKernels();
}

void ZMInitMeshKernels() {
    ZMSelectNormalRoutines(YxGetProcessorFeatures());
}
