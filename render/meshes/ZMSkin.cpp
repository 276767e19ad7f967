// The skin's records, their sizes and copies, and the bones' box.
#include "foundation/memory/YxAligned.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkinData.h"

#include <cmath>
#include <new>
#include <utility>

namespace {

constexpr int kAlignment = 16;
// Bytes counts with these fixed sizes rather than sizeof, so its result does not follow changes to
// the records' layout.
constexpr int kSkinHeaderBytes = 4;
constexpr int kBoneBytes = 88;
constexpr int kVertexBytes = 32;
constexpr int kPairBytes = 8;
constexpr float kBoxLimit = 1000000.0f;

} // namespace

// Vertex records.

void ZMSkinVertexData::FreeInfluences() {
    // A single influence lives inside the record and must not be deleted. The count is left alone,
    // so the caller has to set it.
    if (m_Influences != &m_Inline)
        delete[] m_Influences;
    m_Influences = nullptr;
}

void ZMSkinVertexData::ResizeInfluences(int iCount) {
    if (iCount < 1) {
        FreeInfluences();
        m_Count = 0;
        return;
    }
    if (iCount == 1) {
        // The surviving pair has to be copied inline before its array is freed.
        if (m_Count > 1)
            m_Inline = m_Influences[0];
        FreeInfluences();
        m_Influences = &m_Inline;
        m_Count = 1;
        return;
    }
    // The new array is filled before the old storage goes, since that is its source. Growing from
    // 1 to 3 keeps pair 0 and sets pairs 1 and 2 to (0, 0).
    ZMSkinInfluence *pairs = new ZMSkinInfluence[iCount];
    for (int i = 0; i < iCount; ++i)
        pairs[i] = i < m_Count ? m_Influences[i] : ZMSkinInfluence{0, 0.0f};
    FreeInfluences();
    m_Influences = pairs;
    m_Count = iCount;
}

// The influence pointer cannot simply be copied, because it may point into the other record's
// inline pair. Resizing to 0 first avoids carrying over old pairs that would be overwritten
// anyway.
ZMSkinVertexData &ZMSkinVertexData::operator=(const ZMSkinVertexData &iOther) {
    if (this == &iOther)
        return *this;
    ResizeInfluences(0);
    ResizeInfluences(iOther.m_Count);
    for (int i = 0; i < m_Count; ++i)
        m_Influences[i] = iOther.m_Influences[i];
    m_RestPosition = iOther.m_RestPosition;
    return *this;
}

// Bubble sort, largest absolute weight first: 0.2, -0.7, 0.1 becomes -0.7, 0.2, 0.1. The strict
// comparison keeps equal weights in order and lets the loop end.
void ZMSkinVertexData::SortInfluences() {
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int i = m_Count - 1; i > 0; --i)
            if (std::fabs(m_Influences[i].Weight) > std::fabs(m_Influences[i - 1].Weight)) {
                std::swap(m_Influences[i], m_Influences[i - 1]);
                swapped = TRUE;
            }
    }
}

// The index must be that of an existing pair: the later pairs move down by one and the last slot
// is dropped.
void ZMSkinVertexData::RemoveInfluence(int i) {
    for (int j = i; j + 1 < m_Count; ++j)
        m_Influences[j] = m_Influences[j + 1];
    ResizeInfluences(m_Count - 1);
}

// The skin.

ZMSkin *ZMSkin::Create() {
    return new ZMSkinData;
}

ZMSkin *ZMSkin::Copy() const {
    return new ZMSkinData(*static_cast<const ZMSkinData *>(this));
}

void *ZMSkin::operator new(size_t iSize) {
    return YxMemoryManager::Instance()->AllocFromPool(iSize);
}

// The virtual destructor makes iSize the size of the actual object, so the block goes back to the
// pool with the size it was requested with.
void ZMSkin::operator delete(void *iBlock, size_t iSize) {
    YxMemoryManager::Instance()->FreeToPool(iSize, iBlock);
}

// The unbound matrix exists from the start, so that a skin without bones
// still blends its unbound vertices.
ZMSkinData::ZMSkinData() {
    m_RestMatrix.SetIdentity();
    m_ReferenceInverse.SetIdentity();
    AllocateBoneMatrices();
}

ZMSkinData::ZMSkinData(const ZMSkinData &iSource)
    : m_RestMatrix(iSource.m_RestMatrix), m_ReferenceInverse(iSource.m_ReferenceInverse),
      m_Bones(iSource.m_Bones) {
    ResizeVertices(iSource.m_VertexCount);
    for (int i = 0; i < m_VertexCount; ++i)
        m_Vertices[i] = iSource.m_Vertices[i];
    if (iSource.m_RestNormals) {
        ResizeRestNormals(m_VertexCount);
        for (int i = 0; i < m_VertexCount; ++i)
            m_RestNormals[i] = iSource.m_RestNormals[i];
    }
    // Blending matrices are not copied but start as identities. The bones must already be in
    // place, since their count sets the number of entries.
    AllocateBoneMatrices();
}

ZMSkinData::~ZMSkinData() {
    YxDeleteAligned(m_BoneMatrices);
    FreeVertices();
    YxDeleteAligned(m_RestNormals);
}

void ZMSkinData::SetRestMatrix(const YxMatrix &iMatrix) {
    m_RestMatrix = iMatrix;
    Yx3DInverseMatrix(m_ReferenceInverse, iMatrix);
}

// Entries of bones without entity stay as the next computation leaves them.
void ZMSkinData::AllocateBoneMatrices() {
    YxDeleteAligned(m_BoneMatrices);
    // The extra entry is the unbound matrix: 3 bones give 4 matrices, and index 3 is the unbound
    // one.
    const int entries = BoneCount() + 1;
    m_BoneMatrices = static_cast<YxMatrix *>(YxNewAligned(sizeof(YxMatrix) * entries, kAlignment));
    for (int i = 0; i < entries; ++i)
        m_BoneMatrices[i].SetIdentity();
}

// Changing the count replaces the matrix buffer, so pointers into it go stale. Influences are not
// rewritten, and the index that names the unbound matrix moves with the count.
void ZMSkinData::ResizeBones(int iCount) {
    if (iCount == BoneCount())
        return;
    if (iCount <= 0)
        std::vector<ZMSkinBoneData>().swap(m_Bones);
    else
        m_Bones.resize(iCount);
    AllocateBoneMatrices();
}

// The records were built by placement new in a raw block, so their destructors must run by hand,
// to free their influence arrays, before the block goes.
void ZMSkinData::FreeVertices() {
    for (int i = 0; i < m_VertexCount; ++i)
        m_Vertices[i].~ZMSkinVertexData();
    YxDeleteAligned(m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

void ZMSkinData::ResizeVertices(int iCount) {
    if (iCount == m_VertexCount)
        return;
    FreeVertices();
    if (iCount <= 0)
        return;
    m_Vertices = static_cast<ZMSkinVertexData *>(YxNewAligned(sizeof(ZMSkinVertexData) * iCount, kAlignment));
    for (int i = 0; i < iCount; ++i)
        new (&m_Vertices[i]) ZMSkinVertexData;
    m_VertexCount = iCount;
}

// The buffer is replaced even when the count stays the same, so earlier normals are lost.
void ZMSkinData::ResizeRestNormals(int iCount) {
    YxDeleteAligned(m_RestNormals);
    m_RestNormals = nullptr;
    if (iCount > 0) {
        m_RestNormals = static_cast<YxVector4 *>(YxNewAligned(sizeof(YxVector4) * iCount, kAlignment));
        for (int i = 0; i < iCount; ++i)
            m_RestNormals[i] = YxVector4();
    }
}

void ZMSkinData::SetRestNormal(int i, const YxVector &iNormal) {
    // The zero w marks a direction, to which a 4D matrix product adds no translation.
    if (m_RestNormals && i >= 0 && i < m_VertexCount)
        m_RestNormals[i] = YxVector4(iNormal.x, iNormal.y, iNormal.z, 0.0f);
}

void ZMSkinData::DiscardMeshBlendData(ZM3dEntity *iEntity) {
    if (ZMMesh *mesh = iEntity ? iEntity->GetCurrentMesh() : nullptr)
        mesh->ClearBlendData();
}

YxBbox ZMSkinData::BoxOfBones(ZM3dEntity *iReference) {
    // The box starts inverted so that the first merged position can set both corners. With no bone
    // that has an entity, it is returned in this state.
    YxBbox box(YxVector(kBoxLimit, kBoxLimit, kBoxLimit), YxVector(-kBoxLimit, -kBoxLimit, -kBoxLimit));
    const YxMatrix *toReference = iReference ? &iReference->GetInverseWorldMatrix() : nullptr;
    for (ZMSkinBoneData &bone : m_Bones) {
        if (!bone.m_Entity)
            continue;
        // Row 3 of a world matrix holds the translation, which is the bone's position.
        const YxVector4 &row = bone.m_Entity->GetWorldMatrix()[3];
        YxVector position(row.x, row.y, row.z);
        if (toReference)
            Yx3DMultiplyMatrixVector(&position, *toReference, &position);
        box.Merge(position);
    }
    return box;
}

// Bone lists count by capacity, not by use. Two bones with room for 10 pairs each and three
// vertices with 2 influences give 4 + 2 * (88 + 80) + 3 * (32 + 16) = 484. Rest normals and
// blending matrices are not included.
int ZMSkinData::Bytes() {
    int bytes = kSkinHeaderBytes;
    for (ZMSkinBoneData &bone : m_Bones)
        bytes += kBoneBytes + kPairBytes * bone.m_Vertices.Capacity();
    for (int i = 0; i < m_VertexCount; ++i)
        bytes += kVertexBytes + kPairBytes * m_Vertices[i].m_Count;
    return bytes;
}

// The interface's operations on the one implementation.

BOOL ZMSkin::UpdateMesh(ZM3dEntity *iOwner, ZM2_3D::ZMRenderContext *iContext) {
    return ZMSkinDataOf(this).Update(iOwner, iContext);
}

void ZMSkin::SetupDriverBlending(ZMRasterizerContext *iContext, ZM3dEntity *iOwner) {
    ZMSkinDataOf(this).SetupDriver(iContext, iOwner);
}

void ZMSkin::PrepareInfluences(int iMax) {
    ZMSkinDataOf(this).Prepare(iMax);
}

void ZMSkin::LimitBones(int iMaxMatrices) {
    ZMSkinDataOf(this).Limit(iMaxMatrices);
}

YxBbox ZMSkin::BoneBox(ZM3dEntity *iReference) {
    return ZMSkinDataOf(this).BoxOfBones(iReference);
}

int ZMSkin::MemorySize() {
    return ZMSkinDataOf(this).Bytes();
}

void ZMSkin::Save(ZMStateChunk *iChunk, ZMMesh *iMesh) {
    // This has to come first, since SaveBlock gets only the chunk and cannot reach the mesh for a
    // rest pose.
    ZMSkinDataOf(this).TakeRestPose(iMesh);
    ZMSkinDataOf(this).SaveBlock(iChunk);
}

void ZMSkin::Load(ZMStateChunk *iChunk, ZMContext *iContext) {
    ZMSkinDataOf(this).LoadBlock(iChunk, iContext);
}
