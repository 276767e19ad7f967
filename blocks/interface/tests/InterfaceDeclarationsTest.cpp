// The library's declaration table against the thirty blocks it lists, the
// blocks it registers in that order and made by name, and the layout and
// sprite and bitmap text blocks declared as their tables say.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);
// Type of the BitmapText Display's Alignment parameter; the two sprite text displays use
// GUID_SPRITETEXTALIGNMENT for theirs.
const ZMGUID kTextAlignment(0x11223FAF, 0x1A9315F9);

// What a block must be called and identified by, kept apart from Interface::kBlocks so that a
// change there shows up as a failure here.
struct Row {
    const char *name;
    ZMGUID guid;
    ZMDWORD version;
};

// A row's position matters: it is compared with the same index of Interface::kBlocks, it sets the
// order expected of the registration, and the tests below pick GUIDs by number, such as
// kThirty[13] for BitmapText Display. A row put in the middle shifts all of these. Names must stay
// unique, since RowOf returns the first match.
const Row kThirty[] = {
    {"Align 2D", {0x03385BC3, 0x1034102F}, 0x00010000},
    {"Align 3D", {0x0F384BC3, 0x1B34102F}, 0x00010000},
    {"2D Curve Layout", {0x2956342C, 0x95246746}, 0x00010000},
    {"3D Curve Layout", {0x2557342C, 0x15246746}, 0x00010000},
    {"2D Flow Layout", {0x295F342C, 0x95E467E6}, 0x00010000},
    {"3D Flow Layout", {0x245FB72C, 0xA5E437E6}, 0x00010000},
    {"2D Grid Layout", {0x265F342C, 0x95E466E6}, 0x00010000},
    {"3D Grid Layout", {0x665F342C, 0x9E1366E6}, 0x00010000},
    {"Drag and Drop", {0x39C45869, 0x3DCF3FC1}, 0x00010000},
    {"PushButton", {0x761B7E64, 0x2B4C6911}, 0x00030000},
    {"2D Text", {0x055B29FE, 0x662D5CA0}, 0x00020000},
    {"3D Text", {0x1F5B2FE7, 0x6D355175}, 0x00020000},
    {"Set Caret Position", {0x0F760D6E, 0x7CE7589A}, 0x00010000},
    {"BitmapText Display", {0x049D487B, 0x57565345}, 0x00010000},
    {"Text Display", {0xF22D010A, 0xF2CD010A}, 0x00020000},
    {"2D Picking", {0x1616120F, 0x5B2F48CE}, 0x00020000},
    {"Additional View", {0x00CD159B, 0x164D010B}, 0x00010000},
    {"Mouse Cursor", {0x140C3EAC, 0x6E502A81}, 0x00010000},
    {"Resize View", {0x040E1FE8, 0x79ED7C9B}, 0x00010000},
    {"Set Pickable", {0xF1499052, 0xEBE9BBF1}, 0x00010000},
    {"Get Proportional Screen Pos", {0x671E53A2, 0x5BA16D62}, 0x00010000},
    {"Get Screen Proportional Pos", {0x7BDF0404, 0x0F765834}, 0x00020000},
    {"Create Font", {0x7D644088, 0x40DD0349}, 0x00010000},
    {"Delete Font", {0x0153342C, 0xE543674F}, 0x00010000},
    {"Set Font Properties", {0xDACFBD61, 0x7A6E65E7}, 0x00010000},
    {"Create System Font", {0x936334FC, 0xF243684F}, 0x00010000},
    {"Mouse Cursor System", {0x2483576D, 0x57C66324}, 0x00010000},
    {"Draw Rectangle", {0x4095766F, 0x291161C1}, 0x00010000},
    {"Load Unicode String", {0x391555D7, 0x42F25AAE}, 0x00010000},
    {"Unicode Text Display", {0xF22D010B, 0xF2CDA1AA}, 0x00020000},
};

// Gives the row of the exact, case-sensitive name, so PushButton gives 9, or -1 when no row has
// it. A caller must rule out -1 before indexing with the result.
int RowOf(const std::string &iName) {
    for (int i = 0; i < int(std::size(kThirty)); ++i)
        if (iName == kThirty[i].name)
            return i;
    return -1;
}

// Each test runs on a new fixture, so the Interface module is set up afresh every time. The 2 is
// the number of records that ZMGetPluginInfo can be asked for.
class InterfaceDeclarations : public ::testing::Test {
protected:
    InterfaceDeclarations()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}}}) {}
    ZMBlockTestContext m_Kit;
};

TEST_F(InterfaceDeclarations, TheLibraryTableListsTheThirtyBlocksInOrder) {
    // Asserted first, because a longer kBlocks would make the loop read past the end of kThirty.
    ASSERT_EQ(std::size(kThirty), size_t(Interface::kBlockCount));
    for (int i = 0; i < Interface::kBlockCount; ++i) {
        EXPECT_STREQ(Interface::kBlocks[i].name, kThirty[i].name);
        EXPECT_EQ(Interface::kBlocks[i].guid, kThirty[i].guid) << kThirty[i].name;
        EXPECT_EQ(Interface::kBlocks[i].version, kThirty[i].version) << kThirty[i].name;
    }
}

// Walks the names that the registration function yields and matches each with its table row, its
// declaration and a block built from that name. A gap passes here, since rows 0, 1, 3 still rise;
// the test of the total below catches it.
TEST_F(InterfaceDeclarations, TheDeclaredBlocksFollowTheTableAndAreMadeByName) {
    const std::vector<std::string> names = ZMRegisteredBlockNames(Interface::RegisterBehaviorDeclarations);
    ASSERT_FALSE(names.empty());
    // Starting at -1 lets row 0 pass. The comparison is strict, so a block registered twice in a
    // row fails as well: 4 after 4 is not greater.
    int previous = -1;
    for (const std::string &name : names) {
        const int row = RowOf(name);
        // This must stop the test, since a row of -1 would index before the table.
        ASSERT_GE(row, 0) << name << " is not one of the thirty";
        EXPECT_GT(row, previous) << name << " is out of the table's order";
        previous = row;
        ZMObjectDeclaration *declaration = FindDeclaration(name.c_str());
        ASSERT_NE(declaration, nullptr) << name;
        EXPECT_EQ(declaration->GetGuid(), kThirty[row].guid) << name;
        EXPECT_EQ(declaration->GetVersion(), kThirty[row].version) << name;
        ZMBlockGraph graph(m_Kit.Context());
        // The block is made from its name alone, so its prototype GUID shows that the name leads
        // to the right declaration.
        ZMBehavior *block = graph.AddBlock(name.c_str());
        ASSERT_NE(block, nullptr) << name;
        EXPECT_EQ(block->GetPrototypeGuid(), kThirty[row].guid) << name;
    }
}

TEST_F(InterfaceDeclarations, EveryOneOfTheThirtyIsDeclared) {
    // Together with the strictly rising rows checked above, thirty names can only be all thirty
    // rows, each once.
    EXPECT_EQ(ZMRegisteredBlockNames(Interface::RegisterBehaviorDeclarations).size(), std::size(kThirty));
}

// Fills in what the eight layout blocks have in common, so that their table gives just the name,
// the GUID and the class id. The version is fixed at 0x00010000, so a layout block that moves to
// another version needs its own value here as well as in kThirty.
ZMExpectedBlock Layout(const char *iName, ZMGUID iGuid, ZM_CLASSID iClass) {
    return {iName, iGuid, nullptr, "Interface/Layouts", 0x00010000, iClass, kAuthor, ZMGUID(), 1, 0x40000, 0};
}

TEST_F(InterfaceDeclarations, TheLayoutBlocksAreDeclaredAsTheirTableSays) {
    // Each row pairs a block's declaration with its input parameters in order. An entry without a
    // third value lists no default text, as with the Model and Components parameters. The gap
    // sizes of the 2D flow and grid blocks are integers of 10, those of their 3D counterparts
    // floats of 0.5.
    const struct {
        ZMExpectedBlock block;
        std::vector<ZMExpectedParameter> parameters;
    } layouts[] = {
        {Layout("Align 2D", kThirty[0].guid, 27),
         {{"Model", GUID_2DENTITY},
          {"Alignment", ZM_ALIGNMENT_GUID, "Left"},
          {"Center", GUID_BOOL, "FALSE"},
          {"Margins", GUID_RECT, "(0,0),(0,0)"}}},
        {Layout("Align 3D", kThirty[1].guid, 33),
         {{"Model", GUID_3DENTITY},
          {"Alignment", ZM_ALIGNMENT_GUID, "Top-Left"},
          {"Support", ZM_FLOWSUPPORT_GUID, "Front"},
          {"Center", GUID_BOOL, "FALSE"},
          {"Margins", GUID_RECT, "(0,0),(0,0)"},
          {"Depth Margins", GUID_2DVECTOR, "0,0"}}},
        {Layout("2D Curve Layout", kThirty[2].guid, 19),
         {{"Components", GUID_DATAARRAY}, {"Center", GUID_BOOL, "FALSE"}}},
        {Layout("3D Curve Layout", kThirty[3].guid, 23),
         {{"Curve", GUID_CURVE},
          {"A", GUID_PERCENTAGE, "0"},
          {"B", GUID_PERCENTAGE, "100"},
          {"Follow", GUID_BOOL, "FALSE"},
          {"Roll", GUID_ANGLE, "0"},
          {"Direction", GUID_DIRECTION, "Z"},
          {"Hierarchy", GUID_BOOL, "TRUE"}}},
        {Layout("2D Flow Layout", kThirty[4].guid, 19),
         {{"Components", GUID_GROUP},
          {"Flow Alignment", ZM_FLOWALIGNMENT_GUID, "Left"},
          {"Top Margin", GUID_INT, "10"},
          {"Side Margin", GUID_INT, "10"},
          {"Gap Size", GUID_INT, "10"},
          {"Horizontal Flow", GUID_BOOL, "TRUE"},
          {"Set Parent", GUID_BOOL, "FALSE"}}},
        {Layout("3D Flow Layout", kThirty[5].guid, 23),
         {{"Model", GUID_3DENTITY},
          {"Flow Direction", ZM_FLOWDIRECTION_GUID, "Left/Right"},
          {"Flow Alignment", ZM_FLOWALIGNMENT_GUID, "Left"},
          {"Support", ZM_FLOWSUPPORT_GUID, "Front"},
          {"Top Margin", GUID_FLOAT, "0.5"},
          {"Side Margin", GUID_FLOAT, "0.5"},
          {"Offset Margin", GUID_FLOAT, "0"},
          {"Gap Size", GUID_FLOAT, "0.5"},
          {"Keep Children ?", GUID_BOOL, "FALSE"}}},
        {Layout("2D Grid Layout", kThirty[6].guid, 19),
         {{"Components Array", GUID_DATAARRAY},
          {"Margins", GUID_RECT, "(10,10),(10,10)"},
          {"Horizontal Gap Size", GUID_INT, "10"},
          {"Vertical Gap Size", GUID_INT, "10"},
          {"Resize", GUID_BOOL, "TRUE"},
          {"Set Parent", GUID_BOOL, "FALSE"}}},
        {Layout("3D Grid Layout", kThirty[7].guid, 23),
         {{"Model", GUID_3DENTITY},
          {"Std Margins", GUID_RECT, "(1,1),(1,1)"},
          {"Front Margin", GUID_FLOAT, "0.5"},
          {"Rear Margin", GUID_FLOAT, "0.5"},
          {"Support", ZM_FLOWSUPPORT_GUID, "Front"},
          {"Horizontal Gap Size", GUID_FLOAT, "0.5"},
          {"Vertical Gap Size", GUID_FLOAT, "0.5"},
          {"Depth Gap Size", GUID_FLOAT, "0.5"}}},
    };
    for (const auto &l : layouts) {
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(l.block);
        ASSERT_NE(prototype, nullptr) << l.block.name;
        // All eight run from one In to one Out; the two empty lists say that they have neither
        // output parameters nor locals.
        ZMExpectPrototypeLists(prototype, {"In"}, {"Out"}, l.parameters, {}, {}, l.block.name);
    }
}

TEST_F(InterfaceDeclarations, TheTextBlocksAreDeclaredAsTheirTableSays) {
    const std::vector<ZMExpectedParameter> look = {{"Offset", GUID_2DVECTOR},
                                                   {"Color", GUID_COLOR, "255,255,255,255"},
                                                   {"Alignment", GUID_SPRITETEXTALIGNMENT, "Left"},
                                                   {"Size", GUID_INT, "10"}};
    // Four of the five have no name, so only position and type tell them apart, and two of those
    // even share GUID_NONE.
    const std::vector<ZMExpectedParameter> locals = {{nullptr, GUID_SPRITETEXT},
                                                     {nullptr, GUID_VOIDBUF},
                                                     {nullptr, GUID_NONE},
                                                     {nullptr, GUID_NONE},
                                                     {"Sprite Size", GUID_2DVECTOR, "320,25", true}};
    // Apart from name and GUID, the two rows differ in the type of their text and in one number,
    // 0x220 against 0x20.
    const struct {
        ZMExpectedBlock block;
        ZMExpectedParameter text;
    } displays[] = {
        {{"Text Display", kThirty[14].guid, nullptr, "Interface/Text", 0x00020000, 19, kAuthor, ZMGUID(), 1,
          0x220, 0xFFFFFFFF},
         {"Text", GUID_STRING}},
        {{"Unicode Text Display", kThirty[29].guid, nullptr, "Interface/Text", 0x00020000, 19, kAuthor,
          ZMGUID(), 1, 0x20, 0xFFFFFFFF},
         {"Unicode Text", GUID_UNICODESTRING}},
    };
    for (const auto &d : displays) {
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(d.block);
        ASSERT_NE(prototype, nullptr) << d.block.name;
        // Each block gets its own copy: appending to a shared list would leave the first block's
        // Text in front of Unicode Text in the second pass. Each list ends up with 4 + 1 = 5
        // parameters.
        std::vector<ZMExpectedParameter> parameters = look;
        parameters.push_back(d.text);
        ZMExpectPrototypeLists(prototype, {"On", "Off"}, {"Exit On", "Exit Off"}, parameters, {}, locals,
                               d.block.name);
    }

    // This block has its own parameter list and a third input and output, Carriage Return and Line
    // Added, so it is checked outside the loop.
    const ZMBehaviorPrototype *bitmap =
        ZMExpectDeclaredBlock({"BitmapText Display", kThirty[13].guid, nullptr, "Interface/Text", 0x00010000,
                               19, kAuthor, ZMGUID(), 1, 0x200, 0xFFFFFFFF});
    ASSERT_NE(bitmap, nullptr);
    ZMExpectPrototypeLists(
        bitmap, {"On/Reset", "Off", "Carriage Return"}, {"Exit On", "Exit Off", "Line Added"},
        {{"Position", GUID_2DVECTOR},
         {"Character Spacing", GUID_INT, "1"},
         {"Scale", GUID_2DVECTOR, "1.0,1.0"},
         {"Alignment", kTextAlignment, "Left"},
         {"Vertical Spacing", GUID_INT, "20"},
         {"Text", GUID_STRING}},
        {}, {{"Font", GUID_SPRITE, nullptr, true}, {nullptr, GUID_STRING}, {nullptr, GUID_VOIDBUF}},
        "BitmapText Display");

    // The one block in these tests with an output parameter: UString goes into the fourth list,
    // while File Error is an output next to Out and not a parameter.
    const ZMBehaviorPrototype *load =
        ZMExpectDeclaredBlock({"Load Unicode String", kThirty[28].guid, nullptr, "Interface/Text", 0x00010000,
                               19, kAuthor, ZMGUID(), 1, 0, 0});
    ASSERT_NE(load, nullptr);
    ZMExpectPrototypeLists(load, {"In"}, {"Out", "File Error"}, {{"File", GUID_STRING}},
                           {{"UString", GUID_UNICODESTRING}}, {}, "Load Unicode String");
}

} // namespace
