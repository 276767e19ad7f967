// The declarations and prototypes of the data-array blocks.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

namespace {

using Parameters = std::vector<ZMExpectedParameter>;
using Pins = std::vector<std::string>;

// One expected block: what differs from one array block to the next. What they share, such as the
// category and the target class, is filled in by the test. The members are initialized by
// position, so a new one belongs at the end with a default, as locals has; anywhere else it would
// shift the values of the whole table.
struct ArrayPrototype {
    const char *name;
    ZMGUID guid;
    const char *description;
    // Compared as a whole value, so a block that gains or loses a flag needs its entry changed
    // too.
    ZMDWORD behaviorFlags;
    // Whether the block has a callback mask: true stands for all bits set, 0xFFFFFFFF, and false
    // for 0. No other mask can be expressed here.
    bool callback;
    // Activation pins in index order. The position counts as much as the name, since blocks
    // address their pins by index.
    Pins inputs;
    Pins outputs;
    // Only the parameters that the prototype itself declares. Pins that a callback adds from the
    // target's columns do not belong here: "Add Row" has an empty list, yet on an array with the
    // columns Id and Score it shows the inputs "Id,Score".
    Parameters in;
    // The same holds for outputs: "Iterator" declares just "Row Index", and an array with a column
    // "N" makes it "Row Index,N".
    Parameters out;
    // Empty by default, so entries for blocks without settings can leave it out.
    Parameters locals = {};
};

// The shared pieces below must stay above kArrayBlocks. The table copies them while it is being
// initialized, and within one source file that happens in order of definition, so a piece defined
// after the table would still be empty when copied.
const Pins kIn = {"In"};
const Pins kOut = {"Out"};
// Success comes first, at index 0, and failure at index 1. Blocks with other names for the pair,
// such as "Removed" and "Not Present", spell them out in their entry.
const Pins kFound = {"Found", "Not Found"};
const Pins kLoopIn = {"In", "Loop In"};
// "Out" is output 0 and "Loop Out" output 1, although a walk fires "Loop Out" first.
const Pins kLoopOut = {"Out", "Loop Out"};
const ZMExpectedParameter kRowIndex = {"Row Index", GUID_INT, "0"};
// For column inputs that default to 0. "Get Nearest" and "Value Count" default to column 1 and
// therefore write out their own entry.
const ZMExpectedParameter kColumn = {"Column", GUID_INT, "0"};
// Differs from kOperator in its name alone; type and default are equal. The two cannot be
// exchanged, because the pin name is part of what is expected: "Row Search" has "Operation" where
// "Iterator If" has "Operator".
const ZMExpectedParameter kOperation = {"Operation", GUID_COMPOPERATOR, "Equal"};
const ZMExpectedParameter kOperator = {"Operator", GUID_COMPOPERATOR, "Equal"};
// Declared as an integer without a default text here. It is the last declared input wherever the
// table uses it, after the column and, in most of these blocks, the operator.
const ZMExpectedParameter kReference = {"Reference Value", GUID_INT};
// An output, shared by "Get Highest", "Get Lowest" and "Get Nearest"; kRowIndex is the input that
// chooses a row.
const ZMExpectedParameter kRowNumber = {"Row Number", GUID_INT, "0"};
// The local of "Add Row" and "Set Row", on by default. Switching it off takes the "Already
// Present" output away from "Add Row", so the two outputs in the entries below describe the
// default state.
const Parameters kUnique = {{"Unique Key Column", GUID_BOOL, "TRUE", true}};

// Each entry gives name, GUID, description, flags, callback, input pins, output pins, input
// parameters, output parameters and, where there are any, locals. Names, descriptions and defaults
// are expected as written, odd wording included, so a text changed in a block has to change here
// as well. Some GUIDs are nearly alike: "Get Row" and "Get Column Name" differ by one digit in
// each half, so copy them whole. Defaults are texts, such as "TRUE" or "Equal", not values.
const ArrayPrototype kArrayBlocks[] = {
    {"Add Row", {0x1C7E5DC6, 0x3F6423C2}, "Adds a new row to the array.", 0x06040000, true, kIn,
     {"Out", "Already Present"}, {}, {}, kUnique},
    {"Change Value If", {0x07253EDB, 0x4D1237ED},
     "Get elements from an array, using the input parameter key and then replace it by the 4th input "
     "parameter's value.",
     0x04040000, true, kIn, kFound, {kColumn, kOperation, kReference, {"New Value", GUID_INT}},
     {{"Number Changed", GUID_INT, "0"}}},
    {"Clear Array", {0x35C9352F, 0x7B1A193B}, "Removes all the rows of the array.", 0x00040000, false, kIn, kOut,
     {}, {}},
    {"Column Product", {0x39F64A9A, 0x682B721C}, "Performs the multiplication of all the elements of a column.",
     0x08040000, true, kIn, kOut, {kColumn}, {{"Product", GUID_INT}}},
    {"Column Sum", {0x49124252, 0x1BE909A4}, "Calculates the sum of all the elements of a column.", 0x08040000,
     true, kIn, kOut, {kColumn}, {{"Sum", GUID_INT}}},
    {"Column Transform", {0x4F8F0DFE, 0x7C517321},
     "Performs an operation between one column value and a operand and store the result in the column.",
     0x04040000, true, kIn, kOut, {kColumn, {"Operation", GUID_BINARYOPERATOR, "+"}, {"Operand", GUID_INT}}, {}},
    {"Column Operation", {0x32351C65, 0x4F6916BE},
     "Performs an operation between two columns and put the result in a third one.", 0x04040000, false, kIn,
     kOut,
     {{"Column 1", GUID_INT, "0"},
      {"Operation", GUID_BINARYOPERATOR, "+"},
      {"Column 2", GUID_INT, "1"},
      {"Result Column", GUID_INT, "2"}},
     {}},
    {"Create Group From Array", {0x22C71529, 0x6BB265D2},
     "Create a group with entities elements matching the given value.", 0x04040000, true, kIn,
     {"Created", "No Elements Found"},
     {{"Entities Column", GUID_INT, "0"}, {"Search Column", GUID_INT, "1"}, kOperator, kReference},
     {{"Group", GUID_GROUP}}},
    {"Get Key Row", {0x49064205, 0x10E72F7A},
     "Gets elements from an array, using the key column as a search criterion on the given key value.",
     0x0C040000, true, kIn, kFound, {{"Key Value", GUID_INT}}, {}},
    {"Set Cell", {0x30ED1C6D, 0x4A3B7067}, "Sets the element of a chosen row and column.", 0x00040200, true, kIn,
     kFound, {kRowIndex, {"Column Index", GUID_INT, "0"}, {"Value", GUID_INT, "0"}}, {}},
    {"Get Cell", {0x33B99F51, 0x07D95C45}, "Gets the cell of a chosen row and column.", 0x00040400, true, kIn,
     kFound, {kRowIndex, {"Column Index", GUID_INT, "0"}}, {{"Cell Value", GUID_INT}}},
    {"Get Highest", {0x46F71E13, 0x13D26F61},
     "Gets the element of an array, which value in the given column is the highest.", 0x08040000, true, kIn,
     kFound, {kColumn}, {kRowNumber}},
    {"Get Lowest", {0x71B25ED7, 0x3C365A30},
     "Gets the element of an array, which value in the given column is the lowest.", 0x08040000, true, kIn,
     kFound, {kColumn}, {kRowNumber}},
    {"Get Nearest", {0x0FAC60AD, 0x1BD31AC9},
     "Gets the element of an array, which value in the given column is the nearest from the reference value.",
     0x0C040000, true, kIn, kFound, {{"Column", GUID_INT, "1"}, kReference}, {kRowNumber}},
    {"Get Row", {0x33B77F41, 0x07B95C45}, "Gets the elements of a chosen row.", 0x08040000, true, kIn, kFound,
     {kRowIndex}, {}},
    {"Get Column Name", {0x33B7FF41, 0x07B95C44}, "Gets the name of a column.", 0x00040000, false, kIn, kOut,
     {{"Column Index", GUID_INT, "0"}}, {{"Column Name", GUID_STRING, "NULL"}}},
    {"Iterator", {0x198F0AF9, 0x0268249F},
     "Iterate on each row of an array and return the values of the current row.", 0x08040000, true, kLoopIn,
     kLoopOut,
     {{"Starting Row", GUID_INT, "0"}, {"Ending Row", GUID_INT, "-1"}, {"Backward", GUID_BOOL, "FALSE"}},
     {{"Row Index", GUID_INT}}},
    {"Iterator If", {0x6BEC4BE6, 0x12D64C7C},
     "Iterates on each row matching a value and return the values of them.", 0x0C040000, true, kLoopIn,
     kLoopOut, {kColumn, kOperator, kReference}, {{"Index", GUID_INT}}},
    {"Array Load", {0x13BD2C64, 0x62DB38E1}, "Loads elements into an array from a formatted file.", 0x00040000,
     false, kIn, {"Out", "File Error"},
     {{"File", GUID_STRING}, {"Append", GUID_BOOL, "TRUE"}, {"First Column", GUID_INT, "0"}}, {}},
    {"Remove Key Row", {0x0F8334EA, 0x279A40CD}, "Remove elements from an array.", 0x04040000, true, kIn, kFound,
     {}, {}},
    {"Remove Row", {0x1FA57136, 0x14310857}, "Remove a row of the array.", 0x00040000, false, kIn,
     {"Removed", "Not Present"}, {kRowIndex}, {}},
    {"Remove Row If", {0x57865622, 0x662D2FEE}, "Remove rows matching a value from an array.", 0x04040000, true,
     kIn, kFound, {kColumn, kOperation, kReference}, {{"Number Removed", GUID_INT, "0"}}},
    {"Reverse Order", {0x3B7D3DB7, 0x519F015B}, "Reverse the rows order of the array.", 0x00040000, false, kIn,
     kOut, {}, {}},
    {"Row Search", {0x78863443, 0x45AF59B6},
     "Get the first row index found in an array, where the value in the chosen column match the comparison "
     "with the reference value given.",
     0x04040000, true, kIn, kFound, {kColumn, {"First Search Row", GUID_INT, "0"}, kOperation, kReference},
     {{"First Row Found", GUID_INT, "0"}}},
    {"Test Cell", {0x4E6C6DA8, 0x636904FC}, "Compare an array element (cell) with a given reference value.",
     0x04040000, true, kIn, {"True", "False"}, {kRowIndex, kColumn, kOperation, kReference}, {}},
    {"Set Key Row", {0x2FFF4C63, 0x4FCB1B94},
     "Sets the elements of a row, using the key column as a search criterion.", 0x04040000, true, kIn, kFound,
     {}, {}},
    {"Set Row", {0x62E87901, 0x2DF007DD}, "Set the elements value of a row of an array.", 0x06040000, true, kIn,
     {"Out", "Already Present"}, {kRowIndex}, {}, kUnique},
    {"Shuffle Order", {0x270F177A, 0x4CA20023}, "Shuffle the rows order of the array", 0x00040000, false, kIn,
     kOut, {}, {}},
    {"Sort Rows", {0x6F623E68, 0x62BB5A98},
     "Sorts the rows of an array, according to the values of a given column.", 0x00040000, false, kIn, kOut,
     {{"Sorting Column", GUID_INT, "0"}, {"Ascending", GUID_BOOL, "TRUE"}}, {}},
    {"Swap Rows", {0x2ED72740, 0x406B5027}, "Swaps two rows of an array.", 0x00040000, false, kIn, kOut,
     {{"Row 1", GUID_INT, "0"}, {"Row 2", GUID_INT, "1"}}, {}},
    {"Make Rows Unique", {0x2B175818, 0x2C270B20}, "Assures the uniqueness of the elements of a column.",
     0x00040000, false, kIn, kOut, {kColumn}, {}},
    {"Value Count", {0x534377DE, 0x75FD478A},
     "Returns the number of elements in a column matching the given value.", 0x04040000, true, kIn, kOut,
     {{"Column", GUID_INT, "1"}, kOperator, kReference}, {{"Count", GUID_INT, "0"}}},
    {"Array Save", {0x15185846, 0x41014A45}, "Writes elements from an array to a text file.", 0x00040000, false,
     kIn, {"Out", "Write Error"},
     {{"File", GUID_STRING},
      {"First Column", GUID_INT, "0"},
      {"Number of Column", GUID_INT, "1"},
      {"Append", GUID_BOOL, "FALSE"}},
     {}},
    {"Remove Column", {0x3F377888, 0x128A7767}, "Removes a column of the array.", 0x00040000, false, kIn, kOut,
     {{"Index", GUID_INT, "-1"}}, {}},
    {"Insert Column", {0x05CB7802, 0x04A64A58}, "Inserts a column in the array.", 0x00040000, false, kIn, kOut,
     {{"Index", GUID_INT, "-1"},
      {"Column Name", GUID_STRING, "New Column"},
      {"Column Type", GUID_ARRAYTYPE, "Integer"},
      {"Parameter Type", GUID_PARAMETERTYPE, "Vector"}},
     {}},
    {"Move Row", {0x101A62F4, 0x6E2D25F6}, "Moves a row of the array.", 0x00040000, false, kIn, kOut,
     {{"Src Row", GUID_INT, "0"}, {"Dest Row", GUID_INT, "-1"}}, {}},
    {"Move Column", {0x1ACE1319, 0x66B112B1}, "Moves a column of the array.", 0x00040000, false, kIn, kOut,
     {{"Src Column", GUID_INT, "0"}, {"Dest Column", GUID_INT, "-1"}}, {}},
};

using ArrayPrototypes = LogicsFixture;

TEST_F(ArrayPrototypes, EveryArrayBlockIsDeclaredAsItsTableSays) {
    // The loop below sees only what is in the table, so a lost entry would go unnoticed without
    // this count. Adding or removing an entry means changing the number too.
    ASSERT_EQ(std::size(kArrayBlocks), 37u);
    for (const ArrayPrototype &p : kArrayBlocks) {
        // Filled by position, so the order must follow the members of ZMExpectedBlock. The
        // literals in between are common to all array blocks; a block that needs another value for
        // one of them needs a new member in ArrayPrototype.
        const ZMExpectedBlock block = {p.name,
                                       p.guid,
                                       p.description,
                                       "Logics/Array",
                                       0x00010000,
                                       ZMCID_DATAARRAY,
                                       ZMGUID(0x5A4F524D, 0x414E454C),
                                       ZMGUID(),
                                       1,
                                       p.behaviorFlags,
                                       p.callback ? 0xFFFFFFFFu : 0u};
        // Without a prototype there are no lists to compare, so the block is skipped and the loop
        // goes on to the next one.
        if (const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(block))
            ZMExpectPrototypeLists(prototype, p.inputs, p.outputs, p.in, p.out, p.locals, p.name);
    }
}

} // namespace
