// Bound calls from machine code: the twelve forms with 0 to 6 arguments of
// every operand kind, their int and float results, and the processor stack
// back where it was after each call.

#include "script/compiler/tests/ZSLCallForms.h"
#include "script/compiler/tests/ZSLNativeFixture.h"

using namespace zsltest;

namespace {

class ZSLNativeCallTest : public ZSLNativeFixture {
protected:
    // Argument k of the word list by operand kind: 0 constant, 1 data word,
    // 2 frame word, 3 register, 4 run-time stack word, 5 x87 (floats only).
    void PushArgument(ZMDWORD iWord, int iKind, ZMDWORD iSlot) {
        switch (iKind) {
        case 0:
            Op(ZSLOP_NOP, {iWord});
            return;
        case 5:
            Op(ZSLOP_NOP, {iWord});
            Op(ZSLOP_NOP, {Bits(0.0f)});
            Op(ZSLOP_ADD_F);
            return;
        default:
            break;
        }
        Op(ZSLOP_ADDR_GLOBAL, {iSlot});
        Op(ZSLOP_NOP, {iWord});
        Op(ZSLOP_STORE);
        Op(ZSLOP_POP);
        if (iKind == 1)
            Op(ZSLOP_LOAD_GLOBAL, {iSlot});
        else if (iKind == 2)
            Op(ZSLOP_LOAD_LOCAL, {iSlot});
        else {
            Op(ZSLOP_ADDR_GLOBAL, {iSlot});
            Op(ZSLOP_LOAD_INDIRECT);
        }
    }
    // A call of the probe method, which records the stack pointer it is
    // called with.
    void Probe(ZSLTestMethodRecord &oRecord) {
        Op(ZSLOP_NOP, {Address(&oRecord)});
        Op(ZSLOP_NATIVE_METHOD, {0, Address(reinterpret_cast<const void *>(&ZSLTestMethod))});
    }
};

TEST_F(ZSLNativeCallTest, EveryFormWithArgumentsOfEveryKind) {
    const std::array<ZMDWORD, 6> arguments = ArgumentWords();
    for (const ZSLTestCallForm &form : CallForms())
        for (int n = 0; n <= 6; ++n)
            for (int shift = 0; shift < 6; ++shift) {
                SCOPED_TRACE(testing::Message() << "operation " << form.operation << ", " << n
                                                << " arguments, kinds from " << shift);
                words.ClearCode();
                ZSLTestMethodRecord before = {};
                ZSLTestMethodRecord after = {};
                // A value below the call, kept across it.
                Op(ZSLOP_NOP, {Bits(2.5f)});
                Op(ZSLOP_NOP, {Bits(0.5f)});
                Op(ZSLOP_ADD_F);
                Probe(before);
                const int kinds = 6;
                for (int k = 0; k < n; ++k) {
                    int kind = (shift + k) % kinds;
                    // Only floats live on the x87 stack; run-time stack words
                    // are the deepest.
                    if (kind == 5 && k % 2 == 0)
                        kind = 0;
                    if (kind == 4 && k > 0)
                        kind = 1;
                    PushArgument(arguments[k], kind, static_cast<ZMDWORD>(20 + k));
                    if (kind == 4)
                        Barrier();
                }
                if (form.method) {
                    PushArgument(Address(&g_Record), shift % 4, 30);
                    if (shift % 4 == 0 && n == 0)
                        Barrier();
                }
                Op(form.operation, {static_cast<ZMDWORD>(n), Address(form.callees[n])});
                if (form.result != RESULT_NONE)
                    SaveTop(1);
                Probe(after);
                Op(ZSLOP_HALT);
                ASSERT_TRUE(Translate());
                ResetRecord();
                native = Run(nativeMachine, translated);
                EXPECT_EQ(ZSL_STATE_RUNNING, native.state);
                EXPECT_EQ(0xFFFFu, native.fpuTags) << "values left on the x87 stack";
                ExpectCall(form, n, native.data[1], FALSE);
                EXPECT_EQ(before.entryStack, after.entryStack) << "the processor stack moved";
                // Only the value kept below the call is left.
                EXPECT_EQ(std::vector<ZMDWORD>{Bits(3.0f)}, native.stack);
            }
}

} // namespace
