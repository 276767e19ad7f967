#pragma once
// A script compiled from its source through a context's script manager, as
// word code (debug) or machine code (release), with host variables of the
// types given, and run on a zeroed data area: for the tests of what
// scripts reach through the bindings.

#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLManager.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ZMScriptRunner {
public:
    // FALSE, with the messages (each after its line with iWithLines), when
    // it does not compile.
    BOOL Compile(ZSLManager &iManager, const std::string &iSource, BOOL iRelease,
                 const std::vector<std::pair<std::string, std::string>> &iHosts,
                 std::string *oMessages = nullptr, bool iWithLines = false);
    // False when a release compilation abandoned its translation.
    bool HasMachineCode() const { return m_Script.GetMachineCode() != nullptr; }
    // The state of the run, the host variables named given their words
    // first. Machine code ends its run with a plain return: its state is
    // given as word code's halt.
    ZMDWORD Run(ZSLManager &iManager, const std::vector<std::pair<std::string, ZMDWORD>> &iWords = {});
    // The data word of the host variable; null when the script has none.
    ZMDWORD *HostWord(ZSLManager &iManager, const char *iName);

private:
    ZSLProgram m_Script{nullptr, "Test Script"};
};

// The context's own script manager for a test: made when first asked for,
// after which the declaring function runs (as a manager's initialisation
// declares itself when the script manager exists first), and closed with
// the test.
class ZMTestScripts {
public:
    ZMTestScripts(ZMContext &iContext, std::function<void()> iDeclare);
    ~ZMTestScripts();
    ZMTestScripts(const ZMTestScripts &) = delete;
    ZMTestScripts &operator=(const ZMTestScripts &) = delete;

    ZSLManager &Manager();
    // The declarations the manager refused from the declaring function.
    std::vector<std::string> Refusals();
    // The body of main, compiled with the hosts; FALSE with the messages
    // and their lines.
    BOOL Compile(const std::string &iBody, const std::vector<std::pair<std::string, std::string>> &iHosts,
                 BOOL iRelease, std::string *oMessages = nullptr);
    ZMDWORD Run(const std::vector<std::pair<std::string, ZMDWORD>> &iWords = {});
    // The host variable's word; a word of no variable when the script has none.
    ZMDWORD &Host(const char *iName);

private:
    ZMContext &m_Context;
    std::function<void()> m_Declare;
    ZSLManager *m_Manager = nullptr;
    size_t m_RefusedBefore = 0;
    ZMScriptRunner m_Runner;
    ZMDWORD m_None = 0;
};

// Argument words as scripts pass them.
inline ZMDWORD ZMScriptWord(const void *iPointer) {
    return ZMDWORD(reinterpret_cast<uintptr_t>(iPointer));
}
inline ZMDWORD ZMScriptWord(float iValue) {
    ZMDWORD bits;
    memcpy(&bits, &iValue, 4);
    return bits;
}
inline float ZMScriptFloat(ZMDWORD iBits) {
    float value;
    memcpy(&value, &iBits, 4);
    return value;
}
