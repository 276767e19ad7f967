// The pins and parameters of each block the library declares, against its
// table.

#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;
using Pins = std::vector<std::string>;

// A row of the expectation table: a block's name, then its pins and parameters. The test registers
// the library, takes the block names in the order they come back and holds name i against row i,
// then hands the lists of the row to the checker. Only outParameters and locals have a default, so
// a row may stop after its input parameters. A row with locals but no output parameters must still
// write an empty list in between, as "Texture Sine" does, or its locals would be read as outputs.
struct Prototype {
    const char *name;
    Pins inputs;
    Pins outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters = {};
    std::vector<Parameter> locals = {};
};

// The pin lists of the usual block with one way in and one way out. Rows copy them, so a block
// with other pins, such as "Set Transparent" with its "Set" and "UnSet", spells out its own list
// instead of changing these.
const Pins kIn = {"In"};
const Pins kOut = {"Out"};
// Shared by "Cylindrical Mapping" and "Spherical Mapping", so an edit here changes what is
// expected of both. "Planar Mapping" keeps a list of its own because it has no "Wrap Correction".
// An entry without a third value, like "Mapping Referential", states no default.
const std::vector<Parameter> kRoundMapping = {{"Channel", GUID_INT, "-1"},
                                              {"Mapping Referential", GUID_3DENTITY},
                                              {"UV Tile", GUID_2DVECTOR, "1.0,1.0"},
                                              {"Wrap Correction", GUID_BOOL, "TRUE"}};

// Builds the table on the first call and returns the same vector from then on, so a reference to a
// row stays valid for the whole run. The order of the rows is part of the expectation: a new block
// needs its row at the position where the library registers it, not simply at the end.
const std::vector<Prototype> &Prototypes() {
    // Each row reads name, input pins, output pins, input parameters, output parameters, locals.
    // The input parameters also fix the indices other tests use: "Duration", "Loop", "Starting
    // Slot" and "Ending Slot" of "Movie Player" are inputs 0 to 3, so reordering them in the
    // library breaks those tests too.
    static const std::vector<Prototype> prototypes = {
        {"Movie Player",
         {"On", "Off"},
         {"Synchro Out", "One Loop Played"},
         {{"Duration", GUID_TIME, "0m 5s 0ms"},
          {"Loop", GUID_BOOL, "TRUE"},
          {"Starting Slot", GUID_INT, "0"},
          {"Ending Slot", GUID_INT, "0"}},
         {{"Current Slot", GUID_INT}},
         {{nullptr, GUID_FLOAT}}},
        {"Texture Scroller",
         kIn,
         kOut,
         {{"Scroll Vector", GUID_2DVECTOR, "0.1,0.1"}, {"Channel", GUID_INT, "-1"}}},
        {"Texture Sine",
         kIn,
         kOut,
         {{"X Amplitude", GUID_FLOAT, "0.1"},
          {"Y Amplitude", GUID_FLOAT, "0.1"},
          {"Velocity", GUID_FLOAT, "1"},
          {"Channel", GUID_INT, "-1"}},
         {},
         {{nullptr, GUID_VOIDBUF}, {nullptr, GUID_FLOAT, "0.0"}}},
        {"Set Current Slot", kIn, kOut, {{"Slot Index", GUID_INT, "0"}}},
        {"Set Ambient", kIn, kOut, {{"Ambient Color", GUID_COLOR, "0,0,0,255"}}},
        {"Set Color Key",
         kIn,
         kOut,
         {{"Translucent Color", GUID_COLOR, "0,0,0,0"}, {"Transparent", GUID_BOOL, "TRUE"}}},
        {"Set Dest Blend", kIn, kOut, {{"Blending Mode", GUID_BLENDFACTOR, "Zero"}}},
        {"Set Blend Modes",
         kIn,
         kOut,
         {{"Blend", GUID_BOOL, "TRUE"},
          {"Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
          {"Destination Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
          {"Texture Blend", GUID_BLENDMODE, "Modulate"}}},
        {"Set Diffuse",
         kIn,
         kOut,
         {{"Diffuse Color", GUID_COLOR, "255,255,255,255"}, {"Keep Alpha Component", GUID_BOOL, "TRUE"}}},
        {"Set Emissive", kIn, kOut, {{"Emissive Color", GUID_COLOR, "0,0,0,255"}}},
        {"Set Fill Mode", kIn, kOut, {{"Fill Mode", GUID_FILLMODE, "WireFrame"}}},
        {"Set Lighting Mode", kIn, kOut, {{"Lighting Mode", GUID_LITMODE, "Prelit"}}},
        {"Set Material", kIn, kOut, {{"Material", GUID_MATERIAL}, {"Material to replace", GUID_MATERIAL}}},
        {"Set Material 3DSprite", kIn, kOut, {{"Material", GUID_MATERIAL}}},
        {"Set Specular Power", kIn, kOut, {{"Power", GUID_FLOAT, "0.0"}}},
        {"Set Prelit Color",
         kIn,
         kOut,
         {{"Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
          {"Additional Color", GUID_COLOR, "0, 0, 0, 0"}}},
        {"Set Shade Mode", kIn, kOut, {{"ShadeMode", GUID_SHADEMODE, "Flat"}}},
        {"Set Specular",
         kIn,
         kOut,
         {{"Specular Color", GUID_COLOR, "0,0,0,255"}, {"Specular Power", GUID_FLOAT, "1.0"}}},
        {"Set Src Blend", kIn, kOut, {{"Blending Mode", GUID_BLENDFACTOR, "One"}}},
        {"Set Texture",
         kIn,
         kOut,
         {{"Texture", GUID_TEXTURE},
          {"Perspective Correct", GUID_BOOL, "TRUE"},
          {"Address Mode", GUID_ADDRESSMODE, "Wrap"}}},
        {"Set Texture Mag", kIn, kOut, {{"Mode", GUID_FILTERMODE, "Linear"}}},
        {"Set Texture Min", kIn, kOut, {{"Mode", GUID_FILTERMODE, "Linear"}}},
        {"Set Transparent", {"Set", "UnSet"}, kOut, {}},
        {"Set Both Sided", kIn, kOut, {{"Both sided", GUID_BOOL, "TRUE"}}},
        {"Set Wrap Mode", kIn, kOut, {{"Wrap Mode", GUID_WRAPMODE, "None"}}},
        {"Set Material Z Buffer",
         kIn,
         kOut,
         {{"Z Buffer Write", GUID_BOOL, "TRUE"}, {"Z Compare Function", GUID_ZFUNC, "Less Equal"}}},
        {"Set Alpha Test",
         kIn,
         kOut,
         {{"Alpha Test Enable", GUID_BOOL, "TRUE"},
          {"Alpha Test Function", GUID_ZFUNC, "Greater Equal"},
          {"Alpha Reference Value", GUID_INT, "0"}}},
        {"Activate Channel", kIn, kOut, {{"Channel", GUID_INT, "0"}, {"Activate", GUID_BOOL, "FALSE"}}},
        {"Add Channel", kIn, kOut, {{"Material", GUID_MATERIAL}}, {{"Channel", GUID_INT}}},
        {"Remove Channel", kIn, kOut, {{"Channel", GUID_INT, "-1"}, {"Material", GUID_MATERIAL}}},
        {"Set Channel Dest Blend",
         kIn,
         kOut,
         {{"Channel", GUID_INT, "0"}, {"Blending Mode", GUID_BLENDFACTOR, "Inverse Source Alpha"}}},
        {"Set Channel Material", kIn, kOut, {{"Channel", GUID_INT, "0"}, {"Material", GUID_MATERIAL}}},
        {"Set Channel Src Blend",
         kIn,
         kOut,
         {{"Channel", GUID_INT, "0"}, {"Blending Mode", GUID_BLENDFACTOR, "Source Alpha"}}},
        {"Write In Texture",
         kIn,
         kOut,
         {{"UV", GUID_2DVECTOR},
          {"Color", GUID_COLOR},
          {"Size", GUID_INT, "1"},
          {"Pen Texture", GUID_TEXTURE},
          {"Write Mode", MATERIALS_WRITE_MODE_GUID}}},
        {"Set MipMap Level", kIn, kOut, {{"Use MipMapping", GUID_BOOL, "TRUE"}}},
        {"Change Texture Size", kIn, kOut, {{"Size", GUID_2DVECTOR, "64,64"}, {"Clear", GUID_BOOL, "FALSE"}}},
        {"Change Texture Video Format",
         kIn,
         {"Success", "Failed"},
         {{"Desired Video Format", MATERIALS_TEXTURE_VIDEO_FORMAT_GUID}}},
        {"Environment Mapping",
         kIn,
         kOut,
         {{"Channel", GUID_INT, "-1"},
          {"Options", MATERIALS_MAPPING_OPTIONS_GUID, "Use Ref Orientation"},
          {"Projection Ref", GUID_3DENTITY}}},
        {"Planar Mapping",
         kIn,
         kOut,
         {{"Channel", GUID_INT, "-1"},
          {"Mapping Referential", GUID_3DENTITY},
          {"UV Tile", GUID_2DVECTOR, "1,1"}},
         {},
         {{"Exclude Faces", GUID_BOOL, "FALSE", true}}},
        {"Cylindrical Mapping", kIn, kOut, kRoundMapping},
        {"Spherical Mapping", kIn, kOut, kRoundMapping},
        {"Screen Mapping",
         kIn,
         kOut,
         {{"Channel", GUID_INT, "-1"},
          {"Screen UVs", GUID_RECT, "(0.0,0.0),(1.0,1.0)"},
          {"Rotation", GUID_ANGLE}},
         {},
         {{"Disable Perspective Correction", GUID_BOOL, "FALSE", true}}},
        {"Copy Mapping",
         kIn,
         kOut,
         {{"Dest Channel", GUID_INT, "-1"},
          {"Src Mesh", GUID_MESH},
          {"Src Channel", GUID_INT, "-1"},
          {"UV Tile", GUID_2DVECTOR, "1,1"}}},
        {"Set MipMap Texture",
         kIn,
         kOut,
         {{"Full Size Texture", GUID_TEXTURE}, {"Size/2 Texture", GUID_TEXTURE}}},
    };
    return prototypes;
}

using MaterialsPrototypesTest = MaterialsFixture;

// Walks the registered names and the table side by side. For each name it goes from the
// declaration to its GUID and from the GUID to the prototype, so a block that is registered but
// cannot be found by name or GUID fails as well as one with wrong lists.
TEST_F(MaterialsPrototypesTest, EachBlockHasThePinsAndParametersOfTheTable) {
    // The names come from the library's own registration function, not from the table, which is
    // how a block without a row is noticed.
    const std::vector<std::string> names = ZMRegisteredBlockNames(Materials::RegisterBehaviorDeclarations);
    // Must stop the test on a mismatch: the loop runs to names.size() and indexes the table with
    // the same i, so a shorter table would be read past its end. A longer one would leave its last
    // rows unchecked.
    ASSERT_EQ(names.size(), Prototypes().size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Prototype &expected = Prototypes()[i];
        // The left side is a std::string, so this compares the characters and not two pointers. It
        // is fatal because one missing or misplaced row shifts those after it, and each of them
        // would then report a difference that is not its own.
        ASSERT_EQ(names[i], expected.name);
        ZMObjectDeclaration *declaration = FindDeclaration(expected.name);
        // Fatal because the next line dereferences the declaration. The name goes into the message
        // since the loop sets no trace that would tell which block failed.
        ASSERT_NE(declaration, nullptr) << expected.name;
        const ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(declaration->GetGuid());
        ASSERT_NE(prototype, nullptr) << expected.name;
        // A row that leaves out its output parameters or locals passes empty lists here. The name
        // goes along as the last argument to identify the block.
        ZMExpectPrototypeLists(prototype, expected.inputs, expected.outputs, expected.inParameters,
                               expected.outParameters, expected.locals, expected.name);
    }
}

} // namespace
