/*
 * Compiles a script into a reused program and runs it on the script manager's machine, passing
 * values in and out through the machine's data words. ZMScriptRunner works on whichever manager it
 * is handed, while ZMTestScripts creates the context's manager on first use and wraps bodies in
 * main. Compile has to come before Run or HostWord, since host variables are found through the
 * compiled program's entries. Results stay in the data area until the next Run clears it.
 */
#include "engine/testing/script/ZMScriptRunner.h"

#include "engine/core/ZMContext.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLDeclarationRows.h"
#include "script/manager/ZSLPlugin.h"

#include <cstring>

BOOL ZMScriptRunner::Compile(ZSLManager &iManager, const std::string &iSource, BOOL iRelease,
                             const std::vector<std::pair<std::string, std::string>> &iHosts,
                             std::string *oMessages, bool iWithLines) {
    ZSLCompiler &compiler = *iManager.GetCompiler();
    // Group 0 is removed and begun afresh before the hosts are added, so that repeated compiles on
    // one manager each start with a new group.
    iManager.GetRegistry()->RemoveGroup(0, FALSE);
    iManager.GetRegistry()->BeginGroup(0);
    m_Script.ClearCode();
    for (const auto &[name, type] : iHosts)
        compiler.AddHostVariable(name.c_str(), type.c_str(), 0);
    const BOOL compiled = compiler.CompileScript(iSource.c_str(), m_Script, iRelease, FALSE);
    int errors, warnings;
    const XArray<ZSLMessage> &messages = compiler.GetMessages(errors, warnings);
    // Messages are appended, so text already in the caller's string stays.
    for (int i = 0; oMessages && i < messages.Size(); ++i)
        *oMessages += (iWithLines ? "line " + std::to_string(messages[i].line) + ": " : std::string()) +
                      messages[i].text->CStr() + "\n";
    if (compiled && iRelease)
        m_Script.Link();
    return compiled;
}

ZMDWORD ZMScriptRunner::Run(ZSLManager &iManager,
                            const std::vector<std::pair<std::string, ZMDWORD>> &iWords) {
    ZSLMachine *machine = iManager.GetMachine();
    // Zeroing comes before the host words are written, or it would wipe them. The data size counts
    // words, hence the multiplication.
    memset(machine->GetData(), 0, sizeof(ZMDWORD) * size_t(machine->GetDataSize()));
    // A name the script does not have is skipped silently.
    for (const auto &[name, word] : iWords)
        if (ZMDWORD *host = HostWord(iManager, name.c_str()))
            *host = word;
    const ZMDWORD state = iManager.RunProgram(&m_Script, "Test Script");
    return state == ZSL_STATE_RUNNING ? ZSL_STATE_HALTED : state;
}

ZMDWORD *ZMScriptRunner::HostWord(ZSLManager &iManager, const char *iName) {
    const XClassArray<ZSLProgramEntry> &entries = m_Script.GetEntries();
    // The offset counts words, not bytes: offset 3 is the fourth ZMDWORD of the data area.
    for (int i = 0; i < entries.Size(); ++i)
        if (!strcmp(entries[i].name->CStr(), iName))
            return iManager.GetMachine()->GetData() + entries[i].dataOffset;
    return nullptr;
}

ZMTestScripts::ZMTestScripts(ZMContext &iContext, std::function<void()> iDeclare)
    : m_Context(iContext), m_Declare(std::move(iDeclare)) {}

ZMTestScripts::~ZMTestScripts() {
    if (m_Manager)
        ZSL::ExitInstance(&m_Context);
}

ZSLManager &ZMTestScripts::Manager() {
    if (!m_Manager) {
        ZSL::InitInstance(&m_Context);
        // The pointer is stored before the declaring function runs, so a call to Manager from
        // inside that function gets this manager instead of starting another.
        m_Manager = ZSLFindManager(&m_Context);
        // Made while the context plays, it waits for a pause to size its machine.
        if (*m_Manager->GetFlags() & ZSL_FLAG_SIZE_CHANGE_WAITING)
            m_Manager->OnPause();
        // Refusals made during start-up are left out of the count: with 2 before and 3 after,
        // Refusals returns just the third.
        m_RefusedBefore = m_Manager->GetRefusedRegistrations().size();
        m_Declare();
    }
    return *m_Manager;
}

std::vector<std::string> ZMTestScripts::Refusals() {
    const std::vector<std::string> &refused = Manager().GetRefusedRegistrations();
    return std::vector<std::string>(refused.begin() + long(m_RefusedBefore), refused.end());
}

BOOL ZMTestScripts::Compile(const std::string &iBody,
                            const std::vector<std::pair<std::string, std::string>> &iHosts, BOOL iRelease,
                            std::string *oMessages) {
    // The main line is put in front, so the body begins on the second line of the source and
    // message lines count from there.
    return m_Runner.Compile(Manager(), "void main() {\n" + iBody + "\n}\n", iRelease, iHosts, oMessages,
                            true);
}

ZMDWORD ZMTestScripts::Run(const std::vector<std::pair<std::string, ZMDWORD>> &iWords) {
    return m_Runner.Run(Manager(), iWords);
}

// A value written here before Run is cleared by it; inputs go in through iWords.
ZMDWORD &ZMTestScripts::Host(const char *iName) {
    ZMDWORD *word = m_Runner.HostWord(Manager(), iName);
    return word ? *word : m_None;
}
