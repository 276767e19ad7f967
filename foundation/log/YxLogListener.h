#pragma once
// The listeners of the log manager: each takes the messages of the categories
// it subscribed to whose severity its level mask accepts, and writes them as
// lines "[category] [SEVERITY] [stamp] [file:line] : text".

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxProfiler.h"

#include <cstdio>

class YxLogger;

// Listener flags.
enum {
    // The date goes into the file name (file listener).
    YXLOG_FLAG_DATE = 1,
    // Each line names the reporting source file and line.
    YXLOG_FLAG_SOURCE = 2,
    // The file listener appends instead of truncating.
    YXLOG_FLAG_APPEND = 4,
};

// Time-stamp kinds; 0, 2 and any other value give no stamp.
enum {
    YXLOG_STAMP_NONE = 0,
    YXLOG_STAMP_ELAPSED = 1,       // 00h 01m 05s 250ms since the listener was made
    YXLOG_STAMP_SHORT_MS = 3,      // 15/12/26 06:12:34:123
    YXLOG_STAMP_LONG = 4,          // 15/12/2026 06:12:34
    YXLOG_STAMP_LONG_MS = 5,       // 15/12/2026 06:12:34:123
    YXLOG_STAMP_SHORT_MS_UNIX = 6, // 15/12/26 06:12:34:123 (seconds since 1970)
};

constexpr ZMGUID YXDEBUGOUTPUTLISTENER_GUID{0x51F155DD, 0x7AA77819};
constexpr ZMGUID YXCONSOLELISTENER_GUID{0x2BA41B30, 0x77A51B5D};
constexpr ZMGUID YXFILELISTENER_GUID{0x1FA732C0, 0x3BBE0666};

class YxLogListener {
public:
    explicit YxLogListener(const char *iName);
    virtual ~YxLogListener() = default;
    YxLogListener(const YxLogListener &) = delete;
    YxLogListener &operator=(const YxLogListener &) = delete;

    virtual ZMGUID GetKind() const = 0;
    virtual void Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) = 0;

    DWORD GetLevelMask() const { return m_LevelMask; }
    void SetLevelMask(DWORD iMask) { m_LevelMask = iMask; }
    DWORD GetTimeStampKind() const { return m_TimeStampKind; }
    void SetTimeStampKind(DWORD iKind) { m_TimeStampKind = iKind; }
    DWORD GetFlags() const { return m_Flags; }
    void SetFlags(DWORD iFlags) { m_Flags = iFlags; }
    const XString &GetName() const { return m_Name; }

    BOOL AcceptsCategory(int iCategory) const { return m_Categories.IsHere(iCategory); }

protected:
    // The whole line, ending in a line feed.
    void BuildLine(XString &oLine, int iCategory, int iSeverity, int iLine, const char *iFile,
                   const char *iText);
    // The stamp of the listener's time-stamp kind; empty for none.
    XString GetTimeStamp();

private:
    friend class YxLogger;

    DWORD m_LevelMask = 31;
    DWORD m_TimeStampKind = YXLOG_STAMP_NONE;
    DWORD m_Flags = 0;
    XString m_Name;
    XArrayInt m_Categories;
    YxTimeProfiler m_Stopwatch;
    // The logger that names the categories; set when the listener is attached.
    const YxLogger *m_Logger = nullptr;
};

// Lines for a debugger. Linux has no debug-output channel: the lines go to
// the standard error stream, where debuggers and launchers show them.
class YxDebugOutputListener : public YxLogListener {
public:
    using YxLogListener::YxLogListener;
    static YxLogListener *Create(const char *iName) { return new YxDebugOutputListener(iName); }

    ZMGUID GetKind() const override { return YXDEBUGOUTPUTLISTENER_GUID; }
    void Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) override;
};

// Lines on the console: the standard output of the program, which belongs to
// the terminal that started it, so the listener neither titles nor resizes it.
class YxConsoleListener : public YxLogListener {
public:
    using YxLogListener::YxLogListener;
    static YxLogListener *Create(const char *iName) { return new YxConsoleListener(iName); }

    ZMGUID GetKind() const override { return YXCONSOLELISTENER_GUID; }
    void Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) override;
    // Opens the console for output; a terminal keeps its own size.
    void SetBufferSize(int iColumns, int iRows);

private:
    void Open();

    FILE *m_Output = nullptr;
};

// Lines in a text file, by default beside the program: name.log, or with
// YXLOG_FLAG_DATE name[yy mm dd].log, started afresh each day. When the
// program's folder does not take the file, it goes to the user's state folder.
class YxFileListener : public YxLogListener {
public:
    explicit YxFileListener(const char *iName);
    ~YxFileListener() override;
    static YxLogListener *Create(const char *iName) { return new YxFileListener(iName); }

    ZMGUID GetKind() const override { return YXFILELISTENER_GUID; }
    void Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) override;
    // A folder that does not end in a separator gets one. Takes effect when
    // the file is next opened.
    void SetDirectory(const char *iDirectory);
    void SetExtension(const char *iExtension);

private:
    void Open();
    void Close();

    int m_DayOfYear = -1;
    XString m_Extension;
    XString m_Directory;
    BOOL m_BesideProgram = TRUE;
    FILE *m_File = nullptr;
};
