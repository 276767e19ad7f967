// The mesh's editing operations: sizes, vertex transforms, winding,
// normals, consolidation, cleaning, dissociation, material replacement,
// copying, the tangent space and the line pick.
#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMMeshKernels.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The change flags a copy does not take.
constexpr ZMDWORD kCopiedFlags = 0xFFFC3FFF;
// Render meshes index their vertices with 16 bits.
constexpr int kMostVertices = 0xFFFF;
// The square of the largest screen distance a line is picked from.
constexpr float kPickDistance2 = 100.0f;

YxVector &PositionOf(ZMMeshVertex &iVertex) {
    // Rests on Pos being laid out as the x, y and z floats of a YxVector; NormalOf asks the same
    // of Normal.
    return *reinterpret_cast<YxVector *>(iVertex.Pos);
}

YxVector &NormalOf(ZMMeshVertex &iVertex) {
    return *reinterpret_cast<YxVector *>(iVertex.Normal);
}

YxVector &NormalOf(ZMMeshFace &iFace) {
    return *reinterpret_cast<YxVector *>(iFace.Normal);
}

// A null vector stays null rather than becoming NaN.
YxVector Normalized(const YxVector &iVector) {
    const float length = iVector.Magnitude();
    return length > 0.0f ? iVector * (1.0f / length) : iVector;
}

// Lines, two indices each, that name a vertex at or past the first one
// dropped go; the others keep their order.
void DropLinesFrom(XArray<WORD> &ioLines, int iFirstDropped) {
    // Compacts in place, which works because kept is never ahead of l. With 5 as the first dropped
    // vertex, lines (0,1), (2,5), (3,4) become (0,1), (3,4).
    int kept = 0;
    for (int l = 0; 2 * l + 1 < ioLines.Size(); ++l)
        if (ioLines[2 * l] < iFirstDropped && ioLines[2 * l + 1] < iFirstDropped) {
            ioLines[2 * kept] = ioLines[2 * l];
            ioLines[2 * kept + 1] = ioLines[2 * l + 1];
            ++kept;
        }
    ioLines.Resize(2 * kept);
}

YxVector *ModifierPosition(void *iBase, ZMDWORD iStride, int iIndex) {
    // The stride is in bytes, hence the step through a byte pointer.
    return reinterpret_cast<YxVector *>(static_cast<BYTE *>(iBase) + iIndex * iStride);
}

} // namespace

// Sizes.

BOOL ZMMesh::SetVertexCount(int iCount) {
    if (iCount < 0)
        iCount = 0;
    // Refused before anything is touched, so the mesh is unchanged when this fails.
    if (iCount > kMostVertices)
        return FALSE;
    const int old = m_Vertices.Size();
    if (iCount == old)
        return TRUE;
    // Faces and lines go while the old vertices still exist, so no index is left pointing past the
    // shortened array.
    if (iCount < old) {
        DropFacesFrom(iCount);
        DropLinesFrom(m_Lines, iCount);
    }
    // Capacity is rounded up to a multiple of four: 5 reserves 8, and 8 stays 8.
    m_Vertices.Reserve((iCount + 3) & ~3);
    m_Vertices.Resize(iCount);
    m_Colors.Resize(iCount);
    for (int i = old; i < iCount; ++i) {
        m_Vertices[i] = ZMMeshVertex{};
        m_Colors[i] = {0xFFFFFFFF, 0};
    }
    // A change of count discards the channels' own data and allocates it anew; a caller that wants
    // the old values must save them first. Channels with the SAMEUV flag get no buffer.
    for (int c = 0; c < m_Channels.Size(); ++c) {
        ZMMeshChannel &channel = m_Channels[c];
        FreeChannelLists(channel);
        channel.VertexCount = iCount;
        delete[] channel.Data;
        channel.Data = nullptr;
        if (!(channel.Flags & YXCHANNEL_SAMEUV))
            AllocateChannelData(channel);
    }
    if (m_Weights) {
        m_Weights->Resize(iCount);
        for (int i = old; i < iCount; ++i)
            (*m_Weights)[i] = 0.0f;
    }
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    Changed();
    return TRUE;
}

// A face needs vertices to name: a mesh without any has no faces.
BOOL ZMMesh::SetFaceCount(int iCount) {
    if (iCount < 0 || m_Vertices.Size() == 0)
        iCount = 0;
    const int old = m_Faces.Size();
    m_Faces.Resize(iCount);
    m_FaceIndices.Resize(3 * iCount);
    for (int f = old; f < iCount; ++f) {
        // New faces sit in group 0 with all corners on vertex 0, so Consolidate treats them as
        // degenerate until they are filled in.
        m_Faces[f] = {{0, 0, 0}, 0, 0xFFFF};
        m_FaceIndices[3 * f] = m_FaceIndices[3 * f + 1] = m_FaceIndices[3 * f + 2] = 0;
    }
    m_Flags &= ~YXMESH_FACENORMALSVALID;
    Changed();
    UnOptimize();
    return TRUE;
}

// Faces that name a vertex at or past the first one dropped go; the others
// keep their order.
void ZMMesh::DropFacesFrom(int iFirstDropped) {
    int kept = 0;
    for (int f = 0; f < m_Faces.Size(); ++f) {
        const WORD *v = &m_FaceIndices[3 * f];
        if (v[0] >= iFirstDropped || v[1] >= iFirstDropped || v[2] >= iFirstDropped)
            continue;
        m_Faces[kept] = m_Faces[f];
        // Source and target are the same place until the first face is dropped, which memmove
        // allows.
        memmove(&m_FaceIndices[3 * kept], v, 3 * sizeof(WORD));
        ++kept;
    }
    if (kept < m_Faces.Size())
        SetFaceCount(kept);
}

// Vertex transforms.

void ZMMesh::TranslateVertices(YxVector *iVector) {
    ZMDWORD stride = 0;
    // The points may not be the mesh's own vertex array, so they are reached through the returned
    // base and stride.
    void *positions = GetModifierVertices(&stride);
    if (!iVector || !positions)
        return;
    for (int i = 0; i < GetModifierVertexCount(); ++i)
        *ModifierPosition(positions, stride, i) += *iVector;
    ModifierVertexMove(TRUE, FALSE);
}

void ZMMesh::ScaleVertices(float iX, float iY, float iZ, YxVector *iPivot) {
    YxVector scale(iX, iY, iZ);
    ScaleVertices(&scale, iPivot);
}

void ZMMesh::ScaleVertices(YxVector *iVector, YxVector *iPivot) {
    ZMDWORD stride = 0;
    void *positions = GetModifierVertices(&stride);
    if (!iVector || !positions)
        return;
    const YxVector &s = *iVector;
    for (int i = 0; i < GetModifierVertexCount(); ++i) {
        YxVector &p = *ModifierPosition(positions, stride, i);
        // Offsets from the pivot are scaled, so the pivot stays put: pivot 1, position 3 and scale
        // 2 give 1 + 2 * 2 = 5.
        p = iPivot ? *iPivot + (p - *iPivot) * s : p * s;
    }
    if (GetClassID() != ZMCID_PATCHMESH)
        for (int i = 0; i < m_Vertices.Size(); ++i)
            NormalOf(m_Vertices[i]) = Normalized(NormalOf(m_Vertices[i]) * s);
    ModifierVertexMove(FALSE, TRUE);
}

void ZMMesh::RotateVertices(YxVector *iAxis, float iAngle) {
    ZMDWORD stride = 0;
    void *positions = GetModifierVertices(&stride);
    if (!iAxis || !positions)
        return;
    YxMatrix rotation;
    Yx3DMatrixFromRotation(rotation, *iAxis, iAngle);
    for (int i = 0; i < GetModifierVertexCount(); ++i) {
        YxVector *p = ModifierPosition(positions, stride, i);
        // Copied first because the product is written over the same vector it reads.
        const YxVector source = *p;
        Yx3DMultiplyMatrixVector(p, rotation, &source);
    }
    ModifierVertexMove(TRUE, FALSE);
}

void ZMMesh::ModifierVertexMove(BOOL iRebuildNormals, BOOL iRebuildFaceNormals) {
    if (m_Flags & YXMESH_GENTANSPACE)
        BuildTangentSpace();
    if (GetLitMode() == YX_LITMESH) {
        // BuildNormals redoes face and vertex normals at once. When just the face normals are
        // asked for, they are marked stale and left for a later BuildFaceNormals.
        if (iRebuildNormals)
            BuildNormals();
        else if (iRebuildFaceNormals)
            m_Flags &= ~YXMESH_FACENORMALSVALID;
    } else if (iRebuildNormals || iRebuildFaceNormals) {
        // Meshes that are not in lit mode keep their vertex normals as they are; the face normals
        // are marked stale.
        m_Flags &= ~YXMESH_FACENORMALSVALID;
    }
    VertexMove();
}

void ZMMesh::InverseWinding() {
    for (int f = 0; f < m_Faces.Size(); ++f) {
        // Corners (0,1,2) become (0,2,1), which turns the face over. The stored normals are
        // negated to match, so the closing ModifierVertexMove is told to rebuild none.
        std::swap(m_FaceIndices[3 * f + 1], m_FaceIndices[3 * f + 2]);
        NormalOf(m_Faces[f]) = -NormalOf(m_Faces[f]);
    }
    for (int i = 0; i < m_Vertices.Size(); ++i)
        NormalOf(m_Vertices[i]) = -NormalOf(m_Vertices[i]);
    Changed();
    UnOptimize();
    ModifierVertexMove(FALSE, FALSE);
}

// Normals.

void ZMMesh::BuildNormals() {
    // Without faces there is nothing to derive normals from, and those already in the vertices
    // stay.
    if (m_Faces.Size() == 0 || m_Vertices.Size() == 0)
        return;
    m_Flags |= YXMESH_FACENORMALSVALID | YXMESH_NORMAL_CHANGED | YXMESH_GENNORMALS;
    m_FramesSinceRefill = 0;
    // ZMInitMeshKernels must have filled the table before this call.
    g_ZMMeshKernels.ZMBuildFaceAndVertexNormals(m_Faces.Begin(), m_FaceIndices.Begin(), m_Faces.Size(),
                                                m_Vertices.Begin(), m_Vertices.Size());
}

void ZMMesh::BuildFaceNormals() {
    if (m_Faces.Size() == 0 || m_Vertices.Size() == 0)
        return;
    m_Flags |= YXMESH_FACENORMALSVALID;
    g_ZMMeshKernels.ZMBuildFaceNormals(m_Faces.Begin(), m_FaceIndices.Begin(), m_Faces.Size(),
                                       m_Vertices.Begin());
}

// Consolidation.

// Each degenerate face takes the place of the last one; the number removed.
// A face that names a vertex the mesh no longer has counts as degenerate.
int ZMMesh::DegenerateFacesRemoved() {
    int count = m_Faces.Size();
    const int vertices = m_Vertices.Size();
    for (int f = 0; f < count;) {
        const WORD *v = &m_FaceIndices[3 * f];
        // The flat test reads the stored normal, so the face normals must be current; Consolidate
        // sees to that.
        const YxVector &normal = NormalOf(m_Faces[f]);
        const BOOL flat = normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
        const BOOL inside = v[0] < vertices && v[1] < vertices && v[2] < vertices;
        if (inside && v[0] != v[1] && v[1] != v[2] && v[0] != v[2] && !flat) {
            ++f;
            continue;
        }
        // f does not advance, since the face moved in may be degenerate too. With five faces of
        // which 1 and 4 are degenerate, face 4 lands in place 1, is rejected there, and face 3
        // replaces it; two are removed.
        --count;
        m_Faces[f] = m_Faces[count];
        memcpy(&m_FaceIndices[3 * f], &m_FaceIndices[3 * count], 3 * sizeof(WORD));
    }
    const int removed = m_Faces.Size() - count;
    if (removed > 0)
        SetFaceCount(count);
    return removed;
}

// Vertex iFrom with everything that belongs to it takes the place of iTo.
void ZMMesh::MoveVertex(int iFrom, int iTo) {
    m_Vertices[iTo] = m_Vertices[iFrom];
    m_Colors[iTo] = m_Colors[iFrom];
    if (m_Weights)
        (*m_Weights)[iTo] = (*m_Weights)[iFrom];
    for (int c = 0; c < m_Channels.Size(); ++c) {
        ZMMeshChannel &channel = m_Channels[c];
        const int size = ZMChannelElementSize(channel.Type);
        // Channels without data of their own, or too short to hold iFrom, have nothing to move.
        if (channel.Data && iFrom < channel.VertexCount)
            memmove(channel.Data + iTo * size, channel.Data + iFrom * size, size);
    }
}

void ZMMesh::RenumberVertices(const XArray<int> &iNewIndex, int iUsedCount) {
    // Consolidate gives each vertex named by a face an entry of 0 or more, so the -1 of an unused
    // vertex is not read here.
    for (int i = 0; i < m_FaceIndices.Size(); ++i)
        m_FaceIndices[i] = WORD(iNewIndex[m_FaceIndices[i]]);
    for (int i = 0; i < m_Lines.Size(); ++i)
        if (m_Lines[i] < iNewIndex.Size())
            m_Lines[i] = WORD(iNewIndex[m_Lines[i]]);
    m_Vertices.Resize(iUsedCount);
    m_Colors.Resize(iUsedCount);
    if (m_Weights)
        m_Weights->Resize(iUsedCount);
    for (int c = 0; c < m_Channels.Size(); ++c) {
        FreeChannelLists(m_Channels[c]);
        // The buffer keeps its size; just the count of elements in use shrinks.
        if (m_Channels[c].Data)
            m_Channels[c].VertexCount = iUsedCount;
    }
    // The skin's blend records follow the old numbering.
    m_BlendData.Resize(0);
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    m_FramesSinceRefill = 0;
    Changed();
}

void ZMMesh::Consolidate() {
    // DegenerateFacesRemoved finds flat faces by their zero normals, and stale normals would make
    // it drop or keep the wrong ones.
    if (!(m_Flags & YXMESH_FACENORMALSVALID))
        BuildFaceNormals();
    const BOOL facesRemoved = DegenerateFacesRemoved() > 0;
    const int count = m_Vertices.Size();
    XArray<int> newIndex;
    newIndex.Resize(count);
    // -1 marks an unused vertex. Used ones are first mapped to themselves, so later just the moved
    // ones need a new entry.
    for (int i = 0; i < count; ++i)
        newIndex[i] = -1;
    // A vertex a line uses stays, so that no line points past the vertices.
    for (int i = 0; i < m_FaceIndices.Size(); ++i)
        newIndex[m_FaceIndices[i]] = m_FaceIndices[i];
    for (int i = 0; i < m_Lines.Size(); ++i)
        if (m_Lines[i] < count)
            newIndex[m_Lines[i]] = m_Lines[i];
    int used = 0;
    for (int i = 0; i < count; ++i)
        used += newIndex[i] >= 0;
    // With no unused vertex the numbering stands, and the skins and channels need no work.
    if (used == count) {
        if (facesRemoved)
            UnOptimize();
        return;
    }
    // Each hole from the start takes the last used vertex from the end.
    for (int hole = 0, last = count - 1;; ++hole, --last) {
        while (hole < count && newIndex[hole] >= 0)
            ++hole;
        while (last >= 0 && newIndex[last] < 0)
            --last;
        if (hole >= last)
            break;
        MoveVertex(last, hole);
        newIndex[last] = hole;
    }
    RenumberVertices(newIndex, used);
    // Skins refer to vertices by number as well, so they get the same table.
    ZMReorderSkinsOf(this, newIndex);
    UnOptimize();
}

// Cleaning and dissociation.

void ZMMesh::Clean(BOOL iKeepVertices) {
    m_Faces.Clear();
    m_FaceIndices.Clear();
    m_Lines.Clear();
    DeleteAllGroups();
    // The qualified name calls this class's RemoveChannel even if a derived class has its own.
    // Going from the end leaves the remaining indices unchanged.
    while (m_Channels.Size() > 0)
        ZMMesh::RemoveChannel(m_Channels.Size() - 1);
    m_Flags &= ~YXMESH_FACENORMALSVALID;
    Changed();
    // Stopping here leaves the vertices with their colors, tangents and weights.
    if (iKeepVertices)
        return;
    m_Vertices.Clear();
    m_Colors.Clear();
    m_Tangents.Clear();
    m_Binormals.Clear();
    SetVertexWeightsCount(0);
    VertexMove();
}

BOOL ZMMesh::DissociateAllFaces() {
    const int count = m_FaceIndices.Size();
    // Each corner becomes a vertex, so the limit of 65535 allows at most 21845 faces.
    if (count > kMostVertices)
        return FALSE;
    // The originals are copied because SetVertexCount may cut the arrays and the loop below
    // overwrites them in an order that could destroy a vertex still needed.
    const XArray<ZMMeshVertex> vertices = m_Vertices;
    const XArray<ZMMeshColor> colors = m_Colors;
    const XArray<float> weights = m_Weights ? *m_Weights : XArray<float>();
    // Renumbered first: a count below the old one keeps every face.
    const XArray<WORD> sources = m_FaceIndices;
    for (int i = 0; i < count; ++i)
        m_FaceIndices[i] = WORD(i);
    SetVertexCount(count);
    for (int i = 0; i < count; ++i) {
        // Faces (0,1,2) and (2,1,3) give six vertices, and new vertex 3 is a copy of old vertex 2.
        const WORD source = sources[i];
        m_Vertices[i] = vertices[source];
        m_Colors[i] = colors[source];
        if (m_Weights && source < weights.Size())
            (*m_Weights)[i] = weights[source];
    }
    m_FramesSinceRefill = 0;
    Changed();
    UnOptimize();
    return TRUE;
}

// Materials.

void ZMMesh::MoveGroupFaces(int iFrom, int iTo) {
    BOOL moved = FALSE;
    for (int f = 0; f < m_Faces.Size(); ++f)
        if (m_Faces[f].MaterialGroup == iFrom) {
            m_Faces[f].MaterialGroup = WORD(iTo);
            moved = TRUE;
        }
    // The emptied group stays in the list, so no other group changes its index.
    if (moved) {
        Changed();
        UnOptimize();
    }
}

// The group's faces go to group 0 and the later groups move down by one.
void ZMMesh::RemoveGroup(int iGroup) {
    // Removing group 2 sends its faces to 0 and turns 3 into 2, while faces of group 1 are
    // untouched. ReplaceMaterial does not pass group 0 here.
    for (int f = 0; f < m_Faces.Size(); ++f) {
        WORD &group = m_Faces[f].MaterialGroup;
        if (group == iGroup)
            group = 0;
        else if (group > iGroup)
            --group;
    }
    delete m_Groups[iGroup];
    m_Groups.EraseAt(iGroup);
    Changed();
    UnOptimize();
}

void ZMMesh::ReplaceMaterial(ZMMaterial *iOld, ZMMaterial *iNew, BOOL iMerge) {
    if (iOld == iNew || m_Groups.Size() == 0)
        return;
    const int old = FindGroup(iOld, FALSE);
    if (old < 0)
        return;
    // Group 0 holds the faces without a material, so it is not given one; its faces move to the
    // new material's group instead.
    if (old == 0) {
        MoveGroupFaces(0, FindGroup(iNew, TRUE));
        return;
    }
    if (!iNew) {
        RemoveGroup(old);
        return;
    }
    const int existing = FindGroup(iNew, FALSE);
    // Without iMerge the code goes on to swap the pointer, and two groups may then share one
    // material.
    if (existing > 0 && iMerge) {
        MoveGroupFaces(old, existing);
        return;
    }
    // Faces name the group and not the material, so they need no change.
    m_Groups[old]->m_Material = iNew;
    Changed();
    UnOptimize();
}

void ZMMesh::ApplyGlobalMaterial(ZMMaterial *iMaterial) {
    if (GetMaterialCount() == 1) {
        ReplaceMaterial(GetMaterial(0), iMaterial, FALSE);
        return;
    }
    const WORD group = WORD(FindGroup(iMaterial, TRUE));
    for (int f = 0; f < m_Faces.Size(); ++f)
        m_Faces[f].MaterialGroup = group;
    Changed();
    UnOptimize();
}

// Copying.

void ZMMesh::CopyGroups(const ZMMesh &iSource) {
    DeleteAllGroups();
    for (int g = 0; g < iSource.m_Groups.Size(); ++g) {
        const ZMMaterialGroup &source = *iSource.m_Groups[g];
        // CopyFrom copies the faces with their group numbers, so the groups are added in the
        // source's order.
        ZMMaterialGroup &group = *m_Groups[AddGroup(source.m_Material)];
        group.m_Flags = source.m_Flags;
        group.m_PrimitiveType = source.m_PrimitiveType;
        group.m_Indices = source.m_Indices;
        group.m_VertexCount = source.m_VertexCount;
        group.m_IndexCount = source.m_IndexCount;
        group.m_Faces = source.m_Faces;
        group.m_Vertices = source.m_Vertices;
    }
}

void ZMMesh::CopyChannels(const ZMMesh &iSource) {
    while (m_Channels.Size() > 0)
        RemoveChannel(m_Channels.Size() - 1);
    for (int c = 0; c < iSource.m_Channels.Size(); ++c) {
        const ZMMeshChannel &source = iSource.m_Channels[c];
        const int index = AddChannelExt(source.Material, FALSE, source.Type);
        ZMMeshChannel *channel = Channel(index);
        if (!channel)
            continue;
        channel->SourceBlend = source.SourceBlend;
        channel->DestBlend = source.DestBlend;
        channel->Flags = source.Flags;
        // The byte count comes from the source, so this mesh must already have the same vertex
        // count; CopyFrom sets it before the channels are copied.
        if (!(source.Flags & YXCHANNEL_SAMEUV) && source.Data && channel->Data)
            memcpy(channel->Data, source.Data, source.VertexCount * ZMChannelElementSize(source.Type));
    }
}

ZMERROR ZMMesh::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_MESH))
        return ZMERR_INVALIDPARAMETER;
    const ZMMesh &source = *static_cast<ZMMesh *>(iSource);
    // The mask clears bits 14 to 17 and keeps the rest.
    m_Flags = source.m_Flags & kCopiedFlags;
    // This comes first because the channel buffers are sized by the vertex count and SetFaceCount
    // would drop the faces of a mesh without vertices.
    SetVertexCount(source.m_Vertices.Size());
    m_Vertices = source.m_Vertices;
    m_Colors = source.m_Colors;
    CopyGroups(source);
    m_Faces = source.m_Faces;
    m_FaceIndices = source.m_FaceIndices;
    // The arrays already have this size, so no face is reset; the call marks the face normals
    // stale and runs Changed and UnOptimize.
    SetFaceCount(source.m_Faces.Size());
    CopyChannels(source);
    SetVertexWeightsCount(source.GetVertexWeightsCount());
    if (m_Weights)
        *m_Weights = *source.m_Weights;
    delete m_Progressive;
    // A separate object, since each mesh deletes its own.
    m_Progressive = source.m_Progressive ? new ZMProgressiveMeshData(*source.m_Progressive) : nullptr;
    // Tangents are computed again from the copied faces and vertices rather than copied.
    if (m_Flags & YXMESH_GENTANSPACE)
        BuildTangentSpace();
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    m_FramesSinceRefill = 0;
    return ZMERR_OK;
}

// Tangent space.

// Per vertex, the sums of the texture-space axes of the faces around it.
void ZMMesh::AccumulateTangents(XArray<YxVector> &ioT, XArray<YxVector> &ioB) const {
    for (int f = 0; f < m_Faces.Size(); ++f) {
        const WORD *corner = &m_FaceIndices[3 * f];
        const ZMMeshVertex &a = m_Vertices[corner[0]];
        const ZMMeshVertex &b = m_Vertices[corner[1]];
        const ZMMeshVertex &c = m_Vertices[corner[2]];
        const YxVector pa(a.Pos[0], a.Pos[1], a.Pos[2]);
        const YxVector e1 = YxVector(b.Pos[0], b.Pos[1], b.Pos[2]) - pa;
        const YxVector e2 = YxVector(c.Pos[0], c.Pos[1], c.Pos[2]) - pa;
        // The two edges in texture space. With (u, v) of (0,0), (1,0) and (0,1) the determinant is
        // 1, and the axes below come out as e1 and e2 themselves.
        const float s1 = b.u - a.u, t1 = b.v - a.v, s2 = c.u - a.u, t2 = c.v - a.v;
        const float determinant = s1 * t2 - s2 * t1;
        // A face without texture-space area has no tangent to give.
        if (determinant == 0.0f)
            continue;
        const float r = 1.0f / determinant;
        // Solves e1 = s1 * t + t1 * bt and e2 = s2 * t + t2 * bt for the two axes.
        const YxVector t = (e1 * t2 - e2 * t1) * r;
        const YxVector bt = (e2 * s1 - e1 * s2) * r;
        for (int k = 0; k < 3; ++k) {
            ioT[corner[k]] += t;
            ioB[corner[k]] += bt;
        }
    }
}

void ZMMesh::BuildTangentSpace() {
    Changed();
    if (m_FaceIndices.Size() == 0 || m_Vertices.Size() == 0)
        return;
    m_FramesSinceRefill = 0;
    const int count = m_Vertices.Size();
    m_Tangents.Resize(count);
    m_Binormals.Resize(count);
    // AccumulateTangents adds to what is there, so sums from an earlier build must be cleared.
    for (int i = 0; i < count; ++i)
        m_Tangents[i] = m_Binormals[i] = YxVector();
    AccumulateTangents(m_Tangents, m_Binormals);
    for (int i = 0; i < count; ++i) {
        const YxVector &n = NormalOf(m_Vertices[i]);
        const YxVector sum = m_Tangents[i];
        // Removes the part along the normal and reverses what is left. A normal (0,0,1) and a sum
        // (2,0,1) give (-2,0,0), so the unit tangent is (-1,0,0).
        m_Tangents[i] = Normalized(n * DotProduct(n, sum) - sum);
        const YxVector k = CrossProduct(n, m_Tangents[i]);
        // The summed binormal is read for its sign before it is overwritten. The result points
        // against that sum, as the tangent does, which keeps mirrored texture mappings apart from
        // plain ones.
        m_Binormals[i] = DotProduct(k, m_Binormals[i]) < 0.0f ? k : -k;
    }
}

// Line pick.

BOOL ZMMesh::PickLine(ZMRasterizerContext *iRasterizer, const Yx2DVector &iPoint, YxIntersectionDesc *oDesc) {
    const int count = m_Vertices.Size();
    if (!iRasterizer || !oDesc || count == 0 || GetLineCount() == 0)
        return FALSE;
    XArray<YxVector4> screen;
    screen.Resize(count);
    YxTransformData transform;
    transform.InVertices = m_Vertices[0].Pos;
    transform.InStride = sizeof(ZMMeshVertex);
    transform.ScreenVertices = screen.Begin();
    transform.ScreenStride = sizeof(YxVector4);
    if (!iRasterizer->TransformVertices(count, &transform))
        return FALSE;
    // Reset before the search, so a FALSE from here on still leaves a cleared description with
    // distance -1.
    oDesc->IntersectionPoint = oDesc->IntersectionNormal = YxVector();
    oDesc->TexU = oDesc->TexV = 0.0f;
    oDesc->Distance = -1.0f;
    oDesc->FaceIndex = 0;
    // The first line in range wins, even if a later one lies closer to the point.
    for (int l = 0; l < GetLineCount(); ++l) {
        const int ia = m_Lines[2 * l], ib = m_Lines[2 * l + 1];
        if (ia >= count || ib >= count)
            continue;
        const Yx2DVector a(screen[ia].x, screen[ia].y), b(screen[ib].x, screen[ib].y);
        const Yx2DVector ab = b - a, aq = iPoint - a;
        // This is the position along the line times its squared length, so the range check needs
        // no division. A line of zero length gives 0 and is skipped, which keeps the division
        // below away from zero.
        const float along = aq.x * ab.x + aq.y * ab.y;
        const float length2 = ab.x * ab.x + ab.y * ab.y;
        // The point must project strictly inside the segment.
        if (along <= 0.0f || along >= length2)
            continue;
        // Equals distance times length, so comparing squares avoids a root. For a line from (0,0)
        // to (20,0) and the point (5,8), 160 squared is 25600, under 100 * 400, so it is a hit at
        // t = 0.25.
        const float cross = aq.x * ab.y - aq.y * ab.x;
        if (cross * cross > kPickDistance2 * length2)
            continue;
        // Screen-space parameter, corrected for perspective.
        const float t = along / length2;
        const float wa = screen[ia].w, wb = screen[ib].w;
        // Equal w values leave t as it is. With wa = 1, wb = 0.5 and t = 0.5 the result is 0.25 /
        // 0.75, a third of the way from a to b.
        const float corrected = t * wb / ((1.0f - t) * wa + t * wb);
        const YxVector pa = PositionOf(m_Vertices[ia]), pb = PositionOf(m_Vertices[ib]);
        // Taken between the untransformed positions, so the point is in the mesh's own space.
        oDesc->IntersectionPoint = pa + (pb - pa) * corrected;
        return TRUE;
    }
    return FALSE;
}
