#include "foundation/math/YxRandom.h"
#include "script/manager/tests/ZSLManagerFixture.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

class ZSLGlobalFunctionsTest : public ZSLManagerFixture {
protected:
    // The words of two ints or floats.
    static std::vector<ZMDWORD> Words(std::initializer_list<int> iValues) {
        return std::vector<ZMDWORD>(iValues.begin(), iValues.end());
    }
    static std::vector<ZMDWORD> Floats(std::initializer_list<float> iValues) {
        std::vector<ZMDWORD> words;
        for (float value : iValues)
            words.push_back(Word(value));
        return words;
    }
    // Runs a void function whose last iOutputs arguments are outputs in the
    // data area; gives the outputs' words.
    std::vector<ZMDWORD> Outputs(const char *iName, std::vector<ZMDWORD> iInputs, int iOutputs,
                                 const char *iType) {
        const int inputs = int(iInputs.size());
        for (int i = 0; i < iOutputs; ++i) {
            *Data(200 + i) = 0xDEADBEEF;
            iInputs.push_back(Word(Data(200 + i)));
        }
        // The overload with these inputs of the type and these outputs.
        ZSLFunction *found = nullptr;
        for (ZSLFunction *function : Overloads(iName)) {
            const XArray<ZSLQualifiedType *> &parameters = function->GetParameters();
            if (parameters.Size() == int(iInputs.size()) &&
                !strcmp(parameters[0]->type->GetName()->CStr(), iType) &&
                !(parameters[inputs - 1]->flags & ZSL_QUAL_REFERENCE) &&
                (parameters[inputs]->flags & ZSL_QUAL_REFERENCE))
                found = function;
        }
        EXPECT_NE(found, nullptr) << iName;
        EXPECT_EQ(CallBound(ZSLOP_NATIVE, Code(found), iInputs), ZSL_STATE_HALTED) << iName;
        return std::vector<ZMDWORD>(Data(200), Data(200 + iOutputs));
    }
    std::vector<float> FloatOutputs(const char *iName, std::initializer_list<float> iInputs, int iOutputs) {
        std::vector<float> values;
        for (ZMDWORD word : Outputs(iName, Floats(iInputs), iOutputs, "float"))
            values.push_back(Float(word));
        return values;
    }
    std::vector<int> IntOutputs(const char *iName, std::initializer_list<int> iInputs, int iOutputs) {
        std::vector<int> values;
        for (ZMDWORD word : Outputs(iName, Words(iInputs), iOutputs, "int"))
            values.push_back(int(word));
        return values;
    }
};

TEST_F(ZSLGlobalFunctionsTest, EveryRowIsRegisteredInOrder) {
    std::map<std::string, size_t> seen;
    int rows = 0;
    for (const std::vector<std::string> &row : ZSLReadRows("global_functions.txt")) {
        SCOPED_TRACE(row[0]);
        ++rows;
        std::vector<ZSLFunction *> overloads = Overloads(row[0].c_str());
        size_t index = seen[row[0]]++;
        ASSERT_LT(index, overloads.size());
        ZSLFunction *function = overloads[index];
        ZMDWORD flags = 0;
        EXPECT_STREQ(function->GetReturnType().type->GetName()->CStr(),
                     Registry().ParseDeclaration(row[1].c_str(), flags, nullptr)->CStr());
        ASSERT_EQ(function->GetParameters().Size(), int(row.size()) - 2);
        for (size_t i = 2; i < row.size(); ++i) {
            const ZSLQualifiedType &parameter = *function->GetParameters()[int(i) - 2];
            XString *type = Registry().ParseDeclaration(row[i].c_str(), flags, nullptr);
            EXPECT_STREQ(parameter.type->GetName()->CStr(), type->CStr()) << row[i];
            EXPECT_EQ(parameter.flags, flags) << row[i];
        }
        EXPECT_NE(Code(function), 0u);
        EXPECT_EQ(function->GetCodeWord2(), ZSL_CALL_WORD_PLAIN);
    }
    EXPECT_EQ(rows, 65);
    for (const auto &entry : seen)
        EXPECT_EQ(Overloads(entry.first.c_str()).size(), entry.second) << entry.first;
}

TEST_F(ZSLGlobalFunctionsTest, AWrongArgumentTypeDoesNotResolve) {
    manager->BeginDeclarationGroup();
    manager->RegisterClass("ZMCamera", 64, "Camera", ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT);
    XClassArray<ZSLQualifiedType> arguments;
    arguments.PushBack(ZSLQualifiedType(Registry().GetType("Camera"), 0));
    ZSLCallMatch match = ZSL_MATCH_NONE;
    Registry().ResolveFunctionCall(XString("sqrt"), arguments, match);
    EXPECT_EQ(match, ZSL_MATCH_TYPE_MISMATCH);
    arguments[0] = ZSLQualifiedType(Registry().GetType("int"), 0);
    ZSLFunction *sqrt = Registry().ResolveFunctionCall(XString("sqrt"), arguments, match);
    EXPECT_EQ(match, ZSL_MATCH_CONVERTED);
    EXPECT_EQ(sqrt, Function("sqrt", 1));
}

TEST_F(ZSLGlobalFunctionsTest, BitOperations) {
    const struct {
        const char *name;
        int value, decal, expected;
    } cases[] = {
        {"shl", 1, 32, 1},
        {"shl", 3, 4, 48},
        {"shlu", -1, 31, INT_MIN},
        {"shr", -8, 1, -4},
        {"shru", -8, 1, 0x7FFFFFFC},
        {"shr", INT_MIN, 33, INT_MIN >> 1},
        {"rolu", 1, 1, INT_MIN},
        {"rolu", 6, 2, INT_MIN | 1},
        {"rolu", 0x12345678, 36, int(0x81234567)},
        {"ror", INT_MIN, 1, 1},
        {"roru", 0x40000001, 2, 5},
        {"ror", 0x12345678, 4, 0x23456781},
        {"rol", 2, 1, 1},
        {"rol", 1, 1, INT_MIN},
        {"rol", 1, 2, int(0xC0000000)},
        {"rol", 1, 2000000000, -1},
        {"rol", 0, 2000000000, 0},
        {"rolu", 0x1234, 0, 0x1234},
        {"ror", 0x1234, -3, 0x1234},
        {"rol", 0x1234, -1, 0x1234},
        {"or", 0x0F0, 0x00F, 0x0FF},
        {"xor", 0x0FF, 0x00F, 0x0F0},
        {"and", 0x0FF, 0x0F0, 0x0F0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallInt(c.name, Words({c.value, c.decal})), c.expected)
            << c.name << " " << c.value << " " << c.decal;
    EXPECT_EQ(CallInt("not", Words({0x0F})), ~0x0F);
}

TEST_F(ZSLGlobalFunctionsTest, IntegerDivision) {
    const struct {
        int numerator, denominator, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {5, 0, 0, 5}, {INT_MIN, -1, INT_MIN, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntOutputs("div", {c.numerator, c.denominator}, 2),
                  (std::vector<int>{c.quotient, c.remainder}))
            << c.numerator << " / " << c.denominator;
}

TEST_F(ZSLGlobalFunctionsTest, PowersOfTwo) {
    const struct {
        int value, is, near;
    } cases[] = {{0, 0, 0}, {64, 1, 64},           {96, 0, 128}, {65, 0, 128},
                 {1, 1, 1}, {INT_MIN, 1, INT_MIN}, {-6, 0, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(CallInt("Is2Power", Words({c.value})), c.is) << c.value;
        EXPECT_EQ(CallInt("Near2Power", Words({c.value})), c.near) << c.value;
    }
}

TEST_F(ZSLGlobalFunctionsTest, MinimaAndMaxima) {
    EXPECT_EQ(CallFloat("min", Floats({2.5f, -1.0f})), -1.0f);
    EXPECT_EQ(CallFloat("max", Floats({2.5f, -1.0f})), 2.5f);
    EXPECT_EQ(CallFloat("min", Floats({2.5f, 7.0f, -9.0f})), -9.0f);
    EXPECT_EQ(CallFloat("max", Floats({2.5f, -1.0f, 9.0f})), 9.0f);
    EXPECT_EQ(CallInt("min", Words({4, -3})), -3);
    EXPECT_EQ(CallInt("max", Words({4, -3})), 4);
    EXPECT_EQ(CallInt("min", Words({4, -3, 8})), -3);
    EXPECT_EQ(CallInt("max", Words({4, 12, 8})), 12);
    EXPECT_EQ(FloatOutputs("minmax", {3.0f, 1.0f}, 2), (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(FloatOutputs("minmax", {3.0f, 1.0f}, 3), (std::vector<float>{1.0f, 2.0f, 3.0f})) << "the mean";
    EXPECT_EQ(FloatOutputs("minmax", {3.0f, 9.0f, 1.0f}, 2), (std::vector<float>{1.0f, 9.0f}));
    const std::vector<std::vector<int>> orders = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                                  {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const std::vector<int> &o : orders) {
        EXPECT_EQ(IntOutputs("minmax", {o[0], o[1], o[2]}, 3), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(FloatOutputs("minmax", {float(o[0]), float(o[1]), float(o[2])}, 3),
                  (std::vector<float>{1.0f, 2.0f, 3.0f}));
    }
    EXPECT_EQ(IntOutputs("minmax", {INT_MAX, INT_MAX - 2}, 3),
              (std::vector<int>{INT_MAX - 2, INT_MAX - 1, INT_MAX}));
    EXPECT_EQ(IntOutputs("minmax", {-7, 5, 0}, 2), (std::vector<int>{-7, 5}));
    EXPECT_EQ(IntOutputs("minmax", {-7, 4}, 2), (std::vector<int>{-7, 4}));
}

TEST_F(ZSLGlobalFunctionsTest, Swap) {
    *Data(10) = 5;
    *Data(11) = 9;
    CallVoid("swap", {Word(Data(10)), Word(Data(11))}, "int");
    EXPECT_EQ(int(*Data(10)), 9);
    EXPECT_EQ(int(*Data(11)), 5);
    ZSLFunction *floats = Overloads("swap")[0];
    *Data(10) = Word(1.5f);
    *Data(11) = Word(-2.0f);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, Code(floats), {Word(Data(10)), Word(Data(11))}), ZSL_STATE_HALTED);
    EXPECT_EQ(Float(*Data(10)), -2.0f);
    EXPECT_EQ(Float(*Data(11)), 1.5f);
}

// Each float function is the extended-precision function rounded to a float,
// bit for bit.
TEST_F(ZSLGlobalFunctionsTest, Mathematics) {
    typedef long double (*Unary)(long double);
    const struct {
        const char *name;
        Unary function;
    } unary[] = {
        {"acos", acosl}, {"asin", asinl}, {"atan", atanl}, {"cos", cosl},
        {"sin", sinl},   {"tan", tanl},   {"cosh", coshl}, {"sinh", sinhl},
        {"tanh", tanhl}, {"exp", expl},   {"log", logl},   {"log10", log10l},
        {"sqrt", sqrtl}, {"ceil", ceill}, {"abs", fabsl},  {"floor", floorl},
    };
    const float inputs[] = {0.0f, 0.3f, -0.7f, 0.999f, 1.5f, -2.5f, 10.25f, 1e-6f, 88.0f};
    for (const auto &u : unary)
        for (float f : inputs) {
            float expected = static_cast<float>(u.function(f));
            EXPECT_EQ(Word(CallFloat(u.name, Floats({f}))), Word(expected)) << u.name << "(" << f << ")";
        }
    const struct {
        const char *name;
        long double (*function)(long double, long double);
    } binary[] = {{"atan2", atan2l}, {"pow", powl}, {"mod", fmodl}};
    for (const auto &b : binary)
        for (float f1 : inputs)
            for (float f2 : {0.5f, -3.0f, 2.75f}) {
                float expected = static_cast<float>(b.function(f1, f2));
                EXPECT_EQ(Word(CallFloat(b.name, Floats({f1, f2}))), Word(expected))
                    << b.name << "(" << f1 << ", " << f2 << ")";
            }
    EXPECT_EQ(CallFloat("mod", Floats({-7.5f, 2.0f})), -1.5f) << "the sign of the numerator";
}

TEST_F(ZSLGlobalFunctionsTest, RoundingToIntegers) {
    const struct {
        const char *name;
        float value;
        int expected;
    } cases[] = {
        {"roundi", 2.5f, 3},   {"roundi", -2.5f, -3},     {"roundi", 0.49999997f, 0}, {"roundi", -0.4f, 0},
        {"floori", -2.5f, -2}, {"floori", -1.5f, -1},     {"floori", 2.9f, 2},        {"ceili", -2.5f, -2},
        {"ceili", 2.1f, 3},    {"floori", 3e9f, INT_MIN}, {"roundi", -3e9f, INT_MIN}, {"ceili", NAN, INT_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallInt(c.name, Floats({c.value})), c.expected) << c.name << "(" << c.value << ")";
}

TEST_F(ZSLGlobalFunctionsTest, RandomNumbersComeFromTheFoundationsGenerator) {
    YxSrand(77);
    std::vector<int> draws;
    for (int i = 0; i < 12; ++i)
        draws.push_back(YxRand());
    YxSrand(77);
    EXPECT_EQ(CallInt("rand", {}), draws[0]);
    EXPECT_EQ(Word(CallFloat("randf", {})), Word(static_cast<float>((long double)draws[1] * 3.0518509e-05f)));
    EXPECT_EQ(CallInt("randi", Words({5, 8})), 5 + draws[2] % 3);
    EXPECT_EQ(CallInt("randi", Words({10, 4})), 10 + draws[3] % -6) << "never below iMin";
    EXPECT_EQ(CallInt("randi", Words({9, 9})), 9);
    EXPECT_EQ(CallInt("randi", Words({INT_MIN, INT_MAX})), int(unsigned(INT_MIN) + unsigned(draws[4])));
    float randu = static_cast<float>(2.0f + 0.5f * (1.0L - (long double)draws[5] * 6.1037019e-05f));
    EXPECT_EQ(Word(CallFloat("randu", Floats({2.0f, 0.5f}))), Word(randu));
    EXPECT_EQ(3.0518509e-05f * 32767, 1.0f) << "randf reaches 1.0";
}

TEST_F(ZSLGlobalFunctionsTest, GaussianPairs) {
    DropGaussianSpare();
    for (unsigned seed : {5u, 123u, 999u}) {
        SCOPED_TRACE(seed);
        YxSrand(seed);
        const ZSLGaussianPair pair = ZSLDrawGaussianPair(1.0f, 4.0f, -2.0f, 0.5f);
        YxSrand(seed);
        EXPECT_EQ(Word(CallFloat("randg", Floats({1.0f, 4.0f}))), Word(pair.first));
        // The spare, scaled by the second call's mean and deviation.
        EXPECT_EQ(Word(CallFloat("randg", Floats({-2.0f, 0.5f}))), Word(pair.second));
    }
}

TEST_F(ZSLGlobalFunctionsTest, TheQuasiRandomSequenceIsSobolsSecondDimension) {
    const std::vector<float> expected = ZSLSobolSecondDimension(5000);
    EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + 8),
              (std::vector<float>{0.5f, 0.25f, 0.75f, 0.375f, 0.875f, 0.125f, 0.625f, 0.3125f}));
    // The sequence is never reset: find where it stands, then follow it.
    float current = CallFloat("randf2", {});
    size_t at = 0;
    while (at < 1000 && expected[at] != current)
        ++at;
    ASSERT_LT(at, 1000u) << "the first values of the sequence";
    for (size_t i = at + 1; i < at + 3000; ++i)
        ASSERT_EQ(CallFloat("randf2", {}), expected[i]) << "value " << i;
}

TEST_F(ZSLGlobalFunctionsTest, TimeAndDate) {
    const ZSLScopedTimeZone zone("Europe/Paris");
    time_t before = time(nullptr);
    int now = CallInt("GetTime", {});
    ZMDWORD text = 0;
    ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, Code(Function("GetTimeAndDate", 0)), {}, nullptr, &text),
              ZSL_STATE_HALTED);
    std::string date = reinterpret_cast<const char *>(text);
    time_t after = time(nullptr);
    EXPECT_GE(now, int(before));
    EXPECT_LE(now, int(after));
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) {
        char expected[64];
        strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y\n", localtime(&t));
        matched = date == expected;
    }
    EXPECT_TRUE(matched) << date;
    EXPECT_EQ(date.size(), 25u);
}

TEST_F(ZSLGlobalFunctionsTest, BlockOperationsStayInsideTheScriptsMemory) {
    for (int i = 0; i < 8; ++i)
        *Data(300 + i) = 0x11111111u * ZMDWORD(i);
    ZMDWORD result = 0;
    ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, Code(Function("memset", 3)), {Word(Data(300)), 0xAB, 6}, nullptr,
                        &result),
              ZSL_STATE_HALTED);
    EXPECT_EQ(result, Word(Data(300)));
    EXPECT_EQ(*Data(300), 0xABABABABu);
    EXPECT_EQ(*Data(301), 0x1111ABABu);
    ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, Code(Function("memcpy", 3)), {Word(Data(310)), Word(Data(300)), 8},
                        nullptr, &result),
              ZSL_STATE_HALTED);
    EXPECT_EQ(*Data(311), 0x1111ABABu);
    // Overlapping ranges copy as through a buffer.
    ASSERT_EQ(CallVoidState("memcpy", {Word(Data(301)), Word(Data(300)), 12}), ZSL_STATE_HALTED);
    EXPECT_EQ(*Data(302), 0x1111ABABu);

    ZMDWORD outside[4] = {1, 2, 3, 4};
    const ZSLMachine *machine = manager->GetMachine();
    const ZMDWORD *end = machine->GetData() + machine->GetDataSize();
    const struct {
        const char *name;
        std::vector<ZMDWORD> arguments;
    } refused[] = {
        {"memset", {0, 0, 4}},
        {"memset", {Word(Data(300)), 0, ZMDWORD(-1)}},
        {"memset", {Word(outside), 0, 4}},
        {"memset", {Word(end - 1), 0, 8}},
        {"memcpy", {Word(Data(300)), Word(outside), 4}},
        {"memcpy", {Word(outside), Word(Data(300)), 4}},
        {"memcpy", {Word(Data(300)), 0, 0}},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(testing::Message() << r.name << " " << r.arguments[0] << " " << r.arguments[1] << " "
                                        << int(r.arguments[2]));
        Context().ClearConsole();
        EXPECT_EQ(CallVoidState(r.name, r.arguments), ZSL_STATE_CALL_FAILED);
        ASSERT_EQ(Context().GetConsoleTexts().size(), 1u);
        EXPECT_EQ(
            Context().GetConsoleTexts()[0].rfind(std::string("ZSL Script 'Test Script' : ") + r.name, 0), 0u);
    }
    EXPECT_EQ(outside[0], 1u);
    // The operand stack and the ring are the script's too.
    EXPECT_EQ(CallVoidState("memset", {Word(machine->GetRing()), 0, 16}), ZSL_STATE_HALTED);
    EXPECT_EQ(CallVoidState("memset", {Word(machine->GetStackBase() + 100), 0, 16}), ZSL_STATE_HALTED);
    EXPECT_EQ(CallVoidState("memset", {Word(Data(300)), 0, 0}), ZSL_STATE_HALTED);
}

ZSLManager *g_Lender = nullptr;
ZMDWORD g_Lent[4];

void Lend() {
    g_Lender->LendBlock(g_Lent, sizeof g_Lent);
}

TEST_F(ZSLGlobalFunctionsTest, ABlockLentToARunIsTheScriptsUntilTheRunEnds) {
    g_Lender = manager;
    ZSLFunctionPointer lend = ZSLGlobalThunk<&Lend>();
    manager->BeginDeclarationGroup();
    ASSERT_TRUE(manager->RegisterGlobalFunction("Lend", &lend, FALSE, 0, "void"));
    g_Lent[3] = 7;
    program.ClearCode();
    program.EmitWord(ZSLOperationWord(ZSLOP_NATIVE, 2));
    program.EmitWord(0);
    program.EmitWord(Code(Function("Lend", 0)));
    program.EmitWord(ZSLOperationWord(ZSLOP_NATIVE, 5));
    program.EmitWord(Word(g_Lent));
    program.EmitWord(0);
    program.EmitWord(16);
    program.EmitWord(3);
    program.EmitWord(Code(Function("memset", 3)));
    program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
    EXPECT_EQ(manager->RunProgram(&program, "Lender"), ZSL_STATE_HALTED);
    EXPECT_EQ(g_Lent[3], 0u);
    g_Lent[3] = 7;
    EXPECT_EQ(CallVoidState("memset", {Word(g_Lent), 0, 16}), ZSL_STATE_CALL_FAILED)
        << "lent to that run only";
    EXPECT_EQ(CallVoidState("memset", {Word(g_Lent), 0, 20}), ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(g_Lent[3], 7u);
}

} // namespace
