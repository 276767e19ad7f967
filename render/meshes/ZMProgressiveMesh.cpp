// The progressive mesh: building it once, its level settings and the
// level's index lists (with geomorphs) before each draw.
#include "render/meshes/ZMProgressiveMesh.h"
#include "engine/core/ZMContext.h"
#include "render/animation/ZMMorphController.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMMeshKernelParts.h"
#include "render/meshes/ZMSkin.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Follows the collapse map from iIndex until it is below iLevel.
int Reduce(int iIndex, int iLevel, const XArray<int> &iMap) {
    // Level 0 or below has no vertices left to land on, so every index maps to 0. That closes
    // every face, and the coarse level of a geomorph may even arrive here as a negative number.
    if (iLevel <= 0)
        return 0;
    // An index below the level is returned as it stands; others hop along the map. With level 4,
    // map[9] = 6 and map[6] = 2, index 9 goes to 6 and then 2. The loop ends because entries are
    // expected to lead to lower indices, and an index outside the map is handed back unchanged.
    while (iIndex >= iLevel && iIndex > 0 && iIndex < iMap.Size())
        iIndex = iMap[iIndex];
    return iIndex;
}

// The number of levels, from the full mesh down, that keep the face's corners apart.
int SurvivalOf(const WORD *iCorners, int iVertexCount, const XArray<int> &iMap) {
    int corners[3] = {iCorners[0], iCorners[1], iCorners[2]};
    for (;;) {
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
            return iVertexCount;
        // The highest corner is the next to go, since levels drop vertices from the top number
        // down. With 10 vertices, corners 2, 5, 9, map[9] = 7 and map[7] = 5, the first pass gives
        // 2, 5, 7 and the second 2, 5, 5. The result is 10 - 7 - 1 = 2: two vertices, 9 and 8,
        // leave before the one that closes the face.
        const int removed = std::max({corners[0], corners[1], corners[2]});
        for (int &corner : corners)
            corner = Reduce(corner, removed, iMap);
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
            return iVertexCount - removed - 1;
    }
}

// The fine and coarse levels and the morph factor between them.
struct PMLevels {
    int Fine;
    int Coarse;
    float Lambda;
};

// Picks the two levels around VerticesRendered. Without geomorph both are the requested count, so
// nothing is blended. Lambda runs from 0 at the coarse level to 1 at the fine one.
PMLevels LevelsOf(const ZMProgressiveMeshData &iData, int iVertexCount) {
    const int e = iData.VerticesRendered;
    const int g = iVertexCount;
    if (!iData.GeoMorphEnabled)
        return {e, e, 0.0f};
    const int s = iData.GeoMorphStep;
    int h = 0;
    int f = 1;
    // A positive step walks down from the full count in equal strides. For 100 vertices, step 30
    // and 50 requested, h goes 100, 70, 40 and f is 70, so lambda is 10 / 30. At the full count f
    // equals h, and the test in the return avoids a division by zero.
    if (s > 0) {
        h = g;
        if (e < g)
            while (h > e)
                h -= s;
        // Without a step the levels halve. For 100 vertices and 30 requested, h goes 100, 50, 25
        // and f is 50, giving lambda 5 / 25 = 0.2. A request of 0 skips this branch and keeps the
        // pair 1 and 0, at which no face stays open.
        f = std::min(h + s, g);
    } else if (e != 0) {
        h = g;
        if (g >= e)
            while (h >= e)
                h /= 2;
        f = 2 * h;
    }
    return {f, h, f == h ? 0.0f : float(e - h) / float(f - h)};
}

// Element i moves to slot iNewIndex[i]: with {2, 0, 1}, A B C becomes B C A. The copy is needed
// because writing in place would overwrite elements not yet read.
template <class T> void Permute(T *ioData, int iCount, const XArray<int> &iNewIndex) {
    std::vector<T> old(ioData, ioData + iCount);
    for (int i = 0; i < iCount && i < iNewIndex.Size(); ++i)
        if (iNewIndex[i] >= 0 && iNewIndex[i] < iCount)
            ioData[iNewIndex[i]] = old[i];
}

} // namespace

// Settings.

void ZMMesh::SetVerticesRendered(int iCount) {
    if (!m_Progressive)
        return;
    const int count = std::clamp(iCount, 0, m_Vertices.Size());
    if (count == m_Progressive->VerticesRendered)
        return;
    // Clearing the up-to-date flag makes the next UpdateProgressiveLevel rebuild the index lists;
    // an unchanged count returns earlier and avoids that work.
    m_Progressive->VerticesRendered = count;
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
}

void ZMMesh::EnablePMGeoMorph(BOOL iEnable) {
    // Both sides are compared as truth values, so any non-zero iEnable counts as the same setting.
    if (!m_Progressive || (m_Progressive->GeoMorphEnabled != 0) == (iEnable != 0))
        return;
    m_Progressive->GeoMorphEnabled = iEnable ? 1 : 0;
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
}

// A step above zero spaces the geomorph levels evenly by that many vertices; zero or less selects
// the halving scheme in LevelsOf.
void ZMMesh::SetPMGeoMorphStep(int iStep) {
    if (!m_Progressive || m_Progressive->GeoMorphStep == iStep)
        return;
    m_Progressive->GeoMorphStep = iStep;
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
}

void ZMMesh::DestroyPM() {
    if (!m_Progressive)
        return;
    delete m_Progressive;
    m_Progressive = nullptr;
    // The groups may hold just the faces of the last level, with collapsed corners, so they are
    // built again. The vertex numbering and face order made by CreatePM are not undone here.
    BuildGroups();
}

// Uses the requested count, not the fine level that a geomorph draws with. A result of 0 can mean
// vertex 0, but also that there is no progressive data or nothing is rendered.
int ZMMesh::GetPMCollapsedIndex(int iIndex) const {
    if (!m_Progressive || m_Progressive->CollapseMap.Size() == 0 || m_Progressive->VerticesRendered <= 0)
        return 0;
    return Reduce(iIndex, m_Progressive->VerticesRendered, m_Progressive->CollapseMap);
}

// Building.

int ZMMesh::CreatePM() {
    if (ZMIsChildClassOf(this, ZMCID_PATCHMESH) || m_Progressive)
        return -1;
    m_Flags |= YXMESH_HINTDYNAMIC;
    Consolidate();
    const int n = m_Vertices.Size();
    std::vector<YxVector> positions(n);
    for (int i = 0; i < n; ++i)
        memcpy(&positions[i], m_Vertices[i].Pos, sizeof(YxVector));
    XArray<int> newIndex;
    XArray<int> map;
    ZMPMBuilder(positions.data(), n, m_FaceIndices.Begin(), m_Faces.Size()).Simplify(newIndex, map);
    // The order matters from here on. The collapse map speaks in new vertex numbers, so faces must
    // be renumbered before SortFacesBySurvival follows them through it, and that sort also needs
    // m_Progressive to exist.
    RenumberForPM(newIndex);
    m_Progressive = new ZMProgressiveMeshData;
    m_Progressive->CollapseMap = map;
    SetVerticesRendered(n);
    SortFacesBySurvival();
    UnOptimize();
    ReorderModifiers(newIndex);
    return 0;
}

// iNewIndex gives the new number for each old vertex and must cover them all with values below the
// vertex count, since indices and channel data are mapped through it unchecked.
void ZMMesh::RenumberForPM(const XArray<int> &iNewIndex) {
    const int n = m_Vertices.Size();
    Permute(m_Vertices.Begin(), n, iNewIndex);
    // Colors and weights are optional; they are moved only when they hold one entry per vertex.
    if (m_Colors.Size() == n)
        Permute(m_Colors.Begin(), n, iNewIndex);
    if (m_Weights && m_Weights->Size() == n)
        Permute(m_Weights->Begin(), n, iNewIndex);
    for (int i = 0; i < m_FaceIndices.Size(); ++i)
        if (m_FaceIndices[i] < n)
            m_FaceIndices[i] = WORD(iNewIndex[m_FaceIndices[i]]);
    for (int i = 0; i < m_Lines.Size(); ++i)
        if (m_Lines[i] < n)
            m_Lines[i] = WORD(iNewIndex[m_Lines[i]]);
    for (int c = 0; c < m_Channels.Size(); ++c) {
        ZMMeshChannel &channel = m_Channels[c];
        if (!channel.Data || channel.VertexCount != n)
            continue;
        const int size = ZMChannelElementSize(channel.Type);
        // Channel elements differ in size by type, so they are moved as raw bytes, again from a
        // copy.
        std::vector<BYTE> old(channel.Data, channel.Data + n * size);
        for (int i = 0; i < n; ++i)
            memcpy(channel.Data + iNewIndex[i] * size, old.data() + i * size, size);
        channel.Flags &= ~YXCHANNEL_INBUFFER;
    }
    m_BlendData.Resize(0);
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    m_FramesSinceRefill = 0;
    Changed();
}

void ZMMesh::SortFacesBySurvival() {
    const int faces = m_Faces.Size();
    std::vector<int> survival(faces);
    std::vector<int> order(faces);
    for (int f = 0; f < faces; ++f) {
        survival[f] = SurvivalOf(&m_FaceIndices[3 * f], m_Vertices.Size(), m_Progressive->CollapseMap);
        order[f] = f;
    }
    // Longest-lived faces come first, so a level's faces form a leading run. Survivals 0, 3, 3
    // give the order 1, 2, 0; ties keep their earlier order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return survival[a] > survival[b]; });
    const XArray<ZMMeshFace> oldFaces = m_Faces;
    const XArray<WORD> oldIndices = m_FaceIndices;
    for (int f = 0; f < faces; ++f) {
        // A face record and its three indices move together, so the material group stays with its
        // triangle.
        m_Faces[f] = oldFaces[order[f]];
        memcpy(&m_FaceIndices[3 * f], &oldIndices[3 * order[f]], 3 * sizeof(WORD));
    }
}

// Skins and morph keys of this mesh follow the new numbering.
void ZMMesh::ReorderModifiers(const XArray<int> &iNewIndex) {
    ZMReorderSkinsOf(this, iNewIndex);
    if (!m_Context)
        return;
    const XObjectPointerArray &animations = m_Context->GetObjectListByType(ZMCID_OBJECTANIMATION, TRUE);
    for (int a = 0; a < animations.Size(); ++a) {
        auto *animation = static_cast<ZMObjectAnimation *>(animations[a]);
        ZM3dEntity *entity = animation->Get3dEntity();
        ZMMorphController *morph = animation->GetMorphController();
        if (!morph || !entity || entity->GetCurrentMesh() != this)
            continue;
        // The smaller count keeps the permutation inside both the key arrays and the index table.
        const int count = std::min(morph->GetMorphVertexCount(), iNewIndex.Size());
        for (int k = 0; k < morph->GetKeyCount(); ++k) {
            ZMMorphKey *key = morph->GetMorphKey(k);
            if (key->positions)
                Permute(key->positions, count, iNewIndex);
            if (key->normals)
                Permute(key->normals, count, iNewIndex);
        }
    }
}

void ZMReorderSkinsOf(ZMMesh *iMesh, const XArray<int> &iNewIndex) {
    ZMContext *context = iMesh->GetContext();
    if (!context)
        return;
    const XObjectPointerArray &entities = context->GetObjectListByType(ZMCID_3DENTITY, TRUE);
    for (int i = 0; i < entities.Size(); ++i) {
        auto *entity = static_cast<ZM3dEntity *>(entities[i]);
        // Skins are reached through entities, so just those whose current mesh is this one are
        // reordered.
        if (entity->GetCurrentMesh() != iMesh || !entity->GetSkin())
            continue;
        entity->GetSkin()->ReorderVertices(iNewIndex);
        iMesh->ClearBlendData();
    }
}

// The level before each draw.

void ZMMesh::UpdateProgressiveLevel() {
    // The flag is set at the end of this method and cleared by the level setters, so repeated
    // draws at one level cost nothing. Past this point m_Progressive must exist.
    if (IsUpToDate())
        return;
    ZMProgressiveMeshData &pm = *m_Progressive;
    const int g = m_Vertices.Size();
    for (int i = 0; i < m_Groups.Size(); ++i) {
        m_Groups[i]->Reset();
        m_Groups[i]->m_VertexCount = g;
    }
    const PMLevels levels = LevelsOf(pm, g);
    const BOOL morphing = pm.GeoMorphEnabled != 0;
    pm.VerticesUsed = std::clamp(levels.Fine, 0, g);
    if (morphing)
        pm.MorphVertices.Resize(g);
    // Marks vertices already blended, so a corner shared by several faces is computed once.
    XArray<BYTE> seen;
    seen.Resize(g);
    seen.Fill(0);
    int kept = 0;
    for (int f = 0; f < m_Faces.Size(); ++f) {
        WORD fine[3];
        for (int c = 0; c < 3; ++c)
            fine[c] = WORD(Reduce(m_FaceIndices[3 * f + c], levels.Fine, pm.CollapseMap));
        // Stopping at the first closed face relies on the order from SortFacesBySurvival; in
        // another order, open faces further on would be lost.
        if (fine[0] == fine[1] || fine[1] == fine[2] || fine[0] == fine[2])
            break;
        // Only a collapse map that does not reach the level leaves a corner
        // above it, which the draw would read past its vertices.
        if (fine[0] >= pm.VerticesUsed || fine[1] >= pm.VerticesUsed || fine[2] >= pm.VerticesUsed)
            continue;
        KeepPMFace(f, fine);
        ++kept;
        if (morphing) {
            WORD coarse[3];
            // The coarse corner continues from the fine one, which follows the same collapse chain
            // without starting over.
            for (int c = 0; c < 3; ++c)
                coarse[c] = WORD(Reduce(fine[c], levels.Coarse, pm.CollapseMap));
            MorphCorners(fine, coarse, levels.Lambda, seen);
        }
    }
    // With no face kept the flag stays set, so the normals are built at a later level that does
    // draw something.
    if (!morphing && kept > 0 && (m_Flags & YXMESH_PM_BUILDNORM)) {
        BuildPMNormals(levels.Fine);
        m_Flags &= ~YXMESH_PM_BUILDNORM;
    }
    // The channels get one list, joined in group order, which differs from face order when there
    // are several groups.
    XArray<WORD> channelIndices;
    for (int i = 0; i < m_Groups.Size(); ++i)
        for (int k = 0; k < m_Groups[i]->m_Indices.Size(); ++k)
            channelIndices.PushBack(m_Groups[i]->m_Indices[k]);
    for (int c = 0; c < m_Channels.Size(); ++c)
        SetChannelFaceIndices(c, channelIndices.Size(), channelIndices.Begin());
    for (int i = 0; i < m_Groups.Size(); ++i) {
        ZMMaterialGroup &group = *m_Groups[i];
        group.m_IndexCount = group.m_Indices.Size();
        group.m_VertexCount = group.m_IndexCount > 0 ? g : 0;
        if (group.m_IndexCount > 0)
            CompactGroup(i, g);
    }
    ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
    m_Flags |= YXMESH_OPTIMIZED | YXMESH_UPDATEINDEXBUF;
    VertexMove();
}

void ZMMesh::KeepPMFace(int iFace, const WORD *iCorners) {
    int g = m_Faces[iFace].MaterialGroup;
    // A face whose group number is out of range goes to group 0, which is created when the mesh
    // has none.
    if (g >= m_Groups.Size())
        g = 0;
    if (m_Groups.Size() == 0)
        AddGroup(nullptr);
    ZMMaterialGroup &group = *m_Groups[g];
    group.m_Faces.PushBack(iFace);
    for (int c = 0; c < 3; ++c)
        group.m_Indices.PushBack(iCorners[c]);
}

// Blends each fine vertex toward the vertex it collapses to. A fine x of 10, a coarse x of 4 and
// lambda 0.25 give 5.5. A vertex that survives into the coarse level is its own target and stays
// put. Blended normals are not brought back to unit length here.
void ZMMesh::MorphCorners(const WORD *iFine, const WORD *iCoarse, float iLambda, XArray<BYTE> &ioSeen) {
    for (int c = 0; c < 3; ++c) {
        const int f = iFine[c];
        if (ioSeen[f])
            continue;
        ioSeen[f] = 1;
        const ZMMeshVertex &fine = m_Vertices[f];
        const ZMMeshVertex &coarse = m_Vertices[iCoarse[c]];
        ZMMeshVertex &morph = m_Progressive->MorphVertices[f];
        for (int k = 0; k < 3; ++k) {
            morph.Pos[k] = coarse.Pos[k] + iLambda * (fine.Pos[k] - coarse.Pos[k]);
            morph.Normal[k] = coarse.Normal[k] + iLambda * (fine.Normal[k] - coarse.Normal[k]);
        }
        morph.u = (1.0f - iLambda) * coarse.u + iLambda * fine.u;
        morph.v = (1.0f - iLambda) * coarse.v + iLambda * fine.v;
    }
}

// The normals of the level's vertices from the faces it keeps.
void ZMMesh::BuildPMNormals(int iFine) {
    const int count = std::min(iFine, m_Vertices.Size());
    std::vector<YxVector> sums(count);
    for (int i = 0; i < m_Groups.Size(); ++i) {
        const XArray<WORD> &indices = m_Groups[i]->m_Indices;
        for (int k = 0; k + 2 < indices.Size(); k += 3) {
            const WORD *face = &indices[k];
            const YxVector normal = ZMFaceCross(face, m_Vertices.Begin());
            for (int c = 0; c < 3; ++c)
                if (face[c] < count)
                    sums[face[c]] += normal;
        }
    }
    for (int v = 0; v < count; ++v) {
        // A zero sum, from cancelling or missing faces, has no direction, so it is stored without
        // normalizing.
        if (sums[v].SquareMagnitude() > 0.0f)
            sums[v].Normalize();
        memcpy(m_Vertices[v].Normal, &sums[v].x, sizeof(m_Vertices[v].Normal));
    }
}
