#pragma once
// Runs one word code twice on zeroed data areas, interpreted by the machine
// and as the code generator's machine code, and compares what the two runs
// leave: the final state, the operand stack and the data words asked for.
// Word code comes from the compiler's passes or is written here by hand.

#include "script/compiler/ZSLCodeGenerator.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/tests/ZSLAsmText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// The outcome of one run.
struct ZSLRunResult {
    ZMDWORD state = 0;
    std::vector<ZMDWORD> stack;
    std::vector<ZMDWORD> data;
    // The x87 tag word (0xFFFF: every register empty) and control word
    // after the run, and the control word before it.
    ZMDWORD fpuTags = 0;
    ZMDWORD controlAfter = 0;
    ZMDWORD controlBefore = 0;
};

// The x87 environment's control and tag words.
inline void ZSLReadFpu(ZMDWORD *oControl, ZMDWORD *oTags) {
    ZMDWORD environment[7];
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
    *oControl = environment[0] & 0xFFFF;
    *oTags = environment[2] & 0xFFFF;
}

class ZSLNativeFixture : public testing::Test {
public:
    static constexpr int kStackWords = 512;
    static constexpr int kDataWords = 8192;

    ZSLNativeFixture() { generator.InitTemplates(); }

    // Appends an operation with its inline operands; returns its position.
    int Op(ZMDWORD iOperation, std::initializer_list<ZMDWORD> iOperands = {}) {
        const int position = words.CodeSize();
        words.EmitWord(ZSLOperationWord(iOperation, static_cast<ZMDWORD>(iOperands.size())));
        for (ZMDWORD operand : iOperands)
            words.EmitWord(operand);
        return position;
    }
    // The next operation starts a function.
    void FunctionStart() { words.AddFunctionStart(); }
    int Here() const { return words.CodeSize(); }
    // A jump to the next operation: the code generator flushes every value
    // to the run-time stack there.
    void Barrier() { Op(ZSLOP_JUMP, {static_cast<ZMDWORD>(Here() + 2)}); }
    // Global i := v, through an address.
    void StoreGlobal(ZMDWORD iIndex, ZMDWORD iValue) {
        Op(ZSLOP_ADDR_GLOBAL, {iIndex});
        Op(ZSLOP_NOP, {iValue});
        Op(ZSLOP_STORE);
        Op(ZSLOP_POP);
    }
    // Stores the top value into global i and pops it.
    void SaveTop(ZMDWORD iIndex) {
        Op(ZSLOP_ADDR_GLOBAL, {iIndex});
        Op(ZSLOP_SWAP);
        Op(ZSLOP_STORE);
        Op(ZSLOP_POP);
    }

    // Sets the jump target (the last inline operand) of the operation at iAt.
    void Patch(int iAt, int iTarget) {
        const int count = static_cast<int>(words.GetCode()[iAt] >> 16);
        words.GetCode()[iAt + count] = static_cast<ZMDWORD>(iTarget);
    }
    static ZMDWORD Bits(float iValue) {
        ZMDWORD word;
        memcpy(&word, &iValue, sizeof word);
        return word;
    }
    static ZMDWORD Address(const void *iPointer) { return reinterpret_cast<ZMDWORD>(iPointer); }

protected:
    // A program with the same word code and function starts.
    static void CopyProgram(const ZSLProgram &iSource, ZSLProgram &oCopy) {
        const XArray<int> &starts = iSource.GetFunctionStarts();
        int next = 0;
        for (int position = 0; position < iSource.CodeSize(); ++position) {
            while (next < starts.Size() && starts[next] == position) {
                oCopy.AddFunctionStart();
                ++next;
            }
            oCopy.EmitWord(iSource.GetCode()[position]);
        }
    }

    // Translates a copy of the word code; FALSE when it got no machine code.
    BOOL Translate() {
        translated.ClearCode();
        CopyProgram(words, translated);
        generator.Generate(translated);
        return translated.GetMachineCode() != nullptr;
    }

    // Addresses in the machine's data area or in the machine itself (its
    // temporary ring) differ between two machines: they compare as offsets.
    // Only words the runs left different are taken for addresses: an int
    // both computed alike may fall in one machine's range by chance.
    void RelateAddresses() {
        Relate(interpreted.stack, interpreter, native.stack, nativeMachine);
        Relate(interpreted.data, interpreter, native.data, nativeMachine);
    }
    static void Relate(std::vector<ZMDWORD> &ioFirst, const ZSLMachine &iFirst,
                       std::vector<ZMDWORD> &ioSecond, const ZSLMachine &iSecond) {
        for (size_t i = 0; i < ioFirst.size() || i < ioSecond.size(); ++i) {
            const BOOL both = i < ioFirst.size() && i < ioSecond.size();
            if (both && ioFirst[i] == ioSecond[i])
                continue;
            if (i < ioFirst.size())
                ioFirst[i] = Relative(iFirst, ioFirst[i]);
            if (i < ioSecond.size())
                ioSecond[i] = Relative(iSecond, ioSecond[i]);
        }
    }
    static ZMDWORD Relative(const ZSLMachine &iMachine, ZMDWORD iWord) {
        const ZMDWORD data = Address(iMachine.GetData());
        const ZMDWORD machine = Address(&iMachine);
        if (iWord >= data && iWord < data + 4 * kDataWords)
            return 0xD0000000u + (iWord - data);
        if (iWord >= machine && iWord < machine + sizeof(ZSLMachine))
            return 0xE0000000u + (iWord - machine);
        return iWord;
    }

    static ZSLRunResult Run(ZSLMachine &ioMachine, ZSLProgram &ioProgram) {
        ioMachine.SetSizes(kStackWords, kDataWords);
        memset(ioMachine.GetData(), 0, sizeof(ZMDWORD) * kDataWords);
        ZSLRunResult result;
        ZMDWORD tags = 0;
        ZSLReadFpu(&result.controlBefore, &tags);
        result.state = ioMachine.Run(&ioProgram);
        ZSLReadFpu(&result.controlAfter, &result.fpuTags);
        result.stack.assign(ioMachine.GetStackBase(), ioMachine.GetStackTop());
        result.data.assign(ioMachine.GetData(), ioMachine.GetData() + kDataWords);
        return result;
    }

    // Runs both forms; the interpreter's halted state is the native run's
    // running state (HALT in machine code is a plain return). Compares the
    // first iCompared data words (the rest may hold the interpreter's saved
    // call words) and the operand stacks.
    void ExpectSameRun(int iCompared = kDataWords) {
        ASSERT_TRUE(Translate()) << "the translation was abandoned";
        interpreted = Run(interpreter, words);
        native = Run(nativeMachine, translated);
        RelateAddresses();
        const ZMDWORD expected =
            interpreted.state == ZSL_STATE_HALTED ? ZSL_STATE_RUNNING : interpreted.state;
        EXPECT_EQ(expected, native.state);
        EXPECT_EQ(0xFFFFu, native.fpuTags) << "values left on the x87 stack";
        EXPECT_EQ(native.controlBefore, native.controlAfter) << "the caller's control word";
        if (interpreted.state == ZSL_STATE_HALTED) {
            EXPECT_EQ(interpreted.stack, native.stack);
        }
        for (int i = 0; i < iCompared; ++i)
            if (interpreted.data[i] != native.data[i]) {
                ADD_FAILURE() << "data word " << i << ": interpreted " << std::hex << interpreted.data[i]
                              << ", native " << native.data[i] << "\n"
                              << Disassembly();
                break;
            }
    }

    std::string Disassembly() const {
        return ZSLHexBytes(static_cast<const BYTE *>(translated.GetMachineCode()),
                           translated.GetMachineCodeSize());
    }

    ZSLCodeGenerator generator;
    ZSLProgram words{nullptr, "Words"};
    ZSLProgram translated{nullptr, "Translated"};
    ZSLMachine interpreter;
    ZSLMachine nativeMachine;
    ZSLRunResult interpreted;
    ZSLRunResult native;
};
