#pragma once
// A machine with small areas and hand-built word code to run on it.

#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

class ZSLMachineFixture : public testing::Test {
protected:
    static constexpr int kStackWords = 256;
    static constexpr int kDataWords = 4096;

    ZSLMachineFixture() { machine.SetSizes(kStackWords, kDataWords); }

    // Appends an operation with its inline operands; returns its position.
    int Op(ZSLProgram &ioProgram, ZMDWORD iOperation, std::initializer_list<ZMDWORD> iOperands = {}) {
        int position = ioProgram.CodeSize();
        ioProgram.EmitWord(ZSLOperationWord(iOperation, static_cast<ZMDWORD>(iOperands.size())));
        for (ZMDWORD operand : iOperands)
            ioProgram.EmitWord(operand);
        return position;
    }
    int Op(ZMDWORD iOperation, std::initializer_list<ZMDWORD> iOperands = {}) {
        return Op(program, iOperation, iOperands);
    }
    // Runs the program with HALT appended.
    ZMDWORD RunHalted() {
        Op(ZSLOP_HALT);
        return machine.Run(&program);
    }
    // The operand stack after the run, deepest first.
    std::vector<ZMDWORD> Stack() const {
        return std::vector<ZMDWORD>(machine.GetStackBase(), machine.GetStackTop());
    }
    ZMDWORD &Data(int iWord) { return machine.GetData()[iWord]; }
    static ZMDWORD Address(const void *iPointer) { return reinterpret_cast<ZMDWORD>(iPointer); }

    ZSLMachine machine;
    ZSLProgram program{nullptr, "Test"};
};
