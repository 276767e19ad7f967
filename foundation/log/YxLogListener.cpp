/*
 * Turns a message into one line of text and writes it to standard error, standard output or a
 * file. Each Write builds its line with BuildLine, which takes the category name from the attached
 * logger and the time from GetTimeStamp, then writes and flushes it, so a line is out before Write
 * returns. The console and file listeners open their output on the first Write; the file listener
 * also reopens when a dated file's day has passed.
 */
#include "foundation/log/YxLogListener.h"

#include "foundation/files/YxOutputFile.h"
#include "foundation/log/YxLogger.h"

#include <cstring>
#include <ctime>

namespace {

// Local time with milliseconds.
struct LocalTime {
    struct tm fields;
    int milliseconds;
    time_t seconds;
};

LocalTime Now() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    LocalTime t;
    t.seconds = now.tv_sec;
    // Division truncates, so the result stays within 0 to 999 and fits the three digits of the
    // stamps.
    t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    // Fills the caller's own struct, whereas localtime would share one static result between
    // threads.
    localtime_r(&t.seconds, &t.fields);
    return t;
}

// strftime, limited to 30 characters.
XString FormatLocal(const LocalTime &iTime, const char *iFormat) {
    char text[31];
    // A result of 0 means the text did not fit, and the array's contents are then unspecified, so
    // it is emptied.
    if (strftime(text, sizeof(text), iFormat, &iTime.fields) == 0)
        text[0] = '\0';
    return XString(text);
}

// The file name after its last separator.
const char *BaseName(const char *iFile) {
    const char *name = iFile;
    // Both separators count, whatever the platform. A path ending in a separator gives an empty
    // name.
    for (const char *c = iFile; *c; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    return name;
}

} // namespace

YxLogListener::YxLogListener(const char *iName) : m_Name(iName) {}

XString YxLogListener::GetTimeStamp() {
    XString stamp;
    switch (m_TimeStampKind) {
    case YXLOG_STAMP_ELAPSED: {
        int ms = static_cast<int>(m_Stopwatch.Current());
        // 65250 ms gives 0 h, 65250 / 60000 = 1 min, 65 % 60 = 5 s and 250 ms. Hours are not
        // wrapped at 24.
        stamp.Format("%.2dh %.2dm %.2ds %.3dms", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        break;
    }
    case YXLOG_STAMP_SHORT_MS: {
        LocalTime t = Now();
        stamp.Format("%s:%.3d", FormatLocal(t, "%d/%m/%y %H:%M:%S").CStr(), t.milliseconds);
        break;
    }
    case YXLOG_STAMP_LONG:
        stamp = FormatLocal(Now(), "%d/%m/%Y %H:%M:%S");
        break;
    case YXLOG_STAMP_LONG_MS: {
        LocalTime t = Now();
        stamp.Format("%s:%.3d", FormatLocal(t, "%d/%m/%Y %H:%M:%S").CStr(), t.milliseconds);
        break;
    }
    case YXLOG_STAMP_SHORT_MS_UNIX: {
        LocalTime t = Now();
        stamp.Format("%s:%.3d (%u)", FormatLocal(t, "%d/%m/%y %H:%M:%S").CStr(), t.milliseconds,
                     static_cast<unsigned>(t.seconds));
        break;
    }
    default:
        break;
    }
    return stamp;
}

void YxLogListener::BuildLine(XString &oLine, int iCategory, int iSeverity, int iLine, const char *iFile,
                              const char *iText) {
    oLine = "";
    // Without a logger, or for an id that names no category, the whole bracket is left out rather
    // than written empty.
    if (const char *category = m_Logger ? m_Logger->GetCategoryName(iCategory) : nullptr) {
        oLine += "[";
        oLine += category;
        oLine += "] ";
    }
    oLine += "[";
    oLine += YxGetSeverityName(iSeverity);
    oLine += "] ";
    XString stamp = GetTimeStamp();
    if (stamp.Length() > 0) {
        oLine += "[";
        oLine += stamp;
        oLine += "] ";
    }
    if (m_Flags & YXLOG_FLAG_SOURCE) {
        oLine += "[";
        oLine += BaseName(iFile ? iFile : "");
        oLine += ":";
        oLine += iLine;
        oLine += "] : ";
    } else {
        oLine += ": ";
    }
    oLine += iText;
    oLine += "\n";
}

// ---------------------------------------------------------------------------

void YxDebugOutputListener::Write(int iCategory, int iSeverity, int iLine, const char *iFile,
                                  const char *iText) {
    XString line;
    BuildLine(line, iCategory, iSeverity, iLine, iFile, iText);
    fputs(line.CStr(), stderr);
    fflush(stderr);
}

// ---------------------------------------------------------------------------

void YxConsoleListener::Open() {
    if (!m_Output)
        m_Output = stdout;
}

void YxConsoleListener::SetBufferSize(int, int) {
    // Both sizes are ignored; opening the output is the only effect.
    Open();
}

void YxConsoleListener::Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) {
    Open();
    XString line;
    BuildLine(line, iCategory, iSeverity, iLine, iFile, iText);
    fputs(line.CStr(), m_Output);
    fflush(m_Output);
}

// ---------------------------------------------------------------------------

YxFileListener::YxFileListener(const char *iName)
    : YxLogListener(iName), m_Extension("log"), m_Directory(YxGetProgramFolder()) {}

YxFileListener::~YxFileListener() {
    Close();
}

void YxFileListener::SetDirectory(const char *iDirectory) {
    m_Directory = iDirectory;
    int length = m_Directory.Length();
    // An empty directory is left empty, since adding a separator would turn it into the root
    // folder.
    if (length > 0 && m_Directory[length - 1] != '/' && m_Directory[length - 1] != '\\')
        m_Directory += "/";
    m_BesideProgram = FALSE;
}

void YxFileListener::SetExtension(const char *iExtension) {
    m_Extension = iExtension;
}

void YxFileListener::Close() {
    if (m_File)
        fclose(m_File);
    // Clearing the pointer lets Close run again, from Open or the destructor, without closing the
    // same file twice.
    m_File = nullptr;
}

void YxFileListener::Open() {
    Close();
    // A copy, so the date and extension do not end up in the listener's own name.
    XString name = GetName();
    if (GetFlags() & YXLOG_FLAG_DATE) {
        LocalTime t = Now();
        name += FormatLocal(t, "[%y %m %d]");
        // Write compares this with the current day to notice when a new file is due.
        m_DayOfYear = t.fields.tm_yday;
    }
    name += ".";
    name += m_Extension;
    const char *mode = GetFlags() & YXLOG_FLAG_APPEND ? "a" : "w";
    m_File = YxOpenOutputFile(m_Directory.CStr(), name.CStr(), mode, m_BesideProgram);
}

void YxFileListener::Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) {
    // m_DayOfYear starts at -1, which no real day equals, so setting the date flag on an undated
    // open file also causes a reopening. After a failed opening m_File stays null, and the next
    // Write tries again.
    if (!m_File || ((GetFlags() & YXLOG_FLAG_DATE) && Now().fields.tm_yday != m_DayOfYear))
        Open();
    if (!m_File)
        return;
    XString line;
    BuildLine(line, iCategory, iSeverity, iLine, iFile, iText);
    fprintf(m_File, "%s", line.CStr());
    fflush(m_File);
}
