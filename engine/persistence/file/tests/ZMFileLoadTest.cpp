/*
 * Builds composition images in memory, loads them through the fixture's helpers and checks the
 * error codes, objects, manager data and console texts that result. Most tests start from one
 * small image, holding an output "speed" with value 42 and manager data 99, and change a single
 * property of it: the version, a declared count, an id, a name or a dependency. The test's context
 * is shared by all rounds of a loop, so a round that loads "speed" destroys it before the next one
 * looks it up by name. A looked-up value of -1 stands for "no such object", which is how refused
 * loads are shown to have left nothing behind.
 */
#include "engine/persistence/file/tests/FileTestSupport.h"

#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The tests rely on no plug-in being registered under this GUID: its absence is what produces the
// missing plug-in reports.
constexpr ZMGUID kUnknownPlugin(0xDEAD, 0xBEEF);

// Reads in binary mode so that the bytes are compared as stored. A file that cannot be opened
// gives an empty string, so a missing file shows up as a failed comparison.
std::string ReadText(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A manager that, given its data, renumbers its values in the file's chunks
// with a table and notes the values the first entry's chunk then holds.
class RenumberingManager : public ZMBaseManager {
public:
    // The values in the object's chunk and the manager's entry in the image carry this same GUID;
    // the renumbering selects the values by it.
    static constexpr ZMGUID kGuid = ZMGUID(0x4321, 0x8765);
    explicit RenumberingManager(ZMContext *iContext) : ZMBaseManager(iContext, kGuid, "Renumbering") {
        iContext->RegisterNewManager(this);
    }
    // The chunk argument is ignored, because the object's chunk is what matters here. This works
    // only if the file's entries already have their chunks when the managers receive their data.
    ZMERROR LoadData(ZMStateChunk *, ZMFile *iFile) override {
        // The old value is the index into the table: with {0, 2, 1} a stored 1 becomes table[1] =
        // 2. The size tells how far the table reaches, so with {0, 1} a stored 2 lies outside and
        // stays 2.
        iFile->RemapManagerInt(kGuid, table.data(), static_cast<int>(table.size()));
        ZMStateChunk *chunk = iFile->GetFileObject(0)->m_Chunk;
        // One manager serves several loads, so the values of the load before must go first. If
        // identifier 1 is not found the list stays empty and the comparison in the test fails.
        values.clear();
        chunk->StartRead();
        if (chunk->SeekIdentifier(1))
            for (int i = 0; i < 2; ++i) {
                // Passes what WriteManagerInt puts ahead of each value, so that ReadInt lands on
                // the value itself.
                chunk->Skip(2);
                values.push_back(chunk->ReadInt());
            }
        return ZMERR_OK;
    }
    std::vector<int> table;
    std::vector<int> values;
};

} // namespace

class FileLoadTest : public FileFixture {
protected:
    // Gives the common starting image: object id 7, "speed", value 42, and one manager entry.
    // Callers change the returned copy before they call Build, so tests do not affect each other.
    CompositionImage Image(DWORD iVersion, bool iCompress = false) {
        CompositionImage image;
        image.version = iVersion;
        image.compress = iCompress;
        image.objects.push_back(Output(7, "speed", 42));
        // This manager has no context and exists only to produce the chunk with 99 in it; the
        // manager that receives the data is a different one, created by the test that wants to see
        // it.
        ValueManager saver(nullptr);
        saver.saved = 99;
        image.managers.push_back({ValueManager::kGuid, Stored(saver.SaveData(nullptr))});
        return image;
    }
    std::string TemporaryFolder() {
        XString folder;
        Context()->GetPathManager()->GetTemporaryFolder(folder);
        return folder.CStr();
    }
};

TEST_F(FileLoadTest, EveryVersionFromZeroToNineLoadsItsLayout) {
    // Compression is tried for versions 8 and 9 only. The managers column is false up to version
    // 5, where the loading manager is expected to keep -2, the value it has when no data reached
    // it.
    const struct {
        DWORD version;
        bool compress;
        bool managers;
    } cases[] = {{0, false, false}, {3, false, false}, {4, false, false}, {5, false, false}, {6, false, true},
                 {7, false, true},  {8, false, true},  {8, true, true},   {9, false, true},  {9, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + (c.compress ? " compressed" : ""));
        // A new manager for each round, so that the 99 of an earlier round cannot pass for this
        // round's result.
        ValueManager *manager = new ValueManager(Context());
        Bytes image = Image(c.version, c.compress).Build();
        EXPECT_EQ(Load(image), ZMERR_OK);
        EXPECT_EQ(LoadedValue("speed"), 42);
        EXPECT_EQ(manager->loaded, c.managers ? 99 : -2);
        // The flag is global and is checked after each load: true for versions 0 to 7, false for 8
        // and 9. The version 8 rows thus also show that it is turned off again.
        EXPECT_EQ(ZMObsoleteFileFormat, c.version < 8);
        Context()->DestroyObject(Context()->GetObjectByNameAndClass("speed", ZMCID_PARAMETEROUT));
        delete manager;
    }
}

TEST_F(FileLoadTest, AVersionAboveNineIsRefused) {
    // Version 10 is the first one above the accepted range. The refusal leaves exactly one console
    // text and no object.
    Bytes image = Image(10).Build();
    EXPECT_EQ(Load(image), ZMERR_ENGINETOOOLD);
    EXPECT_EQ(Context()->GetConsoleTexts(),
              std::vector<std::string>{"This version is too old to load this file"});
    EXPECT_EQ(LoadedValue("speed"), -1);
}

// A compressed block may claim any inflated size: what it declares must
// fail on the bytes that are missing. (That it does so without taking the
// claim's memory is watched by the composition fuzz target's allocation
// limit, which starts from the same images.)
TEST_F(FileLoadTest, ClaimsBeyondWhatAPackedBlockInflatesToAreRefused) {
    // Each row overstates one count and leaves the other at 0. A length of 60000 fits in the 64 KB
    // that are read at once, while 0x7FFFFF00 takes the path that reads in growing steps.
    const struct {
        const char *what;
        DWORD nameLength;
        DWORD guidCount;
    } cases[] = {{"name length", 0x7FFFFF00, 0},
                 {"name length within one read", 60000, 0},
                 {"plug-in count", 0, 0x0F000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CompositionImage image = Image(8, true);
        // The claimed inflated size is larger than the claimed name length (0x7FFFFFF0 against
        // 0x7FFFFF00), so comparing the two declarations finds nothing wrong. The load has to fail
        // when the bytes run out.
        image.headerSizeOverride = 0x7FFFFFF0;
        image.objects.front().declaredNameLength = c.nameLength;
        image.dependencies.push_back({ZM_PLUGIN_BEHAVIOR_DLL, {kUnknownPlugin}, c.guidCount});
        Bytes packed = image.Build();
        EXPECT_EQ(Load(packed), ZMERR_INVALIDFILE);
        EXPECT_EQ(LoadedValue("speed"), -1);
    }
}

TEST_F(FileLoadTest, ShortImagesAndOtherMagicAreNoCompositions) {
    Bytes image = Image(8).Build();
    ZMFile file(Context());
    // 31 bytes are refused as too short. The 32-byte call further down is refused with the same
    // code for its altered first byte, whereas a null pointer is a parameter error.
    EXPECT_EQ(file.OpenMemory(image.data(), 31, 0), ZMERR_INVALIDFILE);
    EXPECT_EQ(file.OpenMemory(nullptr, 64, 0), ZMERR_INVALIDPARAMETER);
    image[0] = 'X';
    EXPECT_EQ(file.OpenMemory(image.data(), 32, 0), ZMERR_INVALIDFILE);
    // None of the opens succeeded, so there is nothing to finish and EndLoad reports an invalid
    // file.
    EXPECT_EQ(file.EndLoad(nullptr), ZMERR_INVALIDFILE);
}

TEST_F(FileLoadTest, AChecksumMismatchBeforeVersionEightFails) {
    Bytes image = Image(7).Build();
    // One flipped bit keeps the image's length and its declared sizes, so the checksum is what
    // notices it. The code differs from the ZMERR_INVALIDFILE that false counts give.
    image.back() ^= 1;
    EXPECT_EQ(Load(image), ZMERR_FILECRCERROR);
    EXPECT_EQ(Context()->GetConsoleTexts().front(), "Crc Error in m_File");
}

// Every count and size the file declares is held against what it holds.
TEST_F(FileLoadTest, CountsAndSizesBeyondTheFileAreRefused) {
    // Version 8, one object "speed" (header block at 64: the entry, 3 bytes
    // of padding, 0 categories, the extra values), one manager.
    const Bytes good = Image(8).Build();
    const size_t headerBlock = 64;
    // The entry has 16 fixed bytes (id, class, position, name length), then "speed" padded from 5
    // to 8 bytes, so the category count stands at 64 + 16 + 8 = 88.
    const size_t categories = headerBlock + 16 + 8;
    // Offset 60 holds the inflated size of the header block. It can be used as a distance in the
    // file only because this image is not compressed.
    const size_t dataBlock = headerBlock + CompositionImage::Get(good, 60);
    // Each row overwrites one DWORD. The two name lengths cover both ways of reading a text, at
    // once (60000) and in steps (100000). The last row declares 3 as the highest index although
    // the object's id is 7.
    const struct {
        const char *what;
        size_t offset;
        DWORD value;
    } cases[] = {
        {"header block stored size", 28, 0x7FFFFFF0},
        {"data block stored size", 32, 0x7FFFFFF0},
        {"manager count", 40, 100000},
        {"object count", 44, 100000},
        {"negative object count", 44, 0xFFFFFFFF},
        {"name length", headerBlock + 12, 100000},
        {"name length within one read", headerBlock + 12, 60000},
        {"class outside the registry", headerBlock + 4, 5000},
        {"class 0", headerBlock + 4, 0},
        {"category count", categories, 0x10000000},
        {"extra values size", categories + 4, 100000},
        {"included file count", categories + 8, 100000},
        {"manager chunk size", dataBlock + 8, 0x7FFFFFF0},
        {"highest object index", 48, 0x7FFFFFFF},
        {"highest object index below the ids", 48, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an intact copy, so the one changed field is the only reason for
        // the refusal.
        Bytes image = good;
        CompositionImage::Set(image, c.offset, c.value);
        EXPECT_EQ(Load(image), ZMERR_INVALIDFILE);
        EXPECT_EQ(LoadedValue("speed"), -1);
    }
}

// An object id above the highest the data block declares refuses the file in
// every layout, whichever entry holds it, and no object of it is loaded.
TEST_F(FileLoadTest, AnIdAboveTheDeclaredHighestRefusesTheFileWhereverItStands) {
    for (DWORD version : {3u, 5u, 6u, 7u, 8u}) {
        // The bad id is placed in the first, the middle and the last entry in turn, so a check
        // that looks at one end of the table only would be caught.
        for (size_t beyond = 0; beyond < 3; ++beyond) {
            SCOPED_TRACE("version " + std::to_string(version) + ", entry " + std::to_string(beyond));
            CompositionImage image = Image(version);
            image.objects.push_back(Output(8, "a", 5));
            image.objects.push_back(Output(9, "b", 6));
            // With beyond = 1 the ids become 7, 40 and 9. The declared highest of 20 then covers
            // the first and the last entry but not the middle one.
            for (size_t i = 0; i < image.objects.size(); ++i)
                image.objects[i].id = i == beyond ? 40 : 7 + static_cast<DWORD>(i);
            image.maxIdOverride = 20;
            Bytes refused = image.Build();
            EXPECT_EQ(Load(refused), ZMERR_INVALIDFILE);
            for (const char *name : {"speed", "a", "b"})
                EXPECT_EQ(LoadedValue(name), -1) << name;
            // The same objects with 40 declared must load: the bound includes the highest id
            // itself, and the refusal above came from the declaration alone.
            image.maxIdOverride = 40;
            Bytes loaded = image.Build();
            EXPECT_EQ(Load(loaded), ZMERR_OK);
            for (const char *name : {"speed", "a", "b"})
                Context()->DestroyObject(Context()->GetObjectByNameAndClass(name, ZMCID_PARAMETEROUT));
        }
    }
}

// Each table entry gives its object its own name, whatever the names'
// lengths (texts of up to 64 KB are read at once, longer ones in growing
// steps), in a plain and in a compressed header block.
TEST_F(FileLoadTest, EveryTableEntryNamesItsOwnObject) {
    const std::string longName(300, 'q');
    // 65535 characters stay just below 64 KB, so this name is still read at once; the one of
    // 140000 needs several steps.
    const std::string oneBlock(65535, 'b');
    std::string steps(140000, 's');
    // The marks stand at the last character of the first 64 KB and at the first character of the
    // third (2 * 65536 = 131072). In a name of equal letters, a piece joined at the wrong place
    // would go unnoticed.
    steps[65535] = 't';
    steps[131072] = 'u';
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        CompositionImage image = Image(8, compress);
        image.objects.push_back(Output(8, "a", 5));
        image.objects.push_back(Output(9, longName.c_str(), 6));
        // A short name right after one of 300 characters, and one that begins like "speed":
        // leftovers of a longer name or a match on the beginning alone would give a wrong value
        // here.
        image.objects.push_back(Output(10, "speed2", 7));
        image.objects.push_back(Output(11, oneBlock.c_str(), 8));
        image.objects.push_back(Output(12, steps.c_str(), 9));
        Bytes bytes = image.Build();
        ASSERT_EQ(Load(bytes), ZMERR_OK);
        EXPECT_EQ(LoadedValue("speed"), 42);
        EXPECT_EQ(LoadedValue("a"), 5);
        EXPECT_EQ(LoadedValue(longName.c_str()), 6);
        EXPECT_EQ(LoadedValue("speed2"), 7);
        EXPECT_EQ(LoadedValue(oneBlock.c_str()), 8);
        EXPECT_EQ(LoadedValue(steps.c_str()), 9);
        for (const char *name : {"speed", "a", longName.c_str(), "speed2", oneBlock.c_str(), steps.c_str()})
            Context()->DestroyObject(Context()->GetObjectByNameAndClass(name, ZMCID_PARAMETEROUT));
    }
}

// A table longer than the room a compressed block's count is given up
// front grows as its entries are read; plain or compressed, each of them
// still makes its own object.
TEST_F(FileLoadTest, ATableBeyondItsFirstRoomKeepsEveryEntry) {
    // 65536 + 1000 = 66536 outputs, and "speed" comes on top, which is why the count checked below
    // is kCount + 1.
    constexpr int kCount = (1 << 16) + 1000;
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        CompositionImage image = Image(8, compress);
        for (int i = 0; i < kCount; ++i)
            image.objects.push_back(Output(static_cast<DWORD>(8 + i), ("o" + std::to_string(i)).c_str(), i));
        Bytes bytes = image.Build();
        ASSERT_EQ(Load(bytes), ZMERR_OK);
        EXPECT_EQ(Context()->GetObjectsCountByClassID(ZMCID_PARAMETEROUT), kCount + 1);
        // Looks at both ends and at the two names around 65536. "speed" takes entry 0, so "o65535"
        // is entry 65536, the first one past that many entries.
        for (int i : {0, (1 << 16) - 1, 1 << 16, kCount - 1})
            EXPECT_EQ(LoadedValue(("o" + std::to_string(i)).c_str()), i);
        EXPECT_EQ(LoadedValue("speed"), 42);
        ASSERT_EQ(Context()->ClearAll(), ZMERR_OK);
    }
}

// A manager's renumbering reaches the values in the objects' chunks; a
// table that keeps every value, or that does not reach them, leaves them.
TEST_F(FileLoadTest, AManagersRenumberingReachesTheObjectsChunks) {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_OBJECT);
    // Two values under one identifier, 1 and 2, each tagged with the manager's GUID. They are the
    // numbers the tables below are indexed with.
    chunk->StartWrite();
    chunk->WriteIdentifier(1);
    chunk->WriteManagerInt(RenumberingManager::kGuid, 1);
    chunk->WriteManagerInt(RenumberingManager::kGuid, 2);
    chunk->CloseChunk();
    CompositionImage image;
    image.objects.push_back(ImageObject{1, ZMCID_OBJECT, "numbered", Stored(chunk)});
    // What this chunk holds does not matter, since the manager ignores it. The entry is there so
    // that the manager's LoadData is called at all.
    ZMStateChunk *data = ZMCreateStateChunk(0);
    data->StartWrite();
    data->WriteIdentifier(1);
    data->WriteInt(0);
    data->CloseChunk();
    image.managers.push_back({RenumberingManager::kGuid, Stored(data)});
    const Bytes bytes = image.Build();
    RenumberingManager *manager = new RenumberingManager(Context());
    // {0, 2, 1} must swap the values in one pass: applied twice, it would give back {1, 2}. {7}
    // reaches only the value 0, and an empty table reaches nothing, so both leave {1, 2}.
    const struct {
        std::vector<int> table;
        std::vector<int> values;
    } cases[] = {
        {{0, 1, 2}, {1, 2}}, {{0, 2, 1}, {2, 1}}, {{0, 1, 5}, {1, 5}},
        {{0, 1}, {1, 2}},    {{7}, {1, 2}},       {{}, {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.table));
        manager->table = c.table;
        // Each round loads a fresh copy of the bytes, so one table's renumbering cannot carry over
        // into the next case.
        Bytes copy = bytes;
        ASSERT_EQ(Load(copy), ZMERR_OK);
        EXPECT_EQ(manager->values, c.values);
        while (ZMObject *loaded = Context()->GetObjectByName("numbered"))
            Context()->DestroyObject(loaded);
    }
    delete manager;
}

TEST_F(FileLoadTest, DamagedCompressedBlocksAndOldCountsAreRefused) {
    Bytes packed = Image(8, true).Build();
    CompositionImage::Set(packed, 60, 5); // header block inflated size
    EXPECT_EQ(Load(packed), ZMERR_INVALIDFILE);
    CompositionImage old = Image(6);
    // The older layouts are given an object count that is too high: by 50 in version 6, and by
    // just one in version 7.
    old.objectCountDelta = 50;
    Bytes image = old.Build();
    EXPECT_EQ(Load(image), ZMERR_INVALIDFILE);
    CompositionImage table = Image(7);
    table.objectCountDelta = 1;
    image = table.Build();
    EXPECT_EQ(Load(image), ZMERR_INVALIDFILE);
    EXPECT_EQ(LoadedValue("speed"), -1);
}

TEST_F(FileLoadTest, AMissingPluginIsReportedAndListedButTheLoadGoesOn) {
    CompositionImage image = Image(8);
    image.dependencies.push_back({ZM_PLUGIN_MANAGER_DLL, {ZM_FILE_ALWAYSPRESENTGUID, kUnknownPlugin}});
    Bytes bytes = image.Build();
    {
        ZMFile file(Context());
        // The open itself returns the missing plug-ins code, yet the list of dependencies is
        // already filled in and can be read from the file object.
        ASSERT_EQ(file.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), ZM_FILE_CHECKPLUGINS),
                  ZMERR_MISSINGPLUGINS);
        ASSERT_EQ(file.GetDependencies().Size(), 1);
        const ZMPluginDependencies &listed = file.GetDependencies()[0];
        EXPECT_EQ(listed.m_PluginCategory, ZM_PLUGIN_MANAGER_DLL);
        ASSERT_EQ(listed.m_Guids.Size(), 2);
        EXPECT_EQ(listed.m_Guids[1], kUnknownPlugin);
        // Bit i of m_ValidGuids belongs to m_Guids[i]: here GUID 0 is present and GUID 1 is not.
        EXPECT_TRUE(listed.m_ValidGuids.IsSet(0));
        EXPECT_FALSE(listed.m_ValidGuids.IsSet(1));
    }
    EXPECT_EQ(Load(bytes, ZM_FILE_CHECKPLUGINS), ZMERR_OK);
    EXPECT_EQ(LoadedValue("speed"), 42);
}

TEST_F(FileLoadTest, OldFilesListTheirMissingBuildingBlocks) {
    // No dependency is added to this version 7 image. The missing GUID appears only inside the
    // behavior's own chunk, so the list has to be drawn from there.
    CompositionImage image = Image(7);
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_BEHAVIOR);
    chunk->StartWrite();
    chunk->SetDataVersion(5);
    chunk->WriteIdentifier(0x20);
    chunk->WriteDword(0x8000);
    chunk->WriteGuid(kUnknownPlugin);
    chunk->CloseChunk();
    image.objects.push_back({8, ZMCID_BEHAVIOR, "block", Stored(chunk)});
    Bytes bytes = image.Build();
    ZMFile file(Context());
    ASSERT_EQ(file.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), ZM_FILE_CHECKPLUGINS),
              ZMERR_MISSINGPLUGINS);
    ASSERT_GE(file.GetDependencies().Size(), 1);
    EXPECT_EQ(file.GetDependencies()[0].m_PluginCategory, ZM_PLUGIN_BEHAVIOR_DLL);
    EXPECT_EQ(file.GetDependencies()[0].m_Guids[0], kUnknownPlugin);
    // ZMERR_MISSINGPLUGINS leaves the file open: the load can still be finished, and it succeeds.
    EXPECT_EQ(file.EndLoad(nullptr), ZMERR_OK);
}

TEST_F(FileLoadTest, IncludedFilesGoIntoThePrivateFolderUnderTheirLastNameOnly) {
    CompositionImage image = Image(8);
    image.files = {
        {"..\\..\\sky.tga", "pixels"}, {"..", "up"}, {"", "none"}, {"c:/textures/ground.png", "dirt"}};
    Bytes bytes = image.Build();
    ASSERT_EQ(Load(bytes), ZMERR_OK);
    const std::string folder = TemporaryFolder();
    EXPECT_EQ(ReadText(folder + "/sky.tga"), "pixels");
    EXPECT_EQ(ReadText(folder + "/ground.png"), "dirt");
    int count = 0;
    // Counting the whole folder also catches files written under an unexpected name. The names
    // ".." and "" leave no last name to use, so two of the four entries appear.
    for (auto &entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 2);
    // A file already there is not written over.
    image.files = {{"sky.tga", "other"}};
    bytes = image.Build();
    ASSERT_EQ(Load(bytes), ZMERR_OK);
    EXPECT_EQ(ReadText(folder + "/sky.tga"), "pixels");
}

TEST_F(FileLoadTest, WithOnlyBehaviorsNoManagerHearsOfTheData) {
    ValueManager *manager = new ValueManager(Context());
    Bytes bytes = Image(8).Build();
    EXPECT_EQ(Load(bytes, ZM_FILE_ONLYBEHAVIORS), ZMERR_OK);
    // The image does carry data for this manager, so zero calls shows that the flag kept it back.
    // "speed" is not a behavior and is left out too.
    EXPECT_EQ(manager->loads, 0);
    EXPECT_EQ(LoadedValue("speed"), -1);
    delete manager;
}

TEST_F(FileLoadTest, AShortcutWithoutSourceGivesNoObjectAndAMessage) {
    CompositionImage image = Image(8);
    ZMParameter *parameter = static_cast<ZMParameter *>(Context()->CreateObject(ZMCID_PARAMETER, "lost"));
    parameter->SetGUID(GUID_INT);
    Bytes chunk = Stored(parameter->Save(nullptr, 0xFFFFFFFF));
    // The source must be gone before the load, or the shortcut would find a parameter named "lost"
    // to refer to.
    Context()->DestroyObject(parameter);
    // The shortcut flag is combined with the id 9 in the same field. The load as a whole still
    // succeeds; only this entry gives no object.
    image.objects.push_back({ZM_FILE_SHORTCUT | 9, ZMCID_PARAMETER, "lost", chunk});
    Bytes bytes = image.Build();
    EXPECT_EQ(Load(bytes), ZMERR_OK);
    EXPECT_EQ(Context()->GetObjectByNameAndClass("lost", ZMCID_PARAMETER), nullptr);
    EXPECT_EQ(Context()->GetConsoleTexts().back(),
              "Missing Shortcut Source with name <lost> and of type <Integer>");
}

TEST_F(FileLoadTest, TheContextLoadsImagesThroughTheFileLibrary) {
    Bytes image = Image(8).Build();
    ZMObjectArray objects;
    EXPECT_EQ(Context()->LoadFromMemory(static_cast<int>(image.size()), image.data(), nullptr, 0),
              ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Context()->LoadFromMemory(static_cast<int>(image.size()), nullptr, &objects, 0),
              ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Context()->LoadFromMemory(static_cast<int>(image.size()), image.data(), &objects, 0), ZMERR_OK);
    EXPECT_EQ(LoadedValue("speed"), 42);
    EXPECT_STREQ(Context()->GetLastFileLoaded(), "");
    EXPECT_EQ(Context()->Save("x.zmo", nullptr, 0), ZMERR_INVALIDPARAMETER);
    ZMObjectArray empty;
    EXPECT_EQ(Context()->Save("x.zmo", &empty, 0), ZMERR_INVALIDPARAMETER);
    ZMFile *file = Context()->CreateZMFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetContext(), Context());
    EXPECT_EQ(Context()->DeleteZMFile(file), ZMERR_OK);
    EXPECT_EQ(Context()->DeleteZMFile(nullptr), ZMERR_INVALIDPARAMETER);
    // Has to come last: from here on the context gets no file object and refuses the image that it
    // loaded a moment ago.
    ZMFileLibraryShutdown();
    EXPECT_EQ(Context()->CreateZMFile(), nullptr);
    EXPECT_EQ(Context()->LoadFromMemory(static_cast<int>(image.size()), image.data(), &objects, 0),
              ZMERR_INVALIDFILE);
}

TEST_F(FileLoadTest, EachObjectReadIsReportedAsAProgressStep) {
    CompositionImage image = Image(9);
    image.objects.push_back(Output(8, "accel", 3));
    image.objects.push_back(Output(9, "brake", 5));
    Bytes bytes = image.Build();
    ASSERT_EQ(Load(bytes), ZMERR_OK);
    // Pairs of objects read so far and objects in total, so three objects give {1, 3}, {2, 3}, {3,
    // 3}. Requests with another reason are passed over.
    std::vector<std::pair<ZMDWORD, ZMDWORD>> steps;
    for (const ZMUICallbackStruct &request : Context()->GetUIRequests())
        if (request.Reason == 1)
            steps.push_back({request.Param1, request.Param2});
    EXPECT_EQ(steps, (std::vector<std::pair<ZMDWORD, ZMDWORD>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(FileLoadTest, NameClashesFollowTheAutomaticModesOrAskTheApplication) {
    ZMParameterOut *existing = NewOutput("speed", 1);
    Bytes image = Image(8).Build();
    // The order of the rows matters. Mode 3 keeps the existing value 1; mode 1 then replaces it by
    // 42, after which a row expecting 1 would fail.
    const struct {
        int mode;
        int value;
    } cases[] = {{3, 1}, {1, 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Set again in each round, because a load puts the modes back to -1.
        Context()->SetAutomaticLoadMode(c.mode, -1, -1, -1);
        EXPECT_EQ(Load(image, ZM_FILE_RESOLVECLASHES), ZMERR_OK);
        EXPECT_EQ(LoadedValue("speed"), c.value);
        // Searching onwards from the existing object finds no second "speed": in both modes the
        // clash is settled without adding an object.
        EXPECT_EQ(Context()->GetObjectByNameAndClass("speed", ZMCID_PARAMETEROUT, existing), nullptr);
        EXPECT_EQ(Context()->GetAutomaticLoadMode(0), -1) << "the modes serve one load";
    }
    // With the modes back at -1 the application is asked. Its answer to cancel becomes the result
    // of OpenMemory, after a single question, and the clash stays listed in the file object.
    Context()->SetUIAnswer(ZMERR_CANCELLED);
    ZMFile file(Context());
    EXPECT_EQ(file.OpenMemory(image.data(), static_cast<int>(image.size()), ZM_FILE_ASKNAMECLASHES),
              ZMERR_CANCELLED);
    ASSERT_FALSE(Context()->GetUIRequests().empty());
    EXPECT_EQ(Context()->GetUIRequests().back().Reason, 16u);
    EXPECT_EQ(std::count_if(Context()->GetUIRequests().begin(), Context()->GetUIRequests().end(),
                            [](const ZMUICallbackStruct &iRequest) { return iRequest.Reason == 16; }),
              1);
    EXPECT_EQ(file.GetNameClashes().Size(), 1);
}
