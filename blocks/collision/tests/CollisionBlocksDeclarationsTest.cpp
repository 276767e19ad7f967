// The obstacle, intersection, detection, prevention, influence, slider and
// keep-on-floor blocks' declarations and prototypes against one table, and
// the order the library registers all its blocks in.

#include "CollisionBlocksFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

struct Block {
    const char *name;
    // The order test below keeps its own copy of this value and of the name and category, so a
    // block that changes any of the three has to be changed in both tables.
    ZMGUID guid;
    const char *category;
    // The rows give 0x20000 for Multi Collision Detection and Avoid Obstacles and 0x10000 for the
    // others.
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    // None when zero.
    ZMGUID neededManager;
    // Two neighbouring fields of the same type, so values swapped in a row still compile. The rows
    // use 1 or 4 for this one and 0 or 0x40000 for behaviorFlags, which makes a swap easy to spot
    // by eye.
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // Inputs come before outputs in a row, and both are plain string lists, so only the position
    // tells them apart.
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // The last field without a default. A block with no input parameters writes {} here, as Add
    // Obstacle does.
    std::vector<Parameter> inParameters;
    // From here on the fields have defaults, so a row may stop early, as Prevent Collision does
    // after its input parameters. A row that needs a later field must still fill the ones before
    // it: Character Keep On Floor writes {} for its input parameters, output parameters and locals
    // to get to callback.
    std::vector<Parameter> outParameters = {};
    // In the rows, a local with a name carries true as its fourth value, while one without a name
    // has nullptr in place of the name and leaves the fourth value out.
    std::vector<Parameter> locals = {};
    // Widened to a 32-bit mask when the row is checked: true becomes 0xFFFFFFFF and false becomes
    // 0.
    bool callback = false;
    // The five keep-on-floor rows override this default. Because the field is last, they have to
    // spell out callback too, even where it keeps its default: Object Keep On Floor writes false
    // only to reach the author.
    ZMGUID author = ZMGUID(0x5A4F524D, 0x414E454C);
};

// This and the next two are GUIDs of parameter types, not of blocks. They stand in the type
// position of a parameter, where the built-in types use the GUID_ names.
const ZMGUID kObstacle(0x01238843, 0xff881c6e);
const ZMGUID kBehavioralPrecision(0x5f3b233c, 0x33ae36b6);
const ZMGUID kImpactData(0x507f4ca4, 0x548e153c);

// Shared by the two prevention blocks, so an edit changes what is expected of both. Collision
// Detection has parameters of the same names and types but expects "Automatic" as the default
// precision instead of "0", which is why it spells out its own list. The list copies
// kBehavioralPrecision while the program starts, so that constant has to stay above it; objects in
// one source file are initialised from top to bottom.
const std::vector<Parameter> kQueryInputs = {{"Geometry Precision", kBehavioralPrecision, "0"},
                                             {"Detection Tests", GUID_INT, "0"},
                                             {"Safe Position Tests", GUID_INT, "0"}};
// Used as the input list of the two prevention blocks, Object Slider, Object Keep On Floor V2 and
// Enhanced Character Keep On Floor. Blocks that add a pin to the pair, such as Multi Collision
// Detection, write the whole list themselves.
const std::vector<std::string> kOnOff = {"On", "Off"};
const std::vector<std::string> kPrevention = {"Collision Occured", "No Collision"};
// The output list of Collision Detection and of the five intersection blocks, with the True pin
// first.
const std::vector<std::string> kTrueFalse = {"True", "False"};
// Mostly an input list, but Declare Obstacles uses it for its outputs as well, so a change here
// reaches both sides of that row.
const std::vector<std::string> kIn = {"In"};

// The expected values of twenty blocks. The rows are not in registration order: Object Slider
// comes after the intersection blocks here but is registered sixth. The order test therefore can't
// be derived from this table and has a list of its own, which also names the floor and nodal path
// blocks that have no row here.
const std::vector<Block> &Blocks() {
    // Built on the first call, when the shared lists above are already initialised, and kept until
    // the program ends, so the returned reference stays valid. The shared lists are copied into
    // the rows.
    static const std::vector<Block> blocks = {
        {"Add Obstacle",
         ZMGUID(0x321a42c4, 0x006133d5),
         "Collisions/Obstacle",
         0x10000,
         ZMCID_3DENTITY,
         ZM_COLLISIONMANAGER_GUID,
         4,
         0x40000,
         kIn,
         {"Out"},
         {}},
        {"Declare Obstacles",
         ZMGUID(0x21dc34e8, 0xd512cd89),
         "Collisions/Obstacle",
         0x10000,
         ZMCID_BEOBJECT,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0,
         kIn,
         kIn,
         {{"Key Substring", GUID_STRING, "Obstacle"},
          {"Moving", GUID_BOOL, "FALSE"},
          {"Geometry", kObstacle, "BoundingBox;FALSE"}}},
        {"Character Prevent From Collision",
         ZMGUID(0x319971f0, 0x7919193f),
         "Collisions/Character",
         0x10000,
         ZMCID_CHARACTER,
         ZM_COLLISIONMANAGER_GUID,
         4,
         0x40000,
         kOnOff,
         kPrevention,
         kQueryInputs,
         {{"BodyPart Touched", GUID_BODYPART},
          {"Touched Obstacle", GUID_3DENTITY},
          {"Touched Sub Obstacle", GUID_3DENTITY}}},
        {"Collision Detection",
         ZMGUID(0x56204f19, 0x682801e8),
         "Collisions/3D Entity",
         0x10000,
         ZMCID_3DENTITY,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0x40000,
         kIn,
         kTrueFalse,
         {{"Geometry Precision", kBehavioralPrecision, "Automatic"},
          {"Detection Tests", GUID_INT, "0"},
          {"Safe Position Tests", GUID_INT, "0"}},
         {{"Object Part", GUID_3DENTITY},
          {"Touched Obstacle", GUID_3DENTITY},
          {"Touched Sub Obstacle", GUID_3DENTITY},
          {"Touched Face", GUID_INT},
          {"Touching Face", GUID_INT},
          {"Touched Vertex", GUID_INT},
          {"Touching Vertex", GUID_INT},
          {"Impact Point", GUID_VECTOR},
          {"Impact Normal", GUID_VECTOR},
          {"Impact Orientation", GUID_MATRIX}},
         {{"Impact Data", kImpactData,
           "Object Part,Touched Obstacle,Touched Sub Obstacle,Touched Face,Touching Face,Touched Vertex,"
           "Touching Vertex,Impact World Matrix,Impact Point,Impact Normal",
           true}},
         true},
        {"Multi Collision Detection",
         ZMGUID(0x56204f09, 0x611101e8),
         "Collisions/3D Entity",
         0x20000,
         ZMCID_BEOBJECT,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0,
         {"On", "Off", "Loop In"},
         {"Exit On", "Exit Off", "All Collisions parsed", "Loop Out"},
         {{"Geometry Precision", kBehavioralPrecision, "Automatic"}},
         {{"Index", GUID_INT, "0"},
          {"Object 1", GUID_3DENTITY},
          {"Object 2", GUID_3DENTITY},
          {"Object 1 Part", GUID_3DENTITY},
          {"Object 2 Part", GUID_3DENTITY},
          {"Object 1 Face", GUID_INT},
          {"Object 2 Face", GUID_INT},
          {"Object 1 Vertex", GUID_INT},
          {"Object 2 Vertex", GUID_INT},
          {"Impact Point", GUID_VECTOR},
          {"Impact Normal", GUID_VECTOR}},
         {{"Impact Data", kImpactData, nullptr, true}},
         true},
        {"Prevent Collision", ZMGUID(0x301971f0, 0x7919343f), "Collisions/3D Entity", 0x10000, ZMCID_3DENTITY,
         ZM_COLLISIONMANAGER_GUID, 1, 0x40000, kOnOff, kPrevention, kQueryInputs},
        {"Test Bounding Box Y Overlapping",
         ZMGUID(0x01ad010b, 0x01bd010b),
         "Collisions/3D Entity",
         0x10000,
         ZMCID_3DENTITY,
         ZMGUID(),
         4,
         0,
         kIn,
         {"A above B", "B above A", "A above B, overlapped", "B above A, overlapped", "A and B overlapped"},
         {{"ObjectA", GUID_3DENTITY}, {"ObjectB", GUID_3DENTITY}}},
        {"Avoid Obstacles",
         ZMGUID(0x39460907, 0x30f329af),
         "Collisions/Influence",
         0x20000,
         ZMCID_3DENTITY,
         ZM_COLLISIONMANAGER_GUID,
         4,
         0x40000,
         {"In", "Loop In"},
         {"Loop Out"},
         {{"Direction", GUID_VECTOR, "0,0,1"},
          {"Referential", GUID_3DENTITY},
          {"Inertia", GUID_FLOAT, "0.5"},
          {"Influence Factor", GUID_FLOAT, "2"},
          {"Keep On Floor", GUID_BOOL, "TRUE"}},
         {{"New Direction", GUID_VECTOR}}},
        {"Home on Entity",
         ZMGUID(0x71234f96, 0x34321e45),
         "Collisions/Influence",
         0x10000,
         ZMCID_3DENTITY,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0x40000,
         {"In", "Loop In"},
         {"Target Reach", "Obstacle Reach", "Loop Out"},
         {{"Destination", GUID_3DENTITY},
          {"Initial Velocity", GUID_FLOAT, "1"},
          {"Inertia (0 to 1)", GUID_FLOAT, "0.5"},
          {"Obstacle Influence Factor", GUID_FLOAT, "1.5"}},
         {{"Object Hit", GUID_3DENTITY}}},
        {"Sphere Sphere Intersection",
         ZMGUID(0x198531f9, 0x60f66c57),
         "Collisions/Intersection",
         0x10000,
         ZMCID_BEOBJECT,
         ZMGUID(),
         1,
         0,
         kIn,
         kTrueFalse,
         {{"Entity 0", GUID_3DENTITY},
          {"Entity 1", GUID_3DENTITY},
          {"Hierarchy 0", GUID_BOOL, "FALSE"},
          {"Hierarchy 1", GUID_BOOL, "FALSE"}}},
        {"Box Box Intersection",
         ZMGUID(0x64154401, 0x76cf37af),
         "Collisions/Intersection",
         0x10000,
         ZMCID_BEOBJECT,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0,
         kIn,
         kTrueFalse,
         {{"Entity 0", GUID_3DENTITY},
          {"Entity 1", GUID_3DENTITY},
          {"Hierarchy 0", GUID_BOOL, "FALSE"},
          {"Hierarchy 1", GUID_BOOL, "FALSE"}}},
        {"Box Face Intersection",
         ZMGUID(0x0f1c5480, 0x04a811cb),
         "Collisions/Intersection",
         0x10000,
         ZMCID_BEOBJECT,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0,
         kIn,
         kTrueFalse,
         {{"Entity 1", GUID_3DENTITY}, {"Entity 2", GUID_3DENTITY}, {"Hierarchy 1", GUID_BOOL, "FALSE"}}},
        {"Face Face Intersection",
         ZMGUID(0x11426a61, 0x1a815584),
         "Collisions/Intersection",
         0x10000,
         ZMCID_BEOBJECT,
         ZM_COLLISIONMANAGER_GUID,
         1,
         0,
         kIn,
         kTrueFalse,
         {{"Entity 1", GUID_3DENTITY}, {"Entity 2", GUID_3DENTITY}}},
        {"Frustum Object Intersection",
         ZMGUID(0x4d6075e1, 0x2dda272e),
         "Collisions/Intersection",
         0x10000,
         ZMCID_CAMERA,
         ZMGUID(),
         1,
         0x40000,
         kIn,
         kTrueFalse,
         {{"Object", GUID_3DENTITY}, {"Local", GUID_BOOL, "FALSE"}, {"Hierarchy", GUID_BOOL, "FALSE"}}},
        {"Object Slider",
         ZMGUID(0x13603db0, 0x16bc321a),
         "Collisions/3D Entity",
         0x10000,
         ZMCID_3DENTITY,
         ZMGUID(),
         1,
         0x40000,
         kOnOff,
         {"Contact", "No Contact"},
         {{"Radius", GUID_FLOAT, "1"}, {"Group", GUID_GROUP, nullptr}},
         {{"Reaction", GUID_VECTOR, nullptr}},
         {{"Accuracy", GUID_INT, "0", true},
          {nullptr, GUID_VOIDBUF},
          {"Touched Objects Group", GUID_GROUP, nullptr, true},
          {"Place Optimization", GUID_BOOL, nullptr, true}},
         true},
        {"Character Keep On Floor",
         ZMGUID(0xdbac2124, 0x6adcbfa4),
         "Characters/Constraint",
         0x10000,
         ZMCID_CHARACTER,
         ZM_FLOORMANAGER_GUID,
         1,
         0,
         kIn,
         {"Out"},
         {},
         {},
         {},
         true,
         ZMGUID(0, 0)},
        {"Object Keep On Floor",
         ZMGUID(0x43617677, 0x7de15e12),
         "3D Transformations/Constraint",
         0x10000,
         ZMCID_3DENTITY,
         ZM_FLOORMANAGER_GUID,
         1,
         0x40000,
         kIn,
         {"Out"},
         {},
         {},
         {},
         false,
         ZMGUID(0, 0)},
        {"Object Keep On Floor V2",
         ZMGUID(0x3de853bd, 0x133d0d2e),
         "3D Transformations/Constraint",
         0x10000,
         ZMCID_3DENTITY,
         ZM_FLOORMANAGER_GUID,
         1,
         0x40000,
         kOnOff,
         {"Exit On", "Exit Off", "Touched Floor Limits"},
         {{"Follow Inclination", GUID_BOOL, "FALSE"},
          {"Replacement Altitude", GUID_FLOAT, "0"},
          {"Hierarchy", GUID_BOOL, "TRUE"},
          {"Keep In Floor Boundary", GUID_BOOL, "FALSE"},
          {"Detection Offset", GUID_FLOAT, "0"},
          {"Orientation Attenuation", GUID_PERCENTAGE, "90"}},
         {{"Floor", GUID_3DENTITY, nullptr},
          {"Floor Type", GUID_INT, "0"},
          {"Floor Slope", GUID_ANGLE, "0"},
          {"Old Floor Distance", GUID_FLOAT, "0"}},
         {{"Object Extents", ZMGUID(0x193e0d51, 0x54625c8a), "Point", true}},
         true,
         ZMGUID(0, 0)},
        {"Enhanced Character Keep On Floor",
         ZMGUID(0xdbde2424, 0x6addef12),
         "Characters/Constraint",
         0x10000,
         ZMCID_CHARACTER,
         ZM_FLOORMANAGER_GUID,
         1,
         0,
         kOnOff,
         {"Exit On", "Exit Off", "Touched Floor Limits"},
         {{"Follow Inclination", GUID_BOOL, "FALSE"},
          {"Replacement Altitude", GUID_FLOAT, "0"},
          {"Keep In Floor Boundary", GUID_BOOL, "FALSE"},
          {"Detection Offset", GUID_FLOAT, "0"},
          {"Character Extents", GUID_2DVECTOR, "0.1,0.1"},
          {"Orientation Attenuation", GUID_PERCENTAGE, "90"},
          {"Weight", GUID_FLOAT, "1"},
          {"Character Direction", GUID_DIRECTION, "Z"}},
         {{"Floor", GUID_3DENTITY, nullptr},
          {"Floor Type", GUID_INT, "0"},
          {"Floor Normal", GUID_VECTOR, "0,0,0"},
          {"Old Floor Distance", GUID_FLOAT, "0"},
          {"Down Velocity", GUID_VECTOR, "0,0,0"}},
         {{nullptr, GUID_3DENTITY}, {"Show Extents", GUID_BOOL, "FALSE", true}, {nullptr, GUID_VOIDBUF}},
         true,
         ZMGUID(0, 0)},
        {"Character Keep On Floor Limits",
         ZMGUID(0x788061fb, 0x249f29a1),
         "Characters/Constraint",
         0x10000,
         ZMCID_CHARACTER,
         ZM_FLOORMANAGER_GUID,
         4,
         0,
         kIn,
         {"Out"},
         {},
         {},
         {{nullptr, GUID_VECTOR}},
         true,
         ZMGUID(0, 0)},
    };
    return blocks;
}

using CollisionBlockDeclarations = CollisionBlocksFixture;

// Puts each row through two checks: first the declaration's own data, then the lists of the
// prototype that the first check hands back. The fixture goes by an alias so that the tests are
// reported under a suite name that says what they cover.
TEST_F(CollisionBlockDeclarations, EveryBlockIsDeclaredAndBuiltAsItsTableSays) {
    for (const Block &b : Blocks()) {
        // The values are passed by position in the order that the check expects, which is not
        // quite the order of Block: a null goes between GUID and category, and author comes before
        // the needed manager.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, nullptr, b.category, b.version, b.compatibleClass, b.author, b.neededManager,
             b.prototypeFlags, b.behaviorFlags, b.callback ? 0xFFFFFFFFu : 0u});
        // Without a prototype there are no lists to compare. Going on to the next row instead of
        // leaving the test keeps one missing block from hiding the results of the blocks after it.
        if (!prototype)
            continue;
        // The two pin lists share one type and the three parameter lists share another, so the
        // compiler won't catch a swap here; keep them in the order of the fields in Block.
        ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters, b.locals,
                               b.name);
    }
}

// Registers the library into an array of its own and compares position by position, so a block
// that is moved, added or dropped fails here even if its declaration is right. It needs no engine
// context, hence TEST and no fixture.
TEST(CollisionLibraryOrder, BlocksAreAppendedInTheLibrarysTableOrder) {
    // The array takes its length from the rows, 32 at present, and the size check below follows
    // it. A new block needs its row at the place where the library appends it, not simply at the
    // end.
    const struct {
        const char *name, *category;
        ZMGUID guid;
    } expected[] = {
        {"Add Obstacle", "Collisions/Obstacle", ZMGUID(0x321a42c4, 0x006133d5)},
        {"Declare Obstacles", "Collisions/Obstacle", ZMGUID(0x21dc34e8, 0xd512cd89)},
        {"Character Prevent From Collision", "Collisions/Character", ZMGUID(0x319971f0, 0x7919193f)},
        {"Collision Detection", "Collisions/3D Entity", ZMGUID(0x56204f19, 0x682801e8)},
        {"Multi Collision Detection", "Collisions/3D Entity", ZMGUID(0x56204f09, 0x611101e8)},
        {"Object Slider", "Collisions/3D Entity", ZMGUID(0x13603db0, 0x16bc321a)},
        {"Prevent Collision", "Collisions/3D Entity", ZMGUID(0x301971f0, 0x7919343f)},
        {"Test Bounding Box Y Overlapping", "Collisions/3D Entity", ZMGUID(0x01ad010b, 0x01bd010b)},
        {"Avoid Obstacles", "Collisions/Influence", ZMGUID(0x39460907, 0x30f329af)},
        {"Home on Entity", "Collisions/Influence", ZMGUID(0x71234f96, 0x34321e45)},
        {"Sphere Sphere Intersection", "Collisions/Intersection", ZMGUID(0x198531f9, 0x60f66c57)},
        {"Box Box Intersection", "Collisions/Intersection", ZMGUID(0x64154401, 0x76cf37af)},
        {"Box Face Intersection", "Collisions/Intersection", ZMGUID(0x0f1c5480, 0x04a811cb)},
        {"Face Face Intersection", "Collisions/Intersection", ZMGUID(0x11426a61, 0x1a815584)},
        {"Frustum Object Intersection", "Collisions/Intersection", ZMGUID(0x4d6075e1, 0x2dda272e)},
        {"Character Keep On Floor", "Characters/Constraint", ZMGUID(0xdbac2124, 0x6adcbfa4)},
        {"Enhanced Character Keep On Floor", "Characters/Constraint", ZMGUID(0xdbde2424, 0x6addef12)},
        {"Character Keep On Floor Limits", "Characters/Constraint", ZMGUID(0x788061fb, 0x249f29a1)},
        {"Object Keep On Floor", "3D Transformations/Constraint", ZMGUID(0x43617677, 0x7de15e12)},
        {"Object Keep On Floor V2", "3D Transformations/Constraint", ZMGUID(0x3de853bd, 0x133d0d2e)},
        {"Declare Floors", "Collisions/Floors", ZMGUID(0x8e43cd12, 0x98dc215d)},
        {"Floor Manager Setup", "Collisions/Floors", ZMGUID(0x3a271561, 0x1d8c4b45)},
        {"Get Nearest Floors", "Collisions/Floors", ZMGUID(0x6dad424e, 0x54b6003d)},
        {"Floor Slider", "Collisions/Floors", ZMGUID(0x136044b0, 0x1c59b21a)},
        {"Activate Link", "3D Transformations/Nodal Path", ZMGUID(0x51df79d8, 0x294163a3)},
        {"Activate Node", "3D Transformations/Nodal Path", ZMGUID(0x092a4e59, 0x4009769c)},
        {"Create Nodal Path", "3D Transformations/Nodal Path", ZMGUID(0x435b3d9c, 0x3a8e41f6)},
        {"Entity Find Nodal Path", "3D Transformations/Nodal Path", ZMGUID(0x170a5187, 0x42f10a3a)},
        {"Find Curved Nodal Path", "3D Transformations/Nodal Path", ZMGUID(0x72542b8a, 0x6fe901c7)},
        {"Find Path", "3D Transformations/Nodal Path", ZMGUID(0x078c60de, 0x6c744614)},
        {"Character Go To Node", "3D Transformations/Nodal Path", ZMGUID(0x4c710f65, 0x32ed4ea6)},
        {"Update Nodal Path", "3D Transformations/Nodal Path", ZMGUID(0x21647449, 0x51126c00)},
    };
    XObjectDeclarationArray declarations;
    Collision::RegisterBehaviorDeclarations(&declarations);
    // Must stop the test on a mismatch: the loop runs to the number of registered declarations and
    // uses the same index for expected, so one block too many would read past the end of the
    // table.
    ASSERT_EQ(declarations.Size(), int(std::size(expected)));
    for (int i = 0; i < declarations.Size(); ++i) {
        // Counts from 1, so a failure at index 5 is reported as 6, the sixth row, Object Slider.
        SCOPED_TRACE(i + 1);
        // These checks don't end the test, so a wrong order shows up in full: two swapped
        // neighbours fail at both of their positions. Names and categories are compared as text,
        // not as pointers.
        EXPECT_STREQ(declarations[i]->GetName(), expected[i].name);
        EXPECT_STREQ(declarations[i]->GetCategory(), expected[i].category);
        EXPECT_EQ(declarations[i]->GetGuid(), expected[i].guid);
        // The array holds plain pointers and the test frees what they point to. This has to remain
        // the last use of the declaration in the loop.
        delete declarations[i];
    }
}

} // namespace
