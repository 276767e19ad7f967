// The configuration, system and recording blocks against their declaration
// table, and the module's declaration order.

#include "BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMSoundManager.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row of expected values for a declared block. Values that are the same for the whole table
// are not fields here: the test's loop passes them as literals.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *category;
    // An empty {} gives a default ZMGUID and stands for no needed manager. The Synchro Recorder
    // and Set Listener Properties rows name one.
    ZMGUID neededManager;
    ZMDWORD behaviorFlags;
    // The three recording blocks expect 0xFFFFFFFF, the other rows 0.
    ZMDWORD callbackMask;
    // The prototype records only these: the pins come from the composition.
    std::vector<ZMExpectedParameter> locals;
};

const std::vector<Block> &Blocks() {
    // Built on the first call, not at static initialisation, so the table doesn't depend on the
    // order in which other files' constants are set up.
    static const std::vector<Block> blocks = {
        {"Animation Recorder",
         ZMGUID(0x00532d07, 0x1db631cc),
         "3D Transformations/Animation",
         {},
         0x4000000,
         0xFFFFFFFF,
         {{nullptr, GUID_VOIDBUF}, {"Use Grouped Animation", GUID_BOOL, "FALSE", true}}},
        {"Synchro Recorder",
         ZMGUID(0x62ea3812, 0x1ed661a6),
         "Narratives/Streaming Recording",
         ZM_INPUTMANAGER_GUID,
         0x4000000,
         0xFFFFFFFF,
         {{nullptr, GUID_VOIDBUF}}},
        {"Synchro Player",
         ZMGUID(0x62da29d8, 0x1bbc6234),
         "Narratives/Streaming Recording",
         {},
         0,
         0xFFFFFFFF,
         {{nullptr, GUID_VOIDBUF}, {"Keep Activated During Delay", GUID_BOOL, "FALSE", true}}},
        {"Hardware Level", ZMGUID(0x1b241485, 0x1f572aac), "Optimizations/System", {}, 0x1, 0, {}},
        {"Time Settings", ZMGUID(0x060a0f8c, 0x09203b5f), "Optimizations/System", {}, 0, 0, {}},
        {"Output To Console", ZMGUID(0x18655b3f, 0x68291dc3), "Logics/Strings", {}, 0x40000, 0, {}},
        {"Set Listener Properties",
         ZMGUID(0xbcfde546, 0xfeefd18b),
         "Sounds/Global",
         ZM_SOUNDMANAGER_GUID,
         0,
         0,
         {}},
        {"Read Config", ZMGUID(0x4a888d94, 0x21ccccfa), "Narratives/Config", {}, 0x400, 0, {}},
        {"Write Config", ZMGUID(0x4a797d94, 0x21ab5cfa), "Narratives/Config", {}, 0, 0, {}},
    };
    return blocks;
}

TEST(BBAddonsSystemDeclarations, EveryBlockIsDeclaredAsItsTableSays) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    for (const Block &b : Blocks()) {
        // The braces are matched by position, so a value put in the wrong place can still compile.
        // The bare literals hold for all rows; a block that needs another value there needs a new
        // field in Block.
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, b.guid, nullptr, b.category, 0x10000, 19, ZMGUID(0x5A4F524D, 0x414E454C),
             b.neededManager, 1u, b.behaviorFlags, b.callbackMask});
        // The pointer is used below, so a missing prototype has to be skipped. Going on, not
        // returning, lets the remaining rows still be checked.
        if (!prototype)
            continue;
        // The helper gives a pointer to const and this query is made through a non-const one; the
        // cast serves no other purpose.
        EXPECT_TRUE(const_cast<ZMBehaviorPrototype *>(prototype)->IsRunTimePrototype()) << b.name;
        // The four empty lists check that the prototype itself holds no pins. For "Hardware Level"
        // the locals are empty as well, so all five lists must be.
        ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, b.locals, b.name);
    }
}

// The module's whole order.
const std::vector<std::string> kOrder = {"Animation Recorder", "Copy Buffer to Texture",
                                         "Synchro Recorder",   "Synchro Player",
                                         "Lens Flare",         "Replace Rendering",
                                         "Combine Texture",    "Filter Texture",
                                         "Water Texture",      "Blend Textures",
                                         "Hardware Level",     "Volumetric Fog",
                                         "ShadowStencil",      "Lightmap",
                                         "Static Lightmap",    "Gauge",
                                         "Time Settings",      "Get Texture Info",
                                         "Movie Load",         "Pixel Value",
                                         "Output To Console",  "Set Listener Properties",
                                         "Create Decal",       "Set Material Effect",
                                         "Read Config",        "Write Config"};

TEST(BBAddonsSystemDeclarations, TheModuleDeclaresItsBlocksInItsOrder) {
    // Comparing whole vectors catches an added, missing, renamed or swapped block alike. A new
    // block needs its name in kOrder at the place where it is registered.
    EXPECT_EQ(ZMRegisteredBlockNames(BBAddons::RegisterBehaviorDeclarations), kOrder);
}

} // namespace
