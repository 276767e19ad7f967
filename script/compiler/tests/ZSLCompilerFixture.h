#pragma once
// A compiler over its own string table and registry, with one program to
// compile, and the views the tests read: messages and syntax trees as text.

#include "script/compiler/ZSLCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, int>> ZSLMessageList;

// "KIND(value)[child, child]"; with lines, "@line" follows each kind.
std::string ZSLTreeText(const ZSLNode *iNode, bool iLines = false);
const char *ZSLNodeKindName(int iKind);

class ZSLCompilerFixture : public ::testing::Test {
protected:
    BOOL Parse(const char *iSource) { return compiler.Compile(iSource, program); }
    ZSLMessageList Messages() {
        int errors, warnings;
        const XArray<ZSLMessage> &messages = compiler.GetMessages(errors, warnings);
        ZSLMessageList list;
        for (int i = 0; i < messages.Size(); ++i)
            list.emplace_back(messages[i].text->CStr(), messages[i].line);
        return list;
    }
    int Errors() {
        int errors, warnings;
        compiler.GetMessages(errors, warnings);
        return errors;
    }
    int Warnings() {
        int errors, warnings;
        compiler.GetMessages(errors, warnings);
        return warnings;
    }
    std::string Root() { return ZSLTreeText(program.GetFunctionList()); }
    std::string Section(int iIndex) { return ZSLTreeText(program.GetSection(iIndex)); }

    ZSLStringTable strings;
    ZSLRegistry registry{strings};
    ZSLCompiler compiler{strings, registry, nullptr};
    ZSLProgram program{nullptr, "test.zsl"};
};
