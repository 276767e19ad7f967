#pragma once
// The foundation's byte streams: the abstract YxStream with a block copy
// between streams, and YxFile, the stream over a C runtime file.

#include "foundation/YxTypes.h"

#include <cstdio>

// Seek origins.
enum YX_SEEK_ORIGIN { YXSEEK_BEGIN = 0, YXSEEK_END = 1, YXSEEK_CURRENT = 2 };

class YxStream {
public:
    // Bytes moved at a time by CopyFrom.
    static constexpr int COPYBLOCKSIZE = 32768;

    virtual int Tell() = 0;
    virtual int Size() = 0;
    virtual BOOL IsValid() = 0;
    virtual BOOL Seek(int iOffset, int iOrigin) = 0;
    // Both return the bytes moved.
    virtual int Read(void *oBuffer, int iLength) = 0;
    virtual int Write(const void *iBuffer, int iLength) = 0;
    // Copies iSize bytes (the source's Size when 0) from the source's position
    // into this stream in blocks of COPYBLOCKSIZE; stops at the first block the
    // source cannot give. Returns the size asked for.
    virtual int CopyFrom(YxStream *iSource, int iSize = 0);

protected:
    // Streams are never destroyed through this base.
    ~YxStream() = default;
};

// Open modes of YxFile::Open; any other number opens for binary reading.
enum YX_FILE_MODE {
    YXFILE_READ = 1,            // "rb"
    YXFILE_WRITE = 2,           // "wb"
    YXFILE_READWRITE = 3,       // "r+b"
    YXFILE_APPEND = 4,          // "ab"
    YXFILE_READAPPEND = 5,      // "a+b"
    YXFILE_CREATENEW = 6,       // "wbx": fails when the file exists
    YXFILE_TEXTREAD = 9,        // "r"
    YXFILE_TEXTWRITE = 10,      // "w"
    YXFILE_TEXTREADWRITE = 11,  // "r+"
    YXFILE_TEXTAPPEND = 12,     // "a"
    YXFILE_TEXTREADAPPEND = 13, // "a+"
};

// Every operation on a file that is not open fails without touching anything.
class YxFile : public YxStream {
public:
    YxFile() = default;
    virtual ~YxFile();
    YxFile(const YxFile &) = delete;
    YxFile &operator=(const YxFile &) = delete;

    int Tell() override;
    int Size() override;
    BOOL IsValid() override;
    BOOL Seek(int iOffset, int iOrigin) override;
    // A whole block or nothing: iLength when all of it moved, else 0.
    int Read(void *oBuffer, int iLength) override;
    int Write(const void *iBuffer, int iLength) override;

    // Closes an open file first; a null name opens "". The name may be a
    // Windows path (separators, drive letter, any letter case).
    virtual BOOL Open(const char *iName, int iMode);
    virtual BOOL Close();
    // At most iSize - 1 characters and the NUL; TRUE when a line was read. In
    // the text modes a line ending "\r\n" is given as ending "\n".
    virtual BOOL ReadLine(char *oBuffer, int iSize);
    virtual int Printf(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
    virtual int Flush();
    // Non-zero at the end of the file (and for a file that is not open).
    virtual int IsEOF();
    virtual int Scanf(const char *iFormat, ...) __attribute__((format(scanf, 2, 3)));
    // The number of whole items read.
    virtual int ReadItems(void *oBuffer, int iItemSize, int iItemCount);

    FILE *GetHandle() const { return m_File; }

private:
    void DropCarriageReturn(char *ioLine);

    FILE *m_File = nullptr;
    BOOL m_TextMode = FALSE;
};
