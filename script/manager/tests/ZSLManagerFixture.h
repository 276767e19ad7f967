#pragma once
// A context with the engine's parameter types and the script manager made by
// its plug-in, and word code that calls registered functions as compiled
// scripts do.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "engine/testing/script/ZMScriptRunner.h"
#include "foundation/math/YxRandom.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The rows of a data file of expected values, written apart from the code: cells split
// at "|" and trimmed; "#" lines are comments.
inline std::vector<std::vector<std::string>> ZSLReadRows(const char *iFile) {
    std::ifstream file(std::string(TUNDREL_TEST_DATA) + "/" + iFile);
    EXPECT_TRUE(file.good()) << iFile;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, '|')) {
            size_t first = cell.find_first_not_of(' ');
            size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        rows.push_back(cells);
    }
    return rows;
}

// Engine: what makes the context (ZMTestParameterContext, or a context with
// render classes), which has Context().
// A run that an error ends leaves the storage of its constructed locals to
// the process: the machine has no unwinding to run their destructors. Runs
// expected to fail are made inside one of these so the leak check keeps
// watching everything else.
class ZSLFailingRunLeaks {
public:
    ZSLFailingRunLeaks() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~ZSLFailingRunLeaks() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    ZSLFailingRunLeaks(const ZSLFailingRunLeaks &) = delete;
    ZSLFailingRunLeaks &operator=(const ZSLFailingRunLeaks &) = delete;
};

// The manager's refusals but the second, duplicate accessors that the
// geometric value types register on purpose (the first of each pair stays).
inline std::vector<std::string> ZSLRefusalsButDuplicateAccessors(const ZSLManager &iManager) {
    std::vector<std::string> refusals;
    for (const std::string &line : iManager.GetRefusedRegistrations()) {
        bool duplicate = false;
        for (const char *type : {"YxRay::", "YxCone::", "YxOBB::", "YxFrustum::"})
            duplicate = duplicate || line.rfind(std::string("RegisterMethod ") + type, 0) == 0;
        if (!duplicate)
            refusals.push_back(line);
    }
    return refusals;
}

template <class Engine> class ZSLManagerFixtureOn : public testing::Test {
protected:
    ZSLManagerFixtureOn() {
        ZSL::InitInstance(&Context());
        manager = static_cast<ZSLManager *>(Context().GetManagerByGuid(ZSL_MANAGER_GUID));
    }
    ~ZSLManagerFixtureOn() override { ZSL::ExitInstance(&Context()); }

    ZMTestContext &Context() { return m_Parameters.Context(); }
    ZSLRegistry &Registry() { return *manager->GetRegistry(); }

    // The overloads of a global function, in registration order.
    std::vector<ZSLFunction *> Overloads(const char *iName) {
        std::vector<ZSLFunction *> functions;
        if (ZSLOverloadSet *set = Registry().FindFunctions(XString(iName)))
            for (int i = 0; i < set->GetFunctions().Size(); ++i)
                functions.push_back(set->GetFunctions()[i]);
        return functions;
    }
    // The one overload of the name with that many parameters; where int and
    // float overloads both have that many, the one whose first parameter is
    // of the hinted type.
    ZSLFunction *Function(const char *iName, int iParameters, const char *iHint = nullptr) {
        std::vector<ZSLFunction *> found;
        for (ZSLFunction *function : Overloads(iName))
            if (function->GetParameters().Size() == iParameters)
                found.push_back(function);
        if (found.size() > 1 && iHint)
            for (ZSLFunction *function : found)
                if (!strcmp(function->GetParameters()[0]->type->GetName()->CStr(), iHint))
                    return function;
        EXPECT_EQ(found.size(), 1u) << iName << " with " << iParameters << " parameters";
        return found.empty() ? nullptr : found[0];
    }
    static ZMDWORD Code(ZSLFunction *iFunction) { return iFunction ? iFunction->CodeWord1() : 0; }

    // Runs one bound call as word code: the operation with the argument
    // words, the object for the method forms, the count and the address
    // inline, then HALT. The state of the run; oResult gets the operand
    // stack's top word when the call left one.
    ZMDWORD CallBound(ZMDWORD iOperation, ZMDWORD iFunction, const std::vector<ZMDWORD> &iArguments,
                      const void *iObject = nullptr, ZMDWORD *oResult = nullptr) {
        const bool method = (iOperation - ZSLOP_NATIVE) % 6 >= 3;
        program.ClearCode();
        program.EmitWord(ZSLOperationWord(iOperation, ZMDWORD(iArguments.size()) + (method ? 3 : 2)));
        for (ZMDWORD word : iArguments)
            program.EmitWord(word);
        if (method)
            program.EmitWord(Word(iObject));
        program.EmitWord(ZMDWORD(iArguments.size()));
        program.EmitWord(iFunction);
        program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
        ZMDWORD state = manager->RunProgram(&program, "Test Script");
        const ZSLMachine *machine = manager->GetMachine();
        if (oResult && machine->GetStackTop() > machine->GetStackBase())
            *oResult = machine->GetStackTop()[-1];
        return state;
    }
    // A global function's int result, called from word code.
    int CallInt(const char *iName, const std::vector<ZMDWORD> &iArguments) {
        ZMDWORD result = 0xDEADBEEF;
        EXPECT_EQ(CallBound(ZSLOP_NATIVE_INT, Code(Function(iName, int(iArguments.size()), "int")),
                            iArguments, nullptr, &result),
                  ZSL_STATE_HALTED)
            << iName;
        return int(result);
    }
    float CallFloat(const char *iName, const std::vector<ZMDWORD> &iArguments) {
        ZMDWORD result = 0xDEADBEEF;
        EXPECT_EQ(CallBound(ZSLOP_NATIVE_FLOAT, Code(Function(iName, int(iArguments.size()), "float")),
                            iArguments, nullptr, &result),
                  ZSL_STATE_HALTED)
            << iName;
        return Float(result);
    }
    ZMDWORD CallVoidState(const char *iName, const std::vector<ZMDWORD> &iArguments,
                          const char *iHint = nullptr) {
        return CallBound(ZSLOP_NATIVE, Code(Function(iName, int(iArguments.size()), iHint)), iArguments);
    }
    void CallVoid(const char *iName, const std::vector<ZMDWORD> &iArguments, const char *iHint = nullptr) {
        EXPECT_EQ(CallVoidState(iName, iArguments, iHint), ZSL_STATE_HALTED) << iName;
    }

    static ZMDWORD Word(const void *iPointer) { return ZMDWORD(reinterpret_cast<uintptr_t>(iPointer)); }
    static ZMDWORD Word(float iValue) {
        ZMDWORD bits;
        memcpy(&bits, &iValue, 4);
        return bits;
    }
    static ZMDWORD Word(int iValue) { return ZMDWORD(iValue); }
    static float Float(ZMDWORD iBits) {
        float value;
        memcpy(&value, &iBits, 4);
        return value;
    }
    // Compiles a script from its source through the manager's compiler, as
    // word code (debug) or machine code (release), with host variables of the
    // types given; FALSE, with the messages, when it does not compile.
    BOOL CompileScript(const std::string &iSource, BOOL iRelease,
                       const std::vector<std::pair<std::string, std::string>> &iHosts,
                       std::string *oMessages = nullptr) {
        const BOOL compiled = script.Compile(*manager, iSource, iRelease, iHosts, oMessages);
        if (compiled && iRelease) {
            EXPECT_TRUE(script.HasMachineCode()) << "the translation was abandoned";
        }
        return compiled;
    }
    // Runs the compiled script on a zeroed data area, the host variables
    // named given their words first.
    ZMDWORD RunScript(const std::vector<std::pair<std::string, ZMDWORD>> &iWords = {}) {
        for (const auto &word : iWords)
            HostWord(word.first.c_str());
        return script.Run(*manager, iWords);
    }
    ZMDWORD *HostWord(const char *iName) {
        if (ZMDWORD *word = script.HostWord(*manager, iName))
            return word;
        ADD_FAILURE() << "no host variable " << iName;
        return Data(0);
    }

    // Leaves no spare value of a Gaussian draw behind: an earlier call may
    // have left one, and a call that draws nothing from the generator used it.
    void DropGaussianSpare() {
        YxSrand(11);
        CallFloat("randg", {Word(0.0f), Word(1.0f)});
        const int next = YxRand();
        YxSrand(11);
        if (next != YxRand())
            CallFloat("randg", {Word(0.0f), Word(1.0f)});
    }

    // A word of the machine's data area, which scripts may write.
    ZMDWORD *Data(int iWord) { return manager->GetMachine()->GetData() + iWord; }

    Engine m_Parameters;
    ZSLManager *manager = nullptr;
    ZSLProgram program{nullptr, "Test Script"};
    // The script compiled from source.
    ZMScriptRunner script;
};

using ZSLManagerFixture = ZSLManagerFixtureOn<ZMTestParameterContext>;

// The time zone fixed for a scope, so that local times are known.
class ZSLScopedTimeZone {
public:
    explicit ZSLScopedTimeZone(const char *iZone) {
        const char *zone = getenv("TZ");
        m_Had = zone != nullptr;
        m_Saved = zone ? zone : "";
        setenv("TZ", iZone, 1);
        tzset();
    }
    ~ZSLScopedTimeZone() {
        if (m_Had)
            setenv("TZ", m_Saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_Had;
    std::string m_Saved;
};

// Two calls of randg as C++ computes them from the generator's next draws:
// the first makes a pair (polar method, extended precision) and keeps the
// spare, which the second scales by its own mean and deviation.
struct ZSLGaussianPair {
    float first, second;
};
inline ZSLGaussianPair ZSLDrawGaussianPair(float iMean1, float iDev1, float iMean2, float iDev2) {
    long double u, v, s;
    do {
        u = 2 * ((long double)YxRand() * 3.0518509e-05f) - 1;
        v = 2 * ((long double)YxRand() * 3.0518509e-05f) - 1;
        s = v * v + u * u;
    } while (s >= 1.0L);
    const long double f = sqrtl((logl(s) * -2.0L) / s) * 0.25L;
    const float spare = static_cast<float>(f * v);
    return {static_cast<float>(f * u * iDev1 + iMean1),
            static_cast<float>(spare * (long double)iDev2 + iMean2)};
}

// Sobol's sequence for the polynomial x + 1 (direction numbers m1 = 1,
// mk = 2 m(k-1) xor m(k-1)), in Gray-code order, as floats.
inline std::vector<float> ZSLSobolSecondDimension(unsigned iCount) {
    std::vector<unsigned> directions(30);
    unsigned m = 1;
    for (int k = 1; k <= 30; ++k) {
        directions[k - 1] = m << (30 - k);
        m = (m << 1) ^ m;
    }
    std::vector<float> values;
    unsigned x = 0;
    for (unsigned n = 0; n < iCount; ++n) {
        x ^= directions[__builtin_ctz(~n)];
        values.push_back(static_cast<float>(x * 9.313225746154785e-10));
    }
    return values;
}
