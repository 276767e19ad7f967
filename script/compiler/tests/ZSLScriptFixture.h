#pragma once
// Scripts compiled as the script manager compiles them, through every pass
// in its order, and run in debug mode on a machine whose data area holds the
// host variables the scripts leave their results in.

#include "ZSLGenerationFixture.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

class ZSLScriptFixture : public ZSLGenerationFixture {
protected:
    // The passes of one script, its declaration group opened first as the
    // manager opens it.
    BOOL CompileAll(const char *iSource, BOOL iGlobalsScript = FALSE) {
        registry.RemoveGroup(Group(program), FALSE);
        registry.BeginGroup(Group(program));
        if (!compiler.Compile(iSource, program))
            return FALSE;
        ZSLProgram *programs[] = {&program};
        return compiler.DeclareEnums(program) && compiler.DeclareStructs(programs, 1) &&
               compiler.DeclareFunctionSignatures(program, iGlobalsScript) &&
               compiler.Generate(program, FALSE, iGlobalsScript);
    }
    // Host variables of the type, each set to 0 before the run.
    void Host(const char *iName, const char *iType = "int") { compiler.AddHostVariable(iName, iType, 0); }
    // The host variables named are given their words first.
    ZMDWORD Run(std::initializer_list<std::pair<const char *, ZMDWORD>> iWords = {}) {
        for (int i = 0; i < kDataWords; ++i)
            machine.GetData()[i] = 0;
        for (const auto &[name, word] : iWords)
            machine.GetData()[Entry(name).dataOffset] = word;
        return machine.Run(&program);
    }
    const ZSLProgramEntry &Entry(const char *iName) const {
        for (const ZSLProgramEntry &entry : program.GetEntries())
            if (strcmp(entry.name->CStr(), iName) == 0)
                return entry;
        ADD_FAILURE() << "no host variable " << iName;
        return program.GetEntries()[0];
    }
    // The word of the host variable after the run.
    ZMDWORD Word(const char *iName) const { return machine.GetData()[Entry(iName).dataOffset]; }
    int Int(const char *iName) const { return static_cast<int>(Word(iName)); }
    float Float(const char *iName) const {
        const ZMDWORD word = Word(iName);
        float value;
        memcpy(&value, &word, sizeof(value));
        return value;
    }
    static int Group(const ZSLProgram &iProgram) {
        return static_cast<int>(reinterpret_cast<intptr_t>(iProgram.GetOwner()));
    }
    std::string MessagesText() {
        std::string text;
        for (const auto &message : Messages())
            text += message.first + " @" + std::to_string(message.second) + "\n";
        return text;
    }
};
