// The character's state chunk, its copy and delete dependencies, its scenes
// and the fix-up after a file load.

#include "render/entities/ZMCharacter.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "render/animation/ZMAnimation.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

namespace {

// Writes a character's own references after its entity state, and reads them back from either the
// current layout or an older one. The writer and the readers have no field names between them,
// only section identifiers and order, so a change to one side needs the same change to the other.
// The same references are then carried through copies, remapping, deletion checks and scene
// changes. Right after a copy they still name the source's objects, and RemapDependencies has to
// run before the copy stands on its own.
constexpr ZMDWORD kOwnSaveFlags = 0xFFC00000;
constexpr DWORD kChunkBodyParts = 0x00400000;
// Serves twice: as the identifier of the section, and as the bit of the save flags that asks for
// it. The bit lies inside kOwnSaveFlags, so asking for it alone is enough to get past the early
// return in Save.
constexpr DWORD kChunkBodyPartStates = 0x10000000;
// Equal to kOwnSaveFlags in value only: this one names a section, the other is a mask over the
// save flags.
constexpr DWORD kChunkPlayback = 0xFFC00000;
// Older layouts.
constexpr DWORD kChunkOldAnimations = 0x01000000;
constexpr DWORD kChunkOldPlayback = 0x04000000;
constexpr DWORD kChunkOldRoot = 0x02000000;
constexpr DWORD kChunkOldFloorReference = 0x20000000;
// Data version 5 and above goes to LoadCurrent, 4 and below to LoadOlder.
constexpr int kCurrentLayoutVersion = 5;
constexpr ZMDWORD kBodyPartStateFlags = 0x7FFFFFFF;
// Written ahead of the references and compared on reading. A fifth reference needs a new count,
// and chunks holding four would then be passed over by ReadPlaybackReferences.
constexpr int kPlaybackReferences = 4;
// Set by the loader: animations the file no longer lists are destroyed.
constexpr ZMDWORD kReplaceAnimations = 0x40000;
// These two bits are tested against different classes in SharesAnimations: this one in the
// character's dependencies, the next in the 3D entity's.
constexpr ZMDWORD kShareAnimations = 1;
constexpr ZMDWORD kEntityAnimation = 4;

BOOL Dying(ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Only the pointer is dropped, the object itself is left to whoever deletes it.
template <class T> void Forget(T *&ioObject) {
    if (Dying(ioObject))
        ioObject = nullptr;
}

// The cast is unchecked, so it relies on Remap giving back an object of the same kind as the one
// it received.
template <class T> T *Remapped(ZMDependencyContext &iContext, T *iObject) {
    return static_cast<T *>(iContext.Remap(iObject));
}

void Prepare(ZMObject *iObject, ZMDependencyContext &iContext) {
    if (iObject)
        iObject->PrepareCopyDependencies(iContext, TRUE);
}

// Keeps the objects of a class only: files may name any object.
void KeepClass(XSObjectPointerArray &ioArray, ZM_CLASSID iClass) {
    // Goes from the end, so that a removal shifts only entries that were already checked.
    for (int i = ioArray.Size() - 1; i >= 0; --i)
        if (!ZMIsChildClassOf(ioArray[i], iClass))
            ioArray.RemoveAt(ioArray.Begin() + i);
}

} // namespace

// Persistence.

void ZMCharacter::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    // Save writes the root, body parts and animations as references only, so the objects
    // themselves are handed to the file here, with all save flags set.
    ZM3dEntity::PreSave(iFile, iFlags);
    ZMFileSaveObject(iFile, m_Root, 0xFFFFFFFF);
    for (int i = 0; i < m_BodyParts.Size(); ++i)
        ZMFileSaveObject(iFile, m_BodyParts[i], 0xFFFFFFFF);
    for (int i = 0; i < m_Animations.Size(); ++i)
        ZMFileSaveObject(iFile, m_Animations[i], 0xFFFFFFFF);
}

// Builds the entity's chunk first, wraps it in one of the character's class and appends the own
// sections to it.
ZMStateChunk *ZMCharacter::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    // A file always gets the own sections; a save in memory gets them only if one of the top ten
    // flag bits is set. Flags of 0x003FFFFF return the entity's chunk as it is, 0x00400000 goes
    // on.
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkBodyParts);
    m_BodyParts.Save(chunk);
    // Only a save in memory nests the states here; for a file the body parts were handed over as
    // objects by PreSave.
    if (!iFile && (iFlags & kChunkBodyPartStates))
        SaveBodyPartStates(chunk);
    chunk->WriteIdentifier(kChunkPlayback);
    // LoadCurrent reads the list under the same condition. The references follow it directly, so a
    // reader that disagreed would take list data for references.
    if (iFile)
        m_Animations.Save(chunk);
    chunk->StartObjectIDSequence(kPlaybackReferences);
    // Active, next, root, floor reference: the order in which ReadPlaybackReferences takes them
    // back.
    for (ZMObject *object : {static_cast<ZMObject *>(m_Active), static_cast<ZMObject *>(m_Next),
                             static_cast<ZMObject *>(m_Root), static_cast<ZMObject *>(m_FloorReference)})
        chunk->WriteObjectSequence(object);
    // The second argument is false for an object of a derived class.
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

// The states carry no ids: LoadBodyPartStates matches them to the body parts by position alone.
void ZMCharacter::SaveBodyPartStates(ZMStateChunk *iChunk) {
    iChunk->WriteIdentifier(kChunkBodyPartStates);
    iChunk->StartSubChunkSequence(m_BodyParts.Size());
    for (int i = 0; i < m_BodyParts.Size(); ++i) {
        ZMStateChunk *state = ZMSaveObjectState(m_BodyParts[i], kBodyPartStateFlags);
        iChunk->WriteSubChunkSequence(state);
        ZMDeleteStateChunk(state);
    }
}

ZMERROR ZMCharacter::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    if (iChunk->GetDataVersion() >= kCurrentLayoutVersion)
        LoadCurrent(iChunk, iFile);
    else
        LoadOlder(iChunk, iFile);
    return ZMERR_OK;
}

// A section that is absent leaves its members as they were. The body parts come first because
// their states are matched against the array just loaded.
void ZMCharacter::LoadCurrent(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (iChunk->SeekIdentifier(kChunkBodyParts)) {
        m_BodyParts.Clear();
        m_BodyParts.Load(m_Context, iChunk);
        KeepClass(m_BodyParts, ZMCID_BODYPART);
    }
    if (iChunk->SeekIdentifier(kChunkBodyPartStates))
        LoadBodyPartStates(iChunk);
    if (!iChunk->SeekIdentifier(kChunkPlayback))
        return;
    if (iFile)
        LoadAnimationList(iChunk);
    ReadPlaybackReferences(iChunk);
    // When no root is known, the first child stands in for it, provided it is a body part. Later
    // children are not tried.
    if (!m_Root && GetChildrenCount() > 0 && ZMIsChildClassOf(GetChild(0), ZMCID_BODYPART))
        m_Root = static_cast<ZMBodyPart *>(GetChild(0));
}

// A count that differs from the body parts' leaves them as they are.
void ZMCharacter::LoadBodyPartStates(ZMStateChunk *iChunk) {
    if (iChunk->StartReadSequence() != m_BodyParts.Size())
        return;
    for (int i = 0; i < m_BodyParts.Size() && !iChunk->HasReadError(); ++i) {
        // The sub-chunk is read even for a null entry, which keeps the following states lined up
        // with their body parts.
        ZMStateChunk *state = iChunk->ReadSubChunk();
        if (state && m_BodyParts[i])
            m_BodyParts[i]->Load(state, nullptr);
        ZMDeleteStateChunk(state);
    }
}

void ZMCharacter::LoadAnimationList(ZMStateChunk *iChunk) {
    XSObjectPointerArray previous;
    // Empties the member while keeping the old list, which is needed below to tell which
    // animations the file left out.
    previous.Swap(m_Animations);
    m_Animations.Load(m_Context, iChunk);
    KeepClass(m_Animations, ZMCID_ANIMATION);
    if (!(GetObjectFlags() & kReplaceAnimations) || !m_Context)
        return;
    // With A, B and C before and only B in the file, the ids of A and C are collected and handed
    // over for destruction.
    XArray<ZM_ID> gone;
    for (int i = 0; i < previous.Size(); ++i)
        if (!m_Animations.IsHere(previous[i]))
            gone.PushBack(previous[i]->GetID());
    ZMDestroyReplacedObjects(m_Context, gone);
}

void ZMCharacter::ReadPlaybackReferences(ZMStateChunk *iChunk) {
    // Any other count leaves all four pointers untouched.
    if (iChunk->StartReadSequence() != kPlaybackReferences)
        return;
    m_Active = ZMReadObjectOfClass<ZMAnimation>(iChunk, m_Context, ZMCID_ANIMATION);
    m_Next = ZMReadObjectOfClass<ZMAnimation>(iChunk, m_Context, ZMCID_ANIMATION);
    m_Root = ZMReadObjectOfClass<ZMBodyPart>(iChunk, m_Context, ZMCID_BODYPART);
    m_FloorReference = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
}

// In older layouts a file keeps the active and next animations behind the animation list, and a
// save in memory keeps them in a section of their own. The root and the floor reference have
// separate sections in both.
void ZMCharacter::LoadOlder(ZMStateChunk *iChunk, ZMFile *iFile) {
    auto readActiveAndNext = [&]() {
        m_Active = ZMReadObjectOfClass<ZMAnimation>(iChunk, m_Context, ZMCID_ANIMATION);
        m_Next = ZMReadObjectOfClass<ZMAnimation>(iChunk, m_Context, ZMCID_ANIMATION);
    };
    if (iFile) {
        if (iChunk->SeekIdentifier(kChunkBodyParts)) {
            m_BodyParts.Clear();
            m_BodyParts.Load(m_Context, iChunk);
            KeepClass(m_BodyParts, ZMCID_BODYPART);
        }
        if (iChunk->SeekIdentifier(kChunkOldAnimations)) {
            m_Animations.Clear();
            m_Animations.Load(m_Context, iChunk);
            KeepClass(m_Animations, ZMCID_ANIMATION);
            readActiveAndNext();
        }
    } else {
        if (iChunk->SeekIdentifier(kChunkOldPlayback)) {
            // The section's first value is not used, but it must be read to reach the references
            // behind it.
            iChunk->ReadDword();
            readActiveAndNext();
        }
        if (iChunk->SeekIdentifier(kChunkBodyPartStates)) {
            // Here each state is preceded by an object id, so the count need not match the array.
            // A count larger than the data ends with the read error.
            const int count = iChunk->ReadInt();
            for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
                ZMObject *object = m_Context ? m_Context->GetObject(iChunk->ReadObjectID()) : nullptr;
                ZMStateChunk *state = iChunk->ReadSubChunk();
                if (object && state)
                    object->Load(state, nullptr);
                ZMDeleteStateChunk(state);
            }
        }
    }
    if (iChunk->SeekIdentifier(kChunkOldRoot))
        m_Root = ZMReadObjectOfClass<ZMBodyPart>(iChunk, m_Context, ZMCID_BODYPART);
    if (iChunk->SeekIdentifier(kChunkOldFloorReference))
        m_FloorReference = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
}

// Completes the character once a file's objects exist. If its chunk gave no body parts, the file's
// records are searched for body parts that name this character as their owner.
void ZMCharacter::UpdateScripts(int iCount, void *iRecords) {
    ZM3dEntity::UpdateScripts(iCount, iRecords);
    const ZMFileObject *records = static_cast<const ZMFileObject *>(iRecords);
    if (m_BodyParts.Size() == 0 && records && m_Context)
        for (int i = 0; i < iCount; ++i) {
            const ZMFileObject &record = records[i];
            // The class is compared for equality, so a record of a class derived from the body
            // part's is passed over.
            if (!record.m_Chunk || record.m_Chunk->GetChunkClassID() != ZMCID_BODYPART)
                continue;
            ZMObject *object = m_Context->GetObject(record.m_NewID);
            if (ZMIsChildClassOf(object, ZMCID_BODYPART) &&
                static_cast<ZMBodyPart *>(object)->GetOwnerCharacter() == this)
                AddBodyPart(static_cast<ZMBodyPart *>(object));
        }
    if (!m_FloorReference)
        FindFloorReference();
}

// Dependencies.

BOOL ZMCharacter::SharesAnimations(ZMDependencyContext &iContext) const {
    return (iContext.GetClassDependencies(ZMCID_3DENTITY) & kEntityAnimation) ||
           (iContext.GetClassDependencies(ZMCID_CHARACTER) & kShareAnimations);
}

ZMERROR ZMCharacter::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    // Lives until the method returns, so it spans the nested calls for the body parts and
    // animations as well.
    ZMDynamicObjectScope scope = iContext.EnterDynamicObject(this, iCaller);
    ZMERROR result = ZM3dEntity::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    m_BodyParts.PrepareCopyDependencies(iContext);
    Prepare(m_FloorReference, iContext);
    // A copy takes the animations in only when the class dependencies ask for it; the other modes
    // always do.
    if (iContext.m_Mode != ZM_DEPENDENCIES_COPY || SharesAnimations(iContext))
        m_Animations.PrepareCopyDependencies(iContext);
    if (iContext.m_Mode == ZM_DEPENDENCIES_DELETE) {
        // Runs to the capacity and not to the count, because slots out of use keep their warpers.
        for (int i = 0; i < m_SlotCapacity; ++i)
            Prepare(m_Slots[i].m_Warper, iContext);
        Prepare(m_Warper, iContext);
    }
    return ZMERR_OK;
}

ZMERROR ZMCharacter::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // A source that is no character still succeeds, with only the entity part copied.
    if (!ZMIsChildClassOf(iSource, ZMCID_CHARACTER))
        return ZMERR_OK;
    const ZMCharacter *source = static_cast<ZMCharacter *>(iSource);
    if (SharesAnimations(iContext)) {
        m_Animations = source->m_Animations;
        // A source whose next animation is its own warper must not lead the copy to that same
        // warper, so the copy's own is put in its place.
        m_Next = source->m_Next == source->m_Warper ? m_Warper : source->m_Next;
    }
    m_BodyParts = source->m_BodyParts;
    m_Root = source->m_Root;
    m_Active = source->m_Active;
    m_FrameDestination = source->m_FrameDestination;
    m_FloorReference = source->m_FloorReference;
    return ZMERR_OK;
}

// Translates what CopyFrom took over. The warper and the slots are missing here because CopyFrom
// does not take them from the source.
ZMERROR ZMCharacter::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    m_BodyParts.RemapDependencies(iContext);
    m_Animations.RemapDependencies(iContext);
    m_Active = Remapped(iContext, m_Active);
    m_FloorReference = Remapped(iContext, m_FloorReference);
    m_Next = Remapped(iContext, m_Next);
    m_Root = Remapped(iContext, m_Root);
    return ZMERR_OK;
}

void ZMCharacter::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    m_Animations.Check();
    m_BodyParts.Check();
    Forget(m_Active);
    Forget(m_Next);
    Forget(m_Root);
    Forget(m_FloorReference);
    // The warpers are objects of the context: whoever holds one may destroy it.
    Forget(m_Warper);
    // Slots beyond the count are included, since they may hold a warper for later use.
    for (int i = 0; i < m_SlotCapacity; ++i)
        Forget(m_Slots[i].m_Warper);
}

BOOL ZMCharacter::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if ((iClass == ZMCID_ANIMATION && m_Animations.IsHere(iObject)) ||
        (iClass == ZMCID_BODYPART && m_BodyParts.IsHere(iObject)))
        return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

int ZMCharacter::GetMemoryOccupation() {
    // The difference of the two sizes adds the character's own members without counting the
    // entity's twice.
    int size = ZM3dEntity::GetMemoryOccupation() + int(sizeof(ZMCharacter) - sizeof(ZM3dEntity));
    if (m_BodyParts.Size() > 0)
        size += 4;
    if (m_Animations.Size() > 0)
        size += 4;
    return size;
}

// Scenes.

void ZMCharacter::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    ZM3dEntity::AddToScene(iScene, iDependencies);
    // The character itself is already in the scene here; the flag decides only about its body
    // parts and animations.
    if (!iScene || !iDependencies)
        return;
    for (int i = 0; i < m_BodyParts.Size(); ++i)
        static_cast<ZMSceneObject *>(m_BodyParts[i])->AddToScene(iScene, TRUE);
    for (int i = 0; i < m_Animations.Size(); ++i)
        static_cast<ZMSceneObject *>(m_Animations[i])->AddToScene(iScene, TRUE);
}

ZMERROR ZMCharacter::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    ZMERROR result = ZM3dEntity::RemoveFromScene(iScene, iDependencies);
    // The result is the character's own; what the calls for body parts and animations return is
    // not looked at.
    if (!iScene || !iDependencies)
        return result;
    for (int i = 0; i < m_BodyParts.Size(); ++i)
        static_cast<ZMSceneObject *>(m_BodyParts[i])->RemoveFromScene(iScene, TRUE);
    for (int i = 0; i < m_Animations.Size(); ++i)
        static_cast<ZMSceneObject *>(m_Animations[i])->RemoveFromScene(iScene, TRUE);
    return result;
}
