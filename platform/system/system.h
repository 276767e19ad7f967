#pragma once
// The operating-system services the engine calls. One interface, with the
// back end chosen at build time (system_posix.cpp on Linux).

namespace sys {

// A lock that its owning thread may take again while holding it.
struct CriticalSection;

CriticalSection *CreateCriticalSection();
void DestroyCriticalSection(CriticalSection *cs);
void EnterCriticalSection(CriticalSection *cs);
bool TryEnterCriticalSection(CriticalSection *cs);
void LeaveCriticalSection(CriticalSection *cs);

// Runs the calling thread at the highest priority the process may take, for
// short timing measurements. Best effort: an unprivileged process keeps its
// priority. Returns the previous priority, for RestoreCurrentThreadPriority.
int RaiseCurrentThreadToTimeCritical();
void RestoreCurrentThreadPriority(int previous);

} // namespace sys
