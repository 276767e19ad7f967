/*
 * Checks how variables travel between memory, text settings files and the state chunks of
 * compositions. The fixture installs a file link whose answer about levels the tests control, then
 * creates a context and binds its own members as variable storage, so a test can change a member
 * directly and see what export or save makes of it. Import and load go the other way and are
 * judged by the members afterwards. The last test uses a context made by ZMCreateContext to cover
 * creation and clearing.
 */
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestContext.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char kCompression[] = "enum:0=Uncompressed;8=Compressed";

// Files of compositions, with or without a level, as the file's library answers.
int g_Levels = 0;
// Only the level class gets a count, taken from g_Levels, so a test switches between a composition
// with and without a level by setting that number.
int CountObjectsOfClass(ZMFile *, ZM_CLASSID iClass) {
    return iClass == ZMCID_LEVEL ? g_Levels : 0;
}
const ZMFileLink kFileLink = {CountObjectsOfClass};
int g_FileMarker = 0;
// The address of a plain int serves as a file handle. It is an identity only and must not be
// dereferenced; the callback above ignores it.
ZMFile *const kFile = reinterpret_cast<ZMFile *>(&g_FileMarker);

class VariableFiles : public ::testing::Test {
protected:
    VariableFiles() : m_PreviousLink(ZMGetFileLink()) {
        // The link is in place before the context is created, and the destructor reverses this:
        // the context goes first, then the previous link returns, so later tests find the link
        // they started with.
        ZMSetFileLink(&kFileLink);
        g_Levels = 1;
        m_Context.reset(new ZMTestContext);
    }
    ~VariableFiles() override {
        // The list covers names bound by the fixture or by single tests; a name the current test
        // never bound is passed all the same.
        for (const char *name : {"Test/Int", "Test/Float", "Test/Text", "Test/Enum", "Test/Fixed",
                                 "Test/Modified", "Loose", "Test/Late", "Other/Saved"})
            Manager().UnBind(name);
        m_Context.reset();
        ZMSetFileLink(m_PreviousLink);
    }

    ZMVariableManager &Manager() { return *m_Context->GetVariableManager(); }
    std::string Text(const char *iName) {
        XString text;
        return Manager().GetValueAsString(iName, text) ? text.CStr() : "<unbound>";
    }
    // Binding writes the default into the member, except for the read-only Fixed, which keeps its
    // initial 0 instead of taking 1.
    void BindAll() {
        Manager().Bind("Test/Int", &m_Int, 3, 0, "");
        Manager().Bind("Test/Float", &m_Float, 0.5f, 0, "");
        Manager().Bind("Test/Text", &m_Text, XString("hello"), 0, "");
        Manager().Bind("Test/Enum", &m_Enum, 8, 0, kCompression, "");
        Manager().Bind("Test/Fixed", &m_Fixed, 1, ZM_VARIABLE_READONLY, "");
    }

    const ZMFileLink *m_PreviousLink;
    ScratchFolder m_Folder;
    ZMTestBehaviorLibrary m_Behaviors;
    std::unique_ptr<ZMTestContext> m_Context;
    int m_Int = 0, m_Enum = 0, m_Fixed = 0, m_Modified = 0;
    float m_Float = 0;
    XString m_Text;
};

TEST_F(VariableFiles, ExportWritesSectionsByCategoryAndImportReadsThemBack) {
    BindAll();
    m_Enum = 8;
    m_Int = 42;
    m_Fixed = 6;
    std::string file = m_Folder / "settings.txt";
    // The sections follow the order of the list, the enum is written by its text rather than as 8,
    // and the unbound name is left out without failing the export.
    XArray<const char *> names;
    for (const char *name : {"Test/Enum", "Test/Int", "Test/Fixed", "Test/Unbound"})
        names.PushBack(name);
    ASSERT_TRUE(Manager().Export(file.c_str(), &names));
    EXPECT_EQ(ScratchFolder::Read(file),
              "<Test>\n    Enum = Compressed\n    Int = 42\n    Fixed = 6\n</Test>\n")
        << "a list writes read-only variables too";

    ASSERT_TRUE(Manager().Export(file.c_str(), nullptr));
    std::string whole = ScratchFolder::Read(file);
    EXPECT_EQ(whole.find("Fixed"), std::string::npos) << "a full export leaves read-only variables out";
    // The leading spaces and the full value pin one whole entry, which comes from the context's
    // own settings and not from BindAll.
    EXPECT_NE(whole.find("    Compression = Compressed\n"), std::string::npos) << whole;

    // Every value exported above is changed in memory, so the checks after the import can pass
    // only if the file supplied the old ones.
    m_Enum = 0;
    m_Int = 1;
    m_Float = 9;
    m_Text = "changed";
    ASSERT_TRUE(Manager().Import(file.c_str(), nullptr));
    EXPECT_EQ(m_Enum, 8);
    EXPECT_EQ(m_Int, 42);
    EXPECT_EQ(m_Float, 0.5f);
    EXPECT_STREQ(m_Text.CStr(), "hello");
}

TEST_F(VariableFiles, ImportTakesOnlyWhatASectionHolds) {
    BindAll();
    // An entry outside any section belongs to no variable: the import fails and Int keeps its
    // default 3.
    std::string rootOnly = m_Folder.Write("root.txt", "Int = 5\n");
    EXPECT_FALSE(Manager().Import(rootOnly.c_str(), nullptr));
    EXPECT_EQ(m_Int, 3);
    EXPECT_FALSE(Manager().Import((m_Folder / "missing.txt").c_str(), nullptr));
    // An empty list differs from a null one: null means all variables, while an empty list
    // succeeds without needing the file, which does not exist here.
    XArray<const char *> none;
    EXPECT_TRUE(Manager().Import((m_Folder / "missing.txt").c_str(), &none)) << "an empty list reads nothing";

    // Int appears twice, as 7 in the section and as 8 one level deeper, so the result shows which
    // one was read. Late has no variable yet and Fixed is read-only.
    std::string file =
        m_Folder.Write("some.txt", "<Test>\n    Int = 7\n    Float = 2.5\n    Fixed = 9\n"
                                   "    <Deeper>\n        Int = 8\n    </Deeper>\n    Late = 11\n"
                                   "</Test>\n");
    XArray<const char *> listed;
    listed.PushBack("Test/Float");
    EXPECT_TRUE(Manager().Import(file.c_str(), &listed));
    EXPECT_EQ(m_Float, 2.5f);
    EXPECT_EQ(m_Int, 3) << "not listed";
    EXPECT_TRUE(Manager().Import(file.c_str(), nullptr));
    EXPECT_EQ(m_Int, 7) << "nested sections are not read";
    EXPECT_EQ(m_Fixed, 0) << "read-only variables keep their value";

    // The import above met Late = 11 without a variable of that name. The text was kept, and
    // binding prefers it to the default 1.
    int late = 0;
    Manager().Bind("Test/Late", &late, 1, 0, "");
    EXPECT_EQ(late, 11) << "the value waited for the binding";
}

TEST_F(VariableFiles, NamesWithoutCategoryGoToNoCategory) {
    int loose = 4;
    Manager().Bind("Loose", &loose, 4, 0, "");
    std::string file = m_Folder / "loose.txt";
    XArray<const char *> names;
    names.PushBack("Loose");
    ASSERT_TRUE(Manager().Export(file.c_str(), &names));
    // The name has no slash and so no category to take the section from; the fixed heading No
    // Category stands in.
    EXPECT_EQ(ScratchFolder::Read(file), "<No Category>\n    Loose = 4\n</No Category>\n");
}

TEST_F(VariableFiles, SettingTheFileNameImportsIt) {
    BindAll();
    std::string file = m_Folder.Write("named.txt", "<Test>\n    Int = 12\n</Test>\n");
    // Setting the name reads the file at once, so Int changes from 3 to 12 without a separate
    // import.
    EXPECT_EQ(Manager().SetVariableFileName(file.c_str()), 0);
    EXPECT_EQ(m_Int, 12);
    EXPECT_STREQ(Manager().GetVariableFileName(), file.c_str());
    m_Int = 13;
    // TRUE selects writing: the changed 13 ends up in the file named before, and a null list means
    // no restriction to certain names.
    EXPECT_EQ(Manager().ImportExport(TRUE, nullptr), 0);
    EXPECT_NE(ScratchFolder::Read(file).find("Int = 13"), std::string::npos);
    Manager().SetVariableFileName(nullptr);
    EXPECT_STREQ(Manager().GetVariableFileName(), "");
}

TEST_F(VariableFiles, CompositionsCarryTheSavedVariablesWhenTheyHoldALevel) {
    BindAll();
    Manager().Bind("Test/Modified", &m_Modified, 0, ZM_VARIABLE_SAVED | ZM_VARIABLE_SAVEDIFMODIFIED, "");
    XString savedText;
    Manager().Bind("Other/Saved", &savedText, XString(""), ZM_VARIABLE_SAVED, "");
    // BindAll gives these two no flags; marking them as saved is what brings them into the chunk.
    // Enum and Text stay unmarked and must not appear.
    Manager().SetVariableSaved("Test/Int", TRUE);
    Manager().SetVariableSaved("Test/Float", TRUE);
    m_Int = 21;
    m_Float = 1.25f;

    g_Levels = 0;
    EXPECT_EQ(Manager().SaveData(kFile), nullptr) << "no level and no representation type";
    g_Levels = 1;
    // The caller owns the returned chunk, hence the smart pointer.
    std::unique_ptr<ZMStateChunk> chunk(Manager().SaveData(kFile));
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    // After the identifier come four groups, each led by its count: integers, floats and texts as
    // name and value, then representation types. The reads must follow this order exactly, because
    // nothing in between would resynchronise them.
    ASSERT_TRUE(chunk->SeekIdentifier(0x98CC3CC9));
    EXPECT_EQ(chunk->ReadInt(), 1) << "the unmodified variable saved only while modified is left out";
    EXPECT_STREQ(chunk->ReadString().CStr(), "Test/Int");
    EXPECT_EQ(chunk->ReadInt(), 21);
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_STREQ(chunk->ReadString().CStr(), "Test/Float");
    EXPECT_EQ(chunk->ReadFloat(), 1.25f);
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_STREQ(chunk->ReadString().CStr(), "Other/Saved");
    EXPECT_STREQ(chunk->ReadString().CStr(), "") << "an empty text, not a null string";
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_FALSE(chunk->HasReadError());

    // The value now differs from its default 0, so the integer group grows from one entry to two.
    m_Modified = 5;
    std::unique_ptr<ZMStateChunk> modified(Manager().SaveData(kFile));
    modified->StartRead();
    modified->SeekIdentifier(0x98CC3CC9);
    EXPECT_EQ(modified->ReadInt(), 2);
}

TEST_F(VariableFiles, LoadingLaysTheCompositionsValuesOverTheSettings) {
    BindAll();
    Manager().Bind("Test/Modified", &m_Modified, 0, ZM_VARIABLE_SAVED | ZM_VARIABLE_SAVEDIFMODIFIED, "");
    // The chunk is written by hand in the layout SaveData uses, which lets it hold entries a save
    // would not produce: a read-only name, an unbound name and a value of the wrong type.
    ZMStateChunk chunk(0, kFile);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x98CC3CC9);
    chunk.WriteInt(3);
    for (const auto &[name, value] : {std::pair{"Test/Int", 77}, {"Test/Fixed", 5}, {"Test/Late", 6}}) {
        chunk.WriteString(name);
        chunk.WriteInt(value);
    }
    chunk.WriteInt(1);
    chunk.WriteString("Test/Float");
    chunk.WriteFloat(4.5f);
    chunk.WriteInt(1);
    // Test/Int holds an integer, so this text entry must be passed over; the 77 from the integer
    // group survives.
    chunk.WriteString("Test/Int");
    chunk.WriteString("wrong type");
    chunk.WriteInt(1);
    // The representation group pairs a representation text with the GUID its parameter type is to
    // have.
    chunk.WriteString("flag:1=A;2=B");
    chunk.WriteGuid(ZMGUID(0x51, 0x52));
    chunk.CloseChunk();

    // The chunk has no entry for this variable, so the 0 expected after loading can come only from
    // the reset to the default.
    m_Modified = 9;
    EXPECT_EQ(Manager().LoadData(&chunk, kFile), ZMERR_OK);
    EXPECT_EQ(m_Modified, 0) << "variables saved only while modified start from their default";
    EXPECT_EQ(m_Int, 77);
    EXPECT_EQ(m_Float, 4.5f);
    // The 5 from the chunk is refused for the read-only variable, yet the variable is still marked
    // as saved.
    EXPECT_EQ(m_Fixed, 0);
    EXPECT_TRUE(Manager().GetVariable("Test/Fixed")->GetFlags() & ZM_VARIABLE_SAVED);
    EXPECT_TRUE(Manager().GetVariable("Test/Int")->GetFlags() & ZM_VARIABLE_SAVED);
    int late = 1;
    Manager().Bind("Test/Late", &late, 1, 0, "");
    EXPECT_EQ(late, 1) << "typed values do not wait for a binding";
    ASSERT_EQ(m_Behaviors.GetTypes().size(), 1u);
    EXPECT_EQ(m_Behaviors.GetTypes()[0].guid, ZMGUID(0x51, 0x52));
    EXPECT_TRUE(m_Behaviors.GetTypes()[0].flags);

    chunk.StartWrite();
    chunk.WriteIdentifier(0x98CC3CC9);
    // Three zero counts stand for empty integer, float and text groups; they must be written, or
    // the representation count would be read as one of them.
    for (int i = 0; i < 3; ++i)
        chunk.WriteInt(0);
    chunk.WriteInt(1);
    chunk.WriteString("flag:1=A;2=B");
    // The same representation text arrives with another GUID. It was registered during the first
    // load, so no second type appears.
    chunk.WriteGuid(ZMGUID(0x61, 0x62));
    chunk.CloseChunk();
    EXPECT_EQ(Manager().LoadData(&chunk, kFile), ZMERR_OK);
    EXPECT_EQ(m_Behaviors.GetTypes().size(), 1u) << "a known representation keeps its own type";

    m_Modified = 3;
    // The error comes after the reset, so a caller that gets it finds these variables already back
    // at their defaults.
    EXPECT_EQ(Manager().LoadData(nullptr, kFile), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Modified, 0) << "reset also without a chunk";
    // A chunk without the identifier counts as having nothing to load, not as an error.
    ZMStateChunk empty(0, kFile);
    EXPECT_EQ(Manager().LoadData(&empty, kFile), ZMERR_OK);
}

TEST_F(VariableFiles, CountsBeyondTheChunkEndTheLoad) {
    BindAll();
    ZMStateChunk chunk(0, kFile);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x98CC3CC9);
    // The count promises far more entries than the single one that follows. Loading stops where
    // the data ends, keeps the 31 already read and still reports success.
    chunk.WriteInt(0x7FFFFFFF);
    chunk.WriteString("Test/Int");
    chunk.WriteInt(31);
    chunk.CloseChunk();
    EXPECT_EQ(Manager().LoadData(&chunk, kFile), ZMERR_OK);
    EXPECT_EQ(m_Int, 31);
}

TEST(VariableFilesOfLiveContexts, ClearingRestoresTheFileAndForgetsTheCompositionsTypes) {
    ZMTestBehaviorLibrary behaviors;
    ScratchFolder folder;
    std::string file =
        folder.Write("player.txt", "<File Options>\n    Compression Level = 7\n</File Options>\n");
    ZMContext *context = nullptr;
    ASSERT_EQ(ZMCreateContext(&context, nullptr, file.c_str()), ZMERR_OK);
    EXPECT_EQ(context->GetCompressionLevel(), 7) << "the variable file is read at creation";
    ZMVariableManager *variables = context->GetVariableManager();
    int saved = 0;
    variables->Bind("Test/Saved", &saved, 0, 0, "");
    variables->SetVariableSaved("Test/Saved", TRUE);
    ZMGUID type;
    // Asking for the type of an enum variable registers one with the behavior library, which gives
    // the clearing below something to remove.
    variables->GetVariableParameterType(type, "File Options/Compression");
    ASSERT_EQ(behaviors.GetTypes().size(), 1u);

    // 2 differs from the 7 in the file, so finding 7 after the clearing shows that the file's
    // value is back.
    context->SetCompressionLevel(2);
    context->ClearAll();
    EXPECT_EQ(context->GetCompressionLevel(), 7);
    // The flag was set by SetVariableSaved as part of the composition and goes with it.
    EXPECT_FALSE(variables->GetVariable("Test/Saved")->GetFlags() & ZM_VARIABLE_SAVED);
    EXPECT_TRUE(variables->GetVariable("File Options/Compression")->GetFlags() & ZM_VARIABLE_SAVED)
        << "saved only while modified: kept";
    EXPECT_TRUE(behaviors.GetTypes().empty()) << "the representation types go with the composition";
    // The storage is a local variable, so its binding is removed before the context closes.
    variables->UnBind("Test/Saved");
    EXPECT_EQ(ZMCloseContext(context), ZMERR_OK);
}

} // namespace
