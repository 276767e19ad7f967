// The frame, score and show/hide blocks against their declaration table,
// and the library's declaration order.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks what the library registers for its blocks against a table of expected values. A Block is
// one row of it: identity, flags, and the lists of inputs, outputs and parameters, whose order
// matters because running blocks address them by index. ShowHide fills the rows that share one
// shape, while StatisticsOutputs and ScoreLocals build the long lists. The first test compares
// each row with its registered prototype; the second checks the registration order against kOrder
// and uses the rows' names again to prove that those blocks are present.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    bool needsInput;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    ZMDWORD callbackMask;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<ZMExpectedParameter> inParameters;
    std::vector<ZMExpectedParameter> outParameters;
    std::vector<ZMExpectedParameter> locals;
};

// The push order is the output index: 0 is the frame rate, 1 to 8 the times, 9 to 19 the counts of
// the second loop, and 20 to 24 the entries added singly. "Rendering Time", third in its list, is
// therefore output 3. Inserting a name shifts the index of everything after it.
std::vector<ZMExpectedParameter> StatisticsOutputs() {
    std::vector<ZMExpectedParameter> outputs = {{"Frame Rate", GUID_FLOAT}};
    for (const char *name : {"Interface Time", "Processing Time", "Rendering Time",
                             "Parametric operations Time", "Animation Management Time", "IK Management Time",
                             "Total Behavior Time", "Behavior Execution Time"})
        outputs.push_back({name, GUID_TIME});
    // Eleven names fill indexes 9 to 19, so "Faces Drawn" is 14 and "Nb Textures" is 19.
    for (const char *name : {"Active Object Executed", "Behaviors Executed", "Building Block Executed",
                             "Links Parsed", "Links Delayed", "Faces Drawn", "Lines Drawn", "Points Drawn",
                             "Objects Drawn", "Vertices Processed", "Nb Textures"})
        outputs.push_back({name, GUID_INT});
    // Types alternate from here on, so the entries are written one by one: floats at 20, 22 and
    // 24, integers at 21 and 23.
    outputs.push_back({"Textures Size", GUID_FLOAT});
    outputs.push_back({"Nb Sprites", GUID_INT});
    outputs.push_back({"Sprites Size", GUID_FLOAT});
    outputs.push_back({"Total Video Memory", GUID_INT});
    outputs.push_back({"Rendering Buffers Memory", GUID_FLOAT});
    return outputs;
}

// Index 0 is the sprite of zero, 1 to 9 are the sprites for the other digits, and 10 is "Active",
// which starts as FALSE.
std::vector<ZMExpectedParameter> ScoreLocals() {
    std::vector<ZMExpectedParameter> locals = {{"Number 0", GUID_SPRITE, nullptr, true}};
    // These nine entries share one name, so they can be told apart by index alone.
    for (int digit = 1; digit <= 9; ++digit)
        locals.push_back({"DisplayScore", GUID_SPRITE});
    locals.push_back({"Active", GUID_BOOL, "FALSE"});
    return locals;
}

// Callers give what varies between the show and hide rows. The rest is fixed here: one input, one
// output, no output parameters, no locals, a zero callback mask and a null description.
Block ShowHide(const char *iName, ZMGUID iGuid, ZM_CLASSID iClass, ZMDWORD iPrototypeFlags,
               ZMDWORD iBehaviorFlags, std::vector<ZMExpectedParameter> iParameters) {
    // The GUID comparison sets needsInput, which comes out true for "Show Mouse Cursor" and false
    // for the other rows built here. A further row that needs the input manager must be added to
    // that comparison. The values are positional, so a change to the order of Block's fields has
    // to be repeated here.
    return {iName,
            iGuid,
            nullptr,
            "Visuals/Show-Hide",
            0x10000,
            iClass,
            iGuid == ZMGUID(0x16f6368f, 0x506b60fc),
            iPrototypeFlags,
            iBehaviorFlags,
            0,
            {"In"},
            {"Out"},
            iParameters,
            {},
            {}};
}

// Both tests take the rows one at a time, so their order here has no effect; the order of
// registration is held by kOrder instead.
const std::vector<Block> &Blocks() {
    // Built once, on the first call, and shared by later calls, so the reference returned stays
    // valid for both tests.
    static const std::vector<Block> blocks = {
        ShowHide("Hide", ZMGUID(0x31d97d82, 0x78d54d98), 19, 1, 0x40000, {{"Hierarchy", GUID_BOOL, "FALSE"}}),
        ShowHide("Hide Hierarchy", ZMGUID(0x27447f6b, 0x22aa0c59), 19, 1, 0x40000, {}),
        ShowHide("Hide 2D Entity", ZMGUID(0x13579753, 0x13579753), 27, 4, 0x40000, {}),
        ShowHide("Show", ZMGUID(0xa85a213a, 0xef78d52a), 19, 1, 0x40000, {{"Hierarchy", GUID_BOOL, "FALSE"}}),
        ShowHide("Show 2D Entity", ZMGUID(0xababa123, 0x123ababa), 27, 4, 0x40000, {}),
        ShowHide("Show Mouse Cursor", ZMGUID(0x16f6368f, 0x506b60fc), 19, 1, 0,
                 {{"Show", GUID_BOOL, "FALSE"}}),
        {"Display Score",
         ZMGUID(0x0fc45543, 0x55b012c3),
         "Displays a score in 2D.",
         "Visuals/Text",
         0x10000,
         19,
         false,
         4,
         0,
         0xFFFFFFFF,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"X", GUID_INT, "0"}, {"Y", GUID_INT, "0"}, {"Score", GUID_INT, "0"}},
         {},
         ScoreLocals()},
        {"FPS",
         ZMGUID(0xa58a313a, 0xe7f8d32a),
         "Writes the frames per second to its output.",
         "Visuals/Text",
         0x10000,
         19,
         false,
         4,
         0,
         0,
         {"In"},
         {"Out"},
         {},
         {{"Fps", GUID_FLOAT}},
         {}},
        {"Statistics",
         ZMGUID(0x5fb70201, 0x65595af3),
         "Returns the statistics of the system.",
         "Optimizations/System",
         0x10000,
         19,
         false,
         1,
         0,
         0xa00,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {},
         StatisticsOutputs(),
         {{"Frame Rate", GUID_BOOL, "TRUE", true},
          {"General Time", ZM_GENERALTIMESTATISTICS_GUID,
           "Interface,Processing,Rendering,Parametric Operation,Animation Management,IK Management,Total "
           "Behavior,Behavior Execution",
           true},
          {"Behavioral", ZM_BEHAVIORALSTATISTICS_GUID,
           "Active Objects Executed,Behaviors Executed,Building Blocks Executed,Links Parsed,Links Delayed",
           true},
          {"Rendering", ZM_RENDERALSTATISTICS_GUID,
           "Faces Drawn,Lines Drawn,Points Drawn,Objects Drawn,Vertices Processed", true},
          {"Video Memory", ZM_VIDEOMEMORYSTATISTICS_GUID,
           "Nb Textures,Textures Size,Nb Sprites,Sprites Size,Total Video Memory,Rendering Buffers", true}}},
        {"Set Render Options",
         ZMGUID(0x4d586c55, 0x5250236a),
         "Sets the flags of the render context.",
         "World Environments/Global",
         5,
         19,
         false,
         1,
         0,
         0,
         {"In"},
         {"Out"},
         {{"Render Options", GUID_RENDEROPTIONS,
           "Background Sprites,Foreground Sprites,Use Camera Ratio,Clear ZBuffer,Clear Back Buffer,Clear "
           "Stencil "
           "Buffer,Buffer Swapping,Clear Only Viewport"},
          {"Global Shade Mode", GUID_SHADEMODE, "Material Default"},
          {"Use Textures", GUID_BOOL, "TRUE"},
          {"Add Wireframe Layer", GUID_BOOL, "FALSE"}},
         {},
         {}},
    };
    return blocks;
}

// The first test loads the library through this description; the order test passes the
// registration function on directly and needs no kit.
ZMBlockTestModule Module() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

TEST(VisualsFrameDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    // The loop does not name the kit, but it has to outlive the loop so that the module stays
    // loaded while its blocks are looked up.
    ZMBlockTestContext kit({.modules = {Module()}});
    for (const Block &b : Blocks()) {
        // needsInput becomes the input manager's GUID or an empty one. The literal GUID before it
        // is the same for every row, so it is written here and not stored in Block.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, b.description, b.category, b.version, b.compatibleClass,
             ZMGUID(0x5A4F524D, 0x414E454C), b.needsInput ? ZM_INPUTMANAGER_GUID : ZMGUID(), b.prototypeFlags,
             b.behaviorFlags, b.callbackMask});
        // Without a prototype there are no lists to compare. Going on to the next row still checks
        // the remaining blocks.
        if (!prototype)
            continue;
        ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

// The library's whole order; the blocks declared so far keep their places in it.
const char *const kOrder[] = {"Change Sprite Slot",
                              "Display Progression Bar",
                              "Edit 2D Entity",
                              "Set Color Key 2D",
                              "Set Rectangles",
                              "Set 2D Parent",
                              "Set 2D Position",
                              "Set 2D Material",
                              "Blink",
                              "Make Transparent",
                              "Vertex Render",
                              "Motion Blur",
                              "Global Blur",
                              "Planar Filter",
                              "Set Z Buffer",
                              "Set Render Order",
                              "Simple Shadow",
                              "Solid Trail",
                              "Texture Render",
                              "Use Z information",
                              "Planar Reflection",
                              "Planar Shadow",
                              "ShadowCaster",
                              "Render Curve",
                              "Mark System",
                              "Hide",
                              "Hide Hierarchy",
                              "Hide 2D Entity",
                              "Show",
                              "Show 2D Entity",
                              "Show Object Information",
                              "Show Mouse Cursor",
                              "Set 3DSprite Mode",
                              "Sprite Movie Player",
                              "Sprite Multi Angle",
                              "Display Score",
                              "FPS",
                              "Statistics",
                              "Set Render Options"};

// Picks from kOrder the names that are registered, then expects exactly the registered list.
// Registering "Show" before "Hide" would give inOrder as Hide, Show against names as Show, Hide,
// and fail.
TEST(VisualsFrameDeclarations, TheLibraryDeclaresItsBlocksInItsOrder) {
    const std::vector<std::string> names = ZMRegisteredBlockNames(Visuals::RegisterBehaviorDeclarations);
    std::vector<std::string> inOrder;
    for (const char *name : kOrder)
        if (std::find(names.begin(), names.end(), name) != names.end())
            inOrder.push_back(name);
    // This also fails for a registered block that kOrder lacks, or one registered twice, because
    // names is then longer than inOrder. A kOrder entry that is not registered is skipped and
    // passes, which is why presence is checked separately below.
    EXPECT_EQ(names, inOrder);
    // "ShadowCaster" has no row in Blocks(), so the loop below would not notice its absence.
    EXPECT_NE(std::find(names.begin(), names.end(), "ShadowCaster"), names.end());
    for (const Block &b : Blocks())
        EXPECT_NE(std::find(names.begin(), names.end(), b.name), names.end()) << b.name;
}

} // namespace
