// The 3D entity's state chunk: meshes, animations, flags, the world matrix,
// the parent and the render priority, and the sections older versions wrote.
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

namespace {

// Section identifiers.
constexpr DWORD kChunkAnimations = 0x2000;
constexpr DWORD kChunkMeshes = 0x4000;
constexpr DWORD kChunkOldParent = 0x8000;
constexpr DWORD kChunkOldFlags = 0x10000;
constexpr DWORD kChunkOldMatrix = 0x20000;
constexpr DWORD kChunkTransform = 0x100000;
constexpr DWORD kChunkSkin = 0x200000;
constexpr int kSavedInfluences = 4;

// Save flags this class writes for; without a file and without any of
// them the behavioral object's chunk is all there is.
constexpr ZMDWORD kOwnSaveFlags = 0x3ff000;
// Save flag that puts the children into the file.
constexpr ZMDWORD kSaveChildren = 0x40000;

// What a load takes of the stored flags: never the reserved bit nor the
// last-frame tracking, whose matrix is not stored.
constexpr ZMDWORD kLoadedFlags = 0xffffefdf;
// ... of the stored moveable flags: no cache, box, alignment, inverse,
// independence, stencil or frame-tracking bit.
constexpr ZMDWORD kLoadedMoveableFlags = 0xbb3dbfeb;
constexpr ZMDWORD kOlderLoadedMoveableFlags = 0xff3f00eb;
constexpr int kFirstPriority = 10000;
constexpr ZMDWORD kZBufferOnlyFlags = YX_MOVEABLE_ZBUFONLY | YX_MOVEABLE_RENDERFIRST;

void SwitchFlag(ZMDWORD &ioFlags, ZMDWORD iFlag, BOOL iOn) {
    ioFlags = iOn ? ioFlags | iFlag : ioFlags & ~iFlag;
}

// A matrix that mirrors space: its first three rows form a left-handed frame.
BOOL IsIndirect(const YxMatrix &iMatrix) {
    const YxVector r0(iMatrix[0].x, iMatrix[0].y, iMatrix[0].z);
    const YxVector r1(iMatrix[1].x, iMatrix[1].y, iMatrix[1].z);
    const YxVector r2(iMatrix[2].x, iMatrix[2].y, iMatrix[2].z);
    return DotProduct(CrossProduct(r0, r1), r2) < 0.0f;
}

// The stored list, each object once (a repeated neighbour is skipped too).
// References to objects of another class are dropped.
void FillWithoutRepeats(XObjectPointerArray &oArray, ZMContext *iContext, ZMStateChunk *iChunk,
                        ZM_CLASSID iClass) {
    const XObjectPointerArray *read = iChunk->ReadObjectArrayShared(iContext);
    oArray.Resize(0);
    if (!read)
        return;
    const XObjectPointerArray &stored = *read;
    if (oArray.Capacity() < stored.Size())
        oArray.Reserve(stored.Size());
    for (int i = 0; i < stored.Size(); ++i) {
        if (!ZMIsChildClassOf(stored[i], iClass) || (i > 0 && stored[i] == stored[i - 1]))
            continue;
        oArray.AddIfNotHere(stored[i]);
    }
}

} // namespace

void ZM3dEntity::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMRenderObject::PreSave(iFile, iFlags);
    if (GetClassID() != ZMCID_CURVE)
        for (int i = 0; i < m_Meshes.Size(); ++i)
            ZMFileSaveObject(iFile, m_Meshes[i], iFlags);
    // The skin rebuilds the positions: the mesh need not store them.
    if (m_Skin && m_CurrentMesh)
        m_CurrentMesh->SetFlags(m_CurrentMesh->GetFlags() | YXMESH_PROCEDURALPOS);
    if (m_Animations)
        for (int i = 0; i < m_Animations->Size(); ++i)
            ZMFileSaveObject(iFile, (*m_Animations)[i], iFlags);
    if (iFlags & kSaveChildren)
        for (int i = 0; i < m_Children.Size(); ++i)
            ZMFileSaveObject(iFile, m_Children[i], 0xFFFFFFFF);
}

ZMStateChunk *ZM3dEntity::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    SaveMeshes(chunk);
    if (m_Animations && m_Animations->Size() > 0) {
        chunk->WriteIdentifier(kChunkAnimations);
        ZMSaveObjects(*m_Animations, chunk);
    }
    SaveTransform(chunk);
    if (m_Skin) {
        if (m_Skin->InfluencesPerVertex() == 0)
            m_Skin->PrepareInfluences(kSavedInfluences);
        m_Skin->Save(chunk, m_CurrentMesh);
    }
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

void ZM3dEntity::SaveMeshes(ZMStateChunk *iChunk) {
    if (GetClassID() == ZMCID_CURVE || (!m_CurrentMesh && m_Meshes.Size() == 0))
        return;
    iChunk->WriteIdentifier(kChunkMeshes);
    iChunk->WriteObject(m_CurrentMesh);
    ZMSaveObjects(m_Meshes, iChunk);
}

void ZM3dEntity::SaveTransform(ZMStateChunk *iChunk) {
    const int priority = GetZOrder();
    SwitchFlag(m_Flags, ZM_3DENTITY_PARENTVALID, m_Parent != nullptr);
    SwitchFlag(m_Flags, ZM_3DENTITY_PLACEVALID, GetReferencePlace() != nullptr);
    SwitchFlag(m_Flags, ZM_3DENTITY_ZORDERVALID, priority != 0);
    iChunk->WriteIdentifier(kChunkTransform);
    iChunk->WriteDword(m_Flags);
    iChunk->WriteInt(int(MoveableFlagsNow()));
    for (int row = 0; row < 4; ++row)
        iChunk->WriteVector(YxVector(m_World[row].x, m_World[row].y, m_World[row].z));
    if (m_Flags & ZM_3DENTITY_PLACEVALID)
        iChunk->WriteObject(GetReferencePlace());
    if (m_Flags & ZM_3DENTITY_PARENTVALID)
        iChunk->WriteObject(m_Parent);
    if (m_Flags & ZM_3DENTITY_ZORDERVALID)
        iChunk->WriteInt(priority);
}

ZMERROR ZM3dEntity::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMRenderObject::Load(iChunk, iFile);
    const BOOL keepZBufferOnly = KeepsZBufferOnly(iFile);
    const BOOL worldAligned = (m_MoveableFlags & YX_MOVEABLE_WORLDALIGNED) != 0;
    YxMatrix matrix;
    matrix.SetIdentity();
    LoadAnimations(iChunk);
    LoadMeshes(iChunk);
    if (iChunk->SeekIdentifier(kChunkTransform))
        LoadTransform(iChunk, worldAligned, matrix);
    else
        LoadOlderTransform(iChunk, worldAligned, matrix);
    if (AppliesLoadedMatrix(iFile, worldAligned))
        SetWorldMatrix(matrix, TRUE);
    if (iChunk->SeekIdentifier(kChunkSkin))
        CreateSkin()->Load(iChunk, m_Context);
    // A portal being edited shows as a unit box.
    if ((m_Flags & ZM_3DENTITY_PORTAL) && (m_ObjectFlags & ZM_OBJECT_INTERFACEOBJ)) {
        const YxBbox unit(YxVector(-1.0f, -1.0f, -1.0f), YxVector(1.0f, 1.0f, 1.0f));
        SetBoundingBox(&unit, TRUE);
    }
    if (keepZBufferOnly)
        ModifyMoveableFlags(kZBufferOnlyFlags, 0);
    return ZMERR_OK;
}

// A saved state restored without a file keeps an entity drawn into the
// depth buffer only, as the "ZBuffer Only" attribute asks.
BOOL ZM3dEntity::KeepsZBufferOnly(ZMFile *iFile) const {
    if (iFile || (m_MoveableFlags & kZBufferOnlyFlags) != kZBufferOnlyFlags || !m_Context)
        return FALSE;
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    return attributes && HasAttribute(attributes->GetAttributeTypeByName("ZBuffer Only"));
}

// Without a file the meshes of a world-aligned entity carry its placement,
// unless the scene keeps the mesh's own initial state.
BOOL ZM3dEntity::AppliesLoadedMatrix(ZMFile *iFile, BOOL iWorldAligned) const {
    if (iFile || !iWorldAligned)
        return TRUE;
    ZMScene *scene = m_CurrentMesh && m_Context ? m_Context->GetCurrentScene() : nullptr;
    return scene && scene->GetObjectInitialValue(m_CurrentMesh);
}

void ZM3dEntity::LoadAnimations(ZMStateChunk *iChunk) {
    if (!iChunk->SeekIdentifier(kChunkAnimations))
        return;
    if (!m_Animations)
        m_Animations = new XObjectPointerArray;
    FillWithoutRepeats(*m_Animations, m_Context, iChunk, ZMCID_OBJECTANIMATION);
}

void ZM3dEntity::LoadMeshes(ZMStateChunk *iChunk) {
    if (!iChunk->SeekIdentifier(kChunkMeshes))
        return;
    ZMObject *current = iChunk->ReadObject(m_Context);
    FillWithoutRepeats(m_Meshes, m_Context, iChunk, ZMCID_MESH);
    SetCurrentMesh(ZMIsChildClassOf(current, ZMCID_MESH) ? static_cast<ZMMesh *>(current) : nullptr, TRUE);
}

void ZM3dEntity::LoadTransform(ZMStateChunk *iChunk, BOOL iWorldAligned, YxMatrix &oMatrix) {
    SetFlags(iChunk->ReadDword() & kLoadedFlags);
    ZMDWORD moveable = ZMDWORD(iChunk->ReadInt()) & kLoadedMoveableFlags;
    SwitchFlag(moveable, YX_MOVEABLE_WORLDALIGNED, iWorldAligned);
    if (moveable & YX_MOVEABLE_RENDERFIRST)
        SetZOrder(kFirstPriority);
    for (int row = 0; row < 4; ++row) {
        YxVector stored;
        iChunk->ReadVector(stored);
        oMatrix[row] = YxVector4(stored.x, stored.y, stored.z, row == 3 ? 1.0f : 0.0f);
    }
    SwitchFlag(moveable, YX_MOVEABLE_INDIRECTMATRIX, IsIndirect(oMatrix));
    SwitchFlag(moveable, YX_MOVEABLE_VISIBLE, (m_ObjectFlags & ZM_OBJECT_VISIBLE) != 0);
    SwitchFlag(moveable, YX_MOVEABLE_HIERARCHICALHIDE, (m_ObjectFlags & ZM_OBJECT_HIERACHICALHIDE) != 0);
    SetMoveableFlags(moveable);
    // The reference place comes from the parent.
    if (m_Flags & ZM_3DENTITY_PLACEVALID)
        iChunk->ReadObjectID();
    ZMObject *parent = m_Flags & ZM_3DENTITY_PARENTVALID ? iChunk->ReadObject(m_Context) : nullptr;
    SetParent(ZMIsChildClassOf(parent, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(parent) : nullptr, TRUE);
    if (m_Flags & ZM_3DENTITY_ZORDERVALID)
        m_Node.SetPriority(iChunk->ReadInt(), 0);
}

void ZM3dEntity::LoadOlderTransform(ZMStateChunk *iChunk, BOOL iWorldAligned, YxMatrix &oMatrix) {
    ZMObject *parent = iChunk->SeekIdentifier(kChunkOldParent) ? iChunk->ReadObject(m_Context) : nullptr;
    SetParent(ZMIsChildClassOf(parent, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(parent) : nullptr, TRUE);
    if (iChunk->SeekIdentifier(kChunkOldFlags)) {
        SetFlags(iChunk->ReadDword());
        ZMDWORD moveable = iChunk->ReadDword() & kOlderLoadedMoveableFlags;
        SwitchFlag(moveable, YX_MOVEABLE_WORLDALIGNED, iWorldAligned);
        SetMoveableFlags(moveable);
    }
    if (iChunk->SeekIdentifier(kChunkOldMatrix)) {
        iChunk->Skip(1);
        iChunk->ReadMatrix(oMatrix);
        ZMDWORD moveable = MoveableFlagsNow();
        SwitchFlag(moveable, YX_MOVEABLE_INDIRECTMATRIX, IsIndirect(oMatrix));
        SetMoveableFlags(moveable);
    }
}
