// State chunks: writing stored forms and merging a base class's chunk.

#include "engine/persistence/ZMStateChunk.h"

#include "engine/persistence/ZMChunkLayout.h"

#include <cstdint>
#include <cstring>

namespace {

void CopyList(const ZMChunkList &iList, int iShift, XArray<DWORD> &oList) {
    for (int i = 0; i < iList.count; ++i) {
        int entry = static_cast<int>(iList.entries[i]);
        oList.PushBack(static_cast<DWORD>(entry >= 0 ? entry + iShift : entry));
    }
}

} // namespace

int ZMStateChunk::WriteStoredForm(void *oBuffer) {
    CloseChunk();
    // Layouts before version 5 read their sub-chunks and references
    // otherwise: they keep their own form. Version 6 shares the current
    // layout and keeps its number, so what was read stores back unchanged.
    // Everything else, a chunk never written included, takes the current one.
    if (m_ChunkVersion < 5 && m_Buffer.Size() > 0)
        return WriteOlderForm(static_cast<BYTE *>(oBuffer));
    int words = m_Buffer.Size() > 0 ? m_Buffer.Size() : 1;
    if (oBuffer) {
        BYTE *out = static_cast<BYTE *>(oBuffer);
        BYTE version = m_ChunkVersion == 6 && m_Buffer.Size() > 0 ? m_ChunkVersion : ZM_CHUNK_VERSION;
        WriteStoredHeader(out, version, m_Flags);
        if (m_Buffer.Size() > 0)
            memcpy(out + ZM_CHUNK_STOREDHEADER, m_Buffer.Begin(), words * sizeof(DWORD));
        else
            memset(out + ZM_CHUNK_STOREDHEADER, 0, sizeof(DWORD));
    }
    return ZM_CHUNK_STOREDHEADER + words * static_cast<int>(sizeof(DWORD));
}

void ZMStateChunk::WriteStoredHeader(BYTE *oBuffer, BYTE iVersion, BYTE iFlags) const {
    oBuffer[0] = m_DataVersion;
    oBuffer[1] = static_cast<BYTE>(m_ClassID);
    oBuffer[2] = iVersion;
    oBuffer[3] = iFlags;
}

// The header words class id, N, one unused word, I, C, then the data and the
// two lists; such layouts hold no manager list and no file binding.
int ZMStateChunk::WriteOlderForm(BYTE *oBuffer) {
    ZMChunkView view = View();
    XArray<DWORD> words;
    words.Reserve(5 + view.count + view.objects.count + view.subChunks.count);
    for (DWORD w : {static_cast<DWORD>(static_cast<BYTE>(m_ClassID)), static_cast<DWORD>(view.count), 0u,
                    static_cast<DWORD>(view.objects.count), static_cast<DWORD>(view.subChunks.count)})
        words.PushBack(w);
    for (const ZMChunkList &part : {ZMChunkList{view.data, view.count}, view.objects, view.subChunks})
        for (int i = 0; i < part.count; ++i)
            words.PushBack(part.entries[i]);
    if (oBuffer) {
        WriteStoredHeader(oBuffer, m_ChunkVersion, m_Flags & ZM_CHUNK_DYNAMIC);
        memcpy(oBuffer + ZM_CHUNK_STOREDHEADER, words.Begin(), words.Size() * sizeof(DWORD));
    }
    return ZM_CHUNK_STOREDHEADER + words.Size() * static_cast<int>(sizeof(DWORD));
}

// The writer, taking over the closed words; null, the chunk unchanged, when
// there is no room for them.
ZMChunkWriter *ZMStateChunk::WriterForAppend() {
    if (m_Parser && m_Parser->IsWriter())
        return static_cast<ZMChunkWriter *>(m_Parser);
    ZMChunkView view = View();
    ZMChunkWriter *writer = new ZMChunkWriter;
    if (!writer->Reserve(0, view.count)) {
        delete writer;
        return nullptr;
    }
    if (view.count)
        memcpy(writer->data.Begin(), view.data, view.count * sizeof(DWORD));
    writer->recordedSize = view.count;
    writer->firstIdentifier = m_FirstIdentifier;
    writer->lastIdentifier = m_LastIdentifier;
    CopyList(view.objects, 0, writer->objects);
    CopyList(view.subChunks, 0, writer->subChunks);
    CopyList(view.managers, 0, writer->managers);
    ReplaceParser(writer);
    Place(view.count);
    m_Buffer.Clear();
    ForgetBuffer();
    return writer;
}

// Appends other's closed data at the write position: its identifier chain,
// when it has one, continues this chunk's, and its recorded positions move
// with it. A chunk without identifiers brings its words unchanged.
void ZMStateChunk::AppendClosed(ZMStateChunk *iOther) {
    ZMChunkWriter *writer = WriterForAppend();
    if (!writer)
        return;
    ZMChunkView view = iOther->View();
    int at = Position();
    if (!Reserve(view.count))
        return;
    DWORD *data = writer->data.Begin() + at;
    if (view.count)
        memcpy(data, view.data, view.count * sizeof(DWORD));
    int first = iOther->m_FirstIdentifier;
    if (first >= 0 && first + 1 < view.count) {
        int last = first;
        for (int steps = view.count / 2; steps > 0 && last != iOther->m_LastIdentifier; --steps) {
            int next = ZMNextIdentifier(view.data, view.count, last);
            if (next < 0)
                break;
            data[last + 1] = static_cast<DWORD>(next + at);
            last = next;
        }
        if (writer->lastIdentifier >= 0)
            writer->data[writer->lastIdentifier + 1] = static_cast<DWORD>(first + at);
        else
            writer->firstIdentifier = first + at;
        writer->lastIdentifier = last + at;
    }
    CopyList(view.objects, at, writer->objects);
    CopyList(view.subChunks, at, writer->subChunks);
    CopyList(view.managers, at, writer->managers);
    m_Cursor += view.count;
}

// Without a parser the position is set where the flags that split the
// words are known (AddChunkAndDelete).
void ZMStateChunk::TakeOver(ZMStateChunk *iOther) {
    if (!iOther->m_Parser && iOther->Position() != 0)
        iOther->Reader();
    // The other's block goes with it.
    iOther->LeaveBlock();
    int at = iOther->Position();
    // The other chunk's own reader stays with it: this one's takes its place,
    // over the same words, which move here with the buffer.
    if (iOther->m_Parser == &iOther->m_OwnReader)
        ReadWith(iOther->m_OwnReader.identifier, iOther->m_OwnReader.view);
    else
        ReplaceParser(iOther->m_Parser);
    m_Buffer.Swap(iOther->m_Buffer);
    iOther->SetParser(nullptr);
    ForgetBuffer();
    m_FirstIdentifier = iOther->m_FirstIdentifier;
    m_LastIdentifier = iOther->m_LastIdentifier;
    m_Cursor = m_Base + at;
}

void ZMStateChunk::AddChunkAndDelete(ZMStateChunk *iOther) {
    if (!iOther || iOther == this)
        return;
    BOOL written =
        m_Parser && m_Parser->IsWriter() && static_cast<ZMChunkWriter *>(m_Parser)->Size(Position()) > 0;
    if (m_Buffer.Size() > 0 || written)
        AppendClosed(iOther);
    else
        TakeOver(iOther);
    m_DataVersion = iOther->m_DataVersion;
    m_ChunkVersion = iOther->m_ChunkVersion;
    m_Flags = iOther->m_Flags;
    m_File = iOther->m_File;
    ForgetBuffer();
    Place(Position());
    delete iOther;
}

void ZMDeleteStateChunk(ZMStateChunk *iChunk) {
    delete iChunk;
}

ZMStateChunk *ZMCopyStateChunk(const ZMStateChunk *iChunk) {
    return iChunk ? new ZMStateChunk(iChunk) : nullptr;
}

ZMStateChunk *ZMExtendStateChunk(ZM_CLASSID iClassID, ZMStateChunk *iBase, ZMFile *iFile) {
    ZMStateChunk *chunk = ZMCreateStateChunk(iClassID, iFile);
    chunk->StartWrite();
    chunk->AddChunkAndDelete(iBase);
    return chunk;
}
