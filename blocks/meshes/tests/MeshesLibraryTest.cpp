// The module's two records, its types before and after its exit, and the
// level-of-detail blocks against one table in the library's order.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// Every row of the block table is compared against this one author, so the rows carry no author of
// their own.
const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);
constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;

// Kept apart from the settings types because the module's exit removes this enumeration and leaves
// the others, so the exit test needs to look for the two groups separately.
const ZMExpectedType kRGB[] = {
    {"RGB Component", ZMGUID(0x39d40df7, 0x48433312), ZM_PARAMETERTYPE_ENUMS, "Red=0,Green=1,Blue=2"}};
// Each flag is one bit, given in the order of the block's inputs: bit i belongs to input i. Ten
// attribute inputs therefore run from 1 to 512, which is 1 shifted left by 9.
const ZMExpectedType kSettings[] = {
    {"", ZMGUID(0x3c5302cc, 0x2a611067), kHiddenFlags,
     "Activate=1,Global LOD Factor=2,Build Normals For Progressive Meshes=4"},
    {"", ZMGUID(0x7e4417e1, 0x5d0d45b3), kHiddenFlags,
     "Multiple Meshes=1,Character Animation=2,Patch Mesh=4,Alpha=8,Screen Mag=16,Screen Min=32,Face "
     "Mag=64,Face "
     "Min=128,Screen Alpha Mag=256,Screen Alpha Min=512"},
};

// The expected declaration of one block. The rows fill it by position, so a field added or moved
// here must be added or moved in every row of the table.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatibleClass;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // Serves two checks: a true value expects the callback mask 0xFFFFFFFF and a false one expects
    // 0, and in the graph test it also picks the blocks whose first local is compared with their
    // input count.
    bool callback;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Parameter> settings;
};

// One list describes both the inputs of the block that sets the attribute and the outputs of the
// block that gets it, so the two cannot drift apart. Outputs are expected without default values,
// which is what a false iDefaults gives.
std::vector<Parameter> AttributeParameters(bool iDefaults) {
    const char *names[] = {"Multiple Meshes",  "Character Animation", "Patch Mesh", "Alpha",
                           "Screen Mag",       "Screen Min",          "Faces Mag",  "Faces Min",
                           "Screen Alpha Mag", "Screen Alpha Min"};
    // Default texts matched to the names by index: index 4, for example, pairs "Screen Mag" with
    // "40". The first four are booleans and the other six percentages, which the loop below
    // decides with i < 4.
    const char *defaults[] = {"FALSE", "FALSE", "FALSE", "FALSE", "40", "1", "100", "3", "10", "5"};
    std::vector<Parameter> parameters;
    for (int i = 0; i < 10; ++i)
        parameters.push_back(
            {names[i], i < 4 ? GUID_BOOL : GUID_PERCENTAGE, iDefaults ? defaults[i] : nullptr});
    return parameters;
}

// The table is built on the first call and then shared by reference. Its row order is itself an
// expectation, since the declaration test compares it with the order of registration.
const std::vector<Block> &Blocks() {
    static const std::vector<Block> blocks = {
        {"Level Of Detail",
         ZMGUID(0x21465f42, 0x194c71a1),
         "Chooses the mesh with the appropriate level of detail according to the distance of the camera to "
         "the "
         "object.",
         41,
         5,
         0,
         false,
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"Distance Min", GUID_FLOAT, "100"}, {"Distance Max", GUID_FLOAT, "1000"}},
         {},
         {}},
        {"LOD Manager Options",
         ZMGUID(0x2b557187, 0x02027baf),
         "Set and Get information about the LOD Manager.",
         19,
         1,
         0,
         true,
         {"In"},
         {"Out"},
         {{"Activate", GUID_BOOL, "TRUE"},
          {"Global LOD Factor", GUID_FLOAT, "1"},
          {"Build Normals For Progressive Meshes", GUID_BOOL, "FALSE"}},
         {{"Active", GUID_BOOL},
          {"Global LOD Factor", GUID_FLOAT},
          {"Build Normals For Progressive Meshes", GUID_BOOL}},
         {{"Modify Parameters", LOD_MANAGER_SETTINGS_GUID,
           "Activate,Global LOD Factor,Build Normals For Progressive Meshes", true}}},
        {"Set LOD Attribute",
         ZMGUID(0x0d360136, 0x63d0633b),
         "Set the LOD Attribute on an object.",
         33,
         1,
         0x40000,
         true,
         {"In"},
         {"Out"},
         AttributeParameters(true),
         {},
         {{"Modify Parameters", LOD_ATTRIBUTE_SETTINGS_GUID,
           "Multiple Meshes,Character Animation,Patch Mesh,Alpha,Screen Mag,Screen Min,Face Mag,Face "
           "Min,Screen "
           "Alpha Mag,Screen Alpha Min",
           true}}},
        {"Get LOD Attribute",
         ZMGUID(0x62bf39fa, 0x53e264c6),
         "Get the LOD Attribute parameters applied to an object.",
         33,
         1,
         0x40000,
         false,
         {"In"},
         {"LOD Attribute Found", "LOD Attribute Not Found"},
         {},
         AttributeParameters(false),
         {}},
        {"Set Progressive Mesh Options",
         ZMGUID(0x10357830, 0x18099a52),
         "Sets the options of the progressive mesh.",
         32,
         1,
         0x40000,
         false,
         {"In"},
         {"Out"},
         {{"Active", GUID_BOOL, "TRUE"}, {"GeoMorph", GUID_BOOL, "FALSE"}, {"GeoMorph Steps", GUID_INT, "0"}},
         {},
         {}},
    };
    return blocks;
}

TEST(MeshesLibrary, TwoRecordsTheBlocksWithTheTypesAndTheManager) {
    ASSERT_EQ(Meshes::ZMGetPluginInfoCount(), 2);
    ZMPluginInfo *blocks = Meshes::ZMGetPluginInfo(0);
    // Spoils the record on purpose. The next call must give the expected summary again, which
    // shows that asking for a record fills it anew and does not hand back what a caller wrote into
    // it.
    blocks->m_Summary = "changed";
    ZMExpectPluginRecord(
        *Meshes::ZMGetPluginInfo(0),
        {ZMGUID(0x68ca037d, 0x6bef5e1a), "Mesh Modification building blocks", "Mesh Modifications", 4, true});
    // Read through the pointer from the first call, so the record has to stay valid after it has
    // been asked for again.
    EXPECT_EQ(blocks->m_InitInstanceFct, Meshes::MeshesPluginInit);
    EXPECT_EQ(blocks->m_ExitInstanceFct, Meshes::MeshesPluginExit);
    const ZMPluginInfo &manager = *Meshes::ZMGetPluginInfo(1);
    EXPECT_EQ(manager.m_GUID, ZMGUID(0x314f3f83, 0x006f0e30));
    EXPECT_STREQ(manager.m_Description.CStr(), "Level Of Detail Manager");
    EXPECT_STREQ(manager.m_Summary.CStr(), "LOD (Level Of Detail)");
    EXPECT_STREQ(manager.m_Author.CStr(), "Zormanel");
    EXPECT_EQ(manager.m_Type, 3);
    EXPECT_EQ(manager.m_Version, 1u);
    EXPECT_EQ(manager.m_InitInstanceFct, Meshes::CreateLODManager);
    EXPECT_EQ(manager.m_ExitInstanceFct, nullptr);
    // With a count of 2 only the indices 0 and 1 are valid; the first one past the end and a
    // negative one both have to give null.
    EXPECT_EQ(Meshes::ZMGetPluginInfo(2), nullptr);
    EXPECT_EQ(Meshes::ZMGetPluginInfo(-1), nullptr);
}

TEST(MeshesLibrary, TheInitRegistersThreeTypesTheExitRemovesTheEnumOnly) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    ZMParameterManager *types = kit.Context().GetParameterManager();
    // Both groups are checked before the exit too, otherwise their state afterwards would not
    // prove what the exit did.
    ZMExpectParameterTypes(types, kRGB);
    ZMExpectParameterTypes(types, kSettings);
    ASSERT_NE(MeshesGetLODManager(&kit.Context()), nullptr) << "the second record's initialisation";
    // Runs the modules' exits while the context is still alive, so the parameter manager fetched
    // above can still be queried.
    kit.ExitModules();
    ZMExpectNoParameterTypes(types, kRGB);
    ZMExpectParameterTypes(types, kSettings);
    EXPECT_NE(types->GetParameterTypeDescriptionByGuid(LOD_OPTIONS_GUID), nullptr);
}

TEST(MeshesLibrary, TheLevelOfDetailBlocksAreDeclaredAsTheirTableSaysInTheLibrarysOrder) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    std::vector<std::string> order;
    for (const Block &b : Blocks()) {
        order.push_back(b.name);
        // Category, version and author are the same for the whole table and are written here once;
        // only what differs between blocks comes from the row.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, b.description, "Optimizations/Level Of Detail", 0x10000, b.compatibleClass,
             kAuthor, ZMGUID(0, 0), b.prototypeFlags, b.behaviorFlags, b.callback ? 0xFFFFFFFF : 0});
        // Without a prototype there are no lists to compare, so the loop goes on to the next row
        // and still reports on the remaining blocks.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, b.outParameters,
                                   b.settings, b.name);
    }
    // The level-of-detail blocks close the library's order.
    const std::vector<std::string> registered = ZMRegisteredBlockNames(Meshes::RegisterBehaviorDeclarations);
    // Has to hold before the next check, because stepping back from the end by more names than
    // were registered would form an iterator before the beginning.
    ASSERT_GE(registered.size(), order.size());
    // Only the tail is compared. Blocks registered earlier need no row here, but one registered
    // after these would shift the tail and fail the test.
    EXPECT_EQ(std::vector<std::string>(registered.end() - std::ptrdiff_t(order.size()), registered.end()),
              order);
}

TEST(MeshesLibrary, EachBlockIsMadeByNameInAGraphWithItsSettingsApplied) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    for (const Block &b : Blocks()) {
        ZMBlockGraph graph(kit.Context(), b.name);
        ASSERT_NE(graph.Block(), nullptr) << b.name;
        EXPECT_EQ(graph.Block()->GetInputParameterCount(), int(b.inParameters.size())) << b.name;
        for (int i = 0; i < graph.Block()->GetInputParameterCount(); ++i)
            EXPECT_TRUE(graph.Block()->GetInputParameter(i)->IsEnabled()) << b.name << " " << i;
        // These blocks keep a mask in their first local with one bit for each enabled input. By
        // default all bits are set: 3 inputs give (1 << 3) - 1 = 7, and the 10 attribute inputs
        // give 1023, the sum of the flags 1 to 512.
        if (b.callback) {
            EXPECT_EQ(graph.Local<ZMDWORD>(graph.Block(), 0), (1u << b.inParameters.size()) - 1) << b.name;
        }
    }
}

} // namespace
