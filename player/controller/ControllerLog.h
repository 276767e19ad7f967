#pragma once
// The controller library's log, "Dalwyk.log": one line per message, each
// "seconds.microseconds - LEVEL (thread) message", written only at the levels
// the mask enables. The log may be written from any thread.

#include <cstdarg>
#include <cstdint>
#include <string>

#define CONTROLLER_PRINTF(formatIndex, firstArgument)                                                        \
    __attribute__((format(printf, formatIndex, firstArgument)))

namespace ctl {

// Bits of the level mask; the banner is written at kLogInfo whatever the mask.
enum : uint32_t {
    kLogInfo = 0,
    kLogError = 1,
    kLogDebug = 2,
    kLogTrace = 4,
    kLogExternal = 8,
};

// The five characters written for a level: "INFO ", "ERROR", "DEBUG",
// "TRACE", "EXTNL"; "UNKNW" for any other value.
const char *LogLevelName(uint32_t iLevel);

// Opens "Dalwyk.log" afresh (in the current folder, or in the user's state
// folder when the current one is not writable; never through a symbolic
// link), writes the banner, and adds to the mask by the level number:
// 0 errors, 1 and debugging, 2 and traces; every number adds external messages.
void OpenLog(uint32_t iLevelNumber);
// Clears the level bits and closes the file.
void CloseLog();
bool IsLogLevelEnabled(uint32_t iLevel);

// The message is formatted first (at most 2047 characters) and then written
// as it is: a '%' in any text it holds stays.
void LogMessage(uint32_t iLevel, const char *iFormat, ...) CONTROLLER_PRINTF(2, 3);
void LogMessageV(uint32_t iLevel, const char *iFormat, va_list iArguments);

// At kLogError: "Win32 API ERROR(error): text\n" with the system's last error.
void LogSystemError(const char *iText);
// At kLogError: "text [LastError = error]".
void LogLastError(const char *iText);

// Traces an operation while traces are enabled: "---> name" on entry and,
// when it ends or is closed early, "<--- name (n ms)" for 2000 µs or more,
// else "<--- name (n ns)" with the microseconds.
class ControllerTrace {
public:
    explicit ControllerTrace(const char *iFormat, ...) CONTROLLER_PRINTF(2, 3);
    ~ControllerTrace();
    ControllerTrace(const ControllerTrace &) = delete;
    ControllerTrace &operator=(const ControllerTrace &) = delete;

    // Writes the exit line now, naming the operation with this text instead.
    void Close(const char *iFormat, ...) CONTROLLER_PRINTF(2, 3);

private:
    void WriteExit(const char *iName);

    bool m_Open = false;
    uint32_t m_Start = 0;
    std::string m_Name;
};

} // namespace ctl
