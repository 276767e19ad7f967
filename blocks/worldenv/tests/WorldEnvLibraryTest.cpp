// The module's record, its eight declarations against one table in the
// library's order, and each block made by name in a graph.

#include "blocks/worldenv/WorldEnvLibrary.h"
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

// One row of the expected table. The tests read the declaration, the registration order and the
// input parameter count from it, so a change to a block's declaration needs the same change here.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZMDWORD version;
    // Chooses the expected callback mask: all bits set when true, 0 when false.
    bool callback;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    // A null name is a valid entry here: both "Sky Around" rows expect a local without a name.
    std::vector<Parameter> locals;
};

const char *const kBackground = "World Environments/Background";
const char *const kGlobal = "World Environments/Global";

// Puts the six face textures first and the block's own parameters after them. "Sky Around" adds
// three and so expects nine inputs, "Clouds Around" adds six and expects twelve. The face order
// matters, because callers set these inputs by index.
std::vector<Parameter> Cube(std::vector<Parameter> iAfter) {
    std::vector<Parameter> parameters;
    for (const char *name :
         {"Back Texture", "Right Texture", "Front Texture", "Left Texture", "Up Texture", "Down Texture"})
        parameters.push_back({name, GUID_TEXTURE});
    parameters.insert(parameters.end(), iAfter.begin(), iAfter.end());
    return parameters;
}

// Fills in what the plain setter blocks share: one input, one output, no callback and no locals.
// "Set Fog" is written out in full because it differs in version, callback and locals.
Block Setter(const char *iName, ZMGUID iGuid, const char *iDescription, const char *iCategory,
             std::vector<Parameter> iParameters) {
    return {iName, iGuid, iDescription, iCategory, 0x10000, false, {"In"}, {"Out"}, iParameters, {}};
}

const std::vector<Block> &Blocks() {
    // Built on the first call and then shared, so the references handed out stay valid for the
    // whole run. The rows must stay in registration order, since the order test compares their
    // names as a sequence.
    static const std::vector<Block> blocks = {
        Setter("Set Background Image", ZMGUID(0x1254d1ce, 0x001d0a58), "Places a background image.",
               kBackground, {{"Background Texture", GUID_TEXTURE}}),
        Setter("Set Background Material", ZMGUID(0xddccefec, 0xd010c102), "Sets the Background Material",
               kBackground, {{"Background Material", GUID_MATERIAL}}),
        {"Sky Around",
         ZMGUID(0xed453298, 0x01ae789f),
         "Simulates a Sky Effect on the Scene using 6 textures in a cube; This behavior doesn't need loop.",
         kBackground,
         0x10000,
         true,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         Cube({{"Distortion", GUID_PERCENTAGE, "20"},
               {"Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
               {"Additional Color", GUID_COLOR, "0, 0, 0, 0"}}),
         {{nullptr, GUID_VOIDBUF}}},
        {"Clouds Around",
         ZMGUID(0x77c04509, 0x00a36a46),
         "Creates a cloud and fog effect in a scene using a 6 textured cube, colors and a blending mode.",
         kBackground,
         0x10000,
         true,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         Cube({{"Distortion", GUID_PERCENTAGE, "30"},
               {"Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
               {"Additionnal Color", GUID_COLOR, "0, 0, 0, 0"},
               {"Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
               {"Dest Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
               {"Orientation Object", GUID_3DENTITY}}),
         {{"Struct Effect ProjMat", GUID_VOIDBUF}}},
        {"Set Fog",
         ZMGUID(0x151aaaaa, 0xffd5bdbc),
         "Sets the Atmospheric Fog.",
         kGlobal,
         0x20000,
         true,
         {"In"},
         {"Out"},
         {{"Fog Mode", GUID_FOGMODE, "Linear"},
          {"Fog Start", GUID_FLOAT, "30.0"},
          {"Fog End", GUID_FLOAT, "100.0"},
          {"Fog Density", GUID_FLOAT, "1.0"},
          {"Fog Color", GUID_COLOR, "128,128,128,255"}},
         {{"NewVersion", GUID_INT, "0"}}},
        Setter("Set Background Color", ZMGUID(0xf5faaaaa, 0xfdd5bd00), "Sets a background color.",
               kBackground, {{"Background Color", GUID_COLOR, "128,128,128,255"}}),
        Setter("Set Ambient Light Color", ZMGUID(0x136b3f22, 0x0dc12786), "Sets the ambient light color.",
               kGlobal, {{"Color", GUID_COLOR, "15,15,15,255"}}),
        {"Sky Around(CubeMap)",
         ZMGUID(0x01157f66, 0x0af04fd2),
         "Simulates a Sky Effect on the Scene using a cube map texture on a cube; This behavior doesn't need "
         "loop.",
         kBackground,
         0x10000,
         true,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"Cube Map Material", GUID_MATERIAL},
          {"Distance", GUID_FLOAT, "1.0f"},
          {"Distortion", GUID_PERCENTAGE, "20"},
          {"Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
          {"Additional Color", GUID_COLOR, "0, 0, 0, 0"}},
         {{nullptr, GUID_VOIDBUF}}},
    };
    return blocks;
}

ZMBlockTestModule WorldEnvModule() {
    return {"WorldEnv", 1, WorldEnv::ZMGetPluginInfo, WorldEnv::RegisterBehaviorDeclarations};
}

// The index passed in does not select anything: with a count of 1, index 5 still yields the same
// pointer as index 0. The pointer comparison proves it is one record and not an equal copy.
TEST(WorldEnvLibrary, AnyIndexGivesTheOneRecordWithoutCallbacks) {
    ASSERT_EQ(WorldEnv::ZMGetPluginInfoCount(), 1);
    const ZMExpectedRecord expected = {ZMGUID(0x45567f5b, 0x74cd0cc3), "World Environment building blocks",
                                       "World Environments", 4, false};
    EXPECT_EQ(WorldEnv::ZMGetPluginInfo(5), WorldEnv::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*WorldEnv::ZMGetPluginInfo(5), expected);
    EXPECT_EQ(WorldEnv::ZMGetPluginInfo(0)->m_InitInstanceFct, nullptr);
    EXPECT_EQ(WorldEnv::ZMGetPluginInfo(0)->m_ExitInstanceFct, nullptr);
}

TEST(WorldEnvLibrary, EveryBlockIsDeclaredAsItsTableSaysInTheLibrarysOrder) {
    // The context registers the module's declarations first; the lookups in the loop depend on
    // that. No render mode is requested, as only prototypes are examined.
    ZMBlockTestContext kit({.modules = {WorldEnvModule()}});
    std::vector<std::string> order;
    for (const Block &b : Blocks()) {
        // The name is noted before the block is checked, so a block that fails its check still
        // takes its place in the order comparison.
        order.push_back(b.name);
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, b.description, b.category, b.version, 19, ZMGUID(0x5A4F524D, 0x414E454C),
             ZMGUID(0, 0), 1u, 0u, b.callback ? 0xFFFFFFFF : 0});
        // The lists can only be read from a prototype that was found. Skipping a null one lets the
        // loop go on to the remaining rows.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, {}, b.locals, b.name);
    }
    // Comparing whole vectors catches a missing, an extra or a swapped block, which the lookups by
    // name above cannot all do.
    EXPECT_EQ(ZMRegisteredBlockNames(WorldEnv::RegisterBehaviorDeclarations), order);
}

TEST(WorldEnvLibrary, EachBlockIsMadeByNameInAGraph) {
    // Unlike the declaration test, this one makes real blocks, and it gives them a recording
    // render context, so no OpenGL is needed.
    ZMBlockTestContext kit({.modules = {WorldEnvModule()}, .render = ZMBlockTestRender::Recording});
    for (const Block &b : Blocks()) {
        // Each row gets a graph of its own, so no block shares a graph with the one before it.
        ZMBlockGraph graph(kit.Context(), b.name);
        // An assertion that ends the test, because the next lines dereference the block.
        ASSERT_NE(graph.Block(), nullptr) << b.name;
        EXPECT_STREQ(graph.Block()->GetName(), b.name);
        // Checks that the new block received its declared inputs, for example five for "Set Fog"
        // and one for "Set Background Color".
        EXPECT_EQ(graph.Block()->GetInputParameterCount(), int(b.inParameters.size())) << b.name;
    }
}

} // namespace
