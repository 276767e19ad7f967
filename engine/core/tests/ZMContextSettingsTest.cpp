/*
 * Checks the settings a context keeps and the ways to reach them: named variables, accessors, and
 * requests sent to an interface callback. Several tests run a table of cases against one context,
 * so a row may depend on the value an earlier row left behind. Others cover the copying of bitmap
 * records, the cutting of file extensions, the profile figures, which become readable one frame
 * later, and the choice of file writer.
 */
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMFileWriter.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMTestContext.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ContextSettings, AreVariablesWithTheirNamesDefaultsAndForms) {
    ZMTestContext context;
    ZMVariableManager *variables = context.GetVariableManager();
    // Rows stand in the order in which the variable iterator visits them, so a new variable needs
    // its row at the matching place.
    struct Setting {
        const char *name;
        const char *type;
        ZMDWORD flags;
        const char *text;
    } settings[] = {
        {"Profiling/ProfileEnabled", "bool", 0, "FALSE"},
        {"File Options/Textures,Sprites", "enum", 12, "Raw Data"},
        {"File Options/Sounds", "enum", 12, "References Original Files"},
        {"File Options/Compression", "enum", 12, "Compressed"},
        {"File Options/Compression Level", "int", 12, "4"},
        {"Compatibility/KeepSAS", "int", 2, "0"},
        {"Globals/StartingPath", "string", 1, ""},
        {"Globals/LastZcoLoaded", "string", 1, ""},
        {"Globals/PluginPath", "string", 1, ""},
        {"Globals/StartingFlags", "flag", 0, "NA"},
        {"Player/Focus Lost Behavior", "enum", 12, "None"},
        {"File Options/Save Thumbnail", "bool", 0, "TRUE"},
    };
    // This must be an assertion that stops the test: the loop indexes settings by position and
    // would read past the table if there were more variables than rows.
    ASSERT_EQ(variables->GetVariableCount(), 12);
    int position = 0;
    for (const auto &entry : variables->GetVariableIterator()) {
        const Setting &s = settings[position++];
        EXPECT_STREQ(entry.key, s.name);
        EXPECT_STREQ(ZMVariableManager::GetVariableTypeName(entry.value), s.type) << s.name;
        EXPECT_EQ(entry.value->GetFlags(), s.flags) << s.name;
        EXPECT_TRUE(entry.value->GetDescription() && *entry.value->GetDescription()) << s.name;
        XString text;
        EXPECT_EQ(variables->GetValueAsString(s.name, text), 1);
        EXPECT_STREQ(text.CStr(), s.text) << s.name;
    }
    // The representation pairs each stored number with its text, and the pairs need not be in
    // numeric order: here 2 comes before 1.
    EXPECT_STREQ(variables->GetVariable("File Options/Textures,Sprites")->GetRepresentation(),
                 "enum:0=Raw Data;2=Global Format;1=References Original Files;4=Includes Original Files");
    EXPECT_STREQ(variables->GetVariable("Globals/StartingFlags")->GetRepresentation(),
                 "flag:1=Disable Sound;2=Disable Input;4=Do Warn");
    EXPECT_STREQ(
        variables->GetVariable("Player/Focus Lost Behavior")->GetRepresentation(),
        "enum:0=None;1=Pause Input Manager (Main Window);2=Pause Input Manager (Player Window);3=Pause "
        "Composition");
    EXPECT_STREQ(variables->GetVariable("Compatibility/KeepSAS")->GetDescription(),
                 "Keep Starting Activity Status of objects loaded from a .tmo even after they are added to a "
                 "scene\n");
}

TEST(ContextSettings, AccessorsAndVariablesShareTheValues) {
    ZMTestContext context;
    ZMVariableManager *variables = context.GetVariableManager();
    EXPECT_EQ(context.GetCompressionLevel(), 4);
    EXPECT_EQ(context.GetFileWriteMode(), 8);
    EXPECT_FALSE(context.IsProfilingEnabled());

    // Setting by text stores the number behind it: the write mode goes from 8 for the default
    // "Compressed" to 0.
    EXPECT_EQ(variables->SetValueFromString("File Options/Compression", "Uncompressed"), 1);
    EXPECT_EQ(context.GetFileWriteMode(), 0);
    EXPECT_EQ(variables->SetValueFromString("Profiling/ProfileEnabled", "TRUE"), 1);
    EXPECT_TRUE(context.IsProfilingEnabled());
    // Flag names are separated by commas and their bits combined: Disable Input is 2 and Do Warn
    // is 4, which gives 6.
    EXPECT_EQ(variables->SetValueFromString("Globals/StartingFlags", "Disable Input,Do Warn"), 1);
    EXPECT_EQ(context.GetStartingFlags(), 6);
    EXPECT_EQ(variables->SetValue("Player/Focus Lost Behavior", 3), 1);
    EXPECT_EQ(context.GetFocusLostBehavior(), 3);
    EXPECT_EQ(variables->SetValue("Compatibility/KeepSAS", 1), 1);
    EXPECT_TRUE(context.IsKeepingStartingActivity());

    // Now the other direction: a value set through the accessor must be seen by the variable.
    context.SetCompressionLevel(9);
    int level = 0;
    variables->GetValue("File Options/Compression Level", level);
    EXPECT_EQ(level, 9);
}

TEST(ContextSettings, SettersIgnoreTheirRefusedValues) {
    ZMTestContext context;
    struct Case {
        // Each row gives the value offered to all three setters and what each getter returns
        // afterwards. A refused value leaves the one from the row before: 10 is refused as a
        // level, which stays 4, but taken for images and sounds. Then 3 is refused for images,
        // which stay at 9, and 2 for sounds, which stay at 3.
        int value;
        int level, images, sounds;
    } cases[] = {{0, 4, 0, 0}, {10, 4, 10, 10}, {9, 9, 9, 9}, {3, 3, 9, 3}, {2, 2, 2, 3}, {1, 1, 1, 1}};
    for (const Case &c : cases) {
        context.SetCompressionLevel(c.value);
        context.SetGlobalImagesSaveOptions(c.value);
        context.SetGlobalSoundsSaveOptions(c.value);
        EXPECT_EQ(context.GetCompressionLevel(), c.level) << c.value;
        EXPECT_EQ(context.GetGlobalImagesSaveOptions(), c.images) << c.value;
        EXPECT_EQ(context.GetGlobalSoundsSaveOptions(), c.sounds) << c.value;
    }
}

TEST(ContextSettings, GlobalImageFormatStartsAsBmpAndKeepsACopy) {
    ZMTestContext context;
    const ZMBitmapProperties *initial = context.GetGlobalImagesSaveFormat();
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->m_Size, 72);
    EXPECT_STREQ(initial->m_Ext.CStr(), "bmp");
    EXPECT_TRUE(initial->m_ReaderGuid.IsNull());
    EXPECT_EQ(initial->m_Format.Size, 52);
    EXPECT_EQ(initial->m_Data, nullptr);

    ZMBitmapProperties jpeg(".jpeg");
    jpeg.m_ReaderGuid = ZMGUID(7, 8);
    context.SetGlobalImagesSaveFormat(&jpeg);
    // Changing the caller's record after the call proves that the context holds its own copy: the
    // kept extension is still "jpe", cut from ".jpeg".
    jpeg.m_Ext = ZMFileExtension("png");
    const ZMBitmapProperties *kept = context.GetGlobalImagesSaveFormat();
    EXPECT_STREQ(kept->m_Ext.CStr(), "jpe");
    EXPECT_EQ(kept->m_ReaderGuid, ZMGUID(7, 8));

    // Refused records leave the kept one in place.
    ZMBitmapProperties refused("tga");
    // The pointers are compared, not the contents, so a refused record must not even cause the
    // kept one to be allocated anew.
    for (int size : {0, 256}) {
        refused.m_Size = size;
        context.SetGlobalImagesSaveFormat(&refused);
        EXPECT_EQ(context.GetGlobalImagesSaveFormat(), kept) << size;
    }
    context.SetGlobalImagesSaveFormat(nullptr);
    EXPECT_EQ(context.GetGlobalImagesSaveFormat(), kept);
}

// Readers' own records are longer than the common part and copied whole;
// a record that claims to be shorter still leaves the common part readable.
TEST(BitmapProperties, CopiesAsManyBytesAsTheSizeSays) {
    struct ReaderProperties {
        ZMBitmapProperties common;
        int quality;
    } reader{ZMBitmapProperties("jpg"), 85};
    // The size has to cover the whole derived record; with the size of the common part alone,
    // quality would not be copied.
    reader.common.m_Size = sizeof(ReaderProperties);
    ZMBitmapProperties *copy = ZMCopyBitmapProperties(&reader.common);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reinterpret_cast<ReaderProperties *>(copy)->quality, 85);
    // The copy belongs to the caller, who releases it with ZMDeletePointer.
    ZMDeletePointer(copy);

    ZMBitmapProperties shorter("bmp");
    // Four bytes take in the size field but not the extension, which must then read as empty text
    // instead of leftover memory.
    shorter.m_Size = 4;
    copy = ZMCopyBitmapProperties(&shorter);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Size, 4);
    EXPECT_STREQ(copy->m_Ext.CStr(), "");
    ZMDeletePointer(copy);

    // Zero, negative sizes and sizes from 256 up yield no copy, and neither does a null record
    // below.
    for (int size : {0, -1, 256, 300}) {
        shorter.m_Size = size;
        EXPECT_EQ(ZMCopyBitmapProperties(&shorter), nullptr) << size;
    }
    EXPECT_EQ(ZMCopyBitmapProperties(nullptr), nullptr);
}

TEST(FileExtension, SkipsOneDotAndKeepsThreeCharacters) {
    // Only one leading dot is dropped, so "..x" becomes ".x". Letter case is kept, and null gives
    // an empty extension.
    const struct {
        const char *text, *extension;
    } cases[] = {{nullptr, ""}, {"", ""}, {".tga", "tga"}, {"..x", ".x"}, {"jpeg", "jpe"}, {"Tif", "Tif"}};
    for (const auto &c : cases)
        EXPECT_STREQ(ZMFileExtension(c.text).CStr(), c.extension) << (c.text ? c.text : "null");
}

TEST(ContextSettings, PathVariablesShowTheEnginePathsReadOnly) {
    // The path is set before the context is built, and the variable is expected to show it from
    // the start.
    ZMStartPathText() = "/opt/tundrel/";
    {
        ZMTestContext context;
        XString text;
        context.GetVariableManager()->GetValueAsString("Globals/StartingPath", text);
        EXPECT_STREQ(text.CStr(), "/opt/tundrel/");
        // A result of 0 means the variable refused the write; the check after the block confirms
        // that the engine path did not change.
        EXPECT_EQ(context.GetVariableManager()->SetValue("Globals/StartingPath", "/tmp"), 0);
        EXPECT_EQ(context.GetVariableManager()->SetValue("Globals/LastZcoLoaded", "x.zmo"), 0);
    }
    EXPECT_STREQ(ZMGetStartPath(), "/opt/tundrel/");
    // The path text lives outside the context, so it is put back here to keep this value from
    // reaching other tests in the same process.
    ZMStartPathText() = "";
}

TEST(ContextSettings, TheLastCompositionIsAZcoOrZmo) {
    ZMTestContext context;
    // The rows build on each other: "level.tmo" is refused, so the name from the first row stays.
    // Extensions match in any letter case, as "other.zMo" shows, while an empty or null name
    // clears the text.
    struct Case {
        const char *name;
        const char *kept;
    } cases[] = {
        {"C:\\Games\\LB.ZMO", "C:\\Games\\LB.ZMO"},
        {"level.tmo", "C:\\Games\\LB.ZMO"},
        {"data/x.zco", "data/x.zco"},
        {"", ""},
        {"other.zMo", "other.zMo"},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        context.SetLastZcoLoaded(c.name);
        EXPECT_STREQ(context.GetLastZcoLoaded(), c.kept) << (c.name ? c.name : "null");
    }
    XString shown;
    context.SetLastZcoLoaded("a.zmo");
    context.GetVariableManager()->GetValueAsString("Globals/LastZcoLoaded", shown);
    EXPECT_STREQ(shown.CStr(), "a.zmo");
    context.SetLastFileSaved("saved.zmo");
    EXPECT_STREQ(context.GetLastFileSaved(), "saved.zmo");
    EXPECT_STREQ(context.GetLastFileLoaded(), "");
}

TEST(ContextSettings, LoadAnswersAndFlagsStartUnset) {
    ZMTestContext context;
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(context.GetAutomaticLoadMode(kind), -1);
    // Arguments go to the kinds by position, so kind 1 reads back the second argument, 2, and kind
    // 3 the fourth, 0.
    context.SetAutomaticLoadMode(1, 2, 3, 0);
    EXPECT_EQ(context.GetAutomaticLoadMode(1), 2);
    EXPECT_EQ(context.GetAutomaticLoadMode(3), 0);
    EXPECT_FALSE(context.IsInLoad());
    EXPECT_FALSE(context.IsInSave());
    EXPECT_EQ(context.GetMainWindow(), nullptr);
    // The context only keeps the handle; any address stands for a window here.
    const YxWindowHandle window = reinterpret_cast<YxWindowHandle>(&context);
    ZMContext withWindow(window);
    EXPECT_EQ(withWindow.GetMainWindow(), window);
}

// An interface callback that answers 5 in the request's first parameter
// when asked for reason 7, and returns 99.
int AnsweringCallback(ZMUICallbackStruct &iRequest, void *iArgument) {
    *static_cast<ZMUICallbackStruct *>(iArgument) = iRequest;
    if (iRequest.Reason == 7)
        iRequest.Param1 = 5;
    return 99;
}

TEST(ContextSettings, FurtherRequestsCarryTheirParameters) {
    ZMTestContext context;
    context.SetUIAnswer(4);
    ZMDWORD value = 17;
    XArray<ZMGUID> guids;
    guids.PushBack(ZMGUID(1, 2));
    guids.PushBack(ZMGUID(3, 4));
    guids.PushBack(ZMGUID(5, 6));
    EXPECT_EQ(context.CallUICallback5(8), 4);
    EXPECT_EQ(context.CallUICallback6(value, "six"), 4);
    EXPECT_EQ(context.CallUICallback10(value, "ten"), 4);
    EXPECT_EQ(context.CallUICallback11(value), 4);
    EXPECT_EQ(context.CallUICallback13(guids), 4);
    // Request 7 gives back the request's first parameter, not the callback's result. The test
    // context answers 4 but leaves that parameter at 0, so 0 is returned.
    EXPECT_EQ(context.CallUICallback7(12), 0u);
    const std::vector<ZMUICallbackStruct> &requests = context.GetUIRequests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].Reason, 5u);
    EXPECT_EQ(requests[0].Param1, 8u);
    EXPECT_EQ(requests[1].Reason, 6u);
    EXPECT_EQ(requests[1].Param1, 17u);
    EXPECT_STREQ(reinterpret_cast<const char *>(requests[1].Param2), "six");
    EXPECT_EQ(requests[2].Reason, 10u);
    EXPECT_EQ(requests[3].Reason, 11u);
    EXPECT_EQ(requests[3].Param1, 17u);
    EXPECT_EQ(requests[4].Reason, 13u);
    // The list travels as the address of its first element plus a count. The address holds only
    // while guids is not changed, so nothing may be added before this check.
    EXPECT_EQ(requests[4].Param1, reinterpret_cast<uintptr_t>(guids.Begin()));
    EXPECT_EQ(requests[4].Param2, 3u);
    EXPECT_EQ(requests[5].Reason, 7u);
    EXPECT_EQ(requests[5].Param1, 0u);
    EXPECT_EQ(requests[5].Param2, 12u);

    ZMUICallbackStruct seen = {};
    context.SetInterfaceMode(TRUE, AnsweringCallback, &seen);
    EXPECT_TRUE(context.IsInInterfaceMode());
    // AnsweringCallback writes 5 into the first parameter and returns 99, so 5 shows which of the
    // two is used. Request 4 below returns the 99 instead.
    EXPECT_EQ(context.CallUICallback7(3), 5u);
    EXPECT_EQ(context.CallUICallback4("%s has %d", "level", 3), 99);
    EXPECT_EQ(seen.Reason, 4u);
    EXPECT_EQ(seen.Param1, 0u);
}

TEST(ContextSettings, LongRequestTextsAreCut) {
    ZMTestContext context;
    std::string seen;
    // The callback is a plain function pointer, so the lambda can't capture anything and reaches
    // the string through the argument. It copies the text while the call is running and does not
    // hold on to the pointer.
    context.SetInterfaceMode(
        FALSE,
        [](ZMUICallbackStruct &iRequest, void *iSeen) {
            *static_cast<std::string *>(iSeen) = reinterpret_cast<const char *>(iRequest.Param2);
            return 0;
        },
        &seen);
    // Of the 400 characters only the first 255 arrive, both for request 4 and for console output,
    // which goes through the same callback.
    std::string longText(400, 'x');
    context.CallUICallback4("%s", longText.c_str());
    EXPECT_EQ(seen, std::string(255, 'x'));
    context.OutputToConsoleEx("%s", longText.c_str());
    EXPECT_EQ(seen, std::string(255, 'x'));
}

TEST(ContextSettings, NothingIsSentWithoutACallback) {
    // A plain context is used because no interface callback has been set on it; each request must
    // then return 0 without calling anything.
    ZMContext context;
    ZMDWORD value = 1;
    XArray<ZMGUID> none;
    EXPECT_EQ(context.CallUICallback4("%d", 1), 0);
    EXPECT_EQ(context.CallUICallback5(1), 0);
    EXPECT_EQ(context.CallUICallback6(value, "x"), 0);
    EXPECT_EQ(context.CallUICallback7(1), 0u);
    EXPECT_EQ(context.CallUICallback10(value, "x"), 0);
    EXPECT_EQ(context.CallUICallback11(value), 0);
    EXPECT_EQ(context.CallUICallback13(none), 0);
    EXPECT_EQ(context.OutputToConsoleEx("%d", 1), 0);
    EXPECT_EQ(context.OutputToConsole("x", TRUE), 0);
}

TEST(ContextSettings, ProfileValuesReachThePreviousFrame) {
    ZMContext context;
    context.AddProfileTime(0, 1.5f);
    context.AddProfileTime(2, 3);
    // Times added to one value within a frame are summed: 3 and 1 show up as 4 once the frame has
    // ended.
    context.AddProfileTime(2, 1);
    context.AddProfileTime(21, 7);
    context.UserProfileStart(3);
    float total = context.UserProfileEnd(3);
    EXPECT_GE(total, 0.0f);
    EXPECT_EQ(context.GetUserProfileTime(3), total);
    // Slots 8 and -1 are out of range. Reading or ending them gives 0, and starting slot 8 must do
    // no harm to the figures checked below.
    EXPECT_EQ(context.UserProfileEnd(8), 0.0f);
    EXPECT_EQ(context.GetUserProfileTime(-1), 0.0f);
    context.UserProfileStart(8);

    ZMProfileStats stats;
    // Nothing is readable yet: times gather in the running frame, and StartProfileFrame moves them
    // to the figures that GetProfileStats returns.
    context.GetProfileStats(stats);
    for (float value : stats.values)
        EXPECT_EQ(value, 0.0f);

    context.StartProfileFrame();
    context.GetProfileStats(stats);
    EXPECT_EQ(stats.values[0], 1.5f);
    EXPECT_EQ(stats.values[2], 4.0f);
    // User slots follow the first 14 values, so slot 3 is found at index 17. Its running time goes
    // back to 0 with the new frame.
    EXPECT_EQ(stats.values[14 + 3], total);
    EXPECT_EQ(stats.values[21], 7.0f);
    EXPECT_EQ(context.GetUserProfileTime(3), 0.0f);

    // The second frame adds 1 to value 0, giving 1.5 + 1 = 2.5. Nothing is added to values 2 and
    // 21, so they read 0.
    context.AddProfileTime(0, 1);
    context.StartProfileFrame();
    context.GetProfileStats(stats);
    // Values 0 and 1 carry on; the others start again each frame.
    EXPECT_EQ(stats.values[0], 2.5f);
    EXPECT_EQ(stats.values[2], 0.0f);
    EXPECT_EQ(stats.values[21], 0.0f);
}

// Touches no disk: opening and closing succeed, a write reports its full size and CanWrite refuses
// every name. The test below only compares its address.
class CountingWriter : public ZMFileWriter {
public:
    BOOL Open(const char *) override { return TRUE; }
    int Write(const void *, int iSize) override { return iSize; }
    BOOL Close() override { return TRUE; }
    BOOL CanWrite(const char *) override { return FALSE; }
};

TEST(ContextSettings, FilesAreWrittenThroughTheChosenWriter) {
    ScratchFolder folder;
    ZMContext context;
    ZMFileWriter *builtIn = context.GetFileWriter();
    ASSERT_NE(builtIn, nullptr);
    std::string path = folder / "out.zmo";
    // A file that does not exist yet counts as writable if its folder exists. Asking must not harm
    // a file already there, so the contents of kept.zmo are read back afterwards.
    EXPECT_TRUE(builtIn->CanWrite(path.c_str()));
    EXPECT_FALSE(builtIn->CanWrite((folder / "missing/out.zmo").c_str()));
    folder.Write("kept.zmo", "old");
    EXPECT_TRUE(builtIn->CanWrite((folder / "kept.zmo").c_str()));
    EXPECT_EQ(ScratchFolder::Read(folder / "kept.zmo"), "old");

    ASSERT_TRUE(builtIn->Open(path.c_str()));
    EXPECT_EQ(builtIn->Write("Tarq", 4), 4);
    EXPECT_TRUE(builtIn->Close());
    EXPECT_EQ(ScratchFolder::Read(path), "Tarq");

    CountingWriter own;
    context.SetFileWriter(&own);
    EXPECT_EQ(context.GetFileWriter(), &own);
    // Null selects the built-in writer again. It also makes the context let go of own, which is a
    // local object destroyed before the context.
    context.SetFileWriter(nullptr);
    EXPECT_EQ(context.GetFileWriter(), builtIn);
}

} // namespace
