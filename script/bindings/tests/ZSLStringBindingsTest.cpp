// "BaseString", "String" and "StringTokenizer" in scripts: their
// registrations against the table written apart from the code, their
// operations against std::string and printf on random texts, and the edge
// cases of appends, searches and indexing.

#include "foundation/memory/YxMemoryManager.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {

// Each pair is the name of a host variable and its script type, in the form CompileScript takes.
typedef std::vector<std::pair<std::string, std::string>> Hosts;

// A test first compiles a body with Compile, then calls Run, and only then reads the results:
// strings from m_Out, ints through N(). Each Run overwrites m_Out, so the texts of one run must be
// checked before the next one starts.
class ZSLStringBindingsTest : public ZSLRegistrationRowsFixture {
protected:
    // Outputs o0..o5 (strings) and n0..n11 (ints); inputs k (int), f (float), st (int).
    static Hosts StringHosts() {
        Hosts hosts;
        for (int i = 0; i < 6; ++i)
            hosts.push_back({"o" + std::to_string(i), "String"});
        for (int i = 0; i < 12; ++i)
            hosts.push_back({"n" + std::to_string(i), "int"});
        hosts.push_back({"k", "int"});
        hosts.push_back({"f", "float"});
        // A float output, unlike k, f and st: SearchesAndViews writes it in the script and reads
        // it back through HostWord.
        hosts.push_back({"r", "float"});
        hosts.push_back({"st", "int"});
        return hosts;
    }
    void Compile(const std::string &iBody, BOOL iRelease) {
        std::string messages;
        ASSERT_TRUE(CompileScript("void main() {\n" + iBody + "\n}\n", iRelease, StringHosts(), &messages))
            << messages << iBody;
    }
    // Runs the script with the string outputs in m_Strings, as the engine
    // hands a script the strings it owns; their texts are read, then emptied.
    ZMDWORD Run(std::vector<std::pair<std::string, ZMDWORD>> iWords = {}) {
        // A "String" host variable is given as the address of an XString, so the script writes
        // straight into m_Strings. The list is taken by value, so these six entries are added to
        // the caller's inputs without changing the caller's own list.
        for (int i = 0; i < 6; ++i)
            iWords.push_back({"o" + std::to_string(i), Word(&m_Strings[i])});
        const ZMDWORD state = RunScript(iWords);
        for (int i = 0; i < 6; ++i) {
            // The length is passed along, so the copy doesn't stop at a zero character inside the
            // text. It has to be made before the next line empties the string.
            m_Out[i] = std::string(m_Strings[i].CStr(), m_Strings[i].Length());
            m_Strings[i] = XString();
        }
        return state;
    }
    // Gives the whole int. Tests that stored a short in it mask it with 0xFFFF first, so that it
    // makes no difference whether the short was widened with its sign or without.
    int N(int i) { return int(*HostWord(("n" + std::to_string(i)).c_str())); }

    XString m_Strings[6];
    std::string m_Out[6];
};

// Comparisons promise only a sign, not a size, so both sides are reduced before they are compared:
// Sign(-7) is 0 - 1 = -1, Sign(3) is 1 and Sign(0) is 0.
int Sign(int v) {
    return (v > 0) - (v < 0);
}
// Gives the text C itself prints for the value, as the measure for a number appended to a string.
// The format must fit V: a float is passed as double for "%f". Texts longer than 511 characters
// would be cut.
template <typename V> std::string Printf(const char *iFormat, V iValue) {
    char text[512];
    snprintf(text, sizeof text, iFormat, iValue);
    return text;
}
// Translates a std::string search result into the 16-bit form of the bindings, where "not found"
// is 0xFFFF. Searching "abc" for 'x' gives npos and so 65535, while searching it for 'c' gives 2.
int Position(size_t iFound) {
    return iFound == std::string::npos ? 0xFFFF : int(iFound);
}

TEST_F(ZSLStringBindingsTest, EveryRowIsRegisteredInItsOrder) {
    auto rows = ZSLBindingRows("strings.txt");
    // Counted before a row is taken out below, so the 55 methods of "String" include the repeated
    // "+".
    auto counts = CountKinds(rows);
    EXPECT_EQ(counts["BaseString"]["method"], 6);
    EXPECT_EQ(counts["String"]["method"], 55);
    EXPECT_EQ(counts["StringTokenizer"]["method"], 1);
    EXPECT_EQ(counts["BaseString"]["new"] + counts["String"]["new"] + counts["String"]["dest"] +
                  counts["StringTokenizer"]["new"],
              7);
    // "ZMDWORD" is a second name of "int": the integer "+" is its overload.
    const std::vector<std::string> unsignedPlus = {"String", "method", "+", "XString",
                                                   "const ZMDWORD iValue"};
    // Whole rows are compared, so each cell above must be spelled exactly as in the table. If the
    // row is changed there, the assertion after this stops the test before the erase could be
    // given the end iterator.
    const auto repeated = std::find(rows.begin(), rows.end(), unsignedPlus);
    ASSERT_NE(repeated, rows.end());
    rows.erase(repeated);
    ExpectRegisteredInOrder(rows);
    ExpectMethodCounts(rows);
    // Given back to the pool by its destructor.
    EXPECT_NE(Registry().FindConstructor(Registry().GetType("StringTokenizer"), FALSE), nullptr);
}

TEST_F(ZSLStringBindingsTest, OperationsAgreeWithStdStringOnRandomTexts) {
    // A fixed seed, so a failing trial comes back on the next run.
    std::mt19937 random(93);
    // Quotes and backslashes are left out because the texts are pasted unescaped into script
    // literals. Both cases of a and b are there for ToUpper, and the small set makes searches
    // succeed often enough.
    const std::string alphabet = "abcxyzAB ,.";
    auto text = [&] {
        // Lengths run from 0 to 10, so empty texts turn up too.
        std::string t(random() % 11, ' ');
        for (char &c : t)
            c = alphabet[random() % alphabet.size()];
        return t;
    };
    for (int trial = 0; trial < 40; ++trial) {
        // Independent texts are rarely equal, so every fifth trial compares a text with itself.
        // Since the mode changes with each trial, equal texts meet both modes: trial 0 as word
        // code, trial 5 as machine code.
        const std::string a = text(), b = trial % 5 == 0 ? a : text();
        const int k = int(random() - random());
        // A multiple of 1/64 between -1562.5 and 1562.5, which a float holds exactly. As 1/64 is
        // 0.015625, the six decimals of "%f" print the value without rounding.
        const float f = float(int(random() % 200001) - 100000) / 64.0f;
        // May equal the length, where the rest is the empty text; std::string::substr would throw
        // for anything beyond it.
        const int st = int(random() % (a.size() + 1));
        const BOOL release = trial % 2;
        SCOPED_TRACE("'" + a + "' '" + b + "'" + (release ? " machine code" : " word code"));
        const std::string quotedB = "\"" + b + "\"";
        // The operators compare with a literal, while Compare, Contains and the last Find take a
        // String, so both kinds of argument are used. A count of 0 in Substring is expected to
        // mean the rest of the text. n7 is written only on success and otherwise has to read as 0.
        Compile(" String a(\"" + a + "\");\n String b(" + quotedB +
                    ");\n"
                    " o0 = a + b;\n o1 = a + k;\n o2 = a + f;\n o3 = a.Substring(st, 0);\n o4 = a;\n"
                    " o4.ToUpper();\n o5 = b;\n o5 += a;\n"
                    " n0 = a.Compare(b);\n n1 = a < " +
                    quotedB + ";\n n2 = a <= " + quotedB + ";\n n3 = a > " + quotedB +
                    ";\n n4 = a >= " + quotedB + ";\n n5 = a - " + quotedB +
                    ";\n short w6 = a.Find('x');\n n6 = w6;\n if (a.Contains(b)) n7 = 1;\n"
                    " short w8 = a.RFind('a');\n n8 = w8;\n short w9 = a.Length();\n n9 = w9;\n n10 = a == " +
                    quotedB + ";\n short w11 = a.Find(b);\n n11 = w11;\n",
                release);
        ASSERT_EQ(Run({{"k", Word(k)}, {"f", Word(f)}, {"st", Word(st)}}), ZSL_STATE_HALTED);
        std::string upper = a;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(toupper(c)); });
        EXPECT_EQ(m_Out[0], a + b);
        EXPECT_EQ(m_Out[1], a + Printf("%d", k));
        EXPECT_EQ(m_Out[2], a + Printf("%f", double(f)));
        EXPECT_EQ(m_Out[3], a.substr(size_t(st)));
        EXPECT_EQ(m_Out[4], upper);
        EXPECT_EQ(m_Out[5], b + a);
        const int compare = Sign(a.compare(b));
        EXPECT_EQ(Sign(N(0)), compare);
        EXPECT_EQ(N(1), compare < 0);
        EXPECT_EQ(N(2), compare <= 0);
        EXPECT_EQ(N(3), compare > 0);
        EXPECT_EQ(N(4), compare >= 0);
        EXPECT_EQ(Sign(N(5)), compare);
        EXPECT_EQ(N(6) & 0xFFFF, Position(a.find('x')));
        // std::string finds an empty text at position 0, but the binding is expected to say that
        // nothing contains it. The empty b is therefore singled out here, and again for n11, where
        // the expected position is 0xFFFF.
        EXPECT_EQ(N(7), int(!b.empty() && a.find(b) != std::string::npos));
        EXPECT_EQ(N(8) & 0xFFFF, Position(a.rfind('a')));
        EXPECT_EQ(N(9), int(a.size()));
        EXPECT_EQ(N(10), int(a == b));
        EXPECT_EQ(N(11) & 0xFFFF, b.empty() ? 0xFFFF : Position(a.find(b)));
    }
}

// o1 is copied from s after the first "+", so it would read "n=42" if the operator had appended in
// place. The other two show that a float is printed with six decimals and a char is added as a
// character, not as its number.
TEST_F(ZSLStringBindingsTest, AppendsLeaveTheLeftOperand) {
    for (BOOL release : {FALSE, TRUE}) {
        Compile(" String s(\"n=\");\n o0 = s + 42;\n o1 = s;\n o2 = s + 1.5;\n o3 = s + 'c';\n", release);
        ASSERT_EQ(Run(), ZSL_STATE_HALTED);
        EXPECT_EQ(m_Out[0], "n=42");
        EXPECT_EQ(m_Out[1], "n=");
        EXPECT_EQ(m_Out[2], "n=1.500000");
        EXPECT_EQ(m_Out[3], "n=c");
    }
}

// With 65534 characters the string is full. Adding "x" must give 65534 again, not 65535, both in
// the new string made by "+" and in s itself after "+=". The lengths pass through a short, where
// 65534 may arrive as -2; masking with 0xFFFF turns either into 0xFFFE.
TEST_F(ZSLStringBindingsTest, AnAppendPastTheLongestStringChangesNothing) {
    Compile(" String s;\n s.Reserve(65534);\n s.Resize(65534);\n String t;\n t = s + \"x\";\n"
            " short w = t.Length();\n n0 = w;\n w = s.Length();\n n1 = w;\n s += \"x\";\n w = s.Length();\n"
            " n2 = w;\n",
            TRUE);
    ASSERT_EQ(Run(), ZSL_STATE_HALTED);
    EXPECT_EQ(N(0) & 0xFFFF, 0xFFFE);
    EXPECT_EQ(N(1) & 0xFFFF, 0xFFFE);
    EXPECT_EQ(N(2) & 0xFFFF, 0xFFFE);
}

TEST_F(ZSLStringBindingsTest, SearchesAndViews) {
    // n0 and n1 start at 5, so a 0 can only come from the branch taken when Contains is false. In
    // "abca", RFind without a start finds the last 'a' at 3, but with start 3 it gives 0: the
    // character at the start itself is not looked at. Find with start 1 skips the first 'a' and
    // gives 3.
    Compile(
        " String a(\"abca\");\n String e;\n n0 = 5;\n if (!a.Contains(e)) n0 = 0;\n n1 = 5;\n"
        " if (!e.Contains(a)) n1 = 0;\n short w = a.RFind('a');\n n2 = w;\n w = a.RFind('a', 3);\n n3 = w;\n"
        " w = a.Find('a', 1);\n n4 = w;\n String bc(\"BC\");\n if (a.IContains(bc)) n5 = 1;\n BaseString "
        "none;\n"
        " r = none.ToFloat();\n w = none.Length();\n n6 = w;\n BaseString v(\"12\");\n n7 = v.ToInt();\n"
        " char c = a[1];\n n8 = c;\n",
        FALSE);
    ASSERT_EQ(Run(), ZSL_STATE_HALTED);
    EXPECT_EQ(N(0), 0) << "no text contains the empty string";
    EXPECT_EQ(N(1), 0);
    EXPECT_EQ(N(2) & 0xFFFF, 3) << "from the end without a start";
    EXPECT_EQ(N(3) & 0xFFFF, 0);
    EXPECT_EQ(N(4) & 0xFFFF, 3);
    EXPECT_EQ(N(5), 1);
    EXPECT_EQ(Float(*HostWord("r")), 0.0f);
    EXPECT_EQ(N(6), 0);
    EXPECT_EQ(N(7), 12);
    EXPECT_EQ(N(8), 'b');
}

TEST_F(ZSLStringBindingsTest, AnIndexOutsideTheCharactersEndsTheRun) {
    // Index 2 is the first one past "ab", so the terminating zero doesn't count as a character.
    // The others try a negative index, an empty string, a BaseString and a write instead of a
    // read.
    const char *const bodies[] = {
        " String s(\"ab\");\n char c = s[2];\n", " String s(\"ab\");\n char c = s[-1];\n",
        " String s;\n char c = s[0];\n",         " BaseString v(\"ab\");\n char c = v[7];\n",
        " String s(\"ab\");\n s[5] = 'x';\n",
    };
    for (const char *body : bodies)
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(body);
            Compile(body, release);
            ZSLFailingRunLeaks ended;
            EXPECT_EQ(Run(), ZSL_STATE_CALL_FAILED);
        }
    // The counterpart to the failures: index 1 is the last one inside "ab" and must still work.
    Compile(" String s(\"ab\");\n char c = s[1];\n n0 = c;\n", TRUE);
    ASSERT_EQ(Run(), ZSL_STATE_HALTED);
    EXPECT_EQ(N(0), 'b');
}

TEST_F(ZSLStringBindingsTest, ATokenizerKeepsItsSeparatorsAndGivesItsCopyBack) {
    YxMemoryManager &memory = *YxMemoryManager::Instance();
    // Taking a string and giving it straight back shows which one the pool hands out next. The
    // comparison at the end relies on the pool giving out the string returned last.
    XString *probe = memory.GetString();
    memory.ReleaseString(probe);
    // The separators point into the text of sep, which is then replaced by "nt". A tokenizer that
    // had kept only the pointer could split "one" at its 'n' and give "o". The inner braces end
    // the tokenizer's life within the script.
    Compile(" {\n  String sep(\", \");\n  str separators = sep.CStr();\n"
            "  StringTokenizer t(\"one, two  three\", separators);\n"
            "  sep = \"nt\";\n  o0 = t.NextToken(NULL);\n }\n",
            FALSE);
    ASSERT_EQ(Run(), ZSL_STATE_HALTED);
    EXPECT_EQ(m_Out[0], "one") << "split at the separators given, not at what became of their text";
    // Had the tokenizer kept the probed string, the pool would have to hand out a different one
    // here.
    XString *next = memory.GetString();
    EXPECT_EQ(next, probe) << "the tokenizer's copy went back to the pool";
    memory.ReleaseString(next);
}

} // namespace
