/*
 * Checks which plug-ins, block declarations, reader functions and rasterizers the plug-in manager
 * holds after the player has registered its modules. A table of expected modules is the reference
 * for library order and plug-in counts, and for the positions that receive a function. One test
 * swaps the plug-in functions of the program's modules for fakes, one registers a small table of
 * its own, and one runs the player's real registration and looks plug-ins up by GUID. The plug-in
 * manager and the rasterizer lists are shared by the whole process, so the fixture empties the
 * lists and starts and shuts down the engine around each test.
 */
#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/3dtransfo/Transfo3DLibrary.h"
#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/bbaddons2/BBAddons2Library.h"
#include "blocks/cameras/CamerasLibrary.h"
#include "blocks/characters/CharacterLibrary.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/grids/GridsLibrary.h"
#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/lights/LightsLibrary.h"
#include "blocks/logics/LogicsLibrary.h"
#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "blocks/midi/MidiPlugin.h"
#include "blocks/narratives/NarrativesLibrary.h"
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "blocks/sounds/SoundsLibrary.h"
#include "blocks/video/VideoBlocks.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/worldenv/WorldEnvLibrary.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "physics/PhysicsManager.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "player/CPlayerEngine.h"
#include "player/CPlayerModules.h"
#include "plugins/managers/ZMDirectSoundPlugin.h"
#include "plugins/managers/ZMVideoManagerPlugin.h"
#include "plugins/paramops/ZMParamOp.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMFontManagerBase.h"
#include "render/engine/ZMRenderEngine.h"
#include "script/manager/ZMFlagEnumManager.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLPlugin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's modules in registration order: count, the indexes that get
// the declaration function, and whether the reader function goes with them.
struct ExpectedModule {
    // Compared with the library's m_DllFileName at the same index, so the row order of the table
    // matters as much as the spelling.
    const char *name;
    // The number of positions in the module, compared with m_PluginInfoCount. Positions run from 0
    // to count - 1.
    int count;
    // Positions inside the module, not indexes into the whole list: {2} for "Collision" means the
    // last of its three plug-ins, and an empty list means that none of them declares blocks.
    std::vector<int> declarations;
    // Holds for all positions of the module at once; there is no case where only some of them get
    // the reader function.
    bool reader;
};

const std::vector<ExpectedModule> &Expected() {
    // The render engine has to stay in row 0, because the test over fakes hands out the render
    // engine record by that index. The list is built on the first call and shared by reference
    // afterwards.
    static const std::vector<ExpectedModule> modules = {
        {"zm2_3d", 1, {}, false},
        {"Zormanel Reader", 4, {}, true},
        {"Image Reader", 3, {}, true},
        {"AVI Reader", 1, {}, true},
        {"PNG Reader", 1, {}, true},
        {"JPG Reader", 1, {}, true},
        {"Wav Reader", 3, {}, true},
        {"Tiff Reader", 1, {}, true},
        {"ZMParamOp", 1, {}, false},
        {"InputManager", 1, {}, false},
        {"SoundManager", 1, {}, false},
        {"ZMFEMgr", 1, {}, false},
        {"VideoManager", 1, {}, false},
        {"3DTransfo", 2, {0}, false},
        {"BBAddons", 1, {0}, false},
        {"BBAddons2", 1, {0}, false},
        {"Cameras", 1, {0}, false},
        {"Character", 1, {0}, false},
        {"Collision", 3, {2}, false},
        {"Controllers", 1, {0}, false},
        {"Grids", 2, {0}, false},
        {"Interface", 2, {0}, false},
        {"Lights", 1, {0}, false},
        {"Logics", 1, {0}, false},
        {"Materials", 1, {0}, false},
        {"Meshes", 2, {0}, false},
        {"Midi", 2, {0}, false},
        {"Narratives", 1, {0}, false},
        {"ParticleSystems", 2, {0}, false},
        {"Sounds", 1, {0}, false},
        {"ZSL", 2, {0}, false},
        {"Video", 1, {0}, false},
        {"Visuals", 1, {0}, false},
        {"WorldEnv", 1, {0}, false},
        {"Physics", 2, {0}, false},
        {"QuorpInputBB", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
        {"QuorpDateTimeBB", 2, {0, 1}, false},
    };
    return modules;
}

// Fake records: a render engine, readers, and building-block libraries for
// every other module, so that a declaration function passed anywhere shows.
int g_Records = 0;
// One record serves all the fakes and each call overwrites it, so a caller must take what it needs
// from the returned pointer before asking for the next record.
ZMPluginInfo g_Record;

// The record is reset first so that nothing of the previous one remains. The counter in the GUID's
// second half runs on across calls and tests, giving 1, 2, 3 and so on, so no two fake plug-ins
// share a GUID.
ZMPluginInfo *Record(int iType) {
    g_Record = ZMPluginInfo();
    g_Record.m_GUID = ZMGUID(0x7E570000, DWORD(++g_Records));
    g_Record.m_Type = iType;
    return &g_Record;
}
// The position is ignored, here and in the two functions below, so the number of records comes
// from the module's count alone.
ZMPluginInfo *RenderEngineRecord(int) {
    return Record(ZM_PLUGIN_RENDERENGINE_DLL);
}
// The fakes of all reader modules use the bitmap reader category, which lets the test walk a
// single category to find every one of them.
ZMPluginInfo *ReaderRecord(int) {
    return Record(ZM_PLUGIN_BITMAP_READER);
}
ZMPluginInfo *LibraryRecord(int) {
    return Record(ZM_PLUGIN_BEHAVIOR_DLL);
}
// Only the address of this function matters: the test compares it with m_GetReaderFct.
ZMReader *CreateReader(int) {
    return nullptr;
}

// One declaration of a GUID of its own per call.
int g_Declared = 0;
int BlockFunction(const ZMBehaviorContext &) {
    return ZMBR_OK;
}
// Builds a minimal prototype with a block function that does nothing but report success. The
// result goes back through the out pointer.
ZMERROR CreatePrototype(ZMBehaviorPrototype **oPrototype) {
    *oPrototype = ZMCreateBehaviorPrototype("Fake");
    (*oPrototype)->SetFunction(BlockFunction);
    return ZMERR_OK;
}
// Adds exactly one declaration to the array, so a plug-in entry whose array is not empty is one
// that was given this function. The fresh GUID keeps the declarations apart when one module
// receives the function many times, as "QuorpInputBB" does for its 12 positions.
void Declare(XObjectDeclarationArray *oDeclarations) {
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Fake");
    declaration->SetGuid(ZMGUID(0xDEC10000, DWORD(++g_Declared)));
    declaration->SetCreationFunction(CreatePrototype);
    ZMRegisterBehavior(*oDeclarations, declaration);
}

// Leaves the info it is given untouched. Its use is to occupy the first slot of the rasterizer
// function list, so that the test can tell appending from replacing.
void FillSentinel(void *) {}

// Gives each test a started engine and empty rasterizer lists.
class Registration : public ::testing::Test {
protected:
    // The engine starts first because the next line already works on its plug-in manager. Without
    // the two resets, the exact list sizes checked in the tests could include earlier entries.
    Registration() {
        ZMStartUp();
        Plugins()->GetRasterizerInfoFunctions().Clear();
        ZM2_3D::ResetRasterizerList();
    }
    // The lists are emptied while the plug-in manager is still up, so ZMShutdown comes last. This
    // also keeps FillSentinel from reaching the next test.
    ~Registration() override {
        Plugins()->GetRasterizerInfoFunctions().Clear();
        ZM2_3D::ResetRasterizerList();
        ZMShutdown();
    }

    static ZMPluginManager *Plugins() { return ZMGetPluginManager(); }
    // Adds up the plug-ins category by category, which makes a plug-in visible whatever type its
    // record gave.
    static int TotalPlugins() {
        int total = 0;
        for (int c = 0; c < Plugins()->GetCategoryCount(); ++c)
            total += Plugins()->GetPluginCount(c);
        return total;
    }
    // Goes through the entry's library index rather than a stored name, so an index shifted by one
    // shows up as the wrong library name.
    static std::string LibraryOf(const ZMPluginEntry *iEntry) {
        return Plugins()->GetLibrary(iEntry->m_PluginDllIndex)->m_DllFileName.CStr();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. It stands before the
    // loop so that no library is read beyond the end of a shorter list.
    void ExpectTheLibraries() {
        ASSERT_EQ(Plugins()->GetLibraryCount(), int(Expected().size()));
        for (int i = 0; i < int(Expected().size()); ++i) {
            EXPECT_STREQ(Plugins()->GetLibrary(i)->m_DllFileName.CStr(), Expected()[i].name) << i;
            EXPECT_EQ(Plugins()->GetLibrary(i)->m_PluginInfoCount, Expected()[i].count) << Expected()[i].name;
        }
    }
};

// The names and counts come from the program's own module table and only the functions are
// replaced, so the test checks the table and the way functions are handed out without running the
// real libraries.
TEST_F(Registration, OverFakesEveryModuleGivesItsPluginsWithTheirFunctions) {
    // A copy, because the loop below replaces functions and the program's table is shared.
    std::vector<CPlayerModule> fakes(CPlayerGetModules().begin(), CPlayerGetModules().end());
    ASSERT_EQ(fakes.size(), Expected().size());
    for (size_t i = 0; i < fakes.size(); ++i) {
        const ExpectedModule &expected = Expected()[i];
        CPlayerModule &fake = fakes[i];
        fake.m_GetPluginInfo = i == 0 ? RenderEngineRecord : expected.reader ? ReaderRecord : LibraryRecord;
        // Given to every module, including the render engine and the readers. Which positions
        // receive it is then up to the registration.
        fake.m_Declarations = Declare;
        // Modules that are not readers keep a null here, as in the table's reader column.
        fake.m_CreateReader = expected.reader ? CreateReader : nullptr;
    }
    CPlayerRegisterModules(Plugins(), fakes);

    ExpectTheLibraries();
    // The sum of the counts in the table: 1 render engine, 14 readers and 51 fake libraries.
    EXPECT_EQ(TotalPlugins(), 66);
    ASSERT_EQ(Plugins()->GetPluginCount(ZM_PLUGIN_RENDERENGINE_DLL), 1);
    EXPECT_EQ(LibraryOf(Plugins()->GetPluginEntry(ZM_PLUGIN_RENDERENGINE_DLL, 0)), "zm2_3d");

    // Sets of library and position, since the order in which entries are walked does not matter
    // for declarations. An extra position fails the comparison just as a lacking one does.
    std::set<std::pair<std::string, int>> declaring, expectedDeclaring;
    for (const ExpectedModule &module : Expected())
        for (int index : module.declarations)
            expectedDeclaring.insert({module.name, index});
    // Only the behavior category is walked, which is where the fakes of the modules other than the
    // render engine and the readers end up.
    for (int i = 0; i < Plugins()->GetPluginCount(ZM_PLUGIN_BEHAVIOR_DLL); ++i) {
        ZMPluginEntry *entry = Plugins()->GetPluginEntry(ZM_PLUGIN_BEHAVIOR_DLL, i);
        if (entry->m_BehaviorsInfo->Size() > 0)
            declaring.insert({LibraryOf(entry), entry->m_PositionInDll});
    }
    EXPECT_EQ(declaring, expectedDeclaring) << "\"Collision\" at 2, \"QuorpInputBB\" at all 12";

    // Vectors here, unlike the sets above, so order and repeats count too: "Zormanel Reader" at 0
    // to 3 comes first, then "Image Reader" at 0 to 2, up to 14 pairs.
    std::vector<std::pair<std::string, int>> readers, expectedReaders;
    for (const ExpectedModule &module : Expected())
        for (int index = 0; module.reader && index < module.count; ++index)
            expectedReaders.push_back({module.name, index});
    for (int i = 0; i < Plugins()->GetPluginCount(ZM_PLUGIN_BITMAP_READER); ++i) {
        ZMPluginEntry *entry = Plugins()->GetPluginEntry(ZM_PLUGIN_BITMAP_READER, i);
        EXPECT_EQ(entry->m_ReadersInfo->m_GetReaderFct, CreateReader) << LibraryOf(entry);
        readers.push_back({LibraryOf(entry), entry->m_PositionInDll});
    }
    EXPECT_EQ(readers, expectedReaders) << "the reader function with every index";
}

// The middle module has a count but no plug-in function. It must still take up library index 1,
// because entries refer to their library by index.
TEST_F(Registration, AModuleWithoutFunctionsKeepsTheLibraryPositions) {
    std::vector<CPlayerModule> modules = {{"Built", 2, LibraryRecord, nullptr, nullptr, 0},
                                          {"Not built yet", 3, nullptr, nullptr, nullptr, 0},
                                          {"Built too", 1, ReaderRecord, nullptr, CreateReader, 0}};
    CPlayerRegisterModules(Plugins(), modules);
    ASSERT_EQ(Plugins()->GetLibraryCount(), 3);
    EXPECT_EQ(Plugins()->GetLibrary(1)->m_PluginInfoCount, 3);
    // Two from "Built", none from the middle module although its count is 3, and one from "Built
    // too".
    EXPECT_EQ(TotalPlugins(), 3) << "no records, no plug-ins";
    ASSERT_EQ(Plugins()->GetPluginCount(ZM_PLUGIN_BITMAP_READER), 1);
    // Index 2 is "Built too". Had the middle module been skipped as a library, this would be 1.
    EXPECT_EQ(Plugins()->GetPluginEntry(ZM_PLUGIN_BITMAP_READER, 0)->m_PluginDllIndex, 2);
}

// Runs the player's real registration with the real modules, so here the GUIDs, the positions and
// the number of declared blocks are those of the libraries themselves.
TEST_F(Registration, TheProgramRegistersItsBuiltModulesAndBothRasterizers) {
    // Put in before the registration, so the program's two rasterizers are expected behind it at 1
    // and 2. A registration that cleared the list would give a size of 2.
    Plugins()->GetRasterizerInfoFunctions().PushBack(FillSentinel);
    CPlayerEngine engine;
    EXPECT_EQ(engine.RegisterPlugins(Plugins()), 1);
    ExpectTheLibraries();

    const XArray<ZMRASTERIZERINFOFCT> &functions = Plugins()->GetRasterizerInfoFunctions();
    ASSERT_EQ(functions.Size(), 3);
    const char *descriptions[] = {"DirectX 7 Rasterizer", "OpenGL 1.5 Rasterizer"};
    for (int i = 0; i < 2; ++i) {
        ZMRasterizerInfo info;
        // The offset of one skips the sentinel in slot 0.
        functions[i + 1](&info);
        EXPECT_STREQ(info.Desc.CStr(), descriptions[i]);
        EXPECT_NE(info.CreateRasterizer, nullptr);
    }
    // The render engine's list takes one entry per function known when its record is asked for,
    // the sentinel's being entry 0. Registering the rasterizers after the modules would therefore
    // leave them out of it.
    XClassArray<ZMRasterizerInfo> &list = ZM2_3D::GetRasterizerList();
    ASSERT_EQ(list.Size(), 3) << "appended before the render engine's record was asked for";
    EXPECT_STREQ(list[1].DllName.CStr(), "ZMDX7Rasterizer");
    EXPECT_STREQ(list[2].DllName.CStr(), "ZMGL15Rasterizer");

    ASSERT_EQ(Plugins()->GetPluginCount(ZM_PLUGIN_RENDERENGINE_DLL), 1);
    EXPECT_EQ(LibraryOf(Plugins()->GetPluginEntry(ZM_PLUGIN_RENDERENGINE_DLL, 0)), "zm2_3d");
    // Each row names a plug-in by category and GUID and says which library and position it must
    // come from. Some GUIDs are read from the library's own ZMGetPluginInfo, so those rows test
    // the placing and not the GUID's value.
    const struct {
        int category;
        ZMGUID guid;
        const char *library;
        int position;
    } built[] = {
        {ZM_PLUGIN_EXTENSION_DLL, ZM_PARAMOP_PLUGIN_GUID, "ZMParamOp", 0},
        {ZM_PLUGIN_MANAGER_DLL, ZM_INPUTMANAGER_GUID, "InputManager", 0},
        {ZM_PLUGIN_MANAGER_DLL, ZMGUID(0xDEADBEEF, 0xDEADBEEF), "QuorpInputBB", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZMGUID(0x0b00b135, 0x0b00b135), "QuorpInputBB", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZMGUID(0xab5c8687, 0xab5c8687), "QuorpInputBB", 11},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZMGUID(0x68623eb6, 0x15e753a8), "QuorpDateTimeBB", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZMGUID(0x33f87132, 0x20655847), "QuorpDateTimeBB", 1},
        {ZM_PLUGIN_MANAGER_DLL, VideoManager::ZMGetPluginInfo(0)->m_GUID, "VideoManager", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, Video::ZMGetPluginInfo(0)->m_GUID, "Video", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, Midi::ZMGetPluginInfo(0)->m_GUID, "Midi", 0},
        {ZM_PLUGIN_MANAGER_DLL, Midi::ZMGetPluginInfo(1)->m_GUID, "Midi", 1},
        {ZM_PLUGIN_MANAGER_DLL, SoundManager::ZMGetPluginInfo(0)->m_GUID, "SoundManager", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, Sounds::ZMGetPluginInfo(0)->m_GUID, "Sounds", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, Narratives::ZMGetPluginInfo(0)->m_GUID, "Narratives", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_TRANSFO3DLIBRARY_GUID, "3DTransfo", 0},
        {ZM_PLUGIN_MANAGER_DLL, ZM_PORTALSMANAGER_GUID, "3DTransfo", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_BBADDONSLIBRARY_GUID, "BBAddons", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_BBADDONS2LIBRARY_GUID, "BBAddons2", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_CAMERASLIBRARY_GUID, "Cameras", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_CHARACTERLIBRARY_GUID, "Character", 0},
        {ZM_PLUGIN_MANAGER_DLL, Collision::ZMGetPluginInfo(0)->m_GUID, "Collision", 0},
        {ZM_PLUGIN_MANAGER_DLL, Collision::ZMGetPluginInfo(1)->m_GUID, "Collision", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, Collision::ZMGetPluginInfo(2)->m_GUID, "Collision", 2},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_CONTROLLERSLIBRARY_GUID, "Controllers", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_GRIDSBLOCKS_GUID, "Grids", 0},
        {ZM_PLUGIN_MANAGER_DLL, GRIDMANAGER_GUID, "Grids", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_INTERFACELIBRARY_GUID, "Interface", 0},
        {ZM_PLUGIN_MANAGER_DLL, ZM_FONTMANAGER_GUID, "Interface", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_LOGICSLIBRARY_GUID, "Logics", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_MATERIALSLIBRARY_GUID, "Materials", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_MESHESLIBRARY_GUID, "Meshes", 0},
        {ZM_PLUGIN_MANAGER_DLL, LOD_MANAGER_GUID, "Meshes", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, PARTICLE_SYSTEMS_LIBRARY_GUID, "ParticleSystems", 0},
        {ZM_PLUGIN_MANAGER_DLL, PARTICLE_MANAGER_GUID, "ParticleSystems", 1},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZSL_BEHAVIORS_GUID, "ZSL", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_VISUALSLIBRARY_GUID, "Visuals", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_WORLDENVLIBRARY_GUID, "WorldEnv", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, ZM_LIGHTSLIBRARY_GUID, "Lights", 0},
        {ZM_PLUGIN_MANAGER_DLL, ZSL_MANAGER_GUID, "ZSL", 1},
        {ZM_PLUGIN_MANAGER_DLL, FLAG_ENUM_MANAGER_GUID, "ZMFEMgr", 0},
        {ZM_PLUGIN_BEHAVIOR_DLL, PHYSICS_LIBRARY_GUID, "Physics", 0},
        {ZM_PLUGIN_MANAGER_DLL, PHYSICS_MANAGER_GUID, "Physics", 1},
    };
    for (const auto &b : built) {
        ZMPluginEntry *entry = Plugins()->FindPluginByGuid(b.guid, b.category);
        // Stops at the first plug-in not found, because the next lines read the entry.
        ASSERT_NE(entry, nullptr) << b.library << " " << b.position;
        EXPECT_EQ(LibraryOf(entry), b.library);
        EXPECT_EQ(entry->m_PositionInDll, b.position);
    }
    // 11 from "QuorpInputBB", whose position 0 is a manager, 2 from "QuorpDateTimeBB", and one
    // from each of the 22 other libraries that have a behavior row in the table.
    EXPECT_EQ(Plugins()->GetPluginCount(ZM_PLUGIN_BEHAVIOR_DLL), 35);
    // The blocks each library declares, one line a library.
    const std::pair<const char *, int> declared[] = {
        {"Game", 13},      {"MIDI", 5},     {"Sounds", 16},          {"Video", 9},        {"Narratives", 29},
        {"3DTransfo", 34}, {"Cameras", 16}, {"Character", 20},       {"Controllers", 12}, {"Grids", 11},
        {"Collision", 32}, {"Logics", 128}, {"Interface", 30},       {"ZSL", 1},          {"BBAddons", 26},
        {"Visuals", 39},   {"Physics", 30}, {"ParticleSystems", 10}, {"WorldEnv", 8},     {"Lights", 11},
        {"BBAddons2", 6},  {"Meshes", 28},  {"Materials", 44},
    };
    // The rows add up to 558. Only the total is compared, so when it fails, the library at fault
    // has to be found by other means.
    int blocks = 0;
    for (const auto &[library, count] : declared)
        blocks += count;
    EXPECT_EQ(ZMGetObjectDeclarationCount(), blocks) << "each block declared once";
    // The table above uses this same GUID for the plug-in at position 1 of "QuorpDateTimeBB"; here
    // it must also name a declared block.
    EXPECT_NE(ZMGetObjectDeclarationFromGuid(ZMGUID(0x33f87132, 0x20655847)), nullptr);
}

} // namespace
