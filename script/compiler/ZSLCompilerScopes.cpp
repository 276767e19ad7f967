// The scopes of the generation pass, the variables declared in them and the
// variables the host supplies.

#include "script/compiler/ZSLCompiler.h"

#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLOperation.h"
#include "script/compiler/ZSLSharedStore.h"

#include <cstring>

namespace {

// Adds up the variables' sizes in words, so an empty scope gives 0, which ScopeExitMode reads as
// nothing to leave.
int ScopeWords(const ZSLScope &iScope) {
    int words = 0;
    for (const auto *entry = iScope.variables.Begin(); entry != iScope.variables.End(); ++entry)
        words += entry->value->size;
    return words;
}

// Whether a jump that leaves the scopes of mode iMode stops at this scope,
// the iTaken-th from the innermost.
BOOL EndsWalk(int iMode, const ZSLScope &iScope, int iTaken, BOOL iInMain) {
    // iTaken counts from 1, so mode 0 takes the two innermost scopes and mode 1 just the
    // innermost. Mode 3, used by break, ends at the nearest loop scope.
    switch (iMode) {
    case 0:
        return iTaken == 2;
    case 1:
        return iTaken == 1;
    case 2:
        // In main the function scope does not end the walk, so a return there also reaches the
        // outermost scope and destroys the globals.
        return (iScope.flags & ZSL_SCOPE_FUNCTION) && !iInMain;
    default:
        return (iScope.flags & ZSL_SCOPE_LOOP) != 0;
    }
}

} // namespace

void ZSLCompiler::PushScope(int iFlags) {
    m_Scopes.PushBack(ZSLScope(static_cast<ZMDWORD>(iFlags)));
}

// Emits no code. Destructors have to be emitted before this call, while the scope still lists its
// variables.
void ZSLCompiler::PopScope() {
    if (m_Scopes.Size() == 0)
        return;
    ZSLScope &scope = Innermost();
    // The outermost scope keeps its words, so m_DataOffset stays past the globals. An inner scope
    // gives its words back: with an int and a three-word variable declared at offset 10, the
    // offset goes from 14 back to 10.
    if (m_Scopes.Size() > 1)
        m_DataOffset -= ScopeWords(scope);
    // The scope holds bare pointers into m_Variables, so the variables are deleted here, and a
    // pointer from FindVariable must not be kept beyond this point.
    for (auto *entry = scope.variables.Begin(); entry != scope.variables.End(); ++entry)
        m_Variables.Delete(entry->value);
    scope.variables.Clear();
    m_Scopes.PopBack();
}

void ZSLCompiler::ClearScopes() {
    m_Scopes.Clear();
    m_Variables.Clear();
}

// Returns null when there is no scope, when the innermost scope already has the name, or when no
// variable can be made. A name from an outer scope may be declared again and hides the outer one.
ZSLVariable *ZSLCompiler::DeclareVariable(const char *iName, const ZSLQualifiedType &iType, int iLine,
                                          BOOL iSingleWord, int iStorage) {
    // The scope keys are the string table's texts, which outlive the scopes.
    const char *name = m_Strings.InternText(iName);
    CheckIdentifier(name, iLine, FALSE);
    const ZSLSharedVariable *stored = DeclareStored(name, iType, iLine, iStorage);
    if (m_Scopes.Size() == 0)
        return nullptr;
    ZSLScope &scope = Innermost();
    if (scope.variables.FindPtr(name)) {
        ReportError(iLine, "error, '%s' redefinition", name);
        return nullptr;
    }
    ZSLVariable *variable = m_Variables.New();
    if (!variable)
        return nullptr;
    variable->type = iType;
    variable->size = iSingleWord ? 1 : iType.GetWordCount();
    // A stored variable takes the offset the store gave it and leaves m_DataOffset alone. Others
    // are laid out one after another: three words at offset 10 put the next variable at 13.
    if (stored) {
        variable->dataOffset = stored->dataOffset;
    } else {
        variable->dataOffset = m_DataOffset;
        m_DataOffset += variable->size;
    }
    // With a single scope on the stack the declaration is at the outermost level. DestroyVariable
    // later picks the load instruction by this flag.
    if (m_Scopes.Size() == 1)
        variable->flags |= ZSL_VARIABLE_GLOBAL;
    scope.variables.Insert(name, variable);
    return variable;
}

// Returns null for an ordinary declaration, without a store, and after a refusal by the store. In
// the last case DeclareVariable still gives the variable an ordinary slot, so later uses of the
// name resolve after the error.
ZSLSharedVariable *ZSLCompiler::DeclareStored(const char *iName, const ZSLQualifiedType &iType, int iLine,
                                              int iStorage) {
    const BOOL isStatic = iStorage == ZSL_NODE_STATIC_DECLARATION;
    if ((!isStatic && iStorage != ZSL_NODE_SHARED_DECLARATION) || !m_SharedStore)
        return nullptr;
    // A static variable is the script's own: its name carries the script's.
    XString lookup(isStatic ? "0" : iName);
    // In a program named "door" the static "count" is looked up as "0doorcount", while a shared
    // "count" keeps its bare name and so is common to the scripts using the store.
    if (isStatic) {
        if (m_Program)
            lookup += m_Program->GetName();
        lookup += iName;
    }
    ZSLSharedVariable *stored = m_SharedStore->Declare(iType, lookup.CStr(), m_Program);
    if (!stored && isStatic)
        ReportError(iLine, "error, static variable '%s' is defined differently", iName);
    else if (!stored)
        ReportError(iLine, "error, shared variable '%s' is defined differently", iName);
    return stored;
}

// Searches from the innermost scope outwards, so the nearest declaration wins. A null name is
// looked up as an empty one.
ZSLVariable *ZSLCompiler::FindVariable(const char *iName) const {
    const char *name = iName ? iName : "";
    for (int i = m_Scopes.Size() - 1; i >= 0; --i)
        if (ZSLVariable *const *found = m_Scopes[i].variables.FindPtr(name))
            return *found;
    return nullptr;
}

// Judges the declaration visible from here: a local that hides a global of the same name gives
// false.
BOOL ZSLCompiler::IsGlobalVariable(const char *iName) const {
    const ZSLVariable *variable = FindVariable(iName);
    return variable && (variable->flags & ZSL_VARIABLE_GLOBAL);
}

void ZSLCompiler::AddHostVariable(const char *iName, const char *iTypeName, ZMDWORD iValue) {
    const char *typeName = iTypeName ? iTypeName : "";
    RegisterHostVariable(iName, m_Registry.GetType(typeName), typeName, iValue);
}

void ZSLCompiler::AddHostVariable(const char *iName, ZSLType *iType, ZMDWORD iValue) {
    RegisterHostVariable(iName, iType, iType ? iType->GetCanonicalName()->CStr() : "", iValue);
}

// Only records the variable or reports its type. It gets a data offset and a program entry when
// DeclareHostVariables runs.
void ZSLCompiler::RegisterHostVariable(const char *iName, ZSLType *iType, const char *iTypeName,
                                       ZMDWORD iValue) {
    XString *name = Intern(iName);
    if (!iType || iType == m_Registry.GetNullType()) {
        ReportError(ZSL_NO_LINE, "External variable : error, '%s', '%s' unknow type", name->CStr(),
                    iTypeName);
        return;
    }
    m_HostVariables.PushBack({name, iType, iValue});
}

// Needs a scope to be open already, since DeclareVariable returns null without one and the
// variable would be skipped.
void ZSLCompiler::DeclareHostVariables() {
    for (const ZSLHostVariable &host : m_HostVariables) {
        const ZSLQualifiedType type(host.type, 0);
        const ZSLVariable *variable =
            DeclareVariable(host.name->CStr(), type, ZSL_NO_LINE, FALSE, ZSL_NODE_DECLARATION);
        if (!variable)
            continue;
        ZSLProgramEntry entry;
        entry.dataOffset = variable->dataOffset;
        entry.name = host.name;
        entry.type = type;
        entry.kind = ZSL_ENTRY_HOST;
        entry.value = host.value;
        entry.objectFlag = (host.type->GetFlags() & ZSL_TYPE_VALUE) ? ZSL_ENTRY_OBJECT : 0;
        m_Program->AddEntry(entry);
    }
}

// m_FunctionName may still be null before a function is generated, which counts as not being in
// main.
BOOL ZSLCompiler::InMain() const {
    return m_FunctionName && strcmp(m_FunctionName->CStr(), "main") == 0;
}

// Lists the scopes from the innermost outwards, including the one that ends the walk. If none ends
// it, the outermost is included too. The pointers lead into m_Scopes, so use them before the next
// push or pop.
XArray<ZSLScope *> ZSLCompiler::CollectScopes(int iMode) {
    XArray<ZSLScope *> scopes;
    const int count = m_Scopes.Size();
    for (int i = count - 1; i >= 0; --i) {
        scopes.PushBack(&m_Scopes[i]);
        if (EndsWalk(iMode, m_Scopes[i], count - i, InMain()))
            break;
    }
    return scopes;
}

// Takes only variables marked as constructed, so one whose constructor was never emitted gets no
// destructor.
XArray<ZSLVariable *> ZSLCompiler::CollectDestructions(int iMode) {
    XArray<ZSLVariable *> variables;
    const XArray<ZSLScope *> scopes = CollectScopes(iMode);
    for (const ZSLScope *scope : scopes)
        for (const auto *entry = scope->variables.Begin(); entry != scope->variables.End(); ++entry)
            if (entry->value->flags & ZSL_VARIABLE_CONSTRUCTED)
                variables.PushBack(entry->value);
    return variables;
}

// Emits code but neither pops scopes nor clears flags. The same variable can therefore be
// destroyed on several paths, once at an early return and again at the normal end of its scope.
void ZSLCompiler::EmitDestructors(int iMode, int iLine) {
    const XArray<ZSLVariable *> variables = CollectDestructions(iMode);
    for (const ZSLVariable *variable : variables)
        DestroyVariable(*variable, iLine);
}

// Gives the walk mode for a normal scope end, or -1 for no destructors. The outermost scope alone
// gives -1; its variables are reached through iBoth, which takes the innermost scope and the one
// around it.
int ZSLCompiler::ScopeExitMode(BOOL iBoth) const {
    if (m_Scopes.Size() <= 1)
        return -1;
    if (iBoth)
        return 0;
    return ScopeWords(m_Scopes[m_Scopes.Size() - 1]) > 0 ? 1 : -1;
}

void ZSLCompiler::EmitScopeExit(int iLine, BOOL iBoth) {
    const int mode = ScopeExitMode(iBoth);
    if (mode >= 0)
        EmitDestructors(mode, iLine);
}

void ZSLCompiler::DestroyVariable(const ZSLVariable &iVariable, int iLine) {
    const ZSLType *type = iVariable.type.type;
    const int count = iVariable.type.GetElementCount();
    const BOOL destructs = (type->GetFlags() & ZSL_TYPE_HAS_DESTRUCTOR) != 0;
    const BOOL known = m_Registry.FindConstructor(type, FALSE) != nullptr;
    // A single variable needs either a struct type with a destructor or a type for which the
    // registry finds one. An array goes by the destructor flag alone.
    if (!(count < 2 && ((destructs && (type->GetFlags() & ZSL_TYPE_STRUCT)) || known)) &&
        !(count >= 2 && destructs))
        return;
    const int load = (iVariable.flags & ZSL_VARIABLE_GLOBAL) ? ZSLOP_LOAD_GLOBAL : ZSLOP_LOAD_LOCAL;
    Emit(ZSLCodePosition{ZSLCodePosition::APPEND, iLine}, "pOi", 1, load, iVariable.dataOffset);
    // The FALSE handed to each of these three asks for destruction; the helpers are shared with
    // construction.
    if (count >= 2)
        ElementLoop(iVariable.type, count, FALSE);
    else if (type->GetFlags() & ZSL_TYPE_STRUCT)
        ConstructMembers(type, FALSE);
    else
        CallConstructor(type, nullptr, iLine, FALSE);
}
