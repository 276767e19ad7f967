#include "foundation/system/YxThread.h"

#include "foundation/containers/XHashTable.h"
#include "foundation/system/YxMutex.h"
#include "platform/system/system.h"

namespace {

// Thread handles share their low bits, so buckets are chosen above them.
typedef XHashTable<sys::Thread *, YxThread *, XHashFunHandle<sys::Thread *>> ThreadTable;

// Exit code of a procedure started without its object.
constexpr DWORD kNoObjectExitCode = 50;

// System priorities of YX_THREAD_PRIORITY 0 to 6.
const int kSystemPriorities[] = {0, 1, -1, 2, -2, -15, 15};

struct Registry {
    YxMutex lock;
    ThreadTable table{16};
    ~Registry();
};

// Thread objects that outlive the registry at process exit find it gone.
std::atomic<bool> s_RegistryGone{false};

Registry::~Registry() {
    s_RegistryGone.store(true);
}

Registry *TheRegistry() {
    static Registry registry;
    return s_RegistryGone.load() ? nullptr : &registry;
}

} // namespace

YxThread::YxThread()
    : m_COMMode(YXTHREAD_COM_APARTMENT), m_Handle(nullptr), m_Id(0), m_State(kUnfinished), m_Priority(0),
      m_Function(nullptr), m_Argument(nullptr), m_RegisteredHandle(nullptr) {}

YxThread::~YxThread() {
    Registry *registry = TheRegistry();
    if (!registry || !m_RegisteredHandle)
        return;
    YxMutexLock lock(registry->lock);
    // A closed handle may since stand for another thread's object.
    ThreadTable::Iterator it = registry->table.Find(m_RegisteredHandle);
    if (it != registry->table.End() && it->value == this)
        registry->table.Remove(it);
}

DWORD YxThread::Run() {
    return YXTHREAD_DEFAULT_EXIT_CODE;
}

// The state word is cleared when the thread's function returns: the handle
// says whether the thread was created, however short its run.
void YxThread::SetName(const char *iName) {
    if (!m_Handle && !IsCreated())
        m_Name = iName;
}

void YxThread::SetPriority(int iPriority) {
    if (!m_Handle && !IsCreated())
        m_Priority = iPriority;
}

BOOL YxThread::Create(YxThreadFunction iFunction, void *iArgument) {
    if (IsCreated())
        return TRUE;
    Registry *registry = TheRegistry();
    if (!registry)
        return FALSE;
    // A run that ended without Close still holds its handle.
    if (m_Handle) {
        sys::CloseThread(m_Handle);
        m_Handle = nullptr;
    }
    m_Function = iFunction;
    m_Argument = iArgument;
    {
        // Held until the handle is registered: the new thread's first
        // GetCurrentThread waits here rather than finding nothing.
        YxMutexLock lock(registry->lock);
        // Marked before the start, so that the end's clearing of the state is final.
        m_State.fetch_or(kCreated);
        uint32_t id = 0;
        sys::Thread *handle = sys::CreateThread(Procedure, this, &id);
        if (!handle) {
            m_State.fetch_and(~kCreated);
            return FALSE;
        }
        m_Handle = handle;
        m_Id = id;
        if (m_Name.Length() == 0)
            m_Name.Format("THREAD_%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
        registry->table.InsertOrAssign(handle, this);
        m_RegisteredHandle = handle;
    }
    ApplyPriority();
    sys::SetThreadName(m_Handle, m_Name.CStr());
    return TRUE;
}

void YxThread::ApplyPriority() {
    if (m_Priority >= 0 && m_Priority <= YXTHREAD_PRIORITY_TIME_CRITICAL)
        sys::SetThreadPriority(m_Handle, kSystemPriorities[m_Priority]);
}

DWORD YxThread::Procedure(void *iThread) {
    YxThread *thread = static_cast<YxThread *>(iThread);
    if (!thread)
        return kNoObjectExitCode;
    thread->m_State.fetch_or(kRunning);
    // COM set-up (m_COMMode) has no counterpart on this system.
    const DWORD code = thread->m_Function ? thread->m_Function(thread->m_Argument) : thread->Run();
    // The owner may destroy the object from here on.
    thread->m_State.store(0);
    return code;
}

int YxThread::Wait(DWORD *oExitCode, DWORD iTimeoutMs) {
    switch (sys::WaitForThread(m_Handle, iTimeoutMs == 0 ? sys::kInfinite : iTimeoutMs)) {
    case sys::WaitResult::TimedOut:
        return YXTHREAD_WAIT_TIMEOUT;
    case sys::WaitResult::Failed:
        return YXTHREAD_WAIT_FAILED;
    case sys::WaitResult::Signaled:
        break;
    }
    if (oExitCode && !GetExitCode(oExitCode))
        return YXTHREAD_WAIT_NO_EXIT_CODE;
    return YXTHREAD_WAIT_ENDED;
}

BOOL YxThread::GetExitCode(DWORD *oExitCode) {
    bool running = false;
    uint32_t code = 0;
    if (!sys::GetThreadExitCode(m_Handle, running, code))
        return FALSE;
    if (oExitCode)
        *oExitCode = running ? YXTHREAD_STILL_RUNNING : code;
    return TRUE;
}

BOOL YxThread::Terminate(DWORD *) {
    return sys::TerminateThread(m_Handle) ? TRUE : FALSE;
}

void YxThread::Close() {
    if (m_Handle)
        sys::CloseThread(m_Handle);
    m_Handle = nullptr;
    m_Id = 0;
    m_State.store(0);
    m_Priority = 0;
    m_Function = nullptr;
    m_Argument = nullptr;
}

void YxThread::AdoptCurrentThread() {
    Registry *registry = TheRegistry();
    sys::Thread *handle = sys::CurrentThread();
    if (!registry || !handle)
        return;
    YxMutexLock lock(registry->lock);
    m_Handle = handle;
    m_Id = sys::CurrentThreadId();
    m_State.store(kAdopted | kCreated);
    registry->table.InsertOrAssign(handle, this);
    m_RegisteredHandle = handle;
}

YxThread *YxThread::GetCurrentThread() {
    return Find(sys::CurrentThread());
}

DWORD YxThread::GetCurrentThreadId() {
    return sys::CurrentThreadId();
}

YxThread *YxThread::Find(sys::Thread *iHandle) {
    Registry *registry = TheRegistry();
    if (!registry || !iHandle)
        return nullptr;
    YxMutexLock lock(registry->lock);
    YxThread **thread = registry->table.FindPtr(iHandle);
    return thread ? *thread : nullptr;
}

int YxThread::GetRegisteredCount() {
    Registry *registry = TheRegistry();
    if (!registry)
        return 0;
    YxMutexLock lock(registry->lock);
    return registry->table.Size();
}
