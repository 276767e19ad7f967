/*
 * Writes the controller library's log from any thread. A message first meets the level mask, is
 * then formatted into a buffer of fixed size and is last written as one line under the lock.
 * Opening adds level bits to the mask and closing clears them, while the file pointer decides
 * whether a line that passed the mask is really written.
 */
#include "player/controller/ControllerLog.h"

#include "platform/system/system.h"
#include "player/controller/ControllerClock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace ctl {

namespace {

constexpr size_t kMessageSize = 2048;
constexpr const char *kLogName = "Dalwyk.log";
constexpr uint32_t kLevelBits = kLogError | kLogDebug | kLogTrace | kLogExternal;

std::atomic<uint32_t> g_Mask{0};
// Guards the file: lines of both threads, and its opening and closing.
std::mutex g_Lock;
FILE *g_File = nullptr;

// Opened "w+" as the C runtime would, except that a symbolic link in the
// log's place is refused rather than followed.
FILE *OpenLogFile() {
    std::string path = kLogName;
    if (access(".", W_OK) != 0) {
        std::string state;
        if (!sys::MakeUserFolder(sys::UserFolder::State, state))
            return nullptr;
        path = state + "/" + kLogName;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_TRUNC
    // drops the log of an earlier run.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "w+");
    // Only a successful fdopen takes over the descriptor; otherwise it is still ours to close.
    if (!file)
        close(fd);
    return file;
}

// The time is taken before the lock, so lines of two threads can stand slightly out of order.
// 3500042 microseconds print as "3.500042". Without an open file the line is dropped, and the
// flush hands each line to the system before the next one.
void WriteLine(uint32_t iLevel, const char *iMessage) {
    const uint32_t now = Timer::Microseconds();
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_File)
        return;
    fprintf(g_File, "%d.%06d - %s (%5u) %s\n", int(now / 1000000), int(now % 1000000), LogLevelName(iLevel),
            unsigned(sys::CurrentThreadId()), iMessage);
    fflush(g_File);
}

// Turns the level number into mask bits: 0 gives 9, 1 gives 11, 2 gives 15 and any other number
// gives 8.
uint32_t MaskOfLevelNumber(uint32_t iLevelNumber) {
    switch (iLevelNumber) {
    case 0:
        return kLogError | kLogExternal;
    case 1:
        return kLogError | kLogDebug | kLogExternal;
    case 2:
        return kLogError | kLogDebug | kLogTrace | kLogExternal;
    default:
        return kLogExternal;
    }
}

std::string Format(const char *iFormat, va_list iArguments) {
    // Longer messages are cut to 2047 characters and still end in a zero.
    char text[kMessageSize];
    vsnprintf(text, sizeof text, iFormat, iArguments);
    return text;
}

} // namespace

const char *LogLevelName(uint32_t iLevel) {
    switch (iLevel) {
    case kLogInfo:
        return "INFO ";
    case kLogError:
        return "ERROR";
    case kLogDebug:
        return "DEBUG";
    case kLogTrace:
        return "TRACE";
    case kLogExternal:
        return "EXTNL";
    default:
        return "UNKNW";
    }
}

void OpenLog(uint32_t iLevelNumber) {
    char banner[kMessageSize];
    snprintf(banner, sizeof banner, "%s", "ControllerInterface version 1.5");
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_File)
            fclose(g_File);
        g_File = OpenLogFile();
    }
    // Written directly, past the mask: kLogInfo is 0, so no mask could ever enable it.
    WriteLine(kLogInfo, banner);
    // Bits are added, never taken away: opening at 0 after 2 keeps traces on until CloseLog.
    g_Mask.fetch_or(MaskOfLevelNumber(iLevelNumber), std::memory_order_relaxed);
}

void CloseLog() {
    // The mask goes first, so that new messages stop before they are formatted. A thread already
    // past that check waits for the lock and then finds no file.
    g_Mask.fetch_and(~kLevelBits, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(g_Lock);
    if (g_File)
        fclose(g_File);
    g_File = nullptr;
}

bool IsLogLevelEnabled(uint32_t iLevel) {
    return (iLevel & g_Mask.load(std::memory_order_relaxed)) != 0;
}

void LogMessageV(uint32_t iLevel, const char *iFormat, va_list iArguments) {
    if (IsLogLevelEnabled(iLevel))
        WriteLine(iLevel, Format(iFormat, iArguments).c_str());
}

void LogMessage(uint32_t iLevel, const char *iFormat, ...) {
    va_list arguments;
    va_start(arguments, iFormat);
    LogMessageV(iLevel, iFormat, arguments);
    va_end(arguments);
}

void LogSystemError(const char *iText) {
    // Saved before anything else, since formatting and writing the line may change errno.
    const int error = errno;
    LogMessage(kLogError, "Win32 API ERROR(%d): %s\n", error, iText);
}

void LogLastError(const char *iText) {
    const int error = errno;
    LogMessage(kLogError, "%s [LastError = %d]", iText, error);
}

ControllerTrace::ControllerTrace(const char *iFormat, ...) {
    // A trace that starts while traces are off stays silent to its end, even if they are turned on
    // meanwhile.
    if (!IsLogLevelEnabled(kLogTrace))
        return;
    va_list arguments;
    va_start(arguments, iFormat);
    m_Name = Format(iFormat, arguments);
    va_end(arguments);
    m_Open = true;
    LogMessage(kLogTrace, "---> %s", m_Name.c_str());
    // Taken after the entry line, so writing that line is not counted.
    m_Start = Timer::Microseconds();
}

ControllerTrace::~ControllerTrace() {
    if (m_Open)
        WriteExit(m_Name.c_str());
}

void ControllerTrace::Close(const char *iFormat, ...) {
    if (!m_Open)
        return;
    va_list arguments;
    va_start(arguments, iFormat);
    const std::string name = Format(iFormat, arguments);
    va_end(arguments);
    WriteExit(name.c_str());
}

void ControllerTrace::WriteExit(const char *iName) {
    // Cleared here so that the destructor adds no second exit line after an early Close.
    m_Open = false;
    // The unsigned difference survives one wrap of the clock: from 4294967290 to 10 is 16.
    // Milliseconds are cut, so 2999 microseconds show as 2 ms.
    const uint32_t elapsed = Timer::Microseconds() - m_Start;
    if (elapsed >= 2000)
        LogMessage(kLogTrace, "<--- %s (%d ms)", iName, int(elapsed / 1000));
    else
        LogMessage(kLogTrace, "<--- %s (%d ns)", iName, int(elapsed));
}

} // namespace ctl
