// The declarations of the full-view, trail, vertex-sprite and curve blocks:
// each block's declaration, prototype record and lists against its table.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

namespace {

// The author identifier that each row of the table expects.
const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);
// The type of the "Render Mode" local of "Render Curve", written out by value here while the other
// parameter types in the table use GUID_ constants.
const ZMGUID kCurveRendering(0x4d236301, 0x5be530bc);

// One row: the block's own record, then its input and output names, its input parameters and its
// locals. An empty list is an expectation as well: "Global Blur" must have no outputs and no
// locals.
struct Expected {
    ZMExpectedBlock block;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<ZMExpectedParameter> inParameters;
    std::vector<ZMExpectedParameter> locals;
};

// The names, descriptions and default texts are expectations about the registered declarations, so
// an unusual spelling has to stay as long as the block has it. "Solid Trail" for instance answers
// on "ExitOn", while "Motion Blur" has "Exit On" with a space. A parameter given without a default
// text leaves that field at the default of ZMExpectedParameter.
const Expected kBlocks[] = {
    {{"Vertex Render", ZMGUID(0xcc030377, 0x897aaaaa),
      "Renders the object with a specific sprite at the vertices positions.", "Visuals/FX", 0x10000, 41,
      kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
     {"On", "Off"},
     {"Out (Loop)"},
     {{"Light Texture", GUID_TEXTURE},
      {"Light Size", GUID_FLOAT, "1.0"},
      {"Enable Fog Influence", GUID_BOOL, "TRUE"}},
     {{"Light Sprite3D", GUID_SPRITE3D},
      {"Light Material", GUID_MATERIAL},
      {"Is Lighting", GUID_BOOL},
      {"Use Vertex Color", GUID_BOOL, "FALSE", true},
      {"Use Vertex Weight", GUID_BOOL, "FALSE", true},
      {"Specific Material", GUID_MATERIAL, nullptr, true}}},
    {{"Motion Blur", ZMGUID(0x06d0b04b, 0x1d4ea106), "Performs a Motion Blur when the 3D Entity is moving.",
      "Visuals/FX", 0x10000, 41, kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     {{"Number of Trails", GUID_INT, "10"}},
     {{"Int and Array of Matrix", GUID_VOIDBUF}, {"Is Bluring", GUID_BOOL}}},
    {{"Global Blur", ZMGUID(0x37f1163d, 0x35ad3e6b), "Apply a global blur on all the objects rendered.",
      "Visuals/FX", 0x10000, 19, kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
     {"On", "Off"},
     {},
     {{"Material", GUID_MATERIAL}},
     {}},
    {{"Planar Filter", ZMGUID(0x00cd320b, 0x32ed010b),
      "Sets an filter color and an additionnal color to recover all the scene.", "Visuals/FX", 0x10000, 19,
      kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     {{"Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
      {"Additional Color", GUID_COLOR, "0, 0, 0, 0"},
      {"Texture", GUID_TEXTURE},
      {"Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
      {"Dest Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
      {"Texture Mag Mode", GUID_FILTERMODE, "Linear"},
      {"Texture Min Mode", GUID_FILTERMODE, "Linear"}},
     {}},
    {{"Solid Trail", ZMGUID(0xd00d010a, 0xe00d010a),
      "Create a Solid Trail following the 3D Entity when it's moving.", "Visuals/FX", 0x10000, 41, kAuthor,
      ZMGUID(), 1, 0, 0xFFFFFFFF},
     {"On", "Off"},
     {"ExitOn", "ExitOff"},
     {{"Width attenuation", GUID_PERCENTAGE, "2"},
      {"Length", GUID_PERCENTAGE, "90"},
      {"Color", GUID_COLOR, "255,0,0,0"},
      {"Frame delay", GUID_INT, "1"},
      {"Texture", GUID_TEXTURE}},
     {{"Object id", GUID_3DENTITY},
      {"First point index", GUID_INT},
      {"Second point index", GUID_INT},
      {"Framedelay count", GUID_INT},
      {"Active", GUID_BOOL}}},
    {{"Render Curve", ZMGUID(0x215c7794, 0x7ac40f5d), nullptr, "Visuals/FX", 0x10000, 43, kAuthor, ZMGUID(),
      1, 0x40000, 0},
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     {{"Material", GUID_MATERIAL},
      {"Size", GUID_2DVECTOR, "1.0,1.0"},
      {"Texture Scale", GUID_2DVECTOR, "1,1"},
      {"Texture Offset", GUID_FLOAT, "0"},
      {"Up", GUID_VECTOR, "0,1,0"},
      {"Tube Lighting", GUID_BOOL, "FALSE"},
      {"Tube Tesselation", GUID_INT, "3"}},
     {{"Render Mode", kCurveRendering, "Cross", true}}},
};

// Registers the library once, then takes the rows one after the other: the declaration is checked
// first and yields the prototype, whose lists are checked next.
TEST(VisualsEffectDeclarations, EachBlockIsDeclaredAsItsTableSays) {
    // The kit has to exist before the first row is looked up, since it is handed the function that
    // registers the declarations.
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    for (const Expected &expected : kBlocks) {
        // Adds the block's name to a failure reported inside the shared check functions, which
        // would otherwise not tell the row.
        SCOPED_TRACE(expected.block.name);
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(expected.block);
        // A missing prototype ends the whole test, so the rows after it go unchecked in that run.
        ASSERT_NE(prototype, nullptr);
        // The empty braces fill a list that Expected has no field for, so the six rows share one
        // expectation there.
        ZMExpectPrototypeLists(prototype, expected.inputs, expected.outputs, expected.inParameters, {},
                               expected.locals, expected.block.name);
    }
}

} // namespace
