/*
 * Reads an archive that packs many named files into one, and keeps a list of entries that can be
 * added to, removed, reordered and dumped. Open reads the table at the front of the file into
 * entries taken from a pool. m_Entries finds them by lower-case name, and m_Order holds their
 * sequence. An entry either lies in the open stream at an offset or carries its own data, and
 * GetEntry serves only the first kind. Clear releases everything and runs before each Open and on
 * destruction.
 */
#include "foundation/files/YxBigFile.h"

#include "foundation/log/YxLogger.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/system/YxLibrary.h"
#include "platform/system/system.h"

#include <cstring>
#include <new>

namespace {

constexpr int kListLineSize = 512;

// Builds the little-endian word byte by byte, because words in the table follow names of any
// length and may be unaligned. The bytes 04 03 02 01 give 0x01020304.
DWORD ReadWord(const BYTE *iBytes) {
    return DWORD(iBytes[0]) | DWORD(iBytes[1]) << 8 | DWORD(iBytes[2]) << 16 | DWORD(iBytes[3]) << 24;
}

// The name lower-cased and without its drive and folders.
XString FileNameKey(const XString &iName) {
    const char *name = iName.CStr();
    // Each separator moves the start past itself, so the last one decides: "C:\Data\A.txt" gives
    // "a.txt", and a name ending in a separator gives an empty key.
    for (const char *c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            name = c + 1;
    XString key(name);
    key.ToLower();
    return key;
}

// A list line without its "\n" or "\r\n".
const char *DropLineEnd(char *ioLine) {
    size_t length = strlen(ioLine);
    if (length > 0 && ioLine[length - 1] == '\n')
        ioLine[--length] = 0;
    if (length > 0 && ioLine[length - 1] == '\r')
        ioLine[--length] = 0;
    return ioLine;
}

XString LowerKey(const char *iPrefix, const char *iName) {
    XString key(iPrefix);
    key += iName ? iName : "";
    key.ToLower();
    return key;
}

} // namespace

YxBigFile::YxBigFile() : m_Pool(sizeof(YxBigFileEntry), 4096), m_Entries(16) {}

YxBigFile::~YxBigFile() {
    Clear();
}

// The entries are destroyed first, while the table still lists them and the pool still holds their
// memory. m_FileName is left as it is.
void YxBigFile::Clear() {
    for (EntryTable::Iterator it = m_Entries.Begin(); it != m_Entries.End(); ++it)
        DeleteEntry(it->value);
    m_Entries.Clear();
    m_Order.Resize(0);
    m_Pool.Clear();
    m_Stream.Close();
    m_Prefix = "";
}

YxBigFileEntry *YxBigFile::NewEntry(const char *iName) {
    void *memory = m_Pool.Allocate();
    if (!memory)
        return nullptr;
    // The pool gives raw memory, so the entry is constructed in place. It starts without data and
    // with offset 0, which marks it as not lying in the stream.
    return new (memory) YxBigFileEntry{XString(iName), 0, nullptr, 0};
}

void YxBigFile::FreeData(YxBigFileEntry *iEntry) {
    YxMemoryManager::Instance()->Free(iEntry->data);
    iEntry->data = nullptr;
    iEntry->offset = 0;
    iEntry->size = 0;
}

void YxBigFile::DeleteEntry(YxBigFileEntry *iEntry) {
    FreeData(iEntry);
    // An object constructed in place needs its destructor called by hand, since the pool takes
    // back only the memory. The caller must make sure that m_Entries and m_Order no longer use the
    // pointer afterwards.
    iEntry->~YxBigFileEntry();
    m_Pool.Free(iEntry);
}

// The key must already be lower-case, because stored names are.
YxBigFileEntry *YxBigFile::Find(const char *iKey) const {
    YxBigFileEntry *const *entry = m_Entries.FindPtr(iKey);
    return entry ? *entry : nullptr;
}

void YxBigFile::Forget(YxBigFileEntry *iEntry) {
    // The lookup needs the entry's name, so both lists let go of the entry before it is destroyed.
    m_Entries.Remove(iEntry->name.CStr());
    m_Order.Erase(iEntry);
    DeleteEntry(iEntry);
}

BOOL YxBigFile::Open(const char *iFileName, BOOL iKeepOrder) {
    Clear();
    m_FileName = iFileName;
    if (!m_Stream.Open(iFileName, YXFILE_READ)) {
        // Only a missing file is made: an existing one that cannot be read
        // must not be truncated.
        if (sys::FileExists(iFileName) || !m_Stream.Open(iFileName, YXFILE_WRITE))
            return FALSE;
    }
    // A file just created, or an existing empty one, is a valid archive with no entries.
    if (m_Stream.Size() == 0)
        return TRUE;
    if (ReadTable(iKeepOrder))
        return TRUE;
    // Reading may have failed after some entries were added. Clearing drops them, so a failed Open
    // leaves no partial table.
    XString name(m_FileName);
    Clear();
    m_FileName = name;
    return FALSE;
}

// After the header, which holds the mark and the table size, come records of a name, its zero byte
// and a four-byte size. No offsets are stored: the contents follow the table in the same order, so
// each offset is the sum of the sizes before it.
BOOL YxBigFile::ReadTable(BOOL iKeepOrder) {
    const int64_t fileSize = m_Stream.Size();
    BYTE header[HEADERSIZE];
    if (m_Stream.Read(header, HEADERSIZE) != HEADERSIZE || memcmp(header, "YXBG", 4) != 0)
        return FALSE;
    const DWORD tableSize = ReadWord(header + 4);
    // Checked before allocating, so a damaged size cannot ask for more memory than the file could
    // fill.
    if (tableSize > fileSize - HEADERSIZE)
        return FALSE;
    XArray<BYTE> table(static_cast<int>(tableSize));
    table.Resize(static_cast<int>(tableSize));
    if (tableSize > 0 &&
        m_Stream.Read(table.Begin(), static_cast<int>(tableSize)) != static_cast<int>(tableSize))
        return FALSE;

    int64_t offset = HEADERSIZE + int64_t(tableSize);
    for (DWORD at = 0; at < tableSize;) {
        const char *name = reinterpret_cast<const char *>(table.Begin() + at);
        // The search is bounded by the table, so a name without its zero byte fails instead of
        // running past the buffer.
        const void *end = memchr(name, 0, tableSize - at);
        if (!end)
            return FALSE;
        DWORD nameLength = static_cast<DWORD>(static_cast<const char *>(end) - name);
        // The zero byte was found inside the table, so the subtraction cannot wrap below zero. At
        // least four bytes must remain for the size.
        if (nameLength > XString::MAXLENGTH || tableSize - at - nameLength - 1 < 4)
            return FALSE;
        const DWORD size = ReadWord(table.Begin() + at + nameLength + 1);
        if (size > fileSize - offset)
            return FALSE;
        YxBigFileEntry *entry = NewEntry(name);
        if (!entry)
            return FALSE;
        entry->offset = static_cast<int>(offset);
        entry->size = static_cast<int>(size);
        // A repeated name could never be looked up: the first one stands.
        if (m_Entries.Insert(entry->name.CStr(), entry).added) {
            // Without iKeepOrder, m_Order starts empty, and Dump lists only entries that later
            // calls put there.
            if (iKeepOrder)
                m_Order.PushBack(entry);
        } else {
            DeleteEntry(entry);
        }
        // Advances for a repeated name too, since its contents still take up space in the file. A
        // record for "a.txt" takes 5 + 1 + 4 = 10 bytes.
        offset += size;
        at += nameLength + 5;
    }
    return TRUE;
}

BOOL YxBigFile::GetEntry(const char *iName, YxSubFile *oSubFile) {
    // The folders are stripped after the prefix is joined on, so folders in the prefix are dropped
    // as well and only the bare file name is looked up.
    YxBigFileEntry *entry = Find(FileNameKey(LowerKey(m_Prefix.CStr(), iName)).CStr());
    if (!entry)
        return FALSE;
    // Without a sub-file, the call only asks whether the entry exists.
    if (!oSubFile)
        return TRUE;
    // Entries that were added have data or an offset of 0, so there is no range of the stream to
    // open.
    if (entry->data || entry->offset < HEADERSIZE)
        return FALSE;
    // The sub-file gets a pointer to m_Stream, which Clear closes.
    oSubFile->Open(&m_Stream, entry->offset, entry->size);
    return TRUE;
}

BOOL YxBigFile::AddFile(const char *iName, const char *iPath, BOOL iByReference, BOOL iReplace) {
    XString key = LowerKey("", iName);
    YxBigFileEntry *entry = Find(key.CStr());
    if (entry) {
        if (!iReplace)
            return FALSE;
        // A replaced entry keeps its object, key and place in m_Order. Only its contents are
        // released.
        FreeData(entry);
    } else {
        entry = NewEntry(key.CStr());
        if (!entry)
            return FALSE;
        m_Entries.Insert(entry->name.CStr(), entry);
        m_Order.PushBack(entry);
    }
    YxFile file;
    if (!file.Open(iPath, YXFILE_READ))
        return FALSE;
    int size = file.Size();
    YxMemoryManager *memory = YxMemoryManager::Instance();
    if (iByReference) {
        entry->data = memory->DuplicateString(iPath);
        // A negative size marks an entry whose data is a path and not contents: a file of 300
        // bytes is stored as -300.
        entry->size = -size;
    } else {
        // At least one byte is allocated, so an empty file still has non-null data, which is what
        // the return value tests.
        entry->data = memory->Malloc(size > 0 ? size : 1);
        entry->size = size;
        if (entry->data && size > 0 && file.Read(entry->data, size) != size)
            FreeData(entry);
    }
    return entry->data != nullptr;
}

BOOL YxBigFile::AddMemory(const char *iName, const void *iBuffer, int iSize) {
    XString key = LowerKey("", iName);
    if (Find(key.CStr()) || iSize < 0 || (!iBuffer && iSize > 0))
        return FALSE;
    YxBigFileEntry *entry = NewEntry(key.CStr());
    if (!entry)
        return FALSE;
    entry->data = YxMemoryManager::Instance()->Malloc(iSize > 0 ? iSize : 1);
    if (!entry->data) {
        // The entry is in neither list yet, so destroying it is enough and Forget is not needed.
        DeleteEntry(entry);
        return FALSE;
    }
    if (iSize > 0)
        memcpy(entry->data, iBuffer, iSize);
    entry->size = iSize;
    m_Entries.Insert(entry->name.CStr(), entry);
    m_Order.PushBack(entry);
    return TRUE;
}

BOOL YxBigFile::RemoveEntry(const char *iName) {
    // The prefix is applied, but unlike in GetEntry, folders stay part of the key.
    YxBigFileEntry *entry = Find(LowerKey(m_Prefix.CStr(), iName).CStr());
    if (!entry)
        return FALSE;
    Forget(entry);
    return TRUE;
}

BOOL YxBigFile::Reorder(const char *iListFile) {
    YxFile list;
    if (!iListFile || !list.Open(iListFile, YXFILE_TEXTREAD))
        return FALSE;
    XArray<YxBigFileEntry *> order;
    char line[kListLineSize];
    while (list.ReadLine(line, kListLineSize)) {
        XString name(DropLineEnd(line));
        name.ToLower();
        YxBigFileEntry *entry = Find(name.CStr());
        if (!entry) {
            YxLogger::Instance()
                ->SetSource(YxLibraryLogCategory, YXLOG_WARNING, 602, ".\\Sources\\YxBigFile")
                ->Report("Entry %s not found in Big File %s", name.CStr(), m_FileName.CStr());
        } else if (!order.IsHere(entry)) {
            // Moving the entry out of m_Order leaves only unlisted ones there. A name repeated in
            // the list is skipped, so no entry appears twice.
            order.PushBack(entry);
            m_Order.Erase(entry);
        }
    }
    // Entries not in the list follow in their old order: a, b, c with a list of c, a becomes c, a,
    // b.
    order += m_Order;
    m_Order.Swap(order);
    return TRUE;
}

BOOL YxBigFile::Dump(const char *iFileName, BOOL iDetailed) {
    YxFile file;
    if (!file.Open(iFileName, YXFILE_TEXTWRITE))
        return FALSE;
    for (YxBigFileEntry **it = m_Order.Begin(); it != m_Order.End(); ++it) {
        // The detailed form prints the stored size, which is negative for entries added by
        // reference.
        if (iDetailed)
            file.Printf("Offset %10d : %s (%d)\n", (*it)->offset, (*it)->name.CStr(), (*it)->size);
        else
            file.Printf("%s\n", (*it)->name.CStr());
    }
    return TRUE;
}
