/*
 * Drives the plug-in manager through registration, lookup by GUID and by extension, start and exit
 * in a context, loading and saving of models, file dependencies, and modules loaded from disk.
 * Most tests register fake plug-ins one by one, then name the static library that holds them, and
 * only then look them up or start them. The fakes write what happens to them into the record
 * g_Seen points to, and the tests compare that record with the expected order of calls. Derived
 * fixtures add a context with a fake file, or real contexts in which a module is started. The
 * record is reachable only while a fixture lives, so no fake may run outside one.
 */
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMReader.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"
#include "foundation/files/YxFile.h"
#include "foundation/system/YxSharedLibrary.h"
#include "foundation/testing/YxArchiveTestSupport.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// AddCategory numbers categories in the order of the calls, so the position here is the index:
// "Managers" is 3 and the next free one is 8. The ZM_PLUGIN_ types are used as these indices, so a
// changed order would file plug-ins under the wrong category.
const char *const kCategories[] = {"Bitmap Readers", "Sound Readers",  "Model Readers", "Managers",
                                   "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"};

void AddStandardCategories(ZMPluginManager &ioManager) {
    for (const char *name : kCategories)
        ioManager.AddCategory(name);
}

// Without an extension the field becomes an empty string, as suits plug-ins that are not readers.
// Init and exit functions are added by the test before it registers the result.
ZMPluginInfo Info(ZMGUID iGuid, int iType, const char *iExtension = nullptr) {
    ZMPluginInfo info;
    info.m_GUID = iGuid;
    info.m_Type = iType;
    info.m_Extension = ZMFileExtension(iExtension);
    info.m_Version = 1;
    return info;
}

// What the fake readers and plug-in functions saw.
struct Seen {
    // Holds the calls in order, the plug-in entry that was current each time MakeManager ran, and
    // the log the recording manager writes to.
    std::vector<std::string> calls;
    std::vector<ZMPluginEntry *> currentPlugins;
    ZMManagerCallLog log;
};
// A global, because the plug-in functions are plain function pointers that receive nothing but a
// context. The fixture sets it and clears it again.
Seen *g_Seen = nullptr;

// Stands in for a reader of any category. Each way of loading or saving returns its own number, 5
// for a stream, 6 for memory, 7 for a file and 8 for a save, so the result of Load or Save shows
// which route the manager took.
class FakeReader : public ZMModelReader {
public:
    FakeReader(int iPosition, ZMDWORD iFlags, int iOptions)
        : m_Position(iPosition), m_Flags(iFlags), m_Options(iOptions) {}
    void Release() override {
        // Logged before the object deletes itself, so each entry shows that a reader was given
        // back, and by its position which one. The caller must not touch the reader afterwards.
        g_Seen->calls.push_back("Release " + std::to_string(m_Position));
        delete this;
    }
    ZMPluginInfo *GetInfo() override { return nullptr; }
    int GetOptionCount() override { return m_Options; }
    ZMDWORD GetCapabilities() override { return m_Flags; }
    ZMERROR LoadStream(ZMContext *, YxStream *iStream, ZMObjectArray *, ZMDWORD, ZMObject *) override {
        g_Seen->calls.push_back("LoadStream " + Bytes(iStream));
        return 5;
    }
    ZMERROR LoadMemory(ZMContext *, void *iBuffer, int iSize, ZMObjectArray *, ZMDWORD, ZMObject *) override {
        // The length is passed along, so the buffer needs no terminating zero.
        g_Seen->calls.push_back("LoadMemory " + std::string(static_cast<char *>(iBuffer), iSize));
        return 6;
    }
    ZMERROR LoadFile(ZMContext *, const char *iName, ZMObjectArray *, ZMDWORD iFlags, ZMObject *) override {
        g_Seen->calls.push_back("LoadFile " + std::string(iName) + " " + std::to_string(iFlags));
        return 7;
    }
    ZMERROR Save(ZMContext *, const char *iName, ZMObjectArray *, ZMDWORD) override {
        g_Seen->calls.push_back("Save " + std::string(iName));
        return 8;
    }

private:
    static std::string Bytes(YxStream *iStream) {
        // The string is sized to the whole stream first, since Read writes into existing storage.
        std::string bytes(iStream->Size(), '\0');
        iStream->Read(bytes.data(), iStream->Size());
        return bytes;
    }

    int m_Position;
    ZMDWORD m_Flags;
    int m_Options;
};

// The position handed in by the manager is kept, so that "Release 2" in the log names the plug-in
// at position 2. This reader takes streams, can save, and has two options.
ZMReader *StreamReader(int iPosition) {
    return new FakeReader(iPosition, ZM_READER_CANLOADSTREAM | ZM_READER_CANSAVE, 2);
}
// Takes memory only and cannot save, so an archive entry must reach it as a buffer.
ZMReader *MemoryReader(int iPosition) {
    return new FakeReader(iPosition, ZM_READER_CANLOADMEMORY, 0);
}
// With no capability at all it can still be given a file name, but not an entry inside an archive.
ZMReader *FileOnlyReader(int iPosition) {
    return new FakeReader(iPosition, 0, 0);
}

// Registers a manager in the context, which is what InitializePlugins looks for when it decides
// whether a manager plug-in is active. It also notes which plug-in was current, something only
// visible during the call.
ZMERROR MakeManager(ZMContext *iContext) {
    g_Seen->currentPlugins.push_back(ZMGetCurrentPlugin());
    iContext->RegisterNewManager(
        new ZMRecordingManager(iContext, ZMGUID(0xAB, 0xCD), "Plugged", 0, &g_Seen->log));
    return ZMERR_OK;
}
// Succeeds without registering anything, so its plug-in must stay inactive in spite of the
// ZMERR_OK.
ZMERROR MakeNothing(ZMContext *) {
    g_Seen->calls.push_back("MakeNothing");
    return ZMERR_OK;
}
ZMERROR InitInput(ZMContext *) {
    g_Seen->calls.push_back("InitInput");
    return ZMERR_OK;
}
ZMERROR ExitInput(ZMContext *) {
    g_Seen->calls.push_back("ExitInput");
    return ZMERR_OK;
}
ZMERROR InitRenderEngine0(ZMContext *) {
    g_Seen->calls.push_back("InitRenderEngine0");
    return ZMERR_OK;
}
ZMERROR InitRenderEngine1(ZMContext *) {
    g_Seen->calls.push_back("InitRenderEngine1");
    return ZMERR_OK;
}

// Points g_Seen at its own record and fills in the eight categories. The destructor clears the
// pointer before the members go, so nothing that runs while m_Plugins is destroyed may call a
// fake.
class PluginManagerTest : public ::testing::Test {
protected:
    PluginManagerTest() {
        g_Seen = &m_Seen;
        AddStandardCategories(m_Plugins);
    }
    ~PluginManagerTest() override { g_Seen = nullptr; }

    // The info is a local copy whose address is good only during the call, so the manager has to
    // take what it needs before it returns.
    void Register(ZMPluginInfo iInfo, int iPosition = 0, ZMREADERCREATEFCT iReader = nullptr) {
        m_Plugins.RegisterStaticPlugin(iPosition, &iInfo, nullptr, iReader);
    }

    Seen m_Seen;
    ZMPluginManager m_Plugins;
};

TEST_F(PluginManagerTest, CategoriesAreFoundByTheirExactName) {
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_Plugins.GetCategoryIndex(kCategories[i]), i);
    // An existing name gives back its index instead of a second category, while an empty or null
    // name gives -1.
    EXPECT_EQ(m_Plugins.AddCategory("Managers"), 3);
    EXPECT_EQ(m_Plugins.GetCategoryIndex("managers"), -1);
    EXPECT_EQ(m_Plugins.AddCategory(""), -1);
    EXPECT_EQ(m_Plugins.AddCategory(nullptr), -1);
    EXPECT_EQ(m_Plugins.AddCategory("Tools"), 8);
}

TEST(PluginExtension, KeepsThreeCharactersAfterOneDot) {
    EXPECT_STREQ(ZMFileExtension(".bmp").CStr(), "bmp");
    // One leading dot is dropped and the rest is cut to three characters, so "jpeg" becomes "jpe"
    // and "..x" keeps its second dot. Comparison ignores letter case but not length.
    EXPECT_STREQ(ZMFileExtension("jpeg").CStr(), "jpe");
    EXPECT_STREQ(ZMFileExtension("..x").CStr(), ".x");
    EXPECT_STREQ(ZMFileExtension(nullptr).CStr(), "");
    EXPECT_TRUE(ZMFileExtension("TGA") == ZMFileExtension("tga"));
    EXPECT_FALSE(ZMFileExtension("tga") == ZMFileExtension("tg"));
}

TEST_F(PluginManagerTest, StaticPluginsNameTheLibraryThatFollowsThem) {
    // Plug-ins come before their library and take the index it is about to get: the first two
    // belong to library 0, the next two to library 1.
    Register(Info(ZMGUID(1, 0), ZM_PLUGIN_BITMAP_READER, "bmp"), 0, StreamReader);
    Register(Info(ZMGUID(2, 0), ZM_PLUGIN_MANAGER_DLL), 1);
    m_Plugins.RegisterStaticLibrary("Readers", 2);
    Register(Info(ZMGUID(3, 0), ZM_PLUGIN_BITMAP_READER, "*"), 0, StreamReader);
    Register(Info(ZMGUID(4, 0), ZM_PLUGIN_BEHAVIOR_DLL), 1);
    m_Plugins.RegisterStaticLibrary("Blocks", 2);
    // Type 8 is one past the last category. This one and the null info below are dropped without a
    // trace.
    ZMPluginInfo bad = Info(ZMGUID(5, 0), 8);
    m_Plugins.RegisterStaticPlugin(0, &bad, nullptr, nullptr);
    m_Plugins.RegisterStaticPlugin(0, nullptr, nullptr, nullptr);

    ASSERT_EQ(m_Plugins.GetPluginCount(ZM_PLUGIN_BITMAP_READER), 2);
    ZMPluginEntry *star = m_Plugins.GetPluginEntry(ZM_PLUGIN_BITMAP_READER, 1);
    // The two indices count different things: the library is the second one registered, and the
    // entry is the second bitmap reader, though it sits at position 0 in its library.
    EXPECT_EQ(star->m_PluginDllIndex, 1);
    EXPECT_EQ(star->m_IndexInCategory, 1);
    ASSERT_NE(star->m_ReadersInfo, nullptr);
    EXPECT_EQ(star->m_ReadersInfo->m_GetReaderFct, StreamReader);
    ZMPluginEntry *manager = m_Plugins.FindPluginByGuid(ZMGUID(2, 0));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_PositionInDll, 1);
    // Reader data exists for readers and behavior data for building blocks; a manager has neither.
    EXPECT_EQ(manager->m_ReadersInfo, nullptr);
    EXPECT_EQ(manager->m_BehaviorsInfo, nullptr);
    EXPECT_NE(m_Plugins.FindPluginByGuid(ZMGUID(4, 0), ZM_PLUGIN_BEHAVIOR_DLL)->m_BehaviorsInfo, nullptr);
    EXPECT_EQ(m_Plugins.FindPluginByGuid(ZMGUID(2, 0), ZM_PLUGIN_BITMAP_READER), nullptr);
    EXPECT_EQ(m_Plugins.FindPluginByGuid(ZMGUID(5, 0)), nullptr) << "no such category";

    int index = -1;
    ASSERT_NE(m_Plugins.FindLibrary("Blocks", &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m_Plugins.GetLibrary(0)->m_PluginInfoCount, 2);
    // A static library is part of the program, so there is no module handle to hold.
    EXPECT_EQ(m_Plugins.GetLibrary(0)->m_DllInstance, nullptr);
    EXPECT_EQ(m_Plugins.FindLibrary("blocks"), nullptr);

    // A category of -1 looks through all of them. The flag lands on the very entry that star
    // points to.
    m_Plugins.FlagPluginNeeded(ZMGUID(3, 0), -1);
    EXPECT_TRUE(star->m_NeededByFile);
    // Categories and libraries all go, and the entry pointers taken above are not used after this.
    m_Plugins.Clean();
    EXPECT_EQ(m_Plugins.GetCategoryCount(), 0);
    EXPECT_EQ(m_Plugins.GetLibraryCount(), 0);
}

TEST_F(PluginManagerTest, ReadersAreFoundByExtensionWithTheCategorysWildcard) {
    // The wildcard is registered first on purpose: "BMP" must still find the reader made for
    // "bmp", and only an extension nobody claims, such as "png", falls back to it.
    Register(Info(ZMGUID(1, 0), ZM_PLUGIN_BITMAP_READER, "*"), 0, StreamReader);
    Register(Info(ZMGUID(2, 0), ZM_PLUGIN_BITMAP_READER, "bmp"), 1, MemoryReader);
    Register(Info(ZMGUID(3, 0), ZM_PLUGIN_SOUND_READER, "wav"), 2, StreamReader);
    m_Plugins.RegisterStaticLibrary("Readers", 3);

    ZMFileExtension bmp("BMP"), png("png"), wav("wav");
    EXPECT_EQ(m_Plugins.FindReaderPlugin(&bmp, ZM_PLUGIN_BITMAP_READER)->m_PluginInfo.m_GUID, ZMGUID(2, 0));
    EXPECT_EQ(m_Plugins.FindReaderPlugin(&png, ZM_PLUGIN_BITMAP_READER)->m_PluginInfo.m_GUID, ZMGUID(1, 0));
    EXPECT_EQ(m_Plugins.FindReaderPlugin(&png, -1), nullptr) << "no wildcard across categories";
    EXPECT_EQ(m_Plugins.FindReaderPlugin(&wav, -1)->m_PluginInfo.m_GUID, ZMGUID(3, 0));
    EXPECT_EQ(m_Plugins.FindReaderPlugin(&wav, ZM_PLUGIN_MODEL_READER), nullptr);
    EXPECT_EQ(m_Plugins.FindReaderPlugin(nullptr, 0), nullptr);

    // A reader obtained this way belongs to the caller, who has to release it.
    ZMReader *reader = m_Plugins.GetBitmapReader(bmp);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetCapabilities(), ZMDWORD(ZM_READER_CANLOADMEMORY));
    reader->Release();
    ZMGUID preferred(1, 0);
    reader = m_Plugins.GetBitmapReader(bmp, &preferred);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetCapabilities(), ZMDWORD(ZM_READER_CANLOADMEMORY))
        << "a statically registered reader is not made by GUID: the extension decides";
    reader->Release();
    EXPECT_EQ(m_Plugins.GetSoundReader(png), nullptr);
    // Both requests reached position 1, the memory reader; the request that found no sound reader
    // left nothing to release.
    EXPECT_EQ(m_Seen.calls, (std::vector<std::string>{"Release 1", "Release 1"}));
}

TEST_F(PluginManagerTest, InitialisationRecordsWhatEachPluginDid) {
    ZMPluginInfo manager = Info(ZMGUID(1, 0), ZM_PLUGIN_MANAGER_DLL);
    // Set before Register, which takes the info by value; a later change would not reach the
    // entry.
    manager.m_InitInstanceFct = MakeManager;
    Register(manager);
    ZMPluginInfo idle = Info(ZMGUID(2, 0), ZM_PLUGIN_MANAGER_DLL);
    idle.m_InitInstanceFct = MakeNothing;
    Register(idle, 1);
    Register(Info(ZMGUID(3, 0), ZM_PLUGIN_BITMAP_READER, "tga"), 2, StreamReader);
    Register(Info(ZMGUID(4, 0), ZM_PLUGIN_EXTENSION_DLL), 3);
    m_Plugins.RegisterStaticLibrary("All", 4);

    ZMTestContext context;
    m_Plugins.InitializePlugins(&context);
    ZMPluginEntry *made = m_Plugins.FindPluginByGuid(ZMGUID(1, 0));
    EXPECT_TRUE(made->m_Active);
    EXPECT_FALSE(m_Plugins.FindPluginByGuid(ZMGUID(2, 0))->m_Active) << "its init made no manager";
    // No init function is set here, and the plug-in counts as active all the same.
    EXPECT_TRUE(m_Plugins.FindPluginByGuid(ZMGUID(4, 0))->m_Active);
    EXPECT_NE(context.GetManagerByGuid(ZMGUID(0xAB, 0xCD)), nullptr);
    EXPECT_EQ(m_Seen.currentPlugins, (std::vector<ZMPluginEntry *>{made}));
    // The current plug-in is set only while an init function runs, so MakeManager saw its own
    // entry and afterwards there is none.
    EXPECT_EQ(ZMGetCurrentPlugin(), nullptr);

    ZMPluginReaderData *reader = m_Plugins.FindPluginByGuid(ZMGUID(3, 0))->m_ReadersInfo;
    // To learn the option count and flags, the manager made a reader and released it. That is the
    // "Release 2" in the log, and it comes before "MakeNothing" because bitmap readers are
    // category 0 and managers are category 3.
    EXPECT_EQ(reader->m_OptionCount, 2);
    EXPECT_EQ(reader->m_ReaderFlags, ZMDWORD(ZM_READER_CANLOADSTREAM | ZM_READER_CANSAVE));
    EXPECT_EQ(m_Seen.calls, (std::vector<std::string>{"Release 2", "MakeNothing"}));
}

TEST_F(PluginManagerTest, DisabledInputSkipsTheInputManagerButNotItsExit) {
    ZMPluginInfo input = Info(ZM_INPUTMANAGER_GUID, ZM_PLUGIN_MANAGER_DLL);
    input.m_InitInstanceFct = InitInput;
    input.m_ExitInstanceFct = ExitInput;
    Register(input);
    m_Plugins.RegisterStaticLibrary("Input", 1);

    ZMTestContext context;
    // The value 2 holds the input manager back. The 5 used further down is 4 + 1 and lacks that
    // bit, so the same plug-in then starts.
    context.GetVariableManager()->SetValue("Globals/StartingFlags", 2);
    m_Plugins.InitializePlugins(&context);
    EXPECT_FALSE(m_Plugins.GetPluginEntry(ZM_PLUGIN_MANAGER_DLL, 0)->m_Active);
    // Exit functions run whether or not the plug-in is active, so an exit function must cope with
    // an init that never happened.
    m_Plugins.ExitPlugins(&context);
    EXPECT_EQ(m_Seen.calls, (std::vector<std::string>{"ExitInput"}));

    context.GetVariableManager()->SetValue("Globals/StartingFlags", 5);
    m_Plugins.InitializePlugins(&context);
    EXPECT_EQ(m_Seen.calls, (std::vector<std::string>{"ExitInput", "InitInput"}));
}

TEST_F(PluginManagerTest, OnlyTheChosenRenderEngineStarts) {
    ZMPluginInfo first = Info(ZMGUID(1, 0), ZM_PLUGIN_RENDERENGINE_DLL);
    first.m_InitInstanceFct = InitRenderEngine0;
    ZMPluginInfo second = Info(ZMGUID(2, 0), ZM_PLUGIN_RENDERENGINE_DLL);
    second.m_InitInstanceFct = InitRenderEngine1;
    Register(first);
    Register(second, 1);
    m_Plugins.RegisterStaticLibrary("Render", 2);

    ZMTestContext context;
    // The index counts within the render engine category, so 1 picks the second one registered;
    // the first is neither called nor marked active.
    context.SetRenderEngineIndex(1);
    m_Plugins.InitializePlugins(&context);
    EXPECT_EQ(m_Seen.calls, (std::vector<std::string>{"InitRenderEngine1"}));
    EXPECT_FALSE(m_Plugins.GetPluginEntry(ZM_PLUGIN_RENDERENGINE_DLL, 0)->m_Active);
    EXPECT_TRUE(m_Plugins.GetPluginEntry(ZM_PLUGIN_RENDERENGINE_DLL, 1)->m_Active);
}

TEST_F(PluginManagerTest, ModelReadersLoadFilesAndArchiveEntries) {
    // The three readers differ only in what they can take, a stream, a memory block or just a file
    // name, so each extension leads the manager down another route.
    Register(Info(ZMGUID(1, 0), ZM_PLUGIN_MODEL_READER, "zmo"), 0, StreamReader);
    Register(Info(ZMGUID(2, 0), ZM_PLUGIN_MODEL_READER, "tmo"), 1, MemoryReader);
    Register(Info(ZMGUID(3, 0), ZM_PLUGIN_MODEL_READER, "tms"), 2, FileOnlyReader);
    m_Plugins.RegisterStaticLibrary("Models", 3);
    ScratchFolder folder;
    std::string archive = folder.Write(
        "game.yxb",
        YxArchiveBytes({{"level.zmo", "ZMO bytes"}, {"part.tmo", "TMO bytes"}, {"s.tms", "TMS"}}));
    ZMTestContext context;
    ASSERT_EQ(context.GetPathManager()->AddArchive(archive.c_str()), ZMERR_OK);
    // Filled with other values first, so that the -1 after a load proves they were cleared.
    context.SetAutomaticLoadMode(1, 2, 3, 0);

    EXPECT_EQ(m_Plugins.Load(nullptr, "a.zmo", nullptr, 0), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Plugins.Load(&context, nullptr, nullptr, 0), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Plugins.Load(&context, "a.png", nullptr, 0), ZMERR_NOLOADPLUGINS);
    // A name outside any archive is handed to the reader unchanged, together with the flags. The
    // file need not exist, because the fake never opens it.
    EXPECT_EQ(m_Plugins.Load(&context, "C:\\Games\\A.ZMO", nullptr, 3), 7);
    EXPECT_EQ(context.GetAutomaticLoadMode(0), -1) << "the automatic answers are forgotten";
    // For an entry in an archive the reader's capabilities decide: a stream gives 5, a memory
    // block gives 6, and a reader able to take neither is refused as an invalid plug-in.
    EXPECT_EQ(m_Plugins.Load(&context, "%0%level.zmo", nullptr, 0), 5);
    EXPECT_EQ(m_Plugins.Load(&context, "%0%part.tmo", nullptr, 0), 6);
    EXPECT_EQ(m_Plugins.Load(&context, "%0%s.tms", nullptr, 0), ZMERR_INVALIDPLUGIN);
    // The reader is made before the entry is opened, so both a missing entry and a missing archive
    // leave a "Release 0" with no load before it.
    EXPECT_EQ(m_Plugins.Load(&context, "%0%missing.zmo", nullptr, 0), ZMERR_INVALIDFILE);
    EXPECT_EQ(m_Plugins.Load(&context, "%4%level.zmo", nullptr, 0), ZMERR_INVALIDFILE);

    EXPECT_EQ(m_Plugins.Save(&context, "b.zmo", nullptr, 0), 8);
    // A reader exists for this extension but cannot save, so it is made and released again. For
    // "b.png" no reader is made, yet the code is the same.
    EXPECT_EQ(m_Plugins.Save(&context, "b.tmo", nullptr, 0), ZMERR_NOSAVEPLUGINS);
    EXPECT_EQ(m_Plugins.Save(&context, "b.png", nullptr, 0), ZMERR_NOSAVEPLUGINS);
    EXPECT_EQ(m_Plugins.Save(&context, nullptr, nullptr, 0), ZMERR_INVALIDPARAMETER);
    // Every reader that was made is released exactly once, on the failing paths as well. The calls
    // with a null argument or an unknown extension add nothing to the list.
    EXPECT_EQ(m_Seen.calls,
              (std::vector<std::string>{"LoadFile C:\\Games\\A.ZMO 3", "Release 0", "LoadStream ZMO bytes",
                                        "Release 0", "LoadMemory TMO bytes", "Release 1", "Release 2",
                                        "Release 0", "Release 0", "Save b.zmo", "Release 0", "Release 1"}));
}

// Plug-in modules: the test program exports the engine functions the module calls.
typedef int (*CountFct)();

// Asks the loaded module itself for a counter, through the handle the library record already
// holds. If the library or the function cannot be found the result is -1, below any real count.
int ModuleCount(ZMPluginManager &iPlugins, const char *iFunction) {
    ZMPluginLibrary *library = iPlugins.FindLibrary(TUNDREL_TEST_MODULE);
    YxSharedLibrary module;
    module.Attach(library ? library->m_DllInstance : nullptr);
    CountFct count = reinterpret_cast<CountFct>(module.GetFunctionPtr(iFunction));
    return count ? count() : -1;
}

constexpr ZMGUID kTgaReader(10, 0), kPngReader(11, 0), kFloorsManager(13, 0);
constexpr ZM_CLASSID kTextures = 31, kSprites = 28;

// Runs as a plug-in's init function, so the attribute manager can link the new type to the plug-in
// that is current at that moment.
ZMERROR RegisterFloorAttribute(ZMContext *iContext) {
    iContext->GetAttributeManager()->RegisterAttributeType("Floor", ZMGUID(), ZMCID_BEOBJECT, 0);
    return ZMERR_OK;
}

// The fake file lists the images themselves as its textures and sprites.
const ZMEntityLibraryLink kImageLink = {
    .GetBitmapData = [](ZMObject *iObject) { return reinterpret_cast<ZMBitmapData *>(iObject); }};

// Sets up two readers, a plug-in that registers an attribute type, and three images that each save
// in a different way: the texture in its own format, the sprite by the global option, the plain
// one as raw data. m_Context is declared before the images because they are constructed with its
// address.
class FileDependencyTest : public PluginManagerTest {
protected:
    FileDependencyTest()
        : m_Images(&kImageLink), m_Texture(&m_Context), m_Sprite(&m_Context), m_Plain(&m_Context) {
        Register(Info(kTgaReader, ZM_PLUGIN_BITMAP_READER, "tga"));
        Register(Info(kPngReader, ZM_PLUGIN_BITMAP_READER, "png"), 1);
        ZMPluginInfo floors = Info(kFloorsManager, ZM_PLUGIN_MANAGER_DLL);
        floors.m_InitInstanceFct = RegisterFloorAttribute;
        Register(floors, 2);
        m_Plugins.RegisterStaticLibrary("All", 3);
        // Comes after the library is named, and has to run for the "Floor" type to exist at all.
        m_Plugins.InitializePlugins(&m_Context);
        m_File.context = &m_Context;
        m_TgaFormat.m_ReaderGuid = kTgaReader;
        m_PngFormat.m_ReaderGuid = kPngReader;
        m_Texture.SetSaveOptions(ZMBITMAP_IMAGEFORMAT);
        m_Texture.SetSaveFormat(&m_TgaFormat);
        m_Sprite.SetSaveOptions(ZMBITMAP_USEGLOBAL);
        m_Plain.SetSaveOptions(ZMBITMAP_RAWDATA);
        m_Context.SetGlobalImagesSaveFormat(&m_PngFormat);
    }
    // The reverse of the cast in kImageLink, so the manager gets the same image back when it asks
    // for the object's bitmap data.
    static ZMObject *AsObject(ZMBitmapData &iImage) { return reinterpret_cast<ZMObject *>(&iImage); }
    // Copies the records into plain vectors so that one comparison covers categories, GUIDs and
    // their order. Tests call it repeatedly on one file, so the computation has to replace the
    // earlier records, not add to them.
    std::vector<std::pair<int, std::vector<ZMGUID>>> Computed() {
        m_Plugins.ComputeFileDependencies(m_File.AsFile());
        std::vector<std::pair<int, std::vector<ZMGUID>>> records;
        for (int i = 0; i < m_File.dependencies.Size(); ++i) {
            const ZMPluginDependencies &record = m_File.dependencies[i];
            records.push_back(
                {record.m_PluginCategory, std::vector<ZMGUID>(record.m_Guids.Begin(), record.m_Guids.End())});
        }
        return records;
    }

    ZMTestContext m_Context;
    ZMTestFileLink m_Link;
    ZMScopedEntityLibraryLink m_Images;
    ZMTestFile m_File;
    ZMBitmapProperties m_TgaFormat, m_PngFormat;
    ZMBitmapData m_Texture, m_Sprite, m_Plain;
};

// A saved image needs the reader of the format it is saved in: its own, or
// the context's global one when it follows the global option and that
// option saves in a format.
TEST_F(FileDependencyTest, ImagesNeedTheReadersOfTheirSaveFormats) {
    using Records = std::vector<std::pair<int, std::vector<ZMGUID>>>;
    EXPECT_EQ(Computed(), Records{}) << "nothing saved, nothing needed";
    // The texture brings in the TGA reader in every case below, and the raw image none. The sprite
    // adds the PNG reader only while the global option is to save in a format; raw or external
    // leaves TGA alone.
    m_File.classObjects[kTextures] = {AsObject(m_Texture), AsObject(m_Plain)};
    m_File.classObjects[kSprites] = {AsObject(m_Sprite)};
    const struct {
        int globalOption;
        Records records;
    } cases[] = {
        {ZMBITMAP_IMAGEFORMAT, {{ZM_PLUGIN_BITMAP_READER, {kTgaReader, kPngReader}}}},
        {ZMBITMAP_RAWDATA, {{ZM_PLUGIN_BITMAP_READER, {kTgaReader}}}},
        {ZMBITMAP_EXTERNAL, {{ZM_PLUGIN_BITMAP_READER, {kTgaReader}}}},
    };
    for (const auto &c : cases) {
        m_Context.SetGlobalImagesSaveOptions(c.globalOption);
        EXPECT_EQ(Computed(), c.records) << "global option " << c.globalOption;
    }
    m_File.classObjects[kTextures] = {AsObject(m_Plain)};
    m_Context.SetGlobalImagesSaveOptions(ZMBITMAP_IMAGEFORMAT);
    EXPECT_EQ(Computed(), (Records{{ZM_PLUGIN_BITMAP_READER, {kPngReader}}})) << "through the sprite only";
}

// An attribute type a plug-in registered makes the file need that plug-in
// once the attribute manager has saved the type for the file.
TEST_F(FileDependencyTest, SavedAttributeTypesNeedThePluginsThatRegisteredThem) {
    using Records = std::vector<std::pair<int, std::vector<ZMGUID>>>;
    ZMAttributeManager *attributes = m_Context.GetAttributeManager();
    int floor = attributes->GetAttributeTypeByName("Floor");
    // A negative index would make the later calls pointless, so the test stops here.
    ASSERT_GE(floor, 0);
    ASSERT_EQ(attributes->GetAttributeCreatorPlugin(floor), m_Plugins.FindPluginByGuid(kFloorsManager));
    EXPECT_EQ(Computed(), Records{}) << "not saved yet";
    // Saving is what marks the type as used, so the same computation now finds the plug-in. The
    // chunk belongs to the test, which deletes it.
    ZMStateChunk *saved = attributes->SaveData(nullptr);
    EXPECT_EQ(Computed(), (Records{{ZM_PLUGIN_MANAGER_DLL, {kFloorsManager}}}));
    ZMDeleteStateChunk(saved);
    attributes->ModifyAttributeFlags(floor, ZM_ATTRIBUTE_NOTSAVED, 0);
    // The flag alone is not the point: the type has to be left out of a new save before the need
    // disappears.
    saved = attributes->SaveData(nullptr);
    EXPECT_EQ(Computed(), Records{}) << "a type left out of the save";
    ZMDeleteStateChunk(saved);
}

// Works with modules loaded from disk and with real contexts. The contexts are closed first, while
// the code of the modules is still loaded, and only then are the plug-ins released; the other way
// round, closing a context could call into code that is gone.
class PluginModuleTest : public PluginManagerTest {
protected:
    ~PluginModuleTest() override {
        for (ZMContext *context : m_Contexts)
            ZMCloseContext(context);
        m_Plugins.ReleaseAllPlugins();
    }
    // The contexts come from ZMCreateContext, and the manager finds them by itself: no test passes
    // them to LoadPluginLibrary, yet the module is started in each.
    void CreateContexts(int iCount) {
        for (int i = 0; i < iCount; ++i) {
            ZMContext *context = nullptr;
            ZMCreateContext(&context);
            m_Contexts.push_back(context);
        }
    }

    std::vector<ZMContext *> m_Contexts;
};

TEST_F(PluginModuleTest, AModuleFilesItsPluginsAndStartsThemInEveryContext) {
    CreateContexts(2);
    ASSERT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_MODULE), ZMERR_OK);
    // One start for each of the two contexts, both of which existed before the module was loaded.
    EXPECT_EQ(ModuleCount(m_Plugins, "TestModuleInitCount"), 2);
    ZMPluginEntry *extension = m_Plugins.FindPluginByGuid(ZMGUID(0x7E57, 1), ZM_PLUGIN_EXTENSION_DLL);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->m_Active);
    EXPECT_STREQ(extension->m_PluginInfo.m_Summary.CStr(), "Counted extension");
    EXPECT_EQ(m_Plugins.GetLibrary(0)->m_PluginInfoCount, 2);

    ZMGUID readerGuid(0x7E57, 2);
    // Unlike a statically registered reader, one from a module can be made by its GUID.
    ZMReader *reader = m_Plugins.CreateReader(&readerGuid, ZM_PLUGIN_BITMAP_READER);
    ASSERT_NE(reader, nullptr) << "made through the module's entry point";
    EXPECT_EQ(reader->GetOptionCount(), 3);
    reader->Release();
    EXPECT_EQ(m_Plugins.FindPluginByGuid(readerGuid)->m_ReadersInfo->m_ReaderFlags, 0x44u);

    // A loaded module is refused twice over: loading it again reports that it is present, and
    // reloading is meant only for a record whose module was unloaded.
    EXPECT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_MODULE), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(m_Plugins.ReloadPluginLibrary(0), ZMERR_INVALIDPARAMETER) << "loaded already";
}

TEST_F(PluginModuleTest, AnUnloadedModuleIsNeverCalledAndComesBackWhenLoadedAgain) {
    CreateContexts(1);
    ASSERT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_MODULE), ZMERR_OK);
    ASSERT_EQ(m_Plugins.UnloadPluginLibrary(0), ZMERR_OK);
    EXPECT_EQ(m_Plugins.UnloadPluginLibrary(0), ZMERR_INVALIDPARAMETER);
    // The handle and the function pointers are cleared while the entries stay, so a lookup still
    // works but nothing points into the unloaded code.
    EXPECT_EQ(m_Plugins.GetLibrary(0)->m_DllInstance, nullptr);
    ZMPluginEntry *extension = m_Plugins.FindPluginByGuid(ZMGUID(0x7E57, 1));
    ASSERT_NE(extension, nullptr) << "the entries stay";
    EXPECT_EQ(extension->m_PluginInfo.m_InitInstanceFct, nullptr);
    ZMFileExtension tga("tga");
    EXPECT_EQ(m_Plugins.CreateReaderByExtension(&tga, ZM_PLUGIN_BITMAP_READER), nullptr);
    // Makes a context and runs the exit functions while the module is away; neither step may call
    // into it.
    CreateContexts(1);
    m_Plugins.ExitPlugins(m_Contexts.back());

    EXPECT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_MODULE), ZMERR_OK) << "reloads the record";
    // The old record is filled in again instead of a second one being added, which is why the
    // extension pointer taken before is still good below.
    EXPECT_EQ(m_Plugins.GetLibraryCount(), 1);
    EXPECT_NE(extension->m_PluginInfo.m_InitInstanceFct, nullptr);
    // A lower bound, because a fresh copy of the module would count 2, while one the system kept
    // in memory would add these to its earlier start.
    EXPECT_GE(ModuleCount(m_Plugins, "TestModuleInitCount"), 2) << "started in both live contexts";
    ZMReader *reader = m_Plugins.CreateReaderByExtension(&tga, ZM_PLUGIN_BITMAP_READER);
    ASSERT_NE(reader, nullptr);
    reader->Release();
    EXPECT_EQ(m_Plugins.ReloadPluginLibrary(5), ZMERR_INVALIDPARAMETER);
}

TEST_F(PluginModuleTest, ModulesThatDescribeNoPluginAreRefused) {
    EXPECT_EQ(m_Plugins.LoadPluginLibrary(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_BARE_MODULE), ZMERR_INVALIDPLUGIN);
    EXPECT_EQ(m_Plugins.LoadPluginLibrary("/nowhere/module.so"), ZMERR_INVALIDPLUGIN);
    // Makes the test module describe no plug-in. EXPECT does not leave the test on failure, so the
    // variable is always removed again and later tests get the full module.
    setenv("TUNDREL_EMPTY_MODULE", "1", 1);
    EXPECT_EQ(m_Plugins.LoadPluginLibrary(TUNDREL_TEST_MODULE), ZMERR_INVALIDPLUGIN);
    unsetenv("TUNDREL_EMPTY_MODULE");
    EXPECT_EQ(m_Plugins.GetLibraryCount(), 0);
    // A refused module must leave no entry in any category, just as it leaves no library record.
    for (int c = 0; c < m_Plugins.GetCategoryCount(); ++c)
        EXPECT_EQ(m_Plugins.GetPluginCount(c), 0);
}

TEST_F(PluginModuleTest, AFolderGivesEveryModuleBelowIt) {
    ScratchFolder folder;
    // The good module goes one level down, to show that subfolders are searched. The bare module
    // and the text file beside it must not count, which leaves 1.
    std::filesystem::create_directories(folder / "deeper");
    std::filesystem::copy_file(TUNDREL_TEST_MODULE, folder / "deeper/full.so");
    std::filesystem::copy_file(TUNDREL_TEST_BARE_MODULE, folder / "bare.so");
    folder.Write("notes.txt", "not a module");
    EXPECT_EQ(m_Plugins.ParsePluginDirectory(folder.Path().c_str()), 1);
    EXPECT_NE(m_Plugins.FindPluginByGuid(ZMGUID(0x7E57, 1)), nullptr);
    EXPECT_EQ(m_Plugins.ParsePluginDirectory(nullptr), 0);
}

} // namespace
