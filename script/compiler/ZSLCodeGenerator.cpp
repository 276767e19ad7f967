#include "script/compiler/ZSLCodeGenerator.h"

#include "foundation/system/YxProcessor.h"
#include "script/compiler/ZSLCodeGenerator_internal.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"

#include <cstring>

using namespace zslgen;

namespace {

constexpr ZMDWORD kConditionalMoves = 0x8000;
constexpr int kFunctionAlignment = 8;

// Bound-call forms: 78 to 83 leave the arguments to the caller, 84 to 89
// to the callee; each half holds plain functions and methods, each without
// a result, with an int and with a float result.
int BoundForm(int iOperation) {
    return (iOperation - ZSLOP_NATIVE) % 6;
}
BOOL IsMethod(int iOperation) {
    return BoundForm(iOperation) >= 3;
}
int BoundResult(int iOperation) {
    return BoundForm(iOperation) % 3;
}

void EmitNothing(ZSLCodeGenerator &, int) {}

void EmitCallTemplate(ZSLCodeGenerator &ioGenerator, int iOperation) {
    ioGenerator.EmitScriptCall(iOperation);
}

void EmitBoundCallTemplate(ZSLCodeGenerator &ioGenerator, int iOperation) {
    ioGenerator.EmitBoundCall(iOperation);
}

} // namespace

ZSLCodeGenerator::ZSLCodeGenerator() : m_Operands(*this) {
    m_Operands.Reset();
}

ZSLCodeGenerator::~ZSLCodeGenerator() = default;

void ZSLCodeGenerator::InitTemplates() {
    for (ZSLTemplate &entry : m_Templates)
        entry = EmitNothing;
    ZSLFillDataTemplates(m_Templates);
    ZSLFillArithmeticTemplates(m_Templates);
    for (int operation = ZSLOP_CALL; operation <= ZSLOP_FREE_FRAME; ++operation)
        m_Templates[operation] = EmitCallTemplate;
    for (int operation = ZSLOP_NATIVE; operation <= ZSLOP_NATIVE_STD_METHOD_FLOAT; ++operation)
        m_Templates[operation] = EmitBoundCallTemplate;
}

void ZSLCodeGenerator::BuildInstructions(const XArray<ZMDWORD> &iCode) {
    const int size = iCode.Size();
    XArray<BYTE> flags;
    flags.Resize(size);
    memset(flags.Begin(), 0, static_cast<size_t>(size));
    for (int position = 0; position < size;) {
        const int operation = static_cast<int>(iCode[position] & 0xFFFF);
        const int count = static_cast<int>(iCode[position] >> 16);
        const BOOL jump = operation >= ZSLOP_JUMP && operation <= ZSLOP_CASE;
        if (count > 0 && position + count < size && jump && iCode[position + count] < ZMDWORD(size))
            flags[static_cast<int>(iCode[position + count])] |= ZSL_INSTRUCTION_JUMP_TARGET;
        position += 1 + count;
    }
    const XArray<int> &starts = m_Program->GetFunctionStarts();
    for (int i = 0; i < starts.Size(); ++i)
        if (starts[i] >= 0 && starts[i] < size)
            flags[starts[i]] |= ZSL_INSTRUCTION_FUNCTION_START;
    m_Instructions.Resize(0);
    for (int position = 0; position < size;) {
        const int count = static_cast<int>(iCode[position] >> 16);
        const int operation = static_cast<int>(iCode[position] & 0xFFFF);
        if (position + count >= size || operation >= ZSLOP_COUNT) {
            // Word code that ends inside an operation, or an unknown one.
            MarkTranslationFailed();
            return;
        }
        m_Instructions.PushBack(ZSLInstruction{&iCode[position], operation, count, flags[position]});
        position += 1 + count;
    }
}

void ZSLCodeGenerator::TranslateInstructions(const XArray<ZMDWORD> &iCode, XArray<int> &ioMap) {
    for (m_Cursor = 0; m_Cursor < m_Instructions.Size() && !TranslationFailed(); ++m_Cursor) {
        const ZSLInstruction &instruction = m_Instructions[m_Cursor];
        const int position = static_cast<int>(instruction.word - iCode.Begin());
        // Paths meet at targets and starts: no copy of a word crosses them.
        if (instruction.flags != 0)
            m_Operands.DropCopy();
        if (instruction.flags & ZSL_INSTRUCTION_JUMP_TARGET)
            FlushAll();
        if (instruction.flags & ZSL_INSTRUCTION_FUNCTION_START) {
            Align(kFunctionAlignment);
            m_Program->SetFunctionOffset(position, CodeSize());
        }
        ioMap[position] = CodeSize();
        for (int k = 1; k <= instruction.operandCount; ++k)
            m_Operands.PushConst(static_cast<int>(instruction.word[k]));
        if (!KeepsCopy(instruction.operation))
            m_Operands.DropCopy();
        m_Templates[instruction.operation](*this, instruction.operation);
    }
}

void ZSLCodeGenerator::Generate(ZSLProgram &ioProgram) {
    const XArray<ZMDWORD> &code = ioProgram.GetCode();
    if (code.Size() == 0)
        return;
    m_Program = &ioProgram;
    m_Fcomip = (YxGetProcessorFeatures() & kConditionalMoves) != 0;
    m_ExitPosition = code.Size();
    m_ExitUsed = FALSE;
    Reset();
    m_Operands.Reset();
    BuildInstructions(code);
    Emit("mov edi,[ecx + %I]", ZSL_MACHINE_STACK_TOP_OFFSET);
    Emit("mov esi,[ecx + %I]", ZSL_MACHINE_FRAME_OFFSET);
    Emit("mov ebp,[ecx + %I]", ZSL_MACHINE_DATA_OFFSET);
    XArray<int> map;
    map.Resize(code.Size() + 1);
    memset(map.Begin(), 0, sizeof(int) * static_cast<size_t>(map.Size()));
    TranslateInstructions(code, map);
    if (m_ExitUsed) {
        // A call that would overflow the data area ends the run as the
        // interpreter does, from whatever depth.
        map[m_ExitPosition] = CodeSize();
        Emit("mov [ecx+%I],%I", ZSL_MACHINE_STATE_OFFSET, static_cast<int>(ZSL_STATE_DATA_EXHAUSTED));
        Emit("mov esp,[ecx + %I]", ZSL_MACHINE_NATIVE_STACK_OFFSET);
        Emit("ret");
    }
    ApplyFixups(map.Begin(), map.Size());
    m_Operands.Reset();
    m_Instructions.Resize(0);
    if (!TranslationFailed())
        ioProgram.SetMachineCode(CodeStart(), CodeSize());
    m_Program = nullptr;
}

int ZSLCodeGenerator::MergeableNext() const {
    if (m_Cursor + 1 >= m_Instructions.Size())
        return -1;
    const ZSLInstruction &next = m_Instructions[m_Cursor + 1];
    return next.flags == 0 ? next.operation : -1;
}

int ZSLCodeGenerator::NextJumpTarget() const {
    const ZSLInstruction &next = m_Instructions[m_Cursor + 1];
    return next.operandCount > 0 ? static_cast<int>(next.word[next.operandCount]) : -1;
}

BOOL ZSLCodeGenerator::EmitLine(const char *iLine) {
    const BOOL emitted = ZSLEmitter::EmitLine(iLine);
    if (!emitted)
        MarkTranslationFailed();
    return emitted;
}

BOOL ZSLCodeGenerator::UpdatesCopy() const {
    const ZSLOperand value = m_Operands.Peek(-1);
    const ZSLOperand address = m_Operands.Peek(-2);
    return MergeableNext() == ZSLOP_POP && IsFpu(value) && IsRegister(address) && address.spare != 0 &&
           address.spare == m_Operands.CopyTag();
}

// Operations that write no memory a copy of a word may stand for and keep
// to the straight line of code; and the float update of the copied word.
BOOL ZSLCodeGenerator::KeepsCopy(int iOperation) const {
    switch (iOperation) {
    case 0:
    case ZSLOP_NOP:
    case ZSLOP_LOAD_LOCAL:
    case ZSLOP_LOAD_GLOBAL:
    case ZSLOP_POP:
    case ZSLOP_ADDR_LOCAL:
    case ZSLOP_ADDR_GLOBAL:
    case ZSLOP_ADD_F:
    case ZSLOP_SUB_F:
    case ZSLOP_MUL_F:
    case ZSLOP_DIV_F:
    case ZSLOP_NEG_F:
    case ZSLOP_INT_TO_FLOAT:
        return TRUE;
    case ZSLOP_ADD_ASSIGN_F:
    case ZSLOP_SUB_ASSIGN_F:
    case ZSLOP_MUL_ASSIGN_F:
    case ZSLOP_DIV_ASSIGN_F:
        return UpdatesCopy();
    default:
        return FALSE;
    }
}

void ZSLCodeGenerator::FlushAll() {
    m_Operands.DropCopy();
    m_Operands.Flush(ZSLOperandStack::kAll);
    // Also drops a register's copy of the ring index when nothing was left
    // to flush: paths that meet here need not share it.
    m_Operands.Reset();
}

void ZSLCodeGenerator::FlushBelow(int iKeep) {
    m_Operands.Flush(m_Operands.Size() - iKeep);
}

void ZSLCodeGenerator::KeepPendingLoads(int iOperands) {
    int count = 0;
    for (int i = 0; i < m_Operands.Size() - iOperands; ++i) {
        const int kind = m_Operands.Peek(i - m_Operands.Size()).kind;
        if (kind == OPND_LOCAL || kind == OPND_GLOBAL)
            count = i + 1;
    }
    m_Operands.Flush(count);
}

void ZSLCodeGenerator::EmitJump(const char *iPattern, int iTarget) {
    if (iTarget < 0) {
        MarkTranslationFailed();
        return;
    }
    if (Emit(iPattern))
        AddFixup(iTarget);
}

void ZSLCodeGenerator::EmitFrameCheck() {
    Emit("cmp esi,[ecx + %I]", ZSL_MACHINE_FRAME_LIMIT_OFFSET);
    EmitJump("ja 0x12345678", m_ExitPosition);
    m_ExitUsed = TRUE;
}

void ZSLCodeGenerator::EmitFarTarget(const ZMDWORD *iWord) {
    ZSLProgram *target = reinterpret_cast<ZSLProgram *>(iWord[2]);
    const ZMDWORD address = iWord[3];
    if (!target) {
        MarkTranslationFailed();
        return;
    }
    const ZMDWORD base = static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(target->GetCode().Begin()));
    const int position = static_cast<int>((address - base) / 4);
    const void *function = target->GetFunctionAddress(position);
    if (function) {
        Emit("mov eax,%I", static_cast<int>(reinterpret_cast<uintptr_t>(function)));
        return;
    }
    Emit("mov eax,0x12345678");
    m_Program->AddLink(ZSLProgramLink{target, position, CodeSize() - 4});
}

void ZSLCodeGenerator::EmitScriptCall(int iOperation) {
    const ZSLInstruction &instruction = m_Instructions[m_Cursor];
    const int count = iOperation == ZSLOP_CALL ? 2 : iOperation == ZSLOP_CALL_FAR ? 3 : 1;
    const ZSLOperand extent = m_Operands.Peek(-count);
    const ZSLOperand target = m_Operands.Peek(-1);
    if (instruction.operandCount != count || !IsConst(extent)) {
        MarkTranslationFailed();
        return;
    }
    m_Operands.Pop(count);
    if (iOperation == ZSLOP_FREE_FRAME) {
        // Frame words still to be read belong to the frame being left.
        KeepPendingLoads(0);
        if (extent.value != 0)
            Emit("sub esi,%I", 4 * extent.value);
        return;
    }
    FlushAll();
    if (iOperation == ZSLOP_CALL_FAR)
        EmitFarTarget(instruction.word);
    if (extent.value != 0)
        Emit("add esi,%I", 4 * extent.value);
    EmitFrameCheck();
    if (iOperation == ZSLOP_CALL)
        EmitJump("call 0x12345678", target.value);
    else
        Emit("call eax");
}

BOOL ZSLCodeGenerator::IsVirtualCallThunk(const void *iFunction, int *oSlot) {
    static const BYTE kTableJump[4] = {0x8B, 0x01, 0xFF, 0xA0};
    const BYTE *jump = static_cast<const BYTE *>(iFunction);
    if (!jump || jump[0] != 0xE9)
        return FALSE;
    int displacement = 0;
    memcpy(&displacement, jump + 1, sizeof displacement);
    const BYTE *stub = jump + 5 + displacement;
    if (memcmp(stub, kTableJump, sizeof kTableJump) != 0)
        return FALSE;
    int offset = 0;
    memcpy(&offset, stub + 4, sizeof offset);
    if (oSlot)
        *oSlot = offset / 4;
    return TRUE;
}

// Plain functions go to ecx; methods keep the function (or, called through
// the table, the object's table) in a register and the object in ecx.
void ZSLCodeGenerator::LoadBoundFunction(BOOL iMethod, const void *iFunction, int *oRegister, int *oSlot,
                                         int *ioCounted) {
    const int function = static_cast<int>(reinterpret_cast<uintptr_t>(iFunction));
    *oRegister = -1;
    *oSlot = -1;
    if (!iMethod) {
        Emit("mov ecx,%I", function);
        return;
    }
    const int r = m_Operands.Allocate(REG_TEMP);
    *oRegister = r;
    const BOOL table = IsVirtualCallThunk(iFunction, oSlot);
    if (!table)
        Emit("mov %R,%I", r, function);
    const ZSLOperand object = m_Operands.Peek(-1);
    switch (object.kind) {
    case OPND_STACK:
        Emit("mov ecx,[edi+%I]", 4 * object.value);
        *ioCounted += 4;
        break;
    case OPND_CONST:
        Emit("mov ecx,%I", object.value);
        break;
    case OPND_LOCAL:
        Emit("mov ecx,[esi+%I]", 4 * object.value);
        break;
    case OPND_GLOBAL:
        Emit("mov ecx,[ebp+%I]", 4 * object.value);
        break;
    case OPND_REG:
        Emit("mov ecx,%R", object.value);
        break;
    default:
        MarkTranslationFailed();
        break;
    }
    if (table)
        Emit("mov %R,[ecx]", r);
}

// Pushes the arguments below the top iBelow entries, last first, so that
// the first ends at [esp]; returns the run-time stack bytes they occupied.
int ZSLCodeGenerator::PushBoundArguments(int iCount, int iBelow) {
    int counted = 0;
    for (int k = iCount; k >= 1; --k) {
        ZSLOperand argument = m_Operands.Peek(-(iCount - k + 1) - iBelow);
        switch (argument.kind) {
        case OPND_STACK:
            Emit("push [edi+%I]", 4 * argument.value);
            counted += 4;
            break;
        case OPND_CONST:
            Emit("push %I", argument.value);
            break;
        case OPND_LOCAL:
            Emit("push [esi+%I]", 4 * argument.value);
            break;
        case OPND_GLOBAL:
            Emit("push [ebp+%I]", 4 * argument.value);
            break;
        case OPND_REG:
            Emit("push %R", argument.value);
            break;
        case OPND_FPU:
            // Room first: nothing may be written below esp, where a signal
            // handler may run.
            m_Operands.FpuToTop(argument);
            Emit("sub esp,4");
            Emit("fstp [esp]");
            m_Operands.FpuPopForCall();
            break;
        default:
            MarkTranslationFailed();
            break;
        }
    }
    return counted;
}

void ZSLCodeGenerator::EmitBoundCall(int iOperation) {
    const ZSLOperand count = m_Operands.Peek(-2);
    const ZSLOperand function = m_Operands.Peek(-1);
    if (!IsConst(count) || !IsConst(function) || count.value < 0) {
        MarkTranslationFailed();
        return;
    }
    m_Operands.Pop(2);
    const BOOL method = IsMethod(iOperation);
    const void *pointer = reinterpret_cast<const void *>(static_cast<uintptr_t>(ZMDWORD(function.value)));
    if (method)
        m_Operands.EnsureRegisters(1);
    // Bound functions compute under the caller's control word.
    Emit("fldcw [ecx + %I]", ZSL_MACHINE_HOST_CONTROL_OFFSET);
    Emit("push ecx");
    int r = -1;
    int slot = -1;
    int counted = 0;
    LoadBoundFunction(method, pointer, &r, &slot, &counted);
    counted += PushBoundArguments(count.value, method ? 1 : 0);
    m_Operands.Pop(count.value + (method ? 1 : 0));
    m_Operands.Flush(ZSLOperandStack::kAll);
    if (!method)
        Emit("call ecx");
    else if (slot >= 0)
        Emit("call [%R + %I]", r, 4 * slot);
    else
        Emit("call %R", r);
    m_Operands.Reset();
    if (iOperation <= ZSLOP_NATIVE_METHOD_FLOAT && count.value > 0)
        Emit("add esp,%I", 4 * count.value);
    DropCounted(*this, counted);
    Emit("pop ecx");
    Emit("fldcw [ecx + %I]", ZSL_MACHINE_SCRIPT_CONTROL_OFFSET);
    const int result = BoundResult(iOperation);
    if (result == 2) {
        m_Operands.PushFpu();
    } else if (result == 1) {
        const int next = MergeableNext();
        if (next == ZSLOP_SHORT_TO_INT || next == ZSLOP_CHAR_TO_INT) {
            Emit(next == ZSLOP_SHORT_TO_INT ? "movsx eax,ax" : "movsx eax,al");
            SkipNext();
        }
        m_Operands.PushRegister(ZSLOperandStack::kEax);
    }
}
