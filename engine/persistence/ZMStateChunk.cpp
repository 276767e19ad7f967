// State chunks: lifetime, the closed buffer and the reading of stored forms
// into it, the write and read positions, typed values and identifiers.

#include "engine/persistence/ZMStateChunk.h"

#include "engine/persistence/ZMChunkLayout.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstdint>
#include <cstring>
#include <utility>

// Vectors and matrices are stored as their floats.
static_assert(sizeof(YxVector) == 3 * sizeof(float) && sizeof(YxMatrix) == 16 * sizeof(float));

namespace {

int WordsOf(int iBytes) {
    return iBytes / 4 + (iBytes % 4 != 0);
}

void FreeWords(DWORD *iWords, int iSize) {
    YxMemoryManager::Instance()->FreeLarge(iWords, iSize * sizeof(DWORD));
}

// The storage a writer of this thread gave up last, for the next one.
// Writers that end after the thread's own end free theirs at once.
struct ZMSpareWords {
    DWORD *words = nullptr;
    int size = 0;
    BOOL gone = FALSE;
    ~ZMSpareWords() {
        FreeWords(words, size);
        words = nullptr;
        size = 0;
        gone = TRUE;
    }
};
thread_local ZMSpareWords t_SpareWords;

// A thread keeps no larger storage than this.
constexpr int kMostSpareWords = 1 << 18;

} // namespace

ZMChunkWords::ZMChunkWords() {
    ZMSpareWords &spare = t_SpareWords;
    m_Words = spare.words;
    m_Size = spare.size;
    spare.words = nullptr;
    spare.size = 0;
}

ZMChunkWords::ZMChunkWords(const ZMChunkWords &iOther) {
    if (iOther.m_Size > 0 && Resize(iOther.m_Size, 0))
        memcpy(m_Words, iOther.m_Words, m_Size * sizeof(DWORD));
}

// The larger of this storage and the thread's spare stays as the spare.
ZMChunkWords::~ZMChunkWords() {
    ZMSpareWords &spare = t_SpareWords;
    if (spare.gone || m_Size > kMostSpareWords || m_Size <= spare.size) {
        FreeWords(m_Words, m_Size);
        return;
    }
    FreeWords(spare.words, spare.size);
    spare.words = m_Words;
    spare.size = m_Size;
}

BOOL ZMChunkWords::Resize(int iSize, int iKept) {
    if (iSize <= m_Size)
        return TRUE;
    DWORD *words = static_cast<DWORD *>(YxMemoryManager::Instance()->MallocLarge(iSize * sizeof(DWORD)));
    if (!words)
        return FALSE;
    if (iKept > 0)
        memcpy(words, m_Words, iKept * sizeof(DWORD));
    FreeWords(m_Words, m_Size);
    m_Words = words;
    m_Size = iSize;
    return TRUE;
}

ZMChunkBuffer &ZMChunkBuffer::operator=(const ZMChunkBuffer &iOther) {
    if (this != &iOther && Resize(iOther.m_Size) && m_Size > 0)
        memcpy(m_Words, iOther.m_Words, m_Size * sizeof(DWORD));
    return *this;
}

void ZMChunkBuffer::Clear() {
    if (m_Words && !m_Borrowed)
        YxMemoryManager::Instance()->FreeToPool(m_Size * sizeof(DWORD), m_Words);
    m_Words = nullptr;
    m_Size = 0;
    m_Borrowed = FALSE;
}

// Stored forms are borrowed into buffers emptied just before: the clearing
// call is made only for a buffer that holds words.
void ZMChunkBuffer::Borrow(DWORD *iWords, int iSize) {
    if (m_Words)
        Clear();
    m_Words = iWords;
    m_Size = iSize;
    m_Borrowed = TRUE;
}

BOOL ZMChunkBuffer::Resize(int iSize) {
    if (iSize == m_Size)
        return TRUE;
    Clear();
    if (iSize <= 0)
        return TRUE;
    m_Words = static_cast<DWORD *>(YxMemoryManager::Instance()->AllocFromPool(iSize * sizeof(DWORD)));
    m_Size = m_Words ? iSize : 0;
    return m_Words != nullptr;
}

void ZMChunkBuffer::Swap(ZMChunkBuffer &ioOther) {
    std::swap(m_Words, ioOther.m_Words);
    std::swap(m_Size, ioOther.m_Size);
    std::swap(m_Borrowed, ioOther.m_Borrowed);
}

BOOL ZMChunkWriter::Reserve(int iPosition, int iWords, BOOL iFilled) {
    if (iWords < 0 || iWords > MAXWORDS - iPosition)
        return FALSE;
    int needed = iPosition + iWords;
    // Every word below the position was written, skipped over or cleared;
    // none from here on was, nor asked for: growth leaves those behind.
    int from = clearedEnd > iPosition ? clearedEnd : iPosition;
    int capacity = data.Size();
    if (needed >= capacity) {
        int grown = capacity > 0 ? capacity : 1;
        while (grown <= needed)
            grown *= 2;
        if (!data.Resize(grown, from < capacity ? from : capacity))
            return FALSE;
    }
    if (!iFilled && needed > from) {
        memset(data.Begin() + from, 0, (needed - from) * sizeof(DWORD));
        clearedEnd = needed;
    }
    return TRUE;
}

ZMStateChunk::ZMStateChunk(ZM_CLASSID iClassID, ZMFile *iFile)
    : m_ClassID(static_cast<signed char>(iClassID)),
      m_Flags(iFile ? ZM_CHUNK_FILE | ZM_CHUNK_DYNAMIC : ZM_CHUNK_DYNAMIC), m_File(iFile) {}

// Beside the constructor, which it takes inline: a load makes a chunk for
// every object.
ZMStateChunk *ZMCreateStateChunk(ZM_CLASSID iClassID, ZMFile *iFile) {
    return new ZMStateChunk(iClassID, iFile);
}

// Room that keeps the block within the fixed-size pools.
ZMStateChunk *ZMReadStateChunk(const void *iStored, int iSize, ZMFile *iFile) {
    constexpr int mostRoom = (YxMemoryManager::kLargestPoolSize - sizeof(ZMStateChunk)) / sizeof(DWORD);
    int words = iSize > ZM_CHUNK_STOREDHEADER ? (iSize - ZM_CHUNK_STOREDHEADER) / 4 : 0;
    ZMStateChunk *chunk = nullptr;
    if (words <= 0 || words > mostRoom) {
        chunk = ZMCreateStateChunk(0, iFile);
    } else {
        void *block = ZMStateChunk::operator new(sizeof(ZMStateChunk) + words * sizeof(DWORD));
        chunk = ::new (block) ZMStateChunk(0, iFile);
        chunk->m_RoomWords = words;
    }
    if (chunk->ReadFreshForm(iStored, iSize))
        return chunk;
    delete chunk;
    return nullptr;
}

BOOL ZMStateChunk::SizeBuffer(int iSize) {
    if (iSize <= 0 || iSize > m_RoomWords)
        return m_Buffer.Resize(iSize);
    m_Buffer.Borrow(RoomWords(), iSize);
    return TRUE;
}

namespace {

// Where a pointer into iCount words at iFrom lies once they are at iTo.
void Follow(DWORD *&ioPointer, const DWORD *iFrom, int iCount, DWORD *iTo) {
    if (ioPointer && ioPointer >= iFrom && ioPointer <= iFrom + iCount)
        ioPointer = iTo + (ioPointer - iFrom);
}

// Layouts up to version 5: after the header bytes the words class id, N, one
// unused word, I, C (and M from version 5), then the data and the lists.
BOOL SplitOlderForm(DWORD *iWords, int iWordCount, int iVersion, ZMChunkView &oView) {
    int header = iVersion == 5 ? 6 : 5;
    if (iWordCount < header)
        return FALSE;
    int counts[4] = {static_cast<int>(iWords[1]), static_cast<int>(iWords[3]), static_cast<int>(iWords[4]),
                     header == 6 ? static_cast<int>(iWords[5]) : 0};
    if (counts[0] <= 0)
        return FALSE;
    return ZMLayOutCountedView(iWords + header, counts, iWordCount - header, iVersion, oView);
}

} // namespace

void ZMStateChunk::LeaveBlock() {
    if (!m_Buffer.Borrowed())
        return;
    ZMChunkBuffer own;
    own = m_Buffer;
    if (own.Size() != m_Buffer.Size())
        throw std::bad_alloc();
    const DWORD *from = m_Buffer.Begin();
    int count = m_Buffer.Size();
    DWORD *to = own.Begin();
    ZMChunkView &view = m_OwnReader.view;
    for (DWORD **pointer : {&view.data, &view.objects.entries, &view.subChunks.entries,
                            &view.managers.entries, &m_Base, &m_Cursor, &m_ReadEnd, &m_WriteEnd})
        Follow(*pointer, from, count, to);
    m_Buffer.Swap(own);
}

ZMStateChunk::ZMStateChunk(const ZMStateChunk *iSource) {
    if (!iSource)
        return;
    m_DataVersion = iSource->m_DataVersion;
    m_ClassID = iSource->m_ClassID;
    m_ChunkVersion = iSource->m_ChunkVersion;
    m_Flags = iSource->m_Flags;
    m_Buffer = iSource->m_Buffer;
    m_File = iSource->m_File;
    m_ReadError = iSource->m_ReadError;
    m_FirstIdentifier = iSource->m_FirstIdentifier;
    m_LastIdentifier = iSource->m_LastIdentifier;
    const ZMChunkParser *parser = iSource->m_Parser;
    if (parser && parser->IsWriter()) {
        SetParser(new ZMChunkWriter(*static_cast<const ZMChunkWriter *>(parser)));
    } else if (parser || iSource->Position() != 0) {
        // Words the source read without a reader are read here by one.
        ReadWith(parser ? static_cast<const ZMChunkReader *>(parser)->identifier : 0, ClosedView());
    }
    Place(iSource->Position());
}

// Nothing reads the positions of a chunk that goes.
ZMStateChunk::~ZMStateChunk() {
    if (m_Parser != &m_OwnReader)
        delete m_Parser;
}

void ZMStateChunk::AllowDynamicObjects(BOOL iAllow) {
    m_Flags = iAllow ? (m_Flags | ZM_CHUNK_DYNAMIC) : (m_Flags & ~ZM_CHUNK_DYNAMIC);
}

int ZMStateChunk::GetDataSize() const {
    return m_Buffer.Size() > 0 ? 4 * static_cast<int>(m_Buffer[0]) : 0;
}

void ZMStateChunk::Clear() {
    m_ClassID = 0;
    m_Buffer.Clear();
    m_Flags &= ~(ZM_CHUNK_OBJECTLIST | ZM_CHUNK_SUBCHUNKLIST | ZM_CHUNK_MANAGERLIST);
    m_ReadError = FALSE;
    m_FirstIdentifier = m_LastIdentifier = -1;
    ForgetBuffer();
    ReplaceParser(nullptr);
}

// A writer's cursor stays where it writes.
void ZMStateChunk::Fail() {
    m_ReadError = TRUE;
    if (m_Reader || !m_Parser)
        m_Cursor = m_ReadEnd;
}

void ZMStateChunk::Place(int iPosition) {
    m_Base = m_Cursor = m_ReadEnd = m_WriteEnd = nullptr;
    if (m_Reader) {
        m_Base = m_Reader->view.data;
        m_ReadEnd = m_Base + m_Reader->view.count;
        m_WriteEnd = m_Base;
    } else if (m_Parser) {
        ZMChunkWords &data = static_cast<ZMChunkWriter *>(m_Parser)->data;
        m_Base = data.Begin();
        m_WriteEnd = data.Size() > 0 ? m_Base + data.Size() - 1 : m_Base;
        m_ReadEnd = m_Base;
    } else if (m_Buffer.Size() > 0) {
        // The split a start of reading would make, kept in the own reader
        // that such a start takes.
        if (!m_Facts.viewKept) {
            m_OwnReader.view = ClosedView();
            m_Facts.viewKept = m_Facts.lists == ZMChunkFacts::SOUND;
        }
        m_Base = m_OwnReader.view.data;
        m_ReadEnd = m_Base + m_OwnReader.view.count;
        m_WriteEnd = m_Base;
    }
    m_Cursor = m_Base + iPosition;
}

BOOL ZMStateChunk::Reserve(int iWords, BOOL iFilled) {
    ZMChunkWriter *writer = Writer();
    int at = Position();
    BOOL reserved = writer->Reserve(at, iWords, iFilled);
    Place(at);
    return reserved;
}

// Words read without a reader were read where the reader now starts: it
// goes on after them.
ZMChunkReader *ZMStateChunk::Reader() {
    if (!m_Parser) {
        int at = Position();
        StartRead();
        m_Cursor = m_Base + at;
    }
    return m_Reader;
}

ZMChunkWriter *ZMStateChunk::Writer() {
    if (!m_Parser || !m_Parser->IsWriter())
        StartWrite();
    return static_cast<ZMChunkWriter *>(m_Parser);
}

void ZMStateChunk::StartWrite() {
    m_Buffer.Clear();
    ForgetBuffer();
    m_ChunkVersion = ZM_CHUNK_VERSION;
    m_ReadError = FALSE;
    ReplaceParser(new ZMChunkWriter);
}

// Nearly every call of a load finds nothing to close: the test alone is
// small enough to be taken inline by the reads that start with it.
void ZMStateChunk::CloseChunk() {
    if (!m_Parser || !m_Parser->writes)
        return;
    auto close = [this]() __attribute__((noinline)) {
        ZMChunkWriter *writer = static_cast<ZMChunkWriter *>(m_Parser);
        ZMChunkView view;
        view.data = writer->data.Begin();
        view.count = writer->Size(Position());
        view.objects = {writer->objects.Begin(), writer->objects.Size()};
        view.subChunks = {writer->subChunks.Begin(), writer->subChunks.Size()};
        view.managers = {writer->managers.Begin(), writer->managers.Size()};
        // Checked as a split of the joined words would check them, so that the
        // closed words are ready to read at once.
        SetBuffer(view, ZMCheckChunkLists(view));
        m_FirstIdentifier = writer->firstIdentifier;
        m_LastIdentifier = writer->lastIdentifier;
        delete writer;
        SetParser(nullptr);
    };
    close();
}

// Inline in both callers: every chunk a load reads takes its words here.
[[gnu::always_inline]] inline void ZMStateChunk::TakeClosed(const ZMChunkView &iView, BOOL iChecked) {
    constexpr BYTE lists = ZM_CHUNK_OBJECTLIST | ZM_CHUNK_SUBCHUNKLIST | ZM_CHUNK_MANAGERLIST;
    m_Flags = (m_Flags & ~lists) | iView.ListFlags();
    ForgetBuffer();
    // No reader exists yet: the next search starts at word 0.
    ZMSurveyChain(iView.data, iView.count, 0, m_Facts, &m_LastIdentifier);
    m_FirstIdentifier = m_LastIdentifier >= 0 ? 0 : -1;
    if (!iChecked) {
        if (!m_Parser)
            Place(0);
        return;
    }
    m_Facts.lists = ZMChunkFacts::SOUND;
    m_OwnReader.view = iView;
    m_Facts.viewKept = TRUE;
    // Where Place puts the position of a chunk without a parser.
    if (!m_Parser) {
        m_Base = m_Cursor = m_WriteEnd = iView.data;
        m_ReadEnd = iView.data + iView.count;
    }
}

void ZMStateChunk::SetBuffer(const ZMChunkView &iView, BOOL iChecked) {
    TakeClosed(ZMJoinClosedBuffer(iView, m_Buffer), iChecked);
}

BOOL ZMStateChunk::ReadStoredForm(const void *iStored, int iSize) {
    m_Buffer.Clear();
    ForgetBuffer();
    ReplaceParser(nullptr);
    m_ReadError = FALSE;
    m_FirstIdentifier = m_LastIdentifier = -1;
    return ReadFreshForm(iStored, iSize);
}

// What is left of a chunk's making (no words, parser, facts nor read error)
// is what ReadStoredForm leaves before it reads.
BOOL ZMStateChunk::ReadFreshForm(const void *iStored, int iSize) {
    if (!iStored || iSize < ZM_CHUNK_STOREDHEADER)
        return FALSE;
    const BYTE *bytes = static_cast<const BYTE *>(iStored);
    BYTE version = bytes[2];
    BYTE flags = bytes[3];
    // The stored words need not be aligned. They are copied where the closed
    // buffer keeps them, which is where most forms can stay.
    int wordCount = (iSize - ZM_CHUNK_STOREDHEADER) / 4;
    if (!SizeBuffer(wordCount))
        return FALSE;
    DWORD *words = m_Buffer.Begin();
    if (wordCount > 0)
        memcpy(words, bytes + ZM_CHUNK_STOREDHEADER, wordCount * sizeof(DWORD));

    ZMChunkView view;
    // The words this engine writes are exactly N, the data and the lists the
    // flags name, none empty: such words are the closed buffer as they lie.
    BOOL exact = FALSE;
    BOOL current = version > 5 && version <= ZM_CHUNK_VERSION;
    BOOL sound = version <= 5 ? SplitOlderForm(words, wordCount, version, view)
                 : current    ? ZMSplitClosedBuffer(words, wordCount, flags, version, view, &exact)
                              : TRUE;
    if (!sound) {
        m_Buffer.Clear();
        return FALSE;
    }
    signed char classID = static_cast<signed char>(bytes[1]);
    if (version <= 5) {
        classID = static_cast<signed char>(words[0] & 0xFF);
        flags = m_Flags & ZM_CHUNK_DYNAMIC;
    }
    m_DataVersion = bytes[0];
    m_ClassID = classID;
    m_ChunkVersion = version;
    m_Flags = flags;
    if (!(flags & ZM_CHUNK_FILE))
        m_File = nullptr;
    if (exact && view.data) {
        TakeClosed(view, TRUE);
    } else {
        // Joined anew from words that the join does not overwrite.
        ZMChunkBuffer loose;
        loose.Swap(m_Buffer);
        SetBuffer(view, TRUE);
    }
    return TRUE;
}

void ZMStateChunk::ForgetBuffer() {
    m_Facts = ZMChunkFacts();
}

void ZMStateChunk::DataChanged(int iChanged) {
    if (iChanged > 0)
        m_Facts.ForgetChain();
}

ZMChunkView ZMStateChunk::ClosedView() {
    if (m_Facts.viewKept) {
        ZMChunkView view = m_OwnReader.view;
        view.version = m_ChunkVersion;
        return view;
    }
    if (m_Facts.lists == ZMChunkFacts::SOUND)
        return ZMSplitSoundBuffer(m_Buffer.Begin(), m_Buffer.Size(), m_Flags, m_ChunkVersion);
    ZMChunkView view;
    if (m_Facts.lists == ZMChunkFacts::REFUSED)
        return view;
    BOOL sound = ZMSplitClosedBuffer(m_Buffer.Begin(), m_Buffer.Size(), m_Flags, m_ChunkVersion, view);
    m_Facts.lists = sound ? ZMChunkFacts::SOUND : ZMChunkFacts::REFUSED;
    return sound ? view : ZMChunkView();
}

ZMChunkView ZMStateChunk::View() {
    CloseChunk();
    return ClosedView();
}

const ZMChunkFacts &ZMStateChunk::Chain(const ZMChunkReader &iReader) {
    if (!m_Facts.chainKnown)
        ZMSurveyChain(iReader.view.data, iReader.view.count, iReader.identifier, m_Facts);
    return m_Facts;
}

void ZMStateChunk::StartReadAnew() {
    CloseChunk();
    if (m_Parser) {
        m_Reader->identifier = 0;
        m_Cursor = m_Base;
        return;
    }
    if (!m_Facts.viewKept) {
        ReadWith(0, ClosedView());
        return;
    }
    // The own reader holds the closed buffer's view already.
    m_OwnReader.identifier = 0;
    m_OwnReader.view.version = m_ChunkVersion;
    SetParser(&m_OwnReader);
}

void ZMStateChunk::CheckSize(int iBytes) {
    if (iBytes > 0)
        Reserve(WordsOf(iBytes));
}

DWORD *ZMStateChunk::Room(int iWords) {
    return Reserve(iWords) ? m_Cursor : nullptr;
}

DWORD *ZMStateChunk::LockWriteBuffer(int iWords) {
    return Room(iWords);
}

// Without a parser nothing is passed over until a word has been read.
void ZMStateChunk::Skip(int iWords) {
    if (iWords <= 0 || (!m_Parser && m_Cursor == m_Base))
        return;
    if (m_Parser && m_Parser->IsWriter()) {
        if (Room(iWords))
            m_Cursor += iWords;
        return;
    }
    Take(iWords);
}

int ZMStateChunk::GetCurrentPos() const {
    return Position();
}

void ZMStateChunk::UpdateDataSize() {
    if (m_Parser && m_Parser->IsWriter()) {
        ZMChunkWriter *writer = static_cast<ZMChunkWriter *>(m_Parser);
        writer->recordedSize = writer->Size(Position());
    }
}

const DWORD *ZMStateChunk::LockReadBuffer() {
    ZMChunkReader *reader = Reader();
    return reader && reader->view.data ? m_Cursor : nullptr;
}

DWORD *ZMStateChunk::PutGrowing(DWORD iWord) {
    if (DWORD *room = Room(1)) {
        *room = iWord;
        ++m_Cursor;
    }
    return m_Cursor;
}

void ZMStateChunk::PutBytes(int iSize, const void *iBuffer) {
    int words = WordsOf(iSize);
    if (!Reserve(words, TRUE))
        return;
    DWORD *room = m_Cursor;
    room[words - 1] = 0; // the padding bytes
    memcpy(room, iBuffer, iSize);
    m_Cursor += words;
}

const DWORD *ZMStateChunk::Take(int iWords) {
    if ((!m_Reader && !Reader()) || iWords < 0 || iWords > Remaining()) {
        Fail();
        return nullptr;
    }
    const DWORD *words = m_Cursor;
    m_Cursor += iWords;
    return words;
}

void ZMStateChunk::WriteIdentifier(DWORD iIdentifier) {
    ZMChunkWriter *writer = Writer();
    if (!Reserve(2))
        return;
    int at = Position();
    if (writer->lastIdentifier >= 0)
        writer->data[writer->lastIdentifier + 1] = static_cast<DWORD>(at);
    else
        writer->firstIdentifier = at;
    m_Cursor[0] = iIdentifier;
    m_Cursor[1] = 0;
    writer->lastIdentifier = at;
    m_Cursor += 2;
}

void ZMStateChunk::WriteGuid(ZMGUID iGuid) {
    Put(iGuid.d1);
    Put(iGuid.d2);
}

void ZMStateChunk::WriteVector(const YxVector &iVector) {
    WriteBufferNoSize(sizeof(YxVector), &iVector);
}

void ZMStateChunk::WriteMatrix(const YxMatrix &iMatrix) {
    WriteBufferNoSize(sizeof(YxMatrix), &iMatrix);
}

void ZMStateChunk::WriteBuffer(int iSize, const void *iBuffer) {
    if (!iBuffer || iSize <= 0) {
        Put(0);
        return;
    }
    Put(static_cast<DWORD>(iSize));
    PutBytes(iSize, iBuffer);
}

void ZMStateChunk::WriteBufferDwords(int iSize, const void *iBuffer) {
    WriteBuffer(iSize, iBuffer);
}

void ZMStateChunk::WriteBufferWords(int iSize, const void *iBuffer) {
    WriteBuffer(iSize, iBuffer);
}

void ZMStateChunk::WriteBufferNoSize(int iSize, const void *iBuffer) {
    if (iBuffer && iSize > 0)
        PutBytes(iSize, iBuffer);
}

void ZMStateChunk::WriteBufferNoSizeDwords(int iSize, const void *iBuffer) {
    WriteBufferNoSize(iSize, iBuffer);
}

void ZMStateChunk::WriteBufferNoSizeWords(int iSize, const void *iBuffer) {
    WriteBufferNoSize(iSize, iBuffer);
}

void ZMStateChunk::WriteString(const char *iString) {
    if (!iString) {
        Put(0);
        return;
    }
    WriteBuffer(static_cast<int>(strlen(iString)) + 1, iString);
}

ZMGUID ZMStateChunk::ReadGuid() {
    const DWORD *words = Take(2);
    return words ? ZMGUID(words[0], words[1]) : ZMGUID();
}

void ZMStateChunk::ReadVector(YxVector &oVector) {
    FillNoSize(sizeof(YxVector), &oVector);
}

void ZMStateChunk::ReadMatrix(YxMatrix &oMatrix) {
    FillNoSize(sizeof(YxMatrix), &oMatrix);
}

// The size word and the padded bytes of a stored buffer or string; null
// (the size 0) for an empty one, and for one that runs past the data.
const char *ZMStateChunk::TakeString(int *oSize) {
    *oSize = 0;
    int size = ReadInt();
    if (size == 0)
        return nullptr;
    if (size < 0) {
        Fail();
        return nullptr;
    }
    const DWORD *words = Take(WordsOf(size));
    if (!words)
        return nullptr;
    *oSize = size;
    return reinterpret_cast<const char *>(words);
}

int ZMStateChunk::ReadBuffer(void **oBuffer) {
    int size;
    const char *bytes = TakeString(&size);
    BYTE *copy = nullptr;
    if (bytes) {
        copy = new BYTE[size];
        memcpy(copy, bytes, size);
    }
    if (oBuffer)
        *oBuffer = copy;
    else
        delete[] copy;
    return size;
}

int ZMStateChunk::FillBuffer(void *oBuffer, int iCapacity) {
    int size;
    const char *bytes = TakeString(&size);
    if (!bytes || !oBuffer)
        return 0;
    if (size > iCapacity) {
        // A composition may not write beyond the memory its reader owns.
        Fail();
        return 0;
    }
    memcpy(oBuffer, bytes, size);
    return size;
}

int ZMStateChunk::ReadAndFillBuffer(void *oBuffer, int iCapacity) {
    return FillBuffer(oBuffer, iCapacity);
}

int ZMStateChunk::ReadAndFillBufferDwords(void *oBuffer, int iCapacity) {
    return FillBuffer(oBuffer, iCapacity);
}

int ZMStateChunk::ReadAndFillBufferWords(void *oBuffer, int iCapacity) {
    return FillBuffer(oBuffer, iCapacity);
}

void ZMStateChunk::FillNoSize(int iSize, void *oBuffer) {
    if (iSize <= 0)
        return;
    const DWORD *words = Take(WordsOf(iSize));
    if (!oBuffer)
        return;
    if (words)
        memcpy(oBuffer, words, iSize);
    else
        memset(oBuffer, 0, iSize);
}

void ZMStateChunk::ReadAndFillBufferNoSize(int iSize, void *oBuffer) {
    FillNoSize(iSize, oBuffer);
}

void ZMStateChunk::ReadAndFillBufferNoSizeDwords(int iSize, void *oBuffer) {
    FillNoSize(iSize, oBuffer);
}

void ZMStateChunk::ReadAndFillBufferNoSizeWords(int iSize, void *oBuffer) {
    FillNoSize(iSize, oBuffer);
}

int ZMStateChunk::ReadString(char **oString) {
    int size;
    const char *bytes = TakeString(&size);
    char *copy = nullptr;
    if (bytes) {
        copy = static_cast<char *>(YxMemoryManager::Instance()->Malloc(size));
        memcpy(copy, bytes, size - 1);
        copy[size - 1] = 0; // stored text may lack its NUL
    }
    if (oString)
        *oString = copy;
    else
        YxMemoryManager::Instance()->Free(copy);
    return size;
}

int ZMStateChunk::ReadString(XString *oString) {
    int size;
    const char *bytes = TakeString(&size);
    if (oString) {
        int length = bytes ? static_cast<int>(strnlen(bytes, size)) : 0;
        oString->Create(bytes, length < XString::MAXLENGTH ? length : XString::MAXLENGTH);
    }
    return size;
}

XString ZMStateChunk::ReadString() {
    XString text;
    ReadString(&text);
    return text;
}

int ZMStateChunk::SeekWalking(DWORD iIdentifier) {
    ZMChunkReader *reader = Reader();
    if (!reader)
        return 0;
    const DWORD *data = reader->view.data;
    int count = reader->view.count;
    int begin = reader->identifier;
    if (count < 2 || begin + 1 >= count || static_cast<int>(data[begin + 1]) >= count - 1)
        return 0;
    int pair = ZMFindIdentifierAfter(Chain(*reader), data, count, begin, iIdentifier);
    if (pair < 0)
        return 0;
    reader->identifier = pair;
    m_Cursor = m_Base + pair + 2;
    return 1;
}

int ZMStateChunk::SeekSizeWalking(DWORD iIdentifier) {
    ZMChunkReader *reader = Reader();
    if (!reader)
        return -1;
    const DWORD *data = reader->view.data;
    int count = reader->view.count;
    const ZMChunkFacts &facts = Chain(*reader);
    int pair = facts.whole && !facts.MayHold(iIdentifier) ? -1 : ZMFindIdentifier(data, count, iIdentifier);
    if (pair < 0)
        return -1;
    reader->identifier = pair;
    m_Cursor = m_Base + pair + 2;
    int next = ZMNextIdentifier(data, count, pair);
    int end = next > pair ? next : count;
    return 4 * (end - (pair + 2));
}
