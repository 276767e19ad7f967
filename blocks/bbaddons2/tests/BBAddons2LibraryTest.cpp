// The module's record, its declaration table and order, and each block
// created by name and run in a graph.

#include "BBAddons2Fixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One row of the expected table. A prototypeFlags of 0 means that the block sets none, and the
// test then expects the flags of a freshly made prototype.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    ZMDWORD callbackMask;
    // The prototype records only these: the pins come from the composition.
    std::vector<ZMExpectedParameter> locals;
};

// In the module's order.
const std::vector<Block> &Blocks() {
    // Built at the first call and shared by the tests, which count on the order as well as the
    // values.
    static const std::vector<Block> blocks = {
        {"Sphere Slider",
         ZMGUID(0x702f674a, 0x4951be39),
         "Impede the 3D object from penetrating a 3dobject considered as a sphere of a specified radius in "
         "the specified group.",
         "Collisions/3D Entity",
         33,
         1,
         0x40000,
         0,
         {}},
        {"Get Nearest Vertex",
         ZMGUID(0x55a34a57, 0x3d5539f4),
         "Get the nearest vertex of a face of a given position.",
         "Mesh Modifications/Basic",
         32,
         1,
         0x40000,
         0,
         {}},
        {"Pause & AntiAlias",
         ZMGUID(0x684a943b, 0x2ab9352d),
         "AntiAlias current scene and pause rendering.",
         "Visuals/FX",
         19,
         4,
         0,
         0x230,
         {{nullptr, GUID_INT}}},
        {"Merge Mesh",
         ZMGUID(0x6a8072ea, 0x0a3631fe),
         "Merge the owner mesh with the mesh of the given entity.",
         "Mesh Modifications/Basic",
         41,
         1,
         0x40000,
         0,
         {{"Destroy Parameter Mesh (only if no shared):", GUID_BOOL, nullptr, true}}},
        {"Get Host Platform",
         ZMGUID(0x1f8a51cd, 0xa5a28e7c),
         "Gets the  host platform",
         "Optimizations/System",
         19,
         0,
         0,
         0,
         {}},
        {"Edit File", ZMGUID(0x0c0a728d, 0x21ad1a13), "Edits the file", "Narratives/Files", 19, 1, 0, 0, {}},
    };
    return blocks;
}

TEST(BBAddons2Library, AnyIndexGivesTheOneRecord) {
    ASSERT_EQ(BBAddons2::ZMGetPluginInfoCount(), 1);
    const ZMExpectedRecord expected = {ZMGUID(0x59ba47e4, 0x544b1d26), "Building blocks AddOns 2", "AddOns2",
                                       4, true};
    ZMExpectPluginRecord(*BBAddons2::ZMGetPluginInfo(0), expected);
    // The index must not matter: 5 lies outside the count of 1 and still has to give the same
    // pointer.
    EXPECT_EQ(BBAddons2::ZMGetPluginInfo(5), BBAddons2::ZMGetPluginInfo(0));
    ZMExpectPluginRecord(*BBAddons2::ZMGetPluginInfo(5), expected);
    // Both entry points must accept a null context.
    EXPECT_EQ(BBAddons2::InitModule(nullptr), ZMERR_OK);
    EXPECT_EQ(BBAddons2::ExitModule(nullptr), ZMERR_OK);
}

TEST(BBAddons2Library, TheSixBlocksComeInTheModulesOrder) {
    std::vector<std::string> expected;
    for (const Block &b : Blocks())
        expected.push_back(b.name);
    // Whole lists are compared, so a missing, an extra or a moved block fails the test.
    EXPECT_EQ(ZMRegisteredBlockNames(BBAddons2::RegisterBehaviorDeclarations), expected);
}

TEST(BBAddons2Library, EveryBlockIsDeclaredAsItsTableSays) {
    // The module is handed to the context first, so that the blocks are declared when
    // ZMExpectDeclaredBlock looks for them.
    ZMBlockTestContext kit({.modules = {BBAddons2Module()}});
    // A prototype whose flags are not set keeps the ones it is made with.
    const std::unique_ptr<ZMBehaviorPrototype> initial(ZMCreateRuntimeBehaviorPrototype("Initial"));
    const ZMDWORD initialFlags = initial->GetFlags();
    for (const Block &b : Blocks()) {
        // Get Host Platform is the row with 0 here, so it is compared with initialFlags; Pause &
        // AntiAlias must have 4.
        const ZMDWORD flags = b.prototypeFlags ? b.prototypeFlags : initialFlags;
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, b.description, b.category, 0x10000, b.compatibleClass,
             ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(), flags, b.behaviorFlags, b.callbackMask});
        // Without a prototype there is nothing more to check in this row; the loop goes on so that
        // the other rows are still tested.
        if (!prototype)
            continue;
        // IsRunTimePrototype is called through a non-const pointer, hence the cast.
        EXPECT_TRUE(const_cast<ZMBehaviorPrototype *>(prototype)->IsRunTimePrototype()) << b.name;
        ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, b.locals, b.name);
    }
}

// Each block made by its name runs in a graph of the test context without
// anything to act on, and comes back with its documented result.
TEST(BBAddons2Library, EachBlockRunsInAGraphByName) {
    ZMBlockTestContext kit({.modules = {BBAddons2Module()}});
    // The pins repeat what a composition would supply. Get Nearest Vertex is the row that ends
    // with a result other than 0. Edit File gets no file parameter, so it runs with an empty name
    // and returns 0 whichever output it activates.
    const struct {
        const char *name;
        Pins pins;
        int result;
    } runs[] = {
        {"Sphere Slider", {{"On", "Off"}, {"Collide", "Not Colliding"}, {}, {}}, 0},
        {"Get Nearest Vertex", {{"In"}, {"Out"}, {}, {{"Vertex Index", GUID_INT}}}, 0xA004},
        {"Pause & AntiAlias", {{"On", "Off"}, {}, {}, {}}, 0},
        {"Merge Mesh", {{"In"}, {"Out"}, {}, {}}, 0},
        {"Get Host Platform", {{"On"}, {"Exit On"}, {}, {{"Platform", GUID_HOSTPLATFORM}}}, 0},
        {"Edit File", {{"In"}, {"OK", "Error"}, {}, {}}, 0},
    };
    for (const auto &run : runs) {
        // The trace puts the block's name into each failure message of this turn.
        SCOPED_TRACE(run.name);
        // A new graph for each row keeps the blocks from affecting one another.
        ZMBlockGraph graph(kit.Context());
        ZMBehavior *block = AddMirroredBlock(graph, run.name, run.pins);
        // ASSERT leaves the test at once, because the lines below use the block.
        ASSERT_NE(block, nullptr);
        graph.Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), run.result);
    }
}

} // namespace
