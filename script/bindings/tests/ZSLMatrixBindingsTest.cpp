// Scripts building and using "Matrix" and "Quaternion": the projections by
// their formulas, products and transforms bit for bit, the storage-identity
// comparison and the quaternion's squared "Magnitude".

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "script/bindings/tests/ZSLMathFixture.h"

#include <cmath>
#include <functional>

namespace {

// Runs short script bodies on known inputs and compares the outputs they leave in r0 onwards and n
// with values worked out in C++ from the same inputs. The helpers take a body through compile, run
// and compare: the body builds a matrix named m, CopyMatrix appends the lines that export it, and
// ExpectMatrix reads the sixteen outputs back. Outputs belong to the latest Run of the latest
// Compile, so that order must hold in a test. Tests with random inputs mostly cover both word code
// and machine code. Some calls go straight to the bound native code, where a script would not
// reach it or would hide the state of the storage.
typedef ZSLMathInputs Inputs;
typedef std::vector<float> Floats;

const char *const kXYZW[] = {"x", "y", "z", "w"};
// The quaternion names its w "angle".
const char *const kQuaternion[] = {"x", "y", "z", "angle"};

// The script lines copying the matrix m, row by row, into r0..r15.
std::string CopyMatrix(const char *iName) {
    // Element [row][c] lands in r(row * 4 + c), so [2][3] is r11 and [3][2] is r14. The generated
    // lines declare row0 to row3, names that the body before them must leave free.
    std::string lines;
    for (int row = 0; row < 4; ++row) {
        lines += " Vector4 row" + std::to_string(row) + " = " + iName + "[" + std::to_string(row) + "];\n";
        for (int c = 0; c < 4; ++c)
            lines +=
                " r" + std::to_string(row * 4 + c) + " = row" + std::to_string(row) + "." + kXYZW[c] + ";\n";
    }
    return lines;
}

// The projection formulas assign just their non-zero elements, so the expected matrix has to start
// from zeros for the other elements to compare equal.
YxMatrix Zeroed() {
    YxMatrix m;
    m.Clear();
    return m;
}

class ZSLMatrixBindingsTest : public ZSLMathFixture {
protected:
    // Reads the matrix as sixteen consecutive floats, row after row, the order in which CopyMatrix
    // exports them. Comparing bits makes even a zero of the wrong sign fail, and EXPECT rather
    // than ASSERT lets one run report all the wrong elements.
    void ExpectMatrix(const YxMatrix &iExpected, const char *iWhat) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Bits(Out(i)), Bits(static_cast<const float *>(iExpected)[i]))
                << iWhat << " element " << i;
    }
    // Both modes, random inputs given a form by iShape.
    void ExpectMatrices(const std::string &iBody, const std::function<void(Inputs &)> &iShape,
                        const std::function<YxMatrix(const Inputs &)> &iExpected) {
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(release ? "machine code: " : "word code: ") + iBody);
            Compile(iBody + CopyMatrix("m"), release);
            // HasFailure looks at the whole test, so the first mismatch ends these trials and also
            // skips those of the other mode and of later ExpectMatrices calls in the same test.
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                Inputs in = RandomInputs();
                // Shaping has to come before the run, because the script and iExpected must see
                // the same adjusted numbers.
                iShape(in);
                // A failed ASSERT returns from this helper alone; the calling test goes on with
                // its next statement.
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                ExpectMatrix(iExpected(in), iBody.c_str());
            }
        }
    }
    // Reads three floats from either pointer. The translation row is written after the rotation,
    // with a w of 1; a caller that wants another w overwrites it afterwards.
    static YxMatrix Euler(const float *iAngles, const float *iTranslation) {
        YxMatrix m;
        Yx3DMatrixFromEulerAngles(m, iAngles[0], iAngles[1], iAngles[2]);
        m[3].Set(iTranslation[0], iTranslation[1], iTranslation[2], 1.0f);
        return m;
    }
};

// Positive planes and angles with near below far.
void ProjectionShape(Inputs &in) {
    // A lower bound of 0.2 keeps the sine of the half angle, a divisor in Perspective, away from
    // zero at the small end.
    in.a[0] = 0.2f + std::fabs(in.a[0]) * 0.02f;
    in.a[1] = 0.5f + std::fabs(in.a[1]) * 0.01f;
    in.a[2] = 0.1f + std::fabs(in.a[2]) * 0.01f;
    // Uses the near plane already shaped above, so the order matters. Inputs of -10 and 4 give a
    // near of 0.2 and a far of 5.2; the gap of at least 1 keeps f - n from being zero.
    in.a[3] = in.a[2] + 1.0f + std::fabs(in.a[3]);
}
// Shapes the depth range alone; the four edges stay random and may come in either order. With b of
// -20 and 3 the planes become 0.3 and 4.3.
void RectShape(Inputs &in) {
    in.b[0] = 0.1f + std::fabs(in.b[0]) * 0.01f;
    in.b[1] = in.b[0] + 1.0f + std::fabs(in.b[1]);
}

TEST_F(ZSLMatrixBindingsTest, ProjectionsFollowTheirFormulas) {
    ExpectMatrices(" Matrix m;\n m.Perspective(a0, a1, a2, a3);\n", ProjectionShape, [](const Inputs &in) {
        YxMatrix m = Zeroed();
        const float fov = in.a[0], aspect = in.a[1], n = in.a[2], f = in.a[3];
        // The cotangent of half the angle. The results are compared by bits, so an equivalent
        // formula that rounds differently could fail here.
        const float c = std::cos(fov * 0.5f) / std::sin(fov * 0.5f);
        m[0][0] = c;
        m[1][1] = c * aspect;
        // Points are row vectors, so depth becomes z * m[2][2] + m[3][2], then is divided by w,
        // which is z. With near 1 and far 100, z = 1 gives 0, and z = 100 gives 100 / 100 = 1.
        m[2][2] = f / (f - n);
        m[3][2] = -n * f / (f - n);
        m[2][3] = 1.0f;
        return m;
    });
    ExpectMatrices(" Matrix m;\n m.Orthographic(a0, a1, a2, a3);\n", ProjectionShape, [](const Inputs &in) {
        YxMatrix m = Zeroed();
        // The first argument is a plain zoom factor here, although the inputs are shaped as for
        // the angle of Perspective.
        const float zoom = in.a[0], aspect = in.a[1], n = in.a[2], f = in.a[3];
        m[0][0] = zoom;
        m[1][1] = zoom * aspect;
        // Depth is linear and needs no division: with near 1 and far 5 the terms are 0.25 and
        // -0.25, so z = 1 maps to 0 and z = 5 to 1.
        m[2][2] = 1.0f / (f - n);
        m[3][2] = -n / (f - n);
        m[3][3] = 1.0f;
        return m;
    });
    ExpectMatrices(
        " Matrix m;\n m.OrthographicRect(a0, a1, a2, a3, b0, b1);\n", RectShape, [](const Inputs &in) {
            YxMatrix m = Zeroed();
            // The edges are passed as left, right, top, bottom. With l = 2 and r = 6 the scale is
            // 0.5 and the offset -2, which takes x = 2 to -1 and x = 6 to 1.
            const float l = in.a[0], r = in.a[1], t = in.a[2], b = in.a[3], n = in.b[0], f = in.b[1];
            m[0][0] = 2.0f / (r - l);
            m[1][1] = 2.0f / (t - b);
            m[2][2] = 1.0f / (f - n);
            m[3][0] = -(r + l) / (r - l);
            m[3][1] = -(t + b) / (t - b);
            m[3][2] = -n / (f - n);
            m[3][3] = 1.0f;
            return m;
        });
    ExpectMatrices(
        " Matrix m;\n m.PerspectiveRect(a0, a1, a2, a3, b0, b1);\n", RectShape, [](const Inputs &in) {
            YxMatrix m = Zeroed();
            const float l = in.a[0], r = in.a[1], t = in.a[2], b = in.a[3], n = in.b[0], f = in.b[1];
            m[0][0] = 2.0f * n / (r - l);
            m[1][1] = 2.0f * n / (t - b);
            // The off-centre terms sit in row 2, not in row 3 as in the orthographic form: they
            // are multiplied by z and survive the division by w as a constant shift. At z = n, x =
            // l comes out as -1.
            m[2][0] = -(r + l) / (r - l);
            m[2][1] = -(t + b) / (t - b);
            m[2][2] = f / (f - n);
            m[3][2] = -n * f / (f - n);
            m[2][3] = 1.0f;
            return m;
        });
}

TEST_F(ZSLMatrixBindingsTest, PerspectiveMakesWTheDepthAndOrthographicKeepsIt) {
    Inputs in;
    // Fixed inputs, read as angle or zoom 1, aspect 2, near 1 and far 100, serve both projections.
    in.a[0] = 1.0f;
    in.a[1] = 2.0f;
    in.a[2] = 1.0f;
    in.a[3] = 100.0f;
    for (const char *projection : {"Perspective", "Orthographic"}) {
        Compile(std::string(" Matrix m;\n m.") + projection + "(a0, a1, a2, a3);\n" + CopyMatrix("m"), TRUE);
        ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
        const bool perspective = projection[0] == 'P';
        // A point with w = 1 gets a new w of z * [2][3] + [3][3], which is z for the perspective
        // and 1 for the orthographic projection.
        EXPECT_EQ(Out(15), perspective ? 0.0f : 1.0f) << projection << " [3][3]";
        EXPECT_EQ(Out(11), perspective ? 1.0f : 0.0f) << projection << " [2][3]";
    }
}

TEST_F(ZSLMatrixBindingsTest, ProductsAreTheAffineProduct) {
    const std::string build = " Matrix m;\n Matrix n;\n Yx3DMatrixFromEulerAngles(m, a0, a1, a2);\n"
                              " Yx3DMatrixFromEulerAngles(n, b0, b1, b2);\n";
    const auto product = [&](const Inputs &in) {
        // The translations overlap: m takes c0 to c2 and n takes c1 to c3, matching the Set calls
        // in the script text below. The product goes to a third matrix, so neither operand is
        // overwritten while it is read.
        YxMatrix m = Euler(in.a, in.c), n = Euler(in.b, in.c + 1), p;
        Yx3DMultiplyMatrix(p, m, n);
        return p;
    };
    const std::string translate = " m[3].Set(c0, c1, c2, 1.0);\n n[3].Set(c1, c2, c3, 1.0);\n";
    // Here, and in the "*=" form below, the destination is also the left operand, so a product
    // that wrote into m while still reading it would give other elements.
    ExpectMatrices(
        build + translate + " m = m * n;\n", [](Inputs &) {}, product);
    ExpectMatrices(
        build + translate + " m *= n;\n", [](Inputs &) {}, product);
}

TEST_F(ZSLMatrixBindingsTest, PointsTransformWithWTakenAsOne) {
    // The vector-first forms, as scripts write them.
    const struct {
        const char *body;
        // How many components to copy out and compare: three for a Vector, four for a Vector4.
        int count;
    } cases[] = {{" Vector v = b * m;\n", 3}, {" Vector4 v = b4 * m;\n", 4}};
    for (BOOL release : {FALSE, TRUE})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.body);
            Compile(std::string(
                        " Matrix m;\n Yx3DMatrixFromEulerAngles(m, a0, a1, a2);\n m[3].Set(c0, c1, c2, c3);\n"
                        " Vector b(b0, b1, b2);\n Vector4 b4(b0, b1, b2, b3);\n") +
                        c.body + ZSLCopyOut("v", kXYZW, c.count),
                    release);
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const Inputs in = RandomInputs();
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                YxMatrix m = Euler(in.a, in.c);
                // The script puts c3 in the corner of the matrix, while Euler leaves 1 there. A
                // random corner makes the fourth result depend on the translation row.
                m[3].w = in.c[3];
                for (int i = 0; i < c.count; ++i) {
                    // The input b3 is absent although the Vector4 carries it: the translation is
                    // added whole. The terms are summed in this order because the comparison is by
                    // bits.
                    const float expected =
                        in.b[0] * m[0][i] + in.b[1] * m[1][i] + in.b[2] * m[2][i] + m[3][i];
                    EXPECT_EQ(Bits(Out(i)), Bits(expected)) << i;
                }
            }
        }
    // Matrix first, called as bound (scripts reach them past the matrix's own "*").
    YxMatrix m =
        Euler(std::vector<float>{0.3f, -0.2f, 1.1f}.data(), std::vector<float>{5.0f, 6.0f, 7.0f}.data());
    m[3].w = 2.0f;
    // With a w of 0 a full four-component product would drop the translation, so this vector tells
    // the two rules apart. It also stands in for a Vector, since x, y and z come first.
    const YxVector4 v(1.0f, 2.0f, 3.0f, 0.0f);
    for (const char *type : {"Vector", "Vector4"}) {
        // The native code is handed the address of the result first, then the two operands.
        float result[4] = {};
        ASSERT_EQ(
            CallBound(ZSLOP_NATIVE, GlobalCode("*", {"Matrix", type}), {Word(result), Word(&m), Word(&v)}),
            ZSL_STATE_HALTED);
        // Character 6 of "Vector" is its terminating null, giving 3 components; in "Vector4" it is
        // the digit, giving 4.
        for (int i = 0; i < (type[6] ? 4 : 3); ++i)
            EXPECT_EQ(Bits(result[i]), Bits(v.x * m[0][i] + v.y * m[1][i] + v.z * m[2][i] + m[3][i]))
                << type << " " << i << ": a w of 0 still adds the translation";
    }
}

// A matrix's "[]" gives a row whose own "[]" gives a component, in a
// structure's member and in an array's element alike; the global operators
// serve the operands the members' operators do not take.
TEST_F(ZSLMatrixBindingsTest, ChainedIndexesAndGlobalOperatorsReachTheRows) {
    // The member is changed before it is copied into ms[1], and the element is changed after. So
    // r4 must still show the old [0][2] of the member, while r1 and r2 show c0.
    const std::string source =
        "struct Imp { int tag; Matrix m_Matrix; };\n"
        "void main() {\n Imp imp;\n Yx3DMatrixFromEulerAngles(imp.m_Matrix, a0, a1, a2);\n"
        " imp.m_Matrix[3][1] = s;\n Matrix ms[2];\n ms[1] = imp.m_Matrix;\n ms[1][0][2] = c0;\n"
        " Matrix copy = ms[1];\n r0 = imp.m_Matrix[3][1];\n r1 = ms[1][0][2];\n r2 = copy[0][2];\n"
        " r3 = copy[2][0];\n r4 = imp.m_Matrix[0][2];\n Vector o(b0, b1, b2);\n Vector p = copy * o;\n"
        " Vector d = o - p;\n r5 = p.x;\n r6 = p.y;\n r7 = p.z;\n r8 = d.x;\n r9 = d.y;\n r10 = d.z;\n"
        " Vector4 q = copy[1] - copy[2];\n r11 = q.w;\n r12 = q.x;\n}\n";
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release, Hosts(), &messages)) << messages;
        for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
            const Inputs in = RandomInputs();
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            YxMatrix m;
            Yx3DMatrixFromEulerAngles(m, in.a[0], in.a[1], in.a[2]);
            m[3][1] = in.s;
            // From here m mirrors the structure's member and copy mirrors the array element, whose
            // [0][2] alone differs.
            YxMatrix copy = m;
            copy[0][2] = in.c[0];
            float p[3], d[3];
            for (int i = 0; i < 3; ++i) {
                // Matrix first or vector first, the vector is taken as a row: component i uses
                // column i of the matrix, plus row 3.
                p[i] = in.b[0] * copy[0][i] + in.b[1] * copy[1][i] + in.b[2] * copy[2][i] + copy[3][i];
                d[i] = in.b[i] - p[i];
            }
            // Listed in the order of r0 to r12; the loop below counts 13, so an output added to
            // the script needs an entry here and a new count.
            const float expected[] = {in.s,
                                      in.c[0],
                                      in.c[0],
                                      copy[2][0],
                                      m[0][2],
                                      p[0],
                                      p[1],
                                      p[2],
                                      d[0],
                                      d[1],
                                      d[2],
                                      copy[1][3] - copy[2][3],
                                      copy[1][0] - copy[2][0]};
            for (int i = 0; i < 13; ++i)
                EXPECT_EQ(Bits(Out(i)), Bits(expected[i])) << "r" << i;
        }
    }
}

TEST_F(ZSLMatrixBindingsTest, EqualityComparesStorageNotElements) {
    // Both matrices hold the identity, so a comparison by elements would set r0 to 1.
    Compile(" Matrix m;\n m.SetIdentity();\n Matrix n;\n n.SetIdentity();\n"
            " r0 = m == n;\n r1 = m != n;\n r2 = m == m;\n r3 = m != m;\n",
            TRUE);
    ASSERT_EQ(Run(Inputs()), ZSL_STATE_HALTED);
    EXPECT_EQ(Out(0), 0.0f) << "equal elements in other storage";
    EXPECT_EQ(Out(1), 1.0f);
    EXPECT_EQ(Out(2), 1.0f) << "the matrix itself";
    EXPECT_EQ(Out(3), 0.0f);
}

TEST_F(ZSLMatrixBindingsTest, ANewMatrixIsNotInitialised) {
    ZMDWORD constructor = 0;
    for (ZSLFunction *function : Overloads("__newYxMatrix"))
        constructor = function->CodeWord1();
    // Called directly on storage filled with a recognisable value: a constructor that cleared or
    // set the matrix would change some of the sixteen floats.
    float storage[16];
    std::fill(std::begin(storage), std::end(storage), 3.5f);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, constructor, {Word(storage)}), ZSL_STATE_HALTED);
    EXPECT_EQ(std::vector<float>(storage, storage + 16), std::vector<float>(16, 3.5f));
}

TEST_F(ZSLMatrixBindingsTest, ARowOutsideTheMatrixEndsTheRun) {
    for (BOOL release : {FALSE, TRUE}) {
        // The assignment to n follows the indexing, so n shows whether the script went on past it.
        Compile(" Matrix m;\n m.SetIdentity();\n Vector4 v = m[k];\n r0 = v.w;\n n = 1;\n", release);
        Inputs in;
        // The last valid row; in the identity its w is 1.
        in.k = 3;
        ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
        EXPECT_EQ(Out(0), 1.0f);
        // The nearest indexes beyond either end. The good run above left n at 1, so the 0 expected
        // below also relies on Run starting from fresh outputs.
        for (int bad : {4, -1}) {
            in.k = bad;
            EXPECT_EQ(Run(in), ZSL_STATE_CALL_FAILED) << bad;
            EXPECT_EQ(OutInt(), 0);
        }
    }
}

TEST_F(ZSLMatrixBindingsTest, AnInverseIntoItsOwnMatrixIsTheInverse) {
    for (const char *function : {"Yx3DInverseMatrix", "Yx3DInverseMatrix44"}) {
        // The matrix i is built from the same numbers as m because the call overwrites m with its
        // own inverse; their product should then be the identity.
        Compile(std::string(" Matrix m;\n Yx3DMatrixFromEulerAngles(m, 0.5, -0.25, 1.0);\n m[3].Set(4.0, "
                            "5.0, 6.0, 1.0);\n"
                            " Matrix i;\n Yx3DMatrixFromEulerAngles(i, 0.5, -0.25, 1.0);\n i[3].Set(4.0, "
                            "5.0, 6.0, 1.0);\n ") +
                    function + "(m, m);\n Matrix p = m * i;\n" + CopyMatrix("p"),
                TRUE);
        ASSERT_EQ(Run(Inputs()), ZSL_STATE_HALTED);
        // Inverting and multiplying both round, hence a tolerance here instead of a comparison by
        // bits.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(Out(r * 4 + c), r == c ? 1.0f : 0.0f, 1e-5f)
                    << function << " [" << r << "][" << c << "]";
    }
}

TEST_F(ZSLMatrixBindingsTest, QuaternionOperationsMatchTheFoundation) {
    const std::string build = " Quaternion q(a0, a1, a2, a3);\n Quaternion p(b0, b1, b2, b3);\n";
    const struct {
        const char *expression;
        // Called with q, p and s, whichever of them the expression uses. Negation and scaling are
        // spelled out by component, the other cases use the foundation's operators.
        std::function<YxQuaternion(const YxQuaternion &, const YxQuaternion &, float)> expect;
    } cases[] = {
        {"q + p", [](auto &q, auto &p, float) { return q + p; }},
        {"q - p", [](auto &q, auto &p, float) { return q - p; }},
        {"q * p", [](auto &q, auto &p, float) { return q * p; }},
        {"q / p", [](auto &q, auto &p, float) { return q / p; }},
        {"-q", [](auto &q, auto &, float) { return YxQuaternion(-q.x, -q.y, -q.z, -q.w); }},
        {"s * q", [](auto &q, auto &, float s) { return YxQuaternion(q.x * s, q.y * s, q.z * s, q.w * s); }},
    };
    for (BOOL release : {FALSE, TRUE})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.expression);
            Compile(build + " Quaternion v = " + c.expression + ";\n" + ZSLCopyOut("v", kQuaternion, 4) +
                        " r4 = Magnitude(q);\n r5 = DotProduct(q, p);\n",
                    release);
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const Inputs in = RandomInputs();
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                const YxQuaternion q(in.a[0], in.a[1], in.a[2], in.a[3]),
                    p(in.b[0], in.b[1], in.b[2], in.b[3]);
                const YxQuaternion expected = c.expect(q, p, in.s);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Bits(Out(i)), Bits(expected[i])) << i;
                // No square root is taken, and the terms are added in x, y, z, w order, as the
                // bits require.
                EXPECT_EQ(Bits(Out(4)), Bits(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w));
                EXPECT_EQ(Bits(Out(5)), Bits(q.x * p.x + q.y * p.y + q.z * p.z + q.w * p.w));
            }
        }
}

TEST_F(ZSLMatrixBindingsTest, QuaternionMembersOverlapAndMagnitudeIsSquared) {
    Inputs in;
    in.s = 0.75f;
    for (BOOL release : {FALSE, TRUE}) {
        // A new quaternion is expected to be 0, 0, 0, 1, unlike a new matrix. For t the order
        // matters: r4 is read while the angle is 2, giving 4 where a true length would be 2, and
        // r5 after it becomes 0.75, giving 0.5625. Writing the axis then shows through x, y and z.
        Compile(" Quaternion q;\n r0 = q.x; r1 = q.y; r2 = q.z; r3 = q.angle;\n Quaternion t(0.0, 0.0, 0.0, "
                "2.0);\n"
                " r4 = Magnitude(t);\n t.angle = s;\n r5 = DotProduct(t, t);\n Vector a(1.0, 2.0, 3.0);\n "
                "t.axis = a;\n"
                " r6 = t.x; r7 = t.y; r8 = t.z;\n r9 = t == t;\n r10 = t != q;\n",
                release);
        ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
        // The angle is the w that the four-component dot product reads.
        const Floats expected = {0, 0, 0, 1, 4, 0.75f * 0.75f, 1, 2, 3, 1, 1};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Out(int(i)), expected[i]) << i;
    }
}

TEST_F(ZSLMatrixBindingsTest, RotationsForwardToTheFoundation) {
    // The random axis is not normalised. Script and C++ pass the same axis and angle to the
    // constructor, so the test holds whatever the constructor does with the length.
    Compile(" Vector axis(a0, a1, a2);\n Quaternion q(axis, s);\n Matrix m;\n q.ToMatrix(m);\n" +
                CopyMatrix("m"),
            TRUE);
    for (int trial = 0; trial < 8; ++trial) {
        const Inputs in = RandomInputs();
        ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
        YxMatrix expected;
        YxQuaternion(YxVector(in.a[0], in.a[1], in.a[2]), in.s).ToMatrix(expected);
        ExpectMatrix(expected, "rotation");
    }
}

} // namespace
