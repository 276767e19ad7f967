/*
 * Turns an occluder mesh into a hull of faces and edges in the mesh's own coordinates, then finds
 * which edges outline it from a camera and builds the planes that bound the space hidden behind
 * it. The constructor chooses between a flat outline, taken from the triangle sides, and a solid
 * hull computed by qhull. For a query, ComputeOcclusionPlanes has CountFacingFaces raise a counter
 * on the edges of the faces turned to the camera; an edge with a count of exactly 1 is on the
 * silhouette. Those counters are shared state, so queries on one hull must not overlap.
 */
#include "blocks/3dtransfo/OccluderHull.h"

#include "engine/core/ZMLog.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/log/YxLogger.h"
#include "foundation/math/YxMatrix.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float kFlatTolerance = 1.1920929e-06f;
constexpr float kFacingTolerance = 1.1920929e-07f;
const char *const kFirstCommand = "qhull Qs Pp C-0 W1e-6 E1.0e-8 Tv";
const char *const kJoggledCommand = "qhull Qs QJ%G C-0 Pp W1e-6 E1.0e-8";
constexpr double kFirstJoggle = 1e-12;
constexpr double kLargestJoggle = 0.02;

// The stride is in bytes, so positions may be interleaved with other vertex data.
const YxVector &Position(const YxVector *iPositions, int iStride, int iIndex) {
    return *reinterpret_cast<const YxVector *>(reinterpret_cast<const char *>(iPositions) + iIndex * iStride);
}

// One qhull run with its own state; what qhull writes goes to the log.
class QhullRun {
public:
    // m_Text and m_TextSize are declared before m_Messages, so their initialisers have run by the
    // time open_memstream gets their addresses. In the other order they would overwrite what it
    // had stored.
    QhullRun() : m_Messages(open_memstream(&m_Text, &m_TextSize)) { qh_zero(&m_Qh, Messages()); }
    ~QhullRun() {
        int longs = 0, total = 0;
        // qhull may still write messages while it frees its memory, so the stream is closed after
        // that. The text buffer belongs to the stream until fclose and to this object afterwards.
        qh_freeqhull(&m_Qh, !qh_ALL);
        qh_memfreeshort(&m_Qh, &longs, &total);
        if (m_Messages)
            fclose(m_Messages);
        free(m_Text);
    }
    QhullRun(const QhullRun &) = delete;
    QhullRun &operator=(const QhullRun &) = delete;

    BOOL Run(std::vector<coordT> &ioPoints, const char *iCommand) {
        // qhull takes the command as writable text, so it gets a copy with the terminator. The
        // False leaves the points with the caller, who must keep them alive as long as the state,
        // because hull vertices can point into them.
        std::vector<char> command(iCommand, iCommand + strlen(iCommand) + 1);
        const int exit = qh_new_qhull(&m_Qh, 3, int(ioPoints.size() / 3), ioPoints.data(), False,
                                      command.data(), nullptr, Messages());
        return exit == 0;
    }
    qhT *State() { return &m_Qh; }
    // What qhull wrote, as one message.
    void Forward(int iSeverity) {
        // The buffer and its size are up to date only after a flush.
        if (!m_Messages || fflush(m_Messages) != 0 || m_TextSize == 0)
            return;
        YxLogger::Instance()
            ->SetSource(ZMGetLogCategory(), iSeverity, __LINE__, __FILE__)
            ->Report("qhull: %s", m_Text);
    }

private:
    FILE *Messages() const { return m_Messages ? m_Messages : stderr; }

    qhT m_Qh;
    char *m_Text = nullptr;
    size_t m_TextSize = 0;
    FILE *m_Messages;
};

} // namespace

// Tests the vertices against the plane of the first three. Fewer than three, or no positions at
// all, count as flat.
BOOL OccluderIsFlat(const YxVector *iPositions, int iStride, int iCount) {
    if (iCount < 3)
        return TRUE;
    YxPlane plane;
    plane.Create(Position(iPositions, iStride, 0), Position(iPositions, iStride, 1),
                 Position(iPositions, iStride, 2));
    // The comparison is negated so that a distance that is not a number also means not flat. Such
    // a mesh then goes to BuildSolid, which refuses it.
    for (int i = 3; i < iCount; ++i)
        if (!(std::fabs(plane.Classify(Position(iPositions, iStride, i))) <= kFlatTolerance))
            return FALSE;
    return TRUE;
}

OccluderHull::OccluderHull(ZMMesh *iMesh) {
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const YxVector *>(iMesh->GetPositionsPtr(&stride));
    const int count = positions ? iMesh->GetVertexCount() : 0;
    m_Flat = OccluderIsFlat(positions, int(stride), count);
    if (m_Flat)
        BuildFlat(iMesh, positions, int(stride));
    else
        BuildSolid(positions, int(stride), count);
}

OccluderHull::~OccluderHull() {
    for (int f = 0; f < m_Faces.Size(); ++f) {
        delete[] m_Faces[f].vertices;
        delete[] m_Faces[f].edges;
    }
}

// The new arrays belong to m_Faces and are freed in the destructor. An edge of -1 means that the
// side has none. The returned reference may dangle once another face is added.
OccluderFace &OccluderHull::AddFace(int iVertexCount, const YxVector &iNormal) {
    OccluderFace face;
    face.vertexCount = iVertexCount;
    face.sideCount = iVertexCount;
    face.vertices = iVertexCount ? new int[iVertexCount] : nullptr;
    face.edges = iVertexCount ? new int[iVertexCount] : nullptr;
    for (int i = 0; i < iVertexCount; ++i)
        face.edges[i] = -1;
    face.normal = iNormal;
    m_Faces.PushBack(face);
    return m_Faces[m_Faces.Size() - 1];
}

// Keeps the sides that belong to a single triangle. For a quad of triangles 0,1,2 and 0,2,3 the
// side 0-2 is counted twice and dropped, which leaves the four outer sides.
void OccluderHull::BuildFlat(ZMMesh *iMesh, const YxVector *iPositions, int iStride) {
    ZMDWORD normalStride = 0;
    const char *normals = static_cast<const char *>(iMesh->GetFaceNormalsPtr(&normalStride));
    const WORD *indices = iMesh->GetFacesIndices();
    const int faces = normals && indices ? iMesh->GetFaceCount() : 0;
    const int vertexCount = iMesh->GetVertexCount();
    if (faces == 0)
        return;
    struct Side {
        int first, second;
        YxVector outward;
        int count;
    };
    std::vector<Side> sides;
    std::map<std::pair<int, int>, size_t> listed;
    for (int f = 0; f < faces; ++f) {
        const WORD *triangle = indices + 3 * f;
        const YxVector &normal = *reinterpret_cast<const YxVector *>(normals + f * normalStride);
        for (int s = 0; s < 3; ++s) {
            const int a = triangle[s], b = triangle[(s + 1) % 3];
            // A side of a degenerate triangle that ends where it starts bounds nothing.
            if (a >= vertexCount || b >= vertexCount || a == b)
                continue;
            // Neighbouring triangles may run along a side in opposite directions, so the key has
            // the smaller index first.
            const auto key = std::minmax(a, b);
            auto found = listed.find(key);
            if (found != listed.end()) {
                ++sides[found->second].count;
                continue;
            }
            const YxVector d = Position(iPositions, iStride, b) - Position(iPositions, iStride, a);
            listed.emplace(key, sides.size());
            sides.push_back({a, b, CrossProduct(d, normal), 1});
        }
    }
    std::map<int, int> hullIndex;
    auto map = [&](int iMeshIndex) {
        // The size of m_Vertices is the index a new vertex will get; for one already listed,
        // emplace changes nothing and the old index is returned.
        auto inserted = hullIndex.emplace(iMeshIndex, m_Vertices.Size());
        if (inserted.second)
            m_Vertices.PushBack(Position(iPositions, iStride, iMeshIndex));
        return inserted.first->second;
    };
    // The edge counter is set to 1 for good, so the outline of a flat occluder is its silhouette
    // from any camera. The face added below has no corners and just carries the first triangle's
    // normal for CountFacingFaces.
    for (const Side &side : sides)
        if (side.count == 1)
            m_Edges.PushBack({map(side.first), map(side.second), side.outward, 1});
    AddFace(0, *reinterpret_cast<const YxVector *>(normals));
}

void OccluderHull::BuildSolid(const YxVector *iPositions, int iStride, int iCount) {
    std::vector<coordT> points;
    points.reserve(size_t(iCount) * 3);
    for (int i = 0; i < iCount; ++i) {
        const YxVector &p = Position(iPositions, iStride, i);
        points.insert(points.end(), {p.x, p.y, p.z});
    }
    if (!std::all_of(points.begin(), points.end(), [](coordT c) { return std::isfinite(c); })) {
        Refuse(iCount);
        return;
    }
    auto run = std::make_unique<QhullRun>();
    BOOL built = run->Run(points, kFirstCommand);
    double joggle = kFirstJoggle;
    while (!built) {
        // The joggle goes 2.4e-12, 4.08e-12 and so on, growing by about a fifth each time, which
        // allows some 119 attempts below the limit. Each one starts with a new qhull state, so the
        // messages forwarded are those of the last run.
        joggle = (joggle + kFirstJoggle) * 1.2;
        if (joggle >= kLargestJoggle)
            break;
        char command[96];
        snprintf(command, sizeof command, kJoggledCommand, joggle);
        run = std::make_unique<QhullRun>();
        built = run->Run(points, command);
    }
    run->Forward(built ? YXLOG_DEBUG : YXLOG_WARNING);
    if (built)
        ReadHull(run->State());
    else
        Refuse(iCount);
}

void OccluderHull::Refuse(int iCount) {
    YxLogger::Instance()
        ->SetSource(ZMGetLogCategory(), YXLOG_ERROR, __LINE__, __FILE__)
        ->Report("Occluder: no convex hull of %d points, the occluder hides nothing", iCount);
}

// The parameter has to be called qh, because the qhull macros used here expand to that name.
void OccluderHull::ReadHull(qhT *qh) {
    vertexT *vertex;
    facetT *facet;
    // qhull's ids can have gaps, so tables map them to positions in m_Vertices and m_Faces.
    std::vector<int> vertexIndex(qh->vertex_id + 1, -1);
    FORALLvertices {
        vertexIndex[vertex->id] = m_Vertices.Size();
        m_Vertices.PushBack(
            YxVector(float(vertex->point[0]), float(vertex->point[1]), float(vertex->point[2])));
    }
    std::vector<int> faceIndex(qh->facet_id + 1, -1);
    FORALLfacets {
        faceIndex[facet->id] = m_Faces.Size();
        const YxVector normal = facet->normal ? YxVector(float(facet->normal[0]), float(facet->normal[1]),
                                                         float(facet->normal[2]))
                                              : YxVector(0, 0, 0);
        OccluderFace &face = AddFace(qh_setsize(qh, facet->neighbors), normal);
        setT *ordered = qh_facet3vertex(qh, facet);
        int count = 0;
        vertexT *corner, **cornerp;
        FOREACHsetelement_(vertexT, ordered, corner) {
            // The corner array was sized by the number of neighbours, so further corners are left
            // out.
            if (count < face.sideCount)
                face.vertices[count++] = vertexIndex[corner->id];
        }
        face.vertexCount = count;
        qh_settempfree(qh, &ordered);
    }
    // A second pass, because an edge needs the corners of both its faces. Sides follow the order
    // of qhull's neighbour list, and a new edge is entered in both faces at once: a cube has 24
    // sides but gets 12 edges.
    FORALLfacets {
        OccluderFace &face = m_Faces[faceIndex[facet->id]];
        int side = 0;
        facetT *neighbor, **neighborp;
        FOREACHneighbor_(facet) {
            OccluderFace &other = m_Faces[faceIndex[neighbor->id]];
            if (side < face.sideCount && face.edges[side] < 0) {
                const int edge = AddEdge(face, other);
                face.edges[side] = edge;
                int back = 0;
                facetT *backFacet, **backFacetp;
                FOREACHsetelement_(facetT, neighbor->neighbors, backFacet) {
                    if (backFacet == facet && back < other.sideCount)
                        other.edges[back] = edge;
                    ++back;
                }
            }
            ++side;
        }
    }
}

YxVector OccluderHull::FaceCentroid(const OccluderFace &iFace) const {
    YxVector sum(0, 0, 0);
    for (int i = 0; i < iFace.vertexCount; ++i)
        sum += m_Vertices[iFace.vertices[i]];
    return iFace.vertexCount ? sum * (1.0f / float(iFace.vertexCount)) : sum;
}

// Joins the first and last corner the faces share, in iFace's order. The outward vector points
// from the neighbour's centre to the middle of the edge; later its direction decides which way the
// silhouette plane faces.
int OccluderHull::AddEdge(const OccluderFace &iFace, const OccluderFace &iNeighbour) {
    int first = -1, last = -1;
    for (int i = 0; i < iFace.vertexCount; ++i) {
        const int v = iFace.vertices[i];
        for (int j = 0; j < iNeighbour.vertexCount; ++j)
            if (iNeighbour.vertices[j] == v) {
                if (first < 0)
                    first = v;
                last = v;
            }
    }
    // Faces that share fewer than two corners have no edge between them.
    if (first < 0 || first == last)
        return -1;
    const YxVector middle = (m_Vertices[first] + m_Vertices[last]) * 0.5f;
    m_Edges.PushBack({first, last, middle - FaceCentroid(iNeighbour), 0});
    return m_Edges.Size() - 1;
}

// Returns whether a face is turned to the camera, with the sum of such normals. For a cube from -1
// to 1 and a camera at (0, 0, 5), the face z = 1 gives -4 and counts, while x = 1 gives 1 and does
// not, so the front face's four edges end at 1. An edge between two facing faces reaches 2. The
// flat case reads the first face and vertex, so the hull must not be empty.
BOOL OccluderHull::CountFacingFaces(const YxVector &iCamera, YxVector &oNormal) {
    oNormal = YxVector(0, 0, 0);
    if (m_Flat) {
        oNormal = m_Faces[0].normal;
        if (DotProduct(m_Vertices[0] - iCamera, oNormal) > 0)
            oNormal = -oNormal;
        return TRUE;
    }
    BOOL facing = FALSE;
    for (int f = 0; f < m_Faces.Size(); ++f) {
        const OccluderFace &face = m_Faces[f];
        if (DotProduct(FaceCentroid(face) - iCamera, face.normal) > kFacingTolerance)
            continue;
        facing = TRUE;
        oNormal += face.normal;
        for (int s = 0; s < face.sideCount; ++s)
            if (face.edges[s] >= 0)
                ++m_Edges[face.edges[s]].counter;
    }
    return facing;
}

void OccluderHull::ComputeOcclusionPlanes(ZM3dEntity *iEntity, const YxFrustum &iFrustum,
                                          XArrayVector &oSilhouette, XArray<YxPlane> &oPlanes) {
    // The silhouette starts empty, but planes are appended to what oPlanes already holds.
    oSilhouette.Resize(0);
    if (m_Edges.Size() == 0 || m_Faces.Size() == 0)
        return;
    const YxVector &camera = iFrustum.GetOrigin();
    YxVector local;
    // The hull is in mesh coordinates, so the camera is brought there for the facing test; the
    // planes are built in world space.
    iEntity->InverseTransform(&local, &camera);
    YxVector normal;
    const BOOL facing = CountFacingFaces(local, normal);
    const YxMatrix &world = iEntity->GetWorldMatrix();
    for (int e = 0; e < m_Edges.Size(); ++e) {
        OccluderEdge &edge = m_Edges[e];
        if (edge.counter == 1) {
            YxVector a, b, outward;
            Yx3DMultiplyMatrixVector(&a, world, &m_Vertices[edge.first]);
            Yx3DMultiplyMatrixVector(&b, world, &m_Vertices[edge.second]);
            oSilhouette.PushBack(a);
            oSilhouette.PushBack(b);
            YxPlane plane;
            plane.Create(camera, a, b);
            Yx3DRotateVector(&outward, world, &edge.outward);
            // Side planes face outwards and the closing plane faces the camera, so the normals all
            // point out of the hidden space.
            if (DotProduct(plane.m_Normal, outward) < 0)
                plane = -plane;
            oPlanes.PushBack(plane);
        }
        // Solid counters go back to zero for the next query, while flat ones must keep their 1.
        if (!m_Flat)
            edge.counter = 0;
    }
    // A camera inside a solid hull sees no silhouette: nothing to close.
    if (!facing || oSilhouette.Size() == 0) {
        oPlanes.Resize(0);
        return;
    }
    // The closing plane goes through the silhouette point farthest along the view direction. If
    // none exceeds the starting value, the first point is used.
    const YxVector *farthest = nullptr;
    float best = -100000.0f;
    for (int i = 0; i < oSilhouette.Size(); ++i) {
        const float along = DotProduct(oSilhouette[i], iFrustum.GetDir());
        if (along > best) {
            best = along;
            farthest = &oSilhouette[i];
        }
    }
    YxVector back;
    Yx3DRotateVector(&back, world, &normal);
    YxPlane closing;
    closing.Create(Normalize(back), farthest ? *farthest : oSilhouette[0]);
    oPlanes.PushBack(closing);
}
