#include "engine/core/ZMContext.h"

#include "foundation/YxMemoryManager.h"

#include <cstdio>

namespace {

// Console lines are formatted into a buffer of this size.
constexpr int kConsoleLineSize = 256;

} // namespace

ZMContext::ZMContext() : m_ManagerTable(16) {}

ZMContext::~ZMContext() {
    m_Destroying = TRUE;
    for (XHashTable<ZMGUID, ZMBaseManager *>::Iterator it = m_ManagerTable.Begin(); it != m_ManagerTable.End();
         ++it)
        delete it->value;
    for (ZMBaseManager **it = m_InactiveManagers.Begin(); it != m_InactiveManagers.End(); ++it)
        delete *it;
}

void ZMContext::SetInterfaceMode(BOOL iMode, ZMUICALLBACKFCT iCallback, void *iArgument) {
    m_InterfaceMode = iMode;
    m_UICallback = iCallback;
    m_UICallbackArgument = iArgument;
}

int ZMContext::CallUICallback(ZMDWORD iReason, ZMDWORD iParam1, ZMDWORD iParam2, ZMDWORD iParam3) {
    if (!m_UICallback)
        return 0;
    ZMUICallbackStruct request = {iReason, iParam1, iParam2, iParam3};
    return m_UICallback(request, m_UICallbackArgument);
}

int ZMContext::OutputToConsole(const char *iText, BOOL iBeep) {
    return CallUICallback(ZM_UICALLBACK_OUTTOCONSOLE, iBeep, reinterpret_cast<uintptr_t>(iText), 0);
}

int ZMContext::OutputToConsoleV(BOOL iBeep, const char *iFormat, va_list iArgs) {
    if (!m_UICallback)
        return 0;
    YxScratch line(kConsoleLineSize);
    char *text = static_cast<char *>(line.GetData());
    vsnprintf(text, kConsoleLineSize, iFormat, iArgs);
    return OutputToConsole(text, iBeep);
}

int ZMContext::OutputToConsoleEx(const char *iFormat, ...) {
    va_list args;
    va_start(args, iFormat);
    int result = OutputToConsoleV(FALSE, iFormat, args);
    va_end(args);
    return result;
}

int ZMContext::OutputToConsoleExBeep(const char *iFormat, ...) {
    va_list args;
    va_start(args, iFormat);
    int result = OutputToConsoleV(TRUE, iFormat, args);
    va_end(args);
    return result;
}
