// How a scene writes itself into a state chunk and reads itself back,
// including the two older layouts it still reads.
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr DWORD kChunkEntries = 0x20000;
constexpr DWORD kChunkFlags = 0x40000;
constexpr DWORD kChunkEnvironment = 0x80000;
// The older layouts.
constexpr DWORD kOldChunkLevel = 0x8000;
constexpr DWORD kOldChunkEntries = 0x10000;
constexpr DWORD kOldestChunkIgnored = 0x40;
constexpr DWORD kOldestChunkLevel = 0x80;
constexpr DWORD kOldestChunkEntries = 0x100;
constexpr DWORD kEntryChunkData = 0xFF;
constexpr DWORD kEntryChunkShortFlags = 2;
// An entry list of this count, in a chunk read with a file, is of the old layout.
constexpr DWORD kOldLayoutMark = 0xE192BD47;
// The first entry's chunk class that marks the oldest layout, without and with a file.
constexpr ZM_CLASSID kOldestEntryClass = 47;
constexpr ZM_CLASSID kOldestEntryClassInFile = 81;
// Data versions from which stored entry flags are taken as they are.
constexpr BYTE kCurrentFlagsVersion = 8;
// Files older than this stored fog modes 1 and 2 for what is now mode 3.
constexpr DWORD kFogModeVersion = 0x2010000;
constexpr int kConvertedFogMode = 3;

// Entry flags of older data: activity, reset and active state only.
ZMDWORD ConvertFlags(ZMDWORD iStored) {
    // Stored 0x03 gives RESET and ACTIVATE, 0x02 gives RESET and DEACTIVATE, and 0 gives
    // DEACTIVATE; the ACTIVE bit is carried over and other bits are dropped.
    return (iStored & ZM_SCENEENTRY_ACTIVE) | ((iStored & 0x02) ? ZM_SCENEENTRY_RESET : 0) |
           ((iStored & 0x01) ? ZM_SCENEENTRY_ACTIVATE : ZM_SCENEENTRY_DEACTIVATE);
}

// Counts read from a chunk never exceed the words it holds.
int Bounded(ZMStateChunk *iChunk, int iCount) {
    // In a chunk of 40 bytes there are 10 words, so a stored count of 5000 becomes 10 and a count
    // of -1 becomes 0. This keeps a damaged count from driving a huge loop.
    int words = iChunk->GetDataSize() / 4;
    return iCount < 0 ? 0 : iCount > words ? words : iCount;
}

BOOL IsSavedMember(ZMObject *iObject) {
    return iObject && !iObject->IsDynamic() && !iObject->IsPrivate();
}

// The older layouts are told apart by the first entry sub-chunk under 256.
BOOL IsOldestLayout(ZMStateChunk *iChunk, ZMFile *iFile) {
    // Moves the read position, so callers have to seek again before they read the entries.
    if (!iChunk->SeekIdentifier(kOldestChunkEntries))
        return FALSE;
    DWORD count = iChunk->ReadDword();
    if (iFile && count == kOldLayoutMark)
        return FALSE;
    // Capped before the cast, since a larger value would turn negative as an int.
    int bounded = Bounded(iChunk, static_cast<int>(count > 0x7FFFFFFF ? 0x7FFFFFFF : count));
    for (int i = 0; i < bounded; ++i) {
        // Without a file an object id precedes each sub-chunk and must be consumed to stay
        // aligned; LoadEntryList does the same.
        if (!iFile)
            iChunk->ReadObjectID();
        ZMStateChunk *first = iChunk->ReadSubChunk();
        if (!first)
            continue;
        ZM_CLASSID chunkClass = first->GetChunkClassID();
        // The sub-chunk was read only for its class and belongs to this function, so it is freed
        // before the answer is returned.
        ZMDeleteStateChunk(first);
        return chunkClass == (iFile ? kOldestEntryClassInFile : kOldestEntryClass);
    }
    return FALSE;
}

} // namespace

// Hands the members to the file ahead of the scene's own Save. Levels, and behaviors owned by a
// level, are not saved from here, so saving a scene does not pull its level in through the member
// list.
void ZMScene::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    RemoveEntriesOfMissingObjects();
    for (int i = 0; i < GetObjectCount(); ++i) {
        ZMObject *object = GetObject(i);
        if (!object || ZMIsChildClassOf(object, ZMCID_LEVEL))
            continue;
        if (ZMIsChildClassOf(object, ZMCID_BEHAVIOR) &&
            ZMIsChildClassOf(ZMLinkGetBehaviorOwner(object), ZMCID_LEVEL))
            continue;
        ZMFileSaveObject(iFile, object, 0xFFFFFFFF);
    }
}

// Each section follows its own identifier, which lets Load seek it and leave the fields alone when
// it is absent. The order of values within a section must match the reads in LoadEntries and
// LoadEnvironment.
ZMStateChunk *ZMScene::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_SCENE, iFile);
    if (!chunk) {
        // The base chunk has not been handed over yet, so it must be freed here.
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    SaveEntries(chunk);
    chunk->WriteIdentifier(kChunkFlags);
    chunk->WriteInt(static_cast<int>(m_SceneFlags));
    chunk->WriteIdentifier(kChunkEnvironment);
    chunk->WriteDword(m_BackgroundColor);
    chunk->WriteDword(m_AmbientLightColor);
    chunk->WriteDword(static_cast<DWORD>(m_FogMode));
    chunk->WriteDword(m_FogColor);
    chunk->WriteFloat(m_FogStart);
    chunk->WriteFloat(m_FogEnd);
    chunk->WriteFloat(m_FogDensity);
    // An id whose object can no longer be found is written as 0 instead of a stale number.
    chunk->WriteObjectID(GetBackgroundTexture() ? m_BackgroundTexture : 0);
    chunk->WriteObjectID(GetStartingCamera() ? m_StartingCamera : 0);
    RemoveEntriesOfMissingObjects();
    // For an object of a derived class the chunk is left open, so that the derived Save can go on
    // writing to it.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

// Writes the level id, the count, then three parallel runs: object ids, two sub-chunk slots per
// entry, and flags. Dynamic and private objects are left out, so the count can be lower than
// GetObjectCount.
void ZMScene::SaveEntries(ZMStateChunk *iChunk) {
    XArray<const ZMSceneObjectDesc *> saved;
    // The collected pointers lead into m_Entries, which must not change until the last flags are
    // written.
    for (int i = 0; i < GetObjectCount(); ++i)
        if (IsSavedMember(GetObject(i)))
            saved.PushBack(&m_Entries.Begin()[i].value);
    iChunk->WriteIdentifier(kChunkEntries);
    iChunk->WriteObjectID(m_Context && m_Context->GetObject(m_Level) ? m_Level : 0);
    iChunk->WriteInt(saved.Size());
    // Nothing follows a zero count, and LoadEntries likewise reads no further than the count in
    // that case.
    if (saved.Size() == 0)
        return;
    iChunk->StartObjectIDSequence(saved.Size());
    for (int i = 0; i < saved.Size(); ++i)
        iChunk->WriteObjectIDSequence(saved[i]->m_Object);
    iChunk->StartSubChunkSequence(2 * saved.Size());
    for (int i = 0; i < saved.Size(); ++i) {
        iChunk->WriteSubChunkSequence(saved[i]->m_InitialValue);
        // The second slot stays empty but has to be written: for 3 entries the reader expects a
        // sequence of 6.
        iChunk->WriteSubChunkSequence(nullptr);
    }
    for (int i = 0; i < saved.Size(); ++i)
        iChunk->WriteDwordRaw(saved[i]->m_Flags);
}

// Data version 0 selects the older layouts. In the current layout a failing base load returns
// before the entries are cleared, so the present members survive it.
ZMERROR ZMScene::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    m_SceneFlags &= ~ZM_SCENE_STARTED;
    if (iChunk->GetDataVersion() == 0) {
        LoadOlderLayout(iChunk, iFile);
    } else {
        ZMERROR result = ZMBeObject::Load(iChunk, iFile);
        if (result != ZMERR_OK)
            return result;
        LoadEntries(iChunk, iFile);
        if (iChunk->SeekIdentifier(kChunkFlags))
            m_SceneFlags = static_cast<ZMDWORD>(iChunk->ReadInt());
        LoadEnvironment(iChunk, iFile);
    }
    AddOwnScripts();
    return ZMERR_OK;
}

// Takes ownership of the entry's initial value in either case: it is stored with the entry, or
// deleted when the object is unknown, is not a scene object or already has an entry. The first
// entry for an object therefore wins.
BOOL ZMScene::InsertLoadedEntry(const ZMSceneObjectDesc &iEntry) {
    ZMObject *object = m_Context ? m_Context->GetObject(iEntry.m_Object) : nullptr;
    if (!ZMIsChildClassOf(object, ZMCID_SCENEOBJECT) || FindEntry(object)) {
        ZMDeleteStateChunk(iEntry.m_InitialValue);
        return FALSE;
    }
    m_Entries.Insert(iEntry.m_Object, iEntry);
    // Sets the object's half of the membership; without it IsInScene would deny an entry that
    // exists.
    static_cast<ZMSceneObject *>(object)->SetSceneBit(this);
    return TRUE;
}

void ZMScene::LoadEntries(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk->SeekIdentifier(kChunkEntries))
        return;
    m_Level = iChunk->ReadObjectID();
    ClearEntries();
    int count = Bounded(iChunk, iChunk->ReadInt());
    if (count > 0) {
        // Gathered in a temporary list because the ids, initial values and flags of one entry lie
        // in separate runs of the chunk.
        XArray<ZMSceneObjectDesc> entries;
        const XArray<ZM_ID> *ids = iChunk->ReadObjectIDArray();
        // The id array must match the bounded count exactly; with a count of 10 and 8 ids no entry
        // is read at all.
        int read = ids && ids->Size() == count ? count : 0;
        for (int i = 0; i < read; ++i) {
            ZMSceneObjectDesc entry;
            entry.Init(nullptr);
            entry.m_Object = (*ids)[i];
            entries.PushBack(entry);
        }
        if (read > 0 && iChunk->StartReadSequence() == 2 * read)
            for (int i = 0; i < read; ++i) {
                entries[i].m_InitialValue = iChunk->ReadSubChunk();
                // Steps over the unused second slot, so the next read lands on the following
                // entry's initial value.
                iChunk->ReadSubChunk(TRUE);
            }
        BOOL stored = iChunk->GetDataVersion() >= kCurrentFlagsVersion;
        for (int i = 0; i < read; ++i) {
            ZMDWORD flags = iChunk->ReadDwordRaw();
            entries[i].m_Flags = stored ? flags : ConvertFlags(flags);
        }
        // Inserted only when complete, because InsertLoadedEntry stores the entry as it is given.
        for (int i = 0; i < entries.Size(); ++i)
            InsertLoadedEntry(entries[i]);
    }
    // The level joins after the stored entries. Added earlier, it would make its own stored entry
    // a duplicate, and the flags and initial value of that entry would be dropped.
    ZMObject *level = m_Context ? m_Context->GetObject(m_Level) : nullptr;
    if (ZMIsChildClassOf(level, ZMCID_SCENEOBJECT))
        AddObjectToScene(static_cast<ZMSceneObject *>(level), TRUE);
}

void ZMScene::LoadEnvironment(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk->SeekIdentifier(kChunkEnvironment))
        return;
    m_BackgroundColor = iChunk->ReadDword();
    m_AmbientLightColor = iChunk->ReadDword();
    m_FogMode = static_cast<int>(iChunk->ReadDword());
    m_FogColor = iChunk->ReadDword();
    m_FogStart = iChunk->ReadFloat();
    m_FogEnd = iChunk->ReadFloat();
    m_FogDensity = iChunk->ReadFloat();
    m_BackgroundTexture = iChunk->ReadObjectID();
    m_StartingCamera = iChunk->ReadObjectID();
    // The conversion needs the file's version, so a chunk loaded without a file keeps its stored
    // mode.
    if (iFile && ZMFileGetLoadedVersion(iFile, 1) < kFogModeVersion && (m_FogMode == 1 || m_FogMode == 2))
        m_FogMode = kConvertedFogMode;
}

// The oldest layout goes through ZMObject::Load, the other through ZMBeObject::Load. Neither path
// reads scene flags or environment, so those fields keep their current values.
void ZMScene::LoadOlderLayout(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (IsOldestLayout(iChunk, iFile)) {
        ZMObsoleteFileFormat = TRUE;
        ZMObject::Load(iChunk, iFile);
        if (iChunk->SeekIdentifier(kOldestChunkIgnored))
            iChunk->ReadInt();
        if (iChunk->SeekIdentifier(kOldestChunkLevel))
            m_Level = iChunk->ReadObjectID();
        if (iChunk->SeekIdentifier(kOldestChunkEntries))
            LoadEntryList(iChunk, iFile);
        return;
    }
    ZMBeObject::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kOldChunkLevel))
        m_Level = iChunk->ReadObjectID();
    if (iChunk->SeekIdentifier(kOldChunkEntries))
        LoadEntryList(iChunk, iFile);
}

// Shared by both older layouts, where an entry is a sub-chunk of its own instead of a slice of
// parallel runs.
void ZMScene::LoadEntryList(ZMStateChunk *iChunk, ZMFile *iFile) {
    ClearEntries();
    DWORD stored = iChunk->ReadDword();
    // A stored 0xE192BD47 is first capped to 0x7FFFFFFF and then to the number of words in the
    // chunk, so the loop ends by the chunk's size and null sub-chunks are skipped.
    int count = Bounded(iChunk, static_cast<int>(stored > 0x7FFFFFFF ? 0x7FFFFFFF : stored));
    for (int i = 0; i < count; ++i) {
        if (!iFile)
            iChunk->ReadObjectID();
        ZMStateChunk *sub = iChunk->ReadSubChunk();
        if (!sub)
            continue;
        sub->StartRead();
        if (sub->SeekIdentifier(kEntryChunkData)) {
            ZMSceneObjectDesc entry;
            entry.Init(nullptr);
            entry.m_Object = sub->ReadObjectID();
            entry.m_InitialValue = sub->ReadSubChunk();
            sub->ReadSubChunk(TRUE);
            ZMDWORD flags = sub->ReadDword();
            // Only the low 16 bits count when this identifier is present: 0x00050003 becomes
            // 0x0003, which ConvertFlags reads as reset and activate.
            if (sub->SeekIdentifier(kEntryChunkShortFlags))
                flags &= 0xFFFF;
            entry.m_Flags = ConvertFlags(flags);
            InsertLoadedEntry(entry);
        }
        // Frees the wrapper only; the initial value read from it was already passed to
        // InsertLoadedEntry, which keeps or deletes it.
        ZMDeleteStateChunk(sub);
    }
}
