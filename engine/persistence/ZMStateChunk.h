#pragma once
// ZMStateChunk: the unit in which every object and manager stores its state.
// A chunk is a sequence of 32-bit words divided into sections by a chain of
// identifiers, with lists of the positions of object references, sub-chunks
// and manager values so that those can be renumbered after a load or a copy.
//
// Chunks are read from compositions, which are outside input: every read
// checks the end of the data. A read past the end yields 0 (or nothing) and
// sets a sticky error that the loader turns into its failure code.

#include "engine/persistence/ZMChunkParser.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMPoolAllocated.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

#include <cstring>

class ZMBitmapReader;
struct ZMBitmapProperties;

// The layout version of every chunk this engine writes.
constexpr BYTE ZM_CHUNK_VERSION = 7;

// A class id that lets a chunk reference every object.
constexpr ZM_CLASSID ZM_CHUNK_ANYCLASS = -1;

// Maps one stored object id to its image, for RemapObjects.
class ZMObjectIdMap {
public:
    virtual ZM_ID Map(ZM_ID iID) const = 0;

protected:
    ~ZMObjectIdMap() = default;
};

class ZMStateChunk : public ZMPoolAllocated {
public:
    ZMStateChunk(ZM_CLASSID iClassID, ZMFile *iFile);
    // An independent copy, with a reader or writer of its own in the same state.
    explicit ZMStateChunk(const ZMStateChunk *iSource);
    ~ZMStateChunk();
    ZMStateChunk(const ZMStateChunk &) = delete;
    ZMStateChunk &operator=(const ZMStateChunk &) = delete;
    // A chunk may be made with room for its words in its own block
    // (ZMReadStateChunk): it goes back to the pool with that block's size.
    static void operator delete(ZMStateChunk *iChunk, std::destroying_delete_t);
    using ZMPoolAllocated::operator delete;
    size_t BlockSize() const { return sizeof(ZMStateChunk) + m_RoomWords * sizeof(DWORD); }

    ZM_CLASSID GetChunkClassID() const { return m_ClassID; }
    BYTE GetChunkVersion() const { return m_ChunkVersion; }
    BYTE GetDataVersion() const { return m_DataVersion; }
    void SetDataVersion(BYTE iVersion) { m_DataVersion = iVersion; }
    BYTE GetFlags() const { return m_Flags; }
    ZMFile *GetFile() const { return m_File; }
    void AllowDynamicObjects(BOOL iAllow);
    // Bytes of data of the closed chunk, 0 while nothing is closed.
    int GetDataSize() const;
    // TRUE once a read ran past the data (or met a malformed value); cleared
    // only when the content is replaced.
    BOOL HasReadError() const { return m_ReadError; }
    // Class id 0, no data, no reader or writer.
    void Clear();

    // Writing. Every write starts writing when the chunk is not being written,
    // which discards what the chunk held.
    void StartWrite();
    void WriteIdentifier(DWORD iIdentifier);
    void CloseChunk();
    // Closes a pending write and puts the read position at the start.
    void StartRead();
    void CheckSize(int iBytes);
    // Room for iWords at the write position, which does not move.
    DWORD *LockWriteBuffer(int iWords);
    // Advances the read or write position.
    void Skip(int iWords);
    int GetCurrentPos() const;
    void UpdateDataSize();
    const DWORD *LockReadBuffer();

    void WriteByte(char iValue);
    void WriteInt(int iValue);
    void WriteDword(DWORD iValue);
    void WriteDwordRaw(DWORD iValue);
    void WriteFloat(float iValue);
    void WriteGuid(ZMGUID iGuid);
    void WriteVector(const YxVector &iVector);
    void WriteMatrix(const YxMatrix &iMatrix);
    // The byte size, then the bytes padded to whole words; a null buffer
    // writes size 0. The three forms differ only in the element width.
    void WriteBuffer(int iSize, const void *iBuffer);
    void WriteBufferDwords(int iSize, const void *iBuffer);
    void WriteBufferWords(int iSize, const void *iBuffer);
    // The bytes padded to whole words, no size.
    void WriteBufferNoSize(int iSize, const void *iBuffer);
    void WriteBufferNoSizeDwords(int iSize, const void *iBuffer);
    void WriteBufferNoSizeWords(int iSize, const void *iBuffer);
    // Its size with the NUL, then the characters padded; null writes size 0.
    void WriteString(const char *iString);

    char ReadByte();
    WORD ReadWord();
    int ReadInt();
    DWORD ReadDword();
    DWORD ReadDwordRaw();
    float ReadFloat();
    ZMGUID ReadGuid();
    // Past the end the vector or matrix is zero.
    void ReadVector(YxVector &oVector);
    void ReadMatrix(YxMatrix &oMatrix);
    // A buffer in a new block (delete[]), null for size 0; returns the size.
    int ReadBuffer(void **oBuffer);
    // Copies a stored buffer into the caller's iCapacity bytes; a buffer
    // larger than that is refused (the sticky error). A null destination
    // only skips the buffer. Returns the bytes copied.
    int ReadAndFillBuffer(void *oBuffer, int iCapacity);
    int ReadAndFillBufferDwords(void *oBuffer, int iCapacity);
    int ReadAndFillBufferWords(void *oBuffer, int iCapacity);
    // iSize bytes stored without a size; past the end the destination is zeroed.
    void ReadAndFillBufferNoSize(int iSize, void *oBuffer);
    void ReadAndFillBufferNoSizeDwords(int iSize, void *oBuffer);
    void ReadAndFillBufferNoSizeWords(int iSize, void *oBuffer);
    // A new engine string (from the memory manager; null for size 0);
    // returns the size with the NUL.
    int ReadString(char **oString);
    XString ReadString();
    int ReadString(XString *oString);

    // Object references.
    void WriteObjectID(ZM_ID iID);
    void WriteObject(ZMObject *iObject);
    void StartObjectIDSequence(int iCount);
    void WriteObjectIDSequence(ZM_ID iID);
    void WriteObjectSequence(ZMObject *iObject);
    ZM_ID ReadObjectID();
    ZMObject *ReadObject(ZMContext *iContext);
    int StartReadSequence();
    // A whole object-id sequence into an array shared by every chunk, valid
    // until the next such call; empty when the count runs past the data.
    const XArray<ZM_ID> *ReadObjectIDArray();
    // The same as the objects that exist.
    const XObjectPointerArray *ReadObjectArrayShared(ZMContext *iContext);

    // Sub-chunks. A null chunk writes an empty entry.
    void WriteSubChunk(ZMStateChunk *iChunk);
    void StartSubChunkSequence(int iCount);
    void WriteSubChunkSequence(ZMStateChunk *iChunk);
    // The next sub-chunk as a new chunk; null for an empty entry, one that
    // runs past the data, or when iSkip only passes over it.
    ZMStateChunk *ReadSubChunk(BOOL iSkip = FALSE);

    // Values that belong to the manager named by a GUID.
    void WriteManagerInt(ZMGUID iManager, int iValue);
    void StartManagerSequence(ZMGUID iManager, int iCount);
    void WriteManagerSequence(int iValue);
    int StartManagerReadSequence(ZMGUID *oManager);
    int ReadManagerIntSequence();

    // 1 and the position after the identifier when found, else 0.
    int SeekIdentifier(DWORD iIdentifier);
    // The section's size in bytes, -1 when the identifier is absent.
    int SeekIdentifierAndReturnSize(DWORD iIdentifier);

    // Appends other's content (a base class's part of a save) and destroys it.
    void AddChunkAndDelete(ZMStateChunk *iOther);
    // Closes the chunk and writes its stored form when a buffer is given;
    // returns the stored size in bytes.
    int WriteStoredForm(void *oBuffer);
    // Replaces the content by a copy of a stored form of iSize bytes (any
    // layout version). FALSE, leaving the chunk empty, when the form's sizes,
    // counts or positions do not fit in it.
    BOOL ReadStoredForm(const void *iStored, int iSize);

    // Pictures as raw planes: depth, width, height, the four masks, the
    // encoding (0 raw, 1 block codec), then blue, green, red and alpha planes
    // of width x height bytes each, stored from the bottom row up. A picture
    // of another depth is converted to 32 bits; one without pixels writes 0.
    void WriteRawImage(const YxImageDesc &iDesc);
    // Fills the description for 32-bit pixels of 4 x width bytes a line.
    // FALSE for no image, and (with the sticky error) for a width or height
    // outside 1..ZM_IMAGE_MAXSIDE or planes that cannot fit in the chunk.
    BOOL ReadRawImageHeader(YxImageDesc &oDesc);
    // Reads the planes into the caller's width x height x 4 bytes of
    // pixels; FALSE for an unknown encoding or a plane that does not hold
    // exactly width x height samples.
    BOOL ReadRawImagePlanes(YxImageDesc &ioDesc);

    // Pictures in the image readers' forms, through the chunk image services.
    // A tagged image file ("ZMTGA", "ZMJPG", "ZMBMP" or "ZMDIB", "ZMTIF",
    // "ZMGIF", "ZMPCX" in any case, else a TGA file): its pixels in a new
    // block (delete[]) with oDesc filled; null for none.
    BYTE *ReadTaggedImage(YxImageDesc &oDesc);
    // The reader's saved form of the picture, with its alpha apart when the
    // form drops it; the single word 0 when nothing was saved.
    void WriteReaderImage(const YxImageDesc &iDesc, ZMBitmapReader *iReader,
                          const ZMBitmapProperties *iSettings);
    // Converts the loaded picture into the description's format and size;
    // an Image of (BYTE *)-1 takes the loaded format into new pixels
    // (delete[]). FALSE for no image, a damaged one or another size.
    BOOL ReadReaderImage(YxImageDesc &ioDesc);

    // Renumbering, in place, of the chunk and every nested sub-chunk; each
    // returns the number of values changed.
    // Through the dependency map of a copy when given, else through the load
    // remap table of the load in progress.
    int RemapObjects(ZMContext *iContext, ZMDependencyContext *iMap = nullptr);
    int RemapObjects(const ZMObjectIdMap &iMap);
    int RemapObjectsByArrays(const XArray<ZM_ID> &iOldIDs, const XObjectPointerArray &iNewObjects);
    int RemapObject(ZM_ID iOld, ZM_ID iNew);
    // Values 0 <= v < iCount become iTable[v]; others stay.
    int RemapManagerInt(ZMGUID iManager, const int *iTable, int iCount);
    // The value of a parameter of that type: iTable[v] when 0 <= v < iCount, else 0.
    int RemapParameterInt(ZMGUID iType, const int *iTable, int iCount);

private:
    ZMChunkReader *Reader();
    ZMChunkWriter *Writer();
    ZMChunkWriter *WriterForAppend();
    // Room for iWords at the write position; null when it cannot be had.
    DWORD *Room(int iWords);
    // Words go through these inline forms; growth and a chunk that is not
    // being written take the out-of-line one. It returns the cursor after the
    // word, which the inline form stores on both paths alike: so the compiler
    // carries the cursor from word to word in a register instead of
    // reloading it. Word reads make no call at all (see Place).
    void Put(DWORD iWord);
    __attribute__((cold)) DWORD *PutGrowing(DWORD iWord);
    // Room for iWords at the write position (starting to write when the
    // chunk is not being written), the cursor following the data when they
    // move; FALSE when it cannot be had.
    BOOL Reserve(int iWords, BOOL iFilled = FALSE);
    int Position() const { return static_cast<int>(m_Cursor - m_Base); }
    int Remaining() const { return static_cast<int>(m_ReadEnd - m_Cursor); }
    // Sets the cursor and both ends for the current parser at iPosition.
    // Without a parser they lie over the closed data, as a reader started
    // there would have them: word reads then need no reader until something
    // else asks for one (Reader), which takes over the position they reached.
    void Place(int iPosition);
    void PutBytes(int iSize, const void *iBuffer);
    // iWords words at the read position, advancing past them; null (and the
    // sticky error) when fewer remain.
    const DWORD *Take(int iWords);
    void Fail();
    // Whether the chain already walked shows that no pair holds iIdentifier,
    // wherever a search of the current reader starts.
    BOOL SurelyLacks(DWORD iIdentifier) const {
        return m_Reader && m_Facts.chainKnown && m_Facts.whole && !m_Facts.MayHold(iIdentifier);
    }
    int SeekWalking(DWORD iIdentifier);
    int SeekSizeWalking(DWORD iIdentifier);
    int FillBuffer(void *oBuffer, int iCapacity);
    void FillNoSize(int iSize, void *oBuffer);
    const char *TakeString(int *oSize);
    BOOL IsBound() const { return (m_Flags & ZM_CHUNK_FILE) != 0; }
    BOOL MayReference(ZMObject *iObject) const;
    ZM_ID ReadSequenceElement();
    int ReadSequenceCount();
    void ReadIDs(XArray<ZM_ID> &oIDs);
    void PutSubChunk(ZMStateChunk *iChunk);
    // Closes a pending write; the closed buffer's view.
    ZMChunkView View();
    // The closed buffer split into its data and lists, whose entries are
    // checked once until the buffer changes.
    ZMChunkView ClosedView();
    // What the identifier searches know of the closed data's chain.
    const ZMChunkFacts &Chain(const ZMChunkReader &iReader);
    // The buffer, its flags or its version changed: nothing kept of it holds.
    void ForgetBuffer();
    // The closed data changed in place: what is kept of the chain no longer holds.
    void DataChanged(int iChanged);
    void AppendClosed(ZMStateChunk *iOther);
    void WriteStoredHeader(BYTE *oBuffer, BYTE iVersion, BYTE iFlags) const;
    int WriteOlderForm(BYTE *oBuffer);
    void TakeOver(ZMStateChunk *iOther);
    // The words that follow the chunk in its block.
    DWORD *RoomWords() { return reinterpret_cast<DWORD *>(this + 1); }
    // Exactly iSize words for the closed buffer, in the chunk's own block
    // when they fit there; FALSE, and empty, when no storage is left.
    BOOL SizeBuffer(int iSize);
    // The closed words move out of the chunk's own block, with every
    // position over them, so that another chunk can take them.
    void LeaveBlock();
    friend ZMStateChunk *ZMReadStateChunk(const void *, int, ZMFile *);
    // ReadStoredForm into a chunk just made, which holds nothing to drop.
    BOOL ReadFreshForm(const void *iStored, int iSize);
    // StartRead of a chunk being written or read, or whose closed words
    // were not split yet.
    void StartReadAnew();
    // RemapObjects of a chunk that may hold references.
    int RemapHeldObjects(ZMContext *iContext, ZMDependencyContext *iMap);
    // Takes the words of a view as the closed buffer. Their identifier chain
    // is taken to start at word 0, as readers see it. iChecked: the view's
    // lists passed the checks of a split.
    void SetBuffer(const ZMChunkView &iView, BOOL iChecked = FALSE);
    // The closed buffer holds iView's words: flags, identifiers and, without
    // a parser, the read position follow them.
    void TakeClosed(const ZMChunkView &iView, BOOL iChecked);
    // Deletes the parser unless it is the chunk's own reader, then takes
    // iParser at position 0.
    void ReplaceParser(ZMChunkParser *iParser) {
        if (m_Parser != &m_OwnReader)
            delete m_Parser;
        SetParser(iParser);
    }
    // The chunk's own reader, at iIdentifier over iView, as the parser.
    void ReadWith(int iIdentifier, const ZMChunkView &iView) {
        m_OwnReader.identifier = iIdentifier;
        m_OwnReader.view = iView;
        ReplaceParser(&m_OwnReader);
    }
    // The parser at position 0.
    void SetParser(ZMChunkParser *iParser) {
        m_Parser = iParser;
        m_Reader = iParser && !iParser->writes ? static_cast<ZMChunkReader *>(iParser) : nullptr;
        Place(0);
    }

    // Laid out in the order a load uses them: the renumbering pass reads the
    // versions, flags and parser; the start of reading and the word reads
    // the parser, positions, facts and the own reader's view. Those come
    // first, within the lines a pass asks for ahead of its use.
    BYTE m_DataVersion = 0;
    signed char m_ClassID = 0;
    BYTE m_ChunkVersion = 0;
    BYTE m_Flags = 0;
    ZMChunkParser *m_Parser = nullptr;
    // The parser while it reads, null otherwise: reads test this one
    // pointer instead of the parser and its kind. Set only by SetParser.
    ZMChunkReader *m_Reader = nullptr;
    // The parser's position: the cursor over the reader's words or the
    // writer's data (m_Base). Word reads take words while the cursor is
    // below m_ReadEnd; word writes store while it is below m_WriteEnd, one
    // word short of the data's end, where the data grow. The end of the
    // other kind is m_Base, so that one comparison serves each; all null
    // without a parser. The base and the ends are set only by Place.
    DWORD *m_Base = nullptr;
    DWORD *m_Cursor = nullptr;
    DWORD *m_ReadEnd = nullptr;
    DWORD *m_WriteEnd = nullptr;
    ZMChunkFacts m_Facts;
    // Every chunk of a load is read: its reader lives in the chunk rather
    // than in a block of its own.
    ZMChunkReader m_OwnReader;
    BOOL m_ReadError = FALSE;
    // The first and last identifier pairs of the closed data, -1 when it holds
    // none, so that a merge links only chains that exist.
    int m_FirstIdentifier = -1;
    int m_LastIdentifier = -1;
    ZMChunkBuffer m_Buffer;
    ZMFile *m_File = nullptr;
    // The words of room after the chunk in its block.
    int m_RoomWords = 0;
};

// A new empty chunk: flags 0x18 with a file, 0x10 without; versions 0.
ZMStateChunk *ZMCreateStateChunk(ZM_CLASSID iClassID, ZMFile *iFile = nullptr);
// A new chunk holding a copy of a stored form of iSize bytes, as
// ReadStoredForm reads it into a chunk of class id 0 made for iFile; a small
// form's words share the chunk's block. Null when the form is refused.
ZMStateChunk *ZMReadStateChunk(const void *iStored, int iSize, ZMFile *iFile);
// Null is ignored.
void ZMDeleteStateChunk(ZMStateChunk *iChunk);
ZMStateChunk *ZMCopyStateChunk(const ZMStateChunk *iChunk);
// A chunk of a derived class being written, holding its base class's part
// (which it takes over and destroys).
ZMStateChunk *ZMExtendStateChunk(ZM_CLASSID iClassID, ZMStateChunk *iBase, ZMFile *iFile);

inline void ZMStateChunk::operator delete(ZMStateChunk *iChunk, std::destroying_delete_t) {
    size_t size = iChunk->BlockSize();
    iChunk->~ZMStateChunk();
    YxMemoryManager::Instance()->FreeToPool(size, iChunk);
}

inline void ZMStateChunk::Put(DWORD iWord) {
    DWORD *cursor = m_Cursor;
    if (cursor < m_WriteEnd)
        *cursor++ = iWord;
    else
        cursor = PutGrowing(iWord);
    m_Cursor = cursor;
}

inline void ZMStateChunk::WriteByte(char iValue) {
    Put(static_cast<DWORD>(static_cast<int>(iValue)));
}

inline void ZMStateChunk::WriteInt(int iValue) {
    Put(static_cast<DWORD>(iValue));
}

inline void ZMStateChunk::WriteDword(DWORD iValue) {
    Put(iValue);
}

inline void ZMStateChunk::WriteDwordRaw(DWORD iValue) {
    Put(iValue);
}

inline void ZMStateChunk::WriteFloat(float iValue) {
    DWORD word;
    memcpy(&word, &iValue, sizeof(word));
    Put(word);
}

// Every load starts reading a chunk whose closed words were split when
// they were read, and no parser: its own reader takes them here, inline.
inline void ZMStateChunk::StartRead() {
    if (m_Parser || !m_Facts.viewKept) {
        StartReadAnew();
        return;
    }
    m_OwnReader.identifier = 0;
    m_OwnReader.view.version = m_ChunkVersion;
    m_Parser = m_Reader = &m_OwnReader;
    m_Base = m_Cursor = m_WriteEnd = m_OwnReader.view.data;
    m_ReadEnd = m_Base + m_OwnReader.view.count;
}

// A current layout refers to objects only where its lists say (a chunk
// bound to a file records none of its own references), and the list flags
// follow the closed buffer's lists: most chunks of a load are answered here
// from their first words, unless a pending write has to close first.
inline int ZMStateChunk::RemapObjects(ZMContext *iContext, ZMDependencyContext *iMap) {
    constexpr BYTE references = ZM_CHUNK_OBJECTLIST | ZM_CHUNK_SUBCHUNKLIST;
    if (m_Parser == m_Reader && m_ChunkVersion >= 4 && !(m_Flags & references))
        return 0;
    return RemapHeldObjects(iContext, iMap);
}

// Past the end of the words a reader sees the cursor is at that end already
// (and a writer has none to read): the read only records its failure. The
// cursor is stored on both paths alike, so that a loop of reads stores it
// once after the loop.
inline DWORD ZMStateChunk::ReadDword() {
    DWORD *cursor = m_Cursor;
    DWORD word = 0;
    if (cursor < m_ReadEnd)
        word = *cursor++;
    else
        m_ReadError = TRUE;
    m_Cursor = cursor;
    return word;
}

// Most searches of a load ask for identifiers the chunk lacks: those are
// answered here, without a call.
inline int ZMStateChunk::SeekIdentifier(DWORD iIdentifier) {
    return SurelyLacks(iIdentifier) ? 0 : SeekWalking(iIdentifier);
}

inline int ZMStateChunk::SeekIdentifierAndReturnSize(DWORD iIdentifier) {
    return SurelyLacks(iIdentifier) ? -1 : SeekSizeWalking(iIdentifier);
}

inline char ZMStateChunk::ReadByte() {
    return static_cast<char>(ReadDword());
}

inline WORD ZMStateChunk::ReadWord() {
    return static_cast<WORD>(ReadDword());
}

inline int ZMStateChunk::ReadInt() {
    return static_cast<int>(ReadDword());
}

inline DWORD ZMStateChunk::ReadDwordRaw() {
    return ReadDword();
}

inline float ZMStateChunk::ReadFloat() {
    DWORD word = ReadDword();
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}
