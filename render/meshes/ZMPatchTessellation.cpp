// The tessellation of a patch mesh into its render mesh. Render vertices
// are numbered control vertices first, then the corners duplicated for
// smoothing or texture seams, then the points inside the edges (shared by
// both patches of a smooth edge), then the points inside each patch. Every
// patch becomes a grid of faces and one run of triangle strip in the group
// of its material. The topology (corner map, duplicates, smooth edges) is
// recomputed only when it changed; a patch or edge whose indices do not fit
// the data, or that does not join the corners it claims, tessellates into
// nothing, so that no index ever leaves the render mesh.
#include "render/engine/ZMMaterial.h"
#include "render/meshes/ZMMeshKernelParts.h"
#include "render/meshes/ZMMeshKernels.h"
#include "render/meshes/ZMPatchMesh.h"

#include <cstring>
#include <vector>

namespace {

// The render mesh stays within 16-bit indices: the iteration count is
// lowered until it fits these.
constexpr int kMostRenderVertices = 65000;
// Both limits are soft: they are enforced by lowering the iteration count, and a mesh already at
// iteration count 0 is built even above them, up to kLargestIndexable vertices.
constexpr int kMostRenderFaces = 30000;
// Above this no 16-bit index reaches a vertex: such a build is refused.
constexpr int kLargestIndexable = 0xFFFF;
// Edge vectors of the auto-smoothing stand at this fraction of their edge.
constexpr float kAutoSmoothFraction = 0.333f;

BOOL InRange(int iIndex, int iCount) {
    return iIndex >= 0 && iIndex < iCount;
}

YxVector &NormalOf(ZMMeshVertex &iVertex) {
    return *reinterpret_cast<YxVector *>(iVertex.Normal);
}

// The patch edge (0 to type - 1) that joins the two control vertices,
// forwards first, then backwards; -1 for none.
int FindPatchEdge(const ZMPatch &iPatch, int iFrom, int iTo, BOOL &oReversed) {
    const int corners = iPatch.Type;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < corners; ++k) {
            const int a = iPatch.Vertices[k], b = iPatch.Vertices[(k + 1) % corners];
            if ((pass == 0 && a == iFrom && b == iTo) || (pass == 1 && a == iTo && b == iFrom)) {
                oReversed = pass == 1;
                return k;
            }
        }
    return -1;
}

// The first corner of the patch holding the control vertex, -1 for none.
int CornerOf(const ZMPatch &iPatch, int iVertex) {
    for (int k = 0; k < iPatch.Type; ++k)
        if (iPatch.Vertices[k] == iVertex)
            return k;
    return -1;
}

BOOL IsTessellated(const ZMPatch &iPatch) {
    return iPatch.Type == ZM_PATCH_TRI || iPatch.Type == ZM_PATCH_QUAD;
}

// Cubic Bernstein weights.
void Bernstein3(float t, float oWeights[4]) {
    // The four weights add up to 1, and at t = 0 or 1 just the end point counts, so a curve passes
    // through its corners. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float s = 1.0f - t;
    oWeights[0] = s * s * s;
    oWeights[1] = 3.0f * t * s * s;
    oWeights[2] = 3.0f * t * t * s;
    oWeights[3] = t * t * t;
}

// The addresses the next render vertex's position and texture coordinates
// go to; advancing moves every one by its stride.
struct ZMPatchVertexCursor {
    BYTE *Position = nullptr;
    int PositionStride = sizeof(ZMMeshVertex);
    // One per used channel; null for a channel that receives nothing.
    std::vector<BYTE *> UV;
    std::vector<int> UVStride;
    // Count is also the number of the render vertex about to be written. WriteEdgePoints and
    // WriteInteriorPoints record it as the start of each run, so each vertex needs exactly one
    // Advance.
    int Count = 0;

    void Put(const YxVector &iPosition) { memcpy(Position, &iPosition.x, sizeof(float[3])); }
    void PutUV(int iChannel, const Yx2DVector &iUV) { memcpy(UV[iChannel], &iUV.x, sizeof(float[2])); }
    void Advance() {
        Position += PositionStride;
        for (size_t c = 0; c < UV.size(); ++c)
            if (UV[c])
                UV[c] += UVStride[c];
        ++Count;
    }
};

} // namespace

struct ZMPatchMesh::Build {
    // n is the number of segments along a patch edge, one more than the iteration count, and step
    // is 1 / n. One Build is carried through counting, writing vertices and writing faces, so the
    // later steps find the starts recorded by the earlier ones.
    int n = 1;
    float step = 1.0f;
    int vertexCount = 0;
    int faceCount = 0;
    BOOL topologyRebuilt = FALSE;
    // Per edge, the first render vertex of each side's points, -1 for none.
    XArrayInt side1, side2;
    // Per patch, its first interior render vertex.
    XArrayInt interiorStart;
    ZMPatchVertexCursor cursor;
    // Per used channel, the corner texture coordinates of the patch evaluated.
    std::vector<Yx2DVector> cornerUVs;
};

namespace {

// Evaluates one patch: the control net of a quadrilateral patch or the
// 15 control points of a triangular one, with the corner texture
// coordinates of every channel that receives them.
struct PatchEvaluator {
    const ZMPatch &patch;
    YxVector net[16];
    const std::vector<Yx2DVector> &uvs;
    ZMPatchVertexCursor &cursor;

    PatchEvaluator(const ZMPatch &iPatch, const YxVector *iVertices, const YxVector *iVectors,
                   const std::vector<Yx2DVector> &iUVs, ZMPatchVertexCursor &ioCursor)
        : patch(iPatch), uvs(iUVs), cursor(ioCursor) {
        auto corner = [&](int k) { return iVertices[iPatch.Vertices[k]]; };
        auto vec = [&](int k) { return iVectors[iPatch.Vectors[k]]; };
        auto interior = [&](int k) { return iVectors[iPatch.Interiors[k]]; };
        if (iPatch.Type == ZM_PATCH_QUAD) {
            // Rows run from corner 0 to corner 1 and columns from corner 0 to corner 3. Patch edge
            // k owns vectors 2k and 2k + 1 in the direction of travel, so the first column reads
            // corner 0, vectors 0 and 1, corner 1, while the first row meets edge 3 backwards, as
            // vectors 7 and 6.
            const YxVector rows[16] = {corner(0),   vec(7), vec(6), corner(3),   vec(0),      interior(0),
                                       interior(3), vec(5), vec(1), interior(1), interior(2), vec(4),
                                       corner(1),   vec(2), vec(3), corner(2)};
            for (int i = 0; i < 16; ++i)
                net[i] = rows[i];
            return;
        }
        // net holds the corners at 0 to 2, three points for each edge at 3 to 11 and the interior
        // points at 12 to 14. The edge points come from the patch's cache, so they must be
        // current; BuildRenderMesh runs ComputeInteriors on every patch before the first evaluator
        // is made.
        for (int k = 0; k < 3; ++k)
            net[k] = corner(k);
        for (int k = 0; k < 9; ++k)
            net[3 + k] = iPatch.TriangleCache[k];
        for (int k = 0; k < 3; ++k)
            net[12 + k] = interior(k);
    }

    // a from corner 0 towards corner 3, b from corner 0 towards corner 1.
    void Quad(float a, float b) {
        float wa[4], wb[4];
        Bernstein3(a, wa);
        Bernstein3(b, wb);
        YxVector p;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                p += net[4 * r + c] * (wb[r] * wa[c]);
        cursor.Put(p);
        const float w[4] = {(1 - a) * (1 - b), (1 - a) * b, a * b, a * (1 - b)};
        PutUVs(w);
    }

    // Barycentric weights of corners 0, 1 and 2.
    void Triangle(float w0, float w1, float w2) {
        const float w[3] = {w0, w1, w2};
        YxVector p;
        // This is a Bézier triangle of degree four. Each pass adds one corner and the three points
        // on the edge that leaves it; at weights 1/2, 1/2 and 0 the points of edge 0 count 1, 4,
        // 6, 4 and 1 sixteenths and the interior ones nothing.
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const float wi = w[i], wj = w[j];
            p += net[i] * (wi * wi * wi * wi);
            p += net[3 + 3 * i] * (4 * wi * wi * wi * wj);
            p += net[4 + 3 * i] * (6 * wi * wi * wj * wj);
            p += net[5 + 3 * i] * (4 * wi * wj * wj * wj);
        }
        p += net[12] * (12 * w0 * w0 * w1 * w2);
        p += net[13] * (12 * w0 * w1 * w1 * w2);
        p += net[14] * (12 * w0 * w1 * w2 * w2);
        cursor.Put(p);
        const float weights[4] = {w0, w1, w2, 0.0f};
        PutUVs(weights);
    }

    // A point on patch edge k at the fraction s of the way from corner k.
    void Edge(int k, float s) {
        if (patch.Type == ZM_PATCH_QUAD) {
            // Each column of these tables walks one edge from corner k: edge 1 has a = s and b =
            // 1, from corner 1 to corner 2, and edge 3 has a = 1 - s and b = 0, from corner 3 back
            // to corner 0.
            const float a[4] = {0.0f, s, 1.0f, 1.0f - s}, b[4] = {s, 1.0f, 1.0f - s, 0.0f};
            Quad(a[k], b[k]);
            return;
        }
        float w[3] = {0.0f, 0.0f, 0.0f};
        w[k] = 1.0f - s;
        w[(k + 1) % 3] = s;
        Triangle(w[0], w[1], w[2]);
    }

    void PutUVs(const float iWeights[4]) {
        for (size_t c = 0; c < cursor.UV.size(); ++c) {
            if (!cursor.UV[c])
                continue;
            const Yx2DVector *corner = &uvs[4 * c];
            cursor.PutUV(int(c), corner[0] * iWeights[0] + corner[1] * iWeights[1] + corner[2] * iWeights[2] +
                                     corner[3] * iWeights[3]);
        }
    }
};

} // namespace

void ZMPatchMesh::BuildRenderMesh() {
    // Returning here leaves the previous render mesh in place, whether it is up to date or there
    // are no edges, patches, vertices or vectors to build from.
    if ((m_PatchFlags & ZM_PATCHMESH_UPTODATE) || m_Edges.Size() == 0 || m_Patches.Size() == 0 ||
        m_VertexCount == 0 || m_VectorCount == 0)
        return;
    m_FramesSinceRefill = 0;
    Changed();
    m_UsedTextureChannels = m_PatchChannels.Size() == 1 && m_PatchChannels[0].TexturePatches.Size() == 0
                                ? 0
                                : m_PatchChannels.Size();
    Build build;
    for (;;) {
        build.n = m_IterationCount + 1;
        build.step = 1.0f / float(build.n);
        if (m_TopologyDirty) {
            RebuildTopology();
            m_TopologyDirty = 0;
            build.topologyRebuilt = TRUE;
        }
        CountRenderMesh(build);
        // Lowering the member makes the reduction last for later builds too. A lone quadrilateral
        // patch asked for 150 iterations ends at 121: n = 122 gives 29768 faces, while n = 123
        // would give 30258. The topology does not depend on n, so it is not rebuilt on the extra
        // rounds.
        if ((build.vertexCount >= kMostRenderVertices || build.faceCount >= kMostRenderFaces) &&
            m_IterationCount > 0) {
            --m_IterationCount;
            continue;
        }
        break;
    }
    // 16-bit indices cannot reach past this: the old render mesh stays, and
    // the next build that runs starts from the topology again.
    if (build.vertexCount > kLargestIndexable) {
        // m_TopologyDirty was cleared above, but the faces still follow the old corner map.
        // Without setting it again, a later build could keep those faces with the new map.
        m_TopologyDirty = 1;
        return;
    }
    // AutoSmooth moves the edge vectors, so it has to come before the interior points are computed
    // and anything is evaluated.
    if (m_PatchFlags & ZM_PATCHMESH_AUTOSMOOTH)
        AutoSmooth();
    for (int p = 0; p < m_Patches.Size(); ++p)
        ComputeInteriors(p);
    // Order matters from here: the old count is compared before SetVertexCount replaces it, and
    // the channels are brought in line before WriteRenderVertices takes addresses inside them.
    const BOOL vertexCountChanged = GetVertexCount() != build.vertexCount;
    SetVertexCount(build.vertexCount);
    SyncRenderChannels();
    WriteRenderVertices(build);
    // When just control points moved, the counts and topology are the same and the existing faces
    // still index the right vertices, so the vertices alone are rewritten.
    if (build.faceCount != GetFaceCount() || !(m_PatchFlags & ZM_PATCHMESH_FACESUPTODATE) ||
        build.topologyRebuilt || vertexCountChanged)
        BuildFaces(build);
    if (m_PatchFlags & ZM_PATCHMESH_BUILDNORMALS)
        BuildRenderNormals(build);
    else
        m_Flags &= ~YXMESH_FACENORMALSVALID;
    m_PatchFlags |= ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE;
    VertexMove();
}

// The texture index of the patch's corner k in record 0, 0 without texture patches.
int ZMPatchMesh::BaseTextureIndex(int iPatch, int iCorner) const {
    const XArray<ZMTVPatch> &tvPatches = m_PatchChannels[0].TexturePatches;
    return iCorner >= 0 && iPatch < tvPatches.Size() ? tvPatches[iPatch].TV[iCorner] : 0;
}

void ZMPatchMesh::FindValidRecords() {
    // Validity is settled in three steps: patches whose type and indices hold, then edges that
    // join two corners of each patch they name, then patches whose edges all passed and lead back
    // to them. Each step looks up what the one before has accepted, so they cannot change places.
    const int patches = m_Patches.Size();
    XBitArray whole;
    for (int p = 0; p < patches; ++p)
        if (IsTessellated(m_Patches[p]) && PatchIndicesValid(m_Patches[p]))
            whole.Set(p);
    auto joins = [&](int iPatch, const ZMPatchEdge &iEdge) {
        BOOL reversed;
        return whole.IsSet(iPatch) && FindPatchEdge(m_Patches[iPatch], iEdge.V1, iEdge.V2, reversed) >= 0;
    };
    m_ValidEdges.Clear();
    for (int e = 0; e < m_Edges.Size(); ++e) {
        const ZMPatchEdge &edge = m_Edges[e];
        if (EdgeIndicesValid(edge) && joins(edge.Patch1, edge) &&
            (edge.Patch2 == -1 || joins(edge.Patch2, edge)))
            m_ValidEdges.Set(e);
    }
    m_ValidPatches.Clear();
    for (int p = 0; p < patches; ++p) {
        const ZMPatch &patch = m_Patches[p];
        BOOL valid = whole.IsSet(p) != 0;
        for (int k = 0; valid && k < patch.Type; ++k) {
            // Edge slot k has to join corners k and k + 1, in either direction; for a triangle,
            // slot 2 joins corners 2 and 0. EdgeVertex later takes this for granted.
            const int e = patch.Edges[k];
            const ZMPatchEdge &edge = m_Edges[e];
            const int a = patch.Vertices[k], b = patch.Vertices[(k + 1) % patch.Type];
            valid = m_ValidEdges.IsSet(e) && (edge.Patch1 == p || edge.Patch2 == p) &&
                    ((edge.V1 == a && edge.V2 == b) || (edge.V1 == b && edge.V2 == a));
        }
        // An edge stays valid even if one of its patches fails here. Its points are still counted
        // and written, which is why CountRenderMesh and WriteEdgePoints test the edge set rather
        // than the patch set.
        if (valid)
            m_ValidPatches.Set(p);
    }
}

void ZMPatchMesh::RebuildTopology() {
    FindValidRecords();
    const int patches = m_Patches.Size();
    m_CornerMap.Resize(4 * patches);
    m_CornerMap.Fill(-1);
    m_DuplicatedCorners.Resize(0);
    m_SeamDuplicates.Clear();
    m_SmoothEdges.Clear();
    const BOOL textured = m_PatchChannels[0].TexturePatches.Size() > 0;
    for (int e = 0; e < m_Edges.Size(); ++e) {
        const ZMPatchEdge &edge = m_Edges[e];
        if (!m_ValidEdges.IsSet(e))
            continue;
        // A border edge has one patch and so one run of points. Marking it smooth gives it that,
        // and keeps WriteEdgePoints from asking for a second patch numbered -1.
        if (edge.Patch2 == -1) {
            m_SmoothEdges.Set(e);
            continue;
        }
        const ZMPatch &first = m_Patches[edge.Patch1], &second = m_Patches[edge.Patch2];
        // Smoothing groups are bit sets: 0x3 and 0x6 share a bit and join smoothly, 0x1 and 0x2 do
        // not. An edge with a shared group is still split when the base texture index differs at
        // either end.
        BOOL smooth = (first.SmoothingGroup & second.SmoothingGroup) != 0;
        for (int v : {edge.V1, edge.V2})
            if (smooth && textured)
                smooth = BaseTextureIndex(edge.Patch1, CornerOf(first, v)) ==
                         BaseTextureIndex(edge.Patch2, CornerOf(second, v));
        if (smooth)
            m_SmoothEdges.Set(e);
    }
    AssignCorners();
}

// Every control vertex goes, patch by patch, to the first patch's
// smoothing group and texture index; a patch that shares neither with it
// takes (or makes) a duplicate that has both.
void ZMPatchMesh::AssignCorners() {
    struct Corner {
        ZMDWORD smoothing;
        int texture;
        int render;
    };
    std::vector<std::vector<int>> users(m_VertexCount);
    for (int p = 0; p < m_Patches.Size(); ++p)
        if (m_ValidPatches.IsSet(p))
            for (int k = 0; k < m_Patches[p].Type; ++k)
                users[m_Patches[p].Vertices[k]].push_back(p);
    std::vector<Corner> duplicates;
    for (int v = 0; v < m_VertexCount; ++v) {
        Corner own = {0, 0, v};
        duplicates.clear();
        // Suppose four patches meet at v with group and texture index (1, 5), (1, 7), (2, 5) and
        // (1, 7). The first takes v itself. The second makes a duplicate, marked as a seam because
        // it shares group 1. The third makes another, unmarked since its group differs. The fourth
        // reuses the second's.
        for (int p : users[v]) {
            const ZMPatch &patch = m_Patches[p];
            const int k = CornerOf(patch, v);
            const int t = BaseTextureIndex(p, k);
            int &entry = m_CornerMap[4 * p + k];
            if (own.smoothing == 0) {
                own.smoothing = patch.SmoothingGroup;
                own.texture = t;
                entry = v;
                continue;
            }
            if ((own.smoothing & patch.SmoothingGroup) && own.texture == t) {
                entry = v;
                continue;
            }
            entry = -1;
            for (const Corner &duplicate : duplicates)
                if ((duplicate.smoothing & patch.SmoothingGroup) && duplicate.texture == t) {
                    entry = duplicate.render;
                    break;
                }
            if (entry >= 0)
                continue;
            const int j = m_DuplicatedCorners.Size();
            // The duplicate's render index is the control vertex count plus its place in
            // m_DuplicatedCorners. WriteRenderVertices writes the positions in that same order, so
            // the list must not be sorted or thinned.
            entry = m_VertexCount + j;
            duplicates.push_back({patch.SmoothingGroup, t, entry});
            if (own.smoothing & patch.SmoothingGroup)
                m_SeamDuplicates.Set(j);
            m_DuplicatedCorners.PushBack(v);
        }
    }
    // A vertex a patch uses twice: the later corners take the first one's.
    for (int p = 0; p < m_Patches.Size(); ++p) {
        const ZMPatch &patch = m_Patches[p];
        for (int k = 0; m_ValidPatches.IsSet(p) && k < patch.Type; ++k)
            if (m_CornerMap[4 * p + k] < 0)
                m_CornerMap[4 * p + k] = m_CornerMap[4 * p + CornerOf(patch, patch.Vertices[k])];
    }
}

void ZMPatchMesh::CountRenderMesh(Build &ioBuild) const {
    // These formulas must agree with the number of vertices the write methods put out, since
    // SetVertexCount is given this total. With n = 4 a quadrilateral has 9 interior points and 32
    // faces, a triangle 15 - 12 = 3 interior points and 16 faces; with n = 1 neither has interior
    // points.
    const int n = ioBuild.n;
    int vertices = m_VertexCount + m_DuplicatedCorners.Size();
    int faces = 0;
    for (int e = 0; e < m_Edges.Size(); ++e)
        if (m_ValidEdges.IsSet(e))
            vertices += (m_SmoothEdges.IsSet(e) ? 1 : 2) * (n - 1);
    for (int p = 0; p < m_Patches.Size(); ++p) {
        if (!m_ValidPatches.IsSet(p))
            continue;
        const BOOL quad = m_Patches[p].Type == ZM_PATCH_QUAD;
        vertices += quad ? (n - 1) * (n - 1) : (n + 1) * (n + 2) / 2 - 3 * n;
        faces += quad ? 2 * n * n : n * n;
    }
    ioBuild.vertexCount = vertices;
    ioBuild.faceCount = faces;
}

void ZMPatchMesh::AutoSmooth() {
    std::vector<ZMMeshVertex> normals(m_VertexCount, ZMMeshVertex{});
    const YxVector *points = m_ControlPoints.Begin();
    for (int p = 0; p < m_Patches.Size(); ++p) {
        const ZMPatch &patch = m_Patches[p];
        if (!IsTessellated(patch) || !PatchIndicesValid(patch))
            continue;
        const YxVector &c0 = points[patch.Vertices[0]];
        const YxVector normal = CrossProduct(points[patch.Vertices[2]] - c0, points[patch.Vertices[1]] - c0);
        for (int k = 0; k < patch.Type; ++k)
            NormalOf(normals[patch.Vertices[k]]) += normal;
    }
    g_ZMMeshKernels.ZMNormalizeVertexNormals(normals.data(), m_VertexCount);
    YxVector *vectors = m_ControlPoints.Begin() + m_VertexCount;
    for (int e = 0; e < m_Edges.Size(); ++e) {
        const ZMPatchEdge &edge = m_Edges[e];
        if (!EdgeIndicesValid(edge))
            continue;
        const YxVector &p0 = points[edge.V1], &p1 = points[edge.V2];
        const YxVector &n0 = NormalOf(normals[edge.V1]), &n1 = NormalOf(normals[edge.V2]);
        // From p0 = (0, 0, 0), p1 = (3, 3, 0) and n0 = (0, 1, 0), d is (0.999, 0.999, 0) and the
        // first vector lands at (0.999, 0, 0): the part of d along the normal is removed, which
        // leaves it in the tangent plane. This needs unit normals, hence the kernel call above.
        const YxVector d = (p1 - p0) * kAutoSmoothFraction;
        vectors[edge.Vec12] = p0 + d - n0 * DotProduct(n0, d);
        vectors[edge.Vec21] = p1 - (d - n1 * DotProduct(n1, d));
    }
}

// The render mesh's channels follow channel records 1 on.
void ZMPatchMesh::SyncRenderChannels() {
    const int wanted = m_PatchChannels.Size() - 1;
    while (ZMMesh::GetChannelCount() > wanted)
        ZMMesh::RemoveChannel(ZMMesh::GetChannelCount() - 1);
    while (ZMMesh::GetChannelCount() < wanted) {
        ZMMaterial *material = MaterialOf(m_PatchChannels[ZMMesh::GetChannelCount() + 1].Material);
        if (material && ZMMesh::GetChannelByMaterial(material) < 0) {
            ZMMesh::AddChannel(material, TRUE);
            continue;
        }
        // A record without material, or sharing another's, still needs a
        // channel of its own: the mesh makes such a channel untyped first.
        const int index = AddChannelExt(nullptr, FALSE, CHANNELTYPE_FLOAT2);
        SetChannelType(index, CHANNELTYPE_MATERIAL, TRUE);
    }
    for (int c = 0; c < wanted; ++c) {
        const ZMPatchChannel &record = m_PatchChannels[c + 1];
        ZMMeshChannel &channel = m_Channels[c];
        channel.DestBlend = record.DestBlend;
        channel.SourceBlend = record.SourceBlend;
        channel.Flags = record.Flags & ~YXCHANNEL_INBUFFER;
        channel.Material = channel.Type == CHANNELTYPE_MATERIAL ? MaterialOf(record.Material) : nullptr;
    }
}

// The corner texture coordinates of patch p in every used channel, (0, 0)
// for a corner whose texture patch or texture vertex is missing.
void ZMPatchMesh::GatherCornerUVs(Build &ioBuild, int iPatch) const {
    for (size_t c = 0; c < ioBuild.cursor.UV.size(); ++c) {
        const ZMPatchChannel &record = m_PatchChannels[int(c)];
        for (int k = 0; k < 4; ++k) {
            Yx2DVector &uv = ioBuild.cornerUVs[4 * c + k];
            uv = Yx2DVector(0.0f, 0.0f);
            if (iPatch >= record.TexturePatches.Size())
                continue;
            const int t = record.TexturePatches[iPatch].TV[k];
            if (InRange(t, record.TextureVertices.Size()))
                uv = record.TextureVertices[t];
        }
    }
}

void ZMPatchMesh::SetUpCursor(Build &ioBuild) {
    ZMPatchVertexCursor &cursor = ioBuild.cursor;
    // The addresses point into the vertex and channel arrays, so nothing may resize those until
    // the points are written. There is a first vertex to point at, because BuildRenderMesh returns
    // early when m_VertexCount is 0.
    cursor.Position = reinterpret_cast<BYTE *>(m_Vertices[0].Pos);
    cursor.UV.assign(m_UsedTextureChannels, nullptr);
    cursor.UVStride.assign(m_UsedTextureChannels, 0);
    for (int c = 0; c < m_UsedTextureChannels; ++c) {
        if (m_PatchChannels[c].TextureVertices.Size() == 0)
            continue;
        if (c == 0) {
            cursor.UV[0] = reinterpret_cast<BYTE *>(&m_Vertices[0].u);
            cursor.UVStride[0] = sizeof(ZMMeshVertex);
            continue;
        }
        const ZMMeshChannel &channel = m_Channels[c - 1];
        const int size = ZMChannelElementSize(channel.Type);
        // A channel receives coordinates if it has data, room for two floats in each element and
        // enough elements for the new vertices; otherwise its address stays null and later writes
        // skip it.
        if (channel.Data && size >= 8 && channel.VertexCount >= m_Vertices.Size()) {
            cursor.UV[c] = channel.Data;
            cursor.UVStride[c] = size;
        }
    }
    ioBuild.cornerUVs.assign(4 * m_UsedTextureChannels, Yx2DVector(0.0f, 0.0f));
}

void ZMPatchMesh::WriteRenderVertices(Build &ioBuild) {
    SetUpCursor(ioBuild);
    ZMPatchVertexCursor &cursor = ioBuild.cursor;
    // Corners take the texture vertices of their texture patches.
    for (size_t c = 0; c < cursor.UV.size(); ++c) {
        if (!cursor.UV[c])
            continue;
        const ZMPatchChannel &record = m_PatchChannels[int(c)];
        for (int p = 0; p < record.TexturePatches.Size() && p < m_Patches.Size(); ++p)
            for (int k = 0; m_ValidPatches.IsSet(p) && k < m_Patches[p].Type; ++k) {
                // This pass addresses corners from the start of each array, so it must finish
                // before the cursor advances. Where several patches share a render corner but not
                // a texture vertex, the last patch's value stays.
                const int corner = m_CornerMap[4 * p + k], t = record.TexturePatches[p].TV[k];
                if (InRange(corner, m_Vertices.Size()) && InRange(t, record.TextureVertices.Size()))
                    memcpy(cursor.UV[c] + corner * cursor.UVStride[c], &record.TextureVertices[t].x,
                           sizeof(float[2]));
            }
    }
    for (int v = 0; v < m_VertexCount; ++v, cursor.Advance())
        cursor.Put(m_ControlPoints[v]);
    for (int j = 0; j < m_DuplicatedCorners.Size(); ++j, cursor.Advance())
        cursor.Put(m_ControlPoints[m_DuplicatedCorners[j]]);
    WriteEdgePoints(ioBuild);
    WriteInteriorPoints(ioBuild);
    m_Flags |= YXMESH_UV_CHANGED;
    for (int c = 0; c < m_Channels.Size(); ++c)
        m_Channels[c].Flags &= ~YXCHANNEL_INBUFFER;
}

// The n - 1 points of an edge on one of its patches, from its first vertex
// towards its second.
void ZMPatchMesh::WriteEdgeSide(Build &ioBuild, int iPatch, const ZMPatchEdge &iEdge) {
    const ZMPatch &patch = m_Patches[iPatch];
    BOOL reversed = FALSE;
    const int k = FindPatchEdge(patch, iEdge.V1, iEdge.V2, reversed);
    GatherCornerUVs(ioBuild, iPatch);
    PatchEvaluator evaluate(patch, m_ControlPoints.Begin(), m_ControlPoints.Begin() + m_VertexCount,
                            ioBuild.cornerUVs, ioBuild.cursor);
    for (int i = 1; i < ioBuild.n; ++i, ioBuild.cursor.Advance()) {
        // t is measured from V1 whichever way the patch runs, so both sides of a split edge list
        // their points in the same order. With n = 4, i = 1 is the point a quarter of the way from
        // V1, evaluated at 0.75 if the patch holds the edge reversed.
        const float t = float(i) * ioBuild.step;
        evaluate.Edge(k, reversed ? 1.0f - t : t);
    }
}

void ZMPatchMesh::WriteEdgePoints(Build &ioBuild) {
    ioBuild.side1.Resize(m_Edges.Size());
    ioBuild.side2.Resize(m_Edges.Size());
    ioBuild.side1.Fill(-1);
    ioBuild.side2.Fill(-1);
    for (int e = 0; e < m_Edges.Size(); ++e) {
        if (!m_ValidEdges.IsSet(e))
            continue;
        const ZMPatchEdge &edge = m_Edges[e];
        ioBuild.side1[e] = ioBuild.cursor.Count;
        WriteEdgeSide(ioBuild, edge.Patch1, edge);
        // A smooth edge has one run, evaluated on Patch1, and both sides refer to it. That closes
        // the surface there, since the neighbouring patches index the same vertices.
        if (m_SmoothEdges.IsSet(e)) {
            ioBuild.side2[e] = ioBuild.side1[e];
            continue;
        }
        ioBuild.side2[e] = ioBuild.cursor.Count;
        WriteEdgeSide(ioBuild, edge.Patch2, edge);
    }
}

void ZMPatchMesh::WriteInteriorPoints(Build &ioBuild) {
    const int n = ioBuild.n;
    const float step = ioBuild.step;
    ioBuild.interiorStart.Resize(m_Patches.Size());
    ioBuild.interiorStart.Fill(-1);
    for (int p = 0; p < m_Patches.Size(); ++p) {
        if (!m_ValidPatches.IsSet(p))
            continue;
        const ZMPatch &patch = m_Patches[p];
        ioBuild.interiorStart[p] = ioBuild.cursor.Count;
        GatherCornerUVs(ioBuild, p);
        PatchEvaluator evaluate(patch, m_ControlPoints.Begin(), m_ControlPoints.Begin() + m_VertexCount,
                                ioBuild.cornerUVs, ioBuild.cursor);
        if (patch.Type == ZM_PATCH_QUAD) {
            for (int i = 1; i < n; ++i)
                for (int j = 1; j < n; ++j, ioBuild.cursor.Advance())
                    evaluate.Quad(float(i) * step, float(j) * step);
            continue;
        }
        // Row j holds n - 1 - j points, so n = 4 gives two points and then one, and n below 3
        // gives none. TriangleVertex has to follow the same order.
        for (int j = 1; j <= n - 2; ++j)
            for (int i = 1; i <= n - 1 - j; ++i, ioBuild.cursor.Advance()) {
                const float w1 = float(i) * step, w2 = float(j) * step;
                evaluate.Triangle(1.0f - float(i + j) * step, w1, w2);
            }
    }
}

// Point m (1 to n - 1) of patch edge k, counted from corner k.
int ZMPatchMesh::EdgeVertex(const Build &iBuild, int iPatch, int iEdge, int iPoint) const {
    const ZMPatch &patch = m_Patches[iPatch];
    const ZMPatchEdge &edge = m_Edges[patch.Edges[iEdge]];
    const int start =
        edge.Patch1 == iPatch ? iBuild.side1[patch.Edges[iEdge]] : iBuild.side2[patch.Edges[iEdge]];
    // The run goes from V1 to V2. With n = 4 and a run starting at 20, point 1 is vertex 20 if the
    // patch's corner is V1 and 22 if it is V2.
    const BOOL along = edge.V1 == patch.Vertices[iEdge];
    return start + (along ? iPoint - 1 : iBuild.n - 1 - iPoint);
}

// G(i, j) of a quadrilateral patch.
int ZMPatchMesh::QuadVertex(const Build &iBuild, int iPatch, int i, int j) const {
    const int n = iBuild.n;
    const int *corners = &m_CornerMap[4 * iPatch];
    // Corners come first because EdgeVertex accepts points 1 to n - 1. i moves towards corner 3
    // and j towards corner 1, so edges 2 and 3, which the patch walks the other way, are counted
    // down from n.
    if ((i == 0 || i == n) && (j == 0 || j == n))
        return corners[i == 0 ? (j == 0 ? 0 : 1) : (j == 0 ? 3 : 2)];
    if (i == 0)
        return EdgeVertex(iBuild, iPatch, 0, j);
    if (j == n)
        return EdgeVertex(iBuild, iPatch, 1, i);
    if (i == n)
        return EdgeVertex(iBuild, iPatch, 2, n - j);
    if (j == 0)
        return EdgeVertex(iBuild, iPatch, 3, n - i);
    return iBuild.interiorStart[iPatch] + (i - 1) * (n - 1) + (j - 1);
}

// T(i, j) of a triangular patch.
int ZMPatchMesh::TriangleVertex(const Build &iBuild, int iPatch, int i, int j) const {
    const int n = iBuild.n;
    const int *corners = &m_CornerMap[4 * iPatch];
    if (i == 0 && j == 0)
        return corners[0];
    if (i == n)
        return corners[1];
    if (j == n)
        return corners[2];
    if (j == 0)
        return EdgeVertex(iBuild, iPatch, 0, i);
    if (i + j == n)
        return EdgeVertex(iBuild, iPatch, 1, j);
    if (i == 0)
        return EdgeVertex(iBuild, iPatch, 2, n - j);
    // Rows 1 to j - 1 hold n - 2, n - 3, ... points.
    const int before = (j - 1) * (n - 1) - (j - 1) * j / 2;
    // For n = 5 the rows hold 3, 2 and 1 points. T(1, 3) has before = 2 * 4 - 3 = 5, the points of
    // the first two rows, and so is the sixth interior point.
    return iBuild.interiorStart[iPatch] + before + (i - 1);
}

// Faces go to the face list and the group; strips to the group.
struct ZMPatchMesh::FaceWriter {
    WORD *indices;
    ZMMeshFace *faces;
    int face;
    XArray<WORD> &strip;

    void Face(int a, int b, int c, WORD iGroup) {
        indices[3 * face] = WORD(a);
        indices[3 * face + 1] = WORD(b);
        indices[3 * face + 2] = WORD(c);
        faces[face].MaterialGroup = iGroup;
        ++face;
    }
    void Put(int iIndex) { strip.PushBack(WORD(iIndex)); }
};

void ZMPatchMesh::BuildFaces(Build &ioBuild) {
    const int renderVertices = m_Vertices.Size();
    if (m_Groups.Size() == 0)
        AddGroup(nullptr);
    SetFaceCount(ioBuild.faceCount);
    if (ioBuild.faceCount > 0) {
        memset(m_Faces.Begin(), 0, ioBuild.faceCount * sizeof(ZMMeshFace));
        memset(m_FaceIndices.Begin(), 0, 3 * ioBuild.faceCount * sizeof(WORD));
    }
    for (int g = 0; g < m_Groups.Size(); ++g) {
        m_Groups[g]->Reset();
        m_Groups[g]->m_VertexCount = renderVertices;
    }
    for (int c = 0; c < m_Channels.Size(); ++c) {
        FreeChannelLists(m_Channels[c]);
        if (m_Channels[c].Data)
            m_Channels[c].VertexCount = renderVertices;
    }
    m_Flags |= YXMESH_OPTIMIZED;
    int face = 0;
    for (int p = 0; p < m_Patches.Size(); ++p) {
        if (!m_ValidPatches.IsSet(p))
            continue;
        const int g = FindGroup(GetPatchMaterial(p), TRUE);
        ZMMaterialGroup &group = *m_Groups[g];
        FaceWriter writer = {m_FaceIndices.Begin(), m_Faces.Begin(), face, group.m_Indices};
        if (m_Patches[p].Type == ZM_PATCH_QUAD)
            WriteQuadFaces(ioBuild, p, WORD(g), writer);
        else
            WriteTriangleFaces(ioBuild, p, WORD(g), writer);
        // With n = 1 the write methods put out separate triangles, with larger n linked strips. n
        // is the same for all patches, so a group does not mix the two.
        group.m_PrimitiveType = ioBuild.n == 1 ? 4 : 5;
        face = writer.face;
    }
    FinishGroups(renderVertices);
}

void ZMPatchMesh::WriteQuadFaces(const Build &iBuild, int iPatch, WORD iGroup, FaceWriter &ioWriter) {
    const int n = iBuild.n;
    auto G = [&](int i, int j) { return QuadVertex(iBuild, iPatch, i, j); };
    if (n == 1) {
        const int *c = &m_CornerMap[4 * iPatch];
        for (int v : {c[0], c[3], c[1], c[1], c[3], c[2]})
            ioWriter.Put(v);
        ioWriter.Face(c[0], c[3], c[1], iGroup);
        ioWriter.Face(c[1], c[3], c[2], iGroup);
        return;
    }
    if (ioWriter.strip.Size() > 0) {
        // Repeating the last index and the first new one joins the runs through triangles without
        // area. Earlier runs have an even length and the link adds two, so the winding of the new
        // run does not flip.
        ioWriter.Put(ioWriter.strip[ioWriter.strip.Size() - 1]);
        ioWriter.Put(G(0, 0));
    }
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // The row before ended on G(i, n), so this repeats it, and G(i, 0) then starts the new
            // row twice. A row adds 2 * (n + 1) indices and a link adds 2; n = 2 gives 14 in all.
            ioWriter.Put(G(i, n));
            ioWriter.Put(G(i, 0));
        }
        for (int j = 0; j <= n; ++j) {
            ioWriter.Put(G(i, j));
            ioWriter.Put(G(i + 1, j));
        }
        for (int j = 0; j < n; ++j) {
            ioWriter.Face(G(i, j), G(i + 1, j), G(i, j + 1), iGroup);
            ioWriter.Face(G(i, j + 1), G(i + 1, j), G(i + 1, j + 1), iGroup);
        }
    }
}

void ZMPatchMesh::WriteTriangleFaces(const Build &iBuild, int iPatch, WORD iGroup, FaceWriter &ioWriter) {
    const int n = iBuild.n;
    auto T = [&](int i, int j) { return TriangleVertex(iBuild, iPatch, i, j); };
    if (n == 1) {
        const int *c = &m_CornerMap[4 * iPatch];
        for (int v : {c[2], c[1], c[0]})
            ioWriter.Put(v);
        ioWriter.Face(c[2], c[1], c[0], iGroup);
        return;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= n - 1 - j; ++i) {
            ioWriter.Face(T(i, j + 1), T(i + 1, j), T(i, j), iGroup);
            // The last cell of a row has just one triangle, as the slanted side cuts off the
            // other. For n = 3 the rows give 5, 3 and 1 faces, the 9 that CountRenderMesh expects.
            if (i < n - 1 - j)
                ioWriter.Face(T(i, j + 1), T(i + 1, j + 1), T(i + 1, j), iGroup);
        }
    if (ioWriter.strip.Size() > 0) {
        ioWriter.Put(ioWriter.strip[ioWriter.strip.Size() - 1]);
        ioWriter.Put(T(0, 0));
    }
    for (int j = 0; j <= n - 2; ++j) {
        if (j > 0) {
            // A row of the triangle has an odd number of indices, 2 * (n - j) + 1, so the link
            // takes three rather than two: the last index again and T(0, j) twice. Each row then
            // begins at an even place and keeps its winding.
            ioWriter.Put(T(n - j + 1, j - 1));
            ioWriter.Put(T(0, j));
            ioWriter.Put(T(0, j));
        }
        for (int i = 0; i < n - j; ++i) {
            ioWriter.Put(T(i, j));
            ioWriter.Put(T(i, j + 1));
        }
        ioWriter.Put(T(n - j, j));
    }
    // The last row is one triangle: T(1, n - 1), T(0, n - 1), T(0, n). The repeated indices before
    // it bring it to an even place, and the repeated T(0, n) after it makes the whole run even,
    // which the link to the next patch depends on.
    ioWriter.Put(T(1, n - 1));
    for (int v : {T(1, n - 1), T(0, n - 1), T(0, n), T(0, n)})
        ioWriter.Put(v);
}

// Empty groups go (group 0 stays); the others draw from their own vertices.
void ZMPatchMesh::FinishGroups(int iRenderVertices) {
    // Groups are walked from the last, so that a removal does not shift those still to be visited.
    // Group 0 is not compacted and keeps the full vertex range unless it is empty.
    for (int g = m_Groups.Size() - 1; g >= 0; --g) {
        ZMMaterialGroup &group = *m_Groups[g];
        const BOOL empty = group.m_Indices.Size() == 0;
        if (g > 0 && empty) {
            RemoveGroup(g);
            continue;
        }
        group.m_VertexCount = empty ? 0 : iRenderVertices;
        group.m_IndexCount = group.m_Indices.Size();
        if (g > 0)
            CompactGroup(g, iRenderVertices);
    }
    m_Flags |= YXMESH_OPTIMIZED | YXMESH_UPDATEINDEXBUF;
}

void ZMPatchMesh::BuildRenderNormals(const Build &iBuild) {
    const int count = m_Vertices.Size();
    // Normals remain unnormalised sums until the kernel call near the end, so that merging the
    // sides of a seam is a plain addition in which each side keeps its weight.
    BuildFaceNormals();
    ZMAccumulateVertexNormals(m_Faces.Begin(), m_FaceIndices.Begin(), m_Faces.Size(), m_Vertices.Begin(),
                              count);
    // Both sides of a texture seam between smooth patches share their normals.
    for (int e = 0; e < m_Edges.Size(); ++e) {
        const ZMPatchEdge &edge = m_Edges[e];
        if (!m_ValidEdges.IsSet(e) || m_SmoothEdges.IsSet(e) || edge.Patch2 == -1 ||
            !(m_Patches[edge.Patch1].SmoothingGroup & m_Patches[edge.Patch2].SmoothingGroup))
            continue;
        // Both runs go from V1 to V2, so entry i on either side is the same place on the edge.
        for (int i = 0; i < iBuild.n - 1; ++i) {
            YxVector &a = NormalOf(m_Vertices[iBuild.side1[e] + i]);
            YxVector &b = NormalOf(m_Vertices[iBuild.side2[e] + i]);
            a = b = a + b;
        }
    }
    // Two passes are needed when a vertex has several seam duplicates. With sums 1, 2 and 3 on the
    // vertex and two duplicates, the first pass brings the vertex to 6 and the second copies 6 to
    // both; in a single pass the first duplicate would get 3.
    for (int j = 0; j < m_DuplicatedCorners.Size(); ++j)
        if (m_SeamDuplicates.IsSet(j))
            NormalOf(m_Vertices[m_DuplicatedCorners[j]]) += NormalOf(m_Vertices[m_VertexCount + j]);
    for (int j = 0; j < m_DuplicatedCorners.Size(); ++j)
        if (m_SeamDuplicates.IsSet(j))
            NormalOf(m_Vertices[m_VertexCount + j]) = NormalOf(m_Vertices[m_DuplicatedCorners[j]]);
    g_ZMMeshKernels.ZMNormalizeVertexNormals(m_Vertices.Begin(), count);
    m_Flags |= YXMESH_NORMAL_CHANGED;
    if (m_Flags & YXMESH_GENTANSPACE)
        BuildTangentSpace();
}
