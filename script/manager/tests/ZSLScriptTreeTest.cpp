/*
 * Checks that the script manager can write its global and block scripts into a state chunk and
 * rebuild them from it. SaveData gives the chunk, ThroughMemory turns it into bytes and back,
 * ExpectLayout reads it field by field, and Load runs LoadData and then PostLoad. Written builds
 * chunks by hand for old, refused and damaged data. After the header come a global tree and a
 * block tree, where the node word 1 marks a folder, 2 a global script and 3 a block script. The
 * tests work on the fixture's manager and on its context, whose console gathers messages until it
 * is cleared.
 */
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/tests/ZSLScriptFixture.h"

#include <unistd.h>

#include <memory>

namespace {

using Lines = std::vector<std::string>;
using Chunk = std::unique_ptr<ZMStateChunk>;

const char kEmpty[] = "void main() { }";
// Blocks given this same text and the same parameters share one main record, which is what the
// sharing checks below rely on.
const char kAlike[] = "void main() { int a; a = 1; }";

// One field of a saved chunk: an integer, a string or an object reference.
struct Field {
    // The kind decides which one of the three values below counts; the makers I, S and O leave the
    // other two at their defaults.
    enum Kind { Int, String, Object } kind;
    int number = 0;
    std::string text;
    const ZMObject *object = nullptr;
};
Field I(int iValue) {
    return {Field::Int, iValue, "", nullptr};
}
Field S(std::string iText) {
    return {Field::String, 0, std::move(iText), nullptr};
}
Field O(const ZMObject *iObject) {
    return {Field::Object, 0, "", iObject};
}

class ZSLScriptTreeTest : public ZSLScriptFixture {
protected:
    // The chunk through its stored form, as a composition in memory holds it.
    static Chunk ThroughMemory(ZMStateChunk *iChunk) {
        // Takes ownership at once, so SaveData's raw result can be passed straight in and is
        // deleted when the helper returns. The argument must not be null, since it is used on the
        // next line.
        Chunk saved(iChunk);
        // Without a buffer, WriteStoredForm gives the size in bytes, which the vector needs before
        // the second call can fill it.
        std::vector<char> bytes(size_t(saved->WriteStoredForm(nullptr)));
        saved->WriteStoredForm(bytes.data());
        Chunk loaded(new ZMStateChunk(ZMCID_OBJECT, nullptr));
        EXPECT_TRUE(loaded->ReadStoredForm(bytes.data(), int(bytes.size())));
        return loaded;
    }
    // Reads the fields strictly in order, because nothing in the data is looked up by name: one
    // field read with the wrong kind would shift all those after it. The trace gives the index of
    // the field that failed.
    void ExpectLayout(ZMStateChunk &ioChunk, const std::vector<Field> &iFields) {
        ioChunk.StartRead();
        ASSERT_TRUE(ioChunk.SeekIdentifier(1));
        for (size_t i = 0; i < iFields.size(); ++i) {
            SCOPED_TRACE(i);
            const Field &field = iFields[i];
            if (field.kind == Field::Int)
                EXPECT_EQ(ioChunk.ReadInt(), field.number);
            else if (field.kind == Field::String)
                EXPECT_STREQ(ioChunk.ReadString().CStr(), field.text.c_str());
            else
                EXPECT_EQ(ioChunk.ReadObject(&Context()), field.object);
        }
        EXPECT_FALSE(ioChunk.HasReadError());
        // The position counts 32-bit words while the data size counts bytes: after the last field
        // of a 40-byte chunk the position has to be 10.
        EXPECT_EQ(ioChunk.GetCurrentPos(), ioChunk.GetDataSize() / 4) << "nothing follows";
    }
    // What a clear-all does to the scripts: the blocks go (detached, then
    // deleted) and the manager clears.
    void ClearAll(const std::vector<ZMBehavior *> &iBlocks) {
        // The block's link is set to null last, after its record is destroyed, so that no block
        // keeps a pointer to a deleted record when the manager clears and a later load attaches
        // new ones.
        for (ZMBehavior *block : iBlocks) {
            ZSLBlockScript *record = ZSLBlockRecord(block);
            manager->RemoveBlockScript(record);
            manager->DestroyBlockScript(record);
            ZSLSetBlockRecord(block, nullptr);
        }
        manager->PostClearAll();
    }
    // Clearing the console first means that the texts found afterwards belong to this load alone.
    // LoadData also returns ZMERR_OK for data it drops, so a test has to look at the trees or the
    // console to know that the scripts arrived.
    void Load(ZMStateChunk *iChunk) {
        Context().ClearConsole();
        EXPECT_EQ(manager->LoadData(iChunk, nullptr), ZMERR_OK);
        EXPECT_EQ(manager->PostLoad(), ZMERR_OK);
    }
    // Lists the direct children of one root in order. A folder appears in brackets and is not
    // entered, so its scripts have to be checked separately.
    Lines LeafNames(ZSLRootFolder iRoot) {
        Lines names;
        for (ZSLScriptNode *child : manager->GetRootFolder(iRoot)->children)
            names.push_back(child->IsFolder() ? "[" + std::string(child->name.CStr()) + "]"
                                              : child->record->GetName());
        return names;
    }
    // A chunk of the words and strings given, after the identifier.
    static Chunk Written(const std::vector<Field> &iFields) {
        // The fields are written as given, with no check that they form a valid tree; that is what
        // lets the tests build damaged data. CloseChunk has to come after the last field, before
        // the chunk is read.
        Chunk chunk(new ZMStateChunk(ZMCID_OBJECT, nullptr));
        chunk->StartWrite();
        chunk->WriteIdentifier(1);
        for (const Field &field : iFields) {
            if (field.kind == Field::Int)
                chunk->WriteInt(field.number);
            else if (field.kind == Field::String)
                chunk->WriteString(field.text.c_str());
            else
                chunk->WriteObject(const_cast<ZMObject *>(field.object));
        }
        chunk->CloseChunk();
        return chunk;
    }
};

TEST_F(ZSLScriptTreeTest, ScriptsComeBackThroughAMemoryFile) {
    Global("One", "int One() { return 1; }");
    Global("Two", "int Two() { return 2; }");
    ZSLBlockScript *first = Script("Alike", kAlike);
    ZSLBlockScript *second = Script("Alike", kAlike);
    // One parameter more keeps this record from sharing the program of the first two, although its
    // text is the same. It therefore saves its own text and no main.
    ZSLBlockScript *wider = Script("Alike", kAlike, {.parameters = 1});
    wider->SetFlags(ZSL_RECORD_INDIRECT);
    ASSERT_EQ(second->GetMain(), first);
    Compile({first, wider});
    ZMBehavior *blocks[] = {first->GetBlock(), second->GetBlock(), wider->GetBlock()};

    // The save is made without a file, as for a composition, and the expectations run on the copy
    // rebuilt from bytes.
    Chunk chunk = ThroughMemory(manager->SaveData(nullptr));
    ASSERT_NE(chunk, nullptr);
    // Header: flag bytes, mains and texts, an extra string, release.
    ExpectLayout(*chunk, {I(4), I(1), I(0xE | 0x1), S(""),
                          // The global tree.
                          I(0), I(2), I(2), S("One"), S("int One() { return 1; }"), I(0), I(0), I(0), I(2),
                          S("Two"), S("int Two() { return 2; }"), I(0), I(0), I(0),
                          // The block tree; the sharer of a main in the file keeps no text.
                          I(0), I(3), I(3), O(blocks[0]), I(0), O(nullptr), S(kAlike), I(0), I(0), I(0), I(3),
                          O(blocks[1]), I(0), O(blocks[0]), S(""), I(0), I(0), I(0), I(3), O(blocks[2]), I(2),
                          O(nullptr), S(kAlike), I(0), I(0), I(0)});

    // The blocks themselves survive this; only their records go. The load can therefore find the
    // same three blocks again through the object references in the chunk.
    ClearAll({blocks[0], blocks[1], blocks[2]});
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_NO_SCRIPT, ZSL_FLAG_NO_SCRIPT);
    EXPECT_TRUE(manager->GetRecords().empty()) << "the global scripts went with the clear-all";
    // Debug is set here so that the release mode expected at the end has to be a result of the
    // load.
    manager->SetCompileMode(ZSL_MODE_DEBUG);
    Load(chunk.get());
    EXPECT_EQ(Context().GetConsoleTexts(),
              (Lines{"# Compile - release - 'One'", "# Compile - release - 'Two'",
                     "# Compile - release - 'Alike'", "# 0 error(s), 0 warning(s)"}))
        << "a record run through the indirect function compiles when it runs";

    ZSLBlockScript *records[3];
    for (int i = 0; i < 3; ++i) {
        records[i] = ZSLBlockRecord(blocks[i]);
        ASSERT_NE(records[i], nullptr);
        EXPECT_EQ(manager->FindBlockScript(blocks[i]), records[i]);
        EXPECT_TRUE(manager->IsRegistered(records[i]));
    }
    EXPECT_EQ(records[1]->GetMain(), records[0]) << "the alike blocks share one program";
    EXPECT_EQ(records[1]->GetProgram(), records[0]->GetProgram());
    EXPECT_TRUE(records[0]->HasCode());
    // The third record has neither a main nor code after the load, since its indirect flag puts
    // off compiling until it runs.
    EXPECT_EQ(records[2]->GetMain(), nullptr);
    EXPECT_FALSE(records[2]->HasCode());
    EXPECT_EQ(Name(blocks[2]), "Alike2");
    EXPECT_EQ(Text(records[1]), kAlike);
    // The chunk holds 0 as this record's flag word, so the compile-on-load flag is set by the load
    // itself.
    EXPECT_EQ(records[0]->GetFlags(), ZSL_RECORD_COMPILE_ON_LOAD);
    EXPECT_EQ(records[2]->GetFlags(), ZSL_RECORD_INDIRECT);
    EXPECT_EQ(blocks[2]->GetFunction(), ZSLRunIndirect);
    EXPECT_EQ(LeafNames(ZSL_ROOT_GLOBAL), (Lines{"One", "Two"}));
    EXPECT_EQ(LeafNames(ZSL_ROOT_BLOCKS), (Lines{"Alike", "Alike", "Alike2"}));
    EXPECT_EQ(manager->GetCompileMode(), ZSL_MODE_RELEASE);
}

TEST_F(ZSLScriptTreeTest, ReloadingTheSameCompositionKeepsItsGlobalScripts) {
    Global("Shared", "int Shared() { return 3; }");
    Chunk chunk = ThroughMemory(manager->SaveData(nullptr));
    // Each round loads what the round before saved. If the clear left the name taken, the script
    // would come back under another name, as a second "A" becomes "A2" in the last test.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClearAll({});
        Load(chunk.get());
        EXPECT_EQ(LeafNames(ZSL_ROOT_GLOBAL), (Lines{"Shared"})) << "the name was released";
        chunk = ThroughMemory(manager->SaveData(nullptr));
        ASSERT_NE(chunk, nullptr) << "the script is saved again";
    }
}

TEST_F(ZSLScriptTreeTest, FoldersOfOneNameMergeOnLoad) {
    // The root announces two children and each folder one. The load has to put the second folder's
    // script into the first, leaving one folder with A and B in file order.
    Chunk chunk =
        Written({I(4), I(1), I(0xE), S(""),
                 // Two folders "Tools", each with one script, under the global root.
                 I(0), I(2), I(1), S("Tools"), I(1), I(2), S("A"), S("int A() { return 1; }"), I(0), I(0),
                 I(0), I(1), S("Tools"), I(1), I(2), S("B"), S("int B() { return 2; }"), I(0), I(0), I(0),
                 // An empty block tree.
                 I(0), I(0)});
    Load(chunk.get());
    EXPECT_EQ(LeafNames(ZSL_ROOT_GLOBAL), (Lines{"[Tools]"}));
    ZSLScriptNode *tools = manager->GetRootFolder(ZSL_ROOT_GLOBAL)->children[0];
    ASSERT_EQ(tools->children.size(), 2u);
    EXPECT_STREQ(tools->children[0]->record->GetName(), "A");
    EXPECT_STREQ(tools->children[1]->record->GetName(), "B");
    EXPECT_EQ(manager->GetCompileMode(), ZSL_MODE_RELEASE) << "compiled after the load";
}

TEST_F(ZSLScriptTreeTest, RecordsReadWithoutFlagBytesAreNeverCompiled) {
    // With a flag word of 0 the chunk has no extra string, and the block's node carries no flags,
    // main or text, just its reference and three zero words. The record therefore gets the default
    // text and stays without code.
    ZMBehavior *block = Block("Old");
    // No header word: the global root, then the block root with one old record.
    Chunk chunk = Written({I(4), I(0), I(0), I(0), I(0), I(1), I(3), O(block), I(0), I(0), I(0)});
    Load(chunk.get());
    ZSLBlockScript *record = ZSLBlockRecord(block);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFlags(), 0u);
    EXPECT_FALSE(record->HasCode());
    EXPECT_EQ(Text(record), ZSL_DEFAULT_SCRIPT_TEXT);
    EXPECT_EQ(Context().GetConsoleTexts(), (Lines{"# 0 error(s), 0 warning(s)"}));
}

TEST_F(ZSLScriptTreeTest, AnotherVersionIsRefused) {
    // The rest of this chunk is well formed, so the leading 3 in place of 4 is the sole cause of
    // the refusal.
    Chunk chunk = Written({I(3), I(1), I(0xE), S(""), I(0), I(1), I(2), S("G"), S("int G() { return 1; }"),
                           I(0), I(0), I(0), I(0), I(0)});
    Context().ClearConsole();
    // A refused version is reported on the console with a beep and not through the return value. A
    // null chunk, at the end, does give an error code.
    EXPECT_EQ(manager->LoadData(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context().GetConsoleLines()[0].text, "ZSL manager load data error : bad version");
    EXPECT_TRUE(Context().GetConsoleLines()[0].beep);
    EXPECT_TRUE(manager->GetRecords().empty());
    EXPECT_EQ(manager->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(ZSLScriptTreeTest, ADamagedChunkIsDroppedWhole) {
    ZMBehavior *block = Block("Damaged");
    // A sound script that stands before the damage in the cases below, so that a load which kept
    // what it had read so far would leave G behind.
    const std::vector<Field> globalScript = {I(2), S("G"), S("int G() { return 1; }"), I(0), I(0), I(0)};
    auto header = [](std::vector<Field> iRest) {
        std::vector<Field> fields = {I(4), I(1), I(0xE), S("")};
        fields.insert(fields.end(), iRest.begin(), iRest.end());
        return fields;
    };
    // Builds header, iBefore, the sound script, iAfter. The usual iBefore is the global root with
    // its child count, and iAfter holds further nodes and the block tree.
    auto with = [&](std::vector<Field> iBefore, std::vector<Field> iAfter) {
        std::vector<Field> fields = iBefore;
        fields.insert(fields.end(), globalScript.begin(), globalScript.end());
        fields.insert(fields.end(), iAfter.begin(), iAfter.end());
        return header(fields);
    };
    // The root has two children: the sound script, then a chain of 65 folders, each announcing one
    // child. The load has to refuse this depth and drop the script with it.
    std::vector<Field> deep = {I(0), I(2)};
    deep.insert(deep.end(), globalScript.begin(), globalScript.end());
    for (int i = 0; i < 65; ++i) {
        deep.push_back(I(1));
        deep.push_back(S("f"));
        deep.push_back(I(1));
    }
    deep.push_back(I(0));
    deep.push_back(I(0));
    struct Case {
        const char *what;
        std::vector<Field> fields;
    };
    const Case cases[] = {
        {"a child count beyond the data", with({I(0), I(1000000)}, {I(0), I(0)})},
        {"a negative child count", with({I(0), I(-1)}, {I(0), I(0)})},
        {"an unknown node kind", with({I(0), I(2)}, {I(7), I(0), I(0)})},
        {"a skipped count beyond the data", header({I(0), I(1), I(2), S("G"), S("x"), I(0), I(0), I(50000)})},
        {"a block that is no behavior",
         with({I(0), I(1)}, {I(0), I(1), I(3), O(nullptr), I(0), O(nullptr), S("t"), I(0), I(0), I(0)})},
        {"folders nested too deep", header(deep)},
        {"a tree cut short", with({I(0), I(3)}, {})},
    };
    // All cases use one manager without a clear between them, so anything a dropped chunk left
    // behind would also show in the cases that follow.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Chunk chunk = Written(c.fields);
        Context().ClearConsole();
        EXPECT_EQ(manager->LoadData(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(Context().GetConsoleTexts(), (Lines{"ZSL manager load data error : bad data"}));
        EXPECT_TRUE(manager->GetRecords().empty());
        EXPECT_TRUE(manager->GetRootFolder(ZSL_ROOT_GLOBAL)->children.empty());
        EXPECT_EQ(ZSLBlockRecord(block), nullptr);
        // PostLoad has to succeed even when LoadData dropped everything, and it must not create a
        // record for the block.
        EXPECT_EQ(manager->PostLoad(), ZMERR_OK);
        EXPECT_EQ(manager->FindBlockScript(block), nullptr);
    }
    // The temporary chunk lives until the end of this statement, so the raw pointer stays valid
    // throughout Load.
    Load(Written(with({I(0), I(1)}, {I(0), I(0)})).get());
    EXPECT_EQ(LeafNames(ZSL_ROOT_GLOBAL), (Lines{"G"})) << "a sound chunk loads after damaged ones";
}

TEST_F(ZSLScriptTreeTest, NothingIsSavedWithoutScriptsOrForAnObjectFileWithoutScriptBlocks) {
    // With no script at all there is no chunk, unlike the dynamic block further down, where a
    // chunk with two empty roots is written.
    EXPECT_EQ(manager->SaveData(nullptr), nullptr) << "no script";
    Global("G", "int G() { return 1; }");
    ZMBehavior *outside = Block("Outside");
    Record(outside, kEmpty);
    // mkdtemp replaces the six X's in place, so this has to be a writable array and not a pointer
    // to a literal.
    char folder[] = "/tmp/zsl-saveXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The extension decides: the first two names give no chunk when no script block is in the
    // file, and ".TMS" shows that its case does not matter. The third saves the global script all
    // the same.
    for (const char *name : {"objects.tmo", "graph.TMS", "level.zmo"}) {
        SCOPED_TRACE(name);
        ZMFile file(&Context());
        ASSERT_EQ(file.StartSave((std::string(folder) + "/" + name).c_str(), 0), ZMERR_OK);
        Chunk chunk(manager->SaveData(&file));
        EXPECT_EQ(chunk != nullptr, !strcmp(name, "level.zmo"));
        if (chunk) {
            chunk->StartRead();
            ASSERT_TRUE(chunk->SeekIdentifier(1));
            for (int word : {4, 1, 0xE})
                EXPECT_EQ(chunk->ReadInt(), word);
            EXPECT_STREQ(chunk->ReadString().CStr(), "");
            for (int word : {0, 1, 2})
                EXPECT_EQ(chunk->ReadInt(), word) << "the global script, without the block outside the file";
        }
        // The save was started but is not carried through here, so the context's mark is cleared
        // by hand before the next round starts another.
        Context().SetInSave(FALSE);
    }
    rmdir(folder);
}

// The flag word gains 0x10, making 0x1E, and the global root is missing entirely rather than
// empty: the next words 0, 1, 3 are the block root, its one child and a block script. SaveData
// clears the request, so the next save has the globals again.
TEST_F(ZSLScriptTreeTest, TheGlobalTreeIsLeftOutOnceWhenAsked) {
    Global("G", "int G() { return 1; }");
    Script("Block", kEmpty);
    *manager->GetFlags() |= ZSL_FLAG_SAVE_WITHOUT_GLOBALS;
    Chunk chunk(manager->SaveData(nullptr));
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(1));
    for (int word : {4, 1, 0xE | 0x10})
        EXPECT_EQ(chunk->ReadInt(), word);
    EXPECT_STREQ(chunk->ReadString().CStr(), "");
    for (int word : {0, 1, 3})
        EXPECT_EQ(chunk->ReadInt(), word) << "the block tree follows at once";
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_SAVE_WITHOUT_GLOBALS, 0u);
}

TEST_F(ZSLScriptTreeTest, DynamicBlocksAreNotSaved) {
    ZSLBlockScript *record = Script("Dynamic", kEmpty);
    record->GetBlock()->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
    // The flag on the block alone is enough to leave its record out; the record itself stays with
    // the manager.
    EXPECT_FALSE(record->IsSaved());
    Chunk chunk(manager->SaveData(nullptr));
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(1));
    for (int word : {4, 1, 0xE})
        EXPECT_EQ(chunk->ReadInt(), word);
    EXPECT_STREQ(chunk->ReadString().CStr(), "");
    for (int word : {0, 0, 0, 0})
        EXPECT_EQ(chunk->ReadInt(), word) << "two empty roots";
}

TEST_F(ZSLScriptTreeTest, RemovingAScriptNodeFindsItsLeafDepthFirst) {
    XString name("A");
    // The same script gets two leaves, one in Deep/Deeper and one directly under the root. The
    // folder was added first, so the search goes through it before reaching the root's own leaf.
    ZSLGlobalScript *a = manager->CreateGlobalScript(name, "int A() { return 1; }");
    ZSLScriptNode *root = manager->GetRootFolder(ZSL_ROOT_GLOBAL);
    ZSLScriptNode *folder = root->AddFolder("Deep");
    folder->AddFolder("Deeper")->AddLeaf(a);
    root->AddLeaf(a);
    EXPECT_TRUE(manager->RemoveScriptNode(root, a));
    EXPECT_EQ(folder->children[0]->children.size(), 0u) << "the leaf in the first folder went";
    // Both the folder and the direct leaf are still there; the emptied folder Deeper is not
    // removed either.
    EXPECT_EQ(root->children.size(), 2u);
    EXPECT_TRUE(manager->RemoveScriptNode(root, a));
    EXPECT_FALSE(manager->RemoveScriptNode(root, a));
    // Taking out the leaves did not delete the script, so it is destroyed separately, and a second
    // attempt finds nothing.
    EXPECT_TRUE(manager->DestroyGlobalScript(a));
    EXPECT_FALSE(manager->DestroyGlobalScript(a));
}

TEST_F(ZSLScriptTreeTest, AGlobalScriptOfAKnownTextIsNotMadeAgain) {
    EXPECT_NE(Global("A", "int A() { return 1; }"), nullptr);
    // The text is what counts: B is refused because its text equals A's, whatever its name. A new
    // script under a taken name is accepted, but renamed.
    EXPECT_EQ(Global("B", "int A() { return 1; }"), nullptr);
    ZSLGlobalScript *named = Global("A", "");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "A2");
    EXPECT_NE(Global("C", ""), nullptr) << "empty texts are never shared";
}

} // namespace
