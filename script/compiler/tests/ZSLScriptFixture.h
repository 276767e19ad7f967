#pragma once
// Scripts compiled as the script manager compiles them, through every pass
// in its order, and run in debug mode on a machine whose data area holds the
// host variables the scripts leave their results in; or compiled in both
// modes and run as word code and as machine code, which must leave the same
// variables and make the same bound calls.

#include "ZSLGenerationFixture.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The bound functions of the tests note their calls here: both modes of a
// script must make the same calls with the same arguments.
struct ZSLBoundCallLog {
    static inline std::vector<ZMDWORD> words;
};

class ZSLScriptFixture : public ZSLGenerationFixture {
protected:
    typedef std::vector<std::pair<const char *, const char *>> HostList;
    typedef std::vector<std::pair<const char *, ZMDWORD>> WordList;

    // The passes of one script, its declaration group opened first as the
    // manager opens it.
    BOOL CompileAll(const char *iSource, BOOL iGlobalsScript = FALSE) {
        compiledHosts_ = pendingHosts_;
        pendingHosts_.clear();
        OpenGroup(program);
        if (!compiler.Compile(iSource, program))
            return FALSE;
        ZSLProgram *programs[] = {&program};
        return compiler.DeclareEnums(program) && compiler.DeclareStructs(programs, 1) &&
               compiler.DeclareFunctionSignatures(program, iGlobalsScript) &&
               compiler.Generate(program, FALSE, iGlobalsScript);
    }
    void OpenGroup(const ZSLProgram &iProgram) {
        registry.RemoveGroup(Group(iProgram), FALSE);
        registry.BeginGroup(Group(iProgram));
    }
    // Host variables of the type, each set to 0 before the run.
    void Host(const char *iName, const char *iType = "int") {
        pendingHosts_.emplace_back(iName, iType);
        compiler.AddHostVariable(iName, iType, 0);
    }
    // The host variables named are given their words first.
    ZMDWORD Run(std::initializer_list<std::pair<const char *, ZMDWORD>> iWords = {}) {
        return Run(program, WordList(iWords));
    }
    ZMDWORD Run(ZSLProgram &ioProgram, const WordList &iWords) {
        for (int i = 0; i < kDataWords; ++i)
            machine.GetData()[i] = 0;
        for (const auto &[name, word] : iWords)
            machine.GetData()[Entry(ioProgram, name).dataOffset] = word;
        return machine.Run(&ioProgram);
    }

    // The variables a run leaves, by name (hosts and globals by data word),
    // and the bound calls it made.
    struct ModeRun {
        ZMDWORD state = 0;
        std::vector<ZMDWORD> globals;
        std::map<std::string, std::vector<ZMDWORD>> stored;
        std::vector<ZMDWORD> calls;
    };
    ModeRun RunInMode(ZSLProgram &ioProgram, const WordList &iWords) {
        ModeRun run;
        ZSLBoundCallLog::words.clear();
        run.state = Run(ioProgram, iWords);
        run.calls = ZSLBoundCallLog::words;
        run.globals.assign(machine.GetData(), machine.GetData() + GlobalsDataSize());
        for (const ZSLProgramEntry &entry : ioProgram.GetEntries()) {
            if (entry.kind != ZSL_ENTRY_STATIC && entry.kind != ZSL_ENTRY_SHARED)
                continue;
            const int words = entry.type.GetWordCount();
            const ZMDWORD *at = machine.GetData() + entry.dataOffset;
            run.stored[entry.name->CStr()].assign(at, at + words);
        }
        return run;
    }
    // Compiles the script in release and in debug mode, with the host
    // variables of the last script compiled, runs both on zeroed data areas
    // (the host variables named given their words) and expects the same
    // variables and bound calls. The debug run's memory stays behind.
    // iReset, when given, runs before each run: objects the script changes
    // start alike.
    void ExpectSameInBothModes(const std::string &iSource, const WordList &iWords = {},
                               const std::function<void()> &iReset = {}) {
        const HostList hosts = compiledHosts_;
        compiler.EndCompilation();
        for (const auto &[name, type] : hosts)
            compiler.AddHostVariable(name, type, 0);
        OpenGroup(native);
        ASSERT_TRUE(compiler.CompileScript(iSource.c_str(), native, TRUE, FALSE))
            << iSource << MessagesText();
        native.Link();
        ASSERT_NE(nullptr, native.GetMachineCode()) << "no machine code for\n" << iSource;
        const int nativeGlobals = GlobalsDataSize();
        if (iReset)
            iReset();
        const ModeRun released = RunInMode(native, iWords);
        for (const auto &[name, type] : hosts)
            Host(name, type);
        ASSERT_TRUE(CompileAll(iSource.c_str())) << iSource << MessagesText();
        ASSERT_EQ(nativeGlobals, GlobalsDataSize()) << iSource;
        if (iReset)
            iReset();
        const ModeRun debug = RunInMode(program, iWords);
        compiler.EndCompilation();
        ASSERT_EQ(ZSL_STATE_HALTED, debug.state) << iSource;
        // Machine code ends with a plain return: the state stays running.
        EXPECT_EQ(ZSL_STATE_RUNNING, released.state) << iSource;
        EXPECT_EQ(debug.globals, released.globals) << iSource;
        EXPECT_EQ(debug.stored, released.stored) << iSource;
        EXPECT_EQ(debug.calls, released.calls) << iSource;
    }

    const ZSLProgramEntry &Entry(const char *iName) const { return Entry(program, iName); }
    static const ZSLProgramEntry &Entry(const ZSLProgram &iProgram, const char *iName) {
        for (const ZSLProgramEntry &entry : iProgram.GetEntries())
            if (strcmp(entry.name->CStr(), iName) == 0)
                return entry;
        ADD_FAILURE() << "no host variable " << iName;
        return iProgram.GetEntries()[0];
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

    // The release-mode form of the script.
    ZSLProgram native{nullptr, "test.zsl"};

private:
    HostList pendingHosts_;
    HostList compiledHosts_;
};
