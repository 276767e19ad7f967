/*
 * Runs small pieces of 32-bit x86 machine code under a guard that ends the call when the code
 * faults or runs too long. A callback gets its data through an untyped pointer, calls into sealed
 * code pages and stores the result, while the guard reports the signal and the address. Faults and
 * time limits end a call only while it is inside code pages; elsewhere a fault keeps its default
 * effect and slow code runs on.
 */
#include "platform/system/system.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Machine code in sealed pages, called as int f().
class Code {
public:
    // The bytes are copied before the seal, as sealed pages cannot be written.
    explicit Code(std::vector<unsigned char> iBytes) : m_Size(iBytes.size()) {
        m_Pages = sys::AllocateCodePages(m_Size);
        memcpy(m_Pages, iBytes.data(), m_Size);
        sys::SealCodePages(m_Pages, m_Size);
    }
    ~Code() { sys::FreeCodePages(m_Pages, m_Size); }
    int Call() const { return reinterpret_cast<int (*)()>(m_Pages)(); }
    const unsigned char *Byte(int iOffset) const {
        return static_cast<const unsigned char *>(m_Pages) + iOffset;
    }

private:
    size_t m_Size;
    void *m_Pages;
};

struct CodeRun {
    const Code *code;
    int result = 0;
};

void CallCode(void *iRun) {
    CodeRun *run = static_cast<CodeRun *>(iRun);
    run->result = run->code->Call();
}

// The offset is that of the faulting instruction, counted from the first byte. For the division
// the three instructions before idiv take 5, 1 and 2 bytes, so it starts at 8.
struct FaultCase {
    const char *name;
    std::vector<unsigned char> bytes;
    int signal;
    int faultOffset;
};

const FaultCase kFaults[] = {
    // mov eax, [0]
    {"read of address 0", {0xA1, 0x00, 0x00, 0x00, 0x00, 0xC3}, SIGSEGV, 0},
    // nop ; ud2
    {"undefined instruction", {0x90, 0x0F, 0x0B}, SIGILL, 1},
    // mov eax, 1 ; cdq ; xor ecx, ecx ; idiv ecx
    {"division by zero", {0xB8, 0x01, 0x00, 0x00, 0x00, 0x99, 0x31, 0xC9, 0xF7, 0xF9, 0xC3}, SIGFPE, 8},
};

// The call is 5 bytes long at offset 1, and its displacement of -6 leads from offset 6 back to 0,
// so each round takes 8 more bytes of stack. The signal arrives with that stack used up, so its
// handler can only run on another one.
TEST(GuardedCall, EndsARecursionThatOverflowsTheStack) {
    // f: push eax ; call f
    Code code({0x50, 0xE8, 0xFA, 0xFF, 0xFF, 0xFF});
    CodeRun run{&code};
    sys::GuardedFault fault;
    EXPECT_FALSE(sys::GuardedCall(CallCode, &run, &fault));
    EXPECT_EQ(fault.signal, SIGSEGV);
}

TEST(GuardedCall, EndsTheCallAtAFaultInsideCodePages) {
    for (const FaultCase &c : kFaults) {
        SCOPED_TRACE(c.name);
        Code code(c.bytes);
        CodeRun run{&code};
        sys::GuardedFault fault;
        EXPECT_FALSE(sys::GuardedCall(CallCode, &run, &fault));
        EXPECT_EQ(fault.signal, c.signal);
        EXPECT_EQ(fault.address, code.Byte(c.faultOffset));
    }
}

TEST(GuardedCall, ReturnsWhatRanToItsEnd) {
    Code code({0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    CodeRun run{&code};
    sys::GuardedFault fault;
    // A stale value shows that a call which succeeds sets the signal to 0 and does not just leave
    // the field alone.
    fault.signal = 99;
    EXPECT_TRUE(sys::GuardedCall(CallCode, &run, &fault));
    EXPECT_EQ(run.result, 42);
    EXPECT_EQ(fault.signal, 0);
}

// Both flags start with the value opposite to the one expected, so a step that never ran cannot
// pass.
struct Nested {
    const Code *faulting;
    bool innerReturned = true;
    bool outerGoesOn = false;
};

void CallFaultingCodeThenGoOn(void *iNested) {
    Nested *nested = static_cast<Nested *>(iNested);
    CodeRun run{nested->faulting};
    nested->innerReturned = sys::GuardedCall(CallCode, &run);
    nested->outerGoesOn = true;
}

TEST(GuardedCall, ReturnsToTheInnermostGuard) {
    Code faulting({0x0F, 0x0B});
    Nested nested{&faulting};
    EXPECT_TRUE(sys::GuardedCall(CallFaultingCodeThenGoOn, &nested));
    EXPECT_FALSE(nested.innerReturned);
    EXPECT_TRUE(nested.outerGoesOn);
}

unsigned short X87ControlWord() {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Bits 11 to 13 of the status word hold the top of the register stack, and each push lowers it by
// one, modulo 8.
unsigned short X87StackTop() {
    unsigned short status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return (status >> 11) & 7;
}

// Two pushes move the top from 0 to 6 before the fault. Left like that, later floating-point code
// would have fewer free registers, so the guard must bring back both the top and the control word.
TEST(GuardedCall, ResetsTheX87StateAfterAFault) {
    const unsigned short control = X87ControlWord();
    // fld1 ; fld1 ; fldcw [0] (a fault after two pushes)
    Code code({0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0x2D, 0x00, 0x00, 0x00, 0x00});
    CodeRun run{&code};
    EXPECT_FALSE(sys::GuardedCall(CallCode, &run));
    EXPECT_EQ(X87StackTop(), 0);
    EXPECT_EQ(X87ControlWord(), control);
    // Volatile makes the multiplication happen at run time, on the state the guard left behind.
    volatile long double x = 3.0L;
    EXPECT_EQ(x * x, 9.0L);
}

// The thread's time limit for a scope.
class ScopedTimeLimit {
public:
    explicit ScopedTimeLimit(uint32_t iMilliseconds) { sys::SetGuardTimeLimit(iMilliseconds); }
    ~ScopedTimeLimit() { sys::SetGuardTimeLimit(0); }
    ScopedTimeLimit(const ScopedTimeLimit &) = delete;
    ScopedTimeLimit &operator=(const ScopedTimeLimit &) = delete;
};

// jmp $
const std::vector<unsigned char> kEndlessLoop = {0xEB, 0xFE};

TEST(GuardedCall, EndsCodeThatRunsPastTheTimeLimit) {
    ScopedTimeLimit limit(20);
    Code code(kEndlessLoop);
    CodeRun run{&code};
    sys::GuardedFault fault;
    EXPECT_FALSE(sys::GuardedCall(CallCode, &run, &fault));
    EXPECT_EQ(fault.signal, sys::kGuardTimeSignal);
    EXPECT_EQ(fault.signal, SIGVTALRM);
    // The loop is one instruction that jumps to itself, so wherever the limit strikes the address
    // is that of byte 0.
    EXPECT_EQ(fault.address, code.Byte(0));

    Code quick({0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    CodeRun second{&quick};
    EXPECT_TRUE(sys::GuardedCall(CallCode, &second, &fault)) << "each call has the whole limit";
    EXPECT_EQ(second.result, 42);
}

struct Waiting {
    const Code *looping;
    bool innerReturned = true;
    std::chrono::milliseconds waited{0};
};

// Waits past the limit outside code pages, then loops in an inner call and
// in this one.
void WaitThenLoop(void *iWaiting) {
    Waiting *waiting = static_cast<Waiting *>(iWaiting);
    const auto start = std::chrono::steady_clock::now();
    // Sleeps 60 ms against a limit of 5, so the limit has long passed before any code page is
    // entered.
    sys::Sleep(60);
    waiting->waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    CodeRun run{waiting->looping};
    waiting->innerReturned = sys::GuardedCall(CallCode, &run);
    // No inner guard is left here, so only the outer call can end this second loop.
    CallCode(&run);
}

TEST(GuardedCall, LetsCodeOutsideCodePagesRunOnPastTheTimeLimit) {
    ScopedTimeLimit limit(5);
    Code looping(kEndlessLoop);
    Waiting waiting{&looping};
    sys::GuardedFault fault;
    EXPECT_FALSE(sys::GuardedCall(WaitThenLoop, &waiting, &fault));
    EXPECT_GE(waiting.waited.count(), 60) << "the wait was not cut short";
    EXPECT_FALSE(waiting.innerReturned) << "the inner call ends first";
    EXPECT_EQ(fault.signal, sys::kGuardTimeSignal) << "then the outer one";
}

// The read is done by the test's own compiled code, not by code pages, and volatile keeps it from
// being dropped.
void ReadAddressZero(void *) {
    EXPECT_EQ(*static_cast<volatile int *>(nullptr), 0);
}

TEST(GuardedCall, LeavesFaultsOutsideCodePagesToTheirDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(sys::GuardedCall(ReadAddressZero, nullptr), "");
}

} // namespace
