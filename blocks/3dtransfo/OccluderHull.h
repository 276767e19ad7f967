#pragma once
// The convex hull of an occluder's mesh, in the mesh's (the entity's local)
// frame, and the planes that bound the space it hides from a camera. A flat
// mesh (all its vertices in one plane) keeps its boundary edges and one
// face; a solid one is hulled by qhull. A hull without edges hides nothing.

#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxVector.h"

class YxFrustum;
struct qhT;
class ZM3dEntity;
class ZMMesh;

struct OccluderFace {
    int vertexCount = 0;
    // In order around the face.
    int *vertices = nullptr;
    int sideCount = 0;
    // One edge per side, -1 until it exists.
    int *edges = nullptr;
    // Outward, unit length.
    YxVector normal;
};

struct OccluderEdge {
    int first;
    int second;
    // A direction leaving the hull across the edge.
    YxVector outward;
    // Faces turned towards the camera on either side, while planes are made.
    int counter;
};

class OccluderHull {
public:
    explicit OccluderHull(ZMMesh *iMesh);
    ~OccluderHull();
    OccluderHull(const OccluderHull &) = delete;
    OccluderHull &operator=(const OccluderHull &) = delete;

    // The planes (their normals pointing away from the hidden space) that
    // bound what the occluder hides from the frustum's origin: one through
    // the camera and each silhouette edge, and one behind the occluder
    // through its farthest silhouette point. The silhouette points are the
    // edges' ends in world space. Nothing for a hull without edges or a
    // camera inside a solid hull.
    void ComputeOcclusionPlanes(ZM3dEntity *iEntity, const YxFrustum &iFrustum, XArrayVector &oSilhouette,
                                XArray<YxPlane> &oPlanes);

    int GetFaceCount() const { return m_Faces.Size(); }
    const OccluderFace &GetFace(int iIndex) const { return m_Faces[iIndex]; }
    int GetEdgeCount() const { return m_Edges.Size(); }
    const OccluderEdge &GetEdge(int iIndex) const { return m_Edges[iIndex]; }
    const XArrayVector &GetVertices() const { return m_Vertices; }
    BOOL IsFlat() const { return m_Flat; }

private:
    void BuildFlat(ZMMesh *iMesh, const YxVector *iPositions, int iStride);
    void BuildSolid(const YxVector *iPositions, int iStride, int iCount);
    // The vertices, faces and edges of a finished qhull run.
    void ReadHull(qhT *qh);
    int AddEdge(const OccluderFace &iFace, const OccluderFace &iNeighbour);
    // No hull: logged, and nothing is hidden.
    static void Refuse(int iCount);
    OccluderFace &AddFace(int iVertexCount, const YxVector &iNormal);
    YxVector FaceCentroid(const OccluderFace &iFace) const;
    // The normal of the plane that closes the hidden space; FALSE for a
    // solid hull that shows no face to the camera.
    BOOL CountFacingFaces(const YxVector &iCamera, YxVector &oNormal);

    XArray<OccluderFace> m_Faces;
    XArrayVector m_Vertices;
    XArray<OccluderEdge> m_Edges;
    BOOL m_Flat = FALSE;
};

// The vertex positions of a mesh, stride bytes apart, are all within the
// flatness tolerance of the plane through the first three.
BOOL OccluderIsFlat(const YxVector *iPositions, int iStride, int iCount);
