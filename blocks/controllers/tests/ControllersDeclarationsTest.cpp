// The library's blocks: their registration order, declarations and
// prototypes against one table.

#include "ControllersFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"

#include <vector>

namespace {

struct Parameter {
    const char *name;
    ZMGUID type;
    const char *defaultText;
};

struct Local {
    Parameter parameter;
    bool setting;
};

struct Block {
    const char *name;
    const char *category;
    ZMGUID guid;
    const char *description;
    ZMDWORD version;
    ZMDWORD behaviorFlags;
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Local> locals;
    bool callback;
};

const ZMGUID GUID_MOUSEEVENT(0x7ABE0373, 0x1C366A1B);
const ZMGUID GUID_JOYAXIS(0x1ED64A6A, 0x5A24059A);
const Parameter kJoystickNumber = {"Joystick Number", GUID_INT, "0"};
const Parameter kAnalogPosition = {"Analog Position", GUID_VECTOR, "0,0,0"};
const Local kSensitivity = {{"Axis Sensitivity", GUID_VECTOR, "0.5,0.5,0.5"}, true};
const Local kBuffer = {{nullptr, GUID_VOIDBUF, nullptr}, false};
const Local kCount = {{nullptr, GUID_INT, "0"}, false};

// In registration order.
const Block kBlocks[] = {
    {"Joystick Controller",
     "Controllers/Joystick",
     ZMGUID(0x0085EBC1, 0x21935422),
     "Sends standard joystick messages to the building block owner.",
     0x10000,
     0x50000,
     {"On", "Off"},
     {},
     {kJoystickNumber},
     {kAnalogPosition},
     {kBuffer, kSensitivity},
     true},
    {"Joystick Mapper",
     "Controllers/Joystick",
     ZMGUID(0x03ED1BEA, 0x25692ECC),
     "Binds specific messages to joystick commands.",
     0x10000,
     0xD0000,
     {"On", "Off"},
     {},
     {kJoystickNumber},
     {kAnalogPosition},
     {kBuffer, kCount, kSensitivity},
     true},
    {"Joystick Waiter",
     "Controllers/Joystick",
     ZMGUID(0x012D010B, 0x013D010B),
     "Activates different outputs according to Joystick commands.",
     0x20000,
     0x2000000,
     {"On", "Off"},
     {"Joystick Idle", "Axis X Moved", "Axis Y Moved"},
     {kJoystickNumber},
     {kAnalogPosition,
      {"Rotation", GUID_VECTOR, "0,0,0"},
      {"Sliders", GUID_2DVECTOR, "0,0"},
      {"Point Of View", GUID_ANGLE, nullptr}},
     {{{"Axis Sensitivity", GUID_VECTOR, "0.5,0.1,0.5"}, true},
      {{"Axis Outputs", GUID_JOYAXIS, "Axis X,Axis Y"}, true},
      {{"Button Outputs", GUID_FILTER, "1"}, true},
      {{"Relative Moves", GUID_JOYAXIS, "Slider 1,Slider 2,POV"}, true}},
     true},
    {"Key Event",
     "Controllers/Keyboard",
     ZMGUID(0x1AF2274B, 0x6B8C1524),
     "Activates one output when a specific key is pressed and a different output when the released.",
     0x10000,
     0x200,
     {"On", "Off"},
     {"Pressed", "Released"},
     {{"Key Waited", GUID_KEY, nullptr}},
     {{"Key State", GUID_BOOL, nullptr}},
     {},
     true},
    {"Key Waiter",
     "Controllers/Keyboard",
     ZMGUID(0x016D010B, 0x017D010B),
     "Waits for a key to be pressed.",
     0x10000,
     0xC000000,
     {"In"},
     {"Out"},
     {{"Key", GUID_KEY, nullptr}},
     {},
     {{{"Wait For Any Key", GUID_BOOL, "FALSE"}, true}},
     true},
    {"Keyboard Controller",
     "Controllers/Keyboard",
     ZMGUID(0x43F1D000, 0x1A2B3C4D),
     "Emulates joystick messages using the keyboard.",
     0x10000,
     0x50000,
     {"On", "Off"},
     {},
     {},
     {},
     {{{"Messages", GUID_VOIDBUF, nullptr}, false}},
     true},
    {"Keyboard Mapper",
     "Controllers/Keyboard",
     ZMGUID(0x053B2BDE, 0x2F8F1D74),
     "Binds specific messages to keyboard keys.",
     0x10000,
     0xD0000,
     {"On", "Off"},
     {},
     {},
     {},
     {kBuffer, kCount},
     true},
    {"Switch On Key",
     "Controllers/Keyboard",
     ZMGUID(0x1F49612E, 0x6CD63DE0),
     "Activates the appropriate output when receiving a Key.",
     0x10000,
     0x4000100,
     {"On", "Off"},
     {"Out 0", "Out 1"},
     {{"Key 0", GUID_KEY, nullptr}, {"Key 1", GUID_KEY, nullptr}},
     {},
     {},
     true},
    {"Input String",
     "Controllers/Keyboard",
     ZMGUID(0x693E7E4B, 0x100104C4),
     "Captures text entered by user.",
     0x10000,
     0,
     {"On", "Off"},
     {"On", "Off", "Updated String"},
     {{"Reset String", GUID_STRING, nullptr}, {"End Key", GUID_KEY, nullptr}},
     {{"String", GUID_STRING, nullptr}, {"Key", GUID_KEY, nullptr}},
     {{{"Max Size", GUID_INT, "512"}, true},
      {{"Keyboard Repetition", GUID_BOOL, "TRUE"}, true},
      {{"Multiline", GUID_BOOL, "FALSE"}, true},
      {{"Disable Keyboard Section", ZMGUID(0x7A4347DD, 0x59A82CCE), "0"}, true},
      {{"Use Caret", GUID_BOOL, "FALSE"}, true},
      kCount,
      {{nullptr, GUID_STRING, nullptr}, false},
      {{nullptr, GUID_BOOL, "FALSE"}, false}},
     true},
    {"Get Mouse Position",
     "Controllers/Mouse",
     ZMGUID(0x5B1F1381, 0x5C640372),
     "Gets the position of the mouse.",
     0x10000,
     0,
     {"In"},
     {"Out"},
     {},
     {{"X", GUID_INT, "0"}, {"Y", GUID_INT, "0"}, {"Position", GUID_2DVECTOR, nullptr}},
     {{{"Windowed Mode", GUID_BOOL, "FALSE"}, true}},
     false},
    {"Get Mouse Displacement",
     "Controllers/Mouse",
     ZMGUID(0x32D26C84, 0x3C741F89),
     "Gets the mouse relative movement.",
     0x10000,
     0,
     {"In"},
     {"Out"},
     {},
     {{"X", GUID_INT, "0"}, {"Y", GUID_INT, "0"}, {"Displacement Vector", GUID_2DVECTOR, nullptr}},
     {},
     false},
    {"Mouse Waiter",
     "Controllers/Mouse",
     ZMGUID(0x014D010B, 0x015D010B),
     "Activates different outputs according to mouse actions.",
     0x10000,
     0xB000000,
     {"On", "Off"},
     {"Move", "Left Button Down", "Left Button Up", "Right Button Down", "Right Button Up",
      "Middle Button Down", "Middle Button Up", "Roll Received"},
     {},
     {{"Mouse Position", GUID_2DVECTOR, nullptr},
      {"Wheel Direction", GUID_FLOAT, "0"},
      {"Left Button", GUID_BOOL, "FALSE"},
      {"Middle Button", GUID_BOOL, "FALSE"},
      {"Right Button", GUID_BOOL, "FALSE"},
      {"Mouse Buttons Swapped", GUID_BOOL, "FALSE"}},
     {{{"Stay Active", GUID_BOOL, "TRUE"}, true},
      {{"Outputs", GUID_MOUSEEVENT,
        "Move,Left Button Down,Left Button Up,Right Button Down,Right Button Up,Middle Button Down,Middle "
        "Button "
        "Up,Roll Received"},
       true},
      {{"Notify Only if Action Inside 3D Window", GUID_BOOL, "FALSE"}, true},
      {{"Notify Mouse Buttons Swapping", GUID_BOOL, "FALSE"}, true}},
     true},
};

void ExpectText(const char *iActual, const char *iExpected, const std::string &iWhere) {
    if (iExpected)
        EXPECT_STREQ(iActual, iExpected) << iWhere;
    else
        EXPECT_TRUE(!iActual || !*iActual) << iWhere;
}

void ExpectParameter(const ZMParameterDeclaration *iActual, const Parameter &iExpected,
                     const std::string &iWhere) {
    ExpectText(iActual->m_Name, iExpected.name, iWhere);
    EXPECT_EQ(iActual->m_Type, iExpected.type) << iWhere;
    ExpectText(iActual->m_DefaultText, iExpected.defaultText, iWhere + " default");
}

void ExpectPins(const ZMBehaviorPrototype *iPrototype, const Block &iBlock) {
    ASSERT_EQ(iPrototype->GetInIOCount(), int(iBlock.inputs.size())) << iBlock.name;
    for (int i = 0; i < iPrototype->GetInIOCount(); ++i)
        EXPECT_STREQ(iPrototype->GetInIOName(i), iBlock.inputs[i]) << iBlock.name;
    ASSERT_EQ(iPrototype->GetOutIOCount(), int(iBlock.outputs.size())) << iBlock.name;
    for (int i = 0; i < iPrototype->GetOutIOCount(); ++i)
        EXPECT_STREQ(iPrototype->GetOutIOName(i), iBlock.outputs[i]) << iBlock.name;
    ASSERT_EQ(iPrototype->GetInParamCount(), int(iBlock.inParameters.size())) << iBlock.name;
    for (int i = 0; i < iPrototype->GetInParamCount(); ++i)
        ExpectParameter(iPrototype->GetInParamDeclaration(i), iBlock.inParameters[i],
                        std::string(iBlock.name) + " in " + std::to_string(i));
    ASSERT_EQ(iPrototype->GetOutParamCount(), int(iBlock.outParameters.size())) << iBlock.name;
    for (int i = 0; i < iPrototype->GetOutParamCount(); ++i)
        ExpectParameter(iPrototype->GetOutParamDeclaration(i), iBlock.outParameters[i],
                        std::string(iBlock.name) + " out " + std::to_string(i));
    ASSERT_EQ(iPrototype->GetLocalParamCount(), int(iBlock.locals.size())) << iBlock.name;
    for (int i = 0; i < iPrototype->GetLocalParamCount(); ++i) {
        const ZMParameterDeclaration *local = iPrototype->GetLocalParamDeclaration(i);
        const std::string where = std::string(iBlock.name) + " local " + std::to_string(i);
        ExpectParameter(local, iBlock.locals[i].parameter, where);
        EXPECT_EQ(local->m_Kind, iBlock.locals[i].setting ? ZM_DECLARED_SETTING : ZM_DECLARED_LOCAL) << where;
    }
}

TEST(ControllersDeclarations, TheBlocksAreRegisteredInTheirOrder) {
    XObjectDeclarationArray declarations;
    Controllers::RegisterBehaviorDeclarations(&declarations);
    ASSERT_EQ(declarations.Size(), int(std::size(kBlocks)));
    for (int i = 0; i < declarations.Size(); ++i)
        EXPECT_STREQ(declarations[i]->GetName(), kBlocks[i].name) << i;
    for (int i = 0; i < declarations.Size(); ++i)
        delete declarations[i];
}

using ControllersDeclarationsFixture = ControllersFixture;

TEST_F(ControllersDeclarationsFixture, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : kBlocks) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), b.category) << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), b.version) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), ZMCID_BEOBJECT) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        ASSERT_EQ(declaration->GetManagerNeededCount(), 1) << b.name;
        EXPECT_EQ(declaration->GetManagerNeeded(0), ZMGUID(0xF787C904, 0)) << b.name;

        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_STREQ(prototype->GetName(), b.name);
        EXPECT_EQ(prototype->GetFlags(), 1u) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        EXPECT_NE(prototype->GetFunction(), nullptr) << b.name;
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback) << b.name;
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu) << b.name;
            EXPECT_EQ(prototype->GetCallbackArgument(), 0u) << b.name;
        }
        ExpectPins(prototype, b);
    }
}

} // namespace
