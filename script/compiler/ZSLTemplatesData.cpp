// Templates of the operations that move data, address memory and transfer
// control. Inline operands arrive as constant entries on top of the operand
// stack image; x is below y, w below x.

#include "script/compiler/ZSLCodeGenerator_internal.h"
#include "script/compiler/ZSLMachine.h"

using namespace zslgen;

namespace {

using Stack = ZSLOperandStack;

// The byte offset at which generated code stores call argument k: its
// callee's frame starts two words lower than the interpreter's.
int ArgumentOffset(int iIndex) {
    // Two words are 8 bytes, so argument 0 goes to -8, argument 1 to -4 and argument 2 to 0. The
    // stores to locals and the copies into arguments both take their target offset from here, so
    // the two must stay in step.
    return 4 * iIndex - 8;
}

// Inline operands must be known at translation time because they are built into the emitted
// instructions. On anything else the translation is marked failed, and the caller has to return at
// once, before it uses the entry's value as a number.
BOOL RequireConst(ZSLCodeGenerator &ioGenerator, const ZSLOperand &iEntry) {
    if (!IsConst(iEntry))
        ioGenerator.MarkTranslationFailed();
    return IsConst(iEntry);
}

// No load is emitted here. The entry only names the variable by its word index, and whichever
// template uses it later reads memory at 4 times that index.
void EmitLoadVariable(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    const ZSLOperand index = s.Peek(-1);
    if (!RequireConst(g, index))
        return;
    s.Pop(1);
    if (iOperation == ZSLOP_LOAD_LOCAL)
        s.PushLocal(index.value);
    else
        s.PushGlobal(index.value);
}

// The index is still the top entry, so the value is looked up at -2 and both are popped at the
// end. Constants, registers and x87 values can be stored directly; a value that lies in memory
// needs a register first, as x86 has no plain memory-to-memory mov.
void EmitStoreLocal(ZSLCodeGenerator &g, const ZSLOperand &iIndex) {
    Stack &s = g.Operands();
    const int offset = ArgumentOffset(iIndex.value);
    ZSLOperand v = s.Peek(-2);
    if (!IsConst(v) && !IsRegister(v) && !IsFpu(v)) {
        ZSLOperand top;
        // Making room for a register can change where an entry lives, so v is read again through
        // the pointer. The pointers follow stack order from the top down, which is why a dummy for
        // the index comes first.
        s.EnsureRegisters(1, &top, &v);
    }
    switch (v.kind) {
    case OPND_CONST:
        g.Emit("mov [esi + %I],%I", offset, v.value);
        break;
    case OPND_REG:
        g.Emit("mov [esi + %I],%R", offset, v.value);
        break;
    case OPND_FPU:
        s.FpuToTop(v);
        g.Emit("fstp [esi + %I]", offset);
        break;
    default: {
        const int r = TakeTop(g, v);
        g.Emit("mov [esi + %I],%R", offset, r);
        s.Release(r);
        break;
    }
    }
    s.Pop(2);
}

// STORE_LOCAL takes a value and a target index; the copies take two constant indices, source below
// target. Copying local 3 to argument 1 emits a load from [esi + 12] and a store to [esi - 4].
void EmitArgumentStore(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    const ZSLOperand j = s.Peek(-1);
    const ZSLOperand i = s.Peek(-2);
    if (!RequireConst(g, j))
        return;
    if (iOperation == ZSLOP_STORE_LOCAL)
        return EmitStoreLocal(g, j);
    if (!RequireConst(g, i))
        return;
    s.EnsureRegisters(1);
    const int r = s.Allocate(REG_TEMP);
    g.Emit(iOperation == ZSLOP_COPY_LOCAL ? "mov %R,[esi + %I]" : "mov %R,[ebp + %I]", r, 4 * i.value);
    g.Emit("mov [esi + %I],%R", ArgumentOffset(j.value), r);
    s.Release(r);
    s.Pop(2);
}

// Directly following pops are folded into this one, so a run of them needs at most one change of
// edi.
void EmitPop(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    int count = 1;
    while (g.MergeableNext() == ZSLOP_POP) {
        g.SkipNext();
        ++count;
    }
    int dropped = 0;
    for (int k = 0; k < count; ++k) {
        ZSLOperand top = s.Peek(-1);
        if (IsStack(top)) {
            // Once an entry is on the run-time stack, all those below it are taken to be there
            // too, so the rest goes in one step. With three pops and only the top value in a
            // register, k is 1 here and 4 * (3 - 1) = 8 bytes are dropped.
            dropped += 4 * (count - k);
            break;
        }
        if (IsFpu(top)) {
            // An x87 value must be popped from the x87 stack as well, or its slot would stay
            // occupied. fstp st0 only discards the top, so the value is brought there first.
            s.FpuToTop(top);
            g.Emit("fstp st0");
        }
        s.Pop(1);
    }
    DropCounted(g, dropped);
}

// The stored value's result: the word itself, or for a byte store the
// byte sign-extended as the interpreter gives it.
void PushStored(ZSLCodeGenerator &g, int iOperation, int iRegister) {
    if (iOperation == ZSLOP_STORE_CHAR)
        g.Emit("movsx %R,%r", iRegister, iRegister);
    g.Operands().PushRegister(iRegister);
}

// The value is on top and the address below it. The operation leaves the stored value as its
// result, unless a pop follows directly; then the result is never produced and the pop is skipped
// at the end.
void EmitStore(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    // Entries for locals and globals are loads not yet made, and this store may overwrite the very
    // word they name. The 2 covers the operands this template consumes itself.
    g.KeepPendingLoads(2);
    const BOOL merged = g.MergeableNext() == ZSLOP_POP;
    ZSLOperand v = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    const int vNeeds = IsStack(v) || v.kind == OPND_LOCAL || v.kind == OPND_GLOBAL ? 1 : 0;
    s.EnsureRegisters(LoadCount(a) + vNeeds, &v, &a);
    if (IsFpu(a)) {
        // An address is never a float: the word code is not the compiler's.
        g.MarkTranslationFailed();
        return;
    }
    int counted = 0;
    const int b = TakeRegister(g, a, &counted);
    // If the value is on the run-time stack too, edi must not move until it has been read, since
    // its offset is relative to edi. Only otherwise can the address word be dropped now; else both
    // are dropped together after the value is loaded.
    if (!IsStack(v)) {
        DropCounted(g, counted);
        counted = 0;
    }
    const BOOL byte = iOperation == ZSLOP_STORE_CHAR;
    if (IsConst(v)) {
        if (byte)
            g.Emit("mov byte ptr [%R+%I],%I", b, 0, static_cast<int>(static_cast<signed char>(v.value)));
        else
            g.Emit("mov [%R+%I],%I", b, 0, v.value);
        s.Pop(2);
        if (merged) {
            s.Release(b);
        } else if (byte) {
            s.Release(b);
            // The result of a constant byte store is known already and costs no code. Storing 200
            // gives the signed byte -56, the same value the interpreter would leave.
            s.PushConst(static_cast<signed char>(v.value));
        } else {
            // The address is no longer needed, so its register takes the result by reading the
            // stored word back.
            g.Emit("mov %R,[%R]", b, b);
            s.PushRegister(b);
        }
    } else if (IsFpu(v)) {
        s.FpuToTop(v);
        // fstp takes the value off the x87 stack when the result is dropped. fst leaves it on ST0,
        // where the new x87 entry pushed below stands for it.
        g.Emit(merged ? "fstp [%R+%I]" : "fst [%R+%I]", b, 0);
        s.Pop(2);
        s.Release(b);
        if (!merged)
            s.PushFpu();
    } else {
        const int c = TakeRegister(g, v, &counted);
        g.Emit(byte ? "mov [%R+%I],%r" : "mov [%R+%I],%R", b, 0, c);
        DropCounted(g, counted);
        s.Pop(2);
        s.Release(b);
        if (merged)
            s.Release(c);
        else
            PushStored(g, iOperation, c);
    }
    // The pop is consumed only here, after code without a result has been emitted.
    if (merged)
        g.SkipNext();
}

// The loaded word replaces the address in the same register, so the template needs no second one.
void EmitLoadIndirect(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 1);
    ZSLOperand a = s.Peek(-1);
    if (!IsRegister(a))
        s.EnsureRegisters(1, &a);
    const int r = TakeTop(g, a);
    g.Emit("mov %R,[%R]", r, r);
    s.Pop(1);
    s.PushRegister(r);
}

// The constant on top is added to the address as a byte offset, unlike variable indices, which are
// scaled by 4. With k = 8 the word read is the third one from the address.
void EmitLoadAt(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand k = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    if (!RequireConst(g, k))
        return;
    if (!IsRegister(a))
        s.EnsureRegisters(1, &k, &a);
    int counted = 0;
    const int r = TakeRegister(g, a, &counted);
    DropCounted(g, counted, "sub edi,%I,");
    g.Emit("mov\t %R,[%R + %I]", r, r, k.value);
    s.Pop(2);
    s.PushRegister(r);
}

// As long as the lower operand is not on the run-time stack, the swap is left to the operand stack
// image. Otherwise that operand has to be loaded, because a run-time word cannot lie above an
// entry held in the image.
void EmitSwap(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    if (!IsStack(s.Peek(-2)))
        return s.SwapTop();
    s.EnsureRegisters(IsStack(s.Peek(-1)) ? 2 : 1);
    const ZSLOperand y = s.Peek(-1);
    const ZSLOperand x = s.Peek(-2);
    if (!IsStack(y)) {
        // TRUE takes the word off the run-time stack as it is loaded, so no edi adjustment
        // follows. Since y stays in the image, pushing x after it already gives the swapped order.
        const int r = s.LoadFromStack(x, TRUE);
        s.PushRegister(r);
        return;
    }
    const int r1 = s.LoadFromStack(x, FALSE);
    // The lock keeps the second load from choosing the register that has just received x.
    s.Lock(r1, TRUE);
    const int r2 = s.LoadFromStack(y, FALSE);
    s.Lock(r1, FALSE);
    // Both words were loaded without moving edi, so they are removed together. y is pushed first
    // and x last, which leaves x on top.
    g.Emit("sub edi,8");
    s.PushRegister(r2);
    s.PushRegister(r1);
}

void EmitDuplicateBlock(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    const ZSLOperand n = s.Peek(-1);
    if (!RequireConst(g, n) || n.value < 0)
        return;
    s.Pop(1);
    for (int k = 0; k < n.value; ++k) {
        // The depth stays the same because each copy pushes one entry and so moves the next source
        // to that depth. For a, b and n = 2, the first pass copies a, giving a, b, a, and the
        // second finds b at -2.
        ZSLOperand e = s.Peek(-n.value);
        if (IsFpu(e)) {
            s.EnsureFpu(1);
            e = s.Peek(-n.value);
        }
        if (IsStack(e) || IsRegister(e)) {
            s.EnsureRegisters(1);
            // Freeing a register can move the source entry itself, so it is looked up again before
            // its kind is examined.
            e = s.Peek(-n.value);
        }
        switch (e.kind) {
        case OPND_STACK:
            s.PushRegister(s.LoadFromStack(e, FALSE));
            break;
        case OPND_CONST:
            s.PushConst(e.value);
            break;
        case OPND_LOCAL:
            s.PushLocal(e.value);
            break;
        case OPND_GLOBAL:
            s.PushGlobal(e.value);
            break;
        case OPND_REG: {
            // The copy gets a register of its own. Templates change operand registers in place, so
            // two entries sharing one would spoil each other.
            const int r = s.Allocate(REG_HELD);
            g.Emit("mov %R,%R", r, e.value);
            s.PushRegister(r);
            break;
        }
        case OPND_FPU:
            g.Emit("fld %F", e.value);
            s.PushFpu();
            break;
        default:
            g.MarkTranslationFailed();
            return;
        }
    }
}

// n copies of eax from [edi] on.
void StoreCopies(ZSLCodeGenerator &g, int iCount) {
    g.Emit("push ecx");
    g.Emit("mov ecx,%I", iCount);
    g.Emit("rep");
    g.Emit("stosd");
    g.Emit("pop ecx");
}

// The value stays and n copies are added, which makes n + 1 entries in all. With n = 0 only the
// count is removed.
void EmitRepeat(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    const ZSLOperand n = s.Peek(-1);
    if (!RequireConst(g, n) || n.value < 0)
        return;
    s.Pop(1);
    ZSLOperand v = s.Peek(-1);
    if (n.value == 0)
        return;
    if (IsFpu(v)) {
        // The copies are words: the value goes to the run-time stack first.
        g.FlushAll();
        v = s.Peek(-1);
    }
    // Constants and variables are repeated in the image alone, without emitting any code.
    if (IsConst(v) || v.kind == OPND_LOCAL || v.kind == OPND_GLOBAL) {
        for (int k = 0; k < n.value; ++k) {
            if (IsConst(v))
                s.PushConst(v.value);
            else if (v.kind == OPND_LOCAL)
                s.PushLocal(v.value);
            else
                s.PushGlobal(v.value);
        }
        return;
    }
    if (n.value == 1) {
        s.EnsureRegisters(1, &v);
        if (IsStack(v)) {
            s.PushRegister(s.LoadFromStack(v, FALSE));
            return;
        }
        const int r = s.Allocate(REG_HELD);
        g.Emit("mov %R,%R", r, v.value);
        s.PushRegister(r);
        return;
    }
    // The original leaves the image, everything else is flushed, and n words are written from eax.
    // eax itself is then pushed as the last one: for n = 3, three words in memory and one in the
    // register.
    if (IsRegister(v)) {
        s.Pop(1);
        s.Lock(v.value, TRUE);
        g.FlushAll();
        if (v.value != Stack::kEax)
            g.Emit("mov eax,%R", v.value);
        StoreCopies(g, n.value);
        s.PushRegister(Stack::kEax);
        return;
    }
    g.FlushAll();
    // After the flush edi points just past the top word, so the value is at -4. It stays in place
    // as the original and the n copies go above it.
    g.Emit("mov\t%R,[edi+%I]", Stack::kEax, -4);
    StoreCopies(g, n.value);
}

// The switch value is parked in a slot of the machine, which ecx points to. EmitCase compares that
// slot with each case constant, so the value need not stay on the operand stack between cases.
void EmitSwitch(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    ZSLOperand v = s.Peek(-1);
    if (!IsConst(v) && !IsRegister(v) && !IsFpu(v))
        s.EnsureRegisters(1, &v);
    switch (v.kind) {
    case OPND_CONST:
        g.Emit("mov [ecx+%I],%I", ZSL_MACHINE_SWITCH_OFFSET, v.value);
        break;
    case OPND_REG:
        g.Emit("mov [ecx+%I],%R", ZSL_MACHINE_SWITCH_OFFSET, v.value);
        break;
    case OPND_FPU:
        // The word the interpreter would take: the float's bits.
        s.FpuToTop(v);
        g.Emit("fstp [ecx + %I]", ZSL_MACHINE_SWITCH_OFFSET);
        break;
    default: {
        const int r = TakeTop(g, v);
        g.Emit("mov [ecx+%I],%R", ZSL_MACHINE_SWITCH_OFFSET, r);
        s.Release(r);
        break;
    }
    }
    s.Pop(1);
}

// Stores into variable i the address of the word a words beyond it, and leaves that address as the
// result. For i = 2 and a = 3, [base + 8] receives base + 20, where base is esi or ebp.
void EmitBind(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    g.KeepPendingLoads(2);
    ZSLOperand i = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    const BOOL local = iOperation == ZSLOP_BIND_LOCAL;
    if (!RequireConst(g, i))
        return;
    // With a constant distance both offsets are known, so one lea gives the address.
    if (IsConst(a)) {
        s.EnsureRegisters(1);
        const int r = s.Allocate(REG_TEMP);
        g.Emit(local ? "lea %R,[esi + %I]" : "lea %R,[ebp + %I]", r, 4 * (i.value + a.value));
        g.Emit(local ? "mov [esi + %I],%R" : "mov [ebp + %I],%R", 4 * i.value, r);
        s.Pop(2);
        s.PushRegister(r);
        return;
    }
    s.EnsureRegisters(1 + LoadCount(a), &i, &a);
    int counted = 0;
    const int c = TakeRegister(g, a, &counted);
    // c still holds the distance, and the lock keeps b from being given the same register.
    s.Lock(c, TRUE);
    const int b = s.Allocate(REG_TEMP);
    s.Lock(c, FALSE);
    g.Emit(local ? "lea\t%R,[esi + %I]" : "lea\t%R,[ebp + %I]", b, 4 * i.value);
    // b is the variable's address, and c turns from a distance in words into the target address. b
    // must survive this step because the store goes through it.
    g.Emit("lea\t %R,[%R + %R * 4]", c, b, c);
    DropCounted(g, counted);
    g.Emit("mov [%R],%R", b, c);
    s.Release(b);
    s.Pop(2);
    s.PushRegister(c);
}

// Reserves n words in the machine's ring and leaves the address of the first. No load of the ring
// index is emitted here; the code relies on the REG_TEMP_INDEX allocation to supply it in a.
void EmitTemporary(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    ZSLOperand n = s.Peek(-1);
    if (!RequireConst(g, n))
        return;
    s.EnsureRegisters(2, &n);
    const int a = s.Allocate(REG_TEMP_INDEX);
    s.Lock(a, TRUE);
    const int b = s.Allocate(REG_TEMP);
    s.Lock(a, FALSE);
    // The mask is applied on use, not when the index is written back. From 508 with n = 4 the
    // block starts at 508 and 512 is stored; the next request masks that to 0.
    g.Emit("and %R,%I", a, 511);
    g.Emit("mov %R,%R", b, a);
    g.Emit("add %R,%I", a, n.value);
    g.Emit("lea %R,[ecx + %R * 4 + %I]", b, b, ZSL_MACHINE_RING_OFFSET);
    g.Emit("mov [ecx + %I],%R", ZSL_MACHINE_RING_INDEX_OFFSET, a);
    s.Pop(1);
    s.PushRegister(b);
}

// Pushes the n words at the address onto the run-time stack. The other entries are flushed first
// because the block must lie above them, and the address register is locked to survive that flush.
void EmitLoadBlock(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 2);
    ZSLOperand n = s.Peek(-1);
    ZSLOperand a = s.Peek(-2);
    if (!RequireConst(g, n) || n.value < 0)
        return;
    if (!IsRegister(a))
        s.EnsureRegisters(1, &n, &a);
    const int r = TakeTop(g, a);
    s.Pop(2);
    s.Lock(r, TRUE);
    s.Flush(Stack::kAll);
    // An empty stack leaves a fresh register file: r stays out of it.
    s.Lock(r, TRUE);
    const int count = n.value;
    if (count > 4) {
        // movsd reads through esi, the base of the locals, and counts in ecx, the machine's
        // address, so both are saved. It also advances edi past the block, so only the short form
        // below needs an add.
        g.Emit("push\t\tesi");
        g.Emit("mov esi,%R", r);
        g.Emit("push ecx");
        g.Emit("mov ecx,%I", count);
        g.Emit("rep");
        g.Emit("movsd");
        g.Emit("pop ecx");
        g.Emit("pop\tesi");
    } else if (count > 0) {
        const int b = s.Allocate(REG_TEMP);
        const int c = count >= 2 ? s.Allocate(REG_TEMP) : -1;
        // Pairs of words: two loads, then two stores.
        for (int k = 0; k < count; k += 2) {
            g.Emit(k == 0 ? "mov %R,[%R]" : "mov %R,[%R+%I]", b, r, 4 * k);
            if (k + 1 < count)
                g.Emit("mov %R,[%R+%I]", c, r, 4 * k + 4);
            // The first format has no offset, so b has to come first among the arguments; in later
            // passes the offset precedes it. For three words, the second pass stores at [edi+8]
            // and edi then moves by 12.
            g.Emit(k == 0 ? "mov [edi],%R" : "mov [edi+%I],%R", k == 0 ? b : 4 * k, b);
            if (k + 1 < count)
                g.Emit("mov [edi+%I],%R", 4 * k + 4, c);
        }
        g.Emit("add edi,%I", 4 * count);
        s.Release(b);
        s.Release(c);
    }
    s.Lock(r, FALSE);
    s.Release(r);
}

// The address operands of the byte copies and comparisons through rep
// string instructions: the first into r, the second into edi.
void LoadStringOperands(ZSLCodeGenerator &g, const ZSLOperand &iFirst, const ZSLOperand &iSecond,
                        int iRegister, int *ioCounted) {
    // The first operand must be loaded before the second, which overwrites edi while stack
    // operands are still addressed through it. Callers have saved edi, and they drop the counted
    // words only after restoring it.
    switch (iFirst.kind) {
    case OPND_STACK:
        g.Emit("mov %R,[edi + %I]", iRegister, 4 * iFirst.value);
        *ioCounted += 4;
        break;
    case OPND_CONST:
        g.Emit("mov %R,%I", iRegister, iFirst.value);
        break;
    case OPND_LOCAL:
        g.Emit("mov %R,[esi + %I]", iRegister, 4 * iFirst.value);
        break;
    case OPND_GLOBAL:
        g.Emit("mov %R,[ebp + %I]", iRegister, 4 * iFirst.value);
        break;
    case OPND_REG:
        g.Emit("mov %R,%R", iRegister, iFirst.value);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
    switch (iSecond.kind) {
    case OPND_STACK:
        g.Emit("mov edi,[edi + %I]", 4 * iSecond.value);
        *ioCounted += 4;
        break;
    case OPND_CONST:
        g.Emit("mov edi,%I", iSecond.value);
        break;
    case OPND_LOCAL:
        g.Emit("mov edi,[esi + %I]", 4 * iSecond.value);
        break;
    case OPND_GLOBAL:
        g.Emit("mov edi,[ebp+%I]", 4 * iSecond.value);
        break;
    case OPND_REG:
        g.Emit("mov edi,%R", iSecond.value);
        break;
    default:
        g.MarkTranslationFailed();
        break;
    }
}

// Handles just the sizes EmitCopyBytes selects; a size of 0 emits nothing. ecx is scratch here,
// saved by the caller, and e is used only from 8 bytes up.
void EmitSmallCopy(ZSLCodeGenerator &g, int b, int c, int e, int n) {
    switch (n) {
    case 1:
        g.Emit("mov cl,[%R]", c);
        g.Emit("mov [%R],cl", b);
        break;
    case 2:
        g.Emit("mov cx,[%R]", c);
        g.Emit("mov [%R],cx", b);
        break;
    case 3:
        g.Emit("mov ecx,[%R]", c);
        g.Emit("mov [%R],cx", b);
        // The low half already went out through cx; the shift brings the third byte down into cl.
        g.Emit("shr ecx,16");
        g.Emit("mov [%R+2],cl", b);
        break;
    case 4:
        g.Emit("mov ecx,[%R]", c);
        g.Emit("mov [%R],ecx", b);
        break;
    case 8:
        g.Emit("mov ecx,[%R]", c);
        g.Emit("mov %R,[%R+4]", e, c);
        g.Emit("mov [%R],ecx", b);
        g.Emit("mov [%R+4],%R", b, e);
        break;
    case 12:
        g.Emit("mov ecx,[%R]", c);
        g.Emit("mov %R,[%R+4]", e, c);
        g.Emit("mov [%R],ecx", b);
        g.Emit("mov ecx,[%R+8]", c);
        g.Emit("mov [%R+4],%R", b, e);
        g.Emit("mov [%R+8],ecx", b);
        break;
    case 16:
        g.Emit("mov ecx,[%R]", c);
        g.Emit("mov %R,[%R+4]", e, c);
        g.Emit("mov [%R],ecx", b);
        g.Emit("mov [%R+4],%R", b, e);
        g.Emit("mov ecx,[%R+8]", c);
        g.Emit("mov %R,[%R+12]", e, c);
        g.Emit("mov [%R+8],ecx", b);
        g.Emit("mov [%R+12],%R", b, e);
        break;
    default:
        break;
    }
}

// The entries are destination, source and constant size from the bottom up, and the destination
// address is the result.
void EmitCopyBytes(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 3);
    g.KeepPendingLoads(3);
    ZSLOperand n = s.Peek(-1);
    ZSLOperand src = s.Peek(-2);
    ZSLOperand dst = s.Peek(-3);
    if (!RequireConst(g, n) || n.value < 0)
        return;
    const int count = n.value;
    int counted = 0;
    // Sizes 0 to 4, 8, 12 and 16 are copied by plain moves; others, such as 6 or 20, go through
    // the string instructions.
    if (count <= 16 && (count % 4 == 0 || count < 4)) {
        s.EnsureRegisters(1 + LoadCount(dst) + LoadCount(src), &n, &src, &dst);
        const int b = TakeRegister(g, dst, &counted);
        s.Lock(b, TRUE);
        const int c = TakeRegister(g, src, &counted);
        s.Lock(c, TRUE);
        g.Emit("push ecx");
        DropCounted(g, counted, "sub\tedi,%I");
        // b and c are still locked, so the scratch register e differs from both.
        const int e = s.Allocate(REG_TEMP);
        s.Lock(b, FALSE);
        s.Lock(c, FALSE);
        EmitSmallCopy(g, b, c, e, count);
        g.Emit("pop ecx");
        s.Release(c);
        s.Release(e);
        s.Pop(3);
        s.PushRegister(b);
        return;
    }
    s.EnsureRegisters(1, &n, &src, &dst);
    g.Emit("push\t\tecx");
    g.Emit("push\t\tesi");
    g.Emit("push\t\tedi");
    g.Emit("mov ecx,%I", count);
    const int r = s.Allocate(REG_HELD);
    LoadStringOperands(g, src, dst, r, &counted);
    // The full count is kept for the tail, as the word copy uses ecx up. For 10 bytes, 10 >> 2 = 2
    // words are moved, then 10 & 3 = 2 bytes.
    if (count % 4 != 0)
        g.Emit("push\t\tecx");
    g.Emit("mov\t\tesi,%R", r);
    // The destination is saved as the result before movsd advances edi. esi is likewise loaded
    // only now, because the operands may be locals addressed through it.
    g.Emit("mov\t\t%R,edi", r);
    g.Emit("shr      ecx,2");
    g.Emit("rep");
    g.Emit("movsd");
    if (count % 4 != 0) {
        g.Emit("pop\tecx");
        g.Emit("and  ecx,3");
        g.Emit("rep");
        g.Emit("movsb");
    }
    g.Emit("pop\tedi");
    g.Emit("pop\tesi");
    g.Emit("pop\tecx");
    // The consumed words can be dropped only now that edi is the run-time stack pointer again.
    DropCounted(g, counted, "sub\tedi,%I");
    s.Pop(3);
    s.PushRegister(r);
}

// Gives 1 when the n bytes at both addresses are equal, else 0. A logical not that follows
// directly is merged by using the opposite set instruction, and is skipped at the end.
void EmitCompareBytes(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    SpillFpu(g, 3);
    ZSLOperand n = s.Peek(-1);
    ZSLOperand b = s.Peek(-2);
    ZSLOperand a = s.Peek(-3);
    if (!RequireConst(g, n) || n.value < 0)
        return;
    const BOOL negated = g.MergeableNext() == ZSLOP_NOT_I;
    const char *set = negated ? "setnz %R" : "setz %R";
    const int count = n.value;
    int counted = 0;
    int r = -1;
    if (count == 4) {
        s.EnsureRegisters(1 + LoadCount(a) + LoadCount(b), &n, &b, &a);
        const int p = TakeRegister(g, a, &counted);
        s.Lock(p, TRUE);
        const int q = TakeRegister(g, b, &counted);
        s.Lock(q, TRUE);
        DropCounted(g, counted, "sub\tedi,%I");
        r = s.Allocate(REG_TEMP);
        s.Lock(p, FALSE);
        s.Lock(q, FALSE);
        // setz writes only the low byte, so the register is cleared first. This has to come before
        // the cmp because xor changes the flags.
        g.Emit("xor %R,%R", r, r);
        g.Emit("mov %R,[%R]", q, q);
        g.Emit("cmp %R,[%R]", q, p);
        g.Emit(set, r);
        s.Release(p);
        s.Release(q);
    } else {
        s.EnsureRegisters(1, &n, &b, &a);
        g.Emit("push\t\tecx");
        g.Emit("push\t\tesi");
        g.Emit("push\t\tedi");
        g.Emit("mov ecx,%I", count);
        r = s.Allocate(REG_HELD);
        LoadStringOperands(g, a, b, r, &counted);
        if (count % 4 != 0)
            g.Emit("push\t\tecx");
        g.Emit("mov\t\tesi,%R", r);
        g.Emit("xor\t\t%R,%R", r, r);
        // For sizes below 4 the shift yields 0 and sets the zero flag, and the repeat compares
        // nothing. The words then count as equal and the tail decides; for size 0 the result is
        // equal.
        g.Emit("shr      ecx,2");
        g.Emit("rep");
        g.Emit("cmpsd");
        if (count % 4 == 0) {
            g.Emit(set, r);
        } else {
            // The remaining bytes count only when the words were equal: r
            // becomes -1 then, and the byte count n mod 4 (else 0, and the
            // flags stay "different" for the byte comparison that does
            // nothing).
            g.Emit("setz %R", r);
            // The count popped here is replaced two instructions later; the pop keeps the
            // processor stack balanced and leaves ecx free.
            g.Emit("pop\tecx");
            g.Emit("neg\t %R", r);
            g.Emit("mov ecx,%R", r);
            g.Emit("and %R,%I", Stack::kEcx, count % 4);
            g.Emit("cmp\t %R,%I", r, -1);
            g.Emit("rep");
            g.Emit("cmpsb");
            g.Emit(set, r);
            // set changes only the low byte of r, which held -1 or 0 before, so the upper bits
            // must be cleared to leave 0 or 1.
            g.Emit("and %R,%I", r, 1);
        }
        g.Emit("pop\tedi");
        g.Emit("pop\tesi");
        g.Emit("pop\tecx");
        DropCounted(g, counted, "sub\tedi,%I");
    }
    s.Pop(3);
    s.PushRegister(r);
    if (negated)
        g.SkipNext();
}

void EmitAddress(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    ZSLOperand i = s.Peek(-1);
    if (!RequireConst(g, i))
        return;
    const BOOL local = iOperation == ZSLOP_ADDR_LOCAL;
    s.EnsureRegisters(1, &i);
    const int r = s.Allocate(REG_TEMP);
    // Even word 0's address is a register of its own: templates change
    // their operand's register in place, which must never be ebp or esi.
    if (i.value == 0)
        g.Emit(local ? "mov %R,esi" : "mov %R,ebp", r);
    else
        g.Emit(local ? "lea %R,[esi + %I]" : "lea %R,[ebp + %I]", r, 4 * i.value);
    s.Pop(1);
    // The entry also records which local or global word the address refers to.
    s.PushAddress(r, Stack::WordTag(!local, i.value));
}

void EmitJumpAlways(ZSLCodeGenerator &g, int) {
    const ZSLOperand t = g.Operands().Peek(-1);
    if (!RequireConst(g, t))
        return;
    g.Operands().Pop(1);
    // Values held in registers or on the x87 stack must be on the run-time stack before control
    // leaves, since the code at the target cannot know this image.
    g.FlushAll();
    g.EmitJump("jmp 0x12345678", t.value);
}

void EmitConditionalJump(ZSLCodeGenerator &g, int iOperation) {
    Stack &s = g.Operands();
    const ZSLOperand t = s.Peek(-1);
    if (!RequireConst(g, t))
        return;
    const BOOL ifTrue = iOperation == ZSLOP_JUMP_IF_TRUE;
    // What lies below the condition goes first, so that an x87 condition
    // is the only x87 value left, on ST0.
    g.FlushBelow(2);
    const ZSLOperand c = s.Peek(-2);
    s.Pop(2);
    g.FlushAll();
    switch (c.kind) {
    // A constant condition is decided during translation: either an unconditional jump or no code
    // at all. The flush has been done in both cases.
    case OPND_CONST:
        if ((c.value != 0) == ifTrue)
            g.EmitJump("jmp 0x12345678", t.value);
        return;
    case OPND_FPU:
        // ftst reports a zero value in bit 0x4000 of the status word, so jz jumps when the value
        // is not zero. fcomp serves to pop it. Everything is flushed, so eax is free.
        if (ifTrue) {
            g.Emit("ftst");
            g.Emit("fnstsw ax");
            g.Emit("fcomp");
            g.Emit("and eax,%I", 0x4000);
        } else {
            // The float's bits are tested as an integer, using the free word just above the
            // run-time stack top as a passage. Here jz jumps when all the bits are zero.
            g.Emit("fstp [edi]");
            g.Emit("mov eax,[edi]");
            g.Emit("and eax,eax");
        }
        g.EmitJump("jz 0x12345678", t.value);
        return;
    default: {
        const int r = TakeTop(g, c);
        g.Emit("and %R,%R", r, r);
        g.EmitJump(ifTrue ? "jnz 0x12345678" : "jz 0x12345678", t.value);
        s.Release(r);
        return;
    }
    }
}

void EmitCase(ZSLCodeGenerator &g, int) {
    Stack &s = g.Operands();
    const ZSLOperand t = s.Peek(-1);
    const ZSLOperand v = s.Peek(-2);
    if (!RequireConst(g, t) || !RequireConst(g, v))
        return;
    s.Pop(2);
    // The flush comes before the comparison, because code it emits between cmp and je could change
    // the flags.
    g.FlushAll();
    g.Emit("cmp [ecx+%I],%I", ZSL_MACHINE_SWITCH_OFFSET, v.value);
    g.EmitJump("je 0x12345678", t.value);
}

void EmitReturn(ZSLCodeGenerator &g, int) {
    // Results must be on the run-time stack when the code returns, as the caller has no knowledge
    // of this image.
    g.FlushAll();
    g.Emit("ret");
}

} // namespace

// The table is indexed by operation and must reach every code set here; other entries are left
// alone. Where several operations share a template, it tells them apart by the operation it is
// passed.
void ZSLFillDataTemplates(ZSLTemplate *ioTable) {
    ioTable[ZSLOP_STORE] = ioTable[ZSLOP_STORE_CHAR] = EmitStore;
    ioTable[ZSLOP_LOAD_LOCAL] = ioTable[ZSLOP_LOAD_GLOBAL] = EmitLoadVariable;
    ioTable[ZSLOP_STORE_LOCAL] = ioTable[ZSLOP_COPY_LOCAL] = ioTable[ZSLOP_COPY_GLOBAL_LOCAL] =
        EmitArgumentStore;
    ioTable[ZSLOP_POP] = EmitPop;
    ioTable[ZSLOP_LOAD_INDIRECT] = EmitLoadIndirect;
    ioTable[ZSLOP_LOAD_AT] = EmitLoadAt;
    ioTable[ZSLOP_SWAP] = EmitSwap;
    ioTable[ZSLOP_DUP_BLOCK] = EmitDuplicateBlock;
    ioTable[ZSLOP_REPEAT] = EmitRepeat;
    ioTable[ZSLOP_SWITCH] = EmitSwitch;
    ioTable[ZSLOP_BIND_LOCAL] = ioTable[ZSLOP_BIND_GLOBAL] = EmitBind;
    ioTable[ZSLOP_TEMP] = EmitTemporary;
    ioTable[ZSLOP_LOAD_BLOCK] = EmitLoadBlock;
    ioTable[ZSLOP_COPY_BYTES] = EmitCopyBytes;
    ioTable[ZSLOP_COMPARE_BYTES] = EmitCompareBytes;
    ioTable[ZSLOP_ADDR_LOCAL] = ioTable[ZSLOP_ADDR_GLOBAL] = EmitAddress;
    ioTable[ZSLOP_JUMP] = EmitJumpAlways;
    ioTable[ZSLOP_JUMP_IF_TRUE] = ioTable[ZSLOP_JUMP_IF_FALSE] = EmitConditionalJump;
    ioTable[ZSLOP_CASE] = EmitCase;
    ioTable[ZSLOP_HALT] = ioTable[ZSLOP_RETURN] = EmitReturn;
}
