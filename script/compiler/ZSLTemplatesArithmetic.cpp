// Templates of the compound assignments, arithmetic, increments,
// comparisons, logic and conversions. Integers are 32-bit signed; floats
// are computed on the x87 under the script control word, so that each
// operation rounds as the interpreter's float operation does. x is below y
// on the operand stack image.

#include "script/compiler/ZSLCodeGenerator_internal.h"
#include "script/compiler/ZSLMachine.h"

#include <bit>
#include <cstdio>

using namespace zslgen;

namespace {

using Stack = ZSLOperandStack;

// Takes the word's bits as a float without converting the number: 0x3F800000 becomes 1.0f. W below
// is the inverse, and constant folding depends on the pair.
float F(int iWord) {
    return std::bit_cast<float>(iWord);
}
int W(float iValue) {
    return std::bit_cast<int>(iValue);
}

// The top entry's register was changed in place: it names no word's
// address any more.
void ChangedInPlace(ZSLOperandStack &ioStack) {
    const int r = ioStack.Peek(-1).value;
    ioStack.Pop(1);
    ioStack.PushRegister(r);
}

BOOL IsMemoryWord(const ZSLOperand &iEntry) {
    return iEntry.kind == OPND_LOCAL || iEntry.kind == OPND_GLOBAL;
}

// An instruction with one operand of any kind, the register first:
// iPatterns are the forms for a run-time stack word, a constant, a frame
// word, a data word and a register.
struct OperandForms {
    // Addressed from edi, which points just past the top word of the run-time stack. Stack entries
    // therefore carry negative word indexes: -1 gives [edi-4].
    const char *stack;
    const char *constant;
    // Frame words are addressed from esi and data words from ebp; both kinds of entry hold a word
    // index that is multiplied by 4 when emitted.
    const char *local;
    const char *global;
    const char *reg;
};

// Emits the form of iForms that fits the entry's kind. iStackBase makes up for an edi that was
// already lowered, and ioCounted gathers the bytes of stack words consumed, so that the caller can
// take them off edi in one step. An x87 entry has no form here and marks the translation as
// failed, which is why integer templates move such operands away first.
void EmitWithOperand(ZSLCodeGenerator &g, const OperandForms &iForms, int iRegister, const ZSLOperand &iEntry,
                     int iStackBase, int *ioCounted) {
    switch (iEntry.kind) {
    case OPND_STACK:
        // With edi already lowered by 8, iStackBase is 8 and an entry of -1 is read at [edi+4],
        // the same word that was at [edi-4] before.
        g.Emit(iForms.stack, iRegister, iStackBase + 4 * iEntry.value);
        *ioCounted += 4;
        break;
    case OPND_CONST:
        g.Emit(iForms.constant, iRegister, iEntry.value);
        break;
    case OPND_LOCAL:
        g.Emit(iForms.local, iRegister, 4 * iEntry.value);
        break;
    case OPND_GLOBAL:
        g.Emit(iForms.global, iRegister, 4 * iEntry.value);
        break;
    case OPND_REG:
        g.Emit(iForms.reg, iRegister, iEntry.value);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
}

const OperandForms kAdd = {"add\t %R,[edi+%I]", "add\t %R,%I", "add\t %R,[esi+%I]", "add\t %R,[ebp+%I]",
                           "add\t %R,%R"};
const OperandForms kSub = {"sub\t %R,[edi+%I]", "sub\t %R,%I", "sub\t %R,[esi+%I]", "sub\t %R,[ebp+%I]",
                           "sub\t %R,%R"};
const OperandForms kMul = {"imul\t %R,[edi+%I]", "imul\t %R,%I", "imul\t %R,[esi+%I]", "imul\t %R,[ebp+%I]",
                           "imul\t %R,%R"};
const OperandForms kCmp = {"cmp\t %R,[edi+%I]", "cmp\t %R,%I", "cmp\t %R,[esi+%I]", "cmp\t %R,[ebp+%I]",
                           "cmp\t %R,%R"};
const OperandForms kOr = {"or\t %R,[edi+%I]", "or\t %R,%I", "or\t %R,[esi+%I]", "or\t %R,[ebp+%I]",
                          "or\t %R,%R"};

// ---------------------------------------------------------------------------
// Integer arithmetic

void EmitIntegerArithmetic(ZSLCodeGenerator &g, int iOperation) {
    // Computes in a register that one operand already occupies where it can, so that the result
    // replaces that operand. Otherwise x is loaded into a fresh register and y is applied to it in
    // place.
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    // Subtraction may not start from y's register, because that would compute y - x.
    const BOOL commutes = iOperation != ZSLOP_SUB_I;
    int counted = 0;
    int c = -1;
    ZSLOperand other = y;
    if (IsRegister(x)) {
        c = x.value;
    } else if (commutes && IsRegister(y)) {
        c = y.value;
        other = x;
    } else {
        // y and x are passed along so that the local copies still describe the operands if making
        // room moves one of them.
        s.EnsureRegisters(1, &y, &x);
        c = TakeRegister(g, x, &counted);
        other = y;
    }
    const OperandForms &forms = iOperation == ZSLOP_ADD_I ? kAdd : iOperation == ZSLOP_SUB_I ? kSub : kMul;
    const int k = other.value;
    // These factors fit an address computation: for 8 the code is lea c,[c*8], and for 9 it is c +
    // c*8, hence the k - 1 below. Both wrap at 32 bits just as imul does.
    if (iOperation == ZSLOP_MUL_I && IsConst(other) && (k == 2 || k == 4 || k == 8))
        g.Emit("lea %R,[%R*%I]", c, c, k);
    else if (iOperation == ZSLOP_MUL_I && IsConst(other) && (k == 3 || k == 5 || k == 9))
        g.Emit("lea %R,[%R + %R*%I]", c, c, c, k - 1);
    else
        EmitWithOperand(g, forms, c, other, 0, &counted);
    // The operand was addressed from the old edi, so the consumed words come off after the
    // instruction.
    DropCounted(g, counted);
    s.Pop(2);
    s.PushRegister(c);
}

// IDIV divides edx:eax and leaves the quotient in eax and the remainder in edx, so both registers
// must be emptied of other values first. Division and remainder share the code and differ in which
// register is pushed at the end. For -7 and 2 that is -3 in eax or -1 in edx.
void EmitIntegerDivision(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    // If x is already in eax it can stay there, and edx alone needs to be freed.
    const BOOL inEax = IsRegister(x) && x.value == Stack::kEax;
    s.FreeRegisters(inEax ? Stack::kEdx : Stack::kEax, Stack::kEdx, &y, &x);
    // The locks keep the divisor's register, allocated below, from being eax or edx, which are
    // overwritten before the division runs.
    s.Lock(Stack::kEax, TRUE);
    s.Lock(Stack::kEdx, TRUE);
    int divisor = -1;
    // IDIV has no form with a constant operand, so a constant divisor needs a register of its own.
    if (IsConst(y)) {
        s.EnsureRegisters(1, &y, &x);
        divisor = s.Allocate(REG_TEMP);
        g.Emit("mov\t%R,%I", divisor, y.value);
    }
    int counted = 0;
    switch (x.kind) {
    case OPND_STACK:
        g.Emit("mov eax,[edi + %I]", 4 * x.value);
        counted += 4;
        break;
    case OPND_CONST:
        g.Emit("mov eax,%I", x.value);
        break;
    case OPND_LOCAL:
        g.Emit("mov eax,[esi + %I]", 4 * x.value);
        break;
    case OPND_GLOBAL:
        g.Emit("mov eax,[ebp + %I]", 4 * x.value);
        break;
    case OPND_REG:
        if (x.value != Stack::kEax)
            g.Emit("mov eax,%R", x.value);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
    // Extends the sign of eax through edx; without it a negative dividend would be read as a large
    // positive 64-bit number.
    g.Emit("cdq");
    switch (y.kind) {
    case OPND_STACK:
        g.Emit("idiv [edi + %I]", 4 * y.value);
        counted += 4;
        break;
    case OPND_CONST:
        g.Emit("idiv %R", divisor);
        break;
    case OPND_LOCAL:
        g.Emit("idiv [esi + %I]", 4 * y.value);
        break;
    case OPND_GLOBAL:
        g.Emit("idiv [ebp + %I]", 4 * y.value);
        break;
    case OPND_REG:
        g.Emit("idiv %R", y.value);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
    // edi was left alone until here because both x and y may have been read relative to it.
    DropCounted(g, counted, "sub edi,%I,");
    s.Pop(2);
    s.Lock(Stack::kEax, FALSE);
    s.Lock(Stack::kEdx, FALSE);
    s.Release(divisor);
    s.Release(Stack::kEax);
    s.Release(Stack::kEdx);
    s.PushRegister(iOperation == ZSLOP_MOD_I ? Stack::kEdx : Stack::kEax);
}

// ---------------------------------------------------------------------------
// Float arithmetic

struct FloatInstructions {
    // The four forms cover both operand orders. With a memory operand, direct gives ST0 op memory
    // and reversed gives memory op ST0. The popping forms write ST(i): popDirect gives ST(i) op
    // ST0, popReversed gives ST0 op ST(i), and then ST0 is popped. Addition and multiplication use
    // the same instruction for both orders.
    const char *direct;
    const char *reversed;
    const char *popDirect;
    const char *popReversed;
};

FloatInstructions FloatInstructionsOf(int iOperation) {
    switch (iOperation) {
    case ZSLOP_ADD_F:
    case ZSLOP_ADD_ASSIGN_F:
        return {"fadd", "fadd", "faddp", "faddp"};
    case ZSLOP_SUB_F:
    case ZSLOP_SUB_ASSIGN_F:
        return {"fsub", "fsubr", "fsubp", "fsubrp"};
    case ZSLOP_MUL_F:
    case ZSLOP_MUL_ASSIGN_F:
        return {"fmul", "fmul", "fmulp", "fmulp"};
    default:
        return {"fdiv", "fdivr", "fdivp", "fdivrp"};
    }
}

// The memory text of a float operand not on the x87 stack; constants and
// registers are stored at iScratch first ("edi" or "edi+4").
void FloatMemory(ZSLCodeGenerator &g, const ZSLOperand &iEntry, const char *iScratch, char (&oText)[32],
                 int *ioCounted) {
    switch (iEntry.kind) {
    // Here the word is addressed where it lies, and its 4 bytes are merely counted; the caller
    // lowers edi once the instruction using the text has been emitted.
    case OPND_STACK:
        snprintf(oText, sizeof oText, "edi+%d", 4 * iEntry.value);
        *ioCounted += 4;
        break;
    case OPND_LOCAL:
        snprintf(oText, sizeof oText, "esi+%d", 4 * iEntry.value);
        break;
    case OPND_GLOBAL:
        snprintf(oText, sizeof oText, "ebp+%d", 4 * iEntry.value);
        break;
    case OPND_CONST:
    case OPND_REG: {
        char pattern[32];
        // The scratch words lie at and above edi, beyond the live part of the run-time stack, so
        // storing there overwrites no operand. Two different words let x and y both need scratch
        // space in one operation.
        snprintf(pattern, sizeof pattern, "mov [%s],%s", iScratch, IsConst(iEntry) ? "%I" : "%R");
        g.Emit(pattern, iEntry.value);
        snprintf(oText, sizeof oText, "%s", iScratch);
        break;
    }
    default:
        g.MarkTranslationFailed();
        oText[0] = '\0';
        break;
    }
}

// Leaves x op y on ST0, choosing the instruction by where the operands are. The order matters for
// subtraction and division, so the reversed forms serve the cases in which y, not x, is on ST0.
void EmitFloatArithmetic(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    s.EnsureFpu(2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    const FloatInstructions ops = FloatInstructionsOf(iOperation);
    // The popping forms need one operand on ST0. If neither is there, y is brought up, and x is
    // read again in case the exchange renumbered it.
    if (IsFpu(x) && IsFpu(y) && x.value != 0 && y.value != 0) {
        s.FpuToTop(y);
        x = s.Peek(-2);
    }
    int counted = 0;
    char text[32];
    if (IsFpu(x) && IsFpu(y)) {
        if (y.value == 0) {
            // With x = 7 in ST1 and y = 2 on ST0, fsubp leaves 5 in x's place. The pop removed y,
            // which is also the top entry of the image.
            g.Emit("%S %F,st0", ops.popDirect, x.value);
        } else {
            // Here x is on ST0, so the result lands in y's place while x is the value popped.
            // SwapTop brings x's entry to the top so that the Pop below removes the right one.
            g.Emit("%S %F,st0", ops.popReversed, y.value);
            s.SwapTop();
        }
        s.Pop(1);
        return;
    }
    if (IsFpu(y)) {
        s.FpuToTop(y);
        FloatMemory(g, x, "edi", text, &counted);
        // ST0 holds y, so the reversed form is what yields x op y.
        g.Emit("%S [%S]", ops.reversed, text);
    } else if (IsFpu(x)) {
        s.FpuToTop(x);
        FloatMemory(g, y, "edi+4", text, &counted);
        g.Emit("%S [%S]", ops.direct, text);
    } else {
        FloatMemory(g, x, "edi", text, &counted);
        g.Emit("fld [%S]", text);
        FloatMemory(g, y, "edi+4", text, &counted);
        g.Emit("%S [%S]", ops.direct, text);
    }
    s.Pop(2);
    s.PushFpu();
    DropCounted(g, counted);
}

// Both operands are flushed to the run-time stack, y at [edi-4] and x at [edi-8]. Loading y first
// puts x on ST0 and y in ST1, as FPREM expects; 7.5 and 2 give 1.5, and the result has the sign of
// x.
void EmitFloatRemainder(ZSLCodeGenerator &g, int) {
    g.FlushAll();
    g.Emit("fld [edi-4]");
    g.Emit("fld [edi-8]");
    g.Emit("sub edi,8");
    g.Emit("fprem");
    // The remainder is on ST0 above y. Exchanging them, freeing ST0 and advancing the stack
    // pointer discards y without a store.
    g.Emit("fxch st1");
    g.Emit("ffree st0");
    g.Emit("fincstp");
    g.Operands().PushFpu();
}

// ---------------------------------------------------------------------------
// Compound assignments through an address

void EmitAddSubAssign(ZSLCodeGenerator &g, int iOperation) {
    // The entry below the value is the address of the word to update. If a pop follows, the word
    // is changed in memory and nothing is pushed; otherwise the new value is read back as the
    // expression's result.
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    g.KeepPendingLoads(2);
    ZSLOperand v = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    // A constant can be encoded in the instruction itself, so no register is reserved for it.
    s.EnsureRegisters(LoadCount(a) + (IsConst(v) ? 0 : LoadCount(v)), &v, &a);
    int counted = 0;
    const int p = TakeRegister(g, a, &counted);
    // Loading the value must not evict the address just placed in p.
    s.Lock(p, TRUE);
    const int q = IsConst(v) ? -1 : TakeRegister(g, v, &counted);
    s.Lock(p, FALSE);
    DropCounted(g, counted);
    const BOOL add = iOperation == ZSLOP_ADD_ASSIGN_I;
    if (merged) {
        if (q < 0)
            g.Emit(add ? "add [%R],%I" : "sub [%R],%I", p, v.value);
        else
            g.Emit(add ? "add [%R],%R" : "sub [%R],%R", p, q);
    } else {
        if (q < 0)
            g.Emit("%S [%R],%I", add ? "Add" : "Sub", p, v.value);
        else
            g.Emit("%S [%R],%R", add ? "Add" : "Sub", p, q);
        // The address is no longer needed, so its register is reused for the result: a word of 5
        // increased by 3 leaves 8 in memory and in p.
        g.Emit("mov %R,[%R]", p, p);
    }
    s.Pop(2);
    s.Release(q);
    if (merged) {
        s.Release(p);
        g.SkipNext();
    } else {
        s.PushRegister(p);
    }
}

// IMUL cannot write to memory, so the product is formed in q and stored through p afterwards. That
// also means q already holds the result when no pop follows, and no read back is needed.
void EmitMulAssign(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    g.KeepPendingLoads(2);
    ZSLOperand v = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    s.EnsureRegisters(LoadCount(a) + LoadCount(v), &v, &a);
    int counted = 0;
    const int p = TakeRegister(g, a, &counted);
    s.Lock(p, TRUE);
    int q = -1;
    if (!merged && IsConst(v)) {
        q = s.Allocate(REG_TEMP);
        DropCounted(g, counted);
        // The three-operand form multiplies the word by the constant directly, so the constant is
        // not loaded into q first.
        g.Emit("imul %R,[%R],%I", q, p, v.value);
    } else {
        q = TakeRegister(g, v, &counted);
        DropCounted(g, counted);
        // q holds the value and is overwritten with the product; the value's entry is popped
        // below, so nothing refers to the old contents.
        g.Emit("imul %R,[%R],", q, p);
    }
    s.Lock(p, FALSE);
    g.Emit("mov [%R],%R", p, q);
    s.Pop(2);
    s.Release(p);
    if (merged) {
        s.Release(q);
        g.SkipNext();
    } else {
        s.PushRegister(q);
    }
}

// Everything is flushed first, which leaves the address at [edi-8] and the divisor at [edi-4] and
// lets the code use fixed registers. The address goes to ebx because the division occupies eax and
// edx.
void EmitDivAssign(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    g.FlushAll();
    g.Emit("mov ebx,[edi+%I]", -8);
    g.Emit("mov eax,[ebx]");
    g.Emit("cdq");
    g.Emit("idiv [edi + %I]", -4);
    // This comes after IDIV, which still reads the divisor relative to the old edi.
    g.Emit("sub edi,8");
    g.Emit("mov [ebx],eax");
    if (merged)
        g.SkipNext();
    else
        s.PushRegister(Stack::kEax);
}

// The word just written through p goes on as the copy on ST0. An x87
// value keeps its exponent beyond the float range, so a word whose exponent
// field is 0 or 255 (zero, denormal, infinite, NaN) is read back from memory
// for the copy to equal it.
void StoreCopy(ZSLCodeGenerator &g, int p, int iCheck) {
    g.Operands().CopyToTop();
    g.Emit("fst [%R]", p);
    g.Emit("mov %R,[%R]", iCheck, p);
    // Adding 1 to the exponent field turns 0 into 1 and carries 255 out into the sign bit, so bits
    // 24 to 30 end up clear in just these two cases. 1.0f, 0x3F800000, becomes 0x40000000 and
    // skips the reload; infinity, 0x7F800000, becomes 0x80000000 and takes it.
    g.Emit("add %R,%I", iCheck, 0x800000);
    g.Emit("test %R,%I", iCheck, 0x7F000000);
    const int jump = g.CodeSize();
    // Emitted with a displacement of 0 and patched below, once the length of the reload is known.
    g.Emit("jnz %I", 0);
    const int skipped = g.CodeSize();
    g.Emit("fstp st0");
    g.Emit("fld [%R]", p);
    // The patch writes a single byte, the last of the jump, counted from the jump's end. It holds
    // only if the jump took its two-byte form and the distance fits a signed byte.
    if (skipped - jump != 2 || g.CodeSize() - skipped > 127)
        g.MarkTranslationFailed();
    else
        g.CodeStart()[skipped - 1] = static_cast<BYTE>(g.CodeSize() - skipped);
}

// Updates the float word whose address lies below the value. The usual path loads the word,
// applies the operation and stores the result. If a pop follows and the address register is tagged
// with a known word, the result also stays on the x87 stack as that word's copy, so that a later
// update can work on the copy instead of loading the word.
void EmitFloatAssign(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    g.KeepPendingLoads(2);
    s.EnsureFpu(1);
    ZSLOperand v = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    if (IsFpu(a)) {
        g.MarkTranslationFailed();
        return;
    }
    // A merged update of a known word keeps a copy, checked in a register.
    const int keeps = merged && IsRegister(a) && a.spare != 0 ? 1 : 0;
    // Entries may be moved to make room, so a is examined again below before its tag is used.
    s.EnsureRegisters(LoadCount(a) + keeps, &v, &a);
    const int tag = merged && IsRegister(a) ? a.spare : 0;
    const FloatInstructions ops = FloatInstructionsOf(iOperation);
    int counted = 0;
    const int p = TakeRegister(g, a, &counted);
    int check = -1;
    if (tag != 0) {
        s.Lock(p, TRUE);
        check = s.Allocate(REG_TEMP);
        s.Lock(p, FALSE);
    }
    // The word's current value is already on the x87 stack, so it is not loaded. The address was
    // in a register and the value is an x87 entry, so no run-time stack word was consumed and edi
    // stays as it is.
    if (tag != 0 && IsFpu(v) && s.CopyDepth(tag) >= 0) {
        // The copy takes the update: ST(d) := ST(d) op ST0, as "op [p]"
        // would with ST0 and the word reversed.
        s.FpuToTop(v);
        // With the copy 10 in ST2 and the value 4 on ST0, a subtraction leaves 6 in the copy,
        // which the pop moves to ST1; StoreCopy then brings it to the top.
        g.Emit("%S %F,st0", ops.popDirect, s.CopyDepth(tag));
        s.Pop(2);
        StoreCopy(g, p, check);
        s.Release(check);
        s.Release(p);
        g.SkipNext();
        return;
    }
    // Whatever copy is left names the word about to be written.
    s.DropCopy();
    // Read again, because dropping the copy can change the x87 position of the value.
    v = s.Peek(-1);
    switch (v.kind) {
    case OPND_STACK:
        // The word is loaded first and the value applied to it, so the direct form gives word op
        // value. In the x87 case below the value is on ST0 already, and the reversed form is
        // needed.
        g.Emit("fld [%R]", p);
        g.Emit("%S [edi-4]", ops.direct);
        counted += 4;
        break;
    case OPND_CONST:
        g.Emit("mov [edi],%I", v.value);
        g.Emit("fld [%R]", p);
        g.Emit("%S [edi]", ops.direct);
        break;
    case OPND_LOCAL:
        g.Emit("fld [%R]", p);
        g.Emit("%S [esi+%I]", ops.direct, 4 * v.value);
        break;
    case OPND_GLOBAL:
        g.Emit("fld [%R]", p);
        g.Emit("%S [ebp+%I]", ops.direct, 4 * v.value);
        break;
    case OPND_REG:
        g.Emit("mov [edi],%R", v.value);
        g.Emit("fld [%R]", p);
        g.Emit("%S [edi]", ops.direct);
        break;
    case OPND_FPU:
        s.FpuToTop(v);
        g.Emit("%S [%R]", ops.reversed, p);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
    DropCounted(g, counted);
    s.Pop(2);
    if (merged && tag != 0) {
        // The result on ST0 is recorded as the word's copy before StoreCopy, which looks the copy
        // up to bring it to the top.
        s.KeepCopy(tag);
        StoreCopy(g, p, check);
        s.Release(check);
        g.SkipNext();
    } else if (merged) {
        g.Emit("fstp [%R]", p);
        g.SkipNext();
    } else {
        // Stores without popping, since the assigned value is also the result of the expression.
        g.Emit("fst [%R]", p);
        s.PushFpu();
    }
    s.Release(p);
}

// ---------------------------------------------------------------------------
// Increments and decrements through an address

void EmitIntegerStep(ZSLCodeGenerator &g, int iOperation) {
    // A postfix step yields the old value and a prefix step the new one: with 4 in memory, postfix
    // increment pushes 4 and prefix increment pushes 5, and both leave 5 in the word. A postfix
    // step whose result is popped needs no second register.
    Stack &s = g.Operands();
    SpillFpu(g, 1);
    g.KeepPendingLoads(1);
    ZSLOperand a = s.Peek(-1);
    const BOOL post = iOperation == ZSLOP_POST_INC_I || iOperation == ZSLOP_POST_DEC_I;
    const BOOL increment = iOperation == ZSLOP_POST_INC_I || iOperation == ZSLOP_PRE_INC_I;
    const BOOL merged = post && g.MergeableNext() == ZSLOP_POP;
    s.EnsureRegisters(LoadCount(a) + (post && !merged ? 1 : 0), &a);
    const int p = TakeTop(g, a);
    int q = -1;
    if (post && !merged) {
        s.Lock(p, TRUE);
        q = s.Allocate(REG_TEMP);
        s.Lock(p, FALSE);
        // The old value must be saved before the word changes.
        g.Emit("mov %R,[%R]", q, p);
    }
    g.Emit(increment ? "inc [%R]" : "dec [%R]", p);
    s.Pop(1);
    if (!post) {
        // The address has served its purpose, so p is reused for the new value.
        g.Emit("mov %R,[%R]", p, p);
        s.PushRegister(p);
        return;
    }
    s.Release(p);
    if (merged)
        g.SkipNext();
    else
        s.PushRegister(q);
}

void EmitFloatStep(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    g.KeepPendingLoads(1);
    s.EnsureFpu(1);
    ZSLOperand a = s.Peek(-1);
    if (IsFpu(a)) {
        g.MarkTranslationFailed();
        return;
    }
    const BOOL increment = iOperation == ZSLOP_POST_INC_F || iOperation == ZSLOP_PRE_INC_F;
    // Unlike the integer step, prefix and postfix are treated alike here: with the result
    // discarded, both just change the word.
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    s.EnsureRegisters(LoadCount(a), &a);
    const int p = TakeTop(g, a);
    s.Pop(1);
    if (merged) {
        g.Emit("fld1");
        // ST0 holds 1, so the decrement uses the reversed form to get word - 1 and not 1 - word.
        g.Emit(increment ? "fadd [%R]" : "fsubr [%R]", p);
        g.Emit("fstp [%R]", p);
        g.SkipNext();
    } else {
        g.Emit("fld [%R]", p);
        g.Emit("fld1");
        // ST0 holds 1 and ST1 the word. The postfix forms compute into ST0 and pop it into memory,
        // leaving the old value; the prefix forms compute into ST1, pop the 1 and store the new
        // value without popping it.
        switch (iOperation) {
        case ZSLOP_POST_INC_F:
            g.Emit("fadd st1");
            g.Emit("fstp [%R]", p);
            break;
        case ZSLOP_PRE_INC_F:
            g.Emit("faddp st1");
            g.Emit("fst [%R]", p);
            break;
        case ZSLOP_POST_DEC_F:
            g.Emit("fsubr st1");
            g.Emit("fstp [%R]", p);
            break;
        default:
            g.Emit("fsubp st1");
            g.Emit("fst [%R]", p);
            break;
        }
        s.PushFpu();
    }
    s.Release(p);
}

// ---------------------------------------------------------------------------
// Comparisons

struct ConditionCodes {
    // The three instructions belong to one condition: set writes it as a byte, ifTrue jumps when
    // it holds and ifFalse when it does not. The two jumps must stay exact opposites.
    const char *set;
    const char *ifTrue;
    const char *ifFalse;
};

ConditionCodes IntegerConditions(int iOperation) {
    switch (iOperation) {
    case ZSLOP_NE_I:
        return {"setne %R", "jne 0x12345678", "je 0x12345678"};
    case ZSLOP_LT_I:
        return {"setl %R", "jl 0x12345678", "jge 0x12345678"};
    case ZSLOP_LE_I:
        return {"setle %R", "jle 0x12345678", "jg 0x12345678"};
    case ZSLOP_GT_I:
        return {"setg %R", "jg 0x12345678", "jle 0x12345678"};
    case ZSLOP_GE_I:
        return {"setge %R", "jge 0x12345678", "jl 0x12345678"};
    default:
        return {"sete %R", "je 0x12345678", "jne 0x12345678"};
    }
}

// A comparison merged with the conditional jump after it: the jump's
// record is consumed.
int MergedJump(ZSLCodeGenerator &g) {
    // This looks ahead without consuming anything; EmitMergedJump skips the record once the jump
    // is emitted. A result of -1 tells the caller to produce 0 or 1 in a register.
    const int next = g.MergeableNext();
    return next == ZSLOP_JUMP_IF_TRUE || next == ZSLOP_JUMP_IF_FALSE ? next : -1;
}

void EmitMergedJump(ZSLCodeGenerator &g, int iJump, const ConditionCodes &iCodes) {
    // The target comes from the next record, so it is read before SkipNext moves past it.
    const int target = g.NextJumpTarget();
    g.EmitJump(iJump == ZSLOP_JUMP_IF_TRUE ? iCodes.ifTrue : iCodes.ifFalse, target);
    g.SkipNext();
}

// The x87 top goes to [edi+offset] and its entry leaves the x87 stack.
void StoreFpuTop(ZSLCodeGenerator &g, ZSLOperand &ioEntry, const char *iPattern, int iOffset) {
    g.Operands().FpuToTop(ioEntry);
    g.Emit(iPattern, iOffset);
    // This adjusts the x87 positions for the value that was popped. The operand entry itself
    // remains until the caller pops it.
    g.Operands().FpuPopForCall();
}

// Compares two words, and float equality comes here as well, as a comparison of bits. That is why
// x87 operands are first written out as 32-bit words. The flags set by CMP must reach the jump or
// the set instruction, so whatever would alter them is emitted before it.
void EmitIntegerComparison(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    const int jump = MergedJump(g);
    // Merged, nothing but the operands may be left to flush before the
    // jump: everything below goes first, x87 values included.
    if (jump >= 0)
        g.FlushBelow(2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    const int need = LoadCount(x) + (jump >= 0 ? 0 : 1);
    if (need > 0)
        s.EnsureRegisters(need, &y, &x);
    int counted = 0;
    int c = -1;
    if (IsFpu(x)) {
        c = s.Allocate(REG_TEMP);
        StoreFpuTop(g, x, "fstp\t[edi]", 0);
        g.Emit("mov %R,[edi]", c);
        // Popping x from the x87 stack shifts the position of y, so its entry is read again.
        y = s.Peek(-1);
    } else {
        c = TakeRegister(g, x, &counted);
    }
    // y's word is dropped before it is compared, since lowering edi after CMP would destroy the
    // flags. With both operands on the stack d is 8, and y, formerly at [edi-4], is read at
    // [edi+4].
    const int d = counted + (IsStack(y) ? 4 : 0);
    DropCounted(g, d);
    int e = -1;
    if (jump < 0) {
        s.Lock(c, TRUE);
        e = s.Allocate(REG_TEMP);
        s.Lock(c, FALSE);
        // The set instruction writes just the low byte, so the register is cleared in advance; XOR
        // changes the flags and therefore cannot follow CMP.
        g.Emit("xor\t %R,%R", e, e);
    }
    if (IsFpu(y)) {
        StoreFpuTop(g, y, "fstp\t [edi+%I]", d);
        g.Emit("cmp\t %R,[edi+%I]", c, d);
    } else {
        int ignored = 0;
        // y's 4 bytes are already part of d, so the count is discarded.
        EmitWithOperand(g, kCmp, c, y, d, &ignored);
    }
    s.Pop(2);
    s.Release(c);
    const ConditionCodes codes = IntegerConditions(iOperation);
    if (jump >= 0) {
        // The entries below were flushed at the start and the operands are popped, so no value
        // remains to be written between CMP and the jump.
        g.FlushAll();
        EmitMergedJump(g, jump, codes);
        return;
    }
    g.Emit(codes.set, e);
    s.PushRegister(e);
}

// Brings two x87 entries to ST0 (iTop) and ST1 (iSecond), positions in the
// operand stack image.
void ArrangeFpu(ZSLCodeGenerator &g, int iTop, int iSecond) {
    // FpuToTop exchanges with ST0, so the second value has to reach ST1 before the top one is
    // raised. With second on ST0 and top in ST3, the entry in ST1 is raised first, which moves
    // second to ST1; raising top then exchanges ST0 and ST3 and leaves second alone.
    Stack &s = g.Operands();
    ZSLOperand second = s.Peek(iSecond);
    s.FpuToTop(second);
    ZSLOperand top = s.Peek(iTop);
    if (top.value != 1) {
        for (int position = -1; position >= -s.Size(); --position) {
            ZSLOperand entry = s.Peek(position);
            if (IsFpu(entry) && entry.value == 1) {
                s.FpuToTop(entry);
                break;
            }
        }
        top = s.Peek(iTop);
    }
    s.FpuToTop(top);
}

// Loads a float operand not on the x87 stack onto it.
void LoadFloat(ZSLCodeGenerator &g, const ZSLOperand &iEntry, const char *iScratch, int *ioCounted) {
    char text[32];
    FloatMemory(g, iEntry, iScratch, text, ioCounted);
    g.Emit("fld [%S]", text);
}

// x < y is y > x: with the operands so ordered, FCOMIP's "above" tests are
// false for an unordered pair, as the comparison must be.
ConditionCodes FcomipConditions(int iOperation) {
    // An unordered FCOMIP sets ZF, PF and CF, so ja and jae are not taken while jbe and jb are.
    switch (iOperation) {
    case ZSLOP_LT_F:
    case ZSLOP_GT_F:
        return {"seta %R", "ja 0x12345678", "jbe 0x12345678"};
    default:
        return {"setae %R", "jae 0x12345678", "jb 0x12345678"};
    }
}

// Puts the left side on ST0 and the right side in ST1 in each of the four placements, compares
// them once, and removes both from the x87 stack. Stack words are dropped and the result register
// is cleared before FCOMIP, because both steps change the flags.
void EmitFcomipComparison(ZSLCodeGenerator &g, int iOperation, int iJump) {
    Stack &s = g.Operands();
    const BOOL swapped = iOperation == ZSLOP_LT_F || iOperation == ZSLOP_LE_F;
    // ST0 gets the left side of the "above" test, ST1 the right.
    const int leftPosition = swapped ? -1 : -2;
    const int rightPosition = swapped ? -2 : -1;
    if (iJump < 0)
        s.EnsureRegisters(1);
    ZSLOperand left = s.Peek(leftPosition);
    ZSLOperand right = s.Peek(rightPosition);
    int counted = 0;
    if (IsFpu(left) && IsFpu(right)) {
        ArrangeFpu(g, leftPosition, rightPosition);
    } else if (IsFpu(right)) {
        // The right side is raised first, so that loading the left side on top of it pushes it
        // down to ST1.
        s.FpuToTop(right);
        LoadFloat(g, left, "edi", &counted);
    } else if (IsFpu(left)) {
        s.FpuToTop(left);
        LoadFloat(g, right, "edi+4", &counted);
        // Loading the right side put it above the left one, so the two are exchanged.
        g.Emit("fxch st1");
    } else {
        LoadFloat(g, right, "edi+4", &counted);
        LoadFloat(g, left, "edi", &counted);
    }
    DropCounted(g, counted);
    s.Pop(2);
    int r = -1;
    if (iJump >= 0) {
        g.FlushAll();
    } else {
        r = s.Allocate(REG_HELD);
        g.Emit("xor\t %R,%R", r, r);
    }
    g.Emit("fcomip st1");
    // FCOMIP popped the left side; freeing ST0 and advancing the stack pointer discards the right
    // one without touching the flags.
    g.Emit("ffree st0");
    g.Emit("fincstp");
    const ConditionCodes codes = FcomipConditions(iOperation);
    if (iJump >= 0) {
        EmitMergedJump(g, iJump, codes);
        return;
    }
    g.Emit(codes.set, r);
    s.PushRegister(r);
}

struct StatusWordTest {
    const char *test;
    ConditionCodes codes;
};

// After FNSTSW, ah holds C0 (1, below), C2 (4, unordered) and C3 (64, equal); an unordered pair
// sets all three. For "less", ah & 5 is 1 if below, 0 if not, and 5 if unordered, so odd parity,
// tested by jnp, means true. For "less or equal", ah & 65 has one bit set for below or equal and
// two for unordered. The other tests need their bits clear: 16640 covers C0 and C3, 256 covers C0.
StatusWordTest StatusWordTestOf(int iOperation) {
    switch (iOperation) {
    case ZSLOP_LT_F:
        return {"test\tah,5", {"setnp %R", "jnp 0x12345678", "jp 0x12345678"}};
    case ZSLOP_LE_F:
        return {"test\tah,65", {"setnp %R", "jnp 0x12345678", "jp 0x12345678"}};
    case ZSLOP_GT_F:
        return {"and\teax,16640", {"sete %R", "je 0x12345678", "jne 0x12345678"}};
    default:
        return {"and\teax,256", {"sete %R", "je 0x12345678", "jne 0x12345678"}};
    }
}

void EmitStatusWordComparison(ZSLCodeGenerator &g, int iOperation, int iJump) {
    Stack &s = g.Operands();
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    // FNSTSW writes the status to ax, so eax is emptied and locked to keep operands and result out
    // of it.
    s.FreeRegisters(Stack::kEax, -1, &y, &x);
    s.Lock(Stack::kEax, TRUE);
    if (iJump < 0)
        s.EnsureRegisters(1, &y, &x);
    int counted = 0;
    BOOL both = FALSE;
    if (IsFpu(x) && IsFpu(y)) {
        // x goes to ST0 and y to ST1, as the status describes ST0 relative to the other operand.
        ArrangeFpu(g, -2, -1);
        both = TRUE;
    } else if (IsFpu(y)) {
        s.FpuToTop(y);
        LoadFloat(g, x, "edi", &counted);
        both = TRUE;
    } else if (IsFpu(x)) {
        s.FpuToTop(x);
    } else {
        LoadFloat(g, x, "edi", &counted);
    }
    const int d = counted + (IsStack(y) ? 4 : 0);
    DropCounted(g, d);
    // The result's register is taken while y's register still holds y.
    const int c = iJump >= 0 ? -1 : s.Allocate(REG_TEMP);
    s.Pop(2);
    if (iJump >= 0)
        g.FlushAll();
    else
        g.Emit("xor\t %R,%R", c, c);
    if (both) {
        // Pops both operands, whereas the forms below compare ST0 with y in memory and pop x
        // alone.
        g.Emit("fcompp");
    } else {
        switch (y.kind) {
        case OPND_STACK:
            g.Emit("fcomp [edi+%I]", d + 4 * y.value);
            break;
        case OPND_CONST:
            // x is already on the x87 stack, so overwriting the word at the lowered edi loses
            // nothing.
            g.Emit("mov [edi],%I", y.value);
            g.Emit("fcomp [edi]");
            break;
        case OPND_LOCAL:
            g.Emit("fcomp [esi+%I]", 4 * y.value);
            break;
        case OPND_GLOBAL:
            g.Emit("fcomp [ebp+%I]", 4 * y.value);
            break;
        case OPND_REG:
            g.Emit("mov [edi],%R", y.value);
            g.Emit("fcomp [edi]");
            break;
        default:
            g.MarkTranslationFailed();
            break;
        }
    }
    g.Emit("fnstsw\tax");
    const StatusWordTest test = StatusWordTestOf(iOperation);
    g.Emit(test.test);
    s.Lock(Stack::kEax, FALSE);
    if (iJump >= 0) {
        EmitMergedJump(g, iJump, test.codes);
        return;
    }
    g.Emit(test.codes.set, c);
    s.Release(Stack::kEax);
    s.PushRegister(c);
}

// Selects the FCOMIP sequence or the one through the status word; both answer false for an
// unordered pair. When a jump is merged, the entries below the operands are flushed first, so that
// nothing has to be written between the test and the jump.
void EmitFloatComparison(ZSLCodeGenerator &g, int iOperation) {
    const int jump = MergedJump(g);
    if (jump >= 0)
        g.FlushBelow(2);
    g.Operands().EnsureFpu(2);
    if (g.UsesFcomip())
        EmitFcomipComparison(g, iOperation, jump);
    else
        EmitStatusWordComparison(g, iOperation, jump);
}

// ---------------------------------------------------------------------------
// Logic

void EmitNotInteger(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 1);
    ZSLOperand x = s.Peek(-1);
    if (IsConst(x)) {
        s.Pop(1);
        s.PushConst(x.value == 0 ? 1 : 0);
        return;
    }
    // One register is for the result, and a second is needed if x still has to be loaded.
    s.EnsureRegisters(IsRegister(x) ? 1 : 2, &x);
    int counted = 0;
    const int a = TakeRegister(g, x, &counted);
    s.Lock(a, TRUE);
    const int b = s.Allocate(REG_TEMP);
    s.Lock(a, FALSE);
    // Clearing b and dropping the stack word both change the flags, so they precede the test.
    g.Emit("xor %R,%R", b, b);
    DropCounted(g, counted);
    g.Emit("test\t%R,%R", a, a);
    g.Emit("setz %R", b);
    s.Pop(1);
    s.Release(a);
    s.PushRegister(b);
}

// Yields 1 for a zero float and 0 otherwise. The sign bit is masked out, so -0.0, the word
// 0x80000000, counts as zero just as it does in the constant case.
void EmitNotFloat(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    ZSLOperand x = s.Peek(-1);
    if (IsConst(x)) {
        s.Pop(1);
        s.PushConst(F(x.value) == 0.0f ? 1 : 0);
        return;
    }
    s.EnsureRegisters(IsRegister(x) || IsFpu(x) ? 1 : 2, &x);
    if (IsFpu(x)) {
        // The value is stored as a 32-bit word beyond the stack top so that its bits can be
        // tested.
        StoreFpuTop(g, x, "fstp [edi]", 0);
        s.Pop(1);
        const int b = s.Allocate(REG_TEMP);
        g.Emit("xor %R,%R", b, b);
        g.Emit("test\t[edi],0x7FFFFFFF");
        g.Emit("setz %R", b);
        s.PushRegister(b);
        return;
    }
    const int a = TakeTop(g, x);
    s.Lock(a, TRUE);
    const int b = s.Allocate(REG_TEMP);
    s.Lock(a, FALSE);
    g.Emit("xor %R,%R", b, b);
    g.Emit("test\t%R,0x7FFFFFFF", a);
    g.Emit("setz %R", b);
    s.Pop(1);
    s.Release(a);
    s.PushRegister(b);
}

void EmitNegateInteger(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 1);
    ZSLOperand x = s.Peek(-1);
    if (IsConst(x)) {
        s.Pop(1);
        // Negated as unsigned, so that the smallest int wraps to itself, as NEG does, without
        // signed overflow.
        s.PushConst(static_cast<int>(0u - static_cast<ZMDWORD>(x.value)));
        return;
    }
    if (IsRegister(x)) {
        g.Emit("neg\t %R", x.value);
        ChangedInPlace(s);
        return;
    }
    s.EnsureRegisters(1, &x);
    const int a = TakeTop(g, x);
    g.Emit("neg\t %R", a);
    s.Pop(1);
    s.PushRegister(a);
}

void EmitNegateFloat(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    s.EnsureFpu(1);
    ZSLOperand x = s.Peek(-1);
    switch (x.kind) {
    case OPND_CONST:
        s.Pop(1);
        // Flipping the sign bit is what FCHS does, so constants and run-time values agree for
        // zeros too.
        s.PushConst(static_cast<int>(static_cast<ZMDWORD>(x.value) ^ 0x80000000u));
        return;
    case OPND_FPU:
        // The entry stays on the x87 stack and is negated there, so it is neither popped nor
        // pushed again.
        s.FpuToTop(x);
        g.Emit("fchs");
        return;
    case OPND_STACK:
        g.Emit("fld [edi-4]");
        g.Emit("fchs");
        g.Emit("sub edi,4");
        break;
    case OPND_LOCAL:
        g.Emit("fld [esi+%I]", 4 * x.value);
        g.Emit("fchs");
        break;
    case OPND_GLOBAL:
        g.Emit("fld [ebp+%I]", 4 * x.value);
        g.Emit("fchs");
        break;
    case OPND_REG:
        g.Emit("mov [edi],%R", x.value);
        g.Emit("fld [edi]");
        g.Emit("fchs");
        break;
    default:
        g.MarkTranslationFailed();
        return;
    }
    s.Pop(1);
    s.PushFpu();
}

// ORs the two words together, which gives a nonzero word if either operand is nonzero, and turns
// that into 1 or 0. The result needs its own register, cleared before the OR because XOR changes
// the flags.
void EmitOr(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    const BOOL held = IsRegister(x) || IsRegister(y);
    s.EnsureRegisters(held ? 1 : 2, &y, &x);
    int counted = 0;
    ZSLOperand first = x;
    ZSLOperand second = y;
    if (!IsRegister(x) && IsRegister(y)) {
        first = y;
        second = x;
    }
    const int b = s.Allocate(REG_TEMP);
    g.Emit("xor %R,%R", b, b);
    s.Lock(b, TRUE);
    const int d = TakeRegister(g, first, &counted);
    s.Lock(b, FALSE);
    EmitWithOperand(g, kOr, d, second, 0, &counted);
    // Must directly follow the OR; the SUB that drops the stack words would overwrite the flags.
    g.Emit("setnz %R", b);
    DropCounted(g, counted);
    s.Pop(2);
    s.Release(d);
    s.PushRegister(b);
}

// Each operand is reduced to 0 or 1 before the two are combined, because a plain AND of the words
// 2 and 1 would give 0 although both are true.
void EmitAnd(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand y = s.Peek(-1);
    ZSLOperand x = s.Peek(-2);
    s.EnsureRegisters(1 + LoadCount(x) + LoadCount(y), &y, &x);
    int counted = 0;
    const int b = s.Allocate(REG_TEMP);
    s.Lock(b, TRUE);
    g.Emit("xor %R,%R", b, b);
    const int c = TakeRegister(g, x, &counted);
    s.Lock(c, TRUE);
    g.Emit("test %R,%R", c, c);
    g.Emit("setnz %R", b);
    // Once x's truth is saved in b, its register is cleared to take y's. This has to happen before
    // y is tested, since XOR changes the flags.
    g.Emit("xor %R,%R", c, c);
    const int d = TakeRegister(g, y, &counted);
    s.Lock(b, FALSE);
    s.Lock(c, FALSE);
    g.Emit("test %R,%R", d, d);
    g.Emit("setnz %R", c);
    DropCounted(g, counted);
    g.Emit("and %R,%R", b, c);
    s.Pop(2);
    s.Release(c);
    s.Release(d);
    s.PushRegister(b);
}

// ---------------------------------------------------------------------------
// Conversions

// As the processor's truncating conversion: NaN and values outside the int
// range give 0x80000000.
int Truncate(float iValue) {
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too.
    // The lower bound is the float next below -2147483648, so that value itself is still
    // converted; 2147483648 is excluded.
    if (!(iValue > -2147483904.0f && iValue < 2147483648.0f))
        return static_cast<int>(0x80000000u);
    return static_cast<int>(iValue);
}

// FISTP rounds by the control word: the truncating one around it.
void StoreTruncated(ZSLCodeGenerator &g, const char *iPattern) {
    // Relies on ecx pointing at the machine, which holds both control words. Truncation turns 2.7
    // into 2 and -2.7 into -2; the script's word is restored at once, as later float code depends
    // on its rounding.
    g.Emit("fldcw [ecx + %I]", ZSL_MACHINE_TRUNCATE_CONTROL_OFFSET);
    g.Emit(iPattern);
    g.Emit("fldcw [ecx + %I]", ZSL_MACHINE_SCRIPT_CONTROL_OFFSET);
}

void EmitFloatToInt(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    ZSLOperand x = s.Peek(-1);
    if (IsConst(x)) {
        s.Pop(1);
        s.PushConst(Truncate(F(x.value)));
        return;
    }
    s.EnsureFpu(1);
    // Making room on the x87 stack may have moved the operand, so it is read again.
    x = s.Peek(-1);
    // Stack words and registers are converted in place; the other kinds need a new register for
    // the result.
    if (IsMemoryWord(x) || IsFpu(x))
        s.EnsureRegisters(1, &x);
    switch (x.kind) {
    case OPND_STACK:
        g.Emit("fld [edi-4]");
        // The integer replaces the float in the same stack word, so neither edi nor the image
        // changes.
        StoreTruncated(g, "fistp [edi-4]");
        return;
    case OPND_REG:
        g.Emit("mov [edi],%R", x.value);
        g.Emit("fld [edi]");
        StoreTruncated(g, "fistp [edi]");
        g.Emit("mov %R,[edi]", x.value);
        ChangedInPlace(s);
        return;
    case OPND_LOCAL:
        g.Emit("fld [esi + %I]", 4 * x.value);
        break;
    case OPND_GLOBAL:
        g.Emit("fld [ebp+%I]", 4 * x.value);
        break;
    case OPND_FPU:
        // FISTP in the shared ending converts ST0 and pops it.
        s.FpuToTop(x);
        break;
    default:
        g.MarkTranslationFailed();
        return;
    }
    const int a = s.Allocate(REG_TEMP);
    StoreTruncated(g, "fistp [edi]");
    g.Emit("mov %R,[edi]", a);
    s.Pop(1);
    s.PushRegister(a);
}

void EmitIntToFloat(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    ZSLOperand x = s.Peek(-1);
    if (IsConst(x)) {
        s.Pop(1);
        s.PushConst(W(static_cast<float>(x.value)));
        return;
    }
    // An entry on the x87 stack is already a float, so no code is needed.
    if (IsFpu(x))
        return;
    s.EnsureFpu(1);
    x = s.Peek(-1);
    switch (x.kind) {
    case OPND_STACK:
        g.Emit("fild [edi + %I]", 4 * x.value);
        g.Emit("sub edi,4");
        break;
    case OPND_LOCAL:
        g.Emit("fild [esi + %I]", 4 * x.value);
        break;
    case OPND_GLOBAL:
        g.Emit("fild [ebp + %I]", 4 * x.value);
        break;
    case OPND_REG:
        // FILD reads its operand from memory, so a register passes through the scratch word at
        // edi.
        g.Emit("mov [edi],%R", x.value);
        g.Emit("fild [edi]");
        break;
    default:
        g.MarkTranslationFailed();
        return;
    }
    s.Pop(1);
    s.PushFpu();
}

void EmitSignExtension(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    SpillFpu(g, 1);
    ZSLOperand x = s.Peek(-1);
    const BOOL shortValue = iOperation == ZSLOP_SHORT_TO_INT;
    if (IsConst(x)) {
        s.Pop(1);
        // The cast keeps the low 16 or 8 bits and extends their sign: 0xFF gives 255 as a short
        // but -1 as a char.
        s.PushConst(shortValue ? static_cast<short>(x.value) : static_cast<signed char>(x.value));
        return;
    }
    const char *pattern = shortValue ? "movsx %R,%W" : "movsx %R,%r";
    if (IsRegister(x)) {
        // Source and destination are the same register, so no other one has to be reserved.
        g.Emit(pattern, x.value, x.value);
        ChangedInPlace(s);
        return;
    }
    s.EnsureRegisters(1, &x);
    const int a = TakeTop(g, x);
    g.Emit(pattern, a, a);
    s.Pop(1);
    s.PushRegister(a);
}

} // namespace

// Enters the templates into a table indexed by operation, which must have room for the operations
// named here. Where several operations share a function, it tells them apart by the operation
// passed to it.
void ZSLFillArithmeticTemplates(ZSLTemplate *ioTable) {
    ioTable[ZSLOP_ADD_ASSIGN_I] = ioTable[ZSLOP_SUB_ASSIGN_I] = EmitAddSubAssign;
    ioTable[ZSLOP_MUL_ASSIGN_I] = EmitMulAssign;
    ioTable[ZSLOP_DIV_ASSIGN_I] = EmitDivAssign;
    for (int operation : {ZSLOP_ADD_ASSIGN_F, ZSLOP_SUB_ASSIGN_F, ZSLOP_MUL_ASSIGN_F, ZSLOP_DIV_ASSIGN_F})
        ioTable[operation] = EmitFloatAssign;
    ioTable[ZSLOP_ADD_I] = ioTable[ZSLOP_SUB_I] = ioTable[ZSLOP_MUL_I] = EmitIntegerArithmetic;
    ioTable[ZSLOP_DIV_I] = ioTable[ZSLOP_MOD_I] = EmitIntegerDivision;
    for (int operation : {ZSLOP_ADD_F, ZSLOP_SUB_F, ZSLOP_MUL_F, ZSLOP_DIV_F})
        ioTable[operation] = EmitFloatArithmetic;
    ioTable[ZSLOP_MOD_F] = EmitFloatRemainder;
    for (int operation : {ZSLOP_POST_INC_I, ZSLOP_PRE_INC_I, ZSLOP_POST_DEC_I, ZSLOP_PRE_DEC_I})
        ioTable[operation] = EmitIntegerStep;
    for (int operation : {ZSLOP_POST_INC_F, ZSLOP_PRE_INC_F, ZSLOP_POST_DEC_F, ZSLOP_PRE_DEC_F})
        ioTable[operation] = EmitFloatStep;
    // ZSLOP_EQ_F belongs with the integer comparisons because it compares words; the ordered float
    // comparisons follow separately.
    for (int operation : {ZSLOP_EQ_I, ZSLOP_EQ_F, ZSLOP_NE_I, ZSLOP_LT_I, ZSLOP_LE_I, ZSLOP_GT_I, ZSLOP_GE_I})
        ioTable[operation] = EmitIntegerComparison;
    for (int operation : {ZSLOP_LT_F, ZSLOP_LE_F, ZSLOP_GT_F, ZSLOP_GE_F})
        ioTable[operation] = EmitFloatComparison;
    ioTable[ZSLOP_NOT_I] = EmitNotInteger;
    ioTable[ZSLOP_NOT_F] = EmitNotFloat;
    ioTable[ZSLOP_NEG_I] = EmitNegateInteger;
    ioTable[ZSLOP_NEG_F] = EmitNegateFloat;
    ioTable[ZSLOP_OR] = EmitOr;
    ioTable[ZSLOP_AND] = EmitAnd;
    ioTable[ZSLOP_FLOAT_TO_INT] = EmitFloatToInt;
    ioTable[ZSLOP_INT_TO_FLOAT] = EmitIntToFloat;
    ioTable[ZSLOP_SHORT_TO_INT] = ioTable[ZSLOP_CHAR_TO_INT] = EmitSignExtension;
}
