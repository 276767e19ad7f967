/*
 * Checks how the Grids module registers itself, using three tests that each load it into a fresh
 * block test context. One test follows the module's parameter types through load and exit, one
 * calls the string to layer type operation directly, and one compares the declared blocks with a
 * table of expected values. The tables near the top hold the expectations, so a change to a
 * block's declaration or its parameters has to be matched there.
 */
#include "blocks/grids/GridsLibrary.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridsSquareBlocks.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The 2 agrees with the plugin record count that the first test asserts. Each test passes this
// same description to its context.
const ZMBlockTestModule kGrids{"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations};

// These types must exist while the module is loaded and be gone once its modules have exited.
const ZMExpectedType kExitTypes[] = {
    {"Heuristic (distance calculation method)", ZMGUID(0x72604f23, 0x05fe7f0f),
     ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN,
     "Euclidian Distance=1,Manhattan Distance=2,Squared Euclidian Distance=3,Optimized Euclidian Distance=4"},
    {"Follow Mode", ZMGUID(0x083e512e, 0x351c7933), ZM_PARAMETERTYPE_ENUMS,
     "Step Follow=1,Simple Follow=2,Delayed Follow=3,Smooth Follow=4"},
};

// These types must still be registered after the modules exit, so they are checked twice, before
// and after.
const ZMExpectedType kKeptTypes[] = {
    {"Path Type", ZMGUID(0x3e7f7035, 0x7835401f), ZM_PARAMETERTYPE_ENUMS,
     "Path ID =1,List of Point=2,Curve =3"},
    {"Layer Square Type", ZMGUID(0x454d7d88, 0x210e3f33), ZM_PARAMETERTYPE_ENUMS, "Integer=1,Linker=2"},
    {"Linker", ZMGUID(0x16a90c1b, 0x740d0f12), ZM_PARAMETERTYPE_ENUMS,
     "None=0,Start=1,End=2,Start/End=3,Door=4"},
};

TEST(GridsLibrary, ItsRecordsMakeTheManagerAndItsTypes) {
    // An assertion rather than an expectation, because the next checks dereference records 0 and
    // 1.
    ASSERT_EQ(Grids::ZMGetPluginInfoCount(), 2);
    ZMExpectPluginRecord(*Grids::ZMGetPluginInfo(0), {ZMGUID(0x2d854713, 0x52771d50), "Grids Building Blocks",
                                                      "Grids Building Blocks", 4, false});
    ZMExpectPluginRecord(*Grids::ZMGetPluginInfo(1),
                         {ZMGUID(0x7f004791, 0), "Grids/PathFinding Manager", "Grid Manager", 3, true});
    ZMBlockTestContext kit({.modules = {kGrids}});
    ASSERT_NE(GridsGetManager(&kit.Context()), nullptr);
    // The pointer is fetched once and used again after ExitModules, so the parameter manager has
    // to outlive the module.
    ZMParameterManager *types = kit.Context().GetParameterManager();
    ZMExpectParameterTypes(types, kExitTypes);
    ZMExpectParameterTypes(types, kKeptTypes);
    kit.ExitModules();
    ZMExpectNoParameterTypes(types, kExitTypes);
    ZMExpectParameterTypes(types, kKeptTypes);
}

TEST(GridsLibrary, GetLayerByNameGivesTheLayerTypeOfItsText) {
    ZMBlockTestContext kit({.modules = {kGrids}});
    ZMContext &context = kit.Context();
    // An operation is found by its own GUID together with its result and operand types. GUID_NONE
    // stands for the absent second operand, which is why the call below passes nullptr there.
    ZMParameterOperationFunction function = context.GetParameterManager()->GetOperationFunction(
        ZMGUID(0x470c4e6c, 0x144748b6), GUID_LAYERTYPE, GUID_STRING, GUID_NONE);
    ASSERT_NE(function, nullptr);
    ZMParameterOut *result =
        static_cast<ZMParameterOut *>(context.CreateObject(ZMCID_PARAMETEROUT, "Result"));
    result->SetGUID(GUID_LAYERTYPE);
    ZMParameterLocal *text =
        static_cast<ZMParameterLocal *>(context.CreateObject(ZMCID_PARAMETERLOCAL, "Text"));
    text->SetGUID(GUID_STRING);
    ZMParameterIn *operand = static_cast<ZMParameterIn *>(context.CreateObject(ZMCID_PARAMETERIN, "Operand"));
    operand->SetGUID(GUID_STRING);
    // The same result parameter serves each call. Starting type at -1 keeps a read that writes
    // nothing from passing as layer type 0.
    const auto layerOf = [&](ZMParameterIn *iOperand) {
        int type = -1;
        function(&context, result, iOperand, nullptr);
        result->GetValue(&type);
        return type;
    };
    EXPECT_EQ(layerOf(operand), 0) << "no source";
    operand->SetDirectSource(text);
    // Only the default name is a known layer type here, so "Water" yields 0. The size passed
    // includes the terminating null: 6 bytes for "Water".
    for (const auto &[name, type] : {std::pair{"- default -", 1}, std::pair{"Water", 0}}) {
        text->SetValue(name, static_cast<int>(std::strlen(name)) + 1);
        EXPECT_EQ(layerOf(operand), type) << name;
    }
}

// Rows that end after the locals take the default category and version. A row that needs another
// version must spell out its category too, as Layer Slider does.
struct Row {
    const char *name;
    ZMGUID guid;
    ZM_CLASSID compatible;
    ZMDWORD behaviorFlags;
    int inputs, outputs, inParameters, outParameters, locals;
    const char *category = "Grids/Basic";
    ZMDWORD version = 0x10000;
};

// The order is part of the expectation: row i is compared with declaration i.
const Row kRows[] = {
    {"Fill Layer", {0x513344bb, 0x6b943d9f}, 19, 0, 1, 1, 2, 0, 0},
    {"Get Square From 3D Pos", {0x00a376e0, 0x326609e6}, 19, 0, 1, 1, 3, 1, 0},
    {"Get Pos From Value", {0x670616ad, 0x2a5c54ac}, 19, 0, 2, 2, 3, 2, 1},
    {"Layer Slider", {0x7bac6da2, 0x1cbe76ed}, 33, 0x4040200, 2, 2, 2, 0, 4, "Grids/Basic", 0x20000},
    {"Set Grid Priority", {0x74412551, 0x6146504c}, 50, 0x40000, 1, 1, 1, 0, 0},
    {"Set Square From 3D Pos", {0x73a67252, 0x1d5b39c1}, 19, 0, 1, 1, 4, 0, 0},
    {"Switch If Square", {0x254074c1, 0x22c0397e}, 19, 0xE000200, 1, 2, 3, 1, 0},
    {"3D Entity Fill", {0x672f0997, 0x563644cc}, 19, 0, 1, 1, 4, 0, 1},
    {"Grid Path Init", {0x74d12456, 0x6f481719}, 19, 0x200, 1, 2, 1, 0, 0, "Grids/Path Finding"},
    {"Grid Path Solver",
     {0x17e75566, 0x0c5625a6},
     33,
     0x8040000,
     2,
     2,
     12,
     2,
     2,
     "Grids/Path Finding",
     0x20000},
    {"Character Grid Path Follow",
     {0x6d0a6dd3, 0x43765df4},
     40,
     0x50000,
     3,
     4,
     11,
     2,
     1,
     "Grids/Path Finding"},
};
constexpr int kBlockCount = sizeof(kRows) / sizeof(kRows[0]);

TEST(GridsLibrary, TheBlocksAreDeclaredInOrder) {
    XObjectDeclarationArray declarations;
    // This call fills a local array instead of going through a context, so the test deletes the
    // declarations itself.
    Grids::RegisterBehaviorDeclarations(&declarations);
    // Stops the test on a different count, since the loop indexes both the array and the table up
    // to kBlockCount.
    ASSERT_EQ(declarations.Size(), kBlockCount);
    for (int i = 0; i < kBlockCount; ++i) {
        EXPECT_STREQ(declarations[i]->GetName(), kRows[i].name) << i;
        EXPECT_EQ(declarations[i]->GetGuid(), kRows[i].guid) << kRows[i].name;
        delete declarations[i];
    }
    // From here on the declarations are looked up by GUID, as registered by loading the module.
    ZMBlockTestContext kit({.modules = {kGrids}});
    for (const Row &row : kRows) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(row.guid);
        ASSERT_NE(declaration, nullptr) << row.name;
        EXPECT_STREQ(declaration->GetCategory(), row.category) << row.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), row.compatible) << row.name;
        EXPECT_EQ(declaration->GetType(), 4) << row.name;
        EXPECT_EQ(declaration->GetVersion(), row.version) << row.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << row.name;
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(row.guid);
        ASSERT_NE(prototype, nullptr) << row.name;
        EXPECT_EQ(prototype->GetFlags(), 1u) << row.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), row.behaviorFlags) << row.name;
        // The counts describe a newly made block, before a setting or callback has changed its
        // inputs or outputs.
        ZMBehavior *block = ZMNewBlock(kit.Context(), row.guid);
        ASSERT_NE(block, nullptr) << row.name;
        EXPECT_EQ(block->GetInputCount(), row.inputs) << row.name;
        EXPECT_EQ(block->GetOutputCount(), row.outputs) << row.name;
        EXPECT_EQ(block->GetInputParameterCount(), row.inParameters) << row.name;
        EXPECT_EQ(block->GetOutputParameterCount(), row.outParameters) << row.name;
        EXPECT_EQ(block->GetLocalParameterCount(), row.locals) << row.name;
    }
}

} // namespace
