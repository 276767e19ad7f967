/*
 * Sorts a mesh's faces into one group per material and prepares the index list each group draws
 * with. BuildGroups drives the work: it resets the groups, counts their faces and vertices, builds
 * local lists when several groups are in use, drops empty groups, then makes strips or reorders
 * for the vertex cache. Faces refer to their group by position in m_Groups, so removing a group
 * means renumbering faces. The mesh owns the group objects and deletes them here.
 */
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMStripifier.h"

namespace {

// Up to this many groups, one 32-bit mask per vertex tells which groups counted it.
const int kMaskGroupLimit = 30;
const int kDefaultVertexCache = 16;

} // namespace

ZMMaterialGroup *ZMMesh::GetGroup(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Groups.Size() ? m_Groups[iIndex] : nullptr;
}

// A null material means group 0, even if no group exists yet. A material that isn't found gives -1
// unless iCreate asks for a new group.
int ZMMesh::FindGroup(ZMMaterial *iMaterial, BOOL iCreate) {
    if (!iMaterial)
        return 0;
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material == iMaterial)
            return g;
    return iCreate ? AddGroup(iMaterial) : -1;
}

int ZMMesh::AddGroup(ZMMaterial *iMaterial) {
    m_Groups.PushBack(new ZMMaterialGroup(m_RenderManager, iMaterial));
    return m_Groups.Size() - 1;
}

// The faces keep their old group numbers; CountGroupVertices later moves those that are out of
// range to group 0.
void ZMMesh::DeleteAllGroups() {
    for (int g = 0; g < m_Groups.Size(); ++g)
        delete m_Groups[g];
    m_Groups.Clear();
    m_FramesSinceRefill = 0;
    UnOptimize();
}

// Leaves the mesh with a single group for iMaterial. The existing object is reused only if it is
// the sole group, has not asked for buffers, belongs to the same manager, and the manager reports
// that it would recreate both buffer indices. Otherwise the groups are deleted and a new one is
// added.
void ZMMesh::RenewGroupZero(ZMMaterial *iMaterial) {
    ZMMaterialGroup *group = m_Groups.Size() == 1 ? m_Groups[0] : nullptr;
    const BOOL renewable =
        group && !group->m_BuffersAsked && group->m_RenderManager == m_RenderManager &&
        (!m_RenderManager ||
         (m_RenderManager->WouldRecreateObjectIndex(group->m_IndexBufferIndex, ZM_OBJECTKIND_MESHIB) &&
          m_RenderManager->WouldRecreateObjectIndex(group->m_VertexBufferIndex, ZM_OBJECTKIND_MESHVB)));
    if (!renewable) {
        DeleteAllGroups();
        AddGroup(iMaterial);
        return;
    }
    group->Reset();
    // A new group holds no storage.
    group->m_Vertices.Clear();
    group->m_Indices.Clear();
    group->m_Faces.Clear();
    group->m_Material = iMaterial;
    group->m_KeptGeneration = 0;
    group->m_KeptVertexCount = group->m_KeptIndexCount = 0;
    m_FramesSinceRefill = 0;
    UnOptimize();
}

int ZMMesh::VertexCacheSetting() const {
    return m_RenderManager ? m_RenderManager->GetSettings().VertexCache : kDefaultVertexCache;
}

// Appends each usable face to its group and counts the distinct vertices per group, so the groups
// must be reset beforehand. The outputs are the lowest and highest group in use; if no face is
// usable they stay at the group count and -1, which can't be equal.
void ZMMesh::CountGroupVertices(int &oLowest, int &oHighest) {
    int groupCount = m_Groups.Size();
    int vertexCount = m_Vertices.Size();
    bool useMask = groupCount <= kMaskGroupLimit;
    // Forty groups need (40 + 31) / 32 = 2 words per vertex; group 35 then uses bit 3 of word 1.
    int wordsPerVertex = useMask ? 1 : (groupCount + 31) / 32;
    XArray<DWORD> counted(vertexCount * wordsPerVertex);
    counted.Resize(vertexCount * wordsPerVertex);
    counted.Fill(0);
    oLowest = groupCount;
    oHighest = -1;
    for (int f = 0; f < m_Faces.Size(); ++f) {
        // A face naming a vertex the mesh lacks is left out rather than read past the vertices.
        const WORD *corners = &m_FaceIndices[3 * f];
        if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
            continue;
        int g = m_Faces[f].MaterialGroup;
        // The correction is written back to the face, so later passes see a valid group number.
        if (g >= groupCount)
            g = m_Faces[f].MaterialGroup = 0;
        oLowest = g < oLowest ? g : oLowest;
        oHighest = g > oHighest ? g : oHighest;
        ZMMaterialGroup &group = *m_Groups[g];
        group.m_Faces.PushBack(f);
        DWORD bit = 1u << (g & 31);
        int word = useMask ? 0 : g >> 5;
        for (int c = 0; c < 3; ++c) {
            // A vertex shared by two faces of one group counts once, but it counts again in every
            // other group that uses it.
            DWORD &mask = counted[corners[c] * wordsPerVertex + word];
            if (!(mask & bit)) {
                mask |= bit;
                ++group.m_VertexCount;
            }
        }
    }
}

// Numbers the group's vertices in order of first use. Faces (7, 9, 4) and (4, 9, 2) give vertices
// 7, 9, 4, 2 and indices 0, 1, 2, 2, 1, 3. m_Vertices leads from a local index back to the mesh
// vertex.
void ZMMesh::BuildGroupLists(ZMMaterialGroup &ioGroup) {
    XArray<int> local(m_Vertices.Size());
    local.Resize(m_Vertices.Size());
    local.Fill(-1);
    ioGroup.m_Vertices.Reserve(ioGroup.m_VertexCount);
    for (int i = 0; i < ioGroup.m_Faces.Size(); ++i) {
        const WORD *corners = &m_FaceIndices[3 * ioGroup.m_Faces[i]];
        for (int c = 0; c < 3; ++c) {
            if (local[corners[c]] < 0) {
                local[corners[c]] = ioGroup.m_Vertices.Size();
                ioGroup.m_Vertices.PushBack(corners[c]);
            }
            ioGroup.m_Indices.PushBack(WORD(local[corners[c]]));
        }
    }
    ioGroup.m_IndexCount = ioGroup.m_Indices.Size();
}

// Group 0 stays even when empty: it draws the faces without a material.
void ZMMesh::RemoveEmptyGroups() {
    // Going from the last group down keeps the positions still to be visited unchanged by EraseAt.
    // When group 2 goes, faces of group 3 move to 2.
    for (int g = m_Groups.Size() - 1; g > 0; --g) {
        if (m_Groups[g]->m_VertexCount != 0)
            continue;
        delete m_Groups[g];
        m_Groups.EraseAt(g);
        for (int f = 0; f < m_Faces.Size(); ++f)
            if (m_Faces[f].MaterialGroup > g)
                --m_Faces[f].MaterialGroup;
    }
}

// Works on the group's own indices, or on a copy of the mesh's when it has none. The strip is kept
// only if it is shorter than the list: two triangles sharing an edge can drop from 6 indices to 4.
void ZMMesh::StripifyGroup(ZMMaterialGroup &ioGroup) {
    BOOL ownList = ioGroup.m_Indices.Size() > 0;
    XArray<WORD> source;
    if (!ownList) {
        source.Resize(m_FaceIndices.Size());
        XCopyRange(m_FaceIndices.Begin(), m_FaceIndices.End(), source.Begin());
    }
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ownList ? ioGroup.m_Indices : source, VertexCacheSetting(), 0, ioGroup.m_VertexCount,
                        strips);
    XArray<WORD> strip;
    int stripCount = 0;
    stripifier.StitchStrips(strips, strip, TRUE, stripCount);
    if (strip.Size() >= ioGroup.m_IndexCount)
        return;
    ioGroup.m_PrimitiveType = 5;
    ioGroup.m_IndexCount = strip.Size();
    ioGroup.m_Indices = strip;
}

void ZMMesh::BuildGroups() {
    // A progressive mesh's groups hold its level's faces only.
    if (m_Progressive) {
        ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
        UpdatePM();
        return;
    }
    // One material is assumed until the count finds more than one group in use.
    m_Flags |= YXMESH_MONOMATERIAL;
    m_FramesSinceRefill = 0;
    Changed();
    if (m_Vertices.Size() == 0 || m_Faces.Size() == 0) {
        m_Flags |= YXMESH_OPTIMIZED;
        return;
    }
    // Group 0 must exist before counting, because faces with an invalid group number are sent
    // there.
    if (m_Groups.Size() == 0)
        AddGroup(nullptr);
    for (int g = 0; g < m_Groups.Size(); ++g)
        m_Groups[g]->Reset();
    int lowest, highest;
    CountGroupVertices(lowest, highest);
    // A single group draws with the mesh's own vertices and indices, so it needs no local lists
    // and its count covers vertices that no face uses.
    if (lowest == highest) {
        ZMMaterialGroup &group = *m_Groups[lowest];
        group.m_Faces.Resize(0);
        group.m_VertexCount = m_Vertices.Size();
        group.m_IndexCount = m_FaceIndices.Size();
    } else {
        m_Flags &= ~YXMESH_MONOMATERIAL;
        for (int g = 0; g < m_Groups.Size(); ++g)
            if (m_Groups[g]->m_VertexCount > 0 && m_Groups[g]->m_Faces.Size() > 0)
                BuildGroupLists(*m_Groups[g]);
    }
    RemoveEmptyGroups();
    if (m_Flags & YXMESH_STRIPIFY) {
        for (int g = 0; g < m_Groups.Size(); ++g)
            if (m_Groups[g]->m_VertexCount > 0)
                StripifyGroup(*m_Groups[g]);
    } else if (VertexCacheSetting() > 0) {
        // A single group that shares the mesh's indices has an empty list here and is passed over,
        // so the mesh's own face order stays as it is.
        for (int g = 0; g < m_Groups.Size(); ++g) {
            ZMMaterialGroup &group = *m_Groups[g];
            if (group.m_PrimitiveType == 4 && group.m_Indices.Size() > 0)
                ZMOrderForVertexCache(group.m_Indices, group.m_VertexCount, VertexCacheSetting());
        }
    }
    m_Flags |= YXMESH_OPTIMIZED | YXMESH_UPDATEINDEXBUF;
}

// Narrows a group whose indices still refer to mesh vertices to the vertices it uses. In a mesh of
// 10, indices 8, 3, 5, 5, 3, 9 become 0, 1, 2, 2, 1, 3 with m_Vertices 8, 3, 5, 9.
void ZMMesh::CompactGroup(int iGroup, int iMeshVertexCount) {
    ZMMaterialGroup *group = GetGroup(iGroup);
    if (!group || iMeshVertexCount <= 0)
        return;
    XArray<int> local(iMeshVertexCount);
    local.Resize(iMeshVertexCount);
    local.Fill(-1);
    XArray<WORD> used;
    for (int i = 0; i < group->m_Indices.Size(); ++i) {
        WORD v = group->m_Indices[i];
        if (v < iMeshVertexCount && local[v] < 0) {
            local[v] = used.Size();
            used.PushBack(v);
        }
    }
    // If every mesh vertex is used there is nothing to gain, and the group keeps its mesh indices
    // untouched.
    if (used.Size() >= iMeshVertexCount)
        return;
    for (int i = 0; i < group->m_Indices.Size(); ++i) {
        WORD v = group->m_Indices[i];
        group->m_Indices[i] = WORD(v < iMeshVertexCount ? local[v] : 0);
    }
    group->m_Vertices = used;
    group->m_VertexCount = used.Size();
}
