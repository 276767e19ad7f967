// The bound math functions as compiled scripts call them, beside the same
// loops in C++: Vector "Dot" (a method: the object in ecx, the operand's
// address pushed, the float result on the x87 stack) and Matrix times
// Vector (a global function with a return temporary). The machine code is
// the call sequence of a release script; the thunks are the registered ones.

#include "bench/ZMGoalRatios.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLPlugin.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kCalls = 1000;

void Put(std::vector<unsigned char> &ioCode, const void *iAddress) {
    const ZMDWORD word = ZMDWORD(reinterpret_cast<uintptr_t>(iAddress));
    for (int i = 0; i < 4; ++i)
        ioCode.push_back((word >> (8 * i)) & 0xFF);
}

// The loop around one call, ending with a return to the machine.
std::vector<unsigned char> Loop(const std::vector<unsigned char> &iCall) {
    std::vector<unsigned char> code = {0xBB}; // mov ebx,count
    const int count = kCalls;
    Put(code, reinterpret_cast<const void *>(uintptr_t(count)));
    const size_t loop = code.size();
    code.insert(code.end(), iCall.begin(), iCall.end());
    code.insert(code.end(), {0x4B, 0x75}); // dec ebx; jnz loop
    code.push_back(static_cast<unsigned char>(loop - (code.size() + 1)));
    code.push_back(0xC3); // ret
    return code;
}

// r = a.Dot(b), stored in r.
std::vector<unsigned char> DotCall(ZMDWORD iThunk, const YxVector &a, const YxVector &b, float &r) {
    std::vector<unsigned char> call = {0x51, 0x68}; // push ecx; push b
    Put(call, &b);
    call.push_back(0xB9); // mov ecx,a
    Put(call, &a);
    call.push_back(0xB8); // mov eax,thunk
    Put(call, reinterpret_cast<const void *>(uintptr_t(iThunk)));
    call.insert(call.end(), {0xFF, 0xD0, 0x59, 0xD9, 0x1D}); // call eax; pop ecx; fstp dword [r]
    Put(call, &r);
    return call;
}

// r = m * v through the return temporary r.
std::vector<unsigned char> TransformCall(ZMDWORD iThunk, const YxMatrix &m, const YxVector &v, YxVector &r) {
    std::vector<unsigned char> call = {0x51, 0x68}; // push ecx; push v
    Put(call, &v);
    call.push_back(0x68); // push m
    Put(call, &m);
    call.push_back(0x68); // push r
    Put(call, &r);
    call.push_back(0xB8); // mov eax,thunk
    Put(call, reinterpret_cast<const void *>(uintptr_t(iThunk)));
    call.insert(call.end(), {0xFF, 0xD0, 0x83, 0xC4, 0x0C, 0x59}); // call eax; add esp,12; pop ecx
    return call;
}

// The script manager of a test context, with its bindings.
class Bindings {
public:
    Bindings() {
        ZSL::InitInstance(&m_Parameters.Context());
        m_Manager = static_cast<ZSLManager *>(m_Parameters.Context().GetManagerByGuid(ZSL_MANAGER_GUID));
    }
    ~Bindings() { ZSL::ExitInstance(&m_Parameters.Context()); }
    ZMDWORD Method(const char *iType, const char *iName) {
        ZSLRegistry &registry = *m_Manager->GetRegistry();
        return registry.FindMethods(registry.GetType(iType), XString(iName))->GetFunctions()[0]->CodeWord1();
    }
    ZMDWORD MatrixTimesVector() {
        const XArray<ZSLFunction *> &functions =
            m_Manager->GetRegistry()->FindFunctions(XString("*"))->GetFunctions();
        for (int i = 0; i < functions.Size(); ++i) {
            const XArray<ZSLQualifiedType *> &parameters = functions[i]->GetParameters();
            if (parameters.Size() == 2 && !strcmp(parameters[0]->type->GetName()->CStr(), "Matrix") &&
                !strcmp(parameters[1]->type->GetName()->CStr(), "Vector"))
                return functions[i]->CodeWord1();
        }
        return 0;
    }

private:
    ZMTestParameterContext m_Parameters;
    ZSLManager *m_Manager = nullptr;
};

void RunMachineCode(benchmark::State &state, const std::vector<unsigned char> &iCode) {
    ZSLMachine machine;
    machine.SetSizes(256, 4096);
    ZSLProgram program(nullptr, "Bench");
    program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
    std::vector<unsigned char> code = iCode;
    program.SetMachineCode(code.data(), int(code.size()));
    for (auto _ : state)
        machine.Run(&program);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

const YxVector kA(1.5f, -2.0f, 0.25f), kB(4.0f, 0.5f, -3.0f);

YxMatrix Transform() {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, YxVector(0.0f, 1.0f, 1.0f), 0.7f);
    m[3].Set(1.0f, 2.0f, 3.0f, 1.0f);
    return m;
}

void BM_ScriptVectorDot(benchmark::State &state) {
    Bindings bindings;
    float result = 0.0f;
    RunMachineCode(state, Loop(DotCall(bindings.Method("Vector", "Dot"), kA, kB, result)));
    if (result != kA.x * kB.x + kA.y * kB.y + kA.z * kB.z)
        state.SkipWithError("the dot product is wrong");
}
BENCHMARK(BM_ScriptVectorDot);

// Out of line, as a bound function is to its caller.
__attribute__((noinline)) float Dot(const YxVector &a, const YxVector &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
__attribute__((noinline)) YxVector Times(const YxMatrix &m, const YxVector &v) {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]};
}

void BM_CppVectorDot(benchmark::State &state) {
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            float r = Dot(kA, kB);
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppVectorDot);
ZM_GOAL_PAIR("BM_ScriptVectorDot", "BM_CppVectorDot", 2.0);

void BM_ScriptMatrixTimesVector(benchmark::State &state) {
    Bindings bindings;
    const YxMatrix m = Transform();
    YxVector result;
    RunMachineCode(state, Loop(TransformCall(bindings.MatrixTimesVector(), m, kA, result)));
    if (result != Times(m, kA))
        state.SkipWithError("the transformed point is wrong");
}
BENCHMARK(BM_ScriptMatrixTimesVector);

void BM_CppMatrixTimesVector(benchmark::State &state) {
    const YxMatrix m = Transform();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            YxVector r = Times(m, kA);
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppMatrixTimesVector);
ZM_GOAL_PAIR("BM_ScriptMatrixTimesVector", "BM_CppMatrixTimesVector", 2.0);

} // namespace
