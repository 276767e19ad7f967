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

struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZMDWORD version;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // Null for none.
    const ZMGUID *neededManager;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Parameter> locals;
    bool callback;
};

const ZMGUID kFloorManager(0x420936F9, 0);
const Parameter kBuffer = {nullptr, GUID_VOIDBUF};
const Parameter kVector = {nullptr, GUID_VECTOR};
const Parameter kFloat = {nullptr, GUID_FLOAT};
const Parameter kCurrentPercentage = {"Current Percentage", GUID_PERCENTAGE, "0"};

std::vector<Parameter> Animations(std::initializer_list<const char *> iNames) {
    std::vector<Parameter> parameters;
    for (const char *name : iNames)
        parameters.push_back({name, GUID_ANIMATION});
    return parameters;
}

// In registration order.
const std::vector<Block> &Blocks() {
    static const std::vector<Block> blocks = {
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
    return blocks;
}

TEST(CharacterDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    CharacterKit kit;
    for (const Block &b : Blocks()) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), "Characters/Movement") << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), b.version) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), 40) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0, 0)) << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        ASSERT_EQ(declaration->GetManagerNeededCount(), b.neededManager ? 1 : 0) << b.name;
        if (b.neededManager) {
            EXPECT_EQ(declaration->GetManagerNeeded(0), *b.neededManager) << b.name;
        }

        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_STREQ(prototype->GetName(), b.name);
        EXPECT_EQ(prototype->GetFlags(), b.prototypeFlags) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        EXPECT_NE(prototype->GetFunction(), nullptr) << b.name;
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback) << b.name;
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu) << b.name;
            EXPECT_EQ(prototype->GetCallbackArgument(), 0u) << b.name;
        }
        EXPECT_EQ(ZMPrototypePins(prototype->GetInIOCount(), &ZMBehaviorPrototype::GetInIOName, prototype),
                  b.inputs)
            << b.name;
        EXPECT_EQ(ZMPrototypePins(prototype->GetOutIOCount(), &ZMBehaviorPrototype::GetOutIOName, prototype),
                  b.outputs)
            << b.name;
        ZMExpectPrototypeParameters(b.inParameters, prototype->GetInParamCount(),
                                    &ZMBehaviorPrototype::GetInParamDeclaration, prototype, b.name);
        ZMExpectPrototypeParameters(b.outParameters, prototype->GetOutParamCount(),
                                    &ZMBehaviorPrototype::GetOutParamDeclaration, prototype, b.name);
        ZMExpectPrototypeParameters(b.locals, prototype->GetLocalParamCount(),
                                    &ZMBehaviorPrototype::GetLocalParamDeclaration, prototype, b.name);
    }
}

TEST(CharacterDeclarations, TheLibraryRegistersItsBlocksInItsOrder) {
    const std::vector<std::string> names = ZMRegisteredBlockNames(Character::RegisterBehaviorDeclarations);
    std::vector<std::string> expected;
    for (const Block &b : Blocks())
        expected.push_back(b.name);
    EXPECT_EQ(names, expected);
}

} // namespace
