// The sixteen blocks' declarations and prototypes against one table, and
// the order the library registers them in.

#include "CamerasFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// What one block has to declare, and what its prototype has to contain. Blocks() builds one of
// these per block, through Orbit and OneShot where blocks share most of their values. The first
// test holds each entry against the library and the second one uses the order of the entries. The
// entries are filled by position, so a member added or moved here means changing both helpers and
// the entries written out in full.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZMDWORD version;
    // A class number, compared as it stands: 35 for the blocks that need a target camera's
    // features or Dolly, 34 and 33 for others, and 19 for "Get Current Camera".
    ZM_CLASSID compatibleClass;
    // True when the declaration has to name the input manager as required; false stands for a GUID
    // of zeros.
    bool needsInput;
    ZMDWORD behaviorFlags;
    // Names in index order. The other tests fire inputs and read outputs by number, so the order
    // counts as much as the names.
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    // Locals and settings share one list and one numbering; a setting is marked by a fourth value
    // of true.
    std::vector<Parameter> locals;
    // 0: no callback.
    ZMDWORD callbackMask = 0;
};

const ZMGUID kProjectionMode(0x1EE22148, 0x602C1CA1);
// Created, loaded, settings edited.
constexpr ZMDWORD kOrbitMask = 0x40 | 0x200 | 0x800;

// The first list is taken by value and extended, so the shared constants passed in stay as they
// are.
template <class T> std::vector<T> Join(std::vector<T> iFirst, const std::vector<T> &iSecond) {
    iFirst.insert(iFirst.end(), iSecond.begin(), iSecond.end());
    return iFirst;
}

// The eleven inputs common to the four orbit blocks that Orbit() builds; "Camera Orbit" has a
// single input and does not use them. CameraOrbitTest.cpp relies on the zoom speed of 40: at 20 ms
// a frame it gives the 0.8 expected there.
const std::vector<Parameter> kOrbitInputs = {{"Target Position", GUID_VECTOR},
                                             {"Target Referential", GUID_3DENTITY},
                                             {"Move Speed", GUID_ANGLE, "0:100"},
                                             {"Return Speed", GUID_ANGLE, "0:200"},
                                             {"Min Horizontal", GUID_ANGLE, "0:-180"},
                                             {"Max Horizontal", GUID_ANGLE, "0:180"},
                                             {"Min Vertical", GUID_ANGLE, "0:-180"},
                                             {"Max Vertical", GUID_ANGLE, "0:180"},
                                             {"Zoom Speed", GUID_FLOAT, "40"},
                                             {"Zoom Min", GUID_FLOAT, "-40"},
                                             {"Zoom Max", GUID_FLOAT, "10"}};
// The first five locals of those same four blocks. "Limits" and "Returns" are settings; the other
// three are state the block keeps between frames. What a block adds of its own starts at index 5.
const std::vector<Parameter> kOrbitLocals = {{"Initial Angles & Radius", GUID_VECTOR},
                                             {"Rotation Angles & Radius", GUID_VECTOR},
                                             {"Stopping", GUID_BOOL, "TRUE"},
                                             {"Limits", GUID_BOOL, "TRUE", true},
                                             {"Returns", GUID_BOOL, "TRUE", true}};
// Also used by "Camera Color Filter", which is switched on and off in the same way.
const std::vector<std::string> kOnOff = {"On", "Off"};
const std::vector<std::string> kExitOnOff = {"Exit On", "Exit Off"};

// Fills in what the four blocks share and leaves open the name, GUID, description, flags and
// whatever each of them adds to the common lists.
Block Orbit(const char *iName, ZMGUID iGuid, const char *iDescription, ZMDWORD iFlags,
            std::vector<std::string> iInputs, std::vector<std::string> iOutputs,
            std::vector<Parameter> iLocals) {
    // The additions go behind the common entries, so "On" stays 0 and "Off" 1 in all four. The
    // mouse block's "Resume" thus becomes input 2, and the generic block's six moves take 2 to 7.
    // The input manager is required even by the generic block, which CameraOrbitTest.cpp shows
    // running without one.
    return {iName,
            iGuid,
            iDescription,
            "Cameras/Movement",
            0x10000,
            33,
            true,
            iFlags,
            Join(kOnOff, iInputs),
            Join(kExitOnOff, iOutputs),
            kOrbitInputs,
            {},
            Join(kOrbitLocals, iLocals),
            kOrbitMask};
}

// For blocks that do their work in a single activation: one "In", one "Out", no locals and no need
// for the input manager. Outputs and flags come last with defaults, because "Get Current Camera"
// alone passes its own.
Block OneShot(const char *iName, ZMGUID iGuid, const char *iDescription, const char *iCategory,
              ZMDWORD iVersion, ZM_CLASSID iClass, std::vector<Parameter> iInputs,
              std::vector<Parameter> iOutputs = {}, ZMDWORD iFlags = 0x40000) {
    // The callback mask is left out and falls back to 0, so these blocks are expected to have no
    // callback.
    return {iName,  iGuid,  iDescription, iCategory, iVersion, iClass, false,
            iFlags, {"In"}, {"Out"},      iInputs,   iOutputs, {}};
}

// A key is a setting and not an input, hence the true at the end; the default is given as the
// key's name.
Parameter Key(const char *iName, const char *iDefault) {
    return {iName, GUID_KEY, iDefault, true};
}

// The order of the entries is part of the expectation, since the second test compares it with the
// order of registration. A new block has to be inserted at the place where the library registers
// it.
const std::vector<Block> &Blocks() {
    // Built on the first call and kept from then on, so the returned reference stays valid and
    // both tests read the same table. By that time the shared lists above have been set up.
    static const std::vector<Block> blocks = {
        OneShot("Dolly", ZMGUID(0xB98B83BB, 0x87787878),
                "Keeps the projection plane at the same position while translating the camera on its Z local "
                "axis.",
                "Cameras/Basic", 0x10000, 35,
                {{"Translation Value", GUID_FLOAT, "1.0"}, {"Hierarchy", GUID_BOOL, "TRUE"}}),
        OneShot("Orthographic Zoom", ZMGUID(0x0A125555, 0x0EEE5488),
                "Emulates a zoom when the viewing mode is orthographic.", "Cameras/Basic", 0x20000, 34,
                {{"Zoom", GUID_FLOAT, "1"}}),
        OneShot("Set Camera Target", ZMGUID(0x74123741, 0x4563FFFF),
                "Makes a 3D Entity be the target of a camera.", "Cameras/Basic", 0x20000, 35,
                {{"Target", GUID_3DENTITY}}),
        OneShot("Set Clipping Planes", ZMGUID(0x652316A2, 0x01AA09A9),
                "Sets the near and the far clipping plane of a camera.", "Cameras/Basic", 0x10000, 34,
                {{"Near Clip", GUID_FLOAT, "0.1"}, {"Far Clip", GUID_FLOAT, "200"}}),
        OneShot("Set FOV", ZMGUID(0xAAAACCCC, 0xAAAACCCC), "Sets the Field Of View of the camera",
                "Cameras/Basic", 0x10000, 34, {{"Angle", GUID_ANGLE, "0:50"}}),
        OneShot("Set Projection", ZMGUID(0xE444E666, 0x4EEE6EEE), "Sets the Projection Type of the Camera.",
                "Cameras/Basic", 0x10000, 34, {{"Projection Type", kProjectionMode, "Orthographic"}}),
        OneShot("Set Zoom", ZMGUID(0x40540A0D, 0x000AAAAA),
                "Sets the Zoom (or Lens) of a perspective camera (millimeter).", "Cameras/Basic", 0x10000, 34,
                {{"Focal Length (mm)", GUID_FLOAT, "50"}}),
        {"Camera Color Filter",
         ZMGUID(0x00CD010B, 0x00DD010B),
         "Adds a color filter to the Camera.",
         "Cameras/FX",
         0x10000,
         34,
         false,
         0x40000,
         kOnOff,
         kExitOnOff,
         {{"Filter Color", GUID_COLOR, "255,0,0,0"},
          {"Density", GUID_PERCENTAGE, "20"},
          {"Hard Light", GUID_BOOL, "FALSE"}},
         {},
         {}},
        {"Vertigo",
         ZMGUID(0xB00D010A, 0xC00D010A),
         "Creates a 'Vertigo' effect on the Camera.",
         "Cameras/FX",
         0x10000,
         34,
         false,
         0x40000,
         {"In", "Loop In"},
         {"Out", "Loop Out"},
         {{"Focal Point", GUID_3DENTITY},
          {"Number of Frames", GUID_INT, "100"},
          {"Forward", GUID_BOOL, "TRUE"},
          {"Distortion Amount", GUID_PERCENTAGE, "50"},
          {"Progression Curve", GUID_2DCURVE}},
         {},
         {{"", GUID_INT}, {"", GUID_FLOAT}, {"", GUID_FLOAT}, {"", GUID_FLOAT}, {"", GUID_VECTOR}}},
        OneShot("Get Current Camera", ZMGUID(0x368F22B1, 0x222957E4),
                "States the current camera in the active scene.", "Cameras/Montage", 0x10000, 19, {},
                {{"Current Camera", GUID_CAMERA}}, 0),
        OneShot("Set As Active Camera", ZMGUID(0x368F0AB1, 0x2D8957E4),
                "Tells the camera to be the active one.", "Cameras/Montage", 0x10000, 34, {}),
        {"Camera Orbit",
         ZMGUID(0x777D999E, 0xDEF777D8),
         "Makes a Camera orbit round a 3D Entity.",
         "Cameras/Movement",
         0x10000,
         33,
         true,
         0x40000,
         {"In"},
         {"Out"},
         {{"Target", GUID_3DENTITY}},
         {{"Distance", GUID_FLOAT}},
         {Key("Key Zoom In", "Numpad -"), Key("Key Zoom Out", "Numpad +"), Key("Key Rotate Up", "Up Arrow"),
          Key("Key Rotate Down", "Down Arrow"), Key("Key Rotate Left", "Left Arrow"),
          Key("Key Rotate Right", "Right Arrow"), Key("Key Speed x2", "Right Shift")}},
        Orbit("Keyboard Camera Orbit", ZMGUID(0x07610F4D, 0x69747B9D),
              "Makes a Camera orbit round a 3D Entity using keyboard with limited angles.", 0x40000, {}, {},
              {Key("Key Rotate Left", "Left Arrow"), Key("Key Rotate Right", "Right Arrow"),
               Key("Key Rotate Up", "Up Arrow"), Key("Key Rotate Down", "Down Arrow"),
               Key("Key Zoom In", "PREVIOUS"), Key("Key Zoom Out", "NEXT")}),
        Orbit("Mouse Camera Orbit", ZMGUID(0x2356342F, 0x9542674F),
              "Makes a Camera orbit round a 3D Entity using Mouse.", 0x3040000, {"Resume"}, {"Exit Resume"},
              {}),
        Orbit("Joystick Camera Orbit", ZMGUID(0x400F0E6F, 0x72822162),
              "Makes a Camera orbit round a 3D Entity using Joystick.", 0x40000, {}, {},
              {{"Joystick Number", GUID_INT, "0", true},
               {"Zoom In Button", GUID_INT, "1", true},
               {"Zoom Out Button", GUID_INT, "2", true},
               {"Inverse Up / Down", GUID_BOOL, "FALSE", true},
               {"Threshold", GUID_FLOAT, "0.1", true}}),
        Orbit("Generic Camera Orbit", ZMGUID(0x104D0913, 0x766563DD),
              "Makes a Camera orbit round a 3D Entity using input activation.", 0x40000,
              {"Move Left", "Move Right", "Move Up", "Move Down", "Zoom In", "Zoom Out"}, {},
              {{"Returning", GUID_BOOL, "FALSE"}}),
    };
    return blocks;
}

using CamerasDeclarations = CamerasFixture;

TEST_F(CamerasDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : Blocks()) {
        // The members are handed over in the order the check's own structure expects. The GUID
        // written out here and the 1u are the same for all sixteen blocks, which is why the table
        // has no members for them.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, b.description, b.category, b.version, b.compatibleClass,
             ZMGUID(0x5A4F524D, 0x414E454C), b.needsInput ? ZM_INPUTMANAGER_GUID : ZMGUID(0, 0), 1u,
             b.behaviorFlags, b.callbackMask});
        // Without a prototype there are no lists to compare. Going on with the next entry lets one
        // run report every block that fails.
        if (!prototype)
            continue;
        // The name goes along as a label, so a failure inside the loop can be traced to its block.
        ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

TEST_F(CamerasDeclarations, TheLibraryRegistersItsBlocksInItsOrder) {
    // Takes the library's registration function itself and gives back the names in the order it
    // registers them.
    const std::vector<std::string> names = ZMRegisteredBlockNames(Cameras::RegisterBehaviorDeclarations);
    std::vector<std::string> expected;
    for (const Block &b : Blocks())
        expected.push_back(b.name);
    // Comparing whole lists also catches a block that is missing, registered twice or not in the
    // table, which the first test, going from the table to the library, could not see in full.
    EXPECT_EQ(names, expected);
}

} // namespace
