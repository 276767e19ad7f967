// The built-in arithmetic, comparisons and conversions of expressions: the
// operands' types are checked and brought together, constants are folded as
// 32-bit floats, and what is left is emitted with the constants as inline
// operands.

#include "script/compiler/ZSLCompiler.h"

#include "script/compiler/ZSLCompiler_internal.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLOperation.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Relies on the compound assignment opcodes standing together in the enumeration, with
// ZSLOP_ADD_ASSIGN_I first and ZSLOP_DIV_ASSIGN_F last.
BOOL IsCompoundAssignment(int iOperation) {
    return iOperation >= ZSLOP_ADD_ASSIGN_I && iOperation <= ZSLOP_DIV_ASSIGN_F;
}

// A constant's inline operand: its float bits, its integer value or its
// string index.
struct ZSLImmediate {
    // The format letter for Emit, which also tells which field is in use: 'i' for integer, 'f' for
    // real, 's' for text.
    char letter;
    int integer;
    float real;
    XString *text;
};

} // namespace

// Brings ioValue to the target's type in place, rewriting a constant's text or emitting a
// conversion. It returns FALSE once an error is reported, and ioValue then keeps its type. The
// qualifier flags of the target are not taken over.
BOOL ZSLCompiler::Convert(ZSLValue &ioValue, const ZSLQualifiedType &iTarget, int iLine, int iPosition) {
    ZSLType *from = ioValue.type.type;
    ZSLType *to = iTarget.type;
    // A target of m_NoFunctionType accepts any value unchanged.
    if (to == m_NoFunctionType.type || from->IsSameType(*to))
        return TRUE;
    // A truth value becomes 1.0 or 0.0 as an integer would.
    const BOOL toFloat = IsType(to, "float") && (IsIntegral(from) || IsType(from, "bool"));
    const BOOL toInteger = IsType(from, "float") && IsIntegral(to);
    if (toFloat || toInteger) {
        // The position may lie before the end of the code: ConvertOperands uses this to convert a
        // left operand after the right one has been emitted.
        const ZSLCodePosition at{iPosition, iLine};
        if (toInteger)
            ReportWarning(iLine, "warning, conversion from '%s' to '%s'", from->GetCanonicalName()->CStr(),
                          to->GetCanonicalName()->CStr());
        // A constant is converted in its text and needs no instruction, so 3 * f puts a float
        // operand into the code.
        if (ioValue.IsConstant() && toFloat) {
            char text[64];
            ZSLWriteFloat(ConstantFloat(ioValue), text, sizeof(text));
            ioValue.text = Intern(text);
        } else if (ioValue.IsConstant()) {
            SetConstant(ioValue, to, ConstantInt(ioValue));
        } else {
            Emit(at, "pO", 0, toFloat ? ZSLOP_INT_TO_FLOAT : ZSLOP_FLOAT_TO_INT);
        }
        ioValue.type.type = to;
        return TRUE;
    }
    // A value type can be reached only from something that stands for an address: a ptr, or a
    // value analysed as target or address.
    const BOOL address = IsType(from, "ptr") || (ioValue.flags & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS));
    if (from->ConversionTo(*to) == 0 || ((to->GetFlags() & ZSL_TYPE_VALUE) && !address)) {
        ReportError(iLine, "error, cannot convert from '%s' to '%s'", ioValue.type.GetCanonicalName()->CStr(),
                    to->GetCanonicalName()->CStr());
        return FALSE;
    }
    // The remaining conversions emit nothing; the same word is simply given another type.
    ioValue.type.type = to;
    return TRUE;
}

void ZSLCompiler::UnaryOperation(ZSLNode *iNode, ZSLValue &ioValue, int iOperation, BOOL iFloatVariant,
                                 const ZSLQualifiedType *iTarget, int iExtra, BOOL iCopy) {
    ZSLValue operand;
    operand.flags = ioValue.flags | ZSL_VALUE_WANTED;
    // Asks AnalyseObject to put the whole value on the stack, word by word, where the target takes
    // it by value. A reference needs just the address.
    if (iCopy && iTarget && (iTarget->type->GetFlags() & ZSL_TYPE_VALUE) &&
        !(iTarget->flags & ZSL_QUAL_REFERENCE))
        operand.flags |= ZSL_VALUE_COPY;
    if (iNode->GetChildCount() == 0) {
        SetError(ioValue);
        return;
    }
    Analyse(iNode->GetChild(0), operand);
    if (IsError(operand)) {
        SetError(ioValue);
        return;
    }
    // Taken before Convert changes the type. For !f with a float f the operand becomes a bool, yet
    // the float opcode is still the one that fits the word on the stack.
    const BOOL isFloat = IsType(operand.type.type, "float");
    if (iTarget && !Convert(operand, *iTarget, iNode->line)) {
        SetError(ioValue);
        return;
    }
    // FoldUnary returns FALSE for operations other than "!" and negation; a constant operand is
    // then emitted inline with the opcode.
    if (!(operand.IsConstant() && FoldUnary(operand, iOperation, isFloat)) && m_Emission == ZSL_EMIT_CODE)
        EmitUnary(iOperation + (iFloatVariant && isFloat ? 1 : 0), operand, iExtra, iNode->line);
    ioValue.type = operand.type;
    // The kind carries over, so a folded -3 is still a constant and -3 + 5 folds further to 2.
    ioValue.kind = operand.kind;
    ioValue.text = operand.text;
    ioValue.flags = operand.flags & ~ZSL_VALUE_PLAIN_READ;
}

// Replaces the text and leaves type and kind to the caller: 5 negated becomes "-5", and !0 becomes
// "1". On FALSE the value is untouched.
BOOL ZSLCompiler::FoldUnary(ZSLValue &ioValue, int iOperation, BOOL iFloat) {
    const float value = ConstantFloat(ioValue);
    float result;
    if (iOperation == ZSLOP_NOT_I || iOperation == ZSLOP_NOT_F)
        result = value == 0.0f ? 1.0f : 0.0f;
    else if (iOperation == ZSLOP_NEG_I || iOperation == ZSLOP_NEG_F)
        result = -value;
    else
        return FALSE;
    char text[64];
    if (iFloat)
        ZSLWriteFloat(result, text, sizeof(text));
    else
        snprintf(text, sizeof(text), "%d", ZSLTruncate(result));
    ioValue.text = Intern(text);
    return TRUE;
}

BOOL ZSLCompiler::ArithmeticOperands(ZSLNode *iNode, ZSLValue &ioLeft, ZSLValue &ioRight, int iOperation,
                                     int iMark, int iMode) {
    ZSLType *integer = BuiltIn("int");
    ZSLType *real = BuiltIn("float");
    // An operand qualifies when its type converts to int or to float, which keeps out types
    // without a numeric meaning before the operands are matched to each other.
    const auto arithmetic = [&](const ZSLType *iType) {
        return iType->ConversionTo(*integer) != 0 || iType->ConversionTo(*real) != 0;
    };
    // Two chars may be added, as in c + d, but a compound assignment such as c += d is refused.
    const BOOL chars = IsType(ioLeft.type.type, "char") && IsType(ioRight.type.type, "char");
    if (!arithmetic(ioLeft.type.type) || !arithmetic(ioRight.type.type) ||
        (IsCompoundAssignment(iOperation) && chars)) {
        ReportError(iNode->line, "error, class '%s' does not define '%s' operator",
                    ioLeft.type.GetCanonicalName()->CStr(), ZSLNodeText(iNode));
        return FALSE;
    }
    return ConvertOperands(ioLeft, ioRight, iMark, iMode, iNode->line);
}

// On success both operands have the same type, so callers look at the left one alone to choose
// opcode and result type. In mode 2 the left side is a variable being assigned and keeps its type;
// otherwise either side may change.
BOOL ZSLCompiler::ConvertOperands(ZSLValue &ioLeft, ZSLValue &ioRight, int iMark, int iMode, int iLine) {
    ZSLType *l = ioLeft.type.type;
    ZSLType *r = ioRight.type.type;
    if (l->IsSameType(*r))
        return TRUE;
    const BOOL mixed =
        (IsType(l, "float") && ConvertsToFloat(r)) || (IsType(r, "float") && ConvertsToFloat(l));
    if (iMode == 2) {
        if (mixed)
            return Convert(ioRight, ioLeft.type, iLine);
        if (r->ConversionTo(*l) != 0) {
            ioRight.type.type = l;
            return TRUE;
        }
        ReportError(iLine, "error, cannot convert from '%s' to '%s'", ioRight.type.GetCanonicalName()->CStr(),
                    ioLeft.type.GetCanonicalName()->CStr());
        return FALSE;
    }
    // The integer side of a mixed pair becomes float, the left one just
    // behind its own code.
    if (mixed && IsType(r, "float"))
        return Convert(ioLeft, ioRight.type, iLine, iMark);
    if (mixed)
        return Convert(ioRight, ioLeft.type, iLine);
    // Without a float in the pair, the left type has to convert to the right one, and the result
    // takes the right type.
    if (l->ConversionTo(*r) == 0) {
        ReportError(iLine, "error, cannot convert from '%s' to '%s'", ioLeft.type.GetCanonicalName()->CStr(),
                    ioRight.type.GetCanonicalName()->CStr());
        return FALSE;
    }
    ioLeft.type.type = r;
    return TRUE;
}

void ZSLCompiler::BinaryArithmetic(ZSLNode *iNode, ZSLValue &ioValue, int iOperation, BOOL iFloatVariant,
                                   int iMode) {
    const ZMDWORD request = ioValue.flags | ZSL_VALUE_WANTED;
    ZSLValue l, r;
    // In mode 2 the left operand is analysed as a target, so its code yields a place to store to.
    l.flags = request | (iMode == 2 ? ZSL_VALUE_TARGET : 0);
    r.flags = request;
    Analyse(iNode->GetChild(0), l);
    // The end of the left operand's code, noted before the right operand adds its own.
    // ConvertOperands needs it to insert a conversion between them.
    const int mark = m_Program ? m_Program->CodeSize() : 0;
    Analyse(iNode->GetChild(1), r);
    if (IsError(l) || IsError(r) || !ArithmeticOperands(iNode, l, r, iOperation, mark, iMode)) {
        SetError(ioValue);
        return;
    }
    const int line = iNode->line;
    // Fold also returns TRUE after a division by zero; ioValue is then an error, and nothing may
    // be emitted for it.
    if (l.IsConstant() && r.IsConstant() && Fold(l, r, iOperation, ioValue, line))
        return;
    int operation = iOperation;
    // The operands share one type by now, so the left one speaks for both. Each float opcode must
    // directly follow its integer form.
    if (iFloatVariant && IsType(l.type.type, "float"))
        ++operation;
    if (operation == ZSLOP_DIV_F && r.IsConstant())
        operation = DivideByConstant(r, line);
    if (operation < 0) {
        SetError(ioValue);
        return;
    }
    if (m_Emission == ZSL_EMIT_CODE)
        EmitBinary(operation, l, r, line);
    // The type after conversion: with an int i, i + 2.5 is a float, while i += 2.5 stays an int.
    ioValue.type = l.type;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.flags = (l.flags | r.flags) & ~ZSL_VALUE_PLAIN_READ;
}

// Unlike BinaryArithmetic this skips the numeric check of ArithmeticOperands, so strings and
// pointers can be compared as long as one type converts to the other.
void ZSLCompiler::Equality(ZSLNode *iNode, ZSLValue &ioValue) {
    const BOOL equal = strcmp(ZSLNodeText(iNode), "==") == 0;
    if (StructureOperation(ZSLNodeText(iNode), iNode, ioValue))
        return;
    const ZMDWORD request = ioValue.flags | ZSL_VALUE_WANTED;
    ZSLValue l, r;
    l.flags = r.flags = request;
    Analyse(iNode->GetChild(0), l);
    const int mark = m_Program ? m_Program->CodeSize() : 0;
    Analyse(iNode->GetChild(1), r);
    const int line = iNode->line;
    if (IsError(l) || IsError(r) || !ConvertOperands(l, r, mark, 0, line)) {
        SetError(ioValue);
        return;
    }
    ZSLType *truth = BuiltIn("bool");
    const int operation = equal ? ZSLOP_EQ_I : ZSLOP_NE_I;
    if (l.IsConstant() && r.IsConstant() && Fold(l, r, operation, ioValue, line)) {
        if (!IsError(ioValue))
            ioValue.type = ZSLQualifiedType(truth, 0);
        return;
    }
    const ZSLType *type = l.type.type;
    if (m_Emission == ZSL_EMIT_CODE) {
        // Structures of 5 bytes or more do not fit in a word and are compared bytewise, with the
        // size supplied first. The opcode answers "equal", so "!=" adds a negation.
        if ((type->GetFlags() & ZSL_TYPE_HAS_MEMBERS) && (r.type.type->GetFlags() & ZSL_TYPE_HAS_MEMBERS) &&
            !(type->GetFlags() & ZSL_TYPE_BY_REFERENCE) && type->GetSize() >= 5) {
            Emit(ZSLAppendAt(line), "pOipO", 1, ZSLOP_NOP, type->GetSize(), 0, ZSLOP_COMPARE_BYTES);
            if (!equal)
                Emit(ZSLAppendAt(line), "pO", 0, ZSLOP_NOT_I);
        } else {
            const int compare = equal && IsType(type, "float") ? ZSLOP_EQ_F : operation;
            EmitBinary(compare, l, r, line);
        }
    }
    ioValue.type = ZSLQualifiedType(truth, 0);
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.flags = (l.flags | r.flags) & ~ZSL_VALUE_PLAIN_READ;
}

// TRUE means oResult is settled, with a constant or with an error that has been reported. FALSE
// means that oResult is untouched and the caller has to emit the operation.
BOOL ZSLCompiler::Fold(const ZSLValue &iLeft, const ZSLValue &iRight, int iOperation, ZSLValue &oResult,
                       int iLine) {
    float a, b;
    // Texts that are no numbers (strings) are compared at run time.
    if (!iLeft.text || !iRight.text || !ZSLReadFloat(iLeft.text->CStr(), a) ||
        !ZSLReadFloat(iRight.text->CStr(), b))
        return FALSE;
    float result;
    switch (iOperation) {
    case ZSLOP_ADD_I:
    case ZSLOP_ADD_F:
        result = a + b;
        break;
    case ZSLOP_SUB_I:
    case ZSLOP_SUB_F:
        result = a - b;
        break;
    case ZSLOP_MUL_I:
    case ZSLOP_MUL_F:
        result = a * b;
        break;
    case ZSLOP_MOD_I:
    case ZSLOP_MOD_F:
    case ZSLOP_DIV_I:
    case ZSLOP_DIV_F: {
        const BOOL remainder = iOperation == ZSLOP_MOD_I || iOperation == ZSLOP_MOD_F;
        // The remainder works on whole numbers, and its zero test uses the truncated divisor: 5 %
        // 0.5 is an error because 0.5 becomes 0, while 5 / 0.5 folds to 10.
        const int dividend = ZSLTruncate(a), divisor = ZSLTruncate(b);
        // The compiler never divides by zero itself.
        if (remainder ? divisor == 0 : b == 0.0f) {
            ReportError(iLine, "error, divide by zero");
            SetError(oResult);
            return TRUE;
        }
        if (!remainder)
            result = a / b;
        else
            result = static_cast<float>(dividend == INT_MIN && divisor == -1 ? 0 : dividend % divisor);
        break;
    }
    case ZSLOP_EQ_I:
    case ZSLOP_EQ_F:
        result = a == b;
        break;
    case ZSLOP_NE_I:
        result = a != b;
        break;
    case ZSLOP_LT_I:
    case ZSLOP_LT_F:
        result = a < b;
        break;
    case ZSLOP_LE_I:
    case ZSLOP_LE_F:
        result = a <= b;
        break;
    case ZSLOP_GT_I:
    case ZSLOP_GT_F:
        result = a > b;
        break;
    case ZSLOP_GE_I:
    case ZSLOP_GE_F:
        result = a >= b;
        break;
    // Compound assignments end up here, as their left side is storage and has to be written at run
    // time.
    default:
        return FALSE;
    }
    char text[64];
    // Integer results are cut when the text is written: 7 / 2 is 3.5 as a float and becomes "3"
    // for ints. Comparisons arrive as 1 or 0, and their callers change the type to bool.
    if (IsType(iLeft.type.type, "float"))
        ZSLWriteFloat(result, text, sizeof(text));
    else
        snprintf(text, sizeof(text), "%d", ZSLTruncate(result));
    SetConstant(oResult, iLeft.type.type, text);
    return TRUE;
}

// Turns a float division into a multiplication where possible: x / 4 becomes x * 0.25, with
// ioRight rewritten to the reciprocal. Returns the opcode to use, or -1 after reporting a zero
// divisor.
int ZSLCompiler::DivideByConstant(ZSLValue &ioRight, int iLine) {
    const float divisor = ConstantFloat(ioRight);
    if (divisor == 0.0f) {
        ReportError(iLine, "error, divide by zero");
        return -1;
    }
    const float reciprocal = 1.0f / divisor;
    char text[64];
    ZSLWriteFloat(reciprocal, text, sizeof(text));
    float written = 0.0f;
    // Constants travel as text, so the reciprocal has to survive being written and read back. If
    // it changes on the way, the division stays and ioRight keeps the divisor.
    if (!ZSLReadFloat(text, written) || written != reciprocal)
        return ZSLOP_DIV_F;
    ioRight.text = Intern(text);
    return ZSLOP_MUL_F;
}

// A constant operand has emitted no code so far, so it is supplied here, inline with the
// instruction. The four cases keep the left operand below the right one, which matters for
// operations such as subtraction.
void ZSLCompiler::EmitBinary(int iOperation, const ZSLValue &iLeft, const ZSLValue &iRight, int iLine) {
    if (!iLeft.IsConstant() && !iRight.IsConstant()) {
        Emit(ZSLAppendAt(iLine), "pO", 0, iOperation);
    } else if (!iLeft.IsConstant()) {
        const ZSLValue *constants[] = {&iRight};
        EmitImmediates(iOperation, constants, 1, -1, iLine);
    } else if (!iRight.IsConstant()) {
        // The constant goes under the value computed after it.
        const ZSLValue *constants[] = {&iLeft};
        // For 10 - x just x is on the stack. ZSLOP_SWAP with the inline 10 puts the 10 beneath it,
        // and the subtraction then gives 10 - x and not x - 10.
        EmitImmediates(ZSLOP_SWAP, constants, 1, -1, iLine,
                       IsType(iRight.type.type, "float") ? &iRight : nullptr);
        Emit(ZSLAppendAt(iLine), "pO", 0, iOperation);
    } else {
        // Two constants get this far when they could not be folded, as in a comparison of two
        // strings.
        const ZSLValue *constants[] = {&iLeft, &iRight};
        EmitImmediates(iOperation, constants, 2, -1, iLine);
    }
}

// An iExtra of -1 means that there is no extra operand, so -1 itself cannot be passed as one.
void ZSLCompiler::EmitUnary(int iOperation, const ZSLValue &iValue, int iExtra, int iLine) {
    if (iValue.IsConstant()) {
        const ZSLValue *constants[] = {&iValue};
        EmitImmediates(iOperation, constants, 1, iExtra, iLine);
    } else if (iExtra != -1) {
        Emit(ZSLAppendAt(iLine), "pOi", 1, iOperation, iExtra);
    } else {
        Emit(ZSLAppendAt(iLine), "pO", 0, iOperation);
    }
}

void ZSLCompiler::EmitImmediates(int iOperation, const ZSLValue *const *iConstants, int iCount, int iExtra,
                                 int iLine, const ZSLValue *iFloatFor) {
    // Room for the largest case: two constants and the extra operand.
    ZSLImmediate operands[3];
    int count = 0;
    for (int i = 0; i < iCount; ++i) {
        const ZSLValue &constant = *iConstants[i];
        ZSLImmediate &operand = operands[count++];
        // A string is assumed until the type says otherwise. Float is tested before int, because a
        // float type that also converts to int would lose its fraction.
        operand.letter = 's';
        operand.text = constant.text;
        if (iFloatFor || IsType(constant.type.type, "float")) {
            operand.letter = 'f';
            operand.real = ConstantFloat(constant);
        } else if (constant.type.type->ConversionTo(*BuiltIn("int")) != 0) {
            operand.letter = 'i';
            operand.integer = ConstantInt(constant);
        }
    }
    if (iExtra != -1)
        operands[count++] = ZSLImmediate{'i', iExtra, 0.0f, nullptr};
    const ZSLCodePosition at = ZSLAppendAt(iLine);
    // The instruction starts with the number of inline operands, so the count must be final here.
    // The operands follow in the order they were collected, constants first and the extra one
    // last.
    Emit(at, "pO", count, iOperation);
    for (int i = 0; i < count; ++i) {
        if (operands[i].letter == 'f')
            Emit(at, "f", &operands[i].real);
        else if (operands[i].letter == 'i')
            Emit(at, "i", operands[i].integer);
        else
            Emit(at, "s", operands[i].text);
    }
}
