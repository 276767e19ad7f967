// The calculator blocks' declarations and prototypes against their table.

#include "LogicsFixture.h"
#include "blocks/logics/ComponentSettings_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

namespace {

using P = ZMExpectedParameter;

// One row of the table: the block's declaration, then its input and output pin names, then its
// input, output and local parameters. Table() fills it by position through nested braces, so
// reordering or inserting a member silently shifts what each row means wherever the types still
// fit.
struct Prototype {
    ZMExpectedBlock block;
    std::vector<std::string> inputs, outputs;
    std::vector<P> in, out, locals;
};

constexpr ZMGUID kZormanel(0x5A4F524D, 0x414E454C);
// Every callback bit set. Rows that want fewer callbacks pass 0, as Threshold does, or an OR of
// single bits, as Modify Component does.
constexpr ZMDWORD kAll = 0xFFFFFFFF;
const char *const kCalculator = "Logics/Calculator";

// Fills in the values that all the calculator blocks share, so that a row gives only what differs:
// name, GUID, description, version, behavior flags and callback mask.
ZMExpectedBlock Block(const char *iName, ZMGUID iGuid, const char *iDescription, ZMDWORD iVersion,
                      ZMDWORD iBehaviorFlags, ZMDWORD iCallbackMask) {
    // The values go in by position and must follow the member order of ZMExpectedBlock. The
    // category, the 19, kZormanel, the null GUID and the 1 are the same in every row.
    return {iName,    iGuid, iDescription,   kCalculator,  iVersion, 19, kZormanel,
            ZMGUID(), 1,     iBehaviorFlags, iCallbackMask};
}

// Builds the expected rows at call time instead of keeping them in a constant, because one of them
// needs a GUID looked up in the component settings table. Call it from inside a test, once the
// fixture has set the modules up; ExitModules empties that table. Each parameter is a name and a
// type GUID, with an optional default text and flag after them. A nullptr name stands for a
// parameter declared without one, as in the locals of Calculator and Op.
std::vector<Prototype> Table() {
    // Entry 6 is the X, Y, Z vector, whose GUID ends in 0x574d1dc0 + 6 = 0x574d1dc6. It types the
    // "Settings" local of Modify Component, which matches that block's vector input and output.
    const ZMGUID modifyVector = GetComponentSettingsGuid(6);
    return {
        {Block("Calculator", {0x4BC209B8, 0x5B3679B0},
               "Calculates the value of an arithmetic expression; 'a' stand for the first parameter, 'b' for "
               "the "
               "second, ...etc.",
               0x00020000, 0x0C000600, kAll),
         {"In"},
         {"Out"},
         {{"expression", GUID_STRING}, {"a", GUID_FLOAT}},
         {{"x", GUID_FLOAT}},
         {{nullptr, GUID_STRING}, {nullptr, GUID_VOIDBUF}}},
        {Block("Mini Calculator", {0x55BC3115, 0x1DFE1E40},
               "Processes a simple operation (+,-,*,/) between 'a' and 'b'", 0x00010000, 0, 0),
         {"In"},
         {"Out"},
         {{"Operator", GUID_BINARYOPERATOR, "+"}, {"a", GUID_FLOAT}, {"b", GUID_FLOAT}},
         {{"x", GUID_FLOAT}},
         {}},
        {Block("Bezier Transform", {0x6D433E1B, 0x191954B4},
               "Transform a float value into another float value according to a 2d bezier curve shape, and "
               "given "
               "boundaries.",
               0x00010000, 0x04000000, kAll),
         {"In"},
         {"Out"},
         {{"X", GUID_FLOAT, "0"},
          {"Progression Curve", GUID_2DCURVE},
          {"Boundaries", GUID_RECT, "(0,1),(1,0)"}},
         {{"Y", GUID_FLOAT}},
         {{"Use 4 Floats As Boundaries", GUID_BOOL, "FALSE", true}}},
        {Block("Variation", {0x3E7335D9, 0x29687F36},
               "Computes the difference between old and new value of X.", 0x00010000, 0x08000200, kAll),
         {"In", "Reset"},
         {"Change", "No Change"},
         {{"X", GUID_FLOAT}, {"Reset Value", GUID_FLOAT}},
         {{"Delta", GUID_FLOAT}, {"OldX", GUID_FLOAT}},
         {{nullptr, GUID_FLOAT}}},
        {Block("Threshold", {0x655E6AF4, 0x08C0596F},
               "Binds a variable between two limits (Min and Max), and exit by the corresponding output "
               "according "
               "to the comparison result.",
               0x00010000, 0, 0),
         {"In"},
         {"X < MIN", "X > MAX", "MIN < X < MAX"},
         {{"X", GUID_FLOAT}, {"MIN", GUID_FLOAT}, {"MAX", GUID_FLOAT}},
         {{"X", GUID_FLOAT}},
         {}},
        {Block("Set Component", {0x6E800755, 0x57B64ACB},
               "Composes a COLOR, VECTOR or 2dVECTOR, by specifying each components.", 0x00020000, 0x04000400,
               kAll),
         {"In"},
         {"Out"},
         {{"Component 1", GUID_FLOAT}, {"Component 2", GUID_FLOAT}, {"Component 3", GUID_FLOAT}},
         {{"Variable", GUID_VECTOR}},
         {{"Rectangle/Box Mode", ZM_RECTANGLEMODE_GUID, "Corners", true}}},
        {Block("Random", {0x0C622386, 0x1C3054F7}, "Retrieves a Random Variable between 'Min' an 'Max'.",
               0x00010000, 0x0C000400, kAll),
         {"In"},
         {"Out"},
         {{"Min", GUID_FLOAT}, {"Max", GUID_FLOAT}},
         {{"Rand", GUID_FLOAT}},
         {}},
        {Block("Per Second", {0x448E54CE, 0x75A655C5},
               "Calculates a progression (Y) according to a given speed (X) : Y=X*Elapsed Time During One "
               "Frame. X "
               "can be either an Angle, a Float, a Percentage, Vector or a 2dVector.",
               0x00010000, 0x0C000400, kAll),
         {"In"},
         {"Out"},
         {{"pIn 0", GUID_FLOAT}},
         {{"pOut 0", GUID_FLOAT}},
         {}},
        {Block("Op", {0x2D5D6D01, 0x6A353EB0}, "Process any existing Parameter Operation (go to settings).",
               0x00020000, 0x0C000020, kAll),
         {"In"},
         {"Out"},
         {{"p1", GUID_FLOAT, "0"}, {"p2", GUID_FLOAT, "0"}},
         {{"res", GUID_FLOAT, "0"}},
         {{nullptr, GUID_VOIDBUF, nullptr, true}, {nullptr, GUID_INT, "0"}, {nullptr, GUID_INT, "0"}}},
        {Block("Identity", {0x15151652, 0xAEEFFFD5}, "Outputs the Input Parameter(s) when activated.",
               0x00010000, 0x08000200, kAll),
         {"In"},
         {"Out"},
         {{"pIn 0", GUID_FLOAT}},
         {{"pOut 0", GUID_FLOAT}},
         {}},
        {Block("Get Delta Time", {0x47DC3232, 0x64BF203A},
               "Returns the elapsed time between the previous and the current Behavioral Process.",
               0x00020000, 0, kAll),
         {"In"},
         {"Out"},
         {},
         {{"Delta Time", GUID_TIME}},
         {}},
        {Block("Get Component", {0x2689057B, 0x1A1A446A},
               "Extracts the components of a COLOR, VECTOR, VECTOR4 or VECTOR2D.", 0x00010005, 0x08000200,
               kAll),
         {"In"},
         {"Out"},
         {{"Variable", GUID_VECTOR}},
         {{"Component 1", GUID_FLOAT}, {"Component 2", GUID_FLOAT}, {"Component 3", GUID_FLOAT}},
         {{"Rectangle/Box Mode", ZM_RECTANGLEMODE_GUID, "Corners", true}}},
        {Block("Modify Component", {0xE5B234F3, 0x35FBACF7}, "Modify a vector", 0x00010000, 0x04000200,
               0x2 | 0x4 | 0x8 | 0x40 | 0x400 | 0x800),
         {"In"},
         {"Out"},
         {{"Vin", GUID_VECTOR}},
         {{"Vout", GUID_VECTOR}},
         {{"Settings", modifyVector, nullptr, true}}},
    };
}

using CalculatorPrototypes = LogicsFixture;

// Checks each row in two steps, first the declaration found for the block and then the lists of
// the prototype built from it. The block's name goes along to the second step so that a mismatch
// can be tied to its row.
TEST_F(CalculatorPrototypes, EveryCalculatorBlockIsBuiltAsItsTableSays) {
    const std::vector<Prototype> table = Table();
    // The loop only visits rows that exist, so a row lost from the table would pass unnoticed
    // without this count. Adding a block means raising it together with the table.
    ASSERT_EQ(table.size(), 13u);
    // A null prototype skips the list comparison for that row alone, and the remaining blocks are
    // still checked.
    for (const Prototype &p : table)
        if (const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(p.block))
            ZMExpectPrototypeLists(prototype, p.inputs, p.outputs, p.in, p.out, p.locals, p.block.name);
}

} // namespace
