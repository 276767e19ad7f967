/*
 * Checks the operations that give a Boolean: logic, conversions, comparisons and equality. Check
 * runs one LogicCase row from a table, Compare feeds two typed values to an equality operation,
 * and Reads returns the order in which the operands were asked for. Two kinds of equality are kept
 * apart: Booleans and an integer against a float compare by value, whereas operands of one other
 * type compare by their bytes. The last test skips running anything and looks at which table
 * entries share a function.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One table row. The expected value is exactly 0 or 1 and is compared as an integer, so an
// operation that passed on a raw true value such as 3 would fail.
struct LogicCase {
    const char *label;
    ZMGUID operation;
    ZMTestOperand first, second;
    int expected;
};

class LogicOperationsTest : public ParamOpTest {
protected:
    // The trace adds the operand types to the label, because the same operation has different
    // functions for different types.
    void Check(const LogicCase &iCase) {
        SCOPED_TRACE(std::string(iCase.label) + " " +
                     Signature(Manager(), iCase.first.type, iCase.second.type, GUID_BOOL));
        ZMParameterOperation *operation = Build(iCase.operation, GUID_BOOL, iCase.first, iCase.second);
        ASSERT_NE(operation->GetOperationFunction(), nullptr);
        EXPECT_EQ(Result<int>(operation), iCase.expected);
    }

    // An operation on two sources of the type holding the values.
    template <class T> int Compare(ZMGUID iOperation, ZMGUID iType, const T &iFirst, const T &iSecond) {
        // Both operands get the same type. T has to be the value type stored for iType, for
        // example YxVector for Euler angles and YxVector4 for a colour.
        ZMParameterOperation *operation = NewOperation(iOperation, GUID_BOOL, iType, iType);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // method that returns one. A missing function is therefore reported and the method goes
        // on.
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        operation->GetInParameter1()->SetDirectSource(Source(iType, iFirst));
        operation->GetInParameter2()->SetDirectSource(Source(iType, iSecond));
        return Result<int>(operation);
    }

    // The runs of the operands' upstream operations while the operation computes.
    std::vector<int> Reads(ZMGUID iOperation, const ZMTestOperand &iFirst, const ZMTestOperand &iSecond) {
        ZMParameterOperation *operation = NewOperation(iOperation, GUID_BOOL, iFirst.type, iSecond.type);
        ZMParameterOperation *probes[2] = {Probe(iFirst), Probe(iSecond)};
        PlugProbes(operation, probes[0], probes[1]);
        // Must follow the plugging and come right before the run, so that the list holds what this
        // computation caused and nothing else.
        ProbeRuns().clear();
        Result<int>(operation);
        std::vector<int> reads;
        // Turns the recorded operations into operand numbers, in order and with repeats. Probe 1
        // is recognised by its pointer, and a run of another operation counts as 2.
        for (ZMParameterOperation *run : ProbeRuns())
            reads.push_back(run == probes[0] ? 1 : 2);
        return reads;
    }
};

TEST_F(LogicOperationsTest, TruthValuesAndValueComparisons) {
    const ZMTestOperand none = kNoOperand;
    const ZMGUID boolean = GUID_BOOL;
    // A non-zero Boolean counts as true, so 2 equals 1 and the xor of 1 and 2 is false. An integer
    // against a float is compared without losing digits: 16777216.0 is below 16777217, though the
    // integer narrowed to float would be equal. Not-a-number converts to true because it differs
    // from 0, but it is never inferior to anything. An unplugged float reads as 0, which is
    // superior to -1.
    const LogicCase cases[] = {
        {"2 and 1 are equal Booleans", ZM_OP_EQUAL, Of(boolean, 2), Of(boolean, 1), 1},
        {"true and false differ", ZM_OP_NOTEQUAL, Of(boolean, -1), Unplugged(boolean), 1},
        {"false equals nothing", ZM_OP_EQUAL, Of(boolean, 0), Unplugged(boolean), 1},
        {"and", ZM_OP_AND, Of(boolean, 3), Of(boolean, 1), 1},
        {"and with false", ZM_OP_AND, Of(boolean, 3), Of(boolean, 0), 0},
        {"or with nothing", ZM_OP_OR, Unplugged(boolean), Of(boolean, 7), 1},
        {"or of falses", ZM_OP_OR, Of(boolean, 0), Unplugged(boolean), 0},
        {"xor of two trues", ZM_OP_XOR, Of(boolean, 1), Of(boolean, 2), 0},
        {"xor of one true", ZM_OP_XOR, Of(boolean, 0), Of(boolean, 2), 1},
        {"not of nothing", ZM_OP_NOT, Unplugged(boolean), none, 1},
        {"not of true", ZM_OP_NOT, Of(boolean, 5), none, 0},
        {"opposite of false", ZM_OP_OPPOSITE, Of(boolean, 0), none, 1},
        {"convert an integer", ZM_OP_CONVERT, Int(-4), none, 1},
        {"convert integer 0", ZM_OP_CONVERT, Int(0), none, 0},
        {"convert a float", ZM_OP_CONVERT, Flt(0.001), none, 1},
        {"convert -0.0", ZM_OP_CONVERT, Flt(-0.0), none, 0},
        {"convert not-a-number", ZM_OP_CONVERT, Flt(kNaN), none, 1},
        {"inferior, exact with a large integer", ZM_OP_INFERIOR, Flt(16777216.0), Int(16777217), 1},
        {"superior, integer first", ZM_OP_SUPERIOR, Int(16777217), Flt(16777216.0), 1},
        {"inferior of integers", ZM_OP_INFERIOR, Int(-1), Int(0), 1},
        {"inferior of equals", ZM_OP_INFERIOR, Int(3), Int(3), 0},
        {"inferior or equal of equals", ZM_OP_INFERIOROREQUAL, Flt(0.5), Flt(0.5), 1},
        {"superior or equal, -0 and 0", ZM_OP_SUPERIOROREQUAL, Flt(-0.0), Int(0), 1},
        {"superior of nothing", ZM_OP_SUPERIOR, Unplugged(GUID_FLOAT), Flt(-1.0), 1},
        {"superior or equal of integers", ZM_OP_SUPERIOROREQUAL, Int(2), Int(3), 0},
        {"inferior or equal, float first", ZM_OP_INFERIOROREQUAL, Flt(2.5), Int(2), 0},
        {"a time against an angle", ZM_OP_INFERIOR, Of(GUID_TIME, 0.25), Of(GUID_ANGLE, 0.5), 1},
        {"not-a-number is never inferior", ZM_OP_INFERIOR, Flt(kNaN), Flt(1.0), 0},
        {"integer equal to a float, exactly", ZM_OP_EQUAL, Int(16777217), Flt(16777216.0), 0},
        {"integer equal to a float", ZM_OP_EQUAL, Int(-3), Flt(-3.0), 1},
        {"integer not equal to a float", ZM_OP_NOTEQUAL, Int(16777217), Flt(16777216.0), 1},
    };
    for (const LogicCase &c : cases)
        Check(c);
}

TEST_F(LogicOperationsTest, EqualityComparesBytes) {
    // These rows show where bytes and values disagree. 0.0 and -0.0 differ in the sign bit, so
    // they are unequal here, while a not-a-number with the same bits equals itself. An unconnected
    // operand makes the pair unequal, even when both are unconnected or the other one is 0;
    // unplugged Booleans, in contrast, read as false and can be equal.
    const LogicCase cases[] = {
        {"0.0 and -0.0 differ", ZM_OP_EQUAL, Flt(0.0), Flt(-0.0), 0},
        {"0.0 and -0.0 are not equal", ZM_OP_NOTEQUAL, Flt(0.0), Flt(-0.0), 1},
        {"not-a-number equals itself", ZM_OP_EQUAL, Flt(kNaN), Flt(kNaN), 1},
        {"two unconnected floats", ZM_OP_EQUAL, Unplugged(GUID_FLOAT), Unplugged(GUID_FLOAT), 0},
        {"two unconnected floats differ", ZM_OP_NOTEQUAL, Unplugged(GUID_FLOAT), Unplugged(GUID_FLOAT), 1},
        {"one unconnected integer", ZM_OP_EQUAL, Int(0), Unplugged(GUID_INT), 0},
        {"integers", ZM_OP_EQUAL, Int(7), Int(7), 1},
        {"objects by id", ZM_OP_EQUAL, Of(GUID_OBJECT, 12), Of(GUID_OBJECT, 12), 1},
        {"entities by id", ZM_OP_NOTEQUAL, Of(GUID_3DENTITY, 12), Of(GUID_3DENTITY, 13), 1},
    };
    for (const LogicCase &c : cases)
        Check(c);

    // Each group compares all its bytes and no more: the last component decides.
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_2DVECTOR, Yx2DVector(1, 2), Yx2DVector(1, 3)), 0);
    // The matching pair guards against a comparison that reads past the value, since bytes behind
    // it could differ.
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_2DVECTOR, Yx2DVector(1, 2), Yx2DVector(1, 2)), 1);
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_VECTOR, YxVector(1, 2, 3), YxVector(1, 2, 4)), 0);
    EXPECT_EQ(Compare(ZM_OP_NOTEQUAL, GUID_VECTOR, YxVector(1, 2, 3), YxVector(1, 2, 3)), 0);
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_EULERANGLES, YxVector(1, 2, 3), YxVector(1, 2, 3)), 1);
    // The two quaternions describe the same rotation, yet their last components differ in sign, so
    // the byte comparison calls them unequal.
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_QUATERNION, YxVector4(0, 0, 0, 1), YxVector4(0, 0, 0, -1)), 0);
    EXPECT_EQ(Compare(ZM_OP_NOTEQUAL, GUID_RECT, YxVector4(1, 2, 3, 4), YxVector4(1, 2, 3, 5)), 1);
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_COLOR, YxVector4(1, 0, 0, 1), YxVector4(1, 0, 0, 1)), 1);
}

TEST_F(LogicOperationsTest, MatricesCompareAllSixteenElements) {
    YxMatrix identity;
    identity.SetIdentity();
    YxMatrix moved = identity;
    // Changes just the last element, so a comparison that stops before the sixteenth would miss
    // it.
    moved[3][3] = 2.0f;
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_MATRIX, identity, identity), 1);
    EXPECT_EQ(Compare(ZM_OP_EQUAL, GUID_MATRIX, identity, moved), 0);
    EXPECT_EQ(Compare(ZM_OP_NOTEQUAL, GUID_MATRIX, identity, moved), 1);
    // Unconnected matrices follow another rule than unconnected floats: they are read as zero
    // matrices, so two of them are equal.
    for (ZMGUID operation : {ZM_OP_EQUAL, ZM_OP_NOTEQUAL}) {
        ZMParameterOperation *unconnected = NewOperation(operation, GUID_BOOL, GUID_MATRIX, GUID_MATRIX);
        EXPECT_EQ(Result<int>(unconnected), operation == ZM_OP_EQUAL ? 1 : 0) << "two zero matrices";
    }
}

TEST_F(LogicOperationsTest, OperandsAreReadInTheirOrderAndLogicStopsEarly) {
    const ZMGUID boolean = GUID_BOOL;
    // The reads list holds the operands asked for, in order. With {1} the result was settled by
    // operand 1, so an operation plugged into operand 2 does not run at all. Xor always needs
    // both. Matrix equality reads operand 2 first, unlike the byte equality of the vectors.
    const struct {
        const char *label;
        ZMGUID operation;
        ZMTestOperand first, second;
        std::vector<int> reads;
    } cases[] = {
        {"or with a true operand 1", ZM_OP_OR, Of(boolean, 1), Of(boolean, 0), {1}},
        {"or with a false operand 1", ZM_OP_OR, Of(boolean, 0), Of(boolean, 0), {1, 2}},
        {"and with a false operand 1", ZM_OP_AND, Of(boolean, 0), Of(boolean, 1), {1}},
        {"and with a true operand 1", ZM_OP_AND, Of(boolean, 1), Of(boolean, 1), {1, 2}},
        {"xor", ZM_OP_XOR, Of(boolean, 1), Of(boolean, 1), {1, 2}},
        {"matrix equality, operand 2 first", ZM_OP_EQUAL, Of(GUID_MATRIX, 0), Of(GUID_MATRIX, 0), {2, 1}},
        {"byte equality", ZM_OP_EQUAL, Of(GUID_VECTOR, 0), Of(GUID_VECTOR, 0), {1, 2}},
        {"comparison", ZM_OP_INFERIOR, Flt(1), Int(2), {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Compares the whole list, so an extra read of an operand fails as well as a wrong order.
        EXPECT_EQ(Reads(c.operation, c.first, c.second), c.reads);
    }
}

// The byte-equality rows share one function per size, and "Not" and
// "Opposite" share theirs.
TEST_F(LogicOperationsTest, RowsOfOneComparisonShareTheirFunction) {
    // Grouped by size: values of 4, 8, 12 and 16 bytes. A type added to the table under byte
    // equality belongs in the group of its size.
    const std::vector<std::vector<ZMGUID>> groups = {{GUID_FLOAT, GUID_INT, GUID_OBJECT},
                                                     {GUID_2DVECTOR},
                                                     {GUID_VECTOR, GUID_EULERANGLES},
                                                     {GUID_QUATERNION, GUID_RECT, GUID_COLOR}};
    // Looks the function up in the manager by its types, so no operation has to be created.
    auto function = [this](ZMGUID iOperation, ZMGUID iType) {
        return Manager()->GetOperationFunction(iOperation, GUID_BOOL, iType, iType);
    };
    // Holds the functions met so far for both operations. Two operations and four groups have to
    // end in eight different functions; insert reports false when one turns up twice.
    std::set<ZMParameterOperationFunction> seen;
    for (ZMGUID operation : {ZM_OP_EQUAL, ZM_OP_NOTEQUAL}) {
        for (const std::vector<ZMGUID> &group : groups) {
            // The first type stands for its group, and the inner loop compares the others with it.
            ZMParameterOperationFunction shared = function(operation, group[0]);
            ASSERT_NE(shared, nullptr);
            EXPECT_TRUE(seen.insert(shared).second) << "one function per size and operation";
            for (ZMGUID type : group)
                EXPECT_EQ(function(operation, type), shared) << Manager()->GuidToName(type);
        }
    }
    // GUID_NONE as the second type marks an operation with a single operand.
    ZMParameterOperationFunction negation =
        Manager()->GetOperationFunction(ZM_OP_NOT, GUID_BOOL, GUID_BOOL, GUID_NONE);
    ASSERT_NE(negation, nullptr);
    EXPECT_EQ(Manager()->GetOperationFunction(ZM_OP_OPPOSITE, GUID_BOOL, GUID_BOOL, GUID_NONE), negation);
}

} // namespace
