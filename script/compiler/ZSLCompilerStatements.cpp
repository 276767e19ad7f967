// The statement semantics: functions with their start and end labels,
// blocks, returns and the control statements with generated labels, and the
// checks only statements can make. Code that can never run is neither
// emitted nor reported: each compound statement lowers the emission state
// around it and restores it afterwards.

#include "script/compiler/ZSLCompiler.h"

#include "script/compiler/ZSLCompiler_internal.h"
#include "script/compiler/ZSLOperation.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Conditions that never, always or sometimes jump.
constexpr int ZSL_NEVER_JUMPS = 0;
constexpr int ZSL_ALWAYS_JUMPS = 1;
// Also the answer after an error in the condition, so that both branches are still generated and
// their own errors reported.
constexpr int ZSL_JUMPS_AT_RUN_TIME = 2;

// A return ends what follows it; a break too, until its loop ends.
constexpr int ZSL_EMIT_AFTER_RETURN = 2;
constexpr int ZSL_EMIT_AFTER_BREAK = 3;

// Words that return room for a value-type result in the machine's ring.
constexpr int ZSL_MAX_RESULT_WORDS = 514;

// For optional children: an "if" without "else" has two, so index 2 gives null.
ZSLNode *ChildOrNull(const ZSLNode *iNode, int iIndex) {
    return iIndex < iNode->GetChildCount() ? iNode->GetChild(iIndex) : nullptr;
}

} // namespace

void ZSLCompiler::GenerateGlobals() {
    GenerateStatement(m_Program->GetSection(GLOBALS), TRUE);
}

void ZSLCompiler::GenerateFunctions() {
    if (m_Program->GetFunctionList())
        GenerateStatement(m_Program->GetFunctionList(), TRUE);
}

// With iRestoreEmission, a return or break inside iNode silences the rest of iNode but not what
// the caller emits after it.
void ZSLCompiler::GenerateStatement(ZSLNode *iNode, BOOL iRestoreEmission) {
    const int saved = m_Emission;
    GenerateStatement(iNode);
    if (iRestoreEmission)
        m_Emission = saved;
}

void ZSLCompiler::GenerateStatement(ZSLNode *iNode) {
    if (!iNode)
        return;
    switch (iNode->kind) {
    case ZSL_NODE_FUNCTION:
        return GenerateFunction(iNode);
    case ZSL_NODE_RETURN:
        return GenerateReturn(iNode);
    case ZSL_NODE_METHOD_CALL:
    case ZSL_NODE_CALL: {
        // A call used as a statement does not set ZSL_VALUE_WANTED, unlike the conditions and
        // returns below, since nobody reads its result.
        ZSLValue call;
        return AnalyseCall(iNode, call, FALSE);
    }
    case ZSL_NODE_DECLARATION:
    case ZSL_NODE_EXTERN_DECLARATION:
    case ZSL_NODE_SHARED_DECLARATION:
    case ZSL_NODE_STATIC_DECLARATION:
        DeclareVariables(iNode, FALSE);
        return;
    case ZSL_NODE_AFFECTATION: {
        ZSLValue assignment;
        return Assignment(iNode, assignment);
    }
    case ZSL_NODE_WHILE:
        return GenerateWhile(iNode);
    case ZSL_NODE_DO:
        return GenerateDo(iNode);
    case ZSL_NODE_FOR:
        return GenerateFor(iNode);
    case ZSL_NODE_IF:
        return GenerateIf(iNode);
    case ZSL_NODE_SWITCH:
        return GenerateSwitch(iNode);
    case ZSL_NODE_CONTINUE:
        return GenerateJump(iNode, m_ContinueLabels, "illegal continue");
    case ZSL_NODE_BREAK:
        GenerateJump(iNode, m_BreakLabels, "illegal break");
        // Outside a loop or switch the break has only been reported, and the code after it must
        // still be generated and checked.
        if (m_BreakLabels.Size() > 0)
            SetEmission(ZSL_EMIT_AFTER_BREAK);
        return;
    default:
        // The children go through the overload that does not restore the state, so a return or
        // break among them silences the siblings that follow.
        for (int i = 0; i < iNode->GetChildCount(); ++i)
            GenerateStatement(iNode->GetChild(i));
    }
}

// oFirst is the line of the leftmost leaf, oLast that of the last direct child and not of its
// deepest descendant. A node without children gives its own line for both.
void ZSLCompiler::LineRange(const ZSLNode *iNode, int &oFirst, int &oLast) const {
    const int count = iNode->GetChildCount();
    oLast = count > 0 ? iNode->GetChild(count - 1)->line : iNode->line;
    const ZSLNode *leaf = iNode;
    while (leaf->GetChildCount() > 0)
        leaf = leaf->GetChild(0);
    oFirst = leaf->line;
}

// The text depends on the number alone, so a jump can name its label before the label is emitted.
XString *ZSLCompiler::Label(int iNumber) {
    char text[32];
    snprintf(text, sizeof(text), "LAB_%d", iNumber);
    return Intern(text);
}

// Without this test a break inside "while (0)" would raise the state from nothing to after-break.
// Code that restores a saved state assigns m_Emission directly instead.
void ZSLCompiler::SetEmission(int iState) {
    // Code that is never reached stays silent whatever it holds.
    if (m_Emission != ZSL_EMIT_NOTHING)
        m_Emission = iState;
}

// Fix-ups that point into the dropped words have to go too, or they would later patch whatever is
// emitted in their place. The loop runs backwards because erasing shifts the later elements.
void ZSLCompiler::DropCode(int iWords) {
    m_Program->DropWords(iWords);
    const int size = m_Program->CodeSize();
    for (int i = m_FixUps.Size() - 1; i >= 0; --i)
        if (m_FixUps[i].position >= size)
            m_FixUps.EraseAt(i);
}

// A switch pushes a break label only, so the two stacks can differ in depth, and a continue inside
// a switch finds the label of the loop around it.
void ZSLCompiler::EnterLoop(int iContinueLabel, int iBreakLabel) {
    m_ContinueLabels.PushBack(iContinueLabel);
    m_BreakLabels.PushBack(iBreakLabel);
}

void ZSLCompiler::LeaveLoop() {
    m_ContinueLabels.PopBack();
    m_BreakLabels.PopBack();
}

// Emits the test and a jump to iLabel taken when the value matches iJump, and tells the caller
// whether that jump is taken. A constant condition needs no test, so the caller can silence the
// branch that cannot run.
int ZSLCompiler::Condition(ZSLNode *iExpression, int iJump, XString *iLabel, BOOL iUnconditional) {
    int first, last;
    LineRange(iExpression, first, last);
    PushScope(0);
    ZSLValue value;
    value.flags = ZSL_VALUE_WANTED;
    Analyse(iExpression, value);
    // The condition's temporaries are destroyed before the jump is emitted, so both ways out of it
    // find them gone.
    EmitScopeExit(last, FALSE);
    PopScope();
    const int line = iExpression->line;
    if (IsError(value))
        return ZSL_JUMPS_AT_RUN_TIME;
    if (IsType(value.type.type, "void")) {
        ReportError(line, "error, conditional expression of type 'void' is illegal");
        return ZSL_JUMPS_AT_RUN_TIME;
    }
    // The jump tests one four-byte value, so larger and smaller types are refused.
    if (value.type.GetValueSize() != 4) {
        ReportError(line, "error, conditional expression of type '%s' is illegal",
                    value.type.GetCanonicalName()->CStr());
        return ZSL_JUMPS_AT_RUN_TIME;
    }
    if (!value.IsConstant()) {
        Emit(ZSLAppendAt(line), "pOJ", 1, iJump, iLabel);
        return ZSL_JUMPS_AT_RUN_TIME;
    }
    const BOOL truth =
        IsType(value.type.type, "int") ? ConstantInt(value) != 0 : ConstantFloat(value) != 0.0f;
    // For "while (0)" iJump is jump-if-false: truth is 0 and the comparison is 0, so they agree
    // and the jump is always taken. For "while (1)" truth is 1, they differ, and it never is.
    if (truth != (iJump == ZSLOP_JUMP_IF_TRUE))
        return ZSL_NEVER_JUMPS;
    // A loop that tests at its end needs a real jump back even for a constant. The other callers
    // pass FALSE and silence the skipped code instead.
    if (iUnconditional)
        Emit(ZSLAppendAt(line), "pOJ", 1, ZSLOP_JUMP, iLabel);
    return ZSL_ALWAYS_JUMPS;
}

void ZSLCompiler::GenerateFunction(ZSLNode *iFunction) {
    const ZSLNode *signature = iFunction->GetChild(0);
    ZSLNode *body = ChildOrNull(iFunction, 1);
    // Only a source that did not parse lacks a body, and it is not generated.
    if (!body)
        return;
    int first, last;
    LineRange(body, first, last);
    m_FunctionName = Intern(signature->GetChild(1)->value ? signature->GetChild(1)->value->CStr() : "");
    BOOL isMain = FALSE;
    // Only the first main outside the globals script counts. For it the scope exit at the end
    // covers the enclosing scope too, which destroys the globals.
    if (!m_GlobalsScript && !m_MainGenerated && strcmp(m_FunctionName->CStr(), "main") == 0) {
        m_MainGenerated = TRUE;
        isMain = TRUE;
    }
    PushScope(ZSL_SCOPE_FUNCTION);
    // The parameters go into the function scope just pushed, and their types complete the unique
    // name that both labels are built from.
    m_UniqueName = DeclareParameters(signature);
    const int group = static_cast<int>(reinterpret_cast<intptr_t>(m_Program->GetOwner()));
    // Functions are matched with their registered signatures by order alone, so each one generated
    // must take exactly one number from m_FunctionCounter.
    ZSLFunction *function = m_Registry.GetScriptFunction(group, m_FunctionCounter++);
    m_ReturnType = function ? function->GetReturnType() : m_NoFunctionType;
    XString *start = Intern((std::string(m_UniqueName->CStr()) + "_START").c_str());
    Emit(ZSLAppendAt(first), "L", start);
    if (function) {
        m_Program->AddFunctionStart();
        if (m_GlobalsScript)
            PublishFunction(start, function);
    }
    m_ReturnSeen = FALSE;
    const ZSLType *returned = m_ReturnType.type;
    // Room for a value-type result is made before the body runs. A result of 514 words is still
    // accepted, one of 515 is reported.
    if (returned->GetFlags() & ZSL_TYPE_VALUE) {
        // The room would run past the end of the machine's ring.
        if (returned->GetWordCount() > ZSL_MAX_RESULT_WORDS)
            ReportError(first, "error, '%s' : return value too large", m_FunctionName->CStr());
        else
            Emit(ZSLAppendAt(first), "pOi", 1, ZSLOP_TEMP, returned->GetWordCount());
    }
    // The state is restored so that the end label and the closing return are emitted even when the
    // body ends in a return.
    GenerateStatement(body, TRUE);
    Emit(ZSLAppendAt(last), "L", Intern((std::string(m_UniqueName->CStr()) + "_END").c_str()));
    // Reads the flags of the function scope, so it has to come before PopScope.
    CheckReturns(first);
    EmitScopeExit(last, isMain);
    PopScope();
    // Catches control that runs off the end of the body, as in a void function without a return
    // statement.
    Emit(ZSLAppendAt(last), "pO", 0, ZSLOP_RETURN);
}

// Declares the parameters and appends the canonical name of each type to the function's name,
// which keeps overloads apart: f(int, float) becomes "fintfloat". A main without parameters stays
// "main", which GenerateReturn relies on.
XString *ZSLCompiler::DeclareParameters(const ZSLNode *iSignature) {
    std::string unique = m_FunctionName->CStr();
    ZSLNode *parameters = ChildOrNull(iSignature, 2);
    for (int i = 0; parameters && i < parameters->GetChildCount(); ++i) {
        ZSLNode *parameter = parameters->GetChild(i);
        DeclareVariables(parameter, TRUE);
        const ZSLNode *typeName = parameter->GetChild(0)->GetChild(0);
        const XString *canonical =
            m_Registry.GetType(typeName->value ? typeName->value->CStr() : "")->GetCanonicalName();
        unique += canonical ? canonical->CStr() : "";
    }
    return Intern(unique.c_str());
}

void ZSLCompiler::CheckReturns(int iLine) {
    // Without a signature of its own the function has been reported already.
    if (m_ReturnType.type == m_NoFunctionType.type)
        return;
    const char *name = m_FunctionName->CStr();
    if (IsType(m_ReturnType.type, "void")) {
        // m_ReturnSeen is set only by a return with a value, so a bare return in a void function
        // passes.
        if (m_ReturnSeen)
            ReportError(iLine, "error, 'void' function returning a value");
    } else if (!m_ReturnSeen) {
        ReportError(iLine, "error, '%s' must return '%s'", name, m_ReturnType.GetCanonicalName()->CStr());
    } else if (!(Innermost().flags & ZSL_SCOPE_RETURNS)) {
        ReportError(iLine, "error, '%s' : not all control paths return a value", name);
    }
}

// The order matters: the value is computed first, as it may read local variables, then those are
// destroyed, and only then does the function return.
void ZSLCompiler::GenerateReturn(ZSLNode *iReturn) {
    const int line = iReturn->line;
    if (iReturn->GetChildCount() > 0) {
        ZSLValue value;
        value.flags = ZSL_VALUE_WANTED;
        UnaryOperation(iReturn, value, ZSLOP_NOP, FALSE, &m_ReturnType, -1, FALSE);
        m_ReturnSeen = TRUE;
        // Marks the innermost scope only. GenerateIf passes the mark outwards when both branches
        // have it; loops and switches do not, so a return found only inside one of them does not
        // satisfy CheckReturns.
        Innermost().flags |= ZSL_SCOPE_RETURNS;
        // The comparison is with the unique name, so it holds only for a main without parameters.
        // Its result is popped again rather than left behind.
        if (strcmp(m_UniqueName->CStr(), "main") == 0)
            Emit(ZSLAppendAt(line), "pO", 0, ZSLOP_POP);
        else if (value.type.type->GetFlags() & ZSL_TYPE_VALUE)
            Emit(ZSLAppendAt(line), "pOi", 1, ZSLOP_COPY_BYTES, m_ReturnType.GetSize());
    }
    // Mode 2 takes the scopes out to the function's own, and in main the globals as well. The
    // scopes stay open, since the code after this statement still belongs to them.
    EmitDestructors(2, line);
    Emit(ZSLAppendAt(line), "pO", 0, ZSLOP_RETURN);
    SetEmission(ZSL_EMIT_AFTER_RETURN);
}

// Tells whether the branch returned at its own level. The flag lives in the scope pushed here and
// must be read before PopScope discards it.
BOOL ZSLCompiler::GenerateBranch(ZSLNode *iBranch, ZMDWORD iScopeFlags) {
    int first, last;
    LineRange(iBranch, first, last);
    PushScope(static_cast<int>(iScopeFlags));
    GenerateStatement(iBranch, TRUE);
    const BOOL returns = (Innermost().flags & ZSL_SCOPE_RETURNS) != 0;
    EmitScopeExit(last, FALSE);
    PopScope();
    return returns;
}

void ZSLCompiler::GenerateIf(ZSLNode *iIf) {
    ZSLNode *elseBranch = ChildOrNull(iIf, 2);
    const int n = m_LabelCounter;
    // Labels are reserved before the branches are generated, because nested statements draw from
    // the same counter. With an else and n at 5, LAB_5 starts the else branch, LAB_6 ends the
    // statement and nested labels begin at 7.
    m_LabelCounter += elseBranch ? 2 : 1;
    const int saved = m_Emission;
    const int jumps = Condition(iIf->GetChild(0), ZSLOP_JUMP_IF_FALSE, Label(n), FALSE);
    if (jumps == ZSL_ALWAYS_JUMPS)
        m_Emission = ZSL_EMIT_NOTHING;
    const BOOL thenReturns = GenerateBranch(iIf->GetChild(1), 0);
    m_Emission = saved;
    // The jump over the else branch is needed only when both branches are emitted. With a constant
    // condition one of them is silent and the other simply runs on.
    if (elseBranch && jumps == ZSL_JUMPS_AT_RUN_TIME)
        Emit(ZSLAppendAt(iIf->line), "pOJ", 1, ZSLOP_JUMP, Label(n + 1));
    Emit(ZSLAppendAt(iIf->line), "L", Label(n));
    if (!elseBranch)
        return;
    if (jumps == ZSL_NEVER_JUMPS)
        m_Emission = ZSL_EMIT_NOTHING;
    const BOOL elseReturns = GenerateBranch(elseBranch, 0);
    m_Emission = saved;
    Emit(ZSLAppendAt(iIf->line), "L", Label(n + 1));
    // The enclosing scope counts as returning only if both branches do. Without an else this is
    // not reached, since the condition may skip the only return.
    if (thenReturns && elseReturns)
        Innermost().flags |= ZSL_SCOPE_RETURNS;
}

// Label n stands before the test and is the target of continue and of the jump back; label n + 1
// stands behind the loop and is the target of break.
void ZSLCompiler::GenerateWhile(ZSLNode *iWhile) {
    ZSLNode *body = iWhile->GetChild(1);
    int first, last;
    LineRange(body, first, last);
    const int n = m_LabelCounter;
    m_LabelCounter += 2;
    EnterLoop(n, n + 1);
    const int saved = m_Emission;
    Emit(ZSLAppendAt(iWhile->line), "L", Label(n));
    if (Condition(iWhile->GetChild(0), ZSLOP_JUMP_IF_FALSE, Label(n + 1), FALSE) == ZSL_ALWAYS_JUMPS)
        m_Emission = ZSL_EMIT_NOTHING;
    PushScope(ZSL_SCOPE_LOOP);
    GenerateStatement(body, TRUE);
    // Runs at the end of each round, before the jump back, so the body's variables are destroyed
    // before they are constructed again.
    EmitScopeExit(last, FALSE);
    Emit(ZSLAppendAt(last + 1), "pOJ", 1, ZSLOP_JUMP, Label(n));
    Emit(ZSLAppendAt(last + 1), "L", Label(n + 1));
    LeaveLoop();
    PopScope();
    // Restored only after the closing jump and label, so a loop that never runs emits neither of
    // them.
    m_Emission = saved;
}

void ZSLCompiler::GenerateDo(ZSLNode *iDo) {
    ZSLNode *test = iDo->GetChild(0);
    ZSLNode *body = iDo->GetChild(1);
    int first, last;
    LineRange(body, first, last);
    const int n = m_LabelCounter;
    m_LabelCounter += 2;
    EnterLoop(n, n + 1);
    const int saved = m_Emission;
    Emit(ZSLAppendAt(iDo->line), "L", Label(n));
    PushScope(ZSL_SCOPE_LOOP);
    GenerateStatement(body, TRUE);
    EmitScopeExit(last, FALSE);
    // The body's scope closes before the test is analysed, so the test cannot see variables
    // declared in the body.
    PopScope();
    // A test on the body's last line is moved on by one, in the node itself, so its code has a
    // different line from the end of the body.
    if (test->line == last)
        test->line = last + 1;
    // Jumps back while the condition is true. "while (1)" gets a plain jump through the last
    // argument, and "while (0)" emits none, so the body runs once.
    Condition(test, ZSLOP_JUMP_IF_TRUE, Label(n), TRUE);
    Emit(ZSLAppendAt(test->line), "L", Label(n + 1));
    LeaveLoop();
    m_Emission = saved;
}

// With n at 4, LAB_4 is the test, LAB_5 the exit and LAB_6 the step. A continue goes to LAB_6, so
// the step still runs before the next test.
void ZSLCompiler::GenerateFor(ZSLNode *iFor) {
    ZSLNode *test = iFor->GetChild(1);
    ZSLNode *step = iFor->GetChild(2);
    ZSLNode *body = iFor->GetChild(3);
    int first, last;
    LineRange(body, first, last);
    // This outer scope holds the variables of the initialisation, which live through all rounds.
    // The loop scope inside it is for those made anew in each round.
    PushScope(0);
    const int n = m_LabelCounter;
    m_LabelCounter += 3;
    EnterLoop(n + 2, n + 1);
    const int saved = m_Emission;
    // The code size is measured around the initialisation so that exactly those words can be
    // dropped if the test turns out to be constantly false.
    const int before = m_Program->CodeSize();
    GenerateStatement(iFor->GetChild(0), TRUE);
    const int initialisation = m_Program->CodeSize() - before;
    PushScope(ZSL_SCOPE_LOOP);
    Emit(ZSLAppendAt(iFor->line), "L", Label(n));
    if (test->kind != ZSL_NODE_EMPTY &&
        Condition(test, ZSLOP_JUMP_IF_FALSE, Label(n + 1), FALSE) == ZSL_ALWAYS_JUMPS) {
        // A loop that never runs has no use for its initialisation either.
        DropCode(initialisation);
        m_Emission = ZSL_EMIT_NOTHING;
    }
    GenerateStatement(body, TRUE);
    Emit(ZSLAppendAt(last), "L", Label(n + 2));
    // The step is written before the body but emitted after it; giving it the body's last line
    // keeps the line numbers from running backwards.
    SetLine(step, last);
    GenerateStatement(step, TRUE);
    EmitScopeExit(last, FALSE);
    Emit(ZSLAppendAt(last + 1), "pOJ", 1, ZSLOP_JUMP, Label(n));
    Emit(ZSLAppendAt(last + 1), "L", Label(n + 1));
    LeaveLoop();
    PopScope();
    m_Emission = saved;
    // Comes after the exit label, so the variables of the initialisation are destroyed once,
    // whether the loop ends by its test or by a break.
    EmitScopeExit(last, FALSE);
    PopScope();
}

// Label n is the end, where a break goes, and n + 1 the default. Only the break stack gets an
// entry, as a continue belongs to the loop outside.
void ZSLCompiler::GenerateSwitch(ZSLNode *iSwitch) {
    const int n = m_LabelCounter;
    m_LabelCounter += 2;
    m_BreakLabels.PushBack(n);
    const int saved = m_Emission;
    ZSLNode *test = iSwitch->GetChild(0);
    ZSLValue value;
    value.flags = ZSL_VALUE_WANTED;
    const ZSLQualifiedType integer(BuiltIn("int"), 0);
    // UnaryOperation takes the parent of its operand, as with the return node in GenerateReturn,
    // so the test is given a temporary parent here.
    ZSLNode wrapper;
    wrapper.kind = ZSL_NODE_EXPRS;
    wrapper.line = test->line;
    wrapper.children.PushBack(test);
    UnaryOperation(&wrapper, value, ZSLOP_SWITCH, FALSE, &integer, -1, FALSE);
    ZSLNode *second = ChildOrNull(iSwitch, 1);
    // A switch with nothing but a default has that branch as its second child; otherwise the case
    // blocks are second and the default, if there is one, third.
    ZSLNode *blocks = second && second->kind == ZSL_NODE_CASE_BLOCKS ? second : nullptr;
    ZSLNode *defaultBranch = blocks ? ChildOrNull(iSwitch, 2) : second;
    if (blocks) {
        PushScope(0);
        GenerateCases(blocks, n + 1);
    }
    // GenerateCases ends by emitting the default label, so the default branch has to follow it
    // directly.
    if (defaultBranch)
        GenerateBranch(defaultBranch, 0);
    m_Emission = saved;
    Emit(ZSLAppendAt(test->line), "L", Label(n));
    if (blocks) {
        EmitScopeExit(test->line, FALSE);
        PopScope();
    }
    m_BreakLabels.PopBack();
}

// Works in two passes: first the comparisons for the blocks, ending in a jump to the default, then
// the bodies behind their labels.
void ZSLCompiler::GenerateCases(ZSLNode *iBlocks, int iDefaultLabel) {
    // The second pass finds a block's label as firstLabel + b, so nothing else may draw from the
    // counter during the first. With firstLabel at 5, three blocks get LAB_5, LAB_6 and LAB_7.
    const int firstLabel = m_LabelCounter;
    for (int b = 0; b < iBlocks->GetChildCount(); ++b) {
        const int label = m_LabelCounter++;
        const ZSLNode *tests = iBlocks->GetChild(b)->GetChild(0);
        for (int t = 0; t < tests->GetChildCount(); ++t) {
            const ZSLNode *test = tests->GetChild(t);
            int value = 0;
            // An identifier is looked up as an enumeration value. An unknown one is reported and
            // compared as 0, so the remaining tests are still checked.
            if (test->kind != ZSL_NODE_IDENT)
                value = IntegerConstant(test);
            else if (const ZSLConstant *known = m_Registry.FindEnumValue(test->value->CStr()))
                value = static_cast<int>(known->GetValue());
            else
                ReportError(test->line, "error, '%s' undeclared identifier", test->value->CStr());
            // The tests of one block share its label, so several case values can lead to the same
            // body.
            Emit(ZSLAppendAt(test->line), "pOiJ", 2, ZSLOP_CASE, value, Label(label));
        }
    }
    ++m_LabelCounter;
    // Reached when no case matched. The default label is emitted even without a default branch, so
    // this jump always has a target.
    Emit(ZSLAppendAt(iBlocks->line), "pOJ", 1, ZSLOP_JUMP, Label(iDefaultLabel));
    const int saved = m_Emission;
    for (int b = 0; b < iBlocks->GetChildCount(); ++b) {
        ZSLNode *block = iBlocks->GetChild(b);
        Emit(ZSLAppendAt(block->line), "L", Label(firstLabel + b));
        // The scope is marked as a loop so that the destructors of a break stop at this block. No
        // jump follows the body, so a block without a break runs on into the next.
        GenerateBranch(block->GetChild(1), ZSL_SCOPE_LOOP);
        m_Emission = saved;
    }
    Emit(ZSLAppendAt(iBlocks->line), "L", Label(iDefaultLabel));
}

// Jumps to the last label of the stack, that of the innermost statement. The stack has to be the
// member itself, because a break is recognised by its address.
void ZSLCompiler::GenerateJump(ZSLNode *iJump, const XArray<int> &iLabels, const char *iIllegal) {
    if (iLabels.Size() == 0) {
        ReportError(iJump->line, "%s", iIllegal);
        return;
    }
    // The break label stands behind the code that leaves the scope normally, so a break must emit
    // the destructors itself before it jumps.
    if (&iLabels == &m_BreakLabels)
        EmitDestructors(3, iJump->line);
    Emit(ZSLAppendAt(iJump->line), "pOJ", 1, ZSLOP_JUMP, Label(iLabels[iLabels.Size() - 1]));
}
