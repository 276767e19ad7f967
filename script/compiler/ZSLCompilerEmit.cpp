// The word-code emitter of the generation pass: instructions from format
// letters, labels with their fix-ups, insertion into code already emitted,
// the finishing of a script, its start-up code, and the calls into globals
// scripts.

#include "script/compiler/ZSLCompiler.h"

#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLOperation.h"

#include <cstdarg>

namespace {

// The letters of a format that write a word.
BOOL WritesWord(char iLetter) {
    switch (iLetter) {
    case 'O':
    case 'i':
    case 'f':
    case 'F':
    case 'V':
    case 'A':
    case 's':
    case 'J':
        return TRUE;
    default:
        return FALSE;
    }
}

int WordsOf(const char *iFormat) {
    int words = 0;
    for (const char *letter = iFormat; *letter; ++letter)
        words += WritesWord(*letter) ? 1 : 0;
    return words;
}

} // namespace

void ZSLCompiler::Emit(const ZSLCodePosition &iAt, const char *iFormat, ...) {
    if (m_Emission != ZSL_EMIT_CODE || m_ErrorCount != 0 || !m_Program || !iFormat)
        return;
    const int position = iAt.position;
    if (position != ZSLCodePosition::APPEND) {
        // Outside the word code nothing could be inserted: nothing moves either.
        if (position < 0 || position > m_Program->CodeSize())
            return;
        // By exactly the words inserted, in both modes: labels and fix-ups
        // behind the insertion keep designating the words they did.
        ShiftPositions(position, WordsOf(iFormat));
    }
    va_list arguments;
    va_start(arguments, iFormat);
    EmitFormat(position, iFormat, arguments);
    va_end(arguments);
}

void ZSLCompiler::EmitFormat(int iPosition, const char *iFormat, va_list iArguments) {
    const BOOL appending = iPosition == ZSLCodePosition::APPEND;
    int pending = 0;
    for (const char *letter = iFormat; *letter; ++letter) {
        ZMDWORD word = 0;
        switch (*letter) {
        case 'p':
        case 'I':
            pending = va_arg(iArguments, int);
            continue;
        case 'L':
            DefineLabel(va_arg(iArguments, const XString *));
            continue;
        case 'O': {
            const int operation = va_arg(iArguments, int);
            // What debug mode marks with a NOP has no place in release code.
            if (operation == ZSLOP_NOP && pending == 0 && appending && m_Release)
                return;
            word = ZSLOperationWord(static_cast<ZMDWORD>(operation), static_cast<ZMDWORD>(pending));
            break;
        }
        case 'i':
            word = static_cast<ZMDWORD>(va_arg(iArguments, int));
            break;
        case 'f':
        case 'F':
            word = *static_cast<const ZMDWORD *>(va_arg(iArguments, const void *));
            break;
        case 'V':
            word = VariableOffset(va_arg(iArguments, const XString *));
            break;
        case 'A':
            word = VariableOffset(va_arg(iArguments, const XString *)) + static_cast<ZMDWORD>(pending);
            break;
        case 's': {
            ZSLNode literal;
            literal.kind = ZSL_NODE_STRING;
            literal.value = va_arg(iArguments, XString *);
            m_Program->EmitString(&literal, iPosition);
            iPosition += appending ? 0 : 1;
            continue;
        }
        case 'J':
            word = LabelReference(va_arg(iArguments, const XString *));
            break;
        default:
            continue;
        }
        m_Program->EmitWord(word, iPosition);
        iPosition += appending ? 0 : 1;
    }
}

void ZSLCompiler::ShiftPositions(int iPosition, int iCount) {
    for (ZSLJumpFixUp &fixUp : m_FixUps)
        if (fixUp.position >= iPosition)
            fixUp.position += iCount;
    for (ZSLCrossReference &reference : m_CrossReferences)
        if (reference.program == m_Program && reference.position >= iPosition)
            reference.position += iCount;
    // A label at the insertion point designates the first word inserted.
    for (auto *entry = m_LabelPositions.Begin(); entry != m_LabelPositions.End(); ++entry)
        if (entry->value > iPosition)
            entry->value += iCount;
}

int ZSLCompiler::LabelId(const XString *iName) {
    const XString *name = m_Strings.Intern(iName ? iName->CStr() : "");
    auto insertion = m_LabelIds.Insert(name, m_NextLabelId);
    if (insertion.added)
        ++m_NextLabelId;
    return insertion.it->value;
}

void ZSLCompiler::DefineLabel(const XString *iName) {
    m_LabelPositions.InsertOrAssign(LabelId(iName), m_Program->CodeSize());
}

ZMDWORD ZSLCompiler::LabelReference(const XString *iName) {
    const int label = LabelId(iName);
    if (const int *position = m_LabelPositions.FindPtr(label))
        return static_cast<ZMDWORD>(*position);
    m_FixUps.PushBack({label, m_Program->CodeSize()});
    return static_cast<ZMDWORD>(label);
}

ZMDWORD ZSLCompiler::VariableOffset(const XString *iName) const {
    // The semantic passes check names before they emit them; a name that
    // still does not resolve gives word 0 rather than a null access.
    const ZSLVariable *variable = FindVariable(iName ? iName->CStr() : "");
    return variable ? static_cast<ZMDWORD>(variable->dataOffset) : 0;
}

void ZSLCompiler::ClearLabels() {
    m_LabelIds.Clear();
    m_LabelPositions.Clear();
    m_NextLabelId = 0;
    m_FixUps.Clear();
    m_PublishedFunctions.Clear();
}

void ZSLCompiler::PublishFunction(XString *iStartLabel, ZSLFunction *iFunction) {
    m_PublishedFunctions.PushBack({iStartLabel, iFunction});
}

void ZSLCompiler::AddCrossReference(ZSLFunction *iFunction, ZSLProgram *iProgram, int iPosition) {
    m_CrossReferences.PushBack({iFunction, iProgram, iPosition});
}

void ZSLCompiler::EmitHalt() {
    Emit(ZSLCodePosition(), "pO", 0, ZSLOP_HALT);
}

void ZSLCompiler::EmitStartup() {
    // The frame size, the globals' data size, is written once the functions
    // are generated; "main_START" is main's start label.
    Emit(ZSLCodePosition(), "pOiJ", 2, ZSLOP_CALL, 0, Intern("main_START"));
    EmitHalt();
}

void ZSLCompiler::Finalise() {
    XArray<ZMDWORD> &code = m_Program->GetCode();
    // Words dropped after a jump was emitted have no operand left to patch.
    for (const ZSLJumpFixUp &fixUp : m_FixUps) {
        const int *target = m_LabelPositions.FindPtr(fixUp.label);
        if (target && fixUp.position >= 0 && fixUp.position < code.Size())
            code[fixUp.position] = static_cast<ZMDWORD>(*target);
    }
    for (const ZSLPublishedFunction &published : m_PublishedFunctions) {
        const int *start = m_LabelPositions.FindPtr(LabelId(published.startLabel));
        if (!start || *start < 0 || *start >= code.Size() || !published.function->IsScriptFunction())
            continue;
        static_cast<ZSLScriptFunction *>(published.function)->SetCode(m_Program, &code[*start]);
    }
    m_Program->ResolveStrings();
}

void ZSLCompiler::ResolveCrossReferences() {
    for (const ZSLCrossReference &reference : m_CrossReferences) {
        XArray<ZMDWORD> &code = reference.program->GetCode();
        // A program whose generation failed afterwards kept no code.
        if (reference.position >= 0 && reference.position < code.Size())
            code[reference.position] = reference.function->GetCodeWord2();
    }
    m_CrossReferences.Clear();
}
