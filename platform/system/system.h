#pragma once
// The operating-system services the engine calls. One interface; the POSIX
// back end is in the system_posix*.cpp files, message boxes through SDL2 in
// system_sdl.cpp (windows are platform/window's). The headless back end (same code, registry in
// memory, messages on standard error, no display) is chosen with
// SelectBackend at start-up.
//
// Every function that takes a path accepts the engine's own form (Windows
// separators, drive letters, any letter case) and maps it through HostPath
// before it reaches the file system. No function throws; failures are
// reported by the result.

#include "platform/system/critical_section.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SDL_Window;

namespace sys {

// Enter, TryEnter and Leave are in critical_section.h.
CriticalSection *CreateCriticalSection();
void DestroyCriticalSection(CriticalSection *cs);

// Runs the calling thread at the highest priority the process may take, for
// short timing measurements. Best effort: an unprivileged process keeps its
// priority. Returns the previous priority, for RestoreCurrentThreadPriority.
int RaiseCurrentThreadToTimeCritical();
void RestoreCurrentThreadPriority(int previous);

// ---------------------------------------------------------------------------
// Back end

enum class Backend { Posix, Headless };

// Chosen once at start-up; changing it starts a new registry (the headless
// one lives in memory, the POSIX one in the user's configuration folder).
void SelectBackend(Backend backend);
Backend CurrentBackend();

// ---------------------------------------------------------------------------
// Environment

// False when the variable is not set.
bool GetEnvironmentVariable(const char *name, std::string &value);
// A null value removes the variable.
bool SetEnvironmentVariable(const char *name, const char *value);

// ---------------------------------------------------------------------------
// Paths, folders and files

// The one place where the engine's paths become host paths: '\' becomes '/',
// a drive letter is dropped ("C:\a" is "/a"), and each component that does
// not exist as written is looked up without regard to letter case. Components
// past the first one that is missing are kept as written, so new files keep
// the engine's spelling.
std::string HostPath(const char *path);

// "%XX" (two hexadecimal digits) becomes the byte XX, as in URLs; every other
// character stays.
std::string DecodePercentEscapes(const std::string &text);
// The value of a hexadecimal digit; -1 for any other character.
int HexDigitValue(char c);

bool GetCurrentFolder(std::string &folder);
bool SetCurrentFolder(const char *folder);

bool FileExists(const char *path);
// The mode word of the file (type bits 0x4000 folder, 0x8000 regular file,
// permission bits below); 0 when the path is null, empty or missing.
uint32_t GetFileMode(const char *path);
// Opens a file or folder as fopen does with the same mode text ("rb", "r+",
// "wbx"...), but never waits: a FIFO, a device or a socket is refused at once
// instead of being waited on or read. Null when nothing was opened.
FILE *OpenDiskFile(const char *path, const char *mode);

// Attribute bits of files and folders.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// kInvalidAttributes when the path does not exist.
uint32_t GetFileAttributes(const char *path);

bool MakeFolder(const char *path);
// Removes an empty folder.
bool RemoveFolder(const char *path);
bool DeleteFile(const char *path);
// Fails when the destination exists.
bool RenameFile(const char *from, const char *to);
// Puts `from` in place of `to` in one step: readers see the old or the new file.
bool ReplaceFile(const char *from, const char *to);

// Bytes the caller may still write on the file system that holds the path.
bool GetFreeDiskSpace(const char *path, uint64_t &bytesAvailable);

// One entry found by FindFirst or FindNext. Times are seconds since 1970.
struct FoundFile {
    std::string name;
    uint32_t attributes = 0;
    uint64_t size = 0;
    int64_t creationTime = 0;
    int64_t accessTime = 0;
    int64_t writeTime = 0;
};

struct FileSearch;

// Starts a search for "folder\pattern": '*' matches any run of characters,
// '?' any one, letter case is ignored, and a pattern ending in ".*" also
// matches names without a dot. Entries come sorted by name, "." and ".."
// are never returned. Null when nothing matches.
FileSearch *FindFirst(const char *folderAndPattern, FoundFile &found);
bool FindNext(FileSearch *search, FoundFile &found);
void FindClose(FileSearch *search);

// The program's own folder of one kind in the user's home: configuration
// ($XDG_CONFIG_HOME/tundrel), caches ($XDG_CACHE_HOME/tundrel) and state such
// as logs ($XDG_STATE_HOME/tundrel), each variable defaulting to its usual
// place under $HOME. Empty when neither is set.
enum class UserFolder { Config, Cache, State };
std::string GetUserFolder(UserFolder kind);
// The same folder, made (private to the user) when missing.
bool MakeUserFolder(UserFolder kind, std::string &path);

// ---------------------------------------------------------------------------
// The desktop's "edit" operation

// Opens an existing regular file in the program the desktop associates with
// it. The path (the engine's form) is refused when its host path names no
// regular file or starts with '-', so that a launcher never takes it for an
// option. The POSIX back end starts the launcher, found on PATH, with the
// host path as its one argument and no shell, and waits for it: true when
// it started and exited with 0. The headless back end records the host path
// and gives the scripted answer.
bool EditFile(const char *path);
// The launcher's program name or path; null or empty gives back "xdg-open".
void SetEditLauncher(const char *launcher);
std::string EditLauncher();
// Headless back end: the answer of the next calls (true at first), and the
// host paths asked for so far, oldest first.
void SetHeadlessEditResult(bool result);
const std::vector<std::string> &HeadlessEditRequests();
void ClearHeadlessEditRequests();

// ---------------------------------------------------------------------------
// Modules and shared libraries

// The file of a loaded module; a null module names the running program.
// Empty on failure.
std::string GetModuleFileName(void *module = nullptr);
// A module already loaded into the process (null name: the program), or null.
void *GetModuleHandle(const char *name);

void *LoadLibrary(const char *name);
void *GetLibraryFunction(void *library, const char *name);
bool FreeLibrary(void *library);

// ---------------------------------------------------------------------------
// Temporary folders

// The system's temporary folder, ending with '/'.
std::string GetTempFolder();
// Makes a new private folder (mode 0700) inside the temporary folder, named
// the prefix followed by six characters chosen so that no folder is reused.
bool MakeTempFolder(std::string &path, const char *prefix = "tundrel-");
// Deletes a folder made by MakeTempFolder with everything in it. Any other
// folder is refused, so a wrong path can never remove the user's files.
bool RemoveTempFolder(const char *path);

// ---------------------------------------------------------------------------
// Memory-mapped files

enum class MapError { None = 0, Open = 1, Mapping = 2, View = 3 };

struct MappedFile {
    const void *view = nullptr;
    uint64_t size = 0;
};

// Maps a whole file read-only, at once. An empty file or one that is not a
// regular file (a FIFO, a device) cannot be mapped (Mapping).
MapError MapFile(const char *path, MappedFile &file);
void UnmapFile(MappedFile &file);

// ---------------------------------------------------------------------------
// Code pages: memory for machine code made at run time. Pages are writable or
// executable, never both at once: write them, seal them, unseal to patch.

// Read/write pages of at least size bytes (page-aligned), null on failure.
void *AllocateCodePages(size_t size);
// Makes the pages read/execute, or read/write again for a patch.
bool SealCodePages(void *pages, size_t size);
bool UnsealCodePages(void *pages, size_t size);
void FreeCodePages(void *pages, size_t size);
// Whether an address lies in live code pages; safe inside a signal handler.
bool IsInCodePages(const void *address);

// A processor fault (SIGSEGV, SIGFPE, SIGILL, SIGBUS) raised by an instruction
// inside code pages while a guarded call runs on this thread ends that call
// instead of the process: control returns to the innermost guard with the x87
// state reset. Frames between the guard and the fault are skipped, so they
// must own nothing with a destructor. Faults elsewhere keep their default.
struct GuardedFault {
    int signal = 0;
    // The faulting instruction.
    const void *address = nullptr;
};
// True when the function returned, false when a fault ended it.
bool GuardedCall(void (*function)(void *), void *argument, GuardedFault *fault = nullptr);
// A bound on the time of this thread's guarded calls, in milliseconds from
// the start of the outermost one; 0 (the default) sets none. Once it has
// passed, a timer of the thread ticks every millisecond, and the first tick
// that interrupts code inside code pages ends the innermost call as a fault
// would, with the signal kGuardTimeSignal (SIGVTALRM). A tick that
// interrupts other code lets it run on: such frames may own resources, so a
// call that waits outside code pages waits on. Without a timer from the
// system the call has no bound.
constexpr int kGuardTimeSignal = 26;
void SetGuardTimeLimit(uint32_t milliseconds);

// ---------------------------------------------------------------------------
// Threads

struct Thread;
typedef uint32_t (*ThreadFunction)(void *argument);

enum class WaitResult { Signaled, TimedOut, Failed };
constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Starts a thread; returns once it runs, with its id (as CurrentThreadId
// gives it on that thread). Null when the thread cannot be started.
Thread *CreateThread(ThreadFunction function, void *argument, uint32_t *id = nullptr);
// The calling thread's handle: the one CreateThread returned, or for a thread
// started elsewhere (the main thread) a handle that lives as long as the
// thread (null while the thread's own clean-up runs). Such handles are not
// closed by CloseThread.
Thread *CurrentThread();
uint32_t CurrentThreadId();

WaitResult WaitForThread(Thread *thread, uint32_t timeoutMs);
// False for a null handle; otherwise whether it still runs and, once it
// ended, the value its function returned.
bool GetThreadExitCode(Thread *thread, bool &running, uint32_t &code);
// Threads cannot be stopped safely from outside on this system: always false.
bool TerminateThread(Thread *thread);
// Releases the handle; a thread still running goes on and cleans up alone.
void CloseThread(Thread *thread);

// Priorities on the usual scale: -15 idle, -2 lowest, -1 below normal,
// 0 normal, 1 above normal, 2 highest, 15 time critical. Best effort: the
// system may refuse a raise, and then nothing changes.
bool SetThreadPriority(Thread *thread, int priority);
int GetThreadPriority(Thread *thread);
// Keeps the thread on some of the processors the process may use. Bit i of
// the mask names the i-th of those processors, not processor i: a process
// may be kept off processor 0, and mask 1 then still names its first one.
// Best effort: false, and nothing changes, when the mask names none of them
// or the system refuses.
bool SetThreadAffinityMask(Thread *thread, uint32_t mask);
// Shown by debuggers; the system keeps the first 15 characters.
bool SetThreadName(Thread *thread, const char *name);

// ---------------------------------------------------------------------------
// Events

struct Event;

Event *CreateEvent(bool manualReset, bool initiallySet);
void DestroyEvent(Event *event);
void SetEvent(Event *event);
void ResetEvent(Event *event);
// An automatic-reset event is cleared again by the wait that sees it set.
WaitResult WaitForEvent(Event *event, uint32_t timeoutMs);

// ---------------------------------------------------------------------------
// Single-instance lock, shared by every process of the user

struct InstanceLock;

// Takes the lock of that name. Null when another holder has it (heldElsewhere
// true) or when the lock file cannot be made (heldElsewhere false).
InstanceLock *AcquireInstanceLock(const char *name, bool &heldElsewhere);
void ReleaseInstanceLock(InstanceLock *lock);

// ---------------------------------------------------------------------------
// Named locks, shared by the threads and processes of the user

// The time a timed wait goes by; the system's when none is given.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    // Microseconds since an arbitrary start, in 32 bits: differences are
    // taken unsigned, so a wait lasts at most 71 minutes.
    virtual uint32_t Microseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

struct NamedLock;

// Opens the lock of that name, making its file when missing: in
// $XDG_RUNTIME_DIR, or in the temporary folder under a name of the user's
// own. Null when the file cannot be made or belongs to another user.
NamedLock *CreateNamedLock(const char *name);
// Releases the lock when held.
void DestroyNamedLock(NamedLock *lock);
// Takes the lock against the other threads of this process and every other
// holder of the name, trying again every millisecond of the clock until it
// is free (Signaled) or the time-out has passed (TimedOut). Not recursive.
WaitResult AcquireNamedLock(NamedLock *lock, uint32_t timeoutMs, WaitClock *clock = nullptr);
// By the thread that holds it.
void ReleaseNamedLock(NamedLock *lock);
// The file that holds the lock of that name.
std::string NamedLockPath(const char *name);

// ---------------------------------------------------------------------------
// Timers

// Milliseconds since an arbitrary start; wraps after 49.7 days.
uint32_t GetTickCount();
uint64_t GetHighResolutionCounter();
uint64_t GetHighResolutionFrequency();
void Sleep(uint32_t milliseconds);

// ---------------------------------------------------------------------------
// Message boxes

// Button sets, icons and default buttons of the type word.
constexpr uint32_t kMessageBoxOk = 0x0;
constexpr uint32_t kMessageBoxOkCancel = 0x1;
constexpr uint32_t kMessageBoxAbortRetryIgnore = 0x2;
constexpr uint32_t kMessageBoxYesNoCancel = 0x3;
constexpr uint32_t kMessageBoxYesNo = 0x4;
constexpr uint32_t kMessageBoxRetryCancel = 0x5;
constexpr uint32_t kMessageBoxIconError = 0x10;
constexpr uint32_t kMessageBoxIconQuestion = 0x20;
constexpr uint32_t kMessageBoxIconWarning = 0x30;
constexpr uint32_t kMessageBoxIconInformation = 0x40;
constexpr uint32_t kMessageBoxDefaultButton2 = 0x100;
constexpr uint32_t kMessageBoxDefaultButton3 = 0x200;

// Answers.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerAbort = 3;
constexpr int kAnswerRetry = 4;
constexpr int kAnswerIgnore = 5;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Shows the box on the display when there is one (parent may be null);
// otherwise, and once the program is asked to close, writes "caption: text"
// on standard error and answers with the default button. A close request
// ends a box that is up; it then answers as its Escape key would. 0 when a
// display was there but the box could not be shown nor the text written.
int MessageBox(SDL_Window *parent, const char *text, const char *caption, uint32_t type);

// ---------------------------------------------------------------------------
// Close requests

// With true, SIGINT and SIGTERM request the close (and are unblocked, as a
// launcher may have blocked them); with false they end the process again.
void CloseOnSignals(bool on);
// Safe in a signal handler. Start-up steps, the message loop and message
// boxes look at the request; it stays until cleared.
void RequestClose();
bool CloseRequested();
void ClearCloseRequest();

// ---------------------------------------------------------------------------
// Points and rectangles of the screen and of windows (platform/window)

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// ---------------------------------------------------------------------------
// Registry: the user's part, kept as one file in the configuration text format
// in $XDG_CONFIG_HOME/tundrel/ (written whole, atomically, after each change),
// or in memory with the headless back end.

struct RegistryKey;

// Status codes.
constexpr long kRegistryOk = 0;
constexpr long kRegistryNotFound = 2;
constexpr long kRegistryPathNotFound = 3;
constexpr long kRegistryAccessDenied = 5;
constexpr long kRegistryInvalidHandle = 6;
constexpr long kRegistryInvalidParameter = 87;
constexpr long kRegistryBadPathName = 161;
constexpr long kRegistryMoreData = 234;
constexpr long kRegistryIoFailed = 1016;
constexpr long kRegistryKeyDeleted = 1018;
constexpr long kRegistryUnsupportedType = 1630;

// Access masks.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// Value types.
constexpr uint32_t kRegistryText = 1;
constexpr uint32_t kRegistryDword = 4;

// Opens a key below `parent` (null: the user's root), making every missing
// key of the chain. A chain is key names separated by '\'; a chain with an
// empty name or ".." is refused with kRegistryBadPathName. Names compare
// without regard to letter case.
long RegistryCreateKey(RegistryKey *parent, const char *chain, uint32_t access, RegistryKey **key);
// The same for a key that exists already; kRegistryNotFound otherwise.
long RegistryOpenKey(RegistryKey *parent, const char *chain, uint32_t access, RegistryKey **key);
long RegistryCloseKey(RegistryKey *key);

long RegistrySetText(RegistryKey *key, const char *name, const char *value);
long RegistrySetDword(RegistryKey *key, const char *name, uint32_t value);
// Text values only (kRegistryUnsupportedType otherwise). Copies the text with
// its terminating zero into the buffer; `length` receives the byte count
// including that zero. kRegistryMoreData when it does not fit (the buffer
// then holds an empty text).
long RegistryGetText(RegistryKey *key, const char *name, char *buffer, uint32_t size, uint32_t *length);
long RegistryGetText(RegistryKey *key, const char *name, std::string &value);
long RegistryGetDword(RegistryKey *key, const char *name, uint32_t &value);

// Forgets what this process holds in memory, so that the next call reads the
// file again as a new process would (the headless registry is emptied).
void RegistryReload();
// The file that holds the registry; empty with the headless back end or when
// no configuration folder can be named.
std::string RegistryFilePath();

} // namespace sys
