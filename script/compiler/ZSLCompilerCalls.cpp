// Calls, members, indexing, construction and the operators of classes: what
// expressions need of the registry's functions and classes.

#include "script/compiler/ZSLCompiler.h"

BOOL ZSLCompiler::ClassOperator(ZSLNode *, ZSLValue &, BOOL) {
    return FALSE;
}

BOOL ZSLCompiler::StructureOperation(const char *, ZSLNode *, ZSLValue &) {
    return FALSE;
}

void ZSLCompiler::AnalyseCall(ZSLNode *iNode, ZSLValue &ioValue) {
    ReportError(iNode->line, "error, bad expression");
    SetError(ioValue);
}

void ZSLCompiler::CallConstructor(ZSLType *, ZSLNode *, int) {}

void ZSLCompiler::ConstructMembers(const ZSLType *, BOOL) {}

void ZSLCompiler::ElementLoop(const ZSLQualifiedType &, int, BOOL) {}
