#pragma once
// The big-file archive: many files kept in one, read in place.
//
// File layout (32-bit little-endian integers, no padding):
//   "YXBG", T (bytes of the table), the table: per entry its name with a NUL
//   and its 32-bit size, then the entries' bytes back to back in table order.
// An empty file is an archive without entries. Names are lower-case file
// names with their extension, without folders.
//
// Archives come from outside: Open refuses any table or size that does not
// fit the file, so no entry ever reads beyond it.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/files/YxCachedFile.h"
#include "foundation/files/YxSubFile.h"
#include "foundation/memory/YxFixedSizePool.h"

// Told how far Save has come.
class YxBigFileProgress {
public:
    // The percentage of entries written, each time it changes.
    virtual void SetProgress(int iPercent) = 0;

protected:
    ~YxBigFileProgress() = default;
};

// One entry, from the archive's entry pool.
struct YxBigFileEntry {
    XString name;
    // Where the bytes start in the archive file, for entries read from it.
    int offset;
    // The bytes held in memory; with a negative size, the path of a file on
    // disk of -size bytes, read when saving; null when the bytes are in the
    // archive file.
    void *data;
    int size;
};
static_assert(sizeof(YxBigFileEntry) == 20, "entries are 20-byte pool elements");

class YxBigFile {
public:
    // The magic and the table size.
    static constexpr int HEADERSIZE = 8;

    YxBigFile();
    ~YxBigFile();
    YxBigFile(const YxBigFile &) = delete;
    YxBigFile &operator=(const YxBigFile &) = delete;

    // Forgets every entry, closes the archive and empties the prefix.
    void Clear();

    // Reads the archive's table; a file that does not exist is created empty.
    // With iKeepOrder the entries also join the save order. FALSE for a file
    // that cannot be opened, is not an archive, or whose table or sizes do not
    // fit it (the archive is then empty).
    BOOL Open(const char *iFileName, BOOL iKeepOrder);

    // Looks up the prefix and the name, lower-cased, reduced to its file name
    // (drive and folders dropped). With oSubFile, sets it to the entry's bytes
    // in the archive file, at their start: FALSE for an entry whose bytes are
    // not there (added and not saved yet).
    BOOL GetEntry(const char *iName, YxSubFile *oSubFile = nullptr);

    // Adds the file at iPath under the lower-cased name: its bytes at once,
    // or with iByReference its path, read when saving. An existing name
    // gives FALSE unless iReplace. FALSE also when the file does not open
    // (the entry is then empty).
    BOOL AddFile(const char *iName, const char *iPath, BOOL iByReference, BOOL iReplace);
    // Adds a copy of the bytes; FALSE, keeping the old data, for an existing name.
    BOOL AddMemory(const char *iName, const void *iBuffer, int iSize);
    // Looks up the prefix and the name, lower-cased.
    BOOL RemoveEntry(const char *iName);

    // Puts the entries named by the lines of a text file first in the save
    // order, in that order; the others follow in their old order.
    BOOL Reorder(const char *iListFile);

    // Writes the archive in the save order to iPath, or with a null path
    // through "name.tmp" to the archive's own file, which is replaced only
    // when everything was written and then read again. FALSE when a file was
    // missing or changed (its bytes are written as zeros) or a write failed.
    BOOL Save(const char *iPath, YxBigFileProgress *iProgress = nullptr);

    // One line per entry of the save order: "Offset %10d : name (size)" when
    // detailed, else the name.
    BOOL Dump(const char *iFileName, BOOL iDetailed);

    void SetPrefix(const char *iPrefix) { m_Prefix = iPrefix; }
    const char *GetFileName() const { return m_FileName.CStr(); }
    int GetEntryCount() const { return m_Entries.Size(); }

private:
    typedef XHashTable<const char *, YxBigFileEntry *> EntryTable;

    BOOL ReadTable(BOOL iKeepOrder);
    YxBigFileEntry *NewEntry(const char *iName);
    void FreeData(YxBigFileEntry *iEntry);
    void DeleteEntry(YxBigFileEntry *iEntry);
    YxBigFileEntry *Find(const char *iKey) const;
    void Forget(YxBigFileEntry *iEntry);

    BOOL WriteTable(YxFile &iOutput, int &oTableSize);
    BOOL WriteEntry(YxFile &iOutput, YxBigFileEntry *iEntry);
    BOOL WriteReferencedFile(YxFile &iOutput, YxBigFileEntry *iEntry);
    BOOL CopyFromArchive(YxFile &iOutput, YxBigFileEntry *iEntry);
    BOOL FinishOwnSave(const XString &iTemporary, BOOL iWritten);

    YxFixedSizePool m_Pool;
    // The save order.
    XArray<YxBigFileEntry *> m_Order;
    // Every live entry, by its own name.
    EntryTable m_Entries;
    XString m_FileName;
    YxCachedFile m_Stream;
    XString m_Prefix;
};
