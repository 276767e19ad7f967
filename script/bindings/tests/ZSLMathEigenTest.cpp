// The matrix and quaternion functions that scripts call, against Eigen's
// single-precision results: products, inverses, determinants and the
// rotation about an axis. Built where Eigen's headers are installed.

#if __has_include(<eigen3/Eigen/Dense>)

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "script/bindings/tests/ZSLMathFixture.h"

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>

namespace {

// Our matrices keep rows one after another and transform row vectors.
typedef Eigen::Matrix<float, 4, 4, Eigen::RowMajor> RowMatrix;

// The map is only a view of the floats, and returning by value copies all sixteen, so the source
// may be a local such as the array in Result().
RowMatrix Eigen4(const float *iFloats) {
    return Eigen::Map<const RowMatrix>(iFloats);
}

// Each test compiles one script body and runs it on random inputs. It then does the same
// computation with Eigen and compares the result with the one the script left in r0 to r15.
class ZSLMathEigenTest : public ZSLMathFixture {
protected:
    RowMatrix Result() {
        float out[16];
        for (int i = 0; i < 16; ++i)
            out[i] = Out(i);
        return Eigen4(out);
    }
    // A rotation from Euler angles a, a scale of the first row by s and the
    // translation c: the same in the script and in C++.
    static const char *Build() {
        // Declares m and n for the statement a test appends, so that text may use both names but
        // must not declare them again.
        return " Matrix m;\n Yx3DMatrixFromEulerAngles(m, a0, a1, a2);\n m[0] *= s;\n"
               " m[3].Set(c0, c1, c2, 1.0);\n Matrix n;\n Yx3DMatrixFromEulerAngles(n, b0, b1, b2);\n"
               " n[3].Set(c1, c2, c3, 1.0);\n";
    }
    // The C++ twin of Build(): iFirst gives the script's m, otherwise n, and a change to one
    // function must be made in the other. The angles go through Yx3DMatrixFromEulerAngles here
    // too, not through Eigen, so the comparison is about the operation that follows and not about
    // the angle convention.
    static RowMatrix Built(const ZSLMathInputs &in, bool iFirst) {
        YxMatrix m;
        if (iFirst) {
            Yx3DMatrixFromEulerAngles(m, in.a[0], in.a[1], in.a[2]);
            m[0] *= in.s;
            m[3].Set(in.c[0], in.c[1], in.c[2], 1.0f);
        } else {
            Yx3DMatrixFromEulerAngles(m, in.b[0], in.b[1], in.b[2]);
            m[3].Set(in.c[1], in.c[2], in.c[3], 1.0f);
        }
        return Eigen4(static_cast<const float *>(m));
    }
    ZSLMathInputs Shaped() {
        ZSLMathInputs in = RandomInputs();
        // Maps s from -100..100 to 0.5..2.5, for example -50 to 1.5. The scale stays positive and
        // away from zero, so m can always be inverted and its determinant, which equals s, stays
        // small.
        in.s = 0.5f + std::fabs(in.s) * 0.02f;
        return in;
    }
    static std::string CopyOut(const char *iMatrix) {
        std::string lines;
        for (int r = 0; r < 4; ++r) {
            lines +=
                std::string(" Vector4 row") + char('0' + r) + " = " + iMatrix + "[" + char('0' + r) + "];\n";
            const char *fields[] = {"x", "y", "z", "w"};
            // Element (r, c) goes to output r * 4 + c, so row2.z lands in r10. Result() reads the
            // outputs back in this row-major order.
            for (int c = 0; c < 4; ++c)
                lines +=
                    " r" + std::to_string(r * 4 + c) + " = row" + char('0' + r) + "." + fields[c] + ";\n";
        }
        return lines;
    }
};

constexpr float kTolerance = 1e-4f;

TEST_F(ZSLMathEigenTest, ProductsInversesAndDeterminantsAgree) {
    // Pairs a script statement that leaves its result in p with the Eigen expression for it. The
    // inverse cases take n as well, to share one signature, and ignore it.
    const struct {
        const char *statement;
        std::function<RowMatrix(const RowMatrix &, const RowMatrix &)> eigen;
    } cases[] = {
        // The product applies the second matrix first.
        {" Matrix p = m * n;\n", [](const RowMatrix &m, const RowMatrix &n) { return RowMatrix(n * m); }},
        {" Matrix p;\n Yx3DMultiplyMatrix4(p, m, n);\n",
         [](const RowMatrix &m, const RowMatrix &n) { return RowMatrix(n * m); }},
        {" Matrix p;\n Yx3DInverseMatrix(p, m);\n",
         [](const RowMatrix &m, const RowMatrix &) { return RowMatrix(m.inverse()); }},
        {" Matrix p;\n Yx3DInverseMatrix44(p, m);\n",
         [](const RowMatrix &m, const RowMatrix &) { return RowMatrix(m.inverse()); }},
    };
    for (BOOL release : {FALSE, TRUE})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.statement);
            Compile(std::string(Build()) + c.statement + CopyOut("p") + " k = 0;\n", release);
            // A failed assertion inside Compile() returns only from Compile(), so HasFailure() is
            // what keeps a script that did not compile from being run. It covers the whole test:
            // after one failure the later cases still compile but run no trials.
            for (int trial = 0; trial < 12 && !HasFailure(); ++trial) {
                const ZSLMathInputs in = Shaped();
                ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
                const RowMatrix expected = c.eigen(Built(in, true), Built(in, false));
                const RowMatrix got = Result();
                // The bound grows with the largest expected element, since translations reach 100
                // and rounding grows with them: a largest element of 100 allows 0.0101. The added
                // 1 keeps the bound from shrinking to nothing for small matrices.
                EXPECT_LT((got - expected).cwiseAbs().maxCoeff(),
                          kTolerance * (1.0f + expected.cwiseAbs().maxCoeff()));
            }
        }
    Compile(std::string(Build()) + " r0 = Yx3DMatrixDeterminant(m);\n", TRUE);
    for (int trial = 0; trial < 12; ++trial) {
        const ZSLMathInputs in = Shaped();
        ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
        EXPECT_NEAR(Out(0), Built(in, true).determinant(), kTolerance * 10.0f);
    }
}

TEST_F(ZSLMathEigenTest, RotationsAboutAnAxisAgree) {
    for (BOOL release : {FALSE, TRUE}) {
        // The axis is normalized in the script as it is for Eigen below, because an axis and angle
        // describe a pure rotation only when the axis has unit length.
        Compile(" Vector axis(a0, a1, a2);\n axis.Normalize();\n Quaternion q(axis, s);\n Matrix p;\n "
                "q.ToMatrix(p);\n" +
                    CopyOut("p"),
                release);
        for (int trial = 0; trial < 12; ++trial) {
            ZSLMathInputs in = RandomInputs();
            // Brings the angle into -3..3 radians, less than half a turn either way.
            in.s *= 0.03f;
            ASSERT_EQ(Run(in), ZSL_STATE_HALTED);
            const Eigen::Vector3f axis = Eigen::Vector3f(in.a[0], in.a[1], in.a[2]).normalized();
            // Starting from the identity also checks that ToMatrix fills the fourth row and column
            // with 0, 0, 0, 1. The rotation is compared without a transpose: element (r, c) of
            // Eigen's matrix must be element (r, c) of p.
            RowMatrix expected = RowMatrix::Identity();
            expected.topLeftCorner<3, 3>() = Eigen::AngleAxisf(in.s, axis).toRotationMatrix();
            EXPECT_LT((Result() - expected).cwiseAbs().maxCoeff(), kTolerance);
        }
    }
}

} // namespace

#endif
