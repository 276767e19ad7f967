// Compilation: the global scripts together, then block scripts one by one,
// and the compiler's messages as console lines.

#include "engine/core/ZMContext.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Carries one outdated global script through the passes of CompileGlobalScripts. The group number
// is kept because the enum, signature and code passes each select that script's group again before
// they work on its program.
struct GlobalUnit {
    ZSLGlobalScript *record;
    ZSLProgram *program;
    int group;
};

// Whether the program keeps variables of its own from run to run.
bool HasStoredVariables(const ZSLProgram &iProgram) {
    for (const ZSLProgramEntry &entry : iProgram.GetEntries())
        if (entry.kind == ZSL_ENTRY_STATIC || entry.kind == ZSL_ENTRY_SHARED)
            return true;
    return false;
}

} // namespace

int ZSLManager::GetCompileMode() {
    return m_CompileMode;
}

void ZSLManager::SetCompileMode(int iMode) {
    m_CompileMode = iMode;
}

// Every mode other than ZSL_MODE_DEBUG reads as release, the same split that CompileGlobalScripts
// uses for the flag it passes to Generate.
const char *ZSLManager::ModeWord() const {
    return m_CompileMode == ZSL_MODE_DEBUG ? "debug" : "release";
}

// Formats into a fixed buffer, so text beyond 511 characters is cut off. The buffer ends with the
// call, which is why the message points at the interned copy. Only the text is set here; script
// name and line keep whatever ZSLMessage starts with.
void ZSLManager::AddMessage(XArray<ZSLMessage> &ioMessages, const char *iFormat, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, iFormat);
    vsnprintf(text, sizeof text, iFormat, arguments);
    va_end(arguments);
    ZSLMessage message;
    message.text = m_Strings->Intern(text);
    ioMessages.PushBack(message);
}

// Adds to the caller's totals instead of replacing them, because CompileScripts calls this after
// each compiled block script: 2 errors from one script and 1 from the next leave 3.
void ZSLManager::AddCompilerMessages(XArray<ZSLMessage> &ioMessages, int &ioErrors, int &ioWarnings) {
    int errors = 0, warnings = 0;
    const XArray<ZSLMessage> &messages = m_Compiler->GetMessages(errors, warnings);
    for (const ZSLMessage &message : messages)
        ioMessages.PushBack(message);
    ioErrors += errors;
    ioWarnings += warnings;
}

// Takes all outdated global scripts through one pass before the next pass starts, so the enums,
// structs and signatures of every unit are declared before code is generated for the first. The
// first failure ends the work with FALSE. oFailing is written only where a single program can be
// named; a failed struct pass leaves it as the caller set it.
BOOL ZSLManager::CompileGlobalScripts(ZSLProgram *&oFailing, XArray<ZSLMessage> &ioMessages) {
    std::vector<GlobalUnit> units;
    for (ZSLScriptRecord *record : m_Records) {
        if (record->GetKind() != ZSL_SCRIPT_GLOBAL || record->IsUpToDate(m_CompileMode))
            continue;
        const int group = GroupOf(record);
        // The group is removed before it is opened again, so that declarations from the script's
        // previous compilation do not meet the new ones.
        m_Registry->RemoveGroup(group, FALSE);
        m_Registry->BeginGroup(group);
        AddMessage(ioMessages, "# Compile - %s - '%s'", ModeWord(), record->GetName());
        units.push_back({static_cast<ZSLGlobalScript *>(record), record->GetProgram(), group});
    }
    // Having nothing outdated counts as success, so CompileScripts goes on to the block scripts.
    if (units.empty())
        return TRUE;
    XString text;
    for (const GlobalUnit &unit : units) {
        unit.record->GetText(text);
        if (!m_Compiler->Compile(text.CStr(), *unit.program)) {
            oFailing = unit.program;
            return FALSE;
        }
    }
    for (const GlobalUnit &unit : units) {
        m_Registry->SelectGroup(unit.group);
        if (!m_Compiler->DeclareEnums(*unit.program)) {
            oFailing = unit.program;
            return FALSE;
        }
    }
    // The structs are handed over as one set rather than unit by unit, so no group is selected for
    // this pass.
    std::vector<ZSLProgram *> programs;
    for (const GlobalUnit &unit : units)
        programs.push_back(unit.program);
    if (!m_Compiler->DeclareStructs(programs.data(), int(programs.size())))
        return FALSE;
    const BOOL release = m_CompileMode != ZSL_MODE_DEBUG;
    for (const GlobalUnit &unit : units) {
        m_Registry->SelectGroup(unit.group);
        if (!m_Compiler->DeclareFunctionSignatures(*unit.program, TRUE)) {
            oFailing = unit.program;
            return FALSE;
        }
    }
    for (const GlobalUnit &unit : units) {
        m_Registry->SelectGroup(unit.group);
        if (!m_Compiler->Generate(*unit.program, release, TRUE)) {
            oFailing = unit.program;
            return FALSE;
        }
    }
    // Runs once, after the last Generate, when all units have their code. Machine code follows,
    // and linking waits until that loop has gone through every program.
    m_Compiler->ResolveCrossReferences();
    for (ZSLProgram *program : programs)
        m_Compiler->GenerateMachineCode(*program);
    for (ZSLProgram *program : programs)
        program->Link();
    return TRUE;
}

// An up-to-date script is still compiled when its program has a static or shared entry, even
// without ZSL_COMPILE_FORCE.
BOOL ZSLManager::NeedsCompiling(const ZSLBlockScript *iRecord, ZMDWORD iFlags) const {
    return (iFlags & ZSL_COMPILE_FORCE) || !iRecord->IsUpToDate(m_CompileMode) ||
           HasStoredVariables(*iRecord->GetProgram());
}

void ZSLManager::CompileScripts(int &oErrors, int &oWarnings, ZSLBlockScript *const *iRecords, int iCount,
                                XArray<ZSLMessage> *ioMessages, ZMDWORD iFlags) {
    oErrors = oWarnings = 0;
    const bool quiet = (iFlags & ZSL_COMPILE_QUIET) != 0;
    XArray<ZSLMessage> messages;
    // Set before the up-to-date checks and the headings, as both depend on the mode.
    m_CompileMode = ZSL_MODE_RELEASE;
    if (m_Flags & ZSL_FLAG_COMPILATION_DISABLED) {
        AddMessage(messages, "Compilation Disable.");
    } else {
        ZSLProgram *failing = nullptr;
        const BOOL compiled = CompileGlobalScripts(failing, messages);
        // Reached on success and on failure alike, before any compiler messages are fetched.
        m_Compiler->EndCompilation();
        if (!compiled) {
            // Drops the headings collected for all outdated global scripts, so that only the
            // failing one is named above the compiler's messages.
            messages.Clear();
            if (failing) {
                m_Registry->RemoveGroup(GroupOf(failing->GetOwner()), FALSE);
                AddMessage(messages, "# Compile - %s - '%s'", ModeWord(), failing->GetName().CStr());
            }
            if (quiet)
                return;
            AddCompilerMessages(messages, oErrors, oWarnings);
        } else {
            for (int i = 0; i < iCount; ++i) {
                ZSLBlockScript *record = iRecords[i];
                if (!NeedsCompiling(record, iFlags)) {
                    if (!quiet)
                        AddMessage(messages, "# Up To Date - %s - '%s'", ModeWord(), record->GetName());
                    continue;
                }
                if (!quiet)
                    AddMessage(messages, "# Compile - %s - '%s'", ModeWord(), record->GetName());
                // The messages are fetched straight after each compilation, which keeps them under
                // the heading of their own script.
                record->Compile();
                // Quiet still counts: a failed compilation must not read as a success.
                AddCompilerMessages(messages, oErrors, oWarnings);
            }
        }
    }
    if (quiet)
        return;
    AddMessage(messages, "# %d error(s), %d warning(s)", oErrors, oWarnings);
    OutputMessages(messages);
    // Appends to the caller's list, keeping what it already holds. A quiet call has returned
    // before this point and leaves the list untouched.
    if (ioMessages)
        for (const ZSLMessage &message : messages)
            ioMessages->PushBack(message);
}

void ZSLManager::OutputMessage(const char *iText, BOOL iBeep) {
    m_Context->OutputToConsole(iText ? iText : "", iBeep);
}

void ZSLManager::OutputMessages(const XArray<ZSLMessage> &iMessages) {
    XString text;
    for (const ZSLMessage &message : iMessages) {
        FormatMessage(text, message);
        OutputMessage(text.CStr(), FALSE);
    }
}

BOOL ZSLManager::FormatMessage(XString &oText, const ZSLMessage &iMessage) {
    const char *text = iMessage.text ? iMessage.text->CStr() : "";
    if (iMessage.line < 0 || !iMessage.scriptName) {
        oText = text;
        return FALSE;
    }
    char line[1024];
    if (iMessage.line > 0)
        snprintf(line, sizeof line, "%s, line %d : %s", iMessage.scriptName->CStr(), iMessage.line, text);
    else
        snprintf(line, sizeof line, "%s, : %s", iMessage.scriptName->CStr(), text);
    oText = line;
    return TRUE;
}
