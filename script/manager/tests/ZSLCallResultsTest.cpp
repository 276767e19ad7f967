// Scripts meeting what bound calls give back, as word code and as machine
// code: a null byte address read through, a null text, and calls made
// inside a constructor's arguments.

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

class ZSLCallResultsTest : public ZSLManagerFixture {
protected:
    ZSLCallResultsTest() {
        manager->BeginDeclarationGroup();
        EXPECT_TRUE(manager->RegisterGlobalFunction("NoBytes", &m_NoBytes, FALSE, 0, "ZMBYTE *"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("NoText", &m_NoText, FALSE, 0, "char *"));
        EXPECT_TRUE(manager->RegisterGlobalFunction("Separators", &m_Separators, FALSE, 0, "char *"));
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

} // namespace
