// Script code as machine code against the same work in C++ (g++ -O2) and in
// Lua 5.4, with the word-code interpreter beside them: integer loops, float
// arithmetic, vector math, recursion and bound calls, each with its count
// read at run time. And how fast a release program is translated.

#include "ZMGoalRatios.h"

#include "script/compiler/ZSLCodeGenerator.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <bit>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

// Data words the programs use: 0 the count, 1 the result, 2 a loop
// counter, 8 onwards vectors; frames of calls start at 64.
constexpr ZMDWORD kCount = 0;
constexpr ZMDWORD kResult = 1;
constexpr ZMDWORD kIndex = 2;
constexpr ZMDWORD kVectors = 8;
// The vectors take words 8 to 55, so a frame at 64 leaves them and the counters intact. Up to 18
// vectors fit below it; a nineteenth would end in word 64.
constexpr ZMDWORD kFrame = 64;
constexpr int kVectorCount = 16;

ZMDWORD Bits(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}

// The vectors every form of the vector workload reads.
const float *Vectors() {
    static float vectors[3 * kVectorCount];
    // The table is filled again on each call with the same values, which run from -0.5 to 1.0 and
    // repeat after seven entries: the first vector is (-0.5, -0.25, 0), the second (0.25, 0.5,
    // 0.75). The timed loops call this, so its cost is part of their figures.
    for (int k = 0; k < 3 * kVectorCount; ++k)
        vectors[k] = 0.25f * static_cast<float>(k % 7) - 0.5f;
    return vectors;
}

// Appends word code to a program. Positions are indices into the program's code words, so what Op
// and Here return can serve as jump targets. The program is held by reference and must outlive the
// writer.
class Writer {
public:
    explicit Writer(ZSLProgram &ioProgram) : m_Program(ioProgram) {}
    // Returns the position of the operation word, which Patch needs to find the operands again.
    int Op(ZMDWORD iOperation, std::initializer_list<ZMDWORD> iOperands = {}) {
        const int at = m_Program.CodeSize();
        m_Program.EmitWord(ZSLOperationWord(iOperation, static_cast<ZMDWORD>(iOperands.size())));
        for (ZMDWORD operand : iOperands)
            m_Program.EmitWord(operand);
        return at;
    }
    int Here() const { return m_Program.CodeSize(); }
    void FunctionStart() { m_Program.AddFunctionStart(); }
    // Sets the last operand of the instruction at iAt. The operand count stands in the upper 16
    // bits of the operation word, so a jump is changed at iAt + 1 and a ZSLOP_CALL, with frame and
    // target, at iAt + 2. An instruction without operands must not be passed, as its operation
    // word would be overwritten.
    void Patch(int iAt, int iTarget) {
        const int count = static_cast<int>(m_Program.GetCode()[iAt] >> 16);
        m_Program.GetCode()[iAt + count] = static_cast<ZMDWORD>(iTarget);
    }
    // for (index = count; index > 0; --index) body
    void CountDown(const std::function<void()> &iBody) {
        // ZSLOP_STORE finds the address below the value and leaves one entry behind, which
        // ZSLOP_POP drops. A body must also leave the stack as it found it, or the stack would
        // grow with the steps.
        Op(ZSLOP_ADDR_GLOBAL, {kIndex});
        Op(ZSLOP_LOAD_GLOBAL, {kCount});
        Op(ZSLOP_STORE);
        Op(ZSLOP_POP);
        const int top = Here();
        Op(ZSLOP_LOAD_GLOBAL, {kIndex});
        // ZSLOP_NOP with an operand serves as a push of that constant. The test comes before the
        // body, so a count of zero or less runs no step.
        Op(ZSLOP_NOP, {0});
        Op(ZSLOP_GT_I);
        // The exit is unknown until the body is written, so the target starts as 0 and is patched
        // after the closing jump.
        const int exit = Op(ZSLOP_JUMP_IF_FALSE, {0});
        iBody();
        Op(ZSLOP_ADDR_GLOBAL, {kIndex});
        Op(ZSLOP_PRE_DEC_I);
        Op(ZSLOP_POP);
        Op(ZSLOP_JUMP, {static_cast<ZMDWORD>(top)});
        Patch(exit, Here());
    }

private:
    ZSLProgram &m_Program;
};

// result += index * index % 7 + (index ^ ...): integer arithmetic per step.
void IntegerLoop(Writer &w) {
    w.CountDown([&] {
        // The address goes first and waits under the sum for ZSLOP_ADD_ASSIGN_I. At index 5 the
        // step adds 25 % 7 + 5 * 3 = 4 + 15 = 19.
        w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
        w.Op(ZSLOP_LOAD_GLOBAL, {kIndex});
        w.Op(ZSLOP_LOAD_GLOBAL, {kIndex});
        w.Op(ZSLOP_MUL_I);
        w.Op(ZSLOP_NOP, {7});
        w.Op(ZSLOP_MOD_I);
        w.Op(ZSLOP_LOAD_GLOBAL, {kIndex});
        // Given an operand, the operation takes its right side from the code instead of the stack.
        w.Op(ZSLOP_MUL_I, {3});
        w.Op(ZSLOP_ADD_I);
        w.Op(ZSLOP_ADD_ASSIGN_I);
        w.Op(ZSLOP_POP);
    });
    w.Op(ZSLOP_HALT);
}

int IntegerLoopCpp(int iCount) {
    int result = 0;
    for (int i = iCount; i > 0; --i)
        result += i * i % 7 + i * 3;
    return result;
}

const char kIntegerLoopLua[] = "return function(n) local r = 0 for i = n, 1, -1 do r = r + i * i % 7 + i * 3 "
                               "end return r end";

// x := x * 0.999 + 0.5 (in word 3 as a float) per step.
void FloatLoop(Writer &w) {
    w.CountDown([&] {
        w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
        // x lives in the result word, which Run clears to 0.0f. It goes 0, 0.5, 0.8745 and on
        // towards 0.5 / 0.251, about 1.99, so it stays finite at large counts.
        w.Op(ZSLOP_LOAD_GLOBAL, {kResult});
        w.Op(ZSLOP_NOP, {Bits(0.999f)});
        w.Op(ZSLOP_MUL_F);
        w.Op(ZSLOP_NOP, {Bits(0.5f)});
        w.Op(ZSLOP_ADD_F);
        w.Op(ZSLOP_LOAD_GLOBAL, {kResult});
        w.Op(ZSLOP_NOP, {Bits(0.25f)});
        w.Op(ZSLOP_MUL_F);
        w.Op(ZSLOP_SUB_F);
        w.Op(ZSLOP_STORE);
        w.Op(ZSLOP_POP);
    });
    w.Op(ZSLOP_HALT);
}

float FloatLoopCpp(int iCount) {
    float x = 0.0f;
    for (int i = iCount; i > 0; --i)
        x = x * 0.999f + 0.5f - x * 0.25f;
    return x;
}

const char kFloatLoopLua[] =
    "return function(n) local x = 0.0 for i = n, 1, -1 do x = x * 0.999 + 0.5 - x * 0.25 end return x end";

// result += dot(v[k], v[k + 1]) for each of the vectors, per step.
void VectorLoop(Writer &w) {
    w.CountDown([&] {
        // This loop runs while the program is being written: the code holds 15 unrolled copies,
        // one per neighbouring pair, with fixed addresses. The first pair gives -0.5 * 0.25 - 0.25
        // * 0.5 + 0 * 0.75 = -0.25.
        for (int k = 0; k + 1 < kVectorCount; ++k) {
            w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
            for (ZMDWORD c = 0; c < 3; ++c) {
                w.Op(ZSLOP_LOAD_GLOBAL, {kVectors + 3 * k + c});
                w.Op(ZSLOP_LOAD_GLOBAL, {kVectors + 3 * (k + 1) + c});
                w.Op(ZSLOP_MUL_F);
                if (c > 0)
                    w.Op(ZSLOP_ADD_F);
            }
            w.Op(ZSLOP_ADD_ASSIGN_F);
            w.Op(ZSLOP_POP);
        }
    });
    w.Op(ZSLOP_HALT);
}

float VectorLoopCpp(int iCount, const float *iVectors) {
    float result = 0.0f;
    for (int i = iCount; i > 0; --i)
        for (int k = 0; k + 1 < kVectorCount; ++k) {
            const float *a = iVectors + 3 * k;
            const float *b = a + 3;
            result += a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        }
    return result;
}

// The inner bound 14 is kVectorCount - 2 written out and has to change with it. Lua::Call numbers
// the elements from 1: at k = 14, a is 42 and the last element read is v[48], the end of the
// table.
const char kVectorLoopLua[] =
    "return function(n, v) local r = 0.0 for i = n, 1, -1 do for k = 0, 14 do "
    "local a = 3 * k r = r + v[a + 1] * v[a + 4] + v[a + 2] * v[a + 5] + v[a + 3] * v[a + 6] "
    "end end return r end";

// fib(count) by recursion, the argument in the callee's frame word 0.
void Recursion(Writer &w) {
    w.Op(ZSLOP_LOAD_GLOBAL, {kCount});
    // The callee's word 0 lies two words past the frame offset, hence the + 2.
    w.Op(ZSLOP_STORE_LOCAL, {kFrame + 2});
    const int call = w.Op(ZSLOP_CALL, {kFrame, 0});
    w.Op(ZSLOP_FREE_FRAME, {kFrame});
    w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
    // The result was on the stack before the address, so the two change places for ZSLOP_STORE.
    w.Op(ZSLOP_SWAP);
    w.Op(ZSLOP_STORE);
    w.Op(ZSLOP_POP);
    w.Op(ZSLOP_HALT);
    w.FunctionStart();
    const int fib = w.Here();
    w.Patch(call, fib);
    w.Op(ZSLOP_LOAD_LOCAL, {0});
    w.Op(ZSLOP_NOP, {2});
    w.Op(ZSLOP_LT_I);
    const int recurse = w.Op(ZSLOP_JUMP_IF_FALSE, {0});
    w.Op(ZSLOP_LOAD_LOCAL, {0});
    w.Op(ZSLOP_RETURN);
    w.Patch(recurse, w.Here());
    // fib(n - 1) stays on the stack during the second call, and the ZSLOP_ADD_I after the loop
    // adds the two. The nested frame starts at offset 1, past word 0, so n is still there for the
    // second pass. A count of 22 gives 17711 after 57313 calls of fib.
    for (ZMDWORD k = 1; k <= 2; ++k) {
        w.Op(ZSLOP_LOAD_LOCAL, {0});
        w.Op(ZSLOP_SUB_I, {k});
        w.Op(ZSLOP_STORE_LOCAL, {1 + 2});
        w.Op(ZSLOP_CALL, {1, static_cast<ZMDWORD>(fib)});
        w.Op(ZSLOP_FREE_FRAME, {1});
    }
    w.Op(ZSLOP_ADD_I);
    w.Op(ZSLOP_RETURN);
}

int RecursionCpp(int iCount) {
    return iCount < 2 ? iCount : RecursionCpp(iCount - 1) + RecursionCpp(iCount - 2);
}

const char kRecursionLua[] =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib";

// The script, Lua and C++ forms all call this one function. If it were inlined and iValue were not
// opaque, the compiler could fold the C++ loop into a single multiplication.
[[gnu::noinline]] int BoundIncrement(int iValue, int iStep) {
    benchmark::DoNotOptimize(iValue);
    return iValue + iStep;
}

// result := bound(result, 3) per step.
void BoundCalls(Writer &w) {
    w.CountDown([&] {
        w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
        w.Op(ZSLOP_LOAD_GLOBAL, {kResult});
        w.Op(ZSLOP_NOP, {3});
        // The operands are the argument count and the function's address, which has to fit in one
        // code word.
        w.Op(ZSLOP_NATIVE_INT, {2, static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(&BoundIncrement))});
        w.Op(ZSLOP_STORE);
        w.Op(ZSLOP_POP);
    });
    w.Op(ZSLOP_HALT);
}

int BoundCallsCpp(int iCount) {
    int result = 0;
    for (int i = iCount; i > 0; --i)
        result = BoundIncrement(result, 3);
    return result;
}

int LuaBoundIncrement(lua_State *iState) {
    lua_pushinteger(iState, BoundIncrement(static_cast<int>(lua_tointeger(iState, 1)),
                                           static_cast<int>(lua_tointeger(iState, 2))));
    return 1;
}

const char kBoundCallsLua[] =
    "return function(n) local r = 0 for i = n, 1, -1 do r = bound(r, 3) end return r end";

// One program, interpreted or translated, on its own machine.
class Script {
public:
    // The word code must be complete before Generate translates it. Both forms are started by the
    // same call in Run; the translation here is all that differs.
    Script(void (*iWrite)(Writer &), BOOL iNative) {
        Writer writer(m_Program);
        iWrite(writer);
        m_Machine.SetSizes(ZSLMachine::DEFAULT_STACK_SIZE, ZSLMachine::DEFAULT_DATA_SIZE);
        if (iNative) {
            ZSLCodeGenerator generator;
            generator.InitTemplates();
            generator.Generate(m_Program);
        }
    }
    // Sets the inputs afresh, because the programs build on the result word and a second run would
    // carry on from the first. The loop counter needs no reset, as CountDown loads it. The raw
    // word is returned: for the float workloads it is the bit pattern of a float.
    ZMDWORD Run(int iCount) {
        ZMDWORD *data = m_Machine.GetData();
        data[kCount] = static_cast<ZMDWORD>(iCount);
        data[kResult] = 0;
        memcpy(data + kVectors, Vectors(), sizeof(float) * 3 * kVectorCount);
        m_Machine.Run(&m_Program);
        return data[kResult];
    }

private:
    ZSLProgram m_Program{nullptr, "Bench"};
    ZSLMachine m_Machine;
};

class Lua {
public:
    explicit Lua(const char *iSource) : m_State(luaL_newstate()) {
        luaL_openlibs(m_State);
        lua_register(m_State, "bound", LuaBoundIncrement);
        luaL_dostring(m_State, iSource);
        // The chunk returns the workload's function; luaL_ref takes it off the stack and keeps it
        // in the registry, where the collector leaves it alone.
        m_Function = luaL_ref(m_State, LUA_REGISTRYINDEX);
    }
    ~Lua() { lua_close(m_State); }
    Lua(const Lua &) = delete;
    Lua &operator=(const Lua &) = delete;

    double Call(int iCount, const float *iVectors = nullptr) {
        lua_rawgeti(m_State, LUA_REGISTRYINDEX, m_Function);
        lua_pushinteger(m_State, iCount);
        int arguments = 1;
        if (iVectors) {
            // The table is built anew in each call and so is timed, much as Script::Run copies the
            // vectors in each run.
            lua_createtable(m_State, 3 * kVectorCount, 0);
            for (int k = 0; k < 3 * kVectorCount; ++k) {
                lua_pushnumber(m_State, iVectors[k]);
                lua_rawseti(m_State, -2, k + 1);
            }
            ++arguments;
        }
        lua_call(m_State, arguments, 1);
        const double result = lua_tonumber(m_State, -1);
        lua_pop(m_State, 1);
        return result;
    }

private:
    lua_State *m_State;
    int m_Function;
};

struct Workload {
    void (*write)(Writer &);
    const char *lua;
    int count;
};

const Workload kIntegers = {IntegerLoop, kIntegerLoopLua, 100000};
const Workload kFloats = {FloatLoop, kFloatLoopLua, 100000};
const Workload kVectorMath = {VectorLoop, kVectorLoopLua, 2000};
const Workload kRecursion = {Recursion, kRecursionLua, 22};
const Workload kBound = {BoundCalls, kBoundCallsLua, 100000};

void RunScript(benchmark::State &state, const Workload &iWork, BOOL iNative) {
    Script script(iWork.write, iNative);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Run(count));
}

// The vector workload is recognised by its writer function, since its Lua function is the one that
// takes a second argument.
void RunLua(benchmark::State &state, const Workload &iWork) {
    Lua lua(iWork.lua);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call(count, iWork.write == VectorLoop ? Vectors() : nullptr));
}

// The cpp argument is an expression evaluated inside the timed loop, and it refers to the macro's
// local variable count, so that name must stay. The benchmark library appends the argument to the
// name, as in BM_ZSLRecursionNative/22.
#define ZSL_WORKLOAD(name, work, cpp)                                                                        \
    void BM_ZSL##name##Native(benchmark::State &state) {                                                     \
        RunScript(state, work, TRUE);                                                                        \
    }                                                                                                        \
    void BM_ZSL##name##Interpreted(benchmark::State &state) {                                                \
        RunScript(state, work, FALSE);                                                                       \
    }                                                                                                        \
    void BM_ZSL##name##Lua(benchmark::State &state) {                                                        \
        RunLua(state, work);                                                                                 \
    }                                                                                                        \
    void BM_ZSL##name##Cpp(benchmark::State &state) {                                                        \
        const int count = static_cast<int>(state.range(0));                                                  \
        for (auto _ : state)                                                                                 \
            benchmark::DoNotOptimize(cpp);                                                                   \
    }                                                                                                        \
    BENCHMARK(BM_ZSL##name##Native)->Arg(work.count);                                                        \
    BENCHMARK(BM_ZSL##name##Interpreted)->Arg(work.count);                                                   \
    BENCHMARK(BM_ZSL##name##Lua)->Arg(work.count);                                                           \
    BENCHMARK(BM_ZSL##name##Cpp)->Arg(work.count)

ZSL_WORKLOAD(IntegerLoop, kIntegers, IntegerLoopCpp(count));
ZSL_WORKLOAD(FloatArithmetic, kFloats, FloatLoopCpp(count));
ZSL_WORKLOAD(VectorMath, kVectorMath, VectorLoopCpp(count, Vectors()));
ZSL_WORKLOAD(Recursion, kRecursion, RecursionCpp(count));
ZSL_WORKLOAD(BoundCalls, kBound, BoundCallsCpp(count));

// The names are put together as text and must match the registered ones, so the count has to be a
// plain number equal to the one in the Workload.
#define ZSL_GOALS(name, count)                                                                               \
    ZM_GOAL_PAIR("BM_ZSL" #name "Native/" #count, "BM_ZSL" #name "Cpp/" #count, 1.5);                        \
    ZM_GOAL_PAIR("BM_ZSL" #name "Native/" #count, "BM_ZSL" #name "Lua/" #count, 0.2)

ZSL_GOALS(IntegerLoop, 100000);
ZSL_GOALS(FloatArithmetic, 100000);
ZSL_GOALS(VectorMath, 2000);
ZSL_GOALS(Recursion, 22);
ZSL_GOALS(BoundCalls, 100000);

// Translation speed: a program of many statements.
void BM_ZSLReleaseTranslation(benchmark::State &state) {
    ZSLProgram program(nullptr, "Large");
    Writer w(program);
    // Each pass emits 16 words, so an argument of 1000 gives 16000 words and the halt. The program
    // is translated but not run, so its values do not matter.
    for (int k = 0; k < state.range(0); ++k) {
        w.Op(ZSLOP_ADDR_GLOBAL, {kResult});
        w.Op(ZSLOP_LOAD_GLOBAL, {kIndex});
        w.Op(ZSLOP_LOAD_GLOBAL, {kCount});
        w.Op(ZSLOP_MUL_I);
        w.Op(ZSLOP_NOP, {Bits(1.5f)});
        w.Op(ZSLOP_LOAD_GLOBAL, {kVectors});
        w.Op(ZSLOP_ADD_F);
        w.Op(ZSLOP_FLOAT_TO_INT);
        w.Op(ZSLOP_ADD_I);
        w.Op(ZSLOP_ADD_ASSIGN_I);
        w.Op(ZSLOP_POP);
    }
    w.Op(ZSLOP_HALT);
    ZSLCodeGenerator generator;
    generator.InitTemplates();
    for (auto _ : state) {
        generator.Generate(program);
        benchmark::DoNotOptimize(program.GetMachineCode());
    }
    // Items are code words, so the rate reads as words translated per second.
    state.SetItemsProcessed(state.iterations() * program.CodeSize());
}
BENCHMARK(BM_ZSLReleaseTranslation)->Arg(1000);

} // namespace
