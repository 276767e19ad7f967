#pragma once
// A context for tests: it keeps every request the engine sends to the host's
// interface callback (console lines among them); tests finish its creation
// (FinishCreation) once their managers exist, as the engine's context
// creation does.

#include "engine/core/ZMContext.h"

#include <string>
#include <vector>

struct ZMConsoleLine {
    std::string text;
    BOOL beep;
};

class ZMTestContext : public ZMContext {
public:
    ZMTestContext();

    const std::vector<ZMConsoleLine> &GetConsoleLines() const { return m_Console; }
    std::vector<std::string> GetConsoleTexts() const;
    void ClearConsole() { m_Console.clear(); }

    // Every request of other reasons than console lines, in order.
    const std::vector<ZMUICallbackStruct> &GetUIRequests() const { return m_Requests; }
    // What the callback answers from now on (0 at the start).
    void SetUIAnswer(int iAnswer) { m_Answer = iAnswer; }

private:
    static int InterfaceCallback(ZMUICallbackStruct &iRequest, void *iArgument);

    std::vector<ZMConsoleLine> m_Console;
    std::vector<ZMUICallbackStruct> m_Requests;
    int m_Answer = 0;
};
