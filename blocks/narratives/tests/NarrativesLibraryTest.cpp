/*
 * Pins down what the narrative library shows to the outside: its plug-in record, its 29
 * declarations and the prototypes they create. The kRows table is the reference; one test compares
 * it with a fresh registration in order, another looks up each GUID among the declarations filed
 * by the fixture and builds the block inside a script. The remaining tests check texts and
 * parameter positions that the table does not hold. A renamed, reordered or added declaration
 * therefore fails here until the table follows.
 */
#include "NarrativesFixture.h"

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "render/engine/ZMRenderClassIds.h"

namespace {

using NarrativesLibraryTest = NarrativesFixture;

// One expected declaration. The GUID is the key by which blocks are found; the name is not unique,
// since two rows are both called "Object Rename".
struct Row {
    const char *name;
    ZMGUID guid;
    const char *category;
    const char *description;
    // Class of object the block may be attached to. Texture Load, Sprite Load and Sound Load have
    // values of their own, and the other rows share 19.
    ZM_CLASSID compatible;
};

constexpr const char *kScenes = "Narratives/Scene Management";
constexpr const char *kStates = "Narratives/States";
constexpr const char *kObjects = "Narratives/Object Management";
constexpr const char *kScripts = "Narratives/Script Management";

// Rows stand in registration order, because TwentyNineDeclarationsInOrder compares row i with
// declaration i. A new declaration needs its row at the same position, and the count of 29 used in
// the tests has to grow with it. Spelling in the texts is compared exactly, so it is not to be
// tidied.
const Row kRows[] = {
    {"Get Current Scene",
     {0x00dc125f, 0x592b00a8},
     kScenes,
     "Returns the scene that is currently being played.",
     19},
    {"Launch Scene", {0x188d6d43, 0x169613dd}, kScenes, "Launches a specified scene.", 19},
    {"Add Object To Scene", {0x4f7d5221, 0x4c852520}, kScenes, "Add an object to a specified scene.", 19},
    {"Remove Object From Scene",
     {0x683925f3, 0x6fdd3f16},
     kScenes,
     "Remove an object from a specified scene.",
     19},
    {"Set IC",
     {0x72671a24, 0x161a2347},
     kStates,
     "Saves an object's Initial Condition in the scene being played.",
     19},
    {"Restore IC",
     {0x766e4e44, 0x4fac6d52},
     kStates,
     "Restores an object's Initial Condition for the scene being played.",
     19},
    {"Save State", {0x200123d8, 0x65f802b6}, kStates, "Saves an object state.", 19},
    {"Read State", {0x3ab6273f, 0x578f7118}, kStates, "Read an object state.", 19},
    {"Activate Global State",
     {0x373a615b, 0x769a6d53},
     kStates,
     "Enters the system in the given global state.",
     19},
    {"Is Global State Active",
     {0x04e65bdd, 0x473c3681},
     kStates,
     "Checks to see if the system is in a specified global state.",
     19},
    {"Deactivate Global State",
     {0x520d14a5, 0x797502ae},
     kStates,
     "Exit the system from the given global state.",
     19},
    {"Object Create", {0x271538e6, 0x2fae49ac}, kObjects, "Creates an object", 19},
    {"Object Load",
     {0x7bd977d7, 0x26396c0c},
     kObjects,
     "Loads a local file, containing one or more objects",
     19},
    {"Object Copy", {0x3f6b0ac7, 0x47d20f78}, kObjects, "Duplicates objects", 19},
    {"Object Delete", {0x74120ded, 0x76524673}, kObjects, "Deletes an object", 19},
    {"Object Rename", {0x6f074ca7, 0x45427431}, kObjects, "Renames an object", 19},
    {"Object Rename", {0x4cae18cc, 0x03520c5a}, kObjects, "Renames an object", 19},
    {"Delete Dynamic Objects",
     {0x0cba3195, 0x53440e4c},
     kObjects,
     "Deletes all the dynamic objects in memory",
     19},
    {"Texture Load",
     {0x00e85ab1, 0x312a731c},
     kObjects,
     "Loads a texture file into a texture or a Sprite.",
     31},
    {"Sprite Load",
     {0x00e85ae1, 0x317a771c},
     kObjects,
     "Loads a sprite file into a sprite or a ABPosFinder.",
     28},
    {"Sound Load", {0x02bc537c, 0x147c22e0}, kObjects, "Loads a sound file into a sound object", 25},
    {"Activate Object",
     {0x5f003fba, 0x5e574f60},
     kScripts,
     "Activates all the scripts of an object, either in the state they were before deactivation or once "
     "reset.",
     19},
    {"Activate Script",
     {0x4c7e7bc3, 0x0b693155},
     kScripts,
     "Activates a script, either in the state it was before deactivation or once reset.",
     19},
    {"Deactivate Object",
     {0x160f4b7d, 0x67de224e},
     kScripts,
     "De-activates all the scripts of an object in the current scene.",
     19},
    {"Deactivate Script", {0x14367c05, 0x635b24f9}, kScripts, "Deactivates a Script.", 19},
    {"Execute Script", {0x706c5a40, 0x5bb31a0b}, kScripts, "Executes a script.", 19},
    {"Call Script", {0x1a7d5b17, 0x70630fed}, kScripts, "Calls immediatly a script.", 19},
    {"Attach Script", {0x1dba5f4a, 0x14481212}, kScripts, "Attach a script on an entity.", 19},
    {"Dummy0", {0xd0b7adf3, 0xd3ff3cf6}, "", "", 19},
};

// The library offers a single plug-in, at index 0. It has no instance functions, so both pointers
// are expected to be null.
TEST_F(NarrativesLibraryTest, ThePlugInRecord) {
    EXPECT_EQ(Narratives::ZMGetPluginInfoCount(), 1);
    ZMPluginInfo *info = Narratives::ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZMGUID(0x5bc80700, 0x24183459));
    EXPECT_STREQ(info->m_Description.CStr(), "Narratives Building Blocks");
    EXPECT_STREQ(info->m_Summary.CStr(), "Narratives Building Blocks");
    EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
    EXPECT_EQ(info->m_Version, 1u);
    EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_BEHAVIOR_DLL));
    EXPECT_EQ(info->m_InitInstanceFct, nullptr);
    EXPECT_EQ(info->m_ExitInstanceFct, nullptr);
}

TEST_F(NarrativesLibraryTest, TwentyNineDeclarationsInOrder) {
    // A second registration into a local array, separate from the declarations the fixture has
    // filed. They never reach the registry, so the test owns them and deletes each one after
    // checking it.
    XObjectDeclarationArray declarations;
    Narratives::RegisterBehaviorDeclarations(&declarations);
    // ASSERT stops the test here on a different count; the loop below would otherwise index past
    // the array or past kRows. Inside the loop EXPECT is enough, so one run reports all the
    // mismatches, labelled with the row.
    ASSERT_EQ(declarations.Size(), 29);
    for (int i = 0; i < 29; ++i) {
        ZMObjectDeclaration *declaration = declarations[i];
        const Row &row = kRows[i];
        EXPECT_STREQ(declaration->GetName(), row.name) << i;
        EXPECT_EQ(declaration->GetGuid(), row.guid) << row.name;
        EXPECT_STREQ(declaration->GetCategory(), row.category) << row.name;
        EXPECT_STREQ(declaration->GetDescription(), row.description) << row.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), row.compatible) << row.name;
        EXPECT_EQ(declaration->GetType(), 4) << row.name;
        EXPECT_EQ(declaration->GetVersion(), 0x10000u) << row.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << row.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << row.name;
        delete declaration;
    }
}

// Each declaration makes its block inside a script of a behavioral object.
TEST_F(NarrativesLibraryTest, EveryDeclarationCreatesItsBlockInAGraph) {
    // The script is made a graph, typed as a script and attached to its owner before blocks are
    // added, so each addition happens in a script that already has a behavioral object behind it.
    ZMBeObject *owner = NewObject("Owner");
    auto *script = Create<ZMBehavior>(ZMCID_BEHAVIOR, "Script");
    script->UseGraph();
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(script), ZMERR_OK);
    for (const Row &row : kRows) {
        // The GUID is looked up in the registry filled by the fixture's constructor. Both Object
        // Rename blocks are reached this way, which a lookup by name could not do.
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(row.guid);
        ASSERT_NE(prototype, nullptr) << row.name;
        auto *block = Create<ZMBehavior>(ZMCID_BEHAVIOR);
        ASSERT_EQ(block->InitFromGuid(row.guid), ZMERR_OK) << row.name;
        // The loaders act on a sound, sprite or texture given as their target.
        if (row.compatible != ZMCID_BEOBJECT) {
            // This must come before AddSubBehavior: the script's owner is a plain behavioral
            // object, which is not the class these three blocks are made for.
            EXPECT_EQ(block->UseTarget(TRUE), ZMERR_OK) << row.name;
        }
        EXPECT_EQ(script->AddSubBehavior(block), ZMERR_OK) << row.name;
        EXPECT_EQ(block->GetPrototypeGuid(), row.guid) << row.name;
        // The dummy is the exception to the name rule: its declaration is called "Dummy0" while
        // its prototype is called "yop", as KeptTextsAndTheDummy checks.
        if (row.guid != ZM_DUMMY0_GUID) {
            EXPECT_STREQ(block->GetPrototypeName(), row.name);
        }
    }
    // Each row has added one block, the dummy included, so none was dropped or merged on the way.
    EXPECT_EQ(script->GetSubBehaviorCount(), 29);
}

// The texts compositions and authors know the blocks by, byte for byte.
TEST_F(NarrativesLibraryTest, KeptTextsAndTheDummy) {
    EXPECT_STREQ(ZMGetObjectDeclarationFromGuid(ZM_CALLSCRIPT_GUID)->GetDescription(),
                 "Calls immediatly a script.");
    // Local parameter 2 is the threading setting; 0 and 1 hold the worker and its request.
    EXPECT_STREQ(ZMGetPrototypeFromGuid(ZM_SOUNDLOAD_GUID)->GetLocalParamName(2), "Use asynchonized loading");
    EXPECT_STREQ(ZMGetObjectDeclarationFromGuid(ZM_SPRITELOAD_GUID)->GetDescription(),
                 "Loads a sprite file into a sprite or a ABPosFinder.");
    // The dummy has a prototype without a function, so it can be created and placed in a graph but
    // has nothing to run. It still names one manager it needs, and that GUID is part of what is
    // kept.
    ZMBehaviorPrototype *dummy = ZMGetPrototypeFromGuid(ZM_DUMMY0_GUID);
    EXPECT_STREQ(dummy->GetName(), "yop");
    EXPECT_EQ(dummy->GetFlags(), 4u);
    EXPECT_EQ(dummy->GetFunction(), nullptr);
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(ZM_DUMMY0_GUID);
    ASSERT_EQ(declaration->GetManagerNeededCount(), 1);
    EXPECT_EQ(declaration->GetManagerNeeded(0), ZMGUID(0x44700134, 0x553862C0));
}

TEST_F(NarrativesLibraryTest, TheLoadersDeclareTheirPointersBeforeTheSetting) {
    // The three loaders share the layout of their local parameters but not their wording: sound
    // uses "In", "Out" and "Failed", while sprite and texture use "On", "Loaded" and "Error".
    const struct {
        ZMGUID guid;
        const char *thread, *setting, *input, *outputs[2];
    } loaders[] = {
        {ZM_SOUNDLOAD_GUID, "Loading Sound Thread", "Use asynchonized loading", "In", {"Out", "Failed"}},
        {ZM_SPRITELOAD_GUID, "Loading sprite Thread", "Use Thread", "On", {"Loaded", "Error"}},
        {ZM_TEXTURELOAD_GUID, "Loading Texture Thread", "Use Thread", "On", {"Loaded", "Error"}}};
    for (const auto &loader : loaders) {
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(loader.guid);
        // Positions 0, 1 and 2 are the ones NarrativesLoadersTest reads as kThreadLocal,
        // kRequestLocal and kThreadSetting. Moving a local parameter breaks those tests as well as
        // this one.
        EXPECT_STREQ(prototype->GetLocalParamName(0), loader.thread);
        EXPECT_STREQ(prototype->GetLocalParamName(1), "Loading Info");
        EXPECT_STREQ(prototype->GetLocalParamName(2), loader.setting);
        // Compared as a whole value, so a flag too many fails just like a missing one.
        EXPECT_EQ(prototype->GetBehaviorFlags(), 0x1040000u);
        EXPECT_STREQ(prototype->GetInIOName(0), loader.input);
        EXPECT_STREQ(prototype->GetOutIOName(0), loader.outputs[0]);
        EXPECT_STREQ(prototype->GetOutIOName(1), loader.outputs[1]);
    }
}

} // namespace
