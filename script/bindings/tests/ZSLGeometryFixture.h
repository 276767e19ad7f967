#pragma once
// Scripts over the geometric types: the outputs of a body in both modes, a
// placement matrix handed to scripts through the inputs, and the fields of
// a box to copy out.

#include "foundation/math/YxMatrix.h"
#include "script/bindings/tests/ZSLMathFixture.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

typedef std::vector<float> Floats;

inline const char *const kBoxFields[] = {"Max.x", "Max.y", "Max.z", "Min.x", "Min.y", "Min.z"};

// The script lines that copy iCount fields of a value into the outputs from
// r<iFirst> on.
inline std::string ZSLCopyFields(const char *iValue, const char *const *iFields, int iCount, int iFirst) {
    std::string lines;
    for (int i = 0; i < iCount; ++i)
        lines += " r" + std::to_string(iFirst + i) + " = " + iValue + "." + iFields[i] + ";\n";
    return lines;
}

class ZSLGeometryFixture : public ZSLMathFixture {
protected:
    // The first iCount outputs of the body, which both modes must agree on.
    Floats Outputs(const std::string &iBody, const Inputs &iIn, int iCount) {
        Floats results[2];
        for (BOOL release : {FALSE, TRUE}) {
            Compile(iBody, release);
            EXPECT_EQ(Run(iIn), ZSL_STATE_HALTED) << iBody;
            for (int i = 0; i < iCount; ++i)
                results[release].push_back(Out(i));
        }
        EXPECT_EQ(results[0], results[1]) << iBody;
        return results[1];
    }

    // Rows 0 to 2 of a matrix with its translation; the inputs carry them.
    YxMatrix RandomPlacement() {
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        YxMatrix m = YxMatrix::Identity();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                m[row][column] = value(m_Random);
        return m;
    }
    // Rows 0, 1, 2 in a, b, c, the translation in a3, b3, c3.
    static Inputs MatrixInputs(const YxMatrix &iMat) {
        Inputs in;
        float *rows[3] = {in.a, in.b, in.c};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                rows[row][column] = iMat[row][column];
            rows[row][3] = iMat[3][row];
        }
        return in;
    }
    // Declares the matrix "m" of MatrixInputs.
    static std::string MatrixScript() {
        std::string lines = " Matrix m;\n m.SetIdentity();\n";
        const char *rows[3] = {"a", "b", "c"};
        const char *columns[3] = {"x", "y", "z"};
        // A script indexes a matrix by row; "m[i][j]" would index an array.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                lines += " m[" + std::to_string(row) + "]." + columns[column] + " = " + rows[row] +
                         std::to_string(column) + ";";
            lines += " m[3]." + std::string(columns[row]) + " = " + rows[row] + "3;\n";
        }
        return lines;
    }
};
