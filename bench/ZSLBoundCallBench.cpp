// Bound calls from script machine code beside the same virtual calls made
// in C++. The machine code is what compiled scripts run for a bound method
// call (the machine saved, the argument pushed, the object in ecx, the
// thunk called), in a loop whose sum ends on the operand stack.

#include "bench/ZMGoalRatios.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLThunks.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCalls = 1000;

class Counter {
public:
    virtual ~Counter() = default;
    virtual int Step(int iBy) { return iBy; }
};

// Out of line, as the engine's methods are to callers in other files.
class Doubler : public Counter {
public:
    __attribute__((noinline)) int Step(int iBy) override { return 2 * iBy + m_Bias; }
    int m_Bias = 1;
};

void Put(std::vector<unsigned char> &ioCode, ZMDWORD iWord) {
    for (int i = 0; i < 4; ++i)
        ioCode.push_back((iWord >> (8 * i)) & 0xFF);
}

std::vector<unsigned char> CallLoop(const void *iObject, ZSLFunctionPointer iThunk) {
    std::vector<unsigned char> code = {0x8B, 0x79, 0x08, // mov edi,[ecx+8]
                                       0x31, 0xF6,       // xor esi,esi
                                       0xBB};            // mov ebx,count
    Put(code, kCalls);
    const size_t loop = code.size();
    code.insert(code.end(), {0x51, 0x6A, 0x03, 0xB8}); // push ecx; push 3; mov eax,thunk
    Put(code, ZMDWORD(reinterpret_cast<uintptr_t>(iThunk)));
    code.push_back(0xB9); // mov ecx,object
    Put(code, ZMDWORD(reinterpret_cast<uintptr_t>(iObject)));
    // call eax; pop ecx; add esi,eax; dec ebx; jnz loop
    code.insert(code.end(), {0xFF, 0xD0, 0x59, 0x01, 0xC6, 0x4B, 0x75});
    code.push_back(static_cast<unsigned char>(loop - (code.size() + 1)));
    code.insert(code.end(), {0x89, 0x37, 0x83, 0xC7, 0x04, 0xC3}); // mov [edi],esi; add edi,4; ret
    return code;
}

void BM_ScriptBoundCalls(benchmark::State &state) {
    Doubler doubler;
    ZSLMachine machine;
    machine.SetSizes(256, 4096);
    ZSLProgram program(nullptr, "Bench");
    program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
    std::vector<unsigned char> code = CallLoop(&doubler, ZSLMethodThunk<&Counter::Step>());
    program.SetMachineCode(code.data(), int(code.size()));
    for (auto _ : state) {
        machine.Run(&program);
        benchmark::DoNotOptimize(*machine.GetStackBase());
    }
    if (*machine.GetStackBase() != ZMDWORD(kCalls * 7))
        state.SkipWithError("the calls did not add up");
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ScriptBoundCalls);

// A caller in another file cannot guess the object's class: this one is
// kept from guessing the one override it sees.
__attribute__((optimize("no-devirtualize-speculatively"))) void BM_CppVirtualCalls(benchmark::State &state) {
    Doubler doubler;
    Counter *counter = &doubler;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(counter);
            sum += counter->Step(3);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppVirtualCalls);
ZM_GOAL_PAIR("BM_ScriptBoundCalls", "BM_CppVirtualCalls", 2.0);

} // namespace
