/*
 * Holds the playing state of an animation and carries it through deletion, copying and saving. The
 * position is kept as a fraction of the length, so frames are worked out when asked for. The
 * character and root pointers are borrowed: CheckPreDeletion drops them when their objects are
 * being deleted, while CopyFrom takes them raw and RemapDependencies then exchanges them for the
 * copy's own. SaveAnimation writes the sections and leaves the chunk open for a derived class,
 * Save finishes it, and Load looks each section up by identifier.
 */
#include "render/animation/ZMAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCharacter.h"

namespace {

// Each value is both the identifier of a section and the bit in the save flags that asks for it,
// so they must stay separate bits, and changing one makes data already saved unreadable.
constexpr DWORD kChunkFlags = 0x10;
constexpr DWORD kChunkLength = 0x40;
constexpr DWORD kChunkRoot = 0x80;
constexpr DWORD kChunkCharacter = 0x100;
constexpr DWORD kChunkStep = 0x200;
// The older flags section: can be interrupted, linked, frame rate.
constexpr int kOlderFlagsSize = 12;

BOOL Dying(ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

} // namespace

ZM_DEFINE_CLASS(ZMAnimation, ZMCID_ANIMATION, "Animation");

void ZMAnimation::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_3DENTITY);
}

ZMAnimation::ZMAnimation(ZMContext *iContext, const char *iName) : ZMSceneObject(iContext, iName) {}

// The result is not wrapped or held at the length. With step 0.5, length 100 and 20 ms at 30
// frames per second it is 50 + 20 * 30 * 0.001 = 50.6; unlinked it is 51 whatever the time.
float ZMAnimation::GetNextFrame(float iDeltaTime) {
    const float frame = m_Step * m_Length;
    if (!(m_Flags & ZMANIMATION_LINKTOFRAMERATE))
        return frame + 1.0f;
    return frame + iDeltaTime * m_FrameRate * 0.001f;
}

void ZMAnimation::LinkToFrameRate(BOOL iLink, float iFps) {
    SwitchFlag(ZMANIMATION_LINKTOFRAMERATE, iLink);
    // The rate is stored even when the link is switched off; GetNextFrame just stops using it.
    m_FrameRate = iFps;
}

ZM3dEntity *ZMAnimation::GetRootEntity() {
    if (!m_RootEntity && ZMIsChildClassOf(this, ZMCID_KEYEDANIMATION))
        static_cast<ZMKeyedAnimation *>(this)->FindRootEntity();
    return m_RootEntity;
}

// Object operations.

void ZMAnimation::CheckPreDeletion() {
    ZMSceneObject::CheckPreDeletion();
    if (Dying(m_Character))
        m_Character = nullptr;
    if (Dying(m_RootEntity))
        m_RootEntity = nullptr;
}

int ZMAnimation::GetMemoryOccupation() {
    return ZMSceneObject::GetMemoryOccupation() + int(sizeof(ZMAnimation) - sizeof(ZMSceneObject));
}

ZMERROR ZMAnimation::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    m_Character = static_cast<ZMCharacter *>(iContext.Remap(m_Character));
    // A root that was not copied is searched again in the copy's own entities.
    ZMObject *root = iContext.Remap(m_RootEntity);
    // Getting the same pointer back means the entity was not part of the copy. With null here,
    // GetRootEntity of a keyed animation starts a new search instead of returning the source's
    // entity.
    m_RootEntity = root == m_RootEntity ? nullptr : static_cast<ZM3dEntity *>(root);
    return ZMERR_OK;
}

ZMERROR ZMAnimation::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_ANIMATION))
        return ZMERR_INVALIDPARAMETER;
    const ZMAnimation *source = static_cast<ZMAnimation *>(iSource);
    m_Character = source->m_Character;
    m_RootEntity = source->m_RootEntity;
    m_Length = source->m_Length;
    m_Step = source->m_Step;
    m_Flags = source->m_Flags;
    m_FrameRate = source->m_FrameRate;
    return ZMERR_OK;
}

// Persistence.

ZMStateChunk *ZMAnimation::SaveAnimation(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMWrapStateChunk(ZMSceneObject::Save(iFile, iFlags), ZMCID_ANIMATION, iFile, FALSE);
    if (!chunk)
        return nullptr;
    // With a file each section is written; without one, only those whose bit is set in iFlags.
    auto writes = [&](DWORD iIdentifier) { return iFile || (iFlags & iIdentifier); };
    if (writes(kChunkFlags)) {
        chunk->WriteIdentifier(kChunkFlags);
        // Load tells the two forms of this section apart by size: these two values make 8 bytes,
        // the older form 12. A third 4-byte value here would be taken for the older form.
        chunk->WriteDword(m_Flags);
        chunk->WriteFloat(m_FrameRate);
    }
    if (writes(kChunkLength)) {
        chunk->WriteIdentifier(kChunkLength);
        chunk->WriteFloat(m_Length);
    }
    if (writes(kChunkRoot)) {
        chunk->WriteIdentifier(kChunkRoot);
        chunk->StartObjectIDSequence(0);
        chunk->WriteObject(m_RootEntity);
    }
    if (writes(kChunkCharacter)) {
        chunk->WriteIdentifier(kChunkCharacter);
        chunk->WriteObject(m_Character);
    }
    if (writes(kChunkStep)) {
        chunk->WriteIdentifier(kChunkStep);
        chunk->WriteFloat(m_Step);
    }
    return chunk;
}

ZMStateChunk *ZMAnimation::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = SaveAnimation(iFile, iFlags);
    return chunk ? ZMFinishStateChunk(chunk, GetClassID() == m_ClassID) : nullptr;
}

ZMERROR ZMAnimation::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMSceneObject::Load(iChunk, iFile);
    // A section that is not found leaves its member as it was.
    if (iChunk->SeekIdentifier(kChunkLength))
        m_Length = iChunk->ReadFloat();
    const int flagsSize = iChunk->SeekIdentifierAndReturnSize(kChunkFlags);
    if (flagsSize == kOlderFlagsSize) {
        const BOOL canBreak = iChunk->ReadInt();
        const BOOL linked = iChunk->ReadInt();
        // Only the link and interrupt bits and the rate change in this branch; the other flags
        // keep their values, as the older form does not hold them.
        LinkToFrameRate(linked, iChunk->ReadFloat());
        SetCanBeInterrupt(canBreak);
    } else if (flagsSize >= 8) {
        m_Flags = iChunk->ReadDword();
        m_FrameRate = iChunk->ReadFloat();
    }
    if (iChunk->SeekIdentifier(kChunkRoot)) {
        iChunk->ReadObjectIDArray();
        m_RootEntity = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
    }
    if (iChunk->SeekIdentifier(kChunkCharacter))
        m_Character = ZMReadObjectOfClass<ZMCharacter>(iChunk, m_Context, ZMCID_CHARACTER);
    if (iChunk->SeekIdentifier(kChunkStep))
        m_Step = ZMFiniteStep(iChunk->ReadFloat());
    return ZMERR_OK;
}
