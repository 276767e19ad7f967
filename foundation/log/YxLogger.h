#pragma once
// The process-wide log manager. A message carries a registered category, a
// severity, the source file and line that reported it and a printf-style
// text; the text is formatted once and handed to every listener subscribed to
// the category whose level mask holds the severity. A report is one chained
// call:
//
//   YxLogger::Instance()->SetSource(category, YXLOG_WARNING, __LINE__, __FILE__)->Report("%d", n);
//
// SetSource keeps the source for the next Report, so the plain pair belongs to
// one reporting thread; other threads use SetSourceLocked and ReportUnlock.
// Registering categories and attaching listeners take no lock: do them at
// start-up.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/log/YxLogListener.h"
#include "foundation/system/YxMutex.h"

#include <cstdarg>

// Severities, as bits so that a level mask holds several.
enum {
    YXLOG_DEBUG = 1,
    YXLOG_TRACE = 2,
    YXLOG_ERROR = 4,
    YXLOG_WARNING = 8,
    YXLOG_INFO = 16,
};

// "DEBUG", "TRACE", "ERROR", "WARNING", "INFO"; empty for any other value.
const char *YxGetSeverityName(int iSeverity);

typedef YxLogListener *(*YxLogListenerCreator)(const char *iName);

class YxLogger {
public:
    // The longest text a report carries; longer texts are cut.
    static constexpr int kMaxTextLength = 16383;

    // Made on first use, destroyed at process exit.
    static YxLogger *Instance();

    // Other instances serve tools and tests; the engine uses Instance().
    YxLogger();
    ~YxLogger();
    YxLogger(const YxLogger &) = delete;
    YxLogger &operator=(const YxLogger &) = delete;

    // Ids start at 1; an equal name (case-sensitive) keeps its id. -1 for a
    // null or empty name.
    int RegisterCategory(const char *iName);
    // The position of the name (its id - 1), -1 when unknown.
    int FindCategory(const char *iName) const;
    // Null for an id that names no category.
    const char *GetCategoryName(int iCategory) const;

    // 1 when added, 0 when the kind was registered already (the first stays).
    int RegisterListenerKind(const ZMGUID &iKind, YxLogListenerCreator iCreate);
    // Makes the named listener of that kind when none has the name, then
    // subscribes it to the category. Null, changing nothing, when the kind is
    // unknown or the name belongs to a listener of another kind.
    YxLogListener *AttachListener(const ZMGUID &iKind, const char *iName, int iCategory);
    // 1 when the listener existed and was deleted.
    int RemoveListener(const char *iName);
    YxLogListener *GetListener(const char *iName) const;

    YxLogger *SetSource(int iCategory, int iSeverity, int iLine, const char *iFile);
    void Report(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
    // The same pair, holding the logger's lock from SetSourceLocked to the
    // end of ReportUnlock.
    YxLogger *SetSourceLocked(int iCategory, int iSeverity, int iLine, const char *iFile);
    void ReportUnlock(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));

    // The format buffer grows by doubling for long texts and keeps its size.
    int GetFormatBufferSize() const { return m_BufferSize; }

private:
    void Dispatch(const char *iFormat, va_list iArguments);
    void Format(const char *iFormat, va_list iArguments);

    int m_BufferSize;
    char *m_Buffer;
    int m_Category = 0;
    int m_Line = 0;
    int m_Severity = YXLOG_DEBUG;
    XString m_File;
    XHashTable<XString, YxLogListener *> m_Listeners;
    XHashTable<ZMGUID, YxLogListenerCreator> m_Kinds;
    XArrayString m_Categories;
    YxMutex m_Lock;
};
