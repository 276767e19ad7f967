// The library's blocks' declarations and prototypes against one table.

#include "Transfo3DFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "render/engine/ZMRenderClassIds.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Compares the registered declaration and the prototype of the library's blocks with one
// hand-written table. The test walks the rows, looks both objects up by the row's GUID, checks
// their single values directly and passes the pin and parameter lists to two helpers. The helpers
// take a pointer to the prototype's getter, so the same code serves inputs, outputs and locals.
// Changing a block's name, order of parameters, default text or version means changing its row
// too.
struct Parameter {
    const char *name;
    ZMGUID type;
    const char *defaultText;
    // For the locals and settings.
    int kind = ZM_DECLARED_SETTING;
};

// One row of the table, filled by position, so the order of the fields matters. The fields after
// the callback flag have defaults and can be left off, but a row that sets a later one must also
// spell out those before it: "Play Global Animation" gives category and class to reach its pin
// names.
struct Block {
    const char *name;
    // The key for both lookups. A wrong value here shows up as a missing declaration, not as a
    // mismatch of GUIDs.
    ZMGUID guid;
    const char *description;
    // The version of the declaration. For "Curve Follow" it is 0x10005, the same number its load
    // callback writes into an older block with a timed duration.
    ZMDWORD version;
    ZMDWORD flags;
    ZMDWORD behaviorFlags;
    // The order is part of the contract: the list is compared index by index, and graphs and tests
    // address inputs by number. Swapping two entries with the same type would still break both.
    std::vector<Parameter> inputs;
    std::vector<Parameter> outputs;
    // Holds settings and plain locals together, in the index order of the prototype's local
    // parameters. "Curve Follow" has three locals first, so its "Time Based" is number 3, the
    // index the curve tests use to switch it off.
    std::vector<Parameter> settings;
    // Works both ways: true asks for a callback function, and false asks that there is none.
    bool callback;
    const char *category = "3D Transformations/Basic";
    // The class a target must belong to. Most rows accept a 3D entity, while the curve rows narrow
    // it to a curve or a curve point where the block works on one directly.
    ZM_CLASSID classId = ZMCID_3DENTITY;
    std::vector<const char *> ins = {"In"};
    std::vector<const char *> outs = {"Out"};
};

// These constants and the lists below are copied into the table while it is initialised. Objects
// in one source file are initialised from top to bottom, so they have to stay above kBlocks.
const char *const kConstraint = "3D Transformations/Constraint";
const char *const kCurve = "3D Transformations/Curve";
const char *const kAnimation = "3D Transformations/Animation";
const char *const kPortals = "Optimizations/Portals";
// Shared by the two blocks that play an animation, which differ in the type of the first input. A
// null default is an expectation of its own: "Animation" must have no default text.
const std::vector<Parameter> kPlayInputs = {{"Animation", GUID_ANIMATION, nullptr},
                                            {"Duration", GUID_TIME, "0m 5s 0ms"},
                                            {"Progression Curve", GUID_2DCURVE, nullptr},
                                            {"Loop", GUID_BOOL, "TRUE"}};
// Here "Animation" has the default text "0", where the play blocks have none. The two lists cannot
// share that entry.
const std::vector<Parameter> kStepInputs = {{"Animation", GUID_ANIMATION, "0"},
                                            {"Step", GUID_PERCENTAGE, "0"}};

// The inputs with the object animation's type in place of the animation's.
std::vector<Parameter> OfAnObjectAnimation(std::vector<Parameter> iInputs) {
    // The list comes in by value, so changing its first entry leaves the shared constant as it was
    // for the global animation blocks. The animation must be entry 0, and the list must not be
    // empty.
    iInputs[0].type = GUID_OBJECTANIMATION;
    return iInputs;
}

// Entries that repeat across rows with the same name, type and default are kept once. A block that
// needs another default has to spell out its own entry, or the change would reach each row that
// uses this one.
const Parameter kHierarchy = {"Hierarchy", GUID_BOOL, "TRUE"};
const Parameter kReferential = {"Referential", GUID_3DENTITY, nullptr};
const Parameter kTimeBased = {"Time Based", GUID_BOOL, "TRUE"};

// A plain local has no name, so the expected name is null; the string comparison accepts null only
// against null. The kind tells it apart from a setting, which is what the field holds unless a row
// says otherwise.
Parameter Local(ZMGUID iType, const char *iDefault = nullptr) {
    return {nullptr, iType, iDefault, ZM_DECLARED_LOCAL};
}

// The order of the rows does not matter, since each is looked up by its own GUID. The order inside
// a row's lists does. A block that is not listed here is not checked at all.
const Block kBlocks[] = {
    {"Translate",
     ZMGUID(0x000D000D, 0x000D000D),
     "Translates a 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Translate Vector", GUID_VECTOR, nullptr}, kReferential, kHierarchy},
     {},
     {},
     false},
    {"Set World Matrix",
     ZMGUID(0xAA4AA6F0, 0xDDEFDEF4),
     "Sets the World Matrix of a 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"World Matrix", GUID_MATRIX, nullptr}, kHierarchy},
     {},
     {},
     false},
    {"Set Quaternion Orientation",
     ZMGUID(0x5AE25172, 0x5C781FAA),
     "Sets the orientation of a 3D Entity with a quaternion.",
     0x10000,
     1,
     0x40000,
     {{"Orientation", GUID_QUATERNION, "0:0"}, kHierarchy, kReferential},
     {},
     {},
     false},
    {"Set Position",
     ZMGUID(0xE456E78A, 0x456789AA),
     "Sets the Position of a 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Position", GUID_VECTOR, nullptr}, kReferential, kHierarchy},
     {},
     {},
     false},
    {"Set Parent",
     ZMGUID(0x9D9D9D98, 0x7E7A7F75),
     "Sets the Parent of a 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Parent", GUID_3DENTITY, nullptr}},
     {},
     {},
     false},
    {"Set Orientation",
     ZMGUID(0x625874AA, 0xAA694132),
     "Sets the orientation of a 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Dir", GUID_VECTOR, "0,0,1"},
      {"Up", GUID_VECTOR, "0,1,0"},
      kHierarchy,
      kReferential,
      {"Local Dir", GUID_VECTOR, "0,0,1"},
      {"Local Up", GUID_VECTOR, "0,1,0"}},
     {},
     {},
     false},
    {"Set Local Matrix",
     ZMGUID(0x21F5F30D, 0x08D5A1DB),
     "Sets the Local Matrix of the 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Local Matrix", GUID_MATRIX, nullptr}, kHierarchy},
     {},
     {},
     false},
    {"Set Euler Orientation",
     ZMGUID(0x0C4966D8, 0x6C0C6D14),
     "Sets the orientation of a 3D Entity with Euler angles.",
     0x10000,
     1,
     0x4040000,
     {{"Orientation", GUID_EULERANGLES, nullptr}, kHierarchy, kReferential},
     {},
     {{"Merge Angles Params", GUID_BOOL, "TRUE"}},
     true},
    {"Set Scale",
     ZMGUID(0x7A7A7A7A, 0x7A7A7A7A),
     "Sets the Scale of a 3D Entity.",
     0x10001,
     4,
     0x40000,
     {{"Scale Vector", GUID_VECTOR, "2,2,2"}, kHierarchy},
     {},
     {},
     false},
    {"Rotate Around",
     ZMGUID(0xFDFD999E, 0xDEFEDED8),
     "Rotates a 3D Entity around another object.",
     0x10000,
     1,
     0x40000,
     {{"Axis Of Rotation", GUID_VECTOR, "0,1,0"},
      {"Angle Of Rotation", GUID_ANGLE, "0:2"},
      kReferential,
      {"Keep Orientation", GUID_BOOL, "TRUE"},
      kHierarchy},
     {},
     {},
     false},
    {"Rotate",
     ZMGUID(0xFFFFFFEE, 0xEEFFFFFF),
     "Rotates the 3D Entity.",
     0x10000,
     1,
     0x40000,
     {{"Axis Of Rotation", GUID_VECTOR, "0,1,0"},
      {"Angle Of Rotation", GUID_ANGLE, "0:2"},
      kReferential,
      kHierarchy},
     {},
     {},
     false},
    {"Get Euler Orientation",
     ZMGUID(0x0C4977A8, 0x6C645D14),
     "Gets the orientation of a 3D Entity with Euler angles.",
     0x10000,
     4,
     0x40000,
     {},
     {{"X", GUID_ANGLE, "0:0"}, {"Y", GUID_ANGLE, "0:0"}, {"Z", GUID_ANGLE, "0:0"}},
     {},
     false},
    {"Scale",
     ZMGUID(0x41236987, 0xA54A87A6),
     "Scales the 3D Entity (relatively to its current size or not).",
     0x10000,
     1,
     0x40000,
     {{"Scaling Vector", GUID_VECTOR, "1,1,1"}, kHierarchy, {"Absolute", GUID_BOOL, "FALSE"}},
     {},
     {},
     false},
    {"Add Child",
     ZMGUID(0x45986587, 0x12654556),
     "Adds a child to the 3D Entity's hierarchy",
     0x10000,
     1,
     0x40000,
     {{"Child", GUID_3DENTITY, nullptr}},
     {},
     {},
     false},
    {"Billboard",
     ZMGUID(0x641822B0, 0x15AA42D7),
     "Makes a 3dEntity act like a billboard sprite (with possible constant texture ratio for a face).",
     0x10000,
     1,
     0x40000,
     {{"Face Index", GUID_INT, "-1"},
      {"Local Dir", GUID_VECTOR, "0,0,1"},
      {"Local Up", GUID_VECTOR, "0,1,0"},
      {"Texture Factor", GUID_FLOAT, "1.0f"},
      {"Apply Transformation", GUID_BOOL, "TRUE"},
      {"Scale Instead Of Move", GUID_BOOL, "TRUE"}},
     {{"World Matrix", GUID_MATRIX, nullptr}},
     {},
     false,
     kConstraint},
    {"Mimic",
     ZMGUID(0x12DB7B06, 0x74C514C3),
     "Makes a 3D Entity copy the motion of another one.",
     0x10000,
     1,
     0x40000,
     {{"Object", GUID_3DENTITY, nullptr},
      {"Copy Position", GUID_BOOL, "TRUE"},
      {"Position Speed", GUID_PERCENTAGE, "100"},
      {"Copy Orientation", GUID_BOOL, "TRUE"},
      {"Orientation Speed", GUID_PERCENTAGE, "100"},
      {"Copy Scale", GUID_BOOL, "TRUE"},
      {"Scale Speed", GUID_PERCENTAGE, "100"},
      kHierarchy},
     {},
     {kTimeBased},
     false,
     kConstraint},
    {"Look At Pos",
     ZMGUID(0xEE6E5E6E, 0xE6E6E6E6),
     "OBSOLETE - please see 'Look At' instead.",
     0x10000,
     4,
     0x40000,
     {{"Target Position", GUID_VECTOR, nullptr}, {"Following Speed", GUID_PERCENTAGE, "100"}, kHierarchy},
     {},
     {},
     false,
     kConstraint},
    {"Look At",
     ZMGUID(0x26843971, 0x86249317),
     "Makes a 3D Entity's local Z axis point to a given position.",
     0x10000,
     1,
     0x40000,
     {{"Position", GUID_VECTOR, nullptr},
      kReferential,
      {"Following Speed", GUID_PERCENTAGE, "10"},
      kHierarchy},
     {},
     {kTimeBased, {"Direction", GUID_DIRECTION, "Z"}, {"Roll", GUID_ANGLE, "0:0"}},
     false,
     kConstraint},
    {"Keep At Constant Distance",
     ZMGUID(0xB7E6398A, 0x113C66DD),
     "Selected object will follow another object wherever it goes, keeping the same distance between them.",
     0x10000,
     1,
     0x40000,
     {{"Position", GUID_VECTOR, nullptr},
      kReferential,
      {"Distance", GUID_FLOAT, nullptr},
      {"Attenuation", GUID_FLOAT, "0.0"},
      kHierarchy},
     {},
     {kTimeBased},
     false,
     kConstraint},
    {"Position On Curve",
     ZMGUID(0x676776D0, 0x20D457BD),
     "Places a 3D Entity at a specific position on a 3D Curve.",
     0x10000,
     1,
     0x40000,
     {{"Curve", GUID_CURVE, nullptr},
      {"Progression", GUID_PERCENTAGE, "50"},
      {"Follow", GUID_BOOL, "FALSE"},
      {"Bank", GUID_BOOL, "FALSE"},
      {"Bank Amount", GUID_FLOAT, "1.0"},
      {"Direction", GUID_DIRECTION, "Z"},
      kHierarchy},
     {},
     {Local(GUID_VECTOR, "0,1,0"), {"Roll", GUID_ANGLE, "0:0"}},
     true,
     kCurve},
    {"Set Curve Properties",
     ZMGUID(0x1257EFFA, 0xF7BEC112),
     "Allows to set parameter values of curve",
     0x10000,
     1,
     0x40000,
     {{"Open", GUID_BOOL, nullptr},
      {"Number Of Steps", GUID_INT, nullptr},
      {"Fitting Coef", GUID_FLOAT, nullptr}},
     {},
     {},
     false,
     kCurve,
     ZMCID_CURVE},
    {"Set Control Point Properties",
     ZMGUID(0x1254EFFA, 0xFEBEC112),
     "Allows to set parameter values of a control point",
     0x10000,
     1,
     0x40000,
     {{"Bias", GUID_FLOAT, nullptr},
      {"Tension", GUID_FLOAT, nullptr},
      {"Continuity", GUID_FLOAT, nullptr},
      {"Linear", GUID_BOOL, nullptr}},
     {},
     {},
     false,
     kCurve,
     ZMCID_CURVEPOINT},
    {"Remove Control Point",
     ZMGUID(0x1234EFFA, 0xFFBEC112),
     "Allows to shoot a control point of the curve",
     0x10000,
     1,
     0x40000,
     {{"CurvePoint Object", GUID_CURVEPOINT, nullptr}},
     {},
     {},
     false,
     kCurve,
     ZMCID_CURVE},
    {"Curve Follow",
     ZMGUID(0x00ED010B, 0x00FD010B),
     "Moves a 3D Entity along a path.",
     0x10005,
     1,
     0x4040000,
     {{"Curve to cover", GUID_CURVE, nullptr},
      {"Duration", GUID_TIME, "0m 3s 0ms"},
      {"Progression Curve", GUID_2DCURVE, nullptr},
      kHierarchy},
     {{"Progression", GUID_PERCENTAGE, "0"}, {"Value", GUID_FLOAT, "0"}},
     {Local(GUID_INT, "0"), Local(GUID_FLOAT), Local(GUID_FLOAT), kTimeBased},
     true,
     kCurve,
     ZMCID_3DENTITY,
     {"In", "Loop In"},
     {"Out", "Loop Out"}},
    {"Get Curve Properties",
     ZMGUID(0x1251ADFA, 0xAEBEC002),
     "Allows to get parameter values of curve",
     0x10000,
     1,
     0x40000,
     {},
     {{"Open", GUID_BOOL, nullptr},
      {"Number Of Steps", GUID_INT, nullptr},
      {"Fitting Coef", GUID_FLOAT, nullptr},
      {"Length", GUID_FLOAT, nullptr}},
     {},
     false,
     kCurve,
     ZMCID_CURVE},
    {"Get Control Point Properties",
     ZMGUID(0x1251EFFA, 0xAEBEC112),
     "Allows to get parameter values of a control point",
     0x10000,
     1,
     0x40000,
     {},
     {{"Bias", GUID_FLOAT, nullptr},
      {"Tension", GUID_FLOAT, nullptr},
      {"Continuity", GUID_FLOAT, nullptr},
      {"Linear", GUID_BOOL, nullptr}},
     {},
     false,
     kCurve,
     ZMCID_CURVEPOINT},
    {"Add Control Point",
     ZMGUID(0x1234EEFA, 0xFFAEC112),
     "Allows to extend a curve with a new control point",
     0x10000,
     1,
     0x40000,
     {{"Position", GUID_VECTOR, nullptr}, kReferential, {"Prior Point Index", GUID_INT, "-1"}},
     {{"Curve Point", GUID_CURVEPOINT, nullptr}, {"Percentage", GUID_PERCENTAGE, "0"}},
     {{"Dynamic", GUID_BOOL, "TRUE"}, {"Update Percentage", GUID_BOOL, "FALSE"}},
     false,
     kCurve,
     ZMCID_CURVE},
    {"Move To",
     ZMGUID(0x010D010B, 0x011D010B),
     "Makes a 3D Entity move to a specified position.",
     0x10005,
     1,
     0x4040000,
     {{"Destination Point", GUID_VECTOR, nullptr},
      {"Destination Referential", GUID_3DENTITY, nullptr},
      {"Duration (ms)", GUID_TIME, "0m 3s 0ms"},
      {"Progression Curve", GUID_2DCURVE, nullptr},
      kHierarchy},
     {{"Progression", GUID_PERCENTAGE, "0"}, {"Value", GUID_FLOAT, "0"}},
     {Local(GUID_INT), Local(GUID_FLOAT), Local(GUID_FLOAT), Local(GUID_VECTOR), kTimeBased},
     true,
     "3D Transformations/Movement",
     ZMCID_3DENTITY,
     {"In", "Loop In"},
     {"Out", "Loop Out"}},
    {"Set Global Animation Step",
     ZMGUID(0x7BA27C0A, 0x7BD21DB6),
     "Sets the advancement in percentage of the global animation.",
     0x10000,
     1,
     0,
     kStepInputs,
     {},
     {},
     false,
     kAnimation,
     ZMCID_BEOBJECT},
    {"Set Animation Step Entity",
     ZMGUID(0x14782B1D, 0x52692E21),
     "Sets the advancement in percentage of the character's animation.",
     0x10000,
     1,
     0,
     OfAnObjectAnimation(kStepInputs),
     {},
     {},
     false,
     kAnimation},
    {"Play Global Animation",
     ZMGUID(0x1C9236E1, 0x42F40996),
     "Makes several 3D Entities perform a global animation.",
     0x10000,
     1,
     0,
     kPlayInputs,
     {{"Progression", GUID_PERCENTAGE, nullptr}},
     {Local(GUID_PERCENTAGE)},
     false,
     kAnimation,
     ZMCID_BEOBJECT,
     {"On", "Off"},
     {"One Loop Played"}},
    {"Play Animation 3D Entity",
     ZMGUID(0x64221225, 0x769A143F),
     "Makes a 3D Entity perform an animation.",
     0x10000,
     1,
     0,
     OfAnObjectAnimation(kPlayInputs),
     {{"Progression", GUID_PERCENTAGE, nullptr}},
     {Local(GUID_PERCENTAGE)},
     false,
     kAnimation,
     ZMCID_3DENTITY,
     {"On", "Off"},
     {"One Loop Played"}},
    {"Portal Management",
     ZMGUID(0x55041717, 0x30817370),
     "Automatically hide places which can't be see through visible portals.",
     0x10000,
     1,
     0,
     {{"Debug Cameras", GUID_GROUP, nullptr},
      {"Traversal Depth", GUID_INT, "0"},
      {"TransPlace Objects", GUID_GROUP, nullptr}},
     {{"Current Places", GUID_OBJECTARRAY, nullptr},
      {"Rendered Places", GUID_OBJECTARRAY, nullptr},
      {"Rendered TransPlace Objects", GUID_OBJECTARRAY, nullptr}},
     {{"Automatically Create Portals", GUID_BOOL, nullptr}},
     false,
     kPortals,
     ZMCID_BEOBJECT,
     {"On", "Off"},
     {"Exit On", "Exit Off"}},
    {"Set Portal",
     ZMGUID(0x465C4732, 0x30996468),
     "Defines a 3D Entity as a portal between 2 places.",
     0x10000,
     1,
     0x40000,
     {{"Place 1", GUID_PLACE, nullptr}, {"Place 2", GUID_PLACE, nullptr}, {"Auto Fit", GUID_BOOL, "FALSE"}},
     {},
     {},
     false,
     kPortals},
};

// iGet chooses the list: it points to the prototype's getter for inputs, outputs or locals, and
// iCount must come from the matching count method. A pair that does not match would compare the
// wrong list or read past its end.
void ExpectParameters(const std::vector<Parameter> &iExpected, int iCount,
                      const ZMParameterDeclaration *(ZMBehaviorPrototype::*iGet)(int) const,
                      const ZMBehaviorPrototype *iPrototype, const char *iBlock) {
    // A different count ends this helper at once, which keeps the loop inside both lists. It
    // leaves only the helper: the failure is recorded, and the calling test goes on with its next
    // check.
    ASSERT_EQ(iCount, int(iExpected.size())) << iBlock;
    for (int i = 0; i < iCount; ++i) {
        // The parentheses around the member access are required, because a call binds more tightly
        // than the ->* operator.
        const ZMParameterDeclaration *p = (iPrototype->*iGet)(i);
        EXPECT_STREQ(p->m_Name, iExpected[i].name) << iBlock << " " << i;
        EXPECT_EQ(p->m_Type, iExpected[i].type) << iBlock << " " << iExpected[i].name;
        // A null in the table means that there must be no default text, not that the default is
        // ignored; an empty text would fail. Other defaults are compared letter by letter and not
        // as values, so "1.0f" does not match "1.0".
        if (iExpected[i].defaultText)
            EXPECT_STREQ(p->m_DefaultText, iExpected[i].defaultText) << iBlock << " " << iExpected[i].name;
        else
            EXPECT_EQ(p->m_DefaultText, nullptr) << iBlock << " " << iExpected[i].name;
    }
}

using Transfo3DDeclarations = Transfo3DFixture;

// Does for pin names what ExpectParameters does for parameters, again with a getter passed in so
// that it serves both ins and outs. Pins have nothing but a name to compare, and their order is
// checked as well.
void ExpectPins(const std::vector<const char *> &iExpected, int iCount,
                const char *(ZMBehaviorPrototype::*iName)(int) const, const ZMBehaviorPrototype *iPrototype,
                const char *iBlock) {
    // Stops before the loop if the counts differ, for example when a block with "In" and "Loop In"
    // declares only one of them; otherwise the name getter would be asked for an index beyond the
    // list.
    ASSERT_EQ(iCount, int(iExpected.size())) << iBlock;
    for (int i = 0; i < iCount; ++i)
        EXPECT_STREQ((iPrototype->*iName)(i), iExpected[i]) << iBlock << " " << i;
}

TEST_F(Transfo3DDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : kBlocks) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        // This one stops the whole test, because the checks after it use the pointer; rows behind
        // a missing block are then not examined. The value checks only record a failure, so one
        // run can report several differences across blocks.
        ASSERT_NE(declaration, nullptr) << b.name;
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), b.category) << b.name;
        // The type, the author and the absence of needed managers are the same for each row, so
        // they are written here and not in the table. A block that differed in one of them would
        // need a new field.
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetVersion(), b.version) << b.name;
        // The class given here matches how the blocks behave when run: "Get Curve Properties"
        // declares a curve, and its run on a control point ends in a target error.
        EXPECT_EQ(declaration->GetCompatibleClassId(), b.classId) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << b.name;
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0) << b.name;

        // The prototype is a separate object, found under the same GUID. The declaration carries
        // description, category and author, while the prototype carries pins, parameters and
        // functions, so both have to agree on the name.
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr) << b.name;
        EXPECT_STREQ(prototype->GetName(), b.name);
        // Flags are compared as whole values, not bit by bit. "Set Scale" expects 4 where
        // "Translate" expects 1, and one extra bit set on a prototype is enough to fail.
        EXPECT_EQ(prototype->GetFlags(), b.flags) << b.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags) << b.name;
        EXPECT_NE(prototype->GetFunction(), nullptr) << b.name;
        // The comparison turns the pointer into a yes or no first, so a callback added to a block
        // whose row says false fails just like a missing one.
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback) << b.name;
        // The mask and argument are examined only for blocks that have a callback. The mask must
        // have all 32 bits set, so the callback is registered without filtering any message out.
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
            EXPECT_EQ(prototype->GetCallbackArgument(), 0u);
        }
        // The pins come first and the parameters after them, but the calls do not depend on each
        // other: each fetches its own count, and a failure in one does not keep the next from
        // running.
        ExpectPins(b.ins, prototype->GetInIOCount(), &ZMBehaviorPrototype::GetInIOName, prototype, b.name);
        ExpectPins(b.outs, prototype->GetOutIOCount(), &ZMBehaviorPrototype::GetOutIOName, prototype, b.name);
        ExpectParameters(b.inputs, prototype->GetInParamCount(), &ZMBehaviorPrototype::GetInParamDeclaration,
                         prototype, b.name);
        ExpectParameters(b.outputs, prototype->GetOutParamCount(),
                         &ZMBehaviorPrototype::GetOutParamDeclaration, prototype, b.name);
        // Locals and settings share one index range in the prototype, so one call covers both. It
        // compares name, type and default; what separates a setting from a local is checked in the
        // loop below.
        ExpectParameters(b.settings, prototype->GetLocalParamCount(),
                         &ZMBehaviorPrototype::GetLocalParamDeclaration, prototype, b.name);
        // A wrong count has only ended the helper above, so the two lists may still differ in
        // length here. Taking the smaller one keeps both accesses in range: with 4 locals against
        // 3 expected, indices 0 to 2 are compared. The kind is checked for this list only, which
        // is why inputs and outputs can leave the field at its default.
        for (int i = 0; i < std::min(prototype->GetLocalParamCount(), int(b.settings.size())); ++i)
            EXPECT_EQ(prototype->GetLocalParamDeclaration(i)->m_Kind, b.settings[i].kind)
                << b.name << " " << i;
    }
}

} // namespace
