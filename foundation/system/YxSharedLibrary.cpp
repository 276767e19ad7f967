/*
 * Holds one module handle at a time: a load releases the module held before, and lookups give null
 * until a handle is there.
 */
#include "foundation/system/YxSharedLibrary.h"

#include "foundation/system/YxOperatingSystem.h"
#include "platform/system/system.h"

void *YxSharedLibrary::Load(const char *iName) {
    ReleaseLibrary();
    const WORD controlWord = YxGetFPUControlWord();
    m_Handle = sys::LoadLibrary(iName);
    YxSetFPUControlWord(controlWord);
    return m_Handle;
}

void *YxSharedLibrary::GetFunctionPtr(const char *iName) {
    if (!m_Handle || !iName)
        return nullptr;
    return sys::GetLibraryFunction(m_Handle, iName);
}

void YxSharedLibrary::ReleaseLibrary() {
    if (!m_Handle)
        return;
    sys::FreeLibrary(m_Handle);
    // Cleared so that a second release does nothing.
    m_Handle = nullptr;
}
