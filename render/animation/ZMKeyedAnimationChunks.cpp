// The keyed animation's state chunk: its object animations, the merge
// settings and, for a save without a file, the object animations' own states.

#include "render/animation/ZMKeyedAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"

namespace {

// Each of these values serves twice: as the identifier that opens a section of the chunk, and as
// the bit in the save flags that asks for that section when there is no file.
constexpr DWORD kChunkList = 0x1000;
constexpr DWORD kChunkMerge = 0x100000;
constexpr DWORD kChunkStates = 0x200000;
// Set by the loader: the object animations of the list go before it is read again.
constexpr ZMDWORD kReplaceAnimations = 0x40000;

} // namespace

void ZMKeyedAnimation::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMAnimation::PreSave(iFile, iFlags);
    for (int i = 0; i < m_Animations.Size(); ++i)
        ZMFileSaveObject(iFile, m_Animations[i], iFlags);
}

ZMStateChunk *ZMKeyedAnimation::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = SaveAnimation(iFile, iFlags);
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    // With a file, the list and the merge settings are written whatever the flags say; without
    // one, only the flagged sections are.
    if (iFile || (iFlags & kChunkList)) {
        chunk->WriteIdentifier(kChunkList);
        m_Animations.Save(chunk);
    }
    if (iFile || (iFlags & kChunkMerge)) {
        chunk->WriteIdentifier(kChunkMerge);
        chunk->WriteInt(m_Merged);
        chunk->WriteFloat(m_MergeFactor);
    }
    // Each entry is written as the object followed by its state as a sub-chunk, the order in which
    // LoadOwnStates reads them back.
    if (!iFile && (iFlags & kChunkStates)) {
        chunk->WriteIdentifier(kChunkStates);
        chunk->WriteDword(m_Animations.Size());
        for (int i = 0; i < m_Animations.Size(); ++i) {
            chunk->WriteObject(m_Animations[i]);
            ZMStateChunk *state = ZMSaveObjectState(m_Animations[i], iFlags);
            chunk->WriteSubChunk(state);
            ZMDeleteStateChunk(state);
        }
    }
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMKeyedAnimation::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMAnimation::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkList)) {
        XArray<ZM_ID> previous;
        // The flag is tested in the loop condition, so without it no IDs are collected. The IDs
        // must be taken before the list is cleared, since they are read through its entries.
        for (int i = 0; (GetObjectFlags() & kReplaceAnimations) && i < m_Animations.Size(); ++i)
            previous.PushBack(m_Animations[i]->GetID());
        m_Animations.Clear();
        ZMDestroyReplacedObjects(m_Context, previous);
        m_Animations.Load(m_Context, iChunk);
        m_Animations.Check();
        DropForeignEntries();
    }
    if (iChunk->SeekIdentifier(kChunkMerge)) {
        m_Merged = iChunk->ReadInt();
        m_MergeFactor = iChunk->ReadFloat();
    }
    if (!iFile && iChunk->SeekIdentifier(kChunkStates)) {
        LoadOwnStates(iChunk);
        ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
        FindRootEntity();
    }
    // The loaded list can come in any order, so the sorted mark is dropped; CreateTransition sorts
    // its inputs only where the mark is missing.
    m_Flags &= ~ZMANIMATION_SUBANIMSSORTED;
    CompleteLoad();
    return ZMERR_OK;
}

// Only object animations of the list load their state.
void ZMKeyedAnimation::LoadOwnStates(ZMStateChunk *iChunk) {
    const int count = int(iChunk->ReadDword());
    // The count comes from the chunk, so a read error also ends the loop.
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        ZMObject *object = iChunk->ReadObject(m_Context);
        ZMStateChunk *state = iChunk->ReadSubChunk();
        // Both parts are read before this test, so a skipped entry still leaves the chunk at the
        // start of the next pair, and its state is still deleted below.
        if (state && object && m_Animations.IsHere(object))
            object->Load(state, nullptr);
        ZMDeleteStateChunk(state);
    }
}

// A file may name objects of any class in the list.
void ZMKeyedAnimation::DropForeignEntries() {
    // Runs from the end because a removal shifts the later entries: taking out entry 2 of 5 moves
    // only 3 and 4, which are already checked.
    for (int i = m_Animations.Size() - 1; i >= 0; --i)
        if (!ZMIsChildClassOf(m_Animations[i], ZMCID_OBJECTANIMATION))
            m_Animations.RemoveAt(m_Animations.Begin() + i);
}

// If several object animations bring a loaded offset, the last one in the list wins.
void ZMKeyedAnimation::CompleteLoad() {
    for (int i = 0; i < m_Animations.Size(); ++i) {
        ZMObjectAnimation *animation = At(i);
        animation->SetParentKeyedAnimation(this);
        YxVector offset;
        if (animation->TakeLoadedRootOffset(offset))
            m_RootOffset = offset;
    }
}
