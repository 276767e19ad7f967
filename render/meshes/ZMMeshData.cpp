// The mesh as an engine object, and its vertex, face, line and weight
// accessors with the bounding values and face normals they keep.
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>

namespace {

// The dependency option.
constexpr ZMDWORD kMaterial = 1;
// The class's default options word.
constexpr ZMDWORD kDefaultOptions = 2;

// Bytes as the 32-bit engine stores them: the mesh's own fields, a channel
// record, a material group record, a callback record and its entries.
constexpr int kMeshSize = 236;
// These are fixed numbers rather than sizeof, so the reported memory does not vary with the
// pointer width of the build.
constexpr int kChannelSize = 48;
constexpr int kGroupSize = 68;
constexpr int kCallbackRecordSize = 32;
constexpr int kCallbackEntrySize = 12;
constexpr int kVertexSize = 32;
constexpr int kColorSize = 8;
constexpr int kFaceSize = 16;
constexpr int kBlendSize = 16;
constexpr int kIndexSize = 2;
constexpr int kWordSize = 4;
constexpr int kVectorSize = 12;
// The progressive record's fields and its two arrays.
constexpr int kProgressiveSize = 40;

// Returned by the accessors that give back a reference when their index is out of range, so the
// caller's reference stays valid after the call.
const YxVector kZero;

// Turns any nonzero BOOL into exactly the flag bit the callback record expects.
ZMDWORD TemporaryFlags(BOOL iTemporary) {
    return iTemporary ? ZMDWORD(ZM_CALLBACK_TEMPORARY) : 0;
}

// Views the vertex's float array as a vector in place, which holds only while YxVector is three
// consecutive floats and nothing else.
YxVector &PositionOf(ZMMeshVertex &iVertex) {
    return *reinterpret_cast<YxVector *>(iVertex.Pos);
}

const YxVector &PositionOf(const ZMMeshVertex &iVertex) {
    return *reinterpret_cast<const YxVector *>(iVertex.Pos);
}

// Counts reserved space, not used elements: 60 vertices in an array with room for 100 report 100 *
// 32 = 3200 bytes.
template <class T> int Bytes(const XArray<T> &iArray, int iElementSize) {
    return iArray.Capacity() * iElementSize;
}

} // namespace

ZM_DEFINE_CLASS(ZMMesh, ZMCID_MESH, "Mesh");

void ZMMesh::Register() {
    // Groups and channels hold plain material pointers, so the class asks to be notified about
    // materials.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MATERIAL);
    ZMClassRegisterDefaultOptions(m_ClassID, kDefaultOptions);
}

const char *ZMMesh::GetDependencies(int iOption, int iMode) {
    // Option 0 is the single dependency, and it has a name only in the modes for which
    // GetDependenciesCount returns 1. The two must be changed together.
    return iOption == 0 && GetDependenciesCount(iMode) ? "Material" : nullptr;
}

int ZMMesh::GetDependenciesCount(int iMode) {
    // The comparison result serves as the count: 1 for copy, delete and save, 0 for other modes.
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE;
}

// Object operations.

void ZMMesh::Show(ZM_OBJECT_SHOWOPTION iShow) {
    // Mirrors the shown state into the mesh's own flag word; SetFlags carries it the other way,
    // from the mesh flag to the object flag.
    ZMBeObject::Show(iShow);
    if (iShow & ZMSHOW)
        m_Flags |= YXMESH_VISIBLE;
    else
        m_Flags &= ~YXMESH_VISIBLE;
}

void ZMMesh::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    // Hands the materials of groups and channels to the file along with the mesh, skipping those
    // without one.
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material)
            ZMFileSaveObject(iFile, m_Groups[g]->m_Material, iFlags);
    for (int c = 0; c < m_Channels.Size(); ++c)
        if (m_Channels[c].Material)
            ZMFileSaveObject(iFile, m_Channels[c].Material, iFlags);
}

void ZMMesh::CheckPreDeletion() {
    ZMBeObject::CheckPreDeletion();
    // The group of a material being deleted goes; its faces have no material.
    for (int g = m_Groups.Size() - 1; g >= 1; --g) {
        // The loop stops at 1 because group 0 is drawn with the default material, whatever its own
        // pointer says. It runs backwards so that a removal cannot disturb groups still to be
        // checked.
        ZMMaterial *material = m_Groups[g]->m_Material;
        if (material && (material->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            RemoveGroup(g);
    }
    // Backwards again, since RemoveChannel closes the gap by moving later channels down.
    for (int c = m_Channels.Size() - 1; c >= 0; --c)
        if (m_Channels[c].Material && (m_Channels[c].Material->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            ZMMesh::RemoveChannel(c);
}

int ZMMesh::GetMemoryOccupation() {
    // Adds the element storage of each array to the fixed size of the mesh, on top of what the
    // base class reports. Optional parts such as weights and the progressive record count only
    // when present.
    int bytes = ZMBeObject::GetMemoryOccupation() + kMeshSize + Bytes(m_Vertices, kVertexSize) +
                Bytes(m_Colors, kColorSize) + Bytes(m_Faces, kFaceSize) + Bytes(m_FaceIndices, kIndexSize) +
                Bytes(m_Lines, kIndexSize) + Bytes(m_BlendData, kBlendSize) +
                Bytes(m_SinglePassChannels, kWordSize);
    if (m_Weights)
        bytes += Bytes(*m_Weights, kWordSize);
    bytes += Bytes(m_Tangents, kVectorSize) + Bytes(m_Binormals, kVectorSize);
    if (m_Progressive)
        bytes += kProgressiveSize + Bytes(m_Progressive->CollapseMap, kWordSize);
    for (int c = 0; c < m_Channels.Size(); ++c) {
        // A channel of 100 vertices at 8 bytes each adds 48 + 800 bytes, plus the reserved space
        // of its two lists if it covers a subset.
        const ZMMeshChannel &channel = m_Channels[c];
        bytes += kChannelSize;
        if (channel.Data)
            bytes += channel.VertexCount * ZMChannelElementSize(channel.Type);
        if (channel.FaceIndices)
            bytes += Bytes(*channel.FaceIndices, kIndexSize);
        if (channel.Vertices)
            bytes += Bytes(*channel.Vertices, kIndexSize);
    }
    for (int g = 0; g < m_Groups.Size(); ++g) {
        const ZMMaterialGroup &group = *m_Groups[g];
        bytes += kGroupSize + Bytes(group.m_Vertices, kIndexSize) + Bytes(group.m_Indices, kIndexSize) +
                 Bytes(group.m_Faces, kWordSize);
    }
    if (m_CallBacks)
        bytes += kCallbackRecordSize + kCallbackEntrySize * (m_CallBacks->GetPreCallBackCapacity() +
                                                             m_CallBacks->GetPostCallBackCapacity());
    return bytes;
}

BOOL ZMMesh::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    // Other classes are answered by the base. For a material the answer comes from groups 1 and up
    // alone, and a null object is never reported as used.
    if (iClass != ZMCID_MATERIAL)
        return ZMBeObject::IsObjectUsed(iObject, iClass);
    for (int g = 1; g < m_Groups.Size(); ++g)
        if (iObject && m_Groups[g]->m_Material == iObject)
            return TRUE;
    return FALSE;
}

ZMERROR ZMMesh::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMBeObject::PrepareCopyDependencies(iContext, iCaller);
    // Materials are prepared only if the context asks for them for meshes. Otherwise the copy goes
    // on sharing the materials of its source.
    if (result != ZMERR_OK || !(iContext.GetClassDependencies(ZMCID_MESH) & kMaterial))
        return result;
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material)
            m_Groups[g]->m_Material->PrepareCopyDependencies(iContext, TRUE);
    for (int c = 0; c < m_Channels.Size(); ++c)
        if (m_Channels[c].Material)
            m_Channels[c].Material->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMMesh::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::RemapDependencies(iContext);
    // Tests the same bit as PrepareCopyDependencies, so pointers are remapped only where the
    // materials were prepared for copying as well.
    if (result != ZMERR_OK || !(iContext.GetClassDependencies(ZMCID_MESH) & kMaterial))
        return result;
    // Each pointer is replaced by whatever the context returns for it. The cast is unchecked and
    // relies on a material being mapped to a material.
    for (int g = 0; g < m_Groups.Size(); ++g)
        m_Groups[g]->m_Material = static_cast<ZMMaterial *>(iContext.Remap(m_Groups[g]->m_Material));
    for (int c = 0; c < m_Channels.Size(); ++c)
        m_Channels[c].Material = static_cast<ZMMaterial *>(iContext.Remap(m_Channels[c].Material));
    return ZMERR_OK;
}

void ZMMesh::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    ZMBeObject::AddToScene(iScene, iDependencies);
    // The switch sits in the loop condition, so without iDependencies only the mesh itself is
    // added.
    for (int g = 0; iDependencies && g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material)
            m_Groups[g]->m_Material->AddToScene(iScene, TRUE);
}

ZMERROR ZMMesh::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    // The base result is the one returned; what the materials report is ignored.
    ZMERROR result = ZMBeObject::RemoveFromScene(iScene, iDependencies);
    for (int g = 0; iDependencies && g < m_Groups.Size(); ++g)
        if (m_Groups[g]->m_Material)
            m_Groups[g]->m_Material->RemoveFromScene(iScene, TRUE);
    return result;
}

// Flags and modes.

void ZMMesh::SetTransparent(BOOL iTransparent) {
    if (iTransparent)
        m_Flags |= YXMESH_FORCETRANSPARENCY;
    else
        m_Flags &= ~YXMESH_FORCETRANSPARENCY;
}

void ZMMesh::SetWrapMode(YXTEXTURE_WRAPMODE iMode) {
    // Both bits are cleared first so that a mode naming one axis also switches the other off.
    m_Flags &= ~(YXMESH_WRAPU | YXMESH_WRAPV);
    if (iMode & YXTEXTURE_WRAPU)
        m_Flags |= YXMESH_WRAPU;
    if (iMode & YXTEXTURE_WRAPV)
        m_Flags |= YXMESH_WRAPV;
}

YXTEXTURE_WRAPMODE ZMMesh::GetWrapMode() const {
    int mode = 0;
    if (m_Flags & YXMESH_WRAPU)
        mode |= YXTEXTURE_WRAPU;
    if (m_Flags & YXMESH_WRAPV)
        mode |= YXTEXTURE_WRAPV;
    return YXTEXTURE_WRAPMODE(mode);
}

void ZMMesh::SetLitMode(YXMESH_LITMODE iMode) {
    // The flag stores the prelit state, so a cleared bit means lit, and any mode other than
    // YX_LITMESH counts as prelit.
    if (iMode == YX_LITMESH)
        m_Flags &= ~YXMESH_PRELITMODE;
    else
        m_Flags |= YXMESH_PRELITMODE;
    Changed();
}

void ZMMesh::SetFlags(ZMDWORD iFlags) {
    // XOR leaves just the bits that differ, so the costly steps below run on a real change and not
    // on every call. The whole word is replaced, so callers should start from the current flags to
    // keep the state bits stored in it.
    const ZMDWORD changed = m_Flags ^ iFlags;
    if (changed & (YXMESH_GENTANSPACE | YXMESH_USECOLORANDNORMAL)) {
        Changed();
        m_FormatStamp = 0xFFFFFFFF;
    }
    // Assigned before the tangent step so that BuildTangentSpace runs with the new flags in place.
    m_Flags = iFlags;
    if ((changed & YXMESH_GENTANSPACE) && (iFlags & YXMESH_GENTANSPACE))
        BuildTangentSpace();
    else if (changed & YXMESH_GENTANSPACE) {
        m_Tangents.Clear();
        m_Binormals.Clear();
    }
    // Keeps the object's visibility in step with the mesh flag, as Show does in the other
    // direction.
    if (iFlags & YXMESH_VISIBLE)
        ModifyObjectFlags(ZM_OBJECT_VISIBLE, 0);
    else
        ModifyObjectFlags(0, ZM_OBJECT_VISIBLE);
}

// Vertices.

void ZMMesh::VertexMove() {
    // Must follow every change of positions: it drops the flag that marks the bounding values as
    // current and records that positions need to reach the device buffers again.
    m_Flags &= ~YXMESH_BOUNDINGUPTODATE;
    m_Flags |= YXMESH_POS_CHANGED;
    m_FramesSinceRefill = 0;
}

void ZMMesh::NormalChanged() {
    // Normals written from outside no longer count as generated ones, so that flag goes too.
    m_Flags &= ~YXMESH_GENNORMALS;
    m_Flags |= YXMESH_NORMAL_CHANGED;
    m_FramesSinceRefill = 0;
}

void ZMMesh::ColorChanged() {
    m_Flags |= YXMESH_COLOR_CHANGED;
    m_FramesSinceRefill = 0;
}

void ZMMesh::SetVertexColor(int iIndex, ZMDWORD iColor) {
    // The test is against the colour array, which is separate from the vertex array.
    if (iIndex < 0 || iIndex >= m_Colors.Size())
        return;
    m_Colors[iIndex].Diffuse = iColor;
    ColorChanged();
}

void ZMMesh::SetVertexSpecularColor(int iIndex, ZMDWORD iColor) {
    if (iIndex < 0 || iIndex >= m_Colors.Size())
        return;
    m_Colors[iIndex].Specular = iColor;
    ColorChanged();
}

void ZMMesh::SetVertexNormal(int iIndex, const YxVector *iNormal) {
    if (iIndex < 0 || iIndex >= m_Vertices.Size() || !iNormal)
        return;
    // The vector is stored as given, without being normalised.
    memcpy(m_Vertices[iIndex].Normal, &iNormal->x, sizeof(m_Vertices[iIndex].Normal));
    NormalChanged();
}

void ZMMesh::SetVertexPosition(int iIndex, const YxVector *iPosition) {
    if (iIndex < 0 || iIndex >= m_Vertices.Size() || !iPosition)
        return;
    PositionOf(m_Vertices[iIndex]) = *iPosition;
    VertexMove();
}

void *ZMMesh::GetColorsPtr(ZMDWORD *oStride) {
    // The stride is filled in even when there are no colours and null is returned. Step from one
    // entry to the next by the stride, not by the size of a colour, and call ColorChanged after
    // writing.
    if (oStride)
        *oStride = sizeof(ZMMeshColor);
    return m_Colors.Size() ? &m_Colors[0].Diffuse : nullptr;
}

void *ZMMesh::GetSpecularColorsPtr(ZMDWORD *oStride) {
    if (oStride)
        *oStride = sizeof(ZMMeshColor);
    return m_Colors.Size() ? &m_Colors[0].Specular : nullptr;
}

void *ZMMesh::GetNormalsPtr(ZMDWORD *oStride) {
    if (oStride)
        *oStride = sizeof(ZMMeshVertex);
    return m_Vertices.Size() ? m_Vertices[0].Normal : nullptr;
}

void *ZMMesh::GetPositionsPtr(ZMDWORD *oStride) {
    // Positions are interleaved with the other vertex fields, so the stride is that of a whole
    // vertex. Writing through this pointer notifies nobody; VertexMove has to follow.
    if (oStride)
        *oStride = sizeof(ZMMeshVertex);
    return m_Vertices.Size() ? m_Vertices[0].Pos : nullptr;
}

ZMDWORD ZMMesh::GetVertexColor(int iIndex) const {
    // An index out of range reads as 0, which cannot be told from a stored 0.
    return iIndex >= 0 && iIndex < m_Colors.Size() ? m_Colors[iIndex].Diffuse : 0;
}

ZMDWORD ZMMesh::GetVertexSpecularColor(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Colors.Size() ? m_Colors[iIndex].Specular : 0;
}

void ZMMesh::GetVertexNormal(int iIndex, YxVector *oNormal) const {
    // A bad index leaves the output vector as the caller had it.
    if (iIndex >= 0 && iIndex < m_Vertices.Size() && oNormal)
        memcpy(&oNormal->x, m_Vertices[iIndex].Normal, sizeof(m_Vertices[iIndex].Normal));
}

void ZMMesh::GetVertexPosition(int iIndex, YxVector *oPosition) const {
    if (iIndex >= 0 && iIndex < m_Vertices.Size() && oPosition)
        *oPosition = PositionOf(m_Vertices[iIndex]);
}

// Writes the matrix into the vertices themselves: positions first, then normals, and the move
// notification last, once both are final.
void ZMMesh::BakeTransform(const YxMatrix &iMatrix) {
    ZMDWORD stride = 0;
    if (void *positions = GetModifierVertices(&stride)) {
        // Source and destination are the same column, so the positions are transformed in place.
        const YxStridedData column(positions, int(stride));
        // Every vertex of a progressive mesh, not only the level's.
        Yx3DMultiplyMatrixVectorStrided(column, column, iMatrix,
                                        IsPM() ? GetVertexCount() : GetModifierVertexCount());
    }
    const BOOL patch = GetClassID() == ZMCID_PATCHMESH;
    // A prelit mesh that is not a patch keeps its normals as they are.
    if (GetLitMode() == YX_LITMESH || patch) {
        for (int i = 0; i < m_Vertices.Size(); ++i) {
            YxVector normal;
            GetVertexNormal(i, &normal);
            // Only the rotational part is applied. A scale in the matrix would alter the length,
            // hence the normalising that follows.
            Yx3DRotateVector(&normal, iMatrix, &normal);
            // A normal never set stays null rather than becoming NaN.
            if (normal.SquareMagnitude() > 0.0f)
                normal.Normalize();
            memcpy(m_Vertices[i].Normal, &normal.x, sizeof(m_Vertices[i].Normal));
        }
        NormalChanged();
    }
    ModifierVertexMove(patch, TRUE);
}

// Faces.

void ZMMesh::UpdateFaceNormals() {
    // The normal is the cross product of the two edges leaving the first corner. For (0,0,0),
    // (2,0,0), (0,3,0) it is (0,0,6), stored as (0,0,1); swapping the last two corners turns it
    // round. A triangle without area keeps the null vector instead of dividing by zero.
    for (int f = 0; f < m_Faces.Size(); ++f) {
        const YxVector &a = PositionOf(m_Vertices[m_FaceIndices[3 * f]]);
        YxVector normal = CrossProduct(PositionOf(m_Vertices[m_FaceIndices[3 * f + 1]]) - a,
                                       PositionOf(m_Vertices[m_FaceIndices[3 * f + 2]]) - a);
        if (normal.SquareMagnitude() > 0.0f)
            normal.Normalize();
        memcpy(m_Faces[f].Normal, &normal.x, sizeof(m_Faces[f].Normal));
    }
    m_Flags |= YXMESH_FACENORMALSVALID;
}

const YxVector &ZMMesh::GetFaceNormal(int iFace) {
    if (iFace < 0 || iFace >= m_Faces.Size())
        return kZero;
    // Normals are computed on demand and for all faces at once, so the first request after an
    // invalidation bears the whole cost.
    if (!(m_Flags & YXMESH_FACENORMALSVALID))
        UpdateFaceNormals();
    return *reinterpret_cast<const YxVector *>(m_Faces[iFace].Normal);
}

void *ZMMesh::GetFaceNormalsPtr(ZMDWORD *oStride) {
    if (oStride)
        *oStride = sizeof(ZMMeshFace);
    if (m_Faces.Size() == 0)
        return nullptr;
    if (!(m_Flags & YXMESH_FACENORMALSVALID))
        UpdateFaceNormals();
    // The face array itself is returned as the normals, which relies on Normal standing at the
    // start of ZMMeshFace.
    return m_Faces.Begin();
}

const YxVector &ZMMesh::GetFaceVertex(int iFace, int iVertex) {
    if (iFace < 0 || iFace >= m_Faces.Size() || iVertex < 0 || iVertex > 2)
        return kZero;
    // Three index entries make a face, so corner 2 of face 4 is entry 14.
    return PositionOf(m_Vertices[m_FaceIndices[3 * iFace + iVertex]]);
}

// Lines.

BOOL ZMMesh::SetLineCount(int iCount) {
    if (iCount < 0)
        return FALSE;
    // Reserves room for one line more than asked: 5 lines take 10 entries out of 12 reserved.
    m_Lines.Reserve(2 * (iCount + 1));
    m_Lines.Resize(2 * iCount);
    return TRUE;
}

void ZMMesh::SetLine(int iLine, int iV0, int iV1) {
    if (iLine < 0 || iLine >= GetLineCount())
        return;
    // Both ends are checked before either is written, so a refused line never ends up half
    // changed.
    for (int vertex : {iV0, iV1})
        if (vertex < 0 || vertex >= m_Vertices.Size())
            return;
    m_Lines[2 * iLine] = WORD(iV0);
    m_Lines[2 * iLine + 1] = WORD(iV1);
}

void ZMMesh::GetLine(int iLine, int *oV0, int *oV1) const {
    if (iLine < 0 || iLine >= GetLineCount())
        return;
    // Either output may be null if the caller wants only one end.
    if (oV0)
        *oV0 = m_Lines[2 * iLine];
    if (oV1)
        *oV1 = m_Lines[2 * iLine + 1];
}

int ZMMesh::CreateLineStrip(int iStartingLine, int iCount, int iStartingVertex) {
    for (int i = 0; i < iCount; ++i)
        SetLine(iStartingLine + i, iStartingVertex + i, iStartingVertex + i + 1);
    return iStartingLine + iCount;
}

// Bounding values.

void ZMMesh::ComputeBounds() {
    // The flag and the zero values are set before the empty test, so a mesh without vertices also
    // ends with valid bounds.
    m_Flags |= YXMESH_BOUNDINGUPTODATE;
    m_BaryCenter = YxVector();
    m_Radius = 0.0f;
    m_LocalBox = YxBbox(YxVector(), YxVector());
    const int count = m_Vertices.Size();
    if (count == 0)
        return;
    // Starts from the first vertex, not from zero, or the box would always include the origin.
    m_LocalBox = YxBbox(PositionOf(m_Vertices[0]), PositionOf(m_Vertices[0]));
    YxVector sum;
    for (int i = 0; i < count; ++i) {
        const YxVector &p = PositionOf(m_Vertices[i]);
        m_LocalBox.Min = Minimize(m_LocalBox.Min, p);
        m_LocalBox.Max = Maximize(m_LocalBox.Max, p);
        sum += p;
    }
    // This is the mean of the vertices, not the middle of the box: x values 0, 0 and 3 give 1,
    // while the box centre is 1.5.
    m_BaryCenter = sum * (1.0f / float(count));
    float largest = 0.0f;
    // A second pass is needed because distances are measured from the mean, known only now.
    // Squares are compared so that a single root suffices; with the x values above the largest is
    // 4 and the radius 2.
    for (int i = 0; i < count; ++i) {
        const float distance = SquareMagnitude(PositionOf(m_Vertices[i]) - m_BaryCenter);
        if (distance > largest)
            largest = distance;
    }
    m_Radius = std::sqrt(largest);
}

float ZMMesh::GetRadius() {
    // Refreshes the bounds before reading them, as the two getters below do, so m_Radius should
    // not be read directly after a move.
    UpdateBounds();
    return m_Radius;
}

const YxBbox &ZMMesh::GetLocalBox() {
    UpdateBounds();
    return m_LocalBox;
}

void ZMMesh::GetBaryCenter(YxVector *oCenter) {
    UpdateBounds();
    if (oCenter)
        *oCenter = m_BaryCenter;
}

// Weights.

void ZMMesh::SetVertexWeightsCount(int iCount) {
    // Zero or less drops the array altogether, after which every weight reads as 0 and writes are
    // ignored.
    if (iCount <= 0) {
        delete m_Weights;
        m_Weights = nullptr;
        return;
    }
    if (!m_Weights)
        m_Weights = new XArray<float>;
    m_Weights->Resize(iCount);
}

float ZMMesh::GetVertexWeight(int iIndex) const {
    return m_Weights && iIndex >= 0 && iIndex < m_Weights->Size() ? (*m_Weights)[iIndex] : 0.0f;
}

void ZMMesh::SetVertexWeight(int iIndex, float iWeight) {
    if (m_Weights && iIndex >= 0 && iIndex < m_Weights->Size())
        (*m_Weights)[iIndex] = iWeight;
}

// Callbacks.

ZMCallbackRecord &ZMMesh::CallBacks() {
    // The record is created on first use. Meshes without callbacks keep a null pointer, which
    // Render tests to take its short path.
    if (!m_CallBacks)
        m_CallBacks = new ZMCallbackRecord(ZMCallbackKind::Mesh);
    return *m_CallBacks;
}

BOOL ZMMesh::AddPreRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument, BOOL iTemporary) {
    return CallBacks().AddPreCallBack(iFunction, iArgument, TemporaryFlags(iTemporary), m_RenderManager);
}

BOOL ZMMesh::RemovePreRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    // Removing never creates a record; without one there is nothing to remove.
    return m_CallBacks ? m_CallBacks->RemovePreCallBack(iFunction, iArgument) : FALSE;
}

BOOL ZMMesh::AddPostRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument, BOOL iTemporary) {
    return CallBacks().AddPostCallBack(iFunction, iArgument, TemporaryFlags(iTemporary), m_RenderManager);
}

BOOL ZMMesh::RemovePostRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    return m_CallBacks ? m_CallBacks->RemovePostCallBack(iFunction, iArgument) : FALSE;
}

BOOL ZMMesh::SetRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    // A null function is refused and leaves the current callback in place;
    // SetDefaultRenderCallBack is the way to take it off.
    return iFunction ? CallBacks().SetRenderCallBack(iFunction, iArgument) : FALSE;
}

void ZMMesh::SetDefaultRenderCallBack() {
    if (m_CallBacks)
        m_CallBacks->RemoveRenderCallBack();
}

void ZMMesh::RemoveAllCallbacks() {
    if (!m_CallBacks)
        return;
    // The manager may still list this record for its temporary callbacks, so it has to forget the
    // record before it is released.
    if (m_RenderManager)
        m_RenderManager->RemoveTemporaryCallBacks(m_CallBacks);
    ZMCallbackRecord::Release(m_CallBacks);
}
