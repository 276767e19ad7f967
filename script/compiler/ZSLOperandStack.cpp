/*
 * Models, while code is being translated, where each operand will live at run time, and emits the
 * moves that keep the machine in step with that model. Pushing and popping mostly change the model
 * alone; the Load methods, Flush and the x87 exchanges produce instructions. Entries, register
 * states, x87 depths and the kept copy describe one machine, so a step that moves a value has to
 * update them together. When room runs out, EnsureRegisters, EnsureFpu and FreeRegisters work out
 * how many of the oldest entries must go and hand that count to Flush.
 */
#include "script/compiler/ZSLOperandStack.h"

#include "foundation/log/YxLogger.h"

namespace {

constexpr int kInitialCapacity = 20;
constexpr int kRingIndexUse = 0xf00;
// Leaves out the ring index bits: a register that only caches the ring index counts as usable,
// since the value can be read from the machine again. A locked one, 0x8200, still tests busy
// through 0x8000.
constexpr int kBusyBits = 0xf0ff;
// One of the eight x87 registers always stays outside this limit.
constexpr int kMaxFpuValues = 7;

BOOL IsWorkingRegister(int r) {
    return r == ZSLOperandStack::kEax || r == ZSLOperandStack::kEdx || r == ZSLOperandStack::kEbx;
}

// Registers a template may be given: ecx is among them only when a template
// released it from its reserved state.
BOOL IsAllocatable(int r) {
    return r >= ZSLOperandStack::kEax && r <= ZSLOperandStack::kEbx;
}

void DebugOutput(const char *iText) {
    // Kept across calls so that the category is registered and the listener attached only once, as
    // long as registration yields a positive number.
    static int category = 0;
    YxLogger *logger = YxLogger::Instance();
    if (category <= 0) {
        category = logger->RegisterCategory(ZSL_CODE_GENERATOR_LOG_CATEGORY);
        logger->AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", category);
    }
    logger->SetSource(category, YXLOG_DEBUG, __LINE__, __FILE__)->Report("%s", iText);
}

} // namespace

ZSLOperandStack::ZSLOperandStack(ZSLEmitter &iEmitter) : m_Emitter(iEmitter) {
    Reset();
}

// Everything but eax, edx and ebx becomes reserved. A kept copy survives this, so it still counts
// as one x87 value.
void ZSLOperandStack::ResetRegisters() {
    for (int r = 0; r < 8; ++r)
        m_Registers[r] = IsWorkingRegister(r) ? REG_FREE : REG_RESERVED;
    m_FpuCount = HasCopy() ? 1 : 0;
}

void ZSLOperandStack::Reset() {
    // The copy has to go before ResetRegisters runs, which would otherwise count it as an occupied
    // x87 place.
    m_Copy = ZSLOperand{OPND_STACK, 0, 0};
    m_Entries.Reserve(kInitialCapacity);
    m_Entries.Resize(0);
    ResetRegisters();
}

ZSLOperand ZSLOperandStack::Peek(int iPosition) const {
    const int index = Size() + iPosition;
    // With two entries, Peek(-3) gives index -1: the word just under the run-time top, which the
    // loaders address as [edi-4].
    if (iPosition >= 0 || index < 0)
        return ZSLOperand{OPND_STACK, index, 0};
    return m_Entries[index];
}

void ZSLOperandStack::ShiftFpu(int iDelta, const ZSLOperand *iExcept) {
    for (ZSLOperand *entry = m_Entries.Begin(); entry != m_Entries.End(); ++entry)
        if (entry->kind == OPND_FPU && entry != iExcept)
            entry->value += iDelta;
    if (HasCopy() && &m_Copy != iExcept)
        m_Copy.value += iDelta;
}

// Emits nothing. Each remaining x87 depth drops by one, which is right only if the generated code
// takes the popped value off ST0. An OPND_FPU_POPPED entry changes no count here, because
// FpuPopForCall has already done so.
void ZSLOperandStack::Pop(int iCount) {
    for (int i = 0; i < iCount && Size() > 0; ++i) {
        const ZSLOperand entry = m_Entries.PopBack();
        if (entry.kind == OPND_REG && IsWorkingRegister(entry.value)) {
            m_Registers[entry.value] = REG_FREE;
        } else if (entry.kind == OPND_FPU) {
            --m_FpuCount;
            ShiftFpu(-1, nullptr);
        }
    }
}

void ZSLOperandStack::Push(int iKind, int iValue) {
    m_Entries.PushBack(ZSLOperand{iKind, iValue, 0});
}

void ZSLOperandStack::PushRegister(int iRegister) {
    // Other registers, such as ebp, can be pushed too but keep their reserved state, and popping
    // them does not free them.
    if (IsWorkingRegister(iRegister))
        m_Registers[iRegister] = REG_HELD;
    Push(OPND_REG, iRegister);
}

void ZSLOperandStack::PushAddress(int iRegister, int iWord) {
    PushRegister(iRegister);
    m_Entries[Size() - 1].spare = iWord;
}

void ZSLOperandStack::PushFpu() {
    // Shifting comes before the push so that the new entry stays at depth 0 while the older ones
    // sink by one.
    ShiftFpu(1, nullptr);
    Push(OPND_FPU, 0);
    ++m_FpuCount;
}

BOOL ZSLOperandStack::IsUsable(int iRegister) const {
    return (m_Registers[iRegister & 7] & kBusyBits) == 0;
}

int ZSLOperandStack::Allocate(int iUse) {
    // A register already caching this index is returned as it is, which saves the load emitted
    // below.
    if (iUse & kRingIndexUse)
        for (int r = kEax; r <= kEbx; ++r)
            if (m_Registers[r] == iUse)
                return r;
    int taken = -1;
    for (int r = kEax; r <= kEbx && taken < 0; ++r)
        if (m_Registers[r] == REG_FREE)
            taken = r;
    // A register that only keeps a copy of the ring index gives it up.
    for (int r = kEax; r <= kEbx && taken < 0; ++r)
        if ((m_Registers[r] & kRingIndexUse) && !(m_Registers[r] & REG_LOCKED))
            taken = r;
    if (taken < 0) {
        // FlushEntry asks for a scratch register and can fall back on ecx, so failing there is
        // normal. For any other use the whole translation is marked as failed.
        if (iUse != REG_SCRATCH) {
            DebugOutput("Warning no free register found...");
            m_Emitter.MarkTranslationFailed();
        }
        return -1;
    }
    m_Registers[taken] = iUse;
    if (iUse == REG_TEMP_INDEX)
        m_Emitter.Emit("mov %R,[ecx + %I]", taken, ZSL_MACHINE_RING_INDEX_OFFSET);
    return taken;
}

void ZSLOperandStack::Release(int iRegister) {
    if (IsWorkingRegister(iRegister))
        m_Registers[iRegister] = REG_FREE;
}

// Locking even a free register makes its state 0x8000, which differs from REG_FREE, so Allocate
// passes it over. Unlocking clears that bit alone and leaves a reserved register reserved.
void ZSLOperandStack::Lock(int iRegister, BOOL iOn) {
    if (iRegister < 0 || iRegister > 7)
        return;
    if (iOn)
        m_Registers[iRegister] |= REG_LOCKED;
    else
        m_Registers[iRegister] &= ~REG_LOCKED;
}

int ZSLOperandStack::CountFree() const {
    int count = 0;
    for (int r = kEax; r <= kEbx; ++r)
        count += IsUsable(r) ? 1 : 0;
    return count;
}

void ZSLOperandStack::Store(const char *iAtTop, const char *iAtOffset, int iOffset, int iValue) {
    if (iOffset == 0)
        m_Emitter.Emit(iAtTop, iValue);
    else
        m_Emitter.Emit(iAtOffset, iOffset, iValue);
}

void ZSLOperandStack::FlushEntry(int iIndex, int iOffset, BOOL &ioEcxSaved) {
    ZSLOperand &entry = m_Entries[iIndex];
    switch (entry.kind) {
    case OPND_CONST:
        Store("mov [edi],%I", "mov [edi + %I],%I", iOffset, entry.value);
        break;
    case OPND_LOCAL:
    case OPND_GLOBAL: {
        // The word is read now, not when it was pushed, so the entry yields whatever the word
        // holds at this point of the generated code.
        int scratch = Allocate(REG_SCRATCH);
        if (scratch < 0) {
            // ecx holds the machine pointer, so it is saved once per flush, however many entries
            // borrow it, and Flush restores it after the last store.
            if (!ioEcxSaved)
                m_Emitter.Emit("push ecx");
            ioEcxSaved = TRUE;
            scratch = kEcx;
        }
        m_Emitter.Emit(entry.kind == OPND_LOCAL ? "mov %R,[esi+%I]" : "mov %R,[ebp+%I]", scratch,
                       4 * entry.value);
        Store("mov [edi],%R", "mov [edi + %I],%R", iOffset, scratch);
        Release(scratch);
        break;
    }
    case OPND_REG:
        Store("mov [edi],%R", "mov [edi + %I],%R", iOffset, entry.value);
        Release(entry.value);
        break;
    case OPND_FPU: {
        const int depth = entry.value;
        // The value now at ST0 must be found before the exchange, since fxch moves it to this
        // entry's old depth. It may belong to another entry or to the kept copy.
        ZSLOperand *top = nullptr;
        for (ZSLOperand *other = m_Entries.Begin(); other != m_Entries.End(); ++other)
            if (other->kind == OPND_FPU && other->value == 0 && other != &entry)
                top = other;
        if (HasCopy() && m_Copy.value == 0)
            top = &m_Copy;
        if (depth != 0)
            m_Emitter.Emit("fxch %F", depth);
        // Flushing depth 2 shows the steps: the value at depth 1 becomes 0, while the old top,
        // swapped down to 2, ends at 1 after the store pops ST0. The shift alone would leave it at
        // -1.
        ShiftFpu(-1, &entry);
        if (top && depth != 0)
            top->value = depth - 1;
        m_Emitter.Emit(iOffset == 0 ? "fstp [edi]" : "fstp [edi + %I]", iOffset);
        --m_FpuCount;
        break;
    }
    // Nothing is stored for an OPND_FPU_POPPED entry, yet Flush still counts its four bytes.
    default:
        break;
    }
}

// Entries are stored in push order relative to an unmoved edi: three of them go to offsets 0, 4
// and 8, then edi advances by 12. A count above the size, such as kAll, takes everything.
void ZSLOperandStack::Flush(int iCount) {
    const int count = iCount < Size() ? iCount : Size();
    if (count <= 0)
        return;
    BOOL ecxSaved = FALSE;
    int offset = 0;
    for (int i = 0; i < count; ++i, offset += 4)
        FlushEntry(i, offset, ecxSaved);
    if (ecxSaved)
        m_Emitter.Emit("pop ecx");
    if (offset != 0)
        m_Emitter.Emit("add edi,%I", offset);
    const int kept = Size() - count;
    for (int i = 0; i < kept; ++i)
        m_Entries[i] = m_Entries[count + i];
    m_Entries.Resize(kept);
    // Emptying the stack also frees registers that a template took as temporaries or locked, so a
    // register allocated earlier cannot be relied on after such a flush.
    if (kept == 0)
        ResetRegisters();
}

// A template's copies go stale when a flush moves their entries. Those written out come back as
// OPND_STACK with a negative index.
void ZSLOperandStack::Refresh(ZSLOperand *ioTop1, ZSLOperand *ioTop2, ZSLOperand *ioTop3) const {
    ZSLOperand *copies[3] = {ioTop1, ioTop2, ioTop3};
    for (int i = 0; i < 3; ++i)
        if (copies[i])
            *copies[i] = Peek(-1 - i);
}

void ZSLOperandStack::EnsureRegisters(int iCount, ZSLOperand *ioTop1, ZSLOperand *ioTop2,
                                      ZSLOperand *ioTop3) {
    if (iCount < 1 || iCount > 3)
        return;
    const int need = iCount - CountFree();
    if (need <= 0)
        return;
    int found = 0;
    int count = 0;
    // Older entries of other kinds must go along, because the run-time stack has to stay in order.
    // If one register is missing and the entries are a constant, eax and edx, the constant and eax
    // are flushed.
    while (count < Size() && found < need) {
        const ZSLOperand &entry = m_Entries[count++];
        if (entry.kind == OPND_REG && IsAllocatable(entry.value))
            ++found;
    }
    Flush(count);
    Refresh(ioTop1, ioTop2, ioTop3);
}

void ZSLOperandStack::EnsureFpu(int iCount) {
    if (iCount < 1 || iCount > 6)
        return;
    // The copy is given up first because its word is already in memory, so no store is needed.
    // With six values including the copy and two wanted, dropping it leaves 5 + 2 = 7 and nothing
    // is flushed.
    if (m_FpuCount + iCount > kMaxFpuValues)
        DropCopy();
    const int excess = m_FpuCount + iCount - kMaxFpuValues;
    int passed = 0;
    int count = 0;
    while (count < Size() && passed < excess)
        if (m_Entries[count++].kind == OPND_FPU)
            ++passed;
    Flush(count);
}

void ZSLOperandStack::FreeRegisters(int iRegister1, int iRegister2, ZSLOperand *ioTop1, ZSLOperand *ioTop2,
                                    ZSLOperand *ioTop3) {
    if (iRegister1 < 0 || iRegister1 > 7 || iRegister2 > 7)
        return;
    const int r1 = iRegister1;
    const int r2 = iRegister2 < 0 ? r1 : iRegister2;
    BOOL usable1 = IsUsable(r1);
    BOOL usable2 = IsUsable(r2);
    int count = 0;
    // Stops at the entry that holds the last busy register. If no entry holds it, the walk runs to
    // the end and the complete flush resets the register states.
    while (!(usable1 && usable2) && count < Size()) {
        const ZSLOperand &entry = m_Entries[count++];
        if (entry.kind != OPND_REG)
            continue;
        usable1 = usable1 || entry.value == r1;
        usable2 = usable2 || entry.value == r2;
    }
    // The locks keep FlushEntry from choosing a still free r1 or r2 as its scratch register.
    Lock(r1, TRUE);
    Lock(r2, TRUE);
    Flush(count);
    Lock(r1, FALSE);
    Lock(r2, FALSE);
    Refresh(ioTop1, ioTop2, ioTop3);
}

int ZSLOperandStack::LoadInto(const char *iPattern, int iValue) {
    const int r = Allocate(REG_TEMP);
    if (r >= 0)
        m_Emitter.Emit(iPattern, r, iValue);
    return r;
}

int ZSLOperandStack::LoadFromStack(const ZSLOperand &iEntry, BOOL iPop) {
    const int r = LoadInto("mov\t%R,[edi+%I]", 4 * iEntry.value);
    if (r >= 0 && iPop)
        m_Emitter.Emit("sub edi,4");
    return r;
}

int ZSLOperandStack::LoadConst(const ZSLOperand &iEntry) {
    return LoadInto("mov\t%R,%I", iEntry.value);
}

int ZSLOperandStack::LoadLocal(const ZSLOperand &iEntry) {
    return LoadInto("mov\t%R,[esi+%I]", 4 * iEntry.value);
}

int ZSLOperandStack::LoadGlobal(const ZSLOperand &iEntry) {
    return LoadInto("mov\t%R,[ebp+%I]", 4 * iEntry.value);
}

// An OPND_REG entry yields its own register, not a new one. Stack words leave edi alone, so
// several can be loaded in a row with their indices still valid.
int ZSLOperandStack::LoadAny(const ZSLOperand &iEntry, int *ioPoppedBytes) {
    switch (iEntry.kind) {
    case OPND_STACK:
        *ioPoppedBytes += 4;
        return LoadFromStack(iEntry, FALSE);
    case OPND_CONST:
        return LoadConst(iEntry);
    case OPND_LOCAL:
        return LoadLocal(iEntry);
    case OPND_GLOBAL:
        return LoadGlobal(iEntry);
    case OPND_REG:
        return iEntry.value;
    default:
        return -1;
    }
}

// ioEntry may be a template's own copy, so the matching entry in m_Entries is updated as well.
// Other copies the template holds are not, and may show an old depth.
void ZSLOperandStack::FpuToTop(ZSLOperand &ioEntry) {
    const int depth = ioEntry.value;
    if (ioEntry.kind != OPND_FPU || depth == 0)
        return;
    m_Emitter.Emit("fxch %F", depth);
    auto exchange = [depth](ZSLOperand &ioOther) {
        if (ioOther.kind != OPND_FPU)
            return;
        if (ioOther.value == 0)
            ioOther.value = depth;
        else if (ioOther.value == depth)
            ioOther.value = 0;
    };
    for (ZSLOperand *entry = m_Entries.Begin(); entry != m_Entries.End(); ++entry)
        exchange(*entry);
    if (&ioEntry != &m_Copy)
        exchange(m_Copy);
    ioEntry.value = 0;
}

void ZSLOperandStack::FpuPopForCall() {
    ZSLOperand *top = nullptr;
    for (ZSLOperand *entry = m_Entries.Begin(); entry != m_Entries.End(); ++entry)
        if (entry->kind == OPND_FPU && entry->value == 0)
            top = entry;
    if (!top)
        return;
    // The entry stays in place so that its stack slot is still counted. Changing its kind first
    // keeps ShiftFpu from touching it.
    top->kind = OPND_FPU_POPPED;
    --m_FpuCount;
    ShiftFpu(-1, nullptr);
}

// The low bits tell the two areas apart and keep a tag from being 0: data word 3 gives 13, frame
// word 3 gives 14.
int ZSLOperandStack::WordTag(BOOL iGlobal, int iIndex) {
    // Four times the index is the byte offset: indices whose offsets agree
    // modulo 2^32 name one address.
    return static_cast<int>((static_cast<ZMDWORD>(iIndex) << 2) | (iGlobal ? 1u : 2u));
}

// Only one copy is tracked, so an earlier one must be dropped first; otherwise its x87 place stays
// counted with nothing describing it.
void ZSLOperandStack::KeepCopy(int iTag) {
    ShiftFpu(1, nullptr);
    m_Copy = ZSLOperand{OPND_FPU, 0, iTag};
    ++m_FpuCount;
}

int ZSLOperandStack::CopyDepth(int iTag) const {
    return HasCopy() && m_Copy.spare == iTag ? m_Copy.value : -1;
}

void ZSLOperandStack::DropCopy() {
    if (!HasCopy())
        return;
    FpuToTop(m_Copy);
    m_Emitter.Emit("fstp st0");
    // Cleared before the shift, so that only the entries move up into the freed place.
    m_Copy = ZSLOperand{OPND_STACK, 0, 0};
    --m_FpuCount;
    ShiftFpu(-1, nullptr);
}

// No code is needed: each entry carries its register or x87 depth with it, so only the order
// changes.
void ZSLOperandStack::SwapTop() {
    const int n = Size();
    if (n < 2)
        return;
    const ZSLOperand top = m_Entries[n - 1];
    m_Entries[n - 1] = m_Entries[n - 2];
    m_Entries[n - 2] = top;
}
