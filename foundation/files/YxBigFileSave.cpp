// Writing a big-file archive.

#include "foundation/files/YxBigFile.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/log/YxLogger.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/system/YxLibrary.h"
#include "platform/system/system.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCopyBlock = 32768;

// Shifting out each byte makes the file little-endian whatever the machine: 0x12345678 is written
// as 78 56 34 12.
BOOL WriteWord(YxFile &iOutput, DWORD iValue) {
    BYTE bytes[4] = {BYTE(iValue), BYTE(iValue >> 8), BYTE(iValue >> 16), BYTE(iValue >> 24)};
    return iOutput.Write(bytes, 4) == 4;
}

BOOL WriteBytes(YxFile &iOutput, const void *iData, int iSize) {
    return iSize <= 0 || iOutput.Write(iData, iSize) == iSize;
}

// Keeps the layout the table announced when an entry's bytes cannot be had.
BOOL WriteZeros(YxFile &iOutput, int iSize) {
    YxScratch scratch(kCopyBlock);
    if (!scratch.GetData())
        return FALSE;
    memset(scratch.GetData(), 0, kCopyBlock);
    BOOL written = TRUE;
    for (int left = iSize; left > 0; left -= kCopyBlock)
        written = WriteBytes(iOutput, scratch.GetData(), left < kCopyBlock ? left : kCopyBlock) && written;
    return written;
}

} // namespace

BOOL YxBigFile::Save(const char *iPath, YxBigFileProgress *iProgress) {
    if (!iPath && m_FileName.Length() == 0)
        return FALSE;
    // Writing over the archive being read would lose its entries.
    if (iPath && m_FileName.Length() > 0 && sys::HostPath(iPath) == sys::HostPath(m_FileName.CStr()))
        iPath = nullptr;
    // Without a path the output goes to a temporary file, because entries without data are still
    // read from the old archive through m_Stream while the new one is written.
    XString output = iPath ? XString(iPath) : m_FileName + ".tmp";
    YxFile file;
    if (!file.Open(output.CStr(), YXFILE_WRITE))
        return FALSE;
    int tableSize = 0;
    // The table size is written as 0 here and filled in after the loop. WriteTable and the loop
    // must walk m_Order alike: the file stores sizes but no offsets, so only the order ties bytes
    // to a name.
    BOOL written = WriteTable(file, tableSize);
    const int count = m_Order.Size();
    int reported = 0;
    for (int i = 0; i < count; ++i) {
        // The call stands before && so that an earlier failure does not skip an entry, which would
        // shift the bytes of those after it.
        written = WriteEntry(file, m_Order[i]) && written;
        // The product is 64-bit so that a huge count cannot overflow it. Three entries give 33, 66
        // and 100; the first of 200 gives 0, which is not reported.
        int percent = static_cast<int>(int64_t(100) * (i + 1) / count);
        if (iProgress && percent != reported)
            iProgress->SetProgress(percent);
        reported = percent;
    }
    written = file.Seek(4, YXSEEK_BEGIN) && WriteWord(file, tableSize) && written;
    written = file.Close() && written;
    return iPath ? written : FinishOwnSave(output, written);
}

BOOL YxBigFile::WriteTable(YxFile &iOutput, int &oTableSize) {
    BOOL written = iOutput.Write("YXBG", 4) == 4 && WriteWord(iOutput, 0);
    if (m_Order.Size() != m_Entries.Size())
        printf("diff : %d <=> %d\n", m_Order.Size(), m_Entries.Size());
    for (YxBigFileEntry **it = m_Order.Begin(); it != m_Order.End(); ++it) {
        const XString &name = (*it)->name;
        written = WriteBytes(iOutput, name.CStr(), name.Length() + 1) && written;
        int size = (*it)->size;
        written = WriteWord(iOutput, static_cast<DWORD>(size < 0 ? -size : size)) && written;
    }
    // One entry "a.txt" takes 6 bytes for its name and 4 for its size, so Tell gives 18 and the
    // table size is 10.
    oTableSize = iOutput.Tell() - HEADERSIZE;
    return written;
}

BOOL YxBigFile::WriteEntry(YxFile &iOutput, YxBigFileEntry *iEntry) {
    if (iEntry->data && iEntry->size >= 0)
        return WriteBytes(iOutput, iEntry->data, iEntry->size);
    if (iEntry->data)
        return WriteReferencedFile(iOutput, iEntry);
    return CopyFromArchive(iOutput, iEntry);
}

BOOL YxBigFile::WriteReferencedFile(YxFile &iOutput, YxBigFileEntry *iEntry) {
    const char *path = static_cast<const char *>(iEntry->data);
    const int size = -iEntry->size;
    YxMemoryMappedFile file(path);
    // The table has already announced the size held in the entry. A file that has grown or shrunk
    // since is therefore handled like a missing one, as its real length would move every later
    // entry.
    if (file.GetErrorType() == YXMAPPING_OK && file.GetFileSize() == DWORD(size))
        return WriteBytes(iOutput, file.GetBase(), size);
    YxLogger::Instance()
        ->SetSource(YxLibraryLogCategory, YXLOG_WARNING, 337, ".\\Sources\\YxBigFile")
        ->Report("File %s is missing for the big file saving", path);
    WriteZeros(iOutput, size);
    return FALSE;
}

BOOL YxBigFile::CopyFromArchive(YxFile &iOutput, YxBigFileEntry *iEntry) {
    if (iEntry->size <= 0)
        return TRUE;
    YxScratch scratch(kCopyBlock);
    BYTE *block = static_cast<BYTE *>(scratch.GetData());
    if (!block || iEntry->offset < HEADERSIZE || !m_Stream.Seek(iEntry->offset, YXSEEK_BEGIN)) {
        WriteZeros(iOutput, iEntry->size);
        return FALSE;
    }
    BOOL copied = TRUE;
    for (int left = iEntry->size; left > 0; left -= kCopyBlock) {
        int length = left < kCopyBlock ? left : kCopyBlock;
        int read = m_Stream.Read(block, length);
        if (read < length) {
            // Pads a short read so that later entries stay in place: with 4000 of 4464 bytes read,
            // the last 464 become zeros.
            memset(block + (read > 0 ? read : 0), 0, length - (read > 0 ? read : 0));
            copied = FALSE;
        }
        copied = WriteBytes(iOutput, block, length) && copied;
    }
    return copied;
}

BOOL YxBigFile::FinishOwnSave(const XString &iTemporary, BOOL iWritten) {
    if (!iWritten) {
        sys::DeleteFile(iTemporary.CStr());
        return FALSE;
    }
    // Closed before the replacement, since Windows normally refuses to replace a file that is
    // open.
    m_Stream.Close();
    if (!sys::ReplaceFile(iTemporary.CStr(), m_FileName.CStr())) {
        sys::DeleteFile(iTemporary.CStr());
        // The old archive is still in place, so opening it again keeps the entries' offsets
        // usable.
        m_Stream.Open(m_FileName.CStr(), YXFILE_READ);
        return FALSE;
    }
    // The entries now live in the new file, in the saved order.
    XString name(m_FileName), prefix(m_Prefix);
    // Open gets a copy of the name, so the argument does not depend on m_FileName, and the prefix
    // is put back so that lookups work as before the save.
    BOOL reopened = Open(name.CStr(), TRUE);
    m_Prefix = prefix;
    return reopened;
}
