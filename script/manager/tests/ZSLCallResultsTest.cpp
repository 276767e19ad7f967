// Scripts meeting what bound calls give back, as word code and as machine
// code: a null byte address read through, a null text, calls made inside a
// constructor's arguments, and what an untyped address parameter receives.

#include "script/manager/ZSLThunks.h"
#include "script/manager/tests/ZSLManagerFixture.h"

namespace {

BYTE *NoBytes() {
    return nullptr;
}
char *NoText() {
    return nullptr;
}
const char *Separators() {
    return ";";
}
int AddressOf(void *iAddress) {
    return int(reinterpret_cast<intptr_t>(iAddress));
}
int IntAt(void *iAddress) {
    return *static_cast<int *>(iAddress);
}
// The text's length, or -1 for no text.
int TextLength(const char *iText) {
    return iText ? int(strlen(iText)) : -1;
}

class ZSLCallResultsTest : public ZSLManagerFixture {
protected:
    ZSLCallResultsTest() {
        manager->BeginDeclarationGroup();
        EXPECT_TRUE(manager->RegisterGlobalFunction("NoBytes", &m_NoBytes, FALSE, 0, "ZMBYTE *"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("NoText", &m_NoText, FALSE, 0, "char *"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("Separators", &m_Separators, FALSE, 0, "char *"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("AddressOf", &m_AddressOf, FALSE, 1, "int", "void* p"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("IntAt", &m_IntAt, FALSE, 1, "int", "void* p"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("Greeting", &m_TextLength, FALSE, 1, "int",
                                                    "char* text = \"hello there\""));
        EXPECT_TRUE(
            manager->RegisterGlobalFunction("Optional", &m_TextLength, FALSE, 1, "int", "char* text = NULL"));
    }
    // Runs the body with the int n at 5 and the String o, whose text it gives.
    ZMDWORD Run(const std::string &iBody, BOOL iRelease) {
        std::string messages;
        EXPECT_TRUE(CompileScript("void main() {\n" + iBody + "\n}\n", iRelease,
                                  {{"n", "int"}, {"o", "String"}}, &messages))
            << messages << iBody;
        XString out;
        const ZMDWORD state = RunScript({{"n", 5}, {"o", Word(&out)}});
        m_Out = out.CStr() ? out.CStr() : "";
        return state;
    }
    int N() { return int(*HostWord("n")); }

    ZSLFunctionPointer m_NoBytes = ZSLGlobalThunk<&NoBytes>();
    ZSLFunctionPointer m_NoText = ZSLGlobalThunk<&NoText>();
    ZSLFunctionPointer m_Separators = ZSLGlobalThunk<&Separators>();
    ZSLFunctionPointer m_AddressOf = ZSLGlobalThunk<&AddressOf>();
    ZSLFunctionPointer m_IntAt = ZSLGlobalThunk<&IntAt>();
    ZSLFunctionPointer m_TextLength = ZSLGlobalThunk<&TextLength>();
    std::string m_Out;
};

TEST_F(ZSLCallResultsTest, ReadingThroughANullByteAddressEndsTheRunNotTheHost) {
    const char *const bodies[] = {
        " n = NoBytes();\n",
        " char c = NoBytes();\n n = c;\n",
        " n = NoBytes() + 1;\n",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Run(body, FALSE), ZSL_STATE_NULL_ADDRESS);
        EXPECT_EQ(N(), 5);
        Context().ClearConsole();
        EXPECT_EQ(Run(body, TRUE), ZSL_STATE_FAULT);
        EXPECT_EQ(N(), 5);
        ASSERT_EQ(Context().GetConsoleTexts().size(), 1u);
        EXPECT_NE(Context().GetConsoleTexts()[0].find("memory access fault"), std::string::npos);
    }
}

TEST_F(ZSLCallResultsTest, ANullTextIsTheNullStr) {
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        EXPECT_EQ(Run(" str t = NoText();\n n = 3;\n if (t == NULL) n = 1;\n", release), ZSL_STATE_HALTED);
        EXPECT_EQ(N(), 1);
        EXPECT_EQ(Run(" String s(NoText());\n n = s.Length();\n o = s;\n", release), ZSL_STATE_HALTED);
        EXPECT_EQ(N(), 0);
        EXPECT_EQ(m_Out, "");
    }
}

// The constructor's object address waits on the operand stack while its
// arguments are computed: their calls must take their own words only.
TEST_F(ZSLCallResultsTest, CallsInAConstructorsArgumentsLeaveItsObjectAlone) {
    struct Case {
        const char *body;
        const char *token;
    };
    const Case cases[] = {
        {" String sep(\";\");\n StringTokenizer t(\"a;b\", sep.CStr());\n o = t.NextToken(NULL);\n", "a"},
        {" StringTokenizer t(\"a;b\", Separators());\n o = t.NextToken(NULL);\n", "a"},
        {" String text(\"x;y\");\n StringTokenizer t(text.CStr(), Separators());\n"
         " str first = t.NextToken(NULL);\n o = t.NextToken(first);\n",
         "y"},
        {" String sep(\";\");\n String a(\"k;l\");\n StringTokenizer t(a.CStr(), sep.CStr());\n"
         " o = t.NextToken(NULL);\n n = a.Length();\n",
         "k"},
    };
    for (const Case &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << c.body << (release ? " machine code" : " word code"));
            ASSERT_EQ(Run(c.body, release), ZSL_STATE_HALTED);
            EXPECT_EQ(m_Out, c.token);
        }
    EXPECT_EQ(N(), 3) << "the variables after the tokenizer kept their words";
}

// A ptr holds an address already: a "void*" parameter gets the address it
// holds, while any other variable passes its own address.
TEST_F(ZSLCallResultsTest, AnAddressParameterTakesAPtrsValueAndAnyOtherVariablesAddress) {
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(
            "void main() {\n ptr q = p;\n n = AddressOf(p) - AddressOf(q);\n"
            " m = AddressOf(p);\n k = IntAt(k);\n"
            " int local = 9;\n j = IntAt(local);\n}\n",
            release, {{"p", "ptr"}, {"n", "int"}, {"m", "int"}, {"k", "int"}, {"j", "int"}}, &messages))
            << messages;
        int target = 0;
        ASSERT_EQ(RunScript({{"p", Word(&target)}, {"n", 7}, {"k", 41}}), ZSL_STATE_HALTED);
        EXPECT_EQ(int(*HostWord("n")), 0) << "both ptrs hold the same address";
        EXPECT_EQ(ZMDWORD(*HostWord("m")), Word(&target));
        EXPECT_EQ(int(*HostWord("k")), 41) << "an int is read where it lies";
        EXPECT_EQ(int(*HostWord("j")), 9);
    }
}

// A text default is passed as its text; a NULL one as no text.
TEST_F(ZSLCallResultsTest, TextDefaultsOfBoundFunctionsArePassed) {
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        EXPECT_EQ(Run(" n = Greeting() * 100 + Optional();\n", release), ZSL_STATE_HALTED);
        EXPECT_EQ(N(), 11 * 100 - 1);
        EXPECT_EQ(Run(" n = Greeting(\"ab\") * 100 + Optional(\"xyz\");\n", release), ZSL_STATE_HALTED);
        EXPECT_EQ(N(), 2 * 100 + 3);
    }
}

} // namespace
