#pragma once
// Callees for the twelve bound-call forms, with 0 to 6 argument words
// alternating int and float. Each records what it was given in a
// ZSLTestMethodRecord and returns the record's results, so that a test
// compares arguments, object and result with what it put in.

#include "foundation/YxTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <xmmintrin.h>

// The layout the test assembly writes (ZSLCallNativeTestRoutines.S).
struct ZSLTestMethodRecord {
    ZMDWORD self;
    ZMDWORD entryStack;
    ZMDWORD arguments[6];
    ZMDWORD intResult;
    float floatResult;
};
static_assert(offsetof(ZSLTestMethodRecord, intResult) == 32 &&
              offsetof(ZSLTestMethodRecord, floatResult) == 36);

struct ZSLTestCallEffects {
    int stackDrift;
    ZMDWORD changedRegisters;
};

extern "C" {
// Object in ecx, the caller removes the arguments.
void ZSLTestMethod();
void ZSLTestMethodInt();
void ZSLTestMethodFloat();
ZMDWORD ZSLTestCallMeasured(ZSLTestCallEffects *oEffects, const void *iFunction, const ZMDWORD *iArguments,
                            int iCount, void *iObject, BOOL iFloatResult);
}

namespace zsltest {

inline ZSLTestMethodRecord g_Record;

template <class... A> void Note(A... iArguments) {
    int k = 0;
    ((g_Record.arguments[k++] = std::bit_cast<ZMDWORD>(iArguments)), ...);
}

// Through a 16-byte aligned SSE store: the callee's stack must be aligned.
[[gnu::force_align_arg_pointer]] inline float FloatResult() {
    alignas(16) float lanes[4];
    __m128 value = _mm_set1_ps(g_Record.floatResult);
    asm volatile("movaps %1, %0" : "=m"(lanes) : "x"(value));
    return lanes[2];
}

template <class... A> struct Callees {
    [[gnu::force_align_arg_pointer]] static void Cdecl(A... a) { Note(a...); }
    [[gnu::force_align_arg_pointer]] static int CdeclInt(A... a) {
        Note(a...);
        return static_cast<int>(g_Record.intResult);
    }
    [[gnu::force_align_arg_pointer]] static float CdeclFloat(A... a) {
        Note(a...);
        return FloatResult();
    }
    [[gnu::stdcall, gnu::force_align_arg_pointer]] static void Std(A... a) { Note(a...); }
    [[gnu::stdcall, gnu::force_align_arg_pointer]] static int StdInt(A... a) {
        Note(a...);
        return static_cast<int>(g_Record.intResult);
    }
    [[gnu::stdcall, gnu::force_align_arg_pointer]] static float StdFloat(A... a) {
        Note(a...);
        return FloatResult();
    }
    [[gnu::thiscall, gnu::force_align_arg_pointer]] static void This(ZSLTestMethodRecord *self, A... a) {
        self->self = reinterpret_cast<ZMDWORD>(self);
        Note(a...);
    }
    [[gnu::thiscall, gnu::force_align_arg_pointer]] static int ThisInt(ZSLTestMethodRecord *self, A... a) {
        self->self = reinterpret_cast<ZMDWORD>(self);
        Note(a...);
        return static_cast<int>(g_Record.intResult);
    }
    [[gnu::thiscall, gnu::force_align_arg_pointer]] static float ThisFloat(ZSLTestMethodRecord *self,
                                                                           A... a) {
        self->self = reinterpret_cast<ZMDWORD>(self);
        Note(a...);
        return FloatResult();
    }
};

enum ZSLTestResult { RESULT_NONE, RESULT_INT, RESULT_FLOAT };

// One bound-call form: its operation number, whether it passes an object,
// what it returns, and its callee for each argument count.
struct ZSLTestCallForm {
    ZMDWORD operation;
    BOOL method;
    ZSLTestResult result;
    // Whether the callee sees its stack pointer (the assembly ones).
    BOOL recordsStack;
    std::array<const void *, 7> callees;
};

template <std::size_t I> using ArgumentType = std::conditional_t<I % 2 == 0, int, float>;

template <std::size_t... I> std::array<const void *, 9> CalleesOf(std::index_sequence<I...>) {
    using C = Callees<ArgumentType<I>...>;
    return {reinterpret_cast<const void *>(&C::Cdecl),      reinterpret_cast<const void *>(&C::CdeclInt),
            reinterpret_cast<const void *>(&C::CdeclFloat), reinterpret_cast<const void *>(&C::Std),
            reinterpret_cast<const void *>(&C::StdInt),     reinterpret_cast<const void *>(&C::StdFloat),
            reinterpret_cast<const void *>(&C::This),       reinterpret_cast<const void *>(&C::ThisInt),
            reinterpret_cast<const void *>(&C::ThisFloat)};
}

template <std::size_t... N> std::array<std::array<const void *, 9>, 7> AllCallees(std::index_sequence<N...>) {
    return {CalleesOf(std::make_index_sequence<N>())...};
}

inline std::array<ZSLTestCallForm, 12> CallForms() {
    const auto all = AllCallees(std::make_index_sequence<7>());
    auto column = [&](int iColumn) {
        std::array<const void *, 7> callees;
        for (int n = 0; n < 7; ++n)
            callees[n] = all[n][iColumn];
        return callees;
    };
    auto same = [](const void *iCallee) {
        std::array<const void *, 7> callees;
        callees.fill(iCallee);
        return callees;
    };
    return {{
        {78, FALSE, RESULT_NONE, FALSE, column(0)},
        {79, FALSE, RESULT_INT, FALSE, column(1)},
        {80, FALSE, RESULT_FLOAT, FALSE, column(2)},
        {81, TRUE, RESULT_NONE, TRUE, same(reinterpret_cast<const void *>(&ZSLTestMethod))},
        {82, TRUE, RESULT_INT, TRUE, same(reinterpret_cast<const void *>(&ZSLTestMethodInt))},
        {83, TRUE, RESULT_FLOAT, TRUE, same(reinterpret_cast<const void *>(&ZSLTestMethodFloat))},
        {84, FALSE, RESULT_NONE, FALSE, column(3)},
        {85, FALSE, RESULT_INT, FALSE, column(4)},
        {86, FALSE, RESULT_FLOAT, FALSE, column(5)},
        {87, TRUE, RESULT_NONE, FALSE, column(6)},
        {88, TRUE, RESULT_INT, FALSE, column(7)},
        {89, TRUE, RESULT_FLOAT, FALSE, column(8)},
    }};
}

// Argument words for n arguments: ints and float bit patterns, in the
// order the callees take them.
inline std::array<ZMDWORD, 6> ArgumentWords() {
    return {0x80000001u, std::bit_cast<ZMDWORD>(-1.5f),  7u, std::bit_cast<ZMDWORD>(3.25e-20f),
            0xFFFFFFFEu, std::bit_cast<ZMDWORD>(1.0e30f)};
}

// Clears the record and sets the results every callee returns.
inline void ResetRecord() {
    g_Record = {};
    g_Record.intResult = 0xDEADBEEF;
    g_Record.floatResult = -0.1f;
}

// What the callee of the form saw with n arguments, and the result word the
// caller got back (unused for the forms without a result). Callers that do
// not align the stack themselves leave the alignment unchecked.
inline void ExpectCall(const ZSLTestCallForm &iForm, int iCount, ZMDWORD iResult, BOOL iAligned = TRUE) {
    const std::array<ZMDWORD, 6> words = ArgumentWords();
    for (int k = 0; k < iCount; ++k)
        EXPECT_EQ(words[k], g_Record.arguments[k]) << "argument " << k;
    EXPECT_EQ(iForm.method ? reinterpret_cast<ZMDWORD>(&g_Record) : 0u, g_Record.self);
    if (iForm.recordsStack && iAligned) {
        EXPECT_EQ(0u, (g_Record.entryStack + 4) % 16) << "the call's stack is not aligned";
    }
    if (iForm.result == RESULT_INT) {
        EXPECT_EQ(0xDEADBEEFu, iResult);
    } else if (iForm.result == RESULT_FLOAT) {
        EXPECT_EQ(std::bit_cast<ZMDWORD>(-0.1f), iResult);
    }
}

} // namespace zsltest
