// The interpolator and group blocks are declared and built as their tables
// say: declaration, prototype and behavior flags, callback, pins and
// parameters with their types and defaults.

#include "LogicsFixture.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <map>

namespace {

using P = ZMExpectedParameter;

// One expected row, filled by position, so the order of the members must match the order of the
// values in kBlocks. Neighbouring numbers are easy to swap unnoticed: in the "Interpolator" row,
// 19, 1 and 0x04000400 land in compatibleClass, prototypeFlags and behaviorFlags.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // The test widens this to 0xFFFFFFFF or 0 before comparing. It does not follow from
    // behaviorFlags: "Interpolator Object Orientation" has a callback with flags 0, while "Group
    // Clear" has flags 0x00040000 and no callback.
    bool callback;
    Names inputs;
    Names outputs;
    std::vector<P> inParameters;
    std::vector<P> outParameters;
    std::vector<P> locals;
};

// The two category texts serve both tests: they are the expected value in the rows and the key
// under which declarations are counted, so a changed text affects both.
const char *kInterpolators = "Logics/Interpolator";
const char *kGroups = "Logics/Groups";
const Names kIn = {"In"};
const Names kOut = {"Out"};
// Shared by the two Bezier rows and "Group Iterator", the blocks that are re-entered through a
// second input.
const Names kLoopIns = {"In", "Loop In"};
const Names kLoopOuts = {"Out", "Loop Out"};
// Both Bezier rows copy this list. If one of the blocks gets other outputs or defaults, give it a
// list of its own instead of editing this one.
const std::vector<P> kCurveOuts = {{"Value", GUID_FLOAT, "0.0"}, {"Delta", GUID_FLOAT, "0.0"}};
// A local without a name, of integer type and starting at "0". The other locals in the table have
// a name and set a fourth value to true, which is left at its default here.
const std::vector<P> kCounter = {{nullptr, GUID_INT, "0"}};
const P kMin = {"Min", GUID_FLOAT, "0.0"};
const P kMax = {"Max", GUID_FLOAT, "1.0"};
// kFactor and kHalf describe the same "Value" percentage, but only kHalf states a default, "50".
// The vector, orientation and matrix rows use kFactor; the general, int, float and color rows use
// kHalf.
const P kFactor = {"Value", GUID_PERCENTAGE};
const P kHalf = {"Value", GUID_PERCENTAGE, "50"};
const P kGroup = {"Group", GUID_GROUP};
const P kObject = {"Object", GUID_BEOBJECT};
// Default text for both inputs and the output of "Interpolator Color". The HSV row states no color
// default, so the two color blocks are not interchangeable here.
const char *kBlack = "0,0,0,1.0";

// One row per block, ten in each category. Parameter order belongs to the expectation and differs
// between similar blocks: "Remove Object From Group" takes Group then Object, "Is In Group" takes
// Object then Group. A new block needs a row here and a higher count in the last test.
const Block kBlocks[] = {
    {"Time Bezier Interpolator",
     {0x034b2e0e, 0x0cbf75e9},
     "Interpolates a float according to a 2D Bezier curve in the [Min,Max] range, in a given number of "
     "milliseconds.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kLoopIns,
     kLoopOuts,
     {{"Time (ms)", GUID_INT, "3000"}, {"Curve", GUID_2DCURVE}, kMin, kMax},
     kCurveOuts,
     kCounter},
    {"Interpolator",
     {0x35503950, 0x2dde7a65},
     "Performs an interpolation between 2 parameters",
     kInterpolators,
     19,
     1,
     0x04000400,
     true,
     kIn,
     kOut,
     {{"A", GUID_FLOAT}, {"B", GUID_FLOAT, "1"}, kHalf},
     {{"C", GUID_FLOAT}},
     {{"Use HSV Interpolation for Color", GUID_BOOL, "FALSE", true}}},
    {"Interpolator Vector",
     {0x17171702, 0x17171702},
     "Performs a linear interpolation between 2 vectors.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"A", GUID_VECTOR}, {"B", GUID_VECTOR}, kFactor},
     {{"C", GUID_VECTOR}},
     {}},
    {"Interpolator Object Orientation",
     {0x17171704, 0x17171704},
     "Performs an interpolation between orientations of two given 3D Entity.",
     kInterpolators,
     19,
     1,
     0,
     true,
     kIn,
     kOut,
     {{"A", GUID_3DENTITY}, {"B", GUID_3DENTITY}, kFactor, {"Scale", GUID_VECTOR, "1,1,1"}},
     {{"C", GUID_MATRIX}},
     {{"Objects are all 1x1x1 scaled", GUID_BOOL, "FALSE", true}}},
    {"Interpolator Matrix",
     {0x03184d55, 0x7d7a0509},
     "Performs a linear interpolation between matrices.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"A", GUID_MATRIX}, {"B", GUID_MATRIX}, kFactor},
     {{"C", GUID_MATRIX}},
     {}},
    {"Interpolator Int",
     {0x17171701, 0x17171701},
     "Performs an interpolation between 2 integers.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"A", GUID_INT, "0"}, {"B", GUID_INT, "100"}, kHalf},
     {{"C", GUID_INT}},
     {}},
    {"Interpolator Float",
     {0x17171700, 0x17171700},
     "Performs a linear interpolation between 2 floats.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"A", GUID_FLOAT}, {"B", GUID_FLOAT, "1"}, kHalf},
     {{"C", GUID_FLOAT}},
     {}},
    {"Interpolator Color",
     {0x17171703, 0x17171703},
     "Performs a linear interpolation between 2 colors.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"A", GUID_COLOR, kBlack}, {"B", GUID_COLOR, kBlack}, kHalf},
     {{"C", GUID_COLOR, kBlack}},
     {}},
    {"Interpolator HSV Color",
     {0x778400bb, 0x1a480d35},
     "Interpolates a color Using HSV color Model",
     kInterpolators,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {{"Start Color", GUID_COLOR}, {"End Color", GUID_COLOR}, {"Mix Amount", GUID_PERCENTAGE, "50"}},
     {{"Interpolated Color", GUID_COLOR}},
     {}},
    {"Bezier Interpolator",
     {0x71570e39, 0x5b37428a},
     "Interpolates a float according to a 2D Bezier curve in the [Min,Max] range, in a given number of "
     "steps.",
     kInterpolators,
     19,
     4,
     0,
     false,
     kLoopIns,
     kLoopOuts,
     {{"Number of steps", GUID_INT, "100"}, {"Progression Curve", GUID_2DCURVE}, kMin, kMax},
     kCurveOuts,
     kCounter},
    {"Remove Object From Group",
     {0x3c94747a, 0x50882825},
     "Removes the object from a Group.",
     kGroups,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {kGroup, kObject},
     {},
     {}},
    {"Remove From Group",
     {0xd0147412, 0x0258520d},
     "Removes the object from a Group.",
     kGroups,
     19,
     1,
     0x00040000,
     false,
     kIn,
     kOut,
     {kGroup},
     {},
     {}},
    {"Is In Group",
     {0x58a1210b, 0x14e5715c},
     "Check if the object is in a specific group.",
     kGroups,
     19,
     1,
     0,
     false,
     kIn,
     {"True", "False"},
     {kObject, kGroup},
     {},
     {}},
    {"Group Iterator",
     {0x6050252f, 0x3aa82d40},
     "Retrieves each element of a group.",
     kGroups,
     19,
     1,
     0,
     false,
     kLoopIns,
     kLoopOuts,
     {kGroup},
     {{"Element", GUID_BEOBJECT}, {"Index", GUID_INT, "0"}},
     {}},
    {"Get Nearest In Group",
     {0x085207eb, 0x584950d8},
     "Get the nearest object in the selected group from the given position.",
     kGroups,
     19,
     1,
     0,
     false,
     kIn,
     kOut,
     {kGroup, {"Position", GUID_VECTOR, "0,0,0"}, {"Referential", GUID_3DENTITY}},
     {{"Nearest Object", GUID_3DENTITY}, {"Distance", GUID_FLOAT, "0"}},
     {}},
    {"Group Clear",
     {0x1d12662e, 0x42687a3c},
     "Remove all the elements of a group.",
     kGroups,
     23,
     1,
     0x00040000,
     false,
     kIn,
     kOut,
     {},
     {},
     {}},
    {"Group Operator",
     {0x7b377625, 0x16da3bda},
     "Makes combination of groups and objects wearing attributes.",
     kGroups,
     23,
     1,
     0x04040200,
     true,
     kIn,
     kOut,
     {{"Operator", GUID_SETOPERATOR, "Union"}, {"Set", GUID_ATTRIBUTE}},
     {},
     {}},
    {"Fill Group By Class",
     {0x4445257b, 0x70016c57},
     "Add all objects of a given type to the group.",
     kGroups,
     23,
     1,
     0x00040000,
     false,
     kIn,
     kOut,
     {{"Class", GUID_CLASSID, "Behavioral Object"},
      {"Derived Classes", GUID_BOOL, "FALSE"},
      {"Only In Current Scene", GUID_BOOL, "TRUE"}},
     {},
     {}},
    {"Add To Group",
     {0x00024125, 0x785420ab},
     "Adds the object to a Group.",
     kGroups,
     19,
     1,
     0x00040000,
     false,
     kIn,
     kOut,
     {kGroup},
     {},
     {}},
    {"Add Object To Group",
     {0x69aa320b, 0x023829c7},
     "Adds the Object to a Group.",
     kGroups,
     19,
     4,
     0,
     false,
     kIn,
     kOut,
     {kGroup, kObject},
     {},
     {}},
};

using InterpolatorGroupPrototypes = LogicsFixture;

// Walks the table in two stages: the declaration is checked first and yields the prototype, whose
// pin, parameter and local lists are then compared with the same row.
TEST_F(InterpolatorGroupPrototypes, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : kBlocks) {
        // All rows share the same assertions, so the trace adds the block's name to a failure and
        // shows which row it came from.
        SCOPED_TRACE(b.name);
        // Values that are not in the row, such as 0x00010000 and the two GUIDs after the class,
        // are the same for all blocks. A block that differs in one of them would need a new member
        // in Block.
        const ZMBehaviorPrototype *prototype =
            ZMExpectDeclaredBlock({b.name, b.guid, b.description, b.category, 0x00010000, b.compatibleClass,
                                   ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(), b.prototypeFlags,
                                   b.behaviorFlags, b.callback ? 0xFFFFFFFFu : 0u});
        // Without a prototype there are no lists to compare. Skipping them lets the loop go on, so
        // one broken block does not hide the results of the rows after it.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                                   b.name);
    }
}

// Covers what the table walk cannot notice: a registered block that has no row. It needs no
// fixture, because it calls the registration function directly with an array of its own.
TEST(InterpolatorGroupDeclarations, EveryGroupAndInterpolatorBlockIsDeclared) {
    XObjectDeclarationArray declarations;
    Logics::RegisterBehaviorDeclarations(&declarations);
    // Keys are std::string, so categories compare by text and not by pointer. A category that was
    // never registered reads as 0 through operator[] and fails the comparison normally.
    std::map<std::string, int> perCategory;
    for (int i = 0; i < declarations.Size(); ++i) {
        ++perCategory[declarations[i]->GetCategory()];
        // The array holds plain pointers, and this test deletes the declarations itself. The
        // category has already been copied into the map's key, so nothing reads the object
        // afterwards.
        delete declarations[i];
    }
    // The category must match in full, so a block registered under a longer path such as a
    // subcategory would not be counted here.
    EXPECT_EQ(perCategory[kGroups], 10);
    EXPECT_EQ(perCategory[kInterpolators], 10);
}

} // namespace
