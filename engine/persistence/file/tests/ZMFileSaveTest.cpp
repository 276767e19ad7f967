/*
 * Saves objects to files in a scratch folder, then checks the result either by loading it back or
 * by reading the bytes at the offsets of the format. The usual path is: build objects, save,
 * destroy the originals so that lookups by name can find only loaded ones, load, compare. Some
 * tests build a state that the in-memory checks refuse, or change one index in the saved bytes, to
 * see how the load repairs damaged graphs. Others save very long or deep chains to show that
 * saving does not depend on the depth of the call stack. The write mode belongs to the context and
 * not to a file, so it has to be set before a save starts.
 */
#include "engine/persistence/file/tests/FileTestSupport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMSmallStack.h"
#include "engine/testing/ZMTestBmpWriter.h"
#include "engine/testing/ZMTestObject.h"
#include "foundation/images/YxPixelFormat.h"
#include "platform/testing/ScratchFolder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A manager whose chunk was never written.
class EmptyChunkManager : public ValueManager {
public:
    using ValueManager::ValueManager;
    // Creates the chunk without starting a write on it, so the file has to store, and later read
    // back, a chunk with no content.
    ZMStateChunk *SaveData(ZMFile *iFile) override { return ZMCreateStateChunk(0, iFile); }
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override {
        // Noted before the call to the base, so it tells whether a chunk arrived whatever the base
        // makes of it.
        gotChunk = iChunk != nullptr;
        return ValueManager::LoadData(iChunk, iFile);
    }
    BOOL gotChunk = FALSE;
};

} // namespace

class FileSaveTest : public FileFixture {
protected:
    // Does a whole save in the order the file needs: start, objects, included files, end. The
    // objects stay alive, and a caller that loads the file afterwards destroys them first if it
    // wants to find only the new ones.
    std::string Save(const std::vector<ZMObject *> &iObjects, int iWriteMode,
                     const char *iName = "level.zmo") {
        Context()->SetFileWriteMode(iWriteMode);
        std::string path = m_Folder / iName;
        ZMFile file(Context());
        EXPECT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
        for (ZMObject *object : iObjects)
            file.SaveObject(object, 0xFFFFFFFF);
        for (const std::string &included : m_Included)
            file.IncludeFile(included.c_str(), -1);
        EXPECT_EQ(file.EndSave(), ZMERR_OK);
        return path;
    }

    // The test context registers the core's classes without creation.
    static void RegisterCoreClasses() {
        // Tests that work with groups call this before they create one. The hierarchy is updated
        // after the registration so that it takes in the classes just registered.
        ZMRegisterCoreClasses();
        ZMUpdateClassHierarchy();
    }

    // Several objects may bear the same name, for instance after a repeated load, so each name is
    // searched until nothing is found. Names without an object are simply passed over.
    void DestroyNamed(std::initializer_list<const char *> iNames) {
        for (const char *name : iNames)
            while (ZMObject *left = Context()->GetObjectByName(name))
                Context()->DestroyObject(left);
    }

    ScratchFolder m_Folder;
    std::vector<std::string> m_Included;
};

TEST_F(FileSaveTest, ASaveLoadsBackCompressedAndNot) {
    m_Included.push_back(m_Folder.Write("notes.txt", "included bytes"));
    // Mode 0 stores the blocks plainly and mode 8 allows compression; what is read back must be
    // the same.
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ValueManager *manager = new ValueManager(Context());
        manager->saved = 5;
        ZMParameterOut *a = NewOutput("a", 1);
        ZMParameterOut *b = NewOutput("b", 2);
        std::string path = Save({a, b}, mode);
        // Both originals go before the load. Otherwise LoadedValue could find them and the test
        // would pass without anything having been loaded.
        Context()->DestroyObject(a);
        Context()->DestroyObject(b);

        ZMFile file(Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
        EXPECT_EQ(LoadedValue("a"), 1);
        EXPECT_EQ(LoadedValue("b"), 2);
        EXPECT_EQ(manager->loaded, 5);
        XString folder;
        // The load extracts included files to the context's temporary folder, under the name
        // without the folder they were saved from.
        Context()->GetPathManager()->GetTemporaryFolder(folder);
        std::ifstream extracted(std::string(folder.CStr()) + "/notes.txt");
        std::string text((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "included bytes");
        Context()->DestroyObject(Context()->GetObjectByNameAndClass("a", ZMCID_PARAMETEROUT));
        Context()->DestroyObject(Context()->GetObjectByNameAndClass("b", ZMCID_PARAMETEROUT));
        delete manager;
    }
}

// The saved bytes read back by hand from the format's layout.
TEST_F(FileSaveTest, TheSavedBytesFollowTheLayout) {
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ZMParameterOut *output = NewOutput("abcde", 3);
        Bytes bytes = ReadBytes(Save({output}, mode));
        Context()->DestroyObject(output);
        ASSERT_GE(bytes.size(), 64u);
        // The length 8 is given explicitly because the mark ends in a zero byte, at which a plain
        // C string comparison would stop.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes.data()), 8), std::string("Tarq Fi\0", 8));
        EXPECT_EQ(CompositionImage::Get(bytes, 12), 0x26052005u);
        EXPECT_EQ(CompositionImage::Get(bytes, 16), 8u);
        EXPECT_EQ(CompositionImage::Get(bytes, 24), static_cast<DWORD>(mode));
        EXPECT_EQ(CompositionImage::Get(bytes, 44), 1u);
        // Each block has a stored and an inflated size: 28 and 60 for the header block, 32 and 36
        // for the data block. Equal sizes mean that the block is stored plainly.
        const DWORD headerStored = CompositionImage::Get(bytes, 28);
        const DWORD headerSize = CompositionImage::Get(bytes, 60);
        const DWORD dataStored = CompositionImage::Get(bytes, 32);
        if (mode == 0) {
            EXPECT_EQ(headerStored, headerSize);
            EXPECT_EQ(dataStored, CompositionImage::Get(bytes, 36));
        }
        ASSERT_LE(64 + headerStored + dataStored, bytes.size());
        // Whether to unpack is decided by the sizes and not by the mode, so a block that was
        // stored plainly in mode 8 is read correctly as well.
        Bytes header = headerStored == headerSize
                           ? Bytes(bytes.begin() + 64, bytes.begin() + 64 + headerSize)
                           : CompositionImage::Unpack(&bytes[64], headerStored, headerSize);
        ASSERT_EQ(header.size(), headerSize);
        // id, class, position, name length 5 + 3 bytes of padding, name.
        EXPECT_EQ(CompositionImage::Get(header, 4), static_cast<DWORD>(ZMCID_PARAMETEROUT));
        const DWORD dataSize = CompositionImage::Get(bytes, 36);
        // The data block follows the header block as stored, so the stored size counts here, not
        // the inflated one.
        const size_t dataStart = 64 + headerStored;
        Bytes data = dataStored == dataSize
                         ? Bytes(bytes.begin() + dataStart, bytes.begin() + dataStart + dataSize)
                         : CompositionImage::Unpack(&bytes[dataStart], dataStored, dataSize);
        ASSERT_EQ(data.size(), dataSize);
        size_t managers = 0;
        // Each manager entry is 12 bytes, with the chunk's size in the last four, followed by the
        // chunk. The sum is where the objects' data begins inside the data block.
        for (DWORD m = 0; m < CompositionImage::Get(bytes, 40); ++m)
            managers += 12 + CompositionImage::Get(data, managers + 8);
        // The position counts as if the file were stored plainly.
        EXPECT_EQ(CompositionImage::Get(header, 8), 64 + headerSize + managers);
        // The single object's size field (4 bytes) and its chunk must fill the rest of the data
        // block exactly.
        EXPECT_EQ(CompositionImage::Get(data, managers) + managers + 4, dataSize);
        // The stored length includes the padding: "abcde" has 5 characters and is written as 8.
        EXPECT_EQ(CompositionImage::Get(header, 12), 8u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(&header[16]), 8), std::string("abcde\0\0\0", 8));
        // No categories, then the extra values: 4 bytes, no included file.
        EXPECT_EQ(CompositionImage::Get(header, 24), 0u);
        EXPECT_EQ(CompositionImage::Get(header, 28), 4u);
        EXPECT_EQ(CompositionImage::Get(header, 32), 0u);
        // The checksum was computed while its own field at offset 8 held 0, so the field is
        // cleared in a copy before computing it again.
        Bytes zeroed = bytes;
        CompositionImage::Set(zeroed, 8, 0);
        // The sum starts from 1 and covers the 64-byte header and both stored blocks. Bytes that
        // come after the data block, such as included files, are outside it.
        DWORD crc = static_cast<DWORD>(adler32(1, zeroed.data(), 64 + headerStored + dataStored));
        EXPECT_EQ(CompositionImage::Get(bytes, 8), crc);
    }
}

TEST_F(FileSaveTest, ObjectsAreAddedOnceAndDynamicOnesAreRefused) {
    ZMParameterOut *output = NewOutput("once", 1);
    ZMParameterOut *dynamic = NewOutput("dynamic", 2);
    // Marked before the save starts; SaveObject then refuses it with its own code and gives it no
    // place in the file, hence the index -1 further down.
    Context()->SetObjectDynamic(dynamic, TRUE);
    ZMParameterOut *referenced = NewOutput("referenced", 3);
    ZMFile file(Context());
    std::string path = m_Folder / "once.zmo";
    ASSERT_EQ(file.StartSave(path.c_str(), 0), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(output, 0), ZMERR_OK);
    EXPECT_NE(file.SaveObject(output, 0), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(dynamic, 0), 0x108);
    // The object is entered as a reference first and then saved in full. That must turn the
    // existing entry into a real one: the count stays at 2, the index is 1, and the id in the file
    // carries no shortcut flag.
    file.SaveObjectAsReference(referenced);
    EXPECT_EQ(file.SaveObject(referenced, 0), ZMERR_OK);
    EXPECT_EQ(file.GetObjectCount(), 2);
    EXPECT_EQ(file.GetObjectFileIndex(referenced->GetID()), 1);
    EXPECT_EQ(file.GetObjectFileIndex(dynamic->GetID()), -1);
    ASSERT_EQ(file.EndSave(), ZMERR_OK);
    // "once" has 4 characters and needs no padding, so the second entry's id stands at 64 + 16 + 4
    // = 84.
    Bytes bytes = ReadBytes(path);
    // The second entry starts after the first (16 bytes and "once").
    EXPECT_EQ(CompositionImage::Get(bytes, 64 + 20) & ZM_FILE_SHORTCUT, 0u);
}

TEST_F(FileSaveTest, StartRefusesNoNameAndUnwritableFiles) {
    ZMFile file(Context());
    EXPECT_EQ(file.StartSave(nullptr, 0), ZMERR_INVALIDFILE);
    // A start that fails must also leave the context outside a save, which is checked after each
    // of the two failures.
    EXPECT_FALSE(Context()->IsInSave());
    EXPECT_EQ(file.StartSave((m_Folder / "missing/folder/x.zmo").c_str(), 0), ZMERR_CANTWRITETOFILE);
    EXPECT_FALSE(Context()->IsInSave());
}

TEST_F(FileSaveTest, AnEmptySaveAndAChunkNeverWrittenReadBack) {
    EmptyChunkManager *manager = new EmptyChunkManager(Context());
    std::string path = Save({}, 0, "empty.zmo");
    Bytes bytes = ReadBytes(path);
    EXPECT_EQ(CompositionImage::Get(bytes, 44), 0u);
    // Without objects the header block still holds three DWORDs: the category count, the size of
    // the extra values, and the one extra value, 3 * 4 = 12 bytes.
    EXPECT_EQ(CompositionImage::Get(bytes, 60), 12u);
    ZMFile file(Context());
    EXPECT_EQ(file.LoadFile(path.c_str(), nullptr, 0), ZMERR_OK);
    // The manager is called with a chunk even though nothing was written to it: an empty chunk
    // does not arrive as null.
    EXPECT_TRUE(manager->gotChunk);
    delete manager;
}

TEST_F(FileSaveTest, BehaviorGraphsRoundTripWithTheirReferences) {
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "script"));
        // Must come before sub-behaviors, links and local parameters are added, since these are
        // kept in the graph's data.
        graph->UseGraph();
        graph->SetPriority(3);
        ZMBehavior *block = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "block"));
        ASSERT_EQ(graph->AddSubBehavior(block), ZMERR_OK);
        graph->AddInput("Start");
        block->AddInput("In");
        block->CreateInputParameter("Amount", GUID_INT);
        ZMBehaviorLink *link = static_cast<ZMBehaviorLink *>(Context()->CreateObject(ZMCID_BEHAVIORLINK));
        link->SetActivationDelay(2);
        // The link runs from the input of the graph to the input of its block. It therefore comes
        // back correctly only if references to both levels are resolved.
        link->SetInBehaviorIO(graph->GetInput(0));
        link->SetOutBehaviorIO(block->GetInput(0));
        graph->AddSubBehaviorLink(link);
        ZMParameterLocal *local = graph->CreateLocalParameter("count", GUID_INT);
        int value = 17;
        local->SetValue(&value);
        // Only the top graph is passed to the save; the block, the link, the pins and the
        // parameters have to follow through it.
        std::string path = Save({graph}, mode, "graph.zmo");
        // Destroying the graph may leave parts of it behind, so the loop after it removes what is
        // still found by name; a leftover would be mistaken for a loaded behavior.
        Context()->DestroyObject(graph, 0xFFFFFFFF);
        for (const char *name : {"script", "block"})
            if (ZMObject *left = Context()->GetObjectByNameAndClass(name, ZMCID_BEHAVIOR))
                Context()->DestroyObject(left);

        ZMFile file(Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
        ZMBehavior *script =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("script", ZMCID_BEHAVIOR));
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(loaded.FindObjectPosition(script), 0);
        EXPECT_EQ(script->GetPriority(), 3);
        ASSERT_EQ(script->GetSubBehaviorCount(), 1);
        ZMBehavior *sub = script->GetSubBehavior(0);
        EXPECT_STREQ(sub->GetName(), "block");
        EXPECT_EQ(sub->GetParent(), script);
        ASSERT_EQ(sub->GetInputParameterCount(), 1);
        EXPECT_EQ(sub->GetInputParameter(0)->GetOwner(), sub);
        ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
        ZMBehaviorLink *loadedLink = script->GetSubBehaviorLink(0);
        // Pointers are compared, not names: the ends of the link must be the very inputs of the
        // newly loaded behaviors.
        EXPECT_EQ(loadedLink->GetInBehaviorIO(), script->GetInput(0));
        EXPECT_EQ(loadedLink->GetOutBehaviorIO(), sub->GetInput(0));
        EXPECT_EQ(loadedLink->GetActivationDelay(), 2);
        ASSERT_EQ(script->GetLocalParameterCount(), 1);
        int read = 0;
        script->GetLocalParameter(0)->GetValue(&read);
        EXPECT_EQ(read, 17);
        Context()->DestroyObject(script, 0xFFFFFFFF);
        if (ZMObject *left = Context()->GetObjectByNameAndClass("block", ZMCID_BEHAVIOR))
            Context()->DestroyObject(left);
    }
}

// The caller's array holds the loaded objects of the classes that belong
// there, in file order, then the scripts; references between the loaded
// objects name the new objects, not those the file was saved from.
TEST_F(FileSaveTest, TheLoadListsItsObjectsInFileOrderAndRemapsTheirReferences) {
    RegisterCoreClasses();
    // "inner" is created first but is not passed to Save. It gets into the file as a member of
    // "outer", and ahead of it.
    auto *inner = static_cast<ZMGroup *>(Context()->CreateObject(ZMCID_GROUP, "inner"));
    auto *outer = static_cast<ZMGroup *>(Context()->CreateObject(ZMCID_GROUP, "outer"));
    ASSERT_EQ(outer->AddObject(inner), ZMERR_OK);
    ZMBehavior *script = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "script"));
    script->UseGraph();
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    ZMBehavior *block = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "block"));
    ASSERT_EQ(script->AddSubBehavior(block), ZMERR_OK);
    ZMParameterOut *output = NewOutput("value", 9);
    // Kept as an id because the object is destroyed before the comparison.
    const ZM_ID savedInner = inner->GetID();
    std::string path = Save({outer, script, output}, 0, "mixed.zmo");
    Context()->DestroyObject(script, 0xFFFFFFFF);
    DestroyNamed({"inner", "outer", "script", "block", "value"});

    ZMFile file(Context());
    ZMObjectArray loaded;
    ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
    ZMObject *newInner = Context()->GetObjectByNameAndClass("inner", ZMCID_GROUP);
    auto *newOuter = static_cast<ZMGroup *>(Context()->GetObjectByNameAndClass("outer", ZMCID_GROUP));
    ZMObject *newScript = Context()->GetObjectByNameAndClass("script", ZMCID_BEHAVIOR);
    ASSERT_TRUE(newInner && newOuter && newScript);
    EXPECT_NE(newInner->GetID(), savedInner) << "a new object, not the one the file was saved from";
    ASSERT_EQ(newOuter->GetObjectCount(), 1);
    // The member is the newly loaded object itself, so the id stored in the file was translated
    // and not used as it stood.
    EXPECT_EQ(newOuter->GetObject(0), newInner);
    std::vector<ZMObject *> listed;
    for (int i = 0; i < loaded.Size(); ++i)
        listed.push_back(Context()->GetObject(loaded.GetIdAtPosition(i)));
    EXPECT_EQ(listed, (std::vector<ZMObject *>{newInner, newOuter, newScript}))
        << "members are saved before their groups; the block, its pins and the output are not listed";
    EXPECT_EQ(LoadedValue("value"), 9);
    Context()->DestroyObject(newScript, 0xFFFFFFFF);
    DestroyNamed({"inner", "outer", "script", "block", "value"});
}

// Behaviors load after every other object, each in file order, however the
// file interleaves them: the scripts follow the other listed objects in the
// order they were saved, each with its own locals.
TEST_F(FileSaveTest, InterleavedScriptsLoadAndAreListedInFileOrder) {
    RegisterCoreClasses();
    const char *groups[] = {"g0", "g1", "g2"};
    const char *scripts[] = {"s0", "s1", "s2"};
    // Saved as g0, s0, g1, s1, g2, s2, but expected in the list as g0, g1, g2, s0, s1, s2.
    std::vector<ZMObject *> saved;
    for (int i = 0; i < 3; ++i) {
        saved.push_back(Context()->CreateObject(ZMCID_GROUP, groups[i]));
        auto *script = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, scripts[i]));
        script->UseGraph();
        script->SetType(ZMBEHAVIORTYPE_SCRIPT);
        // Each script gets a different number (10, 11, 12) in a local of the same name "n", so
        // locals attached to the wrong script would show.
        int value = 10 + i;
        script->CreateLocalParameter("n", GUID_INT)->SetValue(&value);
        saved.push_back(script);
    }
    std::string path = Save(saved, 0, "interleaved.zmo");
    for (ZMObject *object : saved)
        Context()->DestroyObject(object, 0xFFFFFFFF);
    DestroyNamed({"g0", "g1", "g2", "s0", "s1", "s2", "n"});

    ZMFile file(Context());
    ZMObjectArray loaded;
    ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
    // Built from the loaded objects in the expected order, the groups first and then the scripts,
    // and compared with the caller's array as a whole.
    std::vector<ZMObject *> expected;
    for (const char *name : groups)
        expected.push_back(Context()->GetObjectByNameAndClass(name, ZMCID_GROUP));
    for (int i = 0; i < 3; ++i) {
        auto *script =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass(scripts[i], ZMCID_BEHAVIOR));
        ASSERT_NE(script, nullptr) << scripts[i];
        ASSERT_EQ(script->GetLocalParameterCount(), 1) << scripts[i];
        int read = 0;
        script->GetLocalParameter(0)->GetValue(&read);
        EXPECT_EQ(read, 10 + i) << scripts[i];
        expected.push_back(script);
    }
    std::vector<ZMObject *> listed;
    for (int i = 0; i < loaded.Size(); ++i)
        listed.push_back(Context()->GetObject(loaded.GetIdAtPosition(i)));
    EXPECT_EQ(listed, expected);
    for (const char *name : scripts)
        Context()->DestroyObject(Context()->GetObjectByNameAndClass(name, ZMCID_BEHAVIOR), 0xFFFFFFFF);
    DestroyNamed({"g0", "g1", "g2", "n"});
}

namespace {

// UseGraph is called before the behavior is handed out, so that callers can add sub-behaviors or
// reach its graph data directly.
ZMBehavior *NewGraph(ZMContext *iContext, const char *iName) {
    ZMBehavior *graph = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, iName));
    graph->UseGraph();
    return graph;
}

// The position of the three words in the bytes, npos when absent or not alone.
size_t FindOnly(const Bytes &iBytes, const std::vector<DWORD> &iWords) {
    size_t found = std::string::npos;
    // Tries every byte offset, since the words need not be aligned in the file. Input shorter than
    // the pattern never enters the loop and gives npos.
    for (size_t at = 0; at + 4 * iWords.size() <= iBytes.size(); ++at) {
        if (memcmp(iBytes.data() + at, iWords.data(), 4 * iWords.size()) != 0)
            continue;
        // A second match makes the position ambiguous. Giving npos stops the test before it
        // changes bytes that may mean something else.
        if (found != std::string::npos)
            return std::string::npos;
        found = at;
    }
    return found;
}

} // namespace

// One changed index in a saved file makes a graph list itself or its parent
// as a sub-behavior; the entry goes, and the load ends.
TEST_F(FileSaveTest, AGraphListingItselfOrAnAncestorLosesThatEntry) {
    struct Case {
        const char *what;
        const char *named; // what inner's sub-behavior entry names instead of the leaf
        ZMDWORD loadFlags;
    } cases[] = {{"itself", "inner", 0},
                 {"its parent", "outer", 0},
                 {"its parent, behaviors only", "outer", ZM_FILE_ONLYBEHAVIORS}};
    RegisterCoreClasses();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ZMGroup *holder = static_cast<ZMGroup *>(Context()->CreateObject(ZMCID_GROUP, "holder"));
        ZMBehavior *outer = NewGraph(Context(), "outer");
        ZMBehavior *inner = NewGraph(Context(), "inner");
        ZMBehavior *leaf = NewGraph(Context(), "leaf");
        ASSERT_EQ(outer->AddSubBehavior(inner), ZMERR_OK);
        ASSERT_EQ(inner->AddSubBehavior(leaf), ZMERR_OK);
        ASSERT_EQ(holder->AddScript(outer), ZMERR_OK);
        // The words are searched and changed directly in the file's bytes, which works only on
        // blocks that are stored plainly.
        Context()->SetFileWriteMode(0);
        std::string path = m_Folder / "cycle.zmo";
        ZMFile file(Context());
        ASSERT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
        file.SaveObject(holder, 0xFFFFFFFF);
        // File indices exist only while the file knows its entries, so both are read after
        // SaveObject and before EndSave.
        const DWORD leafIndex = file.GetObjectFileIndex(leaf->GetID());
        ZMObject *named = Context()->GetObjectByNameAndClass(k.named, ZMCID_BEHAVIOR);
        const DWORD namedIndex = file.GetObjectFileIndex(named->GetID());
        ASSERT_EQ(file.EndSave(), ZMERR_OK);
        DestroyNamed({"holder", "outer", "inner", "leaf"});

        Bytes bytes = ReadBytes(path);
        // inner's sub-behaviors: the content mask, the count, the leaf.
        const size_t at = FindOnly(bytes, {0x100, 1, leafIndex});
        ASSERT_NE(at, std::string::npos);
        // The match starts at the content mask, the count is 4 bytes on and the index 8 bytes on.
        // Only the index changes, so the count of 1 stays true and every size in the file remains
        // valid.
        CompositionImage::Set(bytes, at + 8, namedIndex);
        // Texts from earlier rounds would otherwise be counted among this load's reports.
        Context()->ClearConsole();
        ZMFile damaged(Context());
        ASSERT_EQ(damaged.LoadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, k.loadFlags),
                  ZMERR_OK);
        ZMBehavior *loadedOuter =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("outer", ZMCID_BEHAVIOR));
        ZMBehavior *loadedInner =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("inner", ZMCID_BEHAVIOR));
        ASSERT_TRUE(loadedOuter && loadedInner);
        // The sound listing, "inner" under "outer", must survive; only the entry inside "inner"
        // that closes the loop is dropped.
        ASSERT_EQ(loadedOuter->GetSubBehaviorCount(), 1);
        EXPECT_EQ(loadedOuter->GetSubBehavior(0), loadedInner);
        EXPECT_EQ(loadedInner->GetSubBehaviorCount(), 0);
        ZMGroup *loadedHolder =
            static_cast<ZMGroup *>(Context()->GetObjectByNameAndClass("holder", ZMCID_GROUP));
        // With this flag the group is not loaded, so the test creates a new holder and attaches
        // the script itself before it checks the owner.
        if (k.loadFlags & ZM_FILE_ONLYBEHAVIORS) {
            // The caller gives the script its object.
            ASSERT_EQ(loadedHolder, nullptr);
            loadedHolder = static_cast<ZMGroup *>(Context()->CreateObject(ZMCID_GROUP, "holder"));
            ASSERT_EQ(loadedHolder->AddScript(loadedOuter), ZMERR_OK);
        } else {
            EXPECT_EQ(loadedInner->GetParent(), loadedOuter);
        }
        // The owner is set on the script and must reach the nested graph as well, in the full load
        // and after the later AddScript alike.
        EXPECT_EQ(loadedInner->GetOwner(), loadedHolder);
        std::vector<std::string> reports;
        for (const std::string &line : Context()->GetConsoleTexts())
            if (line.rfind("Damaged", 0) == 0)
                reports.push_back(line);
        EXPECT_EQ(reports, std::vector<std::string>{"Damaged behavior graph inner: sub-behavior " +
                                                    std::string(k.named) + " listed under itself, dropped"});
        DestroyNamed({"holder", "outer", "inner", "leaf"});
    }
}

// A behavior a file lists twice, under two graphs or twice under one, keeps
// its first listing only; loading the same file again repairs the new copy
// the same way, and graphs already in the context are left as they are.
TEST_F(FileSaveTest, ABehaviorListedTwiceKeepsItsFirstListing) {
    ZMBehavior *first = NewGraph(Context(), "first");
    ZMBehavior *second = NewGraph(Context(), "second");
    ZMBehavior *shared = NewGraph(Context(), "shared");
    ZMBehavior *twice = NewGraph(Context(), "twice");
    ASSERT_EQ(first->AddSubBehavior(shared), ZMERR_OK);
    ASSERT_EQ(second->AddSubBehavior(twice), ZMERR_OK);
    // Only a file can hold these: the in-memory checks refuse them.
    second->GetGraphData()->m_SubBehaviors.PushBack(shared);
    second->GetGraphData()->m_SubBehaviors.PushBack(twice);
    const std::string path = Save({first, second}, 0);
    ZMFile unloaded(Context());
    ASSERT_EQ(unloaded.OpenFile(path.c_str(), 0), ZMERR_OK) << "opened, never loaded, then destroyed";
    // The number of behaviors before any load. Each load adds as many again, so the count is twice
    // this after the first load and three times this after the second.
    const int existing = Context()->GetObjectsCountByClassID(ZMCID_BEHAVIOR);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        const XArray<ZM_ID> *ids = Context()->GetObjectsListByClassID(ZMCID_BEHAVIOR);
        ASSERT_NE(ids, nullptr);
        // A copy of the ids, because the load adds to the context's list. An id that is not in
        // this set belongs to the load being checked.
        const std::set<ZM_ID> before(ids->Begin(), ids->End());
        Context()->ClearConsole();
        ZMFile file(Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
        ASSERT_EQ(Context()->GetObjectsCountByClassID(ZMCID_BEHAVIOR), existing * (load + 2));
        // Several objects share each name by now. The search goes on from the object found last
        // until it meets one whose id did not exist before this load, and gives null if there is
        // none.
        auto newest = [&](const char *iName) {
            for (ZMObject *o = nullptr; (o = Context()->GetObjectByNameAndClass(iName, ZMCID_BEHAVIOR, o));)
                if (!before.count(o->GetID()))
                    return static_cast<ZMBehavior *>(o);
            return static_cast<ZMBehavior *>(nullptr);
        };
        ZMBehavior *loadedFirst = newest("first");
        ZMBehavior *loadedSecond = newest("second");
        ZMBehavior *loadedShared = newest("shared");
        ZMBehavior *loadedTwice = newest("twice");
        ASSERT_TRUE(loadedFirst && loadedSecond && loadedShared && loadedTwice);
        // Guards the checks that follow: if the lookup returned the original, they would say
        // nothing about the loaded copy.
        ASSERT_NE(loadedFirst, first);
        ASSERT_EQ(loadedFirst->GetSubBehaviorCount(), 1);
        EXPECT_EQ(loadedFirst->GetSubBehavior(0), loadedShared);
        ASSERT_EQ(loadedSecond->GetSubBehaviorCount(), 1);
        EXPECT_EQ(loadedSecond->GetSubBehavior(0), loadedTwice);
        // The parent agrees with the listing that was kept: "shared" stays with "first", although
        // "second" lists it too.
        EXPECT_EQ(loadedShared->GetParent(), loadedFirst);
        EXPECT_EQ(loadedTwice->GetParent(), loadedSecond);
        std::vector<std::string> reports;
        for (const std::string &line : Context()->GetConsoleTexts())
            if (line.rfind("Damaged", 0) == 0)
                reports.push_back(line);
        // One report for each dropped entry, in the order of the list. The first "twice" is kept
        // and causes none.
        EXPECT_EQ(reports, (std::vector<std::string>{
                               "Damaged behavior graph second: sub-behavior shared listed twice, dropped",
                               "Damaged behavior graph second: sub-behavior twice listed twice, dropped"}));
    }
    EXPECT_EQ(second->GetSubBehaviorCount(), 3) << "a graph that was not loaded keeps its list";
    EXPECT_EQ(shared->GetParent(), first);
    // Cuts the list back to its first entry, "twice", the one added in the regular way. Each graph
    // is then listed under one parent again before the deletion starts.
    second->GetGraphData()->m_SubBehaviors.Resize(1);
    DestroyNamed({"first", "second", "shared", "twice"});
}

// A graph that is neither top-level nor a script loads with its sub-behaviors
// tied to it, so that deleting one of them alone leaves no stale entry.
TEST_F(FileSaveTest, ASubBehaviorOfALooseGraphLeavesItWhenDeletedAlone) {
    // Both loads are tried, because the tie between a graph and its sub-behaviors must be made in
    // a load of behaviors only as well.
    for (ZMDWORD loadFlags : {ZMDWORD(0), ZMDWORD(ZM_FILE_ONLYBEHAVIORS)}) {
        SCOPED_TRACE(loadFlags);
        ZMBehavior *outer = NewGraph(Context(), "outer");
        ASSERT_EQ(outer->AddSubBehavior(NewGraph(Context(), "inner")), ZMERR_OK);
        const std::string path = Save({outer}, 0);
        DestroyNamed({"outer", "inner"});

        ZMFile file(Context());
        ASSERT_EQ(file.LoadFile(path.c_str(), nullptr, loadFlags), ZMERR_OK);
        auto *loadedOuter =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("outer", ZMCID_BEHAVIOR));
        auto *loadedInner =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("inner", ZMCID_BEHAVIOR));
        ASSERT_TRUE(loadedOuter && loadedInner);
        ASSERT_EQ(loadedOuter->GetSubBehaviorCount(), 1);
        // The deletion below depends on this parent: it is how a behavior deleted alone can find
        // the list that it has to leave.
        EXPECT_EQ(loadedInner->GetParent(), loadedOuter);
        Context()->DestroyObject(loadedInner);
        EXPECT_EQ(loadedOuter->GetSubBehaviorCount(), 0);
        DestroyNamed({"outer", "inner"});
    }
}

namespace {

// An object that hands the next one of a chain to the file it is saved in.
class ChainLink : public ZMTestObject {
public:
    using ZMTestObject::ZMTestObject;
    // The block is sized for ChainLink and not for its base, since the class adds a member of its
    // own.
    static ChainLink *Create(ZMContext *iContext) {
        return new (ZMAllocateObjectBlock(iContext, sizeof(ChainLink))) ChainLink(iContext, ZMCID_OBJECT);
    }
    // Called for each link as it is saved, this hands on the next one. The file must not follow
    // such calls by nesting, or the chain below would need 100000 levels of calls.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override { ZMFileSaveObject(iFile, m_Next, iFlags); }
    // Refers to the next link without owning it; the test destroys every link itself.
    ZMObject *m_Next = nullptr;
};

} // namespace

// A chain of objects naming one another is saved whatever its length, each
// entry after those of the objects it names.
TEST_F(FileSaveTest, LongChainsOfObjectsNamingTheNextAreSaved) {
    constexpr int kLinks = 100000;
    std::vector<ChainLink *> chain;
    for (int i = 0; i < kLinks; ++i) {
        chain.push_back(ChainLink::Create(Context()));
    }
    for (int i = 0; i + 1 < kLinks; ++i)
        chain[i]->m_Next = chain[i + 1];
    chain.back()->m_Next = chain.front(); // the loop closes on an object being saved
    ZMFile file(Context());
    ASSERT_EQ(file.StartSave((m_Folder / "chain.zmo").c_str(), 0), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(chain.front(), 0), ZMERR_OK);
    // Closing the loop adds no entry: the first link is met a second time but is counted once.
    ASSERT_EQ(file.GetObjectCount(), kLinks);
    // The order is reversed, since each link follows the one it names: link 0 ends up at 99999,
    // link 50000 at 49999 and link 99999 at 0.
    for (int i : {0, 1, kLinks / 2, kLinks - 1})
        EXPECT_EQ(file.GetObjectFileIndex(chain[i]->GetID()), kLinks - 1 - i);
    for (ChainLink *link : chain)
        Context()->DestroyObject(link);
}

// The chain of groups of the same kind is saved on a stack that a save
// nesting once per level overflows.
TEST_F(FileSaveTest, DeepChainsOfGroupsAreSaved) {
    constexpr int kDepth = 8000;
    RegisterCoreClasses();
    std::vector<ZMGroup *> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(static_cast<ZMGroup *>(Context()->CreateObject(ZMCID_GROUP)));
        if (i > 0) {
            // Each group becomes the only member of the one before it, so saving the first reaches
            // all 8000.
            ASSERT_EQ(chain[i - 1]->AddObject(chain[i]), ZMERR_OK);
        }
    }
    ZMFile file(Context());
    ASSERT_EQ(file.StartSave((m_Folder / "groups.zmo").c_str(), 0xFFFFFFFF), ZMERR_OK);
    // Only the call to SaveObject runs on the small stack. The start and the end of the save use
    // the normal one, so an overflow would point to the walk through the members.
    ASSERT_TRUE(ZMRunOnSmallStack([&] { file.SaveObject(chain.front(), 0xFFFFFFFF); }));
    ASSERT_EQ(file.GetObjectCount(), kDepth);
    EXPECT_EQ(file.GetObjectFileIndex(chain.back()->GetID()), 0) << "members come first";
    EXPECT_EQ(file.GetObjectFileIndex(chain.front()->GetID()), kDepth - 1);
    EXPECT_EQ(file.EndSave(), ZMERR_OK);
}

// A file can nest graphs deeper than a graph may take sub-behaviors (the
// in-memory chain below is built past that check, as only a file can): the
// save walks it whole, and the load cuts it into top-level graphs, each as
// deep as graphs may be.
TEST_F(FileSaveTest, GraphsNestedTooDeepLoadAsSeveralTopLevelGraphs) {
    constexpr int kDepth = 100000;
    constexpr int kPiece = ZM_BEHAVIOR_DEEPESTGRAPH + 2; // a top graph and its deepest allowed descendants
    // Division rounded up, so that a shorter last piece counts too: 10 graphs in pieces of 4 would
    // give (10 + 3) / 4 = 3 pieces, of 4, 4 and 2.
    constexpr int kPieces = (kDepth + kPiece - 1) / kPiece;
    std::vector<ZMBehavior *> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(NewGraph(Context(), ("g" + std::to_string(i)).c_str()));
        if (i > 0) {
            chain[i - 1]->GetGraphData()->m_SubBehaviors.PushBack(chain[i]);
            // The list is filled without AddSubBehavior, so the parent and the flag have to be set
            // by hand. The second argument of ModifyFlags names the flags to remove; left in
            // place, it would mark every graph as top-level.
            chain[i]->SetParent(chain[i - 1]);
            chain[i]->ModifyFlags(0, ZMBEHAVIOR_TOPMOST);
        }
    }
    Context()->SetFileWriteMode(0);
    std::string path = m_Folder / "deep.zmo";
    ZMFile file(Context());
    ASSERT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(chain.front(), 0xFFFFFFFF), ZMERR_OK);
    EXPECT_EQ(file.GetObjectCount(), kDepth);
    ASSERT_EQ(file.EndSave(), ZMERR_OK);
    // Bottom up, so that no deletion follows the chain.
    for (auto graph = chain.rbegin(); graph != chain.rend(); ++graph)
        Context()->DestroyObject(*graph);

    Context()->ClearConsole();
    ZMFile loading(Context());
    ZMObjectArray loaded;
    ASSERT_EQ(loading.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
    // There is one report per cut, and a chain in n pieces has been cut n - 1 times.
    EXPECT_EQ(static_cast<int>(Context()->GetConsoleTexts().size()), kPieces - 1);
    EXPECT_EQ(loaded.Size(), kPieces) << "every top-level graph is handed to the caller";
    int tops = 0, deepest = 0;
    const XArray<ZM_ID> *list = Context()->GetObjectsListByClassID(ZMCID_BEHAVIOR);
    ASSERT_NE(list, nullptr);
    // The ids are copied because the context's own list may change while objects are destroyed.
    const std::vector<ZM_ID> behaviors(list->Begin(), list->End());
    ASSERT_EQ(static_cast<int>(behaviors.size()), kDepth);
    for (ZM_ID id : behaviors) {
        ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->GetObject(id));
        tops += (graph->GetFlags() & ZMBEHAVIOR_TOPMOST) != 0;
        EXPECT_LE(graph->GetSubBehaviorCount(), 1);
        // Only the last graph of a piece walks up to its top. Walking from every graph would
        // repeat the same steps over and over.
        if (graph->GetSubBehaviorCount() > 0) {
            EXPECT_EQ(graph->GetSubBehavior(0)->GetParent(), graph);
            continue;
        }
        int depth = 0;
        for (ZMBehavior *above = graph->GetParent(); above; above = above->GetParent())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(tops, kPieces);
    // Depth is counted in steps from the top, which is itself at 0, so a full piece of kPiece
    // graphs ends at kPiece - 1.
    EXPECT_EQ(deepest, kPiece - 1);
    // All the tops are collected before the first deletion, while every id still leads to an
    // object.
    std::vector<ZMBehavior *> pieces;
    for (ZM_ID id : behaviors)
        if (ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->GetObject(id));
            graph->GetFlags() & ZMBEHAVIOR_TOPMOST)
            pieces.push_back(graph);
    for (ZMBehavior *top : pieces) {
        std::vector<ZMBehavior *> piece = {top};
        // Follows the single sub-behavior down to the end of the piece. The piece is then
        // destroyed from its end, so no deletion has a chain below it to follow.
        while (piece.back()->GetSubBehaviorCount() > 0)
            piece.push_back(piece.back()->GetSubBehavior(0));
        for (auto graph = piece.rbegin(); graph != piece.rend(); ++graph)
            Context()->DestroyObject(*graph);
    }
}

namespace {

// A player's render context showing a 320 x 200 view of one colour; it
// notes the antialiasing each capture saw and each re-creation.
class ShowingContext : public ZMRenderContext {
public:
    explicit ShowingContext(ZMContext *iContext) : ZMRenderContext(iContext) {}
    static ShowingContext *Create(ZMContext *iContext) {
        return new (ZMAllocateObjectBlock(iContext, sizeof(ShowingContext))) ShowingContext(iContext);
    }
    // The size sets the thumbnail expected below: 320 / 2.5 = 128 and 200 / 2.5 = 80, the same
    // proportions.
    void GetViewRect(YxRect &oRect) override { oRect = YxRect(0, 0, 320, 200); }
    // This and the other overrides log their calls in one list, which lets the test check their
    // order as well as their number.
    BOOL ChangeDriver(int iDriver) override {
        m_Calls.push_back("ChangeDriver " + std::to_string(iDriver));
        return TRUE;
    }
    ZMERROR Render(ZMDWORD) override {
        m_Calls.push_back("Render");
        return ZMERR_OK;
    }
    int CopyToMemoryBuffer(const YxRect *, ZMDWORD iBuffer, YxImageDesc &oImage) override {
        int antialias = -1;
        // Reads the setting at the moment of the capture, which shows whether it was already
        // turned off by then.
        m_Context->GetVariableManager()->GetValue("ZM2_3D/Antialias", antialias);
        m_Calls.push_back("Copy " + std::to_string(iBuffer) + " antialias " + std::to_string(antialias));
        YxPixelFormatToImageDesc(_32_ARGB8888, oImage);
        oImage.Width = 320;
        oImage.Height = 200;
        oImage.BytesPerLine = 320 * 4;
        // Without a buffer the call only describes the picture and returns its size, 320 * 200 * 4
        // = 256000 bytes; with one it also fills in the pixels. This accounts for the two copies
        // in the expected log.
        if (oImage.Image)
            for (int i = 0; i < 320 * 200; ++i)
                reinterpret_cast<DWORD *>(oImage.Image)[i] = 0xFF336699;
        return 320 * 200 * 4;
    }
    std::vector<std::string> m_Calls;
};

DWORD DwordAt(const std::string &iBytes, size_t iOffset) {
    // Copied rather than read through a cast pointer, because the offsets in the file need not be
    // aligned for a DWORD.
    DWORD value = 0;
    memcpy(&value, iBytes.data() + iOffset, sizeof(value));
    return value;
}

} // namespace

// A composition saved while the player shows a picture carries a 128 x 80
// image of it, taken without antialiasing, as its last included file: the
// image bytes, then their height, width and byte count and a closing mark.
TEST_F(FileSaveTest, ASaveWhileThePlayerShowsAPictureCarriesAThumbnail) {
    // Takes over the "jpg" extension but writes bitmaps, so the thumbnail has a size known in
    // advance and starts with "BM" despite its name.
    ZMTestBmpWriter jpegWriter({"jpg"});
    int antialias = 0;
    // The variable is tied to this local, so changes to the setting during the save show up in it.
    // The tie has to be undone before the test returns.
    Context()->GetVariableManager()->Bind("ZM2_3D/Antialias", &antialias, 0, 0, "antialiasing");
    antialias = 2;
    ShowingContext *shown = ShowingContext::Create(Context());
    ASSERT_EQ(Context()->GetPlayerRenderContext(), shown);

    std::ifstream in(Save({NewOutput("a", 1)}, 0), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BYTE mark[] = {0xA4, 0x0E, 0x80, 0x53, 0x2D, 0x7D, 0xD4, 0x65};
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(reinterpret_cast<const char *>(mark), 8));
    // The closing part takes 20 bytes: height, width and byte count at 4 each, then the mark of 8.
    // It is found from the end of the file, since the thumbnail comes last.
    const size_t trailer = bytes.size() - 20;
    EXPECT_EQ(DwordAt(bytes, trailer), 80u) << "height";
    EXPECT_EQ(DwordAt(bytes, trailer + 4), 128u) << "width";
    const DWORD imageSize = DwordAt(bytes, trailer + 8);
    // A bitmap's two headers (14 + 40 bytes) and 4 bytes for each pixel: 54 + 40960 = 41014.
    ASSERT_EQ(imageSize, 14u + 40u + 128u * 80u * 4u);
    const size_t image = trailer - imageSize;
    EXPECT_EQ(bytes.substr(image, 2), "BM");
    // Offsets 18 and 22 are where a bitmap's header keeps its width and height.
    EXPECT_EQ(DwordAt(bytes, image + 18), 128u);
    EXPECT_EQ(DwordAt(bytes, image + 22), 80u);
    // The included file consists of the image and the closing part, so its size is 41014 + 20 =
    // 41034. Reading backwards from the image there are the size, the 15 characters of the name
    // and the length of the name.
    EXPECT_EQ(DwordAt(bytes, image - 4), imageSize + 20) << "the included file's size";
    EXPECT_EQ(bytes.substr(image - 4 - 15, 15), "qzthumbnail.jpg");
    EXPECT_EQ(DwordAt(bytes, image - 4 - 15 - 4), 15u);
    // The driver is re-created and the view rendered before the capture, which then sees
    // antialiasing 0. The same pair follows once more afterwards, with the old setting back in
    // force.
    EXPECT_EQ(shown->m_Calls, (std::vector<std::string>{"ChangeDriver -1", "Render", "Copy 1 antialias 0",
                                                        "Copy 1 antialias 0", "ChangeDriver -1", "Render"}));
    EXPECT_EQ(antialias, 2) << "the setting comes back";

    // A write mode that asks for none gets none.
    shown->m_Calls.clear();
    const size_t withThumbnail = bytes.size();
    std::ifstream plain(Save({NewOutput("b", 1)}, ZM_FILE_NOTHUMBNAIL, "plain.zmo"), std::ios::binary);
    const std::string plainBytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    // The two objects have names of equal length, so the files differ by the thumbnail. The
    // difference exceeds the image alone, because its name, sizes and closing part are gone too.
    EXPECT_LT(plainBytes.size() + imageSize, withThumbnail);
    EXPECT_TRUE(shown->m_Calls.empty());
    // The variable manager still refers to the local variable, which ends with this test.
    Context()->GetVariableManager()->UnBind("ZM2_3D/Antialias");
}
