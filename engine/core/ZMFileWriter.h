#pragma once
// Where saves write a composition. The context holds a built-in writer over
// a file and lets the application put its own in its place.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"
#include "foundation/files/YxFile.h"

class ZMFileWriter {
public:
    virtual ~ZMFileWriter() = default;
    // Opens the file for writing, from empty.
    virtual BOOL Open(const char *iName) = 0;
    // The bytes written.
    virtual int Write(const void *iData, int iSize) = 0;
    virtual BOOL Close() = 0;
    // Whether the file could be written, without changing it.
    virtual BOOL CanWrite(const char *iName) = 0;
};

// Writes through YxFile.
class ZMDefaultFileWriter : public ZMFileWriter {
public:
    BOOL Open(const char *iName) override;
    int Write(const void *iData, int iSize) override { return m_File.Write(iData, iSize); }
    BOOL Close() override { return m_File.Close(); }
    // Opening for appending leaves the file's content as it was.
    BOOL CanWrite(const char *iName) override;

    const char *GetName() const { return m_Name.CStr(); }

private:
    XString m_Name;
    YxFile m_File;
};
