// The script of one "Run ZSL" block: its text (its own, or its block's
// first input parameter), its block's name and execution function, and the
// run of its program.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMDataPacking.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLBindingMaker.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLRunBlock.h"
#include "script/manager/ZSLScriptContext.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstring>
#include <vector>

namespace {

// A missing object or name becomes an empty string, so a flag without a name is still declared and
// keeps its place in the variable order.
const char *NameOf(const ZMObject *iObject) {
    return iObject && iObject->GetName() ? iObject->GetName() : "";
}

// The stored form of a parameter text's checksum: four bytes, least
// significant first, and a zero.
constexpr int kChecksumLength = 5;

const char *TextOf(const void *iValue) {
    return iValue ? static_cast<const char *>(iValue) : "";
}

} // namespace

ZSLBlockScript::ZSLBlockScript(ZSLManager *iManager, ZSLProgram *iProgram, ZMBehavior *iBlock,
                               ScriptContextBB *iContext)
    : ZSLSharedScript(iManager, iProgram), m_Block(iBlock), m_Context(iContext),
      m_Text(ZSL_DEFAULT_SCRIPT_TEXT) {
    m_Flags = ZSL_RECORD_COMPILE_ON_LOAD;
}

ZSLBlockScript::~ZSLBlockScript() = default;

// Asks the block on every call instead of keeping the answer, so a changed first input parameter
// takes effect at once. Without a block the script counts as having its own text.
BOOL ZSLBlockScript::TextFromParameter() const {
    ZMParameterIn *parameter = m_Block ? m_Block->GetInputParameter(0) : nullptr;
    return parameter && parameter->GetGUID() == ZSL_SCRIPT_PARAMETER_GUID;
}

// Needs a block: SetText calls it only after TextFromParameter has returned true, which implies
// one.
ZMParameter *ZSLBlockScript::TextSource() const {
    ZMParameterIn *parameter = m_Block->GetInputParameter(0);
    return parameter ? parameter->GetRealSource() : nullptr;
}

// A script that shares another block script's program reports that one's text, before its own text
// or parameter is looked at.
BOOL ZSLBlockScript::GetText(XString &oText) {
    if (m_Main && m_Main->GetKind() == ZSL_SCRIPT_BLOCK)
        return m_Main->GetText(oText);
    if (!TextFromParameter()) {
        oText = m_Text;
        return TRUE;
    }
    const void *value = m_Block->GetInputParameterReadDataPtr(0);
    if (!value)
        return FALSE;
    oText = static_cast<const char *>(value);
    return TRUE;
}

// TRUE means that the text changed and the code was discarded. An equal text, a shared script or a
// text parameter without a source gives FALSE and changes nothing.
BOOL ZSLBlockScript::SetText(const char *iText) {
    const char *text = iText ? iText : "";
    if (!TextFromParameter()) {
        if (m_Main || m_Text == text)
            return FALSE;
        m_Text = text;
        DiscardCode();
        return TRUE;
    }
    ZMParameter *source = TextSource();
    if (!source || m_Main || !strcmp(TextOf(source->GetReadDataPtr(TRUE)), text))
        return FALSE;
    source->SetValue(text, int(strlen(text)) + 1);
    DiscardCode();
    RefreshChecksum(text);
    return TRUE;
}

// While the text comes from the parameter, m_Text holds its checksum instead of a text. The
// checksum is replaced on each call, and TRUE tells that it is the same as before: 0x12345678 is
// kept as the bytes 78 56 34 12 00 and rebuilt from the fourth byte down.
BOOL ZSLBlockScript::RefreshChecksum(const char *iText) {
    const char *text = iText ? iText : TextOf(m_Block->GetInputParameterReadDataPtr(0));
    const ZMDWORD checksum = ZMComputeDataCRC(text, int(strlen(text)), 0);
    ZMDWORD old = 0;
    if (m_Text.Length() == kChecksumLength)
        for (int i = 3; i >= 0; --i)
            old = (old << 8) | static_cast<unsigned char>(m_Text[i]);
    char stored[kChecksumLength] = {};
    for (int i = 0; i < 4; ++i)
        stored[i] = char((checksum >> (8 * i)) & 0xFF);
    m_Text.Create(stored, kChecksumLength);
    return checksum == old;
}

BOOL ZSLBlockScript::IsSaved() {
    return !m_Block || (m_Block->GetObjectFlags() & ZM_OBJECT_DYNAMIC) != ZM_OBJECT_DYNAMIC;
}

void ZSLBlockScript::SetName(const char *iName) {
    if (m_Block)
        m_Block->SetName(iName ? iName : "", FALSE);
    ZSLSharedScript::SetName(iName);
}

// While the script follows a main one, nothing is discarded here. Otherwise a block with its own
// text is also switched to a function that fits a script without code; with a parameter text it
// keeps the function it has.
void ZSLBlockScript::DiscardCode() {
    if (m_Main)
        return;
    ZSLScriptRecord::DiscardCode();
    if (!TextFromParameter() && m_Block)
        m_Block->SetFunction((m_Flags & ZSL_RECORD_INDIRECT) ? ZSLRunIndirect : ZSLRunNotCompiled);
}

ZSLSharedScript *ZSLBlockScript::SetMain(ZSLSharedScript *iOther) {
    ZSLSharedScript *main = ZSLSharedScript::SetMain(iOther);
    if (m_Block)
        m_Block->SetName(m_Program ? m_Program->GetName().CStr() : "", FALSE);
    return main;
}

// The text is fetched first because GetText reads it through the main script, and put back last
// because SetText refuses while there is one.
void ZSLBlockScript::Unshare(BOOL iKeepListed) {
    XString text;
    const BOOL got = GetText(text);
    ZSLSharedScript::Unshare(iKeepListed);
    if (got)
        SetText(text.CStr());
}

int ZSLBlockScript::FirstScriptParameter() const {
    return TextFromParameter() ? 1 : 0;
}

// Link binds the variables by position, so the order here is fixed: input parameters, the context
// "bc", output parameters, input flags, output flags. A variable added here needs its counterpart
// in Link and in ExternalCount.
BOOL ZSLBlockScript::DeclareParameters() {
    ZSLCompiler *compiler = m_Manager->GetCompiler();
    ZSLRegistry *registry = m_Manager->GetRegistry();
    auto declare = [&](auto *iParameter) {
        ZSLType *type = m_Manager->GetTypeFromParameterGuid(iParameter->GetGUID());
        // A parameter type without a script type is still declared, with the null type, since
        // leaving it out would shift the variables after it.
        if (!type)
            type = registry->GetNullType();
        compiler->AddHostVariable(iParameter->GetName() ? iParameter->GetName() : "", type,
                                  ZMDWORD(m_Manager->GetTypeCategory(type)));
    };
    for (int i = FirstScriptParameter(); i < m_Block->GetInputParameterCount(); ++i)
        declare(m_Block->GetInputParameter(i));
    compiler->AddHostVariable("bc", registry->GetType("BehaviorContext"), 0);
    for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i)
        declare(m_Block->GetOutputParameter(i));
    ZSLType *flag = registry->GetType("bool");
    for (int i = 0; i < m_Block->GetInputCount(); ++i)
        compiler->AddHostVariable(NameOf(m_Block->GetInput(i)), flag, 0);
    for (int i = 0; i < m_Block->GetOutputCount(); ++i)
        compiler->AddHostVariable(NameOf(m_Block->GetOutput(i)), flag, 0);
    return TRUE;
}

// The 1 stands for "bc". A text parameter with two more input parameters, one output parameter,
// one input and two outputs gives 3 - 1 + 1 + 1 + 1 + 2 = 7.
int ZSLBlockScript::ExternalCount() const {
    return m_Block->GetInputParameterCount() - FirstScriptParameter() + 1 +
           m_Block->GetOutputParameterCount() + m_Block->GetInputCount() + m_Block->GetOutputCount();
}

void ZSLBlockScript::Link() {
    if (!m_Block)
        return;
    std::vector<const ZSLProgramEntry *> externals;
    if (HasCode())
        for (const ZSLProgramEntry &entry : m_Program->GetEntries())
            if (entry.kind == ZSL_ENTRY_HOST)
                externals.push_back(&entry);
    // A variable the compiler left out would shift every binding after it.
    if (HasCode() && int(externals.size()) != ExternalCount())
        m_Program->ClearCode();
    // Asked again because the count check above may just have cleared the code.
    if (!HasCode()) {
        m_Block->SetFunction(TextFromParameter() ? ZSLRunIndirect : ZSLRunNotCompiled);
        return;
    }
    // Relinking during play keeps the existing copy of the globals; in all other cases a new one
    // is made.
    const bool keep = m_Manager->GetContext()->IsPlaying() && m_GlobalsCopy;
    KeepBindings(keep ? 1 : 0);
    if (!keep)
        MakeGlobalsCopy();
    ZSLBindingMaker maker{this, externals};
    for (int i = FirstScriptParameter(); i < m_Block->GetInputParameterCount(); ++i)
        maker.Input(m_Block->GetInputParameter(i));
    maker.Context(&m_Context);
    for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i)
        maker.Output(m_Block->GetOutputParameter(i));
    for (int i = 0; i < m_Block->GetInputCount(); ++i)
        maker.Flag(m_Block->GetInput(i), ZSLFlagBinding::INPUT);
    const int outputs = m_Block->GetOutputCount();
    for (int i = 0; i < outputs; ++i)
        maker.Flag(m_Block->GetOutput(i),
                   outputs == 1 ? ZSLFlagBinding::SINGLE_OUTPUT : ZSLFlagBinding::OUTPUT);
    m_Block->SetFunction(TextFromParameter() ? ZSLRunIndirect : ZSLRunDirect);
}

// Own text needs no check, as SetText discards the code when it changes. A parameter's text can
// change without passing through SetText, so its checksum is compared.
ZMDWORD ZSLBlockScript::RecompileIfChanged() {
    if (HasCode() && (!TextFromParameter() || RefreshChecksum(nullptr)))
        return 0;
    int errors = 0, warnings = 0;
    ZSLBlockScript *self = this;
    m_Manager->CompileScripts(errors, warnings, &self, 1, nullptr, ZSL_COMPILE_FORCE | ZSL_COMPILE_QUIET);
    return HasCode() ? ZSL_RUN_RECOMPILED : ZSL_RUN_NOT_COMPILED;
}

BOOL ZSLBlockScript::BeginRun() {
    for (ZSLBinding *binding : m_Bindings)
        binding->Read();
    if (m_Context)
        m_Context->block = m_Block;
    return TRUE;
}

// Without iWrite nothing goes back to the block, not even the clearing of the input flags, which
// is part of their Write.
BOOL ZSLBlockScript::EndRun(BOOL iWrite) {
    if (iWrite)
        for (ZSLBinding *binding : m_Bindings)
            binding->Write();
    return TRUE;
}
