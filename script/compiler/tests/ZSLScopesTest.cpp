// Scopes, the variables declared in them, and the host's variables.

#include "ZSLGenerationFixture.h"

#include <map>
#include <string>

namespace {

// Calls the compiler's scope and variable functions directly; a script is parsed just for the host
// variable tests. Begin opens the outermost scope, and results are read back as offsets in data
// words and as messages with their lines.
class ZSLScopesTest : public ZSLGenerationFixture {
protected:
    // Vector, held by value, takes a reference slot and 12 / 4 = 3 words, so 4 in all;
    // BehaviorContext, held by reference, takes one word an element. The offsets expected below
    // rest on these sizes.
    ZSLScopesTest() {
        registry.RegisterType("Vector", 12, nullptr, ZSL_TYPE_VALUE);
        registry.RegisterType("BehaviorContext", 4, nullptr, ZSL_TYPE_BY_REFERENCE);
    }
    // The names of the variables CollectDestructions gives, in order.
    std::vector<std::string> Destructions(int iMode) {
        XArray<ZSLVariable *> variables = compiler.CollectDestructions(iMode);
        std::vector<std::string> names;
        for (ZSLVariable *variable : variables)
            names.push_back(names_[variable]);
        return names;
    }
    // Sets the constructed flag by hand, because CollectDestructions passes over variables without
    // it. A failed ASSERT leaves just this helper, and the test goes on.
    void DeclareConstructed(const char *iName, BOOL iConstructed = TRUE) {
        ZSLVariable *variable = Declare(iName);
        ASSERT_NE(nullptr, variable);
        if (iConstructed)
            variable->flags |= ZSL_VARIABLE_CONSTRUCTED;
        names_[variable] = iName;
    }

    // Keyed by address, so a variable must stay where it is while its scope's table grows.
    std::map<const ZSLVariable *, std::string> names_;
};

// Lookup goes from the innermost scope outwards, while a redefinition is judged within one scope.
// The last argument of Declare is the line the message carries.
TEST_F(ZSLScopesTest, InnerNamesHideOuterOnesAndRedefinitionsAreRefused) {
    Begin();
    ZSLVariable *outer = Declare("a");
    compiler.PushScope(0);
    ZSLVariable *inner = Declare("a", "int", ZSL_NODE_DECLARATION, 4);
    ASSERT_NE(nullptr, inner);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(inner, compiler.FindVariable("a"));
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(nullptr, Declare("a", "float", ZSL_NODE_DECLARATION, 5));
    EXPECT_EQ((ZSLMessageList{{"error, 'a' redefinition", 5}}), Messages());
    // The first declaration stands, and took the only words.
    EXPECT_EQ(registry.GetType("int"), compiler.FindVariable("a")->type.type);
    // The outer a has word 0 and the inner one word 1; the refused float added nothing.
    EXPECT_EQ(2, DataOffset());

    compiler.PopScope();
    EXPECT_EQ(outer, compiler.FindVariable("a"));
    EXPECT_EQ(nullptr, compiler.FindVariable("b"));
}

// Leaving an inner scope hands its words back: x and y sit at 1 and 2, the pop returns the offset
// to 1, and z starts there again. The outermost scope's count survives its pop, so the size of the
// globals can still be read afterwards.
TEST_F(ZSLScopesTest, SiblingScopesShareTheirWordsButTheOutermostKeepsItsOwn) {
    Begin();
    EXPECT_EQ(0, Declare("g")->dataOffset);
    compiler.PushScope(0);
    EXPECT_EQ(1, Declare("x")->dataOffset);
    EXPECT_EQ(2, Declare("y")->dataOffset);
    compiler.PopScope();
    EXPECT_EQ(1, DataOffset());
    compiler.PushScope(0);
    EXPECT_EQ(1, Declare("z")->dataOffset);
    EXPECT_EQ(nullptr, compiler.FindVariable("x"));
    compiler.PopScope();
    compiler.PopScope();
    EXPECT_EQ(1, DataOffset());
    EXPECT_EQ(0, ScopeCount());
    // A pop with no scope left does no harm, and a declaration then gives null.
    compiler.PopScope();
    EXPECT_EQ(nullptr, Declare("late"));
}

// The cases share one scope, so a wrong size also shifts the offsets that follow: 0, 1, 7, 11 and
// 12, with 14 words at the end.
TEST_F(ZSLScopesTest, SizesInDataWords) {
    Begin();
    struct Case {
        const char *type;
        std::initializer_list<int> dimensions;
        BOOL singleWord;
        int words;
    } cases[] = {
        {"int", {}, FALSE, 1},
        {"int", {3, 2}, FALSE, 6},
        // A value type has its reference slot in front of its 12 bytes.
        {"Vector", {}, FALSE, 4},
        {"Vector", {}, TRUE, 1},
        {"BehaviorContext", {2}, FALSE, 2},
    };
    int offset = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "v" + std::to_string(offset);
        ZSLVariable *variable = compiler.DeclareVariable(name.c_str(), Type(c.type, c.dimensions), 1,
                                                         c.singleWord, ZSL_NODE_DECLARATION);
        ASSERT_NE(nullptr, variable);
        EXPECT_EQ(c.words, variable->size);
        EXPECT_EQ(offset, variable->dataOffset);
        offset += c.words;
    }
    EXPECT_EQ(offset, DataOffset());
}

// The answer belongs to the variable the name finds from the current scope: once the function
// declares its own g, the global one is hidden and the result turns false.
TEST_F(ZSLScopesTest, GlobalsAreTheVariablesOfTheOutermostScope) {
    Begin();
    Declare("g");
    compiler.PushScope(ZSL_SCOPE_FUNCTION);
    Declare("local");
    EXPECT_TRUE(compiler.IsGlobalVariable("g"));
    EXPECT_FALSE(compiler.IsGlobalVariable("local"));
    EXPECT_FALSE(compiler.IsGlobalVariable("nowhere"));
    Declare("g");
    EXPECT_FALSE(compiler.IsGlobalVariable("g"));
}

// A keyword and the name of a registered type are errors, but the variable is declared all the
// same and can be found. The null name brings no message.
TEST_F(ZSLScopesTest, IllegalNamesAreReportedAndStillDeclared) {
    Begin();
    EXPECT_NE(nullptr, Declare("class", "int", ZSL_NODE_DECLARATION, 2));
    EXPECT_NE(nullptr, Declare("Vector", "int", ZSL_NODE_DECLARATION, 3));
    EXPECT_NE(nullptr, compiler.DeclareVariable(nullptr, Type("int"), 4, FALSE, ZSL_NODE_DECLARATION));
    EXPECT_EQ(
        (ZSLMessageList{{"error, 'class' illegal identifier", 2}, {"error, 'Vector' illegal identifier", 3}}),
        Messages());
    EXPECT_NE(nullptr, compiler.FindVariable("class"));
    // A missing name is the empty one.
    EXPECT_NE(nullptr, compiler.FindVariable(nullptr));
}

// Static and shared variables are placed down from the top of the data area, away from the
// script's own words, which count up from 0. The store ends with three: an s for each script and a
// single t.
TEST_F(ZSLScopesTest, StaticVariablesBelongToTheirScriptSharedOnesToAll) {
    ZSLProgram other{nullptr, "other.zsl"};
    Begin(program);
    ZSLVariable *s = Declare("s", "int", ZSL_NODE_STATIC_DECLARATION);
    ZSLVariable *shared = Declare("t", "int", ZSL_NODE_SHARED_DECLARATION);
    EXPECT_EQ(kDataWords - 1, s->dataOffset);
    EXPECT_EQ(kDataWords - 2, shared->dataOffset);
    // Neither takes words of the script's own.
    EXPECT_EQ(0, DataOffset());
    Finish();

    Begin(other);
    // The second script's s is a new variable and takes the next word down, while t is found at
    // the word the first script gave it.
    EXPECT_EQ(kDataWords - 3, Declare("s", "int", ZSL_NODE_STATIC_DECLARATION)->dataOffset);
    EXPECT_EQ(kDataWords - 2, Declare("t", "int", ZSL_NODE_SHARED_DECLARATION)->dataOffset);
    EXPECT_EQ(3, store.Size());
    EXPECT_TRUE(Messages().empty());
    Finish();
}

// A clash with the stored type is reported, yet each declaration still yields a variable: s and st
// get words 0 and 1 of the script, and the two stored ints remain.
TEST_F(ZSLScopesTest, StoredVariablesDefinedDifferentlyComeFromTheScriptsWords) {
    Begin(program);
    Declare("s", "int", ZSL_NODE_SHARED_DECLARATION);
    Declare("st", "int", ZSL_NODE_STATIC_DECLARATION);
    Finish();
    Begin(program);
    ZSLVariable *s = Declare("s", "float", ZSL_NODE_SHARED_DECLARATION, 2);
    ZSLVariable *st = Declare("st", "float", ZSL_NODE_STATIC_DECLARATION, 3);
    EXPECT_EQ((ZSLMessageList{{"error, shared variable 's' is defined differently", 2},
                              {"error, static variable 'st' is defined differently", 3}}),
              Messages());
    ASSERT_NE(nullptr, s);
    ASSERT_NE(nullptr, st);
    EXPECT_EQ(0, s->dataOffset);
    EXPECT_EQ(1, st->dataOffset);
    EXPECT_EQ(2, store.Size());
}

// speed takes word 0, position words 1 to 4 with its reference slot, and bc word 5. The three
// refused for their type take no word and no entry, and they do not make Generate fail.
TEST_F(ZSLScopesTest, HostVariablesTakeTheFirstWordsInRegistrationOrder) {
    compiler.AddHostVariable("speed", "float", 7);
    compiler.AddHostVariable("lost", "Nowhere", 1);
    compiler.AddHostVariable("empty", static_cast<const char *>(nullptr), 1);
    compiler.AddHostVariable("none", registry.GetNullType(), 1);
    compiler.AddHostVariable("position", registry.GetType("Vector"), 9);
    compiler.AddHostVariable("bc", "BehaviorContext", 0);
    EXPECT_EQ((ZSLMessageList{{"External variable : error, 'lost', 'Nowhere' unknow type", ZSL_NO_LINE},
                              {"External variable : error, 'empty', '' unknow type", ZSL_NO_LINE},
                              {"External variable : error, 'none', '\?\?\?' unknow type", ZSL_NO_LINE}}),
              Messages());

    ASSERT_TRUE(Parse(""));
    ASSERT_TRUE(compiler.Generate(program, FALSE, TRUE));
    const XClassArray<ZSLProgramEntry> &entries = program.GetEntries();
    ASSERT_EQ(3, entries.Size());
    struct Expected {
        const char *name;
        int offset;
        ZMDWORD value;
        ZMDWORD objectFlag;
    } expected[] = {{"speed", 0, 7, 0}, {"position", 1, 9, ZSL_ENTRY_OBJECT}, {"bc", 5, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(expected[i].name, entries[i].name->CStr());
        EXPECT_EQ(expected[i].offset, entries[i].dataOffset);
        EXPECT_EQ(static_cast<ZMDWORD>(ZSL_ENTRY_HOST), entries[i].kind);
        EXPECT_EQ(expected[i].value, entries[i].value);
        EXPECT_EQ(expected[i].objectFlag, entries[i].objectFlag);
        EXPECT_EQ(0u, entries[i].type.flags);
        EXPECT_EQ(0, entries[i].type.dimensions.Size());
    }
    EXPECT_EQ(registry.GetType("Vector"), entries[1].type.type);

    // They stay for the scripts of the compilation, not beyond it.
    ASSERT_TRUE(Parse(""));
    ASSERT_TRUE(compiler.Generate(program, FALSE, TRUE));
    // Still 3 and not 6: generating again replaces the program's entries.
    EXPECT_EQ(3, program.GetEntries().Size());
    compiler.EndCompilation();
    ASSERT_TRUE(Parse(""));
    ASSERT_TRUE(compiler.Generate(program, FALSE, TRUE));
    EXPECT_EQ(0, program.GetEntries().Size());
}

// Unlike an unknown type, a repeated name makes Generate fail. The first x stays as the single
// entry, and the message has no line because the name comes from the host.
TEST_F(ZSLScopesTest, AHostVariableNamedTwiceIsARedefinition) {
    compiler.AddHostVariable("x", "int", 1);
    compiler.AddHostVariable("x", "float", 2);
    ASSERT_TRUE(Parse(""));
    EXPECT_FALSE(compiler.Generate(program, FALSE, TRUE));
    EXPECT_EQ((ZSLMessageList{{"error, 'x' redefinition", ZSL_NO_LINE}}), Messages());
    EXPECT_EQ(1, program.GetEntries().Size());
}

// Scopes are numbered by depth, 0 being the outermost. Mode 0 stops before the nearest loop scope,
// mode 1 takes the innermost alone, mode 2 goes out through the function scope and mode 3 through
// the loop scope; -1 acts like mode 3 here. The RETURNS flag on scope 4 stops none of these walks.
TEST_F(ZSLScopesTest, TheScopesAJumpLeaves) {
    Begin();
    compiler.PushScope(ZSL_SCOPE_FUNCTION); // 1
    compiler.PushScope(ZSL_SCOPE_LOOP);     // 2
    compiler.PushScope(0);                  // 3
    compiler.PushScope(ZSL_SCOPE_RETURNS);  // 4
    SetFunction("f");
    EXPECT_EQ((std::vector<int>{4, 3}), CollectedScopes(0));
    EXPECT_EQ((std::vector<int>{4}), CollectedScopes(1));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), CollectedScopes(2));
    EXPECT_EQ((std::vector<int>{4, 3, 2}), CollectedScopes(3));
    EXPECT_EQ((std::vector<int>{4, 3, 2}), CollectedScopes(-1));
    // A return from main leaves the globals too.
    SetFunction("main");
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0}), CollectedScopes(2));
    // The whole name is compared: one that merely begins with main is an ordinary function.
    SetFunction("mainly");
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), CollectedScopes(2));
    // Nothing to stop at: every scope.
    compiler.PopScope();
    compiler.PopScope();
    compiler.PopScope();
    EXPECT_EQ((std::vector<int>{1, 0}), CollectedScopes(3));
    compiler.PopScope();
    EXPECT_EQ((std::vector<int>{0}), CollectedScopes(0));
    EXPECT_EQ((std::vector<int>{0}), CollectedScopes(2));
}

// Scopes are walked from the inside out, but within a scope the order is that of declaration, not
// its reverse. plain, v1, v4 and so on lack the constructed flag and must not appear.
TEST_F(ZSLScopesTest, DestructionsRunInnermostFirstInDeclarationOrder) {
    Begin();
    DeclareConstructed("global");
    compiler.PushScope(ZSL_SCOPE_FUNCTION);
    DeclareConstructed("plain", FALSE);
    // Enough names for the scope's table to grow: the order stays.
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "v" + std::to_string(i);
        DeclareConstructed(name.c_str(), i % 3 != 1);
        if (i % 3 != 1)
            expected.push_back(name);
    }
    compiler.PushScope(0);
    DeclareConstructed("inner");
    SetFunction("f");
    EXPECT_EQ((std::vector<std::string>{"inner"}), Destructions(1));
    std::vector<std::string> both = {"inner"};
    both.insert(both.end(), expected.begin(), expected.end());
    EXPECT_EQ(both, Destructions(2));
    both.push_back("global");
    SetFunction("main");
    EXPECT_EQ(both, Destructions(2));
}

// With TRUE a nested scope gives 0 whether or not it holds a variable. With FALSE it gives -1
// while empty and 1 once x is declared.
TEST_F(ZSLScopesTest, WhatAScopeExitDestroys) {
    Begin();
    Declare("g");
    // Only the outermost scope: nothing, whatever it holds.
    EXPECT_EQ(-1, compiler.ScopeExitMode(TRUE));
    EXPECT_EQ(-1, compiler.ScopeExitMode(FALSE));
    compiler.PushScope(0);
    EXPECT_EQ(0, compiler.ScopeExitMode(TRUE));
    EXPECT_EQ(-1, compiler.ScopeExitMode(FALSE));
    Declare("x");
    EXPECT_EQ(0, compiler.ScopeExitMode(TRUE));
    EXPECT_EQ(1, compiler.ScopeExitMode(FALSE));
}

// The inner and the outermost scope are both still open at Finish, so ending the script has to
// drop them.
TEST_F(ZSLScopesTest, EndScriptForgetsTheScopes) {
    Begin();
    compiler.PushScope(0);
    Declare("x");
    Finish();
    EXPECT_EQ(0, ScopeCount());
    EXPECT_EQ(nullptr, compiler.FindVariable("x"));
}

} // namespace
