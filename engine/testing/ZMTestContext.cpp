/*
 * Receives the engine's interface requests through a static callback and sorts them into console
 * lines and other requests.
 */
#include "engine/testing/ZMTestContext.h"

ZMTestContext::ZMTestContext() {
    // The callback is static, so this object travels as its argument and comes back in iArgument.
    SetInterfaceMode(FALSE, InterfaceCallback, this);
}

std::vector<std::string> ZMTestContext::GetConsoleTexts() const {
    std::vector<std::string> texts;
    for (const ZMConsoleLine &line : m_Console)
        texts.push_back(line.text);
    return texts;
}

int ZMTestContext::InterfaceCallback(ZMUICallbackStruct &iRequest, void *iArgument) {
    ZMTestContext *context = static_cast<ZMTestContext *>(iArgument);
    if (iRequest.Reason == ZM_UICALLBACK_OUTTOCONSOLE) {
        const char *text = reinterpret_cast<const char *>(iRequest.Param2);
        // Null text is stored as an empty line.
        context->m_Console.push_back({text ? text : "", static_cast<BOOL>(iRequest.Param1)});
    } else {
        context->m_Requests.push_back(iRequest);
    }
    return context->m_Answer;
}
