/*
 * Tests the system helpers against the running system: environment, folders, files, paths,
 * modules, downloads, the x87 control word, key names and display calls made without a window.
 * File tests work in scratch folders, and small guard objects and fixtures put back the working
 * folder and the control word. Where a helper fills a caller's buffer, the buffer often carries a
 * guard zone that shows any write past the stated size. Failing calls are checked for their result
 * and, in many cases, for the empty string they leave behind.
 */
#include "foundation/system/YxOperatingSystem.h"

#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <cfenv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Restores the working folder a test changes.
class KeepCurrentFolder {
public:
    // The folder is taken at construction, so the object must exist before the test changes it.
    KeepCurrentFolder() : m_Folder(fs::current_path()) {}
    ~KeepCurrentFolder() { fs::current_path(m_Folder); }

private:
    fs::path m_Folder;
};

// A buffer with a guard zone after its first `size` characters.
struct GuardedBuffer {
    static constexpr int kGuard = 16;
    // The whole string starts as '#', guard zone included. Helpers are told only size, which is 16
    // less than the real length, so a small overrun stays inside the string and can be detected.
    explicit GuardedBuffer(int size) : size(size), data(size + kGuard, '#') {}
    bool GuardIntact() const { return data.compare(size, kGuard, std::string(kGuard, '#')) == 0; }
    char *Chars() { return data.data(); }
    int size;
    std::string data;
};

TEST(YxEnvironment, VariablesAreReadWithinTheirLimit) {
    XString value("unchanged");
    ASSERT_TRUE(YxSetEnvironmentVariable("TUNDREL_TEST_VARIABLE", "level one"));
    EXPECT_EQ(YxGetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value), 1);
    EXPECT_STREQ(value.CStr(), "level one");

    // Longer than the limit: the value is cut to YX_MAX_ENVIRONMENT_VALUE characters and still
    // counts as found.
    ASSERT_TRUE(YxSetEnvironmentVariable("TUNDREL_TEST_VARIABLE", std::string(5000, 'v').c_str()));
    EXPECT_EQ(YxGetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value), 1);
    EXPECT_EQ(value.Length(), YX_MAX_ENVIRONMENT_VALUE);

    // An empty value, a null value and a null name each give 0 and leave the string untouched; the
    // last check covers all three calls.
    value = "unchanged";
    ASSERT_TRUE(YxSetEnvironmentVariable("TUNDREL_TEST_VARIABLE", ""));
    EXPECT_EQ(YxGetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value), 0);
    ASSERT_TRUE(YxSetEnvironmentVariable("TUNDREL_TEST_VARIABLE", nullptr));
    EXPECT_EQ(YxGetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value), 0);
    EXPECT_EQ(YxGetEnvironmentVariable(nullptr, value), 0);
    EXPECT_STREQ(value.CStr(), "unchanged");
}

TEST(YxEnvironment, AddToPathLeavesTheSearchPathAlone) {
    // A known value goes in first, so that a change by the next call would show.
    ASSERT_TRUE(YxSetEnvironmentVariable("PATH", "C:\\x"));
    YxAddToPath("D:\\bin");
    EXPECT_STREQ(getenv("PATH"), "C:\\x");
}

TEST(YxFolders, CurrentDirectoryFitsItsBufferOrFails) {
    KeepCurrentFolder keep;
    ScratchFolder scratch;
    ASSERT_TRUE(YxSetCurrentDirectory(scratch.Path().c_str()));
    GuardedBuffer buffer(YX_MAX_PATH);
    ASSERT_EQ(YxGetCurrentDirectory(buffer.Chars()), buffer.Chars());
    // The system reports the working folder with symbolic links resolved, so the expected path is
    // resolved as well.
    EXPECT_EQ(fs::path(buffer.Chars()), fs::canonical(scratch.Path()));

    std::string deep = scratch.Path();
    // Each turn adds 41 characters, a slash and a 40-letter name, until the path alone fills
    // YX_MAX_PATH and leaves no room for the terminator.
    while (deep.size() < size_t(YX_MAX_PATH))
        deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    ASSERT_TRUE(YxSetCurrentDirectory(deep.c_str()));
    // A path that does not fit is not cut: the call gives null and leaves an empty string.
    EXPECT_EQ(YxGetCurrentDirectory(buffer.Chars()), nullptr);
    EXPECT_EQ(buffer.data[0], '\0');
    EXPECT_TRUE(buffer.GuardIntact());

    EXPECT_FALSE(YxSetCurrentDirectory((scratch / "missing").c_str()));
    EXPECT_FALSE(YxSetCurrentDirectory(nullptr));
}

TEST(YxFiles, EnginePathsReachTheFiles) {
    ScratchFolder scratch;
    scratch.Write("Media/Level.txt", "level");
    // Backslashes and letter case that differs from the names on disk must still lead to the file.
    const std::string enginePath = scratch.Path() + "\\MEDIA\\level.TXT";
    EXPECT_TRUE(YxFileExists(enginePath.c_str()));
    EXPECT_FALSE(YxFileExists((scratch / "missing.txt").c_str()));
    EXPECT_FALSE(YxFileExists(nullptr));

    // The mask 0xF000 selects the file type bits of a POSIX mode: 0x8000 is a regular file, 0x4000
    // a folder.
    EXPECT_EQ(YxGetFileMode(enginePath.c_str()) & 0xF000, 0x8000u);
    EXPECT_EQ(YxGetFileMode((scratch.Path() + "\\media").c_str()) & 0xF000, 0x4000u);
    for (const char *path : {(const char *)nullptr, "", "/no/such/file"})
        EXPECT_EQ(YxGetFileMode(path), 0u) << (path ? path : "null");
}

TEST(YxFiles, RenameMakeAndDelete) {
    ScratchFolder scratch;
    const std::string a = scratch.Write("a.txt", "a"), b = scratch.Write("b.txt", "b");
    // An existing target is not replaced, unlike with the POSIX rename call; b keeps its content.
    EXPECT_FALSE(YxRenameFile(a.c_str(), b.c_str()));
    EXPECT_EQ(ScratchFolder::Read(b), "b");
    EXPECT_TRUE(YxRenameFile(a.c_str(), (scratch / "c.txt").c_str()));
    EXPECT_EQ(ScratchFolder::Read(scratch / "c.txt"), "a");

    const std::string folder = scratch / "Folder";
    EXPECT_TRUE(YxMakeDirectory(folder.c_str()));
    EXPECT_FALSE(YxMakeDirectory(folder.c_str()));
    scratch.Write("Folder/inside.txt", "x");
    // A folder that still holds a file is not deleted, and the file call below refuses a folder.
    EXPECT_FALSE(YxDeleteDirectory(folder.c_str()));
    EXPECT_FALSE(YxDeleteFile(folder.c_str()));
    EXPECT_TRUE(YxDeleteFile((folder + "\\INSIDE.txt").c_str()));
    // The file is already gone, so deleting it again fails.
    EXPECT_FALSE(YxDeleteFile((folder + "/inside.txt").c_str()));
    EXPECT_TRUE(YxDeleteDirectory(folder.c_str()));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(YxPaths, ConcatPathJoinsWithOneSeparator) {
    // A separator of either kind at the folder's end is kept; otherwise a backslash is added, even
    // after forward slashes. An empty or null folder gives the file name alone, and a null file
    // gives the folder with its separator.
    struct Case {
        const char *folder, *file, *expected;
    } cases[] = {
        {"C:\\data\\", "a.txt", "C:\\data\\a.txt"},
        {"C:/data", "a.txt", "C:/data\\a.txt"},
        {"C:\\data/", "a.txt", "C:\\data/a.txt"},
        {"", "a.txt", "a.txt"},
        {nullptr, "a.txt", "a.txt"},
        {"C:\\data", nullptr, "C:\\data\\"},
    };
    for (const Case &c : cases) {
        char output[YX_MAX_PATH];
        EXPECT_TRUE(YxConcatPath(output, c.folder, c.file));
        EXPECT_STREQ(output, c.expected);
    }
}

TEST(YxPaths, ConcatPathNeverWritesPastItsBuffer) {
    // The joined path has 6 + 1 + 8 = 15 characters, so 16 with the terminator is the smallest
    // size that works.
    GuardedBuffer exact(strlen("folder\\file.txt") + 1);
    EXPECT_TRUE(YxConcatPath(exact.Chars(), "folder", "file.txt", exact.size));
    EXPECT_STREQ(exact.Chars(), "folder\\file.txt");
    EXPECT_TRUE(exact.GuardIntact());

    // With 15 there is room for the characters but not for the terminator, so the call fails and
    // empties the buffer.
    GuardedBuffer small(exact.size - 1);
    EXPECT_FALSE(YxConcatPath(small.Chars(), "folder", "file.txt", small.size));
    EXPECT_EQ(small.data[0], '\0');
    EXPECT_TRUE(small.GuardIntact());

    GuardedBuffer path(YX_MAX_PATH);
    // The folder alone uses up the default limit, which applies because no size is passed.
    const std::string longFolder(YX_MAX_PATH, 'f');
    EXPECT_FALSE(YxConcatPath(path.Chars(), longFolder.c_str(), "a.txt"));
    EXPECT_TRUE(path.GuardIntact());
}

TEST(YxFolders, CreateDirectoriesMakesTheFoldersFollowedByASeparator) {
    ScratchFolder scratch;
    // The last name has no separator after it and is taken for a file: a and b are made, c is not.
    EXPECT_TRUE(YxCreateDirectories((scratch.Path() + "\\a\\b\\c").c_str()));
    EXPECT_TRUE(fs::is_directory(scratch / "a/b"));
    EXPECT_FALSE(fs::exists(scratch / "a/b/c"));

    // The existing folder a is found in spite of the capital letter, and the closing slash makes y
    // a folder too.
    EXPECT_TRUE(YxCreateDirectories((scratch.Path() + "/A/b/x/y/").c_str()));
    EXPECT_TRUE(fs::is_directory(scratch / "a/b/x/y"));

    scratch.Write("file", "");
    // A plain file stands where a folder is needed, so nothing can be made below it.
    EXPECT_FALSE(YxCreateDirectories((scratch.Path() + "\\file\\g\\h").c_str()));
    EXPECT_FALSE(YxCreateDirectories(nullptr));
}

TEST(YxFolders, CreateDirectoriesStartsARelativePathAtItsFirstFolder) {
    KeepCurrentFolder keep;
    ScratchFolder scratch;
    // The relative path below is resolved from here.
    fs::current_path(scratch.Path());
    EXPECT_TRUE(YxCreateDirectories("r\\s\\t"));
    EXPECT_TRUE(fs::is_directory(scratch / "r/s"));
    EXPECT_FALSE(fs::exists(scratch / "r/s/t"));
}

TEST(YxFolders, DeleteFolderTreeRemovesOnlyTheEnginesTemporaryFolders) {
    std::string temporary;
    ASSERT_TRUE(sys::MakeTempFolder(temporary));
    fs::create_directories(temporary + "/sub/deeper");
    ScratchFolder outside;
    outside.Write("keep.txt", "keep");
    // The link leads out of the tree: deleting must remove the link itself and not follow it to
    // keep.txt.
    fs::create_directory_symlink(outside.Path(), temporary + "/sub/link");

    EXPECT_TRUE(YxDeleteFolderTree(temporary.c_str()));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(ScratchFolder::Read(outside / "keep.txt"), "keep");

    // This folder did not come from sys::MakeTempFolder, so the call refuses it and its content
    // stays.
    EXPECT_FALSE(YxDeleteFolderTree(outside.Path().c_str()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_FALSE(YxDeleteFolderTree(nullptr));
}

TEST(YxFolders, TempPathFollowsTheSystemsFolder) {
    ScratchFolder scratch;
    setenv("TMPDIR", scratch.Path().c_str(), 1);
    // The helper adds the closing slash that the variable's value lacks.
    EXPECT_STREQ(YxGetTempPath().CStr(), (scratch.Path() + "/").c_str());
    unsetenv("TMPDIR");
}

TEST(YxFolders, FreeDiskSpace) {
    ScratchFolder scratch;
    EXPECT_TRUE(YxCheckFreeDiskSpace(scratch.Path().c_str(), 1));
    // Asking for 0 succeeds on an existing folder, while a missing folder fails below.
    EXPECT_TRUE(YxCheckFreeDiskSpace(scratch.Path().c_str(), 0));
    EXPECT_FALSE(YxCheckFreeDiskSpace((scratch / "missing").c_str(), 1));
    EXPECT_FALSE(YxCheckFreeDiskSpace(nullptr, 1));
}

TEST(YxModules, ModuleFileNameIsCutToItsBuffer) {
    char program[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed array and the byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    const DWORD length = DWORD(strlen(program));

    GuardedBuffer whole(YX_MAX_PATH * 4);
    EXPECT_EQ(YxGetModuleFileName(nullptr, whole.Chars(), whole.size), length);
    EXPECT_STREQ(whole.Chars(), program);

    GuardedBuffer cut(5);
    // A buffer of 5 holds 4 characters and the terminator. The result is then the buffer's size,
    // while a name that fits gives its length without the terminator.
    EXPECT_EQ(YxGetModuleFileName(nullptr, cut.Chars(), cut.size), 5u);
    EXPECT_EQ(std::string(cut.Chars()), std::string(program, 4));
    EXPECT_TRUE(cut.GuardIntact());
    EXPECT_EQ(YxGetModuleFileName(nullptr, nullptr, 10), 0u);

    // A null name stands for the running program, which has a handle.
    EXPECT_NE(YxGetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(YxGetModuleHandle("libtundrel-no-such-module.so"), nullptr);
}

class YxDownload : public ::testing::Test {
protected:
    // Points the cache at a scratch folder, so that downloads do not land in the user's own cache.
    void SetUp() override { setenv("XDG_CACHE_HOME", m_Cache.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }
    ScratchFolder m_Cache;
    ScratchFolder m_Files;
};

TEST_F(YxDownload, FileUrlsLandInTheCache) {
    m_Files.Write("My File.txt", "content");
    // The %20 must be decoded to the space in the file's name.
    const std::string address = "file://" + m_Files.Path() + "/My%20File.txt";
    GuardedBuffer buffer(YX_MAX_PATH);
    ASSERT_EQ(YxURLDownloadToCacheFile(address.c_str(), buffer.Chars(), buffer.size), 0);
    EXPECT_EQ(ScratchFolder::Read(buffer.Chars()), "content");
    EXPECT_EQ(fs::path(buffer.Chars()).parent_path(), fs::path(m_Cache / "tundrel/url"));

    // Far too small for the cached file's path, so the call fails even though the address is good.
    GuardedBuffer small(8);
    EXPECT_EQ(YxURLDownloadToCacheFile(address.c_str(), small.Chars(), small.size), YX_E_FAIL);
    EXPECT_EQ(small.data[0], '\0');
    EXPECT_TRUE(small.GuardIntact());
}

TEST_F(YxDownload, FailuresLeaveAnEmptyName) {
    GuardedBuffer buffer(YX_MAX_PATH);
    const std::string missing = "file://" + m_Files.Path() + "/missing.txt";
    EXPECT_EQ(YxURLDownloadToCacheFile(missing.c_str(), buffer.Chars(), buffer.size), YX_E_FAIL);
    EXPECT_EQ(buffer.data[0], '\0');
    EXPECT_EQ(YxURLDownloadToCacheFile(nullptr, buffer.Chars(), buffer.size), YX_E_FAIL);
    // A null buffer is refused even with a size of 10.
    EXPECT_EQ(YxURLDownloadToCacheFile(missing.c_str(), nullptr, 10), YX_E_FAIL);
}

TEST(YxSystem, ContentIsToldItRunsOnWindowsXP) {
    EXPECT_EQ(YxGetOs(), YXOS_WINXP);
}

// Restores the x87 control word a test changes.
class YxFPU : public ::testing::Test {
protected:
    // Every test starts by saving the word and gets it back in TearDown, even when an assertion
    // ends it early.
    void SetUp() override { m_Saved = YxGetFPUControlWord(); }
    void TearDown() override { YxSetFPUControlWord(m_Saved); }
    WORD m_Saved = 0;
};

TEST_F(YxFPU, InitMasksExceptionsRoundsToNearestAndKeepsExtendedPrecision) {
    // Start-up sets the six mask bits (0x003F) and both precision bits (0x0300) and clears the
    // rounding bits (0x0C00). So 0x0F7F loses 0x0C00 and becomes 0x037F, and 0x1340 gains 0x003F
    // and becomes 0x137F.
    struct Case {
        WORD before, after;
    } cases[] = {
        {0x037F, 0x037F}, // the system default stays
        {0x007F, 0x037F}, // single precision
        {0x027F, 0x037F}, // double precision
        {0x0F7F, 0x037F}, // rounding toward zero
        {0x077F, 0x037F}, // rounding up
        {0x037B, 0x037F}, // division by zero unmasked
        {0x1340, 0x137F}, // every exception unmasked; the infinity bit is kept
    };
    for (const Case &c : cases) {
        // A flag raised by earlier work would trap as soon as its exception
        // is unmasked.
        std::feclearexcept(FE_ALL_EXCEPT);
        YxSetFPUControlWord(c.before);
        ASSERT_EQ(YxGetFPUControlWord(), c.before);
        YxInitFPU();
        const WORD after = YxGetFPUControlWord();
        // The saved word returns before the comparison, so the test framework does not run under
        // the case's settings.
        YxSetFPUControlWord(m_Saved);
        EXPECT_EQ(after, c.after) << std::hex << c.before;
    }
}

TEST(YxKeyboard, KeyNamesAreBoundedAndKnowExtendedKeys) {
    // Adding 0x80 to a code selects the extended key: 0x1C is Enter and 0x9C is Num Enter. The
    // further 0x100 in 0x19C changes nothing.
    struct Case {
        DWORD code;
        const char *name;
    } cases[] = {
        {0x01, "Esc"}, {0x1C, "Enter"}, {0x9C, "Num Enter"}, {0x19C, "Num Enter"}, {0x00, ""},
    };
    for (const Case &c : cases) {
        GuardedBuffer name(YX_KEY_NAME_SIZE);
        // The result counts the terminator, so "Esc" gives 4 and an unnamed key 1.
        EXPECT_EQ(YxScanCodeToKeyName(c.code, name.Chars()), int(strlen(c.name)) + 1) << c.code;
        EXPECT_STREQ(name.Chars(), c.name);
        EXPECT_TRUE(name.GuardIntact());
    }
    // Without a buffer the call still reports the size needed.
    EXPECT_EQ(YxScanCodeToKeyName(0x01, nullptr), 4);

    BYTE states[256] = {};
    EXPECT_EQ(YxScanCodeToAscii(0x1E, states), 'a');
    // Scan code 0x2A is the left Shift key, and 0x80 marks it as held down, which turns the letter
    // into a capital.
    states[0x2A] = 0x80;
    EXPECT_EQ(YxScanCodeToAscii(0x1E, states), 'A');
}

TEST(YxDisplay, HelpersFailCleanlyWithoutAWindow) {
    YxRect rect;
    YxPoint point{5, 5};
    EXPECT_FALSE(YxGetClientRect(nullptr, rect));
    EXPECT_FALSE(YxGetWindowRect(nullptr, rect));
    EXPECT_FALSE(YxScreenToClient(nullptr, point));
    EXPECT_FALSE(YxClientToScreen(nullptr, point));
    EXPECT_FALSE(YxMoveWindow(nullptr, 0, 0, 100, 100, TRUE));
    EXPECT_EQ(YxWindowFromPoint(point), nullptr);
    EXPECT_EQ(YxGetParent(nullptr), nullptr);
    EXPECT_EQ(YxSetParent(nullptr, nullptr), nullptr);
    // Cursor kinds 0 to 5 are accepted even though there is no window to show them in.
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_TRUE(YxSetMouseCursor(YXCURSOR_POINTER(kind)));
    EXPECT_FALSE(YxAreMouseButtonsSwapped());
}

TEST(YxDisplay, MessageBoxesWithoutADisplayGoToStandardError) {
    // Either variable could lead to a display, so both are removed before the box is shown.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    EXPECT_EQ(YxMessageBox(nullptr, "Unable to create windows.", "Tundrel", sys::kMessageBoxOk),
              sys::kAnswerOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tundrel: Unable to create windows.\n");
}

} // namespace
