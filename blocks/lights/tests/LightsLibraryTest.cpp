// The module's record, its eleven declarations against one table in the
// library's order, and each block made by name in a graph.

#include "blocks/lights/LightsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// Checks the Lights library against one static table, where an entry is a block's expected
// prototype and the table's order is the expected order of registration. The first test calls the
// plugin functions directly. The other two load the module into a fresh test context and walk the
// table, one comparing declarations, the other making the blocks by name. A block added to the
// library therefore needs its entry at the matching place in the table.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *category;
    ZMDWORD version;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // Becomes an expected value in the declaration test: 0xFFFFFFFF when true, 0 when false.
    bool callback;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    // A local may have a null name, as the first one of "Light Color Progression" does.
    std::vector<Parameter> locals;
};

// Fills in what the nine setters have in common, so that their entries give just the name, GUID,
// prototype flags and parameters. The braces fill Block by position, so a field added or moved
// there must be followed here and in the two entries written out in full.
Block Setter(const char *iName, ZMGUID iGuid, ZMDWORD iFlags, std::vector<Parameter> iParameters) {
    return {iName, iGuid, "Lights/Basic", 0x10000, iFlags, 0x40000, false, {"In"}, {"Out"}, iParameters, {}};
}

// Built on the first call and shared by reference afterwards, so both tests read the same entries.
const std::vector<Block> &Blocks() {
    static const std::vector<Block> blocks = {
        Setter("Set Light Attenuation", ZMGUID(0xd63d004d, 0xd54d8100), 1,
               {{"Constant Attenuation", GUID_FLOAT, "1.0"},
                {"Linear Attenuation", GUID_FLOAT, "0.0"},
                {"Quadratic Attenuation", GUID_FLOAT, "0.0"}}),
        Setter("Spot Light Properties", ZMGUID(0x01ed010b, 0x01fd010b), 1,
               {{"Fall Off", GUID_ANGLE, "0:50"},
                {"Fall Off Shape", GUID_FLOAT, "1"},
                {"Hot Spot", GUID_ANGLE, "0:40"}}),
        Setter("Set Light Color", ZMGUID(0x32115590, 0x78951230), 1,
               {{"Color", GUID_COLOR, "255,255,255,255"}}),
        Setter("Set Light Range", ZMGUID(0x22252552, 0x00200020), 1, {{"Range", GUID_FLOAT, "50"}}),
        Setter("Set Light Target", ZMGUID(0x02580258, 0x02580258), 1, {{"Target", GUID_3DENTITY}}),
        Setter("Set Light Type", ZMGUID(0x32165a2f, 0x70000000), 1, {{"Light Type", GUID_LIGHTTYPE, "Spot"}}),
        Setter("Set Linear Attenuation", ZMGUID(0x45895551, 0x59486677), 4,
               {{"Linear Attenuation", GUID_FLOAT, "0.0"}}),
        Setter("Set Quadratic Attenuation", ZMGUID(0x0a0e0f18, 0x7a01ef09), 4,
               {{"Quadratic Attenuation", GUID_FLOAT, "0.0"}}),
        Setter("Set Specular Flag", ZMGUID(0x1ae11f1a, 0x1a1e1f11), 1,
               {{"Specular Highlight", GUID_BOOL, "TRUE"}}),
        {"Light Sprite",
         ZMGUID(0x4def3319, 0x075b5cc8),
         "Lights/FX",
         0x10000,
         1,
         0,
         true,
         {"On", "Off"},
         {"Out (Loop)"},
         {{"Texture", GUID_TEXTURE}, {"Size Scale", GUID_PERCENTAGE, "100"}},
         {{nullptr, GUID_VOIDBUF}}},
        {"Light Color Progression",
         ZMGUID(0x20171e01, 0x234a1b62),
         "Lights/FX",
         0x10005,
         4,
         0x40000,
         true,
         {"In", "Loop In"},
         {"Out", "Loop Out"},
         {{"Duration", GUID_TIME, "0m 0s 100ms"},
          {"Progression Curve", GUID_2DCURVE},
          {"Start Color", GUID_COLOR, "0,0,0,255"},
          {"End Color", GUID_COLOR, "255,255,255,255"}},
         {{nullptr, GUID_INT, "0"}, {"Time Based", GUID_BOOL, "TRUE", true}}},
    };
    return blocks;
}

ZMBlockTestModule LightsModule() {
    return {"Lights", 1, Lights::ZMGetPluginInfo, Lights::RegisterBehaviorDeclarations};
}

// Index 5 lies past the single record, yet the accessor must return the very pointer it returns
// for 0. The comparison is between addresses, not contents.
TEST(LightsLibrary, AnyIndexGivesTheOneRecordWithoutCallbacks) {
    ASSERT_EQ(Lights::ZMGetPluginInfoCount(), 1);
    EXPECT_EQ(Lights::ZMGetPluginInfo(5), Lights::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*Lights::ZMGetPluginInfo(5),
                         {ZMGUID(0x3cec69ec, 0x194e1b23), "Light building blocks", "Lights", 4, false});
    EXPECT_EQ(Lights::ZMGetPluginInfo(0)->m_InitInstanceFct, nullptr);
    EXPECT_EQ(Lights::ZMGetPluginInfo(0)->m_ExitInstanceFct, nullptr);
}

// The names are gathered during the walk and compared with the registered ones at the end.
TEST(LightsLibrary, EveryBlockIsDeclaredAsItsTableSaysInTheLibrarysOrder) {
    ZMBlockTestContext kit({.modules = {LightsModule()}});
    std::vector<std::string> order;
    for (const Block &b : Blocks()) {
        order.push_back(b.name);
        // The null, the 38 and the two literal GUIDs are expected alike of all the blocks; the
        // rest comes from the entry.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, nullptr, b.category, b.version, 38, ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(0, 0),
             b.prototypeFlags, b.behaviorFlags, b.callback ? 0xFFFFFFFF : 0});
        // Without a prototype the lists cannot be compared, but the loop goes on, so one missing
        // block does not hide the state of the next ones.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, {}, b.locals, b.name);
    }
    // Comparing whole lists also catches a block that is registered but has no entry, or one
    // registered twice.
    EXPECT_EQ(ZMRegisteredBlockNames(Lights::RegisterBehaviorDeclarations), order);
}

TEST(LightsLibrary, EachBlockIsMadeByNameInAGraph) {
    ZMBlockTestContext kit({.modules = {LightsModule()}});
    for (const Block &b : Blocks()) {
        // A new graph for each entry, gone before the next one is made; the context outlives them
        // all.
        ZMBlockGraph graph(kit.Context(), b.name);
        // Ends the whole test on null, since the lines below dereference the block.
        ASSERT_NE(graph.Block(), nullptr) << b.name;
        EXPECT_STREQ(graph.Block()->GetName(), b.name);
        // "Light Color Progression" must show 4 inputs here, "Set Light Range" 1.
        EXPECT_EQ(graph.Block()->GetInputParameterCount(), int(b.inParameters.size())) << b.name;
    }
}

} // namespace
