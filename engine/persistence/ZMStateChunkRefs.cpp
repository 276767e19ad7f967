// State chunks: object references, sub-chunks and manager values, the
// values whose positions a chunk records.

#include "engine/persistence/ZMStateChunk.h"

#include "engine/persistence/ZMChunkLayout.h"

#include <cstring>

namespace {

// The arrays the shared sequence readers fill. Each thread has its own, so
// that no lock is taken and a thread's result is never refilled by another
// thread's read.
struct SharedArrays {
    // Refilled by both ReadObjectIDArray and ReadObjectArrayShared, so a result of the first lasts
    // only until the thread's next call of either.
    XArray<ZM_ID> ids;
    XObjectPointerArray objects;
};
thread_local SharedArrays t_Shared;

// The id of the object at a file index of a bound chunk; 0 for a negative
// index or without the file.
ZM_ID IDOfFileIndex(ZMChunkServices *iServices, ZMFile *iFile, int iIndex) {
    return iIndex >= 0 && iFile ? iServices->GetObjectIDFromIndex(iFile, iIndex) : 0;
}

BOOL Matches(const DWORD *iWords, const DWORD *iMark, int iCount) {
    return memcmp(iWords, iMark, iCount * sizeof(DWORD)) == 0;
}

} // namespace

// Decides whether a reference to the object may be kept; WriteObject and WriteObjectSequence store
// 0 when it may not. Unless the chunk takes any class or is itself dynamic, an object with all the
// dynamic bits set is refused.
BOOL ZMStateChunk::MayReference(ZMObject *iObject) const {
    if (m_ClassID == ZM_CHUNK_ANYCLASS)
        return TRUE;
    if (!iObject)
        return FALSE;
    DWORD flags = ZMGetChunkServices()->GetObjectFlags(iObject);
    return (m_Flags & ZM_CHUNK_DYNAMIC) || (flags & ZM_OBJECT_DYNAMIC_BITS) != ZM_OBJECT_DYNAMIC_BITS;
}

void ZMStateChunk::WriteObjectID(ZM_ID iID) {
    // A bound chunk stores file indexes, with -1 when it has no file, and lists no position, as
    // renumbering ids does not concern them.
    if (IsBound()) {
        int index = m_File ? ZMGetChunkServices()->GetObjectFileIndex(m_File, iID) : -1;
        Put(static_cast<DWORD>(index));
        return;
    }
    // The position is noted before the word is put, so that it points at the id itself. A 0 names
    // no object and needs no entry.
    if (iID != 0)
        Writer()->objects.PushBack(static_cast<DWORD>(Position()));
    Put(iID);
}

void ZMStateChunk::WriteObject(ZMObject *iObject) {
    ZM_ID id = iObject && MayReference(iObject) ? ZMGetChunkServices()->GetObjectID(iObject) : 0;
    WriteObjectID(id);
}

void ZMStateChunk::StartObjectIDSequence(int iCount) {
    ZMChunkWriter *writer = Writer();
    if (!IsBound() && iCount != 0) {
        // In the list, -1 announces that the next entry is the position of a sequence's count, not
        // of a single id. Remapping reads the count there and maps the words after it, so exactly
        // iCount elements must follow with nothing between.
        writer->objects.PushBack(static_cast<DWORD>(-1));
        writer->objects.PushBack(static_cast<DWORD>(Position()));
    }
    Put(static_cast<DWORD>(iCount));
}

void ZMStateChunk::WriteObjectIDSequence(ZM_ID iID) {
    if (IsBound())
        Put(static_cast<DWORD>(m_File ? ZMGetChunkServices()->GetObjectFileIndex(m_File, iID) : -1));
    else
        Put(iID);
}

void ZMStateChunk::WriteObjectSequence(ZMObject *iObject) {
    ZM_ID id = iObject && MayReference(iObject) ? ZMGetChunkServices()->GetObjectID(iObject) : 0;
    WriteObjectIDSequence(id);
}

// Layouts before version 4 hold plain ids even in a bound chunk; from version 4 on, a bound chunk
// holds file indexes to be looked up.
ZM_ID ZMStateChunk::ReadSequenceElement() {
    if (m_ChunkVersion < 4 || !IsBound())
        return ReadDword();
    return IDOfFileIndex(ZMGetChunkServices(), m_File, ReadInt());
}

ZM_ID ZMStateChunk::ReadObjectID() {
    if (m_ChunkVersion >= 4)
        return ReadSequenceElement();
    DWORD first = ReadDword();
    if (first == 0)
        return 0;
    // An old reference is four words, three of mark and then the id, while a null one is a single
    // 0, already handled above.
    const DWORD *rest = Take(3);
    if (first != ZM_OLDREFERENCE_MARK[0] || !rest || !Matches(rest, ZM_OLDREFERENCE_MARK + 1, 2)) {
        Fail();
        return 0;
    }
    return rest[2];
}

ZMObject *ZMStateChunk::ReadObject(ZMContext *iContext) {
    ZM_ID id = ReadObjectID();
    return id ? ZMGetChunkServices()->GetObject(iContext, id) : nullptr;
}

int ZMStateChunk::StartReadSequence() {
    return ReadInt();
}

// The element count of an object sequence, -1 when it is malformed or runs
// past the data.
int ZMStateChunk::ReadSequenceCount() {
    int count = StartReadSequence();
    // An old sequence that is not empty puts five mark words before its count, so what was read as
    // the count must be the first of them. Three ids then take 5 + 1 + 3 = 9 words; an empty
    // sequence is a lone 0.
    if (m_ChunkVersion < 4 && count != 0) {
        const DWORD *mark = Take(4);
        if (static_cast<DWORD>(count) != ZM_OLDSEQUENCE_MARK[0] || !mark ||
            !Matches(mark, ZM_OLDSEQUENCE_MARK + 1, 4)) {
            Fail();
            return -1;
        }
        count = ReadInt();
    }
    // Each element is one word, so a count above the words left cannot be true. The reader must
    // also be open, because ReadIDs goes on to use the cursor directly.
    if ((!m_Reader && !Reader()) || count < 0 || count > Remaining()) {
        Fail();
        return -1;
    }
    return count;
}

// The count was checked against the words left: the elements are there,
// and are taken as ReadSequenceElement takes them.
void ZMStateChunk::ReadIDs(XArray<ZM_ID> &oIDs) {
    int count = ReadSequenceCount();
    // A malformed sequence empties the array too, so a shared one does not show the ids of an
    // earlier read.
    oIDs.Resize(count > 0 ? count : 0);
    if (count <= 0)
        return;
    ZM_ID *ids = oIDs.Begin();
    const DWORD *words = m_Cursor;
    m_Cursor += count;
    if (m_ChunkVersion < 4 || !IsBound()) {
        memcpy(ids, words, count * sizeof(ZM_ID));
        return;
    }
    ZMChunkServices *services = ZMGetChunkServices();
    for (int i = 0; i < count; ++i)
        ids[i] = IDOfFileIndex(services, m_File, static_cast<int>(words[i]));
}

const XArray<ZM_ID> *ZMStateChunk::ReadObjectIDArray() {
    SharedArrays &shared = t_Shared;
    ReadIDs(shared.ids);
    return &shared.ids;
}

const XObjectPointerArray *ZMStateChunk::ReadObjectArrayShared(ZMContext *iContext) {
    SharedArrays &shared = t_Shared;
    ReadIDs(shared.ids);
    shared.objects.Resize(0);
    ZMChunkServices *services = ZMGetChunkServices();
    // Ids that are 0 or find no object are dropped, so the result can be shorter than the stored
    // sequence and its positions need not match those of the ids.
    for (const ZM_ID *id = shared.ids.Begin(); id != shared.ids.End(); ++id)
        if (ZMObject *object = *id ? services->GetObject(iContext, *id) : nullptr)
            shared.objects.PushBack(object);
    return &shared.objects;
}

// Words: S, class id, data version | chunk version << 16, N, file flag, I, C,
// M, then the data and the three lists.
void ZMStateChunk::PutSubChunk(ZMStateChunk *iChunk) {
    // A null chunk, or a chunk put into itself, is stored as a single 0 in place of the entry.
    if (!iChunk || iChunk == this) {
        Put(0);
        return;
    }
    ZMChunkView view = iChunk->View();
    const ZMChunkList *lists[3] = {&view.objects, &view.subChunks, &view.managers};
    // The size leaves out its own word: 10 data words, 2 object entries and 1 manager entry give 7
    // + 13 = 20, and 21 words are reserved.
    int size = 7 + view.count + view.objects.count + view.subChunks.count + view.managers.count;
    DWORD *words = Room(1 + size);
    if (!words)
        return;
    words[0] = static_cast<DWORD>(size);
    words[1] = static_cast<DWORD>(static_cast<int>(iChunk->m_ClassID));
    // Data version 3 with chunk version 7 is stored as 0x00070003.
    words[2] = iChunk->m_DataVersion | static_cast<DWORD>(iChunk->m_ChunkVersion) << 16;
    words[3] = static_cast<DWORD>(view.count);
    // Tells ReadSubChunk whether to tie the new chunk to the parent's file, without which its file
    // indexes could not be resolved.
    words[4] = iChunk->IsBound() ? 1 : 0;
    DWORD *out = words + 8;
    if (view.count)
        memcpy(out, view.data, view.count * sizeof(DWORD));
    out += view.count;
    for (int i = 0; i < 3; ++i) {
        words[5 + i] = static_cast<DWORD>(lists[i]->count);
        if (lists[i]->count)
            memcpy(out, lists[i]->entries, lists[i]->count * sizeof(DWORD));
        out += lists[i]->count;
    }
    // The cursor moves only once the whole entry is in place; until then the words are filled
    // through the pointer from Room.
    m_Cursor += 1 + size;
}

void ZMStateChunk::WriteSubChunk(ZMStateChunk *iChunk) {
    Writer()->subChunks.PushBack(static_cast<DWORD>(Position()));
    PutSubChunk(iChunk);
}

void ZMStateChunk::StartSubChunkSequence(int iCount) {
    ZMChunkWriter *writer = Writer();
    // Recorded even for a count of 0 and in bound chunks, unlike object sequences.
    writer->subChunks.PushBack(static_cast<DWORD>(-1));
    writer->subChunks.PushBack(static_cast<DWORD>(Position()));
    Put(static_cast<DWORD>(iCount));
}

void ZMStateChunk::WriteSubChunkSequence(ZMStateChunk *iChunk) {
    PutSubChunk(iChunk);
}

// Returns a new chunk that the caller owns. Null can mean an empty entry, a skipped one or a
// failure; only the last calls Fail.
ZMStateChunk *ZMStateChunk::ReadSubChunk(BOOL iSkip) {
    ZMChunkReader *reader = Reader();
    ZMSubChunkEntry entry;
    if (!reader || !ZMReadSubChunkEntry(m_Cursor, Remaining(), m_ChunkVersion, entry)) {
        Fail();
        return nullptr;
    }
    // Moving on before the test lets an empty or skipped entry be passed over, so the next read
    // starts after it.
    m_Cursor += entry.words;
    if (entry.empty || iSkip)
        return nullptr;
    ZMStateChunk *chunk = new ZMStateChunk(entry.classID, entry.bound ? m_File : nullptr);
    if (!entry.older) {
        chunk->m_DataVersion = entry.dataVersion;
        chunk->m_ChunkVersion = entry.chunkVersion;
    }
    chunk->SetBuffer(entry.view, TRUE);
    return chunk;
}

void ZMStateChunk::WriteManagerInt(ZMGUID iManager, int iValue) {
    // The position is that of the GUID, whose two words come before the value; remapping compares
    // them before it touches the third.
    Writer()->managers.PushBack(static_cast<DWORD>(Position()));
    WriteGuid(iManager);
    WriteInt(iValue);
}

void ZMStateChunk::StartManagerSequence(ZMGUID iManager, int iCount) {
    ZMChunkWriter *writer = Writer();
    // Room for the count, the two GUID words and the values: 8 words for a count of 5.
    if (iCount > 0)
        Reserve(3 + iCount);
    writer->managers.PushBack(static_cast<DWORD>(-1));
    writer->managers.PushBack(static_cast<DWORD>(Position()));
    // Here the count comes before the GUID, and StartManagerReadSequence reads them back in that
    // order.
    WriteInt(iCount);
    WriteGuid(iManager);
}

void ZMStateChunk::WriteManagerSequence(int iValue) {
    WriteInt(iValue);
}

int ZMStateChunk::StartManagerReadSequence(ZMGUID *oManager) {
    int count = ReadInt();
    // Read even when the caller does not ask for it, since the values start only after it.
    ZMGUID manager = ReadGuid();
    if (oManager)
        *oManager = manager;
    return count;
}

int ZMStateChunk::ReadManagerIntSequence() {
    return ReadInt();
}
