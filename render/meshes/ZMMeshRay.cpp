/*
 * Counts the faces of a mesh that a ray or segment hits and describes the nearest one. The mesh
 * kernel's classifier first marks each vertex against two planes that contain the ray, and a face
 * whose three corners share a mark is skipped. The remaining faces get an exact test and, if their
 * material asks for it, a pick test at the hit's texture coordinates. The loop keeps the nearest
 * accepted hit in a FaceHit, and the caller's description is filled from it once the loop is over.
 */
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMeshKernelParts.h"

#include <cstring>

namespace {

// Below this face count the vertices are not classified, and every face goes straight to the exact
// test.
constexpr int kEarlyRejectFaces = 16;
// Compared with a squared length: for a unit direction it corresponds to a sine of about 0.000345.
constexpr float kParallel = 1.1920929e-07f;

// A face of -1 means no hit yet. i1 and i2 come out of the face test and go back into the weight
// calculation, so they must stay with the hit they were found for.
struct FaceHit {
    int face = -1;
    ZMMaterial *material = nullptr;
    float distance = 1.0e35f;
    int i1 = 1, i2 = 2;
};

// Asked once per query, so a mesh without such materials skips the check on every face.
BOOL AnyMaterialNeedsPickTest(ZMMesh *iMesh) {
    for (int m = 0, count = iMesh->GetMaterialCount(); m < count; ++m)
        if (ZMMaterialNeedsPickTest(iMesh->GetMaterial(m)))
            return TRUE;
    return FALSE;
}

BOOL TestFace(const YxRay &iRay, DWORD iOptions, BOOL iTwoSided, const YxVector *iPoints,
              const YxVector &iNormal, YxVector &oPoint, float &oDistance, int &oI1, int &oI2) {
    // Set before the call, so both indices are defined whatever the test below does with them.
    oI1 = 1;
    oI2 = 2;
    if (iOptions & ZMRAYINTERSECTION_SEGMENT)
        return iTwoSided ? YxIntersect::SegmentFace(iRay, iPoints[0], iPoints[1], iPoints[2], iNormal, oPoint,
                                                    oDistance, oI1, oI2)
                         : YxIntersect::SegmentFaceCulled(iRay, iPoints[0], iPoints[1], iPoints[2], iNormal,
                                                          oPoint, oDistance, oI1, oI2);
    return iTwoSided ? YxIntersect::RayFace(iRay, iPoints[0], iPoints[1], iPoints[2], iNormal, oPoint,
                                            oDistance, oI1, oI2)
                     : YxIntersect::RayFaceCulled(iRay, iPoints[0], iPoints[1], iPoints[2], iNormal, oPoint,
                                                  oDistance, oI1, oI2);
}

// What the view of a hit needs to weigh it as the screen does.
struct HitView {
    ZMMesh *mesh;
    // Null when the caller wants no description; the weights then come from the untransformed
    // points.
    const YxIntersectionDesc *query;
    // Held by reference, so the view must not outlive the caller's matrix.
    const YxMatrix &world;
};

// A material drawn without perspective correction, seen from the player's
// viewpoint, is interpolated linearly on the screen: the weights come from
// the projected points.
BOOL ScreenWeights(const HitView &iView, const FaceHit &iHit, const YxVector &iPoint,
                   const YxVector *iCorners, float &oW0, float &oW1, float &oW2) {
    // FALSE leaves the weights unset, and the caller must then compute them itself.
    if (!iHit.material || iHit.material->PerspectiveCorrectionEnabled() || !iView.query)
        return FALSE;
    ZMContext *context = iView.mesh->GetContext();
    ::ZMRenderContext *player = context ? context->GetPlayerRenderContext() : nullptr;
    if (!player || !ZMIsChildClassOf(player, ZMCID_RENDERCONTEXT))
        return FALSE;
    ZM3dEntity *viewpoint = player->GetViewpoint();
    // Object is an input here: the caller names the entity the ray comes from before the query.
    if (!viewpoint || iView.query->Object != viewpoint)
        return FALSE;
    // The chain takes mesh space to world, then to the viewpoint's space, then through the
    // projection.
    YxMatrix toView, toScreen;
    Yx3DMultiplyMatrix(toView, viewpoint->GetInverseWorldMatrix(), iView.world);
    Yx3DMultiplyMatrix4(toScreen,
                        static_cast<ZM2_3D::ZMRenderContext *>(player)->GetProjectionTransformationMatrix(),
                        toView);
    // Divides by w and drops the depth: (2, 1, z, 4) becomes (0.5, 0.25, 0).
    auto project = [&toScreen](const YxVector &iSource) {
        YxVector4 h;
        Yx3DMultiplyMatrixVector4(&h, toScreen, &iSource);
        return YxVector(h.x / h.w, h.y / h.w, 0.0f);
    };
    // The projected points differ only in x and y, hence axes 0 and 1 instead of the hit's own
    // pair.
    YxIntersect::GetPointCoefficients(project(iPoint), project(iCorners[0]), project(iCorners[1]),
                                      project(iCorners[2]), 0, 1, oW0, oW1, oW2);
    return TRUE;
}

// The interpolated texture coordinates (and, with a description, the point
// and normal) of the hit; whether the material's pick test lets it stand.
BOOL HitDetails(const HitView &iView, const WORD *iFace, const ZMMeshVertex *iVertices,
                const YxVector &iPoint, const FaceHit &iHit, YxIntersectionDesc *oDesc, BOOL iPickTest) {
    const ZMMeshVertex &r0 = iVertices[iFace[0]], &r1 = iVertices[iFace[1]], &r2 = iVertices[iFace[2]];
    const YxVector corners[3] = {ZMPositionOf(r0), ZMPositionOf(r1), ZMPositionOf(r2)};
    float w0, w1, w2;
    if (!ScreenWeights(iView, iHit, iPoint, corners, w0, w1, w2))
        YxIntersect::GetPointCoefficients(iPoint, corners[0], corners[1], corners[2], iHit.i1, iHit.i2, w0,
                                          w1, w2);
    // Weights 0.5, 0.25 and 0.25 on u values 0, 1 and 1 give 0.5.
    float u = w0 * r0.u + w1 * r1.u + w2 * r2.u;
    float v = w0 * r0.v + w1 * r1.v + w2 * r2.v;
    if (oDesc) {
        oDesc->IntersectionPoint = iPoint;
        // The blend is not normalised: equal weights on two perpendicular unit normals give a
        // length near 0.71.
        for (int k = 0; k < 3; ++k)
            (&oDesc->IntersectionNormal.x)[k] = w0 * r0.Normal[k] + w1 * r1.Normal[k] + w2 * r2.Normal[k];
        oDesc->TexU = u;
        oDesc->TexV = v;
    }
    return !iPickTest || ZMMaterialPickTest(iHit.material, u, v);
}

// A bit left after combining all words means that every vertex shares one mark, so no face can be
// hit. Words 0101 and 0110 leave 0100; a third word 1010 leaves 0 and ends the loop. With no words
// the result would be TRUE, but the caller has already returned for an empty mesh.
BOOL RejectsWholeMesh(const DWORD *iWords, int iCount) {
    DWORD common = ~0u;
    for (int i = 0; i < iCount && common; ++i)
        common &= iWords[i];
    return common != 0;
}

} // namespace

ZMRaySides::ZMRaySides(const YxVector &iOrigin, const YxVector &iDirection) {
    YxVector u = CrossProduct(iDirection, YxVector(0.0f, 1.0f, 0.0f));
    // A direction close to the y axis gives a cross product near zero, so the x axis replaces it.
    if (u.SquareMagnitude() < kParallel)
        u = CrossProduct(iDirection, YxVector(1.0f, 0.0f, 0.0f));
    // Both normals are perpendicular to the ray and to each other. Direction (0, 0, 1) gives u =
    // (-1, 0, 0), B = (0, -1, 0) and A = (1, 0, 0); from origin (2, 3, 0) the offsets are A = 2
    // and B = -3.
    NormalB = CrossProduct(iDirection, u);
    NormalA = CrossProduct(iDirection, NormalB);
    OffsetA = DotProduct(NormalA, iOrigin);
    OffsetB = DotProduct(NormalB, iOrigin);
}

// The ray is in the mesh's own space, as the vertices are; iWorld serves just the screen weights.
int ZMRayIntersectMeshWith(ZMClassifyVerticesFn iClassify, ZMMesh *iMesh, const YxVector &iOrigin,
                           const YxVector &iDirection, YxIntersectionDesc *oDesc, DWORD iOptions,
                           const YxMatrix &iWorld) {
    const int faceCount = iMesh->GetFaceCount(), vertexCount = iMesh->GetVertexCount();
    if (faceCount <= 0 || vertexCount <= 0)
        return 0;
    const ZMMeshVertex *vertices = static_cast<const ZMMeshVertex *>(iMesh->GetPositionsPtr(nullptr));
    const ZMMeshFace *faces = static_cast<const ZMMeshFace *>(iMesh->GetFaceNormalsPtr(nullptr));
    const WORD *indices = iMesh->GetFacesIndices();

    YxScratch scratch(vertexCount * int(sizeof(DWORD)));
    DWORD *words = static_cast<DWORD *>(scratch.GetData());
    // Zero words share no bit, so a mesh too small to classify has no face skipped below.
    memset(words, 0, vertexCount * sizeof(DWORD));
    if (faceCount >= kEarlyRejectFaces) {
        iClassify(vertices, vertexCount, ZMRaySides(iOrigin, iDirection), words);
        if (RejectsWholeMesh(words, vertexCount))
            return 0;
    }

    const HitView view{iMesh, oDesc, iWorld};
    const BOOL pickTest = !(iOptions & ZMRAYINTERSECTION_IGNOREALPHA) && AnyMaterialNeedsPickTest(iMesh);
    YxRay ray;
    ray.m_Origin = iOrigin;
    ray.m_Direction = iDirection;
    FaceHit best;
    int hits = 0;
    for (int f = 0; f < faceCount; ++f) {
        const WORD *face = indices + 3 * f;
        if (words[face[0]] & words[face[1]] & words[face[2]])
            continue;
        FaceHit hit;
        hit.face = f;
        hit.material = iMesh->GetFaceMaterial(f);
        // ALLTWOSIDED wins over IGNORETWOSIDED, and without it a face that has no material is
        // culled.
        BOOL twoSided =
            (iOptions & ZMRAYINTERSECTION_ALLTWOSIDED) ||
            (hit.material && hit.material->IsTwoSided() && !(iOptions & ZMRAYINTERSECTION_IGNORETWOSIDED));
        const YxVector points[3] = {ZMPositionOf(vertices[face[0]]), ZMPositionOf(vertices[face[1]]),
                                    ZMPositionOf(vertices[face[2]])};
        YxVector point;
        if (!TestFace(ray, iOptions, twoSided, points, *reinterpret_cast<const YxVector *>(faces[f].Normal),
                      point, hit.distance, hit.i1, hit.i2))
            continue;
        // A hit the material refuses is neither counted nor kept as the nearest.
        if (pickTest && ZMMaterialNeedsPickTest(hit.material) &&
            !HitDetails(view, face, vertices, iOrigin + iDirection * hit.distance, hit, nullptr, TRUE))
            continue;
        ++hits;
        // Returns before oDesc is filled, so this option answers yes or no without a description.
        if (iOptions & ZMRAYINTERSECTION_FIRSTCONTACT)
            return 1;
        // The first hit stands even beyond the initial distance (or at a
        // distance that compares with nothing): the one described is a face.
        if (best.face < 0 || hit.distance < best.distance)
            best = hit;
    }
    if (hits && oDesc) {
        // The pick test is off because the kept hit has already passed it.
        HitDetails(view, indices + 3 * best.face, vertices, iOrigin + iDirection * best.distance, best, oDesc,
                   FALSE);
        oDesc->Distance = best.distance;
        oDesc->FaceIndex = best.face;
    }
    return hits;
}
