// The object information drawn over a 3D entity after it has drawn itself:
// its boxes and bounding sphere, and its current mesh's vertices, normals,
// faces and patch edges, as "ZM2_3D/DisplayObjectInformation" selects them.

#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderDebugDraw.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

using ZMDebugDraw::DrawWorld;
using ZMDebugDraw::ToArgb;

namespace {

// Bits of the DisplayObjectInformation setting, tested one by one, so they combine freely: 3 draws
// both the AABB and the OBB.
enum ZM_OBJECTINFO_FLAGS {
    ZM_OBJECTINFO_AABB = 1,
    ZM_OBJECTINFO_OBB = 2,
    ZM_OBJECTINFO_HAABB = 4,
    ZM_OBJECTINFO_SPHERE = 8,
    ZM_OBJECTINFO_VERTICES = 16,
    ZM_OBJECTINFO_VERTEXNORMALS = 32,
    ZM_OBJECTINFO_FACES = 64,
    ZM_OBJECTINFO_FACENORMALS = 128,
    ZM_OBJECTINFO_PATCHEDGES = 256,
};

// Factor on element [3][2] of the projection. In a row-vector perspective matrix with depth 0 to 1
// that element is negative, so growing it lowers the depth a little and lets the lines pass the
// depth test against the surface they lie on. With near 1 and far 1000, a point at distance 10
// moves from about 0.9009 to 0.9008.
constexpr float kDepthNudge = 1.001f;
// Keeps the hierarchical box from coinciding with the entity's own box when the children do not
// extend it.
constexpr float kHierarchyGrowth = 1.01f;
constexpr int kSphereSubdivisions = 32;

// Scales about the centre, so the box grows equally on both sides. An axis from 0 to 10 with
// factor 1.01 has centre 5 and half size 5.05, giving -0.05 to 10.05.
YxBbox Grown(const YxBbox &iBox, float iFactor) {
    const YxVector center = (iBox.Min + iBox.Max) * 0.5f;
    const YxVector half = (iBox.Max - iBox.Min) * (0.5f * iFactor);
    return YxBbox(center - half, center + half);
}

// Entry i is vertex i of the mesh, so DrawFaces can use the mesh's face indices on the result
// unchanged.
std::vector<YxVector> Positions(ZMMesh *iMesh) {
    std::vector<YxVector> positions(iMesh->GetVertexCount());
    for (int i = 0; i < int(positions.size()); ++i)
        iMesh->GetVertexPosition(i, &positions[i]);
    return positions;
}

} // namespace

// The early return comes before a state or matrix is changed. The overlay states set afterwards
// remain on the context when the method ends; the projection alone is put back.
void ZMRenderManager::DrawObjectInformation(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity) {
    const int flags = m_Settings.DisplayObjectInformation;
    if (!flags || !iContext || !iEntity)
        return;
    ZMDebugDraw::SetOverlayStates(iContext);
    // Kept so that the last line can restore it. A return added between here and there would leave
    // the nudged projection in place for whatever is drawn next.
    const YxMatrix projection = iContext->GetProjectionTransformationMatrix();
    YxMatrix nudged = projection;
    nudged[3][2] *= kDepthNudge;
    iContext->SetProjectionTransformationMatrix(nudged);
    const YxMatrix world = iEntity->GetWorldMatrix();
    // The box asked for with TRUE is in the entity's space and goes through the world matrix. The
    // boxes asked for with FALSE are already in world space and are drawn with a null transform.
    if (flags & ZM_OBJECTINFO_OBB) {
        ZMDebugDraw::SetShapeStates(iContext);
        ZMDebugDraw::DrawBoxEdges(iContext, iEntity->GetBoundingBox(TRUE), ToArgb(0.8f, 0.8f, 0.0f, 1.0f),
                                  &world);
    }
    if (flags & ZM_OBJECTINFO_AABB) {
        ZMDebugDraw::SetShapeStates(iContext);
        ZMDebugDraw::DrawBoxEdges(iContext, iEntity->GetBoundingBox(FALSE), ToArgb(0.8f, 0.0f, 0.0f, 1.0f),
                                  nullptr);
    }
    // Without children there is no hierarchy to show, so the flag has no effect on such an entity.
    if ((flags & ZM_OBJECTINFO_HAABB) && iEntity->GetChildrenCount() > 0) {
        ZMDebugDraw::SetShapeStates(iContext);
        ZMDebugDraw::DrawBoxEdges(iContext, Grown(iEntity->GetHierarchicalBox(FALSE), kHierarchyGrowth),
                                  ToArgb(0.0f, 0.0f, 0.8f, 1.0f), nullptr);
    }
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    if (flags & ZM_OBJECTINFO_SPHERE) {
        // Without a mesh the centre stays at the entity's origin and the radius comes from the
        // entity. In both cases the world matrix places the circles.
        YxSphere sphere(YxVector(0, 0, 0), 0.0f);
        if (mesh) {
            mesh->GetBaryCenter(&sphere.m_Center);
            sphere.m_Radius = mesh->GetRadius();
        } else {
            sphere.m_Radius = iEntity->GetRadius();
        }
        ZMDebugDraw::SetShapeStates(iContext);
        ZMDebugDraw::DrawCircles(iContext, sphere, kSphereSubdivisions, ToArgb(0.0f, 0.8f, 0.0f, 1.0f),
                                 &world);
    }
    // The mesh displays choose no state set themselves: they draw with the shape states if a box
    // or the sphere was drawn above, and with the overlay states otherwise.
    if (mesh) {
        if (flags & ZM_OBJECTINFO_VERTICES)
            DrawVertices(iContext, mesh, &world, ToArgb(0.0f, 0.8f, 1.0f, 1.0f));
        if (flags & ZM_OBJECTINFO_VERTEXNORMALS)
            DrawVertexNormals(iContext, mesh, &world, ToArgb(0.0f, 0.8f, 1.0f, 1.0f));
        if (flags & ZM_OBJECTINFO_FACES)
            DrawFaces(iContext, mesh, &world, ToArgb(0.8f, 0.6f, 1.0f, 1.0f));
        if (flags & ZM_OBJECTINFO_FACENORMALS)
            DrawFaceNormals(iContext, mesh, &world, ToArgb(1.0f, 0.8f, 0.0f, 1.0f));
        if (flags & ZM_OBJECTINFO_PATCHEDGES)
            DrawPatchEdges(iContext, mesh, &world, ToArgb(0.6f, 0.0f, 0.0f, 1.0f));
    }
    iContext->SetProjectionTransformationMatrix(projection);
}

void ZMRenderManager::DrawVertices(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh,
                                   const YxMatrix *iTransform, DWORD iColor) {
    if (iContext && iMesh)
        DrawWorld(iContext, YXPRIMITIVE_POINTLIST, Positions(iMesh), iColor, iTransform);
}

void ZMRenderManager::DrawVertexNormals(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh,
                                        const YxMatrix *iTransform, DWORD iColor) {
    if (!iContext || !iMesh)
        return;
    std::vector<YxVector> lines;
    // Two points per vertex make one line in the list, so 100 vertices give 200 points. The normal
    // is added in mesh space without scaling, so the drawn length follows the normal's own length
    // and the transform.
    for (int i = 0; i < iMesh->GetVertexCount(); ++i) {
        YxVector position, normal;
        iMesh->GetVertexPosition(i, &position);
        iMesh->GetVertexNormal(i, &normal);
        lines.insert(lines.end(), {position, position + normal});
    }
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, lines, iColor, iTransform);
}

void ZMRenderManager::DrawFaces(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh, const YxMatrix *iTransform,
                                DWORD iColor) {
    // The index pointer is checked as well as the count, since the copy below reads three WORDs
    // per face from it.
    if (!iContext || !iMesh || iMesh->GetFaceCount() <= 0 || !iMesh->GetFacesIndices())
        return;
    const WORD *faces = iMesh->GetFacesIndices();
    // DrawWorld takes its indices as a vector, hence the copy. A mesh of 12 faces yields 36
    // indices.
    const std::vector<WORD> indices(faces, faces + 3 * iMesh->GetFaceCount());
    // Wireframe is needed for this draw alone. The previous fill mode is put back below so that
    // the displays drawn next do not inherit it.
    const DWORD fill = iContext->GetState(YXRENDERSTATE_FILLMODE);
    iContext->SetState(YXRENDERSTATE_FILLMODE, YXFILL_WIREFRAME);
    DrawWorld(iContext, YXPRIMITIVE_TRIANGLELIST, Positions(iMesh), iColor, iTransform, indices);
    iContext->SetState(YXRENDERSTATE_FILLMODE, fill);
}

void ZMRenderManager::DrawFaceNormals(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh,
                                      const YxMatrix *iTransform, DWORD iColor) {
    if (!iContext || !iMesh)
        return;
    std::vector<YxVector> lines;
    for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
        int v[3];
        iMesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        YxVector center(0, 0, 0);
        // The line starts at the mean of the three corners: (0,0,0), (3,0,0) and (0,3,0) sum to
        // (3,3,0) and give (1,1,0).
        for (int i : v) {
            YxVector position;
            iMesh->GetVertexPosition(i, &position);
            center += position;
        }
        center *= 1.0f / 3.0f;
        lines.insert(lines.end(), {center, center + iMesh->GetFaceNormal(f)});
    }
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, lines, iColor, iTransform);
}

void ZMRenderManager::DrawPatchEdges(ZM2_3D::ZMRenderContext *iContext, ZMObject *iPatchMesh,
                                     const YxMatrix *iTransform, DWORD iColor) {
    // Edges come through callbacks installed with ZMSetPatchEdgeReader; with either one unset,
    // nothing is drawn. DrawObjectInformation passes whatever mesh is current, so the class test
    // here filters out the ones that are not patch meshes and must stay ahead of the cast.
    const ZMPatchEdgeReader &reader = ZMGetPatchEdgeReader();
    if (!iContext || !ZMIsChildClassOf(iPatchMesh, ZMCID_PATCHMESH) || !reader.GetEdgeCount ||
        !reader.GetEdge)
        return;
    auto *mesh = static_cast<ZMMesh *>(iPatchMesh);
    std::vector<YxVector> lines;
    for (int e = 0; e < reader.GetEdgeCount(mesh); ++e) {
        YxVector start, end;
        reader.GetEdge(mesh, e, start, end);
        lines.insert(lines.end(), {start, end});
    }
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, lines, iColor, iTransform);
}
