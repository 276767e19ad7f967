/*
 * Calls the bound-call forms through ZSLTestCallMeasured with 0 to 6 arguments and checks what the
 * callee recorded, what came back and what happened to the stack and registers. Callee and test
 * meet in the one global record, g_Record, so it is reset before each call. A second test enters
 * ZSLCallNative from inline assembly with the stack at four different positions.
 */
#include "script/compiler/ZSLCallNative.h"
#include "script/compiler/tests/ZSLCallForms.h"

#include <gtest/gtest.h>

using namespace zsltest;

TEST(ZSLCallNativeTest, EveryFormAndArgumentCount) {
    const std::array<ZMDWORD, 6> words = ArgumentWords();
    for (const ZSLTestCallForm &form : CallForms()) {
        for (int n = 0; n <= 6; ++n) {
            SCOPED_TRACE(testing::Message() << "operation " << form.operation << ", " << n << " arguments");
            ResetRecord();
            // Both start at values that fail the checks below, so a measurement that was never
            // written cannot pass.
            ZSLTestCallEffects effects = {-1, ~0u};
            void *object = form.method ? &g_Record : nullptr;
            ZMDWORD result = ZSLTestCallMeasured(&effects, form.callees[n], words.data(), n, object,
                                                 form.result == RESULT_FLOAT);
            EXPECT_EQ(0, effects.stackDrift);
            EXPECT_EQ(0u, effects.changedRegisters);
            ExpectCall(form, n, result);
        }
    }
}

TEST(ZSLCallNativeTest, AlignsWhateverStackItIsCalledOn) {
    // Entered with esp at each of the four word positions within 16 bytes,
    // the routine still makes the callee's call 16-byte aligned.
    const std::array<ZMDWORD, 6> words = ArgumentWords();
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        ResetRecord();
        // The five arguments of ZSLCallNative, pushed last to first.
        const ZMDWORD call[5] = {reinterpret_cast<ZMDWORD>(&ZSLTestMethodInt),
                                 reinterpret_cast<ZMDWORD>(words.data()), 3,
                                 reinterpret_cast<ZMDWORD>(&g_Record), FALSE};
        // esi keeps the old esp, which cannot be worked out again after the andl. Moving it back
        // also drops the five pushed words, so the routine has to preserve esi.
        ZMDWORD result;
        // esp aligned, then lowered by 4 × shift bytes before the pushes.
        asm volatile("movl %%esp, %%esi\n\t"
                     "andl $-16, %%esp\n\t"
                     "leal 0(,%[shift],4), %%eax\n\t"
                     "subl %%eax, %%esp\n\t"
                     "pushl 16(%[call])\n\t"
                     "pushl 12(%[call])\n\t"
                     "pushl 8(%[call])\n\t"
                     "pushl 4(%[call])\n\t"
                     "pushl 0(%[call])\n\t"
                     "call ZSLCallNative\n\t"
                     "movl %%esi, %%esp"
                     : "=&a"(result)
                     : [shift] "r"(shift), [call] "r"(call)
                     : "esi", "ecx", "edx", "memory", "cc");
        // On entry esp points at the return address, 4 bytes below where it stood before the call.
        EXPECT_EQ(0u, (g_Record.entryStack + 4) % 16);
        EXPECT_EQ(0xDEADBEEFu, result);
        EXPECT_EQ(words[2], g_Record.arguments[2]);
    }
}
