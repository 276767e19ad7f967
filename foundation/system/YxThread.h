#pragma once
// The engine's thread object. It runs a plain function or its own virtual Run
// on a new thread, and is entered in a process-wide registry under its handle,
// so that a thread finds its own object (GetCurrentThread) and others find it
// from the handle. The registry has its own lock; a YxThread itself is not
// locked: its owner creates, waits on and closes it from one thread, and the
// new thread only changes the state word.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"

#include <atomic>

namespace sys {
struct Thread;
}

typedef DWORD (*YxThreadFunction)(void *iArgument);

// Priorities, from normal; applied when the thread is created.
enum YX_THREAD_PRIORITY {
    YXTHREAD_PRIORITY_NORMAL = 0,
    YXTHREAD_PRIORITY_ABOVE_NORMAL = 1,
    YXTHREAD_PRIORITY_BELOW_NORMAL = 2,
    YXTHREAD_PRIORITY_HIGHEST = 3,
    YXTHREAD_PRIORITY_LOWEST = 4,
    YXTHREAD_PRIORITY_IDLE = 5,
    YXTHREAD_PRIORITY_TIME_CRITICAL = 6,
};

// Results of Wait.
enum YX_THREAD_WAIT {
    YXTHREAD_WAIT_TIMEOUT = 9,
    YXTHREAD_WAIT_FAILED = 51,       // no thread, or the wait failed
    YXTHREAD_WAIT_NO_EXIT_CODE = 52, // ended, but its exit code could not be read
    YXTHREAD_WAIT_ENDED = 53,
};

// The exit code GetExitCode gives while the thread runs.
constexpr DWORD YXTHREAD_STILL_RUNNING = 1000000;
// The exit code of the default Run.
constexpr DWORD YXTHREAD_DEFAULT_EXIT_CODE = 53;

// COM set-up a thread asks for (COM mode bits). The system has no COM: the
// mode is kept for the code that sets it and changes nothing.
constexpr DWORD YXTHREAD_COM_MULTITHREADED = 1;
constexpr DWORD YXTHREAD_COM_APARTMENT = 2;

class YxThread {
public:
    YxThread();
    // Leaves the registry; the handle is not closed (Close does that).
    virtual ~YxThread();
    YxThread(const YxThread &) = delete;
    YxThread &operator=(const YxThread &) = delete;

    // Runs on the new thread when Create was given no function.
    virtual DWORD Run();

    // Both are ignored once the thread is created, until Close. A thread without a name
    // is named "THREAD_" and its handle's value in decimal.
    void SetName(const char *iName);
    void SetPriority(int iPriority);

    // Starts the thread; TRUE at once when it is already created. The thread
    // may be running when this returns; it finds its own object through
    // GetCurrentThread from its first instruction on.
    BOOL Create(YxThreadFunction iFunction = nullptr, void *iArgument = nullptr);
    // Waits for the end (iTimeoutMs 0: without limit) and gives a
    // YX_THREAD_WAIT code, with the exit code when the thread ended.
    int Wait(DWORD *oExitCode = nullptr, DWORD iTimeoutMs = 0);
    // FALSE without a thread; otherwise the exit code, or YXTHREAD_STILL_RUNNING.
    BOOL GetExitCode(DWORD *oExitCode);
    // Threads cannot be stopped safely from outside on this system: FALSE.
    BOOL Terminate(DWORD *iExitCode = nullptr);
    // Releases the handle and clears the object for a new Create. The
    // registry keeps the object until it is destroyed.
    void Close();

    // Makes this object stand for the calling thread, which was started
    // elsewhere (the process's main thread): takes the thread's handle and
    // id, marks it created and registers it. Set the name first.
    void AdoptCurrentThread();

    BOOL IsCreated() const { return (m_State.load(std::memory_order_relaxed) & kCreated) != 0; }
    BOOL IsRunning() const { return (m_State.load(std::memory_order_relaxed) & kRunning) != 0; }
    // Set from construction until the thread's function returns.
    BOOL IsUnfinished() const { return (m_State.load(std::memory_order_relaxed) & kUnfinished) != 0; }
    // The object stands for a thread started elsewhere (AdoptCurrentThread).
    BOOL IsAdopted() const { return (m_State.load(std::memory_order_relaxed) & kAdopted) != 0; }
    sys::Thread *GetHandle() const { return m_Handle; }
    DWORD GetId() const { return m_Id; }
    const XString &GetName() const { return m_Name; }
    int GetPriority() const { return m_Priority; }

    // The calling thread's own object; null when it has none.
    static YxThread *GetCurrentThread();
    static DWORD GetCurrentThreadId();
    // The object registered under a handle, or null.
    static YxThread *Find(sys::Thread *iHandle);
    static int GetRegisteredCount();

protected:
    // YXTHREAD_COM_* bits; YXTHREAD_COM_APARTMENT by default.
    DWORD m_COMMode;

private:
    static constexpr DWORD kAdopted = 1;
    static constexpr DWORD kCreated = 2;
    static constexpr DWORD kRunning = 4;
    static constexpr DWORD kUnfinished = 8;

    static DWORD Procedure(void *iThread);
    void ApplyPriority();

    XString m_Name;
    sys::Thread *m_Handle;
    DWORD m_Id;
    std::atomic<DWORD> m_State;
    int m_Priority;
    YxThreadFunction m_Function;
    void *m_Argument;
    // The handle this object is registered under; kept after Close so that
    // the destructor can leave the registry.
    sys::Thread *m_RegisteredHandle;
};
