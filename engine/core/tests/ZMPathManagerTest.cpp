/*
 * Exercises how the path manager stores categories, paths and archives, how it classifies names,
 * and how it turns a name into one the engine can open. The fixture gives each test a fresh
 * context whose temporary folder and program folder lie in scratch folders. Tests write small
 * files, resolve a name, and compare the name they get back or the bytes read under it. TMPDIR,
 * the start path and the current folder belong to the whole process, so whatever a test changes
 * there is put back when it ends.
 */
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/testing/ZMTestContext.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxSubFile.h"
#include "foundation/testing/YxArchiveTestSupport.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An archive file holding one entry.
std::string ArchiveBytes(const std::string &name, const std::string &bytes) {
    return YxArchiveBytes({{name, bytes}});
}

// ResolveFileName rewrites the string it is given, so a copy goes in and its final text comes out.
// A failure comes back as the code in angle brackets, such as "<-11>", which lets one string
// comparison cover both outcomes. A start of -1 runs the full search; 0 or more begins at that
// path of the category.
std::string Resolved(ZMPathManager &paths, const std::string &name, int category = BITMAP_PATH_IDX,
                     int start = -1, ZMERROR *result = nullptr) {
    XString file(name.c_str());
    ZMERROR code = paths.ResolveFileName(file, category, start);
    if (result)
        *result = code;
    return code == ZMERR_OK ? std::string(file.CStr()) : "<" + std::to_string(code) + ">";
}

// The engine's own spelling of a host path: drive letter, backslashes, upper case.
std::string WindowsSpelling(const std::string &hostPath) {
    // "/tmp/a.bmp" becomes "C:\TMP\A.BMP". The cast to unsigned char is needed because toupper is
    // undefined for negative char values.
    std::string name = "C:" + hostPath;
    for (char &c : name)
        c = c == '/' ? '\\' : char(toupper(static_cast<unsigned char>(c)));
    return name;
}

// What the engine reads under a name it resolved.
std::string Content(const std::string &name) {
    YxFile file;
    // The name goes into the text so that a failed comparison shows which file was tried; a failed
    // resolve ends up here too, as "<unreadable <-11>>".
    if (!file.Open(name.c_str(), YXFILE_READ))
        return "<unreadable " + name + ">";
    // The string gets its full length first, because Read fills storage that must already exist.
    std::string bytes(file.Size(), '\0');
    file.Read(bytes.data(), int(bytes.size()));
    return bytes;
}

// Changes the working folder of the whole process for one scope. The old folder is saved in the
// initializer list, before the change, and the destructor restores it even when a failed ASSERT
// leaves the test early. A local one dies before the fixture's scratch folders do, so the process
// has left them by the time they go.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string &folder) : m_Previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(m_Previous); }

private:
    fs::path m_Previous;
};

class PathManagerTest : public ::testing::Test {
protected:
    // The variable and the start path are set before the context is made, so nothing in it can
    // pick up earlier values.
    PathManagerTest() {
        setenv("TMPDIR", m_Temp.Path().c_str(), 1);
        // The program's folder, searched before the others.
        ZMStartPathText() = (m_Files.Path() + "/program/").c_str();
        fs::create_directory(m_Files / "program");
        m_Context.reset(new ZMTestContext);
    }
    // The context must go first, while TMPDIR and the start path still hold the values it worked
    // with; left to the member destructors, it would go after they were reset. For a test that has
    // already dropped the context, the reset does nothing.
    ~PathManagerTest() override {
        m_Context.reset();
        ZMStartPathText() = "";
        unsetenv("TMPDIR");
    }

    ZMPathManager &Paths() { return *m_Context->GetPathManager(); }
    // The folders the manager made in the temporary folder.
    int TemporaryFolders() const {
        int count = 0;
        // With position 0, rfind can match only at the start of the name, so this counts names
        // beginning with "QTmp"; each true adds 1.
        for (const fs::directory_entry &entry : fs::directory_iterator(m_Temp.Path()))
            count += entry.path().filename().string().rfind("QTmp", 0) == 0;
        return count;
    }

    ScratchFolder m_Temp;
    ScratchFolder m_Files;
    std::unique_ptr<ZMTestContext> m_Context;
};

TEST_F(PathManagerTest, IsACoreManagerWithTheThreeStandardCategories) {
    EXPECT_EQ(m_Context->GetManagerByGuid(ZM_PATHMANAGER_GUID), &Paths());
    EXPECT_STREQ(Paths().GetName(), "Path Manager");
    EXPECT_EQ(Paths().GetValidFunctionsMask(), 0u);
    ASSERT_EQ(Paths().GetCategoryCount(), 3);
    XString name;
    // The first element spells out std::pair so that the braced ones can take its type. Each
    // category is checked both ways, index to name and name to index.
    for (const auto &[index, expected] : {std::pair{BITMAP_PATH_IDX, "Bitmap Paths"},
                                          {DATA_PATH_IDX, "Data Paths"},
                                          {SOUND_PATH_IDX, "Sound Paths"}}) {
        Paths().GetCategoryName(index, name);
        EXPECT_STREQ(name.CStr(), expected);
        EXPECT_EQ(Paths().GetCategoryIndex(expected), index);
    }
}

TEST_F(PathManagerTest, CategoryNamesAreExactPathsIgnoreLetterCase) {
    // A second category with exactly the same name is refused with -1, while other letter case
    // makes a new one, at index 3 after the three standard ones. Paths below differ:
    // "c:\data\MAPS" counts as a duplicate of "C:\Data\Maps".
    EXPECT_EQ(Paths().AddCategory("Bitmap Paths"), -1);
    EXPECT_EQ(Paths().AddCategory("bitmap paths"), 3);
    EXPECT_EQ(Paths().GetCategoryIndex("BITMAP PATHS"), -1);

    EXPECT_EQ(Paths().AddPath(DATA_PATH_IDX, "C:\\Data\\Maps"), 0);
    EXPECT_EQ(Paths().AddPath(DATA_PATH_IDX, "c:\\data\\MAPS"), -1);
    EXPECT_EQ(Paths().AddPath(DATA_PATH_IDX, "C:\\Data\\Sounds"), 1);
    EXPECT_EQ(Paths().GetPathIndex(DATA_PATH_IDX, "C:\\DATA\\SOUNDS"), 1);
    EXPECT_EQ(Paths().AddPath(7, "C:\\x"), -1) << "no such category";

    // After the swap Sounds is 0 and Maps is 1. Removing index 5 changes nothing, since there is
    // no such path; removing 0 then moves Maps down to 0.
    Paths().SwapPaths(DATA_PATH_IDX, 0, 1);
    XString path;
    Paths().GetPathName(DATA_PATH_IDX, 0, path);
    EXPECT_STREQ(path.CStr(), "C:\\Data\\Sounds");
    Paths().RemovePath(DATA_PATH_IDX, 5);
    EXPECT_EQ(Paths().GetPathCount(DATA_PATH_IDX), 2);
    Paths().RemovePath(DATA_PATH_IDX, 0);
    EXPECT_EQ(Paths().GetPathIndex(DATA_PATH_IDX, "C:\\Data\\Maps"), 0);

    Paths().RemoveCategory(BITMAP_PATH_IDX);
    EXPECT_EQ(Paths().GetCategoryIndex("Data Paths"), 0) << "later categories move down";
}

TEST_F(PathManagerTest, NameTestsComparePrefixesCaseSensitively) {
    struct Case {
        const char *name;
        BOOL absolute, network, url, fileURL;
    };
    // A drive letter counts as absolute only with a separator after it, so "C:a.bmp" is relative.
    // "//server" is both absolute and a network name because a single leading slash already makes
    // a name absolute; the backslash form is a network name only.
    const Case cases[] = {
        {"C:\\Data\\a.bmp", TRUE, FALSE, FALSE, FALSE},
        {"C:/Data/a.bmp", TRUE, FALSE, FALSE, FALSE},
        {"/home/a.bmp", TRUE, FALSE, FALSE, FALSE},
        {"C:a.bmp", FALSE, FALSE, FALSE, FALSE},
        {"Data\\a.bmp", FALSE, FALSE, FALSE, FALSE},
        {"\\\\server\\a.bmp", FALSE, TRUE, FALSE, FALSE},
        {"//server/a.bmp", TRUE, TRUE, FALSE, FALSE},
        {"http://host/a.bmp", FALSE, FALSE, TRUE, FALSE},
        {"HTTP://host/a.bmp", FALSE, FALSE, FALSE, FALSE},
        {"ftp://host/a.bmp", FALSE, FALSE, TRUE, FALSE},
        {"javascript:alert(1)", FALSE, FALSE, FALSE, FALSE},
        {"file:///a.bmp", FALSE, FALSE, FALSE, TRUE},
        {"", FALSE, FALSE, FALSE, FALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Paths().IsAbsolutePath(c.name), c.absolute) << c.name;
        EXPECT_EQ(Paths().IsNetworkPath(c.name), c.network) << c.name;
        EXPECT_EQ(Paths().IsURL(c.name), c.url) << c.name;
        EXPECT_EQ(Paths().IsFileURL(c.name), c.fileURL) << c.name;
    }
    EXPECT_FALSE(Paths().IsAbsolutePath(nullptr));
    EXPECT_TRUE(Paths().IsArchivePath("%0%a.bmp"));
    EXPECT_FALSE(Paths().IsArchivePath(nullptr));
}

TEST_F(PathManagerTest, NamesThatAreNotFilesOnDisk) {
    ZMERROR result = 0;
    EXPECT_EQ(Resolved(Paths(), "", 0, -1, &result), "<-22>");
    EXPECT_EQ(Resolved(Paths(), "javascript:open('a.bmp')"), "<-22>") << "never a resource";
    // A URL is returned without any check that it exists, but its space is escaped to %20.
    EXPECT_EQ(Resolved(Paths(), "http://host/my file.bmp"), "http://host/my%20file.bmp")
        << "accepted unchecked";
    EXPECT_EQ(Resolved(Paths(), "file:///nowhere/a.bmp"), "file:///nowhere/a.bmp");
    EXPECT_EQ(Resolved(Paths(), "\\\\server\\share\\a.bmp"), "\\\\server\\share\\a.bmp");
    EXPECT_EQ(Resolved(Paths(), "nowhere-at-all.bmp"), "<-11>");
    // Counted last because the name that was not found drove the search to its end. One folder
    // exists, however many lookups came before.
    EXPECT_EQ(TemporaryFolders(), 1) << "the full search looked in the temporary folder";
}

TEST_F(PathManagerTest, AnExistingAbsoluteNameStaysAsWritten) {
    std::string file = m_Files.Write("Maps/a.bmp", "bmp");
    std::string windows = WindowsSpelling(file);
    std::string slashes = windows;
    for (char &c : slashes)
        c = c == '\\' ? '/' : c;
    EXPECT_EQ(Resolved(Paths(), windows), windows) << "found without regard to letter case";
    EXPECT_EQ(Resolved(Paths(), slashes), slashes);
    EXPECT_EQ(Resolved(Paths(), file), file);
    EXPECT_EQ(Resolved(Paths(), m_Files.Path() + "/Maps"), "<-11>") << "a folder is no file";
}

TEST_F(PathManagerTest, AFifoIsNoFile) {
    m_Files.Write("Maps/a.bmp", "bmp");
    // Nobody holds the other end of this one, so a check that simply opened it for reading would
    // block and hang the test.
    const std::string lone = m_Files / "Maps/lone.bmp";
    const std::string held = m_Files / "Maps/held.bmp";
    ASSERT_EQ(mkfifo(lone.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
    // A peer holding both ends lets a plain open return, so only the type check refuses it.
    const int both = open(held.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    EXPECT_TRUE(Paths().FileExists((m_Files / "Maps/a.bmp").c_str()));
    for (const std::string &name : {lone, held}) {
        EXPECT_FALSE(Paths().FileExists(name.c_str())) << name;
        EXPECT_EQ(Resolved(Paths(), name), "<-11>") << name;
    }
    // Kept open until here because the loop needs the peer present while it checks the held FIFO.
    close(both);
}

TEST_F(PathManagerTest, RelativeNamesAreLookedForInTheFixedOrder) {
    // Each copy holds the name of its own folder, so the content tells which folder won.
    m_Files.Write("current/shared.bmp", "current");
    m_Files.Write("composition/shared.bmp", "composition");
    m_Files.Write("composition/only-here.bmp", "composition");
    m_Files.Write("category/shared.bmp", "category");
    CurrentFolder current(m_Files / "current");
    // Only the folder part matters here: game.zmo itself is never written.
    m_Context->SetLastZcoLoaded((m_Files / "composition/game.zmo").c_str());
    Paths().AddPath(BITMAP_PATH_IDX, (m_Files / "category").c_str());

    std::string found = Resolved(Paths(), "shared.bmp");
    EXPECT_EQ(Content(found), "composition") << "the composition's folder before the current one";
    EXPECT_EQ(Content(Resolved(Paths(), "ONLY-HERE.BMP")), "composition");

    // With no composition loaded, its folder drops out of the search and the current folder comes
    // next.
    m_Context->SetLastZcoLoaded("");
    EXPECT_EQ(Content(Resolved(Paths(), "shared.bmp")), "current");
    EXPECT_EQ(Content(Resolved(Paths(), "shared.bmp", BITMAP_PATH_IDX, 0)), "category")
        << "a start index searches the category only";
}

TEST_F(PathManagerTest, CategoryPathsFindTheFileNameOnly) {
    m_Files.Write("Bitmaps/wall.bmp", "wall");
    m_Files.Write("Second Folder/wall.bmp", "second");
    // This path gets index 0 and leads to no file, so the search has to go on to index 1; the
    // escaped path becomes index 2.
    Paths().AddPath(BITMAP_PATH_IDX, "relative\\folder");
    Paths().AddPath(BITMAP_PATH_IDX, WindowsSpelling(m_Files / "Bitmaps").c_str());
    std::string escaped = m_Files / "Second%20Folder";
    Paths().AddPath(BITMAP_PATH_IDX, escaped.c_str());

    // Only "wall.bmp" is kept from the requested name. It is joined to the category path with a
    // backslash, and the path keeps its own upper-case spelling.
    std::string found = Resolved(Paths(), "Textures\\Old\\wall.bmp");
    EXPECT_EQ(found, WindowsSpelling(m_Files / "Bitmaps") + "\\wall.bmp");
    EXPECT_EQ(Resolved(Paths(), "wall.bmp", DATA_PATH_IDX), "<-11>") << "another category";
    EXPECT_EQ(Content(Resolved(Paths(), "wall.bmp", BITMAP_PATH_IDX, 2)), "second")
        << "escapes of a category path are decoded";
    EXPECT_EQ(Resolved(Paths(), "wall.bmp", 9), "<-11>");

    // "C:\x\a b.wav" is cut to "a b.wav", joined to the URL with a slash and escaped. Nothing is
    // fetched to check it.
    Paths().AddPath(SOUND_PATH_IDX, "http://host/sounds");
    EXPECT_EQ(Resolved(Paths(), "C:\\x\\a b.wav", SOUND_PATH_IDX, 0), "http://host/sounds/a%20b.wav");
    Paths().AddPath(DATA_PATH_IDX, "javascript:run(");
    EXPECT_EQ(Resolved(Paths(), "a.txt", DATA_PATH_IDX, 0), "<-11>") << "script paths are never tried";
}

TEST_F(PathManagerTest, ArchivesAreSearchedOutwardFromTheLastOne) {
    // The position in this list is the archive index, so shared.bmp lies in both 0 and 3, and each
    // entry's content, "#0" to "#3", tells the copies apart.
    const char *holders[] = {"shared.bmp", "zero.bmp", "two.bmp", "shared.bmp"};
    for (int i = 0; i < 4; ++i) {
        std::string file = m_Files.Write("a" + std::to_string(i) + ".yxb",
                                         ArchiveBytes(holders[i], "#" + std::to_string(i)));
        ASSERT_EQ(Paths().AddArchive(file.c_str()), ZMERR_OK);
    }
    EXPECT_EQ(Paths().AddArchive((m_Files / "a0.yxb/none").c_str()), ZMERR_INVALIDFILE);
    EXPECT_EQ(Paths().AddArchive(nullptr), ZMERR_INVALIDFILE);
    // This hit makes 2 the last archive. From there 3 is one step away and 0 is two, which decides
    // the next lookup.
    EXPECT_EQ(Resolved(Paths(), "two.bmp"), "%2%two.bmp");

    EXPECT_EQ(Resolved(Paths(), "Shared.bmp"), "%3%Shared.bmp") << "3 is tried before 0";
    EXPECT_EQ(Resolved(Paths(), "shared.bmp"), "%3%shared.bmp") << "and is the last archive now";

    YxSubFile entry;
    ASSERT_TRUE(Paths().OpenArchiveFile("%3%shared.bmp", &entry));
    char bytes[2];
    ASSERT_EQ(entry.Read(bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "#3");
    // In turn: no closing percent sign, no index, an index that is not a number, one past the last
    // archive, and a negative one.
    for (const char *malformed : {"%3shared.bmp", "%%shared.bmp", "%x%shared.bmp", "%9%shared.bmp", "%-1%a"})
        EXPECT_FALSE(Paths().OpenArchiveFile(malformed, &entry)) << malformed;
}

TEST_F(PathManagerTest, RemovingAnArchiveKeepsTheOthersIndices) {
    for (int i = 0; i < 3; ++i) {
        std::string name = "e" + std::to_string(i) + ".bmp";
        std::string file = m_Files.Write("a" + std::to_string(i) + ".yxb", ArchiveBytes(name, "x"));
        ASSERT_EQ(Paths().AddArchive(file.c_str()), ZMERR_OK);
    }
    std::string before = Resolved(Paths(), "e2.bmp");
    ASSERT_EQ(before, "%2%e2.bmp");
    // The slot is emptied, not closed up: index 1 then gives an empty name and opens nothing,
    // while 2 keeps its archive.
    Paths().RemoveArchive(1);
    YxSubFile entry;
    EXPECT_TRUE(Paths().OpenArchiveFile(before.c_str(), &entry))
        << "the name handed out still names its archive";
    EXPECT_FALSE(Paths().OpenArchiveFile("%1%e1.bmp", &entry));
    EXPECT_STREQ(Paths().GetArchiveName(1), "");
    EXPECT_NE(std::string(Paths().GetArchiveName(2)), "");
    EXPECT_EQ(Resolved(Paths(), "e1.bmp"), "<-11>");

    std::string file = m_Files.Write("a3.yxb", ArchiveBytes("e3.bmp", "x"));
    ASSERT_EQ(Paths().AddArchive(file.c_str()), ZMERR_OK);
    EXPECT_EQ(Resolved(Paths(), "e3.bmp"), "%3%e3.bmp") << "a removed index is never reused";
    Paths().RemoveArchive(3);
    // The last hit was in 3, now empty, yet the search still starts there and works outward to 0.
    EXPECT_EQ(Resolved(Paths(), "e0.bmp"), "%0%e0.bmp") << "the search goes on from a removed last archive";
}

TEST_F(PathManagerTest, TheTemporaryFolderIsMadeOnFirstUseAndRemovedWithTheManager) {
    EXPECT_EQ(TemporaryFolders(), 0);
    XString folder;
    Paths().GetTemporaryFolder(folder);
    ASSERT_EQ(TemporaryFolders(), 1);
    std::string path = folder.CStr();
    EXPECT_EQ(path.rfind(m_Temp.Path() + "/QTmp", 0), 0u) << path;
    // Only the owner may read, write or enter the folder, mode 0700.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    Paths().GetTemporaryFolder(folder);
    EXPECT_EQ(std::string(folder.CStr()), path);
    EXPECT_EQ(TemporaryFolders(), 1);

    ScratchFolder outside;
    std::string kept = outside.Write("keep.txt", "keep");
    fs::create_directories(path + "/deep/er");
    std::ofstream(path + "/deep/er/unpacked.bmp") << "x";
    // Gives the removal a way out of the folder: a recursive delete that followed the link would
    // take keep.txt with it.
    fs::create_directory_symlink(outside.Path(), path + "/link");
    EXPECT_EQ(Resolved(Paths(), "deep\\er\\unpacked.bmp"), path + "/deep\\er\\unpacked.bmp");

    // Dropped here rather than by the fixture so that the results can be checked; Paths() must not
    // be called after this.
    m_Context.reset();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ScratchFolder::Read(kept), "keep") << "links inside are removed, not followed";
}

TEST_F(PathManagerTest, AFolderOfTheSameNameIsNeverDeleted) {
    // A folder named as the manager's would have been, made by someone else.
    fs::create_directory(m_Temp / "QTmp1234");
    std::ofstream(m_Temp / "QTmp1234/theirs.txt") << "theirs";
    XString folder;
    Paths().GetTemporaryFolder(folder);
    m_Context.reset();
    EXPECT_EQ(ScratchFolder::Read(m_Temp / "QTmp1234/theirs.txt"), "theirs");
    // The manager's own folder is gone, and the one left is the foreign one.
    EXPECT_EQ(TemporaryFolders(), 1);
}

} // namespace
