// Scripts computing with "Vector", "Vector4" and "Vector2D": each operation
// on random inputs, as word code and as machine code, gives bit for bit what
// single-precision C++ gives; then the edge cases scripts rely on.

#include "foundation/math/YxVector.h"
#include "script/bindings/tests/ZSLMathFixture.h"

#include <cmath>
#include <functional>

namespace {

typedef ZSLMathInputs Inputs;
// Expected or actual results in the order of the outputs r0, r1 and so on.
typedef std::vector<float> Floats;

// Put before each body, so a body can use these names without declaring them. The types share
// inputs: a, a4 and p all begin with a0 and a1. Since they are copies, a body such as "a += b"
// changes only the script's value, and the expected result can still be computed from the
// untouched inputs.
const char *const kPrelude = " Vector a(a0, a1, a2);\n Vector b(b0, b1, b2);\n"
                             " Vector4 a4(a0, a1, a2, a3);\n Vector4 b4(b0, b1, b2, b3);\n"
                             " Vector2D p(a0, a1);\n Vector2D q(b0, b1);\n";
const char *const kXYZW[] = {"x", "y", "z", "w"};

// The script lines giving a value of the type, copied out.
std::string Value(const char *iType, int iCount, const std::string &iExpression) {
    // Value("Vector", 3, "a * b") gives " Vector v = a * b;" followed by the lines that copy v's
    // x, y and z to the outputs. The name v is taken by this, so the expression must not rely on
    // another v.
    return std::string(" ") + iType + " v = " + iExpression + ";\n" + ZSLCopyOut("v", kXYZW, iCount);
}
std::string V3(const std::string &e) {
    return Value("Vector", 3, e);
}
std::string V4(const std::string &e) {
    return Value("Vector4", 4, e);
}
std::string V2(const std::string &e) {
    return Value("Vector2D", 2, e);
}
// For operations that give one float, which is then read as Out(0).
std::string F(const std::string &e) {
    return " r0 = " + e + ";\n";
}
// A statement on a named value, which is then copied out.
std::string After(const std::string &iStatement, const char *iValue, int iCount) {
    // Checks what a statement leaves in the value itself, not what the operator returns: After("a
    // += b", "a", 3) runs the addition and then copies out a.
    return " " + iStatement + ";\n" + ZSLCopyOut(iValue, kXYZW, iCount);
}

// The body is script text that follows kPrelude; expect computes the same thing in C++ from the
// same inputs. The number of floats it returns decides how many outputs are compared, so a
// component it leaves out goes unchecked.
struct Case {
    std::string body;
    std::function<Floats(const Inputs &)> expect;
};

// Takes the first three inputs as an engine vector, for the cases whose expected value comes from
// the engine's own C++ functions.
YxVector A(const Inputs &in) {
    return {in.a[0], in.a[1], in.a[2]};
}
Floats Of(const YxVector &v) {
    return {v.x, v.y, v.z};
}
// Component-wise over the first iCount inputs of a and b.
Floats Each(const Inputs &in, int iCount, const std::function<float(float, float)> &iOp) {
    // The input from a is always the left operand, which matters for "-" and "/": with a (6, 8)
    // and b (2, 4), two components of "/" give 3 and 2.
    Floats r;
    for (int i = 0; i < iCount; ++i)
        r.push_back(iOp(in.a[i], in.b[i]));
    return r;
}
// Only a is read here; the scalar comes in through the operation, which captures it from the
// inputs.
Floats EachScalar(const Inputs &in, int iCount, const std::function<float(float)> &iOp) {
    Floats r;
    for (int i = 0; i < iCount; ++i)
        r.push_back(iOp(in.a[i]));
    return r;
}

// Three ways to run a body: ExpectBitForBit for many cases on random inputs, IntResult for
// comparisons in both modes, and Outputs for chosen inputs whose floats the test checks itself.
// Each puts kPrelude in front, so the bodies passed in must not contain it.
class ZSLVectorBindingsTest : public ZSLMathFixture {
protected:
    // Every case on random inputs in both modes.
    void ExpectBitForBit(const std::vector<Case> &iCases) {
        for (BOOL release : {FALSE, TRUE})
            for (const Case &c : iCases) {
                SCOPED_TRACE(std::string(release ? "machine code: " : "word code: ") + c.body);
                Compile(kPrelude + c.body, release);
                // An assertion that fails inside Compile returns only from there, so the check has
                // to be repeated here before running. It also sees earlier mismatches: after a
                // case with wrong results, no further case is run.
                if (HasFailure())
                    return;
                // A case is compiled once per mode and then run on 16 fresh sets of inputs, which
                // makes 32 sets for both modes.
                for (int trial = 0; trial < 16; ++trial) {
                    const Inputs in = RandomInputs();
                    ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                    const Floats expected = c.expect(in);
                    // Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as
                    // different, and a NaN matches only the same NaN.
                    for (size_t i = 0; i < expected.size(); ++i)
                        EXPECT_EQ(Bits(Out(int(i))), Bits(expected[i]))
                            << "component " << i << ": " << Out(int(i)) << " for " << expected[i];
                }
            }
    }
    // The int result of the body on the inputs, in both modes alike.
    int IntResult(const std::string &iBody, const Inputs &iIn) {
        int results[2];
        for (BOOL release : {FALSE, TRUE}) {
            Compile(kPrelude + iBody, release);
            EXPECT_EQ(Run(iIn), ZSL_STATE_HALTED);
            // The mode serves as the index: word code in 0, machine code in 1.
            results[release] = OutInt();
        }
        EXPECT_EQ(results[0], results[1]) << iBody;
        // Either would do when they agree; if they don't, the expectation above has already failed
        // the test.
        return results[0];
    }
    // Runs in one mode only, machine code unless told otherwise, and returns the first iCount
    // outputs.
    Floats Outputs(const std::string &iBody, const Inputs &iIn, int iCount, BOOL iRelease = TRUE) {
        Compile(kPrelude + iBody, iRelease);
        EXPECT_EQ(Run(iIn), ZSL_STATE_HALTED);
        Floats r;
        for (int i = 0; i < iCount; ++i)
            r.push_back(Out(i));
        return r;
    }
};

TEST_F(ZSLVectorBindingsTest, VectorOperationsMatchSinglePrecision) {
    // The cases below hold these lambdas by reference. That works because ExpectBitForBit has
    // finished with them before the test returns.
    auto plus = [](float x, float y) { return x + y; };
    auto minus = [](float x, float y) { return x - y; };
    auto times = [](float x, float y) { return x * y; };
    auto over = [](float x, float y) { return x / y; };
    // The products are added from left to right. Float addition isn't associative, so another
    // order could change the last bit and fail the comparison.
    const auto dot = [](const Inputs &in) {
        return in.a[0] * in.b[0] + in.a[1] * in.b[1] + in.a[2] * in.b[2];
    };
    const auto square = [](const Inputs &in) {
        return in.a[0] * in.a[0] + in.a[1] * in.a[1] + in.a[2] * in.a[2];
    };
    // Dividing by a scalar is expected as multiplication by 1.0f / s, which may differ from x / s
    // in the last bit; dividing by a vector is a true division for each component. Interpolate is
    // x + s * (y - x): from 4 to 8 with s = 0.25 it gives 5.
    ExpectBitForBit({
        {V3("a * b"), [&](const Inputs &in) { return Each(in, 3, times); }},
        {V3("a / b"), [&](const Inputs &in) { return Each(in, 3, over); }},
        {V3("a * s"), [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x * in.s; }); }},
        {V3("s * a"), [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x * in.s; }); }},
        {V3("a / s"),
         [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x * (1.0f / in.s); }); }},
        {V3("a + s"), [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x + in.s; }); }},
        {V3("a - s"), [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x - in.s; }); }},
        {After("a += b", "a", 3), [&](const Inputs &in) { return Each(in, 3, plus); }},
        {After("a -= b", "a", 3), [&](const Inputs &in) { return Each(in, 3, minus); }},
        {After("a *= b", "a", 3), [&](const Inputs &in) { return Each(in, 3, times); }},
        {After("a /= b", "a", 3), [&](const Inputs &in) { return Each(in, 3, over); }},
        {After("a *= s", "a", 3),
         [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x * in.s; }); }},
        {After("a /= s", "a", 3),
         [](const Inputs &in) { return EachScalar(in, 3, [&](float x) { return x * (1.0f / in.s); }); }},
        {After("a.Absolute()", "a", 3),
         [](const Inputs &in) { return EachScalar(in, 3, [](float x) { return std::fabs(x); }); }},
        {After("a.Set(b0, s, a2)", "a", 3),
         [](const Inputs &in) {
             // The three arguments come from different inputs, so a mix-up in their order or
             // source would show.
             return Floats{in.b[0], in.s, in.a[2]};
         }},
        {After("a.Normalize()", "a", 3),
         [](const Inputs &in) {
             // Here the engine's own Normalize gives the expected value, so the case shows that
             // the script reaches the same computation, not that the computation is right. The
             // free functions called with A(in) are checked in the same way.
             YxVector v = A(in);
             v.Normalize();
             return Of(v);
         }},
        {F("a.Dot(b)"), [&](const Inputs &in) { return Floats{dot(in)}; }},
        {F("DotProduct(a, b)"), [&](const Inputs &in) { return Floats{dot(in)}; }},
        {F("a.SquareMagnitude()"), [&](const Inputs &in) { return Floats{square(in)}; }},
        {F("a.Magnitude()"), [&](const Inputs &in) { return Floats{std::sqrt(square(in))}; }},
        {F("InvSquareMagnitude(a)"), [&](const Inputs &in) { return Floats{1.0f / square(in)}; }},
        {F("SquareMagnitude(a)"), [](const Inputs &in) { return Floats{SquareMagnitude(A(in))}; }},
        {F("Magnitude(a)"), [](const Inputs &in) { return Floats{Magnitude(A(in))}; }},
        {F("InvMagnitude(a)"), [](const Inputs &in) { return Floats{InvMagnitude(A(in))}; }},
        {V3("Normalize(a)"), [](const Inputs &in) { return Of(Normalize(A(in))); }},
        {F("Min(a)"),
         [](const Inputs &in) { return Floats{std::fmin(std::fmin(in.a[0], in.a[1]), in.a[2])}; }},
        {F("Max(a)"),
         [](const Inputs &in) { return Floats{std::fmax(std::fmax(in.a[0], in.a[1]), in.a[2])}; }},
        {V3("Minimize(a, b)"),
         [](const Inputs &in) { return Each(in, 3, [](float x, float y) { return std::fmin(x, y); }); }},
        {V3("Maximize(a, b)"),
         [](const Inputs &in) { return Each(in, 3, [](float x, float y) { return std::fmax(x, y); }); }},
        {V3("Interpolate(s, a, b)"),
         [](const Inputs &in) { return Each(in, 3, [&](float x, float y) { return x + in.s * (y - x); }); }},
        {V3("CrossProduct(a, b)"),
         [](const Inputs &in) {
             // With u = (1, 0, 0) and v = (0, 1, 0) only the last component is left: 1 * 1 - 0 * 0
             // = 1, so x cross y is z.
             const float *u = in.a, *v = in.b;
             return Floats{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
         }},
        {V3("Reflect(a, b)"),
         [&](const Inputs &in) {
             // Reflect gives 2 * dot(a, b) * b - a, so a is turned about the direction b and b is
             // not normalized first. For a = (1, 1, 0) and b = (0, 1, 0) the dot product is 1 and
             // the result is (-1, 1, 0).
             const float twice = 2.0f * dot(in);
             return Each(in, 3, [&](float x, float y) { return twice * y - x; });
         }},
        {V3("Absolute(a)"),
         [](const Inputs &in) { return EachScalar(in, 3, [](float x) { return std::fabs(x); }); }},
    });
}

TEST_F(ZSLVectorBindingsTest, Vector4OperationsMatchSinglePrecision) {
    // Most operations work on four components, but two cases don't: "*=" with a Vector leaves w
    // alone, and Dot adds only the products of x, y and z.
    auto plus = [](float x, float y) { return x + y; };
    auto times = [](float x, float y) { return x * y; };
    auto over = [](float x, float y) { return x / y; };
    ExpectBitForBit({
        {V4("a4 * b4"), [&](const Inputs &in) { return Each(in, 4, times); }},
        {V4("a4 / b4"), [&](const Inputs &in) { return Each(in, 4, over); }},
        {V4("a4 * s"), [](const Inputs &in) { return EachScalar(in, 4, [&](float x) { return x * in.s; }); }},
        {V4("s * a4"), [](const Inputs &in) { return EachScalar(in, 4, [&](float x) { return x * in.s; }); }},
        {V4("a4 / s"),
         [](const Inputs &in) { return EachScalar(in, 4, [&](float x) { return x * (1.0f / in.s); }); }},
        {V4("a4 + s"), [](const Inputs &in) { return EachScalar(in, 4, [&](float x) { return x + in.s; }); }},
        {After("a4 += b4", "a4", 4), [&](const Inputs &in) { return Each(in, 4, plus); }},
        {After("a4 /= b4", "a4", 4), [&](const Inputs &in) { return Each(in, 4, over); }},
        {After("a4 *= b", "a4", 4),
         [&](const Inputs &in) {
             // The right side is b, a Vector without w: (1, 2, 3, 4) times (2, 2, 2) gives (2, 4,
             // 6, 4).
             Floats r = Each(in, 3, times);
             r.push_back(in.a[3]);
             return r;
         }},
        {After("a4 /= s", "a4", 4),
         [](const Inputs &in) { return EachScalar(in, 4, [&](float x) { return x * (1.0f / in.s); }); }},
        {F("a4.Dot(b4)"),
         [](const Inputs &in) { return Floats{in.a[0] * in.b[0] + in.a[1] * in.b[1] + in.a[2] * in.b[2]}; }},
    });
}

TEST_F(ZSLVectorBindingsTest, Vector2DOperationsMatchSinglePrecision) {
    // The two divisions with a scalar differ: p / s multiplies by the reciprocal of s, while s / p
    // divides s by each component.
    auto over = [](float x, float y) { return x / y; };
    ExpectBitForBit({
        {V2("p + q"), [](const Inputs &in) { return Each(in, 2, [](float x, float y) { return x + y; }); }},
        {V2("p - q"), [](const Inputs &in) { return Each(in, 2, [](float x, float y) { return x - y; }); }},
        {V2("p * q"), [](const Inputs &in) { return Each(in, 2, [](float x, float y) { return x * y; }); }},
        {V2("p / q"), [&](const Inputs &in) { return Each(in, 2, over); }},
        {V2("p * s"), [](const Inputs &in) { return EachScalar(in, 2, [&](float x) { return x * in.s; }); }},
        {V2("s * p"), [](const Inputs &in) { return EachScalar(in, 2, [&](float x) { return x * in.s; }); }},
        {V2("p / s"),
         [](const Inputs &in) { return EachScalar(in, 2, [&](float x) { return x * (1.0f / in.s); }); }},
        {V2("s / p"), [](const Inputs &in) { return EachScalar(in, 2, [&](float x) { return in.s / x; }); }},
        {After("p /= q", "p", 2), [&](const Inputs &in) { return Each(in, 2, over); }},
        {After("p.Normalize()", "p", 2),
         [](const Inputs &in) {
             // The reciprocal of the length is computed first and then multiplied in. Dividing
             // each component by the length could round differently and fail the bit comparison.
             const float inverse = 1.0f / std::sqrt(in.a[0] * in.a[0] + in.a[1] * in.a[1]);
             return Floats{in.a[0] * inverse, in.a[1] * inverse};
         }},
        {V2("p.Cross()"),
         [](const Inputs &in) {
             // A quarter turn of the vector: (3, 4) becomes (-4, 3).
             return Floats{-in.a[1], in.a[0]};
         }},
        {F("p.Dot(q)"), [](const Inputs &in) { return Floats{in.a[0] * in.b[0] + in.a[1] * in.b[1]}; }},
        {F("p.Magnitude()"),
         [](const Inputs &in) { return Floats{std::sqrt(in.a[0] * in.a[0] + in.a[1] * in.a[1])}; }},
        {F("p.Min()"), [](const Inputs &in) { return Floats{std::fmin(in.a[0], in.a[1])}; }},
    });
}

// A member operator of the left operand's name hides the global ones from
// the compiler ("+" with a float hides "+" of two vectors): scripts cannot
// reach these, the engine's own callers can.
TEST_F(ZSLVectorBindingsTest, OperatorsHiddenByMembersComputeAsWell) {
    // The name and the operand types together select the overload. With a single type the operator
    // is unary, and op ignores its second argument.
    const struct {
        const char *name;
        std::vector<std::string> types;
        int count;
        std::function<float(float, float)> op;
    } cases[] = {
        {"+", {"Vector", "Vector"}, 3, [](float x, float y) { return x + y; }},
        {"-", {"Vector", "Vector"}, 3, [](float x, float y) { return x - y; }},
        {"-", {"Vector"}, 3, [](float x, float) { return -x; }},
        {"+", {"Vector"}, 3, [](float x, float) { return x; }},
        {"+", {"Vector4", "Vector4"}, 4, [](float x, float y) { return x + y; }},
        {"-", {"Vector4", "Vector4"}, 4, [](float x, float y) { return x - y; }},
        {"-", {"Vector4"}, 4, [](float x, float) { return -x; }},
        {"+", {"Vector4"}, 4, [](float x, float) { return x; }},
    };
    for (const auto &c : cases)
        for (int trial = 0; trial < 16; ++trial) {
            const Inputs in = RandomInputs();
            float result[4] = {};
            // The order a bound global operator expects: first the address for the result, then
            // the addresses of the operands. A unary operator gets no second one.
            std::vector<ZMDWORD> words = {Word(result), Word(in.a)};
            if (c.types.size() == 2)
                words.push_back(Word(in.b));
            ASSERT_EQ(CallBound(ZSLOP_NATIVE, GlobalCode(c.name, c.types), words), ZSL_STATE_HALTED)
                << c.name;
            // Only the type's own components are compared; for a Vector the fourth float of the
            // result is unused.
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(Bits(result[i]), Bits(c.op(in.a[i], in.b[i])))
                    << c.name << " " << c.types[0] << " " << i;
        }
}

TEST_F(ZSLVectorBindingsTest, ComparisonsTestEveryComponent) {
    // An ordering holds only if it holds for each component: (1, 5, 1) < (2, 2, 2) is false
    // because 5 < 2 fails. So "not less" doesn't mean "greater or equal". Inequality needs just
    // one differing component, as (1, 2, 3) != (1, 2, 4) shows. Components left out of a row are
    // zero.
    const struct {
        const char *body;
        float a[4], b[4];
        int expected;
    } cases[] = {
        {" n = a < b;", {1, 5, 1}, {2, 2, 2}, 0},
        {" n = a < b;", {1, 1, 1}, {2, 2, 2}, 1},
        {" n = a <= b;", {2, 2, 2}, {2, 2, 2}, 1},
        {" n = a <= b;", {2, 3, 2}, {2, 2, 2}, 0},
        {" n = a == b;", {1, 2, 3}, {1, 2, 3}, 1},
        {" n = a != b;", {1, 2, 3}, {1, 2, 4}, 1},
        {" n = a4 == b4;", {1, 2, 3, 4}, {1, 2, 3, 5}, 0},
        {" n = a4 != b4;", {1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        {" n = p < q;", {1, 1}, {2, 1}, 0},
        {" n = p <= q;", {1, 1}, {2, 1}, 1},
        {" n = p == q;", {1, 1}, {1, 1}, 1},
        {" n = p != q;", {1, 1}, {1, 2}, 1},
    };
    for (const auto &c : cases) {
        Inputs in;
        memcpy(in.a, c.a, sizeof in.a);
        memcpy(in.b, c.b, sizeof in.b);
        EXPECT_EQ(IntResult(c.body, in), c.expected) << c.body;
    }
}

TEST_F(ZSLVectorBindingsTest, ADefaultVectorWritesOnlyZ) {
    const ZMDWORD *constructor = nullptr;
    // The constructors of Vector share one name, so the one without parameters is picked by its
    // empty parameter list.
    for (ZSLFunction *function : Overloads("__newYxVector"))
        if (function->GetParameters().Size() == 0)
            constructor = &function->CodeWord1();
    ASSERT_NE(constructor, nullptr);
    // Three different values other than zero show which components the constructor writes: 7 and 8
    // must survive, and only the 9 turns to 0. A script that declares a Vector without arguments
    // therefore can't count on x and y.
    float storage[3] = {7.0f, 8.0f, 9.0f};
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {Word(storage)}), ZSL_STATE_HALTED);
    EXPECT_EQ(storage[0], 7.0f);
    EXPECT_EQ(storage[1], 8.0f);
    EXPECT_EQ(storage[2], 0.0f);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {0}), ZSL_STATE_HALTED) << "a null storage is left alone";
    // Vector4 and Vector2D clear every component.
    const Floats four = Outputs(" Vector4 v;\n Vector2D w;\n r0 = v.x; r1 = v.y; r2 = v.z; r3 = v.w;\n"
                                " r4 = w.x; r5 = w.y;\n",
                                Inputs(), 6);
    // Six outputs: four components of the Vector4 and two of the Vector2D.
    EXPECT_EQ(four, Floats(6, 0.0f));
}

TEST_F(ZSLVectorBindingsTest, DivisionByZeroGivesInfinities) {
    // The divisor s keeps its initial value, which has to be zero for this test. None of the
    // dividends used is zero, because 0 times infinity is NaN, and NaN compares unequal even to
    // itself.
    Inputs in;
    in.a[0] = 1.0f;
    in.a[1] = -2.0f;
    in.a[2] = 3.0f;
    // Covers both the operator that makes a new vector and the one that changes a in place: -2 *
    // (1 / 0) gives minus infinity in either.
    const std::string bodies[] = {V3("a / s"), After("a /= s", "a", 3)};
    for (const std::string &body : bodies) {
        const Floats r = Outputs(body, in, 3);
        EXPECT_EQ(r, (Floats{INFINITY, -INFINITY, INFINITY})) << body;
    }
    EXPECT_EQ(Outputs(V2("p / s"), in, 2), (Floats{INFINITY, -INFINITY}));
}

TEST_F(ZSLVectorBindingsTest, Vector4DotIgnoresWAndAssignmentFromAVectorKeepsW) {
    Inputs in;
    // Only w is set, so a dot product that included it would give 2 * 2 = 4 instead of 0.
    in.a[3] = 2.0f;
    EXPECT_EQ(Outputs(F("a4.Dot(a4)"), in, 1), Floats{0.0f});
    in = Inputs();
    in.a[3] = 6.0f;
    in.b[0] = 1.0f;
    in.b[1] = 2.0f;
    in.b[2] = 3.0f;
    // Copying (1, 2, 3) from a Vector replaces x, y and z, and the 6 in w stays.
    EXPECT_EQ(Outputs(After("a4 = b", "a4", 4), in, 4), (Floats{1.0f, 2.0f, 3.0f, 6.0f}));
    // This body assigns only x, so w must still hold the 6 from the inputs.
    EXPECT_EQ(Outputs(" a4.x = 5.0;\n r0 = a4.x; r1 = a4.w;\n", in, 2), (Floats{5.0f, 6.0f}))
        << "the base's members reach the Vector4's storage";
}

TEST_F(ZSLVectorBindingsTest, Vector2DNormalizeLeavesAZeroVector) {
    Inputs in;
    // Without a special case for length zero, the reciprocal would be infinite and 0 times
    // infinity would leave NaN in both components.
    EXPECT_EQ(Outputs(After("p.Normalize()", "p", 2), in, 2), (Floats{0.0f, 0.0f}));
    in.a[0] = 3.0f;
    in.a[1] = 4.0f;
    // The length of (3, 4) is 5, so the result is (0.6, 0.8). Neither number is exact in binary,
    // which is why these two are compared with a tolerance.
    const Floats r = Outputs(After("p.Normalize()", "p", 2), in, 2);
    EXPECT_FLOAT_EQ(r[0], 0.6f);
    EXPECT_FLOAT_EQ(r[1], 0.8f);
    in.s = 2.0f;
    in.a[0] = 4.0f;
    in.a[1] = 8.0f;
    // Here 2 / 4 and 2 / 8 are exact in a float, so plain equality will do.
    EXPECT_EQ(Outputs(V2("s / p"), in, 2), (Floats{0.5f, 0.25f}));
}

TEST_F(ZSLVectorBindingsTest, IndexesGiveTheValuesOwnComponents) {
    // The operator is called with this array as its object and has to return the address of the
    // element itself. An address of some copy would hold the same number, but a write through it
    // would be lost, so addresses are compared rather than values.
    float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const struct {
        const char *type;
        int count;
    } types[] = {{"Vector", 3}, {"Vector4", 4}, {"Vector2D", 2}, {"Quaternion", 4}};
    for (const auto &t : types)
        for (int i = 0; i < t.count; ++i) {
            ZMDWORD address = 0;
            EXPECT_EQ(
                CallBound(ZSLOP_NATIVE_METHOD_INT, MethodCode(t.type, "[]"), {Word(i)}, value, &address),
                ZSL_STATE_HALTED);
            EXPECT_EQ(address, Word(&value[i])) << t.type << " " << i;
        }
}

TEST_F(ZSLVectorBindingsTest, AnIndexOutsideTheValueEndsTheRun) {
    // The bad index is the number of components, the first one outside, and once -1. For p an
    // index of 2 must fail even though a, made from the same inputs, has a third component.
    const struct {
        const char *body;
        int bad;
    } cases[] = {{" r0 = a[k];", 3}, {" r0 = a4[k];", 4}, {" r0 = p[k];", 2}, {" r0 = a[k];", -1}};
    for (BOOL release : {FALSE, TRUE})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.body);
            // The added assignment tells whether the script went on after the failed index: n
            // becomes 1 only if the run didn't stop there.
            Compile(kPrelude + std::string(c.body) + "\n n = 1;", release);
            Inputs in;
            in.k = c.bad;
            EXPECT_EQ(Run(in), ZSL_STATE_CALL_FAILED);
            EXPECT_EQ(OutInt(), 0) << "the run ended at the call";
        }
}

// A "float&" result is an address: reading through it gives the component,
// in both modes.
TEST_F(ZSLVectorBindingsTest, AnIndexReadFromAScriptGivesTheComponent) {
    const struct {
        const char *body;
        int count;
    } cases[] = {{" r0 = a[k];", 3}, {" r0 = a4[k];", 4}, {" r0 = p[k];", 2}};
    Inputs in;
    // Gives 1.5, 2.5, 3.5 and 4.5. Being all different, they reveal a wrong index, and being exact
    // in a float, they can be compared with plain equality.
    for (int i = 0; i < 4; ++i)
        in.a[i] = 1.5f + i;
    for (BOOL release : {FALSE, TRUE})
        for (const auto &c : cases)
            for (int i = 0; i < c.count; ++i) {
                SCOPED_TRACE(testing::Message() << c.body << " " << i << " release " << release);
                Compile(kPrelude + std::string(c.body), release);
                // Unlike the test before, k stays within the type's components here, from 0 up to
                // the last one.
                in.k = i;
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                EXPECT_EQ(Out(0), in.a[i]);
            }
}

} // namespace
