/*
 * Exercises the file side of the platform layer against real files: path translation, attributes,
 * searches, mapping, opening, temporary and user folders, and environment variables. Several tests
 * build a tree in a scratch folder and then ask for it with backslashes or in another case, so
 * they cover the mapping of engine paths to host paths as well. The current folder belongs to the
 * whole process, so the test that moves it moves back before it ends.
 */
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Works on its own copy of the path, so callers can pass a path that they still need in host form.
std::string Backslashed(std::string path) {
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

TEST(HostPath, TranslatesEnginePaths) {
    ScratchFolder root;
    root.Write("Data/Textures/Wall.BMP", "w");
    root.Write("Data/readme.txt", "r");
    root.Write("Data/Same.txt", "1");
    root.Write("Data/same.TXT", "2");
    const std::string &r = root.Path();

    // The rows show the rules: a drive letter is dropped, a trailing slash is kept and doubled
    // separators become one. Each part takes the case found on disk until one is missing; from
    // there the rest stays as written, so missing/TEXTURES/wall.bmp keeps its case. SAME.TXT fits
    // two files exactly in neither case, and the expected Same.txt is the one that sorts first by
    // byte.
    struct Case {
        std::string engine, host;
    } cases[] = {
        {r + "/Data/Textures/Wall.BMP", r + "/Data/Textures/Wall.BMP"},
        {r + "\\data\\textures\\wall.bmp", r + "/Data/Textures/Wall.BMP"},
        {"C:" + Backslashed(r) + "\\DATA\\README.TXT", r + "/Data/readme.txt"},
        {"d:" + r + "/data/", r + "/Data/"},
        {r + "\\data\\New Folder\\New.txt", r + "/Data/New Folder/New.txt"},
        {r + "\\DATA\\missing\\TEXTURES\\wall.bmp", r + "/Data/missing/TEXTURES/wall.bmp"},
        {r + "\\data\\\\readme.TXT", r + "/Data/readme.txt"},
        {r + "/data/SAME.TXT", r + "/Data/Same.txt"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sys::HostPath(c.engine.c_str()), c.host) << c.engine;
    EXPECT_EQ(sys::HostPath(nullptr), "");
}

TEST(PercentEscapes, OnlyCompleteEscapesAreDecoded) {
    // An escape is a percent sign with two hex digits in either case. In %%41 the first sign is
    // followed by another sign, so it stays and only %41 turns into A. The row with %00 builds its
    // expected string by length, since a decoded zero byte must not end the text.
    struct Case {
        std::string text, decoded;
    } cases[] = {
        {"My%20Files", "My Files"},
        {"%41%4a%4A", "AJJ"},
        {"%%41", "%A"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%2", "%zz%2"},
        {"%00x", std::string(1, '\0') + "x"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sys::DecodePercentEscapes(c.text), c.decoded) << c.text;
}

TEST(HostPath, RelativePathsStartAtTheCurrentFolder) {
    ScratchFolder root;
    root.Write("Data/Textures/Wall.BMP", "w");
    std::string previous;
    ASSERT_TRUE(sys::GetCurrentFolder(previous));
    ASSERT_TRUE(sys::SetCurrentFolder(root.Path().c_str()));
    EXPECT_EQ(sys::HostPath("data\\textures\\WALL.bmp"), "Data/Textures/Wall.BMP");
    // A drive letter with no separator after it is dropped too, and what is left is relative to
    // the current folder.
    EXPECT_EQ(sys::HostPath("c:DATA"), "Data");
    EXPECT_TRUE(sys::FileExists("DATA\\TEXTURES\\wall.bmp"));
    // Moving back also has to come before the scratch folder goes away, or the process would be
    // left in a folder that no longer exists.
    ASSERT_TRUE(sys::SetCurrentFolder(previous.c_str()));
}

TEST(Files, ExistenceModesAndAttributes) {
    ScratchFolder root;
    std::string file = root.Write("Plain.txt", "12345");
    std::string hidden = root.Write(".hidden", "");
    std::string locked = root.Write("locked.txt", "x");
    // Mode 0444 leaves no write bit for anyone, which the read-only attribute below is expected to
    // reflect.
    chmod(locked.c_str(), 0444);

    EXPECT_TRUE(sys::FileExists(Backslashed(root / "PLAIN.TXT").c_str()));
    EXPECT_FALSE(sys::FileExists((root / "absent").c_str()));
    EXPECT_FALSE(sys::FileExists(nullptr));

    // The mask keeps the file type and drops the permission bits, which depend on the umask:
    // 0x8000 is a regular file, 0x4000 a folder. A path that cannot be looked up gives 0.
    EXPECT_EQ(sys::GetFileMode(file.c_str()) & 0xF000, 0x8000u);
    EXPECT_EQ(sys::GetFileMode(root.Path().c_str()) & 0xF000, 0x4000u);
    EXPECT_EQ(sys::GetFileMode((root / "absent").c_str()), 0u);
    EXPECT_EQ(sys::GetFileMode(""), 0u);

    // A plain file must have the archive attribute and nothing else, so the whole value is
    // compared; the checks below mask out one bit and let others be set.
    EXPECT_EQ(sys::GetFileAttributes(file.c_str()), sys::kAttributeArchive);
    EXPECT_EQ(sys::GetFileAttributes(root.Path().c_str()) & sys::kAttributeFolder, sys::kAttributeFolder);
    EXPECT_EQ(sys::GetFileAttributes(hidden.c_str()) & sys::kAttributeHidden, sys::kAttributeHidden);
    EXPECT_EQ(sys::GetFileAttributes(locked.c_str()) & sys::kAttributeReadOnly, sys::kAttributeReadOnly);
    EXPECT_EQ(sys::GetFileAttributes((root / "absent").c_str()), sys::kInvalidAttributes);
}

TEST(Files, FolderAndFileChanges) {
    ScratchFolder root;
    std::string folder = root / "Made";
    ASSERT_TRUE(sys::MakeFolder(folder.c_str()));
    // Making a folder that exists is a failure, so a caller can tell whether it made the folder
    // itself.
    EXPECT_FALSE(sys::MakeFolder(folder.c_str()));
    root.Write("Made/inside.txt", "x");
    EXPECT_FALSE(sys::RemoveFolder(folder.c_str())) << "a folder with content stays";
    EXPECT_FALSE(sys::DeleteFile(folder.c_str())) << "folders are not files";
    // The folder can go only once it is empty, so the file inside is deleted first, here through a
    // path in the wrong case.
    EXPECT_TRUE(sys::DeleteFile(Backslashed(root / "made/INSIDE.txt").c_str()));
    EXPECT_TRUE(sys::RemoveFolder(folder.c_str()));
    EXPECT_FALSE(sys::FileExists(folder.c_str()));
}

TEST(Files, RenameKeepsAnExistingTargetReplaceDoesNot) {
    ScratchFolder root;
    std::string a = root.Write("a.txt", "A");
    std::string b = root.Write("b.txt", "B");
    // The refused rename must leave both files as they were: b.txt still reads B, and a.txt is
    // still there for the next rename.
    EXPECT_FALSE(sys::RenameFile(a.c_str(), b.c_str()));
    EXPECT_EQ(ScratchFolder::Read(b), "B");
    EXPECT_TRUE(sys::RenameFile(a.c_str(), (root / "c.txt").c_str()));
    EXPECT_FALSE(sys::FileExists(a.c_str()));
    // The content A has travelled from a.txt through c.txt and now takes the place of B.
    EXPECT_TRUE(sys::ReplaceFile((root / "c.txt").c_str(), b.c_str()));
    EXPECT_EQ(ScratchFolder::Read(b), "A");
    EXPECT_FALSE(sys::RenameFile((root / "none").c_str(), (root / "other").c_str()));
}

TEST(Files, FreeDiskSpace) {
    ScratchFolder root;
    uint64_t bytes = 0;
    EXPECT_TRUE(sys::GetFreeDiskSpace(root.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(sys::GetFreeDiskSpace((root / "absent").c_str(), bytes));
}

// Collects the names of a whole search in the order they are reported. No match gives an empty
// list, the same as a missing folder.
std::vector<std::string> Found(const std::string &folderAndPattern) {
    std::vector<std::string> names;
    sys::FoundFile found;
    sys::FileSearch *search = sys::FindFirst(folderAndPattern.c_str(), found);
    if (!search)
        return names;
    // FindFirst has already filled in the first entry, so it is stored before FindNext is asked; a
    // plain while loop would lose it.
    do
        names.push_back(found.name);
    while (sys::FindNext(search, found));
    sys::FindClose(search);
    return names;
}

TEST(FindFiles, PatternsMatchWithoutRegardToCase) {
    ScratchFolder root;
    // The file in sub is there to show that a search stays in its own folder: *.dll must not
    // report x.dll.
    for (const char *name :
         {"Plugins/a.dll", "Plugins/B.DLL", "Plugins/c.txt", "Plugins/noext", "Plugins/sub/x.dll"})
        root.Write(name, "x");
    std::string folder = Backslashed(root / "PLUGINS");

    using Names = std::vector<std::string>;
    // The lists are compared in order, and a.dll before B.DLL is an order without regard to case,
    // as B sorts before a by byte. The pattern *.* also takes names without a dot, and NOEXT.*
    // matches noext. In *e*t each star may stand for several characters, and c.txt drops out
    // because it has no e.
    struct Case {
        const char *pattern;
        Names names;
    } cases[] = {
        {"*.dll", {"a.dll", "B.DLL"}},
        {"*.*", {"a.dll", "B.DLL", "c.txt", "noext", "sub"}},
        {"*", {"a.dll", "B.DLL", "c.txt", "noext", "sub"}},
        {"?.TXT", {"c.txt"}},
        {"NOEXT.*", {"noext"}},
        {"*e*t", {"noext"}},
        {"*.zip", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Found(folder + "\\" + c.pattern), c.names) << c.pattern;
    EXPECT_EQ(Found(root / "absent/*.*"), Names());
}

TEST(FindFiles, EntriesCarryAttributesAndSizes) {
    ScratchFolder root;
    root.Write("f/data.bin", "123456789");
    root.Write("f/sub/x", "");
    sys::FoundFile found;
    // Writing f/sub/x also made the folder sub, so the search has two entries to report: data.bin
    // with its nine bytes, then sub. The entries . and .. must not appear, or the third step would
    // not fail.
    sys::FileSearch *search = sys::FindFirst((root / "f/*").c_str(), found);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(found.name, "data.bin");
    EXPECT_EQ(found.size, 9u);
    EXPECT_EQ(found.attributes & sys::kAttributeFolder, 0u);
    EXPECT_GT(found.writeTime, 0);
    ASSERT_TRUE(sys::FindNext(search, found));
    EXPECT_EQ(found.name, "sub");
    EXPECT_EQ(found.attributes & sys::kAttributeFolder, sys::kAttributeFolder);
    EXPECT_FALSE(sys::FindNext(search, found));
    sys::FindClose(search);
}

TEST(MappedFile, MapsWholeFilesAndReportsEachFailure) {
    ScratchFolder root;
    // The length is given because the text holds a zero byte: without it the string would end
    // after abc, and the file would have 3 bytes instead of 7.
    std::string file = root.Write("Blob.bin", std::string("abc\0def", 7));
    std::string empty = root.Write("empty.bin", "");

    sys::MappedFile mapped;
    ASSERT_EQ(sys::MapFile(Backslashed(root / "BLOB.BIN").c_str(), mapped), sys::MapError::None);
    ASSERT_EQ(mapped.size, 7u);
    EXPECT_EQ(std::string(static_cast<const char *>(mapped.view), 7), std::string("abc\0def", 7));
    sys::UnmapFile(mapped);
    EXPECT_EQ(mapped.view, nullptr);

    // The two errors separate a path that cannot be opened from one that is there but has nothing
    // to map, such as an empty file, a folder or a FIFO. After each kind of failure the view must
    // be null.
    EXPECT_EQ(sys::MapFile((root / "absent").c_str(), mapped), sys::MapError::Open);
    EXPECT_EQ(mapped.view, nullptr);
    EXPECT_EQ(sys::MapFile(empty.c_str(), mapped), sys::MapError::Mapping);
    EXPECT_EQ(sys::MapFile(root.Path().c_str(), mapped), sys::MapError::Mapping);
    EXPECT_EQ(mapped.view, nullptr);
    // No writer will ever come: the FIFO is refused without waiting for one.
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(sys::MapFile((root / "pipe").c_str(), mapped), sys::MapError::Mapping);
    EXPECT_EQ(mapped.view, nullptr);
}

TEST(DiskFile, OpensFilesAsFopenAndRefusesFifosAndDevicesAtOnce) {
    ScratchFolder root;
    root.Write("Data/Blob.bin", "abc");
    const std::string fifo = root / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Holding both ends lets a plain open return, so only the type check can refuse.
    const std::string held = root / "held";
    ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
    // On Linux one descriptor can open a FIFO for reading and writing at once, without waiting for
    // a partner. It must stay open until the table has been run.
    const int both = open(held.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    // The x in a mode refuses a file that exists, so wbx fails on Blob.bin but creates New.bin. A
    // folder opens for reading, as with fopen on Linux, but not for writing. No row truncates or
    // writes to Blob.bin, because the append check after the table counts on its content still
    // being abc.
    const struct {
        std::string path;
        const char *mode;
        bool opens;
    } cases[] = {
        {Backslashed(root / "DATA/BLOB.BIN"), "rb", true},
        {root / "Data/Blob.bin", "r+", true},
        {root / "Data/Blob.bin", "a+b", true},
        {root / "Data/Blob.bin", "wbx", false},
        {root / "Data/New.bin", "wbx", true},
        {root / "absent.bin", "rb", false},
        {root / "Data", "rb", true},
        {root / "Data", "wb", false},
        {held, "rb", false},
        {held, "w", false},
        {fifo, "rb", false},
        {fifo, "r+b", false},
        {fifo, "wb", false},
        {"/dev/null", "rb", false},
        {"", "rb", false},
        {root / "Data/Blob.bin", "", false},
    };
    for (const auto &c : cases) {
        FILE *file = sys::OpenDiskFile(c.path.c_str(), c.mode);
        EXPECT_EQ(file != nullptr, c.opens) << c.path << " " << c.mode;
        if (file)
            fclose(file);
    }
    close(both);
    FILE *file = sys::OpenDiskFile((root / "Data/Blob.bin").c_str(), "a+b");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(fputs("d", file), 0) << "appends as fopen's file would";
    // C requires a seek or a flush between writing and reading on the same stream; this one also
    // goes back to the start, as the append left the position at the end.
    EXPECT_EQ(fseek(file, 0, SEEK_SET), 0);
    char text[8] = {};
    // Asks for 8 bytes and gets the 3 old ones and the appended one; the rest of the zeroed buffer
    // ends the string for the comparison.
    EXPECT_EQ(fread(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "abcd");
    fclose(file);
    EXPECT_FALSE(sys::OpenDiskFile(nullptr, "rb"));
}

TEST(MappedFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    ScratchFolder root;
    const std::string fifo = root / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    sys::MappedFile mapped;
    // A plain blocking open for reading would hang here, so that the call returns at all is part
    // of the check.
    EXPECT_EQ(sys::MapFile(fifo.c_str(), mapped), sys::MapError::Mapping);
    EXPECT_EQ(mapped.view, nullptr);
}

TEST(TempFolder, LifeCycle) {
    std::string temp = sys::GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');

    std::string folder;
    ASSERT_TRUE(sys::MakeTempFolder(folder));
    // The temporary folder's path ends with a slash, so this prefix match means the new folder
    // lies inside it and not beside it under a similar name.
    EXPECT_EQ(folder.compare(0, temp.size(), temp), 0);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Mode 0700 keeps other users out of the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ScratchFolder outside;
    std::string precious = outside.Write("keep.txt", "keep");
    std::string nested = folder + "/a/b";
    std::filesystem::create_directories(nested);
    std::ofstream(nested + "/file.txt") << "x";
    // The link leads out of the tree to a folder with a file in it: a removal that followed it
    // would delete keep.txt.
    std::filesystem::create_symlink(outside.Path(), folder + "/link");

    // Neither an existing folder from elsewhere nor a subfolder of one it made may be removed; the
    // made folder itself is accepted even with a slash added.
    EXPECT_FALSE(sys::RemoveTempFolder(outside.Path().c_str())) << "only folders it made";
    EXPECT_FALSE(sys::RemoveTempFolder((folder + "/a").c_str()));
    EXPECT_TRUE(sys::RemoveTempFolder((folder + "/").c_str()));
    EXPECT_FALSE(sys::FileExists(folder.c_str()));
    EXPECT_EQ(ScratchFolder::Read(precious), "keep") << "links are removed, not followed";
    EXPECT_FALSE(sys::RemoveTempFolder(folder.c_str())) << "gone already";
}

TEST(TempFolder, PrefixNamesOneFolderOfTheTemporaryFolder) {
    std::string first, second;
    ASSERT_TRUE(sys::MakeTempFolder(first, "QTmp"));
    ASSERT_TRUE(sys::MakeTempFolder(second, "QTmp"));
    std::string temp = sys::GetTempFolder();
    EXPECT_EQ(first.compare(0, temp.size() + 4, temp + "QTmp"), 0);
    // Four characters of prefix and six more that make the name unique, which is why two folders
    // with the same prefix differ.
    EXPECT_EQ(first.size(), temp.size() + 10);
    EXPECT_NE(first, second);
    EXPECT_TRUE(sys::RemoveTempFolder(first.c_str()));
    EXPECT_TRUE(sys::RemoveTempFolder(second.c_str()));

    std::string refused;
    // A separator in the prefix could place the folder outside the temporary folder, so such a
    // prefix is refused, as is null.
    EXPECT_FALSE(sys::MakeTempFolder(refused, "../QTmp"));
    EXPECT_FALSE(sys::MakeTempFolder(refused, "a/b"));
    EXPECT_FALSE(sys::MakeTempFolder(refused, nullptr));
}

TEST(Environment, SetReadAndRemove) {
    std::string value;
    EXPECT_TRUE(sys::SetEnvironmentVariable("TUNDREL_TEST_VARIABLE", "one two"));
    ASSERT_TRUE(sys::GetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value));
    EXPECT_EQ(value, "one two");
    // A null value removes the variable, so the read after it must fail and not give an empty
    // text.
    EXPECT_TRUE(sys::SetEnvironmentVariable("TUNDREL_TEST_VARIABLE", nullptr));
    EXPECT_FALSE(sys::GetEnvironmentVariable("TUNDREL_TEST_VARIABLE", value));
    EXPECT_FALSE(sys::SetEnvironmentVariable("", "x"));
    EXPECT_FALSE(sys::GetEnvironmentVariable(nullptr, value));
}

} // namespace

namespace {

TEST(UserFolders, FollowTheVariablesThenHome) {
    ScratchFolder home;
    // Copies the value, because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.Path().c_str(), 1);
    struct Case {
        sys::UserFolder kind;
        const char *variable;
        const char *underHome;
    } cases[] = {
        {sys::UserFolder::Config, "XDG_CONFIG_HOME", "/.config/tundrel"},
        {sys::UserFolder::Cache, "XDG_CACHE_HOME", "/.cache/tundrel"},
        {sys::UserFolder::State, "XDG_STATE_HOME", "/.local/state/tundrel"},
    };
    // For each kind an absolute path in the variable wins, a relative one is ignored and the
    // folder under HOME is used instead. The variable is removed before the folder is made, so
    // that it is created inside the scratch home with mode 0700.
    for (const Case &c : cases) {
        setenv(c.variable, "/somewhere/else", 1);
        EXPECT_EQ(sys::GetUserFolder(c.kind), "/somewhere/else/tundrel");
        setenv(c.variable, "relative/is/ignored", 1);
        EXPECT_EQ(sys::GetUserFolder(c.kind), home.Path() + c.underHome);
        unsetenv(c.variable);
        std::string made;
        ASSERT_TRUE(sys::MakeUserFolder(c.kind, made));
        EXPECT_EQ(made, home.Path() + c.underHome);
        struct stat info;
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    unsetenv("HOME");
    EXPECT_EQ(sys::GetUserFolder(sys::UserFolder::State), "");
    // With neither the variable nor HOME there is no place for the folder: the call fails and must
    // leave the output string alone.
    std::string made = "unchanged";
    EXPECT_FALSE(sys::MakeUserFolder(sys::UserFolder::State, made));
    EXPECT_EQ(made, "unchanged");
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
