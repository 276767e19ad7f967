/*
 * Wraps a C stdio file, and copies between streams in blocks. Open closes the previous file, turns
 * the mode constant into an fopen mode and notes whether it is a text mode, which later decides
 * how ReadLine treats line ends. Read and Write succeed completely or return 0, while ReadItems
 * tells how much arrived. With no file open, calls return at once without touching the handle.
 */
#include "foundation/files/YxFile.h"

#include "foundation/memory/YxMemoryManager.h"
#include "platform/system/system.h"

#include <cstdarg>
#include <cstring>
#include <string>

// Copies from the source's current position, so with a size of 0, meaning its whole Size, the
// source must stand at its start. The result is the size requested, also when the copy stops
// early.
int YxStream::CopyFrom(YxStream *iSource, int iSize) {
    if (!iSource)
        return iSize;
    if (iSize == 0)
        iSize = iSource->Size();
    if (iSize <= 0)
        return iSize;
    YxScratch scratch(COPYBLOCKSIZE);
    char *block = static_cast<char *>(scratch.GetData());
    if (!block)
        return iSize;
    for (int left = iSize; left > 0; left -= COPYBLOCKSIZE) {
        int length = left < COPYBLOCKSIZE ? left : COPYBLOCKSIZE;
        // A block that could not be read would write stale buffer bytes.
        if (iSource->Read(block, length) != length)
            break;
        Write(block, length);
    }
    return iSize;
}

namespace {

// Open recognises text modes by the missing 'b', so a binary mode must contain it. "r+b" needs an
// existing file, "wb" empties one, and the 'x' makes opening fail if the file exists.
const char *ModeText(int iMode) {
    switch (iMode) {
    case YXFILE_WRITE:
        return "wb";
    case YXFILE_READWRITE:
        return "r+b";
    case YXFILE_APPEND:
        return "ab";
    case YXFILE_READAPPEND:
        return "a+b";
    case YXFILE_CREATENEW:
        return "wbx";
    case YXFILE_TEXTREAD:
        return "r";
    case YXFILE_TEXTWRITE:
        return "w";
    case YXFILE_TEXTREADWRITE:
        return "r+";
    case YXFILE_TEXTAPPEND:
        return "a";
    case YXFILE_TEXTREADAPPEND:
        return "a+";
    default:
        return "rb";
    }
}

int SeekWhence(int iOrigin) {
    switch (iOrigin) {
    case YXSEEK_END:
        return SEEK_END;
    case YXSEEK_CURRENT:
        return SEEK_CUR;
    default:
        return SEEK_SET;
    }
}

} // namespace

YxFile::~YxFile() {
    // The result of fclose is lost here; a writer that must know whether its last bytes arrived
    // calls Close first.
    if (m_File)
        fclose(m_File);
}

BOOL YxFile::Open(const char *iName, int iMode) {
    Close();
    const char *mode = ModeText(iMode);
    // Compositions name files with Windows paths, and may name a FIFO or a
    // device that plain fopen would wait on.
    m_File = sys::OpenDiskFile(iName, mode);
    m_TextMode = strchr(mode, 'b') == nullptr;
    return IsValid();
}

BOOL YxFile::Close() {
    if (!m_File)
        return TRUE;
    // Flushes what is still buffered, so a full disk may show only now. The handle is gone even on
    // failure, hence the null below.
    int result = fclose(m_File);
    m_File = nullptr;
    return result == 0;
}

int YxFile::Tell() {
    return m_File ? static_cast<int>(ftell(m_File)) : -1;
}

int YxFile::Size() {
    if (!m_File)
        return 0;
    long here = ftell(m_File);
    if (here < 0 || fseek(m_File, 0, SEEK_END) != 0)
        return 0;
    long size = ftell(m_File);
    // Puts the position back for the caller. Seeking also clears the end-of-file flag that IsEOF
    // reads.
    fseek(m_File, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<int>(size);
}

BOOL YxFile::IsValid() {
    return m_File && !ferror(m_File);
}

BOOL YxFile::Seek(int iOffset, int iOrigin) {
    return m_File && fseek(m_File, iOffset, SeekWhence(iOrigin)) == 0;
}

int YxFile::Read(void *oBuffer, int iLength) {
    if (!m_File || !oBuffer || iLength <= 0)
        return 0;
    // Reads one item of iLength bytes: asking for 100 with 60 left returns 0, although the
    // position has moved.
    return fread(oBuffer, iLength, 1, m_File) == 1 ? iLength : 0;
}

int YxFile::Write(const void *iBuffer, int iLength) {
    if (!m_File || !iBuffer || iLength <= 0)
        return 0;
    return fwrite(iBuffer, iLength, 1, m_File) == 1 ? iLength : 0;
}

BOOL YxFile::ReadLine(char *oBuffer, int iSize) {
    if (!m_File || !oBuffer || iSize <= 0)
        return FALSE;
    if (!fgets(oBuffer, iSize, m_File))
        return FALSE;
    if (m_TextMode)
        DropCarriageReturn(oBuffer);
    return TRUE;
}

void YxFile::DropCarriageReturn(char *ioLine) {
    size_t length = strlen(ioLine);
    if (length == 0 || (ioLine[length - 1] != '\r' && ioLine[length - 1] != '\n'))
        return;
    if (ioLine[length - 1] == '\n') {
        // "abc\r\n" becomes "abc\n"; the length test keeps a lone "\n" from being read before its
        // start.
        if (length >= 2 && ioLine[length - 2] == '\r') {
            ioLine[length - 2] = '\n';
            ioLine[length - 1] = 0;
        }
        return;
    }
    // The line filled the buffer just before its "\n".
    int next = fgetc(m_File);
    // With a buffer of 5, "abc\r" arrives without its "\n". Taking that "\n" now keeps the next
    // ReadLine from returning an empty line; any other character is pushed back.
    if (next == '\n')
        ioLine[length - 1] = '\n';
    else if (next != EOF)
        ungetc(next, m_File);
}

int YxFile::Printf(const char *iFormat, ...) {
    if (!m_File || !iFormat)
        return -1;
    va_list args;
    va_start(args, iFormat);
    int result = vfprintf(m_File, iFormat, args);
    va_end(args);
    return result;
}

int YxFile::Flush() {
    return m_File ? fflush(m_File) : EOF;
}

int YxFile::IsEOF() {
    // feof turns true only after a read has hit the end, not on arriving there.
    return m_File ? feof(m_File) : 1;
}

int YxFile::Scanf(const char *iFormat, ...) {
    if (!m_File || !iFormat)
        return EOF;
    va_list args;
    va_start(args, iFormat);
    int result = vfscanf(m_File, iFormat, args);
    va_end(args);
    return result;
}

int YxFile::ReadItems(void *oBuffer, int iItemSize, int iItemCount) {
    if (!m_File || !oBuffer || iItemSize <= 0 || iItemCount <= 0)
        return 0;
    // Counts complete items: 10 bytes left and items of 4 give 2.
    return static_cast<int>(fread(oBuffer, iItemSize, iItemCount, m_File));
}
