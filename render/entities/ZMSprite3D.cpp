/*
 * Keeps a flat textured rectangle as a local box with zero depth and handles its sizing, render
 * tests, copying and saving. The box is the sole store of the size, so size and offset changes go
 * through one rebuild that also marks the world box stale. The world box is recomputed from the
 * world matrix when next asked for. Copying first shares the source's material pointer, and the
 * remap step then replaces it. Save and Load go through the same fields in the same order, so a
 * change to one needs the matching change in the other.
 */
#include "render/entities/ZMSprite3D.h"

#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"

namespace {

// A bit in the dependency mask, matching option index 0 in GetDependencies;
// PrepareCopyDependencies tests it.
constexpr ZMDWORD kMaterialOption = 1;
// When saving without a file, at least one of these bits must be set for the sprite's own data to
// be written.
constexpr ZMDWORD kOwnSaveFlags = 0xFC00000;
constexpr DWORD kChunkSprite = 0x400000;

BOOL HasMaterialOption(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE;
}

} // namespace

ZM_DEFINE_CLASS(ZMSprite3D, ZMCID_SPRITE3D, "3D Sprite");

void ZMSprite3D::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MATERIAL);
    ZMClassRegisterDefaultDependencies(m_ClassID, kMaterialOption, ZM_DEPENDENCIES_COPY);
}

const char *ZMSprite3D::GetDependencies(int iOption, int iMode) {
    return HasMaterialOption(iMode) && iOption == 0 ? "Material" : nullptr;
}

int ZMSprite3D::GetDependenciesCount(int iMode) {
    return HasMaterialOption(iMode) ? 1 : 0;
}

ZMSprite3D::ZMSprite3D(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    LocalBox().SetCorners(YxVector(-1.0f, -1.0f, 0.0f), YxVector(1.0f, 1.0f, 0.0f));
}

// The rectangle.

void ZMSprite3D::BuildBox(const Yx2DVector &iSize) {
    // The offset counts in half sizes. With size (4, 2) and offset (1, 1), min is (0, 0) and max
    // is (4, 2); with offset (0, 0) they are (-2, -1) and (2, 1).
    const YxVector min((m_Offset.x - 1.0f) * iSize.x * 0.5f, (m_Offset.y - 1.0f) * iSize.y * 0.5f, 0.0f);
    const YxVector max((m_Offset.x + 1.0f) * iSize.x * 0.5f, (m_Offset.y + 1.0f) * iSize.y * 0.5f, 0.0f);
    LocalBox().SetCorners(min, max);
    // Without clearing this flag, UpdateBox would return early and keep the old world box.
    ModifyMoveableFlags(0, YX_MOVEABLE_UPTODATE);
    GetSceneGraphNode()->InvalidateBox(TRUE);
}

void ZMSprite3D::SetSize(const Yx2DVector &iSize) {
    BuildBox(iSize);
}

void ZMSprite3D::GetSize(Yx2DVector &oSize) {
    const YxBbox &box = LocalBox();
    oSize = Yx2DVector(box.Max.x - box.Min.x, box.Max.y - box.Min.y);
}

void ZMSprite3D::SetOffset(const Yx2DVector &iOffset) {
    Yx2DVector size;
    // Read before the offset changes, though the extent does not depend on it: the offset shifts
    // both corners equally.
    GetSize(size);
    m_Offset = iOffset;
    BuildBox(size);
}

void ZMSprite3D::UpdateBox(BOOL iWorld) {
    // A local-only request has nothing to do, since BuildBox already keeps the local box current.
    if ((GetMoveableFlags() & YX_MOVEABLE_UPTODATE) || !iWorld)
        return;
    WorldBox().TransformFrom(LocalBox(), GetWorldMatrix());
    ModifyMoveableFlags(YX_MOVEABLE_UPTODATE | YX_MOVEABLE_BOXVALID, 0);
}

BOOL ZMSprite3D::SetBoundingBox(const YxBbox *, BOOL) {
    return TRUE;
}

BOOL ZMSprite3D::NeedsRendering() {
    return (GetMoveableFlags() & YX_MOVEABLE_VISIBLE) && m_Material;
}

BOOL ZMSprite3D::RendersLast() {
    // The render-first flag wins over a transparent material.
    if ((GetMoveableFlags() & YX_MOVEABLE_RENDERFIRST) || !m_Material)
        return FALSE;
    return m_Material->IsAlphaTransparent();
}

// Object operations.

void ZMSprite3D::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZM3dEntity::PreSave(iFile, iFlags);
    ZMFileSaveObject(iFile, m_Material, iFlags);
}

void ZMSprite3D::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    // Drops the pointer while the material still exists, so that it does not dangle after the
    // deletion.
    if (m_Material && (m_Material->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_Material = nullptr;
}

int ZMSprite3D::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + int(sizeof(ZMSprite3D) - sizeof(ZM3dEntity));
}

BOOL ZMSprite3D::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iObject && iObject == m_Material)
        return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMSprite3D::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZM3dEntity::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    if (m_Material && (iContext.GetClassDependencies(ZMCID_SPRITE3D) & kMaterialOption))
        m_Material->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMSprite3D::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    // After CopyFrom the pointer is still the source's material; the context decides which one the
    // copy ends up with.
    SetMaterial(static_cast<ZMMaterial *>(iContext.Remap(m_Material)));
    return ZMERR_OK;
}

ZMERROR ZMSprite3D::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_SPRITE3D))
        return ZMERR_OK;
    ZMSprite3D *source = static_cast<ZMSprite3D *>(iSource);
    // Box and offset are copied together because the box corners already include the offset.
    m_Material = source->m_Material;
    LocalBox() = source->LocalBox();
    m_Offset = source->m_Offset;
    m_UVMapping = source->m_UVMapping;
    m_Mode = source->m_Mode;
    return ZMERR_OK;
}

// Persistence.

ZMStateChunk *ZMSprite3D::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    const YxBbox &box = LocalBox();
    chunk->WriteIdentifier(kChunkSprite);
    chunk->WriteDword(DWORD(m_Mode));
    // Half extents are stored: a width of 4 is written as 2, and Load doubles it.
    chunk->WriteFloat((box.Max.x - box.Min.x) * 0.5f);
    chunk->WriteFloat((box.Max.y - box.Min.y) * 0.5f);
    chunk->WriteFloat(m_Offset.x);
    chunk->WriteFloat(m_Offset.y);
    for (float value : {m_UVMapping.left, m_UVMapping.top, m_UVMapping.right, m_UVMapping.bottom})
        chunk->WriteFloat(value);
    chunk->WriteObject(m_Material);
    // The flag is true only for an object of exactly this class, not of a derived one.
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMSprite3D::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    // A chunk without this section is no error; the sprite keeps its current values.
    if (!iChunk->SeekIdentifier(kChunkSprite))
        return ZMERR_OK;
    m_Mode = YXSPRITE3D_TYPE(iChunk->ReadDword());
    const float halfWidth = iChunk->ReadFloat();
    const float halfHeight = iChunk->ReadFloat();
    // Must come before SetOffset, which takes the size back from the box. For a stored half width
    // of 2 and offset x of 1, a new sprite's box first spans -2 to 2, then 0 to 4.
    SetSize(Yx2DVector(halfWidth * 2.0f, halfHeight * 2.0f));
    const float offsetX = iChunk->ReadFloat();
    const float offsetY = iChunk->ReadFloat();
    SetOffset(Yx2DVector(offsetX, offsetY));
    YxRect uv;
    uv.left = iChunk->ReadFloat();
    uv.top = iChunk->ReadFloat();
    uv.right = iChunk->ReadFloat();
    uv.bottom = iChunk->ReadFloat();
    SetUVMapping(uv);
    m_Material = ZMReadObjectOfClass<ZMMaterial>(iChunk, m_Context, ZMCID_MATERIAL);
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
    return ZMERR_OK;
}
