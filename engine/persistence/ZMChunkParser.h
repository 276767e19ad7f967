#pragma once
// The reader and the writer a state chunk works through. They stand apart
// from the chunk's layout so that the chunk's word reads and writes can be
// inline.

#include "engine/persistence/ZMPoolAllocated.h"
#include "foundation/containers/XArray.h"

// Chunk flags.
constexpr BYTE ZM_CHUNK_OBJECTLIST = 0x01;   // the closed buffer holds object-id positions
constexpr BYTE ZM_CHUNK_MANAGERLIST = 0x02;  // ... manager-value positions
constexpr BYTE ZM_CHUNK_SUBCHUNKLIST = 0x04; // ... sub-chunk positions
constexpr BYTE ZM_CHUNK_FILE = 0x08;         // object references are the file's object indices
constexpr BYTE ZM_CHUNK_DYNAMIC = 0x10;      // dynamic objects may be referenced

// A position list: single word indices, or -1 followed by the index of a
// sequence's count word.
struct ZMChunkList {
    DWORD *entries = nullptr;
    int count = 0;
};

// A chunk's data words and lists where they lie (closed buffer, or a
// sub-chunk inside its parent's data).
struct ZMChunkView {
    int version = 0;
    DWORD *data = nullptr;
    int count = 0;
    ZMChunkList objects;
    ZMChunkList subChunks;
    ZMChunkList managers;

    // The flags of the lists that are not empty. Inline: every chunk of a
    // load asks twice.
    BYTE ListFlags() const {
        return (objects.count ? ZM_CHUNK_OBJECTLIST : 0) | (subChunks.count ? ZM_CHUNK_SUBCHUNKLIST : 0) |
               (managers.count ? ZM_CHUNK_MANAGERLIST : 0);
    }
};

// What a chunk learnt of its closed buffer, kept while the buffer stays as it
// is. Small: every chunk of a load holds one.
struct ZMChunkFacts {
    // The lists of the buffer: not looked at yet, checked and sound, or
    // refused (the buffer then reads as empty).
    enum Lists : BYTE { UNKNOWN, SOUND, REFUSED };

    static DWORD Bit(DWORD iIdentifier) { return DWORD(1) << ((iIdentifier * 0x9E3779B1u) >> 27); }
    // Whether some pair may hold iIdentifier: FALSE only when none does.
    BOOL MayHold(DWORD iIdentifier) const { return (identifiers & Bit(iIdentifier)) != 0; }
    // The data changed in place: the lists stay, the chain may not.
    void ForgetChain() {
        chainKnown = whole = firstAlone = FALSE;
        identifiers = 0;
    }

    Lists lists = UNKNOWN;
    // The chunk's own reader holds the split of the closed buffer (checked
    // and sound) for its next start.
    BYTE viewKept = FALSE;
    // What one walk of the identifier chain, from word 0 as readers follow
    // it, showed, while chainKnown.
    BYTE chainKnown = FALSE;
    // The chain ends within the pairs every search visits, and the reader's
    // current pair, where the next search starts, lies on it: only then do
    // the facts below hold.
    BYTE whole = FALSE;
    // No pair after the one at word 0 holds its identifier.
    BYTE firstAlone = FALSE;
    DWORD identifiers = 0; // the Bit of every identifier held
};

class ZMChunkParser : public ZMPoolAllocated {
public:
    explicit ZMChunkParser(BOOL iWriter) : writes(iWriter) {}
    virtual ~ZMChunkParser() = default;
    virtual BOOL IsReader() const = 0;
    virtual BOOL IsWriter() const = 0;

    // What IsWriter answers, read without a virtual call on every word.
    const BOOL writes;
};

// Reads the closed buffer in place. Its position is the chunk's cursor.
class ZMChunkReader : public ZMChunkParser {
public:
    ZMChunkReader() : ZMChunkParser(FALSE) {}
    ZMChunkReader(const ZMChunkReader &) = default;
    BOOL IsReader() const override { return TRUE; }
    BOOL IsWriter() const override { return FALSE; }

    int identifier = 0; // the current identifier pair
    ZMChunkView view;
};

// The writer's data words. Their storage comes from the memory manager's
// large blocks, so that chunks written one after another with the same
// amount of data reuse the pages of the last one instead of new ones.
// Storage given up last on a thread starts the next writer's words there,
// holding whatever the earlier writer left in it: a save writes chunk after
// chunk, and each then grows only past the room the last one needed.
class ZMChunkWords {
public:
    ZMChunkWords();
    ZMChunkWords(const ZMChunkWords &iOther);
    ZMChunkWords &operator=(const ZMChunkWords &) = delete;
    ~ZMChunkWords();

    DWORD *Begin() const { return m_Words; }
    int Size() const { return m_Size; }
    DWORD &operator[](int i) { return m_Words[i]; }
    // iSize words (at least the current size), the first iKept of the
    // current ones kept, the others holding whatever the storage holds;
    // FALSE when no storage is left.
    BOOL Resize(int iSize, int iKept);

private:
    DWORD *m_Words = nullptr;
    int m_Size = 0;
};

// A closed buffer's words. Most chunks of a load hold a few hundred bytes:
// their words come from the memory manager's fixed-size pools rather than
// the heap, larger ones from its Malloc, or lie in the chunk's own block.
class ZMChunkBuffer {
public:
    ZMChunkBuffer() = default;
    ZMChunkBuffer(const ZMChunkBuffer &) = delete;
    // A copy of the other's words; empty when no storage is left.
    ZMChunkBuffer &operator=(const ZMChunkBuffer &iOther);
    ~ZMChunkBuffer() { Clear(); }

    DWORD *Begin() const { return m_Words; }
    int Size() const { return m_Size; }
    DWORD operator[](int i) const { return m_Words[i]; }
    // Whether the words lie in storage that the buffer does not own.
    BOOL Borrowed() const { return m_Borrowed; }
    void Clear();
    // Exactly iSize words, holding whatever the storage holds; FALSE, and
    // empty, when no storage is left.
    BOOL Resize(int iSize);
    // Takes iSize words of storage that stays its owner's, who keeps it
    // while the buffer holds it.
    void Borrow(DWORD *iWords, int iSize);
    void Swap(ZMChunkBuffer &ioOther);

private:
    DWORD *m_Words = nullptr;
    int m_Size = 0;
    BOOL m_Borrowed = FALSE;
};

// Its position is the chunk's cursor, which the chunk passes in.
class ZMChunkWriter : public ZMChunkParser {
public:
    // The most words a chunk holds; larger writes are refused.
    static constexpr int MAXWORDS = 0x4000000;

    ZMChunkWriter() : ZMChunkParser(TRUE) {}
    ZMChunkWriter(const ZMChunkWriter &) = default;

    BOOL IsReader() const override { return FALSE; }
    BOOL IsWriter() const override { return TRUE; }
    // Room for iWords at iPosition, growing the data to the next power of
    // two of words when they would reach its end. The iWords read as zero
    // unless the caller is about to fill them (iFilled).
    BOOL Reserve(int iPosition, int iWords, BOOL iFilled = FALSE);
    int Size(int iPosition) const { return iPosition > recordedSize ? iPosition : recordedSize; }

    // The first and last identifier pairs written, -1 before the first.
    int firstIdentifier = -1;
    int lastIdentifier = -1;
    int recordedSize = 0;
    ZMChunkWords data; // every element is in use: the size is the capacity
    // Words from here on (and from the position, when that lies further)
    // have never been written nor cleared: they are cleared when room for
    // them is asked without filling them, not when the data grows.
    int clearedEnd = 0;
    XArray<DWORD> objects;
    XArray<DWORD> subChunks;
    XArray<DWORD> managers;
};
