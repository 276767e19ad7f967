// The library's blocks: their registration order, declarations and
// prototypes against one table.

#include "CharacterFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// One row of the table. Rows are filled by position, so a new member belongs at the end with a
// default value; put in the middle, it would shift the values of every row after it.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    // A version of 0x10000 is expected of each block but "Unlimited Controller", which is at
    // 0x20000.
    ZMDWORD version;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // Null for none.
    const ZMGUID *neededManager;
    // Inputs and outputs are listed by name in the order of their index. The other tests activate
    // them by that index, such as 1 for "Off".
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // The position in this list is the index that graphs and tests use to set an input, so
    // swapping two entries changes the meaning of existing graphs even when the names stay.
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    // Many locals have no name, and for those the type and the position are what the row pins
    // down.
    std::vector<Parameter> locals;
    // Whether the prototype must have a callback function. False is checked as strictly as true: a
    // callback that turns up on such a block fails the test.
    bool callback;
    // Rows that leave this out, such as "Character Go To", are the movement blocks. Any other
    // category has to be written in the row.
    const char *category = "Characters/Movement";
    // The class id a block can be applied to. Most rows keep 40; "Exclude From Animation" has 33,
    // "Set Bodypart Animation Frame" 42 and "Set Blended Animation Factor" 19.
    int compatibleClass = 40;
    // The engine's author rather than none.
    bool engineAuthor = false;
};

// Named so that a row can hold its address; Block keeps a pointer in order to tell "no manager"
// from any GUID.
const ZMGUID kFloorManager(0x420936F9, 0);
// A null name marks a parameter declared without one. These three are shared by the rows whose
// locals are unnamed work storage.
const Parameter kBuffer = {nullptr, GUID_VOIDBUF};
const Parameter kVector = {nullptr, GUID_VECTOR};
const Parameter kFloat = {nullptr, GUID_FLOAT};
// Shared by both curve-following blocks, so a change here changes what is expected of each.
const Parameter kCurrentPercentage = {"Current Percentage", GUID_PERCENTAGE, "0"};
// Needed in each animation row, because the default category is the movement one.
const char *const kAnimation = "Characters/Animation";
// Element 0 is the list of inputs and element 1 the list of outputs, for the blocks with a single
// "In" and a single "Out".
const std::vector<std::string> kInOut[2] = {{"In"}, {"Out"}};
// The same output for both blocks that create a blended animation, the callback one and the one
// with a "Create" input.
const std::vector<Parameter> kBlended = {{"Blended Animation", GUID_ANIMATION}};

// Inputs that are all animations and have no default value, in the order given. That order is the
// input index, so for the controllers it must match the order in which their tests hand over the
// animations.
std::vector<Parameter> Animations(std::initializer_list<const char *> iNames) {
    std::vector<Parameter> parameters;
    for (const char *name : iNames)
        parameters.push_back({name, GUID_ANIMATION});
    return parameters;
}

// In registration order.
const std::vector<Block> &Blocks() {
    // Built on the first call and kept, so both tests read the same rows. The order is checked as
    // well as the contents, so a new block goes where the library registers it, not at the end by
    // habit. Names and descriptions are compared character by character and must be copied exactly
    // as declared.
    static const std::vector<Block> blocks = {
        {"Animation Synchronizer",
         ZMGUID(0x2C1835EB, 0x68083D54),
         "Provides a way to send messages at a specific moment during a character animation.",
         0x10000,
         1,
         0x90000,
         nullptr,
         {"On", "Off"},
         {},
         {},
         {},
         {{nullptr, GUID_OBJECTARRAY}, kBuffer},
         true,
         kAnimation},
        {"Create Blended Animation",
         ZMGUID(0x248A56ED, 0x2C232967),
         "Creates a new animation by merging two exsiting animations.",
         0x10000,
         4,
         0,
         nullptr,
         {},
         {},
         Animations({"Animation 0", "Animation 1"}),
         kBlended,
         {},
         true,
         kAnimation,
         40,
         true},
        {"Create Blended Animation 2",
         ZMGUID(0x56864D6D, 0x159B5D1E),
         "Creates a new animation by merging two exsiting animations.",
         0x10000,
         1,
         0x40000,
         nullptr,
         {"Create"},
         {"Exit Created"},
         Animations({"Animation 0", "Animation 1"}),
         kBlended,
         {{"Dynamic", GUID_BOOL, "TRUE", true}, {"Add to character", GUID_BOOL, "TRUE", true}},
         false,
         kAnimation,
         40,
         true},
        {"Exclude From Animation",
         ZMGUID(0x4D3F515B, 0x450C20C6),
         "Excludes the selected 3D Entity from all taking part in any animation that uses it.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Exclude", GUID_BOOL, "TRUE"}, {"Hierarchy", GUID_BOOL, "TRUE"}},
         {},
         {},
         false,
         kAnimation,
         33,
         true},
        {"Set Animation Frame",
         ZMGUID(0x0E579636, 0xA3B6E7F0),
         "Places the character in a specified frame of an animation cycle.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Frame", GUID_FLOAT}, {"Animation", GUID_ANIMATION}},
         {},
         {},
         false,
         kAnimation,
         40,
         true},
        {"Set Animation Step",
         ZMGUID(0x120127AA, 0x960ADDED),
         "Places the character in a specified frame of an animation cycle.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Step", GUID_PERCENTAGE, "0"}, {"Animation", GUID_ANIMATION}},
         {},
         {},
         false,
         kAnimation,
         40,
         true},
        {"Set Bodypart Animation Frame",
         ZMGUID(0x55F045C7, 0x6CB3417B),
         "Places a character's body part in a specified frame of an animation cycle.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Frame", GUID_FLOAT}, {"Animation", GUID_ANIMATION}},
         {},
         {},
         false,
         kAnimation,
         42,
         true},
        {"Set Blended Animation Factor",
         ZMGUID(0x7AFC20A3, 0x6D367A99),
         "Sets the coefficient of interpolation of a blended animation",
         0x10000,
         1,
         0,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Animation", GUID_ANIMATION}, {"Factor", GUID_PERCENTAGE, "50"}},
         {},
         {},
         false,
         kAnimation,
         19,
         true},
        {"Share Character Animation Keys",
         ZMGUID(0x1C0D5E24, 0xDE47B706),
         "Share animations keys of with all characters in a group.",
         0x10000,
         1,
         0x40000,
         nullptr,
         {},
         {},
         {{"Characters Group", GUID_GROUP}},
         {{"Number Of Shared Animations", GUID_INT}},
         {},
         true,
         kAnimation,
         40,
         true},
        {"Add Animation",
         ZMGUID(0x6A794228, 0x77197F5E),
         "Add an animation to a character.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         Animations({"Animation"}),
         {},
         {},
         false,
         kAnimation,
         40,
         true},
        {"LOD Character Animation",
         ZMGUID(0x200D6501, 0x4CF61E52),
         "Sets the level of detail for character animations.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Distance Min", GUID_FLOAT, "100"},
          {"Distance Max", GUID_FLOAT, "1000"},
          {"Minimum", GUID_PERCENTAGE, "0"}},
         {},
         {},
         false,
         "Optimizations/Level Of Detail",
         40,
         true},
        {"Get Nearest Object",
         ZMGUID(0x4321ABCD, 0x0EEAABDD),
         "Finds out which object in a group is closest to a character.",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Group of Objects", GUID_GROUP}},
         {{"Nearest Object", GUID_3DENTITY}},
         {},
         false,
         "Characters/Basic"},
        {"Set Floor Reference Object",
         ZMGUID(0x0AD75CCB, 0x0CD1369A),
         "Sets the bodypart used to represent floor reference for the Character",
         0x10000,
         1,
         0x40000,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Floor Reference", GUID_3DENTITY}},
         {},
         {},
         false,
         "Characters/Basic"},
        {"IK Position",
         ZMGUID(0xBEFC4A32, 0x893ECAD4),
         "Sets a body part's position using Inverse Kinematics.",
         0x10000,
         1,
         0,
         nullptr,
         kInOut[0],
         kInOut[1],
         {{"Starting Body Part", GUID_BODYPART},
          {"Ending Body Part", GUID_BODYPART},
          {"Entity To Follow", GUID_3DENTITY},
          {"Latency", GUID_INT, "5"}},
         {},
         {{nullptr, GUID_KINEMATICCHAIN}},
         true,
         "Characters/IK"},
        {"Character Controller",
         ZMGUID(0x12874356, 0x12874356),
         "Simple control of a character with 4 animations by joystick or keyboard.",
         0x10000,
         1,
         0x20001,
         nullptr,
         {"On", "Off"},
         {},
         Animations({"Stand Animation", "Walk Animation", "Walk Backward Animation", "Run Animation"}),
         {},
         {kBuffer},
         true},
        {"Character Go To",
         ZMGUID(0x11223344, 0xAABBCCDD),
         "Make the character walk to a given object.",
         0x10000,
         1,
         0x50000,
         nullptr,
         {"In", "Loop In"},
         {"Arrived", "No Object", "Loop Out"},
         {{"Target Object", GUID_3DENTITY},
          {"Distance", GUID_FLOAT, "12"},
          {"Character Direction", GUID_DIRECTION, "X"},
          {"Limit Angle", GUID_ANGLE, "0:70"},
          {"Reverse", GUID_BOOL, "FALSE"}},
         {},
         {{"Messages", GUID_VOIDBUF}, {"Use Root bodypart orientation", GUID_BOOL, "FALSE", true}},
         true},
        {"Character Curve Follow",
         ZMGUID(0x4212CABD, 0xEAFBCDA6),
         "Makes a character follow a 3D Curved.",
         0x10000,
         1,
         0x50000,
         nullptr,
         {"In", "Loop In"},
         {"Out", "Loop Out"},
         {{"Curve To Follow", GUID_CURVE},
          {"Start Percentage", GUID_PERCENTAGE},
          {"Character Direction", GUID_VECTOR, "1,0,0"}},
         {kCurrentPercentage},
         {kBuffer, kVector, kFloat},
         true},
        {"Enhanced Character Curve Follow",
         ZMGUID(0x785E7760, 0x46EA50B5),
         "Makes a charcter follow all or a specified part of a curve performing a specified animation.",
         0x10000,
         1,
         0x40000,
         nullptr,
         {"In", "Loop In"},
         {"Out", "Loop Out"},
         {{"Curve To Follow", GUID_CURVE},
          {"Start Percentage", GUID_PERCENTAGE, "0"},
          {"End Percentage", GUID_PERCENTAGE, "100"},
          {"Character Direction", GUID_DIRECTION, "X"},
          {"Animation", GUID_ANIMATION, "NULL"},
          {"Loop", GUID_BOOL, "FALSE"}},
         {kCurrentPercentage},
         {kFloat, kVector, kFloat, kFloat, {nullptr, GUID_BOOL}},
         false},
        {"Enhanced Character Controller",
         ZMGUID(0x44433224, 0x12874356),
         "Controls a character by using 7 animations reacting to a joystick or keyboard.",
         0x10000,
         4,
         0x20001,
         nullptr,
         {"On", "Off"},
         {},
         Animations({"Stand Animation", "Walk Animation (Up)", "Walk Backward Animation (Down)",
                     "Run Animation (B1)", "Creep Animation (B2)", "Jump Animation (B3)",
                     "Dance Animation (B4)"}),
         {},
         {kBuffer},
         true},
        {"Unlimited Controller",
         ZMGUID(0x59537E89, 0x79D02F25),
         "Controls a character by using animations played in response to messages.",
         0x20000,
         1,
         0x40A0000,
         &kFloorManager,
         {"On", "Off"},
         {"Exit On", "exit Off"},
         {},
         {{"Current Anim", GUID_ANIMATION},
          {"Current Msg", GUID_MESSAGE},
          {"Current Step (0..1)", GUID_FLOAT},
          {"Current Frame", GUID_FLOAT}},
         {{"Anims", GUID_OBJECTARRAY},
          {"Data", GUID_VOIDBUF},
          {"NbData", GUID_INT, "0"},
          {"Floor", GUID_BOOL, "TRUE"},
          {"Rotates", GUID_FLOAT, "0.06"},
          {"MsgRot", GUID_VOIDBUF},
          {"Data2", GUID_VOIDBUF},
          {"NbData2", GUID_INT, "0"},
          {"Detection Offset", GUID_FLOAT, "0.05", true}},
         true},
    };
    // Returned by reference to the static vector, so the texts and GUIDs in the rows stay valid
    // while a test loops over them.
    return blocks;
}

TEST(CharacterDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    // Not mentioned again below: it is there for what its construction sets up, so it has to come
    // before the first lookup and live until the loop is done.
    CharacterKit kit;
    for (const Block &b : Blocks()) {
        // The GUID is the key, as it is for saved graphs; the name is only compared afterwards. A
        // changed GUID therefore shows up as a missing block, not as a wrong value.
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        // Stops the test, since all that follows goes through this pointer. Rows after a missing
        // block are then not checked, whereas a failed EXPECT lets the loop go on and the row's
        // name tells which block it was.
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), b.category) << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), b.version) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), b.compatibleClass) << b.name;
        // Only the GUID depends on the row: it is either the engine's or all zero. The author's
        // name is the same text for each block, so it cannot be used to tell the two kinds apart.
        EXPECT_EQ(declaration->GetAuthorGuid(),
                  b.engineAuthor ? ZMGUID(0x5A4F524D, 0x414E454C) : ZMGUID(0, 0))
            << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        // The exact count is checked first, so that index 0 is read below only when there is one,
        // and so that a manager nobody listed is noticed too.
        ASSERT_EQ(declaration->GetManagerNeededCount(), b.neededManager ? 1 : 0) << b.name;
        if (b.neededManager) {
            EXPECT_EQ(declaration->GetManagerNeeded(0), *b.neededManager) << b.name;
        }

        // Found by the same GUID as the declaration. The two are separate objects with their own
        // copy of the name, which is why the name is checked again here.
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_STREQ(prototype->GetName(), b.name);
        // Two different sets of flags: those of the prototype, and on the next line those for the
        // behaviors made from it. Both must match whole, so one extra bit fails.
        EXPECT_EQ(prototype->GetFlags(), b.prototypeFlags) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        EXPECT_NE(prototype->GetFunction(), nullptr) << b.name;
        // Turned into a bool first, so the check works in both directions.
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback) << b.name;
        if (b.callback) {
            // All mask bits are set for each callback. A block that acts on one message only, as
            // "Create Blended Animation" does on the edited one, must therefore pick it out
            // itself.
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu) << b.name;
            EXPECT_EQ(prototype->GetCallbackArgument(), 0u) << b.name;
        }
        // Covers the remaining five lists of the row; the name is passed along to identify the
        // block when one of them differs.
        ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

TEST(CharacterDeclarations, TheLibraryRegistersItsBlocksInItsOrder) {
    // Takes the names from the registration function itself instead of looking them up by GUID,
    // which makes blocks visible that have no row in the table.
    const std::vector<std::string> names = ZMRegisteredBlockNames(Character::RegisterBehaviorDeclarations);
    std::vector<std::string> expected;
    for (const Block &b : Blocks())
        expected.push_back(b.name);
    // Compares the two lists whole, so a block that is missing, added, renamed or moved fails
    // here. The test above would not notice an extra block or a different order.
    EXPECT_EQ(names, expected);
}

} // namespace
