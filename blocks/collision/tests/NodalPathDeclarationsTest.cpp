// The nodal-path blocks' declarations and prototypes against one table.

#include "FloorBlocksFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// One row of the table, filled by position, so the order of the fields matters. inputs and outputs
// are the activation pins, while the parameter lists carry data. The defaulted fields stand last
// so that most rows can stop early.
struct Block {
    const char *name;
    ZMGUID guid;
    ZM_CLASSID compatibleClass;
    ZMDWORD behaviorFlags;
    bool callback;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters = {};
    std::vector<Parameter> locals = {};
    // A row that needs a different author or function flag must also spell out the lists before
    // it. Character Go To Node does so to give an all-zero author.
    ZMGUID author = ZMGUID(0x5A4F524D, 0x414E454C);
    bool function = true;
};

// First input parameter of the blocks that work on an existing network, which is why the block
// tests put the group at index 0. Create Nodal Path lacks it because it works on the group it is
// attached to.
const Parameter kNodalPath = {"Nodal Path", GUID_GROUP};
const std::vector<std::string> kIn = {"In"};
const std::vector<std::string> kOut = {"Out"};
const std::vector<std::string> kFound = {"Path Found", "No Path Found"};

const std::vector<Block> &Blocks() {
    // Built once, on the first call. That happens when a test runs, after the constants above have
    // been set up. The position of a parameter in its list is the index that graphs and tests use:
    // Debug Display is local 3, the number the display test passes to SetSetting, and the state
    // chunk is local 2.
    static const std::vector<Block> blocks = {
        {"Activate Link",
         ZMGUID(0x51df79d8, 0x294163a3),
         ZMCID_BEOBJECT,
         0,
         false,
         kIn,
         kOut,
         {kNodalPath,
          {"Start Node", GUID_3DENTITY},
          {"End Node", GUID_3DENTITY},
          {"Activate", GUID_BOOL, "FALSE"},
          {"Two Way", GUID_BOOL, "FALSE"}}},
        {"Activate Node",
         ZMGUID(0x092a4e59, 0x4009769c),
         ZMCID_BEOBJECT,
         0,
         false,
         kIn,
         kOut,
         {kNodalPath, {"Node", GUID_3DENTITY}, {"Activate", GUID_BOOL, "FALSE"}}},
        {"Create Nodal Path",
         ZMGUID(0x435b3d9c, 0x3a8e41f6),
         ZMCID_GROUP,
         0x80000,
         true,
         {},
         {},
         {},
         {},
         {{nullptr, GUID_VOIDBUF},
          {nullptr, GUID_NONE},
          {nullptr, GUID_STATECHUNK},
          {"Debug Display", GUID_BOOL, "FALSE", true}},
         ZMGUID(0x5A4F524D, 0x414E454C),
         false},
        {"Entity Find Nodal Path",
         ZMGUID(0x170a5187, 0x42f10a3a),
         ZMCID_3DENTITY,
         0x40000,
         true,
         kIn,
         kFound,
         {kNodalPath, {"Goal Object", GUID_3DENTITY}},
         {{"Object List", GUID_GROUP}}},
        {"Find Curved Nodal Path",
         ZMGUID(0x72542b8a, 0x6fe901c7),
         ZMCID_BEOBJECT,
         0,
         true,
         kIn,
         kFound,
         {kNodalPath,
          {"Start Node", GUID_3DENTITY},
          {"Goal Node", GUID_3DENTITY},
          {"Fitting Coef", GUID_PERCENTAGE}},
         {{"Curve", GUID_CURVE}},
         {{nullptr, GUID_GROUP}}},
        {"Find Path",
         ZMGUID(0x078c60de, 0x6c744614),
         ZMCID_BEOBJECT,
         0,
         true,
         kIn,
         kFound,
         {kNodalPath, {"Start Object", GUID_3DENTITY}, {"Goal Object", GUID_3DENTITY}},
         {{"Object List", GUID_GROUP}}},
        {"Character Go To Node",
         ZMGUID(0x4c710f65, 0x32ed4ea6),
         ZMCID_CHARACTER,
         0x40000,
         true,
         {"In", "Loop In", "Stop"},
         {"Arrived", "Can't Go", "Loop Out"},
         {kNodalPath,
          {"Goal Node", GUID_3DENTITY},
          {"Guard Distance", GUID_FLOAT, "1"},
          {"Character Direction", GUID_DIRECTION, "X"},
          {"Limit Angle", GUID_ANGLE, "0:70"},
          {"Mark Occupation", GUID_BOOL, "FALSE"}},
         {},
         {{nullptr, GUID_VOIDBUF},
          {nullptr, GUID_3DENTITY},
          {nullptr, GUID_3DENTITY},
          {"Turn With Messages", GUID_BOOL, "TRUE", true},
          {"Rotation Speed", GUID_PERCENTAGE, "100", true}},
         ZMGUID(0, 0)},
        {"Update Nodal Path",
         ZMGUID(0x21647449, 0x51126c00),
         ZMCID_BEOBJECT,
         0,
         false,
         kIn,
         kOut,
         {kNodalPath}},
    };
    return blocks;
}

using NodalPathDeclarations = FloorBlocksFixture;

TEST_F(NodalPathDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : Blocks()) {
        // The callback flag turns into the expected mask: all bits set for a block with a
        // callback, 0 for one without. Blocks are looked up from the table, so a block that is
        // declared but not listed here is not noticed.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, nullptr, "3D Transformations/Nodal Path", 0x10000, b.compatibleClass, b.author,
             ZMGUID(), 1, b.behaviorFlags, b.callback ? 0xFFFFFFFFu : 0u, b.function});
        // Without a prototype there are no lists to compare. Going on to the next row instead of
        // returning lets one run report the failures of the remaining blocks as well.
        if (!prototype)
            continue;
        // Compares pins and parameters with the row. A block with a matching declaration can still
        // be built with a parameter in the wrong place, which would shift the indices that saved
        // graphs and the other tests use.
        ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

} // namespace
