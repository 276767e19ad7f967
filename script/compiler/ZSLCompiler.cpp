/*
 * Drives the passes that turn script source into word code and, in release mode, machine code, and
 * keeps the message log they share. Compile parses into the program's sections, Generate lowers
 * them to word code, and GenerateMachineCode then translates that. The passes communicate through
 * members: m_Program is the current script from Compile until EndScript, and m_ErrorCount carries
 * failures forward, so an earlier error makes Generate clear the code. Syntax nodes live in one
 * pool that EndCompilation empties, so that call comes last.
 */
#include "script/compiler/ZSLCompiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Reserved whether or not the scanner makes them tokens: "main" names only
// the main function, and "class" and the type names are never identifiers.
const char *const kKeywords[] = {
    "main", "bool",  "int",  "short",  "float",  "char",    "str",   "void",     "while",  "do",     "if",
    "for",  "then",  "else", "switch", "case",   "default", "break", "continue", "return", "true",   "false",
    "TRUE", "FALSE", "NULL", "null",   "struct", "class",   "enum",  "extern",   "shared", "static",
};

// A parser state where only the increment operator could follow has nothing
// useful to say about it.
const char kIncrementOnly[] = "parse error, expecting `INCR_MATH_OP'";

} // namespace

ZSLCompiler::ZSLCompiler(ZSLStringTable &ioStrings, ZSLRegistry &ioRegistry, ZSLSharedStore *ioSharedStore)
    : m_Strings(ioStrings), m_Registry(ioRegistry), m_SharedStore(ioSharedStore), m_Keywords(16) {
    // Keywords are stored by interned pointer, so a lookup must intern its name first, as
    // CheckIdentifier does.
    for (const char *keyword : kKeywords)
        m_Keywords.Insert(Intern(keyword), 1);
    m_NoFunctionType.type = m_Registry.GetNullType();
    m_ReturnType = m_NoFunctionType;
    m_CodeGenerator.SetCompiler(this);
    m_CodeGenerator.InitTemplates();
}

ZSLCompiler::~ZSLCompiler() {
    m_Scanner.Release();
}

void ZSLCompiler::SetOptions(BOOL iDebugCheck, BOOL iShowWarnings) {
    m_DebugCheck = iDebugCheck;
    m_ShowWarnings = iShowWarnings;
}

BOOL ZSLCompiler::Compile(const char *iSource, ZSLProgram &ioProgram) {
    m_Program = &ioProgram;
    ioProgram.ResetSections();
    ioProgram.Reset();
    ResetMessages();
    m_Scanner.Start(iSource);
    ParseSource();
    return m_ErrorCount == 0;
}

BOOL ZSLCompiler::Generate(ZSLProgram &ioProgram, BOOL iRelease, BOOL iGlobalsScript) {
    BeginScript();
    m_Program = &ioProgram;
    m_Release = iRelease ? TRUE : FALSE;
    // The option stays off after this script, until SetOptions turns it on again.
    if (m_Release)
        m_DebugCheck = FALSE;
    ioProgram.SetMode(m_Release ? ZSL_MODE_RELEASE : ZSL_MODE_DEBUG);
    m_GlobalsScript = iGlobalsScript;
    // BeginScript leaves the error count alone, so errors from parsing and the declaration passes
    // still count here.
    if (m_ErrorCount != 0)
        ioProgram.ClearCode();
    else
        GenerateScript();
    EndScript();
    return m_ErrorCount == 0;
}

void ZSLCompiler::GenerateScript() {
    // This scope holds the globals and stays open until the functions are generated, so that their
    // bodies can find them.
    PushScope(0);
    DeclareHostVariables();
    GenerateGlobals();
    if (m_GlobalsScript) {
        EmitHalt();
    } else {
        // Both values are taken before the start-up code is emitted and before the data offset
        // returns to 0 for the functions; CheckOrdinaryScript needs them later.
        m_StartPosition = m_Program->CodeSize();
        m_GlobalsDataSize = m_DataOffset;
        EmitStartup();
    }
    m_DataOffset = 0;
    GenerateFunctions();
    PopScope();
    if (!m_GlobalsScript)
        CheckOrdinaryScript();
    else if (m_Program->GetSection(GLOBALS)->GetChildCount() > 0)
        ReportError(m_Program->GetSection(GLOBALS)->GetChild(0)->line,
                    "error, globals variables in globals scripts are not allowed.");
    // Tested only now because the checks just above can add errors of their own.
    if (m_ErrorCount == 0)
        Finalise();
    else
        m_Program->ClearCode();
}

void ZSLCompiler::CheckOrdinaryScript() {
    // The start-up call's frame-size operand follows its operation word, in
    // both modes.
    XArray<ZMDWORD> &code = m_Program->GetCode();
    // With a start position of 12, word 13 receives the globals' size.
    if (m_ErrorCount == 0 && m_StartPosition + 1 < code.Size())
        code[m_StartPosition + 1] = static_cast<ZMDWORD>(m_GlobalsDataSize);
    if (!m_MainGenerated)
        ReportError(ZSL_NO_LINE, "error, there is no main function.");
}

void ZSLCompiler::BeginScript() {
    m_DataOffset = 0;
    m_StartPosition = 0;
    m_GlobalsDataSize = 0;
    m_MainGenerated = FALSE;
    m_FunctionName = nullptr;
    m_UniqueName = nullptr;
    m_NextLabelId = 0;
    m_LabelCounter = 0;
    m_FunctionCounter = 0;
    m_TemporaryCounter = 0;
    m_ReturnSeen = FALSE;
    m_ReturnType = m_NoFunctionType;
    m_Emission = ZSL_EMIT_CODE;
}

void ZSLCompiler::EndScript() {
    m_Program = nullptr;
    ClearLabels();
    ClearScopes();
    ClearAnnotations();
    m_ContinueLabels.Clear();
    m_BreakLabels.Clear();
    m_Temporaries.Clear();
}

void ZSLCompiler::GenerateMachineCode(ZSLProgram &ioProgram) {
    if (ioProgram.GetMode() == ZSL_MODE_DEBUG)
        return;
    TranslateToMachineCode(ioProgram);
    if (m_ErrorCount == 0 && !ioProgram.GetMachineCode())
        return;
    // Without errors one word stays: of 40 words, 39 are dropped. With errors all 40 go.
    ioProgram.DropWords(ioProgram.CodeSize() - (m_ErrorCount == 0 ? 1 : 0));
}

void ZSLCompiler::EndCompilation() {
    // The declaration passes analyse expressions too: their nodes go now.
    ClearAnnotations();
    // The annotation list points at nodes of this pool, so it is emptied first.
    m_Nodes.Clear();
    m_HostVariables.Clear();
    m_CrossReferences.Clear();
}

BOOL ZSLCompiler::CompileScript(const char *iSource, ZSLProgram &ioProgram, BOOL iRelease,
                                BOOL iGlobalsScript) {
    if (Compile(iSource, ioProgram)) {
        // The results of the declaration passes can be ignored because Generate tests the same
        // error count.
        DeclareEnums(ioProgram);
        ZSLProgram *programs[] = {&ioProgram};
        DeclareStructs(programs, 1);
        DeclareFunctionSignatures(ioProgram, iGlobalsScript);
        if (Generate(ioProgram, iRelease, iGlobalsScript))
            ResolveCrossReferences();
        GenerateMachineCode(ioProgram);
    }
    EndCompilation();
    return m_ErrorCount == 0;
}

const XArray<ZSLMessage> &ZSLCompiler::GetMessages(int &oErrors, int &oWarnings) const {
    oErrors = m_ErrorCount;
    oWarnings = m_WarningCount;
    return m_Messages;
}

ZSLNode *ZSLCompiler::MakeNode(ZSLNodeKind iKind, int iLine, XString *iValue) {
    ZSLNode *node = m_Nodes.New();
    node->kind = iKind;
    node->value = iValue;
    node->line = iLine;
    return node;
}

// Passes each node's own line, since the shorter MakeNode forms would stamp the scanner's current
// one. The value strings are shared with the original.
ZSLNode *ZSLCompiler::CloneTree(const ZSLNode *iNode) {
    ZSLNode *copy = MakeNode(iNode->kind, iNode->line, iNode->value);
    for (int i = 0; i < iNode->GetChildCount(); ++i)
        copy->AppendChild(CloneTree(iNode->GetChild(i)));
    return copy;
}

void ZSLCompiler::SetLine(ZSLNode *ioNode, int iLine) {
    ioNode->line = iLine;
    for (int i = 0; i < ioNode->GetChildCount(); ++i)
        SetLine(ioNode->GetChild(i), iLine);
}

void ZSLCompiler::AddToSection(int iSection, ZSLNode *iNode) {
    if (iSection == GLOBALS)
        SetLine(iNode, ZSL_NO_LINE);
    m_Program->GetSection(iSection)->AppendChild(iNode);
}

void ZSLCompiler::SetFunctions(ZSLNode *iList) {
    m_Program->SetFunctionList(iList);
}

void ZSLCompiler::ReportError(int iLine, const char *iFormat, ...) {
    // A silenced error is not counted either, so it cannot fail the pass. ZSL_EMIT_MESSAGES still
    // lets it through.
    if (m_Emission == ZSL_EMIT_NOTHING)
        return;
    va_list arguments;
    va_start(arguments, iFormat);
    Report(iLine, TRUE, iFormat, arguments);
    va_end(arguments);
}

void ZSLCompiler::ReportWarning(int iLine, const char *iFormat, ...) {
    if (m_Emission == ZSL_EMIT_NOTHING || !m_ShowWarnings)
        return;
    va_list arguments;
    va_start(arguments, iFormat);
    Report(iLine, FALSE, iFormat, arguments);
    va_end(arguments);
}

void ZSLCompiler::Report(int iLine, BOOL iError, const char *iFormat, va_list iArguments) {
    // Longer texts are cut to 511 characters and the terminator.
    char text[512];
    vsnprintf(text, sizeof(text), iFormat, iArguments);
    ZSLMessage message;
    message.text = Intern(iError && strcmp(text, kIncrementOnly) == 0 ? "parse error" : text);
    message.scriptName = m_Program ? m_Strings.Intern(m_Program->GetName()) : nullptr;
    message.line = iLine;
    // Only the latest message is compared: A, A, B, A is recorded as A, B, A. Returning here also
    // keeps the counters in step with the list.
    if (m_Messages.Size() > 0 && m_Messages[m_Messages.Size() - 1] == message)
        return;
    m_Messages.PushBack(message);
    ++(iError ? m_ErrorCount : m_WarningCount);
}

void ZSLCompiler::ResetMessages() {
    m_Line = 1;
    m_Messages.Clear();
    m_ErrorCount = 0;
    m_WarningCount = 0;
}

BOOL ZSLCompiler::CheckIdentifier(const char *iName, int iLine, BOOL iAllowKnownType) {
    XString *name = Intern(iName);
    // The keyword test ignores iAllowKnownType, so "int" is refused even when known types are
    // allowed. The registry answers an unknown name with its null type, which is why that
    // comparison means "not a type".
    BOOL refused = m_Keywords.Find(name) != m_Keywords.End() ||
                   (!iAllowKnownType && m_Registry.GetType(name->CStr()) != m_Registry.GetNullType());
    if (refused && iLine != ZSL_NO_LINE)
        ReportError(iLine, "error, '%s' illegal identifier", name->CStr());
    return !refused;
}

void ZSLCompiler::TranslateToMachineCode(ZSLProgram &ioProgram) {
    m_CodeGenerator.Generate(ioProgram);
}
