// The scanner against a reference tokenizer written from the token rules
// alone: each rule a regular expression, the longest lexeme wins and the
// earlier rule on a tie.

#include "ZSLCompilerFixture.h"

#include "script/compiler/ZSLGrammar.h"
#include "script/compiler/ZSLScanner.h"

#include <algorithm>
#include <random>
// GCC takes the matcher's state copies for uninitialised under the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

namespace {

// One token in a form that both tokenizers can produce, with the text copied so that it outlives
// the string table.
struct Token {
    int code;
    // The value's text for tokens with a value, empty for the others.
    std::string text;
    // The line on which the token starts. Newlines inside a string literal are not counted, so a
    // token after a two-line string still carries the string's line.
    int line;
    bool operator==(const Token &) const = default;
};

std::string TokenName(int iCode) {
    // Indexed by the code minus IDENT, so the order must follow the numbering of the token codes
    // exactly, from 258 to 293.
    static const char *const kNames[] = {
        "IDENT",
        "VCHAR",
        "VSTRING",
        "VBOOL",
        "VINT",
        "VFLOAT",
        "VDOUBLE",
        "VHEXA",
        "NULLL",
        "ADD_MATH_OP",
        "MUL_MATH_OP",
        "INCR_MATH_OP",
        "BINARY_BOOL_OP",
        "UNARY_BOOL_OP",
        "COMPARE_OP",
        "AFFECT_OP",
        "REFERENCE",
        "END_LINE",
        "VERROR",
        "STRUCT",
        "ENUM",
        "WHILE",
        "DO",
        "FOR",
        "IF",
        "THEN",
        "ELSE",
        "SWITCH",
        "CASE",
        "BREAK",
        "DEFAULT",
        "CONTINUE",
        "RETURN",
        "EXTERN",
        "SHARED",
        "STATIC",
    };
    if (iCode >= IDENT && iCode <= STATIC)
        return kNames[iCode - IDENT];
    // Codes outside the named range are single characters that stand for themselves.
    return std::string("'") + static_cast<char>(iCode) + "'";
}

bool HasValue(int iCode) {
    // Identifiers, literals and operators carry their text. NULLL lies between the two ranges and
    // has none, and neither do keywords, punctuation and VERROR.
    return (iCode >= IDENT && iCode <= VHEXA) || (iCode >= ADD_MATH_OP && iCode <= REFERENCE);
}

// Writes a token list on one line, for example IDENT(a)@1 '.'@1, so that a failed comparison shows
// both sequences in readable form.
std::string Text(const std::vector<Token> &iTokens) {
    std::string text;
    for (const Token &token : iTokens) {
        text += (text.empty() ? "" : " ") + TokenName(token.code);
        if (HasValue(token.code))
            text += "(" + token.text + ")";
        text += "@" + std::to_string(token.line);
    }
    return text;
}

// What either tokenizer yields for a source: its tokens and the messages raised on the way.
struct Scan {
    std::vector<Token> tokens;
    ZSLMessageList messages;
};

// The scanner, over a compiler of its own so that lines start at 1. A token
// without a value must leave the value slot alone.
Scan RunScanner(const std::string &iSource) {
    ZSLStringTable strings;
    ZSLRegistry registry{strings};
    ZSLCompiler compiler{strings, registry, nullptr};
    ZSLScanner scanner(compiler);
    scanner.Start(iSource.c_str());
    Scan scan;
    XString *value = nullptr;
    // The slot is set back to null before each call, so a non-null value afterwards can only come
    // from this token. Code 0 marks the end of the source.
    for (int code; (code = scanner.Next(value)) != 0; value = nullptr) {
        EXPECT_EQ(HasValue(code), value != nullptr) << TokenName(code) << " in " << iSource;
        scan.tokens.push_back({code, value ? value->CStr() : "", compiler.GetLine()});
        if (value) {
            // The value must be the interned string itself: interning the same text again gives
            // back the same pointer.
            EXPECT_EQ(value, strings.Intern(value->CStr()));
        }
    }
    int errors, warnings;
    const XArray<ZSLMessage> &messages = compiler.GetMessages(errors, warnings);
    for (int i = 0; i < messages.Size(); ++i)
        scan.messages.emplace_back(messages[i].text->CStr(), messages[i].line);
    return scan;
}

// What a matched lexeme does besides being a token.
enum Effect { TOKEN, BLANK, NEWLINE, LINE_COMMENT, BLOCK_COMMENT };

// One token rule. Its place in the list matters, since the earlier rule wins when two match the
// same length.
struct Rule {
    std::regex pattern;
    // 0: the lexeme's own character.
    int code;
    Effect effect;
};

// Tries every rule at each position and keeps the longest match. It is slow but simple enough to
// be checked against the rules by eye, which is what makes it useful as a reference.
class ReferenceTokenizer {
public:
    ReferenceTokenizer() {
        const std::pair<const char *, int> keywords[] = {
            {"enum", ENUM},         {"struct", STRUCT}, {"while", WHILE},   {"do", DO},
            {"for", FOR},           {"if", IF},         {"then", THEN},     {"else", ELSE},
            {"switch", SWITCH},     {"case", CASE},     {"break", BREAK},   {"default", DEFAULT},
            {"continue", CONTINUE}, {"return", RETURN}, {"extern", EXTERN}, {"shared", SHARED},
            {"static", STATIC},
        };
        // Keywords come before IDENT, so they win the tie on their exact spelling, while enumx is
        // longer as an identifier and becomes an IDENT.
        for (const auto &[word, code] : keywords)
            Add(word, code);
        Add("NULL|null", NULLL);
        Add("'([^\\n]|\\\\[^\\n])'", VCHAR);
        Add("\"([^\"\\\\]|\\\\[^\\n])*\"", VSTRING);
        Add("true|TRUE|false|FALSE", VBOOL);
        Add("[0-9]+", VINT);
        Add("[A-Za-z_][A-Za-z0-9_]*", IDENT);
        Add("[0-9]*\\.[0-9]+f", VFLOAT);
        // An exponent needs digits in front of it, and a fraction must have a digit before its
        // point. So .5e5 is not one number but VDOUBLE .5 followed by the identifier e5.
        Add("[0-9]+(\\.[0-9]+)?[eE][+-]?[0-9]+f?", VFLOAT);
        Add("[0-9]*\\.[0-9]+", VDOUBLE);
        // Takes at most eight digits; in 0xfffffffff the ninth f is left over and becomes an
        // identifier.
        Add("0[xX][0-9a-fA-F]{1,8}", VHEXA);
        Add("[\\[\\](){}]", 0);
        Add("\\+|-", ADD_MATH_OP);
        Add("[*/%]", MUL_MATH_OP);
        Add("\\+\\+|--", INCR_MATH_OP);
        Add("&&|\\|\\|", BINARY_BOOL_OP);
        Add("!", UNARY_BOOL_OP);
        // The regex takes the first alternative that matches, not the longest, so <= and >= must
        // stand before < and >.
        Add("==|!=|<=|>=|<|>", COMPARE_OP);
        Add("=|\\+=|-=|\\*=|/=", AFFECT_OP);
        Add("[,;:.]", 0);
        Add("&", REFERENCE);
        Add("[ \\t]", 0, BLANK);
        Add("\\n", 0, NEWLINE);
        Add("//[^\\n]*\\n?", 0, LINE_COMMENT);
        // Up to the first "*/" behind the opening pair, or else to the end.
        Add("/\\*[\\s\\S]*?\\*/|/\\*[\\s\\S]*", 0, BLOCK_COMMENT);
        // Matches any single byte. Some rule therefore matches at every position, so chosen is not
        // null below and the loop advances by at least one byte.
        Add("[\\s\\S]", VERROR);
    }

    Scan Run(const std::string &iSource) const {
        Scan scan;
        int line = 1;
        for (size_t at = 0; at < iSource.size();) {
            size_t length = 0;
            const Rule *chosen = nullptr;
            for (const Rule &rule : m_Rules) {
                std::smatch match;
                // match_continuous ties the match to the current position; without it the search
                // could find a lexeme further on. The strict comparison of lengths lets the
                // earlier rule keep a tie.
                if (std::regex_search(iSource.begin() + at, iSource.end(), match, rule.pattern,
                                      std::regex_constants::match_continuous) &&
                    static_cast<size_t>(match.length(0)) > length) {
                    length = match.length(0);
                    chosen = &rule;
                }
            }
            std::string lexeme = iSource.substr(at, length);
            at += length;
            switch (chosen->effect) {
            case TOKEN:
                // Code 0 stands for the lexeme's own character. It goes through unsigned char so
                // that the code cannot turn negative.
                scan.tokens.push_back({chosen->code ? chosen->code : static_cast<unsigned char>(lexeme[0]),
                                       HasValue(chosen->code) ? lexeme : "", line});
                break;
            case BLANK:
                break;
            case NEWLINE:
            case LINE_COMMENT:
                // A line comment includes its newline. One without a newline ends the source, so
                // the extra count reaches no token.
                ++line;
                break;
            case BLOCK_COMMENT:
                // Newlines are counted before the check, so the message carries the line where the
                // source ends, not the one where the comment began.
                line += static_cast<int>(std::count(lexeme.begin(), lexeme.end(), '\n'));
                if (lexeme.size() < 4 || lexeme.compare(lexeme.size() - 2, 2, "*/") != 0)
                    scan.messages.emplace_back("parse error, expecting '*/'", line);
                break;
            }
        }
        return scan;
    }

private:
    void Add(const char *iPattern, int iCode, Effect iEffect = TOKEN) {
        m_Rules.push_back({std::regex(iPattern), iCode, iEffect});
    }

    std::vector<Rule> m_Rules;
};

// Built once and shared, so the patterns are not compiled again for each source.
const ReferenceTokenizer &Reference() {
    static const ReferenceTokenizer reference;
    return reference;
}

// The fatal assertions leave just this function; a caller's loop goes on with its next source.
void ExpectSameAsReference(const std::string &iSource) {
    Scan expected = Reference().Run(iSource);
    Scan scanned = RunScanner(iSource);
    ASSERT_EQ(Text(expected.tokens), Text(scanned.tokens)) << "source: " << iSource;
    ASSERT_EQ(expected.messages, scanned.messages) << "source: " << iSource;
}

// Lexemes that sit on the edges of the rules, glued together at random.
const char *const kPieces[] = {
    "1.5f",  "1.5d",     "5f",       "1e5",      "1e5f",    ".5e5", "0.5e10f",    "1.5E-3",      "1.5F",
    "00.5",  "1.",       ".5",       "007",      "0x",      "0X1f", "0x12345678", "0xfffffffff", "0xg",
    "a.b",   "x.5",      "'a'",      "'''",      "'\\'",    "''",   "'ab'",       "'\\n'",       "'\n'",
    "\"s\"", "\"a\nb\"", "\"\\\"\"", "\"\\\n\"", "\"open",  "\"",   "'",          "/*",          "*/",
    "/**/",  "/*/",      "//",       "/",        "*",       "\n",   "\r\n",       "\t",          " ",
    "NULL",  "null",     "Null",     "NULLL",    "TRUE",    "true", "True",       "false",       "FALSE",
    "then",  "enum",     "enumx",    "do",       "default", "_x1",  "main",       "class",       "|",
    "||",    "&",        "&&",       "%=",       "+=",      "-=",   "*=",         "/=",          "++",
    "+",     "--",       "-",        "==",       "=",       "!",    "!=",         "<=",          "<",
    ">=",    ">",        "#",        "$",        "?",       "^",    "~",          "@",           "\\",
    "`",     "\x80",     "\xff",     "\v",       "\f",      ";",    ",",          ":",           ".",
    "[",     "]",        "(",        ")",        "{",       "}",
};

// Fixes the numbering on which TokenName and HasValue rely. Codes below 256 remain free for single
// characters.
TEST(ZSLScanner, TokenCodesAreNumberedFrom258) {
    EXPECT_EQ(258, IDENT);
    EXPECT_EQ(266, NULLL);
    EXPECT_EQ(276, VERROR);
    EXPECT_EQ(293, STATIC);
}

struct EdgeCase {
    const char *source;
    const char *tokens;
};

TEST(ZSLScanner, EdgesOfTheRules) {
    // In the row of quotes, ''' is the character literal of a quote. The '' before the newline
    // cannot become one, because a newline is not allowed between the quotes, so it gives two
    // errors. 'ab' is too long and falls apart into an error, an identifier and another error.
    const EdgeCase cases[] = {
        {"NULL null Null NULLL", "NULLL@1 NULLL@1 IDENT(Null)@1 IDENT(NULLL)@1"},
        {"TRUE true True", "VBOOL(TRUE)@1 VBOOL(true)@1 IDENT(True)@1"},
        {"1.5f 1.5d 5f", "VFLOAT(1.5f)@1 VDOUBLE(1.5)@1 IDENT(d)@1 VINT(5)@1 IDENT(f)@1"},
        {"1e5 1e5f .5e5", "VFLOAT(1e5)@1 VFLOAT(1e5f)@1 VDOUBLE(.5)@1 IDENT(e5)@1"},
        {"0x12345678 0xfffffffff", "VHEXA(0x12345678)@1 VHEXA(0xffffffff)@1 IDENT(f)@1"},
        {"0x 1. 1.5F", "VINT(0)@1 IDENT(x)@1 VINT(1)@1 '.'@1 VDOUBLE(1.5)@1 IDENT(F)@1"},
        {"a.b x.5", "IDENT(a)@1 '.'@1 IDENT(b)@1 IDENT(x)@1 VDOUBLE(.5)@1"},
        {"''' '\\' ''\n'ab'", "VCHAR(''')@1 VCHAR('\\')@1 VERROR@1 VERROR@1 VERROR@2 IDENT(ab)@2 VERROR@2"},
        {"%= | then", "MUL_MATH_OP(%)@1 AFFECT_OP(=)@1 VERROR@1 THEN@1"},
        {"a\r\nb\r\n", "IDENT(a)@1 VERROR@1 IDENT(b)@2 VERROR@2"},
        {"\"one\ntwo\" x\ny", "VSTRING(\"one\ntwo\")@1 IDENT(x)@1 IDENT(y)@2"},
        {"a // note\nb /* one\ntwo */ c /*/ d */ e", "IDENT(a)@1 IDENT(b)@2 IDENT(c)@3 IDENT(e)@3"},
        {"x // at the end", "IDENT(x)@1"},
    };
    for (const EdgeCase &edge : cases) {
        // The expected tokens are written by hand, so running the reference on the same source
        // checks the reference as well as the scanner.
        EXPECT_EQ(edge.tokens, Text(RunScanner(edge.source).tokens)) << edge.source;
        ExpectSameAsReference(edge.source);
    }
}

TEST(ZSLScanner, UnclosedCommentIsReportedOnceAtTheEnd) {
    Scan scan = RunScanner("a /* one\ntwo\n*");
    EXPECT_EQ("IDENT(a)@1", Text(scan.tokens));
    EXPECT_EQ((ZSLMessageList{{"parse error, expecting '*/'", 3}}), scan.messages);
}

TEST(ZSLScanner, RandomTokenSoupScansAsTheRulesSay) {
    // The fixed seed repeats the same sequence of numbers on each run, so a failing source comes
    // up again.
    std::mt19937 random(82);
    const int pieces = sizeof(kPieces) / sizeof(kPieces[0]);
    // The empty string is listed twice, so about half the pieces are joined directly to the next
    // one, where lexemes can merge.
    const char *const glue[] = {"", "", " ", "\n"};
    for (int round = 0; round < 300; ++round) {
        std::string source;
        // Counts down to 0 inclusive, which gives 1 to 30 pieces.
        for (int count = random() % 30; count >= 0; --count)
            source += std::string(kPieces[random() % pieces]) + glue[random() % 4];
        ExpectSameAsReference(source);
    }
}

TEST(ZSLScanner, RandomBytesScanAsTheRulesSay) {
    std::mt19937 random(141);
    for (int round = 0; round < 300; ++round) {
        std::string source;
        // Draws 1 to 40 bytes with values from 1 to 255. Zero is left out because the scanner
        // receives a C string, which would end there.
        for (int count = random() % 40; count >= 0; --count)
            source += static_cast<char>(1 + random() % 255);
        ExpectSameAsReference(source);
    }
}

// The text arrives in chunks of at most 8192 bytes: tokens that straddle
// a chunk's end are whole all the same. (The reference takes the long
// literal on trust: its matcher recurses once a character.)
TEST(ZSLScanner, TokensAcrossInputChunks) {
    std::mt19937 random(8192);
    std::string names;
    // More than 20000 bytes cross the ends of at least two chunks, and the varying lengths of the
    // names put those ends at arbitrary places within tokens.
    while (names.size() < 20000)
        names += std::string("name") + std::to_string(random() % 1000) + (random() % 8 ? " " : "\n");
    std::vector<Token> expected = Reference().Run(names).tokens;
    const int line = 1 + static_cast<int>(std::count(names.begin(), names.end(), '\n'));
    // With its quotes the literal is 9002 characters long, more than one chunk can hold, so it
    // crosses a boundary wherever it starts.
    const std::string literal = "\"" + std::string(9000, 's') + "\"";
    expected.push_back({VSTRING, literal, line});
    expected.push_back({IDENT, "end", line});
    EXPECT_EQ(Text(expected), Text(RunScanner(names + literal + " end").tokens));
}

TEST(ZSLScanner, StartBeginsAfreshWhateverWasLeftUnread) {
    ZSLStringTable strings;
    ZSLRegistry registry{strings};
    ZSLCompiler compiler{strings, registry, nullptr};
    ZSLScanner scanner(compiler);
    XString *value = nullptr;
    scanner.Start("first second third");
    EXPECT_EQ(IDENT, scanner.Next(value));
    EXPECT_STREQ("first", value->CStr());
    // The words second and third are still unread here; the new source must replace them, not
    // follow them.
    scanner.Start("fourth");
    EXPECT_EQ(IDENT, scanner.Next(value));
    EXPECT_STREQ("fourth", value->CStr());
    EXPECT_EQ(0, scanner.Next(value));
    // Asking again after the end keeps returning 0.
    EXPECT_EQ(0, scanner.Next(value));
    // Release does not finish the scanner for good; another Start makes it usable again.
    scanner.Release();
    scanner.Start("fifth");
    EXPECT_EQ(IDENT, scanner.Next(value));
    EXPECT_STREQ("fifth", value->CStr());
}

} // namespace
