/*
 * Finds, for each face of a mesh, the face across each of its three edges, and marks which faces a
 * light is in front of. Build welds vertices by position, gathers the faces on each edge in a hash
 * table, then reads the neighbours back out of it. ComputeFacing works on the faces that Build
 * made, so a build has to come first. Build also resets the kept light to a value that equals
 * nothing, so the next comparison reports a change.
 */
#include "blocks/bbaddons/ZMShadowMeshData.h"

#include "engine/core/ZMContext.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/math/YxTruncate.h"
#include "render/meshes/ZMMesh.h"

#include <bit>
#include <cstring>

namespace {

// Positions compare bit for bit as floats: equal values, not near ones.
struct PositionHash {
    // Equal positions give equal sums, so the hash agrees with PositionEqual. (1, 2, 3) and (3, 2,
    // 1) both hash to 6 and are told apart by PositionEqual.
    DWORD operator()(const YxVector &iPosition) const {
        return DWORD(YxTruncateToInt(iPosition.x + iPosition.y + iPosition.z));
    }
};
struct PositionEqual {
    bool operator()(const YxVector &a, const YxVector &b) const {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

struct Edge {
    int low;
    int high;
};
struct EdgeHash {
    DWORD operator()(const Edge &iEdge) const { return DWORD(iEdge.low) * DWORD(iEdge.high); }
};
struct EdgeEqual {
    bool operator()(const Edge &a, const Edge &b) const { return a.low == b.low && a.high == b.high; }
};
struct EdgeFaces {
    WORD first;
    WORD second;
};
using EdgeTable = XHashTable<Edge, EdgeFaces, EdgeHash, EdgeEqual>;

// Puts the smaller index first, so an edge walked as 7-3 by one face and 3-7 by the next is the
// same key {3, 7}.
Edge MakeEdge(int a, int b) {
    return a < b ? Edge{a, b} : Edge{b, a};
}

// Each vertex's representative: the first vertex at its position.
bool Weld(ZMMesh *iMesh, int iVertices, XArray<int> &oWeld) {
    ZMDWORD stride = 0;
    const BYTE *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&stride));
    if (!positions)
        return false;
    XHashTable<YxVector, int, PositionHash, PositionEqual> seen(iVertices + 1);
    oWeld.Resize(iVertices);
    for (int i = 0; i < iVertices; ++i) {
        YxVector position;
        // The stride is in bytes and may be wider than a position, so the vertex is reached by
        // byte offset and copied out.
        std::memcpy(&position, positions + size_t(i) * stride, sizeof(position));
        // Insert hands back the entry already there for a repeated position: if vertices 0 and 4
        // coincide, oWeld[4] is 0.
        oWeld[i] = seen.Insert(position, i).it->value;
    }
    return true;
}

// The welded corners of a face.
void FaceCorners(ZMMesh *iMesh, const XArray<int> &iWeld, int iFace, int oCorners[3]) {
    int v[3];
    iMesh->GetFaceVertexIndex(iFace, v[0], v[1], v[2]);
    // An index outside the weld table is passed on as it is instead of being used to read the
    // table.
    for (int k = 0; k < 3; ++k)
        oCorners[k] = (v[k] >= 0 && v[k] < iWeld.Size()) ? iWeld[v[k]] : v[k];
}

void BuildEdges(ZMMesh *iMesh, const XArray<int> &iWeld, int iFaces, EdgeTable &oEdges) {
    for (int f = 0; f < iFaces; ++f) {
        int c[3];
        FaceCorners(iMesh, iWeld, f, c);
        for (int k = 0; k < 3; ++k) {
            // The second face stays 0xFFFF, no neighbour, until another face brings the same edge.
            EdgeTable::Insertion found = oEdges.Insert(MakeEdge(c[k], c[(k + 1) % 3]), {WORD(f), 0xFFFF});
            if (!found.added)
                found.it->value.second = WORD(f);
        }
    }
}

void FillNeighbours(ZMMesh *iMesh, const XArray<int> &iWeld, const EdgeTable &iEdges,
                    XArray<ZMShadowFace> &oFaces) {
    for (int f = 0; f < oFaces.Size(); ++f) {
        int c[3];
        FaceCorners(iMesh, iWeld, f, c);
        ZMShadowFace &face = oFaces[f];
        face.facing = ZM_SHADOW_LIT;
        for (int k = 0; k < 3; ++k) {
            // Needs no null check because BuildEdges inserted this edge from the same corners;
            // both passes must see the same weld and faces.
            const EdgeFaces &edge = *iEdges.FindPtr(MakeEdge(c[k], c[(k + 1) % 3]));
            face.neighbour[k] = edge.first == f ? edge.second : edge.first;
        }
    }
}

} // namespace

YxVector ZMShadowUnsetLight() {
    // All bits set is a NaN, which is unequal even to itself.
    const float unset = std::bit_cast<float>(0xFFFFFFFFu);
    return YxVector(unset, unset, unset);
}

bool ZMShadowLightDiffers(const YxVector &iKept, const YxVector &iLight) {
    return !(iKept.x == iLight.x) || !(iKept.y == iLight.y) || !(iKept.z == iLight.z);
}

int ZMShadowMeshData::Build(ZMMesh *iMesh) {
    // Only the first call is put off; the counter is not reset here, so the next call builds.
    if ((iMesh->GetFlags() & YXMESH_PROCEDURALPOS) && m_Deferrals < 1) {
        ++m_Deferrals;
        return 0;
    }
    m_Flags = 0;
    m_LightPosition = ZMShadowUnsetLight();
    m_VertexCount = iMesh->GetVertexCount();
    m_FaceCount = iMesh->GetFaceCount();
    m_Faces.Resize(0);
    // m_Faces is already empty, so IsUsable stays false although the counts are kept. The largest
    // face index allowed is 65533, which cannot be mistaken for 0xFFFF.
    if (m_FaceCount > ZM_SHADOW_MAXFACES || m_VertexCount > ZM_SHADOW_MAXVERTICES) {
        if (ZMContext *context = iMesh->GetContext())
            context->OutputToConsoleEx(
                "Shadow Stencil: mesh %s has too many faces or vertices to cast a shadow",
                iMesh->GetName() ? iMesh->GetName() : "");
        return 0;
    }
    XArray<int> weld;
    if (!Weld(iMesh, m_VertexCount, weld)) {
        m_FaceCount = 0;
        return 0;
    }
    // Three edges per face is the upper bound, reached when no edge is shared.
    EdgeTable edges(3 * m_FaceCount + 1);
    BuildEdges(iMesh, weld, m_FaceCount, edges);
    m_Faces.Resize(m_FaceCount);
    FillNeighbours(iMesh, weld, edges, m_Faces);
    return 1;
}

void ZMShadowMeshData::ComputeFacing(ZMMesh *iMesh, const YxVector &iLight) {
    m_LightPosition = iLight;
    ZMDWORD stride = 0;
    const BYTE *normals = static_cast<const BYTE *>(iMesh->GetFaceNormalsPtr(&stride));
    if (!normals)
        return;
    const int faces = m_Faces.Size() < iMesh->GetFaceCount() ? m_Faces.Size() : iMesh->GetFaceCount();
    for (int f = 0; f < faces; ++f) {
        ZMShadowFace &face = m_Faces[f];
        // Zero is neither lit nor unlit; such a face keeps it. FillNeighbours starts faces as lit,
        // so they pass this test.
        if (face.facing == 0)
            continue;
        YxVector normal;
        std::memcpy(&normal, normals + size_t(f) * stride, sizeof(normal));
        const YxVector toFace = iMesh->GetFaceVertex(f, 0) - iLight;
        const float dot = toFace.x * normal.x + toFace.y * normal.y + toFace.z * normal.z;
        // Light at (0, 0, 10), corner at the origin, normal (0, 0, 1): toFace is (0, 0, -10), the
        // dot is -10 and the face is lit. A face seen edge-on gives 0 and counts as unlit.
        face.facing = dot < 0 ? ZM_SHADOW_LIT : ZM_SHADOW_UNLIT;
    }
}
