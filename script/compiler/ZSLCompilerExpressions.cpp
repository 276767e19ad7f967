// The expression semantics: the analysis of an expression tree into a value,
// with its literals, names, assignments, increments and the logical
// operators. The arithmetic, the conversions and the folding of constants
// are in ZSLCompilerOperators.cpp.

#include "script/compiler/ZSLCompiler.h"

#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLCompiler_internal.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLOperation.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exact, case-sensitive match of the node's source text; the operator nodes below are told apart
// this way, since one node kind covers several operators.
BOOL Is(const ZSLNode *iNode, const char *iText) {
    return strcmp(ZSLNodeText(iNode), iText) == 0;
}

// Two spellings count as true. Another one, such as "True", yields false without a message.
BOOL IsTrue(const char *iText) {
    return strcmp(iText, "true") == 0 || strcmp(iText, "TRUE") == 0;
}

} // namespace

// An error is a value whose type is m_NoFunctionType. The flags stay as they were, so a caller
// tests IsError and not the flags.
void ZSLCompiler::SetError(ZSLValue &oValue) const {
    oValue.type = m_NoFunctionType;
    oValue.kind = ZSL_VALUE_COMPUTED;
    oValue.text = nullptr;
}

// A missing type counts as an error too, which lets callers test this before they dereference
// type.type.
BOOL ZSLCompiler::IsError(const ZSLValue &iValue) const {
    return !iValue.type.type || iValue.type.type == m_NoFunctionType.type;
}

// A null type matches no name. The name itself must be one BuiltIn knows, as its result is
// dereferenced.
BOOL ZSLCompiler::IsType(const ZSLType *iType, const char *iName) const {
    return iType && iType->IsSameType(*BuiltIn(iName));
}

// Enums count as integers here, but bool does not: it converts to float through ConvertsToFloat,
// while a float assigned to a bool follows a separate rule in PlainAssignment.
BOOL ZSLCompiler::IsIntegral(const ZSLType *iType) const {
    return IsType(iType, "int") || IsType(iType, "short") || IsType(iType, "char") ||
           (iType && (iType->GetFlags() & ZSL_TYPE_ENUM));
}

BOOL ZSLCompiler::ConvertsToFloat(const ZSLType *iType) const {
    return IsIntegral(iType) || IsType(iType, "bool");
}

// A constant is carried as interned text and emits no code here. The operation that consumes it
// either folds it or writes it as an inline operand. The flags of oValue are left alone.
void ZSLCompiler::SetConstant(ZSLValue &oValue, ZSLType *iType, const char *iText) {
    oValue.type = ZSLQualifiedType(iType, 0);
    oValue.kind = ZSL_VALUE_CONSTANT;
    oValue.text = Intern(iText);
}

// The longest int, "-2147483648", takes 12 bytes with its terminator, so the buffer holds any
// value.
void ZSLCompiler::SetConstant(ZSLValue &oValue, ZSLType *iType, int iNumber) {
    char text[16];
    snprintf(text, sizeof(text), "%d", iNumber);
    SetConstant(oValue, iType, text);
}

// Integer constants pass through here as well when they are folded, and a float holds whole
// numbers exactly only up to 16777216. ConstantInt reads the text directly and avoids that step.
float ZSLCompiler::ConstantFloat(const ZSLValue &iValue) const {
    float value = 0.0f;
    if (iValue.text)
        ZSLReadFloat(iValue.text->CStr(), value);
    return value;
}

int ZSLCompiler::ConstantInt(const ZSLValue &iValue) const {
    return iValue.text ? ZSLReadInt(iValue.text->CStr()) : 0;
}

// The first value for a node takes a slot from m_Values and records the node for ClearAnnotations;
// later values overwrite the same slot. When no slot can be had the node stays without one, and
// the next silent analysis works it out again.
void ZSLCompiler::Annotate(ZSLNode *iNode, const ZSLValue &iValue) {
    if (!iNode->annotation) {
        iNode->annotation = m_Values.New();
        if (!iNode->annotation)
            return;
        m_AnnotatedNodes.PushBack(iNode);
    }
    *iNode->annotation = iValue;
}

void ZSLCompiler::ClearAnnotations() {
    // The nodes outlive the script: a later generation of the same tree
    // analyses afresh.
    for (ZSLNode *node : m_AnnotatedNodes)
        node->annotation = nullptr;
    // The slots are released after the nodes' pointers into them are reset; a node left with its
    // pointer would make the next silent analysis read a released value.
    m_AnnotatedNodes.Clear();
    m_Values.Clear();
}

void ZSLCompiler::Analyse(ZSLNode *iNode, ZSLValue &ioValue) {
    // A silent analysis of a node analysed silently before gives the same.
    // Failed analyses are kept too, so that operands analysed first silently
    // and then for real cost no more than twice, however deep they nest;
    // the analysis for real always runs, and reports.
    if (m_Emission == ZSL_EMIT_NOTHING && iNode->annotation) {
        // The whole value is replaced, so the request flags the caller passed in give way to the
        // flags recorded with the result.
        ioValue = *iNode->annotation;
        return;
    }
    AnalyseNode(iNode, ioValue);
    if (m_Emission == ZSL_EMIT_NOTHING)
        Annotate(iNode, ioValue);
}

// On entry ioValue.flags holds what the caller requests, such as a wanted value or a target; on
// return ioValue describes the result. A node kind without a case, or an empty ZSL_NODE_MATH_EXPR,
// becomes an error value with no message of its own.
void ZSLCompiler::AnalyseNode(ZSLNode *iNode, ZSLValue &ioValue) {
    switch (iNode->kind) {
    case ZSL_NODE_OBJECT:
        return AnalyseObject(iNode, ioValue, TRUE);
    case ZSL_NODE_VARIABLE:
        return AnalyseObject(iNode, ioValue, FALSE);
    case ZSL_NODE_METHOD_CALL:
    case ZSL_NODE_CALL:
    case ZSL_NODE_INDEX_OPERATOR:
    case ZSL_NODE_ELEMENT:
    case ZSL_NODE_ELEMENT_ADDRESS:
        return AnalyseCall(iNode, ioValue, FALSE);
    case ZSL_NODE_AFFECTATION:
        return Assignment(iNode, ioValue);
    case ZSL_NODE_MATH_EXPR:
        if (iNode->GetChildCount() > 0)
            return Analyse(iNode->GetChild(0), ioValue);
        break;
    case ZSL_NODE_NUMBER:
        return AnalyseNumber(iNode, ioValue);
    case ZSL_NODE_CHAR:
        return AnalyseCharacter(iNode, ioValue);
    case ZSL_NODE_STRING:
        return AnalyseString(iNode, ioValue);
    case ZSL_NODE_BOOL:
    case ZSL_NODE_COMPARE:
    case ZSL_NODE_ADD:
    case ZSL_NODE_MUL:
    case ZSL_NODE_POST_INCR:
    case ZSL_NODE_PRE_INCR:
    case ZSL_NODE_NOT:
    case ZSL_NODE_SIGN:
        // ClassOperator gets the first try. The built-in meaning applies when it returns false.
        if (!ClassOperator(iNode, ioValue, FALSE))
            AnalyseOperator(iNode, ioValue);
        return;
    default:
        break;
    }
    SetError(ioValue);
}

void ZSLCompiler::AnalyseObject(ZSLNode *iNode, ZSLValue &ioValue, BOOL iAddress) {
    ZSLNode *object = iNode->GetChildCount() > 0 ? iNode->GetChild(0) : nullptr;
    if (!object) {
        SetError(ioValue);
        return;
    }
    // Read before the analysis, which may replace the flags along with the rest of ioValue.
    const BOOL copy = (ioValue.flags & ZSL_VALUE_COPY) != 0;
    if (object->kind != ZSL_NODE_IDENT) {
        AnalyseCall(object, ioValue, !iAddress);
    } else {
        AnalyseName(object, ioValue, iAddress);
        ioValue.flags |= ZSL_VALUE_PLAIN_READ;
    }
    // A value copied for a bound function goes on the operand stack word by
    // word: the call's argument words grow by all but the first.
    if (copy && !IsError(ioValue) && (ioValue.type.type->GetFlags() & ZSL_TYPE_VALUE) &&
        m_Emission == ZSL_EMIT_CODE) {
        // The argument's first word is already counted, so a value of 3 words adds 2 to the last
        // entry of m_Temporaries. This happens during real emission alone; counting in a silent
        // pass too would add the words twice.
        const int words = ioValue.type.type->GetWordCount();
        Emit(ZSLAppendAt(iNode->line), "pOi", 1, ZSLOP_LOAD_BLOCK, words);
        if (m_Temporaries.Size() > 0)
            m_Temporaries[m_Temporaries.Size() - 1] += words - 1;
    }
}

// The lookup order settles clashes: a variable hides an enum value of the same name, and an enum
// value hides a constant. Variables emit code and are computed values, while the other two become
// constants and emit nothing.
void ZSLCompiler::AnalyseName(const ZSLNode *iName, ZSLValue &ioValue, BOOL iAddress) {
    XString *name = Intern(ZSLNodeText(iName));
    if (const ZSLVariable *variable = FindVariable(name->CStr())) {
        const BOOL valueType = (variable->type.type->GetFlags() & ZSL_TYPE_VALUE) != 0;
        int operation = iAddress ? ZSLOP_LOAD_LOCAL : ZSLOP_ADDR_LOCAL;
        // For a target or an address the variable's type decides instead of iAddress: a value type
        // uses ZSLOP_LOAD_LOCAL, any other type ZSLOP_ADDR_LOCAL.
        if (ioValue.flags & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS))
            operation = valueType ? ZSLOP_LOAD_LOCAL : ZSLOP_ADDR_LOCAL;
        const BOOL global = (variable->flags & ZSL_VARIABLE_GLOBAL) != 0;
        // Adding 1 picks the global form, so each global opcode must directly follow its local one
        // in the enumeration.
        Emit(ZSLAppendAt(iName->line), "pOV", 1, operation + (global ? 1 : 0), name);
        if (operation == ZSLOP_LOAD_LOCAL && !global && IsType(variable->type.type, "char"))
            Emit(ZSLAppendAt(iName->line), "pO", 0, ZSLOP_CHAR_TO_INT);
        ioValue.type = variable->type;
        if (ioValue.flags & ZSL_VALUE_ADDRESS)
            ioValue.type.flags |= ZSL_QUAL_REFERENCE;
        ioValue.kind = ZSL_VALUE_COMPUTED;
        // The text is the variable's name here and not a number. The kind is computed, so the
        // folding code does not read it as a constant.
        ioValue.text = name;
        ioValue.flags |= ZSL_VALUE_PLAIN_READ;
        return;
    }
    // Enum values and constants have no storage to assign to. As a target, such a name falls
    // through to the undeclared identifier error.
    if (!(ioValue.flags & ZSL_VALUE_TARGET)) {
        if (const ZSLConstant *value = m_Registry.FindEnumValue(name->CStr())) {
            SetConstant(ioValue, value->GetType(), static_cast<int>(value->GetValue()));
            return;
        }
        if (const ZSLConstant *constant = m_Registry.FindConstant(name->CStr())) {
            if (IsType(constant->GetType(), "int")) {
                SetConstant(ioValue, constant->GetType(), static_cast<int>(constant->GetValue()));
            } else {
                float bits;
                // A constant that is not an int keeps the bits of a float in its word. The word
                // 0x3F800000 becomes 1.0, where a numeric cast would give 1065353216.
                const ZMDWORD word = constant->GetValue();
                memcpy(&bits, &word, sizeof(bits));
                char text[64];
                ZSLWriteFloat(bits, text, sizeof(text));
                SetConstant(ioValue, constant->GetType(), text);
            }
            return;
        }
    }
    ReportError(iName->line, "error, '%s' undeclared identifier", name->CStr());
    SetError(ioValue);
}

// Returns the character code, or -1 once the error is reported. Digits have no case, so octal
// forms such as \0 are rejected.
int ZSLCompiler::Escape(char iLetter, int iLine) {
    switch (iLetter) {
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    case '\'':
    case '"':
    case '?':
    case '\\':
        return iLetter;
    default:
        ReportError(iLine, "error, '%c'unrecognized character escape sequence", iLetter);
        return -1;
    }
}

// The character is read from index 1, behind the opening quote: 'A' gives 65, and '\n' gives 10 by
// way of Escape with the letter at index 2. An empty text gives 0.
void ZSLCompiler::AnalyseCharacter(const ZSLNode *iNode, ZSLValue &ioValue) {
    const char *text = ZSLNodeText(iNode);
    int code = 0;
    if (text[0] && text[1] == '\\') {
        code = Escape(text[2], iNode->line);
        // A bad escape has been reported already. Going on with 0 keeps the value a valid char, so
        // the expression around it raises no further error.
        code = code < 0 ? 0 : code;
    } else if (text[0]) {
        // The cast fixes the sign whatever the platform's plain char is: byte 0xE9 becomes -23.
        code = static_cast<signed char>(text[1]);
    }
    SetConstant(ioValue, BuiltIn("char"), code);
}

void ZSLCompiler::AnalyseString(const ZSLNode *iNode, ZSLValue &ioValue) {
    const char *text = ZSLNodeText(iNode);
    SetConstant(ioValue, BuiltIn("str"), text);
    // The raw text is enough to settle type and kind, so escapes are replaced only when code is
    // emitted and a backslash is present.
    if (m_Emission != ZSL_EMIT_CODE || strlen(text) <= 1 || !strchr(text, '\\'))
        return;
    std::string replaced;
    for (const char *c = text; *c; ++c) {
        // A backslash at the very end has no letter after it and is kept as it is.
        if (*c != '\\' || !c[1]) {
            replaced += *c;
            continue;
        }
        // The increment consumes the letter, so the four characters a, \, n, b become three: a,
        // code 10, b. After an unknown escape the value keeps its raw text.
        const int character = Escape(*++c, iNode->line);
        if (character < 0)
            return;
        replaced += static_cast<char>(character);
    }
    ioValue.text = Intern(replaced.c_str());
}

void ZSLCompiler::AnalyseNumber(const ZSLNode *iNode, ZSLValue &ioValue) {
    const ZSLNode *number = iNode->GetChildCount() > 0 ? iNode->GetChild(0) : nullptr;
    if (!number) {
        SetError(ioValue);
        return;
    }
    switch (number->kind) {
    case ZSL_NODE_BOOL:
        // Truth values are stored as "1" and "0" so that ConstantFloat and the folding can read
        // them as numbers.
        return SetConstant(ioValue, BuiltIn("bool"), IsTrue(ZSLNodeText(number)) ? "1" : "0");
    case ZSL_NODE_FLOAT:
        return SetConstant(ioValue, BuiltIn("float"), ZSLNodeText(number));
    case ZSL_NODE_HEXA:
        return SetConstant(ioValue, BuiltIn("int"), ZSLReadHex(ZSLNodeText(number)));
    case ZSL_NODE_EMPTY:
        // The inline 0 supplies the value at run time. It is marked computed and typed ptr, which
        // keeps it out of constant folding.
        Emit(ZSLAppendAt(iNode->line), "pOi", 1, ZSLOP_NOP, 0);
        ioValue.type = ZSLQualifiedType(BuiltIn("ptr"), ZSL_QUAL_REFERENCE);
        ioValue.kind = ZSL_VALUE_COMPUTED;
        ioValue.text = nullptr;
        return;
    default:
        return SetConstant(ioValue, BuiltIn("int"), ZSLNodeText(number));
    }
}

// Opcodes are passed in their integer form; BinaryArithmetic and UnaryOperation move to the float
// form once the operand types are known.
void ZSLCompiler::AnalyseOperator(ZSLNode *iNode, ZSLValue &ioValue) {
    switch (iNode->kind) {
    case ZSL_NODE_ADD:
        return BinaryArithmetic(iNode, ioValue, Is(iNode, "+") ? ZSLOP_ADD_I : ZSLOP_SUB_I, TRUE, 0);
    case ZSL_NODE_MUL: {
        const int operation = Is(iNode, "*") ? ZSLOP_MUL_I : Is(iNode, "/") ? ZSLOP_DIV_I : ZSLOP_MOD_I;
        return BinaryArithmetic(iNode, ioValue, operation, TRUE, 0);
    }
    case ZSL_NODE_COMPARE: {
        if (Is(iNode, "==") || Is(iNode, "!="))
            return Equality(iNode, ioValue);
        const int operation = Is(iNode, "<")    ? ZSLOP_LT_I
                              : Is(iNode, "<=") ? ZSLOP_LE_I
                              : Is(iNode, ">")  ? ZSLOP_GT_I
                                                : ZSLOP_GE_I;
        BinaryArithmetic(iNode, ioValue, operation, TRUE, 0);
        // BinaryArithmetic types its result like the operands, so a comparison of two floats would
        // otherwise count as a float. An error must keep its type, or IsError would no longer see
        // it.
        if (!IsError(ioValue))
            ioValue.type = ZSLQualifiedType(BuiltIn("bool"), 0);
        return;
    }
    case ZSL_NODE_BOOL:
        return Logical(iNode, ioValue);
    case ZSL_NODE_NOT: {
        const ZSLQualifiedType truth(BuiltIn("bool"), 0);
        UnaryOperation(iNode, ioValue, ZSLOP_NOT_I, TRUE, &truth, -1, FALSE);
        if (!IsError(ioValue))
            ioValue.type = truth;
        return;
    }
    case ZSL_NODE_SIGN:
        // A unary plus adds no code and no type check; a constant operand stays constant.
        if (Is(iNode, "+"))
            return Analyse(iNode->GetChild(0), ioValue);
        return UnaryOperation(iNode, ioValue, ZSLOP_NEG_I, TRUE, nullptr, -1, FALSE);
    default:
        return Increment(iNode, ioValue);
    }
}

// Both operands are first analysed silently to learn their types and whether they are constant,
// since that decides what code to emit. The real analysis then runs only for the operands the
// chosen form needs.
void ZSLCompiler::Logical(ZSLNode *iNode, ZSLValue &ioValue) {
    ZSLNode *left = iNode->GetChild(0);
    ZSLNode *right = iNode->GetChild(1);
    const BOOL isAnd = Is(iNode, "&&");
    const ZMDWORD request = ioValue.flags | ZSL_VALUE_WANTED;
    ZSLValue l, r;
    l.flags = r.flags = request;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(left, l);
    Analyse(right, r);
    // The saved mode goes back, not a fixed one, because this call may itself be part of a silent
    // analysis.
    m_Emission = saved;
    if (IsError(l) || IsError(r)) {
        // Analysed again, to report what failed.
        l.flags = r.flags = request;
        // The silent pass has overwritten the flags, so the request is set again before this
        // second run.
        Analyse(left, l);
        Analyse(right, r);
        SetError(ioValue);
        return;
    }
    // The logical opcodes work on single 4-byte words, so larger or smaller values are refused.
    if (l.type.GetValueSize() != 4 || r.type.GetValueSize() != 4) {
        ReportError(iNode->line, "error, cannot use '%s' operator with '%s' and '%s'", ZSLNodeText(iNode),
                    l.type.GetCanonicalName()->CStr(), r.type.GetCanonicalName()->CStr());
        SetError(ioValue);
        return;
    }
    ZSLType *truth = BuiltIn("bool");
    // The operand that decides alone: false for "&&", true for "||".
    const auto decides = [&](const ZSLValue &iConstant) {
        // For "&&" a constant 0 gives false != true, so it decides; a constant 5 gives true !=
        // true and does not. For "||" the outcome is the reverse.
        return (ConstantFloat(iConstant) != 0.0f) != isAnd;
    };
    if (l.IsConstant() && r.IsConstant()) {
        const BOOL a = ConstantFloat(l) != 0.0f, b = ConstantFloat(r) != 0.0f;
        SetConstant(ioValue, truth, (isAnd ? a && b : a || b) ? "1" : "0");
        return;
    }
    if (l.IsConstant()) {
        if (decides(l)) {
            // The right operand emits nothing here: 0 && f() becomes the constant 0 and f is not
            // called.
            SetConstant(ioValue, truth, isAnd ? "0" : "1");
            return;
        }
        // A constant that does not decide drops out: 1 && x emits just the code of x, and the
        // result is typed bool below.
        ioValue.flags = request;
        Analyse(right, ioValue);
    } else if (r.IsConstant()) {
        ioValue.flags = request;
        Analyse(left, ioValue);
        if (decides(r)) {
            // The left operand runs for its effects; its value makes no difference.
            Emit(ZSLAppendAt(iNode->line), "pO", 0, ZSLOP_POP);
            SetConstant(ioValue, truth, isAnd ? "0" : "1");
            return;
        }
    } else if ((l.flags & ZSL_VALUE_PLAIN_READ) && (r.flags & ZSL_VALUE_PLAIN_READ)) {
        // Plain reads have no effects, so running both and combining them gives the same result as
        // jumping around the second one.
        l.flags = r.flags = request;
        Analyse(left, l);
        Analyse(right, r);
        Emit(ZSLAppendAt(iNode->line), "pO", 0, isAnd ? ZSLOP_AND : ZSLOP_OR);
        ioValue.flags = (l.flags | r.flags) & ~ZSL_VALUE_PLAIN_READ;
    } else {
        ShortCircuit(iNode, isAnd);
        // The result comes from an operation and is no plain read. If the mark stayed, an
        // enclosing logical operator would evaluate this operand without a short circuit, effects
        // included.
        ioValue.flags = (l.flags | r.flags) & ~ZSL_VALUE_PLAIN_READ;
    }
    ioValue.type = ZSLQualifiedType(truth, 0);
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
}

void ZSLCompiler::ShortCircuit(ZSLNode *iNode, BOOL iAnd) {
    const ZSLCodePosition at = ZSLAppendAt(iNode->line);
    ZSLValue l, r;
    l.flags = r.flags = ZSL_VALUE_WANTED;
    // The labels are reserved before the operands are analysed, because nested operators draw on
    // the same counter. With the counter at 5, "||" takes 5 and 6, and a nested one starts at 7.
    const int n = m_LabelCounter;
    if (iAnd) {
        m_LabelCounter += 1;
        Analyse(iNode->GetChild(0), l);
        // The left value is duplicated: the jump tests one copy and the other stays. If it is 0
        // the jump leaves that 0 as the result; otherwise the right value is computed and combined
        // with the remaining copy.
        Emit(at, "pOipOJ", 1, ZSLOP_REPEAT, 1, 1, ZSLOP_JUMP_IF_FALSE, Label(n));
        Analyse(iNode->GetChild(1), r);
        Emit(at, "pOL", 0, ZSLOP_AND, Label(n));
        return;
    }
    m_LabelCounter += 2;
    Analyse(iNode->GetChild(0), l);
    Emit(at, "pOJ", 1, ZSLOP_JUMP_IF_TRUE, Label(n));
    Analyse(iNode->GetChild(1), r);
    // When the left is false, the right value is combined with 1 and the jump skips to the end.
    // When the left is true, control lands on the first label, where an inline 1 becomes the
    // result. Both paths leave one value.
    Emit(at, "pOipOJLpOiL", 1, ZSLOP_AND, 1, 1, ZSLOP_JUMP, Label(n + 1), Label(n), 1, ZSLOP_NOP, 1,
         Label(n + 1));
}

void ZSLCompiler::Increment(ZSLNode *iNode, ZSLValue &ioValue) {
    const BOOL wanted = (ioValue.flags & ZSL_VALUE_WANTED) != 0;
    const BOOL pre = iNode->kind == ZSL_NODE_PRE_INCR;
    const BOOL up = Is(iNode, "++");
    const int operation =
        pre ? (up ? ZSLOP_PRE_INC_I : ZSLOP_PRE_DEC_I) : (up ? ZSLOP_POST_INC_I : ZSLOP_POST_DEC_I);
    ZSLValue operand;
    // The operand is requested as wanted even if the result is not, since the instruction works on
    // it.
    operand.flags = ioValue.flags | ZSL_VALUE_WANTED;
    Analyse(iNode->GetChild(0), operand);
    if (IsError(operand)) {
        SetError(ioValue);
        return;
    }
    if (operand.IsConstant()) {
        ReportError(iNode->line, "error, '%s' on constant expression", ZSLNodeText(iNode));
        SetError(ioValue);
        return;
    }
    const BOOL isFloat = IsType(operand.type.type, "float");
    // The float opcode must directly follow the integer one in the enumeration.
    Emit(ZSLAppendAt(iNode->line), "pO", 0, operation + (isFloat ? 1 : 0));
    if (!wanted)
        Emit(ZSLAppendAt(iNode->line), "pO", 0, ZSLOP_POP);
    ioValue.type = operand.type;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.flags = operand.flags & ~ZSL_VALUE_PLAIN_READ;
}

void ZSLCompiler::Assignment(ZSLNode *iNode, ZSLValue &ioValue) {
    ZSLNode *assignment = iNode->GetChildCount() > 0 ? iNode->GetChild(0) : nullptr;
    if (!assignment) {
        SetError(ioValue);
        return;
    }
    // Increment drops its own unwanted result, so this path returns ahead of the ZSLOP_POP at the
    // end; falling through would pop twice.
    if (assignment->kind == ZSL_NODE_PRE_INCR || assignment->kind == ZSL_NODE_POST_INCR)
        return Increment(assignment, ioValue);
    if (ClassOperator(assignment, ioValue, TRUE))
        return;
    // Read now, because both assignment paths below overwrite ioValue.flags.
    const BOOL wanted = (ioValue.flags & ZSL_VALUE_WANTED) != 0;
    if (Is(assignment, "=")) {
        if (StructureOperation("=", assignment, ioValue))
            return;
        PlainAssignment(assignment, ioValue);
    } else {
        const int operation = Is(assignment, "+=")   ? ZSLOP_ADD_ASSIGN_I
                              : Is(assignment, "-=") ? ZSLOP_SUB_ASSIGN_I
                              : Is(assignment, "*=") ? ZSLOP_MUL_ASSIGN_I
                                                     : ZSLOP_DIV_ASSIGN_I;
        // Mode 2 makes the left side the target: the right operand is converted to its type and
        // never the other way round.
        BinaryArithmetic(assignment, ioValue, operation, TRUE, 2);
    }
    // An assignment leaves its value on the stack for uses such as a = b = c. As a statement of
    // its own nobody takes that value, so it is dropped; a void result leaves nothing to drop.
    if (!wanted && !IsError(ioValue) && !IsType(ioValue.type.type, "void"))
        Emit(ZSLAppendAt(iNode->line), "pO", 0, ZSLOP_POP);
}

void ZSLCompiler::PlainAssignment(ZSLNode *iNode, ZSLValue &ioValue) {
    const int line = iNode->line;
    ZSLValue target, source;
    target.flags = ZSL_VALUE_WANTED | ZSL_VALUE_TARGET;
    source.flags = ZSL_VALUE_WANTED;
    // Both sides are analysed before either is checked, so errors in both get reported. The target
    // comes first, which puts its code below the source's.
    Analyse(iNode->GetChild(0), target);
    Analyse(iNode->GetChild(1), source);
    if (IsError(target) || IsError(source)) {
        SetError(ioValue);
        return;
    }
    ZSLType *t = target.type.type;
    ZSLType *s = source.type.type;
    // A bool target keeps its own rule below.
    const BOOL mixed = (IsType(t, "float") && ConvertsToFloat(s)) || (IsType(s, "float") && IsIntegral(t));
    // A pointer and a value type do not mix in either direction, even where ConversionTo would
    // allow it.
    const BOOL ptrMeetsValue = ((t->GetFlags() & ZSL_TYPE_VALUE) && IsType(s, "ptr")) ||
                               (IsType(t, "ptr") && (s->GetFlags() & ZSL_TYPE_VALUE));
    if (t->IsNotSameType(*s) && mixed) {
        Convert(source, target.type, line);
    } else if (ptrMeetsValue || (t->IsNotSameType(*s) && s->ConversionTo(*t) == 0)) {
        ReportError(line, "error, cannot convert from '%s' to '%s'", source.type.GetCanonicalName()->CStr(),
                    target.type.GetCanonicalName()->CStr());
        SetError(ioValue);
        return;
    }
    // A bool target stores 1 or 0: the constant 5 is rewritten to "1" while compiling, and a
    // computed value is combined with 1 at run time.
    if (IsType(t, "bool") && !IsType(source.type.type, "bool")) {
        if (source.IsConstant())
            SetConstant(source, t, ConstantFloat(source) != 0.0f ? "1" : "0");
        else
            Emit(ZSLAppendAt(line), "pOi", 1, ZSLOP_AND, 1);
    }
    int store = IsType(t, "char") ? ZSLOP_STORE_CHAR : ZSLOP_STORE;
    // Up to 4 bytes fit in one word and use the ordinary store. From 5 bytes on, the size is
    // supplied first and ZSLOP_COPY_BYTES copies the whole structure.
    if ((t->GetFlags() & ZSL_TYPE_HAS_MEMBERS) && (s->GetFlags() & ZSL_TYPE_HAS_MEMBERS) &&
        !(t->GetFlags() & ZSL_TYPE_BY_REFERENCE) && t->GetSize() >= 5) {
        Emit(ZSLAppendAt(line), "pOi", 1, ZSLOP_NOP, t->GetSize());
        store = ZSLOP_COPY_BYTES;
    }
    EmitBinary(store, target, source, line);
    ioValue.type = target.type;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.flags = (target.flags | source.flags) & ~ZSL_VALUE_PLAIN_READ;
}
