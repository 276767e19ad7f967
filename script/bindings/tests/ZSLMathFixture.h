#pragma once
// Scripts over the math types: inputs and outputs in float and int host
// variables, run as word code and as machine code, and random values to
// feed them.

#include "script/bindings/tests/ZSLBindingsFixture.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

// The values of a script's input host variables.
struct ZSLMathInputs {
    float a[4] = {}, b[4] = {}, c[4] = {};
    float s = 0.0f;
    int k = 0;
};

class ZSLMathFixture : public ZSLManagerFixture {
protected:
    // Inputs a0..a3, b0..b3, c0..c3, s and k (int); outputs r0..r15 and n (int).
    static std::vector<std::pair<std::string, std::string>> Hosts() {
        std::vector<std::pair<std::string, std::string>> hosts;
        for (const char *prefix : {"a", "b", "c"})
            for (int i = 0; i < 4; ++i)
                hosts.push_back({prefix + std::to_string(i), "float"});
        for (int i = 0; i < 16; ++i)
            hosts.push_back({"r" + std::to_string(i), "float"});
        hosts.push_back({"s", "float"});
        hosts.push_back({"k", "int"});
        hosts.push_back({"n", "int"});
        return hosts;
    }
    // The body of main; FALSE with the messages when it does not compile.
    void Compile(const std::string &iBody, BOOL iRelease) {
        std::string messages;
        ASSERT_TRUE(CompileScript("void main() {\n" + iBody + "\n}\n", iRelease, Hosts(), &messages))
            << messages << iBody;
    }
    typedef ZSLMathInputs Inputs;
    // Runs the compiled script on the inputs; the state of the run.
    ZMDWORD Run(const Inputs &iIn) {
        std::vector<std::pair<std::string, ZMDWORD>> words;
        for (int i = 0; i < 4; ++i) {
            words.push_back({"a" + std::to_string(i), Word(iIn.a[i])});
            words.push_back({"b" + std::to_string(i), Word(iIn.b[i])});
            words.push_back({"c" + std::to_string(i), Word(iIn.c[i])});
        }
        words.push_back({"s", Word(iIn.s)});
        words.push_back({"k", Word(iIn.k)});
        return RunScript(words);
    }
    float Out(int i) { return Float(*HostWord(("r" + std::to_string(i)).c_str())); }
    int OutInt() { return int(*HostWord("n")); }
    static ZMDWORD Bits(float f) { return Word(f); }
    // The code word of the type's first method of the name.
    ZMDWORD MethodCode(const char *iType, const char *iName) {
        const ZSLOverloadSet *set = Registry().FindMethods(Registry().GetType(iType), XString(iName));
        EXPECT_NE(set, nullptr) << iType << " " << iName;
        return set ? set->GetFunctions()[0]->CodeWord1() : 0;
    }
    // The code word of the global function of the name whose parameters
    // have the script types given.
    ZMDWORD GlobalCode(const char *iName, const std::vector<std::string> &iTypes) {
        for (ZSLFunction *function : Overloads(iName)) {
            const XArray<ZSLQualifiedType *> &parameters = function->GetParameters();
            bool same = parameters.Size() == int(iTypes.size());
            for (int i = 0; same && i < parameters.Size(); ++i)
                same = iTypes[size_t(i)] == parameters[i]->type->GetCanonicalName()->CStr();
            if (same)
                return function->CodeWord1();
        }
        ADD_FAILURE() << "no " << iName << " of " << iTypes.size() << " such parameters";
        return 0;
    }

    // Components in a range that keeps products finite.
    Inputs RandomInputs() {
        std::uniform_real_distribution<float> value(-100.0f, 100.0f);
        Inputs in;
        for (int i = 0; i < 4; ++i) {
            in.a[i] = value(m_Random);
            in.b[i] = value(m_Random);
            in.c[i] = value(m_Random);
        }
        in.s = value(m_Random);
        return in;
    }

    std::mt19937 m_Random{20261229};
};

// The script lines that copy a value's first iCount floats into r0...
inline std::string ZSLCopyOut(const char *iValue, const char *const *iFields, int iCount) {
    std::string lines;
    for (int i = 0; i < iCount; ++i)
        lines += " r" + std::to_string(i) + " = " + iValue + "." + iFields[i] + ";\n";
    return lines;
}
