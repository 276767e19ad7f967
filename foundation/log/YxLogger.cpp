/*
 * Formats each report once into a shared buffer and passes it to the listeners whose category list
 * and level mask accept it. SetSource stores where the message comes from and Report then reads it
 * back, so the two calls must stay paired; the locked pair holds the mutex across both. Listeners
 * are made by creator functions looked up by kind, stored by name, and owned by the logger, which
 * deletes them on removal or destruction.
 */
#include "foundation/log/YxLogger.h"

#include <cstdio>

namespace {

constexpr int kFirstBufferSize = 256;
// The buffer doubles while it is below this size: 256, 512, ... 16384.
constexpr int kGrowthLimit = 9000;
constexpr int kTableSize = 16;

} // namespace

const char *YxGetSeverityName(int iSeverity) {
    switch (iSeverity) {
    case YXLOG_DEBUG:
        return "DEBUG";
    case YXLOG_TRACE:
        return "TRACE";
    case YXLOG_ERROR:
        return "ERROR";
    case YXLOG_WARNING:
        return "WARNING";
    case YXLOG_INFO:
        return "INFO";
    default:
        return "";
    }
}

YxLogger *YxLogger::Instance() {
    static YxLogger logger;
    return &logger;
}

YxLogger::YxLogger()
    : m_BufferSize(kFirstBufferSize), m_Buffer(new char[kFirstBufferSize]), m_Listeners(kTableSize),
      m_Kinds(kTableSize) {
    m_Buffer[0] = '\0';
    // The built-in kinds go in first, so a later registration under one of their ids is refused.
    RegisterListenerKind(YXDEBUGOUTPUTLISTENER_GUID, YxDebugOutputListener::Create);
    RegisterListenerKind(YXFILELISTENER_GUID, YxFileListener::Create);
    RegisterListenerKind(YXCONSOLELISTENER_GUID, YxConsoleListener::Create);
}

YxLogger::~YxLogger() {
    delete[] m_Buffer;
    // The table holds plain pointers, so the listeners must be deleted here; deleting a file
    // listener also closes its file.
    for (auto *e = m_Listeners.Begin(); e != m_Listeners.End(); ++e)
        delete e->value;
}

int YxLogger::RegisterCategory(const char *iName) {
    int position = FindCategory(iName);
    if (position >= 0)
        return position + 1;
    // FindCategory answers -1 for an empty name as well as for an unknown one, so the two are told
    // apart here before anything is added.
    if (!iName || !*iName)
        return -1;
    m_Categories.PushBack(XString(iName));
    // The size after adding is the new id: the first category gets 1, at position 0.
    return m_Categories.Size();
}

int YxLogger::FindCategory(const char *iName) const {
    if (!iName || !*iName)
        return -1;
    for (int i = 0; i < m_Categories.Size(); ++i)
        if (m_Categories[i] == iName)
            return i;
    return -1;
}

const char *YxLogger::GetCategoryName(int iCategory) const {
    if (iCategory < 1 || iCategory > m_Categories.Size())
        return nullptr;
    return m_Categories[iCategory - 1].CStr();
}

int YxLogger::RegisterListenerKind(const ZMGUID &iKind, YxLogListenerCreator iCreate) {
    return m_Kinds.Insert(iKind, iCreate).added ? 1 : 0;
}

YxLogListener *YxLogger::AttachListener(const ZMGUID &iKind, const char *iName, int iCategory) {
    if (!iName)
        return nullptr;
    XString name(iName);
    YxLogListener *listener = GetListener(iName);
    if (listener) {
        if (listener->GetKind() != iKind)
            return nullptr;
    } else {
        YxLogListenerCreator *create = m_Kinds.FindPtr(iKind);
        // The creator may itself return null; nothing has been added to the table at this point.
        if (!create || !(listener = (*create)(iName)))
            return nullptr;
        // BuildLine needs this pointer to name the category, so it is set before the listener can
        // be reached by a message.
        listener->m_Logger = this;
        m_Listeners.Insert(name, listener);
    }
    // Attaching twice to one category stores the id twice, but AcceptsCategory only tests
    // membership, so a message still arrives once.
    listener->m_Categories.PushBack(iCategory);
    return listener;
}

int YxLogger::RemoveListener(const char *iName) {
    YxLogListener *listener = GetListener(iName);
    if (!listener)
        return 0;
    // Taken out of the table before deletion, so Dispatch cannot find a dead pointer. Pointers
    // that callers kept become invalid.
    m_Listeners.Remove(XString(iName));
    delete listener;
    return 1;
}

YxLogListener *YxLogger::GetListener(const char *iName) const {
    if (!iName)
        return nullptr;
    YxLogListener *const *listener = m_Listeners.FindPtr(XString(iName));
    return listener ? *listener : nullptr;
}

YxLogger *YxLogger::SetSource(int iCategory, int iSeverity, int iLine, const char *iFile) {
    m_Category = iCategory;
    m_Severity = iSeverity;
    m_Line = iLine;
    m_File = iFile;
    return this;
}

YxLogger *YxLogger::SetSourceLocked(int iCategory, int iSeverity, int iLine, const char *iFile) {
    // Locked before the source is stored, so another locked reporter cannot replace it before the
    // text is formatted. The lock is still held on return, and only ReportUnlock releases it.
    m_Lock.Lock();
    return SetSource(iCategory, iSeverity, iLine, iFile);
}

void YxLogger::Report(const char *iFormat, ...) {
    va_list arguments;
    va_start(arguments, iFormat);
    Dispatch(iFormat, arguments);
    va_end(arguments);
}

void YxLogger::ReportUnlock(const char *iFormat, ...) {
    va_list arguments;
    va_start(arguments, iFormat);
    Dispatch(iFormat, arguments);
    va_end(arguments);
    // Unlocking here rather than in Dispatch covers its early returns too.
    m_Lock.Unlock();
}

void YxLogger::Format(const char *iFormat, va_list iArguments) {
    for (;;) {
        va_list arguments;
        // vsnprintf uses up the list it is given, so each attempt needs a fresh copy.
        va_copy(arguments, iArguments);
        int length = vsnprintf(m_Buffer, m_BufferSize, iFormat, arguments);
        va_end(arguments);
        if (length < 0)
            m_Buffer[0] = '\0';
        // The length excludes the terminator, so a text exactly as long as the buffer does not
        // fit. 1000 characters take the buffer from 256 through 512 to 1024; 20000 stop at 16384
        // and are cut to 16383. A negative length also ends here, with an empty text.
        if (length < m_BufferSize || m_BufferSize >= kGrowthLimit)
            return;
        delete[] m_Buffer;
        m_BufferSize *= 2;
        m_Buffer = new char[m_BufferSize];
    }
}

void YxLogger::Dispatch(const char *iFormat, va_list iArguments) {
    if (m_Listeners.Size() == 0 || !iFormat)
        return;
    Format(iFormat, iArguments);
    for (auto *e = m_Listeners.Begin(); e != m_Listeners.End(); ++e) {
        YxLogListener *listener = e->value;
        // One shared bit is enough: severity 17 passes a mask of 7 through bit 1, while severity 0
        // passes none.
        if (listener->AcceptsCategory(m_Category) &&
            (static_cast<DWORD>(m_Severity) & listener->GetLevelMask()))
            listener->Write(m_Category, m_Severity, m_Line, m_File.CStr(), m_Buffer);
    }
}
