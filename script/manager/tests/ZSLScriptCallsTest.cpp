// Scripts compiled from source call the global functions as word code and as
// machine code; each result is what the same call gives in C++.

#include "foundation/math/YxRandom.h"
#include "script/manager/tests/ZSLManagerFixture.h"

#include <bit>
#include <climits>
#include <cmath>
#include <ctime>

namespace {

// Pairs of name and type for the variables a script shares with the test. CompileScript takes
// them, and HostWord reads a variable by its name after the run.
typedef std::vector<std::pair<std::string, std::string>> Hosts;

// One host variable: its type, the statement that sets it, its expected word.
struct Row {
    const char *name;
    const char *type;
    const char *statement;
    // One 32-bit word, whatever the type: floats are held as their bits, so results are compared
    // exactly and without a tolerance.
    ZMDWORD expected;
};

ZMDWORD Bits(float iValue) {
    // Keeps the bit pattern and does not convert the number: 1.0f gives 0x3F800000, not 1.
    return std::bit_cast<ZMDWORD>(iValue);
}
ZMDWORD Bits(int iValue) {
    // Negative numbers wrap to their two's complement word, so -1 gives 0xFFFFFFFF.
    return ZMDWORD(iValue);
}
// The extended-precision function, then a 32-bit float.
ZMDWORD Extended(long double (*iFunction)(long double), float iValue) {
    // The argument is widened without loss and the result is rounded to float once, at the end.
    // Calculating in float or double throughout could round differently in the last bit and fail
    // the exact comparison.
    return Bits(static_cast<float>(iFunction(iValue)));
}
ZMDWORD Extended(long double (*iFunction)(long double, long double), float iValue1, float iValue2) {
    return Bits(static_cast<float>(iFunction(iValue1, iValue2)));
}

// Rows share the script's locals, so a statement first sets those it reads. Where a call has
// several results, they are packed into one number: minmax(3, 1, 2, ia, ib, ic) gives 1, 2 and 3,
// hence 123, which also proves their order. div(7, -2) gives quotient -3 and remainder 1, hence
// -299.
std::vector<Row> DeterministicRows() {
    // Some rows need a closer look. ror(305419896, 4) turns 0x12345678 into 0x23456781, so bits
    // move toward the top, and rol(2, 1) gives 1, toward the low end. roundi(2.5) is 3, as halves
    // go away from zero, so that row is 30. In the last row memset fills six bytes with 0xAB, so
    // n[1] gets two of them and two bytes nobody wrote; 0xABAB expects those to be zero, and the
    // low byte to come first.
    return {
        {"shl", "int", "shl = shl(3, 4);", Bits(3 << 4)},
        {"shr", "int", "shr = shr(-8, 1);", Bits(-8 >> 1)},
        {"shlu", "int", "shlu = shlu(-1, 31);", Bits(int(0xFFFFFFFFu << 31))},
        {"shru", "int", "shru = shru(-8, 1);", Bits(int(unsigned(-8) >> 1))},
        {"rol", "int", "rol = rol(2, 1);", 1},
        {"ror", "int", "ror = ror(305419896, 4);", 0x23456781},
        // rolu moves the bits toward the low end, roru toward the top.
        {"rolu", "int", "rolu = rolu(305419896, 4);", std::rotr(0x12345678u, 4)},
        {"roru", "int", "roru = roru(1073741825, 2);", std::rotl(0x40000001u, 2)},
        {"inot", "int", "inot = not(15);", Bits(~15)},
        {"ior", "int", "ior = or(240, 15);", 0xF0 | 0x0F},
        {"ixor", "int", "ixor = xor(255, 15);", 0xFF ^ 0x0F},
        {"iand", "int", "iand = and(255, 240);", 0xFF & 0xF0},
        {"quot", "int", "div(7, -2, ia, ib); quot = ia * 100 + ib;", Bits(7 / -2 * 100 + 7 % -2)},
        {"fmin2", "float", "fmin2 = min(2.5, -1.0);", Bits(std::min(2.5f, -1.0f))},
        {"fmax2", "float", "fmax2 = max(2.5, -1.0);", Bits(std::max(2.5f, -1.0f))},
        {"fmin3", "float", "fmin3 = min(2.5, 7.0, -9.0);", Bits(-9.0f)},
        {"fmax3", "float", "fmax3 = max(2.5, -1.0, 9.0);", Bits(9.0f)},
        {"imin2", "int", "imin2 = min(4, -3);", Bits(-3)},
        {"imax2", "int", "imax2 = max(4, -3);", 4},
        {"imin3", "int", "imin3 = min(4, -3, 8);", Bits(-3)},
        {"imax3", "int", "imax3 = max(4, 12, 8);", 12},
        {"fmm2", "float", "minmax(3.0, 1.0, fa, fb); fmm2 = fa * 10 + fb;", Bits(1.0f * 10 + 3.0f)},
        {"fmm3m", "float", "minmax(2.0, 3.0, 1.0, fa, fb, fc); fmm3m = fa * 100 + fb * 10 + fc;",
         Bits(123.0f)},
        {"imm2", "int", "minmax(-7, 4, ia, ib); imm2 = ia * 10 + ib;", Bits(-70 + 4)},
        {"imm3m", "int", "minmax(3, 1, 2, ia, ib, ic); imm3m = ia * 100 + ib * 10 + ic;", 123},
        {"fswap", "float", "fa = 1.5; fb = -2.0; swap(fa, fb); fswap = fa * 10 + fb;", Bits(-20.0f + 1.5f)},
        {"iswap", "int", "ia = 5; ib = 9; swap(ia, ib); iswap = ia * 10 + ib;", 95},
        {"is2", "int", "is2 = Is2Power(64) * 10 + Is2Power(96);", 10},
        {"near2", "int", "near2 = Near2Power(96);", 128},
        {"facos", "float", "facos = acos(0.3);", Extended(acosl, 0.3f)},
        {"fasin", "float", "fasin = asin(-0.7);", Extended(asinl, -0.7f)},
        {"fatan", "float", "fatan = atan(1.5);", Extended(atanl, 1.5f)},
        {"fatan2", "float", "fatan2 = atan2(0.3, -3.0);", Extended(atan2l, 0.3f, -3.0f)},
        {"fcos", "float", "fcos = cos(10.25);", Extended(cosl, 10.25f)},
        {"fsin", "float", "fsin = sin(1.5);", Extended(sinl, 1.5f)},
        {"ftan", "float", "ftan = tan(0.999);", Extended(tanl, 0.999f)},
        {"fcosh", "float", "fcosh = cosh(1.5);", Extended(coshl, 1.5f)},
        {"fsinh", "float", "fsinh = sinh(-2.5);", Extended(sinhl, -2.5f)},
        {"ftanh", "float", "ftanh = tanh(0.3);", Extended(tanhl, 0.3f)},
        {"fexp", "float", "fexp = exp(1.5);", Extended(expl, 1.5f)},
        {"flog", "float", "flog = log(10.25);", Extended(logl, 10.25f)},
        {"flog10", "float", "flog10 = log10(88.0);", Extended(log10l, 88.0f)},
        {"fpow", "float", "fpow = pow(1.5, 2.75);", Extended(powl, 1.5f, 2.75f)},
        {"fsqrt", "float", "fsqrt = sqrt(10.25);", Extended(sqrtl, 10.25f)},
        {"fceil", "float", "fceil = ceil(-2.5);", Extended(ceill, -2.5f)},
        {"fabs", "float", "fabs = abs(-2.5);", Extended(fabsl, -2.5f)},
        {"ffloor", "float", "ffloor = floor(2.9);", Extended(floorl, 2.9f)},
        {"fmod", "float", "fmod = mod(-7.5, 2.0);", Extended(fmodl, -7.5f, 2.0f)},
        {"ifloor", "int", "ifloor = floori(2.9);", Bits(int(floorf(2.9f)))},
        {"iceil", "int", "iceil = ceili(2.1);", Bits(int(ceilf(2.1f)))},
        {"iround", "int", "iround = roundi(2.5) * 10 + roundi(0.4);", Bits(int(lroundf(2.5f)) * 10)},
        {"block", "int", "memset(m, 171, 6); memcpy(n, m, 8); block = n[1];", 0xABABu},
    };
}

class ZSLScriptCallsTest : public ZSLManagerFixture {
protected:
    // One script setting every row's host variable, through the locals
    // declared first.
    static std::string Source(const std::vector<Row> &iRows, Hosts &oHosts) {
        // The sizes matter for the block row: m and n are two ints each, exactly the 8 bytes its
        // memcpy moves.
        std::string source = "void main() {\n int ia, ib, ic, m[2], n[2];\n float fa, fb, fc;\n";
        for (const Row &row : iRows) {
            source += " " + std::string(row.statement) + "\n";
            // Entries are appended to what the caller passes, so the list should start out empty.
            oHosts.emplace_back(row.name, row.type);
        }
        return source + "}\n";
    }
};

TEST_F(ZSLScriptCallsTest, GlobalFunctionsGiveWhatCppGivesInBothModes) {
    const std::vector<Row> rows = DeterministicRows();
    Hosts hosts;
    const std::string source = Source(rows, hosts);
    // FALSE compiles to word code and TRUE to machine code. Source, host variables and expected
    // words are the same for both, so a difference between the modes shows up as a failure in one
    // of them.
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release, hosts, &messages)) << messages;
        // Any other state means the script did not run to its end, and the host words would say
        // nothing about the functions.
        ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
        for (const Row &row : rows)
            EXPECT_EQ(*HostWord(row.name), row.expected) << row.statement;
    }
    // Looked at once after both runs: neither compiling nor running may have written to the
    // console.
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

TEST_F(ZSLScriptCallsTest, FiveArgumentMinmaxCallsAreAmbiguous) {
    // Two values with a middle output and three values with two outputs
    // take the same types: by-reference parameters match by their base type.
    for (const char *call : {"minmax(3.0, 1.0, fa, fb, fc);", "minmax(7, 3, ia, ib, ic);"}) {
        std::string messages;
        // In the first call fa could be the third input or the first output, since both are
        // floats. With four or six arguments the count settles it, which is why the rows above use
        // those forms.
        EXPECT_FALSE(CompileScript(std::string("void main() {\n int ia, ib, ic;\n float fa, fb, fc;\n ") +
                                       call + "\n}\n",
                                   FALSE, {}, &messages));
        EXPECT_EQ(messages, "error, ambiguous call to overloaded function 'minmax'\n") << call;
    }
}

TEST_F(ZSLScriptCallsTest, AWrongArgumentTypeDoesNotCompile) {
    // The first two messages name the type given and the type wanted. The one for swap names no
    // types, because there the constant's type would fit and it is the missing address that is
    // wrong.
    const struct {
        const char *call;
        const char *message;
    } cases[] = {
        {"f = sqrt(\"four\");", "error, parameter 1 of 'sqrt', cannot convert from 'str' to 'float'\n"},
        {"i = shl(1, \"x\");", "error, parameter 2 of 'shl', cannot convert from 'str' to 'int'\n"},
        // A constant where an address is wanted.
        {"swap(i, 3);", "error, parameter 2 of 'swap'\n"},
    };
    // Both modes are tried, as the errors must have the same wording whichever code is to be made.
    for (const auto &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            std::string messages;
            EXPECT_FALSE(CompileScript(std::string("void main() {\n int i;\n float f;\n ") + c.call + "\n}\n",
                                       release, {}, &messages))
                << c.call;
            EXPECT_EQ(messages, c.message) << c.call;
        }
}

TEST_F(ZSLScriptCallsTest, RandomAndClockFunctionsInBothModes) {
    // The text result is a host variable of type "str", whose word is an address and not the text
    // itself.
    const Hosts hosts = {{"r", "int"},    {"rf", "float"}, {"ri", "int"},   {"ru", "float"}, {"g1", "float"},
                         {"g2", "float"}, {"q1", "float"}, {"q2", "float"}, {"t", "int"},    {"date", "str"}};
    // The order of the calls is part of the test: rand, randf, randi and randu use the first four
    // draws in turn, and the two randg calls follow. Moving a statement would shift the draws and
    // break the expectations below.
    const std::string source =
        "void main() {\n r = rand();\n rf = randf();\n ri = randi(5, 8);\n"
        " ru = randu(2.0, 0.5);\n g1 = randg(1.0, 4.0);\n g2 = randg(-2.0, 0.5);\n"
        " q1 = randf2();\n q2 = randf2();\n t = GetTime();\n date = GetTimeAndDate();\n}\n";
    // Long enough to find the script's values in it, wherever the sequence stands when a run
    // begins.
    const std::vector<float> sobol = ZSLSobolSecondDimension(20000);
    // Stays in force for the rest of the test, so that localtime below works in a fixed zone and
    // not in the one of the machine.
    const ZSLScopedTimeZone zone("Europe/Paris");
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release, hosts, &messages)) << messages;
        // The C++ side, from the same seed.
        YxSrand(41);
        int draws[4];
        for (int &draw : draws)
            draw = YxRand();
        // Drawn straight after the four values, at the same point of the generator's sequence at
        // which the script reaches its randg calls. One pair serves both calls, each with its own
        // two parameters.
        const ZSLGaussianPair pair = ZSLDrawGaussianPair(1.0f, 4.0f, -2.0f, 0.5f);
        // A second value kept from an earlier pair would be handed to the script's first randg and
        // put both results out of step.
        DropGaussianSpare();
        // Back to the same seed, so the script repeats the draws just made in C++.
        YxSrand(41);
        // The times before and after the run enclose the moment at which the script reads the
        // clock.
        const time_t before = time(nullptr);
        ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
        const time_t after = time(nullptr);
        EXPECT_EQ(*HostWord("r"), Bits(draws[0]));
        EXPECT_EQ(*HostWord("rf"), Bits(static_cast<float>((long double)draws[1] * 3.0518509e-05f)));
        // The upper bound is not reached: the remainder of a division by 3 gives 5, 6 or 7.
        EXPECT_EQ(*HostWord("ri"), Bits(5 + draws[2] % 3));
        // A draw of 0 gives 2.5, the middle value plus the whole spread, and larger draws go down
        // from there. The sum is made in long double and rounded to float at the end.
        EXPECT_EQ(*HostWord("ru"),
                  Bits(static_cast<float>(2.0f + 0.5f * (1.0L - (long double)draws[3] * 6.1037019e-05f))));
        EXPECT_EQ(*HostWord("g1"), Bits(pair.first));
        EXPECT_EQ(*HostWord("g2"), Bits(pair.second));
        // The quasi-random sequence is never reset: two values that follow
        // one another.
        const float q1 = Float(*HostWord("q1"));
        size_t at = 0;
        // Stops one short of the end, so that a following value exists to compare with q2. If q1
        // is not found, the index ends on the last entry and the assertion below fails.
        while (at + 1 < sobol.size() && sobol[at] != q1)
            ++at;
        ASSERT_LT(at + 1, sobol.size());
        EXPECT_EQ(*HostWord("q2"), Bits(sobol[at + 1]));
        const time_t now = time_t(int(*HostWord("t")));
        EXPECT_GE(now, before);
        EXPECT_LE(now, after);
        const char *date = reinterpret_cast<const char *>(*HostWord("date"));
        ASSERT_NE(date, nullptr);
        bool matched = false;
        // The run may cross into a new second, so each second from before to after is tried and
        // one match is enough.
        for (time_t second = before; second <= after && !matched; ++second) {
            char expected[64];
            // The day is padded with a space and not a zero, and the line end belongs to the text
            // the script must return.
            strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y\n", localtime(&second));
            matched = std::string(date) == expected;
        }
        EXPECT_TRUE(matched) << date;
    }
}

} // namespace
