/*
 * Wraps a platform critical section, created and destroyed with the object; each Lock needs its
 * own Unlock.
 */
#include "foundation/system/YxMutex.h"

#include "platform/system/system.h"

YxMutex::YxMutex() : m_Section(sys::CreateCriticalSection()) {}

YxMutex::~YxMutex() {
    sys::DestroyCriticalSection(m_Section);
    m_Section = nullptr;
}

BOOL YxMutex::Lock() {
    sys::EnterCriticalSection(m_Section);
    return TRUE;
}

BOOL YxMutex::Unlock() {
    sys::LeaveCriticalSection(m_Section);
    return TRUE;
}
